#pragma once
// XML: a writer that produces one line of well-formed, escaped XML, and a read-only document tree.

#include <cstddef>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pf/rtl/exceptions.h"

namespace pf::xml {

// Builds XML text without indentation or line breaks. Element and attribute names are written as
// given; attribute values and texts are escaped (< > & " ', and line breaks and tabs inside
// attribute values, which a reader would otherwise turn into blanks).
class XmlWriter {
public:
  XmlWriter& startElement(std::string_view name);
  // Only directly after startElement or another attribute; EInvalidOperation otherwise.
  XmlWriter& attribute(std::string_view name, std::string_view value);
  XmlWriter& text(std::string_view text);
  // Written as given, not escaped (an XML declaration and its line break before the document element).
  XmlWriter& raw(std::string_view text);
  // Closes the innermost open element ("<a/>" when it got no content); EInvalidOperation when none is open.
  XmlWriter& endElement();
  // The text written so far, elements still open left open.
  std::string str() const;
  // As str(), handing the text over (a large document is not copied); the writer starts empty again.
  std::string take();
  // The text written so far, handed over; the elements still open stay open, and what is written next continues
  // the document (a large document is handed over in pieces, each written out in turn).
  std::string takeWritten();
  // Room for a text of about this many bytes, so that a large document is not moved while it grows.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  int depth() const { return static_cast<int>(open_.size()); }

  static std::string escape(std::string_view text, bool inAttribute);

private:
  void closeStartTag();
  static void appendEscaped(std::string& out, std::string_view text, bool inAttribute);
  std::string out_;
  // Offset and length in out_ of each open element's name (written once in its start tag); with kAside set, the
  // offset is in aside_, where the names of elements whose start tags were handed over are kept.
  std::vector<std::pair<std::size_t, std::size_t>> open_;
  std::string aside_;
  static constexpr std::size_t kAside = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
  bool startTagOpen_ = false;
};

// Malformed XML text: the parser's reason with the 1-based line and column and the byte offset.
class EXmlParseError : public rtl::Exception {
public:
  EXmlParseError(const std::string& reason, int line, int column, std::size_t offset);
  const std::string& reason() const { return reason_; }
  int line() const { return line_; }
  int column() const { return column_; }
  std::size_t offset() const { return offset_; }

private:
  std::string reason_;
  int line_;
  int column_;
  std::size_t offset_;
};

// A node of an XmlDocument: an element or a text; a null node when nothing was found. Valid while the
// document lives and is not loaded again.
class XmlNode {
public:
  XmlNode() = default;

  bool isNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool isElement() const;
  bool isText() const;

  // Element name; empty for texts and null nodes.
  std::string name() const;
  // The same without a copy, valid while the document lives and is not loaded again.
  std::string_view nameView() const;
  // All text below the node, in document order.
  std::string text() const;
  // Attribute value; empty when the attribute or the node is missing.
  std::string attribute(const std::string& name) const;
  // As above, for a name written in the code (no string is made for it).
  std::string attribute(const char* name) const;
  // The same without a copy, valid while the document lives and is not loaded again.
  std::string_view attributeView(const char* name) const;

  XmlNode firstChild() const;
  // First direct child element with exactly this name.
  XmlNode firstChild(const std::string& name) const;
  XmlNode firstChild(const char* name) const;
  XmlNode nextSibling() const;
  // Null for the document element.
  XmlNode parent() const;
  // Direct child elements with exactly this name.
  int countChildren(const std::string& name) const;
  int countChildren(const char* name) const;
  std::vector<XmlNode> children() const;
  // The node and the elements below it in document order, each given with its name; the children of an element are
  // passed over where Visit returns false. A whole tree is read at a fraction of the cost of the steps above, and
  // going down, along and back up: the tree may nest deeper than calls may.
  void visitElements(const std::function<bool(const XmlNode&, std::string_view)>& visit) const;

  friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.node_ == b.node_; }
  // An order of the nodes of one document, so that facts about nodes can be kept by node.
  friend bool operator<(const XmlNode& a, const XmlNode& b) { return std::less<void*>()(a.node_, b.node_); }
  // A hash of the node, for facts kept by node in a hash table (std::hash<XmlNode>).
  std::size_t hash() const { return std::hash<void*>()(node_); }

private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;
};

// A parsed XML text, read only. Texts consisting only of white space between elements are dropped;
// comments and processing instructions are not part of the tree.
class XmlDocument {
public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the tree. An empty text gives an empty document; malformed text raises EXmlParseError and
  // leaves the document empty.
  void loadFromString(const std::string& text);
  // As loadFromString, reading the text where it is: the document keeps it (a large text is not copied).
  void adoptText(std::string&& text);
  // The lines joined with line breaks, then as loadFromString.
  void loadLines(const std::vector<std::string>& lines);
  void clear();

  // The root element; null for an empty document.
  XmlNode documentElement() const;

private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pf::xml

template <>
struct std::hash<pf::xml::XmlNode> {
  std::size_t operator()(const pf::xml::XmlNode& n) const noexcept { return n.hash(); }
};
