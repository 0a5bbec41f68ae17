// The colour filter dialog.
#include "framework/dialogs/ColorQBEForm.h"

#include "framework/dialogs/FormParts.h"
#include "framework/dialogs/UserSettings.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

// Shows one check box per colour condition and carries the ticks through a private copy of the
// conditions, FilterConditions. ExecuteColorFilter copies the caller's list in, ticks the boxes,
// runs the dialog and copies the list back after OK; FormCloseQuery has by then moved the ticks
// from the boxes into the copy. Boxes are found by name, "chkColor" plus an index from 0, so the
// numbering must have no gaps. FormCreate makes the copy and has to run before the conditions are
// assigned.
XKV_DEFINE_CLASS(TColorQBEForm, TXKForm,
                 meta.Handler("FormCreate", &TColorQBEForm::FormCreate)
                     .Handler("FormShow", &TColorQBEForm::FormShow)
                     .Handler("FormDestroy", &TColorQBEForm::FormDestroy)
                     .Handler("FormCloseQuery", &TColorQBEForm::FormCloseQuery))

namespace {

constexpr const char* kBoxPrefix = "chkColor";
constexpr int kBoxLeft = 20;
constexpr int kBoxTop = 5;
constexpr int kBoxPitch = 20;
constexpr int kBoxHeight = 17;
constexpr int kBoxExtraDigits = 3;
constexpr int kBoxPadding = 4;

}  // namespace

TColorQBEForm::TColorQBEForm(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("ColorQBEForm");
  SetCaption("颜色筛选");
  SetBorderStyle(xkv::bsDialog);
  SetPosition(xkv::poOwnerFormCenter);
  SetClientWidth(300);
  SetHeight(415);
  pnlHead = PlaceControl<xkv::TPanel>(this, this, "pnlHead", 0, 0, 300, 33);
  pnlHead->SetAlign(xkv::alTop);
  pnlHead->SetCaption("");
  pnlHead->SetVisible(false);
  chkColorManage = PlaceControl<TBitCheckBox>(this, pnlHead, "chkColorManage", 20, 8, 120, 17, "启用颜色管理");
  pnlFoot = PlaceControl<xkv::TPanel>(this, this, "pnlFoot", 0, 340, 300, 41);
  pnlFoot->SetAlign(xkv::alBottom);
  pnlFoot->SetCaption("");
  BBOK = PlaceControl<xkv::TBitBtn>(this, pnlFoot, "BBOK", 64, 8, 75, 25, "确定(&O)");
  BBOK->SetDefault(true);
  BBOK->SetModalResult(xkv::mrOk);
  BBCancel = PlaceControl<xkv::TBitBtn>(this, pnlFoot, "BBCancel", 160, 8, 75, 25, "取消(&C)");
  BBCancel->SetCancel(true);
  BBCancel->SetModalResult(xkv::mrCancel);
  pnlMain = PlaceControl<xkv::TPanel>(this, this, "pnlMain", 0, 0, 300, 340);
  pnlMain->SetAlign(xkv::alClient);
  pnlMain->SetCaption("");
  boxMain = PlaceControl<xkv::TScrollBox>(this, pnlMain, "boxMain", 0, 0, 300, 340);
  boxMain->SetAlign(xkv::alClient);
  OnCreate = xkv::Bind(this, &TColorQBEForm::FormCreate);
  OnShow = xkv::Bind(this, &TColorQBEForm::FormShow);
  OnDestroy = xkv::Bind(this, &TColorQBEForm::FormDestroy);
  OnCloseQuery = xkv::Bind(this, &TColorQBEForm::FormCloseQuery);
}

void TColorQBEForm::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  // An owner without IUserSettings leaves the switch as constructed; ExecuteColorFilter later sets
  // it from its own argument in either case.
  if (auto* settings = dynamic_cast<IUserSettings*>(Owner()))
    chkColorManage->SetChecked(settings->GetUserSettingBool("InputSettings003", "IsColorManage", false));
  FilterConditions.reset(xkv::New<TColorConditions>());
}

void TColorQBEForm::FormShow(xkv::TObject* Sender) {
  TXKForm::FormShow(Sender);
  ConvertFormOnce();
}

void TColorQBEForm::FormDestroy(xkv::TObject*) { FilterConditions.reset(); }

TBitCheckBox* TColorQBEForm::ColorCheckBox(int Index) const {
  return dynamic_cast<TBitCheckBox*>(FindComponent(kBoxPrefix + xkv::IntToStr(Index)));
}

int TColorQBEForm::ColorCheckBoxCount() const {
  // Counts up from index 0 until a name is missing; a box behind a gap would not be counted.
  int count = 0;
  while (ColorCheckBox(count)) ++count;
  return count;
}

void TColorQBEForm::BuildColorCheckBoxes(TColorConditions* Conditions) {
  // The old boxes go first because the new ones take the same names, by which ColorCheckBox finds
  // them.
  for (int i = ColorCheckBoxCount() - 1; i >= 0; --i) ColorCheckBox(i)->Free();
  // Room added to the caption's width: three digits plus 4 pixels, so 3 * 6 + 4 = 22 for a digit 6
  // pixels wide.
  const int digitWidths = kBoxExtraDigits * Canvas()->TextWidth("0") + kBoxPadding;
  for (int i = 0; i < Conditions->Count(); ++i) {
    const TColorCondition* condition = Conditions->Items(i);
    // Tops are 20 pixels apart: boxes 0, 1 and 2 sit at 5, 25 and 45, with 3 pixels between boxes
    // 17 high.
    auto* box = PlaceControl<TBitCheckBox>(this, boxMain, kBoxPrefix + xkv::IntToStr(i), kBoxLeft,
                                           i * kBoxPitch + kBoxTop,
                                           Canvas()->TextWidth(condition->Msg) + digitWidths, kBoxHeight);
    box->SetCaption(condition->Msg);
    Integer color;
    // A colour text that is empty or does not convert leaves the default colour in place; the
    // shared variable is read only after a successful conversion.
    if (!condition->Bkcolor.empty() && xkv::TryStrToInt(condition->Bkcolor, color)) box->SetColor(color);
    if (!condition->Colorx.empty() && xkv::TryStrToInt(condition->Colorx, color)) box->Font()->SetColor(color);
  }
}

void TColorQBEForm::SyncColorCheckBoxes() {
  // Rebuilding on a different count ensures a box for each index of the loop below, which uses
  // ColorCheckBox(i) without a nil check.
  if (ColorCheckBoxCount() != FilterConditions->Count()) BuildColorCheckBoxes(FilterConditions.get());
  for (int i = 0; i < FilterConditions->Count(); ++i)
    ColorCheckBox(i)->SetChecked(FilterConditions->Items(i)->FilterChecked);
}

bool TColorQBEForm::ExecuteColorFilter(bool Enabled, TColorConditions* Conditions) {
  chkColorManage->SetChecked(Enabled);
  EnabledAtStart = Enabled;
  boxMain->SetEnabled(Enabled);
  FilterConditions->Assign(Conditions);
  SyncColorCheckBoxes();
  if (ShowModal() != xkv::mrOk) return false;
  Conditions->Assign(FilterConditions.get());
  return true;
}

void TColorQBEForm::FormCloseQuery(xkv::TObject*, bool&) {
  // Runs before ShowModal returns, so ExecuteColorFilter finds the new ticks in the copy; any
  // result but OK leaves the copy alone.
  if (ModalResult() != xkv::mrOk) return;
  for (int i = 0; i < FilterConditions->Count(); ++i) {
    const TBitCheckBox* box = ColorCheckBox(i);
    // A condition without a box counts as not ticked.
    FilterConditions->Items(i)->FilterChecked = box && box->Checked();
  }
}

TColorQBEForm* CreateColorFilterDialog(xkv::TComponent* Owner, TColorConditions* Conditions) {
  auto* form = xkv::New<TColorQBEForm>(Owner);
  form->FilterConditions->Assign(Conditions);
  // The boxes get captions and colours here but not the conditions' ticks; those are set by
  // SyncColorCheckBoxes when ExecuteColorFilter runs.
  form->BuildColorCheckBoxes(Conditions);
  return form;
}

}  // namespace vorn
