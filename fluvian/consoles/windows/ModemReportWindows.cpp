/*
 * Edits the modem settings and runs the answering side of call-in reporting. The setup window
 * keeps the settings in members and stores them in Ok before it builds the report window, because
 * StartAnswerMode reads them back from the program settings. The report window opens the port in
 * its constructor, so IsStarted has to be asked before it is shown. A timer then polls for calls,
 * and report lines go both to the list and to a temporary file that printing and saving read back.
 * Returning from the report window closes the setup window as well.
 */
#include "fluvian/consoles/windows/ModemReportWindows.h"

#include <unistd.h>

#include <cstdlib>

#include "fluvian/consoles/CallInReportText.h"
#include "fluvian/consoles/windows/TextPrintout.h"
#include "fluvian/link/CallInReport.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/ModemList.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/DataDirectories.h"

namespace {

// The two windows use the same numbers for different things: 10001 is OK in the setup window and
// Print in the report window.
constexpr int EV_SETUP_OK = 10001;
constexpr int EV_SETUP_RETURN = 10002;
constexpr int EV_SETUP_ADVANCED = 10003;
constexpr int EV_SETUP_TYPE = 10004;
constexpr int EV_SETUP_BAUD = 10009;
constexpr int EV_SETUP_PORT = 10010;
constexpr int EV_REPORT_RETURN = 10000;
constexpr int EV_REPORT_PRINT = 10001;
constexpr int EV_REPORT_SAVE = 10002;

// The position in this table is the index in the baud list, both when the saved rate is selected
// and when a choice is read back.
constexpr int kBauds[] = {1200, 2400, 4800, 9600, 14400, 19200};

// The last row names no control and only gives ESC the same event as F4.
const FormText kSetupTexts[] = {
    {nullptr, 518},
    {"MODEM_SETUP_GROUP", 525},
    {"MODEM_SETUP_TYPE_LBL", 442, nullptr, 0, "%s:"},
    {"MODEM_SETUP_BAUD_LBL", 470, nullptr, 0, "%s:"},
    {"MODEM_SETUP_PORT_LBL", 477, nullptr, 0, "%s:"},
    {"MODEM_SETUP_OK_BUTT", 544, "F3", EV_SETUP_OK},
    {"MODEM_SETUP_CANCEL_BUTT", 546, "F4", EV_SETUP_RETURN},
    {"MODEM_SETUP_ADV_BUTT", 541, "F5", EV_SETUP_ADVANCED},
    {nullptr, -1, "ESC", EV_SETUP_RETURN},
};

const FormText kReportTexts[] = {
    {nullptr, 635},
    {"MODEM_REPORT_STATUS", 398},
    {"MODEM_REPORT_CANCEL", 546},
    {"MODEM_REPORT_PRINT", 333},
    {"MODEM_REPORT_SAVE", 581},
};

}  // namespace

std::span<const FormText> ModemSetupWindow::Texts() { return kSetupTexts; }
std::span<const FormText> ModemReportWindow::Texts() { return kReportTexts; }

ModemSetupWindow::ModemSetupWindow(int mode) : FormWindow("MODEM_SETUP_WIN"), mode_(mode) {
  timeoutSecs_ = GetCommTimeout();
  initString_ = GetModemInit();
  SetTexts(kSetupTexts);

  modemBaud_ = GetModemBaud();
  if (auto* baud = Get<ZafComboBox>("MODEM_SETUP_BAUD")) {
    // A saved rate that is not in the table selects index 1, 2400 baud.
    int at = 1;
    for (int i = 0; i < 6; ++i)
      if (kBauds[i] == modemBaud_) at = i;
    baud->SetCurrentIndex(at);
  }
  if (auto* port = Get<ZafComboBox>("MODEM_SETUP_PORT")) {
    // Continues after the names the list already holds: with four items it starts at
    // LANG_COM_PORTS + 4. The first null or empty slot ends it.
    for (int slot = LANG_COM_PORTS + port->Count(); LanguageTable[slot] && *LanguageTable[slot]; ++slot)
      port->AddItem(new ZafButton(0, 0, 19, 1, LangText(slot), BTN_FLAT, EV_SETUP_PORT));
    modemPort_ = GetModemPort();
    if (modemPort_ < 0 || modemPort_ > 8) modemPort_ = 0;
    port->SetCurrentIndex(modemPort_);
  }
  LoadModemList();
  if (auto* type = Get<ZafComboBox>("MODEM_SETUP_TYPE")) {
    for (const ModemEntry& m : Modems.Entries())
      type->AddItem(new ZafButton(0, 0, 30, 1, m.name, BTN_FLAT, EV_SETUP_TYPE));
    if (Modems.Count() > 0) {
      modemType_ = GetModemType();
      if (modemType_ < 0 || modemType_ >= Modems.Count()) modemType_ = 1;
      type->SetCurrentIndex(modemType_);
    }
  }
  if (WindowManager) WindowManager->CenterWindow(this);
}

ZafEventType ModemSetupWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

// Choosing a modem replaces the init string with the one from the modem list, cut to
// kModemInitMax, so a string set earlier through the advanced page is overwritten. An index
// outside the list leaves it as it was.
void ModemSetupWindow::TypeChanged() {
  auto* type = Get<ZafComboBox>("MODEM_SETUP_TYPE");
  if (!type) return;
  modemType_ = type->CurrentIndex();
  if (modemType_ >= 0 && modemType_ < Modems.Count())
    initString_ = Modems.Entries()[size_t(modemType_)].init.substr(0, kModemInitMax);
}

// Index 4, for example, gives 14400; a missing list or an index outside the table gives 9600.
void ModemSetupWindow::BaudChanged() {
  auto* baud = Get<ZafComboBox>("MODEM_SETUP_BAUD");
  int at = baud ? baud->CurrentIndex() : -1;
  modemBaud_ = at >= 0 && at < 6 ? kBauds[at] : 9600;
}

void ModemSetupWindow::PortChanged() {
  if (auto* port = Get<ZafComboBox>("MODEM_SETUP_PORT")) modemPort_ = port->CurrentIndex();
}

// Nothing is saved until the port is known to exist. Mode 0 ends after saving; otherwise the
// report window must have started before it is opened.
void ModemSetupWindow::Ok() {
  if (!ComPortExists(modemPort_)) {
    ShowMessage(WithPortReason(LangText(LANG_INVALID_PORT), modemPort_), true, ICON_EXCLAMATION);
    return;
  }
  SaveModemSettings(modemType_, modemBaud_, modemPort_, initString_, timeoutSecs_);
  if (mode_ == 0) {
    PostClose(this);
    return;
  }
  auto* report = new ModemReportWindow();
  if (report->IsStarted() && zafEventManager) {
    OpenWindow(report);
    return;
  }
  // The report was never opened, so it is deleted here; its destructor closes the port and removes
  // its temporary file.
  delete report;
  // A port gone since the check was refused as the check refuses one: this window stays
  // for another port. Any other failure to answer ends modem reporting.
  if (LastPortOpenFailure().empty()) PostClose(this);
}

ZafEventType ModemSetupWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_SETUP_OK:
      Ok();
      return event.type;
    case EV_SETUP_RETURN:
    case EV_MODEM_REPORT_CLOSED:
      PostClose(this);
      return event.type;
    case EV_SETUP_ADVANCED:
      // The pointers lead to this window's own members, so what is written through them reaches
      // the saved settings only through Ok.
      CallService(AppServices().link.openModemAdvanced, modemPort_, &initString_, &timeoutSecs_);
      return event.type;
    case EV_SETUP_TYPE:
      TypeChanged();
      return event.type;
    case EV_SETUP_BAUD:
      BaudChanged();
      return event.type;
    case EV_SETUP_PORT:
      PortChanged();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

ModemReportWindow::ModemReportWindow() : FormWindow("MODEM_REPORT_WIN") {
  SetTexts(kReportTexts);
  for (const char* name : {"MODEM_REPORT_CANCEL", "MODEM_REPORT_PRINT", "MODEM_REPORT_SAVE"}) {
    ZafWindowObject* b = GetObject(name);
    if (b) SetButtonCaption(b, b->Text());
  }
  entryNumber_ = 0;
  // A failure is kept in startResult_: the timer then stays off and IsStarted tells the opener not
  // to show the window.
  startResult_ = StartAnswerMode();

  // The stored reports go to a private file of this window's own in the site data
  // directory, removed when the window closes.
  platform::FilePath dir;
  GetSiteDataDir(dir);
  std::string pattern =
      ((dir.empty() ? platform::FilePath(".") : dir) / platform::FilePath("REPORT.TMP.XXXXXX")).Utf8();
  // mkstemp replaces the six X's in place, so afterwards pattern holds the name of the file it
  // made.
  int fd = ::mkstemp(pattern.data());
  if (fd >= 0) {
    reportFile_ = ::fdopen(fd, "w+");
    // The path is kept only once the stream is open. Until then the destructor knows nothing of
    // the file, so a failed fdopen has to close and unlink it here.
    if (reportFile_)
      reportPath_ = platform::FilePath(pattern);
    else {
      ::close(fd);
      ::unlink(pattern.c_str());
    }
  }
  // Without the file reports are still listed, but printing and saving do nothing.
  if (!reportFile_) ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
  if (startResult_ == 0) StartTimer(500);
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Answer mode has to be stopped through the link before ClosePort.
ModemReportWindow::~ModemReportWindow() {
  if (startResult_ == 0 && CurrentLink()) CurrentLink()->StopAnswerMode();
  ClosePort();
  if (reportFile_) std::fclose(reportFile_);
  if (!reportPath_.empty()) ::unlink(reportPath_.c_str());
}

// Returns 0 or 1 instead of the link's own code, which is dealt with here.
int ModemReportWindow::StartAnswerMode() {
  const int baud = GetModemBaud(), timeout = GetCommTimeout(), port = GetModemPort();
  const std::string init = GetModemInit();
  BeginActivity();
  int result;
  {
    BusyCursor busy(this);
    // The link puts "AT" in front of the init string itself.
    result = OpenAnswerPort(port, baud, init.size() > 2 ? init.substr(2) : std::string(), timeout);
  }
  EndActivity();
  if (result != 0) {
    if (!OpenFailureShown(result)) ShowErrorMessage(result, true);
    return 1;
  }
  return 0;
}

// The list and the file are filled independently, so reports are still stored when the list is
// missing and still listed when the file is.
void ModemReportWindow::AddLines(const std::vector<std::string>& lines) {
  auto* list = Get<ZafVtList>("MODEM_REPORT_TEXT");
  for (const std::string& text : lines) {
    if (list) {
      auto* line = new ZafWindowObject(0, 0, 80, 1);
      line->SetText(text);
      list->Add(line);
    }
    if (reportFile_) {
      // StoredText reads through this same stream, and C requires a reposition between reading and
      // writing.
      std::fseek(reportFile_, 0, SEEK_END);
      std::fputs((text + "\n").c_str(), reportFile_);
    }
  }
  if (reportFile_) std::fflush(reportFile_);
  if (list) list->SetCurrentIndex(list->Count() - 1);
}

// A report that can't be read, or a link that is gone, still leaves an error entry in the list and
// the file.
void ModemReportWindow::ReadReport() {
  SetChildText("MODEM_REPORT_STATUS", LangText(LANG_READING_DATA));
  CallInReport report;  // every caller starts from an empty record
  int eventCount = 0;
  if (CurrentLink() && CurrentLink()->ReadCallInReport(report, eventCount) == 0)
    AddLines(FormatCallInReport(report, eventCount, entryNumber_));
  else
    AddLines(CallInErrorEntry(entryNumber_));
  SetChildText("MODEM_REPORT_STATUS", LangText(LANG_WAITING_FOR_LOGGER));
}

// Leaves the stream at its end again; without a file the text is empty.
std::string ModemReportWindow::StoredText() {
  if (!reportFile_) return {};
  std::string text;
  std::fflush(reportFile_);
  std::rewind(reportFile_);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, reportFile_)) > 0;) text.append(buf, n);
  std::fseek(reportFile_, 0, SEEK_END);
  return text;
}

ZafEventType ModemReportWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_TIMER_TICK:
      if (startResult_ == 0) {
        ZafTimer* timer = Timer();
        // The timer is off while a report is read, so no tick starts a second read in the middle
        // of the first.
        if (timer) timer->SetState(TIMER_OFF);
        if (CurrentLink() && CurrentLink()->CallComing()) ReadReport();
        if (timer) timer->SetState(TIMER_ON);
      }
      return event.type;
    case EV_REPORT_RETURN:
      PostClose(this);
      Post(EV_MODEM_REPORT_CLOSED);
      return event.type;
    case EV_REPORT_PRINT: {
      if (!reportFile_) return event.type;
      std::string text;
      // Stored lines end in LF alone; the printout gets CR LF, while saving passes the text on
      // unchanged.
      for (char c : StoredText()) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
      PrintConsoleText(this, "Modem Reporting", text, false);
      return event.type;
    }
    case EV_REPORT_SAVE:
      if (reportFile_) SaveConsoleText(this, "Event files (%s)", ".evt", StoredText());
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
