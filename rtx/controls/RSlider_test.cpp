// The sliders: snapping and geometry in tables, then in a dialog made from a template that
// names their window classes, driven by mouse and key messages; their thumbs drawn from
// the tool image lists; and the coupling with a numeric edit from either side.
#include "rtx/controls/RSlider.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/RDialog.h"
#include "framework/RNumEdit.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/SliderGeometry.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/controls/ToolImages.h"

namespace {

TEST(SliderGeometry, Snapping) {
  struct Case {
    int32_t value, minimum, maximum, step;
    bool snap;
    int32_t result;
  } cases[] = {
      {57, 0, 100, 10, true, 60}, {54, 0, 100, 10, true, 50},  {55, 0, 100, 10, true, 60},
      {57, 0, 100, 10, false, 57}, {150, 0, 100, 10, true, 100}, {-5, 0, 100, 10, true, 0},
      {5, 0, 5, 10, true, 10},    // not clamped again after snapping
      {54, 0, 100, 0, true, 54},  // no ticks to snap to: no division by zero
      {54, 0, 100, -3, true, 54}, {-7, -20, 20, 5, true, -5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, SnapSliderValue(c.value, c.minimum, c.maximum, c.step, c.snap)) << c.value;
  EXPECT_EQ(1, SliderSpan(5, 5));
  EXPECT_EQ(10, SliderSpan(15, 5));
}

TEST(SliderGeometry, ThumbAndPoints) {
  // 150 pixels wide, thumb 11: a travel of 139.
  EXPECT_EQ(0, SliderThumbOffset(0, 0, 100, 139));
  EXPECT_EQ(139, SliderThumbOffset(100, 0, 100, 139));
  EXPECT_EQ(69, SliderThumbOffset(50, 0, 100, 139));
  // A position left outside the range by a new range is laid out at the nearer end.
  EXPECT_EQ(0, SliderThumbOffset(-40, 0, 100, 139));
  EXPECT_EQ(139, SliderThumbOffset(400, 0, 100, 139));
  EXPECT_EQ(0, HSliderPointValue(5, 5, 0, 100, 139));
  EXPECT_EQ(100, HSliderPointValue(500, 5, 0, 100, 139));
  EXPECT_EQ(50, HSliderPointValue(5 + 69, 5, 0, 100, 139));
  EXPECT_EQ(0, VSliderPointValue(4, 4, 0, 100, 91));
  EXPECT_EQ(100, VSliderPointValue(95, 4, 0, 100, 91));
}

class SliderDialog : public RDialog {
 public:
  SliderDialog() : RDialog(nullptr, 900) {
    h = new RHSlider(this, 101);
    v = new RVSlider(this, 102);
    edit = new RNumEdit(this, 103);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL)
      scrolls.emplace_back(int(LOWORD(wp)), int(short(HIWORD(wp))));
    if (msg == WM_COMMAND && LOWORD(wp) == 103 && HIWORD(wp) == 0x190) ++editNotices;
    return RDialog::WindowProc(msg, wp, lp);
  }
  RHSlider* h;
  RVSlider* v;
  RNumEdit* edit;
  std::vector<std::pair<int, int>> scrolls;
  int editNotices = 0;
};

class Sliders : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    d = new SliderDialog;
    d->Create();
    ShowWindow(d->GetHandle(), SW_SHOWNOACTIVATE);
    d->h->tickStep = 10;
    d->h->snapToTicks = 1;
  }
  void TearDown() override {
    d->Destroy();
    delete d;
  }
  // A client point of the horizontal slider worth the value.
  int XFor(int value) {
    RECT c;
    GetClientRect(d->h->GetHandle(), &c);
    for (int x = 0; x < c.right; ++x)
      if (d->h->PointToValue(POINT{x, 5}) == value) return x;
    return -1;
  }
  void Mouse(HWND w, UINT msg, int x, int y, WPARAM keys) {
    SendMessageA(w, msg, keys, MAKELPARAM(x, y));
  }
  SliderDialog* d = nullptr;
};

TEST_F(Sliders, TemplateHoldsThemByClassName) {
  char name[32];
  GetClassNameA(d->h->GetHandle(), name, sizeof name);
  EXPECT_STREQ("RHSlider", name);
  GetClassNameA(d->v->GetHandle(), name, sizeof name);
  EXPECT_STREQ("RVSlider", name);
  EXPECT_EQ(DLGC_WANTARROWS, SendMessageA(d->h->GetHandle(), WM_GETDLGCODE, 0, 0));
  RECT thumb = d->h->ThumbRect();
  RECT c;
  GetClientRect(d->h->GetHandle(), &c);
  EXPECT_EQ(c.bottom - 11, thumb.top);
  EXPECT_EQ(11, thumb.right - thumb.left);
  GetClientRect(d->v->GetHandle(), &c);
  EXPECT_EQ(c.right - 9, d->v->ThumbRect().left);
}

TEST_F(Sliders, DragSnapsAndReports) {
  RSlider* s = d->h;
  HWND w = s->GetHandle();
  s->SetPosition(54);
  EXPECT_EQ(50, s->GetPosition());
  RECT thumb = s->ThumbRect();
  const int x57 = XFor(57);
  ASSERT_GT(x57, 0);
  d->scrolls.clear();
  Mouse(w, WM_LBUTTONDOWN, thumb.left + 5, thumb.top + 5, MK_LBUTTON);
  EXPECT_TRUE(s->Dragging());
  Mouse(w, WM_MOUSEMOVE, x57, thumb.top + 5, MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, x57, thumb.top + 5, 0);
  EXPECT_FALSE(s->Dragging());
  EXPECT_EQ(60, s->GetPosition());
  const std::vector<std::pair<int, int>> expected = {
      {kSliderDragStart, 50}, {SB_THUMBTRACK, 50}, {SB_THUMBTRACK, 60}, {SB_THUMBPOSITION, 60},
      {SB_ENDSCROLL, 60}};
  EXPECT_EQ(expected, d->scrolls);
  // An arrow key is undone by snapping with a step above 1.
  SendMessageA(w, WM_KEYDOWN, VK_RIGHT, 1);
  EXPECT_EQ(60, s->GetPosition());
  SendMessageA(w, WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(100, s->GetPosition());
  SendMessageA(w, WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ(90, s->GetPosition());
  // Keys outside the scrolling ones do nothing.
  d->scrolls.clear();
  SendMessageA(w, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_TRUE(d->scrolls.empty());
}

TEST_F(Sliders, TrackClickSendsFourThenEight) {
  RSlider* s = d->h;
  s->SetPosition(0);
  const int x80 = XFor(80);
  d->scrolls.clear();
  Mouse(s->GetHandle(), WM_LBUTTONDOWN, x80, 5, MK_LBUTTON);
  Mouse(s->GetHandle(), WM_LBUTTONUP, XFor(90), 5, 0);
  const std::vector<std::pair<int, int>> expected = {{SB_THUMBPOSITION, 80}, {SB_ENDSCROLL, 90}};
  EXPECT_EQ(expected, d->scrolls);
  EXPECT_EQ(80, s->GetPosition());
}

TEST_F(Sliders, RangeWithTinyStepAndStalePosition) {
  RSlider* s = d->h;
  s->tickStep = 0;  // no snapping, no ticks, no division by zero
  s->SetPosition(57);
  EXPECT_EQ(57, s->GetPosition());
  s->showScale = 1;
  InvalidateRect(s->GetHandle(), nullptr, FALSE);
  UpdateWindow(s->GetHandle());
  // The new range leaves the position outside; the thumb is laid out at the end.
  s->SetRange(0, 20);
  SendMessageA(s->GetHandle(), WM_SIZE, 0, 0);
  RECT c;
  GetClientRect(s->GetHandle(), &c);
  EXPECT_EQ(c.right - 11, s->ThumbRect().left);
  s->SetRange(5, 5);
  EXPECT_EQ(1, s->GetSpan());
}

TEST_F(Sliders, EditCouplingWithoutEcho) {
  RSlider* s = d->h;
  s->tickStep = 1;
  s->AttachNumEdit(d->edit);
  d->edit->SetRange(0, 100);
  EXPECT_EQ(100, s->GetMaximum());
  s->SetPosition(30);
  EXPECT_EQ(30, d->edit->GetValue());
  d->edit->SetValue(70);
  EXPECT_EQ(70, s->GetPosition());
  // Text committed in the edit reaches the parent as a thumb-position scroll.
  d->scrolls.clear();
  d->editNotices = 0;
  SetWindowTextA(d->edit->GetHandle(), "45");
  d->edit->CommitText(true);
  EXPECT_EQ(45, s->GetPosition());
  const std::vector<std::pair<int, int>> expected = {{SB_THUMBPOSITION, 45}};
  EXPECT_EQ(expected, d->scrolls);
  EXPECT_EQ(0, d->editNotices);
}

// The pixels of a thumb-sized cell drawn at the thumb's place on a grey memory picture.
std::vector<COLORREF> ThumbPixels(RSlider* s, HIMAGELIST list, int image) {
  RECT t = s->ThumbRect();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, t.right + 2, t.bottom + 2);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, t.right + 2, t.bottom + 2};
  HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  if (list) ImageList_Draw(list, image, dc, t.left, t.top, ILD_TRANSPARENT);
  else s->PaintThumb(dc);
  std::vector<COLORREF> out;
  for (int y = t.top; y < t.bottom; ++y)
    for (int x = t.left; x < t.right; ++x) out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

TEST_F(Sliders, ThumbsComeFromTheToolImageLists) {
  FreeToolImageLists();
  LoadToolImageLists(GetModuleHandleA(nullptr));
  HIMAGELIST marks = ToolImageList(kSliderMarks), thumbs = ToolImageList(kHSliderThumbs);
  ASSERT_NE(nullptr, marks);
  ASSERT_NE(nullptr, thumbs);
  struct Case {
    RSlider* slider;
    bool drag, oneShot;
    HIMAGELIST list;
    int image;
  };
  const Case cases[] = {
      {d->h, false, false, thumbs, 0}, {d->h, true, false, thumbs, 1},
      {d->h, false, true, thumbs, 1},  {d->h, true, true, thumbs, 0},
      // The vertical slider of a template takes the fifth image of the 9-pixel list.
      {d->v, false, false, marks, 4},  {d->v, true, false, marks, 5},
  };
  for (const Case& c : cases) {
    OneShotMode = c.oneShot;
    RECT t = c.slider->ThumbRect();
    if (c.drag) Mouse(c.slider->GetHandle(), WM_LBUTTONDOWN, t.left + 4, t.top + 4, MK_LBUTTON);
    ASSERT_EQ(c.drag, c.slider->Dragging());
    const std::vector<COLORREF> drawn = ThumbPixels(c.slider, nullptr, 0);
    EXPECT_EQ(ThumbPixels(c.slider, c.list, c.image), drawn) << c.drag << c.oneShot;
    EXPECT_NE(ThumbPixels(c.slider, c.list, c.image ^ 1), drawn) << c.drag << c.oneShot;
    if (c.drag) Mouse(c.slider->GetHandle(), WM_LBUTTONUP, t.left + 4, t.top + 4, 0);
  }
  OneShotMode = 0;
  FreeToolImageLists();
}

TEST(SliderLink, LinkedFromEitherSideAndForgotten) {
  for (bool fromSlider : {true, false}) {
    RSlider* slider = new RHSlider(nullptr, 56, 10, 50, 150, 24);
    RNumEdit* edit = new RNumEdit(nullptr, 55, 10, 10, 60, 20);
    if (fromSlider) {
      slider->AttachNumEdit(edit);
    } else {
      edit->AttachSlider(slider);
    }
    EXPECT_EQ(edit, slider->GetNumEdit()) << fromSlider;
    EXPECT_EQ(slider, edit->GetSlider()) << fromSlider;
    edit->SetRange(0, 200);
    EXPECT_EQ(200, slider->GetMaximum()) << fromSlider;
    edit->SetValue(77);
    EXPECT_EQ(80, slider->GetPosition()) << fromSlider;  // snapped to the step of 10
    if (fromSlider) {
      delete edit;
      EXPECT_EQ(nullptr, slider->GetNumEdit());
      delete slider;
    } else {
      delete slider;
      EXPECT_EQ(nullptr, edit->GetSlider());
      delete edit;
    }
  }
}

}  // namespace
