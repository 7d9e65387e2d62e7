// The benchmark driver's "compose FOLDER": the pictures of a folder composed as the program
// composes them, with how many joined and, against cameras.txt, the placement error.
#include "bench/mosaro/ComposeFolder.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "albumconverters/ImageFileOps.h"
#include "mosaro/engine/Geometry.h"
#include "mosaro/engine/tests/SyntheticScene.h"

namespace benchcompose {

namespace {

XTDList* gFormats = nullptr;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// A photo's pixels as the engine keeps them (0x00BBGGRR), read through the plug-ins.
bool ReadPixels(const std::string& path, ImageRecord& r) {
  ClearImage(r);
  try {
    ReadImageFile(*gFormats, path.c_str(), nullptr, r, 0, nullptr, nullptr);
  } catch (...) {
    return false;
  }
  return r.bits == 24 && r.width > 0 && r.height > 0;
}

// The folder's photos, each with its size and its pixels on demand.
class FolderCallback : public scene::FakeCallback {
 public:
  CRect GetPhotoSize(CString path) override {
    ImageRecord r;
    if (!ReadPixels(path.c_str(), r)) return CRect();
    const CRect size(0, 0, r.width, r.height);
    FreeImage(r);
    return size;
  }
  int LoadPhotoImage(CString path) override {
    CKpic* photo = wrap->GetPhotoByPath(path);
    ImageRecord r;
    if (!photo || !ReadPixels(path.c_str(), r)) return -1;
    photo->pixels.SetSize(r.width * r.height);
    uint32_t* out = photo->pixels.GetData();
    for (int y = 0; y < r.height; ++y) {
      const uint8_t* row = r.pixels + (size_t)y * r.rowBytes;
      for (int x = 0; x < r.width; ++x)
        out[(size_t)y * r.width + x] = row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16);
    }
    FreeImage(r);
    return 1;
  }
};

// What cameras.txt gives of one photo: a camera (name yaw pitch roll focal lens cell-x
// cell-y, as the synthetic views are written), or for a crop of one flat picture its place
// in that picture (name x y). The cell, when given, is the photo's layout cell.
struct Truth {
  bool camera = false;
  scene::Camera cam;
  Vec2d at;
  bool hasCell = false;
  CPoint cell;
};

}  // namespace

FolderResult ComposeFolder(std::string folder, XTDList& formats, bool print) {
  gFormats = &formats;
  FolderResult result;
  char full[MAX_PATH];
  GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
  folder = full;
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      const size_t dot = name.rfind('.');
      std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          (ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "png" || ext == "gif"))
        names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    if (print) std::printf("no pictures in %s\n", folder.c_str());
    return result;
  }
  std::vector<Truth> truths(names.size());
  bool haveTruth = false;
  if (FILE* f = std::fopen((folder + "\\cameras.txt").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      char name[260];
      double v[7];
      int cx = 0, cy = 0;
      const int n = std::sscanf(line, "%259s %lf %lf %lf %lf %lf %d %d", name, &v[0], &v[1], &v[2], &v[3], &v[4], &cx, &cy);
      for (size_t i = 0; i < names.size(); ++i) {
        if (_stricmp(names[i].c_str(), name) != 0) continue;
        Truth& t = truths[i];
        if (n >= 8) {
          t.camera = true;
          t.cam.yaw = v[0], t.cam.pitch = v[1], t.cam.roll = v[2], t.cam.focal = v[3], t.cam.lensK = v[4];
          t.hasCell = true, t.cell = CPoint(cx, cy);
        } else if (n >= 3) {
          t.at = Vec2d(v[0], v[1]);
        } else {
          continue;
        }
        haveTruth = true;
      }
    }
    std::fclose(f);
  }
  CVkompWrap wrap;
  FolderCallback cb;
  cb.wrap = &wrap;
  wrap.SetCallback(&cb);
  wrap.Core()->SetKeyStateReader([](int) -> SHORT { return 0; });
  std::vector<CKpic*> photos;
  const int n = static_cast<int>(names.size());
  for (int i = 0; i < n; ++i) {
    const std::string path = folder + "\\" + names[i];
    wrap.AddPhoto(path.c_str());
    CKpic* p = wrap.GetPhotoByPath(path.c_str());
    if (!p) {
      if (print) std::printf("not registered: %s\n", path.c_str());
      return result;
    }
    if (!truths[i].hasCell) truths[i].cell = CPoint(i - (n - 1) / 2, 0);
    wrap.SetPhotoGridPos(p, truths[i].cell.x, truths[i].cell.y);
    photos.push_back(p);
    if (truths[i].camera) {
      truths[i].cam.width = p->Width();
      truths[i].cam.height = p->Height();
    }
  }
  // The layout frame over the cells, as the program hands it on.
  CRect cells(1000, 1000, -1000, -1000);
  for (const Truth& t : truths) {
    cells.left = std::min(cells.left, t.cell.x), cells.right = std::max(cells.right, t.cell.x);
    cells.top = std::min(cells.top, t.cell.y), cells.bottom = std::max(cells.bottom, t.cell.y);
  }
  wrap.SetLayoutFrame(CRect(cells.left, cells.top, cells.right + 1, cells.bottom + 1));
  // The features each photo offers the search: corners found, and the cells refused as
  // edges, as too little texture and as nearly uniform.
  wrap.Core()->LoadAllPhotoPixels();
  for (size_t i = 0; i < photos.size(); ++i) {
    CKpic* p = photos[i];
    p->BuildFeatureGrid();
    int corners = 0, edges = 0, flat = 0, uniform = 0;
    for (auto& column : p->features)
      for (const FeaturePoint& f : column) {
        corners += f.score > 0, edges += f.score == -1, flat += f.score == -2, uniform += f.score == -3;
      }
    // The contrast maps the search compares: how many of their cells are too dark to be
    // compared at all (a channel total of 2 or less is left out, as a black pixel is).
    p->BuildContrastMaps();
    auto dark = [](const CPixelArray& map) {
      int n = 0;
      for (int k = 0; k < map.GetSize(); ++k) {
        const uint32_t c = map[k];
        n += (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) <= 2;
      }
      return n;
    };
    if (print)
      std::printf("features %s corners %d edges %d little_texture %d uniform %d threshold %d; contrast cells too dark: "
                  "%d of %d (4 px), %d of %d (16 px)\n",
                  names[i].c_str(), corners, edges, flat, uniform, p->FeatureScoreThreshold(), dark(p->contrast4),
                  (int)p->contrast4.GetSize(), dark(p->contrast16), (int)p->contrast16.GetSize());
  }
  auto t0 = Clock::now();
  const int composed = wrap.Compose();
  const double composeMs = Ms(t0);
  int joined = 0;
  for (CKpic* p : photos) joined += p->layoutState >= 3;
  result.photos = n;
  result.joined = joined;
  result.composed = composed;
  if (print) std::printf("photos %d joined %d composed %d compose_ms %.0f method %d\n", n, joined, composed, composeMs,
                         wrap.GetMethod());
  for (size_t i = 0; i < photos.size() && print; ++i)
    std::printf("  %s cell %d,%d state %d focal %.1f yaw %.5f pitch %.5f roll %.5f\n", names[i].c_str(),
                (int)truths[i].cell.x, (int)truths[i].cell.y, photos[i]->layoutState, photos[i]->focal, photos[i]->yaw,
                photos[i]->pitch, photos[i]->roll);
  if (!haveTruth) return result;
  // Where a pixel of B in the middle of the pair's overlap lands in A, engine against truth.
  double sum = 0, worst = 0;
  int pairs = 0, unjoined = 0;
  for (size_t a = 0; a < photos.size(); ++a)
    for (size_t b = 0; b < photos.size(); ++b) {
      const CPoint d = truths[a].cell - truths[b].cell;
      if (a == b || std::abs(d.x) + std::abs(d.y) != 1) continue;
      if (photos[a]->layoutState < 3 || photos[b]->layoutState < 3) {
        ++unjoined;
        continue;
      }
      Vec2d pb, truth;
      if (truths[a].camera && truths[b].camera) {
        std::unique_ptr<CKpic> ta(scene::PosedPhoto(truths[a].cam)), tb(scene::PosedPhoto(truths[b].cam));
        pb = tb->DirectionToPixelPos(MidDirection(ta->Direction(), tb->Direction()));
        truth = ta->DirectionToPixelPos(tb->PixelPosToDirection(pb));
      } else {
        // Crops of one picture: the middle of the overlap, the same point of the picture.
        const Vec2d centreA = truths[a].at + Vec2d(photos[a]->Width() / 2.0, photos[a]->Height() / 2.0);
        const Vec2d centreB = truths[b].at + Vec2d(photos[b]->Width() / 2.0, photos[b]->Height() / 2.0);
        const Vec2d mid = (centreA + centreB) * 0.5;
        pb = mid - truths[b].at;
        truth = mid - truths[a].at;
      }
      const Vec2d off = photos[a]->DirectionToPixelPos(photos[b]->PixelPosToDirection(pb)) - truth;
      const double e = off.Length();
      if (print)
        std::printf("  %s in %s: off by %.2f, %.2f at %.0f, %.0f\n", names[b].c_str(), names[a].c_str(), off.x, off.y,
                    truth.x, truth.y);
      sum += e;
      worst = std::max(worst, e);
      ++pairs;
    }
  result.pairs = pairs;
  result.unjoinedPairs = unjoined;
  result.meanError = pairs ? sum / pairs : 0.0;
  result.worstError = worst;
  if (print)
    std::printf("placement_error_px mean %.2f worst %.2f over %d neighbour pairs (%d pairs not joined)\n",
                result.meanError, worst, pairs, unjoined);
  return result;
}


}  // namespace benchcompose
