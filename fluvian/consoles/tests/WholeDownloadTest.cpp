// The whole-instrument download against the simulated instruments, on a direct cable and
// behind the simulated modem, in virtual time. Every complete file is read back as a site
// file; every failed run must leave no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "fluvian/consoles/WholeDownload.h"
#include "fluvian/consoles/tests/ConsoleTestSupport.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using instsim::Model;

// A change to the instrument's text answer to one command.
using ReplyEdit = void (*)(const std::string& command, std::string& reply);

// Reports no logged channels in the memory listing.
void NoChannels(const std::string& command, std::string& reply) {
  if (command != "?FAMEM") return;
  size_t from = reply.find("#CH=");
  size_t done = reply.find("DONE", from);
  if (from != std::string::npos && done != std::string::npos) reply.replace(from, done - from, "#CH=00\n\r");
}

// Ends the identity line after its date: "MODEL,SITE,MM/DD/YY".
void WhoEndsAtDate(const std::string& command, std::string& reply) {
  if (command != "?FAWHO") return;
  size_t date = reply.find('/');
  if (date != std::string::npos) reply.replace(date + 6, reply.find('\n') - date - 6, "");
}

// Stands between the line and the simulated instrument: records the command lines, can
// edit the text answers, and notes when the computer starts the third channel's transfer.
class WatchedInstrument : public instsim::SimInstrument {
 public:
  explicit WatchedInstrument(instsim::ModelInstrument& inner) : inner_(inner) {}

  void Connected(std::string& reply) override { inner_.Connected(reply); }
  void Poll(std::string& reply) override { inner_.Poll(reply); }
  void Disconnected() override { inner_.Disconnected(); }
  void Received(const std::string& bytes, std::string& reply) override {
    for (char c : bytes) {
      if (c == '?') {
        partial_.clear();
        collecting_ = true;
      }
      if (!collecting_) {
        if (c == 'C' && Count("?FADATC=") + Count("?LSTDATC=") >= 3) thirdTransferStarted = true;
        continue;
      }
      if (c == '\r' || c == '\n') {
        Step();
        commands.push_back(partial_);
        pending_ = partial_;
        collecting_ = false;
      } else {
        partial_ += c;
      }
    }
    std::string out;
    inner_.Received(bytes, out);
    // A data block of the instrument's transfers; the chosen one becomes an EOT.
    if (out.size() >= 133 && (out[0] == '\x01' || out[0] == '\x02')) {
      Step();
      if (++blocksSent == eotAtBlock) out = "\x04";
    }
    // A text answer comes whole in the call that completed its command.
    if (!pending_.empty() && !out.empty()) {
      if (edit) edit(pending_, out);
      pending_.clear();
    }
    reply += out;
  }

  int Count(const std::string& prefix) const {
    return int(std::count_if(commands.begin(), commands.end(),
                             [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
  }

  // A step is a command line received or a data block sent; the process is killed at the
  // chosen one (0: never).
  void Step() {
    if (++steps == killAtStep) ::raise(SIGKILL);
  }

  std::vector<std::string> commands;
  int steps = 0;
  int killAtStep = 0;
  ReplyEdit edit = nullptr;
  bool thirdTransferStarted = false;
  int blocksSent = 0;
  int eotAtBlock = 0;

 private:
  instsim::ModelInstrument& inner_;
  std::string partial_;
  bool collecting_ = false;
  std::string pending_;
};

// The bench with the instrument on the cable or behind the modem, watched.
struct Bench : simbench::LinkBench {
  Bench(const instsim::InstrumentOptions& options, bool viaModem)
      : model(viaModem ? ThroughModem(options) : Direct(options)), watched(*instrument) {
    SetFront(&watched);
    dataDir = dirs.Path("data");
    EXPECT_EQ(SetDataDir(platform::FilePath(dataDir)), 0);
  }
  ~Bench() override {
    ClosePort();
    SetFront(nullptr);
  }

  int Open(bool viaModem) {
    return viaModem ? OpenModemPort(0, 9600, "Office modem", "&F", "5551234", 60) : OpenDirect();
  }

  instsim::InstrumentModel& model;
  WatchedInstrument watched;
  std::string dataDir;
};

// The commands of a download after identification, for the instrument's channel types:
// every text reply that goes into the file is read twice (the readings agree on a clean
// line).
std::vector<std::string> ExpectedCommands(const std::vector<int>& types, bool allData, size_t channelsSent) {
  std::vector<std::string> c = {"?FAWHO", "?FAWHO", "?PGM",  "?PGM",  "?EVENTS", "?EVENTS", "?SAMP", "?SAMP",
                                "?FAMEM", "?FAMEM", "?CURR", "?CURR", "?RPVER",  "?RPVER",  "?RPALL"};
  for (size_t i = 0; i < types.size() && i < channelsSent; ++i)
    c.push_back((allData ? "?FADATC=" : "?LSTDATC=") + std::to_string(types[i]));
  return c;
}

std::vector<std::string> AfterIdentify(const std::vector<std::string>& commands) {
  auto it = std::find(commands.begin(), commands.end(), "?FAWHO");
  return {it, commands.end()};
}

// What the activity window shows during a complete download.
std::vector<std::string> ExpectedActivityLines(const std::vector<int>& types) {
  auto waiting = [](int slot) { return std::string(LangText(slot)) + ", " + LangText(589); };
  const std::string ok = LangText(569);
  std::vector<std::string> lines;
  for (int slot : {582, 583, 584, 585, 588, 586, 587, 588}) {
    lines.push_back(waiting(slot));
    lines.push_back(ok);
  }
  for (int type : types) {
    std::string name;
    CopyChannelTypeName(type, name);
    lines.push_back(std::string(LangText(275)) + ": " + name);
    lines.push_back(ok);
  }
  return lines;
}

// Loads the file as the site windows do and checks it against the instrument.
void ExpectReadsBack(const std::string& path, instsim::InstrumentModel& model, bool allData) {
  SiteFile site;
  ASSERT_TRUE(site.Load(platform::FilePath(path)));
  EXPECT_EQ(site.LastValidationSeverity(), 0);
  TraceList trace;
  ProgramList listing;
  EventList events;
  HistoryList history;
  EXPECT_TRUE(site.GetTrace(trace) && site.GetProgram(listing) && site.GetEvents(events) && site.GetHistory(history));
  EXPECT_TRUE(site.HasTemplate());
  PrimaryDeviceRecord device;
  EXPECT_EQ(site.GetPrimaryDevice(device), model.GetModel() != Model::kQ1A);

  SiteFileHeader header;
  ASSERT_TRUE(site.GetHeader(header));
  EXPECT_EQ(header.version, 5);
  EXPECT_EQ(header.year, 2026);

  SiteFileStream stream(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(stream.CheckSignature(), 0);
  EXPECT_EQ(stream.ReadVersion(), 5);
  EXPECT_EQ(stream.ReadSiteId(), "00000042");
  EXPECT_EQ(stream.ReadLocation(), "NORTH CREEK AT MILL RD");
  SoftwareRecord software;
  ASSERT_TRUE(stream.ReadSoftwareRecord(software));
  EXPECT_EQ(software.supportIndicator, 4);
  EXPECT_FLOAT_EQ(software.fileVersion, 5.8f);
  EXPECT_EQ(software.downloadType, 1);
  EXPECT_EQ(software.templateVersion, 2);
  // The model's code, as the model table gives it.
  const InstrumentModel* row = nullptr;
  for (const InstrumentModel& m : InstrumentModels())
    if (std::string(m.name) == instsim::ModelName(model.GetModel())) row = &m;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(software.loggerType, row->code);

  const std::vector<uint8_t>& program = model.Program().Bytes();
  std::vector<uint8_t> tpl;
  ASSERT_TRUE(stream.ReadTemplate(tpl));
  ASSERT_GE(tpl.size(), program.size());
  EXPECT_TRUE(std::equal(program.begin(), program.end(), tpl.begin()));

  ASSERT_EQ(trace.Count(), 1u);
  EXPECT_EQ(std::string(trace.At(0)), "05201405123");

  ChannelList channels;
  ASSERT_TRUE(site.GetChannels(channels));
  const std::vector<instsim::ChannelInfo> logged = model.Channels();
  ASSERT_EQ(channels.Count(), logged.size());
  for (uint32_t i = 0; i < channels.Count(); ++i) {
    const ChannelRecord& got = *channels.At(i);
    SCOPED_TRACE(got.channelType);
    EXPECT_EQ(got.channelType, logged[i].type);
    EXPECT_EQ(got.logInterval, 15);
    if (allData) {
      EXPECT_EQ(got.values, model.Values(logged[i]));
    }
  }
}

// The message box of a file that cannot be written.
constexpr const char* kFileFailure = "Exception during download";
constexpr const char* kFileFailureTitle = "Ok\344nnt fel";

struct Case {
  const char* name;
  Model model = Model::kQ6A;
  bool viaModem = false;
  int allData = 1;
  int loggedDays = 7;
  ReplyEdit edit = nullptr;
  bool escInThirdChannel = false;
  int namesTaken = 0;  // "05201405.123", then ".#01", ...
  const char* serial = "123";
  int result = 0;
  const char* fileName = "05201405.123";  // the new file, when the result is 0
  const char* message = nullptr;          // the one message the run shows
  const char* messageTitle = nullptr;
  bool siteSubDir = false;         // files go to "Site-<id>" below the data directory
  bool siteSubDirBlocked = false;  // a plain file holds the sub-directory's name
};

class WholeDownloadCases : public ::testing::TestWithParam<Case> {};

TEST_P(WholeDownloadCases, DownloadsOrLeavesNothing) {
  const Case& c = GetParam();
  instsim::InstrumentOptions options;
  options.model = c.model;
  options.loggedDays = c.loggedDays;
  options.serialNumber = c.serial;
  Bench b(options, c.viaModem);
  b.watched.edit = c.edit;
  ProgramSettings.useSiteSubDir = c.siteSubDir ? 1 : 0;
  struct SubDirOff {
    ~SubDirOff() { ProgramSettings.useSiteSubDir = 0; }
  } subDirOff;
  testsupport::MakeDirs(b.dataDir);
  const std::string dir = c.siteSubDir ? b.dataDir + "/Site-00000042" : b.dataDir;
  if (c.siteSubDir && !c.siteSubDirBlocked) testsupport::MakeDirs(dir);
  std::vector<std::string> taken;
  if (c.siteSubDirBlocked) {
    testsupport::WriteFile(dir, "not a directory");
  }
  for (int k = 0; k < c.namesTaken; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, k == 0 ? "05201405.123" : "05201405.#%02d", k);
    testsupport::WriteFile(dir + "/" + name, "not a download");
    taken.push_back(name);
  }
  if (c.escInThirdChannel) b.ui.escWhen = [&] { return b.watched.thirdTransferStarted; };
  // While the values arrive, the file must not carry its signature yet.
  std::vector<std::string> headsDuringTransfer;
  b.ui.onGauge = [&] {
    for (const std::string& f : FilesIn(dir)) {
      const std::string bytes = testsupport::ReadFile(dir + "/" + f);
      if (std::find(taken.begin(), taken.end(), f) == taken.end() && bytes.size() >= 7)
        headsDuringTransfer.push_back(bytes.substr(0, 7));
    }
  };

  ASSERT_EQ(b.Open(c.viaModem), 0);
  b.ui.lines.clear();  // the modem's set-up lines
  platform::FilePath path;
  const int rc = DownloadQxAG(path, c.allData);
  b.ui.onGauge = nullptr;
  EXPECT_EQ(rc, c.result) << GetErrorText(rc);

  std::vector<std::string> expectedFiles = taken;
  if (c.result == 0) expectedFiles.push_back(c.fileName);
  std::sort(expectedFiles.begin(), expectedFiles.end());
  if (!c.siteSubDirBlocked) {
    EXPECT_EQ(FilesIn(dir), expectedFiles);
  }
  if (c.siteSubDir) {
    EXPECT_EQ(FilesIn(b.dataDir),
              c.siteSubDirBlocked ? std::vector<std::string>{"Site-00000042"} : std::vector<std::string>{});
  }
  for (const std::string& f : taken) EXPECT_EQ(testsupport::ReadFile(dir + "/" + f), "not a download");
  if (c.message) {
    ASSERT_EQ(b.messages.shown.size(), 1u);
    EXPECT_EQ(b.messages.shown[0].text, c.message);
    if (c.messageTitle) {
      EXPECT_EQ(b.messages.shown[0].title, c.messageTitle);
    }
  } else {
    EXPECT_TRUE(b.messages.shown.empty());
  }

  std::vector<int> types;
  for (const auto& ch : b.model.Channels()) types.push_back(ch.type);
  const bool noChannels = c.edit == NoChannels;
  if (noChannels) types.clear();
  if (c.result == 0) {
    EXPECT_EQ(path.Utf8(), dir + "/" + c.fileName);
    EXPECT_EQ(AfterIdentify(b.watched.commands), ExpectedCommands(types, c.allData != 0, types.size()));
    if (!noChannels) {
      ExpectReadsBack(path.Utf8(), b.model, c.allData != 0);
      EXPECT_EQ(b.ui.lines, ExpectedActivityLines(types));
    } else {
      SiteFile site;
      EXPECT_TRUE(site.Load(platform::FilePath(path)));
      SiteFileStream stream(platform::FilePath(path), SiteFileStream::READ);
      EXPECT_EQ(stream.CheckSignature(), 0);
      EXPECT_EQ(stream.ReadChannelCount(), 0);
    }
    if (!noChannels) {
      EXPECT_FALSE(headsDuringTransfer.empty());
    }
    for (const std::string& head : headsDuringTransfer) EXPECT_EQ(head, "       ");
    ASSERT_FALSE(b.ui.gauges.empty());
    EXPECT_EQ(b.ui.gauges.back(), 100);
  }
  if (c.escInThirdChannel) {
    EXPECT_EQ(AfterIdentify(b.watched.commands), ExpectedCommands(types, true, 3));
  }
  if (c.result == RC_NO_LOGGED_DATA) {
    EXPECT_EQ(AfterIdentify(b.watched.commands), ExpectedCommands(types, true, 1));
  }
  if (c.result == RC_FIELD_NOT_FOUND) {
    EXPECT_EQ(AfterIdentify(b.watched.commands), (std::vector<std::string>{"?FAWHO", "?FAWHO"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, WholeDownloadCases,
    ::testing::Values(Case{.name = "AreaVelocityMeterDirect"},
                      Case{.name = "AreaVelocityMeterThroughModem", .viaModem = true},
                      Case{.name = "SinceLastDownload", .allData = 0},
                      Case{.name = "SamplerWithNoChannels", .model = Model::kQ1A, .edit = NoChannels},
                      Case{.name = "IdentityEndsAtDate", .edit = WhoEndsAtDate, .result = RC_FIELD_NOT_FOUND},
                      Case{.name = "ZeroPoints", .loggedDays = -1, .result = RC_NO_LOGGED_DATA},
                      Case{.name = "EscInThirdChannel", .escInThirdChannel = true, .result = RC_USER_ABORT},
                      Case{.name = "NameTakenTwice", .namesTaken = 2, .fileName = "05201405.#02"},
                      Case{.name = "EveryNameTaken",
                           .namesTaken = 100,
                           .result = RC_TRANSFER_ERROR,
                           .message = kFileFailure,
                           .messageTitle = kFileFailureTitle},
                      Case{.name = "SerialThatIsNoFileName",
                           .serial = "../",
                           .result = RC_TRANSFER_ERROR,
                           .message = kFileFailure,
                           .messageTitle = kFileFailureTitle},
                      Case{.name = "SiteSubDirectory", .namesTaken = 1, .fileName = "05201405.#01", .siteSubDir = true},
                      Case{.name = "SiteSubDirectoryBlocked",
                           .result = RC_DATA_DIR_ERROR,
                           .message = "Unable to create site data directory.\n",
                           .siteSubDir = true,
                           .siteSubDirBlocked = true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A serial number with a letter of Windows-1252 names the file in UTF-8; its
// fallbacks keep the same base name.
TEST(WholeDownload, SerialWithLetterOutsideAsciiNamesTheFileInUtf8) {
  testsupport::TestDirs dirs;
  const std::string dir = dirs.Path("d");
  testsupport::MakeDirs(dir);
  platform::FilePath path;
  for (const char* name : {"05201405.\303\2452A", "05201405.#01"}) {
    platform::PrivateTempFile temp(platform::FilePath(dir), "download");
    ASSERT_EQ(PublishDownloadFile(temp.Path(), platform::FilePath(dir), "05201405", "\3452A", path), 0);
    EXPECT_EQ(path.Utf8(), dir + "/" + name);
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"05201405.#01", "05201405.\303\2452A"}));
}

// A live instrument's status moves between two requests: its readings and its clock.
// The download still takes a status whose lines and words agree; a status whose words
// differ at each reading is damaged, and the download fails with no file.
std::vector<std::string> statusSent;
void ReadingsMove(const std::string& command, std::string& reply) {
  if (command != "?CURR") return;
  const size_t at = reply.find("BATTERY ");
  if (at != std::string::npos) reply.replace(at + 8, 2, std::to_string(10 + statusSent.size() % 90));
  statusSent.push_back(reply);
}
void WordsMove(const std::string& command, std::string& reply) {
  if (command != "?CURR") return;
  const size_t at = reply.find("BATTERY");
  if (at != std::string::npos) reply[at + 1] = char('A' + statusSent.size() % 26);
  statusSent.push_back(reply);
}

TEST(WholeDownload, StatusWhoseReadingsMoveIsTakenWhenItsWordsAgree) {
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  for (ReplyEdit edit : {ReadingsMove, WordsMove}) {
    statusSent.clear();
    Bench b(options, false);
    b.watched.edit = edit;
    testsupport::MakeDirs(b.dataDir);
    ASSERT_EQ(b.Open(false), 0);
    platform::FilePath path;
    const int rc = DownloadQxAG(path, 1);
    ASSERT_GE(statusSent.size(), 2u);
    if (edit == ReadingsMove) {
      ASSERT_EQ(rc, 0) << GetErrorText(rc);
      ExpectReadsBack(path.Utf8(), b.model, true);
      // The newest status read is the one stored.
      const std::string& last = statusSent.back();
      const std::string battery = last.substr(last.find("BATTERY"), 12);
      EXPECT_NE(testsupport::ReadFile(path.Utf8()).find(battery), std::string::npos) << battery;
    } else {
      EXPECT_EQ(rc, RC_TRANSFER_ERROR) << GetErrorText(rc);
      EXPECT_TRUE(FilesIn(b.dataDir).empty());
    }
  }
}

// An EOT in place of any block of the download's transfers (the program and every
// channel) ends the run with the transfer failure of the line in use and leaves no
// file; without one the same instrument downloads whole.
TEST(WholeDownload, EotInPlaceOfAnyBlockFailsAndLeavesNoFile) {
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  for (bool viaModem : {false, true}) {
    SCOPED_TRACE(viaModem ? "modem" : "cable");
    const int failure = viaModem ? RC_MODEM_ERROR : RC_TRANSFER_ERROR;
    int blocks = 0;
    for (int eotAt = 1;; ++eotAt) {
      SCOPED_TRACE(eotAt);
      Bench b(options, viaModem);
      b.watched.eotAtBlock = eotAt;
      testsupport::MakeDirs(b.dataDir);
      ASSERT_EQ(b.Open(viaModem), 0);
      platform::FilePath path;
      const int rc = DownloadQxAG(path, 1);
      if (b.watched.blocksSent < eotAt) {
        EXPECT_EQ(rc, 0);
        ExpectReadsBack(path.Utf8(), b.model, true);
        blocks = b.watched.blocksSent;
        break;
      }
      EXPECT_EQ(rc, failure) << GetErrorText(rc);
      EXPECT_TRUE(FilesIn(b.dataDir).empty());
    }
    EXPECT_GE(blocks, 4);  // the program and the channels
  }
}

// A download killed at any step (each command line and each data block) leaves no file
// under a download's name: what grew so far lies under a temporary name only, which the
// next write in the directory clears once no process holds it.
TEST(WholeDownload, KilledAtAnyStepLeavesNoFileUnderAFinalName) {
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  int steps = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    Bench b(options, false);
    testsupport::MakeDirs(b.dataDir);
    ASSERT_EQ(b.Open(false), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      b.watched.killAtStep = step;
      platform::FilePath path;
      std::_Exit(DownloadQxAG(path, 1) == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {  // the run ended before the step: it must have succeeded
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(FilesIn(b.dataDir), std::vector<std::string>{"05201405.123"});
      steps = step;
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const std::string& name : FilesIn(b.dataDir)) EXPECT_EQ(name.rfind(".fluvian-tmp-", 0), 0u) << name;
  }
  EXPECT_GE(steps, 20);
}

// Every flow meter and sampler, on the cable and through the modem: the file loads
// without warnings and holds the instrument's primary device as the memory listing gave
// it (set points as whole numbers, the table only for table devices).
TEST(WholeDownload, EveryModelDirectAndThroughTheModem) {
  for (Model m : instsim::AllModels()) {
    if (instsim::IsTransferUnit(m)) continue;
    for (bool viaModem : {false, true}) {
      SCOPED_TRACE(std::string(instsim::ModelName(m)) + (viaModem ? " modem" : " direct"));
      instsim::InstrumentOptions options;
      options.model = m;
      Bench b(options, viaModem);
      testsupport::MakeDirs(b.dataDir);
      ASSERT_EQ(b.Open(viaModem), 0);
      platform::FilePath path;
      ASSERT_EQ(DownloadQxAG(path, 1), 0);
      EXPECT_EQ(FilesIn(b.dataDir), std::vector<std::string>{"05201405.123"});
      ExpectReadsBack(path.Utf8(), b.model, true);
      EXPECT_TRUE(b.messages.shown.empty());

      SiteFile site;
      ASSERT_TRUE(site.Load(platform::FilePath(path)));
      PrimaryDeviceRecord pd;
      const bool hasDevice = site.GetPrimaryDevice(pd);
      if (m == Model::kQ1A) {
        EXPECT_FALSE(hasDevice);
        continue;
      }
      ASSERT_TRUE(hasDevice);
      const instsim::PackedProgram& program = b.model.Program();
      EXPECT_EQ(pd.type, program.PrimaryDevice());
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(pd.parameters[k], program.Arg(k), 0.0005) << k;
      EXPECT_EQ(pd.flowUnits, program.FlowUnits());
      EXPECT_EQ(pd.highSetPointOn, 1);
      EXPECT_EQ(pd.highSetPoint, 2.0f);  // "2.500" cut toward zero
      EXPECT_EQ(pd.lowSetPointOn, 0);
      EXPECT_EQ(pd.lowSetPoint, 0.0f);
      EXPECT_EQ(pd.levelConversion, 1.0f);
      EXPECT_EQ(pd.velocityConversion, 1.0f);
      EXPECT_EQ(pd.IsTableDevice(), m == Model::kQ9A);
      if (pd.IsTableDevice()) {
        EXPECT_EQ(pd.tableHeadUnits, program.TableHeadUnits());
        EXPECT_EQ(pd.tableFlowUnits, program.TableFlowUnits());
        for (int i = 0; i < 100; ++i) {
          EXPECT_NEAR(pd.table.heads[i], program.TableHead(i), 1e-4 * (1 + std::fabs(program.TableHead(i)))) << i;
          EXPECT_NEAR(pd.table.flows[i], program.TableFlow(i), 1e-4 * (1 + std::fabs(program.TableFlow(i)))) << i;
        }
      }
    }
  }
}

}  // namespace
