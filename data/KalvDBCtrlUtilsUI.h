#pragma once
// Cell texts drawn through one shared off-screen bitmap (grids draw every cell through it), optionally masked.

#include <string>

#include "pf/rtl/types.h"

namespace pf::ui {
class Canvas;
}

// Counts the users of the shared bitmap: made by the first acquire, freed after the last release.
void AcquireSharedBitmap();
void ReleaseSharedBitmap();
int SharedBitmapUsers();

enum class TKalvCellAlignment { Left, Right, Center };

// Draws Text (or one "*" per character when Masked) into Rect of the canvas: the bitmap takes the canvas's font and
// brush, is filled, and the text is drawn from (DX, DY) without prefix processing, tabs expanded; for a control laid
// out right to left (RightToLeft) left and right alignment change places (our canvases are never mirrored, so the
// copy goes to Rect as it is). Callers bracket their use with AcquireSharedBitmap/ReleaseSharedBitmap; without a
// user the bitmap is made for the one call.
void DrawTextViaBitmap(pf::ui::Canvas& Canvas, const pf::rtl::Rect& Rect, int DX, int DY, const std::string& Text,
                       TKalvCellAlignment Alignment, bool Masked, bool RightToLeft = false);
