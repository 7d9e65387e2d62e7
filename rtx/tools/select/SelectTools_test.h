// The selection tools' test fixtures: a picture of 60 x 40 in a real document window of the
// running program (SelectTools), and a picture opened as the program opens one, with its
// layer list (LayeredPicture); the helpers their tests share.
#pragma once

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
#include "rtx/toolwindows/palettes/LayerToolWin.h"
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

namespace selecttest {

inline HWND gUnderPointer = nullptr;
inline bool NoKey(int) { return false; }
inline HWND Under() { return gUnderPointer; }
inline bool NoTimer(HWND, UINT_PTR, UINT) { return true; }
inline void NoKill(HWND, UINT_PTR) {}
inline const ViewPlatform kViewPlatform = {NoKey, Under, NoTimer, NoKill};

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The status bar's key hints: the shift and ctrl parts, and the third when one is shown,
// joined by "|".
inline std::string KeyHints() {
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
inline void HoldKey(int key, bool down) {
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

// The message boxes' texts, and the answer they give.
inline std::vector<std::string> gBoxTexts;
inline int gBoxAnswer = IDYES;
inline int AnswerBox(HWND, const char* text, const char*, UINT) {
  gBoxTexts.push_back(text ? text : "");
  return gBoxAnswer;
}

inline void* NoBackup(uint32_t) { return nullptr; }

// Every pixel its own colour: blue the column, green the row (0xRRGGBB).
inline uint32_t Gradient(int32_t x, int32_t y) { return 0x640000u | (uint32_t)(y * 4) << 8 | (uint32_t)(x * 4); }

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
  // Opens a picture of w x h (Gradient) whose mask, in effect, covers (10, 2)-(19, 8), made
  // from a rectangle selection with the Mask menu's "選択イメージをマスクとして登録", and half
  // covers column 22 of those rows; null when the mask did not come so.
  vdatadef* OpenMasked(int32_t w, int32_t h) {
    Open(w, h, Gradient);
    Choose(kRectSelectTool);
    Drag({{10, 2}, {19, 8}});
    Menu(CM_RTX_MASK_ADD_SELECTION);
    vdatadef* p = document ? document->Picture() : nullptr;
    if (!p || SelectionExists() || !(p->flags & kPictSelectionActive) || !(p->flags & kPictMask8) || !p->mask)
      return nullptr;
    for (int32_t y = 2; y <= 8; ++y) p->mask[(size_t)y * p->maskRowBytes + 22] = 128;
    return p;
  }

  RDataIdArray registry;  // the program's id registry: documents get their layer lists
  const suitetest::TempFolder& dir = rtxtest::SharedApplication::Folder();
  QuorAppl& app = rtxtest::SharedApplication::App();
  TMessageBoxHook keep = nullptr;
  VDefEditData* document = nullptr;
  VDefView* view = nullptr;
};


// The selection's mask value at a picture point (0 outside it).
inline uint8_t MaskAt(int32_t x, int32_t y) {
  const SelectionRegion& r = CurrentSelection();
  if (x < r.rect.left || x > r.rect.right || y < r.rect.top || y > r.rect.bottom) return 0;
  return r.mask[(size_t)(y - r.rect.top) * r.Width() + (x - r.rect.left)];
}

// A layer of one colour (0xRRGGBB) placed on the picture as the Layer menu adds one.
inline VDefLayer* AddColourLayer(vdatadef* picture, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  Colorpctldef image{};
  if (!MakeLayerImage(&image, w, h, 24, false, true)) return nullptr;
  ClearImage(&image, colour);
  std::memset(image.mask, 255, (size_t)image.maskRowBytes * image.height);
  return AddNewLayer(picture, x, y, &image, "test", nullptr);
}

inline POINT LayerPlace(const VDefLayer* layer) { return POINT{layer->record.x, layer->record.y}; }

}  // namespace selecttest
