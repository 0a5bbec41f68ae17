// Copy of documents, apart from the form: which fields a copy leaves out, reading a source record into
// a row of values, writing a row into the new record, and appending the source's lines to the new
// document with the master marked changed once. The master-detail form's copy command is built on
// these (DoubleCFCopy.cpp).
#pragma once

#include <functional>

#include "framework/data/dmDouble.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Variant;
using TField = xkv::TField;

// The key fields (a comma list, each entry trimmed and cut at its first blank) and the system fields
// are never copied. Names are compared whole and ignoring case.
bool IsCopyExcludedField(const AnsiString& FieldName, const AnsiString& KeyFields);

// The default copy value of a field: Unassigned for a key or system field, else its value.
Variant DefaultCopyValue(TField* Field, const AnsiString& KeyFields);

// One element per field of DataSet's current record, in field order, as ValueOf gives it.
Variant ReadCopyRow(xkv::TDataSet* DataSet, const std::function<void(TField*, Variant&)>& ValueOf);

// Every element of Values that is neither empty nor null goes into the field of the same index of the
// current record, a read-only field's flag lifted for it and restored.
void WriteCopyRow(xkv::TDataSet* DataSet, const Variant& Values);

// The texts of the current record's fields named in the comma list, in list order.
Variant CopyKeyTexts(xkv::TDataSet* DataSet, const AnsiString& KeyFields);

// What the master-detail form does around each copied line.
struct TCopyLineSteps {
  std::function<void(int Line)> AfterLineValues;  // the line's values are written, it is not posted
  std::function<void(int Line)> AfterLinePosted;
};

// Appends a line to Module's cdsBody1 for each element of BodyRows that is an array, writes its values
// and posts it. The master is marked changed once: the touch-master flag is off for every line but
// the last. On any exception the lines written so far stay and the flag and the lines' constraints
// are restored.
void WriteCopyBody(TdmDouble* Module, const Variant& BodyRows, const TCopyLineSteps& Steps);

}  // namespace vorn
