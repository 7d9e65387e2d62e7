/*
 * Works out palette positions, snapping, button rules, window heights and hint texts from plain
 * numbers, rectangles and strings. It creates no window and keeps no state between calls, so each
 * result depends on the arguments alone. The functions stand on their own, except that
 * BuildKeyHintPart cuts its hint with WholeCharacterBytes.
 */
#include "rtx/toolwindows/palettes/PaletteGeometry.h"

#include <cstring>
#include <initializer_list>

#include "platform/Sjis.h"

void ArrangeToolWindowTable(const ArrangeInput& in, int16_t table[kToolWindowSlots][2]) {
  const int L = in.area.left, T = in.area.top, R = in.area.right, B = in.area.bottom;
  // Left edge of the right-hand column: an area ending at 1010 gives 788.
  const int X = R - 222;
  const int a = in.threeD ? 201 : 205;
  const int d = (in.menuMode == 2 ? 354 : 224) + (in.threeD ? 5 : 0);
  auto set = [&](int slot, int x, int y) {
    table[slot][0] = (int16_t)x;
    table[slot][1] = (int16_t)y;
  };
  set(0, L, T);
  for (int s : {1, 7, 8, 10}) set(s, X, T);
  set(2, X, T + a);
  set(3, in.layerPaletteOpen ? X - 226 : X, T + a + 199);
  // Without a frame the place is counted from the top. With one, the window's bottom meets the
  // area's: a closed window counts as 22 pixels plus caption and borders, so 760 - 22 - 15 - 2 =
  // 721.
  int infoY = T + d + 146;
  if (in.withFrame) {
    infoY = in.infoHeight >= 0 ? B - in.infoHeight
                               : B - 22 - in.captionHeight - 2 * in.borderHeight;
  }
  set(4, L, infoY);
  set(5, R - 445, T);
  set(6, L, T + d);
  set(9, X, T + a + 199);
}

// From a top of 0, caption and menu of 19 each, 3-D and large buttons give 38 + 2 + 34 + 4 = 78.
// The bottom stays.
RECT AreaWithoutFrame(const RECT& workArea, int captionHeight, int menuHeight, bool threeD,
                      bool smallToolButtons) {
  RECT a = workArea;
  a.top += captionHeight + menuHeight;
  if (threeD) {
    a.top += 2;
    a.left += 2;
    a.right -= 2;
  } else {
    a.top += 1;
  }
  a.top += smallToolButtons ? 26 : 34;
  if (threeD) a.top += 4;
  return a;
}

namespace {

int Near(int v, int edge) { return v - edge < 18 && edge - v < 18; }

}  // namespace

bool SnapToNeighbours(RECT& r, const RECT* others, int otherCount, const RECT* frameClient) {
  int a = r.left, b = r.top, c = r.right, d = r.bottom;
  // One more than the true size, as right and bottom are exclusive; the final rectangle takes the
  // 1 off again, so the size is kept.
  const int w = c - a + 1, h = d - b + 1;
  const POINT own[4] = {{a, b}, {c, b}, {c, d}, {a, d}};
  long best = -1;
  int bestJ = 0, bestF = 0;
  POINT bestQ{};
  auto consider = [&](const RECT& q, int f) {
    const int qw = q.right - q.left, qh = q.bottom - q.top;
    const POINT Q[4] = {{q.left, q.top},
                        {q.left + qw - 1, q.top},
                        {q.left + qw - 1, q.top + qh - 1},
                        {q.left, q.top + qh - 1}};
    const int cx = (Q[0].x + Q[1].x) / 2, cy = (Q[0].y + Q[2].y) / 2;
    for (int j = 0; j < 4; ++j) {
      const POINT& p = own[j];
      // Each own corner is measured only against the corner of q in its own quadrant around q's
      // centre. For q from (100, 100) to (200, 300), the point (216, 100) meets (199, 100) at 17
      // squared, 289.
      const POINT& k = p.y < cy ? (p.x >= cx ? Q[1] : Q[0]) : (p.x < cx ? Q[3] : Q[2]);
      const long dx = p.x - k.x, dy = p.y - k.y;
      const long dist = dx * dx + dy * dy;
      // Strictly less, so on a tie the earlier candidate stays, and other windows come before the
      // frame.
      if (best < 0 || dist < best) {
        best = dist;
        bestJ = j;
        bestQ = k;
        bestF = f;
      }
    }
  };
  for (int i = 0; i < otherCount; ++i) consider(others[i], 0);
  if (frameClient) consider(*frameClient, 1);

  bool changed = false;
  if (best >= 0 && best < 324) {
    // A left corner lands on the target pixel; for a right corner the last pixel does. bestF, 1
    // for the frame, shifts either one pixel inward.
    a = (bestJ == 0 || bestJ == 3) ? bestQ.x + bestF : bestQ.x - w - bestF + 2;
    b = (bestJ == 0 || bestJ == 1) ? bestQ.y + bestF : bestQ.y - h - bestF + 2;
    changed = true;
  } else if (frameClient) {
    const RECT& f = *frameClient;
    if (Near(a, f.left)) {
      a = f.left + 1;
      changed = true;
    } else if (Near(b, f.top)) {
      b = f.top + 1;
      changed = true;
    }
    // Tests the edges as dragged, not as moved above; if left and right are both near, the right
    // one decides a.
    if (Near(c, f.right)) {
      a = f.right - w + 1;
      changed = true;
    } else if (Near(d, f.bottom)) {
      b = f.bottom - h + 1;
      changed = true;
    }
  }
  if (changed) r = RECT{a, b, a + w - 1, b + h - 1};
  return changed;
}

bool PaletteItemEnabled(uint32_t entryFlags, bool havePicture, uint32_t pictureBits,
                        uint32_t pictureFlags) {
  if (!havePicture) return true;
  // Grey pictures count as full colour at any depth.
  const bool fullColourOrGrey = pictureBits == 24 || (pictureFlags & 0x100000);
  if ((entryFlags & 0x40000000) && !fullColourOrGrey) return false;
  // The entry bits 0x80000000 and 0x20000000 grant use, while 0x04000000 withdraws it: an entry
  // with none of them is refused under 0x18 or 0x10000 but passes 0x40000.
  if ((pictureFlags & 0x18) && !(entryFlags & 0x80000000)) return false;
  if ((pictureFlags & 0x10000) && !(entryFlags & 0x20000000)) return false;
  if ((pictureFlags & 0x40000) && (entryFlags & 0x04000000)) return false;
  return true;
}

int InfoRowCount(uint32_t mode) {
  int rows = (mode & kInfoPointer) ? 1 : 0;
  // Colour takes two rows and hides all but the pointer's: pointer, colour and size together give
  // 3.
  if (mode & kInfoColour) return rows + 2;
  for (uint32_t bit : {kInfoOffset, kInfoSize, kInfoDistance, kInfoAngle, kInfoSizeNumber,
                       kInfoPercentPair, kInfoPercent})
    if (mode & bit) ++rows;
  return rows;
}

int InfoRowTextY(int row) { return row <= 0 ? 4 : 27 + 22 * (row - 1); }

int InfoWindowHeight(int rows, int borderHeight, int captionHeight) {
  return 2 * borderHeight + rows * 22 + captionHeight + 2;
}

// On a screen of 1024, a top of 600 growing from 40 to 84 moves to 556, keeping the bottom at 640;
// a top of exactly 512 stays.
int InfoWindowTop(int oldTop, int oldHeight, int newHeight, int screenHeight) {
  return screenHeight / 2 < oldTop ? oldTop + oldHeight - newHeight : oldTop;
}

size_t WholeCharacterBytes(const char* text, size_t maxBytes) {
  const char* s = text ? text : "";
  return sjis::WholeCharsLength(s, std::strlen(s), maxBytes);
}

void BuildKeyHintPart(char* out, const char* prefix, const char* hint) {
  size_t n = 0;
  for (; prefix && prefix[n] && n < kKeyHintPartBytes - 1; ++n) out[n] = prefix[n];
  // A 6-byte prefix leaves 33 bytes: 16 double-byte characters take 32, and the terminator follows
  // at index 38.
  const size_t take = WholeCharacterBytes(hint, kKeyHintPartBytes - 1 - n);
  // With nothing to take, hint may be null and must not reach memcpy.
  if (take) std::memcpy(out + n, hint, take);
  out[n + take] = '\0';
}
