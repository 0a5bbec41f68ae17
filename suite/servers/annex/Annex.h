// "AnnexC.Class1", the suite's attachment server:
//   Init([company, user, program, document key, key fields, mode]): the document whose attachments
//       the window shows; mode "1" lets it add and remove them, any other mode only lists them. The
//       user must be an active user of the company and every value but the key fields given, else
//       EOleException. Files of the document that are no longer listed are deleted.
//   ParentHandle: the window the attachment window belongs to.
//   ShowModal: shows the attachment window (AnnexForm.h) modally; answers its modal result.
// The attachments are kept by TAttachmentStore in the registered company database and the
// installation's server folder.
#pragma once

#include <memory>

#include "platform/rtl/Dispatch.h"
#include "suite/servers/annex/AttachmentStore.h"

namespace suite::annex {

inline constexpr char kAnnexProgId[] = "AnnexC.Class1";

class TAnnex : public xkv::TAutoObject {
public:
  // Without a database file and folder, the registered company database (COPNV01S.Class1) and the
  // installation's server folder.
  explicit TAnnex(AnsiString databaseFile = {}, AnsiString serverFolder = {});
  ~TAnnex();

private:
  void Init(const xkv::Variant& values);
  xkv::Variant ShowModal();

  AnsiString databaseFile_, serverFolder_;
  std::unique_ptr<TAttachmentStore> store_;
  AnsiString user_;
  bool editable_ = false;
  xkv::Variant parentHandle_;
};

}  // namespace suite::annex
