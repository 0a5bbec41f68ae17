// Hostile frames against the socket server: a byte array whose bounds wrap, sent on each path that
// reads arguments before any identity or right is checked, and frames that declare more than they
// carry, and clients that do not prove the installation's key. Each gets a failure reply or a closed
// connection, and the server goes on serving others.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/db/PeerKey.h"
#include "platform/db/SocketConnection.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SocketServer.h"
#include "suite/appserver/SqlDatabase.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// Stands in a request's arguments where raw bytes are to go. Request swaps its encoded form for
// those bytes, so no real argument may hold this text.
constexpr const char* kMarker = "@@HOSTILE@@";

// Copies the number as it lies in memory, so the bytes are in the order of the machine that runs
// the test.
std::string Int32Bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The encoded request with every marker text replaced by the given bytes.
std::string Request(const AnsiString& method, const Variant& args, const std::string& hostile) {
  // A call is a three-element array: the kind of request, the method name and the argument array.
  // Encoding it whole first keeps everything around the marker well formed, so the inserted bytes
  // are the one thing wrong in the frame.
  std::string bytes = xkv::EncodeVariant(VarArrayOf({static_cast<int>(xkv::ikMethod), method, args}));
  std::string marker = xkv::EncodeVariant(Variant(kMarker));
  // Each pass searches again from the start, so the replacement must not contain the encoded
  // marker or the loop would not end. Arguments without a marker pass through unchanged, which is
  // why plain calls hand in {} as the hostile bytes.
  for (size_t at; (at = bytes.find(marker)) != std::string::npos;) bytes.replace(at, marker.size(), hostile);
  return bytes;
}

// The hello of a client with a fresh nonce and its proof of the key for that challenge.
Variant ProvedHello(const AnsiString& key, const std::string& serverNonce, const AnsiString& name) {
  // The proof covers both nonces and the name, so all three must be the values this hello answers
  // and carries. The positions matter to the tests: 2 is the name, 3 the client's nonce and 4 the
  // proof.
  std::string clientNonce = xkv::NewNonce();
  return VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, name, xkv::VarByteArray(clientNonce),
                     xkv::VarByteArray(xkv::ClientProof(key, serverNonce, clientNonce, name))});
}

// A client that writes frames by hand; it connects at once or when told to.
bool IsFailure(const Variant& reply) { return !reply.IsArray() || reply[0].AsInteger() == xkv::rsFailed; }

// Speaks the protocol over a bare socket, so that a test can stop halfway, send bytes no proper
// client would, or skip the greeting. The order on a connection is Challenge, then a hello, then
// requests; Hello does the first two, so a test calls either Hello or Challenge, not both.
class RawClient {
public:
  // from: the loopback address the client connects from (127.0.0.1 when not given).
  explicit RawClient(int port, bool connectNow = true, const char* from = nullptr) : port_(port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The source address has to be bound before connecting. The port stays 0, so the kernel picks
    // a free one and many clients can share one address.
    if (from) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      inet_pton(AF_INET, from, &a.sin_addr);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    }
    if (connectNow) Connect();
  }
  void Connect() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
    // A server that neither answers nor closes makes a read give up after 20 seconds instead of
    // hanging the test.
    timeval tv{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawClient() { Close(); }
  // Resets the descriptor, so that the destructor does not close a number which may by then belong
  // to another socket.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Fd() const { return fd_; }

  // The server's challenge nonce; '' when a refusal or nothing came instead.
  std::string Challenge() {
    // A challenge is an array of magic, version and nonce. A refusal has something else in front,
    // so it gives the same empty result as a closed connection.
    Variant challenge;
    if (!xkv::ReceiveFrame(fd_, challenge) || challenge[0].ToStr() != xkv::kHelloMagic) return {};
    return xkv::VarByteArrayBytes(challenge[2]);
  }
  // Answers the challenge with the proof of the key and says hello for the application server; true
  // when it was accepted.
  bool Hello(const AnsiString& key = kTestKey) {
    // Consumes the challenge, which is sent once per connection. Without a nonce there is nothing
    // to prove, and no hello goes out.
    std::string nonce = Challenge();
    if (nonce.empty()) return false;
    xkv::SendFrame(fd_, ProvedHello(key, nonce, kAppServerProgId));
    return !IsFailure(Reply());
  }
  void SendBytes(const std::string& body) {
    // The length prefix is the true size of the body, so whatever is malformed lies inside the
    // frame and the server can still find where the next one begins. Tests that want a false
    // length call SendEncodedFrame themselves.
    auto n = static_cast<std::uint32_t>(body.size());
    xkv::SendEncodedFrame(fd_, std::string(reinterpret_cast<const char*>(&n), 4) + body);
  }
  // The reply to a request, or Empty when the server closed the connection instead.
  Variant Reply() {
    // An error while receiving counts as a closed connection. IsFailure takes the resulting Empty
    // for a failure too, since it is no array; a test that must tell the two apart checks IsEmpty.
    Variant reply;
    try {
      if (xkv::ReceiveFrame(fd_, reply)) return reply;
    } catch (const xkv::EDatabaseError&) {
    }
    return Variant();
  }

private:
  // Kept for a client built with connectNow false, which calls Connect later.
  int port_;
  int fd_ = -1;
};

// A server that is no server of the installation: it listens on a free loopback port and runs the
// given conversation with the one client that connects.
class FakeServer {
public:
  // The socket is bound and listening before the constructor returns, so a client may connect at
  // once. Port 0 lets the kernel choose, and getsockname reads the choice back for Port().
  explicit FakeServer(std::function<void(int fd)> conversation) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 1) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      throw std::runtime_error("listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, conversation] {
      int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      // An exception that left the thread's function would end the whole test process, so one
      // raised when the client hangs up is caught here.
      try {
        conversation(fd);
      } catch (const std::exception&) {
        // The client left; the conversation ends.
      }
      close(fd);
    });
  }
  ~FakeServer() {
    // Waits for the conversation to finish, and the thread first waits in accept. A test must
    // therefore let a client connect, and the conversation end, before this object goes out of
    // scope. The listening socket is closed after the join because the thread uses it.
    thread_.join();
    close(listen_);
  }
  int Port() const { return port_; }

private:
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The greeting of a server that holds the key: its challenge, then its proof in the answer.
void GreetAsServer(int fd, const AnsiString& key) {
  // The proof is made from this nonce and the client's own from position 3 of its hello, so the
  // hello must be read before the answer can be built. The answer holds the status, the name, an
  // empty array and the proof.
  const std::string nonce = xkv::NewNonce();
  xkv::SendFrame(fd, VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, xkv::VarByteArray(nonce)}));
  Variant hello;
  xkv::ReceiveFrame(fd, hello);
  AnsiString name = hello[2].ToStr();
  xkv::SendFrame(fd, VarArrayOf({static_cast<int>(xkv::rsOk), name, VarArrayOf({}),
                                 xkv::VarByteArray(xkv::ServerProof(key, nonce, xkv::PeerBytes(hello[3]), name))}));
}

// Waits (at most 10 s) until the condition holds; answers whether it did.
template <class F>
bool Eventually(F condition) {
  // Up to 1000 rounds of 10 ms, with poll on no descriptors serving as the sleep. The check after
  // the loop catches a condition that came true during the last wait.
  for (int waited = 0; waited < 10000; waited += 10) {
    if (condition()) return true;
    poll(nullptr, 0, 10);
  }
  return condition();
}

// Runs a real TSocketServer inside the test process, with Run on a thread of its own and the log
// lines collected in log_. Tests reach it through port_ as any client would, and read its log and
// connection count directly.
class HostileTest : public ServerTest {
protected:
  HostileTest() { Start(KeyedSettings()); }
  ~HostileTest() override { Stop(); }
  void Start(const TServerSettings& settings) {
    server_ = std::make_unique<TSocketServer>(settings);
    // The server may log from threads other than the test's, so each access to log_ takes the
    // mutex.
    server_->SetLog([this](const AnsiString& line) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.push_back(line);
    });
    // The factory holds copies of the file name and the settings, not the fixture, and makes a new
    // TAppServer at each call.
    AnsiString file = file_;
    server_->Serve(kAppServerProgId, [file, settings] { return std::make_shared<TAppServer>(file, settings); });
    // Listening comes before the thread starts, so port_ is known and clients can connect as soon
    // as Start returns. Port 0 asks for a free port, and Listen answers which one it got.
    port_ = server_->Listen("127.0.0.1", 0);
    acceptor_ = std::thread([this] { server_->Run(); });
  }
  void Stop() {
    // Stop comes before the join, as the join waits for Run to return. A test may already have
    // stopped the server itself, so the server's Stop has to bear a second call.
    server_->Stop();
    acceptor_.join();
  }
  // A connection component to the server (freed by the caller).
  xkv::TSocketConnection* NewConnection() {
    // Nothing is connected yet, so a test may still change the port or a cap before it uses the
    // component.
    auto* c = xkv::New<xkv::TSocketConnection>(nullptr);
    c->Address = "127.0.0.1";
    c->Port = port_;
    c->ServerName = kAppServerProgId;
    c->Key = kTestKey;
    return c;
  }
  // A well-behaved client still connects and reads documents.
  void ExpectOthersServed() {
    // Opens a connection of its own, so it needs a free place under the caps the test has set. The
    // four rows are the documents the fixture's database starts with.
    xkv::TSocketConnection* c = NewConnection();
    TServerClient client(c->AppServer().AsDispatch());
    EXPECT_EQ(client.Connect("U01"), 0);
    EXPECT_EQ(xkv::ProtocolCount(Rows(client.Open("pvdMain")), "rows"), 4);
    c->Free();
  }

  bool Logged(const std::string& text) { return LinesLogged(text) > 0; }
  // Counts lines, not occurrences: a line that holds the text twice adds one.
  int LinesLogged(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex_);
    int n = 0;
    for (const AnsiString& line : log_) n += line.find(text) != std::string::npos;
    return n;
  }
  // The new server listens on a new port, so clients must be created after this call. The log is
  // kept, and lines of the former server still count in Logged and LinesLogged.
  void Restart(const TServerSettings& settings) {
    Stop();
    Start(settings);
  }

  std::unique_ptr<TSocketServer> server_;
  std::mutex logMutex_;
  std::vector<AnsiString> log_;
  int port_ = 0;
  std::thread acceptor_;
};

}  // namespace

TEST_F(HostileTest, AByteArrayWhoseBoundsWrapIsRefusedOnEveryPath) {
  // Low bound -2^31 with no bytes: decoded naively, its high bound wraps to 2^31-1.
  const std::string wrapped = "\x41" + Int32Bytes(INT_MIN) + Int32Bytes(0);
  const Variant hostile(kMarker);
  struct Case {
    const char* Path;
    AnsiString Method;
    Variant Args;
  };
  // The peer has said hello but no user has connected, so each call arrives before anyone is
  // identified. The marker stands where the method expects an array of its own.
  const Case cases[] = {
      {"Connect", "Connect", VarArrayOf({hostile})},
      {"data request", "AS_DataRequest", VarArrayOf({"pvdMain", hostile})},
      {"scheme methods", "InsertConTable", VarArrayOf({hostile})},
      {"apply before the rights check", "AS_ApplyUpdates", VarArrayOf({"pvdMain", hostile, 0, 0, Variant()})},
  };
  for (const Case& k : cases) {
    RawClient raw(port_);
    ASSERT_TRUE(raw.Hello());
    raw.SendBytes(Request(k.Method, k.Args, wrapped));
    Variant reply = raw.Reply();
    EXPECT_TRUE(IsFailure(reply)) << k.Path;
    EXPECT_NE(reply[2].ToStr().find("Malformed frame"), std::string::npos) << k.Path;
    // A plain call on the same connection shows that the refused frame was read to its end. Had
    // bytes of it been left over, the next length would be read from the wrong place.
    raw.SendBytes(Request("SvrData", VarArrayOf({}), {}));
    EXPECT_FALSE(IsFailure(raw.Reply())) << k.Path << ": the connection goes on after a refused frame";
    ExpectOthersServed();
  }
}

TEST_F(HostileTest, AHugeDeclaredLengthClosesTheConnection) {
  RawClient raw(port_);
  ASSERT_TRUE(raw.Hello());
  // Declares 512 MiB and carries one byte. The server has to decide from the length alone, because
  // waiting for the rest would hold the connection open.
  const std::uint32_t declared = 512u * 1024u * 1024u;
  xkv::SendEncodedFrame(raw.Fd(), std::string(reinterpret_cast<const char*>(&declared), 4) + "\x20");
  EXPECT_TRUE(raw.Reply().IsEmpty()) << "over the frame cap: the connection is closed";
  ExpectOthersServed();
}

TEST_F(HostileTest, ManySmallArraysRunIntoTheValueCap) {
  TServerSettings settings = KeyedSettings();
  settings.MaxFrameValues = 10000;
  Restart(settings);
  RawClient raw(port_);
  ASSERT_TRUE(raw.Hello());
  std::string empties(20000, '\0');
  // The header's length is given as 4 because it contains a zero byte, at which a plain C string
  // would end. Bounds 0 to 19999 with one byte per element make a frame of about 20 KB that holds
  // twice the 10,000 values allowed, so the count is what refuses it and not the size.
  const std::string many = std::string("\x40\x0c\x00\x01", 4) + Int32Bytes(0) + Int32Bytes(19999) + empties;
  raw.SendBytes(Request("SvrData", VarArrayOf({Variant(kMarker)}), many));
  Variant reply = raw.Reply();
  EXPECT_TRUE(IsFailure(reply));
  EXPECT_NE(reply[2].ToStr().find("too many values"), std::string::npos);
  ExpectOthersServed();
}

TEST_F(HostileTest, ConnectionsOverTheCapAreRefusedUntilOneEnds) {
  TServerSettings settings = KeyedSettings();
  settings.MaxConnections = 2;
  Restart(settings);
  // Held by pointer so that the test can end this connection while the others stay open.
  auto first = std::make_unique<RawClient>(port_);
  RawClient second(port_);
  ASSERT_TRUE(first->Hello());
  ASSERT_TRUE(second.Hello());
  RawClient third(port_);
  // The third peer gets a refusal in place of a challenge, so Hello answers false without sending
  // anything.
  EXPECT_FALSE(third.Hello());
  EXPECT_TRUE(Logged("connection refused"));
  first.reset();
  // The server notices the closed socket in its own time. Connecting before the count has dropped
  // to 1 could meet the cap again.
  ASSERT_TRUE(Eventually([&] { return server_->ActiveConnections() == 1; }));
  RawClient fourth(port_);
  EXPECT_TRUE(fourth.Hello());
}

TEST_F(HostileTest, PeersThatNeverGreetDoNotCrowdOutClientsThatProveTheKey) {
  TServerSettings settings = KeyedSettings();
  // Three limits work together: 4 served clients, 3 greetings at once and 2 greetings from one
  // address. One silent address can thus hold two of the three greetings, and the third is left
  // for others.
  settings.MaxConnections = 4;
  settings.MaxGreetings = 3;
  settings.MaxGreetingsPerAddress = 2;
  Restart(settings);
  RawClient before(port_);
  ASSERT_TRUE(before.Hello());
  // Sockets that never greet, from one address: beyond its share each is refused at once.
  std::vector<std::unique_ptr<RawClient>> mute;
  int challenged = 0;
  for (int i = 0; i < 40; ++i) {
    mute.push_back(std::make_unique<RawClient>(port_, true, "127.0.0.3"));
    // Reading the challenge here makes the server decide about each socket before the next one
    // comes. Of the 40 sockets two get a challenge and 38 are refused.
    challenged += !mute.back()->Challenge().empty();
  }
  EXPECT_EQ(challenged, 2);
  // Clients that prove the key take the served share in full, beside the silent ones.
  ExpectOthersServed();
  std::vector<std::unique_ptr<RawClient>> served;
  // Three more with the client from before the flood make 4, the whole of MaxConnections. The two
  // silent peers still connected take none of these places.
  for (int i = 0; i < 3; ++i) {
    served.push_back(std::make_unique<RawClient>(port_));
    EXPECT_TRUE(served.back()->Hello()) << "served client " << i + 2;
  }
  before.SendBytes(Request("SvrData", VarArrayOf({}), {}));
  EXPECT_FALSE(IsFailure(before.Reply())) << "the client served before the flood goes on";
  mute.clear();
  // The count includes peers that have not greeted yet, so it reaches 4 once the server has
  // noticed that the silent ones left.
  EXPECT_TRUE(Eventually([&] { return server_->ActiveConnections() == 4; }));
  // Thirty-eight refusals make two lines: the first one, then their summary.
  server_->Stop();
  // The summary line contains the same words, hence two matches: one line for the first refusal
  // and one for the other 37 of the 38.
  EXPECT_EQ(LinesLogged("connection refused"), 2);
  EXPECT_EQ(LinesLogged("connection refused 37 more times"), 1);
}

TEST_F(HostileTest, UnfinishedFramesAndSilentConnectionsAreDropped) {
  TServerSettings settings = KeyedSettings();
  // The three limits are short and each peer below runs into one of them: the mute one the
  // greeting's, the half frame the frame's and the idle one the idle time.
  settings.FrameSeconds = 1;
  settings.HelloSeconds = 1;   // the greeting's own time: a peer that never says hello is closed
  settings.IdleSeconds = 2;
  Restart(settings);
  RawClient mute(port_);   // takes the challenge, never says hello
  ASSERT_FALSE(mute.Challenge().empty());
  RawClient half(port_);
  ASSERT_TRUE(half.Hello());
  ASSERT_EQ(write(half.Fd(), "\x10\x00", 2), 2);   // two bytes of a frame's length, then nothing
  RawClient idle(port_);
  ASSERT_TRUE(idle.Hello());
  // At most a failure frame comes, then the server closes the connection.
  auto closed = [](RawClient& c) { return c.Reply().IsEmpty() || c.Reply().IsEmpty(); };
  // The first Reply may be a failure frame, in which case the second must be Empty. If the first
  // is Empty already, the second is not read.
  for (RawClient* c : {&mute, &half, &idle}) EXPECT_TRUE(closed(*c));
  // None of the three clients closes its own socket here, so the count falls to 0 by the server's
  // doing.
  EXPECT_TRUE(Eventually([&] { return server_->ActiveConnections() == 0; }));
}

TEST_F(HostileTest, AServerOutOfDescriptorsServesAgainOnceIdleSocketsClose) {
  TServerSettings settings = KeyedSettings();
  // The caps and the greeting time are set high so that none of them refuses or drops a peer
  // before the descriptors run out.
  settings.MaxConnections = 1000;
  settings.MaxGreetings = settings.MaxGreetingsPerAddress = 1000;
  settings.HelloSeconds = 600;
  Restart(settings);
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  // The limit holds for the whole process, and server and clients share this one. Room for 64 more
  // descriptors over those now open is enough for the 16 idle peers, which take two each, one at
  // either end. Only the soft limit is lowered, so it can be raised again at the end.
  auto open = static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
  rlimit low = saved;
  low.rlim_cur = open + 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  std::vector<std::unique_ptr<RawClient>> idle;
  // Each idle peer has its challenge, so the server holds no descriptor of a greeting in progress
  // when the rest are taken.
  for (int i = 0; i < 16; ++i) {
    idle.push_back(std::make_unique<RawClient>(port_));
    ASSERT_FALSE(idle.back()->Challenge().empty());
  }
  ASSERT_TRUE(Eventually([&] { return server_->ActiveConnections() == 16; }));
  // The socket is created now, while a descriptor can still be had. Connecting needs no further
  // one, and the kernel completes it before the server accepts.
  RawClient late(port_, false);
  std::vector<int> hog;
  // Opens files until open fails, which leaves the process without a free descriptor.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) hog.push_back(fd);
  late.Connect();   // takes the last descriptor; the server's next accept finds none
  EXPECT_TRUE(Eventually([&] { return Logged("accept failed: Too many open files"); }));

  idle.clear();   // the idle peers leave; the server closes their descriptors and serves again
  ExpectOthersServed();
  EXPECT_TRUE(Logged("accepting connections again"));
  for (int fd : hog) close(fd);
  // The limit would otherwise stay in force for the tests that run after this one in the same
  // process.
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(HostileTest, OnlyAClientThatProvesTheKeyIsServed) {
  const AnsiString name = kAppServerProgId;
  // All cases share one client nonce, so the frames differ in what each case gets wrong and not in
  // the nonce.
  const std::string mine = xkv::NewNonce();
  auto hello = [&](const Variant& proof) {
    return VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, name, xkv::VarByteArray(mine), proof});
  };
  // Key, challenge and name are parameters, so a case can get one of them wrong and leave the
  // other two right.
  auto proof = [&](const AnsiString& key, const std::string& serverNonce, const AnsiString& proved) {
    return hello(xkv::VarByteArray(xkv::ClientProof(key, serverNonce, mine, proved)));
  };
  struct Case {
    const char* What;
    std::function<Variant(const std::string& nonce)> FirstFrame;
  };
  const Case cases[] = {
      {"a call before any hello", [&](const std::string&) {
         return VarArrayOf({static_cast<int>(xkv::ikMethod), "Connect", VarArrayOf({Variant(u"VORN74"), Variant(u"DS")})});
       }},
      {"a hello without a proof", [&](const std::string&) {
         return VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, name, xkv::VarByteArray(mine)});
       }},
      {"a hello without a nonce", [&](const std::string& nonce) {
         return VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, name, Variant(),
                            xkv::VarByteArray(xkv::ClientProof(kTestKey, nonce, "", name))});
       }},
      {"a proof that is no byte array", [&](const std::string&) { return hello(Variant(kTestKey)); }},
      {"the key itself", [&](const std::string&) { return hello(xkv::VarByteArray(kTestKey)); }},
      {"a proof of a wrong key", [&](const std::string& nonce) { return proof("wrong key", nonce, name); }},
      {"a proof of the empty key", [&](const std::string& nonce) { return proof("", nonce, name); }},
      {"a proof for another challenge", [&](const std::string&) { return proof(kTestKey, xkv::NewNonce(), name); }},
      {"a proof for another server name", [&](const std::string& nonce) { return proof(kTestKey, nonce, "PickwinS.Class1"); }},
      {"the server's proof", [&](const std::string& nonce) {
         // Made from the right key, nonces and name, but as the server's proof. It must not pass
         // as the client's, or a proof could be used in the wrong direction.
         return hello(xkv::VarByteArray(xkv::ServerProof(kTestKey, nonce, mine, name)));
       }},
  };
  std::set<std::string> nonces;
  for (const Case& k : cases) {
    RawClient raw(port_);
    std::string nonce = raw.Challenge();
    EXPECT_EQ(nonce.size(), xkv::kNonceBytes) << k.What;
    // The set refuses a nonce it already holds, so a challenge that repeats in a later case fails
    // here.
    EXPECT_TRUE(nonces.insert(nonce).second) << k.What << ": every challenge is new";
    xkv::SendFrame(raw.Fd(), k.FirstFrame(nonce));
    EXPECT_TRUE(IsFailure(raw.Reply())) << k.What;
    // Whatever comes next is not read: the connection is closed.
    raw.SendBytes(Request("Connect", VarArrayOf({VarArrayOf({Variant(u"VORN74"), Variant(u"DS"), Variant(u"DEMO"), Variant(u"DEMO")})}), {}));
    EXPECT_TRUE(raw.Reply().IsEmpty()) << k.What;
  }
  EXPECT_TRUE(Logged("did not prove the installation's key"));
  // One case sent the key itself as its proof, so a log line that quoted what the peer sent would
  // show it here.
  EXPECT_FALSE(Logged(kTestKey));

  for (const char* key : {"", "wrong key"}) {
    auto* c = xkv::New<xkv::TSocketConnection>(nullptr);
    c->Address = "127.0.0.1";
    c->Port = port_;
    c->ServerName = name;
    c->Key = key;
    // Stays empty when connecting raises nothing, so the check below also fails if the server let
    // the client in.
    std::string message;
    try {
      c->SetConnected(true);
    } catch (const xkv::EOleSysError& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find("Access denied"), std::string::npos) << "key '" << key << "'";
    EXPECT_FALSE(c->Connected());
    c->Free();
  }
  ExpectOthersServed();
}

TEST_F(HostileTest, SaveNamesAreShortAndTheApplyLogKeepsFewResultsPerUser) {
  xkv::TSocketConnection* c = NewConnection();
  TServerClient queryOnly(c->AppServer().AsDispatch());
  ASSERT_EQ(queryOnly.Connect("U03"), 0);
  int errors = 0;
  // One name is a megabyte long and the other has 65 characters, one more than the 64 allowed.
  EXPECT_ANY_THROW(queryOnly.Apply("pvdMain", VarArrayOf({}), -1, errors, AnsiString(1 << 20, 'x')));
  EXPECT_ANY_THROW(queryOnly.Apply("pvdMain", VarArrayOf({}), -1, errors, AnsiString(65, 'x')));
  // Sixty letters and four digits make exactly 64 characters, the longest name allowed. The 105
  // saves run from 1000 to 1104; with 100 kept, 1000 to 1004 are gone and 1005 is the lowest. All
  // the numbers have four digits, so min() on the texts finds the oldest.
  for (int i = 0; i < 105; ++i) queryOnly.Apply("pvdMain", VarArrayOf({}), -1, errors, AnsiString(60, 'a') + xkv::IntToStr(1000 + i));
  EXPECT_EQ(Query("SELECT count(*) FROM XKV_APPLY_LOG WHERE length(APPLY_ID) > 64"), "0");
  EXPECT_EQ(Query("SELECT count(*) FROM XKV_APPLY_LOG WHERE USER_ID = 'U03'"), "100");
  EXPECT_EQ(Query("SELECT min(APPLY_ID) FROM XKV_APPLY_LOG"), AnsiString(60, 'a') + "1005") << "the oldest went";
  c->Free();
}

TEST_F(HostileTest, SavedQuerySchemesAreCappedAndBelongToProgramsOfTheCompany) {
  xkv::TSocketConnection* c = NewConnection();
  TServerClient queryOnly(c->AppServer().AsDispatch());
  ASSERT_EQ(queryOnly.Connect("U03"), 0);
  auto save = [&](const AnsiString& name, const AnsiString& program, size_t bytes) {
    // The server answers with a text: empty when the scheme was stored, otherwise the reason why
    // not.
    return queryOnly.Call("InsertConTable", {VarArrayOf({name, "U03", "20240301", program, AnsiString(bytes, 'x'), 0, true})}).ToStr();
  };
  EXPECT_NE(save("filler", "VORN74", 12 * 1024 * 1024), "");
  // 65,537 bytes, one over the limit; the save of exactly 65,536 further down is accepted.
  EXPECT_NE(save("filler", "VORN74", 64 * 1024 + 1), "");
  EXPECT_NE(save("filler", "NOSUCH01", 10), "") << "a program the company does not have";
  EXPECT_EQ(Query("SELECT count(*) FROM ADMCS WHERE CREATOR = 'U03'"), "0");
  EXPECT_EQ(save("largest", "VORN74", 64 * 1024), "");
  EXPECT_EQ(save("other", "INVN01", 10), "");
  EXPECT_EQ(Query("SELECT count(*) FROM ADMCS WHERE CREATOR = 'U03'"), "2");
  c->Free();
}

TEST_F(HostileTest, AClientTrustsOnlyAServerThatProvesTheKeyAndGivesAwayNoUsableProof) {
  struct Case {
    const char* What;
    std::function<Variant(const std::string& nonce, const Variant& hello)> Answer;
  };
  const Case cases[] = {
      {"an answer without a proof", [](const std::string&, const Variant& hello) {
         return VarArrayOf({static_cast<int>(xkv::rsOk), hello[2], VarArrayOf({})});
       }},
      {"a proof of another key", [](const std::string& nonce, const Variant& hello) {
         return VarArrayOf({static_cast<int>(xkv::rsOk), hello[2], VarArrayOf({}),
                            xkv::VarByteArray(xkv::ServerProof("other", nonce, xkv::PeerBytes(hello[3]), hello[2].ToStr()))});
       }},
      {"the client's own proof sent back", [](const std::string&, const Variant& hello) {
         return VarArrayOf({static_cast<int>(xkv::rsOk), hello[2], VarArrayOf({}), hello[4]});
       }},
  };
  for (const Case& k : cases) {
    // Declared before the fake server, whose destructor joins the thread, so it outlives the
    // thread that writes it. It is filled before the answer goes out, and so before SetConnected
    // can end.
    Variant captured;
    FakeServer fake([&](int fd) {
      const std::string nonce = xkv::NewNonce();
      xkv::SendFrame(fd, VarArrayOf({xkv::kHelloMagic, xkv::kProtocolVersion, xkv::VarByteArray(nonce)}));
      xkv::ReceiveFrame(fd, captured);
      xkv::SendFrame(fd, k.Answer(nonce, captured));
      Variant request;
      // ReceiveFrame answers false once the client has closed. A request arriving here would mean
      // that the client had accepted the answer.
      EXPECT_FALSE(xkv::ReceiveFrame(fd, request)) << k.What << ": the client sends nothing more";
    });
    xkv::TSocketConnection* c = NewConnection();
    c->Port = fake.Port();
    std::string message;
    try {
      c->SetConnected(true);
    } catch (const xkv::EOleSysError& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find("did not prove the installation's key"), std::string::npos) << k.What << ": " << message;
    EXPECT_FALSE(c->Connected());
    c->Free();
    // What the fake server got answers no challenge of the real one.
    RawClient raw(port_);
    ASSERT_FALSE(raw.Challenge().empty());
    // The captured proof was made for the fake server's nonce, while the real server has just sent
    // another, so replaying the hello must fail.
    xkv::SendFrame(raw.Fd(), captured);
    EXPECT_TRUE(IsFailure(raw.Reply())) << k.What;
  }
}

TEST_F(HostileTest, AReplyMayNotMakeTheClientTakeMoreThanItsCaps) {
  const std::string empties = std::string("\x40\x0c\x00\x01", 4) + Int32Bytes(0) + Int32Bytes(19999) + std::string(20000, '\0');
  // Declares 300 MiB while one byte follows, so the client must refuse on the length and not wait
  // for the data.
  const std::uint32_t declared = 300u * 1024u * 1024u;
  struct Case {
    const char* What;
    std::string Frame;
    const char* Message;
  };
  const Case cases[] = {
      {"many tiny values", Int32Bytes(static_cast<std::int32_t>(empties.size())) + empties, "too many values"},
      {"a declared size over the cap", std::string(reinterpret_cast<const char*>(&declared), 4) + "\x20", "frame too large"},
  };
  for (const Case& k : cases) {
    FakeServer fake([&](int fd) {
      // The greeting uses the right key, so the client accepts this server and the caps on replies
      // are what stops it.
      GreetAsServer(fd, kTestKey);
      Variant request;
      xkv::ReceiveFrame(fd, request);
      xkv::SendEncodedFrame(fd, k.Frame);
      Variant more;
      // Keeps the connection open until the client leaves. If the fake server closed first, its
      // closing could be the reason why the second call fails.
      xkv::ReceiveFrame(fd, more);
    });
    xkv::TSocketConnection* c = NewConnection();
    c->Port = fake.Port();
    c->MaxReplyValues = 10000;
    TServerClient client(c->AppServer().AsDispatch());
    std::string message;
    try {
      client.Call("SvrData");
    } catch (const xkv::EOleSysError& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(k.Message), std::string::npos) << k.What << ": " << message;
    EXPECT_THROW(client.Call("SvrData"), xkv::EOleSysError) << k.What << ": the connection is closed";
    c->Free();
  }
}

TEST_F(HostileTest, AClientSortWritesNoMoreTemporaryFilesThanTheCap) {
  // Adds 10,000 rows with 200 characters of random text in UDF01, the column sorted by. That
  // column alone comes to about 2 MB: more than the cap of 1 MiB, far less than 64 MiB.
  suite::appserver::TSqlDatabase(file_, suite::appserver::TSqlDatabase::dmReadWrite)
      .Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
               "INSERT INTO VORMB (MB001, MB002, MB019, UDF01, COMPANY) "
               "SELECT 'ZZ', printf('%06d', i), hex(randomblob(100)), hex(randomblob(100)), 'DEMO' FROM n");
  struct Case {
    int TempMB;
    bool Sorted;
  };
  for (const Case& k : {Case{1, false}, Case{64, true}}) {
    TServerSettings settings = KeyedSettings();
    settings.QueryTempMB = k.TempMB;
    Restart(settings);
    xkv::TSocketConnection* c = NewConnection();
    TServerClient client(c->AppServer().AsDispatch());
    ASSERT_EQ(client.Connect("U01"), 0);
    std::string message;
    int rows = 0;
    try {
      rows = xkv::ProtocolCount(Rows(client.Open("pvdMain", "", "VORMB.UDF01 DESC")), "rows");
    } catch (const xkv::Exception& e) {
      message = e.Message();
    }
    if (k.Sorted) {
      // The 10,000 added rows and the four the fixture starts with.
      EXPECT_EQ(rows, 10004) << message;
    } else {
      // SQLite reports a temporary file that may not grow as a full database or disk.
      EXPECT_NE(message.find("full"), std::string::npos) << "a sort beyond 1 MiB of temporary files: " << message;
    }
    c->Free();
  }
}

TEST(SocketServerKey, AServerWithoutAKeyDoesNotListen) {
  // Built without settings, so it holds no key. Listen has to raise before any client could reach
  // it.
  TSocketServer server;
  EXPECT_THROW(server.Listen("127.0.0.1", 0), xkv::EOleSysError);
}
