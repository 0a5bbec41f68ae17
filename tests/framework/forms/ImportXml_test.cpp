// Reading the data-import XML: the documents of every dataimport element with the values of the
// first one's field lists, and the texts that are no import.
#include <gtest/gtest.h>

#include "framework/forms/ImportXml.h"

namespace {

using vorn::ParseImportXml;
using vorn::TImportRow;
using vorn::TImportXml;

// The second dataimport names only E as a head field, yet its document keeps A and loses E,
// because the lists of the first dataimport govern the documents of them all.
TEST(ImportXmlTest, DocumentsOfEveryListCarryTheNamedValuesOfTheFirstListsFields) {
  const TImportXml import = ParseImportXml(
      "<data><dataimport headfields=\"A||B|CREATOR|flag\" bodyfields=\"C|D\">"
      "<doc><head><row A=\"1\" B=\"\" CREATOR=\"U9\" flag=\"7\" E=\"x\"/><row A=\"2\"/></head>"
      "<body><line D=\"d1\" C=\"c1\"/><other/></body></doc>"
      "<another><head/></another></dataimport>"
      "<dataimport headfields=\"E\"><third><head><row A=\"&lt;3\" E=\"e\"/></head></third></dataimport></data>");
  ASSERT_EQ(import.Fault, TImportXml::ifNone);
  ASSERT_EQ(import.Documents.size(), 3u);
  ASSERT_TRUE(import.Documents[0].Head);
  // Only the first row of a head counts, so A="2" is ignored. B stays with its empty value, E is
  // in no list of the first element, and CREATOR and flag are dropped although headfields names
  // them.
  EXPECT_EQ(*import.Documents[0].Head, (TImportRow{{"A", "1"}, {"B", ""}})) << "system columns are the session's";
  // Each child of body is one line whatever its tag, so the bare other element still gives an
  // empty row.
  EXPECT_EQ(import.Documents[0].Lines, (std::vector<TImportRow>{{{"C", "c1"}, {"D", "d1"}}, {}}));
  // A head element without a row counts as no head, hence the check before each dereference.
  EXPECT_FALSE(import.Documents[1].Head);
  EXPECT_TRUE(import.Documents[1].Lines.empty());
  ASSERT_TRUE(import.Documents[2].Head);
  EXPECT_EQ(*import.Documents[2].Head, (TImportRow{{"A", "<3"}}));
}

TEST(ImportXmlTest, TextsThatAreNoImportAreToldApart) {
  const std::pair<const char*, TImportXml::TFault> cases[] = {
      {"<dataimport headfields=\"A\"><doc>", TImportXml::ifNotXml},
      {"", TImportXml::ifNotXml},
      {"<data><doc/></data>", TImportXml::ifNoSettings},
      {"<dataimport/>", TImportXml::ifNone},
  };
  for (const auto& [xml, fault] : cases) {
    SCOPED_TRACE(xml);
    const TImportXml import = ParseImportXml(xml);
    EXPECT_EQ(import.Fault, fault);
    // A reason comes only with text that cannot be parsed; a missing dataimport is told by the
    // fault alone.
    EXPECT_EQ(import.Reason.empty(), fault != TImportXml::ifNotXml);
    EXPECT_TRUE(import.Documents.empty());
  }
}

}  // namespace
