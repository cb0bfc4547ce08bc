#pragma once
// A simulated instrument model behind a serial line: cuts the computer's bytes into
// command lines, carries out the model's answers, and moves the XMODEM transfers that
// the answers ask for (the instrument sends program and channel data, and receives an
// uploaded program). The transfers are driven by the bytes that arrive, so the model
// works behind the modem simulator as well as on a direct line.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/instrument/CallingInstrument.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LineAssembler.h"

namespace instsim {

// Faults of the instrument's sending side: the stream ends with EOT where its last block
// belongs (short), is cancelled with CAN CAN there, or every block arrives damaged (its
// check bytes wrong, so the receiver asks again until one side gives up).
enum class TransferFault { kNone, kShort, kCancel, kDamage };

// The sending side of XMODEM: 1024-byte blocks with CRC-16 when the receiver starts with
// 'C', 128-byte blocks with a checksum when it starts with NAK.
class XmodemBlockSender {
 public:
  void Start(std::string data, TransferFault fault = TransferFault::kNone);
  bool Active() const { return state_ != State::kIdle; }
  // No receiver has asked for the first block yet.
  bool WaitingForStart() const { return state_ == State::kWaitStart; }
  // Consumes the receiver's answers; what goes out is appended to out.
  void Feed(const std::string& in, std::string& out);

 private:
  enum class State { kIdle, kWaitStart, kWaitAck, kWaitEotAck };
  std::string Frame() const;
  // The frame due now, or the fault that takes its place.
  void SendBlock(std::string& out);
  State state_ = State::kIdle;
  TransferFault fault_ = TransferFault::kNone;
  std::string data_;
  size_t pos_ = 0;
  size_t blockSize_ = 1024;
  bool crc_ = true;
  uint8_t block_ = 1;
  int retries_ = 0;
  int cans_ = 0;
};

// The receiving side: asks with 'C' (again every few seconds until the sender starts),
// takes 128- and 1024-byte blocks with CRC-16, and ends at EOT.
class XmodemBlockReceiver {
 public:
  void Start(std::string& out);
  bool Active() const { return active_; }
  // Consumes the sender's bytes; returns true when the transfer has ended (Complete()
  // tells how).
  bool Feed(const std::string& in, std::string& out);
  void Poll(std::string& out);
  bool Complete() const { return complete_; }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  bool active_ = false, complete_ = false, started_ = false;
  std::string buffer_;
  std::vector<uint8_t> data_;
  uint8_t expected_ = 1;
  uint32_t askedAt_ = 0;
};

class ModelInstrument : public SimInstrument {
 public:
  explicit ModelInstrument(InstrumentModel& model) : model_(model) {}
  void Received(const std::string& bytes, std::string& reply) override;
  void Poll(std::string& reply) override;
  void Disconnected() override;
  // A line drop the last answer asked for (taken once).
  LineDrop TakeDrop();
  // The fault every later transfer from the instrument carries.
  void SetTransferFault(TransferFault fault) { transferFault_ = fault; }

 private:
  void Run(std::string& reply);
  InstrumentModel& model_;
  LineAssembler lines_;
  std::deque<ReplyStep> steps_;
  XmodemBlockSender sender_;
  XmodemBlockReceiver receiver_;
  std::string repeat_;
  LineDrop drop_ = LineDrop::kNone;
  TransferFault transferFault_ = TransferFault::kNone;
};

// An instrument on a direct cable: DSR on while it is powered; a requested DSR drop
// lowers it. Pump() serves whatever the computer has sent. The line may reach the
// instrument through a front that watches or changes the exchange (front defaults to
// the instrument itself).
class DirectInstrumentServer {
 public:
  DirectInstrumentServer(SimLine& line, ModelInstrument& instrument)
      : DirectInstrumentServer(line, instrument, instrument) {}
  DirectInstrumentServer(SimLine& line, SimInstrument& front, ModelInstrument& instrument);
  void Pump();

 private:
  SimLine& line_;
  SimInstrument& front_;
  ModelInstrument& instrument_;
};

// An instrument that has called the computer: once connected it carries out the steps of
// its call in order (send, wait for what it expects to hear, hang up).
class CallingInstrumentSim : public SimInstrument {
 public:
  explicit CallingInstrumentSim(std::vector<CallStep> steps) : steps_(std::move(steps)) {}
  void Connected(std::string& reply) override { Run(reply); }
  void Received(const std::string& bytes, std::string& reply) override;
  // The call has reached its hang-up step (taken once).
  bool TakeHangUp();
  bool Finished() const { return next_ >= steps_.size(); }

 private:
  void Run(std::string& reply);
  std::vector<CallStep> steps_;
  size_t next_ = 0;
  std::string heard_;
  bool hangUp_ = false;
};

// One step of an instrument behind the modem: the modem serves the line, and a line drop
// the instrument asked for hangs the call up from the far end.
void PollBehindModem(HayesModemSim& modem, ModelInstrument& instrument);

}  // namespace instsim
