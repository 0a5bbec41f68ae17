// The state machine of data sets: positions with BOF and EOF, editing, inserting and deleting with
// their events, searching, bookmarks, DisableControls, and events saved and restored by name.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

namespace xkv::dbtest {
namespace {

// The log is attached before Open so that the opening events are caught. Take empties the log, so
// each check sees only what happened since the previous one.
TEST(DataSetPositionTest, OpenNavigateAndBofEofFollowTheOriginalRules) {
  DbFixture f;
  EventLog log;
  log.Attach(f.master);
  f.master->Open();
  EXPECT_EQ(log.Take(), (std::vector<AnsiString>{"cdsMain.BeforeOpen", "cdsMain.AfterOpen", "cdsMain.AfterScroll"}));
  EXPECT_TRUE(f.master->Bof());
  EXPECT_FALSE(f.master->Eof());
  EXPECT_EQ(f.master->RecNo(), 1);
  EXPECT_EQ(f.master->RecordCount(), 3);

  f.master->Next();
  f.master->Next();
  EXPECT_EQ(f.master->RecNo(), 3);
  EXPECT_FALSE(f.master->Eof()) << "standing on the last row is not EOF";
  // Drops the scroll events of the first two moves, so the next check sees those of the third Next
  // alone.
  log.Take();
  // Eof is set by trying to go past the last row, not by reaching it. Both scroll events fire
  // although RecNo stays 3; once Eof is set, a further Next gets no further than BeforeScroll.
  f.master->Next();
  EXPECT_TRUE(f.master->Eof());
  EXPECT_EQ(f.master->RecNo(), 3);
  EXPECT_EQ(log.Take(), (std::vector<AnsiString>{"cdsMain.BeforeScroll", "cdsMain.AfterScroll"}));
  f.master->Next();
  EXPECT_EQ(log.Take(), (std::vector<AnsiString>{"cdsMain.BeforeScroll"})) << "no move at EOF";

  f.master->First();
  EXPECT_TRUE(f.master->Bof());
  f.master->Last();
  EXPECT_TRUE(f.master->Eof());
  EXPECT_FALSE(f.master->Bof());
  // MoveBy returns the distance really moved: from row 3 only two rows lie above, so -5 gives -2,
  // and running into the top sets Bof. The following MoveBy(2) lands exactly on row 3 without
  // overrunning, so neither flag is set.
  EXPECT_EQ(f.master->MoveBy(-5), -2);
  EXPECT_TRUE(f.master->Bof());
  EXPECT_EQ(f.master->MoveBy(2), 2);
  EXPECT_FALSE(f.master->Bof() || f.master->Eof());
}

TEST(DataSetPositionTest, EmptyDataSetIsAtBothEnds) {
  DbFixture f(0);
  f.master->Open();
  EXPECT_TRUE(f.master->Bof() && f.master->Eof());
  EXPECT_TRUE(f.master->IsEmpty());
  EXPECT_EQ(f.master->RecNo(), -1);
  // With no current row a field still reads as empty text, while Delete raises an error.
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "");
  // A try block is used instead of EXPECT_THROW because the message text is checked too, including
  // the data set's name as its prefix.
  try {
    f.master->Delete();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsMain: Cannot perform this operation on an empty dataset");
  }
}

TEST(DataSetEditTest, EditPostCancelAndTheChangeLog) {
  DbFixture f;
  f.master->Open();
  // The field object stays valid across Edit, Cancel and Post and reads the current row, so one
  // pointer serves the whole test.
  TField* name = f.master->FieldByName("NAME");
  try {
    name->SetAsString("X");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsMain: Dataset not in edit or insert mode");
  }
  f.master->Edit();
  EXPECT_EQ(f.master->State(), dsEdit);
  // Edit alone does not count as a modification; the first write to a field does. CheckBrowseMode
  // relies on this difference to choose between cancelling and posting.
  EXPECT_FALSE(f.master->Modified());
  name->SetAsString("X");
  EXPECT_TRUE(f.master->Modified());
  f.master->Cancel();
  EXPECT_EQ(name->AsString(), "M1");
  EXPECT_EQ(f.master->ChangeCount(), 0);

  f.master->Edit();
  name->SetAsString("X");
  f.master->Post();
  EXPECT_EQ(f.master->State(), dsBrowse);
  EXPECT_EQ(f.master->ChangeCount(), 1);
  EXPECT_EQ(f.master->UpdateStatus(), usModified);
  // After Post the row keeps both versions: OldValue gives the text as loaded and NewValue the
  // posted one. For a field that was not changed NewValue is Empty, which sets it apart from a
  // field changed to a value.
  EXPECT_EQ(name->OldValue().AsString(), "M1");
  EXPECT_EQ(name->NewValue().AsString(), "X");
  EXPECT_TRUE(f.master->FieldByName("ID")->NewValue().IsEmpty()) << "unchanged field";
  // Posting is an error in browse state, where there is no pending row to store.
  EXPECT_THROW(f.master->Post(), EDatabaseError);

  f.master->Edit();
  f.master->Next();  // CheckBrowseMode: an unmodified edit is cancelled
  EXPECT_EQ(f.master->State(), dsBrowse);
  EXPECT_EQ(f.master->ChangeCount(), 1);
}

TEST(DataSetEditTest, InsertAppendAndDeleteMoveTheCursorAsTheOriginalDoes) {
  DbFixture f;
  f.master->Open();
  f.master->Next();
  f.master->Insert();
  // A pending row has no number and is not counted until Post, so RecNo is -1 and RecordCount
  // stays 3.
  EXPECT_EQ(f.master->RecNo(), -1);
  EXPECT_EQ(f.master->RecordCount(), 3);
  f.master->FieldByName("ID")->SetAsInteger(9);
  f.master->Post();
  // Insert was called on row 2, so the posted row takes that place and pushes the old row 2 down.
  // Append puts its row at the end instead, giving 1, 9, 2, 3, 10.
  EXPECT_EQ(f.master->RecNo(), 2);
  f.master->Append();
  // Text is converted by the integer field, so "10" is stored as a number.
  f.master->FieldByName("ID")->SetAsString("10");
  f.master->Post();
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"1", "9", "2", "3", "10"}));
  EXPECT_EQ(f.master->ChangeCount(), 2);

  f.master->Last();
  f.master->Delete();  // the last row: the new last becomes current
  EXPECT_EQ(f.master->FieldByName("ID")->AsInteger(), 3);
  // Row 2 holds the inserted ID 9. Deleting it brings ID 2 up as the current row.
  f.master->SetRecNo(2);
  f.master->Delete();  // the next row becomes current
  EXPECT_EQ(f.master->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(f.master->ChangeCount(), 0) << "inserted rows deleted again leave no change";
  // ID 2 came from the provider, so its deletion has to stay in the change log, unlike that of the
  // two rows added here.
  f.master->Delete();
  EXPECT_EQ(f.master->ChangeCount(), 1);
  EXPECT_EQ(DbFixture::Column(f.master, "ID"), (std::vector<AnsiString>{"1", "3"}));
}

struct Defaults {
  // Bound to OnNewRecord, this fills the default while the new row is being set up.
  void NewRecord(TDataSet* ds) { ds->FieldByName("NAME")->SetAsString("DEF"); }
};

TEST(DataSetEditTest, EditOnEmptyInsertsAndNewRecordDefaultsLeaveItUnmodified) {
  // Created without an owner, so the test must free it itself at the end. Its structure comes from
  // FieldDefs and CreateDataSet, with no provider involved.
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
  Defaults defaults;
  ds->OnNewRecord = Bind(&defaults, &Defaults::NewRecord);
  ds->FieldDefs().Add("ID", ftInteger, 0, true);
  ds->FieldDefs().Add("NAME", ftString, 10);
  ds->CreateDataSet();
  // There is no row to edit, so Edit starts an insert. The default written by OnNewRecord does not
  // set Modified, which lets CheckBrowseMode drop the row.
  ds->Edit();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "DEF");
  EXPECT_FALSE(ds->Modified());
  ds->CheckBrowseMode();
  EXPECT_EQ(ds->RecordCount(), 0) << "an untouched new row is dropped";

  ds->Append();
  ds->FieldByName("NAME")->SetAsString("N");
  try {
    ds->Post();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'ID' must have a value");
  }
  // A failed Post leaves the row pending with its values, so filling in ID is enough to go on.
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(1);
  // The row is modified this time, so CheckBrowseMode posts it instead of dropping it.
  ds->CheckBrowseMode();
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->Free();
}

TEST(DataSetEditTest, DetailEditsPutTheMasterIntoEditAndCancelOfTheMasterUndoesThem) {
  DbFixture f;
  f.OpenBoth();
  f.detail->Edit();
  EXPECT_EQ(f.master->State(), dsEdit);
  f.detail->FieldByName("QTY")->SetAsFloat(99);
  f.detail->Post();
  EXPECT_TRUE(f.master->Modified());
  f.detail->Append();
  f.detail->FieldByName("LNO")->SetAsString("0003");
  f.detail->Post();
  EXPECT_EQ(f.master->ChangeCount(), 2) << "detail changes count in the master";
  // Cancelling the master also takes back lines that were already posted in the detail: the
  // changed quantity returns to 11 and the appended line disappears.
  f.master->Cancel();
  EXPECT_EQ(f.master->ChangeCount(), 0);
  EXPECT_EQ(DbFixture::Column(f.detail, "QTY"), (std::vector<AnsiString>{"11", "12"}));

  f.detail->Delete();
  EXPECT_EQ(f.master->State(), dsEdit);
  f.master->Post();
  EXPECT_EQ(f.master->ChangeCount(), 1);
  EXPECT_EQ(f.master->UpdateStatus(), usUnmodified) << "the master row itself did not change";
}

TEST(DataSetDetailTest, DetailFollowsTheMasterCursorAndClosesWithIt) {
  DbFixture f(3, 3);
  f.OpenBoth();
  EventLog log;
  log.Attach(f.detail);
  EXPECT_EQ(DbFixture::Column(f.detail, "ITEM"), (std::vector<AnsiString>{"I1-1", "I1-2", "I1-3"}));
  // Reading the column scrolled through the detail, so those events are discarded before the
  // master moves.
  log.Take();
  f.master->Next();
  // The detail is repositioned by its master rather than by its own navigation, hence AfterScroll
  // without BeforeScroll, and it starts on its first line.
  EXPECT_EQ(log.Take(), (std::vector<AnsiString>{"cdsBody1.AfterScroll"}));
  EXPECT_TRUE(f.detail->Bof());
  EXPECT_EQ(f.detail->FieldByName("ITEM")->AsString(), "I2-1");
  f.master->Insert();
  EXPECT_TRUE(f.detail->IsEmpty()) << "a new master has no lines";
  f.master->Cancel();
  EXPECT_EQ(f.detail->FieldByName("ITEM")->AsString(), "I2-1");
  f.master->Close();
  EXPECT_FALSE(f.detail->Active());
}

TEST(DataSetSearchTest, LocateLookupAndBookmarks) {
  DbFixture f;
  f.master->Open();
  EXPECT_TRUE(f.master->Locate("NAME", "m2", loCaseInsensitive));
  EXPECT_EQ(f.master->RecNo(), 2);
  // Without loCaseInsensitive "m2" does not match "M2", and a failed search leaves the cursor
  // where it was.
  EXPECT_FALSE(f.master->Locate("NAME", "m2", 0));
  EXPECT_EQ(f.master->RecNo(), 2);
  // Several fields are separated by semicolons, with their values in an array in the same order.
  EXPECT_TRUE(f.master->Locate("ID;NAME", VarArrayOf({3, "M3"})));
  EXPECT_EQ(f.master->RecNo(), 3);
  // "M" is a prefix of all three names. The result is row 1 although the cursor stood on row 3, so
  // the search runs from the first row.
  EXPECT_TRUE(f.master->Locate("NAME", "M", loPartialKey));
  EXPECT_EQ(f.master->RecNo(), 1);
  EXPECT_EQ(f.master->Lookup("ID", 2, "NAME").AsString(), "M2");
  EXPECT_EQ(f.master->RecNo(), 1) << "Lookup does not move";
  // No match gives Null, whereas an unknown field name raises an error.
  EXPECT_TRUE(f.master->Lookup("ID", 7, "NAME").IsNull());
  EXPECT_THROW(f.master->Locate("NOPE", 1), EDatabaseError);

  f.master->Next();
  TBookmark mark = f.master->GetBookmark();
  f.master->Last();
  f.master->GotoBookmark(mark);
  EXPECT_EQ(f.master->RecNo(), 2);
  f.master->Delete();
  // The bookmark belongs to the record, not to its position: another record is now at row 2, yet
  // the mark is no longer valid.
  EXPECT_FALSE(f.master->BookmarkValid(mark));
  try {
    f.master->GotoBookmark(mark);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "cdsMain: Record not found");
  }
}

struct ChangeCounter {
  void DataChange(TObject*, TField*) { ++count; }
  void StateChange(TObject*) { ++states; }
  int count = 0;
  int states = 0;
};

TEST(DataSetControlsTest, DisableControlsNestsAndEnableSendsOneChange) {
  DbFixture f;
  TDataSource* source = New<TDataSource>(f.owner);
  ChangeCounter counter;
  source->OnDataChange = Bind(&counter, &ChangeCounter::DataChange);
  source->OnStateChange = Bind(&counter, &ChangeCounter::StateChange);
  source->SetDataSet(f.master);
  f.master->Open();
  EXPECT_EQ(counter.states, 1);
  // Opening may have sent data changes of its own, so counting starts afresh here.
  counter.count = 0;
  f.master->DisableControls();
  f.master->DisableControls();
  f.master->Next();
  f.master->Edit();
  f.master->Cancel();
  // Two disables need two enables. The first one only lowers the nesting, so nothing is sent yet;
  // the second sends one data change for the move, the edit and the cancel together.
  f.master->EnableControls();
  EXPECT_TRUE(f.master->ControlsDisabled());
  EXPECT_EQ(counter.count, 0);
  f.master->EnableControls();
  EXPECT_FALSE(f.master->ControlsDisabled());
  EXPECT_EQ(counter.count, 1);
  f.master->Next();
  EXPECT_EQ(counter.count, 2);
}

struct Handlers : TComponent {
  Handlers() : TComponent(nullptr) {}
  void Scrolled(TDataSet*) { ++scrolls; }
  // The flag tells whether text is wanted for showing or for editing; DisplayText passes true and
  // Text passes false.
  void NameText(TField*, AnsiString& text, bool display) { text = display ? "<shown>" : "<edited>"; }
  int scrolls = 0;
};

TEST(DataSetEventsTest, EventsAreSavedClearedAndRestoredByName) {
  DbFixture f;
  Handlers h;
  f.master->AfterScroll = Bind(&h, &Handlers::Scrolled);
  f.master->Open();
  // The event is read by its published name as an untyped TMethod. FromMethod turns it back into a
  // typed event, which compares equal to a fresh binding of the same object and method.
  TMethod saved = GetMethodProp(f.master, "AfterScroll");
  EXPECT_TRUE(TEvent<TDataSet*>::FromMethod(saved) == Bind(&h, &Handlers::Scrolled));
  // An empty TMethod unhooks the handler. The counter is then reset because Open has already fired
  // AfterScroll.
  SetMethodProp(f.master, "AfterScroll", TMethod());
  h.scrolls = 0;
  f.master->Next();
  EXPECT_EQ(h.scrolls, 0);
  SetMethodProp(f.master, "AfterScroll", saved);
  f.master->Next();
  EXPECT_EQ(h.scrolls, 1);
  EXPECT_TRUE(f.master->AfterScroll == Bind(&h, &Handlers::Scrolled));

  TField* name = f.master->FieldByName("NAME");
  // This event has a different signature from the data set events, so the method is wrapped in its
  // own event type before being stored by name.
  SetMethodProp(name, "OnGetText", TFieldGetTextEvent(&h, &Handlers::NameText).Method());
  EXPECT_EQ(name->DisplayText(), "<shown>");
  EXPECT_EQ(name->Text(), "<edited>");
  EXPECT_TRUE(IsPublishedProp(f.master, "OnReconcileError"));
  EXPECT_TRUE(IsPublishedProp(name, "OnValidate"));
}

}  // namespace
}  // namespace xkv::dbtest
