/*
 * Checks the device chooser from its entry list to a working device. The list is compared row by
 * row with expected values; then each entry is picked over a filled Record, and the whole record
 * is compared with what should have been written. Settings made from defaults go on through
 * parameter conversion, description and flow calculation, which ties the chooser to the code that
 * uses its results. The remaining tests look at the defaults and the entry mask on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluvian/flow/DeviceChooser.h"
#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/Units.h"

namespace {

// A device setting as a keeper holds it, with the reference over it.
struct Record {
  // A Parshall flume is the defaults type of no entry, so picking over a fresh Record brings out
  // the defaults wherever an entry has them. The other start values differ from one another or
  // from the defaults, which makes stray writes visible.
  int32_t type = StoredNumber(PrimaryDevice::ParshallFlume);
  float params[6] = {3, 0.5f, 0.25f, 7, 8, 9};
  int32_t units[6] = {UNIT_IN, UNIT_CM, UNIT_FT, UNIT_M, UNIT_CM, UNIT_M};
  int32_t headUnits = UNIT_M;
  int32_t flowUnits = UNIT_LPS;
  int16_t points = 7;
  float table[200];

  Record() {
    // Heads run from 500 to 599 and flows from 600 to 699, so an untouched point can be told by
    // its value: the sixth is 505 and 605.
    for (int i = 0; i < 200; ++i) table[i] = 500.0f + float(i);
  }
  PrimaryDeviceRef Ref() {
    // The pointers lead into this Record, so it must outlive the reference. A copy of the Record
    // is independent of it, which the before and after comparisons rely on.
    PrimaryDeviceRef r;
    r.type = &type;
    for (int i = 0; i < 6; ++i) {
      r.params[i] = &params[i];
      r.units[i] = &units[i];
    }
    r.tableHeadUnits = &headUnits;
    r.tableFlowUnits = &flowUnits;
    r.tablePoints = &points;
    r.table = table;
    return r;
  }
  // Compares the complete setting, so a write to a field that should have been left alone fails
  // the test as well.
  bool operator==(const Record& o) const {
    return type == o.type && std::equal(params, params + 6, o.params) && std::equal(units, units + 6, o.units) &&
           headUnits == o.headUnits && flowUnits == o.flowUnits && points == o.points &&
           std::equal(table, table + 200, o.table);
  }
};

std::string Args(const DeviceChooserEntry& e) {
  // Indexed by the enumerator's number, so the names must stand in the order of DeviceArg.
  static const char* const kNames[] = {"type", "p1", "p2", "p3", "p4", "p5",  "p6",  "u1",
                                       "u2",   "u3", "u4", "u5", "u6", "ref", "kind"};
  std::string out;
  for (DeviceArg a : e.args) out += std::string(out.empty() ? "" : ",") + kNames[int(a)];
  return out;
}

// The 26 entries against the chooser's table and the dialogs' constructors.
TEST(DeviceChooser, EveryEntry) {
  // A defaultsType of -1 stands for no defaults; the shape beside it is then a filler and is not
  // compared. A null dialog means the entry is complete without one.
  struct Row {
    const char* child;
    int caption;
    int defaultsType, defaultsShape;
    const char *dialog, *layout;
    int kind;
    const char* args;
    int type, shape;
  } rows[] = {
      {"RP_PD_NONE", 104, -1, 0, nullptr, nullptr, -1, "", 19, kAnyShape},
      {"RP_PD_FLUME_HTYPE", 105, -1, 0, "HFlumeWindow", "RP_FLUME_H_WIN", 1, "type,p1,u1,kind", 7, kAnyShape},
      {"RP_PD_FLUME_HLTYPE", 106, -1, 0, "HFlumeWindow", "RP_FLUME_H_WIN", 2, "type,p1,u1,kind", 8, kAnyShape},
      {"RP_PD_FLUME_HSTYPE", 107, -1, 0, "HFlumeWindow", "RP_FLUME_H_WIN", 3, "type,p1,u1,kind", 9, kAnyShape},
      {"RP_PD_FLUME_LL", 108, -1, 0, "FlumeSizeWindow", "RP_FLUME_LL_WIN", 1, "type,p1,kind,u1", 10, kAnyShape},
      {"RP_PD_FLUME_PB", 109, -1, 0, "FlumeSizeWindow", "RP_FLUME_LL_WIN", 2, "type,p1,kind,u1", 11, kAnyShape},
      {"RP_PD_FLUME_PARSHALL", 110, -1, 0, "FlumeSizeWindow", "RP_FLUME_LL_WIN", 3, "type,p1,kind,u1", 12, kAnyShape},
      {"RP_PD_FLUME_TRAP", 111, -1, 0, "TrapFlumeWindow", "RP_FLUME_TRAP_WIN", -1, "type,p1,p2", 13, kAnyShape},
      {"RP_PD_TABLE_HF", 112, 17, kAnyShape, "HeadFlowTableWindow", "HVSF_WIN", 0, "type,ref,kind", 17, kAnyShape},
      {"RP_PD_TABLE_AV", 113, 21, kAnyShape, "HeadFlowTableWindow", "HVSF_WIN", 1, "type,ref,kind", 21, kAnyShape},
      {"RP_PD_NOZZLE", 114, -1, 0, "NozzleWindow", "RP_NOZZLE_WIN", -1, "type,p1,u1", 16, kAnyShape},
      {"RP_PD_POWER_EQU", 115, -1, 0, "PowerEquationWindow", "RP_POWER_EQUATION_WIN", -1,
       "type,p1,p2,p3,p4,p5,p6,u2,u1", 18, kAnyShape},
      {"RP_PD_WEIR_CIPOLETTI", 116, -1, 0, "WeirCrestWindow", "RP_WEIR_CIPO_WIN", 1, "type,p1,u1,kind", 4, kAnyShape},
      {"RP_PD_WEIR_CONT_RECT", 117, -1, 0, "WeirCrestWindow", "RP_WEIR_CIPO_WIN", 2, "type,p1,u1,kind", 2, kAnyShape},
      {"RP_PD_WEIR_NONCONT_RECT", 118, -1, 0, "WeirCrestWindow", "RP_WEIR_CIPO_WIN", 3, "type,p1,u1,kind", 3,
       kAnyShape},
      {"RP_PD_WEIR_THELMAR", 119, -1, 0, "FlumeSizeWindow", "RP_FLUME_LL_WIN", 4, "type,p1,kind,u1", 6, kAnyShape},
      {"RP_PD_WEIR_V_NOTCH", 120, -1, 0, "VNotchWindow", "RP_WEIR_VNOTCH_WIN", -1, "type,p1", 1, kAnyShape},
      {"RP_PD_WEIR_COMP_VNOTCH", 121, -1, 0, "CompoundVNotchWindow", "RP_WEIR_CVNOTCH_WIN", -1, "type,p1,p2,p3,u3,p4",
       5, kAnyShape},
      {"RP_PD_AV_CIRCULAR_PIPE", 122, 20, 0, "CircularPipeWindow", "RP_CIRCULAR_PIPE_WIN", 1,
       "type,p4,p1,u1,p2,p3,p6,kind", 20, 0},
      {"RP_PD_AV_RECT_CHANNEL", 123, 20, 1, "RectChannelWindow", "RP_RECT_CHANNEL_WIN", 3,
       "type,p4,p1,u1,p2,p3,p6,u6,kind", 20, 1},
      {"RP_PD_AV_TRAP_CHANNEL", 125, 20, 2, "TrapChannelWindow", "RP_TRAP_CHANNEL_WIN", 1,
       "type,p4,p1,u1,p2,p3,p5,u5,p6,u6,kind", 20, 2},
      {"RP_PD_AV_USHAPE_CHANNEL", 124, 20, -1, "RectChannelWindow", "RP_RECT_CHANNEL_WIN", 4,
       "type,p4,p1,u1,p2,p3,p6,u6,kind", 20, -1},
      {"RP_PD_MANNING_CIRCULAR_PIPE", 126, 0, 0, "CircularPipeWindow", "RP_CIRCULAR_PIPE_WIN", 0,
       "type,p4,p1,u1,p2,p3,p6,kind", 0, 0},
      {"RP_PD_MANNING_RECT_CHANNEL", 127, 0, 1, "RectChannelWindow", "RP_RECT_CHANNEL_WIN", 1,
       "type,p4,p1,u1,p2,p3,p6,u6,kind", 0, 1},
      {"RP_PD_MANNING_TRAP_CHANNEL", 129, 0, 2, "TrapChannelWindow", "RP_TRAP_CHANNEL_WIN", 0,
       "type,p4,p1,u1,p2,p3,p5,u5,p6,u6,kind", 0, 2},
      {"RP_PD_MANNING_USHAPE_CHANNEL", 128, 0, -1, "RectChannelWindow", "RP_RECT_CHANNEL_WIN", 2,
       "type,p4,p1,u1,p2,p3,p6,u6,kind", 0, -1},
  };
  const auto entries = DeviceChooserEntries();
  ASSERT_EQ(entries.size(), std::size(rows));
  for (int i = 0; i < int(std::size(rows)); ++i) {
    const Row& r = rows[i];
    const DeviceChooserEntry& e = entries[i];
    SCOPED_TRACE(r.child);
    EXPECT_EQ(e.event, 10010 + i);
    // This compares addresses: the lookup must return the element in the storage that entries
    // refers to, not an equal copy.
    EXPECT_EQ(FindDeviceChooserEntry(10010 + i), &e);
    EXPECT_STREQ(e.child, r.child);
    // Captions don't follow the row order: the trapezoids have 125 and 129 while the U shapes
    // after them have 124 and 128, so the slot can't be worked out from the index.
    EXPECT_EQ(DeviceChooserCaptionSlot(e), r.caption);
    EXPECT_EQ(StoredNumber(e.defaultsType), r.defaultsType);
    if (r.defaultsType != StoredNumber(kNoDefaults)) {
      EXPECT_EQ(e.defaultsShape, r.defaultsShape);
    }
    // Null names become empty strings first, because a std::string can't be built from a null
    // pointer.
    EXPECT_EQ(e.dialogClass ? std::string(e.dialogClass) : "", r.dialog ? r.dialog : "");
    EXPECT_EQ(e.dialogLayout ? std::string(e.dialogLayout) : "", r.layout ? r.layout : "");
    EXPECT_EQ(e.kind, r.kind);
    EXPECT_EQ(Args(e), r.args);
    EXPECT_EQ(StoredNumber(e.resultType), r.type);
    EXPECT_EQ(e.resultShape, r.shape);
  }
  // With 26 entries the events run from 10010 to 10035; these are the neighbours on either side.
  EXPECT_EQ(FindDeviceChooserEntry(10009), nullptr);
  EXPECT_EQ(FindDeviceChooserEntry(10036), nullptr);
}

// Picking each entry over a Parshall flume, then over a device of the entry's own
// defaults type: what is written before the dialog, what the dialog is handed, and the
// device that the entry's type and defaults make.
TEST(DeviceChooser, PickingAnEntry) {
  for (const DeviceChooserEntry& e : DeviceChooserEntries()) {
    SCOPED_TRACE(e.child);
    Record record;
    // Taken before the pick; the expected record is built from this copy and not from the one
    // under test.
    const Record before = record;
    const PrimaryDeviceRef ref = record.Ref();
    const bool dialog = PrepareDeviceChoice(e, ref);
    EXPECT_EQ(dialog, e.dialogClass != nullptr);

    Record expected = before;
    // The entry without a dialog has no later step that could set the type, so the pick itself
    // must write it.
    if (!dialog) expected.type = StoredNumber(PrimaryDevice::LevelOnly);
    if (e.defaultsType != kNoDefaults) SetDeviceDefaults(expected.Ref(), e.defaultsType, e.defaultsShape);
    EXPECT_TRUE(record == expected);
    EXPECT_EQ(record.type, StoredNumber(dialog ? PrimaryDevice::ParshallFlume
                                               : PrimaryDevice::LevelOnly));  // only the dialog writes its type

    // The pointers handed over point into the record.
    for (DeviceArg a : e.args) {
      // The offsets below need P1 to P6 and U1 to U6 to be consecutive enumerators.
      void* p = DeviceArgPointer(ref, a);
      if (a == DeviceArg::Type) {
        EXPECT_EQ(p, &record.type);
      }
      if (a >= DeviceArg::P1 && a <= DeviceArg::P6) {
        EXPECT_EQ(p, &record.params[int(a) - int(DeviceArg::P1)]);
      }
      if (a >= DeviceArg::U1 && a <= DeviceArg::U6) {
        EXPECT_EQ(p, &record.units[int(a) - int(DeviceArg::U1)]);
      }
      // The reference and the kind aren't fields of the setting, so there is no pointer to hand
      // over.
      if (a == DeviceArg::Reference || a == DeviceArg::Kind) {
        EXPECT_EQ(p, nullptr);
      }
    }

    if (e.defaultsType != kNoDefaults) {
      // A device of the defaults' type keeps what it holds.
      Record same;
      same.type = StoredNumber(e.defaultsType);
      const Record kept = same;
      // The type alone decides: parameter 4, which holds the shape for channels, stays at 7
      // although the entry asks for another shape. The dialog is still wanted.
      EXPECT_TRUE(PrepareDeviceChoice(e, same.Ref()));
      EXPECT_TRUE(same == kept);

      // The defaults make a device of the entry's type, named as the entry, that computes
      // flow; the Manning trapezoid's equal widths are refused until the dialog sets them.
      record.type = StoredNumber(e.resultType);
      float p[6];
      const uint16_t u[6] = {uint16_t(record.units[0]), uint16_t(record.units[1]), uint16_t(record.units[2]),
                             uint16_t(record.units[3]), uint16_t(record.units[4]), uint16_t(record.units[5])};
      ConvertDeviceParameters(PrimaryDeviceOf(record.type), record.params, u, p, uint16_t(record.headUnits),
                              uint16_t(record.flowUnits), 1);
      std::string name, lines[5];
      DescribePrimaryDevice(PrimaryDeviceOf(record.type), name, lines, 10, record.params, u, 0, 0, 1);
      EXPECT_EQ(name, LangText(DeviceChooserCaptionSlot(e)));
      FlowCalculator calc;
      // Both widths start at 12 inches. Manning refuses a trapezoid with equal widths, while the
      // area-velocity device treats it as a rectangle and works.
      const bool works = !(e.resultType == PrimaryDevice::Manning && e.resultShape == SHAPE_TRAPEZOIDAL);
      EXPECT_EQ(calc.Create(PrimaryDeviceOf(record.type), p[0], p[1], p[2], p[3], p[4], p[5], record.table),
                works ? FLOW_CREATE_OK : FLOW_CREATE_INVALID);
      if (works) {
        // 0.5 ft is 6 inches, which lies inside the 12-inch channels and between the table heads,
        // so a positive flow is due from channels and tables alike.
        EXPECT_GT(calc.Flow(0.5f, 1.0f), 0.0f);
      }
    }
  }
}

TEST(DeviceChooser, Defaults) {
  struct Case {
    PrimaryDevice type;
    int shape;
    float params[6];
  } channels[] = {
      {PrimaryDevice::Manning, 2, {12, 0.1f, 0.1f, 2, 12, 24}},
      {PrimaryDevice::Manning, -1, {12, 0.1f, 0.1f, -1, 12, 24}},
      {PrimaryDevice::AreaVelocity, 0, {12, 0, 0, 0, 12, 24}},
  };
  for (const Case& c : channels) {
    Record r;
    SetDeviceDefaults(r.Ref(), c.type, c.shape);
    EXPECT_EQ(r.type, StoredNumber(PrimaryDevice::ParshallFlume));  // the type is not written
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(r.params[i], c.params[i]) << StoredNumber(c.type) << " parameter " << i + 1;
      EXPECT_EQ(r.units[i], UNIT_IN);
    }
    // Channel defaults leave the table part of the setting alone, so the count stays at 7.
    EXPECT_EQ(r.points, 7);
  }

  Record hf;
  SetDeviceDefaults(hf.Ref(), PrimaryDevice::HeadFlowTable, kAnyShape);
  EXPECT_EQ(hf.headUnits, UNIT_IN);
  EXPECT_EQ(hf.flowUnits, UNIT_AFD);
  EXPECT_EQ(hf.points, 4);
  const float heads[6] = {0, 1, 2, 99, 0, 505};  // the sixth point keeps its value
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(hf.table[i], heads[i]);
    // Five pairs are written although the count is 4; from the sixth on the Record's own values
    // remain.
    EXPECT_EQ(hf.table[100 + i], i < 5 ? heads[i] : 605.0f);
  }
  // The units change but the factor parameters don't: parameter 1 keeps its 3.
  EXPECT_EQ(hf.params[0], 3);

  Record av;
  SetDeviceDefaults(av.Ref(), PrimaryDevice::AreaVelocityTable, kAnyShape);
  EXPECT_EQ(av.headUnits, UNIT_IN);
  EXPECT_EQ(av.flowUnits, UNIT_IN2);
  EXPECT_EQ(av.points, 4);
  // All 100 pairs are replaced here, unlike the head-flow table, while the count is 4 in both.
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(av.table[i], float(i));
    EXPECT_EQ(av.table[100 + i], float(i));
  }

  // Weirs, flumes, the nozzle, the power equation and numbers such as -1 have no defaults, so
  // nothing at all may change.
  for (int type : {1, 7, 12, 13, 16, 18, 19, 22, -1}) {
    Record r;
    const Record before = r;
    SetDeviceDefaults(r.Ref(), PrimaryDeviceOf(type), 0);
    EXPECT_TRUE(r == before) << type;
  }
  // A reference that points at part of a setting gets what it can hold.
  int16_t points = 0;
  // Every other pointer stays null, so this also shows that the units and the missing table are
  // skipped.
  PrimaryDeviceRef partial;
  partial.tablePoints = &points;
  SetDeviceDefaults(partial, PrimaryDevice::HeadFlowTable, kAnyShape);
  EXPECT_EQ(points, 4);
}

TEST(DeviceChooser, MaskHasEveryEntryAvailable) {
  PrimaryDeviceMask mask(0);
  // 27 bits are set for 26 entries, because bit 10 belongs to none. The model numbers 0, 5 and 3
  // used in this test must make no difference.
  EXPECT_EQ(mask.Bits(), 0x7FFFFFFu);
  for (int entry = 0; entry < PrimaryDeviceMask::kEntries; ++entry) EXPECT_EQ(mask.Bit(entry), 1) << entry;
  // One past the last entry and one before the first must answer 0 without a shift by a bad
  // amount.
  EXPECT_EQ(mask.Bit(26), 0);
  EXPECT_EQ(mask.Bit(-1), 0);
  PrimaryDeviceMask other(5);
  other.Assign(mask);
  other.Reset(3);
  EXPECT_EQ(other.Bits(), mask.Bits());
}

}  // namespace
