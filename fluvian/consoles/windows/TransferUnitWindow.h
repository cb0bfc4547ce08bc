#pragma once
// "RP_PDXI_WIN" and "RP_PDXII_WIN": the cells of a data transfer unit on the current
// link, what each occupied cell holds, and the download of the ticked cells into site
// files. The two windows are one family; a row of the family table holds what differs.
#include <span>
#include <string>
#include <vector>

#include "fluvian/shell/windows/WindowPattern.h"

struct TransferUnitFamily {
  const char* layout;  // and the prefix of its children's names, less "_WIN"
  const char* title;
  int cells;
  bool checkLine;  // the line check before "?CELLS" and "?MEM"
  int mode;        // the memory download's mode
};

extern const TransferUnitFamily kPdxIFamily;
extern const TransferUnitFamily kPdxIIFamily;

class TransferUnitWindow : public FormWindow {
 public:
  TransferUnitWindow() : TransferUnitWindow(kPdxIFamily) {}
  static std::span<const FormText> Texts(const TransferUnitFamily& family);

  void Init();
  void Download();
  ZafEventType Event(const ZafEventStruct& event) override;

  // The cells' states: 0 empty, 2 holds data (during a download: ticked), 1 holds data
  // but not ticked.
  const std::vector<int>& CellStates() const { return cells_; }

 protected:
  explicit TransferUnitWindow(const TransferUnitFamily& family);

 private:
  std::string Child(const char* suffix) const;
  std::string CellBox(int n) const;
  void AddInfoLine(ZafVtList* list, const std::string& text);

  const TransferUnitFamily& family_;
  std::vector<int> cells_;
};

class TransferUnit2Window : public TransferUnitWindow {
 public:
  TransferUnit2Window() : TransferUnitWindow(kPdxIIFamily) {}
};
