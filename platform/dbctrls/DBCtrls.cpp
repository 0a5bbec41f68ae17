// TDBEdit and TDBText.
#include "platform/dbctrls/DBCtrls.h"

#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/ControlLink.h"

namespace xkv {

// Shows a field of the current record in an edit or a label, each fed by its own field data link.
// The link calls DataChange to bring the field's text in. In the edit, typing marks the link as
// modified, and UpdateData carries the text back when the link asks for it, on leaving the edit at
// the latest. The focused_ flag chooses between edit text and display text, so it has to change
// before the link is reset.
XKV_DEFINE_CLASS(TDBEdit, TCustomMaskEdit,
                 MessageHandler(meta, CM_ENTER, &TDBEdit::CMEnter);
                 MessageHandler(meta, CM_EXIT, &TDBEdit::CMExit);
                 MessageHandler(meta, CM_GETDATALINK, &TDBEdit::CMGetDataLink);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource)
                     .Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField)
                     .Property("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly)
                     .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
                     .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase,
                               {"ecNormal", "ecUpperCase", "ecLowerCase"}, "TEditCharCase")
                     .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
                     .Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName)
                     .Event("OnChange", &TCustomEdit::OnChange))

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner), dataLink_(NewControlLink(this)) {
  TControlStyle style = ControlStyle();
  style.Include(csReplicatable);
  SetControlStyle(style);
  dataLink_->OnDataChange = Bind(this, &TDBEdit::DataChange);
  dataLink_->OnUpdateData = Bind(this, &TDBEdit::UpdateData);
}

TDBEdit::~TDBEdit() { dataLink_->Free(); }

void TDBEdit::SetDataSource(TDataSource* v) {
  dataLink_->SetDataSource(v);
  // Asks the source to report its destruction, which lets Notification drop the link's pointer to
  // it.
  if (v) v->FreeNotification(this);
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

// The field's edit text while focused and editable, else its display text.
void TDBEdit::DataChange(TObject*) {
  TField* field = dataLink_->Field();
  if (!field) {
    SetEditMask({});
    SetEditText({});
    return;
  }
  // The mask goes first, so that the text set below is taken under this field's mask and not under
  // the previous one's.
  SetEditMask(field->EditMask());
  // The field's size becomes the limit only while none is set: a string field of size 30 gives 30,
  // but a limit of 10 set beforehand stays 10.
  if (field->DataType() == ftString && MaxLength() == 0) SetMaxLength(field->Size());
  if (focused_ && dataLink_->CanModify())
    TCustomMaskEdit::SetText(field->Text());
  else
    SetEditText(field->DisplayText());
}

void TDBEdit::UpdateData(TObject*) {
  // Runs before the field is touched: a text that does not fit the mask raises here and the field
  // keeps its value.
  ValidateEdit();
  dataLink_->Field()->SetText(TCustomMaskEdit::Text());
}

void TDBEdit::Change() {
  // Without this mark the link would see nothing to write back when the edit is left.
  dataLink_->Modified();
  inherited::Change();
}

void TDBEdit::KeyPress(char& key) {
  inherited::KeyPress(key);
  // The inherited call comes first, so a key handler that replaces the key also prevents the undo.
  // Escape reloads the field's text over what was typed, and zeroing the key keeps it from being
  // processed further.
  if (key != '\x1B') return;
  dataLink_->Reset();
  SelectAll();
  key = 0;
}

void TDBEdit::CMEnter(TMessage& msg) {
  // Set before the reset, because the reset runs DataChange, which then picks the edit text.
  focused_ = true;
  dataLink_->Reset();
  InheritedMessage(StaticClass(), msg);
}

// Leaving writes the text into the field; a failure keeps the focus here and goes on.
void TDBEdit::CMExit(TMessage&) {
  try {
    // Writes while focused_ is still true. When this raises, the flag stays set and the typed text
    // stays selected for correction, and the exit event does not run.
    dataLink_->UpdateRecord();
  } catch (...) {
    SelectAll();
    SetFocus();
    throw;
  }
  // Cleared before the reset so that the display text comes back. DoExit is last, so exit handlers
  // find the field already written.
  focused_ = false;
  dataLink_->Reset();
  DoExit();
}

// Hands out the link itself, so a sender can reach it without knowing the control's class. The
// edit still owns it and frees it in its destructor.
void TDBEdit::CMGetDataLink(TMessage& msg) { msg.Result = reinterpret_cast<intptr_t>(dataLink_); }

AnsiString TDBEdit::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (!DataField().empty()) s += " field " + DataField();
  return s;
}

// ------------------------------------------------------------------ TDBText

XKV_DEFINE_CLASS(TDBText, TCustomLabel,
                 PublishControlBasics(meta); PublishColorAndFont(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("DataSource", &TDBText::DataSource, &TDBText::SetDataSource)
                     .Property("DataField", &TDBText::DataField, &TDBText::SetDataField)
                     .Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
                     .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent))

TDBText::TDBText(TComponent* owner) : TCustomLabel(owner), dataLink_(New<TFieldDataLink>()) {
  // Set by hand, since NewControlLink takes a windowed control and a label is not one.
  dataLink_->Control = this;
  dataLink_->OnDataChange = Bind(this, &TDBText::DataChange);
}

TDBText::~TDBText() { dataLink_->Free(); }

void TDBText::SetDataSource(TDataSource* v) {
  dataLink_->SetDataSource(v);
  if (v) v->FreeNotification(this);
}

void TDBText::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
}

void TDBText::DataChange(TObject*) {
  TField* field = dataLink_->Field();
  SetCaption(field ? field->DisplayText() : AnsiString());
}

}  // namespace xkv
