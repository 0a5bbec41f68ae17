// The compact stored form of record values: every kind of value comes back as the same Variant, kept
// inline or on the heap, through copies and moves.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/db/StoredValue.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {
namespace {

// Other tests pick samples by position: 3 is the 64-bit number, 17 "thirteen byte", 18 the text
// with a nul, 19 the wide text, 20 the array. Add new samples at the end. Texts with a nul carry
// an explicit length, since a plain literal would end at the nul.
std::vector<Variant> Samples() {
  return {NullVariant,
          Unassigned,
          Variant(-7),
          Variant(static_cast<long long>(1) << 40),
          Variant(true),
          Variant(false),
          Variant::OfType(varSmallint, -300),
          Variant::OfType(varByte, 200),
          Variant::OfType(varLongWord, 4000000000LL),
          Variant::FromError(5),
          Variant(2.5),
          Variant(-0.0),
          Variant::FromDate(45000.75),
          Variant::FromCurrency(12.3456),
          Variant::FromSingle(0.1f),
          Variant(""),
          Variant("twelve bytes"),
          Variant("thirteen byte"),
          Variant(AnsiString("nul\0inside", 10)),
          Variant(u"wide"),
          VarArrayOf({1, "a", 2.5}),
          Variant("fourteen bytes"),
          Variant("fifteen bytes.."),
          Variant(AnsiString("a longer text\0with a nul in it", 30))};
}

TEST(StoredValueTest, EveryValueComesBackAsTheSameVariant) {
  for (const Variant& v : Samples()) {
    TStoredValue stored(v);
    Variant back = stored.ToVariant();
    // The type is checked on its own, so that a Smallint coming back as an Integer with the same
    // number would fail.
    EXPECT_EQ(back.VarType(), v.VarType()) << v.ToStr();
    // Null is checked with IsNull on both sides instead of Identical.
    EXPECT_TRUE(back.IsNull() ? v.IsNull() : back.Identical(v)) << v.ToStr();
    EXPECT_EQ(stored.IsNull(), v.IsNull());
  }
}

TEST(StoredValueTest, CopiesAndMovesKeepTheirOwnValues) {
  std::vector<TStoredValue> values;
  for (const Variant& v : Samples()) values.emplace_back(v);
  std::vector<TStoredValue> copies = values;
  // Moving the vector hands over its storage; the copies were made before and must not share
  // values with it.
  std::vector<TStoredValue> moved = std::move(values);
  copies[17] = TStoredValue(Variant("another long text"));
  // A text replaces the wide text in copies only; moved[19] must still read u"wide".
  copies[19] = copies[18];
  // The target holds an array, so the move has to replace a value of another kind.
  moved[20] = std::move(moved[17]);
  EXPECT_EQ(moved[20].ToVariant().AsString(), "thirteen byte");
  EXPECT_TRUE(moved[17].IsNull()) << "a moved-from value is Null";
  EXPECT_EQ(copies[17].ToVariant().AsString(), "another long text");
  EXPECT_EQ(copies[19].ToVariant().VarType(), varString);
  EXPECT_EQ(moved[19].ToVariant().AsWideString(), u"wide");
  EXPECT_EQ(copies[3].ToVariant().AsInt64(), static_cast<long long>(1) << 40);
}

TEST(StoredValueTest, LongTextsAreCopiedAssignedAndMovedOverOneAnother) {
  const AnsiString longer("a longer text\0with a nul in it", 30);
  // Both texts exceed the 14 bytes kept inline, and they differ in length (15 and 30), so the
  // assignment cannot simply reuse the old size.
  TStoredValue a{Variant("fifteen bytes..")}, b{Variant(longer)};
  TStoredValue copy = b;
  a = b;
  const TStoredValue& self = b;
  // Self-assignment must not release the text before copying it.
  b = self;
  EXPECT_EQ(a.ToVariant().AsString(), longer);
  EXPECT_EQ(b.ToVariant().AsString(), longer) << "assigned to itself";
  TStoredValue moved = std::move(copy);
  // A moved-from value can be assigned again and then holds the new text.
  copy = TStoredValue(Variant("short"));
  a = std::move(moved);
  EXPECT_EQ(a.ToVariant().AsString(), longer);
  EXPECT_EQ(copy.ToVariant().AsString(), "short");
  EXPECT_TRUE(moved.IsNull());
}

}  // namespace
}  // namespace xkv
