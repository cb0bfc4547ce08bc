#pragma once
// "RS232_SETUP_WIN": the COM port and baud rate of a cable connection; OK opens the port,
// identifies the instrument and goes on to the password window (an instrument) or the
// transfer unit's window.
#include <functional>
#include <span>

#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/windows/WindowPattern.h"

// The windows a connection leads to, which other subsystems' windows serve; bound once
// by those subsystems (an empty entry shows "Funktion ej inlaggd").
struct ConnectionTargets {
  // The logger console on the current link (carrierCheck 0 on a cable).
  std::function<ZafWindow*(LoggerType type, int carrierCheck)> loggerConsole;
  // The PDX-I and PDX-II cell windows.
  std::function<ZafWindow*()> transferUnit, transferUnit2;
};
ConnectionTargets& Connections();

// The direct baud table: list positions 0..4.
inline constexpr int kDirectBauds[] = {1200, 2400, 4800, 9600, 19200};
// The baud list position preselected for a saved rate (any other rate: 19200).
int DirectBaudPosition(int baud);

class Rs232SetupWindow : public FormWindow {
 public:
  explicit Rs232SetupWindow(int mode);
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;
  void Connect();
  int Mode() const { return mode_; }

 private:
  int mode_;
  LoggerType loggerType_ = 0;
};

// Opens a window the connection leads to, or says the function is not installed.
void OpenConnectionTarget(ZafWindow* window);
