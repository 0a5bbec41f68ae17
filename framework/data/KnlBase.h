// Free routines over client data sets that the document forms and data modules share: deleting a
// document with its nested lines, reopening by condition, fetching the next packet, the first empty
// required field, and the user's column layout of a data set kept in a grid layout file (".ugs").
#pragma once

#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/classes/IniFiles.h"
#include "platform/ui/Application.h"

namespace vorn {

using xkv::AnsiString;
using xkv::TDataSet;
using xkv::TField;

// The screen's cursor for the object's life.
class TCursorScope {
public:
  explicit TCursorScope(xkv::TCursor cursor) : saved_(xkv::Screen()->Cursor()) { xkv::Screen()->SetCursor(cursor); }
  ~TCursorScope() { xkv::Screen()->SetCursor(saved_); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;

private:
  xkv::TCursor saved_;
};

// The data sets nested in the fields of the data set's current record.
std::vector<TDataSet*> NestedDataSets(TDataSet* DataSet);

// Deletes the current record with every line nested in it, deepest lines first. A nested data set
// with Nested set loses all its records, last first. With SuspendEvents the data set's delete and
// scroll events stay quiet meanwhile. True.
bool DeleteAllRecords(TDataSet* DataSet, bool Nested, bool SuspendEvents);

// At the end of the fetched rows the next packet is fetched; elsewhere the cursor goes to the last
// fetched row (no further packet is fetched for it).
void FetchMoreOrLast(TDataSet* DataSet);

// Closes the client data set, hands the provider [Where as wide text of code page 936, Order] and
// opens it again; a Where of "All" (any case) means no condition. When the server refuses, the error
// is written to the alert log "knlBase-103", shown to the user, and EAbort ends the caller's
// operation; the data set stays closed and the caller keeps the condition it asked for.
void OpenWithCondition(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order);

// At the end of the fetched rows in browse state: the next packet, with the controls disabled and
// the data source's OnStateChange detached meanwhile.
void FetchNextPacketQuietly(TDataSet* DataSet, xkv::TDataSource* DataSource);

// Spec: "name:F1,F2;name2:F3" (the form's required-field list). Field := the first field listed for
// the data set's name (any case) that is present, writable, visible, a data field and empty.
bool FirstEmptyRequiredField(TDataSet* DataSet, const AnsiString& Spec, TField*& Field);

// ---- grid layout files: section = the data set's name (with "_" and BodyIndex for body data sets
// when BodyIndex >= 0), one entry per field: name=position;width[;display format of a number].
void SaveGridLayout(xkv::TIniFile& IniFile, TDataSet* DataSet, int BodyIndex);
// Entries that do not parse, or name no field of the data set, are skipped.
void LoadGridLayout(const xkv::TIniFile& IniFile, TDataSet* DataSet, int BodyIndex);

// The layout folder: the client settings' GridViewDataPath of section "Client Components", by default
// the client path and "c_Data"; with a trailing delimiter.
AnsiString GridLayoutFolder();
// The file of a sub-folder ('' for none) and base name in the layout folder.
AnsiString GridLayoutFileName(const AnsiString& SubDir, const AnsiString& FileBase);
// Loads the sub-folder's file, or when it is missing the file of that name in the layout folder.
void LoadGridLayoutFile(const AnsiString& SubDir, const AnsiString& FileBase, TDataSet* DataSet, int BodyIndex);
// Writes the sub-folder's file, creating the folders.
void SaveGridLayoutFile(const AnsiString& SubDir, const AnsiString& FileBase, TDataSet* DataSet, int BodyIndex);

}  // namespace vorn
