// Free routines of the master-detail data module: the next line number of a detail, the duplicate-key
// test over a cloned cursor of the lines, and the cloned cursor itself.
#pragma once

#include "platform/db/ClientDataSet.h"

namespace vorn {

using xkv::AnsiString;
using xkv::TDataSet;
using xkv::TField;

// Text := the greatest integer held by the field over the data set's records (texts that are no
// integer count as 0), plus one, with leading zeros to the field's character size (a string field's
// size, another field's data size); '' when the data set has no such field. The walk moves the data
// set. Raises EDatabaseError when the number needs more characters than a string field holds, so a
// line number is never cut into one that already exists.
void NextSequenceNo(TDataSet* DataSet, const AnsiString& FieldName, AnsiString& Text);

// KeyFields: the fields of the combined key separated by "+" ('' for Field alone). True when a record
// of Clone other than the current record of Field's data set (told apart by record number) holds the
// same texts in those fields as that current record.
bool IsDuplicateKey(xkv::TCustomClientDataSet* Clone, TField* Field, const AnsiString& KeyFields);

// Clone becomes a second cursor over Source's records, in Source's order; false when that fails.
bool TryCloneCursor(xkv::TCustomClientDataSet* Source, xkv::TCustomClientDataSet* Clone);

}  // namespace vorn
