// Controls of the headless window layer: TControl (position, visibility, texts, colour, font, hints,
// mouse events, the window procedure with message handlers registered per class) and TWinControl
// (child controls, window handles from the process-wide handle table, tab order, focus, keys).
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Set.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Messages.h"

namespace xkv {

class TWinControl;
class TCustomForm;
class TPopupMenu;

enum TShiftStateElem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateElem>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TLeftRight = TAlignment;

enum TControlStyleElem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents
};
using TControlStyle = TSet<TControlStyleElem>;

using TKeyEvent = TEvent<TObject*, Word&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
// (Sender, Shift, WheelDelta, MousePos in screen coordinates, var Handled)
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int, TPoint, bool&>;
// (Sender, Source, X, Y, State, var Accept): may the dragged Source be dropped at X, Y?
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
// (Sender, Source, X, Y): Source was dropped at X, Y.
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
// (Sender, Target, X, Y): the drag of Sender ended on Target (nil when it was not dropped).
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TWndMethod = TEvent<TMessage&>;

// A message handler of a class: called with the control and the message.
using TMessageHandler = std::function<void(TObject*, TMessage&)>;
// Registers the handler of a message for a class (in its XKV_DEFINE_CLASS block, on `meta`).
void RegisterMessageHandler(const TMetaClass& meta, UINT msg, TMessageHandler handler);
template <class C>
void MessageHandler(const TMetaClass& meta, UINT msg, void (C::*handler)(TMessage&)) {
  RegisterMessageHandler(meta, msg, [handler](TObject* o, TMessage& m) { (static_cast<C*>(o)->*handler)(m); });
}

class TControl : public TComponent {
  XKV_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  void BeforeDestruction() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return {0, 0, width_, height_}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
  void SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }
  // Client coordinates to screen coordinates and back.
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible with every parent visible (a form: visible).
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  // Caption and Text are the one window text of the control.
  const AnsiString& Caption() const { return GetText(); }
  void SetCaption(const AnsiString& v) { SetText(v); }
  const AnsiString& Text() const { return GetText(); }
  void SetText(const AnsiString& v);

  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_; }
  void SetFont(TFont* v) { font_->Assign(v); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v) { cursor_ = v; }
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer v) { helpContext_ = v; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* v);

  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle v) { controlStyle_ = v; }

  // Messages: Perform runs WindowProc, which is WndProc unless something hooks it.
  intptr_t Perform(UINT msg, uintptr_t wparam = 0, intptr_t lparam = 0);
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& msg);
  // Runs the handler registered for the message by the class or its nearest ancestor, else
  // DefaultHandler.
  void Dispatch(TMessage& msg);
  virtual void DefaultHandler(TMessage& msg);

  // What a press of the control runs (OnClick); DblClick likewise.
  virtual void Click();
  virtual void DblClick();

  // Dragging: with dmAutomatic a left press begins a drag that starts once the mouse moves; a
  // manual drag begins with BeginDrag (at once, or when the mouse moves with Immediate false). The
  // controls under the mouse are asked through DragOver; a drop where the last one accepted runs
  // its DragDrop; the dragged control is told through DoEndDrag. One drag runs at a time.
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode v) { dragMode_ = v; }
  void BeginDrag(bool immediate, int threshold = -1);
  bool Dragging() const;
  // Ends the drag of this control, dropping it where the mouse is when Drop and the target accepts.
  void EndDrag(bool drop);
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int x, int y);

  // Painting: Invalidate marks the control for the next idle paint; Repaint paints at once.
  virtual void Invalidate();
  void Repaint();
  void Refresh() { Repaint(); }
  void Update();
  bool NeedsPaint() const { return invalid_; }
  // Moves the control to the front (last) or back (first) of its parent's controls.
  void BringToFront();
  void SendToBack();

  // A text describing the control and its value, for tests and the workbench.
  virtual AnsiString Describe() const;
  // Picks an item as the user would (a list, combo box, tab, page, node, ...), by its text; false
  // when the control has no such item or no items at all.
  virtual bool ChooseItem(const AnsiString& item);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TNotifyEvent OnResize;

protected:
  // Handlers of dispatch: run the handler of the message registered above the class `from`.
  void InheritedMessage(const TMetaClass* from, TMessage& msg);
  virtual const AnsiString& GetText() const { return text_; }
  virtual void StoreText(const AnsiString& v) { text_ = v; }
  // The value part of Describe (after class and name); the default shows the caption.
  virtual AnsiString DescribeValue() const;
  AnsiString DescribeFlags() const;
  virtual void VisibleChanging() {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // A wheel step (WheelDelta 120 a notch away from the user): OnMouseWheel, then, unless that
  // handled it, DoMouseWheelDown or DoMouseWheelUp; true when handled (else the parent gets it).
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
  virtual void DoEndDrag(TObject* target, int x, int y);
  virtual void Resize();
  void Notification(TComponent* component, TOperation operation) override;
  // Called by the form when the control's window would be painted (WM_PAINT).
  virtual void Paint() {}
  void Loaded() override;

private:
  void WMMouseDown(TMessage& msg);
  void WMMouseUp(TMessage& msg);
  void WMMouseMove(TMessage& msg);
  void WMMouseWheel(TMessage& msg);
  void WMLButtonDblClk(TMessage& msg);
  void CMParentFontChanged(TMessage& msg);
  void CMParentColorChanged(TMessage& msg);
  void CMParentShowHintChanged(TMessage& msg);
  void WMPaint(TMessage& msg);
  void FontChanged(TObject* sender);
  friend class TWinControl;
  friend void DragDone(bool drop);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  AnsiString text_;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  TFont* font_;
  bool parentFont_ = true;
  AnsiString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TAlign align_ = alNone;
  TCursor cursor_ = crDefault;
  Integer helpContext_ = 0;
  TPopupMenu* popupMenu_ = nullptr;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TDragMode dragMode_ = dmManual;
  bool clicked_ = false;
  bool invalid_ = false;
};

// Window creation parameters; WinClassName is what FindWindow looks for.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  AnsiString WinClassName;
};

class TWinControl : public TControl {
  XKV_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // True when the control is this one or lies inside it.
  bool ContainsControl(const TControl* control) const;
  // The child control at a client point (the topmost), or nil.
  TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;

  // The window handle, created on first request from the process-wide handle table.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  void RecreateWnd();
  // The window class of the handle (FindWindow compares it); the class name unless CreateParams
  // sets another.
  AnsiString WindowClassName();
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND v) { parentWindow_ = v; }

  int TabOrder() const;
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool v);
  // Windowed children in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  void SelectFirst();

  virtual bool CanFocus() const;
  virtual void SetFocus();
  virtual bool Focused() const;

  bool Showing() const override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  // Dynamic key operations: fire the events (and do the control's own key work in descendants).
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void DoEnter();
  virtual void DoExit();
  // Keys the control wants for itself (WM_GETDLGCODE): tab, arrows, all keys, characters.
  virtual intptr_t WantedKeys() const { return 0; }
  // Whether a mouse press gives the control the focus (the platform's edits, buttons, lists do).
  virtual bool FocusOnClick() const { return false; }
  void DefaultHandler(TMessage& msg) override;

protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd() {}
  // Lays out the aligned children in the client area.
  virtual void AlignControls(TControl* control, TRect& rect);
  // The part of the client area that aligned children fill (a panel leaves out its borders).
  virtual void AdjustClientRect(TRect& rect) const { (void)rect; }
  void Realign();
  void Notification(TComponent* component, TOperation operation) override;
  // Runs the form's key preview, then this control's KeyDown; true when the key was swallowed.
  bool DoKeyDown(Word& key, TShiftState shift);
  bool DoKeyPress(char& key);
  bool DoKeyUp(Word& key, TShiftState shift);
  void PaintControls();
  // The platform control's own handling of keys, after the events (editing, moving, clicking).
  virtual void SystemKeyDown(Word key, TShiftState shift) { (void)key; (void)shift; }
  virtual void SystemChar(char ch) { (void)ch; }
  virtual void SystemKeyUp(Word key, TShiftState shift) { (void)key; (void)shift; }
  // Recomputes Showing for this control and its children (CM_SHOWINGCHANGED on a change).
  void UpdateShowingTree();
  // Whether a control without parent counts as showing (forms: when visible).
  virtual bool IsTopLevelShowing() const { return false; }

private:
  void CreateHandle();
  void WMKeyDown(TMessage& msg);
  void WMChar(TMessage& msg);
  void WMKeyUp(TMessage& msg);
  void WMGetDlgCode(TMessage& msg);
  void WMSize(TMessage& msg);
  void CMEnter(TMessage& msg);
  void CMExit(TMessage& msg);
  void CMVisibleChanged(TMessage& msg);
  void CMEnabledChanged(TMessage& msg);
  void CMFontChanged(TMessage& msg);
  void CMColorChanged(TMessage& msg);
  void CMShowHintChanged(TMessage& msg);
  void CMDialogKey(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  void CMParentCtl3DChanged(TMessage& msg);
  void WMPaint(TMessage& msg);
  void RemoveFocus();
  friend class TControl;
  friend class TCustomForm;

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  HWND handle_ = 0;
  HWND parentWindow_ = 0;
  AnsiString winClassName_;
  bool tabStop_ = false;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  bool showing_ = false;
  bool aligning_ = false;
};

// A windowed control that paints itself on its canvas (Paint).
class TCustomControl : public TWinControl {
  XKV_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_; }

protected:
  void Paint() override {}

private:
  TCanvas* canvas_;
};

// A hint window: a top-level window that shows a text over the other windows without taking the
// activation. The application is told of each hint shown (OnShowHint, with the control that owns
// the window). Descendants paint the text their own way.
class THintWindow : public TCustomControl {
  XKV_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(TComponent* owner);
  // Shows the hint in the rectangle (screen coordinates) on top of every window, painted at once.
  virtual void ActivateHint(const TRect& rect, const AnsiString& hint);
  // Hides the window.
  void ReleaseHandle();

protected:
  // The caption 2 pixels in, on the window's colour.
  void Paint() override;
  bool IsTopLevelShowing() const override { return Visible(); }
};

// A control without a window that paints itself on its canvas (Paint).
class TGraphicControl : public TControl {
  XKV_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return canvas_; }

private:
  TCanvas* canvas_;
};

// The form a control sits on (the control itself for a form), or nil.
TCustomForm* GetParentForm(const TControl* control);
// Raises EInvalidOperation "Control 'X' has no parent window" when there is none.
TCustomForm* ValidParentForm(const TControl* control);
// The control whose window has this handle, or nil.
TWinControl* FindControl(HWND handle);
// Every top-level window with a handle (forms without a parent), in creation order.
std::vector<TWinControl*> TopLevelWindows();
// A left press and release at a client point of the control (-1: its centre), as a mouse gives it.
void MouseClick(TControl* control, int x = -1, int y = -1);
// The drag under way: the mouse moves onto a client point of the target (DragOver of the controls
// left and entered), or the mouse button is released there (the drop). Nothing without a drag.
void DragTo(TControl* target, TPoint p);
void DragDone(bool drop);
// The control being dragged, or nil; whether its drag has started (a pending one waits for the
// mouse to move).
TControl* DragControl();
bool DragStarted();
// Paints every showing window that was invalidated (the idle paint of the message loop).
void PaintInvalidWindows();
// The control and its children, one line each, indented two blanks per level.
AnsiString DescribeTree(const TControl* control, int level = 0);
// Whether the focus is moving because of a mouse press (edits select all only on keyboard focus).
bool FocusingByMouse();
// The shift keys held while the input dispatches a key or a click (the keyboard state).
TShiftState GetShiftState();
void SetShiftState(TShiftState state);
// Shift state of a key message: the keyboard state, with Alt from the key data's context bit.
TShiftState KeyDataToShiftState(intptr_t keyData);
constexpr intptr_t KF_ALTDOWN_BIT = intptr_t(1) << 29;

// Registration helpers for the published members that most controls share.
void PublishControlBasics(TMetaClass& meta);    // Left, Top, Width, Height, Visible, Enabled, Hint, ShowHint, ...
void PublishColorAndFont(TMetaClass& meta);     // Color, ParentColor, Font, ParentFont
void PublishCaption(TMetaClass& meta);
void PublishText(TMetaClass& meta);
void PublishClickEvents(TMetaClass& meta);      // OnClick, OnDblClick
void PublishMouseEvents(TMetaClass& meta);      // OnMouseDown, OnMouseUp, OnMouseMove, OnMouseWheel
void PublishDragEvents(TMetaClass& meta);       // DragMode, OnDragOver, OnDragDrop, OnEndDrag
void PublishFocusAndKeys(TMetaClass& meta);     // TabOrder, TabStop, OnEnter, OnExit, OnKeyDown, ...
void PublishCtl3D(TMetaClass& meta);            // Ctl3D, ParentCtl3D

}  // namespace xkv
