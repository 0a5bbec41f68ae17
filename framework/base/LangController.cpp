// Language packages: folders, messages, property paths, readers and controllers.
#include "framework/base/LangController.h"

#include "framework/base/LangPackages.h"
#include "framework/services/OrkestelINI.h"
#include "framework/services/PropUtils.h"
#include "framework/services/XmlUtils.h"
#include "platform/classes/Collection.h"
#include "platform/classes/TypInfo.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/Forms.h"
#include "platform/ui/IntConsts.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::SameText;
using xkv::Trim;

// Applies a language package, an XML document, to a tree of components. A controller resolves the
// package name to a file in the language folder, opens the document and creates a TLangReader for
// it; the reader walks a component and those it owns, finds the element bearing each name, and has
// a component reader turn its attributes into property values. Attribute names are property paths,
// filtered by a list of presentation properties before anything is written. The reader exists only
// while the controller is open, so a controller must be opened before its reader is asked for.
// Single messages are read from packages without a controller.
XKV_DEFINE_CLASS(TReaderFactory, xkv::TObject)
XKV_DEFINE_CLASS(TLangReader, xkv::TObject)
XKV_DEFINE_CLASS(TLanguageController, xkv::TComponent,
                 meta.Property("Active", &TLanguageController::Active, &TLanguageController::SetActive)
                     .Event("AfterClose", &TLanguageController::AfterClose)
                     .Event("AfterOpen", &TLanguageController::AfterOpen)
                     .Event("BeforeClose", &TLanguageController::BeforeClose)
                     .Event("BeforeOpen", &TLanguageController::BeforeOpen)
                     .Event("AfterLoadComponent", &TLanguageController::AfterLoadComponent)
                     .Event("BeforeLoadComponent", &TLanguageController::BeforeLoadComponent)
                     .Property("ExcludeControls", &TLanguageController::ExcludeControls,
                               &TLanguageController::SetExcludeControls))
XKV_DEFINE_CLASS(TXkLangController, TLanguageController,
                 meta.Property("LangPackageName", &TXkLangController::LangPackageName,
                               &TXkLangController::SetLangPackageName)
                     .Property("DesignType", &TXkLangController::DesignType, &TXkLangController::SetDesignType,
                               {"dtClient", "dtServer"}, "TDesignType"))

namespace {

struct LangCode {
  const char* CodePage;
  const char* Code;
};
// The code is also the name of the folder below MultiLanguage, so a new language needs both an
// entry here and a folder of that name.
constexpr LangCode kLangCodes[] = {{"936", "CHS"}, {"950", "CHT"}, {"437", "ENG"}};

// Properties a package may set: texts, list texts, fonts, colours, positions and sizes.
constexpr const char* kPresentationProperties[] = {
    "Caption",    "Hint",       "Text",      "Title",     "DisplayLabel", "DisplayWidth", "DisplayFormat",
    "DisplayValues", "Items",   "Lines",     "Tabs",      "Color",        "ParentColor",  "Font",
    "ParentFont", "TitleFont",  "ShowHint",  "Cursor",    "Left",         "Top",          "Width",
    "Height",     "Alignment",  "Layout",    "AutoSize",  "WordWrap",     "ButtonHint",   "HintWord",
    "ChildHints", "BeginWords", "FinalWords"};
constexpr const char* kFontProperties[] = {"Name", "Size", "Height", "Charset", "Style", "Color", "Pitch"};

template <size_t N>
bool Listed(const char* const (&names)[N], const AnsiString& name) {
  for (const char* n : names)
    if (SameText(n, name)) return true;
  return false;
}

AnsiString LanguageFolderOf(const AnsiString& installPath, const AnsiString& uiCodePage) {
  AnsiString code = LangCodeOf(uiCodePage);
  // Only an absolute installation path is accepted, so a relative one can never resolve against
  // the current directory.
  if (code.empty() || installPath.empty() || installPath[0] != xkv::PathDelim) return {};
  AnsiString folder = xkv::IncludeTrailingPathDelimiter(installPath) + "MultiLanguage" + xkv::PathDelim + code +
                      xkv::PathDelim;
  // With "/" as delimiter, "/opt/app" and code page 950 give "/opt/app/MultiLanguage/CHT/". A
  // folder that does not exist gives an empty text, which callers take as no package.
  return xkv::DirectoryExists(folder) ? folder : AnsiString();
}

// One part of a property path: "Items_3" is the name Items with the index 3.
struct PathPart {
  AnsiString Name;
  bool HasIndex = false;   // the part ends in "_" and something
  bool IndexValid = false; // ... and that is a non-negative decimal number
  int Index = -1;
};

// Splits at the last underscore. "Items_12" gives Items with index 12; "Items_" and "Items_x" give
// Items with HasIndex set but IndexValid false. The suffix is removed from Name in all these
// cases.
PathPart SplitPart(const AnsiString& text) {
  PathPart p;
  p.Name = Trim(text);
  size_t underscore = p.Name.rfind('_');
  if (underscore == AnsiString::npos) return p;
  AnsiString digits = p.Name.substr(underscore + 1);
  p.Name.erase(underscore);
  p.HasIndex = true;
  // At most nine digits are accepted, so the largest value is 999999999 and std::stoi cannot
  // overflow an int.
  p.IndexValid = !digits.empty() && digits.size() < 10 &&
                 digits.find_first_not_of("0123456789") == AnsiString::npos;
  if (p.IndexValid) p.Index = std::stoi(digits);
  return p;
}

// Returns at least one part, even for an empty path, which lets ReadProperty take parts.back()
// without a test. Two dots in a row give an empty part between them.
std::vector<AnsiString> SplitPath(const AnsiString& path) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start));
    if (dot == AnsiString::npos) return parts;
    start = dot + 1;
  }
}

// One step "Items_n" or "Columns_n" from obj; false when the step finds no object.
bool StepIndexed(TObject*& obj, const PathPart& part) {
  // The caller has checked that the index is valid, so n is not negative. An index past the end
  // leaves obj on the container and still counts as a step; only a missing object property makes
  // the step fail.
  const int n = part.Index;
  if (auto* collection = dynamic_cast<xkv::TCollection*>(obj)) {
    if (n < collection->Count()) obj = collection->Items(n);
    return true;
  }
  if (auto* list = dynamic_cast<xkv::TCustomListView*>(obj)) {
    if (SameText(part.Name, "Columns")) {
      // The caller admits just the names Items and Columns, so the other branch means Items.
      if (n < list->Columns()->Count()) obj = list->Columns()->Items(n);
    } else if (n < list->Items()->Count()) {
      obj = list->Items()->Item(n);
    }
    return true;
  }
  auto* tree = dynamic_cast<xkv::TCustomTreeView*>(obj);
  if (tree && SameText(part.Name, "Items")) {
    if (n < tree->Items()->Count()) obj = tree->Items()->Item(n);
    return true;
  }
  if (dynamic_cast<xkv::TListItems*>(obj)) return true;
  // For other objects the step goes to the object property of that name, and the index is not
  // applied.
  TObject* next = GetClassProp(obj, part.Name);
  if (!next) return false;
  obj = next;
  return true;
}

// Pads with empty lines until the index exists. With 2 lines and index 4, three are added and the
// value replaces the last of them.
void SetLine(xkv::TStrings* lines, int index, const AnsiString& value) {
  while (lines->Count() <= index) lines->Add("");
  lines->Put(index, value);
}

bool IsIntegerType(xkv::Word type) {
  for (xkv::Word t : {xkv::varSmallint, xkv::varInteger, xkv::varShortInt, xkv::varByte, xkv::varWord,
                      xkv::varLongWord, xkv::varInt64})
    if (type == t) return true;
  return false;
}

// These are the components that Apply also loads from the document's root element.
bool IsFormOrDataModule(const TComponent* c) {
  return dynamic_cast<const xkv::TCustomForm*>(c) || dynamic_cast<const xkv::TDataModule*>(c);
}

// An element name as a path step: then a package's message is found in its table.
bool IsPlainName(const AnsiString& name) {
  // Letters here are ASCII only. A name such as "Form1/Err" fails on the slash, and
  // ReadPackageMessage then evaluates it as a path.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

// ---- package files and messages

AnsiString LangCodeOf(const AnsiString& CodePage) {
  // The comparison is exact, so "0936" or a padded "936 " finds no code, and the language folder
  // comes out empty.
  for (const LangCode& c : kLangCodes)
    if (CodePage == c.CodePage) return c.Code;
  return {};
}

AnsiString ClientLanguageFolder() {
  // The shared pointer is held in a local so that the settings stay alive while both texts are
  // used.
  std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
  return LanguageFolderOf(settings->ClientPath, settings->UICodePage);
}

AnsiString ServerLanguageFolder() {
  TOrkestelIniS ini;
  return LanguageFolderOf(ini.ServerPath, ini.UICodePage);
}

AnsiString LanguageFolder(bool ServerSide) { return ServerSide ? ServerLanguageFolder() : ClientLanguageFolder(); }

AnsiString PackageFileName(bool ServerSide, const AnsiString& Package) {
  AnsiString folder = LanguageFolder(ServerSide);
  // An empty name stands for no package: ReadPackageMessage answers it with the default, and
  // TLanguageController::Open raises on it.
  return folder.empty() || Package.empty() ? AnsiString() : folder + Package + ".Lng";
}

TXmlDocument LangDocFromFile(const AnsiString& FileName) {
  TXmlDocument doc = NewXmlDocument();
  doc.Load(FileName);
  return doc;
}

AnsiString ReadPackageMessage(const AnsiString& FileName, const AnsiString& Ident, const AnsiString& Default) {
  if (FileName.empty()) return Default;
  try {
    std::shared_ptr<const TLangPackage> package = LangPackageOf(FileName);
    // Plain names are looked up in the package's message table. A name missing there gives the
    // default at once, without a search of the document.
    if (IsPlainName(Ident)) {
      auto it = package->Messages.find(Ident);
      return it == package->Messages.end() ? Default : it->second;
    }
    TXmlNode root = package->Document.DocumentElement();
    if (!root) return Default;
    // An Ident of "Form1/Err" becomes "//Form1/Err/@Msg", the first such attribute anywhere in the
    // document. An expression the library rejects with a standard exception ends in the default as
    // well.
    TXmlNode node = root.SelectSingleNode(xkv::Format("//%s/@%s", {Ident, "Msg"}));
    return node ? NodeText(node) : Default;
  } catch (const std::exception&) {
    return Default;
  }
}

AnsiString GetPackageMessage(bool ServerSide, const AnsiString& Package, const AnsiString& Ident,
                             const AnsiString& Default) {
  return ReadPackageMessage(PackageFileName(ServerSide, Package), Ident, Default);
}

// ---- setting properties from texts

void SetPropPath(TObject* Obj, const AnsiString& Path, const Variant& Value) {
  size_t dot = Path.find('.');
  if (dot != AnsiString::npos) {
    // Takes one object step and recurses on the rest: for "Font.Size" it fetches Font and then
    // sets Size on it. An unknown step raises, while an unknown last property is ignored below.
    TObject* sub = GetClassProp(Obj, Trim(Path.substr(0, dot)));
    if (!sub) throw xkv::EPropertyError("Unknown property: '" + Path.substr(0, dot) + "'");
    SetPropPath(sub, Path.substr(dot + 1), Value);
    return;
  }
  AnsiString name = Trim(Path);
  const xkv::TPropInfo* info = xkv::GetPropInfo(Obj, name);
  if (!info) return;
  // A package holds texts; a text is never taken as the address of an object.
  if (info->Kind == xkv::tkClass) throw xkv::EPropertyError("Property '" + name + "' takes an object, not a text");
  if (info->Kind == xkv::tkInteger && Value.IsString()) {
    // Lets a package use symbolic names for integer types with a registered converter, such as
    // "clRed" for a colour. If the text is not a known name, it falls through to the general
    // assignment, so a plain number still works.
    if (xkv::TIdentToInt convert = xkv::FindIdentToInt(info->TypeName)) {
      xkv::Integer v = 0;
      if (convert(Value.AsString(), v)) {
        xkv::SetOrdProp(Obj, name, v);
        return;
      }
    }
  }
  if ((info->Kind == xkv::tkEnumeration || info->Kind == xkv::tkSet) && Value.IsString()) {
    // Blanks around an enumeration or set text are removed here; other kinds, such as captions,
    // receive the text as it stands because its blanks may matter.
    xkv::SetPropValue(Obj, name, Variant(Trim(Value.AsString())));
    return;
  }
  xkv::SetPropValue(Obj, name, Value);
}

// The result is false only when an exception was caught. A last property that does not exist still
// gives true, because SetPropPath returns quietly for it.
bool TrySetPropPath(TObject* Obj, const AnsiString& Path, const Variant& Value) {
  try {
    SetPropPath(Obj, Path, Value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

AnsiString NodeText(const TXmlNode& Node) {
  // Elements and other nodes give an empty text, so a value has to be written as an attribute.
  return Node.NodeType() == xkv::NODE_ATTRIBUTE ? Node.Text() : AnsiString();
}

bool IsPresentationProperty(const TObject* Obj, const AnsiString& Name) {
  // Fonts have their own list because "Name" is a typeface there. On a component, "Name" is not
  // listed, so a package cannot change the name by which Apply finds its element.
  if (dynamic_cast<const xkv::TFont*>(Obj)) return Listed(kFontProperties, Name);
  return Listed(kPresentationProperties, Name);
}

// ---- readers

TComponentRead::TComponentRead(TComponent* Component, const TXmlNode& Node) : component_(Component), node_(Node) {}

void TComponentRead::ReadProperty(const TXmlNode& Attribute) {
  std::vector<AnsiString> parts = SplitPath(Attribute.NodeName());
  AnsiString value = NodeText(Attribute);
  TObject* obj = component_;
  bool navigated = false;
  // Split before the walk because the loop below can replace it when it stops early.
  PathPart last = SplitPart(parts.back());
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    PathPart part = SplitPart(parts[i]);
    if (!part.HasIndex) {
      obj = GetClassProp(obj, part.Name);
      if (!obj) return;
      navigated = true;
      continue;
    }
    // An index on another name, or one that is not a number, ends the walk: "Caption_x.Rest" sets
    // Caption on the object reached so far, and the parts after it are dropped.
    if (!part.IndexValid || !(SameText(part.Name, "Items") || SameText(part.Name, "Columns"))) {
      last = PathPart{part.Name};
      break;
    }
    if (!StepIndexed(obj, part)) return;
    navigated = true;
  }
  if (!navigated && last.IndexValid) {
    obj = GetClassProp(obj, last.Name);
    if (!obj) return;
  }
  // Checked after the walk, against the object finally reached, and before any write. A property
  // outside the lists, such as Tag or DataField, is dropped silently.
  if (!IsPresentationProperty(obj, last.Name)) return;
  if (auto* lines = dynamic_cast<xkv::TStrings*>(obj)) {
    // A string list takes values only by line number; a path without a valid index changes
    // nothing.
    if (last.IndexValid) SetLine(lines, last.Index, value);
    return;
  }
  auto* item = dynamic_cast<xkv::TListItem*>(obj);
  // Only Caption is set directly on a list item, and only Text on a tree node below; their other
  // listed names go on to TrySetPropPath.
  if (item && SameText(last.Name, "Caption")) {
    item->SetCaption(value);
    return;
  }
  auto* node = dynamic_cast<xkv::TTreeNode*>(obj);
  if (node && SameText(last.Name, "Text")) {
    node->SetText(value);
    return;
  }
  // The result is ignored on purpose of the walk: a value that cannot be converted loses this one
  // attribute, and the remaining ones are still read.
  TrySetPropPath(obj, last.Name, value);
}

void TComponentRead::ReadAttribute(const Variant& Key) {
  xkv::TXmlNamedNodeMap attrs = node_.Attributes();
  TXmlNode attr;
  // A text key selects the attribute by name, an integer key by position from 0. Other key types
  // leave attr empty, and nothing is read.
  if (Key.IsString()) attr = attrs.GetNamedItem(Key.AsString());
  else if (IsIntegerType(Key.VarType())) attr = attrs.Item(Key.AsInteger());
  if (attr) ReadProperty(attr);
}

void TComponentRead::ReadAttributes() {
  int count = node_.Attributes().Length();
  for (int i = 0; i < count; ++i) ReadAttribute(Variant(i));
}

void TCustomComboBoxRead::ReadAttributes() {
  auto* combo = dynamic_cast<xkv::TCustomComboBox*>(GetComponent());
  // Replacing lines of Items can disturb the selection, so the index is taken before the
  // attributes are read and set again afterwards. It stays the same position, now showing the
  // translated text.
  int index = combo ? combo->ItemIndex() : -1;
  TComponentRead::ReadAttributes();
  if (combo) combo->SetItemIndex(index);
}

void TwwDBCustomComboBoxRead::ReadAttributes() {
  auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(GetComponent());
  int index = combo ? combo->ItemIndex() : -1;
  TComponentRead::ReadAttributes();
  if (combo) combo->SetItemIndex(index);
}

ILangReadPtr TReaderFactory::CreateReader(TComponent* Component, const TXmlNode& Node) {
  // Tested first, so a control that would satisfy both tests gets the reader that works with
  // TwwDBComboBox.
  if (dynamic_cast<xkv::TwwDBComboBox*>(Component)) return std::make_shared<TwwDBCustomComboBoxRead>(Component, Node);
  if (dynamic_cast<xkv::TCustomComboBox*>(Component)) return std::make_shared<TCustomComboBoxRead>(Component, Node);
  return std::make_shared<TComponentRead>(Component, Node);
}

TLangReader::TLangReader(const TXmlDocument& Document)
    : exclusions_(std::make_unique<xkv::TStringList>()), document_(Document) {}

TLangReader::~TLangReader() = default;

void TLangReader::Apply(TComponent* AComponent) {
  if (!AComponent) return;
  TXmlNode root = document_.DocumentElement();
  // A form or data module is loaded from the root element first and from an element of its own
  // name second, so the latter wins where both set a property. Exclusions do not affect the root
  // element.
  if (root && IsFormOrDataModule(AComponent)) Load(AComponent, root);
  const AnsiString& name = AComponent->Name();
  if (!name.empty() && !IsExcluded(name)) {
    // The first element of that name in document order is used, at any depth, so equally named
    // components of different owners share it. The test for an empty name above keeps "//" alone
    // from being evaluated.
    TXmlNode node = document_.SelectSingleNode(xkv::Format("//%s", {name}));
    if (node) Load(AComponent, node);
  }
  // Runs for excluded and unnamed components too; an exclusion covers the component itself and not
  // those it owns.
  for (int i = 0; i < AComponent->ComponentCount(); ++i) Apply(AComponent->Components(i));
}

void TLangReader::Load(TComponent* c, const TXmlNode& node) {
  // The component already has its translated properties when the later event comes. An exception
  // from the first event or from the reading skips that event and leaves the rest of the tree
  // unread.
  DoBeforeLoad(c, node);
  TReaderFactory::CreateReader(c, node)->ReadAttributes();
  DoAfterLoad(c, node);
}

bool TLangReader::IsExcluded(const AnsiString& name) const {
  // Ignores letter case and surrounding blanks, whereas the element search in Apply distinguishes
  // case, as XML names do.
  for (int i = 0; i < exclusions_->Count(); ++i)
    if (SameText(Trim(exclusions_->Get(i)), Trim(name))) return true;
  return false;
}

void TLangReader::DoAfterLoad(TComponent* xComponent, const TXmlNode& xComponentNode) {
  if (AfterLoad) AfterLoad(xComponent, xComponentNode);
}

void TLangReader::DoBeforeLoad(TComponent* xComponent, const TXmlNode& xComponentNode) {
  if (BeforeLoad) BeforeLoad(xComponent, xComponentNode);
}

// ---- controllers

TLanguageController::TLanguageController(TComponent* owner)
    : TComponent(owner), excludeControls_(std::make_unique<xkv::TStringList>()) {
  // Listening to the list itself also catches edits made directly to its lines, not just a whole
  // list assigned through SetExcludeControls.
  excludeControls_->OnChange = xkv::Bind(this, &TLanguageController::ExcludeControlsChanged);
}

TLanguageController::~TLanguageController() { xkv::FreeAndNil(reader_); }

void TLanguageController::SetFileName(const AnsiString& value) {
  if (value == fileName_) return;
  fileName_ = value;
  // A changed file name closes the open package, since its document belongs to the old file. It is
  // not reopened here.
  SetActive(false);
}

void TLanguageController::SetExcludeControls(xkv::TStrings* value) {
  if (value) excludeControls_->Assign(value);
  else excludeControls_->Clear();
}

void TLanguageController::ExcludeControlsChanged(TObject*) {
  // The reader works on its own copy of the list, so each change is passed on while one exists.
  // Without a reader nothing is lost, because Open copies the list again.
  if (reader_) reader_->Exclusions()->Assign(excludeControls_.get());
}

// The state is derived from the document and not stored: a document without a root element counts
// as closed.
bool TLanguageController::Active() const { return document_ && document_.DocumentElement(); }

void TLanguageController::SetActive(bool value) {
  // While the component is being streamed in, its file name may not have been read yet, so the
  // value is only remembered and Loaded acts on it.
  if (HasState(xkv::csLoading)) {
    storedActive_ = value;
    return;
  }
  if (value == Active()) return;
  if (value) Open();
  else Close();
}

void TLanguageController::Loaded() {
  TComponent::Loaded();
  if (storedActive_) SetActive(true);
}

TLangReader* TLanguageController::GetReader() const {
  // Raises instead of returning nil. The pointer stays the controller's property and is freed by
  // the next Close or Open, so callers should not keep it.
  if (!Active() || !reader_) throw LanguageControllerError("No active LanguageController!");
  return reader_;
}

void TLanguageController::Open() {
  DoBeforeOpen();
  // The old document goes before the new one is checked, so a failed open leaves the controller
  // closed, with BeforeOpen called but AfterOpen not.
  DropDocument();
  if (fileName_.empty()) throw LanguageControllerError(xkv::Format("Cannot Find File %s!", {fileName_}));
  TXmlDocument doc = LangPackageOf(fileName_)->Document;
  // Checked on the local variable, so a document with a parse error never reaches document_ and
  // Active stays false.
  if (doc.ParseError().ErrorCode != 0) throw LanguageControllerError(doc.ParseError().Reason);
  document_ = doc;
  reader_ = xkv::New<TLangReader>(document_);
  reader_->Exclusions()->Assign(excludeControls_.get());
  // The handlers are handed over at opening; one assigned to the controller later takes effect
  // with the next Open.
  reader_->BeforeLoad = BeforeLoadComponent;
  reader_->AfterLoad = AfterLoadComponent;
  DoAfterOpen();
}

void TLanguageController::Close() {
  DoBeforeClose();
  // Between the two events the document and reader disappear, so BeforeClose is the last point at
  // which a handler can still use GetReader.
  DropDocument();
  DoAfterClose();
}

void TLanguageController::DropDocument() {
  document_ = TXmlDocument();
  xkv::FreeAndNil(reader_);
}

void TLanguageController::DoAfterClose() {
  if (AfterClose) AfterClose(this);
}
void TLanguageController::DoAfterOpen() {
  if (AfterOpen) AfterOpen(this);
}
void TLanguageController::DoBeforeClose() {
  if (BeforeClose) BeforeClose(this);
}
void TLanguageController::DoBeforeOpen() {
  if (BeforeOpen) BeforeOpen(this);
}
void TLanguageController::DoAfterLoadComponent(TComponent* xComponent, const TXmlNode& xComponentNode) {
  if (AfterLoadComponent) AfterLoadComponent(xComponent, xComponentNode);
}
void TLanguageController::DoBeforeLoadComponent(TComponent* xComponent, const TXmlNode& xComponentNode) {
  if (BeforeLoadComponent) BeforeLoadComponent(xComponent, xComponentNode);
}

void TXkLangController::SetLangPackageName(const AnsiString& value) {
  if (value == langPackageName_) return;
  langPackageName_ = value;
  // The name is stored first, then resolved against the server's or the client's folder. When that
  // folder is missing the file name is empty, and opening the controller raises.
  SetFileName(PackageFileName(designType_ == dtServer, value));
}

}  // namespace vorn
