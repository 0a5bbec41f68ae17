// Conversion of 8-bit Chinese texts between code pages and scripts: iconv reads the source code page,
// OpenCC changes simplified characters to traditional ones (or back), iconv writes the target code page.
#pragma once

#include <iconv.h>
#include <opencc.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace suite::lingvale {

class ScriptConverter {
public:
  // openccConfig names an OpenCC configuration ("s2t.json", "t2s.json"); the code pages are iconv names.
  ScriptConverter(const char* openccConfig, const char* fromCodePage, const char* toCodePage);
  ~ScriptConverter();
  ScriptConverter(const ScriptConverter&) = delete;
  ScriptConverter& operator=(const ScriptConverter&) = delete;

  // False when the OpenCC configuration or a code page is not available.
  bool Valid() const;
  // Bytes that do not decode and characters the target lacks become "?", as the system conversion does.
  std::string Convert(std::string_view bytes) const;
  // The converted text only when every byte decodes and every character converts into the target.
  std::optional<std::string> ConvertExactly(std::string_view bytes) const;

private:
  std::optional<std::string> Run(std::string_view bytes, bool substitute) const;

  opencc_t opencc_;
  iconv_t decoder_;  // source code page -> UTF-8
  iconv_t widener_;  // UTF-8 -> wide characters
  iconv_t encoder_;  // wide characters -> target code page
  mutable std::mutex mutex_;  // the iconv descriptors keep state between calls
};

}  // namespace suite::lingvale
