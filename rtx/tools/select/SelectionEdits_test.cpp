// Trimming, straightening and mask picks; the selection's transparency, widening and write
// modes; the figures' and painting tools' pointers.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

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

  // The picks' guidance and key hints: Ctrl scrolls, in place of the colour picker's hints.
  const auto guidance = [] {
    const char* text = StatusWindow::Main() ? StatusWindow::Main()->GetGuidanceText() : nullptr;
    return std::string(text ? text : "");
  };
  const std::string adding = "マスクに追加する色を選択してください。（右クリックでキャンセル）";
  const std::string removing = "マスクから削除する色を選択してください。（右クリックでキャンセル）";
  Choose(CM_RTX_MASK_ADD_COLOUR);
  EXPECT_EQ(adding, guidance());
  EXPECT_EQ("SHIFT:|CTRL :ｽｸﾛｰﾙ", KeyHints());
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 6, 0);  // blue
  Choose(CM_RTX_MASK_REMOVE_COLOUR);           // the same tool, now taking out
  EXPECT_EQ(removing, guidance()) << "the guidance follows the pick";
  EXPECT_EQ("SHIFT:|CTRL :ｽｸﾛｰﾙ", KeyHints());
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 7, 3);  // nothing green in the mask yet
  Press(WM_LBUTTONDOWN, WM_LBUTTONUP, 6, 0);
  Choose(CM_RTX_MASK_ADD_COLOUR);
  EXPECT_EQ(adding, guidance()) << "and back";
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
