// Converting a year of one-minute data on 12 channels to CSV, against a bare loop that
// formats the same values with std::to_chars into a buffer and writes it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pellix/SiteFile.h"

namespace {

// Builds a site file in memory, writes it to a temporary directory and times its conversion to
// CSV, beside a plain formatting loop over the same values. Both benchmarks share one lazily made
// set of paths and write to the same output path. They also count the same number of items, 12 x
// 525600 = 6307200 an iteration, so their item rates compare directly.
constexpr int kChannels = 12;
constexpr uint32_t kPoints = 525600;

// Packs fields end to end in host byte order, without padding. Callers name the type in Put
// because its size is what lands in the file: a bare 4 would take an int's bytes. Text adds
// neither a length nor a terminator.
struct Bytes {
  std::string b;
  template <class T>
  void Put(T v) {
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void Text(const std::string& s) { b += s; }
};

float Value(int c, uint32_t i) { return float(c + 1) * 0.5f + std::sin(float(i) * 0.001f) * 10.0f; }

// A version-4 site file: header, index and the blocks in file order.
std::string MakeSiteFile() {
  Bytes f;
  // The 16 bytes are signature 8, two 16-bit fields and one 32-bit field. Nine 4-byte index
  // entries follow, so the first block starts at offset 52.
  const int header = 16 + 4 * 9;
  Bytes site, trace, text, pd, soft;
  site.Text(std::string("BENCH\0\0\0\0", 9));
  site.Put<uint16_t>(4);
  site.Text("Weir");
  trace.Put<uint16_t>(0);
  const std::string lines = "line\r\n";
  // The stored length counts the terminating zero appended below: 6 characters give 7.
  text.Put<uint32_t>(uint32_t(lines.size() + 1));
  text.Text(lines);
  text.b += '\0';
  pd.Put<int16_t>(-1);
  soft.Put<uint16_t>(1);
  soft.Put<float>(5.1f);
  soft.Put<uint16_t>(1);
  soft.Put<int16_t>(-1);
  soft.Put<uint16_t>(4);
  std::vector<std::string> blocks = {site.b, trace.b, text.b, text.b, text.b, pd.b, text.b, soft.b};
  std::vector<int32_t> offsets;
  int32_t pos = header;
  for (const auto& b : blocks) {
    offsets.push_back(pos);
    pos += int32_t(b.size());
  }
  f.Text(std::string("*Tavro*\0", 8));
  f.Put<uint16_t>(4);
  f.Put<uint16_t>(8);
  f.Put<uint32_t>(9);
  // After the loop pos is the end of the last block, where the channel count is written. This
  // entry goes ahead of the eight block offsets.
  f.Put<int32_t>(pos);
  for (int32_t o : offsets) f.Put<int32_t>(o);
  for (const auto& b : blocks) f.Text(b);
  f.Put<uint16_t>(kChannels);
  uint32_t at = uint32_t(pos) + 2;
  for (int c = 0; c < kChannels; ++c) {
    // Each channel starts with two 4-byte offsets (8 bytes) and then 42 bytes of fields, up to its
    // first value. A field added or resized below must change the 42, or the stored offsets miss
    // the data.
    const uint32_t data = at + 8 + 42;
    const uint32_t next = data + kPoints * 4;
    f.Put<uint32_t>(next);
    f.Put<uint32_t>(data);
    // Types run from 4 to 11, then channels 8 to 11 repeat 4 to 7.
    f.Put<uint16_t>(uint16_t(4 + c % 8));
    f.Put<uint32_t>(kPoints);
    f.Put<uint16_t>(1);
    f.Put<uint16_t>(9);
    for (uint16_t v : {1, 1, 8, 0, 0, 12, 31, 8, 23, 59}) f.Put<uint16_t>(v);
    f.Put<uint16_t>(0);
    f.Put<float>(0);
    f.Put<uint16_t>(0);
    f.Put<float>(0);
    for (uint32_t i = 0; i < kPoints; ++i) f.Put<float>(Value(c, i));
    at = next;
  }
  return f.b;
}

// Owns the temporary directory and the input file. The destructor removes the files first because
// rmdir only takes an empty directory.
struct Fixture {
  std::string dir, site, out;
  Fixture() {
    char templ[] = "/tmp/pellix_bench.XXXXXX";
    dir = mkdtemp(templ);
    site = dir + "/bench.123";
    out = site + ".csv";
    const std::string bytes = MakeSiteFile();
    FILE* f = std::fopen(site.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Sets the zone for the whole process, so local time here does not depend on the machine's own
    // setting.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
  }
  ~Fixture() {
    std::remove(out.c_str());
    std::remove((site + ".errlog").c_str());
    std::remove(site.c_str());
    rmdir(dir.c_str());
  }
};

// The first benchmark to call this builds the site file, before its timed loop. The files last
// until the program exits.
Fixture& Files() {
  static Fixture f;
  return f;
}

void BM_ConvertToCsv(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    // A new object each time puts loading as well as saving inside the measurement.
    pellix::CSiteFile site;
    if (!site.Load(platform::FilePath(f.site)) || !site.SaveAsCsv(platform::FilePath(f.out), pellix::kAllBlocks))
      state.SkipWithError("conversion failed");
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kChannels) * kPoints);
}
BENCHMARK(BM_ConvertToCsv)->Unit(benchmark::kMillisecond);

// The floor: the values and a minute counter formatted straight into a buffer.
void BM_BareToChars(benchmark::State& state) {
  Fixture& f = Files();
  std::vector<float> values(size_t(kChannels) * kPoints);
  // Filled ahead of the timed loop, channel after channel, so the sines are not part of the floor.
  for (int c = 0; c < kChannels; ++c)
    for (uint32_t i = 0; i < kPoints; ++i) values[size_t(c) * kPoints + i] = Value(c, i);
  std::vector<char> buf(1 << 18);
  for (auto _ : state) {
    FILE* out = std::fopen(f.out.c_str(), "wb");
    size_t used = 0;
    for (int c = 0; c < kChannels; ++c) {
      for (uint32_t i = 0; i < kPoints; ++i) {
        // A line needs far fewer than 128 bytes: at most 17 for the time fields, then a comma, a
        // six-digit value and the line end. With that room kept free, the to_chars results need no
        // check.
        if (buf.size() - used < 128) {
          std::fwrite(buf.data(), 1, used, out);
          used = 0;
        }
        char* p = buf.data() + used;
        char* end = buf.data() + buf.size();
        const uint32_t minutes = i;
        // Every month counts as 31 days (44640 minutes). Minute 1501 gives month 1, day 2, 2008,
        // hour 1, minute 1.
        for (uint32_t field :
             {1u + minutes / 44640 % 12, 1u + minutes / 1440 % 31, 2008u, minutes / 60 % 24, minutes % 60}) {
          p = std::to_chars(p, end, field).ptr;
          *p++ = ' ';
        }
        *p++ = ',';
        p = std::to_chars(p, end, double(values[size_t(c) * kPoints + i]), std::chars_format::general, 6).ptr;
        *p++ = '\r';
        *p++ = '\n';
        used = size_t(p - buf.data());
      }
    }
    // Writes the tail left since the last flush; used carries over from one channel to the next.
    std::fwrite(buf.data(), 1, used, out);
    std::fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kChannels) * kPoints);
}
BENCHMARK(BM_BareToChars)->Unit(benchmark::kMillisecond);

}  // namespace
