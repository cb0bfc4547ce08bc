#pragma once
// Results of file transfers and of the file engine (negative; 0 is success).

enum TransferError : int {
  XFER_ERR_ABORTED = -901,
  XFER_ERR_FILE_OPEN = -902,
  XFER_ERR_NOTHING_TO_SEND = -903,
  XFER_ERR_FILE_WRITE = -904,
  XFER_ERR_TOO_MANY_ERRORS = -908,
  XFER_ERR_TIMEOUT = -909,
  XFER_ERR_EOT = -912,
  XFER_ERR_CANCELLED = -914,
  XFER_ERR_NO_BUFFER = -920,
  XFER_ERR_BAD_HEADER = -921,
  XFER_ERR_START = -922,
  XFER_ERR_ACK = -923,
  XFER_ERR_WRITE_CHAR = -924,
  XFER_ERR_WRITE = -925,
  XFER_ERR_NO_FILE = -926,
  XFER_ERR_NO_FILE_ENGINE = -927,
  // The sender ended (EOT) before every byte of a known-size transfer arrived.
  XFER_ERR_INCOMPLETE = -928,
  XFER_ERR_CARRIER_LOST = -929,
};

enum FileEngineError : int {
  FILE_ERR_ALREADY_OPEN = -950,
  FILE_ERR_OPEN = -951,
  FILE_ERR_CLOSE = -952,
  FILE_ERR_NOT_OPEN = -953,
  FILE_ERR_SEEK = -954,
  FILE_ERR_TELL = -955,
  FILE_ERR_NO_MEMORY = -956,
};
