// The master-detail data module over a fake server: documents keyed by two fields whose lines are keyed
// by those two and a line number, each line with sub-lines. New lines' defaults, the keys brought in
// step on save, the master marked changed, the detail and sub-detail permissions, the detail sort and
// design order, the cloned cursor and the status-bar counters.
#include "framework/data/dmDouble.h"

#include <gtest/gtest.h>

#include "SingleModule.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/ui/ComCtrls.h"

using namespace fakes;
using vorn::TdmDouble;
using xkv::VarArrayOf;

namespace {

// The master-detail form as the data module sees it.
class TDoubleForm : public TSingleForm, public vorn::IDoubleDocumentForm {
public:
  explicit TDoubleForm(xkv::TComponent* owner) : TSingleForm(owner) {
    // Four empty panels are needed because the module writes its caption to panel 2 and its
    // counter to panel 3.
    Bar = new xkv::TStatusBar(this);
    for (int i = 0; i < 4; ++i) Bar->Panels()->Add();
  }
  bool CheckRequired(xkv::TDataSet*) override { return RequiredOk; }
  void ShowBodyLineInfo() override { ++LineInfoCalls; }
  xkv::TwwDBGrid* BodyGrid() override { return Grid; }
  xkv::TStatusBar* StatusBar() override { return Bar; }
  bool IsBrowsePageActive() override { return BrowsePage; }
  bool IsBodyPageVisible() override { return BodyPage; }
  AnsiString PreviousLineFields() override { return PreviousFields; }
  bool BodyTitleSortEnabled() override { return BodySort; }
#if XKV_EDITION >= 9
  void AssignBodyUserFieldValues() override { ++BodyUdfCalls; }
  int BodyUdfCalls = 0;
#endif
  AnsiString Panel(int i) const { return Bar->Panels()->Items(i)->Text(); }

  xkv::TStatusBar* Bar = nullptr;
  // No grid exists unless a test creates one, so the module also has to work with a null grid.
  xkv::TwwDBGrid* Grid = nullptr;
  bool RequiredOk = true;
  bool BrowsePage = false;
  bool BodyPage = false;
  bool BodySort = true;
  AnsiString PreviousFields;
  int LineInfoCalls = 0;
};

// Puts the system columns after the given ones and the nested data set last. DoubleRows builds its
// rows in the same order, so a change to one needs the same change in the other.
Variant Fields(std::vector<Variant> defs, const Variant& nested = Variant()) {
  Variant system = SystemColumnDefs();
  for (int i = 0; i <= system.HighBound(1); ++i) defs.push_back(system[i]);
  if (!nested.IsEmpty()) defs.push_back(nested);
  return VarArrayOf(defs);
}

// Masters [MA, MB, NAME, system, qryBody]; lines [DA, DB, LNO, ITEM, NOTE, system, SUBS]; sub-lines [SNO].
Variant DoubleDefs() {
  using xkv::PacketFieldDef;
  // The definitions are nested from the inside out: sub-lines within lines, lines within masters,
  // each as a data set column of its parent.
  Variant subs =
      PacketFieldDef("SUBS", xkv::ftDataSet, 0, false, VarArrayOf({PacketFieldDef("SNO", xkv::ftString, 4)}));
  Variant lines = Fields({PacketFieldDef("DA", xkv::ftString, 4, true), PacketFieldDef("DB", xkv::ftString, 4, true),
                          PacketFieldDef("LNO", xkv::ftString, 4, true), PacketFieldDef("ITEM", xkv::ftString, 10),
                          PacketFieldDef("NOTE", xkv::ftString, 20)},
                         subs);
  return Fields({PacketFieldDef("MA", xkv::ftString, 4, true), PacketFieldDef("MB", xkv::ftString, 4, true),
                 PacketFieldDef("NAME", xkv::ftString, 20)},
                PacketFieldDef("qryBody", xkv::ftDataSet, 0, false, lines));
}

// Master m is ["K1", "T<m>", "Name<m>"]; its lines carry line numbers from lineNumbers[m - 1] and items
// "I<l>" (l from 1); each line has one sub-line.
Variant DoubleRows(const std::vector<std::vector<const char*>>& lineNumbers) {
  auto withSystem = [](std::vector<Variant> values) {
    // Seven values for the system columns, matched to them by position alone.
    for (const Variant& v : {Variant("DEMO"), Variant("U0"), Variant("G0"), Variant("20240101"), Variant(""),
                             Variant(""), Variant(1.0)})
      values.push_back(v);
    return values;
  };
  std::vector<Variant> masters;
  for (size_t m = 0; m < lineNumbers.size(); ++m) {
    AnsiString type = "T" + xkv::IntToStr(m + 1);
    std::vector<Variant> lines;
    for (size_t l = 0; l < lineNumbers[m].size(); ++l) {
      const AnsiString item = xkv::IntToStr(l + 1);
      std::vector<Variant> line = withSystem({"K1", type, lineNumbers[m][l], "I" + item, ""});
      // The nested rows go last, as in the definitions. Every line gets the one sub-line S1, so a
      // sub-line check on any line has a record to ask about.
      line.push_back(VarArrayOf({VarArrayOf({"S1"})}));
      lines.push_back(VarArrayOf(line));
    }
    std::vector<Variant> master = withSystem({"K1", type, "Name" + xkv::IntToStr(m + 1)});
    master.push_back(VarArrayOf(lines));
    masters.push_back(VarArrayOf(master));
  }
  return VarArrayOf(masters);
}

// The fake server with the documents as pvdDouble, the record count and the base-data limits (an
// answer per call, the last one repeated).
class TDoubleServer : public TFakeAppServer {
public:
  explicit TDoubleServer(const std::vector<std::vector<const char*>>& lineNumbers) : TFakeAppServer(0, 0) {
    AddProvider("pvdDouble", std::make_unique<xkv::TMemoryProvider>(DoubleDefs(), DoubleRows(lineNumbers)));
    Method("GetRecCount", [](VariantArgs&) { return Variant(7); });
    // Without prepared answers the user has no limits. Otherwise each call takes the first answer
    // and removes it unless it is the last, so a test can let the first calls pass and refuse a
    // later one.
    Method("GetBaseLimitedRecs", [this](VariantArgs& a) -> Variant {
      LimitAreas.push_back(a[0].ToStr());
      if (Limits.empty()) return Variant::Null();
      Variant answer = Limits.front();
      if (Limits.size() > 1) Limits.erase(Limits.begin());
      return answer;
    });
    // Shares the list of areas with the method above, so a test sees the calls of both in the
    // order they came.
    Method("GetBaseLimitedValues", [this](VariantArgs& a) -> Variant {
      LimitAreas.push_back(a[0].ToStr());
      if (Values.IsEmpty()) throw xkv::EOleException("no limits today");
      return Values;
    });
  }
  std::vector<Variant> Limits;
  Variant Values = Variant::Null();  // the answer of GetBaseLimitedValues; Unassigned raises
  std::vector<AnsiString> LimitAreas;
};

// A concrete program's master-detail module: persistent master fields with the lines' data set field,
// the sub-lines as cdsSub.
class TDoubleModule : public TdmDouble {
public:
  explicit TDoubleModule(xkv::TComponent* owner) : TdmDouble(owner) {
    cdsMain->SetProviderName("pvdDouble");
    for (const char* name : {"MA", "MB"}) AddPersistentField<xkv::TStringField>(this, cdsMain, name, 4);
    AddPersistentField<xkv::TStringField>(this, cdsMain, "NAME", 20);
    AddSystemFields(this, cdsMain);
    // The lines hang on the master's data set field, so they follow the master record by
    // themselves.
    cdsBody1->SetDataSetField(AddPersistentField<xkv::TDataSetField>(this, cdsMain, "qryBody"));
    cdsSub = new xkv::TClientDataSet(this);
    cdsSub->SetName("cdsSub");
  }
  // SUBS is a column of the lines and can only be looked up once the inherited call has opened
  // them; the sub-lines are therefore linked and opened afterwards.
  bool OpenData() override {
    bool opened = TdmDouble::OpenData();
    cdsSub->SetDataSetField(static_cast<xkv::TDataSetField*>(cdsBody1->FieldByName("SUBS")));
    cdsSub->Open();
    return opened;
  }
  bool RejectDetailPost() override { return Reject; }
  void BeforeDetailChange() override { ++DetailChanges; }
  xkv::TClientDataSet* cdsSub = nullptr;
  bool Reject = false;
  int DetailChanges = 0;
};

class DoubleTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TDoubleForm>(xkv::Application());
    brokers = DemoBrokers(form, host);
    module = xkv::New<TDoubleModule>(form);
    module->Brokers = brokers;
    module->ServerDate = "20240315";
    // The server's parameters carry the table and key names for both levels. The detail key is the
    // two document keys followed by the line number, which the numbering depends on.
    brokers->ServerParams->SetText(
        "MAX_RECORD=40\r\nM11_TABLE=T1\r\nM11_KEY=MA,MB\r\nD11_TABLE=T2\r\nD11_KEY=DA,DB,LNO\r\n");
  }
  // By default the first document has two lines and the second three, so counts and next numbers
  // tell which document is being looked at. The server is replaced on every call.
  void Open(const std::vector<std::vector<const char*>>& lineNumbers = {{"0001", "0002"}, {"0001", "0002", "0003"}}) {
    server = std::make_shared<TDoubleServer>(lineNumbers);
    module->MIDAS->SetAppServer(Variant(xkv::DispatchPtr(server)));
    module->AppServer = module->MIDAS->AppServer();
    ASSERT_TRUE(module->OpenData());
  }
  AnsiString Line(const char* name) const { return module->cdsBody1->FieldByName(name)->AsString(); }
  // Reads a column in the current index order by moving the visible cursor, then returns to the
  // bookmark.
  std::vector<AnsiString> Column(const char* name) const {
    std::vector<AnsiString> values;
    xkv::TBookmark at = module->cdsBody1->GetBookmark();
    for (module->cdsBody1->First(); !module->cdsBody1->Eof(); module->cdsBody1->Next()) values.push_back(Line(name));
    module->cdsBody1->GotoBookmark(at);
    return values;
  }
  void SetMaster(const char* ma, const char* mb) {
    module->cdsMain->FieldByName("MA")->SetAsString(ma);
    module->cdsMain->FieldByName("MB")->SetAsString(mb);
  }

  FakeHost host;
  TDoubleForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TDoubleModule* module = nullptr;
  std::shared_ptr<TDoubleServer> server;
};

using Texts = std::vector<AnsiString>;

// A field validation that refuses one value.
struct TRefuser {
  AnsiString Value;
  void Validate(xkv::TField* Field) {
    if (!Value.empty() && Field->AsString() == Value) throw xkv::EDatabaseError("refused");
  }
};
constexpr const char* kTildes4 = "~~~~";

// ------------------------------------------------------------------ keys

TEST_F(DoubleTest, TheLineNumberIsTheLastDetailKeyWhileNumberingIsOn) {
  EXPECT_TRUE(module->DetailAutoKey);
  EXPECT_TRUE(module->TouchMasterOn);
  EXPECT_EQ(module->DetailAutoKeyField, "");
  Open();
  EXPECT_EQ(module->DetailKeys, "DA,DB,LNO");
  EXPECT_EQ(module->DetailAutoKeyField, "LNO");
  module->SetDetailAutoKey(false);
  EXPECT_EQ(module->DetailAutoKeyField, "");
  // The blanks after the commas must not become part of the name: MC003 is found as the last key
  // once numbering is switched on again.
  module->SetDetailKeyFields("DA, DB, MC003");
  EXPECT_EQ(module->DetailAutoKeyField, "") << "numbering is off";
  module->SetDetailAutoKey(true);
  EXPECT_EQ(module->DetailAutoKeyField, "MC003");

  // The lines' system columns are labelled on opening and shown with the master's.
  EXPECT_EQ(module->cdsBody1->FieldByName("CREATOR")->DisplayLabel(), "录入者");
  module->SetSystemFieldsState(false);
  EXPECT_FALSE(module->cdsMain->FieldByName("MODIFIER")->Visible());
  EXPECT_FALSE(module->cdsBody1->FieldByName("MODIFIER")->Visible());
}

TEST_F(DoubleTest, TheAutoKeyFieldPairsWithTheDetailKeyAtItsPosition) {
  struct Case {
    const char* Keys;
    const char* AutoKey;
    const char* DetailKeys;
    const char* Expected;
  };
  // The position of the auto key among the master keys selects the detail key: MB002 is second and
  // pairs with MC002. In the last case MB001 must be matched as a whole word, since a plain text
  // search would stop at MB0011 and give the first position.
  for (Case c : {Case{"MB001,MB002", "MB002", "MC001,MC002,MC003", "MB002,MC002"},
                 Case{"MB001,MB002", "", "MC001,MC002,MC003", ","},
                 Case{"TA001", "TA001", "TB001,TB002", "TA001,TB001"},
                 Case{"MB0011,MB001", "MB001", "MC001,MC002,MC003", "MB001,MC002"}}) {
    module->KeyFields = c.Keys;
    module->AutoKeyField = c.AutoKey;
    module->DetailKeys = c.DetailKeys;
    AnsiString name;
    module->GetAutoKeyField(name);
    EXPECT_EQ(name, c.Expected) << c.Keys << " / " << c.AutoKey;
  }
}

// ------------------------------------------------------------------ new lines

TEST_F(DoubleTest, ANewLineOfAStoredDocumentTakesItsKeysTheNextNumberMappedAndPreviousValues) {
  Open();
  // ITEM is to be copied from the previous line and NOTE from the master's NAME. The two sources
  // have different values, so a mix-up would show.
  form->PreviousFields = "ITEM";
  module->MasterDetailMap = "NAME->NOTE";
  form->Grid = new xkv::TwwDBGrid(form);
  form->Grid->SetDataSource(module->dsBody1);
  // One column is fixed and the selection is moved to 4 beforehand, so the change to column 1 can
  // only come from the new line.
  form->Grid->SetFixedCols(1);
  form->Grid->SetSelectedIndex(4);
  // The cursor is put on the second line first, which is the line whose ITEM, I2, is expected in
  // the new one.
  module->cdsBody1->Last();
  module->cdsBody1->Append();
  EXPECT_EQ(form->Grid->SelectedIndex(), 1) << "the first column that is not fixed";
  // Adding a line puts the document itself into edit state.
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  EXPECT_EQ(Line("DA"), "K1");
  EXPECT_EQ(Line("DB"), "T1");
  // The highest number, 0002, is raised by one and padded to the field's four characters again.
  EXPECT_EQ(Line("LNO"), "0003");
  EXPECT_EQ(Line("NOTE"), "Name1");
  EXPECT_EQ(Line("ITEM"), "I2");
  EXPECT_EQ(Line("CREATOR"), "U01");
  module->cdsBody1->Post();
  EXPECT_EQ(Column("LNO"), (Texts{"0001", "0002", "0003"}));
#if XKV_EDITION >= 9
  EXPECT_EQ(form->UdfRequests, (Texts{"VORN74|Z01D|ALL"}));
#endif

  // The line just posted as 0003 must be counted, so the next number is 0004.
  module->cdsBody1->Append();
  EXPECT_EQ(Line("LNO"), "0004");
  module->cdsBody1->Cancel();
}

TEST_F(DoubleTest, LinesOfANewDocumentHoldPlaceholdersUntilTheKeysAreBroughtInStep) {
  Open();
  // The new document has no key values yet, so its lines cannot take them over and hold tildes
  // instead.
  module->cdsMain->Append();
  module->cdsBody1->Append();
  EXPECT_EQ(Line("DA"), kTildes4) << "twenty tildes cut to the key's four characters";
  EXPECT_EQ(Line("DB"), kTildes4);
  EXPECT_EQ(Line("LNO"), "0001");
  module->cdsBody1->FieldByName("ITEM")->SetAsString("A");
  module->cdsBody1->Post();
  module->cdsBody1->Append();
  EXPECT_EQ(Line("LNO"), "0002");
  module->cdsBody1->Post();

  SetMaster("K9", "T9");
  // The sort on ITEM is there to be restored: SyncDetailKeys may change the order while it works,
  // but it has to give back the index, the controls and the event handlers.
  module->cdsBody1->SetIndexFieldNames("ITEM");
  module->SyncDetailKeys();
  // Both lines must be rewritten, not just the current one, otherwise the others would still hold
  // the placeholder in their key.
  EXPECT_EQ(Column("DA"), (Texts{"K9", "K9"}));
  EXPECT_EQ(Column("DB"), (Texts{"T9", "T9"}));
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "ITEM");
  EXPECT_FALSE(module->cdsBody1->ControlsDisabled());
  EXPECT_TRUE(module->cdsBody1->AfterPost) << "the lines' events are back";
  EXPECT_TRUE(module->dsBody1->OnDataChange);
}

TEST_F(DoubleTest, ALineThatCannotTakeTheDocumentsKeyStopsTheSaveAndKeepsItsPlaceholders) {
  struct Case {
    const char* Name;
    const char* MasterKeys;  // as the module knows them
    const char* RefusedValue;
  };
  // Two ways to fail: with MA as the only master key nothing supplies DB, and with both keys known
  // the line's own validation refuses T9.
  for (Case c : {Case{"a detail key no master key fills", "MA", ""},
                 Case{"a key value the line refuses", "MA,MB", "T9"}}) {
    SCOPED_TRACE(c.Name);
    module->cdsMain->Close();
    Open();
    // Set after Open, because opening takes the master keys from the server's parameters and would
    // overwrite the shorter list.
    module->SetKeyFields(c.MasterKeys);
    module->cdsMain->Append();
    for (const char* item : {"A", "B"}) {
      module->cdsBody1->Append();
      module->cdsBody1->FieldByName("ITEM")->SetAsString(item);
      module->cdsBody1->Post();
    }
    TRefuser refuser{c.RefusedValue};
    module->cdsBody1->FieldByName("DB")->OnValidate = xkv::Bind(&refuser, &TRefuser::Validate);
    SetMaster("K9", "T9");
    try {
      module->SyncDetailKeys();
      ADD_FAILURE() << "the save went on";
    } catch (const xkv::EDatabaseError& e) {
      // The message counts both lines and names a line by its number, so the user can find it.
      EXPECT_EQ(AnsiString(e.what()).substr(0, 9), "2 line(s)") << e.what();
      EXPECT_NE(AnsiString(e.what()).find("LNO=0001"), AnsiString::npos) << e.what();
    }
    // No line may keep a half-done change: DB holds the tildes in both lines, and the data set is
    // back in browse state with its events.
    EXPECT_EQ(Column("DB"), (Texts{kTildes4, kTildes4}));
    EXPECT_EQ(module->cdsBody1->State(), xkv::dsBrowse);
    EXPECT_FALSE(module->cdsBody1->ControlsDisabled());
    EXPECT_TRUE(module->cdsBody1->AfterPost);
    // The handler points to the local refuser, which ends with this pass of the loop, so it is
    // removed before anything else can touch the field.
    module->cdsBody1->FieldByName("DB")->OnValidate = {};
    module->cdsMain->Cancel();
  }
}

TEST_F(DoubleTest, ALineNumberBeyondTheFieldIsRefusedAndNoLineIsAdded) {
  Open({{"0001", "9999"}});
  // 9999 plus one has five digits and the field holds four. The append fails as a whole and leaves
  // the two stored lines in browse state, not an unfinished third.
  EXPECT_THROW(module->cdsBody1->Append(), xkv::EDatabaseError);
  EXPECT_EQ(module->cdsBody1->State(), xkv::dsBrowse);
  EXPECT_EQ(module->cdsBody1->RecordCount(), 2);
}

TEST_F(DoubleTest, APostOfALineNeedsItsRequiredFieldsAndTheProgramsConsent) {
  Open();
  module->cdsBody1->Append();
  form->RequiredOk = false;
  EXPECT_THROW(module->cdsBody1->Post(), xkv::EAbort);
  // The order of the checks matters: required fields come first, and BeforeDetailChange does not
  // run when they fail. It runs before the program's refusal, which is why the count is 1 after
  // the next attempt.
  EXPECT_EQ(module->DetailChanges, 0);
  form->RequiredOk = true;
  module->Reject = true;
  EXPECT_THROW(module->cdsBody1->Post(), xkv::EAbort);
  EXPECT_EQ(module->DetailChanges, 1);
  // A refused post leaves the line in insert state, so the same line can be posted once the
  // program agrees.
  EXPECT_EQ(module->cdsBody1->State(), xkv::dsInsert);
  module->Reject = false;
  module->cdsBody1->Post();
  EXPECT_EQ(module->cdsBody1->RecordCount(), 3);
}

// ------------------------------------------------------------------ the master follows its lines

TEST_F(DoubleTest, AChangedOrDeletedLineMarksTheDocumentChanged) {
  Open();
  module->cdsBody1->Edit();
  module->cdsBody1->FieldByName("ITEM")->SetAsString("X");
  module->cdsBody1->Post();
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  EXPECT_TRUE(module->cdsMain->Modified());
  // The master goes back to browse state, so that the state found after the delete comes from the
  // delete alone.
  module->cdsMain->Cancel();
  module->cdsBody1->Delete();
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  EXPECT_TRUE(module->cdsMain->Modified());
  module->cdsMain->Cancel();
  module->TouchMaster();
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  module->cdsMain->Cancel();
#if XKV_EDITION >= 9
  module->cdsMain->Edit();
  module->cdsMain->Post();
  EXPECT_EQ(form->BodyUdfCalls, 1) << "the lines' user fields follow a posted master";
#endif
}

// ------------------------------------------------------------------ permissions

TEST_F(DoubleTest, RefusedLinesAreReportedAndStopTheCheck) {
  struct Case {
    Variant Answer;
    const char* Message;
    const char* Text;
  };
  Open();
  brokers->ServerParams->Add("F11_KEY=T3.SNO");
  host.Messages["E 200573"] = "denied:%s";
  // With no record permitted there is no list, only message 200572. With 0001 permitted, message
  // 200573 names the other line by its padded keys joined with hyphens.
  for (const Case& c : {Case{VarArrayOf({0, VarArrayOf({})}), "200572", "E200572 "},
                        Case{VarArrayOf({1, VarArrayOf({"K1  -T1  -0001"})}), "200573",
                             "denied:\r\n\r\nK1  -T1  -0002"}}) {
    // The recorded dialogs are cleared for each case, since exactly one box is expected per check.
    xkv::DialogService().Reset();
    server->LimitAreas.clear();
    server->Limits = {c.Answer};
    EXPECT_FALSE(module->CheckModifyRights());
    EXPECT_EQ(server->LimitAreas, (Texts{"D11_"})) << "no sub-line check after a refused line check";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(host.Manager->CallsOf("GetMessage").back().Args[1].ToStr(), c.Message);
    EXPECT_NE(Boxes()[0].find(c.Text), AnsiString::npos) << Boxes()[0];
  }
}

TEST_F(DoubleTest, TheFirstRefusedSubLineStopsTheWalkAndTheCursorReturns) {
  Open({{"0001", "0002", "0003"}});
  brokers->ServerParams->Add("F11_KEY=T3.SNO");
  module->cdsBody1->Last();
  // The answers are used up in order: the line check passes, the first line's sub-lines pass and
  // the second's are refused. The third line must not be asked about.
  server->Limits = {Variant::Null(), Variant::Null(), VarArrayOf({0, VarArrayOf({})})};
  EXPECT_FALSE(module->CheckModifyRights());
  EXPECT_EQ(server->LimitAreas, (Texts{"D11_", "F11_", "F11_"}));
  EXPECT_EQ(host.Manager->CallsOf("GetMessage").back().Args[1].ToStr(), "200574");
  // The walk goes over the visible lines from the first one, but the user's place on 0003 has to
  // come back with the controls enabled.
  EXPECT_EQ(Line("LNO"), "0003");
  EXPECT_FALSE(module->cdsBody1->ControlsDisabled());

  server->LimitAreas.clear();
  server->Limits = {Variant::Null()};
  EXPECT_TRUE(module->CheckModifyRights());
  // One call for the lines and one for the sub-lines of each of the three lines.
  EXPECT_EQ(server->LimitAreas.size(), 4u);
}

TEST_F(DoubleTest, LinesOutsideTheUsersLimitsAreRefusedWhenPostedAndWhenTheDocumentIsPosted) {
  Open();
  brokers->ServerParams->Add("BaseLimited=Y");
  host.Messages["E 200573"] = "denied:%s";
  // The limits name a line field and its permitted values. I2 comes with trailing blanks and must
  // still match the I2 entered below.
  server->Values = VarArrayOf({VarArrayOf({"ITEM", VarArrayOf({"I1", "I2  "})})});
  module->cdsMain->Edit();
  module->cdsBody1->Append();
  module->cdsBody1->FieldByName("ITEM")->SetAsString("I9");
  EXPECT_THROW(module->cdsBody1->Post(), xkv::EAbort);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("denied:\r\n\r\nK1  -T1  -0003"), AnsiString::npos) << Boxes()[0];
  EXPECT_EQ(server->LimitAreas, (Texts{"D11"}));
  module->cdsBody1->FieldByName("ITEM")->SetAsString("I2");
  module->cdsBody1->Post();

  // The document's post checks every line against the limits as they are now, and stops on the first
  // refused line.
  server->Values = VarArrayOf({VarArrayOf({"ITEM", VarArrayOf({"I1"})})});
  module->cdsBody1->First();
  EXPECT_THROW(module->cdsMain->Post(), xkv::EAbort);
  EXPECT_NE(Boxes().back().find("K1  -T1  -0002\r\nK1  -T1  -0003"), AnsiString::npos) << Boxes().back();
  // The cursor was put on 0001 before the post; it now stands on the first refused line, and the
  // document stays in edit state.
  EXPECT_EQ(Line("LNO"), "0002");
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);

  // A check that cannot be made refuses; without limits nothing is asked.
  server->Values = Variant();
  EXPECT_THROW(module->cdsMain->Post(), xkv::EAbort);
  EXPECT_EQ(host.Manager->CallsOf("GetMessage").back().Args[1].ToStr(), "200572");
  brokers->ServerParams->SetValue("BaseLimited", "N");
  server->LimitAreas.clear();
  module->cdsMain->Post();
  EXPECT_TRUE(server->LimitAreas.empty());
}

TEST_F(DoubleTest, ALineOfADocumentBeingAddedIsNamedWithTheDocumentsKey) {
  Open();
  brokers->ServerParams->Add("BaseLimited=Y");
  host.Messages["E 200573"] = "denied:%s";
  server->Values = VarArrayOf({VarArrayOf({"ITEM", VarArrayOf({"I1"})})});
  module->cdsMain->Append();
  SetMaster("K2", "T9");
  module->cdsBody1->Append();
  // The line still holds tildes, which would mean nothing to the user; the message has to take K2
  // and T9 from the master instead.
  ASSERT_EQ(Line("DA"), kTildes4);
  module->cdsBody1->FieldByName("ITEM")->SetAsString("I9");
  EXPECT_THROW(module->cdsBody1->Post(), xkv::EAbort);
  EXPECT_NE(Boxes().back().find("K2  -T9  -"), AnsiString::npos) << Boxes().back();
}

// ------------------------------------------------------------------ order

TEST_F(DoubleTest, TitleClicksSortTheLinesOnlyWhileBrowsing) {
  Open();
  module->DefaultDetailIndexFields = "LNO";
  module->SortDetailByField("ITEM");
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "ITEM");
  EXPECT_EQ(module->DetailSortField, module->cdsBody1->FieldByName("ITEM"));
  // A second click on the same title turns the order round, and a third turns it back to
  // ascending.
  module->SortDetailByField("ITEM");
  EXPECT_EQ(Column("ITEM"), (Texts{"I2", "I1"}));
  EXPECT_FALSE(module->IsAscendingIndex(module->cdsBody1));
  module->SortDetailByField("ITEM");
  EXPECT_EQ(Column("ITEM"), (Texts{"I1", "I2"}));

  form->Browsing = false;
  module->SortDetailByField("NOTE");
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "ITEM") << "a title click while editing changes nothing";
  form->Browsing = true;
  // The form can switch title sorting off by itself, even while browsing; the index must again
  // stay on ITEM.
  form->BodySort = false;
  module->SortDetailByField("NOTE");
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "ITEM");
  form->BodySort = true;
  // This call drops the title sort: the default index LNO returns and the remembered sort field is
  // cleared.
  module->SortDetailByField("");
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "LNO");
  EXPECT_EQ(module->DetailSortField, nullptr);
}

TEST_F(DoubleTest, TheDesignOrderIsTheSavedIndexOrTheLineNumberAfterTheMasterKeys) {
  Open();
  module->SortDetailByField("ITEM");
  EXPECT_TRUE(module->RestoreDetailIndex());
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "LNO");
  EXPECT_EQ(module->DetailSortField, nullptr);
  // The index field is the detail key that follows as many keys as the master has. Two master keys
  // give the third detail key, LNO; with MA alone it is the second, DB.
  module->SetKeyFields("MA");
  module->RestoreDetailIndex();
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "DB") << "one master key: the second detail key";
  // A saved index is kept as a name=value text and takes precedence over the field worked out from
  // the keys.
  module->SavedDetailIndex = "IndexFieldNames=ITEM;LNO";
  module->RestoreDetailIndex();
  EXPECT_EQ(module->cdsBody1->IndexFieldNames(), "ITEM;LNO");
}

// ------------------------------------------------------------------ the cloned cursor

TEST_F(DoubleTest, WalksOverTheLinesLeaveTheVisibleLineAndFollowTheMaster) {
  Open();
  module->cdsBody1->Next();
  xkv::TField* lno = module->cdsBody1->FieldByName("LNO");
  // The line being tested must not be counted as its own duplicate, and the visible cursor stays
  // on 0002 because the search runs on the clone.
  EXPECT_FALSE(module->IsDuplicateDetailKey(lno, "DA+DB+LNO"));
  EXPECT_EQ(Line("LNO"), "0002");
  module->cdsBody1->Edit();
  // With 0001 typed into the second line all three keys equal those of the first line. The
  // comparison uses the value being edited, before any post.
  lno->SetAsString("0001");
  EXPECT_TRUE(module->IsDuplicateDetailKey(lno, "DA+DB+LNO"));
  EXPECT_EQ(module->cdsBody1->RecNo(), 2);
  module->cdsBody1->Cancel();
  // Editing the line has put the master into edit state as well, so it is cancelled before moving
  // to the next document.
  module->cdsMain->Cancel();

  module->cdsMain->Next();
  AnsiString next;
  // The second document's lines end at 0003, so 0004 shows that the clone moved with the master;
  // the visible line stays on 0001.
  module->NextLineNo(module->DetailClone, "LNO", next);
  EXPECT_EQ(next, "0004") << "the clone shows the second document's lines";
  EXPECT_EQ(Line("LNO"), "0001");
}

// ------------------------------------------------------------------ status bar

TEST_F(DoubleTest, TheStatusBarCountsDocumentsOnTheBrowsePageAndLinesBelowTheHead) {
  Open();
  form->BrowsePage = true;
  module->cdsMain->Next();
  EXPECT_EQ(form->Panel(2), "单头笔数");
  // The total of 7 is the server's record count, not the two documents that are loaded.
  EXPECT_EQ(form->Panel(3), "<2/7>");
  form->BrowsePage = false;
  module->cdsBody1->Last();
  // While the detail pages are hidden, moving in the lines must not overwrite the document
  // counter.
  EXPECT_EQ(form->Panel(3), "<2/7>") << "the detail pages are hidden";
  form->BodyPage = true;
  module->cdsBody1->Next();
  module->cdsBody1->Last();
  EXPECT_EQ(form->Panel(2), "单身笔数");
  EXPECT_EQ(form->Panel(3), "<3/3>");
  module->cdsMain->Append();
  // A document just added has no lines, so both position and total go to 0 and nothing stays from
  // the previous document.
  EXPECT_EQ(form->Panel(3), "<0/0>");
  module->cdsMain->Cancel();
}

TEST_F(DoubleTest, AReconcileErrorOfALineIsShownAsASaveError) {
  Open();
  xkv::EReconcileError error("Key violation", 2627, 0, "insert T2");
  // The handler receives the action by reference. It is expected to show the error and leave
  // raSkip as it was set here.
  xkv::TReconcileAction action = xkv::raSkip;
  module->cdsBody1ReconcileError(module->cdsBody1, &error, xkv::ukInsert, action);
  ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
  const xkv::TDialogRecord& box = xkv::DialogService().Records()[0];
  EXPECT_EQ(box.Text, "Key violation");
  EXPECT_EQ(box.Caption, "保存错误");
  EXPECT_EQ(box.Type, xkv::mtError);
  EXPECT_EQ(action, xkv::raSkip);
}

}  // namespace
