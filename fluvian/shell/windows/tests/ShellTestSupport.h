/*
 * Prepares each shell test with its own window manager, the assembled layouts and default
 * settings, and points the program's globals at them. Tear-down clears those pointers and the
 * services, so nothing leaks into the next test.
 */
#pragma once
// The shell's windows under test: the kit offscreen, the assembled layouts, a private
// program directory and recorded messages.
#include <cstdlib>

#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "fluvian/shell/windows/Main.h"
#include "fluvian/shell/windows/Services.h"
#include "platform/kit/tests/KitTestSupport.h"
#include "platform/testsupport/TestSupport.h"

inline std::string AssembledLayoutPath() {
  const char* bin = std::getenv("FLUVIAN_BINARY_DIR");
  return std::string(bin ? bin : ".") + "/fluvian/ui.znc";
}

class ShellTest : public KitTest {
 protected:
  // The storage is opened before the persistence object, which is built on it; a failed load stops
  // the set-up there.
  void SetUp() override {
    KitTest::SetUp();
    auto* manager = new AppWindowManager();
    kit_->SetWindowManager(manager);
    WindowManager = manager;
    storage_ = std::make_unique<ZafStorage>(platform::FilePath(AssembledLayoutPath()));
    ASSERT_EQ(storage_->Error(), 0) << storage_->ErrorText();
    persistence_ =
        std::make_unique<ZafPersistence>(storage_.get(), kZafKitData, ProgramObjectTable(), kProgramCallbacks);
    AppPersistence = persistence_.get();
    UiStorage = storage_.get();
    AppDisplay = zafDisplay;
    ProgramSettings = ProgramSettingsRecord{};
    SetProgramDir(platform::FilePath(dirs_.Home() + "/fluvian"));
    LaptopKeysActive = false;
    AppServices() = Services{};
  }
  void TearDown() override {
    // Runs first, while the globals still point at live objects.
    KitTest::TearDown();
    AppPersistence = nullptr;
    UiStorage = nullptr;
    WindowManager = nullptr;
    AppServices() = Services{};
  }
  testsupport::TestDirs dirs_;
  RecordingMessageUi messages_;
  // Declared before persistence_, so it is destroyed after the object that uses it.
  std::unique_ptr<ZafStorage> storage_;
  std::unique_ptr<ZafPersistence> persistence_;
};
