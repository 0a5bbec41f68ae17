// The workbench counter's transaction and workflow functions over the demo database: a client's
// transaction confined to the attachment table, the sign-off job queue with its images, the approval
// rows of a document and the opinion web service.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XmlDocument.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/host/Manager.h"
#include "suite/host/Workflow.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// Each test drives the host by late-bound calls, Com_Counter first and then GETCOUNTER with a
// function name, a parameter array and a third array, and judges the outcome by the returned value
// or by an EOleException. GoogleTest builds a new fixture for each test, so each works on its own
// demo database in its own temporary folder, while the order of calls inside one test matters
// because rows stay. Execute goes round the host to plant rows, and Count reads them back through
// the host's SimpleSql function. The free helpers build valid requests, which the refusal cases
// then spoil in chosen places.
class WorkflowTest : public ::testing::Test {
protected:
  // The body runs after the member initialisers, so the manager already holds the path before the
  // demo data is there.
  WorkflowTest() { hosttest::MakeDemoDatabase(file); }

  Variant Counter(const char* function, const Variant& params) {
    xkv::VariantArgs args{function, params, VarArrayOf({"DEMO", "DEMO"})};
    return manager.Call("Com_Counter").Call("GETCOUNTER", args);
  }
  // Runs a statement as the database's owner (not through the workbench).
  void Execute(const AnsiString& sql) {
    // The connection lasts only for this function, so the planted rows are in place and the
    // connection is gone before the next host call.
    suite::appserver::TSqlDatabase db(file, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  xkv::Integer Count(const AnsiString& table, const AnsiString& where = "1=1") {
    // Table and condition are pasted into the SQL unchanged, so callers pass their own literals.
    // COUNT(*) gives one row even for an empty table, which is why rows[0][0] can be read without
    // a check.
    Variant rows = Counter("SimpleSql", VarArrayOf({"SELECT COUNT(*) FROM " + table + " WHERE " + where, "", "DEMO", "N"}));
    return rows[0][0].AsInteger();
  }

  // Members are initialised in the order declared: file needs the folder's path and manager needs
  // file, so these three lines can't be swapped. Destruction runs backwards, so the manager goes
  // before the folder does.
  testsupport::TempFolder folder;
  AnsiString file = folder / "DEMO.db";
  Variant manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, file)));
};

// ------------------------------------------------------------------ TransactionSQL

TEST_F(WorkflowTest, TransactionDeletesTheNamedAttachmentRowsOnly) {
  // Only a.txt and b.txt meet all three conditions of the delete below; c.txt has another key and
  // d.txt another company. A delete that lost one condition would take three rows.
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES "
          "('VORN74', 'DEMO', 'Y4||5101', 'a.txt'), ('VORN74', 'DEMO', 'Y4||5101', 'b.txt'), "
          "('VORN74', 'DEMO', 'Y4||5102', 'c.txt'), ('VORN74', 'DEMO2', 'Y4||5101', 'd.txt')");
  const char* del = "DELETE FROM $$ATTACH WHERE Parent='VORN74' AND CompanyID='DEMO' AND KeyValues='Y4||5101'";
  EXPECT_EQ(Counter("TransactionSQL", VarArrayOf({VarArrayOf({del}), ""})).AsInteger(), 2);
  EXPECT_EQ(Count("ATTACH"), 2);
  // The same delete again finds no rows, and that is a success answering 0, not an error.
  EXPECT_EQ(Counter("TransactionSQL", VarArrayOf({VarArrayOf({del}), ""})).AsInteger(), 0);
}

TEST_F(WorkflowTest, TransactionRefusesOtherTablesAndStatementsAndChangesNothing) {
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'K', 'a.txt')");
  const char* good = "DELETE FROM ATTACH WHERE KeyValues = 'K'";
  // Taken before the refused calls, so the check at the end doesn't depend on how many lines the
  // demo data holds.
  xkv::Integer vormcLines = Count("VORMC");
  // The cases fail at different stages: a table other than ATTACH, even when ATTACH is the source;
  // another kind of statement, one of which merely begins with the word ATTACH; two statements
  // joined in one string; a list whose second statement fails, once by its table and once by an
  // unknown column; and parameters that hold no usable statement.
  const std::vector<Variant> refused = {
      VarArrayOf({VarArrayOf({"DELETE FROM ACTMA"}), ""}),
      VarArrayOf({VarArrayOf({"UPDATE VORMB SET MB019 = 'x'"}), ""}),
      VarArrayOf({VarArrayOf({"INSERT INTO ACTMA (MA001) SELECT KeyValues FROM ATTACH"}), ""}),
      VarArrayOf({VarArrayOf({"SELECT * FROM ATTACH"}), ""}),
      VarArrayOf({VarArrayOf({"DROP TABLE ATTACH"}), ""}),
      VarArrayOf({VarArrayOf({"ATTACH DATABASE 'x.db' AS x"}), ""}),
      VarArrayOf({VarArrayOf({AnsiString(good) + "; DELETE FROM ACTMA"}), ""}),
      VarArrayOf({VarArrayOf({good, "DELETE FROM VORMC"}), ""}),  // the good one is rolled back
      VarArrayOf({VarArrayOf({good, "DELETE FROM ATTACH WHERE nope = 1"}), ""}),
      VarArrayOf({VarArrayOf({""}), ""}),
      VarArrayOf({VarArrayOf({VarArrayOf({good})}), ""}),
      Variant(),
  };
  for (const Variant& params : refused) EXPECT_THROW(Counter("TransactionSQL", params), xkv::EOleException);
  // The planted row matches the good delete, so finding it still here proves that no list kept its
  // first statement and that the joined string wasn't run up to its semicolon.
  EXPECT_EQ(Count("ATTACH"), 1);
  EXPECT_EQ(Count("ACTMA"), 8);
  EXPECT_EQ(Count("VORMC"), vormcLines);
}

// ------------------------------------------------------------------ INSERTYQJOB

// A sign-off request of the demo document Y4 5101 as the broker sends it.
std::vector<Variant> JobParams(const AnsiString& user, const AnsiString& program = "VORN74") {
  const AnsiString key = "Y4||5101";
  // The record has 17 values and repeats some of the outer list: the user stands first and
  // fourteenth, the program third and the key tenth. The host compares sender and program with the
  // outer values, so both must change together.
  std::vector<Variant> record = {user, "DEMO", program, "VORMB.MB001='Y4' and VORMB.MB002='5101'",
                                 "DocNature,C,Y4;", "VORN74F", "0", "VORR74", "0", key, "TranzorC.Class1",
                                 "VORN74", 1, user, "<New>", "VORMB;MB001,MB002||VORMC;MC001,MC002,MC003",
                                 "M;MB001,C,DocNature"};
  // Tests overwrite these values by position: 1 is the program, 4 the record and the last one the
  // kind. A value added in front of them would make those tests spoil the wrong thing.
  return {"DEMO", program, key, user, VarArrayOf(record), "N", "", xkv::NullVariant, xkv::NullVariant, "", "936",
          "SP7"};
}

Variant WithImages(std::vector<Variant> params, const std::string& bytes, const AnsiString& sizes) {
  // The two image values go in just before the kind, which has to stay last: 12 values become 14,
  // with the bytes at index 11, the sizes at 12 and SP7 at 13.
  params.insert(params.end() - 1, {xkv::VarByteArray(bytes), sizes});
  return VarArrayOf({VarArrayOf(params)});
}

TEST_F(WorkflowTest, JobQueueTakesOneRequestPerDocument) {
  EXPECT_EQ(Counter("INSERTYQJOB", VarArrayOf({VarArrayOf(JobParams("U01"))})).AsInteger(), suite::kJobQueued);
  // Another user asking for the same document is refused too, so the sender isn't part of what
  // makes a job unique.
  EXPECT_EQ(Counter("INSERTYQJOB", VarArrayOf({VarArrayOf(JobParams("U02"))})).AsInteger(), suite::kJobRefused);

  // The form's checks find it: the validator's job-queue look-up and the sender's own query.
  Variant database("DEMO"), params(VarArrayOf({"DEMO", "VORN74", "Y4||5101"})), result;
  // CheckValue writes its finding into the fifth argument, so the test reads check[4] afterwards.
  // U01 there shows that the refused request of U02 didn't replace the first one.
  xkv::VariantArgs check{"YQJOBQUE", "02", database, params, result};
  EXPECT_TRUE(manager.Call("Com_Validator").Call("CheckValue", check).AsBoolean());
  EXPECT_EQ(check[4][0], Variant("U01"));
  const char* rec = "SELECT TOP 1 'REC' AS REC FROM YQJOBQUE WITH (NOLOCK) WHERE YQ001='DEMO' AND YQ002='VORN74' "
                    "AND YQ003='Y4||5101'";
  // The sender's text uses SQL Server's TOP 1 and WITH (NOLOCK), and the host has to accept it as
  // it stands.
  EXPECT_EQ(Counter("SimpleSql", VarArrayOf({rec, "REC", "", "N"})), VarArrayOf({VarArrayOf({"REC"})}));
  EXPECT_EQ(Count("YQJOBQUE", "YQ005 = '0' AND YQ006 = 'VORN74F' AND YQ009 = 'SP7'"), 1);
}

TEST_F(WorkflowTest, JobQueueStoresThePageImagesTheSizesCut) {
  // The pages are joined without a separator, 10 and 13 bytes long. The sizes "10;13" give the
  // first 10 bytes to image 1 and the next 13 to image 2, using up all 23.
  std::string pages = std::string("GIF89a-one") + std::string("GIF89a-second", 13);
  EXPECT_EQ(Counter("INSERTYQJOB", WithImages(JobParams("U01"), pages, "10;13")).AsInteger(), suite::kJobQueued);
  Variant images = Counter("SimpleSql", VarArrayOf({"SELECT IM004 || ':' || length(IM005) FROM YQJOBIMG ORDER BY IM004",
                                                    "", "DEMO", "N"}));
  EXPECT_EQ(images, VarArrayOf({VarArrayOf({"1:10"}), VarArrayOf({"2:13"})}));
}

TEST_F(WorkflowTest, MalformedOrRefusedJobsStoreNothing) {
  std::vector<Variant> otherSender = JobParams("U01");
  // All 17 values are kept in number, so the record isn't turned down for its length but because
  // it names U02 while the outer list names U01.
  otherSender[4] = VarArrayOf(std::vector<Variant>(17, "U02"));
  std::vector<Variant> badKind = JobParams("U01");
  badKind.back() = "SP9";
  std::vector<Variant> otherProgram = JobParams("U01");
  // Only the outer program changes here, so the request contradicts itself and is malformed.
  // JobParams("U01", "NOPE01") changes both places, is consistent, and is therefore refused
  // instead.
  otherProgram[1] = "NOPE01";  // not the record's
  struct Case {
    const char* what;
    Variant params;
    xkv::Integer answer;
  };
  // The sizes must add up to the bytes exactly: for the six of "abcdef", 2+3 leaves one over and
  // 4+4 runs two past the end. Empty bytes with size 0 add up and are malformed all the same.
  const Case cases[] = {
      {"sizes short of the bytes", WithImages(JobParams("U01"), "abcdef", "2;3"), suite::kJobMalformed},
      {"sizes beyond the bytes", WithImages(JobParams("U01"), "abcdef", "4;4"), suite::kJobMalformed},
      {"a size that is no number", WithImages(JobParams("U01"), "abcdef", "3;x"), suite::kJobMalformed},
      {"images that are no bytes", WithImages(JobParams("U01"), "", "0"), suite::kJobMalformed},
      {"record of another sender", VarArrayOf({VarArrayOf(otherSender)}), suite::kJobMalformed},
      {"unknown kind", VarArrayOf({VarArrayOf(badKind)}), suite::kJobMalformed},
      {"too few values", VarArrayOf({VarArrayOf({"DEMO", "VORN74"})}), suite::kJobMalformed},
      {"not an array", Variant("job"), suite::kJobMalformed},
      {"user who left", VarArrayOf({VarArrayOf(JobParams("U04"))}), suite::kJobRefused},
      {"user of another company", VarArrayOf({VarArrayOf(JobParams("U05"))}), suite::kJobRefused},
      {"program of another record", VarArrayOf({VarArrayOf(otherProgram)}), suite::kJobMalformed},
      {"program without sign-off", VarArrayOf({VarArrayOf(JobParams("U01", "NOPE01"))}), suite::kJobRefused},
  };
  for (const Case& c : cases) EXPECT_EQ(Counter("INSERTYQJOB", c.params).AsInteger(), c.answer) << c.what;
  EXPECT_EQ(Count("YQJOBQUE"), 0);
  EXPECT_EQ(Count("YQJOBIMG"), 0);
}

// ------------------------------------------------------------------ GetYQApprove

// The approval rows of the answer as the form reads them: [pass, branch, role, receiver, result].
std::vector<std::vector<AnsiString>> ApprovalRows(const AnsiString& xml) {
  xkv::TXmlDocument doc = xkv::TXmlDocument::New();
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and can't
  // be used in a function that returns one.
  EXPECT_TRUE(doc.LoadXML(xml)) << xml;
  std::vector<std::vector<AnsiString>> rows;
  // The nested paths keep each receiver with its own pass and branch, and a branch without
  // receivers gives no row. The result is whatever node stands directly before RecPersonId, so the
  // order of elements in the answer matters.
  for (const xkv::TXmlNode& pass : doc.DocumentElement().SelectNodes("ApproveInfo/PassNoInfoList/PassNoInfo"))
    for (const xkv::TXmlNode& branch : pass.SelectNodes("BranchInfoList/BranchInfo"))
      for (const xkv::TXmlNode& person : branch.SelectNodes("RecPersonId"))
        rows.push_back({pass.SelectSingleNode("PassNo").Text(), branch.SelectSingleNode("BranchNo").Text(),
                        branch.SelectSingleNode("FlowRole").Text(), person.Text(),
                        person.PreviousSibling().Text()});
  return rows;
}

AnsiString ErrNum(const AnsiString& xml) {
  xkv::TXmlDocument doc = xkv::TXmlDocument::New();
  EXPECT_TRUE(doc.LoadXML(xml)) << xml;
  return doc.DocumentElement().SelectSingleNode("RetInfo/ErrNum").Text();
}

TEST_F(WorkflowTest, ApprovalsOfADocumentComeByPassAndBranch) {
  AnsiString xml = Counter("GetYQApprove", VarArrayOf({"DS", "VORN74F", "VORMB.MB001='Y4' and VORMB.MB002='5101'",
                                                       "936"})).ToStr();
  EXPECT_EQ(ErrNum(xml), "0");
  using Row = std::vector<AnsiString>;
  // Pass 2 has two receivers in one branch, which gives two rows alike but for the person; neither
  // has a result yet.
  EXPECT_EQ(ApprovalRows(xml), (std::vector<Row>{{"1", "1", "主管", "U02", "同意"}, {"2", "1", "财务", "DS", ""},
                                                 {"2", "1", "财务", "U01", ""}}));
  // The condition comes without the table prefix and with spaces round the equals signs, and is
  // still understood. A document without approvals answers error number 0 and no rows.
  AnsiString none = Counter("GetYQApprove", VarArrayOf({"DS", "VORN74F", "MB001 = 'Y4' AND MB002 = '5102'", "936"})).ToStr();
  EXPECT_EQ(ErrNum(none), "0");
  EXPECT_TRUE(ApprovalRows(none).empty());
}

TEST_F(WorkflowTest, ApprovalTextsAreEscapedAndBadRequestsAnswerAnError) {
  // SQL doubles the apostrophe, so the stored key is Y4||5'1<, and the request's condition must be
  // unquoted the same way to find it. The role text would close its own element early if it were
  // written into the answer unescaped.
  Execute("INSERT INTO YQAPPR (AP001, AP002, AP003, AP004, AP005, AP006, AP010) VALUES "
          "('VORN74F', 'Y4||5''1<', 1, 1, 1, '</FlowRole><x>&', 'U02')");
  AnsiString xml = Counter("GetYQApprove", VarArrayOf({"DS", "VORN74F", "VORMB.MB001='Y4' and VORMB.MB002='5''1<'",
                                                       "936"})).ToStr();
  EXPECT_EQ(ApprovalRows(xml), (std::vector<std::vector<AnsiString>>{{"1", "1", "</FlowRole><x>&", "U02", ""}}));
  struct Case {
    Variant params;
    const char* errNum;
  };
  // Number 2 answers an unknown user, 3 another form, and 4 a condition that is empty or more than
  // columns compared with quoted values. These come back inside the XML, whereas a parameter list
  // that is too short raises an exception.
  const Case cases[] = {
      {VarArrayOf({"NOBODY", "VORN74F", "MB001='Y4'", "936"}), "2"},
      {VarArrayOf({"DS", "OTHERF", "MB001='Y4'", "936"}), "3"},
      {VarArrayOf({"DS", "VORN74F", "MB001='Y4' OR 1=1", "936"}), "4"},
      {VarArrayOf({"DS", "VORN74F", "MB001=MB002", "936"}), "4"},
      {VarArrayOf({"DS", "VORN74F", "", "936"}), "4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrNum(Counter("GetYQApprove", c.params).ToStr()), c.errNum);
  EXPECT_THROW(Counter("GetYQApprove", VarArrayOf({"DS"})), xkv::EOleException);
}

// ------------------------------------------------------------------ CallWebService

AnsiString OpinionRequest(const AnsiString& method, const AnsiString& form, const AnsiString& sheet) {
  // The arguments are pasted in without escaping, so they must be plain text. The space in the end
  // tag of SystemID is legal XML, though a search for the exact tag text would miss it.
  return "<Request><RequestMethod>" + method + "</RequestMethod><LogOnInfo><SenderIP>127.0.0.1</SenderIP>"
         "<ReceiverIP>127.0.0.1</ReceiverIP><YQSiteName>DEMO-SITE</YQSiteName><YQLogonID>DS</YQLogonID>"
         "<SystemID>Lumora</SystemID ></LogOnInfo><RequestContent><ContentText><Form><TargetFormID>" + form +
         "</TargetFormID><TargetSheetNo>" + sheet + "</TargetSheetNo></Form></ContentText></RequestContent></Request>";
}

TEST_F(WorkflowTest, OpinionServiceAnswersThePageOfTheSheet) {
  const char* site = "http://127.0.0.1:8080/routeway/service";
  AnsiString answer = Counter("CallWebService", VarArrayOf({site, "GetApproveOpinion",
                                                            OpinionRequest("GetApproveOpinion", "VORN74F", "VF2024-0001"), "N"}))
                          .ToStr();
  xkv::TXmlDocument doc = xkv::TXmlDocument::New();
  // The answer carries no XML declaration, so one is put in front; XML allows it only at the very
  // start. ASSERT stops the test here, as the next check needs a loaded document.
  ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + answer));
  EXPECT_EQ(doc.DocumentElement().SelectSingleNode("//Response/ResponseContent/ContentText/URL").Text(),
            "http://127.0.0.1:8080/routeway/opinion?form=VORN74F&sheet=VF2024-0001");
  // An unknown sheet is no error: the answer keeps its elements and leaves the URL empty. The call
  // works with an empty second parameter, so the method is also taken from the request text.
  AnsiString none = Counter("CallWebService", VarArrayOf({site, "", OpinionRequest("GetApproveOpinion", "VORN74F", "X"), "N"})).ToStr();
  EXPECT_EQ(none, "<Response><ResponseContent><ContentText><URL></URL></ContentText></ResponseContent></Response>");

  const std::vector<Variant> refused = {
      VarArrayOf({"http://elsewhere/", "", OpinionRequest("GetApproveOpinion", "VORN74F", "VF2024-0001"), "N"}),
      VarArrayOf({site, "", OpinionRequest("DeleteSheet", "VORN74F", "VF2024-0001"), "N"}),
      VarArrayOf({site, "", "<Request><unclosed>", "N"}),
      VarArrayOf({site}),
  };
  for (const Variant& params : refused) EXPECT_THROW(Counter("CallWebService", params), xkv::EOleException);
}

}  // namespace
