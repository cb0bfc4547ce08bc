#pragma once
// Dialling an instrument: "MODEM_WIN" (modem type, speed, port and number; dial goes on
// to the password window and the logger console), the phone book "PHONE_WIN" over
// phones.dat, and the advanced settings "MODEM_SETUP_ADV_WIN" (init string, time-out).
#include <span>
#include <string>

#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/windows/WindowPattern.h"

// The modem baud table: list positions 0..5.
inline constexpr int kModemBauds[] = {1200, 2400, 4800, 9600, 14400, 19200};

class ModemWindow : public FormWindow {
 public:
  enum : int {
    PHONE_BOOK = 10000,
    DIAL = 10001,
    RETURN = 10002,
    ADVANCED = 10003,
    TYPE = 10004,
    BAUD = 10009,
    PORT = 10010,
    SAVE = 10011,
    HELP = 10024
  };
  ModemWindow();
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;

  const std::string& InitString() const { return initString_; }
  int ModemPort() const { return modemPort_; }
  int ModemBaud() const { return modemBaud_; }

 private:
  void TypeChanged();
  void BaudChanged();
  void PortChanged();
  void ShowNumber();
  // The typed number when valid (kept), else the last one shown again and false.
  bool TakeNumber();
  void Save();
  void Dial();

  std::string modemName_, initString_;
  int modemType_ = 0, modemBaud_ = 9600, modemPort_ = 0, timeoutSecs_ = 60;
  LoggerType loggerType_ = 0;
  std::string phoneNumber_, phoneDescription_;
};

// The phone book; OK picks the selected entry into the opener's strings and stores every
// row's edits.
class PhoneBookWindow : public FormWindow {
 public:
  enum : int { SAVE = 10007, CANCEL = 10008 };
  static constexpr int kRows = 10;
  PhoneBookWindow(std::string* number, std::string* description);
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;
  // True when every row was valid (phones.dat is rewritten either way).
  bool SaveSelection();

 private:
  std::string* number_;
  std::string* description_;
  int count_ = 0;
};

class ModemAdvancedWindow : public FormWindow {
 public:
  enum : int { SAVE = 10005, CANCEL = 10006 };
  ModemAdvancedWindow(int port, std::string* initString, int* timeoutSecs);
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void Save();
  std::string* initString_;
  int* timeoutSecs_;
};
