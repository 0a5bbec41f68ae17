// Identifier conversions of integer property types, found by the property's type name.
#include <gtest/gtest.h>

#include "platform/classes/TypInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/IntConsts.h"

using namespace xkv;

// Checks the lookup of identifier converters by property type name: identifier to value, value to
// identifier, and types added at run time. The lookup yields a converter or nullptr, and the
// converter's own result tells whether it knew the identifier, so both levels are tested. Upper
// and lower case make no difference in the cases here, and numeric text such as "255" is refused.
TEST(IntConsts, ConvertsIdentifiersOfTheKnownTypes) {
  struct Case {
    const char* typeName;
    const char* ident;
    bool found;
    Integer value;
  };
  const Case cases[] = {
      {"TColor", "clRed", true, clRed},         {"tcolor", "CLBTNFACE", true, clBtnFace},
      {"TColor", "255", false, 0},              {"TColor", "$0000FF", false, 0},
      {"TColor", "clNoSuch", false, 0},         {"TCursor", "crHourGlass", true, crHourGlass},
      {"TCursor", "crNoSuch", false, 0},        {"TFontCharset", "GB2312_CHARSET", true, 134},
      {"TFontCharset", "chinesebig5_charset", true, 136},
  };
  for (const Case& c : cases) {
    TIdentToInt convert = FindIdentToInt(c.typeName);
    ASSERT_NE(convert, nullptr) << c.typeName;
    Integer v = 0;
    EXPECT_EQ(convert(c.ident, v), c.found) << c.ident;
    // A refused identifier has no value to compare.
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.ident;
    }
  }
  EXPECT_EQ(FindIdentToInt("Integer"), nullptr);
  AnsiString ident;
  EXPECT_TRUE(FindIntToIdent("TCursor")(crHandPoint, ident));
  EXPECT_EQ(ident, "crHandPoint");
}

TEST(IntConsts, PropertiesOfTheseTypesCarryTheirTypeNames) {
  TControl control(nullptr);
  const TPropInfo* color = GetPropInfo(control.Font(), "Color");
  ASSERT_NE(color, nullptr);
  // This stored name is the key that FindIdentToInt takes.
  EXPECT_EQ(color->TypeName, "TColor");
  EXPECT_EQ(GetPropInfo(control.Font(), "Charset")->TypeName, "TFontCharset");
}

TEST(IntConsts, OtherTypesCanBeRegistered) {
  // Registers only the identifier-to-value direction; the converter reports success through its
  // result, not through v.
  RegisterIntegerConsts("TTestLevel", [](const AnsiString& s, Integer& v) {
    v = 9;
    return s == "lvHigh";
  }, nullptr);
  Integer v = 0;
  EXPECT_TRUE(FindIdentToInt("TTestLevel")("lvHigh", v));
  EXPECT_EQ(v, 9);
}
