// COPNV01S.Class1: the suite's application server object over one SQLite database file.
//
// Providers (the AS_ methods of platform/db/Provider.h): "pvdMain", "pvdColor", "pvdConSave".
// Methods, called late-bound (arguments by reference):
//   Connect(var ConnectParams [program, user, company, database, flag, flag]): Integer, 0 accepted;
//       else a TConnectResult code. Until a Connect is accepted the object serves no data: SvrData
//       answers '', GetRecCount 0, the providers empty packets, and every other call raises.
//   SvrData: the server parameters as name=value lines (CR LF between lines).
//   Whatis / WhatIs(name): "TODAY" the server time "YYYYMMDDhhnnsszzz"; "SQLTYPE" the SQL type of
//       the rewriter (0); "SEQNO" the key the last saved new document got.
//   SetIsSeq(Boolean), SetTopRow(Integer): numbering of saved new documents; row limit of the
//       master queries (0 none).
//   GetRecCount: Integer, the rows of pvdMain's current query.
//   GetBaseLimitedRecs(var area, var key condition, row count): [n, keys] or Null (BaseLimits.h).
//   GetBaseLimitedValues(area): [[column, [values]], ...] or Null (BaseLimits.h).
//   GetFormat(company, program): the screen-format document as wide text, '' when there is none.
//   LoadTable([user, program]); InsertConTable([...]): error text; DeleteConTable([...]): error
//       text; ChangeConName(var [old, user, program], var [new, user, program]): error text.
#pragma once

#include "platform/db/Provider.h"
#include "suite/appserver/Session.h"

namespace suite::appserver {

class TDocumentProvider;
class TSchemeProvider;

constexpr const char* kAppServerProgId = "COPNV01S.Class1";

class TAppServer : public xkv::TProviderServer {
public:
  // Opens the database file; raises EDatabaseError when it cannot. The settings' query limits and
  // apply-id lifetime hold for this object.
  explicit TAppServer(const AnsiString& databaseFile, TServerSettings settings = {});

private:
  // Fresh providers: every Connect starts them anew for the connected program.
  void MakeProviders();

  TSession session_;
  TDocumentProvider* main_ = nullptr;
  TSchemeProvider* schemes_ = nullptr;
};

// A file or folder an automation server of the installation is registered with: the value of the
// registry key HKEY_CLASSES_ROOT\<progId> (a relative name is taken from the registry file's
// folder). Raises EOleSysError when it is not set.
AnsiString RegisteredPath(const AnsiString& progId, const AnsiString& value);
// The database of an in-process server (by default the application server's): its value "Database".
AnsiString RegisteredDatabase(const AnsiString& progId = kAppServerProgId);

// Registers COPNV01S.Class1 as a built-in automation server; with an empty file name each object
// opens RegisteredDatabase().
void RegisterAppServer(const AnsiString& databaseFile = {});

}  // namespace suite::appserver
