#pragma once
// The user's own short names for the kinds of logged channels: 25 slots kept in
// userch.dat beside the program.
#include <string>
#include <vector>

constexpr int kUserChannelSlots = 25;
constexpr size_t kUserChannelNameMax = 10;

void LoadUserChannelNames();
// False when the file could not be written.
bool SaveUserChannelNames();
void FreeUserChannelNames();
// A type without a slot leaves `out` untouched.
void GetUserChannelName(int channelType, std::string& out);
void SetUserChannelName(int channelType, const std::string& name);
// The slot (1..25) of a channel type, 0 when it has none.
int UserChannelSlot(int channelType);

// The content of userch.dat: false when it is not one (no "US" marker). Otherwise the 25
// names, each cut at its line end (LF, CR LF or a lone CR) and to 10 characters; slots
// the file does not reach are empty.
bool ParseUserChannelNames(const std::string& text, std::vector<std::string>& names);
std::string FormatUserChannelNames(const std::vector<std::string>& names);
