/*
 * Lets the user choose how a gradation is laid: its method, for the fill also shape, start point
 * and angle, and for the stroke a length and repetition. The dialog's constructor loads one option
 * set from the settings; the sample grids and the direction field hold a pointer to it and draw
 * from it. A choice made in them reaches the dialog as WM_COMMAND with code 0, which brings the
 * set up to date and repaints the samples that depend on it. Only CmOk writes the set back to the
 * settings.
 */
#include "rtx/colour/GradationOptions.h"

#include <algorithm>
#include <cstring>

#include "framework/RDialog.h"
#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/raster/ShapePens.h"

namespace {

constexpr uint8_t kRepeatBit = 0x20;  // of the drawing flags byte
constexpr int kCell = 32;

// The arrow of the shape-1 preview in the 100 x 100 area, before turning.
constexpr int16_t kArrow[9][2] = {{98, 50}, {50, 30}, {50, 40}, {1, 40}, {10, 50}, {1, 60}, {50, 60}, {50, 70}, {98, 50}};

// A preview gradation takes precedence over the picture's own. The empty one is static because a
// reference to it is returned.
const GradationDef& ShownGradation(const GradationOptionSet& o) {
  static const GradationDef none{};
  if (o.preview) return *o.preview;
  if (!gCurrentPicture) return none;
  return GradationOf(*gCurrentPicture, o.pictureGradation);
}

// Method numbers: 0 forward, 1 reversed, 2 there and back, 3 both. MethodChoiceOf goes the other
// way.
int MethodOfBits(uint8_t bits) { return ((bits & kOptionReversed) ? 1 : 0) + ((bits & kOptionThereAndBack) ? 2 : 0); }

HBRUSH FrameBrush() { return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)); }

constexpr SelectorLayout kMethodLayout = {2, 1, 2, kSelectorFrames, nullptr, 4, 4, -1, kCell + 4, kCell + 4};
constexpr SelectorLayout kShapeLayout = {3, 2, 6, kSelectorFrames, nullptr, 4, 4, -1, kCell + 4, kCell + 4};

}  // namespace

// Looks only at the low two bits, so a half of 6 counts as 2: cell 1, not reversed.
MethodChoice MethodChoiceOf(int half) {
  switch (half & 3) {
    case 1: return {0, true};
    case 2: return {1, false};
    case 3: return {1, true};
    default: return {0, false};
  }
}

// ---- the sample grid ------------------------------------------------------------------

GradSelector::GradSelector(TWindow* parent, int id, int style, GradationOptionSet* options, int x, int y)
    : TWindow(parent, nullptr, nullptr),
      Selector(parent, id, style == kShapeSelectorStyle ? kShapeLayout : kMethodLayout, x, y),
      style_(style),
      options_(options) {}

// The shape grid shows each shape with the method chosen so far; the method grid shows the linear
// shape, one way in the first cell and there and back in the second. The first grid takes reversal
// from methodBits and the second from reverse, which is why ReadControls has to keep the two in
// step.
void GradSelector::DrawItem(HDC dc, int index) {
  if (index < 0 || index >= int(cells_.rects.size())) return;
  const RECT& cell = cells_.rects[index];
  // The sample fills the cell inside its frames.
  RECT r{cell.left + 2, cell.top + 2, cell.left + cells_.cellWidth - 2, cell.top + cells_.cellHeight - 2};
  const GradationOptionSet& o = *options_;
  bool drawn;
  if (style_ == kShapeSelectorStyle)
    drawn = DrawFillSample(dc, r, index + 1, o.startX, o.startY, o.angle, MethodOfBits(o.methodBits), ShownGradation(o));
  else
    drawn = DrawFillSample(dc, r, kFillLinear, o.startX, o.startY, o.angle, (o.reverse ? 1 : 0) + (index == 1 ? 2 : 0),
                           ShownGradation(o));
  if (!drawn) ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  ::InflateRect(&r, 1, 1);
  ::FrameRect(dc, &r, FrameBrush());
}

// ---- the direction field --------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GradArrowDir, RControl)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

// 100 pixels for the field, one for each value 0..99, and 6 of margin on every side.
GradArrowDir::GradArrowDir(GradationOptionSet* options, TWindow* parent, int id, int x, int y)
    : RControl(parent, id, "", x, y, 112, 112), options_(options) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void GradArrowDir::SetupWindow() {
  RControl::SetupWindow();
  RECT c;
  ::GetClientRect(HWindow, &c);
  Layout(c.right, c.bottom);
}

// For 112 pixels inner_ is 6..106 and the centre 56. EvPaint's frame and Track's offset are fixed
// numbers that go with this size.
void GradArrowDir::Layout(int w, int h) {
  inner_ = RECT{6, 6, w - 6, h - 6};
  centre_ = POINT{w / 2, h / 2};
}

void GradArrowDir::EvSize(UINT, const SIZE& size) { Layout(size.cx, size.cy); }

void GradArrowDir::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  const uint8_t savedOffset = GradationRampOffset.Get(), savedKind = GradationRampKind.Get();
  // The samples depend on these settings, so a plain preview sets them to 0 for this paint only; a
  // path that left before the restore below would change them for the whole program.
  if (plainPreview) GradationRampOffset.Set(0), GradationRampKind.Set(0);
  RECT c;
  ::GetClientRect(HWindow, &c);
  ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_BTNFACE));
  // The frame with a tick every 25 pixels on each side, the middle one longer.
  const RECT frame{5, 5, 107, 107};
  ::FrameRect(dc, &frame, FrameBrush());
  for (int i = 1; i < 4; ++i) {
    const int t = 5 + 25 * i, len = i == 2 ? 5 : 3;
    const RECT marks[4] = {{t, 5 - len, t + 1, 5}, {t, 107, t + 1, 107 + len}, {5 - len, t, 5, t + 1}, {107, t, 107 + len, t + 1}};
    for (const RECT& m : marks) ::FillRect(dc, &m, FrameBrush());
  }
  const GradationOptionSet& o = *options_;
  if (o.shape == kFillLinear) {
    int16_t pts[9][2];
    POINT poly[9];
    int left = 100, top = 100, right = 0, bottom = 0;
    for (int i = 0; i < 9; ++i) {
      pts[i][0] = kArrow[i][0], pts[i][1] = kArrow[i][1];
      // Angles are sixteenths of a degree, a full turn being 5760; the arrow turns about the
      // middle of its 100 x 100 area.
      RotateShortPoint(&pts[i][0], &pts[i][1], ShortPoint{50, 50}, o.angle);
      poly[i] = POINT{inner_.left + pts[i][0], inner_.top + pts[i][1]};
      left = std::min<int>(left, pts[i][0]), right = std::max<int>(right, pts[i][0]);
      top = std::min<int>(top, pts[i][1]), bottom = std::max<int>(bottom, pts[i][1]);
    }
    // The gradation runs over the arrow's bounds, as the fill tool lays it over a shape.
    if (right > left && bottom > top) {
      // SelectClipRgn works on a copy of the region, so clip may be destroyed with the block. The
      // clipping is lifted again before the outline is drawn.
      const ScopedGdiObject<HRGN> clip(::CreatePolygonRgn(poly, 9, ALTERNATE));
      ::SelectClipRgn(dc, clip.Get());
      const RECT box{inner_.left + left, inner_.top + top, inner_.left + right + 1, inner_.top + bottom + 1};
      DrawFillSample(dc, box, kFillLinear, o.startX, o.startY, o.angle, MethodOfBits(o.methodBits), ShownGradation(o));
      ::SelectClipRgn(dc, nullptr);
    }
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polyline(dc, poly, 9);
    ::SelectObject(dc, old);
  } else {
    const ScopedGdiObject<HPEN> yellow(::CreatePen(PS_SOLID, 1, RGB(255, 255, 0)));
    HGDIOBJ old = ::SelectObject(dc, yellow.Get());
    const int x = inner_.left + o.startX, y = inner_.top + o.startY;
    ::MoveToEx(dc, x, inner_.top, nullptr);
    ::LineTo(dc, x, inner_.bottom);
    ::MoveToEx(dc, inner_.left, y, nullptr);
    ::LineTo(dc, inner_.right, y);
    ::SelectObject(dc, old);
  }
  if (plainPreview) GradationRampOffset.Set(savedOffset), GradationRampKind.Set(savedKind);
  ::EndPaint(HWindow, &ps);
}

// Decides once, at the press, what the whole drag changes. Inside the field both coordinates
// follow the pointer; the left and right margins set y and the top and bottom ones x, except
// within 3 pixels of the middle, where the coordinate becomes 50. A press at (2, 40) is in the
// left margin and gives startY 34. For the linear shape Track ignores the mode and sets the angle.
void GradArrowDir::EvLButtonDown(UINT, const POINT& p) {
  const bool inside = ::PtInRect(&inner_, p) != 0;
  if (inside) {
    mode_ = kPoint;
  } else if (options_->shape != kFillLinear && std::abs(p.x - centre_.x) <= 3) {
    mode_ = kCentreX;
  } else if (options_->shape != kFillLinear && std::abs(p.y - centre_.y) <= 3) {
    mode_ = kCentreY;
  } else {
    mode_ = (p.x < inner_.left || p.x >= inner_.right) ? kMarginY : kMarginX;
  }
  tracking_ = true;
  Track(p);
  ::SetCapture(HWindow);
}

void GradArrowDir::EvMouseMove(UINT keys, const POINT& p) {
  if (tracking_ && (keys & MK_LBUTTON)) Track(p);
}

void GradArrowDir::EvLButtonUp(UINT, const POINT&) {
  if (!tracking_) return;
  // Cleared before the capture is released and the parent is told. The dialog repaints its samples
  // only now, once per drag, while the field itself follows each move.
  tracking_ = false;
  ::ReleaseCapture();
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), 0), (LPARAM)HWindow);
}

void GradArrowDir::Track(const POINT& p) {
  GradationOptionSet& o = *options_;
  const int px = std::clamp<int>(p.x - 6, 0, 99), py = std::clamp<int>(p.y - 6, 0, 99);
  const int oldX = o.startX, oldY = o.startY, oldAngle = o.angle;
  if (o.shape == kFillLinear) {
    o.angle = PointAngle16(LongPoint{centre_.x, centre_.y}, LongPoint{p.x, p.y});
  } else {
    switch (mode_) {
      case kPoint:
        if (!::PtInRect(&inner_, p)) break;
        o.startX = px, o.startY = py;
        // The middle is easy to hit: near it a coordinate snaps to 50.
        if (o.startX >= 47 && o.startX <= 53) o.startX = 50;
        else if (o.startY >= 47 && o.startY <= 53) o.startY = 50;
        break;
      case kCentreX: o.startX = 50; break;
      case kCentreY: o.startY = 50; break;
      case kMarginY: o.startY = py; break;
      case kMarginX: o.startX = px; break;
    }
  }
  if (o.startX != oldX || o.startY != oldY || o.angle != oldAngle) {
    ::InvalidateRect(HWindow, &inner_, false);
    ::UpdateWindow(HWindow);
  }
}

// ---- the dialog -----------------------------------------------------------------------

namespace {

// Indexed by kind. Kind 2 uses the line's template but works on the fill's gradation and the high
// half of the method byte.
constexpr int kDialogIds[4] = {IDD_GRADATION_OPTIONS_LINE, IDD_GRADATION_OPTIONS_FILL, IDD_GRADATION_OPTIONS_LINE,
                               IDD_GRADATION_OPTIONS_STROKE};

// The kind, 0 to 3, selects the template, the controls and the settings written: only kind 1 has
// the shape grid and the direction field, only kind 3 the length controls and the repeat box.
// Pointers to absent controls stay null, and the handlers allow for that.
class GradOptSelDialog : public RDialog {
 public:
  explicit GradOptSelDialog(int kind) : RDialog(nullptr, kDialogIds[kind & 3]), kind_(kind & 3) {
    o_.kindBit = uint8_t(1 << kind_);
    o_.pictureGradation = (kind_ == 1 || kind_ == 2) ? 1 : 0;
    o_.changeLength = PenFadeLength.Get();
    o_.shape = FillGradationShape.Get();
    // The shape grid has six cells, so a stored shape outside 1..6 falls back to 1.
    if (o_.shape < 1 || o_.shape > 6) o_.shape = 1;
    const uint8_t method = GradationRampKind.Get();
    // The byte holds two methods: with 0x21 kinds 1 and 2 read 2, there and back, and the others
    // read 1, reversed.
    const int half = kind_ == 1 || kind_ == 2 ? method >> 4 : method & 0x0F;
    const MethodChoice choice = MethodChoiceOf(half);
    o_.reverse = choice.reversed ? 1 : 0;
    o_.methodBits = uint8_t((choice.reversed ? kOptionReversed : 0) | (choice.cell ? kOptionThereAndBack : 0));
    if (kind_ == 1) {
      o_.startX = std::clamp<int>(GradationStartX.Get(), 0, 99);
      o_.startY = std::clamp<int>(GradationStartY.Get(), 0, 99);
      o_.angle = std::clamp<int>(GradationAngle.Get(), 0, 5759);
    }
    // Kept until SetupWindow, because the grid to select it in does not exist yet.
    methodCell_ = choice.cell;
  }

  GradationOptionSet& Options() { return o_; }
  GradArrowDir* Direction() { return direction_; }

  void SetupWindow() override {
    RDialog::SetupWindow();
    method_ = new GradSelector(this, IDC_GRADOPT_METHOD, kMethodSelectorStyle, &o_, At(IDC_GRADOPT_METHOD_PLACE).x,
                               At(IDC_GRADOPT_METHOD_PLACE).y);
    method_->Create();
    method_->SetSelection(methodCell_);
    if (kind_ == 1) {
      shape_ = new GradSelector(this, IDC_GRADOPT_SHAPE, kShapeSelectorStyle, &o_, At(IDC_GRADOPT_SHAPE_PLACE).x,
                                At(IDC_GRADOPT_SHAPE_PLACE).y);
      shape_->Create();
      shape_->SetSelection(o_.shape - 1);
      direction_ = new GradArrowDir(&o_, this, IDC_GRADOPT_DIRECTION, 12, 90);
      direction_->Create();
    }
    if (kind_ == 3) {
      const POINT s = At(IDC_GRADOPT_LENGTH_PLACE);
      slider_ = new RHSlider(this, IDC_GRADOPT_LENGTH_SLIDER, s.x, s.y, 160, 24);
      slider_->Create();
      edit_ = new RNumEdit(this, IDC_GRADOPT_LENGTH_EDIT);
      edit_->Create();
      edit_->SetRange(1, 512);
      slider_->SetRange(1, 512, false);
      slider_->snapToTicks = 0;
      edit_->AttachSlider(slider_);
      slider_->AttachNumEdit(edit_);
      // PenFadeLength was loaded unchecked, so edit, slider and spin each get it limited to
      // 1..512.
      edit_->SetValue(std::clamp(o_.changeLength, 1, 512));
      slider_->SetPosition(std::clamp(o_.changeLength, 1, 512), false);
      ::SendDlgItemMessageA(HWindow, IDC_GRADOPT_LENGTH_SPIN, UDM_SETRANGE32, 1, 512);
      ::SendDlgItemMessageA(HWindow, IDC_GRADOPT_LENGTH_SPIN, UDM_SETPOS32, 0, std::clamp(o_.changeLength, 1, 512));
      ::CheckDlgButton(HWindow, IDC_GRADOPT_REPEAT, (DrawFlags.Get() & kRepeatBit) ? BST_CHECKED : BST_UNCHECKED);
    }
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    // Code 0 with a window handle comes from one of the controls made here. The direction field
    // has already written its result into o_, so the grids are only repainted; a choice in a grid
    // still has to be fetched.
    if (control && code == 0 && (id == IDC_GRADOPT_METHOD || id == IDC_GRADOPT_SHAPE || id == IDC_GRADOPT_DIRECTION)) {
      if (id == IDC_GRADOPT_DIRECTION) {
        Repaint(method_), Repaint(shape_);
      } else {
        ReadControls();
      }
      return 0;
    }
    if (id == IDC_GRADOPT_LENGTH_EDIT && code == EN_CHANGE && edit_) {
      o_.changeLength = std::clamp(edit_->GetValue(), 1, 512);
    }
    return RDialog::EvCommand(id, control, code);
  }

  void EvHScroll(UINT code, UINT pos, HWND control) {
    if (slider_ && control == slider_->GetHandle()) {
      o_.changeLength = slider_->GetPosition();
      if (edit_) edit_->SetValue(o_.changeLength);
    }
    (void)code, (void)pos;
  }

  void ReadControls() {
    if (kind_ == 1 && shape_) {
      const uint8_t shape = uint8_t(std::max(shape_->GetSelection(), 0) + 1);
      if (shape != o_.shape) {
        o_.shape = shape;
        Repaint(direction_);
      }
    }
    const uint8_t back = method_->GetSelection() == 1 ? kOptionThereAndBack : 0;
    if ((o_.methodBits & kOptionThereAndBack) != back) {
      o_.methodBits = uint8_t((o_.methodBits & ~kOptionThereAndBack) | back);
      Repaint(shape_);
      // Only the linear shape's arrow is filled with the gradation; for the others the field shows
      // just a cross that does not depend on the method. The method grid is left alone, as its two
      // cells draw both cases anyway.
      if (o_.shape == kFillLinear) Repaint(direction_);
    }
    const uint8_t reversed = o_.reverse ? kOptionReversed : 0;
    if ((o_.methodBits & kOptionReversed) != reversed) {
      o_.methodBits = uint8_t((o_.methodBits & ~kOptionReversed) | reversed);
      Repaint(method_), Repaint(shape_);
      if (o_.shape == kFillLinear) Repaint(direction_);
    }
    if (kind_ == 3 && edit_) {
      // The edit takes a typed number after a pause: read what it shows.
      char text[16] = {};
      ::GetWindowTextA(edit_->GetHandle(), text, sizeof text);
      o_.changeLength = std::clamp(ParseWholeNumber(text), 1, 512);
    }
  }

  void CmOk() override {
    ReadControls();
    const uint8_t half = uint8_t(MethodOfBits(o_.methodBits));
    const uint8_t method = GradationRampKind.Get();
    // Each kind replaces its own half of the method byte and keeps the other: from 0x21 with half
    // 3, kinds 1 and 2 make 0x31, kinds 0 and 3 make 0x23. Kind 2 leaves start point, angle and
    // shape as they are.
    switch (kind_) {
      case 2: GradationRampKind.Set(uint8_t((method & 0x0F) | half << 4)); break;
      case 1:
        GradationStartX.Set(int16_t(o_.startX));
        GradationStartY.Set(int16_t(o_.startY));
        GradationAngle.Set(int16_t(o_.angle));
        GradationRampKind.Set(uint8_t((method & 0x0F) | half << 4));
        FillGradationShape.Set(o_.shape);
        break;
      case 0: GradationRampKind.Set(uint8_t((method & 0xF0) | half)); break;
      default: {
        GradationRampKind.Set(uint8_t((method & 0xF0) | half));
        PenFadeLength.Set(int16_t(o_.changeLength));
        const bool repeat = ::IsDlgButtonChecked(HWindow, IDC_GRADOPT_REPEAT) == BST_CHECKED;
        DrawFlags.Set(uint8_t(repeat ? DrawFlags.Get() | kRepeatBit : DrawFlags.Get() & ~kRepeatBit));
        break;
      }
    }
    RDialog::CmOk();
  }

 private:
  // Accepts null and windows not yet created, so callers need not know which controls the kind
  // has.
  static void Repaint(TWindow* w) {
    if (w && w->GetHandle()) ::InvalidateRect(w->GetHandle(), nullptr, false);
  }
  // The top-left corner of a placeholder of the template, in client pixels.
  POINT At(int id) const {
    RECT r{};
    HWND item = ::GetDlgItem(HWindow, id);
    if (!item) return POINT{6, 6};
    ::GetWindowRect(item, &r);
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
  }

  int kind_;
  int methodCell_ = 0;
  GradationOptionSet o_;
  GradSelector* method_ = nullptr;
  GradSelector* shape_ = nullptr;
  GradArrowDir* direction_ = nullptr;
  RHSlider* slider_ = nullptr;
  RNumEdit* edit_ = nullptr;

  DECLARE_RESPONSE_TABLE(GradOptSelDialog);
};

DEFINE_RESPONSE_TABLE1(GradOptSelDialog, RDialog)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// False also when nothing was shown, that is without a picture or below 8 bits. Only the low two
// bits of kind count.
bool RunGradationOptionDialog(int kind) {
  const vdatadef* p = gCurrentPicture;
  // Gradations need more colours than a 16-colour palette gives.
  if (!p || p->bits < 8) return false;
  GradOptSelDialog dialog(kind);
  return dialog.Execute() == IDOK;
}
