// The selection and shape tools in the running program: each chosen by its command posted
// to the view, driven by mouse and key messages sent to a real document window; the
// selection moved, committed as one undo step, reverted, cut, copied and pasted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/DrawingColours.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/tools/ToolContextMenu.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/Transparency.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/CropTools.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/SelectionShadow.h"
#include "rtx/toolwindows/palettes/ShadowDialog.h"
#include "rtx/toolwindows/palettes/ShadowDialogIds.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/toolwindows/palettes/StampPanels.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "framework/RNumEdit.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/ToolPanels.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/controls/ControlClasses.h"
#include "platform/classlib/TListBox.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/tools/TemporaryTools.h"
#include "rtx/tools/PresetShapes.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/tools/AutoOutline.h"
#include "rtx/document/masks/ClearLayer.h"
#include "rtx/document/masks/MaskPick.h"
#include "rtx/document/masks/LayerMove.h"
#include "framework/RDialog.h"
#include "framework/StatusWindow.h"
#include "rtx/toolwindows/palettes/WidenDialog.h"
#include "rtx/toolwindows/palettes/WidenDialogIds.h"
#include "rtx/tools/StampTools.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/document/masks/MaskCommands.h"
#include "rtx/document/EditDocument.h"

namespace {

HWND gUnderPointer = nullptr;
bool NoKey(int) { return false; }
HWND Under() { return gUnderPointer; }
bool NoTimer(HWND, UINT_PTR, UINT) { return true; }
void NoKill(HWND, UINT_PTR) {}
const ViewPlatform kViewPlatform = {NoKey, Under, NoTimer, NoKill};

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The status bar's key hints: the shift and ctrl parts, and the third when one is shown,
// joined by "|".
std::string KeyHints() {
  StatusWindow* status = StatusWindow::Main();
  if (!status) return "no status bar";
  for (int i = 0; i < status->CountParts(); ++i) {
    const std::string& text = status->Part(i)->GetText();
    if (text.compare(0, 6, "SHIFT:") != 0) continue;
    std::string all = text + "|" + (status->Part(i + 1) ? status->Part(i + 1)->GetText() : std::string("?"));
    if (StatusGadget* third = status->Part(i + 2)) all += "|" + third->GetText();
    return all;
  }
  return "no parts";
}

// Holds or lets go of a key in this thread's key state, as the tools read it.
void HoldKey(int key, bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  state[key] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

// A plane of the test's own, one byte a pixel, shown as the picture's mask (8-bit) or
// transparency plane edited as a picture, while the holder lives.
class ShownPlane {
 public:
  ShownPlane(vdatadef* p, bool mask)
      : p_(p), mask_(mask), flags_(p->flags), kept_(mask ? p->mask : p->alpha),
        keptRowBytes_(mask ? p->maskRowBytes : p->alphaRowBytes), plane_((size_t)p->width * p->height, 0) {
    (mask ? p->mask : p->alpha) = plane_.data();
    (mask ? p->maskRowBytes : p->alphaRowBytes) = (uint32_t)p->width;
    p->flags |= mask ? kPictMaskEdit | kPictMask8 : kPictAlphaEdit;
  }
  ~ShownPlane() {
    (mask_ ? p_->mask : p_->alpha) = kept_;
    (mask_ ? p_->maskRowBytes : p_->alphaRowBytes) = keptRowBytes_;
    p_->flags = flags_;
  }
  unsigned char& At(int32_t x, int32_t y) { return plane_[(size_t)y * p_->width + x]; }

 private:
  vdatadef* p_;
  bool mask_;
  uint32_t flags_;
  unsigned char* kept_;
  uint32_t keptRowBytes_;
  std::vector<unsigned char> plane_;
};

class SelectTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtxtest::SharedApplication::Start("selecttools", &kViewPlatform); }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    SetViewPlatform(&kViewPlatform);
    document = new VDefData(&app);
    ASSERT_TRUE(document->MakeBlank(60, 40));
    window = new VDefWind(document, 800, 600);
    ASSERT_TRUE(window->Create());
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
    PumpMessages();
    view = window->GetImagePane()->GetImageView();
    gUnderPointer = view->HWindow;
    ASSERT_EQ(view, CurrentView());
    // The figures keep a tip and an opacity of their own: a one-dot pen, as a user picks
    // "1ﾄﾞｯﾄ", keeps the cases to their outlines; the factory opacity their fills.
    ResetPenSettingsGroups();
    uint8_t* figures = DrawSettings + kToolGroupSlotOffset + 2 * kToolGroupSlotSize;
    figures[8] = FillOpacity.Get();
    figures[9] = figures[10] = 1;
    // Every pixel its own colour: x in blue, y in green.
    vdatadef* p = document->Picture();
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x) {
        unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
        q[0] = (unsigned char)(x * 4), q[1] = (unsigned char)(y * 4), q[2] = 100;
      }
    original = Pixels();
  }
  void TearDown() override {
    HoldKey(VK_SPACE, false);
    HoldKey(VK_CONTROL, false);
    HoldKey(VK_SHIFT, false);
    DestroyCurrentTool();
    ForgetSelection();
    ClearLastShape();
    rtxtest::SharedApplication::CloseMadeDocuments();
    SetViewPlatform(nullptr);
    gUnderPointer = nullptr;
    ResetSettingsToFactory();
  }
  void Choose(int32_t command) {
    ASSERT_TRUE(PostViewMessage(command, false));
    PumpMessages();
  }
  // A menu command as the frame receives it.
  void Menu(UINT id) {
    SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, id, 0);
    PumpMessages();
  }
  LPARAM At(int32_t x, int32_t y) {
    const int32_t old = gViewScale;
    gViewScale = view->GetZoom();
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM(vx + view->GetZoom() / 32, vy + view->GetZoom() / 32);
  }
  void Drag(const std::vector<POINT>& points, WPARAM keys = 0) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | keys, At(points[i].x, points[i].y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, keys, At(points.back().x, points.back().y));
    PumpMessages();
  }
  void KeyDown(WPARAM key) {
    SendMessageA(view->HWindow, WM_KEYDOWN, key, 0);
    PumpMessages();
  }
  // A rectangle selected round box and its object's outline traced (command 40): the
  // polygon editor that opens, or null.
  PolyEditSelect* TraceOutlineIn(const EdRect& box) {
    Choose(kRectSelectTool);
    Drag({{box.left, box.top}, {box.right, box.bottom}});
    Menu(CM_RTX_AUTO_OUTLINE);
    return dynamic_cast<PolyEditSelect*>(CurrentTool());
  }
  void Char(WPARAM ch) {
    SendMessageA(view->HWindow, WM_CHAR, ch, 0);
    PumpMessages();
  }
  std::vector<unsigned char> Pixels() {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes);
  }
  static uint32_t PixelOf(const std::vector<unsigned char>& plane, const vdatadef* p, int32_t x, int32_t y) {
    const unsigned char* q = plane.data() + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[0] | q[1] << 8 | q[2] << 16;
  }
  uint32_t Pixel(int32_t x, int32_t y) { return PixelOf(Pixels(), document->Picture(), x, y); }
  uint32_t Was(int32_t x, int32_t y) { return PixelOf(original, document->Picture(), x, y); }
  uint32_t Background() {
    const uint32_t bg = document->Picture()->background;
    return bg & 0xFFFFFF;
  }
  // The selection's pixels as a string of rows, '#' selected.
  static int32_t SelectedCount() {
    int32_t n = 0;
    for (uint8_t m : CurrentSelection().mask) n += m == 255;
    return n;
  }
  void ExpectUndoRedo(const std::vector<unsigned char>& before) {
    const std::vector<unsigned char> after = Pixels();
    EXPECT_NE(before, after);
    Choose(1);
    EXPECT_EQ(before, Pixels()) << "undo";
    Choose(16);
    EXPECT_EQ(after, Pixels()) << "redo";
  }

  QuorAppl& app = rtxtest::SharedApplication::App();
  VDefData* document = nullptr;
  VDefWind* window = nullptr;
  VDefView* view = nullptr;
  std::vector<unsigned char> original;
};

// The rectangle: new, Shift adds, Space removes; a freehand lasso of three steps selects
// nothing, a larger one its inside; select all and the rest.
TEST_F(SelectTools, RegionsAreMadeAddedAndRemoved) {
  Choose(17);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  Drag({{10, 10}, {15, 12}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  EXPECT_EQ(14, CurrentSelection().rect.bottom);
  EXPECT_EQ(50, SelectedCount());
  Drag({{30, 10}, {34, 11}}, MK_SHIFT);
  EXPECT_EQ(50 + 10, SelectedCount()) << "added";
  EXPECT_EQ(34, CurrentSelection().rect.right);
  HoldKey(VK_SPACE, true);
  Drag({{10, 10}, {14, 14}});
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(60 - 25, SelectedCount()) << "removed";
  EXPECT_FALSE(CurrentSelection().Contains(12, 12));
  EXPECT_TRUE(CurrentSelection().Contains(15, 12));
  EXPECT_EQ(original, Pixels()) << "selecting changes no pixel";

  // The freehand tool: three steps make nothing and drop the selection.
  Choose(18);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_TRUE(SelectionExists()) << "the other selection tool keeps the selection";
  Drag({{5, 5}, {6, 5}, {7, 5}, {8, 5}});
  EXPECT_FALSE(SelectionExists());
  Drag({{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(21 * 21, SelectedCount()) << "the square with its outline";
  Choose(141);
  EXPECT_EQ(60 * 40 - 21 * 21, SelectedCount()) << "the rest";
  EXPECT_FALSE(CurrentSelection().Contains(10, 10));
  Choose(31);
  EXPECT_EQ(60 * 40, SelectedCount());
  Choose(32);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(original, Pixels());
}

// A drag inside the selection moves it (the place it left takes the background colour);
// Enter commits one undo step; Ctrl leaves a copy; the arrow keys move a pixel or ten;
// Esc puts everything back.
TEST_F(SelectTools, SelectionsMoveCommitAndRevert) {
  Choose(17);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {20, 15}, {32, 17}});  // by (20, 5)
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(30, CurrentSelection().rect.left);
  for (int32_t y = 10; y <= 14; ++y)
    for (int32_t x = 10; x <= 19; ++x) {
      EXPECT_EQ(Was(x, y), Pixel(x + 20, y + 5)) << x << "," << y;
      EXPECT_EQ(Background(), Pixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(Was(29, 15), Pixel(29, 15)) << "beside it";
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  ExpectUndoRedo(original);
  Choose(1);
  ASSERT_EQ(original, Pixels());

  // Ctrl at the press: a copy; the arrows move on by 1, 5 (Shift), 10 (Ctrl) and 50 (both),
  // a step wholly off the picture is not made; Esc reverts it all.
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {14, 12}}, MK_CONTROL);
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the copy leaves the original";
  EXPECT_EQ(Was(10, 10), Pixel(12, 10));
  struct Step {
    WPARAM key;
    bool shift, ctrl;
    LONG x, y;  // the offset after it
  };
  const Step steps[] = {{VK_RIGHT, false, false, 3, 0}, {VK_DOWN, true, false, 3, 5},
                        {VK_LEFT, false, true, -7, 5}, {VK_DOWN, true, true, -7, 5},
                        {VK_UP, true, true, -7, 5},      {VK_RIGHT, true, true, 43, 5}};
  for (const Step& st : steps) {
    HoldKey(VK_SHIFT, st.shift);
    HoldKey(VK_CONTROL, st.ctrl);
    KeyDown(st.key);
    EXPECT_EQ(st.x, SelectionOffset().x) << st.key;
    EXPECT_EQ(st.y, SelectionOffset().y) << st.key;
  }
  HoldKey(VK_SHIFT, false);
  HoldKey(VK_CONTROL, false);
  EXPECT_EQ(Was(15, 12), Pixel(58, 17));
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the arrows move the copy";
  Char(VK_ESCAPE);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(original, Pixels()) << "reverted";

  // Undo while it floats takes back its last move, and it floats where it was before that
  // move; Redo makes the move again. While it has a step of its own to take back or to make
  // again, that step alone decides: 元に戻す is greyed once the last move is taken back, and
  // やり直し while it can be taken back; put down, the document's step is undone. 14 (the end
  // of the tool's work, as a closing window sends it) puts it down. The document has a step
  // of its own to undo first: another selection moved and put down.
  Drag({{40, 30}, {44, 34}});
  Drag({{41, 31}, {42, 31}});
  Char(VK_RETURN);
  const std::vector<unsigned char> moved = Pixels();
  ASSERT_NE(original, moved);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {13, 12}});
  Drag({{13, 12}, {16, 12}});
  ASSERT_EQ(4, SelectionOffset().x);
  Menu(CM_RTX_UNDO);
  ASSERT_TRUE(SelectionLifted()) << "still floating";
  EXPECT_EQ(1, SelectionOffset().x) << "the last move taken back";
  EXPECT_EQ(Was(10, 10), Pixel(11, 10));
  Choose(16);
  EXPECT_EQ(4, SelectionOffset().x) << "and made again";
  EXPECT_EQ(Was(10, 10), Pixel(14, 10));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO));
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_REDO)) << "the move made again is the step to take back";
  Choose(1);
  EXPECT_EQ(1, SelectionOffset().x);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "only a step to make again";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REDO));
  ASSERT_TRUE(SelectionLifted()) << "still floating";
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(10, 10), Pixel(11, 10)) << "put down where it floated";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "the document's step";
  Choose(1);
  EXPECT_EQ(moved, Pixels()) << "undone";
  Choose(1);
  ASSERT_EQ(original, Pixels());
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {13, 12}});
  Choose(14);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(10, 10), Pixel(11, 10));
  Choose(1);
  ASSERT_EQ(original, Pixels());

  // A click outside the lifted selection commits it.
  Drag({{0, 0}, {4, 4}});
  Drag({{1, 1}, {3, 1}});
  Drag({{40, 30}});
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(0, 0), Pixel(2, 0));
  EXPECT_EQ(Background(), Pixel(0, 0));
}

// In the rotate mode the arrows turn the selection about its middle, Ctrl and Shift 50
// degrees at a time; Ctrl leaves the source where it was. Undo takes back the last turn
// alone, as it does a turn by a handle. A handle dragged with Shift ends the whole turn on
// a step of the fixed angle.
TEST_F(SelectTools, ArrowsTurnInTheRotateModeAndUndoTakesOneTurnBack) {
  Choose(17);
  Drag({{10, 10}, {19, 19}});
  Choose(kRotateMode);
  auto angleOf = [](const Quad& q) {
    double cx, cy;
    QuadCentre(q, &cx, &cy);
    return std::atan2(q.y[0] - cy, q.x[0] - cx) * 180 / 3.14159265358979;
  };
  const double a0 = angleOf(SelectionQuad());
  HoldKey(VK_SHIFT, true);
  HoldKey(VK_CONTROL, true);
  KeyDown(VK_DOWN);
  HoldKey(VK_SHIFT, false);
  HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(SelectionLifted());
  const double a1 = angleOf(SelectionQuad());
  EXPECT_NEAR(50, std::fabs(std::remainder(a1 - a0, 360)), 0.01) << "turned 50 degrees";
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "Ctrl left the source";
  KeyDown(VK_RIGHT);
  EXPECT_NEAR(1, std::fabs(std::remainder(angleOf(SelectionQuad()) - a1, 360)), 0.01) << "one degree more";
  // A handle's drag turns it further; Undo takes back that turn alone, then the key's.
  const Quad q = SelectionQuad();
  const double before = angleOf(q);
  Drag({{(int32_t)std::lround(q.x[3]) - 1, (int32_t)std::lround(q.y[3])}, {25, 25}, {30, 30}});
  EXPECT_GT(std::fabs(std::remainder(angleOf(SelectionQuad()) - before, 360)), 5) << "turned by the handle";
  Menu(CM_RTX_UNDO);
  EXPECT_NEAR(before, angleOf(SelectionQuad()), 0.01) << "the handle's turn taken back";
  Menu(CM_RTX_REDO);
  EXPECT_GT(std::fabs(std::remainder(angleOf(SelectionQuad()) - before, 360)), 5) << "and made again";
  // Shift held during a handle's drag: the whole turn ends on a multiple of the fixed angle
  // (15 degrees).
  ASSERT_EQ(240, FixedRotationAngle.Get());
  ASSERT_NE(0, SelectionTotalAngle() % 1500) << "a turn between the steps first";
  const Quad t = SelectionQuad();
  const LPARAM handle = At((int32_t)std::lround(t.x[3]) - 1, (int32_t)std::lround(t.y[3]));
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, handle);
  HoldKey(VK_SHIFT, true);
  for (const POINT q : {POINT{36, 20}, POINT{38, 26}})
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(q.x, q.y));
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(38, 26));
  PumpMessages();
  HoldKey(VK_SHIFT, false);
  EXPECT_NE(0, SelectionTotalAngle());
  EXPECT_EQ(0, SelectionTotalAngle() % 1500) << SelectionTotalAngle();
}

// With Shift a turn ends where the whole turn of the rotate mode is a multiple of the fixed
// rotation angle; scaling keeps the proportions by the smaller factor with Shift or once
// the selection is turned. In the rotate mode a drag inside the selection turns it, within
// the ring about its middle it moves it.
TEST_F(SelectTools, TurnsSnapToTheFixedAngleAndScalesKeepProportions) {
  const Quad square = QuadOfRect(EdRect{0, 9, 0, 9});  // middle (5, 5)
  struct Case {
    int32_t fixed16;  // the setting, sixteenths of a degree
    int32_t total;    // the turn before, hundredths of a degree
    double px, py;    // the pointer; the press lies at (10, 5)
  };
  const Case cases[] = {{240, 0, 13, 11}, {240, 700, 13, 11}, {160, 0, 13, 11}, {160, 1234, 5, 15}, {480, 35000, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed16 * 100 + c.total);
    FixedRotationAngle.Set(c.fixed16);
    const int32_t step = c.fixed16 * 100 / 16;
    const int32_t free = RotateDragAngle(square, c.px, c.py, 10, 5, false, c.total);
    const int32_t snapped = RotateDragAngle(square, c.px, c.py, 10, 5, true, c.total);
    EXPECT_EQ(0, (c.total + snapped) % step) << "ends on a multiple of the step";
    EXPECT_LE(std::abs(snapped - free), step / 2) << "the nearest one";
  }
  FixedRotationAngle.Set(240);
  bool ok = false;
  const Quad turned = RotateQuad(square, 5, 5, 3000);
  const Quad scaled = DragQuad(kScaleMode, turned, 2, turned.x[2] + 3, turned.y[2] + 9, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  auto side = [](const Quad& q) { return std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]) / std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]); };
  EXPECT_NEAR(1, side(scaled), 1e-9) << "a turned selection keeps its proportions";
  const Quad wide = DragQuad(kScaleMode, square, 2, 30, 15, 0, 0, true, &ok);
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(15, wide.x[2]) << "Shift: the smaller factor (1.5) both ways";
  EXPECT_DOUBLE_EQ(15, wide.y[2]);

  Choose(17);
  Drag({{10, 10}, {29, 29}});  // middle (20, 20), ring 2 dots
  Choose(kRotateMode);
  Drag({{20, 20}, {22, 21}});
  EXPECT_EQ(2, SelectionOffset().x) << "within the ring: a move";
  const Quad before = SelectionQuad();
  Drag({{29, 21}, {27, 27}, {22, 30}});
  const Quad after = SelectionQuad();
  EXPECT_GT(std::fabs(after.x[0] - before.x[0]), 2) << "outside the ring: a turn";
  EXPECT_NE(0, SelectionTotalAngle());
}

// The drag window: a square about the pointer of the size setting, in picture dots divided
// by the zoom from 16/16 on, cut to the rectangle.
TEST_F(SelectTools, TheDragWindowIsASquareAboutThePointer) {
  struct Case {
    int32_t size, zoom, x, y;
    EdRect rect;
    bool any;
    EdRect window;
  };
  const EdRect big = {0, 999, 0, 999};
  const Case cases[] = {
      {150, 16, 100, 100, big, true, {25, 175, 25, 175}},
      {150, 32, 100, 100, big, true, {63, 138, 63, 138}},
      {150, 24, 100, 100, big, true, {25, 175, 25, 175}},  // 24 / 16 is 1
      {150, 8, 100, 100, big, true, {25, 175, 25, 175}},   // zoomed out: the setting as it is
      {300, 128, 100, 100, big, true, {82, 119, 82, 119}},
      {150, 16, 5, 100, big, true, {0, 80, 25, 175}},
      {150, 16, 100, 100, {500, 600, 500, 600}, false, {}},
  };
  const int32_t oldScale = gViewScale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size * 1000 + c.zoom);
    SelectionMoveSize.Set(c.size);
    gViewScale = c.zoom;
    EdRect w = {-1, -1, -1, -1};
    ASSERT_EQ(c.any, DragWindow(c.rect, c.x, c.y, &w));
    if (!c.any) continue;
    EXPECT_EQ(c.window.left, w.left);
    EXPECT_EQ(c.window.right, w.right);
    EXPECT_EQ(c.window.top, w.top);
    EXPECT_EQ(c.window.bottom, w.bottom);
  }
  gViewScale = oldScale;
}

// "一部分のみ": while a selection is dragged its pixels show only in the drag window about
// the pointer (the rest of its place shows what lies under it); dropped, they show whole.
TEST_F(SelectTools, UnderTheLimitedDragDisplayOnlyTheDragWindowShowsTheSelection) {
  SelectionMoveMode.Set(4);
  // At 800 % the drag window is 19 dots across; the document window shows all the picture.
  MoveWindow(window->HWindow, 0, 0, 640, 480, TRUE);
  ASSERT_TRUE(window->GetImagePane()->SetZoom(128));
  window->GetImagePane()->ScrollTo(0, 0, true);
  PumpMessages();
  Choose(17);
  Drag({{5, 5}, {54, 34}});
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(12, 10));
  PumpMessages();
  const int32_t oldScale = gViewScale;
  gViewScale = view->GetZoom();
  EdRect w;
  ASSERT_TRUE(DragWindow(EdRect{7, 56, 5, 34}, 12, 10, &w));
  gViewScale = oldScale;
  ASSERT_FALSE(PointInRect(40, 30, &w)) << "the window leaves part of the selection out";
  EXPECT_EQ(Was(13, 10), Pixel(15, 10)) << "moved by (2, 0) in the window";
  EXPECT_EQ(Was(w.right - 2, w.bottom), Pixel(w.right, w.bottom));
  EXPECT_EQ(Background(), Pixel(40, 30)) << "outside it the place it left";
  EXPECT_EQ(Was(56, 30), Pixel(56, 30)) << "and beside it the picture";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(12, 10));
  PumpMessages();
  for (const POINT& q : {POINT{15, 10}, POINT{40, 30}, POINT{56, 30}, POINT{7, 34}})
    EXPECT_EQ(Was(q.x - 2, q.y), Pixel(q.x, q.y)) << q.x << "," << q.y;
  EXPECT_EQ(Background(), Pixel(5, 20));
}

// The rubber bands of the rectangle figure, the rectangle selection and the magnifier are
// drawn by inversion from their outline records: at 200 % each picture pixel of a side is
// a whole 2 x 2 cell (the corner where the drag began among them, the pixel inside it
// not), and drawn again the band is gone.
TEST_F(SelectTools, RubberBandsInvertWholeCellsAt200Percent) {
  // The sides' pixels: the magnifier keeps the shape of the view's 60 x 40 picture, (4, 4) -
  // (16, 12); the others reach (20, 12).
  const struct {
    int32_t tool;
    int cells;
  } cases[] = {{kRectangleTool, 2 * (17 + 9) - 4}, {kRectSelectTool, 2 * (17 + 9) - 4}, {kRectZoomTool, 2 * (13 + 9) - 4}};
  for (const auto& c : cases) {
    const int32_t tool = c.tool;
    SCOPED_TRACE(tool);
    Choose(tool);
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(20, 12));
    PumpMessages();
    ASSERT_NE(nullptr, CurrentTool());
    DibCanvas canvas(64, 64);
    ASSERT_TRUE(canvas.Valid());
    std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
    auto inverted = [&](int x, int y) { return (canvas.Pixels()[y * 64 + x] & 0xFFFFFF) != 0x404040u; };
    HDC oldDc = gViewDC;
    const int32_t oldScale = gViewScale;
    gViewDC = canvas.Get();
    gViewScale = 32;
    CurrentTool()->DrawFeedback(nullptr);
    EXPECT_TRUE(inverted(8, 8) && inverted(9, 9)) << "the cell of (4, 4)";
    EXPECT_FALSE(inverted(10, 10)) << "the cell of (5, 5), inside";
    int cells = 0;
    bool whole = true;
    for (int y = 0; y < 64; y += 2)
      for (int x = 0; x < 64; x += 2) {
        const bool on = inverted(x, y);
        whole = whole && on == inverted(x + 1, y) && on == inverted(x, y + 1) && on == inverted(x + 1, y + 1);
        cells += on;
      }
    EXPECT_TRUE(whole) << "every inverted dot is part of a whole cell";
    EXPECT_EQ(c.cells, cells);
    CurrentTool()->DrawFeedback(nullptr);
    bool back = true;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) back = back && !inverted(x, y);
    EXPECT_TRUE(back) << "drawn again, the band is gone";
    gViewDC = oldDc;
    gViewScale = oldScale;
    KeyDown(VK_ESCAPE);
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(20, 12));
    PumpMessages();
    DestroyCurrentTool();
  }
}

// A selection's marching outline is inverted on the view: each tick of the view's timer
// moves its dashes on and four bring them back; after a change of zoom the outline is
// prepared anew and the ticks leave the view alone until the repaint has drawn it.
TEST_F(SelectTools, TheMarchingOutlineStepsByExclusiveOrAndIsPreparedAgainForAZoom) {
  Choose(kRectSelectTool);
  Drag({{2, 2}, {11, 7}});  // 10 x 6: one image
  ASSERT_TRUE(TheToolHost.advanceFloatOutline && TheToolHost.floatOutlineActive);
  ASSERT_TRUE(TheToolHost.floatOutlineActive());
  DibCanvas canvas(64, 64);
  ASSERT_TRUE(canvas.Valid());
  std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
  auto shown = [&] {
    std::string s;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) s += (canvas.Pixels()[y * 64 + x] & 0xFFFFFF) == 0x404040u ? '.' : '#';
    return s;
  };
  const std::string none = shown();
  HDC oldDc = gViewDC;
  const int32_t oldScale = gViewScale;
  gViewDC = canvas.Get();
  gViewScale = 16;
  DrawSelectionOutline();
  const std::string first = shown();
  EXPECT_EQ('#', first[2 * 64 + 2]) << "the top left corner's dash";
  EXPECT_EQ('.', first[4 * 64 + 5]) << "inside";
  TheToolHost.advanceFloatOutline();
  EXPECT_NE(first, shown());
  for (int i = 0; i < 3; ++i) TheToolHost.advanceFloatOutline();
  EXPECT_EQ(first, shown()) << "four steps";
  gViewScale = 32;
  TheToolHost.advanceFloatOutline();
  EXPECT_EQ(first, shown()) << "prepared again for 200 %, not stepped";
  gViewScale = 16;
  DrawSelectionOutline();
  gViewScale = 32;
  EXPECT_EQ(none, shown());
  DrawSelectionOutline();
  EXPECT_EQ('#', shown()[4 * 64 + 4]) << "at 200 %: (2, 2) at (4, 4)";
  EXPECT_EQ('.', shown()[5 * 64 + 5]) << "the border one dot wide, inside the edge pixels";
  DrawSelectionOutline();
  EXPECT_EQ(none, shown());
  gViewDC = oldDc;
  gViewScale = oldScale;
}

// In the rotate mode a dotted ring about the selection's middle (an eighth of its shorter
// side) marks where a press moves it; drawn again, it is gone. Other modes draw none.
TEST_F(SelectTools, TheRotateModeDrawsItsRingDotted) {
  Choose(17);
  Drag({{0, 0}, {39, 39}});  // middle (20, 20): a ring of 5 dots
  DibCanvas canvas(64, 64);
  ASSERT_TRUE(canvas.Valid());
  auto at = [&](int x, int y) { return canvas.Pixels()[y * 64 + x] & 0xFFFFFF; };
  auto ring = [&](int32_t mode) {
    std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
    Choose(mode);
    HDC oldDc = gViewDC;
    const int32_t oldScale = gViewScale;
    gViewDC = canvas.Get();
    gViewScale = 16;
    DrawTransformHandles();
    // The pixels 3 to 7 dots from the middle that were inverted, and whether the middle was.
    std::vector<std::pair<int, int>> on;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double d = std::hypot(x - 20, y - 20);
        if (d >= 3 && d <= 7 && at(x, y) != 0x404040u) on.push_back({x, y});
      }
    const bool middle = at(20, 20) != 0x404040u;
    DrawTransformHandles();
    bool back = true;  // about the middle (the handles at the corners are not inverted)
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) back = back && at(x, y) == 0x404040u;
    gViewDC = oldDc;
    gViewScale = oldScale;
    EXPECT_TRUE(back) << "drawn twice, the view is as it was";
    EXPECT_FALSE(middle);
    return on;
  };
  const auto turned = ring(kRotateMode);
  EXPECT_EQ(5, SelectionRingRadius());
  // A full circle of radius 5 passes some 30 pixels; dotted, every other one.
  EXPECT_GE(turned.size(), 10u);
  EXPECT_LE(turned.size(), 20u);
  for (const auto& p : turned) EXPECT_NEAR(5, std::hypot(p.first - 20, p.second - 20), 1.0);
  EXPECT_TRUE(ring(kScaleMode).empty());
  EXPECT_EQ(0, SelectionRingRadius());
}

// A selection dropped wholly off the picture goes back to where the drag began (here where
// an earlier drag left it); put down there, it leaves the picture as that drag did. Dropped
// with a corner still on the picture it stays.
TEST_F(SelectTools, ASelectionDroppedOffThePictureComesBack) {
  Choose(17);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {14, 12}});  // by (2, 0)
  ASSERT_TRUE(SelectionLifted());
  const std::vector<unsigned char> moved = Pixels();
  Drag({{15, 12}, {40, 12}, {90, 12}});
  EXPECT_EQ(2, SelectionOffset().x);
  EXPECT_EQ(0, SelectionOffset().y);
  EXPECT_EQ(12, CurrentSelection().rect.left);
  EXPECT_EQ(moved, Pixels());
  Drag({{15, 12}, {15, -60}});
  EXPECT_EQ(2, SelectionOffset().x) << "off the top";
  EXPECT_EQ(0, SelectionOffset().y);
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(moved, Pixels());
  Choose(1);
  ASSERT_EQ(original, Pixels());
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {60, 12}});  // its left column stays on the picture
  EXPECT_EQ(48, SelectionOffset().x);
}

// Delete cuts: the selected pixels go to the clipboard and take the background colour, one
// step; copy puts them on the clipboard, where the clipboard reader finds them; paste floats
// them at the top-left of the visible picture.
TEST_F(SelectTools, DeleteCopyAndPaste) {
  Choose(18);
  Drag({{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  KeyDown(VK_DELETE);
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(ClipboardHasPicture());
  EXPECT_EQ(Background(), Pixel(15, 15));
  EXPECT_EQ(Background(), Pixel(5, 25));
  EXPECT_EQ(Was(26, 15), Pixel(26, 15));
  ExpectUndoRedo(original);
  Choose(1);

  Choose(17);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY)) << "nothing selected";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_ALL));
  Drag({{40, 20}, {43, 22}});
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_CUT));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_REST));
  Menu(CM_RTX_COPY);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_PASTE)) << "the clipboard holds the copy";
  EXPECT_FALSE(SelectionExists()) << "the copy commits";
  Colorpctldef clip = {};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(4u, clip.width);
  EXPECT_EQ(3u, clip.height);
  const unsigned char* q = clip.pixels + clip.rowBytes + 3;
  EXPECT_EQ(Was(41, 21), (uint32_t)q[0] | q[1] << 8 | q[2] << 16);
  // A picture on the clipboard under a name floats under that name, and a copy carries it on.
  ASSERT_NE(0, PutPictureOnClipboard(clip, "角"));
  FreeClipboardPicture(&clip);

  // It lands in the middle of the view, which shows the whole 60 x 40 picture.
  Menu(CM_RTX_PASTE);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_STREQ("角", SelectionName());
  EXPECT_EQ(27, CurrentSelection().rect.left);
  EXPECT_EQ(18, CurrentSelection().rect.top);
  EXPECT_EQ(Was(41, 21), Pixel(28, 19));
  Drag({{28, 19}, {33, 21}});
  EXPECT_EQ(Was(41, 21), Pixel(33, 21));
  EXPECT_EQ(Was(28, 19), Pixel(28, 19)) << "a pasted picture leaves no hole";
  Menu(CM_RTX_COPY);
  EXPECT_FALSE(SelectionExists()) << "the copy commits";
  char* name = nullptr;
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, &name, nullptr, false));
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("角", name);
  FreeBlock(name);
  FreeClipboardPicture(&clip);
  ExpectUndoRedo(original);

  // Cut: on the clipboard and cleared.
  Choose(1);
  Drag({{50, 30}, {51, 31}});
  Menu(CM_RTX_CUT);
  EXPECT_EQ(Background(), Pixel(50, 30));
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(2u, clip.width);
  FreeClipboardPicture(&clip);
}

// Commands that reach the frame from the tool windows and other programs: 30 selects all
// but what the mask protects, 28 copies with the clipboard kept for other programs after
// the end (2 clears that); and the stamp's context menu "呼出終了(X)" (25) floats its image
// as the selection in the middle of the view.
TEST_F(SelectTools, SelectAllButTheMaskCopyKeptAndTheStampsCallUpEnded) {
  vdatadef* p = document->Picture();
  const int32_t w = p->width;
  std::vector<unsigned char> mask((size_t)w * p->height, 0);
  for (int32_t y = 0; y < p->height; ++y) std::memset(mask.data() + (size_t)y * w, 255, 20);
  mask[(size_t)5 * w + 30] = 55;
  const uint32_t flags = p->flags, maskRowBytes = p->maskRowBytes;
  unsigned char* const ownMask = p->mask;
  p->mask = mask.data();
  p->maskRowBytes = (uint32_t)w;
  p->flags |= kPictHasMask | kPictMask8;
  Choose(kRectSelectTool);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_ALL_MASKED));
  Menu(CM_RTX_SELECT_ALL_MASKED);
  ASSERT_TRUE(SelectionExists());
  EdRect r = CurrentSelection().rect;
  EXPECT_EQ(20, r.left) << "the protected columns are left out";
  EXPECT_EQ(w - 1, r.right);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(p->height - 1, r.bottom);
  EXPECT_EQ(200, CurrentSelection().mask[(size_t)5 * CurrentSelection().Width() + 10]) << "by the inverse of 55";
  EXPECT_EQ(255, CurrentSelection().mask[0]);
  Menu(CM_RTX_SELECT_ALL);
  EXPECT_EQ(0, CurrentSelection().rect.left) << "31 takes everything";
  Menu(CM_RTX_SELECT_NONE);
  p->mask = ownMask;
  p->maskRowBytes = maskRowBytes;
  p->flags = flags;

  Drag({{40, 20}, {43, 22}});
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY_KEPT));
  Menu(CM_RTX_COPY_KEPT);
  EXPECT_TRUE(ClipboardKeepFlag());
  EXPECT_FALSE(SelectionExists()) << "the copy commits";
  Colorpctldef clip = {};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(4u, clip.width);
  EXPECT_EQ(3u, clip.height);
  FreeClipboardPicture(&clip);
  Drag({{40, 20}, {43, 22}});
  Menu(CM_RTX_COPY);
  EXPECT_FALSE(ClipboardKeepFlag());

  Drag({{10, 10}, {19, 19}});
  Choose(kStampTool);
  ASSERT_TRUE(CurrentTool()->WantsContextMenu());
  MenuIconSlots icons;
  HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), CurrentTool()->GetContextMenuIndex(), icons);
  ASSERT_NE(nullptr, menu);
  char text[40] = {};
  GetMenuStringA(menu, CM_RTX_END_STAMP_CALL, text, sizeof text, MF_BYCOMMAND);
  DestroyMenu(menu);
  EXPECT_STREQ("呼出終了(X)", text);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_END_STAMP_CALL));
  Menu(CM_RTX_END_STAMP_CALL);
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kRectSelectTool, ToolEvents.toolId);
  ASSERT_TRUE(SelectionLifted());
  r = CurrentSelection().rect;
  const EdRect middle = CenterPictureInView(10, 10, EdRect{0, w - 1, 0, p->height - 1});
  EXPECT_EQ(middle.left, r.left);
  EXPECT_EQ(middle.top, r.top);
  EXPECT_EQ(9, r.right - r.left);
  EXPECT_EQ(Was(10, 10), Pixel(r.left, r.top));
  EXPECT_EQ(Was(19, 19), Pixel(r.right, r.bottom));
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the selection it was taken from stays in the picture";
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_END_STAMP_CALL)) << "no stamp";
  PictStampRoller roller;
  EXPECT_FALSE(roller.WantsContextMenu()) << "the roller has no call-up to end";
}

// A pasted picture floats at once, but the selection tool that holds it comes only after the
// view has painted it: the paste posts the deferred command 11 as 0x402, which waits while
// the view has an update region and runs when the paint is done.
TEST_F(SelectTools, ThePastedPicturesToolComesAfterTheViewHasPaintedIt) {
  Choose(kRectSelectTool);
  Drag({{40, 20}, {43, 22}});
  Menu(CM_RTX_COPY);
  Choose(kBrushTool);
  ASSERT_EQ(kBrushTool, CurrentTool()->toolId);
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_PASTE, 0);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(nullptr, CurrentTool()) << "the brush went; no tool until the view has painted";
  ASSERT_TRUE(GetUpdateRect(view->HWindow, nullptr, FALSE));
  MSG msg;
  while (PeekMessageA(&msg, view->HWindow, WM_USER + 1, WM_USER + 2, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(nullptr, CurrentTool()) << "the deferred command waits for the paint";
  UpdateWindow(view->HWindow);
  PumpMessages();
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kRectSelectTool, ToolEvents.toolId);
  ASSERT_TRUE(SelectionLifted());
  const EdRect r = CurrentSelection().rect;
  Drag({{r.left, r.top}, {r.left + 5, r.top}});
  EXPECT_EQ(Was(40, 20), Pixel(r.left + 5, r.top)) << "the selection tool moves it";
}

// Edit > ピクチャー貼り付け (39): only a drawing on the clipboard offers it; the drawing floats
// as the selection, drawn with its mask.
TEST_F(SelectTools, APictureOnTheClipboardPastesAsADrawing) {
  ASSERT_TRUE(OpenClipboard(view->HWindow));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_PASTE_PICTURE)) << "no drawing on the clipboard";

  HDC screen = GetDC(nullptr);
  const RECT frame{0, 0, 1000, 1000};  // 10 mm square
  HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(nullptr, dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 40, 40);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  HENHMETAFILE drawing = CloseEnhMetaFile(dc);
  ASSERT_NE(nullptr, drawing);
  ASSERT_TRUE(OpenClipboard(view->HWindow));
  EmptyClipboard();
  SetClipboardData(CF_ENHMETAFILE, drawing);
  CloseClipboard();

  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_PASTE_PICTURE));
  Menu(CM_RTX_PASTE_PICTURE);
  ASSERT_TRUE(SelectionExists());
  const EdRect r = CurrentSelection().rect;
  EXPECT_LT(r.left, r.right);
  EXPECT_LT(r.top, r.bottom);
  EXPECT_EQ(0xFF0000u, Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2)) << "the drawing floats in its colour";
  Char(VK_ESCAPE);
}

// Lines, rectangles and ellipses drawn as outlines: drawn on the release with the current
// pen, one undo step each; a rectangle leaves its inside, an ellipse its corners.
TEST_F(SelectTools, TwoPointShapesDrawWithThePen) {
  ShapeMode.Set(0);
  EllipseDrawMode.Set(0);
  struct Case {
    int32_t command;
    POINT from, to;
    std::vector<POINT> drawn, untouched;
  };
  const Case cases[] = {
      {kLineTool, {5, 5}, {25, 5}, {{5, 5}, {15, 5}, {25, 5}}, {{15, 8}, {30, 5}}},
      {kRectangleTool, {10, 10}, {30, 30}, {{10, 10}, {30, 10}, {30, 30}, {10, 20}}, {{20, 20}, {32, 20}}},
      {kEllipseTool, {10, 10}, {30, 30}, {{20, 10}, {30, 20}, {20, 30}, {10, 20}}, {{20, 20}, {10, 10}, {30, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    ASSERT_NE(nullptr, dynamic_cast<Vector*>(CurrentTool()));
    Drag({c.from, {(c.from.x + c.to.x) / 2, c.to.y}, c.to});
    for (const POINT& at : c.drawn) EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    for (const POINT& at : c.untouched) EXPECT_EQ(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    ExpectUndoRedo(before);
    Choose(1);
    EXPECT_EQ(before, Pixels());
  }
}

}  // namespace

namespace {

// The bucket fills the inside of a drawn rectangle in the paint colour, one undo step; the
// rim and the outside keep their colours.
TEST_F(SelectTools, TheBucketFillsTheAreaOfOneColour) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  Choose(kRectangleTool);
  Drag({{10, 10}, {30, 30}});
  const std::vector<unsigned char> framed = Pixels();
  const uint32_t rim = Pixel(10, 20);
  ASSERT_NE(0xFFFFFFu, rim);
  Choose(kPaintBucketTool);
  ASSERT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool()));
  // The paint colour (the third colour slot), fully opaque.
  const uint32_t paint = 0x0000FF;
  std::memcpy(p->drawColours + 8, &paint, 4);
  FillOpacity.Set(0x80);
  Drag({{20, 20}});
  EXPECT_EQ(0x0000FFu, Pixel(20, 20) & 0xFFFFFF);
  EXPECT_EQ(0x0000FFu, Pixel(28, 12));
  EXPECT_EQ(rim, Pixel(10, 20)) << "the rim";
  EXPECT_EQ(0xFFFFFFu, Pixel(5, 5)) << "outside";
  EXPECT_EQ(0xFFFFFFu, Pixel(40, 20));
  EXPECT_EQ(0x0000FFu, ColoursOf(*p).lastUsed[0]) << "the paint colour is the last used";
  ExpectUndoRedo(framed);

  // "タイルに貼り付け": a picture pasted while the bucket is chosen becomes its tile, repeated
  // from the picture's corner; the bucket stays and nothing floats.
  std::vector<unsigned char> bytes = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};  // red, blue
  Colorpctldef tile = {};
  tile.bits = 24;
  tile.width = 2;
  tile.height = 1;
  tile.rowBytes = 8;
  tile.planeSize = 8;
  tile.pixels = bytes.data();
  ASSERT_NE(0, PutPictureOnClipboard(tile, nullptr));
  Menu(CM_RTX_PASTE);
  auto* bucket = dynamic_cast<Paint*>(CurrentTool());
  ASSERT_NE(nullptr, bucket) << "the bucket stays";
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(2u, bucket->Tile().width);
  Drag({{20, 20}});
  EXPECT_EQ(0xFF0000u, Pixel(20, 20)) << "even columns red";
  EXPECT_EQ(0x0000FFu, Pixel(21, 20)) << "odd columns blue";
  EXPECT_EQ(0xFF0000u, Pixel(28, 12));
  EXPECT_EQ(rim, Pixel(10, 20)) << "the rim";
}

// "指定色まで塗る": the bucket fills every colour up to the picture's border colour, a grey
// patch inside too; the black wall and what lies beyond it keep their colours. Off, the
// bucket keeps to the clicked colour again.
TEST_F(SelectTools, TheBucketFillsUpToTheBorderColour) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  for (int32_t y = 0; y < p->height; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 20, 0, 3 * 2);
  for (int32_t y = 8; y <= 11; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 8, 0x80, 3 * 4);
  const std::vector<unsigned char> before = Pixels();
  const uint32_t paint = 0x0000FF, border = 0;
  std::memcpy(p->drawColours + 8, &paint, 4);
  std::memcpy(p->drawColours + 16, &border, 4);
  FillOpacity.Set(0x80);
  FillToolOpacity.Set(0x80);
  FillToBorder.Set(1);
  Choose(kPaintBucketTool);
  Drag({{3, 3}});
  EXPECT_EQ(0x0000FFu, Pixel(3, 3));
  EXPECT_EQ(0x0000FFu, Pixel(9, 9)) << "the grey patch is no border";
  EXPECT_EQ(0u, Pixel(20, 9)) << "the wall";
  EXPECT_EQ(0xFFFFFFu, Pixel(30, 9)) << "beyond the wall";
  ExpectUndoRedo(before);
  Choose(1);
  FillToBorder.Set(0);
  Drag({{3, 3}});
  EXPECT_EQ(0x0000FFu, Pixel(3, 3));
  EXPECT_EQ(0x808080u, Pixel(9, 9)) << "the clicked colour only";
}

// The bucket fills with the fill palette's gradation, its ramp running over the area filled;
// with "すき間ﾁｪｯｸ" a one-pixel gap in a wall holds the fill on the clicked side.
// "はみ出し" 3: the fill reaches three pixels beyond the area of one colour on every side,
// with square corners; off, it keeps to the area.
TEST_F(SelectTools, TheBucketsOverflowGrowsTheAreaWithSquareCorners) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  for (int32_t y = 10; y <= 19; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 20, 0, 3 * 10);
  const uint32_t paint = 0x0000FF;
  std::memcpy(p->drawColours + 8, &paint, 4);
  FillOpacity.Set(0x80);
  FillToolOpacity.Set(0x80);
  EdgeSmoothing.Set(0x08 | 3);
  Choose(kPaintBucketTool);
  Drag({{25, 15}});
  struct Case {
    int32_t x, y;
    bool filled;
  } cases[] = {
      {25, 15, true}, {17, 7, true},  {32, 22, true},  {17, 22, true}, {32, 7, true},  // the corners
      {16, 15, false}, {33, 15, false}, {25, 6, false}, {25, 23, false}, {16, 6, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filled ? 0x0000FFu : 0xFFFFFFu, Pixel(c.x, c.y)) << c.x << "," << c.y;
  Choose(1);
  EdgeSmoothing.Set(3);  // the radius kept, the overflow off
  Drag({{25, 15}});
  EXPECT_EQ(0x0000FFu, Pixel(20, 10));
  EXPECT_EQ(0xFFFFFFu, Pixel(19, 10));
}

// While the bucket is chosen the Edit menu's paste items name its tile, and its right
// button asks for the bucket's menu: paste as the tile, call up a part. Another tool puts
// the items' names back.
TEST_F(SelectTools, TheBucketsMenusOfferTheTile) {
  HWND frame = app.GetMainWindow()->HWindow;
  const int mode = MenuMode();
  app.SetMenuMode(2);  // the full menu, which has "ピクチャー貼り付け"
  Choose(74);
  const auto text = [&](HMENU menu, UINT id) {
    char t[80] = {};
    GetMenuStringA(menu, id, t, sizeof t, MF_BYCOMMAND);
    return std::string(t);
  };
  Choose(kPaintBucketTool);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  EXPECT_EQ("タイルにピクチャー貼り付け(&N）", text(GetMenu(frame), CM_RTX_PASTE_PICTURE));
  ASSERT_TRUE(CurrentTool()->WantsContextMenu());
  MenuIconSlots icons;
  HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), CurrentTool()->GetContextMenuIndex(), icons);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(menu, CM_RTX_PASTE));
  EXPECT_EQ("部品呼出(&C)...", text(menu, 5));
  DestroyMenu(menu);
  Choose(74);
  EXPECT_EQ("貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  EXPECT_EQ("ピクチャー貼り付け(&N）", text(GetMenu(frame), CM_RTX_PASTE_PICTURE));
  // A menu made anew while the bucket is chosen names the tile too.
  Choose(kPaintBucketTool);
  app.SetMenuMode(mode);
  app.SetMenuMode(2);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  Choose(74);
  app.SetMenuMode(mode);
}

// Each dialog of this thread that comes up is cancelled, and its caption noted.
std::vector<std::string> gCancelled;
void CALLBACK CancelDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND dialog = suitetest::ThreadWindow("#32770")) {
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    gCancelled.push_back(caption);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// A part call-up (the bucket's menu, command 5) given up in its dialogs changes nothing:
// the bucket stays the tool, and nothing is selected.
TEST_F(SelectTools, ACancelledPartCallUpLeavesTheToolInForce) {
  Choose(kPaintBucketTool);
  ASSERT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool()));
  gCancelled.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelDialogs);
  Menu(CM_RTX_PARTS_CALL);
  KillTimer(nullptr, timer);
  ASSERT_FALSE(gCancelled.empty()) << "a dialog asked for the part";
  EXPECT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool())) << "the bucket stays, after " << gCancelled[0];
  EXPECT_EQ(kPaintBucketTool, ToolEvents.toolId);
  EXPECT_FALSE(SelectionExists());
}

TEST_F(SelectTools, TheBucketFillsAGradationAndHoldsAtAGap) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  // A black wall down column 30, open at row 20.
  for (int32_t y = 0; y < p->height; ++y)
    if (y != 20) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 30, 0, 3);
  const std::vector<unsigned char> walled = Pixels();
  GradationDef ramp{};
  ramp.stopWord = 2;
  ramp.colours[1] = 0xFFFFFF;
  ramp.positions[1] = 100;
  std::memcpy(p->gradations[1], &ramp, sizeof ramp);
  p->drawColours[26] = 1;  // the fill colour is the gradation
  FillGradationShape.Set(kFillLinear);
  GradationAngle.Set(0);
  FillToolOpacity.Set(0x80);
  FillGapCheck.Set(1);  // "3"
  Choose(kPaintBucketTool);
  Drag({{10, 10}});
  const auto blue = [&](int32_t x, int32_t y) { return Pixel(x, y) & 0xFF; };
  EXPECT_LT(blue(1, 10), 40u) << "dark at the left of the area";
  EXPECT_GT(blue(28, 10), 200u) << "light at its right";
  for (int32_t x = 1; x < 28; ++x) EXPECT_LE(blue(x, 10), blue(x + 1, 10)) << x;
  EXPECT_EQ(blue(14, 5), blue(14, 35)) << "every row alike";
  for (int32_t x : {32, 45, 59}) EXPECT_EQ(0xFFFFFFu, Pixel(x, 20)) << x << ": beyond the gap";
  ExpectUndoRedo(walled);
  Choose(1);
  // Without the check the fill runs through the gap.
  FillGapCheck.Set(0);
  Drag({{10, 10}});
  EXPECT_NE(0xFFFFFFu, Pixel(45, 20));
}

}  // namespace

namespace {

// The polygon: clicks add points, a double-click or Enter closes it; the same-colour tool
// takes the clicked colour's area.
int32_t gPolygonScrolled = 0;
TEST_F(SelectTools, PolygonAndSameColourSelections) {
  Choose(kPolygonSelectTool);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  auto click = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
  };
  click(5, 5);
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(20, 8));
  click(25, 5);
  click(25, 25);
  click(5, 25);
  EXPECT_FALSE(SelectionExists()) << "open while points are added";
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(5, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(21 * 21, SelectedCount());
  // Enter closes a triangle; a right click took its stray point back.
  click(40, 5);
  click(40, 5);  // a click on the same spot adds nothing
  click(50, 5);
  click(55, 30);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(55, 30));
  SendMessageA(view->HWindow, WM_RBUTTONUP, 0, At(55, 30));
  click(50, 15);
  Char(VK_RETURN);
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(40, CurrentSelection().rect.left);
  EXPECT_EQ(50, CurrentSelection().rect.right);
  EXPECT_EQ(15, CurrentSelection().rect.bottom);
  EXPECT_FALSE(CurrentSelection().Contains(42, 14));
  EXPECT_TRUE(CurrentSelection().Contains(49, 6));
  // With Ctrl held a drag scrolls the view and adds no corner.
  click(5, 30);
  click(15, 30);
  const auto scroll = TheToolHost.scrollActiveViewBy;
  TheToolHost.scrollActiveViewBy = [](int32_t dx, int32_t) { gPolygonScrolled += dx; };
  gPolygonScrolled = 0;
  CurrentTool()->OnModifierKeys(kToolModCtrl);
  Drag({{30, 38}, {36, 38}});
  CurrentTool()->OnModifierKeys(0);
  TheToolHost.scrollActiveViewBy = scroll;
  EXPECT_EQ(-6 * view->GetZoom() / 16, gPolygonScrolled);
  click(10, 38);
  Char(VK_RETURN);
  EXPECT_EQ(38, CurrentSelection().rect.bottom) << "the corners of the clicks only";
  EXPECT_EQ(5, CurrentSelection().rect.left);
  EXPECT_EQ(15, CurrentSelection().rect.right);
  // With one corner left a right click gives the polygon up; the selection stays.
  click(55, 30);
  ASSERT_TRUE(CurrentTool()->flags & kToolInputActive);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(55, 30));
  SendMessageA(view->HWindow, WM_RBUTTONUP, 0, At(55, 30));
  EXPECT_FALSE(CurrentTool()->flags & kToolInputActive);
  EXPECT_EQ(5, CurrentSelection().rect.left);

  vdatadef* p = document->Picture();
  for (int32_t y = 30; y <= 35; ++y)
    for (int32_t x = 40; x <= 49; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      q[0] = 0x00, q[1] = 0xC0, q[2] = 0x00;  // green among blues and purples
    }
  Choose(kSameColourSelectTool);
  click(45, 32);
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(40, CurrentSelection().rect.left);
  EXPECT_EQ(49, CurrentSelection().rect.right);
  EXPECT_EQ(30, CurrentSelection().rect.top);
  EXPECT_EQ(35, CurrentSelection().rect.bottom);
  EXPECT_EQ(60, SelectedCount());
}

// The lasso: with Ctrl at the release it fits snugly to what differs from the background
// colour; it stops growing at 80,000 pixel steps, the rest of the drag left out.
TEST_F(SelectTools, TheLassoFitsSnuglyAndStopsAtItsLimit) {
  vdatadef* p = document->Picture();
  const uint32_t bg = Background();
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      const bool block = x >= 20 && x <= 29 && y >= 10 && y <= 19;
      const uint32_t v = block ? 0x123456 : bg;
      q[0] = (unsigned char)v, q[1] = (unsigned char)(v >> 8), q[2] = (unsigned char)(v >> 16);
    }
  Choose(kFreeSelectTool);
  const std::vector<POINT> around = {{5, 5}, {45, 5}, {45, 30}, {5, 30}, {5, 6}};
  struct Case {
    WPARAM keys;
    EdRect rect;
  } cases[] = {{0, {5, 45, 5, 30}}, {MK_CONTROL, {20, 29, 10, 19}}};
  for (const Case& c : cases) {
    CommitSelection();
    HoldKey(VK_CONTROL, c.keys != 0);
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(around[0].x, around[0].y));
    for (size_t i = 1; i < around.size(); ++i)
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(around[i].x, around[i].y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, c.keys, At(around.back().x, around.back().y));
    PumpMessages();
    HoldKey(VK_CONTROL, false);
    ASSERT_TRUE(SelectionExists()) << c.keys;
    const EdRect r = CurrentSelection().rect;
    EXPECT_EQ(c.rect.left, r.left) << c.keys;
    EXPECT_EQ(c.rect.right, r.right) << c.keys;
    EXPECT_EQ(c.rect.top, r.top) << c.keys;
    EXPECT_LE(r.bottom, c.rect.bottom) << c.keys;
    EXPECT_GE(r.bottom, c.rect.bottom - 1) << c.keys;
  }
  EXPECT_EQ(100, SelectedCount()) << "the block alone";
  CommitSelection();
  // Back and forth along the top row, far beyond the picture, past the limit; the moves
  // after it are left out, so the lasso stays a line along the row and selects no more
  // than its pixels.
  const int32_t reach = std::min(19000, 30000 * 16 / view->GetZoom());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
  for (int i = 0; i < 80000 / reach + 2; ++i)
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(i % 2 ? 0 : reach, 0));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(30, 0));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(30, 39));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(30, 39));
  PumpMessages();
  if (SelectionExists()) {
    EXPECT_EQ(0, CurrentSelection().rect.bottom);
  }
}

// "図形の複写" on the Edit menu: without a figure drawn it puts the selection down and floats
// a copy of it in the middle of the visible picture.
TEST_F(SelectTools, RepeatCopiesTheSelectionIntoTheMiddle) {
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  Menu(CM_RTX_REPEAT_FIGURE);
  ASSERT_TRUE(SelectionLifted());
  EdRect visible = {0, 59, 0, 39};
  if (TheToolHost.visiblePictRect) TheToolHost.visiblePictRect(&visible);
  const EdRect at = CurrentSelection().rect;
  EXPECT_EQ(10 + (visible.left + visible.right - 10 - 19) / 2, at.left);
  EXPECT_EQ(10 + (visible.top + visible.bottom - 10 - 14) / 2, at.top);
  EXPECT_EQ(9, at.right - at.left);
  for (int32_t y = 0; y <= 4; ++y)
    for (int32_t x = 0; x <= 9; ++x) {
      EXPECT_EQ(Was(10 + x, 10 + y), Pixel(at.left + x, at.top + y)) << x << "," << y;
      EXPECT_EQ(Was(10 + x, 10 + y), Pixel(10 + x, 10 + y)) << "the original stays";
    }
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
}

// Each tool shows its guidance in the status bar while it lives; a menu item's help covers it
// while the item is highlighted and it comes back when the menu closes; the tool's end
// clears it.
TEST_F(SelectTools, ToolsShowTheirGuidance) {
  StatusWindow* status = StatusWindow::Main();
  ASSERT_NE(nullptr, status);
  const auto guidance = [&] {
    const char* text = status->GetGuidanceText();
    return std::string(text ? text : "");
  };
  struct Case {
    int32_t command;
    const char* text;
  } cases[] = {
      {kRectSelectTool, "選択したい範囲をクリックしてください。"},
      {33, "拡大したい場所でクリック（右クリックで縮小）してください。"},  // over the selection tool
      {kFreeSelectTool, "選択したい範囲をマウスでなぞってください。"},
      {kPolygonSelectTool, "選択したい範囲をクリックし,ダブルクリックで決定してください。"},
      {kSameColourSelectTool, "同じ色が続いている領域でクリックしてください。"},
      {82, "参照点は右クリックで変更できます。"},
      {86, "水平または垂直にしたい部分を直線で指定してください。"},
      {66, "文字を入力する位置を指定してください。"},
      {85, "文字を入力する位置を指定してください。"},
  };
  for (const Case& c : cases) {
    Choose(c.command);
    EXPECT_EQ(c.text, guidance()) << c.command;
  }
  Choose(kRectSelectTool);
  HWND frame = app.GetMainWindow()->HWindow;
  SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(1, MF_STRING), (LPARAM)GetMenu(frame));
  EXPECT_EQ("直前の操作を取り消します｡", guidance()) << "the item's help";
  SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ("選択したい範囲をクリックしてください。", guidance()) << "back when the menu closed";
  DestroyCurrentTool();
  EXPECT_EQ("", guidance());
}

// Each tool tells in the status bar what Shift and Ctrl (and for the point editors Space)
// do: while it is chosen, while its input runs, and in its editor after the input; the
// texts go with the input and with the tool.
TEST_F(SelectTools, ToolsShowTheirKeyHints) {
  ASSERT_NE(nullptr, StatusWindow::Main());
  const auto hints = KeyHints;
  const std::string none = "SHIFT:|CTRL :";
  NoEditAfterDrawing.Set(0);
  LineKind.Set(0);
  struct Case {
    int32_t command;
    uint8_t ellipsePortion;
    const char* chosen;
    const char* dragging;
    const char* released;
  } cases[] = {
      {kPaintBucketTool, 0, "SHIFT:|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kColourPickerTool, 0, "SHIFT:連続|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kLineTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kRectangleTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:水平垂直|CTRL :"},
      {kEllipseTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:円|CTRL :", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kEllipseTool, 1, "SHIFT:|CTRL :同始点", "SHIFT:円|CTRL :反対側", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kPresetShapeTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:|CTRL :同始点"},
      {kRectSelectTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除"},
      {kFreeSelectTool, 0, "SHIFT:|CTRL :密着", "SHIFT:|CTRL :密着", "SHIFT:|CTRL :密着"},
      {kPolygonSelectTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ"},
      {kSameColourSelectTool, 0, "SHIFT:|CTRL :", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EllipsePortion.Set(c.ellipsePortion);
    Choose(c.command);
    EXPECT_EQ(c.chosen, hints()) << c.command;
    if (c.dragging) {
      SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(25, 20));
      PumpMessages();
      EXPECT_EQ(c.dragging, hints()) << c.command << " dragging";
      SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(25, 20));
      PumpMessages();
      EXPECT_EQ(c.released, hints()) << c.command << " released";
    }
    DestroyCurrentTool();
    ForgetSelection();
    EXPECT_EQ(none, hints()) << c.command << " gone";
  }
  // The polygon editor of command 41 moves the whole polygon with Space.
  Choose(kPolygonSelectTool);
  Drag({{5, 5}});
  Drag({{30, 5}});
  Drag({{30, 25}});
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(30, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  Char(VK_ESCAPE);
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  ASSERT_NE(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));
  EXPECT_EQ("SHIFT:水平垂直|CTRL :点の削除|ｽﾍﾟｰｽ:移動", hints());
  DestroyCurrentTool();
  EXPECT_EQ(none, hints());

  // A selection there to be moved: Ctrl copies, Shift adds an area, Space removes one. A
  // drag inside moves it (Shift: level or upright), 座標情報 showing its size, middle and
  // the distance moved; in the rotate mode Shift moves and a drag turns (Shift: by whole
  // steps); the scale mode's handles keep the proportions with Shift.
  const std::string selected = "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除";
  Choose(kRectSelectTool);
  Drag({{5, 5}, {25, 20}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(selected, hints());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(16, 12));
  PumpMessages();
  EXPECT_EQ("SHIFT:水平垂直|CTRL :", hints());
  const InfoMeasurements& info = CurrentInfoMeasurements();
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoDistance | kInfoOffset), info.mode);
  EXPECT_EQ(21 << 16 | 16, info.size) << "21 x 16";
  EXPECT_EQ(6, info.distance) << "moved 6 across; Shift kept it level";
  EXPECT_EQ(15 + 6, info.dx) << "the middle";
  EXPECT_EQ(13, info.dy);
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(16, 12));
  PumpMessages();
  EXPECT_EQ(11, CurrentSelection().rect.left) << "level";
  EXPECT_EQ(5, CurrentSelection().rect.top);
  EXPECT_EQ(selected, hints()) << "released";
  Menu(kRotateMode);
  EXPECT_EQ("SHIFT:移動|CTRL :ｺﾋﾟｰ", hints());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(12, 6));  // far from the middle
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(20, 4));
  PumpMessages();
  EXPECT_EQ("SHIFT:一定角|CTRL :", hints());
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoAngle), info.mode);
  EXPECT_NE(0, info.angle) << "turned";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(20, 4));
  PumpMessages();
  EXPECT_EQ("SHIFT:移動|CTRL :ｺﾋﾟｰ", hints());
  Menu(kScaleMode);
  EXPECT_EQ(selected, hints());
  const Quad turned = SelectionQuad();
  const POINT corner = {(LONG)std::lround(turned.x[2]), (LONG)std::lround(turned.y[2])};  // a handle
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(corner.x, corner.y));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(corner.x + 6, corner.y + 6));
  PumpMessages();
  EXPECT_EQ("SHIFT:相似形|CTRL :", hints());
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoPercentPair | kInfoOffset), info.mode);
  EXPECT_GT(info.percent, 100) << "larger";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(corner.x + 6, corner.y + 6));
  PumpMessages();
  EXPECT_EQ(selected, hints());
  DestroyCurrentTool();
  ForgetSelection();
  EXPECT_EQ(none, hints());
}

// "再選択" of the same-colour settings selects again from the clicked point with the
// tolerance as it is now; with automatic selection a change does it at once.
TEST_F(SelectTools, ReselectTakesTheNewToleranceFromTheSameSeed) {
  vdatadef* p = document->Picture();
  // Two greens side by side, eight apart, among colours far from both.
  for (int32_t y = 10; y <= 19; ++y)
    for (int32_t x = 10; x <= 29; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      q[0] = 0, q[1] = x < 20 ? 0xC0 : 0xC8, q[2] = 0;
    }
  ColourRangeKind.Set(3);  // "近い色"
  ColourRangeWidth.Set(0);
  Choose(kSameColourSelectTool);
  OpenSameColorPickupSettings();
  auto* window = dynamic_cast<SameColorPickupToolSet*>(ToolWindowAt(kDetailWindowSlot));
  ASSERT_NE(nullptr, window);
  Drag({{12, 12}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(100, SelectedCount());
  HWND edit = GetDlgItem(window->GetHandle(), kSameColourEdit);
  HWND reselect = GetDlgItem(window->GetHandle(), kSameColourReselect);
  SetWindowTextA(edit, "10");
  dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit))->CommitText(true);
  EXPECT_EQ(100, SelectedCount()) << "waits for the button";
  ASSERT_TRUE(IsWindowEnabled(reselect));
  SendMessageA(reselect, BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(200, SelectedCount());
  EXPECT_EQ(29, CurrentSelection().rect.right);
  // A range typed and "再選択" clicked before the field has let the range go (it waits a
  // little after the last key): the selection takes the range typed.
  HWND inside = GetDlgItem(window->GetHandle(), kSameColourInside);
  SendMessageA(inside, BM_CLICK, 0, 0);
  SendMessageA(inside, BM_CLICK, 0, 0);
  ASSERT_TRUE(IsWindowEnabled(reselect)) << "a setting changed";
  SetWindowTextA(edit, "0");
  SendMessageA(reselect, BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(100, SelectedCount()) << "the range typed";
  EXPECT_EQ(0, ColourRangeWidth.Get());
  EXPECT_FALSE(IsWindowEnabled(reselect));
  ColourSelectFlags.Set(ColourSelectFlags.Get() | 4);  // "自動選択"
  SetWindowTextA(edit, "10");
  dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit))->CommitText(true);
  PumpMessages();
  EXPECT_EQ(200, SelectedCount()) << "at once";
  CloseSameColorPickupSettings();
}

// The colour picker takes the colour under the pointer and goes back to the tool before it;
// Shift at the press keeps it.
TEST_F(SelectTools, ThePickerTakesAColourAndReturns) {
  Choose(74);
  Choose(kColourPickerTool);
  ASSERT_NE(nullptr, dynamic_cast<ColorPickup*>(CurrentTool()));
  Drag({{30, 20}});
  uint32_t colour;
  std::memcpy(&colour, document->Picture()->drawColours, 4);
  EXPECT_EQ(Was(30, 20), colour & 0xFFFFFF);
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(74, CurrentTool()->toolId) << "back to the pencil";
  Choose(kColourPickerTool);
  Drag({{10, 10}}, MK_SHIFT);
  std::memcpy(&colour, document->Picture()->drawColours + 8, 4);
  EXPECT_EQ(Was(10, 10), colour & 0xFFFFFF);
  EXPECT_NE(nullptr, dynamic_cast<ColorPickup*>(CurrentTool())) << "Shift keeps the picker";
  EXPECT_EQ(original, Pixels());
  EXPECT_EQ(0u, EditStateFlags & (kEditCopyPossible | kEditCutPossible)) << "nothing to copy under the picker";

  // A full-colour pick also takes the palette's entry of that colour for the index fields.
  vdatadef* p = document->Picture();
  const uint32_t at = Was(12, 7);
  p->palette[5] = PalletDef{5, (uint8_t)(at >> 16), (uint8_t)((at >> 8) & 0xFF), (uint8_t)(at & 0xFF)};
  Drag({{12, 7}}, MK_SHIFT);
  EXPECT_EQ(5, p->drawColours[20]);
  EXPECT_EQ(5, p->drawColours[22]);

  // While the mask plane is shown and edited, the picker takes its level: the level the tools
  // then draw into the mask; the colours stay.
  ShownPlane mask(p, true);
  mask.At(12, 7) = 77;
  uint8_t colours[24];
  std::memcpy(colours, p->drawColours, sizeof colours);
  Drag({{12, 7}}, MK_SHIFT);
  EXPECT_EQ(77, PlaneBasicLevel.Get());
  EXPECT_EQ(0, std::memcmp(colours, p->drawColours, sizeof colours));
}

}  // namespace

namespace {

// A figure left open for editing: the picture is untouched until Enter, a press away from
// the figure or another tool draws it, one undo step; '.' and a right click throw it away.
TEST_F(SelectTools, FiguresWaitInTheirEditorUntilAccepted) {
  NoEditAfterDrawing.Set(0);
  ShapeMode.Set(0);
  EllipseDrawMode.Set(0);
  struct Case {
    const char* how;
    int32_t command;
    bool drawn;
  };
  const Case cases[] = {{"Enter", kRectangleTool, true},   {"press away", kRectangleTool, true},
                        {"tool change", kEllipseTool, true}, {"'.'", kRectangleTool, false},
                        {"right click", kEllipseTool, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    Drag({{10, 10}, {20, 15}, {30, 20}});
    auto* tool = dynamic_cast<Vector*>(CurrentTool());
    ASSERT_NE(nullptr, tool);
    ASSERT_NE(nullptr, tool->Editor()) << "the editor opens";
    EXPECT_EQ(before, Pixels()) << "nothing drawn while editing";
    const std::string how = c.how;
    if (how == "Enter") Char(VK_RETURN);
    else if (how == "press away") Drag({{50, 35}});
    else if (how == "tool change") Choose(kLineTool);
    else if (how == "'.'") Char('.');
    else {
      SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(50, 35));
      PumpMessages();
    }
    if (auto* still = dynamic_cast<Vector*>(CurrentTool())) {
      EXPECT_EQ(nullptr, still->Editor());
    }
    if (!c.drawn) {
      EXPECT_EQ(before, Pixels());
      continue;
    }
    // The figure's rim at the top middle, its inside untouched (outline only).
    EXPECT_NE(PixelOf(before, document->Picture(), 20, 10), Pixel(20, 10));
    EXPECT_EQ(PixelOf(before, document->Picture(), 20, 15), Pixel(20, 15));
    ExpectUndoRedo(before);
    Choose(1);
  }
}

// In the editor a handle drags its point, a press on a segment (or Space) moves the whole
// figure, Ctrl turns it; a right click during a drag takes the figure back to the press.
TEST_F(SelectTools, TheEditorDragsMovesAndTurnsTheFigure) {
  NoEditAfterDrawing.Set(0);
  Choose(kLineTool);
  Drag({{10, 20}, {30, 20}});
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->Editor());
  auto points = [&] { return tool->Editor()->Points(); };
  Drag({{30, 20}, {35, 25}, {40, 30}});
  ASSERT_EQ(2u, points().size());
  EXPECT_EQ(40, points()[1].x);
  EXPECT_EQ(30, points()[1].y) << "the end point was dragged";
  EXPECT_EQ(10, points()[0].x);
  Drag({{20, 25}, {22, 25}, {25, 27}});  // on the segment: a move by (5, 2)
  EXPECT_EQ(15, points()[0].x);
  EXPECT_EQ(22, points()[0].y);
  EXPECT_EQ(45, points()[1].x);
  HoldKey(VK_SPACE, true);
  Drag({{15, 22}, {10, 20}});  // Space on a handle: a move too
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(10, points()[0].x);
  EXPECT_EQ(20, points()[0].y);
  // The line (10, 20)-(40, 30) turned half round about its middle (25, 25).
  Drag({{40, 30}, {25, 40}, {10, 20}}, MK_CONTROL);
  EXPECT_EQ(40, points()[0].x);
  EXPECT_EQ(30, points()[0].y);
  EXPECT_EQ(10, points()[1].x);
  EXPECT_EQ(20, points()[1].y);
  // A right click during a turn takes the figure back to where the drag began.
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(40, 30));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(25, 40));
  EXPECT_NE(40, points()[0].x);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(25, 40));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(25, 40));
  PumpMessages();
  ASSERT_NE(nullptr, tool->Editor()) << "the edit goes on";
  EXPECT_EQ(40, points()[0].x);
  EXPECT_EQ(30, points()[0].y);
  const std::vector<unsigned char> before = Pixels();
  Char(VK_RETURN);
  for (const POINT& at : std::vector<POINT>{{40, 30}, {25, 25}, {10, 20}})
    EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
  EXPECT_EQ(PixelOf(before, document->Picture(), 10, 30), Pixel(10, 30));
}

// Command 73 opens the editor of the tool of the stored figure on its points; a figure
// wholly outside the picture comes to the top-left of the part the view shows; a rectangle
// cannot be turned.
TEST_F(SelectTools, RepeatOpensTheStoredFigure) {
  ShapeMode.Set(0);
  Choose(kRectangleTool);
  Drag({{10, 10}, {30, 20}});  // drawn at once
  ASSERT_TRUE(LastShapeExists());
  EXPECT_TRUE(GetEditStateFlags() & 0x02) << "73 is offered";
  Choose(kLineTool);
  const std::vector<unsigned char> before = Pixels();
  Choose(kRepeatFigureCommand);
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(kRectangleTool, tool->toolId);
  ASSERT_NE(nullptr, tool->Editor());
  const std::vector<ShapePoint> box = tool->Editor()->Points();
  ASSERT_EQ(9u, box.size()) << "four corners, four middles and the closing copy";
  EXPECT_EQ(10, box[0].x);
  EXPECT_EQ(10, box[0].y);
  EXPECT_EQ(30, box[4].x);
  EXPECT_EQ(20, box[4].y);
  EXPECT_EQ(20, box[7].x) << "the top middle";
  Drag({{30, 20}, {40, 30}}, MK_CONTROL);  // Ctrl on a corner of a rectangle only drags it
  EXPECT_EQ(40, tool->Editor()->Points()[4].x);
  EXPECT_EQ(10, tool->Editor()->Points()[0].x);
  Drag({{55, 5}});  // a press away draws it
  EXPECT_NE(PixelOf(before, document->Picture(), 40, 25), Pixel(40, 25));
  EXPECT_EQ(PixelOf(before, document->Picture(), 25, 20), Pixel(25, 20));

  const ShapePoint outside[4] = {{200, 300}, {220, 300}, {220, 310}, {200, 310}};
  StoreLastShape(kRectangleTool, 4, outside);
  Choose(kRepeatFigureCommand);
  tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->Editor());
  EXPECT_EQ(0, tool->Editor()->Points()[0].x);
  EXPECT_EQ(0, tool->Editor()->Points()[0].y);
  EXPECT_EQ(20, tool->Editor()->Points()[4].x);
  Char('.');
  ClearLastShape();
  Choose(kRepeatFigureCommand);
  tool = dynamic_cast<Vector*>(CurrentTool());
  EXPECT_EQ(nullptr, tool ? tool->Editor() : nullptr) << "nothing stored: no editor";
}

// What the settings draw: Shift makes a square; a filled rectangle; line kind 3 with two
// points is an outline, with three a filled polygon; a partial ellipse with a fill is a pie,
// without one an open arc; the Bezier curve ends on its last control point.
TEST_F(SelectTools, FigureSettingsDecideOutlineAndFill) {
  struct Case {
    const char* what;
    int32_t command;
    std::vector<POINT> clicks;  // the first two a drag, the rest clicks (Enter ends)
    WPARAM keys;
    std::vector<POINT> drawn, untouched;
    void (*set)();
  };
  const Case cases[] = {
      {"square", kRectangleTool, {{10, 10}, {30, 15}}, MK_SHIFT, {{10, 30}, {30, 20}}, {{20, 20}},
       [] { ShapeMode.Set(0); }},
      {"filled rectangle", kRectangleTool, {{10, 10}, {30, 20}}, 0, {{20, 15}, {10, 10}}, {{31, 15}},
       [] { ShapeMode.Set(1); }},
      {"two-point kind 3", kLineTool, {{10, 10}, {30, 10}}, 0, {{20, 10}}, {{20, 12}}, [] { LineKind.Set(3); }},
      {"polygon kind 3", kLineTool, {{10, 10}, {30, 10}, {30, 30}}, 0, {{25, 15}}, {{15, 25}}, [] { LineKind.Set(3); }},
      {"polygon kind 2", kLineTool, {{10, 10}, {30, 10}, {30, 30}}, 0, {{25, 15}, {20, 20}}, {{15, 25}},
       [] { LineKind.Set(2); }},
      {"pie", kEllipseTool, {{20, 20}, {35, 35}}, 0, {{22, 22}, {20, 21}}, {{18, 18}},
       [] { EllipsePortion.Set(3); EllipseFromCentre.Set(1); EllipseDrawMode.Set(1); }},
      {"arc", kEllipseTool, {{20, 20}, {35, 35}}, 0, {{35, 20}}, {{22, 22}, {20, 20}},
       [] { EllipsePortion.Set(3); EllipseFromCentre.Set(1); EllipseDrawMode.Set(0); }},
      {"curve", kBezierTool, {{5, 30}, {15, 5}, {35, 5}, {45, 30}}, 0, {{45, 30}, {5, 30}, {25, 11}}, {{25, 30}},
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSettingsToFactory();
    c.set();
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    // Figures draw with the current tip, which the pen panel makes 25 x 25 when there is
    // none: a one-dot pen, as a user picks "1ﾄﾞｯﾄ", keeps the cases to their outlines.
    MakePenTip(false, 1, 1);
    // Connected lines and curves take their points by clicks (a quick first click starts
    // them); the others are dragged.
    const bool clicked = (c.command == kLineTool && LineKind.Get() >= 1 && LineKind.Get() <= 3) || c.command == kBezierTool;
    if (clicked) {
      for (const POINT& at : c.clicks) Drag({at}, c.keys);
    } else {
      Drag({c.clicks[0], c.clicks[1]}, c.keys);
      for (size_t i = 2; i < c.clicks.size(); ++i) Drag({c.clicks[i]});
    }
    if (c.command == kLineTool) Char(VK_RETURN);
    for (const POINT& at : c.drawn)
      EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    for (const POINT& at : c.untouched)
      EXPECT_EQ(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    Choose(14);
    Choose(1);
    EXPECT_EQ(before, Pixels()) << "one undo step";
  }
}

}  // namespace

// The figures' geometry on its own: the segment tolerance and the ellipse of a drag.
TEST(FigureGeometry, SegmentToleranceFollowsTheZoom) {
  const ShapePoint p = {0, 0}, q = {100, 50};
  struct Case {
    int32_t x, y, zoom;
    bool close;
  };
  const Case cases[] = {{50, 25, 16, true},  {50, 27, 16, true},  {50, 29, 16, false}, {50, 29, 256, false},
                        {50, 30, 8, true},   {50, 34, 4, true},   {50, 45, 4, false},  {150, 75, 2, false},
                        {-2, 0, 16, true},   {-4, 0, 16, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.close, PointNearSegment(p, q, c.x, c.y, c.zoom)) << c.x << "," << c.y << " at " << c.zoom;
}

TEST(FigureGeometry, EllipseFromADrag) {
  struct Case {
    int32_t kind;
    bool centre, ctrl, shift;
    int32_t x, y;  // from (10, 10)
    int32_t cx, cy, rx, ry, start, end;
  };
  const Case cases[] = {
      {0, false, false, false, 30, 20, 20, 15, 10, 5, 0, 5760},
      {0, false, false, true, 30, 20, 20, 15, 10, 10, 0, 5760},
      {0, true, false, false, 30, 20, 10, 10, 20, 10, 0, 5760},
      {1, false, false, false, 30, 20, 10, 15, 20, 5, 4320, 7200},
      {1, false, true, false, 30, 20, 30, 15, 20, 5, 1440, 4320},
      {2, false, false, false, 30, 20, 20, 10, 10, 10, 0, 2880},
      {3, true, false, false, 30, 20, 10, 10, 20, 10, 0, 1440},
      {3, false, false, false, 30, 20, 10, 20, 20, 10, 4320, 5760},
  };
  for (const Case& c : cases) {
    const EllipseOutline e = EllipseFromDrag(10, 10, c.x, c.y, c.kind, c.centre, c.ctrl, c.shift);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.cx, e.centreX);
    EXPECT_EQ(c.cy, e.centreY);
    EXPECT_EQ(c.rx, e.radiusX);
    EXPECT_EQ(c.ry, e.radiusY);
    EXPECT_EQ(c.start, e.start);
    EXPECT_EQ(c.end, e.end);
  }
}

// The largest circle at the highest anti-alias factor (radius 10,000 in sub-pixels, a rim of
// some 80,000 pixels) comes out whole: its points thinned to fit, never an arc closed by a
// chord. Drags are held to the largest radius.
TEST(FigureGeometry, TheLargestCircleIsDrawnWhole) {
  const EllipseOutline drag = EllipseFromDrag(10, 10, 6000, 3000, 0, true, false, false);
  EXPECT_EQ(drag.radiusX, 2000);
  EXPECT_EQ(drag.radiusY, 2000);
  EllipseOutline e{};
  e.kind = 0x0101;
  e.centreX = e.centreY = 2100;
  e.radiusX = e.radiusY = 2000;
  e.start = 0;
  e.end = 5760;
  const int32_t factor = 5;
  const std::vector<ShapePoint> rim = EllipseRim(e, factor, false);
  ASSERT_GT(rim.size(), 1000u);
  EXPECT_LE(rim.size(), 65536u);
  int64_t widest = 0;
  int32_t left = 32767, right = -32768, top = 32767, bottom = -32768;
  for (size_t i = 1; i < rim.size(); ++i) {
    const int64_t dx = rim[i].x - rim[i - 1].x, dy = rim[i].y - rim[i - 1].y;
    widest = std::max(widest, dx * dx + dy * dy);
    left = std::min<int32_t>(left, rim[i].x), right = std::max<int32_t>(right, rim[i].x);
    top = std::min<int32_t>(top, rim[i].y), bottom = std::max<int32_t>(bottom, rim[i].y);
  }
  EXPECT_LE(widest, 16) << "no chord";
  EXPECT_EQ(left, (2100 - 2000) * factor);
  EXPECT_EQ(right, (2100 + 2000) * factor);
  EXPECT_EQ(top, (2100 - 2000) * factor);
  EXPECT_EQ(bottom, (2100 + 2000) * factor);
}

namespace {

int gDialogAnswer = 0;
int32_t gDialogWidth = 0, gDialogHeight = 0, gDialogAngle = 0;
int FakeNumericDialog(int32_t* width, int32_t* height, int32_t* angle) {
  *width = gDialogWidth ? gDialogWidth : *width;
  *height = gDialogHeight ? gDialogHeight : *height;
  *angle = gDialogAngle;
  return gDialogAnswer;
}

// The numeric dialog (command 9) through the real command: a half turn maps every pixel to
// its opposite one; Enter commits it as one undo step. Fitting the picture puts the
// selection at the origin in the picture's size; a side of 10,000 pixels is refused.
TEST_F(SelectTools, TheNumericDialogTurnsAndScalesTheSelection) {
  auto* keep = TheToolHost.numericTransformDialog;
  TheToolHost.numericTransformDialog = FakeNumericDialog;
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  gDialogAnswer = 1, gDialogWidth = 25600, gDialogHeight = 25600, gDialogAngle = 18000;
  Choose(kNumericTransformCommand);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  for (const POINT& at : std::vector<POINT>{{10, 10}, {19, 14}, {12, 13}})
    EXPECT_EQ(Was(29 - at.x, 24 - at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(19, 14), Pixel(10, 10));
  ExpectUndoRedo(original);
  Choose(1);

  // A side of 10,000 pixels is refused; fitting the picture takes it to the origin.
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  gDialogAnswer = 3, gDialogWidth = 10000, gDialogHeight = 5, gDialogAngle = 0;
  Choose(kNumericTransformCommand);
  EXPECT_FALSE(SelectionLifted()) << "refused: nothing changes";
  EXPECT_EQ(original, Pixels());
  gDialogAnswer = 2, gDialogWidth = 60, gDialogHeight = 40;
  Choose(kNumericTransformCommand);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(0, CurrentSelection().rect.left);
  EXPECT_EQ(0, CurrentSelection().rect.top);
  EXPECT_EQ(59, CurrentSelection().rect.right);
  EXPECT_EQ(39, CurrentSelection().rect.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(0, 0));
  EXPECT_EQ(Was(19, 14), Pixel(59, 39));
  Char(VK_ESCAPE);
  EXPECT_EQ(original, Pixels()) << "Esc puts the picture back";
  TheToolHost.numericTransformDialog = keep;
}

// The handles: the free-corner mode from the Edit menu drags a corner, a corner pulled past
// the diagonal (a concave shape) is refused; the scale handle doubles the selection; Shift
// turns in steps of 15 degrees.
// The right button on a selection opens its menu (2 in the full menu, 3 in the simple
// ones) instead of reaching the tool; the menu's scale, rotate and numeric items are
// enabled only while something is selected, and choosing one sets the selection's mode.
TEST_F(SelectTools, TheSelectionsMenuScalesAndTurnsIt) {
  Choose(kRectSelectTool);
  EdBase* tool = CurrentTool();
  ASSERT_NE(nullptr, tool);
  EXPECT_TRUE(tool->WantsContextMenu());
  SetMenuMode(2);
  EXPECT_EQ(kSelectionMenuFull, tool->GetContextMenuIndex());
  SetMenuMode(0);
  EXPECT_EQ(kSelectionMenuSimple, tool->GetContextMenuIndex());
  SetMenuMode(2);

  HWND frame = app.GetMainWindow()->HWindow;
  MenuIconSlots icons;
  auto states = [&](int32_t index) {
    HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), index, icons);
    std::string got;
    if (!menu) return got;
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    for (UINT id : {6u, 7u, 9u, 24u, 22u, 23u, 27u, 140u, 137u, 139u, 41u, 40u}) {
      const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
      got += state == (UINT)-1 ? '-' : (state & (MF_GRAYED | MF_DISABLED)) ? '0' : '1';
    }
    DestroyMenu(menu);
    return got;
  };
  EXPECT_EQ("000000000000", states(kSelectionMenuFull)) << "nothing selected";
  Drag({{10, 10}, {19, 19}});
  EXPECT_EQ("111111111101", states(kSelectionMenuFull)) << "no polygon selected to edit again";
  EXPECT_EQ("111111----01", states(kSelectionMenuSimple));

  // During a drag the right button belongs to the drag.
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
  EXPECT_FALSE(CurrentTool()->WantsContextMenu());
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(3, 3));
  PumpMessages();
  Drag({{10, 10}, {19, 19}});

  Menu(CM_RTX_ROTATE_SELECTION);
  EXPECT_EQ(kRotateMode, SelectionTransformMode());
  Menu(CM_RTX_SCALE_SELECTION);
  EXPECT_EQ(kScaleMode, SelectionTransformMode());
  Drag({{20, 20}, {29, 29}});  // twice the size
  EXPECT_EQ(29, CurrentSelection().rect.right);
  EXPECT_EQ(Was(19, 19), Pixel(29, 29));
}

// The crop rectangle is cut to the picture; one wholly outside crops nothing.
TEST(FigureGeometry, TrimmingClampsToThePicture) {
  struct Case {
    int32_t x0, y0, x1, y1;
    bool ok;
    EdRect want;
  };
  const Case cases[] = {{5, 5, 24, 14, true, {5, 24, 5, 14}},      {24, 14, 5, 5, true, {5, 24, 5, 14}},
                        {-10, -3, 70, 50, true, {0, 59, 0, 39}},   {60, 0, 80, 10, false, {}},
                        {-20, -20, -1, -1, false, {}},             {59, 39, 59, 39, true, {59, 59, 39, 39}}};
  for (const Case& c : cases) {
    EdRect r{};
    EXPECT_EQ(c.ok, TrimRect(c.x0, c.y0, c.x1, c.y1, 60, 40, &r)) << c.x0 << "," << c.y0;
    if (!c.ok) continue;
    EXPECT_EQ(c.want.left, r.left);
    EXPECT_EQ(c.want.right, r.right);
    EXPECT_EQ(c.want.top, r.top);
    EXPECT_EQ(c.want.bottom, r.bottom);
  }
}

// Level and upright lines turn nothing; a flat line is levelled, a steep one (steeper
// than 45 degrees) stood upright; one pointing left is taken as pointing right.
TEST(FigureGeometry, StraighteningTurnsTheLineLevelOrUpright) {
  EXPECT_EQ(0, StraightenAngle(10, 10, 50, 10));
  EXPECT_EQ(0, StraightenAngle(10, 10, 10, 50));
  const int32_t flat = StraightenAngle(0, 0, 100, 10);  // 5.71 degrees down to the right
  EXPECT_NEAR(571, flat, 2);
  EXPECT_NEAR(flat, StraightenAngle(100, 10, 0, 0), 1) << "the same line drawn leftwards";
  const int32_t steep = StraightenAngle(0, 0, 10, 100);  // 84.29 degrees
  EXPECT_NEAR(-571, steep, 2);
  EXPECT_NEAR(steep, StraightenAngle(10, 100, 0, 0), 1);
  EXPECT_NEAR(4500, StraightenAngle(0, 0, 10, 10), 1) << "45 degrees counts as flat";
}

// 140 cuts the selection's margins of the background colour off, 27 leaves its pixels of
// that colour out; on a moved selection the floating pixels change. 141 after a move does
// nothing.
TEST_F(SelectTools, TheBackgroundColourLeavesTheSelection) {
  vdatadef* p = document->Picture();
  const uint32_t bg = Background();
  auto paint = [&](int32_t x, int32_t y) {
    unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
    q[0] = (unsigned char)bg, q[1] = (unsigned char)(bg >> 8), q[2] = (unsigned char)(bg >> 16);
  };
  for (int32_t y = 10; y <= 19; ++y)
    for (int32_t x = 10; x <= 12; ++x) paint(x, y);
  paint(15, 15);
  for (int32_t x = 13; x <= 19; ++x) paint(x, 19);
  const std::vector<unsigned char> painted = Pixels();
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  Menu(CM_RTX_TRIM_TO_CONTENT);
  EXPECT_EQ(13, CurrentSelection().rect.left);
  EXPECT_EQ(18, CurrentSelection().rect.bottom);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  EXPECT_EQ(7 * 9, SelectedCount()) << "the background pixel inside stays";
  Menu(CM_RTX_DROP_BACKGROUND);
  EXPECT_EQ(7 * 9 - 1, SelectedCount());
  EXPECT_FALSE(CurrentSelection().Contains(15, 15));
  EXPECT_EQ(painted, Pixels()) << "nothing moved yet";

  KeyDown(VK_RIGHT);
  const EdRect moved = CurrentSelection().rect;
  Menu(CM_RTX_SELECT_REST);
  EXPECT_EQ(moved.left, CurrentSelection().rect.left) << "141 after a move does nothing";
  EXPECT_EQ(7 * 9 - 1, SelectedCount());
  Char(VK_RETURN);
  auto was = [&](int32_t x, int32_t y) { return PixelOf(painted, p, x, y); };
  EXPECT_EQ(was(13, 10), Pixel(14, 10));
  EXPECT_EQ(was(19, 18), Pixel(20, 18));
  EXPECT_EQ(bg, Pixel(13, 12)) << "the place it left";
  EXPECT_EQ(bg, Pixel(16, 15)) << "the background pixel stayed behind, in the hole";
  EXPECT_EQ(was(12, 12), Pixel(12, 12)) << "the margin was never lifted";
}

TEST_F(SelectTools, HandlesReshapeTheSelection) {
  Choose(kRectSelectTool);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_FREE_SHAPE)) << "nothing selected";
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_FREE_SHAPE));
  Menu(CM_RTX_FREE_SHAPE);
  EXPECT_EQ(kFreeCornerMode, SelectionTransformMode());
  EXPECT_EQ(original, Pixels()) << "choosing the mode changes nothing";
  // The bottom-right corner (20, 20) to the pixel (24, 19): the corner at (25, 20).
  Drag({{20, 20}, {22, 20}, {24, 19}});
  Quad q = SelectionQuad();
  EXPECT_DOUBLE_EQ(25, q.x[2]);
  EXPECT_DOUBLE_EQ(20, q.y[2]);
  EXPECT_EQ(24, CurrentSelection().rect.right);
  // Past the diagonal: concave, refused.
  Drag({{25, 20}, {12, 12}});
  q = SelectionQuad();
  EXPECT_DOUBLE_EQ(25, q.x[2]) << "the corner stays where it was";

  Char(VK_RETURN);
  const std::vector<unsigned char> distorted = Pixels();
  ResampleQuality.Set(0);  // "しない": the scaled pixels are the nearest ones
  Drag({{10, 10}, {19, 19}});
  Choose(kScaleMode);
  Drag({{20, 20}, {25, 25}, {29, 29}});  // the corner to (30, 30): twice the size
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(29, CurrentSelection().rect.right);
  EXPECT_EQ(PixelOf(distorted, document->Picture(), 10, 10), Pixel(11, 11));
  EXPECT_EQ(PixelOf(distorted, document->Picture(), 19, 19), Pixel(29, 29));

  bool ok = false;
  const Quad square = QuadOfRect(EdRect{0, 9, 0, 9});
  const Quad turned = DragQuad(kRotateMode, square, 3, 5 + 10, 5 + 4, 10, 0, true, &ok);
  ASSERT_TRUE(ok);
  // Seen from the middle (5, 5) the pointer lies 66.8 degrees past the press: with Shift
  // the corner turns 60 degrees.
  const double angle = std::atan2(turned.y[3] - 5, turned.x[3] - 5) - std::atan2(0 - 5, 10 - 5);
  EXPECT_NEAR(60.0, angle * 180 / 3.14159265358979, 0.01);
  DragQuad(kScaleMode, square, 2, 1001, 10, 0, 0, false, &ok);
  EXPECT_FALSE(ok) << "over 10,000 %";
}

}  // namespace

// The quads on small images: the same rectangle gives the image back, a half turn every
// pixel opposite, a quarter turn swaps the sides; outside the quad the mask is 0.
TEST(FigureGeometry, ImagesMapIntoQuads) {
  FloatPixels image;
  image.width = 3, image.height = 2, image.bpp = 1;
  image.pixels = {1, 2, 3, 4, 5, 6};
  image.mask.assign(6, 255);
  FloatPixels out;
  EdRect b;
  ASSERT_TRUE(MapIntoQuad(image, QuadOfRect(EdRect{5, 7, 5, 6}), &out, &b));
  EXPECT_EQ(image.pixels, out.pixels);
  EXPECT_EQ(5, b.left);
  EXPECT_EQ(6, b.bottom);
  ASSERT_TRUE(MapIntoQuad(image, RotateQuad(QuadOfRect(EdRect{5, 7, 5, 6}), 6.5, 6, 18000), &out, &b));
  EXPECT_EQ((std::vector<uint8_t>{6, 5, 4, 3, 2, 1}), out.pixels);
  ASSERT_TRUE(MapIntoQuad(image, RotateQuad(QuadOfRect(EdRect{0, 2, 0, 1}), 1, 1, 9000), &out, &b));
  EXPECT_EQ(2, out.width);
  EXPECT_EQ(3, out.height);
  EXPECT_EQ((std::vector<uint8_t>{4, 1, 5, 2, 6, 3}), out.pixels) << "turned a quarter toward +y";
  Quad kite = QuadOfRect(EdRect{0, 3, 0, 3});
  kite.x[2] = 2, kite.y[2] = 2;
  EXPECT_FALSE(QuadIsConvex(kite));
  Quad bent = QuadOfRect(EdRect{0, 9, 0, 9});
  bent.x[3] = 6;  // a trapezoid: the top-right corner comes in
  ASSERT_TRUE(MapIntoQuad(image, bent, &out, &b));
  EXPECT_EQ(0, out.mask[9]) << "outside the quad";
  EXPECT_EQ(255, out.mask[0]);
}

// A scaled image is resampled at the quality setting ("しない" keeps to the nearest pixel,
// "線形" and "３次（強調）" grade between neighbours), bits always by the nearest pixel; a
// quarter turn of full colour moves every pixel whole, and a turn by another angle maps the
// image with nothing outside the turned rectangle.
TEST(FigureGeometry, ScalingsResampleAtTheQualitySetting) {
  FloatPixels image;
  image.width = 2, image.height = 1, image.bpp = 3, image.bits = 24;
  image.pixels = {0, 0, 0, 255, 255, 255};
  image.mask.assign(2, 255);
  struct Case {
    uint8_t quality;
    int32_t bits;
    bool graded;
  };
  const Case cases[] = {{0, 24, false}, {1, 24, true}, {2, 24, true}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality * 100 + c.bits);
    ResampleQuality.Set(c.quality);
    FloatPixels source = image;
    if (c.bits == 1) source.bpp = 1, source.bits = 1, source.pixels = {0, 1};
    FloatPixels out;
    EdRect b;
    ASSERT_TRUE(MapIntoQuad(source, QuadOfRect(EdRect{0, 7, 0, 1}), &out, &b));
    ASSERT_EQ(8, out.width);
    ASSERT_EQ(2, out.height);
    bool graded = false;
    for (uint8_t v : out.pixels) graded = graded || (c.bits == 24 ? v != 0 && v != 255 : v > 1);
    EXPECT_EQ(c.graded, graded);
    EXPECT_EQ(source.pixels[0], out.pixels[0]) << "the left end";
    EXPECT_EQ(source.pixels.back(), out.pixels.back()) << "the right end";
    EXPECT_EQ(std::vector<uint8_t>(16, 255), out.mask);
  }
  ResampleQuality.Set(1);
  FloatPixels wide;
  wide.width = 3, wide.height = 2, wide.bpp = 3, wide.bits = 24;
  for (int i = 0; i < 6; ++i) wide.pixels.insert(wide.pixels.end(), {(uint8_t)(10 * i), (uint8_t)(20 * i), 7});
  wide.mask.assign(6, 255);
  FloatPixels out;
  EdRect b;
  ASSERT_TRUE(MapIntoQuad(wide, RotateQuad(QuadOfRect(EdRect{0, 2, 0, 1}), 1, 1, 27000), &out, &b));
  ASSERT_EQ(2, out.width);
  ASSERT_EQ(3, out.height);
  // Turned a quarter back: the right column on top, the top row on the left.
  const int order[6] = {2, 5, 1, 4, 0, 3};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::vector<uint8_t>(wide.pixels.begin() + 3 * order[i], wide.pixels.begin() + 3 * order[i] + 3),
              std::vector<uint8_t>(out.pixels.begin() + 3 * i, out.pixels.begin() + 3 * i + 3)) << i;
  FloatPixels square;
  square.width = square.height = 20, square.bpp = 3, square.bits = 24;
  square.pixels.assign(20 * 20 * 3, 200);
  square.mask.assign(400, 255);
  ASSERT_TRUE(MapIntoQuad(square, RotateQuad(QuadOfRect(EdRect{0, 19, 0, 19}), 10, 10, 3000), &out, &b));
  EXPECT_EQ(0, out.mask[0]) << "the corner of the bounds lies outside the turned square";
  const size_t middle = (size_t)(out.height / 2) * out.width + out.width / 2;
  EXPECT_EQ(255, out.mask[middle]);
  EXPECT_EQ(200, out.pixels[middle * 3]);
}

namespace {

std::vector<std::string> gBoxTexts;
int gBoxAnswer = IDYES;
int AnswerBox(HWND, const char* text, const char*, UINT) {
  gBoxTexts.push_back(text ? text : "");
  return gBoxAnswer;
}
bool FailingCopy(Colorpctldef*, const Colorpctldef*) { return false; }

// The eraser chosen again asks "削除します。よろしいですか？" and clears the picture as one
// undo step, then hands back to the tool used before it; No keeps the picture. On a layer
// whose planes cannot be kept for undo nothing is cleared and the memory message shows.
TEST_F(SelectTools, TheEraserChosenAgainClearsAfterAsking) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  Choose(kLineTool);
  Choose(75);
  ASSERT_EQ(75, CurrentTool()->toolId);
  gBoxAnswer = IDNO;
  Choose(75);
  ASSERT_EQ(1u, gBoxTexts.size());
  EXPECT_NE(std::string::npos, gBoxTexts[0].find("削除します。"));
  EXPECT_EQ(original, Pixels()) << "declined";
  gBoxAnswer = IDYES;
  Choose(75);
  EXPECT_EQ(Background(), Pixel(0, 0));
  EXPECT_EQ(Background(), Pixel(59, 39));
  PumpMessages();
  EXPECT_EQ(kLineTool, CurrentTool()->toolId) << "back to the tool before the eraser";
  ExpectUndoRedo(original);
  Choose(1);
  SetClasslibMessageBoxHook(keep);
  SwitchPenSettingsGroup(kBrushTool);  // the eraser's pen goes back to its slot
}

}  // namespace

// On a layer whose planes cannot be kept for undo nothing is cleared and "メモリが確保でき
// ません。" shows; with memory the layer clears and undo brings its planes back.
TEST(EraserOnALayer, NothingIsClearedThatCouldNotBeTakenBack) {
  RDataIdArray registry;  // the program's id registry: documents get their layer lists
  suitetest::TempFolder dir{"eraserlayer"};
  ResetSettingsToFactory();
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
  ASSERT_TRUE(EnsureDocFolder());
  SetViewPlatform(&kViewPlatform);
  QuorAppl app;
  app.InitInstance();
  SetMenuMode(2);
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(60, 40));
  VDefWind* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
  PumpMessages();
  VDefView* view = window->GetImagePane()->GetImageView();
  gUnderPointer = view->HWindow;
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxAnswer = IDYES;
  auto choose = [&](int32_t command) {
    PostViewMessage(command, false);
    PumpMessages();
  };
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_LAYER_NEW, 0);
  PumpMessages();
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  VDefLayer* layer = list->Current();
  ASSERT_FALSE(layer->IsBackground());
  // The layer's own planes: opaque mid-grey.
  auto planes = [&] {
    const Colorpctldef& c = layer->picture;
    std::vector<unsigned char> v(c.pixels, c.pixels + (size_t)c.rowBytes * c.height);
    if (c.mask) v.insert(v.end(), c.mask, c.mask + (size_t)c.maskRowBytes * c.height);
    return v;
  };
  std::memset(layer->picture.pixels, 0x80, (size_t)layer->picture.rowBytes * layer->picture.height);
  if (layer->picture.mask) std::memset(layer->picture.mask, 255, (size_t)layer->picture.maskRowBytes * layer->picture.height);
  const std::vector<unsigned char> grey = planes();
  const int32_t undoState = GetUndoRedoState();
  choose(75);
  SetLayerPlaneCopierForClear(FailingCopy);
  gBoxTexts.clear();
  choose(75);
  SetLayerPlaneCopierForClear(nullptr);
  ASSERT_EQ(2u, gBoxTexts.size());
  EXPECT_EQ("メモリが確保できません。", gBoxTexts[1]);
  EXPECT_EQ(grey, planes()) << "nothing cleared";
  EXPECT_EQ(undoState, GetUndoRedoState()) << "no undo step";
  EXPECT_EQ(75, CurrentTool()->toolId) << "the eraser stays";
  choose(75);
  EXPECT_NE(grey, planes()) << "cleared";
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_UNDO, 0);
  PumpMessages();
  layer = list->Current();
  EXPECT_EQ(grey, planes()) << "undo brings the layer back";
  SetClasslibMessageBoxHook(keep);
  SwitchPenSettingsGroup(kBrushTool);  // the eraser's pen goes back to its slot
  DestroyCurrentTool();
  SetViewPlatform(nullptr);
  gUnderPointer = nullptr;
  ResetSettingsToFactory();
}

void* NoBackup(uint32_t) { return nullptr; }

// A picture opened as the program opens one, with its layer list, stored masks and
// window: for the tools that change the whole picture or its mask.
class LayeredPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtxtest::SharedApplication::Start("layeredtools", &kViewPlatform); }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    SetViewPlatform(&kViewPlatform);
    SetMenuMode(2);
    keep = SetClasslibMessageBoxHook(AnswerBox);
    gBoxTexts.clear();
  }
  void TearDown() override {
    SetClasslibMessageBoxHook(keep);
    DestroyCurrentTool();
    ForgetSelection();
    ClearLastShape();
    rtxtest::SharedApplication::CloseMadeDocuments();
    SetViewPlatform(nullptr);
    gUnderPointer = nullptr;
    ResetSettingsToFactory();
  }
  // Opens a 24-bit picture of w x h whose pixel colour is colour(x, y) (0xRRGGBB); grey: an
  // 8-bit grey picture of the colours' low bytes.
  template <typename Colour>
  void Open(int32_t w, int32_t h, Colour colour, bool grey = false) {
    const int32_t bytes = grey ? 1 : 3;
    const int32_t stride = (w * bytes + 3) & ~3;
    std::vector<unsigned char> plane((size_t)stride * h, 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);
        unsigned char* q = plane.data() + (size_t)y * stride + bytes * x;
        q[0] = (unsigned char)c;
        if (!grey) q[1] = (unsigned char)(c >> 8), q[2] = (unsigned char)(c >> 16);
      }
    Colorpctldef image{};
    image.bits = (uint16_t)(bytes * 8);
    image.width = (uint32_t)w;
    image.height = (uint32_t)h;
    image.rowBytes = stride;
    image.planeSize = (uint32_t)plane.size();
    image.pixels = plane.data();
    document = dynamic_cast<VDefEditData*>(
        OpenImageAsNewDocument(image, 72, 72, grey ? 0x80000100u : 0, nullptr, nullptr, false));
    ASSERT_NE(nullptr, document);
    PumpMessages();
    VDefWind* window = GetActiveDocumentWindow();
    ASSERT_NE(nullptr, window);
    view = window->GetImagePane()->GetImageView();
    gUnderPointer = view->HWindow;
  }
  // Opens a picture of one bit a pixel (0 black, 1 white) whose bits are bit(x, y).
  template <typename Bit>
  void OpenBits(int32_t w, int32_t h, Bit bit) {
    const int32_t stride = ((w + 31) / 32) * 4;
    std::vector<unsigned char> plane((size_t)stride * h, 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) PutBit(plane.data() + (size_t)y * stride, x, bit(x, y) ? 1 : 0);
    std::vector<PalletDef> palette(PALLET_ENTRIES, PalletDef{});
    palette[1] = PalletDef{1, 255, 255, 255};
    Colorpctldef image{};
    image.bits = 1;
    image.width = (uint32_t)w;
    image.height = (uint32_t)h;
    image.rowBytes = stride;
    image.planeSize = (uint32_t)plane.size();
    image.pixels = plane.data();
    document = dynamic_cast<VDefEditData*>(OpenImageAsNewDocument(image, 72, 72, 0, palette.data(), nullptr, false));
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(1u, document->Picture()->bits);
    PumpMessages();
    VDefWind* window = GetActiveDocumentWindow();
    ASSERT_NE(nullptr, window);
    view = window->GetImagePane()->GetImageView();
    gUnderPointer = view->HWindow;
  }
  void Choose(int32_t command) {
    PostViewMessage(command, false);
    PumpMessages();
  }
  LPARAM At(int32_t x, int32_t y) {
    int32_t vx, vy;
    const int32_t old = gViewScale;
    gViewScale = view->GetZoom();
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM(vx + view->GetZoom() / 32, vy + view->GetZoom() / 32);
  }
  void Press(UINT down, UINT up, int32_t x, int32_t y) {
    SendMessageA(view->HWindow, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, At(x, y));
    SendMessageA(view->HWindow, up, 0, At(x, y));
    PumpMessages();
  }
  void Drag(const std::vector<POINT>& points) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(points[i].x, points[i].y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(points.back().x, points.back().y));
    PumpMessages();
  }
  void Enter() {
    SendMessageA(view->HWindow, WM_CHAR, VK_RETURN, 0);
    PumpMessages();
  }
  // A drag pressed at press in from's view, moved to via there, and released over to's
  // view at drop (picture points of each view); from's view is the current one after.
  void DragAcross(VDefView* from, VDefView* to, POINT press, POINT via, POINT drop) {
    view = from;
    SendMessageA(from->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(press.x, press.y));
    SendMessageA(from->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(via.x, via.y));
    gUnderPointer = to->HWindow;
    view = to;
    const LPARAM there = At(drop.x, drop.y);
    view = from;
    POINT inFrom{(SHORT)LOWORD(there), (SHORT)HIWORD(there)};
    MapWindowPoints(to->HWindow, from->HWindow, &inFrom, 1);
    SendMessageA(from->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(inFrom.x, inFrom.y));
    PumpMessages();
  }
  void Menu(UINT id) {
    SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, id, 0);
    PumpMessages();
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    const vdatadef* p = document->Picture();
    const unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  }

  RDataIdArray registry;  // the program's id registry: documents get their layer lists
  const suitetest::TempFolder& dir = rtxtest::SharedApplication::Folder();
  QuorAppl& app = rtxtest::SharedApplication::App();
  TMessageBoxHook keep = nullptr;
  VDefEditData* document = nullptr;
  VDefView* view = nullptr;
};

uint32_t Gradient(int32_t x, int32_t y) { return 0x640000u | (uint32_t)(y * 4) << 8 | (uint32_t)(x * 4); }

// Trimming (35): the rectangle waits in its editor; Enter crops every layer to it as one
// undo step; a rectangle sticking out crops to the part inside, accepted by a press away.
TEST_F(LayeredPicture, TrimmingCropsToTheRectangle) {
  Open(60, 40, Gradient);
  NoEditAfterDrawing.Set(1);  // trimming always edits first
  Choose(kTrimmingTool);
  ASSERT_NE(nullptr, dynamic_cast<Trimming*>(CurrentTool()));
  Drag({{5, 5}, {15, 10}, {24, 14}});
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->Editor());
  EXPECT_EQ(60, document->Picture()->width) << "nothing cropped while editing";
  Enter();
  ASSERT_EQ(20, document->Picture()->width);
  ASSERT_EQ(10, document->Picture()->height);
  EXPECT_EQ(Gradient(5, 5), Pixel(0, 0));
  EXPECT_EQ(Gradient(24, 14), Pixel(19, 9));
  Menu(CM_RTX_UNDO);
  ASSERT_EQ(60, document->Picture()->width) << "undo";
  EXPECT_EQ(Gradient(59, 39), Pixel(59, 39));

  Choose(kTrimmingTool);
  Drag({{40, 30}, {55, 38}, {70, 50}});
  Drag({{2, 2}});
  EXPECT_EQ(20, document->Picture()->width);
  EXPECT_EQ(10, document->Picture()->height);
  EXPECT_EQ(Gradient(40, 30), Pixel(0, 0));
}

// A picture of one bit a pixel cannot be cropped: the trimming tool takes no rectangle there,
// so Enter has nothing to crop.
TEST_F(LayeredPicture, TrimmingTakesNoInputOnAPictureOfOneBit) {
  OpenBits(60, 40, [](int32_t x, int32_t y) { return (x + y) % 3 == 0; });
  NoEditAfterDrawing.Set(1);
  Choose(kTrimmingTool);
  ASSERT_NE(nullptr, dynamic_cast<Trimming*>(CurrentTool()));
  Drag({{5, 5}, {15, 10}, {24, 14}});
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(nullptr, tool->Editor()) << "no rectangle on a picture it cannot crop";
  Enter();
  EXPECT_EQ(60, document->Picture()->width);
  EXPECT_EQ(40, document->Picture()->height);
}

// Straightening (86): a line along a slope, Enter, and the picture turns onto a larger
// canvas; the tool in force before comes back. A level line turns nothing.
TEST_F(LayeredPicture, StraighteningTurnsThePicture) {
  Open(60, 40, Gradient);
  Choose(kRectSelectTool);
  Choose(kStraightenTool);
  ASSERT_NE(nullptr, dynamic_cast<RefLine*>(CurrentTool()));
  Drag({{5, 5}, {30, 10}, {55, 15}});
  Enter();
  EXPECT_LT(60, document->Picture()->width) << "turned by about 11 degrees onto a larger canvas";
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the previous tool comes back";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(60, document->Picture()->width);

  Choose(kStraightenTool);
  Drag({{5, 20}, {55, 20}});
  Enter();
  EXPECT_EQ(60, document->Picture()->width);
  EXPECT_EQ(Gradient(59, 39), Pixel(59, 39));
}

// The mask colour picks (172 adds the clicked colour, 173 takes it out): a right click
// puts the mask back as it was when the tool was chosen; Enter keeps every pick as one
// undo step. Without memory for the copy of the mask the tool does not start: the memory
// message shows and the previous tool comes back, the mask untouched.
TEST_F(LayeredPicture, MaskPicksArePutBackOrKeptAsOneStep) {
  // 8 x 4: red on the left, blue on the right, one green pixel at (7, 3).
  Open(8, 4, [](int32_t x, int32_t y) -> uint32_t { return x == 7 && y == 3 ? 0x00FF00u : x < 4 ? 0xFF0000u : 0x0000FFu; });
  vdatadef* p = document->Picture();
  auto masked = [&] {
    std::string rows;
    if (!p->mask) return rows;
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x) {
        const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
        const bool on = (p->flags & kPictMask8) ? row[x] != 0 : GetBit(row, x) != 0;
        rows += on ? '#' : '.';
      }
    return rows;
  };
  Choose(kRectSelectTool);
  Choose(CM_RTX_MASK_ADD_COLOUR);
  ASSERT_NE(nullptr, dynamic_cast<MaskColorPickup*>(CurrentTool()));
  const std::string empty = masked();
  ASSERT_EQ(std::string(32, '.'), empty);
  const int32_t undoState = GetUndoRedoState();
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 1);  // red
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 7, 3);  // green
  EXPECT_EQ("####....####....####....####...#", masked());
  Press(WM_RBUTTONDOWN, WM_RBUTTONUP, 5, 1);
  EXPECT_EQ(empty, masked()) << "the right click puts the mask back";
  EXPECT_EQ(undoState, GetUndoRedoState()) << "no undo step";
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the previous tool comes back";

  Choose(CM_RTX_MASK_ADD_COLOUR);
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 6, 0);  // blue
  Choose(CM_RTX_MASK_REMOVE_COLOUR);           // the same tool, now taking out
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 7, 3);  // nothing green in the mask yet
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 6, 0);
  Choose(CM_RTX_MASK_ADD_COLOUR);
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 2, 2);
  const std::string picked = masked();
  EXPECT_EQ("####....####....####....####....", picked);
  Enter();
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId);
  EXPECT_EQ(picked, masked());
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(empty, masked()) << "one undo step takes every pick back";
  Menu(CM_RTX_REDO);
  EXPECT_EQ(picked, masked());

  SetMaskPickAllocator(NoBackup);
  gBoxTexts.clear();
  Choose(CM_RTX_MASK_REMOVE_COLOUR);
  SetMaskPickAllocator(nullptr);
  ASSERT_EQ(1u, gBoxTexts.size());
  EXPECT_EQ("メモリが確保できません。", gBoxTexts[0]);
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the previous tool comes back";
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 1);
  EXPECT_EQ(picked, masked()) << "no pick ran";

  // While the picture shows its transparency plane, a pick takes the plane's level under the
  // pointer, as the colour picker does: level 255 at the red (1, 1) is the value of the blue.
  {
    ShownPlane alpha(p, false);
    alpha.At(1, 1) = 0xFF;
    Choose(CM_RTX_MASK_ADD_COLOUR);
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 1);
    EXPECT_EQ(std::string(31, '#') + ".", masked()) << "the blue joins the red";
    Press(WM_RBUTTONDOWN, WM_RBUTTONUP, 5, 1);
  }
  EXPECT_EQ(picked, masked());
}

// The preset shapes' points: a triangle, a missing comma ends the list, a count larger than
// the points written keeps only those, coordinates far out of range are held to 16 bits.
TEST(FigureGeometry, PresetShapesParseAndScale) {
  struct Case {
    const char* value;
    std::vector<int32_t> x, y;
  };
  const Case cases[] = {
      {"3 0,0 4000,0 2000,-4000", {0, 4000, 2000}, {0, 0, -4000}},
      {"3 0,0 4000 0 2000,-4000", {0}, {0}},
      {"1000 0,0 10,10", {0, 10}, {0, 10}},
      {"0 1,1", {}, {}},
      {"2 1,1", {1}, {1}},
  };
  for (const Case& c : cases) {
    const PresetShape shape = ParsePresetShape(c.value);
    EXPECT_EQ(c.x, shape.x) << c.value;
    EXPECT_EQ(c.y, shape.y) << c.value;
  }
  const std::vector<ShapePoint> triangle =
      ScalePresetShape(ParsePresetShape("3 0,0 4000,0 2000,-4000"), 10, 10, 109, 59);
  ASSERT_EQ(3u, triangle.size());
  EXPECT_EQ(10, triangle[0].x);
  EXPECT_EQ(10, triangle[0].y);
  EXPECT_EQ(110, triangle[1].x);
  EXPECT_EQ(10, triangle[1].y);
  EXPECT_EQ(60, triangle[2].x);
  EXPECT_EQ(60, triangle[2].y);
  const std::vector<ShapePoint> distant = ScalePresetShape(ParsePresetShape("1 2000000000,-2000000000"), 0, 0, 9999, 9999);
  ASSERT_EQ(1u, distant.size());
  EXPECT_EQ(32767, distant[0].x) << "computed in 64 bits, held to 16";
  EXPECT_EQ(32767, distant[0].y);
  EXPECT_TRUE(ScalePresetShape(ParsePresetShape("1 1,1"), 5, 5, 4, 9).empty()) << "no width";
}

namespace {

// The preset-shape tool (87) reads RTXFRAME.INI: a missing name ends the list; the first
// shape, a triangle, dragged from (5, 5) to (54, 38) is drawn as an outline and kept as
// the last figure of the lines tool.
TEST_F(SelectTools, ThePresetShapeToolDrawsAShapeOfTheFile) {
  std::string path;
  char unused[2];
  ReadFrameIni(path, "DEFFRMAME", "NAME1", unused, sizeof unused);
  ASSERT_TRUE(WritePrivateProfileStringA("DEFFRMAME", "NAME1", "三角形", path.c_str()));
  WritePrivateProfileStringA("DEFFRMAME", "POINT1", "3 0,0 4000,0 2000,-4000", path.c_str());
  WritePrivateProfileStringA("DEFFRMAME", "NAME2", "四角形", path.c_str());
  WritePrivateProfileStringA("DEFFRMAME", "POINT2", "4 0,0 4000,0 4000,-4000 0,-4000", path.c_str());
  WritePrivateProfileStringA("DEFFRMAME", "POINT3", "2 0,0 4000,-4000", path.c_str());
  WritePrivateProfileStringA("DEFFRMAME", "NAME4", "線", path.c_str());
  WritePrivateProfileStringA("DEFFRMAME", "POINT4", "2 0,0 4000,-4000", path.c_str());
  EXPECT_EQ(2u, LoadPresetShapes(path).size()) << "the list ends at the missing third name";
  const uint32_t outlineOfShape0 = 0;
  std::memcpy(DrawSettings + 167, &outlineOfShape0, 4);
  Choose(kPresetShapeTool);
  ASSERT_NE(nullptr, dynamic_cast<SpPolyGet*>(CurrentTool()));
  MakePenTip(false, 1, 1);  // a one-dot pen (see FigureSettingsDecideOutlineAndFill)
  // The triangle (5, 5), (55, 5), (30, 39); its middle lies 12 pixels from every side,
  // beyond the rim of whatever pen an earlier tool left.
  Drag({{5, 5}, {30, 20}, {54, 38}});
  for (const POINT& at : std::vector<POINT>{{30, 5}, {5, 5}, {30, 39}})
    EXPECT_NE(Was(at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
  EXPECT_EQ(Was(30, 18), Pixel(30, 18)) << "an outline only";
  EXPECT_EQ(kLineTool, LastShapeToolId());
  EXPECT_EQ(3u, LastShapePoints().size());
  ExpectUndoRedo(original);
  DeleteFileA(path.c_str());
}

}  // namespace

namespace {

// What the fake dialogs answer.
bool gDialogConfirms = true;
TransparencySettings gTransparencyAnswer = {};
int32_t gWidenAmount = 0;
uint32_t gWidenEdge = 0;
uint32_t gWidenColour = 0;
int gWidenAskedColour = -1;  // what the last dialog was told: 1 a colour is asked, 0 none

bool FakeTransparencyDialog(TransparencySettings* settings, const Colorpctldef& floating) {
  EXPECT_EQ(24, floating.bits);
  EXPECT_TRUE(floating.flags & CPF_MASK8);
  *settings = gTransparencyAnswer;
  return gDialogConfirms;
}

bool FakeWidenDialog(bool noColour) {
  gWidenAskedColour = noColour ? 0 : 1;
  if (!gDialogConfirms) return false;
  SelectionWidenAmount.Set(gWidenAmount);
  SelectionWidenEdge.Set(gWidenEdge);
  if (!noColour) SelectionWidenColour.Set(gWidenColour);
  return true;
}

uint8_t MaskAt(int32_t x, int32_t y) {
  const SelectionRegion& r = CurrentSelection();
  if (x < r.rect.left || x > r.rect.right || y < r.rect.top || y > r.rect.bottom) return 0;
  return r.mask[(size_t)(y - r.rect.top) * r.Width() + (x - r.rect.left)];
}

}  // namespace

TEST_F(SelectTools, TransparencyRewritesTheSelectionsMask) {
  auto* keep = TheToolHost.selectionTransparencyDialog;
  TheToolHost.selectionTransparencyDialog = FakeTransparencyDialog;
  gTransparencyAnswer = TransparencySettings{kTransWhole, 0, 0, -40, 100, 1, 50, 0};
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECTION_TRANSPARENCY));

  gDialogConfirms = false;
  Menu(CM_RTX_SELECTION_TRANSPARENCY);
  EXPECT_FALSE(SelectionLifted()) << "cancelled: the selection lies as it was";
  EXPECT_EQ(255, MaskAt(15, 15));

  gDialogConfirms = true;
  Menu(CM_RTX_SELECTION_TRANSPARENCY);
  EXPECT_EQ(153, MaskAt(10, 10)) << "a uniform 60 %";
  EXPECT_EQ(153, MaskAt(19, 19));
  EXPECT_EQ(original, Pixels()) << "lifted as a copy over itself: nothing shows yet";
  KeyDown(VK_RIGHT);
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Background(), Pixel(10, 15)) << "moved, it leaves its place as any selection does";
  // The moved pixel of (19, 15) lies over (20, 15) at 153 / 255.
  const uint32_t f = Was(19, 15), u = Was(20, 15), got = Pixel(20, 15);
  for (int c = 0; c < 3; ++c) {
    const uint32_t fc = f >> (8 * c) & 0xFF, uc = u >> (8 * c) & 0xFF;
    EXPECT_EQ((fc * 153 + uc * 102 + 127) / 255, got >> (8 * c) & 0xFF) << "channel " << c;
  }
  TheToolHost.selectionTransparencyDialog = keep;
}

TEST_F(SelectTools, TheSelectionWidensAndNarrows) {
  auto* keep = TheToolHost.widenSelectionDialog;
  TheToolHost.widenSelectionDialog = FakeWidenDialog;
  gDialogConfirms = true;
  struct Case {
    const char* name;
    int32_t amount;
    uint32_t edge;
    EdRect rect;          // the selection afterwards
    int32_t x, y;         // a pixel of the new edge, or of the old one
    int32_t mask;         // its mask value
  };
  const Case cases[] = {
      {"uniform 60 %", 2, 60, {8, 21, 8, 21}, 8, 15, 153},
      {"opaque", 1, 100, {9, 20, 9, 20}, 9, 12, 255},
      {"narrowed by one", -1, 100, {11, 18, 11, 18}, 10, 15, 0},
      {"half the width: refused", -5, 100, {10, 19, 10, 19}, 10, 10, 255},
      {"blurred", 3, 100 | 0x80000000u, {7, 22, 7, 22}, 7, 15, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(kRectSelectTool);
    Drag({{10, 10}, {19, 19}});
    gWidenAmount = c.amount;
    gWidenEdge = c.edge;
    gWidenAskedColour = -1;
    Menu(CM_RTX_WIDEN_SELECTION);
    EXPECT_EQ(0, gWidenAskedColour) << "in the picture the new edge shows the picture: no colour asked";
    const EdRect r = CurrentSelection().rect;
    EXPECT_EQ(c.rect.left, r.left);
    EXPECT_EQ(c.rect.right, r.right);
    EXPECT_EQ(c.rect.top, r.top);
    EXPECT_EQ(c.rect.bottom, r.bottom);
    if (c.mask >= 0) EXPECT_EQ(c.mask, MaskAt(c.x, c.y));
    else {
      // The blurred edge fades outward.
      EXPECT_GT(MaskAt(9, 15), MaskAt(8, 15));
      EXPECT_GT(MaskAt(8, 15), MaskAt(7, 15));
      EXPECT_GT(255, MaskAt(9, 15));
    }
    EXPECT_EQ(original, Pixels()) << "the selection changes, not the picture";
    Char(VK_ESCAPE);
  }

  // Widened, the edge is soft: cut, its place takes the background colour by the edge's
  // 60 %, the inside wholly.
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  gWidenAmount = 2, gWidenEdge = 60;
  Menu(CM_RTX_WIDEN_SELECTION);
  EXPECT_TRUE(SelectionSoftEdged());
  KeyDown(VK_DELETE);
  ASSERT_FALSE(SelectionExists());
  EXPECT_EQ(Background(), Pixel(12, 15));
  for (const POINT q : {POINT{8, 15}, POINT{21, 12}}) {
    const uint32_t was = Was(q.x, q.y), bg = Background(), got = Pixel(q.x, q.y);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(((bg >> (8 * c) & 0xFF) * 153 + (was >> (8 * c) & 0xFF) * 102 + 127) / 255, got >> (8 * c) & 0xFF)
          << q.x << "," << q.y << " channel " << c;
  }
  EXPECT_EQ(Was(22, 15), Pixel(22, 15));
  Choose(1);
  ASSERT_EQ(original, Pixels());
  // A selection made anew takes a pixel or leaves it.
  Drag({{10, 10}, {19, 19}});
  EXPECT_FALSE(SelectionSoftEdged());
  Char(VK_ESCAPE);

  // A lifted selection's new edge takes the surroundings' colour chosen in the dialog,
  // written on commit as one step.
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  KeyDown(VK_RIGHT);
  gWidenAmount = 1, gWidenEdge = 100, gWidenColour = 0x00336699;
  Menu(CM_RTX_WIDEN_SELECTION);
  EXPECT_EQ(1, gWidenAskedColour) << "lifted, the surroundings' colour is asked";
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(21, CurrentSelection().rect.right);
  Char(VK_RETURN);
  EXPECT_EQ(0x00336699u, Pixel(10, 15)) << "the new edge";
  EXPECT_EQ(Was(19, 15), Pixel(20, 15)) << "the moved pixels";
  EXPECT_EQ(0x00336699u, Pixel(21, 15));
  Choose(1);
  EXPECT_EQ(original, Pixels()) << "one undo step takes move and edge back";
  TheToolHost.widenSelectionDialog = keep;
}

namespace {

void (*gWidenSteps)(HWND) = nullptr;
void CALLBACK WidenStepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  gWidenSteps(top->GetHandle());
}
int gPickerCalls = 0;
int ChosenSurroundings(HWND, uint32_t, const char*, int, HWND) {
  ++gPickerCalls;
  return 0x00204060;
}

}  // namespace

// The program's own widening dialog: a lifted selection is asked the colour of its
// surroundings, which RTX.PRF keeps and the new edge takes; one still in the picture is not.
TEST_F(SelectTools, TheWideningDialogAsksALiftedSelectionForTheSurroundingsColour) {
  const DialogColourPicker keep = CurrentDialogColourPicker();
  SetDialogColourPicker(ChosenSurroundings);
  gPickerCalls = 0;
  // From the menu, or as the selection panel's button sends it (a view command).
  auto widen = [&](void (*steps)(HWND), bool fromPanel = false) {
    gWidenSteps = steps;
    SetTimer(nullptr, 0, 20, WidenStepTimer);
    if (fromPanel) Choose(CM_RTX_WIDEN_SELECTION);
    else Menu(CM_RTX_WIDEN_SELECTION);
  };
  auto pickAndConfirm = [](HWND d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_WIDEN_COLOUR)));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_WIDEN_COLOUR, BN_CLICKED), (LPARAM)GetDlgItem(d, IDC_WIDEN_COLOUR));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
  };
  auto confirmWithoutColour = [](HWND d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_WIDEN_COLOUR)));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_WIDEN_COLOUR, BN_CLICKED), (LPARAM)GetDlgItem(d, IDC_WIDEN_COLOUR));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK));
  };
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  widen(confirmWithoutColour, true);
  EXPECT_EQ(0, gPickerCalls);
  EXPECT_EQ(9, CurrentSelection().rect.left) << "widened by one dot from the panel's button";
  EXPECT_EQ(0u, SelectionWidenColour.Get());
  Char(VK_ESCAPE);
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  KeyDown(VK_RIGHT);
  widen(pickAndConfirm);
  EXPECT_EQ(1, gPickerCalls);
  EXPECT_EQ(0x00204060u, SelectionWidenColour.Get());
  EXPECT_EQ(0x60, DrawSettings[103]) << "RTX.PRF's drawing settings, offset 103";
  Char(VK_RETURN);
  EXPECT_EQ(0x00204060u, Pixel(10, 15)) << "the new edge";
  EXPECT_EQ(0x00204060u, Pixel(21, 15));
  SetDialogColourPicker(keep);
}

// A write mode chosen while the selection floats is the selection's too: on "背景色以外"
// (133) it stays off pixels of the background colour (its own hole), on "背景色と同色"
// (132) it lies only on them; the commit keeps what shows.
TEST_F(SelectTools, TheFloatingSelectionTakesTheWriteModeChosen) {
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  KeyDown(VK_RIGHT);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(Was(14, 15), Pixel(15, 15)) << "normal: drawn over its hole";
  Menu(CM_RTX_WRITE_ON_OTHERS);
  EXPECT_EQ(Background(), Pixel(15, 15)) << "not over the background colour of its hole";
  EXPECT_EQ(Was(19, 15), Pixel(20, 15)) << "over the picture beside it";
  Menu(CM_RTX_WRITE_ON_BACKGROUND);
  EXPECT_EQ(Was(14, 15), Pixel(15, 15)) << "only over the background colour";
  EXPECT_EQ(Was(20, 15), Pixel(20, 15)) << "the picture beside it stays";
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(14, 15), Pixel(15, 15));
  EXPECT_EQ(Was(20, 15), Pixel(20, 15));
  Menu(CM_RTX_WRITE_NORMAL);
}
// The write modes a tool has no use for are greyed while it lives: the retouching tips keep
// to the mask mode (chosen for them), the quick copy, the pencil and the figures have no
// figure area; another tool makes them available again.
TEST_F(SelectTools, ToolsGreyTheWriteModesTheyDoNotUse) {
  SetMenuMode(2);
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_WRITE_FIGURE)) << "the full menu offers every mode";
  Menu(CM_RTX_WRITE_ON_OTHERS);
  struct Case {
    int32_t command;
    const char* usable;  // 130 to 133: '1' enabled, '0' greyed
    char selected;       // the mode's character after the choice
  } cases[] = {
      {78, "0100", '7'},                // lighten/darken: the mask mode alone, chosen for it
      {80, "0100", '7'},                // blur
      {81, "0100", '7'},                // smudge
      {kRectSelectTool, "1111", '7'},   // all back
      {82, "0111", '7'},                // quick copy
      {74, "0111", '7'},                // pencil
      {kLineTool, "0111", '7'},
      {kEllipseTool, "0111", '7'},
      {67, "1111", '7'},                // the brush uses them all
  };
  for (const Case& c : cases) {
    Choose(c.command);
    std::string usable;
    for (UINT id = CM_RTX_WRITE_FIGURE; id <= CM_RTX_WRITE_ON_OTHERS; ++id) usable += IsQuorCommandEnabled(id) ? '1' : '0';
    EXPECT_EQ(c.usable, usable) << c.command;
    EXPECT_EQ(c.selected, (char)WriteModeKey.Get()) << c.command;
  }
  Menu(CM_RTX_WRITE_FIGURE);
  Choose(74);
  EXPECT_EQ('7', (char)WriteModeKey.Get()) << "the figure-area mode gives way to the pencil";
  Choose(kRectSelectTool);
  Menu(CM_RTX_WRITE_NORMAL);
}

// Ctrl at a figure's press starts it where the last figure was clicked (a line's end, a
// polyline's corner); each figure tool shows its pointer; Esc over the hand scroll gives
// back a figure being edited.
TEST_F(SelectTools, FiguresStartAtTheLastClickWithCtrlAndShowTheirPointers) {
  const auto cursor = [] {
    const int32_t c = SetViewCursor(0);
    SetViewCursor(c);
    return c;
  };
  NoEditAfterDrawing.Set(1);
  LineKind.Set(0);
  Choose(kLineTool);
  EXPECT_EQ(134, cursor()) << "the outline pointer";
  Drag({{5, 5}, {20, 5}});
  HoldKey(VK_CONTROL, true);
  Drag({{30, 30}, {20, 30}}, MK_CONTROL);
  HoldKey(VK_CONTROL, false);
  std::vector<ShapePoint> line = LastShapePoints();
  ASSERT_EQ(2u, line.size());
  EXPECT_EQ(20, line[0].x) << "started at the last line's end";
  EXPECT_EQ(5, line[0].y);
  EXPECT_EQ(30, line[1].y);
  Drag({{40, 10}, {45, 20}});
  line = LastShapePoints();
  EXPECT_EQ(40, line[0].x) << "without Ctrl where pressed";

  struct Case {
    int32_t command;
    void (*settings)();
    int32_t pointer;
  } cases[] = {
      {kRectangleTool, [] { ShapeMode.Set(0); }, 134},
      {kRectangleTool, [] { ShapeMode.Set(2); }, 6},  // drawn as a fill
      {kEllipseTool, [] { EllipseDrawMode.Set(2); }, 6},
      {kEllipseTool, [] { EllipseDrawMode.Set(0); }, 134},
      {kPresetShapeTool, [] { ShapeMode.Set(2); }, 6},
      {35, [] {}, 7},  // trimming's frame
      {86, [] {}, 6},  // the straightening line
  };
  for (const Case& c : cases) {
    Choose(kRectSelectTool);
    c.settings();
    Choose(c.command);
    EXPECT_EQ(c.pointer, cursor()) << c.command;
  }
  ShapeMode.Set(0);

  // The editor's pointer; the hand scroll over it and Esc: the figure comes back in its editor.
  NoEditAfterDrawing.Set(0);
  Choose(kLineTool);
  Drag({{5, 5}, {20, 15}});
  auto* figure = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, figure);
  ASSERT_NE(nullptr, figure->Editor());
  EXPECT_EQ(60, cursor()) << "the editor's pointer";
  Choose(10);
  ASSERT_EQ(10, CurrentTool()->toolId);
  Char(VK_ESCAPE);
  EXPECT_EQ(figure, CurrentTool()) << "given back through the view";
  EXPECT_NE(nullptr, figure->Editor());
  Char(VK_ESCAPE);
}

// The painting tools show their own pointers as soon as they are chosen, not only after a
// Ctrl scroll has ended.
TEST_F(SelectTools, PaintingToolsShowTheirPointersAsSoonAsChosen) {
  const auto cursor = [] {
    const int32_t c = SetViewCursor(0);
    SetViewCursor(c);
    return c;
  };
  PointerFlags.Set(0);   // the pencil's cross
  DarkenChoice.Set(0);   // brighten
  const struct {
    int32_t command, pointer;
  } cases[] = {
      {68, 15},                  // spray
      {74, 30},                  // pencil
      {75, 31},                  // eraser
      {78, 152},                 // brighten
      {80, 130},                 // water drop
      {81, 154},                 // smudge
      {kPaintBucketTool, 10},
      {kColourPickerTool, 13},
      {67, 0},                   // brush
  };
  for (const auto& c : cases) {
    Choose(kRectSelectTool);
    ASSERT_NE(c.pointer, cursor());
    Choose(c.command);
    EXPECT_EQ(c.pointer, cursor()) << c.command;
  }
}

// Over the picture the stamp shows its image under the pointer, centred, as it would be
// pressed, without pressing it; where it leaves, the picture shows again.
TEST_F(SelectTools, TheStampShowsItsImageUnderThePointer) {
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(SelectionExists());
  Choose(kStampTool);
  ASSERT_NE(nullptr, dynamic_cast<PictStamp*>(CurrentTool()));
  const auto shown = [&](int32_t x, int32_t y) {
    const LPARAM at = At(x, y);
    HDC dc = GetDC(view->HWindow);
    const COLORREF c = GetPixel(dc, (short)LOWORD(at), (short)HIWORD(at));
    ReleaseDC(view->HWindow, dc);
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
  };
  RedrawWindow(view->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_EQ(Was(40, 25), shown(40, 25)) << "the picture shown";
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(40, 25));
  PumpMessages();
  // The stamp is 10 pixels square: its top-left corner lies 5 up and left of the pointer.
  EXPECT_EQ(Was(15, 15), shown(40, 25));
  EXPECT_EQ(Was(10, 10), shown(35, 20));
  EXPECT_EQ(Was(34, 20), shown(34, 20)) << "beside it the picture";
  EXPECT_EQ(original, Pixels()) << "nothing pressed";
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(12, 32));
  PumpMessages();
  EXPECT_EQ(Was(40, 25), shown(40, 25)) << "the picture again where the stamp left";
  EXPECT_EQ(Was(10, 10), shown(7, 27));
}

// Connected lines: a quick first click only starts them, a press held longer than 700 ms
// fixes the dragged side; with Ctrl held a drag scrolls the view and adds no point.
int32_t gScrolledX = 0, gScrolledY = 0;
TEST_F(SelectTools, ConnectedLinesStartByAClickAndScrollWithCtrl) {
  NoEditAfterDrawing.Set(1);
  LineKind.Set(1);
  Choose(kLineTool);
  Drag({{5, 5}, {20, 5}});
  Drag({{20, 20}});
  Char(VK_RETURN);
  std::vector<ShapePoint> points = LastShapePoints();
  ASSERT_EQ(2u, points.size()) << "the quick drag fixed nothing";
  EXPECT_EQ(20, points[1].x);
  EXPECT_EQ(20, points[1].y);

  Choose(kLineTool);
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 30));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(25, 30));
  Sleep(750);
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(25, 30));
  PumpMessages();
  // Ctrl held: a drag scrolls the view by the pointer's way back.
  const auto scroll = TheToolHost.scrollActiveViewBy;
  TheToolHost.scrollActiveViewBy = [](int32_t dx, int32_t dy) { gScrolledX += dx, gScrolledY += dy; };
  gScrolledX = gScrolledY = 0;
  CurrentTool()->OnModifierKeys(kToolModCtrl);
  Drag({{40, 30}, {45, 35}, {50, 38}});
  CurrentTool()->OnModifierKeys(0);
  TheToolHost.scrollActiveViewBy = scroll;
  const int32_t zoom = view->GetZoom();
  EXPECT_EQ(-10 * zoom / 16, gScrolledX);
  EXPECT_EQ(-8 * zoom / 16, gScrolledY);
  Drag({{25, 10}});
  Char(VK_RETURN);
  points = LastShapePoints();
  ASSERT_EQ(3u, points.size()) << "the held press fixed its side; the scroll added nothing";
  EXPECT_EQ(25, points[1].x);
  EXPECT_EQ(30, points[1].y);
  EXPECT_EQ(10, points[2].y);
}

// A picture closed takes its selection and its last polygon with it: the next picture made
// in the same memory (as the heap often hands out) starts with neither.
TEST(ClosedPictures, LeaveNoSelectionNorPolygonToTheNextPicture) {
  alignas(VDefData) unsigned char place[sizeof(VDefData)];
  auto* first = new (place) VDefData(nullptr);
  ASSERT_TRUE(first->MakeBlank(20, 10));
  SetCurrentPicture(first->Picture());
  RememberSelectionPolygon({{1, 1}, {8, 1}, {8, 8}});
  ASSERT_TRUE(SelectRegion(RectRegion(2, 2, 6, 6), 0));
  ASSERT_TRUE(SelectionExists());
  ASSERT_FALSE(LastSelectionPolygon().empty());
  first->~VDefData();

  auto* next = new (place) VDefData(nullptr);
  ASSERT_TRUE(next->MakeBlank(20, 10));
  SetCurrentPicture(next->Picture());
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(LastSelectionPolygon().empty());
  next->~VDefData();
  ForgetSelection();
  ForgetSelectionPolygon();
}

// The shadow's parts: the circular blur's weights, one layer over another, and the shadow
// beside and around a small image on fixtures small enough to count.
TEST(SelectionShadow, KernelsAndLayersOverLayers) {
  EXPECT_EQ(std::vector<int32_t>{255}, CircularKernel(0)) << "no blur: one weight";
  EXPECT_EQ((std::vector<int32_t>{0, 64, 0, 64, 127, 64, 0, 64, 0}), CircularKernel(1));
  struct Case {
    int32_t e, f;         // source and target coverage
    uint8_t source, target;
    int32_t mask, value;  // afterwards
  };
  const Case cases[] = {
      {255, 255, 200, 10, 255, 200},  // opaque over anything
      {128, 255, 200, 10, 255, (127 * 255 * 10) / (255 * 255) + 128 * 200 / 255},
      {128, 128, 200, 10, 192, (127 * 128 * 10) / (192 * 255) + 128 * 200 / 192},
      {100, 0, 200, 10, 100, 200},    // only the source covers: taken as it is
      {0, 77, 200, 10, 77, 10},       // only the target: it stays
  };
  for (const Case& c : cases) {
    EdgeImage dst, src;
    dst.width = dst.height = src.width = src.height = 1;
    dst.bpp = src.bpp = 1;
    dst.mask = {(uint8_t)c.f};
    dst.pixels = {c.target};
    src.mask = {(uint8_t)c.e};
    src.pixels = {c.source};
    CompositeOver(dst, src, 0, 0);
    EXPECT_EQ(c.mask, dst.mask[0]) << c.e << " over " << c.f;
    EXPECT_EQ(c.value, dst.pixels[0]) << c.e << " over " << c.f;
  }
}

TEST(SelectionShadow, BesideAndAroundOnSmallImages) {
  // A 4 x 3 image of one grey level 200, wholly selected.
  EdgeImage in;
  in.width = 4, in.height = 3, in.bpp = 1;
  in.mask.assign(12, 255);
  in.pixels.assign(12, 200);
  GradationDef blackToWhite{};
  blackToWhite.stopWord = 2;
  blackToWhite.colours[1] = 0xFFFFFF;
  blackToWhite.positions[1] = 100;
  auto make = [&](const ShadowRequest& q, EdgeImage* out, int32_t* x, int32_t* y) {
    return MakeShadowImage(in, q, 99, out, x, y);
  };
  auto at = [](const EdgeImage& e, int32_t x, int32_t y) { return (int32_t)e.pixels[(size_t)y * e.width + x]; };
  auto maskAt = [](const EdgeImage& e, int32_t x, int32_t y) { return (int32_t)e.mask[(size_t)y * e.width + x]; };
  EdgeImage out;
  int32_t x = -1, y = -1;

  // A drop shadow at (5, 5) without blur: 5 wider and higher, one copy of the mask.
  ShadowRequest drop;
  drop.x = 5, drop.y = 5, drop.kind = kShadowDrop, drop.colour = 0x303030, drop.gradation = blackToWhite;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(9, out.width);
  EXPECT_EQ(8, out.height);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  int32_t shadowPixels = 0;
  for (int32_t j = 0; j < out.height; ++j)
    for (int32_t i = 0; i < out.width; ++i) {
      const bool image = i < 4 && j < 3, shadow = i >= 5 && j >= 5;
      if (shadow) shadowPixels += at(out, i, j) == 0x30 && maskAt(out, i, j) == 255;
      else if (image) EXPECT_EQ(200, at(out, i, j));
      else {
        EXPECT_EQ(0, maskAt(out, i, j)) << i << "," << j;
        EXPECT_EQ(99, at(out, i, j)) << "the background colour";
      }
    }
  EXPECT_EQ(12, shadowPixels);
  // Half transparent: the mask at half.
  drop.opacity = 50;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(127, maskAt(out, 6, 6));
  drop.opacity = 100;

  // A continuous shadow of one colour to the left: the image moves 4 to the right inside,
  // the copies fill every column before it.
  ShadowRequest left;
  left.x = -4, left.y = 0, left.colour = 0x303030;
  ASSERT_TRUE(make(left, &out, &x, &y));
  EXPECT_EQ(8, out.width);
  EXPECT_EQ(3, out.height);
  EXPECT_EQ(4, x);
  EXPECT_EQ(0, y);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(0x30, at(out, i, 1)) << i;
  EXPECT_EQ(200, at(out, 4, 1));
  EXPECT_EQ(255, maskAt(out, 0, 2));

  // A blur widens the image by twice the radius on each axis and softens the far edge.
  drop.blur = 2;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(13, out.width);
  EXPECT_EQ(2, x) << "the image lies inside the blur's margin";
  EXPECT_GT(maskAt(out, 12, 10), 0);
  EXPECT_LT(maskAt(out, 12, 10), 255) << "a soft edge";

  // Around, 2 on every side: the shrinking area takes the gradation's colours step by step
  // from the shadow colour (3 steps: ramp entries 66 and 133 of 200, black to white).
  ShadowRequest around;
  around.beside = false, around.x = 2, around.y = 2, around.colour = 0x000000, around.gradation = blackToWhite;
  ASSERT_TRUE(make(around, &out, &x, &y));
  EXPECT_EQ(8, out.width);
  EXPECT_EQ(7, out.height);
  EXPECT_EQ(2, x);
  EXPECT_EQ(2, y);
  EXPECT_EQ(0, at(out, 0, 0));
  EXPECT_EQ(66 * 255 / 199, at(out, 1, 1));
  EXPECT_EQ(66 * 255 / 199, at(out, 6, 5));
  EXPECT_EQ(200, at(out, 2, 2));
  EXPECT_EQ(255, maskAt(out, 7, 6));
  // Reversed, the first growing step takes the ramp from its white end.
  around.kind = kShadowReversed;
  ASSERT_TRUE(make(around, &out, &x, &y));
  EXPECT_EQ((199 - 66) * 255 / 199, at(out, 1, 1));

  // The grey level of a colour is the mean of its three bytes.
  left.colour = 0x000030;
  ASSERT_TRUE(make(left, &out, &x, &y));
  EXPECT_EQ(0x10, at(out, 0, 1));
}

namespace {
void (*gShadowSteps)(HWND) = nullptr;
void CALLBACK ShadowStepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  gShadowSteps(top->GetHandle());
}
}  // namespace

// The shadows through the program's own dialogs: from the menu command or the selection
// panel's button, cancelled, beside a selection still in the picture and around a moved one,
// each committed as one undo step; palette pictures have none.
TEST_F(SelectTools, ShadowsAreCastBesideAndAroundTheSelection) {
  // The dialogs' sliders, as the program registers them at its start.
  RegisterControlClasses(GetModuleHandleA(nullptr));
  auto shadow = [&](UINT command, bool ok, bool fromPanel) {
    gShadowSteps = ok ? [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK)); }
                      : [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(d, IDCANCEL)); };
    SetTimer(nullptr, 0, 20, ShadowStepTimer);
    if (fromPanel) Choose((int32_t)command);
    else Menu(command);
  };
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE)) << "no selection";
  ShadowOffsetX.Set(3);
  ShadowOffsetY.Set(2);
  ShadowColour.Set(0x00102030);
  ShadowOpacity.Set(100);
  ShadowKind.Set(kShadowDrop);
  ShadowBlur.Set(0);
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE));
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_SHADOW_AROUND));

  shadow(CM_RTX_SHADOW_BESIDE, false, false);
  EXPECT_FALSE(SelectionLifted()) << "cancelled: nothing happens";
  EXPECT_EQ(original, Pixels());

  shadow(CM_RTX_SHADOW_BESIDE, true, false);
  EXPECT_EQ(3, ShadowOffsetX.Get()) << "the dialog kept the settings";
  EXPECT_EQ(kShadowDrop, ShadowKind.Get());
  ASSERT_TRUE(SelectionLifted());
  const EdRect r = CurrentSelection().rect;
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(22, r.right);
  EXPECT_EQ(10, r.top);
  EXPECT_EQ(21, r.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the image stays where it was";
  EXPECT_EQ(0x00102030u, Pixel(22, 21)) << "the drop shadow's far corner";
  EXPECT_EQ(0x00102030u, Pixel(20, 12));
  EXPECT_EQ(Was(20, 11), Pixel(20, 11)) << "beside the shadow the picture shows";
  EXPECT_EQ(0, MaskAt(20, 11));
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0x00102030u, Pixel(13, 21));
  ExpectUndoRedo(original);
  Choose(1);

  // Around a moved selection (the panel's button): 2 dots on every side, graded from the
  // shadow colour along the shadow gradation (black to white).
  ShadowAroundX.Set(2);
  ShadowAroundY.Set(2);
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  KeyDown(VK_RIGHT);
  shadow(CM_RTX_SHADOW_AROUND, true, true);
  const EdRect a = CurrentSelection().rect;
  EXPECT_EQ(9, a.left);
  EXPECT_EQ(22, a.right);
  EXPECT_EQ(8, a.top);
  EXPECT_EQ(21, a.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(11, 10)) << "the moved image on top";
  EXPECT_EQ(0x00545454u, Pixel(10, 15)) << "the moved image's place, under its shadow";
  Char(VK_RETURN);
  EXPECT_EQ(0x00102030u, Pixel(9, 8)) << "the outer ring in the shadow colour";
  EXPECT_EQ(0x00545454u, Pixel(10, 9)) << "the next ring a third along the gradation";
  Choose(1);
  EXPECT_EQ(original, Pixels()) << "move and shadow are one step";

  // 256-colour pictures have no shadows.
  vdatadef* p = document->Picture();
  const uint16_t bits = p->bits;
  const uint32_t flags = p->flags;
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  p->bits = 8;
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE));
  EXPECT_FALSE(ShadowSelection(true));
  p->flags |= kPictGrey;
  EXPECT_TRUE(ShadowPossible()) << "grey pictures have them";
  p->flags = flags;
  p->bits = bits;
  Char(VK_ESCAPE);
}

namespace {
int32_t VertexAt(const std::vector<ShapePoint>& points, int32_t x, int32_t y) {
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].x == x && points[i].y == y) return (int32_t)i;
  return -1;
}
}  // namespace

// A figure stored as the last one lets the selection go, wherever it comes from: one still
// in the picture is forgotten, a lifted one is put down where it floats as one undo step.
TEST_F(SelectTools, StoringTheLastFigureLetsTheSelectionGo) {
  const ShapePoint line[2] = {{2, 2}, {8, 8}};
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(SelectionExists());
  StoreLastShape(kLineTool, 2, line);
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(LastShapeExists());
  EXPECT_EQ(original, Pixels());

  Drag({{10, 10}, {19, 19}});
  Drag({{15, 15}, {35, 20}});
  ASSERT_TRUE(SelectionLifted());
  const std::vector<unsigned char> moved = Pixels();
  StoreLastShape(kLineTool, 2, line);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(moved, Pixels()) << "put down where it floated";
  EXPECT_EQ(Was(10, 10), Pixel(30, 15));
  ExpectUndoRedo(original);
}

// After a polygon selection, 41 brings the polygon back with handles: a vertex dragged, a
// vertex added on a side and removed with Ctrl, the first vertex moving with its closing
// copy; a press away asks "選択を確定します。" (No keeps editing, Yes selects the inside).
TEST_F(SelectTools, TheLastPolygonComesBackToBeEdited) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  Choose(kRectSelectTool);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_EDIT_LAST_POLYGON)) << "no polygon selected yet";
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));

  Choose(kPolygonSelectTool);
  auto click = [&](int32_t x, int32_t y, WPARAM keys = 0) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, keys, At(x, y));
    PumpMessages();
  };
  click(5, 5);
  click(25, 5);
  click(25, 25);
  click(5, 25);
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(5, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  Char(VK_ESCAPE);
  // A selection made since is let go: the polygon becomes the last figure in its place.
  Choose(kRectSelectTool);
  Drag({{40, 20}, {50, 30}});
  ASSERT_TRUE(SelectionExists());
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_EDIT_LAST_POLYGON));
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  EXPECT_FALSE(SelectionExists()) << "the last figure stored drops the selection";
  auto* tool = dynamic_cast<PolyEditSelect*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  auto points = [&] { return tool->Editor().Points(); };
  const size_t count = points().size();
  ASSERT_GE(count, 5u);
  EXPECT_EQ(points().front().x, points().back().x) << "closed by a copy of the first point";
  ASSERT_GE(VertexAt(points(), 25, 25), 0);

  Drag({{25, 25}, {30, 30}, {35, 35}});
  EXPECT_GE(VertexAt(points(), 35, 35), 0) << "the vertex was dragged";
  EXPECT_LT(VertexAt(points(), 25, 25), 0);
  click(15, 5);
  EXPECT_EQ(count + 1, points().size()) << "a click on a side adds a vertex";
  EXPECT_GE(VertexAt(points(), 15, 5), 0);
  HoldKey(VK_CONTROL, true);
  click(15, 5, MK_CONTROL);
  HoldKey(VK_CONTROL, false);
  EXPECT_EQ(count, points().size()) << "Ctrl-click removes it";
  EXPECT_LT(VertexAt(points(), 15, 5), 0);
  Drag({{5, 5}, {4, 4}, {3, 3}});
  EXPECT_EQ(3, points().front().x);
  EXPECT_EQ(3, points().back().y) << "the closing copy follows the first vertex";

  gBoxAnswer = IDNO;
  click(50, 36);
  ASSERT_EQ(1u, gBoxTexts.size());
  EXPECT_NE(std::string::npos, gBoxTexts[0].find("選択を確定します。"));
  EXPECT_EQ(tool, CurrentTool()) << "No keeps editing";
  gBoxAnswer = IDYES;
  click(50, 36);
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_TRUE(CurrentSelection().Contains(33, 33)) << "the dragged corner's part";
  EXPECT_TRUE(CurrentSelection().Contains(3, 3));
  EXPECT_FALSE(CurrentSelection().Contains(40, 10));
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool())) << "the selection tool takes over";
  EXPECT_EQ(original, Pixels());
  SetClasslibMessageBoxHook(keep);
}

namespace {

// The 60 x 40 picture white with a black block from (20, 12) to (39, 27): one clear object.
void PaintBlockOnWhite(vdatadef* p) {
  auto paint = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, v, 3);
  };
  paint(0, 0, 59, 39, 255);
  paint(20, 12, 39, 27, 0);
}

}  // namespace

// Command 40 traces the object inside the selection into the polygon editor. Without a
// selection it fails silently and the rectangle selection takes over, even with a line
// stored as the last figure; a plain selection and one mostly plain say why.
TEST_F(SelectTools, TheObjectsOutlineBecomesAnEditablePolygon) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  PaintBlockOnWhite(document->Picture());

  Choose(kLineTool);
  const ShapePoint line[2] = {{2, 2}, {50, 30}};
  StoreLastShape(kLineTool, 2, line);
  Menu(CM_RTX_AUTO_OUTLINE);
  PumpMessages();
  EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool())) << "no selection: no polygon";
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the rectangle selection instead";
  EXPECT_TRUE(gBoxTexts.empty()) << "silently";

  struct Case {
    const char* name;
    EdRect box;
    const char* message;
    bool greyField;  // the block's corner in a grey field: no margin of background to cut off
  };
  const Case plain[] = {
      {"all white", {42, 55, 2, 35}, "選択できる画像がありません。", false},
      {"three quarters plain", {34, 58, 22, 38}, "範囲を狭めて", true},
  };
  for (const Case& c : plain) {
    SCOPED_TRACE(c.name);
    gBoxTexts.clear();
    if (c.greyField) {
      vdatadef* p = document->Picture();
      for (int32_t y = 22; y < p->height; ++y)
        for (int32_t x = 34; x < p->width; ++x)
          if (x > 39 || y > 27) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, 200, 3);
    }
    Choose(kRectSelectTool);
    Drag({{c.box.left, c.box.top}, {c.box.right, c.box.bottom}});
    Menu(CM_RTX_AUTO_OUTLINE);
    PumpMessages();
    ASSERT_EQ(1u, gBoxTexts.size());
    EXPECT_NE(std::string::npos, gBoxTexts[0].find(c.message)) << gBoxTexts[0];
    EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));
  }
  PaintBlockOnWhite(document->Picture());

  gBoxTexts.clear();
  ForgetSelectionPolygon();
  Choose(kRectSelectTool);
  Drag({{10, 4}, {49, 35}});
  ClearLastShape();
  const std::vector<unsigned char> before(document->Picture()->pixels,
                                          document->Picture()->pixels + document->Picture()->pixelBytes);
  Menu(CM_RTX_AUTO_OUTLINE);
  EXPECT_TRUE(gBoxTexts.empty());
  auto* tool = dynamic_cast<PolyEditSelect*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_FALSE(SelectionExists()) << "the outline, stored as the last figure, takes the selection's place";
  EXPECT_EQ(before, std::vector<unsigned char>(document->Picture()->pixels,
                                               document->Picture()->pixels + document->Picture()->pixelBytes));
  const std::vector<ShapePoint>& q = tool->Editor().Points();
  ASSERT_GE(q.size(), 5u);
  // The outline is the last figure, a polygon of the lines tool without the closing copy,
  // and 73 is offered; it is not the last selection's polygon until it is selected.
  ASSERT_EQ(kLineTool, LastShapeToolId());
  const std::vector<ShapePoint> stored = LastShapePoints();
  ASSERT_EQ(q.size() - 1, stored.size());
  EXPECT_EQ(0, std::memcmp(q.data(), stored.data(), stored.size() * sizeof(ShapePoint)));
  EXPECT_TRUE(GetEditStateFlags() & 0x02) << "73 is offered";
  EXPECT_TRUE(LastSelectionPolygon().empty());
  for (const ShapePoint& v : q) {
    // Every vertex hugs the block's border.
    const bool nearX = v.x >= 17 && v.x <= 42, nearY = v.y >= 9 && v.y <= 30;
    const bool onBorder = std::abs(v.x - 20) <= 2 || std::abs(v.x - 39) <= 2 || std::abs(v.y - 12) <= 2 ||
                          std::abs(v.y - 27) <= 2;
    EXPECT_TRUE(nearX && nearY && onBorder) << v.x << "," << v.y;
  }
  // And it goes all the way round the block.
  int32_t minX = 9999, maxX = -1, minY = 9999, maxY = -1;
  for (const ShapePoint& v : q) {
    minX = std::min<int32_t>(minX, v.x), maxX = std::max<int32_t>(maxX, v.x);
    minY = std::min<int32_t>(minY, v.y), maxY = std::max<int32_t>(maxY, v.y);
  }
  EXPECT_LE(minX, 21);
  EXPECT_GE(maxX, 38);
  EXPECT_LE(minY, 13);
  EXPECT_GE(maxY, 26);
  gBoxAnswer = IDYES;
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(55, 37));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(55, 37));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_TRUE(CurrentSelection().Contains(30, 20));
  EXPECT_FALSE(CurrentSelection().Contains(12, 6));
  EXPECT_LE(CurrentSelection().rect.left, 21);
  EXPECT_GE(CurrentSelection().rect.right, 38);
  EXPECT_EQ(stored.size(), LastSelectionPolygon().size()) << "selected, it is the last polygon selection";
  SetClasslibMessageBoxHook(keep);
}

// The traced outline is edited by its anchors alone: at most nine, ascending from point 0.
// Space moves nothing; an anchor dragged off the edge comes back onto the nearest edge with
// the outline between its neighbours traced again and the rest kept; with Ctrl it is joined
// to them by two straight sides; dragged across the object, its traced ways round would
// run along the rest of the outline and stay straight; a vertex that is no anchor becomes
// one at a click, and '.' takes a vertex away with the anchors kept on their points.
TEST_F(SelectTools, TheOutlinesAnchorsAreDraggedAndTracedAgain) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  PaintBlockOnWhite(document->Picture());
  PolyEditSelect* tool = TraceOutlineIn({10, 49, 4, 35});
  ASSERT_NE(nullptr, tool);
  const PolylineEd& editor = tool->Editor();
  ASSERT_TRUE(editor.Automatic());
  auto dump = [&] {
    std::string d;
    for (const ShapePoint& v : editor.Points()) d += std::to_string(v.x) + "," + std::to_string(v.y) + " ";
    d += "| ";
    for (int32_t a : editor.Anchors()) d += std::to_string(a) + " ";
    return d;
  };
  auto checkAnchors = [&] {
    const std::vector<int32_t>& a = editor.Anchors();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(0, a.front()) << dump();
    for (size_t i = 1; i < a.size(); ++i) EXPECT_LT(a[i - 1], a[i]) << dump();
    EXPECT_LT(a.back(), (int32_t)editor.Points().size() - 1) << dump();
    EXPECT_EQ(editor.Points().front().x, editor.Points().back().x);
    EXPECT_EQ(editor.Points().front().y, editor.Points().back().y);
  };
  checkAnchors();
  EXPECT_LE(editor.Anchors().size(), 9u) << dump();
  EXPECT_GE(editor.Anchors().size(), 4u) << dump();
  // The anchor on the right-hand side, nearest its middle.
  auto rightAnchor = [&] {
    int32_t best = -1;
    for (int32_t a : editor.Anchors()) {
      const ShapePoint v = editor.Points()[(size_t)a];
      if (v.x >= 36 && (best < 0 || std::abs(v.y - 20) < std::abs(editor.Points()[(size_t)best].y - 20))) best = a;
    }
    return best;
  };
  const int32_t a = rightAnchor();
  ASSERT_GE(a, 0) << dump();
  const ShapePoint va = editor.Points()[(size_t)a];
  const std::vector<ShapePoint> before = editor.Points();
  const std::vector<int32_t> anchorsBefore = editor.Anchors();

  HoldKey(VK_SPACE, true);
  Drag({{va.x, va.y}, {va.x + 4, va.y}, {va.x + 8, va.y + 2}});
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(before.size(), editor.Points().size());
  EXPECT_EQ(0, std::memcmp(before.data(), editor.Points().data(), before.size() * sizeof(ShapePoint)))
      << "Space moves nothing";

  // Off the edge and back: the moved anchor snaps onto the block's edge again.
  const size_t anchors = editor.Anchors().size();
  Drag({{va.x, va.y}, {va.x + 4, va.y}, {va.x + 8, va.y + 1}});
  checkAnchors();
  // The last figure follows the edit, so 73 draws the outline as it now is.
  ASSERT_EQ(kLineTool, LastShapeToolId());
  EXPECT_EQ(editor.Points().size(), LastShapePoints().size());
  EXPECT_EQ(0, std::memcmp(editor.Points().data(), LastShapePoints().data(),
                           std::min(editor.Points().size(), LastShapePoints().size()) * sizeof(ShapePoint)));
  EXPECT_EQ(anchors, editor.Anchors().size()) << dump();
  for (const ShapePoint& v : editor.Points()) {
    const bool onBorder = std::abs(v.x - 20) <= 2 || std::abs(v.x - 39) <= 2 || std::abs(v.y - 12) <= 2 ||
                          std::abs(v.y - 27) <= 2;
    EXPECT_TRUE(onBorder && v.x >= 17 && v.x <= 42) << v.x << "," << v.y << " " << dump();
  }
  // Only the stretch between the moved anchor's neighbours changed.
  {
    const size_t b = (size_t)(std::find(anchorsBefore.begin(), anchorsBefore.end(), a) - anchorsBefore.begin());
    const int32_t n = (int32_t)before.size() - 1;
    const int32_t previous = b ? anchorsBefore[b - 1] : anchorsBefore.back();
    const int32_t next = b + 1 < anchorsBefore.size() ? anchorsBefore[b + 1] : n;
    for (int32_t i = 0; i < n; ++i) {
      const bool inside = a == 0 ? (i > previous || i < next) : (i > previous && i < next);
      if (!inside) {
        EXPECT_GE(VertexAt(editor.Points(), before[(size_t)i].x, before[(size_t)i].y), 0) << i << " " << dump();
      }
    }
    EXPECT_LT(VertexAt(editor.Points(), va.x + 8, va.y + 1), 0) << "not where it was let go";
  }

  // With Ctrl the moved anchor is joined to its neighbours by straight sides.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    size_t b = 0;
    for (size_t i = 0; i < an.size(); ++i) {
      const ShapePoint v = was[(size_t)an[i]];
      if (v.x <= 23 && (b == 0 || std::abs(v.y - 20) < std::abs(was[(size_t)an[b]].y - 20))) b = i;
    }
    const int32_t g = an[b], previous = b ? an[b - 1] : an.back();
    const int32_t next = b + 1 < an.size() ? an[b + 1] : (int32_t)was.size() - 1;
    const ShapePoint from = was[(size_t)g], to = {(int16_t)(from.x - 6), (int16_t)(from.y + 1)};
    std::vector<ShapePoint> expected;
    if (g == 0) {
      expected.push_back(to);
      for (int32_t i = next; i <= previous; ++i) expected.push_back(was[(size_t)i]);
      expected.push_back(to);
    } else {
      for (int32_t i = 0; i <= previous; ++i) expected.push_back(was[(size_t)i]);
      expected.push_back(to);
      for (int32_t i = next; i < (int32_t)was.size(); ++i) expected.push_back(was[(size_t)i]);
    }
    HoldKey(VK_CONTROL, true);
    Drag({{from.x, from.y}, {from.x - 3, from.y}, {to.x, to.y}}, MK_CONTROL);
    HoldKey(VK_CONTROL, false);
    ASSERT_EQ(expected.size(), editor.Points().size()) << dump();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].x, editor.Points()[i].x) << i;
      EXPECT_EQ(expected[i].y, editor.Points()[i].y) << i;
    }
    checkAnchors();
    EXPECT_EQ(an.size(), editor.Anchors().size());
  }

  // Dragged across the object, the anchor lands on the far edge. The traced way round from
  // the previous anchor would run along the rest of the outline, so it becomes a straight
  // side; the way on follows the far edge to the next anchor (pulled off it with Ctrl
  // before), which comes back onto the edge.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    size_t b = an.size();
    for (size_t i = 0; i < an.size(); ++i)
      if (was[(size_t)an[i]].x >= 37 && was[(size_t)an[i]].y >= 20) b = i;
    ASSERT_LT(b, an.size()) << dump();
    ASSERT_GT(b, 0u);
    ASSERT_LT(b + 1, an.size());
    const ShapePoint from = was[(size_t)an[b]], previous = was[(size_t)an[b - 1]], next = was[(size_t)an[b + 1]];
    Drag({{from.x, from.y}, {30, 30}, {16, 18}});
    checkAnchors();
    ASSERT_EQ(an.size(), editor.Anchors().size()) << dump();
    const int32_t g = editor.Anchors()[b];
    const std::vector<ShapePoint>& q = editor.Points();
    EXPECT_LE(std::abs(q[(size_t)g].x - 20), 2) << "on the block's left edge: " << dump();
    EXPECT_EQ(previous.x, q[(size_t)g - 1].x) << "straight from the previous anchor: " << dump();
    EXPECT_EQ(previous.y, q[(size_t)g - 1].y);
    const ShapePoint onward = q[(size_t)editor.Anchors()[b + 1]];
    EXPECT_LT(next.x, 18) << "the next anchor was off the edge";
    EXPECT_LE(std::abs(onward.x - 20), 2) << "and is on it again: " << dump();
    EXPECT_LE(std::abs(onward.y - next.y), 2) << dump();
    for (int32_t i = g; i <= editor.Anchors()[b + 1]; ++i)
      EXPECT_LE(std::abs(q[(size_t)i].x - 20), 2) << "along the left edge: " << dump();
  }

  // A click on a vertex that is no anchor makes it one.
  {
    const std::vector<int32_t> an = editor.Anchors();
    const std::vector<ShapePoint>& q = editor.Points();
    int32_t plain = -1;
    for (int32_t i = 1; i + 1 < (int32_t)q.size() && plain < 0; ++i)
      if (!std::binary_search(an.begin(), an.end(), i)) plain = i;
    ASSERT_GE(plain, 0) << dump();
    const ShapePoint v = q[(size_t)plain];
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(v.x, v.y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(v.x, v.y));
    PumpMessages();
    EXPECT_EQ(an.size() + 1, editor.Anchors().size()) << dump();
    checkAnchors();
  }

  // '.' takes the vertex under the pointer away; the anchors keep to their points.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    const int32_t gone = an[1];
    const ShapePoint v = was[(size_t)gone];
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(v.x, v.y));
    Char('.');
    ASSERT_EQ(was.size() - 1, editor.Points().size()) << dump();
    EXPECT_EQ(an.size() - 1, editor.Anchors().size()) << dump();
    checkAnchors();
    for (size_t i = 2; i < an.size(); ++i) {
      const ShapePoint w = was[(size_t)an[i]], q = editor.Points()[(size_t)editor.Anchors()[i - 1]];
      EXPECT_TRUE(w.x == q.x && w.y == q.y) << i << " " << dump();
    }
  }

  // Yes at a click away selects the outline's inside.
  gBoxAnswer = IDYES;
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(57, 38));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(57, 38));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_GE(CurrentSelection().rect.left, 15);
  EXPECT_LE(CurrentSelection().rect.right, 41);
  EXPECT_EQ(nullptr, CurrentAutoOutline()) << "the traced outline ends with its editor";
  SetClasslibMessageBoxHook(keep);
}

namespace {

// Every vertex of a traced outline (closed) lies where the disc's ramp leaves its dark inside,
// and the outline winds once round the disc's middle.
void ExpectOnceRoundDisc(const std::vector<ShapePoint>& q, double cx, double cy, double radius, double soft) {
  std::string dump;
  for (const ShapePoint& v : q) dump += std::to_string(v.x) + "," + std::to_string(v.y) + " ";
  double turned = 0;
  for (size_t i = 0; i + 1 < q.size(); ++i) {
    EXPECT_NEAR(radius - soft / 2, std::hypot(q[i].x - cx, q[i].y - cy), 2.5) << q[i].x << "," << q[i].y << " " << dump;
    double a = std::atan2(q[i + 1].y - cy, q[i + 1].x - cx) - std::atan2(q[i].y - cy, q[i].x - cx);
    if (a > M_PI) a -= 2 * M_PI;
    if (a < -M_PI) a += 2 * M_PI;
    turned += a;
  }
  EXPECT_NEAR(2 * M_PI, std::abs(turned), 0.01) << "once round: " << dump;
}

// The 60 x 40 picture white with a black disc whose edge fades to white over soft dots:
// black within radius - soft / 2 of the centre, white from radius + soft / 2 on.
void PaintSoftDisc(vdatadef* p, double cx, double cy, double radius, double soft) {
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const double d = std::hypot(x - cx, y - cy), t = (d - (radius - soft / 2)) / soft;
      std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, (int)std::lround(std::clamp(t, 0.0, 1.0) * 255), 3);
    }
}

}  // namespace

// The outline of an object with a soft edge goes all the way round it: every vertex lies
// where the ramp leaves the dark object (a pixel darker than its neighbours' mean makes the
// edge), and the polygon winds once round the object's middle.
TEST_F(SelectTools, TheOutlineGoesRoundSoftObjects) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  struct Case {
    const char* name;
    double cx, cy, radius, soft;
    EdRect box;
  };
  const Case cases[] = {
      {"a large disc with a broad edge", 30, 20, 14, 6, {8, 52, 1, 38}},
      {"a small disc", 22, 17, 7, 3, {8, 36, 3, 31}},
      {"a disc off the selection's middle", 36, 21, 10, 4, {20, 56, 5, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBoxTexts.clear();
    PaintSoftDisc(document->Picture(), c.cx, c.cy, c.radius, c.soft);
    PolyEditSelect* tool = TraceOutlineIn(c.box);
    EXPECT_TRUE(gBoxTexts.empty());
    ASSERT_NE(nullptr, tool);
    ExpectOnceRoundDisc(tool->Editor().Points(), c.cx, c.cy, c.radius, c.soft);
    KeyDown(VK_ESCAPE);
  }
  SetClasslibMessageBoxHook(keep);
}

// Before tracing, command 40 closes a rough selection in on the object inside it: cut down to
// the pixels that differ from the background colour, a dot of margin, and one dot more with
// the widening's soft edge. A selection that holds nothing else keeps its extent. A small
// object in a corner of the whole picture, which would leave three quarters of the selection
// plain, is traced all round.
TEST_F(SelectTools, ARoughSelectionClosesInOnItsObject) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  const double cx = 13, cy = 11, radius = 7, soft = 2;
  PaintSoftDisc(document->Picture(), cx, cy, radius, soft);
  const vdatadef* p = document->Picture();
  EdRect content{p->width, -1, p->height, -1};
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x)
      if (Pixel(x, y) != 0xFFFFFFu) {
        content.left = std::min(content.left, x), content.right = std::max(content.right, x);
        content.top = std::min(content.top, y), content.bottom = std::max(content.bottom, y);
      }
  ASSERT_LT(content.right, 30) << "the disc lies in the top-left quarter";
  SelectionWidenEdge.Set(60);

  Choose(kRectSelectTool);
  Drag({{0, 0}, {59, 39}});
  ASSERT_TRUE(CloseSelectionInOnObject());
  const EdRect r = CurrentSelection().rect;
  EXPECT_EQ(content.left - 2, r.left);
  EXPECT_EQ(content.right + 2, r.right);
  EXPECT_EQ(content.top - 2, r.top);
  EXPECT_EQ(content.bottom + 2, r.bottom);
  const int32_t midY = (int32_t)cy;
  EXPECT_EQ(153, MaskAt(r.left, midY)) << "the soft dot at 60 %";
  EXPECT_EQ(255, MaskAt(r.left + 1, midY)) << "the margin, wholly";
  EXPECT_EQ(255, MaskAt(r.left + 1, r.top + 1)) << "the margin's corner: the whole rectangle";
  EXPECT_TRUE(SelectionSoftEdged());
  // While the mask plane is edited as a picture the selection is left alone, and that is no
  // shortage of memory.
  const EdRect closed = CurrentSelection().rect;
  document->Picture()->flags |= kPictMaskEdit;
  EXPECT_TRUE(CloseSelectionInOnObject());
  document->Picture()->flags &= ~kPictMaskEdit;
  EXPECT_EQ(closed.left, CurrentSelection().rect.left);
  EXPECT_EQ(closed.right, CurrentSelection().rect.right);
  // Wholly inside the object, nothing is cut off and nothing added.
  Char(VK_ESCAPE);
  Drag({{10, 8}, {16, 14}});
  ASSERT_TRUE(CloseSelectionInOnObject());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(16, CurrentSelection().rect.right);
  EXPECT_EQ(8, CurrentSelection().rect.top);
  EXPECT_EQ(14, CurrentSelection().rect.bottom);
  EXPECT_FALSE(SelectionSoftEdged());

  gBoxTexts.clear();
  Char(VK_ESCAPE);
  PolyEditSelect* tool = TraceOutlineIn({0, 59, 0, 39});
  EXPECT_TRUE(gBoxTexts.empty()) << (gBoxTexts.empty() ? "" : gBoxTexts[0]);
  ASSERT_NE(nullptr, tool);
  ExpectOnceRoundDisc(tool->Editor().Points(), cx, cy, radius, soft);
  KeyDown(VK_ESCAPE);
  SetClasslibMessageBoxHook(keep);
}

// An anchor drag that would leave the outline four points or fewer (its closing copy
// counted) is taken back: the outline and its anchors stay as they were. Traced along the
// edges instead, the same drag is kept.
TEST_F(SelectTools, AnAnchorDragLeavingFourPointsIsTakenBack) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  PaintBlockOnWhite(document->Picture());
  PolyEditSelect* tool = TraceOutlineIn({10, 49, 4, 35});
  ASSERT_NE(nullptr, tool);
  const PolylineEd& editor = tool->Editor();
  ASSERT_TRUE(editor.Automatic());
  ASSERT_GE(editor.Anchors().size(), 2u);
  // Every vertex but those of three anchors far apart goes with '.', down to a triangle of
  // anchors.
  ShapePoint kept[3] = {};
  {
    const std::vector<ShapePoint>& q = editor.Points();
    const std::vector<int32_t>& an = editor.Anchors();
    ASSERT_GE(an.size(), 3u);
    int64_t best = -1;
    for (size_t i = 0; i < an.size(); ++i)
      for (size_t j = i + 1; j < an.size(); ++j)
        for (size_t k = j + 1; k < an.size(); ++k) {
          const ShapePoint u = q[(size_t)an[i]], v = q[(size_t)an[j]], w = q[(size_t)an[k]];
          const int64_t area = std::abs((int64_t)(v.x - u.x) * (w.y - u.y) - (int64_t)(w.x - u.x) * (v.y - u.y));
          if (area > best) best = area, kept[0] = u, kept[1] = v, kept[2] = w;
        }
  }
  auto same = [](ShapePoint a, ShapePoint b) { return a.x == b.x && a.y == b.y; };
  while (editor.Points().size() > 4) {
    const std::vector<ShapePoint> q = editor.Points();
    int32_t gone = -1;
    for (int32_t i = (int32_t)q.size() - 2; i >= 0 && gone < 0; --i) {
      if (same(q[(size_t)i], kept[0]) || same(q[(size_t)i], kept[1]) || same(q[(size_t)i], kept[2])) continue;
      // The pointer finds the first vertex whose handle it touches.
      bool first = true;
      for (int32_t j = 0; j < i; ++j)
        if (std::abs(q[(size_t)j].x - q[(size_t)i].x) <= 3 && std::abs(q[(size_t)j].y - q[(size_t)i].y) <= 3) first = false;
      if (first) gone = i;
    }
    ASSERT_GE(gone, 0) << "a vertex to take away";
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(q[(size_t)gone].x, q[(size_t)gone].y));
    Char('.');
    ASSERT_EQ(q.size() - 1, editor.Points().size());
  }
  const std::vector<ShapePoint> triangle = editor.Points();
  const std::vector<int32_t> anchors = editor.Anchors();
  ASSERT_EQ(std::vector<int32_t>({0, 1, 2}), anchors) << "a triangle of anchors";
  // The middle anchor pulled away from the block by four dots.
  const ShapePoint from = triangle[1];
  const int32_t dx = from.x > 30 ? 4 : from.x < 29 ? -4 : 0, dy = from.y > 20 ? 4 : from.y < 19 ? -4 : 0;
  HoldKey(VK_CONTROL, true);
  Drag({{from.x, from.y}, {from.x + dx / 2, from.y + dy / 2}, {from.x + dx, from.y + dy}}, MK_CONTROL);
  HoldKey(VK_CONTROL, false);
  ASSERT_EQ(triangle.size(), editor.Points().size());
  for (size_t i = 0; i < triangle.size(); ++i) EXPECT_TRUE(same(triangle[i], editor.Points()[i])) << i;
  EXPECT_EQ(anchors, editor.Anchors());
  EXPECT_EQ(triangle.size(), LastShapePoints().size()) << "the last figure as it was";

  Drag({{from.x, from.y}, {from.x + dx / 2, from.y + dy / 2}, {from.x + dx, from.y + dy}});
  EXPECT_LT(triangle.size(), editor.Points().size()) << "traced along the edges, the outline is kept";
  KeyDown(VK_ESCAPE);
  SetClasslibMessageBoxHook(keep);
}


// With the turn asked for and a free arc chosen, the ellipse's size is followed by three
// clicks: its turn, then the start and the end of its arc, each the pointer's direction
// from the centre; only then is it drawn.
TEST_F(SelectTools, AnEllipseTakesItsTurnAndArcByClicks) {
  EllipseTilted.Set(1);
  EllipsePortion.Set(4);
  NoEditAfterDrawing.Set(1);
  Choose(kEllipseTool);
  Drag({{10, 10}, {25, 20}, {40, 30}});  // centre (25, 20)
  EXPECT_EQ(original, Pixels()) << "the size alone draws nothing yet";
  auto clickAt = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
    PumpMessages();
  };
  clickAt(25, 36);  // turned a quarter, toward +y
  EXPECT_EQ(original, Pixels());
  clickAt(45, 20);  // the arc starts at the direction 0, a quarter back in its own axes
  EXPECT_EQ(original, Pixels());
  clickAt(5, 20);   // and ends half a turn further
  EllipseOutline e{};
  ASSERT_TRUE(LastEllipse(kEllipseTool, &e));
  EXPECT_EQ(1440, e.rotation);
  EXPECT_EQ(4320, e.start);
  EXPECT_EQ(2880, e.end - e.start);
  EXPECT_NE(original, Pixels()) << "drawn after the last click";
}

namespace {

// A layer of one colour (0xRRGGBB) placed on the picture as the Layer menu adds one.
VDefLayer* AddColourLayer(vdatadef* picture, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  Colorpctldef image{};
  if (!MakeLayerImage(&image, w, h, 24, false, true)) return nullptr;
  ClearImage(&image, colour);
  std::memset(image.mask, 255, (size_t)image.maskRowBytes * image.height);
  return AddNewLayer(picture, x, y, &image, "test", nullptr);
}

POINT LayerPlace(const VDefLayer* layer) { return POINT{layer->record.x, layer->record.y}; }

// Two layers over the picture: a red one of 10 x 6 at (5, 5), a blue one of 8 x 8 at
// (20, 10), which is current.
bool AddRedAndBlueLayers(vdatadef* picture, VDefLayer** red, VDefLayer** blue) {
  *red = AddColourLayer(picture, 5, 5, 10, 6, 0xFF0000);
  *blue = AddColourLayer(picture, 20, 10, 8, 8, 0x0000FF);
  return *red && *blue;
}

}  // namespace

// Edit > "元に戻す" takes back a stroke made on another layer of the document: it is offered
// while another layer is current, makes the stroke's layer current and puts its pixels
// back; "やり直し" draws it there again.
TEST_F(LayeredPicture, AStrokeOnAnotherLayerIsUndoneOnThatLayer) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer *a = nullptr, *b = nullptr;
  ASSERT_TRUE(AddRedAndBlueLayers(p, &a, &b));
  VDefLayerList* list = LayerListOf(p);
  auto onA = [&](int32_t x, int32_t y) {
    const unsigned char* q = a->picture.pixels + (size_t)(y - a->record.y) * a->picture.rowBytes + 3 * (x - a->record.x);
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  list->SetCurrent(a);
  PumpMessages();
  Choose(kPencilTool);
  Drag({{6, 7}, {9, 7}, {12, 7}});
  ASSERT_NE(0xFF0000u, onA(8, 7)) << "the pencil drew on the red layer";
  list->SetCurrent(b);
  PumpMessages();
  ASSERT_EQ(b, list->Current());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "the red layer's step is offered";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(a, list->Current()) << "its layer is current";
  EXPECT_EQ(0xFF0000u, onA(8, 7));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REDO));
  list->SetCurrent(b);
  Menu(CM_RTX_REDO);
  EXPECT_EQ(a, list->Current());
  EXPECT_NE(0xFF0000u, onA(8, 7)) << "drawn again";
}

// The layer move tool (M): a drag moves the current layer as one undo step; a place where
// the layer would leave the picture is refused; the arrow keys nudge it; the context menu's
// eleven placements put it at the picture's corners, edges and centre.
TEST_F(LayeredPicture, TheLayerMoveToolDragsNudgesAndPlacesTheLayer) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer *a = nullptr, *b = nullptr;
  ASSERT_TRUE(AddRedAndBlueLayers(p, &a, &b));
  PumpMessages();
  Choose(kLayerMoveTool);
  auto* tool = dynamic_cast<LayerMove*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(2, tool->Highlight()) << "the current layer is outlined";
  EXPECT_TRUE(tool->WantsContextMenu());

  Drag({{22, 12}, {24, 13}, {27, 15}});
  EXPECT_EQ(25, LayerPlace(b).x);
  EXPECT_EQ(13, LayerPlace(b).y);
  EXPECT_EQ(25, p->layerX) << "the current layer's place in the picture follows";
  EXPECT_EQ(POINT({5, 5}).x, LayerPlace(a).x) << "the other layer stays";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(20, LayerPlace(b).x) << "one undo step";
  EXPECT_EQ(10, LayerPlace(b).y);
  Menu(CM_RTX_REDO);
  EXPECT_EQ(25, LayerPlace(b).x);

  // Dragged far beyond the picture it stays at the last place that still touched it.
  Drag({{26, 14}, {1, 1}, {-60, -60}});
  EXPECT_EQ(0, LayerPlace(b).x);
  EXPECT_EQ(0, LayerPlace(b).y);

  SendMessageA(view->HWindow, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DOWN, 0);
  PumpMessages();
  EXPECT_EQ(1, LayerPlace(b).x) << "an arrow moves the layer a pixel";
  EXPECT_EQ(1, LayerPlace(b).y);

  // The placements from the tool's context menu (W 40, H 30, w h 8).
  struct Case {
    UINT command;
    POINT from, to;
  };
  const Case cases[] = {
      {CM_RTX_PLACE_TOP_LEFT, {3, 4}, {0, 0}},          {CM_RTX_PLACE_TOP_RIGHT, {3, 4}, {32, 0}},
      {CM_RTX_PLACE_BOTTOM_LEFT, {3, 4}, {0, 22}},      {CM_RTX_PLACE_BOTTOM_RIGHT, {3, 4}, {32, 22}},
      {CM_RTX_PLACE_LEFT, {3, 4}, {0, 4}},              {CM_RTX_PLACE_RIGHT, {3, 4}, {32, 4}},
      {CM_RTX_PLACE_TOP, {3, 4}, {3, 0}},               {CM_RTX_PLACE_BOTTOM, {3, 4}, {3, 22}},
      {CM_RTX_PLACE_MIDDLE_ACROSS, {3, 4}, {16, 4}},    {CM_RTX_PLACE_MIDDLE_DOWN, {3, 4}, {3, 11}},
      {CM_RTX_PLACE_CENTRE, {3, 4}, {16, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    b->MoveTo(c.from.x, c.from.y);
    tool->FlushPending();
    Menu(c.command);
    EXPECT_EQ(c.to.x, LayerPlace(b).x);
    EXPECT_EQ(c.to.y, LayerPlace(b).y);
  }
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(3, LayerPlace(b).x) << "a placement is one undo step";
  EXPECT_EQ(4, LayerPlace(b).y);

  // A layer larger than the picture: halves round toward minus infinity.
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PlacementOrigin(CM_RTX_PLACE_CENTRE, 40, 30, 43, 35, &x, &y));
  EXPECT_EQ(-2, x);
  EXPECT_EQ(-3, y);
  EXPECT_FALSE(PlacementOrigin(10121, 40, 30, 8, 8, &x, &y));

  // Another tool takes no placement: a selection stays as it is.
  Choose(kRectSelectTool);
  Drag({{30, 20}, {35, 25}});
  ASSERT_TRUE(SelectionExists());
  Menu(CM_RTX_PLACE_TOP_LEFT);
  EXPECT_TRUE(SelectionExists()) << "not put down as for a change of tool";
  EXPECT_EQ(3, LayerPlace(b).x);
}

// A selection works on the plane the user edits: a layer's pixels with their transparency
// (the layer grows for a move beyond its edge), a picture of one bit a pixel, the mask plane
// and a layer's transparency plane edited as pictures. Moved, the selected values lie at
// their new place and their old place is cleared (transparent on a layer, 0 in the mask and
// transparency planes, the background colour elsewhere); put down, the move is one undo step.
// Copied and pasted, a selection floats again with the values and weights it had.
TEST_F(LayeredPicture, SelectionsMoveOnEveryPlane) {
  constexpr int32_t W = 30, H = 20;
  auto layerValue = [this](int32_t x, int32_t y, bool alphaOnly) -> uint32_t {
    const VDefLayer* layer = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - layer->record.x, ly = y - layer->record.y;
    if (lx < 0 || ly < 0 || lx >= layer->record.width || ly >= layer->record.height) return 0;
    const Colorpctldef& c = layer->picture;
    const uint32_t alpha = c.mask[(size_t)ly * c.maskRowBytes + lx];
    if (alphaOnly || !alpha) return alpha;
    const unsigned char* q = c.pixels + (size_t)ly * c.rowBytes + 3 * lx;
    return alpha << 24 | (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::function<uint32_t(int32_t, int32_t)> read;
    uint32_t hole;  // 1: the background colour's index
  };
  const Case cases[] = {
      {"a layer with transparency",
       [&] {
         Open(W, H, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
         VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 8, 6, 0xFF0000);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < 6; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes + 4, 128, 4);
       },
       [&](int32_t x, int32_t y) { return layerValue(x, y, false); }, 0},
      {"a picture of one bit a pixel",
       [&] {
         OpenBits(W, H, [](int32_t x, int32_t y) { return (x + 2 * y) % 3 == 0; });
       },
       [&](int32_t x, int32_t y) {
         const vdatadef* p = document->Picture();
         return (uint32_t)GetBit(p->pixels + (size_t)y * p->rowBytes, x);
       },
       1},
      {"the mask plane",
       [&] {
         Open(W, H, Gradient);
         ASSERT_NE(nullptr, document->Masks()->NewFromFile(nullptr));
         vdatadef* p = document->Picture();
         ASSERT_NE(nullptr, p->mask);
         for (int32_t y = 0; y < H; ++y)
           for (int32_t x = 0; x < W; ++x) {
             unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
             if (p->flags & kPictMask8) row[x] = (unsigned char)(1 + (x * 7 + y * 3) % 250);
             else PutBit(row, x, (x + y) % 2);
           }
         Menu(CM_RTX_MASK_DIRECT_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictMaskEdit);
       },
       [&](int32_t x, int32_t y) {
         const vdatadef* p = document->Picture();
         const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
         return (p->flags & kPictMask8) ? (uint32_t)row[x] : (uint32_t)GetBit(row, x);
       },
       0},
      {"a layer's transparency plane",
       [&] {
         Open(W, H, Gradient);
         VDefLayer* layer = AddColourLayer(document->Picture(), 0, 0, W, H, 0x00FF00);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < H; ++y)
           for (int32_t x = 0; x < W; ++x)
             layer->picture.mask[(size_t)y * layer->picture.maskRowBytes + x] = (unsigned char)(1 + (x * 8 + y * 5) % 250);
         PumpMessages();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictAlphaEdit);
       },
       [&](int32_t x, int32_t y) { return layerValue(x, y, true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    if (HasFatalFailure()) return;
    PumpMessages();
    auto plane = [&] {
      std::vector<uint32_t> v;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) v.push_back(c.read(x, y));
      return v;
    };
    const std::vector<uint32_t> before = plane();
    Choose(kRectSelectTool);
    Drag({{4, 4}, {11, 9}});
    ASSERT_TRUE(SelectionExists());
    Drag({{6, 6}, {12, 9}, {18, 10}});  // by (12, 4)
    ASSERT_TRUE(SelectionLifted());
    for (int32_t y = 4; y <= 9; ++y)
      for (int32_t x = 4; x <= 11; ++x) {
        EXPECT_EQ(before[(size_t)y * W + x], c.read(x + 12, y + 4)) << x << "," << y;
        EXPECT_EQ(c.hole ? document->Picture()->background & 1 : 0, c.read(x, y)) << x << "," << y;
      }
    Enter();
    EXPECT_FALSE(SelectionExists());
    const std::vector<uint32_t> moved = plane();
    EXPECT_EQ(before[(size_t)4 * W + 4], moved[(size_t)8 * W + 16]) << "put down where it was moved";
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(before, plane()) << "one undo step";
    Menu(CM_RTX_REDO);
    EXPECT_EQ(moved, plane());
    // Copied and pasted, the selection floats again as it was copied: its values and its
    // weights (on a layer, its transparency).
    Drag({{16, 8}, {23, 13}});
    Colorpctldef copied{}, pasted{};
    ASSERT_TRUE(SelectionPicture(&copied));
    Menu(CM_RTX_COPY);
    Menu(CM_RTX_PASTE);
    ASSERT_TRUE(SelectionLifted());
    ASSERT_TRUE(SelectionPicture(&pasted));
    EXPECT_EQ(copied.bits, pasted.bits);
    ASSERT_EQ(copied.width, pasted.width);
    ASSERT_EQ(copied.height, pasted.height);
    EXPECT_EQ(0, std::memcmp(copied.pixels, pasted.pixels, (size_t)copied.rowBytes * copied.height)) << "the values";
    EXPECT_EQ(0, std::memcmp(copied.mask, pasted.mask, (size_t)copied.maskRowBytes * copied.height)) << "the weights";
    FreePictureBits(&copied);
    FreePictureBits(&pasted);
    SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// Cutting a selection out clears its place in the plane through a band image: any band size
// gives what one band gives, on every plane (a soft mask grades the background in, a hard one
// puts it in wholly; on a layer the transparency is cleared the same way). Through the tool,
// a soft-edged selection of more than one band's pixels deleted is that one-band clearing,
// and one undo step puts the picture back byte for byte, as after a move; Esc does too. A
// mask with grades that is not a soft edge clears wholly. A picture under "編集禁止" keeps
// its pixels: the selection floats as a copy and putting it down leaves nothing.
TEST_F(LayeredPicture, ACutClearsItsPlaceInBandsAndUndoPutsThePictureBack) {
  constexpr int32_t W = 40, H = 30;
  auto colour = [](int32_t x, int32_t y) -> uint32_t {
    return 0x500000u | (uint32_t)((y * 9) & 0xFF) << 8 | (uint32_t)((x * 6 + y) & 0xFF);
  };
  const EdRect rect = {-3, W + 2, -2, H - 5};
  const int32_t mw = rect.right - rect.left + 1, mh = rect.bottom - rect.top + 1;
  std::vector<uint8_t> mask((size_t)mw * mh);
  for (int32_t y = 0; y < mh; ++y)
    for (int32_t x = 0; x < mw; ++x)
      mask[(size_t)y * mw + x] = (x * 37 + y * 11) % 7 == 0 ? 0 : (uint8_t)((x * 29 + y * 53) % 256);
  // The plane a selection works on: the picture's pixels, or the current layer's pixels and
  // transparency.
  auto planes = [this]() -> std::vector<std::pair<unsigned char*, size_t>> {
    vdatadef* p = document->Picture();
    if (p->layerPixels && p->layerPixels != p->pixels)
      return {{p->layerPixels, (size_t)p->layerRowBytes * p->layerHeight},
              {p->layerAlpha, (size_t)p->layerAlphaRowBytes * p->layerHeight}};
    return {{p->pixels, (size_t)p->pixelBytes}};
  };
  auto read = [&] {
    std::vector<unsigned char> v;
    for (const auto& [data, size] : planes()) v.insert(v.end(), data, data + size);
    return v;
  };
  auto write = [&](const std::vector<unsigned char>& v) {
    size_t at = 0;
    for (const auto& [data, size] : planes()) std::memcpy(data, v.data() + at, size), at += size;
  };
  struct Plane {
    const char* name;
    std::function<void()> open;
  };
  const Plane cases[] = {
      {"full colour", [&] { Open(W, H, colour); }},
      {"grey levels", [&] { Open(W, H, colour, true); }},
      {"one bit a pixel", [&] { OpenBits(W, H, [](int32_t x, int32_t y) { return (x * 3 + y) % 5 < 2; }); }},
      {"a layer with transparency",
       [&] {
         Open(W, H, colour);
         VDefLayer* layer = AddColourLayer(document->Picture(), 4, 3, 30, 20, 0x3366CC);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < 20; ++y)
           for (int32_t x = 0; x < 30; ++x)
             layer->picture.mask[(size_t)y * layer->picture.maskRowBytes + x] = (uint8_t)(90 + x * 5);
         PumpMessages();
         ASSERT_NE(document->Picture()->pixels, document->Picture()->layerPixels);
       }},
  };
  for (const Plane& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    if (HasFatalFailure()) return;
    const std::vector<unsigned char> was = read();
    for (const bool binarise : {false, true}) {
      ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), binarise, UINT32_MAX));
      const std::vector<unsigned char> one = read();
      EXPECT_NE(was, one) << "cleared";
      for (const uint32_t bytes : {1u, 300u, 1000u, kCutBandBytes}) {
        write(was);
        ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), binarise, bytes));
        EXPECT_EQ(one, read()) << "bands of " << bytes << " bytes, binarise " << binarise;
      }
      write(was);
    }
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
  // The one band itself, on full colour: the background colour mixed in by the mask's grades.
  Open(W, H, colour);
  vdatadef* p = document->Picture();
  ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), false, UINT32_MAX));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t m = y <= rect.bottom ? mask[(size_t)(y - rect.top) * mw + (x - rect.left)] : 0;
      for (int32_t k = 0; k < 3; ++k) {
        const uint32_t v = colour(x, y) >> (8 * k) & 0xFF, bg = p->background >> (8 * k) & 0xFF;
        ASSERT_EQ((bg * m + v * (255 - m) + 127) / 255, Pixel(x, y) >> (8 * k) & 0xFF) << x << "," << y;
      }
    }
  rtxtest::SharedApplication::CloseMadeDocuments();
  PumpMessages();

  // Through the tool, on a picture whose selection takes several bands.
  constexpr int32_t BW = 240, BH = 160;
  Open(BW, BH, colour);
  p = document->Picture();
  const std::vector<unsigned char> original = read();
  Choose(kRectSelectTool);
  ASSERT_TRUE(SelectRegion(PolygonRegion({{2, 2}, {237, 10}, {200, 157}, {5, 150}}), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  ASSERT_TRUE(SelectionSoftEdged());
  const SelectionRegion region = CurrentSelection();
  ASSERT_GT(PlaneRowBytes(region.Width(), 24) * (uint32_t)region.Height(), kCutBandBytes) << "more than one band";
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  ASSERT_FALSE(SelectionExists());
  const std::vector<unsigned char> deleted = read();
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(original, read()) << "one undo step";
  ASSERT_TRUE(ClearUnderFloatMask(region.rect, region.mask.data(), false, UINT32_MAX));
  EXPECT_EQ(deleted, read()) << "the cut in bands is the cut in one band";
  write(original);
  // Moved and put down, then taken back; moved and taken back with Esc.
  ASSERT_TRUE(SelectRegion(PolygonRegion({{2, 2}, {237, 10}, {200, 157}, {5, 150}}), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  Drag({{120, 80}, {150, 100}, {160, 110}});
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(p->background & 0xFFFFFF, Pixel(20, 20)) << "cut out";
  Enter();
  ASSERT_FALSE(SelectionExists());
  EXPECT_NE(original, read());
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(original, read()) << "undo after a move";
  Drag({{10, 10}, {100, 60}});
  Drag({{50, 30}, {90, 70}});
  ASSERT_TRUE(SelectionLifted());
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_EQ(original, read()) << "Esc";
  // "編集禁止": the selection floats as a copy; put down, nothing is left.
  p->flags |= kPictReadOnly;
  Drag({{10, 10}, {19, 19}});
  Drag({{12, 12}, {42, 12}});
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(colour(10, 10), Pixel(10, 10)) << "the source stays";
  EXPECT_EQ(colour(10, 10), Pixel(40, 10)) << "the copy floats";
  Enter();
  EXPECT_EQ(original, read()) << "nothing put down";
  p->flags &= ~kPictReadOnly;
  rtxtest::SharedApplication::CloseMadeDocuments();
  PumpMessages();

  // On a layer: a soft edge grades the layer's colour to the background colour and its
  // transparency to nothing; a mask of the same grades that is no soft edge clears wholly.
  Open(W, H, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 30, 20, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  for (int32_t y = 0; y < 20; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes, 200, 30);
  PumpMessages();
  auto layerAt = [this](int32_t x, int32_t y) -> uint32_t {
    const VDefLayer* l = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - l->record.x, ly = y - l->record.y;
    if (lx < 0 || ly < 0 || lx >= l->record.width || ly >= l->record.height) return 0;
    const Colorpctldef& c = l->picture;
    const unsigned char* q = c.pixels + (size_t)ly * c.rowBytes + 3 * lx;
    return (uint32_t)c.mask[(size_t)ly * c.maskRowBytes + lx] << 24 | (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  const uint32_t bg = document->Picture()->background & 0xFFFFFF;
  ASSERT_EQ(0xFFFFFFu, bg);
  Choose(kRectSelectTool);
  ASSERT_TRUE(SelectRegion(RectRegion(10, 10, 19, 19), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  ASSERT_EQ(153, CurrentSelection().mask[(size_t)(15 - 8) * 14 + 0]) << "the edge at (8, 15)";
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  EXPECT_EQ((uint32_t)(200 * 102 + 127) / 255 << 24 | 0xFF9999u, layerAt(8, 15)) << "graded";
  EXPECT_EQ(0u, layerAt(12, 15) >> 24) << "inside, nothing";
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(7, 15)) << "outside";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(8, 15));
  SelectionRegion graded = RectRegion(8, 8, 21, 21);
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 14; ++x)
      if (x < 2 || y < 2 || x > 11 || y > 11) graded.mask[(size_t)y * 14 + x] = 153;
  ASSERT_TRUE(SelectRegion(graded, kRegionNew));
  ASSERT_FALSE(SelectionSoftEdged());
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  EXPECT_EQ(0u, layerAt(8, 15) >> 24) << "a hard edge";
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(7, 15));
}

// The bucket on every plane: in mask editing it fills the mask's area of one level with the
// mask drawing level, in transparency editing the layer's transparency within the layer; on
// a layer's transparent area it is refused while that area is protected, and otherwise
// makes the area opaque before it paints (at half opacity the area is then wholly opaque).
// Each fill is one undo step; the picture's pixels stay as they were in plane editing.
TEST_F(LayeredPicture, TheBucketFillsTheMaskTheTransparencyAndALayersTransparentArea) {
  constexpr int32_t W = 30, H = 20;
  constexpr int32_t kLevel = 90;
  const auto white = [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; };
  // The current layer's transparency at a document point, -1 outside the layer.
  const auto layerAlpha = [this](int32_t x, int32_t y) -> int32_t {
    const VDefLayer* layer = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - layer->record.x, ly = y - layer->record.y;
    if (lx < 0 || ly < 0 || lx >= layer->record.width || ly >= layer->record.height) return -1;
    return layer->picture.mask[(size_t)ly * layer->picture.maskRowBytes + lx];
  };
  const auto maskLevel = [this](int32_t x, int32_t y) -> int32_t {
    const vdatadef* p = document->Picture();
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return (p->flags & kPictMask8) ? row[x] : GetBit(row, x);
  };
  // A layer at (4, 4), 12 x 8, opaque, with a transparent block at its columns 0-5.
  const auto holedLayer = [&] {
    Open(W, H, white);
    VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 12, 8, 0xFF0000);
    ASSERT_NE(nullptr, layer);
    for (int32_t y = 0; y < 8; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes, 0, 6);
    PumpMessages();
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    POINT click;
    std::function<int32_t(int32_t, int32_t)> read;
    std::vector<std::pair<POINT, int32_t>> expected;  // values read after the fill
    uint8_t opacity = 0x80;                             // the bucket's: full
  };
  const Case cases[] = {
      {"the mask plane, edited",
       [&] {
         Open(W, H, Gradient);
         ASSERT_NE(nullptr, document->Masks()->NewFromFile(nullptr));
         vdatadef* p = document->Picture();
         ASSERT_TRUE(p->flags & kPictMask8);
         // Level 0 left of column 10, 200 from there on.
         for (int32_t y = 0; y < H; ++y) std::memset(p->mask + (size_t)y * p->maskRowBytes + 10, 200, W - 10);
         Menu(CM_RTX_MASK_DIRECT_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictMaskEdit);
       },
       {3, 3},
       maskLevel,
       {{{0, 0}, kLevel}, {{9, 19}, kLevel}, {{10, 0}, 200}, {{29, 19}, 200}}},
      {"the layer's transparency, edited: a click outside the layer fills nothing",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictAlphaEdit);
       },
       {20, 15},
       layerAlpha,
       {{{4, 4}, 0}, {{15, 11}, 255}}},
      {"the layer's transparency, edited",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
       },
       {5, 5},
       layerAlpha,
       {{{4, 4}, kLevel}, {{9, 11}, kLevel}, {{10, 4}, 255}, {{15, 11}, 255}, {{3, 3}, -1}}},
      {"a layer's transparent area, protected: refused",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_PROTECT);
         ASSERT_TRUE(document->Picture()->flags & kPictProtectTransparent);
       },
       {5, 5},
       layerAlpha,
       {{{4, 4}, 0}, {{9, 11}, 0}, {{10, 4}, 255}}},
      {"a layer's transparent area: made opaque, then painted",
       holedLayer,
       {5, 5},
       layerAlpha,
       {{{4, 4}, 255}, {{9, 11}, 255}, {{10, 4}, 255}},
       50},
  };
  PlaneBasicLevel.Set(kLevel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillToolOpacity.Set(c.opacity);
    c.setUp();
    if (HasFatalFailure()) return;
    PumpMessages();
    const uint32_t paint = 0x0000FF;
    std::memcpy(document->Picture()->drawColours + 8, &paint, 4);
    auto values = [&] {
      std::vector<int32_t> v;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) v.push_back(c.read(x, y));
      return v;
    };
    const std::vector<int32_t> before = values();
    const std::vector<unsigned char> pixels(document->Picture()->pixels,
                                            document->Picture()->pixels + document->Picture()->pixelBytes);
    const uint32_t steps = UndoStepsMade();
    Choose(kPaintBucketTool);
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, c.click.x, c.click.y);
    for (const auto& e : c.expected) EXPECT_EQ(e.second, c.read(e.first.x, e.first.y)) << e.first.x << "," << e.first.y;
    const std::vector<int32_t> after = values();
    if (after == before) {
      EXPECT_EQ(steps, UndoStepsMade()) << "nothing filled, no undo step";
    } else {
      EXPECT_EQ(steps + 1, UndoStepsMade());
      Menu(CM_RTX_UNDO);
      EXPECT_EQ(before, values()) << "one undo step";
      Menu(CM_RTX_REDO);
      EXPECT_EQ(after, values());
    }
    if (document->Picture()->flags & (kPictMaskEdit | kPictAlphaEdit)) {
      const vdatadef* p = document->Picture();
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), p->pixels)) << "the pixels kept";
    }
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// The layer palette's "拡大/回転/変形(&R)" (37): the current layer floats whole with the
// handles to scale it; a handle's drag scales it, Enter puts it down trimmed to what is not
// wholly transparent, as one undo step, and the tool used before comes back. The
// background takes no such command.
TEST_F(LayeredPicture, TheCurrentLayerFloatsToBeScaled) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer* layer = AddColourLayer(p, 4, 4, 8, 6, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  for (int32_t y = 0; y < 6; ++y) layer->picture.mask[(size_t)y * layer->picture.maskRowBytes] = 0;
  PumpMessages();
  // What the picture shows (its layers composed).
  auto shown = [p](int32_t x, int32_t y) {
    const unsigned char* q = p->composite + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  Choose(kBrushTool);
  ASSERT_EQ(kBrushTool, ToolEvents.toolId);
  // The layer floats at once; the selection tool takes it into scaling (the deferred 38)
  // once the view has painted it.
  view->RunToolCommand(CM_RTX_LAYER_TRANSFORM);
  ASSERT_TRUE(SelectionLifted()) << "the layer floats";
  EXPECT_EQ(nullptr, CurrentTool());
  PumpMessages();
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kScaleMode, SelectionTransformMode()) << "with the handles to scale it";
  EXPECT_EQ(1, LayerLifted);
  const uint32_t steps = UndoStepsMade();
  // The bottom-right corner (12, 10) dragged to (20, 16): twice as large, by the nearest
  // pixels ("しない"), so that the transparent column stays wholly transparent.
  ResampleQuality.Set(0);
  Drag({{12, 10}, {16, 13}, {19, 15}});
  Enter();
  PumpMessages();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0, LayerLifted);
  layer = LayerListOf(p)->Current();
  EXPECT_EQ(6, layer->record.x) << "trimmed: the transparent columns went";
  EXPECT_EQ(4, layer->record.y);
  EXPECT_EQ(14, layer->record.width);
  EXPECT_EQ(12, layer->record.height);
  EXPECT_EQ(255, layer->picture.mask[0]);
  EXPECT_EQ(0xFF0000u, shown(19, 15)) << "the picture shows it";
  EXPECT_EQ(steps + 1, UndoStepsMade()) << "one undo step";
  EXPECT_EQ(kBrushTool, ToolEvents.toolId) << "the brush comes back";
  EXPECT_EQ(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  Menu(CM_RTX_UNDO);
  layer = LayerListOf(p)->Current();
  EXPECT_EQ(4, layer->record.x);
  EXPECT_EQ(8, layer->record.width);
  EXPECT_EQ(6, layer->record.height);
  EXPECT_EQ(0xFFFFFFu, shown(19, 15));
  Menu(CM_RTX_REDO);
  EXPECT_EQ(14, LayerListOf(p)->Current()->record.width);

  // Esc takes it back as it was; the background floats nothing.
  Choose(CM_RTX_LAYER_TRANSFORM);
  ASSERT_TRUE(SelectionLifted());
  Drag({{19, 15}, {25, 20}});
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(14, LayerListOf(p)->Current()->record.width);
  EXPECT_EQ(0xFF0000u, shown(19, 15));
  VDefLayerList* list = LayerListOf(p);
  list->SetCurrent(list->Background());
  Choose(CM_RTX_LAYER_TRANSFORM);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0, LayerLifted);
}

// Under the limited drag display ("一部分のみ") a dragged layer shows only in the drag window
// about the pointer; elsewhere the picture shows without it until the drop, which puts all
// of it down as one undo step.
TEST_F(LayeredPicture, UnderTheLimitedDragDisplayOnlyTheDragWindowShowsTheLayer) {
  Open(60, 40, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer* layer = AddColourLayer(p, 5, 5, 40, 30, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  // At 800 % the drag window is 19 dots across; the document window shows all the picture.
  VDefWind* window = GetActiveDocumentWindow();
  MoveWindow(window->HWindow, 0, 0, 640, 480, TRUE);
  ASSERT_TRUE(window->GetImagePane()->SetZoom(128));
  window->GetImagePane()->ScrollTo(0, 0, true);
  PumpMessages();
  auto shown = [p](int32_t x, int32_t y) {
    const unsigned char* q = p->composite + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  SelectionMoveMode.Set(4);
  Choose(kLayerMoveTool);
  const uint32_t steps = UndoStepsMade();
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(12, 10));
  PumpMessages();
  EXPECT_EQ(7, LayerPlace(layer).x);
  const int32_t oldScale = gViewScale;
  gViewScale = view->GetZoom();
  EdRect w;
  ASSERT_TRUE(DragWindow(EdRect{7, 46, 5, 34}, 12, 10, &w));
  gViewScale = oldScale;
  ASSERT_FALSE(PointInRect(40, 30, &w)) << "the window leaves part of the layer out";
  EXPECT_EQ(0xFF0000u, shown(12, 10)) << "the layer in the window";
  EXPECT_EQ(0xFF0000u, shown(w.right, w.bottom));
  EXPECT_EQ(0xFFFFFFu, shown(40, 30)) << "outside it the picture without the layer";
  EXPECT_EQ(0xFFFFFFu, shown(5, 5));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(12, 10));
  PumpMessages();
  for (const POINT& q : {POINT{12, 10}, POINT{40, 30}, POINT{46, 34}}) EXPECT_EQ(0xFF0000u, shown(q.x, q.y)) << q.x << "," << q.y;
  EXPECT_EQ(0xFFFFFFu, shown(6, 10)) << "the place it left";
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(steps + 1, UndoStepsMade()) << "one undo step";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(5, LayerPlace(layer).x);
  EXPECT_EQ(0xFF0000u, shown(5, 5));
}

// With the background current the pointer picks the topmost layer under it, never the
// background; Ctrl keeps the topmost layer fixed; a press where no layer lies drags the
// background's pixels (the background colour fills what they leave); Shift drags the mask
// plane, but not on a picture without one.
TEST_F(LayeredPicture, TheLayerMoveToolPicksLayersAndDragsTheBackgroundAndTheMask) {
  Open(20, 10, Gradient);
  vdatadef* p = document->Picture();
  VDefLayer* a = AddColourLayer(p, 2, 2, 6, 4, 0xFF0000);
  VDefLayer* b = AddColourLayer(p, 4, 3, 6, 4, 0x00FF00);
  ASSERT_TRUE(a && b);
  VDefLayerList* list = LayerListOf(p);
  list->SetCurrent(list->Background());
  PumpMessages();
  Choose(kLayerMoveTool);
  auto* tool = dynamic_cast<LayerMove*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  auto hover = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(x, y));
    PumpMessages();
    return tool->Highlight();
  };
  EXPECT_EQ(0, hover(15, 8)) << "no layer: the background, outlined as the picture";
  EXPECT_FALSE(tool->WantsContextMenu()) << "the background is never placed";
  EXPECT_EQ(1, hover(2, 2));
  EXPECT_EQ(2, hover(5, 4)) << "the topmost layer";
  tool->OnModifierKeys(kToolModCtrl);
  EXPECT_EQ(2, hover(3, 2)) << "Ctrl keeps the topmost layer from where Ctrl went down";
  tool->OnModifierKeys(0);
  EXPECT_EQ(1, hover(3, 2));
  tool->OnModifierKeys(kToolModShift);
  EXPECT_FALSE(tool->MaskMode()) << "no mask plane";
  tool->OnModifierKeys(0);

  const uint32_t background = p->background & 0xFFFFFF;
  Drag({{15, 8}, {17, 8}, {18, 9}});
  EXPECT_EQ(Gradient(0, 0), Pixel(3, 1)) << "the background's pixels moved by (3, 1)";
  EXPECT_EQ(Gradient(10, 5), Pixel(13, 6));
  EXPECT_EQ(background, Pixel(0, 0));
  EXPECT_EQ(background, Pixel(2, 9));
  EXPECT_EQ(2, LayerPlace(a).x) << "the layers stay";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(Gradient(0, 0), Pixel(0, 0));
  EXPECT_EQ(Gradient(3, 1), Pixel(3, 1));

  // The mask plane: Shift outlines the whole picture and the drag shifts the mask.
  ASSERT_TRUE(EnsureMaskPlane(document));
  ASSERT_NE(nullptr, p->mask);
  const bool bytes = (p->flags & kPictMask8) != 0;
  auto maskAt = [&](int32_t x, int32_t y) {
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return bytes ? row[x] != 0 : GetBit(row, x) != 0;
  };
  if (bytes) p->mask[0] = 255;
  else PutBit(p->mask, 0, 1);
  hover(1, 1);
  tool->OnModifierKeys(kToolModShift);
  EXPECT_TRUE(tool->MaskMode());
  EXPECT_EQ(0, tool->Highlight());
  Drag({{1, 1}, {3, 2}});
  EXPECT_FALSE(maskAt(0, 0));
  EXPECT_TRUE(maskAt(2, 1)) << "the mask moved by (2, 1)";
  EXPECT_EQ(Gradient(0, 0), Pixel(0, 0)) << "the pixels stay";
  EXPECT_FALSE(tool->MaskMode()) << "one drag";
  Menu(CM_RTX_UNDO);
  EXPECT_TRUE(maskAt(0, 0));
  EXPECT_FALSE(maskAt(2, 1));
}

// A layer dragged out of its window and released over another document's view comes in
// there as a new layer where it was dropped; the layer it came from stays where it was. A
// picture of another kind (an indexed one) takes nothing.
TEST_F(LayeredPicture, ALayerDroppedOnAnotherDocumentComesInAsANewLayer) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  VDefLayer* a = AddColourLayer(first->Picture(), 4, 4, 6, 5, 0xFF0000);
  ASSERT_NE(nullptr, a);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  VDefEditData* second = document;
  VDefView* secondView = view;
  ASSERT_NE(first, second);
  VDefLayerList* secondList = LayerListOf(second->Picture());
  ASSERT_NE(nullptr, secondList);
  ASSERT_EQ(1, secondList->Count());

  // Back to the first window, then the drag.
  SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)firstView->GetDocWindow()->HWindow, 0);
  PumpMessages();
  document = first;
  view = firstView;
  gUnderPointer = firstView->HWindow;
  Choose(kLayerMoveTool);
  ASSERT_NE(nullptr, dynamic_cast<LayerMove*>(CurrentTool()));
  DragAcross(firstView, secondView, {5, 5}, {8, 7}, {12, 10});
  ASSERT_EQ(2, secondList->Count()) << "a new layer in the other document";
  VDefLayer* dropped = secondList->At(1);
  EXPECT_EQ(11, dropped->record.x) << "where it was dropped, by the point it was held at";
  EXPECT_EQ(9, dropped->record.y);
  EXPECT_EQ(6, dropped->record.width);
  EXPECT_EQ(4, LayerPlace(a).x) << "the layer it came from stays";
  EXPECT_EQ(4, LayerPlace(a).y);
  gUnderPointer = nullptr;
}

// A selection dragged out of its picture's view and released over another picture's view
// floats there where the pointer carried it, in that picture's kind (here grey levels); the
// picture it left is as before. Put down, it is one undo step of the other picture.
TEST_F(LayeredPicture, ASelectionDraggedIntoAnotherPicturesViewFloatsThere) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  const std::vector<unsigned char> before(first->Picture()->pixels,
                                          first->Picture()->pixels + first->Picture()->pixelBytes);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFF; }, true);
  VDefEditData* second = document;
  VDefView* secondView = view;
  ASSERT_NE(first, second);
  auto grey = [&](int32_t x, int32_t y) { return second->Picture()->pixels[(size_t)y * second->Picture()->rowBytes + x]; };

  SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)firstView->GetDocWindow()->HWindow, 0);
  PumpMessages();
  document = first;
  view = firstView;
  gUnderPointer = firstView->HWindow;
  Choose(kRectSelectTool);
  Drag({{2, 2}, {9, 7}});
  ASSERT_TRUE(SelectionExists());
  DragAcross(firstView, secondView, {5, 5}, {8, 7}, {12, 10});
  document = second;
  view = secondView;
  ASSERT_EQ(second->Picture(), gCurrentPicture);
  EXPECT_EQ(before, std::vector<unsigned char>(first->Picture()->pixels, first->Picture()->pixels + first->Picture()->pixelBytes))
      << "the picture it left is as it was";
  ASSERT_TRUE(SelectionLifted()) << "floating in the other picture";
  EXPECT_EQ(9, CurrentSelection().rect.left) << "held at (5, 5), dropped at (12, 10)";
  EXPECT_EQ(7, CurrentSelection().rect.top);
  EXPECT_EQ(16, CurrentSelection().rect.right);
  auto level = [](uint32_t c) { return (uint8_t)((299 * (c >> 16) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF) + 5) / 1000); };
  EXPECT_EQ(level(Gradient(2, 2)), grey(9, 7)) << "as grey levels";
  EXPECT_EQ(level(Gradient(9, 7)), grey(16, 12));
  EXPECT_EQ(0xFF, grey(8, 7));
  Enter();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(level(Gradient(5, 5)), grey(12, 10));
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFF, grey(12, 10)) << "one undo step of the other picture";
  EXPECT_EQ(0xFF, grey(9, 7));
  gUnderPointer = nullptr;
}

// The Mask menu takes the selection into the mask: a block not yet moved serves and goes,
// and the status bar's key hints go back to what the keys do before a selection; a moved
// block floats on with its hints.
TEST_F(LayeredPicture, TheMaskMenuTakesTheSelectionAndTheKeyHintsFollow) {
  ASSERT_NE(nullptr, StatusWindow::Main());
  const auto hints = KeyHints;
  const std::string selected = "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除", chosen = "SHIFT:|CTRL :同始点";
  Open(30, 20, Gradient);
  const auto masked = [&](int32_t x, int32_t y) {
    const vdatadef* p = document->Picture();
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return (p->flags & kPictMask8) ? row[x] != 0 : GetBit(row, x) != 0;
  };
  Choose(kRectSelectTool);
  EXPECT_EQ(chosen, hints());
  struct Case {
    UINT command;
    POINT from, to;
    bool moved;
    POINT in, out;  // a point the command masks or frees, and one it leaves as it was
    bool maskedIn, maskedOut;
  } cases[] = {
      {CM_RTX_MASK_ADD_SELECTION, {2, 2}, {9, 7}, false, {5, 5}, {12, 5}, true, false},
      {CM_RTX_MASK_REMOVE_SELECTION, {4, 4}, {6, 6}, false, {5, 5}, {8, 7}, false, true},
      {CM_RTX_MASK_OUTSIDE_SELECTION, {0, 0}, {14, 9}, false, {20, 15}, {12, 5}, true, false},
      {CM_RTX_MASK_REMOVE_SELECTION, {16, 12}, {19, 15}, true, {21, 15}, {17, 12}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Drag({c.from, c.to});
    ASSERT_TRUE(SelectionExists());
    if (c.moved) Drag({{c.from.x + 1, c.from.y + 1}, {c.from.x + 3, c.from.y + 1}});
    EXPECT_EQ(selected, hints());
    Menu(c.command);
    ASSERT_NE(nullptr, document->Picture()->mask);
    EXPECT_EQ(c.maskedIn, masked(c.in.x, c.in.y));
    EXPECT_EQ(c.maskedOut, masked(c.out.x, c.out.y));
    EXPECT_EQ(c.moved, SelectionExists());
    EXPECT_EQ(c.moved ? selected : chosen, hints());
  }
  Enter();
  EXPECT_EQ(chosen, hints());
}

// "別ウインドウ編集" (the selection panel's 26): the selection, as it floats now, opens as a
// picture of its own with the picture's resolution and background colour, under a clip
// document's title; the picture it came from is as before. A lasso's left-out corner comes
// as the new picture's mask, shown and in effect; a whole rectangle brings no mask.
TEST_F(LayeredPicture, TheSelectionOpensInAWindowOfItsOwn) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  first->Picture()->background = 0x123456;
  first->Picture()->xDpi = 150;
  const std::vector<unsigned char> before(first->Picture()->pixels,
                                          first->Picture()->pixels + first->Picture()->pixelBytes);
  struct Case {
    int32_t tool;
    std::vector<POINT> outline;
    bool masked;
  } cases[] = {
      {kRectSelectTool, {{2, 2}, {20, 14}}, false},
      {kFreeSelectTool, {{2, 2}, {20, 2}, {2, 14}, {2, 3}}, true},
  };
  for (const Case& c : cases) {
    gUnderPointer = nullptr;  // no click goes to the activation
    SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE,
                 (WPARAM)firstView->GetDocWindow()->HWindow, 0);
    PumpMessages();
    document = first;
    view = firstView;
    gUnderPointer = view->HWindow;
    ASSERT_EQ(first->Picture(), gCurrentPicture);
    Choose(c.tool);
    Drag(c.outline);
    ASSERT_TRUE(SelectionExists()) << c.masked;
    EXPECT_EQ(c.masked, SelectionMasked());
    Drag({{3, 3}, {6, 5}, {8, 7}});  // lifted and moved by (5, 4)
    ASSERT_TRUE(SelectionLifted());
    Choose(CM_RTX_EDIT_IN_WINDOW);
    EXPECT_FALSE(SelectionExists()) << "taken back";
    EXPECT_EQ(before, std::vector<unsigned char>(first->Picture()->pixels,
                                                 first->Picture()->pixels + first->Picture()->pixelBytes))
        << "the picture is as it was";
    VDefWind* window = GetActiveDocumentWindow();
    ASSERT_NE(nullptr, window);
    auto* made = dynamic_cast<VDefEditData*>(window->GetDocument());
    ASSERT_NE(nullptr, made);
    ASSERT_NE(first, made);
    document = made;
    const vdatadef* p = made->Picture();
    ASSERT_EQ(19, p->width);
    ASSERT_EQ(13, p->height);
    EXPECT_EQ(24u, p->bits);
    EXPECT_EQ(150, p->xDpi);
    EXPECT_EQ(0x123456u, p->background);
    EXPECT_TRUE(p->flags & kPictClipDocument);
    char title[MAX_PATH] = "";
    made->GetTitle(title);
    EXPECT_NE(std::string::npos, std::string(title).find(" (ｸﾘｯﾌﾟ)")) << title;
    EXPECT_EQ(Gradient(2, 2), Pixel(0, 0));
    EXPECT_EQ(Gradient(10, 5), Pixel(8, 3));
    if (c.masked) {
      ASSERT_TRUE(p->flags & kPictHasMask);
      EXPECT_EQ(0, p->mask[(size_t)3 * p->maskRowBytes + 1]) << "selected: open to changes";
      EXPECT_EQ(255, p->mask[(size_t)12 * p->maskRowBytes + 18]) << "left out: protected";
      EXPECT_TRUE(p->flags & kPictMaskShown);
      EXPECT_TRUE(p->flags & kPictSelectionActive) << "the mask in effect";
    } else {
      EXPECT_FALSE(p->flags & kPictHasMask);
    }
    made->Picture()->flags &= ~kPictClipDocument;  // closed without the clipboard question
    gUnderPointer = nullptr;
    SendMessageA(window->HWindow, WM_CLOSE, 0, 0);
    PumpMessages();
  }
}

// Between pictures of different kinds the dropped layer takes the target's kind: a red
// layer comes into a grey picture as its grey level, and that grey layer back into a full
// colour picture as grey; the transparency comes with it.
TEST_F(LayeredPicture, ALayerDroppedOnAPictureOfTheOtherKindTakesItsKind) {
  struct Window {
    VDefEditData* document;
    VDefView* view;
  };
  auto opened = [&] { return Window{document, view}; };
  auto activate = [&](const Window& w) {
    SendMessageA(GetParent(w.view->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)w.view->GetDocWindow()->HWindow, 0);
    PumpMessages();
    document = w.document;
    view = w.view;
    gUnderPointer = w.view->HWindow;
  };
  // Drags the layer held at (5, 5) of from to (12, 10) of to; the new layer of to.
  auto dropAcross = [&](const Window& from, const Window& to) -> VDefLayer* {
    activate(from);
    Choose(kLayerMoveTool);
    DragAcross(from.view, to.view, {5, 5}, {8, 7}, {12, 10});
    VDefLayerList* list = LayerListOf(to.document->Picture());
    return list && list->Count() == 2 ? list->At(1) : nullptr;
  };
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  const Window colour = opened();
  VDefLayer* red = AddColourLayer(colour.document->Picture(), 4, 4, 6, 5, 0xFF0000);
  ASSERT_NE(nullptr, red);
  red->picture.mask[0] = 100;  // one pixel partly transparent
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFF; }, true);
  const Window grey = opened();
  ASSERT_EQ(8, grey.document->Picture()->bits);
  ASSERT_TRUE(grey.document->Picture()->flags & kPictGrey);

  VDefLayer* intoGrey = dropAcross(colour, grey);
  ASSERT_NE(nullptr, intoGrey) << "the grey picture takes the full-colour layer";
  EXPECT_EQ(8, intoGrey->picture.bits);
  EXPECT_EQ(11, intoGrey->record.x);
  const uint8_t level = intoGrey->picture.pixels[0];
  EXPECT_NEAR(76, level, 1) << "red's grey level";
  EXPECT_EQ(100, intoGrey->picture.mask[0]) << "the transparency comes along";
  EXPECT_EQ(255, intoGrey->picture.mask[1]);

  // And the grey layer into a second full-colour picture.
  VDefLayerList* greyList = LayerListOf(grey.document->Picture());
  greyList->SetCurrent(intoGrey);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0x000000; });
  const Window colour2 = opened();
  // Hold the grey layer where it lies now (11, 9): the drop moves by the grab.
  activate(grey);
  Choose(kLayerMoveTool);
  SendMessageA(grey.view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(12, 10));
  SendMessageA(grey.view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(13, 11));
  gUnderPointer = colour2.view->HWindow;
  view = colour2.view;
  const LPARAM there = At(12, 10);
  view = grey.view;
  POINT inGrey{(SHORT)LOWORD(there), (SHORT)HIWORD(there)};
  MapWindowPoints(colour2.view->HWindow, grey.view->HWindow, &inGrey, 1);
  SendMessageA(grey.view->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(inGrey.x, inGrey.y));
  PumpMessages();
  VDefLayerList* list2 = LayerListOf(colour2.document->Picture());
  ASSERT_EQ(2, list2->Count()) << "the full-colour picture takes the grey layer";
  VDefLayer* intoColour = list2->At(1);
  EXPECT_EQ(24, intoColour->picture.bits);
  const unsigned char* q = intoColour->picture.pixels;
  EXPECT_EQ(level, q[0]);
  EXPECT_EQ(level, q[1]);
  EXPECT_EQ(level, q[2]);
  EXPECT_EQ(100, intoColour->picture.mask[0]);
  gUnderPointer = nullptr;
}

// The stamp (0): it takes the selection's pixels and leaves the selection as it was; a drag
// presses them centred on the pointer at every move when the least distance is off, only
// at moves that far apart when it is on; the drag is one undo step. Without a selection and
// without a stamp part it is a blank 16 x 16 square.
TEST_F(LayeredPicture, TheStampPressesTheSelectionAlongADrag) {
  auto red = [](int32_t x, int32_t y) -> uint32_t { return x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 0xFF0000u : 0xFFFFFFu; };
  Open(30, 20, red);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {3, 3}, {5, 5}});
  ASSERT_TRUE(SelectionExists());
  const EdRect selected = CurrentSelection().rect;
  const int32_t sw = selected.right - selected.left + 1, sh = selected.bottom - selected.top + 1;
  StampInterval.Set((int32_t)(0x80000000u | 20));
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  EXPECT_TRUE(SelectionExists()) << "the selection stays";
  EXPECT_EQ((uint32_t)sw, stamp->Stamp().width);
  EXPECT_EQ((uint32_t)sh, stamp->Stamp().height);

  Drag({{12, 10}, {20, 10}});
  const uint32_t inside = Pixel(selected.left, selected.top);
  EXPECT_EQ(inside, Pixel(12 - sw / 2, 10 - sh / 2)) << "pressed at the press";
  EXPECT_EQ(inside, Pixel(20 - sw / 2, 10 - sh / 2)) << "and at the move";
  EXPECT_EQ(0xFFFFFFu, Pixel(16, 10)) << "nothing between";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFFFFFFu, Pixel(12 - sw / 2, 10 - sh / 2)) << "the drag is one undo step";
  EXPECT_EQ(0xFFFFFFu, Pixel(20 - sw / 2, 10 - sh / 2));

  StampInterval.Set(20);
  Drag({{12, 10}, {16, 10}, {20, 10}, {24, 12}});
  EXPECT_EQ(inside, Pixel(12 - sw / 2, 10 - sh / 2));
  EXPECT_EQ(0xFFFFFFu, Pixel(20 - sw / 2, 10 - sh / 2)) << "closer than the least distance";
  EXPECT_EQ(0xFFFFFFu, Pixel(24 - sw / 2, 12 - sh / 2));

  Choose(kLineTool);
  EXPECT_FALSE(SelectionExists()) << "another tool puts the selection down";
  Choose(kStampTool);
  stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  EXPECT_EQ(16u, stamp->Stamp().width) << "no selection and no stamp part: a blank square";
  EXPECT_EQ(16u, stamp->Stamp().height);
}

// Makes an own parts library at path with one 4 x 4 part of each colour (0xRRGGBB), named
// by names, recorded as numbers 0, 1, ...
void MakeColourLibrary(const std::string& path, const std::vector<std::pair<const char*, uint32_t>>& parts) {
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "stamps", 0));
  LibraryAccess* lib = OpenPartsLibrary(path.c_str(), 1);
  ASSERT_NE(nullptr, lib);
  for (const auto& part : parts) {
    std::vector<uint8_t> bytes(48);
    for (size_t i = 0; i < 16; ++i) {
      bytes[i * 3] = (uint8_t)part.second;
      bytes[i * 3 + 1] = (uint8_t)(part.second >> 8);
      bytes[i * 3 + 2] = (uint8_t)(part.second >> 16);
    }
    Colorpctldef image{};
    image.bits = 24;
    image.width = 4;
    image.height = 4;
    image.rowBytes = 12;
    image.planeSize = 48;
    image.pixels = bytes.data();
    int n = -1;
    EXPECT_TRUE(lib->AddImage(part.first, &image, lib->palette, &n));
  }
  delete lib;
}

// The stamp roller (-): the parts of the set press one after the other, back to the first
// after the last, a part whose name no longer matches the library left out; the distance is
// a quarter of both parts' sides, in percent of the roller interval. The set's parameters
// are the settings while the roller is chosen; changed ones go back into the set ("Parm"),
// and the settings in force before come back.
TEST_F(LayeredPicture, TheStampRollerPressesItsPartsInTurn) {
  Open(48, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("ROLLER.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("StampRoller", "File000", path.c_str());
  WriteIniString("StampRoller", "Set000", "3,花");
  WriteIniString("StampRoller", "Parts000", "0,赤,1,別名,2,青,");
  WriteIniString("StampRoller", "Parm000", "200,-2147483548,-2147483598");
  StampRollerInterval.Set(150);
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  ASSERT_EQ(2, roller->Count()) << "the renamed part is left out";
  EXPECT_EQ(nullptr, roller->GetStamp(2));
  EXPECT_EQ(200, StampRollerInterval.Get()) << "the set's interval";
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  EXPECT_STREQ("花", name) << "the first set becomes the current one";

  // 200 %: (4 + 4) / 4 + (4 + 4) / 4 = 4 pixels, doubled.
  std::vector<POINT> line;
  for (int32_t x = 5; x <= 45; ++x) line.push_back({x, 10});
  Drag(line);
  struct Press {
    int32_t x;
    uint32_t colour;
  };
  for (const Press& p : {Press{5, 0xFF0000u}, Press{9, 0xFFFFFFu}, Press{13, 0x0000FFu}, Press{21, 0xFF0000u},
                         Press{29, 0x0000FFu}, Press{37, 0xFF0000u}, Press{45, 0x0000FFu}})
    EXPECT_EQ(p.colour, Pixel(p.x, 10)) << p.x;
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFFFFFFu, Pixel(13, 10)) << "one undo step";

  StampRollerInterval.Set(100);
  Drag({{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 3}, {13, 3}});
  // Six presses before: the first part is next again.
  EXPECT_EQ(0xFF0000u, Pixel(5, 3)) << "pressed at the press";
  EXPECT_EQ(0x0000FFu, Pixel(9, 3)) << "the next part four pixels on";
  EXPECT_EQ(0xFF0000u, Pixel(13, 3));

  Choose(kLineTool);
  EXPECT_EQ(150, StampRollerInterval.Get()) << "the settings before the roller";
  char parm[64] = {};
  ReadIniString("StampRoller", "Parm000", parm, sizeof parm);
  EXPECT_STREQ("100,-2147483548,-2147483598", parm);
}

// The stamp's panel shows the stamp library's parts: a click on one makes it the stamp of
// the stamp tool once the view has run what is pending, and the panel opened again shows
// the same part chosen.
TEST_F(LayeredPicture, TheStampPanelsGridChoosesTheStamp) {
  Open(30, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("STAMPS.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("Lib", "stamp", path.c_str());
  CurrentStampPosition.Set(0);
  StampSelected.Set(255);
  RegisterToolOptionPanels();
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  ASSERT_NE(nullptr, stamp->Stamp().pixels);
  EXPECT_EQ(0xFF, stamp->Stamp().pixels[2]) << "the chosen part: red";
  ToolEvents.toolId = kStampTool;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->Grid());
  HWND grid = panel->Grid()->GetHandle();
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(3, panel->Grid()->Grid().count);
  EXPECT_EQ(-1, panel->Grid()->GetSelection());

  // The second cell (38 pixels wide).
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(38 + 19, 19));
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(38 + 19, 19));
  EXPECT_EQ(0xFF, stamp->Stamp().pixels[2]) << "the chosen part waits for the view (deferred 12)";
  PumpMessages();
  EXPECT_EQ(1, CurrentStampPosition.Get());
  ASSERT_EQ(stamp, CurrentTool());
  const unsigned char* q = stamp->Stamp().pixels;
  EXPECT_EQ(0x00, q[0]);
  EXPECT_EQ(0xFF, q[1]) << "green";
  EXPECT_EQ(0x00, q[2]);
  Drag({{10, 10}, {10, 10}});
  EXPECT_EQ(0x00FF00u, Pixel(10, 10)) << "pressed green";

  CloseToolOptionPanel();
  EXPECT_EQ(1, StampSelected.Get());
  UpdateToolOptionPanel();
  panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(1, panel->Grid()->GetSelection()) << "the part chosen before";

  // 部品間コピー closes the panel, which holds the stamp library open, while it runs, and
  // the panel comes back after it.
  static int seen = 0;
  static bool panelWhileOpen = true;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
    RDialog* top = RDialog::TopDialog();
    if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
    KillTimer(nullptr, id);
    ++seen;
    panelWhileOpen = TheOptionPanel() != nullptr;
    PostMessageA(top->GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  ShowLibraryCopyDialog();
  KillTimer(nullptr, timer);
  EXPECT_EQ(1, seen);
  EXPECT_FALSE(panelWhileOpen);
  EXPECT_NE(nullptr, dynamic_cast<StampPanel*>(TheOptionPanel())) << "open again";
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
}

// The roller's panel lists the sets by name with the current one chosen and shows its
// parts; choosing another name makes that set the roller's.
TEST_F(LayeredPicture, TheRollerPanelListsTheSetsAndSwitchesBetweenThem) {
  Open(30, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("ROLLER.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("StampRoller", "File000", path.c_str());
  WriteIniString("StampRoller", "Set000", "2,花");
  WriteIniString("StampRoller", "Parts000", "0,赤,1,緑,");
  WriteIniString("StampRoller", "File001", path.c_str());
  WriteIniString("StampRoller", "Set001", "3,空");
  WriteIniString("StampRoller", "Parts001", "2,青,0,赤,1,緑,");
  std::memset(ProgramSettings + kRollerSetNameOffset, 0, 25);
  RegisterToolOptionPanels();
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  ASSERT_EQ(2, roller->Count());
  ToolEvents.toolId = kStampRollerTool;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->SetBox());
  HWND box = panel->SetBox()->GetHandle();
  ASSERT_EQ(2, (int)SendMessageA(box, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, (int)SendMessageA(box, CB_GETCURSEL, 0, 0)) << "the current set";
  char text[32] = {};
  SendMessageA(box, CB_GETLBTEXT, 1, (LPARAM)text);
  EXPECT_STREQ("空", text);
  EXPECT_EQ(2, panel->Icons()->Grid().count) << "the set's parts";

  SendMessageA(box, CB_SETCURSEL, 1, 0);
  SendMessageA(panel->GetHandle(), WM_COMMAND, MAKEWPARAM(kRollerSetBox, CBN_SELCHANGE), (LPARAM)box);
  PumpMessages();
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  EXPECT_STREQ("空", name);
  EXPECT_EQ(3, roller->Count()) << "the roller took the other set";
  EXPECT_EQ(3, panel->Icons()->Grid().count);
  ASSERT_NE(nullptr, roller->Stamp().pixels);
  EXPECT_EQ(0xFF, roller->Stamp().pixels[0]) << "its first part, blue, is next";
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
}

// Without any set the roller is chosen but presses nothing.
TEST_F(LayeredPicture, TheStampRollerWithoutASetPressesNothing) {
  Open(20, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  EXPECT_EQ(0, roller->Count());
  Drag({{10, 10}, {12, 10}});
  EXPECT_EQ(0xFFFFFFu, Pixel(10, 10));
}

// The stamp settings: the scale (unscaled when off, at 100, or when a side would be 0 or
// above 9,998), the transparency (25 % makes a full pixel 191) and the least distance.
TEST(StampSettings, ScaleTransparencyAndDistance) {
  struct Case {
    int32_t setting, w, h;
    bool scaled;
    int32_t sw, sh;
  };
  const Case cases[] = {
      {(int32_t)0x800000C8, 50, 40, false, 0, 0}, {100, 50, 40, false, 0, 0}, {200, 50, 40, true, 100, 80},
      {0, 50, 40, false, 0, 0},                   {10, 5, 40, false, 0, 0},   {200, 5000, 40, false, 0, 0},
      {50, 3, 40, true, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    int32_t w = -1, h = -1;
    EXPECT_EQ(c.scaled, StampScaledSize(c.setting, c.w, c.h, &w, &h));
    if (c.scaled) {
      EXPECT_EQ(c.sw, w);
      EXPECT_EQ(c.sh, h);
    }
  }
  EXPECT_EQ(0, StampDistanceSquared(0));
  EXPECT_EQ(400, StampDistanceSquared(20));
  EXPECT_EQ(0, StampDistanceSquared((int32_t)(0x80000000u | 20)));

  Colorpctldef image{};
  image.bits = 24;
  image.width = 2;
  image.height = 1;
  ASSERT_NE(nullptr, AllocPictureBits(&image));
  EXPECT_TRUE(ApplyStampTransparency(&image, (int32_t)(0x80000000u | 25)));
  EXPECT_EQ(nullptr, image.mask) << "switched off: nothing";
  EXPECT_TRUE(ApplyStampTransparency(&image, 25));
  ASSERT_NE(nullptr, image.mask);
  EXPECT_EQ(191, image.mask[0]);
  EXPECT_EQ(191, image.mask[1]);
  FreePictureBits(&image);
}

// Keys go to the view of a new document window, and keep going there when it is maximised:
// maximising and restoring leave the focus in it, and focus given to the window goes on to
// the view.
TEST_F(SelectTools, AMaximisedWindowKeepsTheKeysInTheView) {
  EXPECT_EQ(view->HWindow, GetFocus()) << "a new window";
  SetFocus(view->HWindow);
  SendMessageA(window->HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpMessages();
  ASSERT_TRUE(IsZoomed(window->HWindow));
  EXPECT_EQ(view->HWindow, GetFocus()) << "maximised";
  SetFocus(TheClient->HWindow);
  SetFocus(window->HWindow);
  PumpMessages();
  EXPECT_EQ(view->HWindow, GetFocus()) << "focus given to the window";
  SendMessageA(window->HWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
  PumpMessages();
  EXPECT_FALSE(IsZoomed(window->HWindow));
  EXPECT_EQ(view->HWindow, GetFocus()) << "restored";
}
