/*
 * Converts between UTF-8 paths and the Windows-1252 text shown and typed in the program. The
 * conversion can lose characters, so PathField remembers the path behind the text it showed, and
 * TextOfFileName() refuses names that do not survive the way there and back.
 */
#include "platform/system/PathText.h"

#include "platform/system/TextCodec.h"

namespace platform {

FilePath FilePath::operator/(const FilePath& name) const {
  std::string out = utf8_;
  if (!out.empty() && out.back() != '/') out += '/';
  return FilePath(out + name.utf8_);
}

WinText ShownPath(const FilePath& path) { return WinText(Utf8ToCp1252(path.Utf8())); }

FilePath TypedPath(const WinText& text) { return FilePath(Cp1252ToUtf8(text.Bytes())); }

const WinText& PathField::Show(const FilePath& path) {
  path_ = path;
  shown_ = ShownPath(path);
  return shown_;
}

// Unchanged text gives back the original path, even where converting the text would yield another
// one.
FilePath PathField::Read(const WinText& text) const { return text == shown_ ? path_ : TypedPath(text); }

bool FileNameOfText(const WinText& text, FilePath& name) {
  const std::string& t = text.Bytes();
  if (t.empty() || t == "." || t == "..") return false;
  for (unsigned char c : t) {
    // The five bytes Windows-1252 leaves undefined stand for C1 controls.
    bool control = c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    if (control || c == '/') return false;
  }
  name = FilePath(Cp1252ToUtf8(t));
  return true;
}

bool TextOfFileName(const FilePath& name, WinText& text) {
  std::string converted = Utf8ToCp1252(name.Utf8(), '?');
  // A character replaced by '?' comes back as '?', so the comparison fails; a name that really
  // contains '?' passes.
  if (Cp1252ToUtf8(converted) != name.Utf8()) return false;
  text = WinText(std::move(converted));
  return true;
}

}  // namespace platform
