/*
 * Answers requests for a file, a folder or print settings, either with Qt dialogs or from a queue
 * of prepared answers. Callers go through ZafChoosers(), which gives the dialog version unless
 * SetZafChooser has put another in its place. In both versions a false return means no choice, and
 * the caller's path and options are left as they were. Titles and filter texts come as
 * Windows-1252 and paths as UTF-8.
 */
#include "platform/kit/ZafChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include "platform/kit/ZafKit.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;

namespace {
ZafDialogChooser dialogs;
ZafChooser* current = nullptr;

QWidget* OwnerWidget(ZafWindow* owner) { return owner ? owner->Widget() : nullptr; }

// Qt reads the patterns of a filter from its parentheses.
QString QtFilters(const std::vector<ZafFileFilter>& filters) {
  QStringList out;
  for (const ZafFileFilter& f : filters) {
    QString d = FromCp1252(f.description.Bytes());
    // A description without parentheses gets its pattern added, so "Site files" with *.123 becomes
    // "Site files (*.123)". One that has them is used as it is, and its pattern field is not read.
    if (!d.contains('(')) d += " (" + QString::fromStdString(f.pattern) + ")";
    out << d;
  }
  return out.join(";;");
}

bool RunFileDialog(ZafWindow* owner, const ZafFileRequest& request, bool save, platform::FilePath& path) {
  QFileDialog dialog(OwnerWidget(owner), FromCp1252(request.title.Bytes()),
                     QString::fromStdString(request.directory.Utf8()), QtFilters(request.filters));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (save && !request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.defaultName.empty()) dialog.selectFile(QString::fromStdString(request.defaultName.Utf8()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = platform::FilePath(dialog.selectedFiles().front().toStdString());
  return true;
}

bool Inside(const QString& path, const QString& root) {
  if (root.isEmpty()) return true;
  // Comparing with a slash after the root keeps /data2 out of /data; a root of / already ends in
  // one. An empty root sets no limit.
  QString p = QDir::cleanPath(QDir(path).absolutePath()), r = QDir::cleanPath(QDir(root).absolutePath());
  return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}
}  // namespace

ZafChooser& ZafChoosers() { return current ? *current : dialogs; }

// The pointer is borrowed: chooser must live for as long as it is set. Passing null brings the
// dialogs back.
void SetZafChooser(ZafChooser* chooser) { current = chooser; }

// --------------------------------------------------------------------------------------
bool ZafDialogChooser::OpenFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) {
  return RunFileDialog(owner, request, false, path);
}

bool ZafDialogChooser::SaveFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) {
  return RunFileDialog(owner, request, true, path);
}

bool ZafDialogChooser::Folder(ZafWindow* owner, const ZafFolderRequest& request, platform::FilePath& path) {
  QString root = QString::fromStdString(request.root.Utf8());
  QString start = QString::fromStdString((request.selected.empty() ? request.root : request.selected).Utf8());
  QFileDialog dialog(OwnerWidget(owner), FromCp1252(request.title.Bytes()), start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // A rooted browser keeps the user below its root.
  dialog.setOption(QFileDialog::DontUseNativeDialog, !root.isEmpty());
  if (!root.isEmpty())
    QObject::connect(&dialog, &QFileDialog::directoryEntered, [&](const QString& dir) {
      // root itself passes Inside, so going back to it does not set off another jump.
      if (!Inside(dir, root)) dialog.setDirectory(root);
    });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  QString chosen = dialog.selectedFiles().front();
  // A path can be typed without entering its folder, so the final choice is checked again.
  if (!Inside(chosen, root)) return false;
  path = platform::FilePath(chosen.toStdString());
  return true;
}

bool ZafDialogChooser::Print(ZafWindow* owner, ZafPrinter& printer, ZafPrintOptions& options) {
  QPrinter* p = printer.Printer();
  // A printer already set to write a PDF file needs no dialog; options stay unchanged.
  if (p->outputFormat() == QPrinter::PdfFormat && !p->outputFileName().isEmpty()) return true;
  p->setCopyCount(std::max(1, options.copies));
  p->setCollateCopies(options.collate);
  p->setFromTo(options.fromPage, options.toPage);
  QPrintDialog dialog(p, OwnerWidget(owner));
  dialog.setMinMax(options.minPage, options.maxPage);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.pageRange);
  if (dialog.exec() != QDialog::Accepted) return false;
  options.copies = std::max(1, p->copyCount());
  options.collate = p->collateCopies();
  // Without a chosen range the page numbers in options keep their old values.
  if (p->printRange() == QPrinter::PageRange) {
    options.fromPage = p->fromPage();
    options.toPage = p->toPage();
  }
  // The count is handed over in options.copies. Left on the printer as well, 3 copies would become
  // 9 for a caller that repeats the pages itself.
  p->setCopyCount(1);
  return true;
}

// --------------------------------------------------------------------------------------
void ZafScriptedChooser::Accept(const std::string& path) { answers_.push_back({true, path, 1, false}); }

void ZafScriptedChooser::AcceptPrint(int copies, bool collate, const std::string& pdfPath) {
  answers_.push_back({true, pdfPath, copies, collate});
}

void ZafScriptedChooser::Cancel() { answers_.push_back({}); }

// Takes the oldest answer, whatever kind of question is asked, and uses it up even when it
// refuses. An empty queue counts as a refusal.
bool ZafScriptedChooser::Next(Answer& answer) {
  if (answers_.empty()) return false;
  answer = answers_.front();
  answers_.pop_front();
  return answer.accept;
}

bool ZafScriptedChooser::OpenFile(ZafWindow*, const ZafFileRequest& request, platform::FilePath& path) {
  // The request is recorded before the answer is taken, so refused questions show in asked as
  // well.
  asked.push_back({OPEN_FILE, request, {}, {}});
  Answer a;
  if (!Next(a)) return false;
  path = platform::FilePath(a.path);
  return true;
}

bool ZafScriptedChooser::SaveFile(ZafWindow*, const ZafFileRequest& request, platform::FilePath& path) {
  asked.push_back({SAVE_FILE, request, {}, {}});
  Answer a;
  if (!Next(a)) return false;
  path = platform::FilePath(a.path);
  return true;
}

bool ZafScriptedChooser::Folder(ZafWindow*, const ZafFolderRequest& request, platform::FilePath& path) {
  asked.push_back({FOLDER, {}, request, {}});
  Answer a;
  if (!Next(a)) return false;
  path = platform::FilePath(a.path);
  return true;
}

bool ZafScriptedChooser::Print(ZafWindow*, ZafPrinter& printer, ZafPrintOptions& options) {
  asked.push_back({PRINT, {}, {}, options});
  Answer a;
  if (!Next(a)) return false;
  // An empty path leaves the printer's output as it was. Accept queues 1 copy without collation,
  // so it can answer a print question too.
  if (!a.path.empty()) printer.SetOutputFile(platform::FilePath(a.path));
  options.copies = std::max(1, a.copies);
  options.collate = a.collate;
  return true;
}
