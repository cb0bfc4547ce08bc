#pragma once
// The windowed message and question windows: installed with SetMessageUi while the
// program runs with its windows.
#include "fluvian/shell/Messages.h"

class WindowedMessageUi : public MessageUi {
 public:
  // The kit's message window, modal, owned by "MAIN_WIN".
  void Message(const std::string& title, const std::string& text, bool beep, int icon) override;
  // The layout dialog "WARNING_DLG" with the text in "MSG_TEXT"; the ending button's code.
  int Question(const std::string& title, const std::string& text, bool beep) override;
};
