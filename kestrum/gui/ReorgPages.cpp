/*
 * Builds the wizard's pages and links them through nested event loops. A page runs its own loop in
 * Exec; a button handler hides the page, runs the next one inside that loop and uses the returned
 * id to end, go on or come back. Control passes from the main page to the sources and the summary;
 * approval travels back to CReorgDlg::OnNext, which runs the progress and completion pages. The
 * pages share one ReorgContext, whose engine carries the sources, scan results and confirmations
 * between them. The relocation runs in a worker thread owned by the progress page.
 */
#include "kestrum/gui/ReorgPages.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cerrno>

#include "platform/system/Files.h"
#include "ui_AboutForm.h"
#include "ui_DataDirectoryForm.h"
#include "ui_ReorgCompleteForm.h"
#include "ui_ReorgMainForm.h"
#include "ui_ReorgProgressForm.h"
#include "ui_SummaryForm.h"

namespace kestrum {
namespace {

// The wait cursor for the length of a scope.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each set needs its restore; the destructor provides
  // it on every way out of the scope.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Names of entries for a message: the first few, then how many more.
std::string ListOf(const std::vector<platform::FilePath>& entries) {
  const size_t kShown = 3;
  std::string text;
  // Five entries a to e give "a, b, c and 2 more".
  for (size_t i = 0; i < entries.size() && i < kShown; ++i) text += (i ? ", " : "") + entries[i].Utf8();
  if (entries.size() > kShown) text += Format(" and %d more", int(entries.size() - kShown));
  return text;
}

}  // namespace

// ---- common ------------------------------------------------------------------------

ReorgPage::ReorgPage(ReorgContext& ctx, const char* objectName, const char* title) : ctx_(ctx) {
  setObjectName(objectName);
  setWindowTitle(title);
}

QPushButton* ReorgPage::Wire(QPushButton* button, std::function<void()> onClick) {
  // With `this` as context, the connection ends with the page, so `onClick` may capture the page.
  connect(button, &QPushButton::clicked, this, [onClick] { onClick(); });
  return button;
}

// The pages run their own modal loop rather than QDialog::exec(), whose loop ends as soon
// as the page is hidden to make way for the next one.
int ReorgPage::Exec() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  // Points to a local, so it is valid only while exec runs and is cleared straight afterwards.
  loop_ = &loop;
  int result = loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  hide();
  return result;
}

void ReorgPage::End(int result) {
  // Outside Exec this does nothing, so a result given in a constructor would be lost. While a
  // later page is running, the exit takes effect only once that inner loop has returned.
  if (loop_) loop_->exit(result);
}

int ReorgPage::RunNext(ReorgPage& next) {
  // The page stays hidden afterwards; a caller that wants it back, as after Back, must call show()
  // itself.
  hide();
  return next.Exec();
}

// ---- main page ---------------------------------------------------------------------

CReorgDlg::CReorgDlg(ReorgContext& ctx) : ReorgPage(ctx, "CReorgDlg", "Kestrum") {
  // `ui` may be a local: setupUi makes the widgets children of the page, so the pointers kept from
  // it stay valid.
  Ui::ReorgMainForm ui;
  ui.setupUi(this);
  edit_ = ui.path;
  next_ = Wire(ui.next, [this] { OnNext(); });
  Wire(ui.browse, [this] { OnBrowse(); });
  Wire(ui.help, [this] { OnHelp(); });
  Wire(ui.cancel, [this] { OnCancel(); });

  // The About item of the system menu lives in the page's context menu here.
  auto* about = new QAction("&About Kestrum...", this);
  connect(about, &QAction::triggered, this, [this] { OnAbout(); });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  platform::FilePath pref = MainProgramFile("dirpref.dat");
  // Proposes the main program's own file when it exists; otherwise the path starts empty and Next
  // is disabled.
  SetPath(!pref.empty() && platform::FileExists(pref) ? pref : platform::FilePath());
}

// Keeps the stored path, the shown text and the state of Next in step, so path_ should be changed
// only through here.
void CReorgDlg::SetPath(const platform::FilePath& path) {
  path_ = path;
  edit_->setText(QtPath(path));
  next_->setEnabled(!path_.empty());
}

void CReorgDlg::OnBrowse() {
  QString chosen =
      QFileDialog::getOpenFileName(this, QString(), QtPath(path_), "Fluvian Data Directory Files (dirpref.dat)");
  // Cancelling the dialog gives an empty string, which leaves the earlier choice in place.
  if (!chosen.isEmpty()) SetPath(PathOfQt(chosen));
}

void CReorgDlg::OnAbout() {
  CAboutDlg about(ctx_);
  // Run with Exec and not RunNext, so the main page stays visible behind the box.
  about.Exec();
}

void CReorgDlg::OnNext() {
  ctx_.log.Info(Format("Using Fluvian data dir preference file %s", path_.c_str()));
  CDataDirectoryDlg sources(ctx_, path_);
  int result = RunNext(sources);
  if (result == kIdOk) {
    {
      // The inner scope destroys this page before the log is used again. Its destructor waits for
      // the worker, so the counts below are final and only one thread writes to the log.
      CReorgProgressDlg progress(ctx_);
      progress.Exec();
    }
    ctx_.log.Info(Format("%d Errors", ctx_.log.ErrorCount()));
    ctx_.log.Info(Format("%d Warnings", ctx_.log.WarningCount()));
    // Close and not Reset, because the completion page still reads both counts.
    ctx_.log.Close();
    CAcknowledgeReorgCompleteDlg complete(ctx_);
    complete.Exec();
    End(kIdOk);
  } else if (result == kIdNothingToDo) {
    // Ends as a normal run, without the progress and completion pages, so InitInstance logs no
    // cancellation.
    End(kIdOk);
  } else if (result == kIdCancel) {
    End(kIdCancel);
  } else {
    // Any other result, such as Back, returns the user to this page with the path unchanged.
    show();
  }
}

// ---- source page -------------------------------------------------------------------

CDataDirectoryDlg::CDataDirectoryDlg(ReorgContext& ctx, const platform::FilePath& path)
    : ReorgPage(ctx, "CDataDirectoryDlg", "Source Data Directories"), path_(path) {
  Ui::DataDirectoryForm ui;
  ui.setupUi(this);
  list_ = ui.sources;
  next_ = Wire(ui.next, [this] { OnNext(); });
  Wire(ui.back, [this] { OnBack(); });
  Wire(ui.cancel, [this] { OnCancel(); });

  // Loading happens while the page is built, so an empty list is reported before the page appears;
  // Back and Cancel are then the ways on.
  ctx_.engine.LoadDataDirectories(path_);
  for (const platform::FilePath& dir : ctx_.engine.Sources()) {
    ctx_.log.Info(Format("%s: %s", path_.c_str(), dir.c_str()));
    list_->addItem(QtPath(dir));
  }
  if (ctx_.engine.Sources().empty()) {
    ctx_.prompts.Error(Format("No data directories found in %s", path_.c_str()));
    next_->setEnabled(false);
  }
}

void CDataDirectoryDlg::OnNext() {
  // Set again when the user comes back from the summary, so the next press repeats the analysis
  // and scan before a new summary is built.
  if (analysisDue_) {
    WaitCursor wait;
    ctx_.engine.Analyze();
    ctx_.engine.ScanSources();
    analysisDue_ = false;
  }
  if (ctx_.engine.GetFileCount() == 0) {
    // A fresh install's empty data directory: nothing to move, and nothing to remind of.
    ctx_.prompts.Inform(ctx_.engine.MarkNothingToReorganize(path_));
    // A result of its own, so that CReorgDlg can tell this end from an approved summary and start
    // no worker.
    End(kIdNothingToDo);
    return;
  }
  CSummaryDlg summary(ctx_);
  int result = RunNext(summary);
  if (result == kIdOk || result == kIdCancel) {
    End(result);
    return;
  }
  if (result == kIdBack) analysisDue_ = true;
  show();
}

// ---- summary page ------------------------------------------------------------------

CSummaryDlg::CSummaryDlg(ReorgContext& ctx) : ReorgPage(ctx, "CSummaryDlg", "Summary & Approval") {
  Ui::SummaryForm ui;
  ui.setupUi(this);
  locations_ = ui.locations;
  space_ = ui.diskSpace;
  useSiteSubDir_ = ui.useSiteSubDir;
  next_ = Wire(ui.next, [this] { OnNext(); });
  Wire(ui.recalculate, [this] { OnRecalculate(); });
  Wire(ui.help, [this] { OnHelp(); });
  Wire(ui.back, [this] { OnBack(); });
  Wire(ui.cancel, [this] { OnCancel(); });

  Fill();
  // CDataDirectoryDlg::OnNext builds a new summary page each time, so a tick set before going back
  // is not kept.
  useSiteSubDir_->setChecked(false);
}

void CSummaryDlg::Fill() {
  locations_->clear();
  for (const std::string& line : ctx_.engine.GetNewLocations()) locations_->addItem(ToQt(line));
  // Taken before the notes on mixed roots join the same list; otherwise a note alone would enable
  // Next with no new location.
  bool enable = locations_->count() > 0;
  // Before anything moves, the user sees each root whose other contents would stay
  // behind in its backup.
  for (const MixedRoot& mixed : ctx_.engine.GetMixedRoots())
    locations_->addItem(ToQt(Format("%s also holds other things than Fluvian data (moved only if you confirm): %s",
                                    mixed.root.c_str(), ListOf(mixed.entries).c_str())));
  space_->clear();
  for (const auto& [status, text] : ctx_.engine.GetDiskSpaceSummary()) {
    space_->addItem(ToQt(text));
    // A single entry with status 1 is enough to block approval, whatever the other entries say.
    if (status == 1) enable = false;
  }
  next_->setEnabled(enable);
}

void CSummaryDlg::OnRecalculate() {
  // Runs the same two engine steps, in the same order, as the source page, then rebuilds both
  // lists and the state of Next.
  WaitCursor wait;
  ctx_.engine.Analyze();
  ctx_.engine.ScanSources();
  Fill();
}

void CSummaryDlg::OnNext() {
  for (const MixedRoot& mixed : ctx_.engine.GetMixedRoots()) {
    bool yes = ctx_.prompts.AskYesNoDefaultNo(
        Format("%s holds entries that are not Fluvian data:\n%s\nReorganizing it renames the whole directory to %s "
               "and copies back only the Fluvian data; the other entries then stay only in %s.\nDo you want to "
               "reorganize %s?",
               mixed.root.c_str(), ListOf(mixed.entries).c_str(), mixed.backup.c_str(), mixed.backup.c_str(),
               mixed.root.c_str()));
    // Both answers go to the engine at once, before the final OK question. Cancelling that
    // question keeps the page open, and pressing Next again runs through the mixed roots anew.
    ctx_.engine.ConfirmMixedRoot(mixed.root, yes);
    ctx_.log.Info(Format(yes ? "%s holds entries that are not Fluvian data; the user confirmed its reorganization"
                             : "%s holds entries that are not Fluvian data; the user chose to leave it as it is",
                         mixed.root.c_str()));
  }
  bool checked = useSiteSubDir_->isChecked();
  if (!ctx_.prompts.AskOkCancel(checked ? "Fluvian data directories will be created WITH site sub directories"
                                        : "Fluvian data directories will be created WITHOUT site sub directories"))
    return;
  // Set only after OK, and before the progress page starts the worker, which reads the flag.
  ctx_.engine.useSiteSubDir = checked;
  ctx_.prompts.Exclaim(
      "Before proceeding it would be best to close all applications.\nIf an Fluvian data directory is on a server "
      "make sure no one is accessing a data directory.");
  End(kIdOk);
}

// ---- progress page -----------------------------------------------------------------

CReorgProgressDlg::CReorgProgressDlg(ReorgContext& ctx)
    : ReorgPage(ctx, "CReorgProgressDlg", "Reorganization Progress") {
  Ui::ReorgProgressForm ui;
  ui.setupUi(this);
  // Removes the close button, while closeEvent refuses the remaining ways to close, so the page
  // stays until its loop is ended.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint);
  lines_[0] = ui.line1;
  lines_[1] = ui.line2;
  lines_[2] = ui.line3;
  progress_ = ui.progress;
  next_ = Wire(ui.next, [this] { OnNext(); });

  int files = ctx_.engine.GetFileCount();
  lines_[0]->setText(ToQt(Format("Copying %d files", files)));
  lines_[1]->hide();
  lines_[2]->hide();
  progress_->setRange(0, files);
  progress_->setValue(0);
  next_->setEnabled(false);
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &CReorgProgressDlg::OnTimer);
  timer_->start();

  // The worker logs and relocates; the page only reads the copied count until the
  // worker has finished.
  CReorgLog* log = &ctx_.log;
  CReorgEngine* engine = &ctx_.engine;
  // Captures the log and engine but not the page, so the worker touches no widget. Questions it
  // asks through MessageBoxPrompts are shown by the GUI thread, which this page's loop keeps
  // responsive.
  worker_ = QThread::create([log, engine] {
    log->Info(engine->useSiteSubDir ? "Using site sub directories" : "Not using site sub directories");
    engine->Reorganize();
  });
  // Connected before start, so even a very short run is not missed. The queued connection makes
  // OnReorgDone run on the GUI thread, where widgets may be changed.
  connect(worker_, &QThread::finished, this, &CReorgProgressDlg::OnReorgDone, Qt::QueuedConnection);
  worker_->start();
  // start() returns no status: a thread that is neither running nor finished was never created. No
  // finished signal will come then, so the timer is stopped and Next enabled here.
  if (!worker_->isRunning() && !worker_->isFinished()) {
    timer_->stop();
    const char* text = "System call failure. Failed to create thread to reorganize files";
    ctx_.log.Error(text);
    lines_[1]->setText(text);
    lines_[1]->show();
    next_->setEnabled(true);
  }
}

CReorgProgressDlg::~CReorgProgressDlg() {
  if (worker_) {
    // Deleting a running QThread is fatal, so wait first. The wait blocks the GUI thread, and a
    // worker still asking a question would then hang both; Next therefore stays disabled until the
    // worker has finished or failed to start.
    worker_->wait();
    delete worker_;
  }
}

void CReorgProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

// Polls once a second, so the worker need not signal each copied file.
void CReorgProgressDlg::OnTimer() { progress_->setValue(ctx_.engine.GetCopiedCount()); }

void CReorgProgressDlg::OnReorgDone() {
  timer_->stop();
  // The last tick may be up to a second old, so the bar is brought to the final count here.
  progress_->setValue(ctx_.engine.GetCopiedCount());
  lines_[2]->setText("Complete!");
  lines_[2]->show();
  next_->setEnabled(true);
}

// ---- completion page ---------------------------------------------------------------

CAcknowledgeReorgCompleteDlg::CAcknowledgeReorgCompleteDlg(ReorgContext& ctx)
    : ReorgPage(ctx, "CAcknowledgeReorgCompleteDlg", "Reorganization Complete") {
  Ui::ReorgCompleteForm ui;
  ui.setupUi(this);
  ui.message->setText(
      ToQt(Format("Completed reorganization of %d files\n\t%d Errors\n\t%d Warnings\n\tView event "
                  "log for details.",
                  ctx_.engine.GetFileCount(), ctx_.log.ErrorCount(), ctx_.log.WarningCount())));
  Wire(ui.viewLog, [this] { OnViewLog(); });
  Wire(ui.finish, [this] { OnFinish(); });
}

// CReorgDlg::OnNext has closed the log by now, so the viewer gets the finished file. Unlike
// ShowHelp, a failure is reported on each click.
void CAcknowledgeReorgCompleteDlg::OnViewLog() {
  const platform::FilePath& name = ctx_.log.GetFileName();
  if (name.empty()) {
    ctx_.prompts.Error("Invalid log name. Log likely not created.");
    return;
  }
  // The desktop's viewer opens the file; no command line is ever built from the name.
  std::string reason;
  if (::access(name.c_str(), R_OK) != 0)
    reason = GetSystemErrorText(errno);
  else if (!ctx_.open(QtPath(name)))
    reason = "no desktop viewer could be started for it";
  else
    return;
  ctx_.prompts.Error(Format("Unable to show the event log %s.\nReason: %s", name.c_str(), reason.c_str()));
}

// ---- about box ---------------------------------------------------------------------

CAboutDlg::CAboutDlg(ReorgContext& ctx) : ReorgPage(ctx, "CAboutDlg", "About Kestrum") {
  Ui::AboutForm ui;
  ui.setupUi(this);
  Wire(ui.ok, [this] { End(kIdOk); });
}

}  // namespace kestrum
