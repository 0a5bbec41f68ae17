// Password scrambling, exception reports and the tool alert log.
#include "framework/services/TarvelU.h"

#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace vorn {

using namespace xkv;

namespace {

// Stands for an empty password in the stored form (36 characters).
constexpr char kEmptyPasswordMarker[] = "5C0A7E1D-2B4F-4E8A-9D3C-6F1B0A2E7D45";
// What a malformed stored form decodes to (21 characters).
constexpr char kMalformedMarker[] = "<INVALID-SQLPASSWORD>";
static_assert(sizeof kEmptyPasswordMarker - 1 == 36 && sizeof kMalformedMarker - 1 == 21);

// Used when neither the installation nor the system names a folder.
constexpr char kLastResortFolder[] = "/tmp";
constexpr size_t kMaxTempPathLength = 255;

Byte RotateRight(Byte b, unsigned n) { return n ? static_cast<Byte>(b >> n | b << (8 - n)) : b; }
Byte RotateLeft(Byte b, unsigned n) { return n ? static_cast<Byte>(b << n | b >> (8 - n)) : b; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

AnsiString EncodeSqlPassword(const AnsiString& Plain) {
  static const char hex[] = "0123456789abcdef";
  const AnsiString& text = Plain.empty() ? AnsiString(kEmptyPasswordMarker) : Plain;
  AnsiString out;
  for (size_t i = 0; i < text.size(); ++i) {
    Byte b = RotateRight(static_cast<Byte>(text[i]), (i + 1) % 8);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

AnsiString DecodeSqlPassword(const AnsiString& Encoded) {
  AnsiString out;
  for (size_t i = 0; i + 1 < Encoded.size(); i += 2) {
    int high = HexDigit(Encoded[i]), low = HexDigit(Encoded[i + 1]);
    if (high < 0 || low < 0) {
      // The report names the position only: the stored text must not reach the log.
      EConvertError error("A stored database password is malformed at pair " + IntToStr(i / 2 + 1));
      LogException(&error, EncodeSqlPassword("DecodeSQLSa"), "解析 Sa 时发生错误!");
      return kMalformedMarker;
    }
    out += static_cast<char>(RotateLeft(static_cast<Byte>(high << 4 | low), (i / 2 + 1) % 8));
  }
  return out == kEmptyPasswordMarker ? AnsiString() : out;
}

const AnsiString& MalformedSqlPasswordMarker() {
  static const AnsiString marker = kMalformedMarker;
  return marker;
}

void LogException(const Exception* E, const AnsiString& Title, const AnsiString& Message) {
  const AnsiString dashes(34, '-');
  WriteToolAlert(dashes + VarIIf(!Trim(Title).empty(), " on " + Title + " ", "").AsString() + dashes);
  if (E) {
    WriteToolAlert("讯息信息:");
    int count = 1;
    if (auto* db = dynamic_cast<const EDBEngineError*>(E)) {
      count = db->ErrorCount();
      for (int i = 0; i < count; ++i)
        WriteToolAlert(Format("EDBEngineError Error %.2d: Code: %d, Message: %s",
                              {i + 1, db->Errors(i).ErrorCode, db->Errors(i).Message}));
    } else if (auto* os = dynamic_cast<const EOSError*>(E)) {
      WriteToolAlert(Format("EWin32Error Error %.2d: Code: %d, Message: %s", {1, os->ErrorCode, os->Message()}));
    } else if (auto* io = dynamic_cast<const EInOutError*>(E)) {
      WriteToolAlert(Format("EInOutError Error %.2d: Code: %d, Message: %s", {1, io->ErrorCode, io->Message()}));
    } else {
      WriteToolAlert(Format("Exception is %s\r\nMessage %.2d: ", {E->ClassName(), 1}) + E->Message());
    }
    WriteToolAlert(Format("ErrorMessage Count: %d", {count}));
  }
  if (!Trim(Message).empty()) WriteToolAlert("Programer Message: " + Message);
}

bool WriteToolAlert(const AnsiString& Line) {
  try {
    AnsiString base = GetInstallOrTempPath();
    if (base.empty()) base = ExecutableDir();
    AnsiString folder = IncludeTrailingPathDelimiter(base) + "Log";
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) return false;
    const TDateTime now = Now();
    AnsiString file = folder + PathDelim + "Alert_Tarvel_" + FormatDateTime("YYYYMMDD", now) + ".log";
    const AnsiString stamp = DateTimeToStr(now);
    return AppendTextLine(file, "[" + stamp + "] " + Line);
  } catch (const Exception&) {
    // The log is where errors end up: a folder or registry failure here can only be answered by false.
    return false;
  }
}

AnsiString GetInstallOrTempPath() {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kOrkestelRegistryKey)) {
      AnsiString path = reg.ReadString("ClientPath");
      if (path.empty()) path = reg.ReadString("ServerPath");
      if (!path.empty()) return path;
    }
    AnsiString temp = GetTempPath();
    if (!temp.empty() && temp.size() <= kMaxTempPathLength) return temp;
  } catch (const ERegistryException&) {
    // A folder value of the wrong type counts as no folder: the last resort below.
  }
  return kLastResortFolder;
}

}  // namespace vorn
