#pragma once
// A MessageUi that keeps every message and answers questions from a script, for runs
// without a window to show them (the simulator bench, the tests).
#include <deque>
#include <string>
#include <vector>

#include "fluvian/shell/Messages.h"

class RecordingMessageUi : public MessageUi {
 public:
  struct Shown {
    std::string title, text;
    bool beep;
    int icon;  // 0 for a question
  };

  RecordingMessageUi() { SetMessageUi(this); }
  ~RecordingMessageUi() override { SetMessageUi(nullptr); }

  void Message(const std::string& title, const std::string& text, bool beep, int icon) override {
    shown.push_back({title, text, beep, icon});
  }
  int Question(const std::string& title, const std::string& text, bool beep) override {
    shown.push_back({title, text, beep, 0});
    if (answers.empty()) return ANSWER_NO;
    int a = answers.front();
    answers.pop_front();
    return a;
  }

  std::vector<Shown> shown;
  std::deque<int> answers;
};
