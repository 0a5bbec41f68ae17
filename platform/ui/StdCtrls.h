// Standard controls: labels, edits and memos, combo and list boxes, buttons, check boxes, radio
// buttons and group boxes. The editing controls keep their text, selection and items themselves
// and react to injected keys and clicks as the platform's controls do.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/ui/Controls.h"

namespace xkv {

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A caption that sizes itself to its text (AutoSize) with the deterministic text metrics.
class TCustomLabel : public TGraphicControl {
  XKV_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* owner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  // The control that Alt + the caption's accelerator focuses.
  TWinControl* FocusControl() const { return focusControl_; }
  virtual void SetFocusControl(TWinControl* v);
  // Sizes the label to its caption when AutoSize is on (right-justified labels keep their right edge).
  virtual void AdjustBounds();

protected:
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void CMTextChanged(TMessage& msg);
  void CMFontChanged(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  XKV_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line edit: text with a selection, typed characters (double-byte characters whole),
// Backspace and Delete, caret keys, clipboard keys, MaxLength in bytes, ReadOnly and CharCase.
class TCustomEdit : public TWinControl {
  XKV_CLASS(TCustomEdit, TWinControl)
public:
  explicit TCustomEdit(TComponent* owner);

  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v) { passwordChar_ = v; }
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  // Selection in bytes.
  int SelStart() const { return selStart_; }
  void SetSelStart(int v);
  int SelLength() const { return selLength_; }
  void SetSelLength(int v);
  AnsiString SelText() const;
  // Replaces the selection as typing would (ReadOnly and MaxLength hold).
  void SetSelText(const AnsiString& v);
  void SelectAll();
  void ClearSelection() { SetSelText({}); }
  void Clear() { SetText({}); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  bool FocusOnClick() const override { return true; }
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  TNotifyEvent OnChange;

protected:
  // Whether the user may change the text now (data-aware edits put their data set into edit state).
  virtual bool EditCanModify() { return true; }
  virtual void Change();
  void DoEnter() override;
  void StoreText(const AnsiString& v) override;
  void SystemChar(char ch) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  AnsiString DescribeValue() const override;
  // Replaces the selection with typed text (CharCase applied, MaxLength held); false when refused.
  virtual bool TypeInto(const AnsiString& text);
  // Stores text changed by the user: caret at `caret`, Modified, OnChange.
  void ReplaceText(const AnsiString& text, int caret);
  void SetSelection(int start, int length);

private:
  void CMTextChanged(TMessage& msg);
  void DeleteBack();
  void DeleteForward();
  int maxLength_ = 0;
  bool readOnly_ = false;
  TEditCharCase charCase_ = ecNormal;
  char passwordChar_ = 0;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  bool hideSelection_ = true;
  AnsiString imeName_;
  bool modified_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
  char pendingLead_ = 0;
};

class TEdit : public TCustomEdit {
  XKV_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit whose Lines are the text split at line breaks.
class TCustomMemo : public TCustomEdit {
  XKV_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* v) { lines_->Assign(v); }
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v) { scrollBars_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  intptr_t WantedKeys() const override;

protected:
  void SystemChar(char ch) override;
  AnsiString DescribeValue() const override;

private:
  std::unique_ptr<TStrings> lines_;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
  XKV_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

enum TOwnerDrawStateElem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateElem>;
using TDrawItemEvent = TEvent<TWinControl*, int, const TRect&, TOwnerDrawState>;
using TMeasureItemEvent = TEvent<TWinControl*, int, int&>;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box: Items and ItemIndex; the edit part (csDropDown, csSimple) takes typed text, the list
// styles pick items by their first letters. Setting ItemIndex in code fires nothing; a selection by
// the user fires OnClick, then OnSelect (OnChange when OnSelect is unassigned); typing fires OnChange.
class TCustomComboBox : public TWinControl {
  XKV_CLASS(TCustomComboBox, TWinControl)
public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  bool Sorted() const;
  void SetSorted(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v) { itemHeight_ = v; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v) { charCase_ = v; }
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool v);
  // The width of the drop-down list (CB_SETDROPPEDWIDTH sets it, CB_GETDROPPEDWIDTH answers it); never
  // below the combo's own width.
  int DroppedWidth() const { return std::max(droppedWidth_, Width()); }
  TCanvas* Canvas() const { return canvas_; }
  void Clear();

  bool FocusOnClick() const override { return true; }
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  bool ChooseItem(const AnsiString& item) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

protected:
  // The user picked item `index` (list keys or the drop-down list).
  virtual void SelectByUser(int index);
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  virtual bool EditCanModify() { return true; }
  void SystemChar(char ch) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void Paint() override;
  AnsiString DescribeValue() const override;
  void ItemsChanged(TObject* sender);

private:
  bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }
  void CBGetDroppedWidth(TMessage& msg);
  void CBSetDroppedWidth(TMessage& msg);
  // Paints the open list under the edit part: up to DropDownCount items, the current one among them.
  void PaintList();
  std::unique_ptr<TStringList> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
  int itemHeight_ = 16;
  TEditCharCase charCase_ = ecNormal;
  AnsiString imeName_;
  bool droppedDown_ = false;
  int droppedWidth_ = 0;
  TCanvas* canvas_;
  char pendingLead_ = 0;
};

class TComboBox : public TCustomComboBox {
  XKV_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// A list box with items (each may carry an object), a current item, multiple selection and owner
// drawing on its canvas.
class TCustomListBox : public TWinControl {
  XKV_CLASS(TCustomListBox, TWinControl)
public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int Count() const { return items_->Count(); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v) { extendedSelect_ = v; }
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  int SelCount() const;
  bool Sorted() const;
  void SetSorted(bool v);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool v) { integralHeight_ = v; }
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int v) { tabWidth_ = v; }
  TCanvas* Canvas() const { return canvas_; }
  void Clear();

  // The item at a client point (with `existing`, -1 below the last item), and an item's rectangle.
  int ItemAtPos(TPoint p, bool existing) const;
  TRect ItemRect(int index) const;

  bool FocusOnClick() const override { return true; }
  intptr_t WantedKeys() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  bool ChooseItem(const AnsiString& item) override;

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

protected:
  // Draws one item; the default fills the rectangle and writes the item's text.
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
  // Draws one item now, with the canvas prepared as for a paint.
  void PaintItem(int index);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void Paint() override;
  AnsiString DescribeValue() const override;
  void ItemsChanged(TObject* sender);
  // Moves the current item as the user does: selection follows, then OnClick.
  void SelectByUser(int index);

private:
  std::unique_ptr<TStringList> items_;
  std::vector<bool> selected_;
  int itemIndex_ = -1;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int topIndex_ = 0;
  bool integralHeight_ = false;
  int tabWidth_ = 0;
  TCanvas* canvas_;
};

class TListBox : public TCustomListBox {
  XKV_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// A platform button: a press (mouse or Space) reports BN_CLICKED to the control (CN_COMMAND).
class TButtonControl : public TWinControl {
  XKV_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* owner);
  bool FocusOnClick() const override { return true; }
  // Check state of check boxes and radio buttons.
  bool Checked() const { return GetChecked(); }
  void SetChecked(bool v) { SetCheckedState(v); }

protected:
  virtual bool GetChecked() const { return false; }
  virtual void SetCheckedState(bool) {}
  // While set, changing Checked in code fires no OnClick.
  bool ClicksDisabled() const { return clicksDisabled_; }
  void SetClicksDisabled(bool v) { clicksDisabled_ = v; }
  void DefaultHandler(TMessage& msg) override;
  void SystemKeyUp(Word key, TShiftState shift) override;

private:
  bool clicksDisabled_ = false;
  bool pressed_ = false;
};

class TButton : public TButtonControl {
  XKV_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* owner);

  // Enter presses the default button unless the focus is on another button.
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  // Escape presses the cancel button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Set on the form when the button is pressed.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  void Click() override;

protected:
  AnsiString DescribeValue() const override;

private:
  void CNCommand(TMessage& msg);
  void CMDialogKey(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  bool IsActive() const;
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box; a change of State (in code too, unless clicks are disabled) fires OnClick.
class TCustomCheckBox : public TButtonControl {
  XKV_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);

protected:
  // The next state of a press: unchecked, grayed (AllowGrayed), checked, unchecked.
  virtual void Toggle();
  bool GetChecked() const override { return state_ == cbChecked; }
  void SetCheckedState(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  AnsiString DescribeValue() const override;

private:
  void CNCommand(TMessage& msg);
  void BMSetCheck(TMessage& msg);
  void BMGetCheck(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  XKV_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button; checking it unchecks the other radio buttons of its parent and fires OnClick.
class TRadioButton : public TButtonControl {
  XKV_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* owner);
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);

protected:
  bool GetChecked() const override { return checked_; }
  void SetCheckedState(bool v) override;
  AnsiString DescribeValue() const override;
  void DoEnter() override;

private:
  void CNCommand(TMessage& msg);
  void BMSetCheck(TMessage& msg);
  void BMGetCheck(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  bool checked_ = false;
  TLeftRight alignment_ = taRightJustify;
};

// A framed box with a caption that holds controls.
class TCustomGroupBox : public TCustomControl {
  XKV_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* owner);

protected:
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  XKV_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// The byte offset of the character boundary before `pos` (double-byte characters whole).
int PrevCharPos(const AnsiString& text, int pos);
// The byte offset of the character boundary after `pos`.
int NextCharPos(const AnsiString& text, int pos);

}  // namespace xkv
