// Method pointers with identity: an object and one of its member functions.
// Two events are equal when they name the same object and the same member, so a handler can be
// saved, cleared to nil and restored exactly, and compared against a known handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/rtl/Exceptions.h"

namespace xkv {

// The untyped form of an event (what published-event access by name reads and writes).
struct TMethod {
  void* Data = nullptr;                   // the object
  std::array<unsigned char, 16> Code{};   // the member-function pointer's bytes
  void (*Thunk)() = nullptr;              // caller for the member's class and signature; nil: no method

  bool Assigned() const { return Thunk != nullptr; }
  bool operator==(const TMethod& o) const {
    return Data == o.Data && Thunk == o.Thunk && Code == o.Code;
  }
};

template <class... Args>
class TEvent {
public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  template <class C, class M>
  TEvent(C* object, void (M::*member)(Args...)) {
    static_assert(std::is_base_of_v<M, C>, "member of another class");
    using Ptr = void (M::*)(Args...);
    static_assert(sizeof(Ptr) <= sizeof(TMethod::Code), "member pointer too large");
    method_.Data = static_cast<M*>(object);
    std::memcpy(method_.Code.data(), &member, sizeof(Ptr));
    method_.Thunk = reinterpret_cast<void (*)()>(&Call<M>);
  }

  // Reinterprets an untyped method; the caller vouches that its signature matches.
  static TEvent FromMethod(const TMethod& m) {
    TEvent e;
    e.method_ = m;
    return e;
  }
  const TMethod& Method() const { return method_; }

  bool Assigned() const { return method_.Assigned(); }
  explicit operator bool() const { return Assigned(); }
  void* Data() const { return method_.Data; }

  bool operator==(const TEvent& o) const { return method_ == o.method_; }
  bool operator==(std::nullptr_t) const { return !Assigned(); }

  // Calls the handler; calling a nil event is a programming error.
  void operator()(Args... args) const {
    if (!Assigned()) throw EAccessViolation("Call of an unassigned event");
    reinterpret_cast<void (*)(const TMethod&, Args...)>(method_.Thunk)(method_, std::forward<Args>(args)...);
  }

private:
  template <class M>
  static void Call(const TMethod& m, Args... args) {
    using Ptr = void (M::*)(Args...);
    Ptr member;
    std::memcpy(&member, m.Code.data(), sizeof(Ptr));
    (static_cast<M*>(m.Data)->*member)(std::forward<Args>(args)...);
  }

  TMethod method_;
};

// Binds an event to an object's member: Bind(this, &TMyForm::Handler).
template <class C, class M, class... Args>
TEvent<Args...> Bind(C* object, void (M::*member)(Args...)) {
  return TEvent<Args...>(object, member);
}

}  // namespace xkv
