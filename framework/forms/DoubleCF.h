// TfrmDouble, the form of a master-detail document: the header pages of the single-table form over a
// body page with the detail grid gdBody1, the status stamp, the status bar's line information, head and
// body saved together, and the places where the status changes, sign-off, copy of documents, body user
// fields and colours, attachments and links of the body join the form. The commands with the body are
// in DoubleCFCommands.cpp.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "framework/data/dmDouble.h"
#include "framework/dialogs/Copy.h"
#include "framework/dialogs/XKConfirmDate.h"
#include "framework/forms/SingleCF.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Splitter.h"

namespace vorn {

struct TSignOffRequest;

class TfrmDouble;

// The double data module's view of the form; kept apart because BodyTitleSortEnabled is also the
// name of the form's own field.
class TDoubleFormLink : public IDoubleDocumentForm {
public:
  void ShowBodyLineInfo() override;
  xkv::TwwDBGrid* BodyGrid() override;
  xkv::TStatusBar* StatusBar() override;
  bool IsBrowsePageActive() override;
  bool IsBodyPageVisible() override;
  AnsiString PreviousLineFields() override { return ""; }
  bool BodyTitleSortEnabled() override;
#if XKV_EDITION >= 9
  void AssignBodyUserFieldValues() override;
#endif

protected:
  ~TDoubleFormLink() = default;

private:
  TfrmDouble* Form();
};

class TfrmDouble : public TfrmSingle, public TDoubleFormLink, public ICopySource {
  XKV_CLASS(TfrmDouble, TfrmSingle)
public:
  explicit TfrmDouble(xkv::TComponent* owner);
  ~TfrmDouble() override;

  using TDoubleFormLink::ShowBodyLineInfo;
#if XKV_EDITION >= 9
  using TDoubleFormLink::AssignBodyUserFieldValues;
#endif

  // ---- the window resource
  xkv::TSplitter* sprBody;
  xkv::TPanel* pnlFoot;
  TExtPageControl* pgBody;
  xkv::TTabSheet* tbsBody1;
  TFDBGrid* gdBody1;
  xkv::TImage* ImgConfirm;
  xkv::TToolButton* btnConfirm;
  xkv::TToolButton* btnUnConfirm;
  xkv::TToolButton* btnInvalid;
  xkv::TToolButton* btnFlow;
  xkv::TToolButton* btnAttach;
  xkv::TToolButton* btnSepRouteway;
  xkv::TToolButton* btnRouteway;
  xkv::TMenuItem* N2Confirm;  // the separator before the status items (the base form has an N2)
  xkv::TMenuItem* miConfirm;
  xkv::TMenuItem* miUnConfirm;
  xkv::TMenuItem* miInvalid;
#if XKV_EDITION >= 9
  xkv::TMenuItem* miBodyToExcel;
  xkv::TMenuItem* miBodyToExcel2;
#endif
  xkv::TMenuItem* miBBConfirm;
  xkv::TMenuItem* miBBCancelConfirm;
  xkv::TPopupMenu* DropDownPopupMenu;
  xkv::TMenuItem* XKPager;
  xkv::TMenuItem* Attach;
  xkv::TMenuItem* mnuCopy;
  xkv::TPopupMenu* popRouteway;
  xkv::TMenuItem* miGoConfirm;
  xkv::TMenuItem* miGoUnConfirm;
  xkv::TMenuItem* miGoInvalid;
  xkv::TMenuItem* miSeprator;
  xkv::TMenuItem* miViewRouteway;
  xkv::TMenuItem* miSeprator2;
  xkv::TMenuItem* mConfirmErp;
  xkv::TMenuItem* mUpdateConfirm;

  // ---- fields, in declaration order
  xkv::Byte AutoConfirmMode = 2;      // 1: a new document is confirmed right after its save
  bool CheckClosingDate = false;      // the closing-date test of CanChangeByDate is on
  xkv::TDateTime ClosingDate = 0;     // documents dated up to this day are not changed
  // The status stamps "CONFIRM", "INVALID" and "NOGOOD" (their "_ENG" forms for code page 437).
  xkv::TBitmap* ConfirmStamp = nullptr;
  xkv::TBitmap* InvalidStamp = nullptr;
  xkv::TBitmap* NoGoodStamp = nullptr;
  AnsiString StatusFieldName;         // head field of the status "N", "Y", "V", "U"
  AnsiString ConfirmDateFieldName;    // head field whose "YYYYMMDD" value is the default confirm date
  TField* StatusField = nullptr;
  xkv::Byte PrintAfterSave = 0;       // 1: a new document is printed right after its save
  AnsiString BodyStatusFieldName;     // body field that takes the head status on void and un-void
  AnsiString BodyInfoFields;          // comma list of at most five body fields shown in status panel 1
  AnsiString SignOffFieldName;        // head field of the sign-off state
  TField* SignOffField = nullptr;
  xkv::Byte CurrentStatusKind = 0;    // status change under way: 0 un-void, 1 void, 2 unconfirm, 3 confirm
  std::unique_ptr<xkv::TStringList> FlowRows;      // sign-off flow settings, #3-separated
  std::unique_ptr<xkv::TStringList> FlowDocTypes;  // their document types, "****" for every type
  xkv::Byte BodyCheckMode = 0;        // 1 asks, 2 refuses a document without lines, others accept it
  bool BatchRunning = false;          // a batch status change is running
#if XKV_EDITION >= 9
  TColorComponents* BodyColorComponents = nullptr;
#endif
  std::array<xkv::TComponent*, 5> BodyInfoSlots{};  // edit control or field of each BodyInfoFields entry
  int HeadPageHeight = 0;             // height of pgHead while a head page is shown
  TXKConfirmDateForm* ConfirmDateForm = nullptr;   // created on first use
  AnsiString SignOffSetting = "N";
  bool RefreshFromCurrent = true;     // how RefreshQuery re-queries
#if XKV_EDITION >= 9
  Variant CopySourceKeys;             // the copied document's key values
  Variant CopySourceBodyKeys;         // per copied line, its detail key values
#endif
  bool BodyTitleSortEnabled = true;   // a body title click sorts the lines
#if XKV_EDITION >= 9
  std::unique_ptr<TUDFFields> BodyUserFields;  // user-defined fields of the body area
  bool BodyUdfPending = false;        // a head change touched a body user field
  AnsiString PendingBodyUdfNames;     // body user fields to recompute, each followed by ";"
#endif
  AnsiString UserFieldKind;           // user-field area of the head ("F01"); the body's is this + "D"

  // ---- virtual operations, in slot order
  // sign-off and message centre
  virtual void LoadLinkSettings();
  virtual void LoadFlowSettings();
  virtual void ShowSignOffOpinion();
  // copy of documents
  virtual void CopyDocument();
  // status changes
  virtual bool ChangeStatus(xkv::Byte Kind, bool AskDate);
  virtual void AfterReadSourceHead() {}
  virtual void AfterCopyHead() {}
  virtual void AfterCopyBodyLine() {}
  virtual void AfterStatusChanged(xkv::Byte, const Variant&, const Variant&) {}
  virtual void AfterStatusFailed(xkv::Byte, const Variant&, const Variant&) {}
  virtual bool ExecStatusChange(const Variant& Params, Variant& Result, bool AskDate);
  virtual bool RunStatusTransaction(const Variant& Params, Variant& Result, bool AskDate);
  virtual bool GetTransactionServer(Variant& Ident);
  virtual bool BeforeTransaction(const AnsiString&) { return true; }
  virtual bool BuildTransaction(xkv::Byte Kind, bool AskDate, Variant& Params, Variant& Ident);
  virtual bool AllowSignOffOnAdd();
  // The host print job's parameters [user, company, print program, window] and data [preview, keys].
  virtual bool BuildPrintParams(Variant& Params, Variant& Data);
  virtual bool CanChangeStatus(xkv::Byte) { return true; }
  virtual void ReservedDoubleHook() {}
  virtual void CopyHeadValue(TField* Field, Variant& Value);
  virtual void CopyBodyValue(TField* Field, Variant& Value);
  virtual void TransactionServerProgID(AnsiString& Text) { Text = "Tranzor.TxnManager"; }
  virtual void TransactionProgramID(AnsiString& Text) { Text = Brokers->ProgramID; }
  virtual void UpdateFlowActions();
  // Runs after a successful save.
  virtual void AfterSave() {}

  // ---- dynamic operations
  virtual bool ShowCopyDialog(xkv::TComponent* Owner, TDataSet* DataSet, xkv::TDataSource* DataSource,
                              const AnsiString& KeyFields, Variant& HeadValues, Variant& BodyRows,
                              Variant& LineExtras, bool AllowBlank);
  virtual void ApplyCopyLineExtra(const Variant&) {}
  virtual void ReadCopyLineExtra(Variant&) {}
  // The current line's information fields into status panel 1.
  virtual void ShowBodyLineInfo();
  // The status stamp at the top right of pnlHead.
  virtual void LayoutStatusStamp();

  // ---- overrides
  void OpenF2Lookup(Word& Key, xkv::TWinControl* Control) override;
  void ApplySettings() override;
  void InitDataBinding() override;
  void InitFormSettings() override;
  void LoadRequiredFields() override;
  void EnableCommands() override;
  bool DoAdd(bool WithDefaults) override;
  bool DoModify() override;
  bool DoDelete(bool Ask) override;
  bool DoQuery() override;
  bool DoPrint() override;
  bool DoSave() override;
  bool DoCancel(bool Ask) override;
  void RefreshQuery() override;
  bool CheckRequired(TDataSet* DataSet) override;
  void ShowEditState(xkv::Byte Code) override;
  // The base form's record position fits the browse page only: a head page shows the lines' counter.
  void ApplyRecordRights(TDataSet* DataSet) override;
  void pgHeadChange(xkv::TObject* Sender) override;
  TField* FieldOfTable(const AnsiString& Table, const AnsiString& Field) override;
  void UpdateBatchMenu() override;
  void SetupQueryForm() override;
  void RunCondition(xkv::TObject* Sender) override;
  void OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) override;

  // ---- sign-off and message centre
  // Whether the status action Kind needs sign-off by the flow row of the document's type; a confirm
  // that does keeps the row's setting in SignOffSetting.
  bool IsSignOffRequired(xkv::Byte Kind);
  // The document waits in the workflow's job queue.
  bool IsInJobQueue();
  // Sends the document for sign-off of the status action Kind: server check, send-form information,
  // page images and the workflow job; "S" once the job queue holds it.
  void SendForSignOff(xkv::Byte Kind);
  // Reads the approval rows of the workflow's answer; an error answer is shown to the user.
  static void ReadApproveInfo(TfrmDouble* Form, const AnsiString& XmlText, Variant& Rows);
  void ShowApprovalRows(const Variant& Rows);
#if XKV_EDITION >= 9
  // The message centre's link to the document, and sending it to the message centre's window.
  void BuildMessageLink(AnsiString& Text);
  void SendToMessageCentre();
#endif
  void miGoConfirmClick(xkv::TObject* Sender);
  void miGoUnConfirmClick(xkv::TObject* Sender);
  void miGoInvalidClick(xkv::TObject* Sender);
  void btnRoutewayClick(xkv::TObject* Sender);
  void RoutewayClick(xkv::TObject*) {}
  void miViewRoutewayClick(xkv::TObject* Sender);
  void mConfirmErpClick(xkv::TObject* Sender);
  void mUpdateConfirmClick(xkv::TObject* Sender);
  void XKPagerClick(xkv::TObject* Sender);

  // ---- own operations
  // The status field holds "Y", "U" or "V": the document may not be modified or deleted.
  bool IsLockedByState();
  void BindBodyInfoFields();
  // The body grid's date editors leave through the base form's date check.
  void HookBodyDateCombos();
  // False when the closing date forbids changing the current document.
  bool CanChangeByDate();
  // A document without lines asks or refuses by BodyCheckMode.
  bool CheckBodyPresent();
  // Every line takes the mapped head fields and is posted.
  void PostAllBodyLines();
  // The master reopened on the current document's key.
  void ReopenByKey();
  // The data module as a master-detail module; nil without one.
  TdmDouble* DoubleModule() const { return dynamic_cast<TdmDouble*>(DataModule); }
  // The title colour and sort mark of a body-grid column.
  xkv::TColor BodyTitleColor(TField* Field) const;
  int BodyTitleImage(TField* Field) const;

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormDestroy(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void pgHeadResize(xkv::TObject* Sender);
  void pnlHeadResize(xkv::TObject* Sender);
  void pgBodyEnter(xkv::TObject*) {}
  void gdHeadDblClick(xkv::TObject* Sender);
  void BodyCustomDlg(xkv::TObject* Sender);
  void miOpenPickwinClick(xkv::TObject* Sender);
  void miOpenF3WindowClick(xkv::TObject* Sender);
  void miOpenF4WindowClick(xkv::TObject* Sender);
  void btnReFreshClick(xkv::TObject* Sender);
  void AttachClick(xkv::TObject*) {}
#if XKV_EDITION >= 9
  void miBodyToExcelClick(xkv::TObject* Sender);
  void miBodyToExcel2Click(xkv::TObject* Sender);
#endif
  void miBBSelectAllClick(xkv::TObject* Sender);
  void gdBody1Enter(xkv::TObject* Sender);
  void gdBody1Exit(xkv::TObject* Sender);
  void gdBody1KeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void gdBody1KeyUp(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void gdBody1MouseDown(xkv::TObject* Sender, xkv::TMouseButton Button, xkv::TShiftState Shift, int X, int Y);
  void gdBody1MouseMove(xkv::TObject* Sender, xkv::TShiftState Shift, int X, int Y);
  void gdBody1MouseUp(xkv::TObject* Sender, xkv::TMouseButton Button, xkv::TShiftState Shift, int X, int Y);
  void gdBody1CalcCellColors(xkv::TObject* Sender, TField* Field, xkv::TGridDrawState State, bool Highlight,
                             xkv::TFont* Font, xkv::TBrush* Brush);
  void gdBody1CalcTitleAttributes(xkv::TObject* Sender, TField* Field, xkv::TFont* Font, xkv::TBrush* Brush);
  void gdBody1CalcTitleImage(xkv::TObject* Sender, TField* Field, int& ImageIndex);
  void gdBody1TitleButtonClick(xkv::TObject* Sender, AnsiString FieldName);
  void gdBody1ColEnter(xkv::TObject*) {}
  void gdBody1DblClick(xkv::TObject*) {}

  // ---- links and attachments of the body (DoubleCFLinks.cpp)
  static constexpr int AttachImage = 16;    // btnAttach's image without attachments
  static constexpr int AttachedImage = 17;  // and while the document has attachments
  // btnAttach shows whether the current document has attachments.
  void ShowAttachmentImage();
  void btnAttachClick(xkv::TObject* Sender);

  // ---- status changes
  // The stamp of the current document's status and the status actions it offers.
  void ShowStatusStamp();
  // Confirm (3) or unconfirm (2) of every selected row of the browse grid, then the summary.
  void BatchChangeStatus(xkv::Byte Kind);
  // ChangeStatus for one row of a batch: Answer is the user's answer to a refusal (0 when none was
  // asked), the result true only for a done change.
  bool ChangeStatusQuiet(xkv::Byte Kind, xkv::Integer& Answer, bool Ask, bool AskDate);
  // The server's outcome told to the user; a refusal by an "E" message ends the command silently.
  void ShowStatusResult(const Variant& Result, bool Success);
  // The same in a batch: an "E" refusal asks whether to go on (Yes, No, Cancel, Yes to all).
  xkv::Integer ShowBatchStatusResult(const Variant& Result, bool Success);
  void miConfirmClick(xkv::TObject* Sender);
  void miUnConfirmClick(xkv::TObject* Sender);
  void miInvalidClick(xkv::TObject* Sender);
  void miBBConfirmClick(xkv::TObject* Sender);
  void miBBCancelConfirmClick(xkv::TObject* Sender);

  // ---- copy of documents (DoubleCFCopy.cpp)
  // Reads the source document of SourceKeys (one value per KeyFields name) into the head values and
  // body rows to copy and starts the new document; false when there is no such document or the form
  // is adding already.
  bool CopyFromSource(TfrmRadical* Form, const Variant& SourceKeys, Variant& HeadValues, Variant& BodyRows,
                      Variant& LineExtras) override;
  void mnuCopyClick(xkv::TObject* Sender);

#if XKV_EDITION >= 9
  // ---- user fields and colour conditions of the body (DoubleCFUser.cpp)
  // The header's user fields, then the body's: labelled from the detail table's definition labels,
  // else "自定义项" with their rank among the body's user fields, and hidden in the grid.
  void SetupUserFields() override;
  // The in-place editors of the body grid's visible user fields, made once: a drop-down list when the
  // format document makes the field a "Combo", else a combo-dialog editor whose button is F2.
  void SetupBodyUserFieldEditors();
  // The header's part; then a header field marks the body user fields that depend on it for the next
  // master post, and a body field recomputes those of the current line.
  void AssignUserFieldValues(TField* Field) override;
  // Recomputes the marked body user fields in every line once the user agrees (W 200399); a refusal
  // is the silent abort and keeps the marks.
  void RecomputeMarkedBodyUserFields();
  void CreateColorComponents(const AnsiString& Settings) override;
  // The lines' colours follow the masters' colour data.
  void AfterColorDataOpen() override;
  // The single-table filter; then the lines and counters follow the new master set.
  void ApplyColorFilter() override;
  // The current line's values of the data module's DetailKeys (one value, or an array of several).
  Variant GetBodyKeyValues();
  // The colours of a body cell from the current document's line colours.
  void DrawBodyColorCells(TField* Field, xkv::TFont* Font, xkv::TBrush* Brush);
#endif

private:
  friend class TDoubleFormLink;
  void BuildDoubleResource();
  void BuildBodyPage();
  void BuildDoubleToolButtons();
  void BuildDoubleMenus();
  void BindDoubleHandlers();
  void LoadStampBitmaps();
  void ShowHeadCounter();
  void ShowBodyCounter();
  // The caption of a record counter, looked up in the language package once per form.
  const AnsiString& CounterCaption(const AnsiString& Ident, const AnsiString& Default);
  void ShowBodyPage();
  void EnterBody();
  void SendToSelf(xkv::Cardinal Message);
  TDataSet* BodyDataSet() const;
  bool MasterIsEditing() const;
  void ReloadAfterQuery();
  // The current document's key as a condition over Table; WithNewDocNo puts the server's number in
  // the auto-key field's place.
  AnsiString KeyCondition(const AnsiString& Table, bool WithNewDocNo);
  void EnableSaveCommands(bool Enabled);
  bool SaveDocument(TdmDouble* dm);
  void SaveFailed(TDataSet* Master);
  void AfterSuccessfulSave(TdmDouble* dm, bool Adding, bool Modifying, TField* AutoKeyField);
  void AfterNewDocumentSaved(TField* AutoKeyField);
  void FinishSave(TdmDouble* dm, bool Adding, bool Modifying);
  // status changes
  void BindStatusHandlers();
  bool HostAllows(int Bit) const;
  // The data module, its modify rights, CanChangeStatus and the user's and host's right of the kind;
  // false for an action that needs sign-off (it is sent instead). Single and batch changes and the
  // items for approved documents all ask it.
  bool MayChangeStatus(xkv::Byte Kind);
  // The change of Kind when MayChangeStatus: void and un-void saved, confirm and unconfirm by
  // Transaction; then the rights and commands are shown again.
  bool RunStatusChange(xkv::Byte Kind, const std::function<bool()>& Transaction);
  // Void (1) or un-void (0) written into the head and its lines with the next FLAG and saved; a
  // refused save leaves the document as the server holds it.
  bool PostVoidState(xkv::Byte Kind);
  void EnableStatusActions(xkv::Byte Kind, bool Enable);
  void ShowSignOffActions(const AnsiString& Status);
  bool TakesPartInBatch(xkv::Byte Kind);
  // The texts of the head's key fields, '' for a field the head lacks.
  std::vector<AnsiString> CurrentKeyTexts();
  // ---- sign-off and message centre
  bool SysOn(const AnsiString& Name) const;
  AnsiString ShownText(const AnsiString& Text);
  void BindSignOffHandlers();
  void LoadSignOffSettings(const AnsiString& Sql, const AnsiString& Columns);
  bool SignOffWanted(xkv::Byte Kind);
  bool MapSignOffRequest(TSignOffRequest& Request);
  void CheckSignOffOnServer(Variant& Params, const Variant& Ident);
  bool AskSendFormInfo(Variant& Info);
  void FillSignOffRequest(TSignOffRequest& Request);
  bool SendSignOffRequest(TSignOffRequest& Request);
  bool MakeRequestImages(TSignOffRequest& Request);
  void MarkSentWhenQueued(const AnsiString& KeyText);
  void SetSignOffState(const AnsiString& State);
  // ---- copy of documents
  void CopyHead(TdmDouble* dm, const Variant& HeadValues);
  void CopyBody(TdmDouble* dm, const Variant& BodyRows, const Variant& LineExtras);
  AnsiString SourceCondition(TdmDouble* dm, const Variant& SourceKeys);
  void ReadSourceBody(TdmDouble* dm, Variant& BodyRows, Variant& LineExtras);

  std::map<AnsiString, AnsiString> counterCaptions_;
};

}  // namespace vorn
