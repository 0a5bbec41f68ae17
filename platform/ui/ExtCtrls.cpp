// Panels, bevels, images and radio groups.
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace xkv {

// A radio button of a radio group: its press counts only when the group allows a change.
class TGroupButton : public TRadioButton {
  XKV_CLASS(TGroupButton, TRadioButton)
public:
  // Leaves group_ null, which is why the methods below test it before they use the group.
  explicit TGroupButton(TComponent* owner) : TRadioButton(owner) {}
  // Adds the button to the group's list and hooks its click to the group; UpdateButtons creates
  // its buttons this way.
  explicit TGroupButton(TCustomRadioGroup* group);
  void BeforeDestruction() override;
  void KeyPress(char& key) override;
  void KeyDown(Word& key, TShiftState shift) override;

private:
  void CNCommand(TMessage& msg);
  TCustomRadioGroup* group_ = nullptr;
  // Set while a press is handled, so that a press arriving from within its own handlers is
  // dropped.
  bool inClick_ = false;
};

namespace {
// Names in the order of the cut values, the same order in which Paint indexes its colour tables.
const std::vector<AnsiString> kBevelCuts{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
}  // namespace

XKV_DEFINE_CLASS(TCustomPanel, TCustomControl)
XKV_DEFINE_CLASS(TPanel, TCustomPanel,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
                               {"taLeftJustify", "taRightJustify", "taCenter"}, "TAlignment")
                     .Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, kBevelCuts,
                               "TBevelCut")
                     .Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, kBevelCuts,
                               "TBevelCut")
                     .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
                     .Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
                     .Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
                               {"bsNone", "bsSingle"}, "TBorderStyle")
                     .Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint)
                     .Property("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked)
                     .Event("OnResize", &TControl::OnResize))
XKV_DEFINE_CLASS(TBevel, TGraphicControl,
                 PublishControlBasics(meta);
                 meta.Property("Shape", &TBevel::Shape, &TBevel::SetShape,
                               {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
                               "TBevelShape")
                     .Property("Style", &TBevel::Style, &TBevel::SetStyle, {"bsLowered", "bsRaised"}, "TBevelStyle"))
XKV_DEFINE_CLASS(TPicture, TPersistent, meta.Property("Bitmap", &TPicture::Bitmap, &TPicture::SetBitmap))
XKV_DEFINE_CLASS(TImage, TGraphicControl,
                 PublishControlBasics(meta); PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("Picture", &TImage::Picture, &TImage::SetPicture)
                     .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
                     .Property("Center", &TImage::Center, &TImage::SetCenter)
                     .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
                     .Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize))
XKV_DEFINE_CLASS(TCustomRadioGroup, TCustomGroupBox,
                 MessageHandler(meta, WM_SIZE, &TCustomRadioGroup::WMSize);
                 MessageHandler(meta, CM_FONTCHANGED, &TCustomRadioGroup::CMFontChanged);
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TCustomRadioGroup::CMEnabledChanged))
XKV_DEFINE_CLASS(TRadioGroup, TCustomRadioGroup,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems)
                     .Property("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex)
                     .Property("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns))
XKV_DEFINE_CLASS(TGroupButton, TRadioButton, MessageHandler(meta, CN_COMMAND, &TGroupButton::CNCommand))

// ---------------------------------------------------------------- panels

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 185, 41);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable});
  SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}

// The bevels take room from the client area, so aligned children must be placed again before the
// repaint. The other setters that feed AdjustClientRect do the same; SetAlignment only moves the
// caption and needs no Realign.
void TCustomPanel::SetBevelInner(TBevelCut v) {
  bevelInner_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
  bevelOuter_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
  bevelWidth_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int v) {
  borderWidth_ = v;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(int v) {
  borderStyle_ = v;
  Realign();
  Invalidate();
}

// Shrinks the area for children by the border and each bevel present. With BorderWidth 2,
// BevelWidth 1, only an outer bevel and a single border, the inset is 2 + 1 + 0 + 2 = 5 on each
// side. A bvSpace bevel counts too, although Paint draws no lines for it.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
  int inset = borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0) +
              (borderStyle_ ? 2 : 0);
  rect = InflateRect(rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  // Both tables are indexed by the cut. A lowered bevel has its shadow at the top left and its
  // highlight at the bottom right; a raised one has them swapped.
  static constexpr TColor kTopLeft[] = {clNone, clBtnShadow, clBtnHighlight, clNone};
  static constexpr TColor kBottomRight[] = {clNone, clBtnHighlight, clBtnShadow, clNone};
  // The outer bevel comes first: after it is drawn r shrinks by the bevel width, so the inner one
  // lies inside it and the caption gets what is left.
  for (TBevelCut cut : {bevelOuter_, bevelInner_}) {
    if (cut == bvNone || cut == bvSpace) continue;
    c->Pen()->SetColor(kTopLeft[cut]);
    // Right and Bottom lie just outside the rectangle, hence the - 1 to keep the lines on its last
    // pixels.
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(kBottomRight[cut]);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    r = InflateRect(r, -bevelWidth_, -bevelWidth_);
  }
  if (Caption().empty()) return;
  // Indexed by alignment_ in the published order: left, right, centre.
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  c->SetFont(Font());
  // Without the clear brush the text would be drawn on a filled background of its own.
  c->Brush()->SetStyle(bsClear);
  c->DrawText(Caption(), r, kAlign[alignment_] | DT_VCENTER | DT_SINGLELINE);
}

// ---------------------------------------------------------------- bevels and images

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(Left(), Top(), 50, 50); }

void TBevel::SetShape(TBevelShape v) {
  shape_ = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  style_ = v;
  Invalidate();
}

void TBevel::Paint() {
  // A spacer only takes up room in the layout and shows nothing.
  if (shape_ == bsSpacer) return;
  TCanvas* c = Canvas();
  c->Pen()->SetColor(style_ == bsLowered ? clBtnShadow : clBtnHighlight);
  // A clear brush leaves the inside of the rectangle unpainted, so what lies behind the bevel
  // stays visible.
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(ClientRect());
}

// The picture owns its bitmap for life and passes the bitmap's changes on through Changed. In an
// image that call ends in TImage::PictureChanged, which resizes and repaints.
TPicture::TPicture() : bitmap_(new TBitmap) { bitmap_->OnChange = Bind(this, &TPicture::Changed); }

TPicture::~TPicture() { bitmap_->Free(); }

// The source's content goes into the bitmap already held; the pointer is never replaced, so the
// OnChange link made in the constructor stays in place. Null is handed to the bitmap, and a source
// of another class to the inherited method.
void TPicture::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPicture*>(source)) {
    bitmap_->Assign(p->bitmap_);
    return;
  }
  if (!source || dynamic_cast<TBitmap*>(source)) {
    bitmap_->Assign(source);
    return;
  }
  inherited::Assign(source);
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture) {
  SetBounds(Left(), Top(), 105, 105);
  picture_->OnChange = Bind(this, &TImage::PictureChanged);
}

TImage::~TImage() { picture_->Free(); }

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  // The bitmap holds the flag as well, because Paint hands only the bitmap to the canvas.
  picture_->Bitmap()->SetTransparent(v);
  Invalidate();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  // Runs the change handler by hand so that the control takes the picture's size at once. Turning
  // the option off leaves the current size.
  PictureChanged(nullptr);
}

void TImage::PictureChanged(TObject*) {
  // An empty bitmap does not resize the control, which would otherwise shrink out of sight.
  if (autoSize_ && !picture_->Bitmap()->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

void TImage::Paint() {
  TBitmap* b = picture_->Bitmap();
  if (b->Empty()) return;
  // Stretching wins over centring, since the bitmap then fills the whole client area.
  if (stretch_) {
    Canvas()->StretchDraw(ClientRect(), b);
    return;
  }
  // In a control 105 wide a bitmap of 25 starts at (105 - 25) / 2 = 40. One of 205 starts at -50,
  // so that its middle part is shown.
  int x = center_ ? (Width() - b->Width()) / 2 : 0;
  int y = center_ ? (Height() - b->Height()) / 2 : 0;
  Canvas()->Draw(x, y, b);
}

AnsiString TImage::DescribeValue() const {
  const AnsiString bitmap = picture_->Bitmap()->Describe();
  return " " + bitmap;
}

// ---------------------------------------------------------------- radio groups

TGroupButton::TGroupButton(TCustomRadioGroup* group) : TRadioButton(group), group_(group) {
  group->buttons_.push_back(this);
  // Stays hidden until ArrangeButtons has given it a place, so it is not seen at its initial
  // position.
  SetVisible(false);
  SetEnabled(group->Enabled());
  SetParentShowHint(false);
  OnClick = Bind(group, &TCustomRadioGroup::ButtonClick);
  SetParent(group);
}

// Takes the button out of the group's list before it goes. UpdateButtons relies on this: its loop
// that frees surplus buttons ends only because each one removes itself here.
void TGroupButton::BeforeDestruction() {
  if (group_) {
    auto& list = group_->buttons_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  inherited::BeforeDestruction();
}

// Lets the inherited handling of a click run only when the group can be modified; otherwise the
// press is swallowed and the checked button stays. Exceptions go to the application's handler
// here, so that inClick_ is cleared afterwards and later presses still work.
void TGroupButton::CNCommand(TMessage& msg) {
  if (inClick_) return;
  inClick_ = true;
  try {
    // The notification code is the high word of WParam.
    UINT code = static_cast<UINT>(msg.WParam >> 16);
    if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && (!group_ || group_->CanModify()))
      InheritedMessage(StaticClass(), msg);
  } catch (...) {
    Application()->HandleException(this);
  }
  inClick_ = false;
}

void TGroupButton::KeyPress(char& key) {
  inherited::KeyPress(key);
  if (!group_) return;
  group_->KeyPress(key);
  // The group's handler has seen the key by now and may have changed it. Backspace and space are
  // then cancelled if the group can't be modified.
  if ((key == 8 || key == ' ') && !group_->CanModify()) key = 0;
}

void TGroupButton::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // The focus is on the button, so the group has to be told of the key for its own key events to
  // fire.
  if (group_) group_->KeyDown(key, shift);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
  SetControlStyle({csSetCaption, csDoubleClicks});
  items_->OnChange = Bind(this, &TCustomRadioGroup::ItemsChange);
}

// Unhooked first, so that the list can't call back into a group that is being destroyed.
TCustomRadioGroup::~TCustomRadioGroup() { items_->OnChange = nullptr; }

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return buttons_[index];
}

void TCustomRadioGroup::ItemsChange(TObject*) {
  // While loading, the index may be set before the items are complete; Loaded builds the buttons
  // once everything has been read.
  if (HasState(csLoading)) return;
  // Keeps the index inside the list: with index 2 and two items left it becomes 1, and with an
  // empty list -1, which means no selection.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  UpdateButtons();
}

// Brings the number of buttons in line with the items, then the captions, the checked button and
// the layout. Surplus buttons are taken from the end and captions are set by position, so an item
// inserted in the middle moves the texts and not the buttons.
void TCustomRadioGroup::UpdateButtons() {
  while (ButtonCount() < items_->Count()) new TGroupButton(this);
  while (ButtonCount() > items_->Count()) buttons_.back()->Free();
  for (int i = 0; i < ButtonCount(); ++i) buttons_[i]->SetCaption(items_->Get(i));
  if (itemIndex_ >= 0) {
    // With the flag set, ButtonClick ignores a click raised by SetChecked, so rebuilding the
    // buttons does not look like a choice by the user.
    updating_ = true;
    buttons_[itemIndex_]->SetChecked(true);
    updating_ = false;
  }
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::Loaded() {
  // The inherited call must come first: it ends the loading state, during which ArrangeButtons
  // does nothing.
  inherited::Loaded();
  UpdateButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty() || HasState(csLoading)) return;
  int count = ButtonCount();
  int textHeight = TextHeightOf(*Font());
  // Rounds up, so five buttons in two columns need (5 + 2 - 1) / 2 = 3 rows, and the last column
  // may be shorter.
  int perColumn = (count + columns_ - 1) / columns_;
  int buttonWidth = (Width() - 10) / columns_;
  int space = Height() - textHeight - 5;
  int buttonHeight = space / perColumn;
  // Half of the pixels lost in the division go above the first row. With height 101, text height
  // 13 and 3 rows, space is 83, each button gets 27, and the remaining 2 make the top margin 13 +
  // 1 + 1 = 15.
  int topMargin = textHeight + 1 + (space % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    // Columns are filled from top to bottom. With three rows, button 4 is in column 1 and row 1.
    buttons_[i]->SetBounds((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                           buttonHeight);
    buttons_[i]->SetVisible(true);
  }
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // The buttons may not exist yet, so the value is stored unchecked and UpdateButtons applies it
  // after loading.
  if (HasState(csLoading)) {
    itemIndex_ = v;
    return;
  }
  // Without buttons both limits are -1, so every value becomes "none selected".
  v = std::clamp(v, -1, ButtonCount() - 1);
  if (itemIndex_ == v) return;
  if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(false);
  // Set before the new button is checked. updating_ is not set here, so a click raised by
  // SetChecked goes through ButtonClick to Click, and handlers then already read the new index.
  itemIndex_ = v;
  if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int v) {
  // The lower limit matters most: ArrangeButtons divides by the number of columns.
  v = std::clamp(v, 1, 16);
  if (columns_ == v) return;
  columns_ = v;
  ArrangeButtons();
  Invalidate();
}

// Turns the pressed button into its position in the list, which is also the item's index, and then
// fires the group's own click.
void TCustomRadioGroup::ButtonClick(TObject* sender) {
  if (updating_) return;
  itemIndex_ = static_cast<int>(std::find(buttons_.begin(), buttons_.end(), sender) - buttons_.begin());
  Click();
}

// Presses the first button whose caption equals the item, or matches it without hotkey marks and
// regardless of case. The result says that a button was found, not that the group accepted the
// press.
bool TCustomRadioGroup::ChooseItem(const AnsiString& item) {
  for (TRadioButton* b : buttons_)
    if (b->Caption() == item || SameText(StripHotkey(b->Caption()), StripHotkey(item))) {
      MouseClick(b);
      return true;
    }
  return false;
}

void TCustomRadioGroup::WMSize(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  ArrangeButtons();
}

void TCustomRadioGroup::CMFontChanged(TMessage& msg) {
  // The inherited handling comes first. The arrangement then follows because the text height
  // decides the top margin and the height of the buttons.
  InheritedMessage(StaticClass(), msg);
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  // Each button has its own enabled state, which has to follow the group's; new buttons copy it in
  // their constructor.
  for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
}

// Adds the items to the inherited text and marks the selected one: items A and B with index 1 give
// " [A|*B]".
AnsiString TCustomRadioGroup::DescribeValue() const {
  AnsiString s = inherited::DescribeValue() + " [";
  for (int i = 0; i < items_->Count(); ++i) {
    if (i) s += '|';
    if (i == itemIndex_) s += '*';
    s += items_->Get(i);
  }
  return s + "]";
}

}  // namespace xkv
