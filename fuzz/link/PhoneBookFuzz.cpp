// phones.dat over any text: at most kPhoneBookMax entries, fields free of '|' and line
// ends, and what is written back reads to the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/link/PhoneBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PhoneEntry> entries;
  if (!ParsePhoneBook(std::string(reinterpret_cast<const char*>(data), size), entries)) return 0;
  if (entries.size() > size_t(kPhoneBookMax)) std::abort();
  for (const PhoneEntry& e : entries)
    if (!IsPhoneBookField(e.number) || !IsPhoneBookField(e.description)) std::abort();
  std::vector<PhoneEntry> back;
  if (!ParsePhoneBook(FormatPhoneBook(entries), back) || back.size() != entries.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].number != entries[i].number || back[i].description != entries[i].description) std::abort();
  return 0;
}
