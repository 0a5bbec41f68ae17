// TQBEForm, the query-by-example dialog of the document forms: page 0 is a condition grid (field,
// operator, value, connector per row), page 1 free conditions on the master table with a sort list,
// page 2 free conditions on the detail table (a count subquery); a side panel keeps named query
// schemes of the user and program on the application server. It hands back a WHERE and an ORDER BY
// text.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/controls/BtChkBox.h"
#include "framework/controls/ChkList.h"
#include "framework/controls/ExtPage.h"
#include "framework/controls/FDbChkBox.h"
#include "framework/controls/XkvEdit.h"
#include "framework/data/dmRadical.h"
#include "framework/dialogs/QBEConditions.h"
#include "framework/base/XKForm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/ui/Aligrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

namespace vorn {

class TfrmRadical;

// What the query dialog asks of the document form that owns it, beyond the form root.
class IQBEOwner {
public:
  // The form's menu of saved conditions is built again (a scheme was saved or deleted).
  virtual void RebuildConditionMenu() = 0;

protected:
  ~IQBEOwner() = default;
};

// The message lines of the form (moMsgLNG), by index.
enum TQBEMessage {
  qmNoValue, qmSaveFailed, qmSchemeName, qmCreateDate, qmLoadFailed, qmConfirmDelete, qmBadDate, qmBadYearMonth,
  qmNameBlank, qmNameTooLong, qmNameExists, qmRenameFailed
};

class TQBEForm : public TXKForm {
  XKV_CLASS(TQBEForm, TXKForm)
public:
  explicit TQBEForm(xkv::TComponent* AOwner);
  ~TQBEForm() override;

  // ---- the form resource
  xkv::TPanel* Panel2;
  TXkComboBox* cbTopRow;
  TExtPageControl* ExtPageControl1;
  xkv::TTabSheet* TabSheet1;
  xkv::TTabSheet* TabSheet2;
  xkv::TTabSheet* TabSheet3;
  xkv::TTabSheet* TabSheet30;
  xkv::TStringAlignGrid* sg1;
  xkv::TPanel* Panel1;
  xkv::TBitBtn* BBOK;
  xkv::TBitBtn* BBCancel;
  xkv::TMemo* moMsgLNG;
  // page 1
  xkv::TComboBox* cboField;
  xkv::TComboBox* CbOperator;
  xkv::TwwDBComboBox* cboValue;
  TFDbCheckBox* ckbValue;
  xkv::TClientDataSet* cdsTemp;
  xkv::TDataSource* dsTemp;
  xkv::TBitBtn* BbAssign;
  xkv::TBitBtn* BBClear;
  xkv::TRadioGroup* rgLogic;
  xkv::TMemo* Memo1;
  TBitCheckBox* chkBody;
  xkv::TLabel* Label1;
  TFCheckListBox* ListBox1;
  TFCheckListBox* ListBox2;
  xkv::TSpeedButton* SpeedButton1;
  xkv::TSpeedButton* SpeedButton2;
  // page 2
  xkv::TComboBox* cboField2;
  xkv::TComboBox* CbOperator2;
  xkv::TwwDBComboBox* cboValue2;
  TFDbCheckBox* ckbValue2;
  xkv::TClientDataSet* cdsTemp2;
  xkv::TDataSource* dsTemp2;
  xkv::TBitBtn* BbAssign2;
  xkv::TBitBtn* BBClear2;
  xkv::TRadioGroup* rgLogic2;
  xkv::TMemo* Memo2;
  // saved schemes
  xkv::TPanel* pnlCondition;
  xkv::TLabel* lblCondition;
  xkv::TListView* lstCondition;
  xkv::TToolBar* ToolBar1;
  xkv::TToolButton* btnInsert;
  xkv::TToolButton* btnOpen;
  xkv::TToolButton* btnDelete;
  xkv::TToolButton* ToolButton1;
  xkv::TPopupMenu* mnList;
  xkv::TMenuItem* N7;
  xkv::TMenuItem* N8;
  xkv::TMenuItem* N9;
  xkv::TMenuItem* N10;

  // ---- what the document forms call
  void SetupMaster(xkv::TClientDataSet* DataSet, const AnsiString& TableName, const AnsiString& KeyFields,
                   const AnsiString& SelectList, bool HideRecordLimit);
  void SetupBody(xkv::TClientDataSet* DataSet, const AnsiString& BodyTable, const AnsiString& BodyKeyFields,
                 const AnsiString& BodySelectList, const AnsiString& JoinText);
  // Shows the dialog modally: false when cancelled (Where and Order untouched).
  bool AskCondition(AnsiString& Where, AnsiString& Order);
  // The WHERE text of the last confirmed condition, without code-page conversion.
  void GetWhere(AnsiString& Where) const;
  // The ORDER BY text of the last built condition.
  const AnsiString& GetSortText() const { return SortText; }
  // The condition texts of the page a saved scheme was restored on, without showing the dialog.
  void BuildCondition(AnsiString& Where, AnsiString& Order);
  int GetRecordLimit() const;
  void SetRecordLimit(int N);
  // Builds the condition texts of the active page.
  void DoCondition();
  bool RestoreScheme(int PageIndex, const AnsiString& SchemeText);
  bool SaveScheme(const AnsiString& Name, bool Replace);
  void LoadSchemeList();
  // Result: [name, replace] after OK, [''] after Cancel.
  void AskSchemeName(Variant& Result);

  // ---- the grid
  // The condition of grid row R followed by its connector; '' when the row gives none.
  AnsiString RowCondition(int R) const;
  AnsiString GridCondition() const;
  // The number of the row Enter or Down would append, -1 when none.
  int NewRowIndex(xkv::Word Key) const;
  // Rows from 1 on without a field are deleted (row 1 emptied when it is the only one); the count.
  int RemoveBlankRows();
  TRecordInfoList* RecordInfos() const { return recordInfos_.get(); }
  xkv::TStrings* MessageLines() const { return moMsgLNG->Lines(); }
  AnsiString MessageLine(TQBEMessage Index) const;
  // The scheme text of the active page, before conversion for the database.
  AnsiString SchemeText() const;

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormDestroy(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormActivate(xkv::TObject* Sender);
  void FormClose(xkv::TObject* Sender, xkv::TCloseAction& Action);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void ExtPageControl1Change(xkv::TObject* Sender);
  void BBOKClick(xkv::TObject* Sender);
  void cbTopRowKeyPress(xkv::TObject* Sender, char& Key);
  void sg1SelectCell(xkv::TObject* Sender, int ACol, int ARow, bool& CanSelect);
  void sg1PickListClick(xkv::TObject* Sender);
  void sg1KeyDown(xkv::TObject* Sender, xkv::Word& Key, xkv::TShiftState Shift);
  void sg1KeyPress(xkv::TObject* Sender, char& Key);
  void sg1MouseDown(xkv::TObject* Sender, xkv::TMouseButton Button, xkv::TShiftState Shift, int X, int Y);
  void sg1ValidateEdit(xkv::TObject* Sender, int ACol, int ARow, bool& Accept);
  void sg1CalcCellColors(xkv::TObject* Sender, int ACol, int ARow, xkv::TGridDrawState State, xkv::TBrush* ABrush,
                         xkv::TFont* AFont);
  // A wheel step over the grid removes the rows without a field first; it is handled when it did.
  void sg1MouseWheel(xkv::TObject* Sender, xkv::TShiftState Shift, int WheelDelta, xkv::TPoint MousePos,
                     bool& Handled);
  // The items of the field combos: the text 3 pixels in, its tabs expanded to the form's tab stops.
  void cboFieldDrawItem(xkv::TWinControl* Control, int Index, const xkv::TRect& Rect, xkv::TOwnerDrawState State);
  // The drop-down lists of the field and operator combos of pages 1 and 2 fit their widest items.
  void AdjustDropDownWidths();
  // A line of either sort list wider than the list shows whole in a hint window over it.
  void ListBox1MouseMove(xkv::TObject* Sender, xkv::TShiftState Shift, int X, int Y);
  void TabSheet2MouseMove(xkv::TObject* Sender, xkv::TShiftState Shift, int X, int Y);
  // The lines of the sort list are reordered by dragging them within it.
  void ListBox2DragOver(xkv::TObject* Sender, xkv::TObject* Source, int X, int Y, xkv::TDragState State,
                        bool& Accept);
  void ListBox2DragDrop(xkv::TObject* Sender, xkv::TObject* Source, int X, int Y);
  // The hint window of a long sort-list line, nil while none shows.
  xkv::THintWindow* LineHint() const { return HintWindow; }
  void cboFieldChange(xkv::TObject* Sender);
  void cboField2Change(xkv::TObject* Sender);
  void ForFloatKeyPress(xkv::TObject* Sender, char& Key);
  void DateFieldDBComboDlgExit(xkv::TObject* Sender);
  void BbAssignClick(xkv::TObject* Sender);
  void BbAssign2Click(xkv::TObject* Sender);
  void BBClearClick(xkv::TObject* Sender);
  void BBClear2Click(xkv::TObject* Sender);
  void Memo1Change(xkv::TObject* Sender);
  void Memo2Change(xkv::TObject* Sender);
  void chkBodyClick(xkv::TObject* Sender);
  void ListBox1DblClick(xkv::TObject* Sender);
  void ListBox2DblClick(xkv::TObject* Sender);
  // Moves the selected line of ListBox2 to the place of line Target (the end when Target is past it).
  void MoveSortItem(int Target);
  void btnInsertClick(xkv::TObject* Sender);
  void btnOpenClick(xkv::TObject* Sender);
  void btnDeleteClick(xkv::TObject* Sender);
  // After the in-place edit of a scheme's caption: S is the new name (the old caption stays on refusal).
  void lstConditionEdited(xkv::TObject* Sender, xkv::TListItem* Item, AnsiString& S);
  void lstConditionKeyDown(xkv::TObject* Sender, xkv::Word& Key, xkv::TShiftState Shift);
  void ViewIconExecute(xkv::TObject* Sender);
  void ViewSmallIconExecute(xkv::TObject* Sender);
  void ViewListExecute(xkv::TObject* Sender);
  void ViewReportExecute(xkv::TObject* Sender);
  void ToolButton1Click(xkv::TObject* Sender);

private:
  void BuildResource();
  void BuildPage(xkv::TTabSheet* Page, bool Master);
  void BuildSchemePanel();
  void BindHandlers();
  void BuildGridFieldInfo();
  void FillKeyRows();
  void PrepareRow(int Row, const AnsiString& FieldLabel);
  void AppendConditionRow();
  void ClearBlankValues();
  void ClearGrid();
  void BuildFieldLists();
  void BuildBodyFieldLists();
  void SetupValueEditor(bool Master);
  AnsiString GetFieldControlInfo(xkv::TField* Field) const;
  void AssignCondition(bool Master);
  void ApplyDefaultButton();
  void FreeHintWindow();
  void SetViewStyle(xkv::TViewStyle Style, xkv::TMenuItem* Item);
  void ShowMessageLine(TQBEMessage Index);
  AnsiString ChosenWhere() const;
  TdmRadical* DataModule() const;
  TfrmRadical* DocumentForm() const;
  Variant UserProgram(const Variant& First) const;
  TConditionContext ConditionContext() const;
  AnsiString ToDB(const AnsiString& Text) const;
  AnsiString FromDB(const AnsiString& Text) const;
  AnsiString ToProgram(const AnsiString& Text) const;
  AnsiString ToDisplay(const AnsiString& Text) const;
  std::vector<std::pair<AnsiString, bool>> SortItems() const;

  xkv::TClientDataSet* MasterDataSet = nullptr;
  AnsiString MasterTable;
  AnsiString MasterKeyFields;
  std::unique_ptr<xkv::TStringList> FieldNameList;
  AnsiString MasterWhere;
  AnsiString SortText;
  xkv::TClientDataSet* BodyDataSet = nullptr;
  AnsiString BodyTable;
  AnsiString BodyKeyFields;
  std::unique_ptr<xkv::TStringList> BodyFieldNameList;
  AnsiString DetailWhere;
  AnsiString FullWhere;
  bool FirstActivation = true;
  bool HasBody = false;
  bool TextsConverted = false;
  AnsiString MasterSelectList;
  AnsiString BodySelectList;
  AnsiString JoinText;
  AnsiString CurrentFieldLabel;
  std::unique_ptr<TRecordInfoList> recordInfos_;
  int LabelWidth = 14;
  int TabStopFormat = 1024;
  xkv::THintWindow* HintWindow = nullptr;
  int HintItemIndex = -1;
  // The list whose line HintItemIndex is.
  xkv::TCustomListBox* HintList = nullptr;
  int ConfirmedPage = 0;
};

}  // namespace vorn
