// SQLite connections and statements.
#include "suite/appserver/SqlDatabase.h"

#include <sqlite3.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlRewriter.h"

namespace suite::appserver {
namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 10000;
// Limits of the read-only connections that run client texts: no text or statement beyond these.
constexpr int kReaderValueBytes = 16 * 1024 * 1024;
constexpr int kReaderSqlBytes = 1024 * 1024;

// Tests eight bytes at a time for a set top bit and the rest singly: 13 bytes take one word and
// five single steps. The memcpy allows any alignment, and an empty text counts as ASCII.
bool IsAscii(const char* s, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if (word & 0x8080808080808080u) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// UTF-8 in the process code page through the current converter, by way of a reused UTF-16 buffer:
// one pass into room for two bytes a unit (what a double-byte code page takes at most), two passes
// for a converter that needs more.
AnsiString Utf8ToProcessText(const char* utf8, size_t length) {
  thread_local WideString units;
  xkv::Utf8ToWide(utf8, length, units);
  int count = static_cast<int>(units.size());
  // Five units get room for 10 bytes, and the text is then cut to the length really written.
  AnsiString out(2 * units.size(), '\0');
  int n = xkv::WideCharToMultiByte(xkv::CP_ACP, 0, units.data(), count, out.data(), static_cast<int>(out.size()),
                                   nullptr, nullptr);
  // Zero means that nothing was written, as when the room was too small; WideToAnsi then does the
  // whole conversion.
  if (n == 0) return xkv::WideToAnsi(units);
  out.resize(static_cast<size_t>(n));
  return out;
}

[[noreturn]] void Fail(sqlite3* db, const AnsiString& what) {
  throw xkv::EDatabaseError(what + ": " + FromDbText(sqlite3_errmsg(db), std::strlen(sqlite3_errmsg(db))));
}

}  // namespace

// ASCII bytes are the same in UTF-8 and in the process code page, so the common case skips the
// conversion.
std::string ToDbText(const AnsiString& text) {
  if (IsAscii(text.data(), text.size())) return text;
  return xkv::AnsiToUtf8(text);
}

AnsiString FromDbText(const char* utf8, size_t length) {
  if (IsAscii(utf8, length)) return AnsiString(utf8, length);
  return Utf8ToProcessText(utf8, length);
}

// Unlike the wall clock, this clock does not jump when the system time is set, which deadlines and
// log periods depend on. Its values only make sense as differences.
double MonotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Seventeen digits from year to milliseconds, so stamps compared as text sort by time. Minutes are
// nn, since mm is the month.
AnsiString ServerTimeStamp() {
  return xkv::FormatDateTime("yyyymmddhhnnsszzz", xkv::Now());
}

// Statements.

TSqlStatement& TSqlStatement::operator=(TSqlStatement&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(st_);
    // Leaves the source empty, so its destructor finalizes nothing; sqlite3_finalize accepts null.
    st_ = std::exchange(o.st_, nullptr);
  }
  return *this;
}

TSqlStatement::~TSqlStatement() { sqlite3_finalize(st_); }

void TSqlStatement::BindText(int index, const AnsiString& text) {
  std::string utf8 = ToDbText(text);
  // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because utf8 ends with this
  // method.
  sqlite3_bind_text(st_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Passes the value on with its storage type and without a trip through the code page. The source
// statement must be standing on a row.
void TSqlStatement::BindColumn(int index, const TSqlStatement& from, int column) {
  sqlite3_bind_value(st_, index, sqlite3_column_value(from.st_, column));
}

void TSqlStatement::Bind(int index, const Variant& v) {
  if (v.IsArray()) {
    // Only byte arrays have a stored form, the blob; arrays of other element types are refused.
    if ((v.VarType() & xkv::varTypeMask) != xkv::varByte) throw xkv::EDatabaseError("An array cannot be stored");
    std::string bytes = xkv::VarByteArrayBytes(v);
    sqlite3_bind_blob(st_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return;
  }
  switch (v.VarType()) {
    case xkv::varEmpty: case xkv::varNull: sqlite3_bind_null(st_, index); return;
    case xkv::varBoolean: sqlite3_bind_int(st_, index, v.AsBoolean() ? 1 : 0); return;
    case xkv::varSingle: case xkv::varDouble: case xkv::varCurrency: case xkv::varDate:
      sqlite3_bind_double(st_, index, v.AsDouble());
      return;
    case xkv::varString: BindText(index, v.AsString()); return;
    // Wide text goes straight to UTF-8, so characters that the process code page lacks are kept.
    case xkv::varOleStr: {
      std::string utf8 = xkv::WideToUtf8(v.AsWideString());
      sqlite3_bind_text(st_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      return;
    }
    case xkv::varDispatch: throw xkv::EDatabaseError("An automation object cannot be stored");
    default: sqlite3_bind_int64(st_, index, v.AsInt64()); return;
  }
}

bool TSqlStatement::Step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(st_);
  // The message is copied before the reset. The reset then ends the failed run, so the statement
  // holds no locks and can be used again.
  AnsiString message = FromDbText(sqlite3_errmsg(db), std::strlen(sqlite3_errmsg(db)));
  sqlite3_reset(st_);
  throw xkv::EDatabaseError(message);
}

void TSqlStatement::Reset() {
  sqlite3_reset(st_);
  // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound again
  // NULL instead of a leftover of the last run.
  sqlite3_clear_bindings(st_);
}

int TSqlStatement::ColumnCount() const { return sqlite3_column_count(st_); }

AnsiString TSqlStatement::ColumnName(int c) const {
  const char* name = sqlite3_column_name(st_, c);
  return FromDbText(name, std::strlen(name));
}

AnsiString TSqlStatement::ColumnDeclType(int c) const {
  const char* t = sqlite3_column_decltype(st_, c);
  // SQLite gives null for a column that is an expression and not a table column; the answer is
  // then ''.
  return t ? AnsiString(t) : AnsiString();
}

bool TSqlStatement::IsNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }

AnsiString TSqlStatement::Text(int c) const {
  // The bytes as stored: read as a blob, a text needs no terminating zero (no copy inside SQLite).
  const char* text = static_cast<const char*>(sqlite3_column_blob(st_, c));
  // The pointer is fetched before the length, since fetching may convert the value and so change
  // its size. NULL and an empty text both give ''.
  return text ? FromDbText(text, static_cast<size_t>(sqlite3_column_bytes(st_, c))) : AnsiString();
}

// Answers the UTF-8 bytes without converting them to the process code page.
std::string TSqlStatement::RawText(int c) const {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st_, c))) : std::string();
}

Int64 TSqlStatement::Integer(int c) const { return sqlite3_column_int64(st_, c); }

double TSqlStatement::Float(int c) const { return sqlite3_column_double(st_, c); }

Variant TSqlStatement::Value(int c) const {
  // The type is asked first, because reading a column in another form may convert it.
  switch (sqlite3_column_type(st_, c)) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER: return Variant::OfType(xkv::varInt64, Integer(c));
    case SQLITE_FLOAT: return Variant(Float(c));
    case SQLITE_BLOB: {
      const char* blob = static_cast<const char*>(sqlite3_column_blob(st_, c));
      // An empty blob comes back as a null pointer, which must not reach the std::string
      // constructor.
      return xkv::VarByteArray(std::string(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(st_, c))));
    }
    default: return Variant(Text(c));
  }
}

// Connections.

TSqlDatabase::TSqlDatabase(const AnsiString& fileName, TMode mode, Int64 tempBytes)
    : tempCap_(tempBytes > 0 ? std::make_unique<TTempFileCap>(tempBytes) : nullptr), fileName_(fileName) {
  int flags = mode == dmReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const char* vfs = tempCap_ ? tempCap_->VfsName() : nullptr;
  // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so a connection must not be used by
  // two threads at once.
  if (sqlite3_open_v2(fileName.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK) {
    AnsiString message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open usually still leaves a handle that has to be closed; it is null only when
    // memory ran out.
    sqlite3_close(db_);
    throw xkv::EDatabaseError("Cannot open the database " + fileName + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Defensive mode disables SQL features that could deliberately corrupt the database file.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Progress is called about every 1000 steps of SQLite's virtual machine, so a deadline also ends
  // a statement that runs long without giving a row.
  sqlite3_progress_handler(db_, 1000, &TSqlDatabase::Progress, this);
  RegisterSqlFunctions(db_);
  try {
    if (mode == dmReadWrite) {
      // WAL lets readers go on while one connection writes. Foreign keys are enforced per
      // connection, so they are switched on at each open.
      Execute("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
    } else {
      Execute("PRAGMA query_only=ON;");
      sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kReaderValueBytes);
      sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, kReaderSqlBytes);
      // With no attached databases allowed, ATTACH fails and a client text stays within this one
      // file.
      sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the handle is closed here.
    sqlite3_close(db_);
    throw;
  }
}

// Statements must be finalized first, as sqlite3_close refuses while any remain. The body runs
// before the members go, so tempCap_ outlives the connection that uses its VFS.
TSqlDatabase::~TSqlDatabase() { sqlite3_close(db_); }

void TSqlDatabase::Execute(const AnsiString& script) {
  char* error = nullptr;
  if (sqlite3_exec(db_, ToDbText(script).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    AnsiString message = error ? FromDbText(error, std::strlen(error)) : AnsiString("unknown error");
    // SQLite allocated the message, so it is freed here once it has been copied.
    sqlite3_free(error);
    throw xkv::EDatabaseError(message);
  }
}

// The whole script runs in one transaction, so an error halfway leaves nothing of it behind. It
// must not begin a transaction itself. Its bytes go to SQLite unconverted, so the file has to be
// UTF-8.
void TSqlDatabase::ExecuteFile(const AnsiString& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw xkv::EDatabaseError("Cannot read the SQL file " + fileName);
  std::ostringstream script;
  script << in.rdbuf();
  TSqlTransaction transaction(*this);
  char* error = nullptr;
  if (sqlite3_exec(db_, script.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    AnsiString message = error ? FromDbText(error, std::strlen(error)) : AnsiString("unknown error");
    sqlite3_free(error);
    throw xkv::EDatabaseError(fileName + ": " + message);
  }
  transaction.Commit();
}

TSqlStatement TSqlDatabase::Prepare(const AnsiString& sql) {
  sqlite3_stmt* st = nullptr;
  std::string text = ToDbText(sql);
  // Only the first statement of the text is compiled; anything after it is ignored.
  if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, nullptr) != SQLITE_OK)
    Fail(db_, "SQL error");
  return TSqlStatement(st);
}

int TSqlDatabase::Changes() const { return sqlite3_changes(db_); }

AnsiString TSqlDatabase::LastError() const { return FromDbText(sqlite3_errmsg(db_), std::strlen(sqlite3_errmsg(db_))); }

// The deadline covers every statement of the connection until it is disarmed or armed anew.
void TSqlDatabase::ArmDeadline(double seconds) { deadline_ = MonotonicSeconds() + seconds; }

void TSqlDatabase::DisarmDeadline() { deadline_ = 0; }

int TSqlDatabase::Progress(void* self) {
  auto* db = static_cast<TSqlDatabase*>(self);
  // A nonzero answer interrupts the running statement, and Step then raises. Armed at 500 for 30
  // seconds, the check answers 1 once the clock is past 530; a deadline of 0 means none.
  return db->deadline_ != 0 && MonotonicSeconds() > db->deadline_ ? 1 : 0;
}

// Transactions.

TSqlTransaction::TSqlTransaction(TSqlDatabase& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

TSqlTransaction::~TSqlTransaction() {
  // Goes to SQLite directly and ignores the result, because Execute could raise and a destructor
  // must not.
  if (open_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqlTransaction::Commit() {
  db_.Execute("COMMIT");
  // Reached only when COMMIT succeeded; if it raised, open_ is still set and the destructor rolls
  // back.
  open_ = false;
}

}  // namespace suite::appserver
