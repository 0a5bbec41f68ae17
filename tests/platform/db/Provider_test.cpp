// The provider protocol: AS_ methods reach named providers through late binding, out and var
// parameters come back through the arguments, and malformed protocol arrays raise clear errors.
#include "platform/db/Provider.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

// Serves two rows per packet from a fixed list and records what it was handed.
class TwoRowProvider : public TProviderBase {
public:
  // Keeps its place in next between calls, so a call without grReset goes on where the last one
  // stopped. The packet size comes from count, and the arguments received are recorded for the
  // tests.
  Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText, Variant& params,
                     Variant& ownerData) override {
    if (options & grReset) next = 0;
    lastCount = count;
    lastCommand = commandText;
    // Fixed values written into the reference parameters; the tests look for them in the caller's
    // argument list.
    params = "params back";
    ownerData = 42;
    std::vector<Variant> rows;
    // A negative count asks for all remaining rows. The list ends at 5 in either case: with next
    // at 2 and count -1, rows 2, 3 and 4 are served.
    while (next < 5 && static_cast<int>(rows.size()) < (count < 0 ? 5 : count))
      rows.push_back(VarArrayOf({next, AnsiString("row") + char('0' + next)})), ++next;
    recsOut = static_cast<int>(rows.size());
    // Field definitions go out only on request; otherwise that part of the packet stays
    // Unassigned.
    Variant fields = (options & grMetaData)
                         ? VarArrayOf({PacketFieldDef("ID", ftInteger, 0, true), PacketFieldDef("NAME", ftString, 10)})
                         : Unassigned;
    // The last argument says whether more rows follow: true after the first two rows (next is 2),
    // false once next reaches 5.
    return DataPacket(fields, VarArrayOf(rows), next < 5);
  }
  Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                       const AnsiString& applyId) override {
    lastMaxErrors = maxErrors;
    lastApplyId = applyId;
    // Reports as many errors as the delta has changes, so the count seen by the caller proves that
    // the delta arrived as an array.
    errorCount = ProtocolCount(delta, "delta");
    ownerData = "seen";
    // The path has three parts to show that a nested position comes back complete and in order.
    return VarArrayOf({UpdateError({0, 2, 1}, "refused", 7, "UPDATE")});
  }
  Variant DataRequest(const Variant& data) override {
    request = data;
    return "ok";
  }

  int next = 0;
  int lastCount = 0;
  int lastMaxErrors = 0;
  AnsiString lastApplyId;
  AnsiString lastCommand;
  Variant request;
};

class ProviderServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto owned = std::make_unique<TwoRowProvider>();
    // The plain pointer is taken before the move, since owned is empty afterwards. The server then
    // owns the provider, so the pointer is good only while the server lives.
    provider = owned.get();
    server->AddProvider("pvdMain", std::move(owned));
    // The tests call through this Variant, so methods are found by name at run time, as a client
    // would reach them.
    appServer = Variant(DispatchPtr(server));
  }
  std::shared_ptr<TProviderServer> server = std::make_shared<TProviderServer>();
  TwoRowProvider* provider = nullptr;
  Variant appServer;
};

TEST_F(ProviderServerTest, GetRecordsWritesBackOutAndVarArgumentsAndContinuesPackets) {
  // The arguments are provider name, count, records out, options, command text, params and owner
  // data; positions 2, 5 and 6 are written back. The name is in capitals although "pvdMain" was
  // registered, so the lookup must ignore case.
  VariantArgs args{"PVDMAIN", 2, Unassigned, grMetaData | grReset, "cmd", Unassigned, Unassigned};
  Variant packet = appServer.Call("AS_GetRecords", args);
  EXPECT_EQ(args[2].AsInteger(), 2);
  EXPECT_EQ(args[5].AsString(), "params back");
  EXPECT_EQ(args[6].AsInteger(), 42);
  EXPECT_EQ(provider->lastCommand, "cmd");
  EXPECT_EQ(ProtocolCount(ProtocolPart(packet, pkFields, "packet"), "fields"), 2);
  // Walks down three levels: the field list, its first definition (ID) and the type in that
  // definition.
  EXPECT_EQ(ProtocolPart(ProtocolPart(ProtocolPart(packet, pkFields, "p"), 0, "f"), fdType, "f").AsInteger(),
            ftInteger);
  EXPECT_TRUE(ProtocolPart(packet, pkMore, "packet").AsBoolean());

  // No grReset, so this call continues after the two rows already served. It brings the remaining
  // three, the first with ID 2, and no field definitions.
  VariantArgs more{"pvdMain", -1, Unassigned, 0, "", Unassigned, Unassigned};
  Variant rest = appServer.Call("AS_GetRecords", more);
  EXPECT_EQ(more[2].AsInteger(), 3);
  EXPECT_TRUE(ProtocolPart(rest, pkFields, "packet").IsEmpty());
  EXPECT_EQ(ProtocolPart(ProtocolPart(ProtocolPart(rest, pkRows, "p"), 0, "r"), 0, "row").AsInteger(), 2);
  EXPECT_FALSE(ProtocolPart(rest, pkMore, "packet").AsBoolean());
}

TEST_F(ProviderServerTest, ApplyUpdatesAnswersErrorsWithNestedPath) {
  Variant delta = VarArrayOf({DeltaChange(ukUnchanged, VarArrayOf({1}), VarArrayOf({Unassigned}))});
  // Here the written-back positions are 3, the error count, and 4, the owner data. The apply id
  // comes last.
  VariantArgs args{"pvdMain", delta, 0, Unassigned, Unassigned, "save-1"};
  Variant errors = appServer.Call("AS_ApplyUpdates", args);
  EXPECT_EQ(args[3].AsInteger(), 1);
  EXPECT_EQ(args[4].AsString(), "seen");
  EXPECT_EQ(provider->lastMaxErrors, 0);
  EXPECT_EQ(provider->lastApplyId, "save-1");
  const Variant& error = ProtocolPart(errors, 0, "errors");
  EXPECT_EQ(ProtocolCount(ProtocolPart(error, erPath, "error"), "path"), 3);
  EXPECT_EQ(ProtocolPart(ProtocolPart(error, erPath, "error"), 1, "path").AsInteger(), 2);
  EXPECT_EQ(ProtocolPart(error, erMessage, "error").AsString(), "refused");
  EXPECT_EQ(ProtocolPart(error, erCode, "error").AsInteger(), 7);
  EXPECT_EQ(ProtocolPart(error, erContext, "error").AsString(), "UPDATE");
}

TEST_F(ProviderServerTest, DataRequestAndProviderNames) {
  Variant request = VarArrayOf({WideString(u"A=1"), "A"});
  EXPECT_EQ(appServer.Call("AS_DataRequest", {"pvdMain", request}).AsString(), "ok");
  // The request mixes a wide and a narrow text and must reach the provider unchanged.
  EXPECT_TRUE(provider->request.Identical(request));
  Variant names = appServer.Call("AS_GetProviderNames");
  ASSERT_EQ(ProtocolCount(names, "names"), 1);
  // Names are listed as registered, even though lookups ignore case.
  EXPECT_EQ(names[0].AsString(), "pvdMain");
}

TEST_F(ProviderServerTest, UnknownProviderRaises) {
  try {
    appServer.Call("AS_DataRequest", {"pvdNone", 1});
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The exception raised in the server passes through the late-bound call with its type and text
    // intact.
    EXPECT_STREQ(e.what(), "Provider not found: pvdNone");
  }
}

TEST(ProtocolPartTest, MalformedArraysRaise) {
  // Refused in turn are a value that is no array, index 2 in an array whose indexes are 0 and 1,
  // and an array of two dimensions.
  EXPECT_THROW(ProtocolPart(Variant(5), 0, "packet"), EDatabaseError);
  EXPECT_THROW(ProtocolPart(VarArrayOf({1, 2}), 2, "packet"), EDatabaseError);
  EXPECT_THROW(ProtocolPart(VarArrayCreate({{0, 1}, {0, 1}}), 0, "packet"), EDatabaseError);
  // An Unassigned value counts as an empty list and raises nothing.
  EXPECT_EQ(ProtocolCount(Unassigned, "delta"), 0);
}

}  // namespace
}  // namespace xkv
