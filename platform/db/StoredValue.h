// One value of a client data set's record in 16 bytes: Null, Unassigned, integers, doubles and dates
// and texts of up to 12 bytes inline, any other value in a Variant of its own on the heap. A value
// becomes a Variant again only when it is read.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/rtl/Variant.h"

namespace xkv {

class TStoredValue {
public:
  TStoredValue() noexcept = default;   // Null
  explicit TStoredValue(const Variant& value);
  TStoredValue(const TStoredValue& other);
  TStoredValue(TStoredValue&& other) noexcept : kind_(other.kind_), length_(other.length_), type_(other.type_) {
    std::memcpy(bytes_, other.bytes_, kInlineText);
    other.kind_ = kNull;
  }
  TStoredValue& operator=(const TStoredValue& other);
  TStoredValue& operator=(TStoredValue&& other) noexcept {
    if (this == &other) return *this;
    Release();
    kind_ = std::exchange(other.kind_, kNull);
    length_ = other.length_;
    type_ = other.type_;
    std::memcpy(bytes_, other.bytes_, kInlineText);
    return *this;
  }
  ~TStoredValue() { Release(); }

  Variant ToVariant() const;
  bool IsNull() const { return kind_ == kNull; }

private:
  enum Kind : std::uint8_t { kNull, kEmpty, kInteger, kFloat, kText, kBoxed };
  static constexpr std::uint8_t kInlineText = 12;

  template <typename T>
  T Load() const;
  template <typename T>
  void Store(T value);
  Variant* Boxed() const { return Load<Variant*>(); }
  // Inline, as records drop values in bulk; only a boxed value has anything to free.
  void Release() noexcept {
    if (kind_ == kBoxed) DeleteBoxed();
    kind_ = kNull;
  }
  void DeleteBoxed() noexcept;

  Kind kind_ = kNull;
  std::uint8_t length_ = 0;   // bytes of an inline text
  Word type_ = varNull;       // the variant type of an integer or a float
  char bytes_[kInlineText] = {};
};

static_assert(sizeof(TStoredValue) == 16);

}  // namespace xkv
