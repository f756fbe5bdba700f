// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/program.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "text/decimal_symbol.h"
#include "schedule/circuit.h"
#include "schedule/csv_reader.h"
#include "schedule/csv_writer.h"
#include "schedule/files.h"
#include "schedule/schedule.h"
#include "schedule/text.h"
#include "text/utf.h"

#ifndef VD_VERSION
// When the build defines no VD_VERSION, --version prints "unknown" after the program's name.
#define VD_VERSION "unknown"
#endif

namespace vd::schedule {
namespace {

// Starts every message this program writes to standard error, and the --version line.
constexpr std::string_view Name = "voltage-drop-schedule";

// Printed whole by --help on standard output. RunProgram then returns ExitComputed without
// checking any other option.
constexpr std::string_view Usage =
    "Usage: voltage-drop-schedule [OPTION]... FILE\n"
    "       voltage-drop-schedule [OPTION]... --luminaire NAME --cross-section SIZE\n"
    "                             --length METRES --load WATTS\n"
    "The voltage drop of every circuit of a schedule (CSV, or - for standard input),\n"
    "computed as the window computes it, with the smallest cross-section whose drop\n"
    "stays below 5 %.\n"
    "\n"
    "Columns (English or Chinese name, any case): luminaire/灯具类型,\n"
    "cross_section/导线截面, length_m/线路长度, load_w/计算负荷; optional circuit/回路,\n"
    "power_factor/功率因素, loss_coefficient/损耗系数, cu_r/铜线电阻, cu_x/铜线电抗,\n"
    "al_r/铝线电阻, al_x/铝线电抗 (an empty override takes the table's value).\n"
    "Other columns are echoed. Added: cu_1ph al_1ph cu_3ph al_3ph, *_verdict (ok, high),\n"
    "cu_min_size_1ph al_min_size_1ph cu_min_size_3ph al_min_size_3ph (none if no size\n"
    "is enough), error.\n"
    "\n"
    "  -o, --output FILE        write to FILE (replaced whole at the end) instead of\n"
    "                           standard output\n"
    "  --decimal-symbol CHAR    read and write numbers with CHAR (default: the locale's)\n"
    "  --delimiter CHAR         the field separator, ',' by default (';' suits\n"
    "                           spreadsheets in comma-decimal locales)\n"
    "  --luminaire NAME, --cross-section SIZE, --length METRES, --load WATTS,\n"
    "  --power-factor, --loss-coefficient, --cu-r, --cu-x, --al-r, --al-x VALUE\n"
    "                           one circuit: its results as a header and one row\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "Exit status: 0 when every row was computed, 1 when a row has an error, 2 when\n"
    "the input cannot be read or an option is wrong.\n";

// The options of the one-circuit mode: a choice, or a field of the window.
struct TCircuitOption {
  // The option as typed. Parse stores the option's value under this same view, so map keys point
  // into this static table rather than into the arguments.
  std::string_view name;
  // Set for the two choices, which are copied into the circuit as text.
  std::string_view TCircuit::*choice;
  // Set for the window's numeric fields. In every entry of CircuitOptions exactly one of choice
  // and field is non-null, and OneCircuit relies on that to pick which one to write.
  std::string_view TFieldTexts::*field;
};
// Both Parse and OneCircuit find options here by name, so an option added to this table is
// accepted and applied with no other code change.
constexpr std::array<TCircuitOption, 10> CircuitOptions{{
    {"--luminaire", &TCircuit::luminaire, nullptr},
    {"--cross-section", &TCircuit::crossSection, nullptr},
    {"--power-factor", nullptr, &TFieldTexts::powerFactor},
    {"--loss-coefficient", nullptr, &TFieldTexts::lossCoefficient},
    {"--cu-r", nullptr, &TFieldTexts::cuR},
    {"--cu-x", nullptr, &TFieldTexts::cuX},
    {"--al-r", nullptr, &TFieldTexts::alR},
    {"--al-x", nullptr, &TFieldTexts::alX},
    {"--length", nullptr, &TFieldTexts::length},
    {"--load", nullptr, &TFieldTexts::load},
}};

// A linear search over the table. It returns a pointer into the static array, valid for the whole
// run, or null for any name not listed.
const TCircuitOption* FindCircuitOption(std::string_view name) {
  for (const TCircuitOption& option : CircuitOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

struct TArguments {
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::string> decimalSymbol;
  char delimiter = ',';
  bool help = false;
  bool version = false;
  // One-circuit options, keyed by the names in CircuitOptions. A repeated option keeps its last
  // value. std::less<> allows lookups by string_view.
  std::map<std::string_view, std::string, std::less<>> circuit;
};

// Thrown only for a wrong command line. RunProgram catches it apart from run failures, so that
// only these messages get the --help hint.
class TBadOption : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments left to right in one pass. Options may come before or after the file. A
// value is either joined to its option (--name=value, -oFILE) or taken from the next argument.
TArguments Parse(const std::vector<std::string>& args) {
  TArguments parsed;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" (standard input), an empty argument and everything after "--" count as the file,
    // so a second one of these is an error, not an option.
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      if (parsed.input) throw TBadOption("more than one input file: " + *parsed.input + ", " + arg);
      parsed.input = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "--help") {
      parsed.help = true;
      continue;
    }
    if (arg == "--version") {
      parsed.version = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only long options split at '=': "--delimiter=;" gives name "--delimiter" and value ";".
    // "--help=x" becomes name "--help" here and is then rejected as unknown.
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.rfind("-o", 0) == 0 && arg.size() > 2) {
      name = "-o";
      value = arg.substr(2);
    }
    const bool known = name == "-o" || name == "--output" || name == "--decimal-symbol" ||
                       name == "--delimiter" || FindCircuitOption(name) != nullptr;
    if (!known) throw TBadOption("unknown option " + name);
    if (!value) {
      // The next argument is taken even if it begins with '-', so "--delimiter -" makes '-' the
      // delimiter.
      if (i + 1 == args.size()) throw TBadOption("option " + name + " needs a value");
      value = args[++i];
    }
    if (name == "-o" || name == "--output") {
      parsed.output = *value;
    } else if (name == "--decimal-symbol") {
      parsed.decimalSymbol = *value;
    } else if (name == "--delimiter") {
      // Exactly one byte below 0x80 that is not a quote, CR or LF, because those three shape CSV
      // records. A real tab passes, while the two characters "\t" fail the size test.
      if (value->size() != 1 || static_cast<unsigned char>((*value)[0]) >= 0x80 ||
          *value == "\"" || *value == "\r" || *value == "\n") {
        throw TBadOption("--delimiter takes one ASCII character other than a quote or a line break");
      }
      parsed.delimiter = (*value)[0];
    } else {
      // Keyed by the table's own name, so the key outlives args.
      parsed.circuit[FindCircuitOption(name)->name] = *value;
    }
  }
  return parsed;
}

// One character, and one that the window's rule would take from a locale.
void CheckDecimalSymbol(const std::string& symbol) {
  // A round trip: the text must be one character, and DecimalSymbolFrom of that character must
  // give back the same text. Any character the locale rule would change is refused.
  const std::optional<char32_t> code = text::SingleCharacter(symbol);
  if (!code || text::DecimalSymbolFrom(std::u32string(1, *code)) != symbol) {
    throw TBadOption("--decimal-symbol takes one character that can separate a fraction, not '" +
                     symbol + "'");
  }
}

// Builds one TCircuit from the stored options and computes it. It writes the OutputColumns header,
// then one row of drops, verdicts, smallest sizes and error. Options not given leave their members
// as TCircuit's defaults.
int OneCircuit(const TArguments& arguments, const std::string& decimalSymbol, TConsole& console) {
  TCircuit circuit;
  for (const auto& [name, value] : arguments.circuit) {
    // Every key came from CircuitOptions, so this lookup cannot return null.
    const TCircuitOption& option = *FindCircuitOption(name);
    if (option.choice != nullptr) {
      circuit.*option.choice = value;
    } else {
      circuit.fields.*option.field = value;
    }
  }
  const TCircuitCalculator calculator(decimalSymbol);
  TCircuitResult result;
  calculator.Compute(circuit, result);
  TCsvWriter writer(console.out, arguments.delimiter);
  for (std::string_view column : OutputColumns) writer.Field(column);
  writer.EndRecord();
  for (std::size_t i = 0; i < 4; ++i) writer.Field(result.shown[i]);
  for (std::size_t i = 0; i < 4; ++i) writer.Field(result.verdict[i]);
  for (std::size_t i = 0; i < 4; ++i) writer.Field(result.smallestSize[i]);
  writer.Field(result.error);
  writer.EndRecord();
  // Flushed before the error is written to standard error, so the row is out whatever the exit
  // status.
  writer.Flush();
  // An empty error means the circuit was computed. Otherwise the error is repeated on standard
  // error and the status is ExitRowErrors.
  if (result.error.empty()) return ExitComputed;
  console.err << Name << ": " << result.error << '\n';
  return ExitRowErrors;
}

// Shown only on a terminal, and only once the run has taken a second.
std::function<void(long long)> Progress(TConsole& console, bool& shown) {
  // With standard error redirected there is no progress. The function stays empty, and RunSchedule
  // tests for that before each call.
  if (!console.errIsTerminal) return {};
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // console and shown are captured by reference, so both must outlive the run; in Schedule they
  // do. last moves only when a line is printed.
  return [&console, &shown, start, last = start](long long rows) mutable {
    const Clock::time_point now = Clock::now();
    // A call at 0.8 s prints nothing and one at 1.1 s prints. A call at 1.25 s is then skipped as
    // under 200 ms after the last print.
    if (now - start < std::chrono::seconds(1) || now - last < std::chrono::milliseconds(200)) {
      return;
    }
    last = now;
    shown = true;
    // '\r' rewrites the same terminal line. Schedule ends that line with the final count once
    // shown is set.
    console.err << '\r' << rows << " rows" << std::flush;
  };
}

int Schedule(const TArguments& arguments, const std::string& decimalSymbol, TConsole& console) {
  const std::string& inputName = *arguments.input;
  const bool fromStandardInput = inputName == "-";
  std::ifstream file;
  if (!fromStandardInput) {
    // Binary mode keeps line ends and any byte-order mark unchanged for the CSV reader.
    file.open(PathFromUtf8(inputName), std::ios::binary);
    if (!file) {
      console.err << Name << ": cannot read " << inputName << ": " << std::strerror(errno) << '\n';
      return ExitUnusable;
    }
  }
  std::istream& in = fromStandardInput ? console.in : file;

  std::optional<TReplacingFile> output;
  // "-o -" means standard output, like no -o at all.
  if (arguments.output && *arguments.output != "-") {
    const std::filesystem::path target = PathFromUtf8(*arguments.output);
    // The output must not be the input, whether the input was named or came through standard
    // input. This is checked before the output file is created.
    const bool same = fromStandardInput ? StandardInputIs(target)
                                        : SameFile(PathFromUtf8(inputName), target);
    if (same) {
      console.err << Name << ": " << *arguments.output
                  << " is the input itself; write the results to another file\n";
      return ExitUnusable;
    }
    // Per Usage, the target is replaced whole at the end, when Commit is called.
    output.emplace(target);
  }

  bool progressShown = false;
  TScheduleOptions options{.decimalSymbol = decimalSymbol,
                           .delimiter = arguments.delimiter,
                           .smallestSizes = true,
                           .progress = Progress(console, progressShown)};
  const TScheduleSummary summary =
      RunSchedule(in, output ? output->Stream() : console.out, console.err, options);
  // If RunSchedule throws, Commit is never reached and the failure goes up to RunProgram.
  if (output) output->Commit();
  if (progressShown) console.err << '\r' << summary.rows << " rows\n";
  // A header problem gives status ExitRowErrors even when no row followed.
  return summary.rowsWithErrors > 0 || summary.headerProblem ? ExitRowErrors : ExitComputed;
}

}  // namespace

// Works in two phases. The first turns any command-line problem into ExitUnusable with a --help
// hint. The second runs one of the two modes and turns schedule, file and stream failures into
// ExitUnusable without the hint.
int RunProgram(const std::vector<std::string>& args, TConsole& console) {
  TArguments arguments;
  std::string decimalSymbol;
  try {
    arguments = Parse(args);
    // --help and --version win over the checks below, such as a missing file or a bad decimal
    // symbol. They do not win over Parse's own errors, which throw first.
    if (arguments.help) {
      console.out << Usage << std::flush;
      return ExitComputed;
    }
    if (arguments.version) {
      console.out << Name << ' ' << VD_VERSION << '\n' << std::flush;
      return ExitComputed;
    }
    // The locale's symbol is the default. Given or not, it passes the same check.
    decimalSymbol = arguments.decimalSymbol.value_or(console.localeDecimalSymbol);
    CheckDecimalSymbol(decimalSymbol);
    // Circuit options rule out both FILE and -o, so the one-circuit row always goes to standard
    // output.
    if (!arguments.circuit.empty() && (arguments.input || arguments.output)) {
      throw TBadOption("one circuit by options, or a schedule file, not both");
    }
    if (arguments.circuit.empty() && !arguments.input) throw TBadOption("no input file");
  } catch (const TBadOption& bad) {
    console.err << Name << ": " << bad.what() << "\nTry '" << Name << " --help'.\n";
    return ExitUnusable;
  }

  try {
    if (!arguments.circuit.empty()) return OneCircuit(arguments, decimalSymbol, console);
    return Schedule(arguments, decimalSymbol, console);
  } catch (const TScheduleFailure& failure) {
    console.err << Name << ": " << failure.what() << '\n';
  } catch (const TFileError& failure) {
    console.err << Name << ": " << failure.what() << '\n';
  } catch (const TStreamError& failure) {
    console.err << Name << ": " << failure.what() << '\n';
  }
  return ExitUnusable;
}

}  // namespace vd::schedule
