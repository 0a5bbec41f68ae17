// TCP serving of automation objects.
#include "suite/appserver/SocketServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/db/PeerKey.h"
#include "platform/db/WireFormat.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {
namespace {

using xkv::Variant;

// Pause after accept ran out of descriptors or memory; it doubles while the failures go on.
constexpr int kFirstBackOffMs = 50;
// The pause between retries runs 50, 100, 200, 400, 800 and then 1000 ms: doubling 800 would give
// 1600, which this cap cuts.
constexpr int kLastBackOffMs = 1000;
// The greeting is small; before it is accepted a peer may send no more than this.
constexpr std::uint32_t kMaxHelloBytes = 4096;
// After a call whose request or reply was larger than this, the connection's buffer and the memory
// the call freed go back to the system, so a connection keeps little while it waits.
constexpr std::uint64_t kLargeCallBytes = 1024 * 1024;
// How often the acceptor looks whether a summary of refused connections is due.
constexpr int kSummaryCheckMs = 1000;

// Every failure frame has the same four parts: the status rsFailed, the source, the message and a
// code.
xkv::Variant Failure(const AnsiString& source, const AnsiString& message, int code) {
  return xkv::VarArrayOf({static_cast<int>(xkv::rsFailed), source, message, code});
}

Variant TooManyConnections() {
  return Failure("EOleSysError", "The application server is serving too many connections", 0);
}

// Answers a connection that is refused before it is served, without waiting for it.
void SendRefusal(int fd) {
  // The frame never varies, so it is encoded once, at the first refusal.
  static const std::string frame = xkv::EncodeFrame(TooManyConnections());
  // Admit calls this on the accepting thread with mutex_ held, so a send that waited would hold up
  // every other connection. MSG_NOSIGNAL keeps a peer that has already gone from raising SIGPIPE.
  // The result is ignored because the caller closes the descriptor either way.
  send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Swapping with an empty string releases the capacity, which clear would keep; malloc_trim then
// hands free heap pages to the system.
void GiveMemoryBack(std::string& buffer) {
  std::string().swap(buffer);
  malloc_trim(0);
}

AnsiString PeerAddress(const sockaddr_storage& peer, socklen_t length) {
  char host[NI_MAXHOST] = "";
  // NI_NUMERICHOST avoids a name lookup, which could block the accepting thread. Peers whose
  // address cannot be written out all count under "?" in the greeting share per address.
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return "?";
  return host;
}

Variant FailureOf(const xkv::Exception& e) {
  auto* ole = dynamic_cast<const xkv::EOleException*>(&e);
  // An EOleException keeps its own source and code; for other exceptions the class name serves as
  // the source and the code is 0.
  return ole ? Failure(ole->Source(), e.Message(), ole->ErrorCode()) : Failure(e.ClassName(), e.Message(), 0);
}

// A reply with its encoded size.
struct Reply {
  Variant Value;
  std::uint64_t Size = 0;
};

// Decodes a request, calls the object and answers the reply; a malformed request, a call that
// raises or a result that cannot travel gets a failure reply.
Reply Answer(xkv::IDispatch& object, const std::string& bytes, const xkv::TWireLimits& limits) {
  Reply reply;
  try {
    Variant request = xkv::DecodeVariant(bytes, limits);
    auto kind = static_cast<xkv::InvokeKind>(xkv::ProtocolPart(request, 0, "request").AsInteger());
    AnsiString name = xkv::ProtocolPart(request, 1, "request").ToStr();
    const Variant& sent = xkv::ProtocolPart(request, 2, "request");
    xkv::VariantArgs args;
    // The array's own low bound is respected: with low bound 1 and two arguments, sent[1] and
    // sent[2] are read.
    for (int i = 0; i < xkv::ProtocolCount(sent, "arguments"); ++i) args.push_back(sent[sent.LowBound(1) + i]);
    Variant result = object.Invoke(name, kind, args);
    // The arguments travel back after the result, so they are moved into the reply only once
    // Invoke has returned.
    reply.Value = xkv::VarArrayOf({static_cast<int>(xkv::rsOk), std::move(result), xkv::VarArrayOf(std::move(args))});
    // The size is checked inside the try block, so a result too large for a frame becomes a
    // failure reply instead of ending the conversation.
    reply.Size = xkv::CheckFrameSize(reply.Value);
  } catch (const xkv::Exception& e) {
    reply.Value = FailureOf(e);
    reply.Size = xkv::CheckFrameSize(reply.Value);
  }
  return reply;
}

}  // namespace

TSocketServer::~TSocketServer() {
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
}

// The upper-cased name is the key that Hello looks up, and registering a name again replaces its
// factory. Hello reads the map without a lock, so names have to be registered before Run starts.
void TSocketServer::Serve(const AnsiString& serverName, Factory factory) {
  factories_[xkv::UpperCase(serverName)] = std::move(factory);
}

int TSocketServer::Listen(const AnsiString& address, int port) {
  if (settings_.Key.empty())
    throw xkv::EOleSysError("The server settings hold no key ([" + AnsiString(kSecuritySection) +
                            "] Key): clients could not prove that they belong to the installation");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), xkv::IntToStr(port).c_str(), &hints, &found);
  if (rc != 0) throw xkv::EOleSysError("Bad listening address " + address + ": " + gai_strerror(rc));
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  int one = 1;
  // Lets a restarted server bind its port while old connections of that port are still in
  // TIME_WAIT.
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool ok = fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 64) == 0;
  // Saved at once, because freeaddrinfo and close may change errno before the message is built.
  int error = errno;
  freeaddrinfo(found);
  if (!ok) {
    if (fd >= 0) close(fd);
    throw xkv::EOleSysError("Cannot listen on " + address + ":" + xkv::IntToStr(port) + ": " + std::strerror(error));
  }
  // With port 0 the system chooses the port, so the number is read back from the socket.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  listenFd_ = fd;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void TSocketServer::Run() {
  while (!stopping_) {
    // The wait is limited so that LogRefusals gets its turn even when nobody connects.
    pollfd ready{listenFd_, POLLIN, 0};
    int rc = poll(&ready, 1, kSummaryCheckMs);
    LogRefusals(false);
    if (rc == 0 || (rc < 0 && errno == EINTR)) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (!Survive(errno)) break;
      continue;
    }
    if (backOffMs_) Report("accepting connections again");
    backOffMs_ = 0;
    Admit(fd, PeerAddress(peer, length));
  }
}

// Stopping ends the loop silently; errors of a single connection are passed over; a shortage of
// descriptors or memory is waited out; anything else is reported and ends Run.
bool TSocketServer::Survive(int error) {
  if (stopping_) return false;
  if (error == EINTR || error == ECONNABORTED || error == EPROTO) return true;
  if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) {
    Report(AnsiString("accept failed, no longer accepting: ") + std::strerror(error));
    return false;
  }
  // Only the first failure of a series is reported; backOffMs_ stays above 0 until Run accepts
  // again and resets it.
  if (!backOffMs_) Report(AnsiString("accept failed: ") + std::strerror(error) + "; waiting for resources");
  backOffMs_ = backOffMs_ ? std::min(backOffMs_ * 2, kLastBackOffMs) : kFirstBackOffMs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Reap();
  }
  // A poll without descriptors is just a sleep. It comes after the lock is released, so
  // connections can finish and free their descriptors meanwhile.
  poll(nullptr, 0, backOffMs_);
  return true;
}

void TSocketServer::Admit(int fd, const AnsiString& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  Reap();
  // Stop sets the flag before it takes the list under this lock. A connection accepted too late
  // for that list is therefore closed here and not left with a thread nobody joins.
  if (stopping_) {
    close(fd);
    return;
  }
  auto from = greetingFrom_.find(address);
  // With MaxGreetingsPerAddress at 3, an address that has 3 connections greeting gets its fourth
  // refused, even if the total still has room.
  const int fromAddress = from == greetingFrom_.end() ? 0 : from->second;
  AnsiString refusal;
  if (greeting_ >= settings_.MaxGreetings)
    refusal = xkv::IntToStr(greeting_) + " connections are greeting already";
  else if (fromAddress >= settings_.MaxGreetingsPerAddress)
    refusal = xkv::IntToStr(fromAddress) + " connections from " + address + " are greeting already";
  if (!refusal.empty()) {
    Refused(refusal);
    SendRefusal(fd);
    close(fd);
    return;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Limits how long a blocked send may wait, so a peer that stops reading cannot hold its thread
  // for good.
  timeval send{settings_.FrameSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
  ++greeting_;
  ++greetingFrom_[address];
  // A list keeps its elements in place when others are added or erased, so the thread may hold a
  // reference to its entry.
  Connection& c = connections_.emplace_back();
  c.Fd = fd;
  c.Address = address;
  // The thread starts while mutex_ is held. Promote and Finish need that lock, so neither can run
  // before Thread is assigned and the counts are complete.
  c.Thread = std::thread([this, &c] { Handle(c); });
}

void TSocketServer::LeaveGreeting(Connection& c) {
  // Promote and Finish both come here; the flag makes sure a connection is counted out once.
  if (!c.Greeting) return;
  c.Greeting = false;
  --greeting_;
  // An address is dropped when its count reaches 0, so the map holds only addresses that are
  // greeting now.
  if (--greetingFrom_[c.Address] <= 0) greetingFrom_.erase(c.Address);
}

bool TSocketServer::Promote(Connection& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The greeting place is given up even when the served share turns out to be full. Both counts
  // change under one lock, so two connections cannot take the last served place.
  LeaveGreeting(c);
  if (active_ >= settings_.MaxConnections) {
    Refused(xkv::IntToStr(active_) + " connections served already");
    return false;
  }
  ++active_;
  c.Served = true;
  return true;
}

void TSocketServer::Stop() {
  // The flag has to be set before the sockets are shut down: Run and Converse wake from their
  // waits and must find it set.
  stopping_ = true;
  if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
  std::list<Connection> ending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Connection& c : connections_)
      if (c.Fd >= 0) shutdown(c.Fd, SHUT_RDWR);
    // Splicing moves the entries without copying them, so the references held by the threads stay
    // valid.
    ending.splice(ending.end(), connections_);
  }
  // Joined without the lock, because each thread still has to take it in Finish. A second call, as
  // from the destructor, finds an empty list.
  for (Connection& c : ending) c.Thread.join();
  LogRefusals(true);
}

void TSocketServer::Reap() {
  // A finished connection has closed its descriptor; its thread only returns.
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (!it->Done) {
      ++it;
      continue;
    }
    // Done is set under the lock that the caller holds now, so the thread is already past its last
    // use of the lock and the join cannot deadlock.
    it->Thread.join();
    it = connections_.erase(it);
  }
}

void TSocketServer::Finish(Connection& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Closing and clearing Fd happen under one lock, so Stop cannot shut down a descriptor number
  // that the system has since given to another socket.
  close(c.Fd);
  c.Fd = -1;
  LeaveGreeting(c);
  if (c.Served) --active_;
  c.Done = true;
}

void TSocketServer::Report(const AnsiString& line) const {
  if (log_) log_(line);
}

// With a period of 60 s, a refusal at second 100 is logged and the period runs to 160. Refusals at
// 110 and 120 are only counted, and LogRefusals reports "2 more times" from 160 on. Callers may
// hold mutex_, so refusalMutex_ is always taken second.
void TSocketServer::Refused(const AnsiString& reason) {
  std::lock_guard<std::mutex> lock(refusalMutex_);
  const double now = MonotonicSeconds();
  if (refusals_ == 0 && now >= quietUntil_) {
    Report("connection refused: " + reason);
    quietUntil_ = now + settings_.RefusalLogSeconds;
    return;
  }
  ++refusals_;
  lastRefusal_ = reason;
}

void TSocketServer::LogRefusals(bool all) {
  std::lock_guard<std::mutex> lock(refusalMutex_);
  const double now = MonotonicSeconds();
  if (refusals_ == 0 || (!all && now < quietUntil_)) return;
  Report("connection refused " + xkv::IntToStr(refusals_) + " more times within " +
         xkv::IntToStr(settings_.RefusalLogSeconds) + " s; the last: " + lastRefusal_);
  refusals_ = 0;
  // The summary opens a new period, so refusals that go on produce one line per period.
  quietUntil_ = now + settings_.RefusalLogSeconds;
}

xkv::DispatchPtr TSocketServer::Hello(Connection& c) {
  const int fd = c.Fd;
  xkv::TWireLimits limits = settings_.RequestLimits();
  // Until the key is proved, the tighter size and time limits apply; Converse takes the ordinary
  // request limits afterwards.
  limits.MaxFrameBytes = kMaxHelloBytes;
  limits.IdleMs = limits.FrameMs = settings_.HelloSeconds * 1000;
  // A fresh nonce for each connection means that an answer recorded from an earlier one does not
  // fit.
  const std::string nonce = xkv::NewNonce();
  xkv::SendFrame(fd, xkv::VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, xkv::VarByteArray(nonce)}));
  Variant hello;
  if (!xkv::ReceiveFrame(fd, hello, limits)) return nullptr;
  if (xkv::ProtocolPart(hello, 0, "hello").ToStr() != xkv::kHelloMagic ||
      xkv::ProtocolPart(hello, 1, "hello").AsInteger() != xkv::kProtocolVersion) {
    xkv::SendFrame(fd, Failure("EOleSysError", "Unknown protocol", 0));
    return nullptr;
  }
  AnsiString name = xkv::ProtocolPart(hello, 2, "hello").ToStr();
  const std::string clientNonce = xkv::PeerBytes(xkv::ProtocolPart(hello, 3, "hello"));
  const std::string proof = xkv::PeerBytes(xkv::ProtocolPart(hello, 4, "hello"));
  // The proof covers both nonces and the server name, so it cannot be reused for another name.
  if (clientNonce.size() != xkv::kNonceBytes ||
      !xkv::SameProof(proof, xkv::ClientProof(settings_.Key, nonce, clientNonce, name))) {
    Refused("the client from " + c.Address + " did not prove the installation's key");
    xkv::SendFrame(fd, Failure("EOleSysError", "Access denied: the client did not prove the installation's key", 0));
    return nullptr;
  }
  auto it = factories_.find(xkv::UpperCase(name));
  if (it == factories_.end()) {
    xkv::SendFrame(fd, Failure("EOleSysError", "Invalid class string: this server does not serve " + name, 0));
    return nullptr;
  }
  // The place is taken before the factory runs, so no object is made for a connection that is then
  // refused.
  if (!Promote(c)) {
    xkv::SendFrame(fd, TooManyConnections());
    return nullptr;
  }
  xkv::DispatchPtr object = it->second();
  // The server proves the key in turn, over the same nonces and name, so the client can check whom
  // it reached.
  xkv::SendFrame(fd, xkv::VarArrayOf({static_cast<int>(xkv::rsOk), name, xkv::VarArrayOf({}),
                                      xkv::VarByteArray(xkv::ServerProof(settings_.Key, nonce, clientNonce, name))}));
  return object;
}

// Finish runs after Converse has returned and dropped its reference to the object, so the served
// place is freed last.
void TSocketServer::Handle(Connection& c) {
  try {
    Converse(c);
  } catch (const std::exception&) {
    // A broken, oversized or silent connection ends here; the others go on.
  }
  Finish(c);
}

void TSocketServer::Converse(Connection& c) {
  const int fd = c.Fd;
  xkv::DispatchPtr object;
  try {
    object = Hello(c);
  } catch (const xkv::Exception& e) {
    // The object stays null after a failed hello, so the loop below is skipped and the connection
    // ends.
    xkv::SendFrame(fd, FailureOf(e));
  }
  const xkv::TWireLimits limits = settings_.RequestLimits();
  std::string buffer;
  while (object && !stopping_ && xkv::ReceiveFrameBytes(fd, buffer, limits)) {
    // Noted before the call, because the same buffer is handed to SendFrame for the reply.
    bool large = buffer.size() > kLargeCallBytes;
    {
      // The inner block destroys the reply before GiveMemoryBack runs, so its memory can go back
      // too.
      Reply reply = Answer(*object, buffer, limits);
      large = large || reply.Size > kLargeCallBytes;
      xkv::SendFrame(fd, reply.Value, buffer, reply.Size);
    }
    if (large) GiveMemoryBack(buffer);
  }
}

}  // namespace suite::appserver
