/*
 * Keeps a table of what the presentation's windows expect from their layouts and hands it to the
 * shared contract check in a single test. Each row gives a layout's name, its window class and the
 * children looked up in it. A child entry states only as much as is relied on: GPH_SETUP_LINE
 * gives just a name, GPH_TITLE adds the class ZafString, and GPH_BUTT_HELP adds the code 10004 as
 * well. The table is constant data, so the test needs no set-up and shares no state.
 */
#include "fluvian/shell/windows/EventCodes.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

// One row per layout of the presentation's windows: the names and codes they use.
const LayoutContract kPresentationLayouts[] = {
    // The graph set-up: its pages, lists, range fields, boxes and tool-bar codes.
    {"GPH3_WIN",
     "ZafWindow",
     {{"TOOLBAR", "ZafToolBar"},
      {"GPH_BUTT_GPH", "ZafButton", EV_OK},
      {"GPH_BUTT_HELP", "ZafButton", 10004},
      {"GPH_BUTT_DONE", "ZafButton", 10907},
      {"GPH_LEFT_PLOT", "ZafComboBox"},
      {"GPH_RIGHT_PLOT", "ZafComboBox"},
      {"GPH_RAIN_PLOT", "ZafComboBox"},
      {"GPH_SETUP_TYPE", "ZafComboBox"},
      {"GPH_SETUP_LINE"},
      {"GPH_SETUP_SCATTER"},
      {"GPH_PLOT1_AUTO", "ZafButton", 10597},
      {"GPH_PLOT2_AUTO", "ZafButton", 10598},
      {"GPH_PLOT1_MIN", "ZafReal"},
      {"GPH_PLOT1_MAX", "ZafReal"},
      {"GPH_PLOT2_MIN", "ZafReal"},
      {"GPH_PLOT2_MAX", "ZafReal"},
      {"GPH_RAIN_MIN", "ZafReal"},
      {"GPH_RAIN_MAX", "ZafReal"},
      {"GPH_CHAN_WIN", "ZafWindow"},
      {"GPH_FLOW_WIN", "ZafWindow"},
      {"GPH_MISC_WIN", "ZafWindow"},
      {"GPH_TITLE", "ZafString"},
      {"GPH_SETUP_SOURCE", "ZafComboBox"},
      {"GPH_SHOW_GRID", "ZafButton"},
      {"GPH_SHOW_ID", "ZafButton"},
      {"GPH_SHOW_FILE", "ZafButton"},
      {"GPH_SHOW_SUCCESS", "ZafButton"},
      {"GPH_SHOW_FAIL", "ZafButton"}}},
    // The table editor's go-to dialog relies only on its return button's answer.
    {"TABLE_GOTO_WIN",
     "ZafDialogWindow",
     {{"GOTO_PROMPT", "ZafPrompt"},
      {"GOTO_DATE", "ZafDate"},
      {"GOTO_TIME", "ZafTime"},
      {"GPH_GRAPH", "ZafButton"},
      {"GPH_CANCEL", "ZafButton", ANSWER_OK}}},
    {"TABLE_MODIFY_WIN",
     "ZafDialogWindow",
     {{"FROM_PROMPT", "ZafPrompt"},
      {"FROM_DATE", "ZafDate"},
      {"FROM_TIME", "ZafTime"},
      {"TO_PROMPT", "ZafPrompt"},
      {"TO_DATE", "ZafDate"},
      {"TO_TIME", "ZafTime"},
      {"VALUE_PROMPT", "ZafPrompt"},
      {"VALUE_FIELD", "ZafReal"},
      {"ADD_BUTTON", "ZafButton", ANSWER_ADD},
      {"SUBTRACT_BUTTON", "ZafButton", ANSWER_SUBTRACT},
      {"SET_BUTTON", "ZafButton", ANSWER_SET},
      {"CANCEL_BUTTON", "ZafButton", ANSWER_RETURN}}},
};

// The whole array goes to the check in one call, so a layout added as a row above is covered
// without a change here. A child renamed or given another code in a layout needs the same change
// in its row.
TEST(PresentationLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kPresentationLayouts); }

}  // namespace
