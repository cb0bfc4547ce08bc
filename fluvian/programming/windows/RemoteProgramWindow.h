#pragma once
// "ONQ4A_RP_WIN": the program of the connected instrument, edited on the window's own
// copy and sent back with Upload; the real-time items act on the instrument at once.
#include <string>

#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/windows/WindowPattern.h"

class RemoteProgramWindow : public FormWindow {
 public:
  RemoteProgramWindow(const ProgramImage& image, int modelCode);
  const char* ClassName() const override { return "RemoteProgramWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;

  // Sends the copy and the identity line; shows the outcome.
  void Upload();
  void ResetLogger();
  void ChangeLoggerState();
  void CalibrateLevel(int levelInput);
  void ShowSettings();

  ProgramImage& Image() { return image_; }
  int16_t resetNeeded = 0;

 private:
  void FillRealTimeList();
  // True when the upload would change the destructive block or an item window said so.
  bool NeedsResetQuestion() const;

  int modelCode_;
  ProgramImage image_;
  std::string readDestructive_;  // the destructive block as read from the instrument
  PrimaryDeviceMask deviceMask_{7};
};
