#include "fluvian/flow/DeviceChooser.h"

#include <iterator>

#include "fluvian/flow/FlowEquation.h"

namespace {

using A = DeviceArg;

// Arguments by dialog constructor.
constexpr DeviceArg kHFlume[] = {A::Type, A::P1, A::U1, A::Kind};
constexpr DeviceArg kFlumeSize[] = {A::Type, A::P1, A::Kind, A::U1};
constexpr DeviceArg kTrapFlume[] = {A::Type, A::P1, A::P2};
constexpr DeviceArg kTable[] = {A::Type, A::Reference, A::Kind};
constexpr DeviceArg kNozzle[] = {A::Type, A::P1, A::U1};
constexpr DeviceArg kPower[] = {A::Type, A::P1, A::P2, A::P3, A::P4, A::P5, A::P6, A::U2, A::U1};
constexpr DeviceArg kWeirCrest[] = {A::Type, A::P1, A::U1, A::Kind};
constexpr DeviceArg kVNotch[] = {A::Type, A::P1};
constexpr DeviceArg kCompoundVNotch[] = {A::Type, A::P1, A::P2, A::P3, A::U3, A::P4};
constexpr DeviceArg kCircularPipe[] = {A::Type, A::P4, A::P1, A::U1, A::P2, A::P3, A::P6, A::Kind};
constexpr DeviceArg kRectChannel[] = {A::Type, A::P4, A::P1, A::U1, A::P2, A::P3, A::P6, A::U6, A::Kind};
constexpr DeviceArg kTrapChannel[] = {A::Type, A::P4, A::P1, A::U1, A::P2, A::P3, A::P5, A::U5, A::P6, A::U6, A::Kind};

constexpr const char *H = "HFlumeWindow", *HL = "RP_FLUME_H_WIN";
constexpr const char *FS = "FlumeSizeWindow", *FSL = "RP_FLUME_LL_WIN";
constexpr const char *TB = "HeadFlowTableWindow", *TBL = "HVSF_WIN";
constexpr const char *WC = "WeirCrestWindow", *WCL = "RP_WEIR_CIPO_WIN";
constexpr const char *CP = "CircularPipeWindow", *CPL = "RP_CIRCULAR_PIPE_WIN";
constexpr const char *RC = "RectChannelWindow", *RCL = "RP_RECT_CHANNEL_WIN";
constexpr const char *TC = "TrapChannelWindow", *TCL = "RP_TRAP_CHANNEL_WIN";
constexpr int N = kNoDefaults, ANY = kAnyShape;

// clang-format off
constexpr DeviceChooserEntry kEntries[] = {
  {10010, "RP_PD_NONE",                   N, ANY, nullptr, nullptr, -1, {}, PD_NONE, ANY},
  {10011, "RP_PD_FLUME_HTYPE",            N, ANY, H, HL, 1, kHFlume, PD_H_FLUME, ANY},
  {10012, "RP_PD_FLUME_HLTYPE",           N, ANY, H, HL, 2, kHFlume, PD_HL_FLUME, ANY},
  {10013, "RP_PD_FLUME_HSTYPE",           N, ANY, H, HL, 3, kHFlume, PD_HS_FLUME, ANY},
  {10014, "RP_PD_FLUME_LL",               N, ANY, FS, FSL, 1, kFlumeSize, PD_LEOPOLD_LAGCO_FLUME, ANY},
  {10015, "RP_PD_FLUME_PB",               N, ANY, FS, FSL, 2, kFlumeSize, PD_PALMER_BOWLUS_FLUME, ANY},
  {10016, "RP_PD_FLUME_PARSHALL",         N, ANY, FS, FSL, 3, kFlumeSize, PD_PARSHALL_FLUME, ANY},
  {10017, "RP_PD_FLUME_TRAP",             N, ANY, "TrapFlumeWindow", "RP_FLUME_TRAP_WIN", -1, kTrapFlume,
   PD_TRAPEZOIDAL_FLUME, ANY},
  {10018, "RP_PD_TABLE_HF",               PD_HEAD_FLOW_TABLE, ANY, TB, TBL, 0, kTable, PD_HEAD_FLOW_TABLE, ANY},
  {10019, "RP_PD_TABLE_AV",               PD_AREA_VELOCITY_TABLE, ANY, TB, TBL, 1, kTable,
   PD_AREA_VELOCITY_TABLE, ANY},
  {10020, "RP_PD_NOZZLE",                 N, ANY, "NozzleWindow", "RP_NOZZLE_WIN", -1, kNozzle, PD_NOZZLE, ANY},
  {10021, "RP_PD_POWER_EQU",              N, ANY, "PowerEquationWindow", "RP_POWER_EQUATION_WIN", -1, kPower,
   PD_POWER_EQUATION, ANY},
  {10022, "RP_PD_WEIR_CIPOLETTI",         N, ANY, WC, WCL, 1, kWeirCrest, PD_CIPOLLETTI_WEIR, ANY},
  {10023, "RP_PD_WEIR_CONT_RECT",         N, ANY, WC, WCL, 2, kWeirCrest, PD_CONT_RECT_WEIR, ANY},
  {10024, "RP_PD_WEIR_NONCONT_RECT",      N, ANY, WC, WCL, 3, kWeirCrest, PD_NONCONT_RECT_WEIR, ANY},
  {10025, "RP_PD_WEIR_THELMAR",           N, ANY, FS, FSL, 4, kFlumeSize, PD_THELMAR_WEIR, ANY},
  {10026, "RP_PD_WEIR_V_NOTCH",           N, ANY, "VNotchWindow", "RP_WEIR_VNOTCH_WIN", -1, kVNotch,
   PD_VNOTCH_WEIR, ANY},
  {10027, "RP_PD_WEIR_COMP_VNOTCH",       N, ANY, "CompoundVNotchWindow", "RP_WEIR_CVNOTCH_WIN", -1,
   kCompoundVNotch, PD_COMPOUND_VNOTCH_WEIR, ANY},
  {10028, "RP_PD_AV_CIRCULAR_PIPE",       PD_AREA_VELOCITY, SHAPE_CIRCULAR, CP, CPL, 1, kCircularPipe,
   PD_AREA_VELOCITY, SHAPE_CIRCULAR},
  {10029, "RP_PD_AV_RECT_CHANNEL",        PD_AREA_VELOCITY, SHAPE_RECTANGULAR, RC, RCL, 3, kRectChannel,
   PD_AREA_VELOCITY, SHAPE_RECTANGULAR},
  {10030, "RP_PD_AV_TRAP_CHANNEL",        PD_AREA_VELOCITY, SHAPE_TRAPEZOIDAL, TC, TCL, 1, kTrapChannel,
   PD_AREA_VELOCITY, SHAPE_TRAPEZOIDAL},
  {10031, "RP_PD_AV_USHAPE_CHANNEL",      PD_AREA_VELOCITY, SHAPE_U, RC, RCL, 4, kRectChannel,
   PD_AREA_VELOCITY, SHAPE_U},
  {10032, "RP_PD_MANNING_CIRCULAR_PIPE",  PD_MANNING, SHAPE_CIRCULAR, CP, CPL, 0, kCircularPipe,
   PD_MANNING, SHAPE_CIRCULAR},
  {10033, "RP_PD_MANNING_RECT_CHANNEL",   PD_MANNING, SHAPE_RECTANGULAR, RC, RCL, 1, kRectChannel,
   PD_MANNING, SHAPE_RECTANGULAR},
  {10034, "RP_PD_MANNING_TRAP_CHANNEL",   PD_MANNING, SHAPE_TRAPEZOIDAL, TC, TCL, 0, kTrapChannel,
   PD_MANNING, SHAPE_TRAPEZOIDAL},
  {10035, "RP_PD_MANNING_USHAPE_CHANNEL", PD_MANNING, SHAPE_U, RC, RCL, 2, kRectChannel,
   PD_MANNING, SHAPE_U},
};
// clang-format on

static_assert(std::size(kEntries) == PrimaryDeviceMask::kEntries);
constexpr bool EventsFollowTheOrder() {
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].event != kEntries[0].event + int(i)) return false;
  return true;
}
static_assert(EventsFollowTheOrder(), "entry i sends the first entry's event + i");

}  // namespace

std::span<const DeviceChooserEntry> DeviceChooserEntries() { return kEntries; }

const DeviceChooserEntry* FindDeviceChooserEntry(int event) {
  const int i = event - kEntries[0].event;
  return i >= 0 && i < int(std::size(kEntries)) ? &kEntries[i] : nullptr;
}

int DeviceChooserCaptionSlot(const DeviceChooserEntry& entry) {
  const PrimaryDeviceVariant* device = FindPrimaryDeviceVariantByShape(entry.resultType, entry.resultShape);
  return device ? device->nameSlot : 0;
}

bool PrepareDeviceChoice(const DeviceChooserEntry& entry, const PrimaryDeviceRef& ref) {
  if (!entry.dialogClass) {
    if (ref.type) *ref.type = entry.resultType;
    return false;
  }
  if (entry.defaultsType != kNoDefaults && (!ref.type || *ref.type != entry.defaultsType))
    SetDeviceDefaults(ref, entry.defaultsType, entry.defaultsShape);
  return true;
}

void* DeviceArgPointer(const PrimaryDeviceRef& ref, DeviceArg arg) {
  switch (arg) {
    case DeviceArg::Type:
      return ref.type;
    case DeviceArg::Reference:
    case DeviceArg::Kind:
      return nullptr;
    default:
      break;
  }
  const int i = int(arg) - int(DeviceArg::P1);
  return i < 6 ? static_cast<void*>(ref.params[i]) : static_cast<void*>(ref.units[i - 6]);
}
