// The base of the connection components.
#include "platform/db/RemoteServer.h"

#include "platform/rtl/Exceptions.h"

namespace xkv {

// Holds one server object and lets its presence stand for the connection state, so there is no
// separate flag to keep in step. Reading AppServer() opens the connection on demand through
// SetConnected, which installs what the virtual DoConnect returns. Descendants supply the
// connecting and disconnecting; this base runs the events around them.
XKV_DEFINE_CLASS(TCustomRemoteServer, TComponent,
                 meta.Property("Connected", &TCustomRemoteServer::Connected, &TCustomRemoteServer::SetConnected)
                     .Event("BeforeConnect", &TCustomRemoteServer::BeforeConnect)
                     .Event("AfterConnect", &TCustomRemoteServer::AfterConnect)
                     .Event("BeforeDisconnect", &TCustomRemoteServer::BeforeDisconnect)
                     .Event("AfterDisconnect", &TCustomRemoteServer::AfterDisconnect))

TCustomRemoteServer::TCustomRemoteServer(TComponent* owner) : TComponent(owner) {}

Variant TCustomRemoteServer::AppServer() {
  if (!Connected()) SetConnected(true);
  return appServer_;
}

void TCustomRemoteServer::SetAppServer(const Variant& server) {
  if (!server.IsEmpty() && server.VarType() != varDispatch)
    throw EDatabaseError(Name() + ": the application server must be an automation object");
  appServer_ = server;
}

void TCustomRemoteServer::SetConnected(bool value) {
  if (value == Connected()) return;
  if (value) {
    if (BeforeConnect) BeforeConnect(this);
    // When DoConnect raises, nothing is installed: Connected() stays false and AfterConnect does
    // not run.
    SetAppServer(DoConnect());
    if (AfterConnect) AfterConnect(this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(this);
    DoDisconnect();
    // Cleared after DoDisconnect, so Connected() is still true in BeforeDisconnect and false in
    // AfterDisconnect.
    appServer_ = Variant();
    if (AfterDisconnect) AfterDisconnect(this);
  }
}

Variant TCustomRemoteServer::DoConnect() {
  throw EDatabaseError(Name() + ": no application server to connect to");
}

}  // namespace xkv
