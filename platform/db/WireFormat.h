// The application server's socket protocol: variant trees in a length-prefixed binary encoding.
//
// Frame: a 4-byte little-endian unsigned length N (at most the receiver's frame cap), then N bytes
// holding exactly one encoded variant. A connection is a sequence of frames in each direction.
//
// Encoded variant: one tag byte, then the value. All numbers are little-endian.
//   tag   variant type     value
//   0x00  Empty            nothing
//   0x01  Null             nothing
//   0x02  Smallint         int16
//   0x03  Integer          int32
//   0x04  Single           float32 (IEEE 754)
//   0x05  Double           float64
//   0x06  Currency         int64 (the value in ten-thousandths)
//   0x07  Date             float64 (days since 1899-12-30)
//   0x08  OleStr           uint32 count of UTF-16 code units, then the units (uint16 each)
//   0x0A  Error            int32
//   0x0B  Boolean          uint8: 1 true, 0 false
//   0x10  ShortInt         int8
//   0x11  Byte             uint8
//   0x12  Word             uint16
//   0x13  LongWord         uint32
//   0x14  Int64            int64
//   0x20  String           uint32 count of bytes, then the bytes (process code page, not converted)
//   0x40  Array            uint16 element type (the variant type code), uint8 dimension count D
//                          (1 to 64), D pairs of int32 low and high bounds, then every element in
//                          storage order (the last index varies fastest), each an encoded variant
//   0x41  Byte array       int32 low bound, uint32 count, then the bytes: a one-dimensional array of
//                          element type Byte, decoded back to exactly that
// Automation objects (Dispatch) cannot travel: encoding one raises EDatabaseError.
//
// Decoding trusts nothing it reads: every length and count is checked against the bytes left before
// anything is allocated, array bounds must describe at most as many elements as bytes remain (every
// element takes at least one), a byte array's high bound follows from its low bound and count and
// must fit, and the receiver's limits (TWireLimits) cap the frame size, the nesting depth and the
// number of values one frame may decode to. A receiver reads a frame's bytes as they arrive, so its
// memory grows with what was sent, not with a declared length. A malformed frame raises
// EDatabaseError.
//
// Conversation (one server object per connection; the server speaks first, then one request at a
// time):
//   challenge server: [kHelloMagic, kProtocolVersion, ServerNonce]  ServerNonce: a byte array of
//                     kNonceBytes fresh random bytes (PeerKey.h); a server that is full sends a
//                     failure reply (below) instead and closes the connection
//   hello     client: [kHelloMagic, kProtocolVersion, ServerName, ClientNonce, ClientProof]
//                     ClientNonce: kNonceBytes fresh random bytes; ClientProof: a byte array,
//                     ClientProof(the installation's key, ServerNonce, ClientNonce, ServerName)
//             server: [0, ServerName, [], ServerProof] when the client's proof is right, it serves
//                     that name and made its object; ServerProof(the key, ServerNonce, ClientNonce,
//                     ServerName). Else a failure reply, and it closes the connection. Nothing else
//                     is read from a client before its proof; a client sends no request before the
//                     server's proof is right
//   request   client: [InvokeKind, MemberName, Args]  Args: an array of the call's arguments
//   reply     server: [0, Result, Args]   Args: the arguments as the callee left them (var parameters
//                                         written back); the client copies them into its own
//             server: [1, Source, Message, ErrorCode]  the call raised; Source is the source of an
//                                         EOleException, else the class name of what was raised; the
//                                         client raises EOleException(Message, ErrorCode, Source)
// Each side reads the other's frames within its own caps (TWireLimits): the server those of its
// settings, the client those of its connection (TSocketConnection).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Variant.h"

namespace xkv {

constexpr std::uint32_t kMaxFrameBytes = 512u * 1024u * 1024u;
constexpr const char* kHelloMagic = "XKV-APPSERVER";
constexpr int kProtocolVersion = 3;

// What a receiver accepts of one frame, and how long it waits.
struct TWireLimits {
  std::uint32_t MaxFrameBytes = kMaxFrameBytes;   // the declared length of a frame
  int MaxDepth = 64;                              // arrays inside arrays
  std::uint64_t MaxValues = UINT64_MAX;           // variants one frame decodes to, arrays included
  int IdleMs = -1;    // wait for the first byte of a frame; -1: no limit
  int FrameMs = -1;   // wait for the rest of a frame once its first byte came; -1: no limit
};

enum TWireTag : Byte {
  wtEmpty = 0x00, wtNull = 0x01, wtSmallint = 0x02, wtInteger = 0x03, wtSingle = 0x04, wtDouble = 0x05,
  wtCurrency = 0x06, wtDate = 0x07, wtOleStr = 0x08, wtError = 0x0A, wtBoolean = 0x0B, wtShortInt = 0x10,
  wtByte = 0x11, wtWord = 0x12, wtLongWord = 0x13, wtInt64 = 0x14, wtString = 0x20, wtArray = 0x40,
  wtByteArray = 0x41,
};

enum TReplyStatus : int { rsOk = 0, rsFailed = 1 };

// Appends the encoding of the value to out.
void EncodeVariant(const Variant& value, std::string& out);
std::string EncodeVariant(const Variant& value);
// Decodes one variant that fills the whole buffer, within the limits' depth and value count.
Variant DecodeVariant(const std::string& bytes, const TWireLimits& limits = {});
// Decodes the one variant that starts at pos and moves pos past it.
Variant DecodeVariantAt(std::string_view bytes, size_t& pos, const TWireLimits& limits = {});

// The encoded size of a value that is to travel in a frame (found by a walk over it, without encoding
// it); raises EDatabaseError when it cannot (a type without a tag, nesting too deep, more bytes than
// a frame may hold).
std::uint64_t CheckFrameSize(const Variant& value);
// A frame around an encoded variant: the 4-byte length, then the bytes.
std::string EncodeFrame(const Variant& value);

// Blocking frame transfer over a connected socket. SendFrame raises EDatabaseError when the peer is
// gone. ReceiveFrameBytes reads one frame's bytes: false at a clean end of the stream before a
// frame starts; EDatabaseError on a broken frame, a frame over the cap, or a wait over the limits'
// times. ReceiveFrame also decodes them (EDatabaseError when they are malformed).
void SendFrame(int socket, const Variant& value);
// Sends the frame as it is encoded, in pieces through the buffer (reused from call to call, and
// scratch afterwards): the frame is never held whole. Its length comes first, from a walk over the
// value before encoding, so a value that cannot travel raises before anything is sent.
void SendFrame(int socket, const Variant& value, std::string& buffer);
// The same for a value whose size CheckFrameSize answered, which spares the walk.
void SendFrame(int socket, const Variant& value, std::string& buffer, std::uint64_t checkedSize);
// Sends a frame made by EncodeFrame.
void SendEncodedFrame(int socket, const std::string& frame);
// bytes: a buffer reused from call to call; it holds exactly the frame's bytes afterwards.
bool ReceiveFrameBytes(int socket, std::string& bytes, const TWireLimits& limits = {});
bool ReceiveFrame(int socket, Variant& value, const TWireLimits& limits = {});
// Decodes the frame while its bytes arrive, through the buffer (reused from call to call): the
// decoding of the first values overlaps the sending of the last. A malformed frame raises once the
// piece that shows it has arrived (pieces of up to 64 KB), leaving the rest of its bytes unread (the
// connection is then of no further use).
bool ReceiveFrame(int socket, Variant& value, const TWireLimits& limits, std::string& buffer);

}  // namespace xkv
