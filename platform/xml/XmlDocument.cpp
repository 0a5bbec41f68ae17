// The XML DOM over pugixml. The tree is kept in UTF-8; every text crosses to the process code page at
// the API. Nodes made by the document wait in a second tree until they are appended (a copy then takes
// their place, and the handle follows it), and a reload starts a new tree, so no handle ever refers
// to freed memory.
#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Wraps pugixml trees in shared handles for loading, walking, querying, editing and saving XML. A
// load turns the bytes into UTF-8, parses them into a fresh XmlTree and swaps it into the
// document's State; handles made earlier keep their old tree alive through their own pointer.
// Created nodes start under limbo, and AppendChild puts them into place and re-points the handle's
// Ref. Reading and XPath calls wrap their pugixml results with Make, which turns a null node into
// an unassigned handle. A document needs New before it can load, save or create nodes.
struct XmlTree {
  pugi::xml_document doc;
  pugi::xml_document limbo;   // nodes made by the document and not yet appended
  bool preserveWhiteSpace = false;
};

// Copies of a TXmlNode share one Ref, so when AppendChild changes tree and node here, those copies
// follow. For an attribute both node and attr are set; attr is null for other nodes, and that is
// how the methods tell the two apart.
struct TXmlNode::Ref {
  std::shared_ptr<XmlTree> tree;
  pugi::xml_node node;        // the node, or the element that holds the attribute
  pugi::xml_attribute attr;
};

// Shared by the copies of a TXmlDocument, so a reload through one copy is seen by the others.
// Nodes hold the XmlTree and not this State, which is why replacing tree leaves existing nodes on
// the previous one.
struct TXmlDocument::State {
  std::shared_ptr<XmlTree> tree = std::make_shared<XmlTree>();
  TXmlParseError error;
  bool validateOnParse = true;
};

namespace {

using Ref = TXmlNode::Ref;

std::string ToUtf8(const AnsiString& s) { return AnsiToUtf8(s); }
AnsiString FromUtf8(const std::string& s) { return Utf8ToAnsi(s); }

[[noreturn]] void Fail(const AnsiString& message) { throw EOleException(message, XML_E_SYNTAX, "msxml"); }

// Each call makes a new Ref, even for a node that already has a handle; operator== therefore
// compares the pugixml handles and not the Refs.
TXmlNode Make(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node, pugi::xml_attribute attr = {}) {
  if (!node) return {};
  return TXmlNode(std::make_shared<Ref>(Ref{tree, node, attr}));
}

// Works on single UTF-8 bytes: a byte from 0x80 up passes as part of a non-ASCII character,
// without checking which character it is. The parameter is unsigned because std::isalpha is
// undefined for negative values other than EOF.
bool IsNameStart(unsigned char c) { return c >= 0x80 || std::isalpha(c) || c == '_' || c == ':'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

// Throws for an empty name, a bad first byte or a bad later byte: "a1" passes, "1a" and "a b" do
// not. Callers run it before they add a node or attribute, so a refused name leaves the tree as it
// was.
void RequireName(const std::string& name) {
  bool ok = !name.empty() && IsNameStart(static_cast<unsigned char>(name[0]));
  for (unsigned char c : name) ok = ok && IsNameChar(c);
  if (!ok) Fail("This name is not a valid XML name: '" + FromUtf8(name) + "'.");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// In a text of blanks only, b reaches e and the result is empty. For " a b " b is 1 and e is 4,
// which gives "a b": inner blanks stay.
std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Appends in document order and goes down into child elements; comments and processing
// instructions add nothing. <a>x<b>y</b><!--z-->w</a> gives "xyw".
void CollectText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    else if (c.type() == pugi::node_element) CollectText(c, out);
  }
}

// The pseudo-attributes of a declaration as its data text.
std::string DeclarationData(pugi::xml_node decl) {
  // pugixml keeps a declaration's data as attributes and not as a value, so the text is rebuilt
  // here, always with double quotes and one blank between the pairs.
  std::string out;
  for (pugi::xml_attribute a = decl.first_attribute(); a; a = a.next_attribute()) {
    if (!out.empty()) out += ' ';
    out += a.name();
    out += "=\"";
    out += a.value();
    out += '"';
  }
  return out;
}

// Reads name="value" pairs (either quote) of a declaration's data.
void ParsePseudoAttributes(const std::string& data, pugi::xml_node decl) {
  // For version="1.0" encoding='GBK' the first round finds eq 7, q 8 and close 12, stores the
  // three characters from 9 as the value and goes on at 13. The closing quote must match the
  // opening one, so the other kind may stand inside a value.
  size_t i = 0;
  while (i < data.size()) {
    while (i < data.size() && IsBlank(data[i])) ++i;
    size_t eq = data.find('=', i);
    // Without a further "=" the loop ends quietly, which is also how trailing blanks are passed
    // over.
    if (eq == std::string::npos) break;
    std::string name = TrimBlanks(data.substr(i, eq - i));
    size_t q = eq + 1;
    while (q < data.size() && IsBlank(data[q])) ++q;
    if (q >= data.size() || (data[q] != '"' && data[q] != '\'')) Fail("Invalid declaration: " + FromUtf8(data));
    size_t close = data.find(data[q], q + 1);
    if (close == std::string::npos) Fail("Invalid declaration: " + FromUtf8(data));
    RequireName(name);
    decl.append_attribute(name.c_str()).set_value(data.substr(q + 1, close - q - 1).c_str());
    i = close + 1;
  }
}

// Raw format adds no indentation or line breaks, so the output holds just the white space that the
// tree holds.
std::string PrintRaw(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

std::string SerializeUtf8(const Ref& r) {
  // pugixml prints nodes and not single attributes, so the attribute is copied to a scratch
  // element, which also gives its value the usual escaping. Cutting 3 characters in front and 2
  // behind leaves the pair: <a x="1"/> has 10 characters, and the 5 from position 3 are x="1".
  if (r.attr) {
    pugi::xml_document scratch;
    pugi::xml_node holder = scratch.append_child("a");
    holder.append_attribute(r.attr.name()).set_value(r.attr.value());
    std::string s = PrintRaw(holder);   // <a name="value"/>
    return s.substr(3, s.size() - 5);
  }
  if (r.node.type() != pugi::node_document) return PrintRaw(r.node);
  std::string out;
  // Raw printing puts nothing between top-level nodes, so each one, the declaration included, gets
  // its own line end. An empty document gives an empty text.
  for (pugi::xml_node c = r.node.first_child(); c; c = c.next_sibling()) out += PrintRaw(c) + "\r\n";
  return out;
}

// ---- encodings of files

struct EncodingName {
  const char* name;
  UINT codePage;   // 0: UTF-8
};

// Code page 0 is a marker of this file: Load and Save skip the conversion for it. Several names
// share a code page, so GB2312 is read and written as CP_GBK.
constexpr EncodingName kEncodings[] = {
    {"UTF-8", 0},        {"UTF8", 0},       {"GB2312", CP_GBK},       {"GBK", CP_GBK},
    {"CP936", CP_GBK},   {"X-GBK", CP_GBK}, {"WINDOWS-936", CP_GBK},  {"BIG5", CP_BIG5},
    {"BIG-5", CP_BIG5},  {"CP950", CP_BIG5}, {"X-BIG5", CP_BIG5},     {"ISO-8859-1", CP_WESTERN},
    {"LATIN1", CP_WESTERN}, {"WINDOWS-1252", CP_WESTERN}, {"US-ASCII", CP_WESTERN},
};

// Leaves codePage untouched when the name is unknown, so callers set it beforehand and must look
// at the result to tell "unknown" from UTF-8.
bool FindCodePage(const std::string& name, UINT& codePage) {
  for (const EncodingName& e : kEncodings)
    if (SameText(name, e.name)) {
      codePage = e.codePage;
      return true;
    }
  return false;
}

// The encoding named by the declaration at the start of the bytes; empty when none is named.
std::string DeclaredEncoding(const std::string& bytes) {
  // The declaration has to start at the first byte; Load removes a byte order mark first for that
  // reason. The search stops at "?>", so the word "encoding" further down in the document is not
  // taken for a declaration.
  if (bytes.rfind("<?xml", 0) != 0) return {};
  std::string decl = bytes.substr(0, bytes.find("?>"));
  size_t at = decl.find("encoding");
  if (at == std::string::npos) return {};
  size_t q = decl.find_first_of("\"'", at);
  if (q == std::string::npos) return {};
  size_t close = decl.find(decl[q], q + 1);
  return close == std::string::npos ? std::string() : decl.substr(q + 1, close - q - 1);
}

bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // n is the number of continuation bytes that the lead byte announces, -1 for a byte that
    // cannot lead. 0xE4 shifted right by 4 is 14, so n is 2 and the next two bytes must have the
    // form 10xxxxxx.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text, which keeps the reads of s[i + k] in
    // range.
    if (n < 0 || i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// The declared encoding of a document's declaration, as a code page (0: UTF-8).
UINT SaveCodePage(const pugi::xml_document& doc) {
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_declaration) {
      UINT cp = 0;
      // The first declaration decides. An encoding name that is not in the table falls back to
      // UTF-8 instead of failing the save.
      return FindCodePage(c.attribute("encoding").value(), cp) ? cp : 0;
    }
  return 0;
}

void LineAndPos(const std::string& text, ptrdiff_t offset, int& line, int& pos) {
  line = 1;
  pos = 1;
  for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
    if (text[i] == '\n') {
      ++line;
      pos = 1;
    } else {
      ++pos;
    }
  }
}

int CountElements(const pugi::xml_node& doc) {
  int n = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) n += c.type() == pugi::node_element;
  return n;
}

}  // namespace

// ---- TXmlNode

bool TXmlNode::Assigned() const { return ref_ && ref_->node; }

// Two unassigned handles are equal, an assigned and an unassigned one are not. attr is compared
// too because an attribute's Ref carries the same node as its element.
bool TXmlNode::operator==(const TXmlNode& other) const {
  if (!Assigned() || !other.Assigned()) return Assigned() == other.Assigned();
  return ref_->node == other.ref_->node && ref_->attr == other.ref_->attr;
}

TXmlNodeType TXmlNode::NodeType() const {
  if (!Assigned()) return NODE_INVALID;
  // Must come before the switch: the node of an attribute's Ref is the owning element, and its
  // type would be reported instead.
  if (ref_->attr) return NODE_ATTRIBUTE;
  switch (ref_->node.type()) {
    case pugi::node_document: return NODE_DOCUMENT;
    case pugi::node_element: return NODE_ELEMENT;
    case pugi::node_pcdata: return NODE_TEXT;
    case pugi::node_cdata: return NODE_CDATA_SECTION;
    case pugi::node_comment: return NODE_COMMENT;
    case pugi::node_pi:
    case pugi::node_declaration: return NODE_PROCESSING_INSTRUCTION;
    case pugi::node_doctype: return NODE_DOCUMENT_TYPE;
    default: return NODE_INVALID;
  }
}

AnsiString TXmlNode::NodeName() const {
  switch (NodeType()) {
    case NODE_ATTRIBUTE: return FromUtf8(ref_->attr.name());
    case NODE_TEXT: return "#text";
    case NODE_CDATA_SECTION: return "#cdata-section";
    case NODE_COMMENT: return "#comment";
    case NODE_DOCUMENT: return "#document";
    case NODE_INVALID: return {};
    default: return ref_->node.type() == pugi::node_declaration ? AnsiString("xml") : FromUtf8(ref_->node.name());
  }
}

AnsiString TXmlNode::NodeValue() const {
  switch (NodeType()) {
    case NODE_ATTRIBUTE: return FromUtf8(ref_->attr.value());
    case NODE_TEXT:
    case NODE_CDATA_SECTION:
    case NODE_COMMENT: return FromUtf8(ref_->node.value());
    case NODE_PROCESSING_INSTRUCTION:
      return ref_->node.type() == pugi::node_declaration ? FromUtf8(DeclarationData(ref_->node))
                                                         : FromUtf8(ref_->node.value());
    default: return {};
  }
}

void TXmlNode::SetNodeValue(const AnsiString& value) {
  switch (NodeType()) {
    case NODE_ATTRIBUTE: ref_->attr.set_value(ToUtf8(value).c_str()); return;
    case NODE_TEXT:
    case NODE_CDATA_SECTION:
    case NODE_COMMENT: ref_->node.set_value(ToUtf8(value).c_str()); return;
    case NODE_PROCESSING_INSTRUCTION:
      if (ref_->node.type() == pugi::node_declaration) {
        while (ref_->node.first_attribute()) ref_->node.remove_attribute(ref_->node.first_attribute());
        ParsePseudoAttributes(ToUtf8(value), ref_->node);
      } else {
        ref_->node.set_value(ToUtf8(value).c_str());
      }
      return;
    default: Fail("This operation cannot be performed on a node of this type.");
  }
}

AnsiString TXmlNode::Text() const {
  switch (NodeType()) {
    case NODE_ELEMENT:
    case NODE_DOCUMENT: {
      std::string text;
      CollectText(ref_->node, text);
      // The flag is read from the tree at each call, so changing it affects the text of nodes that
      // are already loaded.
      return FromUtf8(ref_->tree->preserveWhiteSpace ? text : TrimBlanks(text));
    }
    default: return NodeValue();
  }
}

void TXmlNode::SetText(const AnsiString& text) {
  if (NodeType() != NODE_ELEMENT) {
    SetNodeValue(text);
    return;
  }
  pugi::xml_node n = ref_->node;
  pugi::xml_node first = n.first_child();
  // A lone text child is rewritten in place, so handles to that text node stay valid and show the
  // new text. In other cases the children are removed and one text node is added, or none for an
  // empty text.
  if (first && !first.next_sibling() && first.type() == pugi::node_pcdata) {
    first.set_value(ToUtf8(text).c_str());
    return;
  }
  while (n.first_child()) n.remove_child(n.first_child());
  if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(ToUtf8(text).c_str());
}

AnsiString TXmlNode::Xml() const { return Assigned() ? FromUtf8(SerializeUtf8(*ref_)) : AnsiString(); }

TXmlNode TXmlNode::ParentNode() const {
  if (!Assigned() || ref_->attr) return {};
  pugi::xml_node p = ref_->node.parent();
  // limbo is an internal holder, so a node directly under it reports no parent, as befits one not
  // yet appended.
  if (p == ref_->tree->limbo) return {};
  return Make(ref_->tree, p);
}

TXmlNode TXmlNode::FirstChild() const {
  return Assigned() && !ref_->attr ? Make(ref_->tree, ref_->node.first_child()) : TXmlNode();
}
TXmlNode TXmlNode::LastChild() const {
  return Assigned() && !ref_->attr ? Make(ref_->tree, ref_->node.last_child()) : TXmlNode();
}
TXmlNode TXmlNode::NextSibling() const {
  return Assigned() && !ref_->attr ? Make(ref_->tree, ref_->node.next_sibling()) : TXmlNode();
}
TXmlNode TXmlNode::PreviousSibling() const {
  return Assigned() && !ref_->attr ? Make(ref_->tree, ref_->node.previous_sibling()) : TXmlNode();
}
bool TXmlNode::HasChildNodes() const { return Assigned() && !ref_->attr && ref_->node.first_child(); }

// The list is a snapshot: nodes appended later do not show up in it. TXmlNamedNodeMap differs, as
// it looks at the element again on each call.
TXmlNodeList TXmlNode::ChildNodes() const {
  std::vector<TXmlNode> nodes;
  if (Assigned() && !ref_->attr)
    for (pugi::xml_node c = ref_->node.first_child(); c; c = c.next_sibling()) nodes.push_back(Make(ref_->tree, c));
  return TXmlNodeList(std::move(nodes));
}

std::vector<TXmlNode> ChildElements(const TXmlNode& node) {
  std::vector<TXmlNode> out;
  for (TXmlNode child = node.FirstChild(); child; child = child.NextSibling())
    if (child.NodeType() == NODE_ELEMENT) out.push_back(child);
  return out;
}

TXmlNamedNodeMap TXmlNode::Attributes() const {
  return NodeType() == NODE_ELEMENT ? TXmlNamedNodeMap(*this) : TXmlNamedNodeMap();
}

Variant TXmlNode::GetAttribute(const AnsiString& name) const {
  if (NodeType() != NODE_ELEMENT) return Variant::Null();
  pugi::xml_attribute a = ref_->node.attribute(ToUtf8(name).c_str());
  // Null means that the attribute is absent; one that is present with an empty value comes back as
  // an empty text.
  return a ? Variant(FromUtf8(a.value())) : Variant::Null();
}

void TXmlNode::SetAttribute(const AnsiString& name, const AnsiString& value) {
  if (NodeType() != NODE_ELEMENT) Fail("Attributes can only be set on elements.");
  std::string n = ToUtf8(name);
  RequireName(n);
  // An existing attribute keeps its place and only its value changes, so setting a name twice does
  // not create a duplicate.
  pugi::xml_attribute a = ref_->node.attribute(n.c_str());
  if (!a) a = ref_->node.append_attribute(n.c_str());
  a.set_value(ToUtf8(value).c_str());
}

// Moves or copies the child below this node, then updates the child's shared Ref and returns the
// same handle. A handle obtained separately has its own Ref and is not updated.
TXmlNode TXmlNode::AppendChild(const TXmlNode& child) {
  TXmlNodeType target = NodeType();
  if (target != NODE_ELEMENT && target != NODE_DOCUMENT) Fail("This node cannot hold child nodes.");
  if (!child.Assigned() || child.ref_->attr || child.NodeType() == NODE_DOCUMENT)
    Fail("This node cannot be inserted here.");
  Ref& c = *child.ref_;
  // A document takes one element only. An element that already sits directly under this document
  // is let through, since moving it to the end does not raise the count.
  if (target == NODE_DOCUMENT && child.NodeType() == NODE_ELEMENT && CountElements(ref_->node) > 0 &&
      c.node.parent() != ref_->node)
    Fail("Only one top level element is allowed in an XML document.");
  // A node already in this document's tree is moved. One from limbo or from another tree is
  // copied, because pugixml does not move nodes between its documents, and limbo is a document of
  // its own.
  bool ownTree = c.tree == ref_->tree && c.node.root() == ref_->tree->doc;
  pugi::xml_node placed = ownTree ? ref_->node.append_move(c.node) : ref_->node.append_copy(c.node);
  // pugixml returns a null node for a placement it refuses, such as moving an element below
  // itself. The check precedes the updates, so the child's handle keeps its old node on failure.
  if (!placed) Fail("This node cannot be inserted here.");
  // For a node from another document this switches ownership too: the handle now keeps the
  // target's tree alive, where the copy lives.
  c.tree = ref_->tree;
  c.node = placed;
  return child;
}

// Evaluates the whole expression and takes the first match in document order; without a match
// Item(0) gives an unassigned handle.
TXmlNode TXmlNode::SelectSingleNode(const AnsiString& xpath) const {
  TXmlNodeList nodes = SelectNodes(xpath);
  return nodes.Item(0);
}

TXmlNodeList TXmlNode::SelectNodes(const AnsiString& xpath) const {
  if (!Assigned()) return {};
  pugi::xpath_node_set set;
  try {
    pugi::xpath_query query(ToUtf8(xpath).c_str());
    // An attribute context needs its element as well, so that steps such as ".." can find the
    // parent.
    pugi::xpath_node context = ref_->attr ? pugi::xpath_node(ref_->attr, ref_->node) : pugi::xpath_node(ref_->node);
    set = query.evaluate_node_set(context);
  } catch (const pugi::xpath_exception& e) {
    Fail(AnsiString("Invalid XPath expression '") + xpath + "': " + e.what());
  }
  // pugixml does not promise an order for the evaluated set; sorting gives document order, on
  // which SelectSingleNode relies.
  set.sort();
  std::vector<TXmlNode> nodes;
  // For an attribute match n.node() is null and n.parent() is the owning element, hence the two
  // forms of Make.
  for (const pugi::xpath_node& n : set)
    nodes.push_back(n.attribute() ? Make(ref_->tree, n.parent(), n.attribute()) : Make(ref_->tree, n.node()));
  return TXmlNodeList(std::move(nodes));
}

// ---- lists and maps

TXmlNode TXmlNodeList::Item(int index) const {
  return index >= 0 && index < Length() ? nodes_[index] : TXmlNode();
}

int TXmlNamedNodeMap::Length() const {
  if (!element_.Assigned()) return 0;
  int n = 0;
  for (pugi::xml_attribute a = element_.Handle()->node.first_attribute(); a; a = a.next_attribute()) ++n;
  return n;
}

TXmlNode TXmlNamedNodeMap::Item(int index) const {
  if (!element_.Assigned() || index < 0) return {};
  const Ref& e = *element_.Handle();
  pugi::xml_attribute a = e.node.first_attribute();
  // Walks from the first attribute at each call, so the cost grows with the index. Past the last
  // attribute a becomes null, which ends the loop and gives an unassigned handle.
  for (int i = 0; a && i < index; ++i) a = a.next_attribute();
  return a ? Make(e.tree, e.node, a) : TXmlNode();
}

TXmlNode TXmlNamedNodeMap::GetNamedItem(const AnsiString& name) const {
  if (!element_.Assigned()) return {};
  const Ref& e = *element_.Handle();
  pugi::xml_attribute a = e.node.attribute(ToUtf8(name).c_str());
  return a ? Make(e.tree, e.node, a) : TXmlNode();
}

// ---- TXmlDocument

TXmlDocument TXmlDocument::New() {
  TXmlDocument d;
  d.state_ = std::make_shared<State>();
  return d;
}

// Expects UTF-8, whatever the declaration says. The new tree is filled aside and becomes the
// document's tree only when it parses and has exactly one top-level element; otherwise an empty
// tree takes its place.
bool TXmlDocument::Parse(const std::string& utf8, const AnsiString& url) {
  auto tree = std::make_shared<XmlTree>();
  // The white space setting lives in the tree, so each replacement tree must take it over or a
  // load would reset it.
  tree->preserveWhiteSpace = state_->tree->preserveWhiteSpace;
  unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                     pugi::parse_doctype;
  // By default pugixml drops text nodes made only of white space while parsing, so the flag has to
  // be set before a load to keep them.
  if (tree->preserveWhiteSpace) options |= pugi::parse_ws_pcdata;
  pugi::xml_parse_result r = tree->doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  state_->error = {};
  if (r && CountElements(tree->doc) == 1) {
    state_->tree = tree;
    return true;
  }
  TXmlParseError& e = state_->error;
  e.Url = url;
  // The parser itself accepts several top-level elements and reports a missing one as an error, so
  // a good result here means more than one. There is no offset in this case, and Line stays 0.
  if (r) {
    e.ErrorCode = XML_E_SYNTAX;
    e.Reason = "Only one top level element is allowed in an XML document.";
  } else {
    e.ErrorCode = r.status == pugi::status_no_document_element ? XML_E_MISSING_ROOT : XML_E_SYNTAX;
    e.Reason = r.status == pugi::status_no_document_element ? "XML document must have a top level element."
                                                            : r.description();
    LineAndPos(utf8, r.offset, e.Line, e.LinePos);
  }
  auto empty = std::make_shared<XmlTree>();
  empty->preserveWhiteSpace = tree->preserveWhiteSpace;
  state_->tree = empty;
  return false;
}

bool TXmlDocument::LoadXML(const AnsiString& text) {
  if (!state_) Fail("No XML document.");
  return Parse(ToUtf8(text), {});
}

bool TXmlDocument::Load(const AnsiString& fileName) {
  if (!state_) Fail("No XML document.");
  // Ends a load that fails before parsing in the same state as a failed Parse: error filled in,
  // tree empty, white space setting kept.
  auto failWith = [&](Integer code, const char* reason) {
    state_->error = {code, reason, fileName, 0, 0};
    auto empty = std::make_shared<XmlTree>();
    empty->preserveWhiteSpace = state_->tree->preserveWhiteSpace;
    state_->tree = empty;
    return false;
  };
  std::ifstream in(fileName, std::ios::binary);
  if (fileName.empty() || !in || !FileExists(fileName))
    return failWith(XML_E_FILE_NOT_FOUND, "The system cannot locate the object specified.");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::string declared = DeclaredEncoding(bytes);
  // Stays 0 when no encoding is declared, so such a file is treated as UTF-8 and has to pass the
  // validity check below.
  UINT codePage = 0;
  if (!declared.empty() && !FindCodePage(declared, codePage))
    return failWith(XML_E_BAD_ENCODING, "System does not support the specified encoding.");
  // Only the bytes are converted; the declaration in the text keeps its name, so SaveCodePage can
  // find it later and write the file back in the same encoding.
  if (codePage != 0) bytes = AnsiToUtf8(bytes, codePage);
  else if (!IsValidUtf8(bytes))
    return failWith(XML_E_INVALID_CHARACTER, "An invalid character was found in text content.");
  return Parse(bytes, fileName);
}

void TXmlDocument::Save(const AnsiString& fileName) const {
  if (!state_) Fail("No XML document.");
  // The text is built and converted before the file is opened, because opening truncates it.
  // Binary mode keeps the "\r\n" from SerializeUtf8 unchanged on Windows.
  std::string text = SerializeUtf8(Ref{state_->tree, state_->tree->doc, {}});
  UINT codePage = SaveCodePage(state_->tree->doc);
  if (codePage != 0) text = Utf8ToAnsi(text, codePage);
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  // The flush brings buffered write errors to light here; left to the destructor, they would go
  // unnoticed.
  if (!out || !(out << text) || !out.flush()) Fail("Cannot write the file " + fileName + ".");
}

// The reference points into the shared state, so the next load changes what it shows; copy the
// error to keep it. Without a document it refers to a constant that holds no error.
const TXmlParseError& TXmlDocument::ParseError() const {
  static const TXmlParseError none;
  return state_ ? state_->error : none;
}

bool TXmlDocument::ValidateOnParse() const { return state_ && state_->validateOnParse; }
void TXmlDocument::SetValidateOnParse(bool value) {
  if (state_) state_->validateOnParse = value;
}
bool TXmlDocument::PreserveWhiteSpace() const { return state_ && state_->tree->preserveWhiteSpace; }
void TXmlDocument::SetPreserveWhiteSpace(bool value) {
  if (state_) state_->tree->preserveWhiteSpace = value;
}

TXmlNode TXmlDocument::Node() const { return state_ ? Make(state_->tree, state_->tree->doc) : TXmlNode(); }

// Unassigned for a document without a top-level element, for instance after New or a failed load.
TXmlNode TXmlDocument::DocumentElement() const {
  return state_ ? Make(state_->tree, state_->tree->doc.document_element()) : TXmlNode();
}

// The node belongs to the current tree's limbo. It stays usable after a reload, since its handle
// holds that tree, and AppendChild then copies it into the new one.
TXmlNode TXmlDocument::CreateElement(const AnsiString& name) const {
  if (!state_) Fail("No XML document.");
  std::string n = ToUtf8(name);
  RequireName(n);
  pugi::xml_node e = state_->tree->limbo.append_child(pugi::node_element);
  e.set_name(n.c_str());
  return Make(state_->tree, e);
}

TXmlNode TXmlDocument::CreateTextNode(const AnsiString& text) const {
  if (!state_) Fail("No XML document.");
  pugi::xml_node t = state_->tree->limbo.append_child(pugi::node_pcdata);
  t.set_value(ToUtf8(text).c_str());
  return Make(state_->tree, t);
}

TXmlNode TXmlDocument::CreateComment(const AnsiString& text) const {
  if (!state_) Fail("No XML document.");
  pugi::xml_node c = state_->tree->limbo.append_child(pugi::node_comment);
  c.set_value(ToUtf8(text).c_str());
  return Make(state_->tree, c);
}

TXmlNode TXmlDocument::CreateProcessingInstruction(const AnsiString& target, const AnsiString& data) const {
  if (!state_) Fail("No XML document.");
  std::string t = ToUtf8(target);
  RequireName(t);
  // pugixml has a separate node type for the declaration, with attributes in place of a value, so
  // its data is parsed and not stored as text.
  if (SameText(t, "xml")) {
    pugi::xml_node d = state_->tree->limbo.append_child(pugi::node_declaration);
    ParsePseudoAttributes(ToUtf8(data), d);
    return Make(state_->tree, d);
  }
  pugi::xml_node p = state_->tree->limbo.append_child(pugi::node_pi);
  p.set_name(t.c_str());
  p.set_value(ToUtf8(data).c_str());
  return Make(state_->tree, p);
}

}  // namespace xkv
