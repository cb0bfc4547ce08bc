#pragma once
// The instrument models of the Q series, one row each: what "?WHO" calls the model, how
// the windows and the program listing name it, its template files, and every rule that
// depends on the model. Code that behaves by model looks its row up here; nothing else
// keeps a list of models.
#include <cstdint>
#include <initializer_list>
#include <span>

// The instrument model index used by the consoles, the download and the program windows
// (stored in site files as the logger type).
using LoggerType = int;
enum LoggerModel : int {
  LOGGER_Q1A = 0,
  LOGGER_Q1D = 1,
  LOGGER_Q2A = 2,
  LOGGER_Q2B = 3,
  LOGGER_Q3A = 4,
  LOGGER_Q4A = 5,
  LOGGER_Q5A = 6,
  LOGGER_Q6A = 7,
  LOGGER_Q7A = 8,  // offline programs only; no instrument reports it
  LOGGER_Q9A = 9,
};

// The logger type that site files of the rain-gauge logger carry (it is no Q model).
constexpr int kRainGaugeLoggerType = 111;

// A set of model codes 0..9, for tables whose rows hold for several models.
using ModelSet = uint16_t;
constexpr ModelSet Models(std::initializer_list<int> codes) {
  ModelSet s = 0;
  for (int c : codes) s = ModelSet(s | (1u << c));
  return s;
}
// Every model that has a program (0..8).
constexpr ModelSet kAllModels = 0x1FF;
// The models with numbered level and velocity inputs (up to three of each).
constexpr ModelSet kNumberedInputModels = Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A});
constexpr bool InModels(ModelSet s, int model) { return model >= 0 && model <= 9 && (s >> model) & 1; }

// The rows of a program listing's logged-channel section.
enum class LoggedRow : uint8_t {
  Rain,
  Temperature,
  Ph,
  Level,
  Level1,
  Level2,
  Level3,
  Velocity,
  Velocity1,
  Velocity2,
  Velocity3,
  Channel1,
  Channel2,
  Channel3,
  Channel4,
  Channel5,
  Channel6,
  Channel7,
  Blank,  // a blank line
};

struct InstrumentModel {
  LoggerType code;
  const char* name;               // "Q6A": the text that "?WHO" holds for the model
  int whoOrder;                   // identification tests the names in this order (1 first); 0: never reported
  const char* productName;        // "Tavro Q6A"; null: no program of this model is listed
  bool sampler;                   // a sampler (text 332) rather than a flow meter (text 330)
  const char* consoleTitle;       // the console's title after text 278 ("%s Q6A"); null: no console
  const char* templateExtension;  // ".Q6A"; null: no template files
  bool remoteProgram;             // the console reads its program for remote editing
  bool offlineEditor;             // the template model choice opens an editor for it
  bool sinceLastDownload;         // the download window offers the data since the last download
  bool modemCarrierCheck;         // a console reached by modem checks the carrier
  bool flowPulse;                 // the current readings window runs the flow-pulse test
  int levelSensorsListed;         // level sensor priorities the listing shows (0: no such section)
  int velocitySensorsListed;      // velocity sensor priorities the listing shows
  bool totaliserAndPowerSave;     // totaliser units and scaling, power saving
  bool extendedSettings;          // sampler output, modem and pagers, ultrasonic sensor, storm, channel alarms
  bool rs232AndBubbler;           // RS-232 and bubbler settings, the four alarm relays
  std::span<const LoggedRow> loggedRows;
};

namespace instrument_models_detail {
using R = LoggedRow;
inline constexpr LoggedRow kLevelVelocity[] = {R::Level, R::Velocity};
inline constexpr LoggedRow kQ3A[] = {R::Rain, R::Temperature, R::Ph, R::Level1, R::Level2, R::Velocity1, R::Velocity2};
inline constexpr LoggedRow kQ4A[] = {R::Rain,   R::Temperature, R::Ph,        R::Level1,   R::Level2,
                                     R::Level3, R::Velocity1,   R::Velocity2, R::Velocity3};
inline constexpr LoggedRow kQ5A[] = {R::Temperature, R::Ph,        R::Level1,    R::Level2,
                                     R::Level3,      R::Velocity1, R::Velocity2, R::Velocity3};
inline constexpr LoggedRow kQ6A[] = {R::Rain,     R::Temperature, R::Ph,       R::Level,    R::Velocity,
                                     R::Channel1, R::Channel2,    R::Channel3, R::Channel4, R::Channel5,
                                     R::Channel6, R::Channel7,    R::Blank};
inline constexpr LoggedRow kQ7A[] = {R::Rain,     R::Temperature, R::Ph,       R::Channel1, R::Channel2, R::Channel3,
                                     R::Channel4, R::Channel5,    R::Channel6, R::Channel7, R::Blank};

// clang-format off
inline constexpr InstrumentModel kModels[] = {
  // code        name   who  product      sampler title     extension remote offline since  carrier pulse lvl vel  total  ext    rs232  rows
  {LOGGER_Q1A, "Q1A", 8, "Tavro Q1A", true,  "%s Q1A", ".Q1A", false, false, true,  true,  false, 0, 0, false, false, false, {}},
  {LOGGER_Q1D, "Q1D", 7, "Tavro Q1D", false, "%s Q1D", ".Q1D", true,  true,  false, true,  false, 0, 0, false, false, false, kLevelVelocity},
  {LOGGER_Q2A, "Q2A", 6, "Tavro Q2A", false, "%s Q2A", ".Q2A", true,  true,  true,  true,  false, 0, 0, false, false, false, kLevelVelocity},
  {LOGGER_Q2B, "Q2B", 9, "Tavro Q2B", false, "%s Q2B", ".Q2B", true,  true,  true,  true,  false, 0, 0, false, false, false, kLevelVelocity},
  {LOGGER_Q3A, "Q3A", 5, "Tavro Q3A", false, "%s Q3A", ".Q3A", true,  true,  true,  true,  false, 2, 0, false, true,  false, kQ3A},
  {LOGGER_Q4A, "Q4A", 4, "Tavro Q4A", false, "%s Q4A", ".Q4A", true,  true,  true,  true,  false, 3, 3, false, true,  false, kQ4A},
  {LOGGER_Q5A, "Q5A", 3, "Tavro Q5A", false, "%s Q5A", ".Q5A", true,  true,  true,  false, false, 0, 0, false, true,  false, kQ5A},
  {LOGGER_Q6A, "Q6A", 2, "Tavro Q6A", false, "%s Q6A", ".Q6A", true,  true,  true,  true,  true,  0, 0, true,  true,  true,  kQ6A},
  {LOGGER_Q7A, "Q7A", 0, "Tavro Q7A", false, nullptr,  ".Q7A", true,  false, true,  true,  false, 0, 0, false, true,  true,  kQ7A},
  // A Q9A is identified and downloaded but has no program of its own here; its console
  // title follows the others.
  {LOGGER_Q9A, "Q9A", 1, nullptr,     false, "%s Q9A", nullptr, true,  false, true,  true,  false, 0, 0, false, false, false, {}},
};
// clang-format on
}  // namespace instrument_models_detail

// Every model, by code.
constexpr std::span<const InstrumentModel> InstrumentModels() { return instrument_models_detail::kModels; }

// The row of a model code; null for a code that names no model.
constexpr const InstrumentModel* FindInstrumentModel(int code) {
  for (const InstrumentModel& m : InstrumentModels())
    if (m.code == code) return &m;
  return nullptr;
}
