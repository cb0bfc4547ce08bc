#pragma once
// The instrument's packed program as the program holds it: every setting with its
// default, packing to and unpacking from the instrument's binary form, and reading it from
// a site file's Template block. The program windows build on it (ProgramImage, which also
// loads from and sends to the instrument); reports and graphs read a site file's program
// through it alone.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fluvian/sitedata/ProgramFields.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/system/PathText.h"

// Result codes of the packed program that have no text of their own.
constexpr int RC_PACK_REVISION = 25;        // Pack: the image's revision is above 2
constexpr int RC_TEMPLATE_UNREADABLE = 30;  // the site file's Template block could not be read

// The area that site files and template files keep a packed program in:
// kTemplateAreaSize, from the site data stream.

// Packed sizes, header included: 8 + 82 + 1640 and 8 + 114 + 1666.
constexpr int kPackedSizeV1 = 1730;
constexpr int kPackedSizeV2 = 1788;
// Bytes that Pack writes for a revision (8 for a revision below 1, 0 above 2).
int PackedSize(int revision);

// What loading from a site file needs of the site-file stream. The site data stream
// provides it over its block reader (OpenSiteTemplateStream).
class SiteTemplateSource {
 public:
  virtual ~SiteTemplateSource() = default;
  virtual int OpenError() = 0;            // 0 open, else 16
  virtual int CheckSignature() = 0;       // 0 a site file, else 1
  virtual unsigned ReadVersion() = 0;     // format version
  virtual uint64_t TemplateSize() = 0;    // both length words and both blocks; 0: none
  virtual int ReadTemplateVersion() = 0;  // -1 none, 1..3
  // Reads TemplateSize() bytes from the start of the Template block; 0 on success.
  virtual int ReadTemplate(std::span<uint8_t, kTemplateAreaSize> out) = 0;
};

// The site data stream's Template block of the site file at path.
std::unique_ptr<SiteTemplateSource> OpenSiteTemplateStream(const platform::FilePath& path);

class PackedProgram : public ProgramFields {
 public:
  // Defaults, nothing loaded, revision 2.
  PackedProgram();

  // Every field of both blocks to its default; the length members to 82 and 1640 (the
  // revision-1 sizes, whatever the revision). Leaves isLoaded, revision and the tails.
  void SetDefaults();

  int LoadFromSiteFile(SiteTemplateSource& file);

  // Writes the packed program of `revision` at the start of out (which must hold
  // PackedSize(revision) bytes, 2048 for every revision): 0, 25 for a revision above 2,
  // 65 when out is too small. The kept tails are not written.
  int Pack(std::span<uint8_t> out) const;
  // Reads a packed program. `length` is what the caller knows of its size; bytes beyond
  // `bytes` read as zero. Never reads or keeps more than the bounded buffer holds; a field
  // that cannot be read keeps its value. Always 0.
  int Unpack(std::span<const uint8_t> bytes, int revisionHint, int64_t length);

  // Lengths of the blocks as last unpacked.
  int32_t destructiveLength = kDestructiveSizeV1;
  int32_t nonDestructiveLength = kNonDestructiveSizeV1;
  int32_t isLoaded = 0;
  // The revision that Pack writes.
  int32_t revision = 2;
  // Bytes that Unpack found after the known fields of each block.
  std::vector<uint8_t> destructiveTail;
  std::vector<uint8_t> nonDestructiveTail;
};
