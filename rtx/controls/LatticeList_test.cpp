// The lattice list: its arithmetic in tables (before and after the geometry, the 256-bit
// set, keys, scrolling a hidden item into view), then the window from a template driven
// by mouse and key messages with the notices its parent gets.
#include "rtx/controls/LatticeList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/controls/ProgressIndicator.h"

#include "framework/RDialog.h"
#include "rtx/controls/AngleControl.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/RSlider.h"
#include "rtx/controls/Selector.h"

namespace {

TEST(LatticeGrid, BeforeTheGeometry) {
  LatticeGrid g;
  g.SetCount(7);  // one column until the geometry comes
  EXPECT_EQ(7, g.rows);
  EXPECT_EQ(-1, g.HitTest(0, 0));
  EXPECT_EQ(-1, g.HitTest(5, 5));
  g.SetGeometry(20, 20, 4, 3);
  g.SetCount(30);
  EXPECT_EQ(8, g.rows);
  EXPECT_EQ(0, g.HitTest(0, 0));
  EXPECT_EQ(5, g.HitTest(25, 21));
  EXPECT_EQ(-1, g.HitTest(80, 0));  // past the columns
  EXPECT_EQ(-1, g.HitTest(0, 60));  // past the visible rows
  g.top = 7;
  EXPECT_EQ(29, g.HitTest(25, 0));
  EXPECT_EQ(-1, g.HitTest(45, 0));  // below no item
  EXPECT_EQ(20, g.CellOrigin(29).x);
  EXPECT_EQ(0, g.CellOrigin(29).y);
}

TEST(LatticeGrid, MultipleSelectionHoldsOnly256Bits) {
  LatticeGrid g;
  const uint16_t items[] = {3, 255, 256, 4000, 0};
  EXPECT_EQ(5, g.SelectItems(items, 5, true));  // outside ones are counted, not set
  EXPECT_EQ(3, g.SelectedCount());
  uint16_t out[8];
  ASSERT_EQ(3, g.GetSelectedItems(out, 8));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(3, out[1]);
  EXPECT_EQ(255, out[2]);
  EXPECT_EQ(0x90, g.bits[0]);  // items 0 and 3, most significant bit first
  EXPECT_EQ(0x01, g.bits[31]);
  g.PutBit(256, true);
  g.PutBit(-1, true);
  EXPECT_FALSE(g.IsSelected(256));
  EXPECT_EQ(3, g.SelectedCount());
  EXPECT_EQ(0, g.SelectItems(items, 0, false));
  EXPECT_EQ(256, g.SelectItems(nullptr, -1, true));
  EXPECT_EQ(256, g.SelectedCount());
}

TEST(LatticeGrid, Keys) {
  LatticeGrid g;
  g.SetGeometry(20, 20, 4, 3);
  g.SetCount(0);
  // Empty list: Right, End and Down leave nothing; Home, Up and Left ask for 0.
  EXPECT_EQ(-2, g.KeyTarget(VK_RIGHT));
  EXPECT_EQ(-2, g.KeyTarget(VK_END));
  EXPECT_EQ(-2, g.KeyTarget(VK_DOWN));
  EXPECT_EQ(0, g.KeyTarget(VK_HOME));
  EXPECT_EQ(0, g.KeyTarget(VK_LEFT));
  g.SetCount(10);
  struct Case {
    int32_t selected;
    UINT key;
    int32_t target;
  } cases[] = {
      {-1, VK_RIGHT, 0}, {-1, VK_END, 9}, {5, VK_RIGHT, 6}, {9, VK_RIGHT, -2}, {5, VK_LEFT, 4},
      {0, VK_LEFT, -2},  {5, VK_UP, 1},   {2, VK_UP, 0},    {5, VK_DOWN, 9},   {1, VK_DOWN, 5},
      {0, VK_HOME, -2},  {4, VK_HOME, 0}, {4, VK_END, 9},   {4, VK_RETURN, -2},
  };
  for (const Case& c : cases) {
    g.selected = c.selected;
    EXPECT_EQ(c.target, g.KeyTarget(c.key)) << c.selected << " key " << c.key;
  }
}

TEST(LatticeGrid, HiddenSelectionAndPages) {
  LatticeGrid g;
  g.SetGeometry(20, 20, 4, 3);
  g.SetCount(30);  // 8 rows
  bool scrolled = false;
  EXPECT_FALSE(g.SelectHidden(5, scrolled));  // on a visible row
  EXPECT_TRUE(g.SelectHidden(17, scrolled));  // row 4
  EXPECT_TRUE(scrolled);
  EXPECT_EQ(4, g.top);
  EXPECT_EQ(17, g.selected);
  EXPECT_TRUE(g.SelectHidden(29, scrolled));  // the last page stays full
  EXPECT_EQ(5, g.top);
  g.top = 0;
  EXPECT_TRUE(g.PageDown());
  EXPECT_EQ(3, g.top);
  EXPECT_TRUE(g.PageDown());
  EXPECT_EQ(5, g.top);
  EXPECT_FALSE(g.PageDown());
  EXPECT_TRUE(g.PageUp());
  EXPECT_EQ(2, g.top);
  EXPECT_TRUE(g.PageUp());
  EXPECT_EQ(0, g.top);
  EXPECT_FALSE(g.PageUp());
}

class ControlsDialog : public RDialog {
 public:
  ControlsDialog() : RDialog(nullptr, 900) {
    new RHSlider(this, 101);
    new RVSlider(this, 102);
    list = new LatticeList(this, 104);
    static const SelectorLayout layout = {4, 1, 4, kSelectorButtons, nullptr, 0, 0, 0, 25, 21};
    selector = new Selector(this, 107, layout);
    dial = new RAngleControl(this, 108);
  }
  RAngleControl* dial;
  Selector* selector;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_COMMAND && LOWORD(wp) == 104) notices.push_back(HIWORD(wp));
    if (msg == WM_COMMAND && LOWORD(wp) == 108) ++dialNotices;
    return RDialog::WindowProc(msg, wp, lp);
  }
  LatticeList* list;
  std::vector<int> notices;
  int dialNotices = 0;
};

class Lattice : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    d = new ControlsDialog;
    d->Create();
    ShowWindow(d->GetHandle(), SW_SHOWNOACTIVATE);
    list = d->list;
    list->SetGeometry(20, 20, 4, 3);
    list->SetCount(30);
    list->FitWindowSize();
  }
  void TearDown() override {
    d->Destroy();
    delete d;
  }
  void Click(int x, int y, UINT msg = WM_LBUTTONDOWN) {
    SendMessageA(list->GetHandle(), msg, MK_LBUTTON, MAKELPARAM(x, y));
  }
  ControlsDialog* d = nullptr;
  LatticeList* list = nullptr;
};

// The grey frame's class is the program's for its whole run: unregistered at the end, after
// the last window, and made again by the next start's registration of the control classes,
// so a template naming it opens again.
TEST(GrayFrameClass, GoesAtTheRunsEndAndComesBackWithTheNextRegistration) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  RegisterControlClasses(module);
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(module, "RGrayFrame", &wc));
  UnregisterGrayFrameClass();
  EXPECT_FALSE(GetClassInfoA(module, "RGrayFrame", &wc));
  UnregisterGrayFrameClass();  // nothing left to undo
  RegisterControlClasses(module);
  ASSERT_TRUE(GetClassInfoA(module, "RGrayFrame", &wc));
  ControlsDialog d;
  ASSERT_TRUE(d.Create());
  char name[32] = "";
  GetClassNameA(GetDlgItem(d.GetHandle(), 105), name, sizeof name);
  EXPECT_STREQ("RGrayFrame", name);
  d.Destroy();
}

TEST_F(Lattice, ClassesFromTheTemplate) {
  char name[32];
  GetClassNameA(list->GetHandle(), name, sizeof name);
  EXPECT_STREQ("LatticeList", name);
  GetClassNameA(GetDlgItem(d->GetHandle(), 105), name, sizeof name);
  EXPECT_STREQ("RGrayFrame", name);
  GetClassNameA(d->dial->GetHandle(), name, sizeof name);
  EXPECT_STREQ("QUORANGLECONTROL", name);
  GetClassNameA(d->selector->GetHandle(), name, sizeof name);
  EXPECT_STREQ("QuorSelector", name);
  // Fitted to 4 x 3 cells with the border, the scroll bar and the 3-D edges.
  RECT w;
  GetWindowRect(list->GetHandle(), &w);
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  const bool border = (GetWindowLongA(list->GetHandle(), GWL_STYLE) & WS_BORDER) != 0;
  EXPECT_EQ(80 + (border ? 2 * bx : 0) + GetSystemMetrics(SM_CXVSCROLL) + 2 * bx + 2, w.right - w.left);
  EXPECT_EQ(60 + (border ? 2 * by : 0) + 4, w.bottom - w.top);
}

TEST_F(Lattice, ClicksAndNotices) {
  Click(25, 5);  // item 1
  EXPECT_EQ(1, list->GetSelection());
  Click(25, 5);  // the selected item again: no notice
  Click(25, 5, WM_LBUTTONDBLCLK);
  Click(70, 50);  // item 11
  EXPECT_EQ(11, list->GetSelection());
  const std::vector<int> expected = {1, 2, 1};
  EXPECT_EQ(expected, d->notices);
  // Keys move the selection without notices.
  d->notices.clear();
  SendMessageA(list->GetHandle(), WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_EQ(10, list->GetSelection());
  SendMessageA(list->GetHandle(), WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(29, list->GetSelection());
  EXPECT_EQ(5, list->TopRow());  // scrolled to the hidden selection, last page full
  EXPECT_EQ(5, GetScrollPos(list->GetHandle(), SB_VERT));
  SendMessageA(list->GetHandle(), WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ(2, list->TopRow());
  SendMessageA(list->GetHandle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(1, list->TopRow());
  SendMessageA(list->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0);
  EXPECT_EQ(4, list->TopRow());
  SendMessageA(list->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 6), 0);
  EXPECT_EQ(4, list->TopRow());  // would leave the last page short
  EXPECT_TRUE(d->notices.empty());
  list->SetSelection(-1);
  EXPECT_EQ(-1, list->GetSelection());
}

TEST_F(Lattice, HoverNotices) {
  SendMessageA(list->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(list->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));  // same item
  EXPECT_EQ(0, list->HoverItem());
  SendMessageA(list->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(-1, list->HoverItem());
  SetCursorPos(0, 0);  // outside the control: every tick repeats the notice
  SendMessageA(list->GetHandle(), WM_TIMER, 1, 0);
  SendMessageA(list->GetHandle(), WM_TIMER, 1, 0);
  const std::vector<int> expected = {222, 222, 222, 222};
  EXPECT_EQ(expected, d->notices);
}

TEST_F(Lattice, MultipleSelectionToggles) {
  list->SetCount(300);
  list->ClearMultiSelection();
  Click(5, 5);
  Click(25, 5);
  Click(5, 5);
  EXPECT_FALSE(list->IsSelected(0));
  EXPECT_TRUE(list->IsSelected(1));
  EXPECT_EQ(1, list->SelectedCount());
  const std::vector<int> expected = {1, 1, 1};
  EXPECT_EQ(expected, d->notices);
  // Items past the set cannot be picked.
  d->notices.clear();
  SendMessageA(list->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70), 0);
  ASSERT_EQ(70, list->TopRow());
  Click(5, 5);  // item 280
  EXPECT_TRUE(d->notices.empty());
  EXPECT_EQ(1, list->SelectedCount());
  list->SetSelection(-1);
  EXPECT_EQ(0, list->SelectedCount());
}

TEST(AngleDialMath, LayoutAndDirections) {
  AngleDial dial;
  dial.Layout(RECT{0, 0, 40, 30});
  EXPECT_EQ(15, dial.radius);
  EXPECT_EQ(14, dial.centreX);
  EXPECT_EQ(14, dial.centreY);
  EXPECT_EQ(29, dial.dial.right);
  EXPECT_EQ(29, dial.dial.bottom);
  struct Case {
    int dx, dy, angle;
  } cases[] = {{0, -10, 90}, {0, 10, 270}, {-10, 0, 180}, {10, 0, 0},  {10, -10, 44},
               {87, -50, 29}, {-10, -10, 135}, {10, 10, 315}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c.angle, dial.PointToAngle(14 + c.dx, 14 + c.dy, 0, 359)) << c.dx << "," << c.dy;
  EXPECT_EQ(80, dial.PointToAngle(14, 24, 10, 80));
  EXPECT_EQ(10, dial.PointToAngle(14, 14, 10, 80));
  const POINT up = dial.AngleToPoint(90);
  EXPECT_EQ(14, up.x);
  EXPECT_EQ(-1, up.y);
}

TEST_F(Lattice, DialDragAndCancel) {
  RAngleControl* dial = d->dial;
  EXPECT_FALSE(dial->SetAngle(360));
  EXPECT_FALSE(dial->SetRange(0, 360));
  EXPECT_FALSE(dial->SetRange(20, 20));
  EXPECT_FALSE(dial->SetStyle(3));
  EXPECT_TRUE(dial->SetStyle(2));
  const AngleDial& g = dial->Dial();
  HWND w = dial->GetHandle();
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.centreX, g.centreY - 5));
  EXPECT_TRUE(dial->Dragging());
  EXPECT_EQ(90, dial->GetAngle());
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(g.centreX - 5, g.centreY));
  EXPECT_EQ(180, dial->GetAngle());
  SendMessageA(w, WM_CANCELMODE, 0, 0);  // back to the angle before the drag, no notice
  EXPECT_EQ(0, dial->GetAngle());
  EXPECT_EQ(0, d->dialNotices);
  ASSERT_TRUE(dial->SetRange(10, 80));
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.centreX + 5, g.centreY - 5));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(g.centreX, g.centreY + 5));
  EXPECT_EQ(80, dial->GetAngle());
  EXPECT_EQ(1, d->dialNotices);
}

// Every control paints: the lattice's cells, the slider's value bar, the selector's
// pressed button and the progress bar, read back from the screen. With
// SUITE_SCREENSHOT set to a file name the screen is also kept as a bitmap to look at.
TEST_F(Lattice, EveryControlPaints) {
  // Top left, clear of the indicator in the middle of the screen.
  SetWindowPos(d->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  list->SetSelection(5);
  RHSlider* slider = dynamic_cast<RHSlider*>(TWindow::GetWindowPtr(GetDlgItem(d->GetHandle(), 101)));
  ASSERT_NE(nullptr, slider);
  slider->SetPosition(60);
  d->selector->SetSelection(2);
  Progress progress("処理中です", true);
  ShowProgressWindow();
  SetProgressPosition(40);
  RedrawWindow(d->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  UpdateWindow(CurrentProgress()->GetHandle());
  // The screen catches up with what the windows drew.
  for (DWORD end = GetTickCount() + 400; GetTickCount() < end;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(20);
  }
  HDC screen = GetDC(nullptr);
  // A cell's middle is black; the selected cell's outer frame is blue.
  RECT cell;
  GetWindowRect(list->GetHandle(), &cell);
  POINT origin{0, 0};
  ClientToScreen(list->GetHandle(), &origin);
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(screen, origin.x + 10, origin.y + 10));
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(screen, origin.x + 20 + 0, origin.y + 20 + 10));
  // The slider's value bar runs blue from the track start towards the thumb.
  POINT so{0, 0};
  ClientToScreen(slider->GetHandle(), &so);
  RECT thumb = slider->ThumbRect();
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(screen, so.x + 8, so.y + thumb.top - 4));
  // The bar of the indicator: highlight on the left, face on the right.
  POINT po{0, 0};
  ClientToScreen(CurrentProgress()->GetHandle(), &po);
  RECT bar = CurrentProgress()->Bar().Rect();
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), GetPixel(screen, po.x + bar.left + 6, po.y + bar.top + 6));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(screen, po.x + bar.right - 6, po.y + bar.top + 6));
  if (const char* shot = std::getenv("SUITE_SCREENSHOT")) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD stride = DWORD((w * 3 + 3) & ~3), size = stride * DWORD(h);
    BITMAPFILEHEADER fh{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                        DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::vector<unsigned char> file(fh.bfSize);
    memcpy(file.data(), &fh, sizeof fh);
    memcpy(file.data() + sizeof fh, &bi.bmiHeader, sizeof bi.bmiHeader);
    memcpy(file.data() + fh.bfOffBits, bits, size);
    suitetest::WriteAll(shot, file.data(), file.size());
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
  }
  ReleaseDC(nullptr, screen);
}

}  // namespace
