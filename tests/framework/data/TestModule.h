// A data module derived from TdmRadical with a master data set cdsMain (provider pvdMain, its lines
// nested as cdsBody1), owned by the fake document form, with the broker of a fake host; and a fake
// application server object serving masters and lines that carry the system columns.
#pragma once

#include <memory>

#include "HostFakes.h"
#include "framework/data/dmRadical.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/MemoryProvider.h"

namespace fakes {

class TTestModule : public vorn::TdmRadical {
public:
  explicit TTestModule(xkv::TComponent* owner) : vorn::TdmRadical(owner) {
    cdsMain = new xkv::TClientDataSet(this);
    cdsMain->SetName("cdsMain");
    cdsMain->SetProviderName("pvdMain");
    cdsMain->SetRemoteServer(MIDAS);
    cdsBody1 = new xkv::TClientDataSet(this);
    cdsBody1->SetName("cdsBody1");
  }
  bool IsLocalServer() override { return true; }
  bool OpenData() override {
    ++OpenDataCalls;
    return true;
  }
  // Stamps on new records and edits, as the document data modules do.
  void Stamp(xkv::TDataSet* ds) { StampAuditFields(ds); }
  void BindStamps(xkv::TDataSet* ds) {
    ds->OnNewRecord = xkv::Bind(this, &TTestModule::Stamp);
    ds->AfterEdit = xkv::Bind(this, &TTestModule::Stamp);
  }
  void OpenLines() {
    cdsBody1->SetDataSetField(static_cast<xkv::TDataSetField*>(cdsMain->FieldByName("LINES")));
    cdsBody1->Open();
  }

  xkv::TClientDataSet* cdsMain = nullptr;
  xkv::TClientDataSet* cdsBody1 = nullptr;
  int OpenDataCalls = 0;
};

// A persistent field of a module's data set, named as the designer names it (data set name + field).
template <class F>
F* AddPersistentField(xkv::TComponent* module, xkv::TDataSet* dataSet, const char* name, int size = 0) {
  auto* field = new F(module);
  field->SetName(dataSet->Name() + AnsiString(name));
  field->SetFieldName(name);
  if (size > 0) field->SetSize(size);
  field->SetDataSet(dataSet);
  return field;
}

// The persistent system columns of a document data set.
inline void AddSystemFields(xkv::TComponent* module, xkv::TDataSet* dataSet) {
  for (const char* name : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE"})
    AddPersistentField<xkv::TStringField>(module, dataSet, name, 17);
  AddPersistentField<xkv::TFloatField>(module, dataSet, "FLAG");
}

inline Variant SystemColumnDefs() {
  using xkv::PacketFieldDef;
  return xkv::VarArrayOf({PacketFieldDef("COMPANY", xkv::ftString, 10), PacketFieldDef("CREATOR", xkv::ftString, 10),
                          PacketFieldDef("USR_GROUP", xkv::ftString, 10),
                          PacketFieldDef("CREATE_DATE", xkv::ftString, 17),
                          PacketFieldDef("MODIFIER", xkv::ftString, 10), PacketFieldDef("MODI_DATE", xkv::ftString, 17),
                          PacketFieldDef("FLAG", xkv::ftFloat)});
}

inline Variant WithSystemColumns(std::vector<Variant> defs) {
  Variant system = SystemColumnDefs();
  for (int i = 0; i <= system.HighBound(1); ++i) defs.push_back(system[i]);
  return xkv::VarArrayOf(defs);
}

// Masters [ID, NAME, system columns, LINES]; lines [LNO, ITEM, system columns]. FLAG starts at flag.
inline Variant MasterDefs() {
  using xkv::PacketFieldDef;
  Variant lines = WithSystemColumns({PacketFieldDef("LNO", xkv::ftString, 4, true), PacketFieldDef("ITEM", xkv::ftString, 10)});
  std::vector<Variant> defs = {PacketFieldDef("ID", xkv::ftString, 4, true), PacketFieldDef("NAME", xkv::ftString, 20)};
  Variant withSystem = WithSystemColumns(defs);
  std::vector<Variant> all;
  for (int i = 0; i <= withSystem.HighBound(1); ++i) all.push_back(withSystem[i]);
  all.push_back(PacketFieldDef("LINES", xkv::ftDataSet, 0, false, lines));
  return xkv::VarArrayOf(all);
}

inline Variant MasterRows(int masters, int lines, double flag) {
  std::vector<Variant> rows;
  for (int m = 1; m <= masters; ++m) {
    std::vector<Variant> detail;
    for (int l = 1; l <= lines; ++l) {
      const AnsiString line = xkv::IntToStr(l);
      detail.push_back(xkv::VarArrayOf({"000" + line, "I" + line, "DEMO", "U0", "G0", "20240101", "", "", flag}));
    }
    const AnsiString master = xkv::IntToStr(m);
    rows.push_back(xkv::VarArrayOf({"M" + master, "Name" + master, "DEMO", "U0", "G0", "20240101", "", "", flag,
                                    xkv::VarArrayOf(detail)}));
  }
  return xkv::VarArrayOf(rows);
}

inline Variant SchemeDefs() {
  using xkv::PacketFieldDef;
  return xkv::VarArrayOf({PacketFieldDef("NCONDITION", xkv::ftString, 20), PacketFieldDef("CREATOR", xkv::ftString, 10),
                          PacketFieldDef("PROGRAMME", xkv::ftString, 10), PacketFieldDef("VCONDITION", xkv::ftMemo)});
}

// COPNV01S.Class1 as the module sees it: Connect, SvrData, Whatis and the two providers.
class TFakeAppServer : public xkv::TProviderServer {
public:
  TFakeAppServer(int masters = 2, int lines = 2, double flag = 0) {
    auto main = std::make_unique<xkv::TMemoryProvider>(MasterDefs(), MasterRows(masters, lines, flag));
    Main = main.get();
    AddProvider("pvdMain", std::move(main));
    AddProvider("pvdConSave", std::make_unique<xkv::TMemoryProvider>(SchemeDefs(), xkv::VarArrayOf({})));
    Method("Connect", [this](VariantArgs& a) {
      ConnectParams = a[0];
      return Variant(ConnectAnswer);
    });
    Method("SvrData", [this](VariantArgs&) { return Variant(Params); });
    Method("Whatis", [this](VariantArgs& a) -> Variant {
      if (TodayFails) throw xkv::EOleException("Whatis failed");
      return a[0].ToStr() == "TODAY" ? Variant(Today) : Variant();
    });
  }
  xkv::TMemoryProvider* Main = nullptr;
  Variant ConnectParams;
  int ConnectAnswer = 0;
  AnsiString Params = "MAX_RECORD=40\r\nUSER_GROUP=G01\r\nBaseLimited=N\r\n";
  AnsiString Today = "20240315101112123";
  bool TodayFails = false;
};

}  // namespace fakes
