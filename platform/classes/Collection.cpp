// Collections and their items.
#include "platform/classes/Collection.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Keeps the ordered list of a collection and the back pointer of each item in step. Items join
// through InsertItem and leave through RemoveItem, whether they are built, moved or freed, so both
// sides of the link change together. Changes are reported through Changed, which passes them to
// the virtual Update only while updateCount_ is zero.
XKV_DEFINE_CLASS(TCollectionItem, TPersistent)
XKV_DEFINE_CLASS(TCollection, TPersistent)

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
  // Unlinking here is what lets the Free loops in Clear and ~TCollection end: each freed item
  // takes itself out of items_.
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  // The old collection must let go first, because RemoveItem sets collection_ to nil and would
  // wipe out the new link.
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  int current = Index();
  if (current < 0 || index == current) return;
  auto& items = collection_->items_;
  // The index is the position after the move: with three items, 9 becomes 2 and the item ends up
  // last.
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
  if (collection_) collection_->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(ItemFactory factory, TPersistent* owner) : factory_(factory), owner_(owner) {}

TCollection::~TCollection() {
  // Raised and not lowered again, so the removals below do not call Update on a collection that is
  // being destroyed.
  ++updateCount_;
  while (!items_.empty()) items_.back()->Free();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[index];
}

TCollectionItem* TCollection::Add() {
  // The base constructor of the item already links it into items_, so when AfterConstruction
  // fails, Free both unlinks and destroys it.
  TCollectionItem* item = factory_(this);
  try {
    item->AfterConstruction();
  } catch (...) {
    item->Free();
    throw;
  }
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) { Items(index)->Free(); }

void TCollection::Clear() {
  if (items_.empty()) return;
  // Turns the removals into a single Update(nil) at the end.
  BeginUpdate();
  while (!items_.empty()) items_.back()->Free();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reports; one without a matching BeginUpdate does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    // Nil or a source that is no collection: the base class lets the source try AssignTo, or
    // raises EConvertError.
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->items_) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  // IDs count up and are not reused: after 0, 1 and 2, deleting 1 makes the next item 3. An item
  // that changes collection gets a new ID.
  item->id_ = nextId_++;
  Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->collection_ = nullptr;
  Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
  if (updateCount_ == 0) Update(item);
}

void TCollection::IndexError(int index) const {
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

}  // namespace xkv
