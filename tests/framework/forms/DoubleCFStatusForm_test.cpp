// The master-detail form's status commands over the demo company's stock requisitions (INVTA with
// the lines INVTB), served by the in-process application server and the suite's transaction server:
// confirm with the confirm-date dialog and unconfirm, void and un-void, the server's refusals by
// message code, a FLAG conflict, missing rights, the status stamp and its actions, and the batch
// confirm over selected rows with the user's answers to a refusal.
#include <gtest/gtest.h>

#include "framework/forms/DoubleCF.h"
#include "framework/forms/DoubleCFStatus.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "support/DemoRequisitionForm.h"
#include "tests/suite/host/DemoInstallation.h"
#include "tests/suite/host/WorkbenchScript.h"

using xkv::AnsiString;
using xkv::Variant;
using demorequisition::TfrmRequisition;

XKV_DEFINE_CLASS(demorequisition::TdmRequisition, vorn::TdmDouble)
XKV_DEFINE_CLASS(demorequisition::TfrmRequisition, vorn::TfrmDouble)

namespace {

// Compares by content, so a copy of a stamp still matches it. An empty first bitmap equals
// nothing, which lets a form without a stamp match none.
bool SameBitmap(const xkv::TBitmap* a, const xkv::TBitmap* b) {
  if (!a || !b || a->Empty() || a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->Pixel(x, y) != b->Pixel(x, y)) return false;
  return true;
}

class StatusFormTest : public hosttest::DemoServerTest {
protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    AnsiString registryText = folder.Read("registry.ini");
    folder.Write("registry.ini", registryText + "\n[HKEY_CLASSES_ROOT\\TranzorC.Class1]\nLibrary=" XKV_BINARY_DIR
                                                "/TranzorC.so\nDatabase=" + database + "\n");
    xkv::RegisterComServer("TranzorC.Class1", nullptr);
  }
  // Frees the forms a test left open, from the last one down; the loop ends because a freed form
  // leaves the Screen's list. Pending messages are handled and unused dialog drivers dropped
  // before the base SetUp is undone, so that neither reaches the next test.
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::Application()->ClearModalDrivers();
    DemoServerTest::TearDown();
  }
  TfrmRequisition* Open(const AnsiString& user) {
    form = xkv::New<TfrmRequisition>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(xkv::VarArrayOf({user, "DEMO", "DEMO", 0, xkv::VarArrayOf({})}));
    form->Show();
    return form;
  }
  // Writes through a connection of its own, past the form, which then still holds the old FLAG.
  // The conflict tests rely on that.
  void Run(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  // Head status/confirm date/confirmer/FLAG, then the lines' statuses.
  AnsiString Document(const AnsiString& number) {
    // The ifnull is needed for a document without lines: there group_concat gives NULL, which
    // would turn the whole text into NULL. "Y/20240203/U01/2 YY" is a head confirmed for that date
    // by U01, with FLAG 2 and two confirmed lines.
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    auto st = db.Prepare(
        "SELECT TA006 || '/' || TA007 || '/' || TA008 || '/' || CAST(FLAG AS INTEGER) || ' ' || "
        "ifnull((SELECT group_concat(TB006, '') FROM INVTB WHERE TB002 = TA002), '') FROM INVTA WHERE TA002 = ?");
    st.BindText(1, number);
    return st.Step() ? st.Text(0) : AnsiString("(none)");
  }
  // Each line's status and FLAG, as "V2 V2".
  AnsiString Lines(const AnsiString& number) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    // The inner query sorts the lines by TB003 before they are joined. An aggregate returns a row
    // even when there are no lines, so such a document gives an empty text and not "(none)".
    auto st = db.Prepare(
        "SELECT ifnull(group_concat(TB006 || CAST(FLAG AS INTEGER), ' '), '') FROM "
        "(SELECT TB006, FLAG FROM INVTB WHERE TB002 = ? ORDER BY TB003)");
    st.BindText(1, number);
    return st.Step() ? st.Text(0) : AnsiString("(none)");
  }
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }
  // Enabled status actions: C confirm, U unconfirm, V void, each '-' when off; then the stamp.
  AnsiString Actions() {
    AnsiString out;
    // A letter needs both the button and the menu item enabled, so "-" also covers the two
    // disagreeing. "CU- NOGOOD" means that confirm and unconfirm are offered, void is not, and the
    // NoGood stamp is shown.
    out += form->btnConfirm->Enabled() && form->miConfirm->Enabled() ? "C" : "-";
    out += form->btnUnConfirm->Enabled() && form->miUnConfirm->Enabled() ? "U" : "-";
    out += form->btnInvalid->Enabled() && form->miInvalid->Enabled() ? "V" : "-";
    xkv::TBitmap* shown = form->ImgConfirm->Picture()->Bitmap();
    const std::pair<xkv::TBitmap*, const char*> stamps[] = {
        {form->ConfirmStamp, " CONFIRM"}, {form->InvalidStamp, " INVALID"}, {form->NoGoodStamp, " NOGOOD"}};
    for (const auto& [stamp, name] : stamps)
      if (SameBitmap(shown, stamp)) out += name;
    return out;
  }
  // The confirm-date dialog takes Date (typed over its template) and OK, or Cancel when Date is ''.
  void AnswerConfirmDate(const AnsiString& date) {
    // Must be called before the command that opens the dialog, as the driver waits for it. The
    // date is captured by value because the driver runs after this method has returned.
    xkv::Application()->RegisterModalDriver(vorn::TXKConfirmDateForm::StaticClass(), [date](xkv::TCustomForm* f) {
      auto* dialog = static_cast<vorn::TXKConfirmDateForm*>(f);
      if (date.empty()) {
        xkv::Application()->Input().QueueClick(dialog->btnCancel);
        return;
      }
      dialog->edDate01->SetText(date);
      xkv::Application()->Input().QueueClick(dialog->btnOK);
    });
  }

  TfrmRequisition* form = nullptr;
};

TEST_F(StatusFormTest, ConfirmAsksTheDateThenUnconfirmAndTheStampFollows) {
  Open("U01");
  ASSERT_TRUE(form->GoTo("20240115001"));
  EXPECT_EQ(Actions(), "C-V");

  AnswerConfirmDate("2024/02/03");
  form->btnConfirm->Click();
  // The date is stored without its slashes, FLAG has gone from 1 to 2, and both lines follow the
  // head.
  EXPECT_EQ(Document("20240115001"), "Y/20240203/U01/2 YY");
  EXPECT_EQ(form->Head("TA006")->AsString(), "Y") << "the form reads the document again";
  EXPECT_EQ(Actions(), "-U- CONFIRM");
  EXPECT_TRUE(TakeBoxes().empty());

  form->btnUnConfirm->Click();
  // Unconfirming gives "U" and not the "N" of a requisition never confirmed. It clears date and
  // confirmer, and FLAG goes on to 3.
  EXPECT_EQ(Document("20240115001"), "U///3 UU");
  EXPECT_EQ(Actions(), "CU- NOGOOD");

  // A cancelled date dialog sends nothing.
  AnswerConfirmDate("");
  form->btnConfirm->Click();
  EXPECT_EQ(Document("20240115001"), "U///3 UU");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(StatusFormTest, VoidAndUnvoidAreSavedWithTheNextFlag) {
  Open("U01");
  ASSERT_TRUE(form->GoTo("20240115001"));
  xkv::DialogService().QueueAnswer("OK");
  form->btnInvalid->Click();
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"确定要变更作废状态吗?"});
  EXPECT_EQ(Document("20240115001"), "V///2 VV");
  EXPECT_EQ(Lines("20240115001"), "V2 V2") << "the lines take the status with their next FLAG";
  EXPECT_EQ(Actions(), "--- INVALID");

  // A void document offers none of the three actions, so un-void is called directly. The status
  // returns to "N", but FLAG goes on from 2 to 3 in head and lines and is not set back.
  EXPECT_TRUE(form->ChangeStatus(vorn::skUnvoid, false));
  EXPECT_EQ(Document("20240115001"), "N///3 NN");
  EXPECT_EQ(Lines("20240115001"), "N3 N3");
  EXPECT_EQ(Actions(), "C-V");

  // Cancel at the question changes nothing.
  xkv::DialogService().QueueAnswer("Cancel");
  form->btnInvalid->Click();
  EXPECT_EQ(Document("20240115001"), "N///3 NN");
}

TEST_F(StatusFormTest, FlagNineHundredNinetyNineRunsBackToOne) {
  Open("DS");
  ASSERT_TRUE(form->GoTo("20240125001"));
  EXPECT_TRUE(form->ChangeStatus(vorn::skVoid, false));
  // The document starts with FLAG 999, and the value after that is 1, not 1000. The blank at the
  // end is left because it has no lines.
  EXPECT_EQ(Document("20240125001"), "V///1 ");
}

TEST_F(StatusFormTest, RefusalsShowTheServersMessageAndLeaveTheDocumentAsTheServerHoldsIt) {
  Open("U01");
  ASSERT_TRUE(form->GoTo("20240115001"));
  Run("UPDATE INVTA SET FLAG = 7 WHERE TA002 = '20240115001'");

  // Confirm: the server refuses by its message, the command ends silently.
  AnswerConfirmDate("2024/02/03");
  // The form still holds the FLAG it read, while the row now has 7. A refused confirm shows the
  // server's message, then raises EAbort and leaves the row untouched.
  EXPECT_THROW(form->btnConfirm->Click(), xkv::EAbort);
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"单据 5101-20240115001 已被其他用户修改, 请重新查询!"});
  EXPECT_EQ(Document("20240115001"), "N///7 NN");
  EXPECT_THROW(form->ChangeStatus(vorn::skConfirm, false), xkv::EAbort);
  TakeBoxes();

  // Void: the save is refused; the form shows the document as it was, not void.
  form->RefreshQuery();
  ASSERT_TRUE(form->GoTo("20240115001"));
  // The refresh above took in FLAG 7. Setting 8 makes the form's copy stale again, so the void
  // meets a conflict of its own.
  Run("UPDATE INVTA SET FLAG = 8 WHERE TA002 = '20240115001'");
  // Unlike confirm, a refused void returns false and does not raise, so a caller has to look at
  // the result.
  EXPECT_FALSE(form->ChangeStatus(vorn::skVoid, false));
  TakeBoxes();
  EXPECT_EQ(Document("20240115001"), "N///8 NN");
  EXPECT_EQ(form->Head("TA006")->AsString(), "N");
  // The refused change must not stay pending in the dataset, where a later save would send it
  // again.
  EXPECT_EQ(form->Module->cdsMain->ChangeCount(), 0);
  EXPECT_EQ(Actions(), "C-V");
}

TEST_F(StatusFormTest, RightsOfTheUserAndOfTheServer) {
  // U03 may only query: no status action, and a status change sends nothing.
  Open("U03");
  ASSERT_TRUE(form->GoTo("20240120001"));
  EXPECT_EQ(Actions(), "---");
  // Called past the disabled buttons: the command has to check the user's rights itself.
  EXPECT_FALSE(form->ChangeStatus(vorn::skConfirm, false));
  EXPECT_FALSE(form->ChangeStatus(vorn::skVoid, false));
  EXPECT_EQ(Document("20240120001"), "N///1 N");
  form->Free();
  form = nullptr;

  // U01 (G01) may not unconfirm its group's requisitions.
  Open("U01");
  ASSERT_TRUE(form->GoTo("20240116001"));
  EXPECT_FALSE(form->btnUnConfirm->Enabled());
  EXPECT_FALSE(form->ChangeStatus(vorn::skUnconfirm, false));
  EXPECT_EQ(Document("20240116001"), "Y/20240117/U01/2 Y");
}

// ------------------------------------------------------------------ batch

struct BatchRow {
  const char* Name;
  std::vector<const char*> Answers;     // to the refusals, in order
  std::vector<const char*> Conflicts;   // documents changed behind the form's back
  const char* Confirmed;                // statuses of the four unconfirmed documents afterwards
  int Questions;
  const char* Summary;
};

TEST_F(StatusFormTest, BatchConfirmOverSelectedRowsAsksOnARefusal) {
  // The summary counts the documents tried. "No" stops after 20240115001 succeeded and 20240120001
  // failed, hence 2 in total, 1 done, 1 failed. With "yes to all" the first refusal asks, and
  // 20240122001 then fails without a question: 2 failures but 1 question.
  const BatchRow rows[] = {
      {"yes goes on", {"Yes"}, {"20240120001"}, "YNYY", 1,
       "共有4笔资料,成功3笔.异常0笔.失败1笔.失败的单据有: 5101-20240120001"},
      {"no stops", {"No"}, {"20240120001"}, "YNNN", 1,
       "共有2笔资料,成功1笔.异常0笔.失败1笔.失败的单据有: 5101-20240120001"},
      {"yes to all asks no more", {"YesToAll"}, {"20240115001", "20240122001"}, "NYNY", 1,
       "共有4笔资料,成功2笔.异常0笔.失败2笔.失败的单据有: 5101-20240115001,5101-20240122001"},
      {"all done", {}, {}, "YYYY", 0, "共有4笔资料,成功4笔.异常0笔.失败0笔."},
  };
  // 20240116001 is confirmed already. It is selected too, yet the summaries count at most 4
  // documents, so it is passed over and is no failure.
  const char* documents[] = {"20240115001", "20240116001", "20240120001", "20240122001", "20240125001"};
  const char* unconfirmed[] = {"20240115001", "20240120001", "20240122001", "20240125001"};
  for (const BatchRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Undoes the confirms of the previous row and its FLAG 50, so each row starts with the same
    // four documents.
    Run("UPDATE INVTA SET TA006 = 'N', TA009 = 'N', FLAG = 1 "
        "WHERE TA002 IN ('20240115001', '20240120001', '20240122001', '20240125001')");
    Open("DS");
    for (const char* number : documents) {
      ASSERT_TRUE(form->GoTo(number));
      form->gdHead->SelectRecord();
    }
    // The conflicts are made after the form has read and selected the documents, so it works with
    // FLAG 1 while the table holds 50.
    for (const char* number : row.Conflicts) Run(AnsiString("UPDATE INVTA SET FLAG = 50 WHERE TA002 = '") + number + "'");
    for (const char* answer : row.Answers) xkv::DialogService().QueueAnswer(answer);
    form->miBBConfirm->Click();

    AnsiString statuses;
    for (const char* number : unconfirmed) statuses += Document(number).substr(0, 1);
    EXPECT_EQ(statuses, row.Confirmed);
    std::vector<AnsiString> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), static_cast<size_t>(row.Questions + 1));
    for (int i = 0; i < row.Questions; ++i) EXPECT_NE(boxes[i].find("请重新查询"), AnsiString::npos) << boxes[i];
    EXPECT_EQ(boxes.back(), row.Summary);
    // The selection is emptied and BatchRunning is off again even when "No" stopped the batch
    // halfway.
    EXPECT_TRUE(form->gdHead->SelectedList().empty());
    EXPECT_FALSE(form->BatchRunning);
    form->Free();
    form = nullptr;
  }
}

}  // namespace

// ------------------------------------------------------------------ the workbench script

TEST(StatusScript, ConfirmsAndUnconfirmsARequisition) {
  AnsiString document;
  const std::string out =
      hosttest::RunWorkbenchScript(XKV_REQUISITION_MODULE_PATH, "status.wb", [&](const std::string& demo) {
        suite::appserver::TSqlDatabase db(demo + "/server/DEMO.db", suite::appserver::TSqlDatabase::dmReadOnly);
        auto st = db.Prepare("SELECT TA006 || '/' || TA007 || '/' || CAST(FLAG AS INTEGER) || '/' || MODIFIER "
                             "FROM INVTA WHERE TA002 = '20240115001'");
        // Without a row the string stays empty, and the last check of the test fails.
        if (st.Step()) document = st.Text(0);
      });
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
  EXPECT_NE(out.find("result StartProgram 0"), std::string::npos) << out;
  // Confirmed on its document date (FLAG 2), then unconfirmed (3).
  EXPECT_EQ(document, "U//3/DS") << out;
}
