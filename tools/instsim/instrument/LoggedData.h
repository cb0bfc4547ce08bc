#pragma once
// Generated logged data: every value is a pure function of the site's seed, the channel
// type and the time stamp, so a point reads the same whichever download asks for it.
// The site has weather: on some days a storm (start, duration, depth) falls, which the
// rain gauge counts in 0.01 in. tips and the levels, velocities and conductivity follow;
// temperatures, pH and oxygen follow the day.
#include <cstdint>
#include <vector>

#include "tools/instsim/instrument/SimTime.h"

namespace instsim {

struct Storm {
  SimMinutes start = 0;
  int duration = 0;  // minutes
  double depth = 0;  // inches of rain
};

// The storms (if any) of the calendar day that holds t.
std::vector<Storm> StormsOfDay(uint64_t seed, SimMinutes t);

// The unit code an instrument logs a channel type in (temperatures in F, levels in in.,
// rain in in., velocities in fps, ...). The flow channel (12) logs its head.
int DefaultUnitOfChannel(int channelType);

// The value a channel of the given type logged for the interval ending at t.
float ChannelValue(uint64_t seed, int channelType, int intervalMinutes, SimMinutes t);

// count values at start, start + interval, ...
std::vector<float> ChannelValues(uint64_t seed, int channelType, int intervalMinutes, SimMinutes start, int64_t count);

// A deterministic number in [0, 1) from a seed and two keys.
double UnitRandom(uint64_t seed, uint64_t a, uint64_t b);

}  // namespace instsim
