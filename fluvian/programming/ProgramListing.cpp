/*
 * Turns a program image into the text lines of the all-settings report. ProgramSettingsListing
 * looks up the model, then goes through numbered sections in a fixed order, with the model's flags
 * and counts deciding which of them appear. The section helpers read the image, turn codes into
 * words through the language table and write through one Listing, which appends to the vector that
 * is returned at the end. A stored code outside its known run usually prints as the unknown word
 * instead of ending the listing. AlarmLineText and AlarmLineColumn share one width table, so
 * printed alarm lines and column lookups change together.
 */
#include "fluvian/programming/ProgramListing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "fluvian/programming/ChannelAlarms.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"

namespace {

// Values start at column 30 in both layouts: a plain label is padded to 30, and an indented one
// has 5 spaces plus a label padded to 25. Change the two widths together or the value column
// splits.
constexpr int kLabelWidth = 30;
constexpr int kIndentWidth = 25;

// Formats in two passes: the first, with no buffer, only measures, and the second writes into a
// string of that size. A va_list cannot be read twice, hence the copy taken before the first pass.
// An empty result or a formatting error gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

std::string T(int slot) { return LangText(slot); }
std::string Colon(int slot) { return T(slot) + ":"; }

// Unit codes beyond the abbreviation list show as unknown.
std::string Unit(int code) { return code >= 0 && code <= 52 ? T(LANG_UNITS + code) : T(LANG_UNKNOWN); }

// A word chosen by a value from a run of slots; values outside the run show as unknown.
std::string Word(int firstSlot, int count, int value) {
  // With a count of 2, values 0 and 1 pick firstSlot and the slot after it, and 2 or -1 gives the
  // unknown word. The words of a run must therefore sit in consecutive slots, in the order of the
  // stored values.
  return value >= 0 && value < count ? T(firstSlot + value) : T(LANG_UNKNOWN);
}

// A field filled to its full width has no terminator, so the search for one stops at the width.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Lays out lines and appends them to a vector it does not own, which must outlive it. Padding
// never cuts text: a label longer than its width pushes the value to the right. In the overloads
// that take a unit, a plain int would convert equally well to long and to float and not compile,
// so callers cast whole numbers to long.
class Listing {
 public:
  explicit Listing(std::vector<std::string>& lines) : lines_(lines) {}
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // The line holds one space and is not an empty string.
  void Blank() { Add(" "); }
  void Heading(const std::string& text) { Add(text); }
  void Label(const std::string& label, const std::string& value) {
    Add(Fmt("%-*s%s", kLabelWidth, label.c_str(), value.c_str()));
  }
  void Label(const std::string& label, long value) { Add(Fmt("%-*s%ld", kLabelWidth, label.c_str(), value)); }
  void Label(const std::string& label, float value, const std::string& unit) {
    Add(Fmt("%-*s%.2f %s", kLabelWidth, label.c_str(), double(value), unit.c_str()));
  }
  void Label(const std::string& label, long value, const std::string& unit) {
    Add(Fmt("%-*s%ld %s", kLabelWidth, label.c_str(), value, unit.c_str()));
  }
  void Indented(const std::string& label, const std::string& value) {
    Add(Fmt("     %-*s%s", kIndentWidth, label.c_str(), value.c_str()));
  }
  void Indented(const std::string& label, long value) { Add(Fmt("     %-*s%ld", kIndentWidth, label.c_str(), value)); }
  void Indented(const std::string& label, float value, const std::string& unit) {
    Add(Fmt("     %-*s%.2f %s", kIndentWidth, label.c_str(), double(value), unit.c_str()));
  }
  void Indented(const std::string& label, long value, const std::string& unit) {
    Add(Fmt("     %-*s%ld %s", kIndentWidth, label.c_str(), value, unit.c_str()));
  }
  void IndentedValue(const std::string& text) { Add("     " + text); }

 private:
  std::vector<std::string>& lines_;
};

// The stored codes are the characters '1' to '5', not the numbers. The same character can mean
// different sensors in the two lists: '3' is pressure sensor A here and velocity sensor A in
// VelocitySensorText.
std::string LevelSensorText(char c) {
  switch (c) {
    case '1':
      return Fmt("%s A", LangText(LANG_ULTRASONIC_SENSOR));
    case '2':
      return Fmt("%s B", LangText(LANG_ULTRASONIC_SENSOR));
    case '3':
      return Fmt("%s A", LangText(LANG_PRESSURE_SENSOR));
    case '4':
      return Fmt("%s B", LangText(LANG_PRESSURE_SENSOR));
    case '5':
      return Fmt("%s C", LangText(LANG_PRESSURE_SENSOR));
    default:
      return T(LANG_UNKNOWN);
  }
}

std::string VelocitySensorText(char c) {
  switch (c) {
    case '3':
      return Fmt("%s A", LangText(LANG_VELOCITY));
    case '4':
      return Fmt("%s B", LangText(LANG_VELOCITY));
    case '5':
      return Fmt("%s C", LangText(LANG_VELOCITY));
    default:
      return T(LANG_UNKNOWN);
  }
}

// The primary, second and (where the model has one) third sensor, stopping at the first
// unassigned one; then a blank line whatever was listed.
void SensorPriorities(Listing& out, int headingSlot, const char (&priorities)[4], bool third,
                      std::string (*sensorText)(char)) {
  // Unassigned is the zero byte, not the character '0'. With {'3', 0, '1'} only the primary sensor
  // is listed, because the gap ends the list; with a zero in first place even the heading is left
  // out.
  if (priorities[0] != 0) {
    out.Heading(T(headingSlot));
    out.Indented(T(LANG_PRIMARY_SENSOR), sensorText(priorities[0]));
    if (priorities[1] != 0) {
      out.Indented(T(LANG_SENSOR_2), sensorText(priorities[1]));
      if (third && priorities[2] != 0) out.Indented(T(LANG_SENSOR_3), sensorText(priorities[2]));
    }
  }
  out.Blank();
}

// One logged-channel row gathered from the image. The interval is in minutes, the unit is a unit
// code, and enabled keeps its stored value so that LoggedChannels can show anything but 0 and 1 as
// unknown.
struct LogRow {
  std::string label;
  int16_t interval;
  int32_t enabled;
  int32_t unit;
};

// The fields behind one logged-channel row. The level rows take the level unit, not the
// level channel's entry of LogUnits.
LogRow LoggedRowOf(LoggedRow row, const ProgramImage& p) {
  const std::string level = T(LANG_LEVEL), velocity = T(LANG_VELOCITY);
  switch (row) {
    case LoggedRow::Rain:
      return {T(LANG_RAIN), p.LogInterval[1], p.Enabled[1], p.LogUnits[1]};
    case LoggedRow::Temperature:
      return {T(LANG_TEMPERATURE), p.LogInterval[0], p.Enabled[0], p.LogUnits[0]};
    case LoggedRow::Ph:
      return {T(LANG_PH_REDOX), p.LogInterval[2], p.Enabled[2], p.LogUnits[2]};
    case LoggedRow::Level:
      return {level, p.LogInterval[3], p.Enabled[3], p.LevelUnits};
    case LoggedRow::Level1:
      return {level + " 1", p.LogInterval[3], p.Enabled[3], p.LevelUnits};
    case LoggedRow::Level2:
      // The second set of logging arrays alternates level and velocity: element 0 is level 2, 1 is
      // velocity 2, 2 is level 3 and 3 is velocity 3. The first level and velocity sensors stay in
      // elements 3 and 4 of the main arrays.
      return {level + " 2", p.DataLogInterval2[0], p.DataLogEnable2[0], p.DataLogUnits2[0]};
    case LoggedRow::Level3:
      return {level + " 3", p.DataLogInterval2[2], p.DataLogEnable2[2], p.DataLogUnits2[2]};
    case LoggedRow::Velocity:
      return {velocity, p.LogInterval[4], p.Enabled[4], p.LogUnits[4]};
    case LoggedRow::Velocity1:
      return {velocity + " 1", p.LogInterval[4], p.Enabled[4], p.LogUnits[4]};
    case LoggedRow::Velocity2:
      return {velocity + " 2", p.DataLogInterval2[1], p.DataLogEnable2[1], p.DataLogUnits2[1]};
    case LoggedRow::Velocity3:
      return {velocity + " 3", p.DataLogInterval2[3], p.DataLogEnable2[3], p.DataLogUnits2[3]};
    default: {
      // The language slots are not consecutive, so they need a table. The row values from Channel1
      // on must be consecutive for the subtraction to work: the third channel gives c = 2, which
      // takes slot 153 and element 7 of the logging arrays.
      static constexpr int kChannelSlots[7] = {151, 152, 153, 165, 166, 167, 168};
      const int c = int(row) - int(LoggedRow::Channel1);
      return {T(kChannelSlots[c]), p.LogInterval[5 + c], p.Enabled[5 + c], p.LogUnits[5 + c]};
    }
  }
}

void LoggedChannels(Listing& out, const ProgramImage& p, const InstrumentModel& model) {
  for (LoggedRow row : model.loggedRows) {
    // Blank is a spacer in the model's row list. It has to be caught here, because LoggedRowOf
    // would treat it as a numbered channel and compute an index from it.
    if (row == LoggedRow::Blank) {
      out.Blank();
      continue;
    }
    const LogRow r = LoggedRowOf(row, p);
    // The interval is shown only for an enabled channel; a disabled one ends in a single space.
    const std::string interval = r.enabled != 0 ? Fmt("%d %s", int(r.interval), LangText(LANG_MINUTES)) : " ";
    // The columns are the label (30), the unit (9), the on/off word (14) and then the interval,
    // which starts at column 53 when nothing before it overflows.
    out.Add(Fmt("%-*s%-*s%-14s%s", kLabelWidth, r.label.c_str(), 9, Unit(r.unit).c_str(),
                Word(LANG_READ_STATE, 2, r.enabled).c_str(), interval.c_str()));
  }
}

// Prints the describer's text, then the head and flow table for table devices. The describer may
// be empty, in which case only the table part can appear.
void PrimaryDeviceSection(Listing& out, const ProgramImage& p, const PrimaryDeviceDescriber& describe) {
  const PrimaryDevice type = PrimaryDeviceOf(p.PrimaryDev);
  // All six start empty, and the describer leaves the ones it does not use alone, so the loop
  // below can drop the empty ones.
  std::array<std::string, 6> lines;
  if (describe) describe(type, lines, kLabelWidth, p.Args, p.ArgUnits, p.HFTableHeadUnits, p.HFTableFlowUnits, 1);
  for (const std::string& line : lines)
    if (!line.empty()) out.Add(line);
  if (IsTableDeviceType(type)) {
    const int points = p.HFTablePoints;
    // A table needs at least four points to be listed; zero and negative counts also end up here.
    if (points < 4) {
      out.Add(T(LANG_INVALID_TABLE));
    } else {
      out.Add("--- --------- ---------");
      // The table holds 100 points whatever the count says.
      for (int i = 0; i < std::min(points, 100); ++i)
        out.Add(Fmt("%-4d%-9.2f = %-9.2f", i + 1, double(p.HFTableHead[i]), double(p.HFTableFlow[i])));
    }
  }
  out.Blank();
}

// The settings form a tree: pager fields are looked at only when the modem is selected, and pager
// numbers only when the pager option is on. A switch value other than 0 or 1 prints the unknown
// word at its own level and skips everything beneath it.
void ModemAndPagers(Listing& out, const ProgramImage& p) {
  if (p.ModemBoardPower == 0) {
    out.Label(T(LANG_MODEM), T(LANG_NOT_SELECTED));
  } else if (p.ModemBoardPower == 1) {
    out.Label(T(LANG_MODEM), T(LANG_SELECTED));
    out.Indented(T(LANG_DIAL_METHOD_LABEL), Word(LANG_DIAL_METHOD, 2, p.ModemMethod));
    out.Indented(T(LANG_BAUD_RATE), long(p.ModemBaud));
    out.Indented(T(LANG_ERROR_NUMBER), Text(p.ModemNumber, sizeof p.ModemNumber));
    const std::string pager = Colon(LANG_PAGER);
    if (p.PagerOption == 0) {
      out.Label(pager, T(LANG_NOT_SELECTED));
    } else if (p.PagerOption == 1) {
      out.Label(pager, T(LANG_SELECTED));
      out.Indented(T(LANG_PAGER_COUNT), long(p.NumPagers));
      out.Indented(T(LANG_PAGER_SERVICE), Text(p.PagerServicePhoneNum, sizeof p.PagerServicePhoneNum));
      const char* numbers[3] = {p.PagerNumber1, p.PagerNumber2, p.PagerNumber3};
      // The count is used as an index limit into the three numbers, so it is checked first. A
      // stored count of 5 is still printed as 5 on the line above, followed by the unknown word in
      // place of numbers.
      if (p.NumPagers >= 1 && p.NumPagers <= 3) {
        for (int i = 0; i < p.NumPagers; ++i)
          out.Indented(Fmt("%s #%d", LangText(LANG_PAGER), i + 1), Text(numbers[i], sizeof p.PagerNumber1));
      } else {
        out.IndentedValue(T(LANG_UNKNOWN));
      }
    } else {
      out.IndentedValue(T(LANG_UNKNOWN));
    }
  } else {
    out.IndentedValue(T(LANG_UNKNOWN));
  }
  out.Blank();
}

void Bubbler(Listing& out, const ProgramImage& p) {
  out.Heading(T(LANG_BUBBLER));
  out.Indented(T(LANG_BUBBLE_RATE), long(p.BubbleRate));
  // The purge interval has meaning only with auto purge on, so it is listed just for the value 1.
  if (p.AutoPurge == 0) {
    out.Indented(T(LANG_AUTO_PURGE), T(LANG_NOT_SELECTED));
  } else if (p.AutoPurge == 1) {
    out.Indented(T(LANG_AUTO_PURGE), T(LANG_SELECTED));
    out.Indented(T(LANG_PURGE_INTERVAL), long(p.AutoPurgeInterval), T(LANG_MINUTES));
  } else {
    out.IndentedValue(T(LANG_UNKNOWN));
  }
}

// The trigger selects both the word and the lines below it: 0 is rain only, 1 leaves out the rain
// lines, and 2 and 3 show rain and level. The four trigger words must follow LANG_RAIN_ONLY in
// that order. Storm mode 1 with a trigger outside 0 to 3 is reported as unknown.
void Storm(Listing& out, const ProgramImage& p) {
  if (p.StormMode == 0) {
    out.Label(T(LANG_STORMWATER_START), T(LANG_NOT_SELECTED));
  } else if (p.StormMode == 1 && p.StormTrigger >= 0 && p.StormTrigger <= 3) {
    out.Label(T(LANG_STORMWATER_START), T(LANG_RAIN_ONLY + p.StormTrigger));
    const bool rain = p.StormTrigger != 1;
    const bool level = p.StormTrigger != 0;
    if (rain) {
      out.Label(T(LANG_RAIN_START), p.StormRain, Unit(p.LogUnits[1]));
      // The period is stored as hours and minutes in two elements. Minutes below 10 take the
      // format with the extra zero, so 2 and 5 print as 2:05. Both formats must keep the same
      // arguments in the same order.
      const std::string hours = std::to_string(p.StormPeriod[0]);
      const std::string minutes = std::to_string(p.StormPeriod[1]);
      out.Add(Fmt(p.StormPeriod[1] < 10 ? "%-*s%s:0%s (%s)" : "%-*s%s:%s (%s)", kLabelWidth, LangText(LANG_RAIN_PERIOD),
                  hours.c_str(), minutes.c_str(), LangText(LANG_HOURS_MINUTES)));
    }
    if (level) out.Label(T(LANG_LEVEL_START), p.StormLevel, Unit(p.LevelUnits));
  } else {
    out.Heading(T(LANG_UNKNOWN));
  }
  out.Blank();
}

}  // namespace

namespace {
// The widths of an alarm line's fields before the unit.
constexpr int kAlarmFieldWidths[] = {4, 20, 22, 10, 10};
}  // namespace

// Adds up the widths of the fields before the one asked for: the channel starts at 4 + 20 = 24 and
// the unit at 66. The unit has no width of its own because nothing follows it.
int AlarmLineColumn(AlarmLineField field) {
  int column = 0;
  for (int f = 0; f < int(field) && f < int(std::size(kAlarmFieldWidths)); ++f) column += kAlarmFieldWidths[f];
  return column;
}

// Builds one alarm line from values passed in, taking only the units from the image. The caller
// can thus format an alarm that differs from the stored one.
std::string AlarmLineText(const ProgramImage& p, int number, int channelType, uint16_t actionBits, float tripValue,
                          float deadBand, int triggerType) {
  const int* w = kAlarmFieldWidths;
  const std::string numberText = Fmt("%d)", number);
  // Only one action fits on the line, and the lowest set bit wins: 0x06 shows relay #1 and 0x21
  // shows the modem report. With none of the six bits set the alarm counts as free, and the line
  // ends after that word whatever the other arguments hold.
  std::string action;
  if (actionBits & 0x01)
    action = T(LANG_REPORT_BY_MODEM);
  else if (actionBits & 0x02)
    action = Fmt("%s #1", LangText(LANG_ACTIVATE_RELAY));
  else if (actionBits & 0x04)
    action = Fmt("%s #2", LangText(LANG_ACTIVATE_RELAY));
  else if (actionBits & 0x08)
    action = Fmt("%s #3", LangText(LANG_ACTIVATE_RELAY));
  else if (actionBits & 0x10)
    action = Fmt("%s #4", LangText(LANG_ACTIVATE_RELAY));
  else if (actionBits & 0x20)
    action = T(LANG_START_SAMPLING);
  else
    return Fmt("%-*s%-*s", w[0], numberText.c_str(), w[1], LangText(LANG_FREE));

  // Trigger type 1 means high, and every other value reads as low. Channel type 1 does not use the
  // word, and type 11 uses it only for triggers 0 and 1, since its other triggers are a rate of
  // change.
  const char* levelWord = LangText(triggerType == 1 ? LANG_HIGH : LANG_LOW);
  auto withLevel = [&](int slot) { return Fmt("%s (%s)", LangText(slot), levelWord); };
  std::string channel;
  if (channelType == 0)
    channel = withLevel(148);
  else if (channelType == 1)
    channel = T(LANG_RAIN_RATE_OF_CHANGE);
  else if (channelType == 2)
    channel = withLevel(174);
  else if (channelType == 3)
    channel = withLevel(176);
  else if (channelType >= 4 && channelType <= 10)
    channel = withLevel(151 + channelType - 4);
  else if (channelType == 11)
    channel = triggerType == 1 || triggerType == 0 ? withLevel(170) : T(LANG_FLOW_RATE_OF_CHANGE);
  else if (channelType == 12)
    channel = withLevel(175);
  else if (channelType == 13)
    channel = withLevel(184);
  else if (channelType >= 14 && channelType <= 17)
    channel = withLevel(180 + channelType - 14);
  else if (channelType == 18)
    channel = withLevel(144);
  else if (channelType >= 19 && channelType <= 22) {
    // Types 19 to 22 are level 2, velocity 2, level 3 and velocity 3, so the odd ones are levels
    // and those up to 20 belong to sensor 2.
    const bool isLevel = channelType == 19 || channelType == 21;
    channel = Fmt("%s %d (%s)", LangText(isLevel ? LANG_LEVEL : LANG_VELOCITY), channelType <= 20 ? 2 : 3, levelWord);
  } else {
    channel = T(LANG_UNKNOWN);
  }
  // No unit for a kind outside the scheme.
  const int unit = ProgramUnitCode(AlarmChannelType(channelType), p.LogUnits, p.LevelUnits, p.FlowUnits, -1);
  // A negative code means there is no unit and must leave the column empty; passing it to Unit
  // would print the unknown word instead.
  const std::string unitText = unit < 0 ? std::string() : Unit(unit);
  return Fmt("%-*s%-*s%-*s%-*s%-*s%s", w[0], numberText.c_str(), w[1], action.c_str(), w[2], channel.c_str(), w[3],
             Fmt("%.2f", double(tripValue)).c_str(), w[4], Fmt("%.2f", double(deadBand)).c_str(), unitText.c_str());
}

std::string ModelTitle(const InstrumentModel& model) {
  return Fmt("%s %s", model.productName, LangText(model.sampler ? LANG_SAMPLER : LANG_FLOW_METER));
}

std::vector<std::string> ProgramSettingsListing(const ProgramImage& p, int modelCode,
                                                const PrimaryDeviceDescriber& describeDevice) {
  std::vector<std::string> lines;
  Listing out(lines);
  // A code that names no model lists the sections that every model has.
  static constexpr InstrumentModel kUnknownModel{};
  // The lookup gives null for a code it does not know. The empty model then takes its place, so
  // the sections below can read the model without testing for null.
  const InstrumentModel* found = FindInstrumentModel(modelCode);
  const InstrumentModel& model = found ? *found : kUnknownModel;

  // 1. Title.
  if (model.productName)
    out.Add(ModelTitle(model));
  else
    out.Add(T(LANG_UNKNOWN));

  // 2. Identity.
  out.Blank();
  out.Label(Colon(LANG_ID_NUMBER), long(p.SiteId));
  // A location that starts with a zero byte is empty and shows the free word, so the label is not
  // left without a value.
  out.Label(Colon(LANG_SITE_DESCRIPTION),
            p.SiteLocation[0] ? Text(p.SiteLocation, sizeof p.SiteLocation) : T(LANG_FREE));
  out.Blank();

  // 3, 4. Sensor priorities.
  if (model.levelSensorsListed)
    SensorPriorities(out, 176, p.LevelPriorities, model.levelSensorsListed == 3, LevelSensorText);
  // A count of zero drops the section together with its blank line. Only a count of 3 lets the
  // third sensor show; with any other count an assigned third entry stays hidden.
  if (model.velocitySensorsListed)
    SensorPriorities(out, 144, p.VelocityPriorities, model.velocitySensorsListed == 3, VelocitySensorText);

  // 5. Memory mode: 0 fixed (404), 1 rolling (403).
  out.Label(Colon(LANG_MEMORY_MODE), p.MemoryMode == 0   ? T(LANG_FIXED)
                                     : p.MemoryMode == 1 ? T(LANG_WRAPPING)
                                                         : T(LANG_UNKNOWN));
  out.Blank();

  // 6. Logged channels.
  LoggedChannels(out, p, model);

  // 7. Flow and totaliser units.
  out.Label(T(LANG_FLOW_UNIT), Unit(p.FlowUnits));
  if (model.totaliserAndPowerSave) {
    out.Label(T(LANG_TOTALIZER_UNIT), Unit(p.TotalizerFlowUnits));
    out.Label(T(LANG_TOTALIZER_SCALE), long(p.TotalizerFlowMultiplier));
  }
  out.Blank();

  // 8. Primary device.
  PrimaryDeviceSection(out, p, describeDevice);

  // 9. Velocity settings.
  out.Label(T(LANG_SIMULATED_VELOCITY), p.VelDefault, Unit(p.LogUnits[4]));
  out.Label(T(LANG_VELOCITY_CUTOFF), p.VelCutOff, Unit(p.LogUnits[4]));
  out.Label(T(LANG_SENSOR_DIRECTION), Word(LANG_UPSTREAM, 3, p.VelocityDir));
  out.Blank();

  // 10. Sampler output.
  if (model.extendedSettings && p.PaceEnabled == 1) {
    // Nothing is printed when pacing is off, unlike the modem and storm sections, which say that
    // they are not selected.
    out.Label(T(LANG_SAMPLER_OUTPUT), long(p.SamplePaceTrigger), Unit(p.SamplePaceTriggerUnits));
    out.Blank();
  }
  // 11. RS-232.
  if (model.rs232AndBubbler) {
    // The same flag is tested again for the bubbler, because the modem section has to come between
    // the two on models that have both.
    out.Heading(T(LANG_RS232));
    out.Indented(T(LANG_BAUD_RATE), long(p.BaudRate));
  }
  // 12. Modem and pagers.
  if (model.extendedSettings) ModemAndPagers(out, p);
  // 13. Bubbler.
  if (model.rs232AndBubbler) Bubbler(out, p);
  // 14. Ultrasonic sensor.
  if (model.extendedSettings) {
    out.Heading(T(LANG_ULTRASONIC_SENSOR));
    out.Indented(Colon(LANG_DEAD_BAND), p.UltraSonicDeadBand, Unit(p.UltraSonicDeadBandUnits));
  }
  // 15. Power saving: 0 OFF (495), 1 ON (494).
  if (model.totaliserAndPowerSave) {
    out.Label(Colon(LANG_SAVE_MODE), p.ExtendedPowerModeEnable == 0   ? T(LANG_OFF)
                                     : p.ExtendedPowerModeEnable == 1 ? T(LANG_ON)
                                                                      : T(LANG_UNKNOWN));
    out.Blank();
  }
  // 16. Storm trigger.
  if (model.extendedSettings) Storm(out, p);
  // 17. Channel alarms.
  if (model.extendedSettings) {
    out.Heading(T(LANG_CHANNEL_ALARMS));
    out.Blank();
    // All 30 alarm places are listed, free ones included, so the number on a line is the array
    // index plus one.
    for (int i = 0; i < 30; ++i)
      out.Add(AlarmLineText(p, i + 1, p.AlarmChnlType[i], p.AlarmActionType[i], p.AlarmTripVal[i], p.AlarmDeadBand[i],
                            p.AlarmTriggerType[i]));
  }
  return lines;
}
