#pragma once
// printf-style text into a std::string of whatever length the text needs.
#include <string>

namespace platform {

// The formatted text; empty when the format cannot be formatted.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
