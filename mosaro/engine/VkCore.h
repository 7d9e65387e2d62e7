// The composition engine's core: the photo list (the reference photo first, fixed photos
// ahead of the others), the parameters and state words that the layout, composition,
// refinement and output share, and every engine operation. The program reaches it only
// through the facade CVkomp; it reaches the program only through CVkCallback.
//
// The members are implemented one subject per file: photo list (VkCore.cpp), mark-based
// placement (VkPlacement.cpp), composition run (VkCompose.cpp), position search
// (VkSearch.cpp), refinement (VkRefine.cpp), tie-point confirmation (VkConfirm.cpp), marks
// (VkMarks.cpp), layout operations (VkLayout.cpp), local matching (VkMatch.cpp), output
// (VkOutput.cpp), progress (VkProgress.cpp) and coordinate mapping (VkMapping.cpp).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mosaro/engine/Candidates.h"
#include "mosaro/engine/ColumnWorkers.h"
#include "mosaro/engine/Kpic.h"
#include "mosaro/engine/VkCallback.h"

// What one photo gives one pixel of the strip being rendered: where the pixel falls in the
// photo and the filtered, brightened colour it takes from there. Neither depends on the
// pass (only the weight does), so each is worked out once a strip, when first needed.
struct OutputSample {
  enum : uint8_t { kUnknown, kOutside, kInside, kColoured };
  Vec2d pos;         // photo pixel position
  double depth = 0;  // distance from the principal point, image plane
  int32_t edge = 0;  // whole pixels to the nearest edge of the photo
  uint32_t colour = 0;
  uint8_t state = kUnknown;
};

// Where one output pixel of the strip looks, the same for every photo: worked out when a
// photo first needs it.
struct OutputPoint {
  enum : uint8_t { kUnknown, kNowhere, kKnown };
  Vec2d direction;
  double tanPitch = 0;
  uint8_t state = kUnknown;
};

// One photo's part of one 16 × 16 block column of the strip: whether the block may take
// from the photo, the footprint and filter chosen for it, and its 256 samples.
struct OutputBlock {
  int32_t strip = -1;  // the render serial the block was worked out for
  bool touches = false;
  int mode = 0, taps = 1;
  double reach = 1;
  Vec2d j0, j1;
  Vec2d tapReach;  // how far from the pixel's position a tap can pass the reach test
  std::vector<OutputSample> samples;
};

class CVkCore : public CDocument {
  DOCVIEW_DECLARE_DYNCREATE(CVkCore)
 public:
  CVkCore();
  ~CVkCore() override;

  // ---- Fields ----
  CVkCallback* callback = nullptr;
  CRect bounds{-400, -300, 400, 300};
  CObList photos{10};
  double compositionFocal = 1000.0;
  int32_t method = 11;
  CObList renderList{10};
  int32_t fixedCount = 0;
  int32_t perPhotoFocal = 1;
  Vec2d principalPoint{0.5, 0.5};
  double distortion = -0.02;
  double distortionScale = 0.0;
  double searchThreshold = 0.0;
  CRect connectedRegion;
  int32_t counters[9] = {};
  int32_t lastPosition = 20735;
  int32_t progressState = 0;
  int32_t engineState = 0;
  // Output run.
  CRect outputRect;
  int32_t outputShape = 0;
  int32_t outputWidth = 2304, outputHeight = 2304;
  CRect outputPixelRect;
  CPoint outputOrigin;
  double outputScale = 1.0;
  int32_t edgeBrightening = 10;
  std::vector<int32_t> blockFlags;
  Vec2d shapeCentre;
  Vec2d shapeRadii;
  int32_t blocksAcross = 0, blocksDown = 0, blockCount = 0;
  // Position search.
  CandidateList candidates;

  // The key-state reader of the cancel keys (GetAsyncKeyState unless a test sets one).
  typedef SHORT (*KeyStateReader)(int virtualKey);
  void SetKeyStateReader(KeyStateReader reader) { keyReader_ = reader; }

  // ---- Photo list ----
  void AddPhoto(CString path);
  int RemovePhoto(int index);
  void RemovePhotoAt(int index);
  void DeleteAllPhotos();
  void SortFixedFirst();
  POSITION FindPhotoPos(const CString& path) const;
  int FindPhoto(const CString& path) const;
  CKpic* FindPhotoByPath(const CString& path) const;
  CKpic* GetPhotoAt(int index) const;
  CKpic* GetReferencePhoto() const { return GetPhotoAt(0); }
  int GetPhotoCount() const { return photos.GetCount(); }
  void MovePhotoToEnd(const CString& path);
  void SetMethod(int code);
  int GetMethod() const { return method; }
  BOOL IsAngleAcceptable(CKpic* photo) const;
  void LoadAllPhotoPixels();
  int LoadPhotoPixels(CKpic* photo);

  // ---- Mark-based placement ----
  void PlaceByMarks(CKpic* photo, int mark);
  void FixReferencePhoto(CKpic* photo);
  void FitFocalFromTwoPairs(CKpic* photo);
  void FitFocalFromPairs(CKpic* photo);
  void RefitPhoto(CKpic* photo);
  void FixPhoto(CKpic* photo);
  void FixAndRefitFollowers(CKpic* photo);
  void InitFocalAndRoll(CKpic* photo, CKpic* model);
  void ResetFocalAndRoll(CKpic* photo, CKpic* model);
  void PlaceFromFirstMark(CKpic* photo);

  // ---- Composition run ----
  int Compose();
  // Large photos: the positions found first on copies reduced to a long side near
  // kCoarseSide, and carried over to the photos themselves (placements and tie points),
  // where the refinement then matches the tie points at full size. Returns how many
  // photos it placed.
  static constexpr int kCoarseSide = 1200;
  // A long side more than a third over kCoarseSide: composed through the reduced copies,
  // its tie points settled between pixels.
  static bool IsLargePhoto(const CKpic* photo) {
    return photo && std::max(photo->Width(), photo->Height()) > kCoarseSide * 4 / 3;
  }
  int CoarsePass();
  int PlacePass(int total);
  PlacementCandidate NextCandidate();
  PlacementCandidate BestNeighbour(CKpic* photo);
  int PlacePhoto(CKpic* neighbour, CKpic* photo, int direction, int level);
  int CountConnected(int minState, int& count);
  CRect ConnectedRegion();
  CKpic* FindReferenceCellPhoto() const;
  int SetLayoutFrame(CRect cells);
  int LevelHorizon();
  int LevelRoll();

  // ---- Position search ----
  int FindPosition(CKpic* a, CKpic* b, int direction, int level);
  int GridSearch(CKpic* a, CRect window, CKpic* b, CPoint anchor, CandidateList& list);
  double CoarseSimilarity(CKpic* a, CKpic* b, int x, int y, int targetSamples, double best);
  double BlockSimilarity(CKpic* a, CKpic* b, int keyX, int keyY);
  double PixelSimilarity(CKpic* a, CKpic* b, int keyX, int keyY);

  // ---- Refinement ----
  int Refine();
  void RefineMarks(CKpic* photo, double scale, int window);
  void RefineMarksOfFixed(double scale, int window);
  void RecheckMarks(CKpic* photo);
  void RecheckAllMarks();
  int RematchMark(CKpic* photo, int mark);
  double SearchFocalLength();
  double SearchSharedFocalLength();
  double LayoutError(double focal);
  double SharedFocalError(double focal);
  void SearchLensCoefficient();
  void ApplyLensModel(CKpic* photo);
  void UpdateDistortionScale();
  int ExamineImages();
  int ImproveCurrentPhoto();

  // ---- Tie-point confirmation ----
  int ConfirmByTiePoints(CKpic* b);
  int ConfirmFromKeyPoint(CKpic* b, int kx, int ky, CPoint target);
  double PlacementDrift(CKpic* b, const Vec2d& startDir, double startRoll);
  int AddPropagatedMark(CKpic* b);
  int AddFeatureMark(CKpic* b);

  // ---- Marks ----
  CKpic* FindLinkedPartner(CKpic* photo, int key, int* slot) const;
  CKpic* FindUniquePartner(CKpic* photo, int key, int* slot) const;
  void RefreshLinks(CKpic* photo);
  void DeleteMarkPair(CKpic* photo, int slot);
  void DropFoundPairs(CKpic* photo);
  void ReanchorLinks(CKpic* photo);
  void UnplacePhoto(CKpic* photo);
  int CountLinkedAfterReference() const;
  int SetOriginMarkAt(const CString& path, int x, int y);

  // ---- Layout operations ----
  int RotateLayout(CPoint point, double angle);
  int MoveOrigin(CPoint point, double angle);
  void FitLayout(double focal);
  void RefitFrom(const CString& path);
  void RefitAll();
  void UpdateBounds();
  void ExtendBounds(CKpic* photo);
  CRect GetPhotoRect(CKpic* photo);
  CRect ProjectOutline(CKpic* view, CKpic* photo);
  void CancelAllLayouts();
  void UnfixAll();
  void UnfixFrom(CKpic* photo);
  void ClearTentative();

  // ---- Tie points and local matching ----
  CKpic* FindCoveringPhoto(CKpic* photo, const Vec2d& d);
  CKpic* AddMarkOnCoveringPhoto(CKpic* photo, int key, const Vec2d& d);
  CKpic* BestFeatureNear(CKpic* photo, Vec2d& d);
  CKpic* MakeVerifiedPair(CKpic* photo, Vec2d& p);
  int PairFromFeatures(CKpic* photo, int mark);
  int TiePointAt(CKpic* photo, int x, int y, int u, int v);
  int ConsolidatePairs(CKpic* photo);
  int RefineMark(CKpic* photo, int mark);
  int MatchMark(CKpic* photo, int mark, double scale, int level);
  // Large photos: a linked mark moved to where its partner's neighbourhood, resampled
  // between pixels, fits best (Gauss-Newton steps on the mean squared difference of the
  // two windows, each brought to one mean and spread). 1 moved; 0 left where it was.
  int MatchMarkFine(CKpic* photo, int mark);
  void MatchMarksFineOfFixed();
  int SampleMatchWindows(CKpic* partner, CKpic* photo, const Vec2d& partnerPos, const Vec2d& pos,
                         double scale);
  CPoint FindBestOffset(int level);
  void EvaluateOffset(CPoint offset);

  // ---- Output ----
  // The output's height follows the frame from the width, or is the one given (above 0).
  int PrepareOutput(int left, int top, int right, int bottom, int width, int shape, int height = 0);
  void SetOutputFrame(CRect rect, int width, int height = 0);
  int BeginOutput();
  void BuildRenderOrder();
  int RenderStrip(int strip, CArray<uint32_t, uint32_t>& buffer);
  int RenderPhotoStrip(int strip, CKpic* photo, std::vector<ColorSum>& acc, int radius);
  BOOL BlockTouchesPhoto(CKpic* photo, int x0, int y0);
  // Worker threads of the output run's block columns (the caller's own thread included).
  int RenderThreads() const { return workers_.Threads(); }

  // ---- Progress ----
  int PollProgress();
  int ResetProgress();
  void UpdateViews(CView* sender, LPARAM hint, CObject* object);

  // ---- Coordinate mapping ----
  Vec2d CompositionToDirection(const Vec2d& p) const;
  Vec2d DirectionToComposition(const Vec2d& d) const;
  Vec2d PointToDirection(int x, int y) const { return CompositionToDirection(Vec2d(x, y)); }
  CPoint DirectionToPoint(const Vec2d& d) const { return RoundPoint(DirectionToComposition(d)); }
  Vec2d OutputToComposition(double x, double y) const;
  Vec2d CompositionToOutput(const Vec2d& p) const;
  CPoint MapPoint(CKpic* photo, int x, int y) const;
  BOOL HitTestPhoto(CKpic* photo, int x, int y, int size, int margin) const;

 private:
  // Sends a text to the message bar through the callback (pane 0).
  void Status(const char* text, const CString& a1 = CString());
  void Message(const char* text, UINT type = 1);
  void FitNonReference(CKpic* photo, double* error);
  void ReferenceFit(CKpic* photo);
  int RotateOrMove(CPoint point, double angle, bool rotate);
  bool Cancelled() const { return progressState == -1; }
  bool SingleColumn() const { return connectedRegion.Width() == 0; }
  bool SingleRow() const { return connectedRegion.Height() == 0; }
  bool TwoDimensional() const { return connectedRegion.Width() > 0 && connectedRegion.Height() > 0; }
  void GrowthLoop(CKpic* b, bool byTiePoints, double& q, double startRoll, const Vec2d& startDir,
                  bool* failed);

  struct StripRun;
  void RenderBlockColumn(const StripRun& run, int bx);
  void SetUpBlock(CKpic* photo, OutputBlock& block, int x0, int y0);
  void LocateSample(const StripRun& run, OutputSample& sample, int x, int y, size_t idx);
  uint32_t FilteredColour(CKpic* photo, const OutputBlock& block, const OutputSample& sample, double maxdim) const;
  std::vector<OutputBlock>& BlocksOf(CKpic* photo);

  KeyStateReader keyReader_ = nullptr;
  // Output: each photo's blocks of the strip being rendered, the serial of that strip's
  // rendering, and the threads that share a photo's block columns (and a photo's contrast
  // map rows in the search).
  std::vector<std::pair<CKpic*, std::vector<OutputBlock>>> outputBlocks_;
  std::vector<OutputPoint> stripPoints_;
  int32_t renderSerial_ = 0;
  ColumnWorkers workers_;
  int lastCoveringSlot_ = -1;  // the slot AddMarkOnCoveringPhoto wrote last
  int examineCounter_ = 0;
  CKpic* lastFeaturePhoto_ = nullptr;
  CPoint lastFeatureCell_{-1, -1};
};

// Every photo of a core's list, in order.
template <typename F>
void ForEachPhoto(const CObList& list, F f) {
  POSITION pos = const_cast<CObList&>(list).GetHeadPosition();
  while (pos) f(static_cast<CKpic*>(const_cast<CObList&>(list).GetNext(pos)));
}
