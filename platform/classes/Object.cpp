// TObject and the metaclass registry of published members.
#include "platform/classes/Object.h"

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Answers questions about a class from its metaclass, which holds the class's own published
// members and a pointer to the parent's metaclass. Lookups start at the class itself and climb to
// the root, so a member registered again in a descendant hides the inherited one. Creation runs
// the registered creator and then AfterConstruction; destruction mirrors this with
// BeforeDestruction ahead of the destructors.
TMetaClass::TMetaClass(const char* name, const TMetaClass* parent, Creator creator)
    : name_(name), parent_(parent), creator_(creator) {}

bool TMetaClass::InheritsFrom(const TMetaClass* other) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

bool TMetaClass::InheritsFrom(const AnsiString& className) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    if (SameText(c->name_, className)) return true;
  return false;
}

TObject* TMetaClass::Create(TComponent* owner) const {
  if (!creator_) throw EInvalidOperation("Cannot create an instance of abstract class " + name_);
  return Constructed(creator_(owner));
}

// A property registered again keeps its ancestor's place but points at the descendant's entry:
// parent A, B with own B, C gives A, own B, C. The pointers lead into props_, so a later
// AddProperty on that class can invalidate them.
std::vector<const TPropInfo*> TMetaClass::Properties() const {
  std::vector<const TPropInfo*> out = parent_ ? parent_->Properties() : std::vector<const TPropInfo*>{};
  for (const TPropInfo& p : props_) {
    bool replaced = false;
    for (const TPropInfo*& existing : out)
      if (SameText(existing->Name, p.Name)) {
        existing = &p;
        replaced = true;
      }
    if (!replaced) out.push_back(&p);
  }
  return out;
}

const TPropInfo* TMetaClass::FindProperty(const AnsiString& name) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    for (const TPropInfo& p : c->props_)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

TMetaClass& TMetaClass::AddProperty(TPropInfo info) {
  props_.push_back(std::move(info));
  return *this;
}

TMetaClass& TMetaClass::AddMethod(const AnsiString& name, MethodFactory factory) {
  methods_.emplace_back(name, std::move(factory));
  return *this;
}

bool TMetaClass::HasMethod(const AnsiString& name) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    for (const auto& m : c->methods_)
      if (SameText(m.first, name)) return true;
  return false;
}

TMethod TMetaClass::MethodAddress(TObject* object, const AnsiString& name) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    for (const auto& m : c->methods_)
      if (SameText(m.first, name)) return m.second(object);
  return {};
}

// Binds each candidate to the object and compares the results, so the object must really be of
// this class: the factories made by Handler cast it unchecked.
AnsiString TMetaClass::MethodName(TObject* object, const TMethod& method) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    for (const auto& m : c->methods_)
      if (m.second(object) == method) return m.first;
  return {};
}

const TMetaClass* TObject::StaticClass() {
  static TMetaClass* meta = new TMetaClass("TObject", nullptr, detail::CreatorOf<TObject>());
  return meta;
}

bool TObject::ClassNameIs(const AnsiString& name) const { return SameText(ClassName(), name); }

void TObject::Free() { delete this; }

void TObject::operator delete(TObject* object, std::destroying_delete_t) {
  // The start of the whole allocation must be found while the object still exists, because the
  // cast reads its dynamic type. A destroying delete leaves the destructor call to this function,
  // hence the explicit one below.
  void* block = dynamic_cast<void*>(object);
  object->BeforeDestruction();
  object->~TObject();
  ::operator delete(block);
}

}  // namespace xkv
