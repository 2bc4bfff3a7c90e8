#pragma once
// Component model: owner tree (the owner deletes what it owns), names, Tag, notifications.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pf/rtl/types.h"
#include "pf/rtl/watch.h"

namespace pf::rtl {

class ClassInfo;

enum Operation { opInsert, opRemove };

enum ComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,  // never set at run time
  csUpdating = 1u << 5,
  csFreeNotification = 1u << 6,  // someone subscribed to this component's removal
};
using ComponentState = unsigned;

class Persistent {
public:
  Persistent() = default;
  Persistent(const Persistent&) = delete;
  Persistent& operator=(const Persistent&) = delete;
  virtual ~Persistent() = default;

  // Copies src into this object through src->assignTo(this); unsupported pairs raise
  // EConvertError("Cannot assign a <src class> to a <this class>") ("nil" for a null source).
  virtual void assign(const Persistent* src);

  // Class name as the registry knows it ("TKalvTitleBar"); unregistered classes give their C++ name.
  virtual std::string className() const;
  // Registered class of the object's dynamic type (null when the type was never registered).
  const ClassInfo* classInfo() const;
  // True when the class or one of its registered ancestors has this name (case-insensitive).
  bool inheritsFrom(std::string_view className) const;
  bool isExactly(std::string_view className) const;

protected:
  virtual void assignTo(Persistent* dest) const;
  [[noreturn]] void assignError(const Persistent* src) const;
};

class Component : public Persistent, public Watchable {
public:
  // Joins owner's list (creation order); the owner receives notification(this, opInsert).
  explicit Component(Component* owner = nullptr);
  // Order: csDestroying; opRemove to every free-notification partner; owned components deleted last to first;
  // removal from the owner (which notifies the owner and its components).
  ~Component() override;

  Component* owner() const { return owner_; }
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* components(int i) const { return components_.at(static_cast<std::size_t>(i)); }
  const std::vector<Component*>& componentList() const { return components_; }
  // Position in the owner's list, -1 without owner.
  int componentIndex() const;
  void setComponentIndex(int index);
  // Takes c over from its current owner (name must be unique here: EComponentError otherwise).
  void insertComponent(Component* c);
  // Gives c up: it keeps living without owner.
  void removeComponent(Component* c);
  // Deletes every owned component, last to first. Derived destructors call it first when their owned
  // components still need the derived part while they go.
  void destroyComponents();
  // Owned components only, name compared ignoring case; null when absent or name empty.
  Component* findComponent(std::string_view name) const;

  const std::string& name() const { return name_; }
  // Empty, or an identifier unique (ignoring case) among the owner's components; EComponentError otherwise:
  // "'<n>' is not a valid component name", "A component named <n> already exists".
  virtual void setName(const std::string& newName);

  Tag tag() const { return tag_; }
  void setTag(Tag t) { tag_ = t; }

  ComponentState componentState() const { return state_; }
  bool hasState(ComponentStateFlag f) const { return (state_ & f) != 0; }
  // For readers and the UI layer: csLoading/csReading/csUpdating/csDesigning.
  void setComponentState(unsigned set, unsigned clear = 0) { state_ = (state_ | set) & ~clear; }

  // Mutual removal subscription across owners: each side gets notification(other, opRemove)
  // when the other one is destroyed.
  void freeNotification(Component* c);
  void removeFreeNotification(Component* c);

  // Default: forwards a removal to the owned components (and drops a free-notification link); an insertion is the
  // receiver's own to hear, and goes no further.
  virtual void notification(Component* c, Operation op);

  // Called once after a form description was read into the component; clears csLoading.
  virtual void loaded();

  // "Object reference as number" and its checked reverse (null when no such live component).
  Tag id() const { return reinterpret_cast<Tag>(this); }
  static Component* fromId(Tag id);

  // Deferred delete: hands the component to the release hook (the UI module posts it to its event loop);
  // without a hook it is queued until processReleased().
  void release();
  using ReleaseHook = std::function<void(Component*)>;
  static void setReleaseHook(ReleaseHook hook);
  static void processReleased();

  // Name path "Owner.Name" used in messages.
  std::string namePath() const;

protected:
  // What the destructor does first: the watches on this component go empty and the free-notification partners hear
  // opRemove. A class whose holders reach into its members (a manager whose items a bar shows) calls it first in its
  // own destructor, while those members still live.
  void announceRemoval();
  // Owner-side check run before a component of this owner is renamed or inserted.
  virtual void validateRename(Component* c, const std::string& currentName, const std::string& newName);
  virtual void validateInsert(Component* c);
  void setNameUnchecked(const std::string& n);

private:
  void insertInto(Component* c);
  void removeFrom(Component* c);
  // The owned components by name (upper-cased), so that a lookup does not walk a form of thousands of controls.
  void indexName(Component* c);
  void unindexName(Component* c);

  Component* owner_ = nullptr;
  std::vector<Component*> components_;
  std::unordered_multimap<std::string, Component*> names_;
  std::vector<Component*> freeNotifies_;
  std::string name_;
  Tag tag_ = 0;
  ComponentState state_ = 0;
};

// Every pointer a component keeps to another component it does not own is one of these.
template <class T>
using ComponentRef = WatchedRef<T>;

inline Tag objectId(const Component* c) { return reinterpret_cast<Tag>(c); }

}  // namespace pf::rtl
