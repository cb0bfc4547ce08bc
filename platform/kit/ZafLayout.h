#pragma once
// The layout file "ui.znc": a readable text of window layouts and bitmaps (README.md
// beside this file describes it). Parsing needs no GUI.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zaf {

struct LayoutAttribute {
  std::string key;
  std::vector<std::string> values;  // quoted texts already unquoted, in Windows-1252
};

struct LayoutNode {
  std::string className;
  std::string name;
  int line = 0;
  std::vector<LayoutAttribute> attributes;
  std::vector<LayoutNode> children;

  // The first attribute of that key, or nullptr.
  const LayoutAttribute* Attribute(std::string_view key) const;
  std::vector<const LayoutAttribute*> Attributes(std::string_view key) const;
  bool Has(std::string_view key) const { return Attribute(key) != nullptr; }
  // The attribute's value at index, or the default when missing or not a number.
  std::string Text(std::string_view key, const std::string& def = "", size_t index = 0) const;
  long Number(std::string_view key, long def = 0, size_t index = 0) const;
  bool Flag(std::string_view key) const;  // present with no value, or with 1/yes/true
  // Depth-first search of the children (not this node) by name.
  const LayoutNode* Find(std::string_view name) const;
};

struct LayoutFile {
  std::map<std::string, LayoutNode, std::less<>> objects;   // top-level layouts by name
  std::map<std::string, std::string, std::less<>> bitmaps;  // bitmap name -> image text (XPM)
  const LayoutNode* Object(std::string_view name) const;
  const std::string* Bitmap(std::string_view name) const;
};

// Parses text (UTF-8) into out. On a fault, false and error = "line N: what".
bool ParseLayout(std::string_view text, LayoutFile& out, std::string& error);

// A number as the layout writes it: decimal, optional sign; false when not one.
bool ParseLayoutNumber(std::string_view text, long& value);

}  // namespace zaf
