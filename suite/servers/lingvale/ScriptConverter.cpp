// Code page -> UTF-8 -> OpenCC -> code page, with "?" for what does not convert. The way back to the
// code page goes through glibc's internal wide form in two descriptors, so that each character the
// target lacks costs one step (a single UTF-8 -> code page descriptor re-runs its first step at each).
#include "suite/servers/lingvale/ScriptConverter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace suite::lingvale {
namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);
const opencc_t kNoOpenCC = reinterpret_cast<opencc_t>(-1);

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Length of the UTF-8 sequence that starts with the byte.
size_t Utf8Length(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// An undecodable lead byte takes a non-ASCII byte after it along; any other bad byte goes alone.
size_t UndecodableLength(const char* at, size_t left) {
  return left > 1 && IsLeadByte(static_cast<unsigned char>(at[0])) && static_cast<unsigned char>(at[1]) >= 0x80
             ? 2
             : 1;
}

size_t MalformedUtf8Length(const char* at, size_t left) {
  return std::min(Utf8Length(static_cast<unsigned char>(at[0])), left);
}

size_t UnencodableLength(const char*, size_t left) { return std::min(sizeof(wchar_t), left); }

const wchar_t kWideQuestionMark = L'?';
const std::string_view kQuestionMark = "?";
const std::string_view kWideQuestion(reinterpret_cast<const char*>(&kWideQuestionMark), sizeof(wchar_t));

// One conversion step: its descriptor, the length of an input sequence it cannot convert, and what it
// writes for such a sequence.
struct Step {
  iconv_t cd;
  size_t (*badLength)(const char* at, size_t left);
  std::string_view questionMark;
};

// Runs iconv over the whole input; at a sequence it cannot convert, either gives up (no substitute) or
// writes the question mark and skips the sequence.
std::optional<std::string> Recode(const Step& step, std::string_view input, bool substitute) {
  iconv_t cd = step.cd;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.reserve(input.size() * 2);
  char* src = const_cast<char*>(input.data());
  size_t left = input.size();
  char buffer[4096];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t result = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (!substitute) return std::nullopt;
    size_t skip = step.badLength(src, left);
    out += step.questionMark;
    src += skip;
    left -= skip;
  }
  return out;
}

// OpenCC works on NUL-terminated texts, so a text is converted piece by piece between its NULs.
std::optional<std::string> ChangeScript(opencc_t opencc, std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t start = 0; start <= utf8.size();) {
    size_t end = std::min(utf8.find('\0', start), utf8.size());
    if (end > start) {
      char* converted = opencc_convert_utf8(opencc, utf8.data() + start, end - start);
      if (!converted) return std::nullopt;
      out += converted;
      opencc_convert_utf8_free(converted);
    }
    if (end < utf8.size()) out += '\0';
    start = end + 1;
  }
  return out;
}

}  // namespace

ScriptConverter::ScriptConverter(const char* openccConfig, const char* fromCodePage, const char* toCodePage)
    : opencc_(opencc_open(openccConfig)),
      decoder_(iconv_open("UTF-8", fromCodePage)),
      widener_(iconv_open("WCHAR_T", "UTF-8")),
      encoder_(iconv_open(toCodePage, "WCHAR_T")) {}

ScriptConverter::~ScriptConverter() {
  if (opencc_ != kNoOpenCC) opencc_close(opencc_);
  for (iconv_t cd : {decoder_, widener_, encoder_})
    if (cd != kNoIconv) iconv_close(cd);
}

bool ScriptConverter::Valid() const {
  return opencc_ != kNoOpenCC && decoder_ != kNoIconv && widener_ != kNoIconv && encoder_ != kNoIconv;
}

std::string ScriptConverter::Convert(std::string_view bytes) const {
  return Run(bytes, true).value_or(std::string());
}

std::optional<std::string> ScriptConverter::ConvertExactly(std::string_view bytes) const {
  return Run(bytes, false);
}

std::optional<std::string> ScriptConverter::Run(std::string_view bytes, bool substitute) const {
  if (!Valid()) return std::nullopt;
  std::lock_guard lock(mutex_);
  std::optional<std::string> utf8 = Recode({decoder_, UndecodableLength, kQuestionMark}, bytes, substitute);
  if (!utf8) return std::nullopt;
  std::optional<std::string> changed = ChangeScript(opencc_, *utf8);
  if (!changed) return std::nullopt;
  std::optional<std::string> wide = Recode({widener_, MalformedUtf8Length, kWideQuestion}, *changed, substitute);
  if (!wide) return std::nullopt;
  return Recode({encoder_, UnencodableLength, kQuestionMark}, *wide, substitute);
}

}  // namespace suite::lingvale
