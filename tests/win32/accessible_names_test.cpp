// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader reads it through MSAA: AccessibleObjectFromWindow, then the
// client object's name and role. The reader runs in a thread with a COM apartment of its own, so
// its calls reach the window through the system's marshalling, as a reader's from another process
// do, while this thread handles messages; the window's thread must have its own apartment too.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>

#include "platform/win32/application.h"
#include "platform/win32/text.h"
#include "tests/window_cases.h"
#include "ui/zidazar.h"
#include "ui/zidazar_layout.h"

using namespace vd::platform;
namespace cases = vd::window_cases;

namespace {

struct THeard {
  HRESULT found = E_FAIL;
  std::string name;
  LONG role = 0;
};

THeard Hear(HWND window) {
  THeard heard;
  IAccessible* object = nullptr;
  heard.found =
      AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object));
  if (FAILED(heard.found) || object == nullptr) return heard;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK && name != nullptr) {
    heard.name = Narrow(std::wstring_view(name, SysStringLen(name)));
    SysFreeString(name);
  }
  VARIANT role{};
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) heard.role = role.lVal;
  VariantClear(&role);
  object->Release();
  return heard;
}

// What a reader hears of each window, asked from another thread while this one handles messages.
// A reader that gets no answer is left behind with what it shares, and nothing is heard.
std::vector<THeard> HearAll(const std::vector<HWND>& windows) {
  struct TReading {
    std::vector<HWND> windows;
    std::vector<THeard> heard;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~TReading() { CloseHandle(done); }
  };
  auto reading = std::make_shared<TReading>(windows, std::vector<THeard>(windows.size()));
  std::thread reader([reading] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (std::size_t i = 0; i < reading->windows.size(); ++i) {
      reading->heard[i] = Hear(reading->windows[i]);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    SetEvent(reading->done);
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (MsgWaitForMultipleObjects(1, &reading->done, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0 &&
         std::chrono::steady_clock::now() < end) {
    Win32Application().ProcessMessages();
  }
  if (WaitForSingleObject(reading->done, 0) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the reader got no answer";
    reader.detach();
    return std::vector<THeard>(windows.size());
  }
  reader.join();
  return reading->heard;
}

HWND HandleNamed(const TForm1& form, std::string_view name) {
  for (const TLayoutEntry& entry : Form1Layout()) {
    if (entry.props.name != name) continue;
    return std::visit([&](auto field) { return Native(form.*field)->Handle(); }, entry.field);
  }
  return nullptr;
}

HWND EditPartOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  return info.hwndItem;
}

// The first worked example, chosen and filled in as the window's handlers see it, and computed.
void Calculate(TForm1& form) {
  const cases::TWorkedExample& example = cases::WorkedExamples[0];
  for (auto [combo, row] : {std::pair{form.ComboBox1, example.luminaire},
                            std::pair{form.ComboBox2, example.conductor}}) {
    SendMessageW(Native(combo)->Handle(), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(Native(form).Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Native(combo)->Handle()));
  }
  form.Edit6->SetText(example.length);
  form.Edit7->SetText(example.load);
  form.Button1Click();
}

// Every field and list, and a list's edit part, is named by its caption; the button by its own,
// as a push button. An edit's role is the system's answer, passed on.
TEST(AccessibleNames, FieldsListsAndButton) {
  TForm1 form;
  struct TExpected {
    std::string what;
    HWND window;
    std::string_view name;
    LONG role;
  };
  const auto row = [](std::string_view name) {
    return *std::find_if(cases::Layout.begin(), cases::Layout.end(),
                         [&](const cases::TLayoutRow& r) { return r.name == name; });
  };
  std::vector<TExpected> expected;
  for (const cases::TLayoutRow& caption : cases::Layout) {
    if (caption.captionOf.empty()) continue;
    const cases::TLayoutRow control = row(caption.captionOf);
    const HWND window = HandleNamed(form, control.name);
    const std::string what(control.name);
    if (control.kind == cases::TControlKind::ComboBox) {
      expected.push_back({what, window, caption.text, ROLE_SYSTEM_COMBOBOX});
      expected.push_back({what + " edit part", EditPartOf(window), caption.text, ROLE_SYSTEM_TEXT});
    } else {
      expected.push_back({what, window, caption.text, ROLE_SYSTEM_TEXT});
    }
  }
  const cases::TLayoutRow button = row("Button1");
  expected.push_back(
      {"Button1", HandleNamed(form, "Button1"), button.text, ROLE_SYSTEM_PUSHBUTTON});

  std::vector<HWND> windows;
  for (const TExpected& e : expected) windows.push_back(e.window);
  const std::vector<THeard> heard = HearAll(windows);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].what);
    ASSERT_NE(expected[i].window, nullptr);
    EXPECT_EQ(heard[i].found, S_OK);
    EXPECT_EQ(heard[i].name, expected[i].name);
    EXPECT_EQ(heard[i].role, expected[i].role);
  }
}

// A result is named by its row, then its text, and follows the text: empty while there is no
// result, the value once computed, the row alone again once an input changes.
TEST(AccessibleNames, ResultsFollowTheirText) {
  struct TResult {
    std::string_view name;
    std::string_view row;
  };
  // In the worked example's order of results.
  const TResult results[] = {
      {"Label10", "单相线路电压降: 铜芯 ="},
      {"Label25", "单相线路电压降: 铝芯 ="},
      {"Label18", "三相四线电压降: 铜芯 ="},
      {"Label26", "三相四线电压降: 铝芯 ="},
  };
  TForm1 form;
  std::vector<HWND> windows;
  for (const TResult& r : results) windows.push_back(HandleNamed(form, r.name));
  const auto expectNames = [&](std::string_view when, bool computed) {
    const std::vector<THeard> heard = HearAll(windows);
    for (std::size_t i = 0; i < std::size(results); ++i) {
      SCOPED_TRACE(std::string(results[i].name) + ", " + std::string(when));
      std::string name(results[i].row);
      if (computed) name.append(" ").append(cases::WorkedExamples[0].results[i]);
      EXPECT_EQ(heard[i].found, S_OK);
      EXPECT_EQ(heard[i].name, name);
      EXPECT_EQ(heard[i].role, ROLE_SYSTEM_STATICTEXT);
    }
  };
  expectNames("before a calculation", false);
  Calculate(form);
  expectNames("after the calculation", true);
  form.Edit6->SetText("50");
  expectNames("after the length changed", false);
}

}  // namespace
