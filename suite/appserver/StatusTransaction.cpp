// Confirm and unconfirm checked and posted in one transaction.
#include "suite/appserver/StatusTransaction.h"

#include <cmath>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/HostMessages.h"
#include "suite/appserver/Session.h"

namespace suite::appserver {
namespace {

using xkv::Trim;

// Thrown by Refuse and turned into the answer by the first handler of RunStatusTransaction. The
// refusals come before Post runs, so a refused request has written nothing.
struct Refused {
  TStatusRefusal Code;
  std::vector<AnsiString> Args;
};

[[noreturn]] void Refuse(TStatusRefusal code, std::vector<AnsiString> args) { throw Refused{code, std::move(args)}; }

// What the request asks, read from its arrays.
struct TRequest {
  AnsiString Program, User, Company, Action, Flag, ConfirmDate;
  std::vector<AnsiString> Keys;
  bool English = false;
};

bool IsList(const Variant& v) { return v.IsArray() && v.DimCount() == 1; }
// Both bounds are inclusive. Call it only after IsList has accepted the value.
int Count(const Variant& list) { return list.HighBound(1) - list.LowBound(1) + 1; }

// Element i of a list as trimmed text; '' when it is missing or not a text or number.
AnsiString Element(const Variant& list, int i) {
  // i counts from 0 whatever the array's lower bound is, so callers can use the positions of the
  // documented request layout.
  if (!IsList(list) || i >= Count(list)) return {};
  const Variant& v = list[list.LowBound(1) + i];
  return v.IsArray() || v.IsEmpty() || v.IsNull() ? AnsiString() : Trim(v.ToStr());
}

TRequest ReadRequest(const Variant& params, const Variant& ident) {
  // The order of the tests matters: the count is known to be large enough before element 5 is
  // read.
  if (!IsList(params) || Count(params) < 9 || !IsList(params[params.LowBound(1) + 5]))
    Refuse(srBadRequest, {" (Params)"});
  TRequest r;
  r.Company = Element(params, 1);
  r.User = Element(params, 3);
  r.English = Element(params, 6) == "437";
  r.Program = xkv::UpperCase(Element(ident, 1));
  // Without a program ID in ident, the name comes from element 0: "TXNabc" gives "ABC". rfind with
  // position 0 matches a prefix only, so substr(3) cuts exactly that prefix.
  if (r.Program.empty() && xkv::UpperCase(Element(params, 0)).rfind("TXN", 0) == 0)
    r.Program = xkv::UpperCase(Element(params, 0).substr(3));
  const Variant& detail = params[params.LowBound(1) + 5];
  r.Action = xkv::UpperCase(Element(detail, 2));
  // Seven elements are not keys: three before them and four after. A detail array of 9 elements
  // thus has 2 keys, at 3 and 4, with the FLAG at 5 and the confirm date at 7.
  int keys = Count(detail) - 7;
  for (int i = 0; i < keys; ++i) r.Keys.push_back(Element(detail, 3 + i));
  r.Flag = Element(detail, keys + 3);
  r.ConfirmDate = Element(detail, keys + 5);
  return r;
}

// A status as the rules compare it: blank counts as "N", not confirmed.
AnsiString StatusOf(const AnsiString& text) {
  AnsiString s = Trim(text);
  return s.empty() ? AnsiString("N") : s;
}

// The confirm date as "YYYYMMDD": today when none is given.
AnsiString ConfirmDate(const AnsiString& text) {
  if (text.empty()) return ServerTimeStamp().substr(0, 8);
  xkv::TDateTime date;
  bool digits = text.size() == 8 && text.find_first_not_of("0123456789") == AnsiString::npos;
  // The digit test comes first, so std::stoi sees nothing but digits. Eight digits with month 13
  // pass that test and are then refused by TryEncodeDate. The encoded date itself is not used, the
  // text is returned as given.
  if (!digits || !xkv::TryEncodeDate(static_cast<xkv::Word>(std::stoi(text.substr(0, 4))),
                                     static_cast<xkv::Word>(std::stoi(text.substr(4, 2))),
                                     static_cast<xkv::Word>(std::stoi(text.substr(6, 2))), date))
    Refuse(srBadDate, {text});
  return text;
}

// Builds one placeholder for each of the first count columns, so A and B give "A" = ? AND "B" = ?.
// The caller binds the values in the same order, and count must not exceed the number of columns.
AnsiString KeyCondition(const std::vector<AnsiString>& columns, size_t count) {
  AnsiString where;
  for (size_t i = 0; i < count; ++i) where += (where.empty() ? "" : " AND ") + QuoteName(columns[i]) + " = ?";
  return where;
}

// Call Check before Post: it validates the action and sets date_, which Post writes. The object
// keeps references, so the session and the request must outlive it.
class TStatusPosting {
public:
  TStatusPosting(TSession& session, const TRequest& request) : s_(session), r_(request), t_(session.Tables()) {}

  // Checks the document; answers its FLAG after the change.
  int Check(bool post) {
    if (t_.StatusField.empty()) Refuse(srBadRequest, {" (" + s_.ProgramId() + ")"});
    // Where makes one placeholder for each master key and BindKeys binds one value for each
    // request key. Unequal counts would leave a placeholder unbound or shift the COMPANY value.
    if (r_.Keys.size() != t_.MasterKeys.size()) Refuse(srBadRequest, {" (keys)"});
    bool confirm = r_.Action == "DO", unconfirm = r_.Action == "UNDO";
    // An empty action, the void check, passes only when nothing is to be posted. Post can
    // therefore take anything but "DO" as "UNDO".
    if (!confirm && !unconfirm && (post || !r_.Action.empty())) Refuse(srBadRequest, {" (" + r_.Action + ")"});

    bool ofCompany = s_.Table(t_.MasterTable).Find("COMPANY") != nullptr;
    TSqlStatement st = s_.Writer().Prepare("SELECT " + QuoteName(t_.StatusField) + ", FLAG, CREATOR, USR_GROUP FROM " +
                                           QuoteName(t_.MasterTable) + " WHERE " + Where() +
                                           (ofCompany ? " AND COMPANY = ?" : ""));
    BindKeys(st, 1);
    // COMPANY is the last placeholder, after the keys: with two keys it is number 3.
    if (ofCompany) st.BindText(static_cast<int>(r_.Keys.size()) + 1, s_.CompanyId());
    if (!st.Step()) Refuse(srNoDocument, {Key()});
    AnsiString status = StatusOf(st.Text(0));
    double flag = st.IsNull(1) ? 0 : st.Float(1);
    // An empty action skips the three status tests, because an un-void has to reach a document
    // whose status is "V".
    if ((confirm || unconfirm) && status == "V") Refuse(srVoid, {Key()});
    // "U" is accepted beside "N", so an unconfirmed document can be confirmed again.
    if (confirm && status != "N" && status != "U") Refuse(srConfirmed, {Key()});
    if (unconfirm && status != "Y") Refuse(srNotConfirmed, {Key()});
    double read;
    // The comparison is numeric, so "7" and "007" are the same FLAG. A text that does not read as
    // a number is refused as a changed document.
    if (!xkv::TryStrToFloat(r_.Flag, read) || read != flag) Refuse(srChanged, {Key()});
    TServerRights::TAction action = confirm ? TServerRights::raConfirm
                                    : unconfirm ? TServerRights::raUnconfirm
                                                : TServerRights::raVoid;
    // Columns 2 and 3 are CREATOR and USR_GROUP, from which the right for this particular document
    // is decided.
    if (!s_.Rights().Can(action, st.Text(2), st.Text(3)))
      Refuse(confirm ? srNoConfirmRight : unconfirm ? srNoUnconfirmRight : srNoVoidRight, {Key()});
    // An unconfirm leaves date_ empty, and Post then clears both the confirm date and the
    // confirmer.
    date_ = confirm ? ConfirmDate(r_.ConfirmDate) : AnsiString();
    // FLAG wraps around: 41 becomes 42, and 999 becomes 0.
    return static_cast<int>(std::fmod(flag + 1, 1000));
  }

  void Post(int newFlag) {
    AnsiString status = r_.Action == "DO" ? "Y" : "U";
    AnsiString stamp = ServerTimeStamp();
    const TTableInfo& master = s_.Table(t_.MasterTable);
    std::vector<std::pair<AnsiString, Variant>> values{{t_.StatusField, Variant(status)},
                                                       {t_.ConfirmDateField, Variant(date_)},
                                                       {t_.ConfirmerField, Variant(date_.empty() ? AnsiString() : r_.User)},
                                                       {"FLAG", Variant(newFlag)},
                                                       {"MODIFIER", Variant(s_.UserId())},
                                                       {"MODI_DATE", Variant(stamp)}};
    AnsiString set;
    std::vector<Variant> bound;
    // A column that is not configured, or that the table lacks, is left out. Its value is skipped
    // in the same step, so placeholders and bound values stay in the same order.
    for (const auto& [column, value] : values)
      if (!column.empty() && master.Find(column)) {
        set += (set.empty() ? "" : ", ") + QuoteName(column) + " = ?";
        bound.push_back(value);
      }
    TSqlStatement st = s_.Writer().Prepare("UPDATE " + QuoteName(t_.MasterTable) + " SET " + set + " WHERE " + Where());
    int i = 1;
    for (const Variant& v : bound) st.Bind(i++, v);
    // i now stands one past the last SET value, where the WHERE placeholders begin: with six
    // columns set, the first key is number 7.
    BindKeys(st, i);
    st.Step();
    if (t_.HasDetail() && !t_.BodyStatusField.empty()) {
      bool flagged = s_.Table(t_.DetailTable).Find("FLAG") != nullptr;
      // The key condition uses only as many detail keys as the master has, so it covers all lines
      // of the document. This relies on the detail keys beginning with the master's, in the same
      // order. The FLAG expression has no placeholder, so the status is number 1 and the keys
      // start at 2 with or without it.
      TSqlStatement lines = s_.Writer().Prepare(
          "UPDATE " + QuoteName(t_.DetailTable) + " SET " + QuoteName(t_.BodyStatusField) + " = ?" +
          (flagged ? ", FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000" : "") + " WHERE " +
          KeyCondition(t_.DetailKeys, t_.MasterKeys.size()));
      lines.BindText(1, status);
      BindKeys(lines, 2);
      lines.Step();
    }
  }

private:
  AnsiString Where() const { return KeyCondition(t_.MasterKeys, t_.MasterKeys.size()); }
  void BindKeys(TSqlStatement& st, int first) const {
    for (const AnsiString& k : r_.Keys) st.BindText(first++, k);
  }
  AnsiString Key() const {
    AnsiString key;
    for (const AnsiString& k : r_.Keys) key += (key.empty() ? "" : "-") + k;
    return key;
  }

  TSession& s_;
  const TRequest& r_;
  const TProgramTables& t_;
  AnsiString date_;
};

// The arguments go out twice: as an array in ResultDesc, and filled into the message text, which
// is looked up through the session's connection.
TStatusResult Refusal(TSession& session, const Refused& r, bool english) {
  TStatusResult result;
  result.ErrorCode = xkv::IntToStr(r.Code);
  std::vector<Variant> args(r.Args.begin(), r.Args.end());
  result.ResultDesc = xkv::VarArrayOf({Variant("E"), Variant(result.ErrorCode), xkv::VarArrayOf(args)});
  result.ErrorDescript = MessageText(session.Writer(), "E", xkv::IntToStr(r.Code), r.Args, english);
  return result;
}

}  // namespace

TStatusResult RunStatusTransaction(const AnsiString& databaseFile, const Variant& params, const Variant& ident,
                                   bool post) {
  // Declared outside the try block because both handlers need the session to look up the message
  // text. An exception from opening it goes to the caller instead of becoming a result.
  TSession session(databaseFile);
  bool english = false;
  try {
    TRequest request = ReadRequest(params, ident);
    english = request.English;
    if (request.User.empty() || request.Company.empty() ||
        session.ConnectUser(request.Program, request.User, request.Company) != crAccepted)
      Refuse(srBadRequest, {" (" + request.User + " " + request.Program + ")"});
    // Opened before Check, so that the FLAG and status it reads and the update in Post belong to
    // the same transaction.
    TSqlTransaction transaction(session.Writer());
    TStatusPosting posting(session, request);
    int newFlag = posting.Check(post);
    if (post) {
      posting.Post(newFlag);
      transaction.Commit();
    }
    TStatusResult result;
    result.Ok = true;
    return result;
  } catch (const Refused& r) {
    return Refusal(session, r, english);
  } catch (const xkv::Exception& e) {
    // Errors of the platform and the database are answered as a bad request, with their message as
    // the argument.
    return Refusal(session, Refused{srBadRequest, {" (" + e.Message() + ")"}}, english);
  }
}

}  // namespace suite::appserver
