// The engine's benchmark driver: makes side × side overlapping 4000 × 3000 JPEG views of a
// synthetic scene (known cameras) through the JPEG plug-in, then loads them through it,
// builds the features, composes, renders the picture at a long side of 1600 and writes a
// BMP, timing each stage. It writes the cameras to cameras.txt for the native comparison
// and prints the engine's placement error against them.
// Usage: mosaro_bench.exe side folder   (side 2 or 4; folder as Wine sees it)
//        mosaro_bench.exe compose folder   (composes the pictures of a folder, below)
#include <windows.h>

#include <float.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/imaging/BenchPhotos.h"
#include "bench/mosaro/ComposeFolder.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputImageToFile.h"
#include "mosaro/app/PictureBuffer.h"
#include "mosaro/engine/tests/SyntheticScene.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "platform/testing/BmpFile.h"

namespace {

using benchphotos::ProgramFolder;
XTDList& List() { return benchphotos::PluginList(); }

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Processor time of the whole process (every thread), in milliseconds: on a shared machine
// it shows the work done where the wall clock also shows the waiting.
double CpuMs() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0.0;
  auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kFocal = 4300;  // 50° across, as the tests' 640-pixel views

// The program's side of the engine: sizes from the views, pixels through the plug-in.
class BenchCallback : public scene::FakeCallback {
 public:
  double searchMs = 0, refineMs = 0, loadMs = 0;
  Clock::time_point begun;
  bool refining = false;
  CRect GetPhotoSize(CString) override { return CRect(0, 0, kWidth, kHeight); }
  int LoadPhotoImage(CString path) override {
    auto t = Clock::now();
    CKpic* photo = wrap->GetPhotoByPath(path);
    if (!photo) return -1;
    ImageRecord r;
    ReadImageFile(List(), path, nullptr, r, 0, nullptr, nullptr);
    if (r.width != kWidth || r.height != kHeight || r.bits != 24) {
      FreeImage(r);
      return -1;
    }
    photo->pixels.SetSize(kWidth * kHeight);
    uint32_t* out = photo->pixels.GetData();
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* row = r.pixels + (size_t)y * r.rowBytes;
      for (int x = 0; x < kWidth; ++x)
        out[(size_t)y * kWidth + x] = row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16);
    }
    FreeImage(r);
    loadMs += Ms(t);
    return 1;
  }
  void BeginProgress(CString format, CString, CString, CString) override {
    refining = format.Find("再調整") >= 0;
    begun = Clock::now();
  }
  int EndProgress() override {
    (refining ? refineMs : searchMs) += Ms(begun);
    return 0;
  }
};

void WriteBmp(const std::string& path, int w, int h, const std::vector<uint32_t>& px) {
  suitetest::WriteBmp24(path, w, h, [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; });
}

}  // namespace

int main(int argc, char** argv) {
  _controlfp(_MCW_EM, _MCW_EM);
  if (argc > 2 && std::strcmp(argv[1], "compose") == 0) {
    const benchcompose::FolderResult r = benchcompose::ComposeFolder(argv[2], List(), true);
    return r.photos > 0 && r.composed == 1 && r.unjoinedPairs == 0 ? 0 : 2;
  }
  int side = argc > 1 ? std::atoi(argv[1]) : 2;
  std::string folder = argc > 2 ? argv[2] : ProgramFolder() + "\\TMP";
  CreateDirectoryA(folder.c_str(), nullptr);
  char full[MAX_PATH];
  GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
  folder = full;  // the engine registers full paths
  struct View {
    scene::Camera cam;
    CPoint cell;
    std::string path;
  };
  std::vector<View> views;
  scene::SetDetailScale(kFocal / 700);  // the tests' detail per pixel
  FILE* cams = std::fopen((folder + "\\cameras.txt").c_str(), "w");
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      View v;
      v.cam.width = kWidth;
      v.cam.height = kHeight;
      v.cam.focal = kFocal;
      v.cam.lensK = -0.02 / kWidth;
      v.cam.yaw = 0.55 * (c - (side - 1) / 2);
      v.cam.pitch = 0.42 * (r - (side - 1) / 2);
      v.cam.roll = 0.004 * ((r * side + c) % 3 - 1);
      v.cell = CPoint(c - (side - 1) / 2, r - (side - 1) / 2);
      char name[64];
      std::snprintf(name, sizeof name, "\\view%d%d.jpg", r, c);
      v.path = folder + name;
      if (cams)
        std::fprintf(cams, "%s %.9f %.9f %.9f %.3f %.9f %d %d\n", name + 1, v.cam.yaw, v.cam.pitch, v.cam.roll,
                     v.cam.focal, v.cam.lensK, (int)v.cell.x, (int)v.cell.y);
      if (GetFileAttributesA(v.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::vector<uint32_t> px = scene::Render(v.cam, 1);
        ImageRecord rec;
        ClearImage(rec);
        rec.width = kWidth;
        rec.height = kHeight;
        rec.bits = 24;
        AllocImage(rec);
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            uint32_t p = px[(size_t)y * kWidth + x];
            uint8_t* at = rec.pixels + (size_t)y * rec.rowBytes + 3 * x;
            at[0] = (p >> 16) & 0xFF;
            at[1] = (p >> 8) & 0xFF;
            at[2] = p & 0xFF;
          }
        uint32_t quality = 92;
        WriteImageFileEx(List(), v.path.c_str(), nullptr, rec, &quality, 0, nullptr, nullptr);
        FreeImage(rec);
      }
      views.push_back(v);
    }
  if (cams) std::fclose(cams);

  CVkompWrap wrap;
  BenchCallback cb;
  cb.wrap = &wrap;
  wrap.SetCallback(&cb);
  wrap.Core()->SetKeyStateReader([](int) -> SHORT { return 0; });
  for (View& v : views) {
    wrap.AddPhoto(v.path.c_str());
    CKpic* p = wrap.GetPhotoByPath(v.path.c_str());
    if (!p) {
      std::printf("not registered: %s\n", v.path.c_str());
      return 1;
    }
    wrap.SetPhotoGridPos(p, v.cell.x, v.cell.y);
  }
  auto t = Clock::now();
  double c0 = CpuMs();
  wrap.Core()->LoadAllPhotoPixels();
  double loadMs = Ms(t), loadCpuMs = CpuMs() - c0;
  t = Clock::now();
  c0 = CpuMs();
  for (int i = 0; i < wrap.GetPhotoCount(); ++i) wrap.GetPhoto(i)->BuildFeatureGrid();
  double featureMs = Ms(t), featureCpuMs = CpuMs() - c0;
  t = Clock::now();
  c0 = CpuMs();
  int composed = wrap.Compose();
  double composeMs = Ms(t), composeCpuMs = CpuMs() - c0;

  // Placement error: where a pixel seen by two side neighbours lands, engine against truth.
  double sum = 0, worst = 0;
  int pairs = 0;
  // The same points for the native comparison: image numbers in file order, B's pixel and
  // the truth in A.
  FILE* pairFile = std::fopen((folder + "\\pairs.txt").c_str(), "w");
  for (size_t a = 0; a < views.size(); ++a)
    for (size_t b = 0; b < views.size(); ++b) {
      CPoint d = views[a].cell - views[b].cell;
      if (a == b || std::abs(d.x) + std::abs(d.y) != 1) continue;
      std::unique_ptr<CKpic> ta(scene::PosedPhoto(views[a].cam)), tb(scene::PosedPhoto(views[b].cam));
      Vec2d pb = tb->DirectionToPixelPos(MidDirection(ta->Direction(), tb->Direction()));
      Vec2d truth = ta->DirectionToPixelPos(tb->PixelPosToDirection(pb));
      CKpic* ea = wrap.GetPhotoByPath(views[a].path.c_str());
      CKpic* eb = wrap.GetPhotoByPath(views[b].path.c_str());
      double e = (ea->DirectionToPixelPos(eb->PixelPosToDirection(pb)) - truth).Length();
      if (pairFile) std::fprintf(pairFile, "%d %d %.3f %.3f %.3f %.3f\n", (int)a, (int)b, pb.x, pb.y, truth.x, truth.y);
      sum += e;
      worst = std::max(worst, e);
      ++pairs;
    }

  if (pairFile) std::fclose(pairFile);
  t = Clock::now();
  c0 = CpuMs();
  auto renderEnd = Clock::now();
  CRect bounds = wrap.GetBounds();
  int width = bounds.Width() >= bounds.Height() ? 1600 : 1600 * bounds.Width() / bounds.Height();
  wrap.SetProgressState(2);
  int prepared = wrap.PrepareOutput(bounds.left, bounds.top, bounds.right, bounds.bottom, width, 0);
  CVkCore* core = wrap.Core();
  std::vector<uint32_t> picture;
  if (prepared == 1) {
    // The program's road: the strips pulled into the 24-bit output picture in memory.
    ImageRecord output;
    ClearImage(output);
    output.width = core->outputWidth;
    output.height = core->outputHeight;
    output.bits = 24;
    output.keyColour = 0xFFFFFF;
    AllocImage(output);
    CArray<uint32_t, uint32_t> strip;
    strip.SetSize(core->outputWidth * 16);
    try {
      mosaro::PullOutputStrips(output, wrap, strip);
    } catch (const std::exception& e) {
      std::printf("render stopped: %s\n", e.what());
    }
    renderEnd = Clock::now();
    picture.resize((size_t)output.width * output.height);
    for (int y = 0; y < output.height; ++y) {
      const uint8_t* row = output.pixels + (size_t)y * output.rowBytes;
      for (int x = 0; x < output.width; ++x)
        picture[(size_t)y * output.width + x] = (uint32_t)row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    }
    FreeImage(output);
  }
  wrap.SetProgressState(0);
  double renderMs = std::chrono::duration<double, std::milli>(renderEnd - t).count(), renderCpuMs = CpuMs() - c0;
  WriteBmp(folder + "\\mosaro.bmp", core->outputWidth, core->outputHeight, picture);

  // The compose view at fit zoom in a 1024 x 768 window, drawn as the program draws it at
  // idle: the photos warped block by block into the 1088 x 832 off-screen picture, a limited
  // number of blocks a step; beside it the floor, a copy of that picture.
  double viewMs = 0, floorMs = 0;
  {
    mosaro::PictureView view;
    view.FitZoom(RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}, SIZE{1024, 768});
    const SIZE size = mosaro::PictureBuffer::SizeForDesktop(RECT{0, 0, 1024, 768});
    mosaro::PictureBuffer buffer;
    if (!buffer.Create(size.cx, size.cy)) {
      std::printf("benchmark stopped: no off-screen picture\n");
      return 1;
    }
    buffer.SetZoom(view.zoom);
    buffer.SetArea(mosaro::PictureBuffer::AreaAround(view, size));
    auto loaded = [](const CString&) { return 1; };
    auto v0 = Clock::now();
    buffer.Restart(wrap);
    int steps = 0;
    while (buffer.DrawStep(wrap, loaded) == 1) ++steps;
    viewMs = Ms(v0);
    std::vector<uint32_t> shown(buffer.Bits(), buffer.Bits() + static_cast<size_t>(size.cx) * size.cy);
    WriteBmp(folder + "\\compose-view.bmp", size.cx, size.cy, shown);
    std::vector<uint32_t> from((size_t)size.cx * size.cy, 0x00FFFFFF), to((size_t)size.cx * size.cy);
    auto f0 = Clock::now();
    for (int i = 0; i < 10; ++i) std::memcpy(to.data(), from.data(), from.size() * 4);
    floorMs = Ms(f0) / 10;
    std::printf("compose_view zoom 1/%d steps %d view_ms %.0f memcpy_floor_ms %.3f\n", view.zoom, steps, viewMs,
                floorMs + to[5] * 0);
  }
  std::printf("photos %d composed %d fixed %d\n", wrap.GetPhotoCount(), composed, wrap.GetFixedCount());
  std::printf("load_ms %.0f features_ms %.0f compose_ms %.0f search_tie_ms %.0f refine_ms %.0f render_ms %.0f\n",
              loadMs, featureMs, composeMs, cb.searchMs, cb.refineMs, renderMs);
  std::printf("cpu_ms load %.0f features %.0f compose %.0f render %.0f threads %d\n", loadCpuMs, featureCpuMs,
              composeCpuMs, renderCpuMs, wrap.Core()->RenderThreads());
  std::printf("output %dx%d focal %.1f (truth %.1f)\n", core->outputWidth, core->outputHeight,
              core->compositionFocal, kFocal);
  std::printf("placement_error_px mean %.2f worst %.2f over %d neighbour pairs\n", pairs ? sum / pairs : 0.0, worst, pairs);
  return composed == 1 ? 0 : 2;
}
