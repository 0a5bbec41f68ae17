// The field classes are found by name while registered.
#include <gtest/gtest.h>

#include "framework/services/RegFields.h"
#include "platform/classes/Component.h"
#include "platform/db/FieldClasses.h"

using namespace vorn;

// Registers the 26 field classes, finds some of them by name, creates a field from the class found
// and frees it, and checks that after unregistering GetClass gives nullptr for a name found
// before.
TEST(RegFields, TheFieldClassesAreFoundByNameWhileRegistered) {
  EXPECT_EQ(FieldClasses().size(), 26u);
  RegisterFieldClasses();
  EXPECT_EQ(xkv::FindClass("TStringField"), xkv::TStringField::StaticClass());
  EXPECT_EQ(xkv::GetClass("TDataSetField"), xkv::TDataSetField::StaticClass());
  xkv::TObject* field = xkv::FindClass("TWordField")->Create(nullptr);
  EXPECT_TRUE(dynamic_cast<xkv::TWordField*>(field));
  field->Free();
  UnregisterFieldClasses();
  EXPECT_EQ(xkv::GetClass("TStringField"), nullptr);
}
