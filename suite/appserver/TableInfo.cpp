// Tables and result columns as packet fields.
#include "suite/appserver/TableInfo.h"

#include <sqlite3.h>

#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

using xkv::TFieldType;

// BIGINT and SMALLINT must stand before INT, because both contain it and would otherwise become
// ftInteger. Parts match anywhere, so VARCHAR(20) is found by CHAR.
const struct {
  const char* Part;
  TFieldType Type;
} kDeclaredTypes[] = {
    // Tried in order: the first part found in the upper-cased declared type decides.
    {"BIGINT", xkv::ftLargeint}, {"SMALLINT", xkv::ftSmallint}, {"INT", xkv::ftInteger},
    {"CHAR", xkv::ftString},     {"CLOB", xkv::ftMemo},         {"TEXT", xkv::ftMemo},
    {"BLOB", xkv::ftBlob},       {"REAL", xkv::ftFloat},        {"FLOA", xkv::ftFloat},
    {"DOUB", xkv::ftFloat},      {"NUM", xkv::ftFloat},         {"DEC", xkv::ftFloat},
};

constexpr int kExpressionSize = 255;

// atoi stops at the first character that is not a digit: "VARCHAR(20)" gives 20. Without a
// parenthesis the result is 0, which FieldOfType replaces by kExpressionSize.
int DeclaredSize(const AnsiString& decl) {
  size_t open = decl.find('(');
  return open == AnsiString::npos ? 0 : std::atoi(decl.c_str() + open + 1);
}

}  // namespace

TPacketField FieldOfType(const AnsiString& name, const AnsiString& declType) {
  // This default is also the answer for a declared type that matches no part, such as DATE.
  TPacketField f{name, xkv::ftString, kExpressionSize};
  AnsiString decl = xkv::UpperCase(declType);
  if (decl.empty()) return f;
  for (const auto& t : kDeclaredTypes) {
    if (decl.find(t.Part) == AnsiString::npos) continue;
    f.Type = t.Type;
    f.Size = t.Type == xkv::ftString ? DeclaredSize(decl) : 0;
    if (t.Type == xkv::ftString && f.Size <= 0) f.Size = kExpressionSize;
    return f;
  }
  return f;
}

// Field c describes result column c. AppendPacketValues depends on that order.
std::vector<TPacketField> StatementFields(const TSqlStatement& st) {
  std::vector<TPacketField> fields;
  for (int c = 0; c < st.ColumnCount(); ++c) fields.push_back(FieldOfType(st.ColumnName(c), st.ColumnDeclType(c)));
  return fields;
}

// The statement must stand on a row, and fields must come from the same statement. Values are
// added behind what out already holds, so several rows can be collected in one vector.
void AppendPacketValues(const TSqlStatement& st, const std::vector<TPacketField>& fields, std::vector<Variant>& out) {
  for (size_t c = 0; c < fields.size(); ++c) {
    int column = static_cast<int>(c);
    // One look-up of the value, read by the field's type; each value is built in its place.
    sqlite3_value* value = sqlite3_column_value(st.Handle(), column);
    // NULL has to be tested first, since SQLite's numeric reads would turn it into 0.
    if (sqlite3_value_type(value) == SQLITE_NULL) {
      out.push_back(Variant::Null());
      continue;
    }
    // SQLite can store a value of another kind than the column declares. The field's type decides
    // the read, and SQLite converts: a text "12" in an INT column goes out as the number 12.
    switch (fields[c].Type) {
      case xkv::ftSmallint: case xkv::ftInteger: case xkv::ftWord:
        out.emplace_back(static_cast<int>(sqlite3_value_int64(value)));
        break;
      case xkv::ftLargeint: out.push_back(Variant::OfType(xkv::varInt64, sqlite3_value_int64(value))); break;
      case xkv::ftFloat: out.emplace_back(sqlite3_value_double(value)); break;
      case xkv::ftBlob: out.push_back(st.Value(column)); break;
      default: {
        // A blob read leaves a text as stored (a number becomes text), without the terminating zero
        // and the copy a text read needs.
        auto length = static_cast<size_t>(sqlite3_value_bytes(value));
        // SQLite returns a null pointer for a blob of no bytes, so the empty text is built without
        // reading it.
        if (length == 0) out.emplace_back(AnsiString());
        else out.emplace_back(FromDbText(static_cast<const char*>(sqlite3_value_blob(value)), length));
      }
    }
  }
}

Variant FieldDefs(const std::vector<TPacketField>& fields, const AnsiString& nestedName, const Variant& nestedDefs) {
  std::vector<Variant> defs;
  defs.reserve(fields.size() + 1);
  for (const TPacketField& f : fields) defs.push_back(xkv::PacketFieldDef(f.Name, f.Type, f.Size));
  // Placed last, so it does not shift the positions of the column fields.
  if (!nestedName.empty()) defs.push_back(xkv::PacketFieldDef(nestedName, xkv::ftDataSet, 0, false, nestedDefs));
  return xkv::VarArrayOf(defs);
}

TTableInfo TTableInfo::Load(TSqlDatabase& db, const AnsiString& table) {
  TTableInfo info;
  info.name_ = table;
  TSqlStatement st = db.Prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)");
  st.BindText(1, table);
  while (st.Step()) {
    TColumnInfo c;
    c.Field = FieldOfType(st.Text(0), st.Text(1));
    c.NotNull = st.Integer(2) != 0;
    c.HasDefault = !st.IsNull(3);
    info.columns_.push_back(c);
  }
  if (info.columns_.empty()) throw xkv::EDatabaseError("No such table: " + table);
  return info;
}

// The pointer leads into columns_ and is valid only while this object lives unchanged.
const TColumnInfo* TTableInfo::Find(const AnsiString& column) const {
  for (const TColumnInfo& c : columns_)
    if (xkv::SameText(c.Field.Name, column)) return &c;
  return nullptr;
}

// A quote inside the name is doubled, so that it does not end the identifier: a"b becomes "a""b".
AnsiString QuoteName(const AnsiString& name) {
  AnsiString out = "\"";
  for (char c : name) out += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
  return out + "\"";
}

}  // namespace suite::appserver
