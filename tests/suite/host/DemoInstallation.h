// A demo installation in a test folder: the company database made by the demo scripts, the client
// settings naming the application server, and the registry file pointing at both.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

namespace hosttest {

using xkv::AnsiString;

// Writes the installation into the folder and answers the database file (folder/server/DEMO.db).
inline AnsiString WriteDemoInstallation(const testsupport::TempFolder& folder, const AnsiString& address, int port) {
  AnsiString database = folder / "server/DEMO.db";
  xkv::ForceDirectories(folder / "server/");
  {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    for (const char* script : {"schema.sql", "seed.sql", "lookups.sql"})
      db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/" + script);
  }
  folder.Write("client/OrkestelC.ini",
               "[Server Information]\r\nComputerName=" + address + "\r\nServerPort=" + xkv::IntToStr(port) + "\r\n");
  folder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\nClientPath=" + folder / "client/" +
                                   "\n\n[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nDatabase=" + database + "\n");
  return database;
}

}  // namespace hosttest
