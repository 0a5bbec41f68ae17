// The host's print job (ExecWork job 6): ExecWork(var [user, company, print program, window],
// Unassigned, var [6, 0, [preview flag, [key values]]], 0, var Out). The document (PrintedDocument.h)
// is written as a UTF-8 text file into the print-jobs folder of the installation's server folder,
// headed by what the job was given: print program, program, the workstation's format for the
// document (UserDef.ini of the client folder: section VoucherFormatDef, "<PRINT PROGRAM>_<first key
// value>", "<New>" when none was chosen), preview or print, user, company and key values. The printer
// is told "print PROGRAM KEY preview|print FILE". Answers True when printed; False when the document
// cannot be printed (the printer is told "print PROGRAM KEY refused: REASON").
#pragma once

#include <functional>

#include "suite/appserver/HostDatabase.h"

namespace suite {

// The folder of the print jobs, below the installation's server folder.
inline constexpr char kPrintJobsFolder[] = "PrintJobs";

// The workstation's print format of a document of the print program, "<New>" when none was chosen.
AnsiString WorkstationFormat(const AnsiString& printProgram, const AnsiString& formatKey);

Variant RunPrintJob(THostDatabase& db, const Variant& start, const Variant& options,
                    const std::function<void(const AnsiString&)>& print);

}  // namespace suite
