// TfrmSingle, the form of a document kept in one master data set: header pages, the page of
// user-defined fields and the browse page with its grid; save, query over the query dialog, the saved
// conditions menu, add and modify with values preset by the host, the host's open modes, page moves
// with Enter and Ctrl+Tab, the host calculator on numeric fields, the browse grid's column sort,
// record selection and batch print. The master-detail form builds on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/controls/ExtPage.h"
#include "framework/controls/FDBGrid.h"
#include "framework/controls/XkDBComboBox.h"
#include "framework/controls/XkvEdit.h"
#include "framework/data/dmSingle.h"
#if XKV_EDITION >= 9
#include "framework/dialogs/ColorQBEForm.h"
#endif
#include "framework/dialogs/Options.h"
#include "framework/forms/BaseCF.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/xml/XmlDocument.h"

namespace vorn {

class TfrmSingle;
struct TImportDocument;

// The single data module's view of the form. Kept apart from TfrmSingle because several of its names
// are also the names of the form's own fields (LastWhere, StartCondition, IsColorManage, ...).
class TSingleFormLink : public ISingleDocumentForm {
public:
  bool IsAdding() override;
  bool IsBrowsing() override;
  void UnselectAllHead() override;
  bool IsHeadRecordSelected() override;
  bool ColumnSortingOn() override { return true; }
  AnsiString NewDocNo() override;
  TMT_Doc* GetFormatDocument() override;
#if XKV_EDITION >= 9
  AnsiString StartCondition() override;
  bool IsColorManage() override;
  TColorComponents* ColorComponents() override;
  AnsiString LastWhere() override;
  AnsiString LastOrder() override;
  Variant GetKeyValues() override;
  AnsiString ExtractProgramID() override;
#endif

protected:
  ~TSingleFormLink() = default;

private:
  TfrmSingle* Form();
};

class TfrmSingle : public TfrmBase, public TSingleFormLink, public IQBEOwner {
  XKV_CLASS(TfrmSingle, TfrmBase)
public:
  explicit TfrmSingle(xkv::TComponent* owner);
  ~TfrmSingle() override;

  // The form's own names over the link's.
  using TfrmBase::LastWhere;
  using TfrmBase::LastOrder;
  using TfrmBase::GetFormatDocument;
  using TfrmRadical::StartCondition;
  using TfrmRadical::ExtractProgramID;

  // ---- the window resource
  xkv::TToolButton* btnOK;
  xkv::TToolButton* btnCancel;
  xkv::TPanel* pnlHead;
  TExtPageControl* pgHead;
  xkv::TTabSheet* tbsHead1;
  xkv::TTabSheet* tbsUDF;
  xkv::TTabSheet* tbsBrowse;
  TFDBGrid* gdHead;
  std::vector<TXkBtnDBEdit*> UserFieldEdits;     // edUDF01.., edUDF51..
#if XKV_EDITION >= 9
  std::vector<TXkDBComboBox*> UserFieldCombos;  // cboUDF01..cboUDF12
#endif
  xkv::TMenuItem* miPreview;
  xkv::TMenuItem* miPrint;
  xkv::TMenuItem* miVoucherFormats;
  xkv::TMenuItem* N4;
  xkv::TMenuItem* miOK;
  xkv::TMenuItem* miCancel;
  xkv::TMenuItem* miExport;
  xkv::TMenuItem* miTable2Excel;
  xkv::TMenuItem* miTable2Excel2;
  xkv::TMenuItem* P1;
  xkv::TMenuItem* miBBPrint;
  xkv::TMenuItem* mmm;
  xkv::TMenuItem* miBBSelectAll;
  xkv::TMenuItem* miBBUnSelectAll;
  xkv::TMenuItem* miTools;
#if XKV_EDITION >= 9
  xkv::TMenuItem* miCacl;
#endif
  xkv::TMenuItem* miOptions;
  xkv::TPopupMenu* popPrint;
  xkv::TMenuItem* miDirectPrint;
  xkv::TMenuItem* miPriewPrint;
  xkv::TMenuItem* N5;
  xkv::TMenuItem* miVoucherFormatsPrint;
  xkv::TPopupMenu* mnCondition;
#if XKV_EDITION >= 9
  xkv::TPopupMenu* pmColorCondition;
#endif
  xkv::TPopupMenu* pmLookup;
  xkv::TPopupMenu* pmMultiSelect;
  xkv::TMenuItem* miSelectAll;
  xkv::TMenuItem* miUnSelectAll;
#if XKV_EDITION >= 9
  xkv::TImageList* imgSingle;
#endif
  xkv::TImageList* SortMapList;

  // ---- fields
  AnsiString OldDocNo;
  bool AttachmentsEnabled = false;
  std::unique_ptr<xkv::TStringList> AttachmentKeys;
  AnsiString FormatKeyField;
  bool CloseAfterImport = false;
  AnsiString NewDocNo;
  AnsiString CurrentAttachmentKey;
  TXkBtnDBEdit* FirstModifyControl = nullptr;
  TXkBtnDBEdit* FirstAddControl = nullptr;
  xkv::TWinControl* LastHeadControl = nullptr;
  std::unique_ptr<xkv::TStringList> PageLastControls;
  xkv::TTabSheet* PreviousPage = nullptr;
  AnsiString LinkFieldNames;
  bool LinkCursorOn = false;
#if XKV_EDITION >= 9
  TColorComponents* ColorComponents = nullptr;
  bool StartedWithCondition = false;
  bool IsColorManage = false;
  xkv::TToolButton* ColorQueryButton = nullptr;
  xkv::TToolButton* CalculatorButton = nullptr;
#endif

  // ---- virtual operations
  virtual void pgHeadChange(xkv::TObject* Sender);
  // The field of cdsMain when Table is the master table (M11_TABLE), else nil.
  virtual TField* FieldOfTable(const AnsiString& Table, const AnsiString& Field);
  virtual void RequireComboFields();
  virtual void UpdateBatchMenu();
  // The master-detail form adds its detail table to the query dialog.
  virtual void SetupQueryForm() {}
  // The host's open modes 7 and 8: Values holds [field name, value] pairs; the form closes after the save.
  virtual void AddWithValues(const Variant& Values);
  virtual void ModifyWithValues(const Variant& Values);
  // A saved condition of mnCondition: restored in the query dialog and run. A scheme that cannot be
  // restored is told to the user and runs nothing.
  virtual void RunCondition(xkv::TObject* Sender);
#if XKV_EDITION >= 9
  // ---- sign-off setting queries (for concrete forms)
  // Value := ["0", the confirm setting] of the program's flow row of DocType or "****"; ["N", '']
  // when there is none.
  virtual void GetSignOffSetting(const AnsiString& Program, const AnsiString& DocType, Variant& Value);
  // Value := [confirm setting, workflow form] of the last such row while sign-off is on; ["N", '']
  // otherwise or when the query fails.
  virtual void GetLatestSignOffSetting(const AnsiString& Program, const AnsiString& DocType, Variant& Value);
  // Text := "field,C,value;" or "field,N,value;" for each linked field of the program's link LinkNo
  // whose value the record of Where in the source or other table gives.
  virtual void GetLinkFieldMap(const AnsiString& Program, const AnsiString& SourceTable, const AnsiString& OtherTable,
                               const AnsiString& LinkNo, const AnsiString& Where, AnsiString& Text);
#endif
  // A document number from the counter service for concrete forms, dated by the data module's
  // document date field (today without one); "unknown" after E 000033 when the service fails.
  virtual void NewDocumentNo(AnsiString& Number);

  // ---- overrides
  void InitDataBinding() override;
  void InitFormSettings() override;
  void ApplySettings() override;
  void AfterFormShow() override;
  void LoadRequiredFields() override;
  void EnableCommands() override;
  bool DoAdd(bool WithDefaults) override;
  bool DoModify() override;
  bool DoQuery() override;
  bool DoSave() override;
#if XKV_EDITION >= 9
  bool DoCancel(bool Ask) override;
#endif
  bool CheckRequired(TDataSet* DataSet) override;
  void ShowEditState(xkv::Byte Code) override;
  void MarkRequiredFields() override;
  void OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) override;

  // ---- interfaces
  // Refills mnCondition from the user's saved query conditions.
  void RebuildConditionMenu() override;
  // While DataSet edits or inserts: the key fields are filled; otherwise true.
  bool CheckKeyFieldsFilled(TDataSet* DataSet, const AnsiString& KeyFields);
#if XKV_EDITION >= 9
  // The host calculator on a control; its result goes into the control's field.
  void OpenCalculator(xkv::TWinControl* Control);
#endif
  void EnablePages(bool Editing);

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormClose(xkv::TObject* Sender, xkv::TCloseAction& Action);
  void FormDestroy(xkv::TObject* Sender);
  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void FormResize(xkv::TObject* Sender);
  void pgHeadChanging(xkv::TObject* Sender, bool& AllowChange);
  void miOKClick(xkv::TObject* Sender);
  void miCancelClick(xkv::TObject* Sender);
  void P1Click(xkv::TObject* Sender);
  void miBBPrintClick(xkv::TObject* Sender);
  void miBBSelectAllClick(xkv::TObject* Sender);
  void miBBUnSelectAllClick(xkv::TObject* Sender);
  void miTable2ExcelClick(xkv::TObject* Sender);
  void miTable2Excel2Click(xkv::TObject* Sender);
  // The user options dialog; after OK the form and its data module take its choices.
  void miOptionsClick(xkv::TObject* Sender);
#if XKV_EDITION >= 9
  void btnCalcClick(xkv::TObject* Sender);
  void miCaclClick(xkv::TObject* Sender);
#endif
  void gdHeadCalcCellColors(xkv::TObject* Sender, TField* Field, xkv::TGridDrawState State, bool Highlight,
                            xkv::TFont* Font, xkv::TBrush* Brush);
  void gdHeadTitleButtonClick(xkv::TObject* Sender, AnsiString FieldName);
  void gdHeadColEnter(xkv::TObject* Sender);
  void gdHeadDblClick(xkv::TObject* Sender);
  void gdHeadKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void gdHeadCalcTitleAttributes(xkv::TObject* Sender, TField* Field, xkv::TFont* Font, xkv::TBrush* Brush);
  void gdHeadCalcTitleImage(xkv::TObject* Sender, TField* Field, int& ImageIndex);
  // The title colour and sort mark of a browse-grid column.
  xkv::TColor TitleColor(TField* Field) const;
  int TitleImage(TField* Field) const;

  // ---- print formats and attachments (SingleCFPrint.cpp)
  // The attachment window of the current document; only while browsing documents or modifying one.
  virtual void ShowAttachments();
  // The current document's key is one of AttachmentKeys (exactly, letter case included).
  virtual bool HasAttachments();
  // AttachmentKeys := the keys of this program's documents of the company that have attachments.
  virtual void LoadAttachmentKeys();
  // FormatKeyField, else the first key field; the format key is its value in cdsMain.
  virtual void GetFormatKeyField(AnsiString& Name);
  virtual void GetFormatKey(AnsiString& Value);
  // Fills Menu with the formats of the print program (when Force or empty) and marks the default.
  virtual void BuildFormatMenu(xkv::TMenuItem* Menu, bool Force);
  // The workstation's default format of the print program for the key; kNewFormat when none.
  void ReadLocalDefaultFormat(const AnsiString& Key, AnsiString& Format);
  void CheckLocalDefaultFormat(xkv::TMenuItem* Menu);
  // The key field values joined by Separator; while adding with an auto-numbered key, that field
  // gives NewDocNo.
  void GetAttachmentKey(const AnsiString& Separator, AnsiString& Key);
  // A document really deleted takes its attachment rows with it.
  bool DoDelete(bool Ask) override;
  void miPrintClick(xkv::TObject* Sender);
  void miPreviewClick(xkv::TObject* Sender);
  void popPrintPopup(xkv::TObject* Sender);
  void MenuItem1Click(xkv::TObject* Sender);
  void MenuItemVoucherFormatClick(xkv::TObject* Sender);

  // ---- linked programs and data import (SingleCFLinks.cpp)
  // Starts the program linked to the grid's selected column for DataSet's current record.
  virtual void OpenLinkedProgram(xkv::TwwDBGrid* Grid, TDataSet* DataSet);
  // Starts the program linked to the column FieldName for DataSet's current record.
  void OpenLinkOfColumn(TDataSet* DataSet, const AnsiString& FieldName);
  // The field of the grid's data cell under (X, Y); nil over the indicator, a title or no column.
  static TField* DataCellField(xkv::TwwDBGrid* Grid, int X, int Y);
  // Adds and saves one document per element of the import XML; the form closes afterwards. A
  // document that fails is cancelled and raises; those saved before it stay saved.
  virtual void ImportData(const AnsiString& Xml);
  // LinkFieldNames from this program's links.
  void LoadLinkFieldNames();
  bool IsLinkField(const AnsiString& FieldName) const;
  // The link hint of a grid over a cell; Ctrl arms the hand pointer.
  void TrackLinkCell(xkv::TwwDBGrid* Grid, xkv::TShiftState Shift, int X, int Y);
  void SetLinkHint(xkv::TwwDBGrid* Grid, bool On);
  void gdHeadMouseMove(xkv::TObject* Sender, xkv::TShiftState Shift, int X, int Y);
  void gdHeadMouseDown(xkv::TObject* Sender, xkv::TMouseButton Button, xkv::TShiftState Shift, int X, int Y);
  void gdHeadKeyUp(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  // ---- user-defined fields and colour conditions
#if XKV_EDITION >= 9
  // Binds the editors edUDFnn (and cboUDFnn) of the user fields cdsMain has and labels them from the
  // definition labels of the master table, else "自定义项" with the rank among the bound fields.
  void SetupUserFields() override;
  // The button hints of the user-field editors: the look-up of their source, or the phrase picker.
  void SetupUserFieldHints();
  // F2 on a user field: the look-up of the source the format document gives the editor (or the grid's
  // field), else the common-phrase picker; a cancelled picker leaves the field as it was.
  void LookupUserField(TDataSet* DataSet, xkv::TDBEdit* Editor);
  void LookupUserField(TDataSet* DataSet, TField* Field, const AnsiString& GridName);
  void OpenF2Lookup(Word& Key, xkv::TWinControl* Control) override;
  std::unique_ptr<TUDFFields> UserFields;  // area "Z01"
  TColorQBEForm* ColorFilterForm = nullptr;

  // The definitions of the program's area; RelatedFilter "Y" only those with related fields, "N"
  // only those without, anything else all.
  std::unique_ptr<TUDFFields> LoadUserFieldDefinitions(const AnsiString& ProgramID, const AnsiString& Area,
                                                       const AnsiString& RelatedFilter) override;
  // The definitions with related fields; every related form field recomputes its user fields when it
  // changes, after the change handler it had.
  std::unique_ptr<TUDFFields> HookUserFieldChanges(const AnsiString& ProgramID, const AnsiString& Area);
  // One user-field value from the server: the related fields' texts, or for a name the form lacks its
  // value in Values (nil: empty).
  virtual void QueryUserFieldData(TUDFField* Definition, xkv::TStrings* Values, AnsiString& Value);
  // Recomputes the header user fields that depend on Field.
  virtual void AssignUserFieldValues(TField* Field);
  // Recomputes the user fields of Definitions that depend on Field, in Field's data set; the first
  // value a field cannot take is told.
  void RecomputeUserFields(TUDFFields* Definitions, TField* Field);
  // Recomputes every user field of DataSet from the values the copy links name.
  void RefreshUserFieldValues(const AnsiString& ProgramID, const AnsiString& Area, TDataSet* DataSet,
                              const Variant& SourceKeys);
  // "TABLE.FIELD": the field of the form's data set of that table; nil.
  virtual TField* FieldOfQualifiedName(const AnsiString& Name);

  void LoadColorSettings(AnsiString& Xml);
  virtual void CreateColorComponents(const AnsiString& Settings);
  // The colour menu from the browse grid's conditions; false when there are none.
  bool BuildColorConditionMenu();
  void DrawColorConditionItem(xkv::TObject* Sender, xkv::TCanvas* Canvas, xkv::TRect Rect, bool Selected);
  virtual void SelectColorCondition(xkv::TObject* Item);
  // Narrows the browse grid to the ticked colour conditions within the user's last query, which stays
  // the remembered one.
  virtual void ApplyColorFilter();
  void btnColorQueryClick(xkv::TObject* Sender);
  bool OpenColorData(const AnsiString& Where, const AnsiString& Order) override;
  // The colour data of the current document alone; the user's last query stays remembered.
  bool OpenColorDataForCurrent() override;
  // The browse grid's colour conditions; nil without them.
  TColorConditions* HeadGridConditions() const;
  // Colour management ends until the form closes.
  void DropColorManagement();
#endif

protected:
  TdmSingle* SingleModule() const { return dynamic_cast<TdmSingle*>(DataModule); }

private:
  friend class TSingleFormLink;
  void BuildSingleResource();
  void BuildImageLists();
  void BuildPages();
  void BuildUserFieldPage();
  void BuildSingleMenu();
  void BuildPopups();
  void BindSingleHandlers();
  void SetupQueryDialog();
  void ActivateBrowsePage();
  void ActivatePage(xkv::TTabSheet* Page);
  // Moves through the header pages as Ctrl+Tab (Forward) and Ctrl+Shift+Tab do.
  void MovePage(bool Forward);
  void NextPage();
  bool MasterEditing() const;
  bool OnMultiSelectedColumn() const;
  void ToggleCurrentSelection();
  // Opens the master over the condition with the hourglass; a failure other than an abort is shown.
  void OpenMasterQuery(TdmSingle* dm, const AnsiString& Where, const AnsiString& Order);
  void ShowQueryError(const xkv::Exception& E);
  // print formats, attachments and links
  void BindPrintAndLinkHandlers();
  void ImportDocument(const TImportDocument& Document);
#if XKV_EDITION >= 9
  TXkBtnDBEdit* UserFieldEditor(const AnsiString& FieldName) const;
  void ApplyUserFieldLabel(TField* Field, const Variant& Labels, int Rank);
  void RunUserFieldLookup(TDataSet* DataSet, TField* Field, const std::function<AnsiString(const char*)>& SettingOf);
  // A related field's change: its own handler first, then the user fields that depend on it.
  void UserFieldSourceChange(TField* Field);
  void SetupColorManagement();
  void FinishColorManagementShow();
  void DrawColorCells(TField* Field, xkv::TFont* Font, xkv::TBrush* Brush);
  void ShowColorHint(int X, int Y);
  std::map<const TField*, xkv::TFieldNotifyEvent> hookedChanges_;
  std::vector<const TField*> udfChain_;  // fields being recomputed in the current change
  AnsiString colorHint_;                 // the hint the colour conditions gave the browse grid
#endif
  // The options dialog's choices after OK.
  void TakeOptions(const TfrmOptions* Dialog);
};

// The rows of a "SimpleSql" answer; none for an answer that is no array.
std::vector<Variant> ServerRows(const Variant& Answer);

// One link of table ADMMR, its texts trimmed.
struct TProgramLink {
  AnsiString SourceField1, SourceField2;  // MR004, MR005
  AnsiString Program;                     // MR006
  AnsiString TargetField1, TargetField2;  // MR007, MR008
  AnsiString Separator;                   // MR009
};

// The start condition of the linked program for the clicked record's values of the two source
// fields, in the SQL dialect (0 SQL Server, 1 Oracle); every value is a quoted literal. Empty when the
// values give no condition or a target is no plain column name.
AnsiString BuildLinkCondition(const TProgramLink& Link, const AnsiString& Value1, const AnsiString& Value2,
                              xkv::Byte SqlType);

}  // namespace vorn
