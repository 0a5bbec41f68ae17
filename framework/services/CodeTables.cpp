// GB/BIG5 code-table conversion and the code-page-950 extension of the process's conversions.
#include "framework/services/CodeTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// What a conversion does at each pair of input bytes (the first byte and the one after it, 0 at the
// end). Codes, indexed by first * 256 + second: the bytes it writes (bits 0-15, the first in the low
// byte), how many (bits 16-17), and whether the system's conversion takes the pair instead (bit 24).
// It reads both bytes exactly when the first is a lead byte and the second a trail byte, else one:
// the walk finds its next position in these two small tables without waiting for the large one.
struct StepTable {
  std::vector<std::uint32_t> Codes = std::vector<std::uint32_t>(0x10000);
  std::array<Byte, 0x100> Lead{}, Trail{};
  bool IsPair(Byte first, Byte second) const { return Lead[first] & Trail[second]; }
};
constexpr std::uint32_t kSystemStep = 1u << 24;

struct LoadedTables {
  AnsiString folder;
  std::optional<CodeTable> big5;  // BIG5 -> GB
  std::optional<CodeTable> gb;    // GB -> BIG5
  StepTable big5Steps, gbSteps;   // built with the tables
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

// The pairs of a table: GB pairs start with a byte from 0x81 on and end with a GBK trail byte (a byte
// below 0x40 stays a character of its own); BIG5 pairs start from 0x80 on.
StepTable PairBytes(Byte firstLead, bool (*isTrail)(Byte)) {
  StepTable steps;
  for (int b = 0; b < 0x100; ++b) {
    steps.Lead[b] = b >= firstLead;
    steps.Trail[b] = isTrail(static_cast<Byte>(b));
  }
  return steps;
}

constexpr char kGBEuro = '\x80';
constexpr std::string_view kBig5Euro = "\xA3\xE1";

constexpr std::uint32_t Step(Byte first, Byte second, int written) {
  return first | (second << 8) | (static_cast<std::uint32_t>(written) << 16);
}

// A pair: the table's code when the table maps it, else the system's conversion.
std::uint32_t PairStep(const CodeTable* table, int index, Byte lead, Byte trail) {
  if (table && index >= 0 && static_cast<size_t>(index) < table->size() && IsMapped((*table)[index])) {
    Word code = (*table)[index];
    return Step(static_cast<Byte>(code >> 8), static_cast<Byte>(code & 0xFF), 2);
  }
  return Step(lead, trail, 2) | kSystemStep;
}

// GB to BIG5: the euro sign, the GB pairs, and every other byte as it is.
StepTable GBSteps(const CodeTable* table) {
  StepTable steps = PairBytes(0x81, IsGBTrail);
  for (int first = 0; first < 0x100; ++first)
    for (int second = 0; second < 0x100; ++second) {
      Byte lead = static_cast<Byte>(first), trail = static_cast<Byte>(second);
      std::uint32_t& step = steps.Codes[first << 8 | second];
      if (lead == static_cast<Byte>(kGBEuro)) step = Step(kBig5Euro[0], kBig5Euro[1], 2);
      else if (steps.IsPair(lead, trail)) step = PairStep(table, GBPairIndex(lead, trail), lead, trail);
      else step = Step(lead, 0, 1);
    }
  return steps;
}

// BIG5 to GB: the BIG5 pairs (the euro sign to GB's while the table reaches it), and every other byte
// as it is.
StepTable Big5Steps(const CodeTable* table) {
  const Byte euroLead = static_cast<Byte>(kBig5Euro[0]), euroTrail = static_cast<Byte>(kBig5Euro[1]);
  const int euroIndex = Big5PairIndex(euroLead, euroTrail);
  const bool euro = table && static_cast<size_t>(euroIndex) < table->size();
  StepTable steps = PairBytes(0x80, IsBig5Trail);
  for (int first = 0; first < 0x100; ++first)
    for (int second = 0; second < 0x100; ++second) {
      Byte lead = static_cast<Byte>(first), trail = static_cast<Byte>(second);
      std::uint32_t& step = steps.Codes[first << 8 | second];
      if (!steps.IsPair(lead, trail)) step = Step(lead, 0, 1);
      else if (euro && lead == euroLead && trail == euroTrail) step = Step(kGBEuro, 0, 1);
      else step = PairStep(table, Big5PairIndex(lead, trail), lead, trail);
    }
  return steps;
}

// The steps without tables (every pair through the system), made on first use and never destroyed,
// like the tables.
struct UnloadedSteps {
  StepTable gb = GBSteps(nullptr), big5 = Big5Steps(nullptr);
};
const UnloadedSteps& Unloaded() {
  static const UnloadedSteps* const steps = new UnloadedSteps;
  return *steps;
}

// The pair at S[i] through the system: from code page `from` to wide text and on to code page `to`,
// written at out[written] with `room` bytes more behind it.
void SystemStep(const AnsiString& S, size_t i, UINT from, UINT to, size_t room, AnsiString& out, size_t& written) {
  const AnsiString converted = WideToAnsiCP(AnsiToWideCP(S.substr(i, 2), from), to);
  if (written + converted.size() + room > out.size()) out.resize(2 * out.size() + converted.size());
  std::memcpy(out.data() + written, converted.data(), converted.size());
  written += converted.size();
}

// Converts a text step by step. A step reads one or two bytes and writes at most two, so the input
// goes in blocks, each started with room for twice its bytes: the steps inside a block check no room
// (a pair left to the system makes room for the rest of its block). The last byte is looked up with
// 0 after it. Whether a step reads a pair is a branch on purpose: predicted, it lets the processor
// start the next steps before this one's table entry has arrived, where a computed step length
// would make every step wait for the one before.
AnsiString Convert(const AnsiString& S, const StepTable& steps, UINT from, UINT to) {
  constexpr size_t kBlock = 4096, kBlockRoom = 2 * kBlock + 2;
  const Byte* const in = reinterpret_cast<const Byte*>(S.data());
  const std::uint32_t* const table = steps.Codes.data();
  const Byte* const lead = steps.Lead.data();
  const Byte* const trail = steps.Trail.data();
  const size_t n = S.size();
  AnsiString out(n + n / 16 + kBlockRoom, '\0');
  size_t written = 0, i = 0;
  while (i < n) {
    if (written + kBlockRoom > out.size()) out.resize(2 * out.size());
    char* dst = out.data();
    size_t w = written, at = i;
    const size_t blockEnd = std::min(n, i + kBlock);
    while (at < blockEnd) {
      const Byte first = in[at], second = at + 1 < n ? in[at + 1] : 0;
      const std::uint32_t step = table[first << 8 | second];
      if (step & kSystemStep) {
        SystemStep(S, at, from, to, kBlockRoom, out, w);
        dst = out.data();
      } else {
        dst[w] = static_cast<char>(step & 0xFF);
        dst[w + 1] = static_cast<char>(step >> 8 & 0xFF);
        w += step >> 16 & 3;
      }
      if (lead[first] & trail[second]) [[likely]]
        at += 2;
      else
        ++at;
    }
    written = w;
    i = at;
  }
  out.resize(written);
  return out;
}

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
  StepTable big5Steps = Big5Steps(&big5), gbSteps = GBSteps(&gb);
  Tables() = LoadedTables{xkv::ExtractFilePath(fileName), std::move(big5), std::move(gb), std::move(big5Steps),
                          std::move(gbSteps)};
}

void LoadLanguageTable() {
  // Without a client folder the name would be relative to the working folder: the executable's then.
  AnsiString clientPath = ClientSettings()->ClientPath;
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
  const StepTable& steps = Tables().gb ? Tables().gbSteps : Unloaded().gb;
  return Convert(S, steps, xkv::CP_GBK, xkv::CP_BIG5);
}

AnsiString Big5ToGBText(const AnsiString& S) {
  if (!Tables().big5) LoadLanguageTable();
  const StepTable& steps = Tables().big5 ? Tables().big5Steps : Unloaded().big5;
  return Convert(S, steps, xkv::CP_BIG5, xkv::CP_GBK);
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
