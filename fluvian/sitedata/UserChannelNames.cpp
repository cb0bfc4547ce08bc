#include "fluvian/sitedata/UserChannelNames.h"

#include <algorithm>
#include <vector>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace {

struct SlotRow {
  int channelType;
  int textSlot;
  const char* number;  // appended as "%s n", or null
};

// Slots 1..25 in order.
const SlotRow kSlots[kUserChannelSlots] = {
    {1, 16, nullptr},  {2, 149, nullptr}, {3, 150, nullptr}, {4, 176, nullptr},  {20, 176, "2"},
    {22, 176, "3"},    {5, 158, nullptr}, {6, 159, nullptr}, {7, 160, nullptr},  {8, 161, nullptr},
    {9, 10, nullptr},  {10, 163, nullptr}, {11, 164, nullptr}, {12, 170, "1"},   {50, 170, "2"},
    {51, 170, "3"},    {13, 150, nullptr}, {14, 17, nullptr}, {15, 13, nullptr},  {16, 14, nullptr},
    {17, 11, nullptr}, {18, 12, nullptr}, {19, 15, "1"},     {21, 15, "2"},      {23, 15, "3"},
};

std::vector<std::string> names;

std::string DefaultName(int i) {
  std::string text = LangText(kSlots[i].textSlot);
  if (kSlots[i].number) text = text + " " + kSlots[i].number;
  return text.substr(0, kUserChannelNameMax);
}

std::string FilePath() { return platform::JoinPath(GetProgramDir(), "userch.dat"); }

}  // namespace

int UserChannelSlot(int channelType) {
  for (int i = 0; i < kUserChannelSlots; ++i)
    if (kSlots[i].channelType == channelType) return i + 1;
  return 0;
}

bool ParseUserChannelNames(const std::string& text, std::vector<std::string>& out) {
  if (text.size() < 3 || text[0] != 'U' || text[1] != 'S') return false;
  out.assign(kUserChannelSlots, std::string());
  size_t pos = text.find('\n');
  pos = pos == std::string::npos ? text.size() : pos + 1;
  for (int i = 0; i < kUserChannelSlots && pos < text.size(); ++i) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // A name never holds a line end: a CR ends it too.
    line.resize(std::min(line.find('\r'), line.size()));
    out[i] = line.substr(0, kUserChannelNameMax);
    pos = end + 1;
  }
  return true;
}

std::string FormatUserChannelNames(const std::vector<std::string>& list) {
  std::string out = "US,1\n";
  for (int i = 0; i < kUserChannelSlots; ++i) out += (size_t(i) < list.size() ? list[i] : std::string()) + "\n";
  return out;
}

void LoadUserChannelNames() {
  std::string text, reason;
  const bool read = platform::ReadWholeFile(FilePath(), text, &reason);
  if (!read || !ParseUserChannelNames(text, names)) {
    names.assign(kUserChannelSlots, std::string());
    for (int i = 0; i < kUserChannelSlots; ++i) names[i] = DefaultName(i);
  }
  // A file that is there but cannot be read (a FIFO, a directory) is reported, never
  // waited on, and kept; the default names hold.
  if (!read && FileIsThere(FilePath()))
    KeepUnreadableFile(FilePath(), reason, "the default channel names", FormatUserChannelNames(names));
}

bool SaveUserChannelNames() {
  const std::string text = FormatUserChannelNames(names);
  // A file that could not be read is replaced only when the names changed and the user agrees.
  if (!MayWriteFile(FilePath(), text)) return true;
  return platform::WriteFileAtomic(FilePath(), text);
}

void FreeUserChannelNames() { names.clear(); }

void GetUserChannelName(int channelType, std::string& out) {
  int slot = UserChannelSlot(channelType);
  if (slot == 0 || size_t(slot) > names.size()) return;
  out = names[slot - 1].substr(0, kUserChannelNameMax);
}

void SetUserChannelName(int channelType, const std::string& name) {
  int slot = UserChannelSlot(channelType);
  if (slot == 0 || size_t(slot) > names.size()) return;
  // Each name is one line of the file.
  if (name.find_first_of("\r\n") != std::string::npos) return;
  names[slot - 1] = name.substr(0, kUserChannelNameMax);
}
