// The pack's control-type list: how a field is edited and with what.
#include "platform/db/wwClientDataSet.h"

#include <gtest/gtest.h>

namespace xkv {
namespace {

TEST(ControlTypeTest, LinesNameTheControlAndItsParameters) {
  TwwClientDataSet* ds = New<TwwClientDataSet>(nullptr);
  ds->ControlType()->Add("MB004;CustomEdit;cboMB004G");
  ds->ControlType()->Add("MB005;CheckBox;Y;N");
  struct Case {
    const char* field;
    bool found;
    const char* type;
    const char* parameters;
  };
  // The lookup ignores case, as mb005 finds MB005. Only the first two semicolons separate parts,
  // so the check box keeps "Y;N" as one parameter string.
  for (const Case& c : {Case{"MB004", true, "CustomEdit", "cboMB004G"}, Case{"mb005", true, "CheckBox", "Y;N"},
                        Case{"MB006", false, "", ""}}) {
    // The preset "x" shows that a field without a line gets both results cleared, not left as they
    // were.
    AnsiString type = "x", parameters = "x";
    EXPECT_EQ(wwDataSet_GetControl(ds, c.field, type, parameters), c.found) << c.field;
    EXPECT_EQ(type, c.type) << c.field;
    EXPECT_EQ(parameters, c.parameters) << c.field;
  }
  // A data set without a control-type list simply answers false.
  TClientDataSet* plain = New<TClientDataSet>(nullptr);
  AnsiString type, parameters;
  EXPECT_FALSE(wwDataSet_GetControl(plain, "MB004", type, parameters));
  plain->Free();
  ds->Free();
}

}  // namespace
}  // namespace xkv
