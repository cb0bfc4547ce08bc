/*
 * Builds the main window with its three bars and turns menu, button and window events into calls
 * on the services of other subsystems. Event looks the code up in kRoutes and runs the method
 * found there; keys and timer ticks are handled before that, and what has no route goes to the
 * kit's window. Many methods first set the global UseSiteDatabase, which tells the service whether
 * to work on the database or on site files, so it must be set before the call. The bars exist for
 * the window's whole life and are only added or subtracted, with their state kept in the settings.
 */
#include "fluvian/shell/windows/MainWindow.h"

#include <algorithm>
#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Help.h"
#include "fluvian/shell/windows/Services.h"
#include "platform/system/PathText.h"

namespace {

// The menu's texts. Items with a hot key in their text get it through SplitHotKey;
// "%s..." marks an entry that opens a window.
constexpr const char* kOpens = "%s...";
// Each row ties a menu entry to a slot of the language table. Slots are shared: 65 serves the
// open, delete and export entries and a tool bar button too, so a changed text shows in all of
// them.
const FormText kMenuTexts[] = {
    {nullptr, LANG_PRODUCT},
    {"MAIN_SITE", 609},
    {"MAIN_CONNECT", 611},
    {"MAIN_ADVANCED", 541},
    {"MAIN_HELP", 548},
    {"MAIN_QUIT", 610},
    {"MAIN_SITE_OPEN", 612},
    {"MAIN_SITE_OPEN_SITE", 65, nullptr, 0, kOpens},
    {"MAIN_SITE_OPEN_DB", 397, nullptr, 0, kOpens},
    {"MAIN_SITE_DEL", 324},
    {"MAIN_SITE_DEL_SITE", 65, nullptr, 0, kOpens},
    {"MAIN_SITE_DEL_DB", 397, nullptr, 0, kOpens},
    {"MAIN_IMPORT", 613},
    {"MAIN_IMPORT_DATABASE", 55},
    {"MAIN_IMPORT_SITE", 63},
    {"MAIN_EXPORT", 357},
    {"MAIN_TO_ASCII_SITE", 65, nullptr, 0, kOpens},
    {"MAIN_TO_ASCII_DB", 397, nullptr, 0, kOpens},
    {"MAIN_CONN_RS232", 614},
    {"MAIN_RS232_FM", 330, nullptr, 0, kOpens},
    {"MAIN_RS232_SAMP", 332, nullptr, 0, kOpens},
    {"MAIN_CONN_MODEM", 517},
    {"MAIN_MODEM_FM", 330, nullptr, 0, kOpens},
    {"MAIN_MODEM_SAMP", 332, nullptr, 0, kOpens},
    {"MAIN_TEMPLATE", 387, nullptr, 0, kOpens},
    {"MAIN_FLOW_SIM", 506, nullptr, 0, kOpens},
    {"MAIN_SHOW_TOOL", 615},
    {"MAIN_SPEED_TOOL", 617},
    {"MAIN_DATA_BASE", 397},
    {"MAIN_SCHEDULE", 598, nullptr, 0, kOpens},
    {"MAIN_HELP_INDEX", -1, nullptr, 0, "Index..."},
    {"MAIN_ABOUT_TAVRO", 53, nullptr, 0, kOpens},
    {"MAIN_DATA_DIRS", 505, nullptr, 0, kOpens},
    {"MAIN_MODEM_REPORT", 635, nullptr, 0, kOpens},
    {"MAIN_LAPTOP", 91},
};

// One row of the tool bar or the database bar: caption, event code and the name of its bitmap.
struct BarButton {
  int slot;  // -1: the text below
  // Used only when slot is negative; nullptr in the rows that take their caption from the language
  // table.
  const char* text;
  int code;
  const char* bitmap;
};

const BarButton kToolBarButtons[] = {
    {330, nullptr, MainWindow::BAR_FLOW_METER, "FLWMETER"},
    {-1, "Pluvent", MainWindow::BAR_RAIN, "RAIN"},
    {-1, "Q1X", MainWindow::BAR_Q1X, "Q1X"},
    {-1, "PDX-I", MainWindow::BAR_PDX1, "PDX1"},
    {-1, "PDX-II", MainWindow::BAR_PDX2, "PDX2_BMP"},
    {330, nullptr, MainWindow::BAR_Q4A, "newQ4A"},
    {442, nullptr, MainWindow::BAR_MODEM, "MODEM"},
    {65, nullptr, MainWindow::OPEN_SITE, "GRAPH"},
};

// BuildDatabaseBar reads the slot without looking at text, so every row here needs a real slot.
const BarButton kDatabaseButtons[] = {
    {67, nullptr, MainWindow::DB_BAR_OPEN, "GRAPH"},
    {68, nullptr, MainWindow::DB_BAR_IMPORT, "YIELD"},
    {356, nullptr, MainWindow::EXPORT_DATABASE, "YIELD_OUT"},
    {64, nullptr, MainWindow::DB_BAR_HELP, "HELP10"},
};

}  // namespace

// The first row with the event's code wins, so a code belongs here once. Several codes may share a
// method, which gets the code as its argument and tells them apart by it where that matters.
const MainWindow::Route MainWindow::kRoutes[] = {
    {RS232_FLOW_METER, &MainWindow::DirectPort},
    {RS232_SAMPLER, &MainWindow::DirectPort},
    {BAR_FLOW_METER, &MainWindow::DirectPort},
    {BAR_Q1X, &MainWindow::DirectPort},
    {BAR_Q4A, &MainWindow::DirectPort},
    {RS232_PDX1, &MainWindow::DirectPort},
    {BAR_PDX1, &MainWindow::DirectPort},
    {RS232_PDX2, &MainWindow::DirectPort},
    {BAR_PDX2, &MainWindow::DirectPort},
    {RS232_RAIN, &MainWindow::RainGauge},
    {BAR_RAIN, &MainWindow::RainGauge},
    {MODEM_FLOW_METER, &MainWindow::Modem},
    {MODEM_SAMPLER, &MainWindow::Modem},
    {BAR_MODEM, &MainWindow::Modem},
    {SPARE_NOT_INSTALLED_1, &MainWindow::NotInstalledCode},
    {SPARE_NOT_INSTALLED_2, &MainWindow::NotInstalledCode},
    {SPARE_NOT_INSTALLED_3, &MainWindow::NotInstalledCode},
    {TEMPLATE, &MainWindow::TemplateModel},
    {EXPORT_SITE, &MainWindow::ExportSites},
    {EXPORT_DATABASE, &MainWindow::ExportSites},
    {FLOW_SIMULATOR, &MainWindow::FlowSimulator},
    {IMPORT_SITE, &MainWindow::ImportToDirectory},
    {SHOW_TOOL_BAR, &MainWindow::ToggleToolBar},
    {OPEN_SITE, &MainWindow::OpenSites},
    {SPARE_OPEN_SITE, &MainWindow::OpenSites},
    {OPEN_DATABASE, &MainWindow::OpenSites},
    {DB_BAR_OPEN, &MainWindow::OpenSites},
    {SHOW_SPEED_BAR, &MainWindow::ToggleSpeedBar},
    {SPEED_STATUS_BUTTON, &MainWindow::SpeedCode},
    {SPEED_TRANSFER_BUTTON, &MainWindow::SpeedCode},
    {SPEED_EVENTS_BUTTON, &MainWindow::SpeedCode},
    {SCHEDULE, &MainWindow::Schedule},
    {LAPTOP_KEYS, &MainWindow::ToggleLaptopKeys},
    {IMPORT_DATABASE, &MainWindow::ImportToDatabase},
    {DB_BAR_IMPORT, &MainWindow::ImportToDatabase},
    {ABOUT, &MainWindow::About},
    {SPARE_ABOUT_1, &MainWindow::About},
    {SPARE_ABOUT_2, &MainWindow::About},
    {SPARE_ABOUT_3, &MainWindow::About},
    {MODEM_REPORT, &MainWindow::ModemReport},
    {DELETE_SITE, &MainWindow::DeleteSites},
    {DELETE_DATABASE, &MainWindow::DeleteSites},
    {DATA_DIRS, &MainWindow::DataDirs},
    {HELP_INDEX, &MainWindow::Help},
    {DB_BAR_HELP, &MainWindow::Help},
    {EV_PROMPT_CANCEL, &MainWindow::ClosePortCode},
    {EV_PASSWORD_CANCEL, &MainWindow::ClosePortCode},
    {EV_EVENTS_CLOSED, &MainWindow::EndSpeed},
    {EV_CURRENT_CLOSED, &MainWindow::EndSpeed},
    {EV_DOWNLOAD_CLOSED, &MainWindow::EndSpeed},
    {EV_SITE_DIR_CLOSED, &MainWindow::RestoreSiteDatabase},
    {EV_MERGE_NAME_CLOSED, &MainWindow::RestoreSiteDatabase},
    {EV_PASSWORD_OK, &MainWindow::PasswordAccepted},
    {EV_NO_PASSWORD, &MainWindow::NoPassword},
    {DATABASE_MODE, &MainWindow::ToggleDatabaseMode},
};

std::span<const FormText> MainWindow::Texts() { return kMenuTexts; }

std::string AboutNotice() {
  return std::string(LangText(LANG_PRODUCT)) + "\n" + LangText(LANG_VERSION) + "\n" + LangText(LANG_NOTICE);
}

// Puts the data directory into the status bar. It does nothing before the main window exists or
// when the layout has no such field.
void ShowDataDirStatus(const platform::FilePath& directory) {
  ZafWindow* main = MainWin();
  if (!main) return;
  if (ZafWindowObject* f = main->GetObject("MAIN_STATUS_VER")) {
    f->SetText(std::string(LangText(LANG_DATA_DIRECTORY)) + ": " + platform::ShownPath(directory).Bytes());
    f->Event(ZafEvent(S_REDISPLAY_DATA));
  }
}

// Needs AppPersistence and loaded settings. All three bars are built here whatever the settings
// say, and only those switched on are added, so a later toggle has a bar ready.
MainWindow::MainWindow() : ZafMDIWindow("MAIN_WIN", *AppPersistence) {
  resecureAfter_ = false;
  ClearActivityFlag();
  ApplyFormTexts(this, kMenuTexts);

  databaseMode_ = GetDatabaseModeSetting();
  UseSiteDatabase = databaseMode_ ? 1 : 0;
  if (ZafWindowObject* item = GetObject("MAIN_DATA_BASE")) item->SetSelected(databaseMode_ != 0);
  LaptopKeysActive = GetLaptopKeysSetting() != 0;
  if (ZafWindowObject* item = GetObject("MAIN_LAPTOP")) item->SetSelected(LaptopKeysActive);

  BuildToolBar();
  // The bits say which bars are on: 1 is the tool bar and 2 the speed bar, so 3 shows both. The
  // database bar is not among them and follows databaseMode_.
  toolBarBits_ = GetToolBarBitsSetting();
  bool tool = BarShown(1);
  if (tool) Add(mainToolBar_);
  if (ZafWindowObject* item = GetObject("MAIN_SHOW_TOOL")) item->SetSelected(tool);

  BuildSpeedBar();
  bool speed = BarShown(2);
  if (speed) Add(speedBar_);
  if (ZafWindowObject* item = GetObject("MAIN_SPEED_TOOL")) item->SetSelected(speed);

  BuildDatabaseBar();
  if (databaseMode_) Add(databaseBar_);

  char status[512];
  std::snprintf(status, sizeof status, "%s      %s", LangText(LANG_NOTICE), LangText(LANG_VERSION));
  if (ZafWindowObject* f = GetObject("MAIN_STATUS_COPY")) f->SetText(status);
  if (ZafWindowObject* f = GetObject("MAIN_STATUS_VER")) f->SetText("");
}

MainWindow::~MainWindow() {
  // The window owns its bars whether they are shown or not. A bar that is shown is subtracted
  // first, so that the child list does not keep a pointer to a deleted object.
  for (ZafWindowObject* bar : {static_cast<ZafWindowObject*>(speedBar_), static_cast<ZafWindowObject*>(databaseBar_),
                               static_cast<ZafWindowObject*>(mainToolBar_)}) {
    if (!bar) continue;
    if (HasChild(bar)) Subtract(bar);
    delete bar;
  }
}

// Makes the bar and its buttons without adding it to the window; the constructor or ToggleBar does
// that.
void MainWindow::BuildToolBar() {
  mainToolBar_ = new ZafToolBar(0, 0, 0, 0);
  mainToolBar_->SetStringID("MAIN_TOOL_BAR");
  for (const BarButton& b : kToolBarButtons) {
    auto* button = new ZafButton(0, 0, 9, 1, b.slot >= 0 ? LangText(b.slot) : b.text, BTN_PUSH, b.code);
    button->SetBitmap(AppPersistence->Bitmap(b.bitmap));
    mainToolBar_->Add(button);
  }
}

void MainWindow::BuildSpeedBar() {
  // A display 640 wide gets a position further left and higher up than larger ones.
  bool small = zafDisplay && zafDisplay->Width() == 640;
  speedBar_ = new ZafWindow(small ? 290 : 320, small ? 2 : 7, 500, 50);
  speedBar_->SetStringID("SPEED_BAR");
  // The columns leave a gap of one between buttons 15 wide: the first covers 1 to 15 and the next
  // starts at 17. The key names must agree with the keys that HandleKey tests.
  const struct {
    int slot;
    const char* key;
    int code;
    int column;
  } buttons[] = {{510, "F7", SPEED_STATUS_BUTTON, 1},
                 {511, "F8", SPEED_TRANSFER_BUTTON, 17},
                 {512, "F9", SPEED_EVENTS_BUTTON, 33}};
  for (const auto& b : buttons) {
    char caption[128];
    // A translated text too long for the buffer is cut, not overrun.
    std::snprintf(caption, sizeof caption, "%s (%s)", LangText(b.slot), b.key);
    speedBar_->Add(new ZafButton(b.column, 1, 15, 1, caption, BTN_PUSH, b.code));
  }
  auto* status = new ZafStatusBar(0, 0, 0, 1);
  status->Add(new ZafPrompt(0, 0, 0, LangText(LANG_USE_RS232)));
  speedBar_->Add(status);
  speedBar_->Add(new ZafBorder);
  speedBar_->Add(new ZafTitle(LangText(LANG_SPEED_GROUP)));
}

void MainWindow::BuildDatabaseBar() {
  bool small = zafDisplay && zafDisplay->Width() == 640;
  databaseBar_ = new ZafWindow(small ? 5 : 20, small ? 2 : 7, 280, small ? 113 : 95);
  databaseBar_->SetStringID("DATABASE_BAR");
  int line = 1;
  for (const BarButton& b : kDatabaseButtons) {
    auto* button = new ZafButton(1, line, 25, 1, LangText(b.slot), BTN_PUSH, b.code);
    button->SetBitmap(AppPersistence->Bitmap(b.bitmap));
    databaseBar_->Add(button);
    line += 2;
  }
  databaseBar_->Add(new ZafBorder);
  databaseBar_->Add(new ZafTitle(LangText(LANG_DATABASE)));
}

// Compares pointers, so it tells whether this very object is in the window now, not whether it has
// been built.
bool MainWindow::HasChild(ZafWindowObject* child) const {
  return std::find(children_.begin(), children_.end(), child) != children_.end();
}

bool MainWindow::ToolBarShown() const { return HasChild(mainToolBar_); }
bool MainWindow::SpeedBarShown() const { return HasChild(speedBar_); }

bool MainWindow::DatabaseBarShown() const {
  // Stricter than the tests for the other two bars: being a child is not enough, the bar must also
  // be visible and shown. Port, modem and speed transfer actions take their choice between
  // database and site files from this answer.
  return databaseBar_ && HasChild(databaseBar_) && databaseBar_->Visible() && databaseBar_->Shown();
}

// Shared by the speed bar's buttons and the function keys. Only a transfer sets UseSiteDatabase;
// status and events leave it as it was.
void MainWindow::RunSpeed(SpeedOperation op) {
  const ConsoleServices& consoles = AppServices().consoles;
  const std::function<void()>& target = op == SPEED_STATUS     ? consoles.speedStatus
                                        : op == SPEED_TRANSFER ? consoles.speedTransfer
                                                               : consoles.speedEvents;
  if (op == SPEED_TRANSFER) UseSiteDatabase = DatabaseBarShown() ? 1 : 0;
  CallService(target);
}

ZafEventType MainWindow::Draw(const ZafEventStruct& event, ZafEventType ccode) {
  return ZafMDIWindow::Draw(event, ccode);
}

void MainWindow::HandleKey(const ZafEventStruct& event) {
  // Acts on the press alone, since reacting to the release as well would run each operation twice.
  if (!event.keyDown) return;
  // The speed keys work only while the speed bar is switched on, which is the case with bits 2 or
  // 3.
  bool speedShown = toolBarBits_ == 2 || toolBarBits_ == 3;
  if (event.key == VK_F1) {
    Help(0);
  } else if (speedShown && (event.key == VK_F1 + 6 || event.key == VK_F1 + 7 || event.key == VK_F1 + 8)) {
    zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
    // VK_F1 + 6 is F7, and the next two are F8 and F9, in the order of the buttons on the speed
    // bar.
    RunSpeed(event.key == VK_F1 + 6 ? SPEED_STATUS : event.key == VK_F1 + 7 ? SPEED_TRANSFER : SPEED_EVENTS);
    zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  }
}

ZafEventType MainWindow::Event(const ZafEventStruct& event) {
  if (event.type == E_KEY) {
    HandleKey(event);
    // The kit's window gets the key too, even when HandleKey has already acted on it.
    return ZafMDIWindow::Event(event);
  }
  // With a speedTick service set, the tick ends here and does not reach the kit's window. Without
  // one it falls through to the code below.
  if (event.type == E_TIMER_TICK && AppServices().consoles.speedTick) {
    AppServices().consoles.speedTick();
    return event.type;
  }
  for (const Route& r : kRoutes) {
    if (r.code == event.type) {
      (this->*r.action)(event.type);
      // The site-browser and merge-name closings answer the kit's continue code.
      if (event.type == EV_SITE_DIR_CLOSED || event.type == EV_MERGE_NAME_CLOSED) return S_CONTINUE;
      return event.type;
    }
  }
  return ZafMDIWindow::Event(event);
}

void MainWindow::DirectPort(int code) {
  // Mode 2 stands for the two PDX1 codes, 3 for the two PDX2 codes and 1 for the rest. BAR_PDX2,
  // for example, gives 3 and leaves UseSiteDatabase alone, while BAR_Q1X gives 1 and sets it from
  // the database bar.
  int mode = (code == RS232_PDX1 || code == BAR_PDX1) ? 2 : (code == RS232_PDX2 || code == BAR_PDX2) ? 3 : 1;
  if (mode == 1) UseSiteDatabase = DatabaseBarShown() ? 1 : 0;
  CallService(AppServices().link.openDirectPortWindow, mode);
}

void MainWindow::RainGauge(int) {
  // The wait cursor covers building the port window; once it is up the user works in it.
  zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
  if (AppServices().consoles.openRainGaugePortWindow) {
    AppServices().consoles.openRainGaugePortWindow();
    zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  } else {
    // Back to normal before the message, so that the user does not meet it under the wait cursor.
    zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
    ShowNotInstalled();
  }
}

void MainWindow::Modem(int) {
  UseSiteDatabase = DatabaseBarShown() ? 1 : 0;
  CallService(AppServices().link.openModemWindow);
}

void MainWindow::NotInstalledCode(int) { ShowNotInstalled(); }
void MainWindow::TemplateModel(int) { CallService(AppServices().programming.openTemplateModelWindow); }

// The site browser serves three tasks chosen by its argument: 0 opens, 1 deletes and 2 exports.
// UseSiteDatabase follows the menu entry here, not the saved mode; RestoreSiteDatabase brings it
// back when the browser's closing event arrives.
void MainWindow::ExportSites(int code) {
  UseSiteDatabase = code == EXPORT_DATABASE ? 1 : 0;
  CallService(AppServices().siteData.openSiteBrowser, 2);
}

void MainWindow::FlowSimulator(int) { CallService(AppServices().flow.openFlowSimulator); }

// Forces site files for the length of the call, then returns to the saved mode.
void MainWindow::ImportToDirectory(int) {
  UseSiteDatabase = 0;
  CallService(AppServices().siteData.importSiteToDirectory);
  UseSiteDatabase = GetDatabaseModeSetting() ? 1 : 0;
}

// The bit is tested before it is added or taken away, so plain arithmetic is enough: with bits 3,
// toggling 2 subtracts the speed bar and leaves 1. Subtracting a bar does not delete it, so it can
// be added again.
void MainWindow::ToggleBar(ZafWindowObject* bar, int bit) {
  if (BarShown(bit)) {
    Subtract(bar);
    toolBarBits_ -= bit;
  } else {
    Add(bar);
    toolBarBits_ += bit;
  }
  SetToolBarBits(toolBarBits_);
}

void MainWindow::ToggleToolBar(int) { ToggleBar(mainToolBar_, 1); }

void MainWindow::OpenSites(int code) {
  // Two codes mean the database, the menu entry and the database bar's button; the other codes
  // routed here mean site files.
  UseSiteDatabase = (code == OPEN_DATABASE || code == DB_BAR_OPEN) ? 1 : 0;
  BusyCursor busy(this);
  CallService(AppServices().siteData.openSiteBrowser, 0);
}

void MainWindow::ToggleSpeedBar(int) { ToggleBar(speedBar_, 2); }

void MainWindow::SpeedCode(int code) {
  BusyCursor busy(this);
  RunSpeed(code == SPEED_STATUS_BUTTON ? SPEED_STATUS : code == SPEED_TRANSFER_BUTTON ? SPEED_TRANSFER : SPEED_EVENTS);
}

void MainWindow::Schedule(int) { CallService(AppServices().consoles.openScheduleWindow); }

// The global takes effect at once, and the same value goes to the settings, from which the
// constructor reads it at the next start.
void MainWindow::ToggleLaptopKeys(int) {
  LaptopKeysActive = !LaptopKeysActive;
  SetLaptopKeys(LaptopKeysActive ? 1 : 0);
}

// Unlike the import to a directory, this leaves UseSiteDatabase at 1 after the call. The closing
// events routed to RestoreSiteDatabase set it back to the saved mode.
void MainWindow::ImportToDatabase(int) {
  UseSiteDatabase = 1;
  CallService(AppServices().siteData.importSiteToDatabase);
}

void MainWindow::About(int) { ShowMessage(AboutNotice(), false, ICON_EXCLAMATION); }
void MainWindow::ModemReport(int) { CallService(AppServices().consoles.openModemReportSetup); }

void MainWindow::DeleteSites(int code) {
  UseSiteDatabase = code == DELETE_DATABASE ? 1 : 0;
  // Held by pointer because only the database case wants the busy cursor, yet it must last until
  // the browser call has returned.
  std::unique_ptr<BusyCursor> busy;
  if (code == DELETE_DATABASE) busy = std::make_unique<BusyCursor>(this);
  CallService(AppServices().siteData.openSiteBrowser, 1);
}

void MainWindow::DataDirs(int) { CallService(AppServices().siteData.openDataDirWindow); }

void MainWindow::Help(int) { ShowHelp(); }

// Passes false rather than resecureAfter_, because the prompt was left without an accepted
// password.
void MainWindow::ClosePortCode(int) {
  // A speed operation's password prompt left: the operation ends and closes the port.
  if (AppServices().consoles.endSpeedOperation)
    AppServices().consoles.endSpeedOperation(false);
  else if (AppServices().link.closePort)
    AppServices().link.closePort();
}

// Runs when one of the speed operation's windows closes. resecureAfter_ tells the service how the
// password step ended; without that service the port is closed directly.
void MainWindow::EndSpeed(int) {
  if (AppServices().consoles.endSpeedOperation)
    AppServices().consoles.endSpeedOperation(resecureAfter_);
  else if (AppServices().link.closePort)
    AppServices().link.closePort();
}

// Reads the saved setting, because the actions before it may have forced UseSiteDatabase either
// way.
void MainWindow::RestoreSiteDatabase(int) { UseSiteDatabase = GetDatabaseModeSetting() ? 1 : 0; }

void MainWindow::PasswordAccepted(int) {
  // Set before the pending operation runs, since EndSpeed reads it when that operation's window
  // closes.
  resecureAfter_ = true;
  if (AppServices().consoles.runPendingSpeedOperation) AppServices().consoles.runPendingSpeedOperation(true);
}

void MainWindow::NoPassword(int) {
  resecureAfter_ = false;
  if (AppServices().consoles.runPendingSpeedOperation) AppServices().consoles.runPendingSpeedOperation(false);
}

// The bar, UseSiteDatabase and the saved setting change together, as RestoreSiteDatabase and
// ImportToDirectory rely on the setting. HasChild guards against adding the bar twice or
// subtracting one that is not there.
void MainWindow::ToggleDatabaseMode(int) {
  databaseMode_ = databaseMode_ ? 0 : 1;
  if (databaseMode_) {
    UseSiteDatabase = 1;
    if (!HasChild(databaseBar_)) Add(databaseBar_);
  } else {
    UseSiteDatabase = 0;
    if (HasChild(databaseBar_)) Subtract(databaseBar_);
  }
  SetDatabaseMode(databaseMode_);
}
