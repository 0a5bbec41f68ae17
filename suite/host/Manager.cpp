// The workbench's Manager.
#include "suite/host/Manager.h"

#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/host/Counter.h"
#include "suite/host/HostDatabase.h"
#include "suite/host/Pickwin.h"
#include "suite/host/Validator.h"

namespace suite {

namespace {

template <class T>
xkv::DispatchPtr Make(std::shared_ptr<THostDatabase> db) {
  return std::make_shared<T>(std::move(db));
}

}  // namespace

TManager::TManager(xkv::Integer dependencyVersion, xkv::AnsiString databaseFile)
    : dependencyVersion_(dependencyVersion), databaseFile_(std::move(databaseFile)) {
  Method("DependencyVersion", [this](xkv::VariantArgs&) { return xkv::Variant(dependencyVersion_); });
  Property("ProductID", [] { return xkv::Variant(kWorkbenchProductID); });
  Method("GetMessage", [this](xkv::VariantArgs& a) {
    return xkv::Variant(Message(xkv::Arg(a, 0).ToStr(), xkv::Arg(a, 1).ToStr()));
  });
  Method("Com_Validator", [this](xkv::VariantArgs&) { return Service(validator_, &Make<TValidator>); });
  Method("Com_Pickwin", [this](xkv::VariantArgs&) { return Service(pickwin_, &Make<TPickwin>); });
  Method("Com_Counter", [this](xkv::VariantArgs&) { return Service(counter_, &Make<TCounter>); });
  Method("Connect", [](xkv::VariantArgs&) { return xkv::Variant(0); });
}

std::shared_ptr<THostDatabase> TManager::SharedDatabase() {
  if (!db_)
    db_ = std::make_shared<THostDatabase>(databaseFile_.empty() ? appserver::RegisteredDatabase() : databaseFile_);
  return db_;
}

THostDatabase& TManager::Database() { return *SharedDatabase(); }

xkv::Variant TManager::Service(xkv::Variant& slot, xkv::DispatchPtr (*make)(std::shared_ptr<THostDatabase>)) {
  if (slot.IsEmpty()) slot = xkv::Variant(make(SharedDatabase()));
  return slot;
}

xkv::AnsiString TManager::Message(const xkv::AnsiString& type, const xkv::AnsiString& code) {
  xkv::Variant rows = Database().Select("SELECT MM003 FROM ADMMM WHERE MM001 = ?1 AND MM002 = ?2",
                                        {xkv::Trim(type), xkv::Trim(code)});
  return rows.IsEmpty() ? "[" + type + code + "]" : rows[0][0].ToStr();
}

}  // namespace suite
