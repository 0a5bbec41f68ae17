// A client's session: identity, parameters, tables and rights.
#include "suite/appserver/Session.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlGuard.h"

namespace suite::appserver {
namespace {

using xkv::SameText;
using xkv::Trim;

// ConnectParams element i as trimmed text; '' when it is missing or no text.
AnsiString ParamText(const Variant& params, int i) {
  int index = params.LowBound(1) + i;
  if (index > params.HighBound(1)) return {};
  const Variant& v = params[index];
  // A value that is no string counts as missing, which CheckIdentity then answers with
  // crMalformed.
  return v.IsString() ? Trim(v.AsString()) : AnsiString();
}

// Puts the own group first and skips it in the set, so it appears once: own B with groups A, B and
// C gives 'B','A','C'.
AnsiString QuotedList(const std::set<AnsiString>& first, const AnsiString& own) {
  AnsiString out = "'" + own + "'";
  for (const AnsiString& g : first)
    if (g != own) out += ",'" + g + "'";
  return out;
}

}  // namespace

// Names match in any case. A later value replaces the earlier one in place, together with its sent
// flag, so the order of calls decides which value wins.
void TServerParams::Set(const AnsiString& name, const AnsiString& value, bool sent) {
  for (Param& p : params_)
    if (SameText(p.Name, name)) {
      p.Value = value;
      p.Sent = sent;
      return;
    }
  params_.push_back({name, value, sent});
}

AnsiString TServerParams::Get(const AnsiString& name) const {
  for (const Param& p : params_)
    if (SameText(p.Name, name)) return p.Value;
  return {};
}

// Joins the parameters meant for the client as name=value lines, with CR LF between them and none
// at the end. Those with Sent false stay readable through Get on the server.
AnsiString TServerParams::Text() const {
  AnsiString out;
  for (const Param& p : params_) {
    if (!p.Sent) continue;
    if (!out.empty()) out += "\r\n";
    out += p.Name + "=" + p.Value;
  }
  return out;
}

std::vector<AnsiString> SplitList(const AnsiString& text) {
  std::vector<AnsiString> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    // Taking the end of the text as the last comma moves start past the size and ends the loop.
    // "A, ,B" gives A and B, since blank items are dropped.
    if (comma == AnsiString::npos) comma = text.size();
    AnsiString item = Trim(text.substr(start, comma - start));
    if (!item.empty()) out.push_back(item);
    start = comma + 1;
  }
  return out;
}

TSession::TSession(const AnsiString& databaseFile, TServerSettings settings)
    : file_(databaseFile), settings_(std::move(settings)), writer_(std::make_unique<TSqlDatabase>(databaseFile, TSqlDatabase::dmReadWrite)) {}

std::unique_ptr<TSqlDatabase> TSession::OpenReader() const {
  // The cast comes before the multiplication because the product can exceed an int: 2048 MB is
  // already 2147483648 bytes.
  return std::make_unique<TSqlDatabase>(file_, TSqlDatabase::dmReadOnly,
                                        static_cast<Int64>(settings_.QueryTempMB) * 1024 * 1024);
}

void TSession::RequireAccepted() const {
  if (!accepted_)
    throw xkv::EOleException("The application server has not accepted a connection of this client", 1,
                             "COPNV01S.Class1");
}

const TProgramTables& TSession::Tables() const {
  RequireAccepted();
  return tables_;
}

// Forgets the former parameters, rights and tables before checking, so a refused client keeps
// nothing of an earlier connection. accepted_ is set last: if LoadParams or LoadTables raises, the
// session stays unaccepted and RequireAccepted blocks it. LoadTables needs the parameters that
// LoadParams has gathered.
TConnectResult TSession::Connect(const Variant& connectParams) {
  accepted_ = false;
  params_ = TServerParams();
  rights_ = TServerRights();
  tables_ = TProgramTables();
  readable_.clear();
  TConnectResult result = CheckIdentity(connectParams);
  if (result != crAccepted) return result;
  LoadParams();
  LoadTables();
  accepted_ = true;
  return crAccepted;
}

// Looks up the company's database name itself and then passes the same checks as a client. An
// unknown company gives an empty name, which is answered as crMalformed.
TConnectResult TSession::ConnectUser(const AnsiString& program, const AnsiString& user, const AnsiString& company) {
  TSqlStatement st = Writer().Prepare("SELECT MA003 FROM ADMMA WHERE MA001 = ?");
  st.BindText(1, company);
  AnsiString database = st.Step() ? st.Text(0) : AnsiString();
  return Connect(xkv::VarArrayOf({Variant(program), Variant(user), Variant(company), Variant(database)}));
}

// The first failed check decides the result. The members take the IDs as stored in the tables, not
// as sent, but they are set along the way, so after a refusal some may already hold new values and
// count for nothing until accepted_ is true.
TConnectResult TSession::CheckIdentity(const Variant& params) {
  if (!params.IsArray() || params.DimCount() != 1) return crMalformed;
  AnsiString program = xkv::UpperCase(ParamText(params, 0));
  AnsiString user = ParamText(params, 1);
  AnsiString company = ParamText(params, 2);
  AnsiString database = ParamText(params, 3);
  if (program.empty() || user.empty() || company.empty() || database.empty()) return crMalformed;

  TSqlStatement st = Writer().Prepare("SELECT MB001 FROM ADMMB WHERE MB001 = ?");
  st.BindText(1, program);
  if (!st.Step()) return crUnknownProgram;
  program_ = st.Text(0);

  st = Writer().Prepare("SELECT MF001, MF003, MF004, MF005 FROM ADMMF WHERE MF001 = ?");
  st.BindText(1, user);
  if (!st.Step()) return crUnknownUser;
  // Only an exact "Y" lets the user in; an empty or other value counts as locked.
  if (st.Text(3) != "Y") return crUserLocked;
  if (!SameText(Trim(st.Text(1)), company)) return crWrongCompany;
  user_ = st.Text(0);
  group_ = st.Text(2);

  st = Writer().Prepare("SELECT MA001, MA003 FROM ADMMA WHERE MA001 = ?");
  st.BindText(1, company);
  if (!st.Step()) return crWrongCompany;
  if (!SameText(Trim(st.Text(1)), database)) return crWrongDatabase;
  company_ = st.Text(0);
  return crAccepted;
}

void TSession::LoadParams() {
  // Rows come from general to specific, and since Set overwrites, the last one wins. The rank is 0
  // for everyone, 1 for the user alone, 2 for the program alone and 3 for both, so a program's
  // value beats a user's general one. Within a rank the higher rowid wins.
  TSqlStatement st = Writer().Prepare(
      "SELECT MS003, MS004, MS005 FROM ADMMS WHERE MS001 IN ('', ?1) AND MS002 IN ('', ?2) "
      "ORDER BY (MS001 <> '') * 2 + (MS002 <> ''), rowid");
  st.BindText(1, program_);
  st.BindText(2, user_);
  while (st.Step()) params_.Set(st.Text(0), st.Text(1), st.Text(2) != "N");

  // The main group is a member even without a row of its own in ADMMG.
  groups_ = {group_};
  st = Writer().Prepare("SELECT MG002 FROM ADMMG WHERE MG001 = ? ORDER BY MG002");
  st.BindText(1, user_);
  while (st.Step()) groups_.insert(st.Text(0));

  // The user's own rights row wins; then the own group's; then the other groups' in name order.
  std::vector<AnsiString> holders{user_, group_};
  for (const AnsiString& g : groups_)
    if (g != group_) holders.push_back(g);
  AnsiString power, exPower;
  st = Writer().Prepare("SELECT MH003, MH004 FROM ADMMH WHERE MH001 = ? AND MH002 = ?");
  for (const AnsiString& holder : holders) {
    // A stepped SQLite statement must be reset before it takes new bindings for the next holder.
    st.Reset();
    st.BindText(1, holder);
    st.BindText(2, program_);
    if (st.Step()) {
      power = st.Text(0);
      exPower = st.Text(1);
      // The first row found decides alone, even when its texts are empty; rights of several groups
      // are not added together.
      break;
    }
  }
  // Set after the ADMMS rows, so that a configured row of the same name cannot replace these
  // computed values.
  params_.Set("USER_GROUP", group_, true);
  params_.Set("GROUP_LIST", QuotedList(groups_, group_), true);
  params_.Set("POWER_DATA", power, true);
  params_.Set("EX_POWER", exPower, true);
  // Without a rights row power is '', and TServerRights then grants no action.
  rights_ = TServerRights(power, user_, groups_);
}

// Works on tables_ directly, since Tables() would raise while the connection is not yet accepted.
// A program without a master table ends early with no selects and no readable tables.
void TSession::LoadTables() {
  tables_.MasterTable = Trim(params_.Get("M11_TABLE"));
  tables_.MasterKeys = SplitList(params_.Get("M11_KEY"));
  tables_.DetailTable = Trim(params_.Get("D11_TABLE"));
  tables_.DetailKeys = SplitList(params_.Get("D11_KEY"));
  if (tables_.MasterTable.empty()) return;
  tables_.MasterSelect = Trim(params_.Get("M11_SELECT"));
  if (tables_.MasterSelect.empty()) tables_.MasterSelect = "SELECT * FROM " + QuoteName(tables_.MasterTable);
  if (tables_.HasDetail()) {
    tables_.DetailSelect = Trim(params_.Get("D11_SELECT"));
    if (tables_.DetailSelect.empty()) tables_.DetailSelect = "SELECT * FROM " + QuoteName(tables_.DetailTable);
  }
  if (tables_.MasterKeys.empty()) throw xkv::EDatabaseError("Program " + program_ + ": M11_KEY is not configured");
  // Compares only the number of columns: with two master keys the detail needs at least three, the
  // extra ones telling the rows of one document apart.
  if (tables_.HasDetail() && tables_.DetailKeys.size() <= tables_.MasterKeys.size())
    throw xkv::EDatabaseError("Program " + program_ + ": D11_KEY must extend M11_KEY");
  LoadStatusFields();

  // The selects are prepared on a read-only connection to learn which tables they read, so a
  // faulty configured text already fails while connecting. The tables named by parameters are
  // added to the same set afterwards.
  std::unique_ptr<TSqlDatabase> reader = OpenReader();
  TSqlGuard guard(*reader);
  for (const AnsiString* select : {&tables_.MasterSelect, &tables_.DetailSelect}) {
    if (select->empty()) continue;
    try {
      readable_.merge(guard.TablesRead(*select));
    } catch (const xkv::EDatabaseError& e) {
      throw xkv::EDatabaseError("Program " + program_ + ": its select text does not prepare: " + e.Message());
    }
  }
  for (const char* name : {"M11_TABLE", "D11_TABLE", "H11_TABLE", "F11_TABLE"})
    if (!Trim(params_.Get(name)).empty()) readable_.insert(xkv::UpperCase(Trim(params_.Get(name))));
  for (const AnsiString& t : SplitList(params_.Get("READ_TABLES"))) readable_.insert(xkv::UpperCase(t));
}

// Each parameter is optional, and a blank one leaves its field empty. A given name must be a
// column of the master table, or of the detail table for BODY_STATUS_FIELD; otherwise the
// connection fails.
void TSession::LoadStatusFields() {
  struct Column {
    const char* Param;
    AnsiString TProgramTables::*Field;
    bool Detail;
  };
  const Column columns[] = {{"STATUS_FIELD", &TProgramTables::StatusField, false},
                            {"BODY_STATUS_FIELD", &TProgramTables::BodyStatusField, true},
                            {"CONFIRM_DATE_FIELD", &TProgramTables::ConfirmDateField, false},
                            {"CONFIRMER_FIELD", &TProgramTables::ConfirmerField, false},
                            {"SIGNOFF_FIELD", &TProgramTables::SignOffField, false}};
  for (const Column& c : columns) {
    AnsiString name = Trim(params_.Get(c.Param));
    if (name.empty()) continue;
    const AnsiString& table = c.Detail ? tables_.DetailTable : tables_.MasterTable;
    // The test for an empty table name comes first, so a detail field configured without a detail
    // table raises this error and loads no table.
    if (table.empty() || !Table(table).Find(name))
      throw xkv::EDatabaseError("Program " + program_ + ": " + c.Param + " names no column of its tables");
    tables_.*c.Field = name;
  }
}

// Loads a table's description on first use and keeps it. Connect does not clear this list, so a
// table altered later is still seen with its old columns by this session.
const TTableInfo& TSession::Table(const AnsiString& name) {
  for (const TTableInfo& t : tableInfos_)
    if (SameText(t.Name(), name)) return t;
  tableInfos_.push_back(TTableInfo::Load(Writer(), name));
  return tableInfos_.back();
}

}  // namespace suite::appserver
