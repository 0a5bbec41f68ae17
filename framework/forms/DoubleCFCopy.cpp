// Copy of documents: the fields a copy leaves out, source records read into rows of values, rows
// written into the new document, and the source's lines appended to it; the master-detail form's
// copy command, which reads the source the copy wizard names and fills a new document with it.
#include "framework/forms/DoubleCFCopy.h"

#include "framework/forms/DoubleCF.h"
#include "framework/services/libStrs.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

namespace {

// An entry of a key list: trimmed and cut at its first blank ("MC003 DESC" names MC003).
AnsiString KeyName(const AnsiString& Entry) {
  const AnsiString name = xkv::Trim(Entry);
  return name.substr(0, name.find(' '));
}

// The key's edits and posts refuse nothing a copy writes: the new document is checked on its save.
class TConstraintsOff {
public:
  explicit TConstraintsOff(xkv::TDataSet* DataSet) : dataSet_(DataSet) { dataSet_->DisableConstraints(); }
  ~TConstraintsOff() { dataSet_->EnableConstraints(); }
  TConstraintsOff(const TConstraintsOff&) = delete;
  TConstraintsOff& operator=(const TConstraintsOff&) = delete;

private:
  xkv::TDataSet* dataSet_;
};

constexpr const char* kCancelCopy = "cdsMain.State 不正常, 复制行动因此取消!! ";
constexpr const char* kNoOriginInfo = "来源信息不存在!!";

// The last index of BodyRows that holds a line.
int LastLine(const Variant& BodyRows) {
  for (int i = BodyRows.HighBound(1); i >= BodyRows.LowBound(1); --i)
    if (BodyRows[i].IsArray()) return i;
  return BodyRows.LowBound(1) - 1;
}

}  // namespace

bool IsCopyExcludedField(const AnsiString& FieldName, const AnsiString& KeyFields) {
  if (TdmRadical::IsSystemField(FieldName)) return true;
  for (const AnsiString& entry : SplitNonEmpty(KeyFields, ","))
    if (xkv::SameText(KeyName(entry), FieldName)) return true;
  return false;
}

Variant DefaultCopyValue(TField* Field, const AnsiString& KeyFields) {
  return IsCopyExcludedField(Field->FieldName(), KeyFields) ? Variant() : Field->Value();
}

Variant ReadCopyRow(xkv::TDataSet* DataSet, const std::function<void(TField*, Variant&)>& ValueOf) {
  std::vector<Variant> row;
  for (TField* field : DataSet->FieldList()) {
    Variant value;
    ValueOf(field, value);
    row.push_back(value);
  }
  return xkv::VarArrayOf(row);
}

void WriteCopyRow(xkv::TDataSet* DataSet, const Variant& Values) {
  const std::vector<TField*>& fields = DataSet->FieldList();
  for (int i = Values.LowBound(1); i <= Values.HighBound(1) && i < static_cast<int>(fields.size()); ++i) {
    const Variant& value = Values[i];
    if (value.IsEmpty() || value.IsNull()) continue;
    TField* field = fields[i];
    const bool readOnly = field->ReadOnly();
    field->SetReadOnly(false);
    try {
      field->SetValue(value);
    } catch (...) {
      field->SetReadOnly(readOnly);
      throw;
    }
    field->SetReadOnly(readOnly);
  }
}

Variant CopyKeyTexts(xkv::TDataSet* DataSet, const AnsiString& KeyFields) {
  std::vector<Variant> texts;
  for (const AnsiString& entry : SplitNonEmpty(KeyFields, ","))
    texts.emplace_back(DataSet->FieldByName(KeyName(entry))->AsString());
  return xkv::VarArrayOf(texts);
}

void WriteCopyBody(TdmDouble* Module, const Variant& BodyRows, const TCopyLineSteps& Steps) {
  xkv::TDataSet* lines = Module->cdsBody1;
  const bool touchMaster = Module->TouchMasterOn;
  Module->TouchMasterOn = false;
  try {
#if XKV_EDITION >= 9
    TConstraintsOff constraintsOff(lines);
#endif
    const int last = BodyRows.IsArray() ? LastLine(BodyRows) : -1;
    for (int i = 0; i <= last; ++i) {
      if (!BodyRows[i].IsArray()) continue;
      if (lines->State() != xkv::dsInsert) lines->Append();
      WriteCopyRow(lines, BodyRows[i]);
      if (i == last) Module->TouchMasterOn = touchMaster;
      if (Steps.AfterLineValues) Steps.AfterLineValues(i);
      lines->Post();
      if (Steps.AfterLinePosted) Steps.AfterLinePosted(i);
    }
  } catch (...) {
    Module->TouchMasterOn = touchMaster;
    throw;
  }
  Module->TouchMasterOn = touchMaster;
}

// ------------------------------------------------------------------ the master-detail form's copy

void TfrmDouble::mnuCopyClick(xkv::TObject*) { CopyDocument(); }

void TfrmDouble::CopyDocument() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  const bool wasAdding = EditState == esAdd;
  Variant head, rows, extras;
  if (!ShowCopyDialog(this, dm->cdsMain, dm->dsMain, dm->KeyFields, head, rows, extras, false)) {
    // A wizard cancelled after it started the new document leaves no empty document behind.
    if (!wasAdding && EditState == esAdd) DoCancel(false);
    return;
  }
  if (dm->cdsMain->State() != xkv::dsInsert) {
    AnsiString text;
    GetLangMsg("TfrmDouble", "sCancelCopy", kCancelCopy, false, text);
    xkv::ShowMessage(text);
    return;
  }
  CopyHead(dm, head);
  CopyBody(dm, rows, extras);
}

void TfrmDouble::CopyHead(TdmDouble* dm, const Variant& HeadValues) {
#if XKV_EDITION >= 9
  TConstraintsOff constraintsOff(dm->cdsMain);
#endif
  WriteCopyRow(dm->cdsMain, HeadValues);
#if XKV_EDITION >= 9
  AnsiString id;
  GetProgramID(id);
  try {
    RefreshUserFieldValues(xkv::UpperCase(id), UserFieldKind, dm->cdsMain, CopySourceKeys);
  } catch (const std::exception&) {
    // The user fields keep their defaults; the copy goes on.
  }
#endif
  AfterCopyHead();
}

void TfrmDouble::CopyBody(TdmDouble* dm, const Variant& BodyRows, const Variant& LineExtras) {
#if XKV_EDITION >= 9
  AnsiString id;
  GetProgramID(id);
  id = xkv::UpperCase(id);
#endif
  TCopyLineSteps steps;
  steps.AfterLineValues = [&]([[maybe_unused]] int Line) {
    AfterCopyBodyLine();
#if XKV_EDITION >= 9
    try {
      if (!CopySourceBodyKeys.IsArray() || Line > CopySourceBodyKeys.HighBound(1)) return;
      RefreshUserFieldValues(id, UserFieldKind + "D", dm->cdsBody1, CopySourceBodyKeys[Line]);
    } catch (const std::exception&) {
      // As for the head: the line's user fields keep their defaults.
    }
#endif
  };
  steps.AfterLinePosted = [&](int Line) {
    if (LineExtras.IsArray() && Line <= LineExtras.HighBound(1) && LineExtras[Line].IsArray())
      ApplyCopyLineExtra(LineExtras[Line]);
  };
  WriteCopyBody(dm, BodyRows, steps);
}

bool TfrmDouble::ShowCopyDialog(xkv::TComponent* Owner, TDataSet* DataSet, xkv::TDataSource* DataSource,
                                const AnsiString& KeyFields, Variant& HeadValues, Variant& BodyRows,
                                Variant& LineExtras, bool AllowBlank) {
  return RunCopyWizard(dynamic_cast<TfrmRadical*>(Owner), DataSet, DataSource, KeyFields, HeadValues, BodyRows,
                       LineExtras, AllowBlank);
}

void TfrmDouble::CopyHeadValue(TField* Field, Variant& Value) {
  Value = DefaultCopyValue(Field, DoubleModule()->KeyFields);
}

void TfrmDouble::CopyBodyValue(TField* Field, Variant& Value) {
  Value = DefaultCopyValue(Field, DoubleModule()->DetailKeys);
}

// "T.K1='v1' and T.K2='v2'" over the master table for the source's key values.
AnsiString TfrmDouble::SourceCondition(TdmDouble* dm, const Variant& SourceKeys) {
  const AnsiString table = Brokers->ServerParams->Values("M11_TABLE");
  const std::vector<AnsiString> names = SplitNonEmpty(dm->KeyFields, ",");
  AnsiString where;
  for (size_t i = 0; i < names.size(); ++i) {
    const int index = SourceKeys.LowBound(1) + static_cast<int>(i);
    const AnsiString value = index <= SourceKeys.HighBound(1) ? SourceKeys[index].ToStr() : AnsiString();
    AnsiString qualified;
    QualifyFieldName(table, KeyName(names[i]), qualified);
    where += qualified + "=" + xkv::QuotedStr(value) + " and ";
  }
  return where.substr(0, where.size() >= 5 ? where.size() - 5 : 0);
}

void TfrmDouble::ReadSourceBody(TdmDouble* dm, Variant& BodyRows, Variant& LineExtras) {
  xkv::TDataSet* body = dm->cdsBody1;
  if (!body->Active()) body->Open();
  std::vector<Variant> rows, extras;
#if XKV_EDITION >= 9
  std::vector<Variant> keys;
#endif
  body->DisableControls();
  try {
    for (body->First(); !body->Eof(); body->Next()) {
      rows.push_back(ReadCopyRow(body, [this](TField* f, Variant& v) { CopyBodyValue(f, v); }));
      Variant extra;
      ReadCopyLineExtra(extra);
      extras.push_back(extra);
#if XKV_EDITION >= 9
      Variant lineKeys;
      try {
        lineKeys = CopyKeyTexts(body, dm->DetailKeys);
      } catch (const std::exception&) {
        // A line without its keys copies without its user fields.
      }
      keys.push_back(lineKeys);
#endif
    }
  } catch (...) {
    body->EnableControls();
    throw;
  }
  body->EnableControls();
#if XKV_EDITION >= 9
  CopySourceBodyKeys = keys.empty() ? Variant() : xkv::VarArrayOf(keys);
#endif
  rows.emplace_back();  // the element after the lines stays empty
  extras.emplace_back();
  BodyRows = xkv::VarArrayOf(rows);
  LineExtras = xkv::VarArrayOf(extras);
}

bool TfrmDouble::CopyFromSource(TfrmRadical*, const Variant& SourceKeys, Variant& HeadValues, Variant& BodyRows,
                                Variant& LineExtras) {
  TdmDouble* dm = DoubleModule();
  // Reading the source while adding would drop the document being typed.
  if (!dm || !SourceKeys.IsArray() || EditState == esAdd) return false;
  OpenQuery(dm->cdsMain, SourceCondition(dm, SourceKeys), QBEForm ? QBEForm->GetSortText() : AnsiString());
  if (dm->cdsMain->IsEmpty()) {
    AnsiString text;
    GetLangMsg("TfrmDouble", "sNoOriginInfo", kNoOriginInfo, false, text);
    MsgDlg(text, xkv::mtError, {xkv::mbOK});
    return false;
  }
  HeadValues = ReadCopyRow(dm->cdsMain, [this](TField* f, Variant& v) { CopyHeadValue(f, v); });
#if XKV_EDITION >= 9
  try {
    CopySourceKeys = CopyKeyTexts(dm->cdsMain, dm->KeyFields);
  } catch (const std::exception&) {
    // The previous keys stay; only the user fields depend on them.
  }
#endif
  AfterReadSourceHead();
  ReadSourceBody(dm, BodyRows, LineExtras);
  return DoAdd(true);
}

}  // namespace vorn
