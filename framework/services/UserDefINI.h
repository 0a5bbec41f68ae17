// The user-definition file UserDef.ini in the client folder: the print-format choice of each program
// and document key, kept in section VoucherFormatDef as Prefix_Name=Format.
#pragma once

#include <memory>

#include "platform/classes/Object.h"
#include "platform/classes/StringList.h"

namespace vorn {

using xkv::AnsiString;

// What ReadFormat answers when no format is chosen, and what WriteFormat takes as "forget the choice".
inline constexpr char kNewFormat[] = "<New>";

// Name with "=" written as "$EQUAL$" and line breaks as "$CR$" and "$LF$", so that any name makes one
// key that reads back as written.
AnsiString EscapeFormatKey(const AnsiString& Name);

class TUserDefIni : public xkv::TObject {
  XKV_CLASS(TUserDefIni, xkv::TObject)
public:
  TUserDefIni();
  // Reads the section again; without a client folder there is no file and Formats stays empty.
  void ReloadFormats();
  // The format chosen for the key (names without letter case), or kNewFormat.
  AnsiString ReadFormat(const AnsiString& Prefix, const AnsiString& Name) const;
  // Stores the format (kNewFormat in any letter case deletes the key), then reloads. Raises
  // EInOutError when there is no client folder, EIniFileException when the file cannot be written.
  void WriteFormat(const AnsiString& Prefix, const AnsiString& Name, const AnsiString& Value);
  // Deletes the key from the file; Formats is not reloaded. Raises as WriteFormat.
  void DeleteFormat(const AnsiString& Prefix, const AnsiString& Name);

  AnsiString FormatsFile;  // full name of UserDef.ini; empty without a client folder
  std::unique_ptr<xkv::TStringList> Formats;  // lines key=value of section VoucherFormatDef
};

}  // namespace vorn
