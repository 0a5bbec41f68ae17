// The screen-format document.
#include "framework/data/MT_Doc.h"

#include <algorithm>

#include "framework/base/CompUtils.h"
#include "framework/services/PropUtils.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"

namespace vorn {

namespace {

using xkv::TComponent;
using xkv::TField;

constexpr const char* kRoot = "MT_User";
constexpr const char* kComponents = "Components";
constexpr const char* kFalseTexts = "N||FALSE||0";
// ListIdSuffixes keeps this many characters from the end of an ID: "edtTA001" gives "TA001", and a
// shorter ID stays whole.
constexpr int kIdSuffixLength = 5;
constexpr const char* kApplyLogName = "MT_Doc";

AnsiString IdOf(const TXmlNode& node) {
  // A missing attribute comes back as Null and is turned into an empty text, so callers can
  // compare and search without a Null test.
  xkv::Variant id = node.GetAttribute("ID");
  return id.IsNull() ? AnsiString() : id.ToStr();
}

bool IsTextKind(xkv::TTypeKind kind) {
  return kind == xkv::tkChar || kind == xkv::tkWChar || kind == xkv::tkString || kind == xkv::tkLString ||
         kind == xkv::tkWString;
}

#if XKV_EDITION >= 9
bool IsMemo(const TField* field) {
  return field->DataType() == xkv::ftMemo || dynamic_cast<const xkv::TMemoField*>(field) != nullptr;
}
#endif

}  // namespace

XKV_DEFINE_CLASS(TMT_Doc, xkv::TObject)

bool SettingIsTrue(const AnsiString& Value) {
  // The upper-cased value is looked up in the list of false texts: "n", "False" and "0" are found
  // and give false, "Y" is not found and gives true. An empty setting counts as true.
  return Value.empty() || xkv::Pos(xkv::UpperCase(Value), kFalseTexts) == 0;
}

xkv::TDataSet* GridDataSet(TComponent* Grid) {
  // The property is read by name, so the grid can be of any class that publishes a DataSource.
  auto* source = dynamic_cast<xkv::TDataSource*>(GetClassProp(Grid, "DataSource"));
  return source ? source->DataSet() : nullptr;
}

TMT_Doc::TMT_Doc() { MakeDefault(); }

// Throws EOleException when the text does not parse, so no half-loaded object comes into being;
// FromServerText relies on this to fall back.
TMT_Doc::TMT_Doc(const AnsiString& Text) {
  MakeDefault();
  LoadXml(Text);
}

// The result is never null. Blank text gives the default document silently, and text that fails to
// load gives it after a log entry, so a broken document does not stop the form.
std::unique_ptr<TMT_Doc> TMT_Doc::FromServerText(const AnsiString& Text, const AnsiString& LogName) {
  if (!xkv::Trim(Text).empty()) {
    try {
      return std::make_unique<TMT_Doc>(Text);
    } catch (const xkv::Exception& e) {
      WriteAlertLog(LogName, "The screen-format document does not load: " + e.Message(), "D");
    }
  }
  return std::make_unique<TMT_Doc>();
}

void TMT_Doc::MakeDefault() {
  document_ = NewXmlDocument();
  document_.AppendChild(document_.CreateProcessingInstruction("xml", "version=\"1.0\" encoding=\"GB2312\""));
  document_.AppendChild(document_.CreateComment("LumoraERP用户设置"));
  TXmlNode root = document_.AppendChild(document_.CreateElement(kRoot));
  root.SetAttribute("CompanyID", "");
  root.SetAttribute("ProgID", "");
  // Bind also adds the Components element, which is why it is not created here.
  Bind();
}

// Must follow every replacement of document_, because root_ and components_ point into it and
// would otherwise still refer to the previous tree. A document without a Components element gets
// an empty one.
void TMT_Doc::Bind() {
  root_ = document_.DocumentElement();
  GetChildNode(root_, kComponents, true, components_);
}

void TMT_Doc::LoadXml(const AnsiString& Text) {
  // The text is parsed into a separate document, so a failure leaves the present one and its bound
  // nodes untouched.
  xkv::TXmlDocument loaded = NewXmlDocument();
  if (!loaded.LoadXML(Text) || !loaded.DocumentElement())
    throw xkv::EOleException("The screen-format document does not load: " + loaded.ParseError().Reason);
  document_ = loaded;
  Bind();
}

AnsiString TMT_Doc::ForDisplay(const AnsiString& Text) const {
  // Without a converter the text is shown as stored.
  return Converter ? Converter->ProgramToDisplay(xkv::Variant(Text)).ToStr() : Text;
}

// ------------------------------------------------------------------ nodes

void TMT_Doc::GetChildNode(const TXmlNode& Parent, const AnsiString& Name, bool Create, TXmlNode& Node) const {
  // Cleared first so that a miss gives an empty node. Parent and Node must therefore be different
  // variables, or the parent would be lost before the search. Names are compared with exact case.
  Node = TXmlNode();
  if (!Parent) return;
  for (const TXmlNode& child : xkv::ChildElements(Parent))
    if (child.NodeName() == Name) {
      Node = child;
      return;
    }
  // Parent is const, so the append goes through a copy of the handle, which refers to the same
  // element.
  if (Create) Node = TXmlNode(Parent).AppendChild(document_.CreateElement(Name));
}

void TMT_Doc::GetChildById(const TXmlNode& Parent, const AnsiString& Tag, TXmlNode& Node, bool Create,
                           const AnsiString& ID) const {
  Node = TXmlNode();
  if (!Parent) return;
  // For Tag "Field" and ID "TA001" the path is Field[@ID='TA001'], which matches direct children
  // of Parent only.
  Node = Parent.SelectSingleNode(Tag + "[@ID='" + ID + "']");
  if (Node || !Create) return;
  Node = TXmlNode(Parent).AppendChild(document_.CreateElement(Tag));
  Node.SetAttribute("ID", ID);
}

TXmlNode TMT_Doc::FindComponentNode(const AnsiString& ComponentID) const {
  TXmlNode node;
  // Nothing is created on a miss, so asking for a setting leaves the document unchanged.
  GetChildById(components_, "Component", node, false, ComponentID);
  return node;
}

TXmlNode TMT_Doc::FindFieldNode(const AnsiString& Element, const AnsiString& FieldID) const {
  TXmlNode element, node;
  GetChildNode(root_, Element, false, element);
  // A missing element leaves the variable empty, and GetChildById answers an empty parent with an
  // empty node, so no test is needed in between.
  GetChildById(element, "Field", node, false, FieldID);
  return node;
}

// ------------------------------------------------------------------ questions

void TMT_Doc::GetComponentProperty(const AnsiString& ComponentID, const AnsiString& Property, AnsiString& Text) const {
  TXmlNode setting;
  GetChildNode(FindComponentNode(ComponentID), Property, false, setting);
  // kNoSetting lets the caller tell an absent setting from one that is present with an empty text.
  Text = setting ? setting.Text() : kNoSetting;
}

void TMT_Doc::GetFieldProperty(const AnsiString& Element, const AnsiString& FieldID, const AnsiString& Property,
                               AnsiString& Text) const {
  TXmlNode setting;
  GetChildNode(FindFieldNode(Element, FieldID), Property, false, setting);
  Text = setting ? setting.Text() : kNoSetting;
}

void TMT_Doc::ListIdSuffixes(const AnsiString& XPath, AnsiString& List) const {
  for (const TXmlNode& node : root_.SelectNodes(XPath)) {
    AnsiString id = IdOf(node);
    AnsiString suffix = id.size() > kIdSuffixLength ? id.substr(id.size() - kIdSuffixLength) : id;
    // The list is appended to, not cleared: IDs "edtTA001" and "edtTB004" turn an empty List into
    // "TA001,TB004", and a filled one is continued after a comma.
    List += (List.empty() ? "" : ",") + suffix;
  }
}

// ------------------------------------------------------------------ applying

TComponent* TMT_Doc::TargetOf(TComponent* Form, const TXmlNode& Component) const {
  AnsiString id = IdOf(Component);
  // A form is not among its own components, so its name is compared first; that lets the document
  // hold settings for the form itself.
  return xkv::SameText(id, Form->Name()) ? Form : Form->FindComponent(id);
}

void TMT_Doc::ApplyComponentSettings(TComponent* Form) {
  for (const TXmlNode& component : xkv::ChildElements(components_)) {
    TComponent* target = TargetOf(Form, component);
    // The document may name components this form does not have; their settings are passed over.
    if (!target) continue;
    for (const TXmlNode& setting : xkv::ChildElements(component))
      ApplySetting(target, setting.NodeName(), ForDisplay(setting.Text()));
  }
}

void TMT_Doc::ApplyGridFieldSettings(TComponent* Grid, const AnsiString& Element) {
  TXmlNode element;
  GetChildNode(root_, Element, false, element);
  xkv::TDataSet* dataSet = GridDataSet(Grid);
  if (!element || !dataSet) return;
  std::vector<std::pair<AnsiString, TField*>> indexes;
  // Iterates over a copy because applying an Index setting reorders the data set's own field list.
  for (TField* field : std::vector<TField*>(dataSet->FieldList())) {
#if XKV_EDITION >= 9
    if (IsMemo(field)) continue;
#endif
    TXmlNode node;
    GetChildById(element, "Field", node, false, field->FieldName());
    for (const TXmlNode& setting : xkv::ChildElements(node)) {
      AnsiString value = ForDisplay(setting.Text());
      ApplySetting(field, setting.NodeName(), value);
      // Each move can shift fields placed earlier, so the Index settings are collected and applied
      // again below, once every field has been through. The stable sort keeps fields with equal
      // values in field-list order.
      if (setting.NodeName() == "Index") indexes.emplace_back(value, field);
    }
  }
  std::stable_sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [value, field] : indexes) ApplySetting(field, "Index", value);
}

#if XKV_EDITION >= 9
void TMT_Doc::ApplyComboDefaults(TComponent* Form) {
  for (const TXmlNode& component : xkv::ChildElements(components_)) {
    auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(TargetOf(Form, component));
    // Combos that are hidden, stand at or beyond the form's left edge, or are not bound to a field
    // get no default.
    if (!combo || !combo->Visible() || combo->Left() <= 0 || !combo->DataSource() ||
        !combo->DataSource()->DataSet() || !combo->Field())
      continue;
    for (const TXmlNode& setting : xkv::ChildElements(component))
      if (xkv::SameText(setting.NodeName(), "DEFAULTTEXT") && !setting.Text().empty())
        AssignFieldText(combo->Field(), setting.Text(), false);
  }
}

void TMT_Doc::ApplyGridUdfDefaults(TComponent* Grid) {
  TXmlNode element;
  // The element bears the grid's own name here, whereas ApplyGridFieldSettings is told which
  // element to use.
  GetChildNode(root_, Grid->Name(), false, element);
  xkv::TDataSet* dataSet = GridDataSet(Grid);
  if (!element || !dataSet) return;
  for (const TXmlNode& node : xkv::ChildElements(element)) {
    AnsiString id = IdOf(node);
    TXmlNode controlType, defaultText;
    GetChildNode(node, "ControlType", false, controlType);
    GetChildNode(node, "DefaultText", false, defaultText);
    // Only Field nodes that have "UDF" in their ID, control type Combo and a default that is not
    // blank qualify. ID "UDF01" with ControlType "Combo" and DefaultText "A" writes A, provided
    // the data set has that field and it is visible.
    if (node.NodeName() != "Field" || xkv::Pos("UDF", id) == 0 || !controlType || controlType.Text() != "Combo" ||
        !defaultText || xkv::Trim(defaultText.Text()).empty())
      continue;
    TField* field = dataSet->FindField(id);
    if (field && field->Visible()) AssignFieldText(field, defaultText.Text(), false);
  }
}
#endif

void TMT_Doc::ApplySetting(TComponent* Component, const AnsiString& Property, const AnsiString& Value) {
  try {
    SetComponentProperty(Component, Property, Value);
  } catch (const xkv::EConvertError& e) {
    // A value that does not convert, such as "abc" for an integer property, costs only that one
    // setting: it is logged and the caller's loop goes on. Other exceptions pass through. Fields
    // are logged by field name, other components by component name.
    auto* field = dynamic_cast<TField*>(Component);
    AnsiString name = field ? field->FieldName() : Component->Name();
    WriteAlertLog(kApplyLogName, name + "." + Property + " = " + Value + ": " + e.Message(), "D");
  }
}

void TMT_Doc::SetComponentProperty(TComponent* Component, const AnsiString& Property, const AnsiString& Value) {
  // Works in two steps: first the property of that name is set according to its type, then a few
  // names get special handling below, even when the component has no such writable property.
  const xkv::TPropInfo* info = xkv::GetPropInfo(Component, Property);
  if (info && info->Writable()) {
    if (info->Kind == xkv::tkInteger || info->Kind == xkv::tkInt64)
      SetOrdPropByName(Component, Property, xkv::StrToInt(xkv::Trim(Value)));
    else if (IsTextKind(info->Kind))
      SetStrPropByName(Component, Property, Value);
    else if (info->Kind == xkv::tkEnumeration)
      SetOrdPropByName(Component, Property, SettingIsTrue(Value) ? 1 : 0);
  }
  if (Property == "Parent") {
    SetParentByName(Component, Value);
  } else if (Property == "DCVisible") {
    // A tab sheet is shown or hidden through its tab, other components through Visible.
    if (auto* page = dynamic_cast<xkv::TTabSheet*>(Component)) page->SetTabVisible(SettingIsTrue(Value));
    else SetOrdPropByName(Component, "Visible", SettingIsTrue(Value) ? 1 : 0);
  } else if (Property == "DisplayLabel") {
    // A component that has a writable DisplayLabel already received it above; the same text also
    // goes to Caption.
    SetStrPropByName(Component, "Caption", Value);
#if XKV_EDITION >= 9
  } else if (Property == "Items") {
    auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(Component);
    // Only combos with "UDF" in their name take their list from the document; the others keep
    // their own items.
    if (combo && xkv::Pos("UDF", combo->Name()) > 0) combo->Items()->SetText(ReplaceAll(Value, "\r\n", "\t", false));
#endif
  }
}

void TMT_Doc::SetParentByName(TComponent* Component, const AnsiString& Value) {
  auto* control = dynamic_cast<xkv::TControl*>(Component);
  TComponent* form = Component->Owner();
  if (!control || !form) return;
  auto moveTo = [&](TComponent* target) {
    // A target that is missing or cannot contain controls leaves the control where it is.
    if (auto* parent = dynamic_cast<xkv::TWinControl*>(target)) control->SetParent(parent);
  };
  // Value has already been through ForDisplay in ApplyComponentSettings, so the stored word must
  // be converted the same way before comparing. The English word is matched as it stands.
  if (Value == ForDisplay("单头") || Value == "Header") return moveTo(form->FindComponent("pnlHead"));
  if (Value == ForDisplay("单尾") || Value == "Tail") return moveTo(form->FindComponent("pnlFoot"));
  auto* pages = dynamic_cast<xkv::TPageControl*>(form->FindComponent("pgHead"));
  if (!pages) return;
  for (int i = 0; i < pages->PageCount(); ++i) {
    xkv::TTabSheet* page = pages->Pages(i);
    // A page is recognised by name or by caption. The loop does not stop at a match, so when
    // several pages match, the control ends up on the last one.
    if (page->Name() == Value) moveTo(page);
    if (page->Caption() == Value) moveTo(page);
  }
}

}  // namespace vorn
