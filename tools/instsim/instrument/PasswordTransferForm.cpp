/*
 * Scrambles an eight-character password by moving each character to another position and shifting
 * its code. FromSettings reads the two tables from the settings store, and a table that is absent
 * or malformed leaves the form's default in place independently of the other. Decode undoes Encode
 * only when both use the same tables and the positions form a true permutation.
 */
#include "tools/instsim/instrument/PasswordTransferForm.h"

#include <cstdlib>
#include <optional>

#include "platform/system/Settings.h"

namespace instsim {
namespace {

// Eight comma-separated whole numbers, each within [lo, hi]; eight digits without
// separators are read as eight one-digit numbers.
std::optional<std::array<int, 8>> ParseEight(const std::string& text, int lo, int hi) {
  std::array<int, 8> out{};
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos) {
    for (int i = 0; i < 8; ++i) {
      out[i] = text[i] - '0';
      if (out[i] < lo || out[i] > hi) return std::nullopt;
    }
    return out;
  }
  size_t pos = 0;
  for (int i = 0; i < 8; ++i) {
    const size_t comma = text.find(',', pos);
    const bool last = i == 7;
    // The first seven items need a comma after them and the eighth must have none, so both too few
    // and too many items are rejected.
    if (last != (comma == std::string::npos)) return std::nullopt;
    const std::string item = text.substr(pos, last ? std::string::npos : comma - pos);
    if (item.empty()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    // Checked while still a long, so a number too big for int is refused before the cast.
    if (*end != '\0' || v < lo || v > hi) return std::nullopt;
    out[i] = static_cast<int>(v);
    pos = comma + 1;
  }
  return out;
}

}  // namespace

PasswordTransferForm PasswordTransferForm::FromSettings() {
  PasswordTransferForm form;
  if (auto text = platform::SettingsStore::ReadString(kSecurityKey, kPermutationValue)) {
    if (auto p = ParseEight(*text, 0, 7)) {
      std::array<bool, 8> seen{};
      bool isPermutation = true;
      for (int v : *p) {
        // A repeated position would make Encode write two characters to one place and leave
        // another blank. ParseEight has already limited v to 0..7, so the index is in range.
        if (seen[v]) isPermutation = false;
        seen[v] = true;
      }
      if (isPermutation) form.permutation = *p;
    }
  }
  if (auto text = platform::SettingsStore::ReadString(kSecurityKey, kAmountsValue)) {
    if (auto d = ParseEight(*text, -32, 32)) form.amounts = *d;
  }
  return form;
}

std::string PasswordTransferForm::Encode(const std::string& plain) const {
  std::string p = plain.substr(0, 8);
  // Short passwords are filled with '0' on the right: "1234" becomes "12340000".
  p.resize(8, '0');
  std::string sent(8, ' ');
  // With permutation[0] = 3 and amounts[0] = 2, a leading '1' is sent as '3' in the fourth
  // position.
  for (int i = 0; i < 8; ++i) sent[permutation[i]] = static_cast<char>(p[i] + amounts[i]);
  return sent;
}

std::string PasswordTransferForm::Decode(const std::string& sent) const {
  std::string plain(8, ' ');
  // Input shorter than eight characters skips the loop and yields eight spaces.
  for (int i = 0; i < 8 && sent.size() >= 8; ++i) plain[i] = static_cast<char>(sent[permutation[i]] - amounts[i]);
  return plain;
}

}  // namespace instsim
