/*
 * Reads, writes and supplies defaults for the phone book. ReadPhoneBook loads the file's text and
 * gives it to ParsePhoneBook, which takes it apart with NextLine and NextField; FormatPhoneBook is
 * the reverse and serves WritePhoneBook. The parser accepts short or damaged text by filling in
 * empty fields, while the writer relies on fields that IsPhoneBookField accepts.
 */
#include "fluvian/link/PhoneBook.h"

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Files.h"

namespace {

constexpr size_t kLineMax = 499;

// The next line (without its end) and the position after it.
std::string_view NextLine(std::string_view text, size_t& pos) {
  const size_t start = pos;
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  pos = end < text.size() ? end + 1 : text.size();
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The cut comes after pos has moved past the whole line, so the tail of an overlong line is not
  // taken for the next entry.
  return line.substr(0, kLineMax);
}

// The next field, cut to max characters; a stray CR ends it.
std::string NextField(std::string_view& line, size_t max) {
  const size_t bar = line.find('|');
  std::string_view field = line.substr(0, bar);
  // Without a '|' the field is the whole rest and the line becomes empty, so later calls return
  // empty fields.
  line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
  return std::string(field.substr(0, std::min(field.find('\r'), max)));
}

}  // namespace

bool ParsePhoneBook(std::string_view text, std::vector<PhoneEntry>& entries) {
  entries.clear();
  size_t pos = 0;
  std::string_view first = NextLine(text, pos);
  int count = 0;
  size_t i = 0;
  // Capping at each digit keeps the count from overflowing: "250" goes 2, 25, 100.
  for (; i < first.size() && first[i] >= '0' && first[i] <= '9'; ++i)
    count = std::min(kPhoneBookMax, count * 10 + (first[i] - '0'));
  if (i == 0) return false;
  for (int n = 0; n < count; ++n) {
    PhoneEntry entry;
    // The count decides the number of entries: a count of 3 followed by one line gives one filled
    // entry and two empty ones, and lines beyond the count are ignored.
    if (pos < text.size()) {
      std::string_view line = NextLine(text, pos);
      NextField(line, 0);  // the entry's number is not used
      entry.number = NextField(line, kPhoneNumberMax);
      entry.description = NextField(line, kPhoneDescriptionMax);
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

// Nothing is escaped: one entry "123" / "Office" becomes "1|", then "1|123|Office|", so a '|'
// inside a field would shift the fields on reading.
std::string FormatPhoneBook(const std::vector<PhoneEntry>& entries) {
  std::string text = std::to_string(entries.size()) + "|\r\n";
  for (size_t n = 0; n < entries.size(); ++n)
    text += std::to_string(n + 1) + "|" + entries[n].number + "|" + entries[n].description + "|\r\n";
  return text;
}

bool IsPhoneBookField(std::string_view text) { return text.find_first_of("|\r\n") == std::string_view::npos; }

std::vector<PhoneEntry> DefaultPhoneBook() {
  return std::vector<PhoneEntry>(10, PhoneEntry{"555-5555", LangText(LANG_NO_INFORMATION)});
}

platform::FilePath PhoneBookPath() { return GetProgramDir() / platform::FilePath("phones.dat"); }

bool ReadPhoneBook(std::vector<PhoneEntry>& entries) {
  std::string text, reason;
  if (platform::ReadWholeFile(PhoneBookPath(), text, &reason)) {
    // A file without a count shows no entries; it is left as it is.
    ParsePhoneBook(text, entries);
    return true;
  }
  entries = DefaultPhoneBook();
  // A phone book that is there but cannot be read is kept: the defaults serve the run.
  if (FileIsThere(PhoneBookPath())) {
    KeepUnreadableFile(PhoneBookPath(), reason, "the default phone numbers", FormatPhoneBook(entries));
    return true;
  }
  // Only a missing file gets here, so writing the defaults replaces no existing phone book.
  if (!WritePhoneBook(entries)) {
    ShowMessage(CannotOpenText(PhoneBookPath()), true, ICON_EXCLAMATION);
    entries.clear();
    return false;
  }
  return true;
}

bool WritePhoneBook(const std::vector<PhoneEntry>& entries) {
  return platform::WriteFileAtomic(PhoneBookPath(), FormatPhoneBook(entries));
}

bool PhoneBookMayBeWritten(const std::vector<PhoneEntry>& entries) {
  return MayWriteFile(PhoneBookPath(), FormatPhoneBook(entries));
}
