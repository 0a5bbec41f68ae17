// The document form's services: the screen-format document, the users' grid layouts, the user's
// stored options, the quick search in grids and the view of a linked document through the vault.
#include "framework/forms/BaseCF.h"

#include <sys/stat.h>

#include <filesystem>

#include "framework/data/AppServerIntf.h"
#include "framework/data/HostServices.h"
#include "framework/data/KnlBase.h"
#include "framework/services/PropUtils.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellAPI.h"

namespace vorn {

namespace {

using xkv::TComponent;

// Log names passed to WriteAlertLog, kept apart so that an alert about the screen format can be
// told from one about a document that was not opened.
constexpr const char* kFormatLogName = "BaseCF";
constexpr const char* kViewLogName = "BaseCF-ViewDocument";

// The data sets of the module, in component order.
std::vector<TDataSet*> ModuleDataSets(xkv::TDataModule* Module) {
  std::vector<TDataSet*> dataSets;
  for (TComponent* c : Module->ComponentList())
    if (auto* dataSet = dynamic_cast<TDataSet*>(c)) dataSets.push_back(dataSet);
  return dataSets;
}

// Kinds of file the shell would run rather than open.
constexpr const char* kRunnableExtensions[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".vbs",
                                               ".js",  ".jse", ".wsf", ".ps1", ".lnk", ".sh",  ".so",  ".dll"};

// The user's folder of local copies of the document vault: the vault's registered CopyFolder and the
// user ID; '' when the vault names none or the ID cannot name a folder.
AnsiString VaultCopyFolder(const AnsiString& UserID) {
  // With CopyFolder C:\Copies and the user anna the result is C:\Copies\anna\, trailing delimiter
  // included. An empty result makes IsOpenableCopy refuse whatever path it is given.
  xkv::TRegistry registry;
  registry.SetRootKey(xkv::HKEY_CLASSES_ROOT);
  if (!registry.OpenKeyReadOnly(progid::DocumentVault) || !registry.ValueExists("CopyFolder")) return "";
  const AnsiString folder = registry.ReadString("CopyFolder");
  // The ID becomes exactly one path component. Dots alone or a separator inside it would lead to
  // the shared folder itself or out of it, so such IDs yield no folder.
  if (folder.empty() || UserID.empty() || UserID == "." || UserID == ".." ||
      UserID.find_first_of("/\\") != AnsiString::npos)
    return "";
  return xkv::IncludeTrailingPathDelimiter(folder) + UserID + xkv::PathDelim;
}

// Path is an existing regular file inside Folder (after resolving links and "..") that is not runnable.
bool IsOpenableCopy(const AnsiString& Path, const AnsiString& Folder) {
  namespace fs = std::filesystem;
  // The error_code overloads report a failed lookup here instead of throwing, so a path that
  // cannot be examined simply counts as not openable.
  std::error_code error;
  if (Path.empty() || Folder.empty()) return false;
  // canonical fails for a path that does not exist, so a missing copy ends here. Both paths must
  // be resolved before they are compared, or a link inside the folder could point elsewhere.
  const fs::path file = fs::canonical(fs::path(Path), error);
  if (error) return false;
  const fs::path folder = fs::canonical(fs::path(Folder), error);
  if (error || !fs::is_regular_file(file, error)) return false;
  // The comparison goes by path components, not by characters. Against /copies/anna, the file
  // /copies/anna/x/doc.pdf gives x/doc.pdf and passes, while /copies/anna2/doc.pdf gives
  // ../anna2/doc.pdf and is refused.
  auto relative = file.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return false;
  // One execute bit, whether for owner, group or others, is enough to refuse the file. The
  // extension list below catches files that are runnable by name alone.
  const fs::perms perms = fs::status(file, error).permissions();
  if (error || (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none)
    return false;
  const AnsiString extension = xkv::LowerCase(file.extension().string());
  for (const char* runnable : kRunnableExtensions)
    if (extension == runnable) return false;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ screen-format document

TMT_Doc* TfrmBase::GetFormatDocument() {
  // The document is built on the first call and kept by the form, so later calls, such as one
  // ApplyGridFormat per grid, do not ask the server again.
  if (FormatDocument) return FormatDocument.get();
  TdmBase* dm = BaseModule();
#if XKV_EDITION >= 9
  // The text stays empty when there is no data module, no bound server or a failed read. A
  // document object is still created from it, so callers get a usable pointer.
  AnsiString text;
  try {
    if (dm && IsBound(dm->AppServer)) text = GetFormat(dm->AppServer, Brokers->CompanyID, Brokers->ProgramID);
  } catch (const xkv::Exception& e) {
    WriteAlertLog(kFormatLogName, "The screen-format document cannot be read: " + e.Message(), "D");
  }
  FormatDocument = TMT_Doc::FromServerText(text, kFormatLogName);
#else
  const AnsiString text =
      dm && IsBound(dm->AppServer) ? GetFormat(dm->AppServer, Brokers->CompanyID, Brokers->ProgramID) : AnsiString();
  FormatDocument = text.empty() ? std::make_unique<TMT_Doc>() : std::make_unique<TMT_Doc>(text);
#endif
  FormatDocument->Converter = XkConverter;
  return FormatDocument.get();
}

// The grid's component name is the key to its settings, so renaming a grid detaches it from the
// stored format.
void TfrmBase::ApplyGridFormat(TComponent* Grid) { GetFormatDocument()->ApplyGridFieldSettings(Grid, Grid->Name()); }

// ------------------------------------------------------------------ grid layouts and user options

void TfrmBase::SaveGridViews() {
  if (!DataModule) return;
  AnsiString id;
  GetProgramID(id);
  // User ID and program ID plus "C" identify the layouts. LoadGridViews must build the same pair,
  // or saved layouts would not be found again.
  for (TDataSet* dataSet : ModuleDataSets(DataModule)) SaveGridLayoutFile(Brokers->UserID, id + "C", dataSet, -1);
}

void TfrmBase::LoadGridViews() {
  if (!DataModule) return;
  AnsiString id;
  GetProgramID(id);
  for (TDataSet* dataSet : ModuleDataSets(DataModule)) LoadGridLayoutFile(Brokers->UserID, id + "C", dataSet, -1);
}

// The server answers with XML text in which the option is the element Key below the root. Only the
// exact text "True" counts as true, so "true" or "1" gives false, while a missing answer, root or
// element gives Default.
bool TfrmBase::GetUserSettingBool(const AnsiString& Section, const AnsiString& Key, bool Default) {
  try {
    const Variant answer = Brokers->CallServerFunction(
        "GetUserDefine", xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, Brokers->ProgramID, Section}));
    if (VarIsEmptyOrNull(answer)) return Default;
    const xkv::TXmlDocument document = LoadXmlText(answer.ToStr());
    const xkv::TXmlNode root = document.DocumentElement();
    if (!root) return Default;
    const xkv::TXmlNode node = root.SelectSingleNode(Key);
    if (!node || node.NodeType() != xkv::NODE_ELEMENT) return Default;
    return node.Text() == "True";
  } catch (const std::exception&) {
    // A user option that cannot be read keeps its default.
    return Default;
  }
}

// ------------------------------------------------------------------ quick search

xkv::TwwDBGrid* TfrmBase::ActiveGrid() const {
  xkv::TWinControl* active = ActiveControl();
  if (!active) return nullptr;
  if (auto* grid = dynamic_cast<xkv::TwwDBGrid*>(active)) return grid;
  // While a cell is being edited the focus may lie in an editor placed inside the grid, so the
  // parent of the active control is tried as well.
  return dynamic_cast<xkv::TwwDBGrid*>(active->Parent());
}

void TfrmBase::MenuItem11Click(xkv::TObject*) { mnSearch->SetEnabled(ActiveGrid() != nullptr); }

void TfrmBase::mnSearchClick(xkv::TObject*) {
  xkv::TwwDBGrid* grid = ActiveGrid();
  if (!grid) return;
  xkSearchDialog1->SetSearchGrid(grid);
  TdmBase* dm = BaseModule();
  // Fetching on scroll is switched off while the search runs and put back to its former value on
  // both ways out, including an exception, which is passed on.
  const bool fetchOnScroll = dm && dm->FetchOnScroll;
  if (dm) dm->FetchOnScroll = false;
  try {
    xkSearchDialog1->ExecuteSearch();
  } catch (...) {
    if (dm) dm->FetchOnScroll = fetchOnScroll;
    throw;
  }
  if (dm) dm->FetchOnScroll = fetchOnScroll;
}

void TfrmBase::xkSearchDialog1InitDialog(TfrmSearchDlg* Dialog) {
  Dialog->Font()->Assign(ToolBar1->Font());
  Variant caption;
  ConvertFromInput(Variant(xkSearchDialog1->Caption), caption);
  AnsiString systemCodePage;
  GetSystemCodePage(systemCodePage);
  caption = XkConverter->ConvertVariant(systemCodePage == "950" ? 2 : 0, caption);
  Dialog->SetCaption(caption.ToStr());
  // The loop runs over a copy of the component list, so that a change to the dialog's list while
  // captions are set cannot upset the iteration.
  for (TComponent* c : std::vector<TComponent*>(Dialog->ComponentList())) {
    if (!HasProperty(c, "Caption")) continue;
    Variant text;
    ConvertForDisplay(Variant(GetStrPropByName(c, "Caption")), text);
    SetStrPropByName(c, "Caption", text.ToStr());
  }
  try {
    xkv::TwwDBGrid* grid = dynamic_cast<xkv::TwwDBGrid*>(xkSearchDialog1->SearchGrid());
    TField* field = grid ? grid->SelectedField() : nullptr;
    if (!field) return;
    Dialog->cbbFields->SetItemIndex(Dialog->cbbFields->Items()->IndexOf(field->DisplayLabel()));
    // Setting the item index in code does not raise the combo box's change event, so its handler
    // is called directly to bring the dialog in line with the chosen field.
    Dialog->cbbFieldsChange(Dialog->cbbFields);
  } catch (const xkv::Exception&) {
    // The dialog opens on its own first field.
  }
}

void TfrmBase::xkSearchDialog1BeforeSearch(TfrmSearchDlg* Dialog) {
  if (!Dialog->cbbText->Text().empty()) return;
  Variant text;
  ConvertForDisplay(Variant(xkSearchDialog1->Messages()->SearchedTextBlank), text);
  Brokers->ShowMsg("E", "000032", {text});
  // Abort raises the silent exception, which ends the search without a second message after the
  // one just shown.
  xkv::Abort();
}

void TfrmBase::xkSearchDialog1AfterSearch(TfrmSearchDlg* Dialog, bool& Found) {
  if (Found) return;
  Variant text;
  ConvertForDisplay(Variant(ReplaceAll(xkSearchDialog1->Messages()->SearchedTextNotFound, "%s",
                                       Dialog->cbbText->Text(), false)),
                    text);
  Brokers->ShowMsg("E", "000032", {text});
}

void TfrmBase::xkSearchDialog1SelectField(TfrmSearchDlg*, const AnsiString& FieldName, const AnsiString&) {
  TDataSet* dataSet = xkSearchDialog1->GetSearchDataSet();
  auto* grid = dynamic_cast<xkv::TwwDBGrid*>(xkSearchDialog1->SearchGrid());
  TField* field = dataSet ? dataSet->FindField(FieldName) : nullptr;
  if (!field || !grid) return;
  // The selected index counts the grid's columns, not the data set's fields, so the column is
  // found by comparing field pointers. A field the grid does not show leaves the selection as it
  // was.
  for (int i = 0; i < grid->FieldCount(); ++i)
    if (grid->Fields(i) == field) grid->SetSelectedIndex(i);
}

// ------------------------------------------------------------------ document view

bool TfrmBase::ViewDocument() {
  TdmBase* dm = BaseModule();
  // The result is false only when there is no data module. The later exits return true even if no
  // document was found or opened.
  if (!dm || ItemFieldList.empty()) return dm != nullptr;
  // Only the first entry of the semicolon-separated list is used. It names a data set and a field
  // with a colon between them.
  AnsiString fieldName = GetToken(ItemFieldList, ";", 1), setName;
  CutHead(fieldName, ":", setName);
  auto* dataSet = dynamic_cast<TDataSet*>(dm->FindComponent(xkv::Trim(setName)));
  TField* field = dataSet ? dataSet->FindField(xkv::Trim(fieldName)) : nullptr;
  if (!field) return true;
  const Variant key = xkv::VarArrayOf({field->AsString()});
  Variant found;
  const bool checked = ViewByItem == 1 ? Brokers->CheckByValidator("INVMB", "12", key, found)
                                       : Brokers->CheckByValidator("CMSMV", "07", key, found);
  // Two elements are needed because both go into the check-out request. An array with bounds 0 to
  // 0 fails, as 0 is less than 0 + 1, and so does an empty first element.
  if (!checked || !found.IsArray() || found.HighBound(1) < found.LowBound(1) + 1 ||
      VarIsEmptyOrNull(found[found.LowBound(1)]) || found[found.LowBound(1)].ToStr().empty())
    return true;
  Variant vault = xkv::CreateOleObjectV(progid::DocumentVault);
  // The second argument is filled by CheckOut with an array whose first element is the path of the
  // local copy. A negative result or a missing array ends the view quietly.
  xkv::VariantArgs args{xkv::VarArrayOf({Brokers->UserID, "R", found[found.LowBound(1)], found[found.LowBound(1) + 1], ""}),
                        Variant()};
  if (vault.Call("CheckOut", args).AsInteger() < 0 || !args[1].IsArray()) return true;
  const AnsiString copy = args[1][args[1].LowBound(1)].ToStr();
  // Only a copy inside the user's copy folder is opened, never a program nor a path from elsewhere.
  if (!IsOpenableCopy(copy, VaultCopyFolder(Brokers->UserID))) {
    WriteAlertLog(kViewLogName, "The vault's copy is not opened: " + copy, "D");
    return true;
  }
  xkv::TShellExecuteInfo request;
  request.hwnd = Handle();
  request.lpVerb = "open";
  request.lpFile = copy;
  request.nShow = 1;
  xkv::ShellExecuteEx(request);
  return true;
}

}  // namespace vorn
