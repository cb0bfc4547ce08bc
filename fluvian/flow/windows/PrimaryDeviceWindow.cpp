/*
 * Offers the devices as buttons and turns a pick into a dialog on the shared setting, or into an
 * immediate result when the device needs none. Either way the window waits for DEVICE_DIALOG_OK,
 * then closes and posts DEVICE_CHANGED.
 */
#include "fluvian/flow/windows/PrimaryDeviceWindow.h"

#include "fluvian/flow/windows/DeviceDialogWindow.h"
#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

constexpr FormText kTexts[] = {{nullptr, 458}, {"RP_PRIMARY_DEV_RETURN", 546}};

}  // namespace

PrimaryDeviceWindow::PrimaryDeviceWindow(const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask)
    : FormWindow("RP_PRIMARY_DEV_WIN"), ref_(ref) {
  SetTexts(kTexts);
  if (mask) mask_.Assign(*mask);
  // The row number doubles as the mask bit and, added to EV_DEVICE_FIRST, as the button's code:
  // code 10012 is row 2 and bit 2. The row order must therefore match both.
  int entry = 0;
  for (const DeviceChooserEntry& row : DeviceChooserEntries()) {
    if (ZafWindowObject* button = GetObject(row.child)) {
      SetButtonCaption(button, LangText(DeviceChooserCaptionSlot(row)));
      button->SetDisabled(mask_.Bit(entry) == 0);
    }
    ++entry;
  }
  WindowManager->CenterWindow(this);
}

void PrimaryDeviceWindow::SelectDevice(int code) {
  const DeviceChooserEntry* entry = FindDeviceChooserEntry(code);
  // An entry that may not be picked is disabled; its code arriving otherwise does nothing.
  if (!entry || mask_.Bit(code - EV_DEVICE_FIRST) == 0) return;
  if (!PrepareDeviceChoice(*entry, ref_)) {
    // Posting the dialogs' own OK event sends a device without a dialog down the same closing
    // path.
    PostToSelf(DEVICE_DIALOG_OK);
    return;
  }
  if (ZafWindow* dialog = CreateDeviceDialog(*entry, ref_)) OpenWindow(dialog);
}

ZafEventType PrimaryDeviceWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case DEVICE_DIALOG_OK:
      PostClose(this);
      Post(DEVICE_CHANGED);
      return event.type;
    // Closes without DEVICE_CHANGED, so the opener does not refresh.
    case DEVICE_DIALOG_CANCEL:
    case EV_OK:
      PostClose(this);
      return event.type;
    default:
      if (event.type >= EV_DEVICE_FIRST && event.type <= EV_DEVICE_LAST) {
        SelectDevice(event.type);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}
