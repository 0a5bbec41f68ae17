// Ini files with the rules of the system's profile files: section and key names without letter case,
// values trimmed (one pair of enclosing quotes removed), the first of duplicate sections or keys wins,
// ";" starts a comment line, a missing file reads as empty. The file is parsed once and served from
// memory while it stays unchanged on disk (a change by any program is seen at the next call); every
// change rewrites it whole (through a temporary file beside it) with CR LF line ends.
#pragma once

#include <memory>

#include "platform/classes/Object.h"
#include "platform/classes/StringList.h"

namespace xkv {

class TIniFile : public TObject {
  XKV_CLASS(TIniFile, TObject)
public:
  explicit TIniFile(AnsiString fileName) : fileName_(std::move(fileName)) {}

  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback) const;
  // The value as a decimal or hexadecimal ("$", "0x") integer; fallback when missing or no number.
  Integer ReadInteger(const AnsiString& section, const AnsiString& ident, Integer fallback) const;
  // Integer value not 0; fallback when missing or no number.
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) const;
  // The key names of the section, in file order.
  void ReadSection(const AnsiString& section, TStrings* idents) const;
  void ReadSections(TStrings* sections) const;
  // "name=value" for every key of the section.
  void ReadSectionValues(const AnsiString& section, TStrings* values) const;
  // True when the section holds at least one key.
  bool SectionExists(const AnsiString& section) const;
  bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
  // What is kept of the file as it is now: the same object while the file stays unchanged, so that a
  // caller can tell whether what it made of the file still holds.
  std::shared_ptr<const void> Content() const;

  // Writing raises EIniFileException when the file cannot be written, and for a name or value that
  // would not read back as written: line breaks anywhere, "=" in a key, a key starting with "[" or
  // ";", "]" in a section name, or an empty section or key.
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, Integer value);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);
  // Changes are written at once; nothing is pending.
  void UpdateFile() {}

private:
  AnsiString fileName_;
};

}  // namespace xkv
