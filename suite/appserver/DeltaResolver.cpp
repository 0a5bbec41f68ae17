// Deltas of documents to SQL by key, with the FLAG check and the rights of the session.
#include "suite/appserver/DeltaResolver.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/ApplyLog.h"
#include "suite/appserver/BaseLimits.h"
#include "suite/appserver/HostMessages.h"

namespace suite::appserver {
namespace {

using xkv::SameText;

// Applies client deltas to the program's master and detail tables inside one transaction. Apply
// walks the delta and gives each document to ApplyMaster, which wraps the row in a Change, loads
// what is stored, checks rights, status, limits and FLAG, writes the master and passes the nested
// lines to ApplyDetails. Refusals are thrown as UpdateFailure, caught per document or per line,
// undone by that item's Savepoint and collected as errors. Apply commits only when no refusal is
// about rights and the error count stays within the caller's maximum. Checks read stored values,
// so a Load has to come before them on a modify or delete.
const char* const kStampedOnInsert[] = {"COMPANY", "CREATOR", "USR_GROUP"};
// The modification stamp the clients write at every change of a row.
const char* const kModifiedStamp = "MODI_DATE";
// Columns a status change writes beside the status itself.
const char* const kStampedOnEdit[] = {"FLAG", "MODIFIER", "MODI_DATE"};
// Stored statuses that let a save change nothing of the document but an un-void, with the
// message (type E) of the refusal.
const std::pair<const char*, const char*> kLockingStatuses[] = {{"Y", "200142"}, {"V", "200141"}};

// A status as the rules compare it: blank counts as "N", not confirmed.
AnsiString StatusOf(const AnsiString& text) {
  // Blank and missing statuses become equal to "N" here, so a delta that turns an empty status
  // into "N" does not count as a status change.
  AnsiString s = xkv::Trim(text);
  return s.empty() ? AnsiString("N") : s;
}

// A row's key as the client names it: each key column's value padded with blanks to the column's
// size, joined by "-".
AnsiString PaddedKey(const TTableInfo& table, const std::vector<AnsiString>& keys,
                     const std::function<AnsiString(size_t)>& valueOf) {
  AnsiString key;
  for (size_t i = 0; i < keys.size(); ++i) {
    AnsiString value = xkv::Trim(valueOf(i));
    const TColumnInfo* c = table.Find(keys[i]);
    // Only string columns are padded, and a longer value is not cut. With sizes 4 and 3 the values
    // "A1" and "7" give "A1  -7  ".
    if (c && c->Field.Type == xkv::ftString && static_cast<int>(value.size()) < c->Field.Size)
      value.append(static_cast<size_t>(c->Field.Size) - value.size(), ' ');
    key += (i ? "-" : "") + value;
  }
  return key;
}

// A refused change.
struct UpdateFailure {
  AnsiString Message;
  int Code;
  AnsiString Context;
};

// Throws a type that does not derive from xkv::Exception, so the callers' separate handlers keep
// the code and context given here instead of reporting a general ueInvalid.
[[noreturn]] void Refuse(const AnsiString& message, int code, const AnsiString& context) {
  throw UpdateFailure{message, code, context};
}

// Whether a new FLAG follows the one read: (old + 1) mod 1000, no FLAG counting as 0. A void or
// un-void counts 1 .. 999, so after 999 it writes 1, which follows as well.
bool FlagFollows(const Variant& old, const Variant& now) {
  // An unassigned or NULL new FLAG does not follow whatever was read, so a delta that leaves FLAG
  // out of its new values is refused by CheckFlag.
  if (now.IsEmpty() || now.IsNull()) return false;
  // From 5 both formulas give 6. From 999 the first gives 0 and the second 1, and both are
  // accepted; from NULL or 0 the result has to be 1.
  double before = old.IsNull() ? 0 : std::floor(old.AsDouble());
  return now.AsDouble() == std::fmod(before + 1, 1000) || now.AsDouble() == std::fmod(before, 999) + 1;
}

bool IsNumeric(xkv::TFieldType t) {
  return t == xkv::ftSmallint || t == xkv::ftInteger || t == xkv::ftLargeint || t == xkv::ftFloat;
}

using Values = TColumnValues;

// Replaces the value of a column already present and appends otherwise, so a column occurs once in
// the list. Insert and Update rely on this, since a repeated column would appear twice in their
// SQL.
void SetValue(Values& values, const TColumnInfo* column, const Variant& v) {
  for (auto& [c, value] : values)
    if (c == column) {
      value = v;
      return;
    }
  values.emplace_back(column, v);
}

// Checks a value against the column before it is bound, so the user gets a message naming the
// field. NULL ends the check early: it is refused for a NOT NULL column and accepted for others.
void CheckValue(const TColumnInfo& c, const Variant& v, const AnsiString& context) {
  const AnsiString& name = c.Field.Name;
  if (v.IsNull()) {
    if (c.NotNull) Refuse("栏位 " + name + " 不可为空", ueInvalid, context);
    return;
  }
  if (v.IsArray() && c.Field.Type != xkv::ftBlob) Refuse("栏位 " + name + " 的值无效", ueInvalid, context);
  if (IsNumeric(c.Field.Type) && v.IsString()) {
    double d;
    // Text is accepted for a numeric column if it parses after trimming, so " 12 " passes and
    // "12a" is refused. The value itself is left as text.
    if (!xkv::TryStrToFloat(xkv::Trim(v.AsString()), d)) Refuse("栏位 " + name + " 需要数值", ueInvalid, context);
  }
  // The length is compared in bytes, not characters, so multi-byte text reaches the column's size
  // sooner than its character count suggests.
  if (c.Field.Type == xkv::ftString && !v.IsArray() && static_cast<int>(v.AsString().size()) > c.Field.Size)
    Refuse("栏位 " + name + " 的内容超过 " + xkv::IntToStr(c.Field.Size) + " 字节", ueInvalid, context);
}

// Runs a statement of this change; database refusals become refused changes.
void Run(TSqlStatement& st, const AnsiString& context) {
  // Only Step is covered here. An exception raised while preparing or binding goes to the handlers
  // of ApplyMaster or ApplyDetails, which report it as ueInvalid rather than ueDatabase.
  try {
    st.Step();
  } catch (const xkv::EDatabaseError& e) {
    AnsiString message = e.Message();
    // A violated unique or primary key is recognized by the text of the database message, so this
    // depends on the provider passing that text on unchanged.
    if (message.find("UNIQUE") != AnsiString::npos || message.find("PRIMARY KEY") != AnsiString::npos)
      message = "资料重复, 键值已存在 (" + message + ")";
    Refuse(message, ueDatabase, context);
  }
}

// Undoes one document or line unless Release was reached. Savepoints nest: those of the lines lie
// inside the one of their document, so undoing the document also undoes lines that were already
// released.
class Savepoint {
public:
  // The counter is shared by the whole resolver and raised for each savepoint, which keeps the
  // names of nested ones distinct.
  Savepoint(TSqlDatabase& db, int& counter) : db_(db), name_("xkv_change_" + xkv::IntToStr(++counter)) {
    db_.Execute("SAVEPOINT " + name_);
  }
  void Release() {
    // open_ is cleared after the statement has succeeded; if RELEASE throws, the destructor still
    // rolls the change back.
    db_.Execute("RELEASE " + name_);
    open_ = false;
  }
  ~Savepoint() {
    if (open_) {
      try {
        // ROLLBACK TO leaves the savepoint itself on the stack, so RELEASE has to follow to remove
        // it. Exceptions are swallowed because this runs in a destructor, possibly during
        // unwinding.
        db_.Execute("ROLLBACK TO " + name_ + "; RELEASE " + name_);
      } catch (const xkv::Exception&) {
        // The enclosing transaction is rolled back by its owner.
      }
    }
  }

private:
  TSqlDatabase& db_;
  AnsiString name_;
  bool open_ = true;
};

}  // namespace

// What is stored of a row found by its key: its system columns and the texts of the columns the
// rules read (by name, upper case).
struct TDeltaResolver::Stored {
  // Kept as a Variant so that NULL and 0 stay distinct when compared with the FLAG the client
  // read.
  Variant Flag;
  AnsiString Company, Creator, Group;
  std::map<AnsiString, AnsiString> Texts;
  AnsiString Text(const AnsiString& column) const {
    // A column that was not named in Load, or that the table lacks, reads as empty text. A rule
    // that needs a stored value therefore depends on its column being in the list given to Load.
    auto found = Texts.find(xkv::UpperCase(column));
    return found == Texts.end() ? AnsiString() : found->second;
  }
};

// One change of one table: its values by field name and the SQL that applies it.
class TDeltaResolver::Change {
public:
  // Keeps references to the session, the table and the field list, which must outlive the object.
  // Both value arrays, where present, must have one element per field, because fields are
  // addressed by position from here on.
  Change(TSession& session, const AnsiString& table, const std::vector<AnsiString>& fields, const Variant& change)
      : session_(session), table_(session.Table(table)), fields_(fields) {
    kind_ = xkv::ProtocolPart(change, xkv::chKind, "change").AsInteger();
    old_ = xkv::ProtocolPart(change, xkv::chOld, "change");
    new_ = xkv::ProtocolPart(change, xkv::chNew, "change");
    for (const Variant* values : {&old_, &new_})
      if (!values->IsEmpty() && xkv::ProtocolCount(*values, "change values") != static_cast<int>(fields_.size()))
        Refuse("变更资料的栏位数与资料包不符", ueInvalid, Context("APPLY"));
  }

  int Kind() const { return kind_; }
  AnsiString Context(const char* verb) const { return AnsiString(verb) + " " + table_.Name(); }

  // An unassigned element means the delta says nothing about the field, while NULL is a real value
  // to be stored. Most methods below depend on this difference.
  const Variant& Old(size_t field) const { return Element(old_, field); }
  const Variant& New(size_t field) const { return Element(new_, field); }
  const Variant& OldOf(const AnsiString& name) const { return Old(Index(name)); }
  const Variant& NewOf(const AnsiString& name) const { return New(Index(name)); }
  bool HasColumn(const AnsiString& name) const { return table_.Find(name) != nullptr; }

  // The row as it was read, by the key columns; with the FLAG check. The named columns (those the
  // table has) are read too.
  Stored Load(const std::vector<AnsiString>& keys, const std::vector<Variant>& keyValues, const char* verb,
              const std::vector<AnsiString>& columns = {}) const {
    // A column the table lacks is selected as NULL, so positions stay fixed: 0 to 3 for the system
    // columns, 4 onward for the requested ones, and the modification stamp after them. With three
    // requested columns the stamp is at 7.
    AnsiString sql = "SELECT " + Column("FLAG") + ", " + Column("COMPANY") + ", " + Column("CREATOR") + ", " +
                     Column("USR_GROUP");
    for (const AnsiString& c : columns) sql += ", " + Column(c);
    sql += ", " + Column(kModifiedStamp) + " FROM " + QuoteName(table_.Name()) + " WHERE " + KeyCondition(keys);
    TSqlStatement st = session_.Writer().Prepare(sql);
    BindKeys(st, 1, keyValues);
    Stored s;
    // The key is looked up in the current table, so a missing row means it was deleted or its key
    // changed after the client read it.
    if (!st.Step()) Refuse("资料已被其他用户删除", ueMissing, Context(verb));
    s.Flag = st.Value(0);
    s.Company = st.Text(1);
    // Keys need not contain the company, so a row found by key can belong to another one. Tables
    // without a COMPANY column skip this test.
    if (HasColumn("COMPANY") && !SameText(xkv::Trim(s.Company), session_.CompanyId()))
      Refuse("资料属于公司 " + xkv::Trim(s.Company) + ", 不是连线的公司 " + session_.CompanyId(), ueNoRight, Context(verb));
    s.Creator = st.Text(2);
    s.Group = st.Text(3);
    for (size_t i = 0; i < columns.size(); ++i)
      if (!columns[i].empty()) s.Texts[xkv::UpperCase(columns[i])] = xkv::Trim(st.Text(static_cast<int>(i) + 4));
    // The comparison is skipped when the packet has no FLAG or did not send the old one; CheckFlag
    // is what refuses that case. NULL matches only NULL, not 0.
    if (HasColumn("FLAG") && HasField("FLAG") && !OldOf("FLAG").IsEmpty() &&
        !(OldOf("FLAG").IsNull() ? s.Flag.IsNull() : !s.Flag.IsNull() && s.Flag.AsDouble() == OldOf("FLAG").AsDouble()))
      Refuse("资料已被其他用户修改, 请重新查询后再保存", ueChanged, Context(verb));
    // FLAG counts modulo 1000; the modification stamp tells a row saved exactly that often since.
    if (HasColumn(kModifiedStamp) && HasField(kModifiedStamp) && !OldOf(kModifiedStamp).IsEmpty() &&
        xkv::Trim(st.Text(static_cast<int>(columns.size()) + 4)) !=
            xkv::Trim(OldOf(kModifiedStamp).IsNull() ? AnsiString() : OldOf(kModifiedStamp).ToStr()))
      Refuse("资料已被其他用户修改, 请重新查询后再保存", ueChanged, Context(verb));
    return s;
  }

  // The key values as read; link columns (the first entries) replaced by the master's current key.
  std::vector<Variant> OldKeys(const std::vector<AnsiString>& keys, const std::vector<Variant>& link) const {
    std::vector<Variant> values;
    for (size_t i = 0; i < keys.size(); ++i) {
      // With a two-column link, the first two detail keys come from the master and the rest from
      // the old values of the line.
      const Variant& v = i < link.size() ? link[i] : OldOf(keys[i]);
      if (v.IsEmpty() || v.IsNull()) Refuse("缺少键值 " + keys[i], ueInvalid, Context("FIND"));
      values.push_back(v);
    }
    return values;
  }

  // The values of the new row: every column the delta gives.
  Values NewValues() const {
    Values values;
    for (size_t i = 0; i < fields_.size(); ++i) {
      const TColumnInfo* c = table_.Find(fields_[i]);
      // Unassigned fields are left out, so an update does not touch them, whereas NULL is kept and
      // written. Fields without a column in the table, such as the nested delta, drop out too.
      if (c && !New(i).IsEmpty()) SetValue(values, c, New(i));
    }
    return values;
  }

  // A column the table lacks is silently ignored, which lets the stamping code serve tables that
  // have only some of the system columns.
  void Set(Values& values, const AnsiString& column, const Variant& v) const {
    if (const TColumnInfo* c = table_.Find(column)) SetValue(values, c, v);
  }

  // New rows are the connected company's: a delta that names another company is refused.
  void StampInsert(Values& values) const {
    const AnsiString company = GivenText("COMPANY");
    if (!company.empty() && !SameText(company, session_.CompanyId()))
      Refuse("新资料须属于连线的公司 " + session_.CompanyId(), ueNoRight, Context("INSERT"));
    // The order must match kStampedOnInsert, since both arrays are walked with the same index.
    // Values sent by the client for these columns are overwritten.
    const AnsiString stamps[] = {session_.CompanyId(), session_.UserId(), session_.UserGroup()};
    for (size_t i = 0; i < 3; ++i) Set(values, kStampedOnInsert[i], stamps[i]);
  }

  // Refuses changes of the stamped columns; stamps MODIFIER.
  void StampUpdate(Values& values, const Stored& stored) const {
    // Parallel to kStampedOnInsert. A delta may send a stamped column again if the text, without
    // trailing blanks, equals what is stored; NULL or another value is refused.
    const AnsiString kept[] = {stored.Company, stored.Creator, stored.Group};
    for (size_t i = 0; i < 3; ++i)
      for (auto& [c, v] : values)
        if (SameText(c->Field.Name, kStampedOnInsert[i]) && !(v.IsString() && xkv::TrimRight(v.AsString()) == kept[i]))
          Refuse("不可修改系统栏位 " + c->Field.Name, ueInvalid, Context("UPDATE"));
    Set(values, "MODIFIER", session_.UserId());
  }

  void Insert(Values& values) const {
    AnsiString columns, marks;
    Values written;
    for (const auto& [c, v] : values) {
      // Omitting the column lets the database default apply; binding an explicit NULL would
      // suppress it. Such a column also skips the NOT NULL check.
      if (v.IsNull() && c->HasDefault) continue;
      CheckValue(*c, v, Context("INSERT"));
      columns += (columns.empty() ? "" : ", ") + QuoteName(c->Field.Name);
      marks += marks.empty() ? "?" : ", ?";
      // Collected separately because skipped columns would otherwise shift the parameter numbers
      // away from the marks.
      written.emplace_back(c, v);
    }
    TSqlStatement st = session_.Writer().Prepare("INSERT INTO " + QuoteName(table_.Name()) + " (" + columns +
                                                 ") VALUES (" + marks + ")");
    for (size_t i = 0; i < written.size(); ++i) st.Bind(static_cast<int>(i) + 1, written[i].second);
    Run(st, Context("INSERT"));
  }

  // Writes the given values to the row found by its old keys, which may differ from key values in
  // the SET list. FLAG is tested again in the WHERE clause, so the row is written only if it still
  // has the FLAG the client read.
  void Update(const Values& values, const std::vector<AnsiString>& keys, const std::vector<Variant>& keyValues) const {
    AnsiString set;
    for (const auto& [c, v] : values) {
      CheckValue(*c, v, Context("UPDATE"));
      set += (set.empty() ? "" : ", ") + QuoteName(c->Field.Name) + " = ?";
    }
    if (set.empty()) return;
    TSqlStatement st = session_.Writer().Prepare("UPDATE " + QuoteName(table_.Name()) + " SET " + set + " WHERE " +
                                                 KeyCondition(keys) + FlagCondition());
    // Parameters have to be bound in the order of the statement: new values, then keys, then FLAG.
    // Two values and two keys put FLAG at 5.
    int i = 1;
    for (const auto& [c, v] : values) st.Bind(i++, v);
    i = BindKeys(st, i, keyValues);
    BindFlag(st, i);
    Run(st, Context("UPDATE"));
    // A statement that matches no row is no database error, so the row count is what reveals a key
    // or FLAG that no longer fits.
    if (session_.Writer().Changes() == 0) Refuse("资料已被其他用户修改, 请重新查询后再保存", ueChanged, Context("UPDATE"));
  }

  void Delete(const std::vector<AnsiString>& keys, const std::vector<Variant>& keyValues) const {
    TSqlStatement st = session_.Writer().Prepare("DELETE FROM " + QuoteName(table_.Name()) + " WHERE " +
                                                 KeyCondition(keys) + FlagCondition());
    BindFlag(st, BindKeys(st, 1, keyValues));
    Run(st, Context("DELETE"));
    if (session_.Writer().Changes() == 0) Refuse("资料已被其他用户修改, 请重新查询后再删除", ueChanged, Context("DELETE"));
  }

  const TTableInfo& Table() const { return table_; }

  // The new value of a field the delta gives, trimmed; '' when the packet lacks the field or the
  // delta leaves it as it was.
  bool Gives(const AnsiString& name) const { return !name.empty() && HasField(name) && !NewOf(name).IsEmpty(); }
  // NULL and "not given" both come back as empty text, so a caller that must tell them apart has
  // to ask Gives first.
  AnsiString GivenText(const AnsiString& name) const {
    return Gives(name) && !NewOf(name).IsNull() ? xkv::Trim(NewOf(name).ToStr()) : AnsiString();
  }

  // Whether the delta sets a field outside the named ones and the stamps a status change writes.
  bool ChangesBesides(std::initializer_list<AnsiString> names) const {
    // A field counts as changed as soon as it has a new value, even one equal to the old value.
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (New(i).IsEmpty()) continue;
      bool listed = false;
      for (const AnsiString& n : names) listed = listed || SameText(fields_[i], n);
      for (const char* n : kStampedOnEdit) listed = listed || SameText(fields_[i], n);
      if (!listed) return true;
    }
    return false;
  }

  // A modify or delete of a row with a FLAG column must carry the FLAG it read; a modify must also
  // advance it by the clients' rule, (old + 1) mod 1000. Otherwise nothing is written.
  void CheckFlag(bool advances, const char* verb) const {
    if (!HasColumn("FLAG")) return;
    // Without the old FLAG, both the comparison in Load and the condition in the SQL would be left
    // out, and the row would be written unchecked.
    if (!HasField("FLAG") || OldOf("FLAG").IsEmpty())
      Refuse("变更资料缺少 FLAG, 请重新查询后再保存", ueInvalid, Context(verb));
    if (advances && !FlagFollows(OldOf("FLAG"), NewOf("FLAG")))
      Refuse("FLAG 未依规则递增, 资料未保存", ueInvalid, Context(verb));
  }

private:
  static const Variant& Element(const Variant& values, size_t field) {
    // An insert may come without old values and a delete without new ones; such an array reads as
    // unassigned for each field. Positions are counted from the array's own lower bound.
    return values.IsEmpty() ? xkv::Unassigned : values[values.LowBound(1) + static_cast<int>(field)];
  }
  bool HasField(const AnsiString& name) const {
    for (const AnsiString& f : fields_)
      if (SameText(f, name)) return true;
    return false;
  }
  // Refuses an unknown name instead of returning a marker. Code handling an optional field must
  // therefore call HasField or Gives before OldOf or NewOf.
  size_t Index(const AnsiString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (SameText(fields_[i], name)) return i;
    Refuse("资料包中没有栏位 " + name, ueInvalid, Context("APPLY"));
  }
  AnsiString Column(const AnsiString& name) const {
    return table_.Find(name) ? QuoteName(name) : AnsiString("NULL");
  }
  static AnsiString KeyCondition(const std::vector<AnsiString>& keys) {
    AnsiString where;
    for (const AnsiString& k : keys) where += (where.empty() ? "" : " AND ") + QuoteName(k) + " = ?";
    return where;
  }
  static int BindKeys(TSqlStatement& st, int first, const std::vector<Variant>& keyValues) {
    for (const Variant& v : keyValues) st.Bind(first++, v);
    return first;
  }
  bool ChecksFlag() const { return HasColumn("FLAG") && HasField("FLAG") && !OldOf("FLAG").IsEmpty(); }
  // IS instead of = so that a FLAG read as NULL matches a NULL in the row. ChecksFlag also governs
  // BindFlag, which keeps the number of marks and bound values equal.
  AnsiString FlagCondition() const { return ChecksFlag() ? " AND \"FLAG\" IS ?" : ""; }
  void BindFlag(TSqlStatement& st, int index) const {
    if (ChecksFlag()) st.Bind(index, OldOf("FLAG"));
  }

  TSession& session_;
  const TTableInfo& table_;
  const std::vector<AnsiString>& fields_;
  int kind_ = 0;
  Variant old_, new_;
};

// For a program with details, the last master field has to be the one that carries the nested
// delta; ApplyMaster, ApplyDetails and the error paths rely on that position.
TDeltaResolver::TDeltaResolver(TSession& session, std::vector<AnsiString> masterFields,
                               std::vector<AnsiString> detailFields)
    : session_(session), masterFields_(std::move(masterFields)), detailFields_(std::move(detailFields)) {}

// Returns the errors as an array and their number in errorCount. A refused document does not stop
// the loop, so the client learns of the errors in the later ones as well. A negative maxErrors
// sets no limit, while 0 tolerates none.
Variant TDeltaResolver::Apply(const Variant& delta, int maxErrors, int& errorCount, const AnsiString& applyId) {
  session_.RequireAccepted();
  TApplyLog::CheckId(applyId);
  std::vector<Variant> errors;
  int count = xkv::ProtocolCount(delta, "delta");
  TSqlTransaction transaction(session_.Writer());
  std::optional<TApplyLog> log;
  if (!applyId.empty()) {
    log.emplace(session_.Writer(), session_.Settings().ApplyIdHours);
    // A request already recorded for this user, id and delta gets its first result again and is
    // not applied twice. The lookup shares the transaction with the changes.
    if (std::optional<TApplyResult> first = log->Find(session_.UserId(), applyId, delta)) {
      errorCount = first->ErrorCount;
      return first->Errors;
    }
  }
  // Inserts overwrite SeqNo as they go, so the former value is kept for the case that the batch is
  // not committed.
  AnsiString seqNo = session_.SeqNo;
  for (int i = 0; i < count; ++i) ApplyMaster(i, xkv::ProtocolPart(delta, i, "delta"), errors);
  TApplyResult result{xkv::VarArrayOf(errors), static_cast<int>(errors.size())};
  errorCount = result.ErrorCount;
  bool refusedRight = false;
  // One refusal for rights is enough to leave the whole batch uncommitted, even with maxErrors at
  // -1. Locked documents, foreign companies and save limits carry this code too.
  for (const Variant& e : errors) refusedRight = refusedRight || e[xkv::erCode].AsInteger() == ueNoRight;
  if (refusedRight || (maxErrors >= 0 && errorCount > maxErrors)) {
    session_.SeqNo = seqNo;
    return result.Errors;
  }
  // Recorded before the commit so that the changes and the log entry become permanent together. An
  // uncommitted batch is not recorded, and sending it again under the same id runs it anew.
  if (log) log->Record(session_.UserId(), applyId, delta, result);
  transaction.Commit();
  return result.Errors;
}

// Names a line by the keys it has beyond the master's: with two master keys and three detail keys,
// the old value of the third. Values are joined by a blank.
AnsiString TDeltaResolver::LineName(const Variant& nested, int line) {
  const TProgramTables& t = session_.Tables();
  Change c(session_, t.DetailTable, detailFields_, xkv::ProtocolPart(nested, line, "nested delta"));
  AnsiString name;
  for (size_t i = t.MasterKeys.size(); i < t.DetailKeys.size(); ++i) {
    if (!name.empty()) name += ' ';
    name += xkv::Trim(c.OldOf(t.DetailKeys[i]).ToStr());
  }
  return name;
}

// Replaces the value of the number field by the highest stored number plus one, counted among rows
// that share the other master keys. The field is the SEQ_FIELD parameter or, if that is blank, the
// last master key.
void TDeltaResolver::Number(Change& c, Values& values) {
  const TProgramTables& t = session_.Tables();
  AnsiString field = xkv::Trim(session_.Params().Get("SEQ_FIELD"));
  if (field.empty()) field = t.MasterKeys.back();
  const TColumnInfo* column = c.Table().Find(field);
  if (!column) Refuse("编号栏位 " + field + " 不存在", ueInvalid, c.Context("INSERT"));
  // GLOB leaves out values containing anything but digits, so a key such as "A12" does not disturb
  // the maximum.
  AnsiString sql = "SELECT max(CAST(" + QuoteName(field) + " AS INTEGER)) FROM " + QuoteName(t.MasterTable) +
                   " WHERE " + QuoteName(field) + " NOT GLOB '*[^0-9]*'";
  std::vector<Variant> others;
  for (const AnsiString& k : t.MasterKeys)
    if (!SameText(k, field)) {
      sql += " AND " + QuoteName(k) + " = ?";
      others.push_back(c.NewOf(k));
    }
  TSqlStatement st = session_.Writer().Prepare(sql);
  for (size_t i = 0; i < others.size(); ++i) st.Bind(static_cast<int>(i) + 1, others[i]);
  // max yields NULL when no row fits, and the count then starts at 1.
  AnsiString number = xkv::IntToStr((st.Step() && !st.IsNull(0) ? st.Integer(0) : 0) + 1);
  int width = column->Field.Type == xkv::ftString ? column->Field.Size : 0;
  // With size 4, a maximum of 0012 gives "0013", while 9999 gives 10000, which has five digits and
  // is refused. Numeric columns have width 0 and get neither the padding nor this limit.
  if (width && static_cast<int>(number.size()) > width) Refuse("编号已用尽", ueInvalid, c.Context("INSERT"));
  if (width) number = AnsiString(static_cast<size_t>(width) - number.size(), '0') + number;
  c.Set(values, field, Variant(number));
}

// Applies one document: the master first and then its lines, except for a delete, where the lines
// go first. Failures end up in errors and are not passed on to Apply.
void TDeltaResolver::ApplyMaster(int index, const Variant& delta, std::vector<Variant>& errors) {
  const TProgramTables& t = session_.Tables();
  const TServerRights& rights = session_.Rights();
  // Declared outside the try block, so statements opened inside are gone before the rollback runs.
  Savepoint savepoint(session_.Writer(), savepoint_);
  try {
    Change c(session_, t.MasterTable, masterFields_, delta);
    Variant nested = t.HasDetail() ? c.New(masterFields_.size() - 1) : Variant();
    std::vector<Variant> keys;
    AnsiString status;   // the document's status once the change is made
    switch (c.Kind()) {
      case xkv::ukInsert: {
        if (!rights.CanAdd()) Refuse("您没有新增资料的权限", ueNoRight, c.Context("INSERT"));
        status = StatusOf(c.GivenText(t.StatusField));
        // Only an unconfirmed document can be inserted. A program without a status field skips the
        // test.
        if (!t.StatusField.empty() && status != "N")
          Refuse("新单据须为未审核状态, 审核须经审核交易", ueNoRight, c.Context("INSERT"));
        CheckSignOffColumns(c, nullptr, {});
        CheckLimits(c, nullptr, t.MasterKeys, {}, "INSERT");
        Values values = c.NewValues();
        c.StampInsert(values);
        // Has to come before the keys are collected below, since those take the generated number
        // and hand it to the lines as their link.
        if (session_.IsSeq) Number(c, values);
        for (const AnsiString& k : t.MasterKeys) {
          const Variant* v = nullptr;
          for (const auto& [col, value] : values)
            if (SameText(col->Field.Name, k)) v = &value;
          if (!v || v->IsNull() || xkv::Trim(v->ToStr()).empty()) Refuse("缺少键值 " + k, ueInvalid, c.Context("INSERT"));
          keys.push_back(*v);
        }
        c.Insert(values);
        // Publishes the last key of the new document, which after Number is usually the generated
        // one, to the session.
        session_.SeqNo = keys.back().ToStr();
        break;
      }
      case xkv::ukModify: {
        std::vector<Variant> oldKeys = c.OldKeys(t.MasterKeys, {});
        // CheckLimits falls back on stored texts for fields the delta does not give, so the limit
        // columns must be loaded with the status and sign-off columns.
        std::vector<AnsiString> read = LimitColumns(t.MasterTable);
        read.insert(read.end(), {t.StatusField, t.ConfirmDateField, t.ConfirmerField, t.SignOffField});
        Stored stored = c.Load(t.MasterKeys, oldKeys, "UPDATE", read);
        const AnsiString storedStatus = StatusOf(stored.Text(t.StatusField));
        status = storedStatus;
        bool statusChanges = c.Gives(t.StatusField) && StatusOf(c.GivenText(t.StatusField)) != status;
        if (statusChanges) {
          CheckStatusChange(c, stored, status, StatusOf(c.GivenText(t.StatusField)));
          status = StatusOf(c.GivenText(t.StatusField));
        }
        AnsiString nestedField = t.HasDetail() ? masterFields_.back() : AnsiString();
        // A void or un-void that touches nothing but status and stamps is no edit: it needs the
        // void right, not the modify right, and skips the lock. This is how a "V" document can
        // return to "N" although "V" locks it. Another changed field or line brings both checks
        // back.
        bool edits = !statusChanges || c.ChangesBesides({t.StatusField, nestedField}) || LinesEdited(nested, status);
        // The stored status counts, not the new one; otherwise a delta could un-void a document
        // and edit it in the same step.
        if (edits) CheckUnlocked(c, storedStatus, oldKeys, "UPDATE");
        CheckSignOffColumns(c, &stored, oldKeys);
        CheckStoredLines(c, oldKeys, "UPDATE");
        CheckLimits(c, &stored, t.MasterKeys, {}, "UPDATE");
        // Creator and group come from the stored row, so the right is judged by who owns the
        // document now and not by what the delta claims.
        if (edits && !rights.Can(TServerRights::raModify, stored.Creator, stored.Group))
          Refuse(TServerRights::Refusal(TServerRights::raModify), ueNoRight, c.Context("UPDATE"));
        c.CheckFlag(true, "UPDATE");
        Values values = c.NewValues();
        c.StampUpdate(values, stored);
        c.Update(values, t.MasterKeys, oldKeys);
        // If the delta changes a key, the lines are linked to the new value; otherwise the old one
        // stays in force.
        for (size_t i = 0; i < t.MasterKeys.size(); ++i)
          keys.push_back(c.NewOf(t.MasterKeys[i]).IsEmpty() ? oldKeys[i] : c.NewOf(t.MasterKeys[i]));
        break;
      }
      case xkv::ukDelete: {
        keys = c.OldKeys(t.MasterKeys, {});
        std::vector<AnsiString> read = LimitColumns(t.MasterTable);
        read.push_back(t.StatusField);
        Stored stored = c.Load(t.MasterKeys, keys, "DELETE", read);
        if (!rights.Can(TServerRights::raDelete, stored.Creator, stored.Group))
          Refuse(TServerRights::Refusal(TServerRights::raDelete), ueNoRight, c.Context("DELETE"));
        CheckUnlocked(c, StatusOf(stored.Text(t.StatusField)), keys, "DELETE");
        CheckStoredLines(c, keys, "DELETE");
        CheckLimits(c, &stored, t.MasterKeys, {}, "DELETE");
        c.CheckFlag(false, "DELETE");
        // A document goes whole or not at all: a refused line refuses the delete.
        std::vector<Variant> lineErrors;
        // Lines go before the master. Their errors are gathered in a separate list, because the
        // first one is turned into a refusal of the document itself, which rolls back the lines
        // already deleted.
        ApplyDetails(index, nested, keys, status, lineErrors);
        if (!lineErrors.empty()) {
          const Variant& line = lineErrors.front();
          Refuse(xkv::ProtocolPart(line, xkv::erMessage, "error").AsString() + " (" +
                     LineName(nested, xkv::ProtocolPart(line, xkv::erPath, "error")[2].AsInteger()) + ")",
                 ueChanged, c.Context("DELETE"));
        }
        c.Delete(t.MasterKeys, keys);
        // Keeps the common call after the switch from applying the lines a second time.
        nested = Variant();
        break;
      }
      case xkv::ukUnchanged: {
        keys = c.OldKeys(t.MasterKeys, {});
        Stored stored = c.Load(t.MasterKeys, keys, "FIND", {t.StatusField});
        status = StatusOf(stored.Text(t.StatusField));
        // An unchanged master without lines needs nothing more. With lines it is treated as an
        // edit, so lock, stored lines and the modify right are checked even though the master row
        // is not written.
        if (xkv::VarIsEmpty(nested)) break;
        CheckUnlocked(c, status, keys, "UPDATE");
        CheckStoredLines(c, keys, "UPDATE");
        if (!rights.Can(TServerRights::raModify, stored.Creator, stored.Group))
          Refuse(TServerRights::Refusal(TServerRights::raModify), ueNoRight, c.Context("UPDATE"));
        break;
      }
      default: Refuse("未知的变更类别", ueInvalid, c.Context("APPLY"));
    }
    // Refused lines are added to errors without undoing the master or the other lines. Whether
    // such a partly applied document is kept is decided by Apply from the error count and codes.
    if (!nested.IsEmpty()) ApplyDetails(index, nested, keys, status, errors);
    savepoint.Release();
  } catch (const UpdateFailure& f) {
    errors.push_back(xkv::UpdateError({index}, f.Message, f.Code, f.Context));
  } catch (const xkv::Exception& e) {
    errors.push_back(xkv::UpdateError({index}, e.Message(), ueInvalid, "APPLY " + t.MasterTable));
  }
}

// Permits exactly two steps, "N" to "V" and back, and both need the void right for the stored
// creator and group. A step such as "N" to "Y" is refused whatever rights the user has.
void TDeltaResolver::CheckStatusChange(const Change& c, const Stored& stored, const AnsiString& from,
                                       const AnsiString& to) {
  bool voiding = (from == "N" && to == "V") || (from == "V" && to == "N");
  if (!voiding)
    Refuse("单据状态不可由 " + from + " 改为 " + to + ", 审核与取消审核须经审核交易", ueNoRight, c.Context("UPDATE"));
  if (!session_.Rights().Can(TServerRights::raVoid, stored.Creator, stored.Group))
    Refuse(TServerRights::Refusal(TServerRights::raVoid), ueNoRight, c.Context("UPDATE"));
}

// Compares with the locking statuses and refuses with the message text for the one found. The key
// in it is trimmed and joined by "-", as in "A1-7", without the padding of PaddedKey.
void TDeltaResolver::CheckUnlocked(const Change& c, const AnsiString& status, const std::vector<Variant>& keys,
                                   const char* verb) {
  for (const auto& [locked, code] : kLockingStatuses) {
    if (status != locked) continue;
    AnsiString key;
    for (const Variant& k : keys) key += (key.empty() ? "" : "-") + xkv::Trim(k.ToStr());
    Refuse(MessageText(session_.Writer(), "E", code, {key}), ueNoRight, c.Context(verb));
  }
}

// Lets a delta send these columns as long as it changes nothing. Confirmation date and confirmer
// must equal the stored text, or be empty on an insert; the sign-off field may also take a step
// that SignOffStep accepts.
void TDeltaResolver::CheckSignOffColumns(const Change& c, const Stored* stored, const std::vector<Variant>& keys) {
  const TProgramTables& t = session_.Tables();
  const char* verb = stored ? "UPDATE" : "INSERT";
  for (const AnsiString* column : {&t.ConfirmDateField, &t.ConfirmerField})
    if (c.Gives(*column) && c.GivenText(*column) != (stored ? stored->Text(*column) : AnsiString()))
      Refuse("栏位 " + *column + " 只能由审核交易写入", ueNoRight, c.Context(verb));
  if (!c.Gives(t.SignOffField)) return;
  const AnsiString state = c.GivenText(t.SignOffField);
  // A null stored pointer marks an insert, where just blank or "N" is accepted. SignOffStep runs
  // last, so its query is spared when the value is unchanged.
  if (!stored ? state.empty() || state == "N" : state == stored->Text(t.SignOffField) || SignOffStep(*stored, state, keys))
    return;
  Refuse("栏位 " + t.SignOffField + " 只能由签核流程写入", ueNoRight, c.Context(verb));
}

// Judges a changed sign-off value by stored data. "0" is accepted if the stored sign-off is "3" or
// the stored status is "U"; "S" needs a matching row in YQJOBQUE; other values are refused.
bool TDeltaResolver::SignOffStep(const Stored& stored, const AnsiString& state, const std::vector<Variant>& keys) {
  const TProgramTables& t = session_.Tables();
  if (state == "0") return stored.Text(t.SignOffField) == "3" || StatusOf(stored.Text(t.StatusField)) == "U";
  if (state != "S") return false;
  AnsiString key;
  // The queue key joins the trimmed values by "||", so "A1" and "7" are looked up as "A1||7". It
  // differs from the "-" form used in messages.
  for (const Variant& k : keys) key += (key.empty() ? "" : "||") + xkv::Trim(k.ToStr());
  TSqlStatement st = session_.Writer().Prepare("SELECT 1 FROM YQJOBQUE WHERE YQ001 = ? AND YQ002 = ? AND YQ003 = ?");
  st.BindText(1, session_.CompanyId());
  st.BindText(2, session_.ProgramId());
  st.BindText(3, key);
  return st.Step();
}

// The limits of a table are fetched on first use and then kept for this resolver, under the
// upper-case name so that spelling does not cause a second fetch.
const TSaveLimits& TDeltaResolver::Limits(const AnsiString& table) {
  auto found = limits_.find(xkv::UpperCase(table));
  if (found == limits_.end()) found = limits_.emplace(xkv::UpperCase(table), SaveLimits(session_, table)).first;
  return found->second;
}

std::vector<AnsiString> TDeltaResolver::LimitColumns(const AnsiString& table) {
  std::vector<AnsiString> names;
  for (const auto& [column, permitted] : Limits(table).Columns) names.push_back(column->Field.Name);
  return names;
}

// Tests the row as it will be after the change. A null stored pointer means a new row, whose
// missing fields count as empty text.
void TDeltaResolver::CheckLimits(const Change& c, const Stored* stored, const std::vector<AnsiString>& keys,
                                 const std::vector<Variant>& link, const char* verb) {
  const TSaveLimits& limits = Limits(c.Table().Name());
  auto textOf = [&](const TColumnInfo& column) {
    const AnsiString& name = column.Field.Name;
    // A field the delta sets to NULL is tested as empty text and does not fall back on the stored
    // value.
    return c.Gives(name) ? c.GivenText(name) : stored ? stored->Text(name) : AnsiString();
  };
  if (limits.Columns.empty() || limits.Permits(textOf)) return;
  // Link columns are taken from the master, since a line need not send them. Other keys use the
  // new value where given and the old one otherwise.
  AnsiString key = PaddedKey(c.Table(), keys, [&](size_t i) {
    if (i < link.size()) return link[i].ToStr();
    return (c.Gives(keys[i]) ? c.NewOf(keys[i]) : c.OldOf(keys[i])).ToStr();
  });
  Refuse(MessageText(session_.Writer(), "E", limits.MessageCode, {"\r\n\r\n" + key}), ueNoRight, c.Context(verb));
}

// Tests the lines as they are stored, before the delta touches them. One line outside the limits
// therefore blocks changes to the document, even if the delta does not mention that line.
void TDeltaResolver::CheckStoredLines(const Change& c, const std::vector<Variant>& masterKeys, const char* verb) {
  const TProgramTables& t = session_.Tables();
  if (!t.HasDetail() || Limits(t.DetailTable).Columns.empty()) return;
  const TSaveLimits& limits = Limits(t.DetailTable);
  const TTableInfo& table = session_.Table(t.DetailTable);
  AnsiString keys, link;
  for (size_t i = 0; i < t.DetailKeys.size(); ++i) keys += (i ? ", " : "") + QuoteName(t.DetailKeys[i]);
  // Relies on the detail keys beginning with the master keys in the same order; the first entries
  // are compared with the master's key values.
  for (size_t i = 0; i < t.MasterKeys.size(); ++i) link += (i ? " AND " : "") + QuoteName(t.DetailKeys[i]) + " = ?";
  AnsiString sql = "SELECT " + keys;
  for (const auto& [column, permitted] : limits.Columns) sql += ", " + QuoteName(column->Field.Name);
  TSqlStatement st = session_.Writer().Prepare(sql + " FROM " + QuoteName(t.DetailTable) + " WHERE " + link +
                                               " ORDER BY " + keys);
  for (size_t i = 0; i < masterKeys.size(); ++i) st.Bind(static_cast<int>(i) + 1, masterKeys[i]);
  AnsiString denied;
  while (st.Step()) {
    auto textOf = [&](const TColumnInfo& column) {
      // The column is recognized by its address, and its index gives the place in the SELECT list,
      // where the limit columns follow the detail keys. With three keys, the second limit column
      // is at 4.
      for (size_t i = 0; i < limits.Columns.size(); ++i)
        if (limits.Columns[i].first == &column) return st.Text(static_cast<int>(t.DetailKeys.size() + i));
      return AnsiString();
    };
    if (limits.Permits(textOf)) continue;
    // The loop goes on after a hit so that one message lists the padded keys of the denied lines,
    // one per text line.
    denied += (denied.empty() ? "" : "\r\n") +
              PaddedKey(table, t.DetailKeys, [&](size_t i) { return st.Text(static_cast<int>(i)); });
  }
  if (!denied.empty())
    Refuse(MessageText(session_.Writer(), "E", limits.MessageCode, {"\r\n\r\n" + denied}), ueNoRight, c.Context(verb));
}

// Tells whether the lines do more than follow the document's status, which status is here the new
// one. Lines in a program without a body status field count as an edit outright.
bool TDeltaResolver::LinesEdited(const Variant& nested, const AnsiString& status) {
  const TProgramTables& t = session_.Tables();
  if (nested.IsEmpty()) return false;
  if (t.BodyStatusField.empty()) return true;
  for (int j = 0; j < xkv::ProtocolCount(nested, "nested delta"); ++j) {
    Change line(session_, t.DetailTable, detailFields_, xkv::ProtocolPart(nested, j, "nested delta"));
    // A line that gives no body status reads as "N", so it passes for an un-void but makes a void
    // count as an edit.
    if (line.Kind() != xkv::ukModify || line.ChangesBesides({t.BodyStatusField}) ||
        StatusOf(line.GivenText(t.BodyStatusField)) != status)
      return true;
  }
  return false;
}

// Applies the lines one by one under the given master keys. Each has its own savepoint, so a
// refused line is undone alone and the loop continues with the next.
void TDeltaResolver::ApplyDetails(int masterIndex, const Variant& nested, const std::vector<Variant>& masterKeys,
                                  const AnsiString& status, std::vector<Variant>& errors) {
  const TProgramTables& t = session_.Tables();
  int nestedField = static_cast<int>(masterFields_.size()) - 1;
  int count = xkv::ProtocolCount(nested, "nested delta");
  for (int j = 0; j < count; ++j) {
    Savepoint savepoint(session_.Writer(), savepoint_);
    try {
      Change c(session_, t.DetailTable, detailFields_, xkv::ProtocolPart(nested, j, "nested delta"));
      // Checked before the kind of change, so a line cannot bring in a status that differs from
      // its document's. A line without the field passes.
      if (c.Gives(t.BodyStatusField) && StatusOf(c.GivenText(t.BodyStatusField)) != status)
        Refuse("单身状态须与单头状态 " + status + " 一致", ueNoRight, c.Context("UPDATE"));
      switch (c.Kind()) {
        case xkv::ukInsert: {
          Values values = c.NewValues();
          // The master's keys replace what the client sent for the link, which matters above all
          // when Number has just generated the document's key.
          for (size_t i = 0; i < masterKeys.size(); ++i) c.Set(values, t.DetailKeys[i], masterKeys[i]);
          if (!t.BodyStatusField.empty() && !c.Gives(t.BodyStatusField)) c.Set(values, t.BodyStatusField, Variant(status));
          CheckLimits(c, nullptr, t.DetailKeys, masterKeys, "INSERT");
          c.StampInsert(values);
          c.Insert(values);
          break;
        }
        case xkv::ukModify: {
          std::vector<Variant> keys = c.OldKeys(t.DetailKeys, masterKeys);
          // Load compares company, FLAG and modification stamp, and reads the limit columns for
          // the check that follows. Rights are not asked here, because ApplyMaster settled them
          // for the document.
          Stored stored = c.Load(t.DetailKeys, keys, "UPDATE", LimitColumns(t.DetailTable));
          CheckLimits(c, &stored, t.DetailKeys, masterKeys, "UPDATE");
          c.CheckFlag(true, "UPDATE");
          Values values = c.NewValues();
          for (size_t i = 0; i < masterKeys.size(); ++i) c.Set(values, t.DetailKeys[i], masterKeys[i]);
          c.StampUpdate(values, stored);
          c.Update(values, t.DetailKeys, keys);
          break;
        }
        case xkv::ukDelete: {
          std::vector<Variant> keys = c.OldKeys(t.DetailKeys, masterKeys);
          // The result is not needed; the call is made for its refusals when the row is missing,
          // belongs to another company or has changed.
          c.Load(t.DetailKeys, keys, "DELETE");
          c.CheckFlag(false, "DELETE");
          c.Delete(t.DetailKeys, keys);
          break;
        }
        case xkv::ukUnchanged: break;
        default: Refuse("未知的变更类别", ueInvalid, c.Context("APPLY"));
      }
      savepoint.Release();
    } catch (const UpdateFailure& f) {
      // The path leads from the document through the nested field to the line. ApplyMaster reads
      // the third element to name the line when a delete is refused.
      errors.push_back(xkv::UpdateError({masterIndex, nestedField, j}, f.Message, f.Code, f.Context));
    } catch (const xkv::Exception& e) {
      errors.push_back(xkv::UpdateError({masterIndex, nestedField, j}, e.Message(), ueInvalid, "APPLY " + t.DetailTable));
    }
  }
}

}  // namespace suite::appserver
