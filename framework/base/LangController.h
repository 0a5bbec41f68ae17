// Language packages: XML files, one per class and language, whose root element's attributes go to a
// form or data module and whose element named like a component goes to that component. Each attribute
// names a property path (through sub-objects, collections and indexed lines) and gives its text. The
// same files hold messages by identifier. Only presentation properties (captions, hints, list texts,
// fonts, colours, positions and sizes) can be set by a package, and package files are only looked
// for below the installation's client or server folder.
#pragma once

#include <memory>

#include "framework/base/DesignType.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/xml/XmlDocument.h"

namespace vorn {

using xkv::AnsiString;
using xkv::TComponent;
using xkv::TObject;
using xkv::TXmlDocument;
using xkv::TXmlNode;
using xkv::Variant;

class LanguageControllerError : public xkv::Exception {
public:
  using Exception::Exception;
  const char* ClassName() const override { return "LanguageControllerError"; }
};

using TLoadComponentEvent = xkv::TEvent<TComponent*, const TXmlNode&>;

// ---- package files and messages

// "CHS", "CHT" or "ENG" for the code page texts "936", "950" and "437"; '' for any other.
AnsiString LangCodeOf(const AnsiString& CodePage);
// <client path>MultiLanguage/<language code>/ of the client (server) settings; '' when the language
// code is unknown, the installation folder is not an absolute path or the folder does not exist.
AnsiString ClientLanguageFolder();
AnsiString ServerLanguageFolder();
AnsiString LanguageFolder(bool ServerSide);
// The package file of a name in the folder; '' when there is no folder.
AnsiString PackageFileName(bool ServerSide, const AnsiString& Package);
// A new document loaded from the file (its parse error tells whether that worked).
TXmlDocument LangDocFromFile(const AnsiString& FileName);
// The "Msg" attribute of the first element named Ident in the file; Default when the file, the element
// or the attribute is missing or anything fails. The file is parsed once and looked up in memory while
// it stays unchanged on disk.
AnsiString ReadPackageMessage(const AnsiString& FileName, const AnsiString& Ident, const AnsiString& Default);
AnsiString GetPackageMessage(bool ServerSide, const AnsiString& Package, const AnsiString& Ident,
                             const AnsiString& Default);

// ---- setting properties from texts

// Sets the published property at Path ("Font.Style") of Obj from Value: identifiers of integer types
// ("clRed"), enumeration and set names (trimmed), else the variant conversion to the property's type.
// An absent last property does nothing; an absent object on the way raises EPropertyError.
void SetPropPath(TObject* Obj, const AnsiString& Path, const Variant& Value);
// SetPropPath; false instead of any exception.
bool TrySetPropPath(TObject* Obj, const AnsiString& Path, const Variant& Value);
// The text of an attribute node; '' for any other node.
AnsiString NodeText(const TXmlNode& Node);
// Whether a package may set the property Name of Obj.
bool IsPresentationProperty(const TObject* Obj, const AnsiString& Name);

// ---- readers

class ILangRead {
public:
  virtual ~ILangRead() = default;
  virtual TComponent* GetComponent() const = 0;
  virtual TXmlNode GetNode() const = 0;
  virtual void SetComponent(TComponent* Component) = 0;
  virtual void SetNode(const TXmlNode& Node) = 0;
  // Key: an attribute's position (integer) or name (text); other keys do nothing.
  virtual void ReadAttribute(const Variant& Key) = 0;
  virtual void ReadAttributes() = 0;
};
using ILangReadPtr = std::shared_ptr<ILangRead>;

// Applies the attributes of one element to one component.
class TComponentRead : public ILangRead {
public:
  TComponentRead(TComponent* Component, const TXmlNode& Node);
  TComponent* GetComponent() const override { return component_; }
  TXmlNode GetNode() const override { return node_; }
  void SetComponent(TComponent* Component) override { component_ = Component; }
  void SetNode(const TXmlNode& Node) override { node_ = Node; }
  // Walks the attribute's property path from the component and sets its value.
  virtual void ReadProperty(const TXmlNode& Attribute);
  void ReadAttribute(const Variant& Key) override;
  void ReadAttributes() override;

private:
  TComponent* component_;
  TXmlNode node_;
};

// Combo boxes keep their selected item while their texts are replaced.
class TCustomComboBoxRead : public TComponentRead {
public:
  using TComponentRead::TComponentRead;
  void ReadAttributes() override;
};

class TwwDBCustomComboBoxRead : public TComponentRead {
public:
  using TComponentRead::TComponentRead;
  void ReadAttributes() override;
};

class TReaderFactory : public TObject {
  XKV_CLASS(TReaderFactory, TObject)
public:
  // The pack's data-aware combo boxes, other combo boxes, everything else.
  static ILangReadPtr CreateReader(TComponent* Component, const TXmlNode& Node);
};

// Applies an open package to a component tree.
class TLangReader : public TObject {
  XKV_CLASS(TLangReader, TObject)
public:
  explicit TLangReader(const TXmlDocument& Document);
  ~TLangReader() override;

  // The root's attributes to a form or data module, the component's own element to it, then the same
  // for every component it owns, in order of ownership.
  virtual void Apply(TComponent* AComponent);

  // Names of components whose elements are skipped (their owned components are still visited).
  xkv::TStringList* Exclusions() const { return exclusions_.get(); }
  TLoadComponentEvent BeforeLoad;
  TLoadComponentEvent AfterLoad;

protected:
  virtual void DoAfterLoad(TComponent* xComponent, const TXmlNode& xComponentNode);
  virtual void DoBeforeLoad(TComponent* xComponent, const TXmlNode& xComponentNode);

private:
  void Load(TComponent* c, const TXmlNode& node);
  bool IsExcluded(const AnsiString& name) const;
  std::unique_ptr<xkv::TStringList> exclusions_;
  TXmlDocument document_;
};

// ---- controllers

class TLanguageController : public TComponent {
  XKV_CLASS(TLanguageController, TComponent)
public:
  explicit TLanguageController(TComponent* owner);
  ~TLanguageController() override;

  const AnsiString& FileName() const { return fileName_; }
  // A different name closes the document.
  void SetFileName(const AnsiString& value);
  const TXmlDocument& Document() const { return document_; }
  xkv::TStrings* ExcludeControls() const { return excludeControls_.get(); }
  // Copies the list (nil clears it).
  void SetExcludeControls(xkv::TStrings* value);

  // True while a document with a root element is open. Opening raises LanguageControllerError for an
  // empty file name and for a file that cannot be read or parsed.
  bool Active() const;
  void SetActive(bool value);
  // LanguageControllerError "No active LanguageController!" when no document is open.
  TLangReader* GetReader() const;

  TLoadComponentEvent BeforeLoadComponent;
  TLoadComponentEvent AfterLoadComponent;
  xkv::TNotifyEvent BeforeClose;
  xkv::TNotifyEvent BeforeOpen;
  xkv::TNotifyEvent AfterOpen;
  xkv::TNotifyEvent AfterClose;

  void Loaded() override;

protected:
  virtual void DoAfterClose();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoBeforeOpen();
  virtual void DoAfterLoadComponent(TComponent* xComponent, const TXmlNode& xComponentNode);
  virtual void DoBeforeLoadComponent(TComponent* xComponent, const TXmlNode& xComponentNode);

private:
  void Open();
  void Close();
  void DropDocument();
  void ExcludeControlsChanged(TObject* Sender);

  AnsiString fileName_;
  TXmlDocument document_;
  std::unique_ptr<xkv::TStringList> excludeControls_;
  TLangReader* reader_ = nullptr;
  bool storedActive_ = false;
};

// The controller of a window: points itself at the package of a class name in the client's (or the
// server's) language folder.
class TXkLangController : public TLanguageController {
  XKV_CLASS(TXkLangController, TLanguageController)
public:
  explicit TXkLangController(TComponent* owner) : TLanguageController(owner) {}

  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType value) { designType_ = value; }
  const AnsiString& LangPackageName() const { return langPackageName_; }
  // A different name sets FileName to the package's file ('' when there is no language folder).
  void SetLangPackageName(const AnsiString& value);

private:
  TDesignType designType_ = dtClient;
  AnsiString langPackageName_;
};

}  // namespace vorn
