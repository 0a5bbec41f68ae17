// The counter's server function "TransactionSQL": the statements a client hands over run in one
// transaction on the company database, each one DELETE, UPDATE or INSERT of a table the host lets
// clients change (the document attachments of table ATTACH), rewritten as the application server
// rewrites client texts and checked by its SQL guard. Any refused or failing statement rolls the
// whole transaction back.
#pragma once

#include <memory>
#include <set>

#include "platform/rtl/Variant.h"

#include "suite/appserver/SqlDatabase.h"

namespace suite {

using xkv::AnsiString;
using xkv::Variant;

// The tables a client's transaction may change.
inline constexpr const char* kClientWritableTables[] = {"ATTACH"};

class THostTransaction {
public:
  // The database is opened for writing at the first use.
  explicit THostTransaction(AnsiString databaseFile);
  ~THostTransaction();
  THostTransaction(const THostTransaction&) = delete;
  THostTransaction& operator=(const THostTransaction&) = delete;

  // [[statement, ...], ''] (a single statement text is taken as well): runs them and answers the
  // number of rows they changed. Raises EOleException with the reason when a statement is refused or
  // fails; nothing is changed then.
  Variant Run(const Variant& params);

private:
  void Open();
  appserver::TSqlStatement Prepare(const AnsiString& text);

  AnsiString file_;
  std::unique_ptr<appserver::TSqlDatabase> db_;
  std::set<AnsiString> tables_;
};

}  // namespace suite
