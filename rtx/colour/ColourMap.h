// The colour map page: a field of hues and saturations (mode 0, with a value slider) or of
// saturations and values at one hue (mode 1, with a hue slider), a colour sample above it,
// and while the pointer drags over the field a small window with the numbers of the colour
// under it. The panel reports a pick to its parent as every colour panel does.
#pragma once
#include <cstdint>
#include <vector>

#include "rtx/colour/CCWin.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/RSlider.h"
#include "platform/Scoped.h"

class RsampleColor;

enum : int { kMapSampleId = 5661, kMapFieldId = 5710, kMapSliderId = 5712 };
// The field's notifications: a drag ended inside, the pointer is down or dragging inside,
// the release after a double click.
enum : UINT { kMapDragEnded = 1, kMapMoved = 2, kMapDoubleClicked = 3 };

struct HsvTriple {
  int h = 0, s = 0, v = 0;
};
// The marker's place in a field of width x height for a colour, and the colour at a place.
POINT MapMarkerFromHsv(int mode, int width, int height, const HsvTriple& hsv);
HsvTriple MapHsvAtPoint(int mode, int width, int height, int hue, int x, int y);
// The field's picture: 24-bit rows (4-byte aligned, blue green red) from the top.
std::vector<uint8_t> BuildMapGradient(int mode, int width, int height, int hue);
// The slider's picture: one colour per row from the top.
std::vector<uint8_t> BuildValueGradient(int mode, int width, int height, const HsvTriple& hsv);

// The numbers of the colour under the pointer.
class CCodeInfo : public TWindow {
 public:
  explicit CCodeInfo(TWindow* owner);
  const char* GetClassName() override { return "CCodeInfo"; }
  void SetRgb(int red, int green, int blue);
  int red = 0, green = 0, blue = 0;

 private:
  void EvPaint();
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(CCodeInfo);
};

class WHSVcolormap : public RControl {
 public:
  WHSVcolormap(TWindow* parent, int id, int mode, int x, int y, int w, int h);
  ~WHSVcolormap() override;
  const char* GetClassName() override { return "WHSVcolormap"; }
  void SetupWindow() override;

  void SetHue(int hue);
  int Hue() const { return hue_; }
  void SetMarkerFromHsv(const HsvTriple& hsv);
  HsvTriple GetHsvAtMarker() const;
  bool RightButtonDrag() const { return rightButton_; }
  CCodeInfo* Info() const { return info_; }

 private:
  void RepaintMarker();
  bool Inside(const TPoint& p) const { return p.x >= 0 && p.x < width_ && p.y >= 0 && p.y < height_; }
  void Tell(UINT code);
  void ButtonDown(UINT keys, const TPoint& p);
  void ButtonUp(const TPoint& p);
  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p) { ButtonDown(keys, p); }
  void EvRButtonDown(UINT keys, const TPoint& p) { ButtonDown(keys, p); }
  void EvLButtonUp(UINT, const TPoint& p) { ButtonUp(p); }
  void EvRButtonUp(UINT, const TPoint& p) { ButtonUp(p); }
  void EvLButtonDblClk(UINT, const TPoint&) { doubleClick_ = true; }
  void EvMouseMove(UINT keys, const TPoint& p);
  bool EvEraseBkgnd(HDC) { return true; }

  int mode_;
  int width_, height_;
  int hue_ = 359;
  POINT marker_{0, 0};
  bool dragging_ = false;
  bool rightButton_ = false;
  bool doubleClick_ = false;
  int moves_ = 0;
  std::vector<uint8_t> gradient_;
  ScopedGdiObject<HBITMAP> markerBitmap_;
  CCodeInfo* info_ = nullptr;

  DECLARE_RESPONSE_TABLE(WHSVcolormap);
};

class ValSlider : public RVSlider {
 public:
  ValSlider(TWindow* parent, int id, int mode, int x, int y, int w, int h);
  ValSlider(TWindow* parent, int resourceId, int mode);
  const char* GetClassName() override { return "RValueSlider"; }

  void SetColor(const HsvTriple& hsv);
  void PaintTrack(HDC dc) override;

 private:
  int mode_;
  HsvTriple hsv_;
  int gradientWidth_ = 0, gradientHeight_ = 0;
  std::vector<uint8_t> gradient_;
};

class SqureCMap : public CCWin {
 public:
  SqureCMap(TWindow* parent, int id, int mode, int x, int y, bool large);
  const char* GetClassName() override { return "SqureCMap"; }
  void SetupWindow() override;
  void SetColor(uint32_t value) override;

  WHSVcolormap* Map() const { return map_; }
  ValSlider* Slider() const { return slider_; }
  RsampleColor* Sample() const { return sample_; }

 private:
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvVScroll(UINT code, UINT pos, HWND control);
  void ShowInSample(const HsvTriple& hsv);

  int mode_;
  WHSVcolormap* map_;
  ValSlider* slider_;
  RsampleColor* sample_;

  DECLARE_RESPONSE_TABLE(SqureCMap);
};
