// Helpers of the server tests.
#include <gtest/gtest.h>

#include "tests/suite/appserver/ServerFixture.h"

#include "platform/db/PacketRows.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver::test {

// Arguments go to Invoke by reference, so values the method writes back are in args when this
// returns.
Variant TServerClient::Call(const AnsiString& name, xkv::VariantArgs& args) {
  return server_->Invoke(name, xkv::ikMethod, args);
}

Variant TServerClient::Call(const AnsiString& name, std::initializer_list<Variant> args) {
  // List elements are const, so they are copied into a local array that Invoke can write to.
  // Written-back values are lost with it; use the other overload to read them.
  xkv::VariantArgs a(args);
  return Call(name, a);
}

int TServerClient::Connect(const AnsiString& user, const AnsiString& program, const AnsiString& company,
                           const AnsiString& database) {
  Variant params = xkv::VarArrayCreate({{0, 5}}, xkv::varOleStr);
  // The server expects the programme before the user, the reverse of this method's own parameters.
  const AnsiString texts[] = {program, user, company, database, "True", "False"};
  for (int i = 0; i < 6; ++i) params[i] = Variant(xkv::AnsiToWide(texts[i]));
  return Call("Connect", {params}).AsInteger();
}

Variant TServerClient::Open(const AnsiString& provider, const AnsiString& where, const AnsiString& order) {
  // The request sets the filter and order before the fetch, so the two calls can't be swapped.
  Call("AS_DataRequest", {provider, xkv::VarArrayOf({Variant(xkv::AnsiToWide(where)), order})});
  return GetRecords(provider, -1, xkv::grMetaData | xkv::grReset);
}

Variant TServerClient::GetRecords(const AnsiString& provider, int count, int options) {
  // Element 2 is written back by the server but dropped here; a test that needs it must build the
  // array itself.
  xkv::VariantArgs a{provider, count, Variant(), options, AnsiString(), Variant(), Variant()};
  return Call("AS_GetRecords", a);
}

Variant TServerClient::Apply(const AnsiString& provider, const Variant& delta, int maxErrors, int& errorCount,
                             const AnsiString& applyId) {
  xkv::VariantArgs a{provider, delta, maxErrors, Variant(), Variant(), applyId};
  Variant errors = Call("AS_ApplyUpdates", a);
  // The error count comes back in element 3, so it can be read only after the call.
  errorCount = a[3].AsInteger();
  return errors;
}

std::vector<AnsiString> FieldNames(const Variant& defs) {
  std::vector<AnsiString> names;
  for (int i = 0; i < xkv::ProtocolCount(defs, "fields"); ++i)
    names.push_back(xkv::ProtocolPart(xkv::ProtocolPart(defs, i, "fields"), xkv::fdName, "field").AsString());
  return names;
}

// Case is ignored. An unknown name fails the test but still returns 0, so the caller carries on
// with the first field.
int FieldIndex(const Variant& defs, const AnsiString& name) {
  std::vector<AnsiString> names = FieldNames(defs);
  for (size_t i = 0; i < names.size(); ++i)
    if (xkv::SameText(names[i], name)) return static_cast<int>(i);
  ADD_FAILURE() << "no field " << name;
  return 0;
}

Variant Rows(const Variant& packet) { return xkv::DecodePacketRows(xkv::ProtocolPart(packet, xkv::pkRows, "packet")); }
// This returns a reference, unlike Rows, so keep the packet alive while the result is in use.
const Variant& Fields(const Variant& packet) { return xkv::ProtocolPart(packet, xkv::pkFields, "packet"); }

const Variant& ValueOf(const Variant& row, const Variant& defs, const AnsiString& name) {
  return row[FieldIndex(defs, name)];
}

// Returns the first match, comparing as text so that numeric fields can be searched too. Without a
// match the test fails and the result is Empty.
Variant FindRow(const Variant& packet, const AnsiString& field, const AnsiString& value) {
  const Variant rows = Rows(packet);
  for (int i = 0; i < xkv::ProtocolCount(rows, "rows"); ++i)
    if (ValueOf(rows[i], Fields(packet), field).ToStr() == value) return rows[i];
  ADD_FAILURE() << "no row with " << field << " = " << value;
  return Variant();
}

Variant Values(const Variant& defs, const std::map<AnsiString, Variant>& values) {
  int n = xkv::ProtocolCount(defs, "fields");
  Variant out = xkv::VarArrayCreate({{0, n - 1}});
  // A misspelt name fails the test through FieldIndex, and its value lands in element 0.
  for (const auto& [name, v] : values) out[FieldIndex(defs, name)] = v;
  return out;
}

Variant OldValues(const Variant& row, const Variant& defs) {
  Variant out = row;
  for (int i = 0; i < xkv::ProtocolCount(defs, "fields"); ++i)
    if (xkv::ProtocolPart(xkv::ProtocolPart(defs, i, "fields"), xkv::fdType, "field").AsInteger() == xkv::ftDataSet)
      out[i] = Variant();
  return out;
}

AnsiString ServerTest::Query(const AnsiString& sql) {
  // Each query opens the file anew and read-only, so it sees what the server has committed rather
  // than any state held by a client.
  TSqlDatabase db(file_, TSqlDatabase::dmReadOnly);
  TSqlStatement st = db.Prepare(sql);
  // Only the first column of the first row is returned; "<no row>" tells a missing row from an
  // empty text.
  return st.Step() ? st.Text(0) : AnsiString("<no row>");
}

}  // namespace suite::appserver::test
