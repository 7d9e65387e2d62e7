// Decorated MDI frame of the sample: layout of the decorations, gadgets and their
// enablers during idle, menu hints in the status bar, MDI children, the floating palette.
#include <gtest/gtest.h>

#include "platform/classlib/tests/SampleFixture.h"

namespace {

TRect ChildRect(TWindow* parent, TWindow* child) {
  TRect r = child->GetWindowRect();
  ::MapWindowPoints(nullptr, parent->HWindow, (POINT*)&r, 2);
  return r;
}

struct SizeCase {
  int W, H;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.W << "x" << c.H; }

class DecorationLayout : public SampleFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DecorationLayout, DecorationsSurroundTheClientAfterAResize) {
  TSampleFrame* f = Frame();
  f->MoveWindow(10, 10, GetParam().W, GetParam().H, true);
  Pump();
  TRect client = f->GetClientRect();
  TRect bar = ChildRect(f, f->ToolBar);
  TRect box = ChildRect(f, f->ToolBox);
  TRect status = ChildRect(f, f->StatusBar);
  TRect mdi = ChildRect(f, f->Client);
  // Tool bar across the top, status bar across the bottom, full width.
  EXPECT_EQ(bar, TRect(0, 0, client.right, bar.Height()));
  EXPECT_EQ(status, TRect(0, client.bottom - status.Height(), client.right, client.bottom));
  // The tool box at the left between them, as wide as two buttons and its margins.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, bar.bottom);
  EXPECT_EQ(box.bottom, status.top);
  EXPECT_EQ(box.Width(), 2 * 23 + 2);
  // The MDI client takes the rest.
  EXPECT_EQ(mdi, TRect(box.right, bar.bottom, client.right, status.top));
  // Bars are as high as their gadgets want.
  EXPECT_EQ(bar.Height(), 22 + 4);
  EXPECT_GT(status.Height(), 10);
}

INSTANTIATE_TEST_SUITE_P(Table, DecorationLayout,
                         ::testing::Values(SizeCase{760, 560}, SizeCase{500, 300},
                                           SizeCase{900, 700}));

TEST_F(SampleFixture, ReinsertingADecorationMovesIt) {
  TSampleFrame* f = Frame();
  f->Insert(*f->ToolBox, TDecoratedFrame::Right);
  TRect client = f->GetClientRect();
  TRect box = ChildRect(f, f->ToolBox);
  EXPECT_EQ(box.right, client.right);
  EXPECT_EQ(ChildRect(f, f->Client).left, 0);
  EXPECT_EQ(ChildRect(f, f->Client).right, box.left);
  // At no location it is hidden and the client takes its room.
  f->Insert(*f->ToolBox, TDecoratedFrame::None);
  EXPECT_FALSE(f->ToolBox->IsWindowVisible());
  EXPECT_EQ(ChildRect(f, f->Client).right, client.right);
}

TEST_F(SampleFixture, LayoutMetricsTiesBetweenDecorations) {
  TSampleFrame* f = Frame();
  // Tie the tool box's top to the frame's top: it then runs beside the tool bar.
  TLayoutMetrics m;
  ASSERT_TRUE(f->GetChildLayoutMetrics(*f->ToolBox, m));
  EXPECT_EQ(m.Y.RelWin, f->ToolBar);  // below the tool bar
  m.Y.SameAs(lmParent, lmTop);
  f->SetChildLayoutMetrics(*f->ToolBox, m);
  TLayoutMetrics bm;
  f->GetChildLayoutMetrics(*f->ToolBar, bm);
  bm.X.RightOf(f->ToolBox, 3);
  f->SetChildLayoutMetrics(*f->ToolBar, bm);
  f->Layout();
  TRect box = ChildRect(f, f->ToolBox);
  TRect bar = ChildRect(f, f->ToolBar);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(bar.left, box.right + 3);
}

TEST_F(SampleFixture, EnablersGreyAndPressGadgetsDuringIdle) {
  TSampleFrame* f = Frame();
  f->Client->First->View->SetFocus();
  auto button = [&](int id) { return dynamic_cast<TButtonGadget*>(f->ToolBar->GadgetWithId(id)); };
  // Whatever their state, the first idle step after messages asks the enablers again.
  button(CM_SAMPLE_OPEN)->SetEnabled(false);
  button(CM_SAMPLE_SAVE)->SetEnabled(true);
  app->IdleAction(1);
  EXPECT_FALSE(button(CM_SAMPLE_OPEN)->GetEnabled());  // only count 0 asks
  app->IdleAction(0);
  EXPECT_TRUE(button(CM_SAMPLE_OPEN)->GetEnabled());    // handled, no enabler
  EXPECT_FALSE(button(CM_SAMPLE_SAVE)->GetEnabled());   // the frame's enabler refuses
  EXPECT_TRUE(button(CM_SAMPLE_VIEW)->GetEnabled());    // the client's enabler
  EXPECT_EQ(button(CM_SAMPLE_VIEW)->GetButtonState(), TButtonGadget::Down);
  EXPECT_FALSE(button(CM_SAMPLE_NOBODY)->GetEnabled());  // nobody handles it
  // The tool box's buttons follow the same route.
  auto* apponly = dynamic_cast<TButtonGadget*>(f->ToolBox->GadgetWithId(CM_SAMPLE_APPONLY));
  EXPECT_TRUE(apponly->GetEnabled());
}

TEST_F(SampleFixture, ClickingAButtonGadgetRoutesItsCommand) {
  TSampleFrame* f = Frame();
  f->Client->First->View->SetFocus();
  app->IdleAction(0);
  TGadget* open = f->ToolBar->GadgetWithId(CM_SAMPLE_OPEN);
  TPoint c((open->GetBounds().left + open->GetBounds().right) / 2,
           (open->GetBounds().top + open->GetBounds().bottom) / 2);
  f->ToolBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  EXPECT_TRUE(dynamic_cast<TButtonGadget*>(open)->IsPressed());
  f->ToolBar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  Pump();
  EXPECT_EQ(gSampleLog, std::vector<std::string>{"child:open:写真一覧"});
  // Released outside the gadget: no command.
  gSampleLog.clear();
  f->ToolBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  f->ToolBar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x + 200, c.y));
  EXPECT_FALSE(dynamic_cast<TButtonGadget*>(open)->IsPressed());
  f->ToolBar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x + 200, c.y));
  Pump();
  EXPECT_TRUE(gSampleLog.empty());
}

TEST_F(SampleFixture, ExclusiveButtonsPopEachOther) {
  TSampleFrame* f = Frame();
  app->IdleAction(0);
  auto at = [&](int id) { return dynamic_cast<TButtonGadget*>(f->ToolBox->GadgetWithId(id)); };
  for (int id : {CM_SAMPLE_OPEN, CM_SAMPLE_APPONLY}) {
    TRect b = at(id)->GetBounds();
    f->ToolBox->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.left + 3, b.top + 3));
    f->ToolBox->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.left + 3, b.top + 3));
  }
  Pump();
  EXPECT_EQ(at(CM_SAMPLE_OPEN)->GetButtonState(), TButtonGadget::Up);
  EXPECT_EQ(at(CM_SAMPLE_APPONLY)->GetButtonState(), TButtonGadget::Down);
}

TEST_F(SampleFixture, MenuSelectionShowsTheHelpLineInTheStatusBar) {
  TSampleFrame* f = Frame();
  HMENU file = ::GetSubMenu(f->GetMenu(), 0);
  auto message = [&]() {
    return std::string(dynamic_cast<TTextGadget*>(f->StatusBar->GadgetWithId(IDG_MESSAGE))->GetText());
  };
  EXPECT_EQ(message(), "準備完了");
  f->SendMessage(WM_MENUSELECT, MAKEWPARAM(CM_SAMPLE_OPEN, MF_STRING), (LPARAM)file);
  EXPECT_EQ(message(), "ファイルを開きます");
  f->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(message(), "準備完了");
}

TEST_F(SampleFixture, StatusBarFieldsSitBeforeTheIndicators) {
  TSampleFrame* f = Frame();
  TGadget* g = f->StatusBar->FirstGadget();
  ASSERT_EQ(g->GetId(), IDG_MESSAGE);
  g = g->NextGadget();
  EXPECT_EQ(g, f->CountField);
  EXPECT_EQ(g->NextGadget()->GetId(), (int)TStatusBar::CapsLock);
  // The message field takes the room the others leave.
  TRect client = f->StatusBar->GetClientRect();
  TGadget* last = g;
  while (last->NextGadget()) last = last->NextGadget();
  EXPECT_EQ(last->GetBounds().right, client.right - 2);
}

TEST_F(SampleFixture, MdiChildrenAndArrangementCommands) {
  TSampleFrame* f = Frame();
  EXPECT_EQ(f->Client->NumMDIChildren(), 2);
  EXPECT_EQ(f->Client->GetActiveMDIChild(), f->Client->Second);
  EXPECT_EQ(f->Client->Second->GetWindowText(), "表示設定");
  f->PostMessage(WM_COMMAND, CM_TILECHILDREN, 0);
  Pump();
  TRect a = ChildRect(f->Client, f->Client->First);
  TRect b = ChildRect(f->Client, f->Client->Second);
  EXPECT_FALSE(a.Touches(b));  // side by side
  // Closing a child through the platform's close deletes its object later.
  f->Client->First->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(f->Client->NumMDIChildren(), 1);
  EXPECT_EQ(f->Client->NumChildren(), 1u);
}

TEST_F(SampleFixture, FloatingPaletteShrinksToItsToolBox) {
  TSampleFrame* f = Frame();
  ASSERT_NE(f->Palette->HWindow, nullptr);
  EXPECT_TRUE(f->Palette->IsWindowVisible());
  EXPECT_EQ(::GetWindow(f->Palette->HWindow, GW_OWNER), f->HWindow);
  TRect pr = f->Palette->GetWindowRect();
  EXPECT_EQ(pr.TopLeft(), TPoint(560, 120));
  TRect box = f->PaletteBox->GetWindowRect();
  TRect client = f->Palette->GetClientRect();
  EXPECT_GE(client.Width(), box.Width());
  EXPECT_EQ(client.Height(), box.Height());
  EXPECT_EQ(box.Width(), 3 * 23 + 2);
  EXPECT_TRUE(f->Palette->GetExStyle() & WS_EX_TOOLWINDOW);
  // Commands of the palette reach the frame's route.
  f->Client->First->View->SetFocus();
  app->IdleAction(0);
  TRect open = f->PaletteBox->GadgetWithId(CM_SAMPLE_OPEN)->GetBounds();
  f->PaletteBox->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(open.left + 4, open.top + 4));
  f->PaletteBox->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(open.left + 4, open.top + 4));
  Pump();
  ASSERT_EQ(gSampleLog.size(), 1u);
}

TEST_F(SampleFixture, ModelessSearchDialogKeepsItsText) {
  auto* dlg = new TSearchDialog(Frame());
  dlg->Create();
  EXPECT_EQ(dlg->Text->GetWindowText(), "ソ表能");
  EXPECT_EQ(dlg->GetWindowText(), "検索");
  // Dialog keys reach the modeless dialog through the application's pre-translation.
  MSG msg = {dlg->Text->HWindow, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(app->ProcessAppMsg(msg));
  delete dlg;
}

}  // namespace

namespace {

// Frames derived without naming their virtual bases (TWindow, TFrameWindow) in the
// initialiser list still get a module, a title, a frame style and their client.
class TPlainMdiFrame : public TMDIFrame {
 public:
  TPlainMdiFrame() : TMDIFrame("題名", IDM_SAMPLE, *new TMDIClient) {}
};

class TPlainDecoratedFrame : public TDecoratedFrame {
 public:
  explicit TPlainDecoratedFrame(TWindow* client) : TDecoratedFrame(nullptr, "飾り枠", client, true) {}
};

TEST(FrameConstruction, DerivedFramesNeedNotNameTheirVirtualBases) {
  TApplication app("試験");
  auto* mdi = new TPlainMdiFrame;
  app.SetMainWindow(mdi);
  ASSERT_TRUE(mdi->Create());
  EXPECT_EQ(mdi->GetWindowText(), "題名");
  EXPECT_TRUE(mdi->GetStyle() & WS_CLIPCHILDREN);
  ASSERT_NE(mdi->GetClientWindow(), nullptr);
  EXPECT_NE(mdi->GetClientWindow()->HWindow, nullptr);
  EXPECT_NE(mdi->GetMenu(), nullptr);

  auto* client = new TWindow((TWindow*)nullptr, "中身");
  auto* deco = new TPlainDecoratedFrame(client);
  deco->Create();
  EXPECT_EQ(deco->GetWindowText(), "飾り枠");
  EXPECT_TRUE(deco->TrackMenuSelection);
  ASSERT_NE(client->HWindow, nullptr);
  EXPECT_EQ(::GetParent(client->HWindow), deco->HWindow);
  delete deco;
}

}  // namespace

namespace {

TEST_F(SampleFixture, GadgetHintsShowWhileThePointerIsOverAButton) {
  TSampleFrame* f = Frame();
  app->IdleAction(0);
  auto message = [&]() {
    return std::string(dynamic_cast<TTextGadget*>(f->StatusBar->GadgetWithId(IDG_MESSAGE))->GetText());
  };
  TRect save = f->ToolBar->GadgetWithId(CM_SAMPLE_SAVE)->GetBounds();
  TRect open = f->ToolBar->GadgetWithId(CM_SAMPLE_OPEN)->GetBounds();
  f->ToolBar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(open.left + 3, open.top + 3));
  EXPECT_EQ(message(), "ファイルを開きます");
  // A disabled button gives no hint; leaving the buttons brings the message back.
  f->ToolBar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(save.left + 3, save.top + 3));
  EXPECT_EQ(message(), "準備完了");
  f->ToolBar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(open.left + 3, open.top + 3));
  f->ToolBar->SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(message(), "準備完了");
}

TEST_F(SampleFixture, SizeGripSizesTheFrame) {
  TSampleFrame* f = Frame();
  TGadget* grip = f->StatusBar->FirstGadget();
  while (grip->NextGadget()) grip = grip->NextGadget();
  TPoint p(grip->GetBounds().left + 3, grip->GetBounds().top + 3);
  f->StatusBar->ClientToScreen(p);
  EXPECT_EQ(f->StatusBar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT);
  EXPECT_EQ(f->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTBOTTOMRIGHT);
  TPoint message(5, 5);
  f->StatusBar->ClientToScreen(message);
  EXPECT_EQ(f->StatusBar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(message.x, message.y)), HTCLIENT);
}

}  // namespace
