// TfrmRadical, the root of every document form: what the host hands over (identity, start condition,
// rights mask, open mode) and what the controller reads back (close kind, result value).
#pragma once

#include "framework/data/Brokers.h"
#include "framework/services/XKForm.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Integer;
using xkv::Variant;

enum TEditState : xkv::Byte { esBrowse, esModify, esAdd };

enum THostOpenMode : xkv::Byte {
  homNormal = 0,
  homAdd = 1,
  homReserved2 = 2,
  homModify = 3,
  homReserved4 = 4,
  homPrint = 5,
  homAddWithValues = 7,
  homModifyWithValues = 8,
  homReserved9 = 9,
  homView = 10,
  homImport = 11,
};

// Commands the host allows: bit 0 add, 1 modify, 2 query, 3 delete, 4 print, 5 confirm, 6 unconfirm,
// 7 void; bit 8 is always set.
using THostOperations = xkv::Word;
constexpr THostOperations kAllHostOperations = 511;

class TfrmRadical : public TXKForm {
  XKV_CLASS(TfrmRadical, TXKForm)
public:
  explicit TfrmRadical(xkv::TComponent* owner);

  AnsiString FormTitle;
  THostOperations HostMask = kAllHostOperations;
  AnsiString StartCondition;
  Variant StartValue;
  THostOpenMode OpenMode = homNormal;
  xkv::HWND HostWindow = 0;
  TBrokers* Brokers = nullptr;
  Variant OpenModeValue;
  Variant ResultValue;
  Integer CloseKind = 0;
  AnsiString DatabaseName;
  AnsiString ModuleFileName;
  TF2Mode F2Mode = f2mOpen;

  void SetModuleFileName(const AnsiString& Path) { ModuleFileName = Path; }
  // True when running inside the host (the library file is not an executable).
  bool IsHosted();
  // The program ID from the library's file name: "VORN74C.dll" gives "VORN74".
  void ExtractProgramID(AnsiString& ID) const;
  virtual void GetProgramID(AnsiString& ID) { ExtractProgramID(ID); }

  // Starts the form from the host's parameters [user, company, database, host window, context].
  virtual bool StartFromHost(const Variant& StartParams);
  // Enables the commands the host mask and the rights allow; the document forms fill it in.
  virtual void EnableCommands() {}

  // TXKForm's creation steps, then the form root's own.
  void FormCreate(xkv::TObject* Sender);
};

}  // namespace vorn
