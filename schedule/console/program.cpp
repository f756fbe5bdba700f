// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/console/program.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "core/failures.h"
#include "core/numbers.h"
#include "core/tables.h"
#include "schedule/console/book_css.h"
#include "schedule/console/desktop.h"
#include "schedule/console/files.h"
#include "schedule/engine/book.h"
#include "schedule/engine/book_document.h"
#include "schedule/engine/circuit.h"
#include "schedule/engine/names.h"
#include "schedule/engine/schedule.h"
#include "schedule/engine/workbook.h"
#include "schedule/formats/csv_reader.h"
#include "text/ascii.h"
#include "text/decimal_symbol.h"

#ifndef VD_VERSION
#define VD_VERSION "unknown"
#endif

namespace vd::schedule {
namespace {

// Printed before every error message on err, and named by --version and by the hint to try --help.
constexpr std::string_view Name = "voltage-drop-schedule";

// Everything Parse gathers from the command line, with each value checked alone; RunProgram then
// checks how the options combine and picks one of three runs: a table, one circuit or a schedule
// file.
struct TArguments {
  // The one positional argument, where '-' means standard input; Parse refuses a second one.
  std::optional<std::string> input;
  // Absent or '-' means standard output; Schedule may fill it with a path beside the input when a
  // desktop is attached.
  std::optional<std::string> output;
  std::optional<std::string> book;
  // Filled by --project through --date, each of which also records itself in bookOption.
  TTitleBlock title;
  std::string basis;
  // The first of the book's options given, which wants --book.
  std::optional<std::string_view> bookOption;
  // When absent, RunProgram falls back on the console's locale symbol.
  std::optional<std::string> decimalSymbol;
  // Absent lets the schedule reader choose; the one-circuit and table runs then write with ','.
  std::optional<char> delimiter;
  // Kept as text and read only by LimitOf, once the decimal symbol is known, because reading the
  // number needs that symbol.
  std::optional<std::string> limit;
  // Left empty by '--encoding auto', which also undoes an earlier --encoding.
  std::optional<TEncoding> encoding;
  std::optional<TOutputEncoding> outputEncoding;
  std::optional<std::string> sheet;
  std::optional<long long> headerRow;
  std::optional<TNames> names;
  bool table = false;
  bool help = false;
  bool version = false;
  // The one circuit's options by the table's names, the last value of each.
  std::map<std::string_view, std::string, std::less<>> circuit;
};

// Caught before other schedule errors in RunProgram, so only these failures add the hint to try
// --help.
class EBadOption : public EScheduleError {
 public:
  using EScheduleError::EScheduleError;
};

// Declared ahead because TStore receives the option whose store it is.
struct TOption;
// Checks an option's value and keeps it, or throws EBadOption.
using TStore = void (*)(TArguments& parsed, const TOption& option, const std::string& value);

// An option: a flag, or one that takes a value (after it, after '=', or right after a short
// name: -o out.csv, --output=out.csv, -oout.csv).
struct TOption {
  // The long name, matched whole, or before '=' when the argument has one.
  std::string_view name;
  std::string_view shortName = {};
  // Set for flags, which have no store; every entry in Options has either a flag or a store, never
  // both.
  bool TArguments::*flag = nullptr;
  TStore store = nullptr;
  // What the value is, in the usage.
  std::string_view value = {};
  // For the one circuit: a choice, or a field of the window.
  std::string_view TCircuit::*choice = nullptr;
  // Set instead of choice for the numeric circuit fields; CircuitOf writes through whichever is
  // set, so each StoreCircuit option has one of them.
  std::string_view TFieldTexts::*field = nullptr;
  // Its lines in the usage; none when it shares those of the option after it.
  std::string_view help = {};
};

// One store per plain text option, bound at compile time to the member it fills; a repeated option
// keeps its last value.
template <std::optional<std::string> TArguments::*text>
void StoreText(TArguments& parsed, const TOption&, const std::string& value) {
  parsed.*text = value;
}

// Title fields only matter for the book, so besides the text the option's name is remembered for
// RunProgram, which refuses book options without --book.
template <std::string TTitleBlock::*field>
void StoreTitle(TArguments& parsed, const TOption& option, const std::string& value) {
  parsed.title.*field = value;
  // Only the first is kept, so the message names the earliest book option on the command line.
  if (!parsed.bookOption) parsed.bookOption = option.name;
}

void StoreBasis(TArguments& parsed, const TOption& option, const std::string& value) {
  parsed.basis = value;
  if (!parsed.bookOption) parsed.bookOption = option.name;
}

// Keyed by the long name, so the value is checked later by the calculator rather than here; a
// repeat replaces the earlier value.
void StoreCircuit(TArguments& parsed, const TOption& option, const std::string& value) {
  parsed.circuit[option.name] = value;
}

// Refuses anything but one byte, any byte from 0x80, the double quote and line ends, which would
// clash with CSV quoting and record breaks: ';' and a tab pass, '"' and 'é' do not.
void StoreDelimiter(TArguments& parsed, const TOption&, const std::string& value) {
  if (value.size() != 1 || static_cast<unsigned char>(value[0]) >= 0x80 || value == "\"" ||
      value == "\r" || value == "\n") {
    throw EBadOption("--delimiter 需要一个 ASCII 字符（不能是引号或换行）");
  }
  parsed.delimiter = value[0];
}

// The aliases map onto two encodings; 'auto' resets, so whichever --encoding comes last decides.
void StoreEncoding(TArguments& parsed, const TOption&, const std::string& value) {
  if (value == "utf-8" || value == "utf8") {
    parsed.encoding = TEncoding::Utf8;
  } else if (value == "gb18030" || value == "gbk" || value == "gb2312") {
    parsed.encoding = TEncoding::Gb18030;
  } else if (value == "auto") {
    parsed.encoding.reset();
  } else {
    throw EBadOption("--encoding 只能是 auto、utf-8 或 gb18030，而不是 '" + value + "'");
  }
}

// There is no 'auto' here: leaving the option out keeps outputEncoding empty, and SinkFor passes
// that on unchanged.
void StoreOutputEncoding(TArguments& parsed, const TOption&, const std::string& value) {
  if (value == "utf-8" || value == "utf8") {
    parsed.outputEncoding = TOutputEncoding::Utf8;
  } else if (value == "utf-8-bom") {
    parsed.outputEncoding = TOutputEncoding::Utf8WithMark;
  } else if (value == "gb18030" || value == "gbk") {
    parsed.outputEncoding = TOutputEncoding::Gb18030;
  } else {
    throw EBadOption("--output-encoding 只能是 utf-8、utf-8-bom 或 gb18030，而不是 '" + value +
                     "'");
  }
}

// from_chars must consume the whole value and give at least 1: '3' passes, '3x' fails the end
// check, '0' and '-2' fail the range check, '+3' is not parsed at all, and a number beyond long
// long reports an error.
void StoreHeaderRow(TArguments& parsed, const TOption&, const std::string& value) {
  long long row = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), row);
  if (error != std::errc() || end != value.data() + value.size() || row < 1) {
    throw EBadOption("--header-row 需要一个正整数（行号，从 1 起），而不是 '" + value + "'");
  }
  parsed.headerRow = row;
}

void StoreNames(TArguments& parsed, const TOption&, const std::string& value) {
  if (value == "en") {
    parsed.names = TNames::English;
  } else if (value == "zh") {
    parsed.names = TNames::Chinese;
  } else {
    throw EBadOption("--names 只能是 en 或 zh，而不是 '" + value + "'");
  }
}

// Spreadsheet forms the program cannot write: CSV under one of these names would be opened as a
// broken file.
constexpr std::string_view UnwritableExtensions[] = {".xls",  ".xlsm", ".xlsb", ".ods",
                                                     ".fods", ".et",   ".ett",  ".numbers"};

// Checked while the options are read, so a wrong extension stops the run before any input is
// opened.
void StoreOutput(TArguments& parsed, const TOption&, const std::string& value) {
  for (const std::string_view extension : UnwritableExtensions) {
    // Case is ignored, so 'Out.XLS' is refused like 'out.xls'.
    if (text::EndsWithIgnoringAsciiCase(value, extension)) {
      std::string message("无法写成 ");
      // value.size() - extension.size() is where the suffix starts, so the message quotes it as
      // typed: 'Out.XLS' gives '.XLS'.
      message.append(value, value.size() - extension.size());
      message += " 格式：结果可以写成 .xlsx 工作簿或 CSV 文本（.csv、.txt 或其他名字）";
      throw EBadOption(message);
    }
  }
  parsed.output = value;
}

// In the order of the usage.
constexpr TOption Options[] = {
    {.name = "--output",
     .shortName = "-o",
     .store = StoreOutput,
     .value = "文件",
     .help = "写入文件（结束时整体替换），而不是标准输出；\n"
             "扩展名为 .xlsx 时写工作簿，否则写 CSV"},
    {.name = "--book",
     .store = StoreText<&TArguments::book>,
     .value = "文件",
     .help = "写入计算书：每个回路一页的 HTML，可用浏览器打印；\n"
             "只给 --book 时不写结果表，与 -o 一起时两者都写"},
    {.name = "--project", .store = StoreTitle<&TTitleBlock::project>, .value = "文字"},
    {.name = "--part", .store = StoreTitle<&TTitleBlock::part>, .value = "文字"},
    {.name = "--drawing", .store = StoreTitle<&TTitleBlock::drawing>, .value = "文字"},
    {.name = "--calculated", .store = StoreTitle<&TTitleBlock::calculated>, .value = "文字"},
    {.name = "--checked", .store = StoreTitle<&TTitleBlock::checked>, .value = "文字"},
    {.name = "--approved", .store = StoreTitle<&TTitleBlock::approved>, .value = "文字"},
    {.name = "--date",
     .store = StoreTitle<&TTitleBlock::date>,
     .value = "文字",
     .help = "计算书的标题栏，依次为工程名称、子项、图号、\n"
             "计算、校对、审核（人名）和日期，原样印出"},
    {.name = "--basis",
     .store = StoreBasis,
     .value = "文字",
     .help = "计算书的计算依据（规范、手册等），原样印出"},
    {.name = "--limit",
     .store = StoreText<&TArguments::limit>,
     .value = "百分数",
     .help = "允许压降，默认 5（窗口的值）"},
    {.name = "--decimal-symbol",
     .store = StoreText<&TArguments::decimalSymbol>,
     .value = "字符",
     .help = "读写数字所用的小数点（默认: 区域设置的）"},
    {.name = "--delimiter",
     .store = StoreDelimiter,
     .value = "字符",
     .help = "CSV 分隔符（默认: 按表头在 ',' ';' 和制表符中判断）"},
    {.name = "--encoding",
     .store = StoreEncoding,
     .value = "auto|utf-8|gb18030",
     .help = "输入 CSV 的编码（默认 auto: 有 UTF-8 BOM 或是有效的\n"
             "UTF-8 即为 UTF-8，否则为 GB18030，含 GBK、GB2312）"},
    {.name = "--output-encoding",
     .store = StoreOutputEncoding,
     .value = "utf-8|utf-8-bom|gb18030",
     .help = "输出 CSV 的编码（默认: 与输入相同；用 -o 写入的\n"
             "UTF-8 文件带 BOM，标准输出仅在输入带 BOM 时带）"},
    {.name = "--sheet",
     .store = StoreText<&TArguments::sheet>,
     .value = "名称",
     .help = "读取工作簿中的这张工作表（默认: 第一张可见的）"},
    {.name = "--header-row",
     .store = StoreHeaderRow,
     .value = "行号",
     .help = "表头所在的行（默认: 前 20 行中第一个含有全部必需列的行，\n"
             "其上的行如标题原样输出）"},
    {.name = "--names",
     .store = StoreNames,
     .value = "en|zh",
     .help = "结果列名和判定（ok/high 或 合格/超限）的语言\n"
             "（默认: 与表头相同）"},
    {.name = "--luminaire", .store = StoreCircuit, .value = "名称", .choice = &TCircuit::luminaire},
    {.name = "--cross-section",
     .store = StoreCircuit,
     .value = "截面",
     .choice = &TCircuit::crossSection},
    {.name = "--length", .store = StoreCircuit, .value = "米", .field = &TFieldTexts::length},
    {.name = "--load", .store = StoreCircuit, .value = "瓦", .field = &TFieldTexts::load},
    {.name = "--power-factor",
     .store = StoreCircuit,
     .value = "值",
     .field = &TFieldTexts::powerFactor},
    {.name = "--loss-coefficient",
     .store = StoreCircuit,
     .value = "值",
     .field = &TFieldTexts::lossCoefficient},
    {.name = "--cu-r", .store = StoreCircuit, .value = "值", .field = &TFieldTexts::cuR},
    {.name = "--cu-x", .store = StoreCircuit, .value = "值", .field = &TFieldTexts::cuX},
    {.name = "--al-r", .store = StoreCircuit, .value = "值", .field = &TFieldTexts::alR},
    {.name = "--al-x",
     .store = StoreCircuit,
     .value = "值",
     .field = &TFieldTexts::alX,
     .help = "一个回路: 结果为表头和一行"},
    {.name = "--table",
     .flag = &TArguments::table,
     .help = "现场用表: 给定灯具类型和负荷（可选功率因数、允许压降），\n"
             "每种截面一行，列出四种最长线路长度"},
    {.name = "--help", .flag = &TArguments::help, .help = "显示本帮助"},
    {.name = "--version", .flag = &TArguments::version, .help = "显示版本"},
};

// OptionsUsage reads Options[i + 1] for an option without help of its own; this keeps that index
// inside the array.
static_assert(!Options[std::size(Options) - 1].help.empty(), "the last option has its own help");

// A linear search; the short name is compared only when one is set, so options without one never
// match through it.
const TOption* FindOption(std::string_view name) {
  for (const TOption& option : Options) {
    if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
      return &option;
    }
  }
  return nullptr;
}

// The columns a terminal gives the text: two for each Chinese character, the only ones beyond
// ASCII that the options' synopses have.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++columns;
    } else if (byte >= 0xC0) {
      columns += 2;
    }
  }
  return columns;
}

// Each option's synopsis, and its help from the 31st column: beside the synopsis when that
// leaves two spaces, else below it. Options that share their help are listed together, a value
// that several share named once, on lines of at most 80 columns:
//   -o, --output 文件           写入文件（结束时整体替换），而不是标准输出；
//   --power-factor, --loss-coefficient, --cu-r, --cu-x, --al-r, --al-x 值
std::string OptionsUsage() {
  // Help text starts after 30 columns, that is in column 31.
  constexpr std::size_t HelpColumn = 30;
  constexpr std::size_t Width = 80;
  const std::string indent = "  ";
  std::string usage;
  // line holds the synopsis line still being built; options that share help keep adding to it
  // until the one that owns the help.
  std::string line = indent;
  for (std::size_t i = 0; i < std::size(Options); ++i) {
    const TOption& option = Options[i];
    const bool shared = option.help.empty();
    std::string synopsis;
    if (!option.shortName.empty()) synopsis.append(option.shortName).append(", ");
    synopsis.append(option.name);
    // A shared option drops its value when the next option names the same one, so '--cu-r, --cu-x,
    // ... 值' names it once at the end.
    if (!option.value.empty() && !(shared && Options[i + 1].value == option.value)) {
      synopsis.append(" ").append(option.value);
    }
    if (shared) synopsis += ',';
    if (line != indent) {
      // A synopsis that would push the line past 80 columns starts a new indented line instead.
      if (Columns(line) + 1 + Columns(synopsis) > Width) {
        usage.append(line).append("\n");
        line = indent;
      } else {
        line += ' ';
      }
    }
    line += synopsis;
    if (shared) continue;
    // With fewer than two spaces left before column 31, the synopsis stands alone. '  -o, --output
    // 文件' is 19 columns, 19 + 2 ≤ 30, so its help follows 11 spaces on the same line.
    if (Columns(line) + 2 > HelpColumn) {
      usage.append(line).append("\n");
      line.clear();
    }
    // Each '\n' in the help starts a new output line; line is cleared after the first, so later
    // pieces are padded from column zero to 30.
    for (std::string_view rest = option.help; !rest.empty(); line.clear()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      usage.append(line).append(HelpColumn - Columns(line), ' ').append(rest.substr(0, end));
      usage += '\n';
      // The last piece has no '\n' (find gives npos, clamped to its size by min above), and the
      // min here keeps remove_prefix from passing its end.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    line = indent;
  }
  return usage;
}

// Lists the names from LuminaireTypes and ConductorSizes, so the help follows those tables rather
// than a fixed list.
std::string Usage() {
  std::string luminaires;
  for (const TLuminaireType& row : LuminaireTypes) luminaires.append(" ").append(row.name);
  std::string sizes;
  for (const TConductorSize& row : ConductorSizes) sizes.append(" ").append(row.size);
  return "用法: voltage-drop-schedule [选项]... 文件\n"
         "      voltage-drop-schedule [选项]... --luminaire 灯具类型 --cross-section 截面\n"
         "                            --length 米 --load 瓦\n"
         "      voltage-drop-schedule [选项]... --table --luminaire 灯具类型 --load 瓦\n"
         "按窗口的算法计算配电回路表（CSV 或 .xlsx；- 为标准输入）中每个回路的电压降，\n"
         "并给出压降低于允许值的最小导线截面和最长线路长度。\n"
         "\n"
         "列（英文或中文列名，不分大小写，可带单位，如“线路长度(m)”）:\n"
         "  必需: luminaire/灯具类型, cross_section/导线截面, length_m/线路长度,\n"
         "        load_w/计算负荷\n"
         "  可选: circuit/回路, power_factor/功率因素（或 功率因数、cos φ）,\n"
         "        loss_coefficient/损耗系数, cu_r/铜线电阻, cu_x/铜线电抗, al_r/铝线电阻,\n"
         "        al_x/铝线电抗（有值时代替表中的值）, limit_pct/允许压降（本回路的允许值，%）\n"
         "  其他列原样输出。\n"
         "灯具类型:" +
         luminaires +
         "（一般单相插座 同 一般单项插座）\n"
         "导线截面 (mm²):" +
         sizes +
         "（按数值匹配: 4、4.0、4mm² 都是 4.0）\n"
         "\n"
         "增加的列: cu_1ph al_1ph cu_3ph al_3ph（压降）; *_verdict（ok 低于允许值，high 达到\n"
         "或超过允许值: 恰好等于允许值也是 high，与窗口的红色相同）;\n"
         "cu_min_size_1ph al_min_size_1ph cu_min_size_3ph al_min_size_3ph（最小截面，none 为\n"
         "没有够用的截面）; cu_max_length_1ph al_max_length_1ph cu_max_length_3ph\n"
         "al_max_length_3ph（压降仍低于允许值的最长整米数，none 为没有，无数据 为铝芯无数据）;\n"
         "error（本行的错误）。\n"
         "\n" +
         OptionsUsage() +
         "\n"
         "退出状态: 0 每行都已计算，1 有行出错，2 输入不是配电回路表、无法读写文件或选项错误，\n"
         "130 被 Ctrl+C 中断，143 被 SIGTERM 终止。\n";
}

// Walks args once. Anything not starting with '-', a lone '-', an empty argument, and everything
// after '--' is the input. '--name=value' splits at the first '='; '-oout.csv' splits after two
// characters when those name an option that takes a value.
TArguments Parse(const std::vector<std::string>& args) {
  TArguments parsed;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument is taken as an input name, as is '-' for standard input.
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      if (parsed.input) throw EBadOption("输入文件多于一个: " + *parsed.input + ", " + arg);
      parsed.input = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // A prefix test: rfind from position 0 only looks at the start.
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
    } else if (arg.size() > 2) {
      const TOption* option = FindOption(std::string_view(arg).substr(0, 2));
      if (option != nullptr && option->flag == nullptr) {
        name = arg.substr(0, 2);
        value = arg.substr(2);
      }
    }
    const TOption* option = FindOption(name);
    // A flag takes no value, not even after '='.
    if (option == nullptr || (option->flag != nullptr && value)) {
      throw EBadOption("未知的选项 " + name);
    }
    if (option->flag != nullptr) {
      parsed.*option->flag = true;
      continue;
    }
    if (!value) {
      // The next argument is taken whatever it looks like, so '-o -' writes to standard output and
      // '--limit -3' hands '-3' to the store.
      if (i + 1 == args.size()) throw EBadOption("选项 " + name + " 需要一个值");
      value = args[++i];
    }
    // Each store checks its own value; options given twice overwrite, so the last one wins.
    option->store(parsed, *option, *value);
  }
  return parsed;
}

void CheckDecimalSymbol(const std::string& symbol) {
  if (!text::IsDecimalSymbol(symbol)) {
    throw EBadOption("--decimal-symbol 需要一个能分隔小数的字符，而不是 '" + symbol + "'");
  }
}

// The sink the arguments ask for, in the form the input came in.
TSinkFactory SinkFor(const TArguments& arguments, std::ostream& out) {
  // '-' means standard output just as a missing -o does; only a named file can be a workbook,
  // chosen by a case-insensitive '.xlsx' suffix.
  const bool toFile = arguments.output && *arguments.output != "-";
  return OutputSink(
      out, {.toFile = toFile,
            .workbook = toFile && text::EndsWithIgnoringAsciiCase(*arguments.output, ".xlsx"),
            .encoding = arguments.outputEncoding,
            .delimiter = arguments.delimiter});
}

// Without --limit the default is DropLimitPercent; any Exception from ReadLimit becomes
// EBadOption, so the run exits 2 with the hint to try --help.
float LimitOf(const TArguments& arguments, const std::string& decimalSymbol) {
  if (!arguments.limit) return DropLimitPercent;
  try {
    return ReadLimit(*arguments.limit, decimalSymbol);
  } catch (const Exception&) {
    throw EBadOption("--limit 需要一个数字（百分数），而不是 '" + *arguments.limit + "'");
  }
}

// Where the results or the book go: a file replaced whole at the end, or standard output.
class TOutput {
 public:
  // A replacing file is opened only for a named path; absent and '-' both use console.out.
  TOutput(const std::optional<std::string>& path, TConsole& console) : console_(console) {
    if (path && *path != "-") file_.emplace(PathFromUtf8(*path));
  }
  std::ostream& Stream() { return file_ ? file_->Stream() : console_.out; }
  // Callers call Commit only after the last record is written, so a run that throws or stops early
  // never reaches it.
  void Commit() {
    if (file_) file_->Commit();
  }

 private:
  TConsole& console_;
  std::optional<TReplacingFile> file_;
};

// Each key came from StoreCircuit with a long name from Options, so FindOption finds it and the
// option has a choice or a field.
TCircuit CircuitOf(const TArguments& arguments) {
  TCircuit circuit;
  for (const auto& [name, value] : arguments.circuit) {
    const TOption& option = *FindOption(name);
    if (option.choice != nullptr) {
      circuit.*option.choice = value;
    } else {
      circuit.fields.*option.field = value;
    }
  }
  return circuit;
}

// Writes a header of OutputColumns and one row of results in the same order; the row is written
// and committed before the error is looked at, which only decides the exit status.
int OneCircuit(const TArguments& arguments, const std::string& decimalSymbol, TConsole& console) {
  const TCircuitCalculator calculator(decimalSymbol, {.limit = LimitOf(arguments, decimalSymbol)});
  TCircuitResult result;
  calculator.Compute(CircuitOf(arguments), result);
  TOutput output(arguments.output, console);
  const std::unique_ptr<IRecordSink> sink = SinkFor(
      arguments, output.Stream())(TInputForm{.delimiter = arguments.delimiter.value_or(',')});
  for (std::string_view column : OutputColumns) sink->Field(column);
  sink->EndRecord();
  for (std::size_t j = 0; j < OutputColumns.size(); ++j) sink->Field(result.Text(j));
  sink->EndRecord();
  sink->Finish();
  output.Commit();
  if (result.error.empty()) return ExitComputed;
  console.err << Name << ": " << result.error << '\n';
  return ExitRowErrors;
}

// One row for each cross-section, with the longest run of each of the four: a table an
// electrician can print and use on site without the program.
int RunTable(const TArguments& arguments, const std::string& decimalSymbol, TConsole& console) {
  // --limit is not a circuit option and never lands in this map, so it passes this check and
  // reaches LimitOf.
  for (const auto& [name, value] : arguments.circuit) {
    if (name != "--luminaire" && name != "--load" && name != "--power-factor") {
      throw EBadOption("--table 只接受 --luminaire、--load、--power-factor 和 --limit，不接受 " +
                       std::string(name));
    }
  }
  if (!arguments.circuit.contains("--luminaire") || !arguments.circuit.contains("--load")) {
    throw EBadOption("--table 需要 --luminaire 和 --load");
  }
  const TCircuitCalculator calculator(
      decimalSymbol, {.smallestSizes = false, .limit = LimitOf(arguments, decimalSymbol)});
  TCircuit circuit = CircuitOf(arguments);
  // Any --length was refused above; every size is computed with the length fixed at '0'.
  circuit.fields.length = "0";
  TOutput output(arguments.output, console);
  const std::unique_ptr<IRecordSink> sink = SinkFor(
      arguments, output.Stream())(TInputForm{.delimiter = arguments.delimiter.value_or(',')});
  sink->Field("cross_section");
  for (std::size_t i = 0; i < DropCases.size(); ++i) {
    sink->Field(OutputColumns[ResultColumn(TResultKind::LongestRun, i)]);
  }
  sink->EndRecord();
  TCircuitResult result;
  for (const TConductorSize& size : ConductorSizes) {
    // The same shown text is fed to the calculator as the cross-section and written as the row's
    // first column.
    const std::string shown = WithDecimalSymbol(size.size, decimalSymbol);
    circuit.crossSection = shown;
    calculator.Compute(circuit, result);
    // An empty first longest run stops the table with exit 1; Commit is never called, so the
    // partial table is not committed.
    if (result.longestRun[0].empty()) {
      console.err << Name << ": " << result.error << '\n';
      return ExitRowErrors;
    }
    sink->Field(shown);
    for (const std::string& run : result.longestRun) sink->Field(run);
    sink->EndRecord();
  }
  sink->Finish();
  output.Commit();
  return ExitComputed;
}

// Shown only on a terminal, and only once the run has taken a second.
std::function<void(long long)> Progress(TConsole& console, bool& shown) {
  // An empty function when err is not a terminal, so a redirected log gets no progress lines.
  if (!console.errIsTerminal) return {};
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // last starts at start, so nothing shows before one second and then at most one update per 200
  // ms. console and shown are captured by reference and must outlive the function, as
  // progressShown in Schedule does.
  return [&console, &shown, start, last = start](long long rows) mutable {
    const Clock::time_point now = Clock::now();
    if (now - start < std::chrono::seconds(1) || now - last < std::chrono::milliseconds(200)) {
      return;
    }
    last = now;
    shown = true;
    console.err << '\r' << rows << " 行" << std::flush;
  };
}

// The results and the book from one run.
class TBothSinks : public IRecordSink {
 public:
  // Forwards every call to both sinks in turn, the results first, then the book.
  TBothSinks(std::unique_ptr<IRecordSink> first, std::unique_ptr<IRecordSink> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  void Note(std::string_view note) override {
    first_->Note(note);
    second_->Note(note);
  }
  void StartRecord(long long line, TRecordKind kind) override {
    first_->StartRecord(line, kind);
    second_->StartRecord(line, kind);
  }
  void RowError(std::string_view message) override {
    first_->RowError(message);
    second_->RowError(message);
  }
  void Field(const TField& field) override {
    first_->Field(field);
    second_->Field(field);
  }
  void EndRecord() override {
    first_->EndRecord();
    second_->EndRecord();
  }
  bool WritesNumbers() const override {
    // Numbers are written when either sink wants them.
    return first_->WritesNumbers() || second_->WritesNumbers();
  }
  void Merge(const TCellRange& range) override {
    first_->Merge(range);
    second_->Merge(range);
  }
  void Finish() override {
    first_->Finish();
    second_->Finish();
  }

 private:
  std::unique_ptr<IRecordSink> first_;
  std::unique_ptr<IRecordSink> second_;
};

// The document's title names the project when it is given.
std::string BookTitle(const TTitleBlock& title) {
  // Gives the project, a space and the fixed title, or the fixed title alone when there is no
  // project.
  std::string text(title.project);
  if (!text.empty()) text += " ";
  return text + "电压降计算书";
}

// Says why the run gives up, on the console and to the desktop.
int Unusable(TConsole& console, const std::string& failure, bool usageHint = false) {
  console.err << Name << ": " << failure << '\n';
  // Only option errors add the hint to try --help.
  if (usageHint) console.err << "请试试 '" << Name << " --help'。\n";
  // A desktop, when attached, hears the same failure as err.
  if (console.desktop != nullptr) console.desktop->Failed(failure);
  return ExitUnusable;
}

// Opens the input, refuses to write over it, reads its first bytes, builds the result and book
// sinks, runs the schedule, then commits the results before writing the book. Takes the arguments
// by value because it may fill in the output path.
int Schedule(TArguments arguments, const std::string& decimalSymbol, TConsole& console) {
  const std::string inputName = *arguments.input;
  const bool fromStandardInput = inputName == "-";
  std::optional<TInputFile> file;
  if (!fromStandardInput) file.emplace(PathFromUtf8(inputName));
  std::istream& in = file ? file->Stream() : console.in;

  // Only with a desktop, a named input file and neither -o nor --book; the result goes where
  // ResultBeside puts it, from the absolute input path, or from the path as given when that cannot
  // be formed.
  const bool beside =
      console.desktop != nullptr && !fromStandardInput && !arguments.output && !arguments.book;
  if (beside) {
    std::error_code error;
    const std::filesystem::path input = PathFromUtf8(inputName);
    const std::filesystem::path absolute = std::filesystem::absolute(input, error);
    arguments.output = Utf8Path(ResultBeside(error ? input : absolute));
  }

  // Results and book are each compared with the input, by StandardInputIs when reading standard
  // input; comparing written with &arguments.book picks the word for the message.
  for (const std::optional<std::string>* written : {&arguments.output, &arguments.book}) {
    if (!*written || **written == "-") continue;
    const std::filesystem::path target = PathFromUtf8(**written);
    const bool same =
        fromStandardInput ? StandardInputIs(target) : SameFile(PathFromUtf8(inputName), target);
    if (same) {
      std::string message(**written);
      message.append(" 就是输入文件，请把")
          .append(written == &arguments.book ? "计算书" : "结果")
          .append("写到另一个文件");
      return Unusable(console, message);
    }
  }
  // lexically_normal catches 'dir/../r.html' against 'r.html' without the file system; SameFile
  // covers two different paths to one file.
  if (arguments.book && arguments.output && *arguments.book != "-" && *arguments.output != "-") {
    const std::filesystem::path book = PathFromUtf8(*arguments.book);
    const std::filesystem::path output = PathFromUtf8(*arguments.output);
    if (book.lexically_normal() == output.lexically_normal() || SameFile(book, output)) {
      return Unusable(console, *arguments.book + " 既是计算书又是结果表，请写到两个文件");
    }
  }

  bool progressShown = false;
  const TScheduleOptions options{.decimalSymbol = decimalSymbol,
                                 .delimiter = arguments.delimiter,
                                 .encoding = arguments.encoding,
                                 .limit = LimitOf(arguments, decimalSymbol),
                                 .headerRow = arguments.headerRow,
                                 .names = arguments.names,
                                 .progress = Progress(console, progressShown)};
  // A workbook is told by its first bytes, whatever its name.
  std::string start(4, '\0');
  // Reads up to four bytes; a two-byte input leaves start two characters long.
  in.read(start.data(), 4);
  start.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw EStreamError(TStreamDirection::Read, ReasonOf(in));
  // A short read sets eof and fail; clearing just those, and keeping badbit, lets RunAnySchedule
  // go on reading the same stream.
  in.clear(in.rdstate() & ~std::ios::failbit & ~std::ios::eofbit);

  // With --book alone the book is the output.
  const bool results = !arguments.book || arguments.output;
  std::optional<TOutput> output;
  // Both files are opened before the run starts and committed only after it.
  if (results) output.emplace(arguments.output, console);
  std::optional<TOutput> bookOutput;
  if (arguments.book) bookOutput.emplace(arguments.book, console);
  // Without results the factory stays empty, and the book's factory below checks for that.
  TSinkFactory sink = results ? SinkFor(arguments, output->Stream()) : TSinkFactory();
  std::string sheets;
  if (arguments.book) {
    const TBookOptions book{
        .decimalSymbol = decimalSymbol,
        .limit = options.limit,
        .limitSource = arguments.limit ? TLimitSource::CommandLine : TLimitSource::Default,
        .title = arguments.title,
        .basis = arguments.basis};
    // Each call makes a new BookSink given the same sheets, captured by reference and read once
    // RunAnySchedule returns; with results too, both sinks are joined in a TBothSinks.
    sink = [results = std::move(sink), book, &sheets](const TInputForm& form) {
      std::unique_ptr<IRecordSink> sheetsSink = BookSink(book, sheets);
      if (!results) return sheetsSink;
      return std::unique_ptr<IRecordSink>(
          std::make_unique<TBothSinks>(results(form), std::move(sheetsSink)));
    };
  }
  const TScheduleSummary summary =
      RunAnySchedule(start, in, arguments.sheet.value_or(""), sink, console.err, options);
  // Results are committed before the book is written, so a failing book write leaves the results
  // file in place.
  if (output) output->Commit();
  if (bookOutput) {
    std::ostream& stream = bookOutput->Stream();
    stream << BookDocument(sheets, BookTitle(arguments.title), BookCss) << std::flush;
    // The flush makes a write failure show in the stream's state before Commit.
    if (!stream) throw EStreamError(TStreamDirection::Write, ReasonOf(stream));
    bookOutput->Commit();
  }
  // Updates used '\r' without a newline; this overwrites the last one with the final count and
  // ends the line.
  if (progressShown) console.err << '\r' << summary.rows << " 行\n";
  if (beside) console.desktop->Computed(summary, *arguments.output);
  return summary.rowsWithErrors > 0 ? ExitRowErrors : ExitComputed;
}

}  // namespace

// --help and --version win over every other check, even a missing input. The other checks run in
// order, and each failure throws and becomes exit 2 through Unusable. EBadOption is caught before
// EScheduleError, of which it is one, so only it adds the hint.
int RunProgram(const std::vector<std::string>& args, TConsole& console) {
  TArguments arguments;
  std::string decimalSymbol;
  try {
    arguments = Parse(args);
    if (arguments.help) {
      console.out << Usage() << std::flush;
      return ExitComputed;
    }
    if (arguments.version) {
      console.out << Name << ' ' << VD_VERSION << '\n' << std::flush;
      return ExitComputed;
    }
    decimalSymbol = arguments.decimalSymbol.value_or(console.localeDecimalSymbol);
    CheckDecimalSymbol(decimalSymbol);
    // --table also uses circuit options, so it too needs no file, and a file with circuit options
    // is refused.
    if (!arguments.circuit.empty() && arguments.input) {
      throw EBadOption("一个回路用选项给出，或者给出配电回路表文件，不能两者都有");
    }
    // --table with neither a file nor circuit options fails here; with a file it reaches RunTable,
    // which asks for --luminaire and --load.
    if (arguments.circuit.empty() && !arguments.input) throw EBadOption("没有输入文件");
    if (arguments.book && !arguments.input) throw EBadOption("--book 需要一个配电回路表文件");
    if (arguments.bookOption && !arguments.book) {
      throw EBadOption(std::string(*arguments.bookOption) + " 用于计算书，需要 --book 文件");
    }
    // Only both on '-' is refused; with one of them on '-' and the other a file, both are written.
    if (arguments.book && *arguments.book == "-" && arguments.output && *arguments.output == "-") {
      throw EBadOption("计算书和结果表不能都写到标准输出");
    }
    // The table is chosen before the one circuit because both read the circuit options.
    if (arguments.table) return RunTable(arguments, decimalSymbol, console);
    if (!arguments.circuit.empty()) return OneCircuit(arguments, decimalSymbol, console);
    return Schedule(arguments, decimalSymbol, console);
  } catch (const EBadOption& bad) {
    return Unusable(console, bad.what(), true);
  } catch (const EStreamError& failure) {
    // A file's stream names its file itself; what fails here is a standard one.
    return Unusable(console, failure.Direction() == TStreamDirection::Read
                                 ? CannotRead(StandardInputName, failure.Reason())
                                 : CannotWrite(StandardOutputName, failure.Reason()));
  } catch (const EScheduleError& failure) {
    return Unusable(console, failure.what());
  }
}

}  // namespace vd::schedule
