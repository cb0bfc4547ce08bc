/*
 * Checks date arithmetic on two-digit years, unit conversions, and the parameters and texts of
 * primary devices. The calendar is compared with cases that a Python script prints, while the
 * other tests compare with literal values. Many expected conversions are spelled as products of
 * float constants, so a changed table constant shows as a difference. DateTime keeps a two-digit
 * year that stands for 1993 to 2092, whereas ChannelTime holds the year in full. Swedish texts are
 * expected in Windows-1252, written with octal escapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "fluvian/sitedata/DateTime.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Clock.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Takes month, day, year, hour, minute and narrows them without any range check, so a test can
// pass an over-range minute such as 75 on purpose.
DateTime D(int mo, int d, int y, int h, int mi) {
  return DateTime(uint16_t(mo), uint16_t(d), uint16_t(y), uint16_t(h), uint16_t(mi));
}

// The year is padded to two digits, so 2000 reads as 00 in a failure message.
std::string Show(const DateTime& t) {
  char b[40];
  std::snprintf(b, sizeof b, "%d/%d/%02d %d:%02d", t.month, t.day, t.year, t.hour, t.minute);
  return b;
}

// Every case that Python's calendar gives over 1993..2092.
TEST(DateTime, AgreesWithPythonsCalendar) {
  // popen hands the command to a shell, which would split an unquoted path at a blank.
  std::string cmd = "python3 '" + testsupport::SourcePath("fluvian/sitedata/tests/datetime_cases.py") + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string all;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  // The output is read to its end before pclose, which waits for the script to exit; a script
  // still writing to a full pipe would never finish. A nonzero status, as from a missing python3,
  // fails here.
  ASSERT_EQ(pclose(p), 0);
  std::istringstream in(all);
  std::string kind;
  int checked = 0, failures = 0;
  // Stops at ten failures, since one wrong rule could otherwise report thousands of cases.
  while (in >> kind && failures < 10) {
    int a[5], b[5];
    if (kind == "add") {
      long delta;
      in >> a[0] >> a[1] >> a[2] >> a[3] >> a[4] >> delta >> b[0] >> b[1] >> b[2] >> b[3] >> b[4];
      DateTime t = D(a[0], a[1], a[2], a[3], a[4]);
      AddMinutes(t, int32_t(delta));
      DateTime want = D(b[0], b[1], b[2], b[3], b[4]);
      if (!(t == want)) {
        // AddMinutes has changed t in place, so the start is built again from a for the message.
        ADD_FAILURE() << Show(D(a[0], a[1], a[2], a[3], a[4])) << " + " << delta << " gave " << Show(t);
        ++failures;
      }
    } else if (kind == "btw") {
      long minutes;
      in >> a[0] >> a[1] >> a[2] >> a[3] >> a[4] >> b[0] >> b[1] >> b[2] >> b[3] >> b[4] >> minutes;
      DateTime from = D(a[0], a[1], a[2], a[3], a[4]), to = D(b[0], b[1], b[2], b[3], b[4]);
      if (MinutesBetween(from, to) != uint32_t(minutes)) {
        ADD_FAILURE() << Show(from) << " .. " << Show(to) << " want " << minutes;
        ++failures;
      }
      // Compare gives 1 when the first date is earlier, 2 when it is later and 0 when both are
      // equal, so 2 is the one wrong answer for an interval that runs forward.
      if (DateTime::Compare(from, to) == 2) {
        ADD_FAILURE() << Show(from) << " sorted after " << Show(to);
        ++failures;
      }
    } else {
      int wd;
      in >> a[0] >> a[1] >> a[2] >> wd;
      if (DayOfWeek(a[0], a[1], a[2]) != wd) {
        ADD_FAILURE() << "weekday of " << a[0] << "/" << a[1] << "/" << a[2];
        ++failures;
      }
    }
    ++checked;
  }
  // A number that cannot be parsed puts the stream in a failed state and ends the loop early; the
  // count keeps such a run from passing.
  EXPECT_GT(checked, 5000);
}

TEST(DateTime, EdgesOfTheTwoDigitCalendar) {
  // Years 93 to 99 are 1993 to 1999 and 00 to 92 are 2000 to 2092, so 99 sorts before 00, and 92
  // after 93.
  EXPECT_EQ(DateTime::Compare(D(12, 31, 99, 23, 59), D(1, 1, 0, 0, 0)), 1);
  EXPECT_EQ(DateTime::Compare(D(1, 1, 92, 0, 0), D(1, 1, 93, 0, 0)), 2);
  EXPECT_EQ(DateTime::Compare(D(1, 1, 3, 0, 0), D(1, 1, 3, 0, 0)), 0);
  DateTime t = D(1, 1, 0, 0, 0);
  AddMinutes(t, -1);
  EXPECT_EQ(t, D(12, 31, 99, 23, 59));
  // 2000 is a leap year, so one day (1440 minutes) after 28 February is the 29th.
  t = D(2, 28, 0, 0, 0);
  AddMinutes(t, 1440);
  EXPECT_EQ(t, D(2, 29, 0, 0, 0));
  t = D(5, 5, 3, 10, 75);  // an over-range minute is carried
  AddMinutes(t, 0);
  EXPECT_EQ(t, D(5, 5, 3, 11, 15));
  // 2004 has a 29 February: 1440 minutes to 23:00 on that day and 120 more to 01:00 on 1 March
  // make 1560.
  EXPECT_EQ(MinutesBetween(D(2, 28, 4, 23, 0), D(3, 1, 4, 1, 0)), 1560u);
  // From 99 through the wrap to 00 and on.
  EXPECT_EQ(MinutesBetween(D(12, 31, 99, 23, 59), D(1, 1, 0, 0, 1)), 2u);
  // 31 December 1999 was a Friday, which is numbered 5.
  EXPECT_EQ(DayOfWeek(12, 31, 99), 5);
}

TEST(DateTime, TextForms) {
  // The first flag picks the quoted form, where the separator stands between date and time; the
  // second picks the 24-hour clock. On the 12-hour clock both 00:05 and 12:05 show hour 12, told
  // apart by a.m. and p.m.
  EXPECT_EQ(FormatDateTime(D(3, 5, 3, 14, 7), 0, 1, ','), "05/MAR/03  14:07");
  EXPECT_EQ(FormatDateTime(D(3, 5, 3, 14, 7), 0, 0, ','), "05/MAR/03  02:07p.m.");
  EXPECT_EQ(FormatDateTime(D(7, 4, 98, 9, 5), 1, 1, ','), "\"04/JUL/98\",\"09:05\"");
  EXPECT_EQ(FormatDateTime(D(7, 4, 98, 0, 5), 1, 0, ';'), "\"04/JUL/98\";\"12:05a.m.\"");
  EXPECT_EQ(FormatDateTime(D(7, 4, 98, 12, 5), 1, 0, ';'), "\"04/JUL/98\";\"12:05p.m.\"");
}

TEST(Units, ConversionsUseTheTableConstants) {
  // The expected value goes through cubic feet: 0.13368054 per gallon times 28.316847 litres each,
  // about 3.785.
  EXPECT_NEAR(ConvertUnits(1, UNIT_GAL, UNIT_LTR), 0.13368054f * 28.316847f, 1e-6);
  EXPECT_NEAR(ConvertUnits(10, UNIT_IN, UNIT_FT), 10 * 2.54f * 0.0328084f, 1e-6);
  EXPECT_NEAR(ConvertUnits(1, UNIT_CFS, UNIT_MGD), 0.64632f, 1e-7);
  EXPECT_DOUBLE_EQ(ConvertUnits(100, UNIT_C, UNIT_F), 212);
  EXPECT_DOUBLE_EQ(ConvertUnits(212, UNIT_F, UNIT_C), 100);
  EXPECT_DOUBLE_EQ(ConvertUnits(20, UNIT_C, UNIT_C), 20);
  EXPECT_DOUBLE_EQ(ConvertUnits(5, UNIT_PH, UNIT_CFS), 5);
  // ConvertUnits does not compare the kinds of unit: pH acts as factor 1 and is multiplied by the
  // gpm factor. ConvertUnitsChecked returns the value unchanged instead.
  EXPECT_DOUBLE_EQ(ConvertUnits(5, UNIT_PH, UNIT_GPM), 5 * double(448.83118f));
  EXPECT_DOUBLE_EQ(ConvertUnitsChecked(5, UNIT_PH, UNIT_GPM), 5);
  EXPECT_NEAR(ConvertUnitsChecked(10, UNIT_MM, UNIT_CM), 1, 1e-6);
  EXPECT_DOUBLE_EQ(ConvertMeasure(3, UNIT_FT, UNIT_IN), 36);
  // ConvertMeasure gives 0 for an area turned into a length, unlike ConvertUnitsChecked, which
  // keeps the value.
  EXPECT_DOUBLE_EQ(ConvertMeasure(2, UNIT_FT2, UNIT_FT), 0);
  EXPECT_DOUBLE_EQ(ConvertMeasure(7, UNIT_M, UNIT_M), 7);
  EXPECT_NEAR(ConvertMeasure(24, UNIT_IN, UNIT_FT), 2, 1e-6);
  EXPECT_FLOAT_EQ(LengthUnitFactor(UNIT_FT), 0.083333336f);
}

TEST(Units, BadFlowUnitBeepsThreeTimes) {
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  int beeps = 0;
  SetUnitBeepHook([&] { ++beeps; });
  EXPECT_EQ(FlowUnitFactor(9), 0);
  EXPECT_EQ(beeps, 3);
  // An unknown unit gives 0 here too, but silently: the count stays at 3.
  EXPECT_EQ(CfsPerFlowUnit(9), 0);
  EXPECT_EQ(beeps, 3);
  EXPECT_FLOAT_EQ(FlowUnitFactor(UNIT_GPM), 448.83118f);
  // The hook refers to the local beeps, so it must be gone before the test returns.
  SetUnitBeepHook(nullptr);
}

TEST(Units, TextsAndLists) {
  EXPECT_EQ(UnitCodeFromText("ltr"), UNIT_LTR);
  EXPECT_EQ(UnitCodeFromText("l"), 0);
  EXPECT_EQ(UnitCodeFromText("mg/L"), UNIT_MGL);
  EXPECT_EQ(UnitCodeFromText("mg/l"), 0);
  EXPECT_EQ(UnitCodeFromText("mA"), 0);
  EXPECT_EQ(UnitCodeFromAbbreviation("mm"), UNIT_MM);
  EXPECT_EQ(UnitCodeFromAbbreviation("xyz"), 0);
  EXPECT_EQ(ChannelTypeNameEx(51), "Fl\366de 3");
  EXPECT_EQ(ChannelTypeName(51), "ok\344nnt");
  EXPECT_EQ(ClampChannelType(12), 4);
  EXPECT_EQ(ClampChannelType(40), 24);
  EXPECT_EQ(UnitsForChannelType(4), (std::vector<uint16_t>{UNIT_IN, UNIT_CM, UNIT_FT, UNIT_M}));
  // Positions count from 0, so ft is 2. A unit that is not offered also gives 0, the same as the
  // first one.
  EXPECT_EQ(UnitListPosition(4, UNIT_FT), 2);
  EXPECT_EQ(UnitListPosition(4, UNIT_CFS), 0);
  EXPECT_EQ(UnitsForChannelType(5).size(), 52u);
  EXPECT_TRUE(UnitsForChannelType(60).empty());
}

TEST(Units, DeviceParameters) {
  float p[6] = {6, 0, 0, 0, 0, 0};
  uint16_t u[6] = {UNIT_IN, 0, 0, 0, 0, 0};
  float out[6];
  // A table's own values are not used: the 6 in p is ignored and out receives factors, 12 inches
  // per foot and 1/448.83118 cfs per gpm.
  ConvertDeviceParameters(PrimaryDevice::HeadFlowTable, p, u, out, UNIT_IN, UNIT_GPM, 1);
  EXPECT_FLOAT_EQ(out[0], 12);
  EXPECT_FLOAT_EQ(out[1], 0.002228009f);
  ConvertDeviceParameters(PrimaryDevice::HFlume, p, u, out, 0, 0, 1);  // an H flume's size to feet
  EXPECT_FLOAT_EQ(out[0], float(6 * double(2.54f) * double(0.0328084f)));
  ConvertDeviceParameters(PrimaryDevice::HFlume, p, u, out, 0, 0, 0);
  EXPECT_FLOAT_EQ(out[0], 6);
  // The fourth value is the channel's shape. Shape 2 has lengths in slots 0, 4 and 5, while slot 1
  // is a slope without a unit.
  float shape2[6] = {1, 0, 0, 2, 3, 4};
  uint16_t units[6];
  DeviceParameterUnits(PrimaryDevice::Manning, shape2, units);
  EXPECT_EQ(units[0], UNIT_FT);
  EXPECT_EQ(units[4], UNIT_FT);
  EXPECT_EQ(units[5], UNIT_FT);
  EXPECT_EQ(units[1], 0);
  // A shape no int holds (a damaged file) names no shape.
  for (float bad : {std::nanf(""), 1e30f, -1e30f}) {
    // Converting NaN or a float beyond int's range to int is undefined in C++, so the shape must
    // be checked before it is converted.
    float p6[6] = {1, 0, 0, bad, 3, 4};
    DeviceParameterUnits(PrimaryDevice::Manning, p6, units);
    EXPECT_EQ(units[0], 0);
    ConvertDeviceParameters(PrimaryDevice::AreaVelocity, p6, units, out, 0, 0, 1);
    EXPECT_EQ(out[0], 1);
    std::string name, lines[5];
    DescribePrimaryDevice(PrimaryDevice::Manning, name, lines, 20, p6, units, 0, 0, 1);
    DescribePrimaryDevice(PrimaryDevice::TrapezoidalFlume, name, lines, 20, p6, units, 0, 0, 1);
  }
}

TEST(ChannelTime, DatesFarAheadStayOrderedWithoutOverflow) {
  const ChannelTime valid{1, 1, 2007, 0, 0}, far{12, 31, 65535, 23, 59}, early{1, 1, 0, 0, 0};
  EXPECT_LT(ChannelTimeTicks(valid), ChannelTimeTicks(far));
  EXPECT_LT(ChannelTimeTicks(early), ChannelTimeTicks(valid));
  // The difference must stay positive too; a tick type too narrow for year 65535 would wrap.
  EXPECT_GT(ChannelTimeTicks(far) - ChannelTimeTicks(early), 0);
}

}  // namespace

namespace {

TEST(Units, DeviceDescriptions) {
  float p[6] = {2.5f, 0.001f, 0.013f, 2, 6, 3};
  uint16_t u[6] = {UNIT_M, 0, 0, 0, UNIT_M, UNIT_M};
  std::string name, lines[5];
  DescribePrimaryDevice(PrimaryDevice::Manning, name, lines, 14, p, u, 0, 0, 1);
  EXPECT_EQ(name, "Manning (trapetz kanal)");
  EXPECT_EQ(lines[0], "Botten bredd: 2.50 m");
  EXPECT_EQ(lines[1], "Lutning:      0.0010");
  EXPECT_EQ(lines[4], "Djup:         3.00 m");
  // With the last argument 0 the units in u are ignored: the same 2.50 is labelled ft and not
  // converted.
  DescribePrimaryDevice(PrimaryDevice::Manning, name, lines, 14, p, u, 0, 0, 0);
  EXPECT_EQ(lines[0], "Botten bredd: 2.50 ft");

  std::string untouched[5] = {"a", "b", "c", "d", "e"};
  float t[6] = {60, 2, 0, 0, 0, 0};
  DescribePrimaryDevice(PrimaryDevice::TrapezoidalFlume, name, untouched, 8, t, u, 0, 0, 0);
  EXPECT_EQ(untouched[0], "Storl.:  60 XL");
  EXPECT_EQ(untouched[1], "b");

  // Head and flow units come from the arguments here, not from u, whose first entry is metres.
  DescribePrimaryDevice(PrimaryDevice::HeadFlowTable, name, lines, 20, p, u, UNIT_FT, UNIT_CFS, 0);
  EXPECT_EQ(lines[0], "Niv\345enhet(Tabell)   ft");
  EXPECT_EQ(lines[2], "#     ft       cfs");
  float power[6] = {1.5f, 2, 0.25f, 1, 0, 0};
  DescribePrimaryDevice(PrimaryDevice::PowerEquation, name, lines, 8, power, u, 0, 0, 0);
  EXPECT_EQ(lines[0], "Fl\366de =    1.50 H^    2.00");
  // A code without a device is described by an error text that holds the code in four digits.
  DescribePrimaryDevice(PrimaryDeviceOf(14), name, lines, 8, p, u, 0, 0, 0);
  EXPECT_EQ(name, "FEL 0014: Ok\344nd m\344tanordning");
}

}  // namespace
