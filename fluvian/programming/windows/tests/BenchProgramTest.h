#pragma once
// The program windows against a program read from the simulated instrument: the program of
// each model read once through the link, the packed bytes it keeps and the byte range of
// a field, and a host window that opens an item window as the program windows do.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/windows/ItemWindows.h"
#include "fluvian/programming/windows/tests/ShowsWholeText.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

// The simulated instrument of a model code (1 to 7).
inline instsim::Model SimModel(int modelCode) {
  using instsim::Model;
  constexpr Model kModels[] = {Model::kQ1D, Model::kQ2A, Model::kQ2B, Model::kQ3A,
                               Model::kQ4A, Model::kQ5A, Model::kQ6A};
  return kModels[modelCode - 1];
}

// The program as it is sent: the packed bytes its revision uses.
inline std::vector<uint8_t> Packed(const ProgramImage& image) {
  std::vector<uint8_t> area(kTemplateAreaSize);
  EXPECT_EQ(image.Pack(area), RC_OK);
  area.resize(size_t(PackedSize(image.revision)));
  return area;
}

// Where a field lies in the packed program: [first, last) bytes.
inline std::pair<size_t, size_t> PackedRange(const FieldDescriptor& f) {
  const size_t block = 8 + (f.block == ProgramBlock::NonDestructive ? kDestructiveSizeV2 : 0);
  const size_t first = block + f.offset;
  return {first, first + size_t(ElementStride(f)) * (f.count - 1) + size_t(WireWidth(f.type))};
}

// Where element `element` of a field lies in the packed program: [first, last) bytes.
inline std::pair<size_t, size_t> PackedElementRange(const FieldDescriptor& f, int element) {
  const size_t first = PackedRange(f).first + size_t(element) * size_t(ElementStride(f));
  return {first, first + size_t(WireWidth(f.type))};
}

// The bytes that differ lie inside [first, last), each outside one a failure naming
// `what`; false when none differ.
inline bool OnlyRangeChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                             std::pair<size_t, size_t> range, const std::string& what) {
  const auto [first, last] = range;
  bool changed = false;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    EXPECT_TRUE(i >= first && i < last) << "byte " << i << " outside " << what;
    changed = true;
  }
  return changed;
}

// The bytes that differ lie inside the field's; false when none differ.
inline bool OnlyFieldChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, const char* field) {
  return OnlyRangeChanged(before, after, PackedRange(*FindProgramField(field)), field);
}

class BenchProgramTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetMessageUi(&messages_);
  }
  void TearDown() override {
    SetMessageUi(nullptr);
    ClosePort();
    ShellTest::TearDown();
  }

  // The program of a simulated instrument of the model, read through the link.
  const ProgramImage& ReadProgram(int modelCode) {
    auto found = programs_.find(modelCode);
    if (found != programs_.end()) return found->second;
    instsim::InstrumentOptions options;
    options.model = SimModel(modelCode);
    bench_.Direct(options);
    EXPECT_EQ(bench_.OpenDirect(), 0);
    ProgramImage& image = programs_[modelCode];
    EXPECT_EQ(image.Load(kProgramFromInstrument, {}), RC_OK);
    ClosePort();
    return image;
  }

  // Runs `open` from a new host window, as a program window opens an item window from its
  // own event; the window of the layout afterwards (null when none opened).
  ZafWindow* OpenFromHost(std::function<bool()> open, const char* layout) {
    host_ = new RecordingWindow("HOST");
    host_->onEvent = [this, open](ZafWindow*, const ZafEventStruct& e) {
      if (e.type == 19999) opened_ = open();
    };
    zafWindowManager->Add(host_);
    ZafEventStruct e = ZafEvent(19999);
    e.target = host_->Serial();
    zafEventManager->Put(e);
    driver_.Run();
    return zafWindowManager->GetObject(layout);
  }

  // Opens the item window of the event from a host window, as the program windows do.
  ZafWindow* OpenItem(int event, int modelCode, ProgramImage& image, const char* layout) {
    return OpenFromHost([&, event, modelCode] { return OpenItemWindow(event, modelCode, image, &reset_, true); },
                        layout);
  }

  void CloseHost() {
    zafWindowManager->CloseWindow(host_);
    driver_.Run();
  }

  simbench::LinkBench bench_;
  testsupport::WindowDriver driver_;
  std::map<int, ProgramImage> programs_;
  RecordingWindow* host_ = nullptr;
  bool opened_ = false;
  int16_t reset_ = 0;
};
