// The registered messages of the slide show: a finished slide from the preparation thread,
// a finished transition from its thread. Registered once when the program starts.
#pragma once
#include <windows.h>

#include "albumbase/PhxStrings.h"

constexpr const char* kSetupSlideDrawMessage = "Phx_Setup_SlideDraw";
constexpr const char* kEffectSlideDrawMessage = "Phx_Effect_SlideDraw";

void RegisterSlideMessages();
UINT SetupSlideDrawMessage();
UINT EffectSlideDrawMessage();

// Commands of the show and its control bar.
constexpr UINT kCmSlidePrevious = 11000;
constexpr UINT kCmSlidePause = 11001;
constexpr UINT kCmSlideNext = 11002;
constexpr UINT kCmSlideEnd = 11003;
