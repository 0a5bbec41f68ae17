// TXkDBComboBox.
#include "framework/controls/XkDBComboBox.h"

namespace vorn {

using namespace xkv;

// Keeps a caption label in step with a data-bound combo box. Changes of bounds, parent, enabled
// state and visibility, and the removal of components, go through the inherited handling first and
// only then to label_, so the label part acts on the control's new state. The DataField property
// is published with this class's own setter, so setting it by name can update the caption as well.
XKV_DEFINE_CLASS(TXkDBComboBox, TwwDBComboBox,
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TXkDBComboBox::CMStateChanged);
                 MessageHandler(meta, CM_VISIBLECHANGED, &TXkDBComboBox::CMStateChanged);
                 PublishEditLabel<TXkDBComboBox>(meta);
                 meta.Property("DataField", static_cast<AnsiString (TXkDBComboBox::*)() const>(&TwwDBComboBox::DataField),
                               &TXkDBComboBox::SetDataField))

TXkDBComboBox::TXkDBComboBox(TComponent* owner) : TwwDBComboBox(owner) { label_.Create(this); }

void TXkDBComboBox::SetDataField(const AnsiString& v) {
  TwwDBComboBox::SetDataField(v);
  // The inherited setter has to run first, since Field() is looked up here for the new name;
  // without a field or a label the caption stays as it was.
  if (HasState(csDesigning) && Field() && EditLabel() && Caption() != Field()->DisplayLabel())
    SetCaption(Field()->DisplayLabel());
}

void TXkDBComboBox::SetBounds(int left, int top, int width, int height) {
  inherited::SetBounds(left, top, width, height);
  label_.Place();
}

void TXkDBComboBox::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  label_.ParentChanged();
}

void TXkDBComboBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove) label_.Removed(component);
}

void TXkDBComboBox::CMStateChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  label_.StateChanged();
}

}  // namespace vorn
