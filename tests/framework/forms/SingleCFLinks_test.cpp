// Linked programs and data import of the single-table form: the start condition of a link in both SQL
// dialects, the link columns of the demo program with their marks, hint and hand pointer, the
// Ctrl+click that starts the linked program through the host, and the XML import in open mode
// homImport over the demo database.
#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "tests/framework/forms/DemoPrintForm.h"

using printtest::PrintFormTest;
using vorn::BuildLinkCondition;
using vorn::TProgramLink;
using xkv::AnsiString;
using xkv::Variant;

namespace {

// ------------------------------------------------------------------ start conditions

TEST(LinkConditionTest, EachKindOfLinkGivesItsConditionWithQuotedValues) {
  // Value1 and Value2 are the contents of the link's two source fields. Dialect 0 joins texts with
  // + and cuts them with SUBSTRING, dialect 1 joins them with ||.
  struct Row {
    const char* Name;
    TProgramLink Link;
    const char* Value1;
    const char* Value2;
    xkv::Byte Dialect;
    const char* Condition;
  };
  // The members are two source fields, the program, two target fields and the separator. A pair
  // that repeats a name stands for a single field, so this link has one source and one target.
  const TProgramLink same{"MB003", "MB003", "INVN01", "TA001", "TA001", ""};
  // Two sources and one target: the values are joined by the separator before they are compared,
  // as in 5101 and 9101 giving '5101-9101'.
  const TProgramLink joined{"MB002", "MB003", "INVN01", "TA001", "TA001", "-"};
  // One source and two targets: the targets are joined in SQL and compared with the whole value.
  // In dialect 0 the lengths come from the parts of the value, so "5101-2024" gives 4 and 4.
  const TProgramLink split{"MB002", "MB002", "INVN01", "TA001", "TA002", "-"};
  // With no separator there is nothing to split at, so the targets are joined directly and the
  // value is cut to 15 characters: the 16 characters of 5101202401150019 lose their final 9.
  const TProgramLink glued{"MB002", "MB002", "INVN01", "TA001", "TA002", ""};
  const TProgramLink pair{"MB002", "MB003", "INVN01", "TA001", "TA002", ""};
  // Values are quoted and their quotes doubled, but target names enter the SQL bare, so a target
  // that is not a plain or qualified name yields an empty condition. Blank values also yield an
  // empty text and not a comparison with ''.
  const Row rows[] = {
      {"one value", same, "2024-001", "", 0, "TA001='2024-001'"},
      {"a quote is doubled", same, "O'Brien", "", 0, "TA001='O''Brien'"},
      {"a blank value links nothing", same, "  ", "", 0, ""},
      {"two values joined by the separator", joined, "5101", "9101", 0, "TA001='5101-9101'"},
      {"one value split for two targets", split, "5101-2024", "", 0,
       "SUBSTRING(TA001,1,4)+'-'+SUBSTRING(TA002,1,4)='5101-2024'"},
      {"split in the second dialect", split, "5101-2024", "", 1, "TA001||'-'||TA002='5101-2024'"},
      {"split without parts", split, "-", "", 0, ""},
      {"two targets glued, 15 characters", glued, "5101202401150019", "", 0, "TA001+TA002='510120240115001'"},
      {"glued in the second dialect", glued, "5101", "", 1, "TA001||TA002='5101'"},
      {"two values for two targets", pair, "5101", "9'1", 0, "TA001='5101' AND TA002='9''1'"},
      {"both values blank", pair, "", " ", 0, ""},
      {"a target that is no name", {"MB003", "MB003", "INVN01", "TA001=TA001 OR 1", "TA001=TA001 OR 1", ""}, "x", "",
       0, ""},
      {"a qualified target", {"MB003", "MB003", "INVN01", "INVTA.TA001", "INVTA.TA001", ""}, "x", "", 0,
       "INVTA.TA001='x'"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(BuildLinkCondition(row.Link, row.Value1, row.Value2, row.Dialect), row.Condition) << row.Name;
}

// ------------------------------------------------------------------ link cells

class LinkFormTest : public PrintFormTest {
protected:
  // The settings of nature Y4 on the browse page.
  void Browse() {
    Open(vorn::homNormal, "VORMB.MB001 = 'Y4'");
    form->pgHead->SetActivePage(form->tbsBrowse);
  }
  // The shift state is handed straight to the handler, so no key needs to be held. A Ctrl+click in
  // these tests is a Move with ssCtrl, which arms the link, followed by ClickCell.
  void Move(const char* field, xkv::TShiftState shift) {
    const auto [x, y] = CellOf(form->gdHead, field);
    form->gdHeadMouseMove(form->gdHead, shift, x, y);
  }
  void ClickCell(const char* field) {
    const auto [x, y] = CellOf(form->gdHead, field);
    xkv::Application()->Input().Click(form->gdHead, x, y);
  }
};

TEST_F(LinkFormTest, LinkColumnsAreMarkedAndHintedAndCtrlArmsTheHand) {
  Browse();
  // The names are separated by character 3. The escape ends at M because that is no hexadecimal
  // digit; a name starting with A to F would be swallowed by it.
  EXPECT_EQ(form->LinkFieldNames, AnsiString("MB002\x03MC003"));
  // MB00 is the beginning of a listed name, so this case fails if the list is searched for a piece
  // of text and not for a whole name.
  for (const auto& [field, link] : {std::pair{"MB002", true}, std::pair{"MB003", false}, std::pair{"MB00", false}}) {
    SCOPED_TRACE(field);
    xkv::TFont font;
    xkv::TBrush brush;
    xkv::TField* f = form->Module->cdsMain->FindField(field);
    // The data set has no field MB00, so a loose field carrying that name takes its place in the
    // call.
    xkv::TStringField probe(nullptr);
    probe.SetFieldName(field);
    form->gdHeadCalcCellColors(form->gdHead, f ? f : &probe, {}, false, &font, &brush);
    EXPECT_EQ(font.Color() == xkv::clBlue, link);
    EXPECT_EQ(font.Style().Contains(xkv::fsUnderline), link);
  }

  // The hint appears without Ctrl, since it is what tells the user to press it; the hand pointer
  // waits for the key.
  Move("MB002", {});
  EXPECT_EQ(form->gdHead->Hint(), "按住CTRL并单击鼠标以跟踪链接");
  EXPECT_TRUE(form->gdHead->ShowHint());
  EXPECT_EQ(form->gdHead->Cursor(), xkv::crDefault);
  EXPECT_FALSE(form->LinkCursorOn);
  Move("MB002", {xkv::ssCtrl});
  EXPECT_EQ(form->gdHead->Cursor(), xkv::crHandPoint);
  EXPECT_TRUE(form->LinkCursorOn);
  xkv::Word key = xkv::VK_CONTROL;
  // Letting go of Ctrl must take the hand away at once, without waiting for another mouse move.
  form->gdHeadKeyUp(form->gdHead, key, {});
  EXPECT_FALSE(form->LinkCursorOn);
  EXPECT_EQ(form->gdHead->Cursor(), xkv::crDefault);
  Move("MB003", {xkv::ssCtrl});
  EXPECT_TRUE(form->gdHead->Hint().empty());
  EXPECT_FALSE(form->LinkCursorOn);
  // The point 2, 2 lies in the title row, which has no record to follow a link from.
  form->gdHeadMouseMove(form->gdHead, {xkv::ssCtrl}, 2, 2);
  EXPECT_FALSE(form->LinkCursorOn) << "the title row";
}

TEST_F(LinkFormTest, CtrlClickOnALinkCellStartsTheLinkedProgramWithItsCondition) {
  Browse();
  form->GoTo("5101");
  Move("MB002", {});
  ClickCell("MB002");
  EXPECT_TRUE(Runs().empty()) << "without Ctrl the click only moves the selection";
  EXPECT_EQ(form->gdHead->SelectedField()->FieldName(), "MB002");

  // Ctrl was up for the first click, so the same cell is visited again with the link armed.
  // Starting the program disarms it, which the last check confirms.
  Move("MB002", {xkv::ssCtrl});
  ClickCell("MB002");
  EXPECT_EQ(Runs(), std::vector<AnsiString>{"run INVN01 TA001='5101'"});
  EXPECT_FALSE(form->LinkCursorOn);
}

TEST_F(LinkFormTest, ASelectorFieldChoosesTheLinkRowByItsValue) {
  // Three links start from MB003, and MB001 is the field that selects among them. Their selector
  // values are empty, X9 and Y4, so a Y4 row must take the third, although the one without a value
  // comes first. The rows are inserted before the form opens so that it finds them.
  Execute("INSERT INTO ADMMR (MR001, MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR009, MR010, MR011) VALUES "
          "('VORN74', 'LK03', 'MB001', 'MB003', 'MB003', 'VORN74', 'MB002', 'MB002', '', '', 3), "
          "('VORN74', 'LK04', 'MB001', 'MB003', 'MB003', 'VORN74', 'MB019', 'MB019', '', 'X9', 4), "
          "('VORN74', 'LK05', 'MB001', 'MB003', 'MB002', 'INVN01', 'TA001', 'TA001', '/', 'Y4', 5)");
  Browse();
  form->GoTo("5102");
  // A plain click comes first. The single entry expected in Runs shows that it started nothing.
  ClickCell("MB003");
  Move("MB003", {xkv::ssCtrl});
  ClickCell("MB003");
  // The third link has MB003 and MB002 as sources and "/" as separator, so 9101 and 5102 become
  // '9101/5102'.
  EXPECT_EQ(Runs(), std::vector<AnsiString>{"run INVN01 TA001='9101/5102'"});
}

// ------------------------------------------------------------------ data import

class ImportTest : public PrintFormTest {
protected:
  // Starts the form importing the XML; answers the last message box shown (the host shows what the
  // start raised).
  AnsiString Import(const AnsiString& xml) {
    // Boxes from an earlier round are discarded, so the answer can only come from this import.
    TakeBoxes();
    Open(vorn::homImport, xml);
    // Pending messages are handled before the boxes are read and before a caller asks whether the
    // form has closed.
    xkv::Application()->ProcessMessages();
    const std::vector<AnsiString> boxes = TakeBoxes();
    return boxes.empty() ? AnsiString() : boxes.back();
  }
};

// The first document is good and carries a foreign CREATOR and FLAG, which the session must
// overwrite. The caller supplies the second document, or an empty text for none.
AnsiString ImportXml(const AnsiString& second) {
  return "<?xml version=\"1.0\"?><data><dataimport headfields=\"MB001|MB002|MB003|MB019|CREATOR|FLAG\" bodyfields=\"\">"
         "<doc><head><row MB001=\"Y4\" MB002=\"5301\" MB003=\"9101\" MB019=\"导入\" CREATOR=\"U99\" FLAG=\"7\"/></head></doc>" +
         second + "</dataimport></data>";
}

TEST_F(ImportTest, AnImportSavesEachGoodDocumentAndStopsAtABrokenOne) {
  struct Row {
    const char* Name;
    AnsiString Second;
  };
  // Each case breaks the second document in its own way, at reading, at saving or by its content.
  // The second case repeats key 5301, which the first document has just stored.
  const Row rows[] = {
      {"no head row", "<doc><head/></doc>"},
      {"a key the server already holds", "<doc><head><row MB001=\"Y4\" MB002=\"5301\" MB003=\"9102\"/></head></doc>"},
      {"detail lines in a form without them",
       "<doc><head><row MB001=\"Y4\" MB002=\"5302\" MB003=\"9102\"/></head><body><line/></body></doc>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Without this the first document of the next round would meet its own key from the round
    // before, and the message would name document 1.
    Execute("DELETE FROM VORMB WHERE MB002 IN ('5301', '5302')");
    const AnsiString message = Import(ImportXml(row.Second));
    // rfind with position 0 tests for a beginning only; the reason that follows differs from case
    // to case.
    EXPECT_EQ(message.rfind("第2张单据导入失败(之前的单据已保存): ", 0), 0u) << message;
    // A single row proves both halves: the first document stayed, and nothing of the second was
    // kept. U99 and 7 from the XML have become U01 and 1.
    EXPECT_EQ(Rows("SELECT MB002 || ' ' || MB003 || ' ' || MB019 || ' ' || CREATOR || ' ' || CAST(FLAG AS INTEGER) "
                   "FROM VORMB WHERE MB002 IN ('5301', '5302')"),
              std::vector<AnsiString>{"5301 9101 导入 U01 1"})
        << "the first document saved, stamped by the session";
    EXPECT_TRUE(Closed());
  }
}

TEST_F(ImportTest, AMalformedImportIsToldAndAnEmptyOneLeavesTheFormOpen) {
  const std::pair<const char*, const char*> rows[] = {
      {"<dataimport headfields=\"MB001\"><doc>", "导入资料不是有效的XML: "},
      {"<data><doc/></data>", "导入资料缺少dataimport元素"},
  };
  // The count is taken before both broken imports and compared once after them, so a row stored by
  // either would show.
  const std::vector<AnsiString> before = Rows("SELECT COUNT(*) FROM VORMB");
  for (const auto& [xml, message] : rows) {
    SCOPED_TRACE(xml);
    const AnsiString shown = Import(xml);
    EXPECT_EQ(shown.rfind(message, 0), 0u) << shown;
    EXPECT_TRUE(Closed());
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VORMB"), before);
  // An empty text is no error: no box appears, and the form stays open for normal work instead of
  // closing as it does after an import.
  EXPECT_TRUE(Import("").empty());
  EXPECT_FALSE(Closed());
  EXPECT_FALSE(form->CloseAfterImport);
}

}  // namespace
