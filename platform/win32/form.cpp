// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/form.h"

#include <algorithm>
#include <type_traits>

#include "platform/win32/application.h"
#include "platform/win32/text.h"

namespace vd::platform {
namespace {

constexpr const wchar_t* FormClass = L"VoltageDropForm";
constexpr const wchar_t* FormProperty = L"vd.form";
constexpr int ScrollLine = 16;
constexpr int DroppedRows = 8;
// A sunken single-line edit is as high as its font's line and its borders and margins.
constexpr int EditFrameHeight = 8;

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

TForm::TForm(const TFormProps& props) : props_(props), background_(props.colour) {
  RegisterFormClass(WindowProc);
  const TApplication& application = Application();
  const TBounds& outer = props.bounds;
  handle_ = CreateWindowExW(0, FormClass, Widen(props.caption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top,
                            outer.width, outer.height, application.Handle(), nullptr,
                            GetModuleHandleW(nullptr), this);
  SetWindowPos(handle_, nullptr, outer.left, outer.top, outer.width, outer.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.Icon(false)));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.Icon(true)));

  scale_ = LayoutScale(ScreenDpi(), [&](int height) {
    return static_cast<int>(TextExtent(fonts_.Get(props.font.name, height), L"0").cy);
  });
}

TForm::~TForm() {
  controls_.clear();
  RemovePropW(handle_, FormProperty);
  DestroyWindow(handle_);
}

TForm* TForm::FromHandle(HWND window) {
  return static_cast<TForm*>(GetPropW(window, FormProperty));
}

template <class Control>
Control* TForm::Place(std::unique_ptr<Control> control, const TControlProps& props,
                      bool heightFollowsFont) {
  HWND window = control->Handle();
  HFONT font = fonts_.Get(props.font.name, ScaleFontHeight(props.font.height, scale_));
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  TBounds bounds = ScaleBounds(props.bounds, scale_, heightFollowsFont);
  if (heightFollowsFont && !scale_.Identity()) {
    bounds.height = static_cast<int>(TextExtent(font, L"0").cy) + EditFrameHeight;
  }
  SetWindowPos(window, nullptr, bounds.left - scrolled_.x, bounds.top - scrolled_.y,
               bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
  Control* placed = control.get();
  if constexpr (std::is_base_of_v<TWinControl, Control>) {
    if (props.tabOrder >= 0) tabStops_.emplace_back(props.tabOrder, placed);
  }
  controls_.push_back(std::move(control));
  return placed;
}

TLabel* TForm::CreateLabel(const TControlProps& props) {
  TLabel* label = Place(std::make_unique<TLabel>(*this, props_.colour), props, false);
  label->SetFontColor(props.font.colour);
  label->SetCentred(props.centred);
  label->SetCaption(props.text);
  return label;
}

TEdit* TForm::CreateEdit(const TControlProps& props) {
  TEdit* edit = Place(std::make_unique<TEdit>(*this, props.readOnly), props, true);
  edit->SetColors(props.font.colour, props.background.value_or(clWindow));
  edit->SetText(props.text);
  return edit;
}

TComboBox* TForm::CreateComboBox(const TControlProps& props) {
  TComboBox* combo = Place(std::make_unique<TComboBox>(*this), props, true);
  combo->SetColors(props.font.colour, props.background.value_or(clWindow));
  combo->SetText(props.text);
  combo->SetDroppedRows(DroppedRows);
  return combo;
}

TButton* TForm::CreateButton(const TControlProps& props) {
  TButton* button = Place(std::make_unique<TButton>(*this), props, false);
  button->SetFontColor(props.font.colour);
  button->SetCaption(props.text);
  return button;
}

void TForm::ApplyTabOrder() {
  std::stable_sort(tabStops_.begin(), tabStops_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!tabStops_.empty()) focus_ = tabStops_.front().second->Handle();
  UpdateScrollBars();
}

void TForm::SelectNext(bool forward) {
  if (tabStops_.empty()) return;
  const HWND focus = GetFocus();
  const std::size_t count = tabStops_.size();
  std::size_t next = forward ? 0 : count - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (!tabStops_[i].second->HasFocus(focus)) continue;
    next = forward ? (i + 1) % count : (i + count - 1) % count;
    break;
  }
  tabStops_[next].second->FocusByTab();
}

void TForm::Show(int showCommand) {
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetPropW(window, FormProperty, created);
  }
  TForm* form = FromHandle(window);
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded<LRESULT>(0, [&] { return form->Handle(message, wParam, lParam); });
}

LRESULT TForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  TApplication& application = Application();
  switch (message) {
    case WM_COMMAND:
      if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
        control->Notify(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (auto* button = dynamic_cast<TButton*>(TControl::FromHandle(item.hwndItem))) {
        button->Draw(item);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(control->Paint(reinterpret_cast<HDC>(wParam)));
      }
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(handle_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_.Get());
      return 1;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam != 0) break;
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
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
      if ((wParam & 0xFFF0) == SC_MINIMIZE && application.MainForm() == this) {
        application.Minimise();
        return 0;
      }
      break;
    case WM_CLOSE:
      ShowWindow(handle_, SW_HIDE);
      if (application.MainForm() == this) PostQuitMessage(0);
      return 0;
    case WM_SYSCOLORCHANGE:
      RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

void TForm::UpdateScrollBars() {
  RECT client{};
  GetClientRect(handle_, &client);
  POINT extent{};
  for (const auto& control : controls_) {
    RECT bounds{};
    GetWindowRect(control->Handle(), &bounds);
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&bounds), 2);
    extent.x = std::max(extent.x, bounds.right + scrolled_.x);
    extent.y = std::max(extent.y, bounds.bottom + scrolled_.y);
  }
  ScrollTo(std::clamp(scrolled_.x, LONG{0}, std::max(LONG{0}, extent.x - client.right)),
           std::clamp(scrolled_.y, LONG{0}, std::max(LONG{0}, extent.y - client.bottom)));
  SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                        static_cast<int>(extent.x) - 1, static_cast<UINT>(client.right),
                        static_cast<int>(scrolled_.x), 0};
  SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                      static_cast<int>(extent.y) - 1, static_cast<UINT>(client.bottom),
                      static_cast<int>(scrolled_.y), 0};
  SetScrollInfo(handle_, SB_HORZ, &horizontal, TRUE);
  SetScrollInfo(handle_, SB_VERT, &vertical, TRUE);
}

void TForm::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(handle_, bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= ScrollLine;
      break;
    case SB_LINEDOWN:
      position += ScrollLine;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  position = std::clamp(position, 0, std::max(0, info.nMax - static_cast<int>(info.nPage) + 1));
  if (bar == SB_HORZ) {
    ScrollTo(position, scrolled_.y);
  } else {
    ScrollTo(scrolled_.x, position);
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(handle_, bar, &info, TRUE);
}

void TForm::ScrollTo(int x, int y) {
  const int dx = static_cast<int>(scrolled_.x) - x;
  const int dy = static_cast<int>(scrolled_.y) - y;
  if (dx == 0 && dy == 0) return;
  scrolled_ = {x, y};
  ScrollWindowEx(handle_, dx, dy, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

}  // namespace vd::platform
