// Confirm and unconfirm of a document, checked and posted on the server in one transaction: the
// work of the suite's transaction server.
//
// The request (Params): [0] "TXN" + program, [1] company, [2] "S", [3] user, [4] '', [5] the detail
// array, [6] the UI code page ("437" answers the English message texts), [7] the system code page,
// [8] the program flag, [9] empty. The detail array of a program with n master keys: [0] '', [1]
// "N", [2] "DO" (confirm), "UNDO" (unconfirm) or '' (void or un-void, checked only), [3..n+2] the
// key texts, [n+3] the FLAG the client read, [n+4] '', [n+5] the confirm date "YYYYMMDD" (today
// when empty), [n+6] the program ID. Ident: [server ProgID, program ID]; the program ID names the
// program whose tables, status columns and rights apply.
//
// Checks, in order: the user may use the program (as the application server's Connect decides);
// the document exists (among the request company's, when its table has a COMPANY column); it is not void (for confirm and unconfirm); confirm needs it unconfirmed,
// unconfirm needs it confirmed; its FLAG is the one read; the user has the right for this document
// (own, group or other, as POWER_DATA grants); the confirm date is a date. A confirm then sets the
// status "Y", the confirm date, the confirmer, MODIFIER and MODI_DATE, and advances FLAG to
// (FLAG + 1) mod 1000; an unconfirm sets "U" and clears the confirm date and confirmer. The lines
// take the status and advance their FLAG. All of it in one transaction; a refusal writes nothing.
#pragma once

#include "platform/rtl/Variant.h"

namespace suite::appserver {

using xkv::AnsiString;
using xkv::Variant;

// Codes of the refusals: the message codes (type "E") of the host's message table ADMMM.
enum TStatusRefusal : int {
  srNoDocument = 200140,
  srVoid = 200141,
  srConfirmed = 200142,
  srNotConfirmed = 200143,
  srChanged = 200144,
  srNoConfirmRight = 200145,
  srNoUnconfirmRight = 200146,
  srNoVoidRight = 200147,
  srBadDate = 200148,
  srBadRequest = 200149,
};

// The outcome, as the transaction server answers it.
struct TStatusResult {
  bool Ok = false;
  AnsiString ErrorCode;      // the refusal's message code, '' on success
  Variant ResultDesc;        // ["E", code, [arguments]] on refusal
  AnsiString ErrorDescript;  // the message text with its arguments
  AnsiString ReturnSeq;      // on success: a text for the user, '' when there is nothing to tell
};

// Runs the request against the database file; with post off only the checks run.
TStatusResult RunStatusTransaction(const AnsiString& databaseFile, const Variant& params, const Variant& ident,
                                   bool post);

}  // namespace suite::appserver
