// The single-table form's print services and attachments: print and preview, the print-format menus
// with the workstation's default format per document key (UserDef.ini), the attachment key of a
// document, the list of documents that have attachments, the attachment window and the removal of a
// deleted document's attachment rows.
#include "framework/base/LangController.h"
#include "framework/forms/SingleCF.h"
#include "framework/services/UserDefINI.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

using xkv::TMenuItem;

// Joins the key values as well as the key field names handed to the attachment window. Keys built
// with it are compared with ATTACH.KeyValues, so another separator would no longer find the stored
// rows.
constexpr char kAttachmentSeparator[] = "||";
constexpr char kAnnexProgId[] = "AnnexC.Class1";
constexpr char kNoFormat[] = "<无格式>";
// The attachment window may add and remove files.
constexpr char kAnnexEditable[] = "1";

AnsiString PackageText(const char* Ident, const char* Default) {
  return GetPackageMessage(false, "TfrmSingle", Ident, Default);
}

// Accepts a row that is an array as well as a bare value, so one-column answers can be read in
// either form.
Variant FirstColumn(const Variant& Row) { return Row.IsArray() ? Row[Row.LowBound(1)] : Row; }

// A key whose values hold the separator's character could stand for two documents ("1|" + "X" and
// "1" + "|X"); such a document gets no attachment service.
bool IsUnambiguousKey(const TdmSingle* Module) {
  for (const AnsiString& name : SplitNonEmpty(Module->KeyFields, ","))
    if (Module->cdsMain->FieldByName(name)->AsString().find('|') != AnsiString::npos) return false;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ print and preview

void TfrmSingle::BindPrintAndLinkHandlers() {
  // The button and both print items share one handler, as the two preview items do below. The
  // format menus are filled when they are opened and not here.
  btnPrint->OnClick = xkv::Bind(this, &TfrmSingle::miPrintClick);
  for (TMenuItem* item : {miPrint, miDirectPrint}) item->OnClick = xkv::Bind(this, &TfrmSingle::miPrintClick);
  for (TMenuItem* item : {miPreview, miPriewPrint}) item->OnClick = xkv::Bind(this, &TfrmSingle::miPreviewClick);
  popPrint->OnPopup = xkv::Bind(this, &TfrmSingle::popPrintPopup);
  MenuItem1->OnClick = xkv::Bind(this, &TfrmSingle::MenuItem1Click);
  gdHead->OnMouseMove = xkv::Bind(this, &TfrmSingle::gdHeadMouseMove);
  gdHead->OnMouseDown = xkv::Bind(this, &TfrmSingle::gdHeadMouseDown);
  gdHead->OnKeyUp = xkv::Bind(this, &TfrmSingle::gdHeadKeyUp);
}

void TfrmSingle::miPrintClick(xkv::TObject*) {
  PrintPreview = false;
  DoPrint();
}

void TfrmSingle::miPreviewClick(xkv::TObject*) {
  // The flag has to stand before DoPrint runs and to fall afterwards on both ways out; left on
  // after an exception, it would outlive this preview.
  PrintPreview = true;
  try {
    DoPrint();
  } catch (...) {
    PrintPreview = false;
    throw;
  }
  PrintPreview = false;
}

// Force is false, so a menu that is already filled keeps its items and only its mark is looked up
// again.
void TfrmSingle::popPrintPopup(xkv::TObject*) { BuildFormatMenu(miVoucherFormatsPrint, false); }

void TfrmSingle::MenuItem1Click(xkv::TObject*) { BuildFormatMenu(miVoucherFormats, false); }

// ------------------------------------------------------------------ print formats

void TfrmSingle::GetFormatKeyField(AnsiString& Name) {
  Name = FormatKeyField;
  // Without a field set for the form, the first key field decides: "TA001,TA002" gives "TA001".
  if (Name.empty() && SingleModule()) Name = GetToken(SingleModule()->KeyFields, ",", 1);
}

void TfrmSingle::GetFormatKey(AnsiString& Value) {
  // Cleared first, so each early return and an unknown field give an empty key.
  Value.clear();
  AnsiString name;
  GetFormatKeyField(name);
  TdmSingle* dm = SingleModule();
  if (!dm || name.empty()) return;
  if (TField* field = dm->cdsMain->FindField(xkv::Trim(name))) Value = field->AsString();
}

// The formats are read once per menu unless Force is set, but the mark is renewed on each call
// because the default belongs to the key of the current document.
void TfrmSingle::BuildFormatMenu(TMenuItem* Menu, bool Force) {
  if (Force || Menu->Count() == 0) {
    Menu->Clear();
    auto addItem = [&](const AnsiString& caption) {
      Variant text(caption);
      ConvertForDisplayInPlace(text);
      auto* item = xkv::New<TMenuItem>(this);
      // Named after the menu and the position, so a script can pick a format.
      item->SetName(Menu->Name() + xkv::IntToStr(Menu->Count() + 1));
      item->SetCaption(text.ToStr());
      item->SetRadioItem(true);
      Menu->Add(item);
      return item;
    };
    const AnsiString programId = xkv::UpperCase(PrintProgramID);
    // Matches the program anywhere within NT001. Both sides are in upper case, so the spelling of
    // the case does not matter.
    const AnsiString pattern = "%" + programId + "%";
    const AnsiString query =
        "select NT001,NT002 from WARRANT where UPPER(NT001) like " + xkv::QuotedStr(pattern) + " order by NT002";
    std::vector<Variant> rows;
    try {
      // Only NT002 is asked for as a result column, so the first column of a row is the caption.
      rows = ServerRows(Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, "NT002"})));
    } catch (const xkv::Exception&) {
      // A failing query offers no format, as a print program without formats does.
    }
    for (const Variant& row : rows)
      addItem(FirstColumn(row).ToStr())->OnClick = xkv::Bind(this, &TfrmSingle::MenuItemVoucherFormatClick);
    // The placeholder is disabled and gets no handler. It also brings the count to 1, so the next
    // opening does not ask the server again unless Force is set.
    if (Menu->Count() == 0) addItem(kNoFormat)->SetEnabled(false);
  }
  CheckLocalDefaultFormat(Menu);
}

void TfrmSingle::ReadLocalDefaultFormat(const AnsiString& Key, AnsiString& Format) {
  // The program ID must be put in upper case here just as in MenuItemVoucherFormatClick, or a
  // written default would not be found again.
  Format = TUserDefIni().ReadFormat(xkv::UpperCase(PrintProgramID), Key);
}

void TfrmSingle::CheckLocalDefaultFormat(TMenuItem* Menu) {
  if (Menu->Count() == 0) return;
  AnsiString key, format;
  GetFormatKey(key);
  ReadLocalDefaultFormat(key, format);
  // kNewFormat takes the mark from every item. A format that is not in the menu changes no mark.
  if (format == kNewFormat) {
    for (int i = 0; i < Menu->Count(); ++i) Menu->Items(i)->SetChecked(false);
  } else if (TMenuItem* item = Menu->Find(format)) {
    item->SetChecked(true);
  }
}

void TfrmSingle::MenuItemVoucherFormatClick(xkv::TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  // The item's present state picks the question: a marked format is about to lose its role as
  // default, an unmarked one to gain it.
  Variant question(item->Checked() ? PackageText("sCancelDefaultFormat", "是否要取消本机默认格式?")
                                   : PackageText("sSetDefaultFormat", "将格式[%s]设为本机默认格式?"));
  ConvertForDisplayInPlace(question);
  // A replacement suits both questions: the default text for cancelling has no %s and stays as it
  // is, while the other takes the caption.
  const AnsiString text = ReplaceAll(question.ToStr(), "%s", item->Caption(), false);
  // Anything but OK raises the silent abort: nothing changes.
  Brokers->ShowMsg("W", "100079", {text});
  // Flipped before the file is touched, because the new state decides below between writing and
  // deleting. The handler flips it back if that fails.
  item->SetChecked(!item->Checked());
  AnsiString key;
  GetFormatKey(key);
  const AnsiString prefix = xkv::UpperCase(PrintProgramID);
  try {
    TUserDefIni ini;
    if (item->Checked()) ini.WriteFormat(prefix, key, item->Caption());
    else ini.DeleteFormat(prefix, key);
  } catch (const xkv::Exception&) {
    item->SetChecked(!item->Checked());
    Brokers->ShowMsg("E", "000032", {PackageText("sUpdError", "更新失败!")});
  }
}

// ------------------------------------------------------------------ attachments

void TfrmSingle::GetAttachmentKey(const AnsiString& Separator, AnsiString& Key) {
  Key.clear();
  TdmSingle* dm = SingleModule();
  if (!dm) return;
  AnsiString autoKey;
  dm->GetAutoKeyField(autoKey);
  // While a document with automatic numbering is being added, its number is taken from NewDocNo
  // instead of the record.
  const bool numbering = EditState == esAdd && dm->AutoKeyOn;
  for (const AnsiString& name : SplitNonEmpty(dm->KeyFields, ",")) {
    if (numbering && xkv::SameText(name, autoKey)) Key += NewDocNo;
    else Key += dm->cdsMain->FieldByName(name)->AsString();
    // Added after each field, also after an empty one, so the positions stay fixed. With "||", the
    // values "310" and "0001" first give "310||0001||", and the last separator is cut off below.
    Key += Separator;
  }
  // Without key fields the key is empty and there is no separator to cut.
  if (!Key.empty()) Key.resize(Key.size() - Separator.size());
}

void TfrmSingle::LoadAttachmentKeys() {
  // Emptied before the query, so a failing call leaves no keys of an earlier load behind.
  AttachmentKeys->Clear();
  const AnsiString query = "SELECT DISTINCT KeyValues FROM ATTACH WHERE Parent=" + xkv::QuotedStr(Brokers->ProgramID) +
                           " AND CompanyID=" + xkv::QuotedStr(Brokers->CompanyID);
  const Variant answer =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, "KeyValues", Brokers->DatabaseName, "N"}));
  for (const Variant& row : ServerRows(answer)) AttachmentKeys->Add(FirstColumn(row).ToStr());
}

// Looks in the list that LoadAttachmentKeys filled and asks no server, so it tells the state of
// the last load, less what DoDelete has taken out.
bool TfrmSingle::HasAttachments() {
  AnsiString key;
  GetAttachmentKey(kAttachmentSeparator, key);
  int index = 0;
  return AttachmentKeys->Find(key, index);
}

void TfrmSingle::ShowAttachments() {
  TdmSingle* dm = SingleModule();
  // A document being added gets no window. One being modified does, while in the other states
  // miLast has to be enabled as well.
  if (!dm || !AttachmentsEnabled || EditState == esAdd || (EditState != esModify && !miLast->Enabled())) return;
  if (!IsUnambiguousKey(dm))
    throw xkv::Exception(PackageText("sAmbiguousKey", "单据键值含有字符\"|\", 不能管理附件"));
  AnsiString key;
  GetAttachmentKey(kAttachmentSeparator, key);
  CurrentAttachmentKey = key;
  AnsiString program;
  GetProgramID(program);
  const Variant annex = xkv::CreateOleObjectV(kAnnexProgId);
  // The arguments are passed by position. The field names get the same separator as the values, so
  // "TA001,TA002" goes with a key such as "310||0001".
  annex.Call("Init", {xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, program, key,
                                       ReplaceAll(dm->KeyFields, ",", kAttachmentSeparator, false),
                                       kAnnexEditable})});
  // Set before ShowModal, so the window knows its parent when it opens.
  annex.Put("ParentHandle", Variant(static_cast<Integer>(Handle())));
  annex.Call("ShowModal");
}

bool TfrmSingle::DoDelete(bool Ask) {
  TdmSingle* dm = SingleModule();
  AnsiString key;
  // The key must be built before the base class deletes, since afterwards the record it is read
  // from is gone. An inactive or empty dataset or an ambiguous key leaves it empty, and then no
  // attachment row is touched.
  if (dm && dm->cdsMain->Active() && !dm->cdsMain->IsEmpty() && IsUnambiguousKey(dm))
    GetAttachmentKey(kAttachmentSeparator, key);
  // If the base class does not delete, the attachment rows and the list stay as they are.
  if (!TfrmBase::DoDelete(Ask)) return false;
  if (!key.empty()) {
    try {
      CurrentAttachmentKey.clear();
      const AnsiString statement = "DELETE FROM ATTACH WHERE Parent=" + xkv::QuotedStr(Brokers->ProgramID) +
                                   " AND CompanyID=" + xkv::QuotedStr(Brokers->CompanyID) +
                                   " AND KeyValues=" + xkv::QuotedStr(key);
      Brokers->CallServerFunction("TransactionSQL", xkv::VarArrayOf({xkv::VarArrayOf({statement}), ""}));
    } catch (const xkv::Exception&) {
      // The document is gone either way; rows the server could not remove stay there.
    }
#if XKV_EDITION >= 9
    int index = 0;
    // Done even when the server call failed, so HasAttachments no longer finds the deleted
    // document.
    if (AttachmentKeys->Find(key, index)) AttachmentKeys->Delete(index);
#endif
  }
  // After the deletion the dataset stands on another record or on none, so the rights are set
  // anew.
  ApplyRecordRights(dm->cdsMain);
  return true;
}

}  // namespace vorn
