// Collections: an owned, ordered list of items of one class (list-view columns, status panels, grid
// columns). Items know their collection and index; the collection frees its items.
#pragma once

#include <vector>

#include "platform/classes/Component.h"

namespace xkv {

class TCollection;

class TCollectionItem : public TPersistent {
  XKV_CLASS(TCollectionItem, TPersistent)
public:
  // Joins the collection (at its end) when one is given.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  // Moves the item to another collection (or none).
  void SetCollection(TCollection* collection);
  int Index() const;
  // Moves the item within its collection.
  virtual void SetIndex(int index);
  // Unique within the collection, in order of creation.
  int ID() const { return id_; }
  virtual AnsiString DisplayName() const { return ClassName(); }

protected:
  // Tells the collection that this item (or, with allItems, every item) changed.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
  XKV_CLASS(TCollection, TPersistent)
public:
  // Makes one item of the collection's class inside it.
  using ItemFactory = TCollectionItem* (*)(TCollection* collection);
  template <class T>
  static TCollectionItem* Factory(TCollection* collection) {
    return new T(collection);
  }

  TCollection(ItemFactory factory, TPersistent* owner = nullptr);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // EListError outside 0 to Count - 1.
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  TPersistent* Owner() const { return owner_; }

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies another collection item by item (each item's Assign).
  void Assign(TPersistent* source) override;

protected:
  // Told of a change of one item, or of the whole collection (nil), outside BeginUpdate/EndUpdate.
  virtual void Update(TCollectionItem* item) { (void)item; }

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed(TCollectionItem* item);
  [[noreturn]] void IndexError(int index) const;

  ItemFactory factory_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
};

}  // namespace xkv
