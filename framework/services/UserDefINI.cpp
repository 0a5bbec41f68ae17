// The print-format choices in UserDef.ini.
#include "framework/services/UserDefINI.h"

#include <cerrno>

#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

// Keeps print-format choices in one section of UserDef.ini and mirrors that section in Formats.
// ReadFormat answers from the mirror alone, while WriteFormat and DeleteFormat change the file.
// WriteFormat then refreshes the mirror; after DeleteFormat the old choice is still answered until
// ReloadFormats runs. Reading, writing and deleting build their key with FormatKey, so they agree
// on its spelling.
XKV_DEFINE_CLASS(TUserDefIni, TObject)

namespace {

constexpr char kSection[] = "VoucherFormatDef";

// Prefix "P1" and name "a=b" give "P1_a$EQUAL$b". An unescaped "=" would end the key early in the
// key=value lines of Formats.
AnsiString FormatKey(const AnsiString& prefix, const AnsiString& name) {
  // The file keeps keys trimmed; so does the look-up.
  return Trim(prefix + "_" + EscapeFormatKey(name));
}

void RequireFile(const AnsiString& fileName) {
  if (fileName.empty()) throw EInOutError("No client folder is installed: UserDef.ini cannot be written", ENOENT);
}

}  // namespace

AnsiString EscapeFormatKey(const AnsiString& Name) {
  static const char* const escapes[][2] = {{"=", "$EQUAL$"}, {"\r", "$CR$"}, {"\n", "$LF$"}};
  AnsiString key = Name;
  // The replacements run in turn, and none of their results holds "=", CR or LF, so a later pass
  // cannot alter an earlier one.
  for (const auto& e : escapes) key = ReplaceAll(key, e[0], e[1], false);
  return key;
}

TUserDefIni::TUserDefIni() : Formats(std::make_unique<TStringList>()) { ReloadFormats(); }

void TUserDefIni::ReloadFormats() {
  Formats->Clear();
  std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
  // Without a client folder the name would point at the root of the file system: no file then.
  FormatsFile =
      settings->ClientPath.empty() ? AnsiString() : IncludeTrailingPathDelimiter(settings->ClientPath) + "UserDef.ini";
  // Formats is already cleared here, so without a file ReadFormat answers kNewFormat for any key.
  if (FormatsFile.empty() || !FileExists(FormatsFile)) return;
  TIniFile ini(FormatsFile);
  TStringList names;
  ini.ReadSection(kSection, &names);
  for (int i = 0; i < names.Count(); ++i) Formats->Add(names.Get(i) + "=" + ini.ReadString(kSection, names.Get(i), ""));
}

AnsiString TUserDefIni::ReadFormat(const AnsiString& Prefix, const AnsiString& Name) const {
  int i = Formats->IndexOfName(FormatKey(Prefix, Name));
  return i < 0 ? AnsiString(kNewFormat) : Formats->ValueFromIndex(i);
}

void TUserDefIni::WriteFormat(const AnsiString& Prefix, const AnsiString& Name, const AnsiString& Value) {
  RequireFile(FormatsFile);
  TIniFile ini(FormatsFile);
  // kNewFormat is not stored: a missing key already means it, so deleting the key makes ReadFormat
  // answer it again.
  if (SameText(Value, kNewFormat)) ini.DeleteKey(kSection, FormatKey(Prefix, Name));
  else ini.WriteString(kSection, FormatKey(Prefix, Name), Value);
  ReloadFormats();
}

void TUserDefIni::DeleteFormat(const AnsiString& Prefix, const AnsiString& Name) {
  RequireFile(FormatsFile);
  TIniFile(FormatsFile).DeleteKey(kSection, FormatKey(Prefix, Name));
}

}  // namespace vorn
