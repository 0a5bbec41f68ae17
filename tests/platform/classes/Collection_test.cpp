// Collections: items join, move and leave in order, updates are told once per batch, and copies are
// made item by item.
#include <gtest/gtest.h>

#include "platform/classes/Collection.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

class TNamedItem : public TCollectionItem {
  XKV_CLASS(TNamedItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  AnsiString Caption;
  // The cast to a reference throws std::bad_cast for an item of another class, so Caption is never
  // taken from a wrong type.
  void Assign(TPersistent* source) override { Caption = dynamic_cast<TNamedItem&>(*source).Caption; }
};

class TCountingCollection : public TCollection {
public:
  // The factory given here decides which class Add and Insert create; the static_casts to
  // TNamedItem in Item and in the tests rely on it.
  TCountingCollection() : TCollection(&TCollection::Factory<TNamedItem>) {}
  int updates = 0;
  TNamedItem* Item(int i) const { return static_cast<TNamedItem*>(Items(i)); }

protected:
  void Update(TCollectionItem*) override { ++updates; }
};

}  // namespace

XKV_DEFINE_CLASS(TNamedItem, TCollectionItem)

TEST(Collection, ItemsKeepTheirOrderAndIndex) {
  TCountingCollection c;
  const AnsiString captions[] = {"a", "b", "first"};
  static_cast<TNamedItem*>(c.Add())->Caption = captions[0];
  static_cast<TNamedItem*>(c.Add())->Caption = captions[1];
  // Inserting at 0 pushes "a" and "b" up to positions 1 and 2.
  static_cast<TNamedItem*>(c.Insert(0))->Caption = captions[2];
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(0)->Caption, "first");
  EXPECT_EQ(c.Item(2)->Index(), 2);
  EXPECT_EQ(c.Item(0)->Collection(), &c);
  // IDs follow creation from 0, not position: "a" got 0, "b" 1 and the front item 2.
  EXPECT_EQ(c.FindItemID(2), c.Item(0));
  // An index past the end means the last place, so the order becomes a, b, first.
  c.Item(0)->SetIndex(9);
  EXPECT_EQ(c.Item(2)->Caption, "first");
  c.Delete(0);
  EXPECT_EQ(c.Item(0)->Caption, "b");
  EXPECT_THROW(c.Items(5), EListError);
  // Freeing an item also takes it out of its collection, which leaves only "first".
  c.Item(0)->Free();
  EXPECT_EQ(c.Count(), 1);
}

TEST(Collection, UpdatesAreToldOncePerBatchAndCopiesAreItemByItem) {
  TCountingCollection c, copy;
  c.BeginUpdate();
  for (int i = 0; i < 3; ++i) static_cast<TNamedItem*>(c.Add())->Caption = std::to_string(i);
  EXPECT_EQ(c.updates, 0);
  c.EndUpdate();
  EXPECT_EQ(c.updates, 1);
  // This item must be gone after Assign, which replaces the contents: three items, not four.
  copy.Add();
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Item(2)->Caption, "2");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}
