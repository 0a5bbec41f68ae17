// Status changes of master-detail documents, apart from the form: the status kinds, the request the
// form hands to the transaction server and the outcome it reads back, what that outcome tells the
// user, the confirm date sent without the dialog, and the tally of a batch confirm or unconfirm.
// The master-detail form's status commands are built on these (DoubleCFStatus.cpp).
#pragma once

#include <vector>

#include "platform/rtl/Dispatch.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Byte;
using xkv::Variant;
using xkv::VariantArgs;

// The status changes, as CurrentStatusKind and the Kind arguments hold them.
enum TStatusKind : Byte { skUnvoid = 0, skVoid = 1, skUnconfirm = 2, skConfirm = 3 };

// FLAG after a void or un-void: it runs 1 .. 999, and from 999 back to 1.
int NextStatusFlag(int Flag);

// The transaction server's ProgID and the program ID it is given ([ProgID, program]): the defaults,
// each replaced by the non-blank part of the broker's setting "PROGID;PROGRAM".
Variant TransactionIdent(const AnsiString& ServerProgID, const AnsiString& ProgramID, const AnsiString& Setting);

// What a confirm or unconfirm asks of the transaction server.
struct TStatusRequest {
  Byte Kind = skConfirm;
  Variant Ident;                 // TransactionIdent
  AnsiString CompanyID, UserID;
  std::vector<AnsiString> Keys;  // the key fields' texts in KeyFields order
  AnsiString Flag;               // the FLAG the document was read with, as integer text
  AnsiString ConfirmDate;        // "YYYYMMDD", or '' (the server then takes its today)
  AnsiString ProgramID;
  AnsiString UICodePage, SystemCodePage;
  bool ProgramFlag = false;
};

// The request's parameters: ten elements, the fifth the detail array of Keys.size() + 7 elements
// (action "DO" for a confirm, "UNDO" for an unconfirm, '' otherwise).
Variant StatusTransactionParams(const TStatusRequest& Request);

// The server's outcome after DoIt2 answered Ok: [empty, empty, ReturnSeq] on success, else
// [ErrorCode, ResultDesc, ErrorDescript].
Variant ReadStatusResult(bool Ok, Variant& Server);

// The confirm date sent without the dialog: today when Sys025 is "1", else the document date
// "YYYYMMDD", written in the form's date layout and read back as "YYYYMMDD". '' when that date is
// empty or no date, so an invalid date never reaches the server.
AnsiString AutomaticConfirmDate(const AnsiString& Sys025, const AnsiString& DocumentDate, int DateFormatCode,
                                const AnsiString& DateSeparator, xkv::TDateTime Today);

// What an outcome tells the user: nothing, a plain text, or a message of the host's message table.
struct TStatusNotice {
  enum TKind { snNone, snText, snMessage };
  TKind Kind = snNone;
  AnsiString Text;              // snText
  AnsiString MsgType, MsgCode;  // snMessage: type letter and code
  VariantArgs Args;             // snMessage: ten argument texts, missing ones ''
};

// Success: the ReturnSeq text when there is one. Failure: the server's message when ResultDesc is
// [type, code, [arguments]], else its description text when there is one.
TStatusNotice StatusNoticeOf(const Variant& Result, bool Success);

// Counts of a batch status change and the keys of the documents it failed on.
class TBatchStatusTally {
public:
  int Total = 0, Success = 0, Abnormal = 0, Failed = 0;

  // One more failure of the document whose key values are Keys.
  void AddFailure(const std::vector<AnsiString>& Keys);
  // " KEY1-KEY2,KEY1-KEY2,...", a line break after every fifth, no trailing comma.
  AnsiString FailureList() const;
  // The summary by FailedFormat when a document failed, else by DoneFormat (both take total,
  // success, abnormal and failed as %d; FailedFormat the failure list as %s).
  AnsiString Summary(const AnsiString& FailedFormat, const AnsiString& DoneFormat) const;

private:
  AnsiString list_ = " ";
};

}  // namespace vorn
