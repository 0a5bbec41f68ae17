// Binary encoding of variant trees and blocking frame transfer over sockets.
#include "platform/db/WireFormat.h"

#include <poll.h>
#include <time.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

static_assert(std::endian::native == std::endian::little, "the wire format is written in host byte order");

constexpr int kMaxDepth = 64;
constexpr int kMaxDims = 64;
// A frame's bytes are read in pieces of at most this size, so memory follows what arrived.
constexpr size_t kReceiveChunk = 64 * 1024;
// A streamed frame is sent in pieces of about this size.
constexpr size_t kSendChunk = 64 * 1024;

void SendAll(int socket, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EDatabaseError(AnsiString("Connection lost while sending: ") + std::strerror(errno));
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Where encoded bytes go: the end of a string that keeps all of them, or a socket that gets them in
// pieces through the string as a reused buffer (whose size only grows, so its bytes are not cleared
// again for every frame).
class Output {
public:
  explicit Output(std::string& bytes, int socket = -1)
      : bytes_(bytes), socket_(socket), used_(socket < 0 ? bytes.size() : 0) {}
  ~Output() {
    if (socket_ < 0) bytes_.resize(used_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  template <class T>
  void Put(T value) {
    std::memcpy(Room(sizeof(T)), &value, sizeof(T));
  }
  void Write(const char* data, size_t size) {
    if (size > 0) std::memcpy(Room(size), data, size);
  }
  // Sends what a streamed output holds once it has a piece's worth.
  void Spill() {
    if (socket_ >= 0 && used_ >= kSendChunk) Flush();
  }
  void Flush() {
    SendAll(socket_, bytes_.data(), used_);
    sent_ += used_;
    used_ = 0;
  }
  // Every byte written so far, sent or not.
  std::uint64_t Written() const { return sent_ + used_; }

private:
  // A string that keeps the bytes grows by what is written (its capacity grows geometrically), so that
  // value after value appended to one string stays linear; a socket's reused buffer grows in big steps.
  char* Room(size_t size) {
    if (used_ + size > bytes_.size())
      bytes_.resize(socket_ < 0 ? used_ + size : std::max(2 * bytes_.size(), used_ + size + kSmallestRoom));
    char* at = bytes_.data() + used_;
    used_ += size;
    return at;
  }

  static constexpr size_t kSmallestRoom = 256;
  std::string& bytes_;
  int socket_;
  size_t used_;
  std::uint64_t sent_ = 0;
};

struct TagOfType {
  Word Type;
  TWireTag Tag;
  Byte Size;   // the value's bytes after the tag; for texts, those of the count before the units
};

// Scalar variant types, their tags and sizes.
constexpr TagOfType kScalarTags[] = {
    {varEmpty, wtEmpty, 0},        {varNull, wtNull, 0},         {varSmallint, wtSmallint, 2},
    {varInteger, wtInteger, 4},    {varSingle, wtSingle, 4},     {varDouble, wtDouble, 8},
    {varCurrency, wtCurrency, 8},  {varDate, wtDate, 8},         {varOleStr, wtOleStr, 4},
    {varError, wtError, 4},        {varBoolean, wtBoolean, 1},   {varShortInt, wtShortInt, 1},
    {varByte, wtByte, 1},          {varWord, wtWord, 2},         {varLongWord, wtLongWord, 4},
    {varInt64, wtInt64, 8},        {varString, wtString, 4},
};

bool IsElementType(Word type) {
  if (type == varVariant) return true;
  for (const TagOfType& t : kScalarTags)
    if (t.Type == type && type != varEmpty && type != varNull) return true;
  return false;
}

[[noreturn]] void Malformed(const char* what) { throw EDatabaseError(AnsiString("Malformed frame: ") + what); }

[[noreturn, gnu::noinline]] void CannotSend(Word type) {
  throw EDatabaseError("Cannot send a variant of type " + VarTypeName(type));
}

void EncodeScalar(const Variant& v, Word type, Output& out) {
  switch (type) {
    case varEmpty: case varNull: break;
    case varSmallint: out.Put<std::int16_t>(static_cast<std::int16_t>(v.AsInt64())); break;
    case varInteger: case varError: out.Put<std::int32_t>(static_cast<std::int32_t>(v.AsInt64())); break;
    case varSingle: out.Put<float>(static_cast<float>(v.AsDouble())); break;
    case varDouble: case varDate: out.Put<double>(v.AsDouble()); break;
    case varCurrency: out.Put<Int64>(v.AsCurrency().Scaled()); break;
    case varBoolean: out.Put<std::uint8_t>(v.AsBoolean() ? 1 : 0); break;
    case varShortInt: out.Put<std::int8_t>(static_cast<std::int8_t>(v.AsInt64())); break;
    case varByte: out.Put<std::uint8_t>(static_cast<std::uint8_t>(v.AsInt64())); break;
    case varWord: out.Put<std::uint16_t>(static_cast<std::uint16_t>(v.AsInt64())); break;
    case varLongWord: out.Put<std::uint32_t>(static_cast<std::uint32_t>(v.AsInt64())); break;
    case varInt64: out.Put<std::int64_t>(v.AsInt64()); break;
    case varString: {
      const AnsiString& s = *v.StringPtr();
      out.Put<std::uint32_t>(static_cast<std::uint32_t>(s.size()));
      out.Write(s.data(), s.size());
      break;
    }
    case varOleStr: {
      // UTF-16 units in host order, which is the wire's little-endian order.
      const WideString w = v.AsWideString();
      out.Put<std::uint32_t>(static_cast<std::uint32_t>(w.size()));
      out.Write(reinterpret_cast<const char*>(w.data()), 2 * w.size());
      break;
    }
    default: CannotSend(type);
  }
}

// kScalarTags indexed by variant type (built at compile time), looked up once per value sent.
using TagIndex = std::array<const TagOfType*, varString + 1>;
constexpr TagIndex kTagIndex = [] {
  TagIndex tags{};
  for (const TagOfType& t : kScalarTags) tags[t.Type] = &t;
  return tags;
}();

inline const TagOfType& TagOf(Word type) {
  const TagOfType* tag = type < kTagIndex.size() ? kTagIndex[type] : nullptr;
  if (!tag) [[unlikely]] CannotSend(type);
  return *tag;
}

void Encode(const Variant& v, Output& out, int depth) {
  if (depth > kMaxDepth) throw EDatabaseError("Variant nested too deeply to send");
  if (!v.IsArray()) {
    Word type = v.VarType();
    out.Put<std::uint8_t>(TagOf(type).Tag);
    EncodeScalar(v, type, out);
    return;
  }
  std::span<const VarArrayBound> bounds = v.Bounds();
  std::span<const Variant> items = v.Elements();
  if (v.ElementType() == varByte && bounds.size() == 1) {
    out.Put<std::uint8_t>(wtByteArray);
    out.Put<std::int32_t>(bounds[0].Low);
    out.Put<std::uint32_t>(static_cast<std::uint32_t>(items.size()));
    for (const Variant& b : items) out.Put<std::uint8_t>(static_cast<std::uint8_t>(b.AsInt64()));
    return;
  }
  out.Put<std::uint8_t>(wtArray);
  out.Put<std::uint16_t>(v.ElementType());
  out.Put<std::uint8_t>(static_cast<std::uint8_t>(bounds.size()));
  for (const VarArrayBound& b : bounds) {
    out.Put<std::int32_t>(b.Low);
    out.Put<std::int32_t>(b.High);
  }
  for (const Variant& item : items) {
    Encode(item, out, depth + 1);
    out.Spill();
  }
}

// The number of bytes Encode writes for the value, found without writing them.
std::uint64_t EncodedSize(const Variant& v, int depth) {
  if (depth > kMaxDepth) throw EDatabaseError("Variant nested too deeply to send");
  if (!v.IsArray()) {
    Word type = v.VarType();
    std::uint64_t size = 1 + TagOf(type).Size;
    if (type == varString) size += v.StringPtr()->size();
    if (type == varOleStr) size += 2 * v.AsWideString().size();
    return size;
  }
  std::span<const VarArrayBound> bounds = v.Bounds();
  std::span<const Variant> items = v.Elements();
  if (v.ElementType() == varByte && bounds.size() == 1) return 1 + 4 + 4 + items.size();
  std::uint64_t size = 1 + 2 + 1 + 8 * bounds.size();
  for (const Variant& item : items) size += EncodedSize(item, depth + 1);
  return size;
}

// The bounds of a byte array: its high bound follows from the low bound and the count, and must fit.
VarArrayBound ByteArrayBounds(std::int32_t low, std::uint32_t count) {
  std::int64_t high = static_cast<std::int64_t>(low) + count - 1;
  if (high > INT_MAX || high < INT_MIN) Malformed("byte array bounds out of range");
  return {low, static_cast<int>(high)};
}

// The element count of an array's bounds. Every element takes at least one byte, so bounds that
// describe more elements than bytes remain are malformed, as are reversed bounds.
std::uint64_t ElementCount(const std::vector<VarArrayBound>& bounds, size_t bytesLeft) {
  std::uint64_t count = 1;
  for (const VarArrayBound& b : bounds) {
    std::int64_t length = static_cast<std::int64_t>(b.High) - b.Low + 1;
    if (length < 0) Malformed("bad array bounds");
    count *= static_cast<std::uint64_t>(length);
    if (count > bytesLeft) Malformed("array larger than its frame");
  }
  return count;
}

std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The end of a wait of some milliseconds (-1: no end), and what is left of it.
class Deadline {
public:
  explicit Deadline(int ms) : end_(ms < 0 ? -1 : MonotonicMs() + ms) {}
  // Milliseconds left (at least 0); -1 when the wait has no end.
  int Left() const { return end_ < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(end_ - MonotonicMs(), 0)); }

private:
  std::int64_t end_;
};

[[noreturn]] void TimedOut() { throw EDatabaseError("Connection timed out waiting for the peer"); }

// Waits until the socket can be read (or the peer is gone); raises when the deadline passes first.
void WaitReadable(int socket, const Deadline& deadline) {
  for (;;) {
    int left = deadline.Left();
    if (left < 0) return;
    pollfd p{socket, POLLIN, 0};
    int rc = poll(&p, 1, left);
    if (rc > 0) return;
    if (rc == 0) TimedOut();
    if (errno != EINTR) throw EDatabaseError(AnsiString("Connection lost while receiving: ") + std::strerror(errno));
  }
}

// Reads exactly size bytes before the deadline; false when the stream ends before the first byte and
// allowEnd is set.
bool ReceiveAll(int socket, char* data, size_t size, bool allowEnd, const Deadline& deadline) {
  size_t got = 0;
  while (got < size) {
    WaitReadable(socket, deadline);
    ssize_t n = recv(socket, data + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) TimedOut();
    if (n < 0) throw EDatabaseError(AnsiString("Connection lost while receiving: ") + std::strerror(errno));
    if (n == 0) {
      if (got == 0 && allowEnd) return false;
      throw EDatabaseError("Connection closed in the middle of a frame");
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// Decodes from a frame's bytes: held whole in a buffer, or arriving on a socket into a reused buffer
// while they are decoded (each read waits for the bytes it needs, never past the frame's end, so
// what the reader allocates follows what arrived).
class Reader {
public:
  Reader(std::string_view bytes, size_t pos, const TWireLimits& limits)
      : base_(bytes.data()), pos_(pos), ready_(bytes.size()), total_(bytes.size()),
        maxDepth_(std::min(limits.MaxDepth, kMaxDepth)), valuesLeft_(limits.MaxValues) {}
  Reader(int socket, std::string& buffer, size_t total, const Deadline& deadline, const TWireLimits& limits)
      : socket_(socket), buffer_(&buffer), deadline_(&deadline), base_(buffer.data()), total_(total),
        maxDepth_(std::min(limits.MaxDepth, kMaxDepth)), valuesLeft_(limits.MaxValues) {}

  template <class T>
  T Get() {
    Need(sizeof(T), "truncated value");
    T value;
    std::memcpy(&value, base_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  std::string Bytes(size_t n) {
    Need(n, "truncated text");
    std::string s(base_ + pos_, n);
    pos_ += n;
    return s;
  }
  // The frame's bytes not yet decoded, whether they arrived or not.
  size_t Left() const { return total_ - pos_; }
  size_t Position() const { return pos_; }

  Variant Decode(int depth) {
    if (depth > maxDepth_) Malformed("nested too deeply");
    Spend(1);
    auto tag = static_cast<TWireTag>(Get<std::uint8_t>());
    switch (tag) {
      case wtEmpty: return Variant();
      case wtNull: return Variant::Null();
      case wtSmallint: return Variant::OfType(varSmallint, Get<std::int16_t>());
      case wtInteger: return Variant(static_cast<int>(Get<std::int32_t>()));
      case wtSingle: return Variant::FromSingle(Get<float>());
      case wtDouble: return Variant(Get<double>());
      case wtCurrency: return Variant::FromCurrency(Currency::FromScaled(Get<Int64>()));
      case wtDate: return Variant::FromDate(Get<double>());
      case wtError: return Variant::FromError(Get<std::int32_t>());
      case wtBoolean: return Variant(Get<std::uint8_t>() != 0);
      case wtShortInt: return Variant::OfType(varShortInt, Get<std::int8_t>());
      case wtByte: return Variant::OfType(varByte, Get<std::uint8_t>());
      case wtWord: return Variant::OfType(varWord, Get<std::uint16_t>());
      case wtLongWord: return Variant::OfType(varLongWord, Get<std::uint32_t>());
      case wtInt64: return Variant::OfType(varInt64, Get<std::int64_t>());
      case wtString: return Variant(Bytes(Get<std::uint32_t>()));
      case wtOleStr: return DecodeOleStr();
      case wtByteArray: return DecodeByteArray();
      case wtArray: return DecodeArray(depth);
    }
    Malformed("unknown tag");
  }

private:
  // Counts decoded values against the limit (every value costs a variant's memory).
  void Spend(std::uint64_t n) {
    if (n > valuesLeft_) Malformed("too many values");
    valuesLeft_ -= n;
  }

  Variant DecodeOleStr() {
    std::uint32_t n = Get<std::uint32_t>();
    Need(2 * static_cast<size_t>(n), "truncated wide text");
    WideString w(n, u'\0');
    std::memcpy(w.data(), base_ + pos_, 2 * static_cast<size_t>(n));   // little-endian units, as the host's
    pos_ += 2 * static_cast<size_t>(n);
    return Variant(std::move(w));
  }

  Variant DecodeByteArray() {
    std::int32_t low = Get<std::int32_t>();
    std::uint32_t n = Get<std::uint32_t>();
    Need(n, "truncated byte array");
    VarArrayBound bounds = ByteArrayBounds(low, n);
    Spend(n);
    Variant v = VarArrayCreate({bounds}, varByte);
    std::span<Variant> items = v.MutableElements();
    for (std::uint32_t i = 0; i < n; ++i) items[i] = Variant::OfType(varByte, Get<std::uint8_t>());
    return v;
  }

  Variant DecodeArray(int depth) {
    Word elementType = Get<std::uint16_t>();
    if (!IsElementType(elementType)) Malformed("bad array element type");
    int dims = Get<std::uint8_t>();
    if (dims < 1 || dims > kMaxDims) Malformed("bad array dimension count");
    Need(8 * static_cast<size_t>(dims), "truncated array bounds");
    std::vector<VarArrayBound> bounds;
    for (int d = 0; d < dims; ++d) {
      std::int32_t low = Get<std::int32_t>();
      std::int32_t high = Get<std::int32_t>();
      bounds.push_back({low, high});
    }
    std::uint64_t count = ElementCount(bounds, Left());
    // Every element is a value: an array of more elements than values left is refused before they are
    // made or their bytes awaited.
    if (count > valuesLeft_) Malformed("too many values");
    if (elementType == varVariant && dims == 1 && bounds[0].Low == 0) {
      // The shape of every protocol array: its elements are gathered in the scratch list of its depth
      // (kept from array to array), then moved into the array's block.
      if (scratch_.size() <= static_cast<size_t>(depth)) scratch_.resize(depth + 1);
      scratch_[depth].reserve(std::min(count, static_cast<std::uint64_t>(ready_ - pos_)));
      for (std::uint64_t i = 0; i < count; ++i) {
        Variant item = Decode(depth + 1);   // may grow scratch_, so its list is looked up afterwards
        scratch_[depth].push_back(std::move(item));
      }
      Variant array = VarArrayOfMoved(scratch_[depth]);
      scratch_[depth].clear();
      return array;
    }
    Need(count, "array larger than its frame");   // every element takes a byte: they must have come
    Variant v = VarArrayCreate(bounds, elementType);
    for (Variant& item : v.MutableElements()) item = Decode(depth + 1);
    return v;
  }

  // Makes n more bytes ready; what the frame lacks is malformed.
  void Need(size_t n, const char* what) {
    if (ready_ - pos_ >= n) [[likely]] return;
    if (Left() < n) Malformed(what);
    while (ready_ - pos_ < n) Pull();
  }

  // Receives the next piece of the frame.
  void Pull() {
    size_t piece = std::min(total_ - ready_, kReceiveChunk);
    if (buffer_->size() < ready_ + piece) buffer_->resize(ready_ + piece);
    ReceiveAll(socket_, buffer_->data() + ready_, piece, false, *deadline_);
    base_ = buffer_->data();
    ready_ += piece;
  }

  int socket_ = -1;
  std::string* buffer_ = nullptr;
  const Deadline* deadline_ = nullptr;
  const char* base_;
  size_t pos_ = 0;
  size_t ready_ = 0;   // bytes at hand (all of them for a whole buffer)
  size_t total_;
  int maxDepth_;
  std::uint64_t valuesLeft_;
  std::vector<std::vector<Variant>> scratch_;   // elements of the arrays being decoded, by depth
};

// Reads a frame's length: the wait for its first byte is the idle time, the rest is frame time.
bool ReceiveLength(int socket, std::uint32_t& n, const TWireLimits& limits, Deadline& frame) {
  char bytes[4];
  if (!ReceiveAll(socket, bytes, 1, true, Deadline(limits.IdleMs))) return false;
  frame = Deadline(limits.FrameMs);
  ReceiveAll(socket, bytes + 1, 3, false, frame);
  std::memcpy(&n, bytes, 4);
  return true;
}

// The encoded size of a value that is to travel in a frame; raises when it cannot.
std::uint64_t FrameSize(const Variant& value) {
  std::uint64_t size = EncodedSize(value, 0);
  if (size > kMaxFrameBytes) throw EDatabaseError("Frame too large to send");
  return size;
}

}  // namespace

void EncodeVariant(const Variant& value, std::string& out) {
  Output output(out);
  Encode(value, output, 0);
}

std::string EncodeVariant(const Variant& value) {
  std::string out;
  EncodeVariant(value, out);
  return out;
}

Variant DecodeVariant(const std::string& bytes, const TWireLimits& limits) {
  size_t pos = 0;
  Variant v = DecodeVariantAt(bytes, pos, limits);
  if (pos != bytes.size()) Malformed("bytes after the value");
  return v;
}

Variant DecodeVariantAt(std::string_view bytes, size_t& pos, const TWireLimits& limits) {
  if (pos > bytes.size()) Malformed("truncated value");
  Reader r(bytes, pos, limits);
  Variant v = r.Decode(0);
  pos = r.Position();
  return v;
}

std::string EncodeFrame(const Variant& value) {
  std::string out(4, '\0');
  EncodeVariant(value, out);
  size_t size = out.size() - 4;
  if (size > kMaxFrameBytes) throw EDatabaseError("Frame too large to send");
  std::uint32_t n = static_cast<std::uint32_t>(size);
  std::memcpy(out.data(), &n, 4);
  return out;
}

void SendFrame(int socket, const Variant& value) {
  std::string buffer;
  SendFrame(socket, value, buffer);
}

std::uint64_t CheckFrameSize(const Variant& value) { return FrameSize(value); }

void SendFrame(int socket, const Variant& value, std::string& buffer) {
  SendFrame(socket, value, buffer, FrameSize(value));
}

void SendFrame(int socket, const Variant& value, std::string& buffer, std::uint64_t checkedSize) {
  Output output(buffer, socket);
  output.Put<std::uint32_t>(static_cast<std::uint32_t>(checkedSize));
  Encode(value, output, 0);
  output.Flush();
  if (output.Written() != 4 + checkedSize) throw EDatabaseError("Frame sent with another size than it announced");
}

void SendEncodedFrame(int socket, const std::string& frame) { SendAll(socket, frame.data(), frame.size()); }

bool ReceiveFrameBytes(int socket, std::string& bytes, const TWireLimits& limits) {
  std::uint32_t n = 0;
  Deadline frame(limits.FrameMs);
  if (!ReceiveLength(socket, n, limits, frame)) return false;
  if (n > limits.MaxFrameBytes) Malformed("frame too large");
  // The buffer grows only with what arrived; room it had from earlier frames is reused as it is.
  for (size_t done = 0; done < n;) {
    size_t piece = std::min<size_t>(n - done, kReceiveChunk);
    if (bytes.size() < done + piece) bytes.resize(done + piece);
    ReceiveAll(socket, bytes.data() + done, piece, false, frame);
    done += piece;
  }
  bytes.resize(n);
  return true;
}

bool ReceiveFrame(int socket, Variant& value, const TWireLimits& limits, std::string& buffer) {
  std::uint32_t n = 0;
  Deadline frame(limits.FrameMs);
  if (!ReceiveLength(socket, n, limits, frame)) return false;
  if (n > limits.MaxFrameBytes) Malformed("frame too large");
  Reader r(socket, buffer, n, frame, limits);
  value = r.Decode(0);
  if (r.Left() != 0) Malformed("bytes after the value");
  return true;
}

bool ReceiveFrame(int socket, Variant& value, const TWireLimits& limits) {
  std::string bytes;
  if (!ReceiveFrameBytes(socket, bytes, limits)) return false;
  value = DecodeVariant(bytes, limits);
  return true;
}

}  // namespace xkv
