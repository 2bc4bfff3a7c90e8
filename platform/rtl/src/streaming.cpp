/*
 * Reads textual component descriptions and applies them to live components. Parser turns the text
 * into a tree of ObjectNode and Assignment without touching a component, and Reader then walks
 * that tree, creating children and setting properties. References between components are collected
 * on the way and resolved in finish(), once the whole tree has been applied. Descriptions come
 * from a registry filled by registerDescription() or from ".pfm" resources indexed by root class.
 * For a class with ancestors, readDescriptionFor() applies the ancestors' descriptions first, so
 * that later ones can override them.
 */
#include "pf/rtl/streaming.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/resources.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Syntax tree

struct ValueNode;

// The value sits behind a pointer because ValueNode is still incomplete here and itself contains
// assignments through collection items. The line number is kept for errors raised after parsing.
struct Assignment {
  std::string name;
  std::shared_ptr<ValueNode> value;
  int line = 0;
};

struct ValueNode {
  enum Kind { Number, String, Ident, Set, List, Resource, Binary, Collection } kind = Number;
  std::string text;                                 // number, string, identifier, resource name, binary bytes
  std::vector<std::string> items;                   // set identifiers, list strings
  std::vector<std::vector<Assignment>> collection;  // collection items
};

// For an inherited node the reader looks up an existing component by name instead of creating one.
// Properties and children are kept in separate lists, so their relative order in the text is lost.
struct ObjectNode {
  bool inherited = false;
  std::string name;
  std::string className;
  std::vector<Assignment> props;
  std::vector<ObjectNode> children;
  int line = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Parser

class Parser {
public:
  // Only a view is stored, so the text must outlive the parser. The nodes it returns own copies of
  // their strings.
  explicit Parser(std::string_view text) : s_(text) {}

  ObjectNode parseRoot() {
    skipSpace();
    ObjectNode root = parseObject();
    skipSpace();
    if (i_ < s_.size()) fail("text after the final 'end'");
    return root;
  }

  // Only the header line: class name of the root.
  std::string rootClass() {
    skipSpace();
    std::string kw = ident();
    if (!sameText(kw, "object") && !sameText(kw, "inherited")) return {};
    ident();
    skipSpace();
    // A header without a colon, such as "object TFoo", yields an empty class here, although
    // parseObject() accepts that form.
    if (peek() != ':') return {};
    ++i_;
    return ident();
  }

private:
  [[noreturn]] void fail(const std::string& what) {
    throw EReadError("Line " + std::to_string(line_) + ": " + what);
  }

  // The '\0' at the end of the text matches no delimiter, so callers can test the next character
  // without a separate bounds check.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

  void skipSpace() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') {
        // The only place where the line count advances. A comment is skipped up to its newline but
        // not past it, so that newline is counted here too.
        ++line_;
        ++i_;
      } else if (static_cast<unsigned char>(c) <= ' ') {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else {
        break;
      }
    }
  }

  // Dots are allowed after the first character, which makes a property path such as "Font.Size" a
  // single identifier.
  static bool identChar(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && ((c >= '0' && c <= '9') || c == '.'));
  }

  std::string ident() {
    skipSpace();
    std::size_t start = i_;
    if (!identChar(peek(), true)) fail("identifier expected");
    while (i_ < s_.size() && identChar(s_[i_], false)) ++i_;
    return std::string(s_.substr(start, i_ - start));
  }

  void expect(char c) {
    skipSpace();
    if (peek() != c) fail(std::string("'") + c + "' expected");
    ++i_;
  }

  // Skips leading space but leaves the keyword itself unread, so callers advance by its length.
  // The check on the following character keeps "Ending = 1" from being taken for "end".
  bool atKeyword(std::string_view kw) {
    skipSpace();
    if (i_ + kw.size() > s_.size()) return false;
    if (!sameText(s_.substr(i_, kw.size()), kw)) return false;
    return i_ + kw.size() == s_.size() || !identChar(s_[i_ + kw.size()], false);
  }

  ObjectNode parseObject() {
    ObjectNode node;
    // Callers have already skipped the leading space, so this is the line of the keyword itself.
    node.line = line_;
    std::string kw = ident();
    if (sameText(kw, "inherited")) node.inherited = true;
    else if (!sameText(kw, "object")) fail("'object' expected");
    node.name = ident();
    skipSpace();
    if (peek() == ':') {
      ++i_;
      node.className = ident();
    } else {
      node.className = node.name;  // "object TFoo" without a name
      node.name.clear();
    }
    while (true) {
      skipSpace();
      if (i_ >= s_.size()) fail("'end' expected");
      // Tested before parseAssignment(), which would otherwise take "end" for a property name.
      if (atKeyword("end")) {
        i_ += 3;
        break;
      }
      if (atKeyword("object") || atKeyword("inherited")) {
        node.children.push_back(parseObject());
        continue;
      }
      node.props.push_back(parseAssignment());
    }
    return node;
  }

  Assignment parseAssignment() {
    Assignment a;
    a.line = line_;
    a.name = ident();
    expect('=');
    a.value = parseValue();
    return a;
  }

  // 'text' pieces and #nn codes, joined directly or with '+' (also across lines).
  std::string parseString() {
    // Works on bytes and returns UTF-8 for character codes. For example, 'It''s'#33 gives It's! as
    // one string.
    std::string r;
    while (true) {
      skipSpace();
      char c = peek();
      if (c == '\'') {
        ++i_;
        while (true) {
          if (i_ >= s_.size() || s_[i_] == '\n') fail("unterminated string");
          if (s_[i_] == '\'') {
            // Two quotes in a row stand for one quote character; a single one closes the piece.
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
              r.push_back('\'');
              i_ += 2;
              continue;
            }
            ++i_;
            break;
          }
          r.push_back(s_[i_++]);
        }
      } else if (c == '#') {
        ++i_;
        // The start lies before an optional '$', so the conversion receives the hexadecimal marker
        // along with the digits. For example, #233 appends the two bytes C3 A9.
        std::size_t start = i_;
        bool hex = peek() == '$';
        if (hex) ++i_;
        while (i_ < s_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s_[i_])) != 0
                                      : (s_[i_] >= '0' && s_[i_] <= '9')))
          ++i_;
        int code;
        if (!tryStrToInt(s_.substr(start, i_ - start), code) || code < 0 || code > 0x10FFFF) fail("bad character code");
        utf8::append(r, static_cast<char32_t>(code));
      } else {
        break;
      }
      // Pieces continue directly ('a'#13#10'b') or after a '+', which may stand at a line end.
      char next = peek();
      if (next == '\'' || next == '#') continue;
      // Without a '+' the skipped space is given back. The line count must go back with the
      // position, or the next skipSpace() would count the same newlines twice.
      std::size_t save = i_;
      int saveLine = line_;
      skipSpace();
      if (peek() == '+') {
        ++i_;
        skipSpace();
        if (peek() != '\'' && peek() != '#') fail("string expected after '+'");
        continue;
      }
      i_ = save;
      line_ = saveLine;
      break;
    }
    return r;
  }

  std::shared_ptr<ValueNode> parseValue() {
    auto v = std::make_shared<ValueNode>();
    skipSpace();
    char c = peek();
    if (c == '\'' || c == '#') {
      v->kind = ValueNode::String;
      v->text = parseString();
    } else if (c == '-' || c == '+' || c == '$' || (c >= '0' && c <= '9')) {
      v->kind = ValueNode::Number;
      std::size_t start = i_;
      ++i_;
      // Collects the token without validating it; conversion happens when the property is set. A
      // sign is accepted only right after an 'e', so "1.5E-3" is one token while "1-2" stops
      // before the minus.
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == '$' ||
                                ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
        ++i_;
      v->text = std::string(s_.substr(start, i_ - start));
    } else if (c == '[') {
      v->kind = ValueNode::Set;
      ++i_;
      skipSpace();
      // An empty set "[]" leaves no items. At the end of the text ident() fails, which ends the
      // loop.
      while (peek() != ']') {
        v->items.push_back(ident());
        skipSpace();
        if (peek() == ',') ++i_;
        else if (peek() != ']') fail("',' or ']' expected");
        skipSpace();
      }
      ++i_;
    } else if (c == '(') {
      v->kind = ValueNode::List;
      ++i_;
      skipSpace();
      while (peek() != ')') {
        if (peek() != '\'' && peek() != '#') fail("string expected in list");
        // Items are separated by space alone. ('a' 'b') gives two items, while ('a' + 'b') gives
        // one, because parseString() consumes the '+' and the piece after it.
        v->items.push_back(parseString());
        skipSpace();
      }
      ++i_;
    } else if (c == '{') {
      v->kind = ValueNode::Binary;
      ++i_;
      // Digits are gathered before pairing, so space or a line break may fall anywhere, even
      // inside a byte: "0A F F" gives the two bytes 0A and FF.
      std::string hex;
      while (true) {
        skipSpace();
        if (peek() == '}') {
          ++i_;
          break;
        }
        if (!std::isxdigit(static_cast<unsigned char>(peek()))) fail("hexadecimal digits expected");
        hex.push_back(s_[i_++]);
      }
      if (hex.size() % 2) fail("odd number of hexadecimal digits");
      for (std::size_t k = 0; k < hex.size(); k += 2) v->text.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    } else if (c == '<') {
      v->kind = ValueNode::Collection;
      ++i_;
      // Each entry has the form "item ... end" and holds assignments only. Their values go through
      // parseValue() again, so collections can nest.
      while (true) {
        skipSpace();
        if (peek() == '>') {
          ++i_;
          break;
        }
        if (!atKeyword("item")) fail("'item' expected");
        i_ += 4;
        std::vector<Assignment> item;
        while (true) {
          skipSpace();
          if (atKeyword("end")) {
            i_ += 3;
            break;
          }
          if (i_ >= s_.size()) fail("'end' expected");
          item.push_back(parseAssignment());
        }
        v->collection.push_back(std::move(item));
      }
    } else if (identChar(c, true)) {
      std::string id = ident();
      if (sameText(id, "resource")) {
        skipSpace();
        if (peek() != '\'') fail("resource name expected");
        // Only the name is stored; the bytes are looked up when the value is applied.
        v->kind = ValueNode::Resource;
        v->text = parseString();
      } else {
        // The parser cannot tell an enumeration name from an event handler or a component
        // reference. That choice is made in applyAssignment() from the kind of the property.
        v->kind = ValueNode::Ident;
        v->text = id;
      }
    } else {
      fail("value expected");
    }
    return v;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int line_ = 1;
};

// ---------------------------------------------------------------------------------------------------------------
// Description store

struct Store {
  std::mutex mutex;
  std::map<std::string, std::string> registered;  // upper-cased class -> text
  std::map<std::string, std::string> resourceIndex;  // upper-cased class -> resource name
  // The cast gives the largest size_t, which no real count reaches, so the first lookup that gets
  // as far as the resources builds the index.
  std::size_t indexedResources = static_cast<std::size_t>(-1);
  ReaderParentHook parentHook;
};

Store& store() {
  static Store s;
  return s;
}

// A malformed header gives an empty string instead of an exception. Indexing can then pass over
// such a resource, and registerDescription() raises its own error.
std::string rootClassOf(std::string_view text) {
  try {
    return Parser(text).rootClass();
  } catch (const EReadError&) {
    return {};
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Reader

class Reader {
public:
  // One reader may take several apply() calls, ancestors first, followed by a single finish(), or
  // by abandon() if an apply() throws.
  explicit Reader(Component& root) : root_(root) {}

  void apply(const ObjectNode& node) {
    // The description may be for the root's own class or one of its ancestors, but not for an
    // unrelated or derived class.
    if (!node.className.empty() && !root_.inheritsFrom(node.className) && !sameText(root_.className(), node.className))
      throw EReadError("Line " + std::to_string(node.line) + ": description of " + node.className +
                       " cannot be read into " + root_.className());
    mark(&root_);
    if (!node.name.empty() && !sameText(root_.name(), node.name)) nameRoot(node.name);
    applyObject(&root_, node);
  }

  void finish() {
    // References are set before any loaded() call, so those calls see linked components. The
    // root's loaded() comes after its children's, and csReading is dropped only after all of them.
    resolveFixups();
    for (Component* c : readOrder_)
      if (c != &root_ && Component::fromId(objectId(c))) c->loaded();
    root_.loaded();
    for (Component* c : readOrder_)
      if (Component::fromId(objectId(c))) c->setComponentState(0, csReading);
  }

  // Takes both state flags off the components marked so far. Nothing is deleted, so children
  // created before the error remain.
  void abandon() {
    for (Component* c : readOrder_)
      if (Component::fromId(objectId(c))) c->setComponentState(0, csReading | csLoading);
  }

private:
  // The last description read names the root; a name its owner already uses gets "_1", "_2" ... appended.
  void nameRoot(const std::string& name) {
    // EComponentError is the signal to try the next suffix. The attempts run from the plain name
    // to "_999", after which the method returns without an error.
    for (int n = 0; n < 1000; ++n) {
      try {
        root_.setName(n == 0 ? name : name + "_" + std::to_string(n));
        return;
      } catch (const EComponentError&) {
      }
    }
  }

  // A reference to a component that may not exist yet, because its object can stand further down
  // in the text. The path and line are kept so that a late failure can still point to its source.
  struct Fixup {
    Persistent* target;
    std::string prop;
    std::string refName;
    std::string where;
    int line;
  };

  void mark(Component* c) {
    // The root and inherited children are met again with each further description. Keeping one
    // entry per component gives each a single loaded() call.
    for (Component* r : readOrder_)
      if (r == c) return;
    c->setComponentState(csLoading | csReading);
    readOrder_.push_back(c);
  }

  void applyObject(Component* obj, const ObjectNode& node) {
    // All properties of an object are set before its first child is created. An unnamed object
    // appears under its class name in error messages.
    for (const Assignment& a : node.props) applyAssignment(*obj, obj->name().empty() ? obj->className() : obj->name(), a);
    for (const ObjectNode& childNode : node.children) {
      Component* child;
      if (childNode.inherited) {
        // The search starts at the root, not at the enclosing object, because children of every
        // depth are created with the root as owner.
        child = root_.findComponent(childNode.name);
        if (!child)
          throw EReadError("Line " + std::to_string(childNode.line) + ": ancestor for '" + childNode.name + "' not found");
      } else {
        try {
          child = createByName(childNode.className, &root_);
        } catch (const Exception& e) {
          throw EReadError("Line " + std::to_string(childNode.line) + ": " + e.message());
        }
        // Marked before naming and before the parent hook, so both already see the component in
        // its loading state.
        mark(child);
        try {
          child->setName(childNode.name);
        } catch (const EComponentError& e) {
          throw EReadError("Line " + std::to_string(childNode.line) + ": " + e.message());
        }
        // Owner and parent differ here: the root was passed as owner, while the hook receives the
        // enclosing object.
        if (store().parentHook) store().parentHook(child, obj);
      }
      // Needed for inherited children; for a newly created one this finds the existing entry and
      // does nothing.
      mark(child);
      applyObject(child, childNode);
    }
  }

  [[noreturn]] void propError(const std::string& where, const Assignment& a, const std::string& msg) {
    throw EReadError("Line " + std::to_string(a.line) + ": error reading " + where + "." + a.name + ": " + msg);
  }

  void applyAssignment(Persistent& obj, const std::string& where, const Assignment& a) {
    Persistent* holder;
    const PropInfo* p;
    try {
      // For a dotted name the holder can be a sub-object of obj, and the property found belongs to
      // the holder. Everything below must therefore write to the holder and not to obj.
      std::tie(holder, p) = resolvePropPath(obj, a.name);
    } catch (const Exception& e) {
      propError(where, a, e.message());
    }
    const ValueNode& v = *a.value;
    try {
      switch (v.kind) {
        case ValueNode::String:
          // These kinds take the characters as they are. Other kinds go through text conversion,
          // so a quoted value can also set them.
          if (p->kind == PropKind::String || p->kind == PropKind::StringList || p->kind == PropKind::Binary)
            setPropValue(*holder, p->name, Value(v.text));
          else setPropText(*holder, p->name, v.text);
          break;
        case ValueNode::Number:
          setPropText(*holder, p->name, v.text);
          break;
        case ValueNode::Ident:
          // A handler name is bound at once against the root, while an object reference has to
          // wait for finish().
          if (p->kind == PropKind::Event) {
            bindEvent(*holder, *p, root_, v.text);
          } else if (p->kind == PropKind::Object) {
            fixups_.push_back({holder, p->name, v.text, where, a.line});
          } else {
            setPropText(*holder, p->name, v.text);
          }
          break;
        case ValueNode::Set: {
          // Rebuilds the source form for the text setter: items akLeft and akTop give "[akLeft,
          // akTop]", and no items give "[]".
          std::string t = "[";
          for (std::size_t k = 0; k < v.items.size(); ++k) t += (k ? ", " : "") + v.items[k];
          setPropText(*holder, p->name, t + "]");
          break;
        }
        case ValueNode::List: {
          if (p->kind != PropKind::StringList) throw EPropertyError("a list needs a string-list property");
          StringList* list = p->strings(*holder);
          if (!list) throw EPropertyError("no string list");
          list->beginUpdate();
          // Cleared first, so the list in a derived description replaces the ancestor's list
          // instead of extending it.
          list->clear();
          for (const std::string& s : v.items) list->add(s);
          list->endUpdate();
          break;
        }
        case ValueNode::Resource: {
          auto bytes = Resources::find(v.text);
          if (!bytes) throw EResNotFound("Resource " + v.text + " not found");
          // Text properties receive decoded text; for other kinds the bytes are passed on
          // unchanged.
          if (p->kind == PropKind::StringList || p->kind == PropKind::String) {
            setPropValue(*holder, p->name,
                         Value(decodeText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))));
          } else {
            setPropValue(*holder, p->name, Value(Bytes(bytes->begin(), bytes->end())));
          }
          break;
        }
        case ValueNode::Binary:
          setPropValue(*holder, p->name, Value(Bytes(v.text.begin(), v.text.end())));
          break;
        case ValueNode::Collection: {
          if (p->kind != PropKind::Collection) throw EPropertyError("a collection needs a collection property");
          // As with lists, the items replace those set by an earlier description.
          p->clearItems(*holder);
          for (const auto& item : v.collection) {
            Persistent* it = p->addItem(*holder);
            if (!it) throw EPropertyError("collection refused a new item");
            // The path grows with each level, so an error inside an item of Grid1.Columns is
            // reported under "Grid1.Columns" plus the item's property.
            for (const Assignment& ia : item) applyAssignment(*it, where + "." + a.name, ia);
          }
          break;
        }
      }
    } catch (const EReadError&) {
      // The error already carries its line and path, perhaps from a nested item, and wrapping it
      // again would bury them.
      throw;
    } catch (const EResNotFound&) {
      // Keeps its type, so callers can tell a missing resource from a malformed description.
      throw;
    } catch (const Exception& e) {
      propError(where, a, e.message());
    }
  }

  void resolveFixups() {
    for (const Fixup& f : fixups_) {
      Component* target = nullptr;
      // The word "nil" is tested before any name lookup and clears the reference.
      if (sameText(f.refName, "nil")) {
        setPropValue(*f.target, f.prop, Value::null());
        continue;
      }
      // The root's own name wins over that of a component inside it. Only when both fail does the
      // search move to the owners, where the nearest match is used.
      if (sameText(f.refName, root_.name())) target = &root_;
      else target = root_.findComponent(f.refName);
      if (!target) {
        // Outside the description: search from the root's owner upwards.
        for (Component* scope = root_.owner(); scope && !target; scope = scope->owner()) target = scope->findComponent(f.refName);
      }
      if (!target)
        throw EReadError("Line " + std::to_string(f.line) + ": error reading " + f.where + "." + f.prop +
                         ": component " + f.refName + " not found");
      try {
        // The property receives the target's object id, not a pointer.
        setPropValue(*f.target, f.prop, Value(objectId(target)));
      } catch (const Exception& e) {
        throw EReadError("Line " + std::to_string(f.line) + ": error reading " + f.where + "." + f.prop + ": " +
                         e.message());
      }
    }
  }

  Component& root_;
  std::vector<Component*> readOrder_;
  std::vector<Fixup> fixups_;
};

// Class chain of a name: the class and its registered ancestors, ancestors first (just the name if unregistered).
std::vector<std::string> classChain(std::string_view className) {
  std::vector<std::string> chain;
  if (const ClassInfo* c = getClass(className)) {
    // Inserting at the front turns the child-to-parent walk around: for TMainForm derived from
    // TForm, TForm comes before TMainForm.
    for (; c; c = c->parent()) chain.insert(chain.begin(), c->name());
  } else {
    chain.emplace_back(className);
  }
  return chain;
}

}  // namespace

void registerDescription(std::string_view text) {
  // Only the header is parsed here, so a mistake in the body shows up when the description is
  // read. Registering the same class again replaces its text.
  std::string cls = rootClassOf(text);
  if (cls.empty()) throw EReadError("Line 1: 'object' or 'inherited' header expected");
  auto& s = store();
  std::lock_guard lock(s.mutex);
  s.registered[ansiUpperCase(cls)] = std::string(text);
}

std::optional<std::string> findDescription(std::string_view className) {
  auto& s = store();
  std::string key = ansiUpperCase(className);
  {
    // Registered text takes precedence over a resource for the same class. The lock is released
    // before the resource functions are first used.
    std::lock_guard lock(s.mutex);
    auto it = s.registered.find(key);
    if (it != s.registered.end()) return it->second;
  }
  // Index the ".pfm" resources by their root class once (again when more tables were registered).
  std::size_t resourceCount = Resources::count();
  {
    std::lock_guard lock(s.mutex);
    if (s.indexedResources != resourceCount) {
      std::vector<std::string> names = Resources::names();
      s.resourceIndex.clear();
      for (const std::string& n : names) {
        if (!endsText(".pfm", n)) continue;
        auto text = Resources::text(n);
        if (!text) continue;
        std::string cls = rootClassOf(*text);
        // emplace() keeps the first entry, so if two resources describe the same class, the one
        // whose folded name sorts first is used.
        if (!cls.empty()) s.resourceIndex.emplace(ansiUpperCase(cls), n);
      }
      s.indexedResources = resourceCount;
    }
    auto it = s.resourceIndex.find(key);
    if (it == s.resourceIndex.end()) return std::nullopt;
    return Resources::text(it->second);
  }
}

void readDescription(Component& root, std::string_view text) {
  // Parsing is complete before the reader exists, so a syntax error leaves the root unchanged.
  ObjectNode node = Parser(text).parseRoot();
  Reader reader(root);
  try {
    reader.apply(node);
  } catch (...) {
    reader.abandon();
    throw;
  }
  reader.finish();
}

bool readDescriptionFor(Component& root, bool required) {
  std::vector<ObjectNode> nodes;
  for (const std::string& cls : classChain(root.className())) {
    if (sameText(cls, "TComponent") || sameText(cls, "TPersistent")) continue;
    // Every description in the chain is parsed before the first is applied, so a syntax error in
    // the last one also leaves the root unchanged.
    if (auto text = findDescription(cls)) nodes.push_back(Parser(*text).parseRoot());
  }
  if (nodes.empty()) {
    if (required) throw EResNotFound("Resource " + root.className() + " not found");
    return false;
  }
  // A single reader serves the whole chain. References are resolved after the last description,
  // and a derived one can refer to components created by an ancestor's.
  Reader reader(root);
  try {
    for (const ObjectNode& n : nodes) reader.apply(n);
  } catch (...) {
    reader.abandon();
    throw;
  }
  reader.finish();
  return true;
}

std::optional<std::string> designPropOfClass(std::string_view className, std::string_view propName) {
  std::vector<std::string> chain = classChain(className);
  // Walks from the class itself towards its ancestors, and each property list from its end, so the
  // first hit is the assignment that would take effect last when reading. Only the root object's
  // own properties are searched, and no component is created.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto text = findDescription(*it);
    if (!text) continue;
    ObjectNode node = Parser(*text).parseRoot();
    for (auto a = node.props.rbegin(); a != node.props.rend(); ++a)
      if (sameText(a->name, propName)) {
        const ValueNode& v = *a->value;
        if (v.kind == ValueNode::Set) {
          std::string t = "[";
          for (std::size_t k = 0; k < v.items.size(); ++k) t += (k ? ", " : "") + v.items[k];
          return t + "]";
        }
        // For kinds that do not use the text field, such as lists and collections, this is an
        // empty string and not nullopt.
        return v.text;
      }
  }
  return std::nullopt;
}

void setReaderParentHook(ReaderParentHook hook) {
  // One hook is shared by all readers. Setting a new one replaces the old, and with an empty hook
  // applyObject() skips the call.
  auto& s = store();
  std::lock_guard lock(s.mutex);
  s.parentHook = std::move(hook);
}

}  // namespace pf::rtl
