// The socket protocol's streamed receiver: the input arrives on a socket as a sequence of frames, and
// the receiver decodes each while its bytes arrive, reusing one buffer. Every frame must come out as
// the whole-frame decoder makes it of the same bytes: accepted with the same value, or refused alike;
// a refusal ends the connection, and an accepted frame leaves the bytes after it for the next frame.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {
namespace {

// Small caps, and waits that end a frame the writer never finishes instead of hanging the run.
xkv::TWireLimits Limits() {
  xkv::TWireLimits limits;
  limits.MaxFrameBytes = 1u << 20;
  limits.MaxDepth = 32;
  limits.MaxValues = 100000;
  limits.IdleMs = 2000;
  limits.FrameMs = 2000;
  return limits;
}

// A broken promise: libFuzzer saves the input that showed it.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "WireStream: %s\n", what);
  std::abort();
}

// The input written to one end of a socket pair, which then ends the stream. What the socket takes at
// once is written before the receiver starts (for most inputs all of it, which spares a thread); a
// thread of its own writes the rest. A receiver that stops early closes its end, so the writer never
// waits for it.
class Sender {
public:
  explicit Sender(const std::string& bytes) : bytes_(bytes) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) Fail("no socket pair");
    if (Write(MSG_DONTWAIT)) writer_ = std::thread([this] { Write(0); });
  }
  ~Sender() {
    close(fds_[1]);
    if (writer_.joinable()) writer_.join();
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  int Socket() const { return fds_[1]; }

private:
  // Sends from where the last call stopped; true when the socket would block with bytes still to go.
  bool Write(int flags) {
    while (written_ < bytes_.size()) {
      ssize_t n = send(fds_[0], bytes_.data() + written_, bytes_.size() - written_, MSG_NOSIGNAL | flags);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) break;
      written_ += static_cast<size_t>(n);
    }
    close(fds_[0]);
    return false;
  }

  const std::string& bytes_;
  size_t written_ = 0;
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

// What one receive gave: no frame (the stream ended before one), a value, or a refusal.
struct Outcome {
  bool Ended = false;
  std::optional<xkv::Variant> Value;
};

// The whole-frame path's answer for the frame at the start of the bytes, and the frame's length.
Outcome Expected(const std::string& input, size_t at, const xkv::TWireLimits& limits, size_t& frameBytes) {
  size_t left = input.size() - at;
  if (left == 0) return {true, {}};
  if (left < 4) return {};
  std::uint32_t n = 0;
  std::memcpy(&n, input.data() + at, 4);
  if (n > limits.MaxFrameBytes || left - 4 < n) return {};
  frameBytes = 4 + static_cast<size_t>(n);
  try {
    return {false, xkv::DecodeVariant(input.substr(at + 4, n), limits)};
  } catch (const xkv::Exception&) {
    return {};
  }
}

Outcome Streamed(int socket, const xkv::TWireLimits& limits, std::string& buffer) {
  try {
    xkv::Variant value;
    if (!xkv::ReceiveFrame(socket, value, limits, buffer)) return {true, {}};
    return {false, std::move(value)};
  } catch (const xkv::Exception&) {
    return {};
  }
}

bool IsFloat(xkv::Word type) { return type == xkv::varSingle || type == xkv::varDouble || type == xkv::varDate; }

std::uint64_t Bits(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Identical, except that floating-point values compare by their bits: a NaN is unequal to itself,
// yet the same NaN must come out of both decoders.
bool SameValue(const xkv::Variant& a, const xkv::Variant& b) {
  if (a.VarType() != b.VarType()) return false;
  if (!a.IsArray()) return IsFloat(a.VarType()) ? Bits(a.AsDouble()) == Bits(b.AsDouble()) : a.Identical(b);
  const auto& boundsA = a.Bounds();
  const auto& boundsB = b.Bounds();
  if (boundsA.size() != boundsB.size()) return false;
  for (size_t d = 0; d < boundsA.size(); ++d)
    if (boundsA[d].Low != boundsB[d].Low || boundsA[d].High != boundsB[d].High) return false;
  const auto& itemsA = a.Elements();
  const auto& itemsB = b.Elements();
  if (itemsA.size() != itemsB.size()) return false;
  for (size_t i = 0; i < itemsA.size(); ++i)
    if (!SameValue(itemsA[i], itemsB[i])) return false;
  return true;
}

}  // namespace

int FuzzWireStream(const std::uint8_t* data, std::size_t size) {
  const std::string input = Text(data, size);
  const xkv::TWireLimits limits = Limits();
  Sender sender(input);
  std::string buffer;
  for (size_t at = 0;;) {
    size_t frameBytes = 0;
    Outcome expected = Expected(input, at, limits, frameBytes);
    Outcome got = Streamed(sender.Socket(), limits, buffer);
    if (got.Ended != expected.Ended) Fail("the stream ended elsewhere than after the last whole frame");
    if (got.Value.has_value() != expected.Value.has_value())
      Fail(got.Value ? "streamed decode accepted a frame the whole-frame decode refuses"
                             : "streamed decode refused a frame the whole-frame decode accepts");
    if (!got.Value) return 0;
    if (!SameValue(*got.Value, *expected.Value)) Fail("the decoders disagree on a frame's value");
    at += frameBytes;
  }
}

}  // namespace fuzz
