#include "platform/system/Paths.h"

#include <unistd.h>

#include <vector>

namespace platform {

FilePath JoinPath(const FilePath& dir, std::string_view name) {
  std::string out = dir.Utf8();
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return FilePath(std::move(out));
}

std::string FileNameOfPath(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryOfPath(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string AbsolutePath(std::string_view path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) full = buf;
    full += '/';
  }
  full += path;
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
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
  return out.empty() ? "/" : out;
}

bool IsPathInside(std::string_view base, std::string_view path) {
  std::string b = AbsolutePath(base);
  std::string p = AbsolutePath(path);
  if (b == "/") return true;
  return p == b || (p.size() > b.size() && p.compare(0, b.size(), b) == 0 && p[b.size()] == '/');
}

std::string EscapeFilePattern(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace platform
