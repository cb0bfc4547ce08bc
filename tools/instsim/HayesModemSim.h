#pragma once
// A Hayes modem for tests and demonstrations: command mode with echo and verbose or
// numeric results, dialling with a chosen outcome, the "+++" escape with its guard
// times, answer mode with RING, and an instrument behind it once connected. It runs on
// the process clock: Poll() takes what the computer sent and moves the modem's timers.
#include <cstdint>
#include <map>
#include <string>

#include "tools/instsim/SimLine.h"

namespace instsim {

// What sits behind the modem on the far end of a call.
class SimInstrument {
 public:
  virtual ~SimInstrument() = default;
  virtual void Connected(std::string& reply) { (void)reply; }
  // Bytes from the computer; what the instrument answers goes into reply.
  virtual void Received(const std::string& bytes, std::string& reply) = 0;
  // Called on every Poll while connected, for output the instrument makes on its own.
  virtual void Poll(std::string& reply) { (void)reply; }
  virtual void Disconnected() {}
};

// Answers every byte with itself.
class EchoInstrument : public SimInstrument {
 public:
  void Received(const std::string& bytes, std::string& reply) override { reply += bytes; }
};

enum class DialOutcome { kConnect, kBusy, kNoDialTone, kNoCarrier, kNoAnswer, kSilence };

class HayesModemSim {
 public:
  explicit HayesModemSim(SimLine& line);

  void SetInstrument(SimInstrument* instrument) { instrument_ = instrument; }
  // The outcome of dialling any number without an outcome of its own.
  void SetDialOutcome(DialOutcome outcome) { defaultOutcome_ = outcome; }
  void SetDialOutcome(const std::string& number, DialOutcome outcome) { outcomes_[number] = outcome; }
  // A call comes in: RING every six seconds until it is answered (ATA, or S0 rings)
  // or the caller gives up after ten rings.
  void IncomingCall();
  // The far end hangs up: carrier drops, "NO CARRIER".
  void RemoteHangUp();

  void Poll();

  bool Online() const { return state_ == State::kOnline; }
  bool Connected() const { return connected_; }
  bool Ringing() const { return ringing_; }
  const std::string& LastDialled() const { return lastDialled_; }
  int Register(int n) const { return n >= 0 && n < 100 ? regs_[n] : 0; }

  // Result codes.
  enum Result {
    kOk = 0,
    kConnect = 1,
    kRing = 2,
    kNoCarrier = 3,
    kError = 4,
    kNoDialTone = 6,
    kBusy = 7,
    kNoAnswer = 8
  };

 private:
  enum class State { kCommand, kDialling, kAnswering, kOnline };
  void Reset();
  void CommandByte(uint8_t c, uint32_t now);
  void OnlineBytes(const std::string& bytes, uint32_t now);
  void Execute(const std::string& line, uint32_t now);
  void SendResult(int code);
  void Connect();
  void DropCall(bool report);
  void Timers(uint32_t now);

  SimLine& line_;
  SimInstrument* instrument_ = nullptr;
  DialOutcome defaultOutcome_ = DialOutcome::kConnect;
  std::map<std::string, DialOutcome> outcomes_;

  State state_ = State::kCommand;
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  int regs_[100] = {};
  std::string command_;
  bool connected_ = false;
  std::string lastDialled_;
  DialOutcome pendingOutcome_ = DialOutcome::kConnect;
  uint32_t eventAt_ = 0;  // when dialling or answering completes

  // Escape detection.
  uint32_t lastDataAt_ = 0;
  int plusCount_ = 0;
  uint32_t lastPlusAt_ = 0;

  // Incoming call.
  bool ringing_ = false;
  uint32_t nextRingAt_ = 0;
  uint32_t ringOffAt_ = 0;
  bool dtrSeen_ = true;
};

}  // namespace instsim
