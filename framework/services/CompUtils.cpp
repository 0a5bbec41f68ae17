// Component helpers: event suspension and field-bound colouring and enabling.
#include "framework/services/CompUtils.h"

#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {
namespace {

// Takes event handlers off a dataset or data source into a saved record and puts them back later,
// and colours or enables an owner's controls by the field they show. A suspend call empties the
// events it saves, so its result must go to the matching resume call on the same component. The
// data source pair wraps the dataset pair and adds the two events named here. Properties are
// reached by name, so the control classes need not be known.
constexpr const char* kSourceEventNames[] = {"OnDataChange", "OnStateChange"};

// Classes that keep their own colour unless they show a key field.
constexpr const char* kKeyColorOnlyClasses[] = {"TwwDBCustomComboBox", "TDBRadioGroup", "TXkDBRadioGroup",
                                                "TFDbCheckBox"};

// When suspensions are nested, the inner one saves empty handlers, so resume in reverse order to
// end with the real ones.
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

bool TakesOnlyKeyColor(const TComponent* c) {
  // InheritsFrom makes descendants of the listed classes count too.
  for (const char* name : kKeyColorOnlyClasses)
    if (c->ClassType()->InheritsFrom(AnsiString(name))) return true;
  return false;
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
  std::copy(dataSet.begin(), dataSet.end(), saved.begin());
  // Slots 0 to 9 hold the dataset's events and 10 and 11 the source's own; ResumeDataSourceEvents
  // relies on the same split.
  for (size_t i = 0; i < 2; ++i) saved[10 + i] = TakeEvent(DataSource, kSourceEventNames[i]);
  return saved;
}

void ResumeDataSourceEvents(TComponent* DataSource, const TSavedDataSourceEvents& Saved) {
  TSavedDataSetEvents dataSet{};
  std::copy(Saved.begin(), Saved.begin() + 10, dataSet.begin());
  // The dataset is looked up again here, so DataSource must still point to the one that was
  // suspended.
  ResumeDataSetEvents(DataSetOf(DataSource), dataSet);
  for (size_t i = 0; i < 2; ++i) SetMethodPropByName(DataSource, kSourceEventNames[i], Saved[10 + i]);
}

TSavedEvents SuspendEventsByName(TComponent* DataSet, const std::vector<AnsiString>& Names) {
  TSavedEvents saved(Names.size());
  for (size_t i = 0; i < Names.size(); ++i) {
    // A skipped name leaves its entry with an empty Name, which ResumeEventsByName passes over.
    if (Names[i].empty() || GetPropKind(DataSet, Names[i]) != xkv::tkMethod) continue;
    saved[i] = {Names[i], TakeEvent(DataSet, Names[i])};
  }
  return saved;
}

void ResumeEventsByName(TComponent* DataSet, const TSavedEvents& Saved) {
  for (const TSavedEvent& e : Saved)
    if (!e.Name.empty()) SetMethodPropByName(DataSet, e.Name, e.Method);
}

void ColorControlsByFields(TComponent* Owner, AnsiString Fields, const AnsiString& Sep, xkv::TColor Color) {
  if (!Owner) return;
  for (;;) {
    AnsiString name;
    CutHead(Fields, Sep, name);
    name = xkv::Trim(name);
    // Ends the loop when the list is used up, and also at the first blank entry.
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
    // Only the text before the first space names the field: "QTY 1" gives "QTY". Blank entries are
    // skipped here, not taken as the end.
    AnsiString name = xkv::Trim(entry.substr(0, entry.find(' ')));
    if (name.empty()) continue;
    for (TComponent* c : Owner->ComponentList())
      if (ShowsField(c, name)) SetOrdPropByName(c, "Enabled", Enabled);
  }
}

}  // namespace vorn
