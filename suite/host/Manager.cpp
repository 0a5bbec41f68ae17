// The workbench's Manager.
#include "suite/host/Manager.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/host/Counter.h"
#include "suite/appserver/HostDatabase.h"
#include "suite/host/PageImages.h"
#include "suite/host/Pickwin.h"
#include "suite/host/PrintJob.h"
#include "suite/host/Validator.h"
#include "suite/host/Workbench.h"

namespace suite {

namespace {

// Gives every service class a factory of the same function type, so that Service can take any of
// them as a plain pointer.
template <class T>
xkv::DispatchPtr Make(std::shared_ptr<THostDatabase> db) {
  return std::make_shared<T>(std::move(db));
}

}  // namespace

// Only registers the handlers; no database is opened here. They capture this, so they are valid
// only while the Manager lives.
TManager::TManager(xkv::Integer dependencyVersion, xkv::AnsiString databaseFile, THostPrinter printer)
    : dependencyVersion_(dependencyVersion), databaseFile_(std::move(databaseFile)), printer_(std::move(printer)) {
  Method("DependencyVersion", [this](xkv::VariantArgs&) { return xkv::Variant(dependencyVersion_); });
  Property("ProductID", [] { return xkv::Variant(kWorkbenchProductID); });
  Method("GetMessage", [this](xkv::VariantArgs& a) {
    return xkv::Variant(Message(xkv::Arg(a, 0).ToStr(), xkv::Arg(a, 1).ToStr()));
  });
  Method("Com_Validator", [this](xkv::VariantArgs&) { return Service(validator_, &Make<TValidator>); });
  Method("Com_Pickwin", [this](xkv::VariantArgs&) { return Service(pickwin_, &Make<TPickwin>); });
  Method("Com_Counter", [this](xkv::VariantArgs&) { return Service(counter_, &Make<TCounter>); });
  Method("Connect", [this](xkv::VariantArgs&) {
    Print("connect");
    return xkv::Variant(0);
  });
  Method("CallHelp", [this](xkv::VariantArgs& a) {
    const xkv::Variant& request = xkv::Arg(a, 0);
    // The request is read from its lower bound, so arrays starting at 0 or at 1 both work.
    Print("help " + request[request.LowBound(1)].ToStr() + " " + request[request.LowBound(1) + 1].ToStr());
    return xkv::Variant();
  });
  Method("ExecWork", [this](xkv::VariantArgs& a) { return ExecWork(a); });
}

void TManager::Print(const xkv::AnsiString& line) const {
  // The printer is optional, and calling an empty std::function would throw.
  if (printer_) printer_(line);
}

xkv::Variant TManager::ExecWork(xkv::VariantArgs& args) {
  const xkv::Variant& options = xkv::Arg(args, 2);
  // Options that are not an array give job -1, which no case serves, so the call ends in the error
  // below.
  xkv::Integer job = options.IsArray() ? options[options.LowBound(1)].AsInteger() : -1;
  auto print = [this](const xkv::AnsiString& line) { Print(line); };
  switch (job) {
    case kStartProgramJob: return StartProgram(xkv::Arg(args, 0), xkv::Arg(args, 1));
    case kPrintJob: return SetOut(args, RunPrintJob(Database(), xkv::Arg(args, 0), options, print));
    case kPageImagesJob: return SetOut(args, RenderPageImages(Database(), xkv::Arg(args, 0), options, print));
    default: throw xkv::EOleException("ExecWork job " + xkv::IntToStr(job) + " is not served by this host");
  }
}

// Hands the result back twice, as the return value and in the fifth argument; a caller that passed
// fewer arguments gets only the return value.
xkv::Variant TManager::SetOut(xkv::VariantArgs& args, const xkv::Variant& out) {
  if (args.size() > 4) args[4] = out;
  return out;
}

xkv::Variant TManager::StartProgram(const xkv::Variant& start, const xkv::Variant& param) {
  xkv::AnsiString program = xkv::Trim(start[start.LowBound(1) + 2].ToStr());
  // Printed before the look-up, so a program missing from the table leaves its line as well.
  Print("run " + program + " " + FormatVariant(param));
  bool known = !Database().Select("SELECT MB001 FROM ADMMB WHERE MB001 = ?1", {program}).IsEmpty();
  return xkv::Variant(known ? kProgramStarted : kProgramFileMissing);
}

// Opens the database at first need and keeps it. The services and the Manager's own queries share
// this one object, and a service holding its pointer keeps it alive.
std::shared_ptr<THostDatabase> TManager::SharedDatabase() {
  if (!db_)
    db_ = std::make_shared<THostDatabase>(databaseFile_.empty() ? appserver::RegisteredDatabase() : databaseFile_);
  return db_;
}

THostDatabase& TManager::Database() { return *SharedDatabase(); }

// The slot is one of the Manager's members, taken by reference so that the new service is stored
// there. A second Com_Counter call finds it filled and answers the same object, along with
// whatever state that has built up.
xkv::Variant TManager::Service(xkv::Variant& slot, xkv::DispatchPtr (*make)(std::shared_ptr<THostDatabase>)) {
  if (slot.IsEmpty()) slot = xkv::Variant(make(SharedDatabase()));
  return slot;
}

xkv::AnsiString TManager::Message(const xkv::AnsiString& type, const xkv::AnsiString& code) {
  xkv::Variant rows = Database().Select("SELECT MM003 FROM ADMMM WHERE MM001 = ?1 AND MM002 = ?2",
                                        {xkv::Trim(type), xkv::Trim(code)});
  // The look-up uses trimmed values, but the fallback shows them as passed: type A and code 000123
  // without a row give "[A000123]".
  return rows.IsEmpty() ? "[" + type + code + "]" : rows[0][0].ToStr();
}

}  // namespace suite
