// TXkRadioButton: the checked logic of a radio button and the caption repainted by the control.
#include "framework/controls/XkRadioButton.h"

#include <algorithm>
#include <iterator>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace vorn {

using namespace xkv;

namespace {

// Keeps the logical state of a radio button, checked_, apart from windowChecked_, the state its
// window shows, and draws the caption over the system's own painting. Clicks and keyboard focus
// arrive as CN_COMMAND and lead to SetCheckedState, which sends BM_SETCHECK to the window, clears
// the sibling buttons and fires Click. An accelerator key only moves the focus, and DoEnter does
// the checking. Paint draws the dot from windowChecked_, so a change of checked_ is visible only
// after BMSetCheck has run.
struct TOffsetRow {
  int MaxSize;
  int Offset;
};

// Font sizes 1 to 80 by their upper bound; any other size takes 44.
constexpr TOffsetRow kCaptionOffsets[] = {
    {8, 17}, {15, 19}, {17, 20}, {23, 21}, {29, 23}, {35, 25}, {41, 27}, {43, 29}, {60, 31}, {80, 39},
};
constexpr int kOtherSizeOffset = 44;

// Only the pressed key is upper-cased, so the match relies on GetHotkey returning an upper-case
// character. A caption without a hotkey gives 0 and matches no key.
bool IsAccel(char key, const AnsiString& caption) {
  char hot = GetHotkey(caption);
  return hot && hot == UpperCase(AnsiString(1, key))[0];
}

}  // namespace

int CaptionOffset(int fontSize) {
  // Without this test a zero or negative size would match the first row and get 17.
  if (fontSize < 1) return kOtherSizeOffset;
  // Takes the first row whose bound is not below the size, so the rows must stay in ascending
  // order. Size 16 passes 8 and 15, stops at 17 and gives 20; size 81 passes every row and gives
  // 44.
  auto row = std::find_if(std::begin(kCaptionOffsets), std::end(kCaptionOffsets),
                          [fontSize](const TOffsetRow& r) { return fontSize <= r.MaxSize; });
  return row == std::end(kCaptionOffsets) ? kOtherSizeOffset : row->Offset;
}

XKV_DEFINE_CLASS(TXkRadioButton, TButtonControl,
                 MessageHandler(meta, CN_COMMAND, &TXkRadioButton::CNCommand);
                 MessageHandler(meta, CM_DIALOGCHAR, &TXkRadioButton::CMDialogChar);
                 MessageHandler(meta, CM_CTL3DCHANGED, &TXkRadioButton::CMCtl3DChanged);
                 MessageHandler(meta, BM_SETCHECK, &TXkRadioButton::BMSetCheck);
                 MessageHandler(meta, BM_GETCHECK, &TXkRadioButton::BMGetCheck);
                 MessageHandler(meta, WM_PAINT, &TXkRadioButton::WMPaint);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked)
                     .Property("Alignment", &TXkRadioButton::Alignment, &TXkRadioButton::SetAlignment,
                               {"taLeftJustify", "taRightJustify"}, "TLeftRight"))

TXkRadioButton::TXkRadioButton(TComponent* owner) : TButtonControl(owner), canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 113, 17);
  SetControlStyle({csSetCaption, csDoubleClicks});
}

TXkRadioButton::~TXkRadioButton() { canvas_->Free(); }

void TXkRadioButton::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "BUTTON";
  params.Style |= BS_RADIOBUTTON;
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TXkRadioButton::CreateWnd() {
  inherited::CreateWnd();
  // SetCheckedState sends no message while there is no handle, so a state set before the window
  // exists reaches windowChecked_ here.
  Perform(BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED);
}

void TXkRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  // The alignment becomes a window style in CreateParams, so it takes a new window to show it.
  RecreateWnd();
}

void TXkRadioButton::SetCheckedState(bool v) {
  if (checked_ == v) return;
  // Stored before the siblings and Click are reached, so a nested call with the same value returns
  // at the test above.
  checked_ = v;
  SetTabStop(v);
  if (HandleAllocated()) Perform(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED);
  // Unchecking ends here, without Click and without touching siblings; this also stops the loop
  // below from recursing back to this button.
  if (!v) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* sibling = dynamic_cast<TXkRadioButton*>(parent->Controls(i)); sibling && sibling != this)
        sibling->SetChecked(false);
  if (!ClicksDisabled()) Click();
}

void TXkRadioButton::DoEnter() {
  inherited::DoEnter();
  // The notification code travels in the high word, where CNCommand reads it. Going through the
  // message lets the CN_COMMAND handler of TXkGroupButton refuse the change. Mouse focus is left
  // out because the click brings its own command.
  if (!FocusingByMouse() && !checked_) Perform(CN_COMMAND, static_cast<uintptr_t>(BN_CLICKED) << 16);
}

void TXkRadioButton::CNCommand(TMessage& msg) {
  auto code = msg.WParam >> 16;
  if (code == BN_CLICKED)
    SetChecked(true);
  else if (code == BN_DOUBLECLICKED)
    DblClick();
}

void TXkRadioButton::CMDialogChar(TMessage& msg) {
  if (IsAccel(static_cast<char>(msg.WParam), Caption()) && CanFocus()) {
    // Taking the focus is enough to check the button, since DoEnter sends the click for an
    // unchecked one.
    SetFocus();
    msg.Result = 1;
    return;
  }
  InheritedMessage(StaticClass(), msg);
}

void TXkRadioButton::CMCtl3DChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  RecreateWnd();
}

void TXkRadioButton::BMSetCheck(TMessage& msg) {
  // The message is not passed on, so this field is the one record that BMGetCheck answers from and
  // Paint draws from.
  windowChecked_ = msg.WParam == BST_CHECKED;
  Invalidate();
}

void TXkRadioButton::BMGetCheck(TMessage& msg) { msg.Result = windowChecked_ ? BST_CHECKED : BST_UNCHECKED; }

void TXkRadioButton::Paint() {
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(clWindow);
  canvas_->Pen()->SetColor(clBtnShadow);
  // Centres a circle 13 pixels across: a height of 17 gives top 2. The dot is inset by 4 on each
  // side, which leaves it 5 across.
  int top = (ClientHeight() - 13) / 2;
  int left = alignment_ == taLeftJustify ? ClientWidth() - 13 : 0;
  canvas_->Ellipse(left, top, left + 13, top + 13);
  if (!windowChecked_) return;
  canvas_->Brush()->SetColor(Enabled() ? clWindowText : clGrayText);
  canvas_->Ellipse(left + 4, top + 4, left + 9, top + 9);
}

// The system paints the button, then the caption is erased and drawn again in the control's font.
void TXkRadioButton::WMPaint(TMessage& msg) {
  canvas_->ClearOps();
  InheritedMessage(StaticClass(), msg);
  TRect r = ClientRect();
  // At font size 8 the text starts at 17 and the fill below starts 4 pixels earlier, at 13, where
  // a circle drawn at the left edge ends.
  r.Left += CaptionOffset(Font()->Size());
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(Color());
  canvas_->Pen()->SetColor(Color());
  canvas_->Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
  canvas_->SetFont(Font());
  canvas_->DrawText(Caption(), r, DT_SINGLELINE | DT_VCENTER);
}

AnsiString TXkRadioButton::DescribeValue() const {
  return inherited::DescribeValue() + (checked_ ? " (o)" : " ( )");
}

}  // namespace vorn
