// The counter service.
#include "suite/host/Counter.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite {

namespace {

// Index counts from zero whatever the array's lower bound: with bounds 1 to 5, index 4 is element
// 5. The result refers into params and must not outlive it.
const Variant& Part(const Variant& params, int index, const char* function) {
  if (!params.IsArray() || params.LowBound(1) + index > params.HighBound(1))
    throw xkv::EOleException(AnsiString(function) + ": too few parameters");
  return params[params.LowBound(1) + index];
}

}  // namespace

// db_ is declared first in the class and so is initialised first; the other members must read db_,
// because the db parameter has been moved from by then.
TCounter::TCounter(std::shared_ptr<THostDatabase> db)
    : db_(std::move(db)), userDefines_(db_->FileName()), transactions_(db_->FileName()), workflow_(db_) {
  Method("GetSysInfo", [this](xkv::VariantArgs& a) { return SysInfo(xkv::Arg(a, 0)); });
  Method("GETCOUNTER", [this](xkv::VariantArgs& a) { return Run(xkv::Arg(a, 0).ToStr(), xkv::Arg(a, 1)); });
}

Variant TCounter::SysInfo(const Variant& company) {
  Variant rows = db_->Select("SELECT MC002, MC003 FROM ADMMC WHERE MC001 = ?1 ORDER BY MC002", {company.ToStr()});
  // Must come before the array is created, since no rows would leave it without a valid upper
  // bound.
  if (rows.IsEmpty()) return {};
  int n = rows.HighBound(1) + 1;
  Variant info = xkv::VarArrayCreate({{0, 1}, {0, n - 1}});
  for (int i = 0; i < n; ++i) {
    // The rows are turned on their side: the first index picks name or value, the second the
    // parameter, so row 1 fills [0, 1] and [1, 1].
    info.At({0, i}) = rows[i][0];
    info.At({1, i}) = rows[i][1];
  }
  return info;
}

Variant TCounter::Run(const AnsiString& function, const Variant& params) {
  static const std::pair<const char*, Variant (TCounter::*)(const Variant&)> kFunctions[] = {
      {"SimpleSql", &TCounter::SimpleSql},
      {"QueryUDFData", &TCounter::QueryUDFData},
      {"GetUserDefine", &TCounter::GetUserDefine},
      {"SetUserDefine", &TCounter::SetUserDefine},
      {"TransactionSQL", &TCounter::TransactionSQL},
      {"INSERTYQJOB", &TCounter::InsertJob},
      {"GetYQApprove", &TCounter::Approvals},
      {"CallWebService", &TCounter::CallWebService},
  };
  // Names match without regard to case, and the member pointer sends the call to its method with
  // params untouched.
  for (const auto& [name, run] : kFunctions)
    if (xkv::SameText(name, function)) return (this->*run)(params);
  throw xkv::EOleException("The server function " + function + " is not offered by the workbench", 0,
                           "VantorWorkCenter.Manager");
}

Variant TCounter::SimpleSql(const Variant& params) {
  std::vector<AnsiString> names;
  Variant rows = db_->SelectClient(Part(params, 0, "SimpleSql").ToStr(), {}, &names);
  std::vector<int> picked;
  AnsiString list = ItemOf(params, 1).ToStr();
  // Finds the position of each wanted column. For columns A, B, C and the list "c, A", picked
  // becomes 2, 0; end is 1 and then 4, and start = 5 ends the loop. A blank list skips it.
  for (size_t start = 0; !xkv::Trim(list).empty() && start <= list.size();) {
    size_t end = std::min(list.find(',', start), list.size());
    AnsiString wanted = xkv::Trim(list.substr(start, end - start));
    auto found = std::find_if(names.begin(), names.end(), [&](const AnsiString& name) { return xkv::SameText(name, wanted); });
    // One unknown name drops the whole selection, not just that column.
    if (found == names.end()) return rows;
    picked.push_back(static_cast<int>(found - names.begin()));
    start = end + 1;
  }
  if (picked.empty() || !rows.IsArray()) return rows;
  std::vector<Variant> out;
  for (int i = rows.LowBound(1); i <= rows.HighBound(1); ++i) {
    std::vector<Variant> row;
    for (int c : picked) row.push_back(rows[i][c]);
    out.push_back(xkv::VarArrayOf(row));
  }
  return xkv::VarArrayOf(out);
}

Variant TCounter::QueryUDFData(const Variant& params) {
  // The values sit at index 4, so fewer than five elements raise an error; elements 1 to 3 are not
  // read.
  return db_->SelectClient(Part(params, 0, "QueryUDFData").ToStr(), ParamList(Part(params, 4, "QueryUDFData")));
}

}  // namespace suite
