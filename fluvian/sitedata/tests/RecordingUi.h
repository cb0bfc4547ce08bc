#pragma once
// A message interface that records what would have been shown and answers questions
// from a queue (no when the queue is empty).
#include <deque>
#include <string>
#include <vector>

#include "fluvian/shell/Messages.h"

struct RecordingUi : MessageUi {
  struct Shown {
    std::string title, text;
  };
  std::vector<Shown> messages;
  std::vector<Shown> questions;
  std::deque<int> answers;

  RecordingUi() { SetMessageUi(this); }
  ~RecordingUi() override { SetMessageUi(nullptr); }
  void Message(const std::string& title, const std::string& text, bool, int) override {
    messages.push_back({title, text});
  }
  int Question(const std::string& title, const std::string& text, bool) override {
    questions.push_back({title, text});
    if (answers.empty()) return ANSWER_NO;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
};
