// Captioned edits: a data edit, a data edit with a look-up button and a plain combo box, each
// owning a caption label ("EditLabel") that it keeps beside itself.
#pragma once

#include "framework/controls/GSpdBtn.h"
#include "platform/dbctrls/DBCtrls.h"

namespace vorn {

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// The caption label of an edit: created with the edit, owned by it, placed beside it, and given the
// edit's parent, visibility and enabled state.
class TEditLabelPart {
public:
  void Create(xkv::TWinControl* edit);
  xkv::TLabel* Label() const { return label_; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& v);
  TLabelPosition Position() const { return position_; }
  // Stored only while the label exists.
  void SetPosition(TLabelPosition v);
  int Spacing() const { return spacing_; }
  // A negative spacing is ignored.
  void SetSpacing(int v);
  // Places the label at the stored position beside the edit (its size stays; no clamping).
  void Place();
  void ParentChanged();
  void Removed(xkv::TComponent* component);
  void StateChanged();

private:
  xkv::TWinControl* edit_ = nullptr;
  xkv::TLabel* label_ = nullptr;
  TLabelPosition position_ = lpLeft;
  int spacing_ = 4;
};

class TXkDBEdit : public xkv::TDBEdit {
  XKV_CLASS(TXkDBEdit, xkv::TDBEdit)
public:
  explicit TXkDBEdit(xkv::TComponent* owner);

  // The caption label; nil after it has been freed.
  xkv::TLabel* EditLabel() const { return label_.Label(); }
  // The label's caption ('' without a label).
  AnsiString Caption() const { return label_.Caption(); }
  void SetCaption(const AnsiString& v) { label_.SetCaption(v); }
  TLabelPosition LabelPosition() const { return label_.Position(); }
  void SetLabelPosition(TLabelPosition v) { label_.SetPosition(v); }
  int LabelSpacing() const { return label_.Spacing(); }
  void SetLabelSpacing(int v) { label_.SetSpacing(v); }
  // While the form is designed, binding a field also takes its display label as the caption.
  void SetDataField(const AnsiString& v);

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(xkv::TWinControl* parent) override;

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  void CMStateChanged(xkv::TMessage& msg);

private:
  TEditLabelPart label_;
};

class TXkBtnDBEdit : public TXkDBEdit {
  XKV_CLASS(TXkBtnDBEdit, TXkDBEdit)
public:
  explicit TXkBtnDBEdit(xkv::TComponent* owner);

  // The look-up button; nil after it has been freed.
  TGSpeedButton* LookupButton() const { return button_; }
  int ButtonSpacing() const { return buttonSpacing_; }
  void SetButtonSpacing(int v);
  // The button's glyph number; stored only while the button exists.
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  AnsiString ButtonHint() const { return button_ ? button_->Hint() : AnsiString(); }
  void SetButtonHint(const AnsiString& v);
  // When assigned, a button click calls it instead of asking the form for the look-up.
  xkv::TNotifyEvent OnDialog;

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(xkv::TWinControl* parent) override;

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  void CMStateChanged(xkv::TMessage& msg);

private:
  void PlaceButton();
  void ButtonClick(xkv::TObject* sender);
  TGSpeedButton* button_ = nullptr;
  int buttonSpacing_ = 2;
  int glyphIndex_ = 8;
};

class TXkComboBox : public xkv::TComboBox {
  XKV_CLASS(TXkComboBox, xkv::TComboBox)
public:
  explicit TXkComboBox(xkv::TComponent* owner);

  xkv::TLabel* EditLabel() const { return label_.Label(); }
  AnsiString Caption() const { return label_.Caption(); }
  void SetCaption(const AnsiString& v) { label_.SetCaption(v); }
  TLabelPosition LabelPosition() const { return label_.Position(); }
  void SetLabelPosition(TLabelPosition v) { label_.SetPosition(v); }
  int LabelSpacing() const { return label_.Spacing(); }
  void SetLabelSpacing(int v) { label_.SetSpacing(v); }

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(xkv::TWinControl* parent) override;

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  void CMStateChanged(xkv::TMessage& msg);

private:
  TEditLabelPart label_;
};

// Publishes the label part of a captioned control class C.
template <class C>
void PublishEditLabel(xkv::TMetaClass& meta) {
  meta.Property("EditLabel", &C::EditLabel)
      .Property("Caption", &C::Caption, &C::SetCaption)
      .Property("LabelPosition", &C::LabelPosition, &C::SetLabelPosition, {"lpAbove", "lpBelow", "lpLeft", "lpRight"},
                "TLabelPosition")
      .Property("LabelSpacing", &C::LabelSpacing, &C::SetLabelSpacing);
}

}  // namespace vorn
