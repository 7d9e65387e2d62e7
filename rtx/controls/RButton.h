// RButton: the retouch program's owner-drawn push button with a latched state; the
// colour and gradation swatches, the bitmap buttons and the tool windows' buttons draw
// their faces through it. BmpButton shows a bitmap or the first image of an image list.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"

enum : uint32_t {
  kButtonLatched = 0x01,
  kButtonNoFocus = 0x40,   // never draws the focus rectangle
  kButtonTwoState = 0x80,  // drawn pressed in while latched
};

class RButton : public TButton {
 public:
  RButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  RButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);

  // The caller repaints.
  void SetLatched(bool latched);
  uint32_t flags = 0;

  void DrawEntire(DRAWITEMSTRUCT& dis);
  void DrawFocus(DRAWITEMSTRUCT& dis);
  void DrawSelect(DRAWITEMSTRUCT& dis);
  // The face inside the outline (right and bottom excluded); the base draws the window
  // text.
  virtual void PaintFace(HDC dc, const RECT& face);

 protected:
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override { DrawEntire(dis); }
  void ODAFocus(DRAWITEMSTRUCT& dis) override { DrawFocus(dis); }
  void ODASelect(DRAWITEMSTRUCT& dis) override { DrawSelect(dis); }

 private:
  bool PressedIn() const { return (flags & kButtonTwoState) && (flags & kButtonLatched); }
  void DrawOutline(HDC dc, const RECT& item, bool pressed);
  bool IsDefaultButton() const;
};

class BmpButton : public RButton {
 public:
  BmpButton(int bitmap, TWindow* parent, int resourceId, TModule* module = nullptr);
  BmpButton(int bitmap, TWindow* parent, int id, int x, int y, TModule* module = nullptr);
  BmpButton(int bitmap, TWindow* parent, int resourceId, int cellWidth, TModule* module = nullptr);
  BmpButton(int bitmap, TWindow* parent, int id, int cellWidth, int x, int y, TModule* module = nullptr);
  ~BmpButton() override;

  // cellWidth 0: the bitmap alone; otherwise an image list of that cell width whose image
  // 0 is the whole bitmap. The button takes the bitmap's size plus 4.
  void LoadBitmaps(int bitmap, int cellWidth);
  void PaintFace(HDC dc, const RECT& face) override;

 private:
  ScopedGdiObject<HBITMAP> bitmap_;
  std::unique_ptr<TImageList> images_;
};
