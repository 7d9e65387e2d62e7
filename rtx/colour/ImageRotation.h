// Whole-image rotation of the active retouch document: quarter turns, any angle (asked or
// given) and the automatic tilt correction. Angles are in hundredths of a degree and turn
// counter-clockwise on the screen (9000 is a quarter turn to the left).
#pragma once

#include <cstdint>

class TWindow;

// Rotates every layer of the active image document as one undo step. 9000 and 27000 swap
// width and height, 18000 keeps them, any other angle enlarges the canvas to the rotated
// bounds. 0 asks with the rotation-angle dialog, starting from the last angle used. A
// read-only picture, or one with several stored masks, stays as it is and the rotated
// layers open as a new picture. False when cancelled, refused or short of memory (then the
// picture is as it was).
bool RotateImageByAngle(int32_t angle, TWindow* parent = nullptr);
// The last angle used (the dialog's start value); 0 before the first rotation.
int32_t LastRotationAngle();

// The rotation commands may run on the active document now: a picture in a document window,
// not linked, not read-only, not in mask or transparency editing. Auto tilt also needs more
// than one bit per pixel.
bool RotateCommandAllowed(bool autoTilt);
// Auto tilt: finds the tilt of the picture and rotates by it; shows a message and returns
// false when no line was found.
bool RunAutoTiltCommand(TWindow* parent = nullptr);
