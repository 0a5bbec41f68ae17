// A server object over a fresh demo database, with helpers to open providers, read packets and
// build deltas by field name.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/db/Provider.h"
#include "suite/appserver/AppServer.h"
#include "support/TempFolder.h"
#include "tests/suite/appserver/TestSupport.h"

namespace suite::appserver::test {

using xkv::Variant;

class TServerClient {
public:
  explicit TServerClient(xkv::DispatchPtr server) : server_(std::move(server)) {}
  // A late-bound call; var arguments come back in args.
  Variant Call(const AnsiString& name, xkv::VariantArgs& args);
  Variant Call(const AnsiString& name, std::initializer_list<Variant> args = {});
  // Connect with [program, user, company, database, "True", "False"] as wide texts.
  int Connect(const AnsiString& user, const AnsiString& program = "VORN74", const AnsiString& company = "DEMO",
              const AnsiString& database = "DEMO");
  // DataRequest [where, order], then every row with metadata.
  Variant Open(const AnsiString& provider, const AnsiString& where = {}, const AnsiString& order = {});
  Variant GetRecords(const AnsiString& provider, int count, int options);
  // AS_ApplyUpdates, named applyId when it is not ''; errorCount receives the count.
  Variant Apply(const AnsiString& provider, const Variant& delta, int maxErrors, int& errorCount,
                const AnsiString& applyId = {});

private:
  xkv::DispatchPtr server_;
};

// Field names of a packet's field definitions (or of a nested definition's).
std::vector<AnsiString> FieldNames(const Variant& fieldDefs);
int FieldIndex(const Variant& fieldDefs, const AnsiString& name);
Variant Rows(const Variant& packet);
const Variant& Fields(const Variant& packet);
const Variant& ValueOf(const Variant& row, const Variant& fieldDefs, const AnsiString& name);
// The rows of a packet whose field has the value's text.
Variant FindRow(const Variant& packet, const AnsiString& field, const AnsiString& value);

// A value array with Empty everywhere but the named fields.
Variant Values(const Variant& fieldDefs, const std::map<AnsiString, Variant>& values);
// A row as read, as the old values of a change (nested fields Empty).
Variant OldValues(const Variant& row, const Variant& fieldDefs);

// The installation key of the tests' socket servers and clients.
constexpr const char* kTestKey = "3f9c1e7a5b2d48c6a0e4f7b9d1c3e5a7";

// Server settings with the test key and the default limits.
inline TServerSettings KeyedSettings() {
  TServerSettings settings;
  settings.Key = kTestKey;
  return settings;
}

class ServerTest : public ::testing::Test {
protected:
  ServerTest() : file_(MakeDemoDatabase(dir_ / "demo.db")) {}
  std::shared_ptr<TAppServer> NewServer() { return std::make_shared<TAppServer>(file_); }
  TServerClient Client(const AnsiString& user) {
    TServerClient c(NewServer());
    EXPECT_EQ(c.Connect(user), 0);
    return c;
  }
  // The single value of a query on the database file.
  AnsiString Query(const AnsiString& sql);

  testsupport::TempFolder dir_;
  AnsiString file_;
};

}  // namespace suite::appserver::test
