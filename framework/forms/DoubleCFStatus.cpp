// Status changes of the master-detail form: void and un-void saved as head edits, confirm and
// unconfirm as transactions of the transaction server with the request, its outcome and messages, the
// status stamp with the actions each status offers, and the batch confirm and unconfirm over the
// browse grid's selected rows.
#include "framework/forms/DoubleCFStatus.h"

#include "framework/base/CompUtils.h"
#include "framework/data/HostServices.h"
#include "framework/data/KnlBase.h"
#include "framework/forms/DoubleCF.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/ui/Dialogs.h"

namespace vorn {
namespace {

// The number of arguments a message is given, whatever the server's list holds.
constexpr int kMessageArgs = 10;
constexpr int kFailuresPerLine = 5;

// The action of the detail array by kind.
AnsiString StatusAction(Byte Kind) {
  // Void and un-void fall to the empty default: they are saved as head edits and take no
  // transaction of their own.
  switch (Kind) {
    case skConfirm: return "DO";
    case skUnconfirm: return "UNDO";
    default: return {};
  }
}

// An array of two or more dimensions is no list, so it is not indexed with a single subscript.
bool IsList(const Variant& V) { return V.IsArray() && V.DimCount() == 1; }

// Element I (counted from the low bound) of a list, Unassigned when it has none.
const Variant& Element(const Variant& List, int I) {
  if (!IsList(List) || I > List.HighBound() - List.LowBound()) return xkv::Unassigned;
  return List[List.LowBound() + I];
}

AnsiString ElementText(const Variant& List, int I) {
  const Variant& v = Element(List, I);
  // A nested array has no text of its own and reads as empty, like a missing element.
  return v.IsArray() ? AnsiString() : v.ToStr();
}

}  // namespace

// Keeps the FLAG within 1 to 999: 5 gives 6, 999 gives 1 and 0 gives 1. The second remainder is
// for negative input, which C++ leaves negative after the first: -1 becomes 998 and then 999.
int NextStatusFlag(int Flag) { return ((Flag % 999) + 999) % 999 + 1; }

// Each half of the setting replaces its default only when it is not blank: "A;B" replaces both,
// "A" only the server and ";B" only the program.
Variant TransactionIdent(const AnsiString& ServerProgID, const AnsiString& ProgramID, const AnsiString& Setting) {
  AnsiString server = ServerProgID, program = ProgramID;
  size_t semicolon = Setting.find(';');
  AnsiString first = xkv::Trim(Setting.substr(0, semicolon));
  AnsiString second = semicolon == AnsiString::npos ? AnsiString() : xkv::Trim(Setting.substr(semicolon + 1));
  if (!first.empty()) server = first;
  if (!second.empty()) program = second;
  return xkv::VarArrayOf({server, program});
}

// Lays the request out by position, as the server reads it. The detail array grows with the keys:
// two keys K1 and K2 give "", "N", the action, K1, K2, FLAG, "", the date and the program, nine
// elements in all.
Variant StatusTransactionParams(const TStatusRequest& Request) {
  std::vector<Variant> detail{AnsiString(), AnsiString("N"), StatusAction(Request.Kind)};
  for (const AnsiString& key : Request.Keys) detail.emplace_back(key);
  detail.emplace_back(Request.Flag);
  detail.emplace_back(AnsiString());
  detail.emplace_back(Request.ConfirmDate);
  detail.emplace_back(Request.ProgramID);
  return xkv::VarArrayOf({"TXN" + ElementText(Request.Ident, 1), Request.CompanyID, AnsiString("S"), Request.UserID,
                          AnsiString(), xkv::VarArrayOf(detail), Request.UICodePage, Request.SystemCodePage,
                          Request.ProgramFlag, Variant()});
}

// Slot 2 carries the text in both cases; slots 0 and 1 are filled only on failure. StatusNoticeOf
// relies on this layout. The server object must still be open when this runs.
Variant ReadStatusResult(bool Ok, Variant& Server) {
  Variant result = xkv::VarArrayOf({Variant(), Variant(), Variant()});
  if (Ok) {
    result[2] = Server.Get("ReturnSeq");
  } else {
    result[0] = Server.Get("ErrorCode");
    result[1] = Server.Get("ResultDesc");
    result[2] = Server.Get("ErrorDescript");
  }
  return result;
}

// Sets the confirm date without asking: today when SYS025 is "1", otherwise the document's own
// date. A missing or invalid document date gives empty text rather than a guess.
AnsiString AutomaticConfirmDate(const AnsiString& Sys025, const AnsiString& DocumentDate, int DateFormatCode,
                                const AnsiString& DateSeparator, xkv::TDateTime Today) {
  AnsiString stored = xkv::Trim(DocumentDate);
  if (Sys025 != "1" && (stored.empty() || !IsValidYYYYMMDD(stored))) return {};
  xkv::TDateTime date = Sys025 == "1" ? Today : DateFromYYYYMMDD(stored);
  // The date goes through the display format and back, so the result is in the same form as a
  // typed one; what does not come back as a valid date is dropped.
  AnsiString text = NormalizeDateText(DateToTextByKind(DateFormatCode, DateSeparator, date), DateFormatCode,
                                      DateSeparator);
  return IsValidYYYYMMDD(text) ? text : AnsiString();
}

// A failure whose slot 1 is a list becomes a coded message; anything else becomes plain text from
// slot 2, if there is any. With neither, the notice keeps its default kind and the callers show
// nothing.
TStatusNotice StatusNoticeOf(const Variant& Result, bool Success) {
  TStatusNotice notice;
  const Variant& desc = Element(Result, 1);
  if (!Success && IsList(desc)) {
    notice.Kind = TStatusNotice::snMessage;
    notice.MsgType = ElementText(desc, 0).substr(0, 1);
    notice.MsgCode = ElementText(desc, 1);
    const Variant& args = Element(desc, 2);
    // Missing arguments are filled with empty text: a list of two gives those two and eight empty
    // ones.
    for (int i = 0; i < kMessageArgs; ++i) notice.Args.emplace_back(ElementText(args, i));
    return notice;
  }
  AnsiString text = ElementText(Result, 2);
  if (!text.empty()) {
    notice.Kind = TStatusNotice::snText;
    notice.Text = text;
  }
  return notice;
}

// Adds one document to the list: keys A and 001 give "A-001,". After the fifth, tenth and each
// further fifth failure a line break follows the comma.
void TBatchStatusTally::AddFailure(const std::vector<AnsiString>& Keys) {
  ++Failed;
  AnsiString key;
  for (const AnsiString& k : Keys) key += (key.empty() ? "" : "-") + k;
  list_ += key + ",";
  if (Failed % kFailuresPerLine == 0) list_ += "\r\n";
}

AnsiString TBatchStatusTally::FailureList() const {
  AnsiString list = list_;
  // The line break goes first because it stands after the comma: five failures end in a comma and
  // a break, and both have to be removed.
  if (list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") == 0) list.resize(list.size() - 2);
  if (!list.empty() && list.back() == ',') list.pop_back();
  return list;
}

// The two formats take different arguments: the failure format has a fifth for the list. The order
// of the counts is fixed, so translated formats must keep it.
AnsiString TBatchStatusTally::Summary(const AnsiString& FailedFormat, const AnsiString& DoneFormat) const {
  if (Failed > 0) return xkv::Format(FailedFormat, {Total, Success, Abnormal, Failed, FailureList()});
  return xkv::Format(DoneFormat, {Total, Success, Abnormal, Failed});
}


// ------------------------------------------------------------------ the form's status commands

namespace {

constexpr int kConfirmBit = 5;
constexpr int kUnconfirmBit = 6;
constexpr int kVoidBit = 7;
constexpr const char* kNoConfirmDate = "There is no ConfirmDate !";
constexpr const char* kSummaryFailed = "共有%d笔资料,成功%d笔.异常%d笔.失败%d笔.失败的单据有:%s";
constexpr const char* kSummaryDone = "共有%d笔资料,成功%d笔.异常%d笔.失败%d笔.";

// The stamp and the actions each status offers: EnableStatusActions kinds 0 (confirm) and 1
// (unconfirm) with their Enable, then the void kind (2 off, 3 on, 4 disabled).
struct StatusView {
  const char* Status;
  // A pointer to member, because the table is shared while the stamps belong to each form. Null
  // means the status has no stamp.
  xkv::TBitmap* TfrmDouble::*Stamp;
  bool Confirm;
  bool Unconfirm;
  Byte VoidKind;
};
// Each status has one row, and the empty status acts like "N". "U" allows both confirm and
// unconfirm, while "V" allows neither.
const StatusView kStatusViews[] = {
    {"", nullptr, true, false, 3},
    {"N", nullptr, true, false, 3},
    {"U", &TfrmDouble::NoGoodStamp, true, true, 2},
    {"Y", &TfrmDouble::ConfirmStamp, false, true, 2},
    {"V", &TfrmDouble::InvalidStamp, false, false, 4},
};

// FLAG of a void or un-void, written negative as the audit stamps mark a FLAG already advanced, so
// that the line edits which follow do not advance the head's again; the save turns it positive. A
// FLAG that is no number stays as it is.
void AdvanceFlag(TField* Flag) {
  if (!Flag) return;
  try {
    // A FLAG of 5 becomes -6 and one of 999 becomes -1.
    Flag->SetAsInteger(-NextStatusFlag(Flag->AsInteger()));
  } catch (const xkv::Exception&) {
  }
}

// The lines PostAllBodyLines changed keep the FLAG they were read with, since it posts them with the
// data set's events suspended: each takes the next FLAG, as the server refuses a changed row whose
// FLAG did not advance.
void AdvanceChangedLineFlags(xkv::TwwClientDataSet* Body) {
  TField* flag = Body->FindField("FLAG");
  if (!flag || !Body->Active()) return;
  // With the events on, posting the FLAG would run the data set's own handlers for every line.
  const TSavedDataSetEvents events = SuspendDataSetEvents(Body);
  Body->DisableControls();
  const xkv::TBookmark mark = Body->GetBookmark();
  try {
    for (Body->First(); !Body->Eof(); Body->Next()) {
      // Takes only changed lines whose FLAG still equals the value read; a line already advanced
      // is left alone, so no FLAG moves twice.
      if (Body->UpdateStatus() != xkv::usModified || flag->AsString() != flag->OldValue().ToStr()) continue;
      Body->Edit();
      AdvanceFlag(flag);
      Body->Post();
    }
  } catch (...) {
    if (Body->BookmarkValid(mark)) Body->GotoBookmark(mark);
    ResumeDataSetEvents(Body, events);
    Body->EnableControls();
    throw;
  }
  // The position is restored while events and controls are still off, so the walk through the
  // lines goes unnoticed. The failing path above does the same before passing the exception on.
  if (Body->BookmarkValid(mark)) Body->GotoBookmark(mark);
  ResumeDataSetEvents(Body, events);
  Body->EnableControls();
}

}  // namespace

void TfrmDouble::BindStatusHandlers() {
  const std::pair<xkv::TComponent*, void (TfrmDouble::*)(xkv::TObject*)> clicks[] = {
      {btnConfirm, &TfrmDouble::miConfirmClick},     {miConfirm, &TfrmDouble::miConfirmClick},
      {btnUnConfirm, &TfrmDouble::miUnConfirmClick}, {miUnConfirm, &TfrmDouble::miUnConfirmClick},
      {btnInvalid, &TfrmDouble::miInvalidClick},     {miInvalid, &TfrmDouble::miInvalidClick},
      {miBBConfirm, &TfrmDouble::miBBConfirmClick},  {miBBCancelConfirm, &TfrmDouble::miBBCancelConfirmClick}};
  for (const auto& [component, handler] : clicks) {
    // Buttons and menu items share one table as components, and the cast finds out which of the
    // two an entry is.
    if (auto* button = dynamic_cast<xkv::TToolButton*>(component)) button->OnClick = xkv::Bind(this, handler);
    if (auto* item = dynamic_cast<xkv::TMenuItem*>(component)) item->OnClick = xkv::Bind(this, handler);
  }
}

// HostMask carries one bit for each action: a mask of 96 has bits 5 and 6 set, allowing confirm
// and unconfirm but not void.
bool TfrmDouble::HostAllows(int Bit) const { return ((HostMask >> Bit) & 1) != 0; }

bool TfrmDouble::MayChangeStatus(Byte Kind) {
  TdmDouble* dm = DoubleModule();
  if (!dm || !dm->CheckModifyRights() || !CanChangeStatus(Kind)) return false;
  // An action the sign-off settings ask for goes only through its send.
  if (IsSignOffRequired(Kind)) return false;
  switch (Kind) {
    case skConfirm: return CanConfirm && HostAllows(kConfirmBit);
    case skUnconfirm: return CanUnconfirm && HostAllows(kUnconfirmBit);
    // Void and un-void share one right and one host bit.
    default: return CanVoid && HostAllows(kVoidBit);
  }
}

// Gives the keys in the order of KeyFields. A field the head lacks keeps its place as empty text,
// so the positions in the server's detail array do not shift.
std::vector<AnsiString> TfrmDouble::CurrentKeyTexts() {
  std::vector<AnsiString> keys;
  TdmDouble* dm = DoubleModule();
  for (const AnsiString& name : SplitNonEmpty(dm->KeyFields, ",")) {
    TField* field = dm->cdsMain->FindField(name);
    keys.push_back(field ? field->AsString() : AnsiString());
  }
  return keys;
}

// The frame shared by single and batch changes. Void kinds never call Transaction but are saved by
// PostVoidState. The rights are applied again after a failed change too, but not after a refusal
// by MayChangeStatus.
bool TfrmDouble::RunStatusChange(Byte Kind, const std::function<bool()>& Transaction) {
  // Set first, because RunStatusTransaction is not given the kind and reads it from here.
  CurrentStatusKind = Kind;
  if (!MayChangeStatus(Kind)) return false;
  bool ok = Kind == skUnvoid || Kind == skVoid ? PostVoidState(Kind) : Transaction();
  ApplyRights();
  return ok;
}

bool TfrmDouble::ChangeStatus(Byte Kind, bool AskDate) {
  return RunStatusChange(Kind, [&] {
    Variant params, result;
    if (ExecStatusChange(params, result, AskDate)) {
      AfterStatusChanged(Kind, params, result);
      // A confirm made while the document is still being added skips the refresh; every other
      // successful change reloads the query.
      if (!(Kind == skConfirm && EditState == esAdd)) RefreshQuery();
      if (Kind == skConfirm) ShowStatusResult(result, true);
      return true;
    }
    AfterStatusFailed(Kind, params, result);
    ShowStatusResult(result, false);
    RefreshQuery();
    return false;
  });
}

// Writes the status into the head, carries it to the body lines and then saves the whole document
// at once. Any failure on the way leaves ok false, and the pending changes are then dropped
// together.
bool TfrmDouble::PostVoidState(Byte Kind) {
  TdmDouble* dm = DoubleModule();
  TField* status = dm->cdsMain->FindField(StatusFieldName);
  if (!status) return false;
  TDataSet* head = status->DataSet();
  bool ok = false;
  try {
    // Keeps the form's data source handlers from reacting to this edit; they are resumed on the
    // failing path as well.
    TSavedDataSourceEvents saved = SuspendDataSourceEvents(dm->dsMain);
    try {
      SetEditState(esModify);
      head->Edit();
      AssignFieldText(status, Kind == skVoid ? "V" : "N", false);
      AdvanceFlag(head->FindField("FLAG"));
      head->Post();
    } catch (...) {
      ResumeDataSourceEvents(dm->dsMain, saved);
      throw;
    }
    ResumeDataSourceEvents(dm->dsMain, saved);
    const AnsiString map = dm->MasterDetailMap;
    // For this one pass the map carries only the status from head to lines: fields S and T give
    // "S->T". The form's own map is put back on both paths, and without a body status field it
    // stays in use.
    if (!xkv::Trim(BodyStatusFieldName).empty()) dm->MasterDetailMap = StatusFieldName + "->" + BodyStatusFieldName;
    try {
      PostAllBodyLines();
      // Has to follow PostAllBodyLines, since it picks out the lines which that call changed.
      AdvanceChangedLineFlags(dm->cdsBody1);
    } catch (...) {
      dm->MasterDetailMap = map;
      throw;
    }
    dm->MasterDetailMap = map;
    SetEditState(esBrowse);
    ok = dm->ApplyDataSet(dm->cdsMain);
  } catch (const xkv::Exception&) {
    // An edit still open after a failure is cancelled before the pending updates are dropped
    // below.
    if (head->State() == xkv::dsEdit) head->Cancel();
  }
  // A refused save leaves the document as the server holds it.
  if (!ok) {
    dm->cdsMain->CancelUpdates();
    SetEditState(esBrowse);
  }
  return ok;
}

bool TfrmDouble::ExecStatusChange(const Variant& Params, Variant& Result, bool AskDate) {
  Result = Variant();
  return RunStatusTransaction(Params, Result, AskDate);
}

// Ignores its parameters argument and builds its own from CurrentStatusKind, so RunStatusChange
// must have set that before.
bool TfrmDouble::RunStatusTransaction(const Variant&, Variant& Result, bool AskDate) {
  Variant params, ident;
  // When the date dialog is cancelled Result is still empty, and StatusNoticeOf then finds nothing
  // to show, so the user gets no error for it.
  if (!BuildTransaction(CurrentStatusKind, AskDate, params, ident)) return false;
  Variant server = xkv::CreateOleObjectV(progid::Transactions);
  bool answer;
  {
    TCursorScope hourglass(xkv::crHourGlass);
    VariantArgs args{params, xkv::VarArrayOf({ident[0].ToStr(), ident[1].ToStr()})};
    answer = server.Invoke("DoIt2", xkv::ikMethod, args).AsBoolean();
  }
  // Read before CloseCOM, as the outcome is held in the server object's properties.
  Result = ReadStatusResult(answer, server);
  server.Call("CloseCOM");
  return answer;
}

// Collects the form's own names first; the setting of the transaction server then overrides them
// where it is filled in.
bool TfrmDouble::GetTransactionServer(Variant& Ident) {
  AnsiString server, program, setting;
  TransactionServerProgID(server);
  TransactionProgramID(program);
  Brokers->GetTxnServerSetting(setting);
  Ident = TransactionIdent(server, program, setting);
  return true;
}

// Gathers the request from the head, the form and the settings, asking for the confirm date when
// told to. False means that the date could not be asked, was not given or was turned down by
// BeforeTransaction. Both the transaction and the sign-off check use it.
bool TfrmDouble::BuildTransaction(Byte Kind, bool AskDate, Variant& Params, Variant& Ident) {
  TdmDouble* dm = DoubleModule();
  TStatusRequest request;
  request.Kind = Kind;
  request.Keys = CurrentKeyTexts();
  // The number of a document being added is in NewDocNo and takes the place of the last key: keys
  // A and "" with number 0007 are sent as A and 0007.
  if (Kind == skConfirm && EditState == esAdd && dm->AutoKeyOn && !request.Keys.empty())
    request.Keys.back() = NewDocNo;
  TField* flag = dm->cdsMain->FindField("FLAG");
  // A missing or null FLAG is sent as 0.
  request.Flag = xkv::IntToStr(flag && !flag->IsNull() ? flag->AsInteger() : 0);
  GetTransactionServer(Ident);
  request.Ident = Ident;
  request.CompanyID = Brokers->CompanyID;
  request.UserID = Brokers->UserID;
  AnsiString sys025;
  Brokers->GetSysInfoValue("SYS025", sys025);
  TField* dateField = dm->cdsMain->FindField(ConfirmDateFieldName);
  // Three cases: a confirm without a question gets the automatic date, a question gets the user's
  // date, and any other kind without a question sends an empty one.
  if (!AskDate && CurrentStatusKind == skConfirm) {
    request.ConfirmDate = AutomaticConfirmDate(sys025, dateField ? dateField->AsString() : AnsiString(),
                                               dm->DateFormatCode, dm->DateSeparator, xkv::Now());
  } else if (AskDate) {
    // Created at the first question and kept for the later ones; the dialog is set up anew each
    // time.
    if (!ConfirmDateForm) ConfirmDateForm = xkv::New<TXKConfirmDateForm>(this);
    try {
      // Thrown so that a missing date field ends in the same message as a failing setup.
      if (!dateField) throw xkv::Exception(kNoConfirmDate);
      SetupConfirmDate(ConfirmDateForm, sys025, dateField->AsString(), dateField->DisplayLabel());
    } catch (const xkv::Exception&) {
      xkv::ShowMessage(kNoConfirmDate);
      return false;
    }
    // BeforeTransaction is asked only once a date has been accepted, and gets that date.
    if (!AskConfirmDate(ConfirmDateForm, request.ConfirmDate) || !BeforeTransaction(request.ConfirmDate))
      return false;
  }
  GetProgramID(request.ProgramID);
  GetUICodePage(request.UICodePage);
  GetSystemCodePage(request.SystemCodePage);
  request.ProgramFlag = Brokers->ProgramFlag;
  Params = StatusTransactionParams(request);
  return true;
}

void TfrmDouble::ShowStatusResult(const Variant& Result, bool Success) {
  TStatusNotice notice = StatusNoticeOf(Result, Success);
  if (notice.Kind == TStatusNotice::snText) xkv::ShowMessage(notice.Text);
  if (notice.Kind != TStatusNotice::snMessage) return;
  Brokers->ShowMsg(notice.MsgType, notice.MsgCode, notice.Args, true, xkv::mbOK);
  // An error message does not return to the caller: the abort raised after it skips the rest of
  // the command.
  if (notice.MsgType == "E") xkv::Abort();
}

// The batch's counterpart of ShowStatusResult. It raises no abort but returns the user's answer to
// a question, so that the batch can decide whether to go on. 0 means that nothing was asked.
Integer TfrmDouble::ShowBatchStatusResult(const Variant& Result, bool Success) {
  TStatusNotice notice = StatusNoticeOf(Result, Success);
  if (notice.Kind == TStatusNotice::snText) xkv::ShowMessage(notice.Text);
  if (notice.Kind == TStatusNotice::snMessage && notice.MsgType == "E" && BatchRunning)
    return Brokers->ShowMsg("T", notice.MsgCode, notice.Args, true, xkv::mbOK);
  return 0;
}

// Kinds 0 and 1 follow Enable, while for the void kinds the number itself decides and Enable is
// not read. The send items depend on CanSendForSignOff in place of the direct right, so a user may
// send what he may not confirm himself.
void TfrmDouble::EnableStatusActions(Byte Kind, bool Enable) {
  auto both = [](xkv::TControl* button, xkv::TMenuItem* item, bool on) {
    button->SetEnabled(on);
    item->SetEnabled(on);
  };
  switch (Kind) {
    case 0:
      both(btnConfirm, miConfirm, Enable && CanConfirm && HostAllows(kConfirmBit));
      miGoConfirm->SetEnabled(Enable && CanSendForSignOff && HostAllows(kConfirmBit));
      break;
    case 1:
      both(btnUnConfirm, miUnConfirm, Enable && CanUnconfirm && HostAllows(kUnconfirmBit));
      miGoUnConfirm->SetEnabled(Enable && CanSendForSignOff && HostAllows(kUnconfirmBit));
      break;
    case 2:
    case 3:
      both(btnInvalid, miInvalid, Kind == 3 && CanVoid && HostAllows(kVoidBit));
      btnInvalid->SetDown(false);
      miInvalid->SetChecked(false);
      miGoInvalid->SetEnabled(Kind == 3 && CanSendForSignOff && HostAllows(kVoidBit));
      miGoInvalid->SetChecked(false);
      break;
    default:
      both(btnInvalid, miInvalid, false);
      miGoInvalid->SetEnabled(false);
      break;
  }
}

void TfrmDouble::ShowStatusStamp() {
  // Everything is switched off first, so a data set that is not browsing, a missing status field
  // or a status outside the table leaves no action on.
  EnableStatusActions(0, false);
  EnableStatusActions(1, false);
  EnableStatusActions(2, false);
  ImgConfirm->Picture()->Assign(nullptr);
  TdmDouble* dm = DoubleModule();
  TField* status = dm && vorn::IsBrowsing(dm->cdsMain) ? dm->cdsMain->FindField(StatusFieldName) : nullptr;
  if (status) {
    // A null status is taken as empty and so matches the table's first row.
    const AnsiString value = status->IsNull() ? AnsiString() : xkv::Trim(status->AsString());
    for (const StatusView& view : kStatusViews) {
      if (value != view.Status) continue;
      if (view.Stamp) ImgConfirm->Picture()->Assign(this->*view.Stamp);
      EnableStatusActions(0, view.Confirm);
      EnableStatusActions(1, view.Unconfirm);
      EnableStatusActions(view.VoidKind, true);
    }
    // Has to come after the loop, because status "U" reads the state btnConfirm was just given.
    ShowSignOffActions(value);
  }
  ImgConfirm->Invalidate();
}

void TfrmDouble::ShowSignOffActions(const AnsiString& Status) {
  TField* signOff = SignOffFieldName.empty() ? nullptr : DoubleModule()->cdsMain->FindField(SignOffFieldName);
  if (!signOff) return;
  mConfirmErp->SetEnabled(false);
  mUpdateConfirm->SetEnabled(false);
  // The caption follows the same test as mConfirmErpClick: "Y" offers the unconfirm, anything else
  // the confirm.
  Variant caption(AnsiString(Status == "Y" ? "取消审核'未处理'单据" : "审核'已核准'单据"));
  ConvertForDisplayInPlace(caption);
  mConfirmErp->SetCaption(caption.ToStr());
  const AnsiString state = signOff->AsString();
  // Without a confirmed status both items need sign-off state "3", and a void document gets
  // neither. For example, "N" with state "3" opens both, as long as the user may confirm, while
  // "N" with state "0" opens none.
  if (Status.empty() || Status == "N") {
    mConfirmErp->SetEnabled(state == "3" && CanConfirm && HostAllows(kConfirmBit));
    mUpdateConfirm->SetEnabled(state == "3");
  } else if (Status == "U") {
    mUpdateConfirm->SetEnabled(state != "0");
    mConfirmErp->SetEnabled(btnConfirm->Enabled());
  } else if (Status == "Y") {
    mConfirmErp->SetEnabled(state == "0");
  }
}

void TfrmDouble::miConfirmClick(xkv::TObject*) { ChangeStatus(skConfirm, true); }
void TfrmDouble::miUnConfirmClick(xkv::TObject*) { ChangeStatus(skUnconfirm, false); }

void TfrmDouble::miInvalidClick(xkv::TObject*) {
  if (Brokers->ShowMsg("C", "200002", {}, true, xkv::mbOK) != xkv::mrOk) return;
  ChangeStatus(miInvalid->Checked() ? skUnvoid : skVoid, false);
}

void TfrmDouble::miBBConfirmClick(xkv::TObject*) { BatchChangeStatus(skConfirm); }
void TfrmDouble::miBBCancelConfirmClick(xkv::TObject*) { BatchChangeStatus(skUnconfirm); }

// Like ChangeStatus, but without a refresh after each document, as the batch is walking the grid
// and refreshes at its end. With Ask off no result is shown and Answer stays 0.
bool TfrmDouble::ChangeStatusQuiet(Byte Kind, Integer& Answer, bool Ask, bool AskDate) {
  Answer = 0;
  return RunStatusChange(Kind, [&] {
    Variant params, result;
    if (ExecStatusChange(params, result, AskDate)) {
      AfterStatusChanged(Kind, params, result);
      if (Kind == skConfirm && Ask) ShowBatchStatusResult(result, true);
      return true;
    }
    AfterStatusFailed(Kind, params, result);
    if (Ask) Answer = ShowBatchStatusResult(result, false);
    return false;
  });
}

// Only documents in the opposite status take part. Where the form has a sign-off field its state
// must also be "N", so documents in the workflow are passed over. A missing field keeps the
// document out.
bool TfrmDouble::TakesPartInBatch(Byte Kind) {
  TDataSet* head = DoubleModule()->cdsMain;
  if (!SignOffFieldName.empty()) {
    TField* signOff = head->FindField(SignOffFieldName);
    if (!signOff || signOff->AsString() != "N") return false;
  }
  TField* status = head->FindField(StatusFieldName);
  const AnsiString value = status ? xkv::Trim(status->AsString()) : AnsiString();
  return (Kind == skConfirm && value == "N") || (Kind == skUnconfirm && value == "Y");
}

void TfrmDouble::BatchChangeStatus(Byte Kind) {
  // Makes ShowBatchStatusResult turn error messages into questions, so it has to be reset on every
  // way out.
  BatchRunning = true;
  TBatchStatusTally tally;
  std::vector<xkv::TBookmark>& selected = gdHead->SelectedList();
  TDataSet* data = gdHead->DataSet();
  if (selected.empty() || !data || !DoubleModule()) {
    BatchRunning = false;
    return;
  }
  data->DisableControls();
  try {
    bool ask = true;
    // Walks a copy, as the grid's own selection may change while the documents are processed.
    for (const xkv::TBookmark& bookmark : std::vector<xkv::TBookmark>(selected)) {
      if (!data->BookmarkValid(bookmark)) continue;
      data->GotoBookmark(bookmark);
      // Documents passed over here are not counted, so Total can be smaller than the selection.
      if (!TakesPartInBatch(Kind)) continue;
      ++tally.Total;
      Integer answer = 0;
      try {
        if (ChangeStatusQuiet(Kind, answer, ask, false) && answer == 0) {
          ++tally.Success;
          continue;
        }
        // Read while the data set still stands on the failed document. A change refused by
        // MayChangeStatus is counted here too.
        tally.AddFailure(CurrentKeyTexts());
      } catch (const xkv::Exception&) {
        // An exception, the abort included, costs only this document; the batch goes on without a
        // question.
        ++tally.Abnormal;
        continue;
      }
      // Yes to all goes on and stops asking, yes goes on and keeps asking, and any other answer
      // ends the batch. Ending it at the third of ten documents gives a Total of 3, since the rest
      // were never reached.
      if (answer == xkv::mrYesToAll) ask = false;
      if (answer != 0 && answer != xkv::mrYes && answer != xkv::mrYesToAll) break;
    }
    gdHead->UnselectAll();
    AnsiString failed, done;
    GetLangMsg("TfrmDouble", "sConfirmInfo", kSummaryFailed, false, failed);
    GetLangMsg("TfrmDouble", "sConfirmInfo2", kSummaryDone, false, done);
    Variant text(tally.Summary(failed, done));
    ConvertForDisplayInPlace(text);
    Brokers->ShowMsg("I", "200010", {text}, true, xkv::mbOK);
  } catch (...) {
    data->EnableControls();
    BatchRunning = false;
    throw;
  }
  data->EnableControls();
  // The one refresh for the whole batch, made after the controls are back on so that the grid
  // shows the new statuses.
  RefreshQuery();
  BatchRunning = false;
}

}  // namespace vorn
