// TCustomForm and TForm.
#include "platform/ui/Forms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace xkv {

namespace {

// Frame width and caption height of each border style.
struct BorderMetrics {
  // Thickness of one edge; ClientRect takes it off twice in each direction.
  int Frame;
  int Caption;
};
// Indexed directly by TFormBorderStyle, so the rows must keep that enum's order, and a new style
// needs a row here. For example, bsSizeable has the value 2 and picks {4, 19}.
constexpr BorderMetrics kBorders[] = {{0, 0}, {3, 19}, {4, 19}, {3, 19}, {3, 15}, {4, 15}};
constexpr int kMenuBarHeight = 19;

const char* const kCloseActionNames[] = {"caNone", "caHide", "caFree", "caMinimize"};

}  // namespace

// Ties window messages to the private handlers and publishes properties and events by name. Each
// list of value names follows the order of its enum in Forms.h, so reordering or inserting an
// enumerator means changing the list as well.
XKV_DEFINE_CLASS(TCustomForm, TWinControl,
                 MessageHandler(meta, WM_CLOSE, &TCustomForm::WMClose);
                 MessageHandler(meta, CM_RELEASE, &TCustomForm::CMRelease);
                 MessageHandler(meta, CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged);
                 MessageHandler(meta, CM_DIALOGKEY, &TCustomForm::CMDialogKey);
                 MessageHandler(meta, WM_NEXTDLGCTL, &TCustomForm::WMNextDlgCtl);
                 MessageHandler(meta, CM_ACTIVATE, &TCustomForm::CMActivate);
                 MessageHandler(meta, CM_DEACTIVATE, &TCustomForm::CMDeactivate);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
                     .Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
                     .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
                     .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
                               {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                               "TPosition")
                     .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
                               {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, "TFormStyle")
                     .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                               {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
                               "TFormBorderStyle")
                     .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
                               {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, "TBorderIcons")
                     .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState,
                               {"wsNormal", "wsMinimized", "wsMaximized"}, "TWindowState")
                     .Property("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult)
                     .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
                     .Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu)
                     .Event("OnCreate", &TCustomForm::OnCreate)
                     .Event("OnShow", &TCustomForm::OnShow)
                     .Event("OnHide", &TCustomForm::OnHide)
                     .Event("OnClose", &TCustomForm::OnClose)
                     .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
                     .Event("OnDestroy", &TCustomForm::OnDestroy)
                     .Event("OnActivate", &TCustomForm::OnActivate)
                     .Event("OnDeactivate", &TCustomForm::OnDeactivate)
                     .Event("OnPaint", &TCustomForm::OnPaint)
                     .Event("OnResize", &TControl::OnResize)
                     .Event("OnKeyDown", &TWinControl::OnKeyDown)
                     .Event("OnKeyPress", &TWinControl::OnKeyPress)
                     .Event("OnKeyUp", &TWinControl::OnKeyUp))
XKV_DEFINE_CLASS(TForm, TCustomForm)
XKV_DEFINE_CLASS(TScrollBox, TWinControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishClickEvents(meta);
                 PublishMouseEvents(meta);)

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 185, 41);
}

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), modalDepth_(Application()->ModalForms().size()), canvas_(new TCanvas) {
  // Both flags stay set while derived constructors build the form. During that time csLoading
  // keeps IsTopLevelShowing false and lets SetActiveControl accept a control that cannot take the
  // focus yet.
  SetState(csLoading);
  SetState(csReading);
  SetVisible(false);
  SetParentFont(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  canvas_->Free();
  Screen()->RemoveForm(this);
  Application()->FormDestroyed(this);
}

// Runs once the most derived constructor has finished. Components are loaded before the form
// itself, and OnCreate comes after both, so its handler sees a complete, aligned form. The loading
// loop reads the list size on each pass, which keeps it valid if a Loaded call adds components.
void TCustomForm::AfterConstruction() {
  inherited::AfterConstruction();
  ClearState(csReading);
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->ClearState(csReading);
  // Everything the form resource created has been set up: finish loading, then OnCreate.
  for (size_t i = 0; i < ComponentList().size(); ++i)
    if (ComponentList()[i]->HasState(csLoading)) ComponentList()[i]->Loaded();
  Loaded();
  Realign();
  DoCreate();
  // Reached only when OnCreate returned normally. If it threw, fsCreating stays set and
  // BeforeDestruction skips OnDestroy.
  formState_.Exclude(fsCreating);
  UpdateShowingTree();
}

// The order matters: the form is marked as being destroyed first, OnDestroy runs next while the
// components still exist, and activation passes to another form before the inherited teardown.
void TCustomForm::BeforeDestruction() {
  Destroying();
  // A form whose creation failed is torn down without OnDestroy, as the original does.
  if (!formState_.Contains(fsCreating)) DoDestroy();
  if (Active()) Screen()->SetActiveForm(Screen()->NextActiveCandidate(this));
  inherited::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// An exception from the handler is reported here and goes no further, so the destruction that
// called this method can continue.
void TCustomForm::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// CMShowingChanged holds fsShowing set around OnShow and OnHide, so a handler that changes Visible
// there gets this exception instead of starting a nested show or hide.
void TCustomForm::VisibleChanging() {
  if (formState_.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
}

// A form shows once its resource is loaded (a resource that makes it visible shows it after OnCreate).
bool TCustomForm::IsTopLevelShowing() const { return Visible() && !HasState(csLoading); }

void TCustomForm::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Caption = Caption();
}

AnsiString TCustomForm::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (Visible()) s += " visible";
  if (formState_.Contains(fsModal)) s += " modal";
  if (Active()) s += " active";
  if (windowState_ == wsMinimized) s += " minimized";
  if (windowState_ == wsMaximized) s += " maximized";
  return s;
}

// Drops pointers to a component that is going away. Menus and controls owned elsewhere are
// reported too, because SetMenu, SetActiveControl and SetFocusedControl ask for it with
// FreeNotification.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == menu_) menu_ = nullptr;
  if (component == activeControl_) activeControl_ = nullptr;
  if (component == focusedControl_) focusedControl_ = nullptr;
}

// ---------------------------------------------------------------- showing

void TCustomForm::Show() {
  SetVisible(true);
  // Needed for a form that is already visible, where setting Visible again changes nothing but the
  // form should still become active.
  BringToFront();
}

// Fires OnShow or OnHide after the showing state has changed. An exception from the handler is
// reported and does not stop the rest, so the form is still placed and activated, or still gives
// up activation. Every path clears fsShowing; left set, it would make VisibleChanging reject later
// changes.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (Showing()) {
    formState_.Include(fsShowing);
    try {
      DoShow();
    } catch (...) {
      formState_.Exclude(fsShowing);
      Application()->HandleException(this);
    }
    formState_.Exclude(fsShowing);
    // Comes after OnShow so that a size set by the handler counts when the form is centred.
    PlaceOnScreen();
    Invalidate();
    Screen()->SetActiveForm(this);
  } else {
    formState_.Include(fsShowing);
    try {
      DoHide();
    } catch (...) {
      formState_.Exclude(fsShowing);
      Application()->HandleException(this);
    }
    formState_.Exclude(fsShowing);
    if (Active()) Screen()->SetActiveForm(Screen()->NextActiveCandidate(this));
  }
}

// Centres on the screen for the two screen positions, and also for the two form-relative ones when
// there is no main form. A form 320 wide on a screen 1024 wide gets Left (1024 - 320) / 2 = 352.
// Other positions leave the bounds alone.
void TCustomForm::PlaceOnScreen() {
  bool centre = position_ == poScreenCenter || position_ == poDesktopCenter ||
                ((position_ == poMainFormCenter || position_ == poOwnerFormCenter) && !Application()->MainForm());
  if (centre) {
    SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(), Height());
    return;
  }
  // The cast gives null when the owner is not a form, and the form then keeps its bounds. Over a
  // form with Left 100 and Width 500, a form 320 wide lands at 100 + 90 = 190.
  auto* over = position_ == poMainFormCenter ? Application()->MainForm()
                                             : dynamic_cast<TCustomForm*>(Owner());
  if ((position_ == poMainFormCenter || position_ == poOwnerFormCenter) && over && over != this)
    SetBounds(over->Left() + (over->Width() - Width()) / 2, over->Top() + (over->Height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::BringToFront() {
  // The csDestroying test keeps a form that is being torn down from becoming active again.
  if (Visible() && !HasState(csDestroying)) Screen()->SetActiveForm(this);
}

void TCustomForm::SetWindowState(TWindowState v) { windowState_ = v; }

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu_ == menu) return;
  menu_ = menu;
  if (menu) menu->FreeNotification(this);
  // A menu bar takes height from ClientRect, so aligned controls must be laid out again when one
  // appears or goes.
  Realign();
}

// Works from the outer size. At 320 by 240 with bsSizeable and no menu, the client area is 320 - 8
// = 312 by 240 - 8 - 19 = 213; a menu lowers the height to 194. Sizes smaller than the frame give
// 0, never a negative extent.
TRect TCustomForm::ClientRect() const {
  const BorderMetrics& b = kBorders[borderStyle_];
  int top = b.Caption + (menu_ ? kMenuBarHeight : 0);
  return {0, 0, std::max(Width() - 2 * b.Frame, 0), std::max(Height() - 2 * b.Frame - top, 0)};
}

// ---------------------------------------------------------------- closing

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // A modal form is not closed here: setting a result is enough to end its loop, and a result that
  // is already set is kept.
  if (formState_.Contains(fsModal)) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  // The deferred call starts Close from the beginning, so OnCloseQuery and OnClose run once the
  // loops above have returned, not now.
  if (Application()->ModalLoopsAbove(this)) return Application()->AfterModalLoopsAbove(this, [this] { Close(); });
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Tested before the switch, so for the main form any action except caNone ends the application,
  // even the default caHide.
  if (Application()->MainForm() == this) {
    Application()->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
  }
}

// Decides whether a modal form may end with its current result. The action starts as caNone, so a
// refusal by CloseQuery and a caNone from OnClose take the same path: the result goes back to
// mrNone and the form stays modal. An exception also counts as a refusal. Hiding is left to
// ShowModal, which does it after the loop.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone) modalResult_ = mrNone;
    if (action == caFree) Release();
  } catch (...) {
    modalResult_ = mrNone;
    Application()->HandleException(this);
  }
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::CMRelease(TMessage&) {
  // Freeing waits for the modal loops above, whose callers may still be running code of this form.
  // Nothing may touch the object after Free.
  if (Application()->ModalLoopsAbove(this)) return Application()->AfterModalLoopsAbove(this, [this] { Free(); });
  Free();
}

// Blocks until the modal loop returns, then hides the form and gives back its result. The form
// must start hidden, enabled and not already modal. If showing or the loop throws, the modal flag
// is removed and the form hidden before the exception travels on.
int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  formState_.Include(fsModal);
  TCustomForm* previous = Screen()->ActiveForm();
  try {
    Show();
    // Clears a result left from an earlier run, which would otherwise end the new loop at once. It
    // follows Show, so a result set in OnShow is discarded too.
    modalResult_ = mrNone;
    Application()->RunModalLoop(this);
  } catch (...) {
    formState_.Exclude(fsModal);
    if (!HasState(csDestroying)) Hide();
    throw;
  }
  formState_.Exclude(fsModal);
  Hide();
  // Gives activation back to the form that had it before, unless that form has been hidden in the
  // meantime.
  if (previous && previous != this && previous->Visible()) Screen()->SetActiveForm(previous);
  return modalResult_;
}

// ---------------------------------------------------------------- focus

bool TCustomForm::Active() const { return Screen()->ActiveForm() == this; }

// A null focusedControl_ means that the form itself holds the focus, not one of its controls.
bool TCustomForm::Focused() const { return Active() && !focusedControl_; }

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetFocus() {
  if (Active()) return;
  if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  Screen()->SetActiveForm(this);
}

// Records the control and moves the focus only if the form is loaded and active; otherwise
// CMActivate applies the choice later. A control that is already recorded is still processed when
// the active form's focus is elsewhere. The form itself and controls of other forms are rejected
// even while loading.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (activeControl_ == control && (!Active() || focusedControl_ == control)) return;
  if (control && (control == this || GetParentForm(control) != this ||
                  (!HasState(csLoading) && !control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  activeControl_ = control;
  if (control) control->FreeNotification(this);
  if (HasState(csLoading) || !Active()) return;
  try {
    SetWindowFocus();
  } catch (...) {
    activeControl_ = focusedControl_;  // the focus stayed where it was
    throw;
  }
}

void TCustomForm::FocusControl(TWinControl* control) {
  bool wasActive = Active();
  // Recorded before the form is activated, so that activation puts the focus straight on this
  // control and not first on the previous one.
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

// Takes the focus off a control without sending CM_EXIT. When the control is being removed, the
// focus passes to its parent; if that parent is the form, the next line turns it into null, the
// form's own mark for having the focus itself.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (removing && control->ContainsControl(focusedControl_)) focusedControl_ = control->Parent();
  if (focusedControl_ == this) focusedControl_ = nullptr;
  if (control->ContainsControl(activeControl_)) activeControl_ = nullptr;
}

void TCustomForm::SetWindowFocus() {
  TWinControl* target = activeControl_;
  // The control may have been hidden or disabled since it was recorded; the focus then goes to the
  // form itself.
  if (target && !target->CanFocus()) target = nullptr;
  SetFocusedControl(target);
}

// Moves the focus: CM_EXIT up from the old control to the common parent, then CM_ENTER down to
// the new one. An exception from an exit handler leaves the focus where it was.
void TCustomForm::SetFocusedControl(TWinControl* control) {
  // Suppose the focus moves from an edit in panel A to one in panel B. CM_EXIT goes to the old
  // edit and then to A; CM_ENTER goes to B and then to the new edit. Within a single panel, that
  // panel contains both controls, so only the two edits are told.
  TWinControl* old = focusedControl_;
  if (old == control) return;
  for (TWinControl* c = old; c && c != this && !c->ContainsControl(control);) {
    // Read before the handler runs, because the handler may move the control to another parent.
    TWinControl* parent = c->Parent();
    c->Perform(CM_EXIT);
    if (focusedControl_ != old) return;  // an exit handler moved the focus itself
    c = parent;
  }
  // Changed between the two phases: exit handlers still see the old control as focused, and enter
  // handlers already see the new one.
  focusedControl_ = control;
  if (control) {
    control->FreeNotification(this);
    activeControl_ = control;
  }
  std::vector<TWinControl*> chain;
  // Collected from the control upwards and replayed in reverse, so a container is entered before
  // what it contains.
  for (TWinControl* c = control; c && c != this && !c->ContainsControl(old); c = c->Parent()) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->Perform(CM_ENTER);
    if (focusedControl_ != control) return;  // an enter handler moved the focus on
  }
}

// Picks a first control if none is recorded. OnActivate runs before the focus is set, so an
// ActiveControl chosen in that handler is the one that gets it.
void TCustomForm::CMActivate(TMessage&) {
  formState_.Include(fsActivated);
  if (!activeControl_) {
    TWinControl* first = FindNextControl(nullptr, true, true, false);
    if (first) activeControl_ = first;
  }
  Activate();
  SetWindowFocus();
}

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

// Tab moves through the form's controls, backwards with Shift. Arrow keys move only among the
// controls of the active control's parent, Right and Down going forward. Keys pressed with Alt,
// Ctrl+Tab and other keys go to the inherited handler. An arrow key without an active control
// leaves Result as it was.
void TCustomForm::CMDialogKey(TMessage& msg) {
  TShiftState shift = GetShiftState();
  if (!shift.Contains(ssAlt)) {
    Word key = static_cast<Word>(msg.WParam);
    if (key == VK_TAB && !shift.Contains(ssCtrl)) {
      SelectNext(activeControl_, !shift.Contains(ssShift), true);
      msg.Result = 1;
      return;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      if (activeControl_ && activeControl_->Parent()) {
        activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
        msg.Result = 1;
      }
      return;
    }
  }
  InheritedMessage(StaticClass(), msg);
}

void TCustomForm::WMNextDlgCtl(TMessage& msg) {
  // A nonzero low word of LParam means that WParam is the handle of the control to focus.
  // Otherwise WParam gives the direction: 0 is forward, anything else backward.
  if (msg.LParam & 0xFFFF) {
    if (TWinControl* c = FindControl(static_cast<HWND>(msg.WParam))) c->SetFocus();
    return;
  }
  SelectNext(activeControl_, msg.WParam == 0, true);
}

bool TCustomForm::IsShortCut(Word key, TShiftState shift) { return menu_ && menu_->IsShortCut(key, shift); }

AnsiString DescribeForm(const TCustomForm* form) {
  AnsiString s = DescribeTree(form);
  if (form->Menu()) s += form->Menu()->Describe();
  return s;
}

}  // namespace xkv
