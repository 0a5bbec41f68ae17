// TranzorC.so: the transaction server "TranzorC.Class1" (HKEY_CLASSES_ROOT\TranzorC.Class1: Library =
// this file, Database = the company database). Methods, called late-bound:
//   DoIt2(var Params, Ident): Boolean: checks and posts a confirm or unconfirm (StatusTransaction.h).
//   DoCheck(var Params, Ident): Boolean: the same checks, nothing posted; an empty action checks a
//       void or un-void.
//   ErrorCode, ResultDesc, ErrorDescript, ReturnSeq: the outcome of the last call (ResultDesc is
//       ["E", code, [arguments]] after a refusal, Empty after a success).
//   CloseCOM: forgets the outcome; the object may be used again.
#include "platform/rtl/Dispatch.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/StatusTransaction.h"

namespace {

using suite::appserver::TStatusResult;
using xkv::Variant;
using xkv::VariantArgs;

constexpr const char* kTransactionProgId = "TranzorC.Class1";

class TTranzorC : public xkv::TAutoObject {
public:
  explicit TTranzorC(xkv::AnsiString databaseFile) : file_(std::move(databaseFile)) {
    Method("DoIt2", [this](VariantArgs& a) { return Run(a, true); });
    Method("DoCheck", [this](VariantArgs& a) { return Run(a, false); });
    Property("ErrorCode", [this] { return Variant(last_.ErrorCode); });
    Property("ResultDesc", [this] { return last_.ResultDesc; });
    Property("ErrorDescript", [this] { return Variant(last_.ErrorDescript); });
    Property("ReturnSeq", [this] { return Variant(last_.ReturnSeq); });
    Method("CloseCOM", [this](VariantArgs&) {
      last_ = TStatusResult();
      return Variant();
    });
  }

private:
  Variant Run(VariantArgs& a, bool post) {
    last_ = suite::appserver::RunStatusTransaction(file_, xkv::Arg(a, 0), xkv::Arg(a, 1), post);
    return Variant(last_.Ok);
  }

  xkv::AnsiString file_;
  TStatusResult last_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, kTransactionProgId)) return nullptr;
  return new TTranzorC(suite::appserver::RegisteredDatabase(kTransactionProgId));
}
