#pragma once
// The all-settings listing: every setting of a program as text lines, one setting per
// line, in the sections and order that the instrument model calls for. Lines are
// Windows-1252 and laid out in columns for a fixed-pitch font.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"

// Writes the description of a primary device into up to six lines (name first, then its
// parameters); lines it does not use stay as they are. The site data library provides
// the program's describer.
using PrimaryDeviceDescriber =
    std::function<void(PrimaryDevice type, std::array<std::string, 6>& lines, int labelWidth, const float (&params)[6],
                       const int32_t (&units)[6], int tableHeadUnits, int tableFlowUnits, int useStoredUnits)>;

// The model's product name and kind, "Tavro Q6A" and flow meter or sampler; the model
// has a product name.
std::string ModelTitle(const InstrumentModel& model);

std::vector<std::string> ProgramSettingsListing(const ProgramImage& image, int modelCode,
                                                const PrimaryDeviceDescriber& describeDevice);

// The fields of an alarm line, in order, and the character each starts at.
enum AlarmLineField { ALARM_NUMBER, ALARM_ACTION, ALARM_CHANNEL, ALARM_TRIP, ALARM_DEAD_BAND, ALARM_UNIT };
int AlarmLineColumn(AlarmLineField field);
// One line of the channel alarm section.
std::string AlarmLineText(const ProgramImage& image, int number, int channelType, uint16_t actionBits, float tripValue,
                          float deadBand, int triggerType);
