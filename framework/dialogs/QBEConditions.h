// The condition texts of the query-by-example dialog: the description of each field offered in its
// condition grid (TRecordInfo), the condition of one grid row, the WHERE text of the grid, the detail
// filter as a count subquery, the ORDER BY text of the sort list, and the helpers they share.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/db/Field.h"
#include "platform/classes/StringList.h"

namespace vorn {

using xkv::AnsiString;

// The description of one field offered in the condition grid.
class TRecordInfo : public xkv::TObject {
  XKV_CLASS(TRecordInfo, xkv::TObject)
public:
  TRecordInfo();
  AnsiString DisplayLabel;
  AnsiString EditMask;                       // the date or year-month edit mask, '' otherwise
  std::unique_ptr<xkv::TStringList> PickList;  // lines: shown text TAB stored value
  AnsiString Expression;                     // the column written into the WHERE text
  xkv::TFieldType DataType = xkv::ftString;
  bool IsCheckBox = false;
};

// Entries "field name=display label", each owning its TRecordInfo.
class TRecordInfoList : public xkv::TStringList {
  XKV_CLASS(TRecordInfoList, xkv::TStringList)
public:
  TRecordInfoList() = default;
  ~TRecordInfoList() override;
  // The first description whose DisplayLabel equals Label ignoring case; nil when none.
  TRecordInfo* FindRecordInfo(const AnsiString& Label) const;
  void ClearRecordInfo();
};

// 1 text, 0 number, -1 not offered.
int FieldTypeClass(xkv::TFieldType Type);

// The stored value of the line "shown TAB stored" whose shown text is Text; Text itself when none is.
AnsiString MapByPickList(const xkv::TStrings* List, const AnsiString& Text);

// The position (1-based) of the first occurrence of Word in Text when that occurrence is a whole
// word: it starts at the beginning of Text or after a blank, comma, CR or LF, and ends at the end or
// before one of them; 0 otherwise (later occurrences are not considered).
int IsWholeWordIn(const AnsiString& Word, const AnsiString& Text);

// "YYYYMMDD" of a date typed in the layout of Code (1 Y-M-D, 2 M-D-Y, 3 D-M-Y, 4 and 5 with the ROC
// year) with Separator; '' when it does not have three integer parts or the code is unknown.
AnsiString NormalizeConditionDate(const AnsiString& Text, int Code, const AnsiString& Separator);

// The number Text holds, written back in its shortest decimal form with every digit the user typed
// ("007" gives "7", "1.50" gives "1.5", "1e3" gives "1000"); false when Text is no number.
bool ShortestNumber(const AnsiString& Text, AnsiString& Number);

// What a grid row's condition depends on besides its cells.
struct TConditionContext {
  const xkv::TStrings* Operators = nullptr;  // the operator table: shown text TAB operator
  int DateFormatCode = 1;
  AnsiString DateSeparator = "/";
  AnsiString DateEditMask;                   // the data module's masks
  AnsiString YMEditMask;
};

// The condition of one grid row followed by a blank and its connector ("T.F = 'x' AND"); '' when
// the row gives none. Info is the row's field description (nil when its label is unknown).
AnsiString RowConditionText(const AnsiString& FieldCell, const AnsiString& OperatorCell, const AnsiString& ValueCell,
                            const AnsiString& ConnectorCell, const TRecordInfo* Info, const TConditionContext& Context);

// The WHERE text of the grid from the non-empty row conditions in order: each in parentheses
// followed by its connector, the connector of the last dropped.
AnsiString JoinRowConditions(const std::vector<AnsiString>& Rows);

// The master condition extended by the detail condition as a count subquery over the detail table.
struct TDetailFilter {
  AnsiString MasterTable;
  AnsiString MasterKeyFields;  // comma-separated
  AnsiString BodyTable;
  AnsiString BodyKeyFields;
  AnsiString JoinText;
};
AnsiString DetailFullWhere(const AnsiString& MasterWhere, const AnsiString& DetailWhere, const TDetailFilter& Filter);

// ORDER BY of the sort list: each item's part after its tab (qualified with MasterTable unless it is
// an expression of the select list), " desc" when checked, " asc" when not, separated by commas.
AnsiString SortClause(const std::vector<std::pair<AnsiString, bool>>& Items, const AnsiString& MasterTable,
                      const AnsiString& MasterSelectList);

// Whether a field's name marks a real column: its last Digits characters form a number above 0.
bool IsRealColumn(const AnsiString& FieldName, int Digits);

// The expression of a field offered in the grid: the qualified column, or the expression of its alias
// in the select list (found as a whole word, so "MB00" is not the one in "MB001"); false when the
// field is not offered.
bool GridFieldExpression(const AnsiString& FieldName, const AnsiString& MasterTable, const AnsiString& SelectList,
                         AnsiString& Expression);

}  // namespace vorn
