// The data-logging windows against the simulated instrument: opened from the remote
// program window's data-logging item, a channel or input line opens its logging window,
// its OK rewrites the line, the data-logging OK writes the lists, and the upload brings
// exactly those bytes to the instrument, asking first when the destructive block changed.
#include <QFontInfo>
#include <string>
#include <utility>
#include <vector>

#include "fluvian/programming/DataLogModel.h"
#include "fluvian/programming/windows/DataLogWindows.h"
#include "fluvian/programming/windows/ProgrammingServices.h"
#include "fluvian/programming/windows/RemoteProgramWindow.h"
#include "fluvian/programming/windows/tests/BenchProgramTest.h"
#include "fluvian/shell/LanguageTable.h"
#include "platform/system/TextCodec.h"

namespace {

constexpr int kDataLogItem = 10014;

std::string W(const char* utf8) { return platform::Utf8ToCp1252(utf8); }
std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// One element of a field.
struct Element {
  const char* field;
  int index;
};
// Every byte that differs lies in one of the elements (index -1: anywhere in the field);
// false when none differs.
bool OnlyElementsChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                         std::vector<Element> elements) {
  bool changed = false;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    changed = true;
    bool inside = false;
    for (const Element& e : elements) {
      const FieldDescriptor& f = *FindProgramField(e.field);
      auto [first, last] = PackedRange(f);
      if (e.index >= 0) {
        first += size_t(e.index) * size_t(ElementStride(f));
        last = first + size_t(WireWidth(f.type));
      }
      inside = inside || (i >= first && i < last);
    }
    EXPECT_TRUE(inside) << "byte " << i << " changed";
  }
  return changed;
}

class DataLogWindowsTest : public BenchProgramTest {
 protected:
  void SetUp() override {
    BenchProgramTest::SetUp();
    BindProgrammingServices(services_);
  }

  // The remote program window on the program of a simulated instrument, the link open.
  RemoteProgramWindow* Connect(int modelCode) {
    instsim::InstrumentOptions options;
    options.model = SimModel(modelCode);
    bench_.Direct(options);
    EXPECT_EQ(bench_.OpenDirect(), 0);
    EXPECT_EQ(console_.Load(kProgramFromInstrument, {}), RC_OK);
    services_.openRemoteProgramWindow(&console_, modelCode);
    driver_.Run();
    return dynamic_cast<RemoteProgramWindow*>(driver_.Window("ONQ4A_RP_WIN"));
  }
  // The data-logging item of the remote window, chosen as the user does.
  ZafWindow* OpenDataLogging(const char* layout) {
    auto* list = driver_.Get<ZafVtList>("ONQ4A_RP_WIN", "ONQ4A_RP_FIXED");
    EXPECT_NE(list, nullptr);
    for (int i = 0; list && i < list->Count(); ++i)
      if (list->Row(i)->Text() == LangText(443)) {
        EXPECT_TRUE(driver_.ChooseRow("ONQ4A_RP_WIN", "ONQ4A_RP_FIXED", i));
      }
    return driver_.Window(layout);
  }
  const std::vector<uint8_t>& Instrument() const { return bench_.model->Program().Bytes(); }
  int Questions() const {
    int n = 0;
    for (const auto& m : messages_.shown) n += m.icon == 0;
    return n;
  }
  std::string Line(const char* window, const char* line) { return driver_.Child(window, line)->Text(); }

  ProgrammingServices services_;
  ProgramImage console_;
};

// Every model the item opens a data-logging window for: Cancel after a change writes
// nothing; OK writes back what it shows (for models 1 to 6 also the shared interval into
// every input, which raises the flag where an input logged at another); a new flow unit
// changes that field only and raises the flag.
TEST_F(DataLogWindowsTest, OkKeepsTheProgramAndOneChangeTouchesOneField) {
  for (int model = 1; model <= 7; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    const ItemEditor* editor = FindItemEditor(kDataLogItem, model, true);
    ASSERT_NE(editor, nullptr);
    const char* layout = editor->layout;
    const std::string prefix = model == 7 ? "RP_DL_" : "RP_DL_Q4A_";
    const std::string flow = prefix + "FLOW_UM", ok = prefix + "OK", cancel = prefix + "CANCEL";
    ProgramImage image = ReadProgram(model);
    std::vector<uint8_t> before = Packed(image);
    reset_ = 0;

    ASSERT_NE(OpenItem(kDataLogItem, model, image, layout), nullptr);
    auto* list = driver_.Get<ZafComboBox>(layout, flow);
    ASSERT_NE(list, nullptr);
    const int next = (list->CurrentIndex() + 1) % list->Count();
    ASSERT_TRUE(driver_.ChooseRow(layout, flow, next));
    ASSERT_TRUE(driver_.Click(layout, cancel));
    EXPECT_EQ(driver_.Window(layout), nullptr) << "Cancel closes the window";
    EXPECT_EQ(Packed(image), before);
    CloseHost();

    ASSERT_NE(OpenItem(kDataLogItem, model, image, layout), nullptr);
    ASSERT_TRUE(driver_.Click(layout, ok));
    EXPECT_EQ(driver_.Window(layout), nullptr) << "OK closes the window";
    if (model == 7) {
      EXPECT_EQ(Packed(image), before);
      EXPECT_EQ(reset_, 0);
    } else {
      const bool shared = OnlyElementsChanged(
          before, Packed(image),
          {{"LogInterval", 1}, {"LogInterval", 3}, {"LogInterval", 4}, {"LogInterval", 9}, {"DataLogInterval2", -1}});
      EXPECT_EQ(reset_, shared ? 1 : 0);
      for (int channel : {1, 3, 4, 9}) EXPECT_EQ(image.LogInterval[channel], image.PowerModeIntervalEnable);
      // Now that every input logs at the shared interval, OK keeps the program.
      before = Packed(image);
      reset_ = 0;
      CloseHost();
      ASSERT_NE(OpenItem(kDataLogItem, model, image, layout), nullptr);
      ASSERT_TRUE(driver_.Click(layout, ok));
      EXPECT_EQ(Packed(image), before);
      EXPECT_EQ(reset_, 0);
    }
    CloseHost();

    ASSERT_NE(OpenItem(kDataLogItem, model, image, layout), nullptr);
    ASSERT_TRUE(driver_.ChooseRow(layout, flow, next));
    ASSERT_TRUE(driver_.Click(layout, ok));
    EXPECT_TRUE(OnlyFieldChanged(before, Packed(image), "FlowUnits"));
    EXPECT_EQ(reset_, 1);
    CloseHost();
  }
}

// A channel line opens its window; its OK (whose code is also the refresh's) rewrites the
// line; the data-logging OK raises the flag for the new interval, and the upload asks and
// sends the channel's new bytes only.
TEST_F(DataLogWindowsTest, Q6AChannelChangeReachesTheInstrumentAfterTheQuestion) {
  RemoteProgramWindow* remote = Connect(7);
  ASSERT_NE(remote, nullptr);
  const std::vector<uint8_t> before = Instrument();
  ASSERT_NE(OpenDataLogging("RP_DL2_WIN"), nullptr);

  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_CHANS", 0));
  ASSERT_NE(driver_.Window("DL_TEMP2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("DL_TEMP2_WIN", "DL_TEMP_LOG", 1));
  ASSERT_TRUE(driver_.ChooseRow("DL_TEMP2_WIN", "DL_TEMP_UM", 0));
  ASSERT_TRUE(driver_.ChooseRow("DL_TEMP2_WIN", "DL_TEMP_INTV", 10));
  ASSERT_TRUE(driver_.Click("DL_TEMP2_WIN", "DL_TEMP_OK"));
  EXPECT_EQ(driver_.Window("DL_TEMP2_WIN"), nullptr);
  EXPECT_EQ(Line("RP_DL2_WIN", "RP_DL_TEMP"), Pad("Temperatur", 21) + "60 min   C");

  ASSERT_TRUE(driver_.Click("RP_DL2_WIN", "RP_DL_OK"));
  EXPECT_EQ(driver_.Window("RP_DL2_WIN"), nullptr);
  EXPECT_EQ(remote->resetNeeded, 1);

  messages_.answers = {ANSWER_YES};
  ASSERT_TRUE(driver_.Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD"));
  EXPECT_EQ(Questions(), 1);
  EXPECT_TRUE(OnlyElementsChanged(before, Instrument(), {{"LogInterval", 0}, {"Enabled", 0}, {"LogUnits", 0}}));
  EXPECT_EQ(Packed(remote->Image()), Instrument());
}

// A unit changed in a channel window alone leaves the flag down; the totaliser's unit and
// multiplier go to the instrument without the question.
TEST_F(DataLogWindowsTest, Q6AUnitsAloneRaiseNoFlagAndTheTotaliserAsksNothing) {
  RemoteProgramWindow* remote = Connect(7);
  ASSERT_NE(remote, nullptr);
  const std::vector<uint8_t> before = Instrument();

  ASSERT_NE(OpenDataLogging("RP_DL2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_CHANS", 3));
  ASSERT_NE(driver_.Window("DL_LEV2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("DL_LEV2_WIN", "DL_LEV_UM", 2));
  ASSERT_TRUE(driver_.Click("DL_LEV2_WIN", "DL_LEV_OK"));
  EXPECT_EQ(Line("RP_DL2_WIN", "RP_DL_LEV").substr(21), "15 min   ft");
  ASSERT_TRUE(driver_.Click("RP_DL2_WIN", "RP_DL_OK"));
  EXPECT_EQ(remote->Image().LevelUnits, 9);
  EXPECT_EQ(remote->resetNeeded, 0);
  remote->Image().LevelUnits = console_.LevelUnits;

  ASSERT_NE(OpenDataLogging("RP_DL2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_TOT_UM", 4));
  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_MULT", 6));
  ASSERT_TRUE(driver_.Click("RP_DL2_WIN", "RP_DL_OK"));
  EXPECT_EQ(remote->resetNeeded, 0);
  ASSERT_TRUE(driver_.Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD"));
  EXPECT_EQ(Questions(), 0);
  EXPECT_TRUE(OnlyElementsChanged(before, Instrument(), {{"TotalizerFlowUnits", 0}, {"TotalizerFlowMultiplier", 0}}));
  EXPECT_EQ(console_.TotalizerFlowUnits, 4) << "the console's image is not touched";
  EXPECT_EQ(remote->Image().TotalizerFlowUnits, 6);
  EXPECT_EQ(remote->Image().TotalizerFlowMultiplier, 1000000);
}

// Models 1 to 6: an input's line opens its window and at once shares the interval; its OK
// rewrites the lines; the upload asks and sends the input's flag and the intervals only.
TEST_F(DataLogWindowsTest, Q4AInputChangeReachesTheInstrument) {
  RemoteProgramWindow* remote = Connect(5);
  ASSERT_NE(remote, nullptr);
  const std::vector<uint8_t> before = Instrument();
  ASSERT_NE(OpenDataLogging("RP_DL_Q4A_WIN"), nullptr);
  // The lines are fixed-pitch rows that start at one column, so their padded fields line up.
  int start = -1;
  for (const DataLogInput& input : DataLogInputs()) {
    ZafWindowObject* line = driver_.Child("RP_DL_Q4A_WIN", input.child);
    EXPECT_FALSE(line->Disabled()) << input.child;
    EXPECT_TRUE(QFontInfo(line->Widget()->font()).fixedPitch()) << input.child;
    const int ink = testsupport::FirstInkColumn(line->Widget());
    if (start < 0) start = ink;
    EXPECT_EQ(ink, start) << input.child;
  }
  ASSERT_TRUE(driver_.ChooseRow("RP_DL_Q4A_WIN", "RP_DL_Q4A_INTV", 10));

  ASSERT_TRUE(driver_.Click("RP_DL_Q4A_WIN", "RP_DL_Q4A_VEL2"));
  ASSERT_NE(driver_.Window("DL_VEL_WIN"), nullptr);
  EXPECT_EQ(remote->Image().DataLogInterval2[1], 60) << "the shared interval is written as the window opens";
  EXPECT_TRUE(driver_.Child("DL_VEL_WIN", "DL_VEL_UM")->Disabled());
  ASSERT_TRUE(driver_.ChooseRow("DL_VEL_WIN", "DL_VEL_LOG", 1));
  ASSERT_TRUE(driver_.Click("DL_VEL_WIN", "DL_VEL_OK"));
  EXPECT_EQ(driver_.Window("DL_VEL_WIN"), nullptr);
  EXPECT_EQ(Line("RP_DL_Q4A_WIN", "RP_DL_Q4A_VEL2"), Pad("Hastighet 2", 21) + "60 min   fps");

  ASSERT_TRUE(driver_.Click("RP_DL_Q4A_WIN", "RP_DL_Q4A_OK"));
  EXPECT_EQ(remote->resetNeeded, 1);
  EXPECT_EQ(remote->Image().PowerModeIntervalEnable, 60);
  messages_.answers = {ANSWER_YES};
  ASSERT_TRUE(driver_.Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD"));
  EXPECT_EQ(Questions(), 1);
  EXPECT_TRUE(OnlyElementsChanged(before, Instrument(),
                                  {{"PowerModeIntervalEnable", 0},
                                   {"LogInterval", 1},
                                   {"LogInterval", 3},
                                   {"LogInterval", 4},
                                   {"LogInterval", 9},
                                   {"DataLogInterval2", -1},
                                   {"DataLogEnable2", 1}}));
  EXPECT_EQ(Packed(remote->Image()), Instrument());
}

// The Q1D's missing inputs are disabled and say so, its battery line is empty, and their
// codes open nothing.
TEST_F(DataLogWindowsTest, Q1DShowsOnlyItsInputs) {
  ASSERT_NE(Connect(1), nullptr);
  ASSERT_NE(OpenDataLogging("RP_DL_Q4A_WIN"), nullptr);
  EXPECT_TRUE(driver_.Child("RP_DL_Q4A_WIN", "RP_DL_Q4A_RAIN")->Disabled());
  EXPECT_EQ(Line("RP_DL_Q4A_WIN", "RP_DL_Q4A_RAIN"), Pad("Regn", 21) + "Ej installerad");
  EXPECT_EQ(Line("RP_DL_Q4A_WIN", "RP_DL_Q4A_BATT"), "");
  EXPECT_TRUE(driver_.Child("RP_DL_Q4A_WIN", "RP_DL_Q4A_BATT")->Disabled());
  EXPECT_EQ(Line("RP_DL_Q4A_WIN", "RP_DL_Q4A_LEV1").substr(0, 21), Pad(W("Nivå"), 21));
  EXPECT_FALSE(driver_.Child("RP_DL_Q4A_WIN", "RP_DL_Q4A_LEV1")->Disabled());
  ZafEventStruct e = ZafEvent(10010);
  e.target = driver_.Window("RP_DL_Q4A_WIN")->Serial();
  zafEventManager->Put(e);
  driver_.Run();
  EXPECT_EQ(driver_.Window("DL_RAIN_WIN"), nullptr);
}

// The logging windows close with the data-logging window, and that with the remote window.
TEST_F(DataLogWindowsTest, CloseWithTheirHost) {
  ASSERT_NE(Connect(7), nullptr);
  ASSERT_NE(OpenDataLogging("RP_DL2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_CHANS", 6));
  ASSERT_NE(driver_.Window("DL_CH2_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("DL_CH2_WIN")->Text(), "Kanal 2");
  ASSERT_TRUE(driver_.Click("RP_DL2_WIN", "RP_DL_CANCEL"));
  EXPECT_EQ(driver_.Window("DL_CH2_WIN"), nullptr);

  ASSERT_NE(OpenDataLogging("RP_DL2_WIN"), nullptr);
  ASSERT_TRUE(driver_.ChooseRow("RP_DL2_WIN", "RP_DL_CHANS", 1));
  ASSERT_NE(driver_.Window("DL_RAIN2_WIN"), nullptr);
  ASSERT_TRUE(driver_.Click("ONQ4A_RP_WIN", "ONQ4A_RP_RETURN"));
  EXPECT_EQ(driver_.Window("ONQ4A_RP_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("RP_DL2_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("DL_RAIN2_WIN"), nullptr);
}

}  // namespace
