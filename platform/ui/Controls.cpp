// TControl, TWinControl, the handle table and the per-class message handlers.
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

// ---------------------------------------------------------------- message handlers by class

namespace {

// Keyed first by class, then by message number, so a class lists just the messages it handles
// itself. As a function-local static the table is built on first use, which lets registrations run
// during static initialization in any order.
std::map<const TMetaClass*, std::map<UINT, TMessageHandler>>& HandlerTable() {
  static std::map<const TMetaClass*, std::map<UINT, TMessageHandler>> table;
  return table;
}

// Climbs from cls through its ancestors and returns the first match, so a subclass's handler hides
// an inherited one for the same message. The pointer leads into a std::map node, which stays put
// when other handlers are registered later.
const TMessageHandler* FindHandler(const TMetaClass* cls, UINT msg) {
  auto& table = HandlerTable();
  for (const TMetaClass* c = cls; c; c = c->ClassParent()) {
    auto it = table.find(c);
    if (it == table.end()) continue;
    auto h = it->second.find(msg);
    if (h != it->second.end()) return &h->second;
  }
  return nullptr;
}

// ---------------------------------------------------------------- handle table

constexpr HWND kDesktopWindow = 0x00010010;
// CreateHandle steps this by 4: the first window gets 0x00010020, the next 0x00010024. Numbers are
// not handed back by DestroyHandle, so a stale handle finds nothing instead of another control.
HWND nextHandle = 0x00010020;

// Holds a control from CreateHandle until DestroyHandle and does not own it. Being ordered by
// handle, it yields the windows in the order their handles were created.
std::map<HWND, TWinControl*>& Handles() {
  static std::map<HWND, TWinControl*> handles;
  return handles;
}

// True just while TWinControl::DefaultHandler moves the focus for a left press, so that code
// called from SetFocus can tell a click from a keyboard move.
bool focusingByMouse = false;

TShiftState& KeyboardShift() {
  static TShiftState state;
  return state;
}

// Keeps the low 16 bits of each value: (-1, 2) packs to 0x0002FFFF, and LoWord turns the 0xFFFF
// back into -1. Anything beyond 16 bits is cut off.
intptr_t MakeLParam(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<unsigned>(lo) & 0xFFFF) | ((static_cast<unsigned>(hi) & 0xFFFF) << 16));
}

// The screen point of the last mouse press: where a drag starts from.
TPoint& PressPoint() {
  static TPoint point;
  return point;
}

// The drag under way. A pending drag (not yet started) starts once the mouse moves Threshold pixels
// from Start; Target is the control last under the mouse, Point the mouse there, Accepted its answer.
struct TDragInfo {
  // A non-null Source is what marks a drag as pending or under way. BeforeDestruction clears it
  // when the control goes away.
  TControl* Source = nullptr;
  bool Started = false;
  int Threshold = 5;
  TPoint Start;
  TControl* Target = nullptr;
  TPoint Point;
  bool Accepted = false;
};

// One drag is shared by all controls. Assigning {} to it ends the drag and also puts Threshold
// back to 5.
TDragInfo& CurrentDrag() {
  static TDragInfo drag;
  return drag;
}

}  // namespace

// Registering the same class and message again replaces the earlier handler.
void RegisterMessageHandler(const TMetaClass& meta, UINT msg, TMessageHandler handler) {
  HandlerTable()[&meta][msg] = std::move(handler);
}

bool FocusingByMouse() { return focusingByMouse; }

TShiftState GetShiftState() { return KeyboardShift(); }
void SetShiftState(TShiftState state) { KeyboardShift() = state; }

// Takes the shared shift state and adds Alt from the message's own key data, leaving the shared
// state unchanged.
TShiftState KeyDataToShiftState(intptr_t keyData) {
  TShiftState s = KeyboardShift();
  if (keyData & KF_ALTDOWN_BIT) s.Include(ssAlt);
  return s;
}

HWND GetDesktopWindow() { return kDesktopWindow; }

// Returns null for a handle that has been destroyed, and also for the desktop handle, which is
// never entered in the table.
TWinControl* FindControl(HWND handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

// A control counts as top level when it has a handle and no parent. The result is a snapshot of
// plain pointers, so it must not be kept across code that can free windows.
std::vector<TWinControl*> TopLevelWindows() {
  std::vector<TWinControl*> out;
  for (auto& [h, c] : Handles())
    if (!c->Parent()) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------- registration helpers

void PublishControlBasics(TMetaClass& meta) {
  // The Publish helpers are separate from the handler registration below, so registering TControl
  // does not by itself publish these properties; a class gets those whose helper is called with
  // its metaclass.
  meta.Property("Left", &TControl::Left, &TControl::SetLeft)
      .Property("Top", &TControl::Top, &TControl::SetTop)
      .Property("Width", &TControl::Width, &TControl::SetWidth)
      .Property("Height", &TControl::Height, &TControl::SetHeight)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
      .Property("Hint", &TControl::Hint, &TControl::SetHint)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Property("Align", &TControl::Align, &TControl::SetAlign,
                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, "TAlign")
      .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, {}, "TCursor")
      .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
      .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
}

void PublishColorAndFont(TMetaClass& meta) {
  meta.Property("Color", &TControl::Color, &TControl::SetColor, {}, "TColor")
      .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
      .Property("Font", &TControl::Font, &TControl::SetFont)
      .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
}

void PublishCtl3D(TMetaClass& meta) {
  meta.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D)
      .Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D);
}

void PublishCaption(TMetaClass& meta) { meta.Property("Caption", &TControl::Caption, &TControl::SetCaption); }
void PublishText(TMetaClass& meta) { meta.Property("Text", &TControl::Text, &TControl::SetText); }

void PublishClickEvents(TMetaClass& meta) {
  meta.Event("OnClick", &TControl::OnClick).Event("OnDblClick", &TControl::OnDblClick);
}

void PublishMouseEvents(TMetaClass& meta) {
  meta.Event("OnMouseDown", &TControl::OnMouseDown)
      .Event("OnMouseUp", &TControl::OnMouseUp)
      .Event("OnMouseMove", &TControl::OnMouseMove)
      .Event("OnMouseWheel", &TControl::OnMouseWheel);
}

void PublishDragEvents(TMetaClass& meta) {
  meta.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, {"dmManual", "dmAutomatic"}, "TDragMode")
      .Event("OnDragOver", &TControl::OnDragOver)
      .Event("OnDragDrop", &TControl::OnDragDrop)
      .Event("OnEndDrag", &TControl::OnEndDrag);
}

void PublishFocusAndKeys(TMetaClass& meta) {
  meta.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
      .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
      .Event("OnEnter", &TWinControl::OnEnter)
      .Event("OnExit", &TWinControl::OnExit)
      .Event("OnKeyDown", &TWinControl::OnKeyDown)
      .Event("OnKeyPress", &TWinControl::OnKeyPress)
      .Event("OnKeyUp", &TWinControl::OnKeyUp);
}

// The three buttons share one press and one release handler, which tell them apart again through
// ButtonOf. Entries made here also serve descendants, unless a class nearer to the control
// registers the same message, as TWinControl does for WM_PAINT.
XKV_DEFINE_CLASS(TControl, TComponent,
                 MessageHandler(meta, WM_LBUTTONDOWN, &TControl::WMMouseDown);
                 MessageHandler(meta, WM_RBUTTONDOWN, &TControl::WMMouseDown);
                 MessageHandler(meta, WM_MBUTTONDOWN, &TControl::WMMouseDown);
                 MessageHandler(meta, WM_LBUTTONUP, &TControl::WMMouseUp);
                 MessageHandler(meta, WM_RBUTTONUP, &TControl::WMMouseUp);
                 MessageHandler(meta, WM_MBUTTONUP, &TControl::WMMouseUp);
                 MessageHandler(meta, WM_MOUSEMOVE, &TControl::WMMouseMove);
                 MessageHandler(meta, WM_MOUSEWHEEL, &TControl::WMMouseWheel);
                 MessageHandler(meta, WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk);
                 MessageHandler(meta, CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
                 MessageHandler(meta, CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged);
                 MessageHandler(meta, CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged);
                 MessageHandler(meta, WM_PAINT, &TControl::WMPaint))

XKV_DEFINE_CLASS(TWinControl, TControl,
                 MessageHandler(meta, WM_KEYDOWN, &TWinControl::WMKeyDown);
                 MessageHandler(meta, WM_SYSKEYDOWN, &TWinControl::WMKeyDown);
                 MessageHandler(meta, WM_CHAR, &TWinControl::WMChar);
                 MessageHandler(meta, WM_KEYUP, &TWinControl::WMKeyUp);
                 MessageHandler(meta, WM_SYSKEYUP, &TWinControl::WMKeyUp);
                 MessageHandler(meta, WM_GETDLGCODE, &TWinControl::WMGetDlgCode);
                 MessageHandler(meta, WM_SIZE, &TWinControl::WMSize);
                 MessageHandler(meta, CM_ENTER, &TWinControl::CMEnter);
                 MessageHandler(meta, CM_EXIT, &TWinControl::CMExit);
                 MessageHandler(meta, CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged);
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged);
                 MessageHandler(meta, CM_FONTCHANGED, &TWinControl::CMFontChanged);
                 MessageHandler(meta, CM_COLORCHANGED, &TWinControl::CMColorChanged);
                 MessageHandler(meta, CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged);
                 MessageHandler(meta, CM_DIALOGKEY, &TWinControl::CMDialogKey);
                 MessageHandler(meta, CM_DIALOGCHAR, &TWinControl::CMDialogChar);
                 MessageHandler(meta, CM_PARENTCTL3DCHANGED, &TWinControl::CMParentCtl3DChanged);
                 MessageHandler(meta, WM_PAINT, &TWinControl::WMPaint))

XKV_DEFINE_CLASS(TCustomControl, TWinControl)
XKV_DEFINE_CLASS(THintWindow, TCustomControl)
XKV_DEFINE_CLASS(TGraphicControl, TControl)

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont) {
  // Perform calls this member instead of WndProc directly, so whatever is assigned to it later
  // sees each performed message first and decides whether to pass it on.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  // Changes made inside the font object, not just through SetFont, thereby reach FontChanged and
  // end the following of the parent's font.
  font_->OnChange = Bind(this, &TControl::FontChanged);
  // A control created for an owner that is still loading counts as loading too, which holds back
  // realigning and Resize until Loaded.
  if (owner && owner->HasState(csLoading)) SetState(csLoading);
}

TControl::~TControl() { font_->Free(); }

void TControl::BeforeDestruction() {
  Destroying();
  inherited::BeforeDestruction();
  // Losing the source cancels the drag. Losing the target only forgets it, so the drag goes on and
  // the next DragTo enters a new target without sending a leave to the freed one.
  TDragInfo& drag = CurrentDrag();
  if (drag.Source == this) drag = {};
  if (drag.Target == this) drag.Target = nullptr;
  // Takes the control out of the parent's child and tab lists, which hold plain pointers and would
  // otherwise dangle.
  if (parent_) parent_->RemoveControl(this);
  Application()->ControlDestroyed(this);
}

void TControl::Loaded() {
  inherited::Loaded();
  // SetBounds and SetAlign skip the parent's realignment during loading, so it is caught up here.
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // SetPopupMenu asks the menu for a free notification; this is where it arrives, and the pointer
  // is dropped before it can dangle.
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// Passing null just detaches the control. The old parent lets go before the new one takes over,
// because InsertControl sets parent_ without looking at its earlier value.
void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool moved = left != left_ || top != top_;
  bool sized = width != width_ || height != height_;
  // The fields are stored before any message goes out, so handlers already read the new bounds.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  auto* win = dynamic_cast<TWinControl*>(this);
  if (win) {
    // A windowed control hears of the change by message, and only once it has a handle; WMSize
    // then realigns its children and calls Resize. A control without a window calls Resize itself.
    if (win->HandleAllocated()) {
      if (moved) Perform(WM_MOVE, 0, MakeLParam(left, top));
      if (sized) Perform(WM_SIZE, 0, MakeLParam(width, height));
    }
  } else if (sized && !HasState(csLoading)) {
    Resize();
  }
  // An aligned control that moves or resizes itself is put back in place by its parent. When the
  // parent is the caller, from AlignControls, its aligning_ flag makes this call return at once,
  // which stops the recursion.
  if (parent_ && align_ != alNone && !HasState(csLoading)) parent_->Realign();
  Invalidate();
}

// Adds up the positions of the ancestors, then steps past the control's own frame. The side
// borders are taken as equal and the rest of the height difference as lying on top: for bounds of
// 100 x 100 and a client area of 96 x 76 the border is 2, so X grows by 2 and Y by 100 - 76 - 2 =
// 22.
TPoint TControl::ClientOrigin() const {
  TPoint p{left_, top_};
  if (parent_) {
    TPoint o = parent_->ClientOrigin();
    p.X += o.X;
    p.Y += o.Y;
  }
  TRect client = ClientRect();
  int border = (width_ - client.Width()) / 2;
  p.X += border;
  p.Y += height_ - client.Height() - border;
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  // Runs while visible_ still has its old value; CM_VISIBLECHANGED follows with the new one.
  VisibleChanging();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  // AlignControls leaves out hidden controls, so the siblings take over the space or give it back.
  if (parent_ && align_ != alNone) parent_->Realign();
  Invalidate();
}

// A control without a window keeps no showing state of its own: it asks its parent, whose Showing
// returns the value kept by UpdateShowingTree.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

void TControl::SetText(const AnsiString& v) {
  if (GetText() == v) return;
  StoreText(v);
  Perform(CM_TEXTCHANGED);
  Invalidate();
}

void TControl::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  // A colour set directly ends the following of the parent's colour.
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
  Invalidate();
}

void TControl::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

// Arrives when the control gets a parent, when the parent's colour changes and when ParentColor is
// switched on. It writes color_ directly, since SetColor would clear parentColor_. The
// CM_COLORCHANGED it sends makes a windowed control tell its own children, so a change runs down
// the tree until it meets controls with their own colour.
void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor_ || !parent_) return;
  color_ = parent_->Color();
  Perform(CM_COLORCHANGED);
  Invalidate();
}

// Called for each change the font reports, including the copy made in CMParentFontChanged, which
// therefore has to set parentFont_ again afterwards.
void TControl::FontChanged(TObject*) {
  parentFont_ = false;
  Perform(CM_FONTCHANGED);
  Invalidate();
}

void TControl::SetParentFont(bool v) {
  if (parentFont_ == v) return;
  parentFont_ = v;
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::CMParentFontChanged(TMessage&) {
  if (!parentFont_ || !parent_) return;
  // The copy fires the font's OnChange, so FontChanged sends CM_FONTCHANGED and a windowed control
  // passes the font on to its children from there.
  font_->Assign(parent_->Font());
  parentFont_ = true;  // the copy keeps following the parent
}

void TControl::SetShowHint(bool v) {
  // Setting the value the control already has still counts if it came from the parent, because it
  // must end the following.
  if (showHint_ == v && !parentShowHint_) return;
  showHint_ = v;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  if (parentShowHint_ == v) return;
  parentShowHint_ = v;
  if (v && parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!parentShowHint_ || !parent_) return;
  showHint_ = parent_->ShowHint();
  Perform(CM_SHOWHINTCHANGED);
  // Keeps the control following its parent even if a CM_SHOWHINTCHANGED handler called SetShowHint
  // meanwhile.
  parentShowHint_ = true;
}

void TControl::SetAlign(TAlign v) {
  if (align_ == v) return;
  align_ = v;
  if (parent_ && !HasState(csLoading)) parent_->Realign();
}

void TControl::SetPopupMenu(TPopupMenu* v) {
  if (popupMenu_ == v) return;
  popupMenu_ = v;
  if (v) v->FreeNotification(this);
}

// Runs the handler before returning; nothing is queued. The result is 0 unless a handler sets it.
intptr_t TControl::Perform(UINT msg, uintptr_t wparam, intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& msg) { Dispatch(msg); }

// The search starts at the object's actual class, so one Dispatch serves all descendants. Messages
// without a handler end in DefaultHandler.
void TControl::Dispatch(TMessage& msg) {
  if (const TMessageHandler* h = FindHandler(ClassType(), msg.Msg))
    (*h)(this, msg);
  else
    DefaultHandler(msg);
}

// Pass the class whose handler is running, not the object's own class: the search starts at that
// class's parent, and starting any lower would find the same handler again and recurse without
// end. From TWinControl::WMPaint, for instance, it finds TControl::WMPaint.
void TControl::InheritedMessage(const TMetaClass* from, TMessage& msg) {
  if (const TMessageHandler* h = from->ClassParent() ? FindHandler(from->ClassParent(), msg.Msg) : nullptr)
    (*h)(this, msg);
  else
    DefaultHandler(msg);
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// The event comes first and can stop the rest by setting handled. Otherwise the sign decides: -120
// goes to DoMouseWheelDown, 120 to DoMouseWheelUp. False tells WMMouseWheel to try the parent.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  if (handled) return true;
  return wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
}

bool TControl::DoMouseWheelDown(TShiftState, TPoint) { return false; }
bool TControl::DoMouseWheelUp(TShiftState, TPoint) { return false; }

// ---------------------------------------------------------------- dragging

void TControl::BeginDrag(bool immediate, int threshold) {
  TDragInfo& drag = CurrentDrag();
  // Only one drag can exist, so a second call is ignored, whichever control makes it.
  if (drag.Source) return;
  drag.Source = this;
  drag.Started = immediate;
  // A negative threshold keeps the default of 5 pixels.
  if (threshold >= 0) drag.Threshold = threshold;
  // Distance is measured from the last press, not from where the mouse is at the time of this
  // call.
  drag.Start = PressPoint();
  clicked_ = false;  // the press no longer ends in a click
}

bool TControl::Dragging() const { return CurrentDrag().Source == this; }

void TControl::EndDrag(bool drop) {
  if (Dragging()) DragDone(drop);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // Without an OnDragOver handler the control refuses the drag. With one, the answer starts as yes
  // and the handler has to refuse.
  accept = false;
  if (!OnDragOver) return;
  accept = true;
  OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

TControl* DragControl() { return CurrentDrag().Source; }
bool DragStarted() { return CurrentDrag().Source && CurrentDrag().Started; }

// Feeds one mouse move to the drag, with p in the target's client coordinates. The point is
// converted to the screen because the start point is kept there and the previous target needs it
// in its own coordinates.
void DragTo(TControl* target, TPoint p) {
  TDragInfo& drag = CurrentDrag();
  if (!drag.Source || !target) return;
  TPoint screen = target->ClientToScreen(p);
  if (!drag.Started) {
    // The drag stays pending while both distances are below the threshold: with 5, a move of (4,
    // 4) is not enough, while (5, 0) starts it.
    if (std::abs(screen.X - drag.Start.X) < drag.Threshold && std::abs(screen.Y - drag.Start.Y) < drag.Threshold)
      return;
    drag.Started = true;
  }
  bool accept = false;
  if (target != drag.Target) {
    if (TControl* left = drag.Target) {
      TPoint q = left->ScreenToClient(screen);
      left->DragOver(drag.Source, q.X, q.Y, dsDragLeave, accept);
    }
    // Stored before the enter call, so that if the handler frees the target, BeforeDestruction
    // finds it here and clears it.
    drag.Target = target;
    target->DragOver(drag.Source, p.X, p.Y, dsDragEnter, accept);
  }
  drag.Point = p;
  // Only the answer to the dsDragMove below decides whether a drop is allowed; the answers to
  // leave and enter are thrown away.
  drag.Accepted = false;
  // The enter handler may have ended the drag or freed either control, so both are checked again.
  if (drag.Source && drag.Target == target) target->DragOver(drag.Source, p.X, p.Y, dsDragMove, drag.Accepted);
}

void DragDone(bool drop) {
  TDragInfo& drag = CurrentDrag();
  if (!drag.Source) return;
  // Copied because the drag is reset before the source hears of the end.
  const TPoint p = drag.Point;
  // A drag that never started has entered no target, so nobody gets a drop or a leave; the source
  // still gets its DoEndDrag.
  TControl* target = drag.Started ? drag.Target : nullptr;
  // A drop needs a target, the caller's consent and a yes to the last move.
  const bool dropped = target && drop && drag.Accepted;
  bool accept = false;
  if (dropped) target->DragDrop(drag.Source, p.X, p.Y);
  else if (target) target->DragOver(drag.Source, p.X, p.Y, dsDragLeave, accept);
  // The handlers may have freed either control: the drag forgets a freed one.
  TControl* source = drag.Source;
  // The source sees a target only after a real drop, and only if the target survived its DragDrop
  // handler. Null means that nothing was dropped or that the target is gone.
  TObject* endTarget = dropped && drag.Target == target ? target : nullptr;
  // Reset before DoEndDrag, so the handler finds no drag under way and may begin a new one.
  drag = {};
  if (source) source->DoEndDrag(endTarget, p.X, p.Y);
}

namespace {
// Messages that are neither right nor middle count as left.
TMouseButton ButtonOf(UINT msg) {
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) return mbRight;
  if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) return mbMiddle;
  return mbLeft;
}
// The cast to Smallint restores the sign: 0xFFFF becomes -1, as happens for a point left of or
// above the client area.
int LoWord(intptr_t v) { return static_cast<Smallint>(v & 0xFFFF); }
int HiWord(intptr_t v) { return static_cast<Smallint>((v >> 16) & 0xFFFF); }
}  // namespace

void TControl::WMMouseDown(TMessage& msg) {
  TMouseButton button = ButtonOf(msg.Msg);
  TPoint p{LoWord(msg.LParam), HiWord(msg.LParam)};
  // Recorded before any handler runs, because BeginDrag may be called from one and takes its start
  // point from here.
  PressPoint() = ClientToScreen(p);
  // In a windowed control this may take the focus, so OnMouseDown runs with the focus already
  // moved.
  DefaultHandler(msg);
  // Set before MouseDown, so that a handler calling BeginDrag can cancel the click again.
  if (button == mbLeft) clicked_ = true;
  MouseDown(button, GetShiftState(), p.X, p.Y);
  // The press is the control's own first (a list selects the item under the mouse), then the drag.
  if (button == mbLeft && dragMode_ == dmAutomatic) BeginDrag(false);
}

void TControl::WMMouseUp(TMessage& msg) {
  TMouseButton button = ButtonOf(msg.Msg);
  // A drag that never started ends with the release: the press stays a click.
  if (button == mbLeft && Dragging() && !CurrentDrag().Started) {
    CurrentDrag() = {};
    clicked_ = true;
  }
  DefaultHandler(msg);
  // The flag is read and cleared before Click runs, so one press gives at most one click.
  bool click = button == mbLeft && clicked_;
  if (button == mbLeft) clicked_ = false;
  TPoint p{LoWord(msg.LParam), HiWord(msg.LParam)};
  // The release has to fall inside the client area: pressing the control and letting go outside it
  // does not click. Click comes before MouseUp.
  if (click && controlStyle_.Contains(csClickEvents) && ClientRect().Contains(p)) Click();
  MouseUp(button, GetShiftState(), p.X, p.Y);
}

void TControl::WMMouseMove(TMessage& msg) {
  DefaultHandler(msg);
  MouseMove(GetShiftState(), LoWord(msg.LParam), HiWord(msg.LParam));
}

void TControl::WMMouseWheel(TMessage& msg) {
  // The wheel delta is the signed high word of WParam: 0xFF88 there means -120.
  const int delta = static_cast<Smallint>((msg.WParam >> 16) & 0xFFFF);
  // A wheel move that nobody handles climbs from parent to parent until one takes it, and that
  // parent's result becomes this control's result.
  if (DoMouseWheel(GetShiftState(), delta, {LoWord(msg.LParam), HiWord(msg.LParam)})) msg.Result = 1;
  else if (parent_) msg.Result = parent_->Perform(WM_MOUSEWHEEL, msg.WParam, msg.LParam);
}

// Does not set clicked_, so the release that follows a double click does not add another Click.
void TControl::WMLButtonDblClk(TMessage& msg) {
  DefaultHandler(msg);
  if (controlStyle_.Contains(csDoubleClicks)) DblClick();
}

void TControl::WMPaint(TMessage&) {
  // Cleared before painting, so an Invalidate made during Paint is kept for the next pass.
  invalid_ = false;
  if (auto* g = dynamic_cast<TGraphicControl*>(this)) g->Canvas()->ClearOps();
  Paint();
}

// Marks the nearest windowed control as well, because PaintInvalidWindows visits only those;
// painting that one repaints its windowless children through PaintControls.
void TControl::Invalidate() {
  TControl* c = this;
  while (c && !dynamic_cast<TWinControl*>(c)) c = c->parent_;
  if (c) c->invalid_ = true;
  invalid_ = true;
}

void TControl::Repaint() {
  // Controls that are not showing are skipped, but a form is painted even then.
  if (!Showing() && !dynamic_cast<TCustomForm*>(this)) return;
  if (auto* win = dynamic_cast<TWinControl*>(this)) {
    win->Perform(WM_PAINT);
  } else {
    Perform(WM_PAINT);
  }
}

void TControl::Update() {
  if (invalid_) Repaint();
}

// The end of controls_ is the front: it is painted last among the windowless children and found
// first by ControlAtPos. The tab order is a separate list and stays as it is.
void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
  Invalidate();
}

// Index 0 is the back. AlignControls walks the same list, so this order also decides which of two
// controls aligned to the same side comes first at the next realignment.
void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  Invalidate();
}

bool TControl::ChooseItem(const AnsiString&) { return false; }

// The leading space belongs to the value, so Describe can join the parts without checking for
// empty ones.
AnsiString TControl::DescribeValue() const {
  return GetText().empty() ? AnsiString() : " \"" + GetText() + "\"";
}

AnsiString TControl::DescribeFlags() const {
  AnsiString s;
  if (!visible_) s += " hidden";
  if (!enabled_) s += " disabled";
  auto* win = dynamic_cast<const TWinControl*>(this);
  if (win && !dynamic_cast<const TCustomForm*>(this) && win->Focused()) s += " focused";
  return s;
}

// A value of several lines lists the control's items below its own line, which keeps the flags.
AnsiString TControl::Describe() const {
  AnsiString s = ClassName();
  if (!Name().empty()) s += " " + Name();
  const AnsiString value = DescribeValue();
  // For a value of one line find returns npos. Cutting that down to the size leaves the second
  // substr empty, where npos would make it throw.
  const size_t end = std::min(value.find('\n'), value.size());
  return s + value.substr(0, end) + DescribeFlags() + value.substr(end);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() { DestroyHandle(); }

void TWinControl::BeforeDestruction() {
  Destroying();
  // Done while the parents are still linked, because finding the form means climbing through them.
  RemoveFocus();
  // A windowed control takes its child controls with it, whoever owns them.
  while (!controls_.empty()) {
    // Each child is detached before it is freed, so its own BeforeDestruction finds no parent to
    // call back. The list is read afresh each time round, as freeing a child may free others.
    TControl* c = controls_.back();
    RemoveControl(c);
    c->Free();
  }
  inherited::BeforeDestruction();
  DestroyHandle();
}

// Index 0 is the control at the back. An index outside the list throws EListError.
TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return controls_[index];
}

void TWinControl::InsertControl(TControl* control) {
  // Set before the messages below, whose handlers read the parent's values through parent_.
  // SetParent has already taken the control out of its old parent.
  control->parent_ = this;
  controls_.push_back(control);
  auto* win = dynamic_cast<TWinControl*>(control);
  // New windowed controls go to the end of the tab order; controls without a window have no place
  // in it.
  if (win) tabList_.push_back(win);
  // Lets the new child pick up the parent's settings. Each handler checks its own flag, so a
  // control that does not follow the parent keeps its values.
  control->Perform(CM_PARENTFONTCHANGED);
  control->Perform(CM_PARENTCOLORCHANGED);
  control->Perform(CM_PARENTSHOWHINTCHANGED);
  control->Perform(CM_PARENTCTL3DCHANGED);
  if (win) {
    // The child gets a window now only if the parent already has one; otherwise it waits for the
    // parent's CreateHandle.
    if (HandleAllocated() && !HasState(csDestroying)) win->HandleNeeded();
    win->UpdateShowingTree();
  }
  if (control->Align() != alNone && !HasState(csLoading)) Realign();
  Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // The control gives up the focus while its parent link still leads to the form.
    win->RemoveFocus();
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), win), tabList_.end());
  }
  // Searched for again instead of using the iterator from above, because giving up the focus can
  // run handlers that change the list.
  controls_.erase(std::find(controls_.begin(), controls_.end(), control));
  control->parent_ = nullptr;
  // With the parent link gone, this updates the showing state of the control and everything inside
  // it.
  if (auto* win = dynamic_cast<TWinControl*>(control)) win->UpdateShowingTree();
  if (control->Align() != alNone && !HasState(csDestroying)) Realign();
  Invalidate();
}

// A control counts as containing itself.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Searches from front to back among direct children only, with p in the same coordinates as their
// bounds. If disabled controls are not allowed, one is passed over and a control behind it can be
// returned.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p)) return c;
  }
  return nullptr;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Caption();
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  params.WndParent = Parent() ? Parent()->Handle() : parentWindow_;
  params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {}

void TWinControl::CreateHandle() {
  if (handle_) return;
  TCreateParams params;
  CreateParams(params);
  // Kept so that WindowClassName reports the name the window was created with, whatever
  // CreateParams would say later.
  winClassName_ = params.WinClassName;
  if (!Parent()) parentWindow_ = params.WndParent;
  handle_ = nextHandle;
  nextHandle += 4;
  // Entered before CreateWnd, so code running there can already find the control by its handle.
  Handles()[handle_] = this;
  CreateWnd();
  for (TControl* c : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->HandleNeeded();
}

// Asking for the handle creates the window if there is none; use HandleAllocated to look without
// that effect. During destruction it throws instead of bringing the window back.
HWND TWinControl::Handle() {
  if (!handle_) {
    if (HasState(csDestroying)) throw EInvalidOperation("Control '" + Name() + "' is being destroyed");
    CreateHandle();
  }
  return handle_;
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // Children go first. DestroyWnd then runs while this control's own handle is still valid and in
  // the table.
  for (TControl* c : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->DestroyHandle();
  DestroyWnd();
  Handles().erase(handle_);
  handle_ = 0;
}

// The window and those of its children come back under new handle numbers, so a stored HWND has to
// be fetched again. Without a handle nothing happens.
void TWinControl::RecreateWnd() {
  if (!handle_) return;
  DestroyHandle();
  CreateHandle();
}

AnsiString TWinControl::WindowClassName() {
  if (handle_) return winClassName_;
  TCreateParams params;
  CreateParams(params);
  return params.WinClassName;
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the control is taken out: in a list of three, a request for 5 becomes 2, the
  // last place. Negative values become 0.
  v = std::clamp(v, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + v, this);
}

void TWinControl::SetTabStop(bool v) {
  if (tabStop_ == v) return;
  tabStop_ = v;
  Perform(CM_TABSTOPCHANGED);
}

// Goes depth first with each control ahead of its children: if A holds A1 and is followed by B,
// the list is A, A1, B.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int count = static_cast<int>(list.size());
  auto found = std::find(list.begin(), list.end(), current);
  // When current is not in the list, the start is chosen so that the first step lands on the first
  // entry going forward, or on the last going backward.
  int start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
  int i = start;
  do {
    // Adding count - 1 steps back without going negative: from 0 in a list of 4 it gives 3. The
    // start itself is tried last, so current is returned when nothing else qualifies.
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* c = list[i];
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // With tab stops checked, the whole subtree is searched; without, only direct children qualify.
  TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
  if (next) next->SetFocus();
}

void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  // Prefers the first control that is a tab stop and falls back to any that can take the focus.
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (c) form->SetActiveControl(c);
}

// Each control from this one up to the form has to be visible and enabled. The form's own state is
// not looked at, so for a form itself the answer is true.
bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c != form; c = c->Parent()) {
    if (!c) return false;
    if (!(c->Visible() && c->Enabled())) return false;
  }
  return true;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  form->FocusControl(this);
}

// A form that is not active may still have a focused control, but that control does not report
// itself as focused.
bool TWinControl::Focused() const {
  TCustomForm* form = GetParentForm(this);
  return form && form->Active() && form->FocusedControl() == this;
}

bool TWinControl::Showing() const { return showing_; }

// Parents are settled before children, because each child reads its parent's Showing. The walk
// goes on even where nothing changed.
void TWinControl::UpdateShowingTree() {
  bool now = Visible() && ((Parent() && Parent()->Showing()) || (!Parent() && IsTopLevelShowing()));
  if (now != showing_) {
    showing_ = now;
    // Makes sure there is a window before CM_SHOWINGCHANGED tells the handlers that the control is
    // showing.
    if (now) HandleNeeded();
    Perform(CM_SHOWINGCHANGED);
  }
  for (TControl* c : controls_)
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->UpdateShowingTree();
}

void TWinControl::RemoveFocus() {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// True means the key is used up, which a handler signals by setting it to 0. The key is passed by
// reference, so a form that changes it without clearing it hands the new key to the control.
bool TWinControl::DoKeyDown(Word& key, TShiftState shift) {
  TCustomForm* form = GetParentForm(this);
  // A form with KeyPreview gets the key before the control. The test for form != this keeps the
  // form from calling itself without end.
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    KeyDown(key, shift);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(char& key) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(key)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    KeyPress(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(Word& key, TShiftState shift) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift)) return true;
  if (!ControlStyle().Contains(csNoStdEvents)) {
    KeyUp(key, shift);
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::WMKeyDown(TMessage& msg) {
  Word key = static_cast<Word>(msg.WParam);
  if (DoKeyDown(key, KeyDataToShiftState(msg.LParam))) return;
  // Handlers may have replaced the key, so the message is updated to match what SystemKeyDown
  // gets.
  msg.WParam = key;
  SystemKeyDown(key, KeyDataToShiftState(msg.LParam));
}

void TWinControl::WMChar(TMessage& msg) {
  char ch = static_cast<char>(msg.WParam);
  if (DoKeyPress(ch)) return;
  // Goes through unsigned char so that a character above 127 is not sign-extended: 0xE9 stays 0xE9
  // even where char is signed.
  msg.WParam = static_cast<unsigned char>(ch);
  SystemChar(ch);
}

void TWinControl::WMKeyUp(TMessage& msg) {
  Word key = static_cast<Word>(msg.WParam);
  if (DoKeyUp(key, KeyDataToShiftState(msg.LParam))) return;
  SystemKeyUp(key, KeyDataToShiftState(msg.LParam));
}

void TWinControl::WMGetDlgCode(TMessage& msg) { msg.Result = WantedKeys(); }

void TWinControl::DefaultHandler(TMessage& msg) {
  // Reached for messages without a handler and called directly by the mouse handlers. Only a left
  // press acts, and only if the control wants focus on click, can take it and does not have it
  // yet.
  if (msg.Msg != WM_LBUTTONDOWN || !FocusOnClick() || !CanFocus() || Focused()) return;
  focusingByMouse = true;
  try {
    SetFocus();
  } catch (...) {
    // SetFocus can throw; without this reset, later focus changes would all look like clicks.
    focusingByMouse = false;
    throw;
  }
  focusingByMouse = false;
}

void TWinControl::SetCtl3D(bool v) {
  if (ctl3D_ == v && !parentCtl3D_) return;
  ctl3D_ = v;
  parentCtl3D_ = false;
  Perform(CM_CTL3DCHANGED);
  for (TControl* c : controls_) c->Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool v) {
  if (parentCtl3D_ == v) return;
  parentCtl3D_ = v;
  if (v && Parent()) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage&) {
  // Stops when the value is already the same, which spares the whole subtree below.
  if (!parentCtl3D_ || !Parent() || ctl3D_ == Parent()->Ctl3D()) return;
  ctl3D_ = Parent()->Ctl3D();
  Perform(CM_CTL3DCHANGED);
  for (TControl* c : controls_) c->Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::WMSize(TMessage&) {
  // Children are aligned first, so OnResize finds them in their new places.
  Realign();
  Resize();
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::CMVisibleChanged(TMessage&) {
  // Gives up the focus before the showing state changes.
  if (!Visible() && Parent()) RemoveFocus();
  UpdateShowingTree();
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (!Enabled() && Parent()) RemoveFocus();
}

void TWinControl::CMFontChanged(TMessage&) {
  for (TControl* c : controls_) c->Perform(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage&) {
  for (TControl* c : controls_) c->Perform(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) {
  for (TControl* c : controls_) c->Perform(CM_PARENTSHOWHINTCHANGED);
}

// Offers a dialog key to every child in turn until one takes it.
void TWinControl::CMDialogKey(TMessage& msg) {
  // The size is read again each time round, because a child's handler may add or remove controls.
  // A windowed child passes the key on to its own children the same way, so the search runs
  // through the tree until Result is no longer 0.
  for (size_t i = 0; i < controls_.size() && msg.Result == 0; ++i) {
    // Each child works on a copy: only Result comes back, so changes to the other fields do not
    // reach the next child.
    TMessage m = msg;
    controls_[i]->WindowProc(m);
    msg.Result = m.Result;
  }
}

// The message keeps its own number on the way, so the children receive CM_DIALOGCHAR.
void TWinControl::CMDialogChar(TMessage& msg) { CMDialogKey(msg); }

void TWinControl::WMPaint(TMessage& msg) {
  if (auto* c = dynamic_cast<TCustomControl*>(this)) c->Canvas()->ClearOps();
  // Runs TControl::WMPaint, and with it Paint, before the windowless children are drawn on top.
  InheritedMessage(StaticClass(), msg);
  PaintControls();
}

// Windowed children are left out because they are painted through a WM_PAINT of their own.
void TWinControl::PaintControls() {
  for (TControl* c : controls_)
    if (!dynamic_cast<TWinControl*>(c) && c->Visible()) c->Perform(WM_PAINT);
}

void TWinControl::Realign() {
  // The aligning_ flag absorbs the calls that come back from the children's SetBounds. While
  // loading, the children's Loaded makes up for the skipped calls.
  if (aligning_ || HasState(csLoading) || HasState(csDestroying)) return;
  aligning_ = true;
  try {
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
  } catch (...) {
    // Left set, the flag would keep this control from ever aligning its children again.
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

// Each control takes a strip off rect and the next gets what is left, sides in the order of
// kOrder. In 200 x 100 with a top control 20 high and a left one 50 wide, the top gets 200 x 20,
// the left 50 x 80 at (0, 20), and the client control 150 x 80 at (50, 20). Controls with alNone
// or alCustom are not touched.
void TWinControl::AlignControls(TControl*, TRect& rect) {
  static constexpr TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : kOrder)
    for (TControl* c : controls_) {
      if (c->Align() != a || !c->Visible()) continue;
      switch (a) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
          // The height is read back after SetBounds, so the strip taken off matches what the
          // control really has.
          rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        // rect does not shrink here, so several alClient controls all get the same rectangle.
        default: c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
      }
    }
}

void TWinControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
}

// ---------------------------------------------------------------- painting controls

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas) {
  canvas_->SetFont(Font());
}

TCustomControl::~TCustomControl() { canvas_->Free(); }

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  // Starts hidden; ActivateHint shows it.
  SetVisible(false);
  SetColor(clInfoBk);
  Font()->Assign(Screen()->HintFont());
}

void THintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
  // Text, bounds and window are in place before the hint becomes visible. Invalidate and Update
  // then paint it at once instead of leaving it to PaintInvalidWindows.
  SetCaption(hint);
  SetBoundsRect(rect);
  HandleNeeded();
  SetVisible(true);
  Invalidate();
  Update();
  if (Application()->OnShowHint) {
    // The event gets the owner when that is a control, otherwise the hint window itself.
    auto* owner = dynamic_cast<TControl*>(Owner());
    Application()->OnShowHint(hint, owner ? owner : this);
  }
}

// The next ActivateHint creates a fresh window through HandleNeeded.
void THintWindow::ReleaseHandle() {
  SetVisible(false);
  DestroyHandle();
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Brush()->SetColor(Color());
  TRect r = ClientRect();
  // The background fills the whole client area; only the text is moved in by 2 pixels at the left
  // and top. DT_NOPREFIX draws an ampersand as it is, and DT_WORDBREAK wraps long hints.
  c->FillRect(r);
  r.Left += 2;
  r.Top += 2;
  c->DrawText(Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas) {
  canvas_->SetFont(Font());
}

TGraphicControl::~TGraphicControl() { canvas_->Free(); }

// ---------------------------------------------------------------- free functions

void MouseClick(TControl* control, int x, int y) {
  // A negative coordinate stands for the middle, each axis on its own: a client width of 75 gives
  // x = 37.
  if (x < 0) x = control->ClientWidth() / 2;
  if (y < 0) y = control->ClientHeight() / 2;
  intptr_t pos = MakeLParam(x, y);
  // Press and release take the normal message path at the same point, so focus, mouse events and
  // Click follow the same rules as for a real mouse.
  control->Perform(WM_LBUTTONDOWN, 0, pos);
  control->Perform(WM_LBUTTONUP, 0, pos);
}

// Climbs to the topmost ancestor and returns it only if it is a form, otherwise null. A form
// placed inside another one therefore yields the outer form.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form) throw EInvalidOperation("Control '" + control->Name() + "' has no parent window");
  return form;
}

AnsiString DescribeTree(const TControl* control, int level) {
  const AnsiString indent(static_cast<size_t>(level) * 2, ' '), description = control->Describe();
  AnsiString s;
  // Indents each line of the description, not just the first. With "A\nB" start goes 0, 2, 4 and
  // the loop ends, as 4 is past the size of 3. The <= lets an empty description still give one
  // line.
  for (size_t start = 0; start <= description.size();) {
    const size_t end = std::min(description.find('\n', start), description.size());
    s += indent + description.substr(start, end - start) + "\n";
    start = end + 1;
  }
  if (auto* win = dynamic_cast<const TWinControl*>(control))
    for (int i = 0; i < win->ControlCount(); ++i) s += DescribeTree(win->Controls(i), level + 1);
  return s;
}

void PaintInvalidWindows() {
  std::vector<HWND> pending;
  std::function<void(TWinControl*)> collect = [&](TWinControl* w) {
    // A window that is not showing or has no handle is skipped together with everything inside it.
    if (!w->Showing() || !w->HandleAllocated()) return;
    // Parents are listed ahead of their children. Whether a window needs painting is asked again
    // when its turn comes, since an earlier handler may have painted it already.
    if (w->NeedsPaint()) pending.push_back(w->Handle());
    for (int i = 0; i < w->ControlCount(); ++i)
      if (auto* child = dynamic_cast<TWinControl*>(w->Controls(i))) collect(child);
  };
  for (TWinControl* top : TopLevelWindows()) collect(top);
  // A paint handler may free windows: each one is looked up again by its handle.
  for (HWND h : pending)
    if (TWinControl* w = FindControl(h); w && w->NeedsPaint()) w->Perform(WM_PAINT);
}

}  // namespace xkv
