// Serves automation objects over TCP with the protocol of platform/db/WireFormat.h: each
// connection names a server in its hello, gets its own object, and is served by its own thread
// until it closes or the server stops.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "platform/rtl/Dispatch.h"
#include "suite/appserver/ServerSettings.h"

namespace suite::appserver {

using xkv::AnsiString;

class TSocketServer {
public:
  using Factory = std::function<xkv::DispatchPtr()>;

  // The settings' limits hold for every request.
  explicit TSocketServer(TServerSettings settings = {}) : settings_(std::move(settings)) {}
  TSocketServer(const TSocketServer&) = delete;
  TSocketServer& operator=(const TSocketServer&) = delete;
  ~TSocketServer();

  // A server name (without letter case) that connections may ask for, and how its objects are made.
  void Serve(const AnsiString& serverName, Factory factory);
  // Binds to a numeric address and listens; port 0 takes a free port. Answers the bound port.
  // Raises EOleSysError when the address cannot be used.
  int Listen(const AnsiString& address, int port);
  // Accepts connections until Stop; runs on the calling thread.
  void Run();
  // Ends Run and every connection, and waits for their threads. Safe from any thread.
  void Stop();

private:
  struct Connection {
    int Fd;
    std::thread Thread;
    std::atomic<bool> Done{false};
  };
  void Handle(Connection& c);
  xkv::DispatchPtr Hello(int fd);
  void Reap(bool all);

  TServerSettings settings_;
  std::map<AnsiString, Factory> factories_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::list<Connection> connections_;
};

}  // namespace suite::appserver
