// The simulated instrument served on a fake line and talked to through the program's own
// port library and transfers, in virtual time.
#include <gtest/gtest.h>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/ReplyDecoders.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/ModelInstrument.h"
#include "tools/instsim/bench/SimBench.h"

namespace instsim {
namespace {

// The instrument on the bench's direct cable; the program's port and stream on COM1.
class ServedInstrument : public ::testing::Test {
 protected:
  // Sends a command as the program does and reads reply lines up to one holding marker.
  std::string Command(const std::string& command, const std::string& marker = "DONE") {
    stream.PurgeInput(0);
    stream.WriteLine(command.c_str(), command == "?RPTOYOU" ? -3 : -1);
    if (command != "?RPTOYOU") stream.WriteLine("\n\r", -1);
    std::string reply;
    char line[1024];
    for (int i = 0; i < 400; ++i) {
      int n = stream.ReadUntil(line, sizeof line - 1, '\r', 30000);
      if (n <= 0) break;
      reply.append(line, size_t(n));
      if (std::string(line, size_t(n)).find(marker) != std::string::npos) break;
    }
    return reply;
  }

  simbench::SimBench bench;
  InstrumentModel& model = bench.Direct(InstrumentOptions{});
  SerialPort port{0, 4096, 2048};
  PortStream stream{&port};
  TransferMonitor monitor;
};

TEST_F(ServedInstrument, AnswersCommandsOnTheLine) {
  std::string reply = Command("?WHO");
  ReplyBuffer b;
  ASSERT_EQ(ParseWhoField(b, WHO_MODEL, reply), 0) << reply;
  EXPECT_NE(b.Text().find("Q6A"), std::string::npos);
  EXPECT_EQ(bench.pair.ModemLines(0) & platform::kLineDsr, platform::kLineDsr);
}

TEST_F(ServedInstrument, SendsItsProgramByXmodem) {
  std::string reply = Command("?RPALL");
  ReplyBuffer len;
  ParseVersionOrLength(len, reply, 1);
  ASSERT_FALSE(len.Text().empty()) << reply;
  const std::vector<uint8_t>& program = model.Program().Bytes();
  ASSERT_EQ(std::stoul(len.Text()), program.size());
  std::string file = bench.dirs.Path("temp.tmp");
  DownloadTransfer rx(&stream, &monitor);
  ASSERT_EQ(rx.Receive(file.c_str()), 0);
  std::string got = testsupport::ReadFile(file);
  ASSERT_GE(got.size(), program.size());
  EXPECT_TRUE(testsupport::SameBytes(std::string(program.begin(), program.end()), got.substr(0, program.size())));
}

// The transfer faults: a stream that ends early with EOT leaves the receiver short of the
// announced length; a cancelled or damaged stream fails the receive.
TEST_F(ServedInstrument, TransferFaults) {
  struct Case {
    const char* name;
    TransferFault fault;
    bool received;  // the receiver ends with success (on bytes that fall short)
  } cases[] = {
      {"short", TransferFault::kShort, true},
      {"cancel", TransferFault::kCancel, false},
      {"damage", TransferFault::kDamage, false},
  };
  const size_t size = model.Program().Bytes().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench.instrument->SetTransferFault(c.fault);
    Command("?RPALL");
    std::string file = bench.dirs.Path(std::string(c.name) + ".tmp");
    DownloadTransfer rx(&stream, &monitor);
    const int rc = rx.Receive(file.c_str());
    EXPECT_EQ(rc == 0, c.received) << rc;
    if (c.received) {
      EXPECT_LT(testsupport::ReadFile(file).size(), size);
    }
    bench.Run(5000);
  }
  bench.instrument->SetTransferFault(TransferFault::kNone);
  Command("?RPALL");
  std::string file = bench.dirs.Path("whole.tmp");
  DownloadTransfer rx(&stream, &monitor);
  EXPECT_EQ(rx.Receive(file.c_str()), 0);
  EXPECT_GE(testsupport::ReadFile(file).size(), size);
}

// A since-last read with nothing new announces an empty block; a computer that does not
// take it and sends its next command gets that command answered.
TEST_F(ServedInstrument, AnUntakenBlockGivesWayToTheNextCommand) {
  const std::string memory = Command("?FAMEM");
  const size_t at = memory.find("ID=");
  ASSERT_NE(at, std::string::npos) << memory;
  const std::string id = std::to_string(std::atoi(memory.c_str() + at + 3));
  ASSERT_NE(Command("?FADATC=" + id).find("DONE"), std::string::npos);
  DownloadTransfer rx(&stream, &monitor);
  ASSERT_EQ(rx.Receive(bench.dirs.Path("all.tmp").c_str()), 0);
  bench.Run(2000);
  ASSERT_NE(Command("?LSTDATC=" + id).find("LSTDATC=" + id), std::string::npos);
  std::string reply = Command("?WHO");
  ReplyBuffer b;
  ASSERT_EQ(ParseWhoField(b, WHO_MODEL, reply), 0) << reply;
  EXPECT_NE(b.Text().find("Q6A"), std::string::npos);
}

TEST_F(ServedInstrument, TakesAnUploadedProgram) {
  PackedProgram changed = model.Program();
  changed.SetSiteId(4711);
  const std::vector<uint8_t>& bytes = changed.Bytes();
  std::string file = bench.dirs.Path("t.tmp");
  std::string padded(bytes.begin(), bytes.end());
  padded.resize((padded.size() + 1023) / 1024 * 1024, '\xFF');
  testsupport::WriteFile(file, padded);

  stream.PurgeInput(0);
  stream.WriteLine("?RPTOYOU", -3);
  ASSERT_EQ(stream.ReadChar(10000), 6);  // ACK
  char header[64];
  std::snprintf(header, sizeof header, "VER=%04d\n\rLEN=%08zu\n\rDONE\n\r", 2, bytes.size());
  stream.WriteLine(header, -1);
  stream.PurgeInput(0);  // as the program does: the first 'C' may be lost here
  UploadTransfer tx(&stream, &monitor);
  ASSERT_EQ(tx.SendFile(platform::FilePath(file)), 0);
  EXPECT_EQ(model.Program().SiteId(), 4711u);
}

TEST_F(ServedInstrument, EndlessReplyKeepsComing) {
  FaultSwitches f;
  f.reply = ReplyFault::kEndless;
  model.SetFaults(f);
  std::string reply = Command("?CURR", "never");
  EXPECT_GT(reply.size(), 15000u);  // 400 lines and still no end
}

}  // namespace
}  // namespace instsim
