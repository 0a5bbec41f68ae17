// Variant values, conversions, arrays and late-bound calls.
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Dispatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Holds, converts, compares and indexes tagged values, and forwards late-bound calls to dispatch
// objects. The type code says how to read the stored data: integers, booleans and a Currency's
// scaled value share the Int64 slot, so code must check the type before using the number. The As
// methods convert through IntegerValue and DoubleValue, which end in CastError when no rule
// applies. Arrays live in a separate reference-counted block; while it is present it takes
// precedence over the type code. Reads go through ConstArray, writes through MutableArray, which
// first clones a block that other variants share.
const Variant Unassigned;
const Variant NullVariant = Variant::Null();

namespace {

// Types whose value sits unscaled in the Int64 slot. Currency is left out because its slot holds a
// scaled number.
bool IsIntegerType(Word t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64: case varBoolean: case varError:
      return true;
    default:
      return false;
  }
}

// Types held as a double (a Currency is held as its scaled integer).
bool IsFloatType(Word t) { return t == varSingle || t == varDouble || t == varDate; }

// Rounds half to even, as the automation conversions do.
Int64 RoundBankers(double v) { return static_cast<Int64>(std::nearbyint(v)); }

const char* const kIndexError = "Variant array index out of bounds";
const char* const kNotArray = "Variant is not an array";

// Elements one variant array may hold; each dimension's length fits an Integer as well.
constexpr Int64 kMaxArrayElements = INT32_MAX;
// Also keeps the dimension count within the 8-bit field of the array header.
constexpr size_t kMaxArrayDims = 64;

// A dimension's bounds, refused when they are reversed or describe too many elements.
const VarArrayBound& CheckedBound(const VarArrayBound& b) {
  // Widened before subtracting, since High - Low can overflow an int. High = Low - 1 gives length
  // 0 and is accepted as an empty dimension.
  Int64 length = static_cast<Int64>(b.High) - b.Low + 1;
  if (length < 0 || length > kMaxArrayElements) throw EVariantError("Invalid variant array bounds");
  return b;
}

size_t DimLength(const VarArrayBound& b) { return static_cast<size_t>(static_cast<Int64>(b.High) - b.Low + 1); }

// The element count of an array's bounds; raises when a dimension or the whole is out of range.
size_t ArrayCount(std::span<const VarArrayBound> bounds) {
  Int64 count = 1;
  for (const VarArrayBound& b : bounds) {
    // Both factors are at most INT32_MAX here, so the product fits an Int64 and can be checked
    // after multiplying.
    count *= static_cast<Int64>(DimLength(CheckedBound(b)));
    if (count > kMaxArrayElements) throw EVariantError("Variant array too large");
  }
  return static_cast<size_t>(count);
}

}  // namespace

AnsiString VarTypeName(Word type) {
  // The mask drops the varArray flag, so an array's type code yields the name of its element type.
  switch (type & varTypeMask) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varUnknown: return "Unknown";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    default: return "Unknown";
  }
}

Variant::Variant(DispatchPtr v) : type_(varDispatch), data_(std::move(v)) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::OfType(Word type, Int64 value) {
  if (!IsIntegerType(type)) throw EVariantError("Invalid variant type");
  Variant v;
  v.type_ = type;
  // True is stored as -1 whatever nonzero value came in, so that equal booleans hold equal data.
  // Other values are stored as given; keeping them in the type's range is the caller's part.
  v.data_ = type == varBoolean ? Int64(value ? -1 : 0) : value;
  return v;
}

Variant Variant::FromDate(TDateTime d) {
  Variant v(d);
  // Built as a Double and then relabelled: both types share the double slot, so only the code
  // differs.
  v.type_ = varDate;
  return v;
}

Variant Variant::FromCurrency(Currency value) {
  Variant v;
  v.type_ = varCurrency;
  v.data_ = value.Scaled();
  return v;
}

Variant Variant::FromSingle(float value) {
  Variant v(static_cast<double>(value));
  v.type_ = varSingle;
  return v;
}

Variant Variant::FromError(Integer code) { return OfType(varError, code); }

bool Variant::IsNumeric() const {
  return !arr_ && (IsIntegerType(type_) || IsFloatType(type_) || type_ == varCurrency);
}

// Null gets its own message; the requested type does not affect the error.
void Variant::CastError(Word) const {
  if (type_ == varNull && !arr_) throw EVariantError("Invalid NULL variant operation");
  throw EVariantError("Invalid variant type conversion");
}

// Does the conversions that the inline AsInt64 cannot answer from the held integer. Empty counts
// as 0, fractions round half to even (2.5 gives 2, 3.5 gives 4), and Null, arrays and objects
// raise.
Int64 Variant::IntegerValue(Word to) const {
  if (arr_) CastError(to);
  if (type_ == varEmpty) return 0;
  if (IsIntegerType(type_)) return std::get<Int64>(data_);
  if (type_ == varCurrency) return Currency::FromScaled(std::get<Int64>(data_)).Round();
  if (IsFloatType(type_)) {
    double d = std::get<double>(data_);
    // The limit lies just under 2^63, about 9.22e18, so the cast after rounding stays within
    // Int64. NaN and infinities are refused here too.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw EVariantError("Arithmetic overflow");
    return RoundBankers(d);
  }
  if (IsString()) {
    AnsiString s = AsString();
    Int64 i;
    // The integer parse comes first so that long digit strings keep all their digits; a double
    // would round them beyond 2^53.
    if (TryStrToInt64(s, i)) return i;
    double d;
    if (TryStrToFloat(s, d)) return RoundBankers(d);
    // Matches the stored form of a boolean, where True is -1.
    if (SameText(Trim(s), "True")) return -1;
    if (SameText(Trim(s), "False")) return 0;
  }
  CastError(to);
}

Integer Variant::AsInteger() const {
  Int64 v = IntegerValue(varInteger);
  // An unsigned 32-bit value above 2147483647 raises here instead of turning negative.
  if (v < INT32_MIN || v > INT32_MAX) throw EVariantError("Arithmetic overflow");
  return static_cast<Integer>(v);
}

// Reached from AsDouble when no double is held. Follows the same rules as IntegerValue, without
// the rounding.
double Variant::DoubleValue() const {
  if (arr_) CastError(varDouble);
  if (type_ == varEmpty) return 0.0;
  if (IsIntegerType(type_)) return static_cast<double>(std::get<Int64>(data_));
  if (type_ == varCurrency) return Currency::FromScaled(std::get<Int64>(data_)).ToDouble();
  if (IsFloatType(type_)) return std::get<double>(data_);
  if (IsString()) {
    double d;
    AnsiString s = AsString();
    if (TryStrToFloat(s, d)) return d;
    if (SameText(Trim(s), "True")) return -1;
    if (SameText(Trim(s), "False")) return 0;
  }
  CastError(varDouble);
}

Currency Variant::AsCurrency() const {
  if (!arr_ && type_ == varCurrency) return Currency::FromScaled(std::get<Int64>(data_));
  // Text is parsed straight to Currency to avoid rounding through a double. What does not parse
  // falls through to AsDouble, which still accepts "True" and "False" or raises.
  if (!arr_ && IsString()) {
    Currency c;
    if (TryStrToCurr(AsString(), c)) return c;
  }
  double d = AsDouble();
  try {
    return Currency(d);
  } catch (const EInvalidOp&) {
    // Callers of the conversions expect EVariantError, so the Currency constructor's own exception
    // is translated.
    throw EVariantError("Arithmetic overflow");
  }
}

bool Variant::AsBoolean() const {
  if (!arr_ && IsString()) {
    AnsiString s = Trim(AsString());
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
  }
  // Other texts count as numbers: "0" is false, "2" is true, and a text that is no number raises.
  return AsDouble() != 0.0;
}

TDateTime Variant::AsDate() const {
  if (!arr_ && IsString()) {
    double d;
    // Only a text holding a day number converts; any other raises.
    if (TryStrToFloat(AsString(), d)) return d;
    CastError(varDate);
  }
  return AsDouble();
}

AnsiString Variant::AsString() const {
  if (arr_) CastError(varString);
  switch (type_) {
    case varEmpty: return {};
    // CastError does not return, so this case cannot run into the next one. ToStr is the variant
    // that accepts Null.
    case varNull: CastError(varString);
    case varString: return std::get<AnsiString>(data_);
    case varOleStr: return WideToAnsi(std::get<WideString>(data_));
    case varBoolean: return std::get<Int64>(data_) ? "True" : "False";
    case varDate: return DateTimeToStr(std::get<double>(data_));
    case varCurrency: return CurrToStr(Currency::FromScaled(std::get<Int64>(data_)));
    case varSingle: case varDouble: return FloatToStr(std::get<double>(data_));
    case varDispatch: case varUnknown: CastError(varString);
    // Takes the remaining integer types, and error codes as their plain number.
    default: return IntToStr(std::get<Int64>(data_));
  }
}

WideString Variant::AsWideString() const {
  // Returned directly, because a trip through the process code page could lose characters.
  if (!arr_ && type_ == varOleStr) return std::get<WideString>(data_);
  return AnsiToWide(AsString());
}

DispatchPtr Variant::AsDispatch() const {
  if (!arr_ && type_ == varDispatch) return std::get<DispatchPtr>(data_);
  // Empty stands for no object and gives nil, while Null and other values raise.
  if (!arr_ && type_ == varEmpty) return nullptr;
  CastError(varDispatch);
}

AnsiString Variant::ToStr() const { return type_ == varNull && !arr_ ? AnsiString() : AsString(); }

// ---- Array blocks: the header, the bounds, then the elements.

Variant::ArrayData* Variant::ArrayData::Allocate(Word elementType, std::span<const VarArrayBound> bounds, size_t count) {
  if (bounds.size() > kMaxArrayDims) throw EVariantError("Variant array has too many dimensions");
  void* block = ::operator new(ItemOffset(bounds.size()) + count * sizeof(Variant));
  auto* a = new (block) ArrayData(elementType, static_cast<std::uint8_t>(bounds.size()), static_cast<std::uint32_t>(count));
  std::uninitialized_copy(bounds.begin(), bounds.end(), a->BoundData());
  return a;
}

Variant::ArrayData* Variant::ArrayData::Clone() const {
  ArrayData* a = Allocate(elementType_, Bounds(), count_);
  try {
    // If a copy throws, uninitialized_copy destroys the elements made so far, so the handler has
    // only the raw block left to free.
    std::uninitialized_copy(Items().begin(), Items().end(), a->ItemData());
  } catch (...) {
    ::operator delete(a);
    throw;
  }
  return a;
}

void Variant::ArrayData::Destroy() noexcept {
  // Elements go first, while the header that gives their place and count is still alive.
  std::destroy_n(ItemData(), count_);
  this->~ArrayData();
  ::operator delete(this);
}

void Variant::NotAnArray() { throw EVariantError(kNotArray); }

Variant::ArrayData& Variant::MutableArray() {
  if (!arr_) NotAnArray();
  // The copy on write: the clone starts with one reference, and the assignment drops this
  // variant's reference to the shared block. Without it a write would show in other copies.
  if (arr_->Shared()) arr_ = ArrayRef(arr_->Clone());
  return *arr_;
}

int Variant::DimCount() const { return arr_ ? static_cast<int>(arr_->Bounds().size()) : 0; }

int Variant::LowBound(int dim) const {
  std::span<const VarArrayBound> bounds = ConstArray().Bounds();
  // Dimensions count from 1, as the default argument shows, hence the dim - 1 below.
  if (dim < 1 || dim > static_cast<int>(bounds.size())) throw EVariantError(kIndexError);
  return bounds[dim - 1].Low;
}

int Variant::HighBound(int dim) const {
  std::span<const VarArrayBound> bounds = ConstArray().Bounds();
  if (dim < 1 || dim > static_cast<int>(bounds.size())) throw EVariantError(kIndexError);
  return bounds[dim - 1].High;
}

Word Variant::ElementType() const { return ConstArray().ElementType(); }

// Turns one index per dimension into a storage position, the last index varying fastest. With
// bounds 0..1 and 1..3, the index (1, 2) gives 1, then 1 * 3 + (2 - 1) = 4.
size_t Variant::Offset(const int* idx, size_t n) const {
  std::span<const VarArrayBound> bounds = ConstArray().Bounds();
  if (n != bounds.size()) throw EVariantError(kIndexError);
  size_t offset = 0;
  for (size_t d = 0; d < n; ++d) {
    const VarArrayBound& b = bounds[d];
    if (idx[d] < b.Low || idx[d] > b.High) throw EVariantError(kIndexError);
    offset = offset * DimLength(b) + static_cast<size_t>(static_cast<Int64>(idx[d]) - b.Low);
  }
  return offset;
}

Variant& Variant::operator[](int index) {
  // The index is checked before MutableArray, so a bad index raises without cloning a shared
  // block. The returned reference points into the block; fetch it anew after Redim.
  size_t off = Offset(&index, 1);
  return MutableArray().Items()[off];
}

const Variant& Variant::operator[](int index) const {
  size_t off = Offset(&index, 1);  // raises before the array is touched
  return arr_->Items()[off];
}

Variant& Variant::At(std::initializer_list<int> indices) {
  size_t off = Offset(indices.begin(), indices.size());
  return MutableArray().Items()[off];
}

const Variant& Variant::At(std::initializer_list<int> indices) const {
  size_t off = Offset(indices.begin(), indices.size());
  return arr_->Items()[off];
}

void Variant::Redim(int high) {
  const ArrayData& a = ConstArray();
  if (a.Bounds().size() != 1) throw EVariantError("Variant array cannot be resized");
  // A high bound one below the low bound is allowed and empties the array.
  const VarArrayBound bound = CheckedBound({a.Bounds()[0].Low, high});
  // With bounds 1..3, a new high bound of 5 gives count 5 and kept 3, leaving two elements to
  // fill.
  const size_t count = DimLength(bound), kept = std::min(count, a.Items().size());
  const Variant fill = a.ElementType() == varVariant ? Variant() : Variant::OfType(varInteger, 0);
  ArrayRef resized(ArrayData::Allocate(a.ElementType(), std::span(&bound, 1), count));
  std::span<Variant> items = resized->Items();
  // All elements must exist before the copies below, which assign to them and may throw; the
  // block's owner then destroys a complete set.
  std::uninitialized_value_construct(items.begin(), items.end());
  std::copy_n(a.Items().begin(), kept, items.begin());
  std::fill(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end(), fill);
  // Replaced last, because a still refers to the old block. Copying instead of moving leaves other
  // variants that share it unchanged, and a failure leaves this one as it was.
  arr_ = std::move(resized);
}

// Separates the array from its other holders first, so writes through the span reach this variant
// alone.
std::span<Variant> Variant::MutableElements() { return MutableArray().Items(); }

Variant Variant::Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) const {
  // The local copy of the pointer keeps the object alive during the call, even if the call changes
  // this variant.
  DispatchPtr d = (!arr_ && type_ == varDispatch) ? std::get<DispatchPtr>(data_) : nullptr;
  if (!d) throw EVariantError("Variant does not reference an automation object");
  return d->Invoke(name, kind, args);
}

Variant Variant::Call(const AnsiString& name, VariantArgs& args) const { return Invoke(name, ikMethodOrGet, args); }

Variant Variant::Call(const AnsiString& name, std::initializer_list<Variant> args) const {
  // The list becomes a local vector, so anything the callee writes back to the arguments is
  // dropped on return.
  VariantArgs a(args);
  return Invoke(name, ikMethodOrGet, a);
}

Variant Variant::Get(const AnsiString& name) const {
  VariantArgs none;
  return Invoke(name, ikGet, none);
}

void Variant::Put(const AnsiString& name, const Variant& value) const {
  // The new value travels as the only argument, and the call's result is ignored.
  VariantArgs a{value};
  Invoke(name, ikPut, a);
}

// The order of the tests matters: arrays, Null and objects are settled first because AsDouble
// raises for them. Empty equals both "" and 0, and the text "1" equals the number 1.
bool Variant::operator==(const Variant& o) const {
  if (arr_ || o.arr_) return Identical(o);
  if (type_ == varNull || o.type_ == varNull) return type_ == o.type_;
  if (type_ == varDispatch || o.type_ == varDispatch) return type_ == o.type_ && AsDispatch() == o.AsDispatch();
  if (IsString() && o.IsString()) return AsString() == o.AsString();
  if (type_ == varEmpty && o.IsString()) return o.AsString().empty();
  if (o.type_ == varEmpty && IsString()) return AsString().empty();
  try {
    return AsDouble() == o.AsDouble();
  } catch (const EVariantError&) {
    // A text that is no number simply differs from a number; the failed conversion must not reach
    // the caller.
    return false;
  }
}

bool Variant::Identical(const Variant& o) const {
  // For arrays this code includes the element type, so equal contents under different element
  // types differ. Integer 1 and Double 1.0 differ as well.
  if (VarType() != o.VarType()) return false;
  if (arr_) {
    std::span<const VarArrayBound> a = arr_->Bounds(), b = o.arr_->Bounds();
    auto sameBound = [](const VarArrayBound& x, const VarArrayBound& y) { return x.Low == y.Low && x.High == y.High; };
    // Bounds are compared, not just lengths: 0..2 and 1..3 are different arrays.
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), sameBound)) return false;
    std::span<const Variant> x = arr_->Items(), y = o.arr_->Items();
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const Variant& p, const Variant& q) { return p.Identical(q); });
  }
  return data_ == o.data_;
}

Variant VarArrayCreate(const std::vector<VarArrayBound>& bounds, Word elementType) {
  if (bounds.empty()) throw EVariantError("Variant array bounds missing");
  size_t count = ArrayCount(bounds);
  Variant v;
  // Stays Empty for element types not listed below, such as varVariant or varString.
  Variant fill;
  if (IsIntegerType(elementType)) fill = Variant::OfType(elementType, 0);
  else if (elementType == varCurrency) fill = Variant::FromCurrency(Currency());
  else if (IsFloatType(elementType)) fill = Variant(0.0);
  v.arr_ = Variant::ArrayRef(Variant::ArrayData::Allocate(elementType, bounds, count));
  std::span<Variant> items = v.arr_->Items();
  // Makes every element before the fill assigns them. The array already owns the block, so if a
  // copy throws, its cleanup finds only constructed elements.
  std::uninitialized_value_construct(items.begin(), items.end());
  std::fill(items.begin(), items.end(), fill);
  return v;
}

Variant VarArrayCreate(std::initializer_list<VarArrayBound> bounds, Word elementType) {
  return VarArrayCreate(std::vector<VarArrayBound>(bounds), elementType);
}

Variant VarArrayOf(std::vector<Variant> items) { return VarArrayOfMoved(items); }

Variant VarArrayOfMoved(std::span<Variant> items) {
  // The new array owns the block before its elements exist; a move that threw would make Destroy
  // run on raw memory.
  static_assert(std::is_nothrow_move_constructible_v<Variant>);
  if (items.size() > static_cast<size_t>(kMaxArrayElements)) throw EVariantError("Variant array too large");
  // The size check above keeps this cast in range. An empty span gives bounds 0 to -1, an array of
  // length 0.
  const VarArrayBound bound{0, static_cast<int>(items.size()) - 1};
  Variant v;
  v.arr_ = Variant::ArrayRef(Variant::ArrayData::Allocate(varVariant, std::span(&bound, 1), items.size()));
  std::uninitialized_move(items.begin(), items.end(), v.arr_->Items().begin());
  return v;
}

Variant VarByteArray(const std::string& bytes) {
  Variant v = VarArrayCreate({{0, static_cast<int>(bytes.size()) - 1}}, varByte);
  // The array has a single owner here, so the indexed writes do not clone. The cast to unsigned
  // char stores byte 0xFF as 255, not -1.
  for (size_t i = 0; i < bytes.size(); ++i)
    v[static_cast<int>(i)] = Variant::OfType(varByte, static_cast<unsigned char>(bytes[i]));
  return v;
}

std::string VarByteArrayBytes(const Variant& v) {
  std::string out;
  // Runs over the array's own bounds, so the low bound need not be 0. Each element must convert to
  // an Integer, of which the low 8 bits are kept.
  for (int i = v.LowBound(1); i <= v.HighBound(1); ++i) out += static_cast<char>(v[i].AsInteger());
  return out;
}

}  // namespace xkv
