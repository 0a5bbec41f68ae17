// The apply log table XKV_APPLY_LOG.
#include "suite/appserver/ApplyLog.h"

#include <ctime>
#include <functional>

#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

// Keeps the outcome of each named save in a table, so that a repeated save can be answered from
// the log. Constructing the log creates the table and purges by age, Find looks a name up, and
// Record adds a row and trims that user's surplus. User and name form the primary key, so a name
// must be looked up before it is recorded: a second insert of it violates the key. The STAMP index
// serves the purge, the one on user and stamp the trim.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS XKV_APPLY_LOG (USER_ID TEXT NOT NULL, APPLY_ID TEXT NOT NULL, "
    "DIGEST TEXT NOT NULL, ERROR_COUNT INTEGER NOT NULL, ERRORS BLOB NOT NULL, STAMP INTEGER NOT NULL, "
    "PRIMARY KEY (USER_ID, APPLY_ID)); "
    "CREATE INDEX IF NOT EXISTS XKV_APPLY_LOG_STAMP ON XKV_APPLY_LOG (STAMP); "
    "CREATE INDEX IF NOT EXISTS XKV_APPLY_LOG_USER_STAMP ON XKV_APPLY_LOG (USER_ID, STAMP)";

// Tells two deltas apart; names are random, so no one can pick a delta to match another's digest
// under the same name.
AnsiString Digest(const Variant& delta) { return xkv::IntToHex(static_cast<xkv::Int64>(std::hash<std::string>()(xkv::EncodeVariant(delta))), 16); }

xkv::Int64 Now() { return static_cast<xkv::Int64>(std::time(nullptr)); }

}  // namespace

TApplyLog::TApplyLog(TSqlDatabase& db, int keepHours) : db_(db) {
  db_.Execute(kCreate);
  TSqlStatement st = db_.Prepare("DELETE FROM XKV_APPLY_LOG WHERE STAMP < ?");
  // STAMP counts seconds, so 24 hours become 86400. The cast comes before the multiplication to
  // keep the product in 64 bits.
  st.Bind(1, Variant(Now() - static_cast<xkv::Int64>(keepHours) * 3600));
  st.Step();
}

// Counts bytes, not characters: 64 pass, 65 raise. Find and Record do not call it, so their caller
// has to.
void TApplyLog::CheckId(const AnsiString& applyId) {
  if (applyId.size() > kMaxApplyIdBytes)
    throw xkv::EDatabaseError("The name of a save may be at most " + xkv::IntToStr(static_cast<int>(kMaxApplyIdBytes)) +
                              " bytes long");
}

std::optional<TApplyResult> TApplyLog::Find(const AnsiString& user, const AnsiString& applyId, const Variant& delta) {
  TSqlStatement st = db_.Prepare("SELECT DIGEST, ERROR_COUNT, ERRORS FROM XKV_APPLY_LOG WHERE USER_ID = ? AND APPLY_ID = ?");
  st.BindText(1, user);
  st.BindText(2, applyId);
  // No row means the name is new, or its result has already been purged or trimmed.
  if (!st.Step()) return std::nullopt;
  if (st.Text(0) != Digest(delta))
    throw xkv::EDatabaseError("This save was made already with other changes; read the data again before saving");
  return TApplyResult{xkv::DecodeVariant(xkv::VarByteArrayBytes(st.Value(2))), static_cast<int>(st.Integer(1))};
}

void TApplyLog::Record(const AnsiString& user, const AnsiString& applyId, const Variant& delta,
                       const TApplyResult& result) {
  TSqlStatement st = db_.Prepare(
      "INSERT INTO XKV_APPLY_LOG (USER_ID, APPLY_ID, DIGEST, ERROR_COUNT, ERRORS, STAMP) VALUES (?, ?, ?, ?, ?, ?)");
  st.BindText(1, user);
  st.BindText(2, applyId);
  st.BindText(3, Digest(delta));
  st.Bind(4, Variant(result.ErrorCount));
  // The error variant is stored as encoded bytes; Find reverses exactly these two steps, so both
  // must change together.
  st.Bind(5, xkv::VarByteArray(xkv::EncodeVariant(result.Errors)));
  st.Bind(6, Variant(Now()));
  st.Step();
  // Runs after the insert, so the new row counts towards the limit. Rows of the same second are
  // ranked by rowid, later inserts first.
  TSqlStatement trim = db_.Prepare(
      "DELETE FROM XKV_APPLY_LOG WHERE USER_ID = ?1 AND rowid NOT IN "
      "(SELECT rowid FROM XKV_APPLY_LOG WHERE USER_ID = ?1 ORDER BY STAMP DESC, rowid DESC LIMIT ?2)");
  trim.BindText(1, user);
  trim.Bind(2, Variant(kMaxApplyResults));
  trim.Step();
}

}  // namespace suite::appserver
