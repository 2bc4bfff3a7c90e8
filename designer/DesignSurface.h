#pragma once
// Wires the runtime designer into the layers below it: the edit form's designer command opens the design surface.
// Called once at start-up by the program (after the dialogs are installed).

namespace kvz {
void InstallDesignSurface();
}
