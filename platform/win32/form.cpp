// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/form.h"

#include "platform/win32/application.h"
#include "platform/win32/text.h"

namespace vd::platform {
namespace {

// The window class of every form, and the window property that holds the pointer to the form.
constexpr const wchar_t* FormClass = L"VoltageDropForm";
constexpr const wchar_t* FormProperty = L"vd.form";

// GetClassInfoExW finds the class once the first form has registered it, so later forms skip
// registration.
void RegisterFormClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), FormClass, &windowClass)) return;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = FormClass;
  windowClass.lpfnWndProc = procedure;
  RegisterClassExW(&windowClass);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace

// The window is created with this form as its creation parameter. WindowProc stores handle_,
// scroller_ and the property while handling WM_NCCREATE, so messages sent during creation already
// reach this form. ScaleFor runs last because it needs the window.
TWin32Form::TWin32Form(const TFormProps& props) : props_(props), background_(props.colour) {
  RegisterFormClass(WindowProc);
  const TWin32Application& application = Win32Application();
  const TBounds& outer = props.bounds;
  handle_ =
      CreateWindowExW(0, FormClass, Widen(props.caption).c_str(),
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top, outer.width,
                      outer.height, application.Handle(), nullptr, GetModuleHandleW(nullptr), this);
  SetWindowPos(handle_, nullptr, outer.left, outer.top, outer.width, outer.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.Icon(false)));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.Icon(true)));

  ScaleFor(ScreenDpi(), props.font);
}

// The controls are released before the window is destroyed. The property is removed first, so
// messages sent during DestroyWindow find no form and go to DefWindowProcW.
TWin32Form::~TWin32Form() {
  controls_.clear();
  RemovePropW(handle_, FormProperty);
  DestroyWindow(handle_);
}

// Returns null for a window that has no property, such as a window before WM_NCCREATE or after the
// destructor has removed the property.
TWin32Form* TWin32Form::FromHandle(HWND window) {
  return static_cast<TWin32Form*>(GetPropW(window, FormProperty));
}

// TextExtent reports the font's cell height, so the character measured here does not matter.
int TWin32Form::TextHeight(std::string_view face, int height) {
  return static_cast<int>(TextExtent(fonts_.Get(face, height), L"0").cy);
}

// The form keeps ownership, and the returned pointer stays valid until the form is destroyed.
template <class Control>
Control* TWin32Form::Own(std::unique_ptr<Control> control) {
  Control* owned = control.get();
  controls_.push_back(std::move(control));
  return owned;
}

TWin32Label* TWin32Form::NewLabel() {
  return Own(std::make_unique<TWin32Label>(*this, props_.colour));
}

TWin32Edit* TWin32Form::NewEdit(bool readOnly) {
  return Own(std::make_unique<TWin32Edit>(*this, readOnly));
}

TWin32ComboBox* TWin32Form::NewComboBox() {
  return Own(std::make_unique<TWin32ComboBox>(*this));
}

TWin32Button* TWin32Form::NewButton() {
  return Own(std::make_unique<TWin32Button>(*this));
}

// The control is moved by the current scroll offset so that it stands among the already scrolled
// children. For example, with the form scrolled by (0, 40), a control placed at top 100 lands at
// client y 60.
void TWin32Form::Place(TControl& control, const TControlProps& props, const TPlacement& placement) {
  const HFONT font = fonts_.Get(props.font.name, placement.fontHeight);
  SendMessageW(control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const TBounds& bounds = placement.bounds;
  const POINT scrolled = scroller_.Offset();
  SetWindowPos(control.Handle(), nullptr, bounds.left - scrolled.x, bounds.top - scrolled.y,
               bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first stop is remembered as the focus to give on activation; an empty list leaves focus_
// unchanged. The scroll bars are refitted here, after the controls have been placed, so that the
// range covers them.
void TWin32Form::ChainTabStops(const std::vector<TWin32WinControl*>& stops) {
  if (!stops.empty()) focus_ = stops.front()->Handle();
  scroller_.Update();
}

void TWin32Form::SelectNext(bool forward) {
  if (TabOrder().Empty()) return;
  const HWND focus = GetFocus();
  TabOrder()
      .Next([focus](TWin32WinControl* stop) { return stop->HasFocus(focus); }, forward)
      ->FocusByTab();
}

void TWin32Form::Show(int showCommand) {
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

// Messages that arrive before WM_NCCREATE, or after the property has been removed, find no form
// and get default handling.
LRESULT CALLBACK TWin32Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created =
        static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    created->scroller_ = TScroller(window);
    SetPropW(window, FormProperty, created);
  }
  TWin32Form* form = FromHandle(window);
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded<LRESULT>(0, [&] { return form->Handle(message, wParam, lParam); });
}

LRESULT TWin32Form::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  TWin32Application& application = Win32Application();
  switch (message) {
    case WM_COMMAND:
      // lParam holds the control's handle and the high word of wParam holds the notification code.
      // A command that names no known control falls through to DefWindowProcW.
      if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
        control->Notify(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Only owner-drawn buttons are handled; returning TRUE tells the system the item has been
      // drawn.
      if (auto* button = dynamic_cast<TWin32Button*>(TControl::FromHandle(item.hwndItem))) {
        button->Draw(item);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The control's Paint sets up the DC, and the brush it returns is what the system fills the
      // control's background with.
      if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(control->Paint(reinterpret_cast<HDC>(wParam)));
      }
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(handle_, &client);
      // Returning 1 tells the system the background has been erased with the layout's colour.
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_.Get());
      return 1;
    }
    case WM_SIZE:
      // Sizes reported while the window is minimised are skipped, so the bars keep fitting the
      // last restored size.
      if (wParam != SIZE_MINIMIZED) scroller_.Update();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A nonzero lParam means the message comes from a scroll-bar control rather than the form's
      // own bars, so it gets default handling.
      if (lParam != 0) break;
      scroller_.Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      // When the form is deactivated, the child that has the focus is remembered. The high word is
      // nonzero when the form is minimised, and in that case the focus is not restored.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle_, focus)) focus_ = focus;
      } else if (HIWORD(wParam) == 0 && focus_ != nullptr) {
        SetFocus(focus_);
      }
      return 0;
    case WM_SETFOCUS:
      if (focus_ != nullptr) SetFocus(focus_);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam, so they are masked off. Only the main form
      // minimises the whole application; other forms minimise normally.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && application.MainForm() == this) {
        application.Minimise();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing only hides the form, and the window lives until the destructor. Closing the main
      // form also ends the message loop.
      ShowWindow(handle_, SW_HIDE);
      if (application.MainForm() == this) PostQuitMessage(0);
      return 0;
    case WM_SYSCOLORCHANGE:
      // Invalidates and erases the form and all its children so that they repaint with the changed
      // system colours.
      RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

std::unique_ptr<INativeForm> NativeForm(const TFormProps& props) {
  return std::make_unique<TWin32Form>(props);
}

}  // namespace vd::platform
