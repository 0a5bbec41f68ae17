// What the server knows of tables and result columns: the columns of a table (for applying
// deltas) and the packet fields of a SELECT (for data packets), with the field kinds and byte sizes
// that follow from the declared SQL types.
#pragma once

#include <vector>

#include "platform/db/Provider.h"
#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {

struct TPacketField {
  AnsiString Name;
  xkv::TFieldType Type = xkv::ftString;
  int Size = 0;   // bytes of text fields in the clients' code page; 0 otherwise
};

// VARCHAR(n), CHAR(n): ftString of n bytes; TEXT: ftMemo; SMALLINT: ftSmallint; BIGINT: ftLargeint;
// other INT types: ftInteger; FLOAT, REAL, DOUBLE, NUMERIC, DECIMAL: ftFloat; BLOB: ftBlob; no
// declared type (an expression): ftString of 255 bytes.
TPacketField FieldOfType(const AnsiString& name, const AnsiString& declType);

// The result columns of a prepared SELECT as packet fields.
std::vector<TPacketField> StatementFields(const TSqlStatement& st);
// Appends the columns of the statement's current row as the packet values of their fields (one
// field a column, in order).
void AppendPacketValues(const TSqlStatement& st, const std::vector<TPacketField>& fields, std::vector<Variant>& out);
// Packet field definitions; with a nested name, a data-set field with the nested definitions last.
Variant FieldDefs(const std::vector<TPacketField>& fields, const AnsiString& nestedName = {},
                  const Variant& nestedDefs = {});

struct TColumnInfo {
  TPacketField Field;
  bool NotNull = false;
  bool HasDefault = false;
};

class TTableInfo {
public:
  // Reads a table's columns; raises EDatabaseError when there is no such table.
  static TTableInfo Load(TSqlDatabase& db, const AnsiString& table);

  const AnsiString& Name() const { return name_; }
  const std::vector<TColumnInfo>& Columns() const { return columns_; }
  // The column of that name (without letter case), or nil.
  const TColumnInfo* Find(const AnsiString& column) const;

private:
  AnsiString name_;
  std::vector<TColumnInfo> columns_;
};

// An identifier in double quotes, for names that come from configuration or the schema.
AnsiString QuoteName(const AnsiString& name);

}  // namespace suite::appserver
