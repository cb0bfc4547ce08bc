/*
 * Picks single values, sections and labels out of instrument replies by looking for tags at the
 * start of lines or for comma positions. Most decoders clear the caller's ReplyBuffer, walk the
 * text with CrLines, and store the value through Put, which limits its length. ParseProgramValue
 * is driven by a table indexed by selector, and BuildChannelLabels calls it repeatedly with the
 * same buffer. CopyMemorySection and ExtractMemorySection share CutSection and differ in their tag
 * tables and search start. The return code tells whether a field was found, though some decoders
 * report success with an empty value.
 */
#include "fluvian/link/ReplyDecoders.h"

#include <cstdlib>
#include <cstring>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr size_t kMaxValue = kReplyBufferSize - 1;

bool Begins(std::string_view line, std::string_view tag) { return line.substr(0, tag.size()) == tag; }

// The value of a line from position p up to its LF (or its end).
std::string_view From(std::string_view line, size_t p) {
  if (p >= line.size()) return {};
  std::string_view v = line.substr(p);
  return v.substr(0, v.find('\n'));
}

// Cuts silently at kMaxValue; the caller gets no sign that text was lost.
void Put(ReplyBuffer& out, std::string_view v) { out.MutableText().assign(v.substr(0, kMaxValue)); }

// The text after the first ',' among positions 0-39, up to LF.
std::string_view AfterComma(std::string_view line) {
  // Only the first 40 characters are searched, so a comma further along counts as none and the
  // value is empty.
  size_t comma = line.substr(0, 40).find(',');
  return comma == std::string_view::npos ? std::string_view() : From(line, comma + 1);
}

// Lines of a reply split at CR, as the instrument ends them with LF CR.
class CrLines {
 public:
  explicit CrLines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    if (done_) return false;
    size_t cr = rest_.find('\r');
    line = rest_.substr(0, cr);
    if (cr == std::string_view::npos)
      done_ = true;
    else
      rest_ = rest_.substr(cr + 1);
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Reads digits up to the first other character and gives 0 when there are none. It takes no
// further digit once the value reaches 100000, which keeps the int from overflowing.
int LeadingInt(std::string_view s) {
  int v = 0;
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000) v = v * 10 + (s[i++] - '0');
  return v;
}

}  // namespace

int ParseWhoField(ReplyBuffer& out, int selector, std::string_view text) {
  out.Clear();
  std::string_view line = text.substr(0, text.find('\n'));
  if (selector == WHO_LOCATION) {
    size_t at = 0;
    int commas = 0;
    // With fewer than five commas the value starts after the last one seen, and with none it is
    // the whole line, so this selector does not fail.
    for (size_t i = 0; i < line.size() && commas < 5; ++i)
      if (line[i] == ',') {
        ++commas;
        at = i + 1;
      }
    Put(out, line.substr(at));
    return RC_OK;
  }
  // Maps the selector to its comma field. In "A,1 0,02/03/04,12:30,*5,North" WHO_TIME takes field
  // 3, "12:30", WHO_STATUS turns field 1 into "100", and WHO_NUMBER turns "*5" into "000".
  static const int kFieldOf[5] = {0, 3, 2, 4, 1};
  if (selector < 0 || selector > 4) return RC_BAD_ARGUMENT;
  int field = kFieldOf[selector];
  size_t start = 0;
  for (int f = 0; f < field; ++f) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) return RC_FIELD_NOT_FOUND;
    start = comma + 1;
  }
  size_t end = line.find(',', start);
  // The field must be closed by a comma; a last field that simply ends the line counts as not
  // found.
  if (end == std::string_view::npos) return RC_FIELD_NOT_FOUND;
  std::string_view value = line.substr(start, end - start);
  // A value this long is refused, not cut as Put would do.
  if (value.size() >= kMaxValue) return RC_FIELD_NOT_FOUND;
  std::string v(value);
  if (selector == WHO_STATUS)
    for (char& c : v)
      if (c == ' ') c = '0';
  if (selector == WHO_NUMBER && !v.empty() && v[0] == '*') v = "000";
  out.MutableText() = std::move(v);
  return RC_OK;
}

// Walks the listing line by line until a line fits the selector's tag and conditions, then copies
// the value from a fixed position in that line. For the selectors from PV_CHANNEL_ID to PV_END, n
// picks the n-th line with the tag; the others ignore n.
int ParseProgramValue(ReplyBuffer& out, int selector, std::string_view text, int n) {
  out.Clear();
  if (selector < 0 || selector > PV_VEL_CONV) return RC_BAD_ARGUMENT;
  struct Rule {
    const char* tag;
    int notFound;  // -1: empty value, result 0
    bool limit200;
  };
  // Indexed by the ProgramValue number, so the rows must stay in the order of that enum. limit200
  // ends the search after 200 lines.
  static const Rule kRules[] = {
      {"PRIM", RC_NO_PRIMARY_DEVICE, true},
      {"PRIM", DEC_PRIM_PARAMS_MISSING, true},
      {"HEADFLO", -1, false},
      {"HEADUM", -1, false},
      {"FLOWUM", -1, false},
      {"UM=", DEC_UNITS_MISSING, true},
      {"SET", DEC_SETPOINT_MISSING, true},
      {"SET", DEC_SETPOINT_MISSING, true},
      {"#CH", DEC_CHANNEL_COUNT_MISSING, true},
      {"ID=", DEC_CHANNEL_ID_MISSING, true},
      {"#PT", DEC_POINT_COUNT_MISSING, true},
      {"INT", DEC_INTERVAL_MISSING, true},
      {"UM=", DEC_UNITS_MISSING, true},
      {"SET", DEC_SETPOINT_MISSING, true},
      {"SET", DEC_SETPOINT_MISSING, true},
      {"STA", DEC_START_MISSING, true},
      {"END", DEC_END_MISSING, true},
      {"LEVELSE", DEC_SETPOINT_MISSING, true},
      {"LEVELSE", DEC_SETPOINT_MISSING, true},
      {"LEVELUM", DEC_UNITS_MISSING, true},
      {"LEVELCONV", DEC_SETPOINT_MISSING, true},
      {"VELCONV", DEC_SETPOINT_MISSING, true},
  };
  // The selectors that count occurrences.
  auto counted = [](int s) { return s >= PV_CHANNEL_ID && s <= PV_END; };

  // sel can change during the search, and the row of its current value then supplies the tag, the
  // line limit and the not-found code.
  int sel = selector;
  int seen = 0;
  int channel = 0;
  int lineNo = 1;
  CrLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    // Runs before the match, so an "ID=" line already belongs to its own channel, and the lines
    // below it are judged by that number until the next "ID=".
    if (Begins(line, "ID=")) channel = LeadingInt(From(line, 3).substr(0, 2));
    const Rule& r = kRules[sel];
    bool inCh12 = channel == 12;
    bool match = Begins(line, r.tag);
    if (match && (sel == PV_CH12_UNITS || sel == PV_CH12_SET_LOW || sel == PV_CH12_SET_HIGH)) match = inCh12;
    // seen grows only on lines whose tag fits. With n = 3 the first two are passed over and the
    // third is used; n of 1 or less takes the first.
    if (match && counted(sel) && ++seen < n) match = false;
    if (match) {
      switch (sel) {
        case PV_PRIM_TYPE:
          Put(out, From(line, 8).substr(0, 2));
          return RC_OK;
        case PV_PRIM_PARAMS:
          Put(out, From(line, 11));
          return RC_OK;
        case PV_HEADFLOW:
          Put(out, From(line, 9));
          return RC_OK;
        case PV_HEAD_UNITS:
        case PV_FLOW_UNITS:
          Put(out, From(line, 7));
          return RC_OK;
        case PV_CH12_UNITS:
          Put(out, From(line, 3));
          return RC_OK;
        case PV_CH12_SET_LOW:
          Put(out, From(line, 6));
          return RC_OK;
        case PV_CH12_SET_HIGH:
        case PV_LEVEL_SET_HIGH:
          Put(out, AfterComma(line));
          return RC_OK;
        case PV_CHANNEL_COUNT:
          Put(out, From(line, 4).substr(0, 2));
          return RC_OK;
        case PV_CHANNEL_ID:
          Put(out, From(line, 3));
          return RC_OK;
        case PV_POINT_COUNT:
          Put(out, From(line, 5));
          return RC_OK;
        case PV_INTERVAL:
          Put(out, From(line, 9));
          return RC_OK;
        case PV_UNITS:
          // Channel 12 has its units under another tag. The n-th "UM=" line has only located the
          // channel here, and the search goes on for "LEVELUM", where n no longer counts. The two
          // setpoint cases below switch in the same way.
          if (inCh12) {
            sel = PV_LEVEL_UNITS;
            break;
          }
          Put(out, From(line, 3));
          return RC_OK;
        case PV_SET_LOW:
          if (inCh12) {
            sel = PV_LEVEL_SET_LOW;
            break;
          }
          {
            std::string_view v = From(line, 6);
            // Low and high share one line: if the text from position 6 is "1.5,3.0", PV_SET_LOW
            // gives "1.5" and PV_SET_HIGH gives "3.0".
            Put(out, v.substr(0, v.find(',')));
          }
          return RC_OK;
        case PV_SET_HIGH:
          if (inCh12) {
            sel = PV_LEVEL_SET_HIGH;
            break;
          }
          Put(out, AfterComma(line));
          return RC_OK;
        case PV_START:
          Put(out, From(line, 6));
          return RC_OK;
        case PV_END:
          Put(out, From(line, 4));
          return RC_OK;
        case PV_LEVEL_SET_LOW:
          Put(out, From(line, 11));
          return RC_OK;
        case PV_LEVEL_UNITS:
          Put(out, From(line, 8));
          return RC_OK;
        case PV_LEVEL_CONV:
          Put(out, From(line, 10));
          return RC_OK;
        case PV_VEL_CONV:
          Put(out, From(line, 8));
          return RC_OK;
      }
      // Switched to the channel-12 selector: it searches from the next line on.
      ++lineNo;
      continue;
    }
    // Checked after the match, so PV_CHANNEL_COUNT with this line still returns "00", while a
    // selector looking for something else learns that no channel is logged.
    if (lineNo == 2 && Begins(line, "#CH=00")) return RC_NO_CHANNEL_LOGGED;
    if (Begins(line, "DONE")) break;
    ++lineNo;
    if (kRules[sel].limit200 && lineNo > 200) break;
  }
  // A negative entry means the value is optional: the caller gets RC_OK and must look at the empty
  // text to see that it was absent.
  int code = kRules[sel].notFound;
  out.Clear();
  return code < 0 ? RC_OK : code;
}

// Fills all six places of p, which must have room for them. Missing fields and fields without a
// leading number become 0, so "1,2" gives 1, 2, 0, 0, 0, 0.
void ParseSixFloats(std::string_view text, float p[6]) {
  size_t start = 0;
  for (int i = 0; i < 6; ++i) {
    p[i] = 0;
    if (start > text.size()) continue;
    size_t comma = i < 5 ? text.find(',', start) : std::string_view::npos;
    std::string field(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    p[i] = float(std::atof(field.c_str()));
    // One past the text's size marks the end. A start equal to the size is still a valid empty
    // field after a trailing comma.
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
  }
}

int ParseVersionOrLength(ReplyBuffer& out, std::string_view text, int selector) {
  out.Clear();
  std::string_view tag = selector == 0 ? "VER=" : "LEN=";
  // Only the first 3763 characters are searched, and the first line is dropped before the tags are
  // compared.
  CrLines lines(text.substr(0, 3763));
  std::string_view line;
  if (!lines.Next(line)) return RC_OK;
  while (lines.Next(line)) {
    if (Begins(line, "DONE")) break;
    if (Begins(line, tag)) {
      Put(out, From(line, 4));
      break;
    }
  }
  return RC_OK;
}

// Returns 1 and leaves cells alone when the reply does not begin with "CELLS". Otherwise it only
// sets marks and clears none, so the caller must prepare the vector.
int ParseCellsReply(std::vector<int>& cells, std::string_view text) {
  if (!Begins(text, "CELLS")) return 1;
  // Groups of four characters start at position 8, each with a two-digit number first. Groups
  // starting "01" and "07" mark cells[0] and cells[6]; 0 and numbers beyond the vector are
  // ignored.
  for (size_t p = 8; p < text.size(); p += 4) {
    std::string_view group = text.substr(p, 4);
    if (Begins(group, "DONE") || Begins(group, "NONE")) break;
    if (group.size() < 2 || group[0] < '0' || group[0] > '9' || group[1] < '0' || group[1] > '9') continue;
    int number = (group[0] - '0') * 10 + (group[1] - '0');
    if (number >= 1 && size_t(number) <= cells.size()) cells[size_t(number) - 1] = 2;
  }
  return RC_OK;
}

int BuildChannelLabels(ReplyBuffer& out, std::string_view text, std::vector<std::string>& labels, size_t maxLabels,
                       size_t maxLength) {
  labels.clear();
  for (int n = 1; labels.size() < maxLabels; ++n) {
    // out is scratch space that each call overwrites, so every value must be used before the next
    // call. The first n without an "ID=" line ends the list.
    if (ParseProgramValue(out, PV_CHANNEL_ID, text, n) != RC_OK) break;
    std::string label;
    CopyChannelTypeName(std::atoi(out.Text().c_str()), label);
    label += ", ";
    // A missing start or end leaves its place empty and does not drop the channel, so labels stay
    // in step with the channels' order in the listing.
    if (ParseProgramValue(out, PV_START, text, n) == RC_OK) label += out.Text();
    label += " - ";
    if (ParseProgramValue(out, PV_END, text, n) == RC_OK) label += out.Text();
    if (label.size() > maxLength) label.resize(maxLength);
    labels.push_back(std::move(label));
  }
  out.Clear();
  return int(labels.size());
}

int FindSiteIdInReport(ReplyBuffer& out, int selector, std::string_view text) {
  out.Clear();
  struct Label {
    const char* text;
    size_t compared, valueFrom;
  };
  // compared is how many characters of the label must agree, and valueFrom is where the value
  // begins. The first fitting row wins, so "ID  NO.:" must stay ahead of "ID  ": for "ID  NO.: 7"
  // the shorter label would yield "O.: 7" instead of "7".
  static const Label kLabels[] = {
      {"SITE ID", 7, 8},
      {"REPERE DE SITE:", 14, 15},
      {"IDENTIDAD LUGAR:", 15, 16},
      {"PLATZ ID:", 8, 9},
      {"ID  NO.:", 7, 8},
      {"ID:", 3, 3},
      {"ID. NO:", 7, 7},
      {"ID. NO.:", 8, 9},
      {"POSIZIONAMENTO ID.:", 19, 19},
      {"IDENTIFIKATIE NR.", 16, 16},
      {"IDENTIFICATIE:", 13, 14},
      {"STED ID.:", 7, 9},
      {"CISLO MISTA MERENI:", 18, 19},
      {"MISTO ODBERU:", 12, 13},
      {"CISLO MISTA:", 11, 12},
      {"NUMMER EINSATZORT:", 17, 19},
      {"NR EINSATZORT:", 13, 15},
      {"IDENTID. DO LUGAR:", 17, 19},
      {"MISTRO MERENI:", 13, 14},
      {"IDENTIFIC.SITO:", 14, 15},
      {"IDENTIF. SITO", 13, 14},
      {"ID  ", 4, 5},
      {"IDENTIDADE LUGAR", 16, 17},
      {"IDENTI. DO LUGAR", 16, 17},
  };
  auto skipBlanks = [](std::string_view v) {
    while (!v.empty() && v[0] == ' ') v.remove_prefix(1);
    return v;
  };
  CrLines lines(text);
  std::string_view line;
  lines.Next(line);  // the first line is passed over
  while (lines.Next(line)) {
    if (Begins(line, "DONE")) break;
    if (selector == 0 && Begins(line, "S/N:")) {
      Put(out, skipBlanks(From(line, 4)));
      return RC_OK;
    }
    if (selector == 2 && Begins(line, "LOCATION:")) {
      std::string_view next;
      // The location stands on the line after its label. It is cut to 32 characters before leading
      // blanks are dropped, so those blanks count towards the 32.
      if (!lines.Next(next)) break;
      std::string_view v = next.substr(0, next.find('\n'));
      Put(out, skipBlanks(v.substr(0, 32)));
      return RC_OK;
    }
    if (selector == 1) {
      for (const Label& l : kLabels) {
        if (line.substr(0, l.compared) == std::string_view(l.text).substr(0, l.compared)) {
          Put(out, skipBlanks(From(line, l.valueFrom)));
          return RC_OK;
        }
      }
    }
  }
  // A missing site id is reported as success with an empty value; a missing serial number or
  // location gives 2.
  return selector == 1 ? RC_OK : 2;
}

namespace {

struct Section {
  const char* start;
  const char* end1;
  const char* end2;    // a second end tag, or nullptr
  bool doneEnds;       // a "DONE" inside the section ends it with 38
  bool copyDoneAtEnd;  // the section ends at "DONE", which is copied
  const char* append;
};

// Copies from the start tag, included, up to the end tag, then adds s.append. The start must come
// before any "DONE" met from position from on, and before startLimit. With "PGM:aSAMP:b", selector
// 0 of CopyMemorySection yields "PGM:aDONE".
int CutSection(ReplyBuffer& out, std::string_view dump, size_t from, const Section& s, size_t startLimit) {
  out.Clear();
  size_t at = std::string_view::npos;
  for (size_t i = from; i < dump.size(); ++i) {
    if (Begins(dump.substr(i), "DONE")) return RC_SECTION_MISSING;
    if (Begins(dump.substr(i), s.start)) {
      at = i;
      break;
    }
  }
  if (at == std::string_view::npos || at >= startLimit) return RC_SECTION_MISSING;
  size_t i = at + std::strlen(s.start);
  int result = RC_OK;
  // Stays at the dump's size when no end tag follows, so the rest of the dump is taken and the
  // result is RC_OK.
  size_t end = dump.size();
  for (; i < dump.size(); ++i) {
    std::string_view rest = dump.substr(i);
    if (Begins(rest, s.end1) || (s.end2 && Begins(rest, s.end2))) {
      end = s.copyDoneAtEnd ? i + 4 : i;
      break;
    }
    if (s.doneEnds && Begins(rest, "DONE")) {
      // The part read so far is still stored in out, although the result is RC_SECTION_MISSING.
      end = i;
      result = RC_SECTION_MISSING;
      break;
    }
  }
  std::string v(dump.substr(at, end - at));
  v += s.append;
  Put(out, v);
  return result;
}

}  // namespace

int CopyMemorySection(ReplyBuffer& out, int selector, std::string_view dump) {
  static const Section kSections[] = {
      {"PGM:", "SAMP:", nullptr, false, false, "DONE"},
      {"SAMP:", "TALLY:", nullptr, false, false, "DONE\n\r"},
      {"DATA:", "DONE", nullptr, false, true, ""},
  };
  if (selector < 0 || selector > 2) return RC_BAD_ARGUMENT;
  return CutSection(out, dump, 0, kSections[selector], std::string_view::npos);
}

int ExtractMemorySection(ReplyBuffer& out, int selector, std::string_view dump) {
  static const Section kSections[] = {
      {"PGM:", "SAMP:", nullptr, true, false, "DONE\n\r"},
      {"SAMP:", "TALLY:", nullptr, true, false, "\n\rDONE\n\r"},
      {"DATA:", "DONE", nullptr, false, false, "\n\rDONE\n\r"},
      {"EVENTS:", "FAMEM:", "MEM:", true, false, "\n\rDONE\n\r"},
      {"CURR:", "EVENTS:", nullptr, true, false, "\n\rDONE\n\r"},
  };
  if (selector < 0 || selector > 4) return RC_BAD_ARGUMENT;
  size_t from = 0;
  if (selector <= 2) {
    size_t done = dump.find("DONE");
    if (done == std::string_view::npos) return RC_SECTION_MISSING;
    // Sections 0 to 2 are looked for behind the first "DONE". Starting one character into it keeps
    // CutSection from meeting that same "DONE" and giving up at once.
    from = done + 1;
  }
  size_t limit = selector == 2 ? kReplyBufferSize : std::string_view::npos;
  return CutSection(out, dump, from, kSections[selector], limit);
}
