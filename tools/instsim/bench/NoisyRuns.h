#pragma once
// Runs of the instrument work against simulated equipment whose every sent byte may
// arrive damaged (seeded random damage at a given rate), each compared with a clean run
// of the same equipment: a run that fails is loud, a run that succeeds holds either
// exactly what the clean run got or something else (silent).
#include <cstdint>
#include <string>
#include <vector>

namespace noisyruns {

enum class Work { kWholeDownload, kProgramRead, kRainGaugeDownload };

struct Counts {
  int exact = 0;
  int loud = 0;
  int silent = 0;
  std::vector<uint64_t> silentSeeds;
  long long damagedBytes = 0;
};

const char* WorkName(Work work);

// What a clean run gives (the file's bytes, or the program packed again); empty when
// the clean run failed.
std::string CleanResult(Work work);

// `runs` runs with seeds first, first+1, ...; rate is the chance of each byte (0.001 is
// 0.1%). everyNth > 0 damages every Nth byte of the instrument's text replies instead.
Counts RunNoisy(Work work, double rate, int runs, uint64_t first = 1, int everyNth = 0);

}  // namespace noisyruns
