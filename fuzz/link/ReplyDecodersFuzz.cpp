// Instrument replies are outside input: every decoder over any bytes.
#include <cstdint>
#include <string>

#include "fluvian/link/ReplyDecoders.h"

// Each decoder that picks a field by number is run over a range of them on the same text. The
// third argument of ParseProgramValue cycles through 1, 2 and 3 as s rises, so s = 4 passes 2.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ReplyBuffer b;
  for (int s = 0; s <= 5; ++s) ParseWhoField(b, s, text);
  for (int s = 0; s <= 21; ++s) ParseProgramValue(b, s, text, 1 + s % 3);
  float p[6];
  ParseSixFloats(text, p);
  std::string copy = text;
  FormatCurrentStatus(copy, 0);
  // Restored so that the second form starts from the raw input, whatever the first call left in
  // the string.
  copy = text;
  FormatCurrentStatus(copy, 1);
  ParseVersionOrLength(b, text, 0);
  ParseVersionOrLength(b, text, 1);
  std::vector<int> cells(40, 0);
  ParseCellsReply(cells, text);
  for (int s = 0; s <= 2; ++s) FindSiteIdInReport(b, s, text);
  for (int s = 0; s <= 2; ++s) CopyMemorySection(b, s, text);
  for (int s = 0; s <= 4; ++s) ExtractMemorySection(b, s, text);
  return 0;
}
