// Compositions of synthetic scenes driven through the facade as the program drives it:
// photos registered by path, cells set, Compose, then checked against the cameras that
// took the views.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>

#include "mosaro/engine/tests/SyntheticScene.h"

using scene::Camera;

namespace {

SHORT NoKeys(int) { return 0; }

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

TEST_F(ComposeTest, TwoSideBySideViewsAreJoined) {
  Composition c({{Cam(0.0, 0.0), CPoint(0, 0)}, {Cam(0.55, 0.0, 0.01), CPoint(1, 0)}});
  int r = c.wrap.Compose();
  for (auto& s : c.cb.status) printf("status: %s\n", s.c_str());
  for (auto& s : c.cb.notified) printf("notice: %s\n", s.c_str());
  for (int i = 0; i < 2; ++i) {
    CKpic* p = c.Photo(i);
    printf("photo %d state %d f %.1f yaw %.4f pitch %.4f roll %.4f res %.3f marks %d linked %d\n", i,
           p->layoutState, p->focal, p->yaw, p->pitch, p->roll, p->residual, p->GetMarkCount(),
           p->CountLinkedMarks());
  }
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c.wrap.GetFixedCount(), 2);
  EXPECT_LT(c.RelativeError(0, 1), 2.0);
}
