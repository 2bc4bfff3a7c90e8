#include "pf/rtl/component.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

struct LiveSet {
  std::mutex mutex;
  std::unordered_set<const Component*> live;
};

LiveSet& liveSet() {
  static LiveSet s;
  return s;
}

struct ReleaseQueue {
  std::mutex mutex;
  Component::ReleaseHook hook;
  std::vector<Component*> pending;
};

ReleaseQueue& releaseQueue() {
  static ReleaseQueue q;
  return q;
}

// From the back: what goes is most often what came last (an owner freeing its components last to first).
void eraseOne(std::vector<Component*>& v, Component* c) {
  auto it = std::find(v.rbegin(), v.rend(), c);
  if (it != v.rend()) v.erase(std::next(it).base());
}

std::string nameKey(std::string_view name) { return ansiUpperCase(name); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Persistent

void Persistent::assign(const Persistent* src) {
  if (!src) assignError(nullptr);
  src->assignTo(this);
}

void Persistent::assignTo(Persistent* dest) const { dest->assignError(this); }

void Persistent::assignError(const Persistent* src) const {
  throw EConvertError("Cannot assign a " + (src ? src->className() : std::string("nil")) + " to a " + className());
}

// className, classInfo, inheritsFrom and isExactly live with the class registry (classinfo.cpp).

// ---------------------------------------------------------------------------------------------------------------
// Component

Component::Component(Component* owner) {
  {
    auto& s = liveSet();
    std::lock_guard lock(s.mutex);
    s.live.insert(this);
  }
  if (owner) owner->insertComponent(this);
}

Component::~Component() {
  announceRemoval();
  destroyComponents();
  if (owner_) owner_->removeComponent(this);
  {
    auto& q = releaseQueue();
    std::lock_guard lock(q.mutex);
    eraseOne(q.pending, this);
  }
  auto& s = liveSet();
  std::lock_guard lock(s.mutex);
  s.live.erase(this);
}

void Component::announceRemoval() {
  forgetWatches();
  state_ |= csDestroying;
  // Partners learn first, while this component is still whole as far as they can see.
  while (!freeNotifies_.empty()) {
    Component* partner = freeNotifies_.back();
    freeNotifies_.pop_back();
    eraseOne(partner->freeNotifies_, this);
    partner->notification(this, opRemove);
  }
}

int Component::componentIndex() const {
  if (!owner_) return -1;
  auto& v = owner_->components_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void Component::setComponentIndex(int index) {
  if (!owner_) return;
  auto& v = owner_->components_;
  int cur = componentIndex();
  if (cur < 0) return;
  index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
  v.erase(v.begin() + cur);
  v.insert(v.begin() + index, this);
}

void Component::validateRename(Component* c, const std::string& currentName, const std::string& newName) {
  if (c && !sameText(currentName, newName) && c->owner_ == this && findComponent(newName))
    throw EComponentError("A component named " + newName + " already exists");
}

void Component::validateInsert(Component*) {}

void Component::insertComponent(Component* c) {
  if (!c || c->owner_ == this) return;
  validateInsert(c);
  if (!c->name_.empty() && findComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  if (c->owner_) c->owner_->removeComponent(c);
  insertInto(c);
  notification(c, opInsert);
}

void Component::removeComponent(Component* c) {
  if (!c || c->owner_ != this) return;
  notification(c, opRemove);
  removeFrom(c);
}

void Component::insertInto(Component* c) {
  components_.push_back(c);
  c->owner_ = this;
  indexName(c);
}

void Component::removeFrom(Component* c) {
  unindexName(c);
  eraseOne(components_, c);
  c->owner_ = nullptr;
}

void Component::indexName(Component* c) {
  if (!c->name_.empty()) names_.emplace(nameKey(c->name_), c);
}

void Component::unindexName(Component* c) {
  if (c->name_.empty()) return;
  auto [from, to] = names_.equal_range(nameKey(c->name_));
  for (auto it = from; it != to; ++it)
    if (it->second == c) {
      names_.erase(it);
      return;
    }
}

void Component::destroyComponents() {
  while (!components_.empty()) {
    Component* c = components_.back();
    // Components somebody watches go through the full removal so the owner's side is told as well.
    if (c->state_ & csFreeNotification) removeComponent(c);
    else removeFrom(c);
    delete c;
  }
}

Component* Component::findComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto [from, to] = names_.equal_range(nameKey(name));
  if (from == to) return nullptr;
  if (std::next(from) == to) return from->second;
  // Several of one name (set without the owner's check): the first in the owner's order, as a walk finds it.
  Component* first = nullptr;
  std::size_t firstAt = components_.size();
  for (auto it = from; it != to; ++it) {
    const auto at = static_cast<std::size_t>(std::find(components_.begin(), components_.end(), it->second) -
                                             components_.begin());
    if (at < firstAt) first = it->second, firstAt = at;
  }
  return first;
}

void Component::setName(const std::string& newName) {
  if (newName == name_) return;
  if (!newName.empty() && !isValidIdent(newName))
    throw EComponentError("'" + newName + "' is not a valid component name");
  if (owner_) owner_->validateRename(this, name_, newName);
  setNameUnchecked(newName);
}

void Component::setNameUnchecked(const std::string& n) {
  if (owner_) owner_->unindexName(this);
  name_ = n;
  if (owner_) owner_->indexName(this);
}

void Component::freeNotification(Component* c) {
  if (!c || c == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) freeNotifies_.push_back(c);
  if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) == c->freeNotifies_.end())
    c->freeNotifies_.push_back(this);
  state_ |= csFreeNotification;
  c->state_ |= csFreeNotification;
}

void Component::removeFreeNotification(Component* c) {
  if (!c) return;
  eraseOne(freeNotifies_, c);
  eraseOne(c->freeNotifies_, this);
}

void Component::notification(Component* c, Operation op) {
  if (op == opRemove && c) removeFreeNotification(c);
  // A new component is told to its owner only: handed on to every component the owner has, the announcements of a
  // form's N controls would cost N x N. A removal goes on to them all, so that none keeps a reference to it.
  if (op == opInsert) return;
  // Last to first, by place: a handler may delete or move components while we walk, so each place is read afresh
  // from the list as it is then, and a component gone from it is never reached.
  for (std::size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) {
      i = components_.size();
      continue;
    }
    Component* child = components_[i];
    if (child != c) child->notification(c, op);
  }
}

void Component::loaded() { state_ &= ~csLoading; }

Component* Component::fromId(Tag id) {
  auto* p = reinterpret_cast<const Component*>(id);
  auto& s = liveSet();
  std::lock_guard lock(s.mutex);
  return s.live.count(p) ? const_cast<Component*>(p) : nullptr;
}

void Component::release() {
  auto& q = releaseQueue();
  ReleaseHook hook;
  {
    std::lock_guard lock(q.mutex);
    hook = q.hook;
    if (!hook) {
      if (std::find(q.pending.begin(), q.pending.end(), this) == q.pending.end()) q.pending.push_back(this);
      return;
    }
  }
  hook(this);
}

void Component::setReleaseHook(ReleaseHook hook) {
  auto& q = releaseQueue();
  std::lock_guard lock(q.mutex);
  q.hook = std::move(hook);
}

void Component::processReleased() {
  auto& q = releaseQueue();
  while (true) {
    Component* c;
    {
      std::lock_guard lock(q.mutex);
      if (q.pending.empty()) return;
      c = q.pending.front();
      q.pending.erase(q.pending.begin());
    }
    delete c;
  }
}

std::string Component::namePath() const {
  std::string r = name_;
  if (owner_ && !owner_->name_.empty()) r = owner_->name_ + "." + r;
  return r;
}

}  // namespace pf::rtl
