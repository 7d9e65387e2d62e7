/*
 * Paints a repeatable synthetic scene as a function of direction and photographs it through the
 * engine's own camera model. Render poses a temporary photo, turns each sample position into a
 * direction and averages the scene's colours found there; SmoothScene instead builds a flat
 * picture of noise. FakeCallback hands stored pictures to the engine by path and records its
 * messages, so views and wrap have to be filled in before pixels are asked for.
 */
#include "mosaro/engine/tests/SyntheticScene.h"

#include <algorithm>
#include <cmath>

#include <windows.h>

#include <cmath>
#include <cstdio>

namespace scene {

namespace {
uint32_t Hash(int x, int y, int seed) {
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Blends the hashed bytes of the four surrounding lattice points bilinearly, giving 0 to 255.
// floor, unlike a cast, rounds down below zero: u = -0.3 gives cell -1 and fraction 0.7, so the
// pattern runs on across zero.
double Smooth(double u, double v, int seed, int channel) {
  int x = (int)std::floor(u), y = (int)std::floor(v);
  double fx = u - x, fy = v - y;
  auto at = [&](int i, int j) { return (double)((Hash(i, j, seed) >> (8 * channel)) & 0xFF); };
  return (at(x, y) * (1 - fx) + at(x + 1, y) * fx) * (1 - fy) + (at(x, y + 1) * (1 - fx) + at(x + 1, y + 1) * fx) * fy;
}

// Shared by all later renders until set again. Render applies it to the direction, so a direct
// ColourAt call ignores it.
double gDetail = 1.0;
}  // namespace

void SetDetailScale(double scale) { gDetail = scale; }

uint32_t ColourAt(double yaw, double pitch) {
  double c[3];
  for (int ch = 0; ch < 3; ++ch) c[ch] = 0.35 * Smooth(yaw / 0.15, pitch / 0.15, 1, ch);
  // Blocks of two sizes, each with its own random colour: sharp corners everywhere.
  const double sizes[2] = {0.045, 0.017};
  for (int k = 0; k < 2; ++k) {
    int bx = (int)std::floor(yaw / sizes[k] + 0.37 * k), by = (int)std::floor(pitch / sizes[k] + 0.61 * k);
    uint32_t h = Hash(bx, by, 7 + k);
    for (int ch = 0; ch < 3; ++ch) c[ch] += (k == 0 ? 0.4 : 0.25) * ((h >> (8 * ch)) & 0xFF);
  }
  uint32_t out = 0;
  for (int ch = 0; ch < 3; ++ch) {
    // The weights 0.35, 0.4 and 0.25 add up to 1 and the divisor comes to 255, so the sum is
    // already in range: parts of 200, 100 and 40 give about 70 + 40 + 10 = 120.
    int v = (int)(c[ch] * 255.0 / (0.35 * 255 + 0.65 * 255));
    v = v < 3 ? 3 : (v > 250 ? 250 : v);
    out |= (uint32_t)v << (8 * ch);
  }
  return out;
}

// The caller owns the returned photo. Pixel centres lie at whole coordinates, so the middle of a
// 640-pixel row is 319.5, not 320.
CKpic* PosedPhoto(const Camera& cam) {
  CKpic* p = new CKpic("truth", CRect(0, 0, cam.width, cam.height));
  p->yaw = cam.yaw;
  p->pitch = cam.pitch;
  p->roll = cam.roll;
  p->focal = cam.focal;
  p->lensK = cam.lensK;
  p->principal = Vec2d((cam.width - 1) * 0.5, (cam.height - 1) * 0.5);
  return p;
}

std::vector<uint32_t> Render(const Camera& cam, int samples) {
  CKpic* p = PosedPhoto(cam);
  std::vector<uint32_t> px((size_t)cam.width * cam.height);
  for (int y = 0; y < cam.height; ++y)
    for (int x = 0; x < cam.width; ++x) {
      // The mean of four samples inside the pixel, as a lens and sensor would give.
      int sum[3] = {0, 0, 0};
      for (int s = 0; s < samples; ++s) {
        // Bit 0 of s picks left or right and the rest upper or lower: s = 2 samples (x - 0.25, y +
        // 0.25). samples should be 1 or 4, since a fifth would fall at y + 0.75, outside the
        // pixel, and 0 would divide by zero below.
        Vec2d at = samples == 1 ? Vec2d(x, y) : Vec2d(x - 0.25 + 0.5 * (s & 1), y - 0.25 + 0.5 * (s >> 1));
        Vec2d d = p->PixelPosToDirection(at);
        uint32_t c = ColourAt(d.x * gDetail, d.y * gDetail);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
      }
      px[(size_t)y * cam.width + x] =
          (uint32_t)(sum[0] / samples) | ((uint32_t)(sum[1] / samples) << 8) | ((uint32_t)(sum[2] / samples) << 16);
    }
  delete p;
  return px;
}

std::vector<uint32_t> SmoothScene(int width, int height, uint32_t seed, double zoom) {
  // Value noise: a lattice of random values every few pixels, between them a smooth (cubic)
  // blend; seven scales from 96 rows down to 1.5, each 0.65 times as strong as the one above.
  auto lattice = [&](int channel, int scale, int i, int j) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(channel * 0x85EBCA77u + scale * 0xC2B2AE3Du);
    h ^= static_cast<uint32_t>(i) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<uint32_t>(j) * 0x165667B1u;
    h = (h ^ (h >> 13)) * 0x297A2D39u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0 - 0.5;
  };
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  std::vector<double> plane(static_cast<size_t>(width) * height * 3);
  for (int channel = 0; channel < 3; ++channel)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double v = 0, amplitude = 90;
        for (int scale = 0; scale < 7; ++scale, amplitude *= 0.65) {
          // Cells twice as long as high: streaks along the rows.
          const double cy = 96.0 * zoom / (1 << scale), cx = 2 * cy;
          const double fx = x / cx, fy = y / cy;
          const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
          const double tx = smooth(fx - i), ty = smooth(fy - j);
          const double top = lattice(channel, scale, i, j) * (1 - tx) + lattice(channel, scale, i + 1, j) * tx;
          const double bottom = lattice(channel, scale, i, j + 1) * (1 - tx) + lattice(channel, scale, i + 1, j + 1) * tx;
          v += amplitude * (top * (1 - ty) + bottom * ty);
        }
        plane[(static_cast<size_t>(y) * width + x) * 3 + channel] = 128 + v;
      }
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  for (size_t k = 0; k < px.size(); ++k) {
    uint32_t c = 0;
    for (int channel = 0; channel < 3; ++channel) {
      // The seven amplitudes add up to about 244.5 and lattice values stay within 0.5 of zero, so
      // the plane holds about 5.7 to 250.3 and the clamp is only a guard.
      const int v = std::max(0, std::min(255, static_cast<int>(std::lround(plane[k * 3 + channel]))));
      c |= static_cast<uint32_t>(v) << (8 * channel);
    }
    px[k] = c;
  }
  return px;
}

CRect FakeCallback::GetPhotoSize(CString path) {
  for (const View& v : views)
    if (CString(v.path.c_str()).CompareNoCase(path) == 0) return CRect(0, 0, v.width, v.height);
  return CRect();
}

int FakeCallback::LoadPhotoImage(CString path) {
  CKpic* photo = wrap ? wrap->GetPhotoByPath(path) : nullptr;
  if (!photo) return -1;
  for (const View& v : views)
    if (CString(v.path.c_str()).CompareNoCase(path) == 0) {
      // Sized before the indexed writes; a view's pixels must not outnumber width * height.
      photo->pixels.SetSize(v.width * v.height);
      for (size_t i = 0; i < v.pixels.size(); ++i) photo->pixels[(int)i] = v.pixels[i];
      ++loads;
      return 1;
    }
  return -1;
}

int FakeCallback::SortPhotoList() {
  if (wrap) wrap->SortPhotos();
  return 1;
}

// Keeps the format text without its arguments, and Said compares that text whole.
int FakeCallback::Ask(CString format, UINT, CString, CString) {
  asked.push_back(format.c_str());
  return askAnswer;
}

void FakeCallback::Notify(CString format, UINT, CString, CString) { notified.push_back(format.c_str()); }

void FakeCallback::SetStatusText(int, CString format, CString, CString) { status.push_back(format.c_str()); }

int FakeCallback::StepProgress(int key, int) {
  ++steps;
  if (key && cancelOnKey) return -1;
  // A countdown of 3 lets two calls pass and cancels the third, then rests at 0, so later calls go
  // on; the initial -1 never cancels.
  if (stepCountdown > 0 && --stepCountdown == 0) return -1;
  return 2;
}

bool FakeCallback::Said(const std::string& text) const {
  for (const auto* list : {&asked, &notified, &status})
    for (const std::string& s : *list)
      if (s == text) return true;
  return false;
}

// Opening with "wb" creates the file or empties an old one. When the folder exists already,
// CreateDirectoryA fails and the path is used all the same.
std::string MakePhotoFile(const std::string& name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string folder = std::string(dir) + "mosaro_engine_test";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "\\" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) std::fclose(f);
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

}  // namespace scene
