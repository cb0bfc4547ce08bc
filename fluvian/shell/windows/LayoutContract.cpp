/*
 * Compares a parsed layout with what a window's code expects of it and returns the differences as
 * lines of text. The layout is found first, then its class, the listed children and the text rows
 * are tested, and last comes the question whether a return button is also the button that Esc
 * presses. ChosenCancel answers that question from the rows and the layout tree. A separate loader
 * turns a file on disk into the parsed form the check takes.
 */
#include "fluvian/shell/windows/LayoutContract.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The button Esc presses once the window has set its texts, when another rule than the
// return caption chooses it: the "ESC" row's (for a row without child, the button that
// sends its code), else the one the layout marks `cancel`; nullptr for none.
const zaf::LayoutNode* ChosenCancel(const zaf::LayoutNode& window, std::span<const FormText> rows) {
  const zaf::LayoutNode* marked = nullptr;
  const zaf::LayoutNode* sending = nullptr;
  int escCode = 0;
  for (const FormText& row : rows) {
    int key = 0, modifiers = 0;
    if (!row.event || !ParseLaptopKey(row.key, key, modifiers) || key != VK_ESCAPE) continue;
    // A row that names its child settles the choice at once. If that child is missing the result
    // is nullptr, and the fault comes from the text row check instead.
    if (row.child) return window.Find(row.child);
    escCode = row.event;
  }
  std::function<void(const zaf::LayoutNode&)> walk = [&](const zaf::LayoutNode& n) {
    for (const zaf::LayoutNode& c : n.children) {
      if (c.className == "ZafButton") {
        // The walk visits a button before its own children and keeps the first match of each kind,
        // so layout order decides between several candidates.
        if (!marked && c.Flag("cancel")) marked = &c;
        if (!sending && escCode && c.Number("value") == escCode) sending = &c;
      }
      walk(c);
    }
  };
  walk(window);
  return sending ? sending : marked;
}

}  // namespace

std::vector<std::string> CheckLayoutContract(const zaf::LayoutFile& file, const LayoutContract& contract) {
  std::vector<std::string> faults;
  const std::string layout = contract.layout;
  const zaf::LayoutNode* node = file.Object(layout);
  if (!node) {
    faults.push_back(layout + ": no such layout");
    // Without the layout there is nothing to compare, so this is the only fault returned.
    return faults;
  }
  if (contract.className && node->className != contract.className)
    faults.push_back(layout + ": is a " + node->className + ", expected " + contract.className);
  for (const LayoutChild& c : contract.children) {
    const zaf::LayoutNode* child = node->Find(c.name);
    const std::string where = layout + "." + c.name;
    if (!child) {
      faults.push_back(where + ": missing");
      // A missing child gives one fault; its class and code cannot be compared.
      continue;
    }
    if (c.className && child->className != c.className)
      faults.push_back(where + ": is a " + child->className + ", expected " + c.className);
    if (c.value != 0 && child->Number("value") != c.value)
      faults.push_back(where + ": carries " + child->Text("value", "no value") + ", expected " +
                       std::to_string(c.value));
  }
  for (const FormText& row : contract.texts) {
    if (row.child && !node->Find(row.child)) faults.push_back(layout + "." + row.child + ": missing (text row)");
  }
  // A return button that gets its caption from a row is the one Esc presses.
  const zaf::LayoutNode* cancel = ChosenCancel(*node, contract.texts);
  for (const FormText& row : contract.texts) {
    const zaf::LayoutNode* button = row.child ? node->Find(row.child) : nullptr;
    if (!button || button->className != "ZafButton" || !IsReturnCaption(FormTextOf(row))) continue;
    // A null cancel means no other rule picked a button, so the return caption decides and there
    // is no conflict to report.
    if (cancel && cancel != button)
      faults.push_back(layout + "." + row.child + ": a return button, but Esc presses " + cancel->name);
  }
  return faults;
}

bool LoadLayoutFile(const platform::FilePath& path, zaf::LayoutFile& file, std::string& error) {
  std::ifstream in(path.Utf8(), std::ios::binary);
  if (!in) {
    error = path.Utf8() + ": cannot be opened";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!zaf::ParseLayout(text.str(), file, error)) {
    error = path.Utf8() + ": " + error;
    return false;
  }
  return true;
}
