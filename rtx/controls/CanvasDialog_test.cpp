// The canvas size dialog driven through its messages: the content found, centring, the
// sample's corner drag, and what OK asks of the canvas changer.
#include "rtx/controls/CanvasDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// Logs each Resize and MoveContent by name, in call order, and keeps the arguments of the last
// one. The tests compare the whole list, so the order of calls and the newImage and ownStep flags
// are checked together.
struct Recorder : CanvasChanger {
  std::vector<std::string> calls;
  EdRect source{}, target{};
  int32_t w = 0, h = 0;
  bool Resize(vdatadef&, int32_t width, int32_t height, bool newImage) override {
    calls.push_back(newImage ? "resize new" : "resize");
    w = width;
    h = height;
    return true;
  }
  void MoveContent(vdatadef&, EdRect s, EdRect t, bool ownStep) override {
    calls.push_back(ownStep ? "move own step" : "move");
    source = s;
    target = t;
  }
  int32_t layerWidth = 0, layerHeight = 0;  // 0: no layer reaches past the picture
  bool LayerMaxSize(const vdatadef&, int32_t* width, int32_t* height) override {
    // False stands for "no such size"; the output values are then left as the caller set them.
    if (!layerWidth) return false;
    *width = layerWidth;
    *height = layerHeight;
    return true;
  }
};

// Runs a test's steps inside the dialog's own setup, so that Execute can stay a blocking call. The
// steps close the dialog with PostMessage: the command waits in the queue until the dialog handles
// messages, whereas SendMessage would end it in the middle of its setup.
struct Driven : SpaceSetDlg {
  Driven(std::function<void(SpaceSetDlg&)> steps, vdatadef& picture, bool movable)
      : SpaceSetDlg(nullptr, picture, movable), steps_(std::move(steps)) {}
  void SetupWindow() override {
    // The base goes first, because the steps look up child controls and read the layout.
    SpaceSetDlg::SetupWindow();
    steps_(*this);
  }
  std::function<void(SpaceSetDlg&)> steps_;
};

class Canvas : public ::testing::Test {
 protected:
  // Builds a 100 x 100 picture of 24 bits whose bytes are all 0xFF, the same as its background
  // 0xFFFFFF, so there is no content until Fill draws some. The window classes must be registered
  // before a dialog names them.
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    SetCanvasChanger(&recorder);
    pixels.assign(300 * 100, 0xFF);
    picture = vdatadef{};
    picture.bits = 24;
    picture.width = picture.height = 100;
    picture.rowBytes = 300;
    picture.pixelBytes = 30000;
    // The picture borrows the vector's memory, so the vector must not be resized after this.
    picture.pixels = pixels.data();
    picture.xDpi = picture.yDpi = 72;
    picture.background = 0xFFFFFF;
  }
  // The recorder dies with the fixture, so the installed pointer has to go first.
  void TearDown() override { SetCanvasChanger(nullptr); }
  // Both corners are inclusive: Fill(0, 0, 99, 99) covers the whole picture. One changed byte of
  // the three is enough to make a pixel differ from the background.
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) pixels[y * 300 + x * 3] = 0;
  }
  // Does by calls what typing does: sets the text, commits it in the edit, then notifies the
  // dialog. SendMessage returns after the dialog has handled it, so the layout can be checked at
  // once. The id must belong to an RFixNumEdit, as the cast is not tested.
  static void TypeSize(SpaceSetDlg& d, int id, const char* text) {
    HWND h = d.GetHandle();
    SetDlgItemTextA(h, id, text);
    dynamic_cast<RFixNumEdit*>(d.ChildWithId(id))->CommitText(false);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(id, 0x190), (LPARAM)GetDlgItem(h, id));
  }
  Recorder recorder;
  std::vector<uint8_t> pixels;
  vdatadef picture;
};

// "ﾚｲﾔｰ最大ｻｲｽﾞ(&L)" is there while a layer reaches past the picture: the canvas takes the
// largest layer's size, which OK gives the changer; without such a layer it is greyed.
TEST_F(Canvas, TheLayerMaximumSizeButtonTakesTheLargestLayer) {
  // 0 makes LayerMaxSize return false; 250 makes it report 250 x 140.
  for (int32_t layer : {0, 250}) {
    SCOPED_TRACE(layer);
    recorder.calls.clear();
    recorder.layerWidth = layer;
    recorder.layerHeight = layer ? 140 : 0;
    Driven d(
        [&](SpaceSetDlg& dlg) {
          HWND h = dlg.GetHandle();
          HWND button = GetDlgItem(h, IDC_CANVAS_LAYER_MAX);
          ASSERT_NE(nullptr, button);
          EXPECT_EQ(layer != 0, IsWindowEnabled(button) != 0);
          if (layer) {
            SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_CANVAS_LAYER_MAX, BN_CLICKED), (LPARAM)button);
            EXPECT_EQ(250, dlg.Layout().newWidth);
            EXPECT_EQ(140, dlg.Layout().newHeight);
          }
          PostMessageA(h, WM_COMMAND, IDOK, 0);
        },
        picture, true);
    d.Execute();
    if (layer) {
      // Stops the test here when nothing was called, since calls[0] needs an entry.
      ASSERT_FALSE(recorder.calls.empty());
      EXPECT_EQ("resize", recorder.calls[0]);
      EXPECT_EQ(250, recorder.w);
      EXPECT_EQ(140, recorder.h);
    }
  }
}

// Content of 100 x 100 on 300 x 200 leaves 200 columns and 100 rows free; half of each gives the
// place 100, 50.
TEST_F(Canvas, CentredContentOnALargerCanvas) {
  Fill(0, 0, 99, 99);
  Driven d(
      [](SpaceSetDlg& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ(100, dlg.Layout().contentWidth);
        TypeSize(dlg, IDC_CANVAS_WIDTH, "300");
        TypeSize(dlg, IDC_CANVAS_HEIGHT, "200");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_CANVAS_CENTRE)));
        SendMessageA(h, WM_COMMAND, IDC_CANVAS_CENTRE, 0);
        EXPECT_EQ(100, dlg.Layout().contentX);
        EXPECT_EQ(50, dlg.Layout().contentY);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      picture, true);
  ASSERT_EQ(IDOK, d.Execute());
  // The resize comes first, and the move after it opens no undo step of its own.
  ASSERT_EQ((std::vector<std::string>{"resize", "move"}), recorder.calls);
  EXPECT_EQ(300, recorder.w);
  EXPECT_EQ(200, recorder.h);
  // The rectangles include their right and bottom edges: 0 to 99 is 100 pixels, and moved by 100
  // it becomes 100 to 199.
  EXPECT_EQ(0, recorder.source.left);
  EXPECT_EQ(99, recorder.source.bottom);
  EXPECT_EQ(100, recorder.target.left);
  EXPECT_EQ(199, recorder.target.right);
  EXPECT_EQ(50, recorder.target.top);
  EXPECT_EQ(149, recorder.target.bottom);
}

TEST_F(Canvas, AllBackgroundHasNoContentToPlace) {
  Driven d(
      [](SpaceSetDlg& dlg) {
        HWND h = dlg.GetHandle();
        TypeSize(dlg, IDC_CANVAS_WIDTH, "300");
        EXPECT_EQ(0, dlg.Layout().contentWidth);
        // The canvas is large enough, so it is the content width of 0 that greys the button.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_CANVAS_CENTRE)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_CANVAS_LAYER_MAX)));
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      picture, true);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ((std::vector<std::string>{"resize"}), recorder.calls);
}

TEST_F(Canvas, ShrinkingBelowTheContentAndTheSameSize) {
  Fill(60, 10, 80, 20);
  Driven d(
      [](SpaceSetDlg& dlg) {
        EXPECT_EQ(60, dlg.Layout().contentX);
        TypeSize(dlg, IDC_CANVAS_WIDTH, "50");
        // The content starts at column 60, past the new width of 50, and is pulled to the last
        // column, 49.
        EXPECT_EQ(49, dlg.Layout().contentX);
        // A canvas of 50 is narrower than the picture's 100, so the content can't be placed.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg.GetHandle(), IDC_CANVAS_CENTRE)));
        PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      },
      picture, true);
  EXPECT_EQ(IDCANCEL, d.Execute());
  // Cancel asks nothing of the changer. The list is also still empty for the exact comparison that
  // follows.
  EXPECT_TRUE(recorder.calls.empty());
  // Unchanged size: the content moves as an undo step of its own.
  Driven same([](SpaceSetDlg& dlg) { PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0); }, picture, true);
  ASSERT_EQ(IDOK, same.Execute());
  EXPECT_EQ((std::vector<std::string>{"move own step"}), recorder.calls);
  // A layer other than the background: nothing is moved.
  recorder.calls.clear();
  Driven fixed([](SpaceSetDlg& dlg) { PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0); }, picture, false);
  ASSERT_EQ(IDOK, fixed.Execute());
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(Canvas, CornerDragStopsAt9999) {
  Fill(0, 0, 9, 9);
  picture.width = picture.height = 100;
  Driven d(
      [](SpaceSetDlg& dlg) {
        SpeceSmapleCtl* s = dlg.Sample();
        HWND c = s->GetHandle();
        TypeSize(dlg, IDC_CANVAS_WIDTH, "5000");
        // Clears the laid-out flag before Scale() calls Layout(), so the corner position is worked
        // out from the scale for 5000 x 100.
        s->Relayout();
        const SampleScale& scale = s->Scale();
        RECT rc;
        GetClientRect(c, &rc);
        // Turns the canvas size into control pixels, the reverse of ControlToPicture. It uses the
        // control's real client size, so the test doesn't depend on how large the template makes
        // the sample.
        const int cx = int(int64_t(5000) * rc.right / scale.virtualWidth);
        const int cy = int(int64_t(100) * rc.bottom / scale.virtualHeight);
        EXPECT_EQ(3, s->HitTest(cx, cy));
        SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
        // Moves far past the control's right edge, so the width has to stop at the limit and not
        // follow the mouse.
        SendMessageA(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + 2000, cy));
        SendMessageA(c, WM_LBUTTONUP, 0, MAKELPARAM(cx + 2000, cy));
        EXPECT_EQ(9999, dlg.Layout().newWidth);
        // The size block counts in sixteenths of a pixel: 9999 pixels are 159984.
        EXPECT_EQ(9999 * 16, dlg.Block().width);
        PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      },
      picture, true);
  EXPECT_EQ(IDCANCEL, d.Execute());
}

}  // namespace
