// Colour conditions: the colour-manager XML, colour texts and cell colours.
#include "framework/data/libColormanage.h"

#include "framework/services/PropUtils.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

namespace {

// A colour text's numbers; EConvertError for one that is no number.
Integer ColorNumber(const AnsiString& text) { return StrToInt(Trim(text)); }

// A control normally showing a plain editable background takes the colour text's background.
bool PlainBackground(Integer color) { return color == clWhite || color == clWindow || color == clHighlightText; }

bool IsGrid(const TComponent* control) { return dynamic_cast<const TFDBGrid*>(control) != nullptr; }

AnsiString Attribute(const TXmlNode& node, const AnsiString& name) { return node.GetAttribute(name).AsString(); }

}  // namespace

// ---------------------------------------------------------------- free routines

TColor InvertColor(TColor color) {
  // Each channel is mirrored on its own: red, RGB(255, 0, 0), becomes RGB(0, 255, 255).
  return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

// In "bkcolor=255;colorx=0;bold=Y" the key "colorx" gives "0": the value runs to the next ';' or
// to the end of the text. A missing key, an empty value and a lone apostrophe all give ''. The key
// is found by plain text search, so a new key must not be the ending of another one.
AnsiString SpecValue(const AnsiString& spec, const AnsiString& key) {
  size_t at = spec.find(key + "=");
  if (at == AnsiString::npos) return {};
  size_t start = at + key.size() + 1;
  size_t end = spec.find(';', start);
  AnsiString value = spec.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
  return value == "'" ? AnsiString() : value;
}

// Clients get white for a nil control or one without a Color property, so a colour returned here
// does not prove that the property can be set.
Integer GetControlColor(TComponent* control) {
  if (!control || !HasProperty(control, "Color")) return clWhite;
  return static_cast<Integer>(GetOrdProp(control, "Color"));
}

// The font still belongs to the control; nil tells the caller that there is nothing to style.
TFont* GetControlFont(TComponent* control) {
  if (!control || !HasProperty(control, "Font")) return nullptr;
  return dynamic_cast<TFont*>(GetObjectProp(control, "Font"));
}

// Has no check of its own: callers test for the Color property first.
void SetControlColor(TComponent* control, Integer color) { SetOrdProp(control, "Color", color); }

// Only colour and style are carried over; the control keeps its own font name and size.
void CopyFontLook(TComponent* control, TFont* font) {
  TFont* own = GetControlFont(control);
  if (!own || !font) return;
  own->SetColor(font->Color());
  own->SetStyle(font->Style());
}

// ---------------------------------------------------------------- conditions

XKV_DEFINE_CLASS(TColorCondition, TCollectionItem)
XKV_DEFINE_CLASS(TColorConditions, TCollection)

void TColorCondition::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TColorCondition*>(source);
  if (!other) return inherited::Assign(source);
  Value = other->Value;
  Colorx = other->Colorx;
  Bkcolor = other->Bkcolor;
  Msg = other->Msg;
  FilterChecked = other->FilterChecked;
}

// ---------------------------------------------------------------- components

XKV_DEFINE_CLASS(TColorComponent, TCollectionItem)

TColorComponent::TColorComponent(TCollection* collection)
    : TCollectionItem(collection), Conditions(New<TColorConditions>()), SavedFont(New<TFont>()) {}

// Control is only referenced, as it was found on the form, and is not freed here.
TColorComponent::~TColorComponent() {
  Conditions->Free();
  SavedFont->Free();
}

// Has to run before ApplySpec, which judges by SavedColor whether the control may take a
// background.
void TColorComponent::SaveControlLook() {
  if (TFont* font = GetControlFont(Control)) SavedFont->Assign(font);
  SavedColor = GetControlColor(Control);
}

void TColorComponent::RestoreControlLook() {
  CopyFontLook(Control, SavedFont);
  // The saved colour may be just the white default of a control without the property, hence the
  // test.
  if (HasProperty(Control, "Color")) SetControlColor(Control, SavedColor);
}

// Colours a control that has both a Font and a Color property; others stay untouched. An empty
// spec clears the font style but leaves the colours as they are, so colours of an earlier record
// go only through RestoreControlLook.
void TColorComponent::ApplySpec(const AnsiString& spec) {
  TFont* font = GetControlFont(Control);
  if (!font || !HasProperty(Control, "Color")) return;
  font->SetStyle(TFontStyles{});
  try {
    AnsiString background = SpecValue(spec, "bkcolor");
    // The saved colour is tested, not the present one: once a spec has painted the control, its
    // present colour may no longer count as plain and the next record's background would be
    // refused.
    if (!background.empty() && PlainBackground(SavedColor)) SetControlColor(Control, ColorNumber(background));
    AnsiString foreground = SpecValue(spec, "colorx");
    if (!foreground.empty()) {
      font->SetColor(ColorNumber(foreground));
      // Text in the colour of its background would vanish. With bkcolor=255 and colorx=255 the
      // font becomes 16776960. This needs the background to be set before the foreground.
      if (GetControlColor(Control) == font->Color()) font->SetColor(InvertColor(font->Color()));
    }
    TFontStyles style;
    if (SpecValue(spec, "bold") == "Y") style.Include(fsBold);
    if (SpecValue(spec, "italic") == "Y") style.Include(fsItalic);
    font->SetStyle(style);
  } catch (const EConvertError&) {
    // A colour text that is no number: a plain look that stays readable.
    SetControlColor(Control, clWhite);
    font->SetStyle(TFontStyles{});
    font->SetColor(clWindowText);
  }
}

// ---------------------------------------------------------------- the collection

XKV_DEFINE_CLASS(TColorComponents, TCollection)

TColorComponents::TColorComponents(TComponent* form)
    : TCollection(&TCollection::Factory<TColorComponent>), form_(form) {}

// The caller owns the returned collection. Any failure, be it unreadable XML or an empty document,
// surfaces as EConvertError with kColorXmlError.
TColorComponents* TColorComponents::CreateFromXml(TComponent* form, const AnsiString& area, const AnsiString& xml) {
  TColorComponents* result = New<TColorComponents>(form);
  try {
    TXmlDocument doc = LoadXmlText(xml);
    if (!doc.DocumentElement()) throw EConvertError(kColorXmlError);
    for (const TXmlNode& node : doc.SelectNodes("//colormanager/" + area + "/component[@enable='Y']")) {
      TColorComponent* item = result->Add();
      item->Name = Attribute(node, "name");
      // In area "body" the name "gdBody1" means the whole grid, and any other name means a column
      // of that grid, kept in FieldName. In other areas the name is that of the control itself. An
      // empty FieldName thus marks a whole control.
      bool wholeControl = area != "body" || item->Name == "gdBody1";
      item->Control = form ? form->FindComponent(wholeControl ? item->Name : AnsiString("gdBody1")) : nullptr;
      if (!wholeControl) item->FieldName = item->Name;
      for (const TXmlNode& child : node.SelectNodes("condition")) {
        TColorCondition* condition = item->Conditions->Add();
        condition->Value = Attribute(child, "value");
        condition->Colorx = Attribute(child, "colorx");
        condition->Bkcolor = Attribute(child, "bkcolor");
        condition->Msg = child.GetAttribute("msg").ToStr();
      }
    }
  } catch (const Exception&) {
    // The half-built collection has no other owner yet.
    result->Free();
    throw EConvertError(kColorXmlError);
  }
  return result;
}

// Entries whose control was not found on the form never match; an empty fieldName finds the entry
// for the whole control.
TColorComponent* TColorComponents::Find(const AnsiString& componentName, const AnsiString& fieldName) const {
  for (int i = 0; i < Count(); ++i) {
    TColorComponent* item = Items(i);
    if (item->Control && item->Control->Name() == componentName && item->FieldName == fieldName) return item;
  }
  return nullptr;
}

TColorComponent* TColorComponents::FindByFieldName(const AnsiString& fieldName) const {
  if (fieldName.empty()) return nullptr;  // a field without a component name is no body column
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->FieldName == fieldName) return Items(i);
  return nullptr;
}

// Grids are left out here, in RestoreAll and in ApplyHeadColors because DrawGridCellColors colours
// them cell by cell.
void TColorComponents::SaveAll() {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Control && !IsGrid(Items(i)->Control)) Items(i)->SaveControlLook();
}

void TColorComponents::RestoreAll() {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Control && !IsGrid(Items(i)->Control)) Items(i)->RestoreControlLook();
}

void TColorComponents::ApplyHeadColors(TDataSet* colorDataSet) {
  for (int i = 0; i < Count(); ++i) {
    TColorComponent* item = Items(i);
    if (!item->Control || IsGrid(item->Control)) continue;
    // The current record of colorDataSet holds one spec per control, in a field named like the
    // control.
    item->ApplySpec(colorDataSet->FieldByName(item->Control->Name())->AsString());
  }
}

// Works out the look of one cell. An entry that fails turns the result false, but the remaining
// entries are still tried.
bool TColorComponents::DrawGridCellColors(TFDBGrid* grid, TField* field, TBrush* brush, TFont* font,
                                          TDataSet* colorDataSet, const Variant& keyValues,
                                          const AnsiString& keyFields) {
  bool result = true;
  for (int i = 0; i < Count(); ++i) {
    TColorComponent* item = Items(i);
    if (!grid || item->Control != grid) continue;
    try {
      bool column = !item->FieldName.empty() && field && item->FieldName == field->Name();
      // The row's spec gives way to a column with an entry of its own, so such a cell is not
      // coloured twice.
      bool wholeRow = item->FieldName.empty() && colorDataSet->FindField(grid->Name()) &&
                      !(field && FindByFieldName(field->Name()));
      if (!column && !wholeRow) continue;
      // Locate expects field names separated by semicolons, so "A,B" becomes "A;B". It also moves
      // colorDataSet to the row being drawn; a row without colour data keeps its look.
      if (!colorDataSet->Locate(ReplaceAll(keyFields, ",", ";", false), keyValues)) continue;
      AnsiString spec = colorDataSet->FieldByName(column ? item->FieldName : grid->Name())->AsString();
      if (spec.empty()) continue;
      TFont* canvasFont = grid->Canvas()->Font();
      AnsiString background = SpecValue(spec, "bkcolor"), foreground = SpecValue(spec, "colorx");
      if (!background.empty()) brush->SetColor(ColorNumber(background));
      if (!foreground.empty()) canvasFont->SetColor(ColorNumber(foreground));
      // Bold and italic are added to the style the canvas already has; unlike ApplySpec, nothing
      // is cleared first.
      TFontStyles style = canvasFont->Style();
      if (SpecValue(spec, "bold") == "Y") style.Include(fsBold);
      if (SpecValue(spec, "italic") == "Y") style.Include(fsItalic);
      canvasFont->SetStyle(style);
      if (brush->Color() == font->Color()) font->SetColor(InvertColor(font->Color()));
    } catch (const Exception&) {
      result = false;
    }
  }
  return result;
}

}  // namespace vorn
