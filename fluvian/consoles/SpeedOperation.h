#pragma once
// The main window's speed operations (status F7, transfer F8, events F9): connect on the
// saved port, identify the instrument after it has settled, ask for the password, then
// open the result window; when that closes, security goes back on where it was switched
// off and the port is closed. Driven by the main window's ticks and events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fluvian/shell/InstrumentModels.h"

class SecuritySession;

class SpeedOperation {
 public:
  enum Op : int { EVENTS = 0, STATUS = 1, TRANSFER = 2 };
  // Identifying: the instrument is being asked who it is, or the user is being told that
  // it could not be; ticks that come meanwhile (the link and message windows serve the
  // queue) find nothing to do.
  enum class State { Idle, Connecting, Identifying, AskingPassword, Running };
  // The windows the operation opens.
  struct Windows {
    std::function<void()> password;
    std::function<void(const std::string& reply)> events;
    std::function<void(LoggerType type)> current;
    // False when the download window is not installed.
    std::function<bool(LoggerType type)> download;
    // Brackets each step that may wait on the instrument (on, then off).
    std::function<void(bool on)> busy;
  };
  static constexpr uint32_t kSettleMs = 500;

  explicit SpeedOperation(Windows windows);
  // Security back on when an operation is still running.
  ~SpeedOperation();
  SpeedOperation(const SpeedOperation&) = delete;
  SpeedOperation& operator=(const SpeedOperation&) = delete;

  // The connect step: opens the saved port; the identification is due kSettleMs after
  // the open (on the process clock). False while another operation runs, or while a
  // link is open already (the user is told its port is in use): nothing is started.
  bool Start(Op op);
  // A tick: once the port has settled, identifies and asks for the password. True when
  // the tick ended the connecting state.
  bool Tick(uint32_t nowMs);
  // The password was accepted (security goes back on afterwards) or is not needed.
  void PasswordResult(bool resecureAfter);
  // The password prompt was left, or the result window closed: security back on when it
  // was switched off, the port closed.
  void End();

  State CurrentState() const { return state_; }
  Op Pending() const { return op_; }
  LoggerType Type() const { return type_; }

 private:
  // Switches security back on when it was switched off; a failure is shown.
  void Restore();
  void Finish();

  Windows windows_;
  State state_ = State::Idle;
  Op op_ = STATUS;
  LoggerType type_ = 0;
  uint32_t due_ = 0;
  int openResult_ = 0;
  bool resecure_ = false;
  std::unique_ptr<SecuritySession> security_;
};
