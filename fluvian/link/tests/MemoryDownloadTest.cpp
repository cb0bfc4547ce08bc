// Memory downloads of the data transfer units and the program upload's refusal, against
// scripted units in virtual time. The downloaded files are read back as site files.
#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "LinkFixture.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"

using namespace linktest;

namespace {

// Gives the sorted names in dir, leaving out those that begin with a dot, "." and ".." among them.
// A directory that cannot be opened gives an empty list, so a test that expects no files passes
// for an absent directory as well as for an empty one.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order; sorting lets the tests compare with literal lists. '#' sorts before
  // the digits, so "05201045.#01" comes ahead of "05201045.471".
  std::sort(names.begin(), names.end());
  return names;
}

// Packs the values as the host's own float bytes, four to a value, which is the form the XMODEM
// data takes here: four values make 16 bytes.
std::string Floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

// A PDX-II unit whose firmware refuses "?CHALL": the memory comes by "?ALL", then each
// channel's values by XMODEM, channels separated by a "DONE" line.
class DataTransferUnit : public LinkFixture {
 protected:
  DataTransferUnit() {
    // Reply becomes the unit's script for each test. A test that needs another answer installs its
    // own handler and passes the commands it leaves alone on to Reply.
    Answer([this](const std::string& cmd) { return Reply(cmd); });
    level = Floats({1.25f, 1.5f, 1.75f, 2.0f});
    flow = Floats({10.f, 12.5f, 15.f, 17.5f});
    // Swedish letters, a blank and 200+ characters, as our users' data directories can be.
    dataDir = testsupport::LongDirectory(dirs.Path("M\xC3\xA4t data"), 230);
  }

  // Program lines of channels 1 and 12. Only the first channel's point count can be varied. The
  // times agree with it: four points 15 minutes apart from 10:00 fall at 10:00, 10:15, 10:30 and
  // 10:45, the END time.
  std::string ChannelLines(const char* points) const {
    return Lines({"ID=01", points, "INTERVAL=15", "UM=1", "SET   N,N", "STA = 05/20/26 10:00", "END=05/20/26 10:45",
                  "ID=12", "#PT=    4", "INTERVAL=15", "UM=3", "SET   1.5,N", "LEVELSET = 3.25,N", "LEVELUM=21",
                  "STA = 05/20/26 10:00", "END=05/20/26 10:45"});
  }

  // Returns the unit's text for one command; an empty string stands for a command it does not
  // script. For "?ALL" it also starts the transfer that belongs to the reply.
  std::string Reply(const std::string& cmd) {
    if (cmd == "?MEM")
      return Lines({"MEM:", "#CH=02", "PRIM=   12,1.0,2.0,3.0,4.0,5.0,6.0"}) + ChannelLines(firstPoints) +
             Lines({"DONE"});
    if (cmd == "?CHALL") return Lines({"INVALID"});
    if (cmd == "?ALL") {
      // The second transfer is started from the first one's completion, after the separating
      // "DONE", so the two channels cannot overlap on the line.
      peer.StartXmodemSend(level, [this] {
        peer.Send(Lines({"DONE"}));
        peer.StartXmodemSend(flow);
      });
      return Lines({"ALL", "PGM:", "UNIT REPORT", "S/N: 4711-A", "SITE ID 0042", "LOCATION:", "   Bridge north",
                    "SAMP:", "05/20/26 10:00 SAMPLE 1 OK", "TALLY:", "1", "DATA:"}) +
             ChannelLines(firstPoints) + Lines({"DONE"});
    }
    return "";
  }

  std::string level, flow, dataDir;
  // Read each time a reply is built, so a test may change it after construction, before it
  // downloads. It goes into both the "?MEM" and the "?ALL" text, which keeps the two in agreement.
  const char* firstPoints = "#PT=    4";
};

TEST_F(DataTransferUnit, InvalidChallFallsBackToAllAndTheFileReadsBack) {
  OpenDirect();
  // With 2 as the last argument "?CHALL" is tried before "?ALL"; the tests that pass 1 script no
  // "?CHALL" answer of their own, as "?ALL" follows "?MEM" directly.
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  EXPECT_EQ((std::vector<std::string>{"?MEM", "?CHALL", "?ALL"}), peer.lines);
  // The name comes from the END time and the serial number: 05/20 10:45 gives "05201045", and the
  // first three characters of "4711-A" give "471".
  ASSERT_EQ((std::vector<std::string>{"05201045.471"}), FilesIn(dataDir));
  std::string path = dataDir + "/05201045.471";

  SiteFile site;
  ASSERT_TRUE(site.Load(platform::FilePath(path)));
  SiteStrings strings;
  ASSERT_TRUE(site.GetSiteStrings(strings));
  EXPECT_EQ("0042", strings.siteId);
  EXPECT_EQ("Bridge north", strings.location);
  TraceList trace;
  ASSERT_TRUE(site.GetTrace(trace));
  // The trace entry is the file name without its dot.
  EXPECT_TRUE(trace.Contains("05201045471"));
  SoftwareRecord software;
  ASSERT_TRUE(site.GetSoftware(software));
  EXPECT_EQ(6, software.supportIndicator);  // a PDX-II, whichever form it answered
  EXPECT_FLOAT_EQ(5.8f, software.fileVersion);
  ProgramList program;
  ASSERT_TRUE(site.GetProgram(program));
  EXPECT_TRUE(program.Contains("S/N: 4711-A"));
  EventList events;
  // The result is not checked, since the "?ALL" reply has no "EVENTS:" part; what matters is that
  // the list stays empty.
  site.GetEvents(events);
  EXPECT_EQ(0u, events.Count());

  ChannelList channels;
  ASSERT_TRUE(site.GetChannels(channels));
  ASSERT_EQ(2u, channels.Count());
  const ChannelRecord& c1 = *channels.At(0);
  EXPECT_EQ(1, c1.channelType);
  EXPECT_EQ(15, c1.logInterval);
  EXPECT_EQ((ChannelTime{5, 20, 2026, 10, 0}), c1.start);
  EXPECT_EQ((ChannelTime{5, 20, 2026, 10, 45}), c1.end);
  EXPECT_EQ((std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f}), c1.values);
  const ChannelRecord& c2 = *channels.At(1);
  EXPECT_EQ(12, c2.channelType);
  EXPECT_EQ(21, c2.unitCode);  // channel 12 takes its unit from the level line
  EXPECT_EQ((std::vector<float>{10.f, 12.5f, 15.f, 17.5f}), c2.values);

  SiteFileStream stream(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(0, stream.CheckSignature());
  // The "PRIM=" line supplies both: its first field, 12, is the device type and the six numbers
  // after it are the parameters, so params[5] is 6.0.
  EXPECT_EQ(12, stream.ReadDeviceType());
  float params[6];
  ASSERT_TRUE(stream.ReadDeviceParams(params));
  EXPECT_FLOAT_EQ(6.0f, params[5]);

  EXPECT_EQ(100, ui.gauges.back());
  // Stays at one although two channels were transferred.
  EXPECT_EQ(1, ui.gaugeEnables);
}

TEST_F(DataTransferUnit, AcceptedChallKeepsEventsAndStatusAndTakesTheTrailingBlock) {
  OpenDirect();
  Answer([this](const std::string& cmd) {
    if (cmd != "?CHALL") return Reply(cmd);
    // Three transfers chained by their completions: level, flow, then a block that belongs to no
    // channel. The download has to take that last one too, or the unit would be left in the middle
    // of a transfer.
    peer.StartXmodemSend(level, [this] {
      peer.Send(Lines({"DONE"}));
      peer.StartXmodemSend(flow, [this] {
        peer.Send(Lines({"DONE"}));
        // 2048 bytes fill two blocks of 1024, while the 16 bytes of a channel fit in one, hence 1
        // + 1 + 2 = 4 blocks below.
        peer.StartXmodemSend(std::string(2048, 't'));
      });
    });
    // The first "DONE" closes only the status and event part; the program sections follow it in
    // the same reply, so reading must not stop there.
    return Lines({"CURR:", "#3Battery 12.1 V", "EVENTS:", "05/20/26 09:00 POWER ON", "FAMEM:", "DONE",
                  "PGM:", "UNIT REPORT", "S/N: 4711-A", "SITE ID 0042", "SAMP:", "TALLY:", "DATA:"}) +
           ChannelLines(firstPoints) + Lines({"DONE"});
  });
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  EXPECT_EQ((std::vector<std::string>{"?MEM", "?CHALL"}), peer.lines);
  EXPECT_EQ(4, peer.blocksSent);  // one block per channel and the two of the trailing block
  SiteFile site;
  ASSERT_TRUE(site.Load(platform::FilePath(dataDir + "/05201045.471")));
  EventList events;
  ASSERT_TRUE(site.GetEvents(events));
  EXPECT_TRUE(events.Contains("05/20/26 09:00 POWER ON"));
  StatusList status;
  ASSERT_TRUE(site.GetStatus(status));
  EXPECT_TRUE(status.Contains("#3Battery 12.1 V"));
  ChannelList channels;
  ASSERT_TRUE(site.GetChannels(channels));
  ASSERT_EQ(2u, channels.Count());
  EXPECT_EQ((std::vector<float>{10.f, 12.5f, 15.f, 17.5f}), channels.At(1)->values);
}

TEST_F(DataTransferUnit, AnEmptyCellWithoutADeviceIsNamedAfterTheClock) {
  OpenDirect();
  Answer([this](const std::string& cmd) {
    // No "PRIM=" line and no channels: there is neither a device type, read back as -1, nor an END
    // time to name the file after.
    if (cmd == "?MEM") return Lines({"MEM:", "CELL 03", "#CH=00", "DONE"});
    if (cmd == "?ALL") return Lines({"ALL", "PGM:", "UNIT REPORT", "SAMP:", "TALLY:", "DATA:", "DONE"});
    return Reply(cmd);
  });
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 1));
  platform::LocalTime now = clock.Now();
  char name[32];
  // The extension is "000" because the report has no "S/N:" line. The name goes no finer than the
  // minute, so the clock can be read after the download as long as the minute has not changed.
  std::snprintf(name, sizeof name, "%02d%02d%02d%02d.000", now.month, now.day, now.hour, now.minute);
  ASSERT_EQ((std::vector<std::string>{name}), FilesIn(dataDir));
  SiteFileStream stream(platform::FilePath(dataDir + "/" + name), SiteFileStream::READ);
  EXPECT_EQ(0, stream.CheckSignature());
  EXPECT_EQ(-1, stream.ReadDeviceType());
  EXPECT_EQ(0, stream.ReadChannelCount());
  SiteFile site;
  EXPECT_TRUE(site.Load(platform::FilePath(dataDir + "/" + name)));
  SoftwareRecord software;
  ASSERT_TRUE(site.GetSoftware(software));
  EXPECT_EQ(5, software.supportIndicator);
}

TEST_F(DataTransferUnit, ASecondDownloadOfTheCellTakesTheNextFreeName) {
  OpenDirect();
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  // The unit answers the same both times, so the second file would get the first one's name; its
  // extension becomes "#01" and the first file stays.
  EXPECT_EQ((std::vector<std::string>{"05201045.#01", "05201045.471"}), FilesIn(dataDir));
  SiteFile site;
  ASSERT_TRUE(site.Load(platform::FilePath(dataDir + "/05201045.#01")));
}

TEST_F(DataTransferUnit, AChannelWithoutPointsEndsWith21AndLeavesNoFile) {
  // Changes the "?MEM" reply as well as the "?ALL" reply, while channel 12 still announces four
  // points: one channel without points is enough to end the download.
  firstPoints = "#PT=    0";
  OpenDirect();
  EXPECT_EQ(RC_NO_LOGGED_DATA, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  EXPECT_TRUE(FilesIn(dataDir).empty());
}

TEST_F(DataTransferUnit, EscDuringAChannelDeletesTheFile) {
  OpenDirect();
  // Esc comes when one block has been sent and a transfer is still running, so the download has
  // already taken up channel data when it is broken off.
  ui.escWhen = [this] { return peer.blocksSent == 1 && peer.XmodemActive(); };
  EXPECT_EQ(RC_USER_ABORT, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  EXPECT_TRUE(FilesIn(dataDir).empty());
}

// While the values arrive the file grows under a temporary name: nothing lies under a
// download's name before the file is whole.
TEST_F(DataTransferUnit, NoFileHasADownloadsNameBeforeItIsWhole) {
  OpenDirect();
  bool seenEarly = false, transferred = false;
  // Used as a probe that runs during the download; returning false lets the download go on.
  // FilesIn passes over names that begin with a dot, so a temporary file named that way does not
  // count as seen.
  ui.escWhen = [&] {
    if (peer.XmodemActive()) {
      transferred = true;
      if (!FilesIn(dataDir).empty()) seenEarly = true;
    }
    return false;
  };
  ASSERT_EQ(0, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 2));
  // Without this the test would also pass if the probe had never run during a transfer.
  EXPECT_TRUE(transferred);
  EXPECT_FALSE(seenEarly);
  EXPECT_EQ(FilesIn(dataDir), std::vector<std::string>{"05201045.471"});
}

TEST_F(DataTransferUnit, MissingProgramSectionGives38WithoutTouchingTheDisk) {
  OpenDirect();
  Answer([this](const std::string& cmd) {
    // A complete reply, closed by "DONE", but without the "PGM:" line that starts the program
    // section.
    if (cmd == "?ALL") return Lines({"ALL", "NOTHING HERE", "DONE"});
    return Reply(cmd);
  });
  EXPECT_EQ(RC_SECTION_MISSING, CurrentLink()->DownloadMemory(platform::FilePath(dataDir), 3, 1));
  EXPECT_EQ((std::vector<std::string>{"?MEM", "?ALL"}), peer.lines);
  EXPECT_TRUE(FilesIn(dataDir).empty());
}

TEST_F(DataTransferUnit, CellCommandIsWrittenAsIs) {
  OpenDirect();
  // Empties what opening the link wrote, so the next comparison sees the cell command alone.
  pair.TakeWritten(0);
  EXPECT_EQ(0, CurrentLink()->SendCellCommand(6));
  // The argument counts from zero and the unit's cells from one: 6 is sent as "07".
  EXPECT_EQ("?CELL07\n\r", pair.TakeWritten(0));
  EXPECT_EQ(RC_BAD_ARGUMENT, CurrentLink()->SendCellCommand(99));
}

using ProgramUpload = LinkFixture;

TEST_F(ProgramUpload, NoAcknowledgementGives37AndNothingMoreIsSent) {
  OpenDirect();
  // Only the version query is answered; "?RPTOYOU" gets silence, which is what the upload must
  // give up on.
  Answer([](const std::string& cmd) { return cmd == "?RPVER" ? Lines({"RPVER", "VER=0002", "DONE"}) : std::string(); });
  std::string program(100, 'p');
  uint32_t start = 0;
  peer.onStep = [&] {
    // Keeps the tick of the first step at which the command has been seen; the test on zero stops
    // later steps from moving it.
    if (start == 0 && peer.Count("?RPTOYOU") == 1) start = clock.TickCount();
  };
  EXPECT_EQ(LINK_RC_NO_UPLOAD_ACK,
            CurrentLink()->SendProgram(reinterpret_cast<const uint8_t*>(program.data()), uint32_t(program.size()), 2));
  EXPECT_GE(clock.TickCount() - start, 9900u);  // ten seconds from the write, seen one poll later
  EXPECT_EQ((std::vector<std::string>{"?RPVER", "?RPTOYOU"}), peer.lines);
}

TEST_F(ProgramUpload, UnansweredVersionQueryGives32) {
  OpenDirect();
  // Lowers the retry setting for this test, which scripts no answer to "?RPVER". The upload must
  // then end before "?RPTOYOU" is sent.
  ProgramSettings.numMsgRetry = 1;
  uint8_t byte = 0;
  EXPECT_EQ(RC_RPALL_UNANSWERED, CurrentLink()->SendProgram(&byte, 1, 2));
  EXPECT_EQ(0, peer.Count("?RPTOYOU"));
}

}  // namespace
