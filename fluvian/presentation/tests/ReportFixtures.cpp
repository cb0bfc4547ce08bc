/*
 * Writes small site files with known contents for the report tests. WriteFixture fills in the
 * identity and software records, lets the chosen case add channels and, where needed, a primary
 * device, and only then stores both and saves the file. The Mixed case also carries text lists and
 * a program template, which Program builds through PackedTemplate.
 */
#include "fluvian/presentation/tests/ReportFixtures.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/sitedata/SiteFile.h"
#include "tools/fixtures/SiteBuilder.h"

namespace {

template <typename T>
void SetLines(T& list, std::initializer_list<const char*> lines) {
  for (const char* l : lines) list.Add(l);
}

// A packed revision-1 program whose primary device is a V-notch weir of `angle` degrees.
ProgramTemplate Program(int angle) {
  ProgramImage image;
  image.revision = 1;
  image.PrimaryDev = 1;
  image.Args[0] = float(angle);
  image.ArgUnits[0] = 9;
  image.TotalizerFlowUnits = 4;
  image.TotalizerFlowMultiplier = 1000;
  return PackedTemplate(image);
}

}  // namespace

// Turns a program image into a version-1 template by packing it and cutting the bytes apart. After
// 8 skipped bytes come 82 for the destructive part and, from offset 90, 1640 for the
// non-destructive part, so the packed area must hold at least 1730 bytes.
ProgramTemplate PackedTemplate(const ProgramImage& image) {
  std::vector<uint8_t> packed(kTemplateAreaSize);
  image.Pack(packed);
  ProgramTemplate t;
  // This must come before the copies, which write through the version-1 pointers.
  t.CreateForVersion(1);
  std::memcpy(t.destructiveV1->bytes.data(), packed.data() + 8, 82);
  std::memcpy(t.nonDestructiveV1->bytes.data(), packed.data() + 8 + 82, 1640);
  return t;
}

// Returns what Save returns, so a caller has to check it before reading the file. The angle
// matters only for Mixed.
bool WriteFixture(Fixture which, const std::string& path, int programAngle) {
  SiteFile file;
  SetSiteIdentity(file, "RIVER01", "Bron vid kvarnen");
  SoftwareRecord software;
  software.supportIndicator = 4;
  software.fileVersion = 5.01f;
  software.downloadType = 1;
  software.loggerType = which == Fixture::OffGridRain ? 111 : 4;
  file.SetSoftware(software);

  ChannelList channels;
  PrimaryDeviceRecord device;
  switch (which) {
    case Fixture::Mixed: {
      std::vector<float> temperature, rain, level;
      for (int i = 0; i < 96; ++i) temperature.push_back(4.0f + float(i % 10) * 0.1f);
      // 288 values at 5 minutes cover the same 24 hours as the 96 temperatures at 15 minutes, so
      // the channels differ in interval but not in length.
      for (int i = 0; i < 288; ++i) {
        rain.push_back(i % 13 == 0 ? 0.02f : 0.0f);
        level.push_back(0.5f + 0.25f * float(std::sin(i / 30.0)));
      }
      channels.Add(Channel(1, 41, 15, At(2007, 1, 31, 12, 15), temperature));
      channels.Add(Channel(2, 7, 5, At(2007, 1, 31, 12, 5), rain));
      channels.Add(Channel(4, 9, 5, At(2007, 1, 31, 12, 5), level));
      device.type = 1;
      // The device's angle is fixed at 90 while the program below takes programAngle, so a caller
      // can make the two agree or differ.
      device.parameters[0] = 90;
      device.flowUnits = 16;
      ProgramList program;
      SetLines(program, {"PGM", "LOGGING INTERVAL 5", "SITE \"RIVER01\""});
      file.SetProgram(program);
      EventList events;
      SetLines(events, {"EVENTS", "01/31/07 08:00 POWER ON", "01/31/07 12:00 PROGRAM CHANGED"});
      file.SetEvents(events);
      HistoryList history;
      SetLines(history, {"SAMP:", "08:15\t01/31/07\t01\tOK", "09:15\t01/31/07\t02\tFAILED", "DONE"});
      file.SetHistory(history);
      StatusList status;
      SetLines(status, {"CURR:", "*0Site\tRIVER01", "*2Level\t0.512 ft", "*5Flow\t1.20\tcfs", "DONE"});
      file.SetStatus(status);
      file.SetTemplate(Program(programAngle));
      break;
    }
    case Fixture::OffGridRain: {
      std::vector<float> rain;
      for (int i = 0; i < 96; ++i) rain.push_back(i % 5 == 0 ? 0.04f : 0.0f);
      // Starting at 00:07 with a 15-minute interval, no time ever falls on a quarter hour.
      channels.Add(Channel(2, 8, 15, At(2007, 6, 4, 0, 7), rain));
      ProgramList program;
      SetLines(program, {"PGM", "RAIN 15"});
      file.SetProgram(program);
      break;
    }
    case Fixture::Table:
    case Fixture::TableNoUnits: {
      channels.Add(Channel(4, 9, 15, At(2007, 6, 4, 0, 15), {0.1f, 0.2f}));
      device.type = 17;
      device.table.pointCount = 4;
      // All 100 entries get numbers although pointCount is 4, so a reader that ignores the count
      // would show extra rows. Each flow is twice its head.
      for (int i = 0; i < 100; ++i) {
        device.table.heads[i] = float(i);
        device.table.flows[i] = float(i * 2);
      }
      // TableNoUnits differs from Table only here: its two unit fields keep the record's initial
      // values.
      if (which == Fixture::Table) {
        device.tableHeadUnits = 9;
        device.tableFlowUnits = 16;
      }
      break;
    }
    case Fixture::OneMinute: {
      channels.Add(Channel(4, 9, 1, At(2007, 6, 4, 0, 1), {0.1f, 0.2f, 0.3f}));
      channels.Add(Channel(5, 45, 1, At(2007, 6, 4, 0, 1), {1.0f, 1.1f, 1.2f}));
      break;
    }
    case Fixture::Midnight:
    case Fixture::Gaps: {
      std::vector<float> level;
      // 49 hourly values, each equal to its index. Counted from the 00:00 start, 0, 24 and 48 fall
      // on midnight, so the series both begins and ends on a day boundary.
      for (int i = 0; i <= 48; ++i) level.push_back(float(i));
      if (which == Fixture::Gaps) {
        level[10] = std::nanf("");
        // Index 21 stays finite between two infinite values, so a single good value stands alone
        // between gaps.
        level[20] = INFINITY;
        level[22] = -INFINITY;
        device.type = 1;
        device.parameters[0] = 90;
        device.flowUnits = 16;
      }
      channels.Add(Channel(4, 9, 60, At(2007, 6, 4, 0, 0), level));
      break;
    }
    case Fixture::Wide: {
      // A float cannot hold 123456.789 exactly; the nearest value is 123456.7890625, which matters
      // when many decimals are printed.
      channels.Add(Channel(4, 9, 15, At(2007, 6, 4, 0, 15), {123456.789f, 1.5f}));
      break;
    }
  }
  file.SetChannels(channels);
  // A type of -1 means no device, so cases that never set the type save a file without a device
  // record.
  if (device.type != -1) file.SetPrimaryDevice(device);
  return file.Save(platform::FilePath(path));
}
