// The workbench: loads the module, hands its controller the Manager and drives it from a script,
// one command a line, printing every host event, result, message box and error.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/host/DLLBaseCtrller.h"
#include "platform/ui/Forms.h"
#include "suite/host/Manager.h"

namespace xkv {
struct TDescribedLine;
}  // namespace xkv

namespace suite {

struct WorkbenchOptions {
  std::string library;                // path of VORN74C.so
  xkv::Integer hostVersion = kHostInterfaceVersion;  // the Manager's DependencyVersion
};

class THostDatabase;

class Workbench {
public:
  using Words = std::vector<std::string>;
  // A script command: its word, its arguments as help shows them (capitals stand for a value,
  // brackets for what may be left out), what it does, and the member that runs it.
  struct Command {
    const char* name;
    const char* arguments;
    const char* description;
    void (Workbench::*run)(const Words& args);
  };
  // The commands a script line may start with; help lists them.
  static std::span<const Command> Commands();

  Workbench(WorkbenchOptions options, std::ostream& out);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // Loads the library and creates the controller; false (with an error line) when that fails.
  bool Load();
  // Runs the script until "quit", its end or a start the module refuses (1); returns the process
  // exit code.
  int Run(std::istream& script);

  void HostEvent(xkv::Integer code, xkv::TObject* sender);

private:
  static const Command kCommands[];

  bool Step();
  void Execute(const std::string& line);
  void Print(const std::string& ansiText);
  // Prints the heading, when there is one, and the lines with their cells in aligned columns.
  void PrintColumns(const std::string& heading, const std::vector<xkv::TDescribedLine>& lines);
  void Result(const char* name, const xkv::Variant& value);
  xkv::Variant StartParams(const Words& args) const;

  void Start(const Words& args);
  void Param(const Words& args);
  void Rights(const Words& args);
  void Show(const Words& args);
  void Modal(const Words& args);
  void Close(const Words& args);
  void UserClose(const Words& args);
  void Session(const Words& args);
  void Closed(const Words& args);
  void Quit(const Words& args);
  void Key(const Words& args);
  void Type(const Words& args);
  void Click(const Words& args);
  void Focus(const Words& args);
  void Answer(const Words& args);
  void Choose(const Words& args);
  void Dump(const Words& args);
  void About(const Words& args);
  void MouseMove(const Words& args);
  void Wheel(const Words& args);
  void Drag(const Words& args);
  void Sql(const Words& args);
  void Help(const Words& args);
  // The form that receives input: the active form, else the controller's form.
  xkv::TCustomForm* TargetForm() const;
  xkv::TComponent* FindTarget(const std::string& name) const;
  xkv::TControl* FindControlTarget(const std::string& name) const;

  WorkbenchOptions options_;
  std::ostream& out_;
  std::istream* script_ = nullptr;
  void* library_ = nullptr;
  vorn::TDLLBaseController* controller_ = nullptr;
  std::unique_ptr<THostDatabase> database_;  // the installation's database, opened by the first sql
  bool quit_ = false;
  bool announced_ = false;  // the controller's form was announced (hecCreated) and not yet destroyed
  bool refused_ = false;    // the module refused to start: the run ends
  std::string rest_;  // the current line after its command word, as typed
};

// Text of a variant as the workbench prints it: Unassigned, Null, numbers, texts, [a, b] arrays.
std::string FormatVariant(const xkv::Variant& value);

}  // namespace suite
