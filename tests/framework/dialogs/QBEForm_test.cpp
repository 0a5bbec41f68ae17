// The query dialog of a document form bound to the demo company's settings (VORMB with its lines
// VORMC) on the in-process application server: key rows, the grid's keys, the WHERE and ORDER texts
// the dialog hands back and the rows they bring, free conditions with the detail count subquery, a
// hostile free text refused by the server, and saved schemes saved, reopened, renamed and deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/data/dmRadical.h"
#include "framework/dialogs/DocuCondition.h"
#include "framework/dialogs/QBEForm.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/services/Installation.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/host/Manager.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

class TDemoModule : public TdmRadical {
  XKV_CLASS(TDemoModule, TdmRadical)
public:
  explicit TDemoModule(xkv::TComponent* owner) : TdmRadical(owner) {
    cdsMain = xkv::New<xkv::TClientDataSet>(this);
    cdsMain->SetName("cdsMain");
    cdsMain->SetProviderName("pvdMain");
    cdsMain->SetRemoteServer(MIDAS);
    // Gets no provider, because its rows come from the qryBody field of cdsMain, which
    // SetupWithBody connects.
    cdsBody1 = xkv::New<xkv::TClientDataSet>(this);
    cdsBody1->SetName("cdsBody1");
  }
  bool IsLocalServer() override { return true; }
  xkv::TClientDataSet* cdsMain;
  xkv::TClientDataSet* cdsBody1;
};

// A document form of the journal-entry settings with its condition menu.
class TfrmDemo : public TfrmRadical, public IQBEOwner {
  XKV_CLASS(TfrmDemo, TfrmRadical)
public:
  explicit TfrmDemo(xkv::TComponent* owner) : TfrmRadical(owner) {
    Module = new TDemoModule(this);
    // The same object under two types: Module spares the tests a cast and DataModule is what the
    // base form knows.
    DataModule = Module;
    mnCondition = new xkv::TMenuItem(this);
    mnCondition->SetName("mnCondition");
  }
  void RebuildConditionMenu() override {
    // Counts the calls so that a test can see that the dialog has told its owner about a changed
    // scheme list. Freeing an item takes it out of the menu, so the loop below frees item 0 until
    // none is left.
    ++rebuilds;
    while (mnCondition->Count() > 0) mnCondition->Items(0)->Free();
    xkv::TClientDataSet* saved = Module->cdsSaveCondition;
    // Walks the saved conditions with the data set's own cursor, which stands at the end
    // afterwards.
    for (saved->First(); !saved->Eof(); saved->Next()) {
      auto* item = new xkv::TMenuItem(this);
      item->SetCaption(saved->FieldByName("NCONDITION")->AsString());
      mnCondition->Add(item);
    }
  }
  TDemoModule* Module;
  xkv::TMenuItem* mnCondition;
  int rebuilds = 0;
};

XKV_DEFINE_CLASS(TDemoModule, TdmRadical)
XKV_DEFINE_CLASS(TfrmDemo, TfrmRadical)

class QBEFormTest : public Installation {
protected:
  // The order matters: database and client files come first, then the registry that points to
  // them, then the COM servers, and last the form that connects through all of these.
  void SetUp() override {
    Installation::SetUp();
    xkv::DialogService().Reset();
    database = Server() + "DEMO.db";
    {
      // The inner block closes the database after the scripts, before the application server opens
      // the same file.
      suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
      for (const char* script : {"schema.sql", "seed.sql", "lookups.sql"})
        db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/" + script);
    }
    WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n");
    std::filesystem::copy(std::string(XKV_SOURCE_DIR) + "/suite/demo/lang/MultiLanguage", Client() + "MultiLanguage",
                          std::filesystem::copy_options::recursive);
    // The file stands in for the system registry. It gives the client's folder and the path of the
    // database filled above.
    folder_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\nClientPath=" + Client() +
                                      "\n\n[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nDatabase=" + database + "\n");
    suite::appserver::RegisterAppServer();
    // An empty automation object is enough here, since it just has to be possible to create this
    // class.
    xkv::RegisterComServer("PickwinS.Class1", [] { return std::make_shared<xkv::TAutoObject>(); });

    form = xkv::New<TfrmDemo>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->Brokers->UserID = "U01";
    form->Brokers->CompanyID = "DEMO";
    form->Brokers->DatabaseName = "DEMO";
    form->Brokers->ProgramID = "VORN74";
    form->DateFormatCode = 1;
    form->DateSeparator = "/";
    // The user, company and program are set before the services are bound. A failure ends SetUp
    // here, because the tests cannot run without the connection.
    ASSERT_TRUE(form->Brokers->BindServices());
    module = form->Module;
    module->Brokers = form->Brokers;
    ASSERT_TRUE(module->ConnectServer());
    // Done before the dialog is bound, as are the labels below, so that Bind finds these fields
    // visible and the labels in place.
    for (const char* shown : {"CREATE_DATE", "FLAG"}) module->cdsMain->FieldByName(shown)->SetVisible(true);
    module->cdsMain->FieldByName("MB002")->SetDisplayLabel("单别");
    module->cdsMain->FieldByName("MB005")->SetDisplayLabel("区分部门");
    module->cdsMain->FieldByName("MB019")->SetDisplayLabel("备注");
    // The form owns the dialog, so TearDown frees the form alone.
    qbe = xkv::New<TQBEForm>(form);
  }
  void TearDown() override {
    // SetUp can stop at a failed assertion, so the form may be missing. The drivers and COM
    // registrations outlive the fixture and are removed by hand so that the next test does not
    // meet them.
    if (form) form->Free();
    xkv::Application()->ClearModalDrivers();
    xkv::Application()->ProcessMessages();
    xkv::RegisterComServer("COPNV01S.Class1", nullptr);
    xkv::RegisterComServer("PickwinS.Class1", nullptr);
    xkv::DialogService().Reset();
    Installation::TearDown();
  }
  void Bind(const AnsiString& selectList = "") {
    qbe->SetupMaster(module->cdsMain, "VORMB", "MB001,MB002", selectList, false);
  }
  // The detail set is attached to the dataset field inside the master, so the master has to be
  // bound and its fields known first.
  void SetupWithBody() {
    Bind();
    module->cdsBody1->SetDataSetField(static_cast<xkv::TDataSetField*>(module->cdsMain->FieldByName("qryBody")));
    module->cdsBody1->Open();
    qbe->SetupBody(module->cdsBody1, "VORMC", "MC001,MC002", "", "");
  }
  void Row(int r, const AnsiString& field, const AnsiString& op, const AnsiString& value, const AnsiString& connector) {
    if (r >= qbe->sg1->RowCount()) qbe->sg1->SetRowCount(r + 1);
    qbe->sg1->MoveColRow(0, r, true, false);
    qbe->sg1->SetCells(0, r, field);
    // Runs the handler of a field choice while the row is current. Operator, value and connector
    // are written afterwards, so they hold whatever the handler puts into the row.
    qbe->sg1PickListClick(qbe->sg1);
    qbe->sg1->SetCells(1, r, op);
    qbe->sg1->SetCells(2, r, value);
    qbe->sg1->SetCells(3, r, connector);
  }
  // Opens the dialog; Drive acts on it, then it is confirmed with OK.
  bool Ask(const std::function<void(TQBEForm*)>& drive, AnsiString& where, AnsiString& order) {
    // The driver has to be registered before AskCondition, which does not return until the dialog
    // is closed. Capturing by reference is fine because the driver runs within that call.
    xkv::Application()->RegisterModalDriver(TQBEForm::StaticClass(), [&](xkv::TCustomForm* f) {
      drive(static_cast<TQBEForm*>(f));
      xkv::Application()->Input().Click(static_cast<TQBEForm*>(f)->BBOK);
    });
    return qbe->AskCondition(where, order);
  }
  // The keys MB002 of the rows the server gives for the condition.
  std::vector<AnsiString> Rows(const AnsiString& where, const AnsiString& order) {
    xkv::TClientDataSet* main = module->cdsMain;
    main->Close();
    // The condition is converted to wide text from code page 936, since it may hold Chinese
    // values. The set is closed first so that opening it again fetches the rows for the new
    // condition.
    main->DataRequest(VarArrayOf({Variant(xkv::AnsiToWide(where, 936)), Variant(order)}));
    main->Open();
    std::vector<AnsiString> keys;
    for (main->First(); !main->Eof(); main->Next()) keys.push_back(main->FieldByName("MB002")->AsString());
    return keys;
  }
  std::vector<AnsiString> SchemeNames() const {
    std::vector<AnsiString> names;
    for (int i = 0; i < qbe->lstCondition->Items()->Count(); ++i) names.push_back(qbe->lstCondition->Items()->Item(i)->Caption());
    return names;
  }
  // Saves the active page's condition as Name through the name dialog.
  void Save(const AnsiString& name, const char* answer = nullptr) {
    xkv::Application()->RegisterModalDriver(TfrmDocuCondition::StaticClass(), [&](xkv::TCustomForm* f) {
      auto* d = static_cast<TfrmDocuCondition*>(f);
      d->edConName->SetText(name);
      // The answer is queued before the click because the question about an existing name comes up
      // inside it.
      if (answer) xkv::DialogService().QueueAnswer(answer);
      xkv::Application()->Input().Click(d->btnOk);
      // A refused name leaves the name dialog open. Cancelling it then ends the modal loop, which
      // would otherwise not return.
      if (d->ModalResult() == xkv::mrNone) xkv::Application()->Input().Click(d->btnCancel);
    });
    qbe->btnInsertClick(qbe->btnInsert);
  }
  void Select(const AnsiString& name) {
    for (int i = 0; i < qbe->lstCondition->Items()->Count(); ++i)
      if (qbe->lstCondition->Items()->Item(i)->Caption() == name) qbe->lstCondition->SetSelected(qbe->lstCondition->Items()->Item(i));
  }
  std::vector<AnsiString> Boxes() const {
    std::vector<AnsiString> out;
    // Trailing blanks and line ends are cut so that the expected texts need not repeat them.
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::TrimRight(r.Text));
    return out;
  }

  AnsiString database;
  TfrmDemo* form = nullptr;
  TDemoModule* module = nullptr;
  TQBEForm* qbe = nullptr;
};

TEST_F(QBEFormTest, TheKeyFieldsFillTheFirstRowsAndTheFieldsTheirPickList) {
  Bind();
  EXPECT_EQ(qbe->sg1->Cells(0, 0), "查询字段");
  // The heading row and one row for each of the two key fields.
  EXPECT_EQ(qbe->sg1->RowCount(), 3);
  EXPECT_EQ(qbe->sg1->Cells(0, 1), "MB001");
  // A field shows under its display label where it has one. MB001 was given none in SetUp, so it
  // shows by its name.
  EXPECT_EQ(qbe->sg1->Cells(0, 2), "单别");
  EXPECT_EQ(qbe->sg1->Cells(1, 1), "等于");
  EXPECT_EQ(qbe->sg1->Cells(3, 1), "AND");
  // The cursor waits on the value of the first key, as field, operator and connector are already
  // filled in.
  EXPECT_EQ(std::make_pair(qbe->sg1->Col(), qbe->sg1->Row()), std::make_pair(2, 1));
  ASSERT_NE(qbe->RecordInfos()->FindRecordInfo("单别"), nullptr);
  EXPECT_EQ(qbe->RecordInfos()->FindRecordInfo("单别")->Expression, "VORMB.MB002");
  EXPECT_EQ(qbe->RecordInfos()->FindRecordInfo("MB002C"), nullptr);  // a joined name, no select list
  EXPECT_EQ(qbe->MessageLine(qmSaveFailed), "方案保存失败!");
#if XKV_EDITION >= 9
  // A key field that the data set lacks is left out, so the heading and one row remain.
  qbe->SetupMaster(module->cdsMain, "VORMB", "NOPE,MB002", "", false);
  EXPECT_EQ(qbe->sg1->RowCount(), 2);
  EXPECT_EQ(qbe->sg1->Cells(0, 1), "单别");
#else
  // Edition 8 takes every listed key field as existing.
  EXPECT_THROW(qbe->SetupMaster(module->cdsMain, "VORMB", "NOPE,MB002", "", false), xkv::Exception);
#endif
}

TEST_F(QBEFormTest, WithoutALanguagePackageOnlyEditionEightKnowsItsMessages) {
  std::filesystem::remove(Client() + "MultiLanguage/CHS/TQBEForm.Lng");
  // The file is removed first and a second dialog made afterwards, so that the new one has to
  // start without its texts.
  qbe->Free();
  qbe = xkv::New<TQBEForm>(form);
  for (const auto& [line, text] : {std::pair{qmNoValue, "希望您能够先输入您要找的信息!"}, {qmRenameFailed, "更改方案名失败!"}})
    EXPECT_EQ(qbe->MessageLine(line), XKV_EDITION >= 9 ? "" : text);
}

TEST_F(QBEFormTest, TheGridConditionReachesTheServerAndBringsItsRows) {
  Bind();
  AnsiString where, order;
  ASSERT_TRUE(Ask([&](TQBEForm*) {
    Row(1, "区分部门", "等于", "N", "AND");
    Row(2, "单别", "起始于", "58", "OR");
    Row(3, "单别", "等于", "5101", "AND");
  }, where, order));
  // The connector of the last row is dropped. AND binds tighter than OR in SQL, so this asks for
  // rows with N that begin with 58, or for 5101.
  EXPECT_EQ(where, " (VORMB.MB005 = 'N' ) AND (VORMB.MB002 like '58%')  OR (VORMB.MB002 = '5101' ) ");
  EXPECT_EQ(order, "MB001,MB002");
  EXPECT_EQ(Rows(where, order), (std::vector<AnsiString>{"5101", "5801", "5802"}));
  AnsiString again;
  // The condition can be asked for again without showing the dialog and has to be the same text.
  qbe->GetWhere(again);
  EXPECT_EQ(again, where);
}

TEST_F(QBEFormTest, AnEmptyGridGivesNoConditionAndTheKeyOrderAndCancelChangesNothing) {
  Bind();
  AnsiString where = "old", order = "old";
  ASSERT_TRUE(Ask([&](TQBEForm* q) {
    // The key rows come with an operator and a connector filled in, so all four columns are
    // emptied, not just the values.
    for (int c = 0; c < 4; ++c)
      for (int r = 1; r < q->sg1->RowCount(); ++r) q->sg1->SetCells(c, r, "");
  }, where, order));
  EXPECT_EQ(where, "");
  EXPECT_EQ(order, "MB001,MB002");
  EXPECT_EQ(Rows(where, order).size(), 4u);
  xkv::Application()->RegisterModalDriver(TQBEForm::StaticClass(), [](xkv::TCustomForm* f) {
    xkv::Application()->Input().KeyDown(xkv::VK_ESCAPE);
    // Ends the modal loop if the Escape key has not closed the dialog by itself.
    if (f->ModalResult() == xkv::mrNone) f->SetModalResult(xkv::mrCancel);
  });
  where = order = "kept";
  EXPECT_FALSE(qbe->AskCondition(where, order));
  // The caller's texts stay as they were, so a form can go on using its former condition after a
  // cancel.
  EXPECT_EQ(where, "kept");
}

TEST_F(QBEFormTest, TheGridsKeysAppendDeleteAndWrapRows) {
  Bind();
  xkv::TStringAlignGrid* g = qbe->sg1;
  qbe->Show();
  xkv::Application()->Input().Focus(g);
  // Down on the last row appends a row with the first operator and connector.
  g->MoveColRow(2, 2, true, false);
  xkv::Application()->Input().KeyDown(xkv::VK_DOWN);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Row(), 3);
  EXPECT_EQ(g->Cells(1, 3), "等于");
  // Up removes the row that has no field, and the key goes no further.
  xkv::Application()->Input().KeyDown(xkv::VK_UP);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Row(), 2);
  // Ctrl+Delete deletes the current row, and on the only row empties it.
  xkv::Application()->Input().KeyDown(xkv::VK_DELETE, xkv::ssCtrl);
  EXPECT_EQ(g->RowCount(), 2);
  xkv::Application()->Input().KeyDown(xkv::VK_DELETE, xkv::ssCtrl);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(0, 1), "");
  // Enter on the connector of the only row without an operator wraps to the first cell.
  g->SetCells(0, 1, "单别");
  g->SetCells(1, 1, "");
  g->MoveColRow(3, 1, true, false);
  // The operator is emptied again after the move, so that the row surely has none when Enter
  // arrives.
  g->SetCells(1, 1, "");
  xkv::Application()->Input().KeyDown(xkv::VK_RETURN);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 1));
  // With an operator and a connector Enter on the last cell appends a row.
  g->SetCells(1, 1, "等于");
  g->MoveColRow(3, 1, true, false);
  xkv::Application()->Input().KeyDown(xkv::VK_RETURN);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 2));
  // A numeric field's row lets only digits through.
  xkv::Application()->Input().Choose(g, "UDF51");
  EXPECT_EQ(g->Cells(0, 2), "UDF51");
  EXPECT_EQ(g->AlignCell(2, 2), xkv::TMyAlign::alRight);
  g->MoveColRow(1, 2, true, false);
  g->MoveColRow(0, 2, true, false);
  // The tag is set once the cursor has moved through the row of a numeric field. The typing below
  // then loses its letters, and "a3.5b" arrives as 3.5.
  EXPECT_EQ(g->Tag, 1);
  g->MoveColRow(2, 2, true, false);
  xkv::Application()->Input().TypeText("a3.5b");
  g->MoveColRow(3, 2, true, false);
  EXPECT_EQ(g->Cells(2, 2), "3.5");
  // A value that is no number is emptied when its cell is left.
  g->MoveColRow(2, 2, true, false);
  g->SetCells(2, 2, "");
  // Turning the tag off lets the letter through. This is the way to get "3x" into the cell and
  // reach the second check, made when the cell is left.
  g->Tag = 0;
  xkv::Application()->Input().TypeText("3x");
  g->MoveColRow(3, 2, true, false);
  EXPECT_EQ(g->Cells(2, 2), "");
  qbe->Hide();
}

TEST_F(QBEFormTest, AnInvalidDateKeepsTheCellInEditAndAValidOneGivesItsStoredForm) {
  Bind("VORMB.CREATE_DATE CREATE_DATE");
  qbe->Show();
  xkv::Application()->Input().Focus(qbe->sg1);
  qbe->sg1->MoveColRow(0, 1, true, false);
  xkv::Application()->Input().Choose(qbe->sg1, "CREATE_DATE");
  qbe->sg1->MoveColRow(2, 1, true, false);
  xkv::Application()->Input().TypeText("2002/13/05");
  qbe->sg1->MoveColRow(3, 1, true, false);
  // The month 13 is refused, so the cursor stays in column 2 although the move asked for column 3.
  EXPECT_EQ(qbe->sg1->Col(), 2);
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"输入的日期信息错误, 请重新输入!"}));
  // Ten backspaces, one for each character of the refused date.
  for (int i = 0; i < 10; ++i) xkv::Application()->Input().KeyPress('\b');
  xkv::Application()->Input().TypeText("2024/01/06");
  qbe->sg1->MoveColRow(3, 1, true, false);
  EXPECT_EQ(qbe->sg1->Cells(2, 1), "2024/01/06");
  EXPECT_EQ(qbe->sg1->Col(), 3);
  qbe->sg1->SetCells(1, 1, "大于或等于");
  // The cell keeps the date as typed, and just the condition has the stored form without
  // separators.
  EXPECT_EQ(qbe->RowCondition(1), "VORMB.CREATE_DATE >= '20240106' AND");
  qbe->Hide();
}

TEST_F(QBEFormTest, PageOneLinesAndTheSortListMakeTheFreeCondition) {
  Bind("VORMB.CREATE_DATE CREATE_DATE");
  qbe->ExtPageControl1->SetActivePageIndex(1);
  // Acts as the user does: choose the field, let the dialog react to it, then set operator,
  // connector and value and press the assign button. The change handler has to run before the
  // value is set, since it prepares the input for the chosen field.
  auto add = [&](const char* field, int op, const AnsiString& text, int logic = 0) {
    for (int i = 0; i < qbe->cboField->Items()->Count(); ++i)
      if (vorn::GetToken(qbe->cboField->Items()->Get(i), "\t", 2) == field) qbe->cboField->SetItemIndex(i);
    qbe->cboFieldChange(qbe->cboField);
    qbe->CbOperator->SetItemIndex(op);
    qbe->rgLogic->SetItemIndex(logic);
    if (!text.empty()) qbe->cdsTemp->FieldByName("QBE")->SetText(text);
    qbe->BbAssignClick(qbe->BbAssign);
  };
  // An empty value brings the message and adds no line, so the memo checked below holds three
  // lines, not four.
  add("MB019", 0, "");
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"希望您能够先输入您要找的信息!"}));
  add("MB002", 6, "58");
  add("MB019", 0, "成品'入库", 1);
  add("CREATE_DATE", 1, "2024/01/06");
  // The first line has no connector in front of it. The quote in the text is doubled, and the date
  // field is cut to its first eight characters so that it compares with a plain date.
  EXPECT_EQ(qbe->Memo1->Lines()->Text(),
            "(VORMB.MB002 like '58%')\r\n  OR (VORMB.MB019 = '成品''入库')\r\n"
            "  AND (SUBSTRING(VORMB.CREATE_DATE ,1,8 ) >= '20240106')\r\n");
  for (int i = 0; i < qbe->ListBox1->Items()->Count(); ++i) {
    AnsiString name = vorn::GetToken(qbe->ListBox1->Items()->Get(i), "\t", 2);
    qbe->ListBox1->SetSelected(i, name == "MB002" || name == "MB003");
  }
  qbe->ListBox1DblClick(qbe->ListBox1);
  qbe->ListBox1DblClick(qbe->ListBox1);
  ASSERT_EQ(qbe->ListBox2->Items()->Count(), 2);
  // The check mark means descending. MoveSortItem then takes the current line to the top together
  // with its mark, which gives MB003 desc before MB002.
  qbe->ListBox2->SetItemChecked(1, true);
  qbe->ListBox2->SetItemIndex(1);
  qbe->MoveSortItem(0);
  AnsiString where, order;
  ASSERT_TRUE(Ask([](TQBEForm* q) { q->ExtPageControl1->SetActivePageIndex(1); }, where, order));
  EXPECT_EQ(order, "VORMB.MB003 desc,VORMB.MB002 asc");
  // The text condition is joined by AND to the date, so the OR leaves the first line on its own
  // and both rows beginning with 58 come back.
  EXPECT_EQ(Rows(where, order), (std::vector<AnsiString>{"5801", "5802"}));
}

TEST_F(QBEFormTest, TheDetailConditionIsACountSubqueryOverTheLines) {
  SetupWithBody();
  qbe->Memo1->Lines()->SetText("VORMB.MB001 = 'Y4'");
  qbe->Memo2->Lines()->SetText("VORMC.MC003 = 'D04'");
  AnsiString where, order;
  ASSERT_TRUE(Ask([](TQBEForm* q) {
    q->ExtPageControl1->SetActivePageIndex(1);
    q->chkBody->SetChecked(true);
    // The test sets the box by code and then calls its click handler itself, which shows the
    // detail page and makes it the active one.
    q->chkBodyClick(q->chkBody);
    EXPECT_TRUE(q->TabSheet3->TabVisible());
    EXPECT_EQ(q->ExtPageControl1->ActivePageIndex(), 2);
  }, where, order));
  // The line end of each memo is cut when its text goes into brackets. Without the detail filter
  // the master memo comes back with its line end, as the last check of this test shows.
  EXPECT_EQ(where, "(VORMB.MB001 = 'Y4') and  ( select count(*) FROM ..VORMC VORMC where  (VORMB.MB001=VORMC.MC001) "
                   "and  (VORMB.MB002=VORMC.MC002) and  ( VORMC.MC003 = 'D04' ) ) > 0 ");
  EXPECT_EQ(Rows(where, order), (std::vector<AnsiString>{"5101"}));
  // The next showing starts without the detail filter.
  ASSERT_TRUE(Ask([](TQBEForm* q) {
    EXPECT_FALSE(q->chkBody->Checked());
    EXPECT_EQ(q->ExtPageControl1->ActivePageIndex(), 1);
  }, where, order));
  EXPECT_EQ(where, "VORMB.MB001 = 'Y4'\r\n");
}

TEST_F(QBEFormTest, AHostileFreeTextIsRefusedByTheServerAndChangesNothing) {
  Bind();
  AnsiString where, order;
  ASSERT_TRUE(Ask([](TQBEForm* q) {
    q->ExtPageControl1->SetActivePageIndex(1);
    q->Memo1->Lines()->SetText("1=1; DELETE FROM VORMB");
  }, where, order));
  // The dialog hands free text on as it was typed, so the refusal has to come from the server.
  EXPECT_EQ(where, "1=1; DELETE FROM VORMB\r\n");
  try {
    Rows(where, order);
    // Reached only if the server takes the text, because Rows has to throw before this line.
    FAIL() << "the server ran " << where;
  } catch (const xkv::Exception& e) {
    EXPECT_FALSE(e.Message().empty());
  }
  // An empty condition brings the full table, so four rows prove that the DELETE was not carried
  // out.
  EXPECT_EQ(Rows("", "").size(), 4u);
}

TEST_F(QBEFormTest, SchemesAreSavedReopenedRenamedAndDeletedOnTheServer) {
  Bind();
  Row(1, "区分部门", "等于", "N", "AND");
  Row(2, "单别", "起始于", "58", "AND");
  Save("成品单别");
  EXPECT_EQ(SchemeNames(), (std::vector<AnsiString>{"成品单别"}));
  EXPECT_EQ(form->rebuilds, 1);
  // The first column beside the name shows the day of saving.
  EXPECT_EQ(qbe->lstCondition->Items()->Item(0)->SubItems()->Get(0),
            xkv::DateToStr(xkv::Date()));

  // Saving the same name again asks first; Cancel keeps the dialog open, OK replaces.
  Row(2, "单别", "等于", "5801", "AND");
  Save("成品单别", "OK");
  EXPECT_EQ(SchemeNames(), (std::vector<AnsiString>{"成品单别"}));
  EXPECT_EQ(Boxes().back(), "此方案名已存在！是否将原来的方案替换为此方案?");

  // Reopening restores the grid.
  for (int c = 0; c < 4; ++c) qbe->sg1->SetCells(c, 1, "");
  Select("成品单别");
  qbe->btnOpenClick(qbe->btnOpen);
  EXPECT_EQ(qbe->sg1->RowCount(), 3);
  EXPECT_EQ(qbe->sg1->Cells(0, 2), "单别");
  EXPECT_EQ(qbe->sg1->Cells(2, 2), "5801");
  EXPECT_EQ(qbe->GridCondition(), " (VORMB.MB005 = 'N' ) AND (VORMB.MB002 = '5801' ) ");

  // Renaming: refusals keep the name and call no server; a new name reaches server, record and menu.
  xkv::TListItem* item = qbe->lstCondition->Items()->Item(0);
  // 21 characters, one more than the limit.
  AnsiString s = "123456789012345678901";
  qbe->lstConditionEdited(qbe->lstCondition, item, s);
  // The handler gets the new name by reference and puts the old one back when it refuses, so the
  // list does not show a name that was not stored.
  EXPECT_EQ(s, "成品单别");
  EXPECT_EQ(Boxes().back(), "方案名长度不可大于20!");
  s = "成品单别";
  // The number of messages is kept to show that an unchanged name passes without a message.
  size_t boxes = xkv::DialogService().Records().size();
  qbe->lstConditionEdited(qbe->lstCondition, item, s);
  EXPECT_EQ(xkv::DialogService().Records().size(), boxes);
  s = "五八单别";
  qbe->lstConditionEdited(qbe->lstCondition, item, s);
  // The list control takes over the caption after its edited event. The handler is called directly
  // here, so the test does it.
  item->SetCaption(s);
  EXPECT_EQ(s, "五八单别");
  EXPECT_EQ(form->mnCondition->Items(0)->Caption(), "五八单别");
  // Reads the list from the server again, which proves that the new name was stored there and not
  // just shown.
  qbe->LoadSchemeList();
  EXPECT_EQ(SchemeNames(), (std::vector<AnsiString>{"五八单别"}));

  // Deleting asks first.
  Select("五八单别");
  xkv::DialogService().QueueAnswer("No");
  qbe->btnDeleteClick(qbe->btnDelete);
  EXPECT_EQ(SchemeNames().size(), 1u);
  Select("五八单别");
  xkv::DialogService().QueueAnswer("Yes");
  qbe->btnDeleteClick(qbe->btnDelete);
  EXPECT_TRUE(SchemeNames().empty());
  // One rebuild after the first save and two more by the end, although replacing, renaming and
  // deleting all succeeded since then.
  EXPECT_EQ(form->rebuilds, 3);
}

TEST_F(QBEFormTest, SchemeTextsOfEveryPageRoundTrip) {
  SetupWithBody();
  // Page 0: only rows with a field or a value.
  Row(1, "单别", "等于", "1001", "AND");
  Row(2, "", "", "", "");
  // The record limit comes first, closed by \x07. The four cells follow with line breaks between
  // them, and \x08 ends the row. The emptied second row leaves no trace.
  EXPECT_EQ(qbe->SchemeText(), AnsiString("500\x07单别\r\n等于\r\n1001\r\nAND\x08"));
  // Page 1: the memo, the sort items with their flags, the detail switch and the detail memo.
  qbe->ExtPageControl1->SetActivePageIndex(1);
  qbe->Memo1->Lines()->SetText("A=1");
  qbe->ListBox2->Items()->Add("L1\tMB002");
  qbe->ListBox2->Items()->Add("L2\tMB003");
  qbe->ListBox2->SetItemChecked(0, true);
  const AnsiString page1 = qbe->SchemeText();
  // \x03 separates the memo, the sort list, the detail switch and the detail memo. A sort line
  // ends in \x08, followed by its flag and \x09. The literals are split because a hex escape takes
  // in all hex digits behind it: "\x07A" would be read as one character.
  EXPECT_EQ(page1, AnsiString("500\x07" "A=1\r\n\x03L1\tMB002\x08" "1\x09L2\tMB003\x08" "0\x09\x03" "0\x03"));
  qbe->ListBox2->Items()->Clear();
  qbe->Memo1->Lines()->Clear();
  // List and memo were emptied above, so what is checked next comes from the text alone.
  ASSERT_TRUE(qbe->RestoreScheme(1, page1));
  EXPECT_EQ(qbe->Memo1->Lines()->Text(), "A=1\r\n");
  ASSERT_EQ(qbe->ListBox2->Items()->Count(), 2);
  EXPECT_TRUE(qbe->ListBox2->ItemChecked(0));
  EXPECT_FALSE(qbe->ListBox2->ItemChecked(1));
  // An empty sort part still restores the detail switch and memo; page 2 reopens on page 2.
  ASSERT_TRUE(qbe->RestoreScheme(2, AnsiString("100\x07" "B=2\r\n\x03\x03" "1\x03" "C=3\r\n")));
  EXPECT_EQ(qbe->ListBox2->Items()->Count(), 0);
  EXPECT_TRUE(qbe->chkBody->Checked());
  EXPECT_TRUE(qbe->TabSheet3->TabVisible());
  EXPECT_EQ(qbe->ExtPageControl1->ActivePageIndex(), 2);
  EXPECT_EQ(qbe->Memo2->Lines()->Text(), "C=3\r\n");
  // The limit is restored from the text as well: 100 stands before its \x07.
  EXPECT_EQ(qbe->GetRecordLimit(), 100);
}

TEST_F(QBEFormTest, RecordLimitViewStylesAndTopRowKeys) {
  Bind();
  qbe->SetRecordLimit(750);
  // A limit that is not among the choices is put at the top of the list.
  EXPECT_EQ(qbe->cbTopRow->Items()->Get(0), "750");
  EXPECT_EQ(qbe->GetRecordLimit(), 750);
  qbe->cbTopRow->SetText("abc");
  // Text that is no number falls back to 500.
  EXPECT_EQ(qbe->GetRecordLimit(), 500);
  for (int i = 0; i < 5; ++i) qbe->ToolButton1Click(qbe->ToolButton1);
  EXPECT_EQ(qbe->lstCondition->ViewStyle(), xkv::vsSmallIcon);
  EXPECT_TRUE(qbe->N8->Checked());
}

}  // namespace

namespace {

// The line of a list whose second tab part is the field name.
int LineOf(const xkv::TStrings* lines, const AnsiString& field) {
  // Gives -1 when no line has the field, so callers that use the result as an index must name a
  // field that is listed.
  for (int i = 0; i < lines->Count(); ++i)
    if (vorn::GetToken(lines->Get(i), "\t", 2) == field) return i;
  return -1;
}

xkv::TPoint LineCentre(const xkv::TCustomListBox* list, int line) {
  // In the coordinates of the list itself, as the simulated drag expects them, and valid for the
  // current scroll position.
  const xkv::TRect r = list->ItemRect(line);
  return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
}

std::vector<AnsiString> SortFields(const TFCheckListBox* list) {
  std::vector<AnsiString> fields;
  for (int i = 0; i < list->Items()->Count(); ++i)
    fields.push_back(vorn::GetToken(list->Items()->Get(i), "\t", 2) +
                     (const_cast<TFCheckListBox*>(list)->ItemChecked(i) ? " desc" : ""));
  return fields;
}

}  // namespace

TEST_F(QBEFormTest, ALongSortLineShowsWholeInAHintWindowJustOverIt) {
  // 20 bytes of label, a blank and the field name: 26 characters of 8 pixels, wider than the list.
  module->cdsMain->FieldByName("MB006")->SetDisplayLabel("库存科目名称说明很长");
  Bind();
  qbe->Show();
  qbe->ExtPageControl1->SetActivePageIndex(1);
  auto& input = xkv::Application()->Input();
  TFCheckListBox* list = qbe->ListBox1;
  // The long line and the one before it show at the top of the list.
  const int longLine = LineOf(list->Items(), "MB006"), shortLine = longLine - 1;
  ASSERT_GE(shortLine, 0);
  // Guards the assumption of the later checks: at 8 pixels a character the neighbouring line has
  // to stay below 180 pixels, or it would get a hint of its own.
  ASSERT_LT(list->Items()->Get(shortLine).size() * 8, 180u) << "a line that fits the list";
  list->SetTopIndex(shortLine);
  // Moves the mouse to a point 5 pixels below the line's upper edge. The column can be changed to
  // move within the same line.
  auto over = [&](xkv::TCustomListBox* l, int line, int x = 60) { input.MouseMove(l, x, l->ItemRect(line).Top + 5); };

  over(list, longLine);
  xkv::THintWindow* hint = qbe->LineHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Owner(), list);
  EXPECT_EQ(hint->Caption(), "库存科目名称说明很长 MB006");
  const xkv::TPoint line = list->ClientToScreen({0, list->ItemRect(longLine).Top});
  // 26 characters of 8 pixels and 18 more make 226 pixels. The height is 24 + 2 = 26, and the
  // corner is the line's own in screen coordinates.
  EXPECT_EQ(hint->BoundsRect(), (xkv::TRect{line.X, line.Y, line.X + 26 * 8 + 18, line.Y + 24 + 2}))
      << "the text and 18 pixels wide, a line and 2 pixels high, on the line";
  const auto& ops = hint->Canvas()->Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].Kind, xkv::dkRectangle);
  EXPECT_EQ(ops[0].BrushColor, static_cast<xkv::TColor>(0xDDFFFF));
  EXPECT_EQ(ops[1].Kind, xkv::dkDrawText);
  // Drawing is relative to the window, so the text begins 8 pixels from its left edge and 2 from
  // its top.
  EXPECT_EQ(ops[1].Rect, (xkv::TRect{8, 2, 26 * 8 + 18, 26}));
  EXPECT_EQ(ops[1].Text, "库存科目名称说明很长 MB006");

  over(list, longLine, 70);
  EXPECT_EQ(qbe->LineHint(), hint) << "resting on the same line keeps the window";
  over(list, shortLine);
  EXPECT_EQ(qbe->LineHint(), nullptr) << "a line that fits has no hint";
  over(list, longLine);
  ASSERT_NE(qbe->LineHint(), nullptr);
  input.MouseMove(qbe->TabSheet2, 300, 5);
  EXPECT_EQ(qbe->LineHint(), nullptr) << "leaving the list over the page frees the window";

  // The same line number in the other list is another line.
  for (int i = 0; i <= longLine; ++i) qbe->ListBox2->Items()->Add(list->Items()->Get(shortLine));
  qbe->ListBox2->SetTopIndex(shortLine);
  over(list, longLine);
  over(qbe->ListBox2, longLine);
  EXPECT_EQ(qbe->LineHint(), nullptr);

  // At the right edge of the desktop the window moves left to stay on it.
  qbe->SetLeft(xkv::Screen()->Width() - 100);
  over(list, longLine);
  ASSERT_NE(qbe->LineHint(), nullptr);
  EXPECT_EQ(qbe->LineHint()->BoundsRect().Right, xkv::Screen()->Width());
  // The window keeps its width and moves instead, so it begins to the left of the list.
  EXPECT_LT(qbe->LineHint()->Left(), list->ClientToScreen({0, 0}).X);

  qbe->Close();
  EXPECT_EQ(qbe->LineHint(), nullptr) << "closing the dialog frees the window";
}

TEST_F(QBEFormTest, TheFieldCombosDrawTheirColumnsAtTabStopsInListsAsWideAsTheirLines) {
  SetupWithBody();
  qbe->Show();
  qbe->ExtPageControl1->SetActivePageIndex(1);
  // The label padded to 14 characters, the tab to the stop at 16, then the field name.
  struct Case {
    xkv::TComboBox* combo;
    xkv::TTabSheet* page;
    const char* field;
    AnsiString drawn;
  };
  // Four bytes of label and 12 blanks, or five and 11, both bring the field name to position 16.
  const Case cases[] = {
      {qbe->cboField, qbe->TabSheet2, "MB002", "单别" + AnsiString(12, ' ') + "MB002"},
      {qbe->cboField2, qbe->TabSheet3, "MC003", "MC003" + AnsiString(11, ' ') + "MC003"},
  };
  for (const Case& c : cases) {
    // The detail page is visible only while its switch is set, so the switch follows the page of
    // the combo under test.
    qbe->chkBody->SetChecked(c.page == qbe->TabSheet3);
    qbe->chkBodyClick(qbe->chkBody);
    c.combo->SetItemIndex(LineOf(c.combo->Items(), c.field));
    c.combo->SetDroppedDown(true);
    xkv::Application()->ProcessMessages();
    std::vector<AnsiString> drawn;
    // The same canvas holds the closed combo and its list. Operations at or below the combo's
    // height belong to the list.
    for (const xkv::TDrawOp& op : c.combo->Canvas()->Ops())
      if (op.Kind == xkv::dkDrawText && op.Rect.Top >= c.combo->Height()) {
        drawn.push_back(op.Text);
        EXPECT_EQ(op.Rect.Left, 3);
      }
    EXPECT_THAT(drawn, ::testing::Contains(c.drawn)) << c.field;
    c.combo->SetDroppedDown(false);
  }

  // The field list is as wide as its widest line and 60 pixels, up to 5 pixels short of the page's
  // edge; the operators' list keeps the combo's width, their widest line being narrower.
  struct Width {
    const char* label;
    int wanted;
  };
  const int room = qbe->TabSheet2->ClientWidth() - qbe->cboField->Left() - 5;
  // Makes sure that the first label, 30 * 7 + 60 = 270 pixels, fits without being limited. The
  // second would need 82 * 7 + 60 = 634 and is cut to the room on the page.
  ASSERT_LT(30 * 7 + 60, room);
  // 24 bytes of label, the tab and MB006: 30 characters of 7 pixels; 76 bytes: 82 characters.
  for (const Width& w : {Width{"库存科目名称说明很长很长", 30 * 7 + 60},
                         Width{"库存科目名称说明很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长", room}}) {
    // The dialog is hidden, bound and shown again, so that the new label reaches the combo before
    // its width is measured.
    qbe->Hide();
    module->cdsMain->FieldByName("MB006")->SetDisplayLabel(w.label);
    Bind();
    qbe->Show();
    EXPECT_EQ(qbe->cboField->DroppedWidth(), w.wanted) << w.label;
    EXPECT_EQ(qbe->CbOperator->DroppedWidth(), qbe->CbOperator->Width());
  }
}

TEST_F(QBEFormTest, DraggingASortLineWithinTheSortListReordersItAndTheOrder) {
  Bind();
  qbe->Show();
  qbe->ExtPageControl1->SetActivePageIndex(1);
  for (const char* field : {"MB002", "MB003", "MB004"}) {
    // Earlier selections are cleared, so that the double click takes over the one line just
    // selected and the sort list gets a known order.
    for (int i = 0; i < qbe->ListBox1->Items()->Count(); ++i) qbe->ListBox1->SetSelected(i, false);
    qbe->ListBox1->SetSelected(LineOf(qbe->ListBox1->Items(), field), true);
    qbe->ListBox1DblClick(qbe->ListBox1);
  }
  TFCheckListBox* sort = qbe->ListBox2;
  sort->SetItemChecked(2, true);
  auto& input = xkv::Application()->Input();
  input.Drag(sort, LineCentre(sort, 2), sort, LineCentre(sort, 0));
  // The line dropped on the first place pushes the others down and brings its check mark along.
  EXPECT_EQ(SortFields(sort), (std::vector<AnsiString>{"MB004 desc", "MB002", "MB003"}));
  input.Drag(sort, LineCentre(sort, 0), sort, {90, sort->ItemRect(2).Bottom + 10});
  EXPECT_EQ(SortFields(sort), (std::vector<AnsiString>{"MB002", "MB003", "MB004 desc"})) << "below the last line";
  // The field list is no drag source, and the sort list takes no other source.
  input.Drag(qbe->ListBox1, LineCentre(qbe->ListBox1, 0), sort, LineCentre(sort, 0));
  EXPECT_EQ(SortFields(sort), (std::vector<AnsiString>{"MB002", "MB003", "MB004 desc"}));
  // Starts as true, so a false afterwards can come only from the handler. It is called directly to
  // test a foreign source without the drag itself.
  bool accept = true;
  qbe->ListBox2DragOver(sort, qbe->ListBox1, 1, 1, xkv::dsDragMove, accept);
  EXPECT_FALSE(accept);

  // The dialog was shown modeless so far and is hidden before Ask shows it modally.
  qbe->Hide();
  AnsiString where, order;
  ASSERT_TRUE(Ask([](TQBEForm* q) { q->ExtPageControl1->SetActivePageIndex(1); }, where, order));
  EXPECT_EQ(order, "VORMB.MB002 asc,VORMB.MB003 asc,VORMB.MB004 desc");
  EXPECT_EQ(Rows(where, order), (std::vector<AnsiString>{"5101", "5102", "5801", "5802"}));
}

TEST_F(QBEFormTest, AWheelStepOverTheGridRemovesItsRowsWithoutAFieldBeforeItMoves) {
  Bind();  // the key rows 1 and 2
  qbe->Show();
  xkv::TStringAlignGrid* g = qbe->sg1;
  // Adds rows 3 and 4, which have no field, behind the two key rows.
  g->SetRowCount(5);
  g->MoveColRow(2, 1, true, false);
  struct Step {
    int notches;
    int rows;
    int row;
  };
  // The first step removes rows 3 and 4 and goes no further; the next ones move the current row.
  for (const Step& s : {Step{-1, 3, 1}, Step{-1, 3, 2}, Step{-1, 3, 2}, Step{1, 3, 1}}) {
    // Negative notches move down. The third step finds the cursor on the last row and leaves it
    // there, and the positive one takes it back up.
    xkv::Application()->Input().MouseWheel(g, s.notches);
    EXPECT_EQ(std::make_pair(g->RowCount(), g->Row()), std::make_pair(s.rows, s.row));
  }
  // The only row left without a field is emptied, and that step is handled too.
  for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, 2, "");
  // Row 1 loses just its field and keeps its operator. The empty cell checked at the end therefore
  // shows that the step has cleared the whole row.
  g->SetCells(0, 1, "");
  g->MoveColRow(2, 1, true, false);
  xkv::Application()->Input().MouseWheel(g, -1);
  EXPECT_EQ(std::make_pair(g->RowCount(), g->Row()), std::make_pair(2, 1));
  EXPECT_EQ(g->Cells(1, 1), "");
  qbe->Hide();
}
