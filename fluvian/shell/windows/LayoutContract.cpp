#include "fluvian/shell/windows/LayoutContract.h"

#include <fstream>
#include <sstream>

std::vector<std::string> CheckLayoutContract(const zaf::LayoutFile& file, const LayoutContract& contract) {
  std::vector<std::string> faults;
  const std::string layout = contract.layout;
  const zaf::LayoutNode* node = file.Object(layout);
  if (!node) {
    faults.push_back(layout + ": no such layout");
    return faults;
  }
  if (contract.className && node->className != contract.className)
    faults.push_back(layout + ": is a " + node->className + ", expected " + contract.className);
  for (const LayoutChild& c : contract.children) {
    const zaf::LayoutNode* child = node->Find(c.name);
    const std::string where = layout + "." + c.name;
    if (!child) {
      faults.push_back(where + ": missing");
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
  return faults;
}

bool LoadLayoutFile(const std::string& path, zaf::LayoutFile& file, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!zaf::ParseLayout(text.str(), file, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}
