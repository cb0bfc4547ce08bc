/*
 * Adds time limits to the raw port and restores the port's line parameters and handshake at the
 * end. The timed calls share one pattern: try the port, compare the elapsed time with the limit,
 * cap the next wait at what remains, then call Idle. A negative Idle result ends such a call and
 * is handed to the caller. PortStream owns one LineSettings and one LineControl, each of which
 * saves the port's state when attached and writes it back when destroyed.
 */
#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"

#include <cstring>

#include "platform/system/Clock.h"

// The unsigned subtraction stays correct when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
// 32. The signed result limits the span to below 2^31 ms, about 24 days.
int32_t ElapsedSince(uint32_t startTick) { return int32_t(platform::CurrentClock().TickCount() - startTick); }

LineSettings::LineSettings(PortStream* stream) {
  if (stream) Attach(stream);
}

// ReadBack must precede Apply, since it stores the port's present values for the destructor. Apply
// then sets the object's own values, 1200 baud 8N1 unless they were changed.
void LineSettings::Attach(PortStream* stream) {
  port_ = stream ? stream->Port() : nullptr;
  if (!port_) return;
  ReadBack();
  Apply();
}

LineSettings::~LineSettings() {
  if (!port_) return;
  baud = savedBaud;
  parity = savedParity;
  dataBits = savedDataBits;
  stopBits = savedStopBits;
  Apply();
}

int LineSettings::Apply() {
  if (!port_ || port_->SetLine(baud, parity, dataBits, stopBits) != 0) return COMM_ERR_GENERAL;
  return 0;
}

// Fills the saved values and leaves baud, parity, dataBits and stopBits as they are.
int LineSettings::ReadBack() {
  if (!port_) return COMM_ERR_GENERAL;
  return port_->GetLine(savedBaud, savedParity, savedDataBits, savedStopBits);
}

int LineSettings::Set(uint32_t b, char p, uint32_t d, uint32_t s) {
  baud = b;
  parity = p;
  dataBits = d;
  stopBits = s;
  return Apply();
}

// Saves the handshake before anyone changes it through this object, so that the destructor can
// restore it.
LineControl::LineControl(PortStream* stream) : port_(stream ? stream->Port() : nullptr) {
  if (!port_) return;
  port_->GetLineStatus(status_);
  port_->GetHandshake(savedIn_, savedOut_);
  curIn_ = savedIn_;
  curOut_ = savedOut_;
}

LineControl::~LineControl() {
  if (port_) port_->SetHandshake(savedIn_, savedOut_);
}

int LineControl::SetHandshake(int input, int output) {
  curIn_ = input;
  curOut_ = output;
  return port_ ? port_->SetHandshake(input, output) : COMM_ERR_GENERAL;
}

int LineControl::ReadStatus() { return port_ ? port_->GetLineStatus(status_) : COMM_ERR_GENERAL; }

int LineControl::SetDtr(int on) {
  if (!port_) return COMM_ERR_GENERAL;
  int v = port_->LineControl(LINE_DTR, on);
  // Stores what the port returned, not what was asked for, so the cached status follows the port's
  // answer.
  status_.Set(LINE_DTR, v);
  return v;
}

PortStream::PortStream(ComLink* port) : port_(port) {
  // A port with an error gets neither companion, so Control() and Settings() return null and
  // callers have to check.
  if (port_->LastError() != 0) return;
  settings_ = std::make_unique<::LineSettings>(this);
  settings_->Set(9600, 'N', 8, 1);
  // Created before the handshake is cleared below; otherwise it would save 0, 0 as the state to
  // restore.
  control_ = std::make_unique<::LineControl>(this);
  port_->SetHandshake(0, 0);
}

PortStream::~PortStream() {
  // Undoes the constructor in reverse, handshake first and line parameters second. Default member
  // destruction would run the other way, as control_ is declared before settings_.
  control_.reset();
  settings_.reset();
}

int PortStream::ReadChar(int timeoutMs) {
  uint32_t start = platform::CurrentClock().TickCount();
  for (;;) {
    int c = port_->ReadChar();
    if (c >= 0) return c;
    int elapsed = ElapsedSince(start);
    if (elapsed >= timeoutMs) return COMM_ERR_TIMEOUT;
    port_->LimitNextWait(timeoutMs - elapsed);
    if (int rc = port_->Idle(); rc < 0) return rc;
  }
}

int PortStream::WriteChar(uint8_t byte) {
  int rc = port_->WriteChar(byte);
  // The delay also follows a failed write, and an Idle error replaces the write's own result.
  if (postWriteDelay != 0) {
    int idle = SleepWithIdle(this, postWriteDelay);
    if (idle < 0) return idle;
  }
  return rc;
}

// The stop byte is stored and counted: reading "OK\r" with stop 13 returns 3.
int PortStream::ReadUntil(char* buffer, int max, int stop, int timeoutMs) {
  uint32_t start = platform::CurrentClock().TickCount();
  int count = 0;
  while (count < max) {
    int c = port_->ReadChar();
    if (c >= 0) {
      buffer[count++] = char(c);
      if (stop != -1 && c == stop) break;
      continue;
    }
    int elapsed = ElapsedSince(start);
    if (elapsed >= timeoutMs) break;
    port_->LimitNextWait(timeoutMs - elapsed);
    if (int rc = port_->Idle(); rc < 0) return rc;
  }
  buffer[count] = '\0';
  return count;
}

int PortStream::WriteLine(const char* text, int ending) {
  if (!text || ending < -3 || ending > 255) return 0;
  size_t len = std::strlen(text);
  int n = port_->WriteString(std::string(text, len));
  // If the port took less than the whole text, the ending is left out and the port's own result is
  // returned. Otherwise accepted ending bytes are added, so "Hi" with -3 returns 4.
  if (n < int(len)) return n;
  auto put = [&](uint8_t b) {
    if (port_->WriteChar(b) == 0) ++n;
  };
  if (ending == -3) {
    put('\r');
    put('\n');
  } else if (ending == -2) {
    put('\n');
  } else if (ending >= 0) {
    put(uint8_t(ending));
  }
  return n;
}

int PortStream::ReadBuffer(uint8_t* buffer, int count, int timeoutMs) {
  uint32_t start = platform::CurrentClock().TickCount();
  // Reads once before looking at the clock, so bytes already waiting are delivered even with a
  // time-out of 0.
  int done = port_->Read(buffer, count);
  while (done < count) {
    int elapsed = ElapsedSince(start);
    if (elapsed >= timeoutMs) break;
    port_->LimitNextWait(timeoutMs - elapsed);
    if (int rc = port_->Idle(); rc < 0) return rc;
    done += port_->Read(buffer + done, count - done);
  }
  buffer[done] = 0;
  return done;
}

int PortStream::InputCount() {
  BufferStatus b;
  port_->GetBufferStatus(b, 0);
  return b.rxWaiting;
}

int PortStream::OutputCount() {
  BufferStatus b;
  port_->GetBufferStatus(b, 0);
  return b.txWaiting;
}

// Loops because Idle may return before the capped wait is over. With ms of 0 or less, Idle is not
// called.
int SleepWithIdle(PortStream* stream, int ms) {
  uint32_t start = platform::CurrentClock().TickCount();
  for (int elapsed = 0; elapsed < ms; elapsed = ElapsedSince(start)) {
    stream->Port()->LimitNextWait(ms - elapsed);
    if (int rc = stream->Idle(); rc < 0) return rc;
  }
  return 0;
}
