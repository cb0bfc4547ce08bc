#include "fluvian/programming/ProgramImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"

namespace {

ProgramSources& Sources() {
  static ProgramSources sources;
  return sources;
}

// The program revision that the instrument states after "VER=" in its "?RPVER" reply, read
// as a decimal number (no digits give 0); false when the reply states none.
bool InstrumentVersion(std::string_view reply, int64_t& version) {
  ReplyBuffer value;
  ParseVersionOrLength(value, reply, 0);
  const std::string& text = value.Text();
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(kMax, v * 10 + (text[i] - '0'));
  version = negative ? -v : v;
  return true;
}

}  // namespace

void SetProgramSources(ProgramSources sources) { Sources() = std::move(sources); }

int ProgramImage::Load(int mode, const platform::FilePath& path) {
  isLoaded = 0;
  if (mode == kProgramFromSiteFile) {
    std::unique_ptr<SiteTemplateSource> file;
    file = Sources().openSiteFile ? Sources().openSiteFile(path) : OpenSiteTemplateStream(path);
    if (!file) return RC_FILE_OPEN_ERROR;
    return LoadFromSiteFile(*file);
  }
  if (mode == kProgramFromInstrument) {
    ProgramExchange* link = Sources().currentInstrument ? Sources().currentInstrument() : CurrentLinkExchange();
    if (!link) return RC_NOT_CONNECTED;
    return LoadFromInstrument(*link);
  }
  return RC_BAD_MODE;
}

int ProgramImage::Save(int mode, const platform::FilePath&) {
  if (mode != kProgramFromInstrument) return RC_BAD_MODE;
  ProgramExchange* link = Sources().currentInstrument ? Sources().currentInstrument() : CurrentLinkExchange();
  if (!link) return RC_NOT_CONNECTED;
  return SaveToInstrument(*link);
}

int ProgramImage::LoadFromInstrument(ProgramExchange& link) {
  isLoaded = 0;
  if (!link.IsConnected()) return RC_NOT_CONNECTED;
  int rc = link.SendCommand("?RPVER", 30000, "DONE", true);
  if (rc != RC_OK) return rc;
  // An instrument that names no revision, or one this program cannot read, is refused
  // before anything is transferred; a newer one asks the user to update.
  int64_t version = 0;
  if (!InstrumentVersion(link.Reply(), version)) return RC_RPALL_UNANSWERED;
  revision = static_cast<int32_t>(version);
  if (revision >= 3) return RC_NEEDS_NEWER_PROGRAM;
  if (revision < 1) return RC_RPALL_UNANSWERED;
  int64_t length = 0;
  rc = link.ReadWholeProgram(length);
  if (rc != RC_OK) return rc;
  // The bytes arrive protected by the transfer, the announced length does not: a length
  // other than the packed size of the revision is a damaged reply, never a program (a
  // shorter one would cut the program, a longer one would take the transfer's padding).
  if (length != PackedSize(revision)) return RC_TRANSFER_ERROR;
  const std::string_view reply = link.Reply();
  rc = Unpack(std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()), revision, length);
  link.Pause(1000);
  if (rc == RC_OK) isLoaded = 1;
  return rc;
}

int ProgramImage::SaveToInstrument(ProgramExchange& link) {
  if (!link.IsConnected()) return RC_NOT_CONNECTED;
  if (link.SendCommand("?RPVER", 30000, "DONE", true) != RC_OK) return RC_RPALL_UNANSWERED;
  int64_t version = 0;
  if (!InstrumentVersion(link.Reply(), version) || version < 1) return RC_RPALL_UNANSWERED;
  if (version >= 3) return RC_NEEDS_NEWER_PROGRAM;
  // The instrument takes only a program of its own revision; another one would not fill
  // the length that the upload announces.
  if (version != revision) return RC_BAD_ARGUMENT;
  std::array<uint8_t, kTemplateAreaSize> area{};
  const int rc = Pack(area);
  if (rc != RC_OK) return rc;
  return link.SendProgram(area, PackedSize(revision), static_cast<int>(version));
}
