// The look-up window service.
#include "suite/host/Pickwin.h"

#include <functional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "suite/host/Calculator.h"
#include "suite/appserver/LookupDefinitions.h"

namespace suite {

namespace {

using xkv::Arg;
using xkv::VariantArgs;

// The year the ROC calendar counts from.
constexpr int kRocBaseYear = 1911;

// Checks a typed value: '' when the window takes it, else the reason it refuses it.
using TInputCheck = std::function<AnsiString(const AnsiString&)>;

// A window where the user types a value: asks until a value passes the check ('' when cancelled);
// each refused value shows an error box with the reason.
AnsiString ChooseTyped(const char* caption, const AnsiString& text, const TInputCheck& check) {
  // Ends only with an empty answer or a value that passes the check. Each round opens with the
  // original text, not with the refused one, and an answer of blanks alone is trimmed to '' and so
  // counts as cancelled.
  for (;;) {
    xkv::TDialogRecord record;
    record.Caption = caption;
    record.Text = text;
    AnsiString typed = xkv::Trim(xkv::DialogService().Choose(record));
    if (typed.empty()) return {};
    AnsiString refusal = check(typed);
    if (refusal.empty()) return typed;
    xkv::MessageBox(0, refusal, caption, xkv::MB_OK | xkv::MB_ICONERROR);
  }
}

// A window offering items, each a code and the caption shown for it; the chosen code, '' for none.
AnsiString ChooseItem(const AnsiString& caption, const AnsiString& text, const Variant& rows) {
  xkv::TDialogRecord record;
  record.Caption = caption;
  record.Text = text;
  // The empty test must come first, since a result without rows has no bounds to ask for.
  // HighBound is the last index, hence <=.
  for (int i = 0; !rows.IsEmpty() && i <= rows.HighBound(1); ++i) {
    record.Buttons.push_back(rows[i][0].ToStr());
    // The caption is the row's last column. For a query of one column, as in Phrase, code and
    // caption are the same text; for two, as in Characters, the second is shown and the first
    // answered.
    record.ButtonCaptions.push_back(rows[i][rows[i].HighBound(1)].ToStr());
  }
  return xkv::DialogService().Choose(record);
}

AnsiString RowText(const Variant& row) {
  AnsiString text;
  // Empty columns at the start add no blank, but one in the middle still does: "A1", "", "Box"
  // gives "A1  Box" with two blanks.
  for (int c = row.LowBound(1); c <= row.HighBound(1); ++c) {
    if (!text.empty()) text += ' ';
    text += row[c].ToStr();
  }
  return text;
}

// '' when the text is a date of the calendar ("YYYYMMDD", or "YYYMMDD" in ROC years).
AnsiString CheckDay(const AnsiString& text, bool roc) {
  // With the ROC flag "1130229" splits into 113, 02 and 29; 113 + 1911 is 2024, a leap year, so it
  // passes, while "1120229" falls in 2023 and is refused.
  size_t yearDigits = roc ? 3 : 4;
  xkv::Integer year = 0, month = 0, day = 0;
  xkv::TDateTime date;
  // The length and digit tests must stay first: they keep the substr calls within the text and
  // shut out signs and blanks before the numbers are converted. ROC year 000 would encode as 1911,
  // a valid date, so it needs its own test at the end.
  if (text.size() != yearDigits + 4 || text.find_first_not_of("0123456789") != AnsiString::npos ||
      !xkv::TryStrToInt(text.substr(0, yearDigits), year) || !xkv::TryStrToInt(text.substr(yearDigits, 2), month) ||
      !xkv::TryStrToInt(text.substr(yearDigits + 2, 2), day) ||
      !xkv::TryEncodeDate(static_cast<xkv::Word>(roc ? year + kRocBaseYear : year), static_cast<xkv::Word>(month),
                          static_cast<xkv::Word>(day), date) ||
      (roc && year == 0))
    return "\"" + text + "\" is no date (" + (roc ? "YYYMMDD" : "YYYYMMDD") + ")";
  return {};
}

}  // namespace

TPickwin::TPickwin(std::shared_ptr<THostDatabase> db) : db_(std::move(db)) {
  // The strings are the names callers use, separate from the C++ method names, so changing one
  // breaks its callers. Methods that read several arguments or write one back get the whole list
  // instead of a single value.
  Method("F2GetData", [this](VariantArgs& a) { return F2GetData(Arg(a, 0)); });
  Method("ShowInputDay", [this](VariantArgs& a) { return InputDay(Arg(a, 0)); });
  Method("GetPhrase2", [this](VariantArgs& a) { return Phrase(a); });
  Method("ShowCharaters", [this](VariantArgs& a) { return Characters(a); });
  Method("GetCalcValue", [this](VariantArgs& a) { return Calculate(a); });
}

Variant TPickwin::F2GetData(const Variant& params) {
  // A difference of 9 means at least ten elements, enough for low + 9, the furthest one read here.
  if (!params.IsArray() || params.HighBound(1) - params.LowBound(1) < 9)
    throw xkv::EOleException("F2GetData takes the nineteen look-up parameters");
  // Elements are addressed from the lower bound because a caller's array need not start at 0.
  int low = params.LowBound(1);
  AnsiString table = params[low].ToStr(), number = params[low + 1].ToStr();
  TLookupDefinition def = FindLookup(*db_, table, number);
  if (def.ListSql.empty()) throw xkv::EOleException("The look-up " + table + " " + number + " lists nothing");
  Variant rows = db_->Select(def.ListSql, ParamList(params[low + 2]));
  int count = rows.IsEmpty() ? 0 : rows.HighBound(1) + 1;
  // With the completion flag set, two or more rows still fall through to the window, as the code
  // is then ambiguous.
  if (params[low + 9].AsBoolean() && count <= 1) return count ? xkv::VarArrayOf({rows[0]}) : Variant();
  xkv::TDialogRecord record;
  record.Caption = def.Title;
  record.Text = table + " " + number;
  for (int i = 0; i < count; ++i) {
    record.Buttons.push_back(rows[i][0].ToStr());
    record.ButtonCaptions.push_back(RowText(rows[i]));
  }
  AnsiString code = xkv::DialogService().Choose(record);
  // The dialog answers just the code, so its row is looked up again. If rows share a code the
  // first one is answered; a code that matches no row gives Unassigned.
  for (int i = 0; i < count && !code.empty(); ++i)
    if (rows[i][0].ToStr() == code) return xkv::VarArrayOf({rows[i]});
  return {};
}

Variant TPickwin::InputDay(const Variant& params) {
  if (!params.IsArray() || params.HighBound(1) - params.LowBound(1) < 1)
    throw xkv::EOleException("ShowInputDay takes [ROC flag, date, database]");
  bool roc = params[params.LowBound(1)].AsBoolean();
  AnsiString start = params[params.LowBound(1) + 1].ToStr();
  // The start date is only displayed; the check applies to what is typed.
  return Variant(ChooseTyped("日期", start, [roc](const AnsiString& typed) { return CheckDay(typed, roc); }));
}

Variant TPickwin::Phrase(VariantArgs& args) {
  if (args.size() < 4) throw xkv::EOleException("GetPhrase2 takes user, company, window and the text");
  // The bind order differs from the argument order: the company, args[1], is ?1 and the user,
  // args[0], is ?2. Sorting PH002 descending lists the user's own phrases before the shared ones,
  // whose PH002 is ''.
  Variant rows = db_->Select(
      "SELECT PH004 FROM ADMPH WHERE PH001 = ?1 AND (PH002 = ?2 OR PH002 = '') ORDER BY PH002 DESC, PH003",
      {args[1].ToStr(), args[0].ToStr()});
  AnsiString phrase = ChooseItem("常用语", args[3].ToStr(), rows);
  if (phrase.empty()) return Variant(-1);
  args[3] = phrase;
  return Variant(0);
}

Variant TPickwin::Characters(VariantArgs& args) {
  // The second column exists for the caption, since ChooseItem shows the last column and answers
  // the first.
  Variant rows = db_->Select("SELECT SC003, SC003 || ' ' || SC004 FROM ADMSC WHERE SC001 = ?1 ORDER BY SC002",
                             {Arg(args, 2).ToStr()});
  AnsiString chosen = ChooseItem("特殊字符", Arg(args, 2).ToStr(), rows);
  return chosen.empty() ? Variant() : xkv::VarArrayOf({chosen});
}

Variant TPickwin::Calculate(VariantArgs& args) {
  double value = 0;
  // ChooseTyped returns the text and not its value, so the check stores the result through the
  // reference. The loop stops at the first text that passes, so value belongs to the accepted
  // expression. A conversion error becomes the reason shown to the user; other exceptions leave
  // the window and reach the caller.
  AnsiString typed = ChooseTyped("计算器", Arg(args, 0).ToStr(), [&value](const AnsiString& text) -> AnsiString {
    try {
      value = EvaluateArithmetic(text);
      return {};
    } catch (const xkv::EConvertError& e) {
      return e.Message();
    }
  });
  return Variant(typed.empty() ? AnsiString() : FormatCalcResult(value));
}

}  // namespace suite
