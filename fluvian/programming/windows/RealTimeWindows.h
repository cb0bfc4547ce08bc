#pragma once
// The small windows that act on the connected instrument at once: the logger state
// ("RP_SET_STATE_WIN"), the sampler switch ("RP_TOGGLE_SAMP_WIN") and the instrument
// clock ("RP_SET_TIME_WIN"). Each sends over the current link and shows the outcome.
// Beside them the site description of a program ("RP_SITE_WIN"), edited in place.
#include <cstdint>
#include <string>

#include "fluvian/programming/RealTimeCommands.h"
#include "fluvian/shell/windows/WindowPattern.h"

// Sends a real-time command over the current link with the connection check on; 41
// without a link.
int SendRealTime(const RealTimeCommand& command);
// The current link's last reply ("" without a link).
std::string LinkReply();

// A window whose OK acts on the instrument once and closes, whatever the outcome; its
// cancel closes it.
class ActOnceWindow : public FormWindow {
 public:
  using FormWindow::FormWindow;
  ZafEventType Event(const ZafEventStruct& event) override;

 protected:
  virtual void Act() = 0;
};

class LoggerStateWindow : public ActOnceWindow {
 public:
  explicit LoggerStateWindow(int state);
  const char* ClassName() const override { return "LoggerStateWindow"; }
  // Sends the state of the first selected option (ready when none is).
  void SetState();

 private:
  void Act() override { SetState(); }
};

class ToggleSamplerWindow : public ActOnceWindow {
 public:
  ToggleSamplerWindow();
  const char* ClassName() const override { return "ToggleSamplerWindow"; }

 private:
  void Act() override;
};

class SetClockWindow : public FormWindow {
 public:
  SetClockWindow();
  const char* ClassName() const override { return "SetClockWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

 private:
  void Tick();
  void Program();
  int lastSecond_ = -1, lastMinute_ = -1;
  bool clockRead_ = false;
};

class SiteIdWindow : public FormWindow {
 public:
  // Both point into the opener's image; location holds 31 characters.
  SiteIdWindow(int32_t* siteId, char* siteLocation);
  const char* ClassName() const override { return "SiteIdWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  // Stores the location, then the id when it is in range; 0 when both are stored.
  int Store();

 private:
  int32_t* siteId_;
  char* siteLocation_;
};
