// TFCheckListBox: marks drawn with a symbol font, toggled by clicks on the mark and by Space.
#include "framework/controls/ChkList.h"

#include <algorithm>
#include <set>

#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

namespace {

// Draws list items with a check mark in front and keeps a flag object for them. The flag sits in
// the item's object slot while checks_ owns it, and CheckOf makes it on first need. Mouse and
// keyboard both end in SetItemChecked, and painting reads the flag back through ItemChecked. The
// list's change event is routed through ItemsChanged, which drops flags whose items are gone
// before the saved handler runs.
struct TMarkStyle {
  char Checked;
  TColor CheckedColor;
  char Unchecked;
  TColor UncheckedColor;
};

constexpr TColor kMarkRed = 0x0000FF;
// DrawMark compares against this value to find marks that would be hard to see on the selection
// bar.
constexpr TColor kMarkBlack = 0;

// By CheckStyle 1 to 4.
constexpr TMarkStyle kMarkStyles[] = {
    {'\xFE', kMarkRed, '\xA8', kMarkBlack},
    {'\xA8', kMarkBlack, '\xFE', kMarkRed},
    {'\xE9', kMarkRed, '\xEA', kMarkBlack},
    {'\xEA', kMarkBlack, '\xE9', kMarkRed},
};

}  // namespace

XKV_DEFINE_CLASS(TCheck, TObject)

XKV_DEFINE_CLASS(TFCheckListBox, TCustomListBox,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishDragEvents(meta);
                 PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
                     .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
                     .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
                     .Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
                     .Property("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth)
                     .Property("BoxSize", &TFCheckListBox::BoxSize, &TFCheckListBox::SetBoxSize)
                     .Property("BarColor", &TFCheckListBox::BarColor, &TFCheckListBox::SetBarColor, {}, "TColor")
                     .Property("CheckStyle", &TFCheckListBox::CheckStyle, &TFCheckListBox::SetCheckStyle)
                     .Event("OnDrawItem", &TCustomListBox::OnDrawItem)
                     .Event("OnCheck", &TFCheckListBox::OnCheck))

TFCheckListBox::TFCheckListBox(TComponent* owner) : TCustomListBox(owner) {
  SetStyle(lbOwnerDrawFixed);
  Font()->SetName("宋体");
  Font()->SetSize(11);
  SetItemHeight(24);
  auto* items = static_cast<TStringList*>(Items());
  // Saved before it is replaced, because ItemsChanged must still run the list's own handler.
  listChanged_ = items->OnChange;
  items->OnChange = Bind(this, &TFCheckListBox::ItemsChanged);
}

TFCheckListBox::~TFCheckListBox() = default;

// Collects the objects still attached to items and frees the flags not among them. Matching by
// pointer, not index, lets a flag stay with an item that changes position.
void TFCheckListBox::ItemsChanged(TObject* sender) {
  if (!checks_.empty()) {
    std::set<TObject*> used;
    for (int i = 0; i < Count(); ++i) used.insert(Items()->Objects(i));
    std::erase_if(checks_, [&](const auto& c) { return !used.count(c.get()); });
  }
  if (listChanged_) listChanged_(sender);
}

// Looks the item's object up among the owned flags, so an object stored by someone else is not
// taken for a TCheck.
TCheck* TFCheckListBox::FindCheck(int index) const {
  TObject* object = Items()->Objects(index);
  auto own = std::find_if(checks_.begin(), checks_.end(), [&](const auto& c) { return c.get() == object; });
  return own == checks_.end() ? nullptr : own->get();
}

TCheck* TFCheckListBox::CheckOf(int index) {
  if (TCheck* check = FindCheck(index)) return check;
  auto* check = New<TCheck>();
  checks_.emplace_back(check);
  // The slot now points to the flag and checks_ owns it; an object the item had before is replaced
  // here, not freed.
  Items()->PutObject(index, check);
  return check;
}

bool TFCheckListBox::ItemChecked(int index) { return CheckOf(index)->Checked; }

void TFCheckListBox::SetItemChecked(int index, bool v) {
  TCheck* check = CheckOf(index);
  if (check->Checked != v) check->Checked = v;
  // Repainting follows the store because DrawItem reads the flag, and the event comes last so a
  // handler sees the new state.
  PaintItem(index);
  DoCheck(index);
}

void TFCheckListBox::ToggleItem(int index) { SetItemChecked(index, !ItemChecked(index)); }

void TFCheckListBox::DoCheck(int index) {
  if (OnCheck) OnCheck(this, index);
}

void TFCheckListBox::SetBoxSize(int v) {
  if (v == boxSize_) return;
  // With an item height of 24, asking for 40 stores 24.
  boxSize_ = std::min(v, ItemHeight());
  Invalidate();
}

void TFCheckListBox::SetBarColor(TColor v) {
  if (v == barColor_) return;
  barColor_ = v;
  Invalidate();
}

void TFCheckListBox::SetCheckStyle(int v) {
  if (v == checkStyle_) return;
  checkStyle_ = v;
  Invalidate();
}

// With ItemHeight 24, box size 18 and an item top of 48, the offset is 3 and the result is {4, 51,
// 22, 69}.
TRect TFCheckListBox::MarkRect(const TRect& itemRect) const {
  int top = itemRect.Top + (ItemHeight() - boxSize_) / 2;
  return {4, top, boxSize_ + 4, top + boxSize_};
}

void TFCheckListBox::DrawMark(const TRect& itemRect, bool checked, bool selected) {
  // Styles above 4 use the fourth row; the caller must ensure a style of at least 1, as DrawItem
  // does.
  const TMarkStyle& style = kMarkStyles[std::min(checkStyle_, 4) - 1];
  TCanvas* c = Canvas();
  c->Font()->SetCharset(DEFAULT_CHARSET);
  c->Font()->SetName("WingDings");
  c->Font()->SetHeight(-boxSize_);
  TColor color = checked ? style.CheckedColor : style.UncheckedColor;
  c->Font()->SetColor(color == kMarkBlack && selected ? clHighlightText : color);
  TRect mark = MarkRect(itemRect);
  c->TextOut(mark.Left, mark.Top, AnsiString(1, checked ? style.Checked : style.Unchecked));
  // Puts the list font back, since DrawItem writes the item text next; DrawItem then sets the
  // highlight colour again for a selected item.
  c->SetFont(Font());
}

void TFCheckListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  TCanvas* c = Canvas();
  bool selected = state.Contains(odSelected);
  if (selected) c->Brush()->SetColor(barColor_);
  c->FillRect(rect);
  // A negative font height makes this sum centre the text: 24 and -15 give an offset of 4.
  int y = rect.Top + (ItemHeight() + c->Font()->Height()) / 2;
  int x = rect.Left + 8;
  if (checkStyle_ > 0) {
    DrawMark(rect, ItemChecked(index), selected);
    if (selected) c->Font()->SetColor(clHighlightText);
    x = rect.Left + boxSize_ + 8;
  }
  c->TextOut(x, y, Items()->Get(index));
  c->Brush()->SetColor(Color());
  c->Font()->SetColor(Font()->Color());
}

void TFCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  int index = ItemAtPos({x, y}, true);
  if (index < 0 || !MarkRect(ItemRect(index)).Contains({x, y})) return;
  ToggleItem(index);
  Canvas()->DrawFocusRect(ItemRect(index));
}

void TFCheckListBox::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // The key is tested after the base call, so a handler that clears it stops the toggle.
  if (key != VK_SPACE || ItemIndex() < 0) return;
  ToggleItem(ItemIndex());
  Canvas()->DrawFocusRect(ItemRect(ItemIndex()));
}

AnsiString TFCheckListBox::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < Count(); ++i) {
    s += i ? "|" : "";
    if (Selected(i)) s += "*";
    // FindCheck rather than CheckOf, so describing the list creates no flags; an item without one
    // reads as unchecked.
    TCheck* check = FindCheck(i);
    s += check && check->Checked ? "[x]" : "[ ]";
    s += Items()->Get(i);
  }
  return s + "] index " + IntToStr(ItemIndex());
}

}  // namespace vorn
