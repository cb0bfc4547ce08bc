/*
 * Answers the text commands of a simulated meter or transfer unit. HandleLine strips line ends,
 * follows a program upload, applies due faults and passes the line to AnswerMeter or
 * AnswerTransferUnit, whose Response lists text and raw blocks in sending order. Logged channel
 * values are not stored but computed from the seed, channel type and time, so clock_,
 * loggingStart_ and lastRead_ decide what a read returns. An upload must run in order: ?RPTOYOU,
 * the header lines, DONE, then AcceptUpload. A transfer unit owns further models as its cells and
 * builds its dumps from their reply bodies.
 */
#include "tools/instsim/instrument/InstrumentModel.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace instsim {
namespace {

constexpr const char* kEnd = "\n\r";
// At one point every 15 minutes this is 600000 minutes, about 416 days.
constexpr int64_t kMemoryPoints = 40000;  // per channel; older points roll out

// One row per model. The order of channels is also the order of the channel blocks and value
// blocks in the dumps. Without security, the password commands are answered INVALID and the
// secured option is ignored.
struct ModelInfo {
  Model model;
  const char* name;
  const char* whoText;
  bool security;
  int device;  // primary-device type, -1 none
  std::vector<int> channels;
};

const std::vector<ModelInfo>& Models() {
  static const std::vector<ModelInfo> models = {
      {Model::kQ1A, "Q1A", "Q1A SAMPLER", false, -1, {2, 14}},
      {Model::kQ1D, "Q1D", "Q1D V2.10", true, 1, {4, 12, 2, 1}},
      {Model::kQ2A, "Q2A", "Q2A V2.10", true, 12, {4, 12, 2, 1}},
      {Model::kQ2B, "Q2B", "Q2B V2.10", true, 0, {4, 12, 3, 1}},
      {Model::kQ3A, "Q3A", "Q3A V3.02", true, 20, {4, 19, 12, 2, 1}},
      {Model::kQ4A, "Q4A", "Q4A V3.02", true, 20, {4, 19, 12, 2, 1, 15, 17}},
      {Model::kQ5A, "Q5A", "Q5A V3.10", true, 11, {4, 20, 19, 12, 2}},
      {Model::kQ6A, "Q6A", "Q6A V4.01", true, 20, {4, 19, 12, 2, 1, 3, 20, 21}},
      {Model::kQ9A, "Q9A", "Q9A V1.05", true, 17, {4, 12, 2, 1, 13}},
      {Model::kPdxI, "PDX-I", "PDX1 V1.20", false, -1, {}},
      {Model::kPdxII, "PDX-II", "PDX2 V2.04", false, -1, {}},
  };
  return models;
}

const ModelInfo& Info(Model m) {
  for (const ModelInfo& i : Models())
    if (i.model == m) return i;
  // A model without a row is treated as the first one in the table.
  return Models().front();
}

// Index of a channel type in the program's twelve-channel tables, -1 when it has none.
int ProgramChannelIndex(int type) {
  switch (type) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 19:
      return 4;
    default:
      // Types 5 to 11 are their own index. Types such as 12 and 20 have no place in the tables, so
      // the constructor skips them when it enables channels.
      return (type >= 5 && type <= 11) ? type : -1;
  }
}

// Type 12 belongs here because its values are generated as heads, which are lengths and need the
// same unit conversion as levels.
bool IsLevelType(int type) { return type == 4 || type == 12 || type == 20 || type == 22; }

// Inches to another length unit (the levels are generated in inches).
double FromInches(double v, int unit) {
  switch (unit) {
    case 8:
      return v * 2.54;
    case 9:
      return v / 12.0;
    case 10:
      return v * 0.0254;
    // Inches, and any code not listed above, pass through unchanged.
    default:
      return v;
  }
}

const char* ChannelName(int type) {
  switch (type) {
    case 1:
      return "TEMPERATURE";
    case 2:
      return "RAIN";
    case 3:
      return "PH";
    case 4:
      return "LEVEL";
    case 12:
      return "FLOW HEAD";
    case 13:
      return "REDOX";
    case 14:
      return "COOLER TEMP";
    case 15:
      return "DISSOLVED O2";
    case 16:
      return "O2 TEMP";
    case 17:
      return "CONDUCTIVITY";
    case 18:
      return "COND TEMP";
    case 19:
      return "VELOCITY";
    case 20:
      return "LEVEL 2";
    case 21:
      return "VELOCITY 2";
    case 22:
      return "LEVEL 3";
    case 23:
      return "VELOCITY 3";
    default:
      return "ANALOG";
  }
}

// The instrument's text for a unit code in its readings.
const char* UnitText(int unit) {
  switch (unit) {
    case 7:
      return "in.";
    case 8:
      return "cm";
    case 9:
      return "ft";
    case 10:
      return "m";
    case 30:
      return "mgd";
    case 31:
      return "pH";
    case 32:
      return "mV";
    case 35:
      return "mg/L";
    case 38:
      return "uS";
    case 42:
      return "F";
    case 45:
      return "fps";
    default:
      return "ppm";
  }
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // Longer output is cut at 511 characters, so text that can grow, such as the head and flow table
  // in MemoryBody, is put together from several calls.
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  // The last line gets its LF CR too, so results can be joined directly.
  for (const std::string& l : lines) out += l + kEnd;
  return out;
}

Response TextResponse(std::string text) {
  Response r;
  r.steps.push_back({ReplyStep::Kind::kText, std::move(text)});
  return r;
}

Response Invalid() { return TextResponse(Lines({"INVALID", "DONE"})); }

// A string shorter than the prefix simply does not match.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

const char* ModelName(Model model) { return Info(model).name; }
bool IsTransferUnit(Model model) { return model == Model::kPdxI || model == Model::kPdxII; }

const std::vector<Model>& AllModels() {
  static const std::vector<Model> all = [] {
    std::vector<Model> v;
    for (const ModelInfo& i : Models()) v.push_back(i.model);
    return v;
  }();
  return all;
}

std::string Response::Text() const {
  std::string out;
  for (const ReplyStep& s : steps)
    if (s.kind == ReplyStep::Kind::kText) out += s.bytes;
  return out;
}

std::vector<std::string> Response::Blocks() const {
  std::vector<std::string> out;
  for (const ReplyStep& s : steps)
    if (s.kind == ReplyStep::Kind::kSendBlock) out.push_back(s.bytes);
  return out;
}

InstrumentModel::InstrumentModel(const InstrumentOptions& options)
    : options_(options),
      program_(PackedProgram::Defaults(options.programRevision)),
      form_(PasswordTransferForm::FromSettings()),
      clock_(options.clock),
      secured_(options.secured && Info(options.model).security),
      password_(options.password) {
  const ModelInfo& info = Info(options.model);
  // Logging runs on the quarter hour.
  loggingStart_ = (clock_ - options.loggedDays * 1440) / 15 * 15;
  program_.SetSerialNumber(options.serialNumber.substr(0, 3));
  program_.SetSiteId(options.siteId);
  program_.SetSiteLocation(options.location.substr(0, 30));
  if (info.device >= 0) program_.SetPrimaryDevice(info.device);
  // These two device types work from a table of heads and flows. Heads run from 0 to 28.5 in steps
  // of 1.5, and the max keeps the flow from going below zero at head 0. Head 3.0 gives 0.004 * 3.0
  // * 2.5 = 0.03.
  if (info.device == 17 || info.device == 21) {
    std::vector<float> heads, flows;
    for (int i = 0; i < 20; ++i) {
      heads.push_back(static_cast<float>(i * 1.5));
      flows.push_back(static_cast<float>(0.004 * (i * 1.5) * std::max(0.0, i * 1.5 - 0.5)));
    }
    program_.SetTable(heads, flows);
  }
  for (int type : info.channels) {
    const int index = ProgramChannelIndex(type);
    // A channel without an index still logs and is reported; it just has no entry in the program's
    // tables.
    if (index < 0) continue;
    program_.SetEnabled(index, true);
    program_.SetLogInterval(index, 15);
  }
  events_.push_back({loggingStart_, "PROGRAM STARTED"});

  if (IsTransferUnit(options.model)) {
    cellCount_ = options.model == Model::kPdxI ? 9 : 20;
    std::vector<int> cells = options.cells;
    if (cells.empty())
      cells = options.model == Model::kPdxI ? std::vector<int>{1, 2, 5} : std::vector<int>{1, 3, 4, 12};
    static const Model kSources[] = {Model::kQ6A, Model::kQ2A, Model::kQ1A, Model::kQ4A, Model::kQ9A, Model::kQ3A};
    for (int n : cells) {
      // Cell numbers outside the unit's range are dropped silently. A repeated number replaces the
      // earlier model with one built from the same options.
      if (n < 1 || n > cellCount_) continue;
      InstrumentOptions o;
      // Everything about a cell follows from its number, so the same options give the same unit.
      // Cell 12 is a Q3A (index 11 % 6 = 5) with site id 112, three logged days and a clock 12
      // days less 84 minutes behind the unit's. None of the sources is a transfer unit, so the
      // nesting ends here.
      o.model = kSources[(n - 1) % 6];
      o.seed = options.seed * 1000 + n;
      o.clock = clock_ - n * 1440 + n * 7;
      o.loggedDays = 3 + n % 4;
      o.siteId = 100 + n;
      o.location = Printf("CELL %d SITE", n);
      o.serialNumber = Printf("%03d", 200 + n);
      cells_[n] = std::make_unique<InstrumentModel>(o);
    }
  }
}

InstrumentModel::~InstrumentModel() = default;

// Flips the top bit of every Nth byte. The count runs on from one call to the next, so with every_
// at 10 a reply of 7 bytes followed by one of 5 has the third byte of the second reply damaged.
void LineNoise::Apply(std::string& bytes) {
  if (every_ <= 0) return;
  for (char& c : bytes)
    if (++count_ % every_ == 0) c = static_cast<char>(c ^ 0x80);
}

uint64_t RandomByteDamage::Next() {
  // splitmix64: fast, and every seed gives a stream of its own.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void RandomByteDamage::Apply(std::string& bytes) {
  if (rate_ <= 0) return;
  // The threshold is the rate's share of the 64-bit range, so a draw falls below it with that
  // chance. A rate of 1 or more is handled apart because 2 to the power 64 does not fit in
  // uint64_t.
  const uint64_t threshold = rate_ >= 1 ? UINT64_MAX : uint64_t(rate_ * 18446744073709551616.0);
  for (char& c : bytes) {
    if (Next() >= threshold) continue;
    // The mask is 1 to 255 and never 0, so a byte counted as damaged really differs. This second
    // draw is made just for damaged bytes, so it shifts the later draws of the stream.
    c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(1 + Next() % 255));
    ++damaged_;
  }
}

// The command count starts again here, so afterCommands counts from this call and not from the
// model's creation.
void InstrumentModel::SetFaults(const FaultSwitches& faults) {
  faults_ = faults;
  commandsSinceFaults_ = 0;
  noise_ = LineNoise(faults.corruptEvery);
}

std::optional<std::string> InstrumentModel::Setting(int number) const {
  auto it = settings_.find(number);
  if (it == settings_.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------------------------------
// Commands

Response InstrumentModel::HandleLine(std::string_view raw) {
  std::string line(raw);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  while (!line.empty() && (line.front() == '\n' || line.front() == '\r')) line.erase(0, 1);

  // The header lines of an upload get no reply. DONE asks the caller for the raw bytes, which come
  // back through AcceptUpload and not through this method.
  if (upload_ == UploadState::kHeader) {
    if (StartsWith(line, "VER=")) {
      uploadVersion_ = std::atoi(line.c_str() + 4);
      return {};
    }
    if (StartsWith(line, "LEN=")) {
      uploadLength_ = std::atol(line.c_str() + 4);
      return {};
    }
    if (line == "DONE") {
      upload_ = UploadState::kBytes;
      Response r;
      r.steps.push_back({ReplyStep::Kind::kReceiveUpload, {}});
      return r;
    }
    // The line is not lost: it goes on below and is answered as an ordinary command. The same
    // holds for a line that arrives while the raw bytes are awaited.
    upload_ = UploadState::kIdle;  // not a header: the upload was given up
  } else if (upload_ == UploadState::kBytes) {
    upload_ = UploadState::kIdle;
  }

  if (line.empty()) return {};
  // Compared before the count goes up, so 0 hits the first command and 2 hits the third. Empty
  // lines and upload header lines return earlier and are not counted.
  const bool faultDue = commandsSinceFaults_ >= faults_.afterCommands;
  ++commandsSinceFaults_;
  if (faultDue && (faults_.drop != LineDrop::kNone || faults_.reply != ReplyFault::kNone)) return FaultResponse();
  Response r = Answer(line);
  // Noise touches text steps alone; raw blocks leave here undamaged.
  for (ReplyStep& step : r.steps)
    if (step.kind == ReplyStep::Kind::kText) noise_.Apply(step.bytes);
  return r;
}

// A line drop happens once and is then cleared, and it goes before a reply fault. A reply fault
// stays, so it spoils each later command until SetFaults changes it.
Response InstrumentModel::FaultResponse() {
  Response r;
  if (faults_.drop != LineDrop::kNone) {
    r.drop = faults_.drop;
    faults_.drop = LineDrop::kNone;
    return r;
  }
  switch (faults_.reply) {
    case ReplyFault::kSilent:
      break;
    case ReplyFault::kGarbage: {
      std::string noise;
      // The running number picks different random streams for each garbage reply, while the seed
      // keeps a whole run repeatable.
      const uint64_t n = garbageCount_++;
      const int length = 64 + static_cast<int>(UnitRandom(options_.seed, 77, n) * 192);
      for (int i = 0; i < length; ++i) {
        char c = static_cast<char>(1 + static_cast<int>(UnitRandom(options_.seed, 78 + n, i) * 255));
        if (c == 'D' || c == 'd') c = '#';  // never an end marker
        noise += c;
        if (i % 40 == 39) noise += kEnd;
      }
      r.steps.push_back({ReplyStep::Kind::kText, noise});
      break;
    }
    case ReplyFault::kEndless:
      // The repeated line has no D and no E, so a reader waiting for DONE cannot find it here.
      r.steps.push_back({ReplyStep::Kind::kRepeatLine, "0123456789 ABCFGHIJKLMNOPQRSTUVWXYZ 0123456789\n\r"});
      break;
    case ReplyFault::kNone:
      break;
  }
  return r;
}

Response InstrumentModel::Answer(const std::string& line) {
  if (IsTransferUnit(options_.model)) return AnswerTransferUnit(line);
  return AnswerMeter(line);
}

// The order of the tests is the access rule. Identity, password and Modbus address commands come
// before the secured_ check and work in either state; everything below it is answered SECURED
// until the password exchange clears the flag.
Response InstrumentModel::AnswerMeter(const std::string& line) {
  const ModelInfo& info = Info(options_.model);
  if (line == "?WHO") return TextResponse(Lines({WhoLine(false), "DONE"}));
  if (line == "?FAWHO") return TextResponse(Lines({WhoLine(true), "DONE"}));
  if (StartsWith(line, "?GETPW") || StartsWith(line, "?SECURE=") || StartsWith(line, "?SETPW="))
    return AnswerSecurity(line);
  // The Modbus address is served whatever the security state: the address tool has no
  // password exchange.
  if (line == "?MADDR") return TextResponse(Lines({Printf("MADDR=%03d", modbusAddress_), "DONE"}));
  if (StartsWith(line, "?MADDRSET=")) {
    const std::string digits = line.substr(10);
    // Exactly three digits from 000 to 247 are taken: 007 is stored as 7 and reported as 007,
    // while 7 and 248 are both INVALID and leave the address as it was.
    if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::atoi(digits.c_str()) > 247)
      return Invalid();
    modbusAddress_ = std::atoi(digits.c_str());
    return TextResponse(Lines({Printf("MADDR=%03d", modbusAddress_), "DONE"}));
  }
  if (secured_) return TextResponse(Lines({"SECURED", "DONE"}));

  if (line == "?CURR") return TextResponse("CURR:" + std::string(kEnd) + CurrBody() + Lines({"DONE"}));
  if (line == "?EVENTS") return TextResponse("EVENTS:" + std::string(kEnd) + EventsBody() + Lines({"DONE"}));
  if (line == "?SAMP") return TextResponse(SampBody() + Lines({"DONE"}));
  if (line == "?PGM") return TextResponse("PGM:" + std::string(kEnd) + ProgramReportBody() + Lines({"DONE"}));
  if (line == "?FAMEM") return TextResponse("FAMEM:" + std::string(kEnd) + MemoryBody() + Lines({"DONE"}));
  if (StartsWith(line, "?FADATC=") || StartsWith(line, "?LSTDATC=")) {
    // ?FADATC= reads the whole memory of a channel, ?LSTDATC= just the points after the last one
    // read.
    const bool sinceLast = StartsWith(line, "?LSTDATC=");
    const std::string id = line.substr(line.find('=') + 1);
    const int type = std::atoi(id.c_str());
    const auto& types = info.channels;
    if (id.empty() || std::find(types.begin(), types.end(), type) == types.end()) return Invalid();
    const ChannelInfo c = Channel(type, sinceLast);
    // The reply has two parts, each closed by DONE: the text that describes the channel, then the
    // raw values. The id is echoed as it was sent, so a request for 04 is answered with 04
    // although it is looked up as 4.
    Response r = TextResponse(line.substr(1, line.find('=') - 1) + "=" + id + kEnd + ChannelBlock(c) + Lines({"DONE"}));
    r.steps.push_back({ReplyStep::Kind::kSendBlock, ValuesBytes(c)});
    r.steps.push_back({ReplyStep::Kind::kText, Lines({"DONE"})});
    // Both commands move the mark. With no points there is no last one, so the old mark stays.
    if (c.count > 0) lastRead_[type] = c.Last();
    return r;
  }
  if (line == "?RPVER") return TextResponse(Lines({"RPVER", Printf("VER=%04d", options_.programRevision), "DONE"}));
  if (line == "?RPALL") {
    const auto& bytes = program_.Bytes();
    Response r = TextResponse(Lines({"RPALL", Printf("LEN=%zu", bytes.size()), "DONE"}));
    r.steps.push_back({ReplyStep::Kind::kSendBlock, std::string(bytes.begin(), bytes.end())});
    r.steps.push_back({ReplyStep::Kind::kText, Lines({"DONE"})});
    return r;
  }
  if (line == "?RPTOYOU") {
    upload_ = UploadState::kHeader;
    // The -1 values mark header lines not yet received; AcceptUpload refuses the upload while
    // either is still missing.
    uploadVersion_ = -1;
    uploadLength_ = -1;
    // The go-ahead is a single ACK byte with no line end and no DONE.
    return TextResponse(std::string(1, '\x06'));
  }
  // Matches ?RP, three digits, an equals sign and at least one character of value: ?RP002=99 gives
  // setting 2 with the value 99. An empty value falls through to INVALID.
  if (line.size() > 7 && StartsWith(line, "?RP") && line[6] == '=' &&
      std::isdigit(static_cast<unsigned char>(line[3])) && std::isdigit(static_cast<unsigned char>(line[4])) &&
      std::isdigit(static_cast<unsigned char>(line[5])))
    return AnswerSetting(std::atoi(line.substr(3, 3).c_str()), line.substr(7));
  if (StartsWith(line, "?ID=")) {
    const size_t comma = line.find(',');
    // The first comma ends the id, so the location may itself contain commas. Without a comma the
    // location is cleared.
    const std::string id = line.substr(4, comma == std::string::npos ? std::string::npos : comma - 4);
    char* end = nullptr;
    const unsigned long value = std::strtoul(id.c_str(), &end, 10);
    // The limit keeps the id within the eight digits that the reports print.
    if (id.empty() || *end != '\0' || value > 99999999ul) return Invalid();
    program_.SetSiteId(static_cast<uint32_t>(value));
    program_.SetSiteLocation(comma == std::string::npos ? std::string() : line.substr(comma + 1, 30));
    Log("SITE ID SET");
    return TextResponse(Lines({"SUCCESS"}));
  }
  if (line == "?PULSE") {
    if (options_.model != Model::kQ6A) return Invalid();
    Log("FLOW PULSE TEST");
    return TextResponse(Lines({"PULSE", "DONE"}));
  }
  return Invalid();
}

Response InstrumentModel::AnswerSecurity(const std::string& line) {
  if (!Info(options_.model).security) return Invalid();
  if (line == "?GETPW") {
    std::string sent = form_.Encode(password_);
    // The faults damage just the copy that is sent; password_ keeps its value, so ?SECURE= still
    // compares with the real one.
    if (faults_.password == PasswordFault::kShortField) sent.resize(7);
    if (faults_.password == PasswordFault::kWrongPassword) {
      std::string other = password_;
      // Each digit moves up by one and 9 wraps to 0, so 12349 becomes 23450. Any other character
      // becomes 0.
      for (char& c : other) c = (c >= '0' && c <= '9') ? static_cast<char>('0' + (c - '0' + 1) % 10) : '0';
      sent = form_.Encode(other);
    }
    return TextResponse(Lines({"GETPW," + sent, "DONE"}));
  }
  if (StartsWith(line, "?SECURE=")) {
    const std::string arg = line.substr(8);
    // Splitting at the last comma lets the password contain commas. Exactly one character, 0 or 1,
    // must follow it.
    const size_t comma = arg.rfind(',');
    if (comma == std::string::npos || comma + 2 != arg.size() || (arg.back() != '0' && arg.back() != '1'))
      return Invalid();
    const bool wanted = arg.back() == '1';
    // With a password that does not match, the state stays and the reply reports it, so the sender
    // sees the refusal by comparing the flag with the one it asked for. The fault instead answers
    // the opposite of the request and changes nothing.
    bool answered = secured_;
    if (faults_.password == PasswordFault::kWrongSecureFlag) {
      answered = !wanted;
    } else if (arg.substr(0, comma) == password_) {
      if (secured_ != wanted) Log(wanted ? "SECURITY ON" : "SECURITY OFF");
      secured_ = wanted;
      answered = secured_;
    }
    return TextResponse(Lines({std::string("SECURE,") + (answered ? "1" : "0"), "DONE"}));
  }
  // ?SETPW=
  const std::string fresh = line.substr(7);
  if (fresh.size() != 8) return Invalid();
  // With the fault set the reply is the same as for a real change, so the difference shows up at
  // the next use of the password.
  if (faults_.password != PasswordFault::kIgnoreSetPassword) {
    password_ = fresh;
    Log("PASSWORD CHANGED");
  }
  return TextResponse(Lines({"SETPW", "DONE"}));
}

// Carries out one numbered setting. A case that leaves the switch by break has its value stored
// and gets the bare tag as its reply, for example RP003; a case that returns builds its own reply
// and stores the value itself if it keeps it.
Response InstrumentModel::AnswerSetting(int number, const std::string& value) {
  const std::string tag = Printf("RP%03d", number);
  auto single = [](const std::string& text) { return TextResponse(text + kEnd); };
  // The values the program writes as "%f" must read as numbers.
  if (number == 5 || number == 7 || number == 9 || number == 11) {
    char* end = nullptr;
    std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0')
      return number == 7 ? TextResponse(Lines({"ERROR", "DONE"})) : single(tag + " ERROR");
  }
  switch (number) {
    case 1: {
      SimMinutes t;
      if (!ParseClockSetting(value, t)) return single(tag + " ERROR");
      clock_ = t;
      Log("CLOCK SET");
      break;
    }
    case 2: {
      // The value 99 asks for the state and changes nothing.
      if (value == "99") return single(tag + "=" + std::to_string(loggerState_));
      // A new state comes as seven zeros and a digit from 0 to 3, for example 00000002.
      if (value.size() != 8 || value.compare(0, 7, "0000000") != 0 || value[7] < '0' || value[7] > '3')
        return single(tag + " ERROR");
      const int state = value[7] - '0';
      // Going from 3 to 2 starts a new logging run with empty memory; reaching state 2 from any
      // other state keeps the data.
      if (loggerState_ == 3 && state == 2) RestartLogging();
      if (state != loggerState_) Log(Printf("LOGGER STATE %d", state));
      loggerState_ = state;
      settings_[number] = value;
      return single(tag + "=" + value);
    }
    case 3: {
      // Bottles go round from 1 to 24, so the 25th extra sample is in bottle 1 again.
      const int bottle = static_cast<int>(extraSamples_.size() % 24) + 1;
      extraSamples_.push_back({clock_, bottle, true});
      Log("SAMPLE TAKEN");
      break;
    }
    case 4:
    case 6:
    case 8:
    case 12:
    case 19: {
      // The sensor or input index: level inputs 0-2, pressure sensors 0-2, ultrasonic
      // sensors 0-1 (-1 for the single input of the smaller models).
      char* end = nullptr;
      const long index = std::strtol(value.c_str(), &end, 10);
      // The range depends on the setting: 8 takes -1 to 1, 19 takes 0 to 1, the others 0 to 2. The
      // check also keeps the index inside the three level inputs that LevelInputCm knows.
      const long lo = number == 8 ? -1 : 0, hi = (number == 8 || number == 19) ? 1 : 2;
      if (value.empty() || *end != '\0' || index < lo || index > hi) return single(tag + " ERROR");
      settings_[number] = value;
      if (number == 4) {
        // Setting 5 carries no index of its own and adjusts the input remembered here, so 4 has to
        // come before it when another input is meant.
        lastLevelInput_ = static_cast<int>(index);
        return single(Printf("%s=%ld,%.2f", tag.c_str(), index, LevelInputCm(static_cast<int>(index))));
      }
      if (number == 6) return single(Printf("%s=%ld,%.2f", tag.c_str(), index, LevelInputCm(0) + 5.0 * index));
      // The reading is a distance that shrinks as the level rises: a level of 50.80 cm reads as
      // 101.60.
      if (number == 19)
        return single(Printf("%s=%ld,%.2f", tag.c_str(), index, 152.40 - LevelInputCm(static_cast<int>(index))));
      if (number == 12) return single(Printf("%s=%ld,2", tag.c_str(), index));
      // 8: the temperature at the sensor, in degrees C
      const double f = ChannelValue(options_.seed, 18, 15, clock_);
      return single(Printf("%s=%ld,%.1f", tag.c_str(), index, (f - 32.0) / 1.8));
    }
    case 5: {
      const double wanted = std::atof(value.c_str());
      // Adds the difference to the offset, so the input reads the wanted level at this clock time
      // and keeps following the generated curve afterwards. A reading of 45.72 with 50 wanted
      // raises the offset by 4.28.
      levelOffsetCm_[lastLevelInput_] += wanted - LevelInputCm(lastLevelInput_);
      Log("LEVEL ADJUSTED");
      break;
    }
    case 7: {
      const double cm = std::atof(value.c_str());
      settings_[number] = value;
      // Both limits are excluded. The test is a negated one so that nan, which strtod accepts as a
      // number, is refused as well.
      if (!(cm > 15.24 && cm < 2539.97)) return TextResponse(Lines({"ERROR", "DONE"}));
      Log("PRESSURE SENSOR CALIBRATED");
      return TextResponse(Lines({tag + " OK", "DONE"}));
    }
    default:
      break;
  }
  settings_[number] = value;
  return single(tag);
}

Response InstrumentModel::AnswerTransferUnit(const std::string& line) {
  const bool second = options_.model == Model::kPdxII;
  // The smaller unit does not know ?FAWHO and answers it INVALID at the end of this method.
  if (line == "?WHO" || (second && line == "?FAWHO")) return TextResponse(Lines({WhoLine(line == "?FAWHO"), "DONE"}));
  if (line == "?CELLS") {
    std::string text = std::string("CELLS:") + kEnd;
    for (const auto& [n, cell] : cells_) text += Printf("%02d", n) + kEnd;
    if (cells_.empty()) text += std::string("NONE") + kEnd;
    return TextResponse(text + Lines({"DONE"}));
  }
  // The length of 7 keeps ?CELL followed by two digits apart from ?CELLS. A number without an
  // instrument is accepted here and shows up as INVALID at the next ?MEM or ?ALL.
  if (line.size() == 7 && StartsWith(line, "?CELL") && std::isdigit(static_cast<unsigned char>(line[5])) &&
      std::isdigit(static_cast<unsigned char>(line[6]))) {
    selectedCell_ = std::atoi(line.c_str() + 5);
    return {};  // the unit answers nothing
  }
  auto it = cells_.find(selectedCell_);
  const InstrumentModel* cell = it == cells_.end() ? nullptr : it->second.get();
  if (line == "?MEM") {
    if (!cell) return Invalid();
    return TextResponse("MEM:" + std::string(kEnd) + cell->MemoryBody() + Lines({"DONE"}));
  }
  const bool chall = line == "?CHALL";
  if (line == "?ALL" || chall) {
    // This refusal is a single INVALID line without DONE, unlike the one from Invalid.
    if (chall && (!second || !options_.answersChall)) return TextResponse(Lines({"INVALID"}));
    if (!cell) return Invalid();
    // Both dumps share the part from PGM: on. ?CHALL puts the current readings, events and memory
    // description before it and closes them with a DONE of their own; ?ALL starts with its heading
    // line.
    std::string dump;
    if (chall) {
      dump += "CURR:" + std::string(kEnd) + cell->CurrBody();
      dump += "EVENTS:" + std::string(kEnd) + cell->EventsBody();
      dump += "MEM:" + std::string(kEnd) + cell->MemoryBody() + Lines({"DONE"});
    } else {
      dump += Lines({"ALL:"});
    }
    dump += "PGM:" + std::string(kEnd) + cell->ProgramReportBody();
    dump += cell->SampBody();
    const auto samples = cell->SamplesOfMemory();
    dump += Lines({"TALLY:", Printf("BOTTLES FILLED %zu", samples.size())});
    const auto channels = cell->Channels();
    dump += Lines({"DATA:", Printf("#CH=%02zu", channels.size())});
    for (const ChannelInfo& c : channels) dump += cell->ChannelBlock(c);
    dump += Lines({"DONE"});
    Response r = TextResponse(dump);
    // The blocks follow in the order of the channel descriptions, which is how a receiver can tell
    // them apart. ?CHALL sends DONE after each block, ?ALL just between blocks: with three
    // channels that makes three against two.
    for (size_t i = 0; i < channels.size(); ++i) {
      r.steps.push_back({ReplyStep::Kind::kSendBlock, cell->ValuesBytes(channels[i])});
      if (chall || i + 1 < channels.size()) r.steps.push_back({ReplyStep::Kind::kText, Lines({"DONE"})});
    }
    if (chall) r.steps.push_back({ReplyStep::Kind::kSendBlock, std::string(2048, '\0')});
    return r;
  }
  return Invalid();
}

// Takes the raw bytes once the header is complete. The checks run on a separate copy, so a refused
// upload leaves the running program untouched.
bool InstrumentModel::AcceptUpload(const std::vector<uint8_t>& bytes) {
  if (upload_ != UploadState::kBytes) return false;
  // Cleared before the checks, so after a refusal the sender has to begin again with ?RPTOYOU.
  upload_ = UploadState::kIdle;
  const size_t expected = program_.Bytes().size();
  // The version must be the instrument's own and the announced length that of the current program.
  // The sign is tested before the cast, which would turn -1 into a huge number. Extra bytes at the
  // end are allowed and cut off below.
  if (uploadVersion_ != options_.programRevision || uploadLength_ < 0 ||
      static_cast<size_t>(uploadLength_) != expected || bytes.size() < expected)
    return false;
  PackedProgram fresh;
  if (!fresh.Assign(std::vector<uint8_t>(bytes.begin(), bytes.begin() + uploadLength_))) return false;
  // Both programs must divide at the same place, or the comparison below would set unlike parts
  // against each other.
  if (fresh.DestructiveLength() != program_.DestructiveLength()) return false;
  const size_t dEnd = 8 + program_.DestructiveLength();
  // A change inside this leading part starts logging afresh; a change behind it keeps the logged
  // data. It has to be worked out before program_ is overwritten.
  const bool destructiveChanged =
      !std::equal(program_.Bytes().begin(), program_.Bytes().begin() + dEnd, fresh.Bytes().begin());
  program_ = fresh;
  Log("PROGRAM RECEIVED");
  if (destructiveChanged) RestartLogging();
  return true;
}

void InstrumentModel::RestartLogging() {
  // Rounds down to the quarter hour, so a restart at 14:07 logs from 14:00 and memory holds one
  // point at once.
  loggingStart_ = clock_ / 15 * 15;
  // The marks point into the old run and would make ?LSTDATC= skip points of the new one.
  lastRead_.clear();
  Log("MEMORY CLEARED");
}

// ---------------------------------------------------------------------------------------
// Memory

std::vector<ChannelInfo> InstrumentModel::Channels() const {
  std::vector<ChannelInfo> out;
  for (int type : Info(options_.model).channels) out.push_back(Channel(type, false));
  return out;
}

ChannelInfo InstrumentModel::Channel(int type, bool sinceLastRead) const {
  ChannelInfo c;
  c.type = type;
  c.interval = 15;
  c.unit = type == 12 ? program_.FlowUnits() : IsLevelType(type) ? program_.LevelUnits() : DefaultUnitOfChannel(type);
  c.levelUnit = type == 12 ? program_.LevelUnits() : 0;
  const SimMinutes now = clock_;
  // The point at the start counts too: from 10:00 to 10:30 there are three. A clock set back
  // before the start gives an empty channel.
  int64_t count = now >= loggingStart_ ? (now - loggingStart_) / c.interval + 1 : 0;
  SimMinutes first = loggingStart_;
  if (count > kMemoryPoints) {
    // The start moves forward by as many intervals as there are surplus points, so the newest ones
    // are kept: with 40010 points it moves by 10 intervals, or 150 minutes.
    first += (count - kMemoryPoints) * c.interval;
    count = kMemoryPoints;
  }
  if (sinceLastRead) {
    auto it = lastRead_.find(type);
    // A mark older than the first point kept means that everything in memory is new, so nothing is
    // skipped.
    if (it != lastRead_.end() && it->second >= first) {
      // The +1 skips the marked point itself: with a first point at 10:00 and a mark at 10:15, two
      // are skipped. The min keeps the count from going negative when the clock was set back after
      // a read.
      const int64_t skip = std::min(count, (it->second - first) / c.interval + 1);
      first += skip * c.interval;
      count -= skip;
    }
  }
  c.first = first;
  c.count = count;
  return c;
}

std::vector<float> InstrumentModel::Values(const ChannelInfo& c) const {
  std::vector<float> v = ChannelValues(options_.seed, c.type, c.interval, c.first, c.count);
  // A flow channel reports a flow unit but its values are heads, so they are converted by the
  // level unit. With unit 9, 18 inches become 1.5.
  const int unit = c.type == 12 ? c.levelUnit : c.unit;
  if (IsLevelType(c.type) && unit != 7)
    for (float& x : v) x = static_cast<float>(FromInches(x, unit));
  return v;
}

std::string InstrumentModel::ValuesBytes(const ChannelInfo& c) const {
  const std::vector<float> v = Values(c);
  std::string bytes(v.size() * 4, '\0');
  for (size_t i = 0; i < v.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    // Writes the lowest byte first whatever the host's byte order: 1.0 goes out as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>(bits >> (8 * b));
  }
  return bytes;
}

double InstrumentModel::LevelInputCm(int input) const {
  static const int kTypes[3] = {4, 20, 22};
  // The input must be 0 to 2 and picks one of the three level channel types. The generated value
  // is in inches, so 18 gives 45.72 cm before the offset.
  return ChannelValue(options_.seed, kTypes[input], 15, clock_) * 2.54 + levelOffsetCm_[input];
}

std::vector<InstrumentModel::Sample> InstrumentModel::SamplesOfMemory() const {
  // The sampler fills a bottle every hour for the first four hours of each storm.
  std::vector<Sample> samples;
  int bottle = 0;
  // Starts at midnight of the first logging day, because storms are generated by the day; the
  // times before loggingStart_ are dropped one by one below.
  for (SimMinutes day = loggingStart_ / 1440 * 1440; day <= clock_; day += 1440) {
    for (const Storm& s : StormsOfDay(options_.seed, day)) {
      for (int k = 0; k < 4; ++k) {
        // Samples fall 10, 70, 130 and 190 minutes after the start of the storm.
        const SimMinutes at = s.start + 10 + 60 * k;
        if (at < loggingStart_ || at > clock_) continue;
        const bool ok = UnitRandom(options_.seed, 90, static_cast<uint64_t>(at)) >= 0.1;
        samples.push_back({at, bottle % 24 + 1, ok});
        // A failed sample uses up a bottle number too, while a time outside the logged span does
        // not.
        ++bottle;
      }
    }
  }
  // Samples taken on command follow the storm samples whatever their time, with bottle numbers
  // counted on their own.
  for (const Sample& s : extraSamples_) samples.push_back(s);
  return samples;
}

std::vector<InstrumentModel::Event> InstrumentModel::EventsOfMemory() const {
  std::vector<Event> events;
  for (SimMinutes day = loggingStart_ / 1440 * 1440; day <= clock_; day += 1440) {
    for (const Storm& s : StormsOfDay(options_.seed, day)) {
      if (s.start >= loggingStart_ && s.start <= clock_) events.push_back({s.start, "RAIN STORM START"});
      const SimMinutes end = s.start + s.duration;
      if (end >= loggingStart_ && end <= clock_) events.push_back({end, "RAIN STORM END"});
    }
  }
  events.insert(events.end(), events_.begin(), events_.end());
  // The stable sort keeps logged events of the same minute in the order they were logged, behind
  // the storm events, which were added first.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  // Keeps the newest 150.
  if (events.size() > 150) events.erase(events.begin(), events.end() - 150);
  return events;
}

// ---------------------------------------------------------------------------------------
// Reply texts

std::string InstrumentModel::StatusFlags() const {
  if (!Info(options_.model).security) return "00000000";
  // Ten characters, the last of which tells whether the instrument is secured; a model without
  // security sends eight zeros.
  return std::string("000000000") + (secured_ ? '1' : '0');
}

std::string InstrumentModel::WhoLine(bool fawho) const {
  std::string serial = options_.serialNumber.substr(0, 3);
  if (serial.empty()) serial = "***";
  // The second field is the one difference between the two forms: the status flags for ?WHO, or
  // the site id padded with blanks to eight places for ?FAWHO.
  const std::string second = fawho ? Printf("%8u", program_.SiteId()) : StatusFlags();
  return std::string(Info(options_.model).whoText) + "," + second + "," + FormatDate(clock_) + "," +
         FormatTime(clock_) + "," + serial + "," + program_.SiteLocation();
}

std::string InstrumentModel::CurrBody() const {
  // Indexed by loggerState_, the digit that setting 2 stores; the mask below keeps the index
  // within the four names.
  static const char* kStates[4] = {"READY", "STOPPED", "RUNNING", "COMPLETE"};
  std::string text =
      Lines({" 0" + FormatDate(clock_) + "\t" + FormatTime(clock_), std::string(" 1") + Info(options_.model).name,
             std::string(" 2STATUS\t") + kStates[loggerState_ & 3], Printf(" 3SITE ID %08u", program_.SiteId()),
             Printf(" 4BATTERY %.1f V", 12.0 + UnitRandom(options_.seed, 50, static_cast<uint64_t>(clock_ / 60)))});
  for (int type : Info(options_.model).channels) {
    const ChannelInfo c = Channel(type, false);
    // A copy cut down to the single point of the current quarter hour, so at 14:07 the reading is
    // that of 14:00. Setting the count to 1 ensures that there is a value to print even when the
    // channel's memory is empty.
    ChannelInfo one = c;
    one.first = clock_ / 15 * 15;
    one.count = 1;
    const float v = Values(one)[0];
    const int unit = type == 12 ? c.levelUnit : c.unit;
    text += Printf(" 5%s\t%.3f\t%s", ChannelName(type), v, UnitText(unit)) + kEnd;
  }
  int64_t used = 0;
  for (const ChannelInfo& c : Channels()) used += c.count;
  // Counts eight full channels as 100%: two channels of 8000 points each give 16000 of 320000, or
  // 5%.
  text +=
      Printf(" 6MEMORY USED\t%d%%", static_cast<int>(std::min<int64_t>(100, used * 100 / (kMemoryPoints * 8)))) + kEnd;
  text += std::string(secured_ ? " 7SECURITY ON" : " 7SECURITY OFF") + kEnd;
  return text;
}

std::string InstrumentModel::EventsBody() const {
  std::string text;
  for (const Event& e : EventsOfMemory()) text += FormatDateTime(e.at) + " " + e.text + kEnd;
  return text;
}

std::string InstrumentModel::SampBody() const {
  // The heading makes the first sample line start at character 36 of the reply.
  std::string text = std::string("SAMP:") + kEnd + "TIME  DATE      BTL  RESULT" + kEnd;
  std::vector<Sample> samples = SamplesOfMemory();
  // Drops entries from the front, so the last 200 of the list remain, extra samples included.
  if (samples.size() > 200) samples.erase(samples.begin(), samples.end() - 200);
  for (const Sample& s : samples)
    text += FormatTime(s.at) + "\t" + FormatDate(s.at) + "\t" + Printf("%02d", s.bottle) + "\t" +
            (s.success ? "SUCCESS" : "NO LIQUID") + kEnd;
  return text;
}

std::string InstrumentModel::ProgramReportBody() const {
  const ModelInfo& info = Info(options_.model);
  std::string text = Lines({std::string(info.name) + " PROGRAM REPORT", "S/N: " + program_.SerialNumber(),
                            Printf("SITE ID:%08u", program_.SiteId()), "LOCATION:", program_.SiteLocation(),
                            Printf("PROGRAM REVISION %d", options_.programRevision)});
  // Models without a primary device leave out this section, as MemoryBody does with its own device
  // lines.
  if (info.device >= 0) {
    text += Printf("PRIMARY DEVICE TYPE %d", program_.PrimaryDevice()) + kEnd;
    for (int k = 0; k < 6; ++k)
      text += Printf("  PARAMETER %d = %.3f %s", k + 1, program_.Arg(k), UnitText(program_.ArgUnits(k))) + kEnd;
  }
  text += Printf("LEVEL UNITS %s", UnitText(program_.LevelUnits())) + kEnd;
  text += Printf("FLOW UNITS %s", UnitText(program_.FlowUnits())) + kEnd;
  for (int type : info.channels) text += Printf("CHANNEL %02d %-14s EVERY 15 MIN", type, ChannelName(type)) + kEnd;
  return text;
}

std::string InstrumentModel::ChannelBlock(const ChannelInfo& c) const {
  std::string text = Lines({Printf("ID=%02d", c.type), Printf("INTERVAL=%d", c.interval), Printf("UM=%d", c.unit)});
  // Type 12 has a unit line of its own for the level, because its values are heads while UM names
  // the flow unit.
  if (c.type == 12) {
    text += Lines({"SETPT=2.500,N", Printf("LEVELUM=%d", c.levelUnit), "LEVELSETPT=N,N"});
  } else if (c.type == 4) {
    text += Lines({"SETPT=18.000,1.000"});
  } else {
    text += Lines({"SETPT=N,N"});
  }
  // The count and start time describe the value block built from the same ChannelInfo; both must
  // come from one object, or the text and the bytes would not agree.
  text += Lines({Printf("#PTS=%lld", static_cast<long long>(c.count)), "START=" + FormatDateTime(c.first),
                 "END=" + FormatDateTime(c.Last())});
  return text;
}

std::string InstrumentModel::MemoryBody() const {
  const ModelInfo& info = Info(options_.model);
  std::string text = Lines({std::string("LOGGER=") + info.name});
  if (info.device >= 0) {
    std::string prim = Printf("PRIMDEV=%02d", program_.PrimaryDevice());
    for (int k = 0; k < 6; ++k) prim += Printf(",%.3f", program_.Arg(k));
    text += prim + kEnd;
    // The device is read from the program and not from the model table, since an upload can change
    // it and with it the need for the table.
    const int device = program_.PrimaryDevice();
    if (device == 17 || device == 21) {
      // All 100 pairs go on one line as head=flow, with a comma before each but the first.
      std::string table = "HEADFLOW=";
      for (int i = 0; i < 100; ++i)
        table += Printf(i ? ",%g=%g" : "%g=%g", program_.TableHead(i), program_.TableFlow(i));
      text += table + kEnd;
      text += Lines({Printf("HEADUM=%d", program_.TableHeadUnits()), Printf("FLOWUM=%d", program_.TableFlowUnits())});
    }
    text += Lines({"LEVELCONV=1.000", "VELCONV=1.000"});
  }
  const std::vector<ChannelInfo> channels = Channels();
  text += Printf("#CH=%02zu", channels.size()) + kEnd;
  for (const ChannelInfo& c : channels) text += ChannelBlock(c);
  return text;
}

}  // namespace instsim
