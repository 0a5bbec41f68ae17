// TSocketConnection: the connection component to an application server over TCP, speaking the
// protocol of platform/db/WireFormat.h.
//
// Address (a numeric address) or, when Address is empty, Host (a name) and Port say where the server
// listens; ServerName names the server object the server makes for this connection. Connected
// opens the socket, answers the server's challenge with the proof that it holds Key (the
// installation's key, never sent itself) and says hello, and goes on only when the server's answer
// proves the key too (PeerKey.h); AppServer is then a proxy whose late-bound calls travel to that
// object, var arguments coming back. A reply may make the client take no more than MaxReplyBytes
// bytes and MaxReplyValues values; a larger one fails the call and closes the connection. At the
// loopback address a client may instead install an in-process server object with SetAppServer; then
// no socket is opened.
#pragma once

#include "platform/db/RemoteServer.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Dispatch.h"

namespace xkv {

constexpr int kDefaultServerPort = 211;
constexpr std::uint32_t kDefaultMaxReplyBytes = 256u * 1024u * 1024u;
constexpr std::uint64_t kDefaultMaxReplyValues = 4000000;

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
  std::uint32_t MaxReplyBytes = kDefaultMaxReplyBytes;     // bytes of one reply
  std::uint64_t MaxReplyValues = kDefaultMaxReplyValues;   // values one reply may decode to

  // What the connection accepts of one reply.
  TWireLimits ReplyLimits() const;

protected:
  // Raises EOleSysError naming the address when the server cannot be reached or refuses the name.
  Variant DoConnect() override;
  void DoDisconnect() override;

private:
  DispatchPtr proxy_;
};

// How the client reads what the server sends (exposed for the fuzz target of the reply decoding).
// The caps of the greeting's frames: those of the replies, narrowed to a few small values.
TWireLimits GreetingLimits(const TWireLimits& replies);
// A reply: the result with the var arguments written back into args, or the server's exception
// raised as EOleException; EDatabaseError when it is malformed.
Variant UnpackReply(const Variant& reply, VariantArgs& args);
// The server's nonce from its challenge; a refusal raises the server's exception, anything else
// that is no challenge of this protocol EDatabaseError.
std::string ChallengeNonce(const Variant& challenge);
// The server's answer to the hello: a refusal raises its exception; an answer without the server's
// proof for these nonces and this name raises EDatabaseError.
void CheckHelloAnswer(const Variant& answer, const AnsiString& key, const std::string& serverNonce,
                      const std::string& clientNonce, const AnsiString& serverName);

// Whether an address is the loopback address the forms compare with ("127.0.0.1").
bool IsLoopback(const AnsiString& address);

}  // namespace xkv
