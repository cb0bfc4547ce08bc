#pragma once
// What the shell and the other subsystems' windows use of the graph, report and table
// windows. The entries are bound by BindPresentationServices; one left empty shows
// "Funktion ej inlaggd" where a user reaches it.
#include <functional>
#include <string>

namespace platform {
class FilePath;
}

struct PresentationServices {
  // The graph setup window "GPH3_WIN" on a site file and, when not empty and present, a
  // second one (a database's edit copy). False when the first file cannot be loaded: no
  // window opens. EV_GRAPH_CLOSED follows when the graph window closes.
  std::function<bool(const platform::FilePath& path, const platform::FilePath& secondPath)> openGraphSetup;
  // The report window "REP3_WIN": kind 0 CSV, 1 text; with twoSources the second path is
  // the edit copy of a site database; automatic (kind 0) writes the CSV report unasked.
  // EV_REPORT_CLOSED follows when the window closes.
  std::function<void(const platform::FilePath& path, int kind, bool twoSources, const platform::FilePath& secondPath,
                     bool automatic)>
      openReportWindow;
  // Where an unattended report's messages go (the schedule's log); set by its caller.
  // Unset, they go to standard error: an unattended report never waits for a user.
  std::function<void(const std::string& text)> automaticReportLog;
  // True while a report window is open (the schedule's tick runs no step then).
  std::function<bool()> reportWindowOpen;
  // Picks a channel of the file and shows its values in a table; editable saves them.
  std::function<void(const platform::FilePath& path, bool editable)> showChannelTable;
};
