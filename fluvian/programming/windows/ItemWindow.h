#pragma once
// The item windows built from rows (ItemWindowRows.h): one class shows each row's argument
// in its child, follows the enabling of the rows as the user chooses list entries, and
// on OK checks the ranges and writes through the arguments; Cancel writes nothing.
#include <span>
#include <string>
#include <vector>

#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/shell/windows/WindowPattern.h"

class ItemWindow : public FormWindow {
 public:
  // title: the window's title when its rows leave it to the opener.
  ItemWindow(const ItemWindowSpec& spec, std::vector<ItemArgument> args, const std::string& title = {});
  const char* ClassName() const override { return spec_.windowClass; }

  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  // Reads, checks and stores the fields: true when they were stored.
  bool Store();

 private:
  void Show();
  // False (with the message shown) when a number field holds no number.
  bool Read();
  void ApplyEnabling();

  const ItemWindowSpec& spec_;
  std::vector<ItemArgument> args_;
  std::vector<ItemValue> values_;
  std::vector<std::string> shown_;  // each field's text as shown, to keep an untouched value exact
  int frames_ = 0;
};

// The texts of each item window's children, by layout; empty for another name.
std::span<const FormText> ItemWindowTexts(const char* layout);
