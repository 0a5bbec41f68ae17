// One client's conversation with the application server: who connected (ConnectParams), the server
// parameters of that program and user, the program's tables, the user's rights, and the settings
// that the next query and save use. Every provider and method of a server object shares it.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "suite/appserver/Rights.h"
#include "suite/appserver/ServerSettings.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/appserver/TableInfo.h"

namespace suite::appserver {

// Answers of Connect.
enum TConnectResult : int {
  crAccepted = 0,
  crUnknownProgram = 1,
  crUnknownUser = 2,
  crUserLocked = 3,
  crWrongCompany = 4,
  crWrongDatabase = 5,
  crMalformed = 6,
};

// Name=value parameters; names compare without letter case.
class TServerParams {
public:
  void Set(const AnsiString& name, const AnsiString& value, bool sent);
  AnsiString Get(const AnsiString& name) const;   // '' when missing
  // The lines SvrData answers: every sent parameter as name=value, lines separated by CR LF.
  AnsiString Text() const;

private:
  struct Param {
    AnsiString Name;
    AnsiString Value;
    bool Sent;
  };
  std::vector<Param> params_;
};

// The program's master and detail tables, keys and select texts (server parameters M11_ and D11_),
// and, for a program whose documents are confirmed, its status columns (server parameters
// STATUS_FIELD and BODY_STATUS_FIELD: "N" or '' not confirmed, "Y" confirmed, "V" void, "U"
// confirmation withdrawn; CONFIRM_DATE_FIELD and CONFIRMER_FIELD of the master), and, for a program
// whose documents are sent for sign-off, the master's sign-off state (SIGNOFF_FIELD).
struct TProgramTables {
  AnsiString MasterTable, MasterSelect;
  std::vector<AnsiString> MasterKeys;
  AnsiString DetailTable, DetailSelect;
  std::vector<AnsiString> DetailKeys;
  AnsiString StatusField, BodyStatusField, ConfirmDateField, ConfirmerField, SignOffField;
  bool HasDetail() const { return !DetailTable.empty(); }
};

class TSession {
public:
  // Opens the database file for writing; raises EDatabaseError when it cannot.
  explicit TSession(const AnsiString& databaseFile, TServerSettings settings = {});

  const TServerSettings& Settings() const { return settings_; }
  TSqlDatabase& Writer() { return *writer_; }
  // A new read-only connection to the same file; its temporary files hold at most the settings'
  // QueryTempMB.
  std::unique_ptr<TSqlDatabase> OpenReader() const;

  // Checks ConnectParams [program, user, company, database, connect flag, program flag] and, when
  // they are accepted, loads the parameters, tables and rights. A refusal leaves nothing loaded.
  TConnectResult Connect(const Variant& connectParams);
  // Connect for a server of the installation that acts for the user its caller names: the
  // company's own database name completes the parameters.
  TConnectResult ConnectUser(const AnsiString& program, const AnsiString& user, const AnsiString& company);
  bool Accepted() const { return accepted_; }
  // Raises EOleException unless a Connect was accepted.
  void RequireAccepted() const;

  const AnsiString& UserId() const { return user_; }
  const AnsiString& UserGroup() const { return group_; }
  const AnsiString& CompanyId() const { return company_; }
  const AnsiString& ProgramId() const { return program_; }
  const std::set<AnsiString>& Groups() const { return groups_; }
  const TServerParams& Params() const { return params_; }
  const TServerRights& Rights() const { return rights_; }
  const TProgramTables& Tables() const;
  // The tables client texts of this program may read: those its select texts read, and READ_TABLES.
  const std::set<AnsiString>& ReadableTables() const { return readable_; }
  // Column information of a table, read once.
  const TTableInfo& Table(const AnsiString& name);

  // SetTopRow: row limit of the master queries (0: none). SetIsSeq: the server numbers the next
  // saved new documents. SEQNO: the key the last saved new document got.
  int TopRow = 0;
  bool IsSeq = false;
  AnsiString SeqNo;

private:
  TConnectResult CheckIdentity(const Variant& params);
  void LoadParams();
  void LoadTables();
  void LoadStatusFields();

  AnsiString file_;
  TServerSettings settings_;
  std::unique_ptr<TSqlDatabase> writer_;
  bool accepted_ = false;
  AnsiString user_, group_, company_, program_;
  std::set<AnsiString> groups_;
  TServerParams params_;
  TServerRights rights_;
  TProgramTables tables_;
  std::set<AnsiString> readable_;
  std::deque<TTableInfo> tableInfos_;
};

// A comma-separated list, each entry trimmed; empty entries dropped.
std::vector<AnsiString> SplitList(const AnsiString& text);

}  // namespace suite::appserver
