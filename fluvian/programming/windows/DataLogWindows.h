#pragma once
// The two data-logging windows: the Q6A's, with a line per channel, and that of models 1
// to 6, with a line per input. Each shows the program's logging settings in its lists, opens
// the logging window of a channel or input from its line and rewrites that line when the
// logging window reports its OK, and writes its lists through DataLogModel on its own OK.
#include <span>

#include "fluvian/programming/DataLogModel.h"
#include "fluvian/shell/windows/WindowPattern.h"

class ProgramImage;

class DataLog2Window : public FormWindow {
 public:
  // image: the program the fields lie in, for the channel windows.
  DataLog2Window(const DataLog2Fields& fields, ProgramImage& image);
  const char* ClassName() const override { return "DataLog2Window"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  void UpdateLine(int channel);
  void OpenChannelWindow(int channel);
  void Apply();

 private:
  DataLog2Model model_;
  ProgramImage& image_;
  int lastChannel_ = 0;
};

class DataLogWindow : public FormWindow {
 public:
  DataLogWindow(const DataLogFields& fields, ProgramImage& image);
  const char* ClassName() const override { return "DataLogWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;

  void UpdateLine(const DataLogInput& input);
  // The interval list's entry into every input's interval, then every line anew.
  void RefreshLines();
  void OpenChannelWindow(const DataLogInput& input);
  void Apply();

 private:
  DataLogModel model_;
  ProgramImage& image_;
};

// The texts of the children of "RP_DL2_WIN" or "RP_DL_Q4A_WIN"; empty for another layout.
std::span<const FormText> DataLogWindowTexts(const char* layout);
