// The rows of data packets in their encoded form. A packet's rows are either a variant array of rows
// (each an array of its column values, a data-set column holding its detail rows the same way), or
// one varString holding the socket encoding (WireFormat.h) of that same array. A provider writes the
// encoded form straight from its source and a client data set reads it straight into its records,
// without a variant for every row and value in between; over a socket it travels as one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/StoredValue.h"
#include "platform/rtl/Variant.h"

namespace xkv {

// Writes encoded rows: BeginRow, then one Value (or one BeginRows ... EndRows of detail rows) per
// column, row after row, then Finish.
class TPacketRowsWriter {
public:
  TPacketRowsWriter();
  void BeginRow(int columns);
  void Value(const Variant& value);
  // The rows of a data-set column: the mark BeginRows answers goes to EndRows with their count.
  std::size_t BeginRows();
  void EndRows(std::size_t mark, int count);
  // Rows encoded before (each a row array as EncodeVariant writes it), copied as they are.
  void AppendEncoded(std::string_view rows);
  // The packet's rows: the `count` rows written.
  Variant Finish(int count);

private:
  char* Room(std::size_t size);
  template <class T>
  void Put(T value);
  void PutArrayHeader(std::uint32_t count);

  std::string bytes_;   // grown in steps; the first used_ bytes are written
  std::size_t used_ = 0;
  std::string scratch_;   // the encoding of a value of a rarer type
};

// Reads encoded rows in the order they were written; anything else than the shape asked for raises
// EDatabaseError "Invalid data packet rows". Every count is checked against the bytes that remain.
class TPacketRowsReader {
public:
  explicit TPacketRowsReader(std::string_view bytes) : bytes_(bytes) {}
  // The element count of the array that comes next: the rows of a level, or the values of a row.
  // Elements take at least minBytes each (a row of n values: kRowBytes + n).
  std::uint32_t Array(std::size_t minBytes = 1);
  static constexpr std::size_t kRowBytes = 12;   // the array header of a row
  TStoredValue Value();
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // Raises the error of malformed rows.
  [[noreturn]] static void Invalid();

private:
  template <class T>
  T Get();

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Rows in the encoded form.
inline bool IsEncodedRows(const Variant& rows) { return rows.VarType() == varString; }
// The rows as a variant array of rows, decoding the encoded form.
Variant DecodePacketRows(const Variant& rows);

}  // namespace xkv
