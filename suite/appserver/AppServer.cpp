// The application server object and its methods.
#include "suite/appserver/AppServer.h"

#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"
#include "suite/appserver/BaseLimits.h"
#include "suite/appserver/DocumentProvider.h"
#include "suite/appserver/SchemeProvider.h"
#include "suite/appserver/SqlRewriter.h"

namespace suite::appserver {
namespace {

using xkv::Arg;
using xkv::VariantArgs;

}  // namespace

// Binds each late-bound method name to a lambda over one shared session, and publishes the
// providers that serve the data packets. The lambdas read main_ and schemes_ when they are called,
// so they follow the provider set that the latest Connect built. Calls for the connection tables
// go to the scheme provider, base-data limits to their own module, and formats are read straight
// from the database. The functions at the end find registered files and make the object creatable
// by its ProgID.
TAppServer::TAppServer(const AnsiString& databaseFile, TServerSettings settings)
    : session_(databaseFile, std::move(settings)) {
  MakeProviders();
  Method("Connect", [this](VariantArgs& a) {
    TConnectResult result = session_.Connect(Arg(a, 0));
    // Runs whatever the result, so a refused Connect also leaves main_ and schemes_ pointing at
    // new providers.
    MakeProviders();
    return Variant(static_cast<int>(result));
  });
  Method("SvrData", [this](VariantArgs&) { return Variant(session_.Accepted() ? session_.Params().Text() : AnsiString()); });
  Method("Whatis", [this](VariantArgs& a) {
    session_.RequireAccepted();
    AnsiString name = xkv::UpperCase(xkv::Trim(Arg(a, 0).ToStr()));
    if (name == "TODAY") return Variant(ServerTimeStamp());
    if (name == "SQLTYPE") return Variant(kServerSqlType);
    if (name == "SEQNO") return Variant(session_.SeqNo);
    throw xkv::EOleException("Whatis: unknown item " + name, 2, kAppServerProgId);
  });
  Method("SetIsSeq", [this](VariantArgs& a) {
    session_.RequireAccepted();
    session_.IsSeq = Arg(a, 0).AsBoolean();
    return Variant();
  });
  Method("SetTopRow", [this](VariantArgs& a) {
    session_.RequireAccepted();
    int rows = Arg(a, 0).AsInteger();
    // A negative count is stored as 0 and so means no limit: -5 gives 0, 50 stays 50.
    session_.TopRow = rows > 0 ? rows : 0;
    return Variant();
  });
  Method("GetRecCount", [this](VariantArgs&) { return Variant(main_->RecordCount()); });
  Method("GetBaseLimitedRecs", [this](VariantArgs& a) {
    return BaseLimitedRecords(session_, Arg(a, 0).ToStr(), Arg(a, 1).ToStr());
  });
  Method("GetBaseLimitedValues", [this](VariantArgs& a) { return BaseLimitedValues(session_, Arg(a, 0).ToStr()); });
  Method("GetFormat", [this](VariantArgs& a) {
    session_.RequireAccepted();
    AnsiString company = xkv::Trim(Arg(a, 0).ToStr());
    // The comparison ignores case, so the query below binds the session's own company id rather
    // than the argument's spelling.
    if (!xkv::SameText(company, session_.CompanyId()))
      throw xkv::EOleException("GetFormat: only the formats of the connected company", 3, kAppServerProgId);
    TSqlStatement st = session_.Writer().Prepare("SELECT MT003 FROM ADMMT WHERE MT001 = ? AND MT002 = ?");
    st.BindText(1, session_.CompanyId());
    st.BindText(2, xkv::UpperCase(xkv::Trim(Arg(a, 1).ToStr())));
    return Variant(st.Step() ? xkv::Utf8ToWide(st.RawText(0)) : xkv::WideString());
  });
  Method("LoadTable", [this](VariantArgs& a) {
    schemes_->Load(Arg(a, 0));
    return Variant();
  });
  Method("InsertConTable", [this](VariantArgs& a) { return Variant(schemes_->Insert(Arg(a, 0))); });
  Method("DeleteConTable", [this](VariantArgs& a) { return Variant(schemes_->Delete(Arg(a, 0))); });
  Method("ChangeConName", [this](VariantArgs& a) { return Variant(schemes_->Rename(Arg(a, 0), Arg(a, 1))); });
}

// AddProvider takes ownership, so the raw pointers must be taken before the moves empty the
// unique_ptrs.
void TAppServer::MakeProviders() {
  auto main = std::make_unique<TDocumentProvider>(session_);
  auto schemes = std::make_unique<TSchemeProvider>(session_);
  main_ = main.get();
  schemes_ = schemes.get();
  AddProvider("pvdMain", std::move(main));
  AddProvider("pvdColor", std::make_unique<TColorProvider>(session_));
  AddProvider("pvdConSave", std::move(schemes));
}

AnsiString RegisteredPath(const AnsiString& progId, const AnsiString& value) {
  xkv::TRegistry reg;
  reg.SetRootKey(xkv::HKEY_CLASSES_ROOT);
  // A value of blanks only counts as not set, which also guarantees that file[0] below has a
  // character to read.
  if (!reg.OpenKeyReadOnly(progId) || xkv::Trim(reg.ReadString(value)).empty())
    throw xkv::EOleSysError(progId + ": no " + value + " registered (HKEY_CLASSES_ROOT\\" + progId + ", value " +
                            value + ")");
  AnsiString file = xkv::Trim(reg.ReadString(value));
  // With '/' as the delimiter and the registry file in /opt/suite/, "data/a.db" becomes
  // /opt/suite/data/a.db, while "/srv/a.db" stays as it is.
  return file[0] == xkv::PathDelim ? file : xkv::ExtractFilePath(xkv::RegistryFileName()) + file;
}

AnsiString RegisteredDatabase(const AnsiString& progId) { return RegisteredPath(progId, "Database"); }

void RegisterAppServer(const AnsiString& databaseFile) {
  // The name is captured by value because the factory outlives this call. With an empty name the
  // registry is read at each object creation, so a missing registration raises then and not here.
  xkv::RegisterComServer(kAppServerProgId, [databaseFile]() -> xkv::DispatchPtr {
    return std::make_shared<TAppServer>(databaseFile.empty() ? RegisteredDatabase() : databaseFile);
  });
}

}  // namespace suite::appserver
