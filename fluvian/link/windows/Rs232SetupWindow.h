#pragma once
// "RS232_SETUP_WIN": the COM port and baud rate of a cable connection; OK opens the port,
// identifies the instrument and goes on to the password window (an instrument) or the
// transfer unit's window.
#include <span>

#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/windows/WindowPattern.h"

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
