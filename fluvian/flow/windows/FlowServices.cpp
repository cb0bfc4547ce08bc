#include "fluvian/flow/windows/FlowServices.h"

void BindFlowServices(FlowServices&) {}
