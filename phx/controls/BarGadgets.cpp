/*
 * Implements the gadgets placed on the bars: pictures, labels and several kinds of flat button.
 * The mouse methods of a button change its flags, a change that shows repaints it at once, and a
 * release over the button posts its command to the gadget's window. Painting works out the look
 * from those flags, draws into an off-screen bitmap and copies it over in one go. The buttons draw
 * from picture_, a bare handle into an image list that another member owns, so whoever replaces or
 * switches a list must also set picture_. The derived buttons differ mainly in which list they
 * point it to and when.
 */
#include "phx/controls/BarGadgets.h"

#include <cstring>

#include "phx/controls/BarCommands.h"
#include "phx/controls/BarDrawing.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TGadgetWindow.h"

namespace {

// The rectangle starts at (0, 0) because the DC is the off-screen one; the gadget's real place
// goes in as the tile offset.
void PaintBackground(HDC dc, TGadget& g, int w, int h) {
  PaintBarBackground(dc, RECT{0, 0, w, h}, GadgetTileOffset(g));
}

}  // namespace

// ---- PhxBitmapGadget --------------------------------------------------------------------

PhxBitmapGadget::PhxBitmapGadget(int bitmapId, int id, HINSTANCE module) : TGadget(id, None) {
  // Without a module the running application's instance is used, or the executable's when there is
  // no application object.
  if (!module) module = TApplication::Current() ? TApplication::Current()->GetInstance() : ::GetModuleHandleA(nullptr);
  picture_ = LoadBarPicture(module, bitmapId);
}

void PhxBitmapGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  // The picture's size is added to what the base class answers, so it does not replace the base's
  // share.
  const SIZE s = PictureSize(*picture_);
  size.cx += s.cx;
  size.cy += s.cy;
}

void PhxBitmapGadget::Paint(TDC& dc) {
  PaintOffScreen(dc, Bounds.Width(), Bounds.Height(), [&](HDC m, int w, int h) {
    PaintBackground(m, *this, w, h);
    const SIZE s = PictureSize(*picture_);
    // Centres the picture; an odd leftover pixel goes to the right or bottom.
    ImageList_Draw(*picture_, 0, m, (w - s.cx) / 2, (h - s.cy) / 2, ILD_NORMAL);
  });
}

// ---- PhxFlatArrowGadget ----------------------------------------------------------------

namespace {

constexpr int kFlatArrowBitmap = 420;
// One picture serves all arrow gadgets. It exists while the count below is above zero.
std::unique_ptr<TImageList> gFlatArrowPicture;
int gFlatArrowCount = 0;

}  // namespace

PhxFlatArrowGadget::PhxFlatArrowGadget() : TGadget(0, None) {
  SetMargins(TMargins(TMargins::Pixels, 4, 4, 0, 0));
  // The picture loads before the count goes up. If loading throws, the destructor does not run for
  // this object, the count stays 0 and the next gadget tries again.
  if (gFlatArrowCount == 0) {
    HINSTANCE module = TApplication::Current() ? TApplication::Current()->GetInstance() : ::GetModuleHandleA(nullptr);
    gFlatArrowPicture = LoadBarPicture(module, kFlatArrowBitmap);
  }
  ++gFlatArrowCount;
}

PhxFlatArrowGadget::~PhxFlatArrowGadget() {
  // The last gadget to go frees the shared picture.
  if (--gFlatArrowCount == 0) gFlatArrowPicture.reset();
}

// Null while no arrow gadget exists; PictureSize turns that into 0 x 0.
HIMAGELIST PhxFlatArrowGadget::SharedPicture() { return gFlatArrowPicture ? static_cast<HIMAGELIST>(*gFlatArrowPicture) : nullptr; }
int PhxFlatArrowGadget::InstanceCount() { return gFlatArrowCount; }

void PhxFlatArrowGadget::GetDesiredSize(TSize& size) {
  // The answer is the picture's size alone, since the base class is not asked here.
  const SIZE s = PictureSize(SharedPicture());
  size.cx = s.cx;
  size.cy = s.cy;
}

// The face colour of the system, whatever the screen design.
void PhxFlatArrowGadget::Paint(TDC& dc) {
  PaintOffScreen(dc, Bounds.Width(), Bounds.Height(), [&](HDC m, int w, int h) {
    const RECT r{0, 0, w, h};
    ::FillRect(m, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    const SIZE s = PictureSize(SharedPicture());
    ImageList_Draw(SharedPicture(), 0, m, (w - s.cx) / 2, (h - s.cy) / 2, ILD_NORMAL);
  });
}

// ---- PhxTextGadget ----------------------------------------------------------------------

PhxTextGadget::PhxTextGadget(const char* text)
    : TTextGadget(0, None, Center, (UINT)(std::strlen(text ? text : "") / 2), text) {}

// The caller owns the font and must delete it. Measuring and painting both get it here, so the
// width found by GetDesiredSize fits the text that Paint writes.
HFONT PhxTextGadget::MakeBarFont() {
  return ::CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
}

void PhxTextGadget::GetDesiredSize(TSize& size) {
  // The base class supplies the height; the width it finds is replaced below by one measured in
  // the bar font.
  TTextGadget::GetDesiredSize(size);
  ScopedGdiObject<HFONT> font(MakeBarFont());
  ScopedGetDC dc(nullptr);
  // Declared after the font and the DC, so the old font is selected back before either of them is
  // released.
  ScopedSelectObject select(dc.Get(), font.Get());
  SIZE s{};
  ::GetTextExtentPoint32A(dc.Get(), text_.c_str(), (int)text_.size(), &s);
  // Two pixels more than the text, so a label 40 pixels wide asks for 42.
  size.cx = s.cx + 2;
}

void PhxTextGadget::Paint(TDC& dc) {
  const BarLook look = CurrentBarLook();
  // The result matters here, unlike in the other gadgets: after a failure the area is filled but
  // blank, and the label has to be written by the code below.
  const bool painted = PaintOffScreen(dc, Bounds.Width(), Bounds.Height(), [&](HDC m, int w, int h) {
    PaintBackground(m, *this, w, h);
    ScopedGdiObject<HFONT> font(MakeBarFont());
    ScopedSelectObject select(m, font.Get());
    ::SetTextColor(m, look.text);
    ::SetBkMode(m, TRANSPARENT);
    const RECT r{0, 0, w, h};
    ::ExtTextOutA(m, 0, 2, ETO_CLIPPED, &r, text_.c_str(), (UINT)text_.size(), nullptr);
  });
  if (painted) return;
  // Without the off-screen bitmap the label is still written, straight onto the face fill in
  // the device's text colour.
  ScopedGdiObject<HFONT> font(MakeBarFont());
  ScopedSelectObject select(dc, font.Get());
  // The target DC belongs to the caller, so its background mode is put back afterwards; the
  // off-screen DC above is thrown away and needs no such care.
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  const RECT r{0, 0, Bounds.Width(), Bounds.Height()};
  ::ExtTextOutA(dc, 0, 0, ETO_CLIPPED, &r, text_.c_str(), (UINT)text_.size(), nullptr);
  ::SetBkMode(dc, mode);
}

// ---- PhxFlatButtonGadget ----------------------------------------------------------------

HINSTANCE PhxFlatButtonGadget::ProgramModule() {
  TApplication* app = TApplication::Current();
  return app ? app->GetInstance() : ::GetModuleHandleA(nullptr);
}

PhxFlatButtonGadget::PhxFlatButtonGadget(int bitmapId, int command, const RECT* margins, COLORREF mask,
                                         HINSTANCE module)
    : TGadget(command, Plain), module_(module ? module : ProgramModule()), mask_(mask) {
  // Set when the picture comes from a module other than the program's own. Draw then shows the
  // disabled state as the mask's shadow alone.
  if (module && module != ProgramModule()) options_ |= kForeignPicture;
  TrackMouse = true;
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  owned_ = LoadBarPicture(module_, bitmapId, mask);
  // A borrowed handle: it is valid as long as owned_ keeps this list.
  picture_ = *owned_;
  // The button starts disabled and stays so until an enabler, such as the one CommandEnable sends,
  // turns it on.
  SetEnabled(false);
  if (margins) SetMargins(TMargins(TMargins::Pixels, margins->left, margins->right, margins->top, margins->bottom));
}

PhxFlatButtonGadget::~PhxFlatButtonGadget() = default;

void PhxFlatButtonGadget::GetDesiredSize(TSize& size) {
  int l, r, t, b;
  GetOuterSizes(l, r, t, b);
  const SIZE s = PictureSize(picture_);
  // The extra pixel makes room for the shift of a pressed picture. With no outer sizes a 16-pixel
  // picture gives a width of 17; pressed, it is drawn from x 1 and ends exactly at the edge.
  size.cx = l + r + s.cx + 1;
  size.cy = t + b + s.cy + 1;
}

void PhxFlatButtonGadget::CommandEnable() {
  if (!Window || !Window->GetHandle()) return;
  // The enabler can live on the stack because SendMessage returns after the message has been
  // handled.
  PhxFlatButtonGadgetEnabler enabler(Window->GetHandle(), this);
  Window->SendMessage(WM_COMMAND_ENABLE, 0, (LPARAM)&enabler);
}

void PhxFlatButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  // The base class has just noted that a handler answered; this line carries the answer over to
  // the button itself.
  gadget_->SetEnabled(enable);
}

void PhxFlatButtonGadget::SetState(int state) {
  // Setting the same state again returns early, so repeated calls do not make the button flicker.
  if (state == state_) return;
  state_ = state;
  Invalidate(true);
  Update();
}

void PhxFlatButtonGadget::SetPressed(bool on) {
  if (on == pressed_) return;
  pressed_ = on;
  Invalidate(true);
  // Paints at once instead of waiting for the next paint message, so the button visibly follows
  // the mouse.
  Update();
}

void PhxFlatButtonGadget::Paint(TDC& dc) {
  PaintOffScreen(dc, Bounds.Width(), Bounds.Height(), [&](HDC m, int w, int h) { Draw(m, w, h); });
}

namespace {

// The checked look: an 8 x 8 checkerboard of the face and highlight colours.
void PaintCheckerboard(HDC dc, int w, int h) {
  static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  ScopedGdiObject<HBITMAP> pattern(::CreateBitmap(8, 8, 1, 1, rows));
  ScopedGdiObject<HBRUSH> brush(::CreatePatternBrush(pattern.Get()));
  // A monochrome pattern takes the text colour for 0 bits and the background for 1 bits.
  const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF oldBack = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  RECT r{0, 0, w, h};
  ::FillRect(dc, &r, brush.Get());
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

// Sunken and raised differ just in the order of the two colours: shadow at the top and left looks
// pressed in, highlight there looks raised.
void Frame(HDC dc, const RECT& r, bool sunken, bool chamfered) {
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  if (sunken) DrawButtonFrame(dc, r, shadow, light, chamfered);
  else DrawButtonFrame(dc, r, light, shadow, chamfered);
}

}  // namespace

void PhxFlatButtonGadget::Draw(HDC dc, int w, int h) {
  // State 1 is the checked look. It stays sunken without the mouse, and also when the button is
  // disabled.
  const bool down = pressed_ || state_ == 1;
  // The checkerboard marks a checked button at rest; while it is pressed, or when it is disabled,
  // it has the normal bar background.
  if (Enabled && !pressed_ && state_ == 1) PaintCheckerboard(dc, w, h);
  else PaintBackground(dc, *this, w, h);
  const int d = down ? 1 : 0;
  const SIZE s = PictureSize(picture_);
  // Centred, then moved one pixel right and down while the button is down: 23 wide with a 16-pixel
  // picture gives x 3, or 4 when down.
  const int x = (w - s.cx) / 2 + d, y = (h - s.cy) / 2 + d;
  if (Enabled || (options_ & kDrawEnabledAlways)) ImageList_Draw(picture_, 0, dc, x, y, ILD_NORMAL);
  else DrawDisabledPicture(dc, x, y, picture_, 0, (options_ & kForeignPicture) != 0);
  const RECT all{0, 0, w, h};
  const bool chamfered = (options_ & kChamfered) != 0;
  if (down) Frame(dc, all, true, chamfered);
  else if ((hot_ && Enabled) || (options_ & kRaisedAlways)) Frame(dc, all, false, chamfered);
}

void PhxFlatButtonGadget::MouseEnter(UINT modKeys, const TPoint& p) {
  // Noted even when disabled, so a button enabled while the mouse rests on it is drawn raised at
  // its next paint.
  hot_ = true;
  if (Enabled) {
    Invalidate(false);
    Update();
  }
  TGadget::MouseEnter(modKeys, p);
}

void PhxFlatButtonGadget::MouseLeave(UINT modKeys, const TPoint& p) {
  hot_ = false;
  if (Enabled) {
    Invalidate(false);
    Update();
  }
  TGadget::MouseLeave(modKeys, p);
}

void PhxFlatButtonGadget::LButtonDown(UINT modKeys, const TPoint& p) {
  TGadget::LButtonDown(modKeys, p);
  if (Enabled) SetPressed(true);
}

void PhxFlatButtonGadget::MouseMove(UINT modKeys, const TPoint& p) {
  TGadget::MouseMove(modKeys, p);
  // The press follows the mouse only while this gadget holds its window's capture, that is during
  // a press that began on it.
  if (!Window || Window->GetCapture() != this) return;
  const bool inside = PtIn(p);
  // Leaving the button lifts it and coming back presses it again. LButtonUp relies on this:
  // pressed_ is off when the release happens outside.
  if (pressed_ && !inside) SetPressed(false);
  else if (!pressed_ && inside) SetPressed(true);
}

void PhxFlatButtonGadget::LButtonUp(UINT modKeys, const TPoint& p) {
  TGadget::LButtonUp(modKeys, p);
  // Not pressed means the mouse was let go outside the button or the press began while it was
  // disabled, and no command goes out.
  if (!pressed_) return;
  SetPressed(false);
  // Checked again because the button can have been disabled between press and release.
  if (Enabled) PostCommand(GetId());
}

void PhxFlatButtonGadget::PostCommand(int command) {
  // Posted, not sent: the command's handler runs after the mouse method has returned, so it may
  // even delete this gadget.
  if (Window && Window->GetHandle()) ::PostMessageA(Window->GetHandle(), WM_COMMAND, (WPARAM)(UINT)command, 0);
}

// ---- PhxStateButtonGadget ---------------------------------------------------------------

PhxStateButtonGadget::PhxStateButtonGadget(int bitmapId, int secondBitmapId, int command, const RECT* margins,
                                           COLORREF mask, HINSTANCE module)
    : PhxFlatButtonGadget(bitmapId, command, margins, mask, module), first_(picture_) {
  // The second picture is optional; id 0 means there is none, and picture state 1 then keeps the
  // picture shown.
  if (secondBitmapId) second_ = LoadBarPicture(module_, secondBitmapId, mask_);
}

// The base deletes the picture it made, which must be the first again.
PhxStateButtonGadget::~PhxStateButtonGadget() { picture_ = first_; }

void PhxStateButtonGadget::SetPictureState(int state) {
  if (state == pictureState_) return;
  // Any state other than 0 and 1 keeps the current picture too, though the state is still recorded
  // below.
  if (state == 0) picture_ = first_;
  else if (state == 1 && second_) picture_ = *second_;
  Invalidate(false);
  pictureState_ = state;
}

// ---- PhxChangeButtonGadget --------------------------------------------------------------

PhxChangeButtonGadget::PhxChangeButtonGadget(int bitmapId, int command, const RECT* margins, COLORREF mask,
                                             HINSTANCE module)
    : PhxFlatButtonGadget(bitmapId, command, margins, mask, module) {}

void PhxChangeButtonGadget::SetHover(bool on) {
  const int value = on ? 1 : 0;
  if (value == hover_) return;
  if (hoverCursor_) {
    // The hover cursor comes from the module of the button's picture, the arrow from the system.
    // Both are shared cursors that must not be destroyed.
    HCURSOR cursor = value ? ::LoadCursorA(module_, MAKEINTRESOURCEA(hoverCursor_)) : ::LoadCursorA(nullptr, IDC_ARROW);
    // A cursor that does not load leaves the present one in place; the hover flag changes all the
    // same.
    if (cursor) ::SetCursor(cursor);
  }
  hover_ = value;
}

void PhxChangeButtonGadget::MouseEnter(UINT modKeys, const TPoint& p) {
  if (Enabled) {
    Invalidate(false);
    Update();
  }
  // Calls TGadget directly and bypasses the flat button's method, so hot_ is not set here and
  // entering does not bring up the raised frame.
  TGadget::MouseEnter(modKeys, p);
  SetHover(true);
}

void PhxChangeButtonGadget::MouseLeave(UINT modKeys, const TPoint& p) {
  if (Enabled) {
    Invalidate(false);
    Update();
  }
  TGadget::MouseLeave(modKeys, p);
  SetHover(false);
}

// ---- PhxChangeDisableButtonGadget -------------------------------------------------------

PhxChangeDisableButtonGadget::PhxChangeDisableButtonGadget(int bitmapId, int disabledBitmapId, int command,
                                                           const RECT* margins, COLORREF mask, HINSTANCE module)
    : PhxFlatButtonGadget(bitmapId, command, margins, mask, module), normal_(picture_) {
  // The disabled look has a bitmap of its own, so Draw must not emboss it as well;
  // kDrawEnabledAlways makes it draw the picture as it is.
  options_ |= kDrawEnabledAlways | kChamfered;
  disabled_ = LoadBarPicture(module_, disabledBitmapId, mask);
}

void PhxChangeDisableButtonGadget::Paint(TDC& dc) {
  // The picture is chosen at paint time from Enabled, so no code that enables or disables the
  // button has to know about it. Both lists stay loaded, and just the handle moves between them.
  if (!Enabled && picture_ == normal_) picture_ = *disabled_;
  else if (Enabled && picture_ != normal_) picture_ = normal_;
  PhxFlatButtonGadget::Paint(dc);
}

// ---- PhxDropDownButtonGadget ------------------------------------------------------------

PhxDropDownButtonGadget::PhxDropDownButtonGadget(int bitmapId, int command, int arrowCommand, const RECT* margins,
                                                 COLORREF mask, HINSTANCE module)
    : PhxFlatButtonGadget(bitmapId, command, margins, mask, module), arrowCommand_(arrowCommand) {
  // The arrow is bitmap 282 of the same module as the main picture, so a module passed in must
  // contain it; otherwise the constructor throws.
  arrow_ = LoadBarPicture(module_, 282, mask);
}

void PhxDropDownButtonGadget::SetPicture(int sortCommand) {
  if (sortCommand == key_) return;
  const int32_t bitmap = SortPictureFor(sortCommand);
  // No picture belongs to this command, so the button keeps the one it has, together with its key.
  if (bitmap == 0) return;
  // The new picture loads before the old one goes: a module without it keeps the old
  // picture and key rather than leaving the button without any.
  std::unique_ptr<TImageList> next;
  try {
    next = LoadBarPicture(module_, bitmap, kBarMaskColour);
  } catch (...) {
    return;
  }
  owned_ = std::move(next);
  // The assignment above freed the old list and left picture_ pointing to it, so the handle must
  // be set before anything paints.
  picture_ = *owned_;
  Invalidate(false);
  key_ = sortCommand;
}

void PhxDropDownButtonGadget::SetPartPressed(int part, bool on) {
  // Part 1 is the main button and any other value the arrow; each has its own flag and can be down
  // alone.
  bool& flag = part == 1 ? mainPressed_ : arrowPressed_;
  if (flag == on) return;
  flag = on;
  Invalidate(true);
  Update();
}

void PhxDropDownButtonGadget::GetDesiredSize(TSize& size) {
  PhxFlatButtonGadget::GetDesiredSize(size);
  size.cx += PictureSize(*arrow_).cx;
}

// Splits the button at the picture's width: with a 16-pixel picture x 15 belongs to the main part
// and x 16 to the arrow.
int PhxDropDownButtonGadget::PartAt(const TPoint& p) const { return p.x < PictureSize(picture_).cx ? 1 : 2; }

void PhxDropDownButtonGadget::Paint(TDC& dc) {
  PaintOffScreen(dc, Bounds.Width(), Bounds.Height(), [&](HDC m, int w, int h) {
    if (Enabled && !mainPressed_ && state_ == 1) PaintCheckerboard(m, w, h);
    else PaintBackground(m, *this, w, h);
    const SIZE main = PictureSize(picture_), arrow = PictureSize(*arrow_);
    // Each part shifts by its own press, while the checked state moves both.
    const int d1 = mainPressed_ || state_ == 1 ? 1 : 0;
    const int d2 = arrowPressed_ || state_ == 1 ? 1 : 0;
    const int mx = (w - main.cx - arrow.cx) / 2 + d1, my = (h - main.cy) / 2 + d1;
    // The arrow sits flush right and moves only down when pressed. At a width of 32 with a
    // 16-pixel picture and a 9-pixel arrow, the picture starts at 3 and the arrow at 23.
    const int ax = w - arrow.cx, ay = (h - arrow.cy) / 2 + d2;
    if (Enabled) {
      ImageList_Draw(picture_, 0, m, mx, my, ILD_NORMAL);
      ImageList_Draw(*arrow_, 0, m, ax, ay, ILD_NORMAL);
    } else {
      const bool maskOnly = (options_ & kForeignPicture) != 0;
      DrawDisabledPicture(m, mx, my, picture_, 0, maskOnly);
      DrawDisabledPicture(m, ax, ay, *arrow_, 0, maskOnly);
    }
    const bool chamfered = (options_ & kChamfered) != 0;
    // The two rectangles overlap by one column. In the example above the main part covers 0 to 22
    // and the arrow part begins at 22, so no gap shows between the frames.
    const RECT mainPart{0, 0, w - arrow.cx, h}, arrowPart{w - arrow.cx - 1, 0, w, h};
    if (mainPressed_ || state_ == 1) Frame(m, mainPart, true, chamfered);
    else if (hot_ && Enabled) Frame(m, mainPart, false, chamfered);
    if (arrowPressed_ || state_ == 1) Frame(m, arrowPart, true, chamfered);
    else if (hot_ && Enabled) Frame(m, arrowPart, false, chamfered);
  });
}

void PhxDropDownButtonGadget::LButtonDown(UINT modKeys, const TPoint& p) {
  // Goes straight to TGadget, since the flat button's method would set pressed_ for the whole
  // button instead of one part.
  TGadget::LButtonDown(modKeys, p);
  if (Enabled) SetPartPressed(PartAt(p), true);
}

void PhxDropDownButtonGadget::MouseMove(UINT modKeys, const TPoint& p) {
  PhxFlatButtonGadget::MouseMove(modKeys, p);
  if (!Window || Window->GetCapture() != this) return;
  const bool inside = PtIn(p);
  // While a part is down, moving across to the other part inside the button changes nothing;
  // leaving the button lifts both.
  if (mainPressed_ || arrowPressed_) {
    if (!inside) {
      SetPartPressed(1, false);
      SetPartPressed(2, false);
    }
  } else if (inside) {
    // On coming back the part now under the mouse goes down, so a press begun on the main part can
    // end on the arrow.
    SetPartPressed(PartAt(p), true);
  }
}

void PhxDropDownButtonGadget::LButtonUp(UINT modKeys, const TPoint& p) {
  TGadget::LButtonUp(modKeys, p);
  // The flat button's MouseMove may have set this flag. It is cleared without a repaint because
  // this class's Paint does not use it.
  pressed_ = false;
  if (mainPressed_) {
    SetPartPressed(1, false);
    if (Enabled) PostCommand(GetId());
  } else if (arrowPressed_) {
    SetPartPressed(2, false);
    // The arrow posts its own command, while the main part posts the gadget's id; at most one of
    // the two goes out per release.
    if (Enabled) PostCommand(arrowCommand_);
  }
}
