#include "fluvian/presentation/windows/PresentationServices.h"

void BindPresentationServices(PresentationServices&) {}
