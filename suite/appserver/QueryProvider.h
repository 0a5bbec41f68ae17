// Base of the providers that read a program's documents by a client condition: the master rows of
// one SELECT, each with its detail rows as a nested data-set field.
//
// Before opening, the client hands a data request [WHERE, ORDER]. Both texts are checked to stay
// inside the provider's own SELECT (SqlGuard's clause checks), placed into it, rewritten for SQLite
// and prepared on the provider's own read-only connection, whose authorizer lets it read only the
// program's tables. The master rows are read on demand, packet by packet, from one open cursor;
// the detail rows of each master row are read by its key. Rows of tables with a COMPANY column are
// only the connected company's. Rows are written straight into the packet
// in the encoded form (PacketRows.h). Every call stops when it runs longer than the settings'
// QuerySeconds, and a cursor that would deliver more than QueryRows master rows fails instead of
// delivering them.
#pragma once

#include <memory>

#include "platform/db/PacketRows.h"
#include "suite/appserver/Session.h"
#include "suite/appserver/SqlGuard.h"

namespace suite::appserver {

class TQueryProvider : public xkv::TProviderBase {
public:
  explicit TQueryProvider(TSession& session) : session_(session) {}

  Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText, Variant& params,
                     Variant& ownerData) override;
  Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                       const AnsiString& applyId) override;
  // [WHERE, ORDER] (either may be missing; Empty clears both). Raises EDatabaseError for a text that
  // would leave the SELECT or that the guard refuses; the former condition then stays.
  Variant DataRequest(const Variant& data) override;

  // The number of master rows the current condition selects (with the row limit).
  int RecordCount();

protected:
  TSession& Session() { return session_; }
  // The SELECT texts of the master and detail rows, before the condition is placed.
  virtual AnsiString MasterSelect() = 0;
  virtual AnsiString DetailSelect() = 0;   // '' when the provider has no detail
  virtual AnsiString NestedName() const = 0;

private:
  struct Query {
    TSqlStatement Master;
    TSqlStatement Detail;
    std::vector<TPacketField> MasterFields;
    std::vector<TPacketField> DetailFields;
    std::vector<int> LinkColumns;   // master columns of the key that selects the detail rows
    bool Pending = false;           // Master stands on a row not yet sent
    int Delivered = 0;              // master rows sent so far
    std::vector<Variant> Values;    // the values of the row being written (kept from row to row)
  };

  TSqlDatabase& Reader();
  // Keeps the rows of a table with a COMPANY column to the connected company ('' for another table).
  AnsiString CompanyCondition(const AnsiString& table);
  AnsiString ComposeMaster(const AnsiString& where, const AnsiString& order, bool withOrder);
  AnsiString ComposeDetail();
  Query Prepare(const AnsiString& where, const AnsiString& order);
  static void WriteValues(const TSqlStatement& st, const std::vector<TPacketField>& fields, Query& q,
                          xkv::TPacketRowsWriter& rows);
  void WriteRow(Query& q, xkv::TPacketRowsWriter& rows);
  void WriteDetailRows(Query& q, xkv::TPacketRowsWriter& rows);

  TSession& session_;
  std::unique_ptr<TSqlDatabase> reader_;
  std::unique_ptr<TSqlGuard> guard_;
  AnsiString where_, order_;
  std::unique_ptr<Query> cursor_;
};

// The position after the SELECT list of a select text: the first FROM outside parentheses.
// Raises EDatabaseError when there is none.
size_t FromClausePosition(const AnsiString& select);

}  // namespace suite::appserver
