// The root data module: connecting to the application server, the FLAG row version through stamping
// and saving, key conditions and the system columns.
#include "framework/data/dmRadical.h"

#include <gtest/gtest.h>

#include "TestModule.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/ShellAPI.h"
#include "support/TempFolder.h"

using namespace fakes;
using vorn::TdmRadical;
using xkv::VarArrayOf;

namespace {

// The fixture builds the module by hand on a host form with demo brokers. No application server
// exists until Serve is called, so a test can also see how the module behaves without one.
class RadicalTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TOwnerForm>(xkv::Application());
    brokers = DemoBrokers(form, host);
    module = xkv::New<TTestModule>(form);
    module->Brokers = brokers;
    // A fixed date, so the CREATE_DATE and MODI_DATE stamps can be compared with a constant.
    module->ServerDate = "20240315";
  }
  // Serves the module from a fake server object without the settings files.
  void Serve(std::shared_ptr<TFakeAppServer> s) {
    // The fixture keeps its own reference, so a test can change or inspect the same server object
    // the module talks to. AppServer is read back from MIDAS, so SetAppServer has to come first.
    server = std::move(s);
    module->MIDAS->SetAppServer(Variant(xkv::DispatchPtr(server)));
    module->AppServer = module->MIDAS->AppServer();
  }
  AnsiString Text(xkv::TDataSet* ds, const char* field) { return ds->FieldByName(field)->AsString(); }
  // The stored FLAG of master row m (0-based) on the server.
  double ServerFlag(int m) { return server->Main->Rows()[m][8].AsDouble(); }
  // Column 9 of a master row holds its lines as nested rows, and column 8 is the FLAG on both
  // levels.
  double ServerLineFlag(int m, int l) { return server->Main->Rows()[m][9][l][8].AsDouble(); }

  FakeHost host;
  TOwnerForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TTestModule* module = nullptr;
  std::shared_ptr<TFakeAppServer> server;
};

// ------------------------------------------------------------------ connecting

class ConnectTest : public RadicalTest {
protected:
  // The settings folder has to exist before the registry key names it. The first factory reads the
  // server member when it is called, so it hands out the object the test can still configure after
  // SetUp.
  void SetUp() override {
    RadicalTest::SetUp();
    xkv::ForceDirectories(folder / "client/");
    registry.WriteOrkestelKey(folder / "client/");
    server = std::make_shared<TFakeAppServer>();
    xkv::RegisterComServer("COPNV01S.Class1", [this] { return xkv::DispatchPtr(server); });
    xkv::RegisterComServer("PickwinS.Class1", [] { return std::make_shared<FakeObject>(); });
  }
  // The first factory captures this fixture, so it must be withdrawn before the fixture goes away.
  void TearDown() override {
    xkv::RegisterComServer("COPNV01S.Class1", nullptr);
    xkv::RegisterComServer("PickwinS.Class1", nullptr);
    RadicalTest::TearDown();
  }
  // Port 211 is also what the module falls back to without settings, so a test that wants to prove
  // the port was read from the file passes another one, such as 2211.
  void Servers(const std::string& hosts, const std::string& port = "211") {
    folder.Write("client/OrkestelC.ini",
                 "[Server Information]\r\nComputerName=" + hosts + "\r\nServerPort=" + port + "\r\n");
  }

  testsupport::TempFolder folder;
  // Built from folder, so it has to be declared after it: members are initialised in declaration
  // order and destroyed in reverse.
  testsupport::RegistryScope registry{folder};
};

TEST_F(ConnectTest, TheLoopbackAddressUsesTheInProcessServerAndOpensTheData) {
  Servers("127.0.0.1", "2211");
  ASSERT_TRUE(module->ConnectServer());
  EXPECT_EQ(module->MIDAS->Address, "127.0.0.1");
  EXPECT_EQ(module->MIDAS->Port, 2211);
  EXPECT_TRUE(module->MIDAS->Connected());
  EXPECT_EQ(module->AppServer.AsDispatch(), xkv::DispatchPtr(server));

  // The session parameters are one array of six strings, indexes 0 to 5. The two switches at the
  // end travel as the texts "True" and "False", not as booleans, which is why the type of every
  // element is checked.
  Variant params = server->ConnectParams;
  ASSERT_EQ(params.HighBound(1), 5);
  EXPECT_EQ(params.ElementType(), xkv::varOleStr);
  const char* expected[] = {"VORN74", "U01", "DEMO", "DEMO", "True", "False"};
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(params[i].VarType(), xkv::varOleStr) << i;
    EXPECT_EQ(params[i].AsString(), expected[i]) << i;
  }
  AnsiString group = brokers->ServerParams->Values("USER_GROUP");
  EXPECT_EQ(group, "G01");
  EXPECT_EQ(module->OpenDataCalls, 1);
  EXPECT_TRUE(module->cdsMain->Active());
  EXPECT_TRUE(module->cdsSaveCondition->Active());
#if XKV_EDITION >= 9
  EXPECT_TRUE(module->scLookUpData->Connected());
  EXPECT_EQ(module->scLookUpData->Address, "127.0.0.1");
  EXPECT_EQ(module->scLookUpData->Port, 2211);
#endif
}

// A refused session is reported by the return value, not by an exception. The parameters arrive
// all the same, here MAX_RECORD=40, while the data sets stay closed and OpenData is not reached.
TEST_F(ConnectTest, ARefusedSessionLoadsTheParametersButOpensNothing) {
  Servers("127.0.0.1");
  server->ConnectAnswer = 3;
  server->Params = "MAX_RECORD=40\r\n";
  EXPECT_FALSE(module->ConnectServer());
  EXPECT_EQ(brokers->ServerParams->Values("MAX_RECORD"), "40");
  EXPECT_EQ(module->OpenDataCalls, 0);
  EXPECT_FALSE(module->cdsMain->Active());
  EXPECT_FALSE(module->cdsSaveCondition->Active());
#if XKV_EDITION >= 9
  EXPECT_FALSE(module->scLookUpData->Connected());
#endif
}

TEST_F(ConnectTest, OnlyTheFirstConfiguredHostIsTried) {
  Servers("127.0.0.2;127.0.0.1", "1");
  EXPECT_THROW(module->ConnectServer(), xkv::Exception);  // nothing listens there
  EXPECT_EQ(module->MIDAS->Address, "127.0.0.2");
  EXPECT_EQ(module->MIDAS->Port, 1);
  EXPECT_TRUE(server->ConnectParams.IsEmpty());
}

TEST_F(ConnectTest, WithoutSettingsTheAddressStaysEmptyAndTheConnectionFails) {
  // Pointing the key at an empty path leaves the module without an ini file, so the address is
  // empty and the port keeps its default of 211.
  registry.WriteOrkestelKey("");
  EXPECT_THROW(module->ConnectServer(), xkv::Exception);
  EXPECT_EQ(module->MIDAS->Address, "");
  EXPECT_EQ(module->MIDAS->Port, 211);
}

// Three outcomes in turn: without a server the preset date stays, with one its full timestamp is
// taken over as it comes, and when the server call fails the local date is used, in eight digits.
TEST_F(RadicalTest, LoadServerDateAsksTheServerAndFallsBackToTheLocalDate) {
  module->LoadServerDate();  // no server: unchanged
  EXPECT_EQ(module->ServerDate, "20240315");
  Serve(std::make_shared<TFakeAppServer>());
  module->LoadServerDate();
  EXPECT_EQ(module->ServerDate, "20240315101112123");
  server->TodayFails = true;
  module->LoadServerDate();
  EXPECT_EQ(module->ServerDate, xkv::FormatDateTime("yyyymmdd", xkv::Now()));
}

// ------------------------------------------------------------------ FLAG protocol

class FlagTest : public RadicalTest {
protected:
  // Serves fresh rows that all start with the given flag, then opens the master before its lines
  // and binds the stamping to both data sets. A test may call it again for another starting flag
  // once it has closed cdsMain.
  void Open(double flag = 0, int masters = 2, int lines = 3) {
    Serve(std::make_shared<TFakeAppServer>(masters, lines, flag));
    module->cdsMain->Open();
    module->OpenLines();
    module->BindStamps(module->cdsMain);
    module->BindStamps(module->cdsBody1);
  }
  // Leaves the record in the edit state, so the caller decides whether it is posted on its own or
  // by the save.
  void EditName(const AnsiString& name) {
    module->cdsMain->Edit();
    module->cdsMain->FieldByName("NAME")->SetAsString(name);
  }
};

// A negative FLAG marks a record as changed but not yet saved, and its absolute value is the
// version the save will give it. A new record goes from -1 to 1, and the next edit makes it -2,
// which the save turns into 2.
TEST_F(FlagTest, ANewRecordIsStampedMinusOneAndCountsItsSaves) {
  Open();
  xkv::TClientDataSet* m = module->cdsMain;
  m->Append();
  m->FieldByName("ID")->SetAsString("M9");
  EXPECT_EQ(Text(m, "FLAG"), "-1");
  EXPECT_EQ(Text(m, "COMPANY"), "DEMO");
  EXPECT_EQ(Text(m, "CREATOR"), "U01");
  EXPECT_EQ(Text(m, "USR_GROUP"), "G01");
  EXPECT_EQ(Text(m, "CREATE_DATE"), "20240315");
  ASSERT_TRUE(module->PostAndApply(m));
  EXPECT_EQ(Text(m, "FLAG"), "1");
  for (int save = 2; save <= 6; ++save) {
    EditName("N" + xkv::IntToStr(save));
    // The edit is still open here, so ApplyDataSet has to deal with the unposted record itself.
    ASSERT_TRUE(module->ApplyDataSet(m));
    EXPECT_EQ(Text(m, "FLAG"), xkv::IntToStr(save));
  }
  // Rows 0 and 1 are the two served masters, so the appended one is row 2.
  EXPECT_EQ(server->Main->Rows()[2][8].AsDouble(), 6);
}

TEST_F(FlagTest, TheEditStampWrapsAfterNineHundredNinetyNine) {
  // The stamp is the next version, negated, counting modulo 1000: 5 gives -6 and 998 gives -999,
  // while 999 + 1 wraps to 0, which has no sign to carry.
  const std::pair<double, const char*> cases[] = {{0, "-1"}, {5, "-6"}, {998, "-999"}, {999, "0"}};
  for (const auto& [flag, stamped] : cases) {
    Open(flag);
    EditName("x");
    EXPECT_EQ(Text(module->cdsMain, "FLAG"), stamped) << flag;
    EXPECT_EQ(Text(module->cdsMain, "MODIFIER"), "U01");
    EXPECT_EQ(Text(module->cdsMain, "MODI_DATE"), "20240315");
    module->cdsMain->Cancel();
    module->cdsMain->Close();
  }
  // The wrapped 0 has to come through a save unchanged on both sides, although nothing about it
  // shows that it was stamped.
  Open(999);
  EditName("x");
  ASSERT_TRUE(module->PostAndApply(module->cdsMain));
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "0");
  EXPECT_EQ(ServerFlag(0), 0);
}

TEST_F(FlagTest, ARecordEditedTwiceBeforeSavingIsStampedOnce) {
  Open(4);
  EditName("first");
  module->cdsMain->Post();
  // The user changes between the two edits, so a second stamping would show up as U02 in MODIFIER.
  // The record went from 4 to -5 at the first edit, and the second edit finds it stamped and
  // leaves it alone, so the server ends at 5 and not 6.
  brokers->UserID = "U02";
  EditName("second");
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-5");
  EXPECT_EQ(Text(module->cdsMain, "MODIFIER"), "U01");
  ASSERT_TRUE(module->PostAndApply(module->cdsMain));
  EXPECT_EQ(ServerFlag(0), 5);
}

TEST_F(FlagTest, SavingAMasterSettlesItsFlagAndThoseOfAllItsChangedLines) {
  // The usual sizes, and the smallest: a data set of one master with one line.
  for (const auto& [masters, count] : {std::pair{2, 3}, std::pair{1, 1}}) {
    Open(2, masters, count);
    EditName("x");
    xkv::TClientDataSet* lines = module->cdsBody1;
    // Every line is edited and posted by itself, so all of them are pending when the master is
    // saved. With a starting flag of 2, master and lines stand at -3 before the save and at 3
    // after it.
    for (lines->First(); !lines->Eof(); lines->Next()) {
      lines->Edit();
      const AnsiString number = Text(lines, "LNO");
      lines->FieldByName("ITEM")->SetAsString("X" + number);
      lines->Post();
    }
    EXPECT_EQ(Text(lines, "FLAG"), "-3");
    ASSERT_TRUE(module->PostAndApply(module->cdsMain));
    EXPECT_EQ(Text(module->cdsMain, "FLAG"), "3") << masters;
    EXPECT_EQ(ServerFlag(0), 3) << masters;
    for (lines->First(); !lines->Eof(); lines->Next()) EXPECT_EQ(Text(lines, "FLAG"), "3") << masters;
    for (int l = 0; l < count; ++l) EXPECT_EQ(ServerLineFlag(0, l), 3) << masters << " " << l;
    // The next round serves a new set of rows, so the master is closed first.
    module->cdsMain->Close();
  }
}

// The first master is already posted and the second is still being edited when the save starts.
// Both go from 7 to 8, so the signs are settled on all changed records and not only on the current
// one.
TEST_F(FlagTest, EveryPendingMasterIsSavedWithAPositiveFlag) {
  Open(7);
  EditName("first");
  module->cdsMain->Post();
  module->cdsMain->Next();
  EditName("second");
  ASSERT_TRUE(module->PostAndApply(module->cdsMain));
  EXPECT_EQ(Text(module->cdsMain, "ID"), "M2");  // the position is kept
  EXPECT_EQ(ServerFlag(0), 8);
  EXPECT_EQ(ServerFlag(1), 8);
}

TEST_F(FlagTest, AFailedPostChangesNothingAndKeepsTheEvents) {
  Open(1);
  struct Refuser {
    // Abort raises EAbort, which has to reach the caller of PostAndApply.
    void Refuse(xkv::TDataSet*) { xkv::Abort(); }
  } refuser;
  module->cdsMain->BeforePost = xkv::Bind(&refuser, &Refuser::Refuse);
  // Copies of the handlers, taken before the save, to prove that the same ones are in place after
  // the exception. The record must also still be in the edit state with its stamp of -2.
  xkv::TDataSetNotifyEvent before = module->cdsMain->BeforePost, after = module->cdsMain->AfterEdit;
  EditName("x");
  EXPECT_THROW(module->PostAndApply(module->cdsMain), xkv::EAbort);
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-2");
  EXPECT_TRUE(module->cdsMain->BeforePost == before);
  EXPECT_TRUE(module->cdsMain->AfterEdit == after);
  EXPECT_EQ(ServerFlag(0), 1);
}

TEST_F(FlagTest, ARefusedSaveLeavesTheRecordsStampedForTheNextTry) {
  Open(1);
  // A text returned from Refuse rejects the row, and PostAndApply then answers false instead of
  // raising.
  server->Main->Refuse = [](const Variant&, const std::vector<int>&) { return AnsiString("locked"); };
  EditName("x");
  EXPECT_FALSE(module->PostAndApply(module->cdsMain));
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-2");
  EXPECT_EQ(ServerFlag(0), 1);
  brokers->UserID = "U02";
  EditName("y");  // still stamped: not stamped again
  EXPECT_EQ(Text(module->cdsMain, "MODIFIER"), "U01");
  // With the refusal lifted the same stamp is used: -2 is saved as 2. A second stamping after the
  // failed try would have skipped a version.
  server->Main->Refuse = nullptr;
  ASSERT_TRUE(module->PostAndApply(module->cdsMain));
  EXPECT_EQ(ServerFlag(0), 2);
}

TEST_F(FlagTest, AnApplyThatRaisesIsLoggedAndRaisedAgain) {
  // The registry key leads the module to this folder, so the alert log is written where the test
  // can read it.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry(folder);
  registry.WriteOrkestelKey(folder.Path());
  Open(1);
  EditName("x");
  module->cdsMain->Post();
  // Here the handler throws instead of returning a text. The record was posted beforehand, so the
  // exception comes out of the apply step, and the stamp of -2 is kept.
  server->Main->Refuse = [](const Variant&, const std::vector<int>&) -> AnsiString {
    throw xkv::EDatabaseError("disk full");
  };
  EXPECT_THROW(module->PostAndApply(module->cdsMain), xkv::Exception);
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-2");
  std::string log = folder.Read("Log/Alert_Class knlRadical-311_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  EXPECT_NE(log.find("disk full"), std::string::npos);
}

// ------------------------------------------------------------------ key conditions and system columns

class KeyTest : public RadicalTest {
protected:
  // One column for each kind of value the tests tell apart. The text holds a quote so that
  // escaping shows, and E is left without a value.
  void SetUp() override {
    RadicalTest::SetUp();
    ds = xkv::New<xkv::TClientDataSet>(module);
    ds->FieldDefs().Add("A", xkv::ftString, 10);
    ds->FieldDefs().Add("B", xkv::ftInteger);
    ds->FieldDefs().Add("C", xkv::ftDate);
    ds->FieldDefs().Add("D", xkv::ftFloat);
    ds->FieldDefs().Add("E", xkv::ftBytes, 2);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("A")->SetAsString("O'K");
    ds->FieldByName("B")->SetAsInteger(5);
    ds->FieldByName("C")->SetAsDateTime(xkv::EncodeDate(2024, 2, 29));
    ds->FieldByName("D")->SetAsFloat(1.5);
    ds->Post();
  }
  xkv::TClientDataSet* ds = nullptr;
};

TEST_F(KeyTest, BuildKeyConditionQuotesEverythingButNumbers) {
  struct Case {
    const char* keys;
    const char* qualified;
    const char* alias;
    const char* where;
  };
  // The text of a date field depends on the format settings, so the expected value is taken from
  // the field itself.
  AnsiString date = xkv::QuotedStr(ds->FieldByName("C")->AsString());
  // The lookup drops a prefix such as "M." from the key. A name in the qualified list replaces the
  // column name and keeps its own prefix, so X.COL1 stays as it is while COL2 gets the alias T.
  // Empty entries, as in ",", fall back to the key's own name, and an empty alias adds no prefix.
  const Case cases[] = {
      {"M.A,B", "", "T", "T.A='O''K' and T.B=5"},
      {"A,NOPE,B", "X.COL1,COL2", "T", "X.COL1='O''K' and T.COL2=5"},  // a missing field takes no column
      {"A,B", ",", "", "A='O''K' and B=5"},
      {"B,D", "", "", "B=5 and D=1.5"},
  };
  for (const Case& c : cases) {
    // Starts with old text to show that the result replaces the string and is not appended to it.
    AnsiString where = "old";
    module->BuildKeyCondition(ds, c.keys, c.qualified, c.alias, where);
    EXPECT_EQ(where, c.where) << c.keys;
  }
  AnsiString where;
  module->BuildKeyCondition(ds, "C", "", "T", where);
  EXPECT_EQ(where, "T.C=" + date);
  // Checks the expected value itself, so that the comparison above really proves that dates are
  // quoted.
  ASSERT_EQ(date.front(), '\'');
  // The string still holds the date condition, so an empty result shows that it is cleared even
  // when no key matches.
  module->BuildKeyCondition(ds, "NOPE", "", "T", where);
  EXPECT_EQ(where, "");
}

TEST_F(RadicalTest, SystemColumnsAreKnownWithoutCaseAndGetFlagsAndLabels) {
  for (const char* name : {"COMPANY", "creator", "Usr_Group", "CREATE_DATE", "MODIFIER", "MODI_DATE", "flag"})
    EXPECT_TRUE(TdmRadical::IsSystemField(name)) << name;
  EXPECT_FALSE(TdmRadical::IsSystemField("MB001"));

  Serve(std::make_shared<TFakeAppServer>());
  module->cdsMain->Open();
  // With false the FLAG column is hidden but the columns stay writable; with true they become
  // read-only. Ordinary columns such as NAME are left as they are.
  module->SetSystemFieldFlags(module->cdsMain, false);
  EXPECT_FALSE(module->cdsMain->FieldByName("FLAG")->Visible());
  EXPECT_FALSE(module->cdsMain->FieldByName("MODIFIER")->ReadOnly());
  EXPECT_TRUE(module->cdsMain->FieldByName("NAME")->Visible());
  module->SetSystemFieldFlags(module->cdsMain, true);
  EXPECT_TRUE(module->cdsMain->FieldByName("FLAG")->ReadOnly());

  // No language package has been set up yet, so the built-in labels are expected.
  module->SetSystemFieldLabels(module->cdsMain);
  EXPECT_EQ(module->cdsMain->FieldByName("CREATOR")->DisplayLabel(), "录入者");
  EXPECT_EQ(module->cdsMain->FieldByName("FLAG")->DisplayLabel(), "标识");
  EXPECT_EQ(module->cdsMain->FieldByName("CREATE_DATE")->DisplayText(), "2024/01/01 00:00:00:000");

  // The language package of the module's section names them when it has an entry.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry(folder);
  registry.WriteOrkestelKey(folder / "client/");
  folder.Write("client/OrkestelC.ini", "[CodePage]\r\nUICodePage=936\r\n[Server Information]\r\nComputerName=127.0.0.1\r\n");
  folder.Write("client/MultiLanguage/CHS/TdmRadical.Lng",
               "<?xml version=\"1.0\" encoding=\"GB2312\"?><r><sCreator Msg=\"建档人\"/></r>");
  // The package only has an entry for CREATOR, under the name sCreator. MODIFIER has none and must
  // keep its built-in label.
  module->SetSystemFieldLabels(module->cdsMain);
  EXPECT_EQ(module->cdsMain->FieldByName("CREATOR")->DisplayLabel(), "建档人");
  EXPECT_EQ(module->cdsMain->FieldByName("MODIFIER")->DisplayLabel(), "更改者");

  // Read-only system columns are still stamped.
  module->BindStamps(module->cdsMain);
  module->cdsMain->Edit();
  EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-1");
}

TEST_F(KeyTest, NullsToDefaultsFillsTextsAndNumbersWithoutValidation) {
  int validated = 0;
  struct Counter {
    int* n;
    void Validate(xkv::TField*) { ++*n; }
  } counter{&validated};
  // The counter would show any validation caused by filling in defaults. The handler has to be
  // silent during the fill and back in place afterwards, which the last check compares.
  ds->FieldByName("A")->OnValidate = xkv::Bind(&counter, &Counter::Validate);
  ds->FieldByName("B")->SetReadOnly(true);
  ds->Append();
  module->NullsToDefaults(ds);
  // Compared as a Variant because AsString would give an empty text for a Null field too. D is
  // checked with IsNull for the same reason: a Null reads as 0.
  EXPECT_EQ(ds->FieldByName("A")->Value(), Variant(""));
  EXPECT_EQ(ds->FieldByName("B")->AsInteger(), 0) << "read-only columns take their default too";
  EXPECT_TRUE(ds->FieldByName("B")->ReadOnly());
  EXPECT_FALSE(ds->FieldByName("D")->IsNull());
  // Dates have no neutral value and stay Null.
  EXPECT_TRUE(ds->FieldByName("C")->IsNull());
  EXPECT_EQ(validated, 0);
  EXPECT_TRUE(ds->FieldByName("A")->OnValidate == xkv::Bind(&counter, &Counter::Validate));
}

TEST_F(RadicalTest, ShowFilePropertiesAsksTheShellForThePropertiesVerb) {
  // The requests are recorded in a list that outlives a test, so it is emptied before counting.
  xkv::ClearShellRequests();
  module->ShowFileProperties("/opt/VORN74C.so");
  ASSERT_EQ(xkv::ShellRequests().size(), 1u);
  EXPECT_EQ(xkv::ShellRequests()[0].lpVerb, "properties");
  EXPECT_EQ(xkv::ShellRequests()[0].lpFile, "/opt/VORN74C.so");
  // The shell only carries out the properties verb when this mask is set, because the verb comes
  // from the shortcut menu handlers of the item.
  EXPECT_EQ(xkv::ShellRequests()[0].fMask, xkv::SEE_MASK_INVOKEIDLIST);
}

}  // namespace
