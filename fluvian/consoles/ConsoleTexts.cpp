/*
 * Turns instrument replies into length-limited text with CR LF line ends. Logs and current
 * readings both pass through CrLfText, logs after their CRs are blanked. CurrentStatusView keeps
 * two such texts, header and readings, and its refresh count picks which one the next reply
 * rewrites.
 */
#include "fluvian/consoles/ConsoleTexts.h"

#include "fluvian/link/ReplyDecoders.h"

std::string CrLfText(std::string_view text, size_t max) {
  std::string out;
  out.reserve(std::min(max, text.size() + text.size() / 8));
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && (out.empty() || out.back() != '\r')) {
      // A pair that would not fit whole is left out.
      if (out.size() + 2 > max) break;
      out += "\r\n";
    } else {
      if (out.size() + 1 > max) break;
      out += c;
    }
  }
  // A CR that the cut parted from its LF goes too.
  if (!out.empty() && out.back() == '\r' && out.size() == max) out.pop_back();
  return out;
}

std::string InstrumentLogText(std::string_view reply, size_t max) {
  // With the CRs blanked first, "a\n\rb" comes out as "a\r\n b".
  std::string blanks(reply.substr(0, max));
  for (char& c : blanks)
    if (c == '\r') c = ' ';
  return CrLfText(blanks, max);
}

// The field is assigned only after formatting succeeds, so a failed refresh keeps the previous
// text.
bool CurrentStatusView::Format(std::string_view reply, int mode, std::string& field) {
  std::string text(reply.substr(0, kMax));
  if (FormatCurrentStatus(text, mode) <= 0) return false;
  field = CrLfText(text, kMax);
  return true;
}

void CurrentStatusView::Open(std::string_view reply) {
  refreshCount_ = 0;
  readings_.clear();
  header_.clear();
  Format(reply, 0, header_);
}

bool CurrentStatusView::Refresh(std::string_view reply) {
  if (refreshCount_ < 4) {
    ++refreshCount_;
    return Format(reply, 1, readings_);
  }
  refreshCount_ = 0;
  return Format(reply, 0, header_);
}

std::string CurrentStatusView::PrintText() const {
  const std::string rule = std::string(50, '-') + "\r\n";
  return rule + header_ + rule + readings_;
}
