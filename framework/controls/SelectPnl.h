// TSelectPanel: a group box for entering a selection condition as a range (start and end value in
// masked edits with look-up buttons), as a list of discrete values (a report list with look-up,
// delete and clear buttons), or as a user choice between the two (a check box switches). Leaving the
// panel puts a reversed range in order.
#pragma once

#include <memory>

#include "framework/controls/BtChkBox.h"
#include "framework/controls/F2Button.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"

namespace vorn {

enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
enum TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
enum TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };
enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };

class TSelectPanel;

using TStyleChangingEvent = xkv::TEvent<xkv::TObject*, TSelectStyle, TSelectStyle&, bool&>;
using TStyleChangeEvent = xkv::TEvent<xkv::TObject*, TSelectStyle, TSelectStyle>;
using TDeleteClickEvent = xkv::TEvent<xkv::TObject*, bool&>;
using TOpenWinClickEvent = xkv::TEvent<TSelectPanel*, xkv::TWinControl*>;
using TListViewSelectItemEvent = xkv::TEvent<xkv::TObject*, xkv::TListItem*, int, bool>;

// The range check box.
class TKoltCheckBox : public TBitCheckBox {
  XKV_CLASS(TKoltCheckBox, TBitCheckBox)
public:
  explicit TKoltCheckBox(xkv::TComponent* owner) : TBitCheckBox(owner) {}
};

// A range edit whose change event can be suppressed.
class TKoltMaskEdit : public xkv::TMaskEdit {
  XKV_CLASS(TKoltMaskEdit, xkv::TMaskEdit)
public:
  explicit TKoltMaskEdit(xkv::TComponent* owner) : xkv::TMaskEdit(owner) {}
  bool SuppressChange = false;

protected:
  void Change() override;
};

// The list of discrete values: a click counts only once the list has taken the focus.
class TKoltListView : public xkv::TListView {
  XKV_CLASS(TKoltListView, xkv::TListView)
public:
  explicit TKoltListView(xkv::TComponent* owner) : xkv::TListView(owner) {}
  bool ColumnsAutoSize = true;

private:
  void WMLButtonDown(xkv::TMessage& msg);
};

class TSelectPanel : public xkv::TGroupBox {
  XKV_CLASS(TSelectPanel, xkv::TGroupBox)
public:
  explicit TSelectPanel(xkv::TComponent* owner);
  ~TSelectPanel() override;

  TSelectStyle Style() const { return style_; }
  void SetStyle(TSelectStyle v);
  TValueType ValueType() const { return valueType_; }
  void SetValueType(TValueType v) { valueType_ = v; }
  const AnsiString& HintWord() const { return hintWord_; }
  void SetHintWord(const AnsiString& v);
  xkv::TStringList* BeginWords() const { return beginWords_.get(); }
  void SetBeginWords(xkv::TStringList* v) { SetWords(beginWords_.get(), v); }
  xkv::TStringList* FinalWords() const { return finalWords_.get(); }
  void SetFinalWords(xkv::TStringList* v) { SetWords(finalWords_.get(), v); }
  // In sp_UserChoice: True shows the range, False the list; in the other styles it is dropped.
  bool UserChoice() const { return userChoice_; }
  void SetUserChoice(bool v);
  bool UseVertical() const { return useVertical_; }
  void SetUseVertical(bool v);
  bool CanOpenWin() const { return canOpenWin_; }
  void SetCanOpenWin(bool v);
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& v);
  TDateType DateType() const { return dateType_; }
  void SetDateType(TDateType v) { dateType_ = v; }
  const AnsiString& DateSign() const { return dateSign_; }
  void SetDateSign(const AnsiString& v) { dateSign_ = v; }
  bool AutoChangeDateSite() const { return autoChangeDateSite_; }
  void SetAutoChangeDateSite(bool v) { autoChangeDateSite_ = v; }
  const AnsiString& Discard() const { return discard_; }
  void SetDiscard(const AnsiString& v) { discard_ = v; }
  bool UseDiscard() const { return useDiscard_; }
  void SetUseDiscard(bool v) { useDiscard_ = v; }
  TCheckDuplicate CheckDuplicate() const { return checkDuplicate_; }
  void SetCheckDuplicate(TCheckDuplicate v);
  bool SortListBox() const { return sortListBox_; }
  void SetSortListBox(bool v);
  xkv::TStringList* ChildHints() const { return childHints_.get(); }
  void SetChildHints(xkv::TStringList* v);
  int OtherWidth() const { return otherWidth_; }
  void SetOtherWidth(int v) { otherWidth_ = v; }
  int OtherHeight() const { return otherHeight_; }
  void SetOtherHeight(int v) { otherHeight_ = v; }
  // The list's column captions; setting makes one auto-sized column per entry.
  xkv::TStringList* ColumnCaptions() const;
  void SetColumnCaptions(xkv::TStringList* v);
  xkv::TListItems* Items() const { return listView_->Items(); }
  void SetItems(xkv::TListItems* v) { listView_->SetItems(v); }
  xkv::TListColumns* Columns() const { return listView_->Columns(); }
  void SetColumns(xkv::TListColumns* v) { listView_->SetColumns(v); }
  bool ShowColumnHeader() const { return listView_->ShowColumnHeaders(); }
  void SetShowColumnHeader(bool v) { listView_->SetShowColumnHeaders(v); }
  bool ColumnsAutoSize() const { return listView_->ColumnsAutoSize; }
  void SetColumnsAutoSize(bool v) { listView_->ColumnsAutoSize = v; }
  bool HideSelection() const { return listView_->HideSelection(); }
  void SetHideSelection(bool v) { listView_->SetHideSelection(v); }

  // The parts, for forms and tests.
  TKoltCheckBox* RangeCheckBox() const { return checkBox_; }
  TKoltMaskEdit* BeginEdit() const { return beginEdit_; }
  TKoltMaskEdit* EndEdit() const { return endEdit_; }
  xkv::TLabel* BeginLabel() const { return beginLabel_; }
  xkv::TLabel* EndLabel() const { return endLabel_; }
  TF2Button* BeginButton() const { return beginButton_; }
  TF2Button* EndButton() const { return endButton_; }
  xkv::TPanel* RangePanel() const { return rangePanel_; }
  xkv::TPanel* ListPanel() const { return listPanel_; }
  TKoltListView* ListView() const { return listView_; }
  TF2Button* ListOpenButton() const { return listButton_; }
  TGSpeedButton* ListDeleteButton() const { return deleteButton_; }
  TGSpeedButton* ListClearButton() const { return clearButton_; }

  // The range part is shown: sp_Range, or sp_UserChoice with the check box checked.
  bool RangeShown() const;
  // Every child takes the value.
  void SetEnabled(bool v) override;
  // Unless the range is shown, the list takes the focus.
  void SetFocus() override;
  // The date a range text stands for under DateType and DateSign (0 when it cannot be read).
  xkv::TDateTime DateValue(const AnsiString& text) const;
  // Sorts the list by the column's texts (ties by the other columns).
  void SortList();
  // Deletes list items whose caption repeats the one before (CheckDuplicate).
  void RemoveDuplicates();

  TStyleChangingEvent OnStyleChanging;
  TStyleChangeEvent OnStyleChange;
  xkv::TNotifyEvent OnTypeClick;
  xkv::TNotifyEvent OnClearClick;
  TOpenWinClickEvent OnOpenWinClick;
  TDeleteClickEvent OnDeleteClick;
  TListViewSelectItemEvent OnItemSelect;
  xkv::TLVChangeEvent OnItemChange;
  xkv::TLVChangingEvent OnItemChanging;

protected:
  // Puts a reversed range in order, then fires OnExit.
  void DoExit() override;
  void CreateWnd() override;
  AnsiString DescribeValue() const override;

private:
  void CreateParts();
  void BindChildEvents();
  void SetWords(xkv::TStringList* words, xkv::TStringList* v);
  void WordsChanged(xkv::TObject* sender);
  void HintsChanged(xkv::TObject* sender);
  AnsiString LabelWord(const xkv::TStringList* words, int entry, const AnsiString& current) const;
  void ShowParts(TSelectStyle style);
  void LayOut(TSelectStyle style);
  void Relayout();
  void FitCheckBox();
  void PlaceInFront(xkv::TPanel* front);
  void PlaceUserChoicePanels();
  void HorizontalRangeLayout();
  void VerticalRangeLayout();
  void ListLayout();
  void SwapSizes();
  bool Designing() const { return HasState(xkv::csDesigning); }
  void PutRangeInOrder();
  bool RangeReversed(const AnsiString& start, const AnsiString& end);
  bool IsBlank(const AnsiString& text) const;
  int CompareItems(xkv::TListItem* a, xkv::TListItem* b) const;

  void RangeCheckClick(xkv::TObject* sender);
  void OpenWinButtonClick(xkv::TObject* sender);
  void DeleteClick(xkv::TObject* sender);
  void ClearClick(xkv::TObject* sender);
  void ListColumnClick(xkv::TObject* sender, xkv::TListColumn* column);
  void ListSelectItem(xkv::TObject* sender, xkv::TListItem* item, bool selected);
  void ListChange(xkv::TObject* sender, xkv::TListItem* item, xkv::TItemChange change);
  void ListChanging(xkv::TObject* sender, xkv::TListItem* item, xkv::TItemChange change, bool& allow);
  void ChildKeyDown(xkv::TObject* sender, xkv::Word& key, xkv::TShiftState shift);
  void ChildKeyUp(xkv::TObject* sender, xkv::Word& key, xkv::TShiftState shift);
  void ChildKeyPress(xkv::TObject* sender, char& key);
  void ChildClick(xkv::TObject* sender);
  void ChildDblClick(xkv::TObject* sender);
  void ChildMouseDown(xkv::TObject* sender, xkv::TMouseButton button, xkv::TShiftState shift, int x, int y);
  void ChildMouseUp(xkv::TObject* sender, xkv::TMouseButton button, xkv::TShiftState shift, int x, int y);
  void ChildMouseMove(xkv::TObject* sender, xkv::TShiftState shift, int x, int y);
  // The sender the panel's events get for a child, and the point in its coordinates.
  xkv::TObject* EventSender(xkv::TObject* child) const;
  xkv::TPoint EventPoint(xkv::TObject* child, int x, int y) const;
  void WMSize(xkv::TMessage& msg);
  void CMFontChanged(xkv::TMessage& msg);

  TKoltCheckBox* checkBox_;
  xkv::TPanel* rangePanel_;
  xkv::TLabel* beginLabel_;
  TKoltMaskEdit* beginEdit_;
  TF2Button* beginButton_;
  xkv::TLabel* endLabel_;
  TKoltMaskEdit* endEdit_;
  TF2Button* endButton_;
  xkv::TPanel* listPanel_;
  TKoltListView* listView_;
  TF2Button* listButton_;
  TGSpeedButton* deleteButton_;
  TGSpeedButton* clearButton_;

  TSelectStyle style_ = sp_Range;
  TValueType valueType_ = vt_String;
  AnsiString hintWord_;
  std::unique_ptr<xkv::TStringList> beginWords_;
  std::unique_ptr<xkv::TStringList> finalWords_;
  bool userChoice_ = true;
  bool useVertical_ = false;
  bool canOpenWin_ = true;
  int glyphIndex_ = 8;
  AnsiString editMask_;
  TDateType dateType_ = dt_NoneCare;
  AnsiString dateSign_ = "/";
  bool autoChangeDateSite_ = true;
  AnsiString discard_;
  bool useDiscard_ = false;
  TCheckDuplicate checkDuplicate_ = cd_None;
  bool sortListBox_ = false;
  std::unique_ptr<xkv::TStringList> childHints_;
  int otherWidth_ = 200;
  int otherHeight_ = 105;
  std::unique_ptr<xkv::TStringList> columnCaptions_;
  AnsiString emptyText_;
  int sortColumn_ = 0;
  bool sortAscending_ = true;
};

}  // namespace vorn
