// The record that the 3-D text renderer (RTX3DT.DLL) and its caller share: every setting
// of one rendering and every handle the renderer makes travel in it, and every export
// takes a pointer to it. The caller allocates it zero-filled, fills the settings, and
// frees it after GLFterminate.
//
// The field order is the one of the 656-byte record of the 32-bit build; handles and
// pointers keep their natural size, so the 64-bit record is larger but reads the same.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct GlfTexture {
  int32_t width;   // a power of two
  int32_t height;  // a power of two
  const uint8_t* pixels;  // RGB rows padded to 4 bytes, bottom row first; null = none
};

struct GlfContext {
  HWND window;           // preview window of the window target (caller)
  HDC windowDC;          // its DC, taken by GLFinit, given back by GLFterminate
  HGLRC windowRC;        // rendering context of the window target
  HBITMAP pictureBitmap;  // DIB section of the picture target; null = none
  int32_t reserved16[3];
  int32_t viewX;
  int32_t viewY;
  int32_t viewWidth;   // window viewport; also the picture target's size in bitmap mode
  int32_t viewHeight;  // GLFsize turns 0 or less into 256
  uint32_t mouseMessage;  // WM_MOUSEMOVE, WM_xBUTTONDOWN/UP for GLFevent
  int32_t mouseX;
  int32_t mouseY;
  int32_t fontChanging;  // set by the caller around a font change; not read here
  const char* text;      // Shift-JIS (one byte a character for a symbol font)
  float depth;           // extrusion depth in character cells (one cell 2.56 units)
  float edgeWidth;       // scene units
  int32_t reserved72;
  int32_t charSet;       // 2 (symbol): every byte is a character
  int32_t spacing;       // hundredths of a cell after each character; may be negative
  int32_t reserved84;
  int32_t bendAngle;     // degrees of the arc the line lies on; 0 straight
  int32_t reserved92;
  int32_t charRotX;
  int32_t charRotY;
  int32_t charRotZ;
  int32_t showFace;
  int32_t edgeKind;      // 0 none, 1 rounded, 2 flat, 3 hollow
  int32_t showSide;
  int32_t showBack;
  int32_t reserved124[3];
  float poseAxis[3];
  float poseAngle;       // degrees
  float scale;           // of the text and of the light intensities
  float faceColor[4];
  float edgeColor[4];
  float sideColor[4];
  float backColor[4];
  float shininess;
  float specular[4];
  float ambient[4];
  // Room for five lights; the renderer keeps its own and does not read these.
  int32_t lightOn[5];
  float lightPosition[5][4];
  float lightDiffuse[5][4];
  float lightSpecular[5][4];
  float clearColor[4];   // the window target's background
  HDC pictureDC;
  HGLRC pictureRC;
  uint8_t* pictureBits;  // bottom-up BGR rows padded to 4 bytes
  HGDIOBJ pictureOldBitmap;
  // The renderer's own: the 32-bit section OpenGL draws into (Mesa's bitmap renderer
  // does not draw 24-bit pixels right), copied into pictureBits after each render.
  HBITMAP pictureGlBitmap;
  uint8_t* pictureGlBits;
  int32_t reserved556[2];
  HDC currentDC;         // the target in use; outlines are read through it
  void* scene;           // the renderer's scene
  HFONT font;            // the caller's font; never deleted here
  GlfTexture faceTexture;
  GlfTexture edgeTexture;
  GlfTexture sideTexture;
  GlfTexture backTexture;
  int32_t backgroundWidth;
  int32_t backgroundHeight;
  const uint8_t* backgroundPixels;  // RGB rows padded to 4 bytes, bottom row first
  int32_t bitmapMode;    // the preview renders into the picture target
  int32_t reserved640;
  int32_t finalRender;   // no background, grid or sphere
  int32_t dragging;      // set while a button drags the pose, and during a mask pass
  int32_t showSphere;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(GlfContext) == 656, "GlfContext is shared with the library");
static_assert(offsetof(GlfContext, viewWidth) == 36);
static_assert(offsetof(GlfContext, text) == 60);
static_assert(offsetof(GlfContext, charSet) == 76);
static_assert(offsetof(GlfContext, showBack) == 120);
static_assert(offsetof(GlfContext, poseAxis) == 136);
static_assert(offsetof(GlfContext, scale) == 152);
static_assert(offsetof(GlfContext, shininess) == 220);
static_assert(offsetof(GlfContext, lightOn) == 256);
static_assert(offsetof(GlfContext, lightPosition) == 276);
static_assert(offsetof(GlfContext, lightSpecular) == 436);
static_assert(offsetof(GlfContext, clearColor) == 516);
static_assert(offsetof(GlfContext, pictureDC) == 532);
static_assert(offsetof(GlfContext, pictureGlBitmap) == 548);
static_assert(offsetof(GlfContext, currentDC) == 564);
static_assert(offsetof(GlfContext, font) == 572);
static_assert(offsetof(GlfContext, faceTexture) == 576);
static_assert(offsetof(GlfContext, backTexture) == 612);
static_assert(offsetof(GlfContext, backgroundPixels) == 632);
static_assert(offsetof(GlfContext, bitmapMode) == 636);
static_assert(offsetof(GlfContext, showSphere) == 652);
#endif

// The exports, bound by ordinal (100 .. 110, in this order of the .def).
extern "C" {
using GlfInitFn = int32_t (*)(GlfContext*);            // 100
using GlfSizeFn = void (*)(GlfContext*);               // 101
using GlfDrawFn = int32_t (*)(GlfContext*);            // 102
using GlfUpdateFn = int32_t (*)(GlfContext*);          // 103
using GlfTerminateFn = void (*)(GlfContext*);          // 104
using GlfCreateBmpFn = int32_t (*)(GlfContext*, int32_t, int32_t, int32_t);  // 105
using GlfRenderImageFn = int32_t (*)(GlfContext*);     // 106
using GlfRenderMaskFn = void (*)(GlfContext*);         // 107
using GlfEventFn = int32_t (*)(GlfContext*);           // 108
using GlfUpdateImageFn = int32_t (*)(GlfContext*);     // 109
using GlfUpdatePoseFn = void (*)(GlfContext*);         // 110
}

enum GlfOrdinal : int32_t {
  kGlfInit = 100,
  kGlfSize = 101,
  kGlfDraw = 102,
  kGlfUpdate = 103,
  kGlfTerminate = 104,
  kGlfCreateBmp = 105,
  kGlfRenderImage = 106,
  kGlfRenderMask = 107,
  kGlfEvent = 108,
  kGlfUpdateImage = 109,
  kGlfUpdatePose = 110,
};
