// Source photo: construction, brightness and tone curve, the display image, mark storage
// and bookkeeping, and the copies of the placement.
#include "mosaro/engine/Kpic.h"

#include <cstring>
#include <vector>

using namespace vk;

DOCVIEW_IMPLEMENT_DYNAMIC(CPhotoDib, CObject)
DOCVIEW_IMPLEMENT_DYNAMIC(CKpic, CPhotoDib)

CPhotoDib::CPhotoDib() : info(new PhotoInfo) {
  // The identity curve, which leaves colours as they are.
  for (int i = 0; i < 256; ++i) toneCurve[i] = i;
}

CPhotoDib::~CPhotoDib() {
  displayImage.DeleteObject();
  // Made in the constructor and owned here; copying is disabled, so it is deleted once.
  delete info;
  pixels.SetSize(0);
}

// Emptying the pixel array is therefore enough to mark a photo as not loaded, as CommitBrightness
// does.
bool CPhotoDib::IsLoaded() const {
  return Width() > 0 && Height() > 0 && pixels.GetSize() == Width() * Height();
}

CKpic::CKpic(const CString& p, const RECT& r) {
  displayOwner = this;
  path = p;
  size = CRect(r);
  // A focal length equal to the width means a horizontal view of about 53°. It is saved as well,
  // so RestorePlacement has valid values before the first SavePlacement.
  focal = (double)size.Width();
  saved[0] = focal;
  saved[1] = saved[2] = saved[3] = 0.0;
  BuildToneCurve(0);
}

CKpic::~CKpic() {
  contrast4.SetSize(0);
  contrast16.SetSize(0);
}

// ---- Brightness ----

void CKpic::AddBrightness(int delta) {
  // The change goes to the display owner, which may be another photo, and shows only after
  // AdjustBrightness rebuilds the curve.
  if (displayOwner) displayOwner->brightnessOffset += delta;
}

void CKpic::AdjustBrightness(int bitsPerPixel, CDC* dc) {
  CKpic* o = displayOwner;
  if (!o) return;
  // The total of base and offset is held within ±10 first: base 6 with offset 7 becomes offset 4.
  // The later clamp still matters for a base of −5, where the total alone would allow an offset of
  // 15.
  if (o->brightnessBase + o->brightnessOffset > 10) o->brightnessOffset = 10 - o->brightnessBase;
  if (o->brightnessBase + o->brightnessOffset < -10) o->brightnessOffset = -10 - o->brightnessBase;
  o->brightnessOffset = Clamp(o->brightnessOffset, -10, 10);
  o->BuildToneCurve(o->brightnessOffset);
  Redraw(bitsPerPixel, dc);
}

bool CKpic::CommitBrightness() {
  if (brightnessOffset == 0) return false;
  // A nonzero base is already worked into the pixels, and a second curve on top would add to the
  // rounding losses, so they are dropped here. Only a first change is applied in place.
  if (brightnessBase != 0) {
    brightnessBase += brightnessOffset;
    brightnessOffset = 0;
    pixels.SetSize(0);  // reloaded from the file with the new base
  } else {
    brightnessBase = brightnessOffset;
    brightnessOffset = 0;
    BakeBrightness();
  }
  return true;
}

// Rewrites the pixels themselves, so a second call would apply the base twice. Run it once on
// freshly loaded pixels.
void CKpic::BakeBrightness() {
  if (brightnessBase != 0) {
    BuildToneCurve(brightnessBase);
    int n = pixels.GetSize();
    uint32_t* px = pixels.GetData();
    for (int i = 0; i < n; ++i) {
      uint32_t c = px[i];
      ColorSum s(toneCurve[c & 0xFF], toneCurve[(c >> 8) & 0xFF], toneCurve[(c >> 16) & 0xFF], 1);
      px[i] = s.ToPixel();
    }
  }
  // The curve served the base during the loop; the display needs it to hold the pending offset
  // again.
  BuildToneCurve(brightnessOffset);
}

// Two straight lines that meet where input knee gives 128; positive steps brighten. Step 5 puts
// the knee at 88, so 44 becomes 64, 88 becomes 128 and 255 stays 255.
void CKpic::BuildToneCurve(int step) {
  if (step == 0) {
    for (int i = 0; i < 256; ++i) toneCurve[i] = i;
    return;
  }
  int knee = Clamp(128 - 8 * step, 0, 255);
  // The tests for knee 0 and 255 avoid dividing by zero at steps of 16 or more either way.
  for (int i = 0; i <= knee; ++i) toneCurve[i] = knee ? i * 128 / knee : 128;
  for (int i = knee; i <= 255; ++i)
    toneCurve[i] = knee == 255 ? 128 : 255 - (255 - i) * 127 / (255 - knee);
}

// ---- Display image ----

void CKpic::Redraw(int bitsPerPixel, CDC* dc) {
  if (displayOwner) displayOwner->CreateDisplayImage(bitsPerPixel, dc);
}

// Fits the photo into 160 × 120 and centres it: 3000 × 2000 gives 160 × 106 with y0 = 7. A very
// thin photo can round to zero width or height, so callers test for an empty area.
CRect CKpic::DisplayArea() const {
  int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return CRect();
  int w, h, x0, y0;
  if (W * 120 < H * 160) {
    h = 120;
    w = W * 120 / H;
    x0 = (160 - w) / 2;
    y0 = 0;
  } else {
    w = 160;
    h = H * 160 / W;
    x0 = 0;
    y0 = (120 - h) / 2;
  }
  return CRect(x0, y0, x0 + w, y0 + h);
}

void CKpic::CreateDisplayImage(int bitsPerPixel, CDC* dc) {
  // The old image goes first, so a photo without pixels, or a call without a dc, ends up with
  // none.
  displayImage.DeleteObject();
  if (!IsLoaded() || !dc) return;
  int bpp = bitsPerPixel < 16 ? 24 : bitsPerPixel;
  if (!displayImage.CreateBitmap(160, 120, 1, bpp, nullptr)) return;
  dc->SelectObject(&displayImage);
  dc->FillSolidRect(0, 0, 160, 120, RGB(80, 80, 80));
  CRect a = DisplayArea();
  if (a.IsRectEmpty()) return;
  int W = Width(), H = Height(), w = a.Width(), h = a.Height();
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < h; ++i) {
      uint32_t c = PixelAt(W * j / w, H * i / h);
      // Only the pending offset is applied, since the base is already in the pixels.
      if (brightnessOffset != 0)
        c = ColorSum(toneCurve[c & 0xFF], toneCurve[(c >> 8) & 0xFF], toneCurve[(c >> 16) & 0xFF], 1)
                .ToPixel();
      dc->SetPixelV(a.left + j, a.top + i, c);
    }
}

void CKpic::RefreshDisplayImage() {
  // One buffer serves every photo (the display image is at most 160 × 120 × 4 bytes).
  static unsigned char buffer[76800];
  if (!IsLoaded() || !displayImage.GetSafeHandle()) return;
  DWORD got = displayImage.GetBitmapBits(sizeof buffer, buffer);
  // 160 × 120 is 19200 pixels, so 76800 bytes mean 4 per pixel, 57600 mean 3 and 38400 mean 2.
  int bytesPerPixel = (int)(got / 19200);
  CRect a = DisplayArea();
  if (a.IsRectEmpty()) return;
  int W = Width(), H = Height(), w = a.Width(), h = a.Height();
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < h; ++i) {
      uint32_t c = PixelAt(W * j / w, H * i / h);
      int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (brightnessOffset != 0) { r = toneCurve[r]; g = toneCurve[g]; b = toneCurve[b]; }
      // Rows run from the top without padding. Bytes outside the picture area keep what was read,
      // so the grey border survives the write back.
      unsigned char* at = buffer + (a.left + j + (a.top + i) * 160) * bytesPerPixel;
      if (bytesPerPixel == 3 || bytesPerPixel == 4) {
        at[0] = (unsigned char)b;
        at[1] = (unsigned char)g;
        at[2] = (unsigned char)r;
      } else if (bytesPerPixel == 2) {
        // Packs 5 bits of red, 6 of green and 5 of blue, with red highest.
        uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        std::memcpy(at, &v, 2);
      }
    }
  displayImage.SetBitmapBits(got, buffer);
}

// ---- Marks ----

void CKpic::MarkRayFromImagePoint(MarkRecord& m) const {
  // The polar form of imagePoint. The angle depends on the focal length, so it has to be worked
  // out again whenever that changes.
  m.rayAngle = std::atan2(m.imagePoint.Length(), focal);
  double b = std::atan2(-m.imagePoint.x, m.imagePoint.y);
  m.rayBearing = b < 0 ? b + kTwoPi : b;
}

int CKpic::FreeMarkSlot() const {
  for (int i = 0; i < kMarkSlots; ++i)
    if (marks[i].state == 0) return i;
  // With all slots taken the last one is offered, and AddMark then overwrites its mark.
  return kMarkSlots - 1;
}

int CKpic::AddMark(int key, const Vec2d& pos) {
  CPoint c = RoundPoint(pos);
  // PtInRect leaves out the right and bottom edges: in a photo 100 wide starting at 0, x = 99.4
  // rounds to 99 and is accepted, while 99.6 rounds to 100 and returns −2.
  if (!size.PtInRect(c)) return -2;
  int slot = FreeMarkSlot();
  MarkRecord m;
  m.state = 1;
  m.link = 3;
  m.pos = pos;
  m.key = key;
  m.imagePoint = PixelToImagePoint(pos);
  MarkRayFromImagePoint(m);
  m.dir = ImagePointToDirection(m.imagePoint);
  marks[slot] = m;
  return slot;
}

// Moves records down over free slots, at most one slot per pass, and keeps their order. Slot
// numbers held by a caller may be out of date afterwards.
void CKpic::PackMarks() {
  int n = 0;
  for (const MarkRecord& m : marks)
    if (m.state > 0) ++n;
  if (n == 0) return;
  for (int pass = 0; pass < 49; ++pass) {
    bool moved = false;
    int packed = 0;
    for (int k = 0; k < 49; ++k) {
      if (marks[k].state < 1 && marks[k + 1].state > 0 && marks[k].state == 0) {
        marks[k] = marks[k + 1];
        // Only state and link are cleared; the other fields keep old values, so readers must check
        // state first.
        marks[k + 1].state = 0;
        marks[k + 1].link = 0;
        moved = true;
      }
      if (marks[k].state > 0) ++packed;
      if (k == n - 1 && packed == n) return;  // the first n slots hold the n records
    }
    if (!moved) break;
  }
}

// Counting can reorder: a mark found after a free slot triggers PackMarks, so take slot numbers
// after this call, not before.
int CKpic::GetMarkCount() {
  int n = 0;
  bool gap = false, seenFree = false;
  for (const MarkRecord& m : marks) {
    if (m.state > 0) {
      ++n;
      if (seenFree) gap = true;
    } else {
      seenFree = true;
    }
  }
  if (gap) PackMarks();
  return n;
}

int CKpic::CountLinkedMarks() const {
  int n = 0;
  for (const MarkRecord& m : marks)
    if (m.state > 0 && m.link > 2) ++n;
  return n;
}

int CKpic::FirstLinkedMark() const {
  for (int i = 0; i < kMarkSlots; ++i)
    if (marks[i].state > 0 && marks[i].link > 2) return i;
  return -1;
}

// Narrower in state than CountLinkedMarks but wider in link: just state 1 counts, and located
// marks (link 2) count too.
int CKpic::CountSetLinkedMarks() const {
  int n = 0;
  for (const MarkRecord& m : marks)
    if (m.state == 1 && m.link > 1) ++n;
  return n;
}

// Stops at the first free slot, so it relies on the marks being packed. −3 means there is no
// origin mark.
int CKpic::FindOriginMark() const {
  for (int i = 0; i < kMarkSlots && marks[i].state > 0; ++i)
    if (marks[i].link == -4 && marks[i].key == kOriginKey) return i;
  return -3;
}

bool CKpic::HasMarkKey(int key) {
  int n = GetMarkCount();
  // GetMarkCount has closed the gaps, so the first n slots hold all the marks.
  for (int i = 0; i < n; ++i)
    if (marks[i].key == key) return true;
  return false;
}

void CKpic::SetMarkRay(int slot) {
  if (slot < 0 || slot >= kMarkSlots) return;
  marks[slot].imagePoint = PixelToImagePoint(marks[slot].pos);
  MarkRayFromImagePoint(marks[slot]);
}

// Rays and directions are left as they were; UpdateMarkRays has to follow where rays are needed.
void CKpic::UpdateMarkImagePoints() {
  for (MarkRecord& m : marks)
    if (m.state > 0) m.imagePoint = PixelToImagePoint(m.pos);
}

void CKpic::UpdateMarkRays() {
  for (MarkRecord& m : marks)
    if (m.state > 0) MarkRayFromImagePoint(m);
}

void CKpic::UpdateMarkGeometry() {
  // Unlike the two loops above, this ends at the first free slot, so marks beyond a gap are not
  // refreshed.
  for (int i = 0; i < kMarkSlots && marks[i].state != 0; ++i) {
    MarkRecord& m = marks[i];
    m.imagePoint = PixelToImagePoint(m.pos);
    MarkRayFromImagePoint(m);
    m.dir = ImagePointToDirection(m.imagePoint);
    // An angle in radians between the two directions; it needs the dir just computed.
    m.linkError = m.link == 0 ? 1.0 : AngularDistance(m.partnerDir, m.dir);
  }
}

void CKpic::WorstMark(int* count, int* slot, double* error) const {
  int n = 0, worst = 48;
  double largest = 0.0;
  for (int i = 0; i < kMarkSlots; ++i) {
    const MarkRecord& m = marks[i];
    // Leaves links 2, 3 and −1, so rejected marks are still counted.
    if (m.state == 0 || m.link == 0 || m.link == 1 || m.link <= -2) continue;
    ++n;
    // The cheap squared distance is enough for ranking; the exact angle is worked out once, for
    // the winner. Both use the stored directions, so UpdateMarkGeometry must have run after a
    // move.
    double e = ApproxAngularDistanceSq(m.dir, m.partnerDir);
    if (e > largest) {
      largest = e;
      worst = i;
    }
  }
  if (count) *count = n;
  if (slot) *slot = worst;
  if (error) *error = AngularDistance(marks[worst].dir, marks[worst].partnerDir);
}

// ---- Placement copies ----

void CKpic::SavePlacement() {
  saved[0] = focal;
  saved[1] = yaw;
  saved[2] = pitch;
  saved[3] = roll;
}

// The marks' rays and directions are not recomputed here, so they still belong to the placement
// being left.
void CKpic::RestorePlacement() {
  focal = saved[0];
  yaw = saved[1];
  pitch = saved[2];
  roll = saved[3];
}

// There is one backup per photo, and each call replaces the previous one.
void CKpic::BackupLayout(double compositionFocal, double score) {
  backup.compositionFocal = compositionFocal;
  backup.focal = focal;
  backup.yaw = yaw;
  backup.pitch = pitch;
  backup.roll = roll;
  for (int i = 0; i < kMarkSlots; ++i) backup.marks[i] = marks[i];
  backup.residual = residual;
  backup.score = score;
}

// The marks return with the rays and directions stored alongside this placement, so the two agree
// without recomputing. The composition focal length and score stay in the backup for the caller to
// read.
void CKpic::RestoreLayout() {
  focal = backup.focal;
  yaw = backup.yaw;
  pitch = backup.pitch;
  roll = backup.roll;
  for (int i = 0; i < kMarkSlots; ++i) marks[i] = backup.marks[i];
  residual = backup.residual;
}
