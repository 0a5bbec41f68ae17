// The look-up definitions of the company database (table ADMLK): by table and number, the SELECT a
// validator check or query runs and the SELECT whose rows the look-up window offers. Definitions are
// data: a new look-up is a new row, not new code.
#pragma once

#include "suite/appserver/HostDatabase.h"

namespace suite {

struct TLookupDefinition {
  AnsiString Title;     // the look-up window's caption
  AnsiString CheckSql;  // check and query: the found values are the first row's columns
  AnsiString ListSql;   // look-up window: the rows offered, the code first
};

// The definition of the table and number; raises EOleException when there is none.
TLookupDefinition FindLookup(THostDatabase& db, const AnsiString& table, const AnsiString& number);

// Numbering: the definition of number "SEQ" of a table selects the highest number so far.
constexpr const char* kSequenceNumber = "SEQ";

}  // namespace suite
