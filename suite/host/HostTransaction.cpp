// A client's transaction on the company database.
#include "suite/host/HostTransaction.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/appserver/SqlGuard.h"
#include "suite/appserver/SqlRewriter.h"
#include "suite/appserver/HostDatabase.h"

namespace suite {

namespace {

using appserver::TSqlDatabase;

constexpr const char* kServerName = "VantorWorkCenter.Manager";
// A transaction may run this long.
constexpr double kTransactionSeconds = 30;

// The statement texts of the call: the elements of its first element, or that element itself.
std::vector<AnsiString> StatementTexts(const Variant& params) {
  // An empty array is refused here too, because the next step reads its first element.
  if (!params.IsArray() || params.HighBound(1) < params.LowBound(1))
    throw xkv::EOleException("TransactionSQL takes [[statement, ...], '']", 0, kServerName);
  std::vector<AnsiString> texts;
  for (const Variant& item : ParamList(params[params.LowBound(1)])) {
    if (item.IsArray()) throw xkv::EOleException("TransactionSQL: a statement must be a text", 0, kServerName);
    // Blank texts are dropped, so a call fails for lack of statements only when all of them are
    // blank.
    if (!xkv::Trim(item.ToStr()).empty()) texts.push_back(item.ToStr());
  }
  if (texts.empty()) throw xkv::EOleException("TransactionSQL: no statement", 0, kServerName);
  return texts;
}

}  // namespace

THostTransaction::THostTransaction(AnsiString databaseFile) : file_(std::move(databaseFile)) {}

THostTransaction::~THostTransaction() = default;

void THostTransaction::Open() {
  // The connection and the table names are kept for later calls; a table created after the first
  // call is not in tables_.
  if (db_) return;
  db_ = std::make_unique<TSqlDatabase>(file_, TSqlDatabase::dmReadWrite);
  appserver::TSqlStatement st =
      db_->Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
  while (st.Step()) tables_.insert(st.Text(0));
}

// The guard lives only for this call, while the returned statement is stepped later by Run. The
// text is rewritten first, so the guard judges what will really run.
appserver::TSqlStatement THostTransaction::Prepare(const AnsiString& text) {
  // The guard decides while the statement is prepared; the transaction's own BEGIN and COMMIT run
  // without it.
  appserver::TSqlGuard guard(*db_);
  guard.AllowTables(tables_);
  guard.AllowWrites({std::begin(kClientWritableTables), std::end(kClientWritableTables)});
  return guard.PrepareWrite(appserver::RewriteSql(text));
}

Variant THostTransaction::Run(const Variant& params) {
  // Malformed parameters raise before the database is opened or the deadline armed.
  std::vector<AnsiString> texts = StatementTexts(params);
  Open();
  xkv::Integer changed = 0;
  db_->ArmDeadline(kTransactionSeconds);
  try {
    // Declared inside the try so that an exception destroys it, ending the transaction, before a
    // handler disarms the deadline.
    appserver::TSqlTransaction transaction(*db_);
    for (const AnsiString& text : texts) {
      appserver::TSqlStatement st = Prepare(text);
      // Stepping to the end completes the statement; rows it may return are discarded.
      while (st.Step()) {
      }
      // Read after each statement, as the count covers only the latest one: 2 rows deleted and
      // then 1 inserted answer 3.
      changed += db_->Changes();
    }
    // Inside the try, so a failing commit is reported like a failing statement.
    transaction.Commit();
  } catch (const xkv::EDatabaseError& e) {
    db_->DisarmDeadline();
    throw xkv::EOleException("TransactionSQL: " + e.Message() + "; nothing was changed", 0, kServerName);
  } catch (...) {
    // Errors of other kinds pass on unchanged, but the deadline must still be disarmed, as the
    // connection outlives the call.
    db_->DisarmDeadline();
    throw;
  }
  db_->DisarmDeadline();
  return Variant(changed);
}

}  // namespace suite
