// One value of a client data set's record in 16 bytes: Null, Unassigned, integers, doubles and dates
// and texts of up to 14 bytes inline, a longer text in one block of its bytes on the heap, any other
// value in a Variant of its own on the heap. A value becomes a Variant again only when it is read.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/rtl/Variant.h"

namespace xkv {

class TStoredValue {
public:
  TStoredValue() noexcept = default;   // Null
  explicit TStoredValue(const Variant& value);
  // The stored forms of an Unassigned value, an integer of an integer variant type (varBoolean: -1 or
  // 0), a varDouble or varDate, and a varString text, as the Variant constructor makes them.
  static TStoredValue Empty() noexcept { return TStoredValue(kEmpty); }
  static TStoredValue Integer(Word type, Int64 value) noexcept { return TStoredValue(kInteger, type, value); }
  static TStoredValue Float(Word type, double value) noexcept { return TStoredValue(kFloat, type, value); }
  static TStoredValue Text(std::string_view text) {
    if (text.size() > kInlineText) return LongText(text);
    TStoredValue v(kText);
    v.length_ = static_cast<std::uint8_t>(text.size());
    std::memcpy(v.data_, text.data(), text.size());
    return v;
  }
  // The same for a text of up to kInlineText bytes whose buffer holds at least kInlineText bytes from
  // its start: a copy of fixed size, which is much faster than one of the text's own size.
  static TStoredValue ShortText(const char* text, std::size_t length) noexcept {
    TStoredValue v(kText);
    v.length_ = static_cast<std::uint8_t>(length);
    std::memcpy(v.data_, text, kInlineText);
    return v;
  }
  static constexpr std::size_t kInlineText = 14;

  TStoredValue(const TStoredValue& other);
  TStoredValue(TStoredValue&& other) noexcept : kind_(other.kind_), length_(other.length_) {
    std::memcpy(data_, other.data_, sizeof data_);
    other.kind_ = kNull;
  }
  TStoredValue& operator=(const TStoredValue& other);
  TStoredValue& operator=(TStoredValue&& other) noexcept {
    if (this == &other) return *this;
    Release();
    kind_ = std::exchange(other.kind_, kNull);
    length_ = other.length_;
    std::memcpy(data_, other.data_, sizeof data_);
    return *this;
  }
  ~TStoredValue() { Release(); }

  Variant ToVariant() const;
  bool IsNull() const { return kind_ == kNull; }

private:
  enum Kind : std::uint8_t { kNull, kEmpty, kInteger, kFloat, kText, kLongText, kBoxed };
  // An inline text fills the data (past its length, what was copied with it); a number keeps its
  // variant type in the first two bytes of it; a long text keeps the address of its bytes, then its
  // length.
  static constexpr std::size_t kNumberAt = sizeof(Word);
  static constexpr std::size_t kLengthAt = sizeof(char*);

  explicit TStoredValue(Kind kind) noexcept : kind_(kind) {}
  template <typename T>
  TStoredValue(Kind kind, Word type, T value) noexcept : kind_(kind) {
    static_assert(kNumberAt + sizeof value <= kInlineText);
    std::memcpy(data_, &type, sizeof type);
    std::memcpy(data_ + kNumberAt, &value, sizeof value);
  }
  static TStoredValue LongText(std::string_view text);
  // Makes the value a long text of a copy of the bytes; the value holds nothing to free before.
  void SetLongText(std::string_view text);
  std::string_view LongTextView() const {
    const char* bytes;
    std::uint32_t length;
    std::memcpy(&bytes, data_, sizeof bytes);
    std::memcpy(&length, data_ + kLengthAt, sizeof length);
    return {bytes, length};
  }
  Word Type() const {
    Word type;
    std::memcpy(&type, data_, sizeof type);
    return type;
  }
  template <typename T>
  T Number() const {
    T value;
    std::memcpy(&value, data_ + kNumberAt, sizeof value);
    return value;
  }
  Variant* Box() const {
    Variant* box;
    std::memcpy(&box, data_, sizeof box);
    return box;
  }
  void SetBox(Variant* box) {
    kind_ = kBoxed;
    std::memcpy(data_, &box, sizeof box);
  }
  // Inline, as records drop values in bulk; only a long text or a boxed value has anything to free.
  void Release() noexcept {
    if (kind_ >= kLongText) DeleteHeld();
    kind_ = kNull;
  }
  void DeleteHeld() noexcept;

  Kind kind_ = kNull;
  std::uint8_t length_ = 0;   // bytes of an inline text
  char data_[kInlineText] = {};
};

static_assert(sizeof(TStoredValue) == 16);

}  // namespace xkv
