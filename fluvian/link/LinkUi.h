#pragma once
// What the instrument link needs of the busy windows and of the GUI pump, kept behind a
// small interface so that the link stays headless. The shell installs its windowed
// implementation; the default does nothing and never asks to stop; tests install a
// recording one.
#include <string>

class LinkUi {
 public:
  virtual ~LinkUi() = default;
  // The activity window's list and gauge.
  virtual void AddActivityLine(const std::string& text) { (void)text; }
  virtual void SetActivityGauge(int percent) { (void)percent; }
  virtual void EnableActivityGauge() {}
  // The busy windows' Esc flag (set by their own event pump).
  virtual bool AbortRequested() { return false; }
  virtual void ClearAbortRequested() {}
  // Takes at most one pending GUI event without waiting: an Esc key gives true, other
  // keys and mouse input are dropped, anything else is dispatched.
  virtual bool PumpOneEvent() { return false; }
  virtual void Beep() {}
};

// nullptr restores the headless default. The interface is not owned. Installing one
// also routes the transfer gauge of the XMODEM receiver to its SetActivityGauge.
void SetLinkUi(LinkUi* ui);
// The installed interface, behind the exchange guard: while it shows progress or pumps,
// no window can start another exchange (ExchangeGuard.h).
LinkUi& CurrentLinkUi();
