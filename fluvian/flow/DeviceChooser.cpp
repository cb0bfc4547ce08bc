/*
 * Holds the rows of the primary-device chooser and the steps that turn a picked row into a device
 * setting. An event number finds its row by subtraction. PrepareDeviceChoice then either writes
 * the type at once or writes defaults and asks for the dialog, and the row's argument list, read
 * with DeviceArgPointer, says which pointers of the reference that dialog receives. The table is
 * constant and the functions keep no state; settings change through the pointers in the caller's
 * PrimaryDeviceRef. The row order matters, because the event lookup relies on it.
 */
#include "fluvian/flow/DeviceChooser.h"

#include <iterator>

#include "fluvian/flow/FlowEquation.h"

namespace {

using A = DeviceArg;

// Arguments by dialog constructor.
constexpr DeviceArg kHFlume[] = {A::Type, A::P1, A::U1, A::Kind};
// The order is that of the constructor's arguments: Kind stands before U1 here but after it in
// kHFlume, so the two lists are not interchangeable.
constexpr DeviceArg kFlumeSize[] = {A::Type, A::P1, A::Kind, A::U1};
constexpr DeviceArg kTrapFlume[] = {A::Type, A::P1, A::P2};
constexpr DeviceArg kTable[] = {A::Type, A::Reference, A::Kind};
constexpr DeviceArg kNozzle[] = {A::Type, A::P1, A::U1};
// U2, the flow unit, comes before U1, the level unit.
constexpr DeviceArg kPower[] = {A::Type, A::P1, A::P2, A::P3, A::P4, A::P5, A::P6, A::U2, A::U1};
constexpr DeviceArg kWeirCrest[] = {A::Type, A::P1, A::U1, A::Kind};
constexpr DeviceArg kVNotch[] = {A::Type, A::P1};
// U3 is the unit of the width in P3; the depth in P2 has no unit argument. P4 carries the
// contraction flag.
constexpr DeviceArg kCompoundVNotch[] = {A::Type, A::P1, A::P2, A::P3, A::U3, A::P4};
// P4 receives the shape and P6 a copy of the diameter when the dialog stores, so both must be
// listed although the user types neither.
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
constexpr PrimaryDevice N = kNoDefaults;
constexpr int ANY = kAnyShape;

// clang-format off
constexpr DeviceChooserEntry kEntries[] = {
  {10010, "RP_PD_NONE",                   N, ANY, nullptr, nullptr, -1, {}, PrimaryDevice::LevelOnly, ANY},
  {10011, "RP_PD_FLUME_HTYPE",            N, ANY, H, HL, 1, kHFlume, PrimaryDevice::HFlume, ANY},
  {10012, "RP_PD_FLUME_HLTYPE",           N, ANY, H, HL, 2, kHFlume, PrimaryDevice::HLFlume, ANY},
  {10013, "RP_PD_FLUME_HSTYPE",           N, ANY, H, HL, 3, kHFlume, PrimaryDevice::HSFlume, ANY},
  {10014, "RP_PD_FLUME_LL",               N, ANY, FS, FSL, 1, kFlumeSize, PrimaryDevice::LeopoldLagcoFlume, ANY},
  {10015, "RP_PD_FLUME_PB",               N, ANY, FS, FSL, 2, kFlumeSize, PrimaryDevice::PalmerBowlusFlume, ANY},
  {10016, "RP_PD_FLUME_PARSHALL",         N, ANY, FS, FSL, 3, kFlumeSize, PrimaryDevice::ParshallFlume, ANY},
  {10017, "RP_PD_FLUME_TRAP",             N, ANY, "TrapFlumeWindow", "RP_FLUME_TRAP_WIN", -1, kTrapFlume,
   PrimaryDevice::TrapezoidalFlume, ANY},
  {10018, "RP_PD_TABLE_HF",               PrimaryDevice::HeadFlowTable, ANY, TB, TBL, 0, kTable, PrimaryDevice::HeadFlowTable, ANY},
  {10019, "RP_PD_TABLE_AV",               PrimaryDevice::AreaVelocityTable, ANY, TB, TBL, 1, kTable,
   PrimaryDevice::AreaVelocityTable, ANY},
  {10020, "RP_PD_NOZZLE",                 N, ANY, "NozzleWindow", "RP_NOZZLE_WIN", -1, kNozzle, PrimaryDevice::Nozzle, ANY},
  {10021, "RP_PD_POWER_EQU",              N, ANY, "PowerEquationWindow", "RP_POWER_EQUATION_WIN", -1, kPower,
   PrimaryDevice::PowerEquation, ANY},
  {10022, "RP_PD_WEIR_CIPOLETTI",         N, ANY, WC, WCL, 1, kWeirCrest, PrimaryDevice::CipollettiWeir, ANY},
  {10023, "RP_PD_WEIR_CONT_RECT",         N, ANY, WC, WCL, 2, kWeirCrest, PrimaryDevice::ContRectWeir, ANY},
  {10024, "RP_PD_WEIR_NONCONT_RECT",      N, ANY, WC, WCL, 3, kWeirCrest, PrimaryDevice::NonContRectWeir, ANY},
  {10025, "RP_PD_WEIR_THELMAR",           N, ANY, FS, FSL, 4, kFlumeSize, PrimaryDevice::ThelmarWeir, ANY},
  {10026, "RP_PD_WEIR_V_NOTCH",           N, ANY, "VNotchWindow", "RP_WEIR_VNOTCH_WIN", -1, kVNotch,
   PrimaryDevice::VNotchWeir, ANY},
  {10027, "RP_PD_WEIR_COMP_VNOTCH",       N, ANY, "CompoundVNotchWindow", "RP_WEIR_CVNOTCH_WIN", -1,
   kCompoundVNotch, PrimaryDevice::CompoundVNotchWeir, ANY},
  {10028, "RP_PD_AV_CIRCULAR_PIPE",       PrimaryDevice::AreaVelocity, SHAPE_CIRCULAR, CP, CPL, 1, kCircularPipe,
   PrimaryDevice::AreaVelocity, SHAPE_CIRCULAR},
  {10029, "RP_PD_AV_RECT_CHANNEL",        PrimaryDevice::AreaVelocity, SHAPE_RECTANGULAR, RC, RCL, 3, kRectChannel,
   PrimaryDevice::AreaVelocity, SHAPE_RECTANGULAR},
  {10030, "RP_PD_AV_TRAP_CHANNEL",        PrimaryDevice::AreaVelocity, SHAPE_TRAPEZOIDAL, TC, TCL, 1, kTrapChannel,
   PrimaryDevice::AreaVelocity, SHAPE_TRAPEZOIDAL},
  {10031, "RP_PD_AV_USHAPE_CHANNEL",      PrimaryDevice::AreaVelocity, SHAPE_U, RC, RCL, 4, kRectChannel,
   PrimaryDevice::AreaVelocity, SHAPE_U},
  {10032, "RP_PD_MANNING_CIRCULAR_PIPE",  PrimaryDevice::Manning, SHAPE_CIRCULAR, CP, CPL, 0, kCircularPipe,
   PrimaryDevice::Manning, SHAPE_CIRCULAR},
  {10033, "RP_PD_MANNING_RECT_CHANNEL",   PrimaryDevice::Manning, SHAPE_RECTANGULAR, RC, RCL, 1, kRectChannel,
   PrimaryDevice::Manning, SHAPE_RECTANGULAR},
  {10034, "RP_PD_MANNING_TRAP_CHANNEL",   PrimaryDevice::Manning, SHAPE_TRAPEZOIDAL, TC, TCL, 0, kTrapChannel,
   PrimaryDevice::Manning, SHAPE_TRAPEZOIDAL},
  {10035, "RP_PD_MANNING_USHAPE_CHANNEL", PrimaryDevice::Manning, SHAPE_U, RC, RCL, 2, kRectChannel,
   PrimaryDevice::Manning, SHAPE_U},
};
// clang-format on

static_assert(std::size(kEntries) == PrimaryDeviceMask::kEntries);
// FindDeviceChooserEntry subtracts instead of searching, so a gap or a swapped row, say 10010
// followed by 10012, has to stop the build.
constexpr bool EventsFollowTheOrder() {
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].event != kEntries[0].event + int(i)) return false;
  return true;
}
static_assert(EventsFollowTheOrder(), "entry i sends the first entry's event + i");

}  // namespace

std::span<const DeviceChooserEntry> DeviceChooserEntries() { return kEntries; }

const DeviceChooserEntry* FindDeviceChooserEntry(int event) {
  // Event 10014 gives index 4, the RP_PD_FLUME_LL row; 10009 gives -1 and 10036 gives 26, both
  // outside the 26 rows, so they return null.
  const int i = event - kEntries[0].event;
  return i >= 0 && i < int(std::size(kEntries)) ? &kEntries[i] : nullptr;
}

int DeviceChooserCaptionSlot(const DeviceChooserEntry& entry) {
  // Looks up by the result and not by the defaults, which many rows lack. The shape is needed as
  // well, because the four Manning rows share one type.
  const PrimaryDeviceVariant* device = FindPrimaryDeviceVariantByShape(entry.resultType, entry.resultShape);
  return device ? device->nameSlot : 0;
}

bool PrepareDeviceChoice(const DeviceChooserEntry& entry, const PrimaryDeviceRef& ref) {
  if (!entry.dialogClass) {
    if (ref.type) *ref.type = StoredNumber(entry.resultType);
    return false;
  }
  // The defaults are skipped when the type already matches, so reopening a device keeps the user's
  // values. The shape is not compared: going from a Manning pipe to a Manning rectangle keeps the
  // old parameters until the dialog stores its own. A missing type pointer counts as a different
  // type.
  if (entry.defaultsType != kNoDefaults && (!ref.type || PrimaryDeviceOf(*ref.type) != entry.defaultsType))
    SetDeviceDefaults(ref, entry.defaultsType, entry.defaultsShape);
  return true;
}

void* DeviceArgPointer(const PrimaryDeviceRef& ref, DeviceArg arg) {
  switch (arg) {
    case DeviceArg::Type:
      return ref.type;
    // These two stand after U6 in the enum, so the index arithmetic below would run past the unit
    // slots for them.
    case DeviceArg::Reference:
    case DeviceArg::Kind:
      return nullptr;
    default:
      break;
  }
  // Relies on P1 to P6 and U1 to U6 being consecutive enumerators: U3 gives 8, and 8 - 6 selects
  // units[2].
  const int i = int(arg) - int(DeviceArg::P1);
  return i < 6 ? static_cast<void*>(ref.params[i]) : static_cast<void*>(ref.units[i - 6]);
}
