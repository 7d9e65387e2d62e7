// The retouch program's settings that the shared framework reads: one-shot mode, rulers,
// the colour scheme around pictures, centring, frame state and menu mode.
//
// The settings file itself (its blocks and their stored layout) belongs to the retouch
// core; these accessors are the framework's whole view of it, so the file code can move the
// values into its blocks without touching the framework.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/FrameworkHost.h"  // kGreySurround, shared with the framework's panes

// Set while an action-argument run lasts; never stored in the settings file.
extern uint8_t OneShotMode;

bool RulersShown();
void SetRulersShown(bool shown);
int RulerUnit();                 // 0 dots, 1 centimetres, 2 inches
void SetRulerUnit(int unit);
bool CenterPicture();            // a view smaller than its pane is centred
bool DarkScheme();               // black around pictures
bool GreyScheme();               // grey 0x969696 around pictures (wins over dark)
void SetSurroundColor(uint8_t bits);  // bit 2 (0x04) black, bit 3 (0x08) grey
bool FrameMaximized();
void SetFrameMaximized(bool on);
int MenuMode();                  // 0 simple paint, 1 simple retouch, 2 full menu
constexpr int kFullMenu = 2;
void SetMenuMode(int mode);

// Background of the program's plain windows: dark grey in the one-shot mode, else the
// frame's background colour.
COLORREF ProgramWindowBackground();

constexpr COLORREF kOneShotBackground = RGB(0x33, 0x33, 0x33);
