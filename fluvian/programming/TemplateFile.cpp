/*
 * Turns a program image into a fixed-size template file and back, and tells the user how it went.
 * Saving completes the file name, packs the image into a zeroed buffer and replaces the file as a
 * whole; loading checks the file, reads it into memory and parses it into a copy of the image. The
 * caller's image changes only after the last check has passed. Result codes and a reason text
 * travel up from the inner steps, and only the two outermost functions show a message.
 */
#include "fluvian/programming/TemplateFile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "platform/system/Files.h"

namespace {

// The length the reader passes to Unpack: the template area that the instrument's
// largest program and its header fit in.
constexpr int kTemplateUnpackLength = 1790;

// Assembles a little-endian number whatever the host's byte order: bytes 02 01 00 00 give 258. The
// caller must have checked that four bytes exist at the offset. The cast through uint8_t stops a
// char of 0x80 or more from sign-extending into the higher bytes.
uint32_t ReadU32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
  return v;
}

// Stops at the first NUL or at width, so a field filled to its end without a terminator is not
// overrun. Comparing as unsigned char lets accented letters from 0x80 up pass.
bool HasControlCharacter(const char* text, size_t width) {
  for (size_t i = 0; i < width && text[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::string TemplateExtension(int modelCode) {
  const InstrumentModel* model = FindInstrumentModel(modelCode);
  return model && model->templateExtension ? model->templateExtension : std::string();
}

std::string TemplatePattern(int modelCode) { return "*" + TemplateExtension(modelCode); }

std::string TemplateFilterDescription(int modelCode) { return "Template files (" + TemplatePattern(modelCode) + ")"; }

platform::FilePath TemplateSavePath(const platform::FilePath& chosen, int modelCode) {
  const std::string ext = TemplateExtension(modelCode);
  const std::string& name = chosen.Utf8();
  // A model without an extension gives an empty ext, which matches the end of any name, so the
  // path is returned unchanged.
  if (name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0) return chosen;
  return platform::FilePath(name + ext);
}

int TemplateFileBytes(const ProgramImage& image, std::array<uint8_t, kTemplateFileSize>& out) {
  out.fill(0);
  return image.Pack(out);
}

int WriteTemplateFile(const ProgramImage& image, const platform::FilePath& path, std::string* reason) {
  std::array<uint8_t, kTemplateFileSize> bytes;
  // Packing comes before the file is opened, so an image that cannot be packed leaves the disk
  // untouched; reason is not set then.
  const int rc = TemplateFileBytes(image, bytes);
  if (rc != RC_OK) return rc;
  platform::AtomicFile file{path};
  // Cleared so that an old errno is not reported as the cause when a step fails without setting
  // it.
  errno = 0;
  if (!file.Open() || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
    if (reason) *reason = errno ? std::strerror(errno) : "the file could not be written";
    return RC_FILE_OPEN_ERROR;
  }
  return RC_OK;
}

int ParseTemplate(std::string_view bytes, ProgramImage& image, std::string* reason) {
  auto refuse = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return RC_NOT_A_SITE_FILE;
  };
  if (bytes.size() != size_t(kTemplateFileSize))
    return refuse("a template holds " + std::to_string(kTemplateFileSize) + " bytes, the file " +
                  (bytes.size() > size_t(kTemplateFileSize) ? "more" : std::to_string(bytes.size())));
  // The size check above guarantees these eight bytes. Both lengths must belong to the same
  // revision; one from each is refused.
  const uint32_t d = ReadU32(bytes, 0), n = ReadU32(bytes, 4);
  const bool v1 = d == uint32_t(kDestructiveSizeV1) && n == uint32_t(kNonDestructiveSizeV1);
  const bool v2 = d == uint32_t(kDestructiveSizeV2) && n == uint32_t(kNonDestructiveSizeV2);
  if (!v1 && !v2) return refuse("its header is not that of a revision-1 or revision-2 template");
  // Unpacking into a copy keeps the caller's image intact if the location is refused below.
  ProgramImage loaded = image;
  loaded.Unpack(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 2, kTemplateUnpackLength);
  // The location is sent to the instrument in a command line later.
  if (HasControlCharacter(loaded.SiteLocation, sizeof loaded.SiteLocation))
    return refuse("its site location holds control characters");
  image = std::move(loaded);
  return RC_OK;
}

int ReadTemplateFile(const platform::FilePath& path, ProgramImage& image, std::string* reason) {
  auto cannot = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return RC_FILE_OPEN_ERROR;
  };
  // A template is opened for update, as the editor always has, so a read-only file is
  // refused; anything but a regular file is too (opening a FIFO would block).
  std::string why;
  FILE* f = platform::OpenRegularStream(path, "rb", &why);
  if (!f) return cannot(why);
  struct stat st {};
  const bool stated = ::fstat(::fileno(f), &st) == 0;
  std::fclose(f);
  if (!stated) return cannot(std::strerror(errno));
  // The mode bits are tested as well because access() succeeds for root even on a file without
  // write permission.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return cannot("the file is read-only");
  f = platform::OpenRegularStream(path, "r+b", &why);
  if (!f) return cannot(why);
  // One byte more than a template tells a longer file from a good one without reading it all.
  char buf[kTemplateFileSize + 1];
  const size_t got = std::fread(buf, 1, sizeof buf, f);
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int error = errno;
  std::fclose(f);
  if (failed) return cannot(std::strerror(error));
  return ParseTemplate(std::string_view(buf, got), image, reason);
}

namespace {
// A failed template read or write: what went wrong, the file and the reason.
void ShowTemplateError(int rc, const platform::FilePath& path, const std::string& reason) {
  ShowMessage(
      FileErrorText(rc == RC_NOT_A_SITE_FILE ? "The file is not a program template." : GetErrorText(rc), path, reason),
      true, ICON_ERROR);
}
}  // namespace

int SaveTemplateAs(const ProgramImage& image, int modelCode, const platform::FilePath& chosen) {
  const platform::FilePath path = TemplateSavePath(chosen, modelCode);
  std::string reason;
  const int rc = WriteTemplateFile(image, path, &reason);
  if (rc != RC_OK)
    ShowTemplateError(rc, path, reason);
  else
    ShowMessage(LangText(LANG_DATA_SAVED), true, ICON_EXCLAMATION);
  return rc;
}

int LoadTemplateFrom(ProgramImage& image, const platform::FilePath& path) {
  std::string reason;
  const int rc = ReadTemplateFile(path, image, &reason);
  if (rc != RC_OK)
    ShowTemplateError(rc, path, reason);
  else
    ShowMessage(LangText(LANG_TEMPLATE_LOADED), true, ICON_EXCLAMATION);
  return rc;
}
