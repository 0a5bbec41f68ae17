// Serves automation objects over TCP with the protocol of platform/db/WireFormat.h: each
// connection first proves that it holds the installation's key (the settings' Key) by answering a
// random challenge, names a server in its hello, gets its own object, and is served by its own
// thread until it closes, falls silent or the server stops. A connection without the proof is
// refused before anything else it sent is looked at.
//
// The settings bound what one peer can take: connections still greeting have a short time limit and
// a small share of their own (in all and per peer address), so peers that never prove the key cannot
// crowd out those that did; connections served once they proved it have theirs (MaxConnections).
// A connection beyond its share is closed at once with a failure frame. The settings also bound the
// time for an unfinished frame, the time a connection may stay silent, and the frame, nesting and
// value caps of every request. Refused connections are logged in summary, one line a period. A
// connection's descriptor is closed as soon as its conversation ends. When accept runs out of
// descriptors or memory, the server waits a moment, logs it and goes on accepting once resources are
// free again.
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
  // Where the server reports refused connections (in summary) and accept failures; none at first.
  void SetLog(Log log) { log_ = std::move(log); }
  // Binds to a numeric address and listens; port 0 takes a free port. Answers the bound port.
  // Raises EOleSysError when the address cannot be used or the settings hold no key.
  int Listen(const AnsiString& address, int port);
  // Accepts connections until Stop; runs on the calling thread.
  void Run();
  // Ends Run and every connection, and waits for their threads. Safe from any thread.
  void Stop();
  // Connections open now: greeting or served.
  int ActiveConnections() const { return active_ + greeting_; }

private:
  struct Connection {
    int Fd;
    AnsiString Address;      // the peer's numeric address
    bool Greeting = true;    // not yet proved the key (under the lock)
    bool Served = false;     // proved it and counts in the served share (under the lock)
    std::thread Thread;
    std::atomic<bool> Done{false};
  };
  // Serves one accepted socket: a thread of its own, or a refusal when the greeting share is full.
  void Admit(int fd, const AnsiString& address);
  void Handle(Connection& c);
  void Converse(Connection& c);
  xkv::DispatchPtr Hello(Connection& c);
  // Moves a connection that proved the key into the served share; false when that is full.
  bool Promote(Connection& c);
  // Closes a finished connection's descriptor; Stop no longer touches it.
  void Finish(Connection& c);
  // Counts a connection out of the greeting share (under the lock).
  void LeaveGreeting(Connection& c);
  // After a failed accept: true to go on accepting (after a pause when resources ran out).
  bool Survive(int error);
  // Joins the threads of finished connections (under the lock).
  void Reap();
  void Report(const AnsiString& line) const;
  // A refused connection: the first of a period is logged, the others are counted for the summary.
  void Refused(const AnsiString& reason);
  // Logs the summary of the refusals counted, once their period ended (or now, with all set).
  void LogRefusals(bool all);

  TServerSettings settings_;
  Log log_;
  std::map<AnsiString, Factory> factories_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> active_{0};
  std::atomic<int> greeting_{0};
  int backOffMs_ = 0;   // the pause after the last failed accept; 0 while accepting works
  std::mutex mutex_;
  std::list<Connection> connections_;
  std::map<AnsiString, int> greetingFrom_;   // connections greeting, by peer address
  std::mutex refusalMutex_;
  double quietUntil_ = 0;     // the end of the current summary period (MonotonicSeconds)
  int refusals_ = 0;          // refusals since the last line about them
  AnsiString lastRefusal_;
};

}  // namespace suite::appserver
