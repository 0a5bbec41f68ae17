// Forms: top-level windows with two-phase creation (constructors build the form resource, then
// AfterConstruction fires OnCreate), showing and hiding, closing with close actions, modal showing,
// activation and focus, key preview, and the posted release of caFree; the scroll box.
#pragma once

#include "platform/ui/Controls.h"

namespace xkv {

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStateElem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateElem>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

class TCustomForm : public TWinControl {
  XKV_CLASS(TCustomForm, TWinControl)
public:
  // The form resource is built by the constructors of the derived classes (the form is loading
  // while they run); AfterConstruction then finishes loading and fires OnCreate.
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  // Fires OnDestroy while every component still exists, then frees them.
  void BeforeDestruction() override;

  void Show();
  void Hide() { SetVisible(false); }
  // CloseQuery and OnClose decide: caHide hides, caFree releases (freed by a posted message once the
  // running handler has returned), caMinimize minimizes; the main form terminates the application;
  // a modal form gets mrCancel and its loop closes it. While modal loops run above the form, they
  // end as cancelled and the form closes once they have returned (see TApplication).
  void Close();
  virtual bool CloseQuery();
  // Shows the form and runs a nested loop until ModalResult is set (see TApplication).
  virtual int ShowModal();
  // Frees the form by a posted message, after the running handler has returned (and after the modal
  // loops above it, which end as cancelled).
  void Release();
  // The number of modal loops that were running when the form was created: loops started later run
  // above the form's own handlers.
  size_t ModalDepth() const { return modalDepth_; }

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  // Moves the form to the front of the windows and, when it is visible, activates it.
  void BringToFront();

  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v) { formStyle_ = v; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v) { borderStyle_ = v; }
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }
  TFormState FormState() const { return formState_; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TCanvas* Canvas() const { return canvas_; }

  // The control that has (or will get, once the form is active) the focus.
  TWinControl* ActiveControl() const { return activeControl_; }
  // Raises EInvalidOperation "Cannot focus a disabled or invisible window" for a control that
  // cannot take the focus (except while the form is loading).
  void SetActiveControl(TWinControl* control);
  TWinControl* FocusedControl() const { return focusedControl_; }
  void FocusControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  // Whether this is the screen's active form.
  bool Active() const;

  bool Focused() const override;
  void SetFocus() override;
  bool CanFocus() const override;
  TRect ClientRect() const override;
  // Main-menu short cuts (the menu item's click runs); true when the key was one.
  virtual bool IsShortCut(Word key, TShiftState shift);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  void Paint() override;
  void VisibleChanging() override;
  bool IsTopLevelShowing() const override;
  void CreateParams(TCreateParams& params) override;
  AnsiString DescribeValue() const override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void WMClose(TMessage& msg);
  void CMRelease(TMessage& msg);
  void CMShowingChanged(TMessage& msg);
  void CMDialogKey(TMessage& msg);
  void WMNextDlgCtl(TMessage& msg);
  void CMActivate(TMessage& msg);
  void CMDeactivate(TMessage& msg);
  void SetFocusedControl(TWinControl* control);
  void SetWindowFocus();
  void PlaceOnScreen();
  void CloseModal();
  friend class TScreen;
  friend class TApplication;

  TModalResult modalResult_ = mrNone;
  size_t modalDepth_;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormState formState_{fsCreating};
  TMainMenu* menu_ = nullptr;
  TCanvas* canvas_;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
};

class TForm : public TCustomForm {
  XKV_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

using TFormClass = const TMetaClass*;

// A container of controls placed at positions of their own (which may reach past its bounds).
class TScrollBox : public TWinControl {
  XKV_CLASS(TScrollBox, TWinControl)
public:
  explicit TScrollBox(TComponent* owner);
};

// The form's controls (DescribeTree) followed by its main menu, one line each.
AnsiString DescribeForm(const TCustomForm* form);

}  // namespace xkv
