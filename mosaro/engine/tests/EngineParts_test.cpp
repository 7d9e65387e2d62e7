// The engine's rules one subject at a time, as tables of cases: the photo (tone curve,
// brightness, display image, marks), projections and rounding, focal solvers, features,
// the photo list, candidates and keys, the local matcher, progress polling, output set-up
// and rendering rules, and coordinate mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mosaro/engine/EngineScratch.h"
#include "mosaro/engine/FocalSolvers.h"
#include "mosaro/engine/tests/SyntheticScene.h"
#include "platform/Sjis.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

using namespace vk;

// The matcher's table helpers (VkMatch.cpp).
void ClearOffsetGrid();
void OffsetCost(int dx, int dy);
int AcceptOffset(CPoint o);
void NormaliseTemplate();

namespace {

constexpr double kDeg = kPi / 180;

std::unique_ptr<CKpic> Photo(int w, int h, uint32_t fill = 0x808080) {
  std::unique_ptr<CKpic> p(new CKpic("p.jpg", CRect(0, 0, w, h)));
  p->pixels.SetSize(w * h);
  for (int i = 0; i < w * h; ++i) p->pixels[i] = fill;
  return p;
}

CKpic* AddTo(CVkCore& core, const char* path, int state, int w = 640, int h = 480) {
  CKpic* p = new CKpic(path, CRect(0, 0, w, h));
  p->layoutState = state;
  core.photos.AddTail(p);
  return p;
}

SHORT gKeys[256];
SHORT ReadKeys(int k) { return gKeys[k & 0xFF]; }

}  // namespace

TEST(EnginePhoto, ToneCurveBrightnessAndDisplayImage) {
  auto p = Photo(4, 2);
  struct Curve {
    int step, in, out;
  } curves[] = {{0, 77, 77}, {10, 48, 128}, {10, 0, 0}, {10, 255, 255}, {-10, 208, 128}, {-10, 0, 0}};
  for (const Curve& c : curves) {
    p->BuildToneCurve(c.step);
    EXPECT_EQ(p->toneCurve[c.in], c.out) << c.step << " " << c.in;
  }
  struct Clamp {
    int base, offset, after;
  } clamps[] = {{3, 9, 7}, {-10, -4, 0}, {0, 12, 10}, {0, -3, -3}};
  for (const Clamp& c : clamps) {
    p->brightnessBase = c.base;
    p->brightnessOffset = c.offset;
    p->AdjustBrightness(24, nullptr);
    EXPECT_EQ(p->brightnessOffset, c.after) << c.base << " " << c.offset;
  }
  // Commit: nothing pending; a first step baked at once; a further step reloads.
  p->brightnessBase = 0;
  p->brightnessOffset = 0;
  EXPECT_FALSE(p->CommitBrightness());
  p->brightnessOffset = 4;
  EXPECT_TRUE(p->CommitBrightness());
  EXPECT_EQ(p->brightnessBase, 4);
  EXPECT_NE(p->pixels[0], 0x808080u);
  EXPECT_EQ(p->pixels.GetSize(), 8);
  p->brightnessOffset = 2;
  EXPECT_TRUE(p->CommitBrightness());
  EXPECT_EQ(p->brightnessBase, 6);
  EXPECT_EQ(p->pixels.GetSize(), 0);

  struct Area {
    int w, h;
    CRect area;
  } areas[] = {{4000, 3000, CRect(0, 0, 160, 120)}, {3000, 4000, CRect(35, 0, 125, 120)}, {1600, 400, CRect(0, 40, 160, 80)}};
  for (const Area& a : areas) EXPECT_EQ(CKpic("x", CRect(0, 0, a.w, a.h)).DisplayArea(), a.area) << a.w;

  // Below 16 bits the display image is made with 24; at 16 bits the refresh writes 5-6-5.
  auto q = Photo(320, 240, RGB(255, 0, 255));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  q->CreateDisplayImage(8, &dc);
  BITMAP bm;
  ASSERT_TRUE(q->displayImage.GetBitmap(&bm));
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmWidth, 160);
  q->CreateDisplayImage(16, &dc);
  ASSERT_TRUE(q->displayImage.GetBitmap(&bm));
  EXPECT_EQ(bm.bmBitsPixel, 16);
  q->RefreshDisplayImage();
  uint16_t bits[160 * 120];
  ASSERT_EQ(q->displayImage.GetBitmapBits(sizeof bits, bits), sizeof bits);
  EXPECT_EQ(bits[60 * 160 + 80], 0xF81F);  // red and blue full, green none
}

TEST(EnginePhoto, MarkStorage) {
  CKpic p("m.jpg", CRect(0, 0, 640, 480));
  for (int slot : {0, 1, 5}) {
    p.marks[slot].state = 1;
    p.marks[slot].key = 100 + slot;
  }
  EXPECT_EQ(p.GetMarkCount(), 3);
  EXPECT_EQ(p.marks[2].key, 105);
  EXPECT_EQ(p.marks[5].state, 0);
  // An origin mark behind a free slot is not seen.
  p.marks[4].state = 1;
  p.marks[4].link = -4;
  p.marks[4].key = 21327;
  EXPECT_EQ(p.FindOriginMark(), -3);
  p.marks[4].state = 0;
  p.marks[3].state = 1;
  p.marks[3].link = -4;
  p.marks[3].key = 21327;
  EXPECT_EQ(p.FindOriginMark(), 3);
  // With no rated mark, WorstMark reports none and slot 48.
  int count = -1, slot = -1;
  double error;
  p.WorstMark(&count, &slot, &error);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(slot, 48);
  p.marks[1].link = 3;
  p.marks[1].partnerDir = Vec2d(0.1, 0.0);
  p.marks[2].link = 0;
  p.UpdateMarkGeometry();
  EXPECT_EQ(p.marks[2].linkError, 1.0);
  p.WorstMark(&count, &slot, &error);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(p.AddMark(7, Vec2d(640.2, 10.0)), -2);  // rounds to 640: outside
  EXPECT_EQ(p.AddMark(7, Vec2d(639.4, 10.0)), 4);
}

TEST(EngineGeometry, ProjectionsMarkersAndRounding) {
  struct Fwd {
    int method;
    Vec2d dir;
    Vec2d point;
  } fwd[] = {
      {11, Vec2d(kPi / 4, 0.0), Vec2d(1000.0, 0.0)},
      {11, Vec2d(3 * kPi / 4, 0.1), Vec2d(32766, 32766)},
      {11, Vec2d(-3 * kPi / 4, -0.1), Vec2d(-32766, -32766)},
      {11, Vec2d(0.2, kPi / 2), Vec2d(1e8, 1e8)},
      {10, Vec2d(kPi / 4, 0.0), Vec2d(1000.0, 0.0)},  // other codes as 11
      {21, Vec2d(0.5, 0.2), Vec2d(500.0, 1000 * std::tan(0.2))},
      {31, Vec2d(0.0, 0.0), Vec2d(0, 0)},
      {31, Vec2d(0.0, 0.5), Vec2d(0.0, 2000 * std::tan(0.25))},
  };
  for (const Fwd& f : fwd) {
    Vec2d p = ProjectDirection(f.method, f.dir, 1000);
    EXPECT_NEAR(p.x, f.point.x, 1e-6 * std::max(1.0, std::fabs(f.point.x))) << f.method << " " << f.dir.x;
    EXPECT_NEAR(p.y, f.point.y, 1e-6 * std::max(1.0, std::fabs(f.point.y))) << f.method << " " << f.dir.x;
  }
  Vec2d back = UnprojectPoint(11, Vec2d(1000, 0), 1000);
  EXPECT_NEAR(back.x, kPi / 4, 1e-8);
  EXPECT_EQ(back.y, 0.0);
  for (int m : {11, 21, 31}) {
    Vec2d d = UnprojectPoint(m, ProjectDirection(m, Vec2d(0.3, -0.2), 800), 800);
    // The fisheye steps through the engine's π (3.14159265): agreement to 1e-7.
    EXPECT_NEAR(d.x, 0.3, 1e-7) << m;
    EXPECT_NEAR(d.y, -0.2, 1e-7) << m;
  }
  EXPECT_GT(UnprojectPoint(31, Vec2d(0, 8000), 1000).x, kTwoPi);  // beyond 5π/6: no valid yaw

  Vec2d d1 = DestinationDirection(Vec2d(0.0, 0.0), 0, 0.5);
  EXPECT_NEAR(d1.x, 0.0, 1e-12);
  EXPECT_NEAR(d1.y, 0.5, 1e-12);
  Vec2d d2 = DestinationDirection(Vec2d(0.0, 0.0), kPi / 2, 0.5);
  EXPECT_NEAR(d2.x, -0.5, 1e-8);
  EXPECT_NEAR(d2.y, 0.0, 1e-8);
  Vec2d dir(0.4, -0.3);
  Vec2d again = DestinationDirection(Vec2d(0.0, 0.0), DirectionBearing(dir.x, dir.y), AngleFromAxis(dir.x, dir.y));
  EXPECT_NEAR(again.x, dir.x, 1e-9);
  EXPECT_NEAR(again.y, dir.y, 1e-9);

  struct Dev {
    double a, d;
  } devs[] = {{80, 10}, {-100, 10}, {45, 45}, {90, 0}};
  for (const Dev& d : devs) EXPECT_NEAR(RightAngleDeviation(d.a * kDeg), d.d * kDeg, 1e-9) << d.a;

  struct Round {
    double v;
    int r;
  } rounds[] = {{32767.2, 32766}, {-40000, -32767}, {2.5, 3}, {-2.5, -2}, {1e8, 32766}};
  for (const Round& r : rounds) EXPECT_EQ(RoundPoint(Vec2d(r.v, 0.0)).x, r.r) << r.v;

  EXPECT_FALSE(Vec2d(3.14159265, 0.0).IsValidDirection());
  EXPECT_TRUE(Vec2d(0.0, 1.5).IsValidDirection());
  EXPECT_FALSE(Vec2d(0.0, 1.6).IsValidDirection());

  CKpic cam("c", CRect(0, 0, 640, 480));
  cam.focal = 40;
  EXPECT_EQ(cam.ImagePointToDirection(Vec2d(100, 50)), Vec2d(0.0, 0.0));
  cam.lensK = 0.0001;
  cam.principal = Vec2d(100, 100);
  EXPECT_EQ(cam.PixelToImagePoint(Vec2d(108, 100)), Vec2d(8.0, 0.0));  // within 10: left alone
  EXPECT_NE(cam.PixelToImagePoint(Vec2d(150, 100)), Vec2d(50.0, 0.0));
  cam.focal = 700;
  cam.yaw = 0.2;
  cam.pitch = -0.1;
  cam.roll = 0.05;
  Vec2d px = cam.DirectionToPixelPos(cam.PixelPosToDirection(Vec2d(500, 60)));
  EXPECT_NEAR(px.x, 500, 1e-6);
  EXPECT_NEAR(px.y, 60, 1e-6);
}

TEST(EngineFocal, SolversAndMeasures) {
  double alpha = 2 * std::atan(100.0 / 1000);
  EXPECT_NEAR(FocalFromAngle(alpha, Vec2d(100, 0), Vec2d(-100, 0)), 1000, 1e-6);
  EXPECT_EQ(FocalFromAngle(alpha, Vec2d(100, 0), Vec2d(100, 0)), 100000.0);

  // A photo whose marks agree on 1000 except one whose partner points elsewhere.
  CKpic p("f", CRect(0, 0, 640, 480));
  CKpic truth("t", CRect(0, 0, 640, 480));
  truth.focal = 1000;
  const Vec2d pts[6] = {{-250, -180}, {240, -170}, {-230, 190}, {260, 200}, {10, -5}, {120, 60}};
  for (int i = 0; i < 6; ++i) {
    MarkRecord& m = p.marks[i];
    m.state = 1;
    m.link = 3;
    m.imagePoint = pts[i];
    m.partnerDir = truth.ImagePointToDirection(pts[i]);
  }
  p.marks[5].partnerDir = truth.ImagePointToDirection(Vec2d(-200, 260));  // elsewhere: its pairs disagree
  // Taken whole, the pair estimates (weighted by the points' spread) drift well off 1000;
  // the estimate keeps only those within 0.7..1.3 of that mean.
  double sv = 0, sw = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) {
      double w = (pts[i] - pts[j]).Length();
      sv += p.PairFocal(i, j) * w;
      sw += w;
    }
  EXPECT_GT(std::fabs(sv / sw - 1000), 100);
  EXPECT_LT(p.EstimateFocal(), 1000000.0);
  EXPECT_NEAR(p.focal, 1000, 30);

  // 15 corresponding marks make 105 pairs of pairs; 99 are counted.
  CKpic a("a", CRect(0, 0, 640, 480)), b("b", CRect(0, 0, 640, 480));
  for (int i = 0; i < 15; ++i) {
    a.marks[i].state = b.marks[i].state = 1;
    b.marks[i].link = 3;
    a.marks[i].key = b.marks[i].key = 500 + i;
    a.marks[i].imagePoint = Vec2d(-300 + 40 * i, -100 + 13 * i);
    b.marks[i].imagePoint = Vec2d(-280 + 40 * i, -90 + 13 * i);
  }
  EXPECT_EQ(CollectMarkPairs(&a, &b), 99);

  // A common focal search started at 5000 begins at 3000 and stops on its first move out
  // of 2400..3750 (the records' own focal length is 1000).
  MarkPairRecord recs[3];
  CKpic cam("c", CRect(0, 0, 640, 480));
  cam.focal = 1000;
  CKpic cam2("c2", CRect(0, 0, 640, 480));
  cam2.focal = 1000;
  cam2.yaw = 0.3;
  const Vec2d q[4] = {{150, -100}, {250, 120}, {200, 10}, {280, -150}};
  for (int i = 0; i < 3; ++i) {
    recs[i].a1 = q[i];
    recs[i].a2 = q[i + 1];
    recs[i].b1 = cam2.DirectionToImagePoint(cam.ImagePointToDirection(q[i]));
    recs[i].b2 = cam2.DirectionToImagePoint(cam.ImagePointToDirection(q[i + 1]));
  }
  double f = FitCommonFocal(recs, 3, 5000);
  EXPECT_LT(f, 2400);
  EXPECT_GT(f, 2000);
  EXPECT_NEAR(FitCommonFocal(recs, 3, 1100), 1000, 30);
  double fA = 1100;
  double fB = FitTwoFocals(recs, 3, fA);
  EXPECT_NEAR(fA, 1000, 50);
  EXPECT_NEAR(fB, 1000, 50);

  // Quality and error measures.
  CKpic g("g", CRect(0, 0, 640, 480));
  g.focal = 800;
  for (int i = 0; i < 3; ++i) {
    g.marks[i].state = 1;
    g.marks[i].link = 3;
    g.marks[i].pos = Vec2d(100 + 100 * i, 100 + 50 * i);
  }
  g.UpdateMarkGeometry();
  for (int i = 0; i < 3; ++i) g.marks[i].partnerDir = g.marks[i].dir;
  EXPECT_NEAR(g.PlacementError(), 0.3, 1e-9);
  g.residual = 0;
  EXPECT_EQ(g.PlacementQuality(800), 0.0);
  g.marks[2].link = 0;
  EXPECT_NEAR(g.PlacementError(), 10.0, 1e-9);
  EXPECT_NEAR(g.PlacementQuality(800), 1000000.0 / 3, 0.01);
}

TEST(EngineFeatures, GridStepScoresContrastAndWeights) {
  auto small = Photo(100, 60);
  small->BuildFeatureGrid();
  EXPECT_EQ(small->featureStep, 20);
  EXPECT_EQ(small->featuresComplete, 1);
  // Cells at least 20 pixels inside: centres (30, 30), (50, 30), (70, 30); the grey scores −3.
  int scored = 0;
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j)
      if (small->features[i][j].score != 0) {
        ++scored;
        EXPECT_EQ(small->features[i][j].score, -3);
      }
  EXPECT_EQ(scored, 3);
  EXPECT_EQ(small->FeatureScoreThreshold(), 0);
  EXPECT_EQ(small->NearestFeature(50, 30, 0), CPoint(0, 0));
  EXPECT_EQ(small->FeatureScore(13, 30, nullptr, nullptr), 0);  // closer than 14 to the edge

  auto tiny = Photo(7, 7);
  EXPECT_TRUE(tiny->BuildContrastMaps());
  EXPECT_EQ(tiny->contrast4.GetSize(), 1);
  EXPECT_EQ(tiny->contrast16.GetSize(), 0);

  // Weights: by distance from the edge, then near a mark (480 high, step 20).
  std::unique_ptr<CKpic> w(scene::PosedPhoto(scene::Camera()));
  w->pixels.SetSize(640 * 480);
  std::vector<uint32_t> px = scene::Render(scene::Camera());
  for (int i = 0; i < 640 * 480; ++i) w->pixels[i] = px[(size_t)i];
  w->BuildFeatureGrid();
  EXPECT_EQ(w->featureStep, 20);
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 24; ++j) w->features[i][j].score = 50;  // every cell a feature
  w->WeightFeatures();
  struct Weight {
    int i, j, weight;
  } weights[] = {{0, 5, 0} /* x = 10 */, {5, 5, 128} /* e = 110 */, {16, 12, 110} /* e = 240 > 120 */};
  for (const Weight& c : weights) EXPECT_EQ(w->features[c.i][c.j].weight, c.weight) << c.i << "," << c.j;
  w->marks[0].state = 1;
  w->marks[0].pos = Vec2d(335, 250);  // 5 from (330, 250), 50 from (330, 300)... and (290, 230)
  w->WeightFeatures();
  EXPECT_EQ(w->features[16][12].weight, 0);
  EXPECT_EQ(w->features[16][14].weight, 110 / 2 / 10);  // (330, 290): 40.3 away
}

// A photo with too few corners at its own contrast is scored again with every window
// stretched: a softly textured scene then offers corners; the synthetic scene, with corners
// enough, and a grey photo, with no texture at all, keep their scores.
TEST(EngineFeatures, ASmoothPhotoIsScoredWithItsWindowsStretched) {
  const int w = 1400, h = 1000;
  const std::vector<uint32_t> smooth = scene::SmoothScene(w, h, 7);
  std::unique_ptr<CKpic> soft(new CKpic("soft.jpg", CRect(0, 0, w, h)));
  soft->pixels.SetSize(w * h);
  for (int i = 0; i < w * h; ++i) soft->pixels[i] = smooth[(size_t)i];
  std::unique_ptr<CKpic> sharp(scene::PosedPhoto(scene::Camera()));
  sharp->pixels.SetSize(640 * 480);
  const std::vector<uint32_t> px = scene::Render(scene::Camera());
  for (int i = 0; i < 640 * 480; ++i) sharp->pixels[i] = px[(size_t)i];
  auto grey = Photo(640, 480);
  const struct {
    CKpic* photo;
    int stretched;
    bool corners;
  } rows[] = {{soft.get(), 1, true}, {sharp.get(), 0, true}, {grey.get(), 1, false}};
  for (const auto& row : rows) {
    row.photo->BuildFeatureGrid();
    EXPECT_EQ(row.photo->featuresComplete, 1);
    EXPECT_EQ(row.photo->featureStretch, row.stretched) << row.photo->path.c_str();
    int corners = 0;
    for (const auto& column : row.photo->features)
      for (const FeaturePoint& f : column) corners += f.score > 0;
    EXPECT_EQ(corners >= CKpic::kFewCorners, row.corners) << row.photo->path.c_str() << ": " << corners;
  }
}

TEST(EngineCore, PhotoListOrderQuestionsAndAngles) {
  CVkompWrap wrap;
  scene::FakeCallback cb;
  cb.wrap = &wrap;
  wrap.SetCallback(&cb);
  CVkCore* core = wrap.Core();
  const int states[5] = {3, 0, 3, 2, 3};
  for (int i = 0; i < 5; ++i) AddTo(*core, ("p" + std::to_string(i + 1)).c_str(), states[i]);
  core->SortFixedFirst();
  const char* order[5] = {"p1", "p3", "p5", "p2", "p4"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(wrap.GetPhoto(i)->path, order[i]);
  EXPECT_EQ(wrap.GetFixedCount(), 3);

  // The fixed reference photo stays while others are fixed.
  EXPECT_EQ(wrap.RemovePhoto(0), 5);
  ASSERT_EQ(cb.asked.size(), 1u);
  EXPECT_EQ(cb.asked[0].substr(0, 4), "@@Y ");
  // A fixed photo that later ones build on: one question; OK makes them tentative.
  wrap.GetPhoto(3)->layoutState = 3;
  core->SortFixedFirst();
  ASSERT_EQ(wrap.GetFixedCount(), 4);
  cb.askAnswer = 2;
  EXPECT_EQ(wrap.RemovePhoto(1), 5);
  EXPECT_EQ(cb.asked.size(), 2u);
  cb.askAnswer = 1;
  EXPECT_EQ(wrap.RemovePhoto(1), 4);
  EXPECT_EQ(cb.asked.size(), 3u);
  EXPECT_EQ(wrap.GetFixedCount(), 1);

  struct Angle {
    int method;
    double yaw, pitch;
    BOOL ok;
  } angles[] = {{11, 0.48 * kPi, 0, 0}, {21, 0.48 * kPi, 0, 1}, {31, 3.0, 1.5, 1},
                {11, 0, 0.47 * kPi, 1}, {21, 0, 0.48 * kPi, 0}};
  CKpic* p = wrap.GetPhoto(0);
  for (const Angle& a : angles) {
    core->method = a.method;
    p->yaw = a.yaw;
    p->pitch = a.pitch;
    EXPECT_EQ(wrap.IsAngleAcceptable(p), a.ok) << a.method << " " << a.yaw << " " << a.pitch;
  }
}

TEST(EngineCore, AddingPhotosByPath) {
  CVkompWrap wrap;
  scene::FakeCallback cb;
  cb.wrap = &wrap;
  wrap.SetCallback(&cb);
  std::string path = scene::MakePhotoFile("Add\x95\x5C.jpg");
  cb.views.push_back({path, {}, 640, 480});
  wrap.AddPhoto(path.c_str());
  EXPECT_EQ(wrap.GetPhotoCount(), 1);
  CString upper(path.c_str());
  upper.MakeUpper();
  wrap.AddPhoto(upper);  // the same file in other letters
  EXPECT_EQ(wrap.GetPhotoCount(), 1);
  EXPECT_TRUE(cb.asked.empty());
  // A relative path registers its full path.
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  // The folder ends before the name (whose last byte but four is a trail byte 5C).
  std::string folder = path.substr(0, (size_t)(sjis::FileNamePart(path.c_str()) - path.c_str()));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  std::string other = scene::MakePhotoFile("rel.jpg");
  cb.views.push_back({other, {}, 480, 640});
  wrap.AddPhoto("rel.jpg");
  SetCurrentDirectoryA(cwd);
  ASSERT_EQ(wrap.GetPhotoCount(), 2);
  EXPECT_STREQ(wrap.GetPhoto(1)->path, other.c_str());
  EXPECT_EQ(wrap.FindPhoto("nothing.jpg"), -1);
  EXPECT_EQ(wrap.FindPhoto(path.c_str()), 0);
  // The two messages: no such file, and a file the program cannot read.
  wrap.AddPhoto("missing-photo.jpg");
  ASSERT_EQ(cb.asked.size(), 1u);
  EXPECT_EQ(cb.asked[0], "%s\nという名前のファイルが見つかりません。");
  std::string unreadable = scene::MakePhotoFile("unreadable.jpg");
  wrap.AddPhoto(unreadable.c_str());
  ASSERT_EQ(cb.asked.size(), 2u);
  EXPECT_EQ(cb.asked[1], "%s\nこのアプリケーションでは扱えないファイル形式です。");
  EXPECT_EQ(wrap.GetPhotoCount(), 2);
}

TEST(EngineSearch, CandidatesDirectionCodesAndKeys) {
  CandidateList list;
  list.Items().clear();
  auto cand = [](double score, double yaw, int tag) {
    PlacementCandidate c;
    c.photo = reinterpret_cast<CKpic*>(1);
    c.score = score;
    c.yaw = yaw;
    c.anchorX = tag;
    return c;
  };
  EXPECT_EQ(list.Insert(cand(5, 0.0, 1), 5, 0), 1);
  EXPECT_EQ(list.Insert(cand(5, 0.1, 2), 5, 0), 2);  // equal scores keep arrival order
  EXPECT_EQ(list.Insert(cand(5, 0.2, 3), 5, 0), 3);
  EXPECT_EQ(list.Insert(cand(1, 0.3, 4), 5, 0), 1);
  const int order[4] = {4, 1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Items()[(size_t)i].anchorX, order[i]);
  // Separation: a worse candidate too close to a better one is not kept; a better one
  // removes the first worse one near it.
  EXPECT_EQ(list.Insert(cand(6, 0.3001, 5), 10, 0.01), 0);
  EXPECT_EQ(list.Insert(cand(0.5, 0.0001, 6), 10, 0.01), 1);
  EXPECT_EQ(list.Items()[2].anchorX, 2);  // candidate 1 (yaw 0) went
  list.Prune(2.0);
  EXPECT_EQ(list.Count(), 2);  // 0.5 and 1: the rest above 1.0

  struct Rot {
    int code, turns, out;
  } rots[] = {{2, 1, 4}, {3, 1, 1}, {6, 2, 4}, {1, 3, 3}, {5, 2, 5}, {2, 4, 2}, {9, 0, 9}};
  for (const Rot& r : rots) EXPECT_EQ(RotateDirectionCode(r.code, r.turns), r.out) << r.code << "," << r.turns;

  // Keys in unsigned 32-bit arithmetic, never 0 nor the origin mark's key.
  static uint32_t clock;
  SetKeyClock([]() { return clock; });
  clock = 0;  // the key is the counter alone
  int32_t k = NewUniqueKey();
  while (k < 21320) k = NewUniqueKey();
  for (int i = 0; i < 20; ++i) EXPECT_NE(k = NewUniqueKey(), 21327);
  clock = 0x01FFFFFF;  // shifted left by 8 it leaves 32 bits
  for (int i = 0; i < 3; ++i) EXPECT_NE(NewUniqueKey(), 0);
  clock = 0xFF000000u;  // shifted: 0, plus the counter
  for (int i = 0; i < 3; ++i) EXPECT_NE(NewUniqueKey(), 0);
  SetKeyClock(nullptr);
}

TEST(EngineMatch, OffsetsOriginMarkAndContrast) {
  for (int i = 0; i < 41; ++i)
    for (int j = 0; j < 41; ++j) gTemplateSamples[i][j] = ColorSum((i * 7 + j * 3) % 200 + 20, 90, 60, 1);
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 80; ++j) gSearchSamples[i][j] = ColorSum((i * 7 + j * 3) % 200 + 20, 90, 60, 1);
  ClearOffsetGrid();
  for (int dx = -19; dx <= 19; ++dx)
    for (int dy = -19; dy <= 19; ++dy) OffsetCost(dx, dy);
  struct Acc {
    CPoint o;
    int r;
  } accs[] = {{{17, 0}, 1}, {{18, 0}, -4}, {{0, -18}, 1}, {{0, -19}, -4}, {{17, 17}, 1}};
  for (const Acc& a : accs) EXPECT_EQ(AcceptOffset(a.o), a.r) << a.o.x << "," << a.o.y;
  // Missing samples on the right: from dx 3 on too few pairs remain (an invalid cost).
  for (int i = 60; i < 80; ++i)
    for (int j = 0; j < 80; ++j) gSearchSamples[i][j] = kWhite;
  ClearOffsetGrid();
  for (int dx = -19; dx <= 19; ++dx)
    for (int dy = -19; dy <= 19; ++dy) OffsetCost(dx, dy);
  EXPECT_EQ(AcceptOffset(CPoint(1, 0)), 1);
  EXPECT_EQ(AcceptOffset(CPoint(2, 0)), -1);  // its neighbour (3, 0) lost its samples

  // The template's range is left alone when the search area's range is 63.
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 80; ++j) gSearchSamples[i][j] = ColorSum(100 + (i + j) % 64, 100, 100, 1);
  ColorSum before = gTemplateSamples[5][5];
  NormaliseTemplate();
  EXPECT_TRUE(gTemplateSamples[5][5].Equals(before.r, before.g, before.b));
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 80; ++j) gSearchSamples[i][j] = ColorSum(50 + (i + j) % 150, 100, 100, 1);
  NormaliseTemplate();
  EXPECT_FALSE(gTemplateSamples[5][5].Equals(before.r, before.g, before.b));

  // The origin mark has no partner: inside, −2 and its link stays; too near the edge, 2.
  CVkCore core;
  CKpic* ref = AddTo(core, "ref", 3);
  ref->marks[0].state = 1;
  ref->marks[0].link = -4;
  ref->marks[0].key = 21327;
  ref->marks[0].pos = Vec2d(320, 240);
  EXPECT_EQ(core.MatchMark(ref, 0, 1.0, 8), -2);
  EXPECT_EQ(ref->marks[0].link, -4);
  ref->marks[0].pos = Vec2d(10, 240);
  EXPECT_EQ(core.MatchMark(ref, 0, 1.0, 8), -2);
  EXPECT_EQ(ref->marks[0].link, 2);
}

TEST(EngineProgress, PollingStatesAndHeldBackHints) {
  CVkCore core;
  scene::FakeCallback cb;
  core.callback = &cb;
  core.SetKeyStateReader(ReadKeys);
  for (SHORT& k : gKeys) k = 0;
  // State 0: nothing read or summed.
  gKeys[VK_ESCAPE] = (SHORT)0x8000;
  core.counters[3] = 5;
  EXPECT_EQ(core.PollProgress(), 0);
  EXPECT_EQ(cb.steps, 0);
  // State 1: a key cancels at once.
  core.progressState = 1;
  EXPECT_EQ(core.PollProgress(), 27);
  EXPECT_EQ(core.progressState, -1);
  EXPECT_EQ(core.PollProgress(), 1);  // already cancelled
  // State 2 with all counters 0: position 200, reported once.
  gKeys[VK_ESCAPE] = 0;
  core.ResetProgress();
  core.progressState = 2;
  EXPECT_EQ(core.PollProgress(), 0);
  EXPECT_EQ(core.counters[7], 200);
  EXPECT_EQ(core.lastPosition, 200);
  EXPECT_EQ(cb.steps, 1);
  EXPECT_EQ(core.PollProgress(), 0);
  EXPECT_EQ(cb.steps, 1);  // unchanged position: no call, no pumping
  core.counters[7] = 20735;
  core.PollProgress();
  EXPECT_EQ(core.lastPosition, 200);
  EXPECT_EQ(core.counters[7], 20935);
  gKeys[VK_LBUTTON] = 1;  // a press since the last call, made anywhere, does not count
  EXPECT_EQ(core.PollProgress(), 0);
  EXPECT_EQ(cb.steps, 1);
  gKeys[VK_LBUTTON] = (SHORT)0x8000;  // the button held down does
  EXPECT_EQ(core.PollProgress(), 1);
  EXPECT_EQ(cb.steps, 2);
  // Hints 41 and 97 wait while a display is up; others pass.
  cb.hints.clear();
  core.UpdateViews(nullptr, 97, nullptr);
  core.UpdateViews(nullptr, 41, nullptr);
  core.UpdateViews(nullptr, 53, nullptr);
  core.progressState = 0;
  core.UpdateViews(nullptr, 97, nullptr);
  ASSERT_EQ(cb.hints.size(), 2u);
  EXPECT_EQ(cb.hints[0], 53);
  EXPECT_EQ(cb.hints[1], 97);
}

TEST(EngineOutput, SetUpRenderOrderWhiteAndEdgeBrightening) {
  CVkCore core;
  scene::FakeCallback cb;
  core.callback = &cb;
  EXPECT_EQ(core.PrepareOutput(0, 0, 100, 100, 100, 0), -1);  // no photo fixed
  std::unique_ptr<CKpic> grey = Photo(640, 640, RGB(100, 100, 100));
  CKpic* p = grey.release();
  p->layoutState = 3;
  p->focal = 640;
  p->principal = Vec2d(319.5, 319.5);
  core.photos.AddTail(p);
  core.fixedCount = 1;
  core.compositionFocal = 640;
  struct Frame {
    int l, t, r, b, width, outW, outH;
    double scale;
  } frames[] = {{0, 0, 0, 0, 100, 100, 100, 0.16}, {0, 0, 100, 50, 0, 1, 0, 100.0}, {0, 0, 100, 100, 40000, 32766, 32766, 100.0 / 32766}};
  for (const Frame& f : frames) {
    ASSERT_EQ(core.PrepareOutput(f.l, f.t, f.r, f.b, f.width, 0), 1);
    EXPECT_EQ(core.outputWidth, f.outW);
    EXPECT_EQ(core.outputHeight, f.outH);
    EXPECT_DOUBLE_EQ(core.outputScale, f.scale);
  }
  // Edge brightening: strength 10 at ratio 0.5 adds 2.5 %; 100 far out reaches the cap of 50 %.
  struct Gain {
    int strength, x, y;
    uint32_t value;
  } gains[] = {{0, 512, 576, 100}, {10, 512, 576, 102}, {100, 620, 620, 150}, {10, 320, 320, 100}};
  CArray<uint32_t, uint32_t> strip;
  for (const Gain& g : gains) {
    core.edgeBrightening = g.strength;
    ASSERT_EQ(core.PrepareOutput(-320, -320, 320, 320, 640, 0), 1);
    strip.SetSize(640 * 16);
    ASSERT_EQ(core.RenderStrip(g.y / 16, strip), 3);
    EXPECT_EQ(strip[(g.y % 16) * 640 + g.x] & 0xFF, g.value) << g.strength << " at " << g.x << "," << g.y;
  }
  // Outside the photo and outside the ellipse: white.
  core.edgeBrightening = 0;
  ASSERT_EQ(core.PrepareOutput(-640, -320, 640, 320, 640, 2), 1);
  strip.SetSize(640 * 16);
  core.RenderStrip(10, strip);
  EXPECT_EQ(strip[0], 0x00FFFFFFu);
  EXPECT_EQ(strip[5 * 640 + 320], RGB(100, 100, 100));
  // Cancelled before the strip: −1 and the buffer untouched.
  strip[0] = 7;
  core.progressState = -1;
  EXPECT_EQ(core.RenderStrip(0, strip), -1);
  EXPECT_EQ(strip[0], 7u);
  core.progressState = 0;

  // Render order: longer focal lengths first, within 10 % the list order.
  CVkCore order;
  CKpic* a = AddTo(order, "a", 3);
  CKpic* b = AddTo(order, "b", 3);
  CKpic* c = AddTo(order, "c", 3);
  CKpic* d = AddTo(order, "d", 0);
  a->focal = 1000;
  b->focal = 1200;
  c->focal = 1050;
  (void)d;
  order.BuildRenderOrder();
  const char* expected[4] = {"b", "a", "c", "d"};
  POSITION pos = order.renderList.GetHeadPosition();
  for (const char* e : expected) EXPECT_STREQ(static_cast<CKpic*>(order.renderList.GetNext(pos))->path, e);
}

// Three small overlapping views (turned, with lens distortion) rendered by each method,
// in every filter mode, in both shapes and with several brightening strengths, against the
// pictures the renderer made when this test was written: the cases one below the other,
// black beside the narrower ones. A faster renderer must leave every byte as it was; on a
// difference the picture made is left in the program folder.
TEST(EngineOutput, PicturesStayAsStored) {
  CVkCore core;
  scene::FakeCallback cb;
  core.callback = &cb;
  core.compositionFocal = 110;
  const scene::Camera cams[] = {{0.0, 0.0, 0.01, 100, -0.02 / 120, 120, 90},
                                {0.45, 0.03, -0.02, 100, -0.02 / 120, 120, 90},
                                {0.2, 0.35, 0.0, 96, -0.01 / 120, 120, 90}};
  for (const scene::Camera& cam : cams) {
    CKpic* p = scene::PosedPhoto(cam);
    std::vector<uint32_t> px = scene::Render(cam);
    p->pixels.SetSize((int)px.size());
    std::copy(px.begin(), px.end(), p->pixels.GetData());
    p->layoutState = 3;
    core.photos.AddTail(p);
  }
  core.fixedCount = 3;
  // Photo pixels per output pixel: about 3.6 (filter mode 2), 1.4 (mode 1), 0.6 (mode 0).
  struct Case {
    int method, l, t, r, b, width, shape, brightening;
    int completed;  // photo passes that ended with 1, over all strips
  } cases[] = {{11, -70, -55, 175, 115, 64, 0, 10, 27},  {11, -70, -20, 175, 60, 160, 2, 40, 36},
               {11, 0, -30, 80, 30, 120, 0, 0, 54},      {21, -65, -55, 115, 115, 80, 0, 100, 45},
               {31, -70, -55, 175, 115, 72, 2, 10, 36}};
  const int kWide = 160;
  std::vector<uint32_t> got;
  for (const Case& c : cases) {
    core.method = c.method;
    core.edgeBrightening = c.brightening;
    ASSERT_EQ(core.PrepareOutput(c.l, c.t, c.r, c.b, c.width, c.shape), 1);
    const int w = core.outputWidth, h = core.outputHeight;
    ASSERT_LE(w, kWide);
    const size_t top = got.size();
    got.resize(top + (size_t)kWide * h, 0);
    CArray<uint32_t, uint32_t> strip;
    strip.SetSize(w * 16);
    int completed = 0;
    for (int k = 0; 16 * k < h; ++k) {
      int r = core.RenderStrip(k, strip);
      ASSERT_GE(r, 0);
      completed += r;
      for (int j = 0; j < 16 && 16 * k + j < h; ++j)
        for (int x = 0; x < w; ++x) got[top + (size_t)(16 * k + j) * kWide + x] = strip[j * w + x];
    }
    EXPECT_EQ(completed, c.completed) << c.method << " " << c.width;
  }
  const int rows = (int)(got.size() / kWide);
  const std::string made = suitetest::ProgramFolder() + "\\rendered-cases.bmp";
  ASSERT_TRUE(suitetest::WriteBmp24(made, kWide, rows, [&](int x, int y) { return got[(size_t)y * kWide + x]; }));
  std::vector<unsigned char> stored = suitetest::ReadAll(suitetest::SourcePath("mosaro/engine/tests/testdata/rendered-cases.bmp"));
  std::vector<unsigned char> now = suitetest::ReadAll(made);
  ASSERT_EQ(now.size(), stored.size()) << made;
  size_t differ = 0;
  for (size_t i = 0; i < now.size(); ++i) differ += now[i] != stored[i];
  EXPECT_EQ(differ, 0u) << "bytes differ; the picture made: " << made;
  if (differ == 0) DeleteFileA(made.c_str());
}

TEST(EngineMapping, MethodsPointsAndHitTests) {
  CVkCore core;
  core.compositionFocal = 1000;
  for (int m : {10, 20, 99}) {
    core.method = m;
    Vec2d d = core.PointToDirection(300, -200);
    core.method = 11;
    Vec2d e = core.PointToDirection(300, -200);
    EXPECT_EQ(d, e) << m;
  }
  core.outputPixelRect = CRect(-50, 20, 150, 220);
  core.outputScale = 0.75;
  for (int x : {0, 17, 199}) {
    Vec2d back = core.CompositionToOutput(core.OutputToComposition(x, 33));
    EXPECT_NEAR(back.x, x, 1e-9);
    EXPECT_NEAR(back.y, 33, 1e-9);
  }
  CKpic p("h", CRect(0, 0, 640, 480));
  p.focal = 1000;
  p.principal = Vec2d(320, 240);
  EXPECT_TRUE(core.HitTestPhoto(&p, 0, 0, 1, 0));
  EXPECT_TRUE(core.HitTestPhoto(&p, 300, 200, 19, 0));   // (318, 218) → pixel (638, 458)
  EXPECT_FALSE(core.HitTestPhoto(&p, 300, 200, 21, 0));  // (320, …) → pixel 640: the right edge is out
  EXPECT_TRUE(core.HitTestPhoto(&p, 300, 200, 21, 1));
  EXPECT_EQ(core.MapPoint(&p, 100, -50), CPoint(420, 190));
}

TEST(EngineRefine, IdleWorkEveryHundredAndFirstCallAndFocalSteps) {
  CVkompWrap wrap;
  scene::FakeCallback cb;
  cb.wrap = &wrap;
  wrap.SetCallback(&cb);
  std::string path = scene::MakePhotoFile("idle.jpg");
  cb.views.push_back({path, scene::Render(scene::Camera()), 640, 480});
  wrap.AddPhoto(path.c_str());
  CKpic* p = wrap.GetPhoto(0);
  ASSERT_NE(p, nullptr);
  // The first hundred calls only count; the next one loads and evaluates a chunk.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(wrap.ExamineImages(), i);
  EXPECT_EQ(cb.loads, 0);
  EXPECT_EQ(wrap.ExamineImages(), 0);
  EXPECT_EQ(cb.loads, 1);
  EXPECT_TRUE(p->IsLoaded());
  EXPECT_TRUE(cb.Said("画像データを調べています。"));
  EXPECT_EQ(wrap.ExamineImages(), 0);  // counting again
  // A photo with 7 linked marks is left alone by the idle improvement.
  CVkCore* core = wrap.Core();
  core->fixedCount = 1;
  core->engineState = 4;
  p->layoutState = 1;
  cb.SetCurrentPhoto(path.c_str());
  for (int i = 0; i < 7; ++i) {
    p->marks[i].state = 1;
    p->marks[i].link = 3;
  }
  EXPECT_EQ(core->ImproveCurrentPhoto(), 0);
  EXPECT_EQ(core->progressState, 0);
  // The lens coefficient: below 0.002 in magnitude every photo gets 0.
  core->distortion = 0.0019;
  core->ApplyLensModel(p);
  EXPECT_EQ(p->lensK, 0.0);
  core->distortion = -0.02;
  core->distortionScale = 0;
  core->ApplyLensModel(p);
  EXPECT_DOUBLE_EQ(p->lensK, -0.02 / 640);
  EXPECT_DOUBLE_EQ(p->principal.x, 639 * 0.5);
}
