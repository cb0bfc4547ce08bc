#pragma once
// The system alarms of a program as a grid of check boxes (one row per alarm, one column
// per action), written back into the image on OK.
#include <array>
#include <cstdint>
#include <string>

#include "fluvian/programming/SystemAlarms.h"
#include "fluvian/shell/windows/WindowPattern.h"

// The program's own check box: a kit button that paints only the system's 13 by 13
// picture, centred, on the button's background; no caption, focus frame or border.
class AlarmCheckButton : public ZafButton {
 public:
  AlarmCheckButton(int left, int top, int width, int height, const std::string& text = {},
                   const ZafBitmapData* bitmap = nullptr, ZafButtonType kind = BTN_CHECK);
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
};

class SystemAlarmWindow : public FormWindow {
 public:
  // values: the image's 11 by 5 values; readOnly other than 0 disables every box; the
  // third value is not used.
  SystemAlarmWindow(int32_t* values, int readOnly, int unused, int modelCode);
  const char* ClassName() const override { return "SystemAlarmWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  void Apply();

  // The box of a cell, or nullptr where the model shows none.
  AlarmCheckButton* Box(int row, int column) const;

 private:
  int32_t* values_;
  int modelCode_;
  SystemAlarmValues original_{};
  std::array<AlarmCheckButton*, kSystemAlarmRows * kSystemAlarmColumns> boxes_{};
};
