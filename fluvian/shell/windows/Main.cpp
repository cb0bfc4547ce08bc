/*
 * Brings the program up, runs its event loop and takes it down again. Main opens the layout file,
 * publishes the storage, persistence, fonts and colours through global handles, and only then
 * loads the settings and builds the main window, which depends on both. Data directories, channel
 * names and the reminder follow before control passes to the event loop. The normal end releases
 * things by hand, while HandleReset clears the global handles on every return after the storage
 * has opened.
 */
#include "fluvian/shell/windows/Main.h"

#include <memory>
#include <vector>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/MessageWindows.h"
#include "fluvian/shell/windows/OwnClasses.h"
#include "fluvian/shell/windows/Services.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/ProgramDirectory.h"

ZafEventType sendQuitMsg(ZafWindowObject*, ZafEventStruct&, ZafEventType ccode) {
  // To the main window, which does nothing with it: the window in front may use the
  // number for an entry of its own.
  if (ccode == N_SELECT) PostTo(MainWin(), EV_QUIT_REQUEST);
  return 0;
}

// Served a printer and plotter set-up dialog that no window opens: it does nothing.
ZafEventType UpdatePortGroup(ZafWindowObject*, ZafEventStruct&, ZafEventType) { return 0; }

namespace {

// Declared after the storage and before the persistence, so on an early return the persistence is
// destroyed first, then the handles are cleared, then the storage goes.
struct HandleReset {
  ~HandleReset() {
    // The default is cleared only while it is still this program's persistence. The comparison
    // needs AppPersistence, so it comes before that handle is cleared.
    if (zafDefaultPersistence == AppPersistence) zafDefaultPersistence = nullptr;
    AppPersistence = nullptr;
    UiStorage = nullptr;
    SetPumpEventsHook(nullptr);
  }
};

}  // namespace

const ZafUserCallback kProgramCallbacks[] = {
    {"sendQuitMsg", sendQuitMsg},
    {"UpdatePortGroup", UpdatePortGroup},
    {nullptr, nullptr},
};

// Joins the kit's classes with the program's two. The kit's own ID_END row is left out and a new
// one closes the joined table. The vector is static, so the returned pointer stays valid after the
// call.
const ZafObjectConstructor* ProgramObjectTable() {
  static const std::vector<ZafObjectConstructor> table = [] {
    std::vector<ZafObjectConstructor> t;
    for (const ZafObjectConstructor* o = kZafKitObjects; o->classID != ID_END; ++o) t.push_back(*o);
    t.push_back({ID_LIST_BUTTON, "ListButton", ListButton::Read});
    t.push_back({ID_SELECTABLE_VT_LIST_TABLE, "SelectableVtList", SelectableVtList::Read});
    t.push_back({ID_END, nullptr, nullptr});
    return t;
  }();
  return table.data();
}

platform::FilePath FindLayoutFile(const platform::FilePath& programPath) {
  const platform::FilePath here(".");
  const platform::FilePath home = platform::ProgramDirectoryFor(programPath);
  const platform::FilePath path = platform::JoinPath(home.empty() ? here : home, "ui.znc");
  if (platform::FileExists(path)) return path;
  const platform::FilePath beside = platform::DirectoryOfPath(programPath);
  // This path is returned without a test for existence, so the caller always gets a path to try
  // and to name in its error handling.
  return platform::JoinPath(beside.empty() ? here : beside, "ui.znc");
}

int Main(ZafApplication& app, MessageUi* messageUi) {
  const SiteDataServices& siteData = AppServices().siteData;
  const platform::FilePath programPath(app.argv.empty() ? std::string() : app.argv[0]);

  // 1. The window manager.
  auto* manager = new AppWindowManager();
  app.Kit().SetWindowManager(manager);
  WindowManager = manager;

  // 2. The layout file.
  const platform::FilePath layoutPath = FindLayoutFile(programPath);
  auto storage = std::make_unique<ZafStorage>(layoutPath);
  if (storage->Error()) {
    if (storage->Error() == 2)
      ZafErrorReport("Error", "ui.znc is damaged: " + storage->ErrorText());
    else if (platform::FileExists(layoutPath))
      ZafErrorReport("Error", "ui.znc cannot be read: " + storage->ErrorText());
    else
      ZafErrorReport("Error", "ui.znc could not be found.");
    // The global handles below have not been set yet, so this return needs no reset.
    return -1;
  }
  HandleReset reset;
  UiStorage = storage.get();

  // 3. The persistence with the program's tables.
  auto persistence = std::make_unique<ZafPersistence>(storage.get(), kZafKitData, ProgramObjectTable(),
                                                      kProgramCallbacks, nullptr, nullptr);
  AppPersistence = persistence.get();
  zafDefaultPersistence = AppPersistence;

  // 4.-6. Handles, fonts and colours.
  AppDisplay = zafDisplay;
  ArialFontId = AppDisplay->RegisterFont("arial", 8);
  CourierFontId = AppDisplay->RegisterFont("courier", 8);
  unsigned highlight = ZafDisplay::HighlightColorValue();
  unsigned highlightText = ZafDisplay::HighlightTextColorValue();
  // The packed colour is split from the low byte up: 0x00D77800 gives 0, 120 (0x78) and 215
  // (0xD7).
  HighlightColorId = AppDisplay->ColorRequest(254, highlight & 0xFF, (highlight >> 8) & 0xFF, (highlight >> 16) & 0xFF);
  HighlightTextColorId =
      AppDisplay->ColorRequest(254, highlightText & 0xFF, (highlightText >> 8) & 0xFF, (highlightText >> 16) & 0xFF);

  // 7. The program directory.
  SetProgramDir(programPath);

  // Lives on the stack of Main, so both ways out from here call SetMessageUi(nullptr) before it is
  // destroyed.
  WindowedMessageUi messages;
  SetMessageUi(messageUi ? messageUi : &messages);
  SetPumpEventsHook(PumpKitEvents);
  // The settings must be loaded before the main window is made, because its constructor reads the
  // database mode, the laptop keys and the bar bits from them.
  try {
    // 8. Settings.
    LoadSettings();
    // 9. The main window, maximised.
    auto* main = new MainWindow();
    main->SetMaximized(true);
    ShowWindow(main);
    // 10.-11. Data directories and user channel names.
    if (siteData.initDataDirectories) siteData.initDataDirectories(programPath);
    if (siteData.loadUserChannelNames) siteData.loadUserChannelNames();
    // 12. The reorganization reminder.
    if (!ReorgReminderDone())
      CurrentMessageUi().Message(LangText(LANG_NOTE), LangText(LANG_REORG_REMINDER), false, ICON_INFORMATION);
    // 13. The event loop.
    ZafControl();
  } catch (...) {
    // Shown while the message windows are still set. This way out skips the frees below and
    // SaveSettingsAtExit.
    CurrentMessageUi().Message(LangText(LANG_NOTE), LangText(LANG_ABNORMAL_END), false, ICON_INFORMATION);
    SetMessageUi(nullptr);
    return -1;
  }
  SetMessageUi(nullptr);

  // Normal end.
  AppDisplay->FreeFont(ArialFontId);
  AppDisplay->FreeFont(CourierFontId);
  AppDisplay->FreeColor(HighlightColorId);
  AppDisplay->FreeColor(HighlightTextColorId);
  // The persistence was built on a pointer to the storage, so it goes first.
  persistence.reset();
  storage.reset();
  if (siteData.freeUserChannelNames) siteData.freeUserChannelNames();
  SaveSettingsAtExit();
  return 0;
}
