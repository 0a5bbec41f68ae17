// The commands of the master-detail form with its body: add, modify, delete, query, cancel, save of
// head and lines together (line keys, numbering by the server, the new number told), refresh, print
// through the host's print job, and the required detail keys.
#include "framework/forms/DoubleCF.h"

#include "framework/base/CompUtils.h"
#include "framework/data/AppServerIntf.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace vorn {

namespace {

constexpr const char* kCloneError = "Copy Body Clone Error!!";
constexpr const char* kSaveLogName = "Radical";
constexpr int kAttachImage = 16;

bool IsEditingState(const TDataSet* DataSet) {
  return DataSet && (DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert);
}

// Decides whether a key value is quoted in the conditions built by KeyCondition and RefreshQuery.
// A type missing from this list falls to the default and is quoted as text.
bool IsNumericKey(const TField* Field) {
  switch (Field->DataType()) {
    case xkv::ftSmallint:
    case xkv::ftInteger:
    case xkv::ftWord:
    case xkv::ftFloat:
    case xkv::ftBytes: return true;
    default: return false;
  }
}

// A text literal in single quotes, every quote of the value doubled.
AnsiString Quoted(const AnsiString& Value) {
  const AnsiString doubled = ReplaceAll(Value, "'", "''", false);
  return "'" + doubled + "'";
}

// Text no longer than Count gives an empty string, so a condition built from no keys stays empty.
// The callers cut 4 from a trailing " and ", which leaves one harmless blank: "T.K1=7 and "
// becomes "T.K1=7 ".
AnsiString CutLast(const AnsiString& Text, size_t Count) {
  return Text.size() > Count ? Text.substr(0, Text.size() - Count) : AnsiString();
}

// A date field's date, a null as 0, any other field's "YYYYMMDD" text.
xkv::TDateTime DocumentDate(TField* Field) {
  if (Field->IsNull()) return 0;
  // The cast drops the time of day, 45000.75 becoming 45000, so a document stamped during the
  // closing day does not count as later than that day.
  if (Field->DataType() == xkv::ftDate || Field->DataType() == xkv::ftDateTime)
    return static_cast<double>(static_cast<long>(Field->AsDateTime()));
  return TextToDateByKind(xkv::Trim(Field->AsString()), 1, "");
}

}  // namespace

// ------------------------------------------------------------------ closing date and body checks

bool TfrmDouble::CanChangeByDate() {
  // With the check off, or a closing date of 0 or less, every document may be changed. The same
  // holds below when the module names no date field or the master lacks it.
  if (!CheckClosingDate || ClosingDate <= 0) return true;
  TdmDouble* dm = DoubleModule();
  TField* field = dm && !dm->DocDateField.empty() ? dm->cdsMain->FindField(dm->DocDateField) : nullptr;
  if (!field) return true;
  // Strictly later: a document dated on the closing day is refused, and so is one with a null
  // date, which DocumentDate gives as 0.
  return DocumentDate(field) > ClosingDate;
}

// Answers whether a save may go on without lines. BodyCheckMode 2 refuses, 1 lets the user decide,
// and other values accept. The question arises only when the body is open to view, so a hidden or
// collapsed body (height 5 or less) passes.
bool TfrmDouble::CheckBodyPresent() {
  TDataSet* body = BodyDataSet();
  if (!pgBody->Visible() || !gdBody1->Visible() || pgBody->Height() <= 5 || !body || !body->IsEmpty()) return true;
  AnsiString text;
  GetLangMsg("TfrmDouble", "sNoBodyRec", "单身没有资料", true, text);
  if (BodyCheckMode == 2) {
    Brokers->ShowMsg("E", "000032", {text}, true, xkv::mbOK);
    return false;
  }
  if (BodyCheckMode == 1) return Brokers->ShowMsg("W", "100079", {text}, false, xkv::mbOK) == xkv::mrOk;
  return true;
}

// Walks all lines so that each takes over the mapped master fields before the document is sent.
// The data source's events and the controls are off during the walk and come back on both ways
// out, since an exception is rethrown only after they are restored.
void TfrmDouble::PostAllBodyLines() {
  TdmDouble* dm = DoubleModule();
  if (!dm || !dm->cdsBody1->Active()) return;
  xkv::TwwClientDataSet* body = dm->cdsBody1;
  const TSavedDataSourceEvents events = SuspendDataSourceEvents(dm->dsBody1);
  body->DisableControls();
  const xkv::TBookmark mark = body->GetBookmark();
  try {
    body->First();
    while (!body->Eof()) {
      dm->CopyMappedMasterFields();
      // Only a line that is in edit or insert state after the copy is posted; the others are
      // passed over.
      if (IsEditingState(body)) body->Post();
      body->Next();
    }
  } catch (...) {
    body->GotoBookmark(mark);
    ResumeDataSourceEvents(dm->dsBody1, events);
    body->EnableControls();
    throw;
  }
  if (body->BookmarkValid(mark)) body->GotoBookmark(mark);
  ResumeDataSourceEvents(dm->dsBody1, events);
  body->EnableControls();
}

// ------------------------------------------------------------------ add, modify, delete, cancel

bool TfrmDouble::DoAdd(bool WithDefaults) {
  TdmDouble* dm = DoubleModule();
  if (!dm) return false;
  const bool result = TfrmSingle::DoAdd(WithDefaults);
  pgHeadChange(this);
  // Opened even when the inherited add was refused, because the clone is rebuilt at the end
  // whatever the result.
  if (!dm->cdsBody1->Active()) dm->cdsBody1->Open();
  if (result) {
    ImgConfirm->Picture()->Assign(nullptr);
    xkv::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
    options.Include(xkv::dgAllowInsert);
    gdBody1->SetKeyOptions(options);
    dm->BeforeDetailChange();
    ApplyRights();
    pgHead->SetHeight(HeadPageHeight);
    // Only the index name is tested here, so an index set by field names is replaced as well;
    // DoModify keeps such an index.
    if (dm->cdsBody1->IndexName().empty()) dm->RestoreDetailIndex();
  }
  if (!dm->RecloneDetail()) throw xkv::Exception(kCloneError);
  return result;
}

// The closing date is tested first, then the state lock, and only then does the inherited modify
// run. A failed date check ends in an abort exception, while a locked document simply returns
// false.
bool TfrmDouble::DoModify() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return false;
  if (!CanChangeByDate()) {
    Brokers->ShowMsg("E", "000009", {""}, true, xkv::mbOK);
    xkv::Abort();
  }
  const bool result = !IsLockedByState() && TfrmSingle::DoModify();
  pgHeadChange(this);
  if (!result) return false;
  xkv::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
  options.Include(xkv::dgAllowInsert);
  gdBody1->SetKeyOptions(options);
  dm->BeforeDetailChange();
  ApplyRights();
  if (dm->cdsBody1->IndexName().empty() && dm->cdsBody1->IndexFieldNames().empty()) dm->RestoreDetailIndex();
  if (!dm->RecloneDetail()) throw xkv::Exception(kCloneError);
  xkv::TwwClientDataSet* body = dm->cdsBody1;
  if (body->Active() && !body->IsEmpty()) {
    // The grid shows the lines from the first one while the cursor stays on its line.
    body->DisableControls();
    const xkv::TBookmark mark = body->GetBookmark();
    body->First();
    if (body->BookmarkValid(mark)) body->GotoBookmark(mark);
    body->EnableControls();
  }
  return true;
}

bool TfrmDouble::DoDelete(bool Ask) {
  if (!CanChangeByDate()) {
    Brokers->ShowMsg("E", "000009", {""}, true, xkv::mbOK);
    xkv::Abort();
  }
  bool result = false;
  try {
    result = TfrmSingle::DoDelete(Ask);
    if (result) SetEditState(esBrowse);
  } catch (const xkv::EAbort&) {
    // EAbort has to be caught before the general handler, which would otherwise show a failure
    // message for a deletion that was deliberately broken off.
    throw;
  } catch (const xkv::Exception&) {
    Brokers->ShowMsg("E", "000007", {""}, true, xkv::mbOK);
    // Other exceptions end here as a plain false, so the rights below are applied again whether
    // the deletion worked or not.
    result = false;
  }
  ApplyRights();
  if (result) btnAttach->SetImageIndex(kAttachImage);
  return result;
}

bool TfrmDouble::DoCancel(bool Ask) {
  const bool result = TfrmSingle::DoCancel(Ask);
  // The lines a cancel brings back come without a scroll: the body starts again at its first line
  // and the counter is shown anew. A refused cancel leaves the line being typed alone.
  if (TDataSet* body = BodyDataSet(); result && body && body->Active()) body->First();
  pgHeadChange(this);
  if (CloseAfterSave) {
    ResultValue = Variant();
    Close();
  }
  if (result) {
    // Takes back the insert option that DoAdd and DoModify switched on. A refused cancel skips
    // this, as the user is still editing.
    xkv::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
    options.Exclude(xkv::dgAllowDelete);
    options.Exclude(xkv::dgAllowInsert);
    gdBody1->SetKeyOptions(options);
  }
  ApplyRights();
  return result;
}

// ------------------------------------------------------------------ query and refresh

void TfrmDouble::ReloadAfterQuery() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  // Open does nothing on an active dataset, so the lines are closed first to have them read again.
  dm->cdsBody1->Close();
  dm->cdsBody1->Open();
  // Over the master's after-scroll handlers, which show the counters and the current line.
  dm->cdsMain->First();
  dm->cdsMain->Next();
  dm->cdsMain->Prior();
  // Documents may have got attachments since the keys were last read.
  LoadAttachmentKeys();
  ShowAttachmentImage();
}

bool TfrmDouble::DoQuery() {
  const bool result = TfrmSingle::DoQuery();
  pgHeadChange(this);
  if (result) ReloadAfterQuery();
  return result;
}

void TfrmDouble::RunCondition(xkv::TObject* Sender) {
  TfrmSingle::RunCondition(Sender);
  pgHeadChange(this);
  ReloadAfterQuery();
}

void TfrmDouble::OpenQuery(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) {
  TfrmSingle::OpenQuery(DataSet, Where, Order);
  TdmDouble* dm = DoubleModule();
  if (!dm || DataSet != dm->cdsMain) return;
  xkv::TwwClientDataSet* body = dm->cdsBody1;
  if (!body->Active()) body->Open();
  if (body->IndexFieldNames().empty() && body->IndexName().empty()) {
    // The line key is the first detail key after the master's keys. With KeyFields "K1,K2" and
    // DetailKeys "K1,K2,K3" the count is 2, so token 3, K3, becomes the index. The clone gets the
    // same one to keep both in equal order.
    const AnsiString lineKey = xkv::Trim(GetToken(dm->DetailKeys, ",", CountFields(dm->KeyFields, ",") + 1));
    body->SetIndexFieldNames(lineKey);
    if (dm->DetailClone) dm->DetailClone->SetIndexFieldNames(lineKey);
  }
  if (!body->IndexFieldNames().empty()) dm->DefaultDetailIndexFields = body->IndexFieldNames();
}

// The current document's key as "T.K1=v1 and T.K2=v2", numbers unquoted; AutoKey takes NewDocNo.
AnsiString TfrmDouble::KeyCondition(const AnsiString& Table, bool WithNewDocNo) {
  TdmDouble* dm = DoubleModule();
  AnsiString autoKey;
  // Without WithNewDocNo the name stays empty, so no key matches it and every key takes the value
  // held in the master.
  if (WithNewDocNo) dm->GetAutoKeyField(autoKey);
  autoKey = GetToken(autoKey, ",", 1);
  AnsiString where;
  for (int i = 1; i <= CountFields(dm->KeyFields, ","); ++i) {
    const AnsiString name = xkv::Trim(GetToken(dm->KeyFields, ",", i));
    TField* field = dm->cdsMain->FindField(name);
    if (!field) continue;
    AnsiString qualified;
    QualifyFieldName(Table, name, qualified);
    AnsiString value;
    if (!autoKey.empty() && xkv::SameText(name, autoKey)) value = Quoted(NewDocNo);
    else value = IsNumericKey(field) ? field->AsString() : Quoted(field->AsString());
    where += qualified + "=" + value + " and ";
  }
  return CutLast(where, 4);
}

void TfrmDouble::ReopenByKey() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  OpenQuery(dm->cdsMain, KeyCondition(Brokers->ServerParams->Values("M11_TABLE"), false), "");
}

void TfrmDouble::RefreshQuery() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  // After a save FinishSave usually clears this flag, so the first refresh reads just the saved
  // document. The flag is then set, and later refreshes read from the current key onwards.
  if (!RefreshFromCurrent) {
    ReopenByKey();
    RefreshFromCurrent = true;
    return;
  }
  const AnsiString table = Brokers->ServerParams->Values("M11_TABLE");
  const char* join = SqlType == 1 ? "||" : "+";
  AnsiString where, combinedExpression, combinedValue;
  bool allText = true;
  std::vector<TField*> keys;
  for (int i = 1; i <= CountFields(dm->KeyFields, ","); ++i)
    if (TField* field = dm->cdsMain->FindField(xkv::Trim(GetToken(dm->KeyFields, ",", i)))) keys.push_back(field);
  // Builds equality on all keys but the last and ">=" on the last. For K1=7 and K2='A' this gives
  // "T.K1=7 and T.K2>='A' and ", which stays within the same K1.
  for (size_t i = 0; i < keys.size(); ++i) {
    TField* field = keys[i];
    const bool last = i + 1 == keys.size();
    AnsiString q;
    QualifyFieldName(table, field->FieldName(), q);
    const char* op = last ? ">=" : "=";
    if (IsNumericKey(field)) {
      allText = false;
      where += q + op + field->AsString() + " and ";
      continue;
    }
    // Each text is padded to a fixed width so that neighbouring keys cannot run into each other:
    // at width 2, "A" and "B1" join to "A B1", not "AB1".
    combinedValue += PadRight(field->AsString(), std::max(field->DataSize() - 1, 0));
    combinedExpression += SqlType == 1 ? "RPAD(" + q + "," + xkv::IntToStr(field->Size()) + ",' ')" : q;
    if (!last) combinedExpression += join;
    where += q + op + Quoted(field->AsString()) + " and ";
  }
  // When all keys are text, the per-key terms are replaced by one comparison of the joined keys.
  // It also finds documents with a greater first key, which the per-key form excludes.
  if (allText && !keys.empty()) where = combinedExpression + ">=" + Quoted(combinedValue) + " and ";
  // The trailing " and " is kept when the query form supplies a condition, because it links the
  // two; otherwise it is cut.
  AnsiString extra;
  if (QBEForm) QBEForm->GetWhere(extra);
  where = extra.empty() ? CutLast(where, 4) : where + extra;
  Variant converted;
  ConvertFromInput(Variant(where), converted);
  OpenQuery(dm->cdsMain, converted.ToStr(), QBEForm ? QBEForm->GetSortText() : AnsiString());
}

// ------------------------------------------------------------------ save

bool TfrmDouble::DoSave() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return false;
  bool result = false;
  try {
    result = SaveDocument(dm);
  } catch (...) {
    // Set before the rethrow, so a save ended by an exception counts as failed just like one that
    // returned false.
    LastSaveFailed = true;
    throw;
  }
  LastSaveFailed = !result;
  return result;
}

void TfrmDouble::EnableSaveCommands(bool Enabled) {
  btnOK->SetEnabled(Enabled);
  miOK->SetEnabled(Enabled);
}

// Posts what is being typed, runs the body and date checks, rewrites the lines from the master,
// then sends the document. False means a refusal by a check or by ApplyDataSet; exceptions travel
// on to DoSave.
bool TfrmDouble::SaveDocument(TdmDouble* dm) {
  xkv::TwwClientDataSet* master = dm->cdsMain;
  // Posting a line can mark the master as changed, so the line goes first and the master's post
  // takes that change in.
  if (IsEditingState(dm->cdsBody1)) dm->cdsBody1->Post();
  if (IsEditingState(master)) master->Post();
  AnsiString autoKey;
  dm->GetAutoKeyField(autoKey);
  autoKey = GetToken(autoKey, ",", 1);
  TField* autoKeyField = dm->AutoKeyOn && !autoKey.empty() ? master->FindField(autoKey) : nullptr;
  // The number as typed, kept to be compared with the server's number after the save.
  if (autoKeyField) OldDocNo = autoKeyField->AsString();
  if (!CheckBodyPresent()) {
    EnableSaveCommands(true);
    // The post above ended editing, so the master is put back into edit state for the user to add
    // lines.
    if (!IsEditingState(master)) master->Edit();
    return false;
  }
  dm->SnapshotKeyValues();
  if (!CanChangeByDate()) {
    Brokers->ShowMsg("E", "000009", {""}, true, xkv::mbOK);
    return false;
  }
  // Both are read now because FinishSave still tests them after it has set the state to browse.
  const bool adding = EditState == esAdd;
  const bool modifying = EditState == esModify;
  try {
    {
      // The master's events stay off only while lines and keys are rewritten. They are resumed
      // before the document is sent, on the exception path too.
      const TSavedDataSourceEvents events = SuspendDataSourceEvents(dm->dsMain);
      try {
        master->Edit();
        PostAllBodyLines();
        if (adding) dm->SyncDetailKeys();
        master->Post();
      } catch (...) {
        ResumeDataSourceEvents(dm->dsMain, events);
        throw;
      }
      ResumeDataSourceEvents(dm->dsMain, events);
    }
    SetIsSeq(dm->AppServer, dm->AutoKeyOn);
    EnableSaveCommands(false);
    if (!dm->ApplyDataSet(master)) {
      SaveFailed(master);
      return false;
    }
    AfterSuccessfulSave(dm, adding, modifying, autoKeyField);
    return true;
  } catch (const xkv::EAbort&) {
    throw;
  } catch (const xkv::Exception& e) {
    WriteAlertLog(kSaveLogName, "DoubleCF-876 :" + e.Message(), "D");
    throw;
  }
}

void TfrmDouble::SaveFailed(TDataSet* Master) {
  // The document stays as typed and editable; the data module has shown the server's reason.
  if (CanRetryFailedSave()) {
    EnableSaveCommands(true);
  } else {
    Brokers->ShowMsg("E", "000008", {""}, true, xkv::mbOK);
    EnableSaveCommands(false);
  }
  if (!IsEditingState(Master)) Master->Edit();
}

void TfrmDouble::AfterSuccessfulSave(TdmDouble* dm, bool Adding, bool Modifying, TField* AutoKeyField) {
  xkv::TwwClientDataSet* master = dm->cdsMain;
  // The changes have been applied, so the local log is dropped lest they be sent again.
  master->CancelUpdates();
  xkv::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
  options.Exclude(xkv::dgAllowDelete);
  options.Exclude(xkv::dgAllowInsert);
  gdBody1->SetKeyOptions(options);
  AfterSave();
  try {
    if (Adding) AfterNewDocumentSaved(AutoKeyField);
  } catch (...) {
    // The document is already stored when sign-off, confirmation or printing throws, so the form
    // is still brought to its after-save state before the exception goes on.
    FinishSave(dm, Adding, Modifying);
    throw;
  }
  FinishSave(dm, Adding, Modifying);
}

void TfrmDouble::AfterNewDocumentSaved(TField* AutoKeyField) {
  TdmDouble* dm = DoubleModule();
  // Read before the steps below, since the message and the print job use it.
  NewDocNo = WhatIs(dm->AppServer, "SEQNO").ToStr();
  if (AutoKeyField && OldDocNo != NewDocNo)
    Brokers->ShowMsg("I", "000006", {AutoKeyField->DisplayLabel(), NewDocNo}, true, xkv::mbOK);
  // A document that needs sign-off is never confirmed automatically, even when the setting sends
  // nothing.
  if (IsSignOffRequired(3)) {
    if (SignOffSetting == "Y" || SignOffSetting == "C") SendForSignOff(3);
  } else if (AutoConfirmMode == 1 && CanConfirm) {
    ChangeStatus(3, false);
  }
  // Runs while EditState is still esAdd, which BuildPrintParams needs in order to put NewDocNo
  // among the keys. Moving it after FinishSave would lose that.
  if (PrintAfterSave == 1) {
    PrintPreview = false;
    DoPrint();
  }
}

// Ends a save in one of three ways: close the form, stay ready for the next document, or return to
// browsing the saved one. The first two return early and read nothing back.
void TfrmDouble::FinishSave(TdmDouble* dm, bool Adding, bool Modifying) {
  if (CloseAfterSave) {
    SetEditState(esBrowse);
    Close();
    return;
  }
  if (IsKeepOnAdd) {
    RefreshFromCurrent = true;
    if (Adding) DoAdd(false);
    else SetEditState(esBrowse);
    ApplyRights();
    return;
  }
  if (Adding && AutoConfirmMode == 1 && CanConfirm) {
    xkv::TCursor saved = xkv::Screen()->Cursor();
    xkv::Screen()->SetCursor(xkv::crHourGlass);
    try {
      ReopenByKey();
    } catch (...) {
      xkv::Screen()->SetCursor(saved);
      throw;
    }
    xkv::Screen()->SetCursor(saved);
    RefreshFromCurrent = true;
  } else {
    RefreshFromCurrent = false;
  }
  SetEditState(esBrowse);
  // The server changed the number, so the document is fetched under NewDocNo. With "1" typed and
  // "5" given, the condition asks for '5'. A modified document keeps its key and is not read again
  // here.
  if (dm->AutoKeyOn && OldDocNo != NewDocNo && !Modifying)
    OpenQuery(dm->cdsMain, KeyCondition(dm->MasterTable, true), "");
  ApplyRights();
}

// ------------------------------------------------------------------ required fields

bool TfrmDouble::CheckRequired(TDataSet* DataSet) {
  TdmDouble* dm = DoubleModule();
  if (dm && DataSet == dm->cdsBody1) {
    if (gdBody1->CanFocus()) gdBody1->SetFocus();
    AnsiString lineKeys;
    // Detail keys beyond the master's belong to the line. With KeyFields "K1" and DetailKeys
    // "K1,K2,K3" the loop runs from 2 to 3 and checks "K2,K3".
    const int masterKeys = CountFields(dm->KeyFields, ",");
    for (int i = masterKeys + 1; i <= CountFields(dm->DetailKeys, ","); ++i) {
      if (!lineKeys.empty()) lineKeys += ',';
      lineKeys += xkv::Trim(GetToken(dm->DetailKeys, ",", i));
    }
    if (IsEditingState(dm->cdsBody1) && !lineKeys.empty() &&
        !ValidateRequiredFields(dm->cdsBody1, "cdsBody1:" + lineKeys))
      return false;
  }
  return TfrmSingle::CheckRequired(DataSet);
}

void TfrmDouble::LoadRequiredFields() {
  TfrmSingle::LoadRequiredFields();
  ApplyGridFormat(gdBody1);
  AnsiString marked;
  GetFormatDocument()->ListIdSuffixes("gdBody1/*[Required='-1']", marked);
  // Grid columns marked as required join the list under the "cdsBody1:" prefix, the same form
  // CheckRequired passes on.
  AddRequiredFields(RequiredFields + ";cdsBody1:" + marked);
  // Remembered so that DoAdd can give the head pages this height again.
  HeadPageHeight = pgHead->Height();
}

// ------------------------------------------------------------------ print

bool TfrmDouble::DoPrint() {
  if (!TfrmSingle::DoPrint()) return false;
  Variant params, data;
  if (!BuildPrintParams(params, data)) return false;
  // The first element is the preview flag, which BuildPrintParams leaves false; the bounds test
  // guards against an empty array.
  if (PrintPreview && data.IsArray() && data.HighBound(1) >= data.LowBound(1)) data.At({data.LowBound(1)}) = Variant(true);
  return Brokers->RunHostJob(params, data).AsBoolean();
}

bool TfrmDouble::BuildPrintParams(Variant& Params, Variant& Data) {
  TdmDouble* dm = DoubleModule();
  if (!dm) return false;
  Params = xkv::VarArrayOf({Brokers->UserID, Brokers->CompanyID, Brokers->PrintProgramID,
                            static_cast<int>(Handle())});
  const int n = CountFields(dm->KeyFields, ",");
  // The array counts from 0 and GetToken from 1, hence i + 1 below. A key the master lacks leaves
  // an empty text, so the others keep their places.
  Variant keys = xkv::VarArrayCreate({{0, n - 1}});
  for (int i = 0; i < n; ++i) {
    TField* field = dm->cdsMain->FindField(xkv::Trim(GetToken(dm->KeyFields, ",", i + 1)));
    keys.At({i}) = Variant(field ? field->AsString() : AnsiString());
  }
  // A document numbered by the server carries its number in the auto-key field's place.
  AnsiString autoKey;
  dm->GetAutoKeyField(autoKey);
  autoKey = GetToken(autoKey, ",", 1);
  if (EditState == esAdd && dm->AutoKeyOn && !autoKey.empty())
    for (int i = 0; i < n; ++i)
      if (xkv::SameText(xkv::Trim(GetToken(dm->KeyFields, ",", i + 1)), autoKey)) keys.At({i}) = Variant(NewDocNo);
  Data = xkv::VarArrayOf({false, keys});
  return true;
}

}  // namespace vorn
