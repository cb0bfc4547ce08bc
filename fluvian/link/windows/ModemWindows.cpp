/*
 * Collects the settings for a modem call, dials, and takes the user on to the logger console.
 * ModemWindow loads the stored settings into its members, list events update those members, and
 * Dial saves them, opens the port and identifies the logger before the password window opens. The
 * password window's outcome comes back as an event that either opens the console or closes the
 * port. The phone book and advanced windows write through pointers into ModemWindow's own strings
 * and time-out, so ModemWindow has to outlive them.
 */
#include "fluvian/link/windows/ModemWindows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/ModemList.h"
#include "fluvian/link/PhoneBook.h"
#include "fluvian/link/windows/PasswordWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"

namespace {

// The event codes in these rows are the ones ModemWindow::Event switches on, so a row and its case
// must change together.
const FormText kModemTexts[] = {
    {nullptr, 518},
    {"MODEM_GROUP", 525},
    {"MODEM_PHONE_GROUP", 526},
    {"MODEM_TYPE_LBL", 442, nullptr, 0, "%s:"},
    {"MODEM_BAUD_LBL", 470, nullptr, 0, "%s:"},
    {"MODEM_PORT_LBL", 477, nullptr, 0, "%s:"},
    {"MODEM_NUM_LBL", 520},
    {"MODEM_DESC_LBL", 521},
    {"MODEM_PHONE_BUTT", 542, "F6", ModemWindow::PHONE_BOOK},
    {"MODEM_DIAL_BUTT", 540, "F7", ModemWindow::DIAL},
    {"MODEM_CANCEL_BUTT", 546, "ESC", ModemWindow::RETURN},
    {"MODEM_ADV_BUTT", 541, "F8", ModemWindow::ADVANCED},
    {"MODEM_SAVE_BUTT", 581, "F9", ModemWindow::SAVE},
    {"MODEM_HELP_BUTT", 548, "F1", ModemWindow::HELP},
};

const FormText kPhoneTexts[] = {
    {nullptr, 524}, {"PHONE_LBL", 520}, {"PHONE_DESC", 521}, {"PHONE_SAVE_BUTT", 544}, {"PHONE_CANCEL_BUTT", 546},
};

const FormText kAdvancedTexts[] = {
    {nullptr, 522},
    {"MODEM_SETUP_ADV_STRING_LBL", 519},
    {"MODEM_SETUP_ADV_COM_LBL", 477},
    {"MODEM_SETUP_ADV_TIMEOUT_LBL", 523},
    {"MODEM_SETUP_ADV_TIMEOUT_UN", 516},
    {"MODEM_SETUP_ADV_SAVE_BUTT", 544},
    {"MODEM_SETUP_ADV_CANCEL_BUTT", 546},
};

// Gives null when the control is missing or is not a combo box, so callers test the result before
// using it.
ZafComboBox* Combo(ZafWindow* window, const char* name) { return dynamic_cast<ZafComboBox*>(window->GetObject(name)); }

// Every item of one list carries the same code, TYPE or PORT, so the code tells which list changed
// and the handler reads the position from CurrentIndex.
void AddItem(ZafComboBox* box, const std::string& text, int code) {
  auto* item = new ZafWindowObject(0, 0, 0, 0);
  item->SetText(text);
  item->SetValue(code);
  box->AddItem(item);
}

// Rows count from 1: RowName(3, "_DESC") gives "PHONE_NUM_3_DESC", and an empty suffix names the
// number field itself.
std::string RowName(int n, const char* suffix) {
  char name[40];
  std::snprintf(name, sizeof name, "%s%d%s", "PHONE_NUM_", n, suffix);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::span<const FormText> ModemWindow::Texts() { return kModemTexts; }

// The members are loaded first because ShowNumber and the list selections below read them.
ModemWindow::ModemWindow() : FormWindow("MODEM_WIN") {
  modemType_ = GetModemType();
  modemBaud_ = GetModemBaud();
  modemPort_ = GetModemPort();
  initString_ = GetModemInit();
  timeoutSecs_ = GetCommTimeout();
  phoneNumber_ = GetLastPhoneNumber();
  phoneDescription_ = GetLastPhoneDescription();
  SetTexts(kModemTexts);
  ShowNumber();

  // A stored 9600 selects position 3; a speed that is not in kModemBauds selects position 0.
  if (ZafComboBox* baud = Combo(this, "MODEM_BAUD")) {
    int position = 0;
    for (int i = 0; i < 6; ++i)
      if (kModemBauds[i] == modemBaud_) {
        position = i;
        break;
      }
    baud->SetCurrentIndex(position);
  }
  if (ZafComboBox* port = Combo(this, "MODEM_PORT")) {
    // Stops at nine items or at the first empty language text, whichever comes first, which
    // matches the range 0 to 8 checked below.
    for (int slot = LANG_COM_PORTS + 4; port->Count() < 9 && LangText(slot)[0]; ++slot)
      AddItem(port, LangText(slot), PORT);
    if (modemPort_ < 0 || modemPort_ > 8) modemPort_ = 0;
    port->SetCurrentIndex(modemPort_);
  }
  // Has to run before the type list is filled, since Modems supplies both the names and the count
  // that bounds modemType_.
  LoadModemList();
  if (ZafComboBox* type = Combo(this, "MODEM_TYPE")) {
    for (const ModemEntry& entry : Modems.Entries()) AddItem(type, entry.name, TYPE);
    if (Modems.Count() > 0) {
      // A stored type outside the list falls back to the second entry, or to the first when it is
      // the only one: type 7 with five modems becomes 1.
      if (modemType_ < 0 || modemType_ >= Modems.Count()) modemType_ = Modems.Count() > 1 ? 1 : 0;
      type->SetCurrentIndex(modemType_);
      // Only the name is taken from the entry. The saved init string stays in force until the user
      // picks another type.
      modemName_ = Modems.Entries()[size_t(modemType_)].name.substr(0, 50);
    }
  }
  WindowManager->CenterWindow(this);
}

ZafEventType ModemWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(2); }

// Picking a type replaces the init string, including one edited in the advanced window. Without a
// valid position the name and init string stay as they were, and the constructor maps an
// out-of-range type back into the list when the window is next opened.
void ModemWindow::TypeChanged() {
  ZafComboBox* type = Combo(this, "MODEM_TYPE");
  modemType_ = type ? type->CurrentIndex() : -1;
  if (modemType_ >= 0 && modemType_ < Modems.Count()) {
    const ModemEntry& entry = Modems.Entries()[size_t(modemType_)];
    modemName_ = entry.name.substr(0, kModemInitMax);
    initString_ = entry.init.substr(0, kModemInitMax);
  }
}

void ModemWindow::BaudChanged() {
  ZafComboBox* baud = Combo(this, "MODEM_BAUD");
  const int position = baud ? baud->CurrentIndex() : -1;
  modemBaud_ = position >= 0 && position < 6 ? kModemBauds[position] : 9600;
}

// The list position is itself the port number, counted from 0, so position 2 is the port that the
// advanced window shows as "COM 3".
void ModemWindow::PortChanged() {
  if (ZafComboBox* port = Combo(this, "MODEM_PORT")) modemPort_ = port->CurrentIndex();
}

void ModemWindow::ShowNumber() {
  SetChildText("MODEM_NUM", phoneNumber_);
  SetChildText("MODEM_DESC", phoneDescription_);
}

// Both Dial and the save button pass through here before Save, so a refused number is not stored.
// The description is not read from its field; it changes only through the phone book.
bool ModemWindow::TakeNumber() {
  ZafWindowObject* field = GetObject("MODEM_NUM");
  const std::string typed = field ? field->Text() : std::string();
  if (!IsValidPhoneNumber(typed)) {
    SetChildText("MODEM_NUM", phoneNumber_);
    ShowMessage(LangText(LANG_INVALID_CHOICE_2), true, ICON_EXCLAMATION);
    return false;
  }
  phoneNumber_ = typed.substr(0, kPhoneNumberMax);
  return true;
}

void ModemWindow::Save() {
  SaveModemDialSettings(modemType_, modemBaud_, modemPort_, initString_, timeoutSecs_, phoneNumber_, phoneDescription_);
}

// Checks the port, the link and the number in that order, and returns with the window still open
// if one of them fails. After that the settings are saved, so they are kept even when the call
// itself does not succeed.
void ModemWindow::Dial() {
  if (!ComPortExists(modemPort_)) {
    ShowMessage(WithPortReason(LangText(LANG_MODEM_NOT_FOUND), modemPort_), true, ICON_EXCLAMATION);
    return;
  }
  if (LinkInUseShown()) return;
  if (!TakeNumber()) return;
  Save();
  int rc;
  {
    // The scope ends before the password window or an error message opens.
    ActivityScope activity;
    // The link puts "AT" in front of the init string itself.
    const std::string init = initString_.size() >= 2 ? initString_.substr(2) : std::string();
    // An init string "ATE0" arrives here as "E0", and one shorter than two characters as an empty
    // string.
    rc = OpenModemPort(modemPort_, modemBaud_, modemName_, init, phoneNumber_, timeoutSecs_);
    // Runs only on an open port. The logger type found here is kept in loggerType_ to choose the
    // console once the password step is over.
    if (rc == 0) rc = IdentifyLogger(loggerType_);
  }
  if (rc == 0) {
    // The port and this window both stay open, because the outcome of the password window is
    // handled in Event.
    OpenWindow(new PasswordWindow(3, true));
    return;
  }
  // The general message is left out when OpenFailureShown has already dealt with the code, so the
  // user sees one message. The port is closed whether opening or identifying failed.
  if (!OpenFailureShown(rc)) ShowErrorMessage(rc, true);
  PostClose(this);
  ClosePort();
}

// Handles the codes of the window's own controls as well as the EV_ results that the phone book
// and password windows post when they finish.
ZafEventType ModemWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case PHONE_BOOK:
      OpenWindow(new PhoneBookWindow(&phoneNumber_, &phoneDescription_));
      ShowNumber();
      return event.type;
    case DIAL:
      Dial();
      return event.type;
    case RETURN:
      PostClose(this);
      return event.type;
    case ADVANCED:
      // The window gets the addresses of the members, so a save there changes what the next Dial
      // or Save uses.
      OpenWindow(new ModemAdvancedWindow(modemPort_, &initString_, &timeoutSecs_));
      return event.type;
    case TYPE:
      TypeChanged();
      return event.type;
    case BAUD:
      BaudChanged();
      return event.type;
    case PORT:
      PortChanged();
      return event.type;
    case SAVE:
      // A refused number leaves the window open with the last good number shown again.
      if (TakeNumber()) {
        Save();
        PostClose(this);
      }
      return event.type;
    case HELP:
      return event.type;
    // Access is granted, either by a matching password or because none is needed. The port is left
    // open for the console.
    case EV_PASSWORD_OK:
    case EV_NO_PASSWORD: {
      PostClose(this);
      // A Q5A reports no carrier; its console does not check it.
      const InstrumentModel* model = FindInstrumentModel(loggerType_);
      // The result is 0 only for a known model whose modemCarrierCheck is false; a logger type
      // with no model entry gets 1.
      const int carrierCheck = model && !model->modemCarrierCheck ? 0 : 1;
      CallService(AppServices().consoles.openLoggerConsole, loggerType_, carrierCheck);
      return event.type;
    }
    // The user was not let in, so the port that Dial left open is closed here.
    case EV_PROMPT_CANCEL:
    case EV_PASSWORD_FAILED:
    case EV_PASSWORD_CANCEL:
      ClosePort();
      PostClose(this);
      return event.type;
    // The phone book has already written the chosen entry into phoneNumber_ and phoneDescription_;
    // only the fields need refreshing.
    case EV_PHONE_CHOSEN:
      ShowNumber();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> PhoneBookWindow::Texts() { return kPhoneTexts; }

// Both pointers belong to the opener and are written when the selection is saved. count_ keeps the
// full number of entries read, which may exceed the ten rows shown; SaveSelection needs it to keep
// the rest.
PhoneBookWindow::PhoneBookWindow(std::string* number, std::string* description)
    : FormWindow("PHONE_WIN"), number_(number), description_(description) {
  SetTexts(kPhoneTexts);
  std::vector<PhoneEntry> entries;
  ReadPhoneBook(entries);
  count_ = int(entries.size());
  for (int n = 1; n <= count_ && n <= kRows; ++n) {
    SetChildText(RowName(n, "").c_str(), entries[size_t(n - 1)].number);
    SetChildText(RowName(n, "_DESC").c_str(), entries[size_t(n - 1)].description);
  }
  WindowManager->CenterWindow(this);
}

ZafEventType PhoneBookWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

// Works in two passes: the first copies the selected row to the opener, the second checks the
// shown rows and merges them into the stored book. The result is also false when the file could
// not be written.
bool PhoneBookWindow::SaveSelection() {
  auto text = [this](int n, const char* suffix) {
    ZafWindowObject* o = GetObject(RowName(n, suffix));
    return o ? o->Text() : std::string();
  };
  const int rows = std::min(count_, kRows);
  for (int n = 1; n <= rows; ++n) {
    ZafWindowObject* button = GetObject(RowName(n, "_BUTT"));
    // Only the first selected row counts. If its fields are invalid the opener's strings stay
    // unchanged, and the second pass reports the row.
    if (!button || !button->Selected()) continue;
    if (IsValidPhoneNumber(text(n, "")) && IsPhoneBookField(text(n, "_DESC"))) {
      *number_ = text(n, "").substr(0, kPhoneNumberMax);
      *description_ = text(n, "_DESC").substr(0, kPhoneDescriptionMax);
    }
    break;
  }
  // The book is read again so that entries without a row keep their stored values: with 14
  // entries, rows 1 to 10 are replaced and 11 to 14 go back unchanged. The resize to count_ keeps
  // every index used below in range.
  std::vector<PhoneEntry> stored;
  ReadPhoneBook(stored);
  stored.resize(size_t(count_));
  bool valid = true;
  for (int n = 1; n <= rows; ++n) {
    const std::string number = text(n, ""), description = text(n, "_DESC");
    // A field that would break the file's lines is refused like a bad number.
    if (IsValidPhoneNumber(number) && IsPhoneBookField(description)) {
      stored[size_t(n - 1)] = {number.substr(0, kPhoneNumberMax), description.substr(0, kPhoneDescriptionMax)};
    } else {
      // A refused row keeps its stored entry and the loop goes on, so each bad row gets its own
      // message ending in its number.
      char message[300];
      std::snprintf(message, sizeof message, "%s: %d", LangText(LANG_INVALID_CHOICE_2), n);
      ShowMessage(message, true, ICON_EXCLAMATION);
      valid = false;
    }
  }
  // When the book may not be written, the edits are dropped without a message and the result
  // depends on the rows alone.
  if (!PhoneBookMayBeWritten(stored)) return valid;
  // Cleared so that an error left by an earlier call is not reported as the reason for this
  // failure.
  errno = 0;
  if (!WritePhoneBook(stored)) {
    ShowFileError(RC_FILE_OPEN_ERROR, PhoneBookPath(), errno ? std::strerror(errno) : "it could not be replaced");
    return false;
  }
  return valid;
}

ZafEventType PhoneBookWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case SAVE:
      // On false the window stays open so that the rows can be corrected.
      if (SaveSelection()) {
        PostClose(this);
        // Posted even when no row was selected; the opener then shows its unchanged number again.
        Post(EV_PHONE_CHOSEN);
      }
      return event.type;
    case CANCEL:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> ModemAdvancedWindow::Texts() { return kAdvancedTexts; }

// The port is only displayed, while the init string and time-out are edited in place through the
// opener's pointers.
ModemAdvancedWindow::ModemAdvancedWindow(int port, std::string* initString, int* timeoutSecs)
    : FormWindow("MODEM_SETUP_ADV_WIN"), initString_(initString), timeoutSecs_(timeoutSecs) {
  SetTexts(kAdvancedTexts);
  for (const char* hidden :
       {"MODEM_SETUP_ADV_ADDR_LBL", "MODEM_SETUP_ADV_ADDR", "MODEM_SETUP_ADV_IRQ_LBL", "MODEM_SETUP_ADV_IRQ"})
    if (ZafWindowObject* o = GetObject(hidden)) o->SetVisible(false);
  SetChildText("MODEM_SETUP_ADV_IRQ", "Not Used");
  SetChildText("MODEM_SETUP_ADV_STRING", *initString_);
  char com[16];
  // Ports count from 0 inside the program and from 1 on screen, so port 0 reads "COM 1".
  std::snprintf(com, sizeof com, "COM %d", port + 1);
  SetChildText("MODEM_SETUP_ADV_COM", com);
  if (auto* timeout = dynamic_cast<ZafInteger*>(GetObject("MODEM_SETUP_ADV_TIMEOUT")))
    timeout->SetIntValue(*timeoutSecs_);
  WindowManager->CenterWindow(this);
}

ZafEventType ModemAdvancedWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

// Updates the opener's values and stores them at once, so they persist even if the modem window is
// then left without saving. A time-out that cannot be read as a number keeps its old value.
void ModemAdvancedWindow::Save() {
  if (ZafWindowObject* init = GetObject("MODEM_SETUP_ADV_STRING")) *initString_ = init->Text().substr(0, kModemInitMax);
  long seconds = 0;
  if (auto* timeout = dynamic_cast<ZafInteger*>(GetObject("MODEM_SETUP_ADV_TIMEOUT"));
      timeout && timeout->IntValue(seconds))
    *timeoutSecs_ = int(seconds);
  SaveModemInit(*initString_, *timeoutSecs_);
}

ZafEventType ModemAdvancedWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case SAVE:
      Save();
      PostClose(this);
      return event.type;
    // Nothing has been written through the pointers yet, so closing is enough to drop the edits.
    case CANCEL:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
