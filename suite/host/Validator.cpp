// The validator service.
#include "suite/host/Validator.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/LookupDefinitions.h"

namespace suite {

namespace {

// Answers three calls by finding a look-up definition for a table and running its SQL with the
// caller's parameters. CheckValue and QueryData share Found and differ in how much of the result
// they hand back, while NextNumber reads the last number and counts its text up by one. Results
// travel back through the argument array; the return value tells whether there is one.
constexpr const char* kFirstNumber = "0001";

// The digits of a number text plus one, as wide as before; '' when it is no number.
AnsiString Increment(const AnsiString& number) {
  xkv::Int64 n = 0;
  if (number.empty() || number.find_first_not_of("0123456789") != AnsiString::npos ||
      !xkv::TryStrToInt64(number, n))
    return {};
  // From "0099" comes 100, three characters long, so one zero goes in front and the result is
  // "0100".
  AnsiString next = xkv::IntToStr(n + 1);
  return next.size() < number.size() ? AnsiString(number.size() - next.size(), '0') + next : next;
}

}  // namespace

TValidator::TValidator(std::shared_ptr<THostDatabase> db) : db_(std::move(db)) {
  Property("ProductID", [this] { return productId_; }, [this](const Variant& v) { productId_ = v; });
  Property("BaseLimited", [this] { return baseLimited_; }, [this](const Variant& v) { baseLimited_ = v; });
  Method("CheckValue", [this](xkv::VariantArgs& a) { return Found(a, false); });
  Method("QueryData", [this](xkv::VariantArgs& a) { return Found(a, true); });
  Method("QueryMaxSeq", [this](xkv::VariantArgs& a) { return NextNumber(a); });
}

Variant TValidator::Found(xkv::VariantArgs& args, bool allRows) {
  if (args.size() < 5) throw xkv::EOleException("CheckValue and QueryData take five arguments");
  TLookupDefinition def = FindLookup(*db_, args[0].ToStr(), args[1].ToStr());
  if (def.CheckSql.empty())
    throw xkv::EOleException("The look-up " + args[0].ToStr() + " " + args[1].ToStr() + " checks nothing");
  Variant rows = db_->Select(def.CheckSql, ParamList(args[3]));
  // When nothing is found the caller's result is cleared, so no value of an earlier call stays in
  // it.
  args[4] = rows.IsEmpty() ? Variant() : allRows ? rows : rows[0];
  return Variant(!rows.IsEmpty());
}

Variant TValidator::NextNumber(xkv::VariantArgs& args) {
  if (args.size() < 7) throw xkv::EOleException("QueryMaxSeq takes seven arguments");
  TLookupDefinition def;
  try {
    def = FindLookup(*db_, args[0].ToStr(), kSequenceNumber);
  } catch (const xkv::EOleException&) {
    // An exception from FindLookup counts as a table without numbering; errors of the query below
    // reach the caller.
    return Variant(false);
  }
  std::vector<Variant> params = ParamList(args[2]);
  // Key values [A, B] with date D run the query with [A, D].
  if (!params.empty()) params.pop_back();  // the field being numbered
  params.push_back(args[3]);
  Variant rows = db_->Select(def.CheckSql, params);
  AnsiString last = rows.IsEmpty() ? AnsiString() : xkv::Trim(rows[0][0].ToStr());
  AnsiString next = last.empty() ? AnsiString(kFirstNumber) : Increment(last);
  // A last number that is not made of digits ends here, with args[6] left as it was.
  if (next.empty()) return Variant(false);
  args[6] = next;
  return Variant(true);
}

}  // namespace suite
