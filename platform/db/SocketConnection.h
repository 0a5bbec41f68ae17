// TSocketConnection: the connection component to an application server over TCP, speaking the
// protocol of platform/db/WireFormat.h.
//
// Address (a numeric address) or, when Address is empty, Host (a name) and Port say where the server
// listens; ServerName names the server object the server makes for this connection. Connected
// opens the socket, answers the server's challenge with the proof that it holds Key (the
// installation's key, never sent itself) and says hello; AppServer is then a proxy whose late-bound
// calls travel to that object, var arguments coming back. At the loopback address a client may instead install an
// in-process server object with SetAppServer; then no socket is opened.
#pragma once

#include "platform/db/RemoteServer.h"

namespace xkv {

constexpr int kDefaultServerPort = 211;

class TSocketConnection : public TCustomRemoteServer {
  XKV_CLASS(TSocketConnection, TCustomRemoteServer)
public:
  explicit TSocketConnection(TComponent* owner);
  ~TSocketConnection() override;

  AnsiString Address;
  AnsiString Host;
  int Port = kDefaultServerPort;
  AnsiString ServerName;
  bool SupportCallbacks = false;   // kept for the forms' settings; the protocol has no call-backs
  int ConnectTimeout = 10000;      // milliseconds
  int ReceiveTimeout = 300000;     // milliseconds a call may wait for its answer
  AnsiString Key;                  // the installation's key; not published, never streamed

protected:
  // Raises EOleSysError naming the address when the server cannot be reached or refuses the name.
  Variant DoConnect() override;
  void DoDisconnect() override;

private:
  DispatchPtr proxy_;
};

// Whether an address is the loopback address the forms compare with ("127.0.0.1").
bool IsLoopback(const AnsiString& address);

}  // namespace xkv
