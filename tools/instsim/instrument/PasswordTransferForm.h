#pragma once
// The instrument's password transfer form: on "?GETPW" the instrument sends its
// eight-character password with every character moved and shifted, and the program turns
// it back with
//     plain[i] = sent[P[i]] - D[i]
// P (a permutation of 0..7) and D (eight small amounts) are settings of the settings store,
// shipped as the identity and zeros:
//     key   HKEY_LOCAL_MACHINE\Software\Zelk\Fluvian\Security
//     value "Password Permutation"  string "01234567" (eight digits)
//     value "Password Offsets"      string "0,0,0,0,0,0,0,0"
// A missing or malformed value reads as its shipped value.
#include <array>
#include <string>

namespace instsim {

inline constexpr const char* kSecurityKey = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Fluvian\\Security";
inline constexpr const char* kPermutationValue = "Password Permutation";
inline constexpr const char* kAmountsValue = "Password Offsets";

struct PasswordTransferForm {
  std::array<int, 8> permutation{0, 1, 2, 3, 4, 5, 6, 7};
  std::array<int, 8> amounts{0, 0, 0, 0, 0, 0, 0, 0};

  // The form the settings store holds now.
  static PasswordTransferForm FromSettings();

  // What the instrument sends for its plain password (8 characters; a shorter one is
  // padded with '0' first).
  std::string Encode(const std::string& plain) const;
  // The inverse, as the program applies it.
  std::string Decode(const std::string& sent) const;
};

}  // namespace instsim
