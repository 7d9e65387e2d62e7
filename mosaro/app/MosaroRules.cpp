/*
 * Gathers the decisions and arithmetic behind the program's windows: parsing names and message
 * texts, laying out the photo grid, zooming and scrolling the composition, dragging its frame and
 * choosing cursors. Most are plain functions of their arguments; lasting state sits in LayoutView
 * and PictureView, which the caller owns. Grid sizes flow from LayoutGeometryOf into the cell
 * rectangles and LayoutView's offsets. PictureView needs FitZoom first, because it stores the
 * client size that later zooming and scrolling use. For the frame, FramePartRects builds the
 * rectangles, HitFramePart turns a point into a part number, and that number drives both the edge
 * moves and the cursor slots.
 */
#include "mosaro/app/MosaroRules.h"

#include <algorithm>
#include <cstring>

#include "mosaro/app/MosaroIds.h"
#include "platform/Sjis.h"

namespace mosaro {

// Splits a turn such as "/90" off the end of a photo's path and returns it in quarter turns as
// (360 - degrees) / 90: 90 gives 3, 180 gives 2 and 270 gives 1. "C:\p\a.jpg/90" yields the path
// "C:\p\a.jpg" and 3.
int ParseRotationSuffix(const std::string& parameter, std::string& path) {
  size_t backslash = sjis::LastIndexOf(parameter.c_str(), '\\');
  size_t slash = sjis::LastIndexOf(parameter.c_str(), '/');
  // A slash before the last backslash belongs to a folder name, so the whole parameter is the
  // path.
  if (slash == std::string::npos || (backslash != std::string::npos && slash < backslash)) {
    path = parameter;
    return 0;
  }
  const std::string suffix = parameter.substr(slash);
  // A photo's name keeps the extension its format is found by: a last part with a dot is
  // the name, not a turn.
  if (suffix.find('.') != std::string::npos) {
    path = parameter;
    return 0;
  }
  // From here the last part is cut off even when it names no known turn; the result is then 0. The
  // comparisons look at the beginning of the suffix, so text after the number does not matter.
  path = parameter.substr(0, slash);
  if (suffix.compare(0, 3, "/90") == 0) return 3;
  if (suffix.compare(0, 4, "/180") == 0) return 2;
  if (suffix.compare(0, 4, "/270") == 0) return 1;
  return 0;
}

UINT HelpBoxType(UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  const bool plain = buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO;
  // Adds the exclamation icon only where no icon was asked for; boxes with Abort/Retry/Ignore or
  // Retry/Cancel buttons keep their type.
  return (type & MB_ICONMASK) == 0 && plain ? type | MB_ICONEXCLAMATION : type;
}

int IsBreakKeyDown(KeyStateReader read) {
  // A null reader means the real keyboard; passing one lets the rule run on given key states. The
  // 0x8000 bit below says the key is down at this moment.
  if (!read) read = [](int key) { return ::GetAsyncKeyState(key); };
  for (int key : {VK_LBUTTON, VK_ESCAPE, VK_RETURN})
    if (read(key) & 0x8000) return 1;
  return 0;
}

// Finds the 1-based filter entry that mentions the extension. Entries are "text|pattern" pairs, so
// half the bars passed gives the entry: in "A|*.jpg|B|*.bmp", "bmp" is met after three bars, and 3
// / 2 + 1 is 2. No match gives 1.
int SaveFilterIndexOf(const std::string& filter, const std::string& extension) {
  if (extension.empty()) return 1;
  int bars = 0;
  // Steps by whole characters, because the second byte of a Shift-JIS character can have the value
  // of '|' and would upset the count.
  for (const char* p = filter.c_str(); *p; p = sjis::Next(p)) {
    if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, p,
                       static_cast<int>(std::min(std::strlen(p), extension.size())), extension.c_str(),
                       static_cast<int>(extension.size())) == CSTR_EQUAL)
      return bars / 2 + 1;
    if (*p == '|') ++bars;
  }
  return 1;
}

std::string PhotoFailureMessage(const std::string& path, const std::string& failure) {
  const std::string text = path + "\n" + failure;
  // Cuts to at most 515 bytes without splitting a double-byte character.
  return text.substr(0, sjis::WholeCharsLength(text.c_str(), text.size(), 515));
}

bool SameAspect(long w1, long h1, long w2, long h2) {
  // Compares long side with long side by cross-multiplying, so orientation plays no part and no
  // rounding enters: 4000x3000 and 1200x1600 both give 4800000. The product needs long long, since
  // long has 32 bits on Windows.
  return static_cast<long long>(std::max(w1, h1)) * std::min(w2, h2) ==
         static_cast<long long>(std::min(w1, h1)) * std::max(w2, h2);
}

// A photo of the reference's proportions takes the reference's size, turned to its own
// orientation: with a reference of 4000x3000, a 1200x1600 photo becomes 3000x4000. Other
// proportions keep their own size.
SIZE RegisteredPhotoSize(SIZE ref, SIZE cur) {
  if (!SameAspect(ref.cx, ref.cy, cur.cx, cur.cy)) return cur;
  long lo = std::min(ref.cx, ref.cy), hi = std::max(ref.cx, ref.cy);
  return cur.cx < cur.cy ? SIZE{lo, hi} : SIZE{hi, lo};
}

std::string ProfilePathFor(const std::string& programPath) {
  size_t cut = sjis::LastIndexOf(programPath.c_str(), '\\');
  const char* doc = "DOC\\";
  if (cut == std::string::npos) {
    cut = sjis::LastIndexOf(programPath.c_str(), '/');
    doc = "DOC/";
  }
  // With no separator there is no folder to put DOC in; the empty result is what makes
  // MosaroProfile work without a file.
  if (cut == std::string::npos) return std::string();
  std::string name = programPath.substr(cut + 1);
  // A plain byte search is enough here, as '.' cannot be the second byte of a Shift-JIS character.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return programPath.substr(0, cut + 1) + doc + name + ".ini";
}

int AutoAnswer(char letter, UINT boxType) {
  const UINT kind = boxType & 0xF;
  if (letter == 'Y') {
    // Indexed by the button type, from MB_OK (0) to MB_RETRYCANCEL (5), so the order of both
    // tables is fixed by those Windows values.
    static const int yes[6] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    return kind < 6 ? yes[kind] : IDOK;
  }
  if (letter == 'N') {
    static const int no[6] = {IDOK, IDCANCEL, 0, IDNO, IDNO, IDCANCEL};
    return kind < 6 ? no[kind] : IDOK;
  }
  return IDOK;
}

// Returns 1 for text without the "@@" prefix, 2 for "@@H" and 0 otherwise. "@@Y" on a Yes/No box
// sets the answer to IDYES, while "@@@" leaves it untouched, so the caller must give it a value
// beforehand.
int ParseMessagePrefix(const char* text, UINT boxType, int* answer) {
  if (!text || std::strlen(text) < 3 || text[0] != '@' || text[1] != '@') return 1;
  if (text[2] == '@') return 0;
  if (text[2] == 'H') return 2;
  if (answer) *answer = AutoAnswer(text[2], boxType);
  return 0;
}

std::string FormatMessageText(const std::string& format, const std::string& a1, const std::string& a2) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(format[i]);
    if (sjis::IsLeadByte(c) && i + 1 < format.size()) {
      out += format.substr(i, 2);
      ++i;
    } else if (c == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      // The first "%s" takes a1, the second a2 and later ones nothing. Inserted text is not
      // scanned again, so a "%s" inside a file name stays as it is.
      out += used == 0 ? a1 : used == 1 ? a2 : std::string();
      ++used;
      ++i;
    } else if (c == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Puts "$" in place of the extension's first character: "a.jpg" gives "a.$pg", and a name without
// an extension gives "a.$".
std::string BackupNameFor(const std::string& target) {
  const std::string ext = sjis::ExtensionOf(target);
  const std::string stem = target.substr(0, target.size() - ext.size());
  std::string backup;
  if (ext.size() < 2) {
    backup = stem + ".$";
  } else {
    // The first character after the dot, a double-byte one whole.
    size_t first = sjis::IsLeadByte(static_cast<unsigned char>(ext[1])) && ext.size() > 2 ? 2 : 1;
    backup = stem + ".$" + ext.substr(1 + first);
  }
  // The backup must not be the target itself, and file names ignore case. For the target "a.$pg" a
  // further "$" goes in after the dot, giving "a.$$pg"; the name grows each time, so the loop
  // ends.
  while (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, backup.c_str(), -1, target.c_str(), -1) ==
         CSTR_EQUAL)
    backup.insert(stem.size() + 1, "$");
  return backup;
}

// Derives the cell and gap sizes from the zoom in whole pixels. A zoom of 46656 gives cells of
// 80x60 with gaps of 6 and 4; the long long keeps the product from overflowing at large zooms.
LayoutGeometry LayoutGeometryOf(int zoom) {
  LayoutGeometry g;
  g.cellW = static_cast<int>(static_cast<long long>(zoom) * 80 / 46656);
  g.cellH = g.cellW * 3 / 4;
  g.gapX = g.cellW / 40 * 2 + 2;
  g.gapY = g.cellH / 40 * 2 + 2;
  return g;
}

// Cells are numbered row by row, 17 to a row, with a gap before the first. At 80x60, cell 18 is
// row 1, column 1 and starts at 80 + 2 * 6 = 92 across and 60 + 2 * 4 = 68 down.
RECT LayoutCellRect(const LayoutGeometry& g, int cell) {
  const int r = cell / 17, c = cell % 17;
  const int left = c * g.cellW + (c + 1) * g.gapX, top = r * g.cellH + (r + 1) * g.gapY;
  return RECT{left, top, left + g.cellW, top + g.cellH};
}

SIZE LayoutExtent(const LayoutGeometry& g, int columns, int rows) {
  return SIZE{columns * g.cellW + (columns + 1) * g.gapX, rows * g.cellH + (rows + 1) * g.gapY};
}

namespace {

// Per axis: centred when the grid is smaller than the window, else no gap at either edge.
long ClampOffset(long offset, long window, long total) {
  if (total < window) return (window - total) / 2;
  if (offset > 0) offset = 0;
  if (total + offset < window) offset = window - total;
  return offset;
}

}  // namespace

void LayoutView::Centre(SIZE window) {
  const SIZE t = LayoutExtent(LayoutGeometryOf(zoom), 17, 17);
  offset = POINT{(window.cx - t.cx) / 2, (window.cy - t.cy) / 2};
}

void LayoutView::ZoomIn(SIZE window) {
  if (!CanZoomIn()) return;
  zoom = zoom * 3 / 2;
  // Scales the distance from the window's centre, so the grid point shown there stays put. In a
  // window 800 wide, an offset of -100 becomes 400 - 500 * 3 / 2 = -350.
  offset.x = window.cx / 2 + (offset.x - window.cx / 2) * 3 / 2;
  offset.y = window.cy / 2 + (offset.y - window.cy / 2) * 3 / 2;
}

void LayoutView::ZoomOut(SIZE window) {
  if (!CanZoomOut()) return;
  zoom = zoom * 2 / 3;
  offset.x = window.cx / 2 + (offset.x - window.cx / 2) * 2 / 3;
  offset.y = window.cy / 2 + (offset.y - window.cy / 2) * 2 / 3;
  // Shrinking can pull the grid's edge into the window: at a width of 800, an offset of 0 becomes
  // 134. Clamp measures the grid at the new zoom, so it has to come last.
  Clamp(window);
}

void LayoutView::Clamp(SIZE window) {
  const SIZE t = LayoutExtent(LayoutGeometryOf(zoom), 17, 17);
  offset.x = ClampOffset(offset.x, window.cx, t.cx);
  offset.y = ClampOffset(offset.y, window.cy, t.cy);
}

// Chooses the zoom at which the block of cells from left, top to right, bottom, both ends
// included, fills the window without exceeding it, as far as the zoom limits allow.
void LayoutView::Fit(SIZE window, int left, int top, int right, int bottom) {
  const int columns = right - left + 1, rows = bottom - top + 1;
  bool shrunk = false;
  for (;;) {
    const SIZE e = LayoutExtent(LayoutGeometryOf(zoom), columns, rows);
    if (e.cx > window.cx || e.cy > window.cy) {
      shrunk = true;
      if (!CanZoomOut()) break;
      // Once a step down was needed, shrunk forbids stepping up again; otherwise rounding in the
      // cell sizes could make the loop swing between two zooms.
      ZoomOut(window);
    } else if (!shrunk && e.cx * 3 / 2 < window.cx && e.cy * 3 / 2 < window.cy && CanZoomIn()) {
      ZoomIn(window);
    } else {
      break;
    }
  }
  const LayoutGeometry g = LayoutGeometryOf(zoom);
  const SIZE e = LayoutExtent(g, columns, rows);
  // The extent of the columns and rows before the block is also where its first cell starts, so
  // subtracting it brings the block, not the whole grid, into the window. This replaces the
  // offsets left by the zoom steps.
  const SIZE p = LayoutExtent(g, left, top);
  offset = POINT{(window.cx - e.cx) / 2 - p.cx, (window.cy - e.cy) / 2 - p.cy};
}

namespace {

// Rounds down for negative values too, where plain division rounds towards zero: -1 by 16 gives
// -1, not 0. The divisor must be positive.
long FloorDiv(long v, long d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

// Rounds towards zero to a multiple of 16, so 40 gives 32 and -40 gives -32.
long AlignDown16(long v) { return v / 16 * 16; }

}  // namespace

void PictureView::FitZoom(const RECT& extent, SIZE clientSize) {
  client = clientSize;
  // A minimised window can have an empty client area; zoom and canvas then stay as they were, and
  // the divisions below are avoided.
  if (client.cx <= 0 || client.cy <= 0) return;
  const long w = extent.right - extent.left + 64, h = extent.bottom - extent.top + 64;
  // Rounds the needed reduction up to a power of two, at most 16. An extent of 2000x1500 in a
  // client of 800x600 gives max(2064 / 800, 1564 / 600) + 1 = 3, so the zoom is 4.
  const long n = std::max(w / client.cx, h / client.cy) + 1;
  zoom = n <= 1 ? 1 : n <= 2 ? 2 : n <= 4 ? 4 : n <= 8 ? 8 : 16;
  SetCanvas(extent);
}

// The canvas is measured in window pixels, that is, composition units divided by zoom, with a
// margin around the extent. At zoom 4, an extent from -1000 to 1000 gives -272 to 272. Each change
// of zoom has to come through here, and it centres the view again.
void PictureView::SetCanvas(const RECT& extent) {
  canvas.left = AlignDown16(extent.left / zoom - 32);
  canvas.top = AlignDown16(extent.top / zoom - 32);
  canvas.right = AlignDown16(extent.right / zoom + 32);
  canvas.bottom = AlignDown16(extent.bottom / zoom + 32);
  Centre();
}

void PictureView::ZoomIn(const RECT& extent) {
  if (!CanZoomIn()) return;
  // zoom is a divisor, so halving it enlarges the picture.
  zoom /= 2;
  SetCanvas(extent);
}

void PictureView::ZoomOut(const RECT& extent) {
  if (!CanZoomOut()) return;
  zoom *= 2;
  SetCanvas(extent);
}

void PictureView::Centre() {
  scroll.x = (client.cx - (canvas.right - canvas.left)) / 2;
  scroll.y = (client.cy - (canvas.bottom - canvas.top)) / 2;
}

bool PictureView::Scrollable() const {
  return canvas.right - canvas.left > client.cx || canvas.bottom - canvas.top > client.cy;
}

void PictureView::ScrollTo(POINT offsets) {
  const long cw = canvas.right - canvas.left, ch = canvas.bottom - canvas.top;
  // A canvas that fits is centred whatever was asked for. A larger one may move only until its
  // edge meets the window's: 1000 in a client of 800 allows -200 to 0.
  scroll.x = cw <= client.cx ? (client.cx - cw) / 2 : std::clamp<long>(offsets.x, client.cx - cw, 0);
  scroll.y = ch <= client.cy ? (client.cy - ch) / 2 : std::clamp<long>(offsets.y, client.cy - ch, 0);
}

// Gives the name the first extension of a filter pattern, in lower case: "a.bmp" with
// "*.JPG;*.JPEG" becomes "a.jpg". A pattern with a wildcard in the extension, such as "*.*",
// leaves the name alone.
std::string WithPatternExtension(const std::string& name, const std::string& pattern) {
  std::string ext = pattern.substr(0, pattern.find(';'));
  if (ext.rfind("*.", 0) != 0) return name;
  ext = ext.substr(2);
  if (name.empty() || ext.empty() || ext.find_first_of("*?") != std::string::npos) return name;
  CharLowerBuffA(&ext[0], static_cast<DWORD>(ext.size()));
  const char* dot = sjis::ExtensionDot(name.c_str());
  const size_t keep = dot ? static_cast<size_t>(dot - name.c_str()) : name.size();
  return name.substr(0, keep) + "." + ext;
}

int ScrollBarPosition(int request, int thumb, int position, long size, long page) {
  const long line = std::max(1L, page / 6);
  long next = position;
  switch (request) {
    case SB_LINEUP: next -= line; break;
    case SB_LINEDOWN: next += line; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = size; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: next = thumb; break;
    default: break;
  }
  // Requests may overshoot and are cut here: with a size of 1000 and a page of 600, a line down
  // from 350 asks for 450 and gets 400. The inner max keeps the range valid when the page exceeds
  // the size.
  return static_cast<int>(std::clamp(next, 0L, std::max(0L, size - page)));
}

POINT PictureView::WindowToComposition(POINT window) const {
  return POINT{(window.x - scroll.x + canvas.left) * zoom, (window.y - scroll.y + canvas.top) * zoom};
}

POINT PictureView::CompositionToWindow(POINT composition) const {
  // The inverse of WindowToComposition. Rounding down puts composition -4 to -1 on one pixel at
  // zoom 4; rounding towards zero would crowd values on both sides of 0 onto the same pixel.
  return POINT{FloorDiv(composition.x, zoom) - canvas.left + scroll.x,
               FloorDiv(composition.y, zoom) - canvas.top + scroll.y};
}

RECT PictureView::VisibleComposition() const {
  const POINT a = WindowToComposition(POINT{0, 0});
  const POINT b = WindowToComposition(POINT{client.cx, client.cy});
  return RECT{a.x, a.y, b.x, b.y};
}

void FramePartRects(const RECT& w, POINT origin, const RECT& visible, RECT parts[kFrameParts]) {
  const long mx = (w.left + w.right) / 2, my = (w.top + w.bottom) / 2;
  // The order is fixed: the index is the part number that HitFramePart returns and EdgesOf reads.
  const POINT handles[8] = {{w.left, w.top},     {w.left, my},      {w.left, w.bottom}, {mx, w.bottom},
                            {w.right, w.bottom}, {w.right, my},     {w.right, w.top},   {mx, w.top}};
  for (int i = 0; i < 8; ++i) parts[i] = RECT{handles[i].x - 9, handles[i].y - 9, handles[i].x + 9, handles[i].y + 9};
  parts[kFrameBorder] = RECT{w.left - 6, w.top - 6, w.right + 6, w.bottom + 6};
  parts[kFrameInside] = w;
  const POINT corners[4] = {{w.left - 7, w.top - 7}, {w.left - 7, w.bottom + 7}, {w.right + 7, w.bottom + 7},
                            {w.right + 7, w.top - 7}};
  for (int i = 0; i < 4; ++i)
    parts[kRotateTopLeft + i] = RECT{corners[i].x - 10, corners[i].y - 10, corners[i].x + 10, corners[i].y + 10};
  parts[kAxisHorizontal] = RECT{visible.left - 6, origin.y - 6, visible.right + 6, origin.y + 6};
  parts[kAxisVertical] = RECT{origin.x - 6, visible.top - 6, origin.x + 6, visible.bottom + 6};
}

int HitFramePart(const RECT parts[kFrameParts], const RECT& w, POINT p) {
  for (int i = 0; i < kFrameParts; ++i) {
    if (i == kFrameInside) continue;
    if (!PtInRect(&parts[i], p)) continue;
    // The border's rectangle covers the inside as well, so a point within the frame itself does
    // not count as border. The handles overlap the border and come earlier in the array, so they
    // win.
    if (i == kFrameBorder && PtInRect(&w, p)) continue;
    return i;
  }
  return kPartNone;
}

namespace {

struct HandleEdges {
  bool left, top, right, bottom;
};

HandleEdges EdgesOf(int part) {
  switch (part) {
    case kHandleTopLeft: return {true, true, false, false};
    case kHandleLeft: return {true, false, false, false};
    case kHandleBottomLeft: return {true, false, false, true};
    case kHandleBottom: return {false, false, false, true};
    case kHandleBottomRight: return {false, false, true, true};
    case kHandleRight: return {false, false, true, false};
    case kHandleTopRight: return {false, true, true, false};
    case kHandleTop: return {false, true, false, false};
  }
  return {false, false, false, false};
}

}  // namespace

// Moves the edges that belong to the handle, keeping the frame at least 6 wide and high and within
// 6000 of the origin. With the right edge at 100, dragging the left one to 98 stops at 94. A part
// that is no handle changes nothing.
RECT MoveFrameHandle(RECT frame, int part, POINT n) {
  const HandleEdges e = EdgesOf(part);
  if (e.left) frame.left = std::max(-6000L, std::min(n.x, frame.right - 6));
  if (e.right) frame.right = std::min(6000L, std::max(n.x, frame.left + 6));
  if (e.top) frame.top = std::max(-6000L, std::min(n.y, frame.bottom - 6));
  if (e.bottom) frame.bottom = std::min(6000L, std::max(n.y, frame.top + 6));
  return frame;
}

// Gives the distance from the grabbed point to the handle's edges. Added to the pointer's
// position, it keeps an edge from jumping when the handle is caught off its centre.
POINT HandleGrabOffset(const RECT& frame, int part, POINT p) {
  const HandleEdges e = EdgesOf(part);
  POINT d = {0, 0};
  if (e.left) d.x = frame.left - p.x;
  if (e.right) d.x = frame.right - p.x;
  if (e.top) d.y = frame.top - p.y;
  if (e.bottom) d.y = frame.bottom - p.y;
  return d;
}

SIZE FitToLongSide(long w, long h, int longSide) {
  // Returns sizes without a usable proportion unchanged, which also rules out dividing by zero
  // below. Otherwise 4000x3000 with a long side of 1600 gives 1600x1200, and the short side never
  // drops below 1.
  if (w < 0 || h < 0 || (w == 0 && h == 0)) return SIZE{w, h};
  const double l = longSide;
  if (w < h) return SIZE{std::max(1L, static_cast<long>(l * w / h)), longSide};
  return SIZE{longSide, std::max(1L, static_cast<long>(l * h / w))};
}

// Moves one edge inwards at a time, the one with the most uncovered samples, until no sample on
// the four edges is uncovered. Measuring again after each step lets one edge's move relieve its
// neighbours. If a side shrinks to 2 or less first, the result is an empty rectangle.
RECT ShrinkIntoCovered(RECT r, const std::function<bool(int x, int y)>& covered) {
  // Samples along each edge, the corners included (the output's pixels reach the right and
  // bottom edges themselves); the edges move in by a small part of the side.
  const int kSamples = 48;
  auto uncovered = [&](int edge) {
    const long w = r.right - r.left, h = r.bottom - r.top;
    int n = 0;
    for (int i = 0; i <= kSamples; ++i) {
      const int x = static_cast<int>(r.left + w * i / kSamples);
      const int y = static_cast<int>(r.top + h * i / kSamples);
      switch (edge) {
        case 0: n += !covered(static_cast<int>(r.left), y); break;
        case 1: n += !covered(x, static_cast<int>(r.top)); break;
        case 2: n += !covered(static_cast<int>(r.right), y); break;
        default: n += !covered(x, static_cast<int>(r.bottom)); break;
      }
    }
    return n;
  };
  while (r.right - r.left > 2 && r.bottom - r.top > 2) {
    int worst = -1, most = 0;
    for (int edge = 0; edge < 4; ++edge) {
      const int n = uncovered(edge);
      if (n > most) most = n, worst = edge;
    }
    if (worst < 0) return r;
    // The step is 1/128 of the current side, so 10 for a side of 1280, and at least 1 so that the
    // loop always advances.
    const long stepX = std::max(1L, (r.right - r.left) / 128), stepY = std::max(1L, (r.bottom - r.top) / 128);
    switch (worst) {
      case 0: r.left += stepX; break;
      case 1: r.top += stepY; break;
      case 2: r.right -= stepX; break;
      default: r.bottom -= stepY; break;
    }
  }
  return RECT{0, 0, 0, 0};
}

// Proposes the frame's size plus a seventh, with the long side held between 1 and 1600: 1400x700
// gives 1600. An all-zero frame counts as 32x32 and gives 32 + 4 = 36.
int RecommendedLongSide(const RECT& frame) {
  RECT f = frame;
  if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) f = RECT{-16, -16, 16, 16};
  const long fw = f.right - f.left, fh = f.bottom - f.top;
  const long ow = std::clamp(fw + fw / 7, 1L, 32766L);
  const long oh = fw > 0 ? static_cast<long>(ow * (static_cast<double>(fh) / fw)) : 1;
  auto held = [](long v) { return v < 2 ? 1L : std::min(v, 1600L); };
  return static_cast<int>(std::max(held(ow), held(oh)));
}

// Splits a position into four bars in base n, which must be at least 1. Once a higher bar has
// moved, the lower ones run from 1 to n instead of returning to 0: with n = 10, position 9 gives
// 0, 0, 0, 9, position 10 gives 0, 0, 1, 1 and position 20 gives 0, 0, 2, 1.
void OdometerBars(int position, int n, int bars[4]) {
  int p = position;
  for (int i = 0, unit = n * n * n; i < 3; ++i, unit /= n) {
    const int d = p / unit;
    bars[i] = d;
    // Adding unit / n is what starts the next bar at 1.
    if (d > 0) p = p + unit / n - unit * d;
  }
  bars[3] = p;
}

int CursorResourceOfSlot(int slot) {
  // The index is the slot number that FramePartHoverSlot and FramePartDragSlot return, so an entry
  // cannot move without changing them. Slots 0 and 1 have no resource of their own, and numbers
  // outside the table also give 0.
  static const int kResources[kCursorSlots] = {
      0, 0, IDC_CURSOR_OPEN_HAND, IDC_CURSOR_MOVE, IDC_CURSOR_MOVE_FRAME, IDC_CURSOR_SIZE_WE, IDC_CURSOR_SIZE_NS,
      IDC_CURSOR_SIZE_DOWN, IDC_CURSOR_SIZE_UP, IDC_CURSOR_SIZE_WE, IDC_CURSOR_SIZE_NS, IDC_CURSOR_ROTATE,
      IDC_CURSOR_CLOSED_HAND, IDC_CURSOR_HOLD_PICTURE, IDC_CURSOR_HOLD_FRAME, IDC_CURSOR_HOLD_CROSS,
      IDC_CURSOR_HOLD_CROSS, IDC_CURSOR_CLOSED_HAND, IDC_CURSOR_CLOSED_HAND, IDC_CURSOR_CLOSED_HAND,
      IDC_CURSOR_CLOSED_HAND, IDC_CURSOR_CLOSED_HAND};
  return slot > 0 && slot < kCursorSlots ? kResources[slot] : 0;
}

int FramePartHoverSlot(int part) {
  switch (part) {
    case kHandleTopLeft: case kHandleBottomRight: return 7;
    case kHandleBottomLeft: case kHandleTopRight: return 8;
    case kHandleLeft: case kHandleRight: case kAxisVertical: return 5;
    case kHandleBottom: case kHandleTop: case kAxisHorizontal: return 6;
    case kFrameBorder: return 3;
    case kRotateTopLeft: case kRotateBottomLeft: case kRotateBottomRight: case kRotateTopRight: return 11;
    default: return 1;
  }
}

int FramePartDragSlot(int part) {
  if (part == kFrameBorder) return 14;
  if (part == kAxisHorizontal || part == kAxisVertical) return 15;
  // The border and the axes have to be handled before this range test, which would otherwise give
  // them the closed hand; it is meant for the handles and the rotation corners.
  if (part >= kHandleTopLeft && part < kFrameParts && part != kFrameInside) return 12;
  return 1;
}

}  // namespace mosaro
