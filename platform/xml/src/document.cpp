#include <pugixml.hpp>

#include <algorithm>
#include <climits>

#include "pf/xml/xml.h"

namespace pf::xml {
namespace {

pugi::xml_node nodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

bool isTextType(pugi::xml_node_type t) { return t == pugi::node_pcdata || t == pugi::node_cdata; }

// The texts under node in document order. A tree may nest hundreds of thousands of elements deep (a parse tree of
// generated code): it is read going down, along and back up, not by calls nested as deep as the tree.
void appendText(pugi::xml_node node, std::string& out) {
  if (isTextType(node.type())) {
    out += node.value();
    return;
  }
  pugi::xml_node at = node.first_child();
  while (at) {
    if (isTextType(at.type())) out += at.value();
    if (pugi::xml_node down = at.first_child()) {
      at = down;
      continue;
    }
    while (at != node && !at.next_sibling()) at = at.parent();
    if (at == node) break;
    at = at.next_sibling();
  }
}

}  // namespace

EXmlParseError::EXmlParseError(const std::string& reason, int line, int column, std::size_t offset)
    : rtl::Exception("XML parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": " + reason),
      reason_(reason),
      line_(line),
      column_(column),
      offset_(offset) {}

// XmlNode keeps pugixml's node handle (a pointer to its node structure) as an opaque pointer.
#define nodeOf(node_) nodeOf(node_)

bool XmlNode::isElement() const { return node_ && nodeOf(node_).type() == pugi::node_element; }

bool XmlNode::isText() const { return node_ && isTextType(nodeOf(node_).type()); }

std::string XmlNode::name() const { return isElement() ? nodeOf(node_).name() : std::string(); }

std::string_view XmlNode::nameView() const { return isElement() ? nodeOf(node_).name() : std::string_view(); }

std::string XmlNode::text() const {
  std::string out;
  if (node_) appendText(nodeOf(node_), out);
  return out;
}

std::string XmlNode::attribute(const std::string& name) const { return attribute(name.c_str()); }

std::string_view XmlNode::attributeView(const char* name) const {
  return node_ ? std::string_view(nodeOf(node_).attribute(name).value()) : std::string_view();
}

std::string XmlNode::attribute(const char* name) const {
  return node_ ? std::string(nodeOf(node_).attribute(name).value()) : std::string();
}

XmlNode XmlNode::firstChild() const { return node_ ? XmlNode(nodeOf(node_).first_child().internal_object()) : XmlNode(); }

XmlNode XmlNode::firstChild(const std::string& name) const { return firstChild(name.c_str()); }

XmlNode XmlNode::firstChild(const char* name) const {
  return node_ ? XmlNode(nodeOf(node_).child(name).internal_object()) : XmlNode();
}

XmlNode XmlNode::nextSibling() const {
  return node_ ? XmlNode(nodeOf(node_).next_sibling().internal_object()) : XmlNode();
}

XmlNode XmlNode::parent() const {
  if (!node_) return {};
  pugi::xml_node p = nodeOf(node_).parent();
  return p.type() == pugi::node_element ? XmlNode(p.internal_object()) : XmlNode();
}

int XmlNode::countChildren(const std::string& name) const { return countChildren(name.c_str()); }

int XmlNode::countChildren(const char* name) const {
  if (!node_) return 0;
  int n = 0;
  for (pugi::xml_node child : nodeOf(node_).children(name)) {
    (void)child;
    ++n;
  }
  return n;
}

std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> out;
  if (node_)
    for (pugi::xml_node child : nodeOf(node_).children()) out.push_back(XmlNode(child.internal_object()));
  return out;
}

void XmlNode::visitElements(const std::function<bool(const XmlNode&, std::string_view)>& visit) const {
  if (!isElement()) return;
  pugi::xml_node top = nodeOf(node_);
  if (!visit(*this, top.name())) return;
  // pugixml's own walk steps from node to node inside the library, a call for each node instead of one for each
  // step; what lies below an element the visit passes over is walked too, and left unread.
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(const std::function<bool(const XmlNode&, std::string_view)>& v) : visit(v) {}
    bool for_each(pugi::xml_node& node) override {
      const int d = depth();
      if (d > passedOverBelow) return true;
      passedOverBelow = INT_MAX;
      if (node.type() == pugi::node_element && !visit(XmlNode(node.internal_object()), node.name())) passedOverBelow = d;
      return true;
    }
    const std::function<bool(const XmlNode&, std::string_view)>& visit;
    int passedOverBelow = INT_MAX;
  } walker(visit);
  top.traverse(walker);
}

struct XmlDocument::Impl {
  pugi::xml_document doc;
  // The text a document read in place lives as long as its tree.
  std::string text;
};

XmlDocument::XmlDocument() : d_(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

namespace {

[[noreturn]] void raiseParseError(const pugi::xml_parse_result& result, const char* text, std::size_t size) {
  const std::size_t offset = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), size);
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  throw EXmlParseError(result.description(), line, static_cast<int>(offset - lineStart) + 1, offset);
}

}  // namespace

void XmlDocument::loadFromString(const std::string& text) {
  d_->doc.reset();
  d_->text.clear();
  if (text.empty()) return;
  const pugi::xml_parse_result result = d_->doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                            pugi::encoding_utf8);
  if (result) return;
  d_->doc.reset();
  raiseParseError(result, text.data(), text.size());
}

void XmlDocument::adoptText(std::string&& text) {
  d_->doc.reset();
  d_->text = std::move(text);
  if (d_->text.empty()) return;
  // The reader changes the text where it stands (references, ends of names); an error's line and column are
  // counted in the text as the reader left it.
  std::string& own = d_->text;
  const pugi::xml_parse_result result = d_->doc.load_buffer_inplace(own.data(), own.size(), pugi::parse_default,
                                                                    pugi::encoding_utf8);
  if (result) return;
  d_->doc.reset();
  const std::string left = std::move(own);
  own.clear();
  raiseParseError(result, left.data(), left.size());
}

void XmlDocument::loadLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  loadFromString(text);
}

void XmlDocument::clear() {
  d_->doc.reset();
  d_->text.clear();
}

XmlNode XmlDocument::documentElement() const { return XmlNode(d_->doc.document_element().internal_object()); }

}  // namespace pf::xml
