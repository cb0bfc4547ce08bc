/*
 * Drives one serial port through platform::SerialDevice. Setup claims the port index, opens the
 * device and gives it its starting settings; later settings calls keep a stored copy, from which
 * the queries answer. Received bytes pass through rxBuf_, and Write sends as much as the send
 * limit and the device allow. When a write falls short it leaves the reason in two flags, from
 * which the next Idle chooses how to wait. Line errors gather in lineErrors_ until GetLineStatus
 * reports and clears them. Failure codes also stay in lastError_, which a later success does not
 * reset.
 */
#include "fluvian/link/CPP_ALL/COMLINK/ComLink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/serial/PortMap.h"
#include "platform/system/Clock.h"
#include "platform/system/GuardedSecret.h"

namespace {

// Open counts per port index, shared by every port object of the process.
std::map<uint32_t, uint16_t>& OpenCounts() {
  // Created on the first call, so a port object built during static initialization finds it ready.
  static std::map<uint32_t, uint16_t> counts;
  return counts;
}

// The bit values that ReadModemStatus returns and that ModemStatus takes as its mask.
constexpr uint32_t kMsCts = 0x10, kMsDsr = 0x20, kMsRing = 0x40, kMsRlsd = 0x80;

// The poll step of an Idle that was given no limit: short enough to keep latency low,
// long enough not to spin.
constexpr uint32_t kPollMs = 10;
// The longest single wait of a limited Idle. The wait ends as soon as input (or the
// user's input, in the GUI) comes; the modem lines, which the descriptor cannot show, are
// looked at again at least this often.
constexpr uint32_t kLongestWaitMs = 1000;
// The poll step while a write that fell short waits for the send queue to drain.
constexpr uint32_t kDrainPollMs = 2;

// Gives the place of a line in the packed record: field 6 (LINE_CD) is byte 6 / 4 = 1, shift (6 %
// 4) * 2 = 4. Get and Set both rely on it, so the numbers must stay unique and below 16, the room
// in four bytes.
int LineField(int line) {
  // byte * 4 + field index, or -1
  switch (line) {
    case LINE_DTR:
      return 0;
    case LINE_RTS:
      return 1;
    case LINE_BREAK:
      return 2;
    case LINE_DSR:
      return 3;
    case LINE_CTS:
      return 4;
    case LINE_RI:
      return 5;
    case LINE_CD:
      return 6;
    case LINE_RESERVED_20:
      return 7;
    case LINE_RESERVED_19:
      return 8;
    case LINE_RESERVED_17:
      return 9;
    case LINE_RESERVED_18:
      return 10;
    case LINE_BREAK_DETECTED:
      return 11;
    case LINE_PARITY_ERROR:
      return 12;
    case LINE_FRAMING_ERROR:
      return 13;
    case LINE_RX_OVERFLOW:
      return 14;
    case LINE_OVERRUN:
      return 15;
    default:
      return -1;
  }
}

// The lines GetLineStatus collects, in field order. A line added to LineField must be added here
// too, or its field stays 0.
constexpr int kStatusLines[] = {
    LINE_DTR,          LINE_RTS,           LINE_BREAK,       LINE_DSR,         LINE_CTS,         LINE_RI,
    LINE_CD,           LINE_RESERVED_20,   LINE_RESERVED_19, LINE_RESERVED_17, LINE_RESERVED_18, LINE_BREAK_DETECTED,
    LINE_PARITY_ERROR, LINE_FRAMING_ERROR, LINE_RX_OVERFLOW, LINE_OVERRUN};

bool ParityKnown(char p) { return p == 'N' || p == 'O' || p == 'E' || p == 'M' || p == 'S'; }

}  // namespace

int LineStatus::Get(int line) const {
  int f = LineField(line);
  if (f < 0) return 0;
  return (bytes[f / 4] >> ((f % 4) * 2)) & 3;
}

void LineStatus::Set(int line, int value) {
  int f = LineField(line);
  if (f < 0) return;
  int shift = (f % 4) * 2;
  // Clears the two bits first, so that an old 3 does not show through a new 1; the neighbouring
  // fields keep their values.
  bytes[f / 4] = uint8_t((bytes[f / 4] & ~(3 << shift)) | ((value & 3) << shift));
}

// With noOpen set, no index is claimed and no device opened. Otherwise RTS, which Setup leaves
// off, is raised here; a failure inside Setup still shows in lastError_, since LineControl does
// not clear it for these two lines.
SerialPort::SerialPort(uint32_t portIndex, uint32_t rxSize, uint32_t txSize, bool noOpen)
    : ComLink(portIndex), txSize_(txSize), rxSize_(rxSize) {
  if (noOpen) return;
  Setup(portIndex);
  if (device_) {
    LineControl(LINE_DTR, 1);
    LineControl(LINE_RTS, 1);
  }
}

SerialPort::~SerialPort() {
  // Only an object that passed the check in Setup gives the index back; one refused as already
  // open must not release the claim of the port that holds it.
  if (holdsCount_) {
    CloseHandle();
    auto& counts = OpenCounts();
    if (counts[portIndex_] > 0) --counts[portIndex_];
  }
}

// Takes a positive errno. The device calls return theirs negated, which is why callers pass -rc.
// Only a busy port and lack of memory keep a meaning of their own; a missing device and a denied
// one both become a hardware error.
int SerialPort::MapErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case EBUSY:
      return COMM_ERR_ALREADY_OPEN;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTTY:
    case EACCES:
    case EPERM:
    case EIO:
      return COMM_ERR_HARDWARE;
    case ENOMEM:
      return COMM_ERR_NO_MEMORY;
    default:
      return COMM_ERR_GENERAL;
  }
}

int SerialPort::Setup(uint32_t portIndex) {
  portIndex_ = portIndex;
  auto& counts = OpenCounts();
  if (counts[portIndex] != 0) return Fail(COMM_ERR_ALREADY_OPEN);
  // The index is counted only after the open succeeded, so a failed open leaves it free for
  // another try.
  if (int rc = OpenHandle(); rc != 0) return rc;
  counts[portIndex] = 1;
  holdsCount_ = true;
  line_ = platform::LineParams{19200, 'N', 8, 1};
  flow_ = platform::FlowParams{};
  dtr_ = 1;
  rts_ = 0;
  // The first failing step skips the rest. The device and the claim on the index are kept even
  // then, until the object is destroyed.
  int rc = device_->SetLine(line_);
  if (rc == 0) rc = device_->SetFlow(flow_);
  if (rc == 0) rc = device_->SetModemLine(platform::kLineDtr, true);
  if (rc == 0) rc = device_->SetModemLine(platform::kLineRts, false);
  if (rc != 0) return Fail(MapErrno(-rc));
  return 0;
}

int SerialPort::OpenHandle() {
  int err = 0;
  // Stored before the open, so that a failed one still has a path for the caller's message; the
  // device's own path replaces it on success.
  devicePath_ = platform::ComDevicePath(int(portIndex_));
  device_ = platform::OpenComDevice(int(portIndex_), err);
  if (!device_) {
    // An open that failed without an errno counts as EIO, because MapErrno turns 0 into success.
    openErrno_ = err ? err : EIO;
    return Fail(MapErrno(openErrno_));
  }
  devicePath_ = device_->Path();
  openErrno_ = 0;
  rxPos_ = rxEnd_ = 0;
  // Nothing is known yet about the new device's queue, so the first Write has to ask for it.
  txQueuedAtMost_ = -1;
  return 0;
}

// Drops unsent and unread bytes and lowers DTR and RTS while the device still exists. The claim on
// the port index is not released here but in the destructor.
int SerialPort::CloseHandle() {
  if (!device_) return Fail(COMM_ERR_CLOSE);
  device_->Purge(true, true);
  device_->SetModemLine(platform::kLineDtr, false);
  device_->SetModemLine(platform::kLineRts, false);
  device_.reset();
  rxPos_ = rxEnd_ = 0;
  return 0;
}

void SerialPort::AccumulateErrors() {
  // Errors are added to those already seen, so one picked up during a read or write is still there
  // when LineControl is asked for it.
  if (device_) lineErrors_ |= device_->TakeLineErrors();
}

int SerialPort::Idle() {
  platform::RunIdlePump();
  uint32_t step = kPollMs;
  // The limit holds for one Idle only, as taking it resets it. A limit of 5000 ms gives a step of
  // 1000, one of 3 ms a step of 3.
  if (int limit = TakeWaitLimit(); limit > 0) step = std::min(uint32_t(limit), kLongestWaitMs);
  // The GUI's own timers are served at their time (one already overdue is not being served:
  // waiting less would only spin).
  if (long due = platform::EventsDueIn(); due > 0 && uint32_t(due) < step) step = uint32_t(due);
  if (!device_) {
    platform::CurrentClock().WaitForEvents(step);
    return 0;
  }
  // After a short write the queue is watched closely: with bytes still queued, a step of 1000 ms
  // shrinks to 2, so the writer can go on soon after room appears.
  long queued = writeBlocked_ ? device_->OutputCount() : 0;
  if (queued > 0 && step > kDrainPollMs) step = kDrainPollMs;
  // Room in the device is worth waiting for only when the device itself refused bytes;
  // a queue held at our own send size would report room at once.
  device_->Wait(step, deviceFull_);
  return 0;
}

// Translates the platform's line bits into the kMs values; without a device no line reads as on.
uint32_t SerialPort::ReadModemStatus() {
  AccumulateErrors();
  uint32_t s = 0;
  if (device_) {
    unsigned lines = device_->ModemLines();
    if (lines & platform::kLineCts) s |= kMsCts;
    if (lines & platform::kLineDsr) s |= kMsDsr;
    if (lines & platform::kLineRi) s |= kMsRing;
    if (lines & platform::kLineCd) s |= kMsRlsd;
  }
  modemStatus_ = s & 0xFF;
  return modemStatus_;
}

int SerialPort::GetBufferStatus(BufferStatus& out, int) {
  AccumulateErrors();
  out = BufferStatus{};
  out.rxSize = int32_t(rxSize_);
  out.txSize = int32_t(txSize_);
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  long in = device_->InputCount();
  long outq = device_->OutputCount();
  // Unread bytes lie in two places: 3 left in rxBuf_ and 5 still in the device make 8. A negative
  // count from the device is taken as 0.
  out.rxWaiting = int32_t(Buffered() + size_t(std::max(0L, in)));
  out.txWaiting = int32_t(std::max(0L, outq));
  if (flow_.ctsOut || flow_.dsrOut) {
    uint32_t ms = ReadModemStatus();
    if ((flow_.ctsOut && !(ms & kMsCts)) || (flow_.dsrOut && !(ms & kMsDsr))) out.holdFlags = 2;
  }
  return 0;
}

// A size of 0 keeps the present one. Pending input and output are both discarded, so bytes that
// matter must be read or sent before the call.
int SerialPort::SetBufferSizes(uint32_t rxSize, uint32_t xoffLimit, uint32_t txSize) {
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  Purge(1, 0);
  Purge(0, 0);
  if (rxSize) rxSize_ = rxSize;
  if (xoffLimit) xoffLimit_ = xoffLimit;
  if (txSize) txSize_ = txSize;
  Purge(1, 0);
  Purge(0, 0);
  return ApplyFlow();
}

int SerialPort::ApplyFlow() {
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  int rc = device_->SetFlow(flow_);
  return rc == 0 ? 0 : Fail(MapErrno(-rc));
}

// Builds the new settings apart from flow_, so a selector that is refused changes nothing. 0 means
// no handshake in that direction.
int SerialPort::SetHandshake(int input, int output) {
  platform::FlowParams f;
  switch (input) {
    case 0:
      break;
    case LINE_XON_XOFF:
      f.xonXoffIn = true;
      break;
    case LINE_DTR:
      f.dtrIn = true;
      break;
    case LINE_RTS:
      f.rtsIn = true;
      break;
    case LINE_DSR:
      return Fail(COMM_ERR_NOT_SUPPORTED);
    default:
      // The specific reason is found only in LastError(); the return value is the general code.
      lastError_ = COMM_ERR_BAD_IN_HANDSHAKE;
      return COMM_ERR_GENERAL;
  }
  switch (output) {
    case 0:
      break;
    case LINE_XON_XOFF:
      f.xonXoffOut = true;
      break;
    case LINE_CTS:
      f.ctsOut = true;
      break;
    case LINE_DSR:
      f.dsrOut = true;
      break;
    case LINE_CD:
      return Fail(COMM_ERR_NOT_SUPPORTED);
    default:
      return Fail(COMM_ERR_BAD_ARGUMENT);
  }
  // Puts the former settings back when the device refuses the new ones, so that flow_ and the two
  // stored selectors keep describing the same handshake.
  platform::FlowParams old = flow_;
  flow_ = f;
  if (int rc = ApplyFlow(); rc != 0) {
    flow_ = old;
    return rc;
  }
  inHandshake_ = input;
  outHandshake_ = output;
  return 0;
}

int SerialPort::GetHandshake(int& input, int& output) {
  input = inHandshake_;
  output = outHandshake_;
  return 0;
}

// A negative state only asks for the stored value. 1 starts a break and any other value ends it.
int SerialPort::Break(int state) {
  if (state < 0) return break_;
  if (!device_ || device_->SetBreak(state == 1) != 0) return Fail(COMM_ERR_BREAK);
  break_ = uint16_t(state);
  return state;
}

// A value of -1 reads a line without changing it. DTR and RTS answer with the stored state, the
// modem inputs with a fresh reading and the error lines with what has gathered so far; a selector
// not known here gives 2.
int SerialPort::LineControl(int line, int value) {
  if (line == LINE_BREAK) return Break(value);
  if ((line == LINE_DTR || line == LINE_RTS) && value != -1) {
    uint32_t& stored = line == LINE_DTR ? dtr_ : rts_;
    stored = value != 0 ? 1 : 0;
    if (device_) device_->SetModemLine(line == LINE_DTR ? platform::kLineDtr : platform::kLineRts, stored != 0);
  }
  switch (line) {
    case LINE_DTR:
      return int(dtr_);
    case LINE_RTS:
      return int(rts_);
    case LINE_CTS:
      return (ReadModemStatus() & kMsCts) ? 1 : 0;
    case LINE_DSR:
      return (ReadModemStatus() & kMsDsr) ? 1 : 0;
    case LINE_RI:
      return (ReadModemStatus() & kMsRing) ? 1 : 0;
    case LINE_CD:
      return (ReadModemStatus() & kMsRlsd) ? 1 : 0;
    case LINE_RESERVED_17:
    case LINE_RESERVED_18:
    case LINE_RESERVED_19:
    case LINE_RESERVED_20:
      return 0;
    case LINE_OVERRUN:
      AccumulateErrors();
      return (lineErrors_ & platform::kErrOverrun) ? 1 : 0;
    case LINE_PARITY_ERROR:
      AccumulateErrors();
      return (lineErrors_ & platform::kErrParity) ? 1 : 0;
    case LINE_FRAMING_ERROR:
      AccumulateErrors();
      return (lineErrors_ & platform::kErrFraming) ? 1 : 0;
    case LINE_BREAK_DETECTED:
      AccumulateErrors();
      return (lineErrors_ & platform::kErrBreak) ? 1 : 0;
    case LINE_RX_OVERFLOW:
      AccumulateErrors();
      return (lineErrors_ & platform::kErrRxOverflow) ? 1 : 0;
    default:
      return 2;
  }
}

int SerialPort::SetLine(uint32_t baud, char parity, uint32_t dataBits, uint32_t stopBits) {
  if (!ParityKnown(parity)) return Fail(COMM_ERR_BAD_PARITY);
  line_.parity = parity;
  line_.baud = baud;
  if (dataBits < 4 || dataBits > 8) return Fail(COMM_ERR_BAD_DATA_BITS);
  if (stopBits < 1 || stopBits > 2) return Fail(COMM_ERR_BAD_STOP_BITS);
  line_.dataBits = int(dataBits);
  line_.stopBits = int(stopBits);
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  // With 5 data bits the device sends one and a half stop bits for "two".
  int rc = device_->SetLine(line_);
  // The range check lets 4 data bits through, but the device may refuse them: EINVAL is then
  // blamed on the data bits, and with 5 to 8 on the baud rate.
  if (rc == -EINVAL) return Fail(dataBits < 5 ? COMM_ERR_BAD_DATA_BITS : COMM_ERR_BAD_BAUD);
  if (rc != 0) return Fail(MapErrno(-rc));
  return 0;
}

int SerialPort::GetLine(uint32_t& baud, char& parity, uint32_t& dataBits, uint32_t& stopBits) {
  baud = line_.baud;
  parity = line_.parity;
  dataBits = uint32_t(line_.dataBits);
  stopBits = line_.stopBits == 2 ? 2 : 1;
  return 0;
}

int SerialPort::GetLineStatus(LineStatus& out) {
  out = LineStatus{};
  for (int line : kStatusLines) out.Set(line, LineControl(line, -1));
  // Cleared only after the loop, since several lines of the record are read from these same bits;
  // the next record then shows new errors only.
  lineErrors_ = 0;
  modemStatus_ = 0;
  return 0;
}

int SerialPort::WriteChar(uint8_t byte) {
  int n = Write(&byte, 1);
  // Write tells a count, so a byte that was not taken has to be turned into an error code here.
  return n == 1 ? 0 : (lastError_ ? lastError_ : COMM_ERR_WRITE_INCOMPLETE);
}

int SerialPort::WriteString(const std::string& text) {
  return Write(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
}

// Returns how many bytes were taken, which may be fewer than asked; the caller sends the rest
// after an Idle. A device error returns 0 with its code in lastError_.
int SerialPort::Write(const uint8_t* buffer, int count) {
  AccumulateErrors();
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  if (count <= 0) return 0;
  // Only our writes fill the device's queue, so the last count plus what went since is
  // an upper bound of it: the device is asked again only when that bound leaves too
  // little room.
  if (txQueuedAtMost_ < 0 || long(count) > long(txSize_) - txQueuedAtMost_)
    txQueuedAtMost_ = std::max(0L, device_->OutputCount());
  long room = long(txSize_) - txQueuedAtMost_;
  int n = int(std::min<long>(count, std::max(0L, room)));
  long taken = n > 0 ? device_->Write(buffer, size_t(n)) : 0;
  if (taken < 0) {
    // The device failed rather than being full, so the next Idle must not wait for room in it.
    writeBlocked_ = true;
    deviceFull_ = false;
    Fail(MapErrno(int(-taken)));
    return 0;
  }
  txQueuedAtMost_ += taken;
  writeBlocked_ = taken < count;
  // Compared with n, not count: a write cut short by our own limit is blocked although the device
  // took all it was offered.
  deviceFull_ = taken < n;
  if (taken < count) lastError_ = COMM_ERR_WRITE_INCOMPLETE;
  return int(taken);
}

int SerialPort::SendImmediate(uint8_t byte) {
  if (!device_ || device_->Write(&byte, 1) != 1) return Fail(COMM_ERR_GENERAL);
  // This byte bypasses the send limit but still fills the queue, so a known bound must grow with
  // it to remain an upper bound; an unknown one stays unknown.
  if (txQueuedAtMost_ >= 0) ++txQueuedAtMost_;
  return 0;
}

void SerialPort::FillReadBuffer() {
  // Refills only an empty buffer, as the device's bytes are stored from its start and would
  // overwrite unread ones.
  if (!device_ || Buffered() > 0) return;
  rxPos_ = rxEnd_ = 0;
  long n = device_->Read(rxBuf_, sizeof rxBuf_);
  if (n > 0) rxEnd_ = size_t(n);
}

// Covers the bytes before rxPos_ and spares the unread ones. A refill or a receive purge sets
// rxPos_ back to 0, so the call belongs right after the reads it is meant to cover.
void SerialPort::WipeReceived() { platform::WipeBytes(rxBuf_, rxPos_); }

int SerialPort::ReadChar() {
  if (Buffered() == 0) FillReadBuffer();
  // No waiting happens here: the timeout code only says that nothing has arrived yet.
  if (Buffered() == 0) return COMM_ERR_TIMEOUT;
  return rxBuf_[rxPos_++];
}

int SerialPort::Read(uint8_t* buffer, int count) {
  AccumulateErrors();
  if (count <= 0) return 0;
  int done = 0;
  // Buffered bytes are older than those in the device and must come first. With 10 asked, 4
  // buffered and 3 in the device the result is 7; the second part goes straight into the caller's
  // memory, not through rxBuf_.
  size_t k = std::min(Buffered(), size_t(count));
  std::memcpy(buffer, rxBuf_ + rxPos_, k);
  rxPos_ += k;
  done = int(k);
  if (done < count && device_) {
    long n = device_->Read(buffer + done, size_t(count - done));
    if (n > 0) done += int(n);
  }
  return done;
}

int SerialPort::Purge(int direction, int count) {
  if (!device_) return Fail(COMM_ERR_HARDWARE);
  // Any direction but 0 means output, where count plays no part and the whole queue is dropped.
  if (direction != 0) {
    device_->Purge(false, true);
    return 0;
  }
  if (count == 0) {
    // Our own buffer has to be emptied together with the device's, or old bytes would still be
    // read after the purge.
    rxPos_ = rxEnd_ = 0;
    device_->Purge(true, false);
    return 0;
  }
  for (int i = 0; i < count; ++i)
    if (ReadChar() < 0) return 0;
  return COMM_ERR_GENERAL;
}

int SerialPort::DumpSettings(const std::function<void(const std::string&)>& line) {
  BufferStatus b;
  GetBufferStatus(b, 0);
  char text[200];
  // Parity and stop bits are printed as the codes of the Win32 DCB structure, whose field names
  // the text uses: even parity shows as 2, one stop bit as 0 and two as 2.
  int parityCode = line_.parity == 'O'   ? 1
                   : line_.parity == 'E' ? 2
                   : line_.parity == 'M' ? 3
                   : line_.parity == 'S' ? 4
                                         : 0;
  std::snprintf(text, sizeof text, "Port type: termios  BaudRate: %-6u  ByteSize: %1d  Parity: %1d", line_.baud,
                line_.dataBits, parityCode);
  line(text);
  std::snprintf(text, sizeof text, "StopBits: %1d  fBinary: %1d  fRtsControl: %1d", line_.stopBits == 2 ? 2 : 0, 1,
                flow_.rtsIn ? 2 : int(rts_));
  line(text);
  std::snprintf(text, sizeof text,
                "Parity: %1d  OutCtsFlow: %1d  OutDsrFlow: %1d  DtrControl: %1d  OutX: %1d  InX: %1d", parityCode != 0,
                flow_.ctsOut, flow_.dsrOut, flow_.dtrIn ? 2 : int(dtr_), flow_.xonXoffOut, flow_.xonXoffIn);
  line(text);
  std::snprintf(text, sizeof text, "Null: %1d  XonChar: %02x  XoffChar: %02x", 0, 0x11, 0x13);
  line(text);
  std::snprintf(text, sizeof text, "XonLim: %-5u XoffLim: %-5u EofChr: %02x  EvtChr: %02x", rxSize_ / 4, xoffLimit_, 0,
                0);
  line(text);
  std::snprintf(text, sizeof text, "RX sz/ct: %5d/%-5d  TX sz/ct: %5d/%-5d  BLOCK SENT:%d  BLOCK RECEIVED:%d", b.rxSize,
                b.rxWaiting, b.txSize, b.txWaiting, b.holdFlags == 2, 0);
  line(text);
  return 0;
}

int SerialPort::ModemStatus(uint32_t mask) {
  // 1 and 2 are compared as whole values. A mask of 3 goes on to the modem status, whose low four
  // bits are never set, and gives 0; 0x30 gives 1 when CTS or DSR is on.
  if (mask == 1) return int(dtr_);
  if (mask == 2) return int(rts_);
  return (ReadModemStatus() & mask) ? 1 : 0;
}
