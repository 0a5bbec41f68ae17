// The server through the platform's client data sets, as the document data modules use it: a
// master data set on pvdMain with its lines on the nested field qryBody, in-process at the loopback
// address and over a socket; documents with lines round-trip, and a stale save reaches
// OnReconcileError and stays in the log; a save whose reply was lost is sent again under its name
// and not applied twice.
#include <gtest/gtest.h>

#include <thread>

#include "platform/db/ClientDataSet.h"
#include "platform/db/SocketConnection.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "suite/appserver/SocketServer.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;

namespace {

// A data module's pieces: the connection MIDAS, cdsMain on pvdMain and cdsBody1 on its qryBody.
struct Module {
  // Without the socket the connection is handed a server object directly, and port and address are
  // not needed to reach it. Otherwise the first use of AppServer goes to the listening server. The
  // connect call is the same either way and must succeed before the data sets read anything.
  Module(bool socket, int port, const AnsiString& file, const AnsiString& user) {
    owner = xkv::New<xkv::TComponent>(nullptr);
    midas = xkv::New<xkv::TSocketConnection>(owner);
    midas->SetName("MIDAS");
    midas->Address = "127.0.0.1";
    midas->Port = port;
    midas->ServerName = kAppServerProgId;
    midas->Key = kTestKey;
    if (!socket) midas->SetAppServer(Variant(xkv::DispatchPtr(std::make_shared<TAppServer>(file))));
    Variant params = xkv::VarArrayOf({Variant(u"VORN74"), Variant(xkv::AnsiToWide(user)), Variant(u"DEMO"),
                                      Variant(u"DEMO"), Variant(u"True"), Variant(u"False")});
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(midas->AppServer().Call("Connect", {params}).AsInteger(), 0);
    main = xkv::New<xkv::TClientDataSet>(owner);
    main->SetName("cdsMain");
    main->SetRemoteServer(midas);
    main->SetProviderName("pvdMain");
    main->SetPacketRecords(2);
    body = xkv::New<xkv::TClientDataSet>(owner);
    body->SetName("cdsBody1");
    // Binds the address of this object, so a Module must stay where it was built; the fixture
    // hands it out by unique_ptr.
    main->OnReconcileError = xkv::Bind(this, &Module::Reconcile);
  }
  // The connection and both data sets belong to the owner, so freeing it frees them as well.
  ~Module() { owner->Free(); }

  // The condition has to be sent while the data set is closed, since opening it runs the query.
  // The lines are tied to qryBody anew each time, as that field is taken from the master data set
  // just opened.
  void Open(const AnsiString& where = {}) {
    main->Close();
    main->DataRequest(xkv::VarArrayOf({Variant(xkv::AnsiToWide(where)), Variant("VORMB.MB002")}));
    main->Open();
    body->SetDataSetField(static_cast<xkv::TDataSetField*>(main->FieldByName("qryBody")));
    body->Open();
  }
  // Steps through the records, which also fetches further packets as needed. It leaves the cursor
  // on the match, or at the end if there is none.
  bool Locate(const AnsiString& type) {
    for (main->First(); !main->Eof(); main->Next())
      if (main->FieldByName("MB002")->AsString() == type) return true;
    return false;
  }
  // A new line of the current document, posted.
  void AddLine(const AnsiString& type, const AnsiString& department) {
    // The line goes to the document the master data set stands on. The caller passes the type
    // again because the key fields of a line are not filled in from its master here.
    body->Append();
    for (const auto& [field, value] : {std::pair{"MC001", AnsiString("Y4")}, {"MC002", type}, {"MC003", department},
                                       {"MC004", AnsiString("5001")}})
      body->FieldByName(field)->SetAsString(value);
    body->FieldByName("FLAG")->SetAsFloat(1);
    body->Post();
  }
  // The client's save step: FLAG counts one save more.
  void StepFlag(xkv::TDataSet* ds) {
    ds->FieldByName("FLAG")->SetAsFloat(ds->FieldByName("FLAG")->AsFloat() + 1);
  }
  // Only records the message and leaves the proposed action as it is.
  void Reconcile(xkv::TCustomClientDataSet*, xkv::EReconcileError* e, xkv::TUpdateKind, xkv::TReconcileAction&) {
    reconciled.push_back(e->Message());
  }

  xkv::TComponent* owner;
  xkv::TSocketConnection* midas;
  xkv::TClientDataSet* main;
  xkv::TClientDataSet* body;
  std::vector<AnsiString> reconciled;
};

// The in-process server, but the reply of the first apply is lost on its way back.
class LosesTheFirstApplyReply : public xkv::IDispatch {
public:
  explicit LosesTheFirstApplyReply(xkv::DispatchPtr server) : server_(std::move(server)) {}
  Variant Invoke(const AnsiString& name, xkv::InvokeKind kind, xkv::VariantArgs& args) override {
    // The call is carried out before the reply is dropped, so the save is already in the database
    // when the client sees the error.
    Variant result = server_->Invoke(name, kind, args);
    if (name != "AS_ApplyUpdates") return result;
    // The sixth argument is the name under which the client sends the save. It is recorded at each
    // apply, so the test can compare the repeated save with the first one.
    names.push_back(args.at(5).ToStr());
    if (names.size() == 1) throw xkv::EOleSysError("Application server call AS_ApplyUpdates failed: connection lost");
    return result;
  }
  std::vector<AnsiString> names;

private:
  xkv::DispatchPtr server_;
};

// The parameter chooses the way to the server: false in-process, true over the socket. The
// listening server is started in both cases.
class ClientDataSetTest : public ServerTest, public ::testing::WithParamInterface<bool> {
protected:
  ClientDataSetTest() {
    // The factory gets its own copy of the file name, so it does not need the fixture when the
    // server calls it.
    AnsiString file = file_;
    server_.Serve(kAppServerProgId, [file] { return std::make_shared<TAppServer>(file); });
    // Port 0 lets the system choose a free port, and Listen answers which one. It is called before
    // the thread starts, so the port is known and open when the first module connects.
    port_ = server_.Listen("127.0.0.1", 0);
    acceptor_ = std::thread([this] { server_.Run(); });
  }
  ~ClientDataSetTest() override {
    // Run must be told to end before the thread is joined, or the join would wait for ever.
    server_.Stop();
    acceptor_.join();
  }
  std::unique_ptr<Module> NewModule(const AnsiString& user) {
    return std::make_unique<Module>(GetParam(), port_, file_, user);
  }

  TSocketServer server_{KeyedSettings()};
  int port_ = 0;
  std::thread acceptor_;
};

}  // namespace

TEST_P(ClientDataSetTest, ADocumentWithLinesRoundTrips) {
  auto m = NewModule("U01");
  m->Open();
  // Going to the last record forces the remaining packet to be fetched; before that only the first
  // two records need be there.
  m->main->Last();
  EXPECT_EQ(m->main->RecordCount(), 4) << "packets of 2 fetched on demand";
  ASSERT_TRUE(m->Locate("5101"));
  EXPECT_EQ(m->body->RecordCount(), 3);
  EXPECT_EQ(m->body->FieldByName("MC003C")->AsString(), "管理部");

  m->main->Append();
  for (const auto& [field, value] : {std::pair{"MB001", "Y4"}, {"MB002", "5901"}, {"MB003", "9102"}, {"MB005", "Y"}})
    m->main->FieldByName(field)->SetAsString(value);
  m->main->FieldByName("FLAG")->SetAsFloat(1);
  // The lines are added while the new header is still being edited, and the header's Post comes
  // after them, so that header and lines go to the server as one document.
  for (const char* department : {"D02", "D03"}) m->AddLine("5901", department);
  m->main->Post();
  // ApplyUpdates answers the number of errors, and with 0 allowed the first one stops the save. An
  // empty change log afterwards shows that everything was accepted.
  EXPECT_EQ(m->main->ApplyUpdates(0), 0) << (m->reconciled.empty() ? "" : m->reconciled[0]);
  EXPECT_EQ(m->main->ChangeCount(), 0);

  m->Open("VORMB.MB002 = '5901'");
  ASSERT_EQ(m->main->RecordCount(), 1);
  EXPECT_EQ(m->main->FieldByName("MB002C")->AsString(), "库存调整单");
  EXPECT_EQ(m->body->RecordCount(), 2);
  m->main->Edit();
  m->main->FieldByName("MB019")->SetAsString("两个部门");
  // The new document was saved with FLAG 1, so the step makes it 2, which appears as 2.0 in the
  // query below.
  m->StepFlag(m->main);
  m->body->First();
  // The first line is D02, so D03 is the one expected to remain.
  m->body->Delete();
  m->main->Post();
  EXPECT_EQ(m->main->ApplyUpdates(0), 0);
  EXPECT_EQ(Query("SELECT MB019 || FLAG FROM VORMB WHERE MB002 = '5901'"), "两个部门2.0");
  EXPECT_EQ(Query("SELECT group_concat(MC003) FROM VORMC WHERE MC002 = '5901'"), "D03");
}

TEST_P(ClientDataSetTest, AStaleSaveReachesTheReconcileHandlerAndStaysInTheLog) {
  auto first = NewModule("U01");
  auto second = NewModule("U02");
  first->Open();
  second->Open();
  // Both users read 5101 at FLAG 3 and both step it to 4. The first save changes the stored row,
  // so the row the second user read no longer exists as it was and that save is refused.
  for (auto* m : {first.get(), second.get()}) {
    ASSERT_TRUE(m->Locate("5101"));
    m->main->Edit();
    m->main->FieldByName("MB019")->SetAsString(m == first.get() ? "第一位" : "第二位");
    m->StepFlag(m->main);
    m->main->Post();
  }
  EXPECT_EQ(first->main->ApplyUpdates(0), 0);
  EXPECT_EQ(second->main->ApplyUpdates(0), 1);
  ASSERT_EQ(second->reconciled.size(), 1u);
  EXPECT_NE(second->reconciled[0].find("其他用户修改"), AnsiString::npos);
  EXPECT_EQ(second->main->ChangeCount(), 1) << "nothing of the second save is lost";
  EXPECT_EQ(Query("SELECT MB019 || FLAG FROM VORMB WHERE MB002 = '5101'"), "第一位4.0");
}

TEST_P(ClientDataSetTest, ADocumentDeletedAfterALineWasAddedGoesWithoutTheUnsavedLine) {
  auto m = NewModule("U01");
  m->Open();
  ASSERT_TRUE(m->Locate("5101"));
  m->AddLine("5101", "D03");
  // The new line is only in the change log when its document is deleted. The server must not be
  // sent an insert for a document that is going, while the three stored lines have to be deleted
  // with it.
  m->main->Delete();
  EXPECT_EQ(m->main->ApplyUpdates(0), 0) << (m->reconciled.empty() ? "" : m->reconciled[0]);
  EXPECT_EQ(m->main->ChangeCount(), 0);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5101'"), "0");
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5101'"), "0");
}

TEST_F(ServerTest, ASaveWhoseReplyWasLostIsSentAgainUnderItsNameAndAppliedOnce) {
  Module m(false, 0, file_, "U01");
  auto lossy = std::make_shared<LosesTheFirstApplyReply>(std::make_shared<TAppServer>(file_));
  // The constructor has already connected to a server of its own. Replacing it means that the new
  // server object has seen no Connect yet, so it is called again; the last two parameters can be
  // left out.
  m.midas->SetAppServer(Variant(xkv::DispatchPtr(lossy)));
  Variant params = xkv::VarArrayOf({Variant(u"VORN74"), Variant(u"U01"), Variant(u"DEMO"), Variant(u"DEMO")});
  ASSERT_EQ(m.midas->AppServer().Call("Connect", {params}).AsInteger(), 0);
  m.Open();
  m.main->Append();
  for (const auto& [field, value] : {std::pair{"MB001", "Y4"}, {"MB002", "5901"}, {"MB003", "9102"}})
    m.main->FieldByName(field)->SetAsString(value);
  m.main->FieldByName("FLAG")->SetAsFloat(1);
  m.AddLine("5901", "D02");
  m.main->Post();
  // Kept for comparison: after the failed call the log must be as full as before, or the second
  // attempt would have nothing to send.
  int changes = m.main->ChangeCount();
  EXPECT_THROW(m.main->ApplyUpdates(0), xkv::EOleSysError);
  EXPECT_EQ(m.main->ChangeCount(), changes) << "the client does not know whether it was saved";
  EXPECT_EQ(m.main->ApplyUpdates(0), 0) << (m.reconciled.empty() ? "" : m.reconciled[0]);
  EXPECT_EQ(m.main->ChangeCount(), 0);
  ASSERT_EQ(lossy->names.size(), 2u);
  EXPECT_EQ(lossy->names[0].size(), 32u);
  EXPECT_EQ(lossy->names[1], lossy->names[0]);
  // The first attempt was stored although its reply was lost. One row here means that the server
  // recognised the name and answered without inserting again.
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5901'"), "1");
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC WHERE MC002 = '5901'"), "1");

  ASSERT_TRUE(m.Locate("5901"));
  m.main->Edit();
  m.main->FieldByName("MB019")->SetAsString("next");
  m.StepFlag(m.main);
  m.main->Post();
  EXPECT_EQ(m.main->ApplyUpdates(0), 0);
  // Had the old name been used again, the server would take this new change for a repetition and
  // not store it.
  EXPECT_NE(lossy->names[2], lossy->names[0]) << "an answered save's name is not used again";
}

// The generator puts a readable word in place of the parameter, so a failure shows which way to
// the server was used.
INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, ClientDataSetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Socket" : "InProcess"; });
