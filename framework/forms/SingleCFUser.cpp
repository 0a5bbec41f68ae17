// The single-table form's user-defined fields: the editors of the page tbsUDF bound and labelled from
// the definition labels, their F2 look-ups and the common-phrase picker, the definitions read from
// the suite's tables, the recomputation of a user field when a field it depends on changes, and the
// refresh of every user field from the copy links. Edition 8 has no user-defined fields.
#include <algorithm>

#include "framework/base/CompUtils.h"
#include "framework/base/LangController.h"
#include "framework/forms/SingleCF.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

constexpr int kUserFieldCount = 100;
constexpr int kLookupValueCount = 10;

bool StartsWith(const AnsiString& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

// At least two digits: 1 gives "UDF01", 12 gives "UDF12" and 100 gives "UDF100".
AnsiString UserFieldName(int Number) { return xkv::Format("UDF%.2d", {Number}); }

bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

// A setting of the format document; one it does not hold counts as empty.
AnsiString Setting(const AnsiString& Text) { return Text == kNoSetting ? AnsiString() : Text; }

// An empty source or "Custom" means the common-phrase picker, and the rest means an F2 look-up.
// The button hints and the look-up itself both ask here, so they agree.
bool IsLookupSource(const AnsiString& Source) { return !Source.empty() && Source != "Custom"; }

// Doubles the quotes within the text, so "it's" becomes 'it''s' and stays one literal.
AnsiString Quoted(const AnsiString& Text) {
  const AnsiString doubled = ReplaceAll(Text, "'", "''", false);
  return "'" + doubled + "'";
}

// "Y" keeps the definitions that depend on fields and "N" those that do not; other values, such as
// "All", keep both.
const char* RelatedFilter(const AnsiString& Related) {
  if (Related == "Y") return " TL012 <> '' ";
  if (Related == "N") return " TL012 = '' ";
  return " 1=1 ";
}

bool HasRows(const Variant& Rows) { return Rows.IsArray() && Rows.HighBound(1) >= Rows.LowBound(1); }

// The first user field of a recomputation that cannot take its value is told; the others are silent.
void ReportUserFieldError(TBrokers* Brokers, TField* Target, bool& Reported) {
  // The caller holds the flag for one run over its definitions, so a run shows at most one
  // message.
  if (Reported) return;
  Reported = true;
  const AnsiString text =
      GetPackageMessage(false, "TfrmSingle", "sUDFError", "自定义栏位(%s)赋值错误，可能是类型不匹配！！");
  Brokers->ShowMsg("E", "000032", {xkv::Format(text, {Target->DisplayLabel()})});
}

}  // namespace

// ------------------------------------------------------------------ editors and labels

TXkBtnDBEdit* TfrmSingle::UserFieldEditor(const AnsiString& FieldName) const {
  // Gives nullptr if the component is missing or of another type, so callers must test the result.
  return dynamic_cast<TXkBtnDBEdit*>(FindComponent("ed" + FieldName));
}

void TfrmSingle::SetupUserFields() {
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  Variant labels;
  bool asked = false;
  // Counts only the numbers that have both an editor and a field. If just UDF03 and UDF07 are
  // there, they get the ranks 1 and 2, and default labels run without gaps.
  int rank = 1;
  for (int n = 1; n <= kUserFieldCount; ++n) {
    const AnsiString name = UserFieldName(n);
    auto* editor = dynamic_cast<TXkDBEdit*>(FindComponent("ed" + name));
    TField* field = dm->cdsMain->FindField(name);
    if (!editor || !field) continue;
    editor->SetDataSource(dm->dsMain);
    editor->SetDataField(name);
    field->SetVisible(false);
    auto* combo = dynamic_cast<TXkDBComboBox*>(FindComponent("cbo" + name));
    if (combo) {
      combo->SetDataSource(dm->dsMain);
      combo->SetDataField(name);
      // Keeps the bound combo box out of sight, left of the page's visible part.
      combo->SetLeft(-1000);
    }
    // The labels are fetched once, and only when the first usable user field turns up.
    if (!asked) {
      asked = true;
      Brokers->QueryByValidator("ADMMD", "03", xkv::VarArrayOf({Brokers->ServerParams->Values("M11_TABLE")}), labels);
    }
    ApplyUserFieldLabel(field, labels, rank++);
    editor->SetCaption(field->DisplayLabel());
    if (combo) combo->SetCaption(field->DisplayLabel());
  }
}

void TfrmSingle::ApplyUserFieldLabel(TField* Field, const Variant& Labels, int Rank) {
  if (Labels.IsArray()) {
    AnsiString codePage;
    GetUICodePage(codePage);
    // Column 0 holds the field name. Column 1 is the label for the Chinese code pages 950 and 936,
    // column 2 the label for the others.
    const int column = codePage == "950" || codePage == "936" ? 1 : 2;
    for (int i = Labels.LowBound(1); i <= Labels.HighBound(1); ++i) {
      const Variant& row = Labels[i];
      // Needs at least three columns, because column 2 may be read.
      if (!row.IsArray() || row.HighBound(1) - row.LowBound(1) < 2) continue;
      if (row[row.LowBound(1)].ToStr() != Field->FieldName()) continue;
      Field->SetDisplayLabel(row[row.LowBound(1) + column].ToStr());
      return;
    }
  }
  // Reached when no row names the field, or when the labels are no array. The rank is put into the
  // text, so rank 3 gives "自定义项3" with the default wording.
  const AnsiString text = GetPackageMessage(false, "TfrmSingle", "sUdfFieldDisplay", "自定义项%d");
  Field->SetDisplayLabel(xkv::Format(text, {Rank}));
}

void TfrmSingle::SetupUserFieldHints() {
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  TMT_Doc* format = GetFormatDocument();
  for (TField* field : dm->cdsMain->FieldList()) {
    if (!StartsWith(field->FieldName(), "UDF")) continue;
    TXkBtnDBEdit* editor = UserFieldEditor(field->FieldName());
    if (!editor) continue;
    AnsiString source;
    // Without a format document the source stays empty, and the field gets the hint for common
    // phrases.
    if (format) format->GetComponentProperty(editor->Name(), "DataSource", source);
    AnsiString hint;
    if (IsLookupSource(Setting(source))) {
      GetLangMsg("TfrmSingle", "sQuery", "%s查询", true, hint);
      hint = xkv::Format(hint, {editor->Caption()});
    } else {
      GetLangMsg("TfrmSingle", "sHINT_PHRASE", "常用语查询", true, hint);
    }
    editor->SetButtonHint(hint);
    editor->SetHint("[F2]" + editor->ButtonHint());
  }
}

// ------------------------------------------------------------------ F2 on user fields

void TfrmSingle::OpenF2Lookup(Word& Key, xkv::TWinControl* Control) {
  // The base class handles the key first; the user-field look-up then follows only for edits whose
  // name starts with "edUDF".
  TfrmBase::OpenF2Lookup(Key, Control);
  TdmSingle* dm = SingleModule();
  auto* editor = dynamic_cast<xkv::TDBEdit*>(Control);
  if (dm && editor && StartsWith(editor->Name(), "edUDF")) LookupUserField(dm->cdsMain, editor);
}

void TfrmSingle::LookupUserField(TDataSet* DataSet, xkv::TDBEdit* Editor) {
  TMT_Doc* format = GetFormatDocument();
  TField* field = DataSet ? DataSet->FindField(Editor->DataField()) : nullptr;
  if (!field) return;
  // The two LookupUserField methods differ only in where a setting is found. This one asks by the
  // editor's component name, the other by grid and field name, and RunUserFieldLookup does the
  // rest for both.
  RunUserFieldLookup(DataSet, field, [&](const char* Property) {
    AnsiString text;
    if (format) format->GetComponentProperty(Editor->Name(), Property, text);
    return Setting(text);
  });
}

void TfrmSingle::LookupUserField(TDataSet* DataSet, TField* Field, const AnsiString& GridName) {
  TMT_Doc* format = GetFormatDocument();
  if (!Field) return;
  RunUserFieldLookup(DataSet, Field, [&](const char* Property) {
    AnsiString text;
    if (format) format->GetFieldProperty(GridName, Field->FieldName(), Property, text);
    return Setting(text);
  });
}

void TfrmSingle::RunUserFieldLookup(TDataSet* DataSet, TField* Field,
                                    const std::function<AnsiString(const char*)>& SettingOf) {
  // Outside editing nothing is opened, so the look-up cannot turn browsing into a change.
  if (!IsEditing()) return;
  AnsiString chosen;
  if (IsLookupSource(SettingOf("DataSource"))) {
    AnsiString file = SettingOf("RefFileID"), part;
    CutHead(file, "-", part);
    Variant link;
    if (!Brokers->CheckByValidator("F2LINK", "01", xkv::VarArrayOf({"1", part, file}), link) || !link.IsArray()) return;
    // The look-up's parameters: the texts of the fields RefCondID names, as many as it takes.
    Variant values = xkv::VarArrayCreate({{0, kLookupValueCount - 1}});
    // Every place gets empty text first, so places without a field still hold a string.
    for (int i = 0; i < kLookupValueCount; ++i) values[i] = AnsiString();
    // Places keep their number: with "TA001,XX,TA003" and no field XX, places 0 and 2 are filled
    // and 1 stays empty. Names after the tenth are ignored.
    const std::vector<AnsiString> names = SplitNonEmpty(SettingOf("RefCondID"), ",");
    for (size_t i = 0; i < names.size() && i < static_cast<size_t>(kLookupValueCount); ++i)
      if (TField* source = DataSet->FindField(xkv::Trim(names[i]))) values[static_cast<int>(i)] = source->Text();
    Variant rows;
    Brokers->F2Lookup(link[link.LowBound(1)], link[link.LowBound(1) + 1], values, "", false, false, 0,
                      SettingOf("RefFieldID"), SettingOf("F2FieldID"), SettingOf("F2Field"), rows);
    // No row means no choice, and the field keeps its value.
    if (!rows.IsArray() || rows.HighBound(1) < rows.LowBound(1)) return;
    const Variant& row = rows[rows.LowBound(1)];
    if (!row.IsArray()) return;
    // Only the first row counts. Its columns are joined with commas, so "A01" and "Blue" give
    // "A01,Blue".
    for (int i = row.LowBound(1); i <= row.HighBound(1); ++i) {
      if (i > row.LowBound(1)) chosen += ',';
      chosen += row[i].ToStr();
    }
  } else {
    // The picker never answers an empty phrase: an empty answer is a cancel, which changes nothing.
    chosen = Brokers->PickPhrase(Field->Text());
    if (chosen.empty()) return;
  }
  // The dataset goes into edit state only once a value is chosen, so a cancelled look-up leaves
  // its state alone.
  if (!IsEditingState(DataSet)) DataSet->Edit();
  AssignFieldText(Field, chosen, true);
}

// ------------------------------------------------------------------ definitions

std::unique_ptr<TUDFFields> TfrmSingle::LoadUserFieldDefinitions(const AnsiString& ProgramID, const AnsiString& Area,
                                                                 const AnsiString& Related) {
  // Only the literals vary, and they go through Quoted. The order by TL011 is also the order in
  // which the definitions are worked through later.
  const AnsiString query = AnsiString(" SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON "
                                      "TK001 = TL001 AND TL010 = 'Y'  WHERE ") +
                           RelatedFilter(Related) + " AND TK003 = 'Y' AND TL005 = " + Quoted(Area) +
                           " AND TL003 = " + Quoted(ProgramID) + " ORDER BY TL011 ";
  const Variant rows = Brokers->CallServerFunction(
      "SimpleSql", xkv::VarArrayOf({query, "TL006,TL013,TL012", Brokers->DatabaseName, "N"}));
  // Never null: without rows the caller gets an empty set and can loop over it at once.
  auto fields = std::make_unique<TUDFFields>();
  if (!HasRows(rows)) return fields;
  for (int i = rows.LowBound(1); i <= rows.HighBound(1); ++i) {
    const Variant& row = rows[i];
    TUDFField* udf = fields->Add();
    udf->FieldName = xkv::Trim(row[row.LowBound(1)].ToStr());
    udf->QueryText = row[row.LowBound(1) + 1].ToStr();
    // TL012 lists the fields the value depends on, separated by ";". Their order is kept, since
    // QueryUserFieldData passes their values by position.
    for (const AnsiString& name : SplitNonEmpty(row[row.LowBound(1) + 2].ToStr(), ";")) {
      TUDFRelatedField* related = udf->RelatedFields->Add();
      related->FieldName = xkv::Trim(name);
      // Stays nullptr for a name that leads to no field of this form; QueryUserFieldData then
      // looks for the value by name.
      related->Field = FieldOfQualifiedName(related->FieldName);
    }
  }
  return fields;
}

TField* TfrmSingle::FieldOfQualifiedName(const AnsiString& Name) {
  // TABLE.FIELD, possibly followed by a further "." part: the field is what stands between the
  // first and the second ".".
  const size_t dot = Name.find('.');
  if (dot == AnsiString::npos) return nullptr;
  const size_t end = Name.find('.', dot + 1);
  // "TAB.COL.X" gives "COL", and "TAB.COL" gives the same because there is no second dot to stop
  // at.
  const AnsiString field = xkv::Trim(Name.substr(dot + 1, end == AnsiString::npos ? AnsiString::npos : end - dot - 1));
  return field.empty() ? nullptr : FieldOfTable(Name.substr(0, dot), field);
}

std::unique_ptr<TUDFFields> TfrmSingle::HookUserFieldChanges(const AnsiString& ProgramID, const AnsiString& Area) {
  // "Y" leaves out the definitions without dependencies, as there would be no field to hook for
  // them.
  std::unique_ptr<TUDFFields> fields = LoadUserFieldDefinitions(ProgramID, Area, "Y");
  const xkv::TFieldNotifyEvent hook = xkv::Bind(this, &TfrmSingle::UserFieldSourceChange);
  for (int i = 0; i < fields->Count(); ++i) {
    TUDFRelatedFields* related = fields->Items(i)->RelatedFields;
    for (int r = 0; r < related->Count(); ++r) {
      TField* field = related->Items(r)->Field;
      if (!field) continue;
      // A field several definitions name is hooked once; each item keeps the handler it had.
      auto [at, added] = hookedChanges_.emplace(field, field->OnChange);
      // Taken from the map and not from the field. For the second definition that names a field,
      // OnChange is already the form's own hook, and calling that as the old handler would never
      // end.
      related->Items(r)->OldOnChange = at->second;
      if (added) field->OnChange = hook;
    }
  }
  return fields;
}

// The field's former handler runs first, so the user fields are computed from what it leaves
// behind.
void TfrmSingle::UserFieldSourceChange(TField* Field) {
  auto at = hookedChanges_.find(Field);
  if (at != hookedChanges_.end() && at->second) at->second(Field);
  AssignUserFieldValues(Field);
}

// ------------------------------------------------------------------ values

void TfrmSingle::QueryUserFieldData(TUDFField* Definition, xkv::TStrings* Values, AnsiString& Value) {
  // Cleared first, so an answer without rows gives empty text.
  Value.clear();
  TUDFRelatedFields* related = Definition->RelatedFields;
  Variant params = xkv::VarArrayCreate({{0, related->Count() - 1}});
  for (int r = 0; r < related->Count(); ++r) {
    TUDFRelatedField* item = related->Items(r);
    // The field on the form comes first, then the entry of that name in Values, then empty text.
    // The place in params follows the place in the definition.
    params[r] = item->Field ? item->Field->Text() : Values ? Values->Values(item->FieldName) : AnsiString();
  }
  const Variant reply = Brokers->CallServerFunction(
      "QueryUDFData", xkv::VarArrayOf({Definition->QueryText, AnsiString(), Brokers->DatabaseName, "N", params}));
  if (!HasRows(reply)) return;
  const Variant& row = reply[reply.LowBound(1)];
  if (HasRows(row)) Value = row[row.LowBound(1)].ToStr();
}

void TfrmSingle::AssignUserFieldValues(TField* Field) {
  TdmSingle* dm = SingleModule();
  // Only changes in the main dataset count; a field of another dataset is ignored here.
  if (dm && Field && Field->DataSet() == dm->cdsMain) RecomputeUserFields(UserFields.get(), Field);
}

void TfrmSingle::RecomputeUserFields(TUDFFields* Definitions, TField* Field) {
  if (!Definitions || Definitions->Count() == 0) return;
  TDataSet* dataSet = Field->DataSet();
  // A change made here may reach this handler again through a field that depends on the one just
  // written; a field already written in this change (or the one that started it) is not written
  // again, so definitions that name each other stop.
  const bool outermost = udfChain_.empty();
  if (outermost) udfChain_.push_back(Field);
  bool reported = false;
  try {
    for (int i = 0; i < Definitions->Count(); ++i) {
      TUDFField* udf = Definitions->Items(i);
      // Definitions that do not depend on the changed field are passed over without a server call.
      if (!udf->RelatedFields->FindByField(Field)) continue;
      TField* target = dataSet->FindField(udf->FieldName);
      if (!target || std::find(udfChain_.begin(), udfChain_.end(), target) != udfChain_.end()) continue;
      // Entered before the value is written, because the write itself can bring about the nested
      // call that must see it.
      udfChain_.push_back(target);
      try {
        AnsiString value;
        QueryUserFieldData(udf, nullptr, value);
        AssignFieldText(target, value, true);
      } catch (const xkv::EAbort&) {
        // A silent abort ends the whole run, while other errors are reported and the next
        // definition is tried.
        throw;
      } catch (const xkv::Exception&) {
        ReportUserFieldError(Brokers, target, reported);
      }
    }
  } catch (...) {
    // Only the outermost call clears the chain. A nested call that did so would lift the guard
    // while its caller is still writing.
    if (outermost) udfChain_.clear();
    throw;
  }
  if (outermost) udfChain_.clear();
}

void TfrmSingle::RefreshUserFieldValues(const AnsiString& ProgramID, const AnsiString& Area, TDataSet* DataSet,
                                        const Variant& SourceKeys) {
  const AnsiString query = " SELECT TJ003,TJ005 FROM ADMTJ ADMTJ  WHERE TJ002 = " + Quoted(Area) +
                           " AND TJ001 = " + Quoted(ProgramID);
  const Variant links =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, "TJ003,TJ005", Brokers->DatabaseName, "N"}));
  xkv::TStringList values;
  if (HasRows(links) && SourceKeys.IsArray()) {
    for (int k = 0; k <= links.HighBound(1) - links.LowBound(1); ++k) {
      const Variant& row = links[links.LowBound(1) + k];
      const int key = SourceKeys.LowBound(1) + k;
      // Link row k belongs to element k of SourceKeys, each counted from its own low bound. Rows
      // beyond the last key get empty text.
      const AnsiString value = key <= SourceKeys.HighBound(1) ? SourceKeys[key].ToStr() : AnsiString();
      // The name must equal the related field's full name, since it is looked up by that. TJ003
      // "A", TJ005 "B" and the key "7" give "other.AB=7".
      values.Add("other." + xkv::Trim(row[row.LowBound(1)].ToStr()) + xkv::Trim(row[row.LowBound(1) + 1].ToStr()) +
                 "=" + value);
    }
  }
  // "All" also brings in the definitions without dependencies, which a change of a field never
  // recomputes.
  std::unique_ptr<TUDFFields> fields = LoadUserFieldDefinitions(ProgramID, Area, "All");
  bool reported = false;
  for (int i = 0; i < fields->Count(); ++i) {
    TUDFField* udf = fields->Items(i);
    TField* target = DataSet->FindField(udf->FieldName);
    if (!target) continue;
    try {
      AnsiString value;
      // The values from the copy links are used only for related names that have no field on the
      // form.
      QueryUserFieldData(udf, &values, value);
      AssignFieldText(target, value, true);
    } catch (const xkv::EAbort&) {
      // Same rule as in RecomputeUserFields: an abort ends the refresh, while another error is
      // told once and the loop goes on.
      throw;
    } catch (const xkv::Exception&) {
      ReportUserFieldError(Brokers, target, reported);
    }
  }
}

}  // namespace vorn
