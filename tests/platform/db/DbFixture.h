// A small master-detail fixture: a server object with the in-memory provider "pvdMain" over masters
// (ID, NAME, FLAG and the nested LINES of LNO, ITEM, QTY), a connection and two client data sets,
// the detail on the master's LINES field. Events are recorded by name in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/MemoryProvider.h"
#include "platform/rtl/SysUtils.h"

namespace xkv::dbtest {

inline Variant LineFields() {
  return VarArrayOf({PacketFieldDef("LNO", ftString, 4, true), PacketFieldDef("ITEM", ftString, 10),
                     PacketFieldDef("QTY", ftFloat)});
}

inline Variant MasterFields() {
  return VarArrayOf({PacketFieldDef("ID", ftInteger, 0, true), PacketFieldDef("NAME", ftString, 10),
                     PacketFieldDef("FLAG", ftInteger), PacketFieldDef("LINES", ftDataSet, 0, false, LineFields())});
}

// Master m (1-based) is [m, "M<m>", 0, lines]; line l of master m is ["000<l>", "I<m>-<l>", m * 10 + l].
inline Variant MasterRows(int masters, int lines) {
  std::vector<Variant> rows;
  for (int m = 1; m <= masters; ++m) {
    std::vector<Variant> detail;
    const AnsiString master = IntToStr(m);
    for (int l = 1; l <= lines; ++l) {
      const AnsiString line = IntToStr(l);
      detail.push_back(VarArrayOf({"000" + line, "I" + master + "-" + line, m * 10.0 + l}));
    }
    rows.push_back(VarArrayOf({m, "M" + master, 0, VarArrayOf(detail)}));
  }
  return VarArrayOf(rows);
}

struct DbFixture {
  explicit DbFixture(int masters = 3, int lines = 2) {
    auto p = std::make_unique<TMemoryProvider>(MasterFields(), MasterRows(masters, lines));
    provider = p.get();
    server->AddProvider("pvdMain", std::move(p));
    owner = New<TComponent>(nullptr);
    connection = New<TCustomRemoteServer>(owner);
    connection->SetName("MIDAS");
    connection->SetAppServer(Variant(DispatchPtr(server)));
    master = New<TClientDataSet>(owner);
    master->SetName("cdsMain");
    master->SetRemoteServer(connection);
    master->SetProviderName("pvdMain");
    detail = New<TClientDataSet>(owner);
    detail->SetName("cdsBody1");
  }
  ~DbFixture() { owner->Free(); }

  // Opens the master and the detail on its LINES field.
  void OpenBoth() {
    master->Open();
    detail->SetDataSetField(static_cast<TDataSetField*>(master->FieldByName("LINES")));
    detail->Open();
  }
  // The values of one field over the rows, in the data set's order (the cursor ends at the last row).
  static std::vector<AnsiString> Column(TDataSet* ds, const AnsiString& field) {
    std::vector<AnsiString> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName(field)->AsString());
    return out;
  }

  std::shared_ptr<TProviderServer> server = std::make_shared<TProviderServer>();
  TMemoryProvider* provider = nullptr;
  TComponent* owner = nullptr;
  TCustomRemoteServer* connection = nullptr;
  TClientDataSet* master = nullptr;
  TClientDataSet* detail = nullptr;
};

// Records events by name: bind the handlers it publishes to a data set's events.
class EventLog {
public:
  void Attach(TDataSet* ds) {
    for (const char* name : {"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert",
                             "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel",
                             "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll", "OnNewRecord"}) {
      handlers_.push_back(std::make_unique<Handler>(this, AnsiString(name)));
      ds->ClassType()->FindProperty(name)->SetMethod(ds, TEvent<TDataSet*>(handlers_.back().get(), &Handler::Call).Method());
    }
  }
  std::vector<AnsiString> Take() { return std::exchange(events_, {}); }
  std::vector<AnsiString> events_;

private:
  struct Handler {
    Handler(EventLog* log, AnsiString name) : Log(log), Name(std::move(name)) {}
    void Call(TDataSet* ds) { Log->events_.push_back(ds->Name() + "." + Name); }
    EventLog* Log;
    AnsiString Name;
  };
  std::vector<std::unique_ptr<Handler>> handlers_;
};

}  // namespace xkv::dbtest
