// The XML DOM: loading texts and files in their encodings, parse errors, navigation, attributes,
// XPath, building documents and writing them back.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/xml/XmlDocument.h"
#include "support/TempFolder.h"

using namespace xkv;

namespace {

// Checks the XML document from parsing through XPath and editing to saving, mostly by comparing
// byte strings in the process code page. That code page is global state shared by the tests: some
// switch it to show which conversions depend on it, and TearDown puts back the value the fixture
// saved when it was built. Files go through a temporary folder, where a test can write exact bytes
// and read back what was saved. Nodes and lists are small handles that test false when nothing was
// found.
class XmlDocumentTest : public ::testing::Test {
protected:
  void TearDown() override { SetACP(acp_); }
  testsupport::TempFolder folder_;
  UINT acp_ = GetACP();
};

// The code page is named in both conversions, so these bytes stay the same whatever SetACP does
// later.
const std::string kGBName = WideToAnsi(u"单头", CP_GBK);
const std::string kBig5Name = WideToAnsi(u"單頭", CP_BIG5);

}  // namespace

TEST_F(XmlDocumentTest, ReadsElementsAttributesAndTexts) {
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\"?><!--c--><a x=\"1\" y=\"单头\"><b c=\"2\">  text  </b><b c=\"3\"/></a>"));
  EXPECT_EQ(doc.ParseError().ErrorCode, 0);
  TXmlNode root = doc.DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "a");
  EXPECT_EQ(root.NodeType(), NODE_ELEMENT);
  TXmlNamedNodeMap attrs = root.Attributes();
  ASSERT_EQ(attrs.Length(), 2);
  EXPECT_EQ(attrs.Item(0).NodeName(), "x");
  EXPECT_EQ(attrs.Item(1).Text(), kGBName);
  EXPECT_EQ(attrs.Item(1).NodeType(), NODE_ATTRIBUTE);
  // An index past the end gives an empty handle instead of raising; with two attributes the valid
  // indexes are 0 and 1.
  EXPECT_FALSE(attrs.Item(2));
  EXPECT_EQ(attrs.GetNamedItem("y").NodeValue(), kGBName);
  EXPECT_FALSE(attrs.GetNamedItem("z"));
  // A missing attribute is Null, which keeps it apart from one that is present with an empty
  // value.
  EXPECT_TRUE(root.GetAttribute("z").IsNull());
  // The blanks around "text" are dropped because this document was not asked to preserve white
  // space.
  EXPECT_EQ(root.FirstChild().Text(), "text");
  EXPECT_EQ(root.FirstChild().NextSibling().GetAttribute("c").AsString(), "3");
  // The children of the document itself include the declaration and the comment, so there are
  // three, with the root element last.
  TXmlNodeList top = doc.Node().ChildNodes();
  ASSERT_EQ(top.Length(), 3);
  EXPECT_EQ(top.Item(0).NodeName(), "xml");
  EXPECT_EQ(top.Item(0).NodeType(), NODE_PROCESSING_INSTRUCTION);
  EXPECT_EQ(top.Item(1).NodeType(), NODE_COMMENT);
  EXPECT_EQ(top.Item(1).Text(), "c");
}

TEST_F(XmlDocumentTest, XPathSelectsInDocumentOrder) {
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<r><Components><C ID=\"edMB002\"><Required>-1</Required></C>"
                          "<C ID=\"edMB009\"/><C ID=\"edMB003\"><Required>-1</Required></C></Components>"
                          "<deep><x n=\"first\"/></deep><x n=\"second\"/></r>"));
  // Both x elements match. The one inside deep starts earlier in the text, so it wins although it
  // is nested further down.
  EXPECT_EQ(doc.SelectSingleNode("//x/@n").Text(), "first");
  EXPECT_EQ(doc.SelectSingleNode("//x").GetAttribute("n").AsString(), "first");
  // The middle component has no Required child and drops out; edMB002 and edMB003 remain, so
  // Item(1) is edMB003.
  TXmlNodeList required = doc.DocumentElement().SelectNodes("Components/*[Required='-1']");
  ASSERT_EQ(required.Length(), 2);
  EXPECT_EQ(required.Item(1).GetAttribute("ID").AsString(), "edMB003");
  EXPECT_EQ(doc.DocumentElement().SelectSingleNode("Components/C[@ID='edMB009']").GetAttribute("ID").AsString(),
            "edMB009");
  EXPECT_FALSE(doc.SelectSingleNode("//nothing"));
  // No match is an ordinary empty answer, but an expression that cannot be parsed raises.
  EXPECT_THROW(doc.SelectSingleNode("//["), EOleException);
}

TEST_F(XmlDocumentTest, AFailedLoadLeavesTheDocumentEmpty) {
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<a/>"));
  TXmlNode old = doc.DocumentElement();
  // In turn: no markup, empty text, an end tag that closes the wrong element, and two root
  // elements.
  const char* bad[] = {"not xml", "", "<a><b></a>", "<a/><b/>"};
  for (const char* text : bad) {
    EXPECT_FALSE(doc.LoadXML(text)) << text;
    EXPECT_NE(doc.ParseError().ErrorCode, 0) << text;
    EXPECT_FALSE(doc.ParseError().Reason.empty()) << text;
    EXPECT_FALSE(doc.DocumentElement()) << text;
  }
  // This is the message for the last entry of the array, so a new bad text must go before
  // "<a/><b/>".
  EXPECT_EQ(doc.ParseError().Reason, "Only one top level element is allowed in an XML document.");
  // A handle from before the reload still reads its own tree.
  EXPECT_EQ(old.NodeName(), "a");
  ASSERT_TRUE(doc.LoadXML("<c/>"));
  EXPECT_EQ(doc.ParseError().ErrorCode, 0);
}

TEST_F(XmlDocumentTest, FilesAreReadInTheirDeclaredEncoding) {
  // The bytes go to disk unchanged, processCodePage is active while they are loaded and compared,
  // and expected holds the characters independent of any code page.
  struct Case {
    std::string bytes;
    UINT processCodePage;
    std::u16string expected;
  };
  // The second and third rows pair a file encoding with a different process code page, so decoding
  // by the process code page would fail. The fourth has no declaration and must be read as UTF-8;
  // the last adds a byte order mark.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?><a v=\"" + kGBName + "\"/>", CP_GBK, u"单头"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><a v=\"" + kGBName + "\"/>", CP_BIG5, u"单头"},
      {"<?xml version=\"1.0\" encoding=\"BIG5\"?><a v=\"" + kBig5Name + "\"/>", CP_GBK, u"單頭"},
      {"<a v=\"\xE5\x8D\x95\xE5\xA4\xB4\"/>", CP_GBK, u"单头"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"\xE5\x8D\x95\xE5\xA4\xB4\"/>", CP_GBK, u"单头"},
  };
  for (const Case& c : cases) {
    SetACP(c.processCodePage);
    std::string file = folder_.Write("doc.xml", c.bytes);
    TXmlDocument doc = TXmlDocument::New();
    ASSERT_TRUE(doc.Load(file)) << c.bytes << " " << doc.ParseError().Reason;
    // Characters the process code page lacks come out as "?", as any conversion does.
    EXPECT_EQ(doc.DocumentElement().GetAttribute("v").AsString(), WideToAnsi(c.expected)) << c.bytes;
  }
}

// LoadXML takes its bytes in the process code page and ignores the declared encoding, unlike Load.
// Decoding these GBK bytes as the declared UTF-8 or BIG5 would not give the name back.
TEST_F(XmlDocumentTest, TextInMemoryIsReadAsItIsWhateverItDeclares) {
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"" + kGBName + "\"/>"));
  EXPECT_EQ(doc.DocumentElement().GetAttribute("v").AsString(), kGBName);
  ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\" encoding=\"BIG5\"?><a v=\"" + kGBName + "\"/>"));
  EXPECT_EQ(doc.DocumentElement().GetAttribute("v").AsString(), kGBName);
}

TEST_F(XmlDocumentTest, FileErrorsAreReportedWithTheirCodes) {
  TXmlDocument doc = TXmlDocument::New();
  EXPECT_FALSE(doc.Load(folder_ / "missing.xml"));
  EXPECT_EQ(doc.ParseError().ErrorCode, XML_E_FILE_NOT_FOUND);
  EXPECT_EQ(doc.ParseError().Url, folder_ / "missing.xml");
  EXPECT_FALSE(doc.Load(folder_.Write("enc.xml", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><a/>")));
  EXPECT_EQ(doc.ParseError().ErrorCode, XML_E_BAD_ENCODING);
  // Without a declaration the file counts as UTF-8. The first GBK byte of the name, 0xB5, cannot
  // start a UTF-8 character, so the load fails.
  EXPECT_FALSE(doc.Load(folder_.Write("gbk.xml", "<a v=\"" + kGBName + "\"/>")));
  EXPECT_EQ(doc.ParseError().ErrorCode, XML_E_INVALID_CHARACTER);
  EXPECT_FALSE(doc.Load(folder_.Write("bad.xml", "<a>\n<b>\n</a>")));
  EXPECT_EQ(doc.ParseError().ErrorCode, XML_E_SYNTAX);
  EXPECT_EQ(doc.ParseError().Line, 3);
}

TEST_F(XmlDocumentTest, BuildsADocumentAndWritesItInItsEncoding) {
  TXmlDocument doc = TXmlDocument::New();
  // The encoding named here also decides which bytes Save writes further down.
  doc.AppendChild(doc.CreateProcessingInstruction("xml", "version=\"1.0\" encoding=\"GB2312\""));
  doc.AppendChild(doc.CreateComment("用户设置"));
  TXmlNode root = doc.CreateElement("MT_User");
  doc.AppendChild(root);
  // The handle follows the node into the tree.
  root.SetAttribute("CompanyID", "");
  TXmlNode components = root.AppendChild(doc.CreateElement("Components"));
  TXmlNode caption = doc.CreateElement("Caption");
  components.AppendChild(caption);
  // SetText takes plain characters, not markup: "&" and "<x>" are escaped in the output and come
  // back unescaped through Text.
  caption.SetText(kGBName + " & <x>");
  // Each top-level node ends with a line break, while the elements inside MT_User run on without
  // any.
  EXPECT_EQ(doc.Xml(),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<!--用户设置-->\r\n"
            "<MT_User CompanyID=\"\"><Components><Caption>" + kGBName +
                " &amp; &lt;x&gt;</Caption></Components></MT_User>\r\n");
  EXPECT_EQ(doc.SelectSingleNode("//Caption").Text(), kGBName + " & <x>");
  EXPECT_EQ(root.Attributes().Item(0).Xml(), "CompanyID=\"\"");

  // With BIG5 as the process code page, finding the GBK bytes in the file shows that Save follows
  // the declaration. Text read back is in BIG5 terms, hence the converted expectation at the end.
  SetACP(CP_BIG5);
  doc.Save(folder_ / "out.xml");
  EXPECT_NE(folder_.Read("out.xml").find(kGBName), std::string::npos);   // GB2312 bytes on disk
  TXmlDocument back = TXmlDocument::New();
  ASSERT_TRUE(back.Load(folder_ / "out.xml"));
  EXPECT_EQ(back.SelectSingleNode("//Caption").Text(), WideToAnsi(u"单头 & <x>"));
}

TEST_F(XmlDocumentTest, RefusesWhatCannotGoIntoTheTree) {
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<a><b/></a>"));
  TXmlNode a = doc.DocumentElement();
  EXPECT_THROW(doc.AppendChild(doc.CreateElement("second")), EOleException);
  // Here a would become a child of its own child, which would turn the tree into a cycle.
  EXPECT_THROW(a.FirstChild().AppendChild(a), EOleException);
  EXPECT_THROW(a.AppendChild(doc.CreateProcessingInstruction("xml", "version=\"1.0\"")), EOleException);
  // Names are checked on creation: no blank inside, not empty, and, for the attribute below, no
  // leading digit.
  EXPECT_THROW(doc.CreateElement("two words"), EOleException);
  EXPECT_THROW(doc.CreateElement(""), EOleException);
  EXPECT_THROW(a.SetAttribute("1x", "v"), EOleException);
  // Moving a node inside its own tree keeps it once.
  a.AppendChild(doc.CreateElement("c"));
  // The children are b and c at this point; appending b again moves it behind c.
  a.AppendChild(a.FirstChild());
  EXPECT_EQ(a.Xml(), "<a><c/><b/></a>");
}

TEST_F(XmlDocumentTest, WhiteSpaceIsKeptOnlyWhenAsked) {
  TXmlDocument doc = TXmlDocument::New();
  doc.SetPreserveWhiteSpace(true);
  ASSERT_TRUE(doc.LoadXML("<a> x <b/> </a>"));
  // The text joins " x " and the single blank after b, giving two blanks at the end. The three
  // children are those two texts and b.
  EXPECT_EQ(doc.DocumentElement().Text(), " x  ");
  EXPECT_EQ(doc.DocumentElement().ChildNodes().Length(), 3);
  doc.SetPreserveWhiteSpace(false);
  ASSERT_TRUE(doc.LoadXML("<a> x <b/> </a>"));
  EXPECT_EQ(doc.DocumentElement().Text(), "x");
  // The blank after b no longer counts as a node, which leaves the text and b.
  EXPECT_EQ(doc.DocumentElement().ChildNodes().Length(), 2);
}
