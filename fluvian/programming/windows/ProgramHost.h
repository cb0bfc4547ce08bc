#pragma once
// What the remote program window and the template editor share: the setting list of a
// model, the item dispatch, the all-settings view and template save and load through the
// kit's file choosers.
#include <cstdint>
#include <string>

#include "fluvian/flow/PrimaryDeviceRef.h"

class ProgramImage;
class ZafVtList;
class ZafWindow;

// Fills the list with one button per setting item of the model (its text, its event).
void FillSettingList(ZafVtList* list, int modelCode);
// A row of a host's item list: a button one row high and 26 columns wide.
void AddListButton(ZafVtList* list, const std::string& text, int event);

// Opens what a setting or real-time item event opens over the host's image: the item
// windows of the table, the primary-device summary, the clock, the sampler switch and
// the level adjustment. False when the event opens nothing here.
bool OpenHostItem(int event, int modelCode, ProgramImage& image, int16_t* resetNeeded, PrimaryDeviceMask& mask,
                  bool remoteHost);

// Asks for a file name in the program directory and writes the image as a template;
// shows the outcome. Cancel does nothing.
void SaveTemplate(ZafWindow* owner, const ProgramImage& image, int modelCode);
// Asks for a template of the model in the program directory and reads it into the image;
// shows the outcome. Cancel does nothing.
void LoadTemplate(ZafWindow* owner, ProgramImage& image, int modelCode);
