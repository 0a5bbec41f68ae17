// The tab set.
#include "platform/ui/Tabs.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace xkv {

// Publishes the tab set's properties and events, then lays out, hit-tests and paints a row of tabs
// held in a string list. Tab positions are not stored: TabRect derives them from the captions, and
// ItemAtPos, Paint and ChooseItem all go through it, so drawing and clicking agree. A mouse press
// or a call from code ends in SetTabIndex, which asks CanChange, stores the index, repaints and
// clicks. Edits to the list arrive through TabsChanged instead.
XKV_DEFINE_CLASS(TTabSet, TCustomControl,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishClickEvents(meta);
                 PublishMouseEvents(meta);
                 meta.Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs)
                     .Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex)
                     .Property("Style", &TTabSet::Style, &TTabSet::SetStyle, {"tsStandard", "tsOwnerDraw"},
                               "TTabStyle")
                     .Property("TabHeight", &TTabSet::TabHeight, &TTabSet::SetTabHeight)
                     .Property("StartMargin", &TTabSet::StartMargin, &TTabSet::SetStartMargin)
                     .Property("SelectedColor", &TTabSet::SelectedColor, &TTabSet::SetSelectedColor, {}, "TColor")
                     .Property("UnselectedColor", &TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor, {},
                               "TColor")
                     .Property("BackgroundColor", &TTabSet::BackgroundColor, &TTabSet::SetBackgroundColor, {},
                               "TColor")
                     .Property("DitherBackground", &TTabSet::DitherBackground, &TTabSet::SetDitherBackground)
                     .Event("OnChange", &TTabSet::OnChange)
                     .Event("OnDrawTab", &TTabSet::OnDrawTab))

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner), tabs_(std::make_unique<TStringList>()) {
  SetBounds(Left(), Top(), 185, 21);
  SetControlStyle({csCaptureMouse, csDoubleClicks, csOpaque});
  tabs_->OnChange = Bind(this, &TTabSet::TabsChanged);
}

// The list's handler is bound to this object, so it is detached before the members are torn down.
TTabSet::~TTabSet() { tabs_->OnChange = nullptr; }

// Keeps the index in range when the list shrinks: with index 2 and two tabs left it becomes 1, and
// with none left it becomes -1. This path asks no OnChange and fires no click.
void TTabSet::TabsChanged(TObject*) {
  if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
  Invalidate();
}

bool TTabSet::CanChange(int newIndex) {
  bool allow = true;
  // The handler refuses by clearing `allow`; with no handler the change goes through.
  if (OnChange) OnChange(this, newIndex, allow);
  return allow;
}

void TTabSet::SetTabIndex(int v) {
  if (v == tabIndex_) return;
  if (v < -1 || v >= tabs_->Count()) throw EInvalidOperation("Tab index out of bounds");
  // Asked before the index is stored, so an OnChange handler still reads the old TabIndex, while
  // Click below runs with the new one.
  if (!CanChange(v)) return;
  tabIndex_ = v;
  Invalidate();
  Click();
}

void TTabSet::SetStyle(TTabSetStyle v) {
  style_ = v;
  Invalidate();
}

void TTabSet::SetTabHeight(int v) {
  tabHeight_ = v;
  Invalidate();
}

void TTabSet::SetStartMargin(int v) {
  startMargin_ = v;
  Invalidate();
}

void TTabSet::SetSelectedColor(TColor v) {
  selectedColor_ = v;
  Invalidate();
}

void TTabSet::SetUnselectedColor(TColor v) {
  unselectedColor_ = v;
  Invalidate();
}

void TTabSet::SetBackgroundColor(TColor v) {
  backgroundColor_ = v;
  Invalidate();
}

// Adds up widths from the left margin. With margin 5 and captions 30 and 40 wide, tab 0 spans 5 to
// 51 and tab 1 spans 51 to 107. An index outside the list gives an empty rectangle.
TRect TTabSet::TabRect(int index) const {
  int x = startMargin_;
  for (int i = 0; i < tabs_->Count(); ++i) {
    int width = TextWidthOf(*Font(), StripHotkey(tabs_->Get(i))) + 16;
    if (i == index) return Bounds(x, 0, width, tabHeight_);
    x += width;
  }
  return {};
}

int TTabSet::ItemAtPos(TPoint p) const {
  for (int i = 0; i < tabs_->Count(); ++i)
    if (TabRect(i).Contains(p)) return i;
  return -1;
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  int index = button == mbLeft ? ItemAtPos({x, y}) : -1;
  // The tab changes before the inherited handling runs; a press on the current tab changes
  // nothing.
  if (index >= 0) SetTabIndex(index);
  inherited::MouseDown(button, shift, x, y);
}

bool TTabSet::ChooseItem(const AnsiString& item) {
  for (int i = 0; i < tabs_->Count(); ++i)
    if (tabs_->Get(i) == item || SameText(StripHotkey(tabs_->Get(i)), StripHotkey(item))) {
      TRect r = TabRect(i);
      // Clicks the middle of the tab, so the choice takes the same path as a user's press. The
      // result is true once a caption matches, even if OnChange refuses the change.
      MouseClick(this, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
      return true;
    }
  return false;
}

void TTabSet::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Brush()->SetColor(backgroundColor_);
  c->FillRect(ClientRect());
  for (int i = 0; i < tabs_->Count(); ++i) {
    TRect r = TabRect(i);
    bool selected = i == tabIndex_;
    c->Brush()->SetColor(selected ? selectedColor_ : unselectedColor_);
    // The brush already holds the tab's colour when the handler is called. Owner-draw style
    // without a handler falls back to the plain caption.
    if (style_ == tsOwnerDraw && OnDrawTab) {
      OnDrawTab(this, c, r, i, selected);
      continue;
    }
    c->DrawText(tabs_->Get(i), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// Tabs A, B and C with index 1 give " [A|*B|C]".
AnsiString TTabSet::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < tabs_->Count(); ++i) {
    if (i) s += '|';
    if (i == tabIndex_) s += '*';
    s += tabs_->Get(i);
  }
  return s + "]";
}

}  // namespace xkv
