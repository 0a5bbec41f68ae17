// A single data module over a fake server's master table [ID, NAME, QTY, system columns], owned by a
// fake single-table form with settable answers; shared by the single data module's tests.
#pragma once

#include <memory>

#include "TestModule.h"
#include "framework/data/dmSingle.h"
#include "platform/db/FieldClasses.h"

namespace fakes {

// The single-table form as the data module sees it.
class TSingleForm : public TOwnerForm, public vorn::IDocumentForm, public vorn::ISingleDocumentForm {
public:
  explicit TSingleForm(xkv::TComponent* owner) : TOwnerForm(owner) {}
  bool IsModifying() override { return false; }
  void ApplyRecordRights(xkv::TDataSet*) override { ++RightsCalls; }
  bool CheckRequired(xkv::TDataSet*) override { return true; }

  bool IsAdding() override { return Adding; }
  bool IsBrowsing() override { return Browsing; }
  void UnselectAllHead() override { ++Unselects; }
  bool IsHeadRecordSelected() override { return Selected; }
  bool ColumnSortingOn() override { return Sorting; }
  AnsiString NewDocNo() override { return DocNo; }
  vorn::TMT_Doc* GetFormatDocument() override { return nullptr; }
#if XKV_EDITION >= 9
  AnsiString StartCondition() override { return Start; }
  bool IsColorManage() override { return ColorManage; }
  vorn::TColorComponents* ColorComponents() override { return Colors; }
  AnsiString LastWhere() override { return "W"; }
  AnsiString LastOrder() override { return "O"; }
  void OpenColorData(const AnsiString& Where, const AnsiString& Order) override {
    ColorOpens.push_back(Where + "|" + Order);
  }
  void OpenColorDataForCurrent() override { ColorOpens.push_back("current"); }
  Variant GetKeyValues() override { return KeyValues; }
  AnsiString ExtractProgramID() override { return "VORN74"; }
  std::unique_ptr<vorn::TUDFFields> LoadUserFieldDefinitions(const AnsiString& ProgramID, const AnsiString& Area,
                                                             const AnsiString& RelatedFilter) override {
    UdfRequests.push_back(ProgramID + "|" + Area + "|" + RelatedFilter);
    return UdfFactory ? UdfFactory() : nullptr;
  }
  AnsiString Start;
  bool ColorManage = false;
  vorn::TColorComponents* Colors = nullptr;
  Variant KeyValues;
  std::vector<AnsiString> ColorOpens;
  std::vector<AnsiString> UdfRequests;
  std::function<std::unique_ptr<vorn::TUDFFields>()> UdfFactory;
#endif

  bool Adding = false;
  bool Browsing = true;
  bool Selected = false;
  bool Sorting = true;
  AnsiString DocNo;
  int Unselects = 0;
  int RightsCalls = 0;
};

inline Variant SingleDefs() {
  using xkv::PacketFieldDef;
  return WithSystemColumns({PacketFieldDef("ID", xkv::ftString, 4, true), PacketFieldDef("NAME", xkv::ftString, 20),
                            PacketFieldDef("QTY", xkv::ftFloat)});
}

// Rows (ID, NAME, QTY): M1 "c" 3, M2 "a" 1, M3 "b" 2, ... names and quantities cycling.
inline Variant SingleRows(int count) {
  std::vector<Variant> rows;
  const char* names[] = {"c", "a", "b"};
  for (int i = 1; i <= count; ++i)
    rows.push_back(xkv::VarArrayOf({"M" + xkv::IntToStr(i), names[(i - 1) % 3], double((i - 1) % 3 + 1) * 1.5, "DEMO",
                                    "U0", "G0", "20240101", "", "", 0.0}));
  return xkv::VarArrayOf(rows);
}

// A concrete program's single data module: persistent fields ID, NAME, QTY, a calculated CALC, the
// system columns; its master from provider pvdSingle.
class TSingleModule : public vorn::TdmSingle {
public:
  explicit TSingleModule(xkv::TComponent* owner) : vorn::TdmSingle(owner) {
    cdsMain->SetProviderName("pvdSingle");
    AddField<xkv::TStringField>("ID", 4);
    AddField<xkv::TStringField>("NAME", 20);
    AddField<xkv::TFloatField>("QTY", 0);
    AddField<xkv::TStringField>("CALC", 10)->SetFieldKind(xkv::fkCalculated);
    for (const char* name : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE"})
      AddField<xkv::TStringField>(name, 17);
    AddField<xkv::TFloatField>("FLAG", 0);
  }
  template <class F>
  F* AddField(const char* name, int size) {
    auto* field = new F(this);
    field->SetName("cdsMain" + AnsiString(name));
    field->SetFieldName(name);
    if (size > 0) field->SetSize(size);
    field->SetDataSet(cdsMain);
    return field;
  }
};

// The fake server with the single table as pvdSingle.
class TSingleServer : public TFakeAppServer {
public:
  explicit TSingleServer(int rows) : TFakeAppServer(0, 0) {
    auto single = std::make_unique<xkv::TMemoryProvider>(SingleDefs(), SingleRows(rows));
    Single = single.get();
    AddProvider("pvdSingle", std::move(single));
    Method("GetRecCount", [rows](VariantArgs&) { return Variant(rows); });
  }
  xkv::TMemoryProvider* Single = nullptr;
};

}  // namespace fakes
