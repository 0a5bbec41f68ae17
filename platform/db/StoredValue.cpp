// The compact stored form of a record value and its way back to a Variant.
#include "platform/db/StoredValue.h"

#include <cstring>
#include <utility>

namespace xkv {

template <typename T>
T TStoredValue::Load() const {
  T value;
  std::memcpy(&value, bytes_, sizeof value);
  return value;
}

template <typename T>
void TStoredValue::Store(T value) {
  static_assert(sizeof value <= kInlineText);
  std::memcpy(bytes_, &value, sizeof value);
}

TStoredValue::TStoredValue(const Variant& value) {
  Word type = value.VarType();
  switch (type) {
    case varNull: return;
    case varEmpty: kind_ = kEmpty; return;
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varBoolean: case varError:
      kind_ = kInteger;
      type_ = type;
      Store(value.AsInt64());
      return;
    // Singles and currencies keep their own rounding rules, so they stay Variants.
    case varDouble: case varDate:
      kind_ = kFloat;
      type_ = type;
      Store(value.AsDouble());
      return;
    case varString: {
      const AnsiString& text = *value.StringPtr();
      if (text.size() <= kInlineText) {
        kind_ = kText;
        length_ = static_cast<std::uint8_t>(text.size());
        std::memcpy(bytes_, text.data(), text.size());
        return;
      }
      break;
    }
    default: break;
  }
  kind_ = kBoxed;
  Store(new Variant(value));
}

TStoredValue::TStoredValue(const TStoredValue& other) : kind_(other.kind_), length_(other.length_), type_(other.type_) {
  if (kind_ == kBoxed) Store(new Variant(*other.Boxed()));
  else std::memcpy(bytes_, other.bytes_, kInlineText);
}

TStoredValue& TStoredValue::operator=(const TStoredValue& other) {
  if (this != &other) *this = TStoredValue(other);
  return *this;
}

void TStoredValue::DeleteBoxed() noexcept { delete Boxed(); }

Variant TStoredValue::ToVariant() const {
  switch (kind_) {
    case kNull: return NullVariant;
    case kEmpty: return Unassigned;
    case kInteger: return Variant::OfType(type_, Load<Int64>());
    case kFloat: return type_ == varDate ? Variant::FromDate(Load<double>()) : Variant(Load<double>());
    case kText: return Variant(AnsiString(bytes_, length_));
    case kBoxed: return *Boxed();
  }
  return NullVariant;
}

}  // namespace xkv
