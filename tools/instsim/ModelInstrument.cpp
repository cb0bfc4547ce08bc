/*
 * Plays an instrument's side of a serial exchange: command lines go to a model, whose answer comes
 * back as steps that Run() works through in order. Text goes straight into the reply, while a
 * transfer step hands the line to the XMODEM sender or receiver and holds later steps back until
 * it ends. Received() therefore offers bytes to a running transfer first and to the command lines
 * only when none is left. CallingInstrumentSim follows a fixed script instead of a model.
 */
#include "tools/instsim/ModelInstrument.h"

#include "platform/system/Clock.h"

namespace instsim {
namespace {

constexpr char kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;
constexpr char kPad = 0x1A;

// XMODEM's CRC: polynomial 0x1021, starting value 0, high bit first. It covers the payload alone,
// padding included, so the receiver checks the block number separately by its complement.
uint16_t Crc16(const char* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint16_t(uint8_t(p[i])) << 8;
    for (int b = 0; b < 8; ++b) crc = crc & 0x8000 ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

}  // namespace

void XmodemBlockSender::Start(std::string data, TransferFault fault) {
  data_ = std::move(data);
  fault_ = fault;
  pos_ = 0;
  block_ = 1;
  retries_ = 0;
  cans_ = 0;
  state_ = State::kWaitStart;
}

// Builds the block at pos_ without changing any state, so a repeat request gets the same bytes
// again. A short last piece is filled up: 1500 bytes in 1024-byte blocks leave 476 for the second,
// followed by 548 pad bytes.
std::string XmodemBlockSender::Frame() const {
  std::string payload = data_.substr(pos_, blockSize_);
  payload.resize(blockSize_, kPad);
  std::string f;
  f += blockSize_ == 1024 ? kStx : kSoh;
  f += char(block_);
  f += char(255 - block_);
  f += payload;
  if (crc_) {
    uint16_t c = Crc16(payload.data(), payload.size());
    f += char(c >> 8);
    f += char(c & 0xFF);
  } else {
    uint8_t sum = 0;
    for (char ch : payload) sum = uint8_t(sum + uint8_t(ch));
    f += char(sum);
  }
  // Applied after the check bytes are computed; XOR with a non-zero value guarantees that the last
  // one is wrong.
  if (fault_ == TransferFault::kDamage) f.back() = char(f.back() ^ 0x5A);
  return f;
}

void XmodemBlockSender::SendBlock(std::string& out) {
  const bool last = pos_ + blockSize_ >= data_.size();
  if (last && fault_ == TransferFault::kShort) {
    state_ = State::kWaitEotAck;
    out += kEot;
  } else if (last && fault_ == TransferFault::kCancel) {
    state_ = State::kIdle;
    out += std::string(2, kCan);
  } else {
    out += Frame();
  }
}

void XmodemBlockSender::Feed(const std::string& in, std::string& out) {
  for (char ch : in) {
    if (state_ == State::kIdle) return;
    // Two CANs in a row end the transfer, even when they arrive in separate calls; any other byte
    // between them restarts the count.
    if (ch == kCan) {
      if (++cans_ >= 2) state_ = State::kIdle;
      continue;
    }
    cans_ = 0;
    switch (state_) {
      case State::kWaitStart:
        if (ch == 'C' || ch == kNak) {
          crc_ = ch == 'C';
          blockSize_ = crc_ ? 1024 : 128;
          // Set before SendBlock(), which may replace it with kWaitEotAck or kIdle when a fault
          // takes the last block's place. Empty data has no block to send and goes straight to
          // EOT.
          state_ = data_.empty() ? State::kWaitEotAck : State::kWaitAck;
          if (data_.empty())
            out += kEot;
          else
            SendBlock(out);
        }
        break;
      case State::kWaitAck:
        if (ch == kAck) {
          retries_ = 0;
          pos_ += blockSize_;
          ++block_;
          if (pos_ >= data_.size()) {
            state_ = State::kWaitEotAck;
            out += kEot;
          } else {
            SendBlock(out);
          }
        } else if (ch == kNak || (ch == 'C' && pos_ == 0)) {
          // A 'C' asks for a repeat only at the first block, where the receiver may still be
          // calling for a start. Ten repeats are sent for one block; the eleventh request cancels
          // the transfer.
          if (++retries_ > 10) {
            out += std::string(2, kCan);
            state_ = State::kIdle;
          } else {
            out += Frame();
          }
        }
        break;
      case State::kWaitEotAck:
        if (ch == kAck)
          state_ = State::kIdle;
        else if (ch == kNak)
          out += kEot;
        break;
      case State::kIdle:
        break;
    }
  }
}

void XmodemBlockReceiver::Start(std::string& out) {
  active_ = true;
  complete_ = false;
  started_ = false;
  buffer_.clear();
  data_.clear();
  expected_ = 1;
  askedAt_ = platform::CurrentClock().TickCount();
  out += 'C';
}

void XmodemBlockReceiver::Poll(std::string& out) {
  // The sender may have cleared its input after our first 'C': ask again until it starts.
  if (!active_ || started_) return;
  uint32_t now = platform::CurrentClock().TickCount();
  // Unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFF00 to
  // 0x00000B00 is 3072 ticks, so 'C' goes out again.
  if (now - askedAt_ >= 3000) {
    askedAt_ = now;
    out += 'C';
  }
}

bool XmodemBlockReceiver::Feed(const std::string& in, std::string& out) {
  if (!active_) return false;
  buffer_ += in;
  while (!buffer_.empty()) {
    char head = buffer_[0];
    if (head == kEot) {
      out += kAck;
      active_ = false;
      complete_ = true;
      return true;
    }
    if (head == kCan) {
      if (buffer_.size() < 2) return false;
      if (buffer_[1] == kCan) {
        active_ = false;
        return true;
      }
      buffer_.erase(0, 1);
      continue;
    }
    if (head != kSoh && head != kStx) {
      buffer_.erase(0, 1);  // line noise between blocks
      continue;
    }
    size_t size = head == kStx ? 1024 : 128;
    // Wait for the whole frame, 133 or 1029 bytes, which may come in over several calls; buffer_
    // keeps the part received so far.
    if (buffer_.size() < 3 + size + 2) return false;
    started_ = true;
    uint8_t number = uint8_t(buffer_[1]), complement = uint8_t(buffer_[2]);
    const char* payload = buffer_.data() + 3;
    uint16_t crc = uint16_t(uint8_t(buffer_[3 + size]) << 8 | uint8_t(buffer_[4 + size]));
    bool good = uint8_t(number + complement) == 255 && Crc16(payload, size) == crc;
    if (good && number == expected_) {
      data_.insert(data_.end(), payload, payload + size);
      ++expected_;
      out += kAck;
    } else if (good && uint8_t(number + 1) == expected_) {
      out += kAck;  // a block sent again after a lost ACK
    } else {
      out += kNak;
    }
    // payload points into buffer_, so the frame is removed only after its bytes are copied.
    buffer_.erase(0, 3 + size + 2);
  }
  return false;
}

void ModelInstrument::Received(const std::string& bytes, std::string& reply) {
  // A transfer takes its answers one byte at a time: the computer's next command can
  // arrive in the same read as the last ACK, and belongs to the command lines.
  size_t used = 0;
  // A computer that sends a command instead of asking for the announced block (it found
  // nothing to receive) has given the transfer up: so does the instrument, and the rest
  // of that reply goes with it.
  if (sender_.WaitingForStart() && !bytes.empty() && bytes[0] == '?') {
    sender_ = XmodemBlockSender();
    steps_.clear();
  }
  while (sender_.Active() && used < bytes.size()) {
    sender_.Feed(bytes.substr(used++, 1), reply);
    // Run() may start another send, in which case the loop goes on feeding it from the same bytes.
    if (!sender_.Active()) Run(reply);
  }
  if (used == bytes.size() && used > 0) return;
  const std::string rest = bytes.substr(used);
  if (receiver_.Active()) {
    if (receiver_.Feed(rest, reply)) {
      // A cancelled upload is not given to the model, but the steps queued behind it still run.
      if (receiver_.Complete()) model_.AcceptUpload(receiver_.Data());
      Run(reply);
    }
    return;
  }
  for (std::string line : lines_.Feed(rest)) {
    // A command starts at its '?': bytes left on the line from an earlier exchange (the
    // end of a transfer) do not belong to it.
    if (size_t q = line.find('?'); q != std::string::npos && q > 0) line.erase(0, q);
    repeat_.clear();
    Response r = model_.HandleLine(line);
    if (r.drop != LineDrop::kNone) {
      drop_ = r.drop;
      continue;
    }
    for (auto& step : r.steps) steps_.push_back(std::move(step));
    Run(reply);
  }
}

// Stops after the step that starts a transfer; Received() calls it again when that transfer ends.
// With text, block, text queued, the first text goes out and the second waits until the sender is
// idle.
void ModelInstrument::Run(std::string& reply) {
  while (!steps_.empty() && !sender_.Active() && !receiver_.Active()) {
    ReplyStep step = std::move(steps_.front());
    steps_.pop_front();
    switch (step.kind) {
      case ReplyStep::Kind::kText:
        reply += step.bytes;
        break;
      case ReplyStep::Kind::kSendBlock:
        sender_.Start(std::move(step.bytes), transferFault_);
        break;
      case ReplyStep::Kind::kReceiveUpload:
        receiver_.Start(reply);
        break;
      case ReplyStep::Kind::kRepeatLine:
        repeat_ = std::move(step.bytes);
        break;
    }
  }
}

void ModelInstrument::Poll(std::string& reply) {
  receiver_.Poll(reply);
  // An endless reply: a bounded burst per poll, so the computer sees it keep coming.
  if (!repeat_.empty() && reply.size() < 4096) reply += repeat_;
}

void ModelInstrument::Disconnected() {
  steps_.clear();
  repeat_.clear();
  sender_ = XmodemBlockSender();
  receiver_ = XmodemBlockReceiver();
}

LineDrop ModelInstrument::TakeDrop() {
  LineDrop d = drop_;
  drop_ = LineDrop::kNone;
  return d;
}

DirectInstrumentServer::DirectInstrumentServer(SimLine& line, SimInstrument& front, ModelInstrument& instrument)
    : line_(line), front_(front), instrument_(instrument) {
  line_.SetDsr(true);
  line_.SetCarrier(true);
}

void DirectInstrumentServer::Pump() {
  uint8_t buf[4096];
  std::string in, out;
  size_t n;
  while ((n = line_.Read(buf, sizeof buf)) > 0) in.append(reinterpret_cast<char*>(buf), n);
  if (!in.empty()) front_.Received(in, out);
  front_.Poll(out);
  // The drop is asked of the instrument itself, since a front has no such call. DSR falls before
  // this round's output is written.
  if (instrument_.TakeDrop() != LineDrop::kNone) line_.SetDsr(false);
  if (!out.empty()) line_.Write(out);
}

void PollBehindModem(HayesModemSim& modem, ModelInstrument& instrument) {
  modem.Poll();
  if (instrument.TakeDrop() != LineDrop::kNone) modem.RemoteHangUp();
}

void CallingInstrumentSim::Received(const std::string& bytes, std::string& reply) {
  heard_ += bytes;
  Run(reply);
}

// Carries out steps until an expected text has not been heard yet; later bytes resume at that
// step. A match uses up everything through its end, so with "abOKcd" heard, expecting "OK" leaves
// "cd" for later steps.
void CallingInstrumentSim::Run(std::string& reply) {
  while (next_ < steps_.size()) {
    const CallStep& s = steps_[next_];
    if (s.kind == CallStep::Kind::kExpect) {
      const size_t at = heard_.find(s.bytes);
      if (at == std::string::npos) return;
      heard_.erase(0, at + s.bytes.size());
    } else if (s.kind == CallStep::Kind::kSend) {
      reply += s.bytes;
    } else {
      hangUp_ = true;
    }
    ++next_;
  }
}

bool CallingInstrumentSim::TakeHangUp() {
  const bool h = hangUp_;
  hangUp_ = false;
  return h;
}

}  // namespace instsim
