// Component helpers: event suspension and field-bound colouring and enabling.
#include "framework/base/CompUtils.h"

#include <algorithm>

#include "framework/controls/FDbChkBox.h"
#include "framework/controls/XkDBRadioGroup.h"
#include "framework/services/libStrs.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {
namespace {

// Works on components largely through published property names looked up at run time, and ties a
// control to a data field by comparing its DataField text. Suspending moves event handlers into a
// value the caller holds and resuming writes that value back, so the two calls belong in pairs on
// the same component; a second suspend in between would save only cleared handlers. Temporary
// changes to ReadOnly and Enabled are held by guard objects, which undo them when their scope ends
// by return or by exception. No state is kept between calls.
constexpr const char* kSourceEventNames[] = {"OnDataChange", "OnStateChange"};


// The handler must be read before the property is cleared, since the returned value is then the
// only record of it.
TMethod TakeEvent(TComponent* Obj, const AnsiString& Name) {
  TMethod m = GetMethodPropByName(Obj, Name);
  SetMethodPropByName(Obj, Name, TMethod());
  return m;
}

TComponent* DataSetOf(TComponent* DataSource) {
  return dynamic_cast<TComponent*>(GetClassProp(DataSource, "DataSet"));
}

bool ShowsField(TComponent* c, const AnsiString& FieldName) {
  return HasProperty(c, "DataField") && xkv::SameText(GetStrPropByName(c, "DataField"), FieldName);
}

// The pack's combo boxes, data-aware radio groups and check boxes keep their own colour unless they
// show a key field.
bool TakesOnlyKeyColor(const TComponent* c) {
  return dynamic_cast<const xkv::TwwDBComboBox*>(c) || dynamic_cast<const TXkDBRadioGroup*>(c) ||
         dynamic_cast<const TFDbCheckBox*>(c);
}

struct PageLast {
  AnsiString Name;
  int TabOrder = 0;
};
constexpr int kMaxPages = 16;

// Pages before the trailing special pages: a last page "TbsBrowse", then (or else) a last "TbsUDF".
int DataPageCount(const xkv::TPageControl* pages) {
  // The order of the two tests matters. Five pages ending in TbsUDF, TbsBrowse count 5, 4, 3; with
  // the two swapped, only the final TbsUDF is dropped and the result is 4.
  int count = pages->PageCount();
  if (count > 0 && xkv::SameText(pages->Pages(count - 1)->Name(), "TbsBrowse")) --count;
  if (count > 0 && xkv::SameText(pages->Pages(count - 1)->Name(), "TbsUDF")) --count;
  return count;
}

// Restores a field's ReadOnly flag when it goes out of scope.
class ReadOnlyGuard {
public:
  // The flag is saved in the initializer list, before the body makes the field writable. The field
  // must outlive the guard.
  explicit ReadOnlyGuard(xkv::TField* field) : field_(field), saved_(field->ReadOnly()) { field->SetReadOnly(false); }
  ~ReadOnlyGuard() { field_->SetReadOnly(saved_); }
  ReadOnlyGuard(const ReadOnlyGuard&) = delete;
  ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

private:
  xkv::TField* field_;
  bool saved_;
};

// Restores a control's Enabled flag when it goes out of scope.
class EnabledGuard {
public:
  EnabledGuard(xkv::TControl* control, bool enabled) : control_(control), saved_(control->Enabled()) {
    control->SetEnabled(enabled);
  }
  ~EnabledGuard() { control_->SetEnabled(saved_); }
  EnabledGuard(const EnabledGuard&) = delete;
  EnabledGuard& operator=(const EnabledGuard&) = delete;

private:
  xkv::TControl* control_;
  bool saved_;
};

// Whether the byte at index starts a double-byte character, counting characters from the start.
bool StartsDoubleByte(const AnsiString& text, size_t index) {
  // Walks whole characters from the start, because a byte alone does not tell whether it leads or
  // trails. For "A", a double-byte character and "B", i takes the values 0, 1, 3: index 1 gives
  // true, while index 2 is stepped over and gives false.
  size_t i = 0;
  while (i < index) i += xkv::CharLength(text, i);
  return i == index && xkv::CharLength(text, i) == 2;
}

}  // namespace

TSavedDataSetEvents SuspendDataSetEvents(TComponent* DataSet) {
  TSavedDataSetEvents saved{};
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = TakeEvent(DataSet, kSavedDataSetEventNames[i]);
  return saved;
}

void ResumeDataSetEvents(TComponent* DataSet, const TSavedDataSetEvents& Saved) {
  for (size_t i = 0; i < Saved.size(); ++i) SetMethodPropByName(DataSet, kSavedDataSetEventNames[i], Saved[i]);
}

TSavedDataSourceEvents SuspendDataSourceEvents(TComponent* DataSource) {
  TSavedDataSourceEvents saved{};
  TSavedDataSetEvents dataSet = SuspendDataSetEvents(DataSetOf(DataSource));
  // Slots 0 to 9 hold the data set's events and slots 10 and 11 the source's own;
  // ResumeDataSourceEvents relies on the same layout.
  std::copy(dataSet.begin(), dataSet.end(), saved.begin());
  for (size_t i = 0; i < 2; ++i) saved[10 + i] = TakeEvent(DataSource, kSourceEventNames[i]);
  return saved;
}

void ResumeDataSourceEvents(TComponent* DataSource, const TSavedDataSourceEvents& Saved) {
  TSavedDataSetEvents dataSet{};
  std::copy(Saved.begin(), Saved.begin() + 10, dataSet.begin());
  ResumeDataSetEvents(DataSetOf(DataSource), dataSet);
  for (size_t i = 0; i < 2; ++i) SetMethodPropByName(DataSource, kSourceEventNames[i], Saved[10 + i]);
}

TSavedEvents SuspendEventsByName(TComponent* DataSet, const std::vector<AnsiString>& Names) {
  TSavedEvents saved(Names.size());
  for (size_t i = 0; i < Names.size(); ++i) {
    // A skipped name leaves its entry with an empty Name, which ResumeEventsByName passes over, so
    // the result keeps the positions of Names.
    if (Names[i].empty() || GetPropKind(DataSet, Names[i]) != xkv::tkMethod) continue;
    saved[i] = {Names[i], TakeEvent(DataSet, Names[i])};
  }
  return saved;
}

void ResumeEventsByName(TComponent* DataSet, const TSavedEvents& Saved) {
  for (const TSavedEvent& e : Saved)
    if (!e.Name.empty()) SetMethodPropByName(DataSet, e.Name, e.Method);
}

void FitGridColumns(xkv::TCustomGrid* Grid) {
  if (!Grid) return;
  auto* source = dynamic_cast<xkv::TDataSource*>(GetClassProp(Grid, "DataSource"));
  const int fieldCount = Grid->ColCount() - 1;
  // Requiring at least one field column also protects the division by fieldCount below.
  if (!source || !source->DataSet() || !source->DataSet()->Active() || fieldCount <= 0) return;
  EnabledGuard disabled(Grid, false);
  // Each column counts one pixel more than its width. With widths 11, 80, 80, 80 the total is 19 +
  // 255 = 274; in a client width of 401, grow is 127 / 3 = 42 and the odd pixel stays unused.
  int total = 2 + kHorzScrollBarHeight;
  for (int col = 0; col <= fieldCount; ++col) total += Grid->ColWidths(col) + 1;
  const int client = Grid->ClientWidth();
  if (total < client) {
    const int grow = (client - total) / fieldCount;
    for (int col = 1; col <= fieldCount; ++col) Grid->SetColWidths(col, Grid->ColWidths(col) + grow);
  } else if (Grid->Parent()) {
    Grid->Parent()->SetClientWidth(total);
  }
}

void CopySelectedItems(xkv::TCustomListBox* Source, xkv::TCustomListBox* Dest) {
  if (!Source || !Dest) return;
  for (int i = 0; i < Source->Items()->Count(); ++i) {
    AnsiString item = Source->Items()->Get(i);
    // Dest is searched again for each item, so a text selected twice in Source is added once.
    if (Source->Selected(i) && Dest->Items()->IndexOf(item) < 0) Dest->Items()->Add(item);
  }
}

bool IsBrowsing(xkv::TDataSet* DataSet) {
  try {
    // Bof and Eof both true mark an empty data set. The tests run left to right, so State is not
    // asked of a nil or closed one.
    return DataSet && DataSet->Active() && DataSet->State() == xkv::dsBrowse && !(DataSet->Bof() && DataSet->Eof());
  } catch (const std::exception&) {
    return false;
  }
}

bool AssignFieldText(xkv::TField* Field, const AnsiString& Text, bool UseEditText) {
  if (!Field) return false;
  // The guard lives until the function returns, so the field is still writable at either
  // assignment and is restored even if one throws.
  ReadOnlyGuard guard(Field);
  const xkv::TFieldType type = Field->DataType();
  if (UseEditText && (type == xkv::ftSmallint || type == xkv::ftInteger || type == xkv::ftFloat)) {
    Field->SetText(Text);
    return true;
  }
  AnsiString text = Text;
  // A negative size becomes 0, which skips the cut. With size 10 and a 12-byte text, a double-byte
  // character starting at byte 9 would straddle the limit, so 9 bytes are kept; otherwise the text
  // goes to the field at full length.
  const size_t size = static_cast<size_t>(std::max(Field->Size(), 0));
  if (type != xkv::ftMemo && size > 0 && text.size() > size && StartsDoubleByte(text, size - 1))
    text.resize(size - 1);
  Field->SetAsString(text);
  return true;
}

void GetPageLastControls(xkv::TPageControl* PageControl, xkv::TStrings* List, xkv::TWinControl*& Last) {
  Last = nullptr;
  if (!PageControl || !PageControl->Owner()) return;
  TComponent* owner = PageControl->Owner();
  PageLast table[kMaxPages];
  for (TComponent* c : owner->ComponentList()) {
    auto* control = dynamic_cast<xkv::TWinControl*>(c);
    if (!control || !control->Visible() || !control->Enabled()) continue;
    // Only direct children of a sheet count; a control inside a panel on the page has the panel as
    // parent and is passed over.
    auto* sheet = dynamic_cast<xkv::TTabSheet*>(control->Parent());
    if (!sheet || sheet->Parent() != PageControl) continue;
    int page = sheet->PageIndex();
    if (page < 0 || page >= kMaxPages) continue;
    PageLast& entry = table[page];
    // An empty entry has tab order 0, so the test for an empty name lets a control of tab order 0
    // take it. On equal tab orders the first control found stays.
    if (control->TabOrder() > entry.TabOrder || xkv::Trim(entry.Name).empty())
      entry = {control->Name(), control->TabOrder()};
  }
  const int dataPages = std::min(DataPageCount(PageControl), kMaxPages);
  for (int page = 0; page < dataPages; ++page) {
    if (xkv::Trim(table[page].Name).empty()) continue;
    if (List) List->Add(table[page].Name);
    // Overwritten for each page with an entry, so the last such page decides.
    Last = dynamic_cast<xkv::TWinControl*>(owner->FindComponent(table[page].Name));
  }
}

void ColorControlsByFields(TComponent* Owner, AnsiString Fields, const AnsiString& Sep, xkv::TColor Color) {
  if (!Owner) return;
  // Fields is a by-value copy that CutHead shortens; the loop ends at the first name that is empty
  // after trimming.
  for (;;) {
    AnsiString name;
    CutHead(Fields, Sep, name);
    name = xkv::Trim(name);
    if (name.empty()) return;
    for (TComponent* c : Owner->ComponentList())
      if (ShowsField(c, name) && (Color == kKeyFieldColor || !TakesOnlyKeyColor(c)))
        SetOrdPropByName(c, "Color", Color);
  }
}

void EnableControlsByFields(TComponent* Owner, AnsiString Fields, const AnsiString& Sep, bool Enabled) {
  if (!Owner) return;
  while (!Fields.empty()) {
    AnsiString entry;
    CutHead(Fields, Sep, entry);
    entry = xkv::Trim(entry);
    // The entry is trimmed first, so a leading blank cannot make the name empty. Without a blank,
    // find gives npos and the whole entry is the name. An empty entry is skipped here and does not
    // end the list.
    AnsiString name = xkv::Trim(entry.substr(0, entry.find(' ')));
    if (name.empty()) continue;
    for (TComponent* c : Owner->ComponentList())
      if (ShowsField(c, name)) SetOrdPropByName(c, "Enabled", Enabled);
  }
}

}  // namespace vorn
