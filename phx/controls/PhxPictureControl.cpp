/*
 * Paints pictures, wrapped text and colour swatches in dialog controls. Text passes from
 * DrawTextLines through SplitTextColumns to FitChars, which measures with the font selected in the
 * device context, so the font must be selected first. TStaticIcon shows either a caller's picture
 * or one it read itself, and borrowed_ decides whether FreeOwned releases it. TColorButton draws a
 * face and then the colour over it, in that order, and takes a new colour from SetColour or the
 * colour dialog.
 */
#include "phx/controls/PhxPictureControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "phx/imaging/DrawShapes.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "slidefiles/SlideSettings.h"
#include "albumbase/PhxSjis.h"
#include "platform/Scoped.h"

namespace {

constexpr int kPreviewSize = 96;
// DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX makes an ampersand show as itself
// instead of underlining the next letter.
constexpr UINT kLineFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP |
                             DT_EXTERNALLEADING | DT_NOPREFIX;  // 2853

int Width(HDC dc, const char* text, int length) {
  SIZE s{};
  ::GetTextExtentPoint32A(dc, text, length, &s);
  return s.cx;
}

}  // namespace

// ---- text functions ----------------------------------------------------------------

int FitChars(HDC dc, const char* text, int width) {
  // Answers a length in bytes that ends between characters, never inside a two-byte one. The whole
  // beginning is measured each time: if it is 10, 20 and 30 pixels wide after one, two and three
  // characters, a width of 25 gives the first two. A width below zero gives 0.
  int fit = 0;
  for (const char* p = text; *p;) {
    const char* next = sjis::Next(p);
    if (Width(dc, text, (int)(next - text)) > width) break;
    fit = (int)(next - text);
    p = next;
  }
  return fit;
}

// Answers true when the text was cut, and leaves text that fits as it is.
bool FitTextWidth(HDC dc, std::string& text, int width, const char* ending) {
  if (Width(dc, text.c_str(), (int)text.size()) <= width) return false;
  if (ending && *ending) {
    // The ending's width comes off first: 100 pixels with an ending of 18 leave 82 for the text.
    // If the ending alone is too wide, no text is kept and the ending stands by itself.
    const int room = width - Width(dc, ending, (int)std::strlen(ending));
    text = text.substr(0, FitChars(dc, text.c_str(), room)) + ending;
  } else {
    text.resize(FitChars(dc, text.c_str(), width));
  }
  return true;
}

int SplitTextColumns(HDC dc, const char* text, int width, int* lengths, int count) {
  int pieces = 0;
  const char* p = text;
  while (pieces < count) {
    if (!*p) {
      // A zero length marks the end when the text runs out early. When all count pieces are used
      // no such mark is written, so the return value is what tells the number of pieces.
      lengths[pieces] = 0;
      break;
    }
    int n = FitChars(dc, p, width);
    if (n == 0) n = (int)(sjis::Next(p) - p);  // a piece always moves on
    lengths[pieces++] = n;
    p += n;
  }
  return pieces;
}

void DrawTextLines(HDC dc, const RECT& rect, const char* text, int lineHeight, bool centreVertically) {
  const int height = rect.bottom - rect.top;
  int lines = lineHeight > 0 ? height / lineHeight : 1;
  // At least one line is drawn even in a box lower than the line height, which also keeps the
  // division below from dividing by zero.
  lines = std::max(1, std::min(lines, 80));
  std::vector<int> lengths(lines + 1, 0);
  const int pieces = SplitTextColumns(dc, text, rect.right - rect.left, lengths.data(), lines);
  if (pieces <= 0) return;
  // The lines share the height: 50 pixels with a line height of 16 give three lines of 16. Two
  // pieces centred in that box start (50 - 32) / 2 = 9 pixels down.
  const int step = height / lines;
  RECT box{rect.left, rect.top, rect.right, rect.top + step};
  if (centreVertically) ::OffsetRect(&box, 0, (height - pieces * step) / 2);
  const char* p = text;
  for (int i = 0; i < pieces - 1; ++i) {
    ::DrawTextA(dc, p, lengths[i], &box, kLineFormat);
    p += lengths[i];
    ::OffsetRect(&box, 0, step);
  }
  // The last line takes all the text that is left, not just its measured piece, so text that goes
  // on past the last line is too wide and gets the three dots.
  std::string last = p;
  if (last.size() > 252) last.resize(sjis::CharStart(p, 252));
  FitTextWidth(dc, last, rect.right - rect.left, "...");
  ::DrawTextA(dc, last.c_str(), (int)last.size(), &box, kLineFormat);
}

// ---- TStaticIcon -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TStaticIcon, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

TStaticIcon::TStaticIcon(TWindow* parent, int resourceId, ImageRecord* picture)
    : TStatic(parent, resourceId), image_(picture) {}

// A file that cannot be read makes this constructor throw, while LoadFile turns the same failure
// into an empty control.
TStaticIcon::TStaticIcon(TWindow* parent, int resourceId, XTDList& formats, const char* path)
    : TStatic(parent, resourceId), image_(ReadPreview(formats, path)), borrowed_(false) {}

TStaticIcon::~TStaticIcon() { FreeOwned(); }

ImageRecord* TStaticIcon::ReadPreview(XTDList& formats, const char* path) {
  // The braces zero the record, so the handler below has defined fields to free even when reading
  // fails at the start. On success the caller owns the record.
  auto* image = new ImageRecord{};
  try {
    ReadImageFitted(formats, path, *image, kPreviewSize, kPreviewSize);
  } catch (...) {
    FreeImage(*image);
    delete image;
    throw;
  }
  return image;
}

void TStaticIcon::FreeOwned() {
  if (image_ && !borrowed_) {
    FreeImage(*image_);
    delete image_;
  }
  // Null and borrowed is the resting state: a second call, or the destructor after it, then has
  // nothing to free.
  image_ = nullptr;
  borrowed_ = true;
}

// The parent erases around the picture, so a patterned dialog background shows there.
void TStaticIcon::Repaint() {
  if (!GetHandle()) return;
  HWND parent = ::GetParent(GetHandle());
  // The window rectangle is in screen coordinates and is mapped into the parent's as two points,
  // because it is the parent that gets invalidated.
  RECT r = GetWindowRect();
  ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
  ::InvalidateRect(parent, &r, TRUE);
}

// The caller keeps ownership, so the picture must live as long as it is shown here.
void TStaticIcon::SetImage(ImageRecord* picture) {
  FreeOwned();
  image_ = picture;
  borrowed_ = true;
  Repaint();
}

void TStaticIcon::LoadFile(XTDList& formats, const char* path) {
  FreeOwned();
  try {
    image_ = ReadPreview(formats, path);
    borrowed_ = false;
  } catch (...) {
    // FreeOwned has already set borrowed_, so after a failed read the control is simply empty and
    // the old picture is gone.
    image_ = nullptr;
  }
  Repaint();
}

void TStaticIcon::SetPalette(HPALETTE palette, bool repaint) {
  if (palette == palette_) return;
  palette_ = palette;
  if (repaint) Repaint();
}

void TStaticIcon::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  // With nothing to show, BeginPaint and EndPaint still run; without them the area would stay
  // invalid and WM_PAINT would keep coming.
  if (image_ && image_->width > 0 && image_->height > 0) {
    const RECT client = GetClientRect();
    const RECT target = FitImageRect(*image_, client);
    // The palette is selected and realized before the drawing that uses it, and the old one is put
    // back before the device context is released.
    HPALETTE old = palette_ ? ::SelectPalette(dc, palette_, FALSE) : nullptr;
    if (palette_) ::RealizePalette(dc);
    DrawImage(dc, target, *image_);
    if (old) ::SelectPalette(dc, old, FALSE);
  }
  ::EndPaint(GetHandle(), &ps);
}

// ---- TStaticText -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TStaticText, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

void TStaticText::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return;
  // The exception is caught inside the painting, so EndPaint is reached whatever happens.
  try {
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    // Transparent mode leaves the background visible between the letters. The metrics are read
    // after the font is selected, because their height sets the line count.
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    DrawTextLines(dc, GetClientRect(), GetWindowText().c_str(), tm.tmHeight, false);
    ::SetBkMode(dc, mode);
    if (old) ::SelectObject(dc, old);
  } catch (...) {
    // A control that cannot draw its text stays blank.
  }
  ::EndPaint(GetHandle(), &ps);
}

// ---- TColorButton ------------------------------------------------------------------

TColorButton::TColorButton(TWindow* parent, int resourceId, COLORREF colour, COLORREF* customColours)
    : TButton(parent, resourceId),
      colour_(colour),
      customColours_(customColours
                         ? customColours
                         : reinterpret_cast<COLORREF*>(GetDefaultSlideSettings().customColors)) {}

void TColorButton::SetColour(COLORREF colour) {
  if (colour == colour_) return;
  colour_ = colour;
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

bool TColorButton::ChooseColor() {
  // The dialog works on a copy of the 16 custom colours, so customColours_ must point to at least
  // that many.
  COLORREF custom[16];
  std::memcpy(custom, customColours_, sizeof custom);
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = GetParentH();
  choose.rgbResult = colour_;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT;
  const bool ok = ::ChooseColorA(&choose) != FALSE;
  if (ok) SetColour(choose.rgbResult);
  // Copied back after a cancel too: custom colours the user defined are kept even when no colour
  // was chosen.
  std::memcpy(customColours_, custom, sizeof custom);
  return ok;
}

void TColorButton::CopyCustomColors(COLORREF* to) const {
  // The target needs room for 16 colours. The same array is skipped, since memcpy must not be
  // given overlapping memory.
  if (to && to != customColours_) std::memcpy(to, customColours_, 16 * sizeof(COLORREF));
}

void TColorButton::DrawButtonFace(HDC dc, const RECT& rect, bool pressed) {
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT r = rect;
  // Draws a ring one pixel wide and shrinks r, so the next call lands just inside it. The vertical
  // loop runs last and settles the corners: top right gets bottomRight, bottom left gets topLeft.
  auto ring = [&](COLORREF topLeft, COLORREF bottomRight) {
    const int right = r.right - 1, bottom = r.bottom - 1;
    for (int x = r.left; x <= right; ++x) {
      ::SetPixelV(dc, x, r.top, topLeft);
      ::SetPixelV(dc, x, bottom, bottomRight);
    }
    for (int y = r.top; y <= bottom; ++y) {
      ::SetPixelV(dc, r.left, y, topLeft);
      ::SetPixelV(dc, right, y, bottomRight);
    }
    ::InflateRect(&r, -1, -1);
  };
  const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  // A raised face is light at the top left and dark at the bottom right; a pressed one has the
  // dark colours on all four sides.
  ring(pressed ? dark : ::GetSysColor(COLOR_BTNHIGHLIGHT), dark);
  ring(pressed ? shadow : ::GetSysColor(COLOR_3DLIGHT), shadow);
}

bool TColorButton::IsDefaultButton() const {
  const HWND dialog = GetParentH();
  // The answer holds the default button's id in its low word, valid only when the high word is
  // DC_HASDEFID. Without a dialog the 0 fails that test.
  const LRESULT def = dialog ? ::SendMessageA(dialog, DM_GETDEFID, 0, 0) : 0;
  return HIWORD(def) == DC_HASDEFID && LOWORD(def) == GetId();
}

void TColorButton::DrawFace(const DRAWITEMSTRUCT& dis, bool pressed) {
  RECT face = dis.rcItem;
  if (frame_) {
    ::FrameRect(dis.hDC, &face, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::InflateRect(&face, -1, -1);
  }
  DrawButtonFace(dis.hDC, face, pressed);
}

void TColorButton::DrawColour(const DRAWITEMSTRUCT& dis) {
  RECT inner = dis.rcItem;
  ::InflateRect(&inner, -3, -3);
  // The inset of 3 is the black frame plus the two rings, so the colour never covers them. Without
  // the frame a pixel of plain face shows around it.
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour_));
  ::FillRect(dis.hDC, &inner, brush.Get());
  if (dis.itemState & ODS_FOCUS) ::DrawFocusRect(dis.hDC, &inner);
}

// The dialog's default push button wears the black frame around its face: the flag follows
// the dialog's default at every whole drawing, and the pressed face keeps it. A whole
// drawing while the button is held down draws it sunken.
void TColorButton::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  frame_ = IsDefaultButton();
  DrawFace(dis, (dis.itemState & ODS_SELECTED) != 0);
  DrawColour(dis);
}

void TColorButton::ODASelect(DRAWITEMSTRUCT& dis) {
  DrawFace(dis, (dis.itemState & ODS_SELECTED) != 0);
  // DrawFace fills the whole face, so the colour has to be drawn again after it.
  DrawColour(dis);
}

void TColorButton::ODAFocus(DRAWITEMSTRUCT& dis) {
  // DrawFocusRect inverts pixels, so a second call on the same rectangle removes it and one method
  // serves gaining and losing the focus. The inset must therefore match the one in DrawColour.
  RECT inner = dis.rcItem;
  ::InflateRect(&inner, -3, -3);
  ::DrawFocusRect(dis.hDC, &inner);
}
