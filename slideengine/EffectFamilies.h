// The effect routines by family. Each family fills the slots of its own effect numbers; the
// table starts with the empty pixel routine and no screen routine in every slot.
//
// Free of window and catalog classes: the player's build takes these files as they are.
#pragma once
#include "slideengine/EffectThread.h"

constexpr int kEffectSlots = 132;

struct EffectSlot {
  PixelEffectProc pixel;
  ScreenEffectProc screen;
};

// Straight, corner and diagonal wipes and blinds.
void FillWipeEffects(EffectSlot* table);
// Triangle wipes.
void FillTriangleWipeEffects(EffectSlot* table);
// Slides: straight, split and diagonal.
void FillSlideEffects(EffectSlot* table);
// Four-way slides and triangle slides.
void FillFourWaySlideEffects(EffectSlot* table);
// Alternating band slides.
void FillBandSlideEffects(EffectSlot* table);
// Scrolls: straight and diagonal pushes.
void FillScrollEffects(EffectSlot* table);
// Stretch and zoom transitions.
void FillStretchEffects(EffectSlot* table);
// Shape wipes: box, circle, ellipse, star, heart, diamond.
void FillShapeWipeEffects(EffectSlot* table);
// Angular wipes: clock, multi and radial.
void FillAngularWipeEffects(EffectSlot* table);
// Shutters, second page turn and band wipes.
void FillShutterEffects(EffectSlot* table);
// Dissolve, fades, mosaic, overlap and dithering.
void FillPixelChangeEffects(EffectSlot* table);
