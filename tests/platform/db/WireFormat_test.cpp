// The socket encoding of variant trees: exact round trips, refused values, malformed frames.
#include "platform/db/WireFormat.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

Variant Matrix() {
  Variant m = VarArrayCreate({{1, 2}, {0, 2}}, varVariant);
  for (int i = 1; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) m.At({i, j}) = Variant(i * 10 + j);
  return m;
}

class Dummy : public TAutoObject {};

}  // namespace

TEST(WireFormat, EveryKindRoundTripsWithItsTypeAndValue) {
  const Variant cases[] = {
      Variant(),
      Variant::Null(),
      Variant::OfType(varSmallint, -12345),
      Variant(-2000000000),
      Variant::FromSingle(1.5f),
      Variant(3.141592653589793),
      Variant::FromCurrency(1234.5678),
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
    Variant back = DecodeVariant(EncodeVariant(v));
    EXPECT_TRUE(back.Identical(v)) << VarTypeName(v.VarType());
  }
}

TEST(WireFormat, ByteArraysTravelAsBytes) {
  Variant v = VarByteArray(std::string(1000, 'x'));
  EXPECT_LT(EncodeVariant(v).size(), 1020u);
}

TEST(WireFormat, AutomationObjectsCannotTravel) {
  auto object = std::make_shared<Dummy>();
  EXPECT_THROW(EncodeVariant(Variant(DispatchPtr(object))), EDatabaseError);
  EXPECT_THROW(EncodeVariant(VarArrayOf({Variant(1), Variant(DispatchPtr(object))})), EDatabaseError);
}

TEST(WireFormat, MalformedBytesAreRefused) {
  std::string text = EncodeVariant(Variant("abcdef"));
  std::string array = EncodeVariant(VarArrayOf({Variant(1), Variant(2)}));
  std::string huge = EncodeVariant(VarArrayOf({Variant(1)}));
  huge[8] = '\x7f';  // high bound of dimension 1: far more elements than bytes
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
  for (const std::string& bytes : cases) EXPECT_THROW(DecodeVariant(bytes), EDatabaseError) << bytes.size();
}

TEST(WireFormat, DeepNestingIsRefused) {
  Variant v(1);
  for (int i = 0; i < 100; ++i) v = VarArrayOf({v});
  EXPECT_THROW(EncodeVariant(v), EDatabaseError);
}

TEST(WireFormat, FramesCrossASocketAndTheEndIsClean) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Variant sent = VarArrayOf({Variant(0), Variant("result"), VarArrayOf({Variant(u"out")})});
  SendFrame(fds[0], sent);
  SendFrame(fds[0], Variant());
  close(fds[0]);
  Variant got;
  ASSERT_TRUE(ReceiveFrame(fds[1], got));
  EXPECT_TRUE(got.Identical(sent));
  ASSERT_TRUE(ReceiveFrame(fds[1], got));
  EXPECT_TRUE(got.IsEmpty());
  EXPECT_FALSE(ReceiveFrame(fds[1], got));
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
  const char oversized[4] = {'\xff', '\xff', '\xff', '\x7f'};
  ASSERT_EQ(write(fds[0], oversized, 4), 4);
  EXPECT_THROW(ReceiveFrame(fds[1], got), EDatabaseError);
  close(fds[0]);
  close(fds[1]);
}
