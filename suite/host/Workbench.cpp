// The workbench's script interpreter and host-event printer.
#include "suite/host/Workbench.h"

#include <dlfcn.h>

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/HostDatabase.h"
#include "suite/host/Manager.h"
#include "suite/host/ModuleVersion.h"

namespace suite {
namespace {

// Runs a text script against a program loaded from a shared library, playing both its host and its
// user. Load must succeed before Run, because the commands use the controller it creates. Run
// takes lines through Step, Execute finds the command in kCommands, and the command calls the
// controller, the simulated input or the dialog service. While a modal window is open, the
// application's input pump calls the same Step, so the script goes on inside the command that
// opened the window. Output passes through Print, also that of events, message boxes and hints.
const std::map<xkv::Integer, const char*> kEventNames = {
    {vorn::hecCreated, "hecCreated"},     {vorn::hecShown, "hecShown"},   {vorn::hecHidden, "hecHidden"},
    {vorn::hecDestroyed, "hecDestroyed"}, {vorn::hecClosed, "hecClosed"},
};

using GetControllerFn = vorn::TDLLBaseController* (*)();

std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The text after the first `count` words of a line, trimmed.
std::string AfterWords(const std::string& line, size_t count) {
  std::istringstream in(line);
  // The count is tested before the read, so no word too many is swallowed: "lstA lstB two words"
  // with count 2 leaves "two words".
  for (std::string w; count > 0 && in >> w; --count) {
  }
  std::string rest;
  std::getline(in, rest);
  return xkv::Trim(rest);
}

xkv::TPoint Centre(const xkv::TControl* control) { return {control->ClientWidth() / 2, control->ClientHeight() / 2}; }

xkv::TPoint ItemCentre(const xkv::TCustomListBox* list, int index) {
  xkv::TRect r = list->ItemRect(index);
  return {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
}

// Where a drag starts: on the current item of a list box, else at the control's centre.
xkv::TPoint DragStart(const xkv::TControl* control) {
  auto* list = dynamic_cast<const xkv::TCustomListBox*>(control);
  return list && list->ItemIndex() >= 0 ? ItemCentre(list, list->ItemIndex()) : Centre(control);
}

// Where a drop lands: on the list item whose text, or one of whose tab-separated parts, is `item`;
// without an item at the control's centre.
xkv::TPoint DropPoint(const xkv::TControl* control, const std::string& item) {
  // The first matching line in list order wins, so a line "0010<tab>Sales" is found by "0010" as
  // well as by "Sales" unless an earlier line matches too. A control that is no list box skips the
  // loop and raises when an item was asked for.
  if (item.empty()) return Centre(control);
  auto* list = dynamic_cast<const xkv::TCustomListBox*>(control);
  for (int i = 0; list && i < list->Count(); ++i) {
    const xkv::AnsiString line = list->Items()->Get(i);
    if (line == item) return ItemCentre(list, i);
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '\t');)
      if (xkv::Trim(part) == item) return ItemCentre(list, i);
  }
  throw xkv::Exception(control->Name() + " has no item " + item);
}

// The arguments a command needs: the words of its argument list outside brackets.
size_t RequiredArguments(const char* arguments) {
  // "SOURCE TARGET [ITEM]" gives 2. "[NAME [colours]]" gives 0, since both of its words begin with
  // a bracket.
  size_t count = 0;
  for (const std::string& word : SplitWords(arguments)) count += word[0] != '[';
  return count;
}

}  // namespace

// The argument column is more than help text: Execute counts the required words from it, so a
// change of its wording or brackets changes which lines are accepted. Members may index args
// without a check only as far as the words outside brackets reach.
const Workbench::Command Workbench::kCommands[] = {
    {"start", "USER COMPANY DB", "starts the program as USER of COMPANY on database DB (StartProgram)",
     &Workbench::Start},
    {"param", "TEXT", "hands the program TEXT as its start condition (SetStartParam)", &Workbench::Param},
    {"rights", "MASK MODE [PARAM]", "sets the user's rights and the open mode (SetRightsAndMode)",
     &Workbench::Rights},
    {"show", "", "shows the program's window (SetFormVisible)", &Workbench::Show},
    {"modal", "", "runs the window modally (RunModal); the following lines are the user's input",
     &Workbench::Modal},
    {"close", "[nonotify]", "closes the window (CloseForm), with nonotify without telling the host",
     &Workbench::Close},
    {"userclose", "", "the user closes the window", &Workbench::UserClose},
    {"session", "", "prints the session information (GetSessionInfo)", &Workbench::Session},
    {"closed?", "", "prints whether the program is closed (IsClosed)", &Workbench::Closed},
    {"quit", "", "frees the program and ends", &Workbench::Quit},
    {"key", "NAME [shift] [ctrl] [alt]", "a key stroke on the active form (key F2, key V ctrl alt)",
     &Workbench::Key},
    {"type", "TEXT", "types the text into the focused control", &Workbench::Type},
    {"click", "NAME", "clicks a component of the active form (menu items too)", &Workbench::Click},
    {"focus", "NAME", "focuses a control of the active form", &Workbench::Focus},
    {"answer", "BUTTON", "answers the next message box with BUTTON (OK, Cancel, Yes, No, ...)",
     &Workbench::Answer},
    {"choose", "ITEM", "the next look-up window or picker chooses ITEM", &Workbench::Choose},
    {"dump", "[NAME [colours]]",
     "prints the active form's controls and values, or the named control's; a grid lists its rows, "
     "with their colours when asked",
     &Workbench::Dump},
    {"sql", "SELECT...", "prints the rows of one read-only SELECT on the installation's database",
     &Workbench::Sql},
    {"mousemove", "NAME X Y", "moves the mouse onto the client point X, Y of the named control",
     &Workbench::MouseMove},
    {"wheel", "NAME up|down", "turns the mouse wheel one notch over the named control", &Workbench::Wheel},
    {"drag", "SOURCE TARGET [ITEM]",
     "drags from SOURCE (a list's current line) onto TARGET (the line showing ITEM, else its centre)",
     &Workbench::Drag},
    {"about", "", "prints the module's version resource", &Workbench::About},
    {"help", "", "lists these commands", &Workbench::Help},
};

std::span<const Workbench::Command> Workbench::Commands() { return kCommands; }

std::string FormatVariant(const xkv::Variant& value) {
  // Arrays are handled first and element by element through recursion, so a nested array prints as
  // [1, [2, 3]].
  if (value.IsArray()) {
    std::string out = "[";
    for (int i = value.LowBound(1); i <= value.HighBound(1); ++i)
      out += (i > value.LowBound(1) ? ", " : "") + FormatVariant(value[i]);
    return out + "]";
  }
  if (value.IsEmpty()) return "Unassigned";
  if (value.IsNull()) return "Null";
  if (value.VarType() == xkv::varDispatch) return "(object)";
  return value.AsString();
}

Workbench::Workbench(WorkbenchOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {
  // Both hooks sit on application-wide services and capture this object, so the destructor has to
  // take them off again.
  xkv::DialogService().OnRecord = [this](const xkv::TDialogRecord& box) { Print("box " + box.Describe()); };
  xkv::Application()->OnShowHint = [this](const xkv::AnsiString& text, xkv::TControl* control) {
    Print("hint " + control->Name() + " \"" + text + "\"");
  };
}

Workbench::~Workbench() {
  // The controller's code lives in the library, so it is freed before dlclose unmaps that code.
  // The hooks are removed after the controller is freed, so a message box that comes up meanwhile
  // is still printed.
  if (controller_) controller_->Free();
  xkv::DialogService().OnRecord = nullptr;
  xkv::Application()->OnShowHint = nullptr;
  if (library_) dlclose(library_);
}

bool Workbench::Load() {
  // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of a
  // script. When a later step of Load fails, the handle stays in library_ and the destructor
  // closes it.
  library_ = dlopen(options_.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    Print("error cannot load " + options_.library + ": " + dlerror());
    return false;
  }
  auto getController = reinterpret_cast<GetControllerFn>(dlsym(library_, "GetController"));
  if (!getController) {
    Print("error " + options_.library + " has no GetController");
    return false;
  }
  try {
    controller_ = getController();
  } catch (const xkv::Exception& e) {
    Print("error " + e.Message());
    return false;
  }
  if (!controller_) {
    Print("error " + options_.library + " cannot start the program (see its alert log)");
    return false;
  }
  // The host object and the event handler are set before the first script line runs, because Start
  // depends on the events: HostEvent keeps announced_ up to date for it.
  controller_->HostApp = xkv::Variant(xkv::DispatchPtr(
      std::make_shared<TManager>(options_.hostVersion, "", [this](const xkv::AnsiString& line) { Print(line); })));
  controller_->OnHostEvent = xkv::Bind(this, &Workbench::HostEvent);
  // Script lines feed the form's modal loops as the user's input.
  xkv::Application()->SetInputPump([this] { return Step(); });
  return true;
}

int Workbench::Run(std::istream& script) {
  script_ = &script;
  // Posted messages (a released form, a posted close) run between the host's calls, as in its loop.
  while (!quit_ && Step()) xkv::Application()->ProcessMessages();
  // The pump captures this object, so it is taken off before Run returns.
  xkv::Application()->SetInputPump(nullptr);
  return refused_ ? 1 : 0;
}

// Run and the modal loops read through this one method from the same stream, so a line is executed
// once, by whichever loop asks first. False means that there is no more input, either at the end
// of the script or after quit.
bool Workbench::Step() {
  std::string line;
  if (quit_ || !script_ || !std::getline(*script_, line)) return false;
  // A script with CRLF line ends leaves a carriage return that would otherwise stick to the last
  // word.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Scripts are UTF-8 while the program works with ANSI text; Print converts the other way.
  Execute(xkv::Utf8ToAnsi(line));
  return true;
}

void Workbench::Execute(const std::string& line) {
  std::string trimmed = xkv::Trim(line);
  if (trimmed.empty() || trimmed[0] == '#') return;
  Words words = SplitWords(trimmed);
  for (const Command& c : kCommands) {
    if (words[0] != c.name) continue;
    Words args(words.begin() + 1, words.end());
    // The text keeps its inner spacing, which the split words lose: for "type a  b" it is "a  b"
    // with both blanks. Commands that take free text read it instead of args.
    rest_ = xkv::TrimLeft(trimmed.substr(words[0].size()));
    const size_t required = RequiredArguments(c.arguments);
    if (args.size() < required) {
      Print("error " + words[0] + " needs " + std::to_string(required) + " arguments");
      return;
    }
    // An error is printed and the script goes on with its next line, without touching the exit
    // code. EAbort is the library's silent exception and is caught first so that it prints
    // nothing.
    try {
      (this->*c.run)(args);
    } catch (const xkv::EAbort&) {
    } catch (const xkv::Exception& e) {
      Print("error " + e.Message());
    }
    return;
  }
  Print("error unknown command " + words[0]);
}

// The flush of endl brings each line out at once, so the output is complete up to the point where
// a loaded module hangs or crashes.
void Workbench::Print(const std::string& ansiText) { out_ << xkv::AnsiToUtf8(ansiText) << std::endl; }

void Workbench::Result(const char* name, const xkv::Variant& value) {
  Print(std::string("result ") + name + " " + FormatVariant(value));
}

void Workbench::HostEvent(xkv::Integer code, xkv::TObject*) {
  // Other codes leave the flag alone: a form that was hidden or closed still counts as announced
  // until hecDestroyed arrives. An event without a name is printed as its number.
  if (code == vorn::hecCreated || code == vorn::hecDestroyed) announced_ = code == vorn::hecCreated;
  auto it = kEventNames.find(code);
  Print(std::string("event ") + (it != kEventNames.end() ? it->second : std::to_string(code)));
}

xkv::Variant Workbench::StartParams(const Words& args) const {
  // The indexes 0 to 2 exist because Execute has checked the line against "USER COMPANY DB".
  return xkv::VarArrayOf({args[0], args[1], args[2], 0, xkv::VarArrayOf({"workbench"})});
}

// A start that raises before the program was announced is refused (the host version, a missing
// form class): the host closes the form it was left with and ends the run with the message.
void Workbench::Start(const Words& args) {
  try {
    Result("StartProgram", controller_->StartProgram(StartParams(args)));
  } catch (const xkv::Exception& e) {
    // Once the form is announced, the error goes on to Execute, which prints it and lets the
    // script continue.
    if (announced_) throw;
    Print("error " + e.Message());
    // The same value as "close nonotify" passes. After that quit_ stops the reading of lines, and
    // refused_ turns the exit code into 1.
    controller_->CloseForm(1);
    refused_ = quit_ = true;
  }
}

void Workbench::Param(const Words& args) {
  std::string text;
  // The words are joined by single blanks, so "param a   b" hands over "a b". The text goes into
  // the second element; the first stays Unassigned.
  for (const std::string& w : args) text += (text.empty() ? "" : " ") + w;
  Result("SetStartParam", controller_->SetStartParam(xkv::VarArrayOf({xkv::Variant(), text})));
}

void Workbench::Rights(const Words& args) {
  // The script gives the mask first and the mode second, while SetRightsAndMode takes them the
  // other way round.
  xkv::Integer mask = xkv::StrToInt(args[0]);
  xkv::Integer mode = xkv::StrToInt(args[1]);
  xkv::Variant modeParam = args.size() > 2 ? xkv::Variant(args[2]) : xkv::Variant();
  Result("SetRightsAndMode", controller_->SetRightsAndMode(mode, mask, modeParam));
}

void Workbench::Show(const Words&) { controller_->SetFormVisible(-1); }

void Workbench::Modal(const Words&) {
  xkv::Variant value;
  // The call comes back when the modal run ends, so the result line follows the output of the
  // script lines that were run inside it.
  controller_->RunModal(value);
  Result("RunModal", value);
}

void Workbench::Close(const Words& args) {
  controller_->CloseForm(!args.empty() && args[0] == "nonotify" ? 1 : 0);
}

void Workbench::UserClose(const Words&) {
  // The close message takes the window's own path, as a user's click would, and not the
  // controller's CloseForm. Without a window the command does nothing.
  xkv::HWND handle = controller_->GetFormHandle();
  if (handle) xkv::SendMessage(handle, xkv::WM_CLOSE, 0, 0);
}

void Workbench::Session(const Words&) {
  xkv::Variant info;
  xkv::Integer rc = controller_->GetSessionInfo(info);
  // A return code other than 0 is printed in place of the information.
  Result("GetSessionInfo", rc == 0 ? info : xkv::Variant(rc));
}

void Workbench::Closed(const Words&) { Result("IsClosed", controller_->IsClosed() ? 1 : 0); }

void Workbench::Quit(const Words&) { quit_ = true; }

xkv::TCustomForm* Workbench::TargetForm() const {
  // An open dialog is the active form and so comes before the program's own window. The fallback
  // raises when the controller has no window or its handle belongs to no form, so callers never
  // get a null pointer.
  if (xkv::TCustomForm* active = xkv::Screen()->ActiveForm()) return active;
  xkv::HWND handle = controller_->GetFormHandle();
  auto* form = dynamic_cast<xkv::TCustomForm*>(handle ? xkv::FindControl(handle) : nullptr);
  if (!form) throw xkv::Exception("no active form");
  return form;
}

xkv::TComponent* Workbench::FindTarget(const std::string& name) const {
  xkv::TCustomForm* form = TargetForm();
  // The form itself can be named too, which FindComponent would not find, as it searches the
  // components the form owns.
  xkv::TComponent* target = xkv::SameText(form->Name(), name) ? form : form->FindComponent(name);
  if (!target)
    throw xkv::Exception((form->Name().empty() ? form->ClassName() : form->Name()) + " has no component " + name);
  return target;
}

xkv::TControl* Workbench::FindControlTarget(const std::string& name) const {
  auto* control = dynamic_cast<xkv::TControl*>(FindTarget(name));
  if (!control) throw xkv::Exception(name + " is no control");
  return control;
}

void Workbench::Key(const Words& args) {
  static const std::pair<const char*, xkv::TShiftStateElem> kShiftWords[] = {
      {"shift", xkv::ssShift}, {"ctrl", xkv::ssCtrl}, {"alt", xkv::ssAlt}};
  xkv::Word key = xkv::KeyFromName(args[0]);
  if (key == 0) throw xkv::Exception("unknown key " + args[0]);
  xkv::TShiftState shift;
  // A word outside the table raises before the key goes down, so a misspelt "key V ctl" does not
  // turn into a plain V.
  for (size_t i = 1; i < args.size(); ++i) {
    bool known = false;
    for (const auto& [word, elem] : kShiftWords)
      if (xkv::SameText(args[i], word)) {
        shift.Include(elem);
        known = true;
      }
    if (!known) throw xkv::Exception("unknown shift " + args[i]);
  }
  // Called for its exception alone: without a form to receive the input the command fails instead
  // of sending the key nowhere. Type does the same.
  TargetForm();
  xkv::Application()->Input().KeyDown(key, shift);
}

void Workbench::Type(const Words&) {
  TargetForm();
  xkv::Application()->Input().TypeText(rest_);
}

void Workbench::Click(const Words& args) {
  xkv::TComponent* target = FindTarget(args[0]);
  // A menu item is a component but no control, so it is tried before the cast to TControl.
  if (auto* item = dynamic_cast<xkv::TMenuItem*>(target)) return xkv::Application()->Input().Click(item);
  auto* control = dynamic_cast<xkv::TControl*>(target);
  if (!control) throw xkv::Exception(args[0] + " cannot be clicked");
  xkv::Application()->Input().Click(control);
}

void Workbench::Focus(const Words& args) {
  auto* control = dynamic_cast<xkv::TWinControl*>(FindTarget(args[0]));
  if (!control) throw xkv::Exception(args[0] + " cannot take the focus");
  xkv::Application()->Input().Focus(control);
}

// The answer is queued, so this line has to stand before the one that opens the message box; the
// same holds for choose.
void Workbench::Answer(const Words& args) { xkv::DialogService().QueueAnswer(args[0]); }

void Workbench::Choose(const Words&) { xkv::DialogService().QueueChoice(rest_); }

void Workbench::Dump(const Words& args) {
  if (args.size() > 1 && args[1] != "colours") throw xkv::Exception("unknown dump option " + args[1]);
  std::string tree;
  if (args.empty()) {
    tree = xkv::DescribeForm(TargetForm());
  } else if (auto* control = dynamic_cast<xkv::TControl*>(FindTarget(args[0]))) {
    std::optional<xkv::TDescribeColours> colours;
    if (args.size() > 1) colours.emplace();
    tree = xkv::DescribeTree(control);
  } else {
    throw xkv::Exception(args[0] + " is no control");
  }
  // Print ends the line itself, so the description's own line end would leave an empty line.
  if (!tree.empty() && tree.back() == '\n') tree.pop_back();
  Print(tree);
}

void Workbench::MouseMove(const Words& args) {
  xkv::TControl* control = FindControlTarget(args[0]);
  xkv::Application()->Input().MouseMove(control, xkv::StrToInt(args[1]), xkv::StrToInt(args[2]));
}

void Workbench::Wheel(const Words& args) {
  xkv::TControl* control = FindControlTarget(args[0]);
  // Any other word is refused here, since the test below would take it for "down".
  if (args[1] != "up" && args[1] != "down") throw xkv::Exception("wheel turns up or down, not " + args[1]);
  xkv::Application()->Input().MouseWheel(control, args[1] == "up" ? 1 : -1);
}

void Workbench::Drag(const Words& args) {
  xkv::TControl* source = FindControlTarget(args[0]);
  xkv::TControl* target = FindControlTarget(args[1]);
  // The item is everything after the two names, so it may contain blanks. Start and drop point are
  // worked out before the drag begins; an item that is not in the list therefore raises with no
  // mouse action done.
  xkv::Application()->Input().Drag(source, DragStart(source), target, DropPoint(target, AfterWords(rest_, 2)));
}

void Workbench::About(const Words&) {
  for (const auto& [key, value] : ReadModuleVersion(options_.library)) Print("about " + key + " " + value);
}

// The rows of the query under their column names, read from the database the installation registers
// for its application server, on a read-only connection that runs one SELECT only.
void Workbench::Sql(const Words&) {
  // The connection stays open for later sql lines.
  if (!database_) database_ = std::make_unique<THostDatabase>(appserver::RegisteredDatabase());
  std::vector<std::string> columns;
  const xkv::Variant rows = database_->Select(rest_, {}, &columns);
  // The first line holds the column names, which is why the row count below is one less than the
  // number of lines.
  std::vector<xkv::TDescribedLine> lines{{"    ", columns}};
  // A result without rows is no array; it prints "sql 0 rows" and the column names.
  if (rows.IsArray())
    for (int r = rows.LowBound(1); r <= rows.HighBound(1); ++r) {
      lines.push_back({"    ", {}});
      for (int c = rows[r].LowBound(1); c <= rows[r].HighBound(1); ++c)
        lines.back().Cells.push_back(FormatVariant(rows[r][c]));
    }
  const size_t count = lines.size() - 1;
  PrintColumns("sql " + std::to_string(count) + (count == 1 ? " row" : " rows"), lines);
}

void Workbench::Help(const Words&) {
  std::vector<xkv::TDescribedLine> lines;
  for (const Command& c : kCommands)
    lines.push_back({"", {xkv::TrimRight(std::string(c.name) + " " + c.arguments), c.description}});
  PrintColumns("", lines);
}

void Workbench::PrintColumns(const std::string& heading, const std::vector<xkv::TDescribedLine>& lines) {
  std::string text = (heading.empty() ? "" : heading + "\n") + xkv::AlignColumns(lines);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  Print(text);
}

}  // namespace suite
