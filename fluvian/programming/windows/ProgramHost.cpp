/*
 * Gives the remote program window and the template editor one shared implementation of their
 * setting list, item dispatch and template choosers. The list's buttons send item events, the host
 * passes them to OpenHostItem, and that opens a window over the host's own image. The image stays
 * the host's property and no copy is made here. The remoteHost flag separates a host with an
 * instrument from one without.
 */
#include "fluvian/programming/windows/ProgramHost.h"

#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/TemplateFile.h"
#include "fluvian/programming/windows/ItemWindows.h"
#include "fluvian/programming/windows/LevelWindows.h"
#include "fluvian/programming/windows/RealTimeWindows.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/kit/ZafChooser.h"

namespace {

// Save and load build their request here and differ in the title alone, so a template saved for a
// model matches the filter used when loading for it.
ZafFileRequest TemplateRequest(int titleSlot, int modelCode) {
  ZafFileRequest r;
  r.title = platform::WinText(LangText(titleSlot));
  r.directory = GetProgramDir();
  r.filters.push_back({platform::WinText(TemplateFilterDescription(modelCode)), TemplatePattern(modelCode)});
  return r;
}

}  // namespace

void AddListButton(ZafVtList* list, const std::string& text, int event) {
  list->Add(new ZafButton(0, 0, 26, 1, text, BTN_PUSH, event));
}

// A null list is accepted, so a form without that child simply shows no settings. The redisplay
// comes last, after the rows are in place.
void FillSettingList(ZafVtList* list, int modelCode) {
  if (!list) return;
  for (const SettingItem& item : SettingItemsForModel(modelCode))
    AddListButton(list, LangText(item.textSlot), item.event);
  list->Event(ZafEvent(S_REDISPLAY));
}

bool OpenHostItem(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, PrimaryDeviceMask& mask,
                  bool remoteHost) {
  switch (event) {
    case ITEM_SET_CLOCK:
      if (!remoteHost) return false;
      OpenWindow(new SetClockWindow());
      return true;
    case ITEM_TOGGLE_SAMPLER:
      if (!remoteHost) return false;
      OpenWindow(new ToggleSamplerWindow());
      return true;
    case ITEM_LEVEL_ADJUST:
    case ITEM_LEVEL_ADJUST + 1:
    case ITEM_LEVEL_ADJUST + 2:
      if (!remoteHost) return false;
      // The three adjust events are consecutive, so the difference is the level input:
      // ITEM_LEVEL_ADJUST + 2 gives input 2.
      OpenLevelAdjustWindow(&image.LevelUnits, event - ITEM_LEVEL_ADJUST);
      return true;
    case ITEM_SITE:
      OpenWindow(new SiteIdWindow(&image.SiteId, image.SiteLocation));
      return true;
    case ITEM_PRIMARY_DEVICE: {
      // The host keeps one mask across openings. It is reset for the model first, so the summary
      // does not start from what an earlier opening left in it.
      mask.Reset(modelCode);
      CallService(AppServices().flow.openDeviceSummary, PrimaryDeviceRefOf(image), &mask);
      return true;
    }
    default:
      return OpenItemWindow(event, modelCode, image, resetNeeded, remoteHost);
  }
}

void SaveTemplate(ZafWindow* owner, const ProgramImage& image, int modelCode) {
  platform::FilePath chosen;
  if (!ZafChoosers().SaveFile(owner, TemplateRequest(LANG_SAVE_TEMPLATE_TITLE, modelCode), chosen)) return;
  SaveTemplateAs(image, modelCode, chosen);
}

void LoadTemplate(ZafWindow* owner, ProgramImage& image, int modelCode) {
  platform::FilePath path;
  if (!ZafChoosers().OpenFile(owner, TemplateRequest(LANG_LOAD_TEMPLATE_TITLE, modelCode), path)) return;
  LoadTemplateFrom(image, path);
}
