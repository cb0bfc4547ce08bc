#pragma once
// "VIEW_Q6A_WIN": every setting of a program as a read-only listing, built once.
#include "fluvian/shell/windows/WindowPattern.h"

class ProgramImage;

class ProgramViewWindow : public FormWindow {
 public:
  ProgramViewWindow(const ProgramImage& image, int modelCode);
  const char* ClassName() const override { return "ProgramViewWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
};
