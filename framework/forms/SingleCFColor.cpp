// The single-table form's colour conditions: the program's colour-manager settings, the colour menu of
// the browse grid's conditions with its owner-drawn items, the colour filter that narrows the browse
// grid within the user's last query, the colour data of the master's rows, and the cell colours and
// condition hints of the browse grid.
#include "framework/data/AppServerIntf.h"
#include "framework/data/KnlBase.h"
#include "framework/forms/SingleCF.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// Turns a stored XML text into a ColorComponents object and lets the browse grid's conditions in
// it feed the menu, the filter and the painting. SetupColorManagement has to run first: it loads
// the text, builds the components, then the menu and the filter dialog. A choice in the menu or
// the dialog marks conditions as FilterChecked, and ApplyColorFilter turns the marks into a where
// clause. Painting and hints read cdsMainColor instead, so they do nothing until one of the
// OpenColorData methods has opened it. IsColorManage switches colour data, painting and hints off
// together, while LastWhere keeps the user's own condition apart from the colour filter.
constexpr char kGridComponent[] = "gdHead";
constexpr char kColorFilterError[] = "颜色筛选出错！！";

// Makes a text into an SQL literal. Inner quotes are doubled so that they cannot end the literal
// early: X'1 becomes 'X''1'.
AnsiString Quoted(const AnsiString& Text) {
  const AnsiString doubled = ReplaceAll(Text, "'", "''", false);
  return "'" + doubled + "'";
}

// Every "$$" outside quoted literals becomes the database prefix "DB..": a condition that compares
// with a text holding "$$" keeps it.
AnsiString ResolveDatabasePrefix(const AnsiString& Text, const AnsiString& Database) {
  // With Database "D1", the text $$T where A='$$' becomes D1..T where A='$$'. A doubled quote
  // inside a literal flips the flag twice, so the state is right again after it.
  AnsiString out;
  bool quoted = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\'') quoted = !quoted;
    if (!quoted && Text.compare(i, 2, "$$") == 0) {
      out += Database + "..";
      // Steps over the second "$" of the pair, which would otherwise be copied to the output.
      ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// Key values go into the condition bare for numeric fields and as quoted literals otherwise.
bool IsBareKeyType(xkv::TFieldType Type) {
  return Type == xkv::ftSmallint || Type == xkv::ftInteger || Type == xkv::ftWord || Type == xkv::ftFloat;
}

// Color is written only on success. On a blank or non-numeric text it keeps its old value, so
// callers must supply their own default when this returns false.
bool ColorOf(const AnsiString& Text, xkv::TColor& Color) {
  Integer value = 0;
  if (!xkv::TryStrToInt(xkv::Trim(Text), value)) return false;
  Color = static_cast<xkv::TColor>(value);
  return true;
}

}  // namespace

// ------------------------------------------------------------------ settings and set-up

void TfrmSingle::LoadColorSettings(AnsiString& Xml) {
  const AnsiString program = xkv::UpperCase(TSingleFormLink::ExtractProgramID());
  const AnsiString query = "SELECT NH003 FROM $$ADMNH WHERE NH001 = " + Quoted(program);
  const Variant rows =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, "NH003", Brokers->DatabaseName, "N"}));
  // Cleared before the checks, so a program without a settings row yields an empty text and not
  // what the caller passed in. Only the first column of the first row is read.
  Xml.clear();
  if (!rows.IsArray() || rows.HighBound(1) < rows.LowBound(1)) return;
  const Variant& row = rows[rows.LowBound(1)];
  if (row.IsArray() && row.HighBound(1) >= row.LowBound(1)) Xml = row[row.LowBound(1)].ToStr();
}

void TfrmSingle::CreateColorComponents(const AnsiString& Settings) {
  if (ColorComponents) ColorComponents->Free();
  // Reset between freeing and creating: if CreateFromXml throws, the member is null and not a
  // pointer to the freed object.
  ColorComponents = nullptr;
  ColorComponents = TColorComponents::CreateFromXml(this, "head", Settings);
}

// Null means that there are no components or that none is named gdHead, and callers must check for
// it. Fetch the pointer anew for each use and do not store it, because CreateColorComponents frees
// the object through which it was reached.
TColorConditions* TfrmSingle::HeadGridConditions() const {
  if (!ColorComponents) return nullptr;
  for (int i = 0; i < ColorComponents->Count(); ++i)
    if (ColorComponents->Items(i)->Name == kGridComponent) return ColorComponents->Items(i)->Conditions;
  return nullptr;
}

void TfrmSingle::SetupColorManagement() {
  if (IsColorManage) {
    AnsiString settings;
    LoadColorSettings(settings);
    CreateColorComponents(settings);
    BuildColorConditionMenu();
    // The dialog is created once and kept when the set-up runs again. btnColorQueryClick therefore
    // hands it the current conditions at every run.
    if (TColorConditions* conditions = HeadGridConditions(); conditions && !ColorFilterForm)
      ColorFilterForm = CreateColorFilterDialog(this, conditions);
  }
  // Stands outside the block above so that the button is also hidden when colour management is
  // off. Without conditions for the grid there is no dialog, and the button stays hidden then too.
  ColorQueryButton->SetVisible(IsColorManage && btnQuery->Visible() && ColorFilterForm);
}

void TfrmSingle::FinishColorManagementShow() {
  // Pairs with RestoreAll in DropColorManagement, which relies on this save having been made.
  if (ColorComponents) ColorComponents->SaveAll();
  if (StartedWithCondition)
    if (TdmSingle* dm = SingleModule()) dm->RefreshHeadColors();
}

void TfrmSingle::DropColorManagement() {
  // The components are restored but not freed, so HeadGridConditions still finds its conditions
  // after colour management has been dropped.
  if (ColorComponents) ColorComponents->RestoreAll();
  ColorQueryButton->SetVisible(false);
  IsColorManage = false;
  LayoutToolBar(ToolBar1);
}

// ------------------------------------------------------------------ the colour menu

bool TfrmSingle::BuildColorConditionMenu() {
  TColorConditions* conditions = HeadGridConditions();
  // Without conditions the method leaves before Clear, so the menu keeps whatever items it had.
  if (!conditions || conditions->Count() == 0) return false;
  pmColorCondition->Items()->Clear();
  pmColorCondition->SetOwnerDraw(true);
  // One item is added per condition, in the same order and into an emptied menu. The position of
  // an item is thus the index of its condition, and both the drawing and the selection handler
  // depend on that. Adding a separator or sorting the items would pair them with the wrong
  // conditions.
  for (int i = 0; i < conditions->Count(); ++i) {
    Variant caption(conditions->Items(i)->Msg);
    // The source is passed as a copy because caption is also the variable that receives the
    // result.
    ConvertForDisplay(Variant(caption), caption);
    auto* item = xkv::New<xkv::TMenuItem>(this);
    item->SetName("mnuColor" + xkv::IntToStr(i));
    item->SetCaption(caption.ToStr());
    item->OnClick = xkv::Bind(this, &TfrmSingle::SelectColorCondition);
    item->OnDrawItem = xkv::Bind(this, &TfrmSingle::DrawColorConditionItem);
    pmColorCondition->Items()->Add(item);
  }
  return true;
}

void TfrmSingle::DrawColorConditionItem(xkv::TObject* Sender, xkv::TCanvas* Canvas, xkv::TRect Rect, bool Selected) {
  auto* item = dynamic_cast<xkv::TMenuItem*>(Sender);
  TColorConditions* conditions = HeadGridConditions();
  if (!item || !conditions || item->MenuIndex() >= conditions->Count()) return;
  TColorCondition* condition = conditions->Items(item->MenuIndex());
  xkv::TColor color = xkv::clBlack;
  // An unreadable text colour falls back to black, while an empty one leaves the canvas font as it
  // is.
  if (!condition->Colorx.empty()) Canvas->Font()->SetColor(ColorOf(condition->Colorx, color) ? color : xkv::clBlack);
  // The highlight of the selected item wins over the condition's own background. An empty or
  // unreadable background gives the normal menu colour.
  if (Selected) color = xkv::clHighlight;
  else if (condition->Bkcolor.empty() || !ColorOf(condition->Bkcolor, color)) color = xkv::clMenu;
  Canvas->Brush()->SetColor(color);
  Canvas->FillRect(Rect);
  Canvas->DrawText(condition->Msg, Rect, xkv::DT_CENTER | xkv::DT_VCENTER | xkv::DT_SINGLELINE);
}

void TfrmSingle::SelectColorCondition(xkv::TObject* Item) {
  auto* item = dynamic_cast<xkv::TMenuItem*>(Item);
  TColorConditions* conditions = HeadGridConditions();
  if (!item || !conditions) return;
  // Checks the chosen condition and unchecks the others, so a choice from the menu replaces an
  // earlier filter and does not add to it.
  for (int i = 0; i < conditions->Count(); ++i) conditions->Items(i)->FilterChecked = i == item->MenuIndex();
  ApplyColorFilter();
}

void TfrmSingle::btnColorQueryClick(xkv::TObject*) {
  if (!ColorFilterForm) return;
  if (!ColorFilterForm->ExecuteColorFilter(IsColorManage, HeadGridConditions())) return;
  // Must come before the filter is applied: dropping turns IsColorManage off, and the query that
  // follows then runs with colour management already off.
  if (ColorComponents && !ColorFilterForm->GetColorFilterEnabled()) DropColorManagement();
  ApplyColorFilter();
}

// ------------------------------------------------------------------ the colour filter

void TfrmSingle::ApplyColorFilter() {
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  AnsiString where;
  if (TColorConditions* conditions = HeadGridConditions())
    for (int i = 0; i < conditions->Count(); ++i)
      if (conditions->Items(i)->FilterChecked)
        where += (where.empty() ? "" : "or ") + (" ( " + conditions->Items(i)->Value + " ) ");
  const AnsiString last = xkv::Trim(LastWhere);
  // With nothing checked, the user's last condition is run alone, which removes the colour filter.
  // Otherwise the two are joined in parentheses, since "and" binds tighter than "or": A=1 with the
  // checked conditions B=2 and C=3 gives (A=1) and ( ( B=2 ) or ( C=3 ) ). The join is skipped
  // when the colour condition already contains the last one.
  if (where.empty()) where = LastWhere;
  else if (!last.empty() && where.find(last) == AnsiString::npos) where = "(" + LastWhere + ") and (" + where + ")";
  where = ResolveDatabasePrefix(where, DatabaseName);
  {
    TCursorScope hourglass(xkv::crHourGlass);
    if (SqlType == 0 && QBEForm) SetTopRow(dm->AppServer, QBEForm->GetRecordLimit());
    // LastWhere must go on holding the user's condition without the colour part. It is put back
    // after each open, so that the next colour choice narrows the user's query and not the
    // previous colour's result.
    const AnsiString saved = LastWhere;
    try {
      OpenQuery(dm->cdsMain, where, LastOrder);
      LastWhere = saved;
    } catch (const xkv::Exception&) {
      // Also the silent abort of a query whose failure has been shown already.
      LastWhere = saved;
      Brokers->ShowMsg("E", "000032", {AnsiString(kColorFilterError)});
      try {
        // Runs the user's own condition again, so that the grid is not left with the failed colour
        // query.
        OpenQuery(dm->cdsMain, saved, LastOrder);
      } catch (const xkv::EAbort&) {
        // A silent abort is passed on without a second message, and the change to browse state and
        // page below is then skipped.
        throw;
      } catch (const xkv::Exception& e) {
        ShowQueryError(e);
      }
      LastWhere = saved;
    }
    SetEditState(esBrowse);
  }
  ActivateBrowsePage();
}

// ------------------------------------------------------------------ colour data

bool TfrmSingle::OpenColorData(const AnsiString& Where, const AnsiString& Order) {
  // A false result covers both colour management being off and a failed open. The exception goes
  // no further, so the caller can carry on without colours.
  TdmSingle* dm = SingleModule();
  if (!dm || !IsColorManage) return false;
  try {
    OpenWithCondition(dm->cdsMainColor, Where, Order);
    AfterColorDataOpen();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Opens the colour data for the master's current record alone by matching its key fields. An
// integer key of 12 and a text key of X'1 give two comparisons, =12 and ='X''1', joined by "and".
// Key names that cdsMain does not have are left out.
bool TfrmSingle::OpenColorDataForCurrent() {
  TdmSingle* dm = SingleModule();
  if (!dm || !IsColorManage) return false;
  const AnsiString table = Brokers->ServerParams->Values("M11_TABLE");
  AnsiString where;
  for (const AnsiString& name : SplitNonEmpty(dm->KeyFields, ",")) {
    TField* field = dm->cdsMain->FindField(name);
    if (!field) continue;
    AnsiString qualified;
    QualifyFieldName(table, field->FieldName(), qualified);
    const AnsiString value = IsBareKeyType(field->DataType()) ? field->AsString() : Quoted(field->AsString());
    where += (where.empty() ? "" : " and ") + qualified + "=" + value;
  }
  try {
    OpenWithCondition(dm->cdsMainColor, where, "");
    AfterColorDataOpen();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ------------------------------------------------------------------ the browse grid

void TfrmSingle::DrawColorCells(TField* Field, xkv::TFont* Font, xkv::TBrush* Brush) {
  TdmSingle* dm = SingleModule();
  // Runs for every painted cell, so the cheap checks come first. Colours appear only in browse
  // state and with the colour data open.
  if (!dm || !ColorComponents || !IsColorManage || !dm->cdsMainColor->Active() || EditState != esBrowse) return;
  ColorComponents->DrawGridCellColors(gdHead, Field, Brush, Font, dm->cdsMainColor, TSingleFormLink::GetKeyValues(),
                                      dm->KeyFields);
}

void TfrmSingle::ShowColorHint(int X, int Y) {
  TdmSingle* dm = SingleModule();
  // Another hint of the grid (a link cell's) stands; the colour hint follows the pointer.
  if (!dm || (!gdHead->Hint().empty() && gdHead->Hint() != colorHint_)) return;
  xkv::TClientDataSet* colors = dm->cdsMainColor;
  if (!IsColorManage || !colors->Active() || !colors->FindField(kGridComponent)) return;
  const xkv::TGridCoord cell = gdHead->CellAt(X, Y);
  xkv::TDataLink* link = gdHead->DataLink();
  // Turns the grid row into a record index of the data link: with a title offset of 1, row 3 is
  // record 2. A pointer over the title gives a negative index, and the hint is cleared.
  const int record = cell.Y - gdHead->TitleOffset();
  AnsiString hint;
  if (cell.Y >= 0 && record >= 0 && link->Active() && record < link->RecordCount()) {
    const int saved = link->ActiveRecord();
    // The link is moved to the row under the pointer just long enough to read that row's key
    // values, then set back so that the user's current record does not change.
    link->SetActiveRecord(record);
    const Variant keys = TSingleFormLink::GetKeyValues();
    link->SetActiveRecord(saved);
    // Locate takes field names separated by semicolons, while KeyFields uses commas: "A,B" becomes
    // "A;B".
    if (colors->Locate(ReplaceAll(dm->KeyFields, ",", ";", false), keys)) {
      Variant text(SpecValue(colors->FieldByName(kGridComponent)->AsString(), "msg"));
      ConvertForDisplay(Variant(text), text);
      hint = text.ToStr();
    }
  }
  // Remembered so that the next call can tell its own hint, which it may replace, from one set
  // elsewhere, which it must leave alone.
  colorHint_ = hint;
  gdHead->SetHint(hint);
  if (!hint.empty()) gdHead->SetShowHint(true);
}

}  // namespace vorn
