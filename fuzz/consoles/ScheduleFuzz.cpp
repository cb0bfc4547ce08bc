// sched.dat lies beside the program and may hold anything: the reader must take it without
// a crash, keep within the field widths, and what it wrote must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fluvian/consoles/Schedule.h"
#include "fluvian/shell/Messages.h"
#include "fuzz/ScratchDir.h"
#include "fuzz/SilentMessages.h"

namespace {

struct Scratch {
  platform::FilePath in{ScratchPath("in.dat")}, out{ScratchPath("out.dat")};
  // The secret key of the protected passwords lives in the run's directory, not in the
  // user's own.
  Scratch() { PrivateUserDirs(); }
};

bool WriteAll(const platform::FilePath& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  SilenceMessages();
  if (!WriteAll(scratch.in, data, size)) std::abort();
  ScheduleList entries;
  if (ReadScheduleFile(scratch.in, entries) != 1) return 0;
  if (entries.size() > size_t(kMaxScheduleEntries)) std::abort();
  for (const ScheduleEntry& e : entries) {
    if (e.phone.size() > ScheduleEntry::kPhoneMax || e.password.size() > ScheduleEntry::kPasswordMax ||
        e.dayName.size() > ScheduleEntry::kDayNameMax || e.timeText.size() > ScheduleEntry::kTimeTextMax ||
        e.description.size() > ScheduleEntry::kDescriptionMax || !e.inUse)
      std::abort();
  }
  // Sealing each password costs a little: round trips of small lists only.
  if (entries.size() > 64) return 0;
  if (!WriteScheduleFile(scratch.out, entries)) std::abort();
  ScheduleList back;
  if (ReadScheduleFile(scratch.out, back) != 1 || back.size() != entries.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i) {
    const ScheduleEntry &a = entries[i], &b = back[i];
    const bool samePassword = b.password.Use([&](std::string_view p) { return a.password == p; });
    if (a.WeekSeconds() != b.WeekSeconds() || !samePassword || a.PasswordUnreadable() != b.PasswordUnreadable() ||
        a.phone.size() != b.phone.size() || a.description.size() != b.description.size())
      std::abort();
  }
  return 0;
}
