// A provider over rows held in memory, for tests and benchmarks: it keeps its rows encoded (PacketRows.h)
// and serves them in packets of encoded rows copied as they are, and applies deltas to them, finding
// a row by all its data columns as they were read (so a row that changed since it was read is not
// found and the change is refused), in one all-or-nothing step when MaxErrors is exceeded.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/db/RecordStore.h"

namespace xkv {

class TMemoryProvider : public TProviderBase {
public:
  // Field definitions and rows in the shape of a data packet (nested rows inside their masters).
  TMemoryProvider(const Variant& fields, const Variant& rows);

  Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText, Variant& params,
                     Variant& ownerData) override;
  Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                       const AnsiString& applyId) override;
  Variant DataRequest(const Variant& data) override;

  // The rows as they are now, as packet rows.
  Variant Rows() const;
  // What the last DataRequest handed over.
  const Variant& Request() const { return request_; }
  // The last delta applied.
  const Variant& LastDelta() const { return lastDelta_; }
  // Answers an error text to refuse a change (path as in the error list), or empty to accept it.
  std::function<AnsiString(const Variant& change, const std::vector<int>& path)> Refuse;

private:
  struct Row {
    std::vector<Variant> Values;
    std::vector<std::vector<Row>> Nested;
  };
  struct Apply;
  static std::vector<Row> ReadRows(const TLayout& layout, const Variant& rows);
  static Variant RowVariant(const TLayout& layout, const Row& row);
  void Keep(std::span<const Variant> rows);
  size_t RowStart(size_t row) const;

  std::shared_ptr<const TLayout> layout_;
  Variant fields_;
  // The rows, checked against the layout, in the encoded form one after the other, and where each ends.
  std::string encoded_;
  std::vector<size_t> rowEnds_;
  size_t next_ = 0;
  Variant request_;
  Variant lastDelta_;
};

}  // namespace xkv
