#pragma once
// Secrets at rest (schedule passwords): sealed with a random per-user key kept in
// $XDG_CONFIG_HOME/Zelk/secret.key (mode 0600), stored as text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

namespace platform {

// The text form starts with "S1:" and holds only base64 characters after it; it never
// contains '|', ',' or a line end. Empty when the key cannot be made or read; reason (when
// given) then says why, naming the key file; it is a message text (Windows-1252).
std::optional<std::string> ProtectSecret(std::string_view plain, std::string* reason = nullptr);
// Empty when the text is not a protected form, the key cannot be read or the text was not
// sealed with this user's key; reason (when given) says which.
std::optional<std::string> UnprotectSecret(std::string_view text, std::string* reason = nullptr);
bool IsProtectedSecret(std::string_view text);
FilePath SecretKeyPath();

}  // namespace platform
