// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/application.h"

#include <cstdlib>

#include <commctrl.h>

#include "platform/win32/text.h"
#include "text/user_decimal_symbol.h"

namespace vd::platform {
namespace {

// Class name of the hidden application window; WindowProc handles messages only for the one window
// whose handle it stored in handle_.
constexpr const wchar_t* ApplicationClass = L"VoltageDropApplication";
// The live application, set by the constructor and cleared by the destructor; WindowProc and
// Win32Application() reach it through here, so a second construction would replace the first.
TWin32Application* instance = nullptr;

// A startup show command asking for a minimised start; Run still shows the form normally and then
// minimises, so the program starts as a minimised taskbar button.
bool IsMinimiseRequest(WORD show) {
  return show == SW_MINIMIZE || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE ||
         show == SW_FORCEMINIMIZE;
}

}  // namespace

// The command-line arguments go unused here; the Win32 side needs only the TApplication.
std::unique_ptr<INativeApplication> NativeApplication(TApplication& application, int&, char**) {
  return std::make_unique<TWin32Application>(application);
}

TWin32Application::TWin32Application(TApplication& application) : application_(application) {
  // Set before the window exists, but handle_ is still null while CreateWindowExW runs, so the
  // creation messages fail WindowProc's handle check and get default handling.
  instance = this;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Read once at startup; WM_SETTINGCHANGE in Handle reads it again on every later change.
  ReadDecimalSymbol();

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = ApplicationClass;
  RegisterClassExW(&windowClass);
  // Zero-size in the middle of the screen, as a window that is shown but never seen.
  handle_ = CreateWindowExW(0, ApplicationClass, L"",
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                            0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The window goes before the icons, so it no longer refers to them through WM_SETICON when they
// are destroyed.
TWin32Application::~TWin32Application() {
  DestroyWindow(handle_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
  // Cleared last, so WindowProc and Win32Application() stop reaching this object once it is gone.
  instance = nullptr;
}

TWin32Application& Win32Application() {
  if (instance == nullptr) std::abort();  // a form made outside the application
  return *instance;
}

// Null while the application has no main form; otherwise the Win32 form behind it.
TWin32Form* TWin32Application::MainForm() const {
  TForm* main = application_.MainForm();
  return main != nullptr ? &Native(*main) : nullptr;
}

void TWin32Application::SetTitle(std::string_view title) {
  SetWindowTextW(handle_, Widen(title).c_str());
}

void TWin32Application::SetIcon(std::string_view resourceName) {
  const std::wstring name = Widen(resourceName);
  const HINSTANCE module = GetModuleHandleW(nullptr);
  // Each icon is loaded from the same resource at the system's own size (SM_CXICON by SM_CYICON
  // for the big one, SM_CXSMICON by SM_CYSMICON for the small one), so neither is scaled from the
  // other; Icon(small) hands them to the forms.
  icon_ =
      static_cast<HICON>(LoadImageW(module, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ =
      static_cast<HICON>(LoadImageW(module, name.c_str(), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

void TWin32Application::ReleaseInput() {
  // WM_CANCELMODE lets the window holding the mouse capture end its drag or tracking first;
  // ReleaseCapture then frees the capture in any case.
  if (const HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
}

int TWin32Application::Run(TForm* mainForm) {
  if (mainForm != nullptr) {
    TWin32Form* form = &Native(*mainForm);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Without STARTF_USESHOWWINDOW the caller asked for nothing, so SW_SHOWNORMAL applies. For
    // example, SW_SHOWMAXIMIZED shows the form maximised, and SW_SHOWMINNOACTIVE shows it normal
    // and then minimises the application.
    const WORD show =
        (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : WORD{SW_SHOWNORMAL};
    // The zero-size window is shown without activation, so the taskbar button appears while the
    // form takes the activation.
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    form->Show(show == SW_SHOWMAXIMIZED || show == SW_MAXIMIZE ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (IsMinimiseRequest(show)) Minimise();
  }
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return static_cast<int>(message.wParam);
}

void TWin32Application::Minimise() {
  // The owned windows are hidden before the window is minimised; SC_RESTORE in Handle shows them
  // again.
  ShowOwnedPopups(handle_, FALSE);
  ShowWindow(handle_, SW_MINIMIZE);
}

bool TWin32Application::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // WM_QUIT is posted again so that Run's GetMessageW loop also ends, with the same exit code.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    Dispatch(message);
  }
  return true;
}

// Tab and Shift+Tab move through a form's tab stops here, before any control sees them.
void TWin32Application::Dispatch(MSG& message) {
  Guarded(0, [&] {
    // GetKeyState is negative while a key is down, so Ctrl+Tab and Alt+Tab pass on to the controls
    // and the system.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
      // The root of the window with the key is the form; a window FromHandle doesn't know (a
      // message box) gets Tab the normal way.
      if (TWin32Form* form = TWin32Form::FromHandle(GetAncestor(message.hwnd, GA_ROOT))) {
        // Shift up moves forward, Shift down moves back.
        form->SelectNext(GetKeyState(VK_SHIFT) >= 0);
        return 0;
      }
    }
    // TranslateMessage turns key messages into WM_CHAR, which the controls' subclass procedures
    // filter.
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return 0;
  });
}

// After the error box, or when the taskbar button is used, the main form takes the activation
// back from the application's window.
void TWin32Application::ActivateMainForm() {
  TWin32Form* form = MainForm();
  // A hidden form, or one disabled while the error box is up, keeps out of the activation.
  if (form == nullptr || !IsWindowVisible(form->Handle()) || !IsWindowEnabled(form->Handle())) {
    return;
  }
  SetActiveWindow(form->Handle());
}

LRESULT CALLBACK TWin32Application::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  // Other windows of this class get default handling.
  if (instance == nullptr || instance->handle_ != window) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return Guarded<LRESULT>(0, [&] { return instance->Handle(message, wParam, lParam); });
}

LRESULT TWin32Application::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTINGCHANGE:
      // Breaks rather than returns, so the broadcast still reaches DefWindowProcW.
      ReadDecimalSymbol();
      break;
    case WM_ACTIVATE:
      // LOWORD not WA_INACTIVE means the window is being activated; a nonzero HIWORD means it is
      // minimised, and then the form is not activated.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) ActivateMainForm();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the system's own, so each test masks them off.
      // Closing from the taskbar posts WM_CLOSE to the main form, which closes by its own path;
      // with no main form nothing closes.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        if (TWin32Form* form = MainForm()) PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        Minimise();
        return 0;
      }
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        ShowWindow(handle_, SW_RESTORE);
        ShowOwnedPopups(handle_, TRUE);
        ActivateMainForm();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

void TWin32Application::ReadDecimalSymbol() {
  // Called at construction and on every settings change, so the TApplication always holds the
  // current symbol.
  application_.SetDecimalSymbol(text::UserDecimalSymbol());
}

}  // namespace vd::platform
