#pragma once
// Path helpers. Paths use '/', also where a stored path or a file's rule names a backslash.
#include <string>
#include <string_view>

namespace platform {

std::string JoinPath(std::string_view dir, std::string_view name);
// The part after the last '/' (the whole path when it has none).
std::string FileNameOfPath(std::string_view path);
// The part before the last '/' ("" when there is none, "/" for a file in the root).
std::string DirectoryOfPath(std::string_view path);
// Lexically normalized absolute path: "." and ".." resolved, repeated and trailing '/'
// removed. Relative paths are taken from the current directory. Symbolic links are not
// followed.
std::string AbsolutePath(std::string_view path);
// True when `path` lies inside `base` (or is `base`), compared on the normalized forms.
bool IsPathInside(std::string_view base, std::string_view path);
// A site id or serial number (Windows-1252 text from an instrument or a file) as one
// file-name component: its UTF-8 form, so that letters such as å, ä, ö and é are kept.
// False, with `out` unchanged, for an empty text, "." or "..", and for a text holding '/',
// NUL or a control character.
bool TextToFileName(std::string_view text, std::string& out);
// The site id or other text that a file name stands for: the exact Windows-1252 form of the
// UTF-8 name. False, with `text` unchanged, when the name holds a character that Windows-1252
// cannot hold or is not UTF-8 (no text can name that file).
bool FileNameToText(std::string_view name, std::string& text);
// A path as a window, a message or a file field shows it (Windows-1252); a character that
// Windows-1252 cannot hold shows as '?'.
std::string PathText(std::string_view path);
// `name` with the wildcard characters of a file pattern (* ? [ \) escaped, so that it
// matches only itself.
std::string EscapeFilePattern(std::string_view name);

}  // namespace platform
