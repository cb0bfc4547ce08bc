#pragma once
// The wizard's pages. Each is a modal dialog; a page that leads on hides itself and runs
// the next one, whose result decides whether it ends too or shows itself again.
#include <QDialog>
#include <QString>
#include <functional>

#include "kestrum/gui/ReorgApp.h"

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace kestrum {

// Page results; kIdNothingToDo ends the wizard when there is nothing to reorganize.
enum PageResult { kIdOk = 1, kIdCancel = 2, kIdBack = 4, kIdNothingToDo = 5 };

class ReorgPage : public QDialog {
  Q_OBJECT
 public:
  ReorgPage(ReorgContext& ctx, const char* objectName, const char* title);
  // Runs the page modally until End(); returns the result given to End().
  int Exec();
  void End(int result);
  void reject() override { End(kIdCancel); }

 protected:
  // Connects a button of the page's form to `onClick`.
  QPushButton* Wire(QPushButton* button, std::function<void()> onClick);
  // Hides this page, runs `next` and returns its result.
  int RunNext(ReorgPage& next);
  ReorgContext& ctx_;

 private:
  QEventLoop* loop_ = nullptr;
};

class CReorgDlg : public ReorgPage {
  Q_OBJECT
 public:
  explicit CReorgDlg(ReorgContext& ctx);
  const platform::FilePath& Path() const { return path_; }

 private:
  void SetPath(const platform::FilePath& path);
  void OnNext();
  void OnBrowse();
  void OnHelp() { ShowHelp(ctx_); }
  void OnCancel() { End(kIdCancel); }
  void OnAbout();
  platform::FilePath path_;  // dirpref.dat
  QLineEdit* edit_;
  QPushButton* next_;
};

class CDataDirectoryDlg : public ReorgPage {
  Q_OBJECT
 public:
  CDataDirectoryDlg(ReorgContext& ctx, const platform::FilePath& path);

 private:
  void OnNext();
  void OnBack() { End(kIdBack); }
  void OnCancel() { End(kIdCancel); }
  platform::FilePath path_;  // dirpref.dat
  bool analysisDue_ = true;
  QListWidget* list_;
  QPushButton* next_;
};

class CSummaryDlg : public ReorgPage {
  Q_OBJECT
 public:
  explicit CSummaryDlg(ReorgContext& ctx);

 private:
  void Fill();
  void OnRecalculate();
  void OnNext();
  void OnHelp() { ShowHelp(ctx_); }
  void OnBack() { End(kIdBack); }
  void OnCancel() { End(kIdCancel); }
  QListWidget* locations_;
  QListWidget* space_;
  QCheckBox* useSiteSubDir_;
  QPushButton* next_;
};

class CReorgProgressDlg : public ReorgPage {
  Q_OBJECT
 public:
  explicit CReorgProgressDlg(ReorgContext& ctx);
  ~CReorgProgressDlg() override;
  // The page cannot be closed while the worker runs: only Next ends it.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnTimer();
  void OnReorgDone();
  void OnNext() { End(kIdOk); }
  QLabel* lines_[3];
  QProgressBar* progress_;
  QPushButton* next_;
  QTimer* timer_;
  QThread* worker_ = nullptr;
};

class CAcknowledgeReorgCompleteDlg : public ReorgPage {
  Q_OBJECT
 public:
  explicit CAcknowledgeReorgCompleteDlg(ReorgContext& ctx);

 private:
  void OnViewLog();
  void OnFinish() { End(kIdOk); }
};

class CAboutDlg : public ReorgPage {
  Q_OBJECT
 public:
  explicit CAboutDlg(ReorgContext& ctx);
};

}  // namespace kestrum
