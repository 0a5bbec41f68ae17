// Ini files: every section, key and value of an arbitrary file, read the ways the system reads them.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/StringList.h"

namespace fuzz {

int FuzzIniFile(const std::uint8_t* data, std::size_t size) {
  xkv::TIniFile ini(WriteInput("settings.ini", Text(data, size)));
  xkv::TStringList sections, idents;
  ini.ReadSections(&sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const xkv::AnsiString section = sections.Get(s);
    ini.ReadSection(section, &idents);
    for (int k = 0; k < idents.Count(); ++k) {
      ini.ReadString(section, idents.Get(k), "");
      ini.ReadInteger(section, idents.Get(k), 0);
      ini.ReadBool(section, idents.Get(k), false);
    }
    ini.SectionExists(section);
  }
  return 0;
}

}  // namespace fuzz
