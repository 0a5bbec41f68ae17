// The single-table form over the demo company's journal-entry settings, served by the in-process
// application server: the host's open modes, start conditions (a hostile one refused by the server),
// page moves, the calculator keys, column sort, record selection and batch print, and the saved
// query conditions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/base/CompUtils.h"
#include "framework/forms/SingleCF.h"
#include "platform/ui/Application.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "support/XlsReader.h"
#include "tests/support/DemoFormTest.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;
using vorn::esAdd;
using vorn::esBrowse;
using vorn::esModify;

namespace demosingle {
// Two classes carry the name TfrmDemoSingle: this one in demosingle, and the test's subclass in
// the unnamed namespace below. Within that unnamed namespace the plain name means the subclass.
XKV_DEFINE_CLASS(TfrmDemoSingle, vorn::TfrmSingle)
}  // namespace demosingle

namespace {

// The demo settings form with its documents printed into a list; a print can be made to fail.
class TfrmDemoSingle : public demosingle::TfrmDemoSingle {
public:
  explicit TfrmDemoSingle(xkv::TComponent* owner) : demosingle::TfrmDemoSingle(owner) {
    SetModuleFileName("/opt/host/VORN74C.so");
  }
  xkv::TField* Field(const char* name) const { return Module->cdsMain->FieldByName(name); }
  // Finds the control by its component name, so Edit("MB002") looks for "edtMB002". The cast is
  // unchecked: pass only fields whose control really is a TXkBtnDBEdit.
  vorn::TXkBtnDBEdit* Edit(const char* field) const {
    return static_cast<vorn::TXkBtnDBEdit*>(FindComponent(AnsiString("edt") + field));
  }
  int Prints = 0;
  // Prints goes up before the failure test, so FailPrintAt counts from 1 and a failed print is
  // counted but leaves no key. With FailPrintAt = 2 the first document is recorded, the second
  // throws, and the result is Prints = 2 with one entry in PrintedKeys. The default 0 never
  // matches, because Prints is at least 1 by then.
  bool DoPrint() override {
    ++Prints;
    if (FailPrintAt == Prints) throw xkv::Exception("printer offline");
    // The key comes from the record the dataset stands on, so the list shows which documents the
    // batch moved to and in which order.
    PrintedKeys.push_back(Field("MB002")->AsString());
    return true;
  }
  int FailPrintAt = 0;
  std::vector<AnsiString> PrintedKeys;
};

// Holds one form at a time. Open overwrites the pointer without freeing what it held, so tests
// that open a form in a loop call Free at the end of each pass.
class SingleFormTest : public hosttest::DemoFormTest {
protected:
  // Starts the form of U01 as the host does, then shows it in the open mode.
  TfrmDemoSingle* Open(vorn::THostOpenMode mode, const Variant& values = Variant(), const AnsiString& start = "") {
    form = xkv::New<TfrmDemoSingle>(nullptr);
    // The manager is in place before StartFromHost, so the start runs with a broker that already
    // has its server side.
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(VarArrayOf({"U01", "DEMO", "DEMO", 0, VarArrayOf({})}));
    // Mode, values and condition are set before Show because Show acts on them: when Open returns,
    // the form is already in its edit state and the start condition has been used up.
    form->OpenMode = mode;
    form->OpenModeValue = values;
    form->StartCondition = start;
    form->Show();
    return form;
  }
  bool Closed() const { return IsClosed(form); }

  TfrmDemoSingle* form = nullptr;
};

// Two-dimensional [name, value] pairs as the host hands them.
Variant Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  // The first index chooses name (0) or value (1), the second the pair. Two pairs give bounds 0..1
  // by 0..1, with "MB001" at {0, 0} and "Y4" at {1, 0} for the add test below. The upper bound is
  // the size less one, so callers pass at least one pair.
  Variant v = xkv::VarArrayCreate({{0, 1}, {0, static_cast<int>(pairs.size()) - 1}});
  int i = 0;
  for (const auto& [name, value] : pairs) {
    v.At({0, i}) = Variant(AnsiString(name));
    v.At({1, i}) = Variant(AnsiString(value));
    ++i;
  }
  return v;
}

// ------------------------------------------------------------------ open modes

struct ModeRow {
  const char* Name;
  vorn::THostOpenMode Mode;
  Variant Values;
  AnsiString Start;
  vorn::TEditState State;
  xkv::TDataSetState DataSetState;
  const char* Page;
  int Records;  // -1: not looked at
};

TEST_F(SingleFormTest, EachOpenModeOfTheHostStartsItsCommand) {
  // Rows without a start condition skip the record count. Those with one expect exactly the
  // documents it selects: one for a single MB002, two for MB003 = '9102'. Only the add and modify
  // rows leave the browse state, and the checks on the browse tab and the OK button follow from
  // that.
  const ModeRow rows[] = {
      {"normal", vorn::homNormal, Variant(), "", esBrowse, xkv::dsBrowse, "tbsHead1", -1},
      {"view", vorn::homView, Variant(), "", esBrowse, xkv::dsBrowse, "tbsHead1", -1},
      {"add", vorn::homAdd, Variant(), "", esAdd, xkv::dsInsert, "tbsHead1", -1},
      {"modify a started document", vorn::homModify, Variant(), "VORMB.MB002 = '5801'", esModify, xkv::dsEdit,
       "tbsHead1", 1},
      {"print", vorn::homPrint, Variant(), "VORMB.MB002 = '5102'", esBrowse, xkv::dsBrowse, "tbsHead1", 1},
      {"start condition", vorn::homNormal, Variant(), "VORMB.MB003 = '9102'", esBrowse, xkv::dsBrowse, "tbsHead1", 2},
  };
  for (const ModeRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Open(row.Mode, row.Values, row.Start);
    EXPECT_EQ(form->EditState, row.State);
    EXPECT_EQ(form->Module->cdsMain->State(), row.DataSetState);
    EXPECT_EQ(form->pgHead->ActivePage()->Name(), row.Page);
    if (row.Records >= 0) {
      EXPECT_EQ(form->Module->cdsMain->RecordCount(), row.Records);
    }
    EXPECT_TRUE(form->StartCondition.empty()) << "used once";
    // The form is new in each pass, so Prints starts at 0. The print mode must call DoPrint once
    // by itself and the other modes not at all.
    EXPECT_EQ(form->Prints, row.Mode == vorn::homPrint ? 1 : 0);
    EXPECT_FALSE(form->PrintPreview);
    EXPECT_EQ(form->tbsBrowse->TabVisible(), row.State == esBrowse);
    EXPECT_EQ(form->btnOK->Enabled(), row.State != esBrowse);
    // Ends this pass's form before the next Open replaces the pointer.
    form->Free();
  }
}

TEST_F(SingleFormTest, AddWithValuesPresetsTheDocumentAndClosesAfterTheSave) {
  Open(vorn::homAddWithValues, Pairs({{"MB001", "Y4"}, {"MB019", "预设备注"}}));
  EXPECT_EQ(form->EditState, esAdd);
  EXPECT_EQ(form->Field("MB001")->AsString(), "Y4");
  EXPECT_EQ(form->Field("MB019")->AsString(), "预设备注");
  // Only MB001 and MB019 came with the open values. The test fills in the rest as a user would
  // before saving.
  form->Field("MB002")->SetAsString("5990");
  form->Field("MB003")->SetAsString("9102");
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB001 = 'Y4' AND MB002 = '5990'"), "预设备注");
  // CloseKind is read before the messages run, while the form still exists. The save has asked for
  // the close, but the form goes only during ProcessMessages, after which only Closed may look at
  // the pointer.
  EXPECT_EQ(form->CloseKind, 1);
  xkv::Application()->ProcessMessages();
  EXPECT_TRUE(Closed());
}

TEST_F(SingleFormTest, ModifyWithValuesChangesTheStartedDocumentAndClosesAfterTheSave) {
  // The start condition picks the document and the pair is written into it during Open. MB019
  // therefore shows the new text before DoSave, while the query further down proves that the save
  // carried it to the table.
  Open(vorn::homModifyWithValues, Pairs({{"MB019", "改过的备注"}}), "VORMB.MB002 = '5102'");
  EXPECT_EQ(form->EditState, esModify);
  EXPECT_EQ(form->Field("MB019")->AsString(), "改过的备注");
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB001 = 'Y4' AND MB002 = '5102'"), "改过的备注");
  EXPECT_EQ(form->CloseKind, 1);
}

TEST_F(SingleFormTest, AFormClosedByTheUserTellsTheHostCloseKind2) {
  Open(vorn::homView);
  form->Close();
  // Kind 2 stands against kind 1, which the two tests above get after a save. No messages are
  // processed between Close and this check, so the form can still be read.
  EXPECT_EQ(form->CloseKind, 2);
}

TEST_F(SingleFormTest, AHostileStartConditionIsRefusedByTheServerAndChangesNothing) {
  const AnsiString before = Query("SELECT COUNT(*) FROM VORMB");
  // Three shapes of condition: a second statement after the first, brackets that would end the
  // surrounding one and add a subquery, and a function call inside a subquery. Each gets its own
  // form, and the row count taken before the loop is compared after it to show that the DELETE did
  // not run.
  for (const char* hostile : {"1=1; DELETE FROM VORMB", "1=1) OR (SELECT COUNT(*) FROM ADMMF) > 0 OR (1=1",
                              "MB001 IN (SELECT load_extension('x'))"}) {
    SCOPED_TRACE(hostile);
    Open(vorn::homNormal, Variant(), hostile);
    // Exactly one box per form: the refusal must be neither silent nor repeated.
    EXPECT_EQ(TakeBoxes().size(), 1u) << "the refusal is shown";
    EXPECT_FALSE(form->Module->cdsMain->Active()) << "no documents under a refused condition";
    form->Free();
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM VORMB"), before);
}

// ------------------------------------------------------------------ saving

TEST_F(SingleFormTest, KeepOnAddGoesStraightIntoTheNextAddWithTheCarriedValues) {
  Open(vorn::homAdd);
  form->IsKeepOnAdd = true;
  // The list names the fields to carry over. MB003 is in it, so the next add begins with the 9101
  // of the document just saved.
  form->Module->CarryOverList->SetText("MB003=");
  form->Field("MB001")->SetAsString("Y4");
  form->Field("MB002")->SetAsString("5991");
  form->Field("MB003")->SetAsString("9101");
  ASSERT_TRUE(form->DoSave());
  // The edit state is the same before and after the save, so by itself it proves little. Together
  // with the carried MB003 and LastSaveFailed being false it shows a new add after a good save,
  // not the old one left open.
  EXPECT_EQ(form->EditState, esAdd);
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsInsert);
  EXPECT_EQ(form->Field("MB003")->AsString(), "9101");
  EXPECT_FALSE(form->LastSaveFailed);
}

TEST_F(SingleFormTest, ABlankKeyFieldStopsTheSaveAndLeavesTheFormEditing) {
  Open(vorn::homAdd);
  // MB001 is filled in and MB002, the other key field, is left blank. DoSave then throws instead
  // of returning false, so callers have to expect an exception as well as a result.
  form->Field("MB001")->SetAsString("Y4");
  EXPECT_ANY_THROW(form->DoSave());
  EXPECT_TRUE(form->LastSaveFailed);
  EXPECT_EQ(form->EditState, esAdd);
  ASSERT_FALSE(TakeBoxes().empty()) << "the blank key is told";
}

// ------------------------------------------------------------------ pages and keys

TEST_F(SingleFormTest, CtrlTabMovesThroughTheHeaderPagesAndWrapsWhileEditing) {
  Open(vorn::homModify, Variant(), "VORMB.MB002 = '5801'");
  // Calls the form's handler directly and answers with the page it ends on. The key is a by-value
  // parameter of the lambda, so a change the handler makes to it does not reach the next call.
  auto key = [&](xkv::Word k, xkv::TShiftState shift) {
    form->FormKeyDown(form, k, shift);
    return form->pgHead->ActivePage()->Name();
  };
  // The steps build on each other. Starting on tbsHead1, Ctrl+Tab goes to tbsHead2, Ctrl+PageDown
  // wraps to tbsHead1, Ctrl+PageUp wraps back to tbsHead2, and Ctrl+Shift+Tab steps back to
  // tbsHead1.
  EXPECT_EQ(key(xkv::VK_TAB, {xkv::ssCtrl}), "tbsHead2");
  EXPECT_EQ(key(xkv::VK_NEXT, {xkv::ssCtrl}), "tbsHead1") << "the browse page is not reached while editing";
  EXPECT_EQ(key(xkv::VK_PRIOR, {xkv::ssCtrl}), "tbsHead2") << "back from the first page: the last header page";
  EXPECT_EQ(key(xkv::VK_TAB, {xkv::ssCtrl, xkv::ssShift}), "tbsHead1");
  // Cancelling returns the form to browsing, which puts the browse page back into the round. The
  // header page does not change, so the next Ctrl+Tab still starts from tbsHead1.
  form->DoCancel(false);
  EXPECT_EQ(key(xkv::VK_TAB, {xkv::ssCtrl}), "tbsHead2");
  EXPECT_EQ(key(xkv::VK_TAB, {xkv::ssCtrl}), "tbsBrowse") << "browsing, the browse page follows";
}

TEST_F(SingleFormTest, EnterMovesToTheNextPageAndSavesOnTheLastHeaderControl) {
  Open(vorn::homAdd);
  // With keep-on-add the save at the end would open another add, and the final check for esBrowse
  // could not hold.
  form->IsKeepOnAdd = false;
  EXPECT_EQ(form->LastHeadControl, form->Edit("UDF51"));
  // Focuses the editor and sends Return through the application's input, so the whole key path is
  // exercised, unlike the Ctrl+Tab test, which calls the handler itself.
  auto enter = [&](const char* field) {
    xkv::Application()->Input().Focus(form->Edit(field));
    xkv::Application()->Input().KeyDown(xkv::VK_RETURN);
  };
  form->Field("MB001")->SetAsString("Y4");
  enter("MB001");
  EXPECT_EQ(form->ActiveControl(), form->Edit("MB002")) << "the next control";
  // The fields are set before Enter moves on, because the Enter on UDF51 at the end saves the
  // document and a blank key would stop that save.
  form->Field("MB002")->SetAsString("5992");
  form->Field("MB003")->SetAsString("9101");
  enter("MB002");
  EXPECT_EQ(form->pgHead->ActivePage(), form->tbsHead2) << "the last control of the first page";
  form->Field("MB019")->SetAsString("回车保存");
  // UDF51 is the form's LastHeadControl, so Enter has no next control or page to go to and saves
  // instead. The state and the stored row are both checked, since a cancel would also lead to
  // esBrowse.
  enter("UDF51");
  EXPECT_EQ(form->EditState, esBrowse);
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB002 = '5992'"), "回车保存");
}

#if XKV_EDITION >= 9
TEST_F(SingleFormTest, CalculatorKeysOpenTheCalculatorOnlyOnNumericFields) {
  Open(vorn::homModify, Variant(), "VORMB.MB002 = '5801'");
  form->pgHead->SetActivePage(form->tbsHead2);
  xkv::Application()->Input().Focus(form->Edit("UDF51"));
  // The choice is queued before the key because the calculator opens and is answered while the key
  // is being handled.
  xkv::DialogService().QueueChoice("12.5");
  xkv::Application()->Input().KeyPress('+');
  EXPECT_DOUBLE_EQ(form->Field("UDF51")->AsFloat(), 12.5);
  xkv::DialogService().QueueChoice("7");
  xkv::Application()->Input().KeyPress('*');
  EXPECT_DOUBLE_EQ(form->Field("UDF51")->AsFloat(), 7);
  // Nothing is queued for this key, so the calculator ends as cancelled and the 7 from the step
  // before must remain.
  xkv::Application()->Input().KeyPress('/');
  EXPECT_DOUBLE_EQ(form->Field("UDF51")->AsFloat(), 7) << "cancelled: the value stays";

  xkv::Application()->Input().Focus(form->Edit("MB019"));
  // The editor is emptied first, so that "+" alone is the whole text expected afterwards.
  form->Edit("MB019")->SetText("");
  xkv::Application()->Input().KeyPress('+');
  EXPECT_EQ(form->Edit("MB019")->Text(), "+") << "a text field types the sign";
  // Zero here means both queued results were used by the numeric field and none was left over for
  // the text field.
  EXPECT_EQ(xkv::DialogService().PendingChoices(), 0u);

  // A combo box of the component pack offers the calculator and keeps its value.
  auto* combo = xkv::New<xkv::TwwDBComboBox>(form);
  combo->SetParent(form->tbsHead2);
  combo->SetDataSource(form->Module->dsMain);
  combo->SetDataField("UDF51");
  xkv::DialogService().QueueChoice("99");
  form->OpenCalculator(combo);
  EXPECT_EQ(xkv::DialogService().PendingChoices(), 0u) << "the calculator was shown";
  EXPECT_DOUBLE_EQ(form->Field("UDF51")->AsFloat(), 7);
}
#endif

// ------------------------------------------------------------------ browse grid and batch work

TEST_F(SingleFormTest, TitleClicksSortTheBrowseGridExceptOnTheSelectionColumn) {
  Open(vorn::homNormal, Variant(), "VORMB.MB001 = 'Y4'");
  // Reads the sort order through its first record. It also moves the dataset there, so later
  // checks run on that record.
  auto firstKey = [&] {
    form->Module->cdsMain->First();
    return form->Field("MB002")->AsString();
  };
  // The first click on a column sorts upwards (first key 5101, title image 0) and a second click
  // on the same column turns it round (first key 5802, image 1).
  form->gdHeadTitleButtonClick(form->gdHead, "MB002");
  EXPECT_EQ(firstKey(), "5101");
  EXPECT_EQ(form->TitleImage(form->Field("MB002")), 0);
  form->gdHeadTitleButtonClick(form->gdHead, "MB002");
  EXPECT_EQ(firstKey(), "5802");
  EXPECT_EQ(form->TitleImage(form->Field("MB002")), 1);
  EXPECT_EQ(form->TitleColor(form->Field("MB002")), vorn::kKeyFieldColor);
  EXPECT_NE(form->TitleColor(form->Field("MB019")), vorn::kKeyFieldColor);
  // Painted: the key titles coloured, the descending mark on the sorted one only.
  form->pgHead->SetActivePage(form->tbsBrowse);
  // The description is taken after a repaint with the browse page in front, so it shows what was
  // drawn and not just what TitleImage answers. "image 0" must be absent because the sort is
  // descending by now.
  form->gdHead->Repaint();
  const xkv::TDescribeColours colours;
  const AnsiString grid = form->gdHead->Describe();
  const AnsiString keyTitle = "{" + xkv::ColorToString(vorn::kKeyFieldColor) + "}";
  EXPECT_NE(grid.find(keyTitle + " image 1"), AnsiString::npos) << grid;
  EXPECT_EQ(grid.find("image 0"), AnsiString::npos) << grid;
  // One ascending and one descending click on a single column have left two entries, so the count
  // is not the number of sorted columns.
  EXPECT_EQ(form->SortMapList->Count(), 2);
  // The descending order from before must survive this click, which is why 5802 is expected again
  // and not 5101.
  form->gdHeadTitleButtonClick(form->gdHead, "multiselected");
  EXPECT_EQ(firstKey(), "5802") << "the selection column does not sort";
}

TEST_F(SingleFormTest, BatchPrintPrintsTheSelectedDocumentsAndAnErrorLeavesTheSelectionWhole) {
  Open(vorn::homNormal, Variant(), "VORMB.MB001 = 'Y4'");
  // The print program has to be known before EnableCommands runs, since that call settles which
  // batch commands and the selection column are available.
  form->PrintProgramID = "VORR74";
  form->EnableCommands();
  ASSERT_TRUE(form->miBBSelectAll->Enabled());
  EXPECT_TRUE(form->Module->MultiSelectVisible);
  form->miBBSelectAllClick(form);
  const size_t all = static_cast<size_t>(form->Module->cdsMain->RecordCount());
  ASSERT_EQ(form->gdHead->SelectedList().size(), all);
  // The second print fails, so one document is already printed when the exception leaves
  // miBBPrintClick. The selection must still hold every record, including the printed one, so the
  // user can repeat the batch.
  form->FailPrintAt = 2;
  EXPECT_ANY_THROW(form->miBBPrintClick(form));
  EXPECT_EQ(form->gdHead->SelectedList().size(), all) << "nothing half-cleared";
  // The exception must not leave the dataset's controls disabled, or the grid would stop following
  // the data.
  EXPECT_FALSE(form->Module->cdsMain->ControlsDisabled());
  form->FailPrintAt = 0;
  // Drops the key recorded before the failure, so the list compared at the end holds the second
  // batch only.
  form->PrintedKeys.clear();
  form->miBBUnSelectAllClick(form);
  form->Module->cdsMain->First();
  form->gdHead->SelectRecord();
  form->Module->cdsMain->Last();
  form->gdHead->SelectRecord();
  // Read while the dataset still stands on the last record, because the batch moves it. Only the
  // first and last documents are selected, so exactly these two keys are expected, in that order.
  const AnsiString last = form->Field("MB002")->AsString();
  form->miBBPrintClick(form);
  EXPECT_EQ(form->PrintedKeys, (std::vector<AnsiString>{"5101", last}));
  EXPECT_TRUE(form->gdHead->SelectedList().empty());
}

// ------------------------------------------------------------------ exports, options, document numbers

TEST_F(SingleFormTest, TheExportMenuWritesTheBrowsedDocumentsWithAndWithoutFormats) {
  // Appends to the test folder's registry instead of rewriting it, so entries already there stay.
  // The library path is joined to the text by the compiler from XKV_BINARY_DIR.
  std::ofstream(folder / "registry.ini", std::ios::app)
      << "\n[HKEY_CLASSES_ROOT\\Excel.Application]\nLibrary=" XKV_BINARY_DIR "/ExcelApp.so\n";
  xkv::RegisterComServer("Excel.Application", nullptr);
  Open(vorn::homNormal, Variant(), "VORMB.MB001 = 'Y4'");
  const int rows = form->Module->cdsMain->RecordCount();
  const std::string exports = folder / "client/c_data/U01/";
  for (xkv::TMenuItem* item : {form->miTable2Excel, form->miTable2Excel2}) {
    SCOPED_TRACE(item->Name());
    // Each export starts with no folder, so its existence afterwards proves that this menu item
    // made it, and the single file found can only be its own.
    std::filesystem::remove_all(exports);
    xkv::DialogService().QueueAnswer("No");
    item->Click();
    ASSERT_TRUE(std::filesystem::exists(exports));
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(exports), {});
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::string> last = testsupport::ReadXlsLastRow(files[0]);
    ASSERT_FALSE(last.empty());
    // The sheet must hold one row more than the dataset: with 5 documents the text has to contain
    // " 6 x ". The blanks around the number keep 6 from matching inside 16.
    EXPECT_NE(last[0].find(" " + std::to_string(rows + 1) + " x "), std::string::npos)
        << "a title row and the documents: " << last[0];
  }
}

// The options dialog driven by the user: ticks "keep adding" and the money thousands, then OK or Cancel.
TEST_F(SingleFormTest, OptionsTakenOnOKReachTheFormAndTheDataModule) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Open(vorn::homNormal);
    // The values before the dialog are kept because the driver toggles the boxes instead of
    // setting them. The expected result is then the opposite after OK and the same after Cancel,
    // whatever the options were.
    const bool keep = form->IsKeepOnAdd, thousands = form->Module->MoneyFieldThousand;
    // The driver must be registered before the menu click, since the click does not return until
    // the dialog has ended. It toggles both boxes and then queues a click on one button, so the
    // dialog closes the way a user closes it.
    xkv::Application()->RegisterModalDriver(vorn::TfrmOptions::StaticClass(), [ok](xkv::TCustomForm* f) {
      auto* options = static_cast<vorn::TfrmOptions*>(f);
      options->chkKeepOnAdd->SetChecked(!options->chkKeepOnAdd->Checked());
      options->chkMoneyThousand->SetChecked(!options->chkMoneyThousand->Checked());
      xkv::Application()->Input().QueueClick(ok ? options->btnOK : options->btnCancel);
    });
    form->miOptions->Click();
    xkv::Application()->UnregisterModalDriver(vorn::TfrmOptions::StaticClass());
    EXPECT_EQ(form->IsKeepOnAdd, ok ? !keep : keep);
    EXPECT_EQ(form->Module->MoneyFieldThousand, ok ? !thousands : thousands);
    // The dialog must be gone from the form's components on both ways out, or each use of the menu
    // would leave one behind.
    for (int i = 0; i < form->ComponentCount(); ++i)
      EXPECT_EQ(dynamic_cast<vorn::TfrmOptions*>(form->Components(i)), nullptr) << "the dialog is freed";
    form->Free();
  }
}

// The counter service numbers by the date text, which the demo's sequence look-up hands back.
TEST_F(SingleFormTest, NewDocumentNumbersAreDatedByTheDocumentDateField) {
  {
    // The block closes this connection before the form opens, so the row is in place when the
    // look-up runs.
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute("INSERT INTO ADMLK (LK001, LK002, LK004) VALUES ('VORMB', 'SEQ', 'SELECT ?2')");
  }
  // The look-up answers with the date text and the service adds one. 20250131 becomes 20250132;
  // with the ROC year, 2025 - 1911 = 114, so 1140131 becomes 1140132. These are running numbers,
  // not dates, so a day 32 is right.
  struct Case {
    const char* Name;
    const char* DateField;
    int DateFormatCode;
    AnsiString Expected;
  } cases[] = {
      {"a text date", "MB019", 1, "20250132"},
      {"a text date with the ROC year", "MB019", 4, "1140132"},
      {"no date field: today", "", 1, ""},
  };
  Open(vorn::homModify, Variant(), "VORMB.MB002 = '5801'");
  // MB019 is a text field that serves as the document date here. The form is opened for modifying
  // so that it can be written.
  form->Field("MB019")->SetAsString("20250131");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form->Module->DocDateField = c.DateField;
    form->DateFormatCode = c.DateFormatCode;
    AnsiString number;
    form->NewDocumentNo(number);
    // An empty expectation means today's date as a plain integer plus one, with no calendar carry:
    // on 31 December 2024 it would be 20241232.
    const AnsiString expected =
        c.Expected.empty() ? xkv::IntToStr(xkv::StrToInt(xkv::FormatDateTime("yyyymmdd", xkv::Date())) + 1) : c.Expected;
    EXPECT_EQ(number, expected);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// ------------------------------------------------------------------ saved conditions

TEST_F(SingleFormTest, ASavedConditionRunsAndABrokenOneRunsNothing) {
  Open(vorn::homNormal);
  {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    // A scheme of the second page (condition text), and one of a page the dialog does not have.
    db.Execute(AnsiString("INSERT INTO ADMCS (NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE) "
                          "VALUES ('only5801', 'U01', 'VORN74', '500") + '\x07' + "VORMB.MB002 = ''5801''" + '\x03' +
               '\x03' + "0" + '\x03' + "', 1, '20240101'), ('broken', 'U01', 'VORN74', 'x', 7, '20240101')");
  }
  // The rows were added after the form opened, so the menu is built again to take them in. Both
  // schemes appear, even the one that cannot run, and the query button becomes a drop-down.
  form->RebuildConditionMenu();
  ASSERT_EQ(form->mnCondition->Items()->Count(), 2);
  EXPECT_EQ(form->btnQuery->Style(), xkv::tbsDropDown);
  xkv::TMenuItem* broken = nullptr;
  xkv::TMenuItem* good = nullptr;
  // Items are told apart by caption, so the test does not depend on the order of the menu.
  for (int i = 0; i < form->mnCondition->Items()->Count(); ++i) {
    xkv::TMenuItem* item = form->mnCondition->Items()->Items(i);
    (item->Caption() == "broken" ? broken : good) = item;
  }
  ASSERT_TRUE(broken && good);
  const int before = form->Module->cdsMain->RecordCount();
  // The broken scheme runs first, while the dataset still holds what Open loaded, so an unchanged
  // count shows that no query was made. The good scheme then narrows the same dataset to one
  // record.
  form->RunCondition(broken);
  EXPECT_EQ(TakeBoxes().size(), 1u) << "the user is told";
  EXPECT_EQ(form->Module->cdsMain->RecordCount(), before) << "nothing ran";
  form->RunCondition(good);
  EXPECT_EQ(form->Module->cdsMain->RecordCount(), 1);
  EXPECT_EQ(form->Field("MB002")->AsString(), "5801");
  EXPECT_EQ(form->pgHead->ActivePage(), form->tbsBrowse);
}

#if XKV_EDITION >= 9
// ------------------------------------------------------------------ sign-off setting queries

TEST_F(SingleFormTest, SignOffSettingsComeFromTheLinkOrTheFlowTable) {
  Open(vorn::homNormal);
  struct Case {
    const char* Flow;
    const char* Type;
    Variant Setting;
  } cases[] = {
      {"N", "Y4", VarArrayOf({"0", "Y"})},  // the type's own row before the "****" row
      {"N", "ZZ", VarArrayOf({"0", "N"})},  // the "****" row
      {"Y", "Y4", VarArrayOf({"0", "Y"})},
      {"Y", "ZZ", VarArrayOf({"N", ""})},   // the flow table has no "****" row
  };
  for (const Case& c : cases) {
    // Set anew for each case on the same form, so the setting has to be read at the time of the
    // call. "N" takes the answer from the link and "Y" from the flow table; only the first falls
    // back on the "****" row, so type ZZ gives {"0", "N"} there and {"N", ""} here.
    form->Brokers->SetSysInfoValue("SYS174", c.Flow);
    Variant value;
    form->GetSignOffSetting("VORN74", c.Type, value);
    EXPECT_EQ(value, c.Setting) << c.Flow << " " << c.Type << ": " << value[0].ToStr() << "," << value[1].ToStr();
  }
}

TEST_F(SingleFormTest, TheLatestSignOffSettingIsAskedOnlyWhileSignOffIsOn) {
  Open(vorn::homNormal);
  Variant value;
  // With SYS060 off the answer is {"N", ""}, although the same program and type give {"Y",
  // "VORN74F"} once it is on.
  form->Brokers->SetSysInfoValue("SYS060", "N");
  form->GetLatestSignOffSetting("VORN74", "Y4", value);
  EXPECT_EQ(value, VarArrayOf({"N", ""}));
  form->Brokers->SetSysInfoValue("SYS060", "Y");
  form->Brokers->SetSysInfoValue("SYS174", "Y");
  form->GetLatestSignOffSetting("VORN74", "Y4", value);
  EXPECT_EQ(value, VarArrayOf({"Y", "VORN74F"}));
  form->Brokers->SetSysInfoValue("SYS174", "N");
  // value still holds {"Y", "VORN74F"} from the call before, so {"N", ""} has to be written by
  // this one. The quote in the type would end the SQL literal early if it were not escaped.
  form->GetLatestSignOffSetting("VORN74", "O'Y4", value);
  EXPECT_EQ(value, VarArrayOf({"N", ""})) << "\"****\" sorts after the type and the quote stays in its literal";
}

TEST_F(SingleFormTest, LinkFieldMapReadsEachLinkedValueAndSkipsColumnsThatAreNoNames) {
  Open(vorn::homNormal);
  {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    // Three mappings under one link: two name real columns, and the third holds a whole statement
    // where a column name belongs.
    db.Execute("INSERT INTO ADMMR (MR001, MR002, MR004, MR005, MR007) VALUES "
               "('VORN74', 'L1', 'Inventory', 'VORMB', 'MB006'), ('VORN74', 'L1', 'Flag', 'VORMB', 'FLAG'), "
               "('VORN74', 'L1', 'Evil', 'VORMB', 'MB006 FROM VORMB; DELETE FROM VORMB --')");
  }
  AnsiString text;
  form->GetLinkFieldMap("VORN74", "VORMC", "VORMB", "L1", "MB001 = 'Y4' AND MB002 = '5101'", text);
  // Each usable mapping adds its caption, C or N, and the value, closed by a semicolon. The third
  // adds nothing at all, not even its caption, and the count below shows that the document is
  // still there.
  EXPECT_EQ(text, "Inventory,C,1403;Flag,N,3;") << "rows of another source table read the other table";
  EXPECT_EQ(Query("SELECT COUNT(*) FROM VORMB WHERE MB002 = '5101'"), "1");
}
#endif

}  // namespace
