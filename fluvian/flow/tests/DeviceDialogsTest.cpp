/*
 * Checks that a device dialog's fields are ranged, converted and written into a stored setting as
 * the flow equations need them. Most tests fill a DeviceDialogValues, hand it to StoreDeviceDialog
 * with a PrimaryDeviceRef onto a local DeviceSetting, and then read that setting back, because the
 * store writes through the ref. RecordingMessageUi has to exist before the call under test, since
 * it collects the messages the tests compare. Later tests build flow calculators from the stored
 * setting, and compare the simulator's conversion with parameters given directly in equation
 * units. The point editor keeps accepted points to itself until Finish writes the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fluvian/flow/DeviceDialogs.h"
#include "fluvian/flow/DeviceSetting.h"
#include "fluvian/flow/HeadFlowTable.h"
#include "fluvian/flow/tests/ReportCalculator.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "fluvian/sitedata/Units.h"

namespace {

const DeviceDialogSpec& Spec(const char* name) {
  const DeviceDialogSpec* s = FindDeviceDialogSpec(name);
  EXPECT_NE(s, nullptr) << name;
  return *s;
}

// Expected texts come from the formatter itself, so the cases pin the bounds, the number format
// and the order of messages, not the wording.
std::string Range(float lo, float hi, int w, int p) { return FormatRangeError(lo, hi, w, p); }

// Store of one dialog over a setting: the fields by index, unit items, the size item.
struct StoreCase {
  const char* dialog;
  // Selects the variant within a dialog and can change which checks run: CircularPipeWindow
  // refuses a slope of 2 for kind 0 but not for kind 1. Dialogs tested without variants get -1.
  int kind;
  std::vector<double> values;
  // One entry for each field that has a unitChild, in field order; fields without one take no
  // entry. Item 0 is inches and item 1 centimetres for the lengths here.
  std::vector<int> units;
  // Compared as a whole, so both the number of messages and their order count.
  std::vector<std::string> messages;  // empty: accepted
};

TEST(DeviceDialogs, RangesAndTheirMessages) {
  const std::string same = GetErrorText(61);
  // Limits are checked in the chosen unit: 960 in is 2438.4 cm, so 2438.4 passes with item 1 while
  // 960.01 fails with item 0. The centimetre limit need not be the converted inch limit: channel
  // widths stop at 999.99 in, which is 2539.97 cm, yet 2540 cm passes. Widths of a trapezoid are
  // compared with their units, so 30 cm beside 30 in is accepted while 24 in beside 24 in gives
  // error 61, ahead of the slope and roughness checks.
  const StoreCase cases[] = {
      // Crest lengths: both bounds of each unit pass, the next value out is refused.
      {"WeirCrestWindow", 1, {1.0}, {0}, {}},
      {"WeirCrestWindow", 1, {960.0}, {0}, {}},
      {"WeirCrestWindow", 2, {2.54}, {1}, {}},
      {"WeirCrestWindow", 3, {2438.4}, {1}, {}},
      {"WeirCrestWindow", 1, {960.01}, {0}, {Range(1, 960, 6, 2)}},
      {"WeirCrestWindow", 1, {2.5}, {1}, {Range(2.54f, 2438.4f, 6, 2)}},
      {"VNotchWindow", -1, {22.5}, {}, {}},
      {"VNotchWindow", -1, {120.0}, {}, {}},
      {"VNotchWindow", -1, {22.49}, {}, {Range(22.5f, 120, 6, 2)}},
      // Compound V-notch: every check runs; width and depth must be above 0 (the
      // equation refuses 0).
      {"CompoundVNotchWindow", -1, {130, 10, 150}, {}, {Range(22.5f, 120, 6, 2), Range(0, 120, 6, 2)}},
      {"CompoundVNotchWindow", -1, {90, 0, 12}, {}, {Range(0, 120, 6, 2)}},
      {"CompoundVNotchWindow", -1, {90, 10, 0}, {}, {Range(0, 120, 6, 2)}},
      {"CompoundVNotchWindow", -1, {22.5, 120, 120}, {}, {}},
      {"NozzleWindow", -1, {2.0}, {}, {}},
      {"NozzleWindow", -1, {36.0}, {}, {}},
      {"NozzleWindow", -1, {1.99}, {}, {Range(2, 36, 6, 3)}},
      // Power equation: the first refusal ends the checks; the coefficients are held to
      // what the equation accepts.
      {"PowerEquationWindow", -1, {999.999, 9.99, -999.999, 1.0}, {}, {}},
      {"PowerEquationWindow", -1, {1000, 0.5, 1, 1}, {}, {Range(-999.999f, 999.999f, 7, 2)}},
      {"PowerEquationWindow", -1, {5, 0.5, 1, 1}, {}, {Range(1, 9.99f, 4, 2)}},
      // Circular pipe: three messages may follow each other.
      {"CircularPipeWindow", 0, {4.0, 0.00001, 0.001}, {0}, {}},
      {"CircularPipeWindow", 0, {609.6, 1.0, 0.75}, {1}, {}},
      {"CircularPipeWindow", 0, {240.01, 0.1, 0.1}, {0}, {Range(4, 240, 6, 2)}},
      {"CircularPipeWindow",
       0,
       {2, 2, 1},
       {0},
       {Range(4, 240, 6, 2), Range(0.00001f, 1, 6, 5), Range(0.001f, 0.75f, 6, 4)}},
      {"CircularPipeWindow", 1, {12, 2, 1}, {0}, {}},  // area-velocity reads no slope or roughness
      // Rectangular: a refused width ends the checks; slope and roughness both run.
      {"RectChannelWindow", 1, {2, 0, 5, 5}, {0, 0}, {Range(4, 999.99f, 6, 2)}},
      {"RectChannelWindow", 1, {12, 0, 5, 5}, {0, 0}, {Range(0.00001f, 1, 6, 5), Range(0.001f, 0.75f, 6, 4)}},
      {"RectChannelWindow", 3, {999.99, 2540, 5, 5}, {0, 1}, {}},
      {"RectChannelWindow", 2, {12, 1, 0.5, 0.5}, {0, 0}, {}},  // Manning neither checks nor writes the depth
      // Trapezoid: at most one message; equal widths give error 61.
      {"TrapChannelWindow", 0, {30, 30, 24, 0.1, 0.1}, {1, 0, 0}, {}},
      {"TrapChannelWindow", 0, {24, 24, 0, 5, 5}, {0, 0, 0}, {same}},
      // Not equal in inches as doubles, but equal in feet as the equation holds them.
      {"TrapChannelWindow", 0, {30.48, 12, 24, 5, 5}, {1, 0, 0}, {same}},
      {"TrapChannelWindow", 0, {2, 24, 0, 5, 5}, {0, 0, 0}, {Range(4, 999.99f, 6, 2)}},
      {"TrapChannelWindow", 0, {12, 24, 24, 5, 5}, {0, 0, 0}, {Range(0.00001f, 1, 6, 5)}},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.values[0]));
    // A new recorder for each case, so that shown holds this case's messages alone.
    RecordingMessageUi messages;
    DeviceSetting s = SimulatorStartSetting();
    // No accepted case stores LevelOnly, so a changed type proves that OK wrote the setting, and
    // an unchanged one belongs to a refusal.
    s.type = StoredNumber(PrimaryDevice::LevelOnly);
    const DeviceSetting before = s;
    DeviceDialogValues v;
    for (size_t i = 0; i < c.values.size(); ++i) v.values[i] = c.values[i];
    // Here i walks the dialog's fields and u the case's units; u advances only at a field with a
    // unitChild. For the trapezoid, {1, 0, 0} thus reaches its three lengths and leaves slope and
    // roughness alone. Fields past the end of units keep the default index.
    for (size_t i = 0, u = 0; i < Spec(c.dialog).fields.size() && u < c.units.size(); ++i)
      if (Spec(c.dialog).fields[i].unitChild) v.unitIndex[i] = c.units[u++];
    PrimaryDeviceRef ref = s.Ref();
    const int result = StoreDeviceDialog(Spec(c.dialog), c.kind, ref, v);
    std::vector<std::string> shown;
    for (const auto& m : messages.shown) shown.push_back(m.text);
    EXPECT_EQ(shown, c.messages);
    // The result is 1 for a refusal however many messages were shown; the circular pipe case with
    // three messages still returns 1.
    EXPECT_EQ(result, c.messages.empty() ? 0 : 1);
    if (result != 0) {
      // Comparing bytes also catches a write to a field this test does not name, such as a copy of
      // the diameter or a unit.
      EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "a refused OK writes nothing";
    } else {
      EXPECT_NE(s.type, StoredNumber(PrimaryDevice::LevelOnly));
    }
  }
}

// Covers the values OK derives rather than copies, and the parts of an old setting it clears or
// leaves.
TEST(DeviceDialogs, WhatOkWrites) {
  RecordingMessageUi messages;
  {
    // Power equation in cm and cfs: the factors of those units.
    DeviceSetting s = SimulatorStartSetting();
    DeviceDialogValues v;
    const double k[] = {2, 1.5, 3, 2.5};
    for (int i = 0; i < 4; ++i) v.values[i] = k[i];
    // The unit choices of this dialog are fields of their own, 4 and 5, after the four numbers in
    // 0 to 3. They end up in units[0] and units[1], and their factors in params[4] and params[5].
    v.unitIndex[4] = 1;  // cm
    v.unitIndex[5] = 1;  // cfs
    PrimaryDeviceRef ref = s.Ref();
    ASSERT_EQ(StoreDeviceDialog(Spec("PowerEquationWindow"), -1, ref, v), 0);
    EXPECT_EQ(s.type, StoredNumber(PrimaryDevice::PowerEquation));
    EXPECT_EQ(s.units[0], UNIT_CM);
    EXPECT_EQ(s.units[1], UNIT_CFS);
    // A foot is 30.48 cm; the literal is the float nearest to that, written out so that an exact
    // comparison holds.
    EXPECT_EQ(s.params[4], 30.479999542236328f);
    EXPECT_EQ(s.params[5], 1.0f);
  }
  {
    // Circular Manning: diameter again in parameter 6, shape 0, type 0.
    DeviceSetting s = SimulatorStartSetting();
    // Leftovers of another device: the stale params[3] must be cleared to 0 by OK, while units[5]
    // must survive.
    s.type = StoredNumber(PrimaryDevice::ParshallFlume);
    s.params[3] = 7;
    s.units[5] = UNIT_M;
    DeviceDialogValues v;
    v.values[0] = 12, v.values[1] = 0.01, v.values[2] = 0.013;
    v.unitIndex[0] = 0;
    PrimaryDeviceRef ref = s.Ref();
    ASSERT_EQ(StoreDeviceDialog(Spec("CircularPipeWindow"), 0, ref, v), 0);
    // Kind 0 of the pipe dialog stores Manning, replacing the Parshall flume set above.
    EXPECT_EQ(s.type, StoredNumber(PrimaryDevice::Manning));
    EXPECT_EQ(s.params[0], 12.0f);
    EXPECT_EQ(s.params[5], 12.0f);
    EXPECT_EQ(s.units[5], UNIT_M) << "the copy's unit is not written";
    EXPECT_EQ(s.params[3], 0.0f);
    EXPECT_EQ(s.params[1], 0.01f);
  }
}

TEST(DeviceDialogs, Opening) {
  // The channel dialogs hold the first length in centimetres from the opening on.
  DeviceSetting s = SimulatorStartSetting();
  PrimaryDeviceRef ref = s.Ref();
  // Opening already writes through ref, so the expectations below look at the setting as well as
  // at the returned values, without any OK.
  DeviceDialogValues v = OpenDeviceDialog(Spec("CircularPipeWindow"), 1, ref);
  EXPECT_FLOAT_EQ(s.params[0], 30.48f);
  EXPECT_EQ(s.units[0], UNIT_CM);
  EXPECT_EQ(v.unitIndex[0], 1);
  EXPECT_DOUBLE_EQ(v.values[0], double(s.params[0]));

  // The crest dialog shows a length in feet as it stands, with "cm" current.
  s.units[0] = UNIT_FT;
  s.params[0] = 3.0f;
  v = OpenDeviceDialog(Spec("WeirCrestWindow"), 1, ref);
  // The 3 is not converted to 91.44, although the unit item beside it is the one for centimetres.
  EXPECT_EQ(v.values[0], 3.0);
  EXPECT_EQ(v.unitIndex[0], 1);
  // The last argument picks the unit item, so item 1 gives the same centimetre limits that the
  // store cases are held to.
  EXPECT_EQ(DeviceRangeText(Spec("WeirCrestWindow"), 1, 1), "Ange:   2.54 - 2438.40");

  // Size lists: an exact size is current; one the list lacks is no item, and OK then
  // keeps it.
  struct SizeCase {
    const char* dialog;
    int kind;
    float p1, p2;
    // Expected position in the dialog's size list, or -1 when the list has no such size. The
    // trapezoidal flume is matched on both parameters: 45 with 1 is item 4, but 45 with 2 is no
    // item.
    int index;
  } sizes[] = {
      {"FlumeSizeWindow", 3, 1.0f, 0, 0}, {"FlumeSizeWindow", 3, 6.0f, 0, 3}, {"HFlumeWindow", 3, 0.4f, 0, 0},
      {"HFlumeWindow", 1, 1.25f, 0, -1},  {"TrapFlumeWindow", -1, 45, 1, 4},  {"TrapFlumeWindow", -1, 45, 2, -1},
      {"TrapFlumeWindow", -1, 50, 0, -1}, {"TrapFlumeWindow", -1, 60, 2, 2},
  };
  for (const SizeCase& c : sizes) {
    DeviceSetting t = SimulatorStartSetting();
    t.params[0] = c.p1, t.params[1] = c.p2;
    PrimaryDeviceRef r = t.Ref();
    EXPECT_EQ(OpenDeviceDialog(Spec(c.dialog), c.kind, r).sizeIndex, c.index) << c.dialog << " " << c.p1;
  }
  // Kind 1 has no 1.25 in its list, so the dialog opens with index -1. Storing that untouched must
  // leave the size alone and still set the device type.
  DeviceSetting t = SimulatorStartSetting();
  t.params[0] = 1.25f;
  t.units[0] = UNIT_FT;
  PrimaryDeviceRef r = t.Ref();
  DeviceDialogValues kept = OpenDeviceDialog(Spec("HFlumeWindow"), 1, r);
  ASSERT_EQ(StoreDeviceDialog(Spec("HFlumeWindow"), 1, r, kept), 0);
  EXPECT_EQ(t.params[0], 1.25f);
  EXPECT_EQ(t.type, StoredNumber(PrimaryDevice::HFlume));
}

// Follows one editing session. Refused calls do not advance: after (0, 0), (1, 5) and (2, 5) the
// next free place is point 4, and it is still point 4 after the three refusals that follow. The
// pair (99.99, 99999.99) fills it, and Finish adds point 5.
TEST(HeadFlowPointEditor, ChecksAndFinish) {
  RecordingMessageUi messages;
  DeviceSetting s = SimulatorStartSetting();
  s.tableHeadUnits = UNIT_FT;
  s.tablePoints = 10;
  // Heads fill the table from index 0 and flows from index 100. Each old point has a recognisable
  // value, so the checks at the end can tell a kept entry from a written one.
  for (int i = 0; i < 10; ++i) s.table[size_t(i)] = float(i), s.table[size_t(100 + i)] = float(10 * i);
  PrimaryDeviceRef ref = s.Ref();
  HeadFlowPointEditor e(ref);
  EXPECT_TRUE(e.Next(0, 0));
  EXPECT_TRUE(e.Next(1, 5));
  EXPECT_FALSE(e.Finish(2, 5)) << "below point 4";
  EXPECT_TRUE(e.Next(2, 5));
  EXPECT_FALSE(e.Next(2, 7)) << "a head not above the one before";
  EXPECT_FALSE(e.Next(100, 7));
  EXPECT_FALSE(e.Next(99.99, 100000));
  // One message for each refused call, in call order: the early Finish, the repeated head, the
  // head of 100 and the flow of 100000.
  ASSERT_EQ(messages.shown.size(), 4u);
  EXPECT_EQ(messages.shown[0].text, GetErrorText(45));
  EXPECT_EQ(messages.shown[1].text, GetErrorText(46));
  EXPECT_EQ(messages.shown[2].text, FormatRangeError(0, 99.99f, 5, 2));
  EXPECT_EQ(messages.shown[3].text, FormatRangeError(0, 99999.99f, 9, 2));
  EXPECT_EQ(s.tablePoints, 10) << "nothing is written before Finish";
  EXPECT_TRUE(e.Next(99.99, 99999.99));
  EXPECT_TRUE(e.Finish(99.99, 1)) << "an equal last head passes on Finish";
  EXPECT_EQ(s.tablePoints, 5);
  EXPECT_EQ(s.table[4], 99.99f);
  // Finish writes a zero pair after the fifth point, at 5 and 105. A zero head after index 0 is
  // what ends a table for the flow calculator, so the old points behind it no longer count.
  EXPECT_EQ(s.table[5], 0.0f);
  EXPECT_EQ(s.table[105], 0.0f);
  EXPECT_EQ(s.table[6], 6.0f) << "points past the zero pair stay";

  // Two heading lines come before the points, so four points make six lines and the first point is
  // lines[2].
  std::vector<std::string> lines = TableLines(4, s.table.data(), UNIT_IN, UNIT_AFD);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "#     in.      afd");
  EXPECT_EQ(lines[1], "--- --------- ---------");
  EXPECT_EQ(lines[2], "1   0.00      = 0.00     ");
  // With too few points the error text takes the place of the whole listing, headings included.
  EXPECT_EQ(TableLines(2, s.table.data(), UNIT_IN, UNIT_AFD), std::vector<std::string>{"FEL 0015: Ogiltig tabell"});
}

}  // namespace

namespace {

// What a dialog accepts, a flow calculator built from the stored setting accepts too,
// through the report engine's conversion and the simulator's.
TEST(DeviceDialogs, WhatTheDialogsAcceptTheEquationsAccept) {
  // Values lie mostly at the ends of the accepted ranges, where rounding to float or converting a
  // unit could carry a number past an equation's own limit. For instance 10.16 cm is exactly the 4
  // in minimum.
  struct Case {
    const char* dialog;
    int kind;
    std::vector<double> values;
    std::vector<int> units;
  } cases[] = {
      {"WeirCrestWindow", 1, {1.0}, {0}},
      {"WeirCrestWindow", 2, {960.0}, {0}},
      {"WeirCrestWindow", 3, {2.54}, {1}},
      {"WeirCrestWindow", 1, {2438.4}, {1}},
      {"VNotchWindow", -1, {22.5}, {}},
      {"VNotchWindow", -1, {120.0}, {}},
      {"CompoundVNotchWindow", -1, {22.5, 120, 120}, {}},
      {"CompoundVNotchWindow", -1, {120, 0.01, 0.01}, {}},
      {"NozzleWindow", -1, {2.0}, {}},
      {"NozzleWindow", -1, {36.0}, {}},
      {"PowerEquationWindow", -1, {999.999, 9.99, -999.999, 1.0}, {3, 15}},
      {"CircularPipeWindow", 0, {4.0, 0.00001, 0.001}, {0}},
      {"CircularPipeWindow", 0, {609.6, 1.0, 0.75}, {1}},
      {"CircularPipeWindow", 1, {10.16, 0, 0}, {1}},
      {"RectChannelWindow", 1, {4.0, 0, 0.00001, 0.001}, {0, 0}},
      {"RectChannelWindow", 2, {2540, 0, 1, 0.75}, {1, 0}},
      {"RectChannelWindow", 3, {999.99, 4.0, 0, 0}, {0, 0}},
      {"RectChannelWindow", 4, {10.16, 2540, 0, 0}, {1, 1}},
      {"TrapChannelWindow", 0, {4.0, 999.99, 4.0, 0.00001, 0.75}, {0, 0, 0}},
      {"TrapChannelWindow", 0, {30.48, 12, 24, 0.01, 0.013}, {1, 0, 0}},
      {"TrapChannelWindow", 0, {2540, 10.16, 10.16, 1, 0.001}, {1, 1, 1}},
      {"TrapChannelWindow", 1, {2540, 999.99, 2540, 0, 0}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    // With a single value, 1 % 1 is 0 and the first value is printed twice instead of reading past
    // the end. The second value tells apart cases that start alike, such as the two trapezoids of
    // 2540.
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.values[0]) + " " +
                 std::to_string(c.values[1 % c.values.size()]));
    RecordingMessageUi messages;
    DeviceSetting s = SimulatorStartSetting();
    DeviceDialogValues v;
    for (size_t i = 0; i < c.values.size(); ++i) v.values[i] = c.values[i];
    for (size_t i = 0, u = 0; i < Spec(c.dialog).fields.size() && u < c.units.size(); ++i)
      if (Spec(c.dialog).fields[i].unitChild) v.unitIndex[i] = c.units[u++];
    PrimaryDeviceRef ref = s.Ref();
    if (StoreDeviceDialog(Spec(c.dialog), c.kind, ref, v) != 0) continue;  // refused: nothing to build

    // The same stored setting goes through both conversions: the simulator's works on the ref, the
    // report's on the setting.
    FlowCalculator simulator;
    EXPECT_EQ(BuildSimulatorCalculator(simulator, ref), FLOW_CREATE_OK);
    FlowCalculator report;
    EXPECT_EQ(BuildReportCalculator(report, s), FLOW_CREATE_OK);
    // The recorder has been in place since before the store, so this covers the dialog and both
    // builds.
    EXPECT_TRUE(messages.shown.empty());
  }
}

}  // namespace

namespace {

// The simulator's own conversion of a stored setting into equation units.
TEST(SimulatorCalculator, ConvertsTheStoredSetting) {
  // Takes the setting by value: nothing done through ref reaches the caller's s, which the
  // compound weir case changes and uses again.
  auto flowOf = [](DeviceSetting s) {
    FlowCalculator c;
    PrimaryDeviceRef ref = s.Ref();
    EXPECT_EQ(BuildSimulatorCalculator(c, ref), FLOW_CREATE_OK);
    return c.Flow(0.4f, 0.0f);
  };
  // Skips the conversion and passes parameters already in equation units. Both lambdas use a head
  // of 0.4, and the flows are compared exactly, so the conversion has to arrive at the same
  // floats.
  auto direct = [](PrimaryDevice type, float p1, float p2, float p3, float p4) {
    FlowCalculator c;
    EXPECT_EQ(c.Create(type, p1, p2, p3, p4, 0, 0, nullptr), FLOW_CREATE_OK);
    return c.Flow(0.4f, 0.0f);
  };
  DeviceSetting s = SimulatorStartSetting();
  s.type = StoredNumber(PrimaryDevice::Nozzle);
  s.params[0] = 6.0f;
  s.units[0] = UNIT_FT;  // the nozzle's diameter is inches whatever its unit says
  // 6 in is 0.5 ft. Had the unit been followed, the diameter would have been 6 ft.
  EXPECT_EQ(flowOf(s), direct(PrimaryDevice::Nozzle, 0.5f, 0, 0, 0));

  s = SimulatorStartSetting();
  s.type = StoredNumber(PrimaryDevice::CompoundVNotchWeir);
  s.params[0] = 90, s.params[1] = 6, s.params[2] = 24, s.params[3] = 0.0f;
  s.units[2] = UNIT_IN;
  // Only the third parameter is scaled, 24 in to 2 ft; the 90 and the 6 pass unchanged. The fourth
  // is handed over inverted, a stored 0 as 1 and, below, a stored 1 as 0.
  EXPECT_EQ(flowOf(s), direct(PrimaryDevice::CompoundVNotchWeir, 90, 6, 2.0f, 1.0f));
  s.params[3] = 1.0f;
  EXPECT_EQ(flowOf(s), direct(PrimaryDevice::CompoundVNotchWeir, 90, 6, 2.0f, 0.0f));

  s = SimulatorStartSetting();
  s.type = StoredNumber(PrimaryDevice::HeadFlowTable);
  PrimaryDeviceRef ref = s.Ref();
  SetDeviceDefaults(ref, PrimaryDevice::HeadFlowTable, 0);
  FlowCalculator c;
  EXPECT_EQ(BuildSimulatorCalculator(c, ref), FLOW_CREATE_OK);
  EXPECT_EQ(s.params[0], 12.0f);
  // For a table the second parameter is the factor from the flow unit to cfs, not a dimension of
  // the device.
  EXPECT_EQ(s.params[1], CfsPerFlowUnit(UNIT_AFD));

  // The ref still refers to s, so the new type is seen without making another ref. The calculator
  // built just before must now report that there is no device.
  s.type = StoredNumber(PrimaryDevice::LevelOnly);
  EXPECT_EQ(BuildSimulatorCalculator(c, ref), FLOW_CREATE_NO_DEVICE);
}

}  // namespace
