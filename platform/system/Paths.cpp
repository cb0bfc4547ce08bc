/*
 * Handles paths as text; the only thing asked of the system is the current directory. Splitting
 * cuts at the last '/' and leaves ".." alone, while normalizing resolves it component by
 * component. The containment test compares two normalized paths, so relative ones depend on the
 * current directory.
 */
#include "platform/system/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

FilePath JoinPath(const FilePath& dir, std::string_view name) {
  std::string out = dir.Utf8();
  // An empty dir adds no '/', which would turn a relative name into one in the root.
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return FilePath(std::move(out));
}

FilePath FileNameOfPath(const FilePath& path) {
  const std::string& p = path.Utf8();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? path : FilePath(p.substr(slash + 1));
}

FilePath DirectoryOfPath(const FilePath& path) {
  const std::string& p = path.Utf8();
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return FilePath("/");
  return FilePath(p.substr(0, slash));
}

FilePath AbsolutePath(const FilePath& path) {
  std::string full;
  if (path.empty() || path.Utf8()[0] != '/') {
    // The current directory may be longer than any fixed buffer.
    if (char* cwd = ::getcwd(nullptr, 0)) {
      full = cwd;
      std::free(cwd);
    }
    full += '/';
  }
  full += path.Utf8();
  // The parts are views into `full`, which must stay unchanged until `out` is built.
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." at the root stays there: "/a/../../b" gives "/b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto p : parts) {
    out += '/';
    out += p;
  }
  return FilePath(out.empty() ? "/" : std::move(out));
}

bool IsPathInside(const FilePath& base, const FilePath& path) {
  const std::string b = AbsolutePath(base).Utf8();
  const std::string p = AbsolutePath(path).Utf8();
  if (b == "/") return true;
  // The '/' after the base keeps "/database" out of "/data"; the root, already ending in one, is
  // handled above.
  return p == b || (p.size() > b.size() && p.compare(0, b.size(), b) == 0 && p[b.size()] == '/');
}

std::string EscapeFilePattern(const FilePath& name) {
  std::string out;
  out.reserve(name.Utf8().size());
  for (char c : name.Utf8()) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace platform
