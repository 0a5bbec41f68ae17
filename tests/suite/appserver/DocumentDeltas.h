// Deltas of the stock requisitions (INVN01: head INVTA with status TA006, lines INVTB with TB006)
// and of the journal-entry settings, sent as a modified client would, straight to the server:
// in-process, or over a socket when the test says so before its first client connects.
#pragma once

#include <map>
#include <memory>
#include <thread>

#include "platform/db/SocketConnection.h"
#include "suite/appserver/SocketServer.h"
#include "tests/suite/appserver/ServerFixture.h"

namespace suite::appserver::test {

class DocumentDeltaTest : public ServerTest {
protected:
  ~DocumentDeltaTest() override;
  // Clients from now on reach the server over a socket on the loopback address.
  void UseSocket();
  TServerClient Connected(const AnsiString& user, const AnsiString& program = "INVN01",
                          const AnsiString& company = "DEMO", const AnsiString& database = "DEMO");
  Variant Document(const AnsiString& number, const AnsiString& keyField = "TA002") {
    return FindRow(packet_, keyField, number);
  }
  static double Flag(const Variant& row, const Variant& defs);
  // A modify of the head with the FLAG step of the client.
  Variant Modify(const Variant& doc, std::map<AnsiString, Variant> values, const Variant& lines = Variant());
  // A modify of a line of the document with the FLAG step of the client.
  Variant ModifyLine(const Variant& doc, int line, std::map<AnsiString, Variant> values);
  // The void (or un-void) as the client saves it: the head's status, and every line's.
  Variant SetStatus(const Variant& doc, const AnsiString& status);
  Variant Delete(const Variant& doc);
  // Applies the changes; answers the code of the first error (0 when none).
  int Apply(TServerClient& c, std::vector<Variant> changes, int maxErrors = 0);
  AnsiString Message() { return errors_[0][xkv::erMessage].AsString(); }
  // Status / FLAG / remark / the lines' statuses of a requisition.
  AnsiString Row(const AnsiString& number);

  Variant packet_, fields_, lines_, errors_;

private:
  std::unique_ptr<TSocketServer> socketServer_;
  std::thread acceptor_;
  int port_ = 0;
  std::vector<xkv::TSocketConnection*> connections_;
};

}  // namespace suite::appserver::test
