// TObject and its metaclass: class name, parent chain, creation by class, and the published
// properties, events and methods of each class, registered per class and reachable by name.
#pragma once

#include <functional>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

namespace xkv {

class TObject;
class TComponent;
class TMetaClass;

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkInt64
};

// One published property. Ordinal, set, float, text and variant kinds go through Get/Set as variants
// (an enumeration or a set as its integer value); class kinds through GetObject/SetObject; events
// through GetMethod/SetMethod. A missing setter makes the property read-only.
struct TPropInfo {
  AnsiString Name;
  TTypeKind Kind = tkUnknown;
  AnsiString TypeName;
  std::vector<AnsiString> EnumNames;     // enumerations and the elements of sets
  const TMetaClass* (*ObjectClass)() = nullptr;  // class kinds: the declared class (read lazily)
  std::function<Variant(const TObject*)> Get;
  std::function<void(TObject*, const Variant&)> Set;
  std::function<TObject*(const TObject*)> GetObject;
  std::function<void(TObject*, TObject*)> SetObject;
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  bool Writable() const { return Set || SetObject || SetMethod; }
};

class TMetaClass {
public:
  using Creator = TObject* (*)(TComponent* owner);
  using MethodFactory = std::function<TMethod(TObject*)>;

  TMetaClass(const char* name, const TMetaClass* parent, Creator creator);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const AnsiString& ClassName() const { return name_; }
  const TMetaClass* ClassParent() const { return parent_; }
  bool InheritsFrom(const TMetaClass* other) const;
  bool InheritsFrom(const AnsiString& className) const;
  bool CanCreate() const { return creator_ != nullptr; }
  // Runs both creation phases (construction, then AfterConstruction). Raises for abstract classes.
  TObject* Create(TComponent* owner = nullptr) const;

  // Published properties of this class and its ancestors, ancestors first.
  std::vector<const TPropInfo*> Properties() const;
  const TPropInfo* FindProperty(const AnsiString& name) const;  // without letter case
  TMetaClass& AddProperty(TPropInfo info);

  // Published methods (handlers a form resource binds to events by name).
  TMetaClass& AddMethod(const AnsiString& name, MethodFactory factory);
  bool HasMethod(const AnsiString& name) const;
  // The method bound to the object, or an unassigned method when the class has none by that name.
  TMethod MethodAddress(TObject* object, const AnsiString& name) const;
  // The published name of a method bound to an object of this class, or empty.
  AnsiString MethodName(TObject* object, const TMethod& method) const;

  // Registration helpers for published members. Getter/setter are member functions.
  template <class C, class T>
  TMetaClass& Property(const AnsiString& name, T (C::*getter)() const, void (C::*setter)(T) = nullptr,
                       std::vector<AnsiString> enumNames = {}, AnsiString typeName = {});
  template <class C, class T>
    requires(!std::is_reference_v<T>)
  TMetaClass& Property(const AnsiString& name, T (C::*getter)() const, void (C::*setter)(const T&),
                       std::vector<AnsiString> enumNames = {}, AnsiString typeName = {});
  // A public data member as a published property.
  template <class C, class T>
  TMetaClass& Field(const AnsiString& name, T C::*member, std::vector<AnsiString> enumNames = {},
                    AnsiString typeName = {});
  // A public event field.
  template <class C, class... Args>
  TMetaClass& Event(const AnsiString& name, TEvent<Args...> C::*member);
  // A published method.
  template <class C, class... Args>
  TMetaClass& Handler(const AnsiString& name, void (C::*method)(Args...));

private:
  template <class C, class T, class G, class S>
  TMetaClass& ValueProperty(const AnsiString& name, G get, S set, bool writable, std::vector<AnsiString> enumNames,
                            AnsiString typeName);

  AnsiString name_;
  const TMetaClass* parent_;
  Creator creator_;
  std::vector<TPropInfo> props_;
  std::vector<std::pair<AnsiString, MethodFactory>> methods_;
};

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TMetaClass* StaticClass();
  virtual const TMetaClass* ClassType() const { return StaticClass(); }
  const AnsiString& ClassName() const { return ClassType()->ClassName(); }
  bool ClassNameIs(const AnsiString& name) const;
  bool InheritsFrom(const TMetaClass* cls) const { return ClassType()->InheritsFrom(cls); }

  // Second creation phase, run by the factories after the constructors.
  virtual void AfterConstruction() {}
  // First destruction phase, run before the destructors by every delete of the object.
  virtual void BeforeDestruction() {}
  // Frees the object: BeforeDestruction, then the destructors.
  void Free();

  // The one way an object on the heap is destroyed: Free, a plain delete and std::unique_ptr's
  // default deleter all come here, so BeforeDestruction always runs before the destructors. An object
  // that ends as a value (on the stack, as a member) runs only its destructors.
  static void operator delete(TObject* object, std::destroying_delete_t);
};

// Frees the object and clears the reference first.
template <class T>
void FreeAndNil(T*& object) {
  TObject* o = object;
  object = nullptr;
  if (o) o->Free();
}

// Runs the second creation phase of a constructed object; an exception there frees the object.
template <class T>
T* Constructed(T* o) {
  try {
    o->AfterConstruction();
  } catch (...) {
    o->Free();
    throw;
  }
  return o;
}

// Creates an object through both phases.
template <class T, class... A>
T* New(A&&... args) {
  return Constructed(new T(std::forward<A>(args)...));
}

// Variant conversion of published property values.
template <class T, class = void>
struct PropTraits;

template <>
struct PropTraits<bool> {
  static constexpr TTypeKind Kind = tkEnumeration;
  static Variant To(bool v) { return Variant(v); }
  static bool From(const Variant& v) { return v.AsBoolean(); }
};
template <class T>
struct PropTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>>> {
  static constexpr TTypeKind Kind = sizeof(T) > 4 ? tkInt64 : tkInteger;
  static Variant To(T v) { return Variant(static_cast<long long>(v)); }
  static T From(const Variant& v) { return static_cast<T>(v.AsInt64()); }
};
template <>
struct PropTraits<char> {
  static constexpr TTypeKind Kind = tkChar;
  static Variant To(char v) { return Variant(AnsiString(1, v)); }
  static char From(const Variant& v) {
    AnsiString s = v.AsString();
    return s.empty() ? '\0' : s[0];
  }
};
template <class T>
struct PropTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr TTypeKind Kind = tkEnumeration;
  static Variant To(T v) { return Variant(static_cast<int>(v)); }
  static T From(const Variant& v) { return static_cast<T>(v.AsInteger()); }
};
template <class T>
struct PropTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr TTypeKind Kind = tkFloat;
  static Variant To(T v) { return Variant(static_cast<double>(v)); }
  static T From(const Variant& v) { return static_cast<T>(v.AsDouble()); }
};
template <>
struct PropTraits<AnsiString> {
  static constexpr TTypeKind Kind = tkLString;
  static Variant To(const AnsiString& v) { return Variant(v); }
  static AnsiString From(const Variant& v) { return v.AsString(); }
};
template <>
struct PropTraits<WideString> {
  static constexpr TTypeKind Kind = tkWString;
  static Variant To(const WideString& v) { return Variant(v); }
  static WideString From(const Variant& v) { return v.AsWideString(); }
};
template <>
struct PropTraits<Variant> {
  static constexpr TTypeKind Kind = tkVariant;
  static Variant To(const Variant& v) { return v; }
  static Variant From(const Variant& v) { return v; }
};

template <class C, class T, class G, class S>
TMetaClass& TMetaClass::ValueProperty(const AnsiString& name, G get, S set, bool writable,
                                      std::vector<AnsiString> enumNames, AnsiString typeName) {
  using V = std::remove_cv_t<std::remove_reference_t<T>>;
  TPropInfo p;
  p.Name = name;
  p.TypeName = std::move(typeName);
  p.EnumNames = std::move(enumNames);
  if constexpr (std::is_pointer_v<V>) {
    using O = std::remove_pointer_t<V>;
    p.Kind = tkClass;
    p.ObjectClass = &O::StaticClass;
    p.GetObject = [get](const TObject* o) -> TObject* { return get(static_cast<const C*>(o)); };
    if (writable)
      p.SetObject = [set](TObject* o, TObject* v) { set(static_cast<C*>(o), dynamic_cast<V>(v)); };
  } else {
    p.Kind = PropTraits<V>::Kind;
    if (std::is_same_v<V, bool>) {
      p.EnumNames = {"False", "True"};
      if (p.TypeName.empty()) p.TypeName = "Boolean";
    }
    if (!p.EnumNames.empty() && p.Kind == tkInteger) p.Kind = tkSet;
    p.Get = [get](const TObject* o) { return PropTraits<V>::To(get(static_cast<const C*>(o))); };
    if (writable)
      p.Set = [set](TObject* o, const Variant& v) { set(static_cast<C*>(o), PropTraits<V>::From(v)); };
  }
  return AddProperty(std::move(p));
}

template <class C, class T>
TMetaClass& TMetaClass::Property(const AnsiString& name, T (C::*getter)() const, void (C::*setter)(T),
                                 std::vector<AnsiString> enumNames, AnsiString typeName) {
  return ValueProperty<C, T>(
      name, [getter](const C* o) { return (o->*getter)(); },
      [setter](C* o, std::remove_cv_t<std::remove_reference_t<T>> v) { (o->*setter)(v); }, setter != nullptr,
      std::move(enumNames), std::move(typeName));
}

template <class C, class T>
  requires(!std::is_reference_v<T>)
TMetaClass& TMetaClass::Property(const AnsiString& name, T (C::*getter)() const, void (C::*setter)(const T&),
                                 std::vector<AnsiString> enumNames, AnsiString typeName) {
  return ValueProperty<C, T>(
      name, [getter](const C* o) { return (o->*getter)(); },
      [setter](C* o, const std::remove_cv_t<std::remove_reference_t<T>>& v) { (o->*setter)(v); },
      setter != nullptr, std::move(enumNames), std::move(typeName));
}

template <class C, class T>
TMetaClass& TMetaClass::Field(const AnsiString& name, T C::*member, std::vector<AnsiString> enumNames,
                              AnsiString typeName) {
  return ValueProperty<C, T>(
      name, [member](const C* o) { return o->*member; }, [member](C* o, T v) { o->*member = v; }, true,
      std::move(enumNames), std::move(typeName));
}

template <class C, class... Args>
TMetaClass& TMetaClass::Event(const AnsiString& name, TEvent<Args...> C::*member) {
  TPropInfo p;
  p.Name = name;
  p.Kind = tkMethod;
  p.GetMethod = [member](const TObject* o) { return (static_cast<const C*>(o)->*member).Method(); };
  p.SetMethod = [member](TObject* o, const TMethod& m) {
    static_cast<C*>(o)->*member = TEvent<Args...>::FromMethod(m);
  };
  return AddProperty(std::move(p));
}

template <class C, class... Args>
TMetaClass& TMetaClass::Handler(const AnsiString& name, void (C::*method)(Args...)) {
  return AddMethod(name, [method](TObject* o) {
    return TEvent<Args...>(static_cast<C*>(o), method).Method();
  });
}

namespace detail {
template <class T>
TObject* CreateInstance(TComponent* owner) {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return new T(owner);
  } else if constexpr (std::is_default_constructible_v<T>) {
    return new T();
  } else {
    return nullptr;
  }
}
template <class T>
constexpr TMetaClass::Creator CreatorOf() {
  if constexpr (std::is_abstract_v<T> ||
                !(std::is_constructible_v<T, TComponent*> || std::is_default_constructible_v<T>))
    return nullptr;
  else
    return &CreateInstance<T>;
}
}  // namespace detail

}  // namespace xkv

// In a class body: declares the class's metaclass and its parent as `inherited`.
#define XKV_CLASS(Self, Parent)                                                       \
 public:                                                                              \
  using inherited = Parent;                                                           \
  static const ::xkv::TMetaClass* StaticClass();                                     \
  const ::xkv::TMetaClass* ClassType() const override { return StaticClass(); }      \
                                                                                      \
 private:

// In a source file: defines the metaclass; the block registers published members on `meta`.
#define XKV_DEFINE_CLASS(Self, Parent, ...)                                             \
  const ::xkv::TMetaClass* Self::StaticClass() {                                       \
    static ::xkv::TMetaClass* meta = [] {                                              \
      auto* m = new ::xkv::TMetaClass(#Self, Parent::StaticClass(),                    \
                                      ::xkv::detail::CreatorOf<Self>());               \
      [[maybe_unused]] ::xkv::TMetaClass& meta = *m;                                   \
      __VA_ARGS__;                                                                     \
      return m;                                                                        \
    }();                                                                               \
    return meta;                                                                       \
  }
