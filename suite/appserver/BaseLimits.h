// Base-data limits (GetBaseLimitedRecs). With the server parameter BaseLimited "Y", table ADMMI
// may limit a user, or a group of the user, to some values of a column of a table; the rows of
// that table with other values are not the user's to use.
#pragma once

#include <functional>

#include "suite/appserver/Session.h"

namespace suite::appserver {

// Area: "H11", "D11" or "F11" (with or without its "_"), naming the table and key list by the
// server parameters <Area>_TABLE and <Area>_KEY. KeyCondition: the client's key condition, only
// [table.]column = literal terms joined by AND; its values are bound, its columns must be the
// table's. Answers [n, array of key texts] for the rows the condition selects that the user may
// use (a key text joins the key columns' values, each padded with blanks to its column's size,
// with "-"); Null when no limit applies. Raises EDatabaseError for another area or condition.
Variant BaseLimitedRecords(TSession& session, const AnsiString& area, const AnsiString& keyCondition);

// The values of the area's table the user may use: Null when no limit applies, else an array of
// [column, array of permitted values] pairs, one for each column that limits the user (a row may be
// used when each of these columns holds one of its values). Raises EDatabaseError for another area.
Variant BaseLimitedValues(TSession& session, const AnsiString& area);

// Columns of a table, each with the values a user may use there.
using TColumnLimits = std::vector<std::pair<const TColumnInfo*, std::vector<Variant>>>;

// What limits the user's saves of a table: with the limits on, the table of an area (H11, D11 or
// F11) with its limiting columns, and the message code (type E) the client refuses such rows with:
// 200571, 200573 or 200575 after the area. No columns when nothing limits the user there.
struct TSaveLimits {
  TColumnLimits Columns;
  AnsiString MessageCode;
  // Whether a row whose columns hold these texts (by column, trailing blanks ignored) may be used.
  bool Permits(const std::function<AnsiString(const TColumnInfo&)>& textOf) const;
};
TSaveLimits SaveLimits(TSession& session, const AnsiString& table);

}  // namespace suite::appserver
