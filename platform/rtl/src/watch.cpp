/*
 * Links each Watch into a list headed by its target, so forgetWatches can empty every one without
 * a search.
 */
#include "pf/rtl/watch.h"

namespace pf::rtl {

void Watchable::forgetWatches() {
  watchesClosed_ = true;
  for (Watch* w = watches_; w;) {
    Watch* next = w->next_;
    w->target_ = nullptr;
    w->prev_ = w->next_ = nullptr;
    w = next;
  }
  watches_ = nullptr;
}

void Watch::unlink() {
  if (!target_) return;
  if (prev_) prev_->next_ = next_;
  else target_->watches_ = next_;
  if (next_) next_->prev_ = prev_;
  target_ = nullptr;
  prev_ = next_ = nullptr;
}

void Watch::set(Watchable* target) {
  if (target == target_) return;
  unlink();
  // A target that has run forgetWatches takes no new watches, so this one stays empty.
  if (!target || target->watchesClosed_) return;
  target_ = target;
  next_ = target->watches_;
  if (next_) next_->prev_ = this;
  target->watches_ = this;
}

}  // namespace pf::rtl
