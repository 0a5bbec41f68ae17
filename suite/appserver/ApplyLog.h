// The results of named applies, kept in the company database beside the changes they made.
//
// A client names each save (ApplyId); the resolver records the result in the save's own
// transaction, so a result is kept exactly when its changes were committed. A client that lost the
// reply sends the same delta with the same name again and gets the first result back instead of
// applying twice. Names belong to their user; results older than the settings' ApplyIdHours go.
#pragma once

#include <optional>

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {

struct TApplyResult {
  Variant Errors;
  int ErrorCount = 0;
};

class TApplyLog {
public:
  // Creates the log's table when the database has none; forgets results older than the hours.
  TApplyLog(TSqlDatabase& db, int keepHours);

  // The first result of the user's save of that name. Raises EDatabaseError when the name was used
  // for another delta: that save was made already, and its data must be read again.
  std::optional<TApplyResult> Find(const AnsiString& user, const AnsiString& applyId, const Variant& delta);
  void Record(const AnsiString& user, const AnsiString& applyId, const Variant& delta, const TApplyResult& result);

private:
  TSqlDatabase& db_;
};

}  // namespace suite::appserver
