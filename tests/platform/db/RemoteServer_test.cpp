// Connections: an installed server object counts as connected; a plain remote server has nothing
// to connect to and says so.
#include "platform/db/RemoteServer.h"

#include <gtest/gtest.h>

#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

TEST(RemoteServerTest, InstalledServerIsConnectedAndDisconnectDropsIt) {
  TCustomRemoteServer* conn = New<TCustomRemoteServer>(nullptr);
  conn->SetName("MIDAS");
  EXPECT_FALSE(conn->Connected());
  try {
    conn->AppServer();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "MIDAS: no application server to connect to");
  }
  conn->SetAppServer(Variant(DispatchPtr(std::make_shared<TProviderServer>())));
  EXPECT_TRUE(conn->Connected());
  EXPECT_EQ(conn->AppServer().VarType(), varDispatch);
  conn->SetConnected(false);
  EXPECT_FALSE(conn->Connected());
  EXPECT_THROW(conn->SetAppServer(Variant(5)), EDatabaseError);
  conn->Free();
}

}  // namespace
}  // namespace xkv
