// The user-defined store.
#include "suite/host/UserDefineStore.h"

#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/XmlDocument.h"
#include "suite/appserver/SqlDatabase.h"

namespace suite {

namespace {

using xkv::TXmlDocument;
using xkv::TXmlNode;

// Text of the placeholder comment that Overlay puts into the merged root and later replaces with
// the children's XML.
constexpr const char* kChildrenMark = "children";

AnsiString Text(const Variant& params, int index, const char* function) {
  // The index counts from the array's lower bound, so index 0 is the first element wherever the
  // array starts.
  if (!params.IsArray() || params.LowBound(1) + index > params.HighBound(1))
    throw xkv::EOleException(AnsiString(function) + ": too few parameters");
  return xkv::Trim(params[params.LowBound(1) + index].ToStr());
}

// The document of a stored or given section; no document element when the text does not load.
TXmlDocument Section(const AnsiString& xml) {
  TXmlDocument doc = TXmlDocument::New();
  if (!xml.empty()) doc.LoadXML(xml);
  return doc;
}

// The first child element Name of Node, created when missing.
TXmlNode ChildNamed(const TXmlDocument& doc, TXmlNode node, const AnsiString& name) {
  // Where several children share the name, the first one is used.
  for (const TXmlNode& child : xkv::ChildElements(node))
    if (child.NodeName() == name) return child;
  return node.AppendChild(doc.CreateElement(name));
}

// The section Common with the attributes and child elements of Own laid over it.
AnsiString Overlay(const AnsiString& common, const AnsiString& own) {
  TXmlNode base = Section(common).DocumentElement(), top = Section(own).DocumentElement();
  // If one side has no usable XML, the other is returned unchanged and nothing is merged.
  if (!base) return own;
  if (!top) return common;
  TXmlDocument merged = TXmlDocument::New();
  TXmlNode root = merged.AppendChild(merged.CreateElement(base.NodeName()));
  // The order decides who wins: a later SetAttribute overwrites an earlier one. Common a=1 b=2
  // with own b=3 gives a=1 b=3.
  for (const TXmlNode& element : {base, top}) {
    xkv::TXmlNamedNodeMap attributes = element.Attributes();
    for (int i = 0; i < attributes.Length(); ++i)
      root.SetAttribute(attributes.Item(i).NodeName(), attributes.Item(i).NodeValue());
  }
  // Gives the serialized root an open and a close tag with a known spot between them, where the
  // children can be inserted as text.
  root.AppendChild(merged.CreateComment(kChildrenMark));
  std::map<AnsiString, AnsiString> ownChildren;
  for (const TXmlNode& child : xkv::ChildElements(top)) ownChildren.emplace(child.NodeName(), child.Xml());
  AnsiString children;
  // An own child replaces the common child of that name as a whole, at the common one's position;
  // their contents are not merged. Common A, B with own B, C gives common A, own B, own C. Erasing
  // a used entry leaves the names the common section lacks for the loop below.
  for (const TXmlNode& child : xkv::ChildElements(base)) {
    auto it = ownChildren.find(child.NodeName());
    children += it == ownChildren.end() ? child.Xml() : it->second;
    if (it != ownChildren.end()) ownChildren.erase(it);
  }
  // Walks the own section again rather than the map, which is sorted by name, so that added
  // children keep their document order.
  for (const TXmlNode& child : xkv::ChildElements(top))
    if (ownChildren.count(child.NodeName())) children += child.Xml();
  AnsiString text = root.Xml();
  AnsiString mark = "<!--" + AnsiString(kChildrenMark) + "-->";
  // The first match is the placeholder, since XML escapes "<" inside the attribute values that
  // precede it.
  return text.replace(text.find(mark), mark.size(), children);
}

}  // namespace

TUserDefineStore::TUserDefineStore(AnsiString databaseFile) : file_(std::move(databaseFile)) {}

// Defined here, where SqlDatabase.h makes the database type complete, as unique_ptr needs in order
// to delete it.
TUserDefineStore::~TUserDefineStore() = default;

appserver::TSqlDatabase& TUserDefineStore::Database() {
  // The file is opened at the first use, and the connection is then kept for later calls.
  if (!db_) db_ = std::make_unique<appserver::TSqlDatabase>(file_, appserver::TSqlDatabase::dmReadWrite);
  return *db_;
}

AnsiString TUserDefineStore::Read(const AnsiString& company, const AnsiString& user, const AnsiString& scope,
                                  const AnsiString& section) {
  appserver::TSqlStatement st =
      Database().Prepare("SELECT UD005 FROM ADMUD WHERE UD001 = ?1 AND UD002 = ?2 AND UD003 = ?3 AND UD004 = ?4");
  st.BindText(1, company);
  st.BindText(2, user);
  st.BindText(3, scope);
  st.BindText(4, section);
  // A section that was never stored and one stored as empty text both read as ''.
  return st.Step() ? st.Text(0) : AnsiString();
}

void TUserDefineStore::Write(const AnsiString& company, const AnsiString& user, const AnsiString& scope,
                             const AnsiString& section, const AnsiString& xml) {
  // SQLite replaces a row only where a unique key collides, so overwriting a section relies on
  // ADMUD having such a key over its first four columns. Without a column list, the values also
  // depend on the table's column order.
  appserver::TSqlStatement st = Database().Prepare("INSERT OR REPLACE INTO ADMUD VALUES (?1, ?2, ?3, ?4, ?5)");
  st.BindText(1, company);
  st.BindText(2, user);
  st.BindText(3, scope);
  st.BindText(4, section);
  st.BindText(5, xml);
  st.Step();
}

// Answers '' when the settings may be written, else the reason. The user's company is checked
// first, then that the scope is kAllProgramsScope or a known program.
AnsiString TUserDefineStore::CheckOwner(const AnsiString& company, const AnsiString& user, const AnsiString& scope) {
  appserver::TSqlStatement st = Database().Prepare("SELECT 1 FROM ADMMF WHERE MF001 = ?1 AND MF003 = ?2");
  st.BindText(1, user);
  st.BindText(2, company);
  if (!st.Step()) return "The user " + user + " does not work for the company " + company;
  if (scope == kAllProgramsScope) return {};
  st = Database().Prepare("SELECT 1 FROM ADMMB WHERE MB001 = ?1");
  st.BindText(1, scope);
  return st.Step() ? AnsiString() : "The scope " + scope + " is neither a program nor every program";
}

Variant TUserDefineStore::Get(const Variant& params) {
  AnsiString company = Text(params, 0, "GetUserDefine"), user = Text(params, 1, "GetUserDefine");
  AnsiString program = xkv::UpperCase(Text(params, 2, "GetUserDefine")), section = Text(params, 3, "GetUserDefine");
  AnsiString common = Read(company, user, kAllProgramsScope, section);
  // When the scope for all programs is itself asked for, there is no own section to read;
  // otherwise the common one would be laid over itself.
  AnsiString own = program.empty() || program == kAllProgramsScope ? AnsiString() : Read(company, user, program, section);
  if (common.empty() && own.empty()) return {};
  if (own.empty()) return common;
  if (common.empty()) return own;
  return Overlay(common, own);
}

// Answers '' on success and the reason on refusal. Too few parameters raise an exception instead,
// because Text runs outside the try block.
Variant TUserDefineStore::Set(const Variant& params) {
  AnsiString company = Text(params, 0, "SetUserDefine"), user = Text(params, 1, "SetUserDefine");
  AnsiString scope = xkv::UpperCase(Text(params, 2, "SetUserDefine")), keyPath = Text(params, 3, "SetUserDefine");
  // The value is optional, a missing one being '', and unlike the other parameters it is not
  // trimmed.
  AnsiString value = params.HighBound(1) >= params.LowBound(1) + 4 ? params[params.LowBound(1) + 4].ToStr() : "";
  if (AnsiString refused = CheckOwner(company, user, scope); !refused.empty()) return refused;
  try {
    TXmlDocument doc;
    AnsiString name;
    // The path "." replaces the whole section, which takes its name from the root element of the
    // given XML.
    if (keyPath == ".") {
      doc = Section(value);
      if (!doc.DocumentElement()) return AnsiString("The value is no XML section: ") + doc.ParseError().Reason;
      name = doc.DocumentElement().NodeName();
    } else {
      size_t slash = keyPath.find('/');
      // "Grid/Col/Width" names the section Grid and leaves "Col/Width" as the path below its root.
      // Without a slash the whole path lands in name, and the next test refuses it.
      name = keyPath.substr(0, slash);
      if (slash == AnsiString::npos || name.empty() || slash + 1 == keyPath.size())
        return "The key path " + keyPath + " is neither Section/Key nor .";
      // The stored section is loaded first so that its other keys survive the write. If none is
      // stored, or it does not load or has another root name, an empty section is started.
      doc = Section(Read(company, user, scope, name));
      if (!doc.DocumentElement() || doc.DocumentElement().NodeName() != name) {
        doc = TXmlDocument::New();
        doc.AppendChild(doc.CreateElement(name));
      }
      TXmlNode node = doc.DocumentElement();
      AnsiString rest = keyPath.substr(slash + 1);
      // Goes one level down for each part, creating missing elements. For "Col/Width" end is 3,
      // then 9, the size, because min turns a failed find into the end of the text; start then
      // becomes 10 and the loop stops.
      for (size_t start = 0; start <= rest.size();) {
        size_t end = std::min(rest.find('/', start), rest.size());
        node = ChildNamed(doc, node, rest.substr(start, end - start));
        start = end + 1;
      }
      node.SetText(value);
    }
    // The whole section is written back, even when a single key has changed.
    Write(company, user, scope, name, doc.DocumentElement().Xml());
    return AnsiString();
  } catch (const xkv::EOleException& e) {
    return e.Message();
  }
}

}  // namespace suite
