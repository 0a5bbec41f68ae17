// The captioned edits: the label part, the data edit, the data edit with its look-up button and the
// plain combo box.
#include "framework/controls/XkvEdit.h"

#include "framework/controls/F2Button.h"

namespace vorn {

using namespace xkv;

// ---------------------------------------------------------------- the label part

void TEditLabelPart::Create(TWinControl* edit) {
  edit_ = edit;
  // The edit owns the label, so the label is freed with it and needs no destructor here.
  label_ = new TLabel(edit);
  label_->SetName("EditLabel");
  label_->SetCaption("");
  label_->SetFocusControl(edit);
  // Freeing the label on its own sends the edit an opRemove notice, which Removed uses to clear
  // label_. The null tests in the other methods rest on this.
  label_->FreeNotification(edit);
}

AnsiString TEditLabelPart::Caption() const { return label_ ? label_->Caption() : AnsiString(); }

void TEditLabelPart::SetCaption(const AnsiString& v) {
  if (!label_) return;
  label_->SetCaption(v);
  // New text can change the label's width, and lpLeft counts back from the edit by that width.
  Place();
}

void TEditLabelPart::SetPosition(TLabelPosition v) {
  if (!label_) return;
  position_ = v;
  Place();
}

void TEditLabelPart::SetSpacing(int v) {
  if (v < 0) return;
  spacing_ = v;
  Place();
}

void TEditLabelPart::Place() {
  if (!label_) return;
  const TWinControl* e = edit_;
  const TLabel* l = label_;
  // Centres the label on the edit's height: top 10, height 21 and a label 13 high give 14. A label
  // taller than the edit starts above it.
  int middle = e->Top() + (e->Height() - l->Height()) / 2;
  struct TPlace {
    int Left, Top;
  };
  // position_ is used as the index, so the rows must stay in the order of TLabelPosition. For
  // lpLeft, an edit at 100 with a label 40 wide and spacing 4 puts the label at 56.
  const TPlace places[] = {
      {e->Left(), e->Top() - l->Height() - spacing_},   // lpAbove
      {e->Left(), e->Top() + e->Height() + spacing_},   // lpBelow
      {e->Left() - l->Width() - spacing_, middle},      // lpLeft
      {e->Left() + e->Width() + spacing_, middle},      // lpRight
  };
  const TPlace& p = places[position_];
  label_->SetBounds(p.Left, p.Top, l->Width(), l->Height());
}

void TEditLabelPart::ParentChanged() {
  // Place computes the label's bounds from the edit's Left and Top, which fit only while both have
  // the same parent.
  if (label_) label_->SetParent(edit_->Parent());
}

void TEditLabelPart::Removed(TComponent* component) {
  // Called for each component whose removal the edit hears of, so the pointer is compared first.
  if (component == label_) label_ = nullptr;
}

void TEditLabelPart::StateChanged() {
  if (!label_) return;
  label_->SetVisible(edit_->Visible());
  label_->SetEnabled(edit_->Enabled());
}

// ---------------------------------------------------------------- TXkDBEdit

XKV_DEFINE_CLASS(TXkDBEdit, TDBEdit,
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TXkDBEdit::CMStateChanged);
                 MessageHandler(meta, CM_VISIBLECHANGED, &TXkDBEdit::CMStateChanged);
                 PublishEditLabel<TXkDBEdit>(meta);
                 meta.Property("DataField", static_cast<AnsiString (TXkDBEdit::*)() const>(&TDBEdit::DataField),
                               &TXkDBEdit::SetDataField))

TXkDBEdit::TXkDBEdit(TComponent* owner) : TDBEdit(owner) { label_.Create(this); }

void TXkDBEdit::SetDataField(const AnsiString& v) {
  // The name is set first, so that Field() below looks up the new field. Outside the designer the
  // caption is left as it is.
  TDBEdit::SetDataField(v);
  if (HasState(csDesigning) && Field() && EditLabel()) SetCaption(Field()->DisplayLabel());
}

void TXkDBEdit::SetBounds(int left, int top, int width, int height) {
  // The inherited call comes first because Place reads the edit's new bounds.
  inherited::SetBounds(left, top, width, height);
  label_.Place();
}

void TXkDBEdit::SetParent(TWinControl* parent) {
  // The label copies the parent from the edit, so the edit must have taken it already.
  inherited::SetParent(parent);
  label_.ParentChanged();
}

void TXkDBEdit::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove) label_.Removed(component);
}

void TXkDBEdit::CMStateChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  label_.StateChanged();
}

// ---------------------------------------------------------------- TXkBtnDBEdit

XKV_DEFINE_CLASS(TXkBtnDBEdit, TXkDBEdit,
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TXkBtnDBEdit::CMStateChanged);
                 MessageHandler(meta, CM_VISIBLECHANGED, &TXkBtnDBEdit::CMStateChanged);
                 meta.Property("LookupButton", &TXkBtnDBEdit::LookupButton)
                     .Property("ButtonSpacing", &TXkBtnDBEdit::ButtonSpacing, &TXkBtnDBEdit::SetButtonSpacing)
                     .Property("GlyphIndex", &TXkBtnDBEdit::GlyphIndex, &TXkBtnDBEdit::SetGlyphIndex)
                     .Property("ButtonHint", &TXkBtnDBEdit::ButtonHint, &TXkBtnDBEdit::SetButtonHint)
                     .Event("OnDialog", &TXkBtnDBEdit::OnDialog))

TXkBtnDBEdit::TXkBtnDBEdit(TComponent* owner) : TXkDBEdit(owner) {
  button_ = new TGSpeedButton(this);
  // Gives the notice by which Notification clears button_ when the button is freed before the
  // edit.
  button_->FreeNotification(this);
  button_->SetName("F2Button");
  button_->SetFlat(true);
  // Applies the default of the field, so the property and the button agree from the start.
  button_->SetGlyphIndex(glyphIndex_);
  button_->OnClick = Bind(this, &TXkBtnDBEdit::ButtonClick);
}

void TXkBtnDBEdit::SetButtonSpacing(int v) {
  // A negative value is accepted here, unlike the label's spacing, and moves the button over the
  // right end of the edit.
  buttonSpacing_ = v;
  PlaceButton();
}

void TXkBtnDBEdit::SetGlyphIndex(int v) {
  if (!button_) return;
  button_->SetGlyphIndex(v);
  glyphIndex_ = v;
}

void TXkBtnDBEdit::SetButtonHint(const AnsiString& v) {
  if (button_) button_->SetHint(v);
}

void TXkBtnDBEdit::PlaceButton() {
  // The button is a square with the edit's height as its side. An edit at 100, 80 wide and 21
  // high, with spacing 2, puts a 21 by 21 button at 182.
  if (button_) button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TXkBtnDBEdit::SetBounds(int left, int top, int width, int height) {
  // The TXkDBEdit version moves the edit and places its label; the button then follows from the
  // same bounds.
  inherited::SetBounds(left, top, width, height);
  PlaceButton();
}

void TXkBtnDBEdit::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  if (button_) button_->SetParent(parent);
}

void TXkBtnDBEdit::Notification(TComponent* component, TOperation operation) {
  // The inherited call lets the label part see the notice too; this class looks only for its
  // button.
  inherited::Notification(component, operation);
  if (operation == opRemove && component == button_) button_ = nullptr;
}

void TXkBtnDBEdit::CMStateChanged(TMessage& msg) {
  // This class registers its own handler for messages TXkDBEdit also handles, so passing them on
  // is what keeps the label in step. It comes before the button test, so the label follows even
  // after the button has been freed.
  InheritedMessage(StaticClass(), msg);
  if (!button_) return;
  button_->SetVisible(Visible());
  button_->SetEnabled(Enabled());
}

// OnDialog when assigned; otherwise the form that owns the edit opens the look-up once the edit
// has the focus.
void TXkBtnDBEdit::ButtonClick(TObject*) {
  if (OnDialog) {
    OnDialog(this);
    return;
  }
  if (CanFocus()) SetFocus();
  // SetFocus may be skipped or may leave the focus elsewhere, so the outcome is tested and no
  // look-up is opened for an edit without focus.
  if (Focused()) SendOpenF2(Owner(), this);
}

// ---------------------------------------------------------------- TXkComboBox

XKV_DEFINE_CLASS(TXkComboBox, TComboBox,
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TXkComboBox::CMStateChanged);
                 MessageHandler(meta, CM_VISIBLECHANGED, &TXkComboBox::CMStateChanged);
                 PublishEditLabel<TXkComboBox>(meta))

TXkComboBox::TXkComboBox(TComponent* owner) : TComboBox(owner) { label_.Create(this); }

// TXkComboBox does not descend from TXkDBEdit, so it forwards bounds, parent, removal and state to
// its label part itself. Without one of these calls the label would no longer follow the combo box
// in that respect.
void TXkComboBox::SetBounds(int left, int top, int width, int height) {
  inherited::SetBounds(left, top, width, height);
  label_.Place();
}

void TXkComboBox::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  label_.ParentChanged();
}

void TXkComboBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove) label_.Removed(component);
}

void TXkComboBox::CMStateChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  label_.StateChanged();
}

}  // namespace vorn
