/*
 * Composes the program's messages and passes them to one replaceable user interface. The Show
 * functions and AskYesNo go through CurrentMessageUi, which gives the installed interface or,
 * without one, a fallback that prints to standard error. The text builders only return strings, so
 * callers can use them without showing anything.
 */
#include "fluvian/shell/Messages.h"

#include <cstdio>
#include <cstdlib>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "platform/system/PathText.h"
#include "platform/system/TextCodec.h"

namespace {

class StderrMessageUi : public MessageUi {
 public:
  void Message(const std::string& title, const std::string& text, bool, int) override {
    std::fprintf(stderr, "%s: %s\n", platform::Cp1252ToUtf8(title).c_str(), platform::Cp1252ToUtf8(text).c_str());
  }
  // Nobody can answer here, so the question is printed and taken as refused; MayWriteFile, for
  // one, then leaves the unreadable file in place.
  int Question(const std::string& title, const std::string& text, bool beep) override {
    Message(title, text, beep, ICON_EXCLAMATION);
    return ANSWER_NO;
  }
};

StderrMessageUi stderrUi;
MessageUi* current = nullptr;

}  // namespace

// The pointer is kept without ownership: the object must live until another one is set, or null,
// which brings back the standard error fallback.
void SetMessageUi(MessageUi* ui) { current = ui; }
MessageUi& CurrentMessageUi() { return current ? *current : stderrUi; }

void ShowMessage(const std::string& text, bool beep, int icon) {
  CurrentMessageUi().Message(LangText(LANG_NOTE), text, beep, icon);
}

void ShowNotInstalled() { ShowMessage(LangText(LANG_FUNCTION_NOT_INSTALLED), true, ICON_EXCLAMATION); }

void ShowErrorMessage(int code, bool beep) {
  ShowMessage(GetErrorText(code), beep, code == RC_OK ? ICON_INFORMATION : ICON_ERROR);
}

std::string FileErrorText(const std::string& what, const platform::FilePath& path, const std::string& reason) {
  std::string text = what + "\n" + platform::ShownPath(path).Bytes();
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

void ShowFileError(int code, const platform::FilePath& path, const std::string& reason) {
  ShowMessage(FileErrorText(GetErrorText(code), path, reason), true, ICON_ERROR);
}

int AskYesNo(const std::string& text) { return CurrentMessageUi().Question(LangText(LANG_NOTE), text, true); }

std::string CannotCreateText(const platform::FilePath& path) {
  std::string text = LangText(LANG_CANNOT_CREATE);
  // The path is put in by hand, not through a format call, so a percent sign in it stays plain
  // text. A text without "%s" is returned unchanged and names no path.
  auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, platform::ShownPath(path).Bytes());
  return text;
}

std::string CannotOpenText(const platform::FilePath& path) {
  return std::string(LangText(LANG_CANNOT_OPEN_FILE)) + "\n     " + platform::ShownPath(path).Bytes();
}

// Both bounds share one precision, raised until neither reads back outside its true value. A
// minimum of 0.04 at one decimal prints as 0.0, which lies below it, so two decimals are tried and
// 0.04 fits. A bound rounded inward is left alone, since it takes in no refused value.
std::string FormatRangeError(float minimum, float maximum, int width, int precision) {
  // A bound rounded outward (999.999 shown as 1000.00) would take in the value refused:
  // such bounds get the decimals they need, up to six.
  auto outward = [](float bound, int decimals, bool upper) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.*f", decimals, double(bound));
    const float back = std::strtof(shown, nullptr);
    return upper ? back > bound : back < bound;
  };
  while (precision < 6 && (outward(minimum, precision, false) || outward(maximum, precision, true))) ++precision;
  char range[128];
  std::snprintf(range, sizeof range, "%*.*f - %*.*f", width, precision, double(minimum), width, precision,
                double(maximum));
  std::string text = std::string(LangText(LANG_VALUE_OUT_OF_RANGE)) + range;
  // The cut to 79 bytes takes from the end, so an overlong text loses the maximum first. In
  // Windows-1252 a character is one byte, so none is split.
  if (text.size() > 79) text.resize(79);
  return text;
}

std::string FormatIntRangeError(int minimum, int maximum) {
  char range[64];
  std::snprintf(range, sizeof range, "%d - %d", minimum, maximum);
  std::string text = std::string(LangText(LANG_VALUE_OUT_OF_RANGE)) + range;
  if (text.size() > 79) text.resize(79);
  return text;
}

void ShowRangeError(float minimum, float maximum, int width, int precision) {
  CurrentMessageUi().Message(LangText(LANG_ERROR), FormatRangeError(minimum, maximum, width, precision), true,
                             ICON_ERROR);
}

void ShowIntRangeError(int minimum, int maximum) {
  CurrentMessageUi().Message(LangText(LANG_ERROR), FormatIntRangeError(minimum, maximum), true, ICON_ERROR);
}
