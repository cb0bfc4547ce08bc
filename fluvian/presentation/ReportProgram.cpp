/*
 * Loads a site file's stored program through a temporary ProgramImage and copies the report's part
 * of it into a plain record. The site data is read once into a TemplateSource, which then answers
 * the image's questions from memory. The image is freed on return, so the record holds copies
 * only.
 */
#include "fluvian/presentation/ReportProgram.h"

#include <algorithm>
#include <cstring>

#include "fluvian/programming/ProgramImage.h"

namespace {
// The program image's view of a site file, over what ReadSiteTemplateData found.
class TemplateSource : public SiteTemplateSource {
 public:
  explicit TemplateSource(SiteTemplateData data) : d_(std::move(data)) {}
  int OpenError() override { return d_.openError; }
  int CheckSignature() override { return d_.signatureError; }
  unsigned ReadVersion() override { return d_.version; }
  uint64_t TemplateSize() override { return d_.size; }
  int ReadTemplateVersion() override { return d_.templateVersion; }
  int ReadTemplate(std::span<uint8_t, kTemplateAreaSize> out) override {
    // Returns nonzero when no template was read, and leaves the output untouched.
    if (!d_.templateRead) return 1;
    std::fill(out.begin(), out.end(), uint8_t(0));
    // A short block keeps zeros behind its bytes, and a long one is cut at the area's size.
    std::memcpy(out.data(), d_.bytes.data(), std::min(d_.bytes.size(), out.size()));
    return 0;
  }

 private:
  SiteTemplateData d_;
};
}  // namespace

int LoadReportProgram(const std::string& sitePath, ReportProgram& out) {
  TemplateSource source(ReadSiteTemplateData(sitePath));
  auto image = std::make_unique<ProgramImage>();
  int rc = image->LoadFromSiteFile(source);
  // On an error the caller's record stays as it was.
  if (rc != 0) return rc;
  out.primaryDevice = image->PrimaryDev;
  for (int i = 0; i < 6; ++i) {
    out.args[i] = image->Args[i];
    out.argUnits[i] = image->ArgUnits[i];
  }
  out.headUnits = image->HFTableHeadUnits;
  out.flowUnits = image->HFTableFlowUnits;
  out.tablePoints = image->HFTablePoints;
  std::memcpy(out.table, image->HFTableHead, sizeof out.table);
  out.totalizerUnits = image->TotalizerFlowUnits;
  out.totalizerMultiplier = image->TotalizerFlowMultiplier;
  return 0;
}
