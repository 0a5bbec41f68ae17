// The look-up window service.
#include "suite/host/Pickwin.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "suite/host/LookupDefinitions.h"

namespace suite {

namespace {

using xkv::Arg;
using xkv::VariantArgs;

// A free-text choice: the caption of the window and the text it opens with.
AnsiString ChooseText(const char* caption, const AnsiString& text) {
  xkv::TDialogRecord record;
  record.Caption = caption;
  record.Text = text;
  return xkv::DialogService().Choose(record);
}

AnsiString RowText(const Variant& row) {
  AnsiString text;
  for (int c = row.LowBound(1); c <= row.HighBound(1); ++c) text += (text.empty() ? "" : " ") + row[c].ToStr();
  return text;
}

}  // namespace

TPickwin::TPickwin(std::shared_ptr<THostDatabase> db) : db_(std::move(db)) {
  Method("F2GetData", [this](VariantArgs& a) { return F2GetData(Arg(a, 0)); });
  Method("ShowInputDay", [](VariantArgs& a) {
    const Variant& p = Arg(a, 0);
    return Variant(ChooseText("日期", p.IsArray() && p.HighBound(1) >= 1 ? p[1].ToStr() : AnsiString()));
  });
  Method("GetPhrase2", [](VariantArgs& a) {
    AnsiString phrase = ChooseText("常用语", Arg(a, 3).ToStr());
    if (phrase.empty()) return Variant(-1);
    if (a.size() > 3) a[3] = phrase;
    return Variant(0);
  });
  Method("ShowCharaters", [](VariantArgs&) { return Variant(ChooseText("字符", "")); });
  Method("GetCalcValue", [](VariantArgs& a) {
    AnsiString result = ChooseText("计算器", Arg(a, 0).ToStr());
    return Variant(result.empty() ? Arg(a, 0).ToStr() : result);
  });
}

Variant TPickwin::F2GetData(const Variant& params) {
  if (!params.IsArray() || params.HighBound(1) - params.LowBound(1) < 9)
    throw xkv::EOleException("F2GetData takes the nineteen look-up parameters");
  int low = params.LowBound(1);
  AnsiString table = params[low].ToStr(), number = params[low + 1].ToStr();
  TLookupDefinition def = FindLookup(*db_, table, number);
  if (def.ListSql.empty()) throw xkv::EOleException("The look-up " + table + " " + number + " lists nothing");
  Variant rows = db_->Select(def.ListSql, ParamList(params[low + 2]));
  int count = rows.IsEmpty() ? 0 : rows.HighBound(1) + 1;
  if (params[low + 9].AsBoolean() && count <= 1) return count ? xkv::VarArrayOf({rows[0]}) : Variant();
  xkv::TDialogRecord record;
  record.Caption = def.Title;
  record.Text = table + " " + number;
  for (int i = 0; i < count; ++i) {
    record.Buttons.push_back(rows[i][0].ToStr());
    record.ButtonCaptions.push_back(RowText(rows[i]));
  }
  AnsiString code = xkv::DialogService().Choose(record);
  for (int i = 0; i < count && !code.empty(); ++i)
    if (rows[i][0].ToStr() == code) return xkv::VarArrayOf({rows[i]});
  return {};
}

}  // namespace suite
