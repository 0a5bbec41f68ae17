// The master-detail form over the demo company's journal-entry settings and their department lines,
// served by the in-process application server: its window, its defaults, the head and body pages with
// their counters, the body grid over the lines of the current document, and the commands that add,
// modify, cancel, delete, save and refresh a document with its lines.
#include <gtest/gtest.h>

#include <map>

#include "framework/forms/DoubleCF.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "tests/support/DemoFormTest.h"
#include "tests/support/DemoDoubleForm.h"

using xkv::AnsiString;
using demodouble::TfrmDemoDouble;

namespace {

// Opens the demo form for user U01 and keeps it for the test. Commands are called on the form
// itself, and results are compared both in its data sets and in the stored tables.
class DoubleFormTest : public hosttest::DemoFormTest {
protected:
  TfrmDemoDouble* Open(const AnsiString& condition = "VORMB.MB002 = '5101'") {
    form = xkv::New<TfrmDemoDouble>(nullptr);
    form->Start("U01", vorn::homNormal, condition);
    return form;
  }
  // Panel 2 holds the caption of the counter and panel 3 the position and number of records, such
  // as "1/3".
  AnsiString Panel(int index) const { return form->Status->Panels()->Items(index)->Text(); }

  TfrmDemoDouble* form = nullptr;
};

TEST_F(DoubleFormTest, OpensOverADocumentWithItsLinesInTheBodyGrid) {
  Open();
  EXPECT_EQ(form->gdBody1->DataSource(), form->Module->dsBody1);
  ASSERT_TRUE(form->Module->cdsMain->Active());
  EXPECT_EQ(form->Head("MB002")->AsString(), "5101");
  ASSERT_TRUE(form->Module->cdsBody1->Active());
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3);
  EXPECT_EQ(form->Line("MC003")->AsString(), "D01");
  // Outside an edit the grid must neither change a cell nor append a line.
  EXPECT_TRUE(form->gdBody1->ReadOnly()) << "browsing";
  EXPECT_FALSE(form->gdBody1->KeyOptions().Contains(xkv::dgAllowInsert));
  EXPECT_FALSE(form->pnlFoot->Visible());
}

// A derived form overrides these values as needed. With the status and sign-off field names empty,
// nothing is looked up in the record, so no state locks the document.
TEST_F(DoubleFormTest, AFormThatSetsNothingRunsWithTheDefaults) {
  Open();
  EXPECT_EQ(form->AutoConfirmMode, 2);
  EXPECT_FALSE(form->CheckClosingDate);
  EXPECT_EQ(form->ClosingDate, 0);
  EXPECT_EQ(form->PrintAfterSave, 0);
  EXPECT_TRUE(form->StatusFieldName.empty());
  EXPECT_EQ(form->StatusField, nullptr);
  EXPECT_TRUE(form->SignOffFieldName.empty());
  EXPECT_EQ(form->SignOffSetting, "N");
  EXPECT_TRUE(form->RefreshFromCurrent);
  EXPECT_TRUE(form->BodyTitleSortEnabled);
  EXPECT_TRUE(form->AttachmentsEnabled);
  EXPECT_FALSE(form->BatchRunning);
  ASSERT_NE(form->FlowRows, nullptr);
  EXPECT_EQ(form->FlowRows->Count(), form->FlowDocTypes->Count()) << "the program's sign-off settings are read";
  EXPECT_FALSE(form->btnRouteway->Visible()) << "but without a sign-off field nothing is sent";
  EXPECT_GT(form->HeadPageHeight, 0);
  EXPECT_FALSE(form->IsLockedByState()) << "no status field";
  // The three stamps are drawn at one size, so any of them can take the same place.
  for (xkv::TBitmap* stamp : {form->ConfirmStamp, form->InvalidStamp, form->NoGoodStamp}) {
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->Width(), 49);
    EXPECT_EQ(stamp->Height(), 48);
  }
  // The seal of a confirmed document is whole; the seal of a withdrawn confirmation is broken.
  EXPECT_NE(form->ConfirmStamp->Pixel(38, 38), form->NoGoodStamp->Pixel(38, 38));
#if XKV_EDITION >= 9
  EXPECT_EQ(form->UserFieldKind, "F01");
  EXPECT_TRUE(form->CopySourceKeys.IsEmpty());
  EXPECT_TRUE(form->miBodyToExcel->Enabled());
  EXPECT_FALSE(form->miBodyToExcel->Visible());
#endif
}

TEST_F(DoubleFormTest, HeadPagesShowTheBodyAndTheBrowsePageHidesIt) {
  // Four settings belong to this key, which gives "1/4" on the browse page; the first of them has
  // three lines and gives "1/3" on a head page.
  Open("VORMB.MB001 = 'Y4'");
  form->pgHead->SetActivePage(form->tbsBrowse);
  // Setting the active page from code doesn't raise the change event, so the handler is called by
  // hand.
  form->pgHeadChange(form->pgHead);
  EXPECT_FALSE(form->pgBody->Visible());
  EXPECT_FALSE(form->sprBody->Visible());
  EXPECT_EQ(form->pgHead->Align(), xkv::alClient);
  EXPECT_EQ(Panel(2), "单头笔数");
  EXPECT_EQ(Panel(3), "1/4");

  form->pgHead->SetActivePage(form->tbsHead1);
  form->pgHeadChange(form->pgHead);
  EXPECT_TRUE(form->pgBody->Visible());
  EXPECT_EQ(form->pgHead->Align(), xkv::alTop);
  // While browsing, the head fills the window; going back has to restore the remembered height, or
  // the body would get no room.
  EXPECT_EQ(form->pgHead->Height(), form->HeadPageHeight);
  EXPECT_EQ(Panel(2), "单身笔数");
  EXPECT_EQ(Panel(3), "1/3");

  form->Module->cdsMain->Next();  // 5102 has no lines
  // The counter is brought up to date for the new master, and a document without lines shows "0/0"
  // rather than "1/0".
  form->pgHeadChange(form->pgHead);
  EXPECT_EQ(Panel(3), "0/0");
}

// The colour and image the body grid's title events give a column, as the grid draws its title.
std::pair<xkv::TColor, int> BodyTitle(TfrmDemoDouble* form, const char* field) {
  xkv::TFont font;
  xkv::TBrush brush;
  // Starts from the grid's own title colour and from image -1, so a column the events leave alone
  // comes back as plain and without an image.
  brush.SetColor(form->gdBody1->TitleColor());
  int image = -1;
  xkv::TField* f = form->Line(field);
  form->gdBody1->OnCalcTitleAttributes(form->gdBody1, f, &font, &brush);
  form->gdBody1->OnCalcTitleImage(form->gdBody1, f, image);
  return {brush.Color(), image};
}

// Key colour and sort image are independent. A first click on a column gives image 0, a second
// image 1, and a click on another column starts at 0 again and clears the previous image.
TEST_F(DoubleFormTest, BodyTitlesMarkTheDetailKeysAndTheSortedColumn) {
  Open();
  EXPECT_EQ(form->gdBody1->TitleImageList(), form->SortMapList);
  const xkv::TColor plain = form->gdBody1->TitleColor(), key = xkv::RGB(0, 200, 200);
  EXPECT_EQ(BodyTitle(form, "MC003"), std::make_pair(key, -1)) << "the line's key";
  EXPECT_EQ(BodyTitle(form, "MC004"), std::make_pair(plain, -1));
  const std::pair<const char*, int> clicks[] = {{"MC004", 0}, {"MC004", 1}, {"MC005", 0}};
  for (const auto& [field, image] : clicks) {
    form->gdBody1->OnTitleButtonClick(form->gdBody1, field);
    EXPECT_EQ(BodyTitle(form, field).second, image) << field;
  }
  EXPECT_EQ(BodyTitle(form, "MC004"), std::make_pair(plain, -1)) << "no longer the sorted column";
  // Sorting by other columns leaves the key column's colour in place.
  EXPECT_EQ(BodyTitle(form, "MC003").first, key);
}

// The tool bar's images: every button shows an image of its own from the form's image list.
TEST_F(DoubleFormTest, EveryToolButtonHasItsOwnImage) {
  Open();
  // Maps each image to the first button found with it, so a clash can name both buttons.
  std::map<int, AnsiString> owners;
  for (int i = 0; i < form->ToolBar1->ButtonCount(); ++i) {
    xkv::TToolButton* button = form->ToolBar1->Buttons(i);
    // Separators carry no picture and would otherwise fail the range check.
    if (button->Style() == xkv::tbsSeparator) continue;
    const int image = button->ImageIndex();
    EXPECT_GE(image, 0) << button->Name().c_str();
    EXPECT_LT(image, form->ImageList1->Count()) << button->Name().c_str();
    // emplace leaves an existing entry untouched and reports false; owner then points at the
    // earlier button with the same image.
    const auto [owner, added] = owners.emplace(image, button->Name() + "/" + button->Hint());
    EXPECT_TRUE(added) << image << ": " << owner->second.c_str() << " and " << button->Name().c_str();
  }
  EXPECT_EQ(form->btnConfirm->ImageIndex(), 12);
  EXPECT_EQ(form->btnRouteway->ImageIndex(), 18);
#if XKV_EDITION >= 9
  // The calculator and colour images come after the form's own.
  xkv::TBitmap shown, calculator;
  // The position of the added image depends on how many images the form brought along, so the
  // picture is compared pixel by pixel and not by number.
  ASSERT_TRUE(form->ImageList1->GetBitmap(form->CalculatorButton->ImageIndex(), &shown));
  ASSERT_TRUE(form->imgSingle->GetBitmap(0, &calculator));
  ASSERT_EQ(shown.Width(), calculator.Width());
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) ASSERT_EQ(shown.Pixel(x, y), calculator.Pixel(x, y)) << x << "," << y;
#endif
}

}  // namespace

// The hook recognises a date column by the edit mask of its field, so the test gives MC005 the
// module's date mask and leaves MC003 as it is.
TEST_F(DoubleFormTest, BodyDateEditorsClearAnEmptiedDateOnLeaving) {
  Open();
  AnsiString dateMask;
  form->Module->DateFieldEditMask(dateMask);
  ASSERT_FALSE(dateMask.empty());
  form->Line("MC005")->SetEditMask(dateMask);  // a date column for the test
  auto* dateEditor = xkv::New<xkv::TwwDBComboDlg>(form);
  auto* textEditor = xkv::New<xkv::TwwDBComboDlg>(form);
  // Both editors are bound the same way; the field's mask is the only difference that can decide
  // which of them gets the exit handler.
  for (auto [editor, field] : {std::pair{dateEditor, "MC005"}, std::pair{textEditor, "MC003"}}) {
    editor->SetParent(form->gdBody1);
    editor->SetDataSource(form->Module->dsBody1);
    editor->SetDataField(field);
  }
  // Called after parent, source and field are set, since the hook has to find the editors and look
  // up their fields.
  form->HookBodyDateCombos();
  EXPECT_TRUE(dateEditor->OnExit.Assigned());
  EXPECT_FALSE(textEditor->OnExit.Assigned()) << "not a date column";
}
namespace {

// Lines typed into the body of the document being edited.
void AddLine(TfrmDemoDouble* form, const char* department, const char* debit) {
  // The document must already be in add or modify mode. The line is posted into the data set
  // alone; the database sees it when the document is saved.
  form->Module->cdsBody1->Append();
  form->Line("MC003")->SetAsString(department);
  form->Line("MC004")->SetAsString(debit);
  form->Module->cdsBody1->Post();
}

// Starts a new document of type 5901 with three department lines.
void TypeNewDocument(TfrmDemoDouble* form) {
  // A failed assertion ends this helper but not the calling test, which would go on with a form
  // that isn't adding.
  ASSERT_TRUE(form->DoAdd(true));
  form->Head("MB002")->SetAsString("5901");
  form->Head("MB003")->SetAsString("9101");
  form->Head("MB005")->SetAsString("Y");
  AddLine(form, "D03", "5001");
  AddLine(form, "D04", "6601");
  AddLine(form, "D05", "6602");
}

// The lines of the demo setting of document type Type, counted or as "department:debit account".
AnsiString LineCount(const char* type) {
  return AnsiString("SELECT COUNT(*) FROM VORMC WHERE MC001 = 'Y4' AND MC002 = '") + type + "'";
}
// The lines are sorted by department, so the expected list doesn't depend on the order they were
// entered in.
AnsiString DepartmentLines(const char* type) {
  return AnsiString("SELECT MC003 || ':' || MC004 FROM VORMC WHERE MC001 = 'Y4' AND MC002 = '") + type +
         "' ORDER BY MC003";
}

// With server numbering the typed 5901 is replaced: 5801 and 5802 exist, so the document is stored
// as 5803, and its three lines must be filed under that number too.
TEST_F(DoubleFormTest, ANumberedNewDocumentIsSavedWithItsLinesAndTheServersNumberIsTold) {
  Open();
  TypeNewDocument(form);
  form->Module->SetAutoKey(true);  // the program asks for server numbering after the record is created
  // Otherwise the form would go straight on to a blank document, and the reopened one could not be
  // checked.
  form->IsKeepOnAdd = false;
  xkv::DialogService().ClearRecords();
  ASSERT_TRUE(form->DoSave());
  EXPECT_FALSE(form->LastSaveFailed);
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  EXPECT_EQ(form->NewDocNo, "5803") << "the next number of the nature's numeric types";
  bool told = false;
  // Other boxes may appear during the save, so the number is looked for in each of them.
  for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) told = told || r.Text.find("5803") != AnsiString::npos;
  EXPECT_TRUE(told) << "I 000006 names the new number";
  EXPECT_EQ(Query(LineCount("5803")), "3");
  EXPECT_EQ(form->Head("MB002")->AsString(), "5803") << "the list is reopened on the new number";
}

// Counterpart of the numbered save: the typed key 5901 is stored unchanged, and the form stays in
// add mode with an empty head and no lines left over from the saved document.
TEST_F(DoubleFormTest, KeepAddingSavesTheTypedKeyAndStartsTheNextDocument) {
  Open();
  TypeNewDocument(form);
  ASSERT_TRUE(form->IsKeepOnAdd) << "the user setting's default";
  ASSERT_TRUE(form->DoSave());
  EXPECT_EQ(Query(LineCount("5901")), "3");
  EXPECT_EQ(form->EditState, vorn::esAdd);
  EXPECT_EQ(form->Head("MB002")->AsString(), "");
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 0) << "the next document starts without lines";
}

bool LocateLine(TfrmDemoDouble* form, const char* department) {
  return form->Module->cdsBody1->Locate("MC003", xkv::Variant(AnsiString(department)));
}

// A single save carries all three kinds of line change. D04 goes and D05 comes, so the count is
// three again; the stored departments show that the right lines were exchanged.
TEST_F(DoubleFormTest, AModifiedDocumentSavesItsChangedAddedAndDeletedLinesTogether) {
  Open();
  ASSERT_TRUE(form->DoModify());
  ASSERT_TRUE(LocateLine(form, "D02"));
  form->Module->cdsBody1->Edit();
  form->Line("MC004")->SetAsString("5001");
  form->Line("MC005")->SetAsString("changed");
  form->Module->cdsBody1->Post();
  ASSERT_TRUE(LocateLine(form, "D04"));
  form->Module->cdsBody1->Delete();
  AddLine(form, "D05", "6602");
  ASSERT_TRUE(form->DoSave());
  EXPECT_EQ(Rows(DepartmentLines("5101")), (std::vector<AnsiString>{"D01:6602", "D02:5001", "D05:6602"}));
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3);
}

// Covers both ways of giving up: after a modify the deleted line returns from the form's own data,
// and after an add no line of 5901 reaches the database.
TEST_F(DoubleFormTest, ACancelledAddOrModifyLeavesTheStoredDocumentAsItWas) {
  Open();
  ASSERT_TRUE(form->DoModify());
  ASSERT_TRUE(LocateLine(form, "D01"));
  form->Module->cdsBody1->Delete();
  ASSERT_TRUE(form->DoCancel(false));
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3) << "the deleted line is back";
  TypeNewDocument(form);
  ASSERT_TRUE(form->DoCancel(false));
  EXPECT_EQ(Query(LineCount("5901")), "0");
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  // Exactly the seeded lines: neither the cancelled deletion nor the cancelled document left a
  // trace.
  EXPECT_EQ(Rows(DepartmentLines("5101")), (std::vector<AnsiString>{"D01:6602", "D02:5001", "D04:6601"}));
}

// On a head page the counter shows the current line and the number of lines shown, whatever changed them.
TEST_F(DoubleFormTest, TheLinesCounterFollowsTheLinesShown) {
  // An empty condition lists all settings, so the first document's lines must be counted and not
  // the masters.
  Open("");  // every setting; the first has three lines
  ASSERT_EQ(form->Head("MB002")->AsString(), "5101");
  EXPECT_EQ(Panel(2), "单身笔数");
  EXPECT_EQ(Panel(3), "1/3") << "after the start";
  ASSERT_TRUE(form->DoModify());
  form->Module->cdsBody1->Last();
  // The new line is appended after the last one and becomes current, hence "4/4".
  AddLine(form, "D05", "6602");
  EXPECT_EQ(Panel(3), "4/4") << "a line added";
  xkv::Application()->Input().Focus(form->gdBody1);
  // The answer is queued before the key press, since the question is asked while the key is being
  // handled.
  xkv::DialogService().QueueAnswer("OK");
  xkv::Application()->Input().KeyDown(xkv::VK_DELETE, {xkv::ssCtrl});
  EXPECT_EQ(Panel(3), "0/0") << "every line deleted";
  // The cancel restores the lines as stored, without D05, and the counter goes back to the first
  // of three.
  ASSERT_TRUE(form->DoCancel(false));
  EXPECT_EQ(Panel(2), "单身笔数");
  EXPECT_EQ(Panel(3), "1/3") << "the lines back after the cancel";
}

// Ctrl+Delete in the lines asks C 000005 whether every line goes; the save keeps what the answer left.
TEST_F(DoubleFormTest, CtrlDeleteInTheLinesDeletesEveryLineOnlyWhenConfirmed) {
  struct Case {
    const char* Answer;
    bool Typing;  // a line without its credit account is being typed
    int LinesLeft;
    std::vector<AnsiString> Stored;
  };
  const Case cases[] = {{"OK", false, 0, {}},
                        {"OK", true, 0, {}},
                        {"Cancel", false, 3, {"D01:6602", "D02:5001", "D04:6601"}}};
  // Copy of the original lines, since the cases answered "OK" really empty the table for this
  // setting.
  Execute("CREATE TABLE KEPTMC AS SELECT * FROM VORMC WHERE MC002 = '5101'");
  for (const Case& c : cases) {
    SCOPED_TRACE(AnsiString(c.Answer) + (c.Typing ? " while typing a line" : ""));
    // Done before the form opens, so that each case loads the same three lines whatever the case
    // before has saved.
    Execute("DELETE FROM VORMC WHERE MC002 = '5101'");
    Execute("INSERT INTO VORMC SELECT * FROM KEPTMC");
    Open();
    ASSERT_TRUE(form->DoModify());
    xkv::Application()->Input().Focus(form->gdBody1);
    ASSERT_TRUE(LocateLine(form, "D02"));
    if (c.Typing) {
      form->Module->cdsBody1->Append();
      form->Line("MC003")->SetAsString("D05");
    }
    // Drops boxes from opening and modifying, so the count after the key press covers the question
    // alone.
    TakeBoxes();
    xkv::DialogService().QueueAnswer(c.Answer);
    xkv::Application()->Input().KeyDown(xkv::VK_DELETE, {xkv::ssCtrl});
    EXPECT_EQ(TakeBoxes().size(), 1u) << "the question";
    EXPECT_EQ(form->Module->cdsBody1->RecordCount(), c.LinesLeft);
    ASSERT_TRUE(form->DoSave());
    EXPECT_EQ(Rows(DepartmentLines("5101")), c.Stored);
    form->Free();
  }
  // The last case kept its lines, so this fresh form shows three. The key must have no effect
  // while the document isn't being edited.
  Open();
  xkv::Application()->Input().Focus(form->gdBody1);
  xkv::Application()->Input().KeyDown(xkv::VK_DELETE, {xkv::ssCtrl});
  EXPECT_TRUE(TakeBoxes().empty()) << "browsing asks nothing";
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3);
}

// The other user's change raises FLAG after this form has read the document. The save is refused
// on that account, and the form stays in modify mode with the typed text.
TEST_F(DoubleFormTest, ASaveRefusedBecauseAnotherUserChangedTheDocumentKeepsWhatWasTyped) {
  Open();
  ASSERT_TRUE(form->DoModify());
  form->Head("MB019")->SetAsString("mine");
  Execute("UPDATE VORMB SET MB019 = 'theirs', FLAG = FLAG + 1 WHERE MB001 = 'Y4' AND MB002 = '5101'");
  // Emptied before the save, so a box found afterwards belongs to the refusal.
  TakeBoxes();
  EXPECT_FALSE(form->DoSave());
  EXPECT_TRUE(form->LastSaveFailed);
  EXPECT_FALSE(TakeBoxes().empty()) << "the server's reason is shown";
  EXPECT_EQ(form->EditState, vorn::esModify);
  EXPECT_EQ(form->Head("MB019")->AsString(), "mine");
  // The refused save must not overwrite the other user's text, although "mine" is still on the
  // screen.
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB001 = 'Y4' AND MB002 = '5101'"), "theirs");
}

// Four settings are open, so after the deletion a remaining one becomes current and the form has
// something to browse.
TEST_F(DoubleFormTest, ADeletedDocumentTakesItsLinesAndTheFormBrowsesTheRest) {
  Open("VORMB.MB001 = 'Y4'");
  ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", xkv::Variant(AnsiString("5101")), {}));
  ASSERT_TRUE(form->DoDelete(false));
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  EXPECT_EQ(Query(LineCount("5101")), "0");
  EXPECT_NE(form->Head("MB002")->AsString(), "5101");
}

std::vector<std::string> ListedTypes(TfrmDemoDouble* form) {
  std::vector<std::string> types;
  xkv::TwwClientDataSet* master = form->Module->cdsMain;
  // The walk ends behind the last master, so a caller that needs a certain document current has to
  // locate it again.
  for (master->First(); !master->Eof(); master->Next()) types.push_back(form->Head("MB002")->AsString());
  return types;
}

// By default a refresh drops the documents before the current one: from 5102 it keeps 5102, 5801
// and 5802, while 5101 leaves the list. With the switch off it reads the current document alone.
TEST_F(DoubleFormTest, RefreshReadsFromTheCurrentDocumentOnwardOrOnlyTheCurrentOne) {
  Open("VORMB.MB001 = 'Y4'");
  ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", xkv::Variant(AnsiString("5102"))));
  // Changes the row behind the form's back, so "theirs" can only appear if the refresh really
  // reads again.
  Execute("UPDATE VORMB SET MB019 = 'theirs', FLAG = FLAG + 1 WHERE MB002 = '5102'");
  form->RefreshFromCurrent = true;
  form->RefreshQuery();
  EXPECT_EQ(ListedTypes(form), (std::vector<std::string>{"5102", "5801", "5802"}));
  // Needed by the next refresh as well, which reads whichever document is current here.
  ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", xkv::Variant(AnsiString("5102"))));
  EXPECT_EQ(form->Head("MB019")->AsString(), "theirs");
  form->RefreshFromCurrent = false;
  form->RefreshQuery();
  EXPECT_EQ(ListedTypes(form), (std::vector<std::string>{"5102"}));
  // The switch counts for one refresh: RefreshQuery turns it on again, so a caller has to clear it
  // each time.
  EXPECT_TRUE(form->RefreshFromCurrent) << "the next refresh reads onward again";
}

}  // namespace
