#pragma once
// The table devices: the table window "HVSF_WIN" (units, the table as text lines, OK
// makes the setting a table device) and its point editor "HFMOD_WIN" (one point at a
// time; Finish writes the points).
#include "fluvian/flow/HeadFlowTable.h"
#include "fluvian/shell/windows/WindowPattern.h"

class ZafComboBox;
class ZafString;

class HeadFlowTableWindow : public FormWindow {
 public:
  // mode 0: head/flow table (type 17); 1: head/area table (type 21).
  HeadFlowTableWindow(int32_t* type, const PrimaryDeviceRef& ref, int mode);
  const char* ClassName() const override { return "HeadFlowTableWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  void FillList();
  void StoreUnits();

 private:
  void ShowAreaUnit(int headUnit);

  int32_t* type_;
  PrimaryDeviceRef ref_;  // parameters 1 and 2, the table's units, count and points
  int mode_;
  ZafComboBox* flowUnits_ = nullptr;
  ZafString* areaUnit_ = nullptr;
};

class HeadFlowPointWindow : public FormWindow {
 public:
  HeadFlowPointWindow(const PrimaryDeviceRef& ref, int mode);
  const char* ClassName() const override { return "HeadFlowPointWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  void Show();

 private:
  void Read(double& head, double& flow);

  HeadFlowPointEditor editor_;
};
