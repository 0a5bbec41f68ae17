// Packet rows in the encoded form: they decode to the same rows and are read into the same records
// as the variant form, every kind of value kept; malformed ones are refused and leave a list as it was.
#include "platform/db/PacketRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/MemoryProvider.h"
#include "platform/db/RecordStore.h"
#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

// A value of every kind a column may hold; texts around the longest one kept inline (14 bytes).
std::vector<Variant> Values() {
  return {NullVariant, Unassigned, Variant(-7), Variant(static_cast<long long>(1) << 40), Variant(true),
          Variant(false), Variant::OfType(varSmallint, -300), Variant::OfType(varShortInt, -5),
          Variant::OfType(varByte, 200), Variant::OfType(varWord, 60000), Variant::OfType(varLongWord, 4000000000LL),
          Variant::FromError(5), Variant(2.5), Variant::FromDate(45000.75), Variant::FromCurrency(12.3456),
          Variant::FromSingle(0.1f), Variant(""), Variant("fourteen bytes"), Variant("fifteen bytes.."),
          Variant(AnsiString("nul\0inside", 10)), Variant(u"wide"), VarByteArray("bytes")};
}

// Master rows [ID, VALUE, LINES, NAME], one per value, each with two lines [LNO, ITEM]; the last value
// of all is a short text, so that the last text read ends the bytes.
std::shared_ptr<const TLayout> Layout() {
  auto lines = std::make_shared<const TLayout>(
      std::vector<TColumnDef>{{"LNO", ftInteger, 0, false, nullptr}, {"ITEM", ftString, 20, false, nullptr}});
  return std::make_shared<const TLayout>(std::vector<TColumnDef>{{"ID", ftInteger, 0, false, nullptr},
                                                                 {"VALUE", ftVariant, 0, false, nullptr},
                                                                 {"LINES", ftDataSet, 0, false, lines},
                                                                 {"NAME", ftString, 20, false, nullptr}});
}

Variant Line(int l, const Variant& item) { return VarArrayOf({l, item}); }

Variant VariantRows() {
  std::vector<Variant> rows;
  std::vector<Variant> values = Values();
  for (size_t i = 0; i < values.size(); ++i) {
    Variant lines = VarArrayOf({Line(1, values[i]), Line(2, "line")});
    rows.push_back(VarArrayOf({static_cast<int>(i), values[i], lines, "m" + std::to_string(i)}));
  }
  return VarArrayOf(rows);
}

Variant EncodedRows() {
  TPacketRowsWriter rows;
  std::vector<Variant> values = Values();
  for (size_t i = 0; i < values.size(); ++i) {
    rows.BeginRow(4);
    rows.Value(static_cast<int>(i));
    rows.Value(values[i]);
    size_t mark = rows.BeginRows();
    for (const Variant& line : {Line(1, values[i]), Line(2, "line")}) {
      rows.BeginRow(2);
      for (const Variant& v : line.Elements()) rows.Value(v);
    }
    rows.EndRows(mark, 2);
    rows.Value("m" + std::to_string(i));
  }
  return rows.Finish(static_cast<int>(values.size()));
}

std::shared_ptr<TRecordList> NewList() {
  auto list = std::make_shared<TRecordList>();
  list->Layout = Layout();
  return list;
}

// The values of a list's records, detail lists as arrays of their records' values.
Variant ListValues(const TRecordList& list) {
  std::vector<Variant> rows;
  for (const TRecordPtr& r : list.Items) {
    std::vector<Variant> values;
    for (int c = 0; c < list.Layout->Count(); ++c) {
      int ordinal = list.Layout->NestedOrdinal(c);
      values.push_back(ordinal < 0 ? r->Columns()[c].ToVariant() : ListValues(*r->Nested()[ordinal]));
    }
    rows.push_back(VarArrayOf(values));
  }
  return VarArrayOf(rows);
}

TEST(PacketRowsTest, EncodedRowsDecodeAndReadAsTheVariantRows) {
  Variant encoded = EncodedRows();
  ASSERT_TRUE(IsEncodedRows(encoded));
  EXPECT_TRUE(DecodePacketRows(encoded).Identical(VariantRows()));

  auto fromEncoded = NewList(), fromVariants = NewList();
  EXPECT_EQ(AppendPacketRows(fromEncoded, encoded), static_cast<int>(Values().size()));
  AppendPacketRows(fromVariants, VariantRows());
  Variant read = ListValues(*fromEncoded), expected = ListValues(*fromVariants);
  ASSERT_EQ(read.Elements().size(), expected.Elements().size());
  for (size_t i = 0; i < expected.Elements().size(); ++i)
    EXPECT_TRUE(read[static_cast<int>(i)].Identical(expected[static_cast<int>(i)])) << "row " << i;
  EXPECT_EQ(fromEncoded->Items[3]->Nested()[0]->Owner.lock(), fromEncoded->Items[3]) << "lines know their master";
  EXPECT_LT(fromEncoded->Items[0]->Nested()[0]->Items[0]->Rank, fromEncoded->Items[0]->Nested()[0]->Items[1]->Rank);
}

TEST(PacketRowsTest, MalformedEncodedRowsAreRefusedAndLeaveTheListAsItWas) {
  const std::string good = *EncodedRows().StringPtr();
  std::vector<std::string> cases;
  for (size_t size = 0; size < good.size(); ++size) cases.push_back(good.substr(0, size));
  cases.push_back(good + "x");
  // An array header: tag, element type, dimension count, low bound, high bound (at byte 8).
  constexpr size_t kHeader = 12;
  std::string wrongColumns = good;
  wrongColumns[kHeader + 8] = 2;   // the first row's high bound: 3 columns instead of 4
  cases.push_back(wrongColumns);
  std::string tooMany = good;
  tooMany[8] = '\x7f';   // far more rows than bytes
  cases.push_back(tooMany);
  std::string highest = good;
  highest.replace(8, 4, "\xff\xff\xff\x7f", 4);   // the highest bound there is
  cases.push_back(highest);
  cases.push_back(std::string("\x20\x01\x00\x00\x00x", 6));   // a text, not an array of rows

  auto list = NewList();
  AppendPacketRows(list, EncodedRows());
  const Variant before = ListValues(*list);
  const Int64 version = list->Version;
  for (const std::string& bytes : cases) {
    EXPECT_THROW(AppendPacketRows(list, Variant(bytes)), EDatabaseError) << bytes.size();
    EXPECT_THROW(DecodePacketRows(Variant(bytes)), EDatabaseError) << bytes.size();
  }
  EXPECT_TRUE(ListValues(*list).Identical(before));
  EXPECT_EQ(list->Version, version);
}

TEST(PacketRowsTest, AMemoryProviderServesItsRowsEncodedPacketByPacket) {
  Variant lines = VarArrayOf({PacketFieldDef("LNO", ftInteger), PacketFieldDef("ITEM", ftString, 20)});
  Variant fields = VarArrayOf({PacketFieldDef("ID", ftInteger), PacketFieldDef("VALUE", ftVariant),
                               PacketFieldDef("LINES", ftDataSet, 0, false, lines), PacketFieldDef("NAME", ftString, 20)});
  TMemoryProvider provider(fields, VariantRows());
  const Variant all = VariantRows();
  const std::vector<Variant> rows(all.Elements().begin(), all.Elements().end());
  int recs = 0;
  Variant params, owner;
  Variant first = provider.GetRecords(5, recs, grReset, "", params, owner);
  EXPECT_EQ(recs, 5);
  EXPECT_TRUE(IsEncodedRows(first[pkRows]));
  EXPECT_TRUE(DecodePacketRows(first[pkRows]).Identical(VarArrayOf(std::vector<Variant>(rows.begin(), rows.begin() + 5))));
  EXPECT_TRUE(first[pkMore].AsBoolean());
  Variant rest = provider.GetRecords(-1, recs, 0, "", params, owner);
  EXPECT_EQ(recs, static_cast<int>(rows.size()) - 5);
  EXPECT_TRUE(DecodePacketRows(rest[pkRows]).Identical(VarArrayOf(std::vector<Variant>(rows.begin() + 5, rows.end()))));
  EXPECT_FALSE(rest[pkMore].AsBoolean());
  EXPECT_TRUE(provider.Rows().Identical(all));
}

}  // namespace
}  // namespace xkv
