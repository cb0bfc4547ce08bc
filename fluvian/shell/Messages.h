#pragma once
// Message and question windows. Headless code reports through this interface; the
// shell installs the windowed implementation, tests and batch runs their own.
#include <string>

#include "platform/system/PathText.h"

enum MessageIcon : int { ICON_INFORMATION = 1, ICON_EXCLAMATION = 2, ICON_ERROR = 3 };

// The answer code of the yes button of the question dialog.
constexpr int ANSWER_YES = -2999;
constexpr int ANSWER_NO = -2998;

class MessageUi {
 public:
  virtual ~MessageUi() = default;
  // title and text are Windows-1252 and shown verbatim.
  virtual void Message(const std::string& title, const std::string& text, bool beep, int icon) = 0;
  // Returns the code of the button that ended the question (ANSWER_YES for yes).
  virtual int Question(const std::string& title, const std::string& text, bool beep) = 0;
};

// nullptr restores the default, which writes messages to standard error and answers
// every question with no, so that nothing blocks without a user.
void SetMessageUi(MessageUi* ui);
MessageUi& CurrentMessageUi();

void ShowMessage(const std::string& text, bool beep, int icon);
// "Funktion ej inlaggd" with a beep and the exclamation icon: a function not built.
void ShowNotInstalled();
void ShowErrorMessage(int code, bool beep);
// The text of a file that could not be used: what went wrong, the file (a path, shown in
// the message's own encoding) and the system's reason, each on a line of its own.
std::string FileErrorText(const std::string& what, const platform::FilePath& path, const std::string& reason);
// The error code's text with the file and the reason below it.
void ShowFileError(int code, const platform::FilePath& path, const std::string& reason);
int AskYesNo(const std::string& text);
void ShowRangeError(float minimum, float maximum, int width, int precision);
void ShowIntRangeError(int minimum, int maximum);

// "ERROR: Cannot create %s" (message 788) naming a file or directory.
std::string CannotCreateText(const platform::FilePath& path);
// "FEL 0002: Kan ej öppna fil " (message 287) and, on its own line, the file.
std::string CannotOpenText(const platform::FilePath& path);

// The texts the range messages show.
std::string FormatRangeError(float minimum, float maximum, int width, int precision);
std::string FormatIntRangeError(int minimum, int maximum);
