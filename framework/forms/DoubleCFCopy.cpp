// Copy of documents: the fields a copy leaves out, source records read into rows of values, rows
// written into the new document, and the source's lines appended to it.
#include "framework/forms/DoubleCFCopy.h"

#include "framework/services/libStrs.h"
#include "platform/db/DataSet.h"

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

Variant KeyTexts(xkv::TDataSet* DataSet, const AnsiString& KeyFields) {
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

}  // namespace vorn
