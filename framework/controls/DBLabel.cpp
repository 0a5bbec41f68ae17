// TDBLabel: binding, placing and the caption from the data field.
#include "framework/controls/DBLabel.h"

#include <algorithm>

#include "platform/classes/TypInfo.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

using namespace xkv;

// Keeps a label beside the control it is bound to and can take its caption from that control's
// data field. The setters store a value and call Follow, which refreshes caption and position
// together. In the designer a window hook on the control also calls Follow when the control moves,
// resizes or changes its text, so rebinding takes the hook off the old control before the new one
// is stored.
XKV_DEFINE_CLASS(TDBLabel, TLabel,
                 meta.Property("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign)
                     .Property("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption)
                     .Property("Gap", &TDBLabel::Gap, &TDBLabel::SetGap)
                     .Property("Pos", &TDBLabel::Pos, &TDBLabel::SetPos, {"psTop", "psLeft", "psRight", "psBottom"},
                               "TPos"))

TDBLabel::TDBLabel(TComponent* owner) : TLabel(owner) { SetCaption("挂靠标签"); }

// Without this, a hooked control would keep calling into a destroyed label.
TDBLabel::~TDBLabel() { hook_.Remove(); }

void TDBLabel::SetAutoAlign(bool v) {
  autoAlign_ = v;
  InstallHook();
  Follow();
}

void TDBLabel::SetAutoCaption(bool v) {
  autoCaption_ = v;
  Follow();
}

void TDBLabel::SetGap(Byte v) {
  if (v == gap_) return;
  gap_ = v;
  Follow();
}

void TDBLabel::SetPos(TPos v) {
  if (v == pos_) return;
  pos_ = v;
  Follow();
}

// Another TDBLabel among the components the parent owns that holds the control refuses the binding
// with a message; a control this label already holds refuses it silently.
bool TDBLabel::CheckUnique(TWinControl* control) const {
  // Without a parent there is no component list to search, so the binding is accepted.
  if (!Parent()) return true;
  bool unique = true;
  for (TComponent* c : Parent()->ComponentList()) {
    auto* other = dynamic_cast<TDBLabel*>(c);
    if (!other || other->FocusControl() != control) continue;
    if (other != this) MessageDlg("不能同时有两个 DBLabel 指到同一个 Control.", mtError, {mbOK}, 0);
    unique = false;
  }
  return unique;
}

void TDBLabel::SetFocusControl(TWinControl* v) {
  if (v && !CheckUnique(v)) return;
  hook_.Remove();
  inherited::SetFocusControl(v);
  InstallHook();
  Follow();
}

void TDBLabel::Notification(TComponent* component, TOperation operation) {
  // Compared before the base call, which may clear FocusControl.
  if (operation == opRemove && component == FocusControl()) hook_.Forget();
  inherited::Notification(component, operation);
}

// While the form is designed the label follows its control's moves, sizes and text.
void TDBLabel::InstallHook() {
  hook_.Remove();
  if (FocusControl() && HasState(csDesigning)) hook_.Install(FocusControl(), Bind(this, &TDBLabel::HookProc));
}

void TDBLabel::HookProc(TMessage& msg) {
  // The saved procedure runs first, so Follow reads the control's new bounds and text.
  hook_.CallSaved(msg);
  if (msg.Msg == WM_MOVE || msg.Msg == WM_SIZE || msg.Msg == CM_TEXTCHANGED)
    Follow();
  else if (msg.Msg == WM_DESTROY)
    hook_.Remove();
}

void TDBLabel::Follow() {
  // The caption goes first because it can change the label's width, which the psLeft placement
  // subtracts.
  UpdateCaption();
  AlignToFocusControl();
}

void TDBLabel::UpdateCaption() {
  TWinControl* control = FocusControl();
  if (!autoCaption_ || !control) return;
  // The properties are looked up by name, so a control needs no particular base class, just a
  // published DataSource of class type and a published DataField.
  const TPropInfo* source = GetPropInfo(control, "DataSource");
  if (!source || source->Kind != tkClass || !IsPublishedProp(control, "DataField")) return;
  auto* dataSource = dynamic_cast<TDataSource*>(GetObjectProp(control, "DataSource"));
  if (!dataSource) return;
  // Without a data set or with a field the data set does not have, the caption stays as it is.
  TDataSet* dataSet = dataSource->DataSet();
  TField* field = dataSet ? dataSet->FindField(GetStrProp(control, "DataField")) : nullptr;
  if (field) SetCaption(field->DisplayLabel());
}

void TDBLabel::AlignToFocusControl() {
  TWinControl* c = FocusControl();
  if (!c || !autoAlign_) return;
  int left = Left(), top = Top();
  // For psLeft, a control at left 100, top 50, height 20 and a 60 by 12 label with gap 4 give left
  // 36 and top 54. Results below 0 become 0.
  switch (pos_) {
    case psTop:
      left = c->Left();
      top = std::max(c->Top() - Height() - gap_, 0);
      break;
    case psBottom:
      left = c->Left();
      top = std::max(c->Top() + c->Height() + gap_, 0);
      break;
    case psLeft:
    case psRight:
      top = c->Height() == Height() ? c->Top() : std::max(c->Top() + c->Height() / 2 - Height() / 2, 0);
      left = std::max(pos_ == psLeft ? c->Left() - Width() - gap_ : c->Left() + c->Width() + gap_, 0);
      break;
  }
  SetBounds(left, top, Width(), Height());
}

AnsiString TDBLabel::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (FocusControl()) s += " at " + FocusControl()->Name();
  return s;
}

}  // namespace vorn
