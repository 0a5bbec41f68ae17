// Colour management of a document form: the colour-managed components of one area of the form and
// their colour conditions, read from the colour-manager XML; the normal look of header controls saved
// and restored; colour texts ("bkcolor=255;colorx=16777215;bold=Y") applied to controls; and the
// colours of grid cells taken from a colour data set located on the cell's record.
#pragma once

#include "framework/controls/FDBGrid.h"
#include "platform/classes/Collection.h"
#include "platform/db/DataSet.h"

namespace vorn {

using xkv::Integer;

// The message of a colour-manager XML that cannot be read.
inline constexpr char kColorXmlError[] = "颜色管理xml格式错误";

class TColorCondition : public xkv::TCollectionItem {
  XKV_CLASS(TColorCondition, xkv::TCollectionItem)
public:
  explicit TColorCondition(xkv::TCollection* collection) : TCollectionItem(collection) {}
  // From another condition: its five values; anything else as the inherited assignment.
  void Assign(xkv::TPersistent* source) override;

  AnsiString Value;    // the SQL condition of the colour filter
  AnsiString Colorx;   // font colour text
  AnsiString Bkcolor;  // background colour text
  AnsiString Msg;      // the caption of the condition in the colour filter
  bool FilterChecked = false;
};

class TColorConditions : public xkv::TCollection {
  XKV_CLASS(TColorConditions, xkv::TCollection)
public:
  TColorConditions() : TCollection(&TCollection::Factory<TColorCondition>) {}
  TColorCondition* Add() { return static_cast<TColorCondition*>(TCollection::Add()); }
  TColorCondition* Items(int index) const { return static_cast<TColorCondition*>(TCollection::Items(index)); }
};

class TColorComponent : public xkv::TCollectionItem {
  XKV_CLASS(TColorComponent, xkv::TCollectionItem)
public:
  explicit TColorComponent(xkv::TCollection* collection);
  ~TColorComponent() override;

  // Keeps the control's font and background as its normal look.
  void SaveControlLook();
  // Gives the control its normal look back: font colour and style, background.
  void RestoreControlLook();
  // Applies a colour text to the control (only to one with a published Color and a font).
  void ApplySpec(const AnsiString& spec);

  xkv::TComponent* Control = nullptr;  // nil when the form has no component of that name
  TColorConditions* Conditions;
  AnsiString Name;
  xkv::TFont* SavedFont;
  Integer SavedColor = 0;
  AnsiString FieldName;  // the detail field's component name of a body column entry, else ''
};

class TColorComponents : public xkv::TCollection {
  XKV_CLASS(TColorComponents, xkv::TCollection)
public:
  explicit TColorComponents(xkv::TComponent* form);
  // The collection of one area ("head" or "body") of the colour-manager XML. EConvertError with the
  // message kColorXmlError for a text that does not load or a condition that lacks an attribute.
  static TColorComponents* CreateFromXml(xkv::TComponent* form, const AnsiString& area, const AnsiString& xml);

  xkv::TComponent* Form() const { return form_; }
  TColorComponent* Items(int index) const { return static_cast<TColorComponent*>(TCollection::Items(index)); }
  TColorComponent* Add() { return static_cast<TColorComponent*>(TCollection::Add()); }
  // The first item whose control has this name and whose field name is FieldName; nil.
  TColorComponent* Find(const AnsiString& componentName, const AnsiString& fieldName) const;
  // The item of a body column by its field's component name; nil for an empty name.
  TColorComponent* FindByFieldName(const AnsiString& fieldName) const;
  // Save and restore the look of every control that is not a grid.
  void SaveAll();
  void RestoreAll();
  // The colour text of the colour data set's field named after each item's control, applied to it
  // (grids excepted: their colours are per cell). A missing field raises at that item.
  void ApplyHeadColors(xkv::TDataSet* colorDataSet);
  // Colours of one cell of a grid from the colour data set located on the cell's record (KeyFields a
  // comma list, KeyValues one value or an array); false when an item failed.
  bool DrawGridCellColors(TFDBGrid* grid, xkv::TField* field, xkv::TBrush* brush, xkv::TFont* font,
                          xkv::TDataSet* colorDataSet, const xkv::Variant& keyValues, const AnsiString& keyFields);

private:
  xkv::TComponent* form_;
};

// Red, green and blue each replaced by 255 minus itself.
TColor InvertColor(TColor color);
// The value of Key in a colour text; '' when missing (a single "'" counts as '').
AnsiString SpecValue(const AnsiString& spec, const AnsiString& key);
// The published Color as a number; white when the control has none.
Integer GetControlColor(xkv::TComponent* control);
// The published Font when it is a TFont, else nil.
xkv::TFont* GetControlFont(xkv::TComponent* control);
void SetControlColor(xkv::TComponent* control, Integer color);
// The control's font takes the colour and style of Font.
void CopyFontLook(xkv::TComponent* control, xkv::TFont* font);

}  // namespace vorn
