// Component helpers: event handlers of data sets and data sources suspended and restored exactly
// around bulk changes, and controls coloured or enabled by the data fields they show. Everything is
// reached by published name, so any component that publishes the names takes part.
#pragma once

#include <array>
#include <vector>

#include "framework/services/PropUtils.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::TComponent;

// The ten data-set events, in the order they are saved.
inline constexpr const char* kSavedDataSetEventNames[] = {
    "AfterEdit",  "AfterInsert",  "AfterOpen",  "AfterPost",    "BeforeEdit",
    "BeforeInsert", "BeforeOpen", "BeforePost", "BeforeScroll", "AfterScroll"};

// The ten data-set events, then the data source's OnDataChange and OnStateChange.
using TSavedDataSourceEvents = std::array<TMethod, 12>;
using TSavedDataSetEvents = std::array<TMethod, 10>;

struct TSavedEvent {
  AnsiString Name;   // empty: nothing was saved
  TMethod Method;
};
using TSavedEvents = std::vector<TSavedEvent>;

// Saves the events of the source's data set and of the source, then clears all twelve.
TSavedDataSourceEvents SuspendDataSourceEvents(TComponent* DataSource);
// Writes back exactly what was saved, nil handlers included.
void ResumeDataSourceEvents(TComponent* DataSource, const TSavedDataSourceEvents& Saved);
TSavedDataSetEvents SuspendDataSetEvents(TComponent* DataSet);
void ResumeDataSetEvents(TComponent* DataSet, const TSavedDataSetEvents& Saved);
// One entry per name: for a non-empty name the data set publishes, the name and its handler (then
// cleared); other entries stay empty.
TSavedEvents SuspendEventsByName(TComponent* DataSet, const std::vector<AnsiString>& Names);
void ResumeEventsByName(TComponent* DataSet, const TSavedEvents& Saved);

// The system's horizontal scroll bar height (SM_CYHSCROLL).
inline constexpr int kHorzScrollBarHeight = 17;

// Grid: the component pack's data grid (a grid that publishes its DataSource; column 0 is the
// indicator, each further column shows one field). With an open data set, the field columns grow
// evenly to fill the grid, or, when they are wider than it, the grid's parent widens to them. The
// grid is disabled meanwhile and its Enabled restored on every path.
void FitGridColumns(xkv::TCustomGrid* Grid);

// Adds each selected item of Source to Dest unless Dest already holds it (ignoring case).
void CopySelectedItems(xkv::TCustomListBox* Source, xkv::TCustomListBox* Dest);
// The data set exists, is open, browses and is not empty; false on any error.
bool IsBrowsing(xkv::TDataSet* DataSet);
// Puts Text into the field even when it is read-only (ReadOnly is restored on every path). With
// UseEditText, small-integer, integer and float fields take it as typed text; other fields but memos
// get it cut to their size without splitting a double-byte character. False only for a nil field;
// conversion errors of the field pass.
bool AssignFieldText(xkv::TField* Field, const AnsiString& Text, bool UseEditText);

// For each data page (all pages but a trailing "TbsBrowse" and a "TbsUDF" before it) the name of its
// enterable control of the greatest tab order is added to List; Last is the last such control of the
// last data page that has one (nil when none has). Pages from 16 on are not looked at.
void GetPageLastControls(xkv::TPageControl* PageControl, xkv::TStrings* List, xkv::TWinControl*& Last);

// The colour the forms give key fields; only it colours combo boxes, radio groups and check boxes.
inline constexpr xkv::TColor kKeyFieldColor = xkv::RGB(0, 200, 200);

// Fields: names separated by Sep (an empty name ends the list). Every component of Owner whose
// DataField names one of them gets Color.
void ColorControlsByFields(TComponent* Owner, AnsiString Fields, const AnsiString& Sep, xkv::TColor Color);
// Fields: entries separated by Sep, each a field name and anything after a blank ("MB001 DESC").
// Every component of Owner whose DataField names one of them gets Enabled.
void EnableControlsByFields(TComponent* Owner, AnsiString Fields, const AnsiString& Sep, bool Enabled);

}  // namespace vorn
