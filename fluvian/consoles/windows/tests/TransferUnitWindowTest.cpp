// The data transfer unit windows over the simulated PDX-I and PDX-II: the cells listed
// and described, the ticked cells downloaded into site files, Esc stopping the run.
#include <algorithm>
#include <cstdio>

#include "fluvian/consoles/tests/ConsoleTestSupport.h"
#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/TransferUnitWindow.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using instsim::Model;

LayoutContract FamilyContract(const TransferUnitFamily& family) {
  const std::string prefix = family.layout;
  static std::vector<std::string> names;  // the contract keeps pointers to the names
  names.reserve(64);
  LayoutContract contract{family.layout, "ZafWindow", {}, TransferUnitWindow::Texts(family)};
  for (int n = 1; n <= family.cells; ++n) {
    char name[48];
    std::snprintf(name, sizeof name, "%s_CELL%02d", family.layout, n);
    names.push_back(name);
    contract.children.push_back({names.back().c_str(), "ZafButton"});
  }
  names.push_back(prefix + "_CELLINFO");
  contract.children.push_back({names.back().c_str(), "ZafVtList"});
  names.push_back(prefix + "_OK");
  contract.children.push_back({names.back().c_str(), "ZafButton", EV_OK});
  names.push_back(prefix + "_CANCEL");
  contract.children.push_back({names.back().c_str(), "ZafButton", EV_CANCEL});
  return contract;
}

TEST(TransferUnitLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) {
  for (const TransferUnitFamily* family : {&kPdxIFamily, &kPdxIIFamily}) {
    LayoutContract contract = FamilyContract(*family);
    contract.layout = family == &kPdxIFamily ? "RP_PDXI_WIN" : "RP_PDXII_WIN";
    ExpectLayoutContracts(std::span<const LayoutContract>(&contract, 1));
  }
}

class TransferUnitWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(UseDataDir(dirs_, data_));
    BindConsoleServices(AppServices().consoles);
  }
  void TearDown() override {
    driver_.reset();
    bench_.reset();
    ShellTest::TearDown();
  }

  // The unit on the cable with these cells, the link open and the unit's window open.
  void Open(Model model, std::vector<int> cells) {
    bench_ = std::make_unique<simbench::LinkBench>();
    instsim::InstrumentOptions options;
    options.model = model;
    options.cells = std::move(cells);
    bench_->Direct(options);
    driver_ = std::make_unique<testsupport::WindowDriver>(&bench_->clock);
    ASSERT_EQ(bench_->OpenDirect(), 0);
    bench_->TakeSent();
    AppServices().consoles.openTransferUnitWindow(model == Model::kPdxI ? 2 : 3);
    driver_->Run();
    window_ = model == Model::kPdxI ? "RP_PDXI_WIN" : "RP_PDXII_WIN";
    prefix_ = model == Model::kPdxI ? "RP_PDXI" : "RP_PDXII";
    ASSERT_NE(zafWindowManager->GetObject(window_), nullptr);
  }
  ZafWindowObject* Cell(int n) {
    char name[48];
    std::snprintf(name, sizeof name, "%s_CELL%02d", prefix_.c_str(), n);
    return driver_->Child(window_, name);
  }
  std::vector<std::string> InfoLines() {
    std::vector<std::string> out;
    auto* list = dynamic_cast<ZafVtList*>(driver_->Child(window_, prefix_ + "_CELLINFO"));
    for (int i = 0; list && i < list->Count(); ++i) out.push_back(list->Row(i)->Text());
    return out;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : bench_->messages.shown) texts.push_back(m.text);
    return texts;
  }
  std::string CellText(int n) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s #%d", LangText(343), n);
    return text;
  }

  std::string data_, window_, prefix_;
  std::unique_ptr<simbench::LinkBench> bench_;
  std::unique_ptr<testsupport::WindowDriver> driver_;
};

// Occupied cells are ticked and described in order; empty ones read <tom> and cannot be
// ticked. OK downloads each ticked cell into a site file named after the cell's data and
// serial number that loads without warnings.
TEST_F(TransferUnitWindowTest, CellsListedDescribedAndDownloaded) {
  for (Model model : {Model::kPdxI, Model::kPdxII}) {
    SCOPED_TRACE(instsim::ModelName(model));
    Open(model, {2, 5});
    const int cells = model == Model::kPdxI ? 9 : 20;
    for (int n = 1; n <= cells; ++n) {
      ZafWindowObject* box = Cell(n);
      ASSERT_NE(box, nullptr) << n;
      const bool held = n == 2 || n == 5;
      EXPECT_EQ(box->Selected(), held) << n;
      EXPECT_EQ(box->Disabled(), !held) << n;
      EXPECT_EQ(box->Text(), held ? CellText(n) : std::string("<") + LangText(344) + ">") << n;
    }
    const std::vector<std::string> info = InfoLines();
    const auto second = std::find(info.begin(), info.end(), CellText(5) + ":");
    ASSERT_GE(info.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(info.begin(), info.begin() + 3),
              (std::vector<std::string>{"=========", CellText(2) + ":", "========="}));
    ASSERT_NE(second, info.end());
    EXPECT_GT(second - info.begin(), 3);  // cell 2's channel labels come between
    for (const std::string& line : info) EXPECT_LE(line.size(), 54u);

    ASSERT_TRUE(driver_->Click(window_, prefix_ + "_OK"));
    EXPECT_EQ(Messages(), std::vector<std::string>{LangText(321)});
    const std::vector<std::string> files = FilesIn(data_);
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> extensions;
    for (const std::string& f : files) {
      extensions.push_back(f.substr(f.find('.') + 1));
      SiteFile site;
      EXPECT_TRUE(site.Load(platform::FilePath(data_ + "/" + f))) << f;
      EXPECT_EQ(site.LastValidationSeverity(), 0) << f;
      std::remove((data_ + "/" + f).c_str());
    }
    std::sort(extensions.begin(), extensions.end());
    EXPECT_EQ(extensions, (std::vector<std::string>{"202", "205"}));

    ASSERT_TRUE(driver_->Click(window_, prefix_ + "_CANCEL"));
    EXPECT_EQ(zafWindowManager->GetObject(window_), nullptr);
    EXPECT_EQ(CurrentLink(), nullptr);  // the return button closes the link
    bench_.reset();
  }
}

// Esc during the third of five ticked cells: the cells after it are not tried, and the
// one summary names the stopped cell.
TEST_F(TransferUnitWindowTest, EscStopsAfterTheCellItInterrupts) {
  Open(Model::kPdxII, {1, 2, 3, 4, 5});
  bench_->TakeSent();
  bench_->ui.escWhen = [this] { return bench_->sent.find("?CELL03") != std::string::npos; };
  ASSERT_TRUE(driver_->Click(window_, prefix_ + "_OK"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"All data downloaded successfully except for the following:\n   " +
                                                 CellText(3) + ": " + GetErrorText(RC_USER_ABORT) + "\n"});
  EXPECT_EQ(bench_->sent.find("?CELL04"), std::string::npos);
  EXPECT_EQ(FilesIn(data_).size(), 2u);
}

// Every ticked cell fails: the summary says that nothing was downloaded.
TEST_F(TransferUnitWindowTest, WhenEveryCellFailsTheSummarySaysNothingWasDownloaded) {
  Open(Model::kPdxII, {1, 2});
  instsim::FaultSwitches silent;
  silent.reply = instsim::ReplyFault::kSilent;
  bench_->model->SetFaults(silent);
  ASSERT_TRUE(driver_->Click(window_, prefix_ + "_OK"));
  const std::string failure = GetErrorText(RC_NO_RESPONSE);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No data was downloaded:\n   " + CellText(1) + ": " + failure +
                                                 "\n   " + CellText(2) + ": " + failure + "\n"});
  EXPECT_TRUE(FilesIn(data_).empty());
}

// A unit without cells: every box empty and disabled, OK is done at once.
TEST_F(TransferUnitWindowTest, NoCells) {
  Open(Model::kPdxI, {99});
  for (int n = 1; n <= 9; ++n) EXPECT_TRUE(Cell(n)->Disabled()) << n;
  EXPECT_TRUE(InfoLines().empty());
  ASSERT_TRUE(driver_->Click(window_, prefix_ + "_OK"));
  EXPECT_EQ(Messages(), std::vector<std::string>{LangText(321)});
  EXPECT_TRUE(FilesIn(data_).empty());
}

}  // namespace
