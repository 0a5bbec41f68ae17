// Sets of enumeration values (an element's bit is 1 shl its ordinal), published as set properties.
#pragma once

#include <initializer_list>

#include "platform/classes/Object.h"

namespace xkv {

// Keeps a set of enumeration values as bits of one unsigned number, so that union, difference and
// intersection are single bit operations; elements with ordinals 0 and 2 give 5. Include and
// Exclude change the set in place and return it for chaining, while +, - and * build a new set
// through FromBits. PropTraits carries the same number into and out of a Variant.
template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(E element) : bits_(Bit(element)) {}
  constexpr TSet(std::initializer_list<E> elements) {
    for (E e : elements) bits_ |= Bit(e);
  }
  static constexpr TSet FromBits(unsigned bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr unsigned Bits() const { return bits_; }
  constexpr bool Contains(E element) const { return (bits_ & Bit(element)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E element) {
    bits_ |= Bit(element);
    return *this;
  }
  constexpr TSet& Exclude(E element) {
    bits_ &= ~Bit(element);
    return *this;
  }

  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr TSet& operator+=(TSet o) { return *this = *this + o; }
  constexpr TSet& operator-=(TSet o) { return *this = *this - o; }
  constexpr bool operator==(const TSet& o) const = default;

private:
  // The ordinal must be below the bit width of unsigned; a larger shift is undefined.
  static constexpr unsigned Bit(E e) { return 1u << static_cast<unsigned>(e); }
  unsigned bits_ = 0;
};

// Published set properties travel as their bit value; the element names come with the property.
template <class E>
struct PropTraits<TSet<E>, void> {
  // ValueProperty turns this into tkSet when element names are given.
  static constexpr TTypeKind Kind = tkInteger;
  static Variant To(TSet<E> v) { return Variant(static_cast<long long>(v.Bits())); }
  static TSet<E> From(const Variant& v) { return TSet<E>::FromBits(static_cast<unsigned>(v.AsInt64())); }
};

}  // namespace xkv
