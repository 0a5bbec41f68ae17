// Automation objects: late-bound calls by member name (without letter case), arguments by reference.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/rtl/Variant.h"

namespace xkv {

class IDispatch : public std::enable_shared_from_this<IDispatch> {
public:
  virtual ~IDispatch() = default;
  // Calls a method or reads or writes a property. For a property write the value is the last argument.
  virtual Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) = 0;
};

// An automation object whose members are registered by name.
class TAutoObject : public IDispatch {
public:
  using Handler = std::function<Variant(VariantArgs& args)>;

  Variant Invoke(const AnsiString& name, InvokeKind kind, VariantArgs& args) override;
  bool HasMember(const AnsiString& name) const;

protected:
  // A method (also answers a property read with the same name).
  void Method(const AnsiString& name, Handler handler);
  // A property with a getter and, optionally, a setter taking the written value.
  void Property(const AnsiString& name, std::function<Variant()> getter,
                std::function<void(const Variant&)> setter = {});

private:
  struct Member {
    Handler method;
    std::function<Variant()> getter;
    std::function<void(const Variant&)> setter;
  };
  struct NoCaseLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
  };
  std::map<AnsiString, Member, NoCaseLess> members_;
};

// Argument helper: the argument at index, or Unassigned when the caller passed fewer.
const Variant& Arg(const VariantArgs& args, size_t index);

}  // namespace xkv
