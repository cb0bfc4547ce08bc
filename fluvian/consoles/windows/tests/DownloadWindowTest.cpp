// The download window over the simulated instruments, driven as a user drives it: the
// choice clicked, OK pressed, Esc during a transfer; the file it leaves read back.
#include <algorithm>

#include "fluvian/consoles/tests/ConsoleTestSupport.h"
#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/DownloadWindow.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/windows/SiteDataServices.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using instsim::Model;

const LayoutContract kConsoleLayouts[] = {
    {"DOWNLOAD_WIN",
     "ZafWindow",
     {{"DOWNLOAD_ALL_BUTT", "ZafButton"},
      {"DOWNLOAD_RANGE_BUTT", "ZafButton"},
      {"DOWNLOAD_OK_BUTT", "ZafButton", EV_OK},
      {"DOWNLOAD_CANCEL_BUTT", "ZafButton", EV_CANCEL}},
     DownloadWindow::Texts()},
};

TEST(ConsoleLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kConsoleLayouts); }

// Passes the instrument's traffic on, with one data block of its transfers turned into
// an EOT: the transfer ends short of what the channel announced.
class CutShort : public instsim::SimInstrument {
 public:
  CutShort(instsim::SimInstrument& inner, int eotAtBlock) : inner_(inner), eotAt_(eotAtBlock) {}
  void Connected(std::string& reply) override { inner_.Connected(reply); }
  void Poll(std::string& reply) override { inner_.Poll(reply); }
  void Disconnected() override { inner_.Disconnected(); }
  void Received(const std::string& bytes, std::string& reply) override {
    std::string out;
    inner_.Received(bytes, out);
    if (out.size() >= 133 && (out[0] == '\x01' || out[0] == '\x02') && ++blocks_ == eotAt_) out = "\x04";
    reply += out;
  }

 private:
  instsim::SimInstrument& inner_;
  int eotAt_;
  int blocks_ = 0;
};

class DownloadWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ProgramSettings.flowLinkDumpEnabled = 0;
    UseSiteDatabase = 0;
    ASSERT_TRUE(UseDataDir(dirs_, data_));
    BindSiteDataServices(AppServices().siteData);
    BindConsoleServices(AppServices().consoles);
  }
  void TearDown() override {
    driver_.reset();
    bench_.reset();
    UseSiteDatabase = 0;
    ShellTest::TearDown();
  }

  // The instrument on the cable (or behind the modem), the link open, the window open.
  void Connect(const instsim::InstrumentOptions& options, bool viaModem = false, int loggerType = 6) {
    bench_ = std::make_unique<simbench::LinkBench>();
    if (viaModem)
      bench_->ThroughModem(options);
    else
      bench_->Direct(options);
    driver_ = std::make_unique<testsupport::WindowDriver>(&bench_->clock);
    ASSERT_EQ(viaModem ? bench_->OpenModem() : bench_->OpenDirect(), 0);
    AppServices().consoles.openDownloadWindow(loggerType);
    driver_->Run();
    ASSERT_NE(Win("DOWNLOAD_WIN"), nullptr);
  }
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : bench_->messages.shown) texts.push_back(m.text);
    return texts;
  }
  // The channels' point counts of a site file that must load without warnings.
  std::vector<uint32_t> LoadsClean(const std::string& path) {
    SiteFile site;
    EXPECT_TRUE(site.Load(platform::FilePath(path))) << path;
    EXPECT_EQ(site.LastValidationSeverity(), 0) << path;
    std::vector<uint32_t> counts;
    ChannelList channels;
    if (site.GetChannels(channels))
      for (const ChannelRecord& c : channels.Records()) counts.push_back(c.pointCount);
    return counts;
  }

  std::string data_;
  std::unique_ptr<simbench::LinkBench> bench_;
  std::unique_ptr<testsupport::WindowDriver> driver_;
};

// Every flow meter and sampler, on the cable and one through the modem: the new file loads
// without warnings and, working on the site databases, reaches the merge name window;
// the merge name window closing closes the download window too.
TEST_F(DownloadWindowTest, EveryModelDownloadsAndReachesTheMerge) {
  std::vector<std::pair<Model, bool>> runs;
  for (Model m : instsim::AllModels())
    if (!instsim::IsTransferUnit(m)) runs.push_back({m, false});
  runs.push_back({Model::kQ6A, true});
  for (auto [model, viaModem] : runs) {
    SCOPED_TRACE(std::string(instsim::ModelName(model)) + (viaModem ? " modem" : " direct"));
    UseSiteDatabase = 1;
    instsim::InstrumentOptions options;
    options.model = model;
    options.loggedDays = 1;
    Connect(options, viaModem);
    ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
    const std::vector<std::string> files = FilesIn(data_);
    ASSERT_EQ(files.size(), 1u);
    const std::string path = data_ + "/" + files[0];
    const std::vector<uint32_t> counts = LoadsClean(path);
    EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0]);
    ZafWindow* merge = Win("MERGE_NAME_WIN");
    ASSERT_EQ(merge != nullptr, !counts.empty());
    if (merge) {
      EXPECT_NE(Win("DOWNLOAD_WIN"), nullptr);  // stays while the merge is chosen
      ASSERT_TRUE(driver_->Click("MERGE_NAME_WIN", "MERGE_NAME_CANCEL"));
      EXPECT_EQ(Win("MERGE_NAME_WIN"), nullptr);
      EXPECT_EQ(Win("DOWNLOAD_WIN"), nullptr);
    }
    std::remove(path.c_str());
    bench_.reset();
  }
}

// Without the site databases the window says it is done and closes; a since-last
// download after it gets only the points logged in between. A Q1D offers no since-last.
TEST_F(DownloadWindowTest, SinceLastGetsOnlyTheNewPoints) {
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  Connect(options);
  ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
  EXPECT_EQ(Messages(), std::vector<std::string>{GetErrorText(0)});
  EXPECT_EQ(Win("DOWNLOAD_WIN"), nullptr);
  ASSERT_EQ(FilesIn(data_).size(), 1u);
  const std::vector<uint32_t> first = LoadsClean(data_ + "/" + FilesIn(data_)[0]);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], 97u);  // a day of 15-minute points, both ends

  bench_->model->AdvanceClock(60);  // four more points on every channel
  bench_->messages.shown.clear();
  AppServices().consoles.openDownloadWindow(6);
  driver_->Run();
  ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_RANGE_BUTT"));
  ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
  EXPECT_EQ(Messages(), std::vector<std::string>{GetErrorText(0)});
  const std::vector<std::string> files = FilesIn(data_);
  ASSERT_EQ(files.size(), 2u);
  // The second file has the later name: the instrument's clock moved on.
  const std::vector<uint32_t> second = LoadsClean(data_ + "/" + files[1]);
  EXPECT_EQ(second, std::vector<uint32_t>(first.size(), 4u));

  AppServices().consoles.openDownloadWindow(1);
  driver_->Run();
  ZafWindowObject* range = driver_->Child("DOWNLOAD_WIN", "DOWNLOAD_RANGE_BUTT");
  ASSERT_NE(range, nullptr);
  EXPECT_TRUE(range->Disabled());
}

// Esc during a channel's transfer, and a transfer that the instrument cuts short: the
// download fails with its message and leaves no file; working on the site databases
// the window stays for another try.
TEST_F(DownloadWindowTest, StoppedOrCutShortLeavesNoFileAndSaysSo) {
  struct Case {
    const char* name;
    bool esc;
    int eotAtBlock;
    int code;
  } cases[] = {
      {"Esc", true, 0, RC_USER_ABORT},
      {"CutShort", false, 3, RC_TRANSFER_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSiteDatabase = 1;
    instsim::InstrumentOptions options;
    options.loggedDays = 1;
    Connect(options);
    std::unique_ptr<CutShort> cut;
    if (c.eotAtBlock) {
      cut = std::make_unique<CutShort>(*bench_->instrument, c.eotAtBlock);
      bench_->SetFront(cut.get());
    }
    // Esc once a channel's values are on their way.
    if (c.esc)
      bench_->ui.escWhen = [this] {
        return std::count(bench_->ui.gauges.begin(), bench_->ui.gauges.end(), 0) > 0 && bench_->ui.gauges.size() > 2;
      };
    ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
    EXPECT_EQ(Messages(), std::vector<std::string>{GetErrorText(c.code)});
    EXPECT_TRUE(FilesIn(data_).empty());
    EXPECT_EQ(Win("MERGE_NAME_WIN"), nullptr);
    EXPECT_NE(Win("DOWNLOAD_WIN"), nullptr);
    ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_CANCEL_BUTT"));
    EXPECT_EQ(Win("DOWNLOAD_WIN"), nullptr);
    bench_->SetFront(nullptr);
    bench_.reset();
  }
}

// The FlowLink copy is written beside the new file when that export is on.
TEST_F(DownloadWindowTest, FlowLinkCopyBesideTheNewFile) {
  ProgramSettings.flowLinkDumpEnabled = 1;
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  Connect(options);
  ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
  ProgramSettings.flowLinkDumpEnabled = 0;
  EXPECT_EQ(FilesIn(data_), (std::vector<std::string>{"05201405.123", "05201405.123.fl.csv"}));
  EXPECT_NE(testsupport::ReadFile(data_ + "/05201405.123.fl.csv").find("\r\nUnits,"), std::string::npos);
}

// A FlowLink copy that cannot be written is reported with its path and reason; the
// download stands and ends as it does without the export.
TEST_F(DownloadWindowTest, FlowLinkCopyThatCannotBeWrittenIsReported) {
  ProgramSettings.flowLinkDumpEnabled = 1;
  testsupport::MakeDirs(data_ + "/05201405.123.fl.csv");
  instsim::InstrumentOptions options;
  options.loggedDays = 1;
  Connect(options);
  ASSERT_TRUE(driver_->Click("DOWNLOAD_WIN", "DOWNLOAD_OK_BUTT"));
  ProgramSettings.flowLinkDumpEnabled = 0;
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR: Cannot create " + testsupport::Shown(data_) +
                                                      "/05201405.123.fl.csv\nIs a directory",
                                                  GetErrorText(0)}));
  EXPECT_EQ(FilesIn(data_), std::vector<std::string>{"05201405.123"});
  EXPECT_FALSE(LoadsClean(data_ + "/05201405.123").empty());
  EXPECT_EQ(Win("DOWNLOAD_WIN"), nullptr);
}

}  // namespace
