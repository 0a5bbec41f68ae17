// "CodewellC.Class1", the suite's code window: ShowTree([code table, company, database, current
// text, filter, user]) shows the accounts of the company database (table ACTMA) as a tree under their
// account classes (table ACTMC: the classes by code prefix) and answers the code of the account the
// user chooses; a cancelled window answers the current text. The filter [table, number, parameter]
// names a look-up definition (table ADMLK) whose list selects the accounts offered; without one every
// detail account is offered ("ACTMA" "09"). Headless, the window is a choice of the dialog service:
// the items are the account codes, each shown as "class name / code name". A code table other than
// "ACTMA" or a filter the company does not define raises EOleException.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/HostDatabase.h"

namespace suite::codewell {

inline constexpr char kCodeWindowProgId[] = "CodewellC.Class1";

class TCodeWindow : public xkv::TAutoObject {
public:
  // Without a database, the registered company database (COPNV01S.Class1) is opened at the first use.
  explicit TCodeWindow(std::shared_ptr<THostDatabase> db = nullptr);

private:
  Variant ShowTree(const Variant& params);
  THostDatabase& Database();

  std::shared_ptr<THostDatabase> db_;
};

}  // namespace suite::codewell
