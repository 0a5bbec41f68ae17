// Status changes of the master-detail form: the request to the transaction server, its outcome and
// messages, the automatic confirm date and the batch tally.
#include "framework/forms/DoubleCFStatus.h"

#include "framework/services/libStrs.h"

namespace vorn {
namespace {

constexpr int kMessageArgs = 10;
constexpr int kFailuresPerLine = 5;

// The action of the detail array by kind.
AnsiString StatusAction(Byte Kind) {
  switch (Kind) {
    case skConfirm: return "DO";
    case skUnconfirm: return "UNDO";
    default: return {};
  }
}

bool IsList(const Variant& V) { return V.IsArray() && V.DimCount() == 1; }

// Element I (counted from the low bound) of a list, Unassigned when it has none.
const Variant& Element(const Variant& List, int I) {
  if (!IsList(List) || I > List.HighBound() - List.LowBound()) return xkv::Unassigned;
  return List[List.LowBound() + I];
}

AnsiString ElementText(const Variant& List, int I) {
  const Variant& v = Element(List, I);
  return v.IsArray() ? AnsiString() : v.ToStr();
}

}  // namespace

int NextStatusFlag(int Flag) { return ((Flag % 999) + 999) % 999 + 1; }

Variant TransactionIdent(const AnsiString& ServerProgID, const AnsiString& ProgramID, const AnsiString& Setting) {
  AnsiString server = ServerProgID, program = ProgramID;
  size_t semicolon = Setting.find(';');
  AnsiString first = xkv::Trim(Setting.substr(0, semicolon));
  AnsiString second = semicolon == AnsiString::npos ? AnsiString() : xkv::Trim(Setting.substr(semicolon + 1));
  if (!first.empty()) server = first;
  if (!second.empty()) program = second;
  return xkv::VarArrayOf({server, program});
}

Variant StatusTransactionParams(const TStatusRequest& Request) {
  std::vector<Variant> detail{AnsiString(), AnsiString("N"), StatusAction(Request.Kind)};
  for (const AnsiString& key : Request.Keys) detail.emplace_back(key);
  detail.emplace_back(Request.Flag);
  detail.emplace_back(AnsiString());
  detail.emplace_back(Request.ConfirmDate);
  detail.emplace_back(Request.ProgramID);
  return xkv::VarArrayOf({"TXN" + ElementText(Request.Ident, 1), Request.CompanyID, AnsiString("S"), Request.UserID,
                          AnsiString(), xkv::VarArrayOf(detail), Request.UICodePage, Request.SystemCodePage,
                          Request.ProgramFlag, Variant()});
}

Variant ReadStatusResult(bool Ok, Variant& Server) {
  Variant result = xkv::VarArrayOf({Variant(), Variant(), Variant()});
  if (Ok) {
    result[2] = Server.Get("ReturnSeq");
  } else {
    result[0] = Server.Get("ErrorCode");
    result[1] = Server.Get("ResultDesc");
    result[2] = Server.Get("ErrorDescript");
  }
  return result;
}

AnsiString AutomaticConfirmDate(const AnsiString& Sys025, const AnsiString& DocumentDate, int DateFormatCode,
                                const AnsiString& DateSeparator, xkv::TDateTime Today) {
  AnsiString stored = xkv::Trim(DocumentDate);
  if (Sys025 != "1" && (stored.empty() || !IsValidYYYYMMDD(stored))) return {};
  xkv::TDateTime date = Sys025 == "1" ? Today : DateFromYYYYMMDD(stored);
  AnsiString text = NormalizeDateText(DateToTextByKind(DateFormatCode, DateSeparator, date), DateFormatCode,
                                      DateSeparator);
  return IsValidYYYYMMDD(text) ? text : AnsiString();
}

TStatusNotice StatusNoticeOf(const Variant& Result, bool Success) {
  TStatusNotice notice;
  const Variant& desc = Element(Result, 1);
  if (!Success && IsList(desc)) {
    notice.Kind = TStatusNotice::snMessage;
    notice.MsgType = ElementText(desc, 0).substr(0, 1);
    notice.MsgCode = ElementText(desc, 1);
    const Variant& args = Element(desc, 2);
    for (int i = 0; i < kMessageArgs; ++i) notice.Args.emplace_back(ElementText(args, i));
    return notice;
  }
  AnsiString text = ElementText(Result, 2);
  if (!text.empty()) {
    notice.Kind = TStatusNotice::snText;
    notice.Text = text;
  }
  return notice;
}

void TBatchStatusTally::AddFailure(const std::vector<AnsiString>& Keys) {
  ++Failed;
  AnsiString key;
  for (const AnsiString& k : Keys) key += (key.empty() ? "" : "-") + k;
  list_ += key + ",";
  if (Failed % kFailuresPerLine == 0) list_ += "\r\n";
}

AnsiString TBatchStatusTally::FailureList() const {
  AnsiString list = list_;
  if (list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") == 0) list.resize(list.size() - 2);
  if (!list.empty() && list.back() == ',') list.pop_back();
  return list;
}

AnsiString TBatchStatusTally::Summary(const AnsiString& FailedFormat, const AnsiString& DoneFormat) const {
  if (Failed > 0) return xkv::Format(FailedFormat, {Total, Success, Abnormal, Failed, FailureList()});
  return xkv::Format(DoneFormat, {Total, Success, Abnormal, Failed});
}

}  // namespace vorn
