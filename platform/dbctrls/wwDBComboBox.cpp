// TwwDBComboBox.
#include "platform/dbctrls/wwDBComboBox.h"

#include "platform/dbctrls/ControlLink.h"

namespace xkv {

// Keeps the combo and one field in step through a field data link. The link calls DataChange to
// show the field and UpdateData to store the text. Typing or choosing an item marks the link as
// modified, and leaving the control makes it write. The link belongs to the combo and is freed
// with it, whereas the data source is merely referred to.
XKV_DEFINE_CLASS(TwwDBComboBox, TCustomComboBox,
                 MessageHandler(meta, CM_EXIT, &TwwDBComboBox::CMExit);
                 MessageHandler(meta, CM_GETDATALINK, &TwwDBComboBox::CMGetDataLink);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("DataSource", &TwwDBComboBox::DataSource, &TwwDBComboBox::SetDataSource)
                     .Property("DataField", &TwwDBComboBox::DataField, &TwwDBComboBox::SetDataField)
                     .Property("ReadOnly", &TwwDBComboBox::ReadOnly, &TwwDBComboBox::SetReadOnly)
                     .Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
                     .Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
                               {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                               "TComboBoxStyle")
                     .Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
                     .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
                     .Event("OnChange", &TCustomComboBox::OnChange)
                     .Event("OnDropDown", &TCustomComboBox::OnDropDown)
                     .Event("OnCloseUp", &TCustomComboBox::OnCloseUp))

TwwDBComboBox::TwwDBComboBox(TComponent* owner) : TCustomComboBox(owner), dataLink_(NewControlLink(this)) {
  dataLink_->OnDataChange = Bind(this, &TwwDBComboBox::DataChange);
  dataLink_->OnUpdateData = Bind(this, &TwwDBComboBox::UpdateData);
}

TwwDBComboBox::~TwwDBComboBox() { dataLink_->Free(); }

void TwwDBComboBox::SetDataSource(TDataSource* v) {
  dataLink_->SetDataSource(v);
  if (v) v->FreeNotification(this);
}

// SetDataSource asked for this notice. The link has to let go of a source that is being destroyed,
// or it would keep a dangling pointer.
void TwwDBComboBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

// The item of the field's text when there is one, else the text itself.
void TwwDBComboBox::DataChange(TObject*) {
  TField* field = dataLink_->Field();
  // A limit of 0 means that none is set, so a limit given elsewhere is kept.
  if (field && field->DataType() == ftString && MaxLength() == 0) SetMaxLength(field->Size());
  AnsiString text = field ? field->Text() : AnsiString();
  int index = Items()->IndexOf(text);
  // An index of -1 drops the item shown before; the text must follow this call, as the free text
  // stands for no item.
  SetItemIndex(index);
  if (index < 0) SetText(text);
}

void TwwDBComboBox::UpdateData(TObject*) { dataLink_->Field()->SetText(Text()); }

void TwwDBComboBox::Change() {
  // The link is marked first, so that the base class's handling of the change finds it already
  // modified.
  dataLink_->Modified();
  inherited::Change();
}

void TwwDBComboBox::Select() {
  dataLink_->Modified();
  inherited::Select();
}

void TwwDBComboBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  if (key != '\x1B') return;
  // Escape shows the field's value again and is then swallowed by setting the key to 0.
  dataLink_->Reset();
  key = 0;
}

// Leaving writes the text into the field; a failure keeps the focus here and goes on.
void TwwDBComboBox::CMExit(TMessage& msg) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    SetFocus();
    // Throwing again skips the inherited exit handling below.
    throw;
  }
  InheritedMessage(StaticClass(), msg);
}

void TwwDBComboBox::CMGetDataLink(TMessage& msg) { msg.Result = reinterpret_cast<intptr_t>(dataLink_); }

AnsiString TwwDBComboBox::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (!DataField().empty()) s += " field " + DataField();
  return s;
}

}  // namespace xkv
