// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/accessibility.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include <commctrl.h>

#include "platform/common/guard.h"
#include "platform/win32/text.h"

namespace vd::platform {
namespace {

// Together with Proc, this number identifies this subclass to RemoveWindowSubclass.
constexpr UINT_PTR SubclassId = 1;
// MinGW-w64 has no GetWindowSubclass, so the annotation is found by a property of the window.
constexpr const wchar_t* AnnotationProperty = L"vd.accessible";

// One per annotated window. While caption is set, Name reads the caption's text and ignores name.
struct TAnnotation {
  HWND caption = nullptr;           // the name is its text
  std::optional<std::string> name;  // given anew whenever the text changes
  LONG role = 0;                    // 0: the system's
};

// Declared ahead because Annotation installs it before it is defined.
LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                      DWORD_PTR annotation);

// Null for a window that was never annotated.
TAnnotation* Find(HWND window) {
  return static_cast<TAnnotation*>(GetPropW(window, AnnotationProperty));
}

// Freed with the window.
TAnnotation* Annotation(HWND window) {
  // A window gets at most one annotation and one subclass: a second call returns the first.
  if (TAnnotation* found = Find(window)) return found;
  auto made = std::make_unique<TAnnotation>();
  // If subclassing fails, unique_ptr frees the new annotation and callers get null, which they
  // skip.
  if (!SetWindowSubclass(window, Proc, SubclassId, reinterpret_cast<DWORD_PTR>(made.get()))) {
    return nullptr;
  }
  // The property is set only after the subclass is in place, so Find never sees an annotation that
  // Proc would not free. release() hands ownership to the subclass's reference data, which Proc
  // deletes on WM_NCDESTROY.
  SetPropW(window, AnnotationProperty, made.get());
  return made.release();
}

void NameChanged(HWND window) {
  // Tells readers to ask for the name again; OBJID_CLIENT matches the object Proc answers for.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

// nullopt means the standard object's name. A caption's text is read at every ask, so the name
// follows the label.
std::optional<std::wstring> Name(HWND window) {
  const TAnnotation* annotation = Find(window);
  if (annotation == nullptr) return std::nullopt;
  if (annotation->caption != nullptr) return WindowText(annotation->caption);
  // The name is stored as UTF-8 and widened at each ask.
  if (annotation->name) return Widen(*annotation->name);
  return std::nullopt;
}

// 0 means the standard object's role.
LONG Role(HWND window) {
  const TAnnotation* annotation = Find(window);
  return annotation != nullptr ? annotation->role : 0;
}

// Only the window itself, VT_I4 with CHILDID_SELF, is annotated. A child id, such as a list
// item's, goes to the standard object.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// No exception crosses into the system's marshalling.
template <class Body>
HRESULT Answer(Body&& body) noexcept {
  // A bad_alloc becomes E_OUTOFMEMORY and anything else E_FAIL, so the noexcept promise holds.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// The system's standard object for the window, with the annotation's name and role for the
// window itself; its parts (a list's items) and everything else are the standard object's.
class TAccessibleObject final : public IAccessible {
 public:
  // Takes over the one reference the caller holds on standard and releases it in the destructor.
  TAccessibleObject(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
  TAccessibleObject(const TAccessibleObject&) = delete;
  TAccessibleObject& operator=(const TAccessibleObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown and IDispatch are bases of IAccessible, so one pointer answers all three.
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // How a reader walks the children and finds the window. Nothing else is handed on: an
    // IMarshal of the standard object would marshal it in place of this one.
    if (IsEqualIID(iid, __uuidof(IEnumVARIANT)) || IsEqualIID(iid, __uuidof(IOleWindow))) {
      // The standard object's own pointer is returned, so calls through these interfaces go to it,
      // not to this wrapper.
      return standard_->QueryInterface(iid, object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // The destructor is private, so only the last Release ends the object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch goes unchanged to the standard object.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* failure,
                                   UINT* wrongArgument) override {
    return standard_->Invoke(id, iid, locale, flags, parameters, result, failure, wrongArgument);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Answer([&] {
      std::optional<std::wstring> annotated;
      // A null out-pointer or a child id skips the annotation, so the standard object answers.
      if (name != nullptr && IsSelf(child)) annotated = Name(window_);
      if (!annotated) return standard_->get_accName(child, name);
      *name = SysAllocStringLen(annotated->data(), static_cast<UINT>(annotated->size()));
      return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // As with the name: a null out-pointer, a child, or a role of 0 goes to the standard object.
    const LONG annotated = role != nullptr && IsSelf(child) ? Role(window_) : 0;
    if (annotated == 0) return standard_->get_accRole(child, role);
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = annotated;
    return S_OK;
  }

  // Everything below except the name and role is forwarded unchanged.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~TAccessibleObject() { standard_->Release(); }

  // Starts at 1 for the reference ClientObject holds until LresultFromObject has taken its own.
  LONG references_ = 1;
  HWND window_;
  IAccessible* standard_;
};

// The answer to WM_GETOBJECT for the client object; 0 or a failure leaves it to the system.
LRESULT ClientObject(HWND window, WPARAM flags) {
  // The standard client object for this window's class, which the wrapper extends.
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard)))) {
    return 0;
  }
  // If the wrapper cannot be made, the standard object's reference is given back here, since no
  // wrapper took it over.
  auto* object = new (std::nothrow) TAccessibleObject(window, standard);
  if (object == nullptr) {
    standard->Release();
    return 0;
  }
  // LresultFromObject takes its own reference, so dropping ours leaves the object alive only as
  // long as the client holds it. A result of 0 or less falls through to DefSubclassProc in Proc.
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, object);
  object->Release();
  return result;
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                      DWORD_PTR annotation) {
  // An exception inside makes the answer 0.
  return Guarded<LRESULT>(0, [&] {
    // The object id is 32 bits wide, and a 64-bit lParam may carry it without its sign.
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
      // Only a positive result is an object reference. Anything else leaves WM_GETOBJECT to the
      // system.
      if (const LRESULT object = ClientObject(window, wParam); object > 0) return object;
    }
    // WM_NCDESTROY is a window's last message: the property, the subclass and the annotation all
    // go here. The message is still passed on below.
    if (message == WM_NCDESTROY) {
      RemovePropW(window, AnnotationProperty);
      RemoveWindowSubclass(window, Proc, SubclassId);
      delete reinterpret_cast<TAnnotation*>(annotation);
    }
    return DefSubclassProc(window, message, wParam, lParam);
  });
}

}  // namespace

// GetComboBoxInfo fails for anything but a combo box, so editPart is null and skipped. Otherwise
// both the box and its edit part read the same caption.
void NameByCaption(HWND control, HWND caption) {
  COMBOBOXINFO combo{};
  combo.cbSize = sizeof combo;
  const HWND editPart = GetComboBoxInfo(control, &combo) ? combo.hwndItem : nullptr;
  for (const HWND window : {control, editPart}) {
    if (window == nullptr) continue;
    if (TAnnotation* annotation = Annotation(window)) annotation->caption = caption;
    // Readers are told to ask again even if Annotation failed.
    NameChanged(window);
  }
}

void NameByText(HWND label, std::string_view name) {
  // An empty name creates no annotation. On an annotated window it clears the name, giving the
  // system's name back.
  TAnnotation* annotation = name.empty() ? Find(label) : Annotation(label);
  if (annotation == nullptr) return;
  annotation->name.reset();
  // Only a non-empty name is kept.
  if (!name.empty()) annotation->name.emplace(name);
  NameChanged(label);
}

void SetAccessibleRole(HWND control, LONG role) {
  // Nothing is set if Annotation fails. A role of 0 gives the system's role back.
  if (TAnnotation* annotation = Annotation(control)) annotation->role = role;
}

// A single-threaded apartment. The HRESULT is kept for the destructor.
TComApartment::TComApartment() : initialised_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

TComApartment::~TComApartment() {
  // S_FALSE, an apartment already open on this thread, also counts as SUCCEEDED and needs its own
  // CoUninitialize. A failure needs none.
  if (SUCCEEDED(initialised_)) CoUninitialize();
}

}  // namespace vd::platform
