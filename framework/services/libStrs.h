// Free routines every part of the framework uses: fields of separated texts, padding and replacing, the
// five date layouts (two with the year of the Republic of China), eight-digit date texts, rounding and
// tolerant comparison of floats, durations "HHH:MM:SS", the dated alert log, the install path, and
// conversions of texts and variants between wide text and a code page. Texts are bytes in the process
// code page; separators are searched multibyte-aware, so they never match a trail byte.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Int64;
using xkv::TDateTime;
using xkv::UINT;
using xkv::Variant;
using xkv::WideString;

// The installation's registry key below HKEY_LOCAL_MACHINE.
inline constexpr char kOrkestelRegistryKey[] = "Software\\XKV\\Orkestel";

// ---- texts
// S with Fill repeated in front (behind) while it is shorter than Width; never cut.
AnsiString PadLeft(const AnsiString& S, int Width, const AnsiString& Fill = " ");
AnsiString PadRight(const AnsiString& S, int Width, const AnsiString& Fill = " ");
// N with at least Width digits, zeros in front, a minus sign before the zeros.
AnsiString IntToZeroPad(int Width, Int64 N);
// The N-th field (1-based) of S split at the whole Sep; '' when there are fewer fields or N < 1.
AnsiString GetToken(const AnsiString& S, const AnsiString& Sep, int N);
// 0 for an empty S, else the number of fields GetToken can return.
int CountFields(const AnsiString& S, const AnsiString& Sep);
// Head := the text before the first Sep, S := the text after it; without Sep: Head := S, S := ''.
void CutHead(AnsiString& S, const AnsiString& Sep, AnsiString& Head);
// The fields of S split at the whole Sep, trimmed; empty fields are left out.
std::vector<AnsiString> SplitNonEmpty(const AnsiString& S, const AnsiString& Sep);
// Sub occurs in S, letters compared without case (multibyte-aware).
bool ContainsText(const AnsiString& S, const AnsiString& Sub);
// Every occurrence of Old replaced by New, repeated from the start until none is left; nothing changes
// when Old and New differ only in letter case. A New that is longer than Old is put in by one pass
// from left to right, so the call always ends.
AnsiString ReplaceAll(const AnsiString& S, const AnsiString& Old, const AnsiString& New, bool TrimResult);
bool IsLoopback(const AnsiString& S);
// The Chinese caption of a dialog button name ("Yes", "OK", ...), else S.
AnsiString LocalizeButtonCaption(const AnsiString& S);

// ---- variants
Variant VarIIf(bool Cond, const Variant& A, const Variant& B);
bool VarIsEmptyOrNull(const Variant& V);

// ---- dates and numbers. Kinds: 1 Y-M-D, 2 M-D-Y, 3 D-M-Y, 4 and 5 Y-M-D with the year - 1911 written
// with at least two and three digits.
AnsiString DateToTextByKind(int Kind, const AnsiString& Sep, TDateTime Date);
// The date text followed by " hh:nn:ss:zzz".
AnsiString DateTimeToTextByKind(int Kind, const AnsiString& Sep, TDateTime DateTime);
// Parts separated by the whole Sep; a day beyond the month's end runs on into the next month; 0 when
// invalid.
TDateTime TextToDateByKind(const AnsiString& S, int Kind, const AnsiString& Sep);
// "YYYYMMDD" of the parts (the date itself unchecked); "0" when a part is missing or not positive.
AnsiString NormalizeDateText(const AnsiString& S, int Kind, const AnsiString& Sep);
TDateTime DateFromYYYYMMDD(const AnsiString& S);
// True for '' and for eight digits naming a valid date from 17530101 to 99991231.
bool IsValidYYYYMMDD(const AnsiString& S);
// The date-time of "YYYYMMDDhhnnsszzz"; the time alone when the date parts are 0; 0 on error.
TDateTime DateTimeFromStamp(const AnsiString& S);
// X rounded half away from zero to Digits decimals, after a 15-digit text round trip.
double RoundFloat(int Digits, double X);
// 0 when A and B are equal within 1e-10 after the 15-digit round trip, else -1 or 1.
int CompareRoundedFloat(double A, double B);
// [total seconds, duration text] of T1 + Sign * T2; [0, "000:00:00"] for invalid input.
Variant AddDurationText(const AnsiString& T1, const AnsiString& T2, int Sign);
// "HHHH:MM:SS", a minus sign in front when negative.
AnsiString SecondsToDurationText(Int64 Seconds);

// ---- files, registry and code pages
// Appends "[YYYY/MM/DD hh:nn:ss:zzz] Msg" to <install>/Log/Alert_<Name>_<date>.log, the date by Period
// ("D" day, "M" month, "Y" year, else day); no ".log" when Name holds a dot. False when not written.
bool WriteAlertLog(const AnsiString& Name, const AnsiString& Msg, const AnsiString& Period);
// Registry value ClientPath, else ServerPath, of the installation's key; '' when neither is there.
AnsiString GetInstallPath();
AnsiString WideToAnsiCP(const WideString& WS, UINT CodePage);
WideString AnsiToWideCP(const AnsiString& S, UINT CodePage);
// Copies of V with their wide (8-bit) texts converted; see the rules for arrays in the source.
Variant VarWideToAnsi(const Variant& V, UINT CodePage);
Variant VarAnsiToWide(const Variant& V, UINT CodePage);

}  // namespace vorn
