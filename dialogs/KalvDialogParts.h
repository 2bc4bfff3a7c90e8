#pragma once
// Parts the utility dialogs build their windows from: the window's frame and title strip, plain panels that take
// their parent's colour, glass buttons of a kind, and the title panel that moves its window.

#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"

#include <string>

class TKalvTitleBar;

// A panel without bevel or caption in its parent's colour, aligned after the panels aligned before it (Size is the
// width of a left or right panel, else the height).
pf::ui::Panel* DialogPanel(pf::rtl::Component* Owner, pf::ui::WinControl* Parent, const char* Name,
                           pf::ui::Align Align, int Size);
// A glass button of a kind without caption, showing its hint.
kvz::TKalvGlassButton* DialogButton(pf::rtl::Component* Owner, pf::ui::WinControl* Parent, const char* Name,
                                    TKalvButtonKind Kind, pf::ui::Align Align, int Width, int Height = 0);
// The title panel at the top of a window, dragging the window.
TKalvTitleMovePanel* DialogTitlePanel(pf::rtl::Component* Owner, pf::ui::WinControl* Parent, int Height,
                                      pf::rtl::Color Color);
// The frame of a dialog window: no system border, a 5-pixel border, the client size and colour, keys seen by the
// form first, centred on the main form.
void SetUpDialogForm(pf::ui::Form& Form, int ClientWidth, int ClientHeight, pf::rtl::Color Color);
// The title strip "KalvTitleBar1" at the top of a form, in the form's colour.
TKalvTitleBar* DialogTitleStrip(pf::ui::Form& Form, const std::string& Caption, pf::rtl::Color Color);
