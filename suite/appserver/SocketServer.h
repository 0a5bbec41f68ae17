// Serves automation objects over TCP with the protocol of platform/db/WireFormat.h: each
// connection first proves that it holds the installation's key (the settings' Key) by answering a
// random challenge, names a server in its hello, gets its own object, and is served by its own
// thread until it closes, falls silent or the server stops. A connection without the proof is
// refused before anything else it sent is looked at.
//
// The settings bound what one peer can take: connections served at once (more are closed at once
// with a failure frame), the time for the greeting and for an unfinished frame, the time a
// connection may stay silent, and the frame, nesting and value caps of every request. A connection's
// descriptor is closed as soon as its conversation ends. When accept runs out of descriptors or
// memory, the server waits a moment, logs it and goes on accepting once resources are free again.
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

class TSocketServer {
public:
  using Factory = std::function<xkv::DispatchPtr()>;
  using Log = std::function<void(const AnsiString&)>;

  explicit TSocketServer(TServerSettings settings = {}) : settings_(std::move(settings)) {}
  TSocketServer(const TSocketServer&) = delete;
  TSocketServer& operator=(const TSocketServer&) = delete;
  ~TSocketServer();

  // A server name (without letter case) that connections may ask for, and how its objects are made.
  void Serve(const AnsiString& serverName, Factory factory);
  // Where the server reports refused connections and accept failures (one line each); none at first.
  void SetLog(Log log) { log_ = std::move(log); }
  // Binds to a numeric address and listens; port 0 takes a free port. Answers the bound port.
  // Raises EOleSysError when the address cannot be used or the settings hold no key.
  int Listen(const AnsiString& address, int port);
  // Accepts connections until Stop; runs on the calling thread.
  void Run();
  // Ends Run and every connection, and waits for their threads. Safe from any thread.
  void Stop();
  // Connections being served now.
  int ActiveConnections() const { return active_; }

private:
  struct Connection {
    int Fd;
    std::thread Thread;
    std::atomic<bool> Done{false};
  };
  // Serves one accepted socket: a thread of its own, or a refusal when the server is full.
  void Admit(int fd);
  void Handle(Connection& c);
  void Converse(int fd);
  xkv::DispatchPtr Hello(int fd);
  // Closes a finished connection's descriptor; Stop no longer touches it.
  void Finish(Connection& c);
  // After a failed accept: true to go on accepting (after a pause when resources ran out).
  bool Survive(int error);
  // Joins the threads of finished connections (under the lock).
  void Reap();
  void Report(const AnsiString& line) const;

  TServerSettings settings_;
  Log log_;
  std::map<AnsiString, Factory> factories_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> active_{0};
  int backOffMs_ = 0;   // the pause after the last failed accept; 0 while accepting works
  std::mutex mutex_;
  std::list<Connection> connections_;
};

}  // namespace suite::appserver
