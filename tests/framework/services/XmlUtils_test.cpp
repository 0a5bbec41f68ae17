// XML text helpers: loading texts that parse and texts that do not, and reading one value by XPath.
#include <gtest/gtest.h>

#include "framework/services/XmlUtils.h"

using namespace vorn;

// Shows that a text that does not parse still gives a document, only without a root element, and
// that ReadXmlAttr answers bad text, bad paths and absent nodes or attributes with the default.
TEST(XmlUtils, NewDocumentsDoNotValidate) {
  EXPECT_FALSE(NewXmlDocument().ValidateOnParse());
  EXPECT_TRUE(LoadXmlText("<a/>").DocumentElement());
  xkv::TXmlDocument bad = LoadXmlText("<a>");
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad.DocumentElement());
}

TEST(XmlUtils, ReadXmlAttr) {
  const char* xml = "<a><b c=\"1\">inner</b></a>";
  struct Case {
    const char* text;
    const char* path;
    const char* attr;
    const char* expected;
  };
  const Case cases[] = {
      {xml, "//b", "c", "1"},         {xml, "//b", "d", "dflt"},   {xml, "//b", "  ", "inner"},
      {xml, "//x", "c", "dflt"},      {"not xml", "//b", "c", "dflt"}, {xml, "//[", "c", "dflt"},
      {"", "//b", "c", "dflt"},
  };
  for (const Case& c : cases) {
    // Starts with another text so that a case leaving the value untouched would fail.
    AnsiString value = "stale";
    ReadXmlAttr(c.text, c.path, c.attr, value, "dflt");
    EXPECT_EQ(value, c.expected) << c.text << " " << c.path << " " << c.attr;
  }
}
