// The copy wizard: one row per key field, the source keys handed to the owner's CopyFromSource, the
// destination keys typed into the master data set, blank keys refused, F2 through the owner.
#include "framework/dialogs/Copy.h"

#include <gtest/gtest.h>

#include "SmallDialogs.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// A master-detail form as the wizard sees it: a master data set with three key fields and a source
// document "S1" that it can copy.
class TfrmCopyOwner : public TfrmRadical, public ICopySource {
  XKV_CLASS(TfrmCopyOwner, TfrmRadical)
public:
  explicit TfrmCopyOwner(xkv::TComponent* owner) : TfrmRadical(owner) {
    cdsMain = xkv::New<xkv::TClientDataSet>(this);
    cdsMain->SetName("cdsMain");
    for (const char* key : {"TA001", "TA002", "TA003"}) cdsMain->FieldDefs().Add(key, xkv::ftString, 10);
    cdsMain->CreateDataSet();
    cdsMain->FieldByName("TA001")->SetDisplayLabel("单别");
    // The record is left in insert state and not posted, so the wizard finds S1 as the current key
    // and can write new keys into the same record.
    cdsMain->Append();
    cdsMain->FieldByName("TA001")->SetAsString("S1");
    dsMain = xkv::New<xkv::TDataSource>(this);
    dsMain->SetName("dsMain");
    dsMain->SetDataSet(cdsMain);
  }
  bool CopyFromSource(TfrmRadical* Owner, const Variant& SourceKeys, Variant& HeadValues, Variant& BodyRows,
                      Variant& LineExtras) override {
    EXPECT_EQ(Owner, this);
    // The keys are noted before they are judged, so refused attempts are counted too.
    sources.push_back(SourceKeys);
    // The array check comes first because the next test indexes into the keys. Any first key other
    // than S1 is refused, and the output values then stay untouched.
    if (!SourceKeys.IsArray() || SourceKeys[0].ToStr() != "S1") return false;
    HeadValues = VarArrayOf({"head"});
    BodyRows = VarArrayOf({VarArrayOf({"line 1"})});
    LineExtras = 7;
    // The pending record with the source key is dropped and a new one opened, so the destination
    // keys start blank.
    cdsMain->Cancel();
    cdsMain->Append();
    return true;
  }
  void OpenF2Lookup(xkv::Word&, xkv::TWinControl* Control) override { lookups.push_back(Control->Name()); }

  xkv::TClientDataSet* cdsMain;
  xkv::TDataSource* dsMain;
  std::vector<Variant> sources;
  std::vector<AnsiString> lookups;
};

// Runs the wizard against one owner form and keeps the three output values as members, so a test
// can look at them after the wizard has closed.
class CopyWizardTest : public SmallDialogTest {
protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    owner = xkv::New<TfrmCopyOwner>(nullptr);
  }
  bool Run(const AnsiString& keys, bool allowBlank) {
    return RunCopyWizard(owner, owner->cdsMain, owner->dsMain, keys, head, body, extras, allowBlank);
  }
  // The focus is queued before the text, so the typing reaches this edit and not the one that had
  // the focus before.
  static void Type(xkv::TWinControl* edit, const AnsiString& text) {
    xkv::Application()->Input().QueueFocus(edit);
    xkv::Application()->Input().QueueTypeText(text);
  }
  static void Click(xkv::TControl* button) { xkv::Application()->Input().QueueClick(button); }

  TfrmCopyOwner* owner = nullptr;
  // The starting text of the head value makes it visible whether a cancelled run wrote to it.
  Variant head = "unchanged", body, extras;
};

}  // namespace

XKV_DEFINE_CLASS(TfrmCopyOwner, TfrmRadical)

TEST_F(CopyWizardTest, EachKeyFieldGetsARowAndTheLastOfSeveralNoLookupButton) {
  struct Case {
    const char* keys;
    std::vector<bool> buttons;
  };
  // A single key keeps its look-up button although it is also the last; with three keys only the
  // third row loses it.
  const Case cases[] = {{"TA001", {true}}, {"TA001,TA002,TA003", {true, true, false}}};
  for (const Case& c : cases) {
    auto* wizard = xkv::New<TfrmCopy>(owner);
    wizard->SetupCopyRows(owner->cdsMain, owner->dsMain, c.keys);
    for (size_t i = 0; i < c.buttons.size(); ++i) {
      EXPECT_TRUE(wizard->edSource[i]->Visible() && wizard->edDest[i]->Visible()) << c.keys << i;
      EXPECT_EQ(wizard->btnDest[i]->Visible(), c.buttons[i]) << c.keys << i;
      EXPECT_EQ(wizard->edDest[i]->DataSource(), owner->dsMain);
    }
    // The row just after the last key must stay hidden.
    EXPECT_FALSE(wizard->edSource[c.buttons.size()]->Visible());
    EXPECT_EQ(wizard->lblDest[0]->Caption(), "单别");
    EXPECT_EQ(wizard->edSource[0]->Text(), "S1") << "the field's current text";
    EXPECT_EQ(wizard->PageControl1->ActivePage(), wizard->tbsSource);
    // Each case gets a new wizard, so rows shown for one key list cannot carry over to the next.
    wizard->Free();
  }
}

TEST_F(CopyWizardTest, AKeyFieldTheDataSetLacksStopsTheSetUpThere) {
  auto* wizard = xkv::New<TfrmCopy>(owner);
  // The second name is unknown and the third is valid, which shows that the set-up stops at the
  // failure and does not skip over it.
  wizard->SetupCopyRows(owner->cdsMain, owner->dsMain, "TA001,NOPE,TA003");
  EXPECT_EQ(BoxTexts(), std::vector<AnsiString>{"Error happend in XkCopy"});
  EXPECT_TRUE(wizard->edSource[0]->Visible());
  EXPECT_FALSE(wizard->edSource[1]->Visible());
  EXPECT_FALSE(wizard->edSource[2]->Visible());
  wizard->Free();
}

TEST_F(CopyWizardTest, OkCopiesTheSourceAndTakesTheNewKeys) {
  AnsiString destPage;
  // There is one step per page: the first OK copies the source and turns to the destination page,
  // the second finishes the wizard. The first source key is not typed, because its edit already
  // holds S1.
  DriveWith<TfrmCopy>({
      [](TfrmCopy* w) {
        Type(w->edSource[1], "01");
        Click(w->BBOK);
      },
      [&](TfrmCopy* w) {
        destPage = w->PageControl1->ActivePage()->Name();
        Type(w->edDest[0], "N1");
        Type(w->edDest[1], "02");
        Click(w->BBOK);
      },
  });
  EXPECT_TRUE(Run("TA001,TA002", false));
  EXPECT_EQ(destPage, "tbsDest");
  // Two clicks on OK but a single copy: the second one only takes the new keys.
  ASSERT_EQ(owner->sources.size(), 1u);
  EXPECT_EQ(owner->sources[0][0].ToStr(), "S1");
  EXPECT_EQ(owner->sources[0][1].ToStr(), "01");
  EXPECT_EQ(head[0].ToStr(), "head");
  EXPECT_EQ(body[0][0].ToStr(), "line 1");
  EXPECT_EQ(extras.AsInteger(), 7);
  EXPECT_EQ(owner->cdsMain->FieldByName("TA001")->AsString(), "N1") << "the new keys went into the master";
  EXPECT_EQ(owner->cdsMain->FieldByName("TA002")->AsString(), "02");
}

TEST_F(CopyWizardTest, BlankKeysAreRefusedRowByRowUnlessAllowed) {
  AnsiString firstPage;
  // The third step leaves both destination keys blank, yet one box follows, so the check stops at
  // the first blank row. The fourth step fills that row and is stopped at the next.
  DriveWith<TfrmCopy>({
      [](TfrmCopy* w) { Click(w->BBOK); },  // the second source key is blank
      [&](TfrmCopy* w) {
        firstPage = w->PageControl1->ActivePage()->Name();
        Type(w->edSource[1], "01");
        Click(w->BBOK);
      },
      [](TfrmCopy* w) { Click(w->BBOK); },  // no destination keys yet
      [](TfrmCopy* w) {
        Type(w->edDest[0], "N1");
        Click(w->BBOK);  // the second is still blank
      },
      [](TfrmCopy* w) { Click(w->BBCancel); },
  });
  EXPECT_FALSE(Run("TA001,TA002", false));
  EXPECT_EQ(firstPage, "tbsSource") << "a blank source key keeps the first page";
  // The box names the field by its display label where one was set, and TA002, which has none, by
  // its field name.
  EXPECT_EQ(BoxTexts(), (std::vector<AnsiString>{"TA002 不可空白 !", "单别 不可空白 !", "TA002 不可空白 !"}));
  // The copy itself had succeeded by the second step, but a cancelled wizard must not pass its
  // values on.
  EXPECT_EQ(head.ToStr(), "unchanged");

  xkv::DialogService().ClearRecords();
  // The first run left a copied record with blank keys, so the master is put back to its starting
  // state with S1 before the wizard runs again.
  owner->cdsMain->Cancel();
  owner->cdsMain->Append();
  owner->cdsMain->FieldByName("TA001")->SetAsString("S1");
  DriveWith<TfrmCopy>({
      [](TfrmCopy* w) {
        Type(w->edSource[1], "01");
        Click(w->BBOK);
      },
      [](TfrmCopy* w) { Click(w->BBOK); },
  });
  EXPECT_TRUE(Run("TA001,TA002", true));
  EXPECT_TRUE(BoxTexts().empty());
}

// The owner refuses key X, so the second step still finds the source page. The look-up is then
// reached in two ways, by the F2 key in a focused edit and by the message that carries the edit's
// pointer.
TEST_F(CopyWizardTest, AnUnknownSourceKeepsTheFirstPageAndF2AsksTheOwner) {
  DriveWith<TfrmCopy>({
      [](TfrmCopy* w) {
        Type(w->edSource[0], "X");
        Click(w->BBOK);
      },
      [](TfrmCopy* w) {
        EXPECT_EQ(w->PageControl1->ActivePage(), w->tbsSource);
        xkv::Application()->Input().QueueFocus(w->edSource[0]);
        xkv::Application()->Input().QueueKeyDown(xkv::VK_F2);
      },
      [](TfrmCopy* w) {
        xkv::SendMessage(w->Handle(), WM_OPENF2, 0, reinterpret_cast<intptr_t>(w->edDest[0]));
        Click(w->BBCancel);
      },
  });
  EXPECT_FALSE(Run("TA001", false));
  // The arrays count from 0 but the edits are named from 1, so edSource[0] answers as edSource1.
  EXPECT_EQ(owner->lookups, (std::vector<AnsiString>{"edSource1", "edDest1"}));
}
