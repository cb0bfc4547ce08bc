// The command layer over any instrument replies: commands with one and two end
// markers, a single line, a byte count and the program read, each reply then through
// the decoders that read it. Nothing may crash, the reply text never passes its limit,
// and a reply taken as complete holds its end marker.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fuzz/link/FuzzLink.h"
#include "platform/system/Clock.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLink fuzzLink(data, size);
  if (OpenDirectPort(0, 19200, 90) == 0) {
    InstrumentLink& link = *CurrentLink();
    ReplyBuffer b;
    int rc = link.SendCommand("?FAWHO", 30000, "DONE", true);
    Check(link.ReplyText().size() <= kReplyTextMax);
    Check(rc != 0 || link.ReplyText().find("DONE") != std::string::npos);
    for (int s = 0; s <= 5; ++s) ParseWhoField(b, s, link.ReplyText());

    rc = link.SendCommand("?FAMEM", 30000, "DONE", true);
    Check(link.ReplyText().size() <= kReplyTextMax);
    for (int s = 0; s <= 21; ++s) ParseProgramValue(b, s, link.ReplyText(), 1 + s % 3);
    float six[6];
    ParseSixFloats(link.ReplyText(), six);

    rc = link.SendCommandTwoDone("?CHALL", 30000, true);
    Check(link.ReplyText().size() <= kReplyTextMax);
    for (int s = 0; s <= 4; ++s) ExtractMemorySection(b, s, link.ReplyText());
    for (int s = 0; s <= 2; ++s) CopyMemorySection(b, s, link.ReplyText());

    link.ReadReplyLine(10000);
    Check(link.ReplyText().size() <= kReplyTextMax);
    std::string status = link.ReplyText();
    FormatCurrentStatus(status, 0);

    rc = link.SendAndReadBytes("?PEEK", 1000, 16);
    Check(rc != 0 || link.ReplyText().size() == 16);

    uint32_t length = 0;
    rc = link.ReadWholeProgram(length);
    Check(rc != 0 || link.ReplyText().size() == std::min<size_t>(length, kReplyTextMax));
  }
  return 0;
}
