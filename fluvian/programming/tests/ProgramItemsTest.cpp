/*
 * Checks how a model number decides which settings are offered, which window class opens for an
 * event code, and what arguments that window is handed. The tests go from the per-model list,
 * through FindItemEditor, to ResolveItemArguments, which binds an editor's arguments to a
 * ProgramImage. The last test writes through resolved pointers and reads the image back, so it
 * relies on them pointing at that image and not at a copy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluvian/programming/ProgramItems.h"

TEST(ProgramItems, SettingListByModel) {
  // Only the event codes are compared, in list order, so a reordered list fails as well as a
  // missing entry.
  auto events = [](int model) {
    std::vector<int> out;
    for (const SettingItem& item : SettingItemsForModel(model)) out.push_back(item.event);
    return out;
  };
  EXPECT_TRUE(events(0).empty());
  EXPECT_EQ(events(1), (std::vector<int>{10014, 10016, 10010, 10008}));
  EXPECT_EQ(events(3), (std::vector<int>{10013, 10014, 10016, 10017, 10010, 10008}));
  EXPECT_EQ(events(6), (std::vector<int>{10012, 10018, 10013, 10014, 10015, 10016, 10017, 10010, 10008}));
  EXPECT_EQ(events(7), (std::vector<int>{10012, 10018, 10013, 10014, 10015, 10016, 10017, 10010, 10009, 10008}));
  EXPECT_TRUE(events(8).empty());
}

TEST(ProgramItems, WindowByEventAndModel) {
  struct Case {
    int event, model;
    bool remote;
    const char* window;  // nullptr: nothing opens
  } cases[] = {
      {10013, 2, true, "BaudRateWindow"},
      {10013, 3, false, "BaudRateWindow"},
      {10013, 4, false, "CommSettingsWindow"},
      {10013, 1, true, nullptr},
      {10008, 7, false, "VelocityProbeWindow"},
      {10008, 5, false, "VelocitySensorsWindow"},
      {10014, 6, false, "DataLogWindow"},
      {10014, 7, false, "DataLog2Window"},
      {10015, 5, false, "LevelSensor2Window"},
      {10015, 7, false, "LevelSensorWindow"},
      {10015, 2, false, nullptr},
      {10006, 4, true, "SetClockWindow"},
      {10006, 4, false, nullptr},  // real-time items belong to the remote window
      {10021, 5, true, "LevelAdjustWindow"},
      {10011, 5, true, nullptr},
      {10005, 7, true, nullptr},
  };
  // One event can lead to different windows by model: 10014 gives DataLogWindow on model 6 and
  // DataLog2Window on model 7.
  for (const Case& c : cases) {
    const ItemEditor* e = FindItemEditor(c.event, c.model, c.remote);
    if (!c.window) {
      EXPECT_EQ(e, nullptr) << c.event << " model " << c.model;
    } else {
      // ASSERT ends the test on null, because the next check dereferences e.
      ASSERT_NE(e, nullptr) << c.event << " model " << c.model;
      EXPECT_STREQ(e->windowClass, c.window);
    }
  }
}

// Every field that an item window is handed exists, for every model that opens it.
TEST(ProgramItems, EveryArgumentResolves) {
  ProgramImage image;
  int16_t reset = 0;
  for (const ItemEditor& e : ItemEditorTable()) {
    for (int model = 0; model <= 8; ++model) {
      if (!InModels(e.models, model)) continue;
      for (const ItemArgument& a : ResolveItemArguments(e, image, model, &reset)) {
        // A Field argument needs both an address and a descriptor, a Value argument only the
        // descriptor.
        if (a.kind == ItemArgKind::Field) {
          EXPECT_NE(a.field, nullptr) << e.windowClass;
        }
        if (a.kind == ItemArgKind::Field || a.kind == ItemArgKind::Value) {
          EXPECT_NE(a.descriptor, nullptr) << e.windowClass;
        }
      }
    }
  }
}

TEST(ProgramItems, ArgumentsPointIntoTheHostImage) {
  ProgramImage image;
  int16_t reset = 0;
  // Both units are set before resolving, since values are taken at that moment: 46 comes back in
  // args[3] and 8 in args[11].
  image.LogUnits[4] = 46;
  image.DataLogUnits2[3] = 8;
  const auto args = ResolveItemArguments(*FindItemEditor(10008, 5, false), image, 5, &reset);
  // ASSERT guards the indexing below, which goes up to args[14].
  ASSERT_EQ(args.size(), 15u);
  EXPECT_EQ(args[0].field, &image.VelocityDir);
  EXPECT_EQ(args[3].value, 46);
  EXPECT_EQ(args[4].field, &image.VelDir2[0]);
  EXPECT_EQ(args[9].field, &image.VelDefault2[1]);
  EXPECT_EQ(args[11].value, 8);
  EXPECT_EQ(args[12].field, image.VelocityPriorities);
  EXPECT_EQ(args[13].value, 5);
  EXPECT_EQ(args[14].resetNeeded, &reset);
  // Values are read when the window is built; later changes do not reach it.
  image.LogUnits[4] = 45;
  EXPECT_EQ(args[3].value, 46);

  const auto device = ResolveItemArguments(*FindItemEditor(10016, 3, false), image, 3, &reset);
  ASSERT_EQ(device.size(), 2u);
  // The reference points into `device`, which must outlive it, while the pointers it holds lead to
  // the image.
  const PrimaryDeviceRef& p = device[0].device;
  *p.type = 17;
  *p.params[5] = 3.5f;
  *p.units[5] = 10;
  *p.tablePoints = 4;
  p.table[100] = 9.0f;  // the first flow follows the 100 heads
  EXPECT_EQ(image.PrimaryDev, 17);
  EXPECT_EQ(image.Args[5], 3.5f);
  EXPECT_EQ(image.ArgUnits[5], 10);
  EXPECT_EQ(image.HFTablePoints, 4);
  EXPECT_EQ(image.HFTableFlow[0], 9.0f);

  // Both models share the first field but differ in the third argument, which is 1 on model 5 and
  // 0 on model 7.
  for (int model : {5, 7}) {
    const auto alarms = ResolveItemArguments(*FindItemEditor(10018, model, false), image, model, &reset);
    EXPECT_EQ(alarms[0].field, &image.FixedAlarmVals[0][0]);
    EXPECT_EQ(alarms[2].value, model == 5 ? 1 : 0);
  }
}
