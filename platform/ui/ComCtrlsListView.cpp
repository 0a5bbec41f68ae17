// Common controls: list columns, list items and list views.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrlsNames.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

using namespace comctrls;

// Implements a list control that draws itself and keeps its items in memory, in a vector of
// pointers owned by the item list, with the selected, focused and checked flags stored on each
// item. Clicks are mapped to a row by arithmetic, typed characters by caption search, and the
// selection changes that follow go through ChangeSelection, which asks OnChanging before it flips
// a flag and reports the change afterwards. Sorting reorders the vector itself, so an item's index
// is only its current position. Painting and hit testing share the same height helpers, so they
// must be changed together.
XKV_DEFINE_CLASS(TListColumn, TCollectionItem,
                 meta.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
                     .Property("Width", &TListColumn::Width, &TListColumn::SetWidth)
                     .Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment, kAlignments,
                               "TAlignment")
                     .Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize)
                     .Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth)
                     .Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth)
                     .Property("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex))
XKV_DEFINE_CLASS(TListColumns, TCollection)
XKV_DEFINE_CLASS(TListItem, TPersistent)
XKV_DEFINE_CLASS(TListItems, TPersistent)
XKV_DEFINE_CLASS(TCustomListView, TWinControl)
XKV_DEFINE_CLASS(TListView, TCustomListView,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Items", &TCustomListView::Items, &TCustomListView::SetItems)
                     .Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns)
                     .Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle,
                               {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, "TViewStyle")
                     .Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
                     .Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
                     .Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
                     .Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders,
                               &TCustomListView::SetShowColumnHeaders)
                     .Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
                     .Property("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes)
                     .Property("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines)
                     .Property("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick)
                     .Property("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType, kSortTypes,
                               "TSortType")
                     .Property("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages)
                     .Event("OnChange", &TCustomListView::OnChange)
                     .Event("OnChanging", &TCustomListView::OnChanging)
                     .Event("OnSelectItem", &TCustomListView::OnSelectItem)
                     .Event("OnColumnClick", &TCustomListView::OnColumnClick)
                     .Event("OnCompare", &TCustomListView::OnCompare)
                     .Event("OnDeletion", &TCustomListView::OnDeletion)
                     .Event("OnInsert", &TCustomListView::OnInsert))
// ---------------------------------------------------------------- list view parts

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::SetCaption(const AnsiString& v) {
  caption_ = v;
  Changed(false);
}

void TListColumn::SetWidth(int v) {
  width_ = v;
  Changed(true);
}

void TListColumn::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed(false);
}

void TListColumn::SetAutoSize(bool v) {
  autoSize_ = v;
  Changed(true);
}

// Copies the fields directly instead of calling the setters, so the collection hears of one change
// at the end rather than one for each property. A source of another class is left to the base
// class.
void TListColumn::Assign(TPersistent* source) {
  auto* c = dynamic_cast<TListColumn*>(source);
  if (!c) return inherited::Assign(source);
  caption_ = c->caption_;
  width_ = c->width_;
  alignment_ = c->alignment_;
  autoSize_ = c->autoSize_;
  minWidth_ = c->minWidth_;
  maxWidth_ = c->maxWidth_;
  imageIndex_ = c->imageIndex_;
  Changed(true);
}

TListColumns::TListColumns(TCustomListView* listView)
    : TCollection(&TCollection::Factory<TListColumn>, listView), listView_(listView) {}

// The item argument is ignored and the whole view is repainted, because a new width in one column
// shifts all columns to its right.
void TListColumns::Update(TCollectionItem*) { listView_->Invalidate(); }

// The subitem list exists from construction on, which is why Paint, DescribeValue and Assign use
// it without a null check.
TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return owner_->Owner(); }

void TListItem::SetCaption(const AnsiString& v) {
  // An unchanged caption stops here, so it costs neither a new sort nor a repaint.
  if (caption_ == v) return;
  caption_ = v;
  // On a view sorted by text this call re-sorts the list, so the item's index may differ once it
  // returns.
  ListView()->ItemCaptionChanged(this);
}

// In single selection mode the other selected items are switched off first, each through
// ChangeSelection with its own events. With MultiSelect on, the item simply joins or leaves the
// selection.
void TListItem::SetSelected(bool v) {
  TCustomListView* lv = ListView();
  if (v && !lv->MultiSelect())
    for (TListItem* other : owner_->items_)
      if (other != this && other->selected_) lv->ChangeSelection(other, false);
  lv->ChangeSelection(this, v);
}

// Focus belongs to one item at a time, so setting it clears the flag on the whole list first.
// Passing false clears only this item's flag and gives the focus to no other item.
void TListItem::SetFocused(bool v) {
  if (v)
    for (TListItem* other : owner_->items_) other->focused_ = false;
  focused_ = v;
  ListView()->Invalidate();
}

void TListItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  ListView()->Invalidate();
}

// Searches the list on each call, so it follows sorting and deletion but takes time in proportion
// to the number of items.
int TListItem::Index() const { return owner_->IndexOf(this); }

// The owner frees this item during the call, so neither the caller nor this method may touch it
// afterwards.
void TListItem::Delete() { owner_->Delete(Index()); }

TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}

// Frees the items directly instead of through Delete, so OnDeletion is not raised here.
TListItems::~TListItems() {
  for (TListItem* item : items_) item->Free();
}

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index];
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
  auto* item = new TListItem(this);
  // An index out of range goes to the nearest end: with three items, -5 inserts at 0 and 9 inserts
  // at 3.
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
  // The handler runs when the item is already in the list but before the caller of Add or Insert
  // could give it a caption.
  if (owner_->OnInsert) owner_->OnInsert(owner_, item);
  owner_->Invalidate();
  return item;
}

void TListItems::Delete(int index) {
  // A bad index throws here, before an event is raised or the list is touched.
  TListItem* item = Item(index);
  // OnDeletion comes before the erase, so the handler can still read the item and its index. It is
  // skipped while the view is being destroyed.
  if (!owner_->HasState(csDestroying) && owner_->OnDeletion) owner_->OnDeletion(owner_, item);
  items_.erase(items_.begin() + index);
  item->Free();
  owner_->Invalidate();
}

// Removes from the end so that no remaining items have to be shifted. Each item still passes
// through Delete and so raises OnDeletion.
void TListItems::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TListItems::EndUpdate() {
  // Only the call that brings the count to zero repaints: from 2, the first call leaves 1 and the
  // second one repaints. A surplus call finds 0 and does nothing, so the count cannot go negative.
  if (updateCount_ > 0 && --updateCount_ == 0) owner_->Invalidate();
}

// Replaces the current items with copies from the other list. Captions are written to the field
// directly, so no sort runs for each copied item and the source order is kept. The selected,
// focused and checked flags are not carried over.
void TListItems::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TListItems*>(source);
  if (!other) return inherited::Assign(source);
  Clear();
  for (TListItem* from : other->items_) {
    TListItem* to = Add();
    to->caption_ = from->caption_;
    to->subItems_->Assign(from->subItems_.get());
    to->data_ = from->data_;
    to->imageIndex_ = from->imageIndex_;
    to->stateIndex_ = from->stateIndex_;
  }
}

// ---------------------------------------------------------------- list view

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TListItems>(this)),
      columns_(std::make_unique<TListColumns>(this)),
      canvas_(new TCanvas) {
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
}

TCustomListView::~TCustomListView() {
  // Items and columns lead back to this view, so both lists are released here, while the view
  // still exists, and not after this body has ended.
  items_.reset();
  columns_.reset();
  canvas_->Free();
}

void TCustomListView::BeforeDestruction() {
  // Marks the view as being destroyed before teardown starts, which is the state
  // TListItems::Delete tests before raising OnDeletion.
  Destroying();
  inherited::BeforeDestruction();
}

void TCustomListView::SetViewStyle(TViewStyle v) {
  viewStyle_ = v;
  Invalidate();
}

void TCustomListView::SetShowColumnHeaders(bool v) {
  showColumnHeaders_ = v;
  Invalidate();
}

void TCustomListView::SetSortType(TSortType v) {
  sortType_ = v;
  // Sorts at once for the two text modes. The other modes leave the items in their present order.
  if (v == stText || v == stBoth) AlphaSort();
}

void TCustomListView::SetSmallImages(TCustomImageList* v) {
  smallImages_ = v;
  // Asks the image list to announce its destruction, so that Notification can drop the pointer.
  if (v) v->FreeNotification(this);
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Without this the view would keep a dangling pointer after the image list is destroyed.
  if (operation == opRemove && component == smallImages_) smallImages_ = nullptr;
}

bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
  // Starts as true, so a view without a handler permits the change. A handler refuses by setting
  // the variable to false.
  bool allow = true;
  if (OnChanging) OnChanging(this, item, change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* item, TItemChange change) {
  if (OnChange) OnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected) {
  if (OnSelectItem) OnSelectItem(this, item, selected);
}

void TCustomListView::ColClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

// The one place that writes an item's selected flag, so that events and repaints stay in step with
// it. Returns false only when OnChanging refuses; an item already in the wanted state counts as
// success and raises no events.
bool TCustomListView::ChangeSelection(TListItem* item, bool selected) {
  if (item->selected_ == selected) return true;
  if (!CanChange(item, ctState)) return false;
  item->selected_ = selected;
  Invalidate();
  // Both events follow the write, so a handler that reads Selected or SelCount sees the new state.
  Change(item, ctState);
  DoSelectItem(item, selected);
  return true;
}

// Deselects the others before selecting the item, so a handler may briefly see an empty selection.
// An item that was already selected stays so without events. Null just clears the selection and
// leaves the focus where it is.
void TCustomListView::SelectOnly(TListItem* item) {
  for (TListItem* other : items_->items_)
    if (other != item && other->selected_) ChangeSelection(other, false);
  if (item) {
    ChangeSelection(item, true);
    item->SetFocused(true);
  }
}

void TCustomListView::ItemCaptionChanged(TListItem*) {
  // The whole list is sorted again, since one changed caption may belong at any position.
  if (sortType_ == stText || sortType_ == stBoth) AlphaSort();
  Invalidate();
}

// Returns the first selected item in list order, so with several selected it is the topmost one
// and not the latest one chosen.
TListItem* TCustomListView::Selected() const {
  for (TListItem* item : items_->items_)
    if (item->selected_) return item;
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
  if (item) item->SetSelected(true);
  else ClearSelection();
}

int TCustomListView::SelCount() const {
  return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                        [](TListItem* i) { return i->selected_; }));
}

int TCustomListView::ItemIndex() const {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

// Accepts -1 as a request to clear the selection. With three items the valid range is -1 to 2, and
// anything else throws before the selection changes.
void TCustomListView::SetItemIndex(int v) {
  if (v < -1 || v >= items_->Count()) throw EListError("List index out of bounds (" + IntToStr(v) + ")");
  if (v >= 0) items_->Item(v)->SetSelected(true);
  else ClearSelection();
}

TListItem* TCustomListView::ItemFocused() const {
  for (TListItem* item : items_->items_)
    if (item->focused_) return item;
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item) {
  if (item) item->SetFocused(true);
  else
    for (TListItem* i : items_->items_) i->focused_ = false;
}

void TCustomListView::ClearSelection() {
  for (TListItem* item : items_->items_)
    if (item->selected_) ChangeSelection(item, false);
}

void TCustomListView::SelectAll() {
  if (!multiSelect_) return;
  // OnChanging is asked for each item separately, so a handler can keep some of them out.
  for (TListItem* item : items_->items_) ChangeSelection(item, true);
}

// Examines each item at most once, starting at startIndex, or at the one after it when inclusive
// is false. With five items, startIndex 3, inclusive off and wrap on, the order is 4, 0, 1, 2, 3,
// so the starting item is tried last. Returns null when nothing matches.
TListItem* TCustomListView::FindCaption(int startIndex, const AnsiString& value, bool partial, bool inclusive,
                                        bool wrap) const {
  int count = items_->Count();
  for (int k = 0; k < count; ++k) {
    int i = startIndex + k + (inclusive ? 0 : 1);
    if (i >= count) {
      if (!wrap) break;
      // One subtraction is enough: with startIndex below count, the sum stays below twice the
      // count.
      i -= count;
    }
    const AnsiString& caption = items_->items_[i]->caption_;
    // A partial match compares only as many leading characters as value has, ignoring case. An
    // empty value therefore matches the first item examined.
    bool match = partial ? AnsiSameText(caption.substr(0, value.size()), value) : AnsiSameText(caption, value);
    if (match) return items_->items_[i];
  }
  return nullptr;
}

bool TCustomListView::AlphaSort() { return CustomSort(nullptr); }

// Picks the comparison in order of priority: the given function, then OnCompare, then the
// captions. The sort is stable, so items that compare equal keep their relative order.
bool TCustomListView::CustomSort(const TLVListCompare& compare) {
  auto& list = items_->items_;
  std::stable_sort(list.begin(), list.end(), [&](TListItem* a, TListItem* b) {
    int result = 0;
    if (compare) result = compare(a, b);
    else if (OnCompare) OnCompare(this, a, b, 0, result);
    else result = AnsiCompareStr(a->caption_, b->caption_);
    // The sort needs a strict "less than", so zero must give false. A handler that leaves result
    // alone thus declares the two items equal.
    return result < 0;
  });
  Invalidate();
  return true;
}

// Zero means there is no header, and the layout, hit test and paint code rely on that to start the
// rows at the top. A text height of 13 gives a header of 19 and, in RowHeight, rows of 17.
int TCustomListView::HeaderHeight() const {
  return viewStyle_ == vsReport && showColumnHeaders_ ? TextHeightOf(*Font()) + 6 : 0;
}

int TCustomListView::RowHeight() const { return TextHeightOf(*Font()) + 4; }

// With a header of 19 and rows of 17, index 2 spans 53 to 70. The index is not checked, and the
// rows run down the view in the same way for each view style.
TRect TCustomListView::ItemRect(int index) const {
  int top = HeaderHeight() + index * RowHeight();
  return {0, top, ClientWidth(), top + RowHeight()};
}

TListItem* TCustomListView::GetItemAt(int x, int y) const {
  // Header clicks must be turned away before the division, which rounds toward zero: with a header
  // of 19, y 18 would otherwise land in row 0.
  if (x < 0 || y < HeaderHeight()) return nullptr;
  int index = (y - HeaderHeight()) / RowHeight();
  return index < items_->Count() ? items_->items_[index] : nullptr;
}

// Adds up widths until x falls inside. For widths 50 and 80, x 49 gives 0, x 50 gives 1 and x 130
// gives -1.
int TCustomListView::ColumnAt(int x) const {
  int left = 0;
  for (int i = 0; i < columns_->Count(); ++i) {
    left += columns_->Items(i)->Width();
    if (x < left) return i;
  }
  return -1;
}

void TCustomListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (y < HeaderHeight()) {
      int column = ColumnAt(x);
      if (column >= 0 && columnClick_) ColClick(columns_->Items(column));
    } else if (TListItem* item = GetItemAt(x, y)) {
      // Ctrl toggles one item and leaves the rest alone, but only with MultiSelect on. Otherwise a
      // click reduces the selection to the clicked item.
      if (multiSelect_ && shift.Contains(ssCtrl)) {
        ChangeSelection(item, !item->selected_);
        item->SetFocused(true);
      } else {
        SelectOnly(item);
      }
    } else {
      ClearSelection();
    }
  }
  // The base class runs last, so its handling of the click already finds the new selection.
  inherited::MouseDown(button, shift, x, y);
}

void TCustomListView::SystemKeyDown(Word key, TShiftState) {
  // The focused item is the starting point, and the first selected one stands in when nothing has
  // the focus.
  TListItem* current = ItemFocused() ? ItemFocused() : Selected();
  int index = current ? current->Index() : -1;
  int last = items_->Count() - 1;
  // Stays outside the valid range unless a movement key sets it, so space and unhandled keys do
  // not move the selection.
  int target = -2;
  switch (key) {
    // With no current item index is -1, so both up and down go to the first row: max(-2, 0) and
    // min(0, last).
    case VK_UP: target = std::max(index - 1, 0); break;
    case VK_DOWN: target = std::min(index + 1, last); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_SPACE:
      if (checkboxes_ && current) current->SetChecked(!current->Checked());
      break;
    default: break;
  }
  // The range test also covers an empty list, where last is -1: home asks for 0 and down for -1,
  // and both are rejected.
  if (target >= 0 && target <= last) SelectOnly(items_->Item(target));
}

void TCustomListView::SystemChar(char ch) {
  // Skips control characters and the space, which SystemKeyDown handles. The cast keeps characters
  // above 127 from comparing as negative where char is signed.
  if (static_cast<unsigned char>(ch) <= 32) return;
  TListItem* current = ItemFocused() ? ItemFocused() : Selected();
  // The search starts after the current item and wraps, so typing the same letter again steps
  // through the items that begin with it. With no current item, -1 makes it start at index 0.
  TListItem* found = FindCaption(current ? current->Index() : -1, AnsiString(1, ch), true, false, true);
  if (found) SelectOnly(found);
}

// Picks an item by caption, or a column header when the text starts with "column:", and clicks at
// its position rather than changing the selection directly. Returns false when there is nothing to
// click.
bool TCustomListView::ChooseItem(const AnsiString& item) {
  static const AnsiString kColumn = "column:";
  if (item.compare(0, kColumn.size(), kColumn) == 0) {
    AnsiString caption = item.substr(kColumn.size());
    int left = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
      TListColumn* c = columns_->Items(i);
      // A header of height zero is not shown, so its columns cannot be chosen.
      if (SameCaption(c->Caption(), caption) && HeaderHeight() > 0) {
        // Aims at the middle of the header cell: a column starting at 50 with width 80 is clicked
        // at x 90.
        MouseClick(this, left + c->Width() / 2, HeaderHeight() / 2);
        return true;
      }
      left += c->Width();
    }
    return false;
  }
  // An exact match anywhere in the list wins over an earlier one that differs only in case. The
  // second search runs only if this one finds nothing.
  TListItem* found = nullptr;
  for (TListItem* i : items_->items_)
    if (!found && i->caption_ == item) found = i;
  if (!found) found = FindCaption(0, item, false, true, false);
  if (!found) return false;
  TRect r = ItemRect(found->Index());
  MouseClick(this, 2, r.Top + r.Height() / 2);
  return true;
}

void TCustomListView::Paint() {
  canvas_->ClearOps();
  canvas_->SetFont(Font());
  canvas_->Brush()->SetColor(Color());
  canvas_->FillRect(ClientRect());
  int header = HeaderHeight();
  int left = 0;
  for (int i = 0; header > 0 && i < columns_->Count(); ++i) {
    TListColumn* c = columns_->Items(i);
    TRect r = Bounds(left, 0, c->Width(), header);
    canvas_->Brush()->SetColor(clBtnFace);
    canvas_->DrawText(c->Caption(), r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    left += c->Width();
  }
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->items_[i];
    TRect row = ItemRect(i);
    // Both colours are set for each row, because the highlight of a selected row would otherwise
    // carry over to the next.
    canvas_->Brush()->SetColor(item->selected_ ? clHighlight : Color());
    canvas_->Font()->SetColor(item->selected_ ? clHighlightText : Font()->Color());
    int x = 0;
    // A view without columns is drawn as if it had one, as wide as the row and holding the
    // caption.
    int columns = std::max(columns_->Count(), 1);
    for (int c = 0; c < columns; ++c) {
      int width = columns_->Count() ? columns_->Items(c)->Width() : row.Width();
      // Column 0 shows the caption and column c shows subitem c - 1. With three columns and one
      // subitem, the third cell is blank.
      AnsiString text = c == 0 ? item->caption_ : (c - 1 < item->subItems_->Count() ? item->subItems_->Get(c - 1) : "");
      canvas_->TextRect({x, row.Top, x + width, row.Bottom}, x + 2, row.Top + 2, text);
      x += width;
    }
  }
}

// Gives the content as one line of text: a selected item A with subitems 1 and 2, followed by B,
// becomes " [*A(1,2)|B]", and an empty list becomes " []".
AnsiString TCustomListView::DescribeValue() const {
  AnsiString s = " [";
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->items_[i];
    if (i) s += '|';
    if (item->selected_) s += '*';
    s += item->caption_;
    if (item->subItems_->Count()) s += "(" + item->subItems_->CommaText() + ")";
  }
  return s + "]";
}

}  // namespace xkv
