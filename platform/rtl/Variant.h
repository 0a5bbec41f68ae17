// Variant: the tagged value of automation and data access (Empty, Null, numbers, booleans, dates,
// 8-bit and wide texts, dispatch objects and arrays with bounds), with the original's conversion rules.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Types.h"

namespace xkv {

enum VarTypeCode : Word {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
};

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;
class Variant;
using VariantArgs = std::vector<Variant>;

// Flags of a late-bound call.
enum InvokeKind : int { ikMethod = 1, ikGet = 2, ikPut = 4, ikMethodOrGet = ikMethod | ikGet };

struct VarArrayBound {
  int Low;
  int High;
};

class Variant {
public:
  Variant() = default;
  Variant(bool v) : type_(varBoolean), data_(Int64(v ? -1 : 0)) {}
  Variant(int v) : type_(varInteger), data_(Int64(v)) {}
  Variant(unsigned v) : type_(varLongWord), data_(Int64(v)) {}
  Variant(long v) : type_(varInt64), data_(Int64(v)) {}
  Variant(long long v) : type_(varInt64), data_(Int64(v)) {}
  Variant(double v) : type_(varDouble), data_(v) {}
  Variant(const char* v) : type_(varString), data_(AnsiString(v)) {}
  Variant(AnsiString v) : type_(varString), data_(std::move(v)) {}
  Variant(const char16_t* v) : type_(varOleStr), data_(WideString(v)) {}
  Variant(WideString v) : type_(varOleStr), data_(std::move(v)) {}
  Variant(DispatchPtr v);

  static Variant Null();
  static Variant OfType(Word type, Int64 value);   // integer types and varBoolean
  static Variant FromDate(TDateTime d);
  static Variant FromCurrency(Currency value);
  static Variant FromSingle(float value);
  static Variant FromError(Integer code);

  Word VarType() const;     // inline below
  bool IsEmpty() const { return type_ == varEmpty && !arr_; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return static_cast<bool>(arr_); }
  bool IsNumeric() const;   // integer, float, currency and boolean types
  bool IsString() const { return type_ == varString || type_ == varOleStr; }

  // Conversions by the variant rules; a failed conversion raises EVariantError.
  Integer AsInteger() const;
  Int64 AsInt64() const;   // inline below: the held integer or double comes without a call
  double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDate() const;
  AnsiString AsString() const;
  WideString AsWideString() const;
  DispatchPtr AsDispatch() const;
  // The text of the value with Null as an empty text (VarToStr).
  AnsiString ToStr() const;

  // Arrays: element access raises EVariantError when this is no array or the index is out of bounds.
  int DimCount() const;
  int LowBound(int dim = 1) const;
  int HighBound(int dim = 1) const;
  Word ElementType() const;
  Variant& operator[](int index);
  const Variant& operator[](int index) const;
  Variant& At(std::initializer_list<int> indices);
  const Variant& At(std::initializer_list<int> indices) const;
  // Changes the high bound of the last dimension, keeping the elements that remain.
  void Redim(int high);
  // Bulk access for encoders: the elements in storage order (the last index varies fastest) and the
  // bounds of each dimension. Raise EVariantError when this is no array.
  std::span<const Variant> Elements() const;
  std::span<Variant> MutableElements();
  std::span<const VarArrayBound> Bounds() const;
  // The text of a varString value without a copy; nil for any other value.
  const AnsiString* StringPtr() const { return arr_ || type_ != varString ? nullptr : std::get_if<AnsiString>(&data_); }

  // Late-bound access to a dispatch object; arguments are passed by reference and may be written back.
  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) const;
  Variant Call(const AnsiString& name, VariantArgs& args) const;
  Variant Call(const AnsiString& name, std::initializer_list<Variant> args = {}) const;
  Variant Get(const AnsiString& name) const;
  void Put(const AnsiString& name, const Variant& value) const;

  // Equality by the variant rules (numbers by value, texts exactly, Null equal only to Null).
  bool operator==(const Variant& other) const;
  // Same type and same value, arrays element by element.
  bool Identical(const Variant& other) const;

  // Shared array data: bounds and elements in one block that counts its references (copied on
  // write, so copies behave as values).
  class ArrayData;

private:
  // An owning reference to array data.
  class ArrayRef {
  public:
    ArrayRef() noexcept = default;
    explicit ArrayRef(ArrayData* fresh) noexcept : p_(fresh) {}   // takes over the block's first reference
    ArrayRef(const ArrayRef& other) noexcept;
    ArrayRef(ArrayRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ArrayRef& operator=(ArrayRef other) noexcept {
      std::swap(p_, other.p_);
      return *this;
    }
    ~ArrayRef();
    ArrayData* get() const noexcept { return p_; }
    ArrayData* operator->() const noexcept { return p_; }
    ArrayData& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

  private:
    ArrayData* p_ = nullptr;
  };

  friend Variant VarArrayCreate(std::initializer_list<VarArrayBound>, Word);
  friend Variant VarArrayCreate(const std::vector<VarArrayBound>&, Word);
  friend Variant VarArrayOfMoved(std::span<Variant> items);
  [[noreturn]] void CastError(Word to) const;
  [[noreturn]] static void NotAnArray();
  Int64 IntegerValue(Word to) const;
  double DoubleValue() const;
  ArrayData& MutableArray();
  const ArrayData& ConstArray() const;
  size_t Offset(const int* idx, size_t n) const;

  Word type_ = varEmpty;
  std::variant<std::monostate, Int64, double, AnsiString, WideString, DispatchPtr> data_;
  ArrayRef arr_;
};

class Variant::ArrayData {
public:
  // A block for the bounds and count elements, the elements not yet made; raises EVariantError when
  // the bounds have too many dimensions.
  static ArrayData* Allocate(Word elementType, std::span<const VarArrayBound> bounds, size_t count);
  // A block with copies of this one's bounds and elements, its only reference held by the caller.
  ArrayData* Clone() const;
  // Destroys the elements and frees the block.
  void Destroy() noexcept;

  std::span<VarArrayBound> Bounds() noexcept { return {BoundData(), dims_}; }
  std::span<const VarArrayBound> Bounds() const noexcept { return {BoundData(), dims_}; }
  std::span<Variant> Items() noexcept { return {ItemData(), count_}; }
  std::span<const Variant> Items() const noexcept { return {ItemData(), count_}; }
  Word ElementType() const noexcept { return elementType_; }
  bool Shared() const noexcept { return refs_.load(std::memory_order_acquire) > 1; }

  void AddRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }

private:
  ArrayData(Word elementType, std::uint8_t dims, std::uint32_t count) noexcept
      : elementType_(elementType), dims_(dims), count_(count) {}
  static constexpr size_t ItemOffset(size_t dims) noexcept {
    size_t end = sizeof(ArrayData) + dims * sizeof(VarArrayBound);
    return (end + alignof(Variant) - 1) / alignof(Variant) * alignof(Variant);
  }
  VarArrayBound* BoundData() const noexcept {
    return reinterpret_cast<VarArrayBound*>(reinterpret_cast<std::uintptr_t>(this) + sizeof(ArrayData));
  }
  Variant* ItemData() const noexcept {
    return reinterpret_cast<Variant*>(reinterpret_cast<std::uintptr_t>(this) + ItemOffset(dims_));
  }

  std::atomic<std::uint32_t> refs_{1};
  Word elementType_;
  std::uint8_t dims_;
  std::uint32_t count_;
};

inline Variant::ArrayRef::ArrayRef(const ArrayRef& other) noexcept : p_(other.p_) {
  if (p_) p_->AddRef();
}

inline Variant::ArrayRef::~ArrayRef() {
  if (p_) p_->Release();
}

inline const Variant::ArrayData& Variant::ConstArray() const {
  if (!arr_) [[unlikely]] NotAnArray();
  return *arr_;
}

inline std::span<const Variant> Variant::Elements() const { return ConstArray().Items(); }

inline Word Variant::VarType() const {
  if (arr_) return static_cast<Word>(varArray | arr_->ElementType());
  return type_;
}

inline Int64 Variant::AsInt64() const {
  const Int64* held = std::get_if<Int64>(&data_);
  if (held && !arr_ && type_ != varCurrency) return *held;
  return IntegerValue(varInt64);
}

inline double Variant::AsDouble() const {
  const double* held = std::get_if<double>(&data_);
  if (held && !arr_) return *held;
  return DoubleValue();
}

inline std::span<const VarArrayBound> Variant::Bounds() const { return ConstArray().Bounds(); }

extern const Variant Unassigned;
extern const Variant NullVariant;

Variant VarArrayCreate(std::initializer_list<VarArrayBound> bounds, Word elementType = varVariant);
Variant VarArrayCreate(const std::vector<VarArrayBound>& bounds, Word elementType = varVariant);
// A one-dimensional array of variants with bounds 0 to n-1.
Variant VarArrayOf(std::vector<Variant> items);
// The same, the items moved out of the span (which keeps them as moved-from values).
Variant VarArrayOfMoved(std::span<Variant> items);
Variant VarByteArray(const std::string& bytes);
std::string VarByteArrayBytes(const Variant& v);

inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline Word VarType(const Variant& v) { return v.VarType(); }
inline AnsiString VarToStr(const Variant& v) { return v.ToStr(); }
inline int VarArrayLowBound(const Variant& v, int dim) { return v.LowBound(dim); }
inline int VarArrayHighBound(const Variant& v, int dim) { return v.HighBound(dim); }
inline int VarArrayDimCount(const Variant& v) { return v.DimCount(); }
// The name of a variant type as the original's messages write it ("String", "Integer", ...).
AnsiString VarTypeName(Word type);

}  // namespace xkv
