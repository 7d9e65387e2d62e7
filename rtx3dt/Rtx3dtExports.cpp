// The exports of RTX3DT.DLL: the two drawing targets (the preview window and an
// off-screen 24-bit picture), the projection, and the calls into the scene. Every export
// takes the caller's GlfContext; none shows a message or lets an exception out.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "rtx3dt/GlfContext.h"
#include "rtx3dt/TextScene.h"

using glf::TextScene;

namespace {

// The context keeps the scene as an untyped pointer that GLFterminate sets back to null, so each
// caller tests the result before using it.
TextScene* SceneOf(GlfContext* c) { return static_cast<TextScene*>(c->scene); }

// Needs w and h above zero. The vertical angle is 45 degrees times h / w, so a 320 by 160 view
// gets 22.5 degrees up and about 43 across. It ends in GL_MODELVIEW because the scene pushes and
// turns that matrix without selecting it first.
void Projection(int32_t w, int32_t h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluLookAt(0, 0, 0, 0, 0, -5, 0, 1, 0);
  gluPerspective(45.0 * h / w, double(w) / h, 0.01, 16.0);
  glMatrixMode(GL_MODELVIEW);
}

// With a null rc, wglMakeCurrent would release the current context and report success, so missing
// handles are turned away first. A pair that is already current needs no switch.
bool MakeCurrent(HDC dc, HGLRC rc) {
  if (!dc || !rc) return false;
  if (wglGetCurrentDC() == dc && wglGetCurrentContext() == rc) return true;
  return wglMakeCurrent(dc, rc) != FALSE;
}

// Has to run before wglCreateContext on the same DC, and for a memory DC after its bitmap is
// selected. The colour and depth bits are requests: ChoosePixelFormat takes the nearest format on
// offer.
bool ChooseFormat(HDC dc, DWORD flags, BYTE bits) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = flags;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = bits;
  pfd.cDepthBits = 32;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &pfd);
  if (!format || !SetPixelFormat(dc, format, &pfd)) return false;
  DescribePixelFormat(dc, format, sizeof pfd, &pfd);
  return true;
}

// The context is released and deleted first, then the old bitmap goes back into the DC, because
// GDI does not delete a bitmap that is still selected. The picture fields end up null, so a second
// call finds nothing to free.
void ReleasePicture(GlfContext* c) {
  if (c->pictureRC) {
    if (wglGetCurrentContext() == c->pictureRC) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(c->pictureRC);
    c->pictureRC = nullptr;
  }
  if (c->pictureDC) {
    if (c->pictureOldBitmap) SelectObject(c->pictureDC, c->pictureOldBitmap);
    DeleteDC(c->pictureDC);
  }
  if (c->pictureBitmap) DeleteObject(c->pictureBitmap);
  if (c->pictureGlBitmap) DeleteObject(c->pictureGlBitmap);
  c->pictureGlBitmap = nullptr;
  c->pictureGlBits = nullptr;
  // Compared before pictureDC is cleared; otherwise currentDC would go on naming a deleted DC.
  if (c->currentDC == c->pictureDC) c->currentDC = nullptr;
  c->pictureDC = nullptr;
  c->pictureBitmap = nullptr;
  c->pictureOldBitmap = nullptr;
  c->pictureBits = nullptr;
}

// OpenGL draws into the 32-bit bitmap, and the result is then copied to pictureBits for the
// caller. The background is black whatever clearColor holds, and without a scene the black picture
// still counts as success.
int32_t RenderPicture(GlfContext* c, bool mask) {
  if (!c->pictureBitmap || !MakeCurrent(c->pictureDC, c->pictureRC)) return 0;
  c->currentDC = c->pictureDC;
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (TextScene* s = SceneOf(c)) {
    if (mask)
      s->DrawMask();
    else
      s->Draw();
  }
  // The pixels are read straight from memory below, so both OpenGL and GDI must have finished
  // writing them.
  glFinish();
  GdiFlush();
  BITMAP bm{};
  if (c->pictureGlBits && c->pictureBits && GetObjectA(c->pictureBitmap, sizeof bm, &bm)) {
    // Rows of 24-bit pixels are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
    // Both bitmaps are bottom-up, so row y goes to row y, and the fourth byte of each source pixel
    // is dropped.
    const int stride = (bm.bmWidth * 3 + 3) & ~3;
    for (int y = 0; y < bm.bmHeight; ++y) {
      const uint8_t* from = c->pictureGlBits + size_t(y) * bm.bmWidth * 4;
      uint8_t* to = c->pictureBits + size_t(y) * stride;
      for (int x = 0; x < bm.bmWidth; ++x) to[3 * x] = from[4 * x], to[3 * x + 1] = from[4 * x + 1], to[3 * x + 2] = from[4 * x + 2];
    }
  }
  return 1;
}

}  // namespace

extern "C" {

void GLFsize(GlfContext* c);
void GLFupdatePose(GlfContext* c);

int32_t GLFcreateBMP(GlfContext* c, int32_t width, int32_t height, int32_t bits) {
  // A new picture target replaces the old one whole: bitmap, memory DC and its context.
  ReleasePicture(c);
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  c->pictureDC = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!c->pictureDC) return 0;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
  bi.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  c->pictureBitmap = CreateDIBSection(c->pictureDC, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (c->pictureBitmap) c->pictureBits = static_cast<uint8_t*>(pixels);
  // The second bitmap, always 32-bit, is the one selected into the DC and drawn on; the first is
  // filled only by the copy in RenderPicture.
  bi.bmiHeader.biBitCount = 32;
  void* glPixels = nullptr;
  c->pictureGlBitmap = CreateDIBSection(c->pictureDC, &bi, DIB_RGB_COLORS, &glPixels, nullptr, 0);
  if (!c->pictureGlBitmap) {
    DeleteObject(c->pictureBitmap);
    c->pictureBitmap = nullptr;
    c->pictureBits = nullptr;
  } else {
    c->pictureGlBits = static_cast<uint8_t*>(glPixels);
    c->pictureOldBitmap = SelectObject(c->pictureDC, c->pictureGlBitmap);
  }
  (void)bits;
  if (!ChooseFormat(c->pictureDC, PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL, 32)) return 0;
  c->pictureRC = wglCreateContext(c->pictureDC);
  if (!c->pictureRC || !wglMakeCurrent(c->pictureDC, c->pictureRC)) return 0;
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // Set once here and kept by the context, since GLFsize does nothing in bitmap mode. The new
  // context holds no display lists, so GLFupdateIMAGE has to follow before characters can show.
  glViewport(0, 0, width, height);
  Projection(width, height);
  wglMakeCurrent(nullptr, nullptr);
  return 1;
}

// On failure it returns 0 and leaves what was already created in the context, where GLFterminate
// finds and frees it. In bitmap mode the pose is not loaded, so the caller follows with
// GLFupdatePose.
int32_t GLFinit(GlfContext* c) {
  try {
    if (c->bitmapMode) {
      if (!GLFcreateBMP(c, c->viewWidth, c->viewHeight, 24)) return 0;
      c->scene = new TextScene(c);
      return 1;
    }
    c->windowDC = GetDC(c->window);
    c->currentDC = c->windowDC;
    if (!c->windowDC || !ChooseFormat(c->windowDC, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 24))
      return 0;
    c->windowRC = wglCreateContext(c->windowDC);
    if (!c->windowRC || !wglMakeCurrent(c->windowDC, c->windowRC)) return 0;
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    GLFsize(c);
    c->scene = new TextScene(c);
    wglMakeCurrent(nullptr, nullptr);
    // Comes after the scene is stored, because without a scene it does nothing.
    GLFupdatePose(c);
    return 1;
  } catch (...) {
    return 0;
  }
}

void GLFsize(GlfContext* c) {
  if (c->bitmapMode) return;
  if (!MakeCurrent(c->windowDC, c->windowRC)) return;
  c->currentDC = c->windowDC;
  // The replacement height is written back, so the caller sees 256 in its own context.
  if (c->viewHeight <= 0) c->viewHeight = 256;
  if (c->viewWidth <= 0) return;
  glViewport(c->viewX, c->viewY, c->viewWidth, c->viewHeight);
  Projection(c->viewWidth, c->viewHeight);
}

int32_t GLFrenderIMAGE(GlfContext* c) {
  try {
    return RenderPicture(c, false);
  } catch (...) {
    return 0;
  }
}

void GLFrenderMASK(GlfContext* c) {
  try {
    RenderPicture(c, true);
  } catch (...) {
  }
}

int32_t GLFdraw(GlfContext* c) {
  if (c->bitmapMode) return GLFrenderIMAGE(c);
  try {
    if (!MakeCurrent(c->windowDC, c->windowRC)) return 0;
    c->currentDC = c->windowDC;
    glClearColor(c->clearColor[0], c->clearColor[1], c->clearColor[2], c->clearColor[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (TextScene* s = SceneOf(c)) s->Draw();
    glFinish();
    return SwapBuffers(wglGetCurrentDC());
  } catch (...) {
    return 0;
  }
}

// Rebuild compiles display lists into the current context and reads glyphs through currentDC, so
// both must point at the picture before it runs. The result is 0 if any character could not be
// built.
int32_t GLFupdateIMAGE(GlfContext* c) {
  try {
    TextScene* s = SceneOf(c);
    if (!s || !c->pictureDC) return 0;
    if (c->font) SelectObject(c->pictureDC, c->font);
    if (!MakeCurrent(c->pictureDC, c->pictureRC)) return 0;
    c->currentDC = c->pictureDC;
    return s->Rebuild();
  } catch (...) {
    return 0;
  }
}

int32_t GLFupdate(GlfContext* c) {
  if (c->bitmapMode) return GLFupdateIMAGE(c);
  try {
    TextScene* s = SceneOf(c);
    if (!s || !c->windowDC) return 0;
    if (c->font) SelectObject(c->windowDC, c->font);
    if (!MakeCurrent(c->windowDC, c->windowRC)) return 0;
    c->currentDC = c->windowDC;
    return s->Rebuild();
  } catch (...) {
    return 0;
  }
}

void GLFterminate(GlfContext* c) {
  try {
    // The scene's display lists belong to the context they were last built in.
    if (TextScene* s = SceneOf(c)) {
      // Deleting the scene deletes its lists, which works only while their context is current; the
      // picture's context is preferred when there is one.
      if (c->pictureRC)
        MakeCurrent(c->pictureDC, c->pictureRC);
      else if (c->windowRC)
        MakeCurrent(c->windowDC, c->windowRC);
      delete s;
      c->scene = nullptr;
    }
    wglMakeCurrent(nullptr, nullptr);
    // The caller's font may still be selected into our DCs: put the stock font back.
    if (c->windowDC) SelectObject(c->windowDC, GetStockObject(SYSTEM_FONT));
    if (c->pictureDC) SelectObject(c->pictureDC, GetStockObject(SYSTEM_FONT));
    if (c->windowRC) wglDeleteContext(c->windowRC);
    c->windowRC = nullptr;
    if (c->windowDC) ReleaseDC(c->window, c->windowDC);
    c->windowDC = nullptr;
    ReleasePicture(c);
    c->currentDC = nullptr;
  } catch (...) {
  }
}

int32_t GLFevent(GlfContext* c) {
  TextScene* s = SceneOf(c);
  return s ? s->MouseEvent() : 0;
}

// Drawing reads the axis and angle from the context, but a drag continues from the scene's own
// quaternion, so a caller that changes the pose calls this before the next drag.
void GLFupdatePose(GlfContext* c) {
  if (TextScene* s = SceneOf(c)) s->ReloadPose();
}

}  // extern "C"
