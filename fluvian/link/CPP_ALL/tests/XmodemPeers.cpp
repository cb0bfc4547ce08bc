/*
 * Plays the far end of an XMODEM transfer on end 1 of a fake port pair, with faults switched on by
 * options. Sender::Step and Receiver::Step take what end 0 has written, move their state on by it
 * and inject the answer, so nothing here waits or keeps time. Frame builds the blocks for the one
 * and checks them for the other, and Noise can garble the sender's bytes on their way.
 */
#include "XmodemPeers.h"

namespace xpeer {

// Works bit by bit, high bit first, from a start value of 0 and with polynomial 0x1021:
// "123456789" gives 0x31C3.
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= uint16_t(c << 8);
    for (int b = 0; b < 8; ++b) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string Frame(int number, const std::string& data, bool crc) {
  std::string f;
  // Only a payload of exactly 128 bytes gets SOH, so a caller has to pad its data to 128 or 1024
  // first.
  f += data.size() == 128 ? SOH : STX;
  f += char(number & 0xFF);
  f += char(255 - (number & 0xFF));
  f += data;
  if (crc) {
    uint16_t c = Crc16(data);
    f += char(c >> 8);
    f += char(c & 0xFF);
  } else {
    unsigned sum = 0;
    for (unsigned char ch : data) sum += ch;
    f += char(sum & 0xFF);
  }
  return f;
}

void Noise::Apply(std::string& bytes) {
  std::uniform_real_distribution<double> chance(0.0, 100.0);
  std::uniform_int_distribution<int> bit(0, 7);
  for (char& c : bytes) {
    // Each start garbles burst_ bytes, so the chance of a start is divided by it: 1 per cent with
    // bursts of 32 starts one at 0.03125 per cent of the bytes.
    if (left_ == 0 && chance(rng_) < percent_ / burst_) left_ = burst_;
    if (left_ > 0) {
      --left_;
      c = char(c ^ (1 << bit(rng_)));
      ++corrupted;
    }
  }
  left_ = 0;  // a burst is over before the line's next turn
}

Sender::Sender(platform::FakePortPair& pair, std::string data, SenderOptions options)
    : pair_(pair), data_(std::move(data)), o_(options), zeroPending_(options.blockZero) {
  // Rounded up: 5000 bytes in blocks of 1024 make 5. No data makes 0, and EOT then takes the place
  // of block 1.
  blocks_ = int((data_.size() + size_t(o_.blockSize) - 1) / size_t(o_.blockSize));
}

void Sender::Put(std::string bytes) {
  if (o_.noise) o_.noise->Apply(bytes);
  pair_.Inject(0, bytes);
}

void Sender::SendCurrent() {
  if (zeroPending_) {
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 9 bytes with it, then 8.
    std::string header(
        "data.bin\0"
        "1024 0 0",
        17);
    header.resize(128, '\0');
    Put(Frame(0, header, true));
    return;
  }
  if (block_ > blocks_ || (o_.eotAt > 0 && block_ >= o_.eotAt)) {
    Put(std::string(1, EOT));
    return;
  }
  if (block_ == o_.cancelAt) {
    Put(std::string{CAN, CAN});
    done = true;
    return;
  }
  // The negative number keeps this mark apart from the one that badCrcBlock puts into the same
  // set.
  if (block_ == o_.singleCanAt && !corrupted_.count(-block_)) {
    corrupted_.insert(-block_);
    Put(std::string(1, CAN));
  }
  std::string chunk = data_.substr(size_t(block_ - 1) * size_t(o_.blockSize), size_t(o_.blockSize));
  chunk.resize(size_t(o_.blockSize), 0x1A);
  std::string f = Frame(block_, chunk, crc_);
  if (block_ == o_.badCrcBlock && !corrupted_.count(block_)) {
    corrupted_.insert(block_);
    f.back() = char(f.back() ^ 0x5A);
  }
  ++blocksSent;
  Put(f);
}

void Sender::Step() {
  if (done || o_.silent) return;
  std::string replies = pair_.TakeWritten(0);
  for (char c : replies) {
    if (!started_) {
      if (c == 'C' && !o_.ignoreC) {
        started_ = true;
        crc_ = true;
      } else if (c == NAK) {
        started_ = true;
        crc_ = false;
      } else {
        continue;
      }
      SendCurrent();
      continue;
    }
    if (c == ACK) {
      if (zeroPending_) {
        // A batch sender waits for a new start character after block 0.
        zeroPending_ = false;
        started_ = false;
        continue;
      }
      if (block_ > blocks_) {
        done = true;
        return;
      }
      // The ACK of the first copy is answered with the same block; the ACK of the second moves on.
      if (block_ == o_.duplicateAfter && !duplicated_.count(block_)) {
        duplicated_.insert(block_);
        SendCurrent();
        continue;
      }
      ++block_;
      SendCurrent();
    } else if (c == NAK || c == 'C') {
      SendCurrent();
    } else if (c == CAN) {
      done = true;
      return;
    } else {
      SendCurrent();  // a reply garbled on the line
    }
  }
}

Receiver::Receiver(platform::FakePortPair& pair, ReceiverOptions options) : pair_(pair), o_(options) {}

void Receiver::Step() {
  if (done) return;
  if (!started_) {
    started_ = true;
    pair_.Inject(0, std::string(1, o_.checksumOnly ? NAK : 'C'));
    return;
  }
  in_ += pair_.TakeWritten(0);
  while (!in_.empty() && !done) {
    char h = in_[0];
    if (h == EOT) {
      in_.erase(0, 1);
      ++eots;
      if (o_.dropFirstEotAck && eots == 1) continue;
      pair_.Inject(0, std::string(1, ACK));
      done = true;
      return;
    }
    if (h != SOH && h != STX) {
      if (h == CAN) done = true;
      in_.erase(0, 1);
      continue;
    }
    size_t size = h == SOH ? 128 : 1024;
    size_t need = 3 + size + (o_.checksumOnly ? 1 : 2);
    if (in_.size() < need) return;
    std::string frame = in_.substr(0, need);
    in_.erase(0, need);
    int number = uint8_t(frame[1]);
    std::string payload = frame.substr(3, size);
    // Building the frame anew from its number and payload tests header, complement and check in
    // one comparison.
    bool ok = Frame(number, payload, !o_.checksumOnly) == frame;
    if (expected_ == o_.cancelAt) {
      pair_.Inject(0, std::string{CAN, CAN});
      done = true;
      return;
    }
    if (expected_ == o_.nakOnce && !nakked_.count(expected_)) {
      nakked_.insert(expected_);
      pair_.Inject(0, std::string(1, NAK));
      continue;
    }
    if (!ok) {
      pair_.Inject(0, std::string(1, NAK));
      continue;
    }
    // A repeated block is acknowledged below but not stored; the mask lets number 0 stand for
    // block 256.
    if (number == (expected_ & 0xFF)) {
      data += payload;
      headers += h;
      numbers += char(number);
      ++expected_;
    }
    pair_.Inject(0, std::string(1, ACK));
  }
}

}  // namespace xpeer
