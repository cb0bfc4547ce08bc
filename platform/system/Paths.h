#pragma once
// Path helpers. Paths use '/', also where a stored path or a file's rule names a backslash.
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

namespace platform {

FilePath JoinPath(const FilePath& dir, std::string_view name);
// The part after the last '/' (the whole path when it has none).
FilePath FileNameOfPath(const FilePath& path);
// The part before the last '/' ("" when there is none, "/" for a file in the root).
FilePath DirectoryOfPath(const FilePath& path);
// Lexically normalized absolute path: "." and ".." resolved, repeated and trailing '/'
// removed. Relative paths are taken from the current directory. Symbolic links are not
// followed.
FilePath AbsolutePath(const FilePath& path);
// True when `path` lies inside `base` (or is `base`), compared on the normalized forms.
bool IsPathInside(const FilePath& base, const FilePath& path);
// `name` with the wildcard characters of a file pattern (* ? [ \) escaped, so that it
// matches only itself.
std::string EscapeFilePattern(const FilePath& name);

}  // namespace platform
