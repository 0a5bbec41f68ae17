// TfrmBase, the document form: the edit state of the document (browse, modify, add) and the commands
// that move between states, the tool bar, menu and status bar that offer them, the rule that enables
// each command from the state, the user's rights and the host's mask, the permission flags and field
// access from the rights, the required-field list and its check before a post, the screen-format
// document, the users' grid layouts, the F11 character picker, the quick search in grids, the view of
// a linked document through the document vault, and the read-only guard of F2, F3 and F4. The
// single-table and master-detail forms build on it; save is theirs.
#pragma once

#include <memory>

#include "framework/data/MT_Doc.h"
#include "framework/data/dmBase.h"
#include "framework/dialogs/QBEForm.h"
#include "framework/dialogs/UserSettings.h"
#include "framework/dialogs/XkSearchDialog.h"
#include "framework/dialogs/XkUserIntl.h"
#include "framework/formroot/RadicalCF.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"

namespace vorn {

class TfrmBase : public TfrmRadical, public IDocumentForm, public IUserSettings {
  XKV_CLASS(TfrmBase, TfrmRadical)
public:
  explicit TfrmBase(xkv::TComponent* owner);
  ~TfrmBase() override;

  // ---- the window resource
  xkv::TStatusBar* Status;
  xkv::TImageList* ImageList1;
  xkv::TToolBar* ToolBar1;
  xkv::TToolButton* btnAdd;
  xkv::TToolButton* btnQuery;
  xkv::TToolButton* btnEdit;
  xkv::TToolButton* btnDelete;
  xkv::TToolButton* btnPrint;
  xkv::TToolButton* ToolButton1;
  xkv::TToolButton* btnFirst;
  xkv::TToolButton* btnPrior;
  xkv::TToolButton* btnNext;
  xkv::TToolButton* btnLast;
  xkv::TToolButton* btnReFresh;
  xkv::TToolButton* ToolButton6;
  xkv::TMainMenu* MainMenu;
  xkv::TMenuItem* MenuItem1;
  xkv::TMenuItem* miAdd;
  xkv::TMenuItem* miQuery;
  xkv::TMenuItem* miEdit;
  xkv::TMenuItem* miDelete;
  xkv::TMenuItem* miViewItem;
  xkv::TMenuItem* N1;
  xkv::TMenuItem* miFirst;
  xkv::TMenuItem* miPrior;
  xkv::TMenuItem* miNext;
  xkv::TMenuItem* miLast;
  xkv::TMenuItem* N2;
  xkv::TMenuItem* NG;
  xkv::TMenuItem* MenuItem11;
  xkv::TMenuItem* miToolBar;
  xkv::TMenuItem* miManager;
  xkv::TMenuItem* N3;
  xkv::TMenuItem* mnSearch;
  xkv::TMenuItem* MenuItem16;
  xkv::TMenuItem* miExit;
  TxkSearchDialog* xkSearchDialog1;
  TXkUserIntl* XkUserIntl1;

  // ---- fields
  AnsiString RequiredFields;   // "cdsMain:F1,F2;cdsBody1:F3", kept normalised by AddRequiredFields
  AnsiString FieldGroupB;      // field lists in the same layout
  AnsiString FieldGroupA;
  AnsiString Sys024FieldsA;    // disabled when SYS024 is "1" or "3"
  AnsiString Sys024FieldsB;    // disabled when SYS024 is "1" or "2"
  TEditState EditState = esBrowse;  // written only by SetEditState
  bool CloseAfterSave = false;
  AnsiString ItemFieldList;    // first entry: the key of ViewDocument; all: the F11 picker's fields
  xkv::Byte ViewByItem = 0;    // 1: ViewDocument checks the key as an item, 0: as a document
  bool LastSaveFailed = false;
  bool IsFocusPageOne = false;
  bool IsKeepOnAdd = false;
  AnsiString LastWhere;        // the last condition of the master data set
  AnsiString LastOrder;
  TQBEForm* QBEForm = nullptr; // made by the single-table form
  bool CanAdd = false;
  bool CanQuery = false;
  bool CanModify = false;
  bool CanDelete = false;
  bool CanConfirm = false;
  bool CanUnconfirm = false;
  bool CanPrint = false;
  bool CanSendForSignOff = false;
  bool CanVoid = false;
  bool PrintPreview = false;

  // ---- virtual operations, in slot order
  virtual bool DoAdd(bool WithDefaults);
  virtual bool DoModify();
  // A delete the server refuses shows its reason; the document stays and nothing is left pending.
  virtual bool DoDelete(bool Ask);
  virtual bool DoQuery() { return true; }
  virtual bool DoPrint() { return true; }
  virtual bool DoSave() = 0;
  virtual bool DoCancel(bool Ask);
  virtual bool ExitForm();
  virtual bool ViewDocument();
  virtual void ApplyRights();
  virtual void RefreshQuery();
  // True keeps a failed modification from being cancelled by DoCancel.
  virtual bool CanRetryFailedSave() { return false; }
  bool CheckRequired(TDataSet* DataSet) override;
  virtual void ShowEditState(xkv::Byte Code);
  void ApplyRecordRights(TDataSet* DataSet) override;
  virtual void SaveGridViews();
  virtual void LoadGridViews();
  virtual void MarkRequiredFields() {}
  // A hook on every condition the query command runs.
  virtual void AdjustCondition(const AnsiString& Where, AnsiString& NewWhere) { NewWhere = Where; }
#if XKV_EDITION >= 9
  // The colour data of the master's rows; the colour conditions of the forms fill them in.
  virtual bool OpenColorData(const AnsiString& Where, const AnsiString& Order);
  virtual bool OpenColorDataForCurrent();
  virtual void AfterColorDataOpen() {}
#endif

  // ---- dynamic operations
  // Reopens a data set of the data module with the condition; the master's is remembered.
  virtual void OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order);
  void GetHelpContext(const AnsiString& Prefix, AnsiString& Context) override;

  // ---- overrides of the form root
  void OpenF2Lookup(Word& Key, xkv::TWinControl* Control) override;
  void OpenF3Lookup(Word& Key, xkv::TWinControl* Control) override;
  void OpenF4Lookup(Word& Key, xkv::TWinControl* Control) override;
  void OpenF11Picker(Word& Key, xkv::TWinControl* Control) override;
  void AfterFormShow() override;
  void ApplySettings() override;
  void InitDataBinding() override;
  void InitFormSettings() override;
  void LoadRequiredFields() override;
  void EnableCommands() override;

  // ---- edit state and the document form interface
  void SetEditState(TEditState State);
  bool IsModifying() override { return EditState == esModify; }
  bool IsEditing() const { return EditState != esBrowse; }

  // ---- required fields
  bool ValidateRequiredFields(TDataSet* DataSet, const AnsiString& Spec);
  void AddRequiredFields(const AnsiString& List);
  void AppendRequiredFields(const AnsiString& List) { AddRequiredFields(RequiredFields + ";" + List); }
  static void MergeCommaList(const AnsiString& List, AnsiString& Merged);
  static void QualifyFieldName(const AnsiString& Table, const AnsiString& Field, AnsiString& Name);

  // ---- rights
  // ReadOnly or Disabled (State) every field of FieldList and the controls bound to it.
  void SetFieldsAccess(const AnsiString& FieldList, const AnsiString& State);

  // ---- services
  TMT_Doc* GetFormatDocument();
  void ApplyGridFormat(xkv::TComponent* Grid);
  bool GetUserSettingBool(const AnsiString& Section, const AnsiString& Key, bool Default) override;
  void PickCharacters(xkv::TWinControl* Control, const AnsiString& FieldList, bool AllowReadOnly);

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormClose(xkv::TObject* Sender, xkv::TCloseAction& Action);
  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void FormActivate(xkv::TObject*) {}
  void FormCloseQuery(xkv::TObject* Sender, bool& CanClose);
  void miAddClick(xkv::TObject* Sender);
  void miQueryClick(xkv::TObject* Sender);
  void miEditClick(xkv::TObject* Sender);
  void miDeleteClick(xkv::TObject* Sender);
  void miFirstClick(xkv::TObject* Sender);
  void miPriorClick(xkv::TObject* Sender);
  void miNextClick(xkv::TObject* Sender);
  void miLastClick(xkv::TObject* Sender);
  void miExitClick(xkv::TObject* Sender);
  void miViewItemClick(xkv::TObject* Sender);
  void NGClick(xkv::TObject* Sender);
  void miToolBarClick(xkv::TObject* Sender);
  void miManagerClick(xkv::TObject* Sender);
  void MenuItem11Click(xkv::TObject* Sender);
  void mnSearchClick(xkv::TObject* Sender);
  // OnExit of a date editor of the pack: an editor left holding only the date separators clears its date.
  void DateFieldDBComboDlgExit(xkv::TObject* Sender);
  void xkSearchDialog1InitDialog(TfrmSearchDlg* Dialog);
  void xkSearchDialog1BeforeSearch(TfrmSearchDlg* Dialog);
  void xkSearchDialog1AfterSearch(TfrmSearchDlg* Dialog, bool& Found);
  void xkSearchDialog1SelectField(TfrmSearchDlg* Dialog, const AnsiString& FieldName, const AnsiString& DisplayLabel);

protected:
  // The data module as a base data module; nil without one.
  TdmBase* BaseModule() const { return dynamic_cast<TdmBase*>(DataModule); }
  // The master data set; nil without a base data module.
  xkv::TwwClientDataSet* MasterDataSet() const;

private:
  void BuildResource();
  void BuildToolBar();
  void BuildMenu();
  void BindHandlers();
  // Deletes and applies the current master record; raises with the server's reason when it refuses,
  // the record then being back in place and nothing pending.
  void DeleteCurrentDocument();
  void DeleteReconcileError(xkv::TCustomClientDataSet* DataSet, xkv::EReconcileError* E, xkv::TUpdateKind UpdateKind,
                            xkv::TReconcileAction& Action);
  void CancelEdits();
  bool HasChanges() const;
  void ApplyExPowerList();
  void GuardReadOnly(Word& Key, xkv::TWinControl* Control);
  void ShowRecordPosition(TDataSet* DataSet);
  void FocusRequiredField(TDataSet* DataSet, TField* Field);
  // The grid under the active control, or nil.
  xkv::TwwDBGrid* ActiveGrid() const;

  std::unique_ptr<TMT_Doc> FormatDocument;
  AnsiString refusal_;                          // the server's reason while a delete is applied
  xkv::TReconcileErrorEvent chainedReconcile_;  // the data set's own handler meanwhile
};

}  // namespace vorn
