// Reading and sending the program through the real link, against the simulated
// instrument served on a fake line in virtual time.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ErrorCodes.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using instsim::InstrumentModel;
using instsim::InstrumentOptions;

std::string Packed(const ProgramImage& image) {
  std::array<uint8_t, kTemplateAreaSize> area{};
  EXPECT_EQ(image.Pack(area), RC_OK);
  const int size = PackedSize(image.revision);
  return std::string(reinterpret_cast<const char*>(area.data()), size_t(size));
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class InstrumentProgram : public ::testing::Test {
 protected:
  // Serves an instrument with these options on the line and opens the direct link to it.
  void Connect(InstrumentOptions options) {
    bench.Direct(options);
    ASSERT_EQ(bench.OpenDirect(), 0);
    ASSERT_NE(CurrentLink(), nullptr);
  }

  bool Sent(const std::string& text) const { return sent.find(text) != std::string::npos; }

  simbench::LinkBench bench;
  std::unique_ptr<InstrumentModel>& model = bench.model;
  // Everything the computer sends, as the instrument receives it.
  std::string& sent = bench.sent;
};

TEST_F(InstrumentProgram, LoadsTheInstrumentsProgramOfEitherRevision) {
  for (int revision : {1, 2}) {
    SCOPED_TRACE(revision);
    InstrumentOptions options;
    options.programRevision = revision;
    options.siteId = 31337;
    options.location = "SOUTH WEIR";
    options.serialNumber = "987";
    Connect(options);
    ProgramImage image;
    image.revision = 3 - revision;  // the load takes the instrument's revision
    EXPECT_EQ(image.Load(kProgramFromInstrument, {}), RC_OK);
    EXPECT_EQ(image.isLoaded, 1);
    EXPECT_EQ(image.revision, revision);
    EXPECT_EQ(image.SiteId, 31337);
    EXPECT_STREQ(image.SiteLocation, "SOUTH WEIR");
    EXPECT_STREQ(image.SerialNumber, "987");
    // Every byte the instrument sent is held: packing gives its program back.
    EXPECT_TRUE(testsupport::SameBytes(Bytes(model->Program().Bytes()), Packed(image)));
    EXPECT_EQ(sent.substr(0, 16), "?RPVER\n\r?RPALL\n\r");
    ClosePort();
    sent.clear();
  }
}

TEST_F(InstrumentProgram, RefusesAProgramItCannotRead) {
  struct Case {
    int instrumentRevision;
    int result;
  } cases[] = {{0, RC_RPALL_UNANSWERED}, {3, RC_NEEDS_NEWER_PROGRAM}, {7, RC_NEEDS_NEWER_PROGRAM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instrumentRevision);
    InstrumentOptions options;
    options.programRevision = c.instrumentRevision;
    Connect(options);
    ProgramImage image;
    image.isLoaded = 1;
    EXPECT_EQ(image.Load(kProgramFromInstrument, {}), c.result);
    EXPECT_EQ(image.isLoaded, 0);
    EXPECT_EQ(image.revision, c.instrumentRevision);
    // Refused before anything is transferred.
    EXPECT_TRUE(Sent("?RPVER"));
    EXPECT_FALSE(Sent("?RPALL"));
    ClosePort();
    sent.clear();
  }
}

TEST_F(InstrumentProgram, ALineDroppedDuringTheTransferFailsTheLoad) {
  Connect(InstrumentOptions{});
  instsim::FaultSwitches faults;
  faults.drop = instsim::LineDrop::kDsr;
  faults.afterCommands = 1;  // "?RPVER" is answered, then the line drops
  model->SetFaults(faults);
  ProgramImage image;
  EXPECT_EQ(image.Load(kProgramFromInstrument, {}), RC_NOT_CONNECTED);
  EXPECT_TRUE(Sent("?RPALL"));
  EXPECT_EQ(image.isLoaded, 0);
}

TEST_F(InstrumentProgram, SendsTheEditedProgramToTheInstrument) {
  Connect(InstrumentOptions{});
  ProgramImage image;
  ASSERT_EQ(image.Load(kProgramFromInstrument, {}), RC_OK);
  image.SiteId = 4711;
  std::strcpy(image.SiteLocation, "EAST CULVERT");
  image.LogInterval[3] = 5;
  sent.clear();

  EXPECT_EQ(image.Save(kProgramFromInstrument, {}), RC_OK);
  EXPECT_EQ(model->Program().SiteId(), 4711u);
  EXPECT_EQ(model->Program().SiteLocation(), "EAST CULVERT");
  EXPECT_EQ(model->Program().LogInterval(3), 5);
  EXPECT_TRUE(testsupport::SameBytes(Packed(image), Bytes(model->Program().Bytes())));
  EXPECT_TRUE(Sent("?RPTOYOU\r\nVER=0002\n\rLEN=00001788\n\rDONE\n\r"));
  EXPECT_EQ(image.isLoaded, 1);
  EXPECT_EQ(image.revision, 2);
}

TEST_F(InstrumentProgram, RefusesAnUploadOfAnotherRevision) {
  InstrumentOptions options;
  options.programRevision = 1;
  Connect(options);
  const std::string before = Bytes(model->Program().Bytes());
  ProgramImage image;  // revision 2
  image.SiteId = 4711;
  EXPECT_EQ(image.Save(kProgramFromInstrument, {}), RC_BAD_ARGUMENT);
  EXPECT_FALSE(Sent("?RPTOYOU"));
  EXPECT_EQ(Bytes(model->Program().Bytes()), before);

  // The same image in the instrument's revision goes through.
  image.revision = 1;
  EXPECT_EQ(image.Save(kProgramFromInstrument, {}), RC_OK);
  EXPECT_EQ(model->Program().SiteId(), 4711u);
}

// The program's announced length is not protected by the transfer: a length that is not
// the packed size of the instrument's revision is refused, whether a damaged digit makes
// it shorter (the program would be cut) or longer (the transfer's padding would be
// taken), and the image stays unloaded. The true length of either revision loads.
TEST_F(InstrumentProgram, RefusesAnAnnouncedLengthThatIsNotThePackedSize) {
  // Changes the length the instrument announces in its answer to "?RPALL".
  struct LengthEdit : instsim::SimInstrument {
    explicit LengthEdit(instsim::ModelInstrument& inner) : inner(inner) {}
    void Poll(std::string& reply) override { inner.Poll(reply); }
    void Disconnected() override { inner.Disconnected(); }
    void Received(const std::string& bytes, std::string& reply) override {
      std::string out;
      inner.Received(bytes, out);
      if (size_t at = out.find(from); !from.empty() && at != std::string::npos) out.replace(at, from.size(), to);
      reply += out;
    }
    instsim::ModelInstrument& inner;
    std::string from, to;
  };
  struct Case {
    int revision;
    const char* announced;
    int result;
  } cases[] = {{2, "LEN=1752", RC_TRANSFER_ERROR},
               {2, "LEN=1988", RC_TRANSFER_ERROR},
               {2, "LEN=1730", RC_TRANSFER_ERROR},
               {1, "LEN=1788", RC_TRANSFER_ERROR},
               {1, "LEN=1730", RC_OK},
               {2, "LEN=1788", RC_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.announced) + " for revision " + std::to_string(c.revision));
    InstrumentOptions options;
    options.programRevision = c.revision;
    Connect(options);
    LengthEdit edit(*bench.instrument);
    edit.from = "LEN=" + std::to_string(model->Program().Bytes().size());
    edit.to = c.announced;
    bench.SetFront(&edit);
    ProgramImage image;
    EXPECT_EQ(image.Load(kProgramFromInstrument, {}), c.result);
    EXPECT_EQ(image.isLoaded, c.result == RC_OK ? 1 : 0);
    if (c.result == RC_OK) {
      EXPECT_TRUE(testsupport::SameBytes(Bytes(model->Program().Bytes()), Packed(image)));
    }
    ClosePort();
    bench.SetFront(nullptr);
    sent.clear();
  }
}

}  // namespace
