// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/engine/book.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "core/drop_calculator.h"
#include "core/failures.h"
#include "core/numbers.h"
#include "core/tables.h"
#include "schedule/engine/circuit.h"
#include "schedule/engine/header.h"
#include "schedule/engine/names.h"
#include "schedule/formats/markup.h"

namespace vd::schedule {
namespace {

// value = digits * 10^exponent
struct TDecimal {
  // The sign is kept apart from the digits, so that a negative zero, whose digits are 0, is still
  // written as "-0".
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
};

// The value rounded to that many significant digits, by printf, which every C library has
// (Emscripten's C++ library converts no floating-point numbers). Its decimal point is the
// locale's, so only the digits and the exponent are taken.
TDecimal Rounded(float value, int significant) {
  char form[48];
  const int length =
      std::snprintf(form, sizeof form, "%.*e", significant - 1, static_cast<double>(value));
  TDecimal decimal;
  int i = 0;
  // A leading minus is the only sign in the mantissa, so it is taken here and the scan below
  // starts after it.
  if (length > 0 && form[0] == '-') {
    decimal.negative = true;
    ++i;
  }
  // Everything up to the 'e' that is a digit is gathered, so whatever character the locale uses
  // for the point is skipped. Nine digits at most fit easily in 64 bits.
  for (; i < length && form[i] != 'e'; ++i) {
    if (form[i] >= '0' && form[i] <= '9') decimal.digits = decimal.digits * 10 + (form[i] - '0');
  }
  int exponent = 0;
  bool exponentNegative = false;
  // The exponent's sign comes first; a '+' is ignored and a '-' is remembered.
  for (++i; i < length; ++i) {
    if (form[i] == '-') exponentNegative = true;
    if (form[i] >= '0' && form[i] <= '9') exponent = exponent * 10 + (form[i] - '0');
  }
  // printf's exponent is the power of ten of the first digit, but the gathered integer has
  // significant − 1 further places. Example: "1.00e-01" gives digits 100 and exponent −1 − 2 = −3,
  // and 100 × 10^−3 = 0.1.
  decimal.exponent = (exponentNegative ? -exponent : exponent) - (significant - 1);
  return decimal;
}

// Writes the number with the given decimal symbol, in plain form unless its first digit's power
// lies outside −7 to 20.
std::string DecimalText(TDecimal decimal, std::string_view symbol) {
  // A zero has no first digit to place, so it is written directly, keeping its sign.
  if (decimal.digits == 0) return decimal.negative ? "-0" : "0";
  // Trailing zeros move into the exponent: 100 × 10^−3 becomes 1 × 10^−1, so no plain form ends in
  // needless zeros.
  while (decimal.digits % 10 == 0) {
    decimal.digits /= 10;
    ++decimal.exponent;
  }
  const std::string digits = std::to_string(decimal.digits);
  const int count = static_cast<int>(digits.size());
  const int leading = count - 1 + decimal.exponent;  // the power of ten of the first digit
  std::string out = decimal.negative ? "-" : "";
  // Example: digits 15 with exponent −9 gives leading −8, which lies outside the range, so the
  // result is "1" + symbol + "5e-8".
  if (leading < -7 || leading > 20) {
    out += digits.front();
    if (count > 1) {
      out += symbol;
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(leading);
  } else if (decimal.exponent >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(decimal.exponent), '0');
  } else if (-decimal.exponent < count) {
    const auto point = static_cast<std::size_t>(count + decimal.exponent);
    out.append(digits, 0, point);
    out += symbol;
    out.append(digits, point);
  } else {
    out += '0';
    out += symbol;
    out.append(static_cast<std::size_t>(-decimal.exponent - count), '0');
    out += digits;
  }
  return out;
}

// The sign bits are compared as well because −0 == 0 holds for floats. Text that ReadSingle
// rejects with an Exception counts as not reading back.
bool ReadsBack(const std::string& text, float value, std::string_view symbol) {
  try {
    const float read = ReadSingle(text, symbol);
    return read == value && std::signbit(read) == std::signbit(value);
  } catch (const Exception&) {
    return false;
  }
}

// Indexed by the same i as DropCases, CaseStrokes and the result's per-case arrays throughout this
// file, so the four orders must agree.
constexpr std::array<std::string_view, 4> CaseNames{"铜线 · 单相", "铝线 · 单相", "铜线 · 三相",
                                                    "铝线 · 三相"};

// Printed under the results table, word for word.
constexpr std::string_view Rule =
    "判定：压降小于允许值为合格，压降等于或大于允许值即为超限。最小截面：程序导线截面表中压降"
    "小于允许值的最小截面；最长线路：压降小于允许值的最长线路，取整米。";

// A step of 1, 2 or 5 times a power of ten near `span`.
double NiceStep(double span) {
  // A zero, negative, NaN or infinite span falls back to a step of 1, so that the axis still has
  // ticks.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  // power is ten to the floor of the span's log, so the fraction lies from 1 to under 10. Example:
  // a span of 37 gives power 10 and fraction 3.7, hence a step of 5 × 10 = 50.
  const double power = std::pow(10.0, std::floor(std::log10(span)));
  const double fraction = span / power;
  return (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * power;
}

// A range widened outward to whole multiples of a step, for ticks that fall on round values.
struct TAxis {
  double low, high, step;

  TAxis(double from, double to, int ticks) {
    // An empty or reversed range becomes one unit wide, so that step and Fraction never work with
    // a zero span.
    if (!(to > from)) to = from + 1;
    // Example: 0 to 180 with 5 ticks gives a span of 36 and a step of 50, so low is 0 and high is
    // ceil(3.6) × 50 = 200.
    step = NiceStep((to - from) / ticks);
    low = std::floor(from / step) * step;
    high = std::ceil(to / step) * step;
    // Guards against floor and ceil meeting, which would make Fraction divide by zero.
    if (!(high > low)) high = low + step;
  }
  // 0 at low and 1 at high; values outside the range give fractions outside 0 to 1, and callers
  // clamp or clip them.
  double Fraction(double value) const { return (value - low) / (high - low); }
  // The values from low to high, a step apart.
  template <class TVisit>
  void EachTick(TVisit&& visit) const {
    // Each value is worked out afresh from k rather than summed, so errors do not build up, and
    // the half-step allowance keeps high itself when rounding puts it just past.
    for (int k = 0;; ++k) {
      const double value = low + k * step;
      if (value > high + step / 2) break;
      visit(value);
    }
  }
};

// Tenths of a unit, written without the locale.
std::string Coordinate(double value) {
  // Rounded to the nearest tenth. Example: −0.3 gives tenths −3, whole 0 and tenth −3; whole 0
  // prints no minus, so one is added first, and the result is "-0.3". −1.5 gives "-1" then ".5".
  const long long tenths = std::llround(value * 10);
  const long long whole = tenths / 10;
  const long long tenth = tenths % 10;
  std::string out = tenths < 0 && whole == 0 ? "-" : "";
  out += std::to_string(whole);
  // Piece by piece: GCC 12 at -O3 warns falsely of an overlap in "." + std::string.
  if (tenth != 0) {
    out += '.';
    out += std::to_string(tenth < 0 ? -tenth : tenth);
  }
  return out;
}

// In SVG units. The plot takes x 48 to 328, leaving the right side for the legend, and y 22 to
// 200, with tick labels and the axis name below it.
constexpr double ChartWidth = 480, ChartHeight = 240;
constexpr double PlotLeft = 48, PlotRight = 328, PlotTop = 22, PlotBottom = 200;
// Intervals along the length axis, so each case has 21 samples, at k = 0 to 20.
constexpr int ChartPoints = 20;
// How many times the limit the percents reach at most.
constexpr double DropBound = 4;

// How a line is drawn: its colour, and its width and dashes where it has its own.
struct TStroke {
  std::string_view colour;
  std::optional<std::string_view> width;
  std::optional<std::string_view> dashes;
};

// Told apart in black and white print too.
constexpr std::array<TStroke, 4> CaseStrokes{{{"#b03a2e", "1.5", std::nullopt},
                                              {"#1f5fa8", "1.5", "7 3"},
                                              {"#d4821f", "1.5", "2 2"},
                                              {"#2e8b57", "1.5", "9 3 2 3"}}};
// Solid black, apart from every case's colour and dashes.
constexpr TStroke LimitStroke{"#000", "1.5", std::nullopt};
constexpr TStroke LengthStroke{"#777", std::nullopt, "1 3"};
constexpr TStroke GridStroke{"#ddd", std::nullopt, std::nullopt};
constexpr TStroke AxisStroke{"#000", std::nullopt, std::nullopt};

// Coordinates already formatted by Coordinate, ready to be written as attributes.
struct TPoint {
  std::string x, y;
};

// kind becomes the class attribute; the legend's samples pass none.
void Line(TMarkupWriter& svg, std::optional<std::string_view> kind, const TPoint& from,
          const TPoint& to, const TStroke& stroke) {
  svg.Empty("line", {{"class", kind},
                     {"x1", from.x},
                     {"x2", to.x},
                     {"y1", from.y},
                     {"y2", to.y},
                     {"stroke", stroke.colour},
                     {"stroke-width", stroke.width},
                     {"stroke-dasharray", stroke.dashes}});
}

// The drop against the length for each of the four cases that has data, at lengths from 0 to
// half as much again as the circuit's, on the circuit's side of 0; the limit and the circuit's
// length marked, each case's drop written at that length, and a legend beside the plot. The
// percents reach no further than DropBound times the limit, so that the limit stays in view
// whatever the drops; the curves are cut where they leave the plot.
class TChart {
 public:
  // lengths_, drops_ and percents_ are initialised in their declaration order below, each from the
  // one before, so that order must be kept. in_ and result_ are references, so the chart must not
  // outlive its arguments; TSheet builds it as a temporary.
  TChart(const TDropInput& in, const TCircuitResult& result, std::string clipId,
         std::string_view symbol)
      : in_(in),
        result_(result),
        limit_(result.limit),
        symbol_(symbol),
        clipId_(std::move(clipId)),
        lengths_(LengthAxis(in.L)),
        drops_(Drops(in, lengths_)),
        percents_(PercentAxis(drops_, result.limit)) {}

  // Later elements paint over earlier ones, so the grid goes first and the labels and legend last.
  void Write(std::string& out) const {
    TMarkupWriter svg(
        out,
        {.text = TXmlEscaping::Html, .attributes = TXmlEscaping::Html, .layout = TLayout::Lines});
    svg.Open("svg", {{"class", "vd-plot"},
                     {"xmlns", "http://www.w3.org/2000/svg"},
                     {"viewBox", "0 0 " + Coordinate(ChartWidth) + " " + Coordinate(ChartHeight)},
                     {"role", "img"},
                     {"aria-label", "压降与线路长度"},
                     {"font-family", "sans-serif"},
                     {"font-size", "11"}});
    Axes(svg);
    Marks(svg);
    Curves(svg);
    DropsAtLength(svg);
    Legend(svg);
    svg.Close();
  }

 private:
  // One per case, empty for a case without data; a point where the calculation fails is none.
  using TDrops = std::array<std::vector<std::optional<float>>, 4>;

  // Half as far again as the circuit, but at least 10 m. Example: L = 120 gives a reach of 180 and
  // an axis of 0 to 200 in steps of 50; L = −40 gives −100 to 0.
  static TAxis LengthAxis(std::int32_t L) {
    const double reach = std::max(1.5 * std::abs(static_cast<double>(L)), 10.0);
    return L >= 0 ? TAxis(0, reach, 5) : TAxis(-reach, 0, 5);
  }

  // The k-th of the chart's lengths, in whole metres as the calculation takes them.
  static std::int32_t LengthAt(const TAxis& lengths, int k) {
    // k = 0 gives low and k = ChartPoints gives high, evenly between. With 0 to 200 that is every
    // 10 m. The clamp keeps the rounded double inside int32 before the cast.
    const double L = lengths.low + (lengths.high - lengths.low) * k / ChartPoints;
    return static_cast<std::int32_t>(std::clamp<double>(std::round(L),
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
  }

  // A case without data keeps an empty vector, and Curves and Legend both leave such cases out on
  // that basis.
  static TDrops Drops(const TDropInput& in, const TAxis& lengths) {
    TDrops drops;
    const TDropCalculator calculator;
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      const TCaseTerms terms = CaseTerms(in, DropCases[i]);
      if (!terms.HasData()) continue;
      for (int k = 0; k <= ChartPoints; ++k) {
        drops[i].push_back(DropAt(calculator, in, terms, LengthAt(lengths, k)));
      }
    }
    return drops;
  }

  // None where the calculation refuses this length.
  static std::optional<float> DropAt(const TDropCalculator& calculator, const TDropInput& in,
                                     const TCaseTerms& terms, std::int32_t L) {
    // Any Exception from the calculator becomes a missing point, which Path draws as a gap.
    try {
      return calculator.Drop(in.c, terms.R, terms.X, terms.F, in.P, in.K, L, terms.D);
    } catch (const Exception&) {
      return std::nullopt;
    }
  }

  // From 0 and a little past the limit to every drop drawn, within DropBound times the limit
  // either side.
  static TAxis PercentAxis(const TDrops& drops, float limit) {
    // Room past the limit, so that its line is never the frame's.
    const double reach = 1.25 * static_cast<double>(limit);
    // The range always holds 0 and 1.25 × the limit. Example: a limit of 5 starts it at 0 to 6.25
    // before the drops widen it.
    double lowest = std::min(0.0, reach);
    double highest = std::max(0.0, reach);
    for (const std::vector<std::optional<float>>& line : drops) {
      for (const std::optional<float>& drop : line) {
        if (!drop) continue;
        lowest = std::min(lowest, static_cast<double>(*drop));
        highest = std::max(highest, static_cast<double>(*drop));
      }
    }
    // Example: a limit of 5 bounds the range at ±20, so a drop of 35 cannot squash the limit's
    // line toward the bottom. A zero, NaN or infinite bound leaves the drops unbounded.
    const double bound = DropBound * std::abs(static_cast<double>(limit));
    if (bound > 0 && std::isfinite(bound)) {
      lowest = std::max(lowest, -bound);
      highest = std::min(highest, bound);
    }
    return TAxis(lowest, highest, 5);
  }

  // Length to x, left to right across the plot. Y flips the percents, since SVG's y grows
  // downward.
  double Across(double L) const { return PlotLeft + lengths_.Fraction(L) * (PlotRight - PlotLeft); }
  std::string X(double L) const { return Coordinate(Across(L)); }
  std::string Y(double percent) const {
    return Coordinate(PlotBottom - percents_.Fraction(percent) * (PlotBottom - PlotTop));
  }
  // Only values within float's range are converted; a larger double gets an empty label instead.
  std::string Label(double value) const {
    return std::abs(value) <= std::numeric_limits<float>::max()
               ? ShortestSingle(static_cast<float>(value), symbol_)
               : std::string();
  }

  // The grid at each percent with its label, the ticks along the lengths with theirs, the frame
  // and the axes' names.
  void Axes(TMarkupWriter& svg) const {
    // Each percent tick gets a grid line across the plot and a right-aligned label just left of
    // it.
    percents_.EachTick([&](double value) {
      Line(svg, "vd-grid", {X(lengths_.low), Y(value)}, {X(lengths_.high), Y(value)}, GridStroke);
      svg.Element(
          "text",
          {{"x", Coordinate(PlotLeft - 4)}, {"y", Y(value)}, {"dy", "3"}, {"text-anchor", "end"}},
          Label(value));
    });
    // Each length tick gets a short mark below the plot and a centred label under it.
    lengths_.EachTick([&](double value) {
      Line(svg, "vd-tick", {X(value), Coordinate(PlotBottom)},
           {X(value), Coordinate(PlotBottom + 4)}, AxisStroke);
      svg.Element("text",
                  {{"x", X(value)}, {"y", Coordinate(PlotBottom + 15)}, {"text-anchor", "middle"}},
                  Label(value));
    });
    // Drawn after the grid so that its edges lie over the outermost grid lines.
    svg.Empty("rect", {{"class", "vd-frame"},
                       {"x", Coordinate(PlotLeft)},
                       {"y", Coordinate(PlotTop)},
                       {"width", Coordinate(PlotRight - PlotLeft)},
                       {"height", Coordinate(PlotBottom - PlotTop)},
                       {"fill", "none"},
                       {"stroke", AxisStroke.colour}});
    svg.Element("text",
                {{"x", Coordinate((PlotLeft + PlotRight) / 2)},
                 {"y", Coordinate(ChartHeight - 4)},
                 {"text-anchor", "middle"}},
                "线路长度 L (m)");
    svg.Element("text", {{"x", "4"}, {"y", "12"}}, "ΔU (%)");
  }

  // The limit across the plot, the circuit's length up it.
  void Marks(TMarkupWriter& svg) const {
    // Because the percent axis holds both 0 and a quarter past the limit, and its ±DropBound cut
    // still contains the limit, this line lies within the frame.
    Line(svg, "vd-limit", {X(lengths_.low), Y(limit_)}, {X(lengths_.high), Y(limit_)}, LimitStroke);
    // The length axis reaches half again past L on its side of 0, so this line stands inside the
    // plot.
    Line(svg, "vd-length", {X(in_.L), Coordinate(PlotTop)}, {X(in_.L), Coordinate(PlotBottom)},
         LengthStroke);
  }

  // The curves are clipped to the plot's rectangle. Its id carries the row's line number (see
  // Computed), so the charts of different rows do not share one.
  void Curves(TMarkupWriter& svg) const {
    svg.Open("clipPath", {{"id", clipId_}});
    svg.Empty("rect", {{"x", Coordinate(PlotLeft)},
                       {"y", Coordinate(PlotTop)},
                       {"width", Coordinate(PlotRight - PlotLeft)},
                       {"height", Coordinate(PlotBottom - PlotTop)}});
    svg.Close();
    const std::string clip = "url(#" + clipId_ + ")";
    svg.Open("g", {{"class", "vd-curves"}, {"clip-path", clip}});
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      // Empty both for a case without data and for one whose every segment falls outside the plot
      // or has a missing end.
      const std::string path = Path(drops_[i]);
      if (path.empty()) continue;
      const TStroke& stroke = CaseStrokes[i];
      svg.Empty("path", {{"class", "vd-case-" + std::to_string(i)},
                         {"d", path},
                         {"fill", "none"},
                         {"stroke", stroke.colour},
                         {"stroke-width", stroke.width},
                         {"stroke-dasharray", stroke.dashes}});
    }
    svg.Close();
  }

  // Broken where a point has no drop, and cut where it leaves the percents' range, so that no
  // point lies outside the plot.
  std::string Path(const std::vector<std::optional<float>>& drops) const {
    // Each segment between neighbouring samples is cut to the percent range by its parameter t,
    // from 0 at sample k − 1 to 1 at sample k. Runs of kept segments join into one subpath.
    std::string path;
    const auto to = [&](char command, double L, double percent) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap in "" + std::string.
      if (!path.empty()) path += ' ';
      path += command;
      path += X(L);
      path += ' ';
      path += Y(percent);
    };
    bool drawing = false;
    for (std::size_t k = 1; k < drops.size(); ++k) {
      if (!drops[k - 1] || !drops[k]) {
        drawing = false;
        continue;
      }
      // x uses the whole metres the calculator was given, not the unrounded fractions of the axis.
      const double x0 = LengthAt(lengths_, static_cast<int>(k - 1));
      const double x1 = LengthAt(lengths_, static_cast<int>(k));
      const double y0 = *drops[k - 1];
      const double y1 = *drops[k];
      double from = 0;
      double until = 1;
      // A flat segment is either wholly inside or wholly outside; when outside, from = 2 exceeds
      // until and the segment is skipped.
      if (y0 == y1) {
        if (y0 < percents_.low || y0 > percents_.high) from = 2;
      } else {
        // t where the segment meets the bottom and the top of the range; the visible part lies
        // between them, cut to 0..1. Example: y0 = 10, y1 = 30 and a range of 0 to 20 give −0.5
        // and 0.5, so the first half is drawn.
        const double atLow = (percents_.low - y0) / (y1 - y0);
        const double atHigh = (percents_.high - y0) / (y1 - y0);
        from = std::max(0.0, std::min(atLow, atHigh));
        until = std::min(1.0, std::max(atLow, atHigh));
      }
      // Written as a negation so that a NaN t also skips the segment.
      if (!(from <= until)) {
        drawing = false;
        continue;
      }
      // A move is needed when no subpath is open or when the segment enters the plot partway;
      // otherwise the line continues from the previous end.
      if (!drawing || from > 0) to('M', x0 + (x1 - x0) * from, y0 + (y1 - y0) * from);
      to('L', x0 + (x1 - x0) * until, y0 + (y1 - y0) * until);
      // Only a segment drawn to its own end lets the next one join on.
      drawing = until == 1;
    }
    return path;
  }

  // Each case's drop at the circuit's length as the schedule shows it, beside the length's line
  // at the height of its curve (at the plot's edge where it has left it), the texts kept apart.
  void DropsAtLength(TMarkupWriter& svg) const {
    struct TLabel {
      std::size_t dropCase;
      double drop;
      double y;
    };
    std::vector<TLabel> labels;
    const TDropCalculator calculator;
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      const TCaseTerms terms = CaseTerms(in_, DropCases[i]);
      // Only cases with data whose schedule text is not empty get a label.
      if (!terms.HasData() || result_.shown[i].empty()) continue;
      const std::optional<float> drop = DropAt(calculator, in_, terms, in_.L);
      if (!drop) continue;
      // Clamped so that a drop beyond the range is labelled at the plot's edge; the +3 shifts the
      // text's baseline down to the curve's height.
      const double fraction = std::clamp(percents_.Fraction(*drop), 0.0, 1.0);
      labels.push_back({i, *drop, PlotBottom - fraction * (PlotBottom - PlotTop) + 3});
    }
    // Top to bottom; at equal heights the larger drop goes first.
    std::sort(labels.begin(), labels.end(), [](const TLabel& a, const TLabel& b) {
      return a.y < b.y || (a.y == b.y && a.drop > b.drop);
    });
    // Pushed down from the top at least 11 apart, then pulled up from the bottom. Example: 195 and
    // 196 become 195 and 206, then 198 and 187.
    constexpr double Spacing = 11;
    double next = PlotTop + 10;
    for (TLabel& label : labels) {
      label.y = std::max(label.y, next);
      next = label.y + Spacing;
    }
    double last = PlotBottom - 2;
    for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
      label->y = std::min(label->y, last);
      last = label->y - Spacing;
    }
    // The text written is the schedule's own shown value; the recomputed drop only sets the
    // height.
    for (const TLabel& label : labels) {
      svg.Element("text",
                  {{"class", "vd-drop-at-length"},
                   {"x", Coordinate(Across(in_.L) + 4)},
                   {"y", Coordinate(label.y)},
                   {"fill", CaseStrokes[label.dropCase].colour}},
                  result_.shown[label.dropCase]);
    }
  }

  // A sample of each line drawn beside its name, one under the other.
  void Legend(TMarkupWriter& svg) const {
    // Cases with data in their order, then the limit, then the circuit's length.
    std::vector<std::pair<TStroke, std::string>> entries;
    for (std::size_t i = 0; i < DropCases.size(); ++i) {
      if (!drops_[i].empty()) entries.emplace_back(CaseStrokes[i], CaseNames[i]);
    }
    entries.emplace_back(LimitStroke, "允许压降 " + ShortestSingle(limit_, symbol_) + "%");
    entries.emplace_back(LengthStroke, "L = " + std::to_string(in_.L) + " m");
    // Entries are 16 apart, each with a sample from 10 to 36 right of the plot and its name at 40.
    double y = PlotTop + 8;
    for (const auto& [stroke, name] : entries) {
      const std::string atY = Coordinate(y);
      Line(svg, std::nullopt, {Coordinate(PlotRight + 10), atY}, {Coordinate(PlotRight + 36), atY},
           stroke);
      svg.Element("text", {{"x", Coordinate(PlotRight + 40)}, {"y", atY}, {"dy", "3"}}, name);
      y += 16;
    }
  }

  // References into the caller's input and result; see the constructor.
  const TDropInput& in_;
  const TCircuitResult& result_;
  const float limit_;
  const std::string_view symbol_;
  const std::string clipId_;
  const TAxis lengths_;
  const TDrops drops_;
  const TAxis percents_;
};

// One row of the circuit schedule turned into one HTML section: title block, inputs, constants,
// formula, substitutions, results and chart, or only the inputs and the reason when the row cannot
// be computed.
class TSheet {
 public:
  // columns_ must be read before circuit_ is built from them, and the declaration order of the
  // members below keeps that. The result is computed once, here, and the later methods only read
  // it.
  TSheet(const std::vector<std::string>& header, const std::vector<std::string>& fields,
         long long line, const TBookOptions& options)
      : header_(header),
        fields_(fields),
        options_(options),
        columns_(ReadHeader(header)),
        circuit_(CircuitOf(columns_, fields)),
        calculator_(options.decimalSymbol, {.limit = options.limit}),
        symbol_(options.decimalSymbol),
        line_(line) {
    calculator_.Compute(circuit_, result_);
    // When the calculation succeeded but the row's error column holds text, that text wins and the
    // input is dropped, so Html shows the row as refused.
    if (result_.error.empty()) {
      const std::string_view recorded = TrimBlanks(Cell(columns_.ColumnOf("error")));
      if (!recorded.empty()) {
        result_.error = std::string(recorded);
        result_.input.reset();
      }
    }
  }

  // Appends to out_ and then moves it out, so each TSheet gives its page once; CircuitSheet calls
  // it on a temporary.
  std::string Html() {
    const std::string_view name =
        TrimBlanks(Cell(columns_.position[static_cast<std::size_t>(TColumn::Circuit)]));
    out_ += "<section class=\"vd-sheet\">\n<h2 class=\"vd-title\">电压降计算书 · ";
    // An empty circuit name falls back to the row's position. A given name is escaped, since it
    // comes from the sheet.
    out_ += name.empty() ? Where() : XmlEscaped(name, TXmlEscaping::Html);
    out_ += "</h2>\n";
    TitleBlock();
    out_ += "<p class=\"vd-where\">回路表中的位置：" + Where() + "</p>\n";
    if (!result_.error.empty() || !result_.input) {
      Refused();
    } else {
      Computed(*result_.input);
    }
    out_ += "</section>\n";
    return std::move(out_);
  }

 private:
  // A column the header lacks, or a row shorter than the header, reads as empty.
  std::string_view Cell(std::optional<std::size_t> at) const {
    return at && *at < fields_.size() ? std::string_view(fields_[*at]) : std::string_view();
  }
  std::string Where() const { return "第 " + std::to_string(line_) + " 行"; }
  std::string Number(float value) const { return ShortestSingle(value, symbol_); }
  // A negative number in a product is bracketed.
  std::string Term(float value) const {
    const std::string text = Number(value);
    return text.front() == '-' ? "(" + text + ")" : text;
  }
  static std::string Term(std::int32_t value) {
    if (value >= 0) return std::to_string(value);
    // Piece by piece, as in Coordinate.
    std::string bracketed(1, '(');
    bracketed += std::to_string(value);
    bracketed += ')';
    return bracketed;
  }
  std::string Limit() const { return Number(result_.limit) + "%"; }

  // The office's fields; a blank where one is empty, and a line to sign on beside each name.
  void TitleBlock() {
    // Three pairs of caption and value make six columns. The first two rows hold one wide field
    // spanning three value columns and one narrow field: 1 + 3 + 1 + 1 = 6.
    const TTitleBlock& title = options_.title;
    const auto field = [&](std::string_view caption, std::string_view text, bool wide) {
      out_ += "<th>";
      out_ += caption;
      out_ += wide ? "</th><td colspan=\"3\">" : "</th><td>";
      out_ += XmlEscaped(TrimBlanks(text), TXmlEscaping::Html);
      out_ += "</td>";
    };
    const auto signature = [&](std::string_view caption, std::string_view name) {
      out_ += "<th>";
      out_ += caption;
      out_ += "</th><td class=\"vd-sign\">";
      const std::string_view trimmed = TrimBlanks(name);
      if (!trimmed.empty()) {
        // The signer's name, when given, stands over an empty line drawn by the stylesheet's
        // class.
        out_ += "<span class=\"vd-signer\">" + XmlEscaped(trimmed, TXmlEscaping::Html) + "</span>";
      }
      out_ += "<span class=\"vd-sign-line\"></span></td>";
    };
    out_ += "<table class=\"vd-title-block\">\n<colgroup>";
    for (int k = 0; k < 3; ++k) out_ += "<col class=\"vd-caption\"/><col/>";
    out_ += "</colgroup>\n<tbody>\n<tr>";
    field("工程名称", title.project, true);
    field("图号", title.drawing, false);
    out_ += "</tr>\n<tr>";
    field("子项", title.part, true);
    field("日期", title.date, false);
    out_ += "</tr>\n<tr>";
    signature("计算", title.calculated);
    signature("校对", title.checked);
    signature("审核", title.approved);
    out_ += "</tr>\n</tbody>\n</table>\n";
  }

  // Where the limit came from, and the office's own basis as written, line by line.
  void Basis() {
    // The source of the limit is chosen in this order: the row's own limit cell when filled and
    // the header has that column, then the page, then the command line, then the default.
    out_ += "<div class=\"vd-basis\">\n<p><span class=\"vd-label\">计算依据：</span>允许压降 " +
            Limit() + "，";
    const std::optional<std::size_t> limitColumn =
        columns_.position[static_cast<std::size_t>(TColumn::Limit)];
    if (!TrimBlanks(circuit_.limit).empty() && limitColumn && *limitColumn < header_.size()) {
      out_ += "取本行“" + XmlEscaped(TrimBlanks(header_[*limitColumn]), TXmlEscaping::Html) +
              "”一栏所填。";
    } else if (options_.limitSource == TLimitSource::Page) {
      out_ += "取网页上“允许压降”一栏所填，全表统一。";
    } else if (options_.limitSource == TLimitSource::CommandLine) {
      out_ += "取命令行参数 --limit 所给，全表统一。";
    } else {
      out_ += "取程序的默认值，全表统一。";
    }
    out_ += "</p>\n";
    std::string_view basis = options_.basis;
    std::vector<std::string_view> lines;
    // Splits on CR, LF or CRLF; a CRLF counts as one break. Example: "a\r\nb\n\nc" gives "a", "b",
    // "" and "c", so inner blank lines stay as empty breaks and trailing ones are dropped below.
    while (!basis.empty()) {
      const std::size_t end = basis.find_first_of("\r\n");
      lines.push_back(basis.substr(0, end));
      if (end == std::string_view::npos) break;
      basis.remove_prefix(end + (basis.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    while (!lines.empty() && TrimBlanks(lines.back()).empty()) lines.pop_back();
    if (!lines.empty()) {
      out_ += "<p class=\"vd-basis-text\">";
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) out_ += "<br/>";
        out_ += XmlEscaped(lines[k], TXmlEscaping::Html);
      }
      out_ += "</p>\n";
    }
    out_ += "</div>\n";
  }

  // The row's own case first, where it gives one, then the others in their order.
  std::array<std::size_t, 4> CaseOrder() const {
    // Rotating one step right over [0, own] moves that case to the front. Example: own case 2
    // gives {2, 0, 1, 3}.
    std::array<std::size_t, 4> order{0, 1, 2, 3};
    if (result_.ownCase && *result_.ownCase < order.size()) {
      std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(*result_.ownCase),
                  order.begin() + static_cast<std::ptrdiff_t>(*result_.ownCase) + 1);
    }
    return order;
  }
  std::string CaseName(std::size_t i) const {
    std::string name(CaseNames[i]);
    if (result_.ownCase == i) name += "<span class=\"vd-own\">（本回路采用）</span>";
    return name;
  }

  // Cells are written as given, unescaped, so callers pass text already escaped or built by this
  // class.
  void Cells(std::string_view tag, std::initializer_list<std::string_view> cells,
             std::string_view rowClass = {}) {
    if (rowClass.empty()) {
      out_ += "<tr>";
    } else {
      out_ += "<tr class=\"";
      out_ += rowClass;
      out_ += "\">";
    }
    for (const std::string_view cell : cells) {
      out_ += '<';
      out_ += tag;
      out_ += '>';
      out_ += cell;
      out_ += "</";
      out_ += tag;
      out_ += '>';
    }
    out_ += "</tr>\n";
  }

  // The rows of the table of inputs, in their order.
  enum class TInputRow : std::size_t {
    // The table's row order; Count sizes the array in TInputs.
    Luminaire,
    CrossSection,
    PowerFactor,
    LossCoefficient,
    CuR,
    CuX,
    AlR,
    AlX,
    Length,
    Load,
    Limit,
    Count
  };

  // caption heads the row and cell is the text typed in the sheet, shown by Typed.
  struct TInput {
    std::string_view caption;
    std::string_view cell;
    std::string used;    // what the calculation took, as the sheet shows it
    std::string source;  // where that came from
  };

  // Indexed by TInputRow and walked in the enum's order, so the table follows it.
  class TInputs {
   public:
    TInput& operator[](TInputRow row) { return rows_[static_cast<std::size_t>(row)]; }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

   private:
    std::array<TInput, static_cast<std::size_t>(TInputRow::Count)> rows_;
  };

  // Every row's caption and typed cell are filled first, so a refused row still lists what was
  // typed. The used values and their sources need the computed input.
  TInputs Inputs() const {
    const TFieldTexts& typed = circuit_.fields;
    TInputs inputs;
    const auto typedAs = [&](TInputRow row, std::string_view caption, std::string_view cell) {
      inputs[row] = {caption, cell, {}, {}};
    };
    typedAs(TInputRow::Luminaire, "灯具类型", circuit_.luminaire);
    typedAs(TInputRow::CrossSection, "导线截面 (mm²)", circuit_.crossSection);
    typedAs(TInputRow::PowerFactor, "功率因数 cosφ", typed.powerFactor);
    typedAs(TInputRow::LossCoefficient, "损耗系数 K", typed.lossCoefficient);
    typedAs(TInputRow::CuR, "铜线电阻 R (Ω/km)", typed.cuR);
    typedAs(TInputRow::CuX, "铜线电抗 X (Ω/km)", typed.cuX);
    typedAs(TInputRow::AlR, "铝线电阻 R (Ω/km)", typed.alR);
    typedAs(TInputRow::AlX, "铝线电抗 X (Ω/km)", typed.alX);
    typedAs(TInputRow::Length, "线路长度 L (m)", typed.length);
    typedAs(TInputRow::Load, "计算负荷 P (W)", typed.load);
    typedAs(TInputRow::Limit, "允许压降 (%)", circuit_.limit);
    if (!result_.input) return inputs;
    const TDropInput& in = *result_.input;
    const std::string luminaire =
        std::string(LuminaireTypes[static_cast<std::size_t>(
                                       TCircuitCalculator::FindLuminaire(circuit_.luminaire))]
                        .name);
    const std::string size = SizeName();
    const std::string own = "本行给定";
    // An empty cell means the value came from the program's table, named by the luminaire's or the
    // conductor's row; a filled one means the row's own.
    const auto from = [&](std::string_view cell, const std::string& table) {
      return cell.empty() ? "程序表格：" + table + " 一行" : own;
    };
    const std::string lamp = "灯具类型 " + luminaire;
    const std::string conductor = "导线截面 " + size + " mm²";
    const auto used = [&](TInputRow row, std::string value, std::string source) {
      inputs[row].used = std::move(value);
      inputs[row].source = std::move(source);
    };
    used(TInputRow::Luminaire, XmlEscaped(luminaire, TXmlEscaping::Html), "程序灯具表");
    used(TInputRow::CrossSection, size, "程序导线截面表");
    // The luminaire's row of the tables, or the conductor's, where the row gives none.
    const struct {
      TInputRow row;
      float value;
      const std::string& table;
    } tabled[] = {
        {TInputRow::PowerFactor, in.c, lamp}, {TInputRow::LossCoefficient, in.K, lamp},
        {TInputRow::CuR, in.cuR, conductor},  {TInputRow::CuX, in.cuX, conductor},
        {TInputRow::AlR, in.alR, conductor},  {TInputRow::AlX, in.alX, conductor},
    };
    for (const auto& [row, value, table] : tabled) {
      used(row, Number(value), from(inputs[row].cell, table));
    }
    // Length and load are always the row's own.
    used(TInputRow::Length, std::to_string(in.L), own);
    used(TInputRow::Load, std::to_string(in.P), own);
    // A filled limit cell is the row's own; otherwise the value is the one for the whole schedule.
    used(TInputRow::Limit, Number(result_.limit),
         TrimBlanks(circuit_.limit).empty() ? "全表统一" : own);
    return inputs;
  }

  std::string SizeName() const {
    const int size = calculator_.FindSize(circuit_.crossSection);
    return WithDecimalSymbol(ConductorSizes[static_cast<std::size_t>(size)].size, symbol_);
  }

  // Only the typed inputs and the reason, with neither basis, constants, formula nor chart.
  void Refused() {
    out_ += "<h3>一、输入</h3>\n<table class=\"vd-inputs\">\n<thead>";
    Cells("th", {"项目", "本行所填"});
    out_ += "</thead>\n<tbody>\n";
    for (const TInput& input : Inputs()) Cells("td", {input.caption, Typed(input.cell)});
    out_ += "</tbody>\n</table>\n<h3>二、结果</h3>\n<p class=\"vd-error\">本行不能计算：" +
            XmlEscaped(result_.error, TXmlEscaping::Html) + "</p>\n";
  }

  void Computed(const TDropInput& in) {
    Basis();
    out_ += "<h3>一、输入</h3>\n<table class=\"vd-inputs\">\n<thead>";
    Cells("th", {"项目", "本行所填", "计算所用", "来源"});
    out_ += "</thead>\n<tbody>\n";
    for (const TInput& input : Inputs()) {
      Cells("td", {input.caption, Typed(input.cell), input.used, input.source});
    }
    out_ += "</tbody>\n</table>\n";

    // F and D are shown once per kind of line, taken from the copper cases.
    const TCaseTerms single = CaseTerms(in, TDropCase::CuSinglePhase);
    const TCaseTerms three = CaseTerms(in, TDropCase::CuThreePhase);
    out_ += "<h3>二、线路常数</h3>\n<table class=\"vd-constants\">\n<thead>";
    Cells("th", {"线路", "F", "D"});
    out_ += "</thead>\n<tbody>\n";
    Cells("td", {"单相 220 V", Number(single.F), Number(single.D) + "（220² × 1000）"});
    Cells("td", {"三相四线 380/220 V", Number(three.F), Number(three.D) + "（220 × 380 × 1732）"});
    out_ += "</tbody>\n</table>\n";

    out_ +=
        "<h3>三、计算公式</h3>\n"
        "<p class=\"vd-formula\">ΔU% = (√(1 − cos²φ) · X + R · cosφ) · F · P · K · L ÷ "
        "(D · cosφ)</p>\n"
        "<p class=\"vd-note\">式中 cosφ 为功率因数，R、X 为导线的电阻、电抗 (Ω/km)，F、D 为线路"
        "常数，P 为计算负荷 (W)，K 为损耗系数，L 为线路长度 (m)。各步以扩展精度计算，结果舍入为"
        "单精度，显示时四舍五入到两位小数。</p>\n";

    out_ += "<h3>四、代入数值</h3>\n";
    // The own case first, and marked with an extra class.
    for (const std::size_t i : CaseOrder()) {
      const TCaseTerms terms = CaseTerms(in, DropCases[i]);
      out_ +=
          result_.ownCase == i ? "<p class=\"vd-subst vd-own-case\">" : "<p class=\"vd-subst\">";
      out_ += "<span class=\"vd-case\">";
      out_ += CaseName(i);
      out_ += "：</span>";
      // Every factor goes through Term, so negatives are bracketed; the bold result is the
      // schedule's shown text, not a recomputation.
      if (terms.HasData()) {
        const std::string c = Term(in.c);
        out_ += "ΔU% = (√(1 − " + c + "²) · " + Term(terms.X) + " + " + Term(terms.R) + " · " + c +
                ") · " + Term(terms.F) + " · " + Term(in.P) + " · " + Term(in.K) + " · " +
                Term(in.L) + " ÷ (" + Term(terms.D) + " · " + c + ") = <strong>" +
                XmlEscaped(result_.shown[i], TXmlEscaping::Html) + "</strong>";
      } else {
        out_ += XmlEscaped(result_.shown[i], TXmlEscaping::Html) +
                "（R 与 X 均为 0：没有这种导线的数据）";
      }
      out_ += "</p>\n";
    }

    out_ += "<h3>五、结果与判定</h3>\n<table class=\"vd-results\">\n<thead>";
    Cells("th", {"情况", "压降 ΔU", "判定（允许压降 " + Limit() + "）", "最小截面 (mm²)",
                 "最长线路 (m)"});
    out_ += "</thead>\n<tbody>\n";
    for (const std::size_t i : CaseOrder()) {
      // A case without a verdict gets a dash instead of pass or fail.
      const std::optional<TDropVerdict> verdict = result_.verdict[i];
      const std::string judged = !verdict ? "—"
                                 : *verdict == TDropVerdict::TooHigh
                                     ? "<span class=\"vd-high\">超限</span>"
                                     : "<span class=\"vd-ok\">合格</span>";
      Cells("td",
            {CaseName(i), XmlEscaped(result_.shown[i], TXmlEscaping::Html), judged,
             Shown(result_.smallestSize[i]), Shown(result_.longestRun[i])},
            result_.ownCase == i ? "vd-own-case" : "");
    }
    out_ += "</tbody>\n</table>\n<p class=\"vd-rule\">";
    out_ += Rule;
    out_ += "</p>\n";

    out_ += "<h3>六、压降与线路长度</h3>\n<figure class=\"vd-chart\">\n";
    // The line number makes the chart's clip id differ from row to row.
    TChart(in, result_, "vd-plot-" + std::to_string(line_), symbol_).Write(out_);
    out_ += "<figcaption>导线截面 " + SizeName() + " mm²，计算负荷 " + std::to_string(in.P) +
            " W，允许压降 " + Limit() + "</figcaption>\n</figure>\n";
  }

  // An empty cell shows a placeholder rather than nothing.
  static std::string Typed(std::string_view cell) {
    return cell.empty() ? "<span class=\"vd-empty\">（未填）</span>"
                        : XmlEscaped(cell, TXmlEscaping::Html);
  }
  // NoSizeText means no size in the table passes; an empty text means there is no value to show.
  static std::string Shown(std::string_view text) {
    if (text == NoSizeText) return "无";
    return text.empty() ? "—" : XmlEscaped(text, TXmlEscaping::Html);
  }

  // References to the caller's vectors and options: a TSheet must not outlive them, and
  // CircuitSheet keeps it to one expression.
  const std::vector<std::string>& header_;
  const std::vector<std::string>& fields_;
  const TBookOptions& options_;
  const THeader columns_;
  const TCircuit circuit_;
  const TCircuitCalculator calculator_;
  const std::string symbol_;
  const long long line_;
  TCircuitResult result_;
  std::string out_;
};

}  // namespace

// NaN and the infinities have no digits for Rounded to work with, so they are written as symbols.
std::string ShortestSingle(float value, std::string_view decimalSymbol) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : value < 0 ? "-∞" : "∞";
  // Nine significant digits always read back, the extended type's rounding between included.
  for (int significant = 1; significant < 9; ++significant) {
    std::string text = DecimalText(Rounded(value, significant), decimalSymbol);
    if (ReadsBack(text, value, decimalSymbol)) return text;
  }
  return DecimalText(Rounded(value, 9), decimalSymbol);
}

// One row's page, built by a temporary TSheet.
std::string CircuitSheet(const std::vector<std::string>& header,
                         const std::vector<std::string>& fields, long long line,
                         const TBookOptions& options) {
  return TSheet(header, fields, line, options).Html();
}

}  // namespace vd::schedule
