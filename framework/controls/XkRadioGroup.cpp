// TXkRadioGroup and TXkGroupButton.
#include "framework/controls/XkRadioGroup.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace vorn {

using namespace xkv;

// Turns a string list into rows and columns of radio buttons and keeps itemIndex_ in step with the
// checked one. A change of the items runs SyncButtons, which adjusts the number of buttons, their
// captions, the check and the layout. A press runs the other way: the button asks
// CanChangeSelection, its click reaches ButtonClicked, and the position in buttons_ becomes the
// index before the group's own Click runs. While the form is loading, changes are only stored, and
// Loaded then builds the buttons.
XKV_DEFINE_CLASS(TXkGroupButton, TXkRadioButton, MessageHandler(meta, CN_COMMAND, &TXkGroupButton::CNCommand))

XKV_DEFINE_CLASS(TXkRadioGroup, TCustomGroupBox,
                 MessageHandler(meta, CM_ENABLEDCHANGED, &TXkRadioGroup::CMEnabledChanged);
                 MessageHandler(meta, CM_FONTCHANGED, &TXkRadioGroup::CMFontChanged);
                 MessageHandler(meta, WM_SIZE, &TXkRadioGroup::WMSize);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Columns", &TXkRadioGroup::Columns, &TXkRadioGroup::SetColumns)
                     .Property("ItemIndex", &TXkRadioGroup::ItemIndex, &TXkRadioGroup::SetItemIndex)
                     .Property("Items", &TXkRadioGroup::Items, &TXkRadioGroup::SetItems))

// ---------------------------------------------------------------- TXkGroupButton

TXkGroupButton::TXkGroupButton(TXkRadioGroup* group) : TXkRadioButton(group) {
  // The button enters the list itself, and its position there is the index of its item.
  group->buttons_.push_back(this);
  // Stays hidden until PlaceButtons has given it its bounds.
  SetVisible(false);
  SetEnabled(group->Enabled());
  SetParentShowHint(false);
  OnClick = Bind(group, &TXkRadioGroup::ButtonClicked);
  SetParent(group);
}

void TXkGroupButton::BeforeDestruction() {
  if (TXkRadioGroup* group = Group()) std::erase(group->buttons_, this);
  inherited::BeforeDestruction();
}

// The cast holds because the constructor accepts only a TXkRadioGroup as owner.
TXkRadioGroup* TXkGroupButton::Group() const { return static_cast<TXkRadioGroup*>(Owner()); }

// A press changes the selection only when the group allows it; a failure goes to the application's
// exception handler.
void TXkGroupButton::CNCommand(TMessage& msg) {
  // Drops a command that arrives while this button is still handling one, for example from DoEnter
  // when a handler moves the focus.
  if (inClick_) return;
  inClick_ = true;
  try {
    auto code = msg.WParam >> 16;
    if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && Group()->CanChangeSelection())
      TXkRadioButton::CNCommand(msg);
  } catch (...) {
    Application()->HandleException(this);
  }
  // The catch does not rethrow, so this is reached after a failure too; a flag left set would make
  // the button ignore later presses.
  inClick_ = false;
}

void TXkGroupButton::KeyPress(char& key) {
  inherited::KeyPress(key);
  // The group may change the key through the reference, and the test below works on what it left.
  // A refused backspace or space is zeroed so that it counts as handled.
  Group()->KeyPress(key);
  if ((key == '\b' || key == ' ') && !Group()->CanChangeSelection()) key = 0;
}

void TXkGroupButton::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  Group()->KeyDown(key, shift);
}

// ---------------------------------------------------------------- TXkRadioGroup

TXkRadioGroup::TXkRadioGroup(TComponent* owner) : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
  SetControlStyle({csSetCaption, csDoubleClicks});
  items_->OnChange = Bind(this, &TXkRadioGroup::ItemsChanged);
}

void TXkRadioGroup::BeforeDestruction() {
  // The buttons go while the group is still whole, because each one removes itself from buttons_
  // through Group(). Clearing the handler then keeps later changes of the items from reaching a
  // group being destroyed.
  SetButtonCount(0);
  items_->OnChange = nullptr;
  inherited::BeforeDestruction();
}

void TXkRadioGroup::ButtonClicked(TObject* sender) {
  // SyncButtons sets this flag while it restores the check, so a rebuild is not reported as a
  // choice.
  if (updating_) return;
  auto it = std::find(buttons_.begin(), buttons_.end(), sender);
  itemIndex_ = it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
  Click();
}

void TXkRadioGroup::ItemsChanged(TObject*) {
  if (Reading()) return;
  // When the list shrinks, the selection moves to the new last item: index 4 with three items left
  // becomes 2, and an empty list gives -1.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  SyncButtons();
}

// Neither loop touches the count directly: a new button adds itself in its constructor and a freed
// one leaves in BeforeDestruction. Shrinking works from the end, so the remaining buttons keep
// their indexes.
void TXkRadioGroup::SetButtonCount(int count) {
  while (ButtonCount() < count) New<TXkGroupButton>(this);
  while (ButtonCount() > count) buttons_.back()->Free();
}

void TXkRadioGroup::SyncButtons() {
  SetButtonCount(items_->Count());
  for (int i = 0; i < ButtonCount(); ++i) buttons_[i]->SetCaption(items_->Get(i));
  itemIndex_ = std::min(itemIndex_, ButtonCount() - 1);  // an index read with the form may exceed the items
  if (itemIndex_ >= 0) {
    updating_ = true;
    buttons_[itemIndex_]->SetChecked(true);
    updating_ = false;
  }
  PlaceButtons();
  Invalidate();
}

void TXkRadioGroup::SetItemIndex(int v) {
  if (Reading()) {
    // Kept unclamped, since the buttons may not exist yet; SyncButtons trims it after loading.
    itemIndex_ = v;
    return;
  }
  // With three buttons 7 becomes 2 and -5 becomes -1; with no buttons both limits are -1.
  v = std::clamp(v, -1, ButtonCount() - 1);
  if (v == itemIndex_) return;
  // Unchecking fires no click, so a change of index reports once, from the button checked below.
  if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(false);
  itemIndex_ = v;
  if (itemIndex_ >= 0) buttons_[itemIndex_]->SetChecked(true);
}

void TXkRadioGroup::SetColumns(int v) {
  // The lower limit also protects PlaceButtons, which divides by columns_.
  v = std::clamp(v, 1, 16);
  if (v == columns_) return;
  columns_ = v;
  PlaceButtons();
  Invalidate();
}

bool TXkRadioGroup::CanChangeSelection() { return true; }

bool TXkRadioGroup::ChooseItem(const AnsiString& item) {
  // The first match in item order is clicked, so "open" finds "&Open". True means a button was
  // found and clicked, not that the selection changed.
  for (TXkGroupButton* b : buttons_)
    if (b->Caption() == item || SameText(StripHotkey(b->Caption()), StripHotkey(item))) {
      MouseClick(b);
      return true;
    }
  return false;
}

void TXkRadioGroup::Loaded() {
  inherited::Loaded();
  SyncButtons();
}

void TXkRadioGroup::CreateWnd() {
  inherited::CreateWnd();
  PlaceButtons();
}

// Columns of equal width, filled top to bottom; the rows share the height below the caption.
void TXkRadioGroup::PlaceButtons() {
  // With no buttons perColumn would be 0 and the division by it would fail.
  if (buttons_.empty() || Reading()) return;
  int count = ButtonCount();
  int textHeight = TextHeightOf(*Font());
  // Rounds up: seven buttons in three columns give three rows, filled as 3, 3 and 1.
  int perColumn = (count + columns_ - 1) / columns_;
  int buttonWidth = (Width() - 10) / columns_;
  int space = Height() - textHeight - 5;
  int buttonHeight = space / perColumn;
  // Half of the height the rows cannot share goes above them. A height of 100 with text 13 high
  // leaves 82; four rows take 20 each, and half of the remaining 2 gives a margin of 15.
  int topMargin = textHeight + 1 + (space % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    TXkGroupButton* b = buttons_[i];
    b->SetBounds((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin, buttonWidth,
                 buttonHeight);
    b->SetVisible(true);
  }
}

void TXkRadioGroup::CMEnabledChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  for (TXkGroupButton* b : buttons_) b->SetEnabled(Enabled());
}

void TXkRadioGroup::CMFontChanged(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  PlaceButtons();
}

void TXkRadioGroup::WMSize(TMessage& msg) {
  InheritedMessage(StaticClass(), msg);
  PlaceButtons();
}

AnsiString TXkRadioGroup::DescribeValue() const {
  AnsiString s = inherited::DescribeValue() + " [";
  for (int i = 0; i < items_->Count(); ++i) {
    // Items A and B with B selected read " [A|*B] index 1" after the inherited text.
    if (i) s += '|';
    if (i == itemIndex_) s += '*';
    s += items_->Get(i);
  }
  return s + "] index " + IntToStr(itemIndex_);
}

}  // namespace vorn
