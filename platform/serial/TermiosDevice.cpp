// The terminal-device side of the seam. termios2 is used throughout so that any baud
// rate (14400 among them) can be set with BOTHER; glibc's <termios.h> is left out because
// its struct termios clashes with the kernel's.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/SerialDevice.h"
#include "platform/system/Clock.h"

namespace platform {

namespace {

struct BaudCode {
  uint32_t baud;
  unsigned code;
};
constexpr BaudCode kStandardRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

class TermiosDevice : public SerialDevice {
 public:
  TermiosDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TermiosDevice() override {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }

  long Read(uint8_t* buf, size_t n) override {
    ssize_t r = ::read(fd_, buf, n);
    // A read that did not fill the buffer took all there was: the reader will wait next.
    readAll_ = r < ssize_t(n);
    if (r >= 0) return r;
    if (errno == EAGAIN || errno == EINTR) return 0;
    // A pty whose other side has gone reports EIO; no data is the honest answer.
    if (errno == EIO) return 0;
    return -errno;
  }

  long Write(const uint8_t* buf, size_t n) override {
    if (n == 0) return 0;
    ssize_t r = ::write(fd_, buf, n);
    if (r >= 0) return r;
    if (errno == EAGAIN || errno == EINTR) return 0;
    return -errno;
  }

  long InputCount() override {
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return -errno;
    return n;
  }

  long OutputCount() override {
    int n = 0;
    if (::ioctl(fd_, TIOCOUTQ, &n) != 0) return -errno;
    return n;
  }

  int SetLine(const LineParams& p) override {
    termios2 t{};
    if (::ioctl(fd_, TCGETS2, &t) != 0) return -errno;
    tcflag_t c = t.c_cflag & ~(CBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    switch (p.dataBits) {
      case 5:
        c |= CS5;
        break;
      case 6:
        c |= CS6;
        break;
      case 7:
        c |= CS7;
        break;
      case 8:
        c |= CS8;
        break;
      default:
        return -EINVAL;
    }
    if (p.stopBits == 2) c |= CSTOPB;
    switch (p.parity) {
      case 'N':
        break;
      case 'O':
        c |= PARENB | PARODD;
        break;
      case 'E':
        c |= PARENB;
        break;
      case 'M':
        c |= PARENB | CMSPAR | PARODD;
        break;
      case 'S':
        c |= PARENB | CMSPAR;
        break;
      default:
        return -EINVAL;
    }
    if (p.baud == 0) return -EINVAL;
    unsigned code = BOTHER;
    for (const auto& r : kStandardRates)
      if (r.baud == p.baud) code = r.code;
    c |= code;
    t.c_cflag = c;
    t.c_ispeed = t.c_ospeed = p.baud;
    // Input parity checking follows the parity setting; errors are marked, not dropped.
    if (p.parity == 'N')
      t.c_iflag &= ~INPCK;
    else
      t.c_iflag |= INPCK;
    if (::ioctl(fd_, TCSETS2, &t) != 0) return -errno;
    return 0;
  }

  int SetFlow(const FlowParams& f) override {
    termios2 t{};
    if (::ioctl(fd_, TCGETS2, &t) != 0) return -errno;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (f.xonXoffOut) t.c_iflag |= IXON;
    if (f.xonXoffIn) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (f.ctsOut || f.rtsIn)
      t.c_cflag |= CRTSCTS;
    else
      t.c_cflag &= ~CRTSCTS;
    if (::ioctl(fd_, TCSETS2, &t) != 0) return -errno;
    return 0;
  }

  unsigned ModemLines() override {
    int m = 0;
    if (::ioctl(fd_, TIOCMGET, &m) != 0) {
      // No modem lines (pty, some adapters): a direct cable is assumed.
      return (dtr_ ? unsigned(kLineDtr) : 0u) | (rts_ ? unsigned(kLineRts) : 0u) | kLineDsr | kLineCd | kLineCts;
    }
    unsigned bits = 0;
    if (m & TIOCM_DTR) bits |= kLineDtr;
    if (m & TIOCM_RTS) bits |= kLineRts;
    if (m & TIOCM_CTS) bits |= kLineCts;
    if (m & TIOCM_DSR) bits |= kLineDsr;
    if (m & TIOCM_RNG) bits |= kLineRi;
    if (m & TIOCM_CAR) bits |= kLineCd;
    return bits;
  }

  bool HasModemLines() override {
    int m = 0;
    return ::ioctl(fd_, TIOCMGET, &m) == 0;
  }

  int SetModemLine(unsigned bit, bool on) override {
    int m = 0;
    if (bit == kLineDtr) {
      dtr_ = on;
      m = TIOCM_DTR;
    } else if (bit == kLineRts) {
      rts_ = on;
      m = TIOCM_RTS;
    } else {
      return -EINVAL;
    }
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &m) != 0 && errno != ENOTTY && errno != EINVAL) return -errno;
    return 0;
  }

  int Purge(bool input, bool output) override {
    int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    if (!input && !output) return 0;
    if (::ioctl(fd_, TCFLSH, which) != 0) return -errno;
    return 0;
  }

  int SetBreak(bool on) override {
    if (::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) != 0) return -errno;
    return 0;
  }

  // The driver's error counters, compared with those of the last call. Devices without
  // counters (ptys, some adapters) report none.
  unsigned TakeLineErrors() override {
    if (noCounts_) return 0;
    serial_icounter_struct c{};
    if (::ioctl(fd_, TIOCGICOUNT, &c) != 0) {
      // A device without counters will not grow them: it is not asked again.
      noCounts_ = errno == ENOTTY || errno == EINVAL;
      return 0;
    }
    unsigned bits = 0;
    if (haveCounts_) {
      if (c.overrun != counts_.overrun) bits |= kErrOverrun;
      if (c.parity != counts_.parity) bits |= kErrParity;
      if (c.frame != counts_.frame) bits |= kErrFraming;
      if (c.brk != counts_.brk) bits |= kErrBreak;
      if (c.buf_overrun != counts_.buf_overrun) bits |= kErrRxOverflow;
    }
    counts_ = c;
    haveCounts_ = true;
    return bits;
  }

  void Wait(uint32_t ms, bool forOutput) override {
    pollfd p{fd_, 0, 0};
    // Right after a read that took everything, the wait is for the next input, even when
    // it has come in the meantime (the wait then ends at once and the reader takes it).
    // Other waits look at the queue: input already waiting is not what they wait for.
    const bool forInput = readAll_ || InputCount() <= 0;
    readAll_ = false;
    if (forInput) p.events |= POLLIN;
    if (forOutput) p.events |= POLLOUT;
    if (HasEventWaiter()) {
      // The GUI's waiter watches the descriptor and the user's input together. A look
      // first: a port that is ready, or hung up, is not handed to it.
      const int r = ::poll(&p, 1, 0);
      const bool hungUp = r > 0 && (p.revents & (POLLHUP | POLLERR)) && InputCount() <= 0;
      if (r > 0 && !hungUp) return;
      RunEventWaiter(forInput && !hungUp ? fd_ : -1, forOutput && !hungUp ? fd_ : -1, ms);
      return;
    }
    int r = ::poll(&p, 1, int(ms));
    // A hung-up pty is ready at once (reads end in EIO, writes too) with nothing to
    // read: wait the time instead of spinning. Input left behind is still read first.
    if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && InputCount() <= 0) ::poll(nullptr, 0, int(ms));
  }

  std::string Path() const override { return path_; }

 private:
  int fd_;
  std::string path_;
  bool dtr_ = true;
  bool rts_ = true;
  serial_icounter_struct counts_{};
  bool haveCounts_ = false;
  bool noCounts_ = false;
  bool readAll_ = false;  // the last read found less than it asked for
};

}  // namespace

std::unique_ptr<SerialDevice> OpenTermiosDevice(const std::string& path, int& err) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return nullptr;
  }
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) {
    err = errno == EINVAL ? ENOTTY : errno;
    ::close(fd);
    return nullptr;
  }
  // TIOCEXCL refuses later opens by anyone but root; a port already held exclusively
  // fails the open above with EBUSY.
  if (::ioctl(fd, TIOCEXCL) != 0) {
    err = errno;
    ::close(fd);
    return nullptr;
  }
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD);
  t.c_cflag |= CS8 | CREAD | CLOCAL | B19200;
  t.c_ispeed = t.c_ospeed = 19200;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &t) != 0) {
    err = errno;
    ::close(fd);
    return nullptr;
  }
  err = 0;
  return std::make_unique<TermiosDevice>(fd, path);
}

}  // namespace platform
