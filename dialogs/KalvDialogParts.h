#pragma once
// Parts the utility dialogs build their windows from: plain panels that take their parent's colour, glass buttons
// of a kind, and the dark title panel that moves its window.

#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/ui/extctrls.h"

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
