// Compositions of synthetic scenes driven through the facade as the program drives it:
// photos registered by path, cells set, Compose, then checked against the cameras that
// took the views.
#include <gtest/gtest.h>

#include <float.h>
#include <cmath>
#include <memory>

#include "mosaro/engine/tests/SyntheticScene.h"

using scene::Camera;

namespace {

SHORT NoKeys(int) { return 0; }

// Esc goes down at the given poll of the run (counted over both keys' reads).
int gPollsUntilEsc = -1;
SHORT EscLater(int key) {
  if (key != VK_ESCAPE || gPollsUntilEsc < 0) return 0;
  return gPollsUntilEsc-- == 0 ? (SHORT)0x8001 : 0;
}

double Psnr(double sumSquared, long count) {
  double mse = sumSquared / (3.0 * count);
  return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

double ChannelSquared(uint32_t a, uint32_t b) {
  double s = 0;
  for (int ch = 0; ch < 3; ++ch) {
    double d = (double)((a >> (8 * ch)) & 0xFF) - (double)((b >> (8 * ch)) & 0xFF);
    s += d * d;
  }
  return s;
}

struct Shot {
  Camera cam;
  CPoint cell;
};

class Composition {
 public:
  explicit Composition(const std::vector<Shot>& shots, const char* prefix = "view") : shots_(shots) {
    wrap.OnNewDocument();
    cb.wrap = &wrap;
    wrap.SetCallback(&cb);
    wrap.Core()->SetKeyStateReader(NoKeys);
    for (size_t i = 0; i < shots.size(); ++i) {
      std::string path = scene::MakePhotoFile(std::string(prefix) + std::to_string(i) + ".jpg");
      cb.views.push_back({path, scene::Render(shots[i].cam), shots[i].cam.width, shots[i].cam.height});
      wrap.AddPhoto(path.c_str());
      CKpic* p = wrap.GetPhotoByPath(path.c_str());
      if (p) wrap.SetPhotoGridPos(p, shots[i].cell.x, shots[i].cell.y);
    }
  }

  // Where B's pixel seen by both photos lands in A, by the engine's placements and by the
  // cameras; the distance in A's pixels.
  double RelativeError(int a, int b) {
    std::unique_ptr<CKpic> ta(scene::PosedPhoto(shots_[a].cam)), tb(scene::PosedPhoto(shots_[b].cam));
    Vec2d mid = MidDirection(ta->Direction(), tb->Direction());
    Vec2d pb = tb->DirectionToPixelPos(mid);
    Vec2d truth = ta->DirectionToPixelPos(tb->PixelPosToDirection(pb));
    CKpic* ea = wrap.GetPhotoByPath(cb.views[a].path.c_str());
    CKpic* eb = wrap.GetPhotoByPath(cb.views[b].path.c_str());
    Vec2d engine = ea->DirectionToPixelPos(eb->PixelPosToDirection(pb));
    return (engine - truth).Length();
  }

  CKpic* Photo(int i) { return wrap.GetPhotoByPath(cb.views[i].path.c_str()); }

  CVkompWrap wrap;
  scene::FakeCallback cb;

 private:
  std::vector<Shot> shots_;
};

Camera Cam(double yaw, double pitch, double roll = 0.0) {
  Camera c;
  c.yaw = yaw;
  c.pitch = pitch;
  c.roll = roll;
  c.lensK = -0.02 / 640;
  return c;
}

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs with every floating-point exception masked.
    _controlfp(_MCW_EM, _MCW_EM);
  }
};

}  // namespace

struct LayoutCase {
  const char* name;
  std::vector<Shot> shots;
  bool checkFocal;
};

TEST_F(ComposeTest, LayoutsComposeWithEveryPhotoFixedNearTheTruth) {
  const LayoutCase cases[] = {
      {"2x1", {{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0, 0.01), {1, 0}}}, false},
      {"3x1", {{Cam(-0.55, 0.0, -0.01), {-1, 0}}, {Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.01), {1, 0}}}, false},
      {"column", {{Cam(0.0, -0.42), {0, -1}}, {Cam(0.0, 0.0), {0, 0}}, {Cam(0.01, 0.42), {0, 1}}}, false},
      {"2x2",
       {{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0, 0.01), {1, 0}}, {Cam(0.0, 0.42), {0, 1}},
        {Cam(0.55, 0.42, -0.01), {1, 1}}},
       true},
  };
  for (const LayoutCase& lc : cases) {
    SCOPED_TRACE(lc.name);
    Composition c(lc.shots, lc.name);
    EXPECT_EQ(c.wrap.Compose(), 1);
    int n = (int)lc.shots.size();
    EXPECT_EQ(c.wrap.GetFixedCount(), n);
    for (int i = 0; i < n; ++i) {
      CKpic* p = c.Photo(i);
      EXPECT_GE(p->layoutState, 3) << i;
    }
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        if (a == b) continue;
        CPoint d = lc.shots[a].cell - lc.shots[b].cell;
        if (std::abs(d.x) + std::abs(d.y) != 1) continue;  // side neighbours overlap by a third
        EXPECT_LT(c.RelativeError(a, b), 2.0) << a << " from " << b;
      }
    if (lc.checkFocal) {
      double f = c.wrap.Core()->compositionFocal;
      EXPECT_NEAR(f, 700.0, 14.0);
    }
    EXPECT_TRUE(c.cb.Said("合成処理は完了しました。"));
  }
}

TEST_F(ComposeTest, PhotosThatCannotBePlacedAreLeftOutAndSizesMustAgree) {
  {
    SCOPED_TRACE("overlaps nothing");
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}, {Cam(2.6, 0.9), {0, 1}}}, "apart");
    EXPECT_EQ(c.wrap.Compose(), -1);
    EXPECT_EQ(c.wrap.GetFixedCount(), 2);
    EXPECT_LT(c.Photo(2)->layoutState, 3);
    EXPECT_TRUE(c.cb.Said("合成できない元写真がありました。"));
    EXPECT_TRUE(c.cb.Said("@@H 合成できていない元写真があります。"));
    EXPECT_EQ(c.wrap.GetProgressState(), 0);
  }
  {
    SCOPED_TRACE("off the grid");
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}, {Cam(-0.55, 0.0), {30000, 30000}}}, "offgrid");
    EXPECT_EQ(c.wrap.Compose(), 1);  // never connected, never counted, never tried
    EXPECT_EQ(c.wrap.GetFixedCount(), 2);
    EXPECT_EQ(c.Photo(2)->layoutState, 0);
    EXPECT_EQ(c.Photo(2)->GetMarkCount(), 0);
    int count = 0;
    EXPECT_EQ(c.wrap.Core()->CountConnected(-1, count), 2);
    EXPECT_EQ(count, 2);
  }
  {
    SCOPED_TRACE("turned by a quarter");
    Camera upright = Cam(0.5, 0.0);
    upright.width = 480;
    upright.height = 640;
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {upright, {1, 0}}}, "turned");
    c.wrap.Compose();
    EXPECT_FALSE(c.cb.Said("@@@ 画像サイズ(ピクセル数)が他と異なる原画が指定されていますが、レイアウトできません。\n合印を３個以上指定してレイアウトしてください。"));
    EXPECT_GE(c.Photo(0)->layoutState, 3);
  }
  {
    SCOPED_TRACE("other size");
    Camera small = Cam(0.5, 0.0);
    small.width = 600;
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {small, {1, 0}}}, "small");
    EXPECT_EQ(c.wrap.Compose(), -1);
    EXPECT_TRUE(c.cb.Said("@@@ 画像サイズ(ピクセル数)が他と異なる原画が指定されていますが、レイアウトできません。\n合印を３個以上指定してレイアウトしてください。"));
    EXPECT_EQ(c.wrap.GetFixedCount(), 0);
  }
}

TEST_F(ComposeTest, EscStopsTheRunCleanlyAndADoneCompositionAsksFirst) {
  {
    SCOPED_TRACE("Esc mid-run");
    Composition c({{Cam(-0.55, 0.0), {-1, 0}}, {Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}}, "esc");
    c.cb.cancelOnKey = true;
    gPollsUntilEsc = 60;
    c.wrap.Core()->SetKeyStateReader(EscLater);
    EXPECT_EQ(c.wrap.Compose(), -1);
    gPollsUntilEsc = -1;
    EXPECT_EQ(c.wrap.GetProgressState(), 0);
    EXPECT_LT(c.wrap.GetFixedCount(), 3);
    EXPECT_GE(c.wrap.GetFixedCount(), 1);  // the reference photo stays fixed
    EXPECT_TRUE(c.cb.Said("合成できない元写真がありました。"));
    ASSERT_FALSE(c.cb.hints.empty());
    EXPECT_EQ(c.cb.hints.back(), 41);
    for (int i = 0; i < 3; ++i)
      if (c.Photo(i)->layoutState < 3) EXPECT_EQ(c.Photo(i)->layoutState, 0) << i;
  }
  {
    SCOPED_TRACE("again");
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}}, "again");
    ASSERT_EQ(c.wrap.Compose(), 1);
    double yaw = c.Photo(1)->yaw;
    int marks = c.Photo(1)->GetMarkCount();
    c.cb.asked.clear();
    c.cb.askAnswer = 2;  // Cancel
    EXPECT_EQ(c.wrap.Compose(), 1);
    ASSERT_EQ(c.cb.asked.size(), 1u);
    EXPECT_EQ(c.cb.asked[0], "すでに合成は完了しています。もう一度合成処理をやり直しますか？");
    EXPECT_EQ(c.wrap.Core()->engineState, 10);
    EXPECT_EQ(c.Photo(1)->yaw, yaw);
    EXPECT_EQ(c.Photo(1)->GetMarkCount(), marks);
    EXPECT_EQ(c.wrap.GetFixedCount(), 2);
  }
}

TEST_F(ComposeTest, RotateAndMoveTheLayout) {
  {
    Composition c({{Cam(0.0, 0.0), {0, 0}}}, "nofix");
    EXPECT_EQ(c.wrap.RotateLayout(CPoint(10, 10), 0.0), 0);
    EXPECT_EQ(c.wrap.MoveOrigin(CPoint(10, 10), 0.0), 0);
    EXPECT_EQ(c.Photo(0)->GetMarkCount(), 0);
  }
  Composition c({{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}}, "turn");
  ASSERT_EQ(c.wrap.Compose(), 1);
  CKpic* ref = c.Photo(0);
  CKpic* other = c.Photo(1);
  double roll = ref->roll, otherYaw = other->yaw;
  const int refMarks = ref->GetMarkCount();
  EXPECT_EQ(c.wrap.RotateLayout(CPoint(0, 0), 0.0), 1);
  EXPECT_EQ(ref->roll, roll);
  CRect before = c.wrap.GetBounds();
  EXPECT_EQ(c.wrap.RotateLayout(CPoint(0, 0), 0.1), 1);
  EXPECT_NEAR(ref->roll, roll - 0.1, 1e-12);
  EXPECT_EQ(ref->GetMarkCount(), refMarks);  // turning about the origin sets no mark
  // The other photo turned with the layout: it now lies lower on the right.
  EXPECT_LT(other->pitch, -0.03);
  CRect after = c.wrap.GetBounds();
  EXPECT_NE(before, after);
  EXPECT_TRUE(after.PtInRect(c.wrap.Core()->DirectionToPoint(other->Direction())));
  // Moving the origin twice leaves one origin mark, at the second point; the bounds wait.
  c.wrap.Core()->UpdateBounds();
  CRect kept = c.wrap.GetBounds();
  EXPECT_EQ(c.wrap.MoveOrigin(CPoint(40, 0), 0.0), 1);
  EXPECT_EQ(c.wrap.MoveOrigin(CPoint(0, 30), 0.0), 1);
  int origins = 0;
  for (const MarkRecord& m : ref->marks)
    if (m.state > 0 && m.key == 21327) ++origins;
  EXPECT_EQ(origins, 1);
  EXPECT_EQ(c.wrap.GetBounds(), kept);
  // The point that lay at (0, 30) now looks along the axis: the layout moved up by 30.
  EXPECT_NEAR(c.wrap.Core()->DirectionToComposition(ref->Direction()).y, -30 + 0.0, 3.0);
  EXPECT_NE(c.wrap.MoveOrigin(CPoint(30000, 0), 0.0), 1);  // behind the photo: refused
}

TEST_F(ComposeTest, OutputOfOnePhotoMatchesItsInputAndTheSquareMatchesTheScene) {
  {
    SCOPED_TRACE("one photo");
    Camera cam = Cam(0.0, 0.0);
    cam.focal = 640;
    cam.lensK = 0;
    Composition c({{cam, {0, 0}}}, "single");
    c.wrap.Core()->distortion = 0;
    c.wrap.Core()->ApplyLensModel(c.Photo(0));
    ASSERT_EQ(c.wrap.Compose(), 1);
    c.wrap.SetEdgeBrightening(0);
    c.wrap.SetProgressState(2);
    ASSERT_EQ(c.wrap.PrepareOutput(-320, -240, 320, 240, 640, 0), 1);
    CVkCore* core = c.wrap.Core();
    ASSERT_EQ(core->outputWidth, 640);
    ASSERT_EQ(core->outputHeight, 480);
    CArray<uint32_t, uint32_t> strip;
    strip.SetSize(640 * 16);
    const std::vector<uint32_t>& in = c.cb.views[0].pixels;
    double sq = 0;
    long n = 0;
    for (int k = 0; k < 30; ++k) {
      ASSERT_GE(c.wrap.RenderStrip(k, strip), 0);
      for (int j = 0; j < 16; ++j)
        for (int x = 4; x < 636; ++x) {
          int y = 16 * k + j;
          if (y < 4 || y >= 476) continue;
          // Output pixel (x, y) sees photo point (x − 0.5, y − 0.5): the mean of the four.
          uint32_t m = 0;
          for (int ch = 0; ch < 3; ++ch) {
            int v = 0;
            for (int q = 0; q < 4; ++q) v += (in[(size_t)(y - 1 + q / 2) * 640 + x - 1 + q % 2] >> (8 * ch)) & 0xFF;
            m |= (uint32_t)(v / 4) << (8 * ch);
          }
          sq += ChannelSquared(strip[j * 640 + x], m);
          ++n;
        }
    }
    c.wrap.SetProgressState(0);
    EXPECT_GE(Psnr(sq, n), 30.0);
  }
  {
    SCOPED_TRACE("2x2");
    Composition c({{Cam(0.0, 0.0), {0, 0}}, {Cam(0.55, 0.0), {1, 0}}, {Cam(0.0, 0.42), {0, 1}},
                   {Cam(0.55, 0.42), {1, 1}}},
                  "square");
    ASSERT_EQ(c.wrap.Compose(), 1);
    c.wrap.SetEdgeBrightening(0);
    c.wrap.SetProgressState(2);
    ASSERT_EQ(c.wrap.PrepareOutput(-250, -180, 600, 450, 425, 0), 1);
    CVkCore* core = c.wrap.Core();
    std::unique_ptr<CKpic> truthRef(scene::PosedPhoto(Cam(0.0, 0.0)));
    CKpic* ref = c.Photo(0);
    CArray<uint32_t, uint32_t> strip;
    strip.SetSize(core->outputWidth * 16);
    double sq = 0;
    long n = 0;
    int white = 0;
    for (int k = 0; k * 16 < core->outputHeight; ++k) {
      ASSERT_GE(c.wrap.RenderStrip(k, strip), 0);
      for (int j = 0; j < 16 && 16 * k + j < core->outputHeight; ++j)
        for (int x = 0; x < core->outputWidth; ++x) {
          uint32_t got = strip[j * core->outputWidth + x];
          if (got == 0x00FFFFFF) {
            ++white;
            continue;
          }
          Vec2d d = core->CompositionToDirection(core->OutputToComposition(x, 16 * k + j));
          Vec2d t = truthRef->PixelPosToDirection(ref->DirectionToPixelPos(d));
          // The scene averaged over the output pixel's footprint (two photo pixels).
          sq += ChannelSquared(got, scene::ColourAt(t.x, t.y));
          ++n;
        }
    }
    c.wrap.SetProgressState(0);
    EXPECT_LT(white, core->outputWidth * core->outputHeight / 20);
    EXPECT_GE(Psnr(sq, n), 28.0);
  }
}

TEST_F(ComposeTest, LevellingKeepsOneOriginMarkAtTheLevelledPoint) {
  // A row taken about an axis tilted by 0.03: the rolls follow −0.03 sin(yaw), so the run
  // levels the layout once it has four fixed photos.
  const double tilt = 0.03;
  std::vector<Shot> shots;
  const double yaws[4] = {-0.55, 0.0, 0.55, 1.1};
  for (int i = 0; i < 4; ++i)
    shots.push_back({Cam(yaws[i], tilt * (1 - std::cos(yaws[i])), -tilt * std::sin(yaws[i])), {i - 1, 0}});
  Composition c(shots, "tilted");
  ASSERT_EQ(c.wrap.Compose(), 1);
  for (int a = 0; a < 3; ++a) EXPECT_LT(c.RelativeError(a, a + 1), 2.0) << a;
  CVkCore* core = c.wrap.Core();
  CKpic* ref = c.wrap.GetPhoto(0);
  auto origins = [&]() {
    int n = 0;
    for (const MarkRecord& m : ref->marks)
      if (m.state > 0 && m.key == 21327) ++n;
    return n;
  };
  EXPECT_EQ(origins(), 1);
  // Later levellings (each pass and at 2, 4 and 8 fixed photos run one) find the layout
  // tilted again: each must replace the origin mark and move the reference fit.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int at = ref->FindOriginMark();
    ASSERT_GE(at, 0);
    double before = ref->marks[at].pos.y;
    for (int i = 1; i < 4; ++i) {
      CKpic* p = c.wrap.GetPhoto(i);
      p->roll = ref->roll - (tilt + 0.001 * i) * std::sin(p->yaw);  // not all equal: a spread
    }
    ASSERT_EQ(core->LevelHorizon(), 3);
    EXPECT_EQ(origins(), 1);
    at = ref->FindOriginMark();
    ASSERT_GE(at, 0);
    // Moved by the correction (sin 0.03 × f ≈ 21 pixels), not only by the 0.77 step.
    EXPECT_NEAR(ref->marks[at].pos.y - std::floor(before + 0.5), std::sin(tilt + 0.002) * ref->focal, 1.5);
    // The reference fit uses it: the levelled point looks along the axis.
    EXPECT_NEAR(AngularDistance(ref->marks[at].dir, Vec2d(0.0, 0.0)) * ref->focal, 0.0, 0.5);
  }
}
