#pragma once
#include "fluvian/services/FlowServices.h"

// Binds the entries that the flow windows serve.
void BindFlowServices(FlowServices& services);
