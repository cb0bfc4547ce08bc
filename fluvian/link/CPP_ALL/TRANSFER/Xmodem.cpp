/*
 * Runs XMODEM-style transfers in both directions over the shared buffer, monitor and file engine.
 * Receiving asks for data with a start character, lets ReadBlock repeat until it holds a good
 * block or EOT, then acknowledges and stores the block in ReceiveFile. Sending waits for the
 * receiver's start character, which settles CRC or checksum mode, then alternates ReadNextBlock, a
 * frame write and WaitAnswer until EOT is acknowledged. Helpers end a run by setting the monitor's
 * status. The members crcMode_, check_ and blockCheckKind must change together, and lastControl_
 * lets two CAN bytes count as a cancel.
 */
#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fluvian/link/IoLog.h"
#include "platform/system/Clock.h"

int32_t TransferGaugeBase = 0;
int32_t TransferGaugeSpan = 0;
int32_t TransferGaugeBlocks = 0;

namespace {

constexpr uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18, CRC_START = 'C';
constexpr int kHeaderWaitMs = 5000;
constexpr int kDataGapMs = 4000;
constexpr int kByteWaitMs = 5000;
constexpr int kStepMs = 1000;
constexpr int kFrameOverhead = 5;  // header, number, complement, two check bytes
// Some receivers clear their input right after asking for a block again; a block sent
// back at once can be lost in that clear, costing the receiver's time-out. Before a
// block goes again the sender pauses this long (on a real line the block's own travel
// time does the same). An acknowledged block is followed at once by the next.
constexpr int kAnswerSettleMs = 1;

// The function-local static is built on the first call, so a hook can be installed even while
// other files' globals are still being initialised.
std::function<void(int)>& GaugeHook() {
  static std::function<void(int)> hook;
  return hook;
}

// Entry i is the CRC register after byte i alone has been shifted through. For i = 1, 0x0100
// reaches 0x8000 after seven shifts, and the eighth drops the top bit and XORs in the polynomial,
// giving 0x1021.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = uint16_t(i << 8);
    for (int b = 0; b < 8; ++b) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    t[size_t(i)] = crc;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();

void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogF(const char* format, ...) {
  if (!IoLogIsOpen()) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  IoLogText(text);
}

}  // namespace

void SetTransferGaugeHook(std::function<void(int)> hook) { GaugeHook() = std::move(hook); }

// Keeps the sum modulo 256: bytes 0xFF and 0x02 add up to 0x101 and give 0x01.
uint32_t Checksum::Compute(const uint8_t* buffer, size_t length, uint32_t seed) const {
  uint32_t sum = seed;
  for (size_t i = 0; i < length; ++i) sum += buffer[i];
  return sum & 0xFF;
}

// Takes a byte per step: the register's high byte XOR the data byte picks the table entry. With
// seed 0 the single byte 0x01 picks entry 1 and gives 0x1021.
uint32_t Crc16::Compute(const uint8_t* buffer, size_t length, uint32_t seed) const {
  uint16_t crc = uint16_t(seed);
  for (size_t i = 0; i < length; ++i) crc = uint16_t((crc << 8) ^ kCrcTable[((crc >> 8) ^ buffer[i]) & 0xFF]);
  return crc;
}

XmodemTransfer::XmodemTransfer(PortStream* stream, TransferMonitor* monitor)
    : BufferedTransfer(stream, monitor), check_(std::make_unique<Crc16>()) {
  monitor_->protocol = 0;
  monitor_->blockCheckKind = 3;
  // Room for the largest frame, 1024 + 5 = 1029 bytes. The sender fills all of it in CRC mode; the
  // receiver stores only data and check bytes, from offset 0.
  bufferSize_ = 1024 + kFrameOverhead;
  buffer_.reset(new uint8_t[bufferSize_]);
}

YmodemTransfer::YmodemTransfer(PortStream* stream, TransferMonitor* monitor) : XmodemTransfer(stream, monitor) {
  monitor_->protocol = 1;
}

int XmodemTransfer::Allocate() {
  int ok = BufferedTransfer::Allocate();
  // Forgets the last control byte of an earlier run, so that an old CAN cannot pair with the first
  // CAN of this one.
  lastControl_ = -1;
  return ok;
}

// An earlier run on the same object may have fallen back to the checksum, so each run starts by
// putting the CRC back.
void XmodemTransfer::RestoreCrc() {
  if (!crcMode_) {
    check_ = std::make_unique<Crc16>();
    crcMode_ = true;
  }
  monitor_->blockCheckKind = 3;
}

void XmodemTransfer::FallBackToChecksum() {
  check_ = std::make_unique<Checksum>();
  crcMode_ = false;
  monitor_->blockCheckKind = 1;
}

void XmodemTransfer::CountError() {
  ++monitor_->totalErrors;
  ++monitor_->consecutiveErrors;
}

// Asks for the expected block. 'C' also tells the sender to use the CRC, so it is sent only while
// block 1 is awaited in CRC mode; from block 2 on, or in checksum mode, the request is NAK. On
// false the status is set.
bool XmodemTransfer::SendStart() {
  uint8_t c = monitor_->blockNumber < 2 && crcMode_ ? CRC_START : NAK;
  if (BufferedTransfer::WriteChar(c) != 0) {
    if (monitor_->status == 0) monitor_->status = XFER_ERR_START;
    return false;
  }
  return true;
}

// The next byte within timeoutMs, -802 on silence; any other negative ends the
// transfer with it as the status.
int XmodemTransfer::ReadControl(int timeoutMs) {
  int c = stream_->ReadChar(timeoutMs);
  if (c < 0 && c != COMM_ERR_TIMEOUT && monitor_->status == 0) monitor_->status = c;
  return c;
}

void XmodemTransfer::DrainQuiet(int quietMs) {
  while (stream_->ReadChar(quietMs) >= 0) {
  }
}

// The gap limit restarts with every chunk that arrives, so the whole read may take longer than
// gapMs. False with status still 0 means that the line went quiet and the block can be asked for
// again; a non-zero status means that the transfer is over.
bool XmodemTransfer::ReadBytes(uint8_t* into, int count, int gapMs) {
  ComLink* port = stream_->Port();
  uint32_t last = platform::CurrentClock().TickCount();
  int got = 0;
  while (got < count) {
    int n = port->Read(into + got, count - got);
    if (n > 0) {
      got += n;
      last = platform::CurrentClock().TickCount();
      continue;
    }
    const int32_t quiet = ElapsedSince(last);
    if (quiet >= gapMs) return false;
    port->LimitNextWait(gapMs - quiet);
    if (int idle = stream_->Idle(); idle < 0) {
      if (monitor_->status == 0) monitor_->status = idle;
      return false;
    }
  }
  return true;
}

// Serves blocks that broke off or had a bad number pair, before their check bytes could be tested.
// False means that the transfer is over, with the status set.
bool XmodemTransfer::NakDrainRetry() {
  if (!SendStart()) return false;
  if (!Drain()) return false;
  CountError();
  return true;
}

// Returns true with a checked block at the start of buffer_ or with EOT, and false once the
// transfer is over, with the status set. Damaged, repeated and out-of-turn blocks are dealt with
// inside the loop. A good block is not acknowledged here: ReceiveFile does that and also clears
// consecutiveErrors.
bool XmodemTransfer::ReadBlock(Header& header) {
  uint8_t* data = buffer_.get();
  for (;;) {
    if (monitor_->status != 0) return false;
    if (monitor_->consecutiveErrors > 9) {
      monitor_->status = XFER_ERR_TOO_MANY_ERRORS;
      return false;
    }
    if (CheckAbort()) return false;

    // Block 1 gets a single 5 s wait, so that the request is repeated sooner while the sender may
    // not have started; later blocks get two waits, 10 s in all.
    int tries = monitor_->blockNumber == 1 ? 1 : 2;
    int c = COMM_ERR_TIMEOUT;
    for (int t = 0; t < tries; ++t) {
      c = ReadControl(kHeaderWaitMs);
      if (c >= 0 || monitor_->status != 0) break;
      if (t + 1 < tries && CheckAbort()) return false;
    }
    if (monitor_->status != 0) return false;

    bool silence = c < 0;
    // One CAN may be line noise, so it is treated as silence and remembered in lastControl_. Only
    // a CAN that follows another as the next header byte cancels the transfer.
    if (c == CAN) {
      if (lastControl_ == CAN) {
        monitor_->status = XFER_ERR_CANCELLED;
        return false;
      }
      silence = true;
    } else if (c >= 0 && c != SOH && c != STX && c != EOT) {
      // An unknown byte is probably from the middle of a block. Reading on until the line is quiet
      // keeps the block's remaining bytes from being taken for headers.
      DrainQuiet(kHeaderWaitMs);
      silence = true;
    }
    if (c >= 0) lastControl_ = c;
    if (silence) {
      CountError();
      // The first two failures for block 1 ask again with 'C'. The third switches to the checksum,
      // so the SendStart below sends NAK, which suits a sender without CRC support.
      if (monitor_->consecutiveErrors > 2 && monitor_->blockNumber == 1 && crcMode_ && monitor_->protocol <= 1)
        FallBackToChecksum();
      if (!SendStart()) return false;
      if (monitor_->consecutiveErrors > 9) {
        monitor_->status = XFER_ERR_TIMEOUT;
        return false;
      }
      continue;
    }
    if (c == EOT) {
      header = Header::kEot;
      return true;
    }
    monitor_->blockSize = c == SOH ? 128 : 1024;
    int size = int(monitor_->blockSize);

    int number = ReadControl(kByteWaitMs);
    int complement = number >= 0 ? ReadControl(kByteWaitMs) : -1;
    if (monitor_->status != 0) return false;
    // The two bytes must add up to 255: number 5 needs complement 250. Otherwise neither can be
    // relied on to tell which block this is.
    if (number < 0 || complement < 0 || number != 255 - complement) {
      if (!NakDrainRetry()) return false;
      continue;
    }
    // The data and its check bytes in one read: they follow each other on the line.
    if (!ReadBytes(data, size + (crcMode_ ? 2 : 1), kDataGapMs)) {
      if (monitor_->status != 0 || !NakDrainRetry()) return false;
      continue;
    }
    const uint8_t* checkBytes = data + size;
    monitor_->blockNumberByte = uint32_t(number);
    // Only the low byte travels, so numbers wrap: while block 256 is awaited, expected is 0 and
    // previous is 255.
    uint32_t expected = monitor_->blockNumber & 0xFF;
    uint32_t previous = (monitor_->blockNumber - 1) & 0xFF;
    // The previous block again means that the sender missed its ACK. It has to be acknowledged
    // once more or the sender would keep repeating it, but it is not handed on, because its data
    // has already been delivered.
    if (uint32_t(number) == previous) {
      if (BufferedTransfer::WriteChar(ACK) != 0) {
        if (monitor_->status == 0) monitor_->status = XFER_ERR_ACK;
        return false;
      }
      CountError();
      Message("Duplicate block %d", int(monitor_->blockNumber));
      continue;
    }
    if (uint32_t(number) != expected) {
      if (!SendStart()) return false;
      CountError();
      Message("Bad block number waiting for number %d", int(monitor_->blockNumber));
      continue;
    }
    // The CRC arrives high byte first, matching the order in which SendSearch writes it.
    uint32_t received = crcMode_ ? (uint32_t(checkBytes[0]) << 8 | checkBytes[1]) : checkBytes[0];
    uint32_t computed = check_->Compute(data, size_t(size), 0);
    monitor_->checkValue = received;
    if (received != computed) {
      if (!SendStart()) return false;
      CountError();
      Message("Bad checksum value on block number %d", int(monitor_->blockNumber));
      continue;
    }
    Message("Read %d byte block %d", size, int(monitor_->blockNumber));
    // From here blockNumber names the next block, which is why ReceiveFile subtracts 1 to name the
    // one just read.
    ++monitor_->blockNumber;
    header = Header::kData;
    return true;
  }
}

int XmodemTransfer::Receive(const char* fileName) { return ReceiveFile(fileName, -1); }

int XmodemTransfer::ReceiveKnownSize(const char* fileName, uint32_t totalBytes) {
  return ReceiveFile(fileName, int64_t(totalBytes));
}

// A negative total means that the size is unknown: EOT then ends the file wherever it comes and
// the padding of the last block is kept. With a known total, the data is cut to that length.
int XmodemTransfer::ReceiveFile(const char* fileName, int64_t total) {
  monitor_->Reset(0);
  cancelSent_ = false;
  monitor_->fileName = fileName ? fileName : "";
  if (!Allocate()) return monitor_->status;
  engine_->BeginSearch(fileName, 0);
  RestoreCrc();
  stream_->PurgeInput(0);

  monitor_->totalErrors = 0;
  monitor_->blockNumber = 1;
  monitor_->bytesDone = 0;
  if (total < 0)
    LogF("Starting XModem Receive File - Unknown size");
  else
    LogF("Starting XModem Receive File - Total Bytes: %d", int(total));

  if (!OpenFile()) {
    LogF("Failed to open disk file");
    return monitor_->status;
  }
  if (!SendStart()) {
    LogF("Failed to start xfer (send NAK)");
    Finish();
    return monitor_->status;
  }
  for (;;) {
    Header header;
    if (!ReadBlock(header)) {
      LogF("Failed to receive block: %d", int(monitor_->blockNumber));
      break;
    }
    if (GaugeHook()) {
      // With base 10, span 40 and 8 blocks expected, the gauge shows 10 + 40 * 5 / 8 = 35 after
      // the fourth block, since blockNumber is then already 5.
      double fraction = TransferGaugeBlocks == 0 ? 0.0 : double(monitor_->blockNumber) / TransferGaugeBlocks;
      GaugeHook()(int(TransferGaugeBase + TransferGaugeSpan * fraction));
    }
    if (header == Header::kEot) {
      // A transfer of known size is complete only with every announced byte: an early
      // EOT (the sender giving up, or line noise that looks like one) is a failure, not
      // a shorter file. It is not acknowledged; the cancel sequence ends the sender.
      if (total >= 0 && int64_t(monitor_->bytesDone) < total) {
        monitor_->status = XFER_ERR_INCOMPLETE;
        LogF("End of Xfer after %u of %d bytes, receive terminated", unsigned(monitor_->bytesDone), int(total));
        Message("Transfer ended after %u of %d bytes", unsigned(monitor_->bytesDone), int(total));
        break;
      }
      // Every block is in the file before the end is acknowledged.
      if (engine_->Flush() != 0) {
        monitor_->status = XFER_ERR_FILE_WRITE;
        LogF("Failed to write data to disk file");
        break;
      }
      // The file is complete and flushed by now, so the result of this last ACK does not affect
      // the status.
      stream_->WriteChar(ACK);
      LogF("End of Xfer");
      break;
    }
    int64_t size = monitor_->blockSize;
    // Cuts off padding: with a total of 1000 and 896 bytes done, a 128-byte block counts as 104. A
    // block wholly past the total counts as 0.
    if (total >= 0 && monitor_->bytesDone + size > total) size = std::max<int64_t>(0, total - monitor_->bytesDone);
    uint32_t blockNo = monitor_->blockNumber - 1;
    LogF("Received block#: %d, Size:%d, Bytes: %d to %d", int(blockNo), int(size), int(monitor_->bytesDone),
         int(monitor_->bytesDone + size - 1));
    IoLogBlock(buffer_.get(), int(size));
    // The block is acknowledged before it is stored, so the sender's next block is on
    // its way meanwhile; a block that cannot be stored still ends the transfer.
    if (BufferedTransfer::WriteChar(ACK) != 0) {
      if (monitor_->status == 0) monitor_->status = XFER_ERR_ACK;
      LogF("Block received - failed to send ACK, receive terminated");
      break;
    }
    if (engine_->Write(buffer_.get(), long(size)) != long(size)) {
      monitor_->status = XFER_ERR_FILE_WRITE;
      LogF("Failed to write data to disk file");
      break;
    }
    monitor_->bytesDone += uint32_t(size);
    LogF("Block received successfully");
    // Cleared only after the block is stored, so the limit in ReadBlock counts failures since the
    // last good block, while totalErrors keeps growing.
    monitor_->consecutiveErrors = 0;
  }
  Finish();
  return monitor_->status;
}

// Loads the next block at offset 3, leaving room for the frame header in front of it. A blockSize
// of 0 afterwards tells SendSearch that the data has ended. bytesDone moves on when the block is
// read, not when it is acknowledged.
void XmodemTransfer::ReadNextBlock() {
  uint8_t* data = buffer_.get() + 3;
  uint32_t remaining = monitor_->fileSize > monitor_->bytesDone ? monitor_->fileSize - monitor_->bytesDone : 0;
  // Up to 896 bytes fit in seven short blocks, which need less padding than a long one. A YMODEM
  // file of 1900 bytes goes as one 1024-byte block, then the remaining 876 bytes as seven of 128,
  // the last holding 108 bytes and 20 zeros.
  uint32_t size = monitor_->protocol == 1 && remaining > 896 ? 1024 : 128;
  long n = engine_->Read(data, long(size));
  if (n <= 0) {
    monitor_->blockSize = 0;
    return;
  }
  // Blocks have a fixed length, so a short read is filled with zeros; this also clears what the
  // previous block left in the buffer.
  if (n < long(size)) std::memset(data + n, 0, size_t(long(size) - n));
  monitor_->blockSize = size;
  monitor_->blockNumberByte = monitor_->blockNumber & 0xFF;
  ++monitor_->blockNumber;
  monitor_->bytesDone += uint32_t(n);
}

// 1: started; 0: the transfer ended (status set).
int XmodemTransfer::WaitStartChar() {
  for (;;) {
    int c = COMM_ERR_TIMEOUT;
    // Waits in steps of at most a second, so that CheckAbort runs during a long time-out.
    for (uint32_t waited = 0; waited < timeoutMs; waited += kStepMs) {
      c = ReadControl(int(std::min<uint32_t>(kStepMs, timeoutMs - waited)));
      if (c >= 0 || monitor_->status != 0) break;
      if (CheckAbort()) return 0;
    }
    if (monitor_->status != 0) return 0;
    // NAK as the start character asks for the one-byte checksum, so the mode has to change before
    // the first frame is built.
    if (c == NAK) {
      lastControl_ = c;
      if (crcMode_) {
        Message("Falling back to checksum mode");
        FallBackToChecksum();
      }
      return 1;
    }
    if (c == CRC_START && crcMode_) {
      lastControl_ = c;
      return 1;
    }
    if (c == CAN) {
      if (lastControl_ == CAN) {
        Message("Remote end sent cancel code");
        monitor_->status = XFER_ERR_CANCELLED;
        return 0;
      }
      lastControl_ = c;
    } else if (c >= 0) {
      lastControl_ = c;
      DrainQuiet(kStepMs);
    }
    // Silence, stray bytes and a single CAN each use up one of ten rounds. The count carries on
    // into WaitAnswer, which shares totalErrors and its limit.
    if (++monitor_->totalErrors >= 10) {
      monitor_->status = XFER_ERR_TIMEOUT;
      return 0;
    }
  }
}

// ACK, or -1 to send again, or -2 when the transfer ended (status set).
int XmodemTransfer::WaitAnswer() {
  // An answer already waiting means the block is through.
  while (stream_->OutputCount() > 0 && stream_->InputCount() == 0) {
    if (CheckAbort()) return -2;
    if (int idle = stream_->Idle(); idle < 0) {
      monitor_->status = idle;
      return -2;
    }
  }
  int c = COMM_ERR_TIMEOUT;
  for (uint32_t waited = 0; waited < timeoutMs; waited += kStepMs) {
    c = ReadControl(int(std::min<uint32_t>(kStepMs, timeoutMs - waited)));
    if (c >= 0 || monitor_->status != 0) break;
    if (CheckAbort()) return -2;
  }
  if (monitor_->status != 0) return -2;
  if (c == ACK) {
    lastControl_ = c;
    // An ACK clears only the consecutive count; totalErrors, which limits the sender, keeps adding
    // up over the whole run.
    monitor_->consecutiveErrors = 0;
    return ACK;
  }
  if (c == CAN && lastControl_ == CAN) {
    monitor_->status = XFER_ERR_CANCELLED;
    return -2;
  }
  if (c >= 0) {
    lastControl_ = c;
    // After a stray byte the line is read until quiet, so that the rest of the noise is not taken
    // as the answer to the repeated block. NAK and CAN are clear answers and need no such wait.
    if (c != NAK && c != CAN) DrainQuiet(kStepMs);
  }
  if (++monitor_->totalErrors >= 10) {
    Message("Exceeded maximum error count");
    monitor_->status = XFER_ERR_TOO_MANY_ERRORS;
    return -2;
  }
  // Only a received answer needs the pause; after silence the whole time-out has already passed.
  if (c >= 0) {
    if (int idle = SleepWithIdle(stream_, kAnswerSettleMs); idle < 0) {
      monitor_->status = idle;
      return -2;
    }
  }
  return -1;
}

int XmodemTransfer::Send(const char* filePattern) { return SendSearch(filePattern, 0); }

int XmodemTransfer::SendFile(const platform::FilePath& path) {
  return SendSearch(path.c_str(), FileEngine::kSearchOnePath);
}

int XmodemTransfer::SendSearch(const char* spec, uint32_t searchFlags) {
  monitor_->Reset(1);
  cancelSent_ = false;
  if (!Allocate()) return monitor_->status;
  engine_->BeginSearch(spec, searchFlags);
  RestoreCrc();
  if (!engine_->FindNext()) {
    // Finish runs while the status is still 0, so no cancel sequence goes out when there is no
    // file to send.
    Finish();
    monitor_->status = XFER_ERR_NO_FILE;
    return monitor_->status;
  }
  stream_->PurgeInput(0);
  monitor_->blockNumber = 1;
  if (!OpenFile()) return monitor_->status;

  if (WaitStartChar()) {
    ReadNextBlock();
    if (monitor_->blockSize == 0) {
      monitor_->status = XFER_ERR_NOTHING_TO_SEND;
    } else {
      uint8_t* frame = buffer_.get();
      for (;;) {
        // A blockSize of 0 after the first block means that the file is used up. It stays 0, so an
        // unanswered EOT is sent again on the next pass.
        bool eot = monitor_->blockSize == 0;
        if (eot) {
          Message("File transmission complete");
          if (BufferedTransfer::WriteChar(EOT) != 0) {
            if (monitor_->status == 0) monitor_->status = XFER_ERR_EOT;
            break;
          }
        } else {
          Message("Sending block %d", int(monitor_->blockNumber - 1));
          uint32_t size = monitor_->blockSize;
          frame[0] = size == 128 ? SOH : STX;
          frame[1] = uint8_t(monitor_->blockNumberByte);
          frame[2] = uint8_t(255 - monitor_->blockNumberByte);
          // The check covers only the data, not the three header bytes, just as ReadBlock computes
          // it.
          uint32_t check = check_->Compute(frame + 3, size, 0);
          monitor_->checkValue = check;
          int length = int(size) + 3;
          if (crcMode_) {
            frame[length++] = uint8_t(check >> 8);
            frame[length++] = uint8_t(check);
          } else {
            frame[length++] = uint8_t(check);
          }
          int rc = WriteBuffer(frame, length);
          if (rc < 0) {
            if (monitor_->status == 0) monitor_->status = rc == XFER_ERR_ABORTED ? rc : XFER_ERR_WRITE;
            break;
          }
        }
        int answer = WaitAnswer();
        if (answer == -2) break;
        // Only an ACK loads the next block. After -1 the buffer, blockSize and blockNumberByte are
        // unchanged, so the next pass sends the same block under the same number.
        if (answer == ACK) {
          if (eot) break;
          ReadNextBlock();
        }
      }
    }
  }
  Finish();
  return monitor_->status;
}
