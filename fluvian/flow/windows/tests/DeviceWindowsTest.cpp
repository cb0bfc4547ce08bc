/*
 * Drives the chooser, its dialogs, the summary and the flow simulator by simulated clicks, typing
 * and list choices, and checks the stored setting, the messages shown and the windows left open.
 * The fixture binds the flow services and adds a recording opener, which collects the events
 * posted to it. That opener stays in the window manager, so a window count of 1 means that the
 * device windows have closed. Later steps in a test build on the setting, messages and change
 * count left by earlier ones, so their order matters.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/flow/DeviceSetting.h"
#include "fluvian/flow/tests/ReportCalculator.h"
#include "fluvian/flow/windows/FlowServices.h"
#include "fluvian/flow/windows/FlowSimWindow.h"
#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/Units.h"
#include "platform/testsupport/WindowDriver.h"

namespace {

using testsupport::ClippedTexts;

// The device windows under test: an opener holding a device setting, the flow services
// bound as the program binds them, and the window driver clicking, typing and choosing
// as a user would, the kit's queue run after each step.
class DeviceWindowsTest : public ShellTest {
 public:
  // Binding comes first because the tests open windows through the functions held in flow_.
  void SetUp() override {
    ShellTest::SetUp();
    BindFlowServices(flow_);
    opener_ = new RecordingWindow("OPENER");
    zafWindowManager->Add(opener_);
    setting_ = SimulatorStartSetting();
  }

  ZafWindow* Window(const char* name) { return zafWindowManager->GetObject(name); }
  template <class T>
  T* Child(const char* window, const char* child) {
    ZafWindow* w = Window(window);
    // A missing window or child is recorded as a failure and given back as null; Text() and Rows()
    // then return empty results.
    EXPECT_NE(w, nullptr) << window;
    T* c = w ? w->Get<T>(child) : nullptr;
    EXPECT_NE(c, nullptr) << window << " " << child;
    return c;
  }
  void Click(const char* window, const char* button) {
    EXPECT_TRUE(driver_.Click(window, button));
    // The windows post their closing and their results instead of acting at once, so the queue
    // must run before a check can see the effect.
    driver_.Run();
  }
  void Type(const char* window, const char* field, const std::string& text) {
    // Unlike Click() and Choose(), this does not run the queue itself.
    EXPECT_TRUE(driver_.Type(window, field, text));
  }
  void Choose(const char* window, const char* combo, int index) {
    EXPECT_TRUE(driver_.ChooseRow(window, combo, index));
    driver_.Run();
  }
  std::string Text(const char* window, const char* child) {
    auto* c = Child<ZafWindowObject>(window, child);
    return c ? c->Text() : "";
  }
  std::vector<std::string> Rows(const char* window, const char* list) {
    std::vector<std::string> rows;
    if (auto* l = Child<ZafVtList>(window, list))
      for (int i = 0; i < l->Count(); ++i) rows.push_back(l->Row(i)->Text());
    return rows;
  }
  void OpenChooser() {
    flow_.openDeviceChooser(setting_.Ref(), nullptr);
    Drain();
    // ASSERT_NE leaves just this helper on failure; the calling test goes on.
    ASSERT_NE(Window("RP_PRIMARY_DEV_WIN"), nullptr);
  }
  // Picks an entry of a chooser opened on the setting.
  void Pick(const char* entry) {
    OpenChooser();
    Click("RP_PRIMARY_DEV_WIN", entry);
  }
  // Counts since SetUp(), so the expected number grows by one with each accepted change within a
  // test.
  int Changes() const {
    int n = 0;
    for (int e : opener_->seen) n += e == DEVICE_CHANGED;
    return n;
  }
  // The list is cumulative too; a test either clears messages_.shown or looks at the last entry.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : messages_.shown) out.push_back(m.text);
    return out;
  }
  // Comparing raw bytes catches a change in any member held in the struct, with no list of members
  // to maintain.
  bool Same(const DeviceSetting& a, const DeviceSetting& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  testsupport::WindowDriver driver_;
  FlowServices flow_;
  RecordingWindow* opener_ = nullptr;
  DeviceSetting setting_;
};

TEST_F(DeviceWindowsTest, ChooserEntriesAndReturn) {
  OpenChooser();
  auto* chooser = Window("RP_PRIMARY_DEV_WIN");
  EXPECT_EQ(chooser->Title(), LangText(458));
  EXPECT_EQ(Text("RP_PRIMARY_DEV_WIN", "RP_PD_NONE"), LangText(104));
  EXPECT_EQ(Text("RP_PRIMARY_DEV_WIN", "RP_PD_MANNING_TRAP_CHANNEL"), LangText(129));
  Click("RP_PRIMARY_DEV_WIN", "RP_PRIMARY_DEV_RETURN");
  EXPECT_EQ(Window("RP_PRIMARY_DEV_WIN"), nullptr);
  EXPECT_EQ(Changes(), 0) << "the return button tells the opener nothing";

  // "Endast nivå": no dialog, the type and DEVICE_CHANGED at once.
  Pick("RP_PD_NONE");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::LevelOnly));
  EXPECT_EQ(Changes(), 1);
  // Just the opener is left: the chooser closed itself although no dialog was involved.
  EXPECT_EQ(zafWindowManager->Count(), 1u);
}

TEST_F(DeviceWindowsTest, WeirDialogs) {
  Pick("RP_PD_WEIR_CIPOLETTI");
  const char* W = "RP_WEIR_CIPO_WIN";
  ASSERT_NE(Window(W), nullptr);
  EXPECT_EQ(Window(W)->Title(), LangText(116));
  EXPECT_EQ(Text(W, "RP_WEIR_CIPO_STATUS"), "Ange:   1.00 - 960.00");
  Type(W, "RP_WEIR_CIPO_SIZE", "100");
  // Choosing cm rescales the range shown, 1.00 * 2.54 = 2.54 and 960.00 * 2.54 = 2438.40, while
  // the typed 100 is not converted: it is stored below as 100 cm.
  Choose(W, "RP_WEIR_CIPO_UNITS", 1);
  EXPECT_EQ(Text(W, "RP_WEIR_CIPO_STATUS"), "Ange:   2.54 - 2438.40");
  Click(W, "RP_WEIR_CIPO_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::CipollettiWeir));
  EXPECT_EQ(setting_.params[0], 100.0f);
  EXPECT_EQ(setting_.units[0], UNIT_CM);
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(zafWindowManager->Count(), 1u) << "dialog and chooser closed";

  // An edge value just out: exactly the range message, the dialog stays, nothing
  // written; Cancel then closes both and tells the opener nothing.
  const DeviceSetting before = setting_;
  Pick("RP_PD_WEIR_V_NOTCH");
  // The lower limit is 22.5, so 22.49 misses it by 0.01.
  Type("RP_WEIR_VNOTCH_WIN", "RP_WEIR_VNOTCH_ANGLE", "22.49");
  Click("RP_WEIR_VNOTCH_WIN", "RP_WEIR_VNOTCH_OK");
  EXPECT_EQ(Messages(), std::vector<std::string>{FormatRangeError(22.5f, 120.0f, 6, 2)});
  ASSERT_NE(Window("RP_WEIR_VNOTCH_WIN"), nullptr);
  EXPECT_EQ(Text("RP_WEIR_VNOTCH_WIN", "RP_WEIR_VNOTCH_ANGLE"), "22.49");
  Click("RP_WEIR_VNOTCH_WIN", "RP_WEIR_VNOTCH_CANCEL");
  // The copy was taken before the pick, so this covers what opening the dialog might leave behind
  // as well as the refused OK.
  EXPECT_TRUE(Same(setting_, before));
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(zafWindowManager->Count(), 1u);

  // The compound V-notch keeps its contraction flag through an unchanged OK.
  setting_.type = StoredNumber(PrimaryDevice::CompoundVNotchWeir);
  // Parameter 4 carries the contraction flag; its value 1.0 must appear as row 1 of the mode list.
  setting_.params[0] = 90, setting_.params[1] = 6, setting_.params[2] = 24, setting_.params[3] = 1.0f;
  Pick("RP_PD_WEIR_COMP_VNOTCH");
  EXPECT_EQ(Child<ZafComboBox>("RP_WEIR_CVNOTCH_WIN", "RP_WEIR_CVNOTCH_MODE")->CurrentIndex(), 1);
  Click("RP_WEIR_CVNOTCH_WIN", "RP_WEIR_CVNOTCH_OK");
  EXPECT_EQ(setting_.params[3], 1.0f);
  EXPECT_EQ(setting_.units[2], UNIT_IN);
  EXPECT_EQ(Changes(), 2);
}

TEST_F(DeviceWindowsTest, FlumeDialogs) {
  // A size the Parshall list contains, so that the dialog opens with a row already selected.
  setting_.params[0] = 6.0f;
  Pick("RP_PD_FLUME_PARSHALL");
  const char* W = "RP_FLUME_LL_WIN";
  auto* sizes = Child<ZafComboBox>(W, "RP_FLUME_LL_SIZE");
  ASSERT_EQ(sizes->Count(), 17);
  EXPECT_EQ(sizes->Text(), "6.0");
  Choose(W, "RP_FLUME_LL_SIZE", 5);  // "12.0"
  Click(W, "RP_FLUME_LL_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::ParshallFlume));
  EXPECT_EQ(setting_.params[0], 12.0f);
  EXPECT_EQ(setting_.units[0], UNIT_IN);
  EXPECT_EQ(Changes(), 1);

  // A size the H-flume list lacks is kept unless the user picks another.
  setting_.params[0] = 1.25f;
  Pick("RP_PD_FLUME_HTYPE");
  // No row matches 1.25, so nothing is selected. OK must then change the type and leave the size
  // alone.
  EXPECT_EQ(Child<ZafComboBox>("RP_FLUME_H_WIN", "RP_FLUME_H_SIZE")->CurrentIndex(), -1);
  Click("RP_FLUME_H_WIN", "RP_FLUME_H_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::HFlume));
  EXPECT_EQ(setting_.params[0], 1.25f);

  // Trapezoidal flume: 45 degrees, size 1 is "45 (12 in.)"; Cancel writes nothing.
  setting_.params[0] = 45, setting_.params[1] = 1;
  const DeviceSetting before = setting_;
  Pick("RP_PD_FLUME_TRAP");
  // Angle and size together pick the row: 45 degrees with size 1 is row 4.
  EXPECT_EQ(Child<ZafComboBox>("RP_FLUME_TRAP_WIN", "RP_FLUME_TRAP_SIZE")->CurrentIndex(), 4);
  Choose("RP_FLUME_TRAP_WIN", "RP_FLUME_TRAP_SIZE", 2);
  Click("RP_FLUME_TRAP_WIN", "RP_FLUME_TRAP_CANCEL");
  EXPECT_TRUE(Same(setting_, before));
  // The two earlier OKs account for both changes; Cancel added none.
  EXPECT_EQ(Changes(), 2);
}

TEST_F(DeviceWindowsTest, PowerEquationAndNozzleDialogs) {
  Pick("RP_PD_POWER_EQU");
  const char* W = "RP_POWER_EQUATION_WIN";
  EXPECT_TRUE(Child<ZafButton>(W, "RP_POWER_EQUATION_HELP")->Disabled());
  EXPECT_EQ(Child<ZafComboBox>(W, "RP_PR_FLOW_UNITS")->Count(), 16);
  // Of the four values just the 1000 is out of range, past the limit of 999.999, so exactly one
  // message is expected.
  Type(W, "RP_PE_ITEM1", "1000");
  Type(W, "RP_PE_POWER1", "0.5");
  Type(W, "RP_PE_ITEM2", "2");
  Type(W, "RP_PE_POWER2", "2");
  Click(W, "RP_POWER_EQUATION_OK");
  EXPECT_EQ(Messages(), std::vector<std::string>{FormatRangeError(-999.999f, 999.999f, 7, 2)});
  // The limit itself must be accepted.
  Type(W, "RP_PE_ITEM1", "999.999");
  Type(W, "RP_PE_POWER1", "1.5");
  Choose(W, "RP_PE_LEVEL_UNITS", 1);
  Choose(W, "RP_PR_FLOW_UNITS", 1);
  Click(W, "RP_POWER_EQUATION_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::PowerEquation));
  EXPECT_EQ(setting_.params[0], 999.999f);
  EXPECT_EQ(setting_.units[0], UNIT_CM);
  // This is the float nearest to 30.48, the centimetres in a foot (12 * 2.54): parameter 5 holds
  // the factor of the chosen level unit.
  EXPECT_EQ(setting_.params[4], 30.479999542236328f);
  EXPECT_EQ(setting_.units[1], UNIT_CFS);
  // The flow factor in parameter 6 is 1 for cfs.
  EXPECT_EQ(setting_.params[5], 1.0f);
  EXPECT_EQ(Changes(), 1);

  Pick("RP_PD_NOZZLE");
  EXPECT_EQ(Text("RP_NOZZLE_WIN", "RP_NOZZLE_STAT"), "Ange:   2.00 - 36.00");
  Type("RP_NOZZLE_WIN", "RP_NOZZLE_DIAMETER", "1.99");
  Click("RP_NOZZLE_WIN", "RP_NOZZLE_OK");
  // The message from the power equation is still in the list, so just the last one is compared.
  EXPECT_EQ(Messages().back(), FormatRangeError(2, 36, 6, 3));
  // 36 is the upper limit shown in the status text and must pass.
  Type("RP_NOZZLE_WIN", "RP_NOZZLE_DIAMETER", "36");
  Click("RP_NOZZLE_WIN", "RP_NOZZLE_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::Nozzle));
  EXPECT_EQ(setting_.params[0], 36.0f);
  EXPECT_EQ(Changes(), 2);
}

TEST_F(DeviceWindowsTest, ChannelDialogs) {
  // The setting is already a Manning circular pipe of 12 in.: no defaults, and the
  // diameter is held in cm from the opening on, also after Cancel.
  Pick("RP_PD_MANNING_CIRCULAR_PIPE");
  const char* W = "RP_CIRCULAR_PIPE_WIN";
  // 12 in. * 2.54 = 30.48 cm, shown with four decimals.
  EXPECT_EQ(Text(W, "RP_CIRC_DIAMETER"), "30.4800");
  EXPECT_EQ(Child<ZafComboBox>(W, "RP_CIRC_PIPE_UNITS")->CurrentIndex(), 1);
  Click(W, "RP_CIRC_CANCEL");
  // The value comes from a conversion, so it is compared with float tolerance and not exactly.
  EXPECT_FLOAT_EQ(setting_.params[0], 30.48f);
  EXPECT_EQ(setting_.units[0], UNIT_CM);
  EXPECT_EQ(Changes(), 0);

  // Area-velocity rectangle: slope and roughness are disabled; a width of 2 in. gives
  // one message whatever else is wrong.
  Pick("RP_PD_AV_RECT_CHANNEL");
  const char* R = "RP_RECT_CHANNEL_WIN";
  EXPECT_TRUE(Child<ZafReal>(R, "RP_RECT_SLOPE")->Disabled());
  EXPECT_FALSE(Child<ZafReal>(R, "RP_RECT_DEPTH")->Disabled());
  // The smallest width is 4 in., so 2 is refused; the depth of 5000 must add no second message.
  Type(R, "RP_RECT_WIDTH", "2");
  Choose(R, "RP_RECT_WIDTH_UNITS", 0);
  Type(R, "RP_RECT_DEPTH", "5000");
  Click(R, "RP_RECT_OK");
  EXPECT_EQ(Messages(), std::vector<std::string>{FormatRangeError(4, 999.99f, 6, 2)});
  Type(R, "RP_RECT_WIDTH", "999.99");
  Type(R, "RP_RECT_DEPTH", "2540");
  Choose(R, "RP_RECT_DEPTH_UNITS", 1);
  Click(R, "RP_RECT_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::AreaVelocity));
  // The type says just area-velocity; parameter 4 tells which channel shape was picked.
  EXPECT_EQ(setting_.params[3], float(SHAPE_RECTANGULAR));
  EXPECT_EQ(setting_.params[0], 999.99f);
  EXPECT_EQ(setting_.units[0], UNIT_IN);
  // Depth and width keep separate units: 2540 cm here (1000 in.) beside a width in inches.
  EXPECT_EQ(setting_.params[5], 2540.0f);
  EXPECT_EQ(setting_.units[5], UNIT_CM);
  EXPECT_EQ(Changes(), 1);

  // Trapezoid with equal widths: error 61 and nothing after it.
  messages_.shown.clear();
  Pick("RP_PD_MANNING_TRAP_CHANNEL");
  const char* T = "RP_TRAP_CHANNEL_WIN";
  Type(T, "RP_TRAP_BOTTOM", "24");
  Choose(T, "RP_TRAP_BOTTOM_UNITS", 0);
  Type(T, "RP_TRAP_TOP", "24");
  Choose(T, "RP_TRAP_TOP_UNITS", 0);
  Type(T, "RP_TRAP_SLOPE", "5");
  Click(T, "RP_TRAP_OK");
  EXPECT_EQ(Messages(), std::vector<std::string>{GetErrorText(61)});
  EXPECT_NE(Window(T), nullptr);
}

TEST_F(DeviceWindowsTest, HeadFlowTable) {
  // Starting from a device that is not a table shows the table the chooser puts in place.
  setting_.type = StoredNumber(PrimaryDevice::ParshallFlume);
  Pick("RP_PD_TABLE_HF");
  const char* W = "HVSF_WIN";
  ASSERT_NE(Window(W), nullptr);
  std::vector<std::string> rows = Rows(W, "HVSF_VL");
  // Two rows stand before the points, so 4 points make 6 rows and the last one is numbered 4; the
  // 5 points entered below make 7.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "#     in.      afd");
  EXPECT_EQ(rows[5], "4   99.00     = 99.00    ");
  Choose(W, "HVSF_HEAD_UM", 1);
  Click(W, "HVSF_MOD");
  const char* P = "HFMOD_WIN";
  ASSERT_NE(Window(P), nullptr);
  // The editor shows cm because the change button stored the newly chosen unit before opening it.
  EXPECT_EQ(Text(P, "HFMOD_HEAD_UNITS"), "cm");
  // The second value is the square of a tenth of the first: 20 gives 4 and 40 gives 16.
  const double points[][2] = {{0, 0}, {10, 1}, {20, 4}, {30, 9}, {40, 16}};
  for (int i = 0; i < 5; ++i) {
    Type(P, "HFMOD_HEAD_NUM", std::to_string(points[i][0]));
    Type(P, "HFMOD_FLOW_NUM", std::to_string(points[i][1]));
    // The fifth point ends with Finish, which takes the values in the fields along; four Next
    // clicks and one Finish thus make 5 points.
    Click(P, i < 4 ? "HFMOD_NEXT" : "HFMOD_FIN");
  }
  EXPECT_EQ(Window(P), nullptr);
  EXPECT_EQ(setting_.tablePoints, 5);
  rows = Rows(W, "HVSF_VL");
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], "#     cm       afd");
  Click(W, "HVSF_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::HeadFlowTable));
  EXPECT_EQ(setting_.tableHeadUnits, UNIT_CM);
  // Choosing cm also set the head factor, 30.48 cm per foot.
  EXPECT_FLOAT_EQ(setting_.params[0], 30.48f);
  EXPECT_EQ(Changes(), 1);

  // A flow unit outside the list is made "afd" at once; a point editor left with its
  // return button changes nothing, however far it went.
  setting_.tableFlowUnits = 3;
  // The expected state differs from the setting in the flow unit alone, so the later comparison
  // also shows that storing the units on the change button altered nothing else.
  const DeviceSetting before = [&] {
    DeviceSetting b = setting_;
    b.tableFlowUnits = UNIT_AFD;
    return b;
  }();
  Pick("RP_PD_TABLE_HF");
  EXPECT_EQ(setting_.tableFlowUnits, UNIT_AFD);
  EXPECT_EQ(Child<ZafComboBox>(W, "HVSF_FLOW_UM")->CurrentIndex(), 0);
  Click(W, "HVSF_MOD");
  for (int i = 0; i < 3; ++i) {
    Type(P, "HFMOD_HEAD_NUM", std::to_string(100 + i));
    Click(P, "HFMOD_NEXT");
  }
  // Three Next clicks lead from point 1 to point 4, so three points were changed inside the editor
  // before it is cancelled.
  EXPECT_EQ(Text(P, "HFMOD_PT_NUM"), "4");
  Click(P, "HFMOD_CANCEL");
  EXPECT_EQ(Window(P), nullptr);
  EXPECT_TRUE(Same(setting_, before));
  // Closes the table window and its chooser, so that the next pick opens new ones.
  Click(W, "HVSF_OK");

  // Head/area: the area unit follows the head unit.
  Pick("RP_PD_TABLE_AV");
  // Row 3 is metres, the last head unit.
  Choose(W, "HVSF_HEAD_UM", 3);
  EXPECT_EQ(Text(W, "HVSF_AREA_UM"), "m2");
  Click(W, "HVSF_OK");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::AreaVelocityTable));
  EXPECT_EQ(setting_.tableFlowUnits, UNIT_M2);
  // A square metre is 1 / 0.3048^2 = 10.76391 square feet. Parameter 2 thus holds square feet per
  // unit, whereas parameter 1 holds head units per foot.
  EXPECT_FLOAT_EQ(setting_.params[1], 10.76391f);
}

TEST_F(DeviceWindowsTest, SummaryRefreshesOnChange) {
  setting_.type = StoredNumber(PrimaryDevice::HeadFlowTable);
  setting_.tablePoints = 10;
  // The heads start at index 0 of the table and the second values at index 100. Point 10 is i = 9,
  // hence 9.00 and 81.00 in the last row.
  for (int i = 0; i < 10; ++i) setting_.table[size_t(i)] = float(i), setting_.table[size_t(100 + i)] = float(i * i);
  flow_.openDeviceSummary(setting_.Ref(), nullptr);
  Drain();
  const char* W = "RP_PD_WIN";
  std::vector<std::string> rows = Rows(W, "RP_PD_INFO");
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows.back(), "10  9.00      = 81.00    ");
  Click(W, "RP_PD_EDIT");
  Click("RP_PRIMARY_DEV_WIN", "RP_PD_NONE");
  // Level only is described by its name alone, so none of the ten points may remain in the list.
  EXPECT_EQ(Rows(W, "RP_PD_INFO"), std::vector<std::string>{LangText(104)});
  Click(W, "RP_PD_CANCEL");
  EXPECT_EQ(setting_.type, StoredNumber(PrimaryDevice::LevelOnly));
  EXPECT_EQ(zafWindowManager->Count(), 1u);
}

TEST_F(DeviceWindowsTest, ChooserAndDialogCloseWithTheirOpener) {
  flow_.openFlowSimulator();
  Drain();
  // Builds a chain of three windows: the simulator opens the chooser, and the chooser opens the
  // nozzle dialog.
  Click("FLOW_SIM_WIN", "FLOW_SIM_MOD");
  Click("RP_PRIMARY_DEV_WIN", "RP_PD_NOZZLE");
  ASSERT_NE(Window("RP_NOZZLE_WIN"), nullptr);
  // The event goes straight to the window at the bottom of the chain; closing it must take both
  // windows above it along.
  Window("FLOW_SIM_WIN")->Event(ZafEvent(EV_SIM_RETURN));
  Drain();
  EXPECT_EQ(Window("FLOW_SIM_WIN"), nullptr);
  EXPECT_EQ(Window("RP_PRIMARY_DEV_WIN"), nullptr);
  EXPECT_EQ(Window("RP_NOZZLE_WIN"), nullptr);
}

// The simulator shows what a flow calculator built from the same record gives, the
// record's units converted as the report engine converts them.
std::string Expected(const DeviceSetting& s, double levelInches, double fps) {
  FlowCalculator c;
  EXPECT_EQ(BuildReportCalculator(c, s), FLOW_CREATE_OK) << s.type;
  // The calculator takes the level in feet: 6 in. becomes 0.5.
  const float level = static_cast<float>(ConvertMeasure(levelInches, UNIT_IN, UNIT_FT));
  char buf[64];
  // Devices that do not use velocity get 0 whatever was typed. Four decimals match the text in the
  // simulator's flow field.
  std::snprintf(buf, sizeof buf, "%.4f", double(c.Flow(level, UsesVelocity(s.Device()) ? float(fps) : 0.0f)));
  return buf;
}

TEST_F(DeviceWindowsTest, SimulatorShowsTheCalculatorsFlow) {
  flow_.openFlowSimulator();
  Drain();
  const char* S = "FLOW_SIM_WIN";
  auto* sim = dynamic_cast<FlowSimWindow*>(Window(S));
  ASSERT_NE(sim, nullptr);
  EXPECT_TRUE(sim->Ready());
  // The device the simulator starts with does not use velocity.
  EXPECT_TRUE(Child<ZafReal>(S, "FLOW_SIM_VEL")->Disabled());
  Choose(S, "FLOW_SIM_FLOW_UM", 1);  // cfs

  struct Device {
    const char* entry;
    const char* dialog;
    std::function<void(DeviceWindowsTest&)> fill;
    const char* ok;
  };
  auto type = [](const char* w, const char* f, const char* t) {
    // Captures the three pointers by value; they point at string literals, so they stay valid
    // after the call that made the filler.
    return [=](DeviceWindowsTest& x) { x.Type(w, f, t); };
  };
  // The devices run one after another on the simulator's single setting, so each dialog opens on
  // what the device before it left there.
  const Device devices[] = {
      {"RP_PD_AV_CIRCULAR_PIPE", "RP_CIRCULAR_PIPE_WIN",
       [](DeviceWindowsTest& x) {
         x.Type("RP_CIRCULAR_PIPE_WIN", "RP_CIRC_DIAMETER", "12");
         x.Choose("RP_CIRCULAR_PIPE_WIN", "RP_CIRC_PIPE_UNITS", 0);
       },
       "RP_CIRC_OK"},
      {"RP_PD_MANNING_TRAP_CHANNEL", "RP_TRAP_CHANNEL_WIN",
       [](DeviceWindowsTest& x) {
         x.Type("RP_TRAP_CHANNEL_WIN", "RP_TRAP_BOTTOM", "30");
         x.Type("RP_TRAP_CHANNEL_WIN", "RP_TRAP_TOP", "60");
         x.Type("RP_TRAP_CHANNEL_WIN", "RP_TRAP_DEPTH", "36");
         x.Type("RP_TRAP_CHANNEL_WIN", "RP_TRAP_SLOPE", "0.001");
         x.Type("RP_TRAP_CHANNEL_WIN", "RP_TRAP_ROUGH", "0.013");
       },
       "RP_TRAP_OK"},
      {"RP_PD_WEIR_V_NOTCH", "RP_WEIR_VNOTCH_WIN", type("RP_WEIR_VNOTCH_WIN", "RP_WEIR_VNOTCH_ANGLE", "90"),
       "RP_WEIR_VNOTCH_OK"},
      {"RP_PD_WEIR_CONT_RECT", "RP_WEIR_CIPO_WIN", type("RP_WEIR_CIPO_WIN", "RP_WEIR_CIPO_SIZE", "36"),
       "RP_WEIR_CIPO_OK"},
      {"RP_PD_WEIR_COMP_VNOTCH", "RP_WEIR_CVNOTCH_WIN",
       [](DeviceWindowsTest& x) {
         x.Type("RP_WEIR_CVNOTCH_WIN", "RP_WEIR_CVNOTCH_ANGLE", "90");
         x.Type("RP_WEIR_CVNOTCH_WIN", "RP_WEIR_CVNOTCH_DEPTH", "6");
         x.Type("RP_WEIR_CVNOTCH_WIN", "RP_WEIR_CVNOTCH_WIDTH", "24");
       },
       "RP_WEIR_CVNOTCH_OK"},
      {"RP_PD_FLUME_PARSHALL", "RP_FLUME_LL_WIN",
       [](DeviceWindowsTest& x) { x.Choose("RP_FLUME_LL_WIN", "RP_FLUME_LL_SIZE", 3); }, "RP_FLUME_LL_OK"},
      {"RP_PD_FLUME_HTYPE", "RP_FLUME_H_WIN",
       [](DeviceWindowsTest& x) { x.Choose("RP_FLUME_H_WIN", "RP_FLUME_H_SIZE", 2); }, "RP_FLUME_H_OK"},
      {"RP_PD_NOZZLE", "RP_NOZZLE_WIN", type("RP_NOZZLE_WIN", "RP_NOZZLE_DIAMETER", "6"), "RP_NOZZLE_OK"},
      {"RP_PD_POWER_EQU", "RP_POWER_EQUATION_WIN",
       [](DeviceWindowsTest& x) {
         x.Type("RP_POWER_EQUATION_WIN", "RP_PE_ITEM1", "2.5");
         x.Type("RP_POWER_EQUATION_WIN", "RP_PE_POWER1", "1.5");
         x.Type("RP_POWER_EQUATION_WIN", "RP_PE_ITEM2", "0");
         x.Type("RP_POWER_EQUATION_WIN", "RP_PE_POWER2", "1");
       },
       "RP_POWER_EQUATION_OK"},
      {"RP_PD_TABLE_HF", "HVSF_WIN", [](DeviceWindowsTest&) {}, "HVSF_OK"},
  };
  // Levels in inches, from shallow to 24 in., which lies above the 12 in. pipe's crown.
  const double levels[] = {0.5, 3.0, 6.0, 11.0, 24.0};
  for (const Device& d : devices) {
    SCOPED_TRACE(d.entry);
    Click(S, "FLOW_SIM_MOD");
    Click("RP_PRIMARY_DEV_WIN", d.entry);
    ASSERT_NE(Window(d.dialog), nullptr);
    d.fill(*this);
    Click(d.dialog, d.ok);
    // A dialog still open means that a value was refused; the last message then says why.
    ASSERT_EQ(Window(d.dialog), nullptr) << (Messages().empty() ? "" : Messages().back());
    ASSERT_TRUE(sim->Ready());
    for (double level : levels) {
      Type(S, "FLOW_SIM_LEVEL", std::to_string(level));
      // Typed for each device, used or not: Expected() passes 0 where velocity plays no part, so
      // the shown flow must not depend on it there.
      Type(S, "FLOW_SIM_VEL", "1.5");
      Click(S, "FLOW_SIM_CALC");
      EXPECT_EQ(Text(S, "FLOW_SIM_FLOW"), Expected(sim->Setting(), level, 1.5)) << level;
    }
  }
  // No value above may have led to a range message or a calculation error.
  EXPECT_TRUE(Messages().empty());

  // The area-velocity pipe of 12 in. half full at 1 fps: a quarter of a square foot
  // times pi over two.
  Click(S, "FLOW_SIM_MOD");
  Click("RP_PRIMARY_DEV_WIN", "RP_PD_AV_CIRCULAR_PIPE");
  Type("RP_CIRCULAR_PIPE_WIN", "RP_CIRC_DIAMETER", "12");
  Choose("RP_CIRCULAR_PIPE_WIN", "RP_CIRC_PIPE_UNITS", 0);
  Click("RP_CIRCULAR_PIPE_WIN", "RP_CIRC_OK");
  EXPECT_FALSE(Child<ZafReal>(S, "FLOW_SIM_VEL")->Disabled());
  Type(S, "FLOW_SIM_LEVEL", "6");
  Type(S, "FLOW_SIM_VEL", "1");
  Click(S, "FLOW_SIM_CALC");
  // The full section is pi / 4 = 0.7854 square feet; half of it at 1 fps gives 0.3927 cfs.
  EXPECT_EQ(Text(S, "FLOW_SIM_FLOW"), "0.3927");
  Type(S, "FLOW_SIM_LEVEL", "24");
  Click(S, "FLOW_SIM_CALC");
  // At 24 in. the level is twice the diameter, and the flow must stop at that of the full pipe.
  EXPECT_EQ(Text(S, "FLOW_SIM_FLOW"), "0.7854");

  // Level only: the message on the change and again on each calculation.
  Click(S, "FLOW_SIM_MOD");
  Click("RP_PRIMARY_DEV_WIN", "RP_PD_NONE");
  Click(S, "FLOW_SIM_CALC");
  // One message comes from the change of device and one from the click on calculate.
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrorText(22), GetErrorText(22)}));
}

// The chooser and every dialog it opens show their captions, buttons and lists whole.
TEST_F(DeviceWindowsTest, ChooserAndDialogsShowTheirTextsWhole) {
  OpenChooser();
  std::vector<std::string> clipped;
  for (const std::string& c : ClippedTexts(Window("RP_PRIMARY_DEV_WIN")->Widget())) clipped.push_back("chooser: " + c);
  Click("RP_PRIMARY_DEV_WIN", "RP_PRIMARY_DEV_RETURN");
  for (const char* entry :
       {"RP_PD_FLUME_HTYPE", "RP_PD_FLUME_LL", "RP_PD_FLUME_PARSHALL", "RP_PD_FLUME_TRAP", "RP_PD_TABLE_HF",
        "RP_PD_TABLE_AV", "RP_PD_NOZZLE", "RP_PD_POWER_EQU", "RP_PD_WEIR_CIPOLETTI", "RP_PD_WEIR_THELMAR",
        "RP_PD_WEIR_V_NOTCH", "RP_PD_WEIR_COMP_VNOTCH", "RP_PD_AV_CIRCULAR_PIPE", "RP_PD_AV_RECT_CHANNEL",
        "RP_PD_AV_TRAP_CHANNEL", "RP_PD_MANNING_CIRCULAR_PIPE", "RP_PD_MANNING_RECT_CHANNEL",
        "RP_PD_MANNING_TRAP_CHANNEL"}) {
    // A fresh setting for each entry keeps the values of the previous dialog from changing which
    // texts are shown.
    setting_ = SimulatorStartSetting();
    Pick(entry);
    ZafWindow* dialog = zafWindowManager->First();
    ASSERT_NE(dialog, nullptr) << entry;
    // Guards the assumption that First() is the dialog just opened; otherwise the chooser would be
    // checked again in its place.
    EXPECT_NE(dialog, Window("RP_PRIMARY_DEV_WIN")) << entry;
    for (const std::string& c : ClippedTexts(dialog->Widget())) clipped.push_back(std::string(entry) + ": " + c);
    // Closing the chooser closes the dialog it opened.
    ZafEventStruct close = ZafEvent(EV_CLOSE);
    // The close event is addressed by serial number, so it reaches the chooser although the dialog
    // was opened after it.
    close.target = Window("RP_PRIMARY_DEV_WIN")->Serial();
    zafEventManager->Put(close);
    Drain();
    ASSERT_EQ(zafWindowManager->Count(), 1u) << entry;
  }
  // Comparing with an empty list, not a count, makes a failure print each clipped text with its
  // entry.
  EXPECT_EQ(clipped, std::vector<std::string>{});
}

}  // namespace
