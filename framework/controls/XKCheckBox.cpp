// TXKCheckBox: the caption repaint, placed by font size.
#include "framework/controls/XKCheckBox.h"

#include <algorithm>
#include <iterator>

#include "framework/controls/XkRadioButton.h"

namespace vorn {

using namespace xkv;

namespace {

// With the box at the right: how the caption rectangle's right edge (from R.Right − S) and its top
// (from R.Top + H2) move, by font size. Sizes 1 to 8 take the row of 9 to 11.
struct TBoxRightRow {
  int MinSize, MaxSize;
  int Right;
  int Top;
};

constexpr TBoxRightRow kBoxRightRows[] = {
    {1, 11, 0, 2},      {12, 12, 14, 0},    {13, 15, 0, 2},     {16, 17, -10, 1},   {18, 23, 0, 0},
    {24, 29, -4, -2},   {30, 35, -6, -4},   {36, 41, -8, -6},   {42, 43, -10, -8},  {44, 60, -12, -10},
    {61, 80, -20, -18},
};
constexpr TBoxRightRow kOtherSizeRow{0, 0, -25, -23};

const TBoxRightRow& BoxRightRow(int fontSize) {
  auto row = std::find_if(std::begin(kBoxRightRows), std::end(kBoxRightRows),
                          [fontSize](const TBoxRightRow& r) { return fontSize >= r.MinSize && fontSize <= r.MaxSize; });
  return row == std::end(kBoxRightRows) ? kOtherSizeRow : *row;
}

}  // namespace

XKV_DEFINE_CLASS(TXKCheckBox, TCheckBox, MessageHandler(meta, WM_PAINT, &TXKCheckBox::WMPaint))

TXKCheckBox::TXKCheckBox(TComponent* owner) : TCheckBox(owner), canvas_(new TCanvas) {}

TXKCheckBox::~TXKCheckBox() { canvas_->Free(); }

void TXKCheckBox::Paint() {
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  canvas_->Pen()->SetColor(clBtnShadow);
  int top = (ClientHeight() - 13) / 2;
  int left = Alignment() == taLeftJustify ? ClientWidth() - 13 : 0;
  canvas_->Rectangle(left, top, left + 13, top + 13);
  canvas_->Pen()->SetColor(Enabled() ? clWindowText : clGrayText);
  if (State() == cbChecked)
    canvas_->Polyline({{left + 3, top + 6}, {left + 5, top + 9}, {left + 10, top + 3}});
  else if (State() == cbGrayed)
    canvas_->Polyline({{left + 3, top + 6}, {left + 10, top + 6}});
}

TRect TXKCheckBox::CaptionRectBoxRight() const {
  TRect r = ClientRect();
  int s = Width() - 6 * static_cast<int>(Caption().size());  // bytes: a double-byte character is two
  int h2 = (Height() - 17) / 2;
  const TBoxRightRow& row = BoxRightRow(Font()->Size());
  r.Right = r.Right - s + row.Right;
  r.Top = r.Top + h2 + row.Top;
  return r;
}

// The system paints the box, then the caption is erased and drawn again in the control's font.
void TXKCheckBox::WMPaint(TMessage& msg) {
  canvas_->ClearOps();
  InheritedMessage(StaticClass(), msg);
  bool boxLeft = Alignment() == taRightJustify;
  TRect r = ClientRect();
  if (boxLeft)
    r.Left += CaptionOffset(Font()->Size());
  else
    r = CaptionRectBoxRight();
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(Color());
  canvas_->Pen()->SetColor(Color());
  canvas_->Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
  canvas_->SetFont(Font());
  if (boxLeft && Font()->Size() == 9) r.Top = 2;
  canvas_->DrawText(Caption(), r, boxLeft ? DT_LEFT | DT_TOP : DT_RIGHT);
}

}  // namespace vorn
