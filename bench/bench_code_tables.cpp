// GB -> BIG5 conversion of a 10 MB GBK text: GBToBig5Text over the demo's code table, beside glibc iconv
// re-encoding the same text (GBK -> BIG5, no character mapping) and OpenCC's s2t on the same text (in
// UTF-8, the form OpenCC takes). Every speed counts the 10 MB of the GBK text, so the figures compare.
// Needs the generated table "Language" at the top of the build folder.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <opencc.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "framework/services/CodeTables.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/Module.h"
#include "FigureReporter.h"

namespace {

constexpr size_t kTextBytes = 10 * 1000 * 1000;

// A voucher-like paragraph: simplified hanzi, full-width punctuation, ASCII digits and the euro sign.
const std::string kParagraph =
    "会计凭证录入：科目 1001 现金，借方金额 2,500.00 元；摘要：支付办公用品费用及网络设备维修费。"
    "审核人员应当核对发票号码、开票日期与供应商资料，确认无误后过账。汇率按中国人民银行公布的"
    "中间价计算，外币 \x80 120.50 折合人民币。报表导出后请发送给财务经理签核，并归档备查。\r\n";

const std::string& GBText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(kTextBytes + kParagraph.size());
    while (t.size() + kParagraph.size() <= kTextBytes) t += kParagraph;
    return t;
  }();
  return text;
}

void BM_GBToBig5Text(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorn::GBToBig5Text(GBText()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GBText().size()));
}

// Re-encodes with iconv into at most `growth` output bytes per input byte; what the target lacks
// becomes "?" (the input skips `unit` bytes for it).
void Recode(iconv_t cd, const char* in, size_t inSize, size_t unit, size_t growth, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.resize(inSize * growth + 16);
  char* src = const_cast<char*>(in);
  size_t left = inSize;
  char* dst = out.data();
  size_t room = out.size();
  while (left > 0 && iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) && errno != E2BIG) {
    *dst++ = '?';
    --room;
    src += unit;
    left -= unit;
  }
  out.resize(out.size() - room);
}

// GBK to BIG5 in glibc's two steps, through its internal wide form. (A direct CP936 -> CP950
// descriptor re-runs its first step after every character BIG5 lacks, which makes it quadratic.)
struct IconvGBKToBig5 {
  iconv_t toWide = iconv_open("WCHAR_T", "CP936");
  iconv_t toBig5 = iconv_open("CP950", "WCHAR_T");
  std::string wide, big5;
  ~IconvGBKToBig5() {
    iconv_close(toWide);
    iconv_close(toBig5);
  }
  const std::string& Convert(const std::string& gb) {
    Recode(toWide, gb.data(), gb.size(), 1, sizeof(wchar_t), wide);
    Recode(toBig5, wide.data(), wide.size(), sizeof(wchar_t), 1, big5);
    return big5;
  }
};

void BM_IconvGBKToBig5(benchmark::State& state) {
  IconvGBKToBig5 iconvConverter;
  if (iconvConverter.Convert(GBText()).size() < GBText().size() / 2) {
    state.SkipWithError("iconv stopped before the end of the text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(iconvConverter.Convert(GBText()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GBText().size()));
}

void BM_OpenCCs2t(benchmark::State& state) {
  const std::string utf8 = xkv::AnsiToUtf8(GBText(), xkv::CP_GBK);
  opencc_t od = opencc_open("s2t.json");
  if (od == reinterpret_cast<opencc_t>(-1)) {
    state.SkipWithError("OpenCC's s2t.json is missing");
    return;
  }
  for (auto _ : state) {
    char* converted = opencc_convert_utf8(od, utf8.data(), utf8.size());
    benchmark::DoNotOptimize(converted);
    opencc_convert_utf8_free(converted);
  }
  opencc_close(od);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GBText().size()));
}

BENCHMARK(BM_GBToBig5Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvGBKToBig5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCCs2t)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string table = xkv::ExecutableDir() + "../Language";
  try {
    vorn::LoadLanguageTableFile(table);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_code_tables: cannot load the code table %s: %s\n", table.c_str(), e.what());
    return 1;
  }
  FigureReporter reporter;
  reporter.RunBenchmarks(argc, argv);

  auto speed = [&](const char* name) { return reporter.Counter(name, "bytes_per_second") / 1e6; };
  const double tables = speed("BM_GBToBig5Text"), iconvSpeed = speed("BM_IconvGBKToBig5"),
               opencc = speed("BM_OpenCCs2t");
  std::printf("figure gbtobig5text_mb_per_s %.1f\n", tables);
  std::printf("figure iconv_gbk_to_big5_mb_per_s %.1f\n", iconvSpeed);
  std::printf("figure opencc_s2t_mb_per_s %.1f\n", opencc);
  std::printf("figure gbtobig5text_to_iconv_ratio %.2f\n", iconvSpeed > 0 ? tables / iconvSpeed : 0.0);
  std::printf("figure gbtobig5text_to_opencc_ratio %.2f\n", opencc > 0 ? tables / opencc : 0.0);
  return 0;
}
