// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window driven as a user drives it: real keyboard and mouse input through SendInput,
// read back through the system (window texts, selections, rectangles, colours).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "core/failures.h"
#include "input.h"
#include "platform/application.h"
#include "platform/win32/application.h"
#include "platform/win32/text.h"
#include "platform/win32/text_view.h"
#include "tests/window_cases.h"
#include "ui/zidazar.h"
#include "ui/zidazar_layout.h"

using namespace vd::platform;
using namespace vd::testing;
namespace cases = vd::window_cases;

namespace {

// The text the recorder is expected to hold when the button is pressed with nothing chosen. It is
// compared with what reaches IDialogs::Show, before any dialog lays it out, which is why it
// differs from the text read back from a real box in RealDialogs.
constexpr const wchar_t* NoChoice = L"  哈哈\r\r数据不足";
// The caption expected on message boxes and on the application's owner window; main sets the same
// title through SetTitle.
constexpr const wchar_t* Title = L"电压降计算";

// One dialog request as the recorder saw it, with caption and text widened so tests compare them
// with wide literals.
struct TShown {
  TDialogKind kind;
  std::wstring caption;
  std::wstring text;
};

// FormTest::SetUp installs this as the application's dialogs, so each request is appended to the
// fixture's vector instead of opening a window, and tests count requests with shown_.size().
class TRecorder : public IDialogs {
 public:
  explicit TRecorder(std::vector<TShown>& shown) : shown_(shown) {}
  void Show(TDialogKind kind, std::string_view caption, std::string_view text) override {
    shown_.push_back({kind, Widen(caption), Widen(text)});
  }

 private:
  // Refers to FormTest::shown_, which lives as long as the fixture that installs the recorder and
  // restores the previous dialogs in TearDown.
  std::vector<TShown>& shown_;
};

// Handles messages until the condition holds, or gives up after the timeout.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  // The deadline is fixed once, so time spent inside done() counts against the timeout.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Messages are handled before the check, so a condition that the message just processed makes
    // true is seen in the same pass.
    Win32Application().ProcessMessages();
    if (done()) return true;
    // The check comes after done(), so a condition that holds exactly at the deadline still
    // succeeds.
    if (std::chrono::steady_clock::now() > end) return false;
    // Sleeps up to 10 ms but wakes at once when input arrives. With no handles given it waits only
    // on this thread's queue, so the loop does not spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Puts the text on the clipboard as CF_UNICODETEXT. Returns false when the clipboard cannot be
// opened or the memory cannot be allocated.
bool SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  // Clears what the clipboard held, so only this text is offered to a later paste.
  EmptyClipboard();
  // One extra wchar_t for the terminating NUL the format needs: "abc" takes 4 characters, so 8
  // bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // On success the system owns the memory. Only when the clipboard refuses it is it freed here.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
  return memory != nullptr;
}

// Shows a form and makes it the foreground window, asking again until the system agrees (a
// window of a program that ended just before may still hold the X focus for a moment).
bool ShowActive(TForm& form) {
  // Show alone may leave another window in front, so each poll below asks for the foreground again
  // until the system agrees.
  Native(form).Show();
  return WaitUntil([&] {
    if (GetForegroundWindow() == Native(form).Handle()) return true;
    SetForegroundWindow(Native(form).Handle());
    return false;
  });
}

std::wstring TextOf(HWND window) {
  return WindowText(window);
}

// Returns the control's window rectangle in its parent's client coordinates, not its own client
// area. The screen rectangle is mapped from the desktop to the parent as two points, left-top and
// right-bottom, and compared with the layout's bounds.
RECT ClientRectOf(HWND control) {
  RECT bounds{};
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

// EM_GETSEL gives character positions with the end one past the last selected character; a whole
// three-character text selected reads {0, 3}.
std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// The colours the form hands the system for painting a control.
std::pair<COLORREF, COLORREF> PaintColours(HWND asked, UINT message, HWND control) {
  // Under the WM_CTLCOLOR* protocol the receiver sets the text and background colours on the DC it
  // is given. A memory DC is passed so those colours can be read back afterwards; the returned
  // brush is not looked at.
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageW(asked, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  const std::pair<COLORREF, COLORREF> colours{GetTextColor(dc), GetBkColor(dc)};
  DeleteDC(dc);
  return colours;
}

// Layout colours may name system colours; those are resolved through the user's current scheme,
// and any other TColor is used directly as a COLORREF.
COLORREF Expected(TColor colour) {
  return IsSystemColour(colour) ? GetSysColor(SystemColourIndex(colour)) : colour;
}

// Whether any pixel of the window on screen has the colour.
bool ShowsColour(HWND window, COLORREF colour) {
  // Scans the client area row by row with GetPixel and stops at the first match, so the cost grows
  // with width times height.
  RECT bounds{};
  GetClientRect(window, &bounds);
  // The window's own DC reads what is painted on screen, so the caller must let painting happen
  // first (see UpdateWindow in WorkedExamplesByKeyboardAndMouse).
  HDC dc = GetDC(window);
  bool found = false;
  for (int y = 0; y < bounds.bottom && !found; ++y) {
    for (int x = 0; x < bounds.right && !found; ++x) found = GetPixel(dc, x, y) == colour;
  }
  ReleaseDC(window, dc);
  return found;
}

// Waits in its own thread for a dialog of that caption, reads it, and closes it as a user would.
class TDialogCloser {
 public:
  // Enter and Escape are sent as real keystrokes through Press to the foreground dialog. Posting
  // sends the dialog an IDOK BN_CLICKED command directly, with no input at all.
  enum class TBy { Enter, Escape, Posting };
  // form: the window that must be disabled while the dialog is up.
  TDialogCloser(std::wstring caption, TBy by, HWND form)
      : form_(form), thread_([this, caption = std::move(caption), by] { Run(caption, by); }) {}
  // Joins because the thread writes to this object's fields. Run ends after at most about ten
  // seconds of searching plus five of waiting for the dialog to close, so the join is bounded.
  ~TDialogCloser() { thread_.join(); }
  // The acquire load pairs with the release store at the end of Run, so once this returns true
  // every field the thread wrote is visible to the test thread.
  bool Done() const { return done_.load(std::memory_order_acquire); }

  // The fields below are written only by the closer's thread and must be read only after Done()
  // returns true.
  bool found = false;
  std::wstring text;
  std::vector<std::wstring> buttons;
  bool icon = false;
  bool scrolls = false;  // the text is in a view with more lines than it shows
  // Whether, after the End key, the view's page reaches past the last line of its range.
  bool reachesTheEnd = false;
  std::wstring copied;  // what the view gave the clipboard
  HWND owner = nullptr;
  // Sampled while the dialog is still up, before it is closed.
  bool formEnabled = true;
  // In screen coordinates, from GetWindowRect on the text-bearing child.
  RECT textBounds{};
  // Dialog centre minus screen centre, in pixels. For a dialog spanning 300..700 on a 1024-wide
  // screen, x is 500 − 512 = −12.
  POINT centreOffset{};

 private:
  // Polls every 10 ms, for up to ten seconds, for a window of the system dialog class "#32770"
  // with this caption. It must be visible and in the foreground, so keystrokes sent later reach
  // it.
  void Run(const std::wstring& caption, TBy by) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HWND dialog = nullptr;
    while (std::chrono::steady_clock::now() < end) {
      dialog = FindWindowW(L"#32770", caption.c_str());
      if (dialog != nullptr && IsWindowVisible(dialog) && GetForegroundWindow() == dialog) break;
      // Reset each round, so a dialog found but not yet in front when the deadline passes counts
      // as not found.
      dialog = nullptr;
      Sleep(10);
    }
    if (dialog != nullptr) Read(dialog, by);
    // Set even when nothing was found, so the test's wait ends and then fails on found.
    done_.store(true, std::memory_order_release);
  }

  // Each child is visited in turn. The lambda has no captures, so it converts to the enumeration
  // callback, and the closer reaches it through the LPARAM.
  void Read(HWND dialog, TBy by) {
    found = true;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM self) -> BOOL {
          auto& closer = *reinterpret_cast<TDialogCloser*>(self);
          // Class names longer than 31 characters are cut to fit the buffer.
          wchar_t name[32] = {};
          GetClassNameW(child, name, 32);
          const std::wstring windowClass = name;
          const std::wstring text = TextOf(child);
          // Matches "Button" in any case and collects captions in enumeration order, which
          // RealDialogs compares with a single "OK".
          if (_wcsicmp(name, L"Button") == 0) closer.buttons.push_back(text);
          // The application's scrolling text view. Its text and bounds are taken, then it is
          // checked for scrolling, scrolled to its end and copied.
          if (windowClass == TextViewClass) {
            closer.text = text;
            GetWindowRect(child, &closer.textBounds);
            // Only the range and the page are asked for here, so nPos stays 0 in this struct.
            SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
            GetScrollInfo(child, SB_VERT, &bar);
            closer.scrolls = bar.nMax >= static_cast<int>(bar.nPage);
            // The End key brings the last line into the view.
            SendMessageW(child, WM_KEYDOWN, VK_END, 0);
            SCROLLINFO end{sizeof end, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(child, SB_VERT, &end);
            // With nMax 49 and a page of 20, nPos 30 gives 50 > 49, so the last line is shown;
            // nPos 29 gives 49, which is not past the end.
            closer.reachesTheEnd = end.nPos + static_cast<int>(end.nPage) > end.nMax;
            // Nothing has been selected, and the test then expects the clipboard to hold the
            // view's whole text.
            SendMessageW(child, WM_COPY, 0, 0);
            if (OpenClipboard(nullptr)) {
              if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                // The string is copied into closer.copied while the memory is locked, before
                // GlobalUnlock releases it.
                closer.copied = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
              }
              CloseClipboard();
            }
          }
          // An icon-style static reports whether it holds an icon; any other static with text
          // supplies the message text and bounds. Whichever text-bearing child is visited last
          // wins.
          if (_wcsicmp(name, L"Static") == 0) {
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
              // The OR keeps the flag true once any icon static has an icon.
              closer.icon = closer.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
            } else if (!text.empty()) {
              closer.text = text;
              GetWindowRect(child, &closer.textBounds);
            }
          }
          // Returning TRUE continues the enumeration through every child.
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    owner = GetWindow(dialog, GW_OWNER);
    // Read while the dialog is up, to show whether it keeps the form disabled as a modal box does.
    formEnabled = IsWindowEnabled(form_);
    RECT bounds{};
    GetWindowRect(dialog, &bounds);
    // Integer halves on both sides, so an odd size can leave an offset of one pixel; the test
    // allows that.
    centreOffset = {(bounds.left + bounds.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2,
                    (bounds.top + bounds.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2};
    // The dialog was in the foreground when Run accepted it, so the keys pressed here go to it.
    switch (by) {
      case TBy::Enter:
        Press(VK_RETURN);
        break;
      case TBy::Escape:
        Press(VK_ESCAPE);
        break;
      case TBy::Posting:
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
    }
    // Waits up to five seconds for the dialog to go, so Done usually follows its end. If it
    // outlives the wait, Done still becomes true.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IsWindow(dialog) && std::chrono::steady_clock::now() < end) Sleep(10);
  }

  // The form whose enabled state is sampled while the dialog is up.
  HWND form_;
  std::atomic<bool> done_{false};
  // Declared last, so form_ and done_ are initialised before the thread starts and calls Run on
  // this object.
  std::thread thread_;
};

class FormTest : public ::testing::Test {
 protected:
  // The recorder goes in before the form is built, so any dialog raised during construction is
  // recorded too. The old dialogs are kept in previous_ for TearDown.
  void SetUp() override {
    previous_ = Application().SetDialogs(std::make_unique<TRecorder>(shown_));
    form_ = std::make_unique<TForm1>();
    ASSERT_TRUE(ShowActive(*form_)) << "the form never became active";
    // Every test starts with the focus in ComboBox1, the first tab stop; the tests that count Tab
    // presses depend on this.
    ASSERT_TRUE(WaitUntil([&] { return Native(form_->ComboBox1)->HasFocus(GetFocus()); }))
        << "the focus is not in ComboBox1 but in " << FocusedName();
  }

  // The form goes first, while the recorder still receives any request. Then the saved dialogs
  // return, and the object SetDialogs hands back is dropped.
  void TearDown() override {
    form_.reset();
    Application().SetDialogs(std::move(previous_));
  }

  // Replaces the recorder for the rest of the test; TearDown still restores the saved dialogs.
  void UseRealDialogs() { Application().SetDialogs(NativeDialogs()); }

  // Chooses a row as the list reports it when the user picks it.
  void Choose(TComboBox* combo, int row) {
    // CB_SETCURSEL raises no CBN_SELCHANGE, so the notification a user's pick would send is sent
    // to the form by hand. The list's handle in lParam identifies which list changed; the id is 0.
    SendMessageW(Native(combo)->Handle(), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(Native(*form_).Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Native(combo)->Handle()));
  }

  // The control is asked whether the focused window is its own, rather than comparing handles, so
  // a list whose edit part holds the focus can answer too.
  void FocusOn(TWinControl* control) {
    SetFocus(Native(control)->Handle());
    ASSERT_TRUE(WaitUntil([&] { return Native(control)->HasFocus(GetFocus()); }));
  }

  // Types into a control that has the focus, replacing its text.
  void TypeInto(TEdit* edit, std::wstring_view text) {
    FocusOn(edit);
    // Selecting all, then pressing Delete, clears the field through real input, so its handlers
    // run as they would for a user.
    SendMessageW(Native(edit)->Handle(), EM_SETSEL, 0, -1);
    Press(VK_DELETE);
    Type(text);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Native(edit)->Handle()) == text; }))
        << vd::platform::Narrow(text);
  }

  // Presses the calculate button with the mouse and waits until it has had its effect.
  void Calculate() {
    // Requests recorded earlier are counted out, so only a new one ends the wait. If Label10
    // already holds text, the wait ends at once.
    const std::size_t before = shown_.size();
    Click(Native(form_->Button1)->Handle());
    ASSERT_TRUE(WaitUntil([&] {
      return shown_.size() > before || !TextOf(Native(form_->Label10)->Handle()).empty();
    }));
  }

  // In the worked examples' order of results: Label10, Label25, Label18, Label26.
  std::vector<std::wstring> Results() const {
    return {TextOf(Native(form_->Label10)->Handle()), TextOf(Native(form_->Label25)->Handle()),
            TextOf(Native(form_->Label18)->Handle()), TextOf(Native(form_->Label26)->Handle())};
  }

  // The colours the labels hold as TColor, in the same order as Results, not the colours read from
  // the screen.
  std::vector<TColor> ResultColours() const {
    return {form_->Label10->FontColor(), form_->Label25->FontColor(), form_->Label18->FontColor(),
            form_->Label26->FontColor()};
  }

  // Walks the layout, and the first control that claims the focused window gives its name.
  // "(none)" is returned when none does.
  std::string FocusedName() const {
    const HWND focus = GetFocus();
    for (const TLayoutEntry& entry : Form1Layout()) {
      bool has = false;
      std::visit(
          [&](auto field) {
            using Control =
                std::remove_pointer_t<std::remove_reference_t<decltype(form_.get()->*field)>>;
            // Members whose type does not derive from TWinControl are skipped, since only windowed
            // controls are asked HasFocus.
            if constexpr (std::is_base_of_v<TWinControl, Control>) {
              has = Native(form_.get()->*field)->HasFocus(focus);
            }
          },
          entry.field);
      if (has) return std::string(entry.props.name);
    }
    return "(none)";
  }

  HWND HandleOf(const TControlField& field) const {
    // Each alternative of the variant is a pointer to a member of TForm1, applied to the fixture's
    // form.
    return std::visit([&](auto member) { return Native(form_.get()->*member)->Handle(); }, field);
  }

  // The control of that name, found through the layout's names alone.
  HWND HandleNamed(std::string_view name) const {
    for (const TLayoutEntry& entry : Form1Layout()) {
      // The first entry with that name wins; nullptr is returned when none has it.
      if (entry.props.name == name) return HandleOf(entry.field);
    }
    return nullptr;
  }

  // Declared first, so it is destroyed last, after the form and the saved dialogs.
  std::vector<TShown> shown_;
  std::unique_ptr<IDialogs> previous_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(FormTest, WindowFrameOwnerAndIcon) {
  RECT outer{};
  GetWindowRect(Native(*form_).Handle(), &outer);
  EXPECT_EQ(outer.left, cases::Form1Bounds.left);
  EXPECT_EQ(outer.top, cases::Form1Bounds.top);
  EXPECT_EQ(outer.right - outer.left, cases::Form1Bounds.width);
  EXPECT_EQ(outer.bottom - outer.top, cases::Form1Bounds.height);
  EXPECT_EQ(TextOf(Native(*form_).Handle()), Widen(cases::Form1Caption));
  const LONG style = GetWindowLongW(Native(*form_).Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  // Without WS_EX_APPWINDOW an owned window gets no taskbar button of its own.
  EXPECT_EQ(GetWindowLongW(Native(*form_).Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_FALSE(IsZoomed(Native(*form_).Handle()) || IsIconic(Native(*form_).Handle()));

  const HWND owner = GetWindow(Native(*form_).Handle(), GW_OWNER);
  // The form is owned by the application's window, which carries the Title caption.
  EXPECT_EQ(owner, Win32Application().Handle());
  EXPECT_EQ(TextOf(owner), Title);
  RECT hidden{};
  GetWindowRect(owner, &hidden);
  // The owner has zero width and height, so it never shows on screen.
  EXPECT_EQ(hidden.right - hidden.left, 0);
  EXPECT_EQ(hidden.bottom - hidden.top, 0);
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);

  EXPECT_NE(SendMessageW(Native(*form_).Handle(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(owner, WM_GETICON, ICON_BIG, 0), 0);
}

// The icon resource is the 32 x 32 picture of 16 colours: its corner is transparent and its
// red bar is the XPM's red.
TEST_F(FormTest, IconIsTheXpmPicture) {
  // Loaded at 32 x 32 from the executable's own resources.
  const auto icon =
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // A negative height makes the DIB top-down, so pixel (0, 0) is the top-left corner; 32 bits per
  // pixel.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 32, 32};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // Filled white first, so transparent pixels of the icon read as white.
  FillRect(dc, &all, white);
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  // Finishes any batched GDI drawing before pixels are read.
  GdiFlush();
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "the corner shows what is behind";
  EXPECT_EQ(GetPixel(dc, 15, 5), RGB(255, 0, 0)) << "the arrow's shaft";
  EXPECT_EQ(GetPixel(dc, 12, 5), RGB(0, 0, 0)) << "its outline";
  SelectObject(dc, old);
  DeleteObject(white);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DestroyIcon(icon);
}

// Every control stands as its row of the layout says, in its font and colours.
TEST_F(FormTest, LayoutRows) {
  // Equal counts, so no control in the form's layout is left unchecked by the loop.
  ASSERT_EQ(Form1Layout().size(), cases::Layout.size());
  for (const cases::TLayoutRow& row : cases::Layout) {
    SCOPED_TRACE(std::string(row.name));
    const HWND control = HandleNamed(row.name);
    ASSERT_NE(control, nullptr);
    // The parent must be the form itself, since ClientRectOf maps to the parent's coordinates.
    ASSERT_EQ(GetParent(control), Native(*form_).Handle());
    const RECT bounds = ClientRectOf(control);
    EXPECT_EQ(bounds.left, row.bounds.left);
    EXPECT_EQ(bounds.top, row.bounds.top);

    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    // GetObjectW returns 0 when the handle is not a valid font.
    ASSERT_NE(GetObjectW(font, sizeof logical, &logical), 0);
    EXPECT_EQ(Narrow(logical.lfFaceName), row.face);
    EXPECT_EQ(logical.lfHeight, row.fontHeight);
    // Any face other than "MS Sans Serif" counts as a Chinese face and must ask for GB2312.
    const bool chinese = row.face != "MS Sans Serif";
    EXPECT_EQ(logical.lfCharSet, chinese ? GB2312_CHARSET : DEFAULT_CHARSET);
    if (chinese) {
      HDC dc = GetDC(control);
      HGDIOBJ old = SelectObject(dc, font);
      // Checks the charset of the font actually realised on a DC, not just the one requested.
      EXPECT_EQ(GetTextCharset(dc), GB2312_CHARSET) << "the face found has the Chinese glyphs";
      SelectObject(dc, old);
      ReleaseDC(control, dc);
    }

    const std::wstring text = Widen(row.text);
    // Rows without a background are expected on clWindow.
    const TColor background = row.background.value_or(clWindow);
    switch (row.kind) {
      case cases::TControlKind::Label: {
        // FromHandle maps the window back to its library object, and the cast checks its class.
        ASSERT_NE(dynamic_cast<TWin32Label*>(TControl::FromHandle(control)), nullptr);
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        // An empty label is measured as a single blank, so its expected width is that of " ".
        const std::wstring shown = text.empty() ? L" " : text;
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        EXPECT_EQ(bounds.right - bounds.left, size.cx) << "a label is as wide as its text";
        EXPECT_EQ(bounds.bottom - bounds.top, metrics.tmHeight);
        EXPECT_EQ(TextOf(control), text);
        // The form is the receiver, as the parent of the label.
        const auto [ink, paper] = PaintColours(Native(*form_).Handle(), WM_CTLCOLORSTATIC, control);
        EXPECT_EQ(ink, Expected(row.colour));
        EXPECT_EQ(paper, GetSysColor(COLOR_BTNFACE)) << "opaque in the button face";
        // A screen reader names a field by the static text right before it.
        if (!row.captionOf.empty()) {
          // Checks that the control after the caption in window order is the one it names.
          EXPECT_EQ(GetWindow(control, GW_HWNDNEXT), HandleNamed(row.captionOf));
        }
        // continue skips the width check at the end of the loop, since a label's width comes from
        // its text rather than its row.
        continue;
      }
      case cases::TControlKind::Edit: {
        ASSERT_NE(dynamic_cast<TWin32Edit*>(TControl::FromHandle(control)), nullptr);
        EXPECT_EQ(TextOf(control), text);
        EXPECT_NE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "sunken";
        EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & ES_READONLY) != 0, row.readOnly);
        // The limit is at least 0x7FFFFFFE, far above the default, so pasted texts of 40,000
        // characters fit.
        EXPECT_GE(static_cast<DWORD>(SendMessageW(control, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
        // A read-only edit asks for its colours as a static control does.
        const auto [ink, paper] = PaintColours(
            Native(*form_).Handle(), row.readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, control);
        EXPECT_EQ(ink, Expected(row.colour));
        EXPECT_EQ(paper, Expected(background));
        EXPECT_EQ(bounds.bottom - bounds.top, row.bounds.height);
        break;
      }
      case cases::TControlKind::ComboBox: {
        auto* combo = dynamic_cast<TWin32ComboBox*>(TControl::FromHandle(control));
        ASSERT_NE(combo, nullptr);
        // The low two bits of a combo style pick its type; CBS_DROPDOWN is the editable list with
        // a drop-down.
        EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & 3, CBS_DROPDOWN);
        EXPECT_EQ(TextOf(Native(combo)->EditHandle()), text);
        // CB_ERR means no row is chosen.
        EXPECT_EQ(SendMessageW(control, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(control, CB_GETMINVISIBLE, 0, 0), 8);
        // A combo's edit part asks the combo, its parent, for its colours, so here the combo is
        // the receiver, not the form.
        const auto [ink, paper] =
            PaintColours(control, WM_CTLCOLOREDIT, Native(combo)->EditHandle());
        EXPECT_EQ(ink, Expected(row.colour));
        EXPECT_EQ(paper, Expected(background));
        break;
      }
      case cases::TControlKind::Button:
        ASSERT_NE(dynamic_cast<TWin32Button*>(TControl::FromHandle(control)), nullptr);
        EXPECT_EQ(bounds.bottom - bounds.top, row.bounds.height);
        EXPECT_EQ(TextOf(control), text);
        EXPECT_EQ(form_->Button1->Caption(), row.text);
        // DM_GETDEFID's low word holds the default button's id, and 0 means there is none.
        EXPECT_EQ(SendMessageW(Native(*form_).Handle(), DM_GETDEFID, 0, 0) & 0xFFFF, 0)
            << "never default";
        break;
    }
    // Reached by every kind but labels.
    EXPECT_EQ(bounds.right - bounds.left, row.bounds.width);
  }
}

// The window as it opens: the lists show their layout text with nothing chosen, the fields and
// results are empty, and the focus is in the first tab stop.
TEST_F(FormTest, StartState) {
  // -1 means no row is chosen.
  EXPECT_EQ(form_->ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(form_->ComboBox2->ItemIndex(), -1);
  EXPECT_EQ(form_->ComboBox1->Text(), "请选择");
  EXPECT_EQ(form_->ComboBox2->Text(), "请选择");
  EXPECT_EQ(SendMessageW(Native(form_->ComboBox1)->Handle(), CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageW(Native(form_->ComboBox2)->Handle(), CB_GETCOUNT, 0, 0), 13);
  for (TEdit* edit : {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4, form_->Edit5,
                      form_->Edit6, form_->Edit7, form_->Edit8}) {
    EXPECT_EQ(edit->Text(), "");
  }
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"", L"", L"", L""}));
  EXPECT_EQ(FocusedName(), "ComboBox1");
  // The raised "2" sits two pixels above the unit's top, in the blank between "mm" and ")".
  const RECT unit = ClientRectOf(Native(form_->Label13)->Handle());
  const RECT two = ClientRectOf(Native(form_->Label14)->Handle());
  EXPECT_EQ(unit.top - two.top, 2);
  EXPECT_GT(two.left, unit.left);
  EXPECT_LT(two.right, unit.right);
}

// The worked examples, typed in as a user does: completion in the lists, Tab between fields,
// a click on the button.
TEST_F(FormTest, WorkedExamplesByKeyboardAndMouse) {
  for (const cases::TWorkedExample& c : cases::WorkedExamples) {
    SCOPED_TRACE(std::string(c.name));
    std::vector<std::wstring> results;
    for (std::string_view result : c.results) results.push_back(Widen(result));
    const std::vector<TColor> colours(c.colours.begin(), c.colours.end());
    FocusOn(form_->ComboBox1);
    // Selects all of the list's edit text, so typing replaces it.
    SendMessageW(Native(form_->ComboBox1)->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Type(Widen(c.typedLuminaire));
    // Input is queued, so the wait lets completion pick the row.
    ASSERT_TRUE(WaitUntil([&] { return form_->ComboBox1->ItemIndex() == c.luminaire; }));
    // Three Tabs from ComboBox1 reach ComboBox2 in the tab order, and the next line confirms it.
    for (int i = 0; i < 3; ++i) Press(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedName() == "ComboBox2"; }));
    Type(Widen(c.typedConductor));
    ASSERT_TRUE(WaitUntil([&] { return form_->ComboBox2->ItemIndex() == c.conductor; }));
    for (int i = 0; i < 4; ++i) Press(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedName() == "Edit6"; }));
    Type(Widen(c.length));
    Press(VK_TAB);
    Type(Widen(c.load));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(Native(form_->Edit7)->Handle()) == Widen(c.load); }));
    // Label10's rectangle while it is empty, to show afterwards that it only grew to the right.
    const RECT empty = ClientRectOf(Native(form_->Label10)->Handle());
    Calculate();
    // A clean calculation records no dialog.
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Results(), results);
    EXPECT_EQ(ResultColours(), colours);
    // A result grows to the right from its left edge.
    const RECT shown = ClientRectOf(Native(form_->Label10)->Handle());
    EXPECT_EQ(shown.left, empty.left);
    EXPECT_GT(shown.right - shown.left, empty.right - empty.left);
    // Paints pending regions now, so ShowsColour reads the new result from the screen.
    UpdateWindow(Native(*form_).Handle());
    EXPECT_TRUE(ShowsColour(Native(form_->Label10)->Handle(), Expected(c.colours[0])));
    // The same inputs give the same results again, by the keyboard this time.
    FocusOn(form_->Button1);
    // Clearing Label10 first lets the wait below tell the keyboard's result from the mouse's.
    form_->Label10->SetCaption("");
    Press(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return !TextOf(Native(form_->Label10)->Handle()).empty(); }));
    EXPECT_EQ(Results(), results);
    EXPECT_TRUE(ShowsColour(Native(form_->Label25)->Handle(), Expected(c.colours[1])));
  }
}

// The calculate command's stops, in their order: each shows its one message and computes
// nothing; a clean calculation right after works.
TEST_F(FormTest, CalculateStopsAndMessages) {
  // A fresh form for each stop, so no choice or text carries over; the old form is destroyed by
  // the reset.
  for (const cases::TStop& c : cases::Stops) {
    SCOPED_TRACE(std::string(c.name));
    form_ = std::make_unique<TForm1>();
    ASSERT_TRUE(ShowActive(*form_));
    shown_.clear();
    // A negative row leaves that list unchosen.
    if (c.luminaire >= 0) Choose(form_->ComboBox1, c.luminaire);
    if (c.conductor >= 0) Choose(form_->ComboBox2, c.conductor);
    if (c.powerFactor) form_->Edit1->SetText(*c.powerFactor);
    form_->Edit6->SetText(c.length);
    form_->Edit7->SetText(c.load);
    // A snapshot of the fields, to prove a stopped calculation rewrites neither.
    const std::string fieldsBefore = form_->Edit1->Text() + form_->Edit6->Text();
    Calculate();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].kind, c.kind);
    EXPECT_EQ(shown_[0].caption, Widen(c.caption));
    EXPECT_EQ(shown_[0].text, Widen(c.text));
    EXPECT_EQ(Results(), (std::vector<std::wstring>{L"", L"", L"", L""}));
    EXPECT_EQ(form_->Edit1->Text() + form_->Edit6->Text(), fieldsBefore);
    // A recorded dialog never disables the form.
    EXPECT_TRUE(IsWindowEnabled(Native(*form_).Handle()));

    Choose(form_->ComboBox1, 0);
    Choose(form_->ComboBox2, 1);
    form_->Edit6->SetText("100");
    form_->Edit7->SetText("1000");
    Calculate();
    // Still one: the clean calculation after the stop recorded nothing new.
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_EQ(Results(), (std::vector<std::wstring>{L"3.49%", L"5.82%", L"0.58%", L"0.97%"}));
  }
}

// The mended faults, pasted as a user pastes: Ctrl+V from the clipboard into the whole field.
TEST_F(FormTest, MendedFaults) {
  // Valid inputs everywhere, so the pasted field alone decides the message.
  Choose(form_->ComboBox1, 0);
  Choose(form_->ComboBox2, 1);
  form_->Edit6->SetText("100");
  form_->Edit7->SetText("1000");
  for (const cases::TMendedFault& fault : cases::MendedFaults) {
    SCOPED_TRACE(std::string(fault.name));
    shown_.clear();
    const HWND edit = HandleNamed(fault.field);
    ASSERT_NE(edit, nullptr);
    // Wine's single-line edit lays out its whole line again on every change, some 18 s a row
    // at 10^5 characters, so the rows run here at 40,000: still past an edit's default limit of
    // 32,767.
    const auto shortened = [&](cases::TText text) {
      // Only parts whose count equals the pasted text's count are cut, so a message that repeats
      // the pasted text is cut the same way. A pasted count of 100,000 becomes 40,000 in both;
      // other counts stay as they are.
      if (text.count == fault.pasted.count) text.count = std::min(text.count, 40000);
      return text;
    };
    const std::wstring before = TextOf(edit);
    const std::wstring pasted = Widen(cases::Expanded(shortened(fault.pasted)));
    ASSERT_TRUE(SetClipboardText(pasted));
    FocusOn(dynamic_cast<TWinControl*>(TControl::FromHandle(edit)));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Press('V', false, VK_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return GetWindowTextLengthW(edit) == int(pasted.size()); }, 30000))
        << "the field holds " << GetWindowTextLengthW(edit) << " characters";
    // Compared inside EXPECT_TRUE, so a failure reports the expression rather than printing both
    // long strings.
    EXPECT_TRUE(TextOf(edit) == pasted);
    Calculate();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].kind, fault.kind);
    EXPECT_EQ(shown_[0].caption, Widen(fault.caption));
    EXPECT_TRUE(shown_[0].text == Widen(cases::Expanded(shortened(fault.text))));
    // Restores the field, so the next case starts from the valid inputs.
    SetWindowTextW(edit, before.c_str());
  }
}

// A fault ends one command only: the next one, with a sound power factor, computes.
TEST_F(FormTest, FaultThenCleanCalculation) {
  Choose(form_->ComboBox1, 0);
  Choose(form_->ComboBox2, 1);
  form_->Edit6->SetText("100");
  form_->Edit7->SetText("1000");
  // A power factor of 0 leads to the division message checked below.
  TypeInto(form_->Edit1, L"0");
  Calculate();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, L"Floating point division by zero.");
  TypeInto(form_->Edit1, L"0.44");
  Calculate();
  // Still one request, so the second calculation raised no dialog.
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"3.49%", L"5.82%", L"0.58%", L"0.97%"}));
  // Any change of an input empties all four at once.
  Choose(form_->ComboBox2, 2);
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"", L"", L"", L""}));
}

// Typing into the cross-section list completes to the first item, highlights the tail and
// selects the row; Backspace leaves no row selected; each reports a change.
TEST_F(FormTest, CompletionScenario) {
  int changes = 0;
  // The form's own handler is kept and called after counting, so the list still updates the form.
  TNotifyEvent handler = form_->ComboBox2->OnChange;
  form_->ComboBox2->OnChange = [&] {
    ++changes;
    handler();
  };
  for (int i = 0; i < 3; ++i) Press(VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return FocusedName() == "ComboBox2"; }));
  const HWND edit = Native(form_->ComboBox2)->EditHandle();
  // Tab selects the three characters of the list's start text: {0, 3}.
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 3})) << "Tab selects all of 请选择";

  for (const cases::TCompletionStep& step : cases::CrossSectionCompletion) {
    SCOPED_TRACE(std::string(step.name));
    const int before = changes;
    switch (step.key) {
      case cases::TKey::Type:
        // One character from the step, typed through real input.
        Type(std::wstring(1, static_cast<wchar_t>(step.typed)));
        break;
      case cases::TKey::Backspace:
        Press(VK_BACK);
        break;
      case cases::TKey::HomeBackspace:
        Press(VK_HOME);
        Press(VK_BACK);
        break;
      case cases::TKey::CutSelection:
        Press('X', false, VK_CONTROL);
        break;
    }
    // Waits for at least one change event, then requires exactly one.
    ASSERT_TRUE(WaitUntil([&] { return changes > before; })) << "no change event";
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(TextOf(edit), Widen(step.text));
    EXPECT_EQ(Selection(edit),
              (std::pair<DWORD, DWORD>(step.selection.first, step.selection.second)));
    EXPECT_EQ(form_->ComboBox2->ItemIndex(), step.row);
    // The cuR field follows the chosen row.
    EXPECT_EQ(form_->Edit3->Text(), step.cuR);
  }
}

// Completion compares without regard to case, and adding items moves neither text nor row.
TEST_F(FormTest, CompletionIgnoresCase) {
  // A separate form with one combo, so completion is tried on items of known case.
  TFormProps props{{10, 10, 300, 200}, "c", {"MS Sans Serif", -11, clWindowText}, clBtnFace};
  TForm form(props);
  TComboBox* combo = form.CreateComboBox({"Combo",
                                          {10, 10, 120, 22},
                                          "pick",
                                          {"MS Sans Serif", -13, clWindowText},
                                          {},
                                          false,
                                          false,
                                          0});
  combo->AddItem("alpha");
  combo->AddItem("Beta");
  combo->AddItem("BETAMAX");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "pick");
  // The tab order is set before showing, so the focus lands in the combo.
  form.ApplyTabOrder();
  ASSERT_TRUE(ShowActive(form));
  ASSERT_TRUE(WaitUntil([&] { return Native(combo)->HasFocus(GetFocus()); }));
  SendMessageW(Native(combo)->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  // "bE" matches "Beta" and "BETAMAX" alike; the first, row 1, wins. The text takes the item's own
  // case and the completed tail is highlighted: of "Beta", positions 2..4.
  Type(L"bE");
  ASSERT_TRUE(WaitUntil([&] { return combo->ItemIndex() == 1; }));
  EXPECT_EQ(combo->Text(), "Beta");
  EXPECT_EQ(Selection(Native(combo)->EditHandle()), (std::pair<DWORD, DWORD>{2, 4}));
}

// Tab and Shift+Tab walk the eleven stops, read-only edits included, and wrap; moving in with
// Tab selects a field's text.
TEST_F(FormTest, TabOrderWraps) {
  // Order starts at the second stop and ends with the first, since the focus begins on the first
  // and the last Tab wraps back to it. Stops A, B, C give B, C, A.
  std::vector<std::string> order(cases::TabOrder.begin() + 1, cases::TabOrder.end());
  order.emplace_back(cases::TabOrder.front());
  // A three-character text, so Tab into Edit6 should select {0, 3}.
  form_->Edit6->SetText("100");
  for (const std::string& expected : order) {
    Press(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedName() == expected; }))
        << "Tab to " << expected << ", at " << FocusedName();
    if (expected == "Edit6") {
      EXPECT_EQ(Selection(Native(form_->Edit6)->Handle()), (std::pair<DWORD, DWORD>{0, 3}));
    }
  }
  // Skips the last entry, where the focus now is, and walks back. For B, C, A: from A, Shift+Tab
  // goes to C, then to B.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    Press(VK_TAB, true);
    ASSERT_TRUE(WaitUntil([&] { return FocusedName() == *it; })) << "Shift+Tab to " << *it;
  }
  // From the second stop back to ComboBox1, then once more to wrap to the last stop.
  Press(VK_TAB, true);
  ASSERT_TRUE(WaitUntil([&] { return FocusedName() == "ComboBox1"; }));
  Press(VK_TAB, true);
  EXPECT_TRUE(WaitUntil([&] { return FocusedName() == "Edit8"; })) << "wraps backwards";
}

// On the button the arrow keys move the focus along the tab order.
TEST_F(FormTest, ButtonArrowKeys) {
  // Down falls through to the final return.
  const auto keyOf = [](cases::TArrow arrow) -> WORD {
    switch (arrow) {
      case cases::TArrow::Left:
        return VK_LEFT;
      case cases::TArrow::Up:
        return VK_UP;
      case cases::TArrow::Right:
        return VK_RIGHT;
      case cases::TArrow::Down:
        break;
    }
    return VK_DOWN;
  };
  for (const auto& [arrow, to] : cases::ButtonArrows) {
    SCOPED_TRACE(std::string(to));
    // Back on the button before each arrow, so every move starts from the same place.
    FocusOn(form_->Button1);
    Press(keyOf(arrow));
    EXPECT_TRUE(WaitUntil([&] { return FocusedName() == to; })) << "at " << FocusedName();
  }
}

// The button clicks by Enter and Space; elsewhere Enter and Esc do nothing, there being no
// default and no cancel button.
TEST_F(FormTest, ButtonKeysAndNoDefaultButton) {
  // Both keys press the button. With nothing chosen, the recorded text is NoChoice.
  for (const WORD key : {WORD{VK_RETURN}, WORD{VK_SPACE}}) {
    SCOPED_TRACE(key);
    shown_.clear();
    FocusOn(form_->Button1);
    Press(key);
    ASSERT_TRUE(WaitUntil([&] { return shown_.size() == 1; }));
    EXPECT_EQ(shown_[0].text, NoChoice);
  }
  shown_.clear();
  // Input is queued, so each control's keys end with a Tab that shows they were handled there.
  const struct {
    TWinControl* control;
    const char* next;
  } stops[] = {{form_->Edit6, "Edit7"}, {form_->Edit2, "ComboBox2"}, {form_->ComboBox1, "Edit1"}};
  for (const auto& stop : stops) {
    FocusOn(stop.control);
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    // A digit typed into Edit2 must leave it empty, which is checked below.
    if (stop.control == form_->Edit2) Type(L"9");
    Press(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedName() == stop.next; })) << stop.next;
  }
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(form_->Edit2->Text(), "");
  EXPECT_EQ(form_->Edit6->Text(), "");
  EXPECT_TRUE(IsWindowVisible(Native(*form_).Handle()));
}

// An edit reports each real change once, before SetText returns, typed or set, and nothing
// when set to the text it holds.
TEST_F(FormTest, EditChangeEvents) {
  int changes = 0;
  form_->Edit6->OnChange = [&] { ++changes; };
  // A change of text fires once, before SetText returns.
  form_->Edit6->SetText("12");
  EXPECT_EQ(changes, 1);
  // The same text again fires nothing.
  form_->Edit6->SetText("12");
  EXPECT_EQ(changes, 1);
  form_->Edit6->SetText("");
  EXPECT_EQ(changes, 2);
  FocusOn(form_->Edit6);
  Type(L"7");
  ASSERT_TRUE(WaitUntil([&] { return changes == 3; }));
  Type(L"8");
  ASSERT_TRUE(WaitUntil([&] { return changes == 4; }));
  EXPECT_EQ(form_->Edit6->Text(), "78");
  // Choosing a luminaire writes the power factor through the same event.
  int powerFactorChanges = 0;
  form_->Edit1->OnChange = [&] { ++powerFactorChanges; };
  // Row 5 writes "0.50" to the power factor and "1.1" to Edit2.
  Choose(form_->ComboBox1, 5);
  EXPECT_EQ(form_->Edit1->Text(), "0.50");
  EXPECT_EQ(form_->Edit2->Text(), "1.1");
  EXPECT_EQ(powerFactorChanges, 1);
  Choose(form_->ComboBox1, 1);
  EXPECT_EQ(powerFactorChanges, 1) << "row 1 has the same power factor";
}

// The real dialogs: found by their caption, read, and closed as a user closes them.
TEST_F(FormTest, RealDialogs) {
  UseRealDialogs();
  // Presses the button through the keyboard, as a user without a mouse would.
  const auto pressButton = [&] {
    FocusOn(form_->Button1);
    Press(VK_SPACE);
  };
  struct TCase {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> show;
    const wchar_t* caption;
    TDialogCloser::TBy by;
    std::wstring text;
    bool icon;
    bool scrolls = false;
  };
  // A tab followed by a long run of words, long enough to wrap.
  std::wstring longText = L"tab\t";
  for (int i = 0; i < 40; ++i) longText += L"then words that go on and on ";
  // The tab is expected as blanks up to the next stop of eight columns: "tab" plus five blanks.
  // substr(4) drops "tab\t" from the source.
  const std::wstring longShown = L"tab     " + longText.substr(4);
  // The third case wraps a right-to-left override in U+2068 and U+2069, a first-strong isolate and
  // its pop, so the field's direction stays within the quotes.
  const TCase cases[] = {
      {"information, closed by Enter", [] {}, pressButton, L"Information",
       TDialogCloser::TBy::Enter, L"  哈哈\r\n\r\n数据不足", true},
      {"plain, closed by Esc",
       [&] {
         Choose(form_->ComboBox1, 0);
         Choose(form_->ComboBox2, 1);
       },
       pressButton, Title, TDialogCloser::TBy::Escape, L"线路长度未知！", false},
      {"error box, closed by its OK: the field's text in its own direction run",
       [&] { form_->Edit1->SetText("\u202Eabc"); }, pressButton, Title, TDialogCloser::TBy::Posting,
       L"'\u2068\u202Eabc\u2069' is not a valid floating point value.", true},
      {"a long text wraps at half the screen", [] {},
       [&] {
         FocusOn(form_->Button1);
         Application().ShowMessage(Narrow(longText));
       },
       Title, TDialogCloser::TBy::Enter, longShown, false},
      {"an error text taller than the screen scrolls, every character in it",
       [&] {
         Choose(form_->ComboBox1, 0);
         Choose(form_->ComboBox2, 1);
         form_->Edit1->SetText("x" + std::string(20000, '7'));
       },
       pressButton, Title, TDialogCloser::TBy::Enter,
       L"'x" + std::wstring(20000, L'7') + L"' is not a valid floating point value.", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // Created before show, so its thread is already looking for the dialog while the call that
    // shows it runs on this thread.
    TDialogCloser closer(c.caption, c.by, Native(*form_).Handle());
    c.show();
    ASSERT_TRUE(WaitUntil([&] { return closer.Done(); }, 15000));
    ASSERT_TRUE(closer.found);
    std::wstring read = closer.text;
    if (c.scrolls) {
      // For the scrolling case every "\r\n" pair is removed from the text read, so it is compared
      // with the message as one run.
      for (std::size_t at = 0; (at = read.find(L"\r\n", at)) != std::wstring::npos;) {
        read.erase(at, 2);
      }
    }
    EXPECT_EQ(read, c.text);
    EXPECT_EQ(closer.scrolls, c.scrolls);
    EXPECT_EQ(closer.icon, c.icon);
    EXPECT_EQ(closer.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_FALSE(closer.formEnabled) << "the form is disabled while the dialog is up";
    // Centred within one pixel, allowing for integer halves.
    EXPECT_LE(std::abs(closer.centreOffset.x), 1);
    EXPECT_LE(std::abs(closer.centreOffset.y), 1);
    if (c.text == longShown) {
      // The long message wraps within half the screen's width, and is more than 60 pixels tall.
      EXPECT_LE(closer.textBounds.right - closer.textBounds.left,
                GetSystemMetrics(SM_CXSCREEN) / 2);
      EXPECT_GT(closer.textBounds.bottom - closer.textBounds.top, 60) << "several lines";
    }
    if (c.scrolls) {
      EXPECT_TRUE(closer.reachesTheEnd);
      EXPECT_TRUE(closer.copied == closer.text) << "the whole text is copied";
      // The scrolling box keeps its text within two thirds of the screen's height.
      EXPECT_LE(closer.textBounds.bottom - closer.textBounds.top,
                GetSystemMetrics(SM_CYSCREEN) * 2 / 3)
          << "the box stays on the screen";
    }
    // Waits until the form is enabled and in front again before the next case.
    ASSERT_TRUE(WaitUntil([&] {
      return IsWindowEnabled(Native(*form_).Handle()) &&
             GetForegroundWindow() == Native(*form_).Handle();
    }));
    EXPECT_TRUE(WaitUntil([&] { return FocusedName() == "Button1"; })) << "focus comes back";
  }
}

// The error box's text: the message whole, with its length, and the full stop by its rule.
TEST_F(FormTest, ErrorBoxText) {
  const struct {
    const char* name;
    std::string message;
    std::wstring shown;
  } cases[] = {
      {"a letter gets a full stop", "Floating point overflow", L"Floating point overflow."},
      {"a full stop gets none", "Done.", L"Done."},
      {"nor an exclamation mark", "Stop!", L"Stop!"},
      {"nor a blank", "a ", L"a "},
      {"nor a comma", "a,", L"a,"},
      {"a Chinese character does", "未知", L"未知."},
      {"empty stays empty", "", L""},
      {"a NUL inside is carried", std::string("a\0b", 3), std::wstring(L"a\0b.", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    // RunGuarded catches the exception and reports it through the dialogs. It is recorded as an
    // Error with Title as its caption.
    RunGuarded([&] { throw vd::Exception(c.message); });
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].kind, TDialogKind::Error);
    EXPECT_EQ(shown_[0].caption, Title);
    EXPECT_EQ(shown_[0].text, c.shown);
  }
}

// Another decimal symbol, read again when the system announces a change of its settings.
TEST_F(FormTest, DecimalSymbolFollowsTheRegionalSettings) {
  wchar_t saved[8] = {};
  // Saved to be restored at the end, with room for eight characters.
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8);
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  // The same notice the system broadcasts, sent to the application's window, which reads the
  // symbol again.
  SendMessageW(Win32Application().Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(Application().DecimalSymbol(), ",");
  Choose(form_->ComboBox1, 0);
  Choose(form_->ComboBox2, 1);
  form_->Edit6->SetText("100");
  form_->Edit7->SetText("1000");
  // Choosing luminaire 0 writes its power factor with the new symbol.
  EXPECT_EQ(form_->Edit1->Text(), "0,44");
  Calculate();
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(Results(), (std::vector<std::wstring>{L"3,49%", L"5,82%", L"0,58%", L"0,97%"}));
  // EXPECT checks do not return, so the setting is restored even when one fails.
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
  SendMessageW(Win32Application().Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(Application().DecimalSymbol(), Narrow(saved));
}

// Scroll bars appear when the window is smaller than its controls' extent, and go again.
TEST_F(FormTest, ScrollBarsWhenSmaller) {
  const auto bars = [&] {
    const LONG style = GetWindowLongW(Native(*form_).Handle(), GWL_STYLE);
    return std::pair<bool, bool>{(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
  };
  EXPECT_EQ(bars(), (std::pair<bool, bool>{false, false}));
  // 300 x 200 is smaller than the controls' extent, so both bars appear.
  SetWindowPos(Native(*form_).Handle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(bars(), (std::pair<bool, bool>{true, true}));
  // SB_BOTTOM scrolls to the end, so Label27 moves above its layout top of 392.
  SendMessageW(Native(*form_).Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_LT(ClientRectOf(Native(form_->Label27)->Handle()).top, 392) << "the controls scrolled up";
  // Back to the size checked in LayoutScalesWithTheScreenResolution, where no bar is needed and
  // Label27 returns to 392.
  SetWindowPos(Native(*form_).Handle(), nullptr, 0, 0, 645, 449, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(bars(), (std::pair<bool, bool>{false, false}));
  EXPECT_EQ(ClientRectOf(Native(form_->Label27)->Handle()).top, 392) << "and back in place";
}

// The colours of the layout's system names follow the user's scheme.
TEST_F(FormTest, SystemColoursFollowTheScheme) {
  const int indices[] = {COLOR_BTNFACE, COLOR_CAPTIONTEXT, COLOR_WINDOWTEXT, COLOR_WINDOW};
  COLORREF saved[4];
  const COLORREF changed[4] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90),
                               RGB(100, 110, 120)};
  for (int i = 0; i < 4; ++i) saved[i] = GetSysColor(indices[i]);
  // SetSysColors changes the scheme for the whole session.
  ASSERT_TRUE(SetSysColors(4, indices, changed));
  const auto label =
      PaintColours(Native(*form_).Handle(), WM_CTLCOLORSTATIC, Native(form_->Label1)->Handle());
  const auto powerFactor =
      PaintColours(Native(*form_).Handle(), WM_CTLCOLOREDIT, Native(form_->Edit1)->Handle());
  const auto length =
      PaintColours(Native(*form_).Handle(), WM_CTLCOLOREDIT, Native(form_->Edit6)->Handle());
  const auto loss =
      PaintColours(Native(*form_).Handle(), WM_CTLCOLORSTATIC, Native(form_->Edit2)->Handle());
  // Restored before any check, so a failing check cannot leave the user's colours changed.
  SetSysColors(4, indices, saved);
  EXPECT_EQ(label.second, changed[0]) << "button face behind a label";
  // The power factor field is painted on the caption-text colour.
  EXPECT_EQ(powerFactor.second, changed[1]) << "caption text behind the power factor";
  EXPECT_EQ(length.first, changed[2]) << "window text in the length";
  EXPECT_EQ(length.second, changed[3]) << "window behind the length";
  EXPECT_EQ(loss.second, changed[0]) << "button face behind a read-only field";
}

// The dropped list shows at most eight rows: the cross-section list scrolls, the luminaire
// list does not need to.
TEST_F(FormTest, DroppedListShowsEightRows) {
  const struct {
    TComboBox* combo;
    int rows;
  } cases[] = {{form_->ComboBox2, 8}, {form_->ComboBox1, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    FocusOn(c.combo);
    SendMessageW(Native(c.combo)->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(Native(c.combo)->Handle(), &info);
    // The list opens asynchronously, so the test waits until it is visible.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(info.hwndList) != FALSE; }));
    RECT list{};
    GetClientRect(info.hwndList, &list);
    const auto row =
        static_cast<int>(SendMessageW(Native(c.combo)->Handle(), CB_GETITEMHEIGHT, 0, 0));
    // Rows shown are the client height over the row height: 8 rows of 16 pixels give 128 / 16 = 8.
    EXPECT_EQ(list.bottom / row, c.rows);
    SendMessageW(Native(c.combo)->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
  }
}

// At another screen resolution every control is scaled by M / 13, M being the height of "0"
// in the scaled window font; the window's own rectangle is not. Run with the prefix's
// resolution set (VD_TEST_DPI names it); at 96 pixels per inch nothing moves.
TEST_F(FormTest, LayoutScalesWithTheScreenResolution) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  if (const char* wanted = std::getenv("VD_TEST_DPI")) {
    EXPECT_EQ(dpi, std::atoi(wanted));
  }
  // An 11-pixel font at 96 dpi, scaled to the screen: at 120 dpi MulDiv(-11, 120, 96) rounds
  // -13.75 to -14.
  HFONT font = CreateFontW(::MulDiv(-11, dpi, 96), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                           0, 0, 0, L"MS Sans Serif");
  HGDIOBJ old = SelectObject(screen, font);
  SIZE zero{};
  GetTextExtentPoint32W(screen, L"0", 1, &zero);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  // M is taken as 13 at 96 dpi, so scaled() returns values unchanged there.
  const int m = dpi == 96 ? 13 : static_cast<int>(zero.cy);
  // With M = 16, scaled(100) = MulDiv(100, 16, 13) = 123.
  const auto scaled = [&](int value) { return ::MulDiv(value, m, 13); };

  RECT outer{};
  GetWindowRect(Native(*form_).Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, 645);
  EXPECT_EQ(outer.bottom - outer.top, 449);
  for (const cases::TLayoutRow& row : cases::Layout) {
    SCOPED_TRACE(std::string(row.name));
    const HWND control = HandleNamed(row.name);
    const RECT bounds = ClientRectOf(control);
    const TBounds& b = row.bounds;
    EXPECT_EQ(bounds.left, scaled(b.left));
    EXPECT_EQ(bounds.top, scaled(b.top));
    // Right and bottom edges are checked only for buttons.
    if (row.kind == cases::TControlKind::Button) {
      EXPECT_EQ(bounds.right, scaled(b.left + b.width));
      EXPECT_EQ(bounds.bottom, scaled(b.top + b.height));
    }
    LOGFONTW logical{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof logical,
               &logical);
    // The size in whole points at the screen's resolution is scaled, then turned into pixels.
    const int points = ::MulDiv(-row.fontHeight, 72, dpi);
    EXPECT_EQ(logical.lfHeight, m == 13 ? row.fontHeight : -::MulDiv(scaled(points), dpi, 72));
  }
}

// The main form: minimising it minimises the application, whose taskbar button brings it back;
// closing it ends the loop. Last, since the main form stays until the program ends.
TEST_F(FormTest, MainFormMinimisesTheApplicationAndClosingEndsTheLoop) {
  // The fixture's form goes first. This one is owned by the application and outlives the test.
  form_.reset();
  TForm1* main = Application().CreateForm<TForm1>();
  ASSERT_EQ(Application().MainForm(), main);
  ASSERT_TRUE(ShowActive(*main));
  SendMessageW(Native(*main).Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // Minimising the form minimises the application's window.
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(Win32Application().Handle()) != FALSE; }));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(Native(*main).Handle()); }))
      << "an owned window goes with its minimised owner";
  // Restoring the application's window brings the form back and makes it active.
  SendMessageW(Win32Application().Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitUntil([&] {
    return !IsIconic(Win32Application().Handle()) && IsWindowVisible(Native(*main).Handle()) &&
           GetActiveWindow() == Native(*main).Handle();
  }));
  PostMessageW(Native(*main).Handle(), WM_CLOSE, 0, 0);
  // ProcessMessages returns false once closing the main form has ended the loop.
  EXPECT_TRUE(WaitUntil([&] { return !Win32Application().ProcessMessages(); }));
  EXPECT_FALSE(IsWindowVisible(Native(*main).Handle()));
  MSG quit{};
  // Removes a WM_QUIT still queued, if any, so it cannot end later message handling.
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// The program's resources: the version names the product, and the manifest makes the process
// DPI-aware and brings version 6 of the common controls.
TEST(Resources, VersionAndManifest) {
  const auto resource = [](LPCWSTR type) {
    // Resource id 1 of the given type in the executable; an empty view is returned when it is
    // missing.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), type);
    if (found == nullptr) return std::string_view{};
    return std::string_view(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                            SizeofResource(nullptr, found));
  };
  const std::string_view version = resource(RT_VERSION);
  ASSERT_FALSE(version.empty());
  // The version block is read as UTF-16, as version resources store their strings.
  const std::wstring_view block(reinterpret_cast<const wchar_t*>(version.data()),
                                version.size() / sizeof(wchar_t));
  const auto value = [&](std::wstring_view key) {
    std::size_t at = block.find(key);
    if (at == std::wstring_view::npos) return std::wstring_view{};
    // Skips the NUL padding after the key. The value runs up to the next NUL.
    at = block.find_first_not_of(L'\0', at + key.size());
    return block.substr(at, block.find(L'\0', at) - at);
  };
  EXPECT_EQ(value(L"ProductName"), L"电压降计算");
  EXPECT_EQ(value(L"ProductVersion"), Widen(VD_VERSION));
  EXPECT_EQ(value(L"OriginalFilename"), L"voltage-drop.exe");

  const std::string_view manifest = resource(RT_MANIFEST);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string_view::npos);
  // The manifest must declare DPI awareness, and the process must actually be DPI-aware.
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string_view::npos);
  EXPECT_TRUE(IsProcessDPIAware());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  SetArithmeticMode();
  // One application for all tests; its title and icon are the Title and MAINICON the tests check.
  TApplication application(argc, argv);
  application.SetTitle("电压降计算");
  application.SetIcon("MAINICON");
  return RUN_ALL_TESTS();
}
