/*
 * Checks that the window layouts hold the child controls the flow windows work with. Each contract
 * names a layout, its window class and its children, with a control class and an event code where
 * the window depends on them. The contracts of the device dialogs and of the chooser are built
 * from the program's own tables, while those of the other windows are written out by hand. The
 * single test passes all three groups to ExpectLayoutContracts.
 */
#include <string>

#include "fluvian/flow/DeviceChooser.h"
#include "fluvian/flow/DeviceDialogs.h"
#include "fluvian/flow/windows/DeviceDialogWindow.h"
#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

// The device dialogs' contracts come from their rows: every number field, unit list and
// size list, OK and Cancel with their codes, the range text and every text row.
std::vector<LayoutContract> DeviceDialogContracts() {
  static std::vector<std::string> names;  // keeps the built names alive
  names.reserve(64);
  std::vector<LayoutContract> out;
  for (const DeviceDialogSpec& s : DeviceDialogSpecs()) {
    LayoutContract c{s.layout, "ZafWindow", {}, DeviceDialogTexts(s.layout)};
    for (const DeviceField& f : s.fields) {
      // A null name means that the field has no such control, so it adds no child to the contract.
      if (f.child) c.children.push_back({f.child, "ZafReal"});
      if (f.unitChild) c.children.push_back({f.unitChild, "ZafComboBox"});
    }
    if (s.sizeChild) c.children.push_back({s.sizeChild, "ZafComboBox"});
    // An entry with a name alone asks for neither a class nor an event code.
    if (s.rangeText) c.children.push_back({s.rangeText});
    std::span<const FormText> texts = DeviceDialogTexts(s.layout);
    EXPECT_GE(texts.size(), 2u) << s.layout;
    // EXPECT_GE records a failure but lets the function run on, so this test keeps the two index
    // accesses below in range.
    if (texts.size() >= 2) {
      // OK and Cancel are found by position: a dialog's first text row must belong to OK and its
      // second to Cancel.
      c.children.push_back({texts[0].child, "ZafButton", EV_OK});
      c.children.push_back({texts[1].child, "ZafButton", EV_CANCEL});
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Starts with the fixed return button and adds one button per chooser entry, so a new entry is
// checked without a change here.
LayoutContract ChooserContract() {
  LayoutContract c{"RP_PRIMARY_DEV_WIN", "ZafWindow", {{"RP_PRIMARY_DEV_RETURN", "ZafButton", EV_OK}}};
  for (const DeviceChooserEntry& e : DeviceChooserEntries()) c.children.push_back({e.child, "ZafButton", e.event});
  return c;
}

// Nothing derives these lists from the windows: a control that is renamed, or given another class
// or event code, has to be changed here as well.
const LayoutContract kOtherLayouts[] = {
    {"HVSF_WIN",
     "ZafWindow",
     {{"HVSF_LBL_HEAD_UM"},
      {"HVSF_LBL_FLOW_UM"},
      {"HVSF_HEAD_UM", "ZafComboBox"},
      {"HVSF_VL", "ZafVtList"},
      {"HVSF_MOD", "ZafButton", EV_TABLE_EDIT},
      {"HVSF_OK", "ZafButton", EV_TABLE_OK},
      {"UL1_BTN"},
      {"LR1_BTN"}}},
    {"HFMOD_WIN",
     "ZafWindow",
     {{"HFMOD_PT_LBL"},
      {"HFMOD_PT_NUM", "ZafInteger"},
      {"HFMOD_HEAD_NUM", "ZafReal"},
      {"HFMOD_FLOW_NUM", "ZafReal"},
      {"HFMOD_HEAD_UNITS"},
      {"HFMOD_FLOW_UNITS"},
      {"HFMOD_NEXT", "ZafButton", EV_POINT_NEXT},
      {"HFMOD_PREV", "ZafButton", EV_POINT_PREVIOUS},
      {"HFMOD_FIN", "ZafButton", EV_POINT_FINISH},
      {"HFMOD_CANCEL", "ZafButton", EV_POINT_CANCEL}}},
    {"RP_PD_WIN",
     "ZafWindow",
     {{"RP_PD_INFO", "ZafVtList"},
      {"RP_PD_OK", "ZafButton", EV_OK},
      {"RP_PD_CANCEL", "ZafButton", EV_CANCEL},
      {"RP_PD_EDIT", "ZafButton", EV_PD_EDIT}}},
    {"FLOW_SIM_WIN",
     "ZafWindow",
     {{"FLOW_SIM_LEVEL", "ZafReal"},
      {"FLOW_SIM_VEL", "ZafReal"},
      {"FLOW_SIM_FLOW", "ZafReal"},
      {"FLOW_SIM_LEV_UM", "ZafComboBox"},
      {"FLOW_SIM_VEL_UM", "ZafComboBox"},
      {"FLOW_SIM_FLOW_UM", "ZafComboBox"},
      {"FLOW_SIM_INFO", "ZafVtList"},
      {"FLOW_SIM_CALC", "ZafButton", EV_SIM_CALCULATE},
      {"FLOW_SIM_RETURN", "ZafButton", EV_SIM_RETURN},
      {"FLOW_SIM_MOD", "ZafButton", EV_SIM_CHANGE_DEVICE},
      {"FLOW_SIM_LBL_FLOW"},
      {"FLOW_SIM_LBL_VEL"},
      {"FLOW_SIM_LBL_LEVEL"},
      {"UL1_BTN"},
      {"LR1_BTN"}}},
};

TEST(FlowLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) {
  ExpectLayoutContracts(DeviceDialogContracts());
  const LayoutContract chooser[] = {ChooserContract()};
  ExpectLayoutContracts(chooser);
  ExpectLayoutContracts(kOtherLayouts);
}

}  // namespace
