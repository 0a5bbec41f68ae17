// Automation objects with members registered by name.
#include "platform/rtl/Dispatch.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Members sit in a map ordered by CompareText, so names that differ only in letter case share one
// entry. Method and Property fill separate slots of that entry, so one name can hold both. Invoke
// finds the entry and picks the setter, method or getter from the call kind and the arguments.
bool TAutoObject::NoCaseLess::operator()(const AnsiString& a, const AnsiString& b) const {
  return CompareText(a, b) < 0;
}

void TAutoObject::Method(const AnsiString& name, Handler handler) { members_[name].method = std::move(handler); }

void TAutoObject::Property(const AnsiString& name, std::function<Variant()> getter,
                           std::function<void(const Variant&)> setter) {
  Member& m = members_[name];
  m.getter = std::move(getter);
  m.setter = std::move(setter);
}

bool TAutoObject::HasMember(const AnsiString& name) const { return members_.count(name) != 0; }

Variant TAutoObject::Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) {
  auto it = members_.find(name);
  if (it == members_.end()) throw EOleError("Method '" + name + "' not supported by automation object");
  Member& m = it->second;
  if (kind & ikPut) {
    if (!m.setter || args.empty()) throw EOleError("Property '" + name + "' is read-only");
    m.setter(args.back());
    return {};
  }
  // When a name has both, a method call goes to the method and a read without arguments to the
  // getter; a read with arguments falls through to the method, since a getter takes none.
  if (m.method && (kind & ikMethod || !m.getter)) return m.method(args);
  if (m.getter && args.empty()) return m.getter();
  if (m.method) return m.method(args);
  throw EOleError("Method '" + name + "' not supported by automation object");
}

const Variant& Arg(const VariantArgs& args, size_t index) { return index < args.size() ? args[index] : Unassigned; }

}  // namespace xkv
