// The host's automation object "VantorWorkCenter.Manager" as the workbench offers it to the module:
// the interface version it speaks, its product code, messages by type and code from the message
// table of the company database, and the validator, look-up window and counter services, which
// answer from that database (the one the application server COPNV01S.Class1 is registered with,
// unless a file is given).
//   DependencyVersion: the interface version.   ProductID: the product code.
//   GetMessage(type letter, six-digit code): the text of table ADMMM; "[<type><code>]" for a
//       message the table does not hold.
//   Com_Validator, Com_Pickwin, Com_Counter: the services (one of each per Manager).
//   Connect: readies a Manager made in a stand-alone start (prints "connect").
//   CallHelp([system prefix, context]): prints "help PREFIX CONTEXT".
//   ExecWork(var A, B, var Options, Mode, var Out), job Options[0] 0: starts program A[2] with
//       parameter B: prints "run PROGRAM PARAM" and answers 0 for a program of table ADMMB, -1
//       (its file does not exist) for any other; job 6 prints a document (PrintJob.h), job 11
//       renders its sign-off page images (PageImages.h), each answering through Out as well.
// What the Manager prints goes to its printer, one line a call (texts in the process code page).
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/Dispatch.h"

namespace suite {

class THostDatabase;

// The product code the workbench reports.
constexpr xkv::Integer kWorkbenchProductID = 1;
// The interface version the host speaks by default, one the module of its own build accepts.
constexpr xkv::Integer kHostInterfaceVersion = XKV_EDITION >= 9 ? 8000 : 7000;

// Prints one line of what the host did.
using THostPrinter = std::function<void(const xkv::AnsiString&)>;

// ExecWork's jobs.
constexpr xkv::Integer kStartProgramJob = 0;
constexpr xkv::Integer kPrintJob = 6;
constexpr xkv::Integer kPageImagesJob = 11;

// ExecWork's answers to a program start.
constexpr xkv::Integer kProgramStarted = 0;
constexpr xkv::Integer kProgramFileMissing = -1;

class TManager : public xkv::TAutoObject {
public:
  // Without a database file, the first service that needs one opens the registered database.
  explicit TManager(xkv::Integer dependencyVersion, xkv::AnsiString databaseFile = {}, THostPrinter printer = {});

private:
  xkv::Variant ExecWork(xkv::VariantArgs& args);
  xkv::Variant StartProgram(const xkv::Variant& start, const xkv::Variant& param);
  static xkv::Variant SetOut(xkv::VariantArgs& args, const xkv::Variant& out);
  void Print(const xkv::AnsiString& line) const;

  THostDatabase& Database();
  std::shared_ptr<THostDatabase> SharedDatabase();
  xkv::Variant Service(xkv::Variant& slot, xkv::DispatchPtr (*make)(std::shared_ptr<THostDatabase>));
  xkv::AnsiString Message(const xkv::AnsiString& type, const xkv::AnsiString& code);

  xkv::Integer dependencyVersion_;
  xkv::AnsiString databaseFile_;
  THostPrinter printer_;
  std::shared_ptr<THostDatabase> db_;
  xkv::Variant validator_, pickwin_, counter_;
};

}  // namespace suite
