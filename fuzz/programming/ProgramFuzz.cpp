// Packed programs arrive from instruments, site files and template files, and may hold
// anything. The first byte chooses the way in: even, the bytes are a template file;
// odd, they are a program with the revision hint and the announced length in the next
// bytes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fluvian/programming/ProgramListing.h"
#include "fluvian/programming/TemplateFile.h"
#include "fluvian/sitedata/ProgramBuffer.h"

namespace {

void CheckTexts(const ProgramImage& p) {
  const struct {
    const char* text;
    size_t width;
  } texts[] = {{p.ModemNumber, sizeof p.ModemNumber},   {p.PagerServicePhoneNum, sizeof p.PagerServicePhoneNum},
               {p.PagerNumber1, sizeof p.PagerNumber1}, {p.PagerNumber2, sizeof p.PagerNumber2},
               {p.PagerNumber3, sizeof p.PagerNumber3}, {p.SerialNumber, sizeof p.SerialNumber},
               {p.SiteLocation, sizeof p.SiteLocation}};
  for (const auto& t : texts)
    if (t.text[t.width - 1] != '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ProgramImage image;
  const uint8_t selector = data[0];
  if (selector % 2 == 0) {
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (ParseTemplate(bytes, image) == 0) {
      for (const char* c = image.SiteLocation; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20) std::abort();
    }
  } else {
    if (size < 10) return 0;
    const int hint = static_cast<int8_t>(data[1]);
    int64_t length;
    std::memcpy(&length, data + 2, 8);
    image.Unpack(std::span(data + 10, size - 10), hint, length);
  }
  CheckTexts(image);
  if (image.destructiveTail.size() > size_t(ProgramBuffer::kMaxSize) ||
      image.nonDestructiveTail.size() > size_t(ProgramBuffer::kMaxSize))
    std::abort();

  // Whatever was read packs to the fixed size and reads back to the same bytes.
  std::array<uint8_t, kTemplateAreaSize> packed{}, again{};
  if (image.Pack(packed) != 0) std::abort();
  ProgramImage copy;
  copy.Unpack(packed, 2, PackedSize(2));
  if (copy.Pack(again) != 0 || packed != again) std::abort();

  const auto lines = ProgramSettingsListing(image, selector % 9, nullptr);
  if (lines.empty()) std::abort();
  return 0;
}
