#pragma once
// The system's choosers: open and save file, folder and print dialogs. Windows ask the
// current chooser (Qt's dialogs unless a test puts a scripted one in its place), so every
// question a window asks can be answered without a person.
#include <deque>
#include <string>
#include <vector>

#include "platform/system/PathText.h"

class ZafWindow;
class ZafPrinter;

struct ZafFileFilter {
  platform::WinText description;  // "Event files (*.evt)"
  std::string pattern;            // "*.evt"; several separated by blanks
};

struct ZafFileRequest {
  platform::WinText title;
  platform::FilePath directory;    // where the dialog opens
  platform::FilePath defaultName;  // the name proposed (save)
  std::vector<ZafFileFilter> filters;
  bool confirmOverwrite = true;  // save: ask before replacing a file
};

struct ZafFolderRequest {
  platform::WinText title;
  platform::FilePath root;      // the user cannot leave it; empty for the whole file system
  platform::FilePath selected;  // the folder shown first
};

// What the print dialog offers and what the user chose in it.
struct ZafPrintOptions {
  int copies = 1;
  bool collate = false;
  int fromPage = 1, toPage = 1;
  int minPage = 1, maxPage = 1;
  bool pageRange = false;  // the choice of a page range is offered
};

class ZafChooser {
 public:
  virtual ~ZafChooser() = default;
  // Each answers false when the user cancelled; the path is the chosen one.
  virtual bool OpenFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) = 0;
  virtual bool SaveFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) = 0;
  virtual bool Folder(ZafWindow* owner, const ZafFolderRequest& request, platform::FilePath& path) = 0;
  // Runs the print dialog for the printer with the options as its presets; on accept the
  // options hold the user's choice and the printer the chosen device. The kit prints the
  // copies itself, so the device is left at one copy.
  virtual bool Print(ZafWindow* owner, ZafPrinter& printer, ZafPrintOptions& options) = 0;
};

// Qt's dialogs. A printer that writes a PDF file needs no dialog: the presets are taken.
class ZafDialogChooser : public ZafChooser {
 public:
  bool OpenFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) override;
  bool SaveFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) override;
  bool Folder(ZafWindow* owner, const ZafFolderRequest& request, platform::FilePath& path) override;
  bool Print(ZafWindow* owner, ZafPrinter& printer, ZafPrintOptions& options) override;
};

// Answers from a script, in order, and records every question. A question with no
// answer left is cancelled.
class ZafScriptedChooser : public ZafChooser {
 public:
  enum Kind { OPEN_FILE, SAVE_FILE, FOLDER, PRINT };
  struct Question {
    Kind kind;
    ZafFileRequest file;
    ZafFolderRequest folder;
    ZafPrintOptions print;  // the presets the window gave
  };
  void Accept(const std::string& path);
  // A path prints into that PDF file, as when the user chose to print to a file.
  void AcceptPrint(int copies = 1, bool collate = false, const std::string& pdfPath = {});
  void Cancel();

  bool OpenFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) override;
  bool SaveFile(ZafWindow* owner, const ZafFileRequest& request, platform::FilePath& path) override;
  bool Folder(ZafWindow* owner, const ZafFolderRequest& request, platform::FilePath& path) override;
  bool Print(ZafWindow* owner, ZafPrinter& printer, ZafPrintOptions& options) override;

  std::vector<Question> asked;

 private:
  struct Answer {
    bool accept = false;
    std::string path;
    int copies = 1;
    bool collate = false;
  };
  bool Next(Answer& answer);
  std::deque<Answer> answers_;
};

// The current chooser; SetZafChooser(nullptr) goes back to Qt's dialogs. Not owned.
ZafChooser& ZafChoosers();
void SetZafChooser(ZafChooser* chooser);
