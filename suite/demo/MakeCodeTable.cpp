// make-code-table FILE: writes the code-table file "Language" from OpenCC's character data. The BIG5
// table gives every BIG5 character its simplified form in GBK, the GB table every GBK character its
// traditional form in BIG5, each line at the table index of its character; 0000 marks a character with
// no double-byte counterpart, which the converter then leaves to the system conversion.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "framework/services/CodeTables.h"
#include "suite/servers/lingvale/ScriptConverter.h"

namespace suite::demo {
namespace {

using lingvale::ScriptConverter;

struct Entry {
  int pair = 0;  // 0: an index that no pair has (a gap between regions)
  int code = 0;
};

struct TableSpec {
  const char* prefix;
  int (*index)(const std::string& pair);
  const ScriptConverter& converter;
};

std::string Hex4(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

// The double-byte code of the converted pair, or 0 when it does not convert to exactly one pair.
int ConvertedCode(const ScriptConverter& converter, const std::string& pair) {
  std::optional<std::string> text = converter.ConvertExactly(pair);
  if (!text || text->size() != 2 || static_cast<unsigned char>((*text)[0]) < 0x81) return 0;
  return static_cast<unsigned char>((*text)[0]) << 8 | static_cast<unsigned char>((*text)[1]);
}

std::vector<Entry> BuildTable(const TableSpec& spec) {
  std::vector<Entry> table;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      int index = spec.index(pair);
      if (index < 0) continue;
      if (static_cast<size_t>(index) >= table.size()) table.resize(index + 1);
      table[index] = {lead << 8 | trail, ConvertedCode(spec.converter, pair)};
    }
  return table;
}

void WriteTable(std::ostream& out, const TableSpec& spec) {
  out << '[' << spec.prefix << "]\r\n";
  for (const Entry& e : BuildTable(spec))
    out << spec.prefix << Hex4(e.pair) << "=$" << Hex4(e.code) << "\r\n";
}

int Run(const std::string& fileName) {
  const ScriptConverter toGB("t2s.json", "CP950", "CP936");
  const ScriptConverter toBig5("s2t.json", "CP936", "CP950");
  if (!toGB.Valid() || !toBig5.Valid()) {
    std::cerr << "make-code-table: OpenCC's s2t/t2s data or the CP936/CP950 converters are missing\n";
    return 1;
  }
  const std::string partial = fileName + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    WriteTable(out, {"BIG5", vorn::Big5Index, toGB});
    WriteTable(out, {"GB", vorn::GBIndex, toBig5});
    if (!out.flush()) {
      std::cerr << "make-code-table: cannot write " << partial << '\n';
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, fileName, ec);
  if (ec) {
    std::cerr << "make-code-table: cannot write " << fileName << ": " << ec.message() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace suite::demo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-code-table FILE\n";
    return 2;
  }
  return suite::demo::Run(argv[1]);
}
