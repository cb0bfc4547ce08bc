// The XMODEM receiver over any bytes from the sender, known size and unknown: it must
// never crash, and 0 from a known-size receive means every announced byte arrived.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzPeer.h"
#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "platform/system/Clock.h"

namespace {

// The received file, in memory.
class MemoryEngine : public FileEngine {
 public:
  std::string data;
  int BeginSearch(const char*, uint32_t) override { return 0; }
  int Open(const std::string&, const std::string&) override {
    open_ = true;
    return 0;
  }
  int Close() override {
    open_ = false;
    return 0;
  }
  int Seek(int64_t, int) override { return 0; }
  int64_t Position() override { return int64_t(data.size()); }
  int SetFileDate() override { return 0; }
  int DateFromFile() override { return 0; }
  int64_t GetFileSize() override { return int64_t(data.size()); }
  int FindNext() override { return 0; }
  long Write(const uint8_t* buffer, long count) override {
    if (!open_ || count <= 0) return 0;
    data.append(reinterpret_cast<const char*>(buffer), size_t(count));
    return count;
  }
  long Read(uint8_t*, long) override { return 0; }
  int WriteByte(uint8_t byte) override {
    data += char(byte);
    return 0;
  }
  int ReadByte() override { return -1; }
  int Flush() override { return 0; }
  std::string CurrentName() const override { return "in.bin"; }

 private:
  bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // First bytes: the form (known size or not) and the announced size.
  const bool known = data[0] & 1;
  const uint32_t total = uint32_t(data[1]) | uint32_t(data[2] & 0x3F) << 8;
  FuzzSerial serial;
  {
    SerialPort port(0, 4096, 2048);
    PortStream stream(&port);
    FuzzPeer peer(serial.pair, data + 3, size - 3);
    MemoryEngine file;
    TransferMonitor monitor;
    DownloadTransfer rx(&stream, &monitor);
    rx.SetFileEngine(&file);
    int rc = known ? rx.ReceiveKnownSize("in.bin", total) : rx.Receive("in.bin");
    if (rc == 0 && known && file.data.size() != total) std::abort();
    if (rc == 0 && !known && file.data.size() % 128 != 0) std::abort();
    if (file.data.size() > (known ? total : size)) std::abort();
  }
  return 0;
}
