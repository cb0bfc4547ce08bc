#include "fluvian/shell/windows/EventCodes.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

// One row per layout of the presentation's windows: the names and codes they use.
const LayoutContract kPresentationLayouts[] = {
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

TEST(PresentationLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kPresentationLayouts); }

}  // namespace
