/*
 * Carries what block protocols share: sending bytes with a time-out, opening and closing the file,
 * and ending a run. Progress, direction and result live in the monitor, whose status is 0 while a
 * run goes on and negative once it has failed. Allocate has to succeed before OpenFile, because it
 * supplies the engine that OpenFile uses. The waiting loops call CheckAbort between attempts; that
 * may call Finish, which closes the file and sends the cancel sequence through WriteBuffer.
 */
#include "fluvian/link/CPP_ALL/TRANSFER/Transfer.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/Clock.h"

namespace {
constexpr int kWriteCharTimeoutMs = 30000;
constexpr int kWriteBufferTimeoutMs = 60000;
constexpr uint8_t kCan = 0x18, kBackspace = 0x08;
}  // namespace

const char* const TransferMonitor::kBlockCheckNames[5] = {"Not Determined", "1 Byte Checksum", "2 Byte Checksum",
                                                          "16 bit CRC", "32 bit CRC"};

// Leaves protocol and blockCheckKind alone, since the protocol classes set those themselves. A
// fileDate of -1 means that no date is known, and Finish then does not stamp the file.
int TransferMonitor::Reset(uint32_t dir) {
  direction = dir;
  fileName = "<None>";
  fileDate = -1;
  fileCount = fileSize = blockNumberByte = blockNumber = blockSize = checkValue = bytesDone = 0;
  status = 0;
  totalErrors = consecutiveErrors = 0;
  return 0;
}

FileTransfer::FileTransfer(PortStream* stream, TransferMonitor* monitor)
    : stream_(stream), control_(stream ? stream->Control() : nullptr), monitor_(monitor) {
  if (!monitor_) {
    ownMonitor_ = std::make_unique<TransferMonitor>();
    monitor_ = ownMonitor_.get();
  }
}

FileTransfer::~FileTransfer() {
  if (fileOpen_ && engine_) engine_->Close();
}

// A null engine changes nothing and gives 0. Clearing ownsEngine_ keeps Allocate from making a
// disk engine; the caller's engine must outlive this object, whose destructor may still close a
// file through it.
int FileTransfer::SetFileEngine(FileEngine* engine) {
  if (!engine) return 0;
  engine_ = engine;
  ownEngine_.reset();
  ownsEngine_ = false;
  return 1;
}

int BufferedTransfer::Allocate() {
  if (!buffer_) {
    monitor_->status = XFER_ERR_NO_BUFFER;
    Message("Failed to allocate XFER buffer(s)");
    return 0;
  }
  if (!engine_) {
    if (ownsEngine_) {
      ownEngine_ = std::make_unique<DiskFileEngine>();
      engine_ = ownEngine_.get();
    }
    if (!engine_) {
      monitor_->status = XFER_ERR_NO_FILE_ENGINE;
      Message("File engine is not available");
      return 0;
    }
  }
  return 1;
}

void BufferedTransfer::Message(const char* format, ...) {
  char text[1025];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  messageText_.assign(text);
  monitor_->Message(messageText_);
}

// Gives the text after the last slash or backslash. A colon counts only when there is neither, so
// "A:b.txt" gives "b.txt" but "dir/a:b" gives "a:b".
std::string BufferedTransfer::BaseName(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  if (at == std::string::npos) at = path.find_last_of(':');
  return at == std::string::npos ? path : path.substr(at + 1);
}

int BufferedTransfer::WriteChar(uint8_t byte) {
  uint32_t start = platform::CurrentClock().TickCount();
  int reportMark = 25;
  for (;;) {
    int rc = stream_->WriteChar(byte);
    if (rc == 0) return 0;
    int elapsed = ElapsedSince(start);
    if (rc == COMM_ERR_WRITE_INCOMPLETE && elapsed >= kWriteCharTimeoutMs) {
      Message("Timeout error sending buffer");
      monitor_->status = XFER_ERR_WRITE_CHAR;
      return COMM_ERR_WRITE_INCOMPLETE;
    }
    if (CheckAbort()) return monitor_->status;
    if (int idle = stream_->Idle(); idle < 0) {
      monitor_->status = idle;
      return idle;
    }
    // Reports at falling five-second marks: just over 4 s in, 25999 ms / 1000 gives 25, which
    // meets the first mark and moves it to 20.
    int secondsLeft = (kWriteCharTimeoutMs - elapsed) / 1000;
    if (secondsLeft <= reportMark) {
      Message("%d sec left to WriteChar", secondsLeft);
      reportMark -= 5;
    }
  }
}

// Gives count when the first write takes everything, 0 when later writes finish the job and a
// negative code on failure, so callers test for a negative result.
int BufferedTransfer::WriteBuffer(const uint8_t* buffer, int count) {
  uint32_t start = platform::CurrentClock().TickCount();
  int reportMark = 55;
  if (CheckAbort()) return XFER_ERR_ABORTED;
  int done = stream_->Write(buffer, count);
  if (done < 0) done = 0;
  if (done >= count) return count;
  for (;;) {
    int before = done;
    // What the send queue takes now, in one call rather than byte by byte.
    int n = stream_->Write(buffer + done, count - done);
    if (n > 0) done += n;
    if (done >= count) return 0;
    int elapsed = ElapsedSince(start);
    // The limit applies only when this pass moved nothing, so a slow line that still takes bytes
    // may run past 60 s.
    if (done == before && elapsed >= kWriteBufferTimeoutMs) {
      Message("Timeout error sending buffer");
      monitor_->status = XFER_ERR_WRITE;
      return XFER_ERR_WRITE;
    }
    if (CheckAbort()) return XFER_ERR_ABORTED;
    if (int idle = stream_->Idle(); idle < 0) {
      monitor_->status = idle;
      return idle;
    }
    int secondsLeft = (kWriteBufferTimeoutMs - elapsed) / 1000;
    if (secondsLeft <= reportMark) {
      Message("%d sec to complete WriteBuffer", secondsLeft);
      reportMark -= 5;
    }
  }
}

int BufferedTransfer::OpenFile() {
  monitor_->bytesDone = 0;
  int rc;
  if (monitor_->direction == 0) {
    Message("Opening file %s", monitor_->fileName.c_str());
    rc = engine_->Open(monitor_->fileName, "ab");
  } else {
    monitor_->fileName = engine_->CurrentName();
    rc = engine_->Open(monitor_->fileName, "rb");
  }
  if (rc != 0) {
    monitor_->status = XFER_ERR_FILE_OPEN;
    Message("Failed to open file");
    Finish();
    return 0;
  }
  fileOpen_ = true;
  ++monitor_->fileCount;
  if (monitor_->direction == 1) {
    int64_t size = engine_->GetFileSize();
    monitor_->fileSize = size > 0 ? uint32_t(size) : 0;
  }
  return CheckAbort() ? 0 : 1;
}

int BufferedTransfer::CheckAbort() {
  monitor_->Update(monitor_->status);
  // Finish's own writes come back here with a negative status; returning 0 prevents a second
  // Finish and lets the cancel sequence out. Callers therefore have to test status as well.
  if (monitor_->status < 0) return 0;
  if (int stop = monitor_->CheckAbort(); stop != 0) {
    monitor_->status = stop;
    Message("Transfer aborted...");
    Finish();
    return 1;
  }
  if (carrierCheck_ && control_) {
    control_->ReadStatus();
    if (!control_->CarrierDetect()) {
      monitor_->status = XFER_ERR_CARRIER_LOST;
      Message("Transfer aborted...");
      Finish();
      return 1;
    }
  }
  return 0;
}

void BufferedTransfer::Finish() {
  if (fileOpen_) {
    if (monitor_->direction == 0 && monitor_->fileDate != -1) {
      engine_->DateFromSeconds(monitor_->fileDate);
      engine_->SetFileDate();
    }
    engine_->Close();
    fileOpen_ = false;
  }
  // Finish can run twice, from CheckAbort and again from the protocol; by then fileOpen_ is false
  // and cancelSent_ is true, so the second call does nothing.
  if (monitor_->status != 0 && !cancelSent_) {
    cancelSent_ = true;
    uint8_t cancel[20];
    for (int i = 0; i < 10; ++i) cancel[i] = kCan;
    for (int i = 10; i < 20; ++i) cancel[i] = kBackspace;
    // The status is already negative, so WriteBuffer's abort check lets it through.
    WriteBuffer(cancel, 20);
    SleepWithIdle(stream_, 1000);
    while (stream_->ReadChar(55) >= 0) {
    }
  }
}

// Discards input until a full second passes without a byte; 0 means that CheckAbort ended the
// transfer.
int BufferedTransfer::Drain() {
  for (;;) {
    if (CheckAbort()) return 0;
    while (stream_->Port()->ReadChar() >= 0) {
    }
    if (stream_->ReadChar(1000) < 0) return 1;
  }
}
