#pragma once
// The weekly schedule: "SCHEDULE_WIN" (the call list, add, delete, start),
// "SCHEDULE_SETUP_WIN" (one new entry) and "ACT3_WIN" (the unattended run, ticked once a
// second). Every change to the list is saved to sched.dat at once.
#include <memory>
#include <span>
#include <string>

#include "fluvian/consoles/Schedule.h"
#include "fluvian/consoles/ScheduleRun.h"
#include "fluvian/shell/windows/WindowPattern.h"

class ScheduleWindow : public FormWindow {
 public:
  ScheduleWindow();
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;

  void AddEntry();
  void DeleteEntry(size_t i);
  void FillList();
  const ScheduleList& Entries() const { return entries_; }

  // The entry being added; the entry dialog writes it.
  ScheduleEntry staging;

 private:
  platform::FilePath path_;
  ScheduleList entries_;
};

class ScheduleSetupWindow : public FormWindow {
 public:
  explicit ScheduleSetupWindow(ScheduleEntry& staging);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  // Reads the fields into the opener's entry; 0, or 60 for a bad password (shown).
  int ReadFields();

 private:
  ScheduleEntry& staging_;
  int error_ = 0;
};

class ScheduleRunWindow : public FormWindow {
 public:
  // The run takes its own copy of the entries.
  explicit ScheduleRunWindow(const ScheduleList& entries);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  ScheduleRun& Run() { return *run_; }
  void AddLine(const std::string& text);

 private:
  std::unique_ptr<ScheduleRun> run_;
};
