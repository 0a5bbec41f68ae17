// The data-set kernel helpers: deleting a document with its lines, reopening by condition, packets,
// the required-field list, and grid layout files.
#include "framework/data/KnlBase.h"

#include <gtest/gtest.h>

#include "TestModule.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/CodePage.h"
#include "platform/classes/IniFiles.h"
#include "support/TempFolder.h"

using namespace fakes;
using xkv::TClientDataSet;

namespace {

// The application owns the form and the form owns the module, so both are bare pointers here:
// HostTest::TearDown frees the form, and the module goes with it. That happens before the members
// are destroyed, so the recorders in handlers outlive the data sets that call them.
class KernelTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TOwnerForm>(xkv::Application());
    module = xkv::New<TTestModule>(form);
  }
  // The server and the packet size are set before the master opens, as opening fetches the first
  // packet. The default of -1 asks for every row at once.
  void Open(int masters, int lines, int packet = -1) {
    server = std::make_shared<TFakeAppServer>(masters, lines);
    module->MIDAS->SetAppServer(Variant(xkv::DispatchPtr(server)));
    module->cdsMain->SetPacketRecords(packet);
    module->cdsMain->Open();
    module->OpenLines();
  }
  // Records "Event:ID" of the master and "Event:LNO" of the lines as the events fire.
  void Record(xkv::TDataSet* ds, const char* key) {
    // The lambdas keep key and what as bare pointers, so callers must pass text that outlives the
    // events; string literals do. BeforeDelete reads the key while the row still exists, so the
    // entry names the row about to go.
    auto add = [this, key](const char* what) {
      return [this, key, what](xkv::TDataSet* d) { events.push_back(AnsiString(what) + ":" + d->FieldByName(key)->AsString()); };
    };
    // Bind gets the bare address of the recorder. Holding each one through a unique_ptr keeps that
    // address valid when the vector grows.
    handlers.push_back(std::make_unique<Recorder>(add("BeforeDelete")));
    ds->BeforeDelete = xkv::Bind(handlers.back().get(), &Recorder::Fire);
    handlers.push_back(std::make_unique<Recorder>(add("AfterScroll")));
    ds->AfterScroll = xkv::Bind(handlers.back().get(), &Recorder::Fire);
  }
  // Bind wants an object and a member function; this wraps any callable in that shape.
  struct Recorder {
    explicit Recorder(std::function<void(xkv::TDataSet*)> f) : fn(std::move(f)) {}
    void Fire(xkv::TDataSet* ds) { fn(ds); }
    std::function<void(xkv::TDataSet*)> fn;
  };

  TOwnerForm* form = nullptr;
  TTestModule* module = nullptr;
  std::shared_ptr<TFakeAppServer> server;
  std::vector<AnsiString> events;
  std::vector<std::unique_ptr<Recorder>> handlers;
};

TEST_F(KernelTest, DeletingAMasterDeletesItsLinesLastFirstAndThenItself) {
  Open(2, 3);
  Record(module->cdsMain, "ID");
  Record(module->cdsBody1, "LNO");
  events.clear();
  ASSERT_TRUE(vorn::DeleteAllRecords(module->cdsMain, true, false));
  std::vector<AnsiString> deletes;
  // Deleting also moves the cursor, so AfterScroll entries are mixed in. The rfind at position 0
  // is a starts-with test that keeps the deletions only.
  for (const AnsiString& e : events)
    if (e.rfind("BeforeDelete", 0) == 0) deletes.push_back(e);
  EXPECT_EQ(deletes, (std::vector<AnsiString>{"BeforeDelete:0003", "BeforeDelete:0002", "BeforeDelete:0001",
                                              "BeforeDelete:M1"}));
  EXPECT_EQ(module->cdsMain->RecordCount(), 1);
  EXPECT_EQ(module->cdsMain->FieldByName("ID")->AsString(), "M2");
}

TEST_F(KernelTest, SuspendedEventsStayQuietAndComeBack) {
  Open(2, 3);
  Record(module->cdsMain, "ID");
  Record(module->cdsBody1, "LNO");
  // A copy taken beforehand shows that the very same handler is put back, not just that some
  // handler is set.
  xkv::TDataSetNotifyEvent before = module->cdsBody1->BeforeDelete;
  events.clear();
  ASSERT_TRUE(vorn::DeleteAllRecords(module->cdsMain, true, true));
  // The streamed events.front() is evaluated only when the check fails, so it is not reached on an
  // empty list.
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_TRUE(module->cdsBody1->BeforeDelete == before);
  EXPECT_TRUE(module->cdsMain->AfterScroll);
  // Only the lines of the deleted master went; the remaining master keeps its own.
  EXPECT_EQ(module->cdsBody1->RecordCount(), 3);
  // A nested data set with Nested False loses its current line only; nil is no error.
  ASSERT_TRUE(vorn::DeleteAllRecords(module->cdsBody1, false, true));
  EXPECT_EQ(module->cdsBody1->RecordCount(), 2);
  EXPECT_TRUE(vorn::DeleteAllRecords(nullptr, true, true));
}

TEST_F(KernelTest, AllMeansNoConditionAndTheConditionTravelsAsWideText) {
  Open(2, 0);
  // The mixed case shows that the word is matched without regard to case. Element 0 of the request
  // carries the condition and element 1 the sort order.
  vorn::OpenWithCondition(module->cdsMain, "aLL", "ID DESC");
  const Variant& request = server->Main->Request();
  EXPECT_EQ(request[0].VarType(), xkv::varOleStr);
  EXPECT_EQ(request[0].AsString(), "");
  EXPECT_EQ(request[1].AsString(), "ID DESC");
  EXPECT_TRUE(module->cdsMain->Active());
  vorn::OpenWithCondition(module->cdsMain, "NAME = '名称'", "");
  EXPECT_EQ(server->Main->Request()[0].AsWideString(), xkv::AnsiToWide("NAME = '名称'", 936));
  EXPECT_EQ(xkv::Screen()->Cursor(), xkv::crDefault);
}

TEST_F(KernelTest, AFailedQueryIsLoggedShownAndEndsTheCallerQuietly) {
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  // The key points the program at client/ inside the temporary folder, which is where the log is
  // looked for below.
  registry.WriteOrkestelKey(folder / "client/");
  Open(2, 0);
  module->cdsMain->Close();
  module->cdsMain->SetProviderName("pvdMissing");
  // EAbort is the silent exception: it unwinds the caller without a message of its own, so the one
  // dialog record counted below is the helper's.
  EXPECT_THROW(vorn::OpenWithCondition(module->cdsMain, "ID = 'M1'", ""), xkv::EAbort);
  EXPECT_FALSE(module->cdsMain->Active());
  ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
  EXPECT_NE(xkv::DialogService().Records()[0].Text.find("pvdMissing"), AnsiString::npos);
  EXPECT_EQ(xkv::Screen()->Cursor(), xkv::crDefault);
  AnsiString log = folder.Read("client/Log/Alert_knlBase-103_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  EXPECT_NE(log.find("pvdMissing"), AnsiString::npos) << log;
}

TEST_F(KernelTest, PacketsComeAtTheEndOfTheFetchedRowsOnly) {
  Open(5, 0, 2);
  // With fetching on demand, moving past the last row would load rows by itself, and the counts
  // below would no longer show what the helpers did.
  module->cdsMain->FetchOnDemand = false;
  xkv::TDataSource* source = xkv::New<xkv::TDataSource>(module);
  source->SetDataSet(module->cdsMain);
  int stateChanges = 0;
  struct Counter {
    int* n;
    void Fire(xkv::TObject*) { ++*n; }
  } counter{&stateChanges};
  source->OnStateChange = xkv::Bind(&counter, &Counter::Fire);

  vorn::FetchNextPacketQuietly(module->cdsMain, source);  // not at the end
  EXPECT_EQ(module->cdsMain->RecordCount(), 2);
  vorn::FetchMoreOrLast(module->cdsMain);                 // to the last fetched row, nothing fetched
  EXPECT_EQ(module->cdsMain->RecordCount(), 2);
  EXPECT_EQ(module->cdsMain->FieldByName("ID")->AsString(), "M2");
  // Next cannot leave the last fetched row M2 and sets Eof. The following call therefore fetches,
  // and 2 rows become 4.
  module->cdsMain->Next();
  ASSERT_TRUE(module->cdsMain->Eof());
  vorn::FetchNextPacketQuietly(module->cdsMain, source);
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  // The fetch must leave the handler attached and the controls enabled, or the form would stop
  // following the data set.
  EXPECT_TRUE(source->OnStateChange);
  EXPECT_FALSE(module->cdsMain->ControlsDisabled());
  module->cdsMain->Last();
  module->cdsMain->Next();
  vorn::FetchMoreOrLast(module->cdsMain);                 // at the end: the next packet
  // Five rows in packets of two leave a single row for the third packet.
  EXPECT_EQ(module->cdsMain->RecordCount(), 5);
  module->cdsMain->Edit();
  vorn::FetchNextPacketQuietly(module->cdsMain, source);  // not in browse state
  EXPECT_EQ(module->cdsMain->RecordCount(), 5);
  module->cdsMain->Cancel();
}

TEST_F(KernelTest, TheRequiredFieldListIsReadForTheDataSetsOwnSection) {
  Open(1, 1);
  xkv::TField* found = nullptr;
  // Editing a nested line puts its master into edit state too, which the write to NAME needs.
  module->cdsBody1->Edit();
  module->cdsBody1->FieldByName("ITEM")->SetAsString("");
  module->cdsMain->FieldByName("NAME")->SetAsString(" ");
  EXPECT_FALSE(vorn::FirstEmptyRequiredField(module->cdsMain, "", found));
  EXPECT_FALSE(vorn::FirstEmptyRequiredField(nullptr, "cdsMain:NAME", found));
  // The cdsMain section is passed over and CDSBODY1 matches in spite of its case. MISSING is no
  // field and is skipped, LNO has a value, so ITEM is the first empty one.
  ASSERT_TRUE(vorn::FirstEmptyRequiredField(module->cdsBody1, "cdsMain:NAME;CDSBODY1:MISSING,LNO,ITEM", found));
  EXPECT_EQ(found->FieldName(), "ITEM");
  // Read-only and invisible fields are not asked for.
  module->cdsBody1->FieldByName("ITEM")->SetReadOnly(true);
  EXPECT_FALSE(vorn::FirstEmptyRequiredField(module->cdsBody1, "cdsBody1:ITEM", found));
  module->cdsMain->FieldByName("NAME")->SetVisible(false);
  EXPECT_FALSE(vorn::FirstEmptyRequiredField(module->cdsMain, "cdsMain:NAME", found));
  module->cdsMain->FieldByName("NAME")->SetVisible(true);
  // ITEM belongs to another data set's section and ID is filled. NAME holds a single blank, which
  // counts as empty.
  ASSERT_TRUE(vorn::FirstEmptyRequiredField(module->cdsMain, "cdsBody1:ITEM;cdsMain:ID,NAME", found));
  EXPECT_EQ(found->FieldName(), "NAME");
}

// ------------------------------------------------------------------ grid layout files

class LayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    registry.WriteOrkestelKey(folder / "client/");
    ds = xkv::New<TClientDataSet>(nullptr);
    ds->SetName("cdsMain");
    ds->FieldDefs().Add("A", xkv::ftString, 10);
    ds->FieldDefs().Add("B", xkv::ftFloat);
    ds->FieldDefs().Add("C", xkv::ftString, 4);
    ds->CreateDataSet();
    ds->FieldByName("A")->SetDisplayWidth(10);
    ds->FieldByName("B")->SetDisplayWidth(12);
    static_cast<xkv::TNumericField*>(ds->FieldByName("B"))->DisplayFormat = "#,##0.00";
    ds->FieldByName("C")->SetDisplayWidth(4);
  }
  // The data set was created without an owner, so the fixture has to free it.
  void TearDown() override { ds->Free(); }
  std::vector<AnsiString> Order() const {
    std::vector<AnsiString> out;
    for (xkv::TField* f : ds->FieldList()) out.push_back(f->FieldName());
    return out;
  }
  AnsiString Format() const { return static_cast<xkv::TNumericField*>(ds->FieldByName("B"))->DisplayFormat; }

  testsupport::TempFolder folder;
  // Must stay declared after folder, from which it is initialised.
  testsupport::RegistryScope registry{folder};
  TClientDataSet* ds = nullptr;
};

TEST_F(LayoutTest, SavingWritesPositionWidthAndTheFormatOfNumbers) {
  xkv::TIniFile ini(folder / "a.ugs");
  // A leftover entry: saving replaces the whole section, so OLD is gone from the expected text.
  ini.WriteString("cdsMain", "OLD", "5;5");
  vorn::SaveGridLayout(ini, ds, -1);
  // Each value is position;width, with the display format as a third part for the numeric field B.
  // The index -1 adds nothing to the section name.
  EXPECT_EQ(folder.Read("a.ugs"), "[cdsMain]\r\nA=0;10\r\nB=1;12;#,##0.00\r\nC=2;4\r\n");
  // Body data sets get the body index in their section name.
  ds->SetName("cdsBody1");
  vorn::SaveGridLayout(ini, ds, 0);
  EXPECT_TRUE(ini.SectionExists("cdsBody1_0"));
}

TEST_F(LayoutTest, LoadingRestoresOrderWidthsAndFormatsAndSkipsWhatDoesNotFit) {
  // C moves to 0 and B to 1, which leaves A last. X is no field, Z has no value and [other] is
  // another section. The second A would have set width 11, but the first one counts and its
  // position x is no number, so A keeps 10.
  folder.Write("a.ugs",
               "[cdsMain]\r\nC=0;7\r\nX=1;5\r\nA=x;9\r\nB=1;14;0.000\r\nA=2;11;#\r\nZ=\r\n[other]\r\nA=0;3\r\n");
  vorn::LoadGridLayout(xkv::TIniFile(folder / "a.ugs"), ds, -1);
  EXPECT_EQ(Order(), (std::vector<AnsiString>{"C", "B", "A"}));
  EXPECT_EQ(ds->FieldByName("C")->DisplayWidth(), 7);
  EXPECT_EQ(ds->FieldByName("B")->DisplayWidth(), 14);
  EXPECT_EQ(Format(), "0.000");
  EXPECT_EQ(ds->FieldByName("A")->DisplayWidth(), 10) << "the first of duplicate keys wins and it does not parse";

  // What the user saved comes back; a file that is no ini file loads nothing.
  xkv::TIniFile saved(folder / "b.ugs");
  vorn::SaveGridLayout(saved, ds, -1);
  // Moves A to the front, giving A, C, B, so that the load has something to restore.
  ds->FieldByName("A")->SetIndex(0);
  vorn::LoadGridLayout(saved, ds, -1);
  EXPECT_EQ(Order(), (std::vector<AnsiString>{"C", "B", "A"}));
  // The length is explicit because the text contains zero bytes; without it the string would end
  // after 8 of its 24 bytes.
  folder.Write("c.ugs", std::string("\x89PNG\r\n\x1a\n\0\0[cdsMain\0A=1;1", 24));
  vorn::LoadGridLayout(xkv::TIniFile(folder / "c.ugs"), ds, -1);
  EXPECT_EQ(Order(), (std::vector<AnsiString>{"C", "B", "A"}));
}

TEST_F(LayoutTest, TheUsersFileLiesInTheLayoutFolderAndFallsBackToTheSharedOne) {
  EXPECT_EQ(vorn::GridLayoutFileName("U01", "VORN74C"), folder / "client/c_Data/U01/VORN74C.ugs");
  folder.Write("client/OrkestelC.ini", "[Client Components]\r\nGridViewDataPath=" + folder / "layouts" + "\r\n");
  // An empty user gives the shared file, directly in the folder without a user subfolder.
  EXPECT_EQ(vorn::GridLayoutFileName("", "VORN74C"), folder / "layouts/VORN74C.ugs");

  folder.Write("layouts/VORN74C.ugs", "[cdsMain]\r\nC=0;4\r\n");
  // U01 has no file in this folder yet, so the shared one is read and C comes first.
  vorn::LoadGridLayoutFile("U01", "VORN74C", ds, -1);
  EXPECT_EQ(Order().front(), "C");
  vorn::SaveGridLayoutFile("U01", "VORN74C", ds, -1);
  // The 16 characters are the section line with its line break, 11, and C=0;4, 5.
  EXPECT_EQ(folder.Read("layouts/U01/VORN74C.ugs").substr(0, 16), "[cdsMain]\r\nC=0;4");
  folder.Write("layouts/U01/VORN74C.ugs", "[cdsMain]\r\nA=0;10\r\n");
  // The shared file still puts C first, so A in front proves that the user's own file wins.
  vorn::LoadGridLayoutFile("U01", "VORN74C", ds, -1);
  EXPECT_EQ(Order().front(), "A");
  // A data set without a name is left alone.
  ds->SetName("");
  vorn::SaveGridLayoutFile("U02", "VORN74C", ds, -1);
  EXPECT_FALSE(xkv::FileExists(folder / "layouts/U02/VORN74C.ugs"));
}

}  // namespace
