// SysUtils: Format and its argument specifiers.
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtilsChars.h"

namespace xkv {

using namespace sysutils;

// ======================================================================== Format

namespace {

// Expands a format text by copying its literal runs and replacing specifiers with converted
// arguments. Format makes one TFormatter per call, and Run drives it: Spec parses index, flag,
// width and precision, takes the value through NextArg and hands it to Convert, which checks the
// type and makes the text. The position in the format text travels by reference, so each step
// leaves it just past what it consumed. The argument cursor is shared too, so a "*" uses up an
// argument before the value itself is taken. A specifier that does not suit its argument raises
// EConvertError.
bool IsIntegerType(Word t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

// Currency counts as a float here because FloatText has its own branch for it.
bool IsFloatType(Word t) { return t == varSingle || t == varDouble || t == varCurrency || t == varDate; }

// Keeps references to the format text and the arguments, so both must outlive it. The cursor is
// not reset, so an object serves a single Run.
class TFormatter {
public:
  TFormatter(const AnsiString& format, const VariantArgs& args) : format_(format), args_(args) {}

  AnsiString Run() {
    AnsiString out;
    size_t i = 0;
    while (i < format_.size()) {
      size_t pct = format_.find('%', i);
      out.append(format_, i, pct == AnsiString::npos ? AnsiString::npos : pct - i);
      if (pct == AnsiString::npos) break;
      i = pct + 1;
      if (i < format_.size() && format_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      out += Spec(i);
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + format_ + "' invalid or incompatible with argument");
  }

  // The bounds check for all arguments sits here, so an explicit index past the end is caught when
  // the value is fetched, not when the index is parsed.
  const Variant& NextArg() {
    if (next_ >= args_.size()) throw EConvertError("No argument for format '" + format_ + "'");
    return args_[next_++];
  }

  // A number, "*" (taken from the arguments) or nothing (-1).
  int Number(size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      const Variant& v = NextArg();
      if (!IsIntegerType(v.VarType())) Invalid();
      return v.AsInteger();
    }
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
    int n = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') n = n * 10 + (format_[i++] - '0');
    return n;
  }

  AnsiString Spec(size_t& i) {
    // The first number may be an index or a width, and only a following ":" tells which. In
    // "%2:5d" the 2 becomes the index and 5 is read later as the width; in "%5d" the 5 stays the
    // width.
    int number = Number(i);
    if (i < format_.size() && format_[i] == ':') {
      if (number < 0) Invalid();
      // The index counts from 0 and moves the cursor for later specifiers too: "%1:s %s" shows
      // arguments 1 and 2.
      next_ = number;
      ++i;
      number = -1;
    }
    bool left = false;
    if (number < 0 && i < format_.size() && format_[i] == '-') {
      left = true;
      ++i;
    }
    int width = number < 0 ? Number(i) : number;
    int precision = -1;
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      // A "." without digits makes Number return -1, which becomes precision 0 rather than the
      // default.
      precision = std::max(0, Number(i));
    }
    if (i >= format_.size()) Invalid();
    char type = UpChar(format_[i++]);
    AnsiString text = Convert(type, NextArg(), precision);
    // Width is a minimum: longer text is not cut. "%5d" with 42 puts three spaces before it,
    // "%-5d" puts them after.
    if (width > static_cast<int>(text.size())) {
      AnsiString pad(width - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  AnsiString Convert(char type, const Variant& v, int precision) {
    Word t = v.VarType();
    switch (type) {
      case 'D': case 'U': case 'X': {
        // Booleans, error codes and arrays are refused, as their type codes are not in this file's
        // IsIntegerType.
        if (!IsIntegerType(t)) Invalid();
        Int64 n = v.AsInt64();
        // An Int64 argument shows all 64 bits, any other integer its 32 bits.
        unsigned long long bits = t == varInt64 ? static_cast<unsigned long long>(n) : static_cast<Cardinal>(n);
        AnsiString digits;
        // Negating as unsigned keeps the lowest Int64 defined, whose magnitude does not fit a
        // signed Int64.
        if (type == 'D') digits = std::to_string(n < 0 ? 0 - static_cast<unsigned long long>(n) : n);
        else if (type == 'U') digits = std::to_string(bits);
        else digits = IntToHex(static_cast<Int64>(bits), 0);
        // For integers the precision is a minimum digit count. The sign is added after the zeros,
        // so "%.5d" with -42 gives "-00042".
        if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
        return type == 'D' && n < 0 ? "-" + digits : digits;
      }
      case 'S': {
        if (!v.IsString()) Invalid();
        AnsiString s = v.AsString();
        // For texts the precision is a maximum, counted in bytes.
        return precision >= 0 && precision < static_cast<int>(s.size()) ? s.substr(0, precision) : s;
      }
      case 'E': case 'G':
        return FloatText(v, type == 'E' ? ffExponent : ffGeneral, precision < 0 ? 15 : precision, 3);
      case 'F': case 'N': case 'M': {
        TFloatFormat f = type == 'F' ? ffFixed : type == 'N' ? ffNumber : ffCurrency;
        // Without a precision, "M" takes the decimals from the format settings, while "F" and "N"
        // use 2.
        int decimals = precision >= 0 ? precision : type == 'M' ? FormatSettings().CurrencyDecimals : 2;
        return FloatText(v, f, t == varCurrency ? 19 : 18, decimals);
      }
      default: Invalid();
    }
  }

  // A Currency keeps its exact digits: it is rounded from the scaled integer, never via a double.
  AnsiString FloatText(const Variant& v, TFloatFormat format, int precision, int digits) const {
    if (!IsFloatType(v.VarType())) Invalid();
    if (v.VarType() == varCurrency) return CurrToTextF(v.AsCurrency(), format, precision, digits);
    return FloatToStrF(v.AsDouble(), format, precision, digits);
  }

  const AnsiString& format_;
  const VariantArgs& args_;
  size_t next_ = 0;
};

}  // namespace

AnsiString Format(const AnsiString& format, const VariantArgs& args) { return TFormatter(format, args).Run(); }

AnsiString Format(const AnsiString& format, std::initializer_list<Variant> args) {
  return Format(format, VariantArgs(args));
}

}  // namespace xkv
