/*
 * Keeps one short name per slot in memory, loads them from userch.dat and writes them back on
 * request. Loading comes first, because reading and changing a name do nothing while the list is
 * empty. Channel types reach their name through the slot table, whose order is also the line order
 * of the file. Default names come from the language table, so its texts must be available when the
 * names are loaded.
 */
#include "fluvian/sitedata/UserChannelNames.h"

#include <algorithm>
#include <vector>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace {

// A row's position fixes its line in userch.dat, so reordering rows would give stored names to
// other channel types.
struct SlotRow {
  ChannelType channelType;
  int textSlot;
  const char* number;  // appended as "%s n", or null
};

using T = ChannelType;

// Slots 1..25 in order.
const SlotRow kSlots[kUserChannelSlots] = {
    {T::Temperature, 16, nullptr},  {T::Rain, 149, nullptr},
    {T::Ph, 150, nullptr},          {T::Level1, 176, nullptr},
    {T::Level2, 176, "2"},          {T::Level3, 176, "3"},
    {T::Channel1, 158, nullptr},    {T::Channel2, 159, nullptr},
    {T::Channel3, 160, nullptr},    {T::Channel4, 161, nullptr},
    {T::Channel5, 10, nullptr},     {T::Channel6, 163, nullptr},
    {T::Channel7, 164, nullptr},    {T::Flow1, 170, "1"},
    {T::Flow2, 170, "2"},           {T::Flow3, 170, "3"},
    {T::Redox, 150, nullptr},       {T::CoolerTemperature, 17, nullptr},
    {T::Oxygen, 13, nullptr},       {T::OxygenTemperature, 14, nullptr},
    {T::Conductivity, 11, nullptr}, {T::ConductivityTemperature, 12, nullptr},
    {T::Velocity1, 15, "1"},        {T::Velocity2, 15, "2"},
    {T::Velocity3, 15, "3"},
};

// Empty before loading and after FreeUserChannelNames, otherwise one name per slot.
std::vector<std::string> names;

// The cut comes after the number is appended, so the whole name stays within the limit.
std::string DefaultName(int i) {
  std::string text = LangText(kSlots[i].textSlot);
  if (kSlots[i].number) text = text + " " + kSlots[i].number;
  return text.substr(0, kUserChannelNameMax);
}

platform::FilePath FilePath() { return platform::JoinPath(GetProgramDir(), "userch.dat"); }

}  // namespace

int UserChannelSlot(int channelType) {
  for (int i = 0; i < kUserChannelSlots; ++i)
    if (ChannelCode(kSlots[i].channelType) == channelType) return i + 1;
  return 0;
}

// On false, out is unchanged. The rest of the marker line is ignored, and an empty line still uses
// up a slot: US,1 followed by the lines River, an empty one and Rain fills slots 1 and 3.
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

// Writes 25 lines even for a shorter list, so that each name stays on its slot's line. The names
// are not cut or checked here.
std::string FormatUserChannelNames(const std::vector<std::string>& list) {
  std::string out = "US,1\n";
  for (int i = 0; i < kUserChannelSlots; ++i) out += (size_t(i) < list.size() ? list[i] : std::string()) + "\n";
  return out;
}

void LoadUserChannelNames() {
  std::string text, reason;
  const bool read = platform::ReadWholeFile(FilePath(), text, &reason);
  // A file that was read but lacks the marker also gives the defaults. Names left empty in a valid
  // file stay empty.
  if (!read || !ParseUserChannelNames(text, names)) {
    names.assign(kUserChannelSlots, std::string());
    for (int i = 0; i < kUserChannelSlots; ++i) names[i] = DefaultName(i);
  }
  // A file that is there but cannot be read (a FIFO, a directory) is reported, never
  // waited on, and kept; the default names hold.
  if (!read && FileIsThere(FilePath()))
    KeepUnreadableFile(FilePath(), reason, "the default channel names", FormatUserChannelNames(names));
}

// Needs loaded names: after FreeUserChannelNames the content would be 25 empty lines.
bool SaveUserChannelNames() {
  // A file that could not be read is replaced only when the names changed and the user agrees.
  return WriteKeptFile(FilePath(), FormatUserChannelNames(names));
}

void FreeUserChannelNames() { names.clear(); }

// The name is also left untouched while no names are loaded.
void GetUserChannelName(int channelType, std::string& out) {
  int slot = UserChannelSlot(channelType);
  if (slot == 0 || size_t(slot) > names.size()) return;
  out = names[slot - 1].substr(0, kUserChannelNameMax);
}

// Changes only the list in memory; SaveUserChannelNames makes it last. A name with a line end is
// refused whole, since it would shift the names of later slots when read back.
void SetUserChannelName(int channelType, const std::string& name) {
  int slot = UserChannelSlot(channelType);
  if (slot == 0 || size_t(slot) > names.size()) return;
  // Each name is one line of the file.
  if (name.find_first_of("\r\n") != std::string::npos) return;
  names[slot - 1] = name.substr(0, kUserChannelNameMax);
}
