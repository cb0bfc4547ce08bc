#pragma once
// Shared by the simulator's tests: every test runs with its own settings store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/instrument/InstrumentModel.h"

namespace simtest {

class SimTest : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs_;
};

inline instsim::InstrumentOptions Options(instsim::Model model, uint64_t seed = 1) {
  instsim::InstrumentOptions o;
  o.model = model;
  o.seed = seed;
  return o;
}

inline std::vector<instsim::Model> MeterModels() {
  std::vector<instsim::Model> out;
  for (instsim::Model m : instsim::AllModels())
    if (!instsim::IsTransferUnit(m)) out.push_back(m);
  return out;
}

// The reply text of a command (the text steps joined).
inline std::string Ask(instsim::InstrumentModel& model, const std::string& command) {
  return model.HandleLine(command + "\n\r").Text();
}

inline std::vector<float> Floats(const std::string& bytes) {
  std::vector<float> out(bytes.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], bytes.data() + 4 * i, 4);
  return out;
}

}  // namespace simtest
