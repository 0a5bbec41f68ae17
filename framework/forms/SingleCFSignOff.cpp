// TfrmSingle: the sign-off setting queries a concrete form may ask the server.
#include <algorithm>

#include "framework/forms/SingleCF.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

constexpr const char* CR = "\r";

// Decides between the tables YQSMC and ADMMQ. Only "Y" counts as yes; an empty or other setting
// means ADMMQ.
bool FlowMode(const TBrokers& Brokers) {
  AnsiString flow;
  Brokers.GetSysInfoValue("SYS174", flow);
  return flow == "Y";
}

// A column or table name read from the settings: letters, digits and "_" only, so it cannot change
// what the query does.
bool IsPlainName(const AnsiString& Name) {
  // The test for empty is needed because all_of is true for an empty range.
  return !Name.empty() && std::all_of(Name.begin(), Name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// An array without elements has its high bound below its low bound. FirstRow and Cell read without
// a check, so this has to be asked before them.
bool HasRow(const Variant& Rows) { return !VarIsEmptyOrNull(Rows) && Rows.IsArray() && Rows.HighBound(1) >= Rows.LowBound(1); }

const Variant& FirstRow(const Variant& Rows) { return Rows[Rows.LowBound(1)]; }

const Variant& Cell(const Variant& Row, int Column) { return Row[Row.LowBound(1) + Column]; }

}  // namespace

// The type's own row comes before the "****" row ("*" sorts before letters and digits).
void TfrmSingle::GetSignOffSetting(const AnsiString& Program, const AnsiString& DocType, Variant& Value) {
  bool flow = FlowMode(*Brokers);
  // The part both queries share, from the program up to the open bracket. For program P1 and type
  // 310 the condition becomes MC001='P1' AND (MC002='310' OR MC002='****').
  AnsiString where = "=";
  where += xkv::QuotedStr(Program);
  where += " AND (";
  AnsiString sql = flow ? " SELECT MC001,MC002,MC006 " + AnsiString(CR) + " FROM $$YQSMC AS YQSMC    " + CR +
                              " WHERE MC001" + where + "MC002=" + xkv::QuotedStr(DocType) + " OR MC002='****') " +
                              " ORDER BY MC002 DESC"
                        : " SELECT MQ001,MQ002,MQ003 " + AnsiString(CR) + " FROM $$ADMMQ AS ADMMQ   " + CR +
                              " WHERE MQ001" + where + "MQ002=" + xkv::QuotedStr(DocType) + " OR MQ002='****') " +
                              " ORDER BY MQ002 DESC";
  // Only one result column is asked for although the SELECT names three, so Cell 0 is the setting
  // itself.
  Variant rows =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({sql, flow ? "MC006" : "MQ003", Brokers->DatabaseName, "N"}));
  // The first element tells the outcome: "0" with the setting behind it, or "N" with empty text if
  // no row was found.
  Value = HasRow(rows) ? xkv::VarArrayOf({"0", Cell(FirstRow(rows), 0)}) : xkv::VarArrayOf({"N", ""});
}

void TfrmSingle::GetLatestSignOffSetting(const AnsiString& Program, const AnsiString& DocType, Variant& Value) {
  // Set first, so the caller gets a complete answer also when SYS060 is not "Y" or no row is
  // found.
  Value = xkv::VarArrayOf({"N", ""});
  AnsiString on;
  Brokers->GetSysInfoValue("SYS060", on);
  if (on != "Y") return;
  bool flow = FlowMode(*Brokers);
  // The descending order puts the type's own row before "****", and top 1 keeps just that one.
  AnsiString sql = flow ? " SELECT top  1  MC006,MC009 " + AnsiString(CR) + " FROM  $$YQSMC " + CR + " WHERE MC001=" +
                              xkv::QuotedStr(Program) + " AND (MC002=" + xkv::QuotedStr(DocType) +
                              " OR MC002='****') " + CR + " ORDER  BY  MC002 DESC  "
                        : " SELECT top  1  MQ003,MQ004 " + AnsiString(CR) + " FROM  $$ADMMQ  " + CR + " WHERE MQ001=" +
                              xkv::QuotedStr(Program) + " AND (MQ002=" + xkv::QuotedStr(DocType) +
                              " OR MQ002='****') " + CR + " ORDER  BY  MQ002 DESC  ";
  try {
    Variant rows = Brokers->CallServerFunction(
        "SimpleSql", xkv::VarArrayOf({sql, flow ? "MC006,MC009" : "MQ003,MQ004", Brokers->DatabaseName, "N"}));
    // Both elements come from the row here, whereas GetSignOffSetting puts a fixed "0" first.
    if (HasRow(rows)) Value = xkv::VarArrayOf({Cell(FirstRow(rows), 0), Cell(FirstRow(rows), 1)});
  } catch (const std::exception&) {
    // A failing call counts as no setting; GetSignOffSetting lets the same exception through to
    // its caller.
    Value = xkv::VarArrayOf({"N", ""});
  }
}

void TfrmSingle::GetLinkFieldMap(const AnsiString& Program, const AnsiString& SourceTable, const AnsiString& OtherTable,
                                 const AnsiString& LinkNo, const AnsiString& Where, AnsiString& Text) {
  // Entries are appended below, so text from an earlier call must go first.
  Text.clear();
  AnsiString sql = "  SELECT  MR005,MR004,MR007 " + AnsiString(CR) + "  FROM $$ADMMR " + CR +
                   "  WHERE  MR001=" + xkv::QuotedStr(Program) + " AND MR002=" + xkv::QuotedStr(LinkNo);
  Variant links =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({sql, "MR005,MR004,MR007", Brokers->DatabaseName, "N"}));
  if (!HasRow(links)) return;
  for (int i = links.LowBound(1); i <= links.HighBound(1); ++i) {
    const Variant& link = links[i];
    AnsiString sourceTable = Cell(link, 0).ToStr(), field = Cell(link, 1).ToStr(), column = Cell(link, 2).ToStr();
    // A link that names another table than SourceTable is read from OtherTable, whatever name the
    // row holds. The comparison is exact, so case and blanks count.
    bool other = sourceTable != SourceTable;
    AnsiString table = other ? OtherTable : SourceTable;
    // Both names enter the query unquoted, so a link with other characters is skipped and the
    // remaining links go on.
    if (!IsPlainName(column) || !IsPlainName(table)) continue;
    // The table name is repeated as its own alias, so Where can qualify its columns with it. Where
    // goes in unchanged and must be a complete condition.
    AnsiString query = " SELECT   " + column + " FROM  " + Brokers->DatabaseName + ".." + table +
                       (other ? "  " : "   ") + table + "  WHERE " + Where;
    Variant rows = Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, column, Brokers->DatabaseName, "N"}));
    if (!HasRow(rows)) continue;
    const Variant& value = Cell(FirstRow(rows), 0);
    // Each link adds field, type letter and value: text "310" for TA001 and the number 2 for TA005
    // give "TA001,C,310;TA005,N,2;".
    Text += field + "," + (value.IsString() ? "C," : "N,") + value.ToStr() + ";";
  }
}

}  // namespace vorn
