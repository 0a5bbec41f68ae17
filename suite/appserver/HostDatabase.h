// Reading the company database for the host and the suite's servers: the look-up definitions,
// messages and system parameters they answer from, and the SELECT texts clients hand to the host's
// server functions. Every text
// runs on a read-only connection as one SELECT under the application server's authorizer and time
// limit; client texts go through its SQL rewriter first; values are bound as parameters.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Variant.h"

namespace suite::appserver {
class TSqlDatabase;
class TSqlGuard;
}  // namespace suite::appserver

namespace suite {

using xkv::AnsiString;
using xkv::Variant;

class THostDatabase {
public:
  // Opens the database file read-only; raises EDatabaseError when it cannot.
  explicit THostDatabase(const AnsiString& fileName);
  ~THostDatabase();
  THostDatabase(const THostDatabase&) = delete;
  THostDatabase& operator=(const THostDatabase&) = delete;

  const AnsiString& FileName() const;

  // The rows of a SELECT of the host's own, the parameters bound in order to ?1, ?2, ...: an array of
  // rows, each an array of column values; Unassigned when there is no row. Columns, when given, gets
  // the names of the result's columns.
  Variant Select(const AnsiString& sql, const std::vector<Variant>& params = {},
                 std::vector<AnsiString>* columns = nullptr);
  // The same for a client's SQL-Server-flavoured text ("$$" prefixes, TOP n, ...), rewritten first.
  Variant SelectClient(const AnsiString& sql, const std::vector<Variant>& params = {},
                       std::vector<AnsiString>* columns = nullptr);

private:
  std::unique_ptr<appserver::TSqlDatabase> db_;
  std::unique_ptr<appserver::TSqlGuard> guard_;
};

// The parameters of a call: the elements of an array, or the value itself.
std::vector<Variant> ParamList(const Variant& params);
// Element i (counted from the low bound) of an array; Unassigned beyond it or for a value that is no
// array.
Variant ItemOf(const Variant& array, int i);

}  // namespace suite
