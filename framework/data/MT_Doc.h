// TMT_Doc, the screen-format document of a program (XML, root "MT_User"): per company, the settings
// of the form's components and of the fields of its grids (property values, default values, required
// marks, look-up settings). It answers questions about the document and applies it to a form, to the
// fields of a grid and to new records.
#pragma once

#include <memory>

#include "framework/base/CodeConverter.h"
#include "platform/classes/Component.h"
#include "platform/xml/XmlDocument.h"

namespace xkv {
class TDataSet;
}

namespace vorn {

using xkv::AnsiString;
using xkv::TXmlNode;

// What the getters answer for a setting that is not in the document: two NUL characters.
inline const AnsiString kNoSetting(2, '\0');

class TMT_Doc : public xkv::TObject {
  XKV_CLASS(TMT_Doc, xkv::TObject)
public:
  // The default document: declaration (GB2312), the comment and an empty MT_User with Components.
  TMT_Doc();
  // The default document, then LoadXml(Text); EOleException when the text does not load.
  explicit TMT_Doc(const AnsiString& Text);
  // The server's answer: an empty text, or one that does not load, gives the default document; a
  // text that does not load is written to the alert log LogName first.
  static std::unique_ptr<TMT_Doc> FromServerText(const AnsiString& Text, const AnsiString& LogName);

  // Replaces the document by the text and binds the root and its Components (created when missing);
  // EOleException when the text does not load.
  void LoadXml(const AnsiString& Text);
  AnsiString Xml() const { return document_.Xml(); }

  // The text of the setting Property of the component ComponentID; kNoSetting when any step is missing.
  void GetComponentProperty(const AnsiString& ComponentID, const AnsiString& Property, AnsiString& Text) const;
  // The text of the setting Property of the field FieldID under the root's child Element.
  void GetFieldProperty(const AnsiString& Element, const AnsiString& FieldID, const AnsiString& Property,
                        AnsiString& Text) const;
  // The last five characters of the "ID" of every node XPath selects from the root, appended to List
  // with "," between entries.
  void ListIdSuffixes(const AnsiString& XPath, AnsiString& List) const;

  // The apply operations skip a setting whose value does not convert (it is written to the alert log
  // "MT_Doc"), so one bad value costs the form only that setting.
  // Every component setting, in document order, on the form or its components.
  void ApplyComponentSettings(xkv::TComponent* Form);
  // The field settings under the root's child Element on the fields of the grid's data set, then the
  // "Index" settings once more in the order of their texts.
  void ApplyGridFieldSettings(xkv::TComponent* Grid, const AnsiString& Element);
#if XKV_EDITION >= 9
  // "DEFAULTTEXT" of visible, placed data-aware combo boxes into their fields (new records).
  void ApplyComboDefaults(xkv::TComponent* Form);
  // "DefaultText" of the grid's user-defined combo fields into the visible fields (new lines).
  void ApplyGridUdfDefaults(xkv::TComponent* Grid);
#endif
  // One setting: the published property of that name by its kind, then the settings with a meaning
  // of their own ("Parent", "DCVisible", "DisplayLabel", "Items"). A value that does not convert to
  // an integer property raises EConvertError.
  void SetComponentProperty(xkv::TComponent* Component, const AnsiString& Property, const AnsiString& Value);

  // The first child element Name of Parent; created and appended when missing and Create is set.
  void GetChildNode(const TXmlNode& Parent, const AnsiString& Name, bool Create, TXmlNode& Node) const;
  // The child Tag of Parent whose attribute "ID" is ID; created when missing and Create is set.
  void GetChildById(const TXmlNode& Parent, const AnsiString& Tag, TXmlNode& Node, bool Create,
                    const AnsiString& ID) const;

  TCodeConverter* Converter = nullptr;   // the form's; not owned

private:
  void MakeDefault();
  void Bind();
  AnsiString ForDisplay(const AnsiString& Text) const;
  TXmlNode FindComponentNode(const AnsiString& ComponentID) const;
  TXmlNode FindFieldNode(const AnsiString& Element, const AnsiString& FieldID) const;
  xkv::TComponent* TargetOf(xkv::TComponent* Form, const TXmlNode& Component) const;
  void SetParentByName(xkv::TComponent* Component, const AnsiString& Value);
  void ApplySetting(xkv::TComponent* Component, const AnsiString& Property, const AnsiString& Value);

  xkv::TXmlDocument document_;
  TXmlNode root_;
  TXmlNode components_;
};

// The Boolean rule of the settings: False when the upper-cased value occurs inside "N||FALSE||0"
// (so "N", "FALSE", "0", "F", ...), True otherwise; the empty value is True.
bool SettingIsTrue(const AnsiString& Value);

// The data set a grid shows (its published DataSource's DataSet); nil when there is none.
xkv::TDataSet* GridDataSet(xkv::TComponent* Grid);

}  // namespace vorn
