#include "fluvian/programming/windows/ItemWindows.h"

#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/windows/ItemWindow.h"

ZafWindow* CreateItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost) {
  const ItemEditor* editor = FindItemEditor(event, modelCode, remoteHost);
  if (!editor) return nullptr;
  const ItemWindowSpec* spec = FindItemWindowSpec(editor->windowClass);
  if (!spec) return nullptr;
  return new ItemWindow(*spec, ResolveItemArguments(*editor, image, modelCode, resetNeeded));
}

bool OpenItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost) {
  ZafWindow* window = CreateItemWindow(event, modelCode, image, resetNeeded, remoteHost);
  if (!window) return false;
  if (zafEventManager) zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, window));
  return true;
}

bool OpenChannelLogWindow(const char* windowClass, ProgramImage& image, int channel, bool levelUnits,
                          const std::string& title) {
  const ItemWindowSpec* spec = FindChannelLogSpec(windowClass);
  std::vector<ItemArgument> args = ChannelLogArguments(image, channel, levelUnits);
  if (!spec || args.empty()) return false;
  if (zafEventManager) zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, new ItemWindow(*spec, std::move(args), title)));
  return true;
}

bool OpenInputLogWindow(const char* windowClass, ProgramImage& image, int input) {
  const ItemWindowSpec* spec = FindInputLogSpec(windowClass);
  std::vector<ItemArgument> args = spec ? InputLogArguments(image, input) : std::vector<ItemArgument>{};
  if (args.empty()) return false;
  if (zafEventManager) zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, new ItemWindow(*spec, std::move(args))));
  return true;
}
