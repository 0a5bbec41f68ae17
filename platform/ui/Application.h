// The application object (message queue, modal loops, exception display, hints), the screen
// (forms, active form and control), the injected input, and the window-message functions
// (SendMessage, PostMessage, FindWindow, ...).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/Forms.h"

namespace xkv {

class TMenuItem;

// An input request that cannot be carried out (a hidden or disabled target, a form behind a modal
// form, no active form): a script or test error, raised to the caller.
XKV_EXCEPTION(EInputError, EInvalidOperation);

// Injected input, dispatched as the platform does: menu short cuts, then dialog keys (Tab, arrows,
// Enter, Escape, unless the focused control wants them), then the form's KeyPreview handlers, then
// the focused control; a key set to 0 is swallowed. Exceptions raised by the handlers go to
// Application()->HandleException, as in a message loop; EInputError goes to the caller.
// The Queue... variants keep the input for the next modal loop (or ProcessQueue).
class TInput {
public:
  // A whole key stroke on the focused control: key down, the character it types (letters, digits,
  // Space, Enter, Escape, Backspace; Ctrl+letter gives a control character), key up.
  void KeyDown(Word key, TShiftState shift = {});
  // One character (WM_CHAR) to the focused control.
  void KeyPress(char ch);
  // Types the text: letters, digits, blanks and line ends as key strokes, other bytes (double-byte
  // characters included) as characters.
  void TypeText(const AnsiString& text);
  // A left click at a client point of the control (-1: its centre); focuses a control that takes
  // the focus on click, activates its form.
  void Click(TControl* control, int x = -1, int y = -1);
  void DblClick(TControl* control);
  // A right click: the mouse events, then the pop-up menu of the control (or of its nearest parent
  // with one) when it pops up automatically: OnPopup fires; an item is then run with Click(item).
  void RightClick(TControl* control, int x = -1, int y = -1);
  // Runs a menu item as a click on it would (the item must be visible and enabled).
  void Click(TMenuItem* item);
  // Gives the control the focus (EInputError when it cannot take it).
  void Focus(TWinControl* control);
  // Picks an item of a list-like control by its text as a click on it would (combo and list boxes,
  // radio groups, page controls and tab sets, tree and list views, grid cells as "col,row").
  void Choose(TControl* control, const AnsiString& item);
  // Rests the mouse on the control: the application shows its hint (Application()->Hint()).
  void Hover(TControl* control);
  // Moves the mouse onto a client point of the control (OnMouseMove).
  void MouseMove(TControl* control, int x, int y);
  // Turns the wheel over the control by Notches (positive away from the user, up; negative down),
  // one wheel step a notch, the mouse at the control's centre.
  void MouseWheel(TControl* control, int notches);
  // Presses the left button on a client point of the source, moves the mouse onto a client point of
  // the target and releases it there: a drag when the press begins one (DragMode, BeginDrag),
  // dropped when the target accepts it; otherwise a press and release on the source.
  void Drag(TControl* source, TPoint from, TControl* target, TPoint to);

  void QueueKeyDown(Word key, TShiftState shift = {});
  void QueueKeyPress(char ch);
  void QueueTypeText(const AnsiString& text);
  void QueueClick(TControl* control, int x = -1, int y = -1);
  void QueueClick(TMenuItem* item);
  void QueueFocus(TWinControl* control);
  void QueueChoose(TControl* control, const AnsiString& item);
  bool HasQueued() const { return !queue_.empty(); }
  size_t QueuedCount() const { return queue_.size(); }
  void ClearQueue() { queue_.clear(); }
  // Runs the oldest queued input; false when the queue is empty.
  bool ProcessNext();
  // Runs every queued input.
  void ProcessQueue();

  // Drops queued input aimed at a freed control or menu item.
  void Forget(TComponent* target);

private:
  enum Kind { kKey, kChar, kText, kClick, kMenu, kFocus, kChoose };
  struct Event {
    Kind kind;
    Word key = 0;
    TShiftState shift;
    AnsiString text;
    TComponent* target = nullptr;
    int x = -1, y = -1;
  };
  void Run(const Event& e);
  std::deque<Event> queue_;
};

using TExceptionEvent = TEvent<TObject*, Exception&>;
using TModalDriver = std::function<void(TCustomForm*)>;

class TApplication : public TComponent {
  XKV_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* form) { mainForm_ = form; }
  // Creates a form of the class owned by the application; the first becomes the main form.
  TCustomForm* CreateForm(const TMetaClass* formClass);
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  const AnsiString& ExeName() const;

  Integer HintPause() const { return hintPause_; }
  void SetHintPause(Integer v) { hintPause_ = v; }
  Integer HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(Integer v) { hintHidePause_ = v; }
  Integer HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(Integer v) { hintShortPause_ = v; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor v) { hintColor_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  // The hint of the control under the mouse; set by ActivateHint (the hint is shown at once).
  const AnsiString& Hint() const { return hint_; }
  void ActivateHint(TControl* control);
  void CancelHint();
  // Told of every hint shown (text, control).
  std::function<void(const AnsiString&, TControl*)> OnShowHint;
  // How many times the hint window was rebuilt (ShowHint switched on).
  int HintWindowGeneration() const { return hintWindowGeneration_; }

  // Processes every posted message, then paints the windows that need it.
  void ProcessMessages();
  // Processes one posted message, or else one queued input; false when there was nothing.
  bool HandleMessage();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }
  // Runs until Terminate: posted messages, queued input and the input pump.
  void Run();

  // Shows an exception as the platform does (a box with the message, the application's title,
  // OK and the stop icon); EAbort shows nothing. OnException replaces it when assigned.
  void HandleException(TObject* sender);
  void ShowException(const Exception& e);
  TExceptionEvent OnException;
  int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);

  TInput& Input() { return input_; }
  // ShowModal of a form of this class (or of a descendant without a driver of its own) calls the
  // driver when no posted message and no queued input is left.
  void RegisterModalDriver(const TMetaClass* formClass, TModalDriver driver);
  void UnregisterModalDriver(const TMetaClass* formClass);
  void ClearModalDrivers() { drivers_.clear(); }
  // Called by modal loops that have no driver: returns false when it has no more input.
  void SetInputPump(std::function<bool()> pump) { pump_ = std::move(pump); }
  // The forms in modal loops, innermost last.
  const std::vector<TCustomForm*>& ModalForms() const { return modalForms_; }
  // Runs the modal loop of a form that is shown and marked modal (used by ShowModal).
  void RunModalLoop(TCustomForm* form);
  // Whether modal loops run above the form's own handlers: loops started after its creation.
  bool ModalLoopsAbove(const TCustomForm* form) const { return modalForms_.size() > form->ModalDepth(); }
  // For closing or freeing a form while modal loops run above it: those loops end as cancelled (and
  // so does every modal loop started before the action has run); once they have returned, the
  // message loop runs the action. It is dropped when the form is freed before.
  void AfterModalLoopsAbove(TCustomForm* form, std::function<void()> action);

  // Messages posted to windows.
  void Post(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam);
  size_t PostedCount() const { return posted_.size(); }

  void FormDestroyed(TCustomForm* form);
  void ControlDestroyed(TControl* control);

private:
  const TModalDriver* FindDriver(const TMetaClass* cls) const;
  bool ProcessPosted();
  // Modal loops from this depth on end as cancelled: the lowest depth an action waits for.
  size_t CancelledDepth() const;
  // Runs one waiting action whose loops have all returned; false when there is none.
  bool RunWaitingAction();

  struct WaitingAction {
    TCustomForm* form;
    std::function<void()> action;
  };

  struct Posted {
    HWND window;
    TMessage msg;
  };
  TCustomForm* mainForm_ = nullptr;
  AnsiString title_;
  Integer hintPause_ = 500;
  Integer hintHidePause_ = 2500;
  Integer hintShortPause_ = 50;
  TColor hintColor_ = clInfoBk;
  bool showHint_ = true;
  AnsiString hint_;
  int hintWindowGeneration_ = 0;
  bool terminated_ = false;
  std::deque<Posted> posted_;
  TInput input_;
  std::map<const TMetaClass*, TModalDriver> drivers_;
  std::function<bool()> pump_;
  std::vector<TCustomForm*> modalForms_;
  std::deque<WaitingAction> waiting_;
};

class TScreen : public TComponent {
  XKV_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const;
  TCustomForm* ActiveForm() const { return activeForm_; }
  TCustomForm* ActiveCustomForm() const { return activeForm_; }
  // The focused control of the active form.
  TWinControl* ActiveControl() const;
  // Activates the form (deactivating the one before) and puts it in front; nil deactivates.
  void SetActiveForm(TCustomForm* form);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  int Width() const { return 1024; }
  int Height() const { return 768; }
  int PixelsPerInch() const { return ScreenPixelsPerInch; }
  TFont* HintFont() const { return hintFont_; }
  TFont* IconFont() const { return iconFont_; }
  TFont* MenuFont() const { return menuFont_; }

  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  // The visible form that was active most recently, other than `except`.
  TCustomForm* NextActiveCandidate(TCustomForm* except) const;

private:
  std::vector<TCustomForm*> forms_;
  std::vector<TCustomForm*> zOrder_;   // most recently activated last
  TCustomForm* activeForm_ = nullptr;
  TCursor cursor_ = crDefault;
  TFont* hintFont_;
  TFont* iconFont_;
  TFont* menuFont_;
};

TApplication* Application();
TScreen* Screen();

// Window messages.
intptr_t SendMessage(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam);
bool PostMessage(HWND window, UINT msg, uintptr_t wparam, intptr_t lparam);
// A top-level window by class name and caption, without letter case; an empty text matches any.
HWND FindWindow(const AnsiString& className, const AnsiString& windowName = {});
bool IsWindow(HWND window);
bool IsWindowVisible(HWND window);
// Paints the window now when it needs painting.
bool UpdateWindow(HWND window);
HWND GetDesktopWindow();
// The window with the keyboard focus, and the active top-level window.
HWND GetFocus();
HWND GetActiveWindow();
// Shows, activates or brings a window forward.
bool SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

}  // namespace xkv
