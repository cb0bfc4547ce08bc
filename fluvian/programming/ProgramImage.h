#pragma once
// The in-memory program of one flow meter or sampler: the packed program (settings,
// defaults, packing) with loading from a site file's Template block or from the
// instrument, and sending to the instrument.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fluvian/sitedata/PackedProgram.h"

// Result codes of this subsystem that have no text of their own.
constexpr int RC_BAD_MODE = 29;  // Load or Save with an unknown mode

// Load and Save modes.
constexpr int kProgramFromSiteFile = 2;
constexpr int kProgramFromInstrument = 3;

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
// place of the default: the site data stream (OpenSiteTemplateStream) and the instrument
// on the current link.
struct ProgramSources {
  std::function<std::unique_ptr<SiteTemplateSource>(const platform::FilePath& path)> openSiteFile;
  std::function<ProgramExchange*()> currentInstrument;
};
void SetProgramSources(ProgramSources sources);
// The instrument on the current link (null while no link is open): the source used when
// none is installed.
ProgramExchange* CurrentLinkExchange();

class ProgramImage : public PackedProgram {
 public:
  // mode 2: from the site file at path; mode 3: from the instrument (path unused).
  int Load(int mode, const platform::FilePath& path);
  // mode 3: sends the program to the instrument.
  int Save(int mode, const platform::FilePath& path);

  int LoadFromInstrument(ProgramExchange& link);
  int SaveToInstrument(ProgramExchange& link);
};
