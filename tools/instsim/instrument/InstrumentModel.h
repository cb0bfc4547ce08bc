#pragma once
// One simulated instrument as a pure model: a flow meter or sampler of the Q series, or a
// data transfer unit. It takes the command lines the program sends and says what the
// instrument does in answer; it does no I/O and keeps no time of its own (the port glue
// moves its clock).
//
// Driving it from a port:
//   - cut the received bytes into lines with LineAssembler and hand each to HandleLine;
//   - carry out the returned steps in order: kText bytes are written as they stand
//     (reply lines end LF CR), kSendBlock bytes go out by XMODEM (the receiver starts the
//     transfer), kReceiveUpload receives an XMODEM upload and hands the bytes to
//     AcceptUpload, kRepeatLine writes its line again and again until the next command
//     line arrives;
//   - Response::drop asks the glue to drop DSR (direct cable) or carrier (modem) instead
//     of answering.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/instsim/instrument/LoggedData.h"
#include "tools/instsim/instrument/PasswordTransferForm.h"
#include "tools/instsim/instrument/ProgramBytes.h"
#include "tools/instsim/instrument/SimTime.h"

namespace instsim {

enum class Model { kQ1A, kQ1D, kQ2A, kQ2B, kQ3A, kQ4A, kQ5A, kQ6A, kQ9A, kPdxI, kPdxII };

const char* ModelName(Model model);  // "Q6A", "PDX-I", ...
bool IsTransferUnit(Model model);
const std::vector<Model>& AllModels();

enum class LineDrop { kNone, kDsr, kCarrier };

struct ReplyStep {
  enum class Kind { kText, kSendBlock, kReceiveUpload, kRepeatLine };
  Kind kind = Kind::kText;
  std::string bytes;
};

struct Response {
  std::vector<ReplyStep> steps;
  LineDrop drop = LineDrop::kNone;

  // The text steps joined, in order.
  std::string Text() const;
  // The bytes of every kSendBlock step, in order.
  std::vector<std::string> Blocks() const;
};

enum class ReplyFault {
  kNone,
  kSilent,   // answers nothing
  kGarbage,  // answers noise that never holds an end marker
  kEndless,  // answers one line endlessly
};

enum class PasswordFault {
  kNone,
  kShortField,         // "?GETPW" answers seven characters
  kWrongPassword,      // "?GETPW" answers the transfer form of another password
  kIgnoreSetPassword,  // "?SETPW=" is answered but the password stays
  kWrongSecureFlag,    // "?SECURE=" answers the flag it was not asked for and changes nothing
};

struct FaultSwitches {
  ReplyFault reply = ReplyFault::kNone;
  LineDrop drop = LineDrop::kNone;  // acted on once, then cleared
  int afterCommands = 0;            // commands answered normally before reply and drop faults act
  PasswordFault password = PasswordFault::kNone;
  int corruptEvery = 0;  // line noise: every Nth byte of the reply texts arrives damaged (0: none)
};

// Line noise: damages every Nth byte passed through it (the high bit flipped), counting
// across calls. The port glue can run XMODEM frames through one too.
class LineNoise {
 public:
  explicit LineNoise(int every = 0) : every_(every) {}
  void Apply(std::string& bytes);

 private:
  int every_;
  long long count_ = 0;
};

// Line noise at random: each byte passed through arrives damaged (changed to another
// value) with the given probability. The generator is seeded, so a run can be repeated.
class RandomByteDamage {
 public:
  explicit RandomByteDamage(double rate = 0, uint64_t seed = 1) : rate_(rate), state_(seed) {}
  void Apply(std::string& bytes);
  long long Damaged() const { return damaged_; }

 private:
  uint64_t Next();
  double rate_;
  uint64_t state_;
  long long damaged_ = 0;
};

struct InstrumentOptions {
  Model model = Model::kQ6A;
  uint64_t seed = 1;
  SimMinutes clock = MinutesFromCivil(2026, 5, 20, 14, 5);
  int loggedDays = 7;  // logging began this many days before the clock
  std::string password = "12345678";
  bool secured = false;
  int programRevision = 2;
  uint32_t siteId = 42;
  std::string location = "NORTH CREEK AT MILL RD";
  std::string serialNumber = "123";  // three characters
  std::vector<int> cells;            // transfer units: occupied cells; empty gives a default set
  bool answersChall = true;          // PDX-II: false answers "?CHALL" with "INVALID"
};

// One logged channel as the instrument reports it.
struct ChannelInfo {
  int type = 0;
  int interval = 15;  // minutes
  int unit = 0;       // "UM=" (for the flow channel: the flow unit)
  int levelUnit = 0;  // flow channel only: "LEVELUM="
  SimMinutes first = 0;
  int64_t count = 0;
  SimMinutes Last() const { return first + (count > 0 ? (count - 1) * interval : 0); }
};

class InstrumentModel {
 public:
  explicit InstrumentModel(const InstrumentOptions& options);
  ~InstrumentModel();
  InstrumentModel(const InstrumentModel&) = delete;
  InstrumentModel& operator=(const InstrumentModel&) = delete;

  // One command line as received, with or without its line end.
  Response HandleLine(std::string_view line);
  // The bytes of the upload that a kReceiveUpload step asked for (padding included).
  // True when the instrument took them as its new program.
  bool AcceptUpload(const std::vector<uint8_t>& bytes);

  void SetFaults(const FaultSwitches& faults);
  const FaultSwitches& Faults() const { return faults_; }

  Model GetModel() const { return options_.model; }
  SimMinutes Clock() const { return clock_; }
  void SetClock(SimMinutes t) { clock_ = t; }
  void AdvanceClock(SimMinutes minutes) { clock_ += minutes; }
  bool Secured() const { return secured_; }
  const std::string& Password() const { return password_; }
  int LoggerState() const { return loggerState_; }
  const PackedProgram& Program() const { return program_; }
  // The last value sent with "?RPnnn=".
  std::optional<std::string> Setting(int number) const;
  int SelectedCell() const { return selectedCell_; }
  int SamplesTaken() const { return static_cast<int>(extraSamples_.size()); }
  // The Modbus device address that "?MADDR" reports and "?MADDRSET=" changes.
  int ModbusAddress() const { return modbusAddress_; }

  // Logged memory of a flow meter (all data, or what a "since last" read would give).
  std::vector<ChannelInfo> Channels() const;
  ChannelInfo Channel(int type, bool sinceLastRead) const;
  std::vector<float> Values(const ChannelInfo& channel) const;

 private:
  struct Event {
    SimMinutes at;
    std::string text;
  };
  struct Sample {
    SimMinutes at;
    int bottle;
    bool success;
  };

  Response Answer(const std::string& line);
  Response AnswerMeter(const std::string& line);
  Response AnswerTransferUnit(const std::string& line);
  Response AnswerSetting(int number, const std::string& value);
  Response AnswerSecurity(const std::string& line);
  Response FaultResponse();

  std::string WhoLine(bool fawho) const;
  std::string StatusFlags() const;
  std::string CurrBody() const;
  std::string EventsBody() const;
  std::string SampBody() const;
  std::string ProgramReportBody() const;
  std::string MemoryBody() const;
  std::string ChannelBlock(const ChannelInfo& c) const;
  std::vector<Sample> SamplesOfMemory() const;
  std::vector<Event> EventsOfMemory() const;
  std::string ValuesBytes(const ChannelInfo& c) const;
  double LevelInputCm(int input) const;
  void RestartLogging();
  void Log(const std::string& text) { events_.push_back({clock_, text}); }

  InstrumentOptions options_;
  PackedProgram program_;
  PasswordTransferForm form_;
  SimMinutes clock_;
  SimMinutes loggingStart_;
  std::map<int, SimMinutes> lastRead_;
  bool secured_;
  std::string password_;
  int loggerState_ = 2;
  std::map<int, std::string> settings_;
  std::vector<Event> events_;
  std::vector<Sample> extraSamples_;
  double levelOffsetCm_[3] = {0, 0, 0};
  int lastLevelInput_ = 0;
  int modbusAddress_ = 1;
  FaultSwitches faults_;
  int commandsSinceFaults_ = 0;
  LineNoise noise_;
  uint64_t garbageCount_ = 0;

  // Upload after "?RPTOYOU": its header lines, then the bytes.
  enum class UploadState { kIdle, kHeader, kBytes };
  UploadState upload_ = UploadState::kIdle;
  int uploadVersion_ = -1;
  long uploadLength_ = -1;

  // Transfer units: the instruments whose memory each occupied cell holds.
  std::map<int, std::unique_ptr<InstrumentModel>> cells_;
  int cellCount_ = 0;
  int selectedCell_ = 0;
};

}  // namespace instsim
