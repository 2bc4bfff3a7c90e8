#pragma once
// Wires the runtime designer into the layers below it: the edit form's designer command opens the design surface,
// the surface and the object inspector pick from the framework's list dialog, and the inspector's alignment and
// text dialogs are the designer's own. Called once at start-up by the program (after the dialogs are installed).

namespace kvz {
void InstallDesignSurface();
}
