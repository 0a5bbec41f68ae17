// Condition texts of the query-by-example dialog.
#include "framework/dialogs/QBEConditions.h"

#include <cctype>

#include "framework/data/dmBase.h"
#include "framework/data/dmRadical.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {
namespace {

// The operators a condition may carry; an operator cell holding anything else gives no condition.
constexpr const char* kKnownOperators[] = {"=", ">=", "<=", ">", "<", "<>", "LLIKE", "RLIKE", "ILIKE", "IN"};
// The like operators: the pattern around the value.
struct LikeForm {
  const char* Operator;
  const char* Before;
  const char* After;
};
// With the value A1, LLIKE gives the pattern A1%, RLIKE gives %A1 and ILIKE gives %A1%.
constexpr LikeForm kLikeForms[] = {{"LLIKE", "", "%"}, {"RLIKE", "%", ""}, {"ILIKE", "%", "%"}};
// Bounds the written-out form, not the typed one: "1e999" is short but would need 1000 digits, so
// it is refused.
constexpr size_t kMaxNumberDigits = 400;

bool IsWordBoundary(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

AnsiString Quoted(const AnsiString& Value) {
  // A quote inside the value is doubled so that it does not end the literal: it's becomes 'it''s'.
  const AnsiString doubled = ReplaceAll(Value, "'", "''", false);
  return "'" + doubled + "'";
}

// The operator of the table that Operator names, '' when it names none of the table's known ones.
AnsiString TableOperator(const xkv::TStrings* Operators, const AnsiString& Operator) {
  bool known = false;
  for (const char* op : kKnownOperators) known = known || xkv::SameText(op, Operator);
  // Both tests must pass: the operator is one of kKnownOperators and stands in the second tab
  // field of a table line. Without a table there is no operator, and the row gives no condition.
  if (!known || !Operators) return {};
  for (int i = 0; i < Operators->Count(); ++i)
    if (xkv::SameText(GetToken(Operators->Get(i), "\t", 2), Operator)) return Operator;
  return {};
}

const LikeForm* FindLike(const AnsiString& Operator) {
  for (const LikeForm& f : kLikeForms)
    if (xkv::SameText(f.Operator, Operator)) return &f;
  return nullptr;
}

// "AND" or "OR" (an empty connector is the grid's default "AND"); '' for anything else.
AnsiString ValidConnector(const AnsiString& Connector) {
  // The result is upper case whatever was typed, and JoinRowConditions relies on there being only
  // these two connectors.
  if (Connector.empty() || xkv::SameText(Connector, "AND")) return "AND";
  if (xkv::SameText(Connector, "OR")) return "OR";
  return {};
}

// The IN list; false when an item of a number field is no number.
bool InItems(const AnsiString& Value, const TRecordInfo& Info, int Class, AnsiString& Items) {
  AnsiString rest = Value;
  std::vector<AnsiString> items;
  // The body runs at least once, so an empty value still yields one empty item.
  do {
    AnsiString item;
    CutHead(rest, ",", item);
    items.push_back(xkv::Trim(item));
  } while (!rest.empty());
  Items.clear();
  for (const AnsiString& item : items) {
    AnsiString written = item;
    AnsiString number;
    // An empty item is no number either and rejects the whole list. The call only checks; the item
    // is written as typed.
    if (Class == 0 && !ShortestNumber(item, number)) return false;
    // Each text item is translated by itself, since the pick list knows single values and not the
    // whole list. An empty item skips the lookup and becomes ''.
    if (Class == 1) written = Quoted(item.empty() ? item : MapByPickList(Info.PickList.get(), item));
    Items += (Items.empty() ? "" : ",") + written;
  }
  return true;
}

}  // namespace

XKV_DEFINE_CLASS(TRecordInfo, xkv::TObject)
XKV_DEFINE_CLASS(TRecordInfoList, xkv::TStringList)

TRecordInfo::TRecordInfo() : PickList(std::make_unique<xkv::TStringList>()) {}

// The list owns its record infos, which a plain string list would not free.
TRecordInfoList::~TRecordInfoList() { ClearRecordInfo(); }

// Compares labels without regard to case and answers the first match, or null. The cast requires
// that only TRecordInfo objects are ever added.
TRecordInfo* TRecordInfoList::FindRecordInfo(const AnsiString& Label) const {
  for (int i = 0; i < Count(); ++i) {
    auto* info = static_cast<TRecordInfo*>(Objects(i));
    if (info && xkv::AnsiCompareText(info->DisplayLabel, Label) == 0) return info;
  }
  return nullptr;
}

void TRecordInfoList::ClearRecordInfo() {
  // The objects are freed before Clear drops the pointers to them. A pointer obtained from
  // FindRecordInfo is invalid afterwards.
  for (int i = 0; i < Count(); ++i)
    if (TObject* o = Objects(i)) o->Free();
  Clear();
}

// The class decides how a value is written: 1 as quoted text, 0 as a number that ShortestNumber
// must accept, -1 for the remaining types.
int FieldTypeClass(xkv::TFieldType Type) {
  using namespace xkv;
  switch (Type) {
    case ftString: case ftFixedChar: case ftWideString:
      return 1;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftBytes:
    case ftVarBytes: case ftLargeint:
      return 0;
    default:
      return -1;
  }
}

// With the line "Yes", tab, "Y" the text Yes becomes Y. The match is exact in case, and a text
// that is not listed comes back unchanged, so a code typed directly also works.
AnsiString MapByPickList(const xkv::TStrings* List, const AnsiString& Text) {
  if (!List) return Text;
  for (int i = 0; i < List->Count(); ++i) {
    const AnsiString& line = List->Get(i);
    size_t tab = line.find('\t');
    if (tab != AnsiString::npos && line.substr(0, tab) == Text) return line.substr(tab + 1);
  }
  return Text;
}

// The position counts from 1 so that 0 can mean not found and the result serves as a condition:
// "NO" in "ID,NO" gives 4.
int IsWholeWordIn(const AnsiString& Word, const AnsiString& Text) {
  size_t pos = Word.empty() ? AnsiString::npos : Text.find(Word);
  if (pos == AnsiString::npos) return 0;
  size_t end = pos + Word.size();
  bool whole = (pos == 0 || IsWordBoundary(Text[pos - 1])) && (end == Text.size() || IsWordBoundary(Text[end]));
  return whole ? static_cast<int>(pos) + 1 : 0;
}


AnsiString NormalizeConditionDate(const AnsiString& Text, int Code, const AnsiString& Separator) {
  AnsiString text = xkv::Trim(Text);
  if (text.empty()) return {};
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    // A missing or non-numeric part becomes -1 and empties the result, which makes
    // RowConditionText drop the row.
    parts[i] = xkv::StrToIntDef(xkv::Trim(GetToken(text, Separator, i + 1)), -1);
    if (parts[i] == -1) return {};
  }
  int year, month, day;
  switch (Code) {
    case 1: year = parts[0], month = parts[1], day = parts[2]; break;
    case 2: month = parts[0], day = parts[1], year = parts[2]; break;
    case 3: day = parts[0], month = parts[1], year = parts[2]; break;
    // These codes count years from 1911: 113/5/7 with the separator "/" becomes 20240507.
    case 4: case 5: year = parts[0] + 1911, month = parts[1], day = parts[2]; break;
    default: return {};
  }
  return xkv::Format("%d%.2d%.2d", {year, month, day});
}

// Read as a decimal text and written back by moving the decimal point, so no digit is lost or added.
bool ShortestNumber(const AnsiString& Text, AnsiString& Number) {
  AnsiString s = xkv::Trim(Text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  AnsiString digits;
  // digits collects the number without its point, and point counts the digits before it: "12.5"
  // gives "125" and 2. An exponent then only has to move point.
  long point = -1;
  for (; i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      if (point >= 0) return false;
      point = static_cast<long>(digits.size());
    } else {
      digits += s[i];
    }
  }
  if (digits.empty()) return false;
  if (point < 0) point = static_cast<long>(digits.size());
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    AnsiString exponent = s.substr(i + 1);
    bool signedExp = !exponent.empty() && (exponent[0] == '+' || exponent[0] == '-');
    // At least one digit is needed, and at most five characters including the sign, so std::stol
    // cannot overflow and the zero padding below stays bounded.
    if (exponent.size() == (signedExp ? 1u : 0u) || exponent.size() > 5) return false;
    for (size_t k = signedExp ? 1 : 0; k < exponent.size(); ++k)
      if (!std::isdigit(static_cast<unsigned char>(exponent[k]))) return false;
    point += std::stol(exponent);
    i = s.size();
  }
  if (i != s.size()) return false;
  // Zeros fill the gap when the point has left the digits: "5e-3" has point -2, becomes "005" with
  // point 0 and ends as 0.005. In the other direction "1.25e3" is padded to 1250.
  if (point < 0) digits.insert(0, static_cast<size_t>(-point), '0'), point = 0;
  if (point > static_cast<long>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
  if (digits.size() > kMaxNumberDigits) return false;
  AnsiString whole = digits.substr(0, static_cast<size_t>(point));
  AnsiString fraction = digits.substr(static_cast<size_t>(point));
  // For zeros only, the search finds nothing and min limits the count to the length, so all are
  // erased; whole gets a single 0 back below.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (whole.empty()) whole = '0';
  Number = whole + (fraction.empty() ? "" : "." + fraction);
  // Negative zero loses its sign: "-0.00" gives 0.
  if (negative && Number != "0") Number = "-" + Number;
  return true;
}

AnsiString RowConditionText(const AnsiString& FieldCell, const AnsiString& OperatorCell, const AnsiString& ValueCell,
                            const AnsiString& ConnectorCell, const TRecordInfo* Info, const TConditionContext& Context) {
  const AnsiString field = xkv::Trim(FieldCell);
  // The cell may hold the operator's display text or the operator itself; the mapping turns the
  // first into the second before the check.
  const AnsiString op = TableOperator(Context.Operators, MapByPickList(Context.Operators, xkv::Trim(OperatorCell)));
  const AnsiString connector = ValidConnector(xkv::Trim(ConnectorCell));
  AnsiString value = ValueCell;
  // An incomplete row is no error: it gives an empty text, which JoinRowConditions skips.
  if (field.empty() || op.empty() || connector.empty() || xkv::Trim(value).empty() || !Info) return {};
  const bool in = xkv::SameText(op, "IN");
  // For IN the lookup is left to InItems, which does it item by item.
  if (!in) value = MapByPickList(Info->PickList.get(), value);
  // A field is known as a date by its mask. The test for an empty mask matters, because an unset
  // context mask would otherwise equal that of every field without one.
  if (!Info->EditMask.empty() && Info->EditMask == Context.DateEditMask) {
    value = NormalizeConditionDate(value, Context.DateFormatCode, Context.DateSeparator);
    if (xkv::Trim(value).empty()) return {};
  } else if (!Info->EditMask.empty() && Info->EditMask == Context.YMEditMask) {
    value = YearMonthToStorage(value, Context.DateFormatCode, Context.DateSeparator);
    if (xkv::Trim(value).empty()) return {};
  }
  const int typeClass = FieldTypeClass(Info->DataType);
  AnsiString condition;
  if (in) {
    AnsiString items;
    if (!InItems(value, *Info, typeClass, items)) return {};
    condition = Info->Expression + " " + op + " (" + items + ")";
  } else {
    const LikeForm* like = FindLike(op);
    if (typeClass == 0) {
      AnsiString number;
      value = ShortestNumber(value, number) ? number : AnsiString();
      if (!like && value.empty()) return {};
    }
    AnsiString written = value;
    AnsiString writtenOp = op;
    if (like) writtenOp = "like", written = like->Before + value + like->After;
    // A like pattern is quoted on number fields too, since the added % makes it text.
    if (like || typeClass == 1) written = Quoted(written);
    condition = Info->Expression + " " + writtenOp + " " + written;
  }
  return xkv::Trim(condition) + " " + connector;
}

AnsiString JoinRowConditions(const std::vector<AnsiString>& Rows) {
  AnsiString where;
  for (const AnsiString& c : Rows) {
    if (c.empty()) continue;
    // The last three characters are "AND" or " OR" with its blank, so one cut fits both: "A = 1
    // AND" becomes " (A = 1 ) AND".
    size_t cut = c.size() >= 3 ? c.size() - 3 : 0;
    where += " (" + c.substr(0, cut) + ") " + c.substr(cut);
  }
  // Removes the connector of the last row, which has nothing to connect to; without any rows the
  // result is empty.
  return where.substr(0, where.size() >= 3 ? where.size() - 3 : 0);
}

AnsiString DetailFullWhere(const AnsiString& MasterWhere, const AnsiString& DetailWhere, const TDetailFilter& Filter) {
  if (DetailWhere.empty()) return MasterWhere;
  const AnsiString mq = xkv::Trim(Filter.MasterTable).empty() ? AnsiString() : Filter.MasterTable + ".";
  const AnsiString bq = xkv::Trim(Filter.BodyTable).empty() ? AnsiString() : Filter.BodyTable + ".";
  AnsiString joins;
  // The key fields are paired by position and counted on the master side, so BodyKeyFields must
  // list as many in the same order.
  const int keys = CountFields(Filter.MasterKeyFields, ",");
  for (int i = 1; i <= keys; ++i)
    joins += " (" + mq + GetToken(Filter.MasterKeyFields, ",", i) + "=" + bq + GetToken(Filter.BodyKeyFields, ",", i) +
             ")" + " and ";
  // Counts the detail rows that belong to the master row and meet DetailWhere. The table name is
  // repeated as its alias so that the qualified key columns resolve, and the " and " ending joins
  // leads into the detail condition.
  AnsiString sub = AnsiString(" select count(*) FROM ..") + Filter.BodyTable + " " + Filter.BodyTable + Filter.JoinText +
                   " where " + joins + " ( " + DetailWhere + " ) ";
  return (MasterWhere.empty() ? AnsiString() : "(" + MasterWhere + ") and ") + " (" + sub + ") > 0 ";
}

AnsiString SortClause(const std::vector<std::pair<AnsiString, bool>>& Items, const AnsiString& MasterTable,
                      const AnsiString& MasterSelectList) {
  const AnsiString q = xkv::Trim(MasterTable).empty() ? AnsiString() : MasterTable + ".";
  AnsiString order;
  for (const auto& [line, descending] : Items) {
    AnsiString column = GetToken(line, "\t", 2);
    // A column named in the select list is used bare; any other is taken from the master table, as
    // in "M.NO asc,TITLE desc".
    if (!IsWholeWordIn(column, MasterSelectList)) column = q + column;
    order += column + (descending ? " desc," : " asc,");
  }
  if (!order.empty()) order.pop_back();
  return order;
}

bool IsRealColumn(const AnsiString& FieldName, int Digits) {
  // Keeps the subtraction below from going under zero for a name shorter than Digits.
  if (FieldName.size() < static_cast<size_t>(Digits)) return false;
  // With two digits "TA001" ends in 01 and counts as real; "TA00" and "NAME" give 0 and do not.
  return xkv::StrToIntDef(FieldName.substr(FieldName.size() - Digits), 0) > 0;
}

bool GridFieldExpression(const AnsiString& FieldName, const AnsiString& MasterTable, const AnsiString& SelectList,
                         AnsiString& Expression) {
  if (IsRealColumn(FieldName, 2) || MasterTable == "ATTACH") {
    Expression = MasterTable + "." + FieldName;
    return true;
  }
  if (int pos = FindWholeWord(FieldName, SelectList)) {
    // Takes what stands between the previous comma and the name: for TITLE in "M.NO,B.NAME TITLE"
    // that is "B.NAME ".
    AnsiString before = SelectList.substr(0, static_cast<size_t>(pos) - 1);
    size_t comma = before.rfind(',');
    Expression = comma == AnsiString::npos ? xkv::Trim(before) : before.substr(comma + 1);
    return true;
  }
  // Without a select list such a name cannot be resolved, and Expression is left untouched.
  if (SelectList.empty()) return false;
  Expression = MasterTable + "." + FieldName;
  return true;
}

}  // namespace vorn
