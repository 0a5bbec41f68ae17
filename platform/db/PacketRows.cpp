// Encoded rows of data packets.
#include "platform/db/PacketRows.h"

#include <algorithm>
#include <cstring>

#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

// Where an array header (tag, element type, dimension count, low and high bound) has its high bound.
constexpr std::size_t kHighBoundAt = 1 + 2 + 1 + 4;

}  // namespace

// Opens the outer array at offset 0 with a count of 0, which Finish fills in once the count is
// known. Finish takes the buffer away, header included, so a writer built here serves one packet.
TPacketRowsWriter::TPacketRowsWriter() { BeginRows(); }

// The size of bytes_ is the space available and used_ the part written. Growing at least doubles
// it, so many small writes stay cheap; from empty, 1 byte gives 4097. The pointer holds until the
// next call, which may move the buffer.
char* TPacketRowsWriter::Room(std::size_t size) {
  if (used_ + size > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), used_ + size + 4096));
  char* at = bytes_.data() + used_;
  used_ += size;
  return at;
}

// Writes exactly sizeof(T) bytes in the machine's own order, so the type named at each call is
// part of the format.
template <class T>
void TPacketRowsWriter::Put(T value) {
  std::memcpy(Room(sizeof value), &value, sizeof value);
}

void TPacketRowsWriter::PutArrayHeader(std::uint32_t count) {
  Put<std::uint8_t>(wtArray);
  Put<std::uint16_t>(varVariant);
  Put<std::uint8_t>(1);
  Put<std::int32_t>(0);
  // The high bound is inclusive: 3 elements give 2, and an empty array gives -1.
  Put<std::int32_t>(static_cast<std::int32_t>(count) - 1);
}

// The count is final here, unlike that of a row list, so exactly this many values must follow.
void TPacketRowsWriter::BeginRow(int columns) { PutArrayHeader(static_cast<std::uint32_t>(columns)); }

// The bytes written directly must stay identical to what EncodeVariant gives, because the reader
// does not know which way was taken.
void TPacketRowsWriter::Value(const Variant& value) {
  // The types tables hold most are written here; the others as the socket encoder writes them.
  switch (value.VarType()) {
    case varNull: Put<std::uint8_t>(wtNull); return;
    case varInteger:
      Put<std::uint8_t>(wtInteger);
      Put<std::int32_t>(static_cast<std::int32_t>(value.AsInt64()));
      return;
    case varDouble:
      Put<std::uint8_t>(wtDouble);
      Put<double>(value.AsDouble());
      return;
    case varString: {
      const AnsiString& text = *value.StringPtr();
      Put<std::uint8_t>(wtString);
      Put<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
      if (!text.empty()) std::memcpy(Room(text.size()), text.data(), text.size());
      return;
    }
    default: break;
  }
  // The encoder appends, so the buffer is cleared first; keeping it as a member reuses its memory.
  scratch_.clear();
  EncodeVariant(value, scratch_);
  std::memcpy(Room(scratch_.size()), scratch_.data(), scratch_.size());
}

// Answers an offset and not a pointer, because the buffer may move before EndRows uses it.
std::size_t TPacketRowsWriter::BeginRows() {
  std::size_t mark = used_;
  PutArrayHeader(0);
  return mark;
}

// Overwrites the high bound at mark + 8 in place, so lists can be nested as long as each keeps its
// own mark.
void TPacketRowsWriter::EndRows(std::size_t mark, int count) {
  const std::int32_t high = count - 1;
  std::memcpy(bytes_.data() + mark + kHighBoundAt, &high, 4);
}

// The bytes must be whole rows without an array header; they are not counted, so the caller
// includes them in the count given at the end.
void TPacketRowsWriter::AppendEncoded(std::string_view rows) {
  if (!rows.empty()) std::memcpy(Room(rows.size()), rows.data(), rows.size());
}

Variant TPacketRowsWriter::Finish(int count) {
  EndRows(0, count);
  // Cuts off the spare room from growing, which would otherwise follow the last row.
  bytes_.resize(used_);
  used_ = 0;
  return Variant(std::move(bytes_));
}

void TPacketRowsReader::Invalid() { throw EDatabaseError("Invalid data packet rows"); }

template <class T>
T TPacketRowsReader::Get() {
  // Compares with the bytes left instead of adding to pos_, so the sum cannot overflow.
  if (bytes_.size() - pos_ < sizeof(T)) Invalid();
  T value;
  std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
  pos_ += sizeof(T);
  return value;
}

// minBytes is the least an element can take and must not be 0. With 100 bytes left and 12 per
// element, a count above 8 is refused before the caller acts on it. The count is computed in 64
// bits because the highest bound plus one does not fit in 32.
std::uint32_t TPacketRowsReader::Array(std::size_t minBytes) {
  const auto tag = Get<std::uint8_t>();
  const auto type = Get<std::uint16_t>();
  const auto dims = Get<std::uint8_t>();
  const auto low = Get<std::int32_t>();
  const auto high = Get<std::int32_t>();
  if (tag != wtArray || type != varVariant || dims != 1 || low != 0 || high < -1) Invalid();
  const auto count = static_cast<std::uint32_t>(static_cast<std::int64_t>(high) + 1);
  if (count > (bytes_.size() - pos_) / minBytes) Invalid();
  return count;
}

TStoredValue TPacketRowsReader::Value() {
  const std::size_t start = pos_;
  switch (static_cast<TWireTag>(Get<std::uint8_t>())) {
    case wtNull: return TStoredValue();
    case wtEmpty: return TStoredValue::Empty();
    case wtSmallint: return TStoredValue::Integer(varSmallint, Get<std::int16_t>());
    case wtInteger: return TStoredValue::Integer(varInteger, Get<std::int32_t>());
    case wtError: return TStoredValue::Integer(varError, Get<std::int32_t>());
    // Any nonzero byte becomes -1, the variant form of True.
    case wtBoolean: return TStoredValue::Integer(varBoolean, Get<std::uint8_t>() ? -1 : 0);
    case wtShortInt: return TStoredValue::Integer(varShortInt, Get<std::int8_t>());
    case wtByte: return TStoredValue::Integer(varByte, Get<std::uint8_t>());
    case wtWord: return TStoredValue::Integer(varWord, Get<std::uint16_t>());
    case wtLongWord: return TStoredValue::Integer(varLongWord, Get<std::uint32_t>());
    case wtInt64: return TStoredValue::Integer(varInt64, Get<std::int64_t>());
    case wtDouble: return TStoredValue::Float(varDouble, Get<double>());
    case wtDate: return TStoredValue::Float(varDate, Get<double>());
    case wtString: {
      const auto size = Get<std::uint32_t>();
      if (size > bytes_.size() - pos_) Invalid();
      const char* text = bytes_.data() + pos_;
      // Measured from the start of the text, before pos_ moves on: the inline form is used only
      // when kInlineText bytes can be read there, so a short text near the end of the buffer goes
      // through Text instead.
      const bool room = bytes_.size() - pos_ >= TStoredValue::kInlineText;
      pos_ += size;
      if (size <= TStoredValue::kInlineText && room) return TStoredValue::ShortText(text, size);
      return TStoredValue::Text(std::string_view(text, size));
    }
    default: {
      // The rarer types (and arrays held in a column) as the socket decoder reads them.
      pos_ = start;
      // Decoder errors are turned into this reader's own, so callers see one message for bad rows.
      try {
        return TStoredValue(DecodeVariantAt(bytes_, pos_));
      } catch (const EDatabaseError&) {
        Invalid();
      }
    }
  }
}

// Rows that are not encoded come back as they are, so callers may pass either form.
Variant DecodePacketRows(const Variant& rows) {
  if (!IsEncodedRows(rows)) return rows;
  Variant decoded;
  try {
    decoded = DecodeVariant(*rows.StringPtr());
  } catch (const EDatabaseError&) {
    TPacketRowsReader::Invalid();
  }
  // A well-formed encoding of a single value still is not a list of rows.
  if (!decoded.IsArray()) TPacketRowsReader::Invalid();
  return decoded;
}

}  // namespace xkv
