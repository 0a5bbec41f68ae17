// Language packages applied to a form, its components and its data module; messages by identifier;
// the controller's open and close rules; the folder by user-interface code page.
#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/base/LangController.h"
#include "framework/base/LangFixture.h"
#include "framework/base/LangPackages.h"
#include "platform/rtl/CodePage.h"

using namespace xkv;
using namespace vorn;
using namespace langtest;

namespace {

// Applies the package text to the form through a controller, as the base form does.
void ApplyPackage(TComponent* target, const std::string& fileName, TStrings* exclude = nullptr) {
  // A changed file name closes an open controller, and the reader can be fetched only while it is
  // open. So the exclusions and the name are set first, then the controller is opened, then the
  // reader applies the package. The controller ends with this call, while the texts stay on the
  // form.
  TXkLangController controller(nullptr);
  controller.SetExcludeControls(exclude);
  controller.SetFileName(fileName);
  controller.SetActive(true);
  controller.GetReader()->Apply(target);
}

}  // namespace

TEST_F(LangTest, RootAttributesGoToTheFormAndItsDataModule) {
  // The root's attributes are meant for the form itself and are repeated on its data module, but
  // they do not spread to the controls, so the Hint of edName stays empty. NoSuchProperty has no
  // match on either target and must be passed over without an exception.
  TLangTestForm* form = NewForm();
  std::string file = WritePackage("TLangTestForm", "<TLangTestForm Caption=\"X\" NoSuchProperty=\"1\"/>");
  ApplyPackage(form, file);
  EXPECT_EQ(form->Caption(), "X");
  EXPECT_EQ(form->dmMain->Caption, "X");
  EXPECT_EQ(form->edName->Hint(), "");
}

TEST_F(LangTest, TheFirstElementOfAComponentsNameWins) {
  TLangTestForm* form = NewForm();
  // A component is matched by element name at any depth, in document order. The edName inside Page
  // comes first, so the later one is dropped as a whole: even its Text, which the first element
  // does not give, is not merged in. The label belongs to the data module, not to the form, and is
  // still found.
  std::string file = WritePackage("TLangTestForm",
                                  "<r><Page><edName Hint=\"first\"/></Page><edName Hint=\"second\" Text=\"t\"/>"
                                  "<lblField Caption=\"in the module\"/></r>");
  ApplyPackage(form, file);
  EXPECT_EQ(form->edName->Hint(), "first");
  EXPECT_EQ(form->edName->Text(), "");
  EXPECT_EQ(form->lblField->Caption(), "in the module");
}

TEST_F(LangTest, ValuesAreConvertedByTheKindOfTheProperty) {
  TLangTestForm* form = NewForm();
  // Each attribute is text, and the type of the target property decides how it is read: sets allow
  // outer blanks, while colours, charsets and cursors are given by constant name. Width="abc"
  // cannot be read as a number and must not stop the other attributes of the same element.
  std::string file = WritePackage("TLangTestForm",
                                  "<r><edName Font.Style=\" [fsBold] \" Color=\"clRed\" Font.Name=\"Tahoma\""
                                  " Font.Charset=\"CHINESEBIG5_CHARSET\" Width=\"abc\" Cursor=\"crHandPoint\"/>"
                                  "<edCode Color=\"255\" Font.Style=\"[fsItalic,fsUnderline]\" Height=\"31\"/></r>");
  ApplyPackage(form, file);
  EXPECT_EQ(form->edName->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(form->edName->Color(), clRed);
  EXPECT_EQ(form->edName->Font()->Name(), "Tahoma");
  EXPECT_EQ(form->edName->Font()->Charset(), CHINESEBIG5_CHARSET);
  EXPECT_EQ(form->edName->Cursor(), crHandPoint);
  EXPECT_NE(form->edName->Width(), 0);   // a value that does not fit leaves the property as it was
  // A plain number works for a colour as well as a name. A TColor keeps red in its lowest byte, so
  // 255 is the same value as clRed.
  EXPECT_EQ(form->edCode->Color(), clRed);
  EXPECT_EQ(form->edCode->Font()->Style(), (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(form->edCode->Height(), 31);
}

TEST_F(LangTest, IndexedLinesAndCollectionItems) {
  TLangTestForm* form = NewForm();
  // The number after the underscore is a zero-based index. For strings, an index past the end
  // extends the list; for collection items, an index past the end is ignored. Items_4 comes before
  // Items_0 here, so the result cannot depend on ascending order.
  std::string file = WritePackage("TLangTestForm",
                                  "<r><cbKind Items_4=\"four\" Items_0=\"eins\"/><mmNote Lines_1=\"second\"/>"
                                  "<lvList Columns_0.Items_1.Caption=\"Name\" Columns_0.Items_9.Caption=\"none\""
                                  " Columns_2.Caption=\"none\"/></r>");
  ApplyPackage(form, file);
  TStrings* items = form->cbKind->Items();
  // The combo box starts with "one" and "two". Writing index 4 extends it to five entries, leaving
  // 2 and 3 blank, and index 0 replaces "one".
  ASSERT_EQ(items->Count(), 5);
  EXPECT_EQ(items->Get(0), "eins");
  EXPECT_EQ(items->Get(2), "");
  EXPECT_EQ(items->Get(3), "");
  EXPECT_EQ(items->Get(4), "four");
  EXPECT_EQ(form->cbKind->ItemIndex(), 1);   // the selected item stays selected
  EXPECT_EQ(form->mmNote->Lines()->Text(), "\r\nsecond\r\n");
  auto caption = [&](int i) { return static_cast<TCaptionItem*>(form->lvList->Columns()->Items(i))->Caption; };
  // Only the form Columns_0.Items_1 reaches an item of this plain collection, and there Items_1
  // picks the column. Columns_2.Caption names no item, so "col2" stays.
  EXPECT_EQ(caption(0), "col0");
  EXPECT_EQ(caption(1), "Name");
  EXPECT_EQ(caption(2), "col2");
}

TEST_F(LangTest, ListViewColumnsAndItemsAndTreeNodes) {
  TLangTestForm* form = NewForm();
  // On a real list view Columns_1.Caption addresses the column directly, unlike the plain
  // collection holder. Items_1.SubItems="x" tries to assign text to a whole list and must leave it
  // alone.
  std::string file = WritePackage("TLangTestForm",
                                  "<r><lvReport Columns_1.Caption=\"Name\" Columns_9.Caption=\"none\""
                                  " Items_2.Caption=\"third\" Items_1.SubItems=\"x\"/>"
                                  "<tvTree Items_2.Text=\"second child\" Items_9.Text=\"none\"/></r>");
  ApplyPackage(form, file);
  EXPECT_EQ(form->lvReport->Column(0)->Caption(), "c0");
  EXPECT_EQ(form->lvReport->Column(1)->Caption(), "Name");
  EXPECT_EQ(form->lvReport->Column(2)->Caption(), "c2");
  EXPECT_EQ(form->lvReport->Items()->Item(2)->Caption(), "third");
  EXPECT_EQ(form->lvReport->Items()->Item(1)->Caption(), "i1");
  EXPECT_EQ(form->lvReport->Items()->Item(1)->SubItems()->Get(0), "s1");
  // Tree nodes are counted through the whole tree in display order, children included: r is 0, a
  // is 1, b is 2 and s is 3. Index 9 matches no node and is ignored.
  EXPECT_EQ(form->tvTree->Items()->Item(2)->Text(), "second child");   // r, a, b, s: the node b
  EXPECT_EQ(form->tvTree->Items()->Item(1)->Text(), "a");
}

TEST_F(LangTest, OnlyPresentationPropertiesCanBeSet) {
  TLangTestForm* form = NewForm();
  // Both properties start at the opposite of what the package asks for, so a package that got
  // through would show.
  form->btnSave->SetEnabled(false);
  form->edCode->SetVisible(false);
  std::string file = WritePackage("TLangTestForm",
                                  "<r><btnSave Enabled=\"True\" Caption=\"Save\" ModalResult=\"1\" Name=\"x\"/>"
                                  "<edCode Visible=\"True\" Tag=\"5\" Font.Name=\"Tahoma\"/></r>");
  ApplyPackage(form, file);
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_EQ(form->btnSave->ModalResult(), 0);
  EXPECT_EQ(form->btnSave->Name(), "btnSave");
  EXPECT_EQ(form->btnSave->Caption(), "Save");
  EXPECT_FALSE(form->edCode->Visible());
  EXPECT_EQ(form->edCode->Tag, 0);
  EXPECT_EQ(form->edCode->Font()->Name(), "Tahoma");   // Name of a font is presentation
}

TEST_F(LangTest, ExcludedComponentsKeepTheirTextsButTheirOwnedComponentsAreVisited) {
  TLangTestForm* form = NewForm();
  std::string file = WritePackage("TLangTestForm", "<r><edName Hint=\"h\"/><lblInner Caption=\"inner\"/></r>");
  TStringList exclude;
  // The entry differs from the component's name in case and has blanks around it, so matching must
  // ignore both. Exclusion covers the component alone: lblInner is owned by edName and still
  // receives its caption.
  exclude.Add(" EDNAME ");
  ApplyPackage(form, file, &exclude);
  EXPECT_EQ(form->edName->Hint(), "");
  EXPECT_EQ(form->lblInner->Caption(), "inner");
}

TEST_F(LangTest, LoadEventsSurroundEachComponent) {
  TLangTestForm* form = NewForm();
  // The handlers are bound to the address of this log, so it is declared ahead of the controller
  // and outlives it.
  struct Log {
    std::vector<std::string> lines;
    void Before(TComponent* c, const TXmlNode& n) { lines.push_back("before " + c->Name() + " " + n.NodeName()); }
    void After(TComponent* c, const TXmlNode&) { lines.push_back("after " + c->Name()); }
  } log;
  TXkLangController controller(nullptr);
  controller.BeforeLoadComponent = Bind(&log, &Log::Before);
  controller.AfterLoadComponent = Bind(&log, &Log::After);
  controller.SetFileName(WritePackage("TLangTestForm", "<r><edCode Hint=\"h\"/></r>"));
  controller.SetActive(true);
  controller.GetReader()->Apply(form);
  // The form comes first with the root node, then the owned component that has an element, then
  // the data module, which is given the root node again. Components without an element raise no
  // events.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"before frmLangTest r", "after frmLangTest",
                                                 "before edCode edCode", "after edCode", "before dmMain r",
                                                 "after dmMain"}));
}

TEST_F(LangTest, ControllerOpensAndClosesByItsRules) {
  TXkLangController controller(nullptr);
  EXPECT_FALSE(controller.Active());
  try {
    // FAIL ends the test by returning, not by throwing, so the catch block is entered only for the
    // expected exception.
    controller.GetReader();
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_EQ(e.Message(), "No active LanguageController!");
  }
  try {
    controller.SetActive(true);
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_EQ(e.Message(), "Cannot Find File !");
  }
  // The closing tag does not match, so the parser rejects the file. Only a non-empty message is
  // required, because its wording is the parser's. The failed opening must leave the controller
  // closed and able to open another file.
  controller.SetFileName(WritePackage("Broken", "<r><a></r>"));
  try {
    controller.SetActive(true);
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_FALSE(e.Message().empty());
  }
  EXPECT_FALSE(controller.Active());
  controller.SetFileName(WritePackage("Good", "<r/>"));
  controller.SetActive(true);
  EXPECT_TRUE(controller.Active());
  // An exclusion added while open reaches the open reader.
  controller.ExcludeControls()->Add("edName");
  EXPECT_EQ(controller.GetReader()->Exclusions()->Count(), 1);
  // The reader belongs to the file it was opened from, so a new name closes the controller instead
  // of leaving old content behind a new name.
  controller.SetFileName(WritePackage("Other", "<r/>"));
  EXPECT_FALSE(controller.Active());
}

TEST_F(LangTest, PackageNamesPointIntoTheLanguageFolderOfTheCodePage) {
  TXkLangController controller(nullptr);
  controller.SetLangPackageName("TLangTestForm");
  EXPECT_EQ(controller.FileName(), "");   // no CHS folder yet
  WritePackage("TLangTestForm", "<r/>");
  // The file name was worked out while the folder did not exist. Passing through another name
  // makes the next assignment a real change, which looks for the folder again.
  controller.SetLangPackageName("Other");
  controller.SetLangPackageName("TLangTestForm");
  EXPECT_EQ(controller.FileName(), Client() + "MultiLanguage/CHS/TLangTestForm.Lng");

  WritePackage("Messages", "<?xml version=\"1.0\" encoding=\"GB2312\"?><r><sHello Msg=\"简体\"/><sEmpty/></r>");
  // The bytes must agree with the encoding the file declares, so the text is converted to Big5
  // before it is written.
  WritePackage("Messages",
               "<?xml version=\"1.0\" encoding=\"BIG5\"?><r><sHello Msg=\"" + WideToAnsi(u"繁體", CP_BIG5) + "\"/></r>",
               "CHT");
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sHello", "dflt"), "简体");
  // A missing Msg attribute, a missing element and a missing package all give the default text.
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sEmpty", "dflt"), "dflt");
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sMissing", "dflt"), "dflt");
  EXPECT_EQ(GetPackageMessage(false, "NoPackage", "sHello", "dflt"), "dflt");
  UseUICodePage("950");
  // The new code page takes effect at the next lookup, which now reads the CHT folder. The text
  // comes back in GBK although the package is in Big5.
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sHello", "dflt"), WideToAnsi(u"繁體", CP_GBK));
  EXPECT_EQ(LangCodeOf("437"), "ENG");
  EXPECT_EQ(LangCodeOf("1252"), "");
}

TEST_F(LangTest, NoPackageIsEverTakenFromTheWorkingDirectory) {
  char saved[4096];
  // The working directory belongs to the whole process, so it is saved here and restored at the
  // end. The checks in between are EXPECTs, which carry on after a failure and still reach that
  // last step.
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
  // This is the file a lookup would find if an empty folder were simply joined with the package
  // name.
  folder_.Write("Messages.Lng", "<r><sHello Msg=\"from the working directory\"/></r>");
  UseUICodePage("1252");   // no language code: no folder
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sHello", "dflt"), "dflt");
  TXkLangController controller(nullptr);
  controller.SetLangPackageName("Messages");
  EXPECT_EQ(controller.FileName(), "");
  registry_.WriteOrkestelKey("client/");   // a relative client path is not used either
  ForceDirectories(folder_ / "client/MultiLanguage/CHS");
  // From the current directory this relative path does exist, so a lookup that accepted it would
  // return "relative" instead of the default.
  folder_.Write("client/MultiLanguage/CHS/Messages.Lng", "<r><sHello Msg=\"relative\"/></r>");
  UseUICodePage("936");
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sHello", "dflt"), "dflt");
  ASSERT_EQ(chdir(saved), 0);
}

TEST(LangPropPath, SetPropPathAndNodeText) {
  TLangTestForm* form = New<TLangTestForm>(nullptr);
  EXPECT_TRUE(TrySetPropPath(form->edName, "Font.Color", "clBlue"));
  EXPECT_EQ(form->edName->Font()->Color(), clBlue);
  // An unknown last property counts as success, while an unknown object on the way to it, or a
  // value that cannot be converted, gives false.
  EXPECT_TRUE(TrySetPropPath(form->edName, "NoSuchProperty", "1"));   // nothing to do
  EXPECT_FALSE(TrySetPropPath(form->edName, "NoObject.Color", "1"));
  EXPECT_FALSE(TrySetPropPath(form->edName, "Font.Style", "[fsNoSuch]"));
  TXmlDocument doc = TXmlDocument::New();
  ASSERT_TRUE(doc.LoadXML("<a b=\"1\">text</a>"));
  EXPECT_EQ(NodeText(doc.SelectSingleNode("//@b")), "1");
  // NodeText gives the value of an attribute, but for an element it is empty even when the element
  // contains text.
  EXPECT_EQ(NodeText(doc.DocumentElement()), "");
  // This test runs without the fixture, whose TearDown would otherwise free the form.
  form->Free();
}

TEST_F(LangTest, APackageIsParsedOnceForManyMessages) {
  const std::string file = WritePackage(
      "Messages",
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><r Msg=\"root\"><Page><sNested Msg=\"内层\"/><sNoMsg/></Page>"
      "<sNoMsg Msg=\"later\"/><sNested Msg=\"second\"/><a.b-c Msg=\"dotted\"/><p:sNs Msg=\"prefixed\"/>"
      "<sHello Msg=\"简体\"/></r>");
  // Each identifier answers what the path "//Ident/@Msg" selects first in the document.
  const char* const idents[] = {"r",     "sNested", "sNoMsg", "a.b-c", "sNs",   "p:sNs", "sHello",
                                "Page",  "sNone",   "*",      "Page/sNested", "", "sHello]", "1x"};
  // A separate document answers the same queries by path, and those answers are the reference for
  // the lookups. For sNoMsg that is "later", because the first element of that name has no Msg;
  // for "*" it is "root".
  const TXmlDocument doc = LangDocFromFile(file);
  for (int round = 0; round < 20; ++round)
    for (const char* ident : idents) {
      // Some identifiers do not form a valid path. If the query throws, the expected text stays
      // the default, so the lookup must answer with the default and not throw.
      AnsiString expected = "dflt";
      try {
        if (TXmlNode node = doc.SelectSingleNode(Format("//%s/@Msg", {AnsiString(ident)}))) expected = NodeText(node);
      } catch (const std::exception&) {
      }
      EXPECT_EQ(GetPackageMessage(false, "Messages", ident, "dflt"), expected) << ident;
    }
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sNested", "dflt"), "内层");
  // The 14 identifiers over 20 rounds, plus the lookup above, make 281 lookups served by a single
  // parse.
  EXPECT_EQ(LangPackageParses(file), 1u);

  // Rewritten with a text of the same length: read anew.
  WritePackage("Messages",
               "<?xml version=\"1.0\" encoding=\"GB2312\"?><r Msg=\"ROOT\"><Page><sNested Msg=\"外层\"/><sNoMsg/></Page>"
               "<sNoMsg Msg=\"later\"/><sNested Msg=\"second\"/><a.b-c Msg=\"dotted\"/><p:sNs Msg=\"prefixed\"/>"
               "<sHello Msg=\"简体\"/></r>");
  EXPECT_EQ(GetPackageMessage(false, "Messages", "sNested", "dflt"), "外层");
  EXPECT_EQ(GetPackageMessage(false, "Messages", "r", "dflt"), "ROOT");
  // The two lookups after the rewrite share one new parse, which brings the count from 1 to 2.
  EXPECT_EQ(LangPackageParses(file), 2u);
}
