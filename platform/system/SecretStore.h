#pragma once
// Secrets at rest (schedule passwords): sealed with a random per-user key kept in
// $XDG_CONFIG_HOME/Zelk/secret.key (mode 0600), stored as text.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text form starts with "S1:" and holds only base64 characters after it; it never
// contains '|', ',' or a line end. Empty when the key cannot be made or read.
std::optional<std::string> ProtectSecret(std::string_view plain);
// Empty when the text is not a protected form or was not sealed with this user's key.
std::optional<std::string> UnprotectSecret(std::string_view text);
bool IsProtectedSecret(std::string_view text);
std::string SecretKeyPath();

}  // namespace platform
