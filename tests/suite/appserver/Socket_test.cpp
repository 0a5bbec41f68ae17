// The socket connection against the socket server: the same packets in-process and over TCP, var
// arguments and exceptions crossing, two clients and their FLAG conflict, the in-process object at
// the loopback address, and connections that fail.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/classes/TypInfo.h"
#include "platform/com/ComObj.h"
#include "platform/db/SocketConnection.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "suite/appserver/SocketServer.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// Runs a socket server on its own thread for each test. Connection makes unconnected components,
// SocketClient opens a session on one, and the server's factory builds a new TAppServer over the
// test's database file whenever it is called.
class SocketTest : public ServerTest {
protected:
  SocketTest() {
    // A lambda can't capture a member by value directly, so the path is copied to a local first
    // and the factory doesn't depend on the fixture object.
    AnsiString file = file_;
    server_.Serve(kAppServerProgId, [file] { return std::make_shared<TAppServer>(file); });
    // Port 0 lets the system pick a free port, which Listen returns. Listening starts before the
    // thread, so the port is known by the time a test makes a connection.
    port_ = server_.Listen("127.0.0.1", 0);
    acceptor_ = std::thread([this] { server_.Run(); });
  }
  ~SocketTest() override {
    // Clients go first, then Stop lets Run return, and only then can join finish. Destroying a
    // thread that is still joinable would end the process.
    for (xkv::TSocketConnection* c : connections_) c->Free();
    server_.Stop();
    acceptor_.join();
  }
  xkv::TSocketConnection* Connection(const AnsiString& serverName = kAppServerProgId) {
    auto* c = xkv::New<xkv::TSocketConnection>(nullptr);
    // The fixture owns the component and frees it in its destructor, so tests must not free it
    // themselves.
    connections_.push_back(c);
    c->Address = "127.0.0.1";
    c->Port = port_;
    c->ServerName = serverName;
    c->Key = kTestKey;
    return c;
  }
  TServerClient SocketClient(const AnsiString& user) {
    // Asking for AppServer opens the connection if it is not open yet.
    TServerClient client(Connection()->AppServer().AsDispatch());
    EXPECT_EQ(client.Connect(user), 0);
    return client;
  }
  // The message and class of what a call raises.
  template <class F>
  std::pair<std::string, std::string> Raised(F f) {
    // An EOleException yields its source as the second text, other exceptions their class name. A
    // pair of empty texts means that nothing was raised.
    try {
      f();
    } catch (const xkv::EOleException& e) {
      return {e.Message(), e.Source()};
    } catch (const xkv::Exception& e) {
      return {e.Message(), e.ClassName()};
    }
    return {"", ""};
  }

  TSocketServer server_{KeyedSettings()};
  int port_ = 0;
  std::thread acceptor_;
  std::vector<xkv::TSocketConnection*> connections_;
};

}  // namespace

TEST_F(SocketTest, InProcessAndSocketGiveTheSamePackets) {
  // Both sessions work on the same database file, so a step must leave the data unchanged;
  // otherwise the second run would read something different from the first.
  TServerClient local(NewServer());
  TServerClient remote(Connection()->AppServer().AsDispatch());
  // Every step runs on both; the answers and written-back arguments must be identical.
  auto both = [&](const char* what, auto call) {
    Variant a = call(local);
    Variant b = call(remote);
    EXPECT_TRUE(a.Identical(b)) << what;
  };
  both("refused connect", [](TServerClient& c) { return Variant(c.Connect("U04")); });
  // This has to stay ahead of the successful connect, since it compares the answers of sessions
  // whose connect was refused.
  both("refused packet", [](TServerClient& c) { return c.GetRecords("pvdMain", -1, xkv::grMetaData | xkv::grReset); });
  both("connect", [](TServerClient& c) { return Variant(c.Connect("U03")); });
  both("parameters", [](TServerClient& c) { return c.Call("SvrData"); });
  both("documents", [](TServerClient& c) { return c.Open("pvdMain", "VORMB.MB001 = 'Y4'", "VORMB.MB002 desc"); });
  both("first packet", [](TServerClient& c) {
    c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant(u"(VORMB.MB019 like '%入库%') or VORMB.MB005 = 'Y'"), ""})});
    // Asks for one row only, so that "next packet" below can go on from there without grReset.
    // Element 2 is compared as well because the server writes it back.
    xkv::VariantArgs a{"pvdMain", 1, Variant(), xkv::grMetaData | xkv::grReset, AnsiString(), Variant(), Variant()};
    Variant packet = c.Call("AS_GetRecords", a);
    return VarArrayOf({packet, a[2]});
  });
  both("next packet", [](TServerClient& c) { return c.GetRecords("pvdMain", 1, 0); });
  both("count", [](TServerClient& c) { return c.Call("GetRecCount"); });
  both("colours", [](TServerClient& c) { return c.Open("pvdColor"); });
  both("schemes", [](TServerClient& c) { return c.GetRecords("pvdConSave", -1, xkv::grMetaData | xkv::grReset); });
  both("limits", [](TServerClient& c) {
    xkv::VariantArgs a{"D11", "VORMC.MC001='Y4' and VORMC.MC002='5101'", 3};
    // A braced list is evaluated left to right, so the call has finished before a[0] and a[1] are
    // read.
    return VarArrayOf({c.Call("GetBaseLimitedRecs", a), a[0], a[1]});
  });
  both("format", [](TServerClient& c) { return c.Call("GetFormat", {Variant(u"DEMO"), Variant(u"VORN74")}); });
  both("refused delta", [](TServerClient& c) {
    Variant packet = c.Open("pvdMain");
    Variant row = FindRow(packet, "MB002", "5802");
    Variant change = xkv::DeltaChange(xkv::ukModify, OldValues(row, Fields(packet)),
                                      Values(Fields(packet), {{"MB019", "x"}, {"FLAG", 2.0}}));
    // Starting at -1 shows whether Apply really wrote a count, as 0 is a valid result.
    int errors = -1;
    Variant list = c.Apply("pvdMain", VarArrayOf({change}), 0, errors);
    return VarArrayOf({list, errors});
  });
  EXPECT_EQ(Raised([&] { local.Call("Whatis", {"PASSWORD"}); }), Raised([&] { remote.Call("Whatis", {"PASSWORD"}); }));
  // Only the messages are compared here, not the source or class name.
  EXPECT_EQ(Raised([&] { local.Call("NoSuchMethod"); }).first, Raised([&] { remote.Call("NoSuchMethod"); }).first);
}

TEST_F(SocketTest, TwoClientsOverTheSocketEditOneDocument) {
  TServerClient first = SocketClient("U01");
  TServerClient second = SocketClient("U02");
  Variant packet = second.Open("pvdMain");
  // This row is read before the first client saves, so its FLAG is out of date when it is sent
  // below.
  Variant stale = FindRow(packet, "MB002", "5101");
  Variant fields = Fields(packet);
  // Sends the row as read for the old values and its FLAG plus one for the new: a row read with
  // FLAG 1 is sent with 2. Once another client has saved, the old FLAG no longer matches the
  // stored one.
  auto edit = [&](const Variant& row, const AnsiString& remark) {
    return VarArrayOf({xkv::DeltaChange(xkv::ukModify, OldValues(row, fields),
                                        Values(fields, {{"MB019", remark}, {"FLAG", row[FieldIndex(fields, "FLAG")].AsDouble() + 1}}))});
  };
  int errors = -1;
  first.Apply("pvdMain", edit(FindRow(first.Open("pvdMain"), "MB002", "5101"), "第一位"), 0, errors);
  // The conflict below exists only if this save went through, so the test stops here otherwise.
  ASSERT_EQ(errors, 0);
  Variant list = second.Apply("pvdMain", edit(stale, "第二位"), 0, errors);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(list[0][xkv::erCode].AsInteger(), 1);
  // Read again through the second client, the document still has the first remark, so the refused
  // change wrote nothing.
  EXPECT_EQ(ValueOf(FindRow(second.Open("pvdMain"), "MB002", "5101"), fields, "MB019").AsString(), "第一位");
}

TEST_F(SocketTest, TheConnectionComponentConnectsAndDisconnects) {
  xkv::TSocketConnection* c = Connection();
  EXPECT_FALSE(c->Connected());
  Variant server = c->AppServer();
  EXPECT_TRUE(c->Connected());
  EXPECT_EQ(server.Call("Connect", {VarArrayOf({Variant(u"VORN74"), Variant(u"U01"), Variant(u"DEMO"), Variant(u"DEMO")})}).AsInteger(), 0);
  EXPECT_EQ(server.Call("Whatis", {"SQLTYPE"}).AsInteger(), 0);
  c->SetConnected(false);
  // The variant taken before the disconnect is still held, but calls through it now raise an error
  // instead of reaching the server.
  EXPECT_THROW(server.Call("Whatis", {"SQLTYPE"}), xkv::EOleSysError);
  EXPECT_EQ(xkv::GetPropValue(c, "Port").AsInteger(), port_);

  c->SetConnected(true);
  EXPECT_EQ(c->AppServer().Call("SvrData").AsString(), "") << "a new connection starts a new session";

  xkv::TSocketConnection* host = Connection();
  // With Address empty, the component has to connect by Host.
  host->Address = "";
  host->Host = "localhost";
  EXPECT_NO_THROW(host->SetConnected(true));
}

TEST_F(SocketTest, FailedConnectionsSayWhy) {
  xkv::TSocketConnection* wrongName = Connection("PickwinS.Class1");
  EXPECT_NE(Raised([&] { wrongName->SetConnected(true); }).first.find("does not serve PickwinS.Class1"), std::string::npos);
  // A refused server name must not leave the component marked as connected.
  EXPECT_FALSE(wrongName->Connected());

  xkv::TSocketConnection* nobody = Connection();
  nobody->Port = 1;   // nothing listens there
  EXPECT_NE(Raised([&] { nobody->SetConnected(true); }).first.find("127.0.0.1:1"), std::string::npos);

  xkv::TSocketConnection* noAddress = Connection();
  // Connection sets no Host, so clearing Address leaves nothing to connect to.
  noAddress->Address = "";
  EXPECT_THROW(noAddress->SetConnected(true), xkv::EOleSysError);
}

TEST_F(SocketTest, AtTheLoopbackAddressAnInProcessObjectServesWithoutASocket) {
  RegisterAppServer(file_);
  xkv::TSocketConnection* c = Connection();
  // With no listener on this port, an attempt to use a socket would fail, so the calls below can
  // only be served by the in-process object.
  c->Port = 1;   // nothing listens there
  ASSERT_TRUE(xkv::IsLoopback(c->Address));
  c->SetAppServer(xkv::CreateOleObjectV(kAppServerProgId));
  EXPECT_TRUE(c->Connected());
  TServerClient client(c->AppServer().AsDispatch());
  EXPECT_EQ(client.Connect("U01"), 0);
  EXPECT_EQ(xkv::ProtocolCount(Rows(client.Open("pvdMain")), "rows"), 4);
  // The registration is shared by the whole process and points to this test's temporary database,
  // so it is replaced with an empty one for later tests.
  xkv::RegisterComServer(kAppServerProgId, {});
}

TEST_F(SocketTest, ThePlugInFindsItsDatabaseInTheRegistryFile) {
  AnsiString registry = dir_ / "registry.ini";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. Database is a bare file name, and demo.db lies in the same folder as the registry file.
  std::ofstream(registry) << "[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nLibrary=" << XKV_BINARY_DIR
                          << "/COPNV01S.so\nDatabase=demo.db\n";
  setenv("XKV_REGISTRY", registry.c_str(), 1);
  // An in-process registration is cleared first, so that the object has to come from the library
  // named in the registry file.
  xkv::RegisterComServer(kAppServerProgId, {});
  TServerClient client(xkv::CreateOleObject(kAppServerProgId));
  EXPECT_EQ(client.Connect("U01"), 0);
  EXPECT_EQ(xkv::ProtocolCount(Rows(client.Open("pvdMain")), "rows"), 4);
  // Rewrites the file without its Database line; creating the object must then fail even though
  // the library is still named.
  std::ofstream(registry) << "[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nLibrary=" << XKV_BINARY_DIR << "/COPNV01S.so\n";
  EXPECT_THROW(xkv::CreateOleObject(kAppServerProgId), xkv::EOleSysError);
  // The variable belongs to the whole process and names a file in a temporary folder, so it must
  // not outlast the test.
  unsetenv("XKV_REGISTRY");
}
