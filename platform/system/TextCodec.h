#pragma once
// Texts are single-byte Windows-1252 inside the programs and their files; UTF-8 only at
// the Qt boundary.
#include <string>
#include <string_view>

class QString;

namespace platform {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become the replacement byte.
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

QString FromCp1252(std::string_view text);
std::string ToCp1252(const QString& text, char replacement = '?');

}  // namespace platform
