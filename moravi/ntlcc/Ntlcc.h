#pragma once
// The serial library under Moravi: nine flat operations on numbered ports ("COM n" is
// port n), over the platform's serial seam. The ordinal of each operation in the
// original import table is given beside it.
//
// Results: 0 or a positive count on success, a negative errno value on failure.
// Waits are measured on the process clock (CurrentClock) and poll the port in short
// slices, running the idle pump between them.
#include <cstddef>

namespace ntlcc {

inline constexpr int kMaxPort = 64;

// Parity codes of OpenPort.
enum Parity { kParityNone = 1, kParityOdd = 2, kParityEven = 3, kParityMark = 4, kParitySpace = 5 };
// Handshake modes of SetHandshake.
enum Handshake { kHandshakeXonXoff = 0, kHandshakeRtsCts = 1, kHandshakeNone = 2 };

// 44: non-zero when the port is open.
int IsPortOpen(int port);
// 8: opens "com" port n and sets its line. The buffer sizes are the least the port must
// be able to queue; the kernel's queues are larger. Returns the port number (> 0), or
// -EBUSY when this library has it open already, or the errno of the failed open or
// setting, negated.
int OpenPort(const char* kind, int port, long baud, int dataBits, int parity, int stopBits, int inputSize,
             int outputSize);
// 16: flow control (Handshake).
int SetHandshake(int port, int mode);
// 207: raises DTR and RTS.
int RaiseControlLines(int port);
// 110: starts (on != 0) or ends a break.
int SetBreakState(int port, int on);
// 5: discards whatever is queued either way.
int PurgePort(int port);
// 10: sends a NUL-terminated text whole; the count sent, or -ETIMEDOUT when the port
// would not take it within two seconds.
int SendText(int port, const char* text);
// 151: receives into buffer (size bytes) until `count` bytes have arrived (count <= 0:
// as many as fit), the byte `terminator` has arrived (0: none), or `tenths` tenths of a
// second have passed since the call. What arrived is stored NUL-terminated; when
// nothing arrived the buffer is left as it was. Returns the count stored.
int ReceiveText(int port, char* buffer, size_t size, int terminator, int count, int tenths);
// 3: closes the port.
int ClosePort(int port);

}  // namespace ntlcc
