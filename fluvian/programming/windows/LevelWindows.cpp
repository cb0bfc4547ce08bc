/*
 * Shows live readings from the instrument and sends back the value the user enters. In both
 * windows a timer tick or the opening event posts a read event, the read sends a command and
 * parses the reply, and the first good reading also fills the entry field. OK in the calibration
 * window sends the temperature, then opens the level adjustment with a sensor code derived from
 * the chosen method. The calibration window then stops reading and stays open until the level
 * adjustment posts EV_LEVEL_DONE.
 */
#include "fluvian/programming/windows/LevelWindows.h"

#include <cstdio>

#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/programming/RealTimeCommands.h"
#include "fluvian/programming/windows/RealTimeWindows.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Units.h"

namespace {

// The unit of lengths in the level commands and replies; values are converted to and from the
// window's unit around each exchange.
constexpr uint16_t kCentimetres = 8;
constexpr int EV_CAL_READ_NOW = 10202, EV_CAL_READ_ON_OPEN = 10203;

// Title and the two labels of each mode of the level adjustment window.
struct LevelModeTexts {
  LevelMode mode;
  const char *title, *current, *next;
};

// The format must hold exactly two %s. Text beyond 255 characters is cut off.
std::string Joined(int a, int b, const char* format) {
  char text[256];
  std::snprintf(text, sizeof text, format, LangText(a), LangText(b));
  return text;
}

// Four decimals at all times: 12.5 becomes "12.5000".
std::string Real4(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

void PostDone() { Post(EV_LEVEL_DONE); }

constexpr FormText kButtons[] = {{"RP_LA_OK", 544}, {"RP_LA_CANCEL", 546}};
// The two unit labels use no language slot and show a plain C, because temperatures are shown and
// sent in Celsius without conversion.
constexpr FormText kCalTexts[] = {
    {nullptr, 711},
    {"RP_CAL_CURR_TEXT", 712},
    {"RP_CAL_NEW_TEXT", 530},
    {"RP_CAL_LBL_UM1", -1, nullptr, 0, "C"},
    {"RP_CAL_LBL_UM2", -1, nullptr, 0, "C"},
    {"RP_CAL_METHOD_BOX", 78},
    {"RP_CAL_SEL_LIQUID", 84},
    {"RP_CAL_SEL_SENSOR", 79},
    {"RP_CAL_OK", 544},
    {"RP_CAL_CANCEL", 546},
};

}  // namespace

void OpenLevelAdjustWindow(const int32_t* levelUnits, int sensorCode) {
  if (!zafEventManager) return;
  auto* w = new LevelAdjustWindow(levelUnits, sensorCode);
  OpenWindow(w);
  w->PostToSelf(EV_READ_ON_OPEN);
  // Read only tests this for being other than 0, so 1 and 2 both let the first good reading fill
  // the entry field.
  w->firstRead_ = 2;
}

void OpenCalibrationWindow(int32_t* levelUnits, int sensorCode) {
  if (!zafEventManager) return;
  auto* w = new CalibrationWindow(levelUnits, sensorCode);
  OpenWindow(w);
  w->PostToSelf(EV_CAL_READ_ON_OPEN);
  w->firstRead_ = 2;
}

LevelAdjustWindow::LevelAdjustWindow(const int32_t* levelUnits, int sensorCode)
    : FormWindow("RP_LA_WIN"), levelUnits_(levelUnits), sensorCode_(sensorCode) {
  switch (LevelModeOf(sensorCode)) {
    case LevelMode::Level:
      SetText(LangText(LANG_ADJUST_LEVEL));
      SetChildText("RP_LA_CURR_TEXT", LangText(LANG_MEASURED_LEVEL));
      SetChildText("RP_LA_NEW_TEXT", LangText(LANG_ENTER_LEVEL));
      break;
    case LevelMode::SensorHeight:
      SetText(LangText(LANG_SENSOR_HEIGHT));
      SetChildText("RP_LA_CURR_TEXT", LangText(LANG_DISTANCE_TO_SURFACE));
      SetChildText("RP_LA_NEW_TEXT", LangText(LANG_SENSOR_TO_ZERO_FLOW));
      break;
    case LevelMode::Pressure:
      SetText(Joined(LANG_CALIBRATE, LANG_PRESSURE_SENSOR, "%s %s"));
      SetChildText("RP_LA_CURR_TEXT", Joined(LANG_PRESSURE_SENSOR, LANG_DEPTH, "%s %s:"));
      SetChildText("RP_LA_NEW_TEXT", LangText(LANG_ENTER_NEW_VALUE));
      break;
  }
  // Both labels show the same unit, the one in which Read displays and Write interprets the value.
  const std::string unit = LangText(LANG_UNITS + Unit());
  SetChildText("RP_LA_LBL_UM1", unit);
  SetChildText("RP_LA_LBL_UM2", unit);
  SetTexts(kButtons);
  StartTimer(4000);
  WindowManager->CenterWindow(this);
}

// The unit is fetched through the pointer at each call, so the pointer must stay valid while the
// window is open. A null pointer means centimetres.
uint16_t LevelAdjustWindow::Unit() const { return uint16_t(levelUnits_ ? *levelUnits_ : kCentimetres); }

void LevelAdjustWindow::Read() {
  // A tick that comes while another window's exchange runs is skipped.
  if (ExchangeRunning()) return;
  BusyBracket busy(this, "RP_LA_STATUS", LangText(LANG_READING_DATA), true);
  busy.SetResultText(" ");
  const int rc = SendRealTime(LevelReadCommand(sensorCode_));
  if (rc != RC_OK) {
    ShowErrorMessage(rc, true);
    return;
  }
  const std::optional<double> cm = ParseLevelReply(LinkReply());
  // A reply without a level leaves the last reading on show, and firstRead_ as it was.
  if (!cm) return;
  const double value = ConvertMeasure(*cm, kCentimetres, Unit());
  SetChildText("RP_LA_CURR", Real4(value));
  // Only the first good reading goes into the entry field; later ones would overwrite what the
  // user is typing.
  if (firstRead_ != 0) {
    SetChildText("RP_LA_NEW", Real4(value));
    firstRead_ = 0;
  }
}

bool LevelAdjustWindow::Write() {
  double value = 0;
  auto* field = Get<ZafReal>("RP_LA_NEW");
  if (field) field->RealValue(value);
  // Only the pressure mode has limits. They are taken in the window's unit, so the test comes
  // before the conversion to centimetres.
  if (LevelModeOf(sensorCode_) == LevelMode::Pressure && !InPressureRange(value, Unit())) {
    const PressureBounds b = PressureRange(Unit());
    ShowRangeError(b.low, b.high, 4, 6);
    return false;
  }
  const int rc = SendRealTime(LevelWriteCommand(sensorCode_, ConvertMeasure(value, Unit(), kCentimetres)));
  if (rc != RC_OK) {
    ShowErrorMessage(rc, true);
    return false;
  }
  // A completed exchange can still carry a refusal in its reply; this is tested for the pressure
  // mode only.
  if (LevelModeOf(sensorCode_) == LevelMode::Pressure && IsErrorReply(LinkReply())) {
    ShowMessage(LangText(LANG_OPERATION_FAILED), true, ICON_EXCLAMATION);
    return false;
  }
  return true;
}

ZafEventType LevelAdjustWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_TIMER_TICK:
    case EV_READ_ON_OPEN:
      // The read gets an event of its own and does not run inside the tick.
      PostToSelf(EV_READ_NOW);
      return event.type;
    case EV_READ_NOW:
      Read();
      return event.type;
    case EV_OK:
      if (Write()) {
        // The close is posted ahead of the done event, which a waiting calibration window answers
        // by closing. Cancel posts the same pair, so that window closes either way.
        PostClose(this);
        PostDone();
      }
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      PostDone();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// --------------------------------------------------------------------------------------

CalibrationWindow::CalibrationWindow(int32_t* levelUnits, int sensorCode)
    : FormWindow("RP_CAL_WIN"), levelUnits_(levelUnits), sensorCode_(sensorCode) {
  SetTexts(kCalTexts);
  StartTimer(4000);
  WindowManager->CenterWindow(this);
}

void CalibrationWindow::Read() {
  if (ExchangeRunning()) return;
  BusyBracket busy(this, "RP_CAL_STAT", LangText(LANG_READING_DATA), true);
  busy.SetResultText(" ");
  if (SendRealTime(TemperatureReadCommand(sensorCode_)) != RC_OK) {
    ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
    return;
  }
  const std::optional<double> celsius = ParseTemperatureReply(LinkReply());
  if (!celsius) return;
  SetChildText("RP_CAL_CURR", Real4(*celsius));
  if (firstRead_ != 0) {
    SetChildText("RP_CAL_NEW", Real4(*celsius));
    firstRead_ = 0;
  }
}

bool CalibrationWindow::Write() {
  double value = 0;
  if (auto* field = Get<ZafReal>("RP_CAL_NEW")) field->RealValue(value);
  // The value goes out as entered, in Celsius and without a range check.
  if (SendRealTime(TemperatureWriteCommand(value)) != RC_OK) {
    ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
    return false;
  }
  return true;
}

// Runs after the temperature has been sent. The sensor code holds two choices in its digits, and
// the method picks one of them.
void CalibrationWindow::Proceed() {
  auto* liquid = Get<ZafButton>("RP_CAL_SEL_LIQUID");
  auto* sensor = Get<ZafButton>("RP_CAL_SEL_SENSOR");
  int code;
  if (liquid && liquid->Selected()) {
    // The units digit alone: 23 % 10 = 3, which the level adjustment treats as a level input.
    code = sensorCode_ % 10;
  } else if (sensor && sensor->Selected()) {
    // The tens alone, by integer division: 23 / 10 * 10 = 20, which selects the sensor height
    // mode.
    code = sensorCode_ / 10 * 10;
  } else {
    ShowMessage(LangText(LANG_CHOOSE_CALIBRATION), true, ICON_EXCLAMATION);
    return;
  }
  ShowMessage(LangText(LANG_CALIBRATION_WAIT), true, ICON_EXCLAMATION);
  OpenLevelAdjustWindow(levelUnits_, code);
  // This window waits behind the level adjustment without reading.
  reading_ = false;
}

ZafEventType CalibrationWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_TIMER_TICK:
    case EV_CAL_READ_ON_OPEN:
      if (reading_) PostToSelf(EV_CAL_READ_NOW);
      return event.type;
    case EV_CAL_READ_NOW:
      // Tested again because a read posted before Proceed cleared the flag may still be waiting in
      // the queue.
      if (reading_) Read();
      return event.type;
    case EV_LEVEL_DONE:
      PostClose(this);
      return event.type;
    default:
      // The window closes when the level adjustment it hands over to is done.
      return DialogEvent(event, {.run = [this] {
                           if (Write()) Proceed();
                           return false;
                         }});
  }
}
