// Method pointers: identity of object and member, nil, save and restore.
#include <gtest/gtest.h>

#include "platform/rtl/Event.h"

using namespace xkv;

namespace {

// The tests bind TEvent<int> to members of a receiver and look at the traces a call leaves.
// OnValue stores the value and counts, OnOther stores it negated, and the override in Derived
// stores it times ten, so the field shows which member ran.
struct Receiver {
  int calls = 0;
  int last = 0;
  void OnValue(int v) { ++calls; last = v; }
  void OnOther(int v) { last = -v; }
  virtual void OnVirtual(int v) { last = v; }
  virtual ~Receiver() = default;
};

struct Derived : Receiver {
  void OnVirtual(int v) override { last = v * 10; }
};

}  // namespace

TEST(Event, EqualWhenObjectAndMemberAreEqual) {
  Receiver a, b;
  TEvent<int> e1 = Bind(&a, &Receiver::OnValue);
  EXPECT_TRUE(e1 == Bind(&a, &Receiver::OnValue));
  EXPECT_FALSE(e1 == Bind(&b, &Receiver::OnValue));
  EXPECT_FALSE(e1 == Bind(&a, &Receiver::OnOther));
  EXPECT_FALSE(e1 == nullptr);
  EXPECT_TRUE(TEvent<int>() == nullptr);
}

TEST(Event, SaveClearRestoreKeepsTheSameHandler) {
  Receiver a;
  TEvent<int> handler = Bind(&a, &Receiver::OnValue);
  TEvent<int> saved = handler;
  handler = nullptr;
  EXPECT_FALSE(handler.Assigned());
  EXPECT_THROW(handler(1), EAccessViolation);
  // The handler is rebuilt from the raw method pointer of the saved one, and has to compare equal
  // to it afterwards.
  handler = TEvent<int>::FromMethod(saved.Method());
  handler(7);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(a.last, 7);
  EXPECT_TRUE(handler == saved);
}

TEST(Event, VirtualMembersDispatchOnTheObject) {
  Derived d;
  // Object and member are both given as Receiver; 20 instead of 2 shows that the override ran.
  TEvent<int> e = Bind(static_cast<Receiver*>(&d), &Receiver::OnVirtual);
  e(2);
  EXPECT_EQ(d.last, 20);
}
