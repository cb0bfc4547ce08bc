#pragma once
// "DOWNLOAD_WIN": downloads the connected flow meter or sampler into a new site file,
// all logged data or the data since the last download, then writes the FlowLink copy
// and hands the file to the merge. Works on the opener's link; closes nothing.
#include <span>

#include "fluvian/shell/windows/WindowPattern.h"

class DownloadWindow : public FormWindow {
 public:
  // loggerType: the identified model's logger type; a model without the since-last
  // download (a Q1D) offers only the whole memory.
  DownloadWindow(int linkOpen, int loggerType);
  ~DownloadWindow() override;
  static std::span<const FormText> Texts();

  void Run();
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  int linkOpen_;
  int allData_ = 1;
  int loggerType_;
};
