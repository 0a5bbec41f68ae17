// The user-defined-field descriptors: the related fields are owned by their user field and found by
// the field object itself.
#include <gtest/gtest.h>

#if XKV_EDITION >= 9
#include "framework/data/libUDF.h"
#include "platform/db/FieldClasses.h"

namespace {

TEST(UDFFieldsTest, RelatedFieldsAreFoundByTheFieldObjectOnly) {
  // Two of the fields get the same field name, so only a comparison of the objects can tell them
  // apart.
  xkv::TStringField a(nullptr), b(nullptr), c(nullptr);
  a.SetFieldName("MB001");
  b.SetFieldName("MB001");
  vorn::TUDFFields fields;
  vorn::TUDFField* udf = fields.Add();
  udf->FieldName = "UDF01";
  vorn::TUDFRelatedFields* related = udf->RelatedFields;
  // This item has a name but no field object; a search for null must not stop at it.
  vorn::TUDFRelatedField* missing = related->Add();
  missing->FieldName = "T.MB009";
  vorn::TUDFRelatedField* first = related->Add();
  first->Field = &a;
  vorn::TUDFRelatedField* second = related->Add();
  second->Field = &b;
  // The same field is entered a second time, and the search must still return the earlier item.
  related->Add()->Field = &a;

  EXPECT_EQ(fields.Items(0), udf);
  EXPECT_EQ(related->Count(), 4);
  EXPECT_EQ(related->FindByField(&a), first);
  EXPECT_EQ(related->FindByField(&b), second) << "the same name is not the same field";
  EXPECT_EQ(related->FindByField(&c), nullptr);
  EXPECT_EQ(related->FindByField(nullptr), nullptr) << "an item without a field is no match for nil";
  // Four items make 0 to 3 the valid indexes, so 4 is just past the end.
  EXPECT_THROW(related->Items(4), xkv::Exception);
}

}  // namespace
#endif
