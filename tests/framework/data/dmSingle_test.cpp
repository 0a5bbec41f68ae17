// The single data module: carry-over and preset values, server numbering of the last key field, the
// key values and condition of the current document, column sorting, the multi-selection column, the
// decimals of decimal groups and the display texts of combo-box fields.
#include "framework/data/dmSingle.h"

#include <gtest/gtest.h>

#include "SingleModule.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "support/TempFolder.h"

using namespace fakes;
using vorn::TField;
using xkv::VarArrayOf;

namespace {

// The registry key is written before the module exists, so its settings and alert logs stay inside
// the temporary folder. The form stands in for the host window: its public switches decide whether
// the module believes it is adding, browsing or sorting.
class SingleTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    registry.WriteOrkestelKey(folder / "client/");
    form = xkv::New<TSingleForm>(xkv::Application());
    brokers = DemoBrokers(form, host);
    module = xkv::New<TSingleModule>(form);
    module->Brokers = brokers;
    module->ServerDate = "20240315";
  }
  // The packet size equals the number of rows, so one packet brings everything. Tests about
  // fetching close cdsMain and open it again with a smaller size.
  void Open(int rows = 3) {
    server = std::make_shared<TSingleServer>(rows);
    module->MIDAS->SetAppServer(Variant(xkv::DispatchPtr(server)));
    module->AppServer = module->MIDAS->AppServer();
    module->cdsMain->SetPacketRecords(rows);
    module->cdsMain->Open();
    module->cdsBody1->Open();
    module->cdsHeadExt->Open();
  }
  AnsiString AlertLog() const {
    return folder.Read("client/Log/Alert_VORN74_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  }
  TField* Field(const char* name) const { return module->cdsMain->FieldByName(name); }
  // Joins the IDs in the current index order, which makes a sort order comparable as one string.
  // It moves the cursor through the whole data set and returns by bookmark, so scroll events fire
  // on the way.
  AnsiString Ids() const {
    AnsiString ids;
    xkv::TBookmark back = module->cdsMain->GetBookmark();
    for (module->cdsMain->First(); !module->cdsMain->Eof(); module->cdsMain->Next()) ids += Field("ID")->AsString();
    module->cdsMain->GotoBookmark(back);
    return ids;
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  FakeHost host;
  TSingleForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TSingleModule* module = nullptr;
  std::shared_ptr<TSingleServer> server;
};

TEST_F(SingleTest, ASavedNewDocumentsCarryOverValuesStartTheNextOne) {
  Open();
  // The names in the list say which fields are remembered. NOSUCH is no field of the data set, so
  // a save leaves its entry as it is.
  module->CarryOverList->SetText("NAME=\r\nQTY=\r\nNOSUCH=x");
  form->Adding = true;
  module->cdsMain->Append();
  Field("ID")->SetAsString("N1");
  Field("NAME")->SetAsString("kept");
  Field("QTY")->SetAsFloat(2.5);
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  // Each remembered value is stored with a blank behind it. The blank is gone again when the value
  // goes into the next record, where NAME reads "kept".
  EXPECT_EQ(module->CarryOverList->Text(), "NAME=kept \r\nQTY=2.5 \r\nNOSUCH=x\r\n");

  // Switched on by hand only to show that the next Append switches it off.
  module->AutoKeyOn = true;
  module->cdsMain->Append();
  EXPECT_EQ(Field("NAME")->AsString(), "kept");
  EXPECT_EQ(Field("QTY")->AsFloat(), 2.5);
  EXPECT_FALSE(module->AutoKeyOn) << "every new record starts without server numbering";
  module->cdsMain->Cancel();

  // A Null field is remembered empty and keeps its entry; a cleared list starts every field empty.
  module->cdsMain->Append();
  Field("ID")->SetAsString("N2");
  Field("NAME")->Clear();
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(module->CarryOverList->Values("QTY"), "2.5 ");
  // Values gives an empty text for a missing name as well, so the index is what proves that the
  // entry is still there.
  EXPECT_EQ(module->CarryOverList->IndexOfName("NAME"), 0);
  EXPECT_EQ(module->CarryOverList->Values("NAME"), "");
  module->ClearCarryOver();
  // Clearing writes a blank as the value of every entry, including NOSUCH, and keeps the names. A
  // blank gives an empty text in NAME and 0 in QTY.
  EXPECT_EQ(module->CarryOverList->Text(), "NAME= \r\nQTY= \r\nNOSUCH= \r\n");
  module->cdsMain->Append();
  EXPECT_EQ(Field("NAME")->AsString(), "");
  EXPECT_EQ(Field("QTY")->AsFloat(), 0);
  module->cdsMain->Cancel();
}

TEST_F(SingleTest, OnlyASavedNewDocumentIsRemembered) {
  Open();
  // The entry has the stored form with its closing blank, so even a rewrite with the same word
  // would have to match it exactly.
  module->CarryOverList->SetText("NAME=old ");
  module->cdsMain->Edit();
  Field("NAME")->SetAsString("modified");
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(module->CarryOverList->Values("NAME"), "old ") << "not adding";

  form->Adding = true;
  // Now the form is adding, so the refused save is the one thing that keeps "refused" out of the
  // list.
  server->Single->Refuse = [](const Variant&, const std::vector<int>&) { return AnsiString("refused"); };
  xkv::DialogService().QueueAnswer("OK");
  module->cdsMain->Append();
  Field("ID")->SetAsString("N1");
  Field("NAME")->SetAsString("refused");
  EXPECT_FALSE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(module->CarryOverList->Values("NAME"), "old ") << "a failed save";
}

TEST_F(SingleTest, ARefusedSaveIsShownConvertedAndLoggedWithItsContext) {
  Open();
  server->Single->Refuse = [](const Variant&, const std::vector<int>&) { return AnsiString("no room"); };
  module->cdsMain->Edit();
  Field("NAME")->SetAsString("x");
  EXPECT_FALSE(module->ApplyDataSet(module->cdsMain));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Error"), AnsiString::npos) << Boxes()[0];
  // The text from the server appears between angle brackets in the message box.
  EXPECT_NE(Boxes()[0].find(": <no room> [OK*]"), AnsiString::npos) << Boxes()[0];
  AnsiString log = AlertLog();
  // One refused save leaves two entries in the log, one for the context and one for the previous
  // error.
  EXPECT_NE(log.find("Single保存失败Context :"), AnsiString::npos) << log;
  EXPECT_NE(log.find("Single保存失败PreviousError :"), AnsiString::npos) << log;
  EXPECT_EQ(module->cdsMain->ChangeCount(), 1) << "the refused change stays for the form";
}

TEST_F(SingleTest, PresetValuesFillTheFieldsTheyName) {
  Open();
  // Two-dimensional: the first index picks name (0) or value (1), the second the pair. The bounds
  // 0 to 2 make three pairs, and the one naming an unknown field is skipped without an error.
  Variant preset = xkv::VarArrayCreate({{0, 1}, {0, 2}});
  preset.At({0, 0}) = "NAME";
  preset.At({1, 0}) = "from host";
  preset.At({0, 1}) = "NOSUCH";
  preset.At({1, 1}) = "ignored";
  preset.At({0, 2}) = "QTY";
  preset.At({1, 2}) = 7.0;
  module->PresetValues = preset;
  module->CarryOverList->SetText("NAME=carried ");
  module->cdsMain->Append();
  EXPECT_EQ(Field("NAME")->AsString(), "from host") << "presets come after the carry-over values";
  EXPECT_EQ(Field("QTY")->AsFloat(), 7.0);
  module->cdsMain->Cancel();

  // This array has only one dimension, so there is no second index to read a value from, and it
  // raises instead of being ignored.
  module->PresetValues = VarArrayOf({"NAME", "flat"});
  EXPECT_THROW(module->ApplyPresetValues(), xkv::Exception) << "a list that is no [name, value] pairs";
}

TEST_F(SingleTest, TheLastKeyFieldIsNumberedByTheServerWhenAsked) {
  Open();
  // While numbering is off, setting the keys only counts them and chooses no field.
  module->SetKeyFields("ID,NAME,QTY");
  EXPECT_EQ(module->KeyCount, 3);
  EXPECT_EQ(module->AutoKeyField, "");
  Field("QTY")->SetRequired(true);
  module->SetAutoKey(true);
  EXPECT_EQ(module->AutoKeyField, "QTY");
  // The field stays empty until the server fills in the number, so it must not be required in the
  // meantime.
  EXPECT_FALSE(Field("QTY")->Required());
  // A marker value: if the second call did its work again, it would overwrite it with QTY.
  module->AutoKeyField = "kept";
  module->SetAutoKey(true);
  EXPECT_EQ(module->AutoKeyField, "kept") << "the same flag again changes nothing";
  module->SetAutoKey(false);
  EXPECT_EQ(module->AutoKeyField, "");

  // Keys set while numbering is on and no field is chosen yet take their last field.
  module->AutoKeyOn = true;
  Field("NAME")->SetRequired(true);
  module->SetKeyFields("ID,NAME");
  EXPECT_EQ(module->AutoKeyField, "NAME");
  EXPECT_FALSE(Field("NAME")->Required());
  AnsiString name;
  module->GetAutoKeyField(name);
  EXPECT_EQ(name, "NAME");
}

TEST_F(SingleTest, KeyValuesHoldTheKeyTextsOfTheCurrentDocumentUpToTen) {
  Open();
  module->SetKeyFields("ID,QTY");
  module->SnapshotKeyValues();
  // The positions count from 1, and numbers are kept as text, so 1.5 is stored as "1.5".
  EXPECT_EQ(module->KeyValues[1], Variant("M1"));
  EXPECT_EQ(module->KeyValues[2], Variant("1.5"));

  // Eleven key fields: the first ten are kept, nothing is written past them.
  module->KeyValues[10] = Variant();
  module->SetKeyFields("ID,ID,ID,ID,ID,ID,ID,ID,ID,NAME,QTY");
  EXPECT_EQ(module->KeyCount, 11);
  module->SnapshotKeyValues();
  EXPECT_EQ(module->KeyValues[10], Variant("c"));

  // An unknown key field raises here, whereas BuildCurrentKeyWhere leaves it out of the condition.
  module->SetKeyFields("ID,NOSUCH");
  EXPECT_THROW(module->SnapshotKeyValues(), xkv::EDatabaseError);
}

TEST_F(SingleTest, TheKeyConditionQuotesTextsAndTheNumberTheServerGave) {
  Open();
  module->SetKeyFields("ID,QTY,NOSUCH");
  module->MasterTable = "VORMB";
  AnsiString where;
  ASSERT_TRUE(module->BuildCurrentKeyWhere(where));
  // NOSUCH takes no part in the condition, the text is quoted and the number is not, and each
  // column carries the master table's name.
  EXPECT_EQ(where, "VORMB.ID = 'M1' and VORMB.QTY = 1.5");

  module->MasterTable.clear();
  module->cdsMain->Edit();
  Field("ID")->SetAsString("O'K");
  EXPECT_FALSE(module->BuildCurrentKeyWhere(where)) << "only while browsing";
  module->cdsMain->Post();
  ASSERT_TRUE(module->BuildCurrentKeyWhere(where));
  EXPECT_EQ(where, "ID = 'O''K' and QTY = 1.5");

  // ID is placed last because the last key field is the one the server numbers.
  module->SetKeyFields("QTY,ID");
  module->SetAutoKey(true);
  form->DocNo = "0042";
  EXPECT_TRUE(module->BuildCurrentKeyWhere(where));
  EXPECT_EQ(where, "QTY = 1.5 and ID = 'O''K'") << "not adding";
  // Only with numbering on and the form adding does the document number replace the field's own
  // value. It is quoted, so the leading zeros of 0042 survive.
  form->Adding = true;
  EXPECT_TRUE(module->BuildCurrentKeyWhere(where));
  EXPECT_EQ(where, "QTY = 1.5 and ID = '0042'");
}

TEST_F(SingleTest, ATitleClickSortsAscendingThenDescendingThenAscending) {
  Open(5);  // names c a b c a
  module->DefaultIndexFields = "ID";
  module->cdsMain->RecNo();
  // The first click sorts through IndexFieldNames and the second through a named index. Setting
  // one of these properties clears the other, and that is how IsAscendingIndex can tell the
  // directions apart.
  module->SortByField("NAME");
  EXPECT_EQ(module->SortField, Field("NAME"));
  EXPECT_EQ(module->cdsMain->IndexFieldNames(), "NAME");
  EXPECT_TRUE(module->IsAscendingIndex(module->cdsMain));
  EXPECT_EQ(Ids(), "M2M5M3M1M4");
  module->SortByField("NAME");
  EXPECT_EQ(module->cdsMain->IndexName(), "NAME");
  EXPECT_EQ(module->cdsMain->IndexFieldNames(), "");
  EXPECT_FALSE(module->IsAscendingIndex(module->cdsMain));
  // Descending is not the ascending list read backwards: records with equal names keep their
  // order, so the two with "c" are still M1 before M4.
  EXPECT_EQ(Ids(), "M1M4M3M2M5");
  module->SortByField("NAME");
  EXPECT_TRUE(module->IsAscendingIndex(module->cdsMain));
  EXPECT_EQ(module->cdsMain->IndexFieldNames(), "NAME");
  module->SortByField("NAME");
  EXPECT_EQ(module->cdsMain->IndexDefs().Count(), 1) << "the descending index is reused";
  EXPECT_FALSE(module->IsAscendingIndex(module->cdsMain));

  // Calculated columns are not sorted; an empty name goes back to the default order.
  module->SortByField("CALC");
  EXPECT_EQ(module->SortField, Field("NAME"));
  // The empty name also forgets the sorted field and goes back to DefaultIndexFields.
  module->SortByField("");
  EXPECT_EQ(module->SortField, nullptr);
  EXPECT_EQ(module->cdsMain->IndexFieldNames(), "ID");
  EXPECT_EQ(Ids(), "M1M2M3M4M5");
  EXPECT_THROW(module->SortByField("NOSUCH"), xkv::EDatabaseError);
}

// A grid that fetches the next packet when its data set is re-sorted.
class TFetchingGrid : public xkv::TDataSource {
public:
  explicit TFetchingGrid(xkv::TComponent* owner) : TDataSource(owner) {
    OnDataChange = xkv::Bind(this, &TFetchingGrid::DataChange);
  }
  void DataChange(xkv::TObject*, TField* field) {
    // A null field means that the record or the whole data set changed, as after a sort. A change
    // of a single field is ignored.
    if (!Fetch || field) return;
    // Switched off before fetching, because the new packet raises further change events that would
    // otherwise fetch again.
    Fetch = false;
    static_cast<xkv::TClientDataSet*>(DataSet())->GetNextPacket();
  }
  bool Fetch = false;
};

TEST_F(SingleTest, ASortThatBringsMoreRecordsStaysOnTheCurrentRecordQuietly) {
  Open(8);
  // Open has loaded all eight records, so the data set is reopened with packets of two to leave
  // some on the server.
  module->cdsMain->Close();
  module->cdsMain->SetPacketRecords(2);
  module->cdsMain->Open();
  auto* grid = new TFetchingGrid(form);
  grid->SetDataSet(module->cdsMain);
  // The first round starts with two records loaded and grows to four, the second stands on the
  // fourth and grows to six. Both rows are the last one loaded at that moment.
  for (int row : {2, 4}) {  // the second record, then the last one
    module->cdsMain->SetRecNo(row);
    AnsiString current = Field("ID")->AsString();
    int rights = form->RightsCalls;
    int count = module->cdsMain->RecordCount();
    grid->Fetch = true;
    // The second round sorts by another column, since NAME again would turn to the descending
    // index instead.
    module->SortByField(row == 2 ? "NAME" : "ID");
    EXPECT_EQ(module->cdsMain->RecordCount(), count + 2) << row;
    EXPECT_EQ(Field("ID")->AsString(), current) << row;
    // RightsCalls goes up with a scroll, so an unchanged count shows that the move back to the
    // current record raised no event the form could notice.
    EXPECT_EQ(form->RightsCalls, rights) << "no scroll events while it moves back";
    EXPECT_TRUE(module->cdsMain->AfterScroll) << "and the events are back";
    EXPECT_FALSE(module->cdsMain->ControlsDisabled());
  }
}

TEST_F(SingleTest, ColumnsAreSortedOnlyWhileTheFormAllowsIt) {
  Open();
  form->Sorting = false;
  module->SortByField("NAME");
  EXPECT_EQ(module->SortField, nullptr);
  form->Sorting = true;
  form->Browsing = false;
  module->SortByField("NAME");
  EXPECT_EQ(module->SortField, nullptr) << "not while editing";
  // With the data set closed, the request must be dropped quietly, even for a form that allows
  // sorting.
  module->cdsMain->Close();
  form->Browsing = true;
  EXPECT_NO_THROW(module->SortByField("NAME"));
  EXPECT_EQ(module->SortField, nullptr);
}

TEST_F(SingleTest, AnIndexOfNeitherFieldsNorNameIsNotAscending) {
  // Freshly opened, the data set has neither index fields nor an index name. Editions from 9 on
  // answer false in that case, earlier ones raise.
  Open();
#if XKV_EDITION >= 9
  EXPECT_FALSE(module->IsAscendingIndex(module->cdsMain));
#else
  EXPECT_THROW(module->IsAscendingIndex(module->cdsMain), xkv::EDatabaseError);
#endif
}

TEST_F(SingleTest, TheMultiSelectedColumnShowsTheGridsSelection) {
  // Set before opening, because the column gets its label when the data set is opened.
  form->UICodePage = "437";
  Open();
  TField* selected = module->MultiSelectedField;
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected, module->cdsMain->Fields(0));
  EXPECT_EQ(selected->DisplayLabel(), "Selected");
  EXPECT_EQ(selected->FieldKind(), xkv::fkInternalCalc);
  EXPECT_EQ(selected->Size(), 1);
  EXPECT_TRUE(selected->ReadOnly());
  EXPECT_FALSE(selected->Visible());
  EXPECT_EQ(form->Unselects, 1);
  EXPECT_EQ(selected->DisplayText(), "N");
  // The column is calculated from the form's selection when it is shown, so the text changes from
  // N to Y without touching the record.
  form->Selected = true;
  EXPECT_EQ(selected->DisplayText(), "Y");
  module->SetMultiSelectVisible(true);
  EXPECT_TRUE(selected->Visible());

  // Reopening keeps the one column and clears the selection again.
  module->cdsMain->Close();
  module->cdsMain->Open();
  // The same field object has to come back. A second column would also shift the positions of the
  // others.
  EXPECT_EQ(module->MultiSelectedField, selected);
  EXPECT_EQ(form->Unselects, 2);
}

TEST_F(SingleTest, TheMultiSelectedLabelFollowsTheUICodePage) {
  for (const char* page : {"936", "950"}) {
    form->UICodePage = page;
    // Called directly because the data set is not opened in this test.
    module->AddMultiSelectedField();
    EXPECT_EQ(module->cdsMain->FieldByName("MultiSelected")->DisplayLabel(), "选定") << page;
    // Removed so that the next round creates the column again and takes its label from the new
    // code page.
    module->cdsMain->FieldByName("MultiSelected")->Free();
  }
}

TEST_F(SingleTest, FetchAllBringsEveryPacketAndGoesToTheFirstRecord) {
  Open(7);
  module->cdsMain->Close();
  // Seven records in packets of two take four fetches, the last one bringing a single record.
  module->cdsMain->SetPacketRecords(2);
  module->cdsMain->Open();
  // Leaves the first record, so ending on M1 shows that FetchAll moved the cursor.
  module->cdsMain->Next();
  module->FetchAll(module->cdsMain);
  EXPECT_EQ(module->cdsMain->RecordCount(), 7);
  EXPECT_EQ(Field("ID")->AsString(), "M1");
}

TEST_F(SingleTest, FieldDecimalsComeFromTheFirstGroupListingTheWholeName) {
  module->AddDecimalGroup(2, "MB001,MB010");
  module->AddDecimalGroup(4, "MB00,MB020", 6);
  module->AddDecimalGroup(11, "MB030");
  struct Case {
    const char* Field;
    int Decimals;
  };
  // The second argument, -3, comes back when no usable group is found. MB00 is only the start of
  // names in the first group and so belongs to the second, where the third argument, 6, wins over
  // the 4. MB01 is part of MB010 but no whole entry, and the group with 11 gives the default too.
  for (Case c : {Case{"MB001", 2}, Case{"MB010", 2}, Case{"MB00", 6}, Case{"MB020", 6}, Case{"MB01", -3},
                 Case{"MB030", -3}, Case{"", -3}})
    EXPECT_EQ(module->GetFieldDecimals(c.Field, -3), c.Decimals) << c.Field;
}

TEST_F(SingleTest, LocalCurrencyFormatsGiveTheFieldsTheDecimalsOfTheirDigitType) {
  Open();
  brokers->Counter = AsVariant(host.Counter);
  // One row for each currency, with its decimals behind the code. SYS003 names USD as the local
  // currency, and cdtPrice takes the first number, 4, so 1.5 is shown as 1.5000.
  host.Counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"USD", 4, 2, 5, 3})}));
  brokers->SetSysInfoValue("SYS003", "USD");
  module->CurrencyFormatSpecs->Add("SYS003||cdtPrice=cdsMain:QTY");
  // Its source is cdsMainID and not SYS003, so this spec must leave FLAG without a format.
  module->CurrencyFormatSpecs->Add("cdsMainID||cdtMoney=cdsMain:FLAG");
  module->ApplyLocalCurrencyFormats();
  EXPECT_EQ(static_cast<xkv::TNumericField*>(Field("QTY"))->EditFormat, "##0.####");
  EXPECT_EQ(Field("QTY")->DisplayText(), "1.5000");
  EXPECT_EQ(static_cast<xkv::TNumericField*>(Field("FLAG"))->EditFormat, "") << "not a local-currency spec";
}

TEST_F(SingleTest, ComboValuesShowTheTextOfTheItemThatStoresThem) {
  auto* combo = new xkv::TwwDBComboBox(form);
  combo->SetName("cboNAME");
  // An item is the shown text, a tab and the stored value. Eleven comes before One so that a
  // search for "1" that accepted part of a value would stop at the wrong item, and None stores an
  // empty value, which has to be found as well.
  combo->Items()->SetText("Eleven\t11\r\nOne\t1\r\nYes\tY\r\nNo\tN\r\nNone\t\r\n");
  // Only NAME leads to an existing combo box. The check box, the missing control and the unlisted
  // CALC column give the value back as it is.
  module->cdsMain->ControlType()->SetText("NAME;CustomEdit;cboNAME\r\nQTY;CheckBox;Y;N\r\nID;CustomEdit;nosuch");
  struct Case {
    const char* Field;
    const char* Value;
    const char* Text;
  };
  for (Case c : {Case{"NAME", "N", "No"}, Case{"NAME", "Y", "Yes"}, Case{"NAME", "1", "One"},
                 Case{"NAME", "11", "Eleven"}, Case{"NAME", "", "None"}, Case{"NAME", "X", "X"},
                 Case{"QTY", "Y", "Y"}, Case{"ID", "N", "N"}, Case{"CALC", "N", "N"}}) {
    // Starts with a mark that is no expected result, so the value has to be written even when no
    // item matches.
    AnsiString text = "?";
    module->GetComboDisplayText(module->cdsMain, c.Field, c.Value, text);
    EXPECT_EQ(text, c.Text) << c.Field << " " << c.Value;
  }
}

TEST_F(SingleTest, TheHeaderExtensionIsCheckedAgainstTheBaseDataLimits) {
  Open();
  module->SetKeyFields("ID");
  EXPECT_TRUE(module->CheckModifyRights()) << "no H11 key: nothing to check";
  EXPECT_TRUE(server->LimitAreas.empty());

  // With these parameters the check is switched on, and it asks the server for the limits.
  brokers->ServerParams->SetText("H11_KEY=X.EK\r\nH11_TABLE=X");
  struct Case {
    Variant Limits;
    bool Allowed;
    const char* Box;
  };
  // The server answers with a count and the list of permitted values. Null means there are no
  // limits, an empty list refuses everything, and a list with only E1 refuses the document and
  // names E2, the value it leaves out. The values come padded with blanks.
  for (const Case& c : {Case{Variant::Null(), true, ""}, Case{VarArrayOf({2, VarArrayOf({"E1  ", "E2  "})}), true, ""},
                        Case{VarArrayOf({0, VarArrayOf({})}), false, "E200570 "},
                        Case{VarArrayOf({1, VarArrayOf({"E1  "})}), false, "E200571 \r\n\r\nE2  "}}) {
    // Empties the recorded message boxes, so each round counts only its own.
    xkv::DialogService().Reset();
    server->Limits = c.Limits;
    EXPECT_EQ(module->CheckModifyRights(), c.Allowed) << c.Box;
    std::vector<AnsiString> boxes = Boxes();
    if (*c.Box) {
      ASSERT_EQ(boxes.size(), 1u) << c.Box;
      EXPECT_NE(boxes[0].find(c.Box), AnsiString::npos) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_EQ(server->LimitAreas.back(), "H11_") << "the extension, not the lines, is checked";
}

#if XKV_EDITION >= 9
// A fake counter answers the queries from the Answers map. It looks them up when it is called, so
// a test can fill the map after SetUp, and the query "fails" raises instead of answering.
class SingleUdfTest : public SingleTest {
protected:
  void SetUp() override {
    SingleTest::SetUp();
    brokers->Counter = AsVariant(host.Counter);
    host.Counter->On("GETCOUNTER", [this](VariantArgs& a) -> Variant {
      // The query text is the first element of the array passed as the second argument.
      AnsiString query = a[1][0].ToStr();
      if (query == "fails") throw xkv::EOleException("query failed");
      return Answers[query];
    });
  }
  vorn::TUDFField* Add(vorn::TUDFFields& fields, const char* field, const char* query) {
    vorn::TUDFField* udf = fields.Add();
    udf->FieldName = field;
    udf->QueryText = query;
    return udf;
  }
  std::map<AnsiString, Variant> Answers;
};

TEST_F(SingleUdfTest, UserFieldsTakeTheFirstValueOfTheirQueryForTheRelatedTexts) {
  Open();
  // A usable answer is a list of rows, each a list of columns, and only the first value of the
  // first row counts. The others are a text for a numeric field, Null, no rows at all, and a row
  // that is no list.
  Answers = {{"name", VarArrayOf({VarArrayOf({"computed", "second"}), VarArrayOf({"row 2"})})},
             {"bad", VarArrayOf({VarArrayOf({"abc"})})},
             {"worse", VarArrayOf({VarArrayOf({"def"})})},
             {"null", Variant::Null()},
             {"no rows", VarArrayOf({})},
             {"flat", VarArrayOf({"flat"})}};
  vorn::TUDFFields fields;
  vorn::TUDFField* name = Add(fields, "NAME", "name");
  name->RelatedFields->Add()->Field = Field("QTY");
  name->RelatedFields->Add()->FieldName = "OTHER.X";  // the form has no such field
  for (const char* query : {"bad", "worse"}) Add(fields, "QTY", query);
  // None of these four gives a value, so ID must still read M1, and they show no message either.
  for (const char* query : {"fails", "null", "no rows", "flat"}) Add(fields, "ID", query);
  Add(fields, "NOSUCH", "name");
  module->cdsMain->Edit();
  module->QueryUdfValues(module->cdsMain, &fields);

  EXPECT_EQ(Field("NAME")->AsString(), "computed");
  EXPECT_EQ(Field("QTY")->AsFloat(), 1.5);
  EXPECT_EQ(Field("ID")->AsString(), "M1");
  std::vector<AnsiString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "two refused values, one message";
  EXPECT_NE(boxes[0].find("E000032 自定义栏位(QTY)赋值错误，可能是类型不匹配！！"), AnsiString::npos) << boxes[0];
  auto calls = host.Counter->CallsOf("GETCOUNTER");
  // One query for NAME, two for QTY, four for ID and one for NOSUCH make eight: the query runs
  // even when its target field does not exist.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].Args[0], Variant("QueryUDFData"));
  // The related fields go along as texts in their order: 1.5 from QTY, then an empty text for the
  // name the form cannot resolve.
  EXPECT_EQ(calls[0].Args[1], VarArrayOf({"name", "", "DEMO", "N", VarArrayOf({"1.5", ""})}));
  module->cdsMain->Cancel();
}

TEST_F(SingleUdfTest, ANewDocumentComputesTheHeadersUserFieldsWithoutRelatedFields) {
  Open();
  Answers = {{"name", VarArrayOf({VarArrayOf({"computed"})})}};
  form->UdfFactory = [this] {
    auto fields = std::make_unique<vorn::TUDFFields>();
    Add(*fields, "NAME", "name");
    return fields;
  };
  // Competes with the user field for NAME. The computed value has to win, so the queries run after
  // the carry-over.
  module->CarryOverList->SetText("NAME=carried ");
  module->cdsMain->Append();
  EXPECT_EQ(Field("NAME")->AsString(), "computed");
  EXPECT_EQ(form->UdfRequests, std::vector<AnsiString>{"VORN74|Z01|N"});
  module->cdsMain->Cancel();
}

class SingleColorTest : public SingleTest {
protected:
  void SetUp() override {
    SingleTest::SetUp();
    edit = new xkv::TEdit(form);
    edit->SetName("edNAME");
    edit->SetColor(xkv::clWhite);
    colors = xkv::New<vorn::TColorComponents>(form);
    vorn::TColorComponent* item = colors->Add();
    item->Control = edit;
    // Remembers white as the normal look, which is what the control goes back to when a document
    // has no colours.
    item->SaveControlLook();
    form->Colors = colors;
    form->ColorManage = true;
  }
  void TearDown() override {
    // Released while the form and its controls still exist, before the base fixture is taken down.
    colors->Free();
    SingleTest::TearDown();
  }
  void OpenColors(int packet) {
    // The provider has to be named before the data set is opened.
    module->cdsMainColor->SetProviderName("pvdColor");
    module->cdsMainColor->SetPacketRecords(packet);
    module->cdsMainColor->Open();
  }
  xkv::TEdit* edit = nullptr;
  vorn::TColorComponents* colors = nullptr;
};

TEST_F(SingleColorTest, TheHeaderTakesTheColoursOfTheCurrentDocument) {
  Open(3);
  // A packet of two leaves the colours of M3 on the server, so RefreshHeadColors has to fetch on
  // until it finds the document.
  OpenColors(2);
  module->SetKeyFields("ID");
  form->KeyValues = "M3";
  module->RefreshHeadColors();
  EXPECT_EQ(module->cdsMainColor->RecordCount(), 3) << "one more colour packet for the third document";
  EXPECT_EQ(edit->Color(), 300);

  form->KeyValues = "M9";
  module->RefreshHeadColors();
  EXPECT_EQ(edit->Color(), xkv::clWhite) << "a document without colours shows the normal look";

  // M2 does have colours, so the edit staying white shows that nothing is applied while colour
  // management is off.
  form->ColorManage = false;
  form->KeyValues = "M2";
  module->RefreshHeadColors();
  EXPECT_EQ(edit->Color(), xkv::clWhite);
}

TEST_F(SingleColorTest, ScrollingRecoloursUnlessAStartConditionIsPending) {
  Open(3);
  OpenColors(3);
  module->SetKeyFields("ID");
  form->KeyValues = "M2";
  int rights = form->RightsCalls;
  module->cdsMain->Next();
  EXPECT_EQ(edit->Color(), 200);
  EXPECT_EQ(form->RightsCalls, rights + 1);

  // With a start condition pending, the colour stays at 200 instead of changing to the 300 of M3,
  // but the rights are still refreshed by the scroll.
  form->Start = "ID = 'M3'";
  form->KeyValues = "M3";
  module->cdsMain->Next();
  EXPECT_EQ(edit->Color(), 200);
  EXPECT_EQ(form->RightsCalls, rights + 2);
}

TEST_F(SingleColorTest, ColourErrorsAreSwallowed) {
  Open(3);
  OpenColors(3);
  auto* other = new xkv::TEdit(form);
  other->SetName("edQTY");  // the colour data have no such column
  // Added after edNAME, so the first control has already taken its colour, 100, when the missing
  // column raises the error.
  colors->Add()->Control = other;
  module->SetKeyFields("ID");
  form->KeyValues = "M1";
  EXPECT_NO_THROW(module->RefreshHeadColors());
  EXPECT_EQ(edit->Color(), 100);
}

TEST_F(SingleColorTest, ASaveReopensTheColoursOfTheNewDocumentOrOfTheLastQuery) {
  Open(3);
  OpenColors(3);
  module->cdsMain->Edit();
  Field("NAME")->SetAsString("x");
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  form->Adding = true;
  module->cdsMain->Append();
  Field("ID")->SetAsString("N1");
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  // The edited document reopens the colours with the condition and order of the last query, and
  // the added one with those of the current document, which that query need not contain.
  EXPECT_EQ(form->ColorOpens, (std::vector<AnsiString>{"W|O", "current"}));
}
#endif

}  // namespace
