#pragma once
// Links the framework's buttons and labels into the seams of the form family: the buttons panels and message
// forms create, the title forms' info label, and how a form's first show lists toolbar buttons and colour buttons.

namespace kvz {

// Installs the factories and hooks; call once at start-up, after the form units are registered.
void LinkButtonsIntoForms();

}  // namespace kvz
