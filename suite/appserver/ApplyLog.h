// The results of named applies, kept in the company database beside the changes they made.
//
// A client names each save (ApplyId); the resolver records the result in the save's own
// transaction, so a result is kept exactly when its changes were committed. A client that lost the
// reply sends the same delta with the same name again and gets the first result back instead of
// applying twice. Names belong to their user; results older than the settings' ApplyIdHours go, and
// a user keeps only the newest kMaxApplyResults (a retry follows its save closely). A name is at
// most kMaxApplyIdBytes long (clients name saves with 32 hexadecimal digits).
#pragma once

#include <optional>

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {

constexpr size_t kMaxApplyIdBytes = 64;
constexpr int kMaxApplyResults = 100;

struct TApplyResult {
  Variant Errors;
  int ErrorCount = 0;
};

class TApplyLog {
public:
  // Creates the log's table when the database has none; forgets results older than the hours.
  TApplyLog(TSqlDatabase& db, int keepHours);

  // Raises EDatabaseError for a name longer than kMaxApplyIdBytes.
  static void CheckId(const AnsiString& applyId);

  // The first result of the user's save of that name. Raises EDatabaseError when the name was used
  // for another delta: that save was made already, and its data must be read again.
  std::optional<TApplyResult> Find(const AnsiString& user, const AnsiString& applyId, const Variant& delta);
  // Records the result and forgets the user's results beyond the newest kMaxApplyResults.
  void Record(const AnsiString& user, const AnsiString& applyId, const Variant& delta, const TApplyResult& result);

private:
  TSqlDatabase& db_;
};

}  // namespace suite::appserver
