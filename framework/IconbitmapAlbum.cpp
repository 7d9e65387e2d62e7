// The album build shows an icon bitmap without a frame.
#include "framework/Iconbitmap.h"

void Iconbitmap::PaintFrame(HDC, int, int) {}
