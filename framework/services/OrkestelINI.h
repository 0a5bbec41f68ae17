// The installation settings: the registry key naming the client and server folders, the client
// settings file OrkestelC.ini and the server settings file OrkestelS.ini (one per installation or one
// per user), the conversion modes of their code pages, the servers and the work-library folders.
// Each object reads everything when it is created; ClientSettings shares one reading while the files
// stay unchanged. Nothing here writes the registry or the files.
#pragma once

#include <memory>

#include "platform/classes/Object.h"
#include "platform/classes/StringList.h"
#include "platform/db/SocketConnection.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Byte;
using xkv::Variant;

// Read failures as message type and code.
inline constexpr char kErrorNoRegistryKey[] = "E;000015";
inline constexpr char kErrorNoServer[] = "E;000016";

// Path itself when it is absolute (it has a drive, or it starts with the delimiter and names a folder);
// Base + Path without its first character when it starts with "\" or is the delimiter alone; else
// Base + Path.
AnsiString MakeAbsolutePath(const AnsiString& Path, const AnsiString& Base);

struct TTaskMessageSettings {
  AnsiString AutoCheckNewMsg;
  AnsiString CheckInterval;
  AnsiString PopupMsg;
  AnsiString LoginCheck;
};

class TOrkestelIniC : public xkv::TObject {
  XKV_CLASS(TOrkestelIniC, xkv::TObject)
public:
  TOrkestelIniC();
  // True when the registry key exists, ClientPath is set and a server is configured.
  bool ReadClientSettings();

  AnsiString ClientPath;      // with a trailing delimiter
  AnsiString IniFolder;       // folder of the settings file in use
  AnsiString ProfileType;     // "" or "0": one file per installation; else one per user
  AnsiString ProfileUser;     // the user of the per-user folder, else "Default"
  AnsiString UICodePage;      // "936", "950" or "437"
  AnsiString DBCodePage;
  AnsiString SystemCodePage;  // the system's code page, "437" unless 936 or 950
  Byte UIMode = 0;
  Byte DBMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  Variant ServerList;         // [0..1, 0..n]: [0, i] host, [1, i] port
  AnsiString ServerKey;       // [Security] Key: the installation's key that socket servers ask for
  // [Security] MaxReplyBytes and MaxReplyValues: what one reply of a socket server may make the
  // client take (a value that is no number or out of range keeps the default).
  std::uint32_t MaxReplyBytes = xkv::kDefaultMaxReplyBytes;
  std::uint64_t MaxReplyValues = xkv::kDefaultMaxReplyValues;
  AnsiString ErrorText;       // kErrorNoRegistryKey, kErrorNoServer or empty
  AnsiString LangType;
  std::unique_ptr<xkv::TStringList> WorkDLLPaths;
  AnsiString Version;
  AnsiString CreateGifBeforeSendYQ;
  TTaskMessageSettings TaskMessageSettings;
  // What the reading was made from: the kept content of the registry file and of the settings file,
  // taken before they were read, and the per-user settings file looked for ('' when none was).
  std::shared_ptr<const void> RegistrySource;
  std::shared_ptr<const void> IniSource;
  AnsiString ProfileIniFileName;
};

// The client settings as they are now, shared by every caller: read once, and read anew only when the
// registry file or the settings file changed on disk (or the per-user file came or went), so that what
// is looked up for each text or record costs no new reading.
std::shared_ptr<const TOrkestelIniC> ClientSettings();

class TOrkestelIniS : public xkv::TObject {
  XKV_CLASS(TOrkestelIniS, xkv::TObject)
public:
  TOrkestelIniS();
  // True when the registry key exists.
  bool ReadServerSettings();

  AnsiString ServerPath;
  AnsiString IniFolder;
  AnsiString ProfileType;
  AnsiString ProfileUser;
  AnsiString UICodePage;
  AnsiString DBCodePage;
  AnsiString SystemCodePage;
  Byte UIMode = 0;
  Byte DBMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  // [0..3, 0..7]: rows main database, temporary database, password-control service, exchange database.
  Variant ConnectionTable;
  AnsiString ErrorText;
  std::unique_ptr<xkv::TStringList> WorkDLLPaths;
  AnsiString Version;
  Byte DBKind = 0;  // 1 ORACLE, 2 DB2, else 0
#if XKV_EDITION >= 9
  AnsiString SystemControlAddress;
  AnsiString OtherSystemControlAddress;
#endif
};

}  // namespace vorn
