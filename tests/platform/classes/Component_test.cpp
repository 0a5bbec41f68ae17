// Components: ownership in creation order, names, free notifications, destroying state, both creation
// phases and the class registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

// Shared by the tests of this file, so a test that checks it clears it first.
std::vector<std::string> g_log;

class TProbe : public TComponent {
  XKV_CLASS(TProbe, TComponent)
public:
  explicit TProbe(TComponent* owner) : TComponent(owner) {}
  // Name() still works here because the TComponent part is destroyed only after this body.
  ~TProbe() override { g_log.push_back("free " + Name()); }
  void AfterConstruction() override { g_log.push_back("created " + Name()); }
  // The state is read before the inherited call, so "(marked)" shows that csDestroying was set
  // from outside, by the owner being freed, and not by this object's own BeforeDestruction.
  void BeforeDestruction() override {
    g_log.push_back("destroying " + Name() + (HasState(csDestroying) ? " (marked)" : ""));
    inherited::BeforeDestruction();
  }
  TComponent* Watched = nullptr;

protected:
  // Drops the pointer when the watched component goes away; without this Watched would point at
  // freed memory.
  void Notification(TComponent* c, TOperation op) override {
    inherited::Notification(c, op);
    if (op == opRemove && c == Watched) Watched = nullptr;
  }
};

class TFailingProbe : public TProbe {
  XKV_CLASS(TFailingProbe, TProbe)
public:
  using TProbe::TProbe;
  // Throws instead of calling TProbe's version, so no "created" line is logged for this class.
  void AfterConstruction() override { throw Exception("create failed"); }
};

}  // namespace

XKV_DEFINE_CLASS(TProbe, TComponent)
XKV_DEFINE_CLASS(TFailingProbe, TProbe)

TEST(Component, OwnsInCreationOrderAndFreesLastFirst) {
  g_log.clear();
  auto* owner = New<TProbe>(nullptr);
  owner->SetName("owner");
  for (const char* n : {"a", "b", "c"}) (new TProbe(owner))->SetName(n);
  ASSERT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(0)->Name(), "a");
  EXPECT_EQ(owner->FindComponent("B"), owner->Components(1));
  EXPECT_EQ(owner->FindComponent("zz"), nullptr);
  EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
  // Drops the lines logged while building, so the comparison sees only what Free causes.
  g_log.clear();
  owner->Free();
  // ~TProbe logs before the base destructor runs, so "free owner" in last place means that the
  // children are already freed during the owner's BeforeDestruction. The owner carries no mark
  // because nothing above it is being freed.
  std::vector<std::string> expected = {"destroying owner",       "destroying c (marked)", "free c",
                                       "destroying b (marked)",  "free b",
                                       "destroying a (marked)",  "free a", "free owner"};
  EXPECT_EQ(g_log, expected);
}

TEST(Component, NamesAreUniqueAmongSiblingsAndValidIdentifiers) {
  auto* owner = New<TProbe>(nullptr);
  auto* a = new TProbe(owner);
  a->SetName("edit1");
  auto* b = new TProbe(owner);
  // Sibling names are compared without letter case, so EDIT1 clashes with edit1.
  EXPECT_THROW(b->SetName("EDIT1"), EComponentError);
  EXPECT_THROW(b->SetName("1bad"), EComponentError);
  b->SetName("edit2");
  a->SetName("Edit1");  // same name in other letter case is a rename of itself
  EXPECT_EQ(a->Name(), "Edit1");
  owner->Free();
}

TEST(Component, FreeNotificationClearsReferences) {
  auto* a = New<TProbe>(nullptr);
  auto* b = New<TProbe>(nullptr);
  a->Watched = b;
  // The two have no common owner, so a hears of b's end only because it is registered here.
  b->FreeNotification(a);
  b->Free();
  EXPECT_EQ(a->Watched, nullptr);
  a->Free();
}

TEST(Component, SiblingsHearOfARemovedComponent) {
  auto* owner = New<TProbe>(nullptr);
  auto* watcher = new TProbe(owner);
  auto* other = new TProbe(owner);
  watcher->Watched = other;
  // No FreeNotification is needed this time: the shared owner passes the removal on to its other
  // components.
  other->Free();
  EXPECT_EQ(watcher->Watched, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);
  owner->Free();
}

TEST(Component, FailureInTheSecondPhaseFreesTheObject) {
  g_log.clear();
  EXPECT_THROW(TFailingProbe::StaticClass()->Create(nullptr), Exception);
  ASSERT_FALSE(g_log.empty());
  // The destructor ran although creation failed in AfterConstruction. Nothing follows the blank
  // because the probe never got a name.
  EXPECT_EQ(g_log.back(), "free ");
}

TEST(Component, ClassRegistryAndParentChain) {
  RegisterClass(TFailingProbe::StaticClass());
  EXPECT_EQ(FindClass("tfailingprobe"), TFailingProbe::StaticClass());
  EXPECT_TRUE(TFailingProbe::StaticClass()->InheritsFrom("TComponent"));
  EXPECT_FALSE(TComponent::StaticClass()->InheritsFrom(TProbe::StaticClass()));
  // The registry outlives the test, so the class is taken out again. Afterwards GetClass answers
  // null where FindClass raises.
  UnRegisterClass(TFailingProbe::StaticClass());
  EXPECT_EQ(GetClass("TFailingProbe"), nullptr);
  EXPECT_THROW(FindClass("TFailingProbe"), EClassNotFound);
}
