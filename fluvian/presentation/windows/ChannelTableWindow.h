#pragma once
// The channel table editor: one channel of a site file as a table of date, time and
// value, with go-to, a change over a date range and, in its editable form, save.
#include <functional>
#include <memory>
#include <string>

#include "fluvian/presentation/ChannelTable.h"
#include "platform/kit/ZafKit.h"
#include "platform/system/PathText.h"

class ChannelValueTable : public ZafTable {
 public:
  ChannelValueTable(ChannelTable& model, int left, int top, int width, int height);
  int LoadRow(ZafTableRecord& record) override;
  int StoreRow(ZafTableRecord& record) override;

 private:
  ChannelTable& model_;
};

class ChannelTableWindow : public ZafWindow {
 public:
  ChannelTableWindow(std::unique_ptr<ChannelTable> model, bool editable);
  const char* ClassName() const override { return "ChannelTableWindow"; }

  ChannelTable& Model() { return *model_; }
  ChannelValueTable* Table() const { return table_; }
  void Goto();
  void Modify();
  // Writes the values back; an error beep when it fails (the file is then as it was).
  bool SaveEdits();

 private:
  std::unique_ptr<ChannelTable> model_;
  ChannelValueTable* table_ = nullptr;
};

// Picks a channel of the file and opens the table window on it; every failure ends in a
// message and nothing stays open.
void ShowChannelTable(const platform::FilePath& path, bool editable);
// The channel choice dialog: the chosen channel type, 0 for none.
int ChooseTableChannel(const platform::FilePath& path);

// How the editor's modal dialogs run ("TABLE_GOTO_WIN", "TABLE_MODIFY_WIN" and the
// channel choice): Control() unless a test answers them.
using TableDialogRunner = std::function<int(ZafDialogWindow& dialog)>;
void SetTableDialogRunner(TableDialogRunner runner);
