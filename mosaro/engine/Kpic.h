// A source photo of a composition: the picture (path, size, pixels), its small display
// image, its cell on the layout grid, brightness and tone curve, layout state, placement on
// the sphere (focal length, yaw, pitch, roll, lens), up to 50 registration marks, the
// feature grid and contrast maps of the position search, and a backup of a tried layout.
//
// Pixels are COLORREF values (bits 0-7 red, 8-15 green, 16-23 blue), row-major, pixel
// (x, y) at y × W + x, the picture as it lies in its file.
#pragma once
#include <cstdint>

#include "mosaro/engine/EngineTypes.h"
#include "mosaro/engine/Geometry.h"
#include "platform/classlib/docview/CDC.h"
#include "platform/classlib/docview/CObList.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CString.h"

class CKpic;
class ColumnWorkers;

typedef CArray<uint32_t, uint32_t> CPixelArray;

// The application's record of a photo; the engine never reads it.
struct PhotoInfo {
  int32_t id = 0;
  CString fileName;
  CString modifiedText;  // "%Y/%m/%d %H:%M:%S"
  int32_t modifiedTime = 0;
  int32_t flag = 0;
  int32_t appValue1 = 0;
  int32_t appValue2 = 0;
};

struct MarkRecord {
  int32_t state = 0;  // 0 free; 1 set; 3 copied; 4 at a feature point; 5 at a requested place
  int32_t link = 0;   // 0 unlinked; 1 awaiting; 2 located; 3 linked; −1 rejected; −3; −4 origin
  Vec2d pos;
  Vec2d imagePoint;
  int32_t key = 0;
  Vec2d partnerDir;
  double rayAngle = 0.0;
  double rayBearing = 0.0;
  Vec2d dir;
  double linkError = 1.0;
};

struct FeaturePoint {
  int32_t x = 0, y = 0;
  int32_t score = 0;  // > 0 corner strength; 0 not evaluated; −1 edge; −2 flat; −3 uniform
  int32_t weight = 0;
  uint32_t centreColour = 0xFFFFFF;
  uint32_t meanColour = 0xFFFFFF;
  int32_t x2 = 0, y2 = 0, value3 = 0;
};

class CPhotoDib : public CObject {
  DOCVIEW_DECLARE_DYNAMIC(CPhotoDib)
 public:
  CPhotoDib();
  ~CPhotoDib() override;
  CPhotoDib(const CPhotoDib&) = delete;
  CPhotoDib& operator=(const CPhotoDib&) = delete;

  CKpic* displayOwner = nullptr;
  CString path;
  CRect size;
  CPixelArray pixels;
  CBitmap displayImage;
  CPoint layoutCell;
  int32_t rotation = 0;
  int32_t brightnessBase = 0;
  int32_t brightnessOffset = 0;
  int32_t toneCurve[256];
  int32_t layoutState = 0;
  int32_t exclusion = 0;
  double residual = 0.0;
  PhotoInfo* info;

  int Width() const { return size.Width(); }
  int Height() const { return size.Height(); }
  // The pixel array holds W × H pixels.
  bool IsLoaded() const;
  uint32_t PixelAt(int x, int y) const { return pixels[y * Width() + x]; }
};

struct LayoutBackup {
  double compositionFocal = 0.0;
  double focal = 0.0, yaw = 0.0, pitch = 0.0, roll = 0.0;
  MarkRecord marks[50];
  double residual = 0.0;
  double score = 1000000.0;
};

// The direction through the centre of each cell of a photo's grid of cell × cell pixels,
// with the tangent of its pitch: the position search compares a fixed photo's cells with a
// moving one's many times over, so each is worked out once while the camera stays as it is.
class CellDirections {
 public:
  struct Entry {
    Vec2d direction;
    double tanPitch = 0;
    uint32_t made = 0;  // the camera the entry was worked out for
  };
  // Makes the table fit the photo's camera now (emptied when anything of it changed).
  void Refresh(const CKpic& photo, int cell);
  // Cell (u, v) of the grid, which starts at the photo's top-left pixel.
  const Entry& At(const CKpic& photo, int u, int v);

 private:
  // Tiles of 16 × 16 cells, each made when a cell of it is first asked for: a search asks
  // for few of a large photo's small cells.
  static constexpr int kTile = 16;
  int cell_ = 0, across_ = 0, down_ = 0, tilesAcross_ = 0;
  uint32_t camera_ = 0;
  double pose_[9] = {};
  std::vector<std::vector<Entry>> tiles_;
  Entry spare_;
};

class CKpic : public CPhotoDib {
  DOCVIEW_DECLARE_DYNAMIC(CKpic)
 public:
  static constexpr int kMarkSlots = 50;
  static constexpr int kGrid = 32;

  CKpic(const CString& path, const RECT& size);
  ~CKpic() override;

  CPixelArray contrast4;
  CPixelArray contrast16;
  CellDirections cells4, cells16;
  double focal;
  double yaw = 0.0, pitch = 0.0, roll = 0.0;
  double lensK = 0.0;
  Vec2d principal;
  MarkRecord marks[kMarkSlots];
  FeaturePoint features[kGrid][kGrid];  // [column][row]
  int32_t featureStep = 0;
  int32_t featuresComplete = 0;
  // 1 once the grid, complete, held fewer than kFewCorners corners at the pixels' own
  // contrast (a smooth, softly textured scene): every window is then stretched to a fixed
  // contrast before it is scored, and the grid is scored again.
  int32_t featureStretch = 0;
  static constexpr int kFewCorners = 16;
  double saved[4];
  LayoutBackup backup;
  int32_t neighbourTries[9] = {};

  Vec2d Direction() const { return Vec2d(yaw, pitch); }

  // Brightness and display image.
  void AddBrightness(int delta);
  void AdjustBrightness(int bitsPerPixel, CDC* dc);
  bool CommitBrightness();
  void BakeBrightness();
  void BuildToneCurve(int step);
  void Redraw(int bitsPerPixel, CDC* dc);
  void CreateDisplayImage(int bitsPerPixel, CDC* dc);
  void RefreshDisplayImage();
  // The picture area of the 160 × 120 display image.
  CRect DisplayArea() const;

  // Mark storage.
  int AddMark(int key, const Vec2d& pos);
  int FreeMarkSlot() const;
  int GetMarkCount();
  void PackMarks();
  int CountLinkedMarks() const;
  int FirstLinkedMark() const;
  int CountSetLinkedMarks() const;
  int FindOriginMark() const;
  bool HasMarkKey(int key);
  void SetMarkRay(int slot);
  void UpdateMarkImagePoints();
  void UpdateMarkRays();
  void UpdateMarkGeometry();
  void WorstMark(int* count, int* slot, double* error) const;

  // Placement copies.
  void SavePlacement();
  void RestorePlacement();
  void BackupLayout(double compositionFocal, double score);
  void RestoreLayout();

  // Camera model.
  Vec2d PixelToImagePoint(const Vec2d& p) const;
  Vec2d ImagePointToPixel(const Vec2d& d) const;
  Vec2d ImagePointToDirection(const Vec2d& q) const;
  Vec2d DirectionToImagePoint(const Vec2d& d) const;
  // The same for many directions: the camera's sines and cosines taken once, and the
  // direction's tangent of pitch given with it.
  struct Turn {
    double sinPitch, cosPitch, sinRoll, cosRoll;
  };
  Turn CameraTurn() const;
  Vec2d DirectionToImagePoint(const Vec2d& d, double tanPitch, const Turn& turn) const;
  Vec2d PixelPosToDirection(const Vec2d& p) const { return ImagePointToDirection(PixelToImagePoint(p)); }
  Vec2d DirectionToPixelPos(const Vec2d& d) const;
  Vec2d DirectionToPixelPos(const Vec2d& d, double tanPitch, const Turn& turn) const;
  double OffAxisAngle(const Vec2d& q) const;
  bool SeesDirection(const Vec2d& d) const;
  bool SeesDirectionInside(const Vec2d& d) const;
  bool IsInsideMargin(int x, int y, int margin) const;
  CPoint DirectionToPixelPoint(const Vec2d& d) const { return RoundPoint(DirectionToPixelPos(d)); }
  CPoint DirectionToPixelPoint(const CellDirections::Entry& e, const Turn& turn) const {
    return RoundPoint(DirectionToPixelPos(e.direction, e.tanPitch, turn));
  }
  Vec2d PixelToDirection(int x, int y) const { return PixelPosToDirection(Vec2d(x, y)); }
  CPoint LocalToPixelPoint(int x, int y) const { return RoundPoint(ImagePointToPixel(Vec2d(x, y))); }

  // Placement fits.
  double PlacementError();
  bool PlaceFromTwoMarks(int i, int j);
  double FitFromMarkPairs();
  double PatternSearchStep();
  void PlacePixelAt(const Vec2d& p, const Vec2d& target);
  void PlaceFromOriginMark();
  double PairFocal(int i, int j) const;
  double EstimateFocal();
  double FocalResidual();
  void FitFreeFocal();
  void FitFixedFocal();
  double PlacementQuality(double fRef);

  // Features.
  // With workers, their threads share the rows (the maps are the same).
  bool BuildContrastMaps(ColumnWorkers* workers = nullptr);
  void BuildFeatureGrid();
  void EvaluateFeatureChunk();
  int FeatureScore(int x, int y, uint32_t* centreColour, uint32_t* meanColour);
  void WeightFeatures();
  void DampFeaturesNear(int x, int y);
  CPoint BestFeatureCell();
  CPoint NearestFeature(int x, int y, int minScore);
  CPoint FlattestPointInRect(const RECT& r);
  int FeatureScoreThreshold();

 private:
  void MarkRayFromImagePoint(MarkRecord& m) const;
  void ComputeFeatureStep();
};
