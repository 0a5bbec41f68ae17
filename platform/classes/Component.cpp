// TPersistent, TComponent and the class registry.
#include "platform/classes/Component.h"

#include <algorithm>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Links components into ownership trees and keeps mutual free-notification lists between them, so
// that no list still points to a component once it is gone. Destruction runs through TearDown,
// which marks the subtree, tells the listeners, frees the owned components and then leaves the
// owner, in that order. Naming checks go through the owner, which compares siblings. A separate
// process-wide table maps upper-cased class names to their metaclasses.
XKV_DEFINE_CLASS(TPersistent, TObject)
XKV_DEFINE_CLASS(TComponent, TPersistent,
                 meta.Property("Name", &TComponent::Name, &TComponent::SetName).Field("Tag", &TComponent::Tag))

void TPersistent::Assign(TPersistent* source) {
  if (!source) throw EConvertError("Cannot assign a nil to a " + ClassName());
  // The source does the copying, so a class can support new targets by overriding AssignTo; the
  // default there raises the error.
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
  AnsiString from = ClassName();
  AnsiString to = dest ? dest->ClassName() : AnsiString("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + to);
}

TComponent::TComponent(TComponent* owner) {
  // This runs before the constructors of derived classes, so the owner's Notification(opInsert)
  // sees a component that is not fully built and has no name yet.
  if (owner) owner->InsertComponent(this);
}

// Does the work only if BeforeDestruction has not, as when a derived constructor throws.
TComponent::~TComponent() { TearDown(); }

void TComponent::BeforeDestruction() {
  inherited::BeforeDestruction();
  // Done here rather than in the destructor because the derived parts still exist and their
  // overrides of Notification are still reached.
  TearDown();
}

void TComponent::TearDown() {
  if (tornDown_) return;
  tornDown_ = true;
  Destroying();
  // The list is read again on each pass, as a listener may change it while being told.
  while (!freeNotifies_.empty()) {
    TComponent* c = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& back = c->freeNotifies_;
    // The reverse link goes before the call, so the RemoveFreeNotification inside c's Notification
    // finds nothing and does not come back here.
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // Already off the list and without an owner, the child skips RemoveComponent in its own
    // TearDown, so this owner gets no opRemove for it.
    c->owner_ = nullptr;
    c->Free();
  }
}

void TComponent::Loaded() { ClearState(csLoading); }

void TComponent::Destroying() {
  // The flag also ends the recursion early for a subtree that is already marked.
  if (HasState(csDestroying)) return;
  SetState(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return components_[index];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Checked before anything changes, so a name clash raises with the component still at its old
  // owner. The empty current name makes the check run in full.
  if (!component->name_.empty()) ValidateRename(component, AnsiString(), component->name_);
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Sent while the component is still in the list, so the default forwarding reaches the component
  // itself too.
  Notification(component, opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    // The mutual call ends by itself: A adds B, B adds A, and the second call on A finds B already
    // listed and only sets the flag.
    component->FreeNotification(this);
  }
  SetState(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
  if (it == freeNotifies_.end()) return;
  // Erased before the call to the other side, which calls back here and must then find nothing.
  freeNotifies_.erase(it);
  component->RemoveFreeNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Indexing against the current size avoids stale iterators if a handler inserts or removes
  // components.
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->Notification(component, operation);
}

bool IsValidIdent(const AnsiString& ident) {
  if (ident.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // ASCII only, whatever the locale: "edtMB001" passes, "1st" and "my-name" do not.
  if (!alpha(ident[0])) return false;
  return std::all_of(ident.begin(), ident.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) {
  // An empty name never clashes, and a change of letter case alone is no rename: "Grid" to "GRID"
  // passes.
  if (!component || newName.empty() || SameText(curName, newName)) return;
  TComponent* other = FindComponent(newName);
  if (other && other != component) throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::SetName(const AnsiString& name) {
  if (name_ == name) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
  // The check comes before the assignment, so a refused name leaves the old one in place.
  if (owner_) owner_->ValidateRename(this, name_, name);
  name_ = name;
}

namespace {
// Never destroyed: libraries unregister their classes in their unload step, which at process exit
// runs after the static destructors.
std::map<AnsiString, const TMetaClass*>& ClassTable() {
  static auto* table = new std::map<AnsiString, const TMetaClass*>;
  return *table;
}
}  // namespace

// Names are upper-cased here and in the lookups, so letter case does not matter; a later class of
// the same name replaces the earlier one.
void RegisterClass(const TMetaClass* cls) { ClassTable()[UpperCase(cls->ClassName())] = cls; }
void UnRegisterClass(const TMetaClass* cls) { ClassTable().erase(UpperCase(cls->ClassName())); }

const TMetaClass* GetClass(const AnsiString& name) {
  auto it = ClassTable().find(UpperCase(name));
  return it == ClassTable().end() ? nullptr : it->second;
}

const TMetaClass* FindClass(const AnsiString& name) {
  const TMetaClass* cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + name + " not found");
  return cls;
}

}  // namespace xkv
