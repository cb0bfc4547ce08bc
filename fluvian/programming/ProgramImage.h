#pragma once
// The in-memory program of one flow meter or sampler: every setting with its default,
// packing to and from the instrument's binary program, and loading from a site file's
// Template block or from the instrument.
#include "fluvian/sitedata/SiteFileStream.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fluvian/programming/ProgramFields.h"

// Result codes of this subsystem that have no text of their own.
constexpr int RC_PACK_REVISION = 25;        // Pack: the image's revision is above 2
constexpr int RC_BAD_MODE = 29;             // Load or Save with an unknown mode
constexpr int RC_TEMPLATE_UNREADABLE = 30;  // the site file's Template block could not be read

// Load and Save modes.
constexpr int kProgramFromSiteFile = 2;
constexpr int kProgramFromInstrument = 3;

// The area that site files and template files keep a packed program in:
// kTemplateAreaSize, from the site data stream.

// Packed sizes, header included: 8 + 82 + 1640 and 8 + 114 + 1666.
constexpr int kPackedSizeV1 = 1730;
constexpr int kPackedSizeV2 = 1788;
// Bytes that Pack writes for a revision (8 for a revision below 1, 0 above 2).
int PackedSize(int revision);

// What loading from a site file needs of the site-file stream (mode 2). The site data
// library provides it over its block reader.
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

// What loading from and sending to the instrument need of the current link (mode 3).
// The instrument link provides it.
class ProgramExchange {
 public:
  virtual ~ProgramExchange() = default;
  virtual bool IsConnected() = 0;
  // One "?" command; the reply is then in Reply(). Returns 0 or a result code.
  virtual int SendCommand(const std::string& command, int lineTimeoutMs, const std::string& endMarker,
                          bool checkConnection) = 0;
  // The reply of the last exchange; after ReadWholeProgram, the program's bytes.
  virtual std::string_view Reply() = 0;
  // "?RPALL" and the transfer of the program; length is what the instrument announced.
  virtual int ReadWholeProgram(int64_t& length) = 0;
  // "?RPTOYOU" and the upload of a packed program of `length` bytes.
  virtual int SendProgram(std::span<const uint8_t> bytes, int length, int version) = 0;
  // A pause that keeps the program responsive.
  virtual void Pause(int ms) = 0;
};

// Where Load and Save find the site file and the instrument. Either may be installed in
// place of the default: the site data stream and the instrument on the current link.
struct ProgramSources {
  std::function<std::unique_ptr<SiteTemplateSource>(const std::string& path)> openSiteFile;
  std::function<ProgramExchange*()> currentInstrument;
};
void SetProgramSources(ProgramSources sources);
// The site data stream's Template block: the source used when none is installed.
std::unique_ptr<SiteTemplateSource> OpenSiteTemplateStream(const std::string& path);
// The instrument on the current link (null while no link is open): the source used when
// none is installed.
ProgramExchange* CurrentLinkExchange();

class ProgramImage : public ProgramFields {
 public:
  // Defaults, nothing loaded, revision 2.
  ProgramImage();

  // Every field of both blocks to its default; the length members to 82 and 1640 (the
  // revision-1 sizes, whatever the revision). Leaves isLoaded, revision and the tails.
  void SetDefaults();

  // mode 2: from the site file at path; mode 3: from the instrument (path unused).
  int Load(int mode, const std::string& path);
  // mode 3: sends the program to the instrument.
  int Save(int mode, const std::string& path);

  int LoadFromSiteFile(SiteTemplateSource& file);
  int LoadFromInstrument(ProgramExchange& link);
  int SaveToInstrument(ProgramExchange& link);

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
