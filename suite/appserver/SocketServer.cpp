// TCP serving of automation objects.
#include "suite/appserver/SocketServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/db/WireFormat.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

using xkv::Variant;

// Milliseconds a connection may stay silent between two calls before the server drops it.
constexpr int kIdleMs = 3600 * 1000;

xkv::Variant Failure(const AnsiString& source, const AnsiString& message, int code) {
  return xkv::VarArrayOf({static_cast<int>(xkv::rsFailed), source, message, code});
}

Variant FailureOf(const xkv::Exception& e) {
  auto* ole = dynamic_cast<const xkv::EOleException*>(&e);
  return ole ? Failure(ole->Source(), e.Message(), ole->ErrorCode()) : Failure(e.ClassName(), e.Message(), 0);
}

// Decodes a request, calls the object and answers the reply frame; a malformed request or a call
// that raises gets a failure reply.
std::string Answer(xkv::IDispatch& object, const std::string& bytes, const xkv::TWireLimits& limits) {
  Variant reply;
  try {
    Variant request = xkv::DecodeVariant(bytes, limits);
    auto kind = static_cast<xkv::InvokeKind>(xkv::ProtocolPart(request, 0, "request").AsInteger());
    AnsiString name = xkv::ProtocolPart(request, 1, "request").ToStr();
    const Variant& sent = xkv::ProtocolPart(request, 2, "request");
    xkv::VariantArgs args;
    for (int i = 0; i < xkv::ProtocolCount(sent, "arguments"); ++i) args.push_back(sent[sent.LowBound(1) + i]);
    Variant result = object.Invoke(name, kind, args);
    reply = xkv::VarArrayOf({static_cast<int>(xkv::rsOk), result, xkv::VarArrayOf(args)});
  } catch (const xkv::Exception& e) {
    reply = FailureOf(e);
  }
  try {
    return xkv::EncodeFrame(reply);
  } catch (const xkv::Exception& e) {
    return xkv::EncodeFrame(FailureOf(e));
  }
}

}  // namespace

TSocketServer::~TSocketServer() {
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
}

void TSocketServer::Serve(const AnsiString& serverName, Factory factory) {
  factories_[xkv::UpperCase(serverName)] = std::move(factory);
}

int TSocketServer::Listen(const AnsiString& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(address.c_str(), xkv::IntToStr(port).c_str(), &hints, &found);
  if (rc != 0) throw xkv::EOleSysError("Bad listening address " + address + ": " + gai_strerror(rc));
  int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool ok = fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 64) == 0;
  int error = errno;
  freeaddrinfo(found);
  if (!ok) {
    if (fd >= 0) close(fd);
    throw xkv::EOleSysError("Cannot listen on " + address + ":" + xkv::IntToStr(port) + ": " + std::strerror(error));
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  listenFd_ = fd;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void TSocketServer::Run() {
  while (!stopping_) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        poll(nullptr, 0, 100);   // out of resources for a moment: wait, then accept again
        continue;
      }
      break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      close(fd);
      break;
    }
    Reap(false);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval idle{kIdleMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    Connection& c = connections_.emplace_back();
    c.Fd = fd;
    c.Thread = std::thread([this, &c] { Handle(c); });
  }
}

void TSocketServer::Stop() {
  stopping_ = true;
  if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
  std::lock_guard<std::mutex> lock(mutex_);
  for (Connection& c : connections_) shutdown(c.Fd, SHUT_RDWR);
  Reap(true);
}

void TSocketServer::Reap(bool all) {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (!all && !it->Done) {
      ++it;
      continue;
    }
    it->Thread.join();
    close(it->Fd);
    it = connections_.erase(it);
  }
}

xkv::DispatchPtr TSocketServer::Hello(int fd) {
  Variant hello;
  if (!xkv::ReceiveFrame(fd, hello, settings_.RequestLimits())) return nullptr;
  if (xkv::ProtocolPart(hello, 0, "hello").ToStr() != xkv::kHelloMagic ||
      xkv::ProtocolPart(hello, 1, "hello").AsInteger() != xkv::kProtocolVersion) {
    xkv::SendFrame(fd, Failure("EOleSysError", "Unknown protocol", 0));
    return nullptr;
  }
  AnsiString name = xkv::ProtocolPart(hello, 2, "hello").ToStr();
  auto it = factories_.find(xkv::UpperCase(name));
  if (it == factories_.end()) {
    xkv::SendFrame(fd, Failure("EOleSysError", "Invalid class string: this server does not serve " + name, 0));
    return nullptr;
  }
  xkv::DispatchPtr object = it->second();
  xkv::SendFrame(fd, xkv::VarArrayOf({static_cast<int>(xkv::rsOk), name, xkv::VarArrayOf({})}));
  return object;
}

void TSocketServer::Handle(Connection& c) {
  try {
    xkv::DispatchPtr object;
    try {
      object = Hello(c.Fd);
    } catch (const xkv::Exception& e) {
      xkv::SendFrame(c.Fd, FailureOf(e));
    }
    const xkv::TWireLimits limits = settings_.RequestLimits();
    std::string request;
    while (object && !stopping_ && xkv::ReceiveFrameBytes(c.Fd, request, limits))
      xkv::SendEncodedFrame(c.Fd, Answer(*object, request, limits));
  } catch (const std::exception&) {
    // A broken, oversized or silent connection ends here; the others go on.
  }
  shutdown(c.Fd, SHUT_RDWR);
  c.Done = true;
}

}  // namespace suite::appserver
