#pragma once
// Fuzz inputs show no messages: each is dropped and each question answered No.
#include <string>

#include "fluvian/shell/Messages.h"

// Puts the silent message interface in place; call at the start of each input.
inline void SilenceMessages() {
  struct Silent : MessageUi {
    void Message(const std::string&, const std::string&, bool, int) override {}
    int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
  };
  static Silent silent;
  SetMessageUi(&silent);
}
