// The user-defined store of the counter service: sections per company and user, the program's own
// settings laid over the all-programs ones, and the calls it refuses.
#include "suite/host/UserDefineStore.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

using suite::TUserDefineStore;
using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// Checks the settings store against a throwaway database that is built anew from the demo's SQL
// scripts for each test. The helpers pack their arguments into the variant arrays the store takes.
// Set answers an empty string on success and a message on refusal, while Get answers an empty
// variant when nothing is stored. Count reads the table over its own read-only connection, so it
// sees what reached the file and not what the store believes.
class UserDefineStoreTest : public ::testing::Test {
protected:
  // The members are initialised before this body runs, so the store already holds the path when
  // the scripts fill the database. The schema has to come first because the seed inserts into its
  // tables.
  UserDefineStoreTest() : file(folder / "demo.db") {
    suite::appserver::TSqlDatabase db(file, suite::appserver::TSqlDatabase::dmReadWrite);
    for (const char* script : {"schema.sql", "seed.sql"})
      db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/" + script);
  }
  AnsiString Set(const AnsiString& scope, const AnsiString& path, const AnsiString& value,
                 const AnsiString& user = "U01", const AnsiString& company = "DEMO") {
    return store.Set(VarArrayOf({company, user, scope, path, value})).ToStr();
  }
  Variant Get(const AnsiString& program, const AnsiString& section, const AnsiString& user = "U01") {
    return store.Get(VarArrayOf({"DEMO", user, program, section}));
  }
  int Count() {
    suite::appserver::TSqlDatabase db(file, suite::appserver::TSqlDatabase::dmReadOnly);
    auto st = db.Prepare("SELECT count(*) FROM ADMUD");
    st.Step();
    return static_cast<int>(st.Integer(0));
  }

  // The declaration order matters: the path is built from the folder and the store from the path.
  // Destruction runs backwards, so the store goes before the folder holding its database.
  testsupport::TempFolder folder;
  AnsiString file;
  TUserDefineStore store{file};
};

constexpr const char* kAll = suite::kAllProgramsScope;

TEST_F(UserDefineStoreTest, AKeyPathSetsOneElementOfItsSection) {
  EXPECT_TRUE(Get("VORN74", "InputSettings002").IsEmpty());
  EXPECT_EQ(Set(kAll, "InputSettings002/IsKeepOnAdd", "False"), "");
  EXPECT_EQ(Set(kAll, "InputSettings002/Note", "a<b & \"c\""), "");
  EXPECT_EQ(Set(kAll, "InputSettings002/IsKeepOnAdd", "True"), "");
  // The second write of IsKeepOnAdd replaced the value in place: the element occurs once and still
  // stands before Note. The markup characters of the note come back escaped, its quotes do not.
  EXPECT_EQ(Get("VORN74", "InputSettings002").ToStr(),
            "<InputSettings002><IsKeepOnAdd>True</IsKeepOnAdd><Note>a&lt;b &amp; \"c\"</Note></InputSettings002>");
  EXPECT_TRUE(Get("VORN74", "InputSettings002", "U02").IsEmpty()) << "each user keeps his own";
}

TEST_F(UserDefineStoreTest, TheProgramsOwnSettingsAreLaidOverTheAllProgramsOnes) {
  ASSERT_EQ(Set(kAll, ".",
                "<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>True</QuantityFieldAutoZero>  "
                "<MoneyFieldThousand>True</MoneyFieldThousand></NumberFieldsSetting>"),
            "");
  // The scope is given in lower case here and in upper case below, yet both values turn up in the
  // one section read for VORN74.
  ASSERT_EQ(Set("vorn74", "NumberFieldsSetting/MoneyFieldThousand", "False"), "");
  ASSERT_EQ(Set("VORN74", "NumberFieldsSetting/MoneyFieldAutoZero", "False"), "");
  // The Enabled attribute and QuantityFieldAutoZero come from the common section,
  // MoneyFieldThousand is overridden where it stands, and MoneyFieldAutoZero, which the common
  // section lacks, is appended. The blanks between the stored elements are gone.
  EXPECT_EQ(Get("VORN74", "NumberFieldsSetting").ToStr(),
            "<NumberFieldsSetting Enabled=\"True\"><QuantityFieldAutoZero>True</QuantityFieldAutoZero>"
            "<MoneyFieldThousand>False</MoneyFieldThousand><MoneyFieldAutoZero>False</MoneyFieldAutoZero>"
            "</NumberFieldsSetting>");
  // VORN74B begins with the other program's name but must not inherit its settings, so it still
  // reads True.
  AnsiString common = Get("VORN74B", "NumberFieldsSetting").ToStr();
  EXPECT_NE(common.find("<MoneyFieldThousand>True</MoneyFieldThousand>"), AnsiString::npos) << common;
  EXPECT_EQ(Get("", "NumberFieldsSetting").ToStr(), common);
  // A whole section replaces what was stored under its scope.
  ASSERT_EQ(Set(kAll, ".", "<NumberFieldsSetting><MoneyFieldThousand>False</MoneyFieldThousand></NumberFieldsSetting>"),
            "");
  EXPECT_EQ(Get("OTHER", "NumberFieldsSetting").ToStr(),
            "<NumberFieldsSetting><MoneyFieldThousand>False</MoneyFieldThousand></NumberFieldsSetting>");
}

TEST_F(UserDefineStoreTest, RefusedCallsStoreNothing) {
  const int stored = Count();
  struct Case {
    const char* Scope;
    const char* Path;
    const char* Value;
    const char* User;
    const char* Company;
  };
  // The cases cover two refused users, an unknown program, malformed XML, a path without a key, a
  // path with an empty key and a section name starting with a digit.
  for (Case c : {Case{kAll, "S/K", "v", "U05", "DEMO"}, Case{kAll, "S/K", "v", "NOBODY", "DEMO"},
                 Case{"NOPROGRAM", "S/K", "v", "U01", "DEMO"}, Case{kAll, ".", "<broken", "U01", "DEMO"},
                 Case{kAll, "S", "v", "U01", "DEMO"}, Case{kAll, "S/", "v", "U01", "DEMO"},
                 Case{kAll, "1S/K", "v", "U01", "DEMO"}}) {
    EXPECT_NE(Set(c.Scope, c.Path, c.Value, c.User, c.Company), "") << c.Path << " " << c.User << " " << c.Scope;
  }
  EXPECT_EQ(Count(), stored);
  // An argument array of the wrong length raises an exception instead of answering a message.
  EXPECT_THROW(store.Get(VarArrayOf({"DEMO", "U01"})), xkv::EOleException);
}

}  // namespace
