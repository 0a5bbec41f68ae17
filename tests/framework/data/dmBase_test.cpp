// The base data module: opening by the server's parameters, the select texts of the query dialog, the
// master's events and the data-permission check against the server's base-data limits.
#include "framework/data/dmBase.h"

#include <gtest/gtest.h>

#include "TestModule.h"
#include "support/TempFolder.h"

using namespace fakes;
using vorn::TdmBase;
using xkv::VarArrayOf;

namespace {

// A document form as the base data module sees it.
class TDocForm : public TOwnerForm, public vorn::IDocumentForm {
public:
  explicit TDocForm(xkv::TComponent* owner) : TOwnerForm(owner) {}
  bool IsModifying() override { return Modifying; }
  // The call is counted before the exception, so a test can tell that the method was reached
  // although the module swallows the error.
  void ApplyRecordRights(xkv::TDataSet*) override {
    ++RightsCalls;
    if (RightsRaise) throw xkv::EOleException("rights failed");
  }
  bool CheckRequired(xkv::TDataSet*) override { return RequiredOk; }
  bool Modifying = false;
  bool RequiredOk = true;
  bool RightsRaise = false;
  int RightsCalls = 0;
};

// The fake server with the record count, the base-data limits and, when asked, the colour provider.
class TBaseServer : public TFakeAppServer {
public:
  // Leaving out pvdColor lets a test watch the colour data set fail to open. When present, the
  // provider has a single ID column and no rows, which is enough to open it.
  TBaseServer(int masters, int lines, bool colors) : TFakeAppServer(masters, lines) {
    if (colors)
      AddProvider("pvdColor", std::make_unique<xkv::TMemoryProvider>(
                                  VarArrayOf({xkv::PacketFieldDef("ID", xkv::ftString, 4)}), VarArrayOf({})));
    Method("GetRecCount", [this](VariantArgs&) { return Variant(RecCount); });
    Method("GetBaseLimitedRecs", [this](VariantArgs& a) -> Variant {
      // The arguments are recorded before the failure is raised. A test can therefore check what
      // was asked whether or not an answer came.
      LimitCalls.push_back({a[0].ToStr(), a[1].ToStr(), a[2].AsInteger()});
      if (LimitsFail) throw xkv::EOleException("limits failed");
      return Limits;
    });
  }
  struct LimitCall {
    AnsiString Area, Where;
    int Rows;
  };
  int RecCount = 7;
  // The answer is Null for a user without limits, or an array of the number of permitted records
  // and the list of their keys.
  Variant Limits;
  bool LimitsFail = false;
  std::vector<LimitCall> LimitCalls;
};

class TBaseModule : public TdmBase {
public:
  explicit TBaseModule(xkv::TComponent* owner) : TdmBase(owner) {
    cdsMain->SetProviderName("pvdMain");
    // The lines' data set is only created here. It is linked in OpenLines, because its data set
    // field LINES is looked up in cdsMain and must exist by then.
    cdsBody1 = new xkv::TClientDataSet(this);
    cdsBody1->SetName("cdsBody1");
  }
  void InitNewRecord() override { ++NewRecords; }
  void OpenLines() {
    cdsBody1->SetDataSetField(static_cast<xkv::TDataSetField*>(cdsMain->FieldByName("LINES")));
    cdsBody1->Open();
  }
  xkv::TClientDataSet* cdsBody1 = nullptr;
  int NewRecords = 0;
};

class BaseTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TDocForm>(xkv::Application());
    brokers = DemoBrokers(form, host);
    module = xkv::New<TBaseModule>(form);
    module->Brokers = brokers;
    module->ServerDate = "20240315";
  }
  // Each call makes a new server, so the recorded calls start empty again. The connection gets the
  // server first and the module then takes its AppServer from the connection; both must be in
  // place before OpenData.
  void Serve(int masters = 3, int lines = 2, bool colors = true) {
    server = std::make_shared<TBaseServer>(masters, lines, colors);
    module->MIDAS->SetAppServer(Variant(xkv::DispatchPtr(server)));
    module->AppServer = module->MIDAS->AppServer();
  }
  void Params(const AnsiString& lines) { brokers->ServerParams->SetText(lines); }
  AnsiString Id() const { return module->cdsMain->FieldByName("ID")->AsString(); }

  FakeHost host;
  TDocForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TBaseModule* module = nullptr;
  std::shared_ptr<TBaseServer> server;
};

TEST_F(BaseTest, PacketsTakeTheServersMaxRecordWithinOneToForty) {
  struct Case {
    const char* Line;
    int Packet;
  };
  // A value above 40 is cut to 40, and text that is no number or a negative value also gives 40. A
  // value in range, such as 25, is used as it stands.
  for (Case c : {Case{"MAX_RECORD=100", 40}, Case{"MAX_RECORD=25", 25}, Case{"", 40}, Case{"MAX_RECORD=abc", 40},
                 Case{"MAX_RECORD=-5", 40}}) {
    // Fifty masters are more than the largest packet, so the record count after opening equals the
    // packet size and shows that it really took effect.
    Serve(50, 0);
    Params(c.Line);
    // The data set is still open from the previous case; it is closed so that it opens again with
    // the new packet size. The colour data set is closed at the end of the loop for the same
    // reason.
    module->cdsMain->Close();
    ASSERT_TRUE(module->OpenData()) << c.Line;
    EXPECT_EQ(module->cdsMain->PacketRecords(), c.Packet) << c.Line;
    EXPECT_EQ(module->cdsMain->RecordCount(), c.Packet) << c.Line;
#if XKV_EDITION >= 9
    EXPECT_EQ(module->cdsMainColor->PacketRecords(), c.Packet) << c.Line;
    module->cdsMainColor->Close();
#endif
  }
}

TEST_F(BaseTest, OpeningTakesTheMasterTableKeysAndSelectsFromTheServer) {
  Serve();
  // The master select is supplied but must be ignored while SYS150 is not switched on; the second
  // opening uses the same parameters with the setting changed to Yes.
  Params("M11_TABLE=VORMB\r\nM11_KEY=ID\r\nM11_SELECT=select a.*, a.MB006 as X, b.MA003 from T1 a\r\n"
         "D11_SELECT=select a.*, b.ME002 as DeptName from T1 a left join T2 b on b.ME001 = a.MC003 where a.MC001 = 1");
  ASSERT_TRUE(module->OpenData());
  EXPECT_EQ(module->MasterTable, "VORMB");
  EXPECT_EQ(module->KeyFields, "ID");
  EXPECT_EQ(module->MasterSelect, "") << "SYS150 is not Y";
  EXPECT_EQ(module->ServerRecordCount, 7);
  EXPECT_EQ(module->cdsMain->FieldByName("CREATOR")->DisplayLabel(), "录入者");
  EXPECT_TRUE(module->cdsMain->AfterOpen);

  brokers->SetSysInfoValue("SYS150", "Yes");
  module->cdsMain->Close();
#if XKV_EDITION >= 9
  module->cdsMainColor->Close();
#endif
  module->SetKeyFields("id");
  ASSERT_TRUE(module->OpenData());
  EXPECT_EQ(module->KeyFields, "ID") << "the same list in other letters keeps the old text";
  // The leading a.* is dropped, the word "as" is removed and the rest is put in capitals, so
  // "a.MB006 as X, b.MA003" becomes "A.MB006 X, B.MA003".
  EXPECT_EQ(module->MasterSelect, "A.MB006 X, B.MA003");
  EXPECT_EQ(module->DetailColumns, " B.ME002 DEPTNAME");
  // The join text starts at the first join and ends before the where clause. Unlike the columns it
  // keeps its own letters.
  EXPECT_EQ(module->DetailJoin, " left join T2 b on b.ME001 = a.MC003 ");
  // A select list of one column has nothing to add.
  module->SetMasterSelect("select a.* from T1 a");
  EXPECT_EQ(module->MasterSelect, "");
}

TEST_F(BaseTest, TheDetailSelectIsSplitAtTheOuterFromAndTheFirstJoin) {
  struct Case {
    const char* Select;
    const char* Columns;
    const char* Join;
  };
  // In the first case the select list holds a subquery with its own "from"; the split must skip it
  // and use the one outside the brackets. The others cover a where clause without a join, a join
  // without additional columns, and text that is no select, which leaves both parts empty.
  for (Case c : {Case{"select a.*, (select max(x) from T9) as M from T1 a inner join T3 c on c.K = a.K "
                      "left join T2 b on b.K = a.K",
                      " (SELECT MAX(X) FROM T9) M", " inner join T3 c on c.K = a.K left join T2 b on b.K = a.K"},
                 Case{"select a.*, a.X from T1 a where a.Y = 1", " A.X", ""},
                 Case{"select a.* from T1 a right join T2 b on b.K = a.K", "", " right join T2 b on b.K = a.K"},
                 Case{"no select at all", "", ""}}) {
    module->SetDetailSelect(c.Select);
    EXPECT_EQ(module->DetailColumns, c.Columns) << c.Select;
    EXPECT_EQ(module->DetailJoin, c.Join) << c.Select;
  }
}

#if XKV_EDITION >= 9
TEST_F(BaseTest, AColourDataSetThatDoesNotOpenStaysClosedAndQuiet) {
  // The server is built without pvdColor, so the colour data set cannot open. The master must
  // still open, and a further OpenClientDataSets must not raise either.
  Serve(3, 2, false);
  ASSERT_TRUE(module->OpenData());
  EXPECT_FALSE(module->cdsMainColor->Active());
  EXPECT_NO_THROW(module->OpenClientDataSets());
  EXPECT_FALSE(module->cdsMainColor->Active());
}
#endif

TEST_F(BaseTest, NewRecordsAreStampedThenInitialisedThenFilled) {
  Serve();
  ASSERT_TRUE(module->OpenData());
  // Append alone triggers the whole sequence: the stamp with FLAG and CREATOR, the call of
  // InitNewRecord, and the filling of what is left.
  module->cdsMain->Append();
  EXPECT_EQ(module->NewRecords, 1);
  EXPECT_EQ(module->cdsMain->FieldByName("FLAG")->AsString(), "-1");
  EXPECT_EQ(module->cdsMain->FieldByName("CREATOR")->AsString(), "U01");
  EXPECT_EQ(module->cdsMain->FieldByName("NAME")->AsString(), "");
  // An untouched text field ends up as an empty string and not as null, which the text comparison
  // above could not tell apart.
  EXPECT_FALSE(module->cdsMain->FieldByName("NAME")->IsNull());
  module->cdsMain->Cancel();
}

TEST_F(BaseTest, EditsAreStampedOnlyWhileTheFormModifies) {
  Serve();
  ASSERT_TRUE(module->OpenData());
  // The form is not modifying yet, so this edit must leave MODIFIER empty. The same edit after the
  // switch stamps the user and sets FLAG to -1.
  module->cdsMain->Edit();
  EXPECT_EQ(module->cdsMain->FieldByName("MODIFIER")->AsString(), "");
  module->cdsMain->Cancel();
  form->Modifying = true;
  module->cdsMain->Edit();
  EXPECT_EQ(module->cdsMain->FieldByName("MODIFIER")->AsString(), "U01");
  EXPECT_EQ(module->cdsMain->FieldByName("FLAG")->AsString(), "-1");
  module->cdsMain->Cancel();
}

TEST_F(BaseTest, APostWithoutItsRequiredFieldsDoesNotHappen) {
  Serve();
  ASSERT_TRUE(module->OpenData());
  module->cdsMain->Edit();
  module->cdsMain->FieldByName("NAME")->SetAsString("changed");
  form->RequiredOk = false;
  // The refusal is a silent EAbort and the record stays in edit state with its changes, so the
  // second Post succeeds without typing the name again.
  EXPECT_THROW(module->cdsMain->Post(), xkv::EAbort);
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  form->RequiredOk = true;
  module->cdsMain->Post();
  EXPECT_EQ(module->cdsMain->FieldByName("NAME")->AsString(), "changed");
}

TEST_F(BaseTest, ScrollingAppliesRecordRightsAndFetchesPastTheLastRecord) {
  Serve(5, 0);
  // Packets of two over five masters: the first holds M1 and M2, the next M3 and M4, and M5
  // remains on the server for the last step.
  Params("MAX_RECORD=2");
  ASSERT_TRUE(module->OpenData());
  form->RightsRaise = true;
  module->cdsMain->Next();
  EXPECT_EQ(Id(), "M2");
  EXPECT_GT(form->RightsCalls, 0) << "the form's error is swallowed";
  // This step only reaches the end of the loaded records and sets Eof; the count is still 2. The
  // fetch happens on the next attempt to move on.
  module->cdsMain->Next();
  ASSERT_TRUE(module->cdsMain->Eof());
  EXPECT_EQ(module->cdsMain->RecordCount(), 2);
  module->cdsMain->Next();  // past the end: the next packet comes and the cursor moves on
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  EXPECT_EQ(Id(), "M3");
  // With fetching switched off, moving past the end leaves the count at 4 although the server
  // still holds M5.
  module->FetchOnScroll = false;
  module->cdsMain->Last();
  module->cdsMain->Next();
  module->cdsMain->Next();
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
}

// ------------------------------------------------------------------ data permission

class PermissionTest : public BaseTest {
protected:
  void SetUp() override {
    BaseTest::SetUp();
    Serve(6, 2);
    // The keys are given in different forms on purpose, with and without a table name in front.
    // The check must use the name as given in the where text and still find the field in the data
    // set.
    Params("H11_TABLE=VORMH\r\nH11_KEY=VORMH.ID\r\nD11_TABLE=VORMC\r\nD11_KEY=ID,LNO\r\nF11_KEY=VORMF.LNO");
    ASSERT_TRUE(module->OpenData());
    // These parameters have no M11_KEY, so the master's key is set by hand.
    module->SetKeyFields("ID");
    module->OpenLines();
  }
};

TEST_F(PermissionTest, AnEmptyDataSetAsksNothing) {
  // A starting value that is not empty shows that the check clears the list itself.
  AnsiString denied = "x";
  module->cdsBody1->Close();
  EXPECT_TRUE(module->CheckDataPermission(module->cdsBody1, "D11", denied));
  EXPECT_TRUE(module->CheckDataPermission(nullptr, "D11", denied));
  EXPECT_EQ(denied, "");
  EXPECT_TRUE(server->LimitCalls.empty());
}

TEST_F(PermissionTest, TheServersAnswerDecides) {
  AnsiString denied;
  server->Limits = Variant::Null();
  EXPECT_TRUE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  ASSERT_EQ(server->LimitCalls.size(), 1u);
  // The area may be passed with or without its underscore; the server gets H11_ for H11, and the
  // call below with H11_ is accepted too.
  EXPECT_EQ(server->LimitCalls[0].Area, "H11_");
  EXPECT_EQ(server->LimitCalls[0].Where, "VORMH.ID='M1'");
  // The server is also told how many records are loaded, here the six masters.
  EXPECT_EQ(server->LimitCalls[0].Rows, 6);

  // A count of 0 refuses everything and is reported as ALL in place of single keys. A count equal
  // to the six loaded records grants everything, even though the key list is empty.
  server->Limits = VarArrayOf({0, VarArrayOf({})});
  EXPECT_FALSE(module->CheckDataPermission(module->cdsMain, "H11_", denied));
  EXPECT_EQ(denied, "ALL");
  server->Limits = VarArrayOf({6, VarArrayOf({})});
  EXPECT_TRUE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  EXPECT_EQ(denied, "");

  // Sub-detail areas take the key of the current line.
  server->Limits = Variant::Null();
  // Moving to the second line makes the condition differ from the first line's, so 0002 proves
  // that the current line was used.
  module->cdsBody1->Next();
  module->CheckDataPermission(module->cdsBody1, "F11", denied);
  EXPECT_EQ(server->LimitCalls.back().Where, "VORMF.LNO='0002'");
}

TEST_F(PermissionTest, DeniedRecordsAreListedUpToFourAndTheCursorStandsOnTheFirst) {
  AnsiString denied;
  // The cursor starts on M6, so standing on M2 afterwards can only come from the check.
  module->cdsMain->Last();
  // The permitted keys come padded to the field's four characters and are matched in that form. Of
  // six masters M2, M4, M5 and M6 remain refused, and after the fourth key the list closes with
  // dots.
  server->Limits = VarArrayOf({2, VarArrayOf({"M1  ", "M3  "})});
  EXPECT_FALSE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  EXPECT_EQ(denied, "M2  ;M4  ;M5  ;M6  ;...");
  EXPECT_EQ(Id(), "M2");
  EXPECT_FALSE(module->cdsMain->ControlsDisabled());

  // Two key fields: each value padded to its field's size, joined by a hyphen.
  Params("H11_KEY=T.ID,NAME");
  // ID has size 4 and NAME size 20, so "M1" gets two blanks and "Name1" fifteen. The helper's
  // fixed padding holds for one-digit numbers only.
  auto key = [](int m) { return "M" + xkv::IntToStr(m) + "  -Name" + xkv::IntToStr(m) + AnsiString(15, ' '); };
  server->Limits = VarArrayOf({1, VarArrayOf({key(1)})});
  module->cdsMain->First();
  EXPECT_FALSE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  EXPECT_EQ(denied, key(2) + ";" + key(3) + ";" + key(4) + ";" + key(5) + ";...");
}

TEST_F(PermissionTest, ACheckThatFailsGrantsNothing) {
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  // The client folder in the registry is pointed at a temporary folder, so the alert log of the
  // failing check is written there and can be read back.
  registry.WriteOrkestelKey(folder / "client/");
  AnsiString denied;
  server->LimitsFail = true;
  EXPECT_FALSE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  EXPECT_EQ(denied, "ALL");
  AnsiString log = folder.Read("client/Log/Alert_VORN74_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  EXPECT_NE(log.find("BaseCD-876(对单身或子单身加基础数据权限时出错):limits failed"), AnsiString::npos) << log;

  // An answer that cannot be read refuses too.
  server->LimitsFail = false;
  // The count is text that is no number. The check must treat this like a failed call and refuse,
  // since letting it pass would grant rights nobody confirmed.
  server->Limits = VarArrayOf({"many", VarArrayOf({})});
  EXPECT_FALSE(module->CheckDataPermission(module->cdsMain, "H11", denied));
  EXPECT_EQ(denied, "ALL");
}

TEST_F(BaseTest, DestroyingTheModuleClosesItsDataSets) {
  Serve();
  ASSERT_TRUE(module->OpenData());
  // The cache gets an entry and the decimals get a group, so that the destroy handler has
  // something to release. The handler is called directly, which keeps the module alive for the
  // checks that follow.
  module->CurrencyCache->AddObject("USD", xkv::New<vorn::TCurrencySetting>());
  module->AddDecimalGroup(2, "QTY", 4);
  module->DataModuleDestroy(module);
  EXPECT_FALSE(module->cdsMain->Active());
  EXPECT_EQ(module->CurrencyCache->Count(), 0);
  EXPECT_FALSE(module->MIDAS->Connected());
  EXPECT_FALSE(module->IsLocalServer());
  // The server counts as local once the connection's address is the loopback address.
  module->MIDAS->Address = "127.0.0.1";
  EXPECT_TRUE(module->IsLocalServer());
}

}  // namespace
