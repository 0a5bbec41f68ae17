// Records as single blocks: their references (a weak one expires with the last owning one, also when a
// detail list outlives its master; records read from one packet share memory but go one by one),
// their slots past the columns and their original values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/db/RecordStore.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {
namespace {

std::shared_ptr<const TLayout> MasterLayout() {
  auto lines = std::make_shared<const TLayout>(
      std::vector<TColumnDef>{{"LNO", ftInteger, 0, false, nullptr}, {"ITEM", ftString, 20, false, nullptr}});
  return std::make_shared<const TLayout>(
      std::vector<TColumnDef>{{"ID", ftInteger, 0, false, nullptr}, {"LINES", ftDataSet, 0, false, lines},
                              {"NAME", ftString, 20, false, nullptr}});
}

TEST(RecordStoreTest, WeakReferencesExpireWithTheLastOwnerEvenWhenADetailListOutlivesItsMaster) {
  auto list = std::make_shared<TRecordList>();
  list->Layout = MasterLayout();
  TRecordPtr master = NewRecord(list->Layout);
  AppendRecord(list, master);
  // This reference keeps the detail list and its lines alive, but not the master they belong to.
  std::shared_ptr<TRecordList> lines = master->Nested()[0];
  TRecordPtr line = NewRecord(lines->Layout);
  // At 36 bytes the text is too long to be kept inline, so the check at the end also covers a
  // value on the heap.
  line->Columns()[1] = TStoredValue(Variant("a line text longer than twelve bytes"));
  AppendRecord(lines, line);
  TRecordWeakPtr bookmark(master.get());
  TRecordWeakPtr sameRecord(master.get());
  // Neither sorts before the other, which is how an ordered container recognises two weak
  // references to one record as the same key.
  EXPECT_FALSE(bookmark.owner_before(sameRecord) || sameRecord.owner_before(bookmark));

  // Gives up the test's own reference first; the list holds the last one until ClearRecords drops
  // it.
  master.reset();
  EXPECT_EQ(bookmark.lock(), list->Items.front()) << "the list still owns the master";
  EXPECT_FALSE(bookmark.expired());
  ClearRecords(*list);
  EXPECT_TRUE(bookmark.expired());
  EXPECT_EQ(bookmark.lock(), nullptr);
  EXPECT_TRUE(lines->Owner.expired()) << "the detail list held elsewhere no longer reaches its master";
  EXPECT_EQ(lines->Items.front()->Columns()[1].ToVariant().AsString(), "a line text longer than twelve bytes");
  // The list still owns the line after this, so the line goes with the list in the next step, when
  // its master is long gone.
  line.reset();
  lines.reset();
}

// The packet rows of a master with lines, as a data set reads them.
Variant PacketRows(int masters) {
  // Each row lists its values in the column order of MasterLayout, with the lines as an array of
  // rows in the second place.
  std::vector<Variant> rows;
  for (int m = 0; m < masters; ++m) {
    Variant lines = VarArrayOf({VarArrayOf({1, "a line text longer than twelve bytes"}), VarArrayOf({2, "short"})});
    rows.push_back(VarArrayOf({m, lines, "master " + IntToStr(m)}));
  }
  return VarArrayOf(rows);
}

TEST(RecordStoreTest, RecordsReadFromOnePacketGoOneByOneInAnyOrder) {
  auto list = std::make_shared<TRecordList>();
  list->Layout = MasterLayout();
  EXPECT_EQ(AppendPacketRows(list, PacketRows(4)), 4);
  // Copying the pointers makes this vector a second owner, so ClearRecords empties the list
  // without releasing a master.
  std::vector<TRecordPtr> masters = list->Items;
  TRecordWeakPtr second(masters[1].get());
  std::shared_ptr<TRecordList> lines = masters[2]->Nested()[0];
  TRecordPtr line = lines->Items[1];
  ClearRecords(*list);
  // Released out of order, 0, 3, 1, while master 2 stays: memory shared by the packet has to last
  // until its last record goes.
  masters[0].reset();
  masters[3].reset();
  masters[1].reset();
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(masters[2]->Columns()[2].ToVariant().AsString(), "master 2") << "a record outlives the others of its packet";
  // Ownership now shrinks step by step: without the master its detail list still holds the lines,
  // and without the list one line still stands by itself.
  masters[2].reset();
  EXPECT_EQ(lines->Items[0]->Columns()[1].ToVariant().AsString(), "a line text longer than twelve bytes");
  lines.reset();
  EXPECT_EQ(line->Columns()[1].ToVariant().AsString(), "short") << "a line outlives its master and its list";
  // The row has two values where the layout has three columns, so it is refused.
  EXPECT_THROW(AppendPacketRows(list, VarArrayOf({VarArrayOf({1, Unassigned})})), EDatabaseError);
}

TEST(RecordStoreTest, SlotsPastTheColumnsAndOriginalValuesLiveBesideTheColumns) {
  TRecordPtr r = TRecord::Create(2, 0);
  r->Columns()[0] = TStoredValue(Variant(7));
  EXPECT_EQ(r->SlotCount(), 2u);
  EXPECT_TRUE(r->Slot(5).IsNull()) << "a slot not yet made reads Null";
  r->MutableSlot(3) = TStoredValue(Variant("Y"));
  // The highest slot written is 3, which makes four slots. Reading slot 5 above added none, or the
  // count would be 6. Slot 2, created on the way, reads Null.
  EXPECT_EQ(r->SlotCount(), 4u);
  EXPECT_EQ(r->Slot(3).ToVariant().AsString(), "Y");
  EXPECT_TRUE(r->Slot(2).IsNull());

  EXPECT_FALSE(r->HasOriginal());
  EXPECT_EQ(r->Original().data(), r->Columns().data()) << "without kept values the columns are the original";
  // Takes a copy of the values: the column changes to 8 below while the original still reads 7.
  // After DropOriginal, Original gives the current columns again, so it reads 8.
  r->KeepOriginal(r->Columns());
  r->Columns()[0] = TStoredValue(Variant(8));
  EXPECT_EQ(r->Original()[0].ToVariant().AsInteger(), 7);
  r->DropOriginal();
  EXPECT_FALSE(r->HasOriginal());
  EXPECT_EQ(r->Original()[0].ToVariant().AsInteger(), 8);
  EXPECT_EQ(r->Slot(3).ToVariant().AsString(), "Y") << "dropping the original keeps the calculated slots";
  // A second round shows that slot 3 also survives when an original is kept and dropped again.
  r->KeepOriginal(r->Columns());
  r->DropOriginal();
  EXPECT_EQ(r->Slot(3).ToVariant().AsString(), "Y");
}

}  // namespace
}  // namespace xkv
