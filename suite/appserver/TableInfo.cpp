// Tables and result columns as packet fields.
#include "suite/appserver/TableInfo.h"

#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

using xkv::TFieldType;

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

int DeclaredSize(const AnsiString& decl) {
  size_t open = decl.find('(');
  return open == AnsiString::npos ? 0 : std::atoi(decl.c_str() + open + 1);
}

}  // namespace

TPacketField FieldOfType(const AnsiString& name, const AnsiString& declType) {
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

std::vector<TPacketField> StatementFields(const TSqlStatement& st) {
  std::vector<TPacketField> fields;
  for (int c = 0; c < st.ColumnCount(); ++c) fields.push_back(FieldOfType(st.ColumnName(c), st.ColumnDeclType(c)));
  return fields;
}

Variant PacketValue(const TSqlStatement& st, int column, const TPacketField& field) {
  if (st.IsNull(column)) return Variant::Null();
  switch (field.Type) {
    case xkv::ftSmallint: case xkv::ftInteger: case xkv::ftWord:
      return Variant(static_cast<int>(st.Integer(column)));
    case xkv::ftLargeint: return Variant::OfType(xkv::varInt64, st.Integer(column));
    case xkv::ftFloat: return Variant(st.Float(column));
    case xkv::ftBlob: return st.Value(column);
    default: return Variant(st.Text(column));
  }
}

Variant FieldDefs(const std::vector<TPacketField>& fields, const AnsiString& nestedName, const Variant& nestedDefs) {
  std::vector<Variant> defs;
  defs.reserve(fields.size() + 1);
  for (const TPacketField& f : fields) defs.push_back(xkv::PacketFieldDef(f.Name, f.Type, f.Size));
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

const TColumnInfo* TTableInfo::Find(const AnsiString& column) const {
  for (const TColumnInfo& c : columns_)
    if (xkv::SameText(c.Field.Name, column)) return &c;
  return nullptr;
}

AnsiString QuoteName(const AnsiString& name) {
  AnsiString out = "\"";
  for (char c : name) out += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
  return out + "\"";
}

}  // namespace suite::appserver
