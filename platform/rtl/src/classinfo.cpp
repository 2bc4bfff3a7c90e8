#include "pf/rtl/classinfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "pf/rtl/color.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

class ClassRegistry {
public:
  static ClassRegistry& instance() {
    static ClassRegistry r;
    return r;
  }

  std::recursive_mutex mutex;
  std::deque<ClassInfo> classes;  // stable addresses
  std::map<std::string, ClassInfo*> byName;  // upper-cased name
  std::map<std::type_index, ClassInfo*> byType;

  ClassInfo* add(const std::string& name, std::type_index type, const ClassInfo* parent,
                 std::function<Component*(Component*)> factory) {
    std::lock_guard lock(mutex);
    std::string key = ansiUpperCase(name);
    ClassInfo* info;
    auto it = byName.find(key);
    if (it != byName.end()) {
      info = it->second;
      byType.erase(info->type_);
      *info = ClassInfo();
    } else {
      info = &classes.emplace_back();
      byName.emplace(key, info);
    }
    info->name_ = name;
    info->type_ = type;
    info->parent_ = parent;
    info->factory_ = std::move(factory);
    byType[type] = info;
    return info;
  }

  static void addProp(ClassInfo* info, PropInfo prop) { info->props_.push_back(std::move(prop)); }
  static void addMethod(ClassInfo* info, MethodInfo m) { info->methods_.push_back(std::move(m)); }
  static void setDescription(ClassInfo* info, bool has) { info->description_ = has; }

private:
  ClassRegistry() {
    add("TPersistent", typeid(Persistent), nullptr, nullptr);
    add("TComponent", typeid(Component), byName["TPERSISTENT"],
        [](Component* owner) -> Component* { return new Component(owner); });
    add("TStringList", typeid(StringList), byName["TPERSISTENT"], nullptr);
  }
};

namespace detail {

ClassInfo* registerClassInfo(const std::string& name, std::type_index type, std::type_index parentType,
                             std::function<Component*(Component*)> factory) {
  auto& r = ClassRegistry::instance();
  std::lock_guard lock(r.mutex);
  auto p = r.byType.find(parentType);
  if (p == r.byType.end())
    throw EClassNotFound("Class " + name + " not found: its parent class is not registered");
  return r.add(name, type, p->second, std::move(factory));
}

void addProp(ClassInfo* info, PropInfo prop) {
  std::lock_guard lock(ClassRegistry::instance().mutex);
  ClassRegistry::addProp(info, std::move(prop));
}

void addMethod(ClassInfo* info, MethodInfo method) {
  std::lock_guard lock(ClassRegistry::instance().mutex);
  ClassRegistry::addMethod(info, std::move(method));
}

void setDescription(ClassInfo* info, bool has) { ClassRegistry::setDescription(info, has); }

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------------
// ClassInfo

bool ClassInfo::inheritsFrom(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (sameText(c->name_, name)) return true;
  return false;
}

bool ClassInfo::inheritsFrom(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

Component* ClassInfo::create(Component* owner) const {
  if (!factory_) throw EInvalidOperation("Class " + name_ + " cannot be created");
  return factory_(owner);
}

const PropInfo* ClassInfo::findProp(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    for (const PropInfo& p : c->props_)
      if (sameText(p.name, name)) return &p;
  return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    for (const MethodInfo& m : c->methods_)
      if (sameText(m.name, name)) return &m;
  return nullptr;
}

std::vector<const PropInfo*> ClassInfo::listProps() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->parent_) chain.insert(chain.begin(), c);
  std::vector<const PropInfo*> r;
  for (const ClassInfo* c : chain)
    for (const PropInfo& p : c->props_) {
      // A redeclared property replaces the ancestor's entry in place.
      bool replaced = false;
      for (auto& existing : r)
        if (sameText(existing->name, p.name)) {
          existing = &p;
          replaced = true;
        }
      if (!replaced) r.push_back(&p);
    }
  return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Lookup

const ClassInfo* getClass(std::string_view name) {
  auto& r = ClassRegistry::instance();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(ansiUpperCase(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const ClassInfo& findClass(std::string_view name) {
  const ClassInfo* c = getClass(name);
  if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
  return *c;
}

const ClassInfo* classInfoOf(const std::type_info& type) {
  auto& r = ClassRegistry::instance();
  std::lock_guard lock(r.mutex);
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

Component* createByName(std::string_view name, Component* owner) { return findClass(name).create(owner); }

// ---------------------------------------------------------------------------------------------------------------
// Persistent's class queries

const ClassInfo* Persistent::classInfo() const { return classInfoOf(typeid(*this)); }

std::string Persistent::className() const {
  if (const ClassInfo* c = classInfo()) return c->name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
  std::free(demangled);
  auto p = name.rfind("::");
  return p == std::string::npos ? name : name.substr(p + 2);
}

bool Persistent::inheritsFrom(std::string_view name) const {
  if (const ClassInfo* c = classInfo()) return c->inheritsFrom(name);
  return sameText(className(), name);
}

bool Persistent::isExactly(std::string_view name) const { return sameText(className(), name); }

// ---------------------------------------------------------------------------------------------------------------
// Properties

namespace {

[[noreturn]] void noProperty(std::string_view name) {
  throw EPropertyError("Property " + std::string(name) + " does not exist");
}

}  // namespace

std::pair<Persistent*, const PropInfo*> resolvePropPath(Persistent& obj, std::string_view path) {
  Persistent* cur = &obj;
  std::size_t start = 0;
  while (true) {
    // A registered name may itself hold a dot ("Lines.Strings").
    if (const PropInfo* whole = findProp(*cur, path.substr(start))) return {cur, whole};
    std::size_t dot = path.find('.', start);
    std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    const PropInfo* p = findProp(*cur, part);
    if (!p) noProperty(path);
    if (dot == std::string_view::npos) return {cur, p};
    if (p->kind != PropKind::Persistent || !p->subObject) noProperty(path);
    cur = p->subObject(*cur);
    if (!cur) noProperty(path);
    start = dot + 1;
  }
}

namespace {

Component* findByNameFrom(const Persistent& obj, std::string_view name) {
  auto* c = dynamic_cast<const Component*>(&obj);
  for (const Component* scope = c ? c->owner() : nullptr; scope; scope = scope->owner()) {
    if (Component* found = scope->findComponent(name)) return found;
    if (sameText(scope->name(), name)) return const_cast<Component*>(scope);
  }
  if (c)
    if (Component* found = c->findComponent(name)) return found;
  return nullptr;
}

}  // namespace

const PropInfo* findProp(const Persistent& obj, std::string_view name) {
  const ClassInfo* c = obj.classInfo();
  return c ? c->findProp(name) : nullptr;
}

std::vector<const PropInfo*> listProps(const Persistent& obj) {
  const ClassInfo* c = obj.classInfo();
  return c ? c->listProps() : std::vector<const PropInfo*>{};
}

Value getPropValue(const Persistent& constObj, std::string_view path) {
  auto [holder, info] = resolvePropPath(const_cast<Persistent&>(constObj), path);
  const Persistent& obj = *holder;
  const PropInfo& p = *info;
  std::string_view name = path;
  if (p.kind == PropKind::Event) return Value(p.eventAssigned && p.eventAssigned(obj));
  if (p.kind == PropKind::StringList) {
    StringList* list = p.strings(const_cast<Persistent&>(obj));
    return list ? Value(list->text()) : Value::null();
  }
  if (p.kind == PropKind::Persistent || p.kind == PropKind::Collection) return Value::null();
  if (!p.get) throw EPropertyError("Property " + std::string(name) + " is write-only");
  return p.get(obj);
}

void setPropValue(Persistent& root, std::string_view path, const Value& v) {
  auto [holder, info] = resolvePropPath(root, path);
  Persistent& obj = *holder;
  const PropInfo& p = *info;
  std::string_view name = path;
  if (p.kind == PropKind::StringList) {
    StringList* list = p.strings ? p.strings(obj) : nullptr;
    if (!list) throw EPropertyError("Property " + std::string(name) + " is read-only");
    list->setText(v.asString());
    return;
  }
  if (!p.set) throw EPropertyError("Property " + std::string(name) + " is read-only");
  p.set(obj, v);
}

std::string enumToText(const PropInfo& p, std::int64_t v) {
  if (v >= 0 && v < static_cast<std::int64_t>(p.enumNames.size())) return p.enumNames[static_cast<std::size_t>(v)];
  return intToStr(v);
}

std::int64_t textToEnum(const PropInfo& p, std::string_view text) {
  std::string t = trim(text);
  for (std::size_t i = 0; i < p.enumNames.size(); ++i)
    if (sameText(p.enumNames[i], t)) return static_cast<std::int64_t>(i);
  std::int64_t v;
  if (tryStrToInt64(t, v)) return v;
  throw EPropertyError("Invalid property value " + t + " for " + p.name);
}

std::string setToText(const PropInfo& p, std::uint64_t bits) {
  std::string r = "[";
  bool first = true;
  for (std::size_t i = 0; i < p.enumNames.size() && i < 64; ++i)
    if (bits & (std::uint64_t{1} << i)) {
      if (!first) r += ", ";
      r += p.enumNames[i];
      first = false;
    }
  return r + "]";
}

std::uint64_t textToSet(const PropInfo& p, std::string_view text) {
  std::string t = trim(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    throw EPropertyError("Invalid property value " + t + " for " + p.name);
  std::uint64_t bits = 0;
  for (const std::string& part : splitString(t.substr(1, t.size() - 2), ',')) {
    std::string id = trim(part);
    if (id.empty()) continue;
    bits |= std::uint64_t{1} << textToEnum(p, id);
  }
  return bits;
}

std::string getPropText(const Persistent& obj, std::string_view name) {
  const PropInfo& p = *resolvePropPath(const_cast<Persistent&>(obj), name).second;
  if (p.kind == PropKind::Event || p.kind == PropKind::Persistent || p.kind == PropKind::Collection) return {};
  Value v = getPropValue(obj, name);
  if (v.isNull()) return {};
  switch (p.kind) {
    case PropKind::Bool:
      return v.asBool() ? "True" : "False";
    case PropKind::Float:
      return floatToStr(v.asDouble(), invariantFormatSettings());
    case PropKind::DateTime:
      return floatToStr(v.asDateTime().value, invariantFormatSettings());
    case PropKind::Color:
      return colorToString(static_cast<Color>(v.asInt64()));
    case PropKind::Enum:
      return enumToText(p, v.asInt64());
    case PropKind::Set:
      return setToText(p, static_cast<std::uint64_t>(v.asInt64()));
    case PropKind::Object: {
      Component* c = Component::fromId(static_cast<Tag>(v.asInt64()));
      return c ? c->name() : std::string();
    }
    default:
      return v.asString();
  }
}

void bindEvent(Persistent& obj, const PropInfo& event, Persistent& methodOwner, std::string_view methodName) {
  if (event.kind != PropKind::Event || !event.setEvent) throw EPropertyError("Property " + event.name + " is not an event");
  const ClassInfo* ci = methodOwner.classInfo();
  const MethodInfo* m = ci ? ci->findMethod(methodName) : nullptr;
  if (!m) throw EPropertyError("Method " + std::string(methodName) + " not found in " + methodOwner.className());
  if (m->signature != event.eventSignature)
    throw EPropertyError("Method " + std::string(methodName) + " is incompatible with event " + event.name);
  event.setEvent(obj, m->bind(methodOwner));
}

void setPropText(Persistent& root, std::string_view name, std::string_view text) {
  auto [holder, info] = resolvePropPath(root, name);
  Persistent& obj = *holder;
  const PropInfo& p = *info;
  std::string t(text);
  auto bad = [&]() -> void { throw EPropertyError("Invalid property value " + t + " for " + p.name); };
  switch (p.kind) {
    case PropKind::Event: {
      if (trim(t).empty()) {
        p.setEvent(obj, std::any());
        return;
      }
      auto* c = dynamic_cast<Component*>(&obj);
      for (Component* scope = c; scope; scope = scope->owner()) {
        const ClassInfo* ci = scope->classInfo();
        if (ci && ci->findMethod(trim(t))) {
          bindEvent(obj, p, *scope, trim(t));
          return;
        }
      }
      throw EPropertyError("Method " + trim(t) + " not found");
    }
    case PropKind::StringList:
      setPropValue(obj, p.name, Value(t));
      return;
    case PropKind::Integer:
    case PropKind::Int64: {
      std::int64_t v;
      if (!tryStrToInt64(t, v)) bad();
      setPropValue(obj, p.name, Value(v));
      return;
    }
    case PropKind::Bool: {
      bool b;
      if (!tryStrToBool(t, b)) bad();
      setPropValue(obj, p.name, Value(b));
      return;
    }
    case PropKind::Float: {
      double d;
      if (!tryStrToFloat(t, d, invariantFormatSettings())) bad();
      setPropValue(obj, p.name, Value(d));
      return;
    }
    case PropKind::DateTime: {
      double d;
      if (!tryStrToFloat(t, d, invariantFormatSettings())) bad();
      setPropValue(obj, p.name, Value(DateTime(d)));
      return;
    }
    case PropKind::Color: {
      Color c;
      try {
        c = stringToColor(t);
      } catch (const EConvertError&) {
        bad();
      }
      setPropValue(obj, p.name, Value(c));
      return;
    }
    case PropKind::Enum:
      setPropValue(obj, p.name, Value(textToEnum(p, t)));
      return;
    case PropKind::Set:
      setPropValue(obj, p.name, Value(static_cast<std::int64_t>(textToSet(p, t))));
      return;
    case PropKind::Object: {
      std::string n = trim(t);
      if (n.empty() || sameText(n, "nil")) {
        setPropValue(obj, p.name, Value::null());
        return;
      }
      Component* c = findByNameFrom(obj, n);
      if (!c) throw EPropertyError("Component " + n + " not found for " + p.name);
      setPropValue(obj, p.name, Value(objectId(c)));
      return;
    }
    case PropKind::String:
      setPropValue(obj, p.name, Value(t));
      return;
    case PropKind::Binary:
      setPropValue(obj, p.name, Value(t));
      return;
    case PropKind::Persistent:
    case PropKind::Collection:
      throw EPropertyError("Property " + p.name + " cannot be set from text");
  }
}

std::string propNameByIndex(const Persistent& obj, int n) {
  for (const PropInfo* p : listProps(obj))
    if (p->index && *p->index == n) return p->name;
  return {};
}

}  // namespace pf::rtl
