#pragma once
// The delivery of input to a control: what a handler that frees its own window leaves the kernel and the
// overrides to check, and how a windowless button takes its accelerator.

#include <pf/ui/control.h>

#include <cstdint>
#include <optional>

namespace pf::ui {

// The kernel watches the control an input message goes to (a key down or up, a character, a press, a release, a
// double click, the wheel, an accelerator, a change of focus) and the form it sits on, from the message's arrival
// until its last handler returned: any handler may free either (a Close button whose OnClick, OnMouseDown or
// OnKeyUp deletes its window). Once either is gone the delivery stops, and every override that works after the
// inherited handling or an event asks inputGoesOn() before it touches its control again.
class InputDelivery {
public:
  explicit InputDelivery(Control* target);
  ~InputDelivery();
  InputDelivery(const InputDelivery&) = delete;
  InputDelivery& operator=(const InputDelivery&) = delete;
  // The message goes on to a control inside the target (the windowless control under the pointer).
  void retarget(Control* target);
  bool goesOn() const;

private:
  void watch(Control* target);
  std::optional<ControlWatch> target_;
  std::optional<ControlWatch> form_;
};
// Whether the input message being delivered now still has its control and that control's form; true outside any
// delivery.
bool inputGoesOn();
// The messages delivered under an InputDelivery.
bool isInputMessage(std::uint32_t msg);

// A windowless button's answer to CM_DIALOGCHAR: Alt and the underlined letter of its caption click it while it is
// enabled and shown, as they click a push button. True when it took the key.
bool clickByAccelerator(Control& button, Message& m);

}  // namespace pf::ui
