#pragma once
// Class and property registry: classes by name with factories, published properties read and written by name.
//
// Registration is explicit, from each module's init function:
//   PF_CLASS(TKalvTitleBar, pf::ui::GraphicControl)
//     .prop("StartColor", PropKind::Color, &TKalvTitleBar::startColor, &TKalvTitleBar::setStartColor)
//     .field("aStartColor", PropKind::Color, &TKalvTitleBar::aStartColor)
//     .event("OnClick", &TKalvTitleBar::onClick)
//     .method("oOkClick", &TFrmLoginInstall::oOkClick);

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "pf/rtl/component.h"
#include "pf/rtl/events.h"
#include "pf/rtl/value.h"

namespace pf::rtl {

class StringList;

// Object = reference to a component (by id); Persistent = owned sub-object reached through its accessor
// (Font, Margins); Collection = list of items added one by one; Binary = bytes (pictures).
enum class PropKind {
  Integer, Int64, Bool, String, Float, Color, Enum, Set, Object, Event, StringList, DateTime,
  Persistent, Collection, Binary
};

struct PropInfo {
  std::string name;
  PropKind kind = PropKind::Integer;
  std::optional<int> index;              // index specifier
  std::vector<std::string> enumNames;    // Enum and Set identifiers, by ordinal
  bool isField = false;                  // published field rather than property
  std::function<Value(const Persistent&)> get;          // Object kind: the component's id (Int) or Null
  std::function<void(Persistent&, const Value&)> set;   // empty for read-only properties
  // Event kind: handler is a std::function of exactly eventSignature, e.g. std::function<void(Component*)>.
  std::type_index eventSignature = typeid(void);
  std::function<void(Persistent&, const std::any& handler)> setEvent;
  std::function<bool(const Persistent&)> eventAssigned;
  // StringList kind.
  std::function<StringList*(Persistent&)> strings;
  // Persistent kind: the sub-object.
  std::function<Persistent*(Persistent&)> subObject;
  // Collection kind: removes every item / appends a new item and returns it.
  std::function<void(Persistent&)> clearItems;
  std::function<Persistent*(Persistent&)> addItem;

  bool readOnly() const {
    switch (kind) {
      case PropKind::Event: return !setEvent;
      case PropKind::StringList: return !strings;
      case PropKind::Persistent: return !subObject;
      case PropKind::Collection: return !addItem;
      default: return !set;
    }
  }
};

// A method that form descriptions can bind to events by name.
struct MethodInfo {
  std::string name;
  std::type_index signature = typeid(void);
  std::function<std::any(Persistent& self)> bind;  // a std::function<signature> calling the method on self
};

class ClassInfo {
public:
  const std::string& name() const { return name_; }
  const ClassInfo* parent() const { return parent_; }
  std::type_index type() const { return type_; }
  bool inheritsFrom(std::string_view name) const;
  bool inheritsFrom(const ClassInfo* other) const;
  bool canCreate() const { return static_cast<bool>(factory_); }
  // Creates an instance owned by owner; EInvalidOperation when the class has no factory.
  Component* create(Component* owner) const;
  // Case-insensitive, through the ancestors.
  const PropInfo* findProp(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  // Ancestors first, each class in registration order.
  std::vector<const PropInfo*> listProps() const;
  const std::vector<PropInfo>& ownProps() const { return props_; }
  // The class has a form description of its own (read by the form reader on construction).
  bool declaresDescription() const { return description_; }

private:
  friend class ClassRegistry;
  template <class C>
  friend class ClassBuilder;
  std::string name_;
  const ClassInfo* parent_ = nullptr;
  std::type_index type_ = typeid(void);
  std::function<Component*(Component*)> factory_;
  std::vector<PropInfo> props_;
  std::vector<MethodInfo> methods_;
  bool description_ = false;
};

namespace detail {
ClassInfo* registerClassInfo(const std::string& name, std::type_index type, std::type_index parentType,
                             std::function<Component*(Component*)> factory);
void addProp(ClassInfo* info, PropInfo prop);
void addMethod(ClassInfo* info, MethodInfo method);
void setDescription(ClassInfo* info, bool has);

template <class T>
Value toValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) return Value(v);
  else if constexpr (std::is_enum_v<T>) return Value(static_cast<std::int64_t>(v));
  else if constexpr (std::is_integral_v<T>) return Value(static_cast<std::int64_t>(v));
  else if constexpr (std::is_floating_point_v<T>) return Value(static_cast<double>(v));
  else if constexpr (std::is_convertible_v<T, Component*>) return v ? Value(objectId(v)) : Value::null();
  else return Value(v);
}

template <class T>
T fromValue(const Value& v) {
  if constexpr (std::is_same_v<T, bool>) return v.asBool();
  else if constexpr (std::is_enum_v<T>) return static_cast<T>(v.asInt64());
  else if constexpr (std::is_integral_v<T>) return static_cast<T>(v.asInt64());
  else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(v.asDouble());
  else if constexpr (std::is_same_v<T, std::string>) return v.asString();
  else if constexpr (std::is_same_v<T, DateTime>) return v.asDateTime();
  else if constexpr (std::is_same_v<T, Bytes>) return v.asBytes();
  else if constexpr (std::is_same_v<T, Value>) return v;
  else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
    if (v.isNull()) return nullptr;
    Component* c = Component::fromId(static_cast<Tag>(v.asInt64()));
    return dynamic_cast<T>(c);
  } else return T(v);
}
}  // namespace detail

template <class C>
class ClassBuilder {
public:
  explicit ClassBuilder(ClassInfo* info) : info_(info) {}

  // Property through a getter and an optional setter (T by value or const reference).
  template <class G, class S = std::nullptr_t>
  ClassBuilder& prop(const std::string& name, PropKind kind, G getter, S setter = nullptr) {
    PropInfo p;
    p.name = name;
    p.kind = kind;
    p.get = [getter](const Persistent& o) { return detail::toValue(std::invoke(getter, static_cast<const C&>(o))); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      using Arg = std::decay_t<decltype(std::invoke(getter, std::declval<const C&>()))>;
      p.set = [setter](Persistent& o, const Value& v) { std::invoke(setter, static_cast<C&>(o), detail::fromValue<Arg>(v)); };
    }
    detail::addProp(info_, std::move(p));
    return *this;
  }

  // Enumeration (ordinal = index in names) or set (bit i = names[i]) property.
  template <class G, class S = std::nullptr_t>
  ClassBuilder& enumProp(const std::string& name, std::vector<std::string> names, G getter, S setter = nullptr) {
    prop(name, PropKind::Enum, getter, setter);
    lastProp().enumNames = std::move(names);
    return *this;
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& setProp(const std::string& name, std::vector<std::string> names, G getter, S setter = nullptr) {
    prop(name, PropKind::Set, getter, setter);
    lastProp().enumNames = std::move(names);
    return *this;
  }

  // Published field.
  template <class T>
  ClassBuilder& field(const std::string& name, PropKind kind, T C::*member, std::vector<std::string> enumNames = {}) {
    PropInfo p;
    p.name = name;
    p.kind = kind;
    p.isField = true;
    p.enumNames = std::move(enumNames);
    p.get = [member](const Persistent& o) { return detail::toValue(static_cast<const C&>(o).*member); };
    p.set = [member](Persistent& o, const Value& v) { static_cast<C&>(o).*member = detail::fromValue<T>(v); };
    detail::addProp(info_, std::move(p));
    return *this;
  }

  // Index specifier of the property registered last.
  ClassBuilder& index(int n) {
    lastProp().index = n;
    return *this;
  }

  template <class... Args>
  ClassBuilder& event(const std::string& name, Event<Args...> C::*member) {
    PropInfo p;
    p.name = name;
    p.kind = PropKind::Event;
    p.eventSignature = typeid(void(Args...));
    p.setEvent = [member](Persistent& o, const std::any& h) {
      if (!h.has_value()) static_cast<C&>(o).*member = nullptr;
      else static_cast<C&>(o).*member = std::any_cast<std::function<void(Args...)>>(h);
    };
    p.eventAssigned = [member](const Persistent& o) { return static_cast<bool>(static_cast<const C&>(o).*member); };
    detail::addProp(info_, std::move(p));
    return *this;
  }

  // String-list property reached through an accessor returning StringList* or StringList&.
  template <class A>
  ClassBuilder& strings(const std::string& name, A accessor) {
    PropInfo p;
    p.name = name;
    p.kind = PropKind::StringList;
    p.strings = [accessor](Persistent& o) -> StringList* {
      decltype(auto) r = std::invoke(accessor, static_cast<C&>(o));
      if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(r)>>) return r;
      else return &r;
    };
    detail::addProp(info_, std::move(p));
    return *this;
  }

  // Owned sub-object (Font, Margins): accessor returns a pointer or reference to a Persistent.
  template <class A>
  ClassBuilder& persistent(const std::string& name, A accessor) {
    PropInfo p;
    p.name = name;
    p.kind = PropKind::Persistent;
    p.subObject = [accessor](Persistent& o) -> Persistent* {
      decltype(auto) r = std::invoke(accessor, static_cast<C&>(o));
      if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(r)>>) return r;
      else return &r;
    };
    detail::addProp(info_, std::move(p));
    return *this;
  }

  // Collection: clear() removes every item, add() appends one and returns it (Persistent-derived).
  template <class Clear, class Add>
  ClassBuilder& collection(const std::string& name, Clear clear, Add add) {
    PropInfo p;
    p.name = name;
    p.kind = PropKind::Collection;
    p.clearItems = [clear](Persistent& o) { std::invoke(clear, static_cast<C&>(o)); };
    p.addItem = [add](Persistent& o) -> Persistent* { return std::invoke(add, static_cast<C&>(o)); };
    detail::addProp(info_, std::move(p));
    return *this;
  }

  template <class... Args>
  ClassBuilder& method(const std::string& name, void (C::*m)(Args...)) {
    MethodInfo mi;
    mi.name = name;
    mi.signature = typeid(void(Args...));
    mi.bind = [m](Persistent& self) -> std::any {
      C* obj = &static_cast<C&>(self);
      return std::function<void(Args...)>([obj, m](Args... a) { (obj->*m)(std::forward<Args>(a)...); });
    };
    detail::addMethod(info_, std::move(mi));
    return *this;
  }

  // The class has its own form description.
  ClassBuilder& description(bool has = true) {
    detail::setDescription(info_, has);
    return *this;
  }

  const ClassInfo* info() const { return info_; }

private:
  PropInfo& lastProp() { return info_->props_.back(); }
  ClassInfo* info_;
};

// Registers (or re-registers) class C under name with its registered parent P; components that take
// an owner get a factory.
template <class C, class P>
ClassBuilder<C> registerClass(const std::string& name) {
  std::function<Component*(Component*)> factory;
  if constexpr (std::is_base_of_v<Component, C> && !std::is_abstract_v<C> && std::is_constructible_v<C, Component*>)
    factory = [](Component* owner) -> Component* { return new C(owner); };
  return ClassBuilder<C>(detail::registerClassInfo(name, typeid(C), typeid(P), std::move(factory)));
}

#define PF_CLASS(Class, Parent) ::pf::rtl::registerClass<Class, Parent>(#Class)

// Lookup. findClass raises EClassNotFound("Class <name> not found"); getClass returns null.
const ClassInfo& findClass(std::string_view name);
const ClassInfo* getClass(std::string_view name);
const ClassInfo* classInfoOf(const std::type_info& type);
// Factory by name (EClassNotFound / EInvalidOperation when it cannot be created).
Component* createByName(std::string_view name, Component* owner);

// Properties of an object by name; "Font.Color" reaches through Persistent sub-objects. Unknown property: EPropertyError("Property <name> does not exist");
// writing a read-only one: EPropertyError("Property <name> is read-only").
const PropInfo* findProp(const Persistent& obj, std::string_view name);
// Resolves a dotted path: the object that holds the last part and that part's PropInfo (EPropertyError if absent).
std::pair<Persistent*, const PropInfo*> resolvePropPath(Persistent& obj, std::string_view path);
std::vector<const PropInfo*> listProps(const Persistent& obj);
Value getPropValue(const Persistent& obj, std::string_view name);
void setPropValue(Persistent& obj, std::string_view name, const Value& v);
// Text form: integers decimal, Bool "True"/"False", enums and sets by identifier ("[a, b]"), colours by
// identifier when one exists, floats with '.', components by name (searched from the object's owner upwards),
// events by method name (setPropText only; methods of the object's owners).
std::string getPropText(const Persistent& obj, std::string_view name);
void setPropText(Persistent& obj, std::string_view name, std::string_view text);
// Name of the published property whose index specifier is n (empty when none).
std::string propNameByIndex(const Persistent& obj, int n);
// Binds an event property to a method of `methodOwner`'s class by name; EPropertyError when the method is
// missing or its signature differs from the event's.
void bindEvent(Persistent& obj, const PropInfo& event, Persistent& methodOwner, std::string_view methodName);

// Conversions used by the text form, exposed for the inspector and the form reader.
std::string enumToText(const PropInfo& p, std::int64_t v);
std::int64_t textToEnum(const PropInfo& p, std::string_view text);
std::string setToText(const PropInfo& p, std::uint64_t bits);
std::uint64_t textToSet(const PropInfo& p, std::string_view text);

}  // namespace pf::rtl
