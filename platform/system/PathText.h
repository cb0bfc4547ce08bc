#pragma once
// Paths and file names are UTF-8, as the file system takes them; the texts of windows,
// messages and file fields are Windows-1252, one byte per character. Each has its own type
// here, and the two meet only through the four conversions below.
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A path or a file name: UTF-8 bytes.
class FilePath {
 public:
  FilePath() = default;
  explicit FilePath(std::string utf8) : utf8_(std::move(utf8)) {}
  const std::string& Utf8() const { return utf8_; }
  const char* c_str() const { return utf8_.c_str(); }
  bool empty() const { return utf8_.empty(); }
  // The path with `name` (one or more components) after a '/'.
  FilePath operator/(const FilePath& name) const;
  bool operator==(const FilePath&) const = default;

 private:
  std::string utf8_;
};

// A text of a window, a message or a file field: Windows-1252 bytes.
class WinText {
 public:
  WinText() = default;
  explicit WinText(std::string cp1252) : bytes_(std::move(cp1252)) {}
  const std::string& Bytes() const { return bytes_; }
  // The window and message operations take their texts as Windows-1252 strings.
  operator const std::string&() const { return bytes_; }
  bool operator==(const WinText&) const = default;

 private:
  std::string bytes_;
};

// A path as a window, a message or a file field shows it; a character that Windows-1252
// cannot hold shows as '?'.
WinText ShownPath(const FilePath& path);
// The path that a text typed into a field, or held by a file field, names.
FilePath TypedPath(const WinText& text);
// A text field that shows a path and is read back as one: while its text is the one shown,
// reading gives the path it was filled with, so that a path Windows-1252 cannot show whole
// (Łódź) is kept whole; a text the user changed names the path of its letters.
class PathField {
 public:
  // The text to put into the field.
  const WinText& Show(const FilePath& path);
  FilePath Read(const WinText& text) const;

 private:
  FilePath path_;
  WinText shown_;
};

// A site id, serial number or other text from an instrument or a file as one file-name
// component, so that letters such as å, ä, ö and é are kept. False, with `name` unchanged,
// for an empty text, "." or "..", and for a text holding '/', NUL or a control character.
bool FileNameOfText(const WinText& text, FilePath& name);
// The text that a file name stands for, exactly. False, with `text` unchanged, when the name
// holds a character that Windows-1252 cannot hold or is not UTF-8: no text names that file.
bool TextOfFileName(const FilePath& name, WinText& text);

}  // namespace platform
