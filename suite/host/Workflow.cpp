// The workflow server functions.
#include "suite/host/Workflow.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XmlDocument.h"

namespace suite {

namespace {

// Queues sign-off jobs, lists the state of approvals and answers one kind of web-service request,
// all from database tables. InsertJob passes a job through TJob::Read for its shape, Refused for
// the state of the database and Store for the writing, and turns the outcome into a status code.
// Approvals reports a wrong user, form or key inside its XML answer, whereas CallWebService
// raises. Queries run on db_; writing has a connection of its own, writer_, opened by the first
// job that gets as far as Store.
constexpr const char* kServerName = "VantorWorkCenter.Manager";
constexpr const char* kOpinionMethod = "GetApproveOpinion";
// The request kinds a sender may ask for.
constexpr const char* kRequestKinds[] = {"SP7", "SP8"};
// Elements of a job's parameters without and with page images; of its job record.
constexpr int kPlainJobSize = 12;
constexpr int kImageJobSize = 14;
constexpr int kJobRecordSize = 17;

// One pass over the characters, so the ampersand of an inserted entity is not escaped again: a<b&c
// becomes a&lt;b&amp;c.
AnsiString XmlEscape(const AnsiString& text) {
  AnsiString out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Only the value is escaped; the name goes out as it is and must be a valid element name.
AnsiString Element(const char* name, const AnsiString& value) {
  return AnsiString("<") + name + ">" + XmlEscape(value) + "</" + name + ">";
}

// In this format nn stands for minutes and zzz for milliseconds, so 14:07:09.045 ends in
// 140709045. With its fixed width of 17 digits the text sorts in order of time.
AnsiString TimeStamp() { return xkv::FormatDateTime("yyyymmddhhnnsszzz", xkv::Now()); }

// The values of a key condition ("T.A='x' and T.B=2"), joined by "||"; false when the text is not a
// plain conjunction of key fields compared with values.
bool KeyOfCondition(const AnsiString& condition, AnsiString& key) {
  static const std::regex kPair(R"(^\s*(?:[A-Za-z_][A-Za-z0-9_]*\.)?[A-Za-z_][A-Za-z0-9_]*\s*=\s*)"
                                R"((?:'((?:[^']|'')*)'|(-?[0-9]+(?:\.[0-9]+)?))\s*)");
  static const std::regex kAnd(R"(^[Aa][Nn][Dd]\s)");
  std::string rest = condition;
  key.clear();
  // Each round takes one comparison off the front of the text, and from the second round on an
  // "and" before it. "T.A='x' and T.B=2" gives "x||2"; an empty text or a dangling "and" gives
  // false. After false, key may hold the values read so far.
  for (bool first = true;; first = false) {
    std::smatch m;
    if (!first) {
      if (!std::regex_search(rest, m, kAnd)) return false;
      rest = m.suffix();
    }
    if (!std::regex_search(rest, m, kPair)) return false;
    // The match points into rest, so the value is copied out before rest is overwritten below. A
    // doubled quote inside a quoted value stands for one: 'it''s' becomes it's.
    AnsiString value = m[1].matched ? std::regex_replace(m[1].str(), std::regex("''"), "'") : m[2].str();
    key += (first ? "" : "||") + value;
    rest = m.suffix();
    if (rest.empty()) return true;
  }
}

AnsiString RetInfo(const AnsiString& number, const AnsiString& description) {
  return "<RetInfo>" + Element("ErrNum", number) + Element("ErrDis", description) + "</RetInfo>";
}

// The approval rows as the workflow lists them: passes, their branches, and per branch the
// receivers one after another.
AnsiString ApproveInfo(const Variant& rows) {
  AnsiString xml = "<ApproveInfo><PassNoInfoList>";
  int count = rows.IsEmpty() ? 0 : rows.HighBound(1) + 1;
  // Only the innermost loop advances i; the two outer ones open a group at the row where the last
  // group ended. The rows must therefore come sorted by pass and branch, or a group would be
  // listed more than once. The flow role is taken from the branch's first row.
  for (int i = 0; i < count;) {
    AnsiString pass = rows[i][0].ToStr();
    xml += "<PassNoInfo>" + Element("PassNo", pass) + "<BranchInfoList>";
    while (i < count && rows[i][0].ToStr() == pass) {
      AnsiString branch = rows[i][1].ToStr();
      xml += "<BranchInfo>" + Element("BranchNo", branch) + Element("FlowRole", rows[i][2].ToStr());
      for (; i < count && rows[i][0].ToStr() == pass && rows[i][1].ToStr() == branch; ++i) {
        static const char* kNames[] = {"RecTime",       "ApproveTime",     "ApproveRet",       "RecPersonId",
                                       "RecPersonName", "ApprovePersonId", "ApprovePersonName"};
        // The first three columns are pass, branch and role, so name 0 belongs to column 3 and
        // name 6 to column 9. The names follow the column order of the query in Approvals.
        for (int c = 0; c < 7; ++c) xml += Element(kNames[c], rows[i][c + 3].ToStr());
      }
      xml += "</BranchInfo>";
    }
    xml += "</BranchInfoList></PassNoInfo>";
  }
  return xml + "</PassNoInfoList></ApproveInfo>";
}

// A value that is no array counts as -1, which fails every size check in this code and stays
// distinct from an empty array.
int Count(const Variant& array) { return array.IsArray() ? array.HighBound(1) - array.LowBound(1) + 1 : -1; }

}  // namespace

// A job as the sender handed it over, checked for shape.
struct TWorkflow::TJob {
  AnsiString Company, Program, Key, User, Kind, Sizes;
  Variant Record;
  std::vector<std::string> Images;

  // False when the parameters are not a job of this shape.
  bool Read(const Variant& params) {
    if (Count(params) < 1) return false;
    const Variant& job = ItemOf(params, 0);
    int n = Count(job);
    if (n != kPlainJobSize && n != kImageJobSize) return false;
    Company = ItemOf(job, 0).ToStr();
    Program = ItemOf(job, 1).ToStr();
    Key = ItemOf(job, 2).ToStr();
    User = ItemOf(job, 3).ToStr();
    Record = ItemOf(job, 4);
    // The kind is always last: index 11 in a plain job, index 13 in one with images, where 11 and
    // 12 hold the bytes and the sizes.
    Kind = ItemOf(job, n - 1).ToStr();
    if (Company.empty() || Program.empty() || Key.empty() || User.empty() || Count(Record) != kJobRecordSize)
      return false;
    // The record repeats user, company and program, in this order, and has to agree with the job's
    // own fields.
    if (ItemOf(Record, 0).ToStr() != User || ItemOf(Record, 1).ToStr() != Company || ItemOf(Record, 2).ToStr() != Program)
      return false;
    if (std::none_of(std::begin(kRequestKinds), std::end(kRequestKinds), [this](const char* k) { return Kind == k; }))
      return false;
    return n == kPlainJobSize || ReadImages(ItemOf(job, 11), ItemOf(job, 12).ToStr());
  }

  // The image files back to back and their sizes; false unless the sizes cut the bytes exactly.
  bool ReadImages(const Variant& bytes, const AnsiString& sizes) {
    if (!bytes.IsArray()) return false;
    std::string all = xkv::VarByteArrayBytes(bytes);
    size_t used = 0;
    std::istringstream list(sizes);
    for (std::string size; std::getline(list, size, ';');) {
      xkv::Int64 n = 0;
      // Bytes "abcde" with sizes "2;3" are cut into "ab" and "cde". An empty size, as in "2;;3",
      // is no number and fails, while a semicolon at the very end adds no entry. Bytes left over
      // fail the test at the end.
      if (!xkv::TryStrToInt64(size, n) || n <= 0 || used + n > all.size()) return false;
      Images.push_back(all.substr(used, n));
      used += n;
    }
    Sizes = sizes;
    return !Images.empty() && used == all.size();
  }

  // One line for each record element, an empty element giving an empty line, so that positions are
  // kept.
  AnsiString RecordText() const {
    AnsiString text;
    for (int i = 0; i < kJobRecordSize; ++i) text += ItemOf(Record, i).ToStr() + "\n";
    return text;
  }
};

TWorkflow::TWorkflow(std::shared_ptr<THostDatabase> db) : db_(std::move(db)) {}

TWorkflow::~TWorkflow() = default;

Variant TWorkflow::InsertJob(const Variant& params) {
  TJob job;
  if (!job.Read(params)) return Variant(kJobMalformed);
  if (Refused(job)) return Variant(kJobRefused);
  // Only the writing is covered: a database error raised in Refused goes on to the caller.
  try {
    Store(job);
  } catch (const xkv::EDatabaseError&) {
    return Variant(kJobMalformed);
  }
  return Variant(kJobQueued);
}

// A job passes when its user is active in the company, its program has an entry in one of the two
// settings tables, and no job with the same company, program and key is in the queue.
bool TWorkflow::Refused(const TJob& job) {
  bool activeUser = !db_->Select("SELECT 1 FROM ADMMF WHERE MF001 = ?1 AND MF003 = ?2 AND MF005 = 'Y'",
                                 {job.User, job.Company})
                         .IsEmpty();
  bool settings = !db_->Select("SELECT 1 FROM ADMMQ WHERE MQ001 = ?1 UNION SELECT 1 FROM YQSMC WHERE MC001 = ?1",
                               {job.Program})
                       .IsEmpty();
  bool waiting = !db_->Select("SELECT 1 FROM YQJOBQUE WHERE YQ001 = ?1 AND YQ002 = ?2 AND YQ003 = ?3",
                              {job.Company, job.Program, job.Key})
                      .IsEmpty();
  return !activeUser || !settings || waiting;
}

void TWorkflow::Store(const TJob& job) {
  if (!writer_) writer_ = std::make_unique<appserver::TSqlDatabase>(db_->FileName(), appserver::TSqlDatabase::dmReadWrite);
  // The job row and its page images share one transaction, committed after the last page, so that
  // no job is queued with some of its pages.
  appserver::TSqlTransaction transaction(*writer_);
  appserver::TSqlStatement insert = writer_->Prepare(
      "INSERT INTO YQJOBQUE (YQ001, YQ002, YQ003, YQ004, YQ005, YQ006, YQ007, YQ008, YQ009, YQ010, YQ011, YQ012) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  // The order is that of the columns YQ001 to YQ012. Record elements 3 to 6 do not go in sequence:
  // YQ005 to YQ008 take elements 6, 5, 3 and 4.
  const std::vector<Variant> values = {job.Company,          job.Program,          job.Key,
                                       job.User,             ItemOf(job.Record, 6),    ItemOf(job.Record, 5),
                                       ItemOf(job.Record, 3),    ItemOf(job.Record, 4),    job.Kind,
                                       job.Sizes,            TimeStamp(),          job.RecordText()};
  // Parameters are numbered from 1, and each value is bound as text whatever its type was.
  for (size_t i = 0; i < values.size(); ++i) insert.Bind(static_cast<int>(i + 1), Variant(values[i].ToStr()));
  insert.Step();
  appserver::TSqlStatement image =
      writer_->Prepare("INSERT INTO YQJOBIMG (IM001, IM002, IM003, IM004, IM005) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (size_t page = 0; page < job.Images.size(); ++page) {
    // The one prepared statement serves all pages and is reset before it is bound again; pages are
    // numbered from 1.
    image.Reset();
    image.Bind(1, job.Company);
    image.Bind(2, job.Program);
    image.Bind(3, job.Key);
    image.Bind(4, static_cast<xkv::Integer>(page + 1));
    image.Bind(5, xkv::VarByteArray(job.Images[page]));
    image.Step();
  }
  transaction.Commit();
}

Variant TWorkflow::Approvals(const Variant& params) {
  if (Count(params) < 3) throw xkv::EOleException("GetYQApprove takes [user, form, key condition, code page]", 0, kServerName);
  AnsiString user = ItemOf(params, 0).ToStr(), form = ItemOf(params, 1).ToStr(), key;
  AnsiString info;
  // The checks run in this order and the first that fails sets the error number. The last one also
  // fills key, which the query below needs.
  if (db_->Select("SELECT 1 FROM ADMMF WHERE MF001 = ?1 AND MF005 = 'Y'", {user}).IsEmpty())
    info = RetInfo("2", "unknown user " + user);
  else if (db_->Select("SELECT 1 FROM ADMMQ WHERE MQ005 = ?1 UNION SELECT 1 FROM YQSMC WHERE MC009 = ?1", {form})
               .IsEmpty())
    info = RetInfo("3", "unknown sign-off form " + form);
  else if (!KeyOfCondition(ItemOf(params, 2).ToStr(), key))
    info = RetInfo("4", "not a key condition: " + ItemOf(params, 2).ToStr());
  if (!info.empty()) return Variant("<RetVal>" + info + "</RetVal>");
  // ApproveInfo relies on this sorting. When there are no rows, the answer is still error number
  // 0, with an empty list.
  Variant rows = db_->Select(
      "SELECT AP003, AP004, AP006, AP007, AP008, AP009, AP010, AP011, AP012, AP013 FROM YQAPPR "
      "WHERE AP001 = ?1 AND AP002 = ?2 ORDER BY AP003, AP004, AP005",
      {form, key});
  return Variant("<RetVal>" + RetInfo("0", "") + ApproveInfo(rows) + "</RetVal>");
}

Variant TWorkflow::CallWebService(const Variant& params) {
  if (Count(params) < 3) throw xkv::EOleException("CallWebService takes [address, method, request, flag]", 0, kServerName);
  AnsiString address = ItemOf(params, 0).ToStr();
  // The address is only looked up among the registered sites; nothing is sent to it, and the
  // answer is built from the database.
  if (db_->Select("SELECT 1 FROM XKVMB WHERE MB008 = ?1", {address}).IsEmpty())
    throw xkv::EOleException("CallWebService: no workflow site serves " + address, 0, kServerName);
  xkv::TXmlDocument request = xkv::TXmlDocument::New();
  if (!request.LoadXML(ItemOf(params, 2).ToStr()))
    throw xkv::EOleException("CallWebService: the request is no XML: " + request.ParseError().Reason, 0, kServerName);
  // The paths start with a slash and so count from the document's root, although the search begins
  // at the root element. A missing node reads as ''.
  auto text = [&request](const char* path) {
    xkv::TXmlNode node = request.DocumentElement().SelectSingleNode(path);
    return node ? xkv::Trim(node.Text()) : AnsiString();
  };
  if (text("/Request/RequestMethod") != kOpinionMethod)
    throw xkv::EOleException("CallWebService: the service offers " + AnsiString(kOpinionMethod) + " only", 0, kServerName);
  Variant rows = db_->Select("SELECT OP003 FROM YQOPN WHERE OP001 = ?1 AND OP002 = ?2",
                             {text("/Request/RequestContent/ContentText/Form/TargetFormID"),
                              text("/Request/RequestContent/ContentText/Form/TargetSheetNo")});
  // Without a stored opinion the answer carries an empty URL element and no error.
  AnsiString url = rows.IsEmpty() ? AnsiString() : rows[0][0].ToStr();
  return Variant("<Response><ResponseContent><ContentText>" + Element("URL", url) +
                 "</ContentText></ResponseContent></Response>");
}

}  // namespace suite
