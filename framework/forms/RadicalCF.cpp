// The form root: creation defaults, program ID and the start from the host's parameters.
#include "framework/forms/RadicalCF.h"

#include <cctype>

#include "framework/data/Brokers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"

namespace vorn {

// Gives a form its defaults and then its identity from the host. FormCreate has to come before
// StartFromHost, which writes into the Brokers object created there. ModuleFileName must be set by
// then as well, since the default GetProgramID derives the ID from it and yields an empty one
// without it.
XKV_DEFINE_CLASS(TfrmRadical, TXKForm, meta.Handler("FormCreate", &TfrmRadical::FormCreate))

TfrmRadical::TfrmRadical(xkv::TComponent* owner) : TXKForm(owner) {
  Font()->SetCharset(xkv::ANSI_CHARSET);
  OnCreate = xkv::Bind(this, &TfrmRadical::FormCreate);
}

void TfrmRadical::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  Brokers = new TBrokers(this);
  HostMask = kAllHostOperations;
  StartCondition.clear();
  OpenMode = homNormal;
  F2Mode = f2mOpen;
}

bool TfrmRadical::IsHosted() {
  if (!ModuleFileName.empty()) return !xkv::SameText(xkv::ExtractFileExt(ModuleFileName), ".Exe");
  if (xkv::UpperCase(xkv::ExecutableFileName()).find("VANTOR") != AnsiString::npos) return true;
  // Remembered, so later calls decide by the extension and ExtractProgramID has a name to work on.
  ModuleFileName = xkv::ExecutableFileName();
  return false;
}

void TfrmRadical::ExtractProgramID(AnsiString& ID) const {
  ID.clear();
  if (ModuleFileName.empty()) return;
  AnsiString name = xkv::ExtractFileName(ModuleFileName);
  size_t dot = name.find('.');
  if (dot == AnsiString::npos) return;
  // Steps back from the first dot to the nearest digit: in "VORN74C.dll" from 7 to 5, keeping six
  // characters.
  size_t pos = dot;
  while (pos > 0 && !std::isdigit(static_cast<unsigned char>(name[pos]))) --pos;
  // The loop also stops at position 0 without a digit; the ID then stays empty.
  if (!std::isdigit(static_cast<unsigned char>(name[pos]))) return;
  ID = xkv::UpperCase(name.substr(0, pos + 1));
}

bool TfrmRadical::StartFromHost(const Variant& StartParams) {
  Hide();
  Brokers->UserID = StartParams[0].ToStr();
  Brokers->CompanyID = StartParams[1].ToStr();
  Brokers->DatabaseName = StartParams[2].ToStr();
  AnsiString id;
  GetProgramID(id);
  Brokers->ProgramID = xkv::UpperCase(id);
  HostWindow = static_cast<xkv::HWND>(StartParams[3].AsInteger());
  DatabaseName = Brokers->DatabaseName;
  return true;
}

}  // namespace vorn
