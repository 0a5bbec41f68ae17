// Variant values: conversions, Null and Empty, arrays with bounds, copies behaving as values.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

using namespace xkv;

// Pins down how Variant behaves as a value: scalar conversions, arrays with explicit bounds,
// copies that later writes leave alone, and equality by value as against identity. The tests build
// their values on the spot with the constructors, VarArrayCreate, VarArrayOf or VarByteArray and
// share no state. A refused conversion, bound or index is expected as EVariantError.
TEST(Variant, ConversionsFollowTheVariantRules) {
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);    // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  // True becomes -1, not 1, so a caller that compares the integer with 1 would miss it.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant(12).AsString(), "12");
  EXPECT_EQ(Variant(1.5).AsString(), "1.5");
  EXPECT_EQ(Variant(false).AsString(), "False");
  EXPECT_EQ(Variant(u"abc").AsString(), "abc");
  EXPECT_EQ(Variant(u"abc").VarType(), varOleStr);
  EXPECT_EQ(Variant("abc").VarType(), varString);
  EXPECT_THROW(Variant("abc").AsInteger(), EVariantError);
  // Null refuses to become a number, where Empty above gives 0; only ToStr turns Null into an
  // empty text.
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
  EXPECT_EQ(Variant::Null().ToStr(), "");
}

TEST(Variant, WideAndAnsiTextsConvertThroughTheProcessCodePage) {
  AnsiString gbk = "中文";  // two double-byte characters
  // Four bytes for two characters show that the literal is in a double-byte code page. In UTF-8 it
  // would take six, and the round trip below would say nothing about such a code page.
  ASSERT_EQ(gbk.size(), 4u);
  Variant wide(Variant(gbk).AsWideString());
  EXPECT_EQ(wide.AsWideString(), u"中文");
  EXPECT_EQ(wide.AsString(), gbk);
}

TEST(Variant, ArraysHaveBoundsAndRaiseOutOfRange) {
  Variant a = VarArrayCreate({{0, 3}});
  EXPECT_TRUE(a.IsArray());
  EXPECT_FALSE(VarIsEmpty(a));
  // An array without elements is still an array value and must not pass for Empty.
  EXPECT_FALSE(VarIsEmpty(VarArrayOf({})));
  EXPECT_EQ(a.LowBound(1), 0);
  EXPECT_EQ(a.HighBound(1), 3);
  a[2] = "x";
  EXPECT_EQ(a[2].AsString(), "x");
  EXPECT_THROW(a[4], EVariantError);
  EXPECT_THROW(a[-1], EVariantError);
  EXPECT_THROW(Variant(1)[0], EVariantError);
  const Variant scalar(1);
  EXPECT_THROW(scalar[0], EVariantError);
  EXPECT_THROW(scalar.At({0, 0}), EVariantError);

  // Indexes follow the order of the bounds: {2, 1} is the upper corner, while {0, 0} fails because
  // the first dimension starts at 1.
  Variant m = VarArrayCreate({{1, 2}, {0, 1}});
  m.At({2, 1}) = 7;
  EXPECT_EQ(m.At({2, 1}).AsInteger(), 7);
  EXPECT_EQ(m.DimCount(), 2);
  EXPECT_THROW(m.At({0, 0}), EVariantError);
}

TEST(Variant, BoundsThatOverflowAreRefused) {
  const std::vector<VarArrayBound> refused[] = {
      {{INT32_MIN, INT32_MAX}},        // 2^32 elements
      {{5, 3}},                        // reversed
      {{0, 65535}, {0, 65535}},        // 2^32 elements over two dimensions
      {{0, -1}, {INT32_MIN, INT32_MAX}},  // no elements, but a dimension no Integer can count
  };
  for (const auto& bounds : refused) EXPECT_THROW(VarArrayCreate(bounds), EVariantError) << bounds.size();
  // One element at the very top of the range: the count is 1, although high + 1 does not fit in 32
  // bits.
  Variant edge = VarArrayCreate({{INT32_MAX, INT32_MAX}});
  edge[INT32_MAX] = 1;
  EXPECT_EQ(edge[INT32_MAX].AsInteger(), 1);
  EXPECT_THROW(edge[INT32_MIN], EVariantError);
  // A high bound one below the low bound means zero elements, so even the low bound is no valid
  // index.
  Variant empty = VarArrayCreate({{INT32_MIN + 1, INT32_MIN}});
  EXPECT_THROW(empty[INT32_MIN + 1], EVariantError);
  Variant small = VarArrayCreate({{INT32_MIN, INT32_MIN}});
  // Growing from one element at INT32_MIN up to INT32_MAX would make 2^32 elements.
  EXPECT_THROW(small.Redim(INT32_MAX), EVariantError);
}

TEST(Variant, CopiesOfArraysAreIndependent) {
  Variant a = VarArrayOf({1, 2});
  Variant b = a;
  b[0] = 9;
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_EQ(b[0].AsInteger(), 9);
}

TEST(Variant, ResizingKeepsTheElementsThatRemainAndLeavesCopiesAlone) {
  Variant a = VarArrayCreate({{1, 3}});
  a[1] = "a long text that is kept on the heap";
  a[3] = 3;
  // Taken before both resizes, so its bound and last element show that neither reached the copy.
  const Variant before = a;
  a.Redim(4);
  EXPECT_EQ(a.HighBound(1), 4);
  EXPECT_EQ(a[1].AsString(), "a long text that is kept on the heap");
  EXPECT_EQ(a[3].AsInteger(), 3);
  EXPECT_TRUE(a[4].IsEmpty());
  a.Redim(1);
  EXPECT_EQ(a[1].AsString(), "a long text that is kept on the heap");
  EXPECT_THROW(a[2], EVariantError);
  EXPECT_EQ(before.HighBound(1), 3);
  EXPECT_EQ(before[3].AsInteger(), 3);
  Variant bytes = VarArrayCreate({{0, 0}}, varByte);
  // Elements added to a byte array start as 0, where those added to a Variant array above are
  // Empty.
  bytes.Redim(2);
  EXPECT_EQ(bytes[2].AsInteger(), 0);
  Variant grid = VarArrayCreate({{0, 1}, {0, 1}});
  EXPECT_THROW(grid.Redim(3), EVariantError);
}

TEST(Variant, CopiesOfMultiDimensionalArraysAreIndependentAndDimensionsAreLimited) {
  Variant m = VarArrayCreate({{1, 2}, {-1, 0}, {0, 2}});
  m.At({2, 0, 2}) = "x";
  Variant copy = m;
  copy.At({2, 0, 2}) = "y";
  EXPECT_EQ(m.At({2, 0, 2}).AsString(), "x");
  EXPECT_EQ(copy.LowBound(2), -1);
  EXPECT_EQ(copy.HighBound(3), 2);
  // The result turns true again once the texts match, so Identical looks at the contents and not
  // at shared storage.
  EXPECT_FALSE(m.Identical(copy));
  copy.At({2, 0, 2}) = "x";
  EXPECT_TRUE(m.Identical(copy));
  // With one element per dimension the total stays 1, so only the number of dimensions can cause
  // the refusal at 65.
  EXPECT_NO_THROW(VarArrayCreate(std::vector<VarArrayBound>(64, {0, 0})));
  EXPECT_THROW(VarArrayCreate(std::vector<VarArrayBound>(65, {0, 0})), EVariantError);
}

TEST(Variant, ArraysOfHandedOverItemsKeepThemAndStayIndependent) {
  std::vector<Variant> items{Variant("a long text that is kept on the heap"), Variant(2)};
  // Copied before the move, because items must not be read for its texts afterwards.
  const std::vector<Variant> kept = items;
  Variant moved = VarArrayOf(std::move(items));
  Variant copied = VarArrayOf(kept);
  moved[0] = "changed";
  EXPECT_EQ(moved.LowBound(1), 0);
  EXPECT_EQ(moved.HighBound(1), 1);
  EXPECT_EQ(copied[0].AsString(), "a long text that is kept on the heap");
  EXPECT_EQ(kept[0].AsString(), "a long text that is kept on the heap");
  EXPECT_EQ(moved[1].AsInteger(), 2);
  EXPECT_EQ(VarArrayOf({}).HighBound(1), -1);
}

TEST(Variant, StringPtrShowsOnlyTheTextOfAnAnsiString) {
  const Variant text("abc");
  ASSERT_NE(text.StringPtr(), nullptr);
  EXPECT_EQ(*text.StringPtr(), "abc");
  // The wide text has the same letters but another type, and the array merely contains an
  // AnsiString; both give no pointer.
  for (const Variant& other : {Variant(u"abc"), Variant(1), Variant::Null(), Variant(), VarArrayOf({text})})
    EXPECT_EQ(other.StringPtr(), nullptr) << other.VarType();
}

TEST(Variant, EqualityComparesByValue) {
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_TRUE(Variant("a") == Variant(u"a"));
  EXPECT_FALSE(Variant::Null() == Variant());
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant(1).Identical(Variant(1.0)));
}

TEST(Variant, ByteArraysRoundTrip) {
  // The explicit length is needed: the first byte is zero, and without it the string would end up
  // empty.
  std::string bytes("\x00\xff\x10", 3);
  Variant v = VarByteArray(bytes);
  EXPECT_EQ(v.VarType(), varArray | varByte);
  EXPECT_EQ(VarByteArrayBytes(v), bytes);
}
