// The socket encoding of variant trees: exact round trips, refused values, malformed frames.
#include "platform/db/WireFormat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

// Gives the two dimensions different low bounds and lengths, so an encoding that mixed them up or
// dropped a bound would not come back identical. Each element tells its own place: {2, 1} holds
// 21.
Variant Matrix() {
  Variant m = VarArrayCreate({{1, 2}, {0, 2}}, varVariant);
  for (int i = 1; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) m.At({i, j}) = Variant(i * 10 + j);
  return m;
}

// Adds nothing to its base; it only supplies an object pointer to put into a variant.
class Dummy : public TAutoObject {};

// Decodes the bytes as a frame that arrives on a socket while it is decoded: a writer sends the
// frame's length and its bytes in small pieces, then ends the stream.
Variant DecodeStreamed(const std::string& bytes, const TWireLimits& limits = {}) {
  // The writer holds fds[0] and the decoder reads from fds[1].
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw EDatabaseError("no socket pair");
  // Sending needs its own thread: a frame larger than the socket's buffer blocks the sender until
  // the other end reads, and the reading happens below on the calling thread.
  std::thread writer([&] {
    // The length counts the encoded bytes only, not its own four bytes, and goes out in the
    // machine's byte order.
    auto n = static_cast<std::uint32_t>(bytes.size());
    std::string frame = std::string(reinterpret_cast<const char*>(&n), 4) + bytes;
    // A failed send ends the loop quietly, because the decoder may refuse the frame early and
    // close its end. MSG_NOSIGNAL turns the resulting SIGPIPE, which would end the test process,
    // into an error return.
    for (size_t at = 0; at < frame.size(); at += 1000)
      if (send(fds[0], frame.data() + at, std::min<size_t>(1000, frame.size() - at), MSG_NOSIGNAL) <= 0) break;
    // Ending the stream lets a decoder that still wants bytes fail at once instead of waiting for
    // more.
    close(fds[0]);
  });
  Variant value;
  std::string buffer;
  try {
    // False means the stream ended before a frame began. The text stored then differs from the
    // expected values, and since nothing is thrown, a test that expects an exception fails too.
    if (!ReceiveFrame(fds[1], value, limits, buffer)) value = Variant("no frame");
  } catch (...) {
    // The read end closes before the join: a writer blocked in send wakes only when its peer is
    // gone, so the other order could wait forever. The join itself must come before the rethrow,
    // since destroying a joinable std::thread terminates the process.
    close(fds[1]);
    writer.join();
    throw;
  }
  close(fds[1]);
  writer.join();
  return value;
}

}  // namespace

TEST(WireFormat, EveryKindRoundTripsWithItsTypeAndValue) {
  // Many of the numbers sit where a wrong width or sign would show: 65535 read as a signed 16-bit
  // number is -1, and 4000000000 does not fit a signed 32-bit one. The text with a nul passes its
  // length explicitly, less the literal's terminator, because a plain C string would stop at the
  // nul. The last array has the bounds -3 to -1, hence three elements.
  const Variant cases[] = {
      Variant(),
      Variant::Null(),
      Variant::OfType(varSmallint, -12345),
      Variant(-2000000000),
      Variant::FromSingle(1.5f),
      Variant(3.141592653589793),
      Variant::FromCurrency(1234.5678),
      Variant::FromCurrency(Currency::FromScaled(9223372036854775807LL)),  // beyond a double's digits
      Variant::FromDate(45000.75),
      Variant(u"宽文字 wide"),
      Variant::FromError(-2147352572),
      Variant(true),
      Variant(false),
      Variant::OfType(varShortInt, -7),
      Variant::OfType(varByte, 255),
      Variant::OfType(varWord, 65535),
      Variant::OfType(varLongWord, 4000000000LL),
      Variant::OfType(varInt64, -9000000000000000000LL),
      Variant(AnsiString("GBK 文字\0with nul", sizeof("GBK 文字\0with nul") - 1)),
      Variant(AnsiString()),
      VarByteArray(std::string("\x00\xff\x10", 3)),
      VarByteArray(std::string()),
      Matrix(),
      VarArrayOf({Variant("row"), VarArrayOf({Variant(1), Variant::Null(), VarArrayOf({})}), Variant(2.5)}),
      VarArrayCreate({{-3, -1}}, varInteger),
  };
  for (const Variant& v : cases) {
    // Each value takes both ways in, from a complete string and from a socket that delivers it
    // piecemeal, and both must agree with the original.
    EXPECT_TRUE(DecodeVariant(EncodeVariant(v)).Identical(v)) << VarTypeName(v.VarType());
    EXPECT_TRUE(DecodeStreamed(EncodeVariant(v)).Identical(v)) << "streamed " << VarTypeName(v.VarType());
  }
}

TEST(WireFormat, ByteArraysTravelAsBytes) {
  Variant v = VarByteArray(std::string(1000, 'x'));
  // A byte array costs a tag, a four-byte low bound and a four-byte count before its contents,
  // here 9 + 1000 = 1009 bytes. Writing even one type byte per element would take 2000 or more.
  EXPECT_LT(EncodeVariant(v).size(), 1020u);
}

TEST(WireFormat, AutomationObjectsCannotTravel) {
  auto object = std::make_shared<Dummy>();
  EXPECT_THROW(EncodeVariant(Variant(DispatchPtr(object))), EDatabaseError);
  // The object is the second element of an array, so the encoder has to look into elements and not
  // only at the outermost value.
  EXPECT_THROW(EncodeVariant(VarArrayOf({Variant(1), Variant(DispatchPtr(object))})), EDatabaseError);
}

TEST(WireFormat, MalformedBytesAreRefused) {
  std::string text = EncodeVariant(Variant("abcdef"));
  std::string array = EncodeVariant(VarArrayOf({Variant(1), Variant(2)}));
  std::string huge = EncodeVariant(VarArrayOf({Variant(1)}));
  // The high bound starts at offset 8, after the tag, two bytes of element type, the dimension
  // count and the four-byte low bound. On a little-endian machine this changes its lowest byte, so
  // the array claims elements up to index 127 while the bytes of one follow.
  huge[8] = '\x7f';  // high bound of dimension 1: far more elements than bytes
  // Both directions of a wrong length are covered: text and array cut short, and a complete value
  // with one byte too many. The decoder has to use up exactly the bytes it is given.
  const std::string cases[] = {
      std::string(),
      std::string("\x99", 1),
      text.substr(0, text.size() - 1),
      text + "x",
      array.substr(0, array.size() - 2),
      huge,
      std::string("\x40\x0c\x00\x00", 4),          // no dimensions
      std::string("\x40\x99\x00\x01\0\0\0\0\0\0\0\0", 12),  // unknown element type
  };
  for (const std::string& bytes : cases) {
    EXPECT_THROW(DecodeVariant(bytes), EDatabaseError) << bytes.size();
    // The empty string arrives as a frame of length 0, which must raise as well; taking it for the
    // end of the stream would return a value and fail this check.
    EXPECT_THROW(DecodeStreamed(bytes), EDatabaseError) << "streamed " << bytes.size();
  }
}

TEST(WireFormat, DeepNestingIsRefused) {
  Variant v(1);
  // Each pass wraps the previous value in a one-element array, giving 100 levels around the
  // integer. The refusal comes from the encoder, before there are any bytes to decode.
  for (int i = 0; i < 100; ++i) v = VarArrayOf({v});
  EXPECT_THROW(EncodeVariant(v), EDatabaseError);
}

TEST(WireFormat, FramesCrossASocketAndTheEndIsClean) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Variant sent = VarArrayOf({Variant(0), Variant("result"), VarArrayOf({Variant(u"out")})});
  // Both frames are written before anything is read, on one thread. That works only because they
  // are small enough for the socket's buffer; ManyRows below needs a second thread.
  SendFrame(fds[0], sent);
  SendFrame(fds[0], Variant());
  close(fds[0]);
  Variant got;
  ASSERT_TRUE(ReceiveFrame(fds[1], got));
  EXPECT_TRUE(got.Identical(sent));
  ASSERT_TRUE(ReceiveFrame(fds[1], got));
  EXPECT_TRUE(got.IsEmpty());
  // An end of stream between two frames is the normal finish and returns false. The same end
  // inside a frame raises, as AFrameCutShortOrOversizedIsAnError shows.
  EXPECT_FALSE(ReceiveFrame(fds[1], got));
  close(fds[1]);
}

// Rows of every kind of value, enough of them that a streamed frame goes out in several pieces.
Variant ManyRows() {
  std::vector<Variant> rows;
  // The byte arrays have i % 7 bytes, so their lengths run from 0 to 6 and every seventh row
  // carries an empty one.
  for (int i = 0; i < 5000; ++i)
    rows.push_back(VarArrayOf({Variant(i), Variant("text " + std::to_string(i)), Variant(u"宽"), Variant(i * 0.5),
                               Variant::FromCurrency(Currency::FromScaled(i)), Variant::Null(),
                               VarByteArray(std::string(i % 7, 'b')), Matrix()}));
  return VarArrayOf(rows);
}

TEST(WireFormat, AStreamedFrameHasTheBytesOfTheWholeFrame) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const Variant sent = ManyRows();
  std::string received;
  // The reader must run while SendFrame does, because the frame does not fit into the socket's
  // buffer and the sender would block for good.
  std::thread reader([&] { ASSERT_TRUE(ReceiveFrameBytes(fds[1], received)); });
  // Old contents in the caller's buffer must not turn up in the frame; the comparison with
  // EncodeFrame below would catch them.
  std::string buffer = "left over from an earlier frame";
  SendFrame(fds[0], sent, buffer);
  reader.join();
  // EncodeFrame puts the four-byte length in front, while ReceiveFrameBytes returns only what
  // follows it, hence the substr(4).
  EXPECT_EQ(received, EncodeFrame(sent).substr(4));
  // The buffer ends up with less than a quarter of the frame's size, which shows that the frame
  // was sent in pieces and never gathered whole.
  EXPECT_GT(received.size(), 4 * buffer.capacity());
  EXPECT_TRUE(DecodeVariant(received).Identical(sent));

  // A value that cannot travel raises before anything is sent, whatever comes before it.
  const Variant many = ManyRows();
  std::vector<Variant> rows(many.Elements().begin(), many.Elements().end());
  // The object goes into the very last row, so the rows before it would already be on their way if
  // the sender checked values only as it reached them.
  rows.push_back(VarArrayOf({Variant(DispatchPtr(std::make_shared<Dummy>()))}));
  EXPECT_THROW(SendFrame(fds[0], VarArrayOf(rows), buffer), EDatabaseError);
  close(fds[0]);
  // False proves that not one byte of the refused frame was sent, since a partial frame would
  // raise here instead.
  EXPECT_FALSE(ReceiveFrameBytes(fds[1], received));
  close(fds[1]);
}

TEST(WireFormat, AFrameCutShortOrOversizedIsAnError) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::string frame = EncodeFrame(Variant("a longer text"));
  ASSERT_EQ(write(fds[0], frame.data(), frame.size() - 3), static_cast<ssize_t>(frame.size() - 3));
  close(fds[0]);
  Variant got;
  EXPECT_THROW(ReceiveFrame(fds[1], got), EDatabaseError);
  close(fds[1]);

  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Read as a little-endian number, these four bytes declare 2147483647 bytes. The write end stays
  // open during the receive, so the error cannot come from an end of stream as in the first half.
  const char oversized[4] = {'\xff', '\xff', '\xff', '\x7f'};
  ASSERT_EQ(write(fds[0], oversized, 4), 4);
  EXPECT_THROW(ReceiveFrame(fds[1], got), EDatabaseError);
  close(fds[0]);
  close(fds[1]);
}

namespace {

// Uses the machine's own byte order, as the frame length in DecodeStreamed does.
std::string Int32Bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A byte array whose low bound and count are written as given.
std::string ByteArray(std::int32_t low, std::uint32_t count, const std::string& bytes = {}) {
  // The cast keeps the bits of the count, so 0xffffffff goes out as four 0xff bytes.
  return "\x41" + Int32Bytes(low) + Int32Bytes(static_cast<std::int32_t>(count)) + bytes;
}

// A one-dimensional array of variants with the bounds written as given.
std::string ArrayHeader(std::int32_t low, std::int32_t high) {
  // The explicit length of 4 keeps the zero byte inside the literal, where a plain C string would
  // end. The bytes are the array tag, two bytes of element type and a dimension count of 1.
  return std::string("\x40\x0c\x00\x01", 4) + Int32Bytes(low) + Int32Bytes(high);
}

}  // namespace

TEST(WireFormat, ArrayBoundsThatDisagreeWithTheirCountAreRefused) {
  // The high bound of a byte array is low + count - 1, which must fit 32 signed bits: 2147483647 +
  // 2 - 1 does not. For plain arrays the number of elements is high - low + 1, and the 2^32 of the
  // widest bounds would become 0 in a 32-bit count.
  const std::string cases[] = {
      ByteArray(INT32_MIN, 0),             // an empty array whose high bound would wrap to 2^31-1
      ByteArray(INT32_MAX, 2, "ab"),       // high bound past 2^31-1
      ByteArray(0, 0xffffffffu, "ab"),     // a count far beyond the bytes
      ArrayHeader(INT32_MIN, INT32_MAX),   // 2^32 elements
      ArrayHeader(5, 3),                   // reversed bounds
      ArrayHeader(0, 1) + "\x00",          // two elements, one byte
  };
  for (const std::string& bytes : cases) {
    EXPECT_THROW(DecodeVariant(bytes), EDatabaseError) << bytes.size();
    EXPECT_THROW(DecodeStreamed(bytes), EDatabaseError) << "streamed " << bytes.size();
  }

  // These are the outermost bounds still accepted. One element at 2147483647 has equal low and
  // high bounds, and an empty array from -2147483647 has the high bound -2147483648, the lowest
  // there is.
  Variant edge = DecodeVariant(ByteArray(INT32_MAX, 1, "z"));
  EXPECT_EQ(edge.LowBound(1), INT32_MAX);
  EXPECT_EQ(edge[INT32_MAX].AsInteger(), 'z');
  Variant empty = DecodeVariant(ByteArray(INT32_MIN + 1, 0));
  EXPECT_EQ(empty.HighBound(1), INT32_MIN);
  // An empty array has no valid index, not even its own low bound.
  EXPECT_THROW(empty[INT32_MIN + 1], EVariantError);
}

TEST(WireFormat, TheReceiversLimitsCapDepthAndValues) {
  Variant nested(1);
  // Ten arrays surround the integer. The limit of 9 refuses them and 10 accepts them, so the
  // integer inside does not count as a level.
  for (int i = 0; i < 10; ++i) nested = VarArrayOf({nested});
  TWireLimits limits;
  limits.MaxDepth = 9;
  EXPECT_THROW(DecodeVariant(EncodeVariant(nested), limits), EDatabaseError);
  limits.MaxDepth = 10;
  EXPECT_TRUE(DecodeVariant(EncodeVariant(nested), limits).Identical(nested));

  limits.MaxValues = 100;
  EXPECT_THROW(DecodeVariant(EncodeVariant(VarArrayOf(std::vector<Variant>(100))), limits), EDatabaseError);
  EXPECT_THROW(DecodeVariant(EncodeVariant(VarByteArray(std::string(100, 'b'))), limits), EDatabaseError)
      << "every byte of a byte array becomes a value";
  // The array counts as a value itself: 99 elements make 100 and just meet the cap, while the 100
  // elements above make 101.
  EXPECT_NO_THROW(DecodeVariant(EncodeVariant(VarArrayOf(std::vector<Variant>(99))), limits));
  EXPECT_THROW(DecodeStreamed(EncodeVariant(VarArrayOf(std::vector<Variant>(100))), limits), EDatabaseError);
  // Fresh limits leave the value cap at its default, so only the depth can be the cause here.
  TWireLimits shallow;
  shallow.MaxDepth = 9;
  EXPECT_THROW(DecodeStreamed(EncodeVariant(nested), shallow), EDatabaseError);
}

TEST(WireFormat, AnArrayCountOverTheValueCapIsRefusedBeforeItsElementsCome) {
  // An array of 900,000 integers in a frame of 1 MB: its header and a part of its elements arrive,
  // then the peer stays silent. The count alone is over the cap, so the receiver neither waits for
  // the rest of the elements nor makes room for all of them.
  TWireLimits limits;
  limits.MaxValues = 1000;
  // Bounds the wait should the receiver ask for the remaining elements after all. It would then
  // fail for lack of time, which is why the message is checked below and not just the exception's
  // type.
  limits.FrameMs = 2000;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::uint32_t declared = 1u << 20;
  const std::string start = std::string(reinterpret_cast<const char*>(&declared), 4) +
                            std::string("\x40\x03\x00\x01", 4) + Int32Bytes(0) + Int32Bytes(899999) +
                            std::string(300000, '\0');
  // The peer only goes silent and does not hang up: fds[0] stays open until the receiver has
  // answered, so no end of stream can cut the wait short.
  std::thread writer([&] { send(fds[0], start.data(), start.size(), MSG_NOSIGNAL); });
  Variant value;
  std::string buffer;
  try {
    ReceiveFrame(fds[1], value, limits, buffer);
    ADD_FAILURE() << "accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_THAT(e.Message(), ::testing::HasSubstr("too many values"));
  }
  // Closing the read end releases a writer still blocked in send, so the join after it returns.
  close(fds[1]);
  writer.join();
  close(fds[0]);
}

TEST(WireFormat, BuffersReusedFromFrameToFrameCarryEachFrameWhole) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Long frames stand before and after short ones, so both sides reuse a buffer that has already
  // grown, and leftovers of the first frame would show in the second.
  const Variant frames[] = {ManyRows(), Variant("short"), VarArrayOf({}), ManyRows()};
  std::thread writer([&] {
    std::string buffer;
    for (const Variant& v : frames) SendFrame(fds[0], v, buffer);
    // Passes in the size that CheckFrameSize worked out beforehand; the receiver must not notice a
    // difference.
    SendFrame(fds[0], frames[1], buffer, CheckFrameSize(frames[1]));
    close(fds[0]);
  });
  std::string received;
  for (const Variant& v : frames) {
    ASSERT_TRUE(ReceiveFrameBytes(fds[1], received));
    EXPECT_EQ(received, EncodeFrame(v).substr(4));
  }
  ASSERT_TRUE(ReceiveFrameBytes(fds[1], received));
  EXPECT_TRUE(DecodeVariant(received).Identical(frames[1])) << "a frame sent with its checked size";
  EXPECT_FALSE(ReceiveFrameBytes(fds[1], received));
  writer.join();
  close(fds[1]);
}

TEST(WireFormat, AFrameDecodedAsItArrivesIsTheFrameSent) {
  const Variant rows = ManyRows();
  EXPECT_TRUE(DecodeStreamed(EncodeVariant(rows)).Identical(rows));

  // A declared length and array bounds far beyond what comes: the reader waits for bytes that
  // never arrive instead of making room for them.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::uint32_t declared = 512u * 1024u * 1024u;
  // Only 17 bytes go out: the length, twelve bytes of array header with the bounds 0 to 400000000,
  // and one byte of elements.
  std::string start = std::string(reinterpret_cast<const char*>(&declared), 4) +
                      std::string("\x40\x03\x00\x01", 4) + Int32Bytes(0) + Int32Bytes(400000000) + "\x03";
  ASSERT_EQ(write(fds[0], start.data(), start.size()), static_cast<ssize_t>(start.size()));
  close(fds[0]);
  Variant value;
  std::string buffer;
  EXPECT_THROW(ReceiveFrame(fds[1], value, {}, buffer), EDatabaseError);
  EXPECT_LE(buffer.capacity(), 128u * 1024u) << "the buffer follows the bytes that came";
  close(fds[1]);
}

TEST(WireFormat, AHugeDeclaredLengthAllocatesOnlyWhatArrives) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  const std::uint32_t declared = 512u * 1024u * 1024u;
  ASSERT_EQ(write(fds[0], &declared, 4), 4);
  // One byte of the declared 536870912 follows, then the stream ends.
  ASSERT_EQ(write(fds[0], "\x20", 1), 1);
  close(fds[0]);
  std::string bytes;
  EXPECT_THROW(ReceiveFrameBytes(fds[1], bytes), EDatabaseError);
  EXPECT_LE(bytes.capacity(), 128u * 1024u) << "the buffer follows the bytes that came";
  close(fds[1]);

  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  TWireLimits limits;
  // This frame arrives complete and is well formed; its 2000 characters alone exceed the
  // receiver's cap of 1024 bytes.
  limits.MaxFrameBytes = 1024;
  std::string frame = EncodeFrame(Variant(std::string(2000, 'x')));
  ASSERT_EQ(write(fds[0], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  EXPECT_THROW(ReceiveFrameBytes(fds[1], bytes, limits), EDatabaseError);
  close(fds[0]);
  close(fds[1]);
}

TEST(WireFormat, AnUnfinishedFrameAndASilentPeerRunOutOfTime) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  TWireLimits limits;
  // Both waits are short to keep the test quick. The write end stays open until the last lines, so
  // the errors come from time running out and not from a closed stream.
  limits.IdleMs = 50;
  limits.FrameMs = 50;
  std::string bytes;
  EXPECT_THROW(ReceiveFrameBytes(fds[1], bytes, limits), EDatabaseError) << "nothing comes";
  std::string frame = EncodeFrame(Variant("text"));
  // Six bytes are the whole length and only two bytes of the contents.
  ASSERT_EQ(write(fds[0], frame.data(), 6), 6);
  EXPECT_THROW(ReceiveFrameBytes(fds[1], bytes, limits), EDatabaseError) << "half a frame comes";
  close(fds[0]);
  close(fds[1]);
}
