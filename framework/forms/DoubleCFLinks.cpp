// The master-detail form's links and attachments: link cells of the body grid (hint, hand pointer
// with Ctrl, Ctrl+click starting the linked program for the current line) and the attachment button,
// whose image tells whether the current document has attachments.
#include "framework/forms/DoubleCF.h"

namespace vorn {

void TfrmDouble::gdBody1MouseMove(xkv::TObject*, xkv::TShiftState Shift, int X, int Y) {
  TrackLinkCell(gdBody1, Shift, X, Y);
}

void TfrmDouble::gdBody1MouseDown(xkv::TObject*, xkv::TMouseButton Button, xkv::TShiftState, int X, int Y) {
  if (Button != xkv::mbLeft || !LinkCursorOn) return;
  // A click on the body's fixed column does not select it: its link is followed all the same, for
  // the current line as the hint promised.
  TField* clicked = DataCellField(gdBody1, X, Y);
  if (clicked && clicked != gdBody1->SelectedField())
    OpenLinkOfColumn(BodyDataSet(), clicked->FieldName());
  else
    OpenLinkedProgram(gdBody1, BodyDataSet());
  LinkCursorOn = false;
}

void TfrmDouble::ShowAttachmentImage() {
  TdmDouble* dm = DoubleModule();
  // A closed or empty master has no current document to ask about.
  const bool attached = dm && dm->cdsMain->Active() && !dm->cdsMain->IsEmpty() && HasAttachments();
  btnAttach->SetImageIndex(attached ? AttachedImage : AttachImage);
}

void TfrmDouble::btnAttachClick(xkv::TObject*) {
  if (AttachmentsEnabled) ShowAttachments();
  LoadAttachmentKeys();
  ShowAttachmentImage();
}

}  // namespace vorn
