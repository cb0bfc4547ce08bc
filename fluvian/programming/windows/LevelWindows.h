#pragma once
// The live level windows of the remote program window: level adjustment ("RP_LA_WIN",
// one measured length re-read every 4 s, the entered value sent on OK) and the
// ultrasonic calibration ("RP_CAL_WIN", the ambient temperature, then the level
// adjustment in the chosen method).
#include <cstdint>

#include "fluvian/shell/windows/WindowPattern.h"

// Open the windows: the window is added to the window manager and its first read posted
// behind the add, so it is drawn before the first slow read.
void OpenLevelAdjustWindow(const int32_t* levelUnits, int sensorCode);
void OpenCalibrationWindow(int32_t* levelUnits, int sensorCode);

class LevelAdjustWindow : public FormWindow {
 public:
  // levelUnits: the opener's level unit code (read only); sensorCode as the commands
  // take it (0 to 9 level input, 10 to 29 ultrasonic height, 30 and above pressure).
  LevelAdjustWindow(const int32_t* levelUnits, int sensorCode);
  const char* ClassName() const override { return "LevelAdjustWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  int SensorCode() const { return sensorCode_; }

 private:
  void Read();
  bool Write();
  uint16_t Unit() const;
  const int32_t* levelUnits_;
  int sensorCode_;
  int firstRead_ = 1;  // 1 built, 2 read-on-open posted, 0 a read succeeded
  friend void OpenLevelAdjustWindow(const int32_t*, int);
};

class CalibrationWindow : public FormWindow {
 public:
  CalibrationWindow(int32_t* levelUnits, int sensorCode);
  const char* ClassName() const override { return "CalibrationWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void Read();
  bool Write();
  void Proceed();
  int32_t* levelUnits_;
  int sensorCode_;
  int firstRead_ = 1;
  bool reading_ = true;
  friend void OpenCalibrationWindow(int32_t*, int);
};
