/*
 * Asks the unit at the end of the current link who it is and reads the model from the reply. The
 * logger calls match that field against the names in the model table; the two PDX calls compare
 * only its first four characters. The questions go through the current link, and the answer is
 * taken from its reply text.
 */
#include "fluvian/link/Identify.h"

#include <algorithm>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ProgramSettings.h"

namespace {

// The model whose name occurs in a "?WHO" model field; a text that holds several names
// gives the one that identification tests first.
const InstrumentModel* ModelNamedIn(const std::string& text) {
  // Rows with whoOrder 0 or less never match, and of several that do the lowest order wins,
  // wherever it stands in the table.
  const InstrumentModel* found = nullptr;
  for (const InstrumentModel& m : InstrumentModels())
    if (m.whoOrder > 0 && text.find(m.name) != std::string::npos && (!found || m.whoOrder < found->whoOrder))
      found = &m;
  return found;
}

int IdentifyPdx(const char* command, bool checkLine, const char* model) {
  if (!CurrentLink()) return 1;
  if (CurrentLink()->SendCommand(command, 30000, "DONE", checkLine) != 0) return 2;
  ReplyBuffer field;
  if (ParseWhoField(field, WHO_MODEL, CurrentLink()->ReplyText()) != 0) return 3;
  return field.Text().compare(0, 4, model) == 0 ? 0 : 3;
}

}  // namespace

int IdentifyLogger(LoggerType& type) {
  // Cleared first, so each failure leaves 0; ModelOfWhoField instead leaves type as it was.
  type = 0;
  if (!CurrentLink()) return RC_COM_PORT_ERROR;
  ReplyBuffer field;
  // A retry count of 2 gives 3 rounds, a negative one still gives 1. Only a model field without a
  // known name leads to another round.
  const int attempts = std::max(0, GetMessageRetryCount()) + 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // The command layer has made its own attempts already: a failure is final here.
    if (int rc = CurrentLink()->SendCommand("?WHO", 30000, "DONE", true); rc != 0) {
      IoLogResult("Failed ?WHO", rc);
      return rc;
    }
    if (int rc = ParseWhoField(field, WHO_MODEL, CurrentLink()->ReplyText()); rc != 0) {
      IoLogResult("Failed to parse response for logger type", rc);
      return rc;
    }
    if (const InstrumentModel* m = ModelNamedIn(field.Text())) {
      type = m->code;
      return 0;
    }
    IoLogText("Cannot recognize logger type");
  }
  IoLogResult("Failed identify logger", RC_UNKNOWN_LOGGER);
  return RC_UNKNOWN_LOGGER;
}

bool ModelOfWhoField(const std::string& field, LoggerType& type) {
  const InstrumentModel* m = ModelNamedIn(field);
  if (m) type = m->code;
  return m != nullptr;
}

int IdentifyPdxI() { return IdentifyPdx("?WHO", false, "PDX1"); }
int IdentifyPdxII() { return IdentifyPdx("?FAWHO", true, "PDX2"); }
