/*
 * Turns a setting event, or a channel or input number, into the window that edits it.
 * CreateItemWindow finds the editor for the event and model, resolves its arguments against the
 * image and hands them to a specialised window class or to the row-driven ItemWindow. The Open
 * functions pass the finished window to OpenWindow and return false when there is nothing to open.
 */
#include "fluvian/programming/windows/ItemWindows.h"

#include <string_view>

#include "fluvian/programming/DataLogModel.h"
#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/windows/ChannelAlarmWindows.h"
#include "fluvian/programming/windows/DataLogWindows.h"
#include "fluvian/programming/windows/ItemWindow.h"
#include "fluvian/programming/windows/SystemAlarmWindow.h"

ZafWindow* CreateItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost) {
  const ItemEditor* editor = FindItemEditor(event, modelCode, remoteHost);
  if (!editor) return nullptr;
  // The alarm and data-logging windows keep code of their own.
  const std::string_view windowClass = editor->windowClass;
  if (windowClass == "DataLog2Window") {
    // Arguments that yield no field set give nullptr, which OpenItemWindow reports as false.
    const auto fields = DataLog2FieldsFrom(ResolveItemArguments(*editor, image, modelCode, resetNeeded));
    return fields ? new DataLog2Window(*fields, image) : nullptr;
  }
  if (windowClass == "DataLogWindow") {
    const auto fields = DataLogFieldsFrom(ResolveItemArguments(*editor, image, modelCode, resetNeeded));
    return fields ? new DataLogWindow(*fields, image) : nullptr;
  }
  if (windowClass == "SystemAlarmWindow" || windowClass == "ChannelAlarmListWindow") {
    // The arguments are taken by position and cast to what the constructors expect, so their order
    // and types must change together with these calls.
    std::vector<ItemArgument> a = ResolveItemArguments(*editor, image, modelCode, resetNeeded);
    if (windowClass == "SystemAlarmWindow")
      return new SystemAlarmWindow(static_cast<int32_t*>(a[0].field), a[1].value, a[2].value, modelCode);
    return new ChannelAlarmListWindow(static_cast<int32_t*>(a[0].field), static_cast<uint16_t*>(a[1].field),
                                      static_cast<int32_t*>(a[2].field), static_cast<float*>(a[3].field),
                                      static_cast<float*>(a[4].field), static_cast<const int32_t*>(a[5].field),
                                      a[6].value, a[7].value, static_cast<uint8_t(*)[2]>(a[8].field), modelCode);
  }
  // ItemWindow keeps a reference to the spec, so the spec must live as long as the window.
  const ItemWindowSpec* spec = FindItemWindowSpec(editor->windowClass);
  if (!spec) return nullptr;
  return new ItemWindow(*spec, ResolveItemArguments(*editor, image, modelCode, resetNeeded));
}

bool OpenItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost) {
  ZafWindow* window = CreateItemWindow(event, modelCode, image, resetNeeded, remoteHost);
  if (!window) return false;
  OpenWindow(window);
  return true;
}

bool OpenChannelLogWindow(const char* windowClass, ProgramImage& image, int channel, bool levelUnits,
                          const std::string& title) {
  const ItemWindowSpec* spec = FindChannelLogSpec(windowClass);
  std::vector<ItemArgument> args = ChannelLogArguments(image, channel, levelUnits);
  // The two fail separately: no spec for an unknown class, no arguments for an unknown channel.
  if (!spec || args.empty()) return false;
  OpenWindow(new ItemWindow(*spec, std::move(args), title));
  return true;
}

bool OpenInputLogWindow(const char* windowClass, ProgramImage& image, int input) {
  const ItemWindowSpec* spec = FindInputLogSpec(windowClass);
  // Without a spec the list stays empty, so the one test below covers both failures and spec is
  // not null where it is dereferenced.
  std::vector<ItemArgument> args = spec ? InputLogArguments(image, input) : std::vector<ItemArgument>{};
  if (args.empty()) return false;
  OpenWindow(new ItemWindow(*spec, std::move(args)));
  return true;
}
