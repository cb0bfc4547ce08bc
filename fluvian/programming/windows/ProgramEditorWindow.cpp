/*
 * Prepares a program without a connected instrument, in two steps. The first window offers the
 * models that have template files, and its OK opens an editor for the selected one. The editor
 * holds its program image by value, and viewing, saving, loading and the setting items work on
 * that one image. Its event switch handles the four buttons, passes item events to OpenHostItem
 * and leaves the rest to FormWindow. Return closes the editor without saving.
 */
#include "fluvian/programming/windows/ProgramEditorWindow.h"

#include <string>

#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/ProgramListing.h"
#include "fluvian/programming/windows/ProgramHost.h"
#include "fluvian/programming/windows/ProgramViewWindow.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"

namespace {

// The window offers every model that has template files, one option each; the model
// chosen when the window opens.
constexpr int kFirstChoice = LOGGER_Q6A;

// Labelling, preselecting and reading the options go through this name, so the form needs a child
// with exactly this spelling for a model to be selectable. A missing child is skipped, not
// reported.
std::string OptionOf(const InstrumentModel& model) { return std::string("LOGGER_LBL_") + model.name; }

constexpr FormText kModelTexts[] = {{nullptr, 387}, {"LOGGER_OK", 544}, {"LOGGER_CANCEL", 546}};

// The editor's buttons; the setting list sends the item events.
enum EditorEvent : int { EDITOR_RETURN = 10000, EDITOR_VIEW = 10001, EDITOR_SAVE = 10002, EDITOR_LOAD = 10003 };
constexpr FormText kEditorTexts[] = {
    {nullptr, 387},           {"EDIT_Q6A_VIEW", 568, nullptr, 0, "&%s"},
    {"EDIT_Q6A_LOAD", 558},   {"EDIT_Q6A_SAVE", 555},
    {"EDIT_Q6A_RETURN", 549}, {"EDIT_Q6A_BOX", 453},
};

}  // namespace

TemplateModelWindow::TemplateModelWindow() : FormWindow("LOGGER_WIN") {
  SetTexts(kModelTexts);
  for (const InstrumentModel& m : InstrumentModels())
    if (m.templateExtension) SetChildText(OptionOf(m).c_str(), ModelTitle(m));
  // The lookup result is dereferenced unchecked, so kFirstChoice must be a code in the model
  // table.
  if (auto* first = Get<ZafButton>(OptionOf(*FindInstrumentModel(kFirstChoice)).c_str())) first->SetSelected(true);
  WindowManager->CenterWindow(this);
}

// The loop does not stop at the first selected option: a later one replaces the code, and with
// none selected kFirstChoice stays. A selected model without an offline editor shows its message
// and keeps the editor from opening.
void TemplateModelWindow::Choose() {
  int code = kFirstChoice;
  bool refused = false;
  for (const InstrumentModel& m : InstrumentModels()) {
    if (!m.templateExtension) continue;
    auto* option = Get<ZafButton>(OptionOf(m).c_str());
    if (!option || !option->Selected()) continue;
    code = m.code;
    if (!m.offlineEditor) {
      ShowNotInstalled();
      refused = true;
    }
  }
  if (!refused && zafEventManager) OpenWindow(new ProgramEditorWindow(code));
}

ZafEventType TemplateModelWindow::Event(const ZafEventStruct& event) {
  // OK opens the editor and leaves this window open.
  return DialogEvent(event, {.run = [this] {
                       Choose();
                       return false;
                     }});
}

// --------------------------------------------------------------------------------------

ProgramEditorWindow::ProgramEditorWindow(int modelCode) : FormWindow("EDIT_Q6A_WIN"), modelCode_(modelCode) {
  SetTexts(kEditorTexts);
  if (modelCode_ == LOGGER_Q2A || modelCode_ == LOGGER_Q2B) {
    // The code is the character '3', not the number, and the 0 after it marks the next place as
    // unused.
    image_.LevelPriorities[0] = '3';
    image_.LevelPriorities[1] = 0;
    image_.VelocityPriorities[0] = '3';
    image_.VelocityPriorities[1] = 0;
  }
  FillSettingList(Get<ZafVtList>("EDIT_Q6A_FIXED"), modelCode_);
  WindowManager->CenterWindow(this);
}

void ProgramEditorWindow::ShowSettings() { OpenWindow(new ProgramViewWindow(image_, modelCode_)); }

ZafEventType ProgramEditorWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EDITOR_RETURN:
      PostClose(this);
      return event.type;
    case EDITOR_VIEW:
      ShowSettings();
      return event.type;
    case EDITOR_SAVE:
      SaveTemplate(this, image_, modelCode_);
      return event.type;
    case EDITOR_LOAD:
      LoadTemplate(this, image_, modelCode_);
      return event.type;
    default:
      if (IsItemEvent(event.type, false)) {
        // The false here and in IsItemEvent must agree: it keeps clock, sampler and level
        // adjustment out, since they need an instrument. The site window it can open keeps
        // pointers into image_, so the image must stay in place while that window is open.
        OpenHostItem(event.type, modelCode_, image_, &resetNeeded_, deviceMask_, false);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}
