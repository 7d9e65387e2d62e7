// The image rotation and size commands driven through RTX's frame as the menu and tool bar
// send them: quarter turns, the asked angle, the automatic tilt, the image size dialog on
// palette pictures, their enabling, and undo and redo of each restoring the picture byte for
// byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "framework/FrameworkHost.h"
#include "framework/RulerScale.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/tools/EdBase.h"

namespace {

class RotateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
  }
  void TearDown() override { ResetSettingsToFactory(); }
  suitetest::TempFolder dir{"rotatecmd"};
};

// The picture's planes as they stand: size, then every row's pixels.
struct Snapshot {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Snapshot& o) const { return width == o.width && height == o.height && bytes == o.bytes; }
};

Snapshot Take(const vdatadef* p) {
  Snapshot s;
  s.width = p->width;
  s.height = p->height;
  for (int32_t y = 0; y < p->height; ++y)
    s.bytes.insert(s.bytes.end(), p->pixels + (size_t)y * p->rowBytes, p->pixels + (size_t)y * p->rowBytes + p->width * 3);
  return s;
}

uint32_t PixelAt(const vdatadef* p, int32_t x, int32_t y) {
  const uint8_t* q = p->pixels + (size_t)y * p->rowBytes + x * 3;
  return (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
}

void SetPixel(vdatadef* p, int32_t x, int32_t y, uint32_t v) {
  uint8_t* q = p->pixels + (size_t)y * p->rowBytes + x * 3;
  q[0] = (uint8_t)v, q[1] = (uint8_t)(v >> 8), q[2] = (uint8_t)(v >> 16);
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

HMENU gRotateMenu = nullptr;

// '1' enabled, '0' greyed, for the rotation commands as the frame prepares a menu of them.
std::string RotateMenuState(HWND frame) {
  if (!gRotateMenu) {
    gRotateMenu = CreatePopupMenu();
    for (UINT id : {CM_RTX_ROTATE_LEFT, CM_RTX_ROTATE_RIGHT, CM_RTX_ROTATE_ANGLE, CM_RTX_AUTO_TILT})
      AppendMenuA(gRotateMenu, MF_STRING, id, "x");
  }
  SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)gRotateMenu, 0);
  std::string s;
  for (UINT id : {CM_RTX_ROTATE_LEFT, CM_RTX_ROTATE_RIGHT, CM_RTX_ROTATE_ANGLE, CM_RTX_AUTO_TILT})
    s += (GetMenuState(gRotateMenu, id, MF_BYCOMMAND) & MF_GRAYED) ? '0' : '1';
  return s;
}

std::vector<std::string> gRotateShown;
int RecordRotateBox(HWND, const char* text, const char*, UINT) {
  gRotateShown.push_back(text);
  return IDOK;
}

// The free rotation dialog: the angle typed, then OK or Cancel.
const char* gTypedAngle = nullptr;
std::string gAngleShown;
void CALLBACK AnswerAngleDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = suitetest::ThreadWindow("#32770", "自由回転");
  if (!dialog) return;
  KillTimer(nullptr, timer);
  char shown[32] = "";
  GetDlgItemTextA(dialog, 5373, shown, sizeof shown);
  gAngleShown = shown;
  if (gTypedAngle) {
    SetDlgItemTextA(dialog, 5373, gTypedAngle);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

struct Program {
  RDataIdArray registry;  // the program's id registry, as RTX.EXE's start makes it
  QuorAppl app;
  HWND frame = nullptr;
  VDefData* document = nullptr;
  VDefLayerList* list = nullptr;
  vdatadef* Picture() const { return document->Picture(); }
  // A blank full-colour picture, or one taken from an image with its colour count and palette.
  bool Open(int32_t w, int32_t h, const Colorpctldef* image = nullptr, uint32_t colours = 0,
            const PalletDef* palette = nullptr) {
    app.InitInstance();
    frame = app.GetMainWindow()->HWindow;
    document = new VDefData(&app);
    if (!document->MakeBlank(w, h)) return false;
    if (image) LoadPictureFromImage(document, *image, 72, 72, colours, palette);
    VDefWind* window = new VDefWind(document, 800, 600);
    if (!window->Create()) return false;
    list = document->Layers();
    return (list || image) && GetActiveDocumentWindow() == window;
  }
  void Command(UINT id) { SendMessageA(frame, WM_COMMAND, id, 0); }
};

TEST_F(RotateCommands, QuarterTurnsMovePixelsAndUndoRestoresThem) {
  Program program;
  ASSERT_TRUE(program.Open(5, 3));
  vdatadef* p = program.Picture();
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) SetPixel(p, x, y, (uint32_t)(x * 40 + 1) | (uint32_t)(y * 60 + 2) << 8 | 0x070000);
  program.list->SyncBackground();
  const Snapshot original = Take(p);
  EXPECT_EQ("1111", RotateMenuState(program.frame));

  struct Case {
    UINT command;
    int32_t angle;  // 0: by command
    int32_t width, height;
  } cases[] = {{CM_RTX_ROTATE_LEFT, 0, 3, 5}, {CM_RTX_ROTATE_RIGHT, 0, 3, 5}, {0, 18000, 5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command ? c.command : c.angle);
    if (c.command) program.Command(c.command);
    else ASSERT_TRUE(RotateImageByAngle(c.angle));
    p = program.Picture();
    ASSERT_EQ(c.width, p->width);
    ASSERT_EQ(c.height, p->height);
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x) {
        // Where each shown pixel came from in the original (5 x 3).
        int32_t sx = x, sy = y;
        if (c.command == CM_RTX_ROTATE_LEFT) sx = 4 - y, sy = x;       // counter-clockwise
        else if (c.command == CM_RTX_ROTATE_RIGHT) sx = y, sy = 2 - x;  // clockwise
        else sx = 4 - x, sy = 2 - y;
        const size_t at = ((size_t)sy * 5 + sx) * 3;
        const uint32_t want = original.bytes[at] | original.bytes[at + 1] << 8 | original.bytes[at + 2] << 16;
        EXPECT_EQ(want, PixelAt(p, x, y)) << x << "," << y;
      }
    const Snapshot turned = Take(p);
    program.Command(CM_RTX_UNDO);
    EXPECT_TRUE(Take(program.Picture()) == original);
    program.Command(CM_RTX_REDO);
    EXPECT_TRUE(Take(program.Picture()) == turned);
    program.Command(CM_RTX_UNDO);
    ASSERT_TRUE(Take(program.Picture()) == original);
  }

  // Read-only pictures are not rotated; a 1-bit picture could not be tilted.
  program.Picture()->flags |= kPictReadOnly;
  EXPECT_EQ("0000", RotateMenuState(program.frame));
  program.Command(CM_RTX_ROTATE_LEFT);
  EXPECT_EQ(5, program.Picture()->width);
  program.Picture()->flags &= ~kPictReadOnly;
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(RotateCommands, AnyAngleEnlargesTheCanvasAndResamples) {
  Program program;
  ASSERT_TRUE(program.Open(81, 81));
  vdatadef* p = program.Picture();
  const uint32_t red = 0xFF0000, blue = 0x0000FF;
  // Red left of the middle column, blue from it on.
  for (int32_t y = 0; y < 81; ++y)
    for (int32_t x = 0; x < 81; ++x) SetPixel(p, x, y, x < 40 ? red : blue);
  program.list->SyncBackground();
  const Snapshot original = Take(p);
  ASSERT_EQ(0xFFFFFFu, p->background);

  // 10 degrees to the left, asked through the dialog.
  gTypedAngle = "10.00";
  SetTimer(nullptr, 0, 30, AnswerAngleDialog);
  program.Command(CM_RTX_ROTATE_ANGLE);
  EXPECT_EQ(1000, LastRotationAngle());
  p = program.Picture();
  // 80 cos 10 + 80 sin 10 = 92.7: the rotated square's bounds.
  EXPECT_GE(p->width, 93);
  EXPECT_LE(p->width, 95);
  EXPECT_NEAR(p->width, p->height, 1);
  const int32_t c = p->width / 2;
  // Uncovered corners take the background colour.
  EXPECT_EQ(0xFFFFFFu, PixelAt(p, 0, 0));
  EXPECT_EQ(0xFFFFFFu, PixelAt(p, p->width - 1, p->height - 1));
  // Turned to the left, the upright boundary's top leans left and its foot right: above the
  // middle the middle column is blue, below it red; the sides keep their colours.
  EXPECT_TRUE(Near(blue, PixelAt(p, c, c - 32))) << std::hex << PixelAt(p, c, c - 32);
  EXPECT_TRUE(Near(red, PixelAt(p, c, c + 32))) << std::hex << PixelAt(p, c, c + 32);
  EXPECT_TRUE(Near(red, PixelAt(p, c - 20, c)));
  EXPECT_TRUE(Near(blue, PixelAt(p, c + 20, c)));
  const Snapshot turned = Take(p);
  program.Command(CM_RTX_UNDO);
  EXPECT_TRUE(Take(program.Picture()) == original);
  program.Command(CM_RTX_REDO);
  EXPECT_TRUE(Take(program.Picture()) == turned);

  // The dialog starts from the last angle; Cancel leaves the picture.
  gTypedAngle = nullptr;
  SetTimer(nullptr, 0, 30, AnswerAngleDialog);
  program.Command(CM_RTX_ROTATE_ANGLE);
  EXPECT_EQ("10.00", gAngleShown);
  EXPECT_TRUE(Take(program.Picture()) == turned);
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(RotateCommands, ThirtyDegreesGiveTheRotatedBounds) {
  Program program;
  ASSERT_TRUE(program.Open(100, 50));
  ASSERT_TRUE(RotateImageByAngle(3000));
  // 99 cos 30 + 49 sin 30 = 110.2 and 99 sin 30 + 49 cos 30 = 91.9, the rotated corners
  // rounded to whole pixels, plus one.
  EXPECT_EQ(111, program.Picture()->width);
  EXPECT_GE(program.Picture()->height, 91);
  EXPECT_LE(program.Picture()->height, 92);
  // A negative angle turns the other way: the same bounds.
  program.Command(CM_RTX_UNDO);
  ASSERT_EQ(100, program.Picture()->width);
  ASSERT_TRUE(RotateImageByAngle(-3000));
  EXPECT_NEAR(111, program.Picture()->width, 1);
  EXPECT_NEAR(92, program.Picture()->height, 1);
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(RotateCommands, AutoTiltStraightensALeaningHorizon) {
  Program program;
  ASSERT_TRUE(program.Open(500, 120));
  vdatadef* p = program.Picture();
  TMessageBoxHook before = SetClasslibMessageBoxHook(RecordRotateBox);
  gRotateShown.clear();
  // A plain picture has no line: the message, and nothing changes.
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 500; ++x) SetPixel(p, x, y, 0x808080);
  program.list->SyncBackground();
  program.Command(CM_RTX_AUTO_TILT);
  ASSERT_EQ(1u, gRotateShown.size());
  EXPECT_EQ("傾きを検出できませんでした。", gRotateShown[0]);
  EXPECT_EQ(500, program.Picture()->width);

  // Light above a boundary that falls 7 pixels over 400 (about one degree), dark below.
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 500; ++x) SetPixel(p, x, y, y < 50 + 7.0 * (x - 10) / 400 ? 0xDCDCDC : 0x1E1E1E);
  program.list->SyncBackground();
  program.Command(CM_RTX_AUTO_TILT);
  EXPECT_EQ(1u, gRotateShown.size());
  p = program.Picture();
  ASSERT_GT(p->width, 500);
  ASSERT_GT(p->height, 120);
  // The boundary now runs level: it lies at the same row a quarter and three quarters across.
  auto boundary = [&](int32_t x) {
    for (int32_t y = 20; y < p->height; ++y)
      if ((PixelAt(p, x, y) & 0xFF) < 125) return y;
    return -1;
  };
  const int32_t left = boundary(p->width / 4), right = boundary(p->width * 3 / 4);
  EXPECT_GT(left, 40);
  EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
  SetClasslibMessageBoxHook(before);
  ASSERT_TRUE(TheClient->CanClose());
}

}  // namespace

// ---- the image size dialog on palette pictures ----

namespace {

const char* gSizeCaption = "画像の拡大縮小";
int gSizeFields[2] = {5202, 5203};
const char* gSizeTyped[2] = {nullptr, nullptr};
bool gSizeAnswered = false;
std::vector<std::string> gSizeBoxes;

// The image size or canvas size dialog: the new width and height typed, then OK; any
// message box the change shows is noted and closed.
void CALLBACK AnswerSizeDialog(HWND, UINT, UINT_PTR, DWORD) {
  suitetest::CloseThreadBoxes(gSizeCaption, &gSizeBoxes);
  HWND dialog = suitetest::ThreadWindow("#32770", gSizeCaption);
  if (!dialog || gSizeAnswered) return;
  gSizeAnswered = true;
  SetDlgItemTextA(dialog, gSizeFields[0], gSizeTyped[0]);
  SetDlgItemTextA(dialog, gSizeFields[1], gSizeTyped[1]);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// Runs a size command whose dialog is answered with the size; true when the dialog came
// and no message box.
bool RunSizeCommand(HWND frame, UINT command, const char* caption, int widthField, const char* width,
                    const char* height, size_t boxes = 0) {
  gSizeCaption = caption;
  gSizeFields[0] = widthField, gSizeFields[1] = widthField + 1;
  gSizeTyped[0] = width, gSizeTyped[1] = height;
  gSizeAnswered = false;
  gSizeBoxes.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, AnswerSizeDialog);
  SendMessageA(frame, WM_COMMAND, command, 0);
  KillTimer(nullptr, timer);
  if (gSizeBoxes.size() != boxes)
    for (const std::string& box : gSizeBoxes) ADD_FAILURE() << box;
  return gSizeAnswered && gSizeBoxes.size() == boxes;
}

// The pixel bytes of a picture's rows (8 bits).
std::vector<uint8_t> IndexBytes(const Colorpctldef& c) {
  std::vector<uint8_t> bytes;
  for (uint32_t y = 0; y < c.height; ++y)
    bytes.insert(bytes.end(), c.pixels + (size_t)y * c.rowBytes, c.pixels + (size_t)y * c.rowBytes + c.width);
  return bytes;
}

// 画像のサイズ変更 through its dialog, offered: the picture when it has the size asked, else null.
const vdatadef* ChangeCanvas(Program& program, int32_t width, int32_t height) {
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_CANVAS_SIZE));
  const std::string w = std::to_string(width), h = std::to_string(height);
  EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_CANVAS_SIZE, "画像のサイズ変更", 5241, w.c_str(), h.c_str()));
  const vdatadef* p = program.Picture();
  return p->width == width && p->height == height ? p : nullptr;
}

// The pixel plane of a picture as a record.
Colorpctldef PlaneOf(const vdatadef* p) {
  Colorpctldef c{};
  c.bits = (uint16_t)p->bits;
  c.width = (uint32_t)p->width;
  c.height = (uint32_t)p->height;
  c.rowBytes = (int32_t)p->rowBytes;
  c.pixels = p->pixels;
  return c;
}

}  // namespace

// 画像の拡大縮小, 画像のサイズ変更 and the trimming tool's crop on a picture of 16 or 256
// colours, with and without a layer: every layer doubles by the nearest pixel, so each pixel
// keeps an entry of the unchanged palette; the canvas grows in the background's entry; the
// crop keeps the middle; one undo takes each back.
TEST_F(RotateCommands, PalettePicturesTakeANewSizeCanvasAndCrop) {
  struct Case {
    const char* name;
    uint32_t colours;
    bool layer;
  } cases[] = {{"16 colours", 16, false}, {"16 colours, a layer", 16, true},
               {"256 colours", 256, false}, {"256 colours, a layer", 256, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 4 x 2 picture of the entries 1..8 (or 1..8 modulo the count) on a palette of its own.
    PalletDef palette[256] = {};
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7), 0};
    Colorpctldef image{};
    ASSERT_TRUE(MakeLayerImage(&image, 4, 2, 8, false, false));
    for (uint32_t y = 0; y < 2; ++y)
      for (uint32_t x = 0; x < 4; ++x) image.pixels[y * image.rowBytes + x] = (uint8_t)((y * 4 + x + 1) % c.colours);
    Program program;
    const bool opened = program.Open(8, 8, &image, c.colours, palette);
    FreeImagePlanes(&image);
    ASSERT_TRUE(opened);
    vdatadef* p = program.Picture();
    ASSERT_EQ(8u, p->bits);
    ASSERT_EQ(c.colours, p->colourCount);
    if (c.layer) {
      program.document->MakeCurrent();
      VDefLayerList* list = program.document->MakeLayers();
      ASSERT_NE(nullptr, list);
      Colorpctldef part{};
      ASSERT_TRUE(MakeLayerImage(&part, 2, 1, 8, false, true));
      part.pixels[0] = 3, part.pixels[1] = 5;
      std::memset(part.mask, 255, (size_t)part.maskRowBytes);
      ASSERT_NE(nullptr, AddNewLayer(p, 1, 1, &part, "L", nullptr));
    }
    const std::vector<uint8_t> before = IndexBytes(PlaneOf(p));
    const std::vector<PalletDef> entries(p->palette, p->palette + 256);
    // The whole again after undo, its layer too.
    const auto undoneToWhole = [&] {
      program.Command(CM_RTX_UNDO);
      const vdatadef* q = program.Picture();
      EXPECT_EQ(4, q->width);
      EXPECT_EQ(2, q->height);
      EXPECT_EQ(before, IndexBytes(PlaneOf(q)));
      if (c.layer) EXPECT_EQ((std::vector<uint8_t>{3, 5}), IndexBytes(LayerListOf(q)->At(1)->picture));
    };
    EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_IMAGE_SIZE));

    EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5202, "8", "4"));
    p = program.Picture();
    ASSERT_EQ(8, p->width);
    ASSERT_EQ(4, p->height);
    std::vector<uint8_t> doubled, grown;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) doubled.push_back(before[(size_t)(y / 2 * 4 + x / 2)]);
    EXPECT_EQ(doubled, IndexBytes(PlaneOf(p)));
    EXPECT_TRUE(std::equal(entries.begin(), entries.end(), p->palette, [](const PalletDef& a, const PalletDef& b) {
      return std::memcmp(&a, &b, sizeof a) == 0;
    })) << "the palette stays";
    VDefLayerList* list = LayerListOf(p);
    ASSERT_NE(nullptr, list);
    if (c.layer) {
      ASSERT_EQ(2, list->Count());
      const VDefLayer* top = list->At(1);
      EXPECT_EQ(2, top->record.x);
      EXPECT_EQ(2, top->record.y);
      EXPECT_EQ((std::vector<uint8_t>{3, 3, 5, 5, 3, 3, 5, 5}), IndexBytes(top->picture));
    }
    undoneToWhole();

    // 画像のサイズ変更 to 6 x 3: the pixels stay at the top left, the new canvas shows the
    // background's entry, the layer stays where it was.
    const vdatadef* canvas = ChangeCanvas(program, 6, 3);
    ASSERT_NE(nullptr, canvas);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 6; ++x)
        grown.push_back(x < 4 && y < 2 ? before[(size_t)(y * 4 + x)] : (uint8_t)canvas->background);
    EXPECT_EQ(grown, IndexBytes(PlaneOf(canvas)));
    if (c.layer) EXPECT_EQ((std::vector<uint8_t>{3, 5}), IndexBytes(LayerListOf(canvas)->At(1)->picture));
    undoneToWhole();

    // The trimming tool's crop from (1, 0) to (2, 1): the middle columns, the layer moved by
    // the crop's corner.
    const EdRect crop{1, 2, 0, 1};
    ASSERT_NE(nullptr, TheToolHost.cropPicture);
    EXPECT_TRUE(TheToolHost.cropPicture(&crop));
    p = program.Picture();
    ASSERT_EQ(2, p->width);
    ASSERT_EQ(2, p->height);
    EXPECT_EQ((std::vector<uint8_t>{before[1], before[2], before[5], before[6]}),
              IndexBytes(PlaneOf(p)));
    if (c.layer) EXPECT_EQ(0, LayerListOf(p)->At(1)->record.x);
    undoneToWhole();
    ASSERT_TRUE(TheClient->CanClose());
  }
}

// 画像の拡大縮小 with a second window onto the picture: both windows' views take the new size.
TEST_F(RotateCommands, EveryWindowOntoThePictureShowsItsNewSize) {
  Program program;
  ASSERT_TRUE(program.Open(200, 100));
  VDefWind* first = GetActiveDocumentWindow();
  program.Command(CM_RTX_NEW_WINDOW);
  VDefWind* second = GetActiveDocumentWindow();
  ASSERT_TRUE(first && second && first != second);
  EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5202, "100", "50"));
  ASSERT_EQ(100, program.Picture()->width);
  ASSERT_EQ(50, program.Picture()->height);
  for (VDefWind* window : {first, second}) {
    SCOPED_TRACE(window == first ? "the first window" : "the second window");
    VDefView* view = window->GetImagePane()->GetImageView();
    RECT r{};
    GetWindowRect(view->HWindow, &r);
    EXPECT_EQ(ZoomedSide(100, view->GetZoom()), r.right - r.left);
    EXPECT_EQ(ZoomedSide(50, view->GetZoom()), r.bottom - r.top);
  }
  ASSERT_TRUE(TheClient->CanClose());
}

// 画像の拡大縮小 with the pixel size kept and a new resolution: the rulers, in centimetres,
// measure the picture at that resolution at once.
TEST_F(RotateCommands, ANewResolutionAloneMeasuresTheRulersAnew) {
  // The program's framework host, as its start puts it in place: the rulers are its setting.
  FrameworkHost& host = GetFrameworkHost();
  SetFrameworkHost(&RtxFrameworkHost::Instance());
  Program program;
  ASSERT_TRUE(program.Open(200, 100));
  const bool shown = RulersShown();
  const int unit = RulerUnit();
  SetRulersShown(false);
  SetRulerUnit(1);
  program.Command(CM_RTX_RULERS);
  ASSERT_TRUE(RulersShown());
  VDefPane* pane = GetActivePane();
  ASSERT_NE(nullptr, pane);
  const PaneRuler& ruler = pane->GetRuler(true);
  const int32_t zoom = pane->GetImageView()->GetZoom();
  const auto minorStep = [&](int resolution) { return ChooseRulerSteps(SmallestTickDistance(zoom, 1, resolution)).minor; };
  ASSERT_NE(minorStep(72), minorStep(720)) << "the two resolutions must show different steps";
  ASSERT_EQ(minorStep(72), ruler.Steps().minor);
  EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5205, "720", "720"));
  const vdatadef* p = program.Picture();
  ASSERT_EQ(200, p->width);
  ASSERT_EQ(100, p->height);
  ASSERT_EQ(720, p->xDpi);
  EXPECT_EQ(minorStep(720), ruler.Steps().minor);
  SetRulerUnit(unit);
  SetRulersShown(shown);
  SetFrameworkHost(&host);
  ASSERT_TRUE(TheClient->CanClose());
}

// 画像の拡大縮小 and 画像のサイズ変更 on a 1-bit picture (whose correction list is greyed): every
// dot doubles, the canvas grows in white, one undo takes each back; a read-only one scales
// into a new picture.
TEST_F(RotateCommands, OneBitPicturesTakeANewSizeAndCanvas) {
  Colorpctldef image{};
  ASSERT_TRUE(MakeLayerImage(&image, 8, 2, 1, false, false));
  image.pixels[0] = 0xB2;
  image.pixels[image.rowBytes] = 0x4D;
  Program program;
  const bool opened = program.Open(8, 8, &image, 2, nullptr);
  FreeImagePlanes(&image);
  ASSERT_TRUE(opened);
  vdatadef* p = program.Picture();
  ASSERT_EQ(1u, p->bits);
  EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5202, "16", "4"));
  p = program.Picture();
  ASSERT_EQ(16, p->width);
  ASSERT_EQ(4, p->height);
  for (int32_t y = 0; y < 4; ++y) {
    const uint8_t source = y < 2 ? 0xB2 : 0x4D;
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ((source >> (7 - x / 2)) & 1, (p->pixels[(size_t)y * p->rowBytes + x / 8] >> (7 - x % 8)) & 1)
          << x << "," << y;
  }
  const auto undoneToWhole = [&] {
    program.Command(CM_RTX_UNDO);
    const vdatadef* q = program.Picture();
    EXPECT_EQ(8, q->width);
    EXPECT_EQ(2, q->height);
    EXPECT_EQ(0xB2, q->pixels[0]);
    EXPECT_EQ(0x4D, q->pixels[q->rowBytes]);
  };
  undoneToWhole();

  // 画像のサイズ変更 to 12 x 3: the dots stay at the top left, the new canvas is white.
  const vdatadef* canvas = ChangeCanvas(program, 12, 3);
  ASSERT_NE(nullptr, canvas);
  EXPECT_EQ(0xB2, canvas->pixels[0]);
  EXPECT_EQ(0xF0, canvas->pixels[1] & 0xF0);
  EXPECT_EQ(0x4D, canvas->pixels[canvas->rowBytes]);
  EXPECT_EQ(0xFF, canvas->pixels[2 * canvas->rowBytes]);
  EXPECT_EQ(0xF0, canvas->pixels[2 * canvas->rowBytes + 1] & 0xF0);
  undoneToWhole();

  // A picture that may not change says so and scales into a new picture; it stays as it was.
  program.Picture()->flags |= kPictReadOnly;
  EXPECT_TRUE(RunSizeCommand(program.frame, CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5202, "16", "4", 1));
  EXPECT_EQ(8, program.Picture()->width);
  VDefData* made = ActiveImageDocument();
  ASSERT_NE(nullptr, made);
  ASSERT_NE(program.document, made);
  EXPECT_EQ(1u, made->Picture()->bits);
  EXPECT_EQ(16, made->Picture()->width);
  EXPECT_EQ(0xCF, made->Picture()->pixels[0]) << "1011 doubled";
  program.Picture()->flags &= ~kPictReadOnly;
  ASSERT_TRUE(TheClient->CanClose());
}
