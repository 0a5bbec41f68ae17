// A document form derived from TfrmBase over a base data module, started from the host's parameters
// against a fake host and a fake application server (registered as the in-process server) whose
// master provider honours the empty condition "1=2" and can refuse changes.
#pragma once

#include <map>
#include <memory>

#include "framework/data/HostFakes.h"
#include "framework/data/TestModule.h"
#include "framework/forms/BaseCF.h"
#include "framework/services/Installation.h"
#include "platform/com/ComObj.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/ui/Application.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/Dialogs.h"

namespace formtest {

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

// Masters [ID, NAME, system columns, LINES] made by creators of groups.
struct DocRow {
  const char* Id;
  const char* Creator;
  const char* Group;
};

// The master provider: every row, or none for the condition "1=2".
class TDocProvider : public xkv::TMemoryProvider {
public:
  using TMemoryProvider::TMemoryProvider;
  Variant DataRequest(const Variant& data) override {
    Where = xkv::WideToAnsi(data[0].AsWideString(), 936);
    Order = data[1].ToStr();
    return TMemoryProvider::DataRequest(data);
  }
  Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText, Variant& params,
                     Variant& ownerData) override {
    Variant rows = TMemoryProvider::GetRecords(count, recsOut, options, commandText, params, ownerData);
    if (Where != "1=2") return rows;
    recsOut = 0;
    return TMemoryProvider::GetRecords(0, recsOut, options, commandText, params, ownerData);
  }
  AnsiString Where, Order;
};

class TDocServer : public fakes::TFakeAppServer {
public:
  explicit TDocServer(const std::vector<DocRow>& rows) {
    std::vector<Variant> packet;
    for (const DocRow& r : rows)
      packet.push_back(VarArrayOf({r.Id, AnsiString("Name ") + r.Id, "DEMO", r.Creator, r.Group, "20240101", "", "", 1.0,
                                   VarArrayOf({})}));
    auto main = std::make_unique<TDocProvider>(fakes::MasterDefs(), VarArrayOf(packet));
    Docs = main.get();
    AddProvider("pvdMain", std::move(main));
    Method("GetRecCount", [this](xkv::VariantArgs&) { return Variant(static_cast<int>(Docs->Rows().HighBound(1) + 1)); });
    Method("GetFormat", [this](xkv::VariantArgs&) { return Variant(Format); });
  }
  // The IDs of the rows the server keeps.
  std::vector<AnsiString> Ids() const {
    std::vector<AnsiString> ids;
    Variant rows = Docs->Rows();
    for (int i = 0; i <= rows.HighBound(1); ++i) ids.push_back(rows[i][0].ToStr());
    return ids;
  }
  TDocProvider* Docs = nullptr;
  AnsiString Format;
};

class TDocModule : public vorn::TdmBase {
  XKV_CLASS(TDocModule, vorn::TdmBase)
public:
  explicit TDocModule(xkv::TComponent* owner) : vorn::TdmBase(owner) { cdsMain->SetProviderName("pvdMain"); }
};

// The form saves by posting and applying; a refused save leaves it editing with LastSaveFailed.
class TfrmDoc : public vorn::TfrmBase {
  XKV_CLASS(TfrmDoc, vorn::TfrmBase)
public:
  explicit TfrmDoc(xkv::TComponent* owner) : vorn::TfrmBase(owner) {
    SetModuleFileName("/opt/host/VORN74C.so");
    Module = new TDocModule(this);
    DataModule = Module;
    edID = Edit("edID", "ID");
    edName = Edit("edName", "NAME");
    edCreator = Edit("edCreator", "CREATOR");
    FieldGroupA = "cdsMain:NAME";
    FieldGroupB = "cdsMain:ID";
    Sys024FieldsA = "cdsMain:CREATOR";
    Sys024FieldsB = "cdsNone:NAME;cdsMain:ID";
  }
  bool DoSave() override {
    ++Saves;
    bool saved = false;
    try {
      saved = Module->ApplyDataSet(Module->cdsMain);
    } catch (const xkv::EAbort&) {
      // A required field was left blank; the user was told.
    }
    if (!saved) {
      LastSaveFailed = true;
      return false;
    }
    SetEditState(vorn::esBrowse);
    return true;
  }
  AnsiString Id() const { return Module->cdsMain->FieldByName("ID")->AsString(); }
  TDocModule* Module;
  xkv::TDBEdit* edID;
  xkv::TDBEdit* edName;
  xkv::TDBEdit* edCreator;
  int Saves = 0;

private:
  xkv::TDBEdit* Edit(const AnsiString& name, const AnsiString& field) {
    auto* edit = xkv::New<xkv::TDBEdit>(this);
    edit->SetName(name);
    edit->SetParent(this);
    edit->SetDataSource(Module->dsMain);
    edit->SetDataField(field);
    return edit;
  }
};

// Full rights, decided per document.
constexpr const char* kAllRights = "X,Y,Y,XYYYYYYYYYYY,YYYYYYY,YYYYYYY";

class DocFormTest : public Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    xkv::DialogService().Reset();
    WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n");
    host.Counter->On("GetSysInfo", [this](xkv::VariantArgs&) {
      if (SysInfo.empty()) return Variant();
      Variant info = xkv::VarArrayCreate({{0, 1}, {0, static_cast<int>(SysInfo.size()) - 1}});
      int i = 0;
      for (const auto& [name, value] : SysInfo) {
        info.At({0, i}) = name;
        info.At({1, i++}) = value;
      }
      return info;
    });
    host.Counter->On("GETCOUNTER", [this](xkv::VariantArgs& a) {
      if (CounterFails) throw xkv::EOleException("counter failed");
      return a[0].ToStr() == "GetUserDefine" ? Variant(UserDefine[a[1][3].ToStr()]) : Variant();
    });
    xkv::RegisterComServer("COPNV01S.Class1", [this] { return xkv::DispatchPtr(server); });
    xkv::RegisterComServer("PickwinS.Class1", [] { return std::make_shared<fakes::FakeObject>(); });
  }
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::Application()->ClearModalDrivers();
    xkv::RegisterComServer("COPNV01S.Class1", nullptr);
    xkv::RegisterComServer("PickwinS.Class1", nullptr);
    xkv::DialogService().Reset();
    Installation::TearDown();
  }
  // Starts the form of user U01 (group G01, also member of G02) with the rights text, the documents
  // and every command the host allows.
  TfrmDoc* Start(const AnsiString& power = kAllRights,
                 const std::vector<DocRow>& rows = {{"D1", "U01", "G01"}, {"D2", "U02", "G02"}, {"D3", "U03", "G09"}},
                 const AnsiString& user = "U01") {
    server = std::make_shared<TDocServer>(rows);
    server->Params = "MAX_RECORD=40\r\nUSER_GROUP=G01\r\nGROUP_LIST='G01','G02'\r\nPOWER_DATA=" + power +
                     "\r\nEX_POWER=" + ExPower + "\r\nM11_TABLE=DOCS\r\nM11_KEY=ID\r\n";
    form = xkv::New<TfrmDoc>(nullptr);
    form->Brokers->Manager = host.ManagerV();
    form->StartFromHost(VarArrayOf({user, "DEMO", "DEMO", 0, VarArrayOf({})}));
    return form;
  }
  // The message boxes shown so far, as "type code: text -> answer"; cleared.
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text) + " -> " + xkv::TDialogService::ButtonName(r.Result));
    xkv::DialogService().ClearRecords();
    return out;
  }
  static void Answer(const char* button) { xkv::DialogService().QueueAnswer(AnsiString(button)); }

  fakes::FakeHost host;
  std::shared_ptr<TDocServer> server;
  TfrmDoc* form = nullptr;
  AnsiString ExPower;
  std::map<AnsiString, AnsiString> UserDefine;  // GetUserDefine's XML by section
  bool CounterFails = false;
  std::map<AnsiString, AnsiString> SysInfo;     // the host's system parameters
};

}  // namespace formtest
