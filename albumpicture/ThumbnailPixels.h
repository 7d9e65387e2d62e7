// Pixel work on thumbnails: turning a picture by quarter turns and reducing a 24-bit
// thumbnail to a palette picture. Both replace the record's planes with new ones (the old
// ones are freed) and leave the record as it was when they throw. Which turn, and whether
// colours are reduced, is the caller's choice (the catalog decides it from the entry's and
// the album's settings).
#pragma once

#include "albumpicture/ImageRecord.h"

// Turns a 1-, 8- or 24-bit picture, with its mask, clockwise by `quarters` quarter turns
// (1 clockwise, 2 half, 3 counter-clockwise; other values modulo 4, 0 does nothing).
void TurnPicture(ImageRecord& picture, int quarters);

// A 24-bit picture with at most 256 colours becomes an 8-bit palette picture mapped colour
// by colour; one with more colours is reduced (with error diffusion) only when `always`.
// Other pictures stay as they are, as does this one when the reduction fails.
void ReduceThumbnailColours(ImageRecord& picture, bool always);
