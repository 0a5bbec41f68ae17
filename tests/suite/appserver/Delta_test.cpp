// Deltas of pvdMain: documents with lines round-trip to SQLite, FLAG conflicts between two clients,
// rights checked again on the server, stamped columns, numbering and the MaxErrors rule.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Exceptions.h"
#include "suite/appserver/DeltaResolver.h"
#include "suite/appserver/SqlDatabase.h"
#include "tests/suite/appserver/DocumentDeltas.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// These tests drive the server with hand-built delta packets and check the answer, then often the
// tables by a direct query. In a DeltaTest a client calls Read, which fills packet_, fields_ and
// lines_; Document, Line and EditRemark take rows and layouts from these, so Read comes first and
// a later Read by another client replaces them. A stale client is played by keeping a row in a
// local variable while someone else saves. Errors applies a delta and leaves the number of
// refusals in errorCount_.
class DeltaTest : public ServerTest {
protected:
  // The packet of every document of the client, and its field definitions.
  Variant Read(TServerClient& c) {
    packet_ = c.Open("pvdMain");
    fields_ = Fields(packet_);
    // The layout of the lines is nested in the definition of qryBody, so fields_ has to be set
    // first.
    lines_ = xkv::ProtocolPart(fields_, FieldIndex(fields_, "qryBody"), "f")[xkv::fdNested];
    return packet_;
  }
  // Searches the packet of the last Read. After a save it still answers the old row, so a test
  // that needs the new FLAG must call Read again.
  Variant Document(const AnsiString& type) { return FindRow(packet_, "MB002", type); }
  // Finds a line by its department in MC003. A miss is recorded as a failure without stopping the
  // test, and the caller goes on with an empty Variant.
  Variant Line(const Variant& document, const AnsiString& department) {
    const Variant& lines = ValueOf(document, fields_, "qryBody");
    for (int i = 0; i < xkv::ProtocolCount(lines, "lines"); ++i)
      if (ValueOf(lines[i], lines_, "MC003").AsString() == department) return lines[i];
    ADD_FAILURE() << "no line " << department;
    return Variant();
  }
  // A modify of a document's MB019 with the FLAG step the client makes before it applies.
  Variant EditRemark(const Variant& document, const AnsiString& remark, const Variant& nested = Variant()) {
    // The old values carry FLAG as read and the new ones carry it plus one: 5101 is read with 3
    // and sent with 4. There is no wrap here, so a row at 999 needs its delta built by hand.
    double flag = ValueOf(document, fields_, "FLAG").AsDouble();
    return xkv::DeltaChange(xkv::ukModify, OldValues(document, fields_),
                            Values(fields_, {{"MB019", remark}, {"FLAG", flag + 1}, {"qryBody", nested}}));
  }
  // With the default maxErrors of 0 a single refused change undoes the whole delta.
  Variant Errors(TServerClient& c, const Variant& delta, int maxErrors = 0) {
    Variant errors = c.Apply("pvdMain", delta, maxErrors, errorCount_);
    return errors;
  }
  // Reads the first error, so there must be one. In the ASSERT lines it is streamed as the
  // message, which gtest evaluates only when the assertion fails.
  AnsiString FirstError(const Variant& errors) { return errors[0][xkv::erMessage].AsString(); }
  int FirstCode(const Variant& errors) { return errors[0][xkv::erCode].AsInteger(); }

  Variant packet_, fields_, lines_;
  // Starts at -1, so a check made before an apply cannot pass as "no errors".
  int errorCount_ = -1;
};

}  // namespace

TEST_F(DeltaTest, ADocumentWithLinesRoundTrips) {
  TServerClient c = Client("U01");
  Read(c);
  // Both lines are sent with "~~~~" as their MC002, while the header carries 5901. The D02 line
  // must come back under 5901, not under what it was sent with.
  Variant newLines = VarArrayOf({
      xkv::DeltaChange(xkv::ukInsert, Variant(),
                       Values(lines_, {{"MC001", "Y4"}, {"MC002", "~~~~"}, {"MC003", "D02"}, {"MC004", "5001"},
                                       {"MC005", "二号线"}, {"MC006", "1403"}, {"FLAG", 1.0}})),
      xkv::DeltaChange(xkv::ukInsert, Variant(),
                       Values(lines_, {{"MC001", "Y4"}, {"MC002", "~~~~"}, {"MC003", "D03"}, {"MC004", "5001"},
                                       {"MC006", "1403"}, {"FLAG", 1.0}})),
  });
  // MB002C is sent with a value that must not come back, and CREATOR and USR_GROUP are not sent at
  // all, yet they are expected to be filled from the user.
  Variant insert = xkv::DeltaChange(
      xkv::ukInsert, Variant(),
      Values(fields_, {{"MB001", "Y4"}, {"MB002", "5901"}, {"MB003", "9102"}, {"MB005", "Y"}, {"MB006", "1405"},
                       {"MB019", "调整按部门"}, {"MB002C", "ignored"}, {"FLAG", 1.0}, {"qryBody", newLines}}));
  Variant errors = Errors(c, VarArrayOf({insert}));
  ASSERT_EQ(errorCount_, 0) << FirstError(errors);

  Read(c);
  Variant doc = Document("5901");
  EXPECT_EQ(ValueOf(doc, fields_, "MB019").AsString(), "调整按部门");
  EXPECT_EQ(ValueOf(doc, fields_, "MB002C").AsString(), "库存调整单");
  EXPECT_EQ(ValueOf(doc, fields_, "CREATOR").AsString(), "U01");
  EXPECT_EQ(ValueOf(doc, fields_, "USR_GROUP").AsString(), "G01");
  EXPECT_EQ(ValueOf(Line(doc, "D02"), lines_, "MC002").AsString(), "5901") << "lines take the master key";
  EXPECT_EQ(ValueOf(Line(doc, "D02"), lines_, "MC005").AsString(), "二号线");
  EXPECT_EQ(ValueOf(Line(doc, "D03"), lines_, "MC003C").AsString(), "生产二部");

  // Modify the head and one line, delete the other line.
  Variant d02 = Line(doc, "D02");
  // One nested delta mixes a modify and a delete. The modified line steps its own FLAG from 1 to
  // 2, apart from the header's step, while the delete identifies its row by old values and has no
  // new ones.
  Variant lineChanges = VarArrayOf({
      xkv::DeltaChange(xkv::ukModify, OldValues(d02, lines_), Values(lines_, {{"MC005", "改"}, {"FLAG", 2.0}})),
      xkv::DeltaChange(xkv::ukDelete, OldValues(Line(doc, "D03"), lines_), Values(lines_, {})),
  });
  errors = Errors(c, VarArrayOf({EditRemark(doc, "已改", lineChanges)}));
  ASSERT_EQ(errorCount_, 0) << FirstError(errors);
  Read(c);
  // The row has to be taken anew: the delete below sends its old values, and the header's FLAG is
  // now 2, not the 1 of the earlier copy.
  doc = Document("5901");
  EXPECT_EQ(ValueOf(doc, fields_, "MB019").AsString(), "已改");
  EXPECT_EQ(ValueOf(doc, fields_, "FLAG").AsDouble(), 2.0);
  EXPECT_EQ(ValueOf(doc, fields_, "MODIFIER").AsString(), "U01");
  EXPECT_EQ(xkv::ProtocolCount(ValueOf(doc, fields_, "qryBody"), "lines"), 1);
  EXPECT_EQ(ValueOf(Line(doc, "D02"), lines_, "MC005").AsString(), "改");

  // Delete the document with its line.
  Variant lineDelete = VarArrayOf({xkv::DeltaChange(xkv::ukDelete, OldValues(Line(doc, "D02"), lines_), Values(lines_, {}))});
  // The line's delete travels inside the header's, and both tables are checked for leftovers.
  Variant deleteDoc = xkv::DeltaChange(xkv::ukDelete, OldValues(doc, fields_), Values(fields_, {{"qryBody", lineDelete}}));
  errors = Errors(c, VarArrayOf({deleteDoc}));
  ASSERT_EQ(errorCount_, 0) << FirstError(errors);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5901'"), "0");
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5901'"), "0");
}

TEST_F(DeltaTest, TheSecondOfTwoClientsGetsAReconcileErrorAndTheFirstKeepsItsData) {
  TServerClient first = Client("U01");
  TServerClient second = Client("U02");
  // The second client reads before the first one saves, so seenBySecond keeps FLAG 3. The later
  // Read replaces fields_ as well, so the old row is used with the layout the first client got;
  // the test counts on both being the same.
  Read(second);
  Variant seenBySecond = Document("5101");
  Read(first);
  Errors(first, VarArrayOf({EditRemark(Document("5101"), "第一位")}));
  ASSERT_EQ(errorCount_, 0);

  // This delta goes from FLAG 3 to 4, and 4 is also what the first save stored. The new value
  // therefore looks right, and only the old one shows that the copy is stale.
  Variant errors = Errors(second, VarArrayOf({EditRemark(seenBySecond, "第二位")}));
  EXPECT_EQ(errorCount_, 1);
  EXPECT_EQ(FirstCode(errors), ueChanged);
  EXPECT_NE(FirstError(errors).find("其他用户修改"), AnsiString::npos);
  // The path starts with the position of the refused change in the delta, here the only one.
  EXPECT_EQ(errors[0][xkv::erPath][0].AsInteger(), 0);
  EXPECT_EQ(errors[0][xkv::erContext].AsString(), "UPDATE VORMB");
  EXPECT_EQ(Query("SELECT MB019 || '/' || FLAG FROM VORMB WHERE MB002 = '5101'"), "第一位/4.0");

  // A delete from the stale copy is refused too, and so is a change of a line deleted meanwhile.
  errors = Errors(second, VarArrayOf({xkv::DeltaChange(xkv::ukDelete, OldValues(seenBySecond, fields_), Values(fields_, {}))}));
  EXPECT_EQ(FirstCode(errors), ueChanged);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5101'"), "3");

  // Only line changes under the unchanged stale header: the header's FLAG is still checked.
  Variant line = VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(Line(seenBySecond, "D01"), lines_),
                                              Values(lines_, {{"MC005", "第二位"}, {"FLAG", 2.0}}))});
  // The line itself is current, since the first client changed only the header; its step from 1 to
  // 2 would be accepted. The refusal can only come from the header's old FLAG, 3 against the
  // stored 4.
  errors = Errors(second, VarArrayOf({xkv::DeltaChange(xkv::ukUnchanged, OldValues(seenBySecond, fields_),
                                                       Values(fields_, {{"qryBody", line}}))}));
  EXPECT_EQ(errorCount_, 1);
  EXPECT_EQ(FirstCode(errors), ueChanged);
  EXPECT_EQ(Query("SELECT MC005 FROM VORMC WHERE MC002 = '5101' AND MC003 = 'D01'"), "管理部领用");
}

TEST_F(DeltaTest, AChangeMustCarryItsFlagAndAdvanceIt) {
  TServerClient c = Client("U01");
  Read(c);
  Variant doc = Document("5101");
  Variant old = OldValues(doc, fields_);
  Variant noOldFlag = old;
  // Emptying FLAG among the old values gives a change that does not say which state it was based
  // on.
  noOldFlag[FieldIndex(fields_, "FLAG")] = Variant();
  Variant line = Line(doc, "D01");
  struct Case {
    const char* What;
    Variant Change;
  };
  // 5101 is read with FLAG 3, so a proper update sends 4. Each case breaks one part of that: no
  // old value, no new value, or a jump to 9. In the last one the header is unchanged and the line
  // lacks the step.
  const Case cases[] = {
      {"update without its FLAG", xkv::DeltaChange(xkv::ukModify, noOldFlag, Values(fields_, {{"MB019", "x"}, {"FLAG", 4.0}}))},
      {"update that keeps FLAG", xkv::DeltaChange(xkv::ukModify, old, Values(fields_, {{"MB019", "x"}}))},
      {"update that jumps FLAG", xkv::DeltaChange(xkv::ukModify, old, Values(fields_, {{"MB019", "x"}, {"FLAG", 9.0}}))},
      {"delete without its FLAG", xkv::DeltaChange(xkv::ukDelete, noOldFlag, Values(fields_, {}))},
      {"line update that keeps FLAG",
       xkv::DeltaChange(xkv::ukUnchanged, old,
                        Values(fields_, {{"qryBody", VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(line, lines_),
                                                                                   Values(lines_, {{"MC005", "x"}}))})}}))},
  };
  // All cases use the row read once at the start. That works because each is refused and FLAG
  // stays at 3; an accepted one would make the following ones stale.
  for (const Case& k : cases) {
    Variant errors = Errors(c, VarArrayOf({k.Change}));
    EXPECT_EQ(errorCount_, 1) << k.What;
    // The message must mention FLAG, so that a refusal for some other reason does not pass.
    EXPECT_NE(FirstError(errors).find("FLAG"), AnsiString::npos) << k.What;
  }
  EXPECT_EQ(Query("SELECT MB019 || '/' || FLAG FROM VORMB WHERE MB002 = '5101'"), "领料按部门分摊/3.0");
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5101' AND MC005 = 'x'"), "0");

  // FLAG wraps after 999.
  TSqlDatabase(file_, TSqlDatabase::dmReadWrite).Execute("UPDATE VORMB SET FLAG = 999 WHERE MB002 = '5101'");
  // FLAG was set directly in the file, so a new packet is needed for the old values to carry 999.
  TServerClient again = Client("U01");
  Read(again);
  // The step from 999 goes to 0. It is written out because EditRemark would send 1000.
  Variant wrapped = xkv::DeltaChange(xkv::ukModify, OldValues(Document("5101"), fields_),
                                     Values(fields_, {{"MB019", "wrapped"}, {"FLAG", 0.0}}));
  Errors(again, VarArrayOf({wrapped}));
  EXPECT_EQ(errorCount_, 0);
  EXPECT_EQ(Query("SELECT MB019 || '/' || FLAG FROM VORMB WHERE MB002 = '5101'"), "wrapped/0.0");
}

TEST_F(DocumentDeltaTest, AStaleSaveAfterExactlyAThousandSavesByOthersIsRefused) {
  // Must come before Connected, which picks the socket only when the socket server exists already.
  UseSocket();
  TServerClient stale = Connected("DS");
  const Variant read = Document("20240115001");
  // A thousand saves by others bring FLAG back to what was read; their modification stamp stays.
  TSqlDatabase(file_, TSqlDatabase::dmReadWrite)
      .Execute("UPDATE INVTA SET TA005 = 'theirs', MODI_DATE = '20261218120000123' WHERE TA002 = '20240115001'");
  // FLAG is still 1 in the table, so the old FLAG matches and cannot give the conflict away. The
  // refusal has to come from another difference, such as the changed MODI_DATE.
  EXPECT_EQ(Apply(stale, {Modify(read, {{"TA005", "mine"}})}), ueChanged);
  EXPECT_EQ(Row("20240115001"), "N/1.0/theirs/NN");
  // Connected opens the packet again, so the Document call below finds the row with the new stamp.
  TServerClient fresh = Connected("DS");
  EXPECT_EQ(Apply(fresh, {Modify(Document("20240115001"), {{"TA005", "mine"}})}), 0) << "read again, the save goes through";
}

TEST_F(DeltaTest, ARepeatedApplyIdAnswersTheFirstResultWithoutApplyingAgain) {
  TServerClient c = Client("U01");
  Read(c);
  // Neither change can succeed twice: the insert would meet its own key, and the modify would
  // carry FLAG 1 against a stored 2. A second run thus shows as two errors, a replayed answer as
  // none.
  Variant insert = VarArrayOf({xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, {{"MB001", "Y4"}, {"MB002", "5901"}, {"FLAG", 1.0}})),
                               EditRemark(Document("5102"), "重送")});
  // With -1 the errors do not undo the rest, and a rerun reports both of them.
  Variant first = c.Apply("pvdMain", insert, -1, errorCount_, "save-1");
  ASSERT_EQ(errorCount_, 0);
  // The reply was lost; the client connects anew and sends the same save again.
  TServerClient retry = Client("U01");
  Variant again = retry.Apply("pvdMain", insert, -1, errorCount_, "save-1");
  EXPECT_EQ(errorCount_, 0);
  EXPECT_TRUE(again.Identical(first));
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5901'"), "1");
  EXPECT_EQ(Query("SELECT FLAG FROM VORMB WHERE MB002 = '5102'"), "2.0");

  // The same name with only the first of the two changes must raise an exception rather than
  // answer the stored result.
  EXPECT_THROW(retry.Apply("pvdMain", VarArrayOf({insert[0]}), -1, errorCount_, "save-1"), xkv::EDatabaseError)
      << "the name of a save made already, with other changes";
  TServerClient other = Client("U02");
  other.Apply("pvdMain", insert, -1, errorCount_, "save-1");
  EXPECT_EQ(errorCount_, 2) << "another user's name is no name of this user's: the save runs and is refused";
  // Without a name there is nothing to match the save with, so both changes run and fail.
  retry.Apply("pvdMain", insert, -1, errorCount_);
  EXPECT_EQ(errorCount_, 2) << "an unnamed retry applies again";

  // A save the server rolled back left no result: its retry runs anew.
  Variant refused = VarArrayOf({xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, {{"MB001", "Y4"}, {"MB002", "5101"}}))});
  retry.Apply("pvdMain", refused, 0, errorCount_, "save-2");
  EXPECT_EQ(errorCount_, 1);
  retry.Apply("pvdMain", refused, 0, errorCount_, "save-2");
  EXPECT_EQ(errorCount_, 1);
  // Two equal counts of 1 could also come from a replayed answer; the missing log row shows that
  // none was kept.
  EXPECT_EQ(Query("SELECT count(*) FROM XKV_APPLY_LOG WHERE APPLY_ID = 'save-2'"), "0");
}

TEST_F(DeltaTest, ALineChangedByAnotherClientIsRefused) {
  TServerClient first = Client("U01");
  TServerClient second = Client("U02");
  Read(second);
  Variant staleLine = Line(Document("5101"), "D01");
  Read(first);
  Variant doc = Document("5101");
  Variant mine = VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(Line(doc, "D01"), lines_),
                                              Values(lines_, {{"MC005", "一"}, {"FLAG", 2.0}}))});
  // The header goes as unchanged, so its FLAG stays 3 while the line's goes from 1 to 2. The
  // second client's header therefore still matches below, and the conflict lies in the line alone.
  Errors(first, VarArrayOf({xkv::DeltaChange(xkv::ukUnchanged, OldValues(doc, fields_), Values(fields_, {{"qryBody", mine}}))}));
  ASSERT_EQ(errorCount_, 0);
  Variant theirs = VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(staleLine, lines_),
                                                Values(lines_, {{"MC005", "二"}, {"FLAG", 2.0}}))});
  Variant errors = Errors(second, VarArrayOf({xkv::DeltaChange(xkv::ukUnchanged, OldValues(doc, fields_),
                                                               Values(fields_, {{"qryBody", theirs}}))}));
  EXPECT_EQ(errorCount_, 1);
  // For a nested change the path reads: position of the header, index of the field holding the
  // lines, position of the line in its delta.
  EXPECT_EQ(errors[0][xkv::erPath][1].AsInteger(), FieldIndex(fields_, "qryBody"));
  EXPECT_EQ(errors[0][xkv::erPath][2].AsInteger(), 0);
  EXPECT_EQ(Query("SELECT MC005 FROM VORMC WHERE MC002 = '5101' AND MC003 = 'D01'"), "一");

  // Deleting the document with the lines as they were read is refused whole, naming the changed line.
  std::vector<Variant> lineDeletes;
  // These are all three lines of 5101. D01 still carries FLAG 1 against the stored 2, while D02
  // and D04 are current, so their deletes must be undone with the rest.
  for (const char* department : {"D01", "D02", "D04"})
    lineDeletes.push_back(xkv::DeltaChange(xkv::ukDelete, OldValues(Line(doc, department), lines_), Values(lines_, {})));
  errors = Errors(second, VarArrayOf({xkv::DeltaChange(xkv::ukDelete, OldValues(doc, fields_),
                                                       Values(fields_, {{"qryBody", VarArrayOf(lineDeletes)}}))}));
  EXPECT_EQ(errorCount_, 1);
  EXPECT_EQ(FirstCode(errors), ueChanged);
  EXPECT_NE(FirstError(errors).find("D01"), AnsiString::npos) << FirstError(errors);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5101'"), "1");
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5101'"), "3");
}

TEST_F(DeltaTest, RightsAreCheckedAgainOnTheServer) {
  TServerClient reader = Client("U03");   // may query only
  Read(reader);
  Variant doc = Document("5802");         // U03's own document
  // The FLAG step is correct, so the missing right is the only ground for refusal, even on the
  // user's own document.
  Variant errors = Errors(reader, VarArrayOf({EditRemark(doc, "x")}));
  EXPECT_EQ(FirstCode(errors), ueNoRight);
  errors = Errors(reader, VarArrayOf({xkv::DeltaChange(xkv::ukInsert, Variant(),
                                                       Values(fields_, {{"MB001", "Y4"}, {"MB002", "5901"}}))}));
  EXPECT_EQ(FirstCode(errors), ueNoRight);

  TServerClient u02 = Client("U02");      // G01: own and group documents, not other groups'
  Read(u02);
  // U02 gets 5802 in its own packet, yet may not change it: reading and changing are judged apart.
  errors = Errors(u02, VarArrayOf({EditRemark(Document("5802"), "x")}));   // created by U03 of G02
  EXPECT_EQ(FirstCode(errors), ueNoRight);
  errors = Errors(u02, VarArrayOf({xkv::DeltaChange(xkv::ukDelete, OldValues(Document("5801"), fields_), Values(fields_, {}))}));
  EXPECT_EQ(FirstCode(errors), ueNoRight);
  Errors(u02, VarArrayOf({EditRemark(Document("5102"), "同组")}));        // created by U01 of G01
  EXPECT_EQ(errorCount_, 0);
  // Only the refused edits wrote 'x', so the accepted one does not disturb the count.
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB019 = 'x'"), "0");
}

TEST_F(DeltaTest, StampedColumnsCannotBeForged) {
  TServerClient c = Client("U01");
  Read(c);
  Variant forged = xkv::DeltaChange(
      xkv::ukInsert, Variant(),
      Values(fields_, {{"MB001", "Y4"}, {"MB002", "5901"}, {"CREATOR", "DS"}, {"USR_GROUP", "ADMIN"}, {"COMPANY", "X"}}));
  // A foreign COMPANY refuses the insert, whereas a forged CREATOR or USR_GROUP below is quietly
  // replaced by the user's own.
  EXPECT_EQ(FirstCode(Errors(c, VarArrayOf({forged}))), ueNoRight) << "another company";
  forged = xkv::DeltaChange(xkv::ukInsert, Variant(),
                            Values(fields_, {{"MB001", "Y4"}, {"MB002", "5901"}, {"CREATOR", "DS"}, {"USR_GROUP", "ADMIN"}}));
  Errors(c, VarArrayOf({forged}));
  ASSERT_EQ(errorCount_, 0);
  // Joined without separators: U01, G01 and DEMO, the last one filled in although it was not sent.
  EXPECT_EQ(Query("SELECT CREATOR || USR_GROUP || COMPANY FROM VORMB WHERE MB002 = '5901'"), "U01G01DEMO");

  Variant doc = Document("5102");
  // On a modify a forged CREATOR is refused, not replaced. FLAG steps properly from 1 to 2, so it
  // cannot be the cause.
  Variant errors = Errors(c, VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(doc, fields_),
                                                          Values(fields_, {{"CREATOR", "U03"}, {"FLAG", 2.0}}))}));
  EXPECT_EQ(FirstCode(errors), ueInvalid);
  EXPECT_EQ(Query("SELECT CREATOR FROM VORMB WHERE MB002 = '5102'"), "U01");
}

TEST_F(DeltaTest, BadValuesAreRefusedAndChangeNothing) {
  TServerClient c = Client("U01");
  Read(c);
  Variant doc = Document("5102");
  const std::pair<const char*, Variant> cases[] = {
      {"MB019", Variant(AnsiString(256, 'x'))},
      {"MB002", Variant("12345")},
      {"UDF51", Variant("not a number")},
      {"MB003", Variant::Null()},
  };
  for (const auto& [field, value] : cases) {
    // FLAG is stepped correctly each time, which leaves the bad value as the reason. A refused
    // change keeps FLAG at 1, so the same doc serves for every case.
    Variant errors = Errors(c, VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(doc, fields_),
                                                            Values(fields_, {{field, value}, {"FLAG", 2.0}}))}));
    EXPECT_EQ(FirstCode(errors), ueInvalid) << field;
  }
  // The expected text is FLAG 1.0, MB002 5102 and MB003 9101 run together.
  EXPECT_EQ(Query("SELECT FLAG || MB002 || MB003 FROM VORMB WHERE MB002 = '5102'"), "1.051029101");
  // Its values are acceptable, but the key is taken, so the error is the database's and not
  // ueInvalid. A delta that is no array at all raises an exception instead of filling an error
  // packet.
  Variant duplicate = xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, {{"MB001", "Y4"}, {"MB002", "5102"}}));
  EXPECT_EQ(FirstCode(Errors(c, VarArrayOf({duplicate}))), ueDatabase);
  EXPECT_THROW(Errors(c, Variant("not a delta")), xkv::EDatabaseError);
}

TEST_F(DeltaTest, TheServerNumbersNewDocumentsWhenAsked) {
  TServerClient c = Client("U01");
  Read(c);
  c.Call("SetIsSeq", {true});
  Variant lines = VarArrayOf({xkv::DeltaChange(xkv::ukInsert, Variant(),
                                               Values(lines_, {{"MC001", "Y4"}, {"MC002", "~~~~"}, {"MC003", "D01"}}))});
  // The 0001 sent here is not kept: the document becomes 5803, one above the existing 5802, and
  // its line follows.
  Variant insert = xkv::DeltaChange(xkv::ukInsert, Variant(),
                                    Values(fields_, {{"MB001", "Y4"}, {"MB002", "0001"}, {"qryBody", lines}}));
  Errors(c, VarArrayOf({insert}));
  ASSERT_EQ(errorCount_, 0);
  EXPECT_EQ(c.Call("Whatis", {"SEQNO"}).AsString(), "5803");
  EXPECT_EQ(Query("SELECT MC002 FROM VORMC WHERE MC003 = 'D01' AND MC002 = '5803'"), "5803");
  // With numbering off, the insert keeps the number it was sent with, and SEQNO answers that one.
  c.Call("SetIsSeq", {false});
  Errors(c, VarArrayOf({xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, {{"MB001", "Y4"}, {"MB002", "0001"}}))}));
  EXPECT_EQ(c.Call("Whatis", {"SEQNO"}).AsString(), "0001");
}

TEST_F(DeltaTest, MaxErrorsDecidesWhetherTheRestIsKept) {
  TServerClient c = Client("U01");
  Read(c);
  Variant good = EditRemark(Document("5102"), "好");
  Variant bad = EditRemark(Document("5101"), AnsiString(256, 'x'));   // longer than its column
  // The good change stands first, so it has been handled by the time the bad one fails and must be
  // taken back.
  Errors(c, VarArrayOf({good, bad}), 0);
  EXPECT_EQ(errorCount_, 1);
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB002 = '5102'"), "") << "rolled back whole";
  // The same good change is sent again with its old FLAG. It is accepted only because the first
  // attempt left no trace.
  Variant errors = Errors(c, VarArrayOf({good, bad}), -1);
  EXPECT_EQ(errorCount_, 1);
  // Position 1 is the bad change; the good one at 0 is kept.
  EXPECT_EQ(errors[0][xkv::erPath][0].AsInteger(), 1);
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB002 = '5102'"), "好");
}
