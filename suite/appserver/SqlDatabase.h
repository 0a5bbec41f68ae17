// A thin layer over SQLite connections and statements. The database stores texts as UTF-8; values
// cross this boundary as variants whose 8-bit texts are in the process code page.
#pragma once

#include <memory>
#include <utility>

#include "platform/rtl/Variant.h"
#include "suite/appserver/TempFileCap.h"

struct sqlite3;
struct sqlite3_stmt;

namespace suite::appserver {

using xkv::AnsiString;
using xkv::Int64;
using xkv::Variant;
using xkv::WideString;

// Process code page to the database's UTF-8 and back; ASCII texts pass unchanged.
std::string ToDbText(const AnsiString& text);
AnsiString FromDbText(const char* utf8, size_t length);

class TSqlStatement {
public:
  TSqlStatement() = default;
  explicit TSqlStatement(sqlite3_stmt* handle) : st_(handle) {}
  TSqlStatement(TSqlStatement&& o) noexcept : st_(std::exchange(o.st_, nullptr)) {}
  TSqlStatement& operator=(TSqlStatement&& o) noexcept;
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;
  ~TSqlStatement();

  bool Valid() const { return st_ != nullptr; }
  sqlite3_stmt* Handle() const { return st_; }

  // Parameters are numbered from 1. Texts convert to UTF-8; booleans bind as 1 or 0; Empty and Null
  // bind as NULL; byte arrays as blobs. Automation objects and arrays raise EDatabaseError.
  void Bind(int index, const Variant& value);
  void BindText(int index, const AnsiString& text);
  // Binds a column of another statement's current row, keeping its storage class.
  void BindColumn(int index, const TSqlStatement& from, int column);
  // The next row; false at the end. Errors raise EDatabaseError with SQLite's message.
  bool Step();
  // Back to before the first row, with the parameters cleared.
  void Reset();

  int ColumnCount() const;
  AnsiString ColumnName(int column) const;
  // The declared type of the column the result column comes from ('' for expressions).
  AnsiString ColumnDeclType(int column) const;
  bool IsNull(int column) const;
  AnsiString Text(int column) const;
  std::string RawText(int column) const;   // as stored (UTF-8)
  Int64 Integer(int column) const;
  double Float(int column) const;
  // The value by its storage class: Null, Int64, Double, AnsiString or a byte array.
  Variant Value(int column) const;

private:
  sqlite3_stmt* st_ = nullptr;
};

class TSqlDatabase {
public:
  enum TMode { dmReadWrite, dmReadOnly };
  // Opens an existing database file (dmReadWrite also creates it) in WAL mode with a busy time-out,
  // with the functions of the SQL rewriter installed. tempBytes > 0 caps what the connection's
  // temporary files (the spill files of sorts, ...) may hold. Raises EDatabaseError when it cannot.
  TSqlDatabase(const AnsiString& fileName, TMode mode, Int64 tempBytes = 0);
  TSqlDatabase(const TSqlDatabase&) = delete;
  TSqlDatabase& operator=(const TSqlDatabase&) = delete;
  ~TSqlDatabase();

  sqlite3* Handle() const { return db_; }
  const AnsiString& FileName() const { return fileName_; }
  // Runs a trusted script of one or more statements.
  void Execute(const AnsiString& script);
  // Runs a UTF-8 script file in one transaction; raises EDatabaseError naming the file.
  void ExecuteFile(const AnsiString& fileName);
  // Prepares one statement; raises EDatabaseError with SQLite's message.
  TSqlStatement Prepare(const AnsiString& sql);
  int Changes() const;
  AnsiString LastError() const;

  // Interrupts any statement of this connection that runs past the deadline (seconds from now).
  void ArmDeadline(double seconds);
  void DisarmDeadline();

private:
  static int Progress(void* self);
  std::unique_ptr<TTempFileCap> tempCap_;   // outlives the connection
  sqlite3* db_ = nullptr;
  AnsiString fileName_;
  double deadline_ = 0;
};

// BEGIN IMMEDIATE on construction; rolled back on destruction unless committed.
class TSqlTransaction {
public:
  explicit TSqlTransaction(TSqlDatabase& db);
  TSqlTransaction(const TSqlTransaction&) = delete;
  TSqlTransaction& operator=(const TSqlTransaction&) = delete;
  ~TSqlTransaction();
  void Commit();

private:
  TSqlDatabase& db_;
  bool open_ = true;
};

// Seconds of a monotonic clock.
double MonotonicSeconds();
// The server's local time as "YYYYMMDDhhnnsszzz" (the audit columns' stamp).
AnsiString ServerTimeStamp();

}  // namespace suite::appserver
