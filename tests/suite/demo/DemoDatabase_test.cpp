// The demo installation's database: make-demo with a build folder creates the demo company's
// database and registers the in-process application server, which serves it to the module, the
// look-up server, the spreadsheet application, the transaction server, the document vault, the
// attachment server, the account tree and the message pager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/com/ComObj.h"
#include "platform/db/Provider.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "support/TempFolder.h"

TEST(DemoDatabase, MakeDemoRegistersTheServerOfTheDemoCompany) {
  testsupport::TempFolder folder;
  const std::string dir = folder / "demo";
  const std::string command = XKV_SOURCE_DIR "/suite/demo/make-demo " + dir + " " XKV_BINARY_DIR " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(std::system(command.c_str()), 0) << "a second run makes the database anew";
  setenv("XKV_REGISTRY", (dir + "/registry.ini").c_str(), 1);
  xkv::RegisterComServer(suite::appserver::kAppServerProgId, {});

  xkv::Variant server = xkv::CreateOleObjectV(suite::appserver::kAppServerProgId);
  xkv::Variant params = xkv::VarArrayOf({xkv::Variant(u"VORN74"), xkv::Variant(u"DS"), xkv::Variant(u"DEMO"),
                                         xkv::Variant(u"DEMO"), xkv::Variant(u"True"), xkv::Variant(u"False")});
  EXPECT_EQ(server.Call("Connect", {params}).AsInteger(), 0);
  EXPECT_NE(server.Call("SvrData").AsString().find("M11_TABLE=VORMB"), std::string::npos);
  server.Call("AS_DataRequest", {"pvdMain", xkv::VarArrayOf({xkv::Variant(u""), xkv::Variant("")})});
  xkv::VariantArgs a{"pvdMain", -1, xkv::Variant(), xkv::grMetaData | xkv::grReset, xkv::AnsiString(),
                     xkv::Variant(), xkv::Variant()};
  server.Call("AS_GetRecords", a);
  EXPECT_EQ(a[2].AsInteger(), 4);

  // The look-up server beside it, and the look-up definitions the host's validator reads.
  xkv::Variant lookup = xkv::CreateOleObjectV("PickwinS.Class1");
  EXPECT_EQ(lookup.Call("AS_GetProviderNames").HighBound(1), -1);
  const std::string count = "sqlite3 " + dir + "/server/DEMO.db 'SELECT COUNT(*) > 0 FROM ADMLK' | grep -qx 1";
  EXPECT_EQ(std::system(count.c_str()), 0);

  // The spreadsheet application the exports drive.
  xkv::Variant excel = xkv::CreateOleObjectV("Excel.Application");
  EXPECT_EQ(excel.Get("SheetsInNewWorkbook").AsInteger(), 3);
  excel.Call("Quit");

  // The transaction server over the same database: U01 may confirm its own requisition.
  xkv::Variant transactions = xkv::CreateOleObjectV("TranzorC.Class1");
  xkv::Variant detail = xkv::VarArrayOf({"", "N", "DO", "5101", "20240115001", "1", "", "", "INVN01"});
  xkv::VariantArgs request{xkv::VarArrayOf({"TXNINVN01", "DEMO", "S", "U01", "", detail, "936", "936", false,
                                            xkv::Variant()}),
                           xkv::VarArrayOf({"Tranzor.TxnManager", "INVN01"})};
  EXPECT_TRUE(transactions.Invoke("DoCheck", xkv::ikMethod, request).AsBoolean())
      << transactions.Get("ErrorDescript").AsString();

  // The document vault with the files of the demo's documents, found through the validator's check.
  const std::string found = "sqlite3 " + dir + "/server/DEMO.db \"SELECT MV002 || MV003 FROM CMSMV WHERE MV001 = "
                            "'5101' ORDER BY MV003 DESC\" | head -1 | grep -qx DOC-00012";
  EXPECT_EQ(std::system(found.c_str()), 0);
  xkv::Variant vault = xkv::CreateOleObjectV("DocvaultC.VaultClass1");
  xkv::VariantArgs checkOut{xkv::VarArrayOf({"DS", "R", "DOC-0001", "2", ""}), xkv::Variant()};
  ASSERT_EQ(vault.Invoke("CheckOut", xkv::ikMethod, checkOut).AsInteger(), 0);
  EXPECT_EQ(checkOut[1][0].AsString(), dir + "/client/VaultCopies/DS/DOC-0001-2.txt");
  EXPECT_EQ(std::system(("cmp -s " + dir + "/server/Vault/DOC-0001-2.txt " + checkOut[1][0].AsString()).c_str()), 0);
  // And the files kept for the items of the stock documents.
  checkOut = {xkv::VarArrayOf({"DS", "R", "DOC-0101", "", ""}), xkv::Variant()};
  ASSERT_EQ(vault.Invoke("CheckOut", xkv::ikMethod, checkOut).AsInteger(), 0);
  EXPECT_EQ(std::system(("cmp -s " + dir + "/server/Vault/DOC-0101-2.txt " + checkOut[1][0].AsString()).c_str()), 0);

  // The attachment server, the account tree and the message pager over the same database.
  xkv::Variant annex = xkv::CreateOleObjectV("AnnexC.Class1");
  annex.Call("Init", {xkv::VarArrayOf({"DEMO", "U01", "VORN74", "Y4||5101", "MB001||MB002", "1"})});
  xkv::DialogService().Reset();
  xkv::DialogService().QueueChoice("6602");
  xkv::Variant tree = xkv::CreateOleObjectV("CodewellC.Class1");
  EXPECT_EQ(tree.Call("ShowTree", {xkv::VarArrayOf({"ACTMA", "DEMO", "DEMO", "", xkv::VarArrayOf({"ACTMA", "10", "D01"}),
                                                     "U01"})}).AsString(), "6602");
  xkv::DialogService().QueueChoice("U02");
  xkv::Variant pager = xkv::CreateOleObjectV("XKVPagerC.Class1");
  xkv::VariantArgs message{xkv::Variant("U01"), xkv::VarArrayOf({"DEMO", "VORN74"}), xkv::Variant("Y4 5101"), xkv::Variant()};
  EXPECT_TRUE(pager.Invoke("ShowSendVantor", xkv::ikMethod, message).AsBoolean());
  xkv::DialogService().Reset();
  unsetenv("XKV_REGISTRY");

  // The client folder holds what the module loads from its installation.
  for (const char* file : {"Language", "Lingvale.so", "MultiLanguage/CHS/TfrmRadical.Lng"})
    EXPECT_EQ(std::system(("test -f " + dir + "/client/" + file).c_str()), 0) << file;
}
