// The relocation journal is read at every start and may have been cut short or damaged:
// whatever it holds, the reader gives either its entries or a reason, and entries it
// gives are written back to a journal that reads the same. Only the journal itself is
// read and written here; nothing it names is touched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/ScratchDir.h"
#include "kestrum/ReorgEngine.h"
#include "kestrum/ReorgUtil.h"
#include "platform/system/Settings.h"

namespace {

// The main program's directory, where the journal lives, is the run's own.
void UseScratchProgramDir() {
  static const bool done = [] {
    PrivateUserDirs();
    std::filesystem::create_directories(ScratchPath("prog"));
    if (!platform::SettingsStore::WriteString(kestrum::kAppPathsKey, "Path", ScratchPath("prog"))) std::abort();
    kestrum::ForgetMainProgramDir();
    if (kestrum::GetJournalFileName().Utf8() != ScratchPath("prog/ReorganizerJournal.dat")) std::abort();
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseScratchProgramDir();
  const platform::FilePath name = kestrum::GetJournalFileName();
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();

  std::vector<kestrum::JournalEntry> entries;
  std::string reason;
  if (!kestrum::ReadJournal(entries, reason)) {
    if (reason.empty() || !entries.empty()) std::abort();
    return 0;
  }
  if (!reason.empty()) std::abort();
  if (!kestrum::WriteJournal(entries, reason)) std::abort();
  std::vector<kestrum::JournalEntry> back;
  if (!kestrum::ReadJournal(back, reason) || back != entries) std::abort();
  return 0;
}
