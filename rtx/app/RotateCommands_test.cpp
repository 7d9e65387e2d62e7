// The image rotation commands driven through RTX's frame as the menu and tool bar send them:
// quarter turns, the asked angle, the automatic tilt, their enabling, and undo and redo of
// each rotation restoring the picture byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"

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
  bool Open(int32_t w, int32_t h) {
    app.InitInstance();
    frame = app.GetMainWindow()->HWindow;
    document = new VDefData(&app);
    if (!document->MakeBlank(w, h)) return false;
    VDefWind* window = new VDefWind(document, 800, 600);
    if (!window->Create()) return false;
    list = document->Layers();
    return list && GetActiveDocumentWindow() == window;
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
