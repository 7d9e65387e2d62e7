// The pen engine on a 4000 x 3000 picture: a horizontal stroke of dabs at spacing 1 for a
// soft round tip of 17 x 17 and of 65 x 65 at 50 % opacity (on the background and on a
// layer with transparency), a hard tip on an 8-bit picture and the dot spray. Each prints
// the time per dab and per dab pixel beside a memcpy of the same dab boxes (rows at the
// picture's stride) in the same run, and the ratio. A last line times a stroke of 1,000
// points with its undo saving, as the brush lays it, and one more with the redraw of each
// segment's area into a view-sized device context. A stroke whose opacity follows a
// pressure ramp reads its pressures as packets of the stand-in tablet library (there is no
// tablet here).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/SprayPens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/Tablet.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int32_t kDabs = 3000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha;
  Picture(uint32_t bits, bool withAlpha) {
    p.bits = bits;
    p.width = kWidth;
    p.height = kHeight;
    p.rowBytes = (uint32_t)((kWidth * (int32_t)bits / 8 + 3) & ~3);
    p.pixelBytes = p.rowBytes * (uint32_t)kHeight;
    pixels.assign(p.pixelBytes, 200);
    p.pixels = pixels.data();
    if (withAlpha) {
      p.alphaRowBytes = (uint32_t)((kWidth + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)kHeight, 128);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
    ClearUndoChain();
    EnsureUndoBuffers(kWidth, kHeight, (int32_t)bits);
    BeginUndoStep(-1);
    AllocStrokeCoverage();
  }
  ~Picture() {
    FreeStrokeCoverage();
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
  }
};

// The memcpy of the same dab boxes: size x size pixels at the picture's stride.
double MemcpySeconds(const Picture& picture, int32_t size, std::vector<unsigned char>& scratch) {
  const uint32_t bpp = picture.p.bits / 8 ? picture.p.bits / 8 : 1;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kDabs; ++i) {
    const int32_t x = 100 + i, y = 1500 - size / 2;
    for (int32_t row = 0; row < size; ++row) {
      const size_t at = (size_t)(y + row) * picture.p.rowBytes + (size_t)x * bpp;
      std::memcpy(scratch.data() + at, picture.p.pixels + at, (size_t)size * bpp);
    }
  }
  return Seconds(start);
}

void Report(const char* name, const Picture& picture, int32_t size, double seconds) {
  std::vector<unsigned char> scratch(picture.p.pixelBytes);
  const double copy = MemcpySeconds(picture, size, scratch);
  const double perDab = seconds / kDabs * 1e6, perPixel = seconds / kDabs / (size * size) * 1e9;
  std::printf("%-34s %8.2f us/dab %7.2f ns/px   memcpy %7.2f us/dab   ratio %6.1f\n", name, perDab, perPixel,
              copy / kDabs * 1e6, seconds / copy);
}

double Stroke(PenHeadBase& pen) {
  const EdRect area = {0, kWidth - 1, 1400, 1600};
  BeginUndoStep(67);
  SaveAreaForUndo(1, &area);
  pen.SetWriteMode('7');
  pen.BeginStroke();
  const auto start = std::chrono::steady_clock::now();
  pen.StrokeSegment(EdRect{100, 100 + kDabs - 1, 1500, 1500});
  const double seconds = Seconds(start);
  ClearStrokeCoverageInDirtyTiles();
  pen.FinishStroke();
  PushPixelUndoStep();
  return seconds;
}

void SoftDabs(int32_t size, bool layer) {
  Picture picture(24, layer);
  PenTipSource.Set(kTipRound);
  DrawOptionByte.Set(0x80);
  picture.p.drawColours[25] = 0x80;
  FillOpacity.Set(50);
  ArcStep.Set(1);
  MakePenTip(false, size, size);
  NormalPen pen;
  pen.BuildTip();
  char name[64];
  std::snprintf(name, sizeof name, "soft %dx%d 50%% %s", size, size, layer ? "layer" : "background");
  Report(name, picture, size, Stroke(pen));
  FreePenTip();
}

// A stroke of kDabs dabs whose pressure rises from 0 to full and falls again, each dab's
// pressure read as a packet of the stand-in tablet: the packets are queued, taken one by
// one through the tablet context and laid as one-pixel segments with opacity by pressure.
void PressureRamp() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path);
  folder.resize(sjis::LastIndexOf(path, '\\') + 1);
  HMODULE library = ::LoadLibraryA((folder + "wintab\\wintab32.dll").c_str());
  auto queue = library ? reinterpret_cast<int(WINAPI*)(const int*, int)>(::GetProcAddress(library, "WintabStandInQueue"))
                       : nullptr;
  ForgetWintab();
  if (!queue || !IsWintabLoaded()) {
    std::printf("pressure ramp: no stand-in tablet library\n");
    return;
  }
  WTablet tablet(nullptr, false);
  if (!tablet.IsOpen()) {
    std::printf("pressure ramp: the tablet context did not open\n");
    return;
  }
  Picture picture(24, false);
  PenTipSource.Set(kTipRound);
  DrawOptionByte.Set(0x80);
  picture.p.drawColours[25] = 0x80;
  FillOpacity.Set(100);
  ArcStep.Set(1);
  PressureOptions.Set(0x81);
  MakePenTip(false, 17, 17);
  NormalPen pen;
  pen.BuildTip();
  pen.ApplyPressureOptions();
  const EdRect area = {0, kWidth - 1, 1400, 1600};
  BeginUndoStep(67);
  SaveAreaForUndo(1, &area);
  pen.SetWriteMode('7');
  pen.BeginStroke();
  tablet.ReadPressureRange();
  double seconds = 0;
  TabletSample sample{};
  for (int32_t done = 0; done < kDabs;) {
    int packets[40 * 6];
    const int32_t n = std::min<int32_t>(40, kDabs - done);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t k = done + i, ramp = k < kDabs / 2 ? k : kDabs - 1 - k;
      const int v[6] = {1, 1, 0, 0, 1 + ramp * 1022 / (kDabs / 2), 0};
      std::memcpy(packets + 6 * i, v, sizeof v);
    }
    queue(packets, n);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < n && tablet.GetPacket(sample); ++i) {
      gStrokePressure = {sample.pressure, sample.tangent};
      const int32_t x = 100 + done + i;
      pen.StrokeSegment(EdRect{x, x, 1500, 1500});
    }
    seconds += Seconds(start);
    done += n;
  }
  ClearStrokeCoverageInDirtyTiles();
  pen.FinishStroke();
  PushPixelUndoStep();
  Report("soft 17x17 pressure ramp (packets)", picture, 17, seconds);
  FreePenTip();
  PressureOptions.Set(0);
}

// The 1,000-point stroke with each segment's area drawn into a device context of a
// 1280 x 1024 view at 100 % (the view's redraw of the changed rectangle).
void StrokeWithRedraw() {
  Picture picture(24, false);
  PenTipSource.Set(kTipRound);
  DrawOptionByte.Set(0x80);
  picture.p.drawColours[25] = 0x80;
  ArcStep.Set(1);
  MakePenTip(false, 17, 17);
  NormalPen pen;
  pen.BuildTip();
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1280, 1024);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const auto start = std::chrono::steady_clock::now();
  BeginUndoStep(67);
  pen.SetWriteMode('7');
  pen.BeginStroke();
  int32_t x = 100, y = 100;
  for (int32_t i = 0; i < 1000; ++i) {
    const int32_t nx = 100 + (i * 37) % 1100, ny = 100 + (i * 53) % 850;
    const EdRect box = {std::min(x, nx) - 9, std::max(x, nx) + 9, std::min(y, ny) - 9, std::max(y, ny) + 9};
    SaveAreaForUndo(1, &box);
    pen.StrokeSegment(EdRect{x, nx, y, ny});
    const int32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    ::StretchDIBits(dc, box.left, box.top, w, h, box.left, box.top, w, h, picture.p.pixels, &info, DIB_RGB_COLORS,
                    SRCCOPY);
    x = nx;
    y = ny;
  }
  ClearStrokeCoverageInDirtyTiles();
  pen.FinishStroke();
  PushPixelUndoStep();
  std::printf("1000-point stroke, undo + redraw  %8.1f ms (%u dabs)\n", Seconds(start) * 1e3, pen.DabCount());
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  FreePenTip();
}

}  // namespace

int main() {
  ResetSettingsToFactory();
  SoftDabs(17, false);
  SoftDabs(65, false);
  SoftDabs(17, true);
  SoftDabs(65, true);
  {
    Picture picture(8, false);
    PenTipSource.Set(kTipRound);
    DrawOptionByte.Set(0);
    ArcStep.Set(1);
    MakePenTip(false, 17, 17);
    NormalPen pen;
    pen.BuildTip();
    Report("hard 17x17 8-bit", picture, 17, Stroke(pen));
    FreePenTip();
  }
  {
    Picture picture(24, false);
    SprayDensity.Set(60);
    SpraySize.Set(16);
    SpraySpacing.Set(1);
    BrushPen pen;
    pen.BuildTip();
    Report("dot spray size 16, 60%", picture, 33, Stroke(pen));
  }
  {
    // A 1,000-point stroke as the brush lays it: each segment's area saved for undo, then
    // its dabs; closed into an undo step.
    Picture picture(24, false);
    PenTipSource.Set(kTipRound);
    DrawOptionByte.Set(0x80);
    picture.p.drawColours[25] = 0x80;
    ArcStep.Set(1);
    MakePenTip(false, 17, 17);
    NormalPen pen;
    pen.BuildTip();
    const auto start = std::chrono::steady_clock::now();
    BeginUndoStep(67);
    pen.SetWriteMode('7');
    pen.BeginStroke();
    int32_t x = 100, y = 100;
    for (int32_t i = 0; i < 1000; ++i) {
      const int32_t nx = 100 + (i * 37) % 3800, ny = 100 + (i * 53) % 2800;
      const EdRect box = {std::min(x, nx) - 9, std::max(x, nx) + 9, std::min(y, ny) - 9, std::max(y, ny) + 9};
      SaveAreaForUndo(1, &box);
      pen.StrokeSegment(EdRect{x, nx, y, ny});
      x = nx;
      y = ny;
    }
    ClearStrokeCoverageInDirtyTiles();
    pen.FinishStroke();
    PushPixelUndoStep();
    std::printf("1000-point stroke, undo saved     %8.1f ms (%u dabs)\n", Seconds(start) * 1e3, pen.DabCount());
    FreePenTip();
  }
  StrokeWithRedraw();
  PressureRamp();
  return 0;
}
