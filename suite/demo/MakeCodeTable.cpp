// make-code-table FILE: writes the code-table file "Language" from OpenCC's character data. The GB table
// gives every GBK character its traditional form in BIG5, the BIG5 table every BIG5 character its
// simplified form in GBK, each line at the table index of its character. A character takes the first of
// its forms that the target code page has: OpenCC's conversion of the character (Taiwan standard towards
// BIG5 and from it), then the other candidates of OpenCC's character dictionaries in their order, then
// the character itself. 0000 marks a character with none, which the converter then leaves to the
// system conversion.
#include <opencc/Exception.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/SimpleConverter.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/CodeTableIndex.h"
#include "platform/rtl/CodePage.h"

namespace suite::demo {
namespace {

struct Entry {
  int pair = 0;  // 0: an index that no pair has (a gap between regions)
  int code = 0;
};

// How one table converts: the source and target code pages and OpenCC's data for the direction.
struct Direction {
  const char* prefix;
  int (*index)(const std::string& pair);
  xkv::UINT from;
  xkv::UINT to;
  const char* config;      // OpenCC configuration converting a whole character
  const char* characters;  // OpenCC character dictionary of the direction: every candidate of a character
  const char* reverse;     // the one of the other direction: the characters that convert to a character
};

const Direction kBig5ToGB{"BIG5", vorn::Big5Index, xkv::CP_BIG5, xkv::CP_GBK,
                          "tw2s.json", "TSCharacters.ocd2", "STCharacters.ocd2"};
const Direction kGBToBig5{"GB", vorn::GBIndex, xkv::CP_GBK, xkv::CP_BIG5,
                          "s2tw.json", "STCharacters.ocd2", "TSCharacters.ocd2"};

std::string Hex4(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

// The character of a pair in UTF-8; empty when the code page does not define the pair.
std::string DecodePair(const std::string& pair, xkv::UINT codePage) {
  xkv::WideString wide(2, u'\0');
  int count = xkv::SystemMultiByteToWideChar(codePage, 0, pair.data(), 2, wide.data(), 2);
  if (count != 1 || wide[0] == u'?') return {};
  wide.resize(1);
  return xkv::WideToUtf8(wide);
}

// The double-byte code of one character (UTF-8) in the code page; 0 when the code page lacks it.
int EncodeCharacter(const std::string& utf8, xkv::UINT codePage) {
  const xkv::WideString wide = xkv::Utf8ToWide(utf8);
  if (wide.size() != 1) return 0;
  char bytes[4];
  int usedDefault = 0;
  int count = xkv::SystemWideCharToMultiByte(codePage, 0, wide.data(), 1, bytes, sizeof bytes, nullptr,
                                             &usedDefault);
  if (usedDefault || count != 2) return 0;
  return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
}

// OpenCC's forms of a character in the other script, in the order the table prefers them: the
// configuration's conversion, the candidates of the direction's dictionary, the characters that the other
// direction's dictionary converts to it, and the character itself.
class ScriptForms {
public:
  explicit ScriptForms(const Direction& direction) : converter_(direction.config) {
    const opencc::LexiconPtr characters = LoadLexicon(direction.characters);
    for (const auto& entry : *characters)
      for (const std::string& value : entry->Values()) candidates_[entry->Key()].push_back(value);
    const opencc::LexiconPtr reverse = LoadLexicon(direction.reverse);
    for (const auto& entry : *reverse)
      for (const std::string& value : entry->Values()) candidates_[value].push_back(entry->Key());
  }

  std::vector<std::string> Candidates(const std::string& utf8) const {
    std::vector<std::string> forms{converter_.Convert(utf8)};
    if (auto found = candidates_.find(utf8); found != candidates_.end())
      forms.insert(forms.end(), found->second.begin(), found->second.end());
    forms.push_back(utf8);
    return forms;
  }

private:
  static opencc::LexiconPtr LoadLexicon(const char* name) {
    const std::string path = std::string(XKV_OPENCC_DATA_DIR "/") + name;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw opencc::FileNotFound(path);
    return opencc::MarisaDict::NewFromFile(file.get())->GetLexicon();
  }

  opencc::SimpleConverter converter_;
  std::map<std::string, std::vector<std::string>> candidates_;
};

int ConvertedCode(const Direction& direction, const ScriptForms& forms, const std::string& pair) {
  const std::string character = DecodePair(pair, direction.from);
  if (character.empty()) return 0;
  for (const std::string& form : forms.Candidates(character))
    if (int code = EncodeCharacter(form, direction.to)) return code;
  return 0;
}

std::vector<Entry> BuildTable(const Direction& direction, const ScriptForms& forms) {
  std::vector<Entry> table;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      int index = direction.index(pair);
      if (index < 0) continue;
      if (static_cast<size_t>(index) >= table.size()) table.resize(index + 1);
      table[index] = {lead << 8 | trail, ConvertedCode(direction, forms, pair)};
    }
  return table;
}

void WriteTable(std::ostream& out, const Direction& direction, const ScriptForms& forms) {
  out << '[' << direction.prefix << "]\r\n";
  for (const Entry& e : BuildTable(direction, forms))
    out << direction.prefix << Hex4(e.pair) << "=$" << Hex4(e.code) << "\r\n";
}

int Run(const std::string& fileName) {
  std::unique_ptr<ScriptForms> toGB, toBig5;
  try {
    toGB = std::make_unique<ScriptForms>(kBig5ToGB);
    toBig5 = std::make_unique<ScriptForms>(kGBToBig5);
  } catch (const opencc::Exception& e) {
    std::cerr << "make-code-table: OpenCC's data is missing or unreadable: " << e.what() << '\n';
    return 1;
  }
  const std::string partial = fileName + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    WriteTable(out, kBig5ToGB, *toGB);
    WriteTable(out, kGBToBig5, *toBig5);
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
