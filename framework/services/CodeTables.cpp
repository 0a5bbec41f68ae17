// GB/BIG5 code-table conversion and the code-page-950 extension of the process's conversions.
#include "framework/services/CodeTables.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace vorn {

using xkv::Byte;
using xkv::DWORD;
using xkv::UINT;
using codetable::Big5PairIndex;
using codetable::GBPairIndex;

namespace {

constexpr char kLanguageFileName[] = "Language";
constexpr char kMissingTableNotice[] = "Can't find file Language !!";
constexpr char kOrkestelKey[] = "Software\\XKV\\Orkestel";

// ---------------------------------------------------------------------------------------------------
// Loaded tables

using CodeTable = std::vector<Word>;

struct LoadedTables {
  AnsiString folder;
  std::optional<CodeTable> big5;  // BIG5 -> GB
  std::optional<CodeTable> gb;    // GB -> BIG5
};

// Never destroyed: the unload step, which releases the tables, may run after the C++ static destructors.
LoadedTables& Tables() {
  static LoadedTables* const tables = new LoadedTables;
  return *tables;
}

bool StartsWith(const AnsiString& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The value of an entry line: the text after its first "=", up to a second "=".
AnsiString EntryValue(const AnsiString& line) {
  size_t eq = line.find('=');
  if (eq == AnsiString::npos) return {};
  size_t end = line.find('=', eq + 1);
  return line.substr(eq + 1, end == AnsiString::npos ? AnsiString::npos : end - eq - 1);
}

CodeTable ParseCodes(const std::vector<AnsiString>& entries, size_t first, size_t count) {
  CodeTable table;
  table.reserve(count);
  for (size_t i = first; i < first + count; ++i) table.push_back(ParseHexCode(EntryValue(entries[i])));
  return table;
}

// ---------------------------------------------------------------------------------------------------
// Conversion walks

// A code whose two bytes are both blanks or control characters maps nothing.
bool IsMapped(Word code) { return (code >> 8) > 0x20 || (code & 0xFF) > 0x20; }

bool IsGBTrail(Byte b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool IsBig5Trail(Byte b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

// A GB pair: a byte from 0x81 on and a GBK trail byte (a byte below 0x40 stays a character of its own).
bool IsGBPair(Byte first, Byte second) { return first >= 0x81 && IsGBTrail(second); }
bool IsBig5Pair(Byte first, Byte second) { return first >= 0x80 && IsBig5Trail(second); }

constexpr char kGBEuro = '\x80';
constexpr std::string_view kBig5Euro = "\xA3\xE1";

// One direction of conversion: its table (none while unloaded), its index and its two code pages.
struct Walk {
  const CodeTable* table;
  int (*index)(Byte, Byte);
  UINT from, to;
};

// Appends the converted pair: the table's code when the table maps it, else the system's conversion of
// the two bytes to wide text and on to the other code page.
void AppendPair(AnsiString& out, const char* pair, const Walk& walk) {
  int index = walk.index(static_cast<Byte>(pair[0]), static_cast<Byte>(pair[1]));
  if (walk.table && index >= 0 && static_cast<size_t>(index) < walk.table->size()) {
    Word code = (*walk.table)[index];
    if (IsMapped(code)) {
      out += CodeToText(code);
      return;
    }
  }
  out += WideToAnsiCP(AnsiToWideCP(AnsiString(pair, 2), walk.from), walk.to);
}

const CodeTable* LoadedOrNull(const std::optional<CodeTable>& table) { return table ? &*table : nullptr; }

// ---------------------------------------------------------------------------------------------------
// Code-page-950 extension

// Extended BIG5 pairs and the wide characters they stand for. A pair whose lead is no lead byte of the
// code page (0xFF) converts to wide text but not back.
struct ExtendedBlock {
  Byte leadLow, leadHigh, trailLow, trailHigh;
  char16_t (*toWide)(Byte lead, Byte trail);
  bool reversible;
};

char16_t HighTrailChar(Byte lead, Byte trail) {
  return static_cast<char16_t>(((trail + 0x20) << 8) + (lead - 0x80));
}
char16_t A3RowChar(Byte, Byte trail) { return static_cast<char16_t>(0xC041 + trail); }

constexpr ExtendedBlock kExtendedBlocks[] = {
    {0x81, 0xFE, 0x80, 0xA0, HighTrailChar, true},
    {0xFF, 0xFF, 0x80, 0xA0, HighTrailChar, false},
    {0xA3, 0xA3, 0xC0, 0xDF, A3RowChar, true},
    {0xA3, 0xA3, 0xE1, 0xFE, A3RowChar, true},
};

// Plain static data with nothing to destroy, so the wrappers and the unload step may use it until the
// library is gone.
struct CodePageFix {
  bool installed;
  xkv::MultiByteToWideCharFn toWide;  // the conversions in place before the fix
  xkv::WideCharToMultiByteFn toBytes;
  std::array<char16_t, 0x10000> pairToWide;  // 0: not an extended pair
  std::array<Word, 0x10000> wideToPair;      // 0: not an extended character
};
static_assert(std::is_trivially_destructible_v<CodePageFix>);

CodePageFix g_fix;

CodePageFix& Fix() { return g_fix; }

// Whether the conversions in place define the pair, or the wide character, in code page 950 themselves.
bool SystemDefinesPair(const CodePageFix& fix, Byte lead, Byte trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char16_t out[2];
  return fix.toWide(xkv::CP_BIG5, 0, pair, 2, out, 2) == 1 && out[0] != u'?';
}

bool SystemDefinesChar(const CodePageFix& fix, char16_t ch) {
  char out[4];
  int usedDefault = 0;
  return fix.toBytes(xkv::CP_BIG5, 0, &ch, 1, out, sizeof out, nullptr, &usedDefault) > 0 && !usedDefault;
}

// Fills the two maps from the blocks, leaving out whatever the code page already defines (so the euro
// sign 0xA3 0xE1 stays the euro sign).
void BuildExtendedMaps(CodePageFix& fix) {
  fix.pairToWide.fill(0);
  fix.wideToPair.fill(0);
  for (const ExtendedBlock& b : kExtendedBlocks)
    for (int lead = b.leadLow; lead <= b.leadHigh; ++lead)
      for (int trail = b.trailLow; trail <= b.trailHigh; ++trail) {
        char16_t ch = b.toWide(static_cast<Byte>(lead), static_cast<Byte>(trail));
        if (SystemDefinesPair(fix, lead, trail) || SystemDefinesChar(fix, ch)) continue;
        fix.pairToWide[lead << 8 | trail] = ch;
        if (b.reversible) fix.wideToPair[ch] = static_cast<Word>(lead << 8 | trail);
      }
}

bool AppliesTo(UINT codePage) {
  return codePage == xkv::CP_BIG5 || (codePage == xkv::CP_ACP && xkv::GetACP() == xkv::CP_BIG5);
}

// Output of a wrapper: units written into dst, or only counted for a size query (capacity 0).
template <class Unit>
struct Output {
  Unit* dst;
  int capacity;
  int count = 0;
  bool Query() const { return capacity == 0; }
  int Room() const { return capacity - count; }
  bool Put(const Unit* units, int n) {
    if (!Query()) {
      if (Room() < n) return false;
      std::memcpy(dst + count, units, n * sizeof(Unit));
    }
    count += n;
    return true;
  }
};

// Bytes to wide text: the extended pairs become their characters, everything between them goes through
// the conversion in place before the fix.
int ExtendedMultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, char16_t* dst,
                                int dstLen) {
  const CodePageFix& fix = Fix();
  if (!AppliesTo(codePage) || !src || dstLen < 0) return fix.toWide(codePage, flags, src, srcLen, dst, dstLen);
  const size_t len = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  Output<char16_t> out{dst, dstLen};
  auto flush = [&](size_t from, size_t to) {
    if (from == to) return true;
    if (!out.Query() && out.Room() <= 0) return false;
    int n = fix.toWide(codePage, flags, src + from, static_cast<int>(to - from),
                       out.Query() ? nullptr : dst + out.count, out.Query() ? 0 : out.Room());
    out.count += n;
    return n > 0;
  };
  size_t runStart = 0;
  for (size_t i = 0; i < len;) {
    Byte lead = static_cast<Byte>(src[i]);
    if (lead <= 0x80 || i + 1 == len) {
      ++i;
      continue;
    }
    char16_t ch = fix.pairToWide[lead << 8 | static_cast<Byte>(src[i + 1])];
    if (ch) {
      if (!flush(runStart, i) || !out.Put(&ch, 1)) return 0;
      runStart = i + 2;
    }
    i += 2;
  }
  return flush(runStart, len) ? out.count : 0;
}

// Wide text to bytes: the extended characters become their pairs, everything between them goes through
// the conversion in place before the fix. Counts, and size queries, include the pairs' second bytes.
int ExtendedWideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLen, char* dst,
                                int dstLen, const char* defaultChar, int* usedDefault) {
  const CodePageFix& fix = Fix();
  if (!AppliesTo(codePage) || !src || dstLen < 0)
    return fix.toBytes(codePage, flags, src, srcLen, dst, dstLen, defaultChar, usedDefault);
  if (usedDefault) *usedDefault = 0;
  size_t len = static_cast<size_t>(srcLen);
  if (srcLen < 0) {
    len = 0;
    while (src[len]) ++len;
    ++len;
  }
  Output<char> out{dst, dstLen};
  auto flush = [&](size_t from, size_t to) {
    if (from == to) return true;
    if (!out.Query() && out.Room() <= 0) return false;
    int used = 0;
    int n = fix.toBytes(codePage, flags, src + from, static_cast<int>(to - from),
                        out.Query() ? nullptr : dst + out.count, out.Query() ? 0 : out.Room(), defaultChar,
                        &used);
    if (used && usedDefault) *usedDefault = 1;
    out.count += n;
    return n > 0;
  };
  size_t runStart = 0;
  for (size_t i = 0; i < len; ++i) {
    Word code = fix.wideToPair[src[i]];
    if (!code) continue;
    const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    if (!flush(runStart, i) || !out.Put(pair, 2)) return 0;
    runStart = i + 1;
  }
  return flush(runStart, len) ? out.count : 0;
}

}  // namespace

// -----------------------------------------------------------------------------------------------------

Word ParseHexCode(const AnsiString& value) {
  bool valid = value.size() >= 5;
  AnsiString digits = valid ? value.substr(1, 4) : AnsiString();
  for (char c : digits) valid = valid && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  if (!valid) throw xkv::EConvertError("'" + value + "' is not a valid integer value");
  return static_cast<Word>(std::stoi(digits, nullptr, 16));
}

AnsiString CodeToText(Word code) {
  return AnsiString{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

void LoadLanguageTableFile(const AnsiString& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw xkv::EFOpenError("Cannot open file \"" + fileName + "\"");
  std::vector<AnsiString> entries;
  size_t big5Count = 0, gbCount = 0;
  AnsiString line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, "[") || xkv::Trim(line).empty()) continue;
    if (StartsWith(line, "BIG5")) ++big5Count;
    else if (StartsWith(line, "GB")) ++gbCount;
    entries.push_back(line);
  }
  CodeTable big5 = ParseCodes(entries, 0, big5Count);
  CodeTable gb = ParseCodes(entries, big5Count, gbCount);
  Tables() = LoadedTables{xkv::ExtractFilePath(fileName), std::move(big5), std::move(gb)};
}

void LoadLanguageTable() {
  // Without a client folder the name would be relative to the working folder: the executable's then.
  AnsiString clientPath = TOrkestelIniC().ClientPath;
  for (const AnsiString& folder : {clientPath, xkv::IncludeTrailingPathDelimiter(xkv::ExecutableDir())}) {
    if (folder.empty() || !xkv::FileExists(folder + kLanguageFileName)) continue;
    LoadLanguageTableFile(folder + kLanguageFileName);
    return;
  }
  xkv::ShowMessage(kMissingTableNotice);
}

void ReleaseLanguageTable() { Tables() = {}; }

AnsiString LanguageTableFolder() { return Tables().folder; }

AnsiString GBToBig5Text(const AnsiString& S) {
  if (!Tables().gb) LoadLanguageTable();
  const Walk walk{LoadedOrNull(Tables().gb), GBPairIndex, xkv::CP_GBK, xkv::CP_BIG5};
  AnsiString out;
  out.reserve(S.size() + 8);
  for (size_t i = 0; i < S.size();) {
    if (S[i] == kGBEuro) {
      out += kBig5Euro;
      ++i;
    } else if (i + 1 < S.size() && IsGBPair(static_cast<Byte>(S[i]), static_cast<Byte>(S[i + 1]))) {
      AppendPair(out, &S[i], walk);
      i += 2;
    } else {
      out += S[i++];
    }
  }
  return out;
}

AnsiString Big5ToGBText(const AnsiString& S) {
  if (!Tables().big5) LoadLanguageTable();
  const Walk walk{LoadedOrNull(Tables().big5), Big5PairIndex, xkv::CP_BIG5, xkv::CP_GBK};
  const int euroIndex = Big5PairIndex(static_cast<Byte>(kBig5Euro[0]), static_cast<Byte>(kBig5Euro[1]));
  AnsiString out;
  out.reserve(S.size() + 8);
  for (size_t i = 0; i < S.size();) {
    if (i + 1 < S.size() && IsBig5Pair(static_cast<Byte>(S[i]), static_cast<Byte>(S[i + 1]))) {
      bool euro = S.compare(i, 2, kBig5Euro) == 0 && walk.table &&
                  static_cast<size_t>(euroIndex) < walk.table->size();
      if (euro) out += kGBEuro;
      else AppendPair(out, &S[i], walk);
      i += 2;
    } else {
      out += S[i++];
    }
  }
  return out;
}

bool UseKBig5Enabled() {
  xkv::TRegistry reg;
  reg.SetRootKey(xkv::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kOrkestelKey)) return true;
  return reg.ReadString("UseKBIG5") != "0";
}

void InstallCodePageFix() {
  CodePageFix& fix = Fix();
  if (fix.installed || xkv::GetACP() != xkv::CP_BIG5 || !UseKBig5Enabled()) return;
  fix.toWide = xkv::MultiByteToWideChar;
  fix.toBytes = xkv::WideCharToMultiByte;
  BuildExtendedMaps(fix);
  xkv::MultiByteToWideChar = ExtendedMultiByteToWideChar;
  xkv::WideCharToMultiByte = ExtendedWideCharToMultiByte;
  fix.installed = true;
}

void RemoveCodePageFix() {
  CodePageFix& fix = Fix();
  if (!fix.installed) return;
  xkv::MultiByteToWideChar = fix.toWide;
  xkv::WideCharToMultiByte = fix.toBytes;
  fix.installed = false;
}

bool CodePageFixInstalled() { return Fix().installed; }

void FinalizeCodeTables() {
  RemoveCodePageFix();
  ReleaseLanguageTable();
}

}  // namespace vorn
