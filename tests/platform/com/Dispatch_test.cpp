// Automation objects: members without letter case, by-reference arguments, program-ID creation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "support/TempFolder.h"

using namespace xkv;

namespace {

class TCounter : public TAutoObject {
public:
  TCounter() {
    // The lambdas use this object's own step_, so each counter steps by its own amount.
    Method("Next", [this](VariantArgs& args) {
      // The sum is taken before args[0] is overwritten, since that one argument carries both the
      // input and the result.
      const Variant next = args[0].AsInteger() + step_;
      args[0] = next;  // var parameter written back
      return Variant(true);
    });
    Property("Step", [this] { return Variant(step_); }, [this](const Variant& v) { step_ = v.AsInteger(); });
  }

private:
  int step_ = 1;
};

}  // namespace

TEST(Dispatch, MembersByNameWithoutLetterCaseAndArgumentsByReference) {
  Variant counter(DispatchPtr(std::make_shared<TCounter>()));
  counter.Put("STEP", 5);
  EXPECT_EQ(counter.Get("step").AsInteger(), 5);
  // The arguments need a named variable, because the call writes its result into it: 10 + 5 = 15.
  VariantArgs args{Variant(10)};
  EXPECT_TRUE(counter.Call("next", args).AsBoolean());
  EXPECT_EQ(args[0].AsInteger(), 15);
  EXPECT_THROW(counter.Call("Missing"), EOleError);
  // A variant holding a number has no members at all, which is a variant error and not an unknown
  // member.
  EXPECT_THROW(Variant(3).Call("Next"), EVariantError);
}

TEST(Dispatch, CreatesRegisteredServersAndRefusesUnknownProgramIds) {
  RegisterComServer("Test.Counter", [] { return std::make_shared<TCounter>(); });
  EXPECT_TRUE(IsComServerRegistered("test.counter"));
  Variant obj = CreateOleObjectV("TEST.COUNTER");
  // The factory builds a new object, so Step has its initial 1.
  EXPECT_EQ(obj.Get("Step").AsInteger(), 1);
  // An empty factory takes the registration back; the name fails to create below.
  RegisterComServer("Test.Counter", {});

  testsupport::TempFolder folder;
  std::string reg =
      folder.Write("com_registry.ini", "[HKEY_CLASSES_ROOT\\Test.Missing]\nLibrary=/nonexistent/plugin.so\n");
  // Points the lookup at a file that knows Test.Missing but not Test.Counter.
  setenv("XKV_REGISTRY", reg.c_str(), 1);
  EXPECT_THROW(CreateOleObject("Test.Counter"), EOleSysError);
  try {
    CreateOleObject("Test.Missing");
    FAIL();
  } catch (const EOleSysError& e) {
    // The message must name the library that could not be loaded, or the user cannot tell what is
    // missing.
    EXPECT_NE(e.Message().find("/nonexistent/plugin.so"), std::string::npos);
  }
  // The variable belongs to the whole process and would otherwise send later tests to this test's
  // folder.
  unsetenv("XKV_REGISTRY");
}
