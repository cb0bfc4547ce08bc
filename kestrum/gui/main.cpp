// Kestrum: reorganizes older data directories into the per-site layout.
#include <QApplication>

#include "kestrum/gui/ReorgApp.h"

// Runs the wizard on one shared log and engine, and returns InitInstance's status as the exit
// code.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kestrum");
  kestrum::CReorgLog& log = kestrum::CReorgLog::GetInstance();
  kestrum::ReorgFileOps ops;
  kestrum::MessageBoxPrompts prompts;
  int status;
  {
    // The block destroys the engine, which was given the log, before that log is reset.
    kestrum::CReorgEngine engine(log, ops, prompts);
    kestrum::ReorgContext context{log, engine, prompts};
    status = kestrum::CReorgApp(context).InitInstance();
  }
  log.Reset();
  return status;
}
