// Pellix: without arguments the converter dialog; with an argument, the path of a list
// file whose site files are converted without showing the dialog.
#include <csignal>
#include <cstdlib>
#include <string>

#include "pellix/Converter.h"

#ifdef PELLIX_GUI
#include <QApplication>
#include <QMessageBox>

#include "pellix/ConverterDlg.h"
#endif

namespace {

#ifdef PELLIX_GUI
// A display is there when the windowing system is reachable and Qt is not told to draw
// off screen.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && (std::string(platform).rfind("offscreen", 0) == 0 || std::string(platform).rfind("minimal", 0) == 0))
    return false;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file size limit fails with EFBIG and is reported like any other
  // failed write, instead of ending the program half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  const bool siteNameLine = pellix::ReadSiteNameFlag();
  const std::string programName = argc > 0 ? argv[0] : "pellix";

#ifdef PELLIX_GUI
  // The dialog needs a display, or a Qt platform named on purpose; a batch run shows
  // modal boxes only where a user can see them.
  const bool dialog = commandLine.empty() && (HasDisplay() || std::getenv("QT_QPA_PLATFORM"));
  const bool boxes = !commandLine.empty() && HasDisplay();
  if (dialog || boxes) {
    QApplication app(argc, argv);
    if (commandLine.empty()) {
      pellix::ConverterDlg dialog(siteNameLine);
      dialog.exec();
      return 0;
    }
    pellix::BoxSink boxes(nullptr);
    return pellix::RunBatchFile(commandLine, programName, siteNameLine, boxes) == 0 ? 0 : 1;
  }
#endif
  pellix::StderrSink errors;
  if (commandLine.empty()) {
    errors.Error("No display for the dialog.\nUsage: " + programName + " fileOfSiteFilesToProcess");
    return 2;
  }
  return pellix::RunBatchFile(commandLine, programName, siteNameLine, errors) == 0 ? 0 : 1;
}
