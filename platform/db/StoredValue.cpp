// The compact stored form of a record value and its way back to a Variant.
#include "platform/db/StoredValue.h"

#include <cstring>
#include <utility>

namespace xkv {

// Packs Variants into a 16-byte form and unpacks them again, owning on the heap what does not fit
// inline. The converting constructor picks the form by variant type and ToVariant rebuilds from
// it; copying duplicates heap data, so each value frees its own. A text too long for a 32-bit
// length is boxed instead.
TStoredValue TStoredValue::LongText(std::string_view text) {
  TStoredValue v;
  if (text.size() > UINT32_MAX) v.SetBox(new Variant(AnsiString(text)));
  else v.SetLongText(text);
  return v;
}

void TStoredValue::SetLongText(std::string_view text) {
  char* bytes = static_cast<char*>(::operator new(text.size()));
  std::memcpy(bytes, text.data(), text.size());
  const auto length = static_cast<std::uint32_t>(text.size());
  // Set only after the allocation: if that throws, the kind still says there is nothing to free.
  kind_ = kLongText;
  std::memcpy(data_, &bytes, sizeof bytes);
  std::memcpy(data_ + kLengthAt, &length, sizeof length);
}

TStoredValue::TStoredValue(const Variant& value) {
  Word type = value.VarType();
  switch (type) {
    // The member initializers already made this value Null.
    case varNull: return;
    case varEmpty: kind_ = kEmpty; return;
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varBoolean: case varError:
      *this = Integer(type, value.AsInt64());
      return;
    // Singles and currencies keep their own rounding rules, so they stay Variants.
    case varDouble: case varDate:
      *this = Float(type, value.AsDouble());
      return;
    // A 14-byte text stays inline; one of 15 bytes goes to the heap.
    case varString:
      *this = Text(*value.StringPtr());
      return;
    default: break;
  }
  SetBox(new Variant(value));
}

TStoredValue::TStoredValue(const TStoredValue& other) : kind_(other.kind_), length_(other.length_) {
  if (kind_ == kBoxed) SetBox(new Variant(*other.Box()));
  else if (kind_ == kLongText) SetLongText(other.LongTextView());
  else std::memcpy(data_, other.data_, sizeof data_);
}

TStoredValue& TStoredValue::operator=(const TStoredValue& other) {
  // The copy is made before the old content is released, so a failed allocation leaves this value
  // unchanged.
  if (this != &other) *this = TStoredValue(other);
  return *this;
}

void TStoredValue::DeleteHeld() noexcept {
  // Pairs with the raw operator new in SetLongText.
  if (kind_ == kBoxed) delete Box();
  else ::operator delete(const_cast<char*>(LongTextView().data()));
}

Variant TStoredValue::ToVariant() const {
  switch (kind_) {
    case kNull: return NullVariant;
    case kEmpty: return Unassigned;
    case kInteger: return Variant::OfType(Type(), Number<Int64>());
    case kFloat: return Type() == varDate ? Variant::FromDate(Number<double>()) : Variant(Number<double>());
    case kText: return Variant(AnsiString(data_, length_));
    case kLongText: return Variant(AnsiString(LongTextView()));
    case kBoxed: return *Box();
  }
  return NullVariant;
}

}  // namespace xkv
