#pragma once
// The rain-gauge logger's windows: the port chooser ("RS232_SETUP_WIN"), the console
// ("PLUVENT_WIN"), its settings ("PLUVENT_PGM_WIN"), the clock ("RP_SET_TIME_WIN") and
// the site-id prompt of each download ("PV_SITEID"). The protocol and the site file are
// the logger's and the download's; these windows only ask and show.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fluvian/consoles/RainGaugeLogger.h"
#include "fluvian/shell/windows/WindowPattern.h"

// What the logger's exchanges need of the windows: the busy pump, Esc and the activity
// window of the memory read.
class KitRainGaugeUi : public RainGaugeUi {
 public:
  void Pump() override;
  bool AbortRequested() override;
  void BeginActivity() override;
  void SetActivityGauge(int percent) override;
  void EndActivity() override;
};
RainGaugeUi& WindowRainGaugeUi();

class RainGaugePortWindow : public FormWindow {
 public:
  RainGaugePortWindow();
  ~RainGaugePortWindow() override;
  static std::span<const FormText> Texts();
  void Apply();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct&, ZafEventType) override { return DrawGroupFrames(1); }
  RainGaugeLogger* Logger() const { return logger_.get(); }

 private:
  std::unique_ptr<RainGaugeLogger> logger_;
};

class RainGaugeWindow : public FormWindow {
 public:
  enum : int { RETURN = 10000, SITE_ID = 10001, CLEAR = 10002, PROGRAM = 10003 };
  explicit RainGaugeWindow(RainGaugeLogger* logger);
  static std::span<const FormText> Texts();
  // Reads the settings into the information list: 0, or 1 after the transfer message.
  int ShowInfo();
  ZafEventType Event(const ZafEventStruct& event) override;
  const std::string& SiteId() const { return siteId_; }

 private:
  void SetStatus(const std::string& text);
  void Clear();
  void OpenProgram();
  void Download();

  RainGaugeLogger* logger_;
  bool readOnOpen_ = true;
  bool closing_ = false;
  uint8_t raw_[kRainRawStatusBytes] = {};
  std::string siteId_ = "00000000";
};

class RainGaugeProgramWindow : public FormWindow {
 public:
  enum : int { CLOCK = 10002 };
  RainGaugeProgramWindow(const uint8_t raw[kRainRawStatusBytes], RainGaugeLogger* logger);
  static std::span<const FormText> Texts();
  // Clears the logger's memory and sends the settings: 0, or 1 after the message.
  int Apply();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct&, ZafEventType) override { return DrawGroupFrames(1); }

 private:
  uint8_t raw_[kRainRawStatusBytes];
  RainGaugeLogger* logger_;
};

class RainGaugeClockWindow : public FormWindow {
 public:
  explicit RainGaugeClockWindow(RainGaugeLogger* logger);
  static std::span<const FormText> Texts();
  void ShowTimes();
  void Apply();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct&, ZafEventType) override { return DrawGroupFrames(2); }

 private:
  RainGaugeLogger* logger_;
  bool firstTick_ = true;
  int shownMinute_ = -1, shownSecond_ = -1;
};

class RainGaugeSiteIdWindow : public FormWindow {
 public:
  explicit RainGaugeSiteIdWindow(std::string* siteId);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  std::string* siteId_;
};
