// The program of a version-5 site file, read from its Template block through the site
// data stream.
#include <algorithm>
#include <cstring>

#include "fluvian/sitedata/PackedProgram.h"
#include "fluvian/sitedata/SiteFileStream.h"

namespace {

// Forwards each call to a stream it owns, so the file stays open as long as the source lives.
class StreamTemplateSource : public SiteTemplateSource {
 public:
  explicit StreamTemplateSource(const platform::FilePath& path) : stream_(path, SiteFileStream::READ) {}
  int OpenError() override { return stream_.OpenError(); }
  int CheckSignature() override { return stream_.CheckSignature(); }
  unsigned ReadVersion() override { return stream_.ReadVersion(); }
  uint64_t TemplateSize() override { return stream_.TemplateSize(); }
  int ReadTemplateVersion() override { return stream_.ReadTemplateVersion(); }
  // Returns 0 on success and 1 when there is no usable block, in which case the output is left
  // untouched.
  int ReadTemplate(std::span<uint8_t, kTemplateAreaSize> out) override {
    std::vector<uint8_t> bytes;
    if (!stream_.ReadTemplate(bytes)) return 1;
    // Clearing first leaves zeros behind a shorter block: 1500 bytes read are followed by 548
    // zeros.
    std::fill(out.begin(), out.end(), uint8_t(0));
    std::memcpy(out.data(), bytes.data(), std::min(bytes.size(), out.size()));
    return 0;
  }

 private:
  SiteFileStream stream_;
};

}  // namespace

// A failed open still yields an object; callers learn of it from OpenError.
std::unique_ptr<SiteTemplateSource> OpenSiteTemplateStream(const platform::FilePath& path) {
  return std::make_unique<StreamTemplateSource>(path);
}
