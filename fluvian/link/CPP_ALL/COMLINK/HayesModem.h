#pragma once
// A modem that speaks the Hayes AT command set, over a PortStream.
#include <array>
#include <string>

#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"

// The command strings of one modem type. Every text keeps the width limit of the
// stored record (the size given includes the terminator).
struct ModemDescription {
  static constexpr size_t kNameSize = 40, kAffixSize = 4, kInitSize = 250, kCommandSize = 20, kShortSize = 5;
  std::string name;
  std::string prefix;
  std::string suffix;
  std::string init;
  std::string toneDial;
  std::string pulseDial;
  std::string hangUp;
  std::string reset;
  std::string setRegister;    // printf format with two numbers
  std::string queryRegister;  // printf format with one number
  std::string autoAnswerOn;
  std::string autoAnswerOff;
  std::string answer;
  std::string echoOn;
  std::string echoOff;
  std::string online;
  std::string onHook;
  std::string offHook;
  std::string numericResults;
  std::string verboseResults;
  std::array<std::string, 5> speaker;     // empty: no entry
  std::array<std::string, 10> resultSet;  // empty: no entry
};

extern const ModemDescription HAYES_DEFAULT_DESCRIPTION;

class HayesModem {
 public:
  HayesModem();
  // Not a polymorphic base for deletion: destroyed as part of the object deriving from it.

  virtual int Initialize(PortStream* stream, const ModemDescription* description);
  virtual int SetDialMode(int mode);
  virtual int Dial(const char* number);
  virtual int Redial();
  virtual int HangUp();
  virtual int Reset();
  virtual int AutoAnswerOn();
  virtual int AutoAnswerOff();
  virtual int SendCommand(const char* command, bool withPrefix);
  virtual int SendCommandNoWait(const char* command, bool withPrefix);
  virtual int SetRegister(int reg, int value);
  // The answer text, or nullptr.
  virtual const char* QueryRegister(int reg);
  virtual int SendInitString();
  virtual int EchoOn();
  virtual int EchoOff();
  virtual int Answer();
  virtual int Online();
  virtual int OnHook();
  virtual int OffHook();
  virtual int NumericResults();
  virtual int VerboseResults();
  virtual int SetSpeaker(int level);
  virtual int SetResultSet(int set);
  // Milliseconds left (0: the time ran out, the partial line is in buffer) or negative.
  virtual int ReadLine(char* buffer, int size, int timeoutMs);
  virtual void OnReceive(uint8_t byte);
  virtual int BeforeRead();
  virtual int ComposeCommand(const char* command, bool withPrefix);

  void SetCommandDelay(int ms) { commandDelay_ = ms; }
  void SetExpectedAnswer(const char* answer) { expected_ = answer; }
  bool EchoSeen() const { return echo_ != 0; }
  const char* CommandBuffer() const { return buffer_; }
  PortStream* Stream() const { return stream_; }
  const ModemDescription* Description() const { return description_; }

 protected:
  ~HayesModem() = default;
  int SendBytes(bool wait);
  // Sends one command of the description, with the prefix.
  int SendEntry(const std::string ModemDescription::*entry, bool wait);
  int Pause(int ms);

  int commandDelay_ = 0;
  const char* expected_ = nullptr;
  uint32_t echo_ = 0;
  uint32_t pauseChar_ = '~';
  uint32_t dialMode_ = 0;
  char buffer_[256] = {};
  char lastNumber_[40] = {};
  PortStream* stream_ = nullptr;
  const ModemDescription* description_ = nullptr;
};
