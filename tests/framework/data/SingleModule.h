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
  bool OpenColorData(const AnsiString& Where, const AnsiString& Order) override {
    ColorOpens.push_back(Where + "|" + Order);
    return true;
  }
  bool OpenColorDataForCurrent() override {
    ColorOpens.push_back("current");
    return true;
  }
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

// Masters [ID, NAME, QTY, system columns, LINES, EXT]: lines [LK] (none), a header extension [EK]
// with the rows E1 and E2 for every master.
inline Variant SingleDefs() {
  using xkv::PacketFieldDef;
  Variant master = WithSystemColumns({PacketFieldDef("ID", xkv::ftString, 4, true),
                                      PacketFieldDef("NAME", xkv::ftString, 20), PacketFieldDef("QTY", xkv::ftFloat)});
  std::vector<Variant> defs(master.Elements().begin(), master.Elements().end());
  defs.push_back(PacketFieldDef("LINES", xkv::ftDataSet, 0, false, xkv::VarArrayOf({PacketFieldDef("LK", xkv::ftString, 4)})));
  defs.push_back(PacketFieldDef("EXT", xkv::ftDataSet, 0, false, xkv::VarArrayOf({PacketFieldDef("EK", xkv::ftString, 4)})));
  return xkv::VarArrayOf(defs);
}

// Rows (ID, NAME, QTY): M1 "c" 1.5, M2 "a" 3, M3 "b" 4.5, ... names and quantities cycling.
inline Variant SingleRows(int count) {
  std::vector<Variant> rows;
  const char* names[] = {"c", "a", "b"};
  for (int i = 1; i <= count; ++i) {
    const AnsiString number = xkv::IntToStr(i);
    rows.push_back(xkv::VarArrayOf({"M" + number, names[(i - 1) % 3], double((i - 1) % 3 + 1) * 1.5, "DEMO", "U0",
                                    "G0", "20240101", "", "", 0.0, xkv::VarArrayOf({}),
                                    xkv::VarArrayOf({xkv::VarArrayOf({"E1"}), xkv::VarArrayOf({"E2"})})}));
  }
  return xkv::VarArrayOf(rows);
}

// Colour rows [ID, edNAME]: the colour text of edNAME for every master.
inline Variant ColorRows(int count) {
  std::vector<Variant> rows;
  for (int i = 1; i <= count; ++i) {
    const AnsiString number = xkv::IntToStr(i);
    const AnsiString colour = xkv::IntToStr(i * 100);
    rows.push_back(xkv::VarArrayOf({"M" + number, "bkcolor=" + colour}));
  }
  return xkv::VarArrayOf(rows);
}

// A concrete program's single data module: persistent fields ID, NAME, QTY, a calculated CALC, the
// system columns, the lines (cdsBody1) and the header extension (cdsHeadExt); its master from
// provider pvdSingle.
class TSingleModule : public vorn::TdmSingle {
public:
  explicit TSingleModule(xkv::TComponent* owner) : vorn::TdmSingle(owner) {
    cdsMain->SetProviderName("pvdSingle");
    AddField<xkv::TStringField>("ID", 4);
    AddField<xkv::TStringField>("NAME", 20);
    AddField<xkv::TFloatField>("QTY", 0);
    AddField<xkv::TStringField>("CALC", 10)->SetFieldKind(xkv::fkCalculated);
    AddSystemFields(this, cdsMain);
    cdsBody1 = Nested("cdsBody1", AddField<xkv::TDataSetField>("LINES", 0));
    cdsHeadExt = Nested("cdsHeadExt", AddField<xkv::TDataSetField>("EXT", 0));
  }
  template <class F>
  F* AddField(const char* name, int size) {
    return AddPersistentField<F>(this, cdsMain, name, size);
  }
  xkv::TClientDataSet* Nested(const char* name, xkv::TDataSetField* field) {
    auto* dataSet = new xkv::TClientDataSet(this);
    dataSet->SetName(name);
    dataSet->SetDataSetField(field);
    return dataSet;
  }
  xkv::TClientDataSet* cdsBody1 = nullptr;
  xkv::TClientDataSet* cdsHeadExt = nullptr;
};

// The fake server with the single table as pvdSingle, its colours as pvdColor, the record count and
// the base-data limits.
class TSingleServer : public TFakeAppServer {
public:
  explicit TSingleServer(int rows) : TFakeAppServer(0, 0) {
    auto single = std::make_unique<xkv::TMemoryProvider>(SingleDefs(), SingleRows(rows));
    Single = single.get();
    AddProvider("pvdSingle", std::move(single));
    AddProvider("pvdColor", std::make_unique<xkv::TMemoryProvider>(
                                xkv::VarArrayOf({xkv::PacketFieldDef("ID", xkv::ftString, 4),
                                                 xkv::PacketFieldDef("edNAME", xkv::ftString, 40)}),
                                ColorRows(rows)));
    Method("GetRecCount", [rows](VariantArgs&) { return Variant(rows); });
    Method("GetBaseLimitedRecs", [this](VariantArgs& a) {
      LimitAreas.push_back(a[0].ToStr());
      return Limits;
    });
  }
  xkv::TMemoryProvider* Single = nullptr;
  Variant Limits;
  std::vector<AnsiString> LimitAreas;
};

}  // namespace fakes
