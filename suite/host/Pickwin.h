// The Manager's look-up window service (Com_Pickwin), headless: each window is a choice of the dialog
// service, which the script or test answers (nothing queued: the window is cancelled). A typed value
// the window cannot take is refused with an error box and the window asks again.
//   F2GetData(var params): the rows of the look-up definition of params[0] (table) and params[1]
//       (number) with params[2] bound to ?1, ?2, ...; the choice is a code of the first column and
//       the answer is [that row], Unassigned when nothing is chosen. For code completion
//       (params[9] True) a single row is answered and no row answers Unassigned, without asking.
//   ShowInputDay([ROC flag, date "YYYYMMDD", database]): the date picker opens on the date; the
//       chosen date is typed as "YYYYMMDD", or with the ROC flag as "YYYMMDD" (years since 1911),
//       and answered the same way; '' when cancelled.
//   GetPhrase2(user, company, window, var text): the common phrases of the company for the user and
//       for everyone (table ADMPH); 0 with the chosen phrase in text, -1 when cancelled (text kept).
//   ShowCharaters(var user, var company, var kind, flag, var window): the special characters of the
//       kind (table ADMSC); [the chosen character], Unassigned when cancelled.
//   GetCalcValue(var text, window): the calculator opens showing the text; the typed expression is
//       evaluated (Calculator.h) and its value answered as text; '' when cancelled.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/HostDatabase.h"

namespace suite {

class TPickwin : public xkv::TAutoObject {
public:
  explicit TPickwin(std::shared_ptr<THostDatabase> db);

private:
  Variant F2GetData(const Variant& params);
  Variant InputDay(const Variant& params);
  Variant Phrase(xkv::VariantArgs& args);
  Variant Characters(xkv::VariantArgs& args);
  Variant Calculate(xkv::VariantArgs& args);

  std::shared_ptr<THostDatabase> db_;
};

}  // namespace suite
