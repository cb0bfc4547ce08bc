#include "fluvian/programming/windows/ItemWindows.h"

#include "fluvian/shell/windows/WindowPattern.h"

ZafWindow* CreateItemWindow(int, int, ProgramImage&, int16_t*, bool) { return nullptr; }

bool OpenItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost) {
  ZafWindow* window = CreateItemWindow(event, modelCode, image, resetNeeded, remoteHost);
  if (!window) return false;
  if (zafEventManager) zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, window));
  return true;
}
