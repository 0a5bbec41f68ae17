// The XML DOM of the platform: documents loaded from texts and files, parse errors with a code and a
// reason, elements, attributes, texts, comments and the declaration, XPath selection and the xml text.
// Texts go in and come out in the process code page. A file is read in the encoding its declaration
// names (GB2312, BIG5, UTF-8, ...); a text already in memory is read as it is, whatever it declares.
// Documents and nodes are handles: copies refer to the same document or node, which lives as long as
// a handle to it does.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace xkv {

enum TXmlNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
};

// Error codes of a failed load.
constexpr Integer XML_E_FILE_NOT_FOUND = static_cast<Integer>(0x800C0006);
constexpr Integer XML_E_MISSING_ROOT = static_cast<Integer>(0xC00CE558);
constexpr Integer XML_E_BAD_ENCODING = static_cast<Integer>(0xC00CE56E);
constexpr Integer XML_E_INVALID_CHARACTER = static_cast<Integer>(0xC00CE508);
constexpr Integer XML_E_SYNTAX = static_cast<Integer>(0xC00CE50D);

struct TXmlParseError {
  Integer ErrorCode = 0;   // 0 when the last load succeeded
  AnsiString Reason;
  AnsiString Url;          // the file of a failed file load
  int Line = 0;            // 1-based, 0 when unknown
  int LinePos = 0;
};

class TXmlNodeList;
class TXmlNamedNodeMap;

class TXmlNode {
public:
  TXmlNode() = default;   // no node
  struct Ref;
  explicit TXmlNode(std::shared_ptr<Ref> ref) : ref_(std::move(ref)) {}

  bool Assigned() const;
  explicit operator bool() const { return Assigned(); }
  // The same node of the same document.
  bool operator==(const TXmlNode& other) const;

  TXmlNodeType NodeType() const;
  // The element or attribute name, the target of a processing instruction ("xml" for the
  // declaration), "#text", "#cdata-section", "#comment" or "#document".
  AnsiString NodeName() const;
  // Text and value of attributes, texts, comments and processing instructions; empty for others.
  AnsiString NodeValue() const;
  void SetNodeValue(const AnsiString& value);
  // The text of the node and its descendants; for an element without preserved white space the
  // blanks around it are trimmed.
  AnsiString Text() const;
  // Replaces an element's content by the text; sets the value of other nodes.
  void SetText(const AnsiString& text);
  // The node as XML text.
  AnsiString Xml() const;

  TXmlNode ParentNode() const;
  TXmlNode FirstChild() const;
  TXmlNode LastChild() const;
  TXmlNode NextSibling() const;
  TXmlNode PreviousSibling() const;
  bool HasChildNodes() const;
  TXmlNodeList ChildNodes() const;

  // Attributes of an element (an empty map for other nodes).
  TXmlNamedNodeMap Attributes() const;
  // The attribute's value, Null when the element has none of that name.
  Variant GetAttribute(const AnsiString& name) const;
  void SetAttribute(const AnsiString& name, const AnsiString& value);

  // Appends a node made by the document (or moves one of its nodes here) and returns it; the
  // handle passed in then refers to the appended node. EOleException for a node that cannot go here.
  TXmlNode AppendChild(const TXmlNode& child);

  // XPath 1.0 relative to this node; EOleException for a malformed expression.
  TXmlNode SelectSingleNode(const AnsiString& xpath) const;
  TXmlNodeList SelectNodes(const AnsiString& xpath) const;

  const std::shared_ptr<Ref>& Handle() const { return ref_; }

private:
  std::shared_ptr<Ref> ref_;
};

class TXmlNodeList {
public:
  TXmlNodeList() = default;
  explicit TXmlNodeList(std::vector<TXmlNode> nodes) : nodes_(std::move(nodes)) {}
  int Length() const { return static_cast<int>(nodes_.size()); }
  // No node outside 0 to Length - 1.
  TXmlNode Item(int index) const;
  std::vector<TXmlNode>::const_iterator begin() const { return nodes_.begin(); }
  std::vector<TXmlNode>::const_iterator end() const { return nodes_.end(); }

private:
  std::vector<TXmlNode> nodes_;
};

class TXmlNamedNodeMap {
public:
  TXmlNamedNodeMap() = default;
  explicit TXmlNamedNodeMap(TXmlNode element) : element_(std::move(element)) {}
  int Length() const;
  // No node outside 0 to Length - 1.
  TXmlNode Item(int index) const;
  TXmlNode GetNamedItem(const AnsiString& name) const;

private:
  TXmlNode element_;
};

// The child elements of a node, in document order.
std::vector<TXmlNode> ChildElements(const TXmlNode& node);

class TXmlDocument {
public:
  TXmlDocument() = default;   // no document
  // A new, empty document.
  static TXmlDocument New();

  bool Assigned() const { return state_ != nullptr; }
  explicit operator bool() const { return Assigned(); }

  // Replace the content. On failure the document is empty and ParseError tells why; false.
  bool LoadXML(const AnsiString& text);
  bool Load(const AnsiString& fileName);
  // Writes the document in the encoding its declaration names (UTF-8 without one); EOleException
  // when the file cannot be written.
  void Save(const AnsiString& fileName) const;
  const TXmlParseError& ParseError() const;

  bool ValidateOnParse() const;
  void SetValidateOnParse(bool value);
  bool PreserveWhiteSpace() const;
  void SetPreserveWhiteSpace(bool value);

  // The document node itself.
  TXmlNode Node() const;
  TXmlNode DocumentElement() const;
  AnsiString Xml() const { return Node().Xml(); }
  TXmlNode AppendChild(const TXmlNode& child) const { return Node().AppendChild(child); }
  TXmlNode SelectSingleNode(const AnsiString& xpath) const { return Node().SelectSingleNode(xpath); }
  TXmlNodeList SelectNodes(const AnsiString& xpath) const { return Node().SelectNodes(xpath); }

  // New nodes of this document, not yet in its tree (AppendChild puts them there).
  // EOleException for a name that is no XML name.
  TXmlNode CreateElement(const AnsiString& name) const;
  TXmlNode CreateTextNode(const AnsiString& text) const;
  TXmlNode CreateComment(const AnsiString& text) const;
  // Target "xml" makes the declaration from its pseudo-attributes (version="1.0" encoding="GB2312").
  TXmlNode CreateProcessingInstruction(const AnsiString& target, const AnsiString& data) const;

  struct State;

private:
  bool Parse(const std::string& utf8, const AnsiString& url);
  std::shared_ptr<State> state_;
};

}  // namespace xkv
