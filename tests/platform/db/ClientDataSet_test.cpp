// Client data sets against the in-memory provider: packets, the nested change log and its delta,
// reconcile errors, indexes that reposition changed rows, and clone cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DbFixture.h"
#include "platform/rtl/Exceptions.h"

namespace xkv::dbtest {
namespace {

struct FetchOnScroll {
  // What the document data modules do before scrolling: fetch the next packet at EOF.
  void BeforeScroll(TDataSet* ds) {
    // Fetches only when the cursor already stands at the end and nothing is being edited. Without
    // the Eof test each scroll would load another packet.
    if (ds->Eof() && ds->State() == dsBrowse) static_cast<TClientDataSet*>(ds)->GetNextPacket();
  }
};

TEST(ClientDataSetPacketTest, PacketsAreFetchedAtEofOnRequest) {
  DbFixture f(5, 1);
  f.master->SetPacketRecords(2);
  f.master->FetchOnDemand = false;
  f.master->Open();
  EXPECT_EQ(f.master->RecordCount(), 2);
  EXPECT_FALSE(f.master->ProviderEOF());
  f.master->Next();
  // There is no third row to move to, so this sets Eof and the cursor stays on row 2.
  f.master->Next();
  EXPECT_TRUE(f.master->Eof());
  EXPECT_EQ(f.master->RecordCount(), 2) << "no fetch without FetchOnDemand";
  // The result is the number of rows that arrived. They follow the current row, so Eof is cleared
  // while the cursor stays where it was.
  EXPECT_EQ(f.master->GetNextPacket(), 2);
  EXPECT_FALSE(f.master->Eof());
  EXPECT_EQ(f.master->RecNo(), 2);
  FetchOnScroll fetch;
  f.master->BeforeScroll = Bind(&fetch, &FetchOnScroll::BeforeScroll);
  // Eof is false when the handler runs, so nothing is fetched and the cursor ends on row 4 of the
  // 4 loaded.
  f.master->Last();
  EXPECT_TRUE(f.master->Eof());
  f.master->Next();  // at EOF: the handler fetches, then the cursor moves onto the new row
  EXPECT_EQ(f.master->RecNo(), 5);
  // The packet asked for two rows and brought only the fifth, so the provider is known to be
  // exhausted.
  EXPECT_TRUE(f.master->ProviderEOF());
  EXPECT_EQ(f.master->GetNextPacket(), 0);
}

TEST(ClientDataSetPacketTest, FetchOnDemandAndMetadataOnly) {
  DbFixture f(5, 1);
  f.master->SetPacketRecords(2);
  f.master->Open();
  // From row 1 to row 3 takes one more packet, rows 3 and 4. The fifth row stays with the provider
  // until Last needs it.
  f.master->MoveBy(2);
  EXPECT_EQ(f.master->RecNo(), 3);
  EXPECT_EQ(f.master->RecordCount(), 4);
  f.master->Last();
  EXPECT_EQ(f.master->RecordCount(), 5);
  f.master->Close();

  // A packet size of 0 brings the field definitions without any rows, and GetNextPacket then
  // fetches nothing either.
  f.master->SetPacketRecords(0);
  f.master->Open();
  EXPECT_EQ(f.master->FieldCount(), 4);
  EXPECT_TRUE(f.master->IsEmpty());
  EXPECT_EQ(f.master->GetNextPacket(), 0);
  EXPECT_THROW(f.master->SetPacketRecords(-2), EDatabaseError);
}

TEST(ClientDataSetPacketTest, DataRequestAndMissingProvider) {
  DbFixture f;
  Variant request = VarArrayOf({WideString(u"ID>1"), "ID"});
  f.master->DataRequest(request);
  // The request reaches the provider unchanged, whatever its structure.
  EXPECT_TRUE(f.provider->Request().Identical(request));
  f.master->SetProviderName("");
  try {
    f.master->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The message starts with the component's name, so the user can tell which data set failed.
    EXPECT_STREQ(e.what(), "cdsMain: Missing data provider or data packet");
  }
  EXPECT_FALSE(f.master->Active());
}

// Changes of every kind: master 1 modified with a modified line, master 2 unchanged with a new line,
// master 3 deleted with its lines, and a new master 4 with a line.
void MakeChanges(DbFixture& f) {
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("Changed");
  f.detail->Edit();
  f.detail->FieldByName("QTY")->SetAsFloat(5);
  // The detail was edited but not posted; posting the master posts its open line as well.
  f.master->Post();
  f.master->Next();
  // Appending a line puts the master into edit state without changing its own fields, so the Post
  // below is valid and master 2 itself stays unmodified.
  f.detail->Append();
  f.detail->FieldByName("LNO")->SetAsString("0003");
  f.detail->FieldByName("ITEM")->SetAsString("New");
  f.master->Post();
  f.master->Next();
  // The lines of master 3 go with it and are not counted as changes of their own.
  f.master->Delete();
  f.master->Append();
  f.master->FieldByName("ID")->SetAsInteger(4);
  f.detail->Append();
  f.detail->FieldByName("LNO")->SetAsString("0001");
  f.master->Post();
}

TEST(ClientDataSetDeltaTest, NestedChangesTravelInsideTheirMastersAndRoundTrip) {
  DbFixture f;
  f.OpenBoth();
  MakeChanges(f);
  // Master 1 and its line, the new line of master 2, the deletion of master 3, and master 4 with
  // its line make six.
  EXPECT_EQ(f.master->ChangeCount(), 6);
  // The argument is the number of errors allowed and the result the number that occurred.
  EXPECT_EQ(f.master->ApplyUpdates(0), 0);
  EXPECT_EQ(f.master->ChangeCount(), 0);

  const Variant& delta = f.provider->LastDelta();
  // Six changes make four entries, because changes to lines are nested in the entry of their
  // master.
  ASSERT_EQ(ProtocolCount(delta, "delta"), 4);
  std::vector<int> kinds;
  for (int i = 0; i < 4; ++i) kinds.push_back(delta[i][chKind].AsInteger());
  EXPECT_EQ(kinds, (std::vector<int>{ukModify, ukUnchanged, ukDelete, ukInsert}));
  const Variant& modify = delta[0];
  EXPECT_TRUE(modify[chNew][0].IsEmpty()) << "unchanged fields travel as Empty";
  EXPECT_EQ(modify[chNew][1].AsString(), "Changed");
  EXPECT_EQ(modify[chOld][1].AsString(), "M1");
  // Index 3 is the nested field: its value holds the line changes, each with its own kind, new and
  // old values.
  EXPECT_EQ(modify[chNew][3][0][chKind].AsInteger(), ukModify) << "the line's change inside its master";
  EXPECT_EQ(delta[1][chOld][0].AsInteger(), 2) << "an unchanged master carries the values to find it";
  EXPECT_EQ(delta[1][chNew][3][0][chKind].AsInteger(), ukInsert);
  EXPECT_EQ(ProtocolCount(delta[2][chNew][3], "lines"), 2) << "a deleted master takes its lines";

  f.master->Close();
  // Opening again reads from the provider, so the checks below see what was stored and not what
  // the client kept. Master 4 was never given a name, hence the empty text.
  f.OpenBoth();
  EXPECT_EQ(DbFixture::Column(f.master, "NAME"), (std::vector<AnsiString>{"Changed", "M2", ""}));
  f.master->First();
  EXPECT_EQ(DbFixture::Column(f.detail, "QTY"), (std::vector<AnsiString>{"5", "12"}));
  f.master->Next();
  EXPECT_EQ(DbFixture::Column(f.detail, "ITEM"), (std::vector<AnsiString>{"I2-1", "I2-2", "New"}));
}

TEST(ClientDataSetDeltaTest, CancelUpdatesRevertsEverythingAndMergeKeepsIt) {
  DbFixture f;
  f.OpenBoth();
  MakeChanges(f);
  f.master->CancelUpdates();
  EXPECT_EQ(f.master->ChangeCount(), 0);
  EXPECT_EQ(DbFixture::Column(f.master, "NAME"), (std::vector<AnsiString>{"M1", "M2", "M3"}));
  f.master->First();
  EXPECT_EQ(DbFixture::Column(f.detail, "QTY"), (std::vector<AnsiString>{"11", "12"}));
  f.master->Last();
  EXPECT_EQ(f.detail->RecordCount(), 2) << "the deleted master's lines are back";

  // The cursor stands on M3 now, not on the first row. The edits therefore all fall on M3, which
  // is then deleted, so masters 1 and 2 stay as they were and 4 is added.
  MakeChanges(f);
  f.master->MergeChangeLog();
  EXPECT_EQ(f.master->ChangeCount(), 0);
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"1", "2", "4"}));
}

struct ReconcileLog {
  void Master(TCustomClientDataSet* ds, EReconcileError* e, TUpdateKind kind, TReconcileAction& action) {
    // A refused rename gives, for example, "master locked 1/0 UPDATE 0 M2>B": message, code and
    // previous code, context, update kind, then old and new name.
    entries.push_back("master " + e->Message() + " " + IntToStr(e->ErrorCode()) + "/" + IntToStr(e->PreviousError()) +
                      " " + e->Context() + " " + IntToStr(kind) + " " + ds->FieldByName("NAME")->OldValue().ToStr() +
                      ">" + ds->FieldByName("NAME")->AsString());
    action = next;
  }
  // Leaves the action untouched, so whatever the data set chose beforehand applies.
  void Detail(TCustomClientDataSet* ds, EReconcileError* e, TUpdateKind, TReconcileAction&) {
    entries.push_back("detail " + e->Message() + " " + ds->FieldByName("QTY")->AsString());
  }
  std::vector<AnsiString> entries;
  TReconcileAction next = raSkip;
};

AnsiString RefuseName(const Variant& change, const AnsiString& name) {
  const Variant& values = change[chNew];
  // Unchanged fields are Empty in the delta, so the type is checked before the text is read. An
  // empty result accepts the change.
  return values[1].IsString() && values[1].AsString() == name ? AnsiString("locked") : AnsiString();
}

TEST(ClientDataSetReconcileTest, RefusedChangesStayInTheLogByDefault) {
  DbFixture f;
  f.OpenBoth();
  ReconcileLog log;
  f.master->OnReconcileError = Bind(&log, &ReconcileLog::Master);
  f.provider->Refuse = [](const Variant& change, const std::vector<int>&) { return RefuseName(change, "B"); };
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("A");
  // Moving on posts the edit of the first row, so only the second needs its own Post.
  f.master->Next();
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("B");
  f.master->Post();

  // -1 allows errors without limit, so the accepted change is stored although the other one is
  // refused.
  EXPECT_EQ(f.master->ApplyUpdates(-1), 1);
  EXPECT_EQ(log.entries, (std::vector<AnsiString>{"master locked 1/0 UPDATE 0 M2>B"}));
  EXPECT_EQ(f.master->ChangeCount(), 1) << "the refused change stays, the applied one is merged";
  // The cursor is still on the refused row, which keeps its modified status.
  EXPECT_EQ(f.master->UpdateStatus(), usModified);
  EXPECT_EQ(f.provider->Rows()[0][1].AsString(), "A");
  EXPECT_EQ(f.provider->Rows()[1][1].AsString(), "M2");

  log.entries.clear();
  log.next = raCancel;
  // The refused change is sent again, which is why the provider's last code now shows up as the
  // previous error.
  EXPECT_EQ(f.master->ApplyUpdates(-1), 1);
  EXPECT_EQ(log.entries, (std::vector<AnsiString>{"master locked 1/1 UPDATE 0 M2>B"})) << "previous error code";
  EXPECT_EQ(f.master->ChangeCount(), 0) << "raCancel reverts the change";
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "M2");
}

TEST(ClientDataSetReconcileTest, MoreErrorsThanAllowedKeepEverythingOnBothSides) {
  DbFixture f;
  f.OpenBoth();
  // The same refusal as above, but with no errors allowed and no reconcile handler.
  f.provider->Refuse = [](const Variant& change, const std::vector<int>&) { return RefuseName(change, "B"); };
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("A");
  f.master->Next();
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("B");
  f.master->Post();
  EXPECT_EQ(f.master->ApplyUpdates(0), 1);
  // One error exceeds the limit of 0, so the acceptable change to "A" is undone on the server and
  // stays in the log beside "B".
  EXPECT_EQ(f.master->ChangeCount(), 2);
  EXPECT_EQ(f.provider->Rows()[0][1].AsString(), "M1") << "the server rolled back";
}

TEST(ClientDataSetReconcileTest, AFailedLineGoesToTheDetailHandlerAndItsMasterIsMerged) {
  DbFixture f;
  f.OpenBoth();
  ReconcileLog log;
  f.master->OnReconcileError = Bind(&log, &ReconcileLog::Master);
  f.detail->OnReconcileError = Bind(&log, &ReconcileLog::Detail);
  f.provider->Refuse = [](const Variant&, const std::vector<int>& path) {
    // The length of the path tells a line's change from a master's, so only lines are refused.
    return path.size() == 3 ? AnsiString("line refused") : AnsiString();
  };
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("A");
  f.detail->Edit();
  f.detail->FieldByName("QTY")->SetAsFloat(7);
  f.master->Post();
  EXPECT_EQ(f.master->ApplyUpdates(-1), 1);
  EXPECT_EQ(log.entries, (std::vector<AnsiString>{"detail line refused 7"}));
  // Two changes were sent. The master's is merged and the line's remains, which is why the two
  // cursors differ in status below.
  EXPECT_EQ(f.master->ChangeCount(), 1);
  EXPECT_EQ(f.master->UpdateStatus(), usUnmodified);
  EXPECT_EQ(f.detail->UpdateStatus(), usModified);
}

TEST(ClientDataSetReconcileTest, ARowChangedByAnotherClientIsRefusedAndKept) {
  DbFixture f;
  f.master->Open();
  TClientDataSet* other = New<TClientDataSet>(f.owner);
  other->SetRemoteServer(f.connection);
  other->SetProviderName("pvdMain");
  // Both data sets have now read the same row, so whichever applies second works from old values.
  other->Open();
  other->Edit();
  other->FieldByName("FLAG")->SetAsInteger(1);
  other->Post();
  EXPECT_EQ(other->ApplyUpdates(0), 0);

  f.master->Edit();
  // This client changes NAME and the other one FLAG. The update is refused all the same, since the
  // row is no longer as it was read.
  f.master->FieldByName("NAME")->SetAsString("Late");
  f.master->Post();
  EXPECT_EQ(f.master->ApplyUpdates(0), 1);
  EXPECT_EQ(f.master->ChangeCount(), 1);
  EXPECT_EQ(f.provider->Rows()[0][1].AsString(), "M1");
  EXPECT_EQ(f.provider->Rows()[0][2].AsInteger(), 1);
}

TEST(ClientDataSetIndexTest, IndexesOrderRowsAndALiveIndexRepositionsAChangedRow) {
  DbFixture f(4, 1);
  f.master->Open();
  f.master->SetIndexFieldNames("NAME");
  f.master->Edit();
  f.master->FieldByName("NAME")->SetAsString("Z");
  f.master->Post();
  // The edited row was first as "M1" and sorts last as "Z".
  EXPECT_EQ(f.master->RecNo(), 4) << "the cursor moves with its row";
  EXPECT_EQ(f.master->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(DbFixture::Column(f.master, "NAME"), (std::vector<AnsiString>{"M2", "M3", "M4", "Z"}));

  f.master->IndexDefs().Add("byId", "ID", ixDescending);
  f.master->SetIndexName("byId");
  // Choosing an index by name clears the field list, since only one of the two can give the order.
  EXPECT_EQ(f.master->IndexFieldNames(), "");
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"4", "3", "2", "1"}));
  EXPECT_TRUE(f.master->FindKey({Variant(2)}));
  // In the order 4, 3, 2, 1 the key 2 stands third.
  EXPECT_EQ(f.master->RecNo(), 3);
  EXPECT_FALSE(f.master->FindKey({Variant(7)}));
  // A failed search leaves the cursor where it was.
  EXPECT_EQ(f.master->RecNo(), 3);
  f.master->FindNearest({Variant(3)});
  EXPECT_EQ(f.master->FieldByName("ID")->AsInteger(), 3);
  // Changing the definition of the index in use reorders the rows at once; options of 0 mean
  // ascending.
  f.master->IndexDefs().Update("byId", "ID", "", 0);
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"1", "2", "3", "4"}));
  try {
    f.master->SetIndexName("nope");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Index 'nope' not found");
  }
  f.master->SetIndexName("");
  // Keys are compared with the fields of the active index, so searching without one raises.
  EXPECT_THROW(f.master->FindKey({Variant(1)}), EDatabaseError);
}

TEST(ClientDataSetCloneTest, ClonesShareRecordsAndTheLogButNotThePosition) {
  DbFixture f(3, 3);
  f.OpenBoth();
  f.master->SetIndexFieldNames("ID");
  f.master->Next();
  TClientDataSet* clone = New<TClientDataSet>(f.owner);
  // With false the clone takes over the source's index along with its records.
  clone->CloneCursor(f.master, false);
  EXPECT_EQ(clone->FieldByName("ID")->AsInteger(), 2) << "starts on the source's row";
  EXPECT_EQ(clone->IndexFieldNames(), "ID");
  clone->Last();
  EXPECT_EQ(f.master->RecNo(), 2);
  clone->Edit();
  clone->FieldByName("NAME")->SetAsString("ByClone");
  clone->Post();
  // The edit was posted through the clone but counts in the master's log, because both use the
  // same one.
  EXPECT_EQ(f.master->ChangeCount(), 1);
  f.master->Last();
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "ByClone");

  TClientDataSet* lines = New<TClientDataSet>(f.owner);
  // Cloning a detail gives the lines of the current master only, here master 3.
  lines->CloneCursor(f.detail, true);
  EXPECT_EQ(DbFixture::Column(lines, "ITEM"), (std::vector<AnsiString>{"I3-1", "I3-2", "I3-3"}));
  EXPECT_EQ(f.detail->RecNo(), 1) << "walking the clone leaves the detail where it was";
  f.master->First();
  EXPECT_EQ(lines->FieldByName("ITEM")->AsString(), "I1-1") << "the clone follows the master";
  lines->Edit();
  // Editing a line through the clone puts the master into edit state, just as editing through the
  // detail would.
  EXPECT_EQ(f.master->State(), dsEdit);
  lines->FieldByName("QTY")->SetAsFloat(0);
  lines->Post();
  // The value posted by the clone is seen by the detail without a refresh.
  EXPECT_EQ(f.detail->FieldByName("QTY")->AsFloat(), 0.0);
}


// Each step changes the data set through its cursor, which keeps its rows in step without rebuilding
// them; a cursor opened afterwards builds its rows from the records, so both must agree after every
// step, in the natural order and under an index with ties (the FLAG of every record starts at 0).
struct Step {
  const char* Name;
  std::function<void(TClientDataSet*)> Apply;
  // The whole ChangeCount expected after the step, not what the step adds.
  int Changes;
};

void SetFlag(TClientDataSet* ds, int flag) {
  ds->Edit();
  ds->FieldByName("FLAG")->SetAsInteger(flag);
  ds->Post();
}

void InsertId(TClientDataSet* ds, int id, bool append) {
  // Append adds at the end, Insert before the current row, so the caller's cursor position matters
  // only for the latter.
  if (append) ds->Append();
  else ds->Insert();
  ds->FieldByName("ID")->SetAsInteger(id);
  ds->Post();
}

// The steps run in this order, each on what the last one left. Editing a row back keeps it in the
// log, so the count stays 3. Deleting a row that was read adds a change (4), while deleting an
// inserted one removes its insert (3). Seventy inserts give 73, reverting one gives 72, merging 0,
// the next edit 1 and cancelling it 0. A step added in between shifts the later counts.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps{
      {"insert before the third", [](TClientDataSet* ds) { ds->SetRecNo(3); InsertId(ds, 10, false); }, 1},
      {"append", [](TClientDataSet* ds) { InsertId(ds, 11, true); }, 2},
      {"edit moves a row under the index", [](TClientDataSet* ds) { ds->Locate("ID", 1); SetFlag(ds, 5); }, 3},
      {"edit it back", [](TClientDataSet* ds) { ds->Locate("ID", 1); SetFlag(ds, 0); }, 3},
      {"delete a read row", [](TClientDataSet* ds) { ds->Locate("ID", 2); ds->Delete(); }, 4},
      {"delete an inserted row", [](TClientDataSet* ds) { ds->Locate("ID", 11); ds->Delete(); }, 3},
      {"cancel an insert", [](TClientDataSet* ds) { ds->First(); ds->Insert(); ds->Cancel(); }, 3},
      {"seventy inserts at one place",
       [](TClientDataSet* ds) {
         ds->Locate("ID", 4);
         // Each insert goes before the row the previous one left the cursor on, so all seventy
         // pile up at the same place.
         for (int id = 100; id < 170; ++id) InsertId(ds, id, false);
       },
       73},
      {"revert one insert", [](TClientDataSet* ds) { ds->Locate("ID", 120); ds->RevertRecord(); }, 72},
      {"merge", [](TClientDataSet* ds) { ds->MergeChangeLog(); }, 0},
      {"edit after merging", [](TClientDataSet* ds) { ds->Locate("ID", 150); SetFlag(ds, -1); }, 1},
      {"cancel everything", [](TClientDataSet* ds) { ds->CancelUpdates(); }, 0},
  };
  return steps;
}

TEST(ClientDataSetStepTest, EditingKeepsTheRowsAsAFreshCursorOrdersThem) {
  for (const char* index : {"", "FLAG"}) {
    // A new fixture for each order, so that rows and change counts start over.
    DbFixture f(6, 1);
    f.master->Open();
    f.master->SetIndexFieldNames(index);
    for (const Step& step : Steps()) {
      step.Apply(f.master);
      TClientDataSet* fresh = New<TClientDataSet>(f.owner);
      // The clone takes over the index but builds its own rows, which makes it the yardstick for
      // the cursor that was edited.
      fresh->CloneCursor(f.master, false);
      EXPECT_EQ(DbFixture::Column(f.master, "ID"), DbFixture::Column(fresh, "ID")) << index << ": " << step.Name;
      EXPECT_EQ(f.master->ChangeCount(), step.Changes) << index << ": " << step.Name;
      fresh->Free();
    }
  }
}

TEST(ClientDataSetStepTest, TheLogFollowsDetailChangesThroughCancelledMasterEdits) {
  DbFixture f(3, 2);
  f.OpenBoth();
  f.detail->Append();
  f.detail->FieldByName("LNO")->SetAsString("0003");
  f.detail->Post();
  f.master->Post();
  // The master was in edit state for its line only, so the inserted line is the single change.
  EXPECT_EQ(f.master->ChangeCount(), 1);
  f.detail->Last();
  // Puts the master into edit state again, which lets Cancel below undo this deletion.
  f.detail->Delete();
  EXPECT_EQ(f.master->ChangeCount(), 0) << "deleting the inserted line undoes it";
  f.master->Cancel();
  EXPECT_EQ(f.master->ChangeCount(), 1) << "cancelling the master's edit brings the inserted line back";
  EXPECT_EQ(DbFixture::Column(f.detail, "LNO"), (std::vector<AnsiString>{"0001", "0002", "0003"}));
  f.master->Next();
  f.detail->Edit();
  f.detail->FieldByName("QTY")->SetAsFloat(0);
  f.detail->Post();
  f.master->Post();
  EXPECT_EQ(f.master->ChangeCount(), 2);
  // Master 2 has no change of its own; reverting it removes only its line's, and the insert under
  // master 1 remains.
  f.master->RevertRecord();
  EXPECT_EQ(f.master->ChangeCount(), 1) << "reverting a master reverts its lines";
  f.master->First();
  // The deletion is the second change, beside the line inserted earlier.
  f.master->Delete();
  EXPECT_EQ(f.master->ChangeCount(), 2) << "a deleted master keeps its inserted line in the log";
  f.master->MergeChangeLog();
  EXPECT_EQ(f.master->ChangeCount(), 0);
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"2", "3"}));
}


TEST(ClientDataSetStepTest, PacketsFetchedOnDemandJoinTheRowsInTheirOrder) {
  for (bool descending : {false, true}) {
    DbFixture f(7, 1);
    f.master->SetPacketRecords(2);
    // The provider delivers by rising ID, so the descending index turns each packet round.
    f.master->IndexDefs().Add("byId", "ID", descending ? ixDescending : 0);
    f.master->SetIndexName("byId");
    f.master->Open();
    std::vector<AnsiString> seen;
    // Going down, the first packet reads 2, 1. Moving on from 1 fetches 3 and 4, which sort in
    // front of it, so 1 is still the last row and the loop ends.
    for (f.master->First(); !f.master->Eof(); f.master->Next()) seen.push_back(f.master->FieldByName("ID")->AsString());
    if (descending) {
      EXPECT_EQ(seen, (std::vector<AnsiString>{"2", "1"})) << "a packet's rows come before the row read";
      EXPECT_EQ(f.master->FieldByName("ID")->AsInteger(), 1);
      // Fetches what is left, so that both runs end with all seven rows.
      f.master->Last();
    }
    EXPECT_EQ(f.master->RecordCount(), 7);
    std::vector<AnsiString> order = DbFixture::Column(f.master, "ID");
    if (!descending) {
      EXPECT_EQ(seen, order);
    }
    // Turned round so that both directions can be compared with the same list.
    if (descending) std::reverse(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<AnsiString>{"1", "2", "3", "4", "5", "6", "7"}));
  }
}

}  // namespace
}  // namespace xkv::dbtest
