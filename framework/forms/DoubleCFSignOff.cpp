// TfrmDouble: sign-off of documents through the workflow (the flow settings, the decision whether an
// action needs sign-off, the send with its server check, page images and job request, the approval
// status and opinion page), the two items for approved documents and the message-centre link.
#include <memory>

#include "framework/base/CompUtils.h"
#include "framework/data/HostServices.h"
#include "framework/data/KnlBase.h"
#include "framework/dialogs/SetYQINFO.h"
#include "framework/dialogs/YQInfo.h"
#include "framework/forms/DoubleCF.h"
#include "framework/forms/DoubleCFStatus.h"
#include "framework/forms/SignOffImages.h"
#include "framework/forms/SignOffRules.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/win/ShellAPI.h"

namespace vorn {

namespace {

// The address the opinion request names as its sender.
constexpr const char* kSenderAddress = "127.0.0.1";
// Window class by which SendToMessageCentre finds the window that receives the link text.
constexpr const char* kMessageCentreClass = "XKV_Orkestel_MainMenu";

// A null field and a field whose reading throws both give empty text. Callers can compare states
// without a guard of their own, but cannot tell either case from an empty field.
AnsiString TextOf(TField* Field) {
  try {
    return Field ? Field->AsString() : AnsiString();
  } catch (const std::exception&) {
    return {};
  }
}

// An array whose high bound lies below its low bound counts as empty. FirstRow indexes without a
// test, so this has to be asked before it.
bool HasRows(const Variant& Rows) {
  return !VarIsEmptyOrNull(Rows) && Rows.IsArray() && Rows.HighBound(1) >= Rows.LowBound(1);
}

Variant FirstRow(const Variant& Rows) { return Rows[Rows.LowBound(1)]; }

}  // namespace

// Only the exact text "Y" switches a setting on; a name that leaves the value empty reads as off.
bool TfrmDouble::SysOn(const AnsiString& Name) const {
  AnsiString value;
  Brokers->GetSysInfoValue(Name, value);
  return value == "Y";
}

AnsiString TfrmDouble::ShownText(const AnsiString& Text) {
  Variant shown;
  ConvertForDisplay(Text, shown);
  return shown.ToStr();
}

void TfrmDouble::BindSignOffHandlers() {
  miGoConfirm->OnClick = xkv::Bind(this, &TfrmDouble::miGoConfirmClick);
  miGoUnConfirm->OnClick = xkv::Bind(this, &TfrmDouble::miGoUnConfirmClick);
  miGoInvalid->OnClick = xkv::Bind(this, &TfrmDouble::miGoInvalidClick);
  btnRouteway->OnClick = xkv::Bind(this, &TfrmDouble::btnRoutewayClick);
  miViewRouteway->OnClick = xkv::Bind(this, &TfrmDouble::miViewRoutewayClick);
  mConfirmErp->OnClick = xkv::Bind(this, &TfrmDouble::mConfirmErpClick);
  mUpdateConfirm->OnClick = xkv::Bind(this, &TfrmDouble::mUpdateConfirmClick);
  XKPager->OnClick = xkv::Bind(this, &TfrmDouble::XKPagerClick);
}

// ------------------------------------------------------------------ flow settings

void TfrmDouble::LoadLinkSettings() {
  // Both statements fill the same two lists, so the rest of the form need not know which one
  // supplied the settings.
  if (SysOn("SYS174")) {
    LoadFlowSettings();
    return;
  }
  LoadSignOffSettings(LinkSettingsSql(Brokers->ProgramID), kLinkSettingColumns);
}

void TfrmDouble::LoadFlowSettings() { LoadSignOffSettings(FlowSettingsSql(Brokers->ProgramID), kFlowSettingColumns); }

// Runs the statement on the server and has FillFlowSettings spread the answer over FlowDocTypes
// and FlowRows. The two lists run in parallel: the index FindFlowRow finds among the types is used
// to pick the settings row, so they must be filled together.
void TfrmDouble::LoadSignOffSettings(const AnsiString& Sql, const AnsiString& Columns) {
  Variant answer =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({Sql, Columns, Brokers->DatabaseName, "N"}));
  FillFlowSettings(answer, *FlowDocTypes, *FlowRows);
}

// Finds the settings row of the document's type and lets ActionNeedsSignOff decide from it, the
// current status and the sign-off state. It also has a side effect: for a confirm that needs
// sign-off it leaves the row's first setting in SignOffSetting, which AllowSignOffOnAdd reads
// later.
bool TfrmDouble::IsSignOffRequired(xkv::Byte Kind) {
  TdmDouble* dm = DoubleModule();
  if (!dm) return false;
  // KeyValues is a snapshot, so it is taken anew before element 1 serves as the document type.
  dm->SnapshotKeyValues();
  AnsiString type = dm->KeyValues[1].ToStr();
  if (!btnRouteway->Visible() || FlowDocTypes->Count() == 0) return false;
#if XKV_EDITION >= 9
  bool allTypesWin = SysOn("SYS060") && SysOn("SYS174");
#else
  bool allTypesWin = false;
#endif
  int row = FindFlowRow(*FlowDocTypes, type, allTypesWin);
  // A type without a settings row needs no sign-off, and SignOffSetting keeps its earlier value.
  if (row < 0) return false;
  TFlowSettings settings = SplitFlowRow((*FlowRows)[row]);
  // Cleared for every kind, so the value seen later is that of the last call that reached a
  // settings row, and is empty unless that call was a confirm needing sign-off.
  SignOffSetting = "";
  bool needed = ActionNeedsSignOff(Kind, settings, TextOf(StatusField), TextOf(SignOffField));
  if (needed && Kind == skConfirm) SignOffSetting = settings[0];
  return needed;
}

// Narrows the commands by the sign-off state. In the open state it only takes permissions away,
// since each send item must already be enabled to stay so; the enabling by status therefore has to
// come first.
void TfrmDouble::UpdateFlowActions() {
  if (!DoubleModule()) return;
  btnRouteway->SetEnabled(btnRouteway->Visible() && btnFirst->Enabled());
  if (!btnRouteway->Visible() || !SignOffField) return;
  miViewRouteway->SetEnabled(true);
  switch (SignOffStateOf(TextOf(SignOffField))) {
    case TSignOffState::UnderWay:
      // A document under way is locked against editing, deleting, direct status changes and a
      // second send. Viewing the sign-off stays possible, as miViewRouteway was enabled above.
      for (xkv::TToolButton* button : {btnEdit, btnDelete, btnConfirm, btnUnConfirm, btnInvalid}) button->SetEnabled(false);
      for (xkv::TMenuItem* item : {miEdit, miDelete, miConfirm, miUnConfirm, miInvalid, miGoConfirm, miGoUnConfirm,
                                   miGoInvalid})
        item->SetEnabled(false);
      break;
    case TSignOffState::Open: {
      struct Pair {
        xkv::TMenuItem* Send;
        xkv::Byte Kind;
        xkv::TToolButton* Button;
        xkv::TMenuItem* Item;
      };
      for (const Pair& p : {Pair{miGoConfirm, skConfirm, btnConfirm, miConfirm},
                            Pair{miGoUnConfirm, skUnconfirm, btnUnConfirm, miUnConfirm},
                            Pair{miGoInvalid, skVoid, btnInvalid, miInvalid}}) {
        // The order matters: the button looks at the send item just set, and the menu item copies
        // the button. If confirm needs sign-off, miGoConfirm stays on while btnConfirm and
        // miConfirm go off; if it does not, miGoConfirm goes off and the direct pair keeps its
        // state.
        p.Send->SetEnabled(p.Send->Enabled() && IsSignOffRequired(p.Kind));
        p.Button->SetEnabled(p.Button->Enabled() && !p.Send->Enabled());
        p.Item->SetEnabled(p.Button->Enabled());
      }
      break;
    }
    case TSignOffState::Other:
      // Nothing can be sent or viewed in this state, while the direct status buttons keep what
      // they had.
      for (xkv::TMenuItem* item : {miGoConfirm, miGoUnConfirm, miGoInvalid, miViewRouteway}) item->SetEnabled(false);
      break;
  }
}

// False only for a document being added whose confirm setting is "Y"; AskSendFormInfo takes a
// false answer as the sign to skip its dialog.
bool TfrmDouble::AllowSignOffOnAdd() { return !(SignOffSetting == "Y" && EditState == esAdd); }

// ------------------------------------------------------------------ sending

bool TfrmDouble::IsInJobQueue() {
  // FillSignOffRequest builds the request's KeyText with the same separator, so this check and the
  // send name the document alike.
  AnsiString key;
  GetAttachmentKey("||", key);
  Variant result;
  return Brokers->CheckByValidator("YQJOBQUE", "02", xkv::VarArrayOf({Brokers->CompanyID, Brokers->ProgramID, key}),
                                   result);
}

// Decides whether a send may start at all. A switched-off SYS060 ends it silently, while a
// document already in the job queue is refused with a message. DoubleModule() is used without a
// test here, so the caller has to make sure of it first.
bool TfrmDouble::SignOffWanted(xkv::Byte Kind) {
  if (!SysOn("SYS060")) return false;
  if (IsInJobQueue()) {
    Brokers->ShowMsg("E", "200130", {""});
    return false;
  }
  // Without SYS174 the program needs both ProgramInfo5 and ProgramInfo6; one of them alone is not
  // enough.
  bool scheme = SysOn("SYS174") || (!Brokers->ProgramInfo6.empty() && !Brokers->ProgramInfo5.empty());
  return scheme && IsSignOffRequired(Kind) && DoubleModule()->CheckModifyRights();
}

// Runs the send as a chain in which each step fills part of the request and a false answer ends
// it. The order counts: the mapping and key condition come before the server check, the user's
// entries after it, and the document is marked only once the request has gone out.
void TfrmDouble::SendForSignOff(xkv::Byte Kind) {
  CurrentStatusKind = Kind;
  try {
    TdmDouble* dm = DoubleModule();
    if (!dm || !SignOffWanted(Kind) || !CanChangeStatus(Kind)) return;
    TSignOffRequest request;
    if (!MapSignOffRequest(request)) return;
    if (!dm->BuildCurrentKeyWhere(request.KeyWhere)) return;
    request.ActionCode = SignOffActionCode(Kind);
    Variant params;
    // The date is asked for whatever the kind, and a cancelled date dialog ends the send before
    // the server check. The parameters built here serve only that check; the request takes the
    // Ident from them.
    if (!BuildTransaction(Kind, true, params, request.Ident)) return;
    CheckSignOffOnServer(params, request.Ident);
    if (!AskSendFormInfo(request.Info)) return;
    FillSignOffRequest(request);
    if (!SendSignOffRequest(request)) return;
    MarkSentWhenQueued(request.KeyText);
  } catch (const xkv::EAbort&) {
    // A refusal the user was told of ends the send.
  }
}

// Reads the settings of the program and document type, takes the workflow form from the first row
// and maps the document's fields from all rows. No rows or unlisted fields are refused with a
// message; a failed query just returns false.
bool TfrmDouble::MapSignOffRequest(TSignOffRequest& Request) {
  TdmDouble* dm = DoubleModule();
  dm->SnapshotKeyValues();
  Variant rows;
  if (!Brokers->QueryByValidator("ADMMQ", "02", xkv::VarArrayOf({Brokers->ProgramID, dm->KeyValues[1]}), rows))
    return false;
  if (!HasRows(rows)) {
    Brokers->ShowMsg("E", "200132", {""});
    return false;
  }
  Variant first = FirstRow(rows);
  // The form is the second element of the row. A row that is no array, or has fewer than two
  // elements, gives an empty form instead of an index error.
  Request.WorkflowForm = first.IsArray() && first.HighBound(1) >= first.LowBound(1) + 1
                             ? first[first.LowBound(1) + 1].ToStr()
                             : AnsiString();
  AnsiString autoKey;
  dm->GetAutoKeyField(autoKey);
  // While a document with automatic numbering is being added, its number is held in NewDocNo, so
  // the auto key field goes to the mapping together with that number. In any other case the
  // pointer is null. BuildTransaction replaces the last key for the same reason.
  const TField* autoKeyField =
      EditState == esAdd && dm->AutoKeyOn && !autoKey.empty() ? dm->cdsMain->FindField(autoKey) : nullptr;
  Request.Mapping = MapSignOffFields(
      rows, Brokers->ServerParams->Values("M11_TABLE"), Brokers->ServerParams->Values("D11_TABLE"),
      [dm](bool Head, const AnsiString& Name) { return (Head ? dm->cdsMain : dm->cdsBody1)->FindField(Name); },
      autoKeyField, NewDocNo);
  // The names found go into the message's argument: an Unlisted of "QTY" becomes " (QTY: ";")".
  if (!Request.Mapping.Unlisted.empty()) {
    Brokers->ShowMsg("E", "200128", {" (" + Request.Mapping.Unlisted + ": \";\")"});
    return false;
  }
  ResultValue = Request.Mapping.Fields;
  return true;
}

// Builds the call as RunStatusTransaction does, but invokes DoCheck where that one invokes DoIt2.
// It returns no verdict: a refusal leaves as the abort exception ShowStatusResult raises, which
// SendForSignOff catches.
void TfrmDouble::CheckSignOffOnServer(Variant& Params, const Variant& Ident) {
  Variant server = xkv::CreateOleObjectV(progid::Transactions);
  bool ok;
  {
    // The scope closes before the result is shown, so the hourglass does not stay over a message
    // box.
    TCursorScope hourglass(xkv::crHourGlass);
    int low = Ident.LowBound(1);
    VariantArgs args{Params, xkv::VarArrayOf({Ident[low].ToStr(), Ident[low + 1].ToStr()})};
    ok = server.Call("DoCheck", args).AsBoolean();
    // Takes back the argument, so Params leaves with whatever the call made of it.
    Params = args[0];
  }
  // The result is read from the server object's properties, so it has to be fetched before
  // CloseCOM.
  Variant result = ReadStatusResult(ok, server);
  server.Call("CloseCOM");
  // A refusal by an error message ends the send there; the others are only told.
  ShowStatusResult(result, ok);
}

bool TfrmDouble::AskSendFormInfo(Variant& Info) {
  if (!AllowSignOffOnAdd()) {
    // Stands in for the dialog's entries, with the current user as the second element.
    Info = xkv::VarArrayOf({1, Brokers->UserID});
    return true;
  }
  return ShowSendFormInfo(this, Info);
}

// Completes the request after the mapping and the check. SendSignOffRequest relies on KeyText,
// PrintFormat and WithImages being set here.
void TfrmDouble::FillSignOffRequest(TSignOffRequest& Request) {
  Request.PrintProgramID = Brokers->PrintProgramID;
  Request.State = TextOf(SignOffField);
  GetAttachmentKey("||", Request.KeyText);
  AnsiString formatKey;
  GetFormatKey(formatKey);
  ReadLocalDefaultFormat(formatKey, Request.PrintFormat);
  // Head and body are joined by "||", table and key by ";": tables H and B with keys K and L give
  // "H;K||B;L".
  Request.TableKeys = Brokers->ServerParams->Values("M11_TABLE") + ";" + Brokers->ServerParams->Values("M11_KEY") + "||" +
                      Brokers->ServerParams->Values("D11_TABLE") + ";" + Brokers->ServerParams->Values("D11_KEY");
  // Only an exact "N" turns the images off, so an empty setting still makes them; SYS174 turns
  // them off whatever the setting says.
  Request.WithImages = CreateGifBeforeSendYQ != "N" && !SysOn("SYS174");
}

bool TfrmDouble::SendSignOffRequest(TSignOffRequest& Request) {
  // The images come first, so that a request whose images failed is not sent at all.
  if (Request.WithImages && !MakeRequestImages(Request)) return false;
  return Brokers->SendNotice(1, BuildJobRequest(Request));
}

// Makes the page images with one silent retry, as the first failure may pass. Only the second is
// logged and shown to the user, and false then stops the send.
bool TfrmDouble::MakeRequestImages(TSignOffRequest& Request) {
  // The fields are set by position, so their order must match TSignOffImageJob. The last is a
  // flag: AnsiPos gives 0 when ProgramInfo5 holds no "§".
  TSignOffImageJob job{Brokers->Manager, Brokers->UserID,   Brokers->CompanyID, Brokers->PrintProgramID,
                       Request.KeyText,  DoubleModule()->KeyCount, Request.PrintFormat, IniFolder,
                       xkv::AnsiPos("§", Brokers->ProgramInfo5) > 0};
  for (int attempt = 1;; ++attempt) {
    try {
      CollectSignOffImages(MakeSignOffImages(job), Request.ImageSizes, true, Request.Images);
      return true;
    } catch (const std::exception& e) {
      // Attempt 1 fails and goes round again; attempt 2 fails and falls through to the log. The
      // loop has no end condition because each path leaves by a return.
      if (attempt < 2) continue;
      WriteAlertLog(Brokers->ProgramID, xkv::FormatDateTime("yyyy-mm-dd hh:nn:ss", xkv::Now()) + e.what(), "D");
      xkv::ShowMessage(ShownText("送签生成图片失败，请检查相关设置，" + AnsiString("\r") +
                                   "并把log文件发给研发相关人员进行分析！"));
      return false;
    }
  }
}

// Asks the job queue itself whether the job arrived rather than relying on the notice's answer.
// Without a row the sign-off state stays as it was, so the document can be sent again.
void TfrmDouble::MarkSentWhenQueued(const AnsiString& KeyText) {
  Variant queued = Brokers->CallServerFunction(
      "SimpleSql", xkv::VarArrayOf({JobQueueSql(Brokers->CompanyID, Brokers->ProgramID, KeyText), "REC", "", "N"}));
  if (!HasRows(queued)) return;
  SetSignOffState("S");
}

// The state is saved as a change of the document: edited in the modify state, so that the head is
// stamped and its FLAG advanced; a refused save leaves the document as the server holds it.
void TfrmDouble::SetSignOffState(const AnsiString& State) {
  TdmDouble* dm = DoubleModule();
  TDataSet* dataSet = SignOffField->DataSet();
  SetEditState(esModify);
  try {
    // A data set already being edited or inserted is used as it stands.
    if (dataSet->State() != xkv::dsEdit && dataSet->State() != xkv::dsInsert) dataSet->Edit();
    AssignFieldText(SignOffField, State, false);
    dataSet->Post();
  } catch (...) {
    // Only an edit is cancelled, not an insert, which would drop the whole new row. The browse
    // state is restored before the exception goes on, so the form is not left in the modify state.
    if (dataSet->State() == xkv::dsEdit) dataSet->Cancel();
    SetEditState(esBrowse);
    throw;
  }
  SetEditState(esBrowse);
  if (!dm->ApplyDataSet(dm->cdsMain)) dm->cdsMain->CancelUpdates();
  EnableCommands();
}

void TfrmDouble::miGoConfirmClick(xkv::TObject*) { SendForSignOff(skConfirm); }
void TfrmDouble::miGoUnConfirmClick(xkv::TObject*) { SendForSignOff(skUnconfirm); }
void TfrmDouble::miGoInvalidClick(xkv::TObject*) { SendForSignOff(skVoid); }

void TfrmDouble::btnRoutewayClick(xkv::TObject* Sender) {
  // The button is a shortcut for sending a confirm; when that is not on offer it opens the menu
  // with the other actions.
  if (miGoConfirm->Enabled())
    miGoConfirmClick(Sender);
  else
    btnRouteway->DropdownMenu()->Popup(0, 0);
}

// ------------------------------------------------------------------ status view

void TfrmDouble::miViewRoutewayClick(xkv::TObject*) {
  if (HasNoApprovalInfo(TextOf(SignOffField))) {
    AnsiString text;
    GetLangMsg("TfrmDouble", "sNoRoutewayInfo", "表单未送签或在传送中，无签核信息 !", true, text);
    xkv::MessageDlg(text, xkv::mtError, {xkv::mbOK}, 0);
    return;
  }
  if (SysOn("SYS174")) {
    ShowSignOffOpinion();
    return;
  }
  TdmDouble* dm = DoubleModule();
  const std::vector<AnsiString> keys = CurrentKeyTexts();
  // The first key is the document type, as in MapSignOffRequest; no key fields at all give an
  // empty type.
  AnsiString firstKey = keys.empty() ? AnsiString() : keys[0];
  Variant setting;
  AnsiString where;
  if (!Brokers->CheckByValidator("ADMMQ", "02", xkv::VarArrayOf({Brokers->ProgramID, firstKey}), setting) ||
      !dm->BuildCurrentKeyWhere(where))
    return;
  // Here the validator's answer is itself the row, not a list of rows, so the form is read
  // directly from its second element.
  Variant form = setting.IsArray() && setting.HighBound(1) >= setting.LowBound(1) + 1 ? setting[setting.LowBound(1) + 1]
                                                                                      : Variant();
  AnsiString xml =
      Brokers->CallServerFunction("GetYQApprove", xkv::VarArrayOf({Brokers->UserID, form, where, "936"})).ToStr();
  if (xml.empty()) return;
  Variant rows;
  // An error is told inside this call, yet rows that came with it are still shown afterwards.
  ReadApproveInfo(this, xml, rows);
  if (HasRows(rows)) ShowApprovalRows(rows);
}

void TfrmDouble::ReadApproveInfo(TfrmDouble* Form, const AnsiString& XmlText, Variant& Rows) {
  // The qualifier picks the free function that parses the XML; without it the name would find this
  // member.
  TApproveInfo info = vorn::ReadApproveInfo(XmlText);
  // Set before the error test, so the caller gets the rows in either case. Only "0" counts as
  // success, so an empty error number is reported too.
  Rows = info.Rows;
  if (info.ErrNum == "0") return;
  AnsiString pattern;
  Form->GetLangMsg("TfrmDouble", "sRoutewayErrorInfo",
                   "取签核信息失败 !" + AnsiString("\n\r") + "错误代号: %s" + "\n\r" + "错误消息: %s", false, pattern);
  // The number goes into the first %s and the message into the second; a translated pattern has to
  // keep that order.
  xkv::MessageDlg(Form->ShownText(xkv::Format(pattern, {info.ErrNum, info.ErrDis})), xkv::mtError, {xkv::mbOK}, 0);
}

void TfrmDouble::ShowApprovalRows(const Variant& Rows) { ShowApprovalStatus(Rows); }

// Gets the form and sheet number from the stored sheet, asks the workflow site's web service for
// the opinion page with them, and opens the address it answers. Without a site row or a web
// address it ends without a message.
void TfrmDouble::ShowSignOffOpinion() {
  std::array<AnsiString, 5> keys = OpinionKeyValues(CurrentKeyTexts());
  Variant sheet = Brokers->CallServerFunction(
      "SimpleSql", xkv::VarArrayOf({OpinionSheetSql(Brokers->ProgramID, keys), "ME007", Brokers->DatabaseName, "N"}));
  // The XML stands in the row's first column. Without a row the text is empty and the two reads
  // below run on it all the same.
  AnsiString sheetXml = HasRows(sheet) ? FirstRow(sheet)[0].ToStr() : AnsiString(), formID, sheetNo;
  ReadXmlAttr(sheetXml, "//Response/ResponseContent/ContentText/Form/TargetFormID", "", formID, "");
  ReadXmlAttr(sheetXml, "//Response/ResponseContent/ContentText/Form/TargetSheetNo", "", sheetNo, "");
  Variant site = Brokers->CallServerFunction(
      "SimpleSql", xkv::VarArrayOf({WorkflowSiteSql(Brokers->CompanyID), kWorkflowSiteColumns, Brokers->DatabaseName, "N"}));
  if (!HasRows(site)) return;
  // The indexes follow the order of kWorkflowSiteColumns, so a change to that list has to be
  // carried over to w[0] to w[3] here.
  Variant w = FirstRow(site);
  AnsiString request = OpinionRequest({kSenderAddress, w[3].ToStr(), w[2].ToStr(), Brokers->UserID}, formID, sheetNo);
  AnsiString answer =
      Brokers->CallServerFunction("CallWebService", xkv::VarArrayOf({w[0], w[1], request, "N"})).ToStr();
  AnsiString url;
  ReadXmlAttr(OpinionAnswerDocument(answer), "//Response/ResponseContent/ContentText/URL", "", url, "");
  // The address comes from the service's answer and becomes the browser's command line, so text
  // that is no web address stops here.
  if (!IsWebAddress(url)) return;
  xkv::TShellExecuteInfo info;
  info.hwnd = Handle();
  info.lpVerb = "open";
  info.lpFile = "IExplore.EXE";
  info.lpParameters = url;
  xkv::ShellExecuteEx(info);
}

// ------------------------------------------------------------------ approved documents

void TfrmDouble::mConfirmErpClick(xkv::TObject*) {
  if (!StatusField) return;
  // Any status other than "Y" leads to a confirm. With no date asked, BuildTransaction sets it by
  // AutomaticConfirmDate; the rights and sign-off tests of MayChangeStatus still apply.
  ChangeStatus(TextOf(StatusField) != "Y" ? skConfirm : skUnconfirm, false);
}

// Puts a document back to "may be sent": it needs the right to change the document, and a document
// still under sign-off stays locked.
void TfrmDouble::mUpdateConfirmClick(xkv::TObject*) {
  TdmDouble* dm = DoubleModule();
  if (!SignOffField || !dm || !dm->CheckModifyRights()) return;
  if (SignOffStateOf(TextOf(SignOffField)) == TSignOffState::UnderWay) return;
  SetSignOffState("0");
}

// ------------------------------------------------------------------ message centre

void TfrmDouble::XKPagerClick(xkv::TObject*) {
  TdmDouble* dm = DoubleModule();
  AnsiString where;
  if (!dm || !dm->BuildCurrentKeyWhere(where)) return;
#if XKV_EDITION >= 9
  SendToMessageCentre();
#else
  Brokers->SendNotice(3, where);
#endif
}

#if XKV_EDITION >= 9
// Leaves Text untouched when the key condition cannot be built. Key fields missing from the head
// are left out of the link's fields.
void TfrmDouble::BuildMessageLink(AnsiString& Text) {
  TdmDouble* dm = DoubleModule();
  AnsiString where;
  if (!dm->BuildCurrentKeyWhere(where)) return;
  std::vector<TLinkField> fields;
  for (const AnsiString& name : SplitNonEmpty(dm->KeyFields, ","))
    if (TField* f = dm->cdsMain->FindField(name)) fields.push_back({f->DisplayName(), TextOf(f)});
  AnsiString programName;
  Brokers->LookupProgramName(Brokers->ProgramID, programName);
  Text = MessageLinkText(programName, Brokers->CompanyID, Brokers->ProgramID, where, fields);
}

void TfrmDouble::SendToMessageCentre() {
  AnsiString text;
  BuildMessageLink(text);
  std::string buffer(text.begin(), text.end());
  // The closing zero is counted in the size sent: a text of 5 bytes goes out as 6, so the receiver
  // gets a terminated string.
  buffer.push_back('\0');
  if (xkv::HWND target = xkv::FindWindow(kMessageCentreClass)) {
    xkv::COPYDATASTRUCT data{0, static_cast<xkv::DWORD>(buffer.size()), buffer.data()};
    // SendMessage returns only after the receiver has handled the message, so the local buffer
    // lives long enough; a posted message would outlive it.
    xkv::SendMessage(target, xkv::WM_COPYDATA, static_cast<uintptr_t>(Handle()), reinterpret_cast<intptr_t>(&data));
  } else {
    xkv::ShowMessage(ShownText("目标窗口没找到！"));
  }
  SetWindowState(xkv::wsMinimized);
}
#endif

}  // namespace vorn
