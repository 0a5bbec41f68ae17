// Small routines of the installation: the scrambling of stored database passwords, exception reports
// in the dated tool alert log, and the installation folder with a fallback to the temporary folder.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace vorn {

using xkv::AnsiString;

// Each byte rotated right by its 1-based position mod 8, written as two lower-case hexadecimal
// digits; an empty password is stored as a fixed marker. Scrambled, not encrypted.
AnsiString EncodeSqlPassword(const AnsiString& Plain);
// The inverse; a malformed text gives the error marker and a report in the tool alert log that holds
// neither the stored text nor any part of it.
AnsiString DecodeSqlPassword(const AnsiString& Encoded);
// The marker that DecodeSqlPassword answers for a malformed text.
const AnsiString& MalformedSqlPasswordMarker();

// Writes a head line, the exception's errors (when E is given) and the programmer's message to the
// tool alert log.
void LogException(const xkv::Exception* E, const AnsiString& Title, const AnsiString& Message);
// Appends "[short date-time] Line" to <install or temp>/Log/Alert_Tarvel_YYYYMMDD.log.
bool WriteToolAlert(const AnsiString& Line);
// Registry ClientPath, else ServerPath; else the temporary folder (at most 255 characters); else
// "/tmp".
AnsiString GetInstallOrTempPath();

}  // namespace vorn
