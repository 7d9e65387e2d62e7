/*
 * Draws the output frame over the composition and lets the mouse change it. Painting with no part
 * held records the hit rectangles in parts_, and ButtonDown and MouseMove test the pointer against
 * them, so hits follow the last such painting. ButtonDown picks the active part, MouseMove follows
 * the drag and ButtonUp ends it. Resizing or moving the frame goes to the document at once, while
 * a rotation or an origin move is only previewed and reaches the engine on release. A press that
 * meets no part belongs to the base picture window.
 */
#include "mosaro/app/CMosaroAreaWnd.h"

#include <cmath>

#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/MosaroIds.h"
#include "platform/Scoped.h"

namespace mosaro {

bool CMosaroAreaWnd::InitArea() {
  const bool made = InitBuffer();
  // Raised even when the buffer could not be made; only the return value tells of the failure.
  // AfterInit lowers it again.
  justInitialised_ = true;
  return made;
}

void CMosaroAreaWnd::AfterInit() {
  justInitialised_ = false;
  FitZoom();
  // Rectangles of an earlier layout must not be hit; they stay empty until DrawHandles fills them.
  for (RECT& part : parts_) part = RECT{0, 0, 0, 0};
  if (doc_) doc_->UpdateViews(nullptr, 20);
}

RECT CMosaroAreaWnd::AreaToWindow(const RECT& f) const {
  const POINT a = CompositionToWindow(POINT{f.left, f.top});
  const POINT b = CompositionToWindow(POINT{f.right, f.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

void CMosaroAreaWnd::DrawOverlay(HDC dc, const RECT& area) {
  if (IsRectEmpty(&doc_->OutputFrame())) return;
  const RECT w = AreaToWindow(doc_->OutputFrame());
  const POINT origin = view_.CompositionToWindow(POINT{0, 0});
  const bool ellipse = doc_->OutputShape() == 2;
  ScopedGdiObject<HPEN> lightBlue(CreatePen(PS_SOLID, 1, RGB(64, 128, 255)));
  ScopedGdiObject<HPEN> blue(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
  ScopedGdiObject<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  // The old pen and brush are kept and put back at the end, because GDI does not delete a pen that
  // is still selected into a device context.
  HGDIOBJ oldPen = SelectObject(dc, blue.Get());
  // Rectangle and Ellipse fill with the current brush; the null brush keeps the picture inside the
  // outline visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  auto outline = [&](const RECT& r) {
    if (ellipse) Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else Rectangle(dc, r.left, r.top, r.right, r.bottom);
  };
  auto line = [&](POINT a, POINT b) {
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  };
  // Three pictures: a rotation drag, any other drag, and the resting state. The range test relies
  // on the four rotation parts having consecutive numbers.
  if (activePart_ >= kRotateTopLeft && activePart_ <= kRotateTopRight) {
    DrawRotationPreview(dc, area);
  } else if (activePart_ != kPartNone) {
    SelectObject(dc, dotted.Get());
    outline(w);
    if (activePart_ == kAxisHorizontal || activePart_ == kAxisVertical) {
      SelectObject(dc, lightBlue.Get());
      line(POINT{origin.x, area.top}, POINT{origin.x, area.bottom});
      line(POINT{area.left, origin.y}, POINT{area.right, origin.y});
      // The axes where the origin is being moved to, the dragged one dotted on light cyan.
      const POINT moved = view_.CompositionToWindow(originOffset_);
      // The gaps of a dotted pen take the background colour only in opaque mode; this is what
      // makes the dragged axis cyan.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, RGB(0x80, 0xFF, 0xFF));
      SelectObject(dc, activePart_ == kAxisHorizontal ? dotted.Get() : GetStockObject(BLACK_PEN));
      line(POINT{area.left, moved.y}, POINT{area.right, moved.y});
      SelectObject(dc, activePart_ == kAxisVertical ? dotted.Get() : GetStockObject(BLACK_PEN));
      line(POINT{moved.x, area.top}, POINT{moved.x, area.bottom});
      SetBkMode(dc, TRANSPARENT);
    }
  } else {
    // A light veil outside the shape: a quarter of the pixels there turn white.
    static const WORD kVeil[8] = {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00};
    ScopedGdiObject<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, kVeil));
    ScopedGdiObject<HBRUSH> veil(CreatePatternBrush(pattern.Get()));
    ScopedGdiObject<HRGN> outside(CreateRectRgnIndirect(&area));
    ScopedGdiObject<HRGN> shape(ellipse ? CreateEllipticRgn(w.left, w.top, w.right + 1, w.bottom + 1)
                                        : CreateRectRgnIndirect(&w));
    CombineRgn(outside.Get(), outside.Get(), shape.Get(), RGN_DIFF);
    SelectClipRgn(dc, outside.Get());
    // A monochrome pattern brush paints its clear bits in the text colour and its set bits in the
    // background colour. Black ORed with the picture changes nothing, white wins.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    {
      // The inner block puts the null brush back before the outline is drawn; with the veil brush
      // still selected the shape itself would be filled.
      ScopedSelectObject fill(dc, veil.Get());
      // Destination OR pattern: the pattern's set bits white, the others leave the picture.
      PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0x00FA0089);
    }
    // Without this the outline, axes and handles would be clipped to the area outside the shape.
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, blue.Get());
    outline(w);
    SelectObject(dc, lightBlue.Get());
    line(POINT{origin.x, area.top}, POINT{origin.x, area.bottom});
    line(POINT{area.left, origin.y}, POINT{area.right, origin.y});
    DrawHandles(dc, w);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}


// The layout as it will turn: both axes and the frame's corners about the origin.
void CMosaroAreaWnd::DrawRotationPreview(HDC dc, const RECT& area) {
  ScopedGdiObject<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  ScopedSelectObject pen(dc, dotted.Get());
  auto line = [&](POINT a, POINT b) {
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  };
  const double c = std::cos(rotation_), sn = std::sin(rotation_);
  // Half the length of each axis in composition units: a window 600 high at zoom 4 gives 2400 to
  // either side of the origin.
  const double l = static_cast<double>(area.bottom - area.top) * view_.zoom;
  auto at = [&](double x, double y) { return view_.CompositionToWindow(POINT{static_cast<long>(x), static_cast<long>(y)}); };
  // With y growing downwards a positive angle turns clockwise on the screen: at a quarter turn the
  // point (100, 0) goes to (0, 100), below the origin.
  line(at(-l * c, -l * sn), at(l * c, l * sn));
  line(at(-l * sn, l * c), at(l * sn, -l * c));
  const RECT& f = doc_->OutputFrame();
  // The first corner is repeated at the end so that four lines close the frame.
  const POINT corners[5] = {{f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}, {f.left, f.top}};
  for (int i = 0; i < 4; ++i)
    line(at(corners[i].x * c - corners[i].y * sn, corners[i].x * sn + corners[i].y * c),
         at(corners[i + 1].x * c - corners[i + 1].y * sn, corners[i + 1].x * sn + corners[i + 1].y * c));
}

// The eight handles and the four rotation handles; the parts' hit rectangles are taken as
// they are drawn.
void CMosaroAreaWnd::DrawHandles(HDC dc, const RECT& w) {
  const RECT area = PictureArea();
  FramePartRects(w, CompositionToWindow(POINT{0, 0}), area, parts_);
  ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(RGB(0, 0, 255)));
  for (int i = kHandleTopLeft; i <= kHandleTop; ++i) {
    const RECT& h = parts_[i];
    // The visible square is 6 smaller on each side than the rectangle that takes the mouse, which
    // makes a handle easier to grab.
    const RECT square = {h.left + 6, h.top + 6, h.right - 6, h.bottom - 6};
    FillRect(dc, &square, fill.Get());
  }
  // The rotation icons, each in a 20 x 20 box on its corner of the frame enlarged by 7.
  static const int kIcons[4] = {IDI_ROTATE_TOP_LEFT, IDI_ROTATE_BOTTOM_LEFT, IDI_ROTATE_BOTTOM_RIGHT, IDI_ROTATE_TOP_RIGHT};
  for (int i = 0; i < 4; ++i) {
    const RECT& r = parts_[kRotateTopLeft + i];
    // A shared icon belongs to the system and must not be destroyed here, so loading it at each
    // painting leaks nothing.
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIcons[i]), IMAGE_ICON, 20, 20, LR_SHARED));
    if (icon) DrawIconEx(dc, r.left, r.top, icon, 20, 20, 0, nullptr, DI_NORMAL);
  }
}

// ---- the output frame by mouse ------------------------------------------------------------

void CMosaroAreaWnd::ButtonDown(POINT p) {
  // EndAxisOrRotation applies whatever is not zero, so values left from another drag must go
  // first. A click without movement then changes nothing.
  rotation_ = 0;
  originOffset_ = POINT{0, 0};
  activePart_ = IsRectEmpty(&doc_->OutputFrame()) ? kPartNone
                                                  : HitFramePart(parts_, AreaToWindow(doc_->OutputFrame()), p);
  if (activePart_ == kPartNone) {
    CMosaroPictWnd::ButtonDown(p);
    return;
  }
  ::SetCapture(HWindow);
  const POINT c = WindowToComposition(p);
  if (activePart_ <= kHandleTop) {
    dragOffset_ = HandleGrabOffset(doc_->OutputFrame(), activePart_, c);
  } else {
    // The negated grab point, so that adding the pointer's position gives the movement: grabbed at
    // (100, 50) and now at (130, 40) makes (30, -10).
    dragOffset_ = POINT{-c.x, -c.y};
    if (activePart_ >= kRotateTopLeft && activePart_ <= kRotateTopRight) startAngle_ = std::atan2(c.y, c.x);
  }
  ::SetCursor(SharedCursor(FramePartDragSlot(activePart_)));
}

void CMosaroAreaWnd::MouseMove(POINT p, bool held) {
  if (!held) {
    // With no button held only the cursor changes, and only inside the picture.
    const RECT area = PictureArea();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < area.right && p.y < area.bottom;
    if (!inside || activePart_ != kPartNone) return;
    const int part = IsRectEmpty(&doc_->OutputFrame()) ? kPartNone
                                                       : HitFramePart(parts_, AreaToWindow(doc_->OutputFrame()), p);
    if (part == kPartNone) CMosaroPictWnd::MouseMove(p, false);
    else ::SetCursor(SharedCursor(FramePartHoverSlot(part)));
    return;
  }
  if (activePart_ == kPartNone) {
    CMosaroPictWnd::MouseMove(p, true);
    return;
  }
  const POINT c = WindowToComposition(p);
  const POINT n = {c.x + dragOffset_.x, c.y + dragOffset_.y};
  if (activePart_ <= kHandleTop) {
    doc_->SetOutputFrame(MoveFrameHandle(doc_->OutputFrame(), activePart_, n));
    doc_->UpdateViews(nullptr, 11);
  } else if (activePart_ == kFrameBorder) {
    RECT f = doc_->OutputFrame();
    OffsetRect(&f, n.x, n.y);
    doc_->SetOutputFrame(f);
    // The grab point follows the pointer because the frame has already moved. From 100 to 130
    // shifts it by 30, then to 150 by 20; without this line the second step would add 50.
    dragOffset_ = POINT{-c.x, -c.y};
  } else if (activePart_ == kAxisHorizontal) {
    // Unlike the border, an axis keeps its whole distance since the press, and only across its own
    // direction. The document is untouched until release.
    originOffset_ = POINT{0, n.y};
  } else if (activePart_ == kAxisVertical) {
    originOffset_ = POINT{n.x, 0};
  } else {
    rotation_ = std::atan2(c.y, c.x) - startAngle_;
  }
  InvalidatePicture();
}

void CMosaroAreaWnd::ButtonUp(POINT p) {
  const int part = activePart_;
  // Cleared before anything repaints, so that DrawOverlay returns to the resting picture and
  // records the hit rectangles again.
  activePart_ = kPartNone;
  if (part == kPartNone) {
    CMosaroPictWnd::ButtonUp(p);
    return;
  }
  // The mouse was this window's only while a part of the frame was held.
  if (GetCapture() == HWindow) ::ReleaseCapture();
  // Resizing and moving were applied by MouseMove; a rotation or an origin move is still waiting.
  if (part >= kRotateTopLeft) EndAxisOrRotation(p);
  doc_->UpdateViews(nullptr, 11);
  InvalidatePicture();
}

void CMosaroAreaWnd::EndAxisOrRotation(POINT p) {
  const double angle = rotation_;
  const POINT offset = originOffset_;
  // The preview values are reset before the engine or the message box runs, so a repaint in
  // between shows no leftover drag.
  rotation_ = 0;
  originOffset_ = POINT{0, 0};
  CVkompWrap& e = doc_->Engine();
  if (angle != 0) {
    e.RotateLayout(CPoint(0, 0), angle);
    Restart();
    return;
  }
  if (offset.x == 0 && offset.y == 0) return;
  // The origin can move only within the canvas: the released point on the dragged axis.
  const POINT c = WindowToComposition(p);
  // The canvas is measured in zoomed units, hence the division. The axis that was not dragged
  // counts as 0, so only the dragged direction is tested.
  const POINT zoomed = {offset.x != 0 ? c.x / view_.zoom : 0, offset.y != 0 ? c.y / view_.zoom : 0};
  if (PtInRect(&view_.canvas, zoomed) && e.MoveOrigin(CPoint(offset.x, offset.y), 0) == 1) {
    RECT f = doc_->OutputFrame();
    // The frame keeps its place on the picture, so its coordinates change against the origin: with
    // the origin moved by 100 to the right, a left edge at 300 becomes 200.
    OffsetRect(&f, -offset.x, -offset.y);
    doc_->SetOutputFrame(f);
    // The picture stays where it was on the screen: its units moved under it.
    OffsetRect(&view_.canvas, -offset.x / view_.zoom, -offset.y / view_.zoom);
    Restart();
    return;
  }
  // Reached when the point lies outside the canvas and also when the engine refuses the move;
  // nothing has been changed in either case.
  if (doc_->ui.messageBox)
    doc_->ui.messageBox("基準線が移動可能範囲を超えています。\n基準位置の写真の範囲内で移動してください。",
                        MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace mosaro
