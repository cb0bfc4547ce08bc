#pragma once
// The user's own short names for the kinds of logged channels: 25 slots kept in
// userch.dat beside the program.
#include <string>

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
