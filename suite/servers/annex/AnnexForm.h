// The attachment window of "AnnexC.Class1": the document's attachments in lbFiles ("name (bytes)"),
// btnAdd attaches a file (its path is typed into the add window, a choice of the dialog service),
// btnRemove removes one (chosen among the attached names), btnClose closes the window. Adding and
// removing are offered only when the window may change the attachments; a refused action shows an
// error box and changes nothing.
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "suite/servers/annex/AttachmentStore.h"

namespace suite::annex {

class TfrmAnnex : public xkv::TForm {
  XKV_CLASS(TfrmAnnex, xkv::TForm)
public:
  explicit TfrmAnnex(xkv::TComponent* owner);
  // Shows the document's attachments; the store outlives the window.
  void Open(TAttachmentStore* store, const AnsiString& user, bool editable);

  xkv::TListBox* lbFiles = nullptr;
  xkv::TButton* btnAdd = nullptr;
  xkv::TButton* btnRemove = nullptr;
  xkv::TButton* btnClose = nullptr;

private:
  xkv::TButton* AddButton(const char* name, const char* caption, int left);
  void btnAddClick(xkv::TObject* sender);
  void btnRemoveClick(xkv::TObject* sender);
  void Refresh();
  void ShowError(const AnsiString& text);

  TAttachmentStore* store_ = nullptr;
  AnsiString user_;
};

}  // namespace suite::annex
