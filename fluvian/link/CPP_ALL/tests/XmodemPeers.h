#pragma once
// Scripted XMODEM peers on end 1 of a fake pair. They run on the wait hook of end 0, so
// the transfer under test and its peer take turns on one thread in virtual time.
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "platform/serial/FakePort.h"

namespace xpeer {

constexpr char SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;

uint16_t Crc16(const std::string& data);
std::string Frame(int number, const std::string& data, bool crc);

// Line noise as it comes on a real line: hits that each garble a burst of bytes, about
// `percent` of all bytes in all (deterministic for a seed).
class Noise {
 public:
  Noise(double percent, uint32_t seed, int burst = 32) : percent_(percent), burst_(burst), rng_(seed) {}
  void Apply(std::string& bytes);
  int corrupted = 0;

 private:
  double percent_;
  int burst_;
  int left_ = 0;  // bytes of the current burst still to garble
  std::mt19937 rng_;
};

struct SenderOptions {
  int blockSize = 1024;
  bool ignoreC = false;     // answers only NAK, as a checksum-only sender
  bool silent = false;      // never sends anything
  int duplicateAfter = -1;  // sends this block once more after its ACK
  int badCrcBlock = -1;     // first copy of this block has a wrong check
  int cancelAt = -1;        // sends CAN CAN instead of this block
  int eotAt = -1;           // ends with EOT in place of this block and what follows
  int singleCanAt = -1;     // sends one CAN before this block
  bool blockZero = false;   // opens with a header block 0, as a batch sender
  Noise* noise = nullptr;
};

class Sender {
 public:
  Sender(platform::FakePortPair& pair, std::string data, SenderOptions options = {});
  void Step();  // the wait hook
  bool done = false;
  int blocksSent = 0;

 private:
  void SendCurrent();
  void Put(std::string bytes);
  platform::FakePortPair& pair_;
  std::string data_;
  SenderOptions o_;
  bool started_ = false;
  bool crc_ = true;
  int block_ = 1;  // the block being sent; past the end: EOT
  int blocks_;
  bool zeroPending_;
  std::set<int> duplicated_, corrupted_;
};

struct ReceiverOptions {
  bool checksumOnly = false;     // starts with NAK
  bool dropFirstEotAck = false;  // the ACK of the first EOT is lost
  int cancelAt = -1;             // answers CAN CAN to this block
  int nakOnce = -1;              // answers NAK to the first copy of this block
};

class Receiver {
 public:
  Receiver(platform::FakePortPair& pair, ReceiverOptions options = {});
  void Step();
  std::string data;     // the accepted blocks' data
  std::string headers;  // header byte of each accepted block
  std::string numbers;  // number byte of each accepted block
  int eots = 0;
  bool done = false;

 private:
  platform::FakePortPair& pair_;
  ReceiverOptions o_;
  bool started_ = false;
  std::string in_;
  int expected_ = 1;
  std::set<int> nakked_;
};

}  // namespace xpeer
