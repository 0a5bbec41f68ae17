// TXkDBRadioGroup: the field's text selects a button, a chosen button writes its value.
#include "framework/controls/XkDBRadioGroup.h"

#include "platform/dbctrls/ControlLink.h"

namespace vorn {

using namespace xkv;

// Ties a radio group to one data field in both directions. When the data link reports new data,
// the field's text goes through SetValue, which selects the button carrying that text. A user's
// click goes the other way: it stores the button's value in value_ and marks the link modified.
// UpdateData then copies value_ into the field when the link asks for it, as on leaving the group.
XKV_DEFINE_CLASS(TXkDBRadioGroup, TXkRadioGroup,
                 MessageHandler(meta, CM_EXIT, &TXkDBRadioGroup::CMExit);
                 MessageHandler(meta, CM_GETDATALINK, &TXkDBRadioGroup::CMGetDataLink);
                 meta.Property("DataSource", &TXkDBRadioGroup::DataSource, &TXkDBRadioGroup::SetDataSource)
                     .Property("DataField", &TXkDBRadioGroup::DataField, &TXkDBRadioGroup::SetDataField)
                     .Property("ReadOnly", &TXkDBRadioGroup::ReadOnly, &TXkDBRadioGroup::SetReadOnly)
                     .Property("Items", static_cast<TStrings* (TXkDBRadioGroup::*)() const>(&TXkRadioGroup::Items),
                               &TXkDBRadioGroup::SetItems)
                     .Property("Values", &TXkDBRadioGroup::Values, &TXkDBRadioGroup::SetValues)
                     .Event("OnChange", &TXkDBRadioGroup::OnChange))

TXkDBRadioGroup::TXkDBRadioGroup(TComponent* owner)
    : TXkRadioGroup(owner), dataLink_(xkv::NewControlLink(this)), values_(std::make_unique<TStringList>()) {
  dataLink_->OnDataChange = Bind(this, &TXkDBRadioGroup::DataChange);
  dataLink_->OnUpdateData = Bind(this, &TXkDBRadioGroup::UpdateData);
}

TXkDBRadioGroup::~TXkDBRadioGroup() { dataLink_->Free(); }

void TXkDBRadioGroup::SetDataSource(TDataSource* v) {
  dataLink_->SetDataSource(v);
  // Asks the source to announce its destruction, so that Notification can clear the link before it
  // points at a freed object.
  if (v) v->FreeNotification(this);
}

void TXkDBRadioGroup::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

void TXkDBRadioGroup::SetItems(TStrings* v) {
  Items()->Assign(v);
  DataChange(this);
}

void TXkDBRadioGroup::SetValues(TStrings* v) {
  values_->Assign(v);
  DataChange(this);
}

// A missing or empty entry in Values falls back to the item's text: with Items Yes, No and Values
// Y, button 0 gives Y and button 1 gives No.
AnsiString TXkDBRadioGroup::ButtonValue(int index) const {
  if (index < values_->Count() && !values_->Get(index).empty()) return values_->Get(index);
  return index < Items()->Count() ? Items()->Get(index) : AnsiString();
}

void TXkDBRadioGroup::SetValue(const AnsiString& v) {
  if (v == value_) return;
  // While this is set Click returns at once, so a Click raised by SetItemIndex is not taken for a
  // user's choice.
  settingValue_ = true;
  try {
    int index = -1;
    for (int i = 0; i < Items()->Count() && index < 0; ++i)
      if (ButtonValue(i) == v) index = i;
    // Without a match the index is -1, yet value_ still takes the text below, so UpdateData hands
    // the field that same text.
    SetItemIndex(index);
  } catch (...) {
    settingValue_ = false;
    throw;
  }
  settingValue_ = false;
  value_ = v;
  Change();
}

void TXkDBRadioGroup::Change() {
  if (OnChange) OnChange(this);
}

void TXkDBRadioGroup::DataChange(TObject*) { SetValue(dataLink_->Field() ? dataLink_->Field()->Text() : AnsiString()); }

void TXkDBRadioGroup::UpdateData(TObject*) {
  if (TField* field = dataLink_->Field()) field->SetText(value_);
}

bool TXkDBRadioGroup::CanChangeSelection() { return dataLink_->Edit(); }

void TXkDBRadioGroup::Click() {
  if (settingValue_) return;
  inherited::Click();
  if (ItemIndex() >= 0) SetValue(ButtonValue(ItemIndex()));
  if (dataLink_->Editing()) dataLink_->Modified();
}

void TXkDBRadioGroup::KeyPress(char& key) {
  inherited::KeyPress(key);
  if (key == '\b' || key == ' ')
    dataLink_->Edit();
  else if (key == '\x1B')
    dataLink_->Reset();
}

// Leaving writes the choice into the record; a failure puts the focus on a button of the group.
void TXkDBRadioGroup::CMExit(TMessage& msg) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    if (ButtonCount() > 0) Buttons(ItemIndex() >= 0 ? ItemIndex() : 0)->SetFocus();
    // Rethrowing skips the inherited exit handling, which runs only once the record update has
    // succeeded.
    throw;
  }
  InheritedMessage(StaticClass(), msg);
}

// The caller gets the pointer only; the group still owns the link and frees it in its destructor.
void TXkDBRadioGroup::CMGetDataLink(TMessage& msg) { msg.Result = reinterpret_cast<intptr_t>(dataLink_); }

AnsiString TXkDBRadioGroup::DescribeValue() const {
  AnsiString s = inherited::DescribeValue() + " value \"" + value_ + "\"";
  if (!DataField().empty()) s += " field " + DataField();
  return s;
}

}  // namespace vorn
