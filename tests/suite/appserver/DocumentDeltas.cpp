// Deltas of documents sent straight to the server, in-process or over a socket.
#include "tests/suite/appserver/DocumentDeltas.h"

#include <cmath>

namespace suite::appserver::test {

// Builds and applies document deltas for tests derived from this fixture. Connected opens a client
// and fills packet_, fields_ and lines_, from which the builders take old values and layouts, so
// it comes before them, and UseSocket before it if a socket is wanted. Teardown frees the
// connections, then stops the server and joins its thread.
DocumentDeltaTest::~DocumentDeltaTest() {
  for (xkv::TSocketConnection* c : connections_) c->Free();
  if (!socketServer_) return;
  socketServer_->Stop();
  acceptor_.join();
}

void DocumentDeltaTest::UseSocket() {
  socketServer_ = std::make_unique<TSocketServer>(KeyedSettings());
  socketServer_->Serve(kAppServerProgId, [this] { return std::make_shared<TAppServer>(file_); });
  // Port 0 lets the system pick a free one, which Connected needs. Listening starts before the
  // thread, so clients can connect at once.
  port_ = socketServer_->Listen("127.0.0.1", 0);
  acceptor_ = std::thread([this] { socketServer_->Run(); });
}

TServerClient DocumentDeltaTest::Connected(const AnsiString& user, const AnsiString& program,
                                           const AnsiString& company, const AnsiString& database) {
  xkv::DispatchPtr server = NewServer();
  if (socketServer_) {
    auto* connection = xkv::New<xkv::TSocketConnection>(nullptr);
    // Created without an owner, so the destructor frees it.
    connections_.push_back(connection);
    connection->Address = "127.0.0.1";
    connection->Port = port_;
    connection->ServerName = kAppServerProgId;
    connection->Key = kTestKey;
    server = connection->AppServer().AsDispatch();
  }
  TServerClient c(server);
  EXPECT_EQ(c.Connect(user, program, company, database), 0);
  packet_ = c.Open("pvdMain");
  fields_ = Fields(packet_);
  int nested = FieldIndex(fields_, "qryBody");
  lines_ = xkv::ProtocolPart(fields_, nested, "f")[xkv::fdNested];
  return c;
}

double DocumentDeltaTest::Flag(const Variant& row, const Variant& defs) {
  return ValueOf(row, defs, "FLAG").AsDouble();
}

Variant DocumentDeltaTest::Modify(const Variant& doc, std::map<AnsiString, Variant> values, const Variant& lines) {
  // Overrides a FLAG given by the caller; 999 + 1 wraps to 0.
  values["FLAG"] = std::fmod(Flag(doc, fields_) + 1, 1000);
  // Without line changes, qryBody is left out of the new values.
  if (!lines.IsEmpty()) values["qryBody"] = lines;
  return xkv::DeltaChange(xkv::ukModify, OldValues(doc, fields_), Values(fields_, values));
}

Variant DocumentDeltaTest::ModifyLine(const Variant& doc, int line, std::map<AnsiString, Variant> values) {
  // The line is chosen by position in the packet, not by key.
  const Variant& row = ValueOf(doc, fields_, "qryBody")[line];
  values["FLAG"] = std::fmod(Flag(row, lines_) + 1, 1000);
  return xkv::DeltaChange(xkv::ukModify, OldValues(row, lines_), Values(lines_, values));
}

Variant DocumentDeltaTest::SetStatus(const Variant& doc, const AnsiString& status) {
  const Variant& rows = ValueOf(doc, fields_, "qryBody");
  std::vector<Variant> lines;
  // Each line steps its own FLAG.
  for (int i = 0; i < xkv::ProtocolCount(rows, "lines"); ++i) lines.push_back(ModifyLine(doc, i, {{"TB006", status}}));
  return Modify(doc, {{"TA006", status}}, xkv::VarArrayOf(lines));
}

Variant DocumentDeltaTest::Delete(const Variant& doc) {
  return xkv::DeltaChange(xkv::ukDelete, OldValues(doc, fields_), Values(fields_, {}));
}

int DocumentDeltaTest::Apply(TServerClient& c, std::vector<Variant> changes, int maxErrors) {
  int count = 0;
  // Kept for Message(), which may be called only after an error.
  errors_ = c.Apply("pvdMain", xkv::VarArrayOf(changes), maxErrors, count);
  return count ? errors_[0][xkv::erCode].AsInteger() : 0;
}

AnsiString DocumentDeltaTest::Row(const AnsiString& number) {
  // A requisition with two lines gives, for example, N/1.0/theirs/NN.
  return Query("SELECT TA006 || '/' || FLAG || '/' || TA005 || '/' || "
               "(SELECT group_concat(TB006, '') FROM INVTB WHERE TB002 = TA002) FROM INVTA WHERE TA002 = '" +
               number + "'");
}

}  // namespace suite::appserver::test
