/*
 * Shows the system alarms as a grid of check boxes, one row per alarm and one column per output,
 * and writes the choices back on OK. The constructor snapshots the caller's values and creates
 * boxes just where the model has them. Apply then gathers the checks and hands them over with the
 * snapshot to ApplySystemAlarms. Cancel leaves the values untouched. The caller's array is held by
 * pointer, so it must outlive the window.
 */
#include "fluvian/programming/windows/SystemAlarmWindow.h"

#include "fluvian/shell/LanguageTable.h"

namespace {

constexpr int kPicture = 13;  // the system's check-box picture, square

constexpr FormText kButtonTexts[] = {
    {"RP_FIXEDALM_OK", 544},
    {"RP_FIXEDALM_CANCEL", 546},
    {"RP_FIXEDALM_HELP", 548},
};

// The relay columns' headings, above their boxes.
constexpr const char* kRelayHeadings[] = {"R1", "R2", "R3", "R4"};

}  // namespace

AlarmCheckButton::AlarmCheckButton(int left, int top, int width, int height, const std::string& text,
                                   const ZafBitmapData* bitmap, ZafButtonType kind)
    : ZafButton(left, top, width, height, text, kind) {
  if (bitmap) SetBitmap(bitmap);
  // Owner drawing routes the painting to Draw below, which replaces the standard button look.
  SetOwnerDraw(true);
}

ZafEventType AlarmCheckButton::Draw(const ZafEventStruct&, ZafEventType ccode) {
  if (!zafDisplay || !zafDisplay->Drawing()) return ccode;
  int left = 0, top = 0, right = 0, bottom = 0;
  DrawRegion(left, top, right, bottom);
  // The face never takes the selection colour: the picture alone shows the check.
  zafDisplay->ButtonFace(left, top, right, bottom);
  // The edges are inclusive, hence the + 1. With left 0 and right 23 the width is 24, and (24 -
  // 13) / 2 puts the picture at 5, leaving 5 pixels before it and 6 after.
  zafDisplay->Indicator(ButtonType() == BTN_RADIO, Selected(), Down(), left + (right - left + 1 - kPicture) / 2,
                        top + (bottom - top + 1 - kPicture) / 2);
  return ccode;
}

SystemAlarmWindow::SystemAlarmWindow(int32_t* values, int readOnly, int, int modelCode)
    : FormWindow("RP_FIXEDALM_WIN"), values_(values), modelCode_(modelCode) {
  // Column 0 has no relay heading, so column c takes heading c - 1: column 2 shows "R2" at
  // position 9, directly above its boxes. Four headings exist, so a model may have at most five
  // columns.
  const int columns = SystemAlarmColumnCount(modelCode);
  if (columns > 1)
    if (auto* headings = Get<ZafWindow>("RP_FIXEDALM_BOX"))
      for (int c = 1; c < columns; ++c) headings->Add(new ZafPrompt(4 * c + 1, 0, 3, kRelayHeadings[c - 1]));
  auto* group = Get<ZafWindow>("RP_FIXEDALM_BOX2");
  // The values array must hold at least as many entries as the snapshot, whatever the model shows.
  for (size_t i = 0; i < original_.size(); ++i) original_[i] = values_[i];
  for (int r = 0; r < kSystemAlarmRows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (!group || !SystemAlarmHasBox(modelCode, r, c)) continue;
      // The row stride is the full column count even when the model shows fewer, so a box and its
      // value share an index on every model.
      const size_t i = size_t(r * kSystemAlarmColumns + c);
      auto* box = new AlarmCheckButton(4 * c + 1, r, 3, 1);
      group->Add(box);
      // Exactly 1 counts as checked; another value shows an empty box.
      box->SetSelected(original_[i] == 1);
      if (readOnly != 0) box->SetDisabled(true);
      boxes_[i] = box;
    }
  SetTitle(std::string(LangText(LANG_SYSTEM_ALARMS)));
  for (int r = 0; r < kSystemAlarmRows; ++r)
    SetChildText(SystemAlarmRowLabel(r), std::string(LangText(SystemAlarmRowSlot(modelCode, r))));
  SetTexts(kButtonTexts);
  if (ZafWindowObject* help = GetObject("RP_FIXEDALM_HELP")) help->SetDisabled(true);
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Gives null both outside the grid and where the model has no box, so callers must test the
// result.
AlarmCheckButton* SystemAlarmWindow::Box(int row, int column) const {
  if (row < 0 || row >= kSystemAlarmRows || column < 0 || column >= kSystemAlarmColumns) return nullptr;
  return boxes_[size_t(row * kSystemAlarmColumns + column)];
}

void SystemAlarmWindow::Apply() {
  SystemAlarmChecks checked{};
  // A position without a box counts as unchecked.
  for (size_t i = 0; i < boxes_.size(); ++i) checked[i] = boxes_[i] && boxes_[i]->Selected();
  ApplySystemAlarms(values_, original_, checked, modelCode_);
}

ZafEventType SystemAlarmWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_OK) {
    Apply();
    PostClose(this);
    return event.type;
  }
  if (event.type == EV_CANCEL) {
    PostClose(this);
    return event.type;
  }
  return FormWindow::Event(event);
}
