#pragma once
// Whole-file transfers over a PortStream: the progress monitor, the abstract transfer
// and the buffered transfer that the protocols build on.
#include <cstdint>
#include <memory>
#include <string>

#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"
#include "fluvian/link/CPP_ALL/TRANSFER/FileEngine.h"
#include "fluvian/link/CPP_ALL/TRANSFER/TransferErrors.h"

class TransferMonitor {
 public:
  virtual ~TransferMonitor() = default;
  virtual int Reset(uint32_t direction);
  // Called at every abort check with the current status; returns it.
  virtual int Update(int status) { return status; }
  virtual void Message(const std::string&) {}
  // Non-zero asks the transfer to stop with that value as its status.
  virtual int CheckAbort() { return 0; }
  virtual void Hook() {}

  static const char* const kBlockCheckNames[5];

  uint32_t direction = 0;  // 0 receive, 1 send
  uint32_t protocol = 0;   // 0 XMODEM, 1 YMODEM (1024-byte blocks)
  uint32_t blockCheckKind = 0;
  std::string fileName = "<None>";
  uint32_t fileCount = 0;
  uint32_t fileSize = 0;
  int32_t fileDate = -1;
  uint32_t blockNumberByte = 0;
  uint32_t blockNumber = 0;
  uint32_t blockSize = 0;
  uint32_t checkValue = 0;
  uint32_t bytesDone = 0;
  int32_t status = 0;
  uint32_t totalErrors = 0;
  uint32_t consecutiveErrors = 0;
};

class FileTransfer {
 public:
  FileTransfer(PortStream* stream, TransferMonitor* monitor);
  virtual ~FileTransfer();
  FileTransfer(const FileTransfer&) = delete;
  FileTransfer& operator=(const FileTransfer&) = delete;

  virtual int Send(const char* filePattern) = 0;
  virtual int Receive(const char* fileName) = 0;
  // Uses the caller's engine (not owned): 1, or 0 for none.
  virtual int SetFileEngine(FileEngine* engine);
  virtual void SetCarrierCheck(bool on) { carrierCheck_ = on; }

  TransferMonitor* Monitor() const { return monitor_; }

 protected:
  bool ownsEngine_ = true;
  bool fileOpen_ = false;
  bool carrierCheck_ = false;
  PortStream* stream_;
  ::LineControl* control_;
  TransferMonitor* monitor_;
  std::unique_ptr<TransferMonitor> ownMonitor_;
  FileEngine* engine_ = nullptr;
  std::unique_ptr<FileEngine> ownEngine_;
};

class BufferedTransfer : public FileTransfer {
 public:
  using FileTransfer::FileTransfer;

  virtual int Allocate();
  int WriteChar(uint8_t byte);
  int WriteBuffer(const uint8_t* buffer, int count);
  int OpenFile();
  int CheckAbort();
  void Finish();
  int Drain();
  void Message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static std::string BaseName(const std::string& path);

 protected:
  // A run's cancel sequence goes out once, however many ways lead to Finish.
  bool cancelSent_ = false;
  // The block buffer, made by the protocol class.
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_ = 0;

 private:
  // The text of the last message, kept so that a message a block costs no allocation.
  std::string messageText_;
};
