// The base of the connection components: holds the application server object (AppServer) that
// client data sets reach their providers through. A connection either installs an object itself
// (an in-process server at the loopback address) or connects in DoConnect (a socket connection).
#pragma once

#include "platform/classes/Component.h"

namespace xkv {

class TCustomRemoteServer : public TComponent {
  XKV_CLASS(TCustomRemoteServer, TComponent)
public:
  explicit TCustomRemoteServer(TComponent* owner);

  // The server object; connects first when not connected.
  Variant AppServer();
  // Installs a server object and counts as connected; Empty disconnects.
  void SetAppServer(const Variant& server);

  bool Connected() const { return !appServer_.IsEmpty(); }
  void SetConnected(bool value);

  TNotifyEvent BeforeConnect;
  TNotifyEvent AfterConnect;
  TNotifyEvent BeforeDisconnect;
  TNotifyEvent AfterDisconnect;

protected:
  // Answers the server object of a new connection; the default raises EDatabaseError, as a plain
  // remote server only serves an installed object.
  virtual Variant DoConnect();
  virtual void DoDisconnect() {}

private:
  Variant appServer_;
};

}  // namespace xkv
