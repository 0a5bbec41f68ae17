// The client's reading of what a server sends: the input is the server's side of a conversation, a
// sequence of frames. The first is read as the challenge, the second as the answer to the hello
// (whose proof the input cannot forge, so it is checked and then passed over), every further one as
// the reply to a call with three arguments, each within the caps a connection has by default. Bad
// input may only raise the protocol's errors; a reply never hands back more arguments than the call
// has.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/db/PeerKey.h"
#include "platform/db/SocketConnection.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {
namespace {

// The next frame's bytes from the input; false when no whole frame is left or it is over the cap.
bool NextFrame(const std::string& input, size_t& at, const xkv::TWireLimits& limits, std::string& frame) {
  if (input.size() - at < 4) return false;
  std::uint32_t n = 0;
  std::memcpy(&n, input.data() + at, 4);
  if (n > limits.MaxFrameBytes || input.size() - at - 4 < n) return false;
  frame = input.substr(at + 4, n);
  at += 4 + n;
  return true;
}

}  // namespace

int FuzzClientReply(const std::uint8_t* data, std::size_t size) {
  const std::string input = Text(data, size);
  xkv::TWireLimits replies;
  replies.MaxFrameBytes = xkv::kDefaultMaxReplyBytes;
  replies.MaxValues = xkv::kDefaultMaxReplyValues;
  const xkv::TWireLimits greeting = xkv::GreetingLimits(replies);
  const std::string clientNonce(xkv::kNonceBytes, '\x5a');
  std::string serverNonce, frame;
  size_t at = 0;
  for (int index = 0; NextFrame(input, at, index < 2 ? greeting : replies, frame); ++index) {
    try {
      xkv::Variant value = xkv::DecodeVariant(frame, index < 2 ? greeting : replies);
      if (index == 0) {
        serverNonce = xkv::ChallengeNonce(value);
      } else if (index == 1) {
        xkv::CheckHelloAnswer(value, "fuzz key", serverNonce, clientNonce, "COPNV01S.Class1");
      } else {
        xkv::VariantArgs args(3);
        xkv::UnpackReply(value, args);
        if (args.size() != 3) {
          std::fprintf(stderr, "ClientReply: a reply changed the number of arguments\n");
          std::abort();
        }
      }
    } catch (const xkv::Exception&) {
      if (index == 0) return 0;   // no challenge: the client goes no further
    }
  }
  return 0;
}

}  // namespace fuzz
