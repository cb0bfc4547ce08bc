// One site-data operation per run, for measuring a process's peak memory from outside
// (/usr/bin/time -v, heaptrack):
//   sitedata_peak make DIR          writes DIR/1234.000 and DIR/download.abc
//   sitedata_peak load FILE
//   sitedata_peak save FILE OUT     load, then save a copy
//   sitedata_peak write FILE OUT    the same bytes read whole and written atomically
//   sitedata_peak merge SITE DB
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/sitedata/SiteDataFixture.h"
#include "fluvian/sitedata/Merge.h"
#include "platform/system/Files.h"

int main(int argc, char** argv) {
  static SilentUi ui;
  SetMessageUi(&ui);
  std::string mode = argc > 1 ? argv[1] : "";
  bool ok = false;
  if (mode == "make" && argc == 3) {
    const platform::FilePath dir(argv[2]);
    ok = WriteYearFile(platform::JoinPath(dir, "1234.000"), kBenchStart) &&
         WriteYearFile(platform::JoinPath(dir, "download.abc"), kBenchSecondStart);
  } else if (mode == "load" && argc == 3) {
    SiteFile f;
    ok = f.Load(platform::FilePath(argv[2]));
  } else if (mode == "save" && argc == 4) {
    SiteFile f;
    ok = f.Load(platform::FilePath(argv[2])) && f.Save(platform::FilePath(argv[3]));
  } else if (mode == "write" && argc == 4) {
    std::string bytes;
    ok = platform::ReadWholeFile(platform::FilePath(argv[2]), bytes) &&
         platform::WriteFileAtomic(platform::FilePath(argv[3]), bytes);
  } else if (mode == "merge" && argc == 4) {
    ok = MergeFiles(platform::FilePath(argv[2]), platform::FilePath(argv[3]));
  } else {
    std::fprintf(stderr,
                 "usage: sitedata_peak make DIR | load FILE | save FILE OUT | write FILE OUT | merge SITE DB\n");
    return 2;
  }
  if (!ok) std::fprintf(stderr, "sitedata_peak %s failed\n", mode.c_str());
  return ok ? 0 : 1;
}
