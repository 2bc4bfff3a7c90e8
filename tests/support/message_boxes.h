#pragma once
// The program's own message boxes answered as a user answers them: the box the program shows next is read and
// answered by a key through the kernel to the control that has the focus (Return takes the default button,
// Escape cancels). Header-only: the includer links the form family.

#include <string>
#include <vector>

#include "forms/KalvMessage.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"

namespace kvz::testing {

// The key to the focused control of the shown modal form (the form itself when no control has the focus).
inline void PressOnModal(pf::ui::Form& Shown, int Vk) {
  pf::ui::WinControl* focus = pf::ui::screen().activeControl();
  pf::ui::test::key(focus ? *focus : static_cast<pf::ui::WinControl&>(Shown), Vk);
}

// The next modal form is read (its text added to Read, when given and it is a message box) and answered by Vk.
inline void AnswerNextBox(std::vector<std::string>* Read = nullptr, int Vk = pf::ui::VK_RETURN) {
  pf::ui::test::onNextModal([Read, Vk](pf::ui::Form& Shown) {
    pf::ui::test::pump();
    if (auto* box = dynamic_cast<TMessageForm*>(&Shown); box && Read) Read->push_back(box->CurrentMess);
    PressOnModal(Shown, Vk);
  });
}

}  // namespace kvz::testing
