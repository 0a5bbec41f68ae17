// Data-set kernel helpers and grid layout files.
#include "framework/data/KnlBase.h"

#include <memory>

#include "framework/base/CompUtils.h"
#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/win/Module.h"

namespace vorn {

namespace {

using xkv::TCustomClientDataSet;

constexpr const char* kOpenLogName = "knlBase-103";
constexpr const char* kLayoutExtension = ".ugs";
constexpr const char* kLayoutSection = "Client Components";
constexpr const char* kLayoutKey = "GridViewDataPath";
constexpr const char* kDefaultLayoutFolder = "c_Data";
// Last and each deletion move the cursor, so the scroll handlers are detached along with the
// delete ones; otherwise they could run once for each deleted line.
const std::vector<AnsiString> kDeleteEvents = {"AfterDelete", "AfterScroll", "BeforeDelete", "BeforeScroll"};

// The data set's delete and scroll events detached for the object's life (when asked).
class TQuietEvents {
public:
  // With active false the pointer stays null and both constructor and destructor do nothing, so
  // callers can create the object unconditionally.
  TQuietEvents(TDataSet* dataSet, bool active) : dataSet_(active ? dataSet : nullptr) {
    if (dataSet_) saved_ = SuspendEventsByName(dataSet_, kDeleteEvents);
  }
  // Running in the destructor puts the handlers back even when a deletion throws.
  ~TQuietEvents() {
    if (dataSet_) ResumeEventsByName(dataSet_, saved_);
  }
  TQuietEvents(const TQuietEvents&) = delete;
  TQuietEvents& operator=(const TQuietEvents&) = delete;

private:
  TDataSet* dataSet_;
  TSavedEvents saved_;
};

void DeleteRecords(TDataSet* dataSet, bool nested, bool suspendEvents);

// The current record after its lines; the lines stay quiet until the record has gone, since they
// follow their master to its next record.
void DeleteCurrent(TDataSet* dataSet, bool suspendEvents) {
  // Held by pointer because TQuietEvents cannot be copied. The vector outlives the Delete below,
  // whereas the guard that DeleteRecords makes for the same lines ends when that call returns.
  std::vector<std::unique_ptr<TQuietEvents>> quiet;
  for (TDataSet* lines : NestedDataSets(dataSet)) {
    quiet.push_back(std::make_unique<TQuietEvents>(lines, suspendEvents));
    // Passing true empties the nested data set completely, and the recursion through DeleteRecords
    // does the same for data sets nested deeper.
    DeleteRecords(lines, true, suspendEvents);
  }
  dataSet->Delete();
}

// Two cases: a data set that sits in a field of its master and is called with nested loses all its
// records, while any other loses only its current one. A top-level document therefore loses one
// record even when nested is true.
void DeleteRecords(TDataSet* dataSet, bool nested, bool suspendEvents) {
  if (!dataSet) return;
  TQuietEvents quiet(dataSet, suspendEvents);
  if (dataSet->DataSetField() && nested) {
    dataSet->DisableControls();
    try {
      // Last is called again after each deletion because the cursor has to stand on a record for
      // the next one; the loop ends when nothing is left.
      for (dataSet->Last(); !dataSet->IsEmpty(); dataSet->Last()) DeleteCurrent(dataSet, suspendEvents);
    } catch (...) {
      // Each DisableControls needs its EnableControls, on the failing path too, or the bound
      // controls would stay frozen.
      dataSet->EnableControls();
      throw;
    }
    dataSet->EnableControls();
  } else if (!dataSet->IsEmpty()) {
    DeleteCurrent(dataSet, suspendEvents);
  }
}

AnsiString SectionName(TDataSet* dataSet, int bodyIndex) {
  AnsiString name = dataSet->Name();
  // The index is added only for names containing "CDSBODY" in any case: "cdsBody" with index 2
  // gives "cdsBody_2", while "cdsHead" with 2, or any name with -1, stays as it is.
  if (bodyIndex >= 0 && xkv::Pos("CDSBODY", xkv::UpperCase(name)) > 0) {
    name += '_';
    name += xkv::IntToStr(bodyIndex);
  }
  return name;
}

// One layout entry read back: position, width and, for numbers, a display format.
struct TLayoutEntry {
  int Position = 0;
  int Width = 0;
  AnsiString Format;
};

// "3;12;#,##0.00" gives Position 3, Width 12 and Format "#,##0.00". Only two parts are cut off, so
// a format that contains semicolons itself stays whole. On false the entry may be partly filled
// and must not be used.
bool ParseLayoutEntry(const AnsiString& value, TLayoutEntry& entry) {
  AnsiString rest = value, position, width;
  CutHead(rest, ";", position);
  CutHead(rest, ";", width);
  if (!xkv::TryStrToInt(xkv::Trim(position), entry.Position) || !xkv::TryStrToInt(xkv::Trim(width), entry.Width))
    return false;
  entry.Format = rest;
  return entry.Position >= 0 && entry.Width >= 0;
}

}  // namespace

std::vector<TDataSet*> NestedDataSets(TDataSet* DataSet) {
  std::vector<TDataSet*> out;
  // Fields of other kinds and nested fields without a data set are passed over, so the result
  // holds no null pointers.
  for (TField* f : DataSet->FieldList())
    if (auto* nested = dynamic_cast<xkv::TDataSetField*>(f); nested && nested->NestedDataSet())
      out.push_back(nested->NestedDataSet());
  return out;
}

bool DeleteAllRecords(TDataSet* DataSet, bool Nested, bool SuspendEvents) {
  // A failed deletion leaves as an exception, so the result carries no information about failure;
  // a null data set is accepted and nothing happens.
  DeleteRecords(DataSet, Nested, SuspendEvents);
  return true;
}

void FetchMoreOrLast(TDataSet* DataSet) {
  auto* client = dynamic_cast<TCustomClientDataSet*>(DataSet);
  if (DataSet->Eof()) {
    if (client) client->GetNextPacket();
    return;
  }
  bool fetch = client && client->FetchOnDemand;
  // Switched off so that Last stops at the rows already fetched. The previous value is restored on
  // both paths, since later scrolling depends on it.
  if (client) client->FetchOnDemand = false;
  try {
    DataSet->Last();
  } catch (...) {
    if (client) client->FetchOnDemand = fetch;
    throw;
  }
  if (client) client->FetchOnDemand = fetch;
}

void OpenWithCondition(TDataSet* DataSet, const AnsiString& Where, const AnsiString& Order) {
  auto* client = dynamic_cast<TCustomClientDataSet*>(DataSet);
  DataSet->Close();
  AnsiString where = xkv::SameText(Where, "All") ? AnsiString() : Where;
  TCursorScope hourglass(xkv::crHourGlass);
  try {
    if (client)
      client->DataRequest(xkv::VarArrayOf({xkv::Variant(xkv::AnsiToWide(where, 936)), xkv::Variant(Order)}));
    // The condition must be handed over while the data set is closed, because the provider uses it
    // for this opening.
    DataSet->Open();
  } catch (const xkv::EAbort&) {
    // EAbort descends from Exception, so it is caught first; a silent cancellation passes on
    // without a log entry or message.
    throw;
  } catch (const xkv::Exception& e) {
    WriteAlertLog(kOpenLogName, e.Message(), "D");
    // The error may come after the data set became active, for example from a handler run on
    // opening, so it is closed explicitly.
    if (DataSet->Active()) DataSet->Close();
    xkv::Application()->ShowException(e);
    xkv::Abort();
  }
}

void FetchNextPacketQuietly(TDataSet* DataSet, xkv::TDataSource* DataSource) {
  auto* client = dynamic_cast<TCustomClientDataSet*>(DataSet);
  // A record being edited or inserted is left alone, as is a cursor that has not reached the end.
  if (!client || !DataSet->Eof() || DataSet->State() != xkv::dsBrowse) return;
  DataSet->DisableControls();
  TSavedEvents saved;
  if (DataSource) saved = SuspendEventsByName(DataSource, {"OnStateChange"});
  try {
    client->GetNextPacket();
  } catch (...) {
    // Both exits undo the two steps, the event handler before the controls; without a data source
    // there is nothing to resume.
    if (DataSource) ResumeEventsByName(DataSource, saved);
    DataSet->EnableControls();
    throw;
  }
  if (DataSource) ResumeEventsByName(DataSource, saved);
  DataSet->EnableControls();
}

bool FirstEmptyRequiredField(TDataSet* DataSet, const AnsiString& Spec, TField*& Field) {
  if (!DataSet || Spec.empty()) return false;
  // With "cdsHead:F1,F2;cdsBody:F3" and the data set cdsBody, the first part is skipped by name
  // and only F3 is tested.
  for (int s = 1; s <= CountFields(Spec, ";"); ++s) {
    AnsiString fields = GetToken(Spec, ";", s), name;
    CutHead(fields, ":", name);
    if (!xkv::SameText(xkv::Trim(name), DataSet->Name())) continue;
    for (int f = 1; f <= CountFields(fields, ","); ++f) {
      TField* field = DataSet->FindField(xkv::Trim(GetToken(fields, ",", f)));
      // Fields the user cannot fill in are skipped, since asking for them would block the form.
      if (!field || field->ReadOnly() || !field->Visible() || field->FieldKind() != xkv::fkData) continue;
      // Blanks alone count as empty, but a numeric 0 has the text "0" and counts as filled.
      if (xkv::Trim(field->AsString()).empty()) {
        Field = field;
        return true;
      }
    }
    // Only the first part bearing the data set's name is examined. Field keeps its earlier value
    // whenever the result is false.
    return false;
  }
  return false;
}

void SaveGridLayout(xkv::TIniFile& IniFile, TDataSet* DataSet, int BodyIndex) {
  AnsiString section = SectionName(DataSet, BodyIndex);
  // Erased first so that entries of fields no longer in the data set do not survive.
  IniFile.EraseSection(section);
  for (TField* field : DataSet->FieldList()) {
    AnsiString value = xkv::IntToStr(field->Index()) + ";" + xkv::IntToStr(field->DisplayWidth());
    // A number without a format is written with a trailing semicolon, as in "3;12;"; on loading,
    // the blank format leaves the field's own one in place.
    if (auto* number = dynamic_cast<xkv::TNumericField*>(field)) value += ";" + number->DisplayFormat;
    IniFile.WriteString(section, field->FieldName(), value);
  }
}

void LoadGridLayout(const xkv::TIniFile& IniFile, TDataSet* DataSet, int BodyIndex) {
  AnsiString section = SectionName(DataSet, BodyIndex);
  xkv::TStringList names;
  IniFile.ReadSection(section, &names);
  for (int i = 0; i < names.Count(); ++i) {
    AnsiString value = IniFile.ReadString(section, names[i], "");
    TField* field = DataSet->FindField(names[i]);
    TLayoutEntry entry;
    if (value.empty() || !field || !ParseLayoutEntry(value, entry)) continue;
    field->SetDisplayWidth(entry.Width);
    auto* number = dynamic_cast<xkv::TNumericField*>(field);
    if (number && !xkv::Trim(entry.Format).empty()) number->DisplayFormat = entry.Format;
    // Setting an index shifts other fields, so the result depends on the order of the entries;
    // SaveGridLayout writes them in field-list order.
    field->SetIndex(entry.Position);
  }
}

AnsiString GridLayoutFolder() {
  std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
  AnsiString fallback = settings->ClientPath + kDefaultLayoutFolder;
  AnsiString folder = settings->IniFileName.empty()
                          ? fallback
                          : xkv::TIniFile(settings->IniFileName).ReadString(kLayoutSection, kLayoutKey, fallback);
  // A relative folder from the settings is resolved against the client path, not the process's
  // current directory.
  return xkv::IncludeTrailingPathDelimiter(MakeAbsolutePath(folder, settings->ClientPath));
}

AnsiString GridLayoutFileName(const AnsiString& SubDir, const AnsiString& FileBase) {
  AnsiString folder = GridLayoutFolder();
  if (!SubDir.empty()) folder += xkv::IncludeTrailingPathDelimiter(SubDir);
  return folder + FileBase + kLayoutExtension;
}

void LoadGridLayoutFile(const AnsiString& SubDir, const AnsiString& FileBase, TDataSet* DataSet, int BodyIndex) {
  // The name is the section name, so a nameless data set has no layout to read or write.
  if (DataSet->Name().empty()) return;
  AnsiString file = GridLayoutFileName(SubDir, FileBase);
  // When this file is missing too, no entries are read and the data set keeps its present layout.
  if (!xkv::FileExists(file)) file = GridLayoutFileName("", FileBase);
  LoadGridLayout(xkv::TIniFile(file), DataSet, BodyIndex);
}

void SaveGridLayoutFile(const AnsiString& SubDir, const AnsiString& FileBase, TDataSet* DataSet, int BodyIndex) {
  if (DataSet->Name().empty()) return;
  AnsiString file = GridLayoutFileName(SubDir, FileBase);
  // Writing an INI file does not create its folders, so they must exist before the entries are
  // written.
  xkv::ForceDirectories(xkv::ExtractFilePath(file));
  xkv::TIniFile ini(file);
  SaveGridLayout(ini, DataSet, BodyIndex);
}

}  // namespace vorn
