// Small forms and controls the window-layer tests share: every event they receive goes to a log.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace xkv::testing {

std::vector<std::string>& Log();

// A focusable windowed control that logs loading, entering and leaving.
class TProbe : public TWinControl {
  XKV_CLASS(TProbe, TWinControl)
public:
  explicit TProbe(TComponent* owner);
  bool FocusOnClick() const override { return true; }
  void Loaded() override;
  void DoEnter() override;
  void DoExit() override;
  bool failExit = false;
};

// A form resource: an edit-like probe, a default OK button and a cancel button, with every form
// event bound to a logging handler.
class TProbeForm : public TForm {
  XKV_CLASS(TProbeForm, TForm)
public:
  explicit TProbeForm(TComponent* owner);

  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormHide(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void FormDestroy(TObject* sender);
  void FormActivate(TObject* sender);
  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
  void FormKeyPress(TObject* sender, char& key);
  // Called from FormCreate; derived forms override it (virtual calls work during creation).
  virtual void CreationStep();

  TProbe* edit;
  TProbe* second;
  TButton* ok;
  TButton* cancel;
  TCloseAction closeAction = caHide;
  bool canClose = true;
  Word swallowKey = 0;
};

class TDerivedProbeForm : public TProbeForm {
  XKV_CLASS(TDerivedProbeForm, TProbeForm)
public:
  explicit TDerivedProbeForm(TComponent* owner);
  void CreationStep() override;
  TProbe* extra;
};

}  // namespace xkv::testing
