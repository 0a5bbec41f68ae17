// DocvaultC.so: the document vault "DocvaultC.VaultClass1" (HKEY_CLASSES_ROOT\DocvaultC.VaultClass1:
// Library = this file, Database = the company database, VaultFolder = the folder of the kept files,
// CopyFolder = the folder of the users' local copies). The table CMSMV of the database lists the
// kept files: document ID and version, the file's name in the vault folder.
//   CheckOut(var [user, mode, document ID, version, ''], var Out): Integer. Mode "R" (read): the
//       kept file of that document and version (the highest version when none is given) is copied
//       into the user's copy folder and Out := [the copy's path]; answers 0. Refusals answer a
//       negative number and leave Out as it was: -1 no such document, -2 its file is not in the
//       vault, -3 an unknown or locked user (or one whose ID cannot name a folder), -4 another mode,
//       -5 the copy could not be written.
//   CopyFolder(user): the user's copy folder, CopyFolder + user ID + "/" ('' for an ID that cannot
//       name a folder).
// Clients open only files inside the user's copy folder; they find it from the registry value
// CopyFolder themselves, so they need not trust the path a checkout answers. Copies are written
// readable and writable by their owner only, never executable.
#include <filesystem>

#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SqlDatabase.h"

namespace {

namespace fs = std::filesystem;
using suite::appserver::TSqlDatabase;
using suite::appserver::TSqlStatement;
using xkv::AnsiString;
using xkv::Variant;
using xkv::VariantArgs;

constexpr const char* kVaultProgId = "DocvaultC.VaultClass1";

enum TCheckOutResult : int {
  coDone = 0,
  coNoDocument = -1,
  coNoFile = -2,
  coBadUser = -3,
  coBadMode = -4,
  coCopyFailed = -5,
};

// A name that stays one entry of its folder: letters, digits and "._-", not "." or "..".
bool IsPlainName(const AnsiString& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Element i of a list as trimmed text; '' when it is missing or no text.
AnsiString Element(const Variant& list, int i) {
  if (!list.IsArray() || list.DimCount() != 1 || list.LowBound(1) + i > list.HighBound(1)) return {};
  const Variant& v = list[list.LowBound(1) + i];
  return v.IsString() ? xkv::Trim(v.AsString()) : AnsiString();
}

class TDocvault : public xkv::TAutoObject {
public:
  TDocvault(AnsiString database, AnsiString vaultFolder, AnsiString copyFolder)
      : database_(std::move(database)),
        vault_(xkv::IncludeTrailingPathDelimiter(vaultFolder)),
        copies_(xkv::IncludeTrailingPathDelimiter(copyFolder)) {
    Method("CheckOut", [this](VariantArgs& a) {
      if (a.size() < 2) throw xkv::EOleException("CheckOut: [user, mode, document, version, ''] and Out", 1, kVaultProgId);
      return Variant(static_cast<int>(CheckOut(a[0], a[1])));
    });
    Method("CopyFolder", [this](VariantArgs& a) { return Variant(CopyFolder(xkv::Trim(xkv::Arg(a, 0).ToStr()))); });
  }

private:
  AnsiString CopyFolder(const AnsiString& user) const { return IsPlainName(user) ? copies_ + user + "/" : AnsiString(); }

  TCheckOutResult CheckOut(const Variant& params, Variant& out) {
    AnsiString user = Element(params, 0), document = Element(params, 2), version = Element(params, 3);
    if (Element(params, 1) != "R") return coBadMode;
    TSqlDatabase db(database_, TSqlDatabase::dmReadOnly);
    if (!IsPlainName(user) || !ActiveUser(db, user)) return coBadUser;
    TSqlStatement st = db.Prepare(
        "SELECT MV004 FROM CMSMV WHERE MV002 = ?1 AND (?2 = '' OR MV003 = ?2) ORDER BY CAST(MV003 AS INTEGER) DESC, MV003 DESC");
    st.BindText(1, document);
    st.BindText(2, version);
    if (document.empty() || !st.Step()) return coNoDocument;
    AnsiString name = xkv::Trim(st.Text(0));
    std::error_code ec;
    if (!IsPlainName(name) || !fs::is_regular_file(fs::path(vault_ + name), ec)) return coNoFile;
    fs::path folder(CopyFolder(user)), copy = folder / name;
    fs::create_directories(folder, ec);
    if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
    if (!ec) fs::remove(copy, ec);   // a fresh file, never written through what stood there
    if (ec || !fs::copy_file(vault_ + name, copy, ec)) return coCopyFailed;
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec) return coCopyFailed;
    out = xkv::VarArrayOf({Variant(AnsiString(copy.string()))});
    return coDone;
  }

  static bool ActiveUser(TSqlDatabase& db, const AnsiString& user) {
    TSqlStatement st = db.Prepare("SELECT 1 FROM ADMMF WHERE MF001 = ? AND MF005 = 'Y'");
    st.BindText(1, user);
    return st.Step();
  }

  AnsiString database_, vault_, copies_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  using suite::appserver::RegisteredPath;
  if (!progId || !xkv::SameText(progId, kVaultProgId)) return nullptr;
  return new TDocvault(RegisteredPath(kVaultProgId, "Database"), RegisteredPath(kVaultProgId, "VaultFolder"),
                       RegisteredPath(kVaultProgId, "CopyFolder"));
}
