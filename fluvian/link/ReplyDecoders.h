#pragma once
// Decoders that pull single values out of the instrument's replies. Each works on the
// whole reply text and writes what it finds into the caller's ReplyBuffer.
#include <string>
#include <string_view>
#include <vector>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ReplyText.h"

constexpr size_t kReplyBufferSize = 35000;

// One caller's decoded value: at most 34,999 characters.
class ReplyBuffer {
 public:
  ReplyBuffer() = default;
  ReplyBuffer(const ReplyBuffer&) = delete;
  ReplyBuffer& operator=(const ReplyBuffer&) = delete;
  const std::string& Text() const { return text_; }
  std::string& MutableText() { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Codes of the decoders: a reply that lacks the field asked for.
enum DecoderCode : int {
  DEC_PRIM_PARAMS_MISSING = RC_PRIM_PARAMS_MISSING,
  DEC_CHANNEL_COUNT_MISSING = RC_CHANNEL_COUNT_MISSING,
  DEC_CHANNEL_ID_MISSING = RC_CHANNEL_ID_MISSING,
  DEC_POINT_COUNT_MISSING = RC_POINT_COUNT_MISSING,
  DEC_INTERVAL_MISSING = RC_INTERVAL_MISSING,
  DEC_UNITS_MISSING = RC_UNITS_MISSING,
  DEC_START_MISSING = RC_START_MISSING,
  DEC_END_MISSING = RC_END_MISSING,
  DEC_SETPOINT_MISSING = RC_SETPOINT_MISSING,
};

// Field selectors of the "?WHO"/"?FAWHO" reply's first line.
enum WhoField : int {
  WHO_MODEL = 0,     // field 0
  WHO_TIME = 1,      // field 3, "hh:mm"
  WHO_DATE = 2,      // field 2, "MM/DD/YY"
  WHO_NUMBER = 3,    // field 4; "*..." reads "000"
  WHO_STATUS = 4,    // field 1 with blanks read as '0' (the site id in "?FAWHO")
  WHO_LOCATION = 5,  // after the fifth comma up to LF
};
int ParseWhoField(ReplyBuffer& out, int selector, std::string_view text);

// Selectors of ParseProgramValue (tagged values of program and memory listings).
enum ProgramValue : int {
  PV_PRIM_TYPE = 0,
  PV_PRIM_PARAMS = 1,
  PV_HEADFLOW = 2,
  PV_HEAD_UNITS = 3,
  PV_FLOW_UNITS = 4,
  PV_CH12_UNITS = 5,
  PV_CH12_SET_LOW = 6,
  PV_CH12_SET_HIGH = 7,
  PV_CHANNEL_COUNT = 8,
  PV_CHANNEL_ID = 9,
  PV_POINT_COUNT = 10,
  PV_INTERVAL = 11,
  PV_UNITS = 12,
  PV_SET_LOW = 13,
  PV_SET_HIGH = 14,
  PV_START = 15,
  PV_END = 16,
  PV_LEVEL_SET_LOW = 17,
  PV_LEVEL_SET_HIGH = 18,
  PV_LEVEL_UNITS = 19,
  PV_LEVEL_CONV = 20,
  PV_VEL_CONV = 21,
};
int ParseProgramValue(ReplyBuffer& out, int selector, std::string_view text, int n = 1);

void ParseSixFloats(std::string_view text, float p[6]);

// selector 0: "VER=", 1: "LEN=". Always 0; an empty value means absent.
int ParseVersionOrLength(ReplyBuffer& out, std::string_view text, int selector);

// Marks cells[number - 1] = 2 for every cell the "?CELLS" reply lists.
int ParseCellsReply(std::vector<int>& cells, std::string_view text);

// One label per channel of a "?MEM" listing: "<channel type name>, <start> - <end>", each
// cut to maxLength characters; at most maxLabels channels. Returns the number labelled.
int BuildChannelLabels(ReplyBuffer& out, std::string_view text, std::vector<std::string>& labels, size_t maxLabels = 12,
                       size_t maxLength = 54);

// selector 0: serial number, 1: site id, 2: location.
int FindSiteIdInReport(ReplyBuffer& out, int selector, std::string_view text);

// Sections of a memory dump ("?ALL": CopyMemorySection; "?CHALL": ExtractMemorySection).
int CopyMemorySection(ReplyBuffer& out, int selector, std::string_view dump);
int ExtractMemorySection(ReplyBuffer& out, int selector, std::string_view dump);
