// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's rules that every platform shares, run on every platform.
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/failures.h"
#include "platform/common/column.h"
#include "platform/common/completion.h"
#include "platform/common/guard.h"
#include "platform/common/scaling.h"
#include "platform/common/tab_order.h"
#include "platform/common/wrap.h"
#include "platform/dialogs.h"

namespace vd::platform {
namespace {

TEST(ShownText, EachDialogByItsRules) {
  // The information box turns each carriage return into a line feed and keeps the leading blanks.
  EXPECT_EQ(ShownText(TDialogKind::Information, "  哈哈\r\r数据不足"), "  哈哈\n\n数据不足");
  EXPECT_EQ(ShownText(TDialogKind::Plain, "线路长度未知！"), "线路长度未知！");
  // The error box wraps the quoted field in a first strong isolate and a pop directional isolate,
  // leaving the right-to-left override inside them. It also turns the tab into blanks. Three
  // blanks come out here because the inserted isolate counts as one of the columns before the tab.
  EXPECT_EQ(ShownText(TDialogKind::Error, "'\u202Eab\tc' is x."),
            "'\u2068\u202Eab   c\u2069' is x.")
      << "the isolates count as columns";
  // Outside the error box the override stays where it is, with no isolates added around it.
  EXPECT_EQ(ShownText(TDialogKind::Plain, "'\u202Eab' is x."), "'\u202Eab' is x.")
      << "only the error box quotes a field";
}

TEST(Guard, AFailureReachesTheErrorBoxAsItsMessage) {
  EXPECT_EQ(ErrorBoxTextOf(EZeroDivide()), "Floating point division by zero.");
  // Both strings are built with explicit lengths so that the NUL stays inside them; a plain
  // literal would end at it. The 42 covers the five characters of the quoted field plus the 37 of
  // the sentence after it.
  EXPECT_EQ(ErrorBoxTextOf(EConvertError::NotAFloat(std::string("a\0b", 3))),
            std::string("'a\0b' is not a valid floating point value.", 42));
  // A standard exception keeps its own message, and the box adds a full stop after it.
  EXPECT_EQ(ErrorBoxTextOf(std::runtime_error("other failure")), "other failure.");
  EXPECT_EQ(ErrorBoxTextOf(EUnknownFailure()), "Unknown failure.");
}

// Each failure reaches the reporter registered last, a failure of another kind as an unknown
// one, and none reaches a reporter taken back.
TEST(Guard, EveryGuardedFailureGoesToTheRegisteredReporter) {
  std::vector<std::string> reported;
  SetFailureReporter(
      [&reported](const std::exception& failure) { reported.push_back(ErrorBoxTextOf(failure)); });
  // The reporter receives the failure's error-box text, not the exception object itself.
  RunGuarded([] { throw EZeroDivide(); });
  // A thrown value that is not a std::exception still reaches the reporter, as the unknown
  // failure.
  RunGuarded([] { throw 42; });
  // When the callable throws, Guarded reports the failure and returns the fallback, 7 here.
  EXPECT_EQ(Guarded(7, []() -> int { throw std::runtime_error("other failure"); }), 7);
  // When nothing is thrown, the callable's own result comes back and nothing is reported.
  EXPECT_EQ(Guarded(7, [] { return 8; }), 8);
  // A null reporter takes the registered one back, so the next failure is reported to no one.
  SetFailureReporter(nullptr);
  RunGuarded([] { throw EZeroDivide(); });
  // Exactly three entries, in the order they were thrown: the failure after the reporter was taken
  // back added none.
  EXPECT_EQ(reported, (std::vector<std::string>{"Floating point division by zero.",
                                                "Unknown failure.", "other failure."}));
}

// A caller's broken precondition stops the builds with tests at its check, which it names.
TEST(PlatformRulesDeathTest, ABrokenPreconditionStopsAtItsCheck) {
#if GTEST_HAS_DEATH_TEST
  // An empty order, so that asking for its next stop breaks the precondition that it has entries.
  const TTabOrder<char> noStops;
  const struct {
    const char* tag;
    std::function<void()> breaks;
    const char* check;  // a plain part of the condition, as every platform's regex takes it
  } cases[] = {
      {"a report outside a catch", [] { ReportCurrentFailure(); }, "std::current_exception"},
      {"the next of no stops", [&] { noStops.Next([](char) { return false; }, true); },
       "entries_.empty"},
      {"a division by zero", [] { MulDiv(1, 1, 0); }, "c != 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // The pattern allows any text between the fixed prefix and the plain part of the condition, so
    // each platform's own wording of the check still matches.
    EXPECT_DEATH(c.breaks(), std::string("precondition broken: .*") + c.check);
  }
#else
  // The test is skipped rather than passed, so builds without death tests show that nothing was
  // checked.
  GTEST_SKIP() << "no death tests on this platform";
#endif
}

TEST(MulDiv, RoundsHalfAwayFromZero) {
  // Here -11 × 144 / 96 is -16.5, and the half rounds away from zero to -17.
  EXPECT_EQ(MulDiv(-11, 144, 96), -17);
  // Here -11 × 120 / 96 is -13.75, the nearest integer being -14.
  EXPECT_EQ(MulDiv(-11, 120, 96), -14);
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  // The sign may come from either factor; 5 × -1 / 2 rounds to -3 just as -5 × 1 / 2 does.
  EXPECT_EQ(MulDiv(5, -1, 2), -3);
}

TEST(Scaling, EdgesAndFontsByTheHeightOfAZero) {
  // The stored bounds shared by several cases: left, top, width, height, as the expected values
  // show.
  const TBounds label{80, 48, 64, 16};
  const struct {
    const char* tag;
    int dpi;
    int zeroHeight;  // height of "0" in the scaled window font
    TBounds bounds;
    bool followsFont;
    // The expected bounds. With followsFont set, the stored height stays, as in {152, 120, 58, 24}
    // becoming {234, 185, 89, 24} at M 20.
    TBounds scaled;
    int fontHeight;
  } cases[] = {
      {"96 dpi, any font metrics", 96, 17, label, false, label, -16},
      {"120 dpi, text height 13", 120, 13, label, false, label, -16},
      {"120 dpi, text height 16", 120, 16, label, false, {98, 59, 79, 20}, -20},
      {"144 dpi, text height 20, 8 points become 12",
       144,
       20,
       {310, 336, 4, 20},
       false,
       {477, 517, 6, 31},
       -24},
      {"144 dpi, an edit keeps its height, 7 points become 11",
       144,
       20,
       {152, 120, 58, 24},
       true,
       {234, 185, 89, 24},
       -22},
      {"72 dpi, text height 10, everything shrinks", 72, 10, label, false, {62, 37, 49, 12}, -12},
      {"192 dpi, text height 26, twice the size", 192, 26, label, false, {160, 96, 128, 32}, -32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    int asked = 0;
    // The callback stands in for font measurement: it records the font height it was asked about
    // and answers with the case's zero height.
    const TScale scale = LayoutScale(c.dpi, [&](int height) {
      asked = height;
      return c.zeroHeight;
    });
    // At 96 dpi the requested height is not checked, and the case with height 17 shows that the
    // measurement does not change the bounds there.
    if (c.dpi != 96) {
      // The font measured is the window font at -11 pixels scaled by dpi/96, rounded as MulDiv
      // rounds. At 144 dpi that gives -17.
      EXPECT_EQ(asked, MulDiv(-11, c.dpi, 96));
    }
    EXPECT_EQ(ScaleBounds(c.bounds, scale, c.followsFont), c.scaled);
    // Fields whose height follows the font start from -13, other controls from -16.
    EXPECT_EQ(ScaleFontHeight(c.followsFont ? -13 : -16, scale), c.fontHeight);
  }
}

// An edit's or a combo box's border stays: its height changes by as much as its font's text.
TEST(Scaling, AControlWhoseHeightFollowsItsFontKeepsItsBorder) {
  // A scale whose M is 20, that is, everything by 20/13.
  const TScale scale = LayoutScale(144, [](int) { return 20; });
  const auto textHeight = [](int height) { return -height + 3; };
  const TPlacement edit = PlaceScaled({152, 120, 58, 24}, -13, scale, true, textHeight);
  // The edit's edges scale by 20/13, but its height is the stored 24 plus its text's growth from
  // 16 to 25, which gives 33.
  EXPECT_EQ(edit.bounds, (TBounds{234, 185, 89, 24 + 25 - 16}));
  EXPECT_EQ(edit.fontHeight, -22);
  const TPlacement button = PlaceScaled({520, 336, 100, 41}, -21, scale, false, textHeight);
  // A button scales fully: 100 × 20 / 13 = 153.8 gives width 154, and 41 × 20 / 13 = 63.08 gives
  // height 63.
  EXPECT_EQ(button.bounds, (TBounds{800, 517, 154, 63}));
  // A default scale leaves both the bounds and the font height as they are.
  const TPlacement same = PlaceScaled({152, 120, 58, 24}, -13, TScale{}, true, textHeight);
  EXPECT_EQ(same.bounds, (TBounds{152, 120, 58, 24}));
  EXPECT_EQ(same.fontHeight, -13);
}

TEST(TabOrder, ByOrderNumberThenAsAddedAndWrapping) {
  TTabOrder<char> order;
  order.Add(2, 'c');
  order.Add(0, 'a');
  // A negative order number keeps 'x' out of the stops entirely.
  order.Add(-1, 'x');
  // Equal order numbers keep the order they were added in, so 'c' stays before 'd'.
  order.Add(2, 'd');
  order.Add(1, 'b');
  EXPECT_EQ(order.Stops(), (std::vector<char>{'a', 'b', 'c', 'd'}));
  // Builds a predicate that marks the given character as the current stop.
  const auto at = [](char stop) { return [stop](char s) { return s == stop; }; };
  EXPECT_EQ(order.Next(at('b'), true), 'c');
  // Moving forward from the last stop wraps to the first, and moving back from the first wraps to
  // the last.
  EXPECT_EQ(order.Next(at('d'), true), 'a');
  EXPECT_EQ(order.Next(at('a'), false), 'd');
  // 'x' matches no stop, so Next starts from the end in the direction of travel.
  EXPECT_EQ(order.Next(at('x'), true), 'a') << "from outside the stops, the first";
  EXPECT_EQ(order.Next(at('x'), false), 'd') << "or the last";
}

TEST(CompletedItem, TheFirstItemTheTextBeginsIgnoringCase) {
  const std::vector<std::string> items{"1.5", "2.5", "10", "120", "Alpha", "alps"};
  const auto begins = [](const std::string& item, const std::string& typed) {
    // Text longer than the item can't be its prefix; the check also keeps item[i] in range below.
    if (typed.size() > item.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      // Casting to unsigned char keeps std::tolower defined for bytes above 127.
      if (std::tolower(static_cast<unsigned char>(item[i])) !=
          std::tolower(static_cast<unsigned char>(typed[i]))) {
        return false;
      }
    }
    return true;
  };
  const auto complete = [&](const std::string& typed) {
    // CompletedItem is given the item count, an accessor by index, the typed text and the prefix
    // test, and it answers an index or -1.
    return CompletedItem(
        static_cast<int>(items.size()), [&](int i) { return items[i]; }, typed, begins);
  };
  // "1.5", "10" and "120" all begin with "1", and the first of them, index 0, wins.
  EXPECT_EQ(complete("1"), 0);
  EXPECT_EQ(complete("12"), 3);
  // No item begins with "129", so the answer is -1.
  EXPECT_EQ(complete("129"), -1);
  EXPECT_EQ(complete(""), -1) << "nothing typed completes nothing";
  // The comparison ignores case: "ALP" matches "Alpha" at index 4 before "alps".
  EXPECT_EQ(complete("ALP"), 4);
  // "Alpha" doesn't begin with "alps", so the later "alps" is chosen.
  EXPECT_EQ(complete("alps"), 5);
}

// Every character three units wide, but "i" one and a blank two.
int Advance(std::u16string_view character) {
  return character == u"i" ? 1 : character == u" " ? 2 : 3;
}

TEST(WrapLines, AtBlanksInsideLongWordsAndNothingDropped) {
  const std::u16string fsi = u"\u2068", pdi = u"\u2069";
  const struct {
    const char* tag;
    std::u16string text;
    int width;
    std::vector<std::u16string> lines;
  } cases[] = {
      // clang-format off
      {"fits", u"ab", 6, {u"ab"}},
      {"at a blank", u"ab cd", 9, {u"ab ", u"cd"}},
      {"a blank that does not fit begins the next line", u"abc de", 9, {u"abc", u" de"}},
      {"inside a word wider than the line", u"abcdefg", 9, {u"abc", u"def", u"g"}},
      {"a word is moved whole when it fits a line", u"ab cdef", 12, {u"ab ", u"cdef"}},
      {"narrow characters fill the line", u"iiiiiiiiiii", 9, {u"iiiiiiiii", u"ii"}},
      {"Chinese breaks anywhere", u"ab数据不足", 9, {u"ab数", u"据不足"}},
      {"a surrogate pair is one character", u"a\U0001F4A1b\U0001F4A1", 6, {u"a\U0001F4A1", u"b\U0001F4A1"}},
      {"line breaks are kept", u"ab\n\ncd", 6, {u"ab", u"", u"cd"}},
      {"a character wider than the line stands alone", u"ab", 2, {u"a", u"b"}},
      {"an open isolate is closed and reopened", u"a" + fsi + u"bcdef" + pdi, 9, {u"a" + fsi + u"b" + pdi, fsi + u"cde" + pdi, fsi + u"f" + pdi}},
      {"empty", u"", 9, {u""}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(WrapLines(c.text, c.width, &Advance), c.lines);
  }
}

TEST(WrapLines, EachCharacterIsMeasuredOnce) {
  int measured = 0;
  // 100,000 identical characters, each 3 units wide, on a 300-unit line: 100 characters per line
  // and 1000 lines.
  const std::u16string text(100000, u'7');
  // The counter shows that a width, once measured, is reused for each later copy of the same
  // character.
  const auto lines = WrapLines(text, 300, [&](std::u16string_view) {
    ++measured;
    return 3;
  });
  EXPECT_EQ(measured, 1);
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines.back(), std::u16string(100, u'7'));
}

// A caption and its field, a unit with a raised exponent, a button with results beside it on two
// lines, a field after the button in tab order, a read-only field under the first one but last in
// tab order, and a note below everything.
TEST(OneColumn, StopsInOrderOfUseEachWithItsLabels) {
  const struct {
    const char* name;
    TColumnItem item;
  } items[] = {
      {"caption", {{80, 48, 64, 16}, -1, 6}},
      {"result caption", {{80, 336, 221, 19}, -1, -1}},
      {"result", {{310, 336, 4, 20}, -1, -1}},
      {"unit", {{496, 48, 40, 16}, -1, -1}},
      {"exponent", {{522, 46, 6, 12}, -1, -1}},
      {"second result", {{310, 368, 4, 20}, -1, -1}},
      {"field", {{432, 48, 58, 22}, 0, -1}},
      {"length caption", {{80, 264, 64, 16}, -1, 10}},
      {"note", {{520, 392, 97, 13}, -1, -1}},
      {"button", {{520, 336, 100, 41}, 1, -1, TStopKind::Action}},
      {"length", {{152, 264, 58, 24}, 2, -1}},
      {"resistance caption", {{360, 120, 64, 16}, -1, 12}},
      {"resistance", {{432, 120, 58, 24}, 3, -1, TStopKind::ReadOnlyField}},
  };
  std::vector<TColumnItem> input;
  for (const auto& entry : items) input.push_back(entry.item);
  // Places come back in input order; each one gives its item's position in the column and whether
  // that item begins a new row.
  const std::vector<TColumnPlace> places = OneColumn(input);

  std::vector<std::string> column(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Puts each name at its place in the column and marks the first item of each row with "| ", so
    // that the rows can be compared as a single list.
    column[places[i].sequence] = (places[i].startsRow ? "| " : "") + std::string(items[i].name);
  }
  const std::vector<std::string> expected{"| caption",
                                          "field",
                                          "unit",
                                          "exponent",
                                          "| resistance caption",
                                          "resistance",
                                          "| length caption",
                                          "length",
                                          "| button",
                                          "| result caption",
                                          "result",
                                          "| second result",
                                          "| note"};
  EXPECT_EQ(column, expected);

  // The exponent, item 4, is laid over the unit rather than given a place of its own.
  EXPECT_TRUE(places[4].overlay);
  // Its horizontal offset is measured from the unit's right edge, 496 + 40 = 536, to its own left,
  // 522.
  EXPECT_EQ(places[4].dx, 522 - 536);
  // Its vertical offset is its top, 46, less the unit's top, 48.
  EXPECT_EQ(places[4].dy, -2);
  EXPECT_FALSE(places[3].overlay);
}

}  // namespace
}  // namespace vd::platform
