// The installation settings: registry key, per-user profile and fallback, E;000015 and E;000016,
// servers, work-library paths, the mode table over system, UI and DB code pages, the server file.
#include "Installation.h"

#include <cstdio>
#include <functional>

#include "framework/services/OrkestelINI.h"
#include "framework/services/TarvelU.h"

using namespace vorn;

namespace {

// Checks the client and server settings objects against real files: each fixture test puts INI
// texts, registry entries or a code page in place and then constructs the object, whose
// constructor fills the fields. The order matters, because a file written after construction is
// not seen by that object. ReadClientSettings and ReadServerSettings tell success by their result,
// while ErrorText carries a code for some failures. ClientSettings hands out one shared reading,
// compared here by pointer. The text below feeds the first test and mixes plain values with blank,
// rooted and non-numeric ones.
const char* const kClientIni =
    "[Client Components]\r\nLangType=CHS\r\n"
    "[ProductVersion]\r\nVersion=8.0.0.0\r\n"
    "[UserDefine]\r\nCreateGifBeforeSendYQ=N\r\n"
    "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n"
    "[Server Information]\r\nSupportCallBack=yes\r\nComputerName= 10.0.0.1;srv2; \r\nServerPort=212\r\n"
    "[WorkDLLPath]\r\nP1=bin\r\nP2=\\lib\r\nP3=/opt/pkg\r\nP4=D:\\pkg\r\nP5=\r\n"
    "[TaskMessageCenter Setting]\r\nAutoCheckNewMsg=0\r\nCheckInterval=5\r\nPopupMsg=0\r\nLoginCheck=1\r\n"
    "[Security]\r\nKey=6b3f0c\r\nMaxReplyBytes=8192\r\nMaxReplyValues=12x\r\n";

// Gives a vector so that order and length of a whole list are compared in one check.
std::vector<AnsiString> Lines(const xkv::TStringList& list) { return list.ToVector(); }

}  // namespace

TEST_F(Installation, ClientSettingsAreReadFromTheClientFolder) {
  WriteClientIni(kClientIni);
  TOrkestelIniC ini;
  EXPECT_EQ(ini.ErrorText, "");
  EXPECT_EQ(ini.ClientPath, Client());
  EXPECT_EQ(ini.IniFolder, Client());
  EXPECT_EQ(ini.IniFileName, Client() + "OrkestelC.ini");
  EXPECT_EQ(ini.ProfileType, "");
  EXPECT_EQ(ini.ProfileUser, "Default");
  EXPECT_EQ(ini.LangType, "CHS");
  EXPECT_EQ(ini.Version, "8.0.0.0");
  EXPECT_EQ(ini.CreateGifBeforeSendYQ, "N");
  EXPECT_EQ(ini.UICodePage, "950");
  EXPECT_EQ(ini.DBCodePage, "936");
  // Both modes come from the UI page 950 over the DB page 936; the code-page table test below
  // holds the same pair in its second row.
  EXPECT_EQ(ini.UIMode, 2);
  EXPECT_EQ(ini.DBMode, 2);
  EXPECT_TRUE(ini.SupportCallBack);
  EXPECT_EQ(ini.ServerKey, "6b3f0c");
  EXPECT_EQ(ini.MaxReplyBytes, 8192u);
  EXPECT_EQ(ini.MaxReplyValues, xkv::kDefaultMaxReplyValues) << "no number: the default";
  ASSERT_EQ(ini.ServerList.DimCount(), 2);
  ASSERT_EQ(ini.ServerList.HighBound(2), 1);  // two hosts, each followed by ";"
  EXPECT_EQ(ini.ServerList.At({0, 0}).AsString(), "10.0.0.1");
  EXPECT_EQ(ini.ServerList.At({0, 1}).AsString(), "srv2");
  // The single ServerPort 212 is repeated for each host, so a column can be used without looking
  // at its neighbours.
  EXPECT_EQ(ini.ServerList.At({1, 0}).AsInteger(), 212);
  EXPECT_EQ(ini.ServerList.At({1, 1}).AsInteger(), 212);
  // Each path gets a closing slash. "bin" and "\lib" go below the client folder, "/opt/pkg" and
  // "D:\pkg" stay where they are, and the empty P5 becomes the client folder itself.
  EXPECT_EQ(Lines(*ini.WorkDLLPaths),
            (std::vector<AnsiString>{Client() + "bin/", Client() + "lib/", "/opt/pkg/", "D:\\pkg/", Client()}));
  EXPECT_EQ(ini.TaskMessageSettings.AutoCheckNewMsg, "0");
  EXPECT_EQ(ini.TaskMessageSettings.CheckInterval, "5");
  EXPECT_EQ(ini.TaskMessageSettings.PopupMsg, "0");
  EXPECT_EQ(ini.TaskMessageSettings.LoginCheck, "1");
  // Called last, so the checks above see what the constructor alone has filled in.
  EXPECT_TRUE(ini.ReadClientSettings());
}

TEST_F(Installation, AMissingClientFileGivesTheDefaults) {
  TOrkestelIniC ini;
  EXPECT_TRUE(ini.ReadClientSettings());
  EXPECT_EQ(ini.LangType, "ENG");
  EXPECT_EQ(ini.CreateGifBeforeSendYQ, "Y");
  EXPECT_EQ(ini.UICodePage, "936");
  EXPECT_FALSE(ini.SupportCallBack);
  EXPECT_EQ(ini.ServerKey, "");
  EXPECT_EQ(ini.MaxReplyBytes, xkv::kDefaultMaxReplyBytes);
  EXPECT_EQ(ini.ServerList.At({0, 0}).AsString(), "127.0.0.1");
  EXPECT_EQ(ini.ServerList.At({1, 0}).AsInteger(), 211);
  EXPECT_EQ(ini.ServerList.HighBound(2), 0);
  EXPECT_EQ(Lines(*ini.WorkDLLPaths), (std::vector<AnsiString>{Client() + "C_PKG/"}));
  EXPECT_EQ(ini.TaskMessageSettings.AutoCheckNewMsg, "1");
  EXPECT_EQ(ini.TaskMessageSettings.LoginCheck, "0");
}

TEST_F(Installation, ReadFailuresAreReportedAsMessageCodes) {
  // The host list holds only blanks, so it names no server. The read then fails with E;000016, and
  // the work paths stay empty although the section has an entry.
  WriteClientIni("[Server Information]\r\nComputerName= ; \r\n[WorkDLLPath]\r\nP=bin\r\n");
  TOrkestelIniC noServer;
  EXPECT_FALSE(noServer.ReadClientSettings());
  EXPECT_EQ(noServer.ErrorText, "E;000016");
  EXPECT_TRUE(noServer.ServerList.IsEmpty());
  EXPECT_EQ(noServer.WorkDLLPaths->Count(), 0);
  EXPECT_EQ(noServer.ClientPath, Client());

  // With the key present but no client path the read fails while ErrorText stays empty, so a
  // caller has to look at the result and not at ErrorText alone.
  registry_.WriteOrkestelKey("", Server());
  TOrkestelIniC noClient;
  EXPECT_FALSE(noClient.ReadClientSettings());
  EXPECT_EQ(noClient.ErrorText, "");
  EXPECT_EQ(noClient.ClientPath, "");

  // Emptying the registry file removes the key itself, which is the case reported as E;000015 by
  // client and server alike.
  folder_.Write("registry.ini", "");
  TOrkestelIniC noKey;
  TOrkestelIniS noKeyServer;
  EXPECT_EQ(noKey.ErrorText, "E;000015");
  EXPECT_EQ(noKeyServer.ErrorText, "E;000015");
  EXPECT_FALSE(noKeyServer.ReadServerSettings());
  // Without the key the type is "0"; with a key that lacks the value it is "", as the first test
  // shows. Both lead to the user "Default".
  EXPECT_EQ(noKey.ProfileType, "0");
  EXPECT_EQ(noKey.ProfileUser, "Default");
  EXPECT_EQ(noKey.UICodePage, "936");
  EXPECT_EQ(noKey.DBCodePage, "936");
  EXPECT_TRUE(noKeyServer.ConnectionTable.IsEmpty());
}

TEST_F(Installation, PerUserProfileAndItsFallback) {
  registry_.WriteOrkestelKey(Client(), Server(), "1");
  // The profile folder uses at most 31 characters of the user name, so the test has to cut it the
  // same way to find the folder.
  const std::string user = xkv::GetUserName().substr(0, 31);
  WriteClientIni("[Client Components]\r\nLangType=SHARED\r\n");
  TOrkestelIniC shared;
  EXPECT_EQ(shared.ProfileType, "1");
  EXPECT_EQ(shared.ProfileUser, user);
  EXPECT_EQ(shared.IniFolder, Client());  // no file of the user's own: the installation's
  EXPECT_EQ(shared.LangType, "SHARED");

  WriteClientIni("[Client Components]\r\nLangType=MINE\r\n", "Profile/" + user + "/");
  TOrkestelIniC own;
  EXPECT_EQ(own.IniFolder, Client() + "Profile/" + user + "/");
  EXPECT_EQ(own.IniFileName, own.IniFolder + "OrkestelC.ini");
  EXPECT_EQ(own.LangType, "MINE");
  EXPECT_EQ(own.WorkDLLPaths->Get(0), Client() + "C_PKG/");  // still below the client folder

  // The user's own file is still on disk here; type "0" alone makes the reading go back to the
  // shared one.
  registry_.WriteOrkestelKey(Client(), Server(), "0");
  TOrkestelIniC perInstallation;
  EXPECT_EQ(perInstallation.ProfileUser, "Default");
  EXPECT_EQ(perInstallation.LangType, "SHARED");
}

// One reading serves every caller while nothing changes; each change on disk gives a new reading.
TEST_F(Installation, SharedClientSettingsAreReadAnewOnlyAfterAChange) {
  const std::string user = xkv::GetUserName().substr(0, 31);
  WriteClientIni("[Client Components]\r\nLangType=FIRST\r\n");
  // The steps build on each other and must keep their order: the second expects SECOND because the
  // first wrote it and no user file exists yet, and the last returns to SECOND once the user's
  // file is gone.
  const struct {
    const char* step;
    std::function<void()> change;
    AnsiString langType, profileType;
  } steps[] = {
      {"client file rewritten", [&] { WriteClientIni("[Client Components]\r\nLangType=SECOND\r\n"); }, "SECOND", ""},
      {"per-user profile in the registry", [&] { registry_.WriteOrkestelKey(Client(), Server(), "1"); }, "SECOND", "1"},
      {"the user's own file written",
       [&] { WriteClientIni("[Client Components]\r\nLangType=MINE\r\n", "Profile/" + user + "/"); }, "MINE", "1"},
      {"the user's own file removed",
       [&] { std::remove((Client() + "Profile/" + user + "/OrkestelC.ini").c_str()); }, "SECOND", "1"},
  };
  std::shared_ptr<const TOrkestelIniC> before = ClientSettings();
  EXPECT_EQ(before->LangType, "FIRST");
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Compares pointers, not contents: without a change the same object has to come back.
    EXPECT_EQ(ClientSettings(), before);
    s.change();
    std::shared_ptr<const TOrkestelIniC> after = ClientSettings();
    // The old object is still held by "before", so the new one cannot lie at the same address and
    // pass for it.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->LangType, s.langType);
    EXPECT_EQ(after->ProfileType, s.profileType);
    before = after;
  }
}

// In these rows DBMode follows the UI and DB pages: 950 over 936 gives 2, 936 over 950 gives 1,
// equal pages or a UI page of 437 give 0. UIMode is 2 for a UI page of 950, and 4 for 936 on a 950
// system. A system page of 1252 is reported as 437.
TEST_F(Installation, ModesFollowTheCodePages) {
  struct Case {
    xkv::UINT acp;
    const char* ini;
    const char *system, *ui;
    int uiMode, dbMode;
  } cases[] = {
      {936, "", "936", "936", 0, 0},
      {950, "", "950", "950", 2, 2},
      {1252, "", "437", "437", 0, 0},
      {437, "DBCodePage=950\r\n", "437", "437", 0, 0},
      {950, "UICodePage=936\r\nDBCodePage=950\r\n", "950", "936", 4, 1},
      {936, "UICodePage=936\r\nDBCodePage=950\r\n", "936", "936", 0, 1},
      {936, "UICodePage=950\r\nDBCodePage=950\r\n", "936", "950", 2, 0},
      {950, "UICodePage=437\r\n", "950", "437", 0, 0},
  };
  for (const Case& c : cases) {
    // The code page has to be set before the objects are constructed; the fixture puts the old one
    // back.
    xkv::SetACP(c.acp);
    WriteClientIni(std::string("[CodePage]\r\n") + c.ini);
    WriteServerIni(std::string("[CodePage]\r\n") + c.ini);
    TOrkestelIniC client;
    TOrkestelIniS server;
    // Runs the same four checks on the client and the server object, which must agree. The list
    // needs tuples of one type, so the fields must have the same types in both classes.
    for (auto [system, ui, uiMode, dbMode] :
         {std::tuple{client.SystemCodePage, client.UICodePage, client.UIMode, client.DBMode},
          std::tuple{server.SystemCodePage, server.UICodePage, server.UIMode, server.DBMode}}) {
      EXPECT_EQ(system, c.system) << c.acp << " " << c.ini;
      EXPECT_EQ(ui, c.ui) << c.acp << " " << c.ini;
      EXPECT_EQ(uiMode, c.uiMode) << c.acp << " " << c.ini;
      EXPECT_EQ(dbMode, c.dbMode) << c.acp << " " << c.ini;
    }
  }
}

TEST_F(Installation, ServerSettingsFillTheConnectionTable) {
  WriteServerIni("[ProductVersion]\r\nVersion=8.1\r\n"
                 "[DBE Setting]\r\nMainAlias=Demo\r\nXXXXXX=" + EncodeSqlPassword("s3cret") +
                 "\r\nMainDBType=oracle\r\nMainServerName=dbhost\r\nMainCommandTimeOut=60\r\n"
                 "TempPassword=" + EncodeSqlPassword("") + "\r\nEctPassword=" + EncodeSqlPassword("x") +
                 "\r\nSystemControlAddress=  \r\nOtherSystemControlAddress=other:1\r\n"
                 "[DBPasswordCtrl]\r\nComputerName=  pwhost  \r\nSupportCallBack=TRUE\r\n"
                 "[WorkDLLPath]\r\nS=mods\r\n");
  TOrkestelIniS ini;
  EXPECT_TRUE(ini.ReadServerSettings());
  EXPECT_EQ(ini.ServerPath, Server());
  EXPECT_EQ(ini.Version, "8.1");
  // Each row is one connection: 0 the main one, 1 the temporary one, 2 the password host and 3
  // EDIDATA. Column 2 holds the decoded password in rows 0 and 1.
  const xkv::Variant& t = ini.ConnectionTable;
  EXPECT_EQ(t.At({0, 0}).AsString(), "Demo");
  EXPECT_EQ(t.At({0, 1}).AsString(), "sa");
  EXPECT_EQ(t.At({0, 2}).AsString(), "s3cret");
  EXPECT_EQ(t.At({0, 6}).AsInteger(), 300);
  EXPECT_EQ(t.At({0, 7}).AsInteger(), 60);
  EXPECT_EQ(t.At({1, 0}).AsString(), "VantorTemp");
  EXPECT_EQ(t.At({1, 2}).AsString(), "");
  EXPECT_EQ(t.At({1, 3}).AsString(), "PARADOX");
  EXPECT_EQ(t.At({1, 5}).AsString(), "PostgreSQL");
  EXPECT_EQ(t.At({2, 0}).AsString(), "pwhost");
  EXPECT_EQ(t.At({2, 1}).AsInteger(), 211);
  EXPECT_EQ(t.At({2, 2}).AsInteger(), 1024);
  EXPECT_EQ(t.At({2, 3}).AsString(), "Chinese_Taiwan_Stroke_BIN");
  EXPECT_EQ(t.At({3, 0}).AsString(), "EDIDATA");
  EXPECT_EQ(t.At({3, 2}).AsString(), EncodeSqlPassword("x"));  // kept as stored
  // Cells that a row does not use stay Empty rather than "" or 0.
  EXPECT_TRUE(t.At({2, 4}).IsEmpty());
  EXPECT_TRUE(t.At({3, 7}).IsEmpty());
  // "oracle" in small letters gives 1; the tests below get 0 for the default MSSQL and 2 for
  // "Db2".
  EXPECT_EQ(ini.DBKind, 1);
  EXPECT_TRUE(ini.SupportCallBack);
#if XKV_EDITION >= 9
  // The address in the file is blank, so the main server name stands in for it; the other address
  // is given and kept.
  EXPECT_EQ(ini.SystemControlAddress, "dbhost");
  EXPECT_EQ(ini.OtherSystemControlAddress, "other:1");
#endif
  EXPECT_EQ(Lines(*ini.WorkDLLPaths), (std::vector<AnsiString>{Server() + "mods/"}));
}

TEST_F(Installation, ServerDefaultsAndAMissingServerPath) {
  TOrkestelIniS defaults;
  EXPECT_EQ(defaults.ConnectionTable.At({0, 0}).AsString(), "Vantor");
  EXPECT_EQ(defaults.ConnectionTable.At({0, 3}).AsString(), "MSSQL");
  EXPECT_EQ(defaults.DBKind, 0);
  EXPECT_EQ(Lines(*defaults.WorkDLLPaths), (std::vector<AnsiString>{Server() + "S_PKG/"}));

  WriteServerIni("[DBE Setting]\r\nMainDBType=Db2\r\n");
  EXPECT_EQ(TOrkestelIniS().DBKind, 2);

  // Unlike a missing client path, a missing server path does not fail the read: the file name
  // stays without a folder and the defaults apply.
  registry_.WriteOrkestelKey(Client());
  TOrkestelIniS noPath;
  EXPECT_TRUE(noPath.ReadServerSettings());
  EXPECT_EQ(noPath.ServerPath, "");
  EXPECT_EQ(noPath.IniFileName, "OrkestelS.ini");
  EXPECT_EQ(noPath.ConnectionTable.At({0, 3}).AsString(), "MSSQL");
}

// A leading backslash counts as relative and is dropped, while a leading slash or a drive keeps
// the path. A lone "/" is the exception and gives the base folder, as the empty path does.
TEST(MakeAbsolutePath, RelativeRootedAndDrivePaths) {
  struct Case {
    const char *path, *expected;
  } cases[] = {
      {"bin/", "/inst/bin/"},   {"\\bin/", "/inst/bin/"}, {"/opt/bin/", "/opt/bin/"},
      {"D:\\bin/", "D:\\bin/"}, {"/", "/inst/"},          {"", "/inst/"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeAbsolutePath(c.path, "/inst/"), c.expected) << c.path;
}
