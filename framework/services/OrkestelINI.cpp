// Reading of the registry key and the client and server settings files.
#include "framework/services/OrkestelINI.h"

#include <cctype>
#include <mutex>

#include "framework/services/TarvelU.h"
#include "framework/services/libStrs.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"

namespace vorn {

using namespace xkv;

// Builds client and server settings objects from a registry key under HKEY_LOCAL_MACHINE and an
// ini file in the folder that key names. Both readings run from the constructors and follow one
// path: set defaults, open the key, choose between the per-user and the common ini file, then read
// the values and derive the modes from the code pages. ClientSettings shares one client object
// among its callers and builds a new one when the sources it was read from have changed. The
// server object has no such cache here.
XKV_DEFINE_CLASS(TOrkestelIniC, TObject)
XKV_DEFINE_CLASS(TOrkestelIniS, TObject)

namespace {

// The user part of a per-user settings folder is at most this long (the system's user-name limit).
constexpr size_t kMaxUserNameLength = 31;

AnsiString SystemCodePageText() {
  UINT acp = GetACP();
  // A system page other than these two is reported as "437", so later comparisons with "936" and
  // "950" simply fail for it.
  return acp == CP_GBK || acp == CP_BIG5 ? IntToStr(acp) : AnsiString("437");
}

// The conversion modes of the program texts (UI) and the database texts (DB).
Byte UIModeOf(const AnsiString& ui, const AnsiString& system) {
  // A UI page of 950 gives 2 whatever the system page is; 936 gives 4 only on a 950 system, and
  // other pairs give 0.
  if (ui == "950") return 2;
  return ui == "936" && system == "950" ? 4 : 0;
}

Byte DBModeOf(const AnsiString& ui, const AnsiString& db) {
  // Only a mixed pair needs a mode: UI 950 with DB 936 gives 2, UI 936 with DB 950 gives 1, and
  // equal pages give 0.
  if (ui == "950" && db == "936") return 2;
  return ui == "936" && db == "950" ? 1 : 0;
}

// Case is ignored, so "yes" and "True" both count; any other text, the empty one included, is
// false.
bool IsTrueText(const AnsiString& s) {
  for (const char* t : {"1", "Y", "YES", "TRUE"})
    if (SameText(s, t)) return true;
  return false;
}

// A number of the section [Security]; the default when it is missing, no number or out of range.
Int64 ReadBound(TIniFile& ini, const char* name, Int64 fallback, Int64 low, Int64 high) {
  Int64 value = 0;
  // A value outside the range is replaced by the default, not moved to the nearest bound:
  // MaxReplyBytes=100 is below 4096 and yields the default. The range is tested only after the
  // text has parsed.
  if (!TryStrToInt64(Trim(ini.ReadString("Security", name, "")), value) || value < low || value > high) return fallback;
  return value;
}

// On success reg stays open on the key, so the callers read its values by name directly.
bool OpenInstallationKey(TRegistry& reg) {
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  return reg.OpenKeyReadOnly(kOrkestelRegistryKey);
}

// The settings file in use: in the user's own folder below base when the profile type asks for one and
// the file is there, else in base itself. The per-user file looked for goes to profileFileName when
// given.
void ChooseSettingsFile(const AnsiString& base, const AnsiString& profileType, const char* name, AnsiString& folder,
                        AnsiString& fileName, AnsiString& profileUser, AnsiString* profileFileName = nullptr) {
  folder = base;
  // An empty type and "0" both mean that no per-user folder is looked for.
  if (!profileType.empty() && profileType != "0") {
    // profileUser keeps the user's name even if the search below falls back to the common file.
    profileUser = GetUserName().substr(0, kMaxUserNameLength);
    folder = base + "Profile" + PathDelim + profileUser + PathDelim;
    // Recorded before the existence test, so that StillHolds can notice a per-user file that
    // appears later.
    if (profileFileName) *profileFileName = folder + name;
  }
  fileName = folder + name;
  // The fallback does not check that the common file exists; its name is returned either way.
  if (!FileExists(fileName)) {
    folder = base;
    fileName = base + name;
  }
}

// The folders of section WorkDLLPath made absolute against base, or base + fallback when the section
// is empty.
void ReadWorkDLLPaths(const TIniFile& ini, const AnsiString& base, const char* fallback, TStringList& paths) {
  ini.ReadSectionValues("WorkDLLPath", &paths);
  // Each "name=value" line is replaced by its bare folder. The delimiter is added first, so
  // callers can append a file name to the result.
  for (int i = 0; i < paths.Count(); ++i)
    paths.Put(i, MakeAbsolutePath(IncludeTrailingPathDelimiter(paths.ValueFromIndex(i)), base));
  if (paths.Count() == 0) paths.Add(base + fallback);
}

}  // namespace

// Paths with a drive letter, or with more than one character and a leading PathDelim, come back
// unchanged; the rest is put below Base. Base is joined as it stands, so it must already end with
// a delimiter.
AnsiString MakeAbsolutePath(const AnsiString& Path, const AnsiString& Base) {
  bool hasDrive = Path.size() >= 2 && Path[1] == ':' && std::isalpha(static_cast<unsigned char>(Path[0]));
  bool rooted = Path.size() > 1 && Path[0] == PathDelim;
  if (hasDrive || rooted) return Path;
  // Drops a leading separator that does not make the path absolute, so that it is not doubled
  // after Base; a lone PathDelim gives Base itself.
  if (!Path.empty() && (Path[0] == '\\' || Path[0] == PathDelim)) return Base + Path.substr(1);
  return Base + Path;
}

// ======================================================================== client settings

TOrkestelIniC::TOrkestelIniC() : WorkDLLPaths(std::make_unique<TStringList>()) { ReadClientSettings(); }

bool TOrkestelIniC::ReadClientSettings() {
  // The fields from here to the modes get their defaults before anything can fail, because the
  // early returns below leave the object in this state.
  ErrorText.clear();
  ClientPath.clear();
  IniFolder.clear();
  IniFileName.clear();
  ProfileType = '0';
  ProfileUser = "Default";
  DBCodePage = "936";
  SystemCodePage = SystemCodePageText();
  UICodePage = SystemCodePage;
  SupportCallBack = false;
  ServerKey.clear();
  MaxReplyBytes = xkv::kDefaultMaxReplyBytes;
  MaxReplyValues = xkv::kDefaultMaxReplyValues;
  ServerList = Unassigned;
  WorkDLLPaths->Clear();
  UIMode = UIModeOf(UICodePage, SystemCodePage);
  DBMode = DBModeOf(UICodePage, DBCodePage);

  IniSource.reset();
  ProfileIniFileName.clear();
  // Taken before the key is read: if the registry changes in between, the stored text is the older
  // one, and the next StillHolds check asks for a new reading.
  RegistrySource = RegistryContent();
  TRegistry reg;
  if (!OpenInstallationKey(reg)) {
    ErrorText = kErrorNoRegistryKey;
    return false;
  }
  ClientPath = reg.ReadString("ClientPath");
  ProfileType = reg.ReadString("ProfileType");
  // This exit returns false with ErrorText still empty, unlike the other two failures.
  if (ClientPath.empty()) return false;
  ClientPath = IncludeTrailingPathDelimiter(ClientPath);
  ChooseSettingsFile(ClientPath, ProfileType, "OrkestelC.ini", IniFolder, IniFileName, ProfileUser,
                     &ProfileIniFileName);

  TIniFile ini(IniFileName);
  // Kept for StillHolds, which compares it with the file's content at that time.
  IniSource = ini.Content();
  LangType = ini.ReadString("Client Components", "LangType", "ENG");
  Version = ini.ReadString("ProductVersion", "Version", "");
  CreateGifBeforeSendYQ = ini.ReadString("UserDefine", "CreateGifBeforeSendYQ", "Y");
  UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  SupportCallBack = IsTrueText(ini.ReadString("Server Information", "SupportCallBack", "0"));
  ServerKey = ini.ReadString("Security", "Key", "");
  MaxReplyBytes = static_cast<std::uint32_t>(
      ReadBound(ini, "MaxReplyBytes", xkv::kDefaultMaxReplyBytes, 4096, xkv::kMaxFrameBytes));
  MaxReplyValues = static_cast<std::uint64_t>(
      ReadBound(ini, "MaxReplyValues", static_cast<Int64>(xkv::kDefaultMaxReplyValues), 1000, 1000000000));
  TaskMessageSettings = {ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1"),
                         ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1"),
                         ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1"),
                         ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0")};
  // Derived a second time because the file may have changed both pages since the defaults were
  // set.
  UIMode = UIModeOf(UICodePage, SystemCodePage);
  DBMode = DBModeOf(UICodePage, DBCodePage);

  AnsiString hosts = Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
  // One closing separator is dropped so that it does not count as a further, empty host: "a;b;"
  // becomes "a;b" and gives two columns. A list of just ";" ends up empty and fails below.
  if (!hosts.empty() && hosts.back() == ';') hosts.pop_back();
  if (hosts.empty()) {
    ErrorText = kErrorNoServer;
    return false;
  }
  const int port = ini.ReadInteger("Server Information", "ServerPort", 211);
  const int count = CountFields(hosts, ";");
  // Row 0 holds the host names and row 1 the port, with one column per host; all hosts share the
  // single ServerPort.
  ServerList = VarArrayCreate({{0, 1}, {0, count - 1}});
  for (int i = 0; i < count; ++i) {
    // GetToken counts from 1, the array columns from 0.
    ServerList.At({0, i}) = GetToken(hosts, ";", i + 1);
    ServerList.At({1, i}) = port;
  }

  // Reached only with a usable server list; on the earlier exits WorkDLLPaths stays empty.
  ReadWorkDLLPaths(ini, ClientPath, "C_PKG/", *WorkDLLPaths);
  return true;
}

namespace {

// Whether the files a reading was made from are unchanged, the per-user file is still there or still
// missing, and the system's code page is the same.
bool StillHolds(const TOrkestelIniC& settings) {
  // Each test compares a fresh reading with what the object stored, so a new source of settings
  // must be stored by ReadClientSettings and compared here as well.
  if (RegistryContent() != settings.RegistrySource || SystemCodePageText() != settings.SystemCodePage) return false;
  if (!settings.IniFileName.empty() && TIniFile(settings.IniFileName).Content() != settings.IniSource) return false;
  const AnsiString& profileFile = settings.ProfileIniFileName;
  // The two sides differ when the per-user file has appeared while the common one was in use, or
  // has gone while it was itself in use.
  return profileFile.empty() || FileExists(profileFile) == (settings.IniFileName == profileFile);
}

}  // namespace

std::shared_ptr<const TOrkestelIniC> ClientSettings() {
  static std::mutex mutex;
  static std::shared_ptr<const TOrkestelIniC> current;
  // Held during the check and the reading, so concurrent callers wait and then share one result.
  std::lock_guard<std::mutex> lock(mutex);
  // A new object replaces the old one instead of being read into it, so callers still holding the
  // earlier pointer keep an unchanged set of values.
  if (!current || !StillHolds(*current)) current = std::make_shared<const TOrkestelIniC>();
  return current;
}

// ======================================================================== server settings

namespace {

// One cell of the connection table and the key that fills it.
struct TConnectionCell {
  int row, column;
  const char* section;
  const char* key;
  // Decides how the cell is read and which of the two defaults below applies; Integer cells leave
  // text null, and ReadConnectionCell does not touch it for them.
  enum Kind { Text, Trimmed, Integer, Password } kind;
  const char* text;  // default of Text, Trimmed and Password cells
  int number;        // default of Integer cells
};

// Rows must stay within 0 to 3 and columns within 0 to 7, the bounds ReadServerSettings gives the
// table. Positions not listed, such as row 2 from column 4 on, are not filled.
const TConnectionCell kConnectionCells[] = {
    {0, 0, "DBE Setting", "MainAlias", TConnectionCell::Text, "Vantor", 0},
    {0, 1, "DBE Setting", "MainUserName", TConnectionCell::Text, "sa", 0},
    {0, 2, "DBE Setting", "XXXXXX", TConnectionCell::Password, "", 0},
    {0, 3, "DBE Setting", "MainDBType", TConnectionCell::Text, "MSSQL", 0},
    {0, 4, "DBE Setting", "MainDBName", TConnectionCell::Text, "", 0},
    {0, 5, "DBE Setting", "MainServerName", TConnectionCell::Text, "", 0},
    {0, 6, "DBE Setting", "MainConnectionTimeOut", TConnectionCell::Integer, nullptr, 300},
    {0, 7, "DBE Setting", "MainCommandTimeOut", TConnectionCell::Integer, nullptr, 3000},
    {1, 0, "DBE Setting", "TempAlias", TConnectionCell::Text, "VantorTemp", 0},
    {1, 1, "DBE Setting", "TempUserName", TConnectionCell::Text, "sa", 0},
    {1, 2, "DBE Setting", "TempPassword", TConnectionCell::Password, "", 0},
    {1, 3, "DBE Setting", "TempDBType", TConnectionCell::Text, "PARADOX", 0},
    {1, 4, "DBE Setting", "TempDBName", TConnectionCell::Text, "", 0},
    {1, 5, "DBE Setting", "TempDriverName", TConnectionCell::Text, "PostgreSQL", 0},
    {1, 6, "DBE Setting", "TempConnectionTimeOut", TConnectionCell::Integer, nullptr, 300},
    {1, 7, "DBE Setting", "TempCommandTimeOut", TConnectionCell::Integer, nullptr, 3000},
    {2, 0, "DBPasswordCtrl", "ComputerName", TConnectionCell::Trimmed, "", 0},
    {2, 1, "DBPasswordCtrl", "ServerPort", TConnectionCell::Integer, nullptr, 211},
    {2, 2, "DBPasswordCtrl", "ClientSocketPort", TConnectionCell::Integer, nullptr, 1024},
    {2, 3, "DBE Setting", "DataBaseCodeOrder", TConnectionCell::Text, "Chinese_Taiwan_Stroke_BIN", 0},
    {3, 0, "DBE Setting", "EctAlias", TConnectionCell::Text, "EDIDATA", 0},
    {3, 1, "DBE Setting", "EctUserName", TConnectionCell::Text, "sa", 0},
    {3, 2, "DBE Setting", "EctPassword", TConnectionCell::Text, "", 0},
};

Variant ReadConnectionCell(const TIniFile& ini, const TConnectionCell& c) {
  switch (c.kind) {
    case TConnectionCell::Integer: return ini.ReadInteger(c.section, c.key, c.number);
    case TConnectionCell::Trimmed: return Trim(ini.ReadString(c.section, c.key, c.text));
    case TConnectionCell::Password: return DecodeSqlPassword(ini.ReadString(c.section, c.key, c.text));
    default: return ini.ReadString(c.section, c.key, c.text);
  }
}

#if XKV_EDITION >= 9
// The address of a key, or the main server's name when the key is empty.
AnsiString ControlAddress(const TIniFile& ini, const char* key, const Variant& table) {
  AnsiString address = ini.ReadString("DBE Setting", key, "");
  // Blanks alone count as empty, but a filled address is returned untrimmed. Cell {0, 5} is
  // MainServerName, so the table must be filled before this is called.
  return Trim(address).empty() ? table.At({0, 5}).AsString() : address;
}
#endif

}  // namespace

TOrkestelIniS::TOrkestelIniS() : WorkDLLPaths(std::make_unique<TStringList>()) { ReadServerSettings(); }

bool TOrkestelIniS::ReadServerSettings() {
  // Defaults come first for the same reason as in ReadClientSettings: a missing registry key
  // returns early and leaves them in place.
  ErrorText.clear();
  ServerPath.clear();
  IniFolder.clear();
  IniFileName.clear();
  ProfileType = '0';
  ProfileUser = "Default";
  DBCodePage = "936";
  SystemCodePage = SystemCodePageText();
  UICodePage = SystemCodePage;
  SupportCallBack = false;
  ConnectionTable = Unassigned;
  DBKind = 0;
  WorkDLLPaths->Clear();
  UIMode = UIModeOf(UICodePage, SystemCodePage);
  DBMode = DBModeOf(UICodePage, DBCodePage);

  TRegistry reg;
  if (!OpenInstallationKey(reg)) {
    ErrorText = kErrorNoRegistryKey;
    return false;
  }
  ServerPath = reg.ReadString("ServerPath");
  ProfileType = reg.ReadString("ProfileType");
  // An empty path is left empty, since a delimiter added to it would turn it into a root folder.
  if (!ServerPath.empty()) ServerPath = IncludeTrailingPathDelimiter(ServerPath);
  ChooseSettingsFile(ServerPath, ProfileType, "OrkestelS.ini", IniFolder, IniFileName, ProfileUser);

  // Without a server folder the name is relative: it names no file of the installation, so the
  // defaults hold rather than a file of whatever the current folder is.
  TIniFile ini(ServerPath.empty() ? AnsiString() : IniFileName);
  Version = ini.ReadString("ProductVersion", "Version", "");
  UICodePage = ini.ReadString("CodePage", "UICodePage", SystemCodePage);
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  UIMode = UIModeOf(UICodePage, SystemCodePage);
  DBMode = DBModeOf(UICodePage, DBCodePage);

  ConnectionTable = VarArrayCreate({{0, 3}, {0, 7}});
  // Must run before the control addresses and DBKind are worked out, as both read cells of this
  // table.
  for (const TConnectionCell& c : kConnectionCells) ConnectionTable.At({c.row, c.column}) = ReadConnectionCell(ini, c);
  SupportCallBack = IsTrueText(ini.ReadString("DBPasswordCtrl", "SupportCallBack", "0"));
#if XKV_EDITION >= 9
  SystemControlAddress = ControlAddress(ini, "SystemControlAddress", ConnectionTable);
  OtherSystemControlAddress = ControlAddress(ini, "OtherSystemControlAddress", ConnectionTable);
#endif
  AnsiString dbType = ConnectionTable.At({0, 3}).AsString();
  // The comparison ignores case, so "oracle" gives 1 and "db2" gives 2; everything else, including
  // the default "MSSQL", gives 0.
  DBKind = SameText(dbType, "ORACLE") ? 1 : SameText(dbType, "DB2") ? 2 : 0;

  ReadWorkDLLPaths(ini, ServerPath, "S_PKG/", *WorkDLLPaths);
  return true;
}

}  // namespace vorn
