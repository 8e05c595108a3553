// The generic controls' accessible objects: each reads its control's facts anew at every
// question, through the window, so that one kept by a client after the control went answers
// that it is gone instead of reading freed memory.
#include "platform/win32/Win32Accessible.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>
#include <utility>
#include <string>
#include <vector>

#include "platform/core/Guard.h"
#include "platform/win32/Win32Control.h"

namespace platform {
namespace {

// Serves a WM_GETOBJECT query for a window's client area with a COM object, and raises the events
// that make clients ask again. AnswerGetObject and AnswerButtonGetObject check the requested
// object id and the window's peer, create the object and hand it to Answer, which turns it into
// the message's result. The object keeps just a window handle and a reference count, so its
// IAccessible methods go through Control() to reach the control. ButtonAccessible builds on the
// checks of ControlAccessible and adds what the native button window knows: caption, focus,
// pressed and enabled state. Parents and children are handed out as the system's window objects,
// so a client walks from window to window and meets these objects at each client area.
LONG RoleOf(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Label:
      return ROLE_SYSTEM_STATICTEXT;
    case TAccessibleRole::Graphic:
      return ROLE_SYSTEM_GRAPHIC;
    case TAccessibleRole::Slider:
      return ROLE_SYSTEM_SLIDER;
    case TAccessibleRole::Notification:
      // An alert: screen readers speak an alert's name when EVENT_SYSTEM_ALERT comes from it,
      // wherever the focus is. A live region would need UI Automation's properties, which
      // IAccessible has no way to carry.
      return ROLE_SYSTEM_ALERT;
    case TAccessibleRole::Window:
      // The client area of the form's window; the system's own object around it is the window.
    case TAccessibleRole::Client:
      break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The length is passed explicitly, so the copy does not depend on a terminator. The BSTR belongs
// to whoever receives it: through an out parameter that is the client, which frees it with
// SysFreeString.
BSTR ToBstr(const std::string& text) {
  const std::wstring wide = Widen(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// The type is tested first because lVal is one member of a union and means nothing under another
// vt. Child windows have objects of their own, so the methods that describe the control accept no
// other id than CHILDID_SELF.
bool IsSelf(const VARIANT& id) { return id.vt == VT_I4 && id.lVal == CHILDID_SELF; }

class ControlAccessible : public IAccessible {
 public:
  explicit ControlAccessible(HWND window) : FWindow(window) {}
  // Virtual because Release deletes through this class, also when the object is a
  // ButtonAccessible.
  virtual ~ControlAccessible() = default;
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // All three interfaces lie on one inheritance line, so one pointer serves for each. COM also
    // requires that asking for IUnknown gives the same pointer every time, since clients compare
    // it to tell objects apart.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      // The pointer handed out carries a reference of its own, which the client gives back with
      // Release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because after the delete FReferences no longer exists; the
    // return must not read the member.
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients call IAccessible's methods directly; nothing is offered by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    // The system's object for the window itself holds its client area.
    return AccessibleObjectFromWindow(FWindow, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    // Tested before Children(), which uses the control without a check of its own.
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<LONG>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
    if (child == nullptr) return E_POINTER;
    *child = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (id.vt != VT_I4) return E_INVALIDARG;
    // The list is built anew for this call, so an id counts within the order of this moment. If
    // windows were shown, hidden or reordered since get_accChildCount, the same id can mean
    // another child.
    const std::vector<HWND> children = Children();
    // Ids count from 1, as 0 is CHILDID_SELF. With three children, id 1 gives children[0], id 3
    // gives children[2], and 0 and 4 are refused. The cast to size_t below relies on this check,
    // since a negative id would become a huge index.
    if (id.lVal < 1 || id.lVal > static_cast<LONG>(children.size())) return E_INVALIDARG;
    return AccessibleObjectFromWindow(children[static_cast<size_t>(id.lVal - 1)], static_cast<DWORD>(OBJID_WINDOW),
                                      __uuidof(IDispatch), reinterpret_cast<void**>(child));
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    return Text(id, name, [](const TAccessibleFacts& f) { return f.Name; });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    // One snapshot serves both the test and the number, so the two cannot disagree.
    const TAccessibleFacts facts = Control()->AccessibleFacts();
    // Having no value differs from having the value 0: the first is this error, the second is the
    // text "0".
    if (!facts.HasValue) return DISP_E_MEMBERNOTFOUND;
    *value = ToBstr(std::to_string(facts.Value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* description) override {
    return Text(id, description, [](const TAccessibleFacts& f) { return f.Description; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    // Sets the result to VT_EMPTY before any check can return, so a client that clears its variant
    // after a failure finds a valid one.
    VariantInit(role);
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = RoleOf(Control()->AccessibleFacts().Role);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    const TAccessibleFacts facts = Control()->AccessibleFacts();
    LONG s = 0;
    // IsWindowVisible also looks at the ancestors, so a control on a hidden form reports itself
    // invisible too.
    if (!IsWindowVisible(FWindow)) s |= STATE_SYSTEM_INVISIBLE;
    // Read-only is reported just for a control that has a value; put_accValue refuses under the
    // same condition.
    if (facts.HasValue && !facts.ValueSettable) s |= STATE_SYSTEM_READONLY;
    if (facts.Role == TAccessibleRole::Notification) s |= STATE_SYSTEM_ALERT_MEDIUM;
    state->vt = VT_I4;
    state->lVal = s;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    // Either pointer may be null here: each output is cleared if the caller gave it, and the
    // answer is the same.
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return Nothing(shortcut); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    // The keyboard's focus is the form's and its buttons'; a generic control never has it.
    if (focus == nullptr) return E_POINTER;
    VariantInit(focus);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override { return Nothing(action); }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT id) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    RECT r{};
    GetClientRect(FWindow, &r);
    // A null target window means screen coordinates, which IAccessible uses. The rectangle goes in
    // as two points, so both corners move together: a client area of 200 by 50 whose corner is at
    // (300, 400) becomes 300, 400, 500, 450, and the subtraction below gives back 200 by 50.
    MapWindowPoints(FWindow, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    VariantInit(hit);
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    // The client asks in screen coordinates; the two tests below need the point relative to this
    // window's client area.
    ScreenToClient(FWindow, &p);
    RECT r{};
    GetClientRect(FWindow, &r);
    // PtInRect leaves out the right and bottom edges: in a client area 200 wide, x = 199 is inside
    // and x = 200 is not.
    if (!PtInRect(&r, p)) return S_FALSE;
    const std::vector<HWND> children = Children();
    HWND under = RealChildWindowFromPoint(FWindow, p);
    // RealChildWindowFromPoint can return this window itself, or a child that Children() leaves
    // out, such as a decorative one. Neither is in the list, so the hit then counts as the
    // control's own, and hit testing agrees with what get_accChild offers.
    if (std::find(children.begin(), children.end(), under) != children.end()) {
      hit->vt = VT_DISPATCH;
      return AccessibleObjectFromWindow(under, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                        reinterpret_cast<void**>(&hit->pdispVal));
    }
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR text) override {
    TControl* control = Control();
    if (control == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id) || text == nullptr) return E_INVALIDARG;
    const TAccessibleFacts facts = control->AccessibleFacts();
    if (!facts.HasValue || !facts.ValueSettable) return DISP_E_MEMBERNOTFOUND;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text, &end, 10);
    // The whole text must be a decimal number: an empty text leaves end at the start, and "12px"
    // leaves it at the "p", so both are refused. "12" ends at the terminator and passes.
    if (end == text || *end != L'\0') return E_INVALIDARG;
    // Clamped while still a long long, so that narrowing to int cannot wrap. With a range of 0 to
    // 100, "250" sets 100 and "-5" sets 0; a number too long for long long comes back from wcstoll
    // as its limit and is clamped likewise.
    const int target = static_cast<int>(std::clamp<long long>(v, facts.Minimum, facts.Maximum));
    Guarded([control, target] { control->SetAccessibleValueTo(target); });
    return S_OK;
  }

 protected:
  // The control while its window lives and is one of ours.
  TControl* Control() const {
    // Asked before the peer is looked up, since the client may hold this object long after the
    // window was destroyed. The result is meant for the call under way and must not be stored.
    if (!IsWindow(FWindow)) return nullptr;
    const Win32Peer* peer = Win32PeerOf(FWindow);
    return peer != nullptr ? peer->Control() : nullptr;
  }

  // The child windows on show, in the order they lie, without those that only decorate; none
  // when the children are parts of the control.
  virtual std::vector<HWND> Children() const {
    std::vector<HWND> shown;
    // Needs a living control: callers test Control() for null first.
    if (Control()->AccessibleFacts().ChildrenArePartsOfIt) return shown;
    // GW_CHILD starts at the top of the z-order and GW_HWNDNEXT goes down, so the first child is
    // the one lying uppermost.
    for (HWND child = GetWindow(FWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      const Win32Peer* peer = Win32PeerOf(child);
      // A child without a peer or a control has no facts to consult and stays in the list.
      if (peer != nullptr && peer->Control() != nullptr && peer->Control()->AccessibleFacts().Decorative) continue;
      shown.push_back(child);
    }
    return shown;
  }

  // Shared by the plain text properties: field picks one string out of the facts. An empty string
  // is reported as S_FALSE with a null BSTR, which is a success code meaning that there is nothing
  // to tell.
  template <class F>
  HRESULT Text(const VARIANT& id, BSTR* out, F field) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    const std::string text = field(Control()->AccessibleFacts());
    if (text.empty()) return S_FALSE;
    *out = ToBstr(text);
    return S_OK;
  }

  // For text properties that the control does not have. The output is still set to null, as the
  // client may read or free it whatever the result.
  static HRESULT Nothing(BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
  }

  // The handle stands in for a pointer to the control, because a handle can be tested after its
  // window is gone.
  HWND FWindow;

 private:
  // Starts at 1 for the code that creates the object; Answer gives that reference back.
  std::atomic<ULONG> FReferences{1};
};

// The caption as shown: an access key's "&" left out, a doubled one shown once; and the key.
std::pair<std::wstring, wchar_t> ShownCaption(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One character more than the length, for the terminator that GetWindowTextW writes. The resize
  // below then cuts the text to the count really copied, since the length reported beforehand may
  // be larger.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  std::wstring shown;
  wchar_t key = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // An "&" is skipped and the character after it taken literally. "Save && &Quit" gives "Save &
    // Quit" with the key Q; in "&A&B" the first key, A, is kept. An "&" at the very end has
    // nothing to mark and is shown as it is.
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&' && key == 0) key = text[i];
    }
    shown.push_back(text[i]);
  }
  return {shown, key};
}

// The push button: named by its caption unless the control has an accessible name of its own,
// pressed by its default action. Windows' own object for a button would not know that name.
class ButtonAccessible : public ControlAccessible {
 public:
  using ControlAccessible::ControlAccessible;

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    TControl* control = Control();
    if (control == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    if (!control->AccessibleName().empty()) {
      *name = ToBstr(control->AccessibleName());
    } else {
      // Read from the window at each question, so a changed caption is told at once. An empty
      // caption gives S_OK with an empty string.
      const std::wstring caption = ShownCaption(FWindow).first;
      *name = SysAllocStringLen(caption.data(), static_cast<UINT>(caption.size()));
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
    const HRESULT result = ControlAccessible::get_accRole(id, role);
    // The base has done the checks and set vt to VT_I4, so replacing the number is enough. On
    // failure role may be null or empty and is left alone.
    if (result == S_OK) role->lVal = ROLE_SYSTEM_PUSHBUTTON;
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    const HRESULT result = ControlAccessible::get_accState(id, state);
    // Anything but S_OK means that state holds no number to add flags to.
    if (result != S_OK) return result;
    state->lVal |= STATE_SYSTEM_FOCUSABLE;
    // GetFocus knows the focus of the calling thread's windows, so this test holds when the call
    // runs on the thread that owns the button.
    if (GetFocus() == FWindow) state->lVal |= STATE_SYSTEM_FOCUSED;
    if (SendMessageW(FWindow, BM_GETSTATE, 0, 0) & BST_PUSHED) state->lVal |= STATE_SYSTEM_PRESSED;
    if (!IsWindowEnabled(FWindow)) state->lVal |= STATE_SYSTEM_UNAVAILABLE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) override {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    const wchar_t key = ShownCaption(FWindow).second;
    if (key == 0) return S_FALSE;
    // Shown in upper case whatever the caption has: "&save" gives "Alt+S".
    const std::wstring text = std::wstring(L"Alt+") + static_cast<wchar_t>(std::towupper(key));
    *shortcut = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    *action = SysAllocString(L"Press");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
    if (Control() == nullptr) return CO_E_OBJNOTCONNECTED;
    if (!IsSelf(id)) return E_INVALIDARG;
    // Later, from the event loop: the press may close the window that the caller asks about.
    PostMessageW(FWindow, BM_CLICK, 0, 0);
    return S_OK;
  }

 protected:
  // A button is a leaf: the child count is 0, and a hit anywhere inside it is the button itself.
  std::vector<HWND> Children() const override { return {}; }
};

// Takes over the caller's reference. LresultFromObject takes the references it needs for the
// client, so ours is dropped afterwards; if it failed, this Release frees the object and the
// result carries the error code. The object must not be used after this call.
LRESULT Answer(ControlAccessible* object, WPARAM wParam) {
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
  object->Release();
  return result;
}

// OBJID_CLIENT is -4. A caller may send it as 0xFFFFFFFC or as 0xFFFFFFFFFFFFFFFC; cutting to 32
// bits makes both equal to it.
bool AsksForClient(LPARAM lParam) {
  // lParam is a 32-bit object id, sign extended or not depending on the caller.
  return static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT;
}

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, bool& answered) {
  // Cleared first, so that each early return leaves the message to the system's handling; the 0
  // returned with it is no answer.
  answered = false;
  if (!AsksForClient(lParam)) return 0;
  const Win32Peer* peer = Win32PeerOf(window);
  if (peer == nullptr || peer->Control() == nullptr) return 0;
  answered = true;
  return Answer(new ControlAccessible(window), wParam);
}

// Accepts the same queries as AnswerGetObject, differing just in the object it creates.
LRESULT AnswerButtonGetObject(HWND window, WPARAM wParam, LPARAM lParam, bool& answered) {
  answered = false;
  if (!AsksForClient(lParam)) return 0;
  const Win32Peer* peer = Win32PeerOf(window);
  if (peer == nullptr || peer->Control() == nullptr) return 0;
  answered = true;
  return Answer(new ButtonAccessible(window), wParam);
}

// The events name OBJID_CLIENT, the one id that AsksForClient accepts, so a client that follows an
// event back to its source reaches the object made here.
void NotifyAccessibleChange(HWND window, TAccessibleChange change) {
  switch (change) {
    case TAccessibleChange::Value:
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
      return;
    case TAccessibleChange::Orientation:
      // IAccessible has no orientation: the object changed, and a client reads it anew.
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
      return;
  }
}

void NotifyAccessibleShown(HWND window, const TControl& control) {
  // Other roles raise nothing here. A client that follows the alert finds the matching role and
  // the text to speak through get_accRole and get_accName.
  if (control.AccessibleFacts().Role == TAccessibleRole::Notification) {
    NotifyWinEvent(EVENT_SYSTEM_ALERT, window, OBJID_CLIENT, CHILDID_SELF);
  }
}

}  // namespace platform
