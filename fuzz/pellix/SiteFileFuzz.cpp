// Any bytes as a site file: the reader loads them as the converter would and every
// writer dumps what was loaded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/ScratchDir.h"
#include "pellix/OutputText.h"
#include "pellix/SiteFile.h"

namespace {

// One path serves every input: the fuzz entry overwrites the file, probes its version, loads it
// with the matching reader and runs the three writers only if the load succeeds.
const std::string& WorkFile() {
  static const std::string path = [] {
    // Set once, before the first load, so that local times come out the same whatever zone the
    // host uses.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    return ScratchPath("site.123");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = WorkFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Removed before each load so that a log beside the work file does not carry over from one input
  // to the next.
  std::remove((path + ".errlog").c_str());

  uint16_t version = 0;
  const bool known = pellix::ProbeSiteFileVersion(platform::FilePath(path), version);
  std::unique_ptr<pellix::CSiteFile> site;
  // A file whose version is not recognised still goes to the base reader, so damaged headers reach
  // Load() too.
  if (known && version == 5)
    site = std::make_unique<pellix::CSiteFileV5>();
  else
    site = std::make_unique<pellix::CSiteFile>();
  if (site->Load(platform::FilePath(path))) {
    pellix::OutText csv, xml, flowLink;
    site->WriteCsv(csv, pellix::kAllBlocks);
    site->WriteXml(xml, pellix::kAllBlocks);
    site->WriteFlowLinkCsv(flowLink, true);
  }
  return 0;
}
