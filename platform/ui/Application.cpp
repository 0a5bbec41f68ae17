// The application object, the screen, injected input and the window-message functions.
#include "platform/ui/Application.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/win/Module.h"

namespace xkv {

// Delivers injected input, posted messages and modal loops to the program's forms, and tracks
// which form is active. TInput checks that a user could reach the target, then performs the window
// messages on it; queued input waits until HandleMessage takes one event. Run and RunModalLoop
// both turn on HandleMessage, which puts delayed actions and posted messages before input and
// painting last. Handler exceptions end in HandleException, while EInputError goes back to whoever
// gave the input. The window functions at the end find their control by its handle and share the
// one application and the one screen.
XKV_DEFINE_CLASS(TApplication, TComponent,
                 meta.Property("Title", &TApplication::Title, &TApplication::SetTitle)
                     .Property("HintPause", &TApplication::HintPause, &TApplication::SetHintPause)
                     .Property("HintHidePause", &TApplication::HintHidePause, &TApplication::SetHintHidePause)
                     .Property("HintShortPause", &TApplication::HintShortPause, &TApplication::SetHintShortPause)
                     .Property("HintColor", &TApplication::HintColor, &TApplication::SetHintColor, {}, "TColor")
                     .Property("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint))
XKV_DEFINE_CLASS(TScreen, TComponent, meta.Property("Cursor", &TScreen::Cursor, &TScreen::SetCursor, {}, "TCursor"))

TApplication* Application() {
  // Created at the first call and not deleted here, so it can still be reached while static
  // objects are being destroyed at exit.
  static TApplication* app = new TApplication(nullptr);
  return app;
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);
  return screen;
}

namespace {

// Packs two 16-bit halves, low word first: (5, 2) gives 0x00020005. The masks keep a negative low
// half from spilling into the high one; -1 becomes 0xFFFF.
intptr_t MakeLParam(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<unsigned>(lo) & 0xFFFF) | ((static_cast<unsigned>(hi) & 0xFFFF) << 16));
}

// Unnamed components appear in error messages under their class name.
AnsiString NameOf(const TComponent* c) {
  return c->Name().empty() ? c->ClassName() : c->Name();
}

// The form that takes input while modal forms run: the innermost modal form.
void CheckNotBehindModal(TCustomForm* form, const TComponent* target) {
  const auto& modal = Application()->ModalForms();
  if (!modal.empty() && form != modal.back())
    throw EInputError(NameOf(target) + " is on " + NameOf(form) + ", behind the modal form " +
                      NameOf(modal.back()));
}

TCustomForm* RequireActiveForm() {
  TCustomForm* form = Screen()->ActiveForm();
  if (!form) throw EInputError("No active form to receive the input");
  return form;
}

// When no control has the focus, the form itself gets the keys.
TWinControl* FocusTarget() {
  TCustomForm* form = RequireActiveForm();
  return form->FocusedControl() ? form->FocusedControl() : form;
}

// A control the user can reach: showing and enabled with all its parents, on a form that input
// may reach; its form becomes the active one.
TCustomForm* PrepareTarget(TControl* control) {
  if (!control) throw EInputError("No control given");
  TCustomForm* form = GetParentForm(control);
  if (!form) throw EInputError(NameOf(control) + " is on no form");
  // A form is judged by its own Visible; other controls by Showing.
  bool showing = control == form ? form->Visible() : control->Showing();
  if (!showing) throw EInputError(NameOf(control) + " is not showing");
  // One disabled parent is enough to refuse the input; the message then names that parent in
  // brackets.
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Enabled()) throw EInputError(NameOf(control) + " is disabled" + (c == control ? "" : " (" + NameOf(c) + ")"));
  // Checked before the form is activated, so refused input leaves the active form unchanged.
  CheckNotBehindModal(form, control);
  if (!form->Active()) Screen()->SetActiveForm(form);
  return form;
}

// Restores the keyboard state when the dispatch of one input ends.
class ShiftScope {
public:
  // The old state is saved before the new one is set, and the destructor puts it back even when
  // the dispatch throws.
  explicit ShiftScope(TShiftState s) : saved_(GetShiftState()) { SetShiftState(s); }
  ~ShiftScope() { SetShiftState(saved_); }

private:
  TShiftState saved_;
};

// Runs the dispatch as a message loop would: handler exceptions go to HandleException.
template <class F>
void Dispatched(TObject* sender, F&& f) {
  try {
    f();
  } catch (EInputError&) {
    // EInputError means that the input itself was wrong, so it must reach the caller. This handler
    // has to stand before the general one, which would pass it to the application.
    throw;
  } catch (...) {
    Application()->HandleException(sender);
  }
}

// Indexed by the digit: Shift+1 gives "!", Shift+0 gives ")".
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The character a key stroke types (what the platform's key translation gives), if any.
bool CharOfKey(Word key, TShiftState shift, char& ch) {
  bool ctrl = shift.Contains(ssCtrl), shifted = shift.Contains(ssShift);
  // Ctrl is tested first and outweighs Shift. Letters give control codes, so Ctrl+C is 'C' - 'A' +
  // 1 = 3; keys not named here type nothing, and ch is then left unset.
  if (ctrl) {
    if (key >= 'A' && key <= 'Z') ch = static_cast<char>(key - 'A' + 1);
    else if (key == VK_RETURN) ch = '\n';
    else if (key == VK_BACK) ch = 127;
    else return false;
    return true;
  }
  switch (key) {
    case VK_RETURN: ch = '\r'; return true;
    case VK_ESCAPE: ch = 27; return true;
    case VK_BACK: ch = 8; return true;
    case VK_TAB: ch = '\t'; return true;
    case VK_SPACE: ch = ' '; return true;
    default: break;
  }
  if (key >= 'A' && key <= 'Z') {
    // Key codes of letters equal the capitals, so without Shift 32 is added: 65 ("A") becomes 97
    // ("a").
    ch = static_cast<char>(shifted ? key : key + 32);
    return true;
  }
  if (key >= '0' && key <= '9') {
    ch = shifted ? kShiftedDigits[key - '0'] : static_cast<char>(key);
    return true;
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    ch = static_cast<char>('0' + key - VK_NUMPAD0);
    return true;
  }
  return false;
}

// Short cuts of the pop-up menus of the control and its parents, then of the form's main menu.
bool IsMenuKey(TWinControl* target, Word key, TShiftState shift) {
  // Searches from the control outwards and stops at the first menu that takes the key.
  for (TControl* c = target; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->IsShortCut(key, shift)) return true;
  TCustomForm* form = GetParentForm(target);
  return form && form->IsShortCut(key, shift);
}

// Tells which dialog code a control must report to keep the key for itself; 0 marks keys that the
// form does not treat specially.
intptr_t DialogKeyMask(Word key) {
  switch (key) {
    case VK_TAB: return DLGC_WANTTAB;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return DLGC_WANTARROWS;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: return DLGC_WANTALLKEYS;
    default: return 0;
  }
}

// Tab, arrows, Enter and Escape go to the form (default and cancel buttons, focus moves) unless the
// focused control wants them.
bool IsDialogKey(TWinControl* target, Word key, intptr_t keyData) {
  intptr_t mask = DialogKeyMask(key);
  // The control is asked first, by CM_WANTSPECIALKEY and then by its dialog code. If it claims the
  // key, or the form makes no use of it, the result is false and the key goes on as an ordinary
  // key down.
  if (!mask || target->Perform(CM_WANTSPECIALKEY, key, keyData) != 0) return false;
  if (target->Perform(WM_GETDLGCODE) & mask) return false;
  TCustomForm* form = GetParentForm(target);
  return form && form->Perform(CM_DIALOGKEY, key, keyData) != 0;
}

// Finds the control again by its handle, because the key down handler may have destroyed it; the
// character is then dropped. The unsigned cast keeps bytes from 128 up positive.
void SendChar(HWND window, char ch, intptr_t keyData) {
  if (TWinControl* c = FindControl(window)) c->Perform(WM_CHAR, static_cast<unsigned char>(ch), keyData);
}

void DispatchKeyStroke(Word key, TShiftState shift) {
  TWinControl* target = FocusTarget();
  ShiftScope scope(shift);
  // Kept so that the character can be sent later without using the target pointer again.
  HWND window = target->Handle();
  bool alt = shift.Contains(ssAlt);
  intptr_t keyData = alt ? KF_ALTDOWN_BIT : 0;
  Dispatched(target, [&] {
    // A key used by a menu or by the form yields neither key down nor character, but its key up is
    // still sent below.
    if (!IsMenuKey(target, key, shift) && !IsDialogKey(target, key, keyData)) {
      target->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, keyData);
      char ch;
      if (CharOfKey(key, shift, ch)) {
        // With Alt the character goes to the active form as CM_DIALOGCHAR instead of being typed
        // into the control.
        if (!alt) SendChar(window, ch, keyData);
        else if (TCustomForm* form = Screen()->ActiveForm()) form->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(ch), keyData);
      }
    }
    // Looked up afresh because the key down may have moved the focus or changed the active form:
    // after Tab, the newly focused control gets the key up.
    if (TCustomForm* form = Screen()->ActiveForm()) {
      TWinControl* up = form->FocusedControl() ? form->FocusedControl() : form;
      up->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, key, keyData);
    }
  });
}

// Sends the bare character: no key down or up, no menu short cuts and no dialog keys.
void DispatchChar(char ch) {
  TWinControl* target = FocusTarget();
  HWND window = target->Handle();
  Dispatched(target, [&] { SendChar(window, ch, 0); });
}

}  // namespace

// ---------------------------------------------------------------- TInput

void TInput::KeyDown(Word key, TShiftState shift) { DispatchKeyStroke(key, shift); }

void TInput::KeyPress(char ch) { DispatchChar(ch); }

void TInput::TypeText(const AnsiString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    auto b = static_cast<Byte>(c);
    // Both bytes of a double-byte character go out as plain characters. The second may have the
    // value of an ASCII letter and must not be taken for a key stroke. A lead byte at the very end
    // of the text is sent alone.
    if (IsDBCSLeadByte(b) && i + 1 < text.size()) {
      DispatchChar(c);
      DispatchChar(text[++i]);
    } else if (c >= 'a' && c <= 'z') {
      // Turns the letter into its key code, "a" (97) into 65; CharOfKey turns it back into a small
      // letter because Shift is not set. The focus is looked up for each stroke, so a tab within
      // the text directs the rest to the next control.
      DispatchKeyStroke(static_cast<Word>(c - 32), {});
    } else if (c >= 'A' && c <= 'Z') {
      DispatchKeyStroke(static_cast<Word>(c), ssShift);
    } else if (c >= '0' && c <= '9') {
      DispatchKeyStroke(static_cast<Word>(c), {});
    } else if (c == ' ') {
      DispatchKeyStroke(VK_SPACE, {});
    } else if (c == '\r' || c == '\n') {
      // "\r\n" counts as one Enter.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      DispatchKeyStroke(VK_RETURN, {});
    } else if (c == '\t') {
      DispatchKeyStroke(VK_TAB, {});
    } else {
      DispatchChar(c);
    }
  }
}

void TInput::Click(TControl* control, int x, int y) {
  PrepareTarget(control);
  Dispatched(control, [&] { MouseClick(control, x, y); });
}

void TInput::DblClick(TControl* control) {
  PrepareTarget(control);
  // The middle of the client area. The messages below follow the order Windows uses for a double
  // click, so the control sees an ordinary click first.
  intptr_t pos = MakeLParam(control->ClientWidth() / 2, control->ClientHeight() / 2);
  Dispatched(control, [&] {
    control->Perform(WM_LBUTTONDOWN, 0, pos);
    control->Perform(WM_LBUTTONUP, 0, pos);
    control->Perform(WM_LBUTTONDBLCLK, 0, pos);
    control->Perform(WM_LBUTTONUP, 0, pos);
  });
}

void TInput::RightClick(TControl* control, int x, int y) {
  PrepareTarget(control);
  // A negative coordinate stands for the middle of the control in that direction.
  if (x < 0) x = control->ClientWidth() / 2;
  if (y < 0) y = control->ClientHeight() / 2;
  intptr_t pos = MakeLParam(x, y);
  Dispatched(control, [&] {
    control->Perform(WM_RBUTTONDOWN, 0, pos);
    control->Perform(WM_RBUTTONUP, 0, pos);
    TControl* owner = control;
    while (owner && !owner->PopupMenu()) owner = owner->Parent();
    TPopupMenu* menu = owner ? owner->PopupMenu() : nullptr;
    if (!menu || !menu->AutoPopup()) return;
    // Names the control that was clicked, even when the menu belongs to one of its parents.
    menu->SetPopupComponent(control);
    TPoint p = control->ClientToScreen({x, y});
    menu->Popup(p.X, p.Y);
  });
}

void TInput::Click(TMenuItem* item) {
  if (!item) throw EInputError("No menu item given");
  std::vector<TMenuItem*> path;
  // Climbs to the menu's root item, which has no parent and is left out. Inserting at the front
  // puts the outermost menu first, so Open inside File gives File, Open. One hidden or disabled
  // item on the way refuses the click.
  for (TMenuItem* i = item; i && i->Parent(); i = i->Parent()) {
    if (!i->Visible()) throw EInputError(NameOf(item) + " is not visible");
    if (!i->Enabled()) throw EInputError(NameOf(item) + " is disabled");
    path.insert(path.begin(), i);
  }
  TMenu* menu = item->GetParentMenu();
  // The form checks apply when the menu is owned by a form; other menus go straight to the click.
  if (auto* form = menu ? dynamic_cast<TCustomForm*>(menu->Owner()) : nullptr) {
    CheckNotBehindModal(form, item);
    if (dynamic_cast<TMainMenu*>(menu) && form->Menu() != menu)
      throw EInputError(NameOf(item) + " is in a menu that is not the form's menu");
  }
  // Opening each menu on the way runs its item's click (menus fill themselves there).
  Dispatched(item, [&] {
    for (TMenuItem* i : path) i->Click();
  });
}

void TInput::Focus(TWinControl* control) {
  TCustomForm* form = PrepareTarget(control);
  if (control != form && !control->CanFocus()) throw EInputError(NameOf(control) + " cannot take the focus");
  Dispatched(control, [&] { control->SetFocus(); });
}

void TInput::Choose(TControl* control, const AnsiString& item) {
  PrepareTarget(control);
  Dispatched(control, [&] {
    // Thrown inside the dispatch on purpose: Dispatched lets EInputError through, while exceptions
    // from the choice's handlers go to the application.
    if (!control->ChooseItem(item)) throw EInputError(NameOf(control) + " has no item \"" + item + "\"");
  });
}

void TInput::Hover(TControl* control) {
  PrepareTarget(control);
  Application()->ActivateHint(control);
}

void TInput::MouseMove(TControl* control, int x, int y) {
  PrepareTarget(control);
  Dispatched(control, [&] { control->Perform(WM_MOUSEMOVE, 0, MakeLParam(x, y)); });
}

void TInput::MouseWheel(TControl* control, int notches) {
  PrepareTarget(control);
  const TPoint centre = control->ClientToScreen({control->ClientWidth() / 2, control->ClientHeight() / 2});
  // One message is sent per notch, so -3 gives three messages of -WHEEL_DELTA and 0 gives none.
  // The step travels in the high word of wparam, and the position is in screen coordinates.
  const int step = notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA;
  const auto wparam = static_cast<uintptr_t>(MakeLParam(0, step));
  Dispatched(control, [&] {
    for (int k = 0; k < std::abs(notches); ++k) control->Perform(WM_MOUSEWHEEL, wparam, MakeLParam(centre.X, centre.Y));
  });
}

void TInput::Drag(TControl* source, TPoint from, TControl* target, TPoint to) {
  PrepareTarget(source);
  PrepareTarget(target);
  Dispatched(source, [&] {
    const intptr_t press = MakeLParam(from.X, from.Y);
    source->Perform(WM_LBUTTONDOWN, 0, press);
    // The press did not start a drag on the source, so it is ended by a release and the target
    // gets nothing.
    if (DragControl() != source) {
      source->Perform(WM_LBUTTONUP, 0, press);
      return;
    }
    DragTo(target, to);
    if (DragStarted()) DragDone(true);
    else source->Perform(WM_LBUTTONUP, 0, press);  // the mouse hardly moved: a click
  });
}

// Queuing checks nothing; the target is checked when the event runs. Targets are held as plain
// pointers, which is why Forget must remove the events of a destroyed one.
void TInput::QueueKeyDown(Word key, TShiftState shift) { queue_.push_back({kKey, key, shift, {}}); }
void TInput::QueueKeyPress(char ch) { queue_.push_back({kChar, 0, {}, AnsiString(1, ch)}); }
void TInput::QueueTypeText(const AnsiString& text) { queue_.push_back({kText, 0, {}, text}); }
void TInput::QueueClick(TControl* control, int x, int y) {
  queue_.push_back({kClick, 0, {}, {}, control, x, y});
}
void TInput::QueueClick(TMenuItem* item) { queue_.push_back({kMenu, 0, {}, {}, item}); }
void TInput::QueueFocus(TWinControl* control) { queue_.push_back({kFocus, 0, {}, {}, control}); }
void TInput::QueueChoose(TControl* control, const AnsiString& item) {
  queue_.push_back({kChoose, 0, {}, item, control});
}

bool TInput::ProcessNext() {
  if (queue_.empty()) return false;
  // Copied and removed before it runs, because its handler may open a modal form whose loop takes
  // the next event from this same queue.
  Event e = queue_.front();
  queue_.pop_front();
  Run(e);
  return true;
}

void TInput::ProcessQueue() {
  while (ProcessNext()) {
  }
}

void TInput::Run(const Event& e) {
  switch (e.kind) {
    case kKey: KeyDown(e.key, e.shift); break;
    // QueueKeyPress stores exactly one character, so text[0] exists. The casts below likewise rely
    // on each Queue method storing the target type that belongs to its kind.
    case kChar: KeyPress(e.text[0]); break;
    case kText: TypeText(e.text); break;
    case kClick: Click(static_cast<TControl*>(e.target), e.x, e.y); break;
    case kMenu: Click(static_cast<TMenuItem*>(e.target)); break;
    case kFocus: Focus(static_cast<TWinControl*>(e.target)); break;
    case kChoose: Choose(static_cast<TControl*>(e.target), e.text); break;
  }
}

void TInput::Forget(TComponent* target) {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Event& e) { return e.target == target; }),
               queue_.end());
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

TCustomForm* TApplication::CreateForm(const TMetaClass* formClass) {
  // The check makes the cast below valid.
  if (!formClass || !formClass->InheritsFrom(TCustomForm::StaticClass()))
    throw EInvalidOperation("CreateForm needs a form class");
  auto* form = static_cast<TCustomForm*>(formClass->Create(this));
  // The first form to finish construction becomes the main form. If its constructor calls
  // CreateForm itself, the inner form is finished earlier and takes that place.
  if (!mainForm_) mainForm_ = form;
  return form;
}

const AnsiString& TApplication::ExeName() const {
  static const AnsiString name = ExecutableFileName();
  return name;
}

void TApplication::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  // Counts the changes from off to on; setting the same value again returned above.
  if (v) ++hintWindowGeneration_;
  else hint_.clear();
}

// The hint of the control, or of its nearest parent that has one (only the short part, before "|").
void TApplication::ActivateHint(TControl* control) {
  // Cleared first, so no old hint remains when the new one is refused below. ShowHint is asked of
  // the control that supplied the hint text, which may be a parent.
  hint_.clear();
  while (control && control->Hint().empty()) control = control->Parent();
  if (!showHint_ || !control || !control->ShowHint()) return;
  AnsiString h = control->Hint();
  // "Save|Saves the file" gives "Save"; without a bar the whole text is kept.
  hint_ = h.substr(0, h.find('|'));
  if (OnShowHint) OnShowHint(hint_, control);
}

void TApplication::CancelHint() { hint_.clear(); }

bool TApplication::ProcessPosted() {
  if (posted_.empty()) return false;
  Posted p = posted_.front();
  // Removed before it is performed, since the handler may post or process messages itself. A
  // message whose window is gone is dropped but still counts as processed.
  posted_.pop_front();
  if (TWinControl* target = FindControl(p.window)) {
    try {
      target->Perform(p.msg.Msg, p.msg.WParam, p.msg.LParam);
    } catch (...) {
      HandleException(target);
    }
  }
  return true;
}

// Handles posted messages and waiting actions but leaves queued input alone. Painting comes after
// they have run out, and the loop repeats if painting posted something new.
void TApplication::ProcessMessages() {
  do {
    while (RunWaitingAction() || ProcessPosted()) {
    }
    PaintInvalidWindows();
  } while (!posted_.empty());
}

// Posted messages run before the next input, so the effects of one input settle before another
// arrives. False means that nothing is left to do, even if windows were painted just now.
bool TApplication::HandleMessage() {
  if (RunWaitingAction() || ProcessPosted()) return true;
  if (input_.ProcessNext()) return true;
  PaintInvalidWindows();
  return !posted_.empty();
}

void TApplication::Run() {
  while (!terminated_) {
    if (HandleMessage()) continue;
    // With nothing to do, the input pump may supply more; the loop ends when there is no pump or
    // it returns false.
    if (!pump_ || !pump_()) break;
  }
}

void TApplication::Post(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam) {
  posted_.push_back({window, {msg, wparam, lparam, 0}});
}

// Must be called inside a catch block, because it rethrows the current exception to find its type.
// EAbort ends silently and has to be caught ahead of Exception. Anything that matches none of the
// types leaves this method as an exception.
void TApplication::HandleException(TObject* sender) {
  try {
    throw;
  } catch (EAbort&) {
  } catch (Exception& e) {
    if (OnException) OnException(sender, e);
    else ShowException(e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    if (OnException) OnException(sender, wrapped);
    else ShowException(wrapped);
  }
}

void TApplication::ShowException(const Exception& e) {
  AnsiString msg = e.Message();
  // Adds a full stop when the last character sorts after ".", as letters and digits do: "File not
  // found" gets one, "Done." and "Stop!" stay as they are. The unsigned cast counts bytes from 128
  // up as such characters.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  TCustomForm* active = Screen()->ActiveForm();
  // The qualifier is needed because this method hides the free function of the same name.
  return xkv::MessageBox(active ? active->Handle() : 0, text, caption, flags);
}

void TApplication::RegisterModalDriver(const TMetaClass* formClass, TModalDriver driver) {
  // Registering a class again replaces its driver.
  drivers_[formClass] = std::move(driver);
}

void TApplication::UnregisterModalDriver(const TMetaClass* formClass) { drivers_.erase(formClass); }

// Walks up the class's ancestors, so a driver registered for a base class also serves its
// descendants, and the nearest one wins. The pointer refers into drivers_ and ends with the entry.
const TModalDriver* TApplication::FindDriver(const TMetaClass* cls) const {
  for (const TMetaClass* c = cls; c; c = c->ClassParent()) {
    auto it = drivers_.find(c);
    if (it != drivers_.end()) return &it->second;
  }
  return nullptr;
}

namespace {
AnsiString FormTitle(TCustomForm* form) {
  AnsiString s = form->ClassName();
  if (!form->Caption().empty()) s += " \"" + form->Caption() + "\"";
  return s;
}
}  // namespace

// The loop ends when the form's ModalResult is set (and its close is not refused), or as cancelled
// when the application terminates or a form below the loop waits to close (AfterModalLoopsAbove).
// Input comes from posted messages, queued input, the form class's modal driver, then the input
// pump; with none of them left it raises instead of waiting for ever.
void TApplication::RunModalLoop(TCustomForm* form) {
  HWND window = form->Handle();
  // Copied in advance, because the error about a freed form needs the name after the object is
  // gone.
  const AnsiString className = form->ClassName();
  // The number of modal loops already running below this one: 0 for the first modal form.
  const size_t depth = modalForms_.size();
  modalForms_.push_back(form);
  // Has to run on the normal way out and on the exception path; a form left on the stack would
  // make CheckNotBehindModal refuse input to other forms.
  auto leave = [&] { modalForms_.erase(std::find(modalForms_.begin(), modalForms_.end(), form)); };
  try {
    while (true) {
      // If a form at depth 1 waits to close, loops at depth 1 and above are cancelled here one
      // after another, while the loop at depth 0 goes on.
      if (terminated_ || depth >= CancelledDepth()) {
        form->SetModalResult(mrCancel);
        break;
      }
      if (form->ModalResult() != mrNone) {
        form->CloseModal();
        // Read again because a refused close leaves mrNone, and the loop then goes on.
        if (form->ModalResult() != mrNone) break;
      }
      if (!IsWindow(window)) throw EInvalidOperation(className + " was freed during its modal loop");
      if (HandleMessage()) continue;
      if (const TModalDriver* driver = FindDriver(form->ClassType())) {
        (*driver)(form);
        // The driver must have got something going: a result, a posted message, queued input or a
        // cancelled loop. Otherwise it would be called over and over without progress.
        if (form->ModalResult() == mrNone && depth < CancelledDepth() && posted_.empty() && !input_.HasQueued())
          throw EInputError("The modal driver of " + FormTitle(form) + " left it open without input");
        continue;
      }
      if (pump_ && pump_()) continue;
      throw EInputError("ShowModal of " + FormTitle(form) +
                        " has no input: no queued input, no modal driver for its class, and no input pump or "
                        "no more input from it");
    }
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

// The waiting entry lowers CancelledDepth, which ends the loops above the form; RunWaitingAction
// runs the action once none of them is left.
void TApplication::AfterModalLoopsAbove(TCustomForm* form, std::function<void()> action) {
  waiting_.push_back({form, std::move(action)});
}

size_t TApplication::CancelledDepth() const {
  // With nothing waiting, no loop reaches this depth, so none is cancelled. Otherwise the lowest
  // one counts: forms at depths 2 and 1 give 1.
  size_t depth = SIZE_MAX;
  for (const WaitingAction& w : waiting_) depth = std::min(depth, w.form->ModalDepth());
  return depth;
}

bool TApplication::RunWaitingAction() {
  auto due = std::find_if(waiting_.begin(), waiting_.end(), [this](const WaitingAction& w) {
    return !ModalLoopsAbove(w.form);
  });
  if (due == waiting_.end()) return false;
  // Taken out of the list before it runs: the action may add entries or destroy forms, which
  // changes waiting_ and would invalidate the iterator.
  std::function<void()> action = std::move(due->action);
  waiting_.erase(due);
  try {
    action();
  } catch (...) {
    HandleException(this);
  }
  return true;
}

void TApplication::FormDestroyed(TCustomForm* form) {
  // CancelledDepth and RunWaitingAction use the form of every entry, so entries of a destroyed
  // form have to go.
  std::erase_if(waiting_, [form](const WaitingAction& w) { return w.form == form; });
  if (mainForm_ == form) mainForm_ = nullptr;
  ControlDestroyed(form);
}

void TApplication::ControlDestroyed(TControl* control) { input_.Forget(control); }

// ---------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), hintFont_(new TFont), iconFont_(new TFont), menuFont_(new TFont) {}

TScreen::~TScreen() {
  hintFont_->Free();
  iconFont_->Free();
  menuFont_->Free();
}

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return forms_[index];
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->FocusedControl() : nullptr; }

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

// Clears the active form without sending CM_DEACTIVATE and without picking a successor.
void TScreen::RemoveForm(TCustomForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), form), zOrder_.end());
  if (activeForm_ == form) activeForm_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) {
  if (form) {
    // Brings the form to the top, the end of the list, even when it is already active.
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), form), zOrder_.end());
    zOrder_.push_back(form);
  }
  if (activeForm_ == form) return;
  TCustomForm* old = activeForm_;
  // While the old form handles CM_DEACTIVATE no form is active; the new one is in place before it
  // gets CM_ACTIVATE. A form being destroyed is not told.
  activeForm_ = nullptr;
  if (old && !old->HasState(csDestroying)) old->Perform(CM_DEACTIVATE);
  activeForm_ = form;
  if (form) form->Perform(CM_ACTIVATE);
}

TCustomForm* TScreen::NextActiveCandidate(TCustomForm* except) const {
  // Searches from the end, so the most recently activated form that is still visible comes first.
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it)
    if (*it != except && (*it)->Visible() && !(*it)->HasState(csDestroying)) return *it;
  return nullptr;
}

// ---------------------------------------------------------------- window functions

intptr_t SendMessage(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam) {
  TWinControl* target = FindControl(window);
  return target ? target->Perform(msg, wparam, lparam) : 0;
}

bool PostMessage(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam) {
  // Refuses unknown windows now; a window destroyed later is dealt with in ProcessPosted.
  if (!IsWindow(window)) return false;
  Application()->Post(window, msg, wparam, lparam);
  return true;
}

// An empty name matches every window, so two empty names give the first top-level window. Names
// are compared with SameText, which ignores case.
HWND FindWindow(const AnsiString& className, const AnsiString& windowName) {
  for (TWinControl* w : TopLevelWindows()) {
    if (!className.empty() && !SameText(w->WindowClassName(), className)) continue;
    if (!windowName.empty() && !SameText(w->Caption(), windowName)) continue;
    return w->Handle();
  }
  return 0;
}

// The desktop counts as a window although no control stands behind it.
bool IsWindow(HWND window) { return window == GetDesktopWindow() || FindControl(window) != nullptr; }

bool IsWindowVisible(HWND window) {
  TWinControl* w = FindControl(window);
  return w && w->Showing();
}

bool UpdateWindow(HWND window) {
  TWinControl* w = FindControl(window);
  if (!w) return window == GetDesktopWindow();
  // Paints at once instead of waiting for the idle step. The result tells whether the window
  // exists, not whether it was painted.
  if (w->NeedsPaint() && w->Showing()) w->Perform(WM_PAINT);
  return true;
}

// Falls back to the active form's window when no control has the focus, and to 0 when no form is
// active.
HWND GetFocus() {
  TWinControl* c = Screen()->ActiveControl();
  if (c) return c->Handle();
  return GetActiveWindow();
}

HWND GetActiveWindow() {
  TCustomForm* form = Screen()->ActiveForm();
  return form ? form->Handle() : 0;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

bool SetForegroundWindow(HWND window) {
  // An unknown handle gives nil and the cast keeps it nil, so it is refused just like a control
  // that is not a form.
  auto* form = dynamic_cast<TCustomForm*>(FindControl(window));
  if (!form || !form->Visible()) return false;
  Screen()->SetActiveForm(form);
  return true;
}

}  // namespace xkv
