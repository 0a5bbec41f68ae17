// Next line number, duplicate-key test and cloned cursor of the master-detail data module.
#include "framework/data/KnlDouble.h"

#include <limits>
#include <vector>

#include "framework/services/libStrs.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// The characters a line number of the field is written with.
int CharacterSize(const TField* field) {
  return dynamic_cast<const xkv::TStringField*>(field) ? field->Size() : field->DataSize();
}

// The key fields of Field's data set: the "+"-separated names, or Field alone.
std::vector<TField*> KeyFieldsOf(TField* field, const AnsiString& keyFields) {
  if (xkv::Trim(keyFields).empty()) return {field};
  std::vector<TField*> fields;
  for (int i = 1, n = CountFields(keyFields, "+"); i <= n; ++i)
    fields.push_back(field->DataSet()->FieldByName(xkv::Trim(GetToken(keyFields, "+", i))));
  return fields;
}

// Each field's text followed by a TAB, the fields taken by name from the data set.
AnsiString KeyText(const TDataSet* dataSet, const std::vector<TField*>& fields) {
  AnsiString text;
  for (const TField* f : fields) text += dataSet->FieldByName(f->FieldName())->AsString() + "\t";
  return text;
}

}  // namespace

void NextSequenceNo(TDataSet* DataSet, const AnsiString& FieldName, AnsiString& Text) {
  Text.clear();
  if (!DataSet) throw xkv::EDatabaseError("NextSequenceNo: no data set given");
  TField* field = DataSet->FindField(FieldName);
  if (!field) return;
  xkv::Int64 max = 0;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    xkv::Int64 n = 0;
    if (xkv::TryStrToInt64(field->AsString(), n) && n > max) max = n;
  }
  int width = CharacterSize(field);
  if (max == std::numeric_limits<xkv::Int64>::max())
    throw xkv::EDatabaseError(FieldName + ": no line number follows " + xkv::IntToStr(max));
  AnsiString next = IntToZeroPad(width, max + 1);
  if (dynamic_cast<xkv::TStringField*>(field) && static_cast<int>(next.size()) > width)
    throw xkv::EDatabaseError(FieldName + ": the next line number " + next + " does not fit in " +
                              xkv::IntToStr(width) + " characters");
  Text = next;
}

bool IsDuplicateKey(xkv::TCustomClientDataSet* Clone, TField* Field, const AnsiString& KeyFields) {
  TDataSet* dataSet = Field->DataSet();
  std::vector<TField*> fields = KeyFieldsOf(Field, KeyFields);
  AnsiString target = KeyText(dataSet, fields);
  int current = dataSet->RecNo();
  for (Clone->First(); !Clone->Eof(); Clone->Next())
    if (KeyText(Clone, fields) == target && Clone->RecNo() != current) return true;
  return false;
}

bool TryCloneCursor(xkv::TCustomClientDataSet* Source, xkv::TCustomClientDataSet* Clone) {
  try {
    Clone->CloneCursor(Source, false, false);
    return true;
  } catch (const std::exception&) {
    // The caller tells the user; the clone stays closed.
    return false;
  }
}

}  // namespace vorn
