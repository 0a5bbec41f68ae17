// The socket connection and the proxy of the remote server object.
#include "platform/db/SocketConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>

#include "platform/db/PeerKey.h"
#include "platform/db/Provider.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {
namespace {

// Opens a TCP connection to an application server, exchanges proofs of a shared key with it, and
// wraps the socket in an automation object whose calls travel as frames. DoConnect resolves and
// connects, sets the timeouts, runs Greet and only then hands out the proxy. From there Invoke
// sends each call and UnpackReply turns the reply into a result or an exception. The component and
// the base class refer to the same proxy, so closing it ends calls through either.
void SetTimeout(int fd, int option, int milliseconds) {
  // Splits the milliseconds: 1500 becomes 1 second and 500000 microseconds. Zero means no time
  // limit for these socket options.
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Connects with a time limit; answers the socket or -1 with errno set.
int ConnectTo(const addrinfo& a, int timeoutMs) {
  int fd = socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  // Non-blocking mode makes connect return at once with EINPROGRESS, so that poll can bound the
  // wait.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = connect(fd, a.ai_addr, a.ai_addrlen);
  if (rc < 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    rc = poll(&p, 1, timeoutMs);
    int error = rc == 0 ? ETIMEDOUT : 0;
    socklen_t len = sizeof error;
    // A finished poll says only that the attempt ended; SO_ERROR tells how. A refused connection
    // gives ECONNREFUSED here, which becomes rc -1 and errno.
    if (rc > 0) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    rc = error ? -1 : 0;
    errno = error;
  }
  if (rc < 0) {
    // close may overwrite errno, which DoConnect reads for its message.
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  // Back to blocking mode, as the send and receive timeouts set later only matter for calls that
  // block.
  fcntl(fd, F_SETFL, flags);
  // Sends small request frames at once instead of holding them back to be joined with later data.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// The remote server object: every call is one request and one reply on the connection's socket.
class TSocketAppServer : public IDispatch {
public:
  TSocketAppServer(int fd, const TWireLimits& limits) : fd_(fd), limits_(limits) {}
  ~TSocketAppServer() override { Close(); }

  void Close() {
    // Waits for a call in progress, since Invoke holds the same mutex; a second Close finds -1 and
    // does nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) override {
    // Held for the whole exchange, so that each reply is read by the call that sent the request
    // and buffer_ serves one call at a time.
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) throw EOleSysError("The connection to the application server is closed");
    Variant reply;
    try {
      SendFrame(fd_, VarArrayOf({static_cast<int>(kind), name, VarArrayOf(args)}), buffer_);
      if (!ReceiveFrame(fd_, reply, limits_, buffer_)) throw EDatabaseError("The application server closed the connection");
    } catch (const EDatabaseError& e) {
      // After a broken exchange the position in the stream is unknown, and a late reply could be
      // taken for that of the next call. The socket is given up, and later calls raise at the
      // check above.
      close(fd_);
      fd_ = -1;
      throw EOleSysError("Application server call " + name + " failed: " + e.Message());
    }
    ShrinkBuffer();
    // Outside the try block: an error the server reports came in a complete reply, so the
    // connection stays usable.
    return UnpackReply(reply, args);
  }

private:
  // A buffer that a large frame grew goes back to the system once the call is done.
  void ShrinkBuffer() {
    // Swapping with a new string releases the memory; clear() would keep the capacity.
    if (buffer_.capacity() > kKeptBufferBytes) std::string().swap(buffer_);
  }

  static constexpr size_t kKeptBufferBytes = 1024 * 1024;
  std::mutex mutex_;
  int fd_;
  TWireLimits limits_;
  std::string buffer_;   // the frames of every call, sent and received
};

// Answers the server's challenge with a nonce of its own and the proof of the key and the server
// name, and checks the server's proof in its answer; a refusal raises the server's exception, a
// broken exchange or a server without the proof EDatabaseError.
void Greet(int fd, const AnsiString& serverName, const AnsiString& key, const TWireLimits& limits) {
  Variant challenge;
  if (!ReceiveFrame(fd, challenge, limits)) throw EDatabaseError("the server closed the connection");
  const std::string serverNonce = ChallengeNonce(challenge);
  const std::string clientNonce = NewNonce();
  // The frame carries a proof computed with the key, not the key itself.
  SendFrame(fd, VarArrayOf({kHelloMagic, kProtocolVersion, serverName, VarByteArray(clientNonce),
                            VarByteArray(ClientProof(key, serverNonce, clientNonce, serverName))}));
  Variant answer;
  if (!ReceiveFrame(fd, answer, limits)) throw EDatabaseError("the server closed the connection");
  CheckHelloAnswer(answer, key, serverNonce, clientNonce, serverName);
}

}  // namespace

XKV_DEFINE_CLASS(TSocketConnection, TCustomRemoteServer,
                 meta.Field("Address", &TSocketConnection::Address)
                     .Field("Host", &TSocketConnection::Host)
                     .Field("Port", &TSocketConnection::Port)
                     .Field("ServerName", &TSocketConnection::ServerName)
                     .Field("SupportCallbacks", &TSocketConnection::SupportCallbacks)
                     .Field("ConnectTimeout", &TSocketConnection::ConnectTimeout)
                     .Field("ReceiveTimeout", &TSocketConnection::ReceiveTimeout))

TSocketConnection::TSocketConnection(TComponent* owner) : TCustomRemoteServer(owner) {}

TSocketConnection::~TSocketConnection() {
  // Callers may still hold the proxy in a Variant; once closed, it raises on further calls.
  if (proxy_) static_cast<TSocketAppServer*>(proxy_.get())->Close();
}

// Compares the text exactly: "localhost" and "::1" answer false.
bool IsLoopback(const AnsiString& address) { return address == "127.0.0.1"; }

TWireLimits TSocketConnection::ReplyLimits() const {
  TWireLimits limits;
  limits.MaxFrameBytes = MaxReplyBytes;
  limits.MaxValues = MaxReplyValues;
  return limits;
}

TWireLimits GreetingLimits(const TWireLimits& replies) {
  TWireLimits limits = replies;
  // Until the greeting is done the peer is unknown, so much smaller frames are accepted than for
  // replies.
  limits.MaxFrameBytes = 4096;
  limits.MaxValues = 256;   // a byte array counts each byte
  limits.MaxDepth = 4;
  return limits;
}

// Element 0 is the status. With rsOk, element 1 is the result and element 2 the arguments to copy
// back; otherwise elements 1 to 3 fill the exception.
Variant UnpackReply(const Variant& reply, VariantArgs& args) {
  if (ProtocolPart(reply, 0, "reply").AsInteger() != rsOk)
    throw EOleException(ProtocolPart(reply, 2, "reply").ToStr(), ProtocolPart(reply, 3, "reply").AsInteger(),
                        ProtocolPart(reply, 1, "reply").ToStr());
  const Variant& back = ProtocolPart(reply, 2, "reply");
  int n = ProtocolCount(back, "arguments");
  // Stops at the shorter side: three values returned for two arguments fill two, and one returned
  // value leaves the second argument as it was.
  for (int i = 0; i < n && static_cast<size_t>(i) < args.size(); ++i) args[i] = back[back.LowBound(1) + i];
  return ProtocolPart(reply, 1, "reply");
}

std::string ChallengeNonce(const Variant& challenge) {
  VariantArgs none;
  if (ProtocolPart(challenge, 0, "challenge").ToStr() != kHelloMagic) {
    // A server may refuse with an ordinary failure reply in place of a challenge; this raises its
    // own message. The protocol error below is reached only when no such failure was unpacked.
    UnpackReply(challenge, none);
    throw EDatabaseError("the server speaks another protocol");
  }
  if (ProtocolPart(challenge, 1, "challenge").AsInteger() != kProtocolVersion)
    throw EDatabaseError("the server speaks protocol version " + ProtocolPart(challenge, 1, "challenge").ToStr());
  std::string nonce = PeerBytes(ProtocolPart(challenge, 2, "challenge"));
  if (nonce.size() != kNonceBytes) throw EDatabaseError("the server's challenge is malformed");
  return nonce;
}

void CheckHelloAnswer(const Variant& answer, const AnsiString& key, const std::string& serverNonce,
                      const std::string& clientNonce, const AnsiString& serverName) {
  VariantArgs none;
  // Raises a refusal first, so the server's reason is reported rather than a missing proof.
  UnpackReply(answer, none);
  // The proof is the fourth element, so bounds 0 to 3 are just enough. The dimension test comes
  // first because the bounds are read only for an array.
  const bool hasProof = answer.DimCount() == 1 && answer.HighBound(1) - answer.LowBound(1) >= 3;
  const std::string proof = hasProof ? PeerBytes(answer[answer.LowBound(1) + 3]) : std::string();
  if (!SameProof(proof, ServerProof(key, serverNonce, clientNonce, serverName)))
    throw EDatabaseError("the server did not prove the installation's key");
}

Variant TSocketConnection::DoConnect() {
  AnsiString where = Trim(Address).empty() ? Trim(Host) : Trim(Address);
  AnsiString target = where + ":" + IntToStr(Port);
  if (where.empty()) throw EOleSysError(Name() + ": no server address or host to connect to");
  if (Trim(ServerName).empty()) throw EOleSysError(Name() + ": no server name");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Address must be a numeric address and is never looked up; Host, used when Address is blank,
  // may be a name.
  hints.ai_flags = Trim(Address).empty() ? 0 : AI_NUMERICHOST;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(where.c_str(), IntToStr(Port).c_str(), &hints, &found);
  if (rc != 0) throw EOleSysError("Cannot find the application server " + target + ": " + gai_strerror(rc));
  int fd = -1;
  int error = 0;
  // Tries the addresses in the resolver's order until one connects. Each gets the full
  // ConnectTimeout, so three silent ones take three times as long; the error of the last is
  // reported.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ConnectTo(*a, ConnectTimeout);
    error = errno;
  }
  freeaddrinfo(found);
  if (fd < 0) throw EOleSysError("Cannot connect to the application server " + target + ": " + std::strerror(error));
  // Set before the greeting, so that a silent server cannot hold it up beyond the limit.
  SetTimeout(fd, SO_RCVTIMEO, ReceiveTimeout);
  SetTimeout(fd, SO_SNDTIMEO, ReceiveTimeout);
  KeepPacketHeap();
  TWireLimits limits = ReplyLimits();
  // The proxy owns the socket from here: when Greet raises, its destruction closes the socket, and
  // proxy_ has not been touched.
  auto proxy = std::make_shared<TSocketAppServer>(fd, limits);
  try {
    Greet(fd, Trim(ServerName), Key, GreetingLimits(limits));
  } catch (const EDatabaseError& e) {
    throw EOleSysError("Application server " + target + " did not answer: " + e.Message());
  }
  proxy_ = proxy;
  return Variant(DispatchPtr(proxy));
}

void TSocketConnection::DoDisconnect() {
  // The base class still holds the proxy at this point, so dropping the reference alone would
  // leave the socket open.
  if (proxy_) static_cast<TSocketAppServer*>(proxy_.get())->Close();
  proxy_.reset();
}

}  // namespace xkv
