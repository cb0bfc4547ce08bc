#pragma once
// The phone book phones.dat in the program directory: a count line "N|", then one line
// "n|number|description|" per entry, CR LF line ends. Neither field may hold '|' or a
// line end. The file is outside input: any text reads to at most kPhoneBookMax entries.
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/PathText.h"

struct PhoneEntry {
  std::string number;
  std::string description;
};

// More entries than any phone book window shows are never read.
constexpr int kPhoneBookMax = 100;

// The entries of a phones.dat text: the count is the leading decimal number of line 1
// (cut to kPhoneBookMax); entries come in file order, a missing line or field reads as
// empty; lines are taken up to 499 characters, a number up to 39 and a description up
// to 99. False when line 1 holds no count.
bool ParsePhoneBook(std::string_view text, std::vector<PhoneEntry>& entries);
// The file's text for the entries.
std::string FormatPhoneBook(const std::vector<PhoneEntry>& entries);
// Whether a text can be stored in a field (no '|', no line end).
bool IsPhoneBookField(std::string_view text);
// Ten entries "555-5555" / "Ingen information".
std::vector<PhoneEntry> DefaultPhoneBook();

platform::FilePath PhoneBookPath();
// Reads phones.dat; when it is missing, the default file is written first (a file that
// cannot be created is reported and gives no entries). False when nothing was read. A
// file without a count gives no entries and stays as it is; one that is there but cannot
// be read is reported and kept, and the defaults serve the run.
bool ReadPhoneBook(std::vector<PhoneEntry>& entries);
// Replaces phones.dat atomically; false (the old file kept) when that failed.
bool WritePhoneBook(const std::vector<PhoneEntry>& entries);
// Before the user's save: false when phones.dat could not be read and the user does not
// want it replaced (or nothing changed).
bool PhoneBookMayBeWritten(const std::vector<PhoneEntry>& entries);
