// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/controls.h"

#include <commctrl.h>

#include "platform/common/completion.h"
#include "platform/common/guard.h"
#include "platform/win32/accessibility.h"
#include "platform/win32/form.h"
#include "platform/win32/text.h"

namespace vd::platform {
namespace {

// Window property holding each control's TControl pointer; FromHandle reads it back and gets null
// for a window without it.
constexpr const wchar_t* ControlProperty = L"vd.control";
// One id is shared by every subclass; SetWindowSubclass tells subclasses apart by procedure and id
// together, so the combo box's two procedures don't clash.
constexpr UINT_PTR SubclassId = 1;

// 'a' (0x61) counts as typed; Backspace (0x08), Ctrl+A's 0x01 and DEL (0x7F) do not.
bool IsPrintable(WPARAM character) {
  return character >= 0x20 && character != 0x7F;
}

bool IsEnterOrEscape(WPARAM character) {
  return character == L'\r' || character == L'\n' || character == 0x1B;
}

}  // namespace

TControl::TControl(TWin32Form& form, const wchar_t* windowClass, DWORD style, DWORD exStyle)
    : form_(form) {
  // Zero-size until layout places it; a visible child of the form from the start.
  handle_ = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                            form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  // Set right after creation, so FromHandle finds the control for every later message.
  SetPropW(handle_, ControlProperty, this);
}

TControl::~TControl() {
  RemovePropW(handle_, ControlProperty);
}

TControl* TControl::FromHandle(HWND window) {
  return static_cast<TControl*>(GetPropW(window, ControlProperty));
}

HBRUSH TControl::Paint(HDC dc) const {
  // background_ owns the brush it returns, and the brush stays valid until SetColours replaces it.
  SetTextColor(dc, ToColorRef(font_));
  SetBkColor(dc, ToColorRef(background_->Colour()));
  return background_->Get();
}

void TControl::SetNativeText(std::string_view text) {
  SetWindowTextW(handle_, Widen(text).c_str());
}

void TControl::SetFontColour(TColor colour) {
  font_ = colour;
  // TRUE erases the background as well, so the whole control is redrawn in the new colour.
  InvalidateRect(handle_, nullptr, TRUE);
}

void TControl::SetColours(TColor font, TColor background) {
  font_ = font;
  // The new brush is made before the old one is deleted through the unique_ptr.
  background_ = std::make_unique<TBrush>(background);
  InvalidateRect(handle_, nullptr, TRUE);
}

TWin32Label::TWin32Label(TWin32Form& form, TColor background)
    : TControl(form, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0) {
  SetColours(clWindowText, background);
  SetAccessibleRole(handle_, ROLE_SYSTEM_STATICTEXT);
}

void TWin32Label::DoSetCentred(bool centred) {
  // SS_CENTER and SS_LEFTNOWORDWRAP are both values of the type field, not flags, so the old type
  // must be masked out before the new one is put in.
  const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE) & ~LONG_PTR{SS_TYPEMASK};
  SetWindowLongPtrW(handle_, GWL_STYLE, style | (centred ? SS_CENTER : SS_LEFTNOWORDWRAP));
  InvalidateRect(handle_, nullptr, TRUE);
}

void TWin32Label::DoSetAccessibleName(std::string_view name) {
  NameByText(handle_, name);
}

TWin32WinControl* Native(TWinControl* control) {
  // dynamic_cast gives null both for a null control and for one that is not a Win32 window
  // control.
  return dynamic_cast<TWin32WinControl*>(control);
}

void TWin32Label::DoSetFocusControl(TWinControl* focusControl) {
  TWin32WinControl* control = Native(focusControl);
  // A null or non-Win32 control gets no name and no place in the order.
  if (control == nullptr) return;
  NameByCaption(control->Handle(), handle_);
  // With the label as hWndInsertAfter, the control goes directly after it in the z-order; the
  // flags leave position, size, activation and painting unchanged.
  SetWindowPos(control->Handle(), handle_, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

std::optional<TLabel::TExtent> TWin32Label::DoMeasure(std::string_view text) const {
  // Measured in the font the label draws with.
  const auto font = reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0));
  const SIZE size = TextExtent(font, Widen(text));
  return TExtent{static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void TWin32Label::DoResize(const TExtent& extent) {
  RECT bounds{};
  GetWindowRect(handle_, &bounds);
  // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
  // lets SetWindowPos keep the label where it is and change only its size.
  MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&bounds), 2);
  SetWindowPos(handle_, nullptr, bounds.left, bounds.top, extent.width, extent.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

TWin32Edit::TWin32Edit(TWin32Form& form, bool readOnly)
    : TWin32WinControl(form, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | (readOnly ? ES_READONLY : 0),
                       WS_EX_CLIENTEDGE) {
  // A limit of 0 raises the default text limit to the control's maximum.
  SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(handle_, Proc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TWin32Edit::~TWin32Edit() {
  RemoveWindowSubclass(handle_, Proc, SubclassId);
}

std::string TWin32Edit::DoText() const {
  return Narrow(WindowText(handle_));
}

void TWin32Edit::DoSetText(std::string_view text) {
  SetWindowTextW(handle_, Widen(text).c_str());
}

void TWin32Edit::FocusByTab() {
  SetFocus(handle_);
  // Tabbing into an edit selects its whole text (0 to -1, the end).
  SendMessageW(handle_, EM_SETSEL, 0, -1);
}

void TWin32Edit::Notify(WORD code) {
  if (code == EN_CHANGE) TextChanged();
}

LRESULT CALLBACK TWin32Edit::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    // Enter (\r, or \n from Ctrl+Enter) and Escape characters are dropped; their WM_KEYDOWN still
    // passes.
    if (message == WM_CHAR && IsEnterOrEscape(wParam)) return 0;
    return DefSubclassProc(window, message, wParam, lParam);
  });
}

TWin32ComboBox::TWin32ComboBox(TWin32Form& form)
    : TWin32WinControl(form, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                       0) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // With CBS_DROPDOWN the combo box has an edit part, and hwndItem is that edit. The combo box is
  // subclassed for its colours and the edit for its keys.
  GetComboBoxInfo(handle_, &info);
  edit_ = info.hwndItem;
  SetWindowSubclass(handle_, Proc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(edit_, EditProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
  SendMessageW(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(DroppedRows), 0);
  SetAccessibleRole(handle_, ROLE_SYSTEM_COMBOBOX);
}

TWin32ComboBox::~TWin32ComboBox() {
  // Removed in reverse order of installation.
  RemoveWindowSubclass(edit_, EditProc, SubclassId);
  RemoveWindowSubclass(handle_, Proc, SubclassId);
}

int TWin32ComboBox::DoItemIndex() const {
  // -1 (CB_ERR) when no item is selected.
  return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

std::string TWin32ComboBox::DoText() const {
  return Narrow(WindowText(edit_));
}

void TWin32ComboBox::DoSetText(std::string_view text) {
  // Any notification raised while the text is set finds editing_ true and is ignored by Notify, so
  // setting the text is never reported as an edit.
  editing_ = true;
  SetWindowTextW(edit_, Widen(text).c_str());
  editing_ = false;
}

void TWin32ComboBox::DoAddItem(std::string_view item) {
  // Without CBS_SORT each item is appended, so an index follows the order the items were added.
  SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

void TWin32ComboBox::FocusByTab() {
  SetFocus(handle_);
  // MAKELPARAM(0, -1) selects from the start to the end of the edit part's text.
  SendMessageW(handle_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

// An edit that is not typed (a paste, a cut) completes nothing and leaves no item selected.
void TWin32ComboBox::Notify(WORD code) {
  // Raised by EditProc or DoSetText, which report their change themselves, so it is not reported
  // twice.
  if (editing_) return;
  if (code == CBN_EDITCHANGE) {
    // Raised while Edited runs, so anything it changes in the text is not taken for another edit.
    editing_ = true;
    Edited();
    editing_ = false;
  }
  // Sent when the selection changes, from the list or from the keyboard.
  if (code == CBN_SELCHANGE) Chosen();
}

bool TWin32ComboBox::DoBeginsIgnoringCase(std::string_view item, std::string_view typed) const {
  const std::wstring text = Widen(item);
  const std::wstring prefix = Widen(typed);
  // Only the first prefix.size() UTF-16 units of the item are compared, in the invariant locale
  // and ignoring case: "Copper" against "cop" compares "Cop" with "cop" and matches. A typed text
  // longer than the item fails at once.
  if (prefix.size() > text.size()) return false;
  return CompareStringEx(LOCALE_NAME_INVARIANT, NORM_IGNORECASE, text.data(),
                         static_cast<int>(prefix.size()), prefix.data(),
                         static_cast<int>(prefix.size()), nullptr, nullptr, 0) == CSTR_EQUAL;
}

// Another item shows its text; no item keeps the text and the caret the user's typing left.
void TWin32ComboBox::DoSelect(int index) {
  if (index >= 0) {
    SendMessageW(handle_, CB_SETCURSEL, index, 0);
    return;
  }
  // Nothing to clear when no item is selected; the text stays as it is.
  if (DoItemIndex() == -1) return;
  const std::wstring text = WindowText(edit_);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Clearing the selection with -1 also empties the edit part, so its text and caret are saved
  // before and put back after.
  SendMessageW(handle_, CB_SETCURSEL, WPARAM(-1), 0);
  SetWindowTextW(edit_, text.c_str());
  SendMessageW(edit_, EM_SETSEL, start, end);
}

void TWin32ComboBox::DoHighlight(int start, int end) {
  // Selects characters start to end in the edit part.
  SendMessageW(edit_, EM_SETSEL, start, end);
}

LRESULT CALLBACK TWin32ComboBox::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      // The edit part and the drop-down list ask their parent, the combo box, for their colours;
      // Paint answers with this control's.
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(
            reinterpret_cast<TWin32ComboBox*>(self)->Paint(reinterpret_cast<HDC>(wParam)));
      default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  });
}

LRESULT CALLBACK TWin32ComboBox::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  auto& combo = *reinterpret_cast<TWin32ComboBox*>(self);
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    // Backspace, a printable character and Delete are the only keys whose result is reported from
    // here.
    const bool backspace = message == WM_CHAR && wParam == VK_BACK;
    const bool typed = message == WM_CHAR && IsPrintable(wParam);
    const bool deleted = message == WM_KEYDOWN && wParam == VK_DELETE;
    if (message == WM_CHAR && IsEnterOrEscape(wParam)) return 0;
    // Every other message passes untouched, so the system's CBN_EDITCHANGE reports it to Notify.
    if (!backspace && !typed && !deleted) return DefSubclassProc(window, message, wParam, lParam);

    // Raised around the default handling, so the CBN_EDITCHANGE it causes is ignored; then a typed
    // character is reported as Typed, and Backspace or Delete as Edited.
    combo.editing_ = true;
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (typed) {
      combo.Typed();
    } else {
      combo.Edited();
    }
    combo.editing_ = false;
    return result;
  });
}

TWin32Button::TWin32Button(TWin32Form& form)
    : TWin32WinControl(form, L"BUTTON", WS_TABSTOP | BS_OWNERDRAW, 0) {
  SetWindowSubclass(handle_, Proc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
  SetAccessibleRole(handle_, ROLE_SYSTEM_PUSHBUTTON);
}

TWin32Button::~TWin32Button() {
  RemoveWindowSubclass(handle_, Proc, SubclassId);
}

void TWin32Button::Notify(WORD code) {
  if (code == BN_CLICKED) Clicked();
}

void TWin32Button::Draw(const DRAWITEMSTRUCT& item) const {
  RECT bounds = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // Drawn as a push button face, sunken while pressed.
  DrawFrameControl(item.hDC, &bounds, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const auto font = reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, ToColorRef(font_));
  RECT text = bounds;
  // While pressed the caption moves one pixel right and down with the face.
  if (pressed) OffsetRect(&text, 1, 1);
  const std::wstring caption = WindowText(handle_);
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The DC gets back the font it had before.
  SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) != 0) {
    // The focus rectangle sits 4 pixels inside the edge.
    InflateRect(&bounds, -4, -4);
    DrawFocusRect(item.hDC, &bounds);
  }
}

LRESULT CALLBACK TWin32Button::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR self) {
  auto& button = *reinterpret_cast<TWin32Button*>(self);
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    if (message == WM_KEYDOWN) {
      switch (wParam) {
        // Enter clicks the focused button directly; the arrow keys move back or forward through
        // the form's tab stops.
        case VK_RETURN:
          button.Clicked();
          return 0;
        case VK_LEFT:
        case VK_UP:
          button.form_.SelectNext(false);
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          button.form_.SelectNext(true);
          return 0;
        default:
          break;
      }
    }
    if (message == WM_CHAR && IsEnterOrEscape(wParam)) return 0;
    // A drawn button reports a second click in quick succession as a double click.
    if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
    return DefSubclassProc(window, message, wParam, lParam);
  });
}

}  // namespace vd::platform
