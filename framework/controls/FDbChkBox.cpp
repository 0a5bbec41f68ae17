// TFDbCheckBox: state from the field, field from the state, and the record written on exit.
#include "framework/controls/FDbChkBox.h"

#include <vector>

#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/ControlLink.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

namespace {

// The entries of a ";"-separated value list, each trimmed; nothing for an empty list.
std::vector<AnsiString> ValueEntries(const AnsiString& list) {
  std::vector<AnsiString> out;
  size_t pos = 0;
  // An empty entry in the middle is kept but a trailing separator adds none: "Y;;N" gives "Y", ""
  // and "N", while "Y;" gives only "Y".
  while (pos < list.size()) {
    size_t end = list.find(';', pos);
    if (end == AnsiString::npos) end = list.size();
    out.push_back(Trim(list.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

// Case is ignored. An empty list has no entries, so it matches nothing, not even an empty text.
bool ValueMatch(const AnsiString& list, const AnsiString& text) {
  for (const AnsiString& entry : ValueEntries(list))
    if (AnsiSameText(entry, text)) return true;
  return false;
}

AnsiString FirstEntry(const AnsiString& list) {
  std::vector<AnsiString> entries = ValueEntries(list);
  return entries.empty() ? AnsiString() : entries.front();
}

}  // namespace

XKV_DEFINE_CLASS(TFDbCheckBox, TBitCheckBox,
                 MessageHandler(meta, CM_EXIT, &TFDbCheckBox::CMExit);
                 MessageHandler(meta, CM_GETDATALINK, &TFDbCheckBox::CMGetDataLink);
                 meta.Property("DataSource", &TFDbCheckBox::DataSource, &TFDbCheckBox::SetDataSource)
                     .Property("DataField", &TFDbCheckBox::DataField, &TFDbCheckBox::SetDataField)
                     .Property("ReadOnly", &TFDbCheckBox::ReadOnly, &TFDbCheckBox::SetReadOnly)
                     .Property("ValueChecked", &TFDbCheckBox::ValueChecked, &TFDbCheckBox::SetValueChecked)
                     .Property("ValueUnchecked", &TFDbCheckBox::ValueUnchecked, &TFDbCheckBox::SetValueUnchecked)
                     .Property("AutoCaption", &TFDbCheckBox::AutoCaption, &TFDbCheckBox::SetAutoCaption))

TFDbCheckBox::TFDbCheckBox(TComponent* owner) : TBitCheckBox(owner), dataLink_(xkv::NewControlLink(this)) {
  TControlStyle style = ControlStyle();
  // Lets a container such as a data-bound control grid paint copies of the box for its other
  // records.
  style.Include(csReplicatable);
  SetControlStyle(style);
  SetState(cbUnchecked);
  // The link drives both directions: DataChange loads the box from the field, UpdateData stores
  // the box when the record asks for pending values.
  dataLink_->OnDataChange = Bind(this, &TFDbCheckBox::DataChange);
  dataLink_->OnUpdateData = Bind(this, &TFDbCheckBox::UpdateData);
}

TFDbCheckBox::~TFDbCheckBox() { dataLink_->Free(); }

void TFDbCheckBox::SetDataSource(TDataSource* v) {
  dataLink_->SetDataSource(v);
  // Asks the source to announce its destruction, so that Notification can unhook it before the
  // link holds a dangling pointer.
  if (v) v->FreeNotification(this);
}

void TFDbCheckBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

void TFDbCheckBox::SetValueChecked(const AnsiString& v) {
  valueChecked_ = v;
  DataChange(this);
}

void TFDbCheckBox::SetValueUnchecked(const AnsiString& v) {
  valueUnchecked_ = v;
  DataChange(this);
}

void TFDbCheckBox::SetAutoCaption(bool v) {
  // The label is copied once, at this call; turning the option off leaves the caption as it is.
  if (dataLink_->Field() && v) SetCaption(dataLink_->Field()->DisplayLabel());
  autoCaption_ = v;
}

// Null shows unchecked; a Boolean field its value; other fields their edit text by the value lists.
TCheckBoxState TFDbCheckBox::StateOfField() const {
  TField* field = dataLink_->Field();
  if (!field || field->IsNull()) return cbUnchecked;
  if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
  AnsiString text = field->Text();
  // The checked list is tried first, so a text in both lists shows checked. With the defaults "y"
  // is checked, "N" unchecked and "X" grayed.
  if (ValueMatch(valueChecked_, text)) return cbChecked;
  if (ValueMatch(valueUnchecked_, text)) return cbUnchecked;
  return cbGrayed;
}

void TFDbCheckBox::DataChange(TObject*) { SetState(StateOfField()); }

void TFDbCheckBox::UpdateData(TObject*) {
  TField* field = dataLink_->Field();
  // Grayed is stored as null, which StateOfField reads back as unchecked. Otherwise only the first
  // list entry is written: with "Y;Yes" a record holding "Yes" becomes "Y" once the box is changed
  // and stored as checked.
  if (State() == cbGrayed)
    field->Clear();
  else if (field->DataType() == ftBoolean)
    field->SetAsBoolean(Checked());
  else
    field->SetText(FirstEntry(Checked() ? valueChecked_ : valueUnchecked_));
}

void TFDbCheckBox::Toggle() {
  // Edit must come first, so that a refusal leaves the state untouched. Modified follows the new
  // state and marks it as pending; without it UpdateRecord on exit would have nothing to write.
  if (!dataLink_->Edit()) return;
  inherited::Toggle();
  dataLink_->Modified();
}

void TFDbCheckBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  // These keys only request edit state here; the state itself changes in Toggle. Escape drops the
  // pending change and reloads the field.
  if (key == '\b' || key == ' ')
    dataLink_->Edit();
  else if (key == '\x1B')
    dataLink_->Reset();
}

// Leaving writes the change into the record; a failure keeps the focus here and goes on.
void TFDbCheckBox::CMExit(TMessage& msg) {
  try {
    dataLink_->UpdateRecord();
  } catch (...) {
    // Rethrowing also skips the inherited exit handling below, which runs only after a successful
    // update.
    SetFocus();
    throw;
  }
  InheritedMessage(StaticClass(), msg);
}

void TFDbCheckBox::CMGetDataLink(TMessage& msg) { msg.Result = reinterpret_cast<intptr_t>(dataLink_); }

AnsiString TFDbCheckBox::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (!DataField().empty()) s += " field " + DataField();
  return s;
}

}  // namespace vorn
