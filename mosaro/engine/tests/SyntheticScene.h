// Test support: overlapping views of one synthetic scene taken by pinhole cameras with
// known direction, roll, focal length and lens distortion, and a callback that answers the
// engine as the program does (photo sizes, pixel loading, questions) while recording what
// the engine said.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mosaro/engine/Vkomp.h"

namespace scene {

// The scene's colour seen in a direction (yaw, pitch): random-coloured blocks of several
// sizes over smooth noise, so that every part has corners and no two parts look alike.
uint32_t ColourAt(double yaw, double pitch);
// Renders see the scene's pattern this many times finer (views of longer focal length keep
// the same detail per pixel); 1 unless set.
void SetDetailScale(double scale);

struct Camera {
  double yaw = 0, pitch = 0, roll = 0;
  double focal = 700;
  double lensK = 0;  // per-pixel radial coefficient, as a photo's lens coefficient
  int width = 640, height = 480;
};

// The view's pixels (COLORREF), rendered through the engine's camera model: the mean of
// four samples per pixel, or one (the benchmark's large views).
std::vector<uint32_t> Render(const Camera& cam, int samples = 4);
// A softly textured flat picture (0x00BBGGRR): per channel, smooth noise of a few large
// scales, stretched along the rows as clouds or water are, blurred, of low contrast; few
// places in it look like corners at the pixels' own contrast.
// zoom lengthens every scale of the texture: the same scene photographed with more pixels.
std::vector<uint32_t> SmoothScene(int width, int height, uint32_t seed, double zoom = 1.0);

// A photo object posed as the camera (for truth mappings).
CKpic* PosedPhoto(const Camera& cam);

// The engine's callback of the tests.
class FakeCallback : public CVkCallback {
 public:
  CVkompWrap* wrap = nullptr;
  struct View {
    std::string path;
    std::vector<uint32_t> pixels;
    int width, height;
  };
  std::vector<View> views;
  std::vector<std::string> asked, notified, status;
  std::vector<int> hints;
  int askAnswer = 1;
  int loads = 0;
  // StepProgress answers this once the countdown reaches 0 (−1 cancels).
  int stepCountdown = -1;
  // A key down during the run makes the user stop it.
  bool cancelOnKey = false;
  int steps = 0;

  CRect GetPhotoSize(CString path) override;
  int LoadPhotoImage(CString path) override;
  int SortPhotoList() override;
  int Ask(CString format, UINT type, CString a1, CString a2) override;
  void Notify(CString format, UINT type, CString a1, CString a2) override;
  void SetStatusText(int pane, CString format, CString a1, CString a2) override;
  void UpdateAllViews(CView*, LPARAM hint, CObject*) override { hints.push_back((int)hint); }
  int StepProgress(int key, int position) override;
  bool Said(const std::string& text) const;
};

// A folder of (empty) files standing for the photos, so that their paths exist.
std::string MakePhotoFile(const std::string& name);

}  // namespace scene
