// The composition program's small rules that need no window: the photo parameters of the
// command line, aspect ratios and registered sizes, the profile's path, the message kinds
// that the engine's texts carry, and the name a replaced output file is kept under.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/Sjis.h"

namespace mosaro {

// A command-line parameter "path/90", "path/180" or "path/270" split into the path and
// the rotation code (0 none, 1 "/270", 2 "/180", 3 "/90"; 1 and 3 swap width and height).
// Only a "/" after the last "\" can start a suffix, and only when what follows it holds
// no dot, so a path written with "/" separators keeps its folders and its name.
int ParseRotationSuffix(const std::string& parameter, std::string& path);

// The 1-based entry of a "text|pattern|..." filter to preselect for an extension: the entry
// whose text or pattern first contains it (letter case ignored, double-byte characters
// whole); 1 when none does.
int SaveFilterIndexOf(const std::string& filter, const std::string& extension);

// The box type of a message with a Help button: the exclamation icon added when the type
// has no icon and its buttons are OK, OK/Cancel, Yes/No/Cancel or Yes/No.
UINT HelpBoxType(UINT type);

// Whether the user asks a running step to break off: the left button, Esc or Enter held
// down now (a press already let go, here or in another program, does not count). The
// reader answers the key state as the system's asynchronous key state does.
using KeyStateReader = SHORT (*)(int virtualKey);
int IsBreakKeyDown(KeyStateReader read = nullptr);

// The message for a photo that could not be read: its path, a line break and the failure,
// at most 515 bytes, cut before a character that would not fit whole.
std::string PhotoFailureMessage(const std::string& path, const std::string& failure);

// Both sizes have the same aspect ratio, whatever their orientation.
bool SameAspect(long w1, long h1, long w2, long h2);

// The size a photo is registered with: the reference photo's size turned to the photo's
// orientation when both have one aspect ratio, else the photo's own size.
SIZE RegisteredPhotoSize(SIZE reference, SIZE current);

// The profile beside a program file: its folder, "DOC\", its name without extension and
// ".ini"; "DOC/" when the path has only "/" separators; empty without any separator.
std::string ProfilePathFor(const std::string& programPath);

// A path's folder with its separator and its file name: the suite's.
using sjis::FileNameOf;
using sjis::FolderOf;

// The kind a message text's prefix gives: 1 show, 2 show with help, 0 never show (then
// *answer, when given, receives the automatic answer of the box type).
int ParseMessagePrefix(const char* text, UINT boxType, int* answer);
// The button an automatic answer ("Y", "N" or another letter) gives for a box type.
int AutoAnswer(char letter, UINT boxType);

// "%s" placeholders filled in order by a1 and a2 (no other directive is read).
std::string FormatMessageText(const std::string& format, const std::string& a1, const std::string& a2);

// The name a file about to be replaced is kept under: the extension's first character
// (a double-byte one whole) becomes "$", ".$" for an extension shorter than that; when
// that would be the target's own name (an extension that starts with "$") the extension
// becomes ".$$" and then more "$" until it differs.
std::string BackupNameFor(const std::string& target);

// The name in a save dialog's file-name field after the file type changed to a filter
// pattern ("*.JPG", the first of "*.JPG;*.JPEG"): its extension becomes the pattern's in
// lower case (added when it has none); an empty name or a pattern without one ("*.*")
// leaves it as it is.
std::string WithPatternExtension(const std::string& name, const std::string& pattern);

// The layout grid of 17 x 17 cells at a zoom value: 46656 draws a cell 80 wide, each step
// in multiplies by 3 / 2 and each step out by 2 / 3 (truncating), six steps in all.
constexpr int kLayoutZoomDefault = 46656;
constexpr int kLayoutZoomMin = 20736;
constexpr int kLayoutZoomMax = 157464;
struct LayoutGeometry {
  int cellW, cellH, gapX, gapY;
};
LayoutGeometry LayoutGeometryOf(int zoom);
// The cell's rectangle in grid coordinates (the grid's own top-left corner at 0, 0).
RECT LayoutCellRect(const LayoutGeometry& g, int cell);
// The extent of n columns and m rows, gaps on both sides included.
SIZE LayoutExtent(const LayoutGeometry& g, int columns, int rows);

// What the user sees of the grid: the zoom and where the grid's corner lies in the window.
struct LayoutView {
  int zoom = kLayoutZoomDefault;
  POINT offset = {0, 0};
  bool CanZoomIn() const { return zoom * 3 / 2 <= kLayoutZoomMax; }
  bool CanZoomOut() const { return zoom * 2 / 3 >= kLayoutZoomMin; }
  // The whole grid centred in a window of the size.
  void Centre(SIZE window);
  // One step, the window's centre kept on the same grid point; a step out keeps the grid
  // centred when it is smaller than the window and over the window's edges otherwise.
  void ZoomIn(SIZE window);
  void ZoomOut(SIZE window);
  // Per axis: centred where the grid is smaller than the window, else no gap at its edges.
  void Clamp(SIZE window);
  // The largest step at which the block of cells (columns left..right, rows top..bottom)
  // fits the window, the block centred.
  void Fit(SIZE window, int left, int top, int right, int bottom);
};

// What the user sees of the composition in the compose and output stages: the composition
// reduced by a zoom factor z (1, 2, 4, 8 or 16), a composition point (x, y) lying at the
// zoomed point (x / z, y / z) rounded towards minus infinity; the canvas, the zoomed points
// the picture can be panned over; and the scroll offsets, where the canvas's corner lies in
// the window (positive and centred where the canvas is smaller than the window).
struct PictureView {
  int zoom = 1;
  RECT canvas = {0, 0, 0, 0};
  POINT scroll = {0, 0};
  SIZE client = {0, 0};
  bool CanZoomIn() const { return zoom > 1; }
  bool CanZoomOut() const { return zoom < 16; }
  // The smallest factor at which the extent (the composition's bounds with the output
  // frame) enlarged by 32 fits the client, the canvas made for it and centred.
  void FitZoom(const RECT& extent, SIZE clientSize);
  // The canvas of the extent at the current factor: each edge divided by z, enlarged by 32
  // and cut to a multiple of 16; then centred.
  void SetCanvas(const RECT& extent);
  void ZoomIn(const RECT& extent);
  void ZoomOut(const RECT& extent);
  // Centres the canvas on each axis (offsets negative where it is larger than the window).
  void Centre();
  bool Scrollable() const;
  // Moves the canvas to the offsets, kept so that no gap opens where the canvas is larger
  // than the window; an axis where it is smaller stays centred.
  void ScrollTo(POINT offsets);
  POINT WindowToComposition(POINT window) const;
  POINT CompositionToWindow(POINT composition) const;
  // The composition rectangle the client shows, each window pixel z units.
  RECT VisibleComposition() const;
};

// The position a scroll-bar request (SB_LINEUP .. SB_BOTTOM) moves to over a canvas of the
// size seen through a page: a line is a sixth of the page, the thumb goes where it is
// dragged; the result stays within 0 .. size - page (0 when the page holds it all).
int ScrollBarPosition(int request, int thumb, int position, long size, long page);

// The output frame's parts, in the order a point is tested against them: eight resize
// handles (top-left, left, bottom-left, bottom, bottom-right, right, top-right, top), the
// border, the inside, four rotation handles (top-left, bottom-left, bottom-right, top-right)
// and the horizontal and the vertical axis.
enum FramePart {
  kPartNone = -1, kHandleTopLeft = 0, kHandleLeft, kHandleBottomLeft, kHandleBottom, kHandleBottomRight,
  kHandleRight, kHandleTopRight, kHandleTop, kFrameBorder, kFrameInside, kRotateTopLeft, kRotateBottomLeft,
  kRotateBottomRight, kRotateTopRight, kAxisHorizontal, kAxisVertical, kFrameParts
};
// The hit rectangles of the parts in window coordinates: w the frame in the window, origin
// the composition's origin in the window, visible the client rectangle.
void FramePartRects(const RECT& w, POINT origin, const RECT& visible, RECT parts[kFrameParts]);
// The first part the point hits: the border only outside the frame, the inside never.
int HitFramePart(const RECT parts[kFrameParts], const RECT& w, POINT p);
// The shared pointers, by slot: 1 arrow, 2 open hand, 3 four-way arrow, 4 four-way arrow
// with a frame, 5 and 9 horizontal, 6 and 10 vertical double arrow, 7 diagonal top-left to
// bottom-right, 8 top-right to bottom-left, 11 rotate, 12 and 17-21 closed hand, 13 closed
// hand holding a picture, 14 holding a frame, 15 and 16 with a cross of arrows.
constexpr int kCursorSlots = 22;
// The pointer's resource number of a slot; 0 for the system arrow (slot 1 and unknown slots).
int CursorResourceOfSlot(int slot);
// The slot over an output frame part, and while it is dragged.
int FramePartHoverSlot(int part);
int FramePartDragSlot(int part);

// A resize handle moved to n (composition units, the drag offset added): each moved edge is
// kept within -6000..6000 and stops 6 units short of the opposite edge.
RECT MoveFrameHandle(RECT frame, int part, POINT n);
// The drag offset a handle takes at the press point p: the grabbed edges minus p (0 on the
// axis a side handle does not move).
POINT HandleGrabOffset(const RECT& frame, int part, POINT p);

// The output size that follows the frame at a long side L (1..1600): the longer side L,
// the other by the frame's proportion, at least 1; unchanged for a negative or empty size.
SIZE FitToLongSide(long w, long h, int longSide);
// The recommended long side for a frame: its width and a seventh more, the height by the
// frame's proportion, each kept within 1..1600; the larger of the two.
int RecommendedLongSide(const RECT& frame);
// The rectangle shrunk, an edge at a time, until every point along its four edges (right
// and bottom included) is covered (the composed picture's bounds brought inside its curved or tilted edges): the
// edge with the most points off the picture moves in first. Unchanged when its edges are
// covered already; empty when nothing of it stays covered.
RECT ShrinkIntoCovered(RECT r, const std::function<bool(int x, int y)>& covered);

// A position shown on the progress window's four bars like an odometer of base n: each
// bar its digit, the lower bars one more once a higher one shows (so none is ever empty
// below a full one); 20735 at base 12 shows 11, 12, 12, 12.
void OdometerBars(int position, int n, int bars[4]);

}  // namespace mosaro
