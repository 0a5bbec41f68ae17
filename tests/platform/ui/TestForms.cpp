// Test forms and controls of the window-layer tests.
#include "TestForms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Messages.h"

namespace xkv::testing {

// Supplies the control and forms that the window tests observe: overridden methods and event
// handlers append lines to one log shared by all of them. The base form builds four children, then
// binds its handlers. Fields such as closeAction and canClose supply the handlers' answers, so a
// test steers a form by setting them before the call. The log is returned by reference, so tests
// can clear it, and it lasts until the program ends.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

XKV_DEFINE_CLASS(TProbe, TWinControl, PublishFocusAndKeys(meta); PublishText(meta))
XKV_DEFINE_CLASS(TProbeForm, TForm,
                 meta.Handler("FormCreate", &TProbeForm::FormCreate).Handler("FormShow", &TProbeForm::FormShow))
XKV_DEFINE_CLASS(TDerivedProbeForm, TProbeForm)

TProbe::TProbe(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 100, 21);
}

void TProbe::Loaded() {
  // Logged before the inherited call, so this line precedes whatever that call sets off.
  Log().push_back("loaded " + Name());
  inherited::Loaded();
}

void TProbe::DoEnter() {
  Log().push_back("enter " + Name());
  inherited::DoEnter();
}

void TProbe::DoExit() {
  Log().push_back("exit " + Name());
  // Thrown before the inherited exit runs; the log already holds the attempt.
  if (failExit) throw EDatabaseError("Field '" + Name() + "' must have a value");
  inherited::DoExit();
}

TProbeForm::TProbeForm(TComponent* owner) : TForm(owner) {
  Log().push_back("constructor");
  SetCaption("Probe");
  // Passing the form as owner makes the child count in ComponentCount; SetParent separately makes
  // it a control on the form. The edit is built first, which puts it first in tab order.
  edit = new TProbe(this);
  edit->SetName("edit");
  edit->SetParent(this);
  second = new TProbe(this);
  second->SetName("second");
  second->SetParent(this);
  second->SetTop(30);
  ok = new TButton(this);
  ok->SetName("ok");
  ok->SetParent(this);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  cancel = new TButton(this);
  cancel->SetName("cancel");
  cancel->SetParent(this);
  cancel->SetCaption("Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  // Binding this late is enough, because OnCreate fires only after the constructors have finished.
  OnCreate = Bind(this, &TProbeForm::FormCreate);
  OnShow = Bind(this, &TProbeForm::FormShow);
  OnHide = Bind(this, &TProbeForm::FormHide);
  OnClose = Bind(this, &TProbeForm::FormClose);
  OnCloseQuery = Bind(this, &TProbeForm::FormCloseQuery);
  OnDestroy = Bind(this, &TProbeForm::FormDestroy);
  OnActivate = Bind(this, &TProbeForm::FormActivate);
  OnKeyDown = Bind(this, &TProbeForm::FormKeyDown);
  OnKeyPress = Bind(this, &TProbeForm::FormKeyPress);
}

void TProbeForm::FormCreate(TObject*) {
  Log().push_back("OnCreate with " + std::to_string(ComponentCount()) + " components");
  // Virtual, so a derived form's step runs here; if it throws, the count above is already logged.
  CreationStep();
}

void TProbeForm::CreationStep() { Log().push_back("base step"); }

void TProbeForm::FormShow(TObject*) { Log().push_back("OnShow"); }
void TProbeForm::FormHide(TObject*) { Log().push_back("OnHide"); }

void TProbeForm::FormClose(TObject*, TCloseAction& action) {
  Log().push_back("OnClose");
  // Replaces whatever action the form proposed.
  action = closeAction;
}

void TProbeForm::FormCloseQuery(TObject*, bool& can) {
  Log().push_back("OnCloseQuery");
  can = canClose;
}

void TProbeForm::FormDestroy(TObject*) {
  // The count shows that the children still exist while OnDestroy runs.
  Log().push_back("OnDestroy with " + std::to_string(ComponentCount()) + " components");
}

void TProbeForm::FormActivate(TObject*) { Log().push_back("OnActivate"); }

void TProbeForm::FormKeyDown(TObject*, Word& key, TShiftState) {
  Log().push_back("form key " + KeyName(key));
  // The key is passed by reference, so zeroing it consumes the key.
  if (key == swallowKey) key = 0;
}

void TProbeForm::FormKeyPress(TObject*, char& key) {
  if (key == '\r') Log().push_back("form char Enter");
}

TDerivedProbeForm::TDerivedProbeForm(TComponent* owner) : TProbeForm(owner) {
  // Runs after the base constructor, so extra becomes the fifth component.
  extra = new TProbe(this);
  extra->SetName("extra");
  extra->SetParent(this);
}

// Dereferences extra, so it must not run before the derived constructor has assigned it.
void TDerivedProbeForm::CreationStep() { Log().push_back("derived step sees " + extra->Name()); }

}  // namespace xkv::testing
