#pragma once
// Kestrum's application: start-up checks and the five wizard pages run one after another.
#include <QString>
#include <functional>
#include <string>

#include "kestrum/FileOps.h"
#include "kestrum/ReorgEngine.h"
#include "kestrum/ReorgLog.h"

namespace kestrum {

// Every message box and question of the wizard. The engine's questions arrive on the
// worker thread; the message-box implementation shows them on the GUI thread.
class WizardPrompts : public ReorgPrompts {
 public:
  virtual void Error(const std::string& text) = 0;        // error icon
  virtual bool AskOkCancel(const std::string& text) = 0;  // question icon
  // A question whose careless answer (Return) must be No.
  virtual bool AskYesNoDefaultNo(const std::string& text) { return AskYesNo(text); }
};

class MessageBoxPrompts : public WizardPrompts {
 public:
  bool AskYesNo(const std::string& text) override;
  void Inform(const std::string& text) override;
  void Exclaim(const std::string& text) override;
  void Error(const std::string& text) override;
  bool AskOkCancel(const std::string& text) override;
  bool AskYesNoDefaultNo(const std::string& text) override;
};

// Opens a file with the desktop's viewer; false when nothing could open it.
using DesktopOpener = std::function<bool(const QString& file)>;
bool OpenWithDesktop(const QString& file);

// Texts and paths inside are UTF-8, as the file system holds names; Qt gets them decoded.
QString ToQt(const std::string& text);
QString QtPath(const platform::FilePath& path);
platform::FilePath PathOfQt(const QString& path);

struct ReorgContext {
  CReorgLog& log;
  CReorgEngine& engine;
  WizardPrompts& prompts;
  DesktopOpener open = OpenWithDesktop;
  bool helpOff = false;  // set once help proved unavailable
};

class CReorgApp {
 public:
  explicit CReorgApp(ReorgContext& context) : ctx_(context) {}
  // The whole run; returns the process's exit status.
  int InitInstance();

 private:
  ReorgContext& ctx_;
};

// Shows the help file, or says once that there is none and stays quiet afterwards.
void ShowHelp(ReorgContext& ctx);

}  // namespace kestrum
