/*
 * Starts a run and gives the wizard its message boxes, text conversion and help display.
 * InitInstance opens the log, has the engine repair an interrupted run, asks before repeating a
 * finished one and then runs the main page, which leads to the others. The prompts pass through
 * Box and OnGuiThread, so the worker can ask a question and wait for the answer. That needs a GUI
 * thread that is processing events.
 */
#include "kestrum/gui/ReorgApp.h"

#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <cerrno>

#include "kestrum/gui/ReorgPages.h"

namespace kestrum {
namespace {

// Runs `fn` on the GUI thread, waiting for it when called from the worker.
template <class Fn>
auto OnGuiThread(Fn fn) {
  using R = decltype(fn());
  // A blocking queued call from the GUI thread to itself would deadlock, so `fn` runs directly
  // there.
  if (QThread::currentThread() == qApp->thread()) return fn();
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
  } else {
    R result{};
    QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

QMessageBox::StandardButton Box(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  // Capturing by reference works because the caller waits until the box is closed. The box and the
  // search for its parent stay inside, as widgets belong to the GUI thread.
  return OnGuiThread([&] {
    QMessageBox box(icon, "Kestrum", ToQt(text), buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
  });
}

}  // namespace

QString ToQt(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
QString QtPath(const platform::FilePath& path) { return ToQt(path.Utf8()); }
platform::FilePath PathOfQt(const QString& path) { return platform::FilePath(QFile::encodeName(path).toStdString()); }

// Closing the box with Escape counts as No, and as Cancel in AskOkCancel, so both then give false.
bool MessageBoxPrompts::AskYesNo(const std::string& text) {
  return Box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}
void MessageBoxPrompts::Inform(const std::string& text) { Box(QMessageBox::Information, text, QMessageBox::Ok); }
void MessageBoxPrompts::Exclaim(const std::string& text) { Box(QMessageBox::Warning, text, QMessageBox::Ok); }
void MessageBoxPrompts::Error(const std::string& text) { Box(QMessageBox::Critical, text, QMessageBox::Ok); }
bool MessageBoxPrompts::AskOkCancel(const std::string& text) {
  return Box(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxPrompts::AskYesNoDefaultNo(const std::string& text) {
  return Box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool OpenWithDesktop(const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

void ShowHelp(ReorgContext& ctx) {
  if (ctx.helpOff) return;
  // The desktop's viewer shows the help file; when it cannot, the user learns which file
  // and why, once.
  platform::FilePath name = MainProgramFile("KestrumHelp.html");
  std::string reason;
  if (name.empty())
    reason = CReorgLog::GetErrorText(CReorgLog::kNoProgramDir);
  else if (::access(name.c_str(), R_OK) != 0)
    reason = GetSystemErrorText(errno);
  else if (!ctx.open(QtPath(name)))
    reason = "no desktop viewer could be started for it";
  else
    return;
  ctx.prompts.Error(Format("Unable to show the help file %s.\nReason: %s", name.c_str(), reason.c_str()));
  // Set only on failure, so help that opens can be shown again.
  ctx.helpOff = true;
}

int CReorgApp::InitInstance() {
  // Only a log that cannot be opened gives exit status 1; declining a second run or cancelling the
  // wizard gives 0.
  int status = ctx_.log.Open();
  if (status != CReorgLog::kNoError) {
    ctx_.prompts.Error(Format("Unable to initialize logging. Reason: %s", CReorgLog::GetErrorText(status).c_str()));
    return 1;
  }
  ctx_.prompts.Inform(Format("Log file created. Log file name is %s", ctx_.log.GetFileName().c_str()));
  // A run cut short leaves no root missing and no unfinished copy behind.
  ctx_.engine.RepairInterrupted();
  // Asked after the repair, so an interrupted run is dealt with even when the user declines here.
  if (GetReorgCompleteFlag()) {
    ctx_.log.Warning("Kestrum utility already run");
    if (!ctx_.prompts.AskYesNo(
            "The Kestrum utility has already been executed at least once.\nDo you wish to run it again?")) {
      ctx_.log.Info("Reorganization not executed. User quit application");
      return 0;
    }
  }
  CReorgDlg main(ctx_);
  // CReorgDlg::OnNext closes the log only on its way to kIdOk, so a cancelled run can still write
  // this line.
  if (main.Exec() == kIdCancel) ctx_.log.Warning("Cancelled by user");
  return 0;
}

}  // namespace kestrum
