// Reading look-up definitions.
#include "suite/appserver/LookupDefinitions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite {

// The table is trimmed and upper-cased before the search, the number only trimmed, so callers may
// give the table in any case but must give the number as stored.
TLookupDefinition FindLookup(THostDatabase& db, const AnsiString& table, const AnsiString& number) {
  Variant rows = db.Select("SELECT LK003, LK004, LK005 FROM ADMLK WHERE LK001 = ?1 AND LK002 = ?2",
                           {xkv::UpperCase(xkv::Trim(table)), xkv::Trim(number)});
  if (rows.IsEmpty())
    throw xkv::EOleException("The workbench has no look-up " + table + " " + number, 0, "VantorWorkCenter.Manager");
  const Variant& row = rows[0];
  return {row[0].ToStr(), row[1].ToStr(), row[2].ToStr()};
}

}  // namespace suite
