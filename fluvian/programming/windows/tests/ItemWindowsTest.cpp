// The item windows against a program read from the simulated instrument: every window
// built from rows is opened for every model that offers it, through the same table the
// program windows use.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/programming/windows/ItemWindow.h"
#include "fluvian/programming/windows/tests/BenchProgramTest.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

const char* ControlClass(ItemControl control) {
  switch (control) {
    case ItemControl::Integer:
      return "ZafInteger";
    case ItemControl::Real:
      return "ZafReal";
    case ItemControl::Text:
      return "ZafString";
    case ItemControl::List:
    case ItemControl::Priority:
      return "ZafComboBox";
    case ItemControl::Period:
      return "ZafTime";
    case ItemControl::UnitLabel:
    case ItemControl::Label:
      return nullptr;
  }
  return nullptr;
}

// Every row's child with the class its control needs, OK and Cancel with their codes, the
// frame anchors in pairs and every text row.
TEST(ItemWindowLayouts, HoldWhatTheRowsNeed) {
  std::vector<LayoutContract> contracts;
  std::vector<ItemWindowSpec> specs(ItemWindowSpecs().begin(), ItemWindowSpecs().end());
  specs.insert(specs.end(), ChannelLogSpecs().begin(), ChannelLogSpecs().end());
  specs.insert(specs.end(), InputLogSpecs().begin(), InputLogSpecs().end());
  for (const ItemWindowSpec& s : specs) {
    LayoutContract c{s.layout, "ZafWindow", {}, ItemWindowTexts(s.layout)};
    for (const ItemFieldRow& r : s.rows) c.children.push_back({r.child, ControlClass(r.control)});
    std::span<const FormText> texts = ItemWindowTexts(s.layout);
    ASSERT_GE(texts.size(), 2u) << s.layout;
    c.children.push_back({texts[0].child, "ZafButton", s.okCode});
    c.children.push_back({texts[1].child, "ZafButton", s.cancelCode});
    contracts.push_back(std::move(c));
  }
  ExpectLayoutContracts(contracts);
}

// One user change per window: the next entry of a list, and the field it must change.
struct Change {
  const char* windowClass;
  const char* list;
  const char* field;
  // A field that OK writes as its list's entry although the program holds a value with
  // no entry (a new program's zero pagers are shown and stored as one).
  const char* settles = nullptr;
};

// The packed program with a settled field's bytes taken from another.
std::vector<uint8_t> WithFieldOf(std::vector<uint8_t> bytes, const std::vector<uint8_t>& from, const char* field) {
  if (!field) return bytes;
  const auto [first, last] = PackedRange(*FindProgramField(field));
  std::copy(from.begin() + long(first), from.begin() + long(last), bytes.begin() + long(first));
  return bytes;
}
const Change kChanges[] = {
    {"SamplerPacingWindow", "RP_PACE_PWR", "PaceEnabled"},
    {"BaudRateWindow", "RP_BAUD_BAUD", "BaudRate"},
    {"LevelSensorWindow", "RP_LEVSENS_SUB_ORIENT", "Orientation"},
    {"VelocityProbeWindow", "RP_VEL_PROBE_DIR_COMBO", "VelocityDir"},
    {"LevelSensor2Window", "RP_LEVSENS2_PRI1", "LevelPriorities"},
    {"VelocitySensorsWindow", "RP_VEL_MULT_DIR_COMBO1", "VelocityDir"},
    {"StormWindow", "RP_STORM_MODE", "StormMode"},
    {"CommSettingsWindow", "RP_COMM_RS232_BAUD", "BaudRate", "NumPagers"},
};

bool HasResetFlag(const ItemEditor& editor) {
  for (const ItemArg& a : editor.args)
    if (a.kind == ItemArgKind::ResetFlag) return true;
  return false;
}

class ItemWindowsTest : public BenchProgramTest {
 protected:
  // Opens the item window of the event from a host window, as the program windows do.
  ZafWindow* Open(int event, int modelCode, ProgramImage& image) {
    const ItemEditor* editor = FindItemEditor(event, modelCode, true);
    return OpenItem(event, modelCode, image, editor ? editor->layout : "");
  }

  // Cancel in the open window of the layout: it closes, writes nothing and tells the
  // opener nothing.
  void CancelWritesNothing(const char* layout, const ProgramImage& image, const std::vector<uint8_t>& before) {
    ASSERT_TRUE(driver_.Click(layout, ItemWindowTexts(layout)[1].child));
    EXPECT_EQ(zafWindowManager->GetObject(layout), nullptr);
    EXPECT_EQ(Packed(image), before);
    EXPECT_TRUE(host_->seen.empty() || host_->seen.back() == 19999);
    CloseHost();
  }
  // OK without a change in the open window of the layout: it closes, keeps the program and
  // tells the opener to rewrite its line.
  void OkKeepsAndRefreshes(const char* layout, const ProgramImage& image, const std::vector<uint8_t>& before) {
    ASSERT_TRUE(driver_.Click(layout, ItemWindowTexts(layout)[0].child));
    EXPECT_EQ(zafWindowManager->GetObject(layout), nullptr);
    EXPECT_EQ(Packed(image), before);
    EXPECT_EQ(host_->seen.back(), EV_CHANNEL_REFRESH) << "the opener rewrites its line";
    CloseHost();
  }
};

// Every (event, model) row of a window built from rows: OK without a change packs the same
// bytes; one change packs a difference in that field's bytes only.
TEST_F(ItemWindowsTest, OkKeepsTheProgramAndOneChangeTouchesOneField) {
  int rows = 0;
  for (const ItemEditor& editor : ItemEditorTable()) {
    if (!FindItemWindowSpec(editor.windowClass)) continue;
    const Change* change = nullptr;
    for (const Change& c : kChanges)
      if (std::strcmp(c.windowClass, editor.windowClass) == 0) change = &c;
    ASSERT_NE(change, nullptr) << editor.windowClass;
    for (int model = 1; model <= 7; ++model) {
      if (!InModels(editor.models, model)) continue;
      SCOPED_TRACE(std::string(editor.layout) + " model " + std::to_string(model));
      ++rows;
      ProgramImage image = ReadProgram(model);
      const std::vector<uint8_t> before = Packed(image);

      // Cancel after a change writes nothing.
      const std::span<const FormText> texts = ItemWindowTexts(editor.layout);
      ASSERT_NE(Open(editor.event, model, image), nullptr);
      auto* list = driver_.Get<ZafComboBox>(editor.layout, change->list);
      ASSERT_NE(list, nullptr);
      const int next = (list->CurrentIndex() + 1) % list->Count();
      ASSERT_TRUE(driver_.ChooseRow(editor.layout, change->list, next));
      ASSERT_TRUE(driver_.Click(editor.layout, texts[1].child));
      EXPECT_EQ(zafWindowManager->GetObject(editor.layout), nullptr) << "Cancel closes the window";
      EXPECT_EQ(Packed(image), before);
      CloseHost();

      ASSERT_NE(Open(editor.event, model, image), nullptr);
      ASSERT_TRUE(driver_.Click(editor.layout, texts[0].child));
      EXPECT_EQ(zafWindowManager->GetObject(editor.layout), nullptr) << "OK closes the window";
      EXPECT_EQ(WithFieldOf(Packed(image), before, change->settles), before);

      ASSERT_NE(Open(editor.event, model, image), nullptr);
      ASSERT_TRUE(driver_.ChooseRow(editor.layout, change->list, next));
      ASSERT_TRUE(driver_.Click(editor.layout, texts[0].child));
      const std::vector<uint8_t> after = WithFieldOf(Packed(image), before, change->settles);
      const FieldDescriptor& field = *FindProgramField(change->field);
      EXPECT_TRUE(OnlyFieldChanged(before, after, change->field)) << change->field;
      // The windows that hold the flag raise it for a change in the destructive block.
      EXPECT_EQ(reset_, HasResetFlag(editor) && field.block == ProgramBlock::Destructive ? 1 : 0);
      reset_ = 0;
      CloseHost();
    }
  }
  EXPECT_GT(rows, 0);
}

// On a program whose priorities are unassigned the first list shows its first entry; the
// user's choice of that very entry is stored, while OK alone keeps the bytes.
TEST_F(ItemWindowsTest, AChoiceOfTheShownEntryIsStored) {
  struct Case {
    int event;
    const char* list;
    char (ProgramFields::*field)[4];
    char chosen;  // the digit of the first entry
  } cases[] = {
      {10015, "RP_LEVSENS2_PRI1", &ProgramFields::LevelPriorities, '1'},  // "Ultraljudsgivare A"
      {10008, "RP_VEL_MULT_PRI1", &ProgramFields::VelocityPriorities, '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ProgramImage image = ReadProgram(4);
    std::memset(image.*c.field, 0, 4);
    const ItemEditor* editor = FindItemEditor(c.event, 4, true);
    ASSERT_NE(editor, nullptr);
    const char* ok = ItemWindowTexts(editor->layout)[0].child;

    ASSERT_NE(Open(c.event, 4, image), nullptr);
    ASSERT_EQ(driver_.Get<ZafComboBox>(editor->layout, c.list)->CurrentIndex(), 0);
    ASSERT_TRUE(driver_.Click(editor->layout, ok));
    EXPECT_EQ((image.*c.field)[0], 0) << "OK alone keeps the priority unassigned";
    CloseHost();

    ASSERT_NE(Open(c.event, 4, image), nullptr);
    ASSERT_TRUE(driver_.ChooseRow(editor->layout, c.list, 0));
    ASSERT_TRUE(driver_.Click(editor->layout, ok));
    EXPECT_EQ((image.*c.field)[0], c.chosen);
    CloseHost();
  }
}

// The per-channel logging windows on the channels the data-logging window opens them
// for: OK without a change keeps the program and tells the opener to refresh its line;
// a new unit changes that channel's unit only; Cancel writes and tells nothing.
TEST_F(ItemWindowsTest, ChannelLogWindowsChangeTheirChannelOnly) {
  struct Case {
    const char* windowClass;
    int channel;
    bool levelUnits;
    const char* unitField;
  } cases[] = {
      {"TemperatureLog2Window", 0, false, "LogUnits"}, {"RainfallLog2Window", 1, false, "LogUnits"},
      {"PhLog2Window", 2, false, "LogUnits"},          {"LevelLog2Window", 3, true, "LevelUnits"},
      {"VelocityLog2Window", 4, false, "LogUnits"},    {"ChannelLog2Window", 5, false, "LogUnits"},
      {"ChannelLog2Window", 11, false, "LogUnits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.windowClass) + " " + std::to_string(c.channel));
    const ItemWindowSpec& spec = *FindChannelLogSpec(c.windowClass);
    const char* um = spec.rows[1].child;  // the unit list
    ProgramImage image = ReadProgram(7);
    const std::vector<uint8_t> before = Packed(image);
    auto open = [&] {
      return OpenFromHost([&] { return OpenChannelLogWindow(c.windowClass, image, c.channel, c.levelUnits, "K"); },
                          spec.layout);
    };

    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(driver_.ChooseRow(spec.layout, um, 1));
    ASSERT_NO_FATAL_FAILURE(CancelWritesNothing(spec.layout, image, before));

    ASSERT_NE(open(), nullptr);
    ASSERT_NO_FATAL_FAILURE(OkKeepsAndRefreshes(spec.layout, image, before));

    ASSERT_NE(open(), nullptr);
    auto* list = driver_.Get<ZafComboBox>(spec.layout, um);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver_.ChooseRow(spec.layout, um, (list->CurrentIndex() + 1) % list->Count()));
    ASSERT_TRUE(driver_.Click(spec.layout, ItemWindowTexts(spec.layout)[0].child));
    const auto unit = PackedElementRange(*FindProgramField(c.unitField), c.levelUnits ? 0 : c.channel);
    EXPECT_TRUE(OnlyRangeChanged(before, Packed(image), unit, "the channel's unit"));
    CloseHost();
  }
}

// The logging windows of the inputs of models 1 to 6: OK without a change keeps the
// program and refreshes the opener's line; a new logged entry changes that input's flag
// only; a new unit changes the unit only where the input owns it (level 1 and velocity 1
// for the others); Cancel writes and tells nothing.
TEST_F(ItemWindowsTest, InputLogWindowsChangeTheirInputOnly) {
  struct Case {
    const char* windowClass;
    int input;
    const char* loggedField;
    int loggedElement;
    const char* unitField;  // nullptr: the unit list is disabled
    int unitElement;
  } cases[] = {
      {"RainfallLogWindow", 1, "Enabled", 1, "LogUnits", 1},
      {"LevelLogWindow", 3, "Enabled", 3, "LevelUnits", 0},
      {"VelocityLogWindow", 4, "Enabled", 4, "LogUnits", 4},
      {"LevelLogWindow", 12, "DataLogEnable2", 0, nullptr, 0},
      {"VelocityLogWindow", 13, "DataLogEnable2", 1, nullptr, 0},
      {"LevelLogWindow", 14, "DataLogEnable2", 2, nullptr, 0},
      {"VelocityLogWindow", 15, "DataLogEnable2", 3, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.windowClass) + " " + std::to_string(c.input));
    const ItemWindowSpec& spec = *FindInputLogSpec(c.windowClass);
    const char* log = spec.rows[0].child;
    const char* um = spec.rows[1].child;
    const char* ok = ItemWindowTexts(spec.layout)[0].child;
    ProgramImage image = ReadProgram(5);
    const std::vector<uint8_t> before = Packed(image);
    auto open = [&] {
      return OpenFromHost([&] { return OpenInputLogWindow(c.windowClass, image, c.input); }, spec.layout);
    };
    auto toggleLogged = [&] {
      auto* list = driver_.Get<ZafComboBox>(spec.layout, log);
      return list && driver_.ChooseRow(spec.layout, log, 1 - list->CurrentIndex());
    };

    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(toggleLogged());
    ASSERT_NO_FATAL_FAILURE(CancelWritesNothing(spec.layout, image, before));

    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(driver_.Child(spec.layout, um)->Disabled(), c.unitField == nullptr);
    ASSERT_NO_FATAL_FAILURE(OkKeepsAndRefreshes(spec.layout, image, before));

    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(toggleLogged());
    ASSERT_TRUE(driver_.Click(spec.layout, ok));
    const std::vector<uint8_t> logged = Packed(image);
    EXPECT_TRUE(OnlyRangeChanged(before, logged, PackedElementRange(*FindProgramField(c.loggedField), c.loggedElement),
                                 c.loggedField));
    CloseHost();

    if (!c.unitField) continue;
    ASSERT_NE(open(), nullptr);
    auto* list = driver_.Get<ZafComboBox>(spec.layout, um);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver_.ChooseRow(spec.layout, um, (list->CurrentIndex() + 1) % list->Count()));
    ASSERT_TRUE(driver_.Click(spec.layout, ok));
    EXPECT_TRUE(OnlyRangeChanged(logged, Packed(image),
                                 PackedElementRange(*FindProgramField(c.unitField), c.unitElement), c.unitField));
    CloseHost();
  }
}

// What the input windows show for the units the image holds: a second level shows the
// unit of level 1 in a disabled list, a velocity 1 unit reaches velocities 2 and 3, a rain
// unit with no entry shows "in." and is stored as such, and the battery is always volt.
TEST_F(ItemWindowsTest, InputLogWindowsShowTheUnitTheInputLogsIn) {
  ProgramImage image = ReadProgram(5);
  image.LevelUnits = 9;
  ASSERT_NE(OpenFromHost([&] { return OpenInputLogWindow("LevelLogWindow", image, 12); }, "DL_LEV_WIN"), nullptr);
  EXPECT_EQ(driver_.Get<ZafComboBox>("DL_LEV_WIN", "DL_LEV_UM")->CurrentIndex(), 2) << "ft";
  EXPECT_TRUE(driver_.Child("DL_LEV_WIN", "DL_LEV_UM")->Disabled());
  CloseHost();

  image.LogUnits[4] = 46;
  ASSERT_NE(OpenFromHost([&] { return OpenInputLogWindow("VelocityLogWindow", image, 4); }, "DL_VEL_WIN"), nullptr);
  EXPECT_EQ(driver_.Get<ZafComboBox>("DL_VEL_WIN", "DL_VEL_UM")->CurrentIndex(), 1) << "m/s";
  ASSERT_TRUE(driver_.ChooseRow("DL_VEL_WIN", "DL_VEL_UM", 0));
  ASSERT_TRUE(driver_.Click("DL_VEL_WIN", "DL_VEL_OK"));
  EXPECT_EQ(image.LogUnits[4], 45);
  CloseHost();
  ASSERT_NE(OpenFromHost([&] { return OpenInputLogWindow("VelocityLogWindow", image, 15); }, "DL_VEL_WIN"), nullptr);
  EXPECT_EQ(driver_.Get<ZafComboBox>("DL_VEL_WIN", "DL_VEL_UM")->CurrentIndex(), 0) << "fps";
  CloseHost();

  image.LogUnits[1] = 30;
  ASSERT_NE(OpenFromHost([&] { return OpenInputLogWindow("RainfallLogWindow", image, 1); }, "DL_RAIN_WIN"), nullptr);
  EXPECT_EQ(driver_.Get<ZafComboBox>("DL_RAIN_WIN", "DL_RAIN_UM")->CurrentIndex(), 0) << "in.";
  ASSERT_TRUE(driver_.Click("DL_RAIN_WIN", "DL_RAIN_OK"));
  EXPECT_EQ(image.LogUnits[1], 7);
  CloseHost();

  image.LogUnits[9] = 3;
  ASSERT_NE(OpenFromHost([&] { return OpenInputLogWindow("BatteryLogWindow", image, 9); }, "DL_BATT_WIN"), nullptr);
  EXPECT_EQ(driver_.Child("DL_BATT_WIN", "DL_BATT_UM")->Text(), LangText(LANG_UNITS + 44));
  ASSERT_TRUE(driver_.Click("DL_BATT_WIN", "DL_BATT_CANCEL"));
  EXPECT_EQ(image.LogUnits[9], 44) << "the battery's unit is set when its window opens";
  CloseHost();

  EXPECT_FALSE(OpenInputLogWindow("LevelLogWindow", image, 2));
  EXPECT_FALSE(OpenInputLogWindow("LevelLog2Window", image, 3));
}

// A value out of range is refused with the range message: the window stays open with the
// user's entry and nothing is written, not even the fields that passed.
TEST_F(ItemWindowsTest, AValueOutOfRangeKeepsTheWindowOpenAndWritesNothing) {
  ProgramImage image;
  image.Orientation = 0;
  ASSERT_NE(Open(10015, 7, image), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("RP_LEVSENS_WIN", "RP_LEVSENS_SUB_ORIENT", 1));
  ASSERT_TRUE(driver_.Type("RP_LEVSENS_WIN", "RP_LEVSENS_PURGE_INTV", "4"));
  ASSERT_TRUE(driver_.Click("RP_LEVSENS_WIN", "RP_LEVSENS_OK"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, FormatRangeError(5, 30, 2, 0));
  ASSERT_NE(zafWindowManager->GetObject("RP_LEVSENS_WIN"), nullptr);
  EXPECT_EQ(driver_.Child("RP_LEVSENS_WIN", "RP_LEVSENS_PURGE_INTV")->Text(), "4");
  EXPECT_EQ(image.Orientation, 0);

  ASSERT_TRUE(driver_.Type("RP_LEVSENS_WIN", "RP_LEVSENS_PURGE_INTV", "30"));
  ASSERT_TRUE(driver_.Click("RP_LEVSENS_WIN", "RP_LEVSENS_OK"));
  EXPECT_EQ(zafWindowManager->GetObject("RP_LEVSENS_WIN"), nullptr);
  EXPECT_EQ(image.Orientation, 1);
  EXPECT_EQ(image.AutoPurgeInterval, 30);
}

// Switching pacing off disables the volume and its unit at once; OK still stores them.
TEST_F(ItemWindowsTest, PacingOffDisablesTheVolumeAndStillStoresIt) {
  ProgramImage image;
  image.PaceEnabled = 1;
  image.SamplePaceTrigger = 100;
  ASSERT_NE(Open(10017, 5, image), nullptr);
  ZafWindowObject* volume = driver_.Child("RP_SAMPLER_PACING_WIN", "RP_PACE_PACE");
  ASSERT_NE(volume, nullptr);
  EXPECT_FALSE(volume->Disabled());
  ASSERT_TRUE(driver_.Type("RP_SAMPLER_PACING_WIN", "RP_PACE_PACE", "250"));
  ASSERT_TRUE(driver_.ChooseRow("RP_SAMPLER_PACING_WIN", "RP_PACE_PWR", 0));
  EXPECT_TRUE(volume->Disabled());
  EXPECT_TRUE(driver_.Child("RP_SAMPLER_PACING_WIN", "RP_PACE_UM")->Disabled());
  ASSERT_TRUE(driver_.Click("RP_SAMPLER_PACING_WIN", "RP_PACE_OK"));
  EXPECT_EQ(image.PaceEnabled, 0);
  EXPECT_EQ(image.SamplePaceTrigger, 250);
}

// A value that the field shows rounded is kept exactly when the user leaves it; the unit
// labels show the input's unit.
TEST_F(ItemWindowsTest, AnUntouchedFieldKeepsItsExactValue) {
  ProgramImage image;
  image.VelDefault = 1.234567f;
  image.LogUnits[4] = 45;
  ASSERT_NE(Open(10008, 7, image), nullptr);
  EXPECT_EQ(driver_.Child("RP_VEL_PROBE_WIN", "RP_VEL_PROBE_DEF_UM")->Text(), LangText(LANG_UNITS + 45));
  ASSERT_TRUE(driver_.Click("RP_VEL_PROBE_WIN", "RP_VEL_PROBE_OK"));
  EXPECT_EQ(image.VelDefault, 1.234567f);
}

// The modem switches its settings and the pager switch, the pager switch the pager
// settings, the number of pagers the second and third numbers; a new program's zero
// pagers show and store one; a number longer than the field is refused.
TEST_F(ItemWindowsTest, CommSettingsFollowTheModemAndPagers) {
  ProgramImage image;
  image.ModemBoardPower = 1;
  image.PagerOption = 0;
  image.NumPagers = 0;
  std::strcpy(image.PagerNumber1, "5551234");
  ASSERT_NE(Open(10013, 5, image), nullptr);
  auto disabled = [&](const char* child) { return driver_.Child("RP_COMM_WIN", child)->Disabled(); };
  EXPECT_FALSE(disabled("RP_COMM_MODEM_NUM"));
  EXPECT_TRUE(disabled("RP_COMM_PAGER1"));
  ASSERT_TRUE(driver_.ChooseRow("RP_COMM_WIN", "RP_COMM_PAGER", 1));
  EXPECT_FALSE(disabled("RP_COMM_PAGER1"));
  EXPECT_TRUE(disabled("RP_COMM_PAGER2"));
  ASSERT_TRUE(driver_.ChooseRow("RP_COMM_WIN", "RP_COMM_NUM_PAGERS", 1));
  EXPECT_FALSE(disabled("RP_COMM_PAGER2"));
  EXPECT_TRUE(disabled("RP_COMM_PAGER3"));
  ASSERT_TRUE(driver_.ChooseRow("RP_COMM_WIN", "RP_COMM_MODEM", 0));
  for (const char* child : {"RP_COMM_MODEM_BAUD", "RP_COMM_MODEM_METHOD", "RP_COMM_MODEM_NUM", "RP_COMM_PAGER",
                            "RP_COMM_NUM_PAGERS", "RP_COMM_SERV_PAGER", "RP_COMM_PAGER1", "RP_COMM_PAGER2"})
    EXPECT_TRUE(disabled(child)) << child;
  EXPECT_FALSE(disabled("RP_COMM_RS232_BAUD"));
  ASSERT_TRUE(driver_.ChooseRow("RP_COMM_WIN", "RP_COMM_MODEM", 1));
  EXPECT_FALSE(disabled("RP_COMM_PAGER2"));

  ASSERT_TRUE(driver_.Type("RP_COMM_WIN", "RP_COMM_PAGER2", "12345678901234567"));
  ASSERT_TRUE(driver_.Click("RP_COMM_WIN", "RP_COMM_OK"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, LangText(279));
  EXPECT_EQ(image.PagerOption, 0);
  ASSERT_TRUE(driver_.Type("RP_COMM_WIN", "RP_COMM_PAGER2", "1234567890123456"));
  ASSERT_TRUE(driver_.Click("RP_COMM_WIN", "RP_COMM_OK"));
  EXPECT_EQ(zafWindowManager->GetObject("RP_COMM_WIN"), nullptr);
  EXPECT_EQ(image.PagerOption, 1);
  EXPECT_EQ(image.NumPagers, 2);
  EXPECT_STREQ(image.PagerNumber2, "1234567890123456");
  EXPECT_STREQ(image.PagerNumber1, "5551234");
}

// Every label, list and field of every item window that a model offers shows its whole
// text with the program read from the instrument: no value, list row or label is cut.
TEST_F(ItemWindowsTest, EveryItemWindowShowsItsTextsWhole) {
  struct Item {
    int event;
    const char* layout;
  } items[] = {{10012, "RP_ALARM_WIN"},    {10018, "RP_FIXEDALM_WIN"}, {10013, "RP_COMM_WIN"},
               {10013, "RP_BAUD_WIN"},     {10014, "RP_DL_Q4A_WIN"},   {10014, "RP_DL2_WIN"},
               {10015, "RP_LEVSENS2_WIN"}, {10015, "RP_LEVSENS_WIN"},  {10017, "RP_SAMPLER_PACING_WIN"},
               {10010, "RP_SITE_WIN"},     {10009, "RP_STORM_WIN"},    {10008, "RP_VEL_MULT_WIN"},
               {10008, "RP_VEL_PROBE_WIN"}};
  std::function<void(const ZafWindowObject*)> check = [&](const ZafWindowObject* o) {
    QWidget* w = o->Widget();
    const bool shown = qobject_cast<QComboBox*>(w) ||
                       ((qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)) && !o->Text().empty());
    if (shown) {
      EXPECT_TRUE(ShowsWholeText(o));
    }
    if (auto* group = dynamic_cast<const ZafWindow*>(o))
      for (const ZafWindowObject* child : group->Children()) check(child);
  };
  auto checkWindow = [&](ZafWindow* w, const std::string& what) {
    if (!w) return;
    SCOPED_TRACE(what);
    for (const ZafWindowObject* child : w->Children()) check(child);
  };
  for (int model = 1; model <= 7; ++model)
    for (const Item& item : items) {
      ProgramImage image = ReadProgram(model);
      checkWindow(OpenItem(item.event, model, image, item.layout),
                  std::string(item.layout) + " of model " + std::to_string(model));
      CloseHost();
    }
  // The logging windows of one channel or input, opened from the data-logging windows.
  ProgramImage q6a = ReadProgram(7);
  for (const ItemWindowSpec& s : ChannelLogSpecs())
    for (int channel = 0; channel < 12; ++channel) {
      checkWindow(
          OpenFromHost([&] { return OpenChannelLogWindow(s.windowClass, q6a, channel, channel == 3); }, s.layout),
          std::string(s.layout) + " of channel " + std::to_string(channel));
      CloseHost();
    }
  ProgramImage q4a = ReadProgram(5);
  for (const ItemWindowSpec& s : InputLogSpecs())
    for (int input = 0; input < 16; ++input) {
      checkWindow(OpenFromHost([&] { return OpenInputLogWindow(s.windowClass, q4a, input); }, s.layout),
                  std::string(s.layout) + " of input " + std::to_string(input));
      CloseHost();
    }
}

// The fields and labels of the item windows show their whole text: a time span as hours
// and minutes, the largest storm level, the longest labels and list rows.
TEST_F(ItemWindowsTest, FieldsAndLabelsShowTheirWholeText) {
  struct Case {
    int event, model;
    const char* layout;
    std::vector<const char*> children;
  } cases[] = {
      {10009, 7, "RP_STORM_WIN", {"RP_STORM_RAIN", "RP_STORM_PERIOD", "RP_STORM_HHMM", "RP_STORM_LEV"}},
      {10013, 7, "RP_COMM_WIN", {"RP_COMM_TEXT_DIAL_METHOD"}},
      {10015, 7, "RP_LEVSENS_WIN", {"RP_LEVSENS_SUB_ORIENT"}},
      {10014, 7, "RP_DL2_WIN", {"RP_DL_TEXT_TOT_UM"}},
      {10014, 5, "RP_DL_Q4A_WIN", {"RP_DL_Q4A_UM_LBL"}},
      {10008,
       5,
       "RP_VEL_MULT_WIN",
       {"RP_VEL_MULT_TEXT_CUT1", "RP_VEL_MULT_TEXT_CUT2", "RP_VEL_MULT_TEXT_CUT3", "RP_VEL_MULT_TEXT_PRI1",
        "RP_VEL_MULT_TEXT_PRI2", "RP_VEL_MULT_TEXT_PRI3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ProgramImage image = ReadProgram(c.model);
    image.StormMode = 1;
    image.StormTrigger = 3;
    image.StormLevel = 1000.0f;
    image.StormPeriod[0] = 1;
    image.StormPeriod[1] = 5;
    ASSERT_NE(OpenItem(c.event, c.model, image, c.layout), nullptr);
    for (const char* child : c.children) EXPECT_TRUE(ShowsWholeText(driver_.Child(c.layout, child)));
    CloseHost();
  }
}

// Item windows close with the window that opened them.
TEST_F(ItemWindowsTest, CloseWithTheirHost) {
  ProgramImage image;
  ASSERT_NE(Open(10013, 2, image), nullptr);
  EXPECT_TRUE(opened_);
  EXPECT_EQ(zafWindowManager->OpenerOf(zafWindowManager->GetObject("RP_BAUD_WIN")), host_);
  CloseHost();
  EXPECT_EQ(zafWindowManager->GetObject("RP_BAUD_WIN"), nullptr);
}

}  // namespace
