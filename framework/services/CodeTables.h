// GB/BIG5 conversion of 8-bit texts through the code tables of the "Language" file, and the extension
// of the process's code-page-950 conversions that keeps extended BIG5 characters through wide text.
#pragma once

#include "framework/services/CodeTableIndex.h"
#include "platform/rtl/Types.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Word;

// S converted character by character through the code table; a character the table does not map goes
// through the system conversion. The tables are loaded on first use.
AnsiString GBToBig5Text(const AnsiString& S);
AnsiString Big5ToGBText(const AnsiString& S);

// Reads "Language" from the client folder, else from the executable's folder; when it is in neither,
// shows a notice and leaves the tables unloaded.
void LoadLanguageTable();
// Reads the given code-table file into both tables. A malformed code raises EConvertError and leaves
// the tables as they were.
void LoadLanguageTableFile(const AnsiString& fileName);
// Forgets the tables; the next conversion loads them again.
void ReleaseLanguageTable();
// Folder of the loaded file (with a trailing delimiter); empty while nothing is loaded.
AnsiString LanguageTableFolder();

// The code of an entry's value: its second to fifth characters, four hexadecimal digits (0-9, A-F).
Word ParseHexCode(const AnsiString& value);
// The two bytes of a code, high byte first.
AnsiString CodeToText(Word code);

// On a system of code page 950, unless the registry value UseKBIG5 is "0", makes every conversion of
// the process between code page 950 and wide text keep the extended BIG5 pairs (load step).
void InstallCodePageFix();
// Puts the process's conversions back as they were (unload step).
void RemoveCodePageFix();
bool CodePageFixInstalled();
// False only when the registry value UseKBIG5 is "0".
bool UseKBig5Enabled();

// The unit's unload step: removes the fix and releases the tables.
void FinalizeCodeTables();

}  // namespace vorn
