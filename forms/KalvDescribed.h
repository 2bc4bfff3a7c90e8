#pragma once
// The controls a form's description created, found by name and class once the description was read.

#include <string>

#include "pf/rtl/component.h"
#include "pf/rtl/exceptions.h"

namespace kvz {

// To := the component Name of Root's description; EResNotFound naming Root's class when it lacks one of that class.
template <class T>
void FindDescribed(const pf::rtl::Component& Root, T*& To, const std::string& Name) {
  To = dynamic_cast<T*>(Root.findComponent(Name));
  if (!To) throw pf::rtl::EResNotFound("Resource " + Root.className() + " lacks " + Name);
}

}  // namespace kvz
