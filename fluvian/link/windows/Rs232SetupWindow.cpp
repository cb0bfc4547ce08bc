/*
 * Opens a COM port at a chosen baud rate, asks the attached instrument what it is and hands the
 * open link on. OK runs Connect, which ends in an error message, a password window (mode 1) or the
 * transfer unit's service (other modes). The password window answers later through events, on
 * which Event opens the logger console or closes the port. loggerType_ links the two halves:
 * Connect passes it to the identification, and Event passes it on to the console.
 */
#include "fluvian/link/windows/Rs232SetupWindow.h"

#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/PasswordWindows.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"

namespace {

const FormText kRs232Texts[] = {
    {nullptr, 384},
    {"RS232_SETUP_BAUD_PROMPT", 470, nullptr, 0, "%s:"},
    {"RS232_SETUP_PORT_PROMPT", 477, nullptr, 0, "%s:"},
    {"RS232_SETUP_OK", 544},
    {"RS232_SETUP_CANCEL", 546},
};

constexpr int kPortCount = 9;

}  // namespace

int DirectBaudPosition(int baud) {
  for (int i = 0; i < 4; ++i)
    if (kDirectBauds[i] == baud) return i;
  return 4;
}

std::span<const FormText> Rs232SetupWindow::Texts() { return kRs232Texts; }

Rs232SetupWindow::Rs232SetupWindow(int mode) : FormWindow("RS232_SETUP_WIN"), mode_(mode) {
  SetTexts(kRs232Texts);
  if (auto* baud = dynamic_cast<ZafComboBox*>(GetObject("RS232_SETUP_BAUD_COMBO"))) {
    // A PDX-I link always runs at 19200 baud.
    baud->SetCurrentIndex(mode == 2 ? 4 : DirectBaudPosition(GetBaudRate()));
    // The disabled list keeps position 4, which Connect still reads and turns into 19200.
    if (mode == 2) baud->SetDisabled(true);
  }
  if (auto* port = dynamic_cast<ZafComboBox*>(GetObject("RS232_SETUP_PORT_COMBO"))) {
    // The layout holds COM 1..COM 4; the rest of the port texts follow to the end of their group.
    for (int slot = LANG_COM_PORTS + 4; port->Count() < kPortCount && LangText(slot)[0]; ++slot) {
      auto* item = new ZafWindowObject(0, 0, 0, 0);
      item->SetText(LangText(slot));
      port->AddItem(item);
    }
    // A saved port outside 0..8 selects position 1, the second entry.
    const int saved = GetComPort();
    port->SetCurrentIndex(saved >= 0 && saved < kPortCount ? saved : 1);
  }
  WindowManager->CenterWindow(this);
}

ZafEventType Rs232SetupWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

void Rs232SetupWindow::Connect() {
  auto* portBox = dynamic_cast<ZafComboBox*>(GetObject("RS232_SETUP_PORT_COMBO"));
  auto* baudBox = dynamic_cast<ZafComboBox*>(GetObject("RS232_SETUP_BAUD_COMBO"));
  // Comes before everything else, so that a link already in use is left alone and no setting
  // changes.
  if (LinkInUseShown()) return;
  const int port = portBox ? portBox->CurrentIndex() : -1;
  if (port < 0 || !ComPortExists(port)) {
    ShowMessage(WithPortReason(LangText(LANG_INVALID_PORT), port), true, ICON_EXCLAMATION);
    return;
  }
  // Takes effect before the baud check and the opening, so the chosen port is kept even if either
  // fails.
  SetDirectPort(port);
  const int position = baudBox ? baudBox->CurrentIndex() : -1;
  // Position 4 is the last entry of kDirectBauds; the check keeps the lookup below inside the
  // table.
  if (position < 0 || position > 4) {
    ShowMessage(LangText(LANG_INVALID_BAUD), true, ICON_EXCLAMATION);
    return;
  }
  const int baud = kDirectBauds[position];
  SetDirectBaud(baud);

  int rc;
  {
    // The inner block ends the busy display and the activity before any message or further window
    // appears.
    BusyBracket busy(this, "RS232_SETUP_STAT", LangText(LANG_WAITING_FOR_LOGGER), false);
    busy.SetResultText(" ");
    ActivityScope activity;
    rc = OpenDirectPort(port, baud, GetCommTimeout());
    if (rc == 0) rc = mode_ == 2 ? IdentifyPdxI() : mode_ == 3 ? IdentifyPdxII() : IdentifyLogger(loggerType_);
  }
  // Without a current link there is nothing to close; with one, the switch below deals with the
  // code and closes the port.
  if (rc != 0 && !CurrentLink()) {
    // The port did not open.
    if (!OpenFailureShown(rc)) ShowErrorMessage(rc, true);
    return;
  }
  switch (rc) {
    case 0:
      // Success leaves the port and this window open; in mode 1 the password window's result event
      // decides what becomes of both.
      if (mode_ == 1)
        ShowWindow(new PasswordWindow(3, true));
      else
        CallService(AppServices().consoles.openTransferUnitWindow, mode_);
      break;
    // Of the failures, only these two close this window too; after the others the user can choose
    // again.
    case 1:
    case 2: {
      ShowErrorMessage(RC_COM_PORT_ERROR, true);
      PostClose(this);
      ClosePort();
      break;
    }
    case 3:
      if (mode_ == 1) ShowMessage(LangText(LANG_UNKNOWN_LOGGER), true, ICON_EXCLAMATION);
      ClosePort();
      break;
    default:
      // Any other code (no response, an unknown instrument) is shown before the port closes.
      ShowErrorMessage(rc, true);
      ClosePort();
      break;
  }
}

ZafEventType Rs232SetupWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_OK:
      Connect();
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      return event.type;
    case EV_PROMPT_CANCEL:
    case EV_PASSWORD_FAILED:
    case EV_PASSWORD_CANCEL: {
      ClosePort();
      PostClose(this);
      return event.type;
    }
    // An instrument without a password goes the same way as a correct entry. The port stays open
    // because the console works on this link.
    case EV_PASSWORD_OK:
    case EV_NO_PASSWORD: {
      PostClose(this);
      CallService(AppServices().consoles.openLoggerConsole, loggerType_, 0);
      return event.type;
    }
    default:
      return FormWindow::Event(event);
  }
}
