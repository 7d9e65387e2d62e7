// The slide show of an album window: its photos full screen, one after the other, until the
// user ends it or, in automatic mode without repeat, the last photo has had its time. A
// modal run: an empty dialog stretched over the screen hosts the show's window.
#pragma once

class PhxWind;

// True when the show ran; a failure to start is shown to the user and gives false.
bool RunSlideShow(PhxWind& albumWindow);
