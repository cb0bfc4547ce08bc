#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/shell/Messages.h"

namespace flowtest {

// Records the messages shown while it lives.
class RecordingMessages : public MessageUi {
 public:
  struct Shown {
    std::string title, text;
    bool beep;
    int icon;
  };
  RecordingMessages() { SetMessageUi(this); }
  ~RecordingMessages() override { SetMessageUi(nullptr); }
  void Message(const std::string& title, const std::string& text, bool beep, int icon) override {
    shown.push_back({title, text, beep, icon});
  }
  int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
  std::vector<Shown> shown;
};

struct Params {
  float p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
};

// Create's result for a device, with messages recorded out of the way.
inline int CreateResult(PrimaryDevice type, Params p, const float* table = nullptr) {
  RecordingMessages quiet;
  FlowCalculator calc;
  return calc.Create(type, p.p1, p.p2, p.p3, p.p4, p.p5, p.p6, table);
}

// The flow of a device that must be accepted.
inline float FlowOf(PrimaryDevice type, Params p, float level, float velocity = 0.0f) {
  FlowCalculator calc;
  EXPECT_EQ(calc.Create(type, p.p1, p.p2, p.p3, p.p4, p.p5, p.p6, nullptr), FLOW_CREATE_OK)
      << "type " << StoredNumber(type);
  return calc.Flow(level, velocity);
}

// |actual - expected| within a relative tolerance of expected.
inline ::testing::AssertionResult NearRelative(double expected, double actual, double tolerance) {
  if (std::fabs(actual - expected) <= tolerance * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (relative error "
                                       << std::fabs(actual - expected) / std::fabs(expected) << ")";
}

}  // namespace flowtest
