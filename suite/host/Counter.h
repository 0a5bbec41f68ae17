// The Manager's counter service (Com_Counter): the company's system information and the server
// functions.
//   GetSysInfo(var company): the 2 x n array of the company's system parameters ([0, i] name,
//       [1, i] value); Unassigned for a company without any.
//   GETCOUNTER(var function, var params, [company, database]) runs a server function:
//       "SimpleSql" [SQL text, column list, database, "N"]: the rows of the client's SELECT, with the
//       columns of the comma list in its order when the result has them all, else every column;
//       "QueryUDFData" [query text, '', database, "N", values]: the rows of the query with the values
//       bound to ?1, ?2, ...
//     Both answer an array of rows (each an array of column values), Unassigned when nothing is
//     found. A text that is not one read-only SELECT of the company's tables is refused with an
//     error; so is a function the workbench does not offer.
//       "GetUserDefine" [company, user, program, section] and "SetUserDefine" [company, user, scope,
//     key path, value]: the user-defined store (UserDefineStore.h).
//       "TransactionSQL" [[statement, ...], '']: a client's transaction (HostTransaction.h).
//       "INSERTYQJOB", "GetYQApprove", "CallWebService": the workflow (Workflow.h).
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/HostDatabase.h"
#include "suite/host/HostTransaction.h"
#include "suite/host/UserDefineStore.h"
#include "suite/host/Workflow.h"

namespace suite {

class TCounter : public xkv::TAutoObject {
public:
  explicit TCounter(std::shared_ptr<THostDatabase> db);

private:
  Variant SysInfo(const Variant& company);
  Variant Run(const AnsiString& function, const Variant& params);
  Variant SimpleSql(const Variant& params);
  Variant QueryUDFData(const Variant& params);
  Variant GetUserDefine(const Variant& params) { return userDefines_.Get(params); }
  Variant SetUserDefine(const Variant& params) { return userDefines_.Set(params); }
  Variant TransactionSQL(const Variant& params) { return transactions_.Run(params); }
  Variant InsertJob(const Variant& params) { return workflow_.InsertJob(params); }
  Variant Approvals(const Variant& params) { return workflow_.Approvals(params); }
  Variant CallWebService(const Variant& params) { return workflow_.CallWebService(params); }

  std::shared_ptr<THostDatabase> db_;
  TUserDefineStore userDefines_;
  THostTransaction transactions_;
  TWorkflow workflow_;
};

}  // namespace suite
