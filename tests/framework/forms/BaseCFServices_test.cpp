// The document form's services: the edit-state texts of other user interfaces, the read-only guard of
// the look-up keys, the F11 character picker, the users' grid layouts and the quick search's messages.
#include <gtest/gtest.h>

#include "DocForm.h"
#include "framework/controls/XkvEdit.h"
#include "framework/data/KnlBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace formtest;

namespace {

TEST_F(DocFormTest, AnEnglishUserInterfaceShowsTheStatesInEnglish) {
  WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\n[CodePage]\r\nUICodePage=437\r\n");
  Start();
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Browse");
  form->DoModify();
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Edit");
  form->DoCancel(false);
  form->DoAdd(true);
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Insert");
  form->ShowEditState(7);
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Insert") << "other codes leave the panel";
}

TEST_F(DocFormTest, LookUpKeysOnAReadOnlyControlAreSwallowed) {
  Start();
  auto* lookup = xkv::New<vorn::TXkBtnDBEdit>(form);
  lookup->SetName("edLookup");
  lookup->SetParent(form);
  lookup->SetDataSource(form->Module->dsMain);
  lookup->SetDataField("NAME");
  form->Show();
  // Edition 8 guards the look-up edits only, edition 9 every read-only control.
  for (xkv::TDBEdit* edit : {static_cast<xkv::TDBEdit*>(lookup), form->edName}) {
    const bool guarded = edit == lookup || XKV_EDITION >= 9;
    edit->SetReadOnly(true);
    edit->SetFocus();
    for (xkv::Word key : {xkv::VK_F2, xkv::VK_F3, xkv::VK_F4}) {
      xkv::Word pressed = key;
      if (guarded) {
        EXPECT_THROW(form->FormKeyDown(form, pressed, {}), xkv::EAbort) << edit->Name() << " " << key;
      } else {
        EXPECT_NO_THROW(form->FormKeyDown(form, pressed, {})) << edit->Name() << " " << key;
      }
      EXPECT_EQ(pressed, guarded ? 0 : key) << edit->Name() << " " << key;
    }
  }
  xkv::Word pressed = xkv::VK_F2;
  EXPECT_NO_THROW(form->OpenF2Lookup(pressed, form->edID));
  EXPECT_EQ(pressed, xkv::VK_F2) << "an editable control keeps its key";
}

TEST_F(DocFormTest, F11PicksCharactersIntoListedFieldsWhileEditing) {
  host.Pickwin->On("ShowCharaters", [](xkv::VariantArgs&) { return VarArrayOf({"甲", "乙"}); });
  Start();
  form->Show();
  form->ItemFieldList = "cdsMain: ID, NAME";
  xkv::Word key = xkv::VK_F11;
  form->OpenF11Picker(key, form->edName);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->AsString(), "Name D1") << "browsing writes nothing";
  form->DoModify();
  form->OpenF11Picker(key, form->edName);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->AsString(), "甲");
  form->OpenF11Picker(key, form->edCreator);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("CREATOR")->AsString(), "U01") << "not a listed field";
  EXPECT_EQ(host.Pickwin->CallsOf("ShowCharaters").size(), 2u);
}

TEST_F(DocFormTest, GridLayoutsAreKeptPerUser) {
  WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\n[Client Components]\r\nGridViewDataPath=" +
                 Client() + "views/\r\n");
  Start();
  form->Module->cdsMain->FieldByName("NAME")->SetDisplayWidth(33);
  form->NGClick(form->NG);
  EXPECT_TRUE(xkv::FileExists(Client() + "views/U01/VORN74C.ugs"));
  form->Free();
  for (const auto& [user, width] : {std::pair{"U01", 33}, std::pair{"U02", 20}}) {
    Start(kAllRights, {{"D1", "U01", "G01"}}, user);
    form->Show();
    EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->DisplayWidth(), width) << user;
    form->Free();
  }
}

TEST_F(DocFormTest, TheQuickSearchTellsOfABlankTextAndOfNothingFound) {
  Start();
  auto* dialog = xkv::New<vorn::TfrmSearchDlg>(form);
  EXPECT_THROW(form->xkSearchDialog1BeforeSearch(dialog), xkv::EAbort);
  dialog->cbbText->SetText("XYZ");
  EXPECT_NO_THROW(form->xkSearchDialog1BeforeSearch(dialog));
  bool found = false;
  form->xkSearchDialog1AfterSearch(dialog, found);
  found = true;
  form->xkSearchDialog1AfterSearch(dialog, found);
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"E000032 查找的值不可为空。 -> OK", "E000032 \"XYZ\"没有找到 -> OK"}));
}

}  // namespace
