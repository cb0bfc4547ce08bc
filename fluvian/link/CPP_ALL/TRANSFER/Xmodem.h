#pragma once
// XMODEM receiver and sender, with 1024-byte blocks as in YMODEM but never a header
// block 0: transfers start at block 1 and end with EOT.
#include <functional>

#include "fluvian/link/CPP_ALL/TRANSFER/Transfer.h"
#include "platform/system/PathText.h"

class Checksum {
 public:
  virtual ~Checksum() = default;
  virtual uint32_t Compute(const uint8_t* buffer, size_t length, uint32_t seed) const;
  virtual int Width() const { return 8; }
};

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR.
class Crc16 : public Checksum {
 public:
  uint32_t Compute(const uint8_t* buffer, size_t length, uint32_t seed) const override;
  int Width() const override { return 16; }
};

// Set by the callers before a receive: where this transfer's part of the activity
// gauge starts, how much of it this transfer covers (percent) and how many blocks are
// expected (0 = unknown).
extern int32_t TransferGaugeBase;
extern int32_t TransferGaugeSpan;
extern int32_t TransferGaugeBlocks;
// Installed by the shell: shows a gauge percentage while an activity window is up.
void SetTransferGaugeHook(std::function<void(int percent)> hook);

class XmodemTransfer : public BufferedTransfer {
 public:
  XmodemTransfer(PortStream* stream, TransferMonitor* monitor);

  // Sends the first file that a pattern list finds.
  int Send(const char* filePattern) override;
  // Sends exactly the file at `path`, whatever characters it holds.
  int SendFile(const platform::FilePath& path);
  int Receive(const char* fileName) override;
  int Allocate() override;
  // 0 only when every one of totalBytes arrived; an EOT before that gives
  // XFER_ERR_INCOMPLETE. Padding past the total is dropped.
  virtual int ReceiveKnownSize(const char* fileName, uint32_t totalBytes);

  bool CrcMode() const { return crcMode_; }
  // The sender's wait for the start character and for each answer.
  uint32_t timeoutMs = 10000;

 private:
  enum class Header { kData, kEot };
  int ReceiveFile(const char* fileName, int64_t total);
  int SendSearch(const char* spec, uint32_t searchFlags);
  void RestoreCrc();
  void FallBackToChecksum();
  bool SendStart();
  bool ReadBlock(Header& header);
  bool ReadBytes(uint8_t* into, int count, int gapMs);
  int ReadControl(int timeoutMs);
  bool NakDrainRetry();
  void CountError();
  void ReadNextBlock();
  int WaitStartChar();
  int WaitAnswer();
  void DrainQuiet(int quietMs);

  std::unique_ptr<Checksum> check_;
  bool crcMode_ = true;
  int lastControl_ = -1;
};

class YmodemTransfer : public XmodemTransfer {
 public:
  YmodemTransfer(PortStream* stream, TransferMonitor* monitor);
};

class DownloadTransfer : public YmodemTransfer {
 public:
  using YmodemTransfer::YmodemTransfer;
};

class UploadTransfer : public YmodemTransfer {
 public:
  using YmodemTransfer::YmodemTransfer;
};
