/*
 * Turns instsim's arguments into a CommandLine, or refuses them with one message. Two tables drive
 * the work: value options, each with a function that checks and stores its text, and flags, each
 * tied to a bool member. Both tables first declare the options to Qt's parser and are then walked
 * again to fetch what was given. Checks on combinations come last, when the whole result is filled
 * in, and the first failure ends the parse.
 */
#include "tools/instsim/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace instsim {
namespace {

// Exact, case-sensitive match against the table; without one, out keeps its earlier value.
template <class T>
bool ParseChoice(const std::string& text, std::initializer_list<std::pair<const char*, T>> table, T& out) {
  for (const auto& [name, value] : table)
    if (text == name) {
      out = value;
      return true;
    }
  return false;
}

// Compares with ModelName itself, so a model that AllModels lists is accepted without a second
// table of names. The lists in UsageText and in the instrument option's error message are separate
// and must be kept in step by hand.
bool ParseModel(const std::string& text, Model& out) {
  for (Model m : AllModels())
    if (text == ModelName(m)) {
      out = m;
      return true;
    }
  return false;
}

// A whole decimal number from 0 to `max`.
bool ParseCount(const std::string& text, long max, long& out) {
  // strtol would also take leading blanks and a sign, so the first character must be a digit: "
  // 5", "+5" and "-5" are refused.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  // strtol reports overflow through errno and never clears it. With max at LONG_MAX the clamped
  // result would pass the range test, so errno is what refuses it.
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return *end == '\0' && errno == 0 && out <= max;
}

bool ParsePercent(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The end test refuses trailing text such as 5%, and isfinite refuses the nan and inf that
  // strtod reads as numbers.
  return *end == '\0' && std::isfinite(out) && out >= 0 && out <= 100;
}

// Splits at commas and keeps order and repeats: "3,12" takes 3, moves from to 2, then takes 12 and
// finds no further comma. An empty piece, as in "3,,7" or "3,", fails in ParseCount. On failure
// cells may hold the numbers read so far.
bool ParseCells(const std::string& text, std::vector<int>& cells) {
  cells.clear();
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    long n = 0;
    if (!ParseCount(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from), 20, n) || n < 1)
      return false;
    cells.push_back(int(n));
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

}  // namespace

std::string UsageText() {
  return "usage: instsim [--modem] [--instrument MODEL] [--link PATH]\n"
         "               [--dial connect|busy|no-dial-tone|no-carrier|no-answer|silence]\n"
         "               [--call-after SECONDS] [--echo-instrument] [--cells N,N,...]\n"
         "               [--fault silent|garbage|endless] [--drop dsr|carrier] [--after COMMANDS]\n"
         "               [--noise EVERY] [--xmodem short|cancel|damage]\n"
         "               [--damage PERCENT [--seed N]]\n"
         "       instsim --rain-gauge [--link PATH] [--rain-records N] [--rain-rolling]\n"
         "               [--rain-silent] [--rain-stall-after BYTES] [--damage PERCENT [--seed N]]\n"
         "MODEL: Q1A Q1D Q2A Q2B Q3A Q4A Q5A Q6A Q9A PDX-I (9 cells) PDX-II (20 cells)\n"
         "--call-after: with --modem, the instrument rings after SECONDS and, once\n"
         "  answered, reports its alarms as a calling instrument does.\n"
         "Faults: --fault the replies (none, noise that never ends, one line endlessly);\n"
         "  --drop the line after a reply (behind --modem: the call hangs up);\n"
         "  --after the commands answered normally first; --noise every Nth reply byte\n"
         "  damaged; --xmodem the instrument's transfers end early with EOT, are\n"
         "  cancelled, or arrive damaged; --damage each byte sent (replies, transfers,\n"
         "  the modem's answers) arrives damaged with this chance in percent, at random\n"
         "  from --seed (default 1).\n";
}

// Starts from a fresh CommandLine, so nothing carries over from an earlier call. After a false
// return out may be partly filled, as options are stored one by one.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, std::string& error) {
  out = CommandLine{};
  error.clear();

  // What each option with a value does with it: false when the value is not one it takes.
  using Apply = bool (*)(const std::string&, CommandLine&);
  struct ValueOption {
    const char* name;
    const char* valueName;
    const char* wanted;  // says what the value must be
    Apply apply;
  };
  // The order here is the order in which values are checked, so of two bad values the one listed
  // first is reported. The limit on call-after, 2147483 seconds with a 32-bit int, keeps the time
  // in milliseconds within an int.
  static const ValueOption kValueOptions[] = {
      {"instrument", "MODEL", "a model name (Q1A Q1D Q2A Q2B Q3A Q4A Q5A Q6A Q9A PDX-I PDX-II)",
       [](const std::string& v, CommandLine& c) { return c.withModel = ParseModel(v, c.options.model); }},
      {"link", "PATH", "a path", [](const std::string& v, CommandLine& c) { return !(c.link = v).empty(); }},
      {"dial", "OUTCOME", "connect, busy, no-dial-tone, no-carrier, no-answer or silence",
       [](const std::string& v, CommandLine& c) {
         using D = DialOutcome;
         return ParseChoice<D>(v,
                               {{"connect", D::kConnect},
                                {"busy", D::kBusy},
                                {"no-dial-tone", D::kNoDialTone},
                                {"no-carrier", D::kNoCarrier},
                                {"no-answer", D::kNoAnswer},
                                {"silence", D::kSilence}},
                               c.outcome);
       }},
      {"call-after", "SECONDS", "a whole number of seconds",
       [](const std::string& v, CommandLine& c) { return ParseCount(v, INT_MAX / 1000, c.callAfter); }},
      {"cells", "N,N,...", "cell numbers from 1 to 20, separated by commas",
       [](const std::string& v, CommandLine& c) { return ParseCells(v, c.options.cells); }},
      {"fault", "FAULT", "silent, garbage or endless",
       [](const std::string& v, CommandLine& c) {
         using F = ReplyFault;
         return ParseChoice<F>(v, {{"silent", F::kSilent}, {"garbage", F::kGarbage}, {"endless", F::kEndless}},
                               c.faults.reply);
       }},
      {"drop", "LINE", "dsr or carrier",
       [](const std::string& v, CommandLine& c) {
         using D = LineDrop;
         return ParseChoice<D>(v, {{"dsr", D::kDsr}, {"carrier", D::kCarrier}}, c.faults.drop);
       }},
      {"after", "COMMANDS", "a whole number of commands",
       [](const std::string& v, CommandLine& c) {
         long n = 0;
         // The comma expression stores the count once it has parsed and yields true, so that a
         // count of 0 is not mistaken for a failure.
         return ParseCount(v, INT_MAX, n) && (c.faults.afterCommands = int(n), true);
       }},
      {"noise", "EVERY", "a whole number of bytes",
       [](const std::string& v, CommandLine& c) {
         long n = 0;
         return ParseCount(v, INT_MAX, n) && (c.faults.corruptEvery = int(n), true);
       }},
      {"xmodem", "FAULT", "short, cancel or damage",
       [](const std::string& v, CommandLine& c) {
         using T = TransferFault;
         return ParseChoice<T>(v, {{"short", T::kShort}, {"cancel", T::kCancel}, {"damage", T::kDamage}},
                               c.transferFault);
       }},
      {"damage", "PERCENT", "a percentage from 0 to 100",
       [](const std::string& v, CommandLine& c) { return ParsePercent(v, c.damagePercent); }},
      {"seed", "N", "a whole number",
       [](const std::string& v, CommandLine& c) { return ParseCount(v, LONG_MAX, c.damageSeed); }},
      {"rain-records", "N", "a whole number of records",
       [](const std::string& v, CommandLine& c) {
         long n = 0;
         return ParseCount(v, LONG_MAX, n) && (c.rainPlan.records = size_t(n), true);
       }},
      {"rain-stall-after", "BYTES", "a whole number of bytes",
       [](const std::string& v, CommandLine& c) { return ParseCount(v, LONG_MAX, c.rainStallAfter); }},
  };
  struct FlagOption {
    const char* name;
    bool CommandLine::*flag;
  };
  static const FlagOption kFlags[] = {
      {"modem", &CommandLine::modem},
      {"echo-instrument", &CommandLine::echo},
      {"rain-gauge", &CommandLine::rainGauge},
      {"rain-silent", &CommandLine::rainSilent},
      {"help", &CommandLine::help},
  };

  QCommandLineParser parser;
  // Makes -modem mean the same as --modem; by default Qt would read it as the short options m, o,
  // d, e and m.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const ValueOption& o : kValueOptions)
    parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.valueName)));
  for (const FlagOption& f : kFlags) parser.addOption(QCommandLineOption(QString::fromLatin1(f.name)));
  // Kept out of kFlags because its bool lies inside rainPlan, which a pointer to a bool of
  // CommandLine cannot reach.
  parser.addOption(QCommandLineOption(QStringLiteral("rain-rolling")));

  // Qt takes the first entry as the program's name and skips it.
  QStringList list{QStringLiteral("instsim")};
  for (const std::string& a : arguments) list << QString::fromLocal8Bit(a.data(), qsizetype(a.size()));
  // parse returns false on an error, whereas process would print it and end the program.
  if (!parser.parse(list)) {
    error = parser.errorText().toStdString();
    return false;
  }
  if (!parser.positionalArguments().isEmpty()) {
    error = "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
    return false;
  }
  for (const FlagOption& f : kFlags) out.*f.flag = parser.isSet(QString::fromLatin1(f.name));
  // Help wins before values and combinations are checked, so --help --seed x succeeds, while an
  // unknown option has already been refused.
  if (out.help) return true;
  out.rainPlan.rolling = parser.isSet(QStringLiteral("rain-rolling"));
  for (const ValueOption& o : kValueOptions) {
    const QString name = QString::fromLatin1(o.name);
    if (!parser.isSet(name)) continue;
    // When an option is repeated, Qt's value gives the last one.
    const std::string value = parser.value(name).toLocal8Bit().toStdString();
    if (!o.apply(value, out)) {
      error = std::string("--") + o.name + " '" + value + "': the value must be " + o.wanted + ".";
      return false;
    }
  }

  if (out.rainGauge && (out.modem || out.withModel)) {
    error = "--rain-gauge plays the rain-gauge logger alone: it takes neither --modem nor --instrument.";
    return false;
  }
  if (!out.rainGauge && !out.modem && !out.withModel) {
    error = "Choose what to serve: --instrument MODEL, --modem or --rain-gauge.";
    return false;
  }
  if (!out.options.cells.empty() && !IsTransferUnit(out.options.model)) {
    error = "--cells is for the transfer units PDX-I and PDX-II only.";
    return false;
  }
  // callAfter stays at -1 unless given, so an explicit 0 is checked too.
  if (out.callAfter >= 0 && !out.modem) {
    error = "--call-after needs --modem: the instrument calls through the modem.";
    return false;
  }
  return true;
}

}  // namespace instsim
