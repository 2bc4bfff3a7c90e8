#pragma once
// Watched references: the one way an object keeps a pointer to another object it does not own.

namespace pf::rtl {

class Watch;

// An object others may keep watched references to (every component, a field, an image list). Its watches go empty
// as it starts to die, so a holder freed later, or used after the target went, meets null, never a dangling pointer.
// It keeps its watches in a list of its own: a watch costs nothing to the objects it does not watch, and setting or
// dropping one is constant time.
class Watchable {
public:
  Watchable() = default;
  Watchable(const Watchable&) = delete;
  Watchable& operator=(const Watchable&) = delete;

protected:
  ~Watchable() { forgetWatches(); }
  // Empties every watch on this object and keeps new ones empty. The destructor does it last; a class whose own
  // destructor runs code that may reach a holder (a control taking its window down, a component telling its
  // partners) calls it first.
  void forgetWatches();

private:
  friend class Watch;
  Watch* watches_ = nullptr;  // linked through the watches themselves
  bool watchesClosed_ = false;
};

// A weak reference: it goes empty as its target starts to die.
class Watch {
public:
  constexpr Watch() = default;
  explicit Watch(Watchable* target) { set(target); }
  Watch(const Watch& other) { set(other.target_); }
  Watch& operator=(const Watch& other) {
    if (this != &other) set(other.target_);
    return *this;
  }
  ~Watch() { set(nullptr); }
  // Watches target instead (nothing for nullptr, or for an object already on its way out).
  void set(Watchable* target);
  bool alive() const { return target_ != nullptr; }
  Watchable* get() const { return target_; }

private:
  friend class Watchable;
  void unlink();
  Watchable* target_ = nullptr;
  Watch* prev_ = nullptr;
  Watch* next_ = nullptr;
};

// A typed watch, used as the pointer it holds: null once the target started to die. T derives from Watchable.
template <class T>
class WatchedRef {
public:
  constexpr WatchedRef() = default;
  WatchedRef(T* target) : watch_(target) {}
  WatchedRef& operator=(T* target) {
    watch_.set(target);
    return *this;
  }
  T* get() const { return static_cast<T*>(watch_.get()); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

private:
  Watch watch_;
};

}  // namespace pf::rtl
