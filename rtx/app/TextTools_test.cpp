// The line-text tool in the running program: chosen by its command posted to the view,
// driven by mouse and character messages sent to a real document window; committed text
// stamped into the pixels with one undo step, or made a layer named by its text that
// command 84 edits again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/text/TextObject.h"
#include "rtx/text/tools/LineTextTool.h"
#include "rtx/tools/EdBase.h"

namespace {

HWND gUnderText = nullptr;
bool NoKeyDownText(int) { return false; }
HWND UnderPointerText() { return gUnderText; }
bool NoStartTimerText(HWND, UINT_PTR, UINT) { return true; }
void NoKillTimerText(HWND, UINT_PTR) {}
const ViewPlatform kTextPlatform = {NoKeyDownText, UnderPointerText, NoStartTimerText, NoKillTimerText};

void PumpText() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void HoldShift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

class TextTools : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    std::memcpy(ProgramSettings + kWesternFaceOffset, "Arial", 6);
    TextSize.Set(20);
    TextOptions.Set(0);  // no antialias: whole pixels in the basic colour
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetViewPlatform(&kTextPlatform);
    app.InitInstance();
    document = new VDefData(&app);
    ASSERT_TRUE(document->MakeBlank(200, 120));
    window = new VDefWind(document, 800, 600);
    ASSERT_TRUE(window->Create());
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
    PumpText();
    view = window->GetImagePane()->GetImageView();
    gUnderText = view->HWindow;
    ASSERT_EQ(view, CurrentView());
    DrawingColours& colours = ColoursOf(*document->Picture());
    colours.lineBasic = 0x0000FF;  // blue
  }
  void TearDown() override {
    HoldShift(false);
    DestroyCurrentTool();
    SetViewPlatform(nullptr);
    gUnderText = nullptr;
    ResetSettingsToFactory();
  }
  void Choose(int32_t command) {
    ASSERT_TRUE(PostViewMessage(command, false));
    PumpText();
  }
  LPARAM At(int32_t x, int32_t y) {
    const int32_t old = gViewScale;
    gViewScale = view->GetZoom();
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM(vx + view->GetZoom() / 32, vy + view->GetZoom() / 32);
  }
  void Click(int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
    PumpText();
  }
  void Type(const std::string& text) {
    for (char c : text) SendMessageA(view->HWindow, WM_CHAR, (WPARAM)(unsigned char)c, 0);
    PumpText();
  }
  void KeyDown(UINT key) {
    SendMessageA(view->HWindow, WM_KEYDOWN, key, 0);
    PumpText();
  }
  LineTextTool* Tool() { return dynamic_cast<LineTextTool*>(CurrentTool()); }
  std::vector<unsigned char> Pixels() {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes);
  }
  int BlueCount() {
    const vdatadef* p = document->Picture();
    int n = 0;
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x) {
        const unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
        if (q[0] == 0xFF && q[1] == 0 && q[2] == 0) ++n;
      }
    return n;
  }

  RDataIdArray registry;  // the program's id registry, as RTX.EXE's start makes it
  suitetest::TempFolder dir{"texttools"};
  QuorAppl app;
  VDefData* document = nullptr;
  VDefWind* window = nullptr;
  VDefView* view = nullptr;
};

}  // namespace

// Click, type, Enter: the text is stamped in the basic colour as one undo step, and the
// anchor moves one line down (line spacing + the last character's height).
TEST_F(TextTools, TypedLineIsStampedAndEnterGoesOnBelow) {
  TextLineSpacing.Set(4);
  Choose(kLineTextTool);
  ASSERT_NE(nullptr, Tool());
  Click(20, 50);
  Type("Text");
  EXPECT_EQ("Text", Tool()->Text());
  const std::vector<unsigned char> before = Pixels();
  EXPECT_EQ(0, BlueCount()) << "nothing is stamped while editing";
  Type("\r");
  EXPECT_EQ("", Tool()->Text());
  EXPECT_GT(BlueCount(), 40);
  EXPECT_EQ(20, Tool()->Anchor().x);
  EXPECT_GT(Tool()->Anchor().y, 50 + 4 + 10);
  EXPECT_LT(Tool()->Anchor().y, 50 + 4 + 30);
  const std::vector<unsigned char> after = Pixels();
  Choose(1);
  EXPECT_EQ(before, Pixels()) << "undo";
  Choose(16);
  EXPECT_EQ(after, Pixels()) << "redo";
}

// The editing keys: at most 149 characters, Backspace, Shift+arrows selecting, Esc
// discarding with the Edit menu's undo bringing the text back, and redo swapping again.
TEST_F(TextTools, EditingKeysLimitsAndTheTextUndoSwap) {
  Choose(kLineTextTool);
  Click(5, 30);
  Type(std::string(160, 'i'));
  EXPECT_EQ(std::string(149, 'i'), Tool()->Text()) << "the 150th character is dropped";
  Type("\x1b");
  EXPECT_EQ("", Tool()->Text());
  Choose(1);
  EXPECT_EQ(std::string(149, 'i'), Tool()->Text()) << "undo brings the discarded text back";
  EXPECT_EQ(16, Tool()->TextUndoState());
  EXPECT_TRUE(UndoCommandAllowed(true));
  EXPECT_FALSE(UndoCommandAllowed(false));
  Choose(16);
  EXPECT_EQ("", Tool()->Text());
  Type("abcd\b");
  EXPECT_EQ("abc", Tool()->Text());
  KeyDown(VK_HOME);
  HoldShift(true);
  KeyDown(VK_LEFT);  // nothing at the start
  EXPECT_EQ(-1, Tool()->SelectionStart());
  HoldShift(false);
  KeyDown(VK_RIGHT);
  HoldShift(true);
  KeyDown(VK_RIGHT);
  KeyDown(VK_RIGHT);
  EXPECT_EQ(1, Tool()->SelectionStart());
  EXPECT_EQ(3, Tool()->SelectionEnd());
  HoldShift(false);
  Type("Z");
  EXPECT_EQ("aZ", Tool()->Text()) << "typing replaces the selection";
  KeyDown(VK_LEFT);
  EXPECT_EQ(-1, Tool()->SelectionStart());
  // A clipboard text of 200 bytes or more pastes nothing; a shorter one joins its lines.
  auto setClipboard = [&](const std::string& s) {
    ASSERT_TRUE(OpenClipboard(view->HWindow));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    std::memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
  };
  setClipboard(std::string(200, 'w'));
  Choose(4);
  EXPECT_EQ("aZ", Tool()->Text());
  setClipboard("x\r\ny");
  Choose(4);
  EXPECT_EQ("axyZ", Tool()->Text()) << "at the caret, after the first character";
}

// With "新規ﾚｲﾔｰ" the text becomes a layer named by its text carrying its text object;
// command 84 loads it again, and the edited text replaces the layer.
TEST_F(TextTools, NewLayerNamedByItsTextIsEditedAgain) {
  TextOptions.Set(kTextOptNewLayer);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  const int32_t layers = list->Count();
  const std::vector<unsigned char> background = Pixels();
  Choose(kLineTextTool);
  Click(30, 60);
  Type("Hello");
  Type("\r");
  ASSERT_EQ(layers + 1, list->Count());
  VDefLayer* layer = list->Current();
  EXPECT_STREQ("Hello", layer->record.name);
  const void* text = layer->GetTextObject();
  ASSERT_NE(nullptr, text);
  EXPECT_TRUE(TextObjectIsSound(text, TextObjectSize(text)));
  EXPECT_EQ(0, TextObjectInt(text, kTextObjKind));
  EXPECT_EQ(30, TextObjectInt(text, kTextObjOriginX));
  EXPECT_EQ("Hello", TextObjectPlainText(text));
  EXPECT_EQ(background, Pixels()) << "the background layer is untouched";
  // Command 84 edits the layer's text again.
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Tool());
  EXPECT_EQ("Hello", Tool()->Text());
  EXPECT_EQ(30, Tool()->Anchor().x);
  Type("!");
  Type("\r");
  EXPECT_EQ(layers + 1, list->Count()) << "the edited text replaces its layer";
  EXPECT_STREQ("Hello!", list->Current()->record.name);
  EXPECT_EQ("Hello!", TextObjectPlainText(list->Current()->GetTextObject()));
  // Esc while editing it again puts the layer back unchanged and shown.
  VDefLayer* edited = list->Current();
  Choose(kEditLayerTextCommand);
  EXPECT_FALSE(edited->IsVisible()) << "lifted out of the composite while edited";
  Type("\x1b");
  EXPECT_EQ(layers + 1, list->Count());
  EXPECT_EQ(edited, list->Current());
  EXPECT_TRUE(edited->IsVisible());
  EXPECT_STREQ("Hello!", edited->record.name);
  Choose(kLineTextTool);
  // A long text names its layer with at most 63 bytes.
  Click(10, 100);
  Type(std::string(80, 'n'));
  Type("\r");
  EXPECT_EQ(std::string(63, 'n'), list->Current()->record.name);
}

// Double-byte characters arrive as a lead and a trail byte through WM_CHAR: one character
// each, set in the Japanese face, stored with both bytes and the face kind 1.
TEST_F(TextTools, JapaneseCharactersTakeTheJapaneseFace) {
  TextOptions.Set(kTextOptNewLayer);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  Choose(kLineTextTool);
  Click(20, 60);
  Type("日本a");
  EXPECT_EQ("日本a", Tool()->Text());
  KeyDown(VK_LEFT);
  Type("\b");
  EXPECT_EQ("日a", Tool()->Text()) << "Backspace takes the whole double-byte character";
  Type("\r");
  const void* text = list->Current()->GetTextObject();
  ASSERT_NE(nullptr, text);
  ASSERT_EQ(2, TextObjectInt(text, kTextObjCharCount));
  const unsigned char* first = TextObjectCharAt(text, 0);
  EXPECT_EQ(1, first[kTextCharFaceKind]);
  EXPECT_STREQ("ＭＳ ゴシック", TextObjectFaceAt(text, TextCharInt(first, kTextCharFaceIndex)));
  EXPECT_NE(0, TextObjectCharAt(text, 0)[kTextCharTrail]);
  EXPECT_EQ(0, TextObjectCharAt(text, 1)[kTextCharTrail]);
  EXPECT_STREQ("日a", list->Current()->record.name);
}
