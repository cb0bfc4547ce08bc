/*
 * Lets the user edit a head/flow or head/area table in two windows: one holds the units and the
 * points as text lines, the other steps through the points one at a time. Both work on the
 * caller's setting through the pointers in a PrimaryDeviceRef. The change button stores the chosen
 * units before the editor opens, because the editor reads its unit captions once, when it is
 * built. A successful Finish posts EV_TABLE_POINTS_DONE, on which the table window stores the
 * units again and refills its lines. OK writes the device type and posts DEVICE_DIALOG_OK.
 */
#include "fluvian/flow/windows/HeadFlowTableWindow.h"

#include <cstdio>

#include "fluvian/flow/FlowEquation.h"
#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/Units.h"

namespace {

// List row i stands for unit code UNIT_IN + i, so the codes must be consecutive and in this order;
// the count also bounds the item events that Event() accepts.
constexpr int kHeadUnitCount = 4;   // in., cm, ft, m
constexpr int kFlowUnitCount = 16;  // afd .. mg/d

constexpr FormText kTableTexts[] = {
    {"HVSF_MOD", 560, nullptr, 0, nullptr},
    {"HVSF_OK", 544},
};

constexpr FormText kPointTexts[] = {
    {"HFMOD_NEXT", 552}, {"HFMOD_PREV", 554}, {"HFMOD_FIN", 553}, {"HFMOD_CANCEL", 546}};

// Gives "first (second)"; a result longer than 159 characters is cut, as snprintf stays within
// buf.
std::string Labelled(int slot, int second) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s (%s)", LangText(slot), LangText(second));
  return buf;
}

// The copy points at the same setting as ref but carries just what the table windows use; the
// device type travels separately as a pointer.
PrimaryDeviceRef TablePart(const PrimaryDeviceRef& ref) {
  PrimaryDeviceRef out;
  out.params[0] = ref.params[0];
  out.params[1] = ref.params[1];
  out.tableHeadUnits = ref.tableHeadUnits;
  out.tableFlowUnits = ref.tableFlowUnits;
  out.tablePoints = ref.tablePoints;
  out.table = ref.table;
  return out;
}

}  // namespace

// The type pointer is kept and written on OK, so the setting behind it must outlive the window.
HeadFlowTableWindow::HeadFlowTableWindow(int32_t* type, const PrimaryDeviceRef& ref, int mode)
    : FormWindow("HVSF_WIN"), type_(type), ref_(TablePart(ref)), mode_(mode) {
  SetTitle(LangText(mode == 0 ? LANG_HEAD_FLOW_TABLE : LANG_HEAD_AREA_TABLE));
  SetTexts(kTableTexts);
  // The change button has no hot key: its caption is set as it stands.
  if (ZafWindowObject* b = GetObject("HVSF_MOD")) b->SetText(LangText(LANG_CHANGE));
  SetChildText("HVSF_LBL_HEAD_UM", Labelled(LANG_LEVEL_UNIT, LANG_TABLE));
  SetChildText("HVSF_LBL_FLOW_UM", Labelled(mode == 0 ? LANG_FLOW_UNIT : LANG_AREA_UNIT, LANG_TABLE));

  const int headUnit = ref_.tableHeadUnits ? *ref_.tableHeadUnits : UNIT_IN;
  if (auto* heads = Get<ZafComboBox>("HVSF_HEAD_UM")) {
    static const char* const kBitmaps[kHeadUnitCount] = {"OPT_HVSF_LEVEL_CHANGE_IN", "OPT_HVSF_LEVEL_CHANGE_CM",
                                                         "OPT_HVSF_LEVEL_CHANGE_FT", "OPT_HVSF_LEVEL_CHANGE_M"};
    for (int i = 0; i < kHeadUnitCount; ++i) {
      auto* item =
          new ZafButton(0, 0, 19, 1, UnitAbbreviation(uint16_t(UNIT_IN + i)), BTN_PUSH, EV_TABLE_HEAD_UNIT + i);
      if (AppPersistence) item->SetBitmap(AppPersistence->Bitmap(kBitmaps[i]));
      heads->AddItem(item);
    }
    // A stored UNIT_CM gives row 1. A code outside the four units selects nothing, and
    // StoreUnits() then leaves that code as it was.
    const int index = headUnit - UNIT_IN;
    heads->SetCurrentIndex(index >= 0 && index < kHeadUnitCount ? index : -1);
  }

  // The second unit's list (or text) sits beside its label.
  int left = 30, top = 3;
  if (ZafWindowObject* label = GetObject("HVSF_LBL_FLOW_UM")) {
    left = label->Left() + label->Width() + 1;
    top = label->Top();
  }
  if (mode == 0) {
    // This corrects the setting itself as soon as the window opens, without waiting for OK; the
    // row computed below then lies in 0..15.
    if (ref_.tableFlowUnits && (*ref_.tableFlowUnits < UNIT_AFD || *ref_.tableFlowUnits > UNIT_MGD))
      *ref_.tableFlowUnits = UNIT_AFD;
    flowUnits_ = new ZafComboBox(left, top, 19, 1);
    flowUnits_->SetStringID("HVSF_FLOW_UM");
    for (int i = 0; i < kFlowUnitCount; ++i)
      flowUnits_->AddItem(new ZafButton(0, 0, 19, 1, UnitAbbreviation(uint16_t(UNIT_AFD + i))));
    Add(flowUnits_);
    flowUnits_->SetCurrentIndex(ref_.tableFlowUnits ? *ref_.tableFlowUnits - UNIT_AFD : 0);
  } else {
    if (ref_.tableFlowUnits && (*ref_.tableFlowUnits < UNIT_CM2 || *ref_.tableFlowUnits > UNIT_M2))
      *ref_.tableFlowUnits = UNIT_CM2;
    areaUnit_ = new ZafString(left, top, 19, "", 50);
    areaUnit_->SetStringID("HVSF_AREA_UM");
    areaUnit_->SetViewOnly(true);
    Add(areaUnit_);
    auto* heads = Get<ZafComboBox>("HVSF_HEAD_UM");
    ShowAreaUnit(heads && heads->CurrentIndex() >= 0 ? UNIT_IN + heads->CurrentIndex() : 0);
  }
  FillList();
  WindowManager->CenterWindow(this);
}

// Does nothing in head/flow mode, where areaUnit_ stays null. An area code of 0 shows the
// invalid-choice text instead of a unit.
void HeadFlowTableWindow::ShowAreaUnit(int headUnit) {
  if (!areaUnit_) return;
  const int area = TableAreaUnitForHead(headUnit);
  areaUnit_->SetText(area ? UnitAbbreviation(uint16_t(area)) : LangText(LANG_INVALID_CHOICE_2));
}

// Rebuilds the lines from the setting, not from the unit lists, so newly chosen units must go
// through StoreUnits() first. Null pointers count as 0.
void HeadFlowTableWindow::FillList() {
  auto* list = Get<ZafVtList>("HVSF_VL");
  if (!list) return;
  list->Clear();
  const int count = ref_.tablePoints ? *ref_.tablePoints : 0;
  const int head = ref_.tableHeadUnits ? *ref_.tableHeadUnits : 0;
  const int flow = ref_.tableFlowUnits ? *ref_.tableFlowUnits : 0;
  for (const std::string& line : TableLines(count, ref_.table, head, flow)) list->Add(new ZafPrompt(0, 0, 100, line));
  list->Event(ZafEvent(S_REDISPLAY));
}

void HeadFlowTableWindow::StoreUnits() {
  auto* heads = Get<ZafComboBox>("HVSF_HEAD_UM");
  const int headIndex = heads ? heads->CurrentIndex() : -1;
  // A head unit outside the list stays as it was.
  const int headUnit = headIndex >= 0 ? UNIT_IN + headIndex : (ref_.tableHeadUnits ? *ref_.tableHeadUnits : UNIT_IN);
  int second = 0;
  if (mode_ == 0) {
    const int index = flowUnits_ ? flowUnits_->CurrentIndex() : -1;
    second = index >= 0 ? UNIT_AFD + index : UNIT_AFD;
  } else if (areaUnit_) {
    // The area unit is kept nowhere but in the view-only field, so its text is turned back into a
    // code; a text that is no area unit gives 0.
    second = UnitCodeFromAbbreviation(areaUnit_->Text());
    if (second < UNIT_CM2 || second > UNIT_M2) second = 0;
  }
  // Besides the unit codes this sets conversion factors: DeviceWindowsTest expects 30.48 (cm per
  // foot) in parameter 1 for a head in cm.
  StoreTableUnits(ref_, headUnit, second, mode_ == 1);
}

ZafEventType HeadFlowTableWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType HeadFlowTableWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_TABLE_EDIT:
      StoreUnits();
      OpenWindow(new HeadFlowPointWindow(ref_, mode_));
      return event.type;
    case EV_TABLE_OK:
      // The type is written on OK and not on the change button, whereas the units reach the
      // setting on both.
      if (type_) *type_ = StoredNumber(mode_ == 0 ? PrimaryDevice::HeadFlowTable : PrimaryDevice::AreaVelocityTable);
      StoreUnits();
      PostClose(this);
      // The chooser takes this as its signal to close and to report DEVICE_CHANGED.
      Post(DEVICE_DIALOG_OK);
      return event.type;
    case EV_TABLE_POINTS_DONE:
      StoreUnits();
      FillList();
      return event.type;
    default:
      if (event.type >= EV_TABLE_HEAD_UNIT && event.type < EV_TABLE_HEAD_UNIT + kHeadUnitCount) {
        // Code 10008 gives UNIT_IN + 1, cm. The head/flow table needs no action here, as
        // StoreUnits() reads the list's row later.
        if (mode_ == 1) ShowAreaUnit(UNIT_IN + event.type - EV_TABLE_HEAD_UNIT);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}

// The editor works on its own object built from ref; the captions are not refreshed afterwards.
HeadFlowPointWindow::HeadFlowPointWindow(const PrimaryDeviceRef& ref, int mode)
    : FormWindow("HFMOD_WIN"), editor_(ref) {
  SetTitle(LangText(mode == 0 ? LANG_HEAD_FLOW_TABLE : LANG_HEAD_AREA_TABLE));
  SetTexts(kPointTexts);
  if (ZafWindowObject* b = GetObject("HFMOD_FIN")) b->SetText(LangText(LANG_DONE));
  SetChildText("HFMOD_PT_LBL", LangText(mode == 0 ? LANG_HEAD_FLOW_POINT : LANG_HEAD_AREA_POINT));
  SetChildText("HFMOD_HEAD_UNITS", UnitAbbreviation(uint16_t(ref.tableHeadUnits ? *ref.tableHeadUnits : 0)));
  SetChildText("HFMOD_FLOW_UNITS", UnitAbbreviation(uint16_t(ref.tableFlowUnits ? *ref.tableFlowUnits : 0)));
  Show();
  WindowManager->CenterWindow(this);
}

void HeadFlowPointWindow::Show() {
  if (auto* n = Get<ZafInteger>("HFMOD_PT_NUM")) n->SetIntValue(editor_.Number());
  if (auto* h = Get<ZafReal>("HFMOD_HEAD_NUM")) h->SetRealValue(editor_.Head());
  if (auto* f = Get<ZafReal>("HFMOD_FLOW_NUM")) f->SetRealValue(editor_.Flow());
}

void HeadFlowPointWindow::Read(double& head, double& flow) {
  // A field that holds no number reads as -1, which the range check refuses.
  head = flow = -1.0;
  if (auto* h = Get<ZafReal>("HFMOD_HEAD_NUM")) h->RealValue(head);
  if (auto* f = Get<ZafReal>("HFMOD_FLOW_NUM")) f->RealValue(flow);
}

ZafEventType HeadFlowPointWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType HeadFlowPointWindow::Event(const ZafEventStruct& event) {
  double head, flow;
  switch (event.type) {
    case EV_POINT_NEXT:
      Read(head, flow);
      // When the editor refuses the values, Show() is skipped so that what the user typed stays in
      // the fields.
      if (editor_.Next(head, flow)) Show();
      return event.type;
    case EV_POINT_PREVIOUS:
      Read(head, flow);
      if (editor_.Previous(head, flow)) Show();
      return event.type;
    case EV_POINT_FINISH:
      Read(head, flow);
      if (editor_.Finish(head, flow)) {
        PostClose(this);
        Post(EV_TABLE_POINTS_DONE);
      }
      return event.type;
    case EV_POINT_CANCEL:
      // No EV_TABLE_POINTS_DONE is posted, so the table window neither stores units nor refills
      // its list.
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
