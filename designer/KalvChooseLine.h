#pragma once
// A small modal list of lines: the recorder's action list and the steps editor's template list use it in a
// program that does not connect the list dialogs (which set their own chooser at start-up).

#include <string>
#include <vector>

namespace pf::ui {
class Control;
}

// The chosen line (a double click, Enter or OK), -1 when cancelled. The list opens below At when given, else
// centred; Selected is the line selected at the start.
int ChooseLine(const std::string& Caption, const std::vector<std::string>& Lines, int Selected, pf::ui::Control* At,
               bool BoldFont);
