// TPersistent and TComponent: names, ownership in creation order, free notifications, component
// state; and the class registry used for streaming (RegisterClass, FindClass).
#pragma once

#include <vector>

#include "platform/classes/Object.h"

namespace xkv {

// The plain event of the class library: the sender only.
using TNotifyEvent = TEvent<TObject*>;

class TPersistent : public TObject {
  XKV_CLASS(TPersistent, TObject)
public:
  // Copies another object's state; the default raises EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* source);

protected:
  virtual void AssignTo(TPersistent* dest);
};

enum TComponentStateFlag : Cardinal {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csAncestor = 1u << 5,
  csUpdating = 1u << 6,
  csFixups = 1u << 7,
  csFreeNotification = 1u << 8,
  csInline = 1u << 9,
};
using TComponentState = Cardinal;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
  XKV_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const AnsiString& Name() const { return name_; }
  // Renames; raises EComponentError for a name that is no identifier or that a sibling already has.
  virtual void SetName(const AnsiString& name);
  TComponent* Owner() const { return owner_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  const std::vector<TComponent*>& ComponentList() const { return components_; }
  int ComponentIndex() const;
  // An owned component by name, without letter case; nil when there is none.
  TComponent* FindComponent(const AnsiString& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  // Asks to be told (Notification opRemove) when the component is freed; mutual.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  TComponentState ComponentState() const { return state_; }
  bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
  void SetState(TComponentStateFlag flag) { state_ |= flag; }
  void ClearState(TComponentStateFlag flag) { state_ &= ~static_cast<Cardinal>(flag); }
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  Integer Tag = 0;

  // Frees the owned components, tells the free-notification list and leaves the owner.
  void BeforeDestruction() override;
  // Frees the owned components, last created first.
  void DestroyComponents();
  // Called once the component's creation (or the form resource holding it) is complete; clears
  // csLoading.
  virtual void Loaded();

protected:
  // Told of components inserted into or removed from this owner, and of freed components this one
  // asked to hear about. The default forwards to every owned component.
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName);

private:
  void TearDown();
  AnsiString name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
  bool tornDown_ = false;
};

bool IsValidIdent(const AnsiString& ident);

// Class registry for streaming by class name.
void RegisterClass(const TMetaClass* cls);
void UnRegisterClass(const TMetaClass* cls);
// The registered class, or nil.
const TMetaClass* GetClass(const AnsiString& name);
// The registered class; raises EClassNotFound "Class X not found" when there is none.
const TMetaClass* FindClass(const AnsiString& name);

// The component's class as T, or nil.
template <class T>
T* As(TObject* object) {
  return dynamic_cast<T*>(object);
}

}  // namespace xkv
