// The Manager's look-up window service (Com_Pickwin), headless: each window is a choice of the dialog
// service, which the script or test answers (nothing queued: the window is cancelled).
//   F2GetData(var params): the rows of the look-up definition of params[0] (table) and params[1]
//       (number) with params[2] bound to ?1, ?2, ...; the choice is a code of the first column and
//       the answer is [that row], Unassigned when nothing is chosen. For code completion
//       (params[9] True) a single row is answered and no row answers Unassigned, without asking.
//   ShowInputDay([ROC flag, date, database]): the chosen date text, '' when cancelled.
//   GetPhrase2(user, company, window, var text): 0 with the chosen phrase in text, -1 when cancelled.
//   ShowCharaters(var user, var company, var kind, flag, var window): the chosen text, ''.
//   GetCalcValue(var text, window): the chosen result, the text itself when cancelled.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/host/HostDatabase.h"

namespace suite {

class TPickwin : public xkv::TAutoObject {
public:
  explicit TPickwin(std::shared_ptr<THostDatabase> db);

private:
  Variant F2GetData(const Variant& params);

  std::shared_ptr<THostDatabase> db_;
};

}  // namespace suite
