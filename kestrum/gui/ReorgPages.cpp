#include "kestrum/gui/ReorgPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/system/Files.h"

namespace kestrum {
namespace {

// The wait cursor for the length of a scope.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QListWidget* MakeList(QWidget* parent, const char* name, bool sorted) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSortingEnabled(sorted);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretchBetween) {
  auto* row = new QHBoxLayout;
  bool first = true;
  for (QWidget* w : widgets) {
    if (!first && stretchBetween) row->addStretch();
    row->addWidget(w);
    first = false;
  }
  return row;
}

}  // namespace

// ---- common ------------------------------------------------------------------------

ReorgPage::ReorgPage(ReorgContext& ctx, const char* objectName, const char* title) : ctx_(ctx) {
  setObjectName(objectName);
  setWindowTitle(title);
}

QPushButton* ReorgPage::Button(const char* name, const char* text, std::function<void()> onClick) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [onClick] { onClick(); });
  return button;
}

// The pages run their own modal loop rather than QDialog::exec(), whose loop ends as soon
// as the page is hidden to make way for the next one.
int ReorgPage::Exec() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  loop_ = &loop;
  int result = loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  hide();
  return result;
}

void ReorgPage::End(int result) {
  if (loop_) loop_->exit(result);
}

int ReorgPage::RunNext(ReorgPage& next) {
  hide();
  return next.Exec();
}

// ---- main page ---------------------------------------------------------------------

CReorgDlg::CReorgDlg(ReorgContext& ctx) : ReorgPage(ctx, "CReorgDlg", "Kestrum") {
  auto* group = new QGroupBox("Fluvian Data Directory File (dirpref.dat)", this);
  edit_ = new QLineEdit(group);
  edit_->setObjectName("path");
  edit_->setEnabled(false);
  auto* browse = Button("browse", "Browse...", [this] { OnBrowse(); });
  auto* groupRow = new QHBoxLayout(group);
  groupRow->addWidget(edit_, 1);
  groupRow->addWidget(browse);
  next_ = Button("next", "Next >>", [this] { OnNext(); });
  auto* help = Button("help", "Help", [this] { OnHelp(); });
  auto* cancel = Button("cancel", "Cancel", [this] { OnCancel(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(Row({cancel, help, next_}, true));
  setMinimumWidth(560);

  // The About item of the system menu lives in the page's context menu here.
  auto* about = new QAction("&About Kestrum...", this);
  connect(about, &QAction::triggered, this, [this] { OnAbout(); });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  std::string pref = MainProgramFile("dirpref.dat");
  SetPath(!pref.empty() && platform::FileExists(pref) ? ToQt(pref) : QString());
}

void CReorgDlg::SetPath(const QString& path) {
  path_ = path;
  edit_->setText(path);
  next_->setEnabled(!path_.isEmpty());
}

void CReorgDlg::OnBrowse() {
  QString chosen = QFileDialog::getOpenFileName(this, QString(), path_,
                                                "Fluvian Data Directory Files (dirpref.dat)");
  if (!chosen.isEmpty()) SetPath(chosen);
}

void CReorgDlg::OnAbout() {
  CAboutDlg about(ctx_);
  about.Exec();
}

void CReorgDlg::OnNext() {
  ctx_.log.Info(Format("Using Fluvian data dir preference file %s", FromQt(path_).c_str()));
  CDataDirectoryDlg sources(ctx_, path_);
  int result = RunNext(sources);
  if (result == kIdOk) {
    {
      CReorgProgressDlg progress(ctx_);
      progress.Exec();
    }
    ctx_.log.Info(Format("%d Errors", ctx_.log.ErrorCount()));
    ctx_.log.Info(Format("%d Warnings", ctx_.log.WarningCount()));
    ctx_.log.Close();
    CAcknowledgeReorgCompleteDlg complete(ctx_);
    complete.Exec();
    End(kIdOk);
  } else if (result == kIdCancel) {
    End(kIdCancel);
  } else {
    show();
  }
}

// ---- source page -------------------------------------------------------------------

CDataDirectoryDlg::CDataDirectoryDlg(ReorgContext& ctx, const QString& path)
    : ReorgPage(ctx, "CDataDirectoryDlg", "Source Data Directories"), path_(path) {
  list_ = MakeList(this, "sources", true);
  auto* back = Button("back", "<< Back", [this] { OnBack(); });
  auto* cancel = Button("cancel", "Cancel", [this] { OnCancel(); });
  next_ = Button("next", "Next >>", [this] { OnNext(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(Row({back, cancel, next_}, true));
  resize(560, 320);

  std::string pref = FromQt(path_);
  ctx_.engine.LoadDataDirectories(pref);
  for (const std::string& dir : ctx_.engine.Sources()) {
    ctx_.log.Info(Format("%s: %s", pref.c_str(), dir.c_str()));
    list_->addItem(ToQt(dir));
  }
  if (ctx_.engine.Sources().empty()) {
    ctx_.prompts.Error(Format("No data directories found in %s", pref.c_str()));
    next_->setEnabled(false);
  }
}

void CDataDirectoryDlg::OnNext() {
  if (analysisDue_) {
    WaitCursor wait;
    ctx_.engine.Analyze();
    ctx_.engine.ScanSources();
    analysisDue_ = false;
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
  auto* locationsBox = new QGroupBox("New Location(s) Summary", this);
  locations_ = MakeList(locationsBox, "locations", false);
  (new QVBoxLayout(locationsBox))->addWidget(locations_);
  auto* spaceBox = new QGroupBox("Disk Space Summary", this);
  space_ = MakeList(spaceBox, "diskSpace", false);
  auto* recalculate = Button("recalculate", "Recalculate", [this] { OnRecalculate(); });
  auto* spaceLayout = new QVBoxLayout(spaceBox);
  spaceLayout->addWidget(space_);
  auto* recalculateRow = Row({recalculate}, false);
  recalculateRow->addStretch();
  spaceLayout->addLayout(recalculateRow);
  useSiteSubDir_ = new QCheckBox("Use Site Sub Directories", this);
  useSiteSubDir_->setObjectName("useSiteSubDir");
  auto* help = Button("help", "Help", [this] { OnHelp(); });
  auto* back = Button("back", "<< Back", [this] { OnBack(); });
  auto* cancel = Button("cancel", "Cancel", [this] { OnCancel(); });
  next_ = Button("next", "Next >>", [this] { OnNext(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(locationsBox);
  layout->addWidget(spaceBox);
  auto* checkRow = new QHBoxLayout;
  checkRow->addWidget(useSiteSubDir_, 1);
  checkRow->addWidget(help);
  layout->addLayout(checkRow);
  layout->addLayout(Row({back, cancel, next_}, true));
  resize(640, 440);

  Fill();
  useSiteSubDir_->setChecked(false);
}

void CSummaryDlg::Fill() {
  locations_->clear();
  for (const std::string& line : ctx_.engine.GetNewLocations()) locations_->addItem(ToQt(line));
  bool enable = locations_->count() > 0;
  space_->clear();
  for (const auto& [status, text] : ctx_.engine.GetDiskSpaceSummary()) {
    space_->addItem(ToQt(text));
    if (status == 1) enable = false;
  }
  next_->setEnabled(enable);
}

void CSummaryDlg::OnRecalculate() {
  WaitCursor wait;
  ctx_.engine.Analyze();
  ctx_.engine.ScanSources();
  Fill();
}

void CSummaryDlg::OnNext() {
  bool checked = useSiteSubDir_->isChecked();
  if (!ctx_.prompts.AskOkCancel(checked ? "Fluvian data directories will be created WITH site sub directories"
                                        : "Fluvian data directories will be created WITHOUT site sub directories"))
    return;
  ctx_.engine.useSiteSubDir = checked;
  ctx_.prompts.Exclaim(
      "Before proceeding it would be best to close all applications.\nIf an Fluvian data directory is on a server "
      "make sure no one is accessing a data directory.");
  End(kIdOk);
}

// ---- progress page -----------------------------------------------------------------

CReorgProgressDlg::CReorgProgressDlg(ReorgContext& ctx) : ReorgPage(ctx, "CReorgProgressDlg", "Reorganization Progress") {
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint);
  auto* layout = new QVBoxLayout(this);
  const char* names[3] = {"line1", "line2", "line3"};
  for (int i = 0; i < 3; ++i) {
    lines_[i] = new QLabel(QString("Line %1").arg(i + 1), this);
    lines_[i]->setObjectName(names[i]);
    lines_[i]->setAlignment(Qt::AlignCenter);
    layout->addWidget(lines_[i]);
  }
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  layout->addWidget(progress_);
  next_ = Button("next", "Next >>", [this] { OnNext(); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(next_);
  layout->addLayout(row);
  setMinimumWidth(560);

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
  worker_ = QThread::create([log, engine] {
    log->Info(engine->useSiteSubDir ? "Using site sub directories" : "Not using site sub directories");
    engine->Reorganize();
  });
  connect(worker_, &QThread::finished, this, &CReorgProgressDlg::OnReorgDone, Qt::QueuedConnection);
  worker_->start();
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
    worker_->wait();
    delete worker_;
  }
}

void CReorgProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CReorgProgressDlg::OnTimer() { progress_->setValue(ctx_.engine.GetCopiedCount()); }

void CReorgProgressDlg::OnReorgDone() {
  timer_->stop();
  lines_[2]->setText("Complete!");
  lines_[2]->show();
  next_->setEnabled(true);
}

// ---- completion page ---------------------------------------------------------------

CAcknowledgeReorgCompleteDlg::CAcknowledgeReorgCompleteDlg(ReorgContext& ctx)
    : ReorgPage(ctx, "CAcknowledgeReorgCompleteDlg", "Reorganization Complete") {
  auto* message = new QLabel(this);
  message->setObjectName("message");
  message->setText(ToQt(Format("Completed reorganization of %d files\n\t%d Errors\n\t%d Warnings\n\tView event log "
                               "for details.",
                               ctx_.engine.GetFileCount(), ctx_.log.ErrorCount(), ctx_.log.WarningCount())));
  auto* viewLog = Button("viewLog", "View Log...", [this] { OnViewLog(); });
  auto* finish = Button("finish", "Finish", [this] { OnFinish(); });
  finish->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addLayout(Row({viewLog, finish}, true));
}

void CAcknowledgeReorgCompleteDlg::OnViewLog() {
  const std::string& name = ctx_.log.GetFileName();
  if (name.empty()) {
    ctx_.prompts.Error("Invalid log name. Log likely not created.");
    return;
  }
  if (!platform::FileExists(name)) {
    ctx_.prompts.Error("The specified file was not found");
    return;
  }
  // The desktop's viewer opens the file; no command line is ever built from the name.
  if (!ctx_.open(ToQt(name))) ctx_.prompts.Error("Unspecified error launching notepad.exe");
}

// ---- about box ---------------------------------------------------------------------

CAboutDlg::CAboutDlg(ReorgContext& ctx) : ReorgPage(ctx, "CAboutDlg", "About Kestrum") {
  auto* text = new QLabel("Kestrum Version 1.0", this);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { End(kIdOk); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(Row({ok}, false));
}

}  // namespace kestrum
