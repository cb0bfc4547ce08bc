#pragma once
// The item windows of the program windows: each setting item of the remote program window
// and of the template editor opens one, chosen by event and model through the item table,
// on pointers into the host's image. An item window writes through them on its own OK
// only, and closes with the host that opened it.
#include <cstdint>
#include <string>

class ProgramImage;
class ZafWindow;

// Makes the item window of an event for a model over the host's image, without showing
// it; nullptr when the event opens no item window here: the items that the host handles
// itself (clock, sampler switch, level adjustment) and the primary device, which opens
// through the flow services. remoteHost is false for the template editor.
ZafWindow* CreateItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost);

// Posts the item window to the kit from the host's handler, so that the host is recorded
// as its opener and closes it when it closes. False when the event opens no item window
// here (see CreateItemWindow).
bool OpenItemWindow(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, bool remoteHost);

// The logging window of one channel (PhLog2Window, RainfallLog2Window, LevelLog2Window,
// TemperatureLog2Window, VelocityLog2Window, ChannelLog2Window) over channel 0..11 of the
// image; levelUnits: the window edits LevelUnits as the channel's unit; title: the
// title of ChannelLog2Window. Posted to the kit like the item windows; false for another
// class or channel.
bool OpenChannelLogWindow(const char* windowClass, ProgramImage& image, int channel, bool levelUnits,
                          const std::string& title = {});

// The logging window of one input of models 1 to 6 (RainfallLogWindow, LevelLogWindow,
// VelocityLogWindow, BatteryLogWindow; inputs as InputLogArguments numbers them), posted
// like the item windows; false for another class or input.
bool OpenInputLogWindow(const char* windowClass, ProgramImage& image, int input);
