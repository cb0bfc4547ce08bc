#pragma once
// Programs prepared without an instrument: "LOGGER_WIN" picks the model, "EDIT_Q6A_WIN"
// edits a program of defaults through the setting items and saves and loads templates.
#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/windows/WindowPattern.h"

class TemplateModelWindow : public FormWindow {
 public:
  TemplateModelWindow();
  const char* ClassName() const override { return "TemplateModelWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  // Opens the editor for the selected model; Q1A and Q7A are refused.
  void Choose();
};

class ProgramEditorWindow : public FormWindow {
 public:
  explicit ProgramEditorWindow(int modelCode);
  const char* ClassName() const override { return "ProgramEditorWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  void ShowSettings();
  ProgramImage& Image() { return image_; }
  int ModelCode() const { return modelCode_; }

 private:
  int modelCode_;
  ProgramImage image_;
  PrimaryDeviceMask deviceMask_{7};
  int16_t resetNeeded_ = 0;  // handed to the item windows; nothing reads it here
};
