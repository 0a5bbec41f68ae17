// Free routines of texts, dates, numbers, durations, the alert log and code-page conversions.
#include "framework/services/libStrs.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace vorn {

using namespace xkv;

namespace {

// Up to count bytes from the 1-based index, as the original's Copy: out-of-range parts are empty.
AnsiString Copy(const AnsiString& s, size_t index, size_t count) {
  return index - 1 < s.size() ? s.substr(index - 1, count) : AnsiString();
}

// A date from parts that may be out of range; false instead of an exception.
bool TryDate(Int64 year, Int64 month, Int64 day, TDateTime& date) {
  if (year < 1 || month < 1 || day < 1 || year > 9999 || month > 12 || day > 31) return false;
  return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date);
}

}  // namespace

// ======================================================================== texts

AnsiString PadLeft(const AnsiString& S, int Width, const AnsiString& Fill) {
  AnsiString r = S;
  while (!Fill.empty() && static_cast<int>(r.size()) < Width) r = Fill + r;
  return r;
}

AnsiString PadRight(const AnsiString& S, int Width, const AnsiString& Fill) {
  AnsiString r = S;
  while (!Fill.empty() && static_cast<int>(r.size()) < Width) r += Fill;
  return r;
}

AnsiString IntToZeroPad(int Width, Int64 N) { return Format("%.*d", {Width, static_cast<long long>(N)}); }

AnsiString GetToken(const AnsiString& S, const AnsiString& Sep, int N) {
  AnsiString rest = S, field;
  int i = 1;
  bool found = !S.empty();
  while (i <= N && found) {
    int p = AnsiPos(Sep, rest);
    if (p > 0) {
      field = rest.substr(0, p - 1);
      rest.erase(0, p - 1 + Sep.size());
      ++i;
    } else {
      field = rest;
      found = false;
    }
  }
  return N < 1 || i < N ? AnsiString() : field;
}

int CountFields(const AnsiString& S, const AnsiString& Sep) {
  if (S.empty()) return 0;
  int count = 1;
  AnsiString rest = S;
  for (int p = AnsiPos(Sep, rest); p > 0; p = AnsiPos(Sep, rest)) {
    rest.erase(0, p - 1 + Sep.size());
    ++count;
  }
  return count;
}

void CutHead(AnsiString& S, const AnsiString& Sep, AnsiString& Head) {
  int p = AnsiPos(Sep, S);
  if (p == 0) {
    Head = S;
    S.clear();
    return;
  }
  Head = S.substr(0, p - 1);
  S.erase(0, p - 1 + Sep.size());
}

std::vector<AnsiString> SplitNonEmpty(const AnsiString& S, const AnsiString& Sep) {
  std::vector<AnsiString> fields;
  for (AnsiString rest = S; !rest.empty();) {
    AnsiString field;
    CutHead(rest, Sep, field);
    field = Trim(field);
    if (!field.empty()) fields.push_back(field);
  }
  return fields;
}

bool ContainsText(const AnsiString& S, const AnsiString& Sub) { return AnsiPos(AnsiUpperCase(Sub), AnsiUpperCase(S)) > 0; }

AnsiString ReplaceAll(const AnsiString& S, const AnsiString& Old, const AnsiString& New, bool TrimResult) {
  AnsiString r = S;
  if (!Old.empty() && !AnsiSameText(Old, New)) {
    if (New.size() > Old.size()) {
      // Repeating from the start could grow the text for ever (always so when New holds Old).
      AnsiString done;
      for (int p = AnsiPos(Old, r); p > 0; p = AnsiPos(Old, r)) {
        done += r.substr(0, p - 1) + New;
        r.erase(0, p - 1 + Old.size());
      }
      r = done + r;
    } else {
      for (int p = AnsiPos(Old, r); p > 0; p = AnsiPos(Old, r)) r.replace(p - 1, Old.size(), New);
    }
  }
  return TrimResult ? Trim(r) : r;
}

bool IsLoopback(const AnsiString& S) { return S == "127.0.0.1"; }

AnsiString LocalizeButtonCaption(const AnsiString& S) {
  static const std::pair<const char*, const char*> captions[] = {
      {"Yes", "是(&Y)"},      {"No", "否(&N)"},        {"OK", "确定"},          {"Cancel", "取消"},
      {"Abort", "中断(&A)"},  {"Retry", "重试(&R)"},   {"Ignore", "忽略(&I)"},  {"All", "全部(&A)"},
      {"NoToAll", "全否(&o)"}, {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
  };
  for (const auto& [name, caption] : captions)
    if (S == name) return caption;
  return S;
}

// ======================================================================== variants

Variant VarIIf(bool Cond, const Variant& A, const Variant& B) { return Cond ? A : B; }

bool VarIsEmptyOrNull(const Variant& V) { return V.IsEmpty() || V.IsNull(); }

// ======================================================================== dates

namespace {

// Where year, month and day stand in a layout, and how its year is written.
struct TDateLayout {
  int yearAt, monthAt, dayAt;  // part numbers 0 to 2
  int yearOffset;
  int yearDigits;
};

const TDateLayout* LayoutOf(int kind) {
  static const TDateLayout layouts[] = {
      {0, 1, 2, 0, 4}, {2, 0, 1, 0, 4}, {2, 1, 0, 0, 4}, {0, 1, 2, 1911, 2}, {0, 1, 2, 1911, 3},
  };
  return kind >= 1 && kind <= 5 ? &layouts[kind - 1] : nullptr;
}

// The three parts of S cut at the whole Sep, each trimmed and read as an integer (fallback when not).
void CutParts(const AnsiString& S, const AnsiString& Sep, Int64 fallback, Int64 (&parts)[3]) {
  AnsiString rest = S, head;
  for (Int64& part : parts) {
    CutHead(rest, Sep, head);
    part = StrToInt64Def(Trim(head), fallback);
  }
}

}  // namespace

AnsiString DateToTextByKind(int Kind, const AnsiString& Sep, TDateTime Date) {
  const TDateLayout* layout = LayoutOf(Kind);
  if (Date == 0 || !layout) return {};
  Word y, m, d;
  DecodeDate(Date, y, m, d);
  AnsiString parts[3];
  parts[layout->yearAt] = IntToZeroPad(layout->yearDigits, y - layout->yearOffset);
  parts[layout->monthAt] = IntToZeroPad(2, m);
  parts[layout->dayAt] = IntToZeroPad(2, d);
  AnsiString sep = Sep.empty() ? AnsiString() : Sep.substr(0, CharLength(Sep, 0));
  return parts[0] + sep + parts[1] + sep + parts[2];
}

AnsiString DateTimeToTextByKind(int Kind, const AnsiString& Sep, TDateTime DateTime) {
  AnsiString date = DateToTextByKind(Kind, Sep, DateTime);
  if (date.empty()) return date;
  Word h, n, s, ms;
  DecodeTime(DateTime, h, n, s, ms);
  return date + Format(" %.2d:%.2d:%.2d:%.3d", {h, n, s, ms});
}

TDateTime TextToDateByKind(const AnsiString& S, int Kind, const AnsiString& Sep) {
  if (Trim(S).empty()) return 0;
  const TDateLayout* layout = LayoutOf(Kind);
  Int64 parts[3];
  CutParts(S, Sep, -1, parts);
  for (Int64 p : parts)
    if (p < 1 || p > 32767) return 0;
  if (!layout) return 0;
  TDateTime first;
  if (!TryDate(parts[layout->yearAt] + layout->yearOffset, parts[layout->monthAt], 1, first)) return 0;
  TDateTime date = first + parts[layout->dayAt] - 1;
  return date <= EncodeDate(9999, 12, 31) ? date : 0;
}

AnsiString NormalizeDateText(const AnsiString& S, int Kind, const AnsiString& Sep) {
  if (Trim(S).empty()) return "0";
  Int64 parts[3];
  if (!Sep.empty()) {
    CutParts(S, Sep, 0, parts);
  } else {
    parts[0] = StrToInt64Def(Copy(S, 1, 4), 0);
    parts[1] = StrToInt64Def(Copy(S, 5, 2), 0);
    parts[2] = StrToInt64Def(Copy(S, 7, 2), 0);
  }
  for (Int64 p : parts)
    if (p <= 0) return "0";
  const TDateLayout* layout = LayoutOf(Kind);
  if (!layout) layout = LayoutOf(1);
  return IntToZeroPad(4, parts[layout->yearAt] + layout->yearOffset) + IntToZeroPad(2, parts[layout->monthAt]) +
         IntToZeroPad(2, parts[layout->dayAt]);
}

TDateTime DateFromYYYYMMDD(const AnsiString& S) {
  TDateTime date;
  if (S.size() != 8 ||
      !TryDate(StrToInt64Def(Copy(S, 1, 4), 0), StrToInt64Def(Copy(S, 5, 2), 0), StrToInt64Def(Copy(S, 7, 2), 0), date))
    return 0;
  return date;
}

bool IsValidYYYYMMDD(const AnsiString& S) {
  if (S.empty()) return true;
  // Exactly eight digits: a longer text such as "202412305" would otherwise pass on its first eight.
  if (S.size() != 8 || S.find_first_not_of("0123456789") != AnsiString::npos) return false;
  return DateFromYYYYMMDD(S) != 0 && S >= "17530101" && S <= "99991231";
}

TDateTime DateTimeFromStamp(const AnsiString& S) {
  static const size_t at[7][2] = {{1, 4}, {5, 2}, {7, 2}, {9, 2}, {11, 2}, {13, 2}, {15, 3}};
  Int64 v[7];
  for (int i = 0; i < 7; ++i) v[i] = StrToInt64Def(Copy(S, at[i][0], at[i][1]), 0);
  for (int i = 3; i < 7; ++i)
    if (v[i] < 0 || v[i] > 999) return 0;
  TDateTime time, date = 0;
  if (!TryEncodeTime(static_cast<Word>(v[3]), static_cast<Word>(v[4]), static_cast<Word>(v[5]), static_cast<Word>(v[6]), time))
    return 0;
  if (v[0] != 0 && v[1] != 0 && v[2] != 0 && !TryDate(v[0], v[1], v[2], date)) return 0;
  return date + time;
}

// ======================================================================== numbers

namespace {
// The value as it reads back from its 15-digit text.
double RoundTrip(double x) {
  double v;
  return TryStrToFloat(FloatToStr(x), v) ? v : x;
}
}  // namespace

double RoundFloat(int Digits, double X) {
  if (!std::isfinite(X)) return X;
  double v = RoundTrip(X);
  v += v > 0 ? 1e-12 : -1e-12;
  double r;
  return TryStrToFloat(FloatToStrF(v, ffFixed, 18, Digits), r) ? r : X;
}

int CompareRoundedFloat(double A, double B) {
  double a = RoundTrip(A), b = RoundTrip(B);
  if (std::fabs(a - b) < 1e-10) return 0;
  return a < b ? -1 : 1;
}

// ======================================================================== durations

namespace {

Variant DurationResult(Int64 seconds, const AnsiString& text) {
  Variant r = VarArrayCreate({{0, 1}});
  r[0] = seconds >= INT32_MIN && seconds <= INT32_MAX ? Variant(static_cast<int>(seconds)) : Variant(static_cast<long long>(seconds));
  r[1] = text;
  return r;
}

// At least eight characters, two colons, digits and colons only; trailing blanks do not count.
bool IsDurationText(const AnsiString& T) {
  AnsiString t = TrimRight(T);
  int colons = 0;
  for (char c : t) colons += c == ':';
  return Trim(T).size() >= 8 && colons == 2 && t.find_first_not_of("0123456789:") == AnsiString::npos;
}

// Hours, minutes and seconds of the text in seconds; false for an empty field or an overflow.
bool DurationSeconds(const AnsiString& T, Int64& seconds) {
  static const Int64 factors[3] = {3600, 60, 1};
  AnsiString t = TrimRight(T);
  seconds = 0;
  for (int i = 0; i < 3; ++i) {
    Int64 field, scaled;
    if (!TryStrToInt64(GetToken(t, ":", i + 1), field) || __builtin_mul_overflow(field, factors[i], &scaled) ||
        __builtin_add_overflow(seconds, scaled, &seconds))
      return false;
  }
  return true;
}

}  // namespace

Variant AddDurationText(const AnsiString& T1, const AnsiString& T2, int Sign) {
  Int64 s1, s2, total;
  if (!IsDurationText(T1) || !IsDurationText(T2) || (Sign != 1 && Sign != -1) || !DurationSeconds(T1, s1) ||
      !DurationSeconds(T2, s2) || __builtin_add_overflow(s1, Sign * s2, &total))
    return DurationResult(0, "000:00:00");
  return DurationResult(total, SecondsToDurationText(total));
}

AnsiString SecondsToDurationText(Int64 Seconds) {
  unsigned long long n = Seconds < 0 ? 0 - static_cast<unsigned long long>(Seconds) : Seconds;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%04llu:%02llu:%02llu", Seconds < 0 ? "-" : "", n / 3600, n / 60 % 60, n % 60);
  return buf;
}

// ======================================================================== alert log and install path

bool WriteAlertLog(const AnsiString& Name, const AnsiString& Msg, const AnsiString& Period) {
  try {
    AnsiString base = GetInstallPath();
    if (base.empty()) base = ExecutableDir();
    AnsiString folder = IncludeTrailingPathDelimiter(base) + "Log";
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) return false;
    // The name is part of a file name only: a path delimiter in it must not lead elsewhere.
    AnsiString name = Name;
    for (char& c : name)
      if (c == PathDelim || c == '\0') c = '_';
    const TDateTime now = Now();
    const char* pattern = Period == "M" ? "YYYYMM" : Period == "Y" ? "YYYY" : "YYYYMMDD";
    AnsiString file = folder + PathDelim + "Alert_" + name + "_" + FormatDateTime(pattern, now);
    if (Pos(".", Name) == 0) file += ".log";
    const AnsiString stamp = FormatDateTime("YYYY/MM/DD hh:nn:ss:zzz", now);
    return AppendTextLine(file, "[" + stamp + "] " + Msg);
  } catch (const xkv::Exception&) {
    // The log is where errors end up: a folder or registry failure here can only be answered by false.
    return false;
  }
}

AnsiString GetInstallPath() {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kOrkestelRegistryKey)) return {};
    AnsiString path = reg.ReadString("ClientPath");
    return path.empty() ? reg.ReadString("ServerPath") : path;
  } catch (const xkv::ERegistryException&) {
    // A folder value of the wrong type counts as no installation folder.
    return {};
  }
}

// ======================================================================== code pages

AnsiString WideToAnsiCP(const WideString& WS, UINT CodePage) {
  int size = 0;
  try {
    size = WideCharToMultiByte(CodePage, 0, WS.c_str(), -1, nullptr, 0, nullptr, nullptr);
  } catch (const EConvertError&) {  // a code page the system cannot convert
    size = 0;
  }
  if (size == 0) return WideToAnsi(WS);
  AnsiString buffer(size, '\0');
  WideCharToMultiByte(CodePage, 0, WS.c_str(), -1, buffer.data(), size, nullptr, nullptr);
  return AnsiString(buffer.c_str());
}

WideString AnsiToWideCP(const AnsiString& S, UINT CodePage) {
  int count = 0;
  try {
    if (!S.empty()) count = MultiByteToWideChar(CodePage, 0, S.data(), static_cast<int>(S.size()), nullptr, 0);
  } catch (const EConvertError&) {
    count = 0;
  }
  if (count == 0) return AnsiToWide(S);
  WideString buffer(count + 1, u'\0');
  MultiByteToWideChar(CodePage, 0, S.data(), static_cast<int>(S.size()), buffer.data(), count);
  return WideString(buffer.c_str());
}

namespace {

using TElementConversion = Variant (*)(const Variant& element, UINT codePage);

Variant WideElementToAnsi(const Variant& e, UINT cp) { return WideToAnsiCP(e.AsWideString(), cp); }
// The element's 8-bit form in the system code page, re-read as the code page.
Variant WideElementReread(const Variant& e, UINT cp) { return AnsiToWideCP(e.AsString(), cp); }

// Converts the wide-text elements of an array copy: one dimension recursing into nested arrays through
// `whole`, two dimensions without recursion, more dimensions unchanged.
Variant ConvertArray(const Variant& V, UINT cp, TElementConversion element, Variant (*whole)(const Variant&, UINT)) {
  Variant r = V;
  if (r.DimCount() == 1) {
    for (int i = r.LowBound(1); i <= r.HighBound(1); ++i) {
      if (r[i].IsArray()) r[i] = whole(r[i], cp);
      else if (r[i].VarType() == varOleStr) r[i] = element(r[i], cp);
    }
  } else if (r.DimCount() == 2) {
    for (int i = r.LowBound(1); i <= r.HighBound(1); ++i)
      for (int j = r.LowBound(2); j <= r.HighBound(2); ++j)
        if (r.At({i, j}).VarType() == varOleStr) r.At({i, j}) = element(r.At({i, j}), cp);
  }
  return r;
}

// Runs a conversion; an exception is logged under "libstrs" with the tag and V comes back unconverted.
template <class F>
Variant Guarded(const Variant& V, const char* tag, F convert) {
  try {
    return convert();
  } catch (const std::exception& e) {
    WriteAlertLog("libstrs", AnsiString(tag) + e.what(), "D");
    return V;
  }
}

}  // namespace

Variant VarWideToAnsi(const Variant& V, UINT CodePage) {
  if (VarIsEmptyOrNull(V)) return V;
  return Guarded(V, "LINE[2735] ", [&]() -> Variant {
    if (V.IsArray()) return ConvertArray(V, CodePage, WideElementToAnsi, VarWideToAnsi);
    return V.IsString() ? Variant(WideToAnsiCP(V.AsWideString(), CodePage)) : V;
  });
}

Variant VarAnsiToWide(const Variant& V, UINT CodePage) {
  if (VarIsEmptyOrNull(V)) return V;
  return Guarded(V, "LINE[115] ", [&]() -> Variant {
    if (V.IsArray()) return ConvertArray(V, CodePage, WideElementReread, VarAnsiToWide);
    return V.IsString() ? Variant(AnsiToWideCP(V.AsString(), CodePage)) : V;
  });
}

}  // namespace vorn
