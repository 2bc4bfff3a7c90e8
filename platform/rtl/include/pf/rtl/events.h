#pragma once
// Single-cast, re-assignable event handlers (the "OnXxx" properties).

#include <functional>
#include <utility>

namespace pf::rtl {

class Component;

template <class... Args>
class Event {
public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Event>>>
  Event(F&& f) : handler_(std::forward<F>(f)) {}

  // Binds a member function of obj: Event<...>::bind(form, &Form::oOkClick).
  template <class C, class R, class... P>
  static Event bind(C* obj, R (C::*method)(P...)) {
    return Event([obj, method](Args... a) { (obj->*method)(std::forward<Args>(a)...); });
  }

  Event& operator=(std::nullptr_t) {
    handler_ = nullptr;
    return *this;
  }

  // "Assigned".
  explicit operator bool() const { return static_cast<bool>(handler_); }
  bool assigned() const { return static_cast<bool>(handler_); }

  // Calls the handler when one is assigned; does nothing otherwise.
  void operator()(Args... args) const {
    if (handler_) handler_(std::forward<Args>(args)...);
  }

  const Handler& handler() const { return handler_; }

private:
  Handler handler_;
};

using NotifyEvent = Event<Component*>;

}  // namespace pf::rtl
