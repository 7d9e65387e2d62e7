/*
 * Defines the shared named colours: two special values, fixed colours given as red, green and
 * blue, and system colours built from the platform's COLOR_ indices.
 */
#include "platform/classlib/TColor.h"

const TColor TColor::None(TColor::kNone);
const TColor TColor::Transparent(TColor::kTransparent);
const TColor TColor::Black(0, 0, 0);
const TColor TColor::White(255, 255, 255);
const TColor TColor::LtGray(192, 192, 192);
const TColor TColor::Gray(128, 128, 128);
// The light primaries use one channel at full strength; yellow is red and green together.
const TColor TColor::LtRed(255, 0, 0);
const TColor TColor::LtGreen(0, 255, 0);
const TColor TColor::LtBlue(0, 0, 255);
const TColor TColor::LtYellow(255, 255, 0);
// Sys takes a COLOR_ index, not a colour value, here and in the definitions below.
const TColor TColor::Sys3dFace(TColor::Sys(COLOR_BTNFACE));
const TColor TColor::Sys3dShadow(TColor::Sys(COLOR_BTNSHADOW));
const TColor TColor::Sys3dHilight(TColor::Sys(COLOR_BTNHIGHLIGHT));
const TColor TColor::SysWindow(TColor::Sys(COLOR_WINDOW));
const TColor TColor::SysWindowText(TColor::Sys(COLOR_WINDOWTEXT));
const TColor TColor::SysBtnText(TColor::Sys(COLOR_BTNTEXT));
const TColor TColor::SysGrayText(TColor::Sys(COLOR_GRAYTEXT));
const TColor TColor::SysHighlight(TColor::Sys(COLOR_HIGHLIGHT));
const TColor TColor::SysHighlightText(TColor::Sys(COLOR_HIGHLIGHTTEXT));
const TColor TColor::SysWindowFrame(TColor::Sys(COLOR_WINDOWFRAME));
const TColor TColor::SysAppWorkspace(TColor::Sys(COLOR_APPWORKSPACE));
