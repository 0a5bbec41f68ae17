// The document form that owns the base dialogs in their tests, started against a recording fake host:
// its validator knows the users of Users (table XKVMA), its look-up window answers LookupRows and
// its date picker PickedDay.
#pragma once

#include <set>

#include "SmallDialogs.h"
#include "framework/data/HostFakes.h"
#include "framework/formroot/RadicalCF.h"

class TfrmDialogOwner : public vorn::TfrmRadical {
  XKV_CLASS(TfrmDialogOwner, vorn::TfrmRadical)
public:
  explicit TfrmDialogOwner(xkv::TComponent* owner) : vorn::TfrmRadical(owner) {}
};

class DialogOwnerTest : public SmallDialogTest {
protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    host.Validator->On("CheckValue", [this](xkv::VariantArgs& a) {
      const bool known = a[0].ToStr() == "XKVMA" && Users.count(a[3][0].ToStr()) > 0;
      if (known) a[4] = xkv::VarArrayOf({"Name of " + a[3][0].ToStr()});
      return xkv::Variant(known);
    });
    host.Pickwin->On("F2GetData", [this](xkv::VariantArgs&) { return LookupRows; });
    host.Pickwin->On("ShowInputDay", [this](xkv::VariantArgs&) { return xkv::Variant(PickedDay); });
    owner = xkv::New<TfrmDialogOwner>(nullptr);
    owner->SetCaption("Settings");
    owner->DateFormatCode = 1;
    owner->DateSeparator = "/";
    owner->Brokers->Manager = host.ManagerV();
    owner->Brokers->UserID = "DS";
    owner->Brokers->BindServices();
    xkv::DialogService().ClearRecords();
  }
  // The boxes shown, without the blanks dialogs append.
  static std::vector<xkv::AnsiString> Boxes() { return BoxTexts(); }
  static void Type(xkv::TWinControl* edit, const xkv::AnsiString& text) {
    xkv::Application()->Input().QueueFocus(edit);
    xkv::Application()->Input().QueueTypeText(text);
  }
  static void Click(xkv::TControl* button) { xkv::Application()->Input().QueueClick(button); }

  fakes::FakeHost host;
  TfrmDialogOwner* owner = nullptr;
  std::set<xkv::AnsiString> Users{"DS", "U2"};
  xkv::Variant LookupRows;
  xkv::AnsiString PickedDay;
};
