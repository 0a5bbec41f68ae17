// The data navigator: buttons enabled by the data set's position and state, their actions, hints.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Dialogs.h"

using namespace xkv;

namespace {

// Holds a navigator on two posted rows, a and b. The owner component frees everything created
// here.
struct NavigatorFixture {
  NavigatorFixture() {
    owner = New<TComponent>(nullptr);
    ds = New<TClientDataSet>(owner);
    ds->FieldDefs().Add("NAME", ftString, 10);
    ds->CreateDataSet();
    for (const char* n : {"a", "b"}) {
      ds->Append();
      ds->FieldByName("NAME")->SetAsString(n);
      ds->Post();
    }
    source = New<TDataSource>(owner);
    source->SetDataSet(ds);
    nav = new TDBNavigator(owner);
    nav->SetDataSource(source);
  }
  ~NavigatorFixture() {
    owner->Free();
    // The dialog service is shared by all tests, so recorded dialogs and queued answers are
    // cleared for the next one.
    DialogService().Reset();
  }
  std::string Enabled() const {
    std::string s;
    // Builds one sign per button in the order of TNavigateBtn: first, prior, next, last, insert,
    // delete, edit, post, cancel, refresh. On the first row "--+++++--+" thus means that first,
    // prior, post and cancel are disabled.
    for (int b = nbFirst; b <= nbRefresh; ++b) s += nav->Buttons(static_cast<TNavigateBtn>(b))->Enabled() ? '+' : '-';
    return s;
  }
  TComponent* owner;
  TClientDataSet* ds;
  TDataSource* source;
  TDBNavigator* nav;
};

}  // namespace

TEST(DBNavigator, ButtonsFollowThePositionAndTheState) {
  NavigatorFixture f;
  f.ds->First();
  EXPECT_EQ(f.Enabled(), "--+++++--+");
  // Arriving on the last row is not yet the end of the data; it takes the second nbNext to reach
  // it and disable next and last.
  f.nav->BtnClick(nbNext);
  EXPECT_EQ(f.ds->FieldByName("NAME")->AsString(), "b");
  f.nav->BtnClick(nbNext);   // at the last row: EOF
  EXPECT_EQ(f.Enabled(), "++--+++--+");
  f.nav->BtnClick(nbEdit);
  EXPECT_EQ(f.ds->State(), dsEdit);
  // Positions 6 to 8 are edit, post and cancel.
  EXPECT_EQ(f.Enabled().substr(6, 3), "-++");
  f.nav->BtnClick(nbCancel);
  EXPECT_EQ(f.ds->State(), dsBrowse);
  f.nav->SetDataSource(nullptr);
  EXPECT_EQ(f.Enabled(), "----------");
}

TEST(DBNavigator, DeleteAsksFirstAndHintsComeFromTheList) {
  NavigatorFixture f;
  // The queued answer serves one dialog only, so the second delete below gets the default.
  DialogService().QueueAnswer("Cancel");
  f.nav->BtnClick(nbDelete);
  EXPECT_EQ(f.ds->RecordCount(), 2);
  ASSERT_EQ(DialogService().Records().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Text, "Delete record?");
  f.nav->BtnClick(nbDelete);   // the default answer, OK
  EXPECT_EQ(f.ds->RecordCount(), 1);
  EXPECT_EQ(f.nav->Buttons(nbFirst)->Hint(), "First record");
  f.nav->Hints()->Add("Go to the first");
  // An empty line holds the place of the second button but leaves its built-in hint in use.
  f.nav->Hints()->Add("");
  EXPECT_EQ(f.nav->Buttons(nbFirst)->Hint(), "Go to the first");
  EXPECT_EQ(f.nav->Buttons(nbPrior)->Hint(), "Prior record");
}
