/*
 * Shows messages and questions in windows centred on the screen and owned by the main window; both
 * windows live on the stack, so a call keeps its caller waiting until Control returns.
 */
#include "fluvian/shell/windows/MessageWindows.h"

#include "fluvian/shell/windows/WindowPattern.h"

void WindowedMessageUi::Message(const std::string& title, const std::string& text, bool beep, int icon) {
  if (beep) ZafBeep();
  ZafMessageWindow window(title, ZafIconKind(icon), text);
  window.SetOwner(MainWin());
  if (WindowManager) WindowManager->CenterWindow(&window);
  window.Control();
}

int WindowedMessageUi::Question(const std::string& title, const std::string& text, bool beep) {
  if (beep) ZafBeep();
  // There is no layout to build the dialog from, so the question counts as answered with No.
  if (!AppPersistence) return ANSWER_NO;
  ZafDialogWindow dialog("WARNING_DLG", *AppPersistence);
  if (ZafWindowObject* msg = dialog.GetObject("MSG_TEXT")) msg->SetText(text);
  // A question is read whole before it is answered (a long path, a second line).
  dialog.FitTextRows("MSG_TEXT");
  dialog.SetTitle(title);
  if (WindowManager) WindowManager->CenterWindow(&dialog);
  dialog.SetOwner(MainWin());
  return dialog.Control();
}
