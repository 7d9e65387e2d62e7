// Layout metrics on a plain layout window, and modules.
#include <gtest/gtest.h>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TLayoutWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {

// GetWindowRect answers in screen coordinates, while the metrics are in the parent's client
// coordinates. The rectangle is mapped as its two corner points, so the result compares directly
// with the expected numbers.
TRect Placed(TWindow* parent, TWindow* child) {
  TRect r = child->GetWindowRect();
  ::MapWindowPoints(nullptr, parent->HWindow, (POINT*)&r, 2);
  return r;
}

TEST(LayoutMetrics, TiesToTheParentAndToSiblings) {
  TApplication app("試験");
  auto* lw = new TLayoutWindow(nullptr, "配置");
  lw->Attr.W = 416;
  lw->Attr.H = 339;
  auto* a = new TWindow(lw);
  auto* b = new TWindow(lw);
  auto* c = new TWindow(lw);
  TLayoutMetrics ma;  // 10 from the left and top, 100 wide, half the height
  ma.X.Absolute(lmLeft, 10);
  ma.Y.Absolute(lmTop, 10);
  ma.Width.Absolute(100);
  ma.Height.PercentOf(lmParent, 50);
  lw->SetChildLayoutMetrics(*a, ma);
  TLayoutMetrics mb;  // right of a by 5, to the parent's right edge, as high as a
  mb.X.RightOf(a, 5);
  mb.Width.SameAs(lmParent, lmRight);
  mb.Y.SameAs(a, lmTop);
  mb.Height.SameAs(a, lmHeight);
  lw->SetChildLayoutMetrics(*b, mb);
  TLayoutMetrics mc;  // below a by 4, centred under b, 20 x 20
  mc.Y.Below(a, 4);
  mc.X.SameAs(b, lmCenter, lmCenter);
  mc.Width.Absolute(20);
  mc.Height.Absolute(20);
  lw->SetChildLayoutMetrics(*c, mc);
  app.SetMainWindow(lw);
  lw->Create();
  TRect client = lw->GetClientRect();
  // Left 10 plus width 100 gives the right edge 110; half the client height is added to top 10.
  EXPECT_EQ(Placed(lw, a), TRect(10, 10, 110, 10 + client.Height() / 2));
  // The left edge is a's right edge plus 5, 110 + 5 = 115, and the width follows from the tie to
  // the parent's right edge.
  EXPECT_EQ(Placed(lw, b), TRect(115, 10, client.right, 10 + client.Height() / 2));
  int centre = (115 + client.right) / 2;
  // The window is 20 wide, so it reaches 10 to either side of the centre. Its top is a's bottom
  // plus 4, which is 14 over half the client height, and 20 more gives 34.
  EXPECT_EQ(Placed(lw, c), TRect(centre - 10, 14 + client.Height() / 2, centre + 10, 34 + client.Height() / 2));
  // A new size lays the children out again.
  lw->SetWindowPos(nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
  client = lw->GetClientRect();
  EXPECT_EQ(Placed(lw, b).right, client.right);
  EXPECT_EQ(Placed(lw, a).Height(), client.Height() / 2);
}

// a's left edge needs b's right edge and b's left edge needs a's right edge, so neither can be
// worked out first. The expected left edge is the 3 that a was given before creation.
TEST(LayoutMetrics, ATieCycleLeavesTheWindowsWhereTheyAre) {
  TApplication app("試験");
  auto* lw = new TLayoutWindow(nullptr, "配置");
  auto* a = new TWindow(lw);
  auto* b = new TWindow(lw);
  a->Attr.X = 3, a->Attr.W = 30, a->Attr.H = 10;
  TLayoutMetrics ma, mb;
  ma.X.RightOf(b);
  mb.X.RightOf(a);
  lw->SetChildLayoutMetrics(*a, ma);
  lw->SetChildLayoutMetrics(*b, mb);
  app.SetMainWindow(lw);
  lw->Create();
  EXPECT_EQ(Placed(lw, a).left, 3);
}

TEST(Modules, LibraryByPathProceduresAndStrings) {
  TModule kernel("kernel32.dll", true);
  ASSERT_TRUE(kernel.IsLoaded());
  EXPECT_NE(kernel.GetProcAddress("GetTickCount"), nullptr);
  EXPECT_EQ(kernel.GetProcAddress("NoSuchProcedure"), nullptr);
  // Without a third argument a library that cannot be loaded throws; with false the object is
  // built and reports itself as not loaded.
  EXPECT_THROW(TModule("表ソ_missing.dll", true), TXOwl);
  TModule optional("表ソ_missing.dll", true, false);
  EXPECT_FALSE(optional.IsLoaded());
  TModule program("");
  EXPECT_EQ(program.LoadString(32761), "メモリが確保できません。");
  EXPECT_EQ(TXOwl(32767).why(), "アプリケーション内部のエラーです。");
  EXPECT_EQ(TXOwl("本文").GetResId(), 0u);
}

}  // namespace
