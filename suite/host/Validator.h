// The Manager's validator service (Com_Validator): checks, queries and document numbers answered
// from the look-up definitions of the company database.
//   CheckValue(table, number, var database, var params, var result): Boolean, found; result := the
//       found values (the first row of the definition's check).
//   QueryData(...): the same; result := every row.
//   QueryMaxSeq(var table, var key fields, var key values, var date, var program, var database,
//       var number): Boolean; number := the next number after the one the table's "SEQ" definition
//       selects (its parameters: the key values but the last, then the date), keeping its width;
//       "0001" when there is none yet. False when the table has no numbering.
//   ProductID, BaseLimited: properties the callers set before each call.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/HostDatabase.h"

namespace suite {

class TValidator : public xkv::TAutoObject {
public:
  explicit TValidator(std::shared_ptr<THostDatabase> db);

private:
  Variant Found(xkv::VariantArgs& args, bool allRows);
  Variant NextNumber(xkv::VariantArgs& args);

  std::shared_ptr<THostDatabase> db_;
  Variant productId_;
  Variant baseLimited_;
};

}  // namespace suite
