// Test support for forms over a demo installation: the forms a test made are freed before its servers
// go, the attachment server can join them, the demo database is read and written directly, and the
// message boxes shown are taken.
#pragma once

#include <vector>

#include "platform/com/ComObj.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "suite/servers/annex/Annex.h"
#include "tests/suite/host/DemoInstallation.h"
#include "tests/support/ModalDriver.h"

namespace hosttest {

class DemoFormTest : public DemoServerTest {
protected:
  void TearDown() override {
    xkv::Application()->ClearModalDrivers();
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::RegisterComServer(suite::annex::kAnnexProgId, nullptr);
    DemoServerTest::TearDown();
  }
  // Each modal loop of the class runs the next step when it has nothing else to do.
  template <class Form>
  void DriveWith(std::vector<std::function<void(Form*)>> list) {
    testsupport::DriveWith<Form>(std::move(list));
  }
  // The attachment server over the test's installation.
  void RegisterAnnex() {
    const AnsiString db = database, server = folder / "server/";
    xkv::RegisterComServer(suite::annex::kAnnexProgId, [db, server] {
      return xkv::DispatchPtr(std::make_shared<suite::annex::TAnnex>(db, server));
    });
  }
  // The first column of every row of the query.
  std::vector<AnsiString> Rows(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    std::vector<AnsiString> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    return rows;
  }
  // The first column of the first row, "<no row>" without one.
  AnsiString Query(const AnsiString& sql) {
    const std::vector<AnsiString> rows = Rows(sql);
    return rows.empty() ? AnsiString("<no row>") : rows.front();
  }
  void Execute(const AnsiString& sql) {
    suite::appserver::TSqlDatabase(database, suite::appserver::TSqlDatabase::dmReadWrite).Execute(sql);
  }
  // The texts of the message boxes shown so far; cleared.
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }
  // A host's Manager printer that keeps what the host does in Host.
  suite::THostPrinter HostPrinter() {
    return [this](const AnsiString& line) { Host.push_back(line); };
  }
  // The programs the host was asked to run ("run PROGRAM CONDITION") since the last call.
  std::vector<AnsiString> Runs() {
    std::vector<AnsiString> runs;
    for (const AnsiString& line : Host)
      if (line.rfind("run ", 0) == 0) runs.push_back(line);
    Host.clear();
    return runs;
  }
  // The centre of the grid cell of the field in the current record's row.
  static std::pair<int, int> CellOf(const xkv::TwwDBGrid* grid, const char* field) {
    for (int i = 0; i < grid->FieldCount(); ++i)
      if (grid->Fields(i) && grid->Fields(i)->FieldName() == field) {
        const xkv::TRect r = grid->CellRect(i + grid->IndicatorOffset(), grid->ActiveRow());
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      }
    ADD_FAILURE() << field << " is no grid column";
    return {-1, -1};
  }
  // The form was freed or hidden.
  static bool IsClosed(const xkv::TCustomForm* form) {
    for (int i = 0; i < xkv::Screen()->FormCount(); ++i)
      if (xkv::Screen()->Forms(i) == form) return !form->Visible();
    return true;
  }

  std::vector<AnsiString> Host;  // what the host's Manager did
};

}  // namespace hosttest
