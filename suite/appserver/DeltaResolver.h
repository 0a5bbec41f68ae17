// Applies a document provider's delta to the program's master and detail tables.
//
// All changes of one ApplyUpdates run in one transaction; each change (with its nested detail
// changes) runs under its own savepoint, so a refused change is undone whole and reported while its
// siblings go on. When more changes fail than the client allows (MaxErrors >= 0), the whole
// transaction is rolled back.
//
// Rows are found by their key as it was read. FLAG is the row version: a modify or delete of a row
// of a table with a FLAG column must carry the FLAG that was read, a modify must advance it to
// (old + 1) mod 1000, and one whose stored FLAG differs from the FLAG that was read is refused
// (another client saved the row since), as is one whose row is gone. As FLAG wraps after 1000
// saves, a change is refused too when the row's stored modification stamp (MODI_DATE) differs from
// the one that was read. Rights are checked again here: add for new documents, modify or
// delete of the stored document by its CREATOR and USR_GROUP; a change of detail lines counts as a
// modify of its document. For a program with a status column, a new document is not confirmed, a
// saved change of the status is only a void or un-void (with the void right; one that changes
// nothing else needs no modify right), a stored confirmed or void document is neither changed nor
// deleted (but un-voided), and lines take the status of their document (new lines that bring none
// get it); confirm and unconfirm, with the confirm date and confirmer, are the transaction
// server's, and the sign-off state is the sign-off flow's. A change the rights refuse rolls back the whole apply,
// whatever MaxErrors allows. New rows get COMPANY, CREATOR and USR_GROUP of the session, changed rows
// its MODIFIER; a delta that changes COMPANY, CREATOR or USR_GROUP is refused. A document is deleted
// whole or not at all: a refused line refuses it, and the error names that line. Detail rows take the
// key of their master. With SetIsSeq on, a new master gets the next number in its last key field.
// With base-data limits on, rows of an area's table must hold values the user may use, and a
// document with a stored line the user may not use is neither changed nor deleted (BaseLimits.h).
// Only columns of the tables are written (names from the table's schema, values bound); a text
// longer than its column is refused.
#pragma once

#include <map>

#include "suite/appserver/BaseLimits.h"
#include "suite/appserver/Session.h"

namespace suite::appserver {

// Codes of the errors of a refused change.
enum TUpdateErrorCode : int {
  ueChanged = 1,      // FLAG differs: saved by another client
  ueMissing = 2,      // the row is gone
  ueNoRight = 3,      // the user may not make this change
  ueInvalid = 4,      // a value or field the server does not accept
  ueDatabase = 5,     // the database refused it (a duplicate key, for example)
};

// Values to write, by column, in the order they were set.
using TColumnValues = std::vector<std::pair<const TColumnInfo*, Variant>>;

class TDeltaResolver {
public:
  // masterFields and detailFields: the field names of the provider's packets, in packet order; the
  // nested field is the last master field when the program has a detail table.
  TDeltaResolver(TSession& session, std::vector<AnsiString> masterFields, std::vector<AnsiString> detailFields);
  // Answers the error list (see platform/db/Provider.h) and sets errorCount. A named apply
  // (applyId not '') whose name the user used before answers that first result (ApplyLog.h).
  Variant Apply(const Variant& delta, int maxErrors, int& errorCount, const AnsiString& applyId = {});

private:
  struct Stored;
  class Change;

  void ApplyMaster(int index, const Variant& change, std::vector<Variant>& errors);
  // status: the master's status once its change is made; a line may only take that status.
  void ApplyDetails(int masterIndex, const Variant& nested, const std::vector<Variant>& masterKeys,
                    const AnsiString& status, std::vector<Variant>& errors);
  // A change of the master's status: only void ("N" to "V") and un-void ("V" to "N"), with the
  // void right; confirm and unconfirm belong to the transaction server.
  void CheckStatusChange(const Change& c, const Stored& stored, const AnsiString& from, const AnsiString& to);
  // A confirmed or void document (its stored status) refuses the change, with the message table's
  // E 200142 or E 200141 naming the document by its key values joined by "-".
  void CheckUnlocked(const Change& c, const AnsiString& status, const std::vector<Variant>& keys, const char* verb);
  // The confirm date and confirmer are the transaction server's: a save that gives them other
  // values than stored (a new document: any value) is refused. The sign-off state is the sign-off
  // flow's: a new document starts without one ('' or "N"); a save may set "S" once the document's
  // job waits in the job queue, and "0" (editing an approved document) when it was approved ("3")
  // or its confirmation withdrawn. stored: nil for a new document.
  void CheckSignOffColumns(const Change& c, const Stored* stored, const std::vector<Variant>& keys);
  bool SignOffStep(const Stored& stored, const AnsiString& state, const std::vector<Variant>& keys);
  // The base-data limits of a table for this user, read once per apply, and their columns' names.
  const TSaveLimits& Limits(const AnsiString& table);
  std::vector<AnsiString> LimitColumns(const AnsiString& table);
  // A row the base-data limits keep from the user refuses the change, with the client's message
  // (E 200573 for a line) naming the row by its key: its values once the change is made (given,
  // else stored; stored nil for a new row). link: the master's key in front of a line's own.
  void CheckLimits(const Change& c, const Stored* stored, const std::vector<AnsiString>& keys,
                   const std::vector<Variant>& link, const char* verb);
  // A document with a stored line the limits keep from the user is neither changed nor deleted
  // (the client refuses it too); the message names every such line.
  void CheckStoredLines(const Change& c, const std::vector<Variant>& masterKeys, const char* verb);
  // Whether the nested changes edit the lines beyond taking the master's new status.
  bool LinesEdited(const Variant& nested, const AnsiString& status);
  // The key of a detail line of the nested delta below its master's key ("D01"), naming it in a message.
  AnsiString LineName(const Variant& nested, int line);
  // The next number of the numbered key field (SEQ_FIELD, else the last master key) of a new master.
  void Number(Change& c, TColumnValues& values);

  TSession& session_;
  std::vector<AnsiString> masterFields_;
  std::vector<AnsiString> detailFields_;
  int savepoint_ = 0;
  std::map<AnsiString, TSaveLimits> limits_;
};

}  // namespace suite::appserver
