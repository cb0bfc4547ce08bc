#include "fluvian/link/Identify.h"

#include <algorithm>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ProgramSettings.h"

namespace {

// Tested in this order: a model text that holds several names is the first one found.
struct ModelName {
  const char* text;
  LoggerType type;
};
constexpr ModelName kModelNames[] = {
    {"Q9A", LOGGER_Q9A}, {"Q6A", LOGGER_Q6A}, {"Q5A", LOGGER_Q5A}, {"Q4A", LOGGER_Q4A}, {"Q3A", LOGGER_Q3A},
    {"Q2A", LOGGER_Q2A}, {"Q1D", LOGGER_Q1D}, {"Q1A", LOGGER_Q1A}, {"Q2B", LOGGER_Q2B},
};

int IdentifyPdx(const char* command, bool checkLine, const char* model) {
  if (!CurrentLink) return 1;
  if (CurrentLink->SendCommand(command, 30000, "DONE", checkLine) != 0) return 2;
  ReplyBuffer field;
  if (ParseWhoField(field, WHO_MODEL, CurrentLink->ReplyText()) != 0) return 3;
  return field.Text().compare(0, 4, model) == 0 ? 0 : 3;
}

}  // namespace

int IdentifyLogger(LoggerType& type) {
  type = 0;
  if (!CurrentLink) return RC_COM_PORT_ERROR;
  ReplyBuffer field;
  const int attempts = std::max(0, GetMessageRetryCount()) + 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // The command layer has made its own attempts already: a failure is final here.
    if (int rc = CurrentLink->SendCommand("?WHO", 30000, "DONE", true); rc != 0) {
      IoLogResult("Failed ?WHO", rc);
      return rc;
    }
    if (int rc = ParseWhoField(field, WHO_MODEL, CurrentLink->ReplyText()); rc != 0) {
      IoLogResult("Failed to parse response for logger type", rc);
      return rc;
    }
    for (const ModelName& m : kModelNames) {
      if (field.Text().find(m.text) != std::string::npos) {
        type = m.type;
        return 0;
      }
    }
    IoLogText("Cannot recognize logger type");
  }
  IoLogResult("Failed identify logger", RC_UNKNOWN_LOGGER);
  return RC_UNKNOWN_LOGGER;
}

int IdentifyPdxI() { return IdentifyPdx("?WHO", false, "PDX1"); }
int IdentifyPdxII() { return IdentifyPdx("?FAWHO", true, "PDX2"); }
