/*
 * Checks the window layouts in two ways: against a table of the names, classes and values the
 * shell's windows rely on, and against rules about keys that hold for every layout. Between these,
 * a test feeds the contract checker a small layout written in place and compares its fault texts
 * word for word. The table test and the key test share one copy of the assembled file, which
 * AssembledLayouts loads on first use; the middle test needs no built file.
 */
#include <functional>

#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

// One row per layout of the shell: the names and codes its window uses.
const LayoutContract kShellLayouts[] = {
    {"MAIN_WIN",
     "ZafMDIWindow",
     {
         {"MAIN_RS232_FM", "ZafPopUpItem", 10003},
         {"MAIN_RS232_SAMP", "ZafPopUpItem", 10004},
         {"MAIN_RS232_PDX1", "ZafPopUpItem", 10005},
         {"MAIN_RS232_PDX2", "ZafPopUpItem", 10006},
         {"MAIN_RS232_RAIN", "ZafPopUpItem", 10007},
         {"MAIN_MODEM_FM", "ZafPopUpItem", 10008},
         {"MAIN_MODEM_SAMP", "ZafPopUpItem", 10009},
         {"MAIN_TEMPLATE", "ZafPopUpItem", 10012},
         {"MAIN_TO_ASCII_SITE", "ZafPopUpItem", 10013},
         {"MAIN_FLOW_SIM", "ZafPopUpItem", 10014},
         {"MAIN_IMPORT_SITE", "ZafPopUpItem", 10016},
         {"MAIN_SHOW_TOOL", "ZafPopUpItem", 10023},
         {"MAIN_SITE_OPEN_SITE", "ZafPopUpItem", 10024},
         {"MAIN_SPEED_TOOL", "ZafPopUpItem", 10025},
         {"MAIN_SCHEDULE", "ZafPopUpItem", 10030},
         {"MAIN_LAPTOP", "ZafPopUpItem", 10031},
         {"MAIN_IMPORT_DATABASE", "ZafPopUpItem", 10032},
         {"MAIN_ABOUT_TAVRO", "ZafPopUpItem", 10033},
         {"MAIN_MODEM_REPORT", "ZafPopUpItem", 10035},
         {"MAIN_SITE_OPEN_DB", "ZafPopUpItem", 10037},
         {"MAIN_SITE_DEL_SITE", "ZafPopUpItem", 10038},
         {"MAIN_SITE_DEL_DB", "ZafPopUpItem", 10039},
         {"MAIN_DATA_DIRS", "ZafPopUpItem", 10040},
         {"MAIN_HELP_INDEX", "ZafPopUpItem", 10041},
         {"MAIN_DATA_BASE", "ZafPopUpItem", 10669},
         {"MAIN_TO_ASCII_DB", "ZafPopUpItem", 10813},
         {"MAIN_QUIT", "ZafPullDownItem", EV_EXIT},
         {"MAIN_STATUS_COPY", "ZafString"},
         {"MAIN_STATUS_VER", "ZafString"},
     },
     MainWindow::Texts()},
    {"WARNING_DLG",
     "ZafDialogWindow",
     {{"MSG_TEXT", "ZafText"}, {"WARNING_YES", "ZafButton", ANSWER_YES}, {"WARNING_NO", "ZafButton", ANSWER_NO}}},
    {"ACT_WIN",
     "ZafWindow",
     {{"ACT_VLIST", "ZafVtList"}, {"ACT_GUAGE", "ZafProgressBar"}, {"ACT_CANCEL", "ZafButton", EV_ACTIVITY_CANCEL}},
     ActivityWindow::Texts()},
    {"ACT2_WIN",
     "ZafWindow",
     {{"ACT2_TXT"}, {"ACT_GUAGE", "ZafProgressBar"}, {"ACT2_CANCEL", "ZafButton", EV_ACTIVITY_CANCEL}}},
    {"GET_PRINT_FILENAME",
     "ZafDialogWindow",
     {{"PRINT_FILENAME", "ZafString"}, {"PRINT_FILENAME_OK", "ZafButton", ANSWER_OK}}},
    {"PRINTER_RES_WIN",
     "ZafDialogWindow",
     {{"PRINTER_RES", "ZafComboBox"}, {"PRINTER_RES_OK", "ZafButton", ANSWER_OK}}},
};

// A child renamed or renumbered in the assembled file needs the same change in the table above, or
// this test fails once for each difference.
TEST(LayoutContractTest, TheShellsLayoutsHoldWhatItsWindowsUse) { ExpectLayoutContracts(kShellLayouts); }

// The fault lists are compared whole, so an extra fault, a missing one or a changed wording all
// fail the case.
TEST(LayoutContractTest, EveryKindOfFaultIsNamed) {
  zaf::LayoutFile file;
  std::string error;
  // W gives OK_BTN the value 10000, leaves BACK_BTN and LABEL without one and puts NESTED inside a
  // group, so that the first case proves the checker also finds children below the top level. V
  // differs by having a button flagged as cancelling.
  ASSERT_TRUE(zaf::ParseLayout(R"(
ZafWindow W {
  ZafButton OK_BTN { value = 10000 }
  ZafButton BACK_BTN { }
  ZafGroup G {
    ZafString NESTED { }
  }
  ZafPrompt LABEL { }
}
ZafWindow V {
  ZafButton BACK_BTN { }
  ZafButton QUIT_BTN { cancel }
}
)",
                               file, error))
      << error;
  // Only the third row may give a fault. Rows with a null name stand for no child, so they must
  // not be reported as missing.
  static const FormText texts[] = {{nullptr, 1}, {"LABEL", 2}, {"GONE_LABEL", 3}, {nullptr, -1, "F2", 10000}};
  static const FormText backTexts[] = {{"BACK_BTN", 546}};
  // The ESC row carries 10000, which is also the value of OK_BTN. Esc therefore presses OK_BTN in
  // W, and BACK_BTN with its return caption is reported. Without that row the same layout passes.
  static const FormText backAndEscTexts[] = {{"BACK_BTN", 546}, {nullptr, -1, "ESC", 10000}};
  struct Case {
    LayoutContract contract;
    // Empty when the layout meets the contract.
    std::vector<std::string> faults;
  } cases[] = {
      {{"W", "ZafWindow", {{"OK_BTN", "ZafButton", 10000}, {"NESTED", "ZafString"}, {"LABEL"}}}, {}},
      {{"NONE", "ZafWindow", {}}, {"NONE: no such layout"}},
      {{"W", "ZafDialogWindow", {}}, {"W: is a ZafWindow, expected ZafDialogWindow"}},
      {{"W", "ZafWindow", {{"CANCEL_BTN", "ZafButton"}}}, {"W.CANCEL_BTN: missing"}},
      {{"W", "ZafWindow", {{"OK_BTN", "ZafString"}}}, {"W.OK_BTN: is a ZafButton, expected ZafString"}},
      {{"W", "ZafWindow", {{"OK_BTN", "ZafButton", 10001}}}, {"W.OK_BTN: carries 10000, expected 10001"}},
      {{"W", "ZafWindow", {{"LABEL", nullptr, 10001}}}, {"W.LABEL: carries no value, expected 10001"}},
      {{"W", "ZafWindow", {}, texts}, {"W.GONE_LABEL: missing (text row)"}},
      // "Återgå" from a row: Esc must press that button, whatever else names one.
      {{"W", "ZafWindow", {}, backTexts}, {}},
      {{"W", "ZafWindow", {}, backAndEscTexts}, {"W.BACK_BTN: a return button, but Esc presses OK_BTN"}},
      {{"V", "ZafWindow", {}, backTexts}, {"V.BACK_BTN: a return button, but Esc presses QUIT_BTN"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckLayoutContract(file, c.contract), c.faults) << c.contract.layout;
}

// Esc and Return in every window: a window has at most one default and one cancelling
// button, a dialog always has a cancelling one, and a window's return button ("Återgå",
// "Nej") is its cancelling one.
TEST(WindowKeysTest, ReturnButtonsAreTheCancellingButtons) {
  const zaf::LayoutFile& file = AssembledLayouts();
  for (const auto& [name, layout] : file.objects) {
    std::vector<const zaf::LayoutNode*> buttons;
    // A std::function, because the lambda calls itself to reach buttons inside groups at any
    // depth.
    std::function<void(const zaf::LayoutNode&)> collect = [&](const zaf::LayoutNode& n) {
      if (n.className == "ZafButton") buttons.push_back(&n);
      for (const zaf::LayoutNode& c : n.children) collect(c);
    };
    collect(layout);
    int defaults = 0, cancels = 0;
    for (const zaf::LayoutNode* b : buttons) {
      // Each flag counts as 0 or 1, so the sums are the numbers of default and cancelling buttons.
      defaults += b->Flag("default");
      cancels += b->Flag("cancel");
      // Reads as "a return caption implies the cancel flag". Only captions written in the layout
      // are seen here; those a window sets from its text rows are checked through its contract.
      EXPECT_TRUE(!IsReturnCaption(b->Text("text")) || b->Flag("cancel")) << name << "." << b->name;
    }
    EXPECT_LE(defaults, 1) << name;
    EXPECT_LE(cancels, 1) << name;
    if (layout.className == "ZafDialogWindow") {
      // Together with the limit above, a dialog needs exactly one cancelling button, while other
      // windows may have none.
      EXPECT_EQ(cancels, 1) << name;
    }
  }
}

}  // namespace
