// "ui.znc" is read whole at start and may be damaged: the parser must answer with a layout
// or an error naming the line, never crash or hang, and what it accepts must be usable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kit/ZafLayout.h"

namespace {

void Walk(const zaf::LayoutNode& node, int depth) {
  if (depth > 10000) std::abort();
  for (const zaf::LayoutAttribute& a : node.attributes) {
    for (size_t i = 0; i < a.values.size(); ++i) {
      node.Text(a.key, "", i);
      node.Number(a.key, 0, i);
    }
    node.Flag(a.key);
  }
  for (const zaf::LayoutNode& child : node.children) {
    if (!child.name.empty() && !node.Find(child.name)) std::abort();
    Walk(child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zaf::LayoutFile file;
  std::string error;
  if (!zaf::ParseLayout(text, file, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();  // a damaged file says where
    return 0;
  }
  for (const auto& [name, node] : file.objects) {
    if (file.Object(name) != &node) std::abort();
    Walk(node, 0);
  }
  for (const auto& [name, image] : file.bitmaps)
    if (file.Bitmap(name) != &image) std::abort();
  long value = 0;
  zaf::ParseLayoutNumber(text.substr(0, 24), value);
  return 0;
}
