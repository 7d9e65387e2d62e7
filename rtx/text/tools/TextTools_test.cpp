// The line-text tool in the running program: chosen by its command posted to the view,
// driven by mouse and character messages sent to a real document window; committed text
// stamped into the pixels with one undo step, or made a layer named by its text that
// command 84 edits again.
#include <gtest/gtest.h>
#include <imm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/FrameworkHost.h"
#include "framework/StatusWindow.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/QrpDocument.h"
#include "rtx/files/FormatHost.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/files/TextObject.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/text/FontChooser.h"
#include "rtx/text/TextToolCaret.h"
#include "rtx/text/tools/LetterBoxGet.h"
#include "rtx/text/tools/LetterBlockDlg.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/text/tools/TextCommit.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"
#include "rtx/toolwindows/palettes/TextPanel.h"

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

// The message boxes the tools show, answered OK.
std::vector<std::string> gTextBoxes;
int RecordTextBox(HWND, const char* text, const char*, UINT) {
  gTextBoxes.push_back(text);
  return IDOK;
}

class TextTools : public ::testing::Test {
 protected:
  static void Prepare() {
    std::memcpy(ProgramSettings + kWesternFaceOffset, "Arial", 6);
    TextSize.Set(20);
    TextOptions.Set(0);  // no antialias: whole pixels in the basic colour
  }
  static void SetUpTestSuite() { rtxtest::SharedApplication::Start("texttools", &kTextPlatform, Prepare); }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    SetViewPlatform(&kTextPlatform);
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
    gTextBoxes.clear();
    boxHook = SetClasslibMessageBoxHook(RecordTextBox);
  }
  void TearDown() override {
    HoldShift(false);
    DestroyCurrentTool();
    SetClasslibMessageBoxHook(boxHook);
    rtxtest::SharedApplication::CloseMadeDocuments();
    SetViewPlatform(nullptr);
    SetLetterBlockRunner(nullptr);
    SetFrameworkHost(nullptr);
    gUnderText = nullptr;
    ResetSettingsToFactory();
  }
  // A command posted to the view, then the program's idle pass, in which the palettes
  // follow the current tool (the option panel opens or changes with it).
  void Choose(int32_t command) {
    ASSERT_TRUE(PostViewMessage(command, false));
    PumpText();
    app.IdleAction(0);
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
  LetterLineGet* Tool() { return dynamic_cast<LetterLineGet*>(CurrentTool()); }
  LetterBoxGet* Box() { return dynamic_cast<LetterBoxGet*>(CurrentTool()); }
  void Drag(POINT from, POINT to) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(from.x, from.y));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At((from.x + to.x) / 2, (from.y + to.y) / 2));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(to.x, to.y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(to.x, to.y));
    PumpText();
  }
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
  const suitetest::TempFolder& dir = rtxtest::SharedApplication::Folder();
  QuorAppl& app = rtxtest::SharedApplication::App();
  VDefData* document = nullptr;
  VDefWind* window = nullptr;
  VDefView* view = nullptr;
  TMessageBoxHook boxHook = nullptr;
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

// Esc on the empty line after Enter has nothing to discard: the Edit menu's undo then
// takes the stamped text away, and redo puts it back.
TEST_F(TextTools, UndoAfterEscOnTheNextLineTakesTheStampedTextAway) {
  Choose(kLineTextTool);
  Click(20, 50);
  const std::vector<unsigned char> before = Pixels();
  Type("Hello Photo\r");
  const std::vector<unsigned char> stamped = Pixels();
  ASSERT_NE(before, stamped);
  Type("\x1b");
  EXPECT_EQ(-1, Tool()->TextUndoState()) << "nothing typed to take back";
  EXPECT_TRUE(UndoCommandAllowed(false));
  EXPECT_FALSE(UndoCommandAllowed(true));
  Choose(1);
  EXPECT_EQ(before, Pixels()) << "undo takes the text away";
  Choose(16);
  EXPECT_EQ(stamped, Pixels()) << "redo puts it back";
  // A line typed and discarded by Esc still comes back with undo.
  Type("ab\x1b");
  EXPECT_EQ("", Tool()->Text());
  Choose(1);
  EXPECT_EQ("ab", Tool()->Text());
}

// A stamped text is left selected where it lies: the selection holds exactly the pixels the
// stamp changed and is not lifted, and the Edit menu offers "図形の複写". The filters still take
// the whole picture while the text tool is in force. The rectangle selection tool takes the
// selection over and Enter puts it down as it lies: nothing changes, and one undo still takes
// the text away. Another tool puts it down too. "図形の複写" floats a copy in the middle of the
// view, put down as one step of its own. A shadow given to the selection while the text tool
// is in force is put down before undo runs, so that undo takes the shadow back first.
// A text tool does not draw the last figure again: with one stored and nothing selected,
// "図形の複写" is greyed while a text tool is in force, and lights again with the figure
// tools or once a stamped text lies selected.
TEST_F(TextTools, TheFigureCopyIsGreyedUnderATextToolWithOnlyAFigureStored) {
  ClearLastShape();
  Choose(kLineTool);
  Drag({20, 100}, {120, 100});
  Choose(kPencilTool);
  ASSERT_TRUE(LastShapeExists()) << "the line is the last figure";
  ASSERT_FALSE(SelectionExists());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE)) << "the line can be drawn again";
  for (int32_t tool : {kLineTextTool, kBoxTextTool}) {
    SCOPED_TRACE(tool);
    Choose(tool);
    ASSERT_TRUE(LastShapeExists());
    EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE)) << "a text tool: no figure, nothing selected";
  }
  Choose(kLineTool);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE));
  Choose(kLineTextTool);
  Click(20, 30);
  Type("Text\r");
  ASSERT_TRUE(SelectionExists());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE)) << "the stamped text is copied";
}

TEST_F(TextTools, AStampedTextIsLeftSelectedWhereItLiesAndCopiedByTheFigureCopy) {
  ClearLastShape();
  Choose(kLineTextTool);
  Click(20, 30);
  const std::vector<unsigned char> before = Pixels();
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE)) << "nothing to copy yet";
  Type("Text\r");
  const std::vector<unsigned char> stamped = Pixels();
  ASSERT_NE(before, stamped);
  ASSERT_TRUE(SelectionExists()) << "the stamped text is the selection";
  EXPECT_FALSE(SelectionLifted()) << "lying where it was stamped";
  const vdatadef* p = document->Picture();
  int changed = 0, changedOutside = 0, selectedUnchanged = 0;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const size_t at = (size_t)y * p->rowBytes + 3 * x;
      const bool differs = std::memcmp(&before[at], &stamped[at], 3) != 0;
      const bool selected = CurrentSelection().Contains(x, y);
      changed += differs;
      changedOutside += differs && !selected;
      selectedUnchanged += selected && !differs;
    }
  EXPECT_LT(40, changed);
  EXPECT_EQ(0, changedOutside) << "every stamped pixel is selected";
  EXPECT_EQ(0, selectedUnchanged) << "and nothing else";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REPEAT_FIGURE)) << "図形の複写";
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY)) << "the text tool's copy: no characters selected";
  Choose(kRectSelectTool);
  ASSERT_TRUE(SelectionExists()) << "the selection tool takes it over";
  EXPECT_TRUE(TheToolHost.floatingSelectionExists && TheToolHost.floatingSelectionExists());
  Type("\r");
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(stamped, Pixels()) << "put down as it lies, nothing changes";
  Choose(1);
  EXPECT_EQ(before, Pixels()) << "one undo takes the text away: putting it down made no step";
  Choose(16);
  EXPECT_EQ(stamped, Pixels());

  // Another tool puts it down.
  Choose(kLineTextTool);
  Click(20, 60);
  Type("Copy\r");
  ASSERT_TRUE(SelectionExists());
  EXPECT_FALSE(TheToolHost.floatingSelectionExists()) << "the filters take the whole picture";
  const std::vector<unsigned char> two = Pixels();
  Choose(kPencilTool);
  EXPECT_FALSE(SelectionExists()) << "put down by the pencil";
  EXPECT_EQ(two, Pixels());

  // "図形の複写" after a stamped text: a copy floats in the middle of the view.
  Choose(kLineTextTool);
  Click(20, 90);
  Type("Dup\r");
  const std::vector<unsigned char> three = Pixels();
  const SelectionRegion textRegion = CurrentSelection();
  const EdRect text = textRegion.rect;
  Choose(CM_RTX_REPEAT_FIGURE);
  ASSERT_TRUE(SelectionLifted()) << "a copy floats";
  const EdRect copy = CurrentSelection().rect;
  EXPECT_EQ(text.right - text.left, copy.right - copy.left);
  EXPECT_EQ(text.bottom - text.top, copy.bottom - copy.top);
  EXPECT_NEAR(p->width / 2, (copy.left + copy.right) / 2, 1) << "in the middle of the view";
  EXPECT_NEAR(p->height / 2, (copy.top + copy.bottom) / 2, 1);
  Type("\r");
  EXPECT_FALSE(SelectionExists());
  const std::vector<unsigned char> copied = Pixels();
  for (int32_t y = text.top; y <= text.bottom; ++y)
    for (int32_t x = text.left; x <= text.right; ++x) {
      const size_t from = (size_t)y * p->rowBytes + 3 * x;
      const size_t to = (size_t)(y + copy.top - text.top) * p->rowBytes + 3 * (x + copy.left - text.left);
      if (textRegion.Contains(x, y))
        ASSERT_EQ(0, std::memcmp(&three[from], &copied[to], 3)) << "the copy of " << x << "," << y;
    }
  Choose(1);
  EXPECT_EQ(three, Pixels()) << "undo takes the copy away";
  Choose(1);
  EXPECT_EQ(two, Pixels()) << "and then the text";

  // A shadow given to the stamped text while the text tool is in force.
  Choose(kLineTextTool);
  Click(120, 30);
  Type("S\r");
  const std::vector<unsigned char> alone = Pixels();
  ASSERT_TRUE(ShadowSelection(true));
  ASSERT_TRUE(SelectionLifted());
  ASSERT_NE(alone, Pixels()) << "the shadow shows";
  Choose(1);
  EXPECT_EQ(alone, Pixels()) << "undo takes the shadow back";
  Choose(1);
  EXPECT_EQ(two, Pixels()) << "and then the text";
}

// A committed text's colours join the picture's last-used colours, the last character's
// in front, stamped or made a layer.
TEST_F(TextTools, ACommittedTextsColoursJoinTheLastUsedColours) {
  DrawingColours& colours = ColoursOf(*document->Picture());
  for (const bool layer : {false, true}) {
    SCOPED_TRACE(layer);
    TextOptions.Set(layer ? kTextOptNewLayer : 0);
    SetMenuMode(kFullMenu);
    colours.lastUsedCount = 0;
    Choose(kLineTextTool);
    Click(20, layer ? 90 : 40);
    colours.lineBasic = 0x00FF00;
    Type("a");
    colours.lineBasic = 0x0000FF;
    Type("b\r");
    ASSERT_EQ(2, colours.lastUsedCount);
    EXPECT_EQ(0x0000FFu, colours.lastUsed[0]) << "the last character's colour in front";
    EXPECT_EQ(0x00FF00u, colours.lastUsed[1]);
  }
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
  SetMenuMode(kFullMenu);  // layers are handled in the full menu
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
  // Command 84 edits the layer's text again, once the user has been told that the layer is
  // made anew.
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Tool());
  ASSERT_EQ(1u, gTextBoxes.size());
  EXPECT_EQ("文字の再編集を行うとレイヤーを作り直します。レイヤー作成後に編集したデータはなくなります。", gTextBoxes[0]);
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

// A line in two faces with a symbol (its code a lead byte), a shadow in the ground colour
// and its last character in another colour, made a layer: edited again after the panel,
// the faces and the colours changed, each character has its own face back, the symbol its
// symbol face as one byte, the picture its basic and ground colours; changed and changed
// back and committed, the layer's pixels are as they were.
TEST_F(TextTools, AReEditedLineKeepsItsFacesSymbolsAndColours) {
  ScopedGetDC screen(nullptr);
  const FontList* fonts = GetInstalledFontList(screen.Get());
  ASSERT_NE(nullptr, fonts);
  // Two installed Western TrueType faces.
  std::vector<std::string> western;
  for (const FontEntry& e : fonts->entries)
    if ((e.flags & kFontTrueTypeWestern) && e.name[0] != '@' && western.size() < 2) western.push_back(e.name);
  ASSERT_EQ(2u, western.size());
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);
  TextStyleFlags.Set(kTextShadow);
  TextShadowDx.Set(2);
  TextShadowDy.Set(2);
  auto setSlot = [](int slot, const std::string& face) {
    std::memset(ProgramSettings + slot, 0, kFaceSlotSize);
    std::memcpy(ProgramSettings + slot, face.c_str(), face.size());
  };
  setSlot(kWesternFaceOffset, western[0]);
  setSlot(kSymbolFaceOffset, "Symbol");
  DrawingColours& colours = ColoursOf(*document->Picture());
  colours.lineGround = 0xFF0000;
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  Choose(kLineTextTool);
  auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  Click(20, 60);
  Type("Ab");
  setSlot(kWesternFaceOffset, western[1]);
  Type("c");
  SendMessageA(GetDlgItem(panel->Basic()->GetHandle(), kLetterSymbols), BM_CLICK, 0, 0);
  PumpText();
  ASSERT_NE(nullptr, TheSymbolWindow());
  TheSymbolWindow()->Grid()->SetSelection(0xE5 - 32);  // the summation sign in Symbol: a lead byte
  SendMessageA(GetDlgItem(TheSymbolWindow()->GetHandle(), kSymbolTypeButton), BM_CLICK, 0, 0);
  PumpText();
  colours.lineBasic = 0x00FF00;
  Type("d");
  ASSERT_EQ("Abc\xE5" "d", Tool()->Text());
  const std::vector<TextCharCell> typed(Tool()->Cells(), Tool()->Cells() + 5);
  Type("\r");
  VDefLayer* layer = list->Current();
  ASSERT_NE(nullptr, layer->GetTextObject());
  EXPECT_STREQ("Abcd", layer->record.name) << "the layer is named without the symbol";
  EXPECT_EQ("Abcd", LastCommittedText());
  const LayerId id = layer->Id();
  const LayerRect place = layer->Bounds();
  const std::vector<unsigned char> pixels(layer->picture.pixels,
                                          layer->picture.pixels + (size_t)layer->picture.rowBytes * layer->picture.height);
  // The panel changed meanwhile.
  setSlot(kWesternFaceOffset, "Tahoma" == western[0] ? western[1] : "Tahoma");
  setSlot(kSymbolFaceOffset, "Wingdings");
  colours.lineBasic = 0x000000;
  colours.lineGround = 0xFFFFFF;
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Tool());
  ASSERT_EQ(5, Tool()->TextLength());
  for (int i = 0; i < 5; ++i) {
    const TextCharCell& c = Tool()->Cells()[i];
    EXPECT_STREQ(typed[i].face, c.face) << i;
    EXPECT_EQ(typed[i].faceFlags & 3, c.faceFlags & 3) << i;
    EXPECT_EQ(typed[i].lead, c.lead) << i;
    EXPECT_EQ(typed[i].trail, c.trail) << i;
    EXPECT_EQ(typed[i].colour & 0xFFFFFF, c.colour & 0xFFFFFF) << i;
  }
  EXPECT_EQ("Abc\xE5" "d", Tool()->Text()) << "the symbol is one byte, not the lead of a pair";
  EXPECT_EQ(0x00FF00u, colours.lineBasic) << "the last character's colour";
  EXPECT_EQ(0xFF0000u, colours.lineGround) << "the shadow's colour";
  // A change taken back: the text is laid out and made again from what was loaded.
  Type("x\b");
  Type("\r");
  layer = list->Current();
  ASSERT_NE(nullptr, layer);
  EXPECT_NE(id, layer->Id()) << "the layer was made again";
  EXPECT_EQ(place.left, layer->Bounds().left);
  EXPECT_EQ(place.top, layer->Bounds().top);
  ASSERT_EQ(place.right, layer->Bounds().right);
  ASSERT_EQ(place.bottom, layer->Bounds().bottom);
  EXPECT_TRUE(pixels == std::vector<unsigned char>(layer->picture.pixels,
                                                   layer->picture.pixels + (size_t)layer->picture.rowBytes *
                                                                               layer->picture.height))
      << "the layer's pixels as before";
}

// A text layer's text follows the picture: re-edited after 画像サイズ to half it comes at
// half its place and size, after a crop moved by the crop's origin, and after the crop is
// undone at its place again.
TEST_F(TextTools, AReEditedTextFollowsTheImageSizeACropAndUndo) {
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  Choose(kLineTextTool);
  Click(40, 60);
  Type("Hi");
  Type("\r");
  const LayerId id = list->Current()->Id();
  const void* text = list->Current()->GetTextObject();
  ASSERT_NE(nullptr, text);
  const int32_t y = TextObjectInt(text, kTextObjOriginY);
  auto reEdit = [&] {
    list->SetCurrent(list->FindLayer(id));
    Choose(kEditLayerTextCommand);
    const POINT at = Tool() ? Tool()->Anchor() : POINT{-1, -1};
    const uint16_t size = TextCharSizeOf(TextObjectCharAt(list->FindLayer(id)->GetTextObject(), 0));
    Type("\x1b");
    Choose(kLineTextTool);
    return std::vector<int32_t>{at.x, at.y, size};
  };
  ASSERT_EQ((std::vector<int32_t>{40, y, 20}), reEdit());
  ASSERT_TRUE(list->ResizeAll(100, 60, 72, 72, true));
  EXPECT_EQ((std::vector<int32_t>{20, y / 2, 10}), reEdit());
  ASSERT_TRUE(list->CropAll(EdRect{5, 90, 4, 50}));
  EXPECT_EQ((std::vector<int32_t>{15, y / 2 - 4, 10}), reEdit());
  Undo();
  EXPECT_EQ((std::vector<int32_t>{20, y / 2, 10}), reEdit());
}

// The input method comes up with the line in the mode last used, its composition window at
// the caret's left and its bottom less 16 view pixels, kept 40 view pixels inside the
// picture's right edge; it rests while a dialog is open, and when input ends the mode it was
// left in is stored.
TEST_F(TextTools, TheInputMethodComesUpAtTheCaretInTheLastMode) {
  TextInputMode.Set(3);
  Choose(kLineTextTool);
  Click(40, 60);
  HIMC context = ImmGetContext(view->HWindow);
  ASSERT_NE(nullptr, context);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  DWORD conversion = 0, sentence = 0;
  ASSERT_TRUE(ImmGetConversionStatus(context, &conversion, &sentence));
  EXPECT_EQ(DWORD(IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN), conversion & 0x1F);
  const int32_t zoom = view->GetZoom();
  auto composition = [&] {
    COMPOSITIONFORM form{};
    ImmGetCompositionWindow(context, &form);
    return form.ptCurrentPos;
  };
  POINT caret{};
  GetCaretPos(&caret);
  // the empty line's caret: as high as the text size (20)
  EXPECT_EQ(caret.x, composition().x);
  EXPECT_NEAR(caret.y + (20 * zoom / 16 - 16), composition().y, 1);
  Type("ab");
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, composition().x) << "it follows the caret";
  // near the right edge it keeps 40 view pixels inside the picture
  Type("\x1b");
  Click(198, 60);
  EdRect visible{0, -1, 0, -1};
  ASSERT_TRUE(TheToolHost.visiblePictRect && TheToolHost.visiblePictRect(&visible));
  int32_t vx = 0, vy = 0;
  const int32_t old = gViewScale;
  gViewScale = zoom;
  PictureToView(visible.right - 40 * 16 / zoom, 0, &vx, &vy);
  gViewScale = old;
  EXPECT_EQ(vx, composition().x);
  GetCaretPos(&caret);
  EXPECT_GT(caret.x, composition().x) << "the caret itself is nearer the edge";
  // a dialog takes the input: the input method rests and comes back
  ShowTextToolCaret(0);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  ShowTextToolCaret(1);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  // the user switched to full-width without romaji; the tool ends: that mode is kept
  ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, sentence);
  DestroyCurrentTool();
  EXPECT_EQ(1, TextInputMode.Get());
  EXPECT_FALSE(ImmGetOpenStatus(context));
  ImmReleaseContext(view->HWindow, context);
}

// With the line-text tool the Edit menu follows the typed text: 貼り付け once a click has
// started the line and while text is on the clipboard, すべて選択 while the line is edited,
// コピー and 切り取り while characters are selected.
TEST_F(TextTools, TheEditMenuFollowsTheTypedText) {
  auto setClipboard = [&](const char* text) {
    ASSERT_TRUE(OpenClipboard(view->HWindow));
    EmptyClipboard();
    if (text) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
      std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
      GlobalUnlock(h);
      SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
  };
  auto menu = [] {
    std::string s;
    for (UINT id : {CM_RTX_COPY, CM_RTX_CUT, CM_RTX_PASTE, CM_RTX_SELECT_ALL}) s += IsQuorCommandEnabled(id) ? '1' : '0';
    return s;
  };
  setClipboard("xy");
  Choose(kLineTextTool);
  EXPECT_EQ("0000", menu()) << "before a click nothing is typed";
  Click(30, 60);
  EXPECT_EQ("0011", menu());
  Type("abc");
  EXPECT_EQ("0011", menu()) << "nothing selected";
  HoldShift(true);
  KeyDown(VK_LEFT);
  HoldShift(false);
  EXPECT_EQ("1111", menu());
  setClipboard(nullptr);
  EXPECT_EQ("1101", menu()) << "no text on the clipboard";
  KeyDown(VK_END);
  EXPECT_EQ("0001", menu());
  Type("\r");
  setClipboard("xy");
  EXPECT_EQ("0011", menu()) << "input goes on below";
  setClipboard(nullptr);
}

// A typed line under the mouse. Hovering shows what a press would do (the cursors); a drag
// on the frame's edge moves the text (with Shift along one axis; dropped where none of it
// shows it goes back), a drag on a handle lengthens the frame and the letters spread to fill
// it, and a drag inside selects characters. While a drag runs the cursor is the drag cursor,
// the information window shows the offset and the status bar what Shift does.
TEST_F(TextTools, ALineIsMovedResizedAndSelectedWithTheMouse) {
  TextCharSpacing.Set(0);
  StatusWindow* status = StatusWindow::Main();
  ASSERT_NE(nullptr, status);
  const auto shiftHint = [&] {
    for (int i = 0; i < status->CountParts(); ++i) {
      const std::string& text = status->Part(i)->GetText();
      if (text.compare(0, 6, "SHIFT:") == 0) return text;
    }
    return std::string();
  };
  const auto cursor = [] {
    const int32_t now = SetViewCursor(0);
    SetViewCursor(now);
    return now;
  };
  const auto hover = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(x, y));
    PumpText();
    return cursor();
  };
  Choose(kLineTextTool);
  Click(20, 50);
  Type("abcdef");
  ASSERT_EQ(6, Tool()->TextLength());
  EdRect f = Tool()->Frame();
  int32_t midY = (f.top + f.bottom) / 2;
  struct Hover {
    int32_t x, y, cursor;
    const char* where;
  } hovers[] = {
      {150, 100, 9, "outside"},
      {f.left, midY, 5, "the edge"},
      {(f.left + f.right) / 2, midY, 42, "inside"},
      {f.right, f.bottom, 62, "a handle"},
  };
  for (const Hover& h : hovers) EXPECT_EQ(h.cursor, hover(h.x, h.y)) << h.where;

  // The edge dragged by (10, 5), looked at before the release.
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(f.left, midY));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(f.left + 10, midY + 5));
  PumpText();
  EXPECT_EQ(16, cursor());
  EXPECT_EQ(kInfoPointer | kInfoOffset, CurrentInfoMeasurements().mode);
  EXPECT_EQ(10, CurrentInfoMeasurements().dx);
  EXPECT_EQ(5, CurrentInfoMeasurements().dy);
  EXPECT_EQ("SHIFT:水平垂直", shiftHint());
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(f.left + 10, midY + 5));
  PumpText();
  EXPECT_EQ(30, Tool()->Anchor().x);
  EXPECT_EQ(55, Tool()->Anchor().y);
  EXPECT_EQ(kInfoPointer, CurrentInfoMeasurements().mode);
  EXPECT_EQ("SHIFT:", shiftHint());
  EXPECT_EQ("abcdef", Tool()->Text()) << "a drag types nothing";

  f = Tool()->Frame();
  midY = (f.top + f.bottom) / 2;
  HoldShift(true);
  Drag(POINT{f.left, midY}, POINT{f.left + 20, midY + 3});
  HoldShift(false);
  EXPECT_EQ(50, Tool()->Anchor().x) << "with Shift the larger offset only";
  EXPECT_EQ(55, Tool()->Anchor().y);
  f = Tool()->Frame();
  Drag(POINT{f.left, midY}, POINT{f.left - 190, midY});
  EXPECT_EQ(50, Tool()->Anchor().x) << "dropped outside the picture: back where it was";

  // The bottom-right handle: the right side follows, the left-aligned anchor stays.
  f = Tool()->Frame();
  Drag(POINT{f.right, f.bottom}, POINT{f.right + 30, f.bottom + 20});
  const EdRect longer = Tool()->Frame();
  EXPECT_GT(TextCharSpacing.Get(), 3) << "the letters spread";
  // Whole pixels between the letters: the line fits the dragged frame, short by at most
  // a pixel a gap (five gaps).
  EXPECT_LE(longer.right, f.right + 30);
  EXPECT_GE(longer.right, f.right + 30 - 5);
  EXPECT_EQ(f.top, longer.top) << "a line keeps its height";
  EXPECT_EQ(50, Tool()->Anchor().x);

  // From the second character to the fifth: "bcd" selected; copy and cut offered.
  const TextCharCell* c = Tool()->Cells();
  const int32_t y = (longer.top + longer.bottom) / 2;
  Drag(POINT{50 + c[1].x + 1, y}, POINT{50 + c[4].x + 1, y});
  EXPECT_EQ(1, Tool()->SelectionStart());
  EXPECT_EQ(4, Tool()->SelectionEnd());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY));
  EXPECT_EQ(50, Tool()->Anchor().x) << "a drag inside does not move the text";
  Click(50 + c[2].x + 1, y);
  EXPECT_EQ(-1, Tool()->SelectionStart()) << "a click inside drops the selection";
  EXPECT_EQ(2, Tool()->Caret());
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY));
}

// A text of one character has no length to fit: a drag on its handle moves it.
TEST_F(TextTools, AOneCharacterTextMovesByItsHandle) {
  Choose(kLineTextTool);
  Click(40, 50);
  Type("W");
  const EdRect f = Tool()->Frame();
  const int32_t spacing = TextCharSpacing.Get();
  Drag(POINT{f.right, f.bottom}, POINT{f.right + 12, f.bottom + 6});
  EXPECT_EQ(52, Tool()->Anchor().x);
  EXPECT_EQ(56, Tool()->Anchor().y);
  EXPECT_EQ(spacing, TextCharSpacing.Get());
}

// In the simple menus, where no layer palette is at hand, "新規ﾚｲﾔｰ" left on from the full
// menu does not make a layer: the text goes into the picture.
TEST_F(TextTools, TheSimpleMenuStampsTextInsteadOfMakingALayer) {
  TextOptions.Set(kTextOptNewLayer);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  const int32_t layers = list->Count();
  const std::vector<unsigned char> background = Pixels();
  for (int mode : {0, 1}) {
    SetMenuMode(mode);
    Choose(kLineTextTool);
    Click(30, 40 + 30 * mode);
    Type("Hi");
    Type("\r");
    EXPECT_EQ(layers, list->Count()) << mode;
  }
  EXPECT_NE(background, Pixels()) << "the text is in the picture";
  SetMenuMode(kFullMenu);
}

// Double-byte characters arrive as a lead and a trail byte through WM_CHAR: one character
// each, set in the Japanese face, stored with both bytes and the face kind 1.
TEST_F(TextTools, JapaneseCharactersTakeTheJapaneseFace) {
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);  // layers are handled in the full menu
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

namespace {

// "文字編集" answered by the test: each opening takes the next answer and records the
// initial text it was given.
struct DialogAnswer {
  int result;
  std::string text;
};
std::vector<DialogAnswer> gAnswers;
std::vector<std::string> gInitials;
int AnswerLetterBlock(const char* initial, std::string* text) {
  gInitials.push_back(initial ? initial : "(null)");
  if (gAnswers.empty()) return kLetterBlockCancelled;
  const DialogAnswer a = gAnswers.front();
  gAnswers.erase(gAnswers.begin());
  if (a.result == kLetterBlockText) *text = a.text;
  return a.result;
}

}  // namespace

// A click opens "文字編集"; its text is laid out in lines: a break before the first character
// and after the last make no line, an empty middle line advances by the line spacing plus the
// size; centred lines are centred each on the anchor. Enter stamps it as one undo step and
// goes on below.
TEST_F(TextTools, BoxTextLaysOutTheDialogsLinesAndStampsThem) {
  SetLetterBlockRunner(AnswerLetterBlock);
  gInitials.clear();
  TextLineSpacing.Set(4);
  TextLayoutMode.Set(kTextCentred);
  gAnswers = {{kLetterBlockText, "\r\nWWWW\r\n\r\ni\r\n"}};
  Choose(kBoxTextTool);
  ASSERT_NE(nullptr, Box());
  Click(100, 20);
  ASSERT_EQ(1u, gInitials.size()) << "the release opens the dialog";
  ASSERT_EQ(3u, Box()->Lines().size());
  EXPECT_EQ(0, Box()->Lines()[1].count) << "the empty middle line";
  EXPECT_EQ(4, Box()->Lines()[2].first);
  ASSERT_EQ(5u, Box()->Cells().size());
  const TextCharCell& w = Box()->Cells()[0];
  const TextCharCell& i = Box()->Cells()[4];
  // Line 3's origin is two line advances below: (4 + height of W) + (4 + size).
  EXPECT_EQ(w.y + (4 + w.height) + (4 + 20), i.y);
  // Centred: both lines' middles sit on the anchor.
  const int32_t wMiddle = (Box()->Cells()[0].x + Box()->Cells()[3].x + Box()->Cells()[3].advance) / 2;
  EXPECT_LE(std::abs(wMiddle), 2);
  EXPECT_LE(std::abs(i.x + i.advance / 2), 2);
  EXPECT_EQ(0, BlueCount()) << "nothing is stamped while editing";
  const std::vector<unsigned char> before = Pixels();
  Type("\r");
  EXPECT_TRUE(Box()->Text().empty());
  EXPECT_GT(BlueCount(), 40);
  EXPECT_EQ(100, Box()->Anchor().x);
  EXPECT_EQ(20 + 4 + i.height, Box()->Anchor().y) << "one line of all the characters below";
  const std::vector<unsigned char> after = Pixels();
  Choose(1);
  EXPECT_EQ(before, Pixels()) << "undo";
  Choose(16);
  EXPECT_EQ(after, Pixels()) << "redo";
}

// The box-text tool's own "文字編集" in the running program: while it is open the floating
// tool windows are held disabled (one modal dialog counted), its controls have the program's
// dialog font, and its cancel leaves the tool without a text; the count is back at none.
struct OpenLetterBlock {
  int depth = -1;
  bool fontShared = false;
  bool seen = false;
  std::vector<HWND> enabledToolWindows;  // of the program's floating tool windows
};
// The program's floating tool windows (the palettes) shown now; those taking input.
std::vector<HWND> ShownToolWindows() {
  HWND windows[32] = {};
  std::vector<HWND> shown;
  const int n = RegisteredToolWindows(windows, 32);
  for (int i = 0; i < n; ++i)
    if (::IsWindow(windows[i]) && ::IsWindowVisible(windows[i]) && !(::GetWindowLongA(windows[i], GWL_STYLE) & WS_CHILD))
      shown.push_back(windows[i]);
  return shown;
}
std::vector<HWND> EnabledOf(const std::vector<HWND>& windows) {
  std::vector<HWND> enabled;
  for (HWND w : windows)
    if (::IsWindowEnabled(w)) enabled.push_back(w);
  return enabled;
}
OpenLetterBlock gOpenLetterBlock;
void CALLBACK LookAtLetterBlock(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM found) -> BOOL {
        char caption[32] = {};
        ::GetWindowTextA(w, caption, sizeof caption);
        if (std::string(caption) != "文字編集" || !::IsWindowVisible(w)) return TRUE;
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  gOpenLetterBlock.seen = true;
  gOpenLetterBlock.depth = ModalDialogDepth();
  gOpenLetterBlock.enabledToolWindows = EnabledOf(ShownToolWindows());
  const HFONT font = reinterpret_cast<HFONT>(::SendDlgItemMessageA(dialog, 6231, WM_GETFONT, 0, 0));
  gOpenLetterBlock.fontShared = font != nullptr && font == DialogFont();
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(TextTools, TheBoxTextDialogHoldsTheToolWindowsDisabledWhileOpen) {
  // The program's own answers to the framework, as its start sets them.
  SetFrameworkHost(&RtxFrameworkHost::Instance());
  SetLetterBlockRunner(nullptr);
  gOpenLetterBlock = OpenLetterBlock{};
  Choose(kBoxTextTool);
  ASSERT_NE(nullptr, Box());
  ASSERT_EQ(0, ModalDialogDepth());
  // The tool palette and the tool's option panel float beside the frame, taking input.
  const std::vector<HWND> palettes = ShownToolWindows();
  ASSERT_FALSE(palettes.empty());
  EXPECT_NE(std::find(palettes.begin(), palettes.end(), CommandPaletteWindow()), palettes.end());
  ASSERT_EQ(palettes, EnabledOf(palettes));
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, LookAtLetterBlock);
  Click(100, 20);
  ::KillTimer(nullptr, timer);
  ASSERT_TRUE(gOpenLetterBlock.seen);
  EXPECT_EQ(1, gOpenLetterBlock.depth);
  EXPECT_TRUE(gOpenLetterBlock.fontShared);
  EXPECT_EQ(gOpenLetterBlock.enabledToolWindows, std::vector<HWND>{}) << "the palettes take no input meanwhile";
  EXPECT_EQ(0, ModalDialogDepth());
  EXPECT_EQ(palettes, EnabledOf(palettes)) << "the palettes take input again";
  EXPECT_TRUE(Box()->Text().empty());
}

// 編集 › コピー and 切り取り (Ctrl+C, Ctrl+X, as the frame gets them) with the box-text tool:
// while a text is edited they are offered and take the whole text, the cut clearing it;
// once the text is stamped they are greyed and leave the stamped text alone, in the
// picture and on the clipboard: the tool has no text to take.
TEST_F(TextTools, BoxTextCopyAndCutTakeTheTextBeingEditedOnly) {
  SetLetterBlockRunner(AnswerLetterBlock);
  auto menu = [&](UINT id) {
    SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, id, 0);
    PumpText();
  };
  gAnswers = {{kLetterBlockText, "Box"}};
  Choose(kBoxTextTool);
  Click(20, 30);
  ASSERT_EQ("Box", Box()->Text());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY)) << "a text is edited";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_CUT));
  menu(CM_RTX_COPY);
  EXPECT_EQ("Box", GetClipboardText().value_or("none"));
  EXPECT_EQ("Box", Box()->Text()) << "copied, not cut";
  Click(190, 110);  // outside: stamped
  ASSERT_TRUE(Box()->Text().empty());
  ASSERT_TRUE(SelectionExists()) << "the stamped text lies selected";
  const std::vector<unsigned char> stamped = Pixels();
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY)) << "no text to copy";
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_CUT));
  menu(CM_RTX_CUT);
  menu(CM_RTX_COPY);
  EXPECT_EQ(stamped, Pixels()) << "the stamped text stays";
  EXPECT_FALSE(ClipboardHasPicture()) << "no picture of it on the clipboard";
  EXPECT_EQ("Box", GetClipboardText().value_or("none"));

  gAnswers = {{kLetterBlockText, "Two"}};
  Click(20, 80);
  ASSERT_EQ("Two", Box()->Text());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_CUT));
  menu(CM_RTX_CUT);
  EXPECT_TRUE(Box()->Text().empty()) << "cut";
  EXPECT_EQ("Two", GetClipboardText().value_or("none"));
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY)) << "nothing left to copy";
  EXPECT_EQ(stamped, Pixels());
}

// The dialog's three answers: cancelled leaves the tool as it was, unchanged takes the last
// committed text, a text replaces the current one. A press inside the text reopens the
// dialog with it; the Edit menu's undo swaps the text back.
TEST_F(TextTools, BoxTextDialogAnswersAndTheTextUndoSwap) {
  SetLetterBlockRunner(AnswerLetterBlock);
  gInitials.clear();
  gAnswers = {{kLetterBlockCancelled, ""}};
  Choose(kBoxTextTool);
  Click(20, 40);
  EXPECT_TRUE(Box()->Cells().empty()) << "cancelled";
  gAnswers = {{kLetterBlockText, "Box"}};
  Click(20, 40);
  EXPECT_EQ("Box", Box()->Text());
  Type("\r");  // committed: "Box" is the last text
  gAnswers = {{kLetterBlockUnchanged, ""}};
  Click(20, 90);
  ASSERT_EQ(3u, gInitials.size());
  EXPECT_EQ("Box", gInitials[2]) << "a new text starts from the last committed one";
  EXPECT_EQ("Box", Box()->Text()) << "closed unchanged: the last text is laid out";
  // A press inside the text and its release open the dialog with the text.
  const EdRect f = Box()->Frame();
  gAnswers = {{kLetterBlockText, "Box\r\nTwo"}};
  Click((f.left + f.right) / 2, (f.top + f.bottom) / 2);
  ASSERT_EQ(4u, gInitials.size());
  EXPECT_EQ("Box", gInitials[3]);
  EXPECT_EQ("Box\r\nTwo", Box()->Text());
  EXPECT_EQ(2u, Box()->Lines().size());
  gAnswers = {{kLetterBlockUnchanged, ""}};
  Click((f.left + f.right) / 2, (f.top + f.bottom) / 2);
  EXPECT_EQ("Box\r\nTwo", Box()->Text()) << "closed unchanged: untouched";
  EXPECT_TRUE(UndoCommandAllowed(false));
  Choose(1);
  EXPECT_EQ("Box", Box()->Text());
  EXPECT_TRUE(UndoCommandAllowed(true));
  Choose(16);
  EXPECT_EQ("Box\r\nTwo", Box()->Text());
  // Esc clears the text; the Edit menu's undo is the picture's again.
  Type("\x1b");
  EXPECT_TRUE(Box()->Text().empty());
}

// A press on the frame's edge and a drag move the text; dropped wholly outside the picture
// it goes back. With "新規ﾚｲﾔｰ" the box text becomes a layer of kind 1 with its line table,
// which command 84 loads into the box-text tool again.
TEST_F(TextTools, BoxTextMovesBecomesALayerAndIsEditedAgain) {
  SetLetterBlockRunner(AnswerLetterBlock);
  gInitials.clear();
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);  // layers are handled in the full menu
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  const int32_t layers = list->Count();
  gAnswers = {{kLetterBlockText, "Top\r\nEnd"}};
  Choose(kBoxTextTool);
  Click(30, 40);
  ASSERT_EQ(2u, Box()->Lines().size());
  EdRect f = Box()->Frame();
  Drag(POINT{f.left, (f.top + f.bottom) / 2}, POINT{f.left + 10, (f.top + f.bottom) / 2 + 5});
  EXPECT_EQ(40, Box()->Anchor().x) << "moved by the drag on the edge";
  EXPECT_EQ(45, Box()->Anchor().y);
  EXPECT_EQ(1u, gInitials.size()) << "a drag on the edge opens no dialog";
  f = Box()->Frame();
  Drag(POINT{f.left, (f.top + f.bottom) / 2}, POINT{f.left - 150, (f.top + f.bottom) / 2});
  EXPECT_EQ(40, Box()->Anchor().x) << "dropped outside the picture: back where it was";
  Click(190, 110);  // outside the text: committed
  ASSERT_EQ(layers + 1, list->Count());
  VDefLayer* layer = list->Current();
  EXPECT_STREQ("Top End", layer->record.name);
  const void* text = layer->GetTextObject();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(1, TextObjectInt(text, kTextObjKind));
  EXPECT_EQ(2, TextObjectInt(text, kTextObjLineCount));
  EXPECT_EQ(40, TextObjectInt(text, kTextObjOriginX));
  EXPECT_EQ("Top\r\nEnd", TextObjectPlainText(text));
  // Command 84 loads it into the box-text tool; a changed text replaces the layer.
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Box());
  EXPECT_EQ("Top\r\nEnd", Box()->Text());
  EXPECT_FALSE(layer->IsVisible()) << "lifted out of the composite while edited";
  f = Box()->Frame();
  gAnswers = {{kLetterBlockText, "Top\r\nMid\r\nEnd"}};
  Click((f.left + f.right) / 2, (f.top + f.bottom) / 2);
  Click(190, 110);
  ASSERT_EQ(layers + 1, list->Count()) << "the edited text replaces its layer";
  EXPECT_EQ("Top\r\nMid\r\nEnd", TextObjectPlainText(list->Current()->GetTextObject()));
  EXPECT_TRUE(list->Current()->IsVisible());
}

// A box text edited again takes its faces back into the slots (a Japanese one into the
// Japanese slot, the others into the Western one) and its first character's colour and its
// decoration colour as the picture's basic and ground colours, whatever the panel holds now;
// the panel then shows the text's size.
TEST_F(TextTools, AReEditedBoxTextTakesItsFacesAndColoursBack) {
  ScopedGetDC screen(nullptr);
  const FontList* fonts = GetInstalledFontList(screen.Get());
  ASSERT_NE(nullptr, fonts);
  std::string western;
  for (const FontEntry& e : fonts->entries)
    if ((e.flags & kFontTrueTypeWestern) && !(e.flags & 0x21) && e.name[0] != '@' && std::strcmp(e.name, "Arial") != 0)
      western = e.name;
  ASSERT_FALSE(western.empty());
  SetLetterBlockRunner(AnswerLetterBlock);
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);
  std::memset(ProgramSettings + kWesternFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kWesternFaceOffset, western.c_str(), western.size());
  DrawingColours& colours = ColoursOf(*document->Picture());
  colours.lineBasic = 0x00FF00;
  colours.lineGround = 0xFF0000;
  gAnswers = {{kLetterBlockText, "Top\r\nEnd"}};
  TextSize.Set(20);
  Choose(kBoxTextTool);
  auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  Click(30, 40);
  Click(190, 110);  // committed as a layer
  ASSERT_NE(nullptr, document->Layers()->Current()->GetTextObject());
  std::memset(ProgramSettings + kWesternFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kWesternFaceOffset, "Arial", 6);
  colours.lineBasic = 0x000000;
  colours.lineGround = 0xFFFFFF;
  TextSize.Set(36);
  panel->Basic()->Refresh();
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Box());
  ASSERT_EQ(panel, dynamic_cast<LetterTool*>(TheOptionPanel()));
  EXPECT_EQ(20u, GetDlgItemInt(panel->Basic()->GetHandle(), kLetterSizeEdit, nullptr, FALSE)) << "the panel";
  EXPECT_STREQ(western.c_str(), reinterpret_cast<const char*>(ProgramSettings + kWesternFaceOffset));
  EXPECT_EQ(0x00FF00u, colours.lineBasic);
  EXPECT_EQ(0xFF0000u, colours.lineGround);
  Type("\x1b");
}

// A box-text layer and a line-text layer saved in the program's own file and opened again:
// each layer keeps its text object, and command 84 edits each with its own tool.
TEST_F(TextTools, TextLayersComeBackFromTheLayeredFileAndAreEditedAgain) {
  SetLetterBlockRunner(AnswerLetterBlock);
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);  // layers are handled in the full menu
  gAnswers = {{kLetterBlockText, "Two\r\nLines"}};
  Choose(kBoxTextTool);
  Click(20, 30);
  Click(190, 110);  // committed as a layer
  Choose(kLineTextTool);
  Click(20, 90);
  Type("One");
  Type("\r");
  ASSERT_EQ(3, document->Layers()->Count());
  const std::string path = dir.File("text.qrp");
  SetNativeDocumentDescriber(&DescribeNativeDocument);  // as every editable document sets it
  ASSERT_TRUE(document->SaveFile(path.c_str()));
  DestroyCurrentTool();

  ImageDocumentMaker maker(&app);
  SetDocumentMaker(&maker);
  auto* again = dynamic_cast<VDefData*>(app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
  SetDocumentMaker(nullptr);
  ASSERT_NE(nullptr, again);
  PumpText();
  ASSERT_EQ(again->Picture(), gCurrentPicture);
  VDefLayerList* list = again->Layers();
  ASSERT_EQ(3, list->Count());
  VDefLayer* line = list->Current();
  ASSERT_NE(nullptr, line->GetTextObject());
  EXPECT_EQ("One", TextObjectPlainText(line->GetTextObject()));
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Tool()) << "line text goes back to the line-text tool";
  EXPECT_EQ("One", Tool()->Text());
  EXPECT_EQ(20, Tool()->Anchor().x);
  DestroyCurrentTool();
  // The layer below holds the box text.
  VDefLayer* boxLayer = nullptr;
  for (int32_t i = 0; i < list->Count(); ++i) {
    VDefLayer* l = list->At(i);
    if (l->GetTextObject() && TextObjectInt(l->GetTextObject(), kTextObjKind) == 1) boxLayer = l;
  }
  ASSERT_NE(nullptr, boxLayer);
  list->SetCurrent(boxLayer);
  Choose(kEditLayerTextCommand);
  ASSERT_NE(nullptr, Box()) << "box text goes back to the box-text tool";
  EXPECT_EQ("Two\r\nLines", Box()->Text());
  ASSERT_EQ(2u, Box()->Lines().size());
  EXPECT_EQ(20, Box()->Anchor().x);
  EXPECT_EQ(30, Box()->Anchor().y);
}

// On a 1-bit picture the letters are bits: index 1 sets them, index 0 clears them, as one
// undo step; nothing outside the letters changes.
TEST_F(TextTools, TextOnAOneBitPictureSetsOrClearsItsBits) {
  struct Case {
    uint8_t fill;
    uint8_t index;
  } const cases[] = {{0x00, 1}, {0xFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.index));
    auto* mono = new VDefData(&app);
    Colorpctldef source{};
    source.bits = 1;
    source.width = 200;
    source.height = 120;
    source.rowBytes = ((200 + 31) / 32) * 4;
    source.planeSize = uint32_t(source.rowBytes) * 120;
    std::vector<uint8_t> plane(source.planeSize, c.fill);
    source.pixels = plane.data();
    PalletDef palette[256] = {};
    palette[1] = PalletDef{255, 255, 255, 0};
    ASSERT_TRUE(mono->TakePicture(source, palette, 2, false, 72, 72));
    auto* monoWindow = new VDefWind(mono, 800, 600);
    ASSERT_TRUE(monoWindow->Create());
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)monoWindow->HWindow, 0);
    PumpText();
    view = monoWindow->GetImagePane()->GetImageView();
    gUnderText = view->HWindow;
    ASSERT_EQ(mono->Picture(), gCurrentPicture);
    DrawingColours& colours = ColoursOf(*mono->Picture());
    colours.lineBasicIndex = c.index;
    const vdatadef* p = mono->Picture();
    auto changed = [&] {
      int n = 0;
      for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < p->width; ++x)
          n += ((p->pixels[size_t(y) * p->rowBytes + x / 8] >> (7 - (x & 7))) & 1) != (c.fill & 1);
      return n;
    };
    Choose(kLineTextTool);
    Click(20, 60);
    Type("Text");
    EXPECT_EQ(0, changed()) << "nothing is stamped while editing";
    Type("\r");
    const int n = changed();
    EXPECT_GT(n, 40);
    // Only inside the text's place: left of the anchor and far below it nothing changed.
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x)
        if (x < 15 || y > 75)
          ASSERT_EQ(c.fill & 1, (p->pixels[size_t(y) * p->rowBytes + x / 8] >> (7 - (x & 7))) & 1) << x << "," << y;
    Choose(1);
    EXPECT_EQ(0, changed()) << "undo";
    DestroyCurrentTool();
  }
}

// With the option on, moving the caret makes the settings and the basic colour those of
// the character before it (the first one at the start), and the panel shows them; with it
// off they stay.
TEST_F(TextTools, AttributesFollowTheCaretWhenAsked) {
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    TextOptions.Set(follow ? kTextOptCaretTakesAttributes : 0);
    DrawingColours& colours = ColoursOf(*document->Picture());
    colours.lineBasic = 0x0000FF;
    TextSize.Set(20);
    Choose(kLineTextTool);
    auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
    ASSERT_NE(nullptr, panel);
    const auto shownSize = [&] {
      return (int)GetDlgItemInt(panel->Basic()->GetHandle(), kLetterSizeEdit, nullptr, FALSE);
    };
    Click(10, 60);
    Type("ab");
    TextSize.Set(40);
    panel->Basic()->Refresh();
    colours.lineBasic = 0xFF0000;
    Type("cd");
    KeyDown(VK_HOME);
    EXPECT_EQ(follow ? 20 : 40, TextSize.Get());
    EXPECT_EQ(follow ? 20 : 40, shownSize()) << "the panel";
    EXPECT_EQ(follow ? 0x0000FFu : 0xFF0000u, colours.lineBasic & 0xFFFFFF);
    KeyDown(VK_END);
    EXPECT_EQ(40, TextSize.Get());
    EXPECT_EQ(0xFF0000u, colours.lineBasic & 0xFFFFFF);
    KeyDown(VK_LEFT);
    KeyDown(VK_LEFT);  // after "b"
    EXPECT_EQ(follow ? 20 : 40, TextSize.Get());
    Type("x");
    EXPECT_EQ("abxcd", Tool()->Text());
    Type("\x1b");
    DestroyCurrentTool();
  }
}

// In a vertical mode the line-text tool writes a column: Up and Down move the caret along
// it, Left and Right do nothing, and Enter goes on one column to the left.
TEST_F(TextTools, VerticalModeWritesAColumnAndEnterGoesLeft) {
  TextLayoutMode.Set(kTextTopAligned);
  TextLineSpacing.Set(4);
  Choose(kLineTextTool);
  Click(150, 10);
  Type("日本");
  EXPECT_EQ(2, Tool()->Caret());
  KeyDown(VK_LEFT);
  EXPECT_EQ(2, Tool()->Caret()) << "across the column: nothing";
  KeyDown(VK_UP);
  EXPECT_EQ(1, Tool()->Caret());
  KeyDown(VK_DOWN);
  EXPECT_EQ(2, Tool()->Caret());
  Type("\r");
  EXPECT_EQ(10, Tool()->Anchor().y);
  EXPECT_LT(Tool()->Anchor().x, 150 - 4 - 10) << "the next column to the left";
  EXPECT_GT(Tool()->Anchor().x, 150 - 4 - 40);
  // The column was stamped below the anchor, taller than wide.
  const vdatadef* p = document->Picture();
  int top = p->height, bottom = -1, left = p->width, right = -1;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      if (q[0] == 0xFF && q[1] == 0 && q[2] == 0) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
  ASSERT_GE(bottom, top);
  EXPECT_GE(top, 10);
  EXPECT_GT(bottom - top, right - left);
}

// A corner handle of the box text resizes its frame: the spacing makes the longest line fill
// the new width and the line spacing shares out the new height.
TEST_F(TextTools, BoxTextFollowsItsFrameWhenAHandleIsDragged) {
  SetLetterBlockRunner(AnswerLetterBlock);
  TextCharSpacing.Set(0);
  TextLineSpacing.Set(0);
  gAnswers = {{kLetterBlockText, "abc\r\nde"}};
  Choose(kBoxTextTool);
  Click(40, 40);
  ASSERT_EQ(2u, Box()->Lines().size());
  const EdRect before = Box()->Frame();
  Drag(POINT{before.right, before.bottom}, POINT{before.right + 30, before.bottom + 20});
  const EdRect after = Box()->Frame();
  EXPECT_GT(TextCharSpacing.Get(), 5) << "the letters spread";
  EXPECT_GT(TextLineSpacing.Get(), 10) << "the lines spread";
  EXPECT_NEAR(before.right + 30, after.right, 4);
  EXPECT_NEAR(before.bottom + 20, after.bottom, 4);
  EXPECT_EQ(40, Box()->Anchor().x) << "the left side stays";
}

// The panel "設定" of the line tool in the program: three clicks on the bold toggle within a
// second make one application a second after the last; the selected characters turn bold
// (wider) and the others stay. Box text is laid out again as a whole.
TEST_F(TextTools, ThePanelsClicksApplyOnceASecondAfterTheLast) {
  Choose(kLineTextTool);
  auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel) << "the text tool's panel opens with it";
  ASSERT_NE(nullptr, panel->Basic());
  Click(20, 50);
  Type("abcd");
  KeyDown(VK_HOME);
  HoldShift(true);
  KeyDown(VK_RIGHT);
  KeyDown(VK_RIGHT);
  HoldShift(false);
  // The bold toggle is a picture button of the style row: three presses, on, off, on.
  TGadgetWindow* styles = panel->Basic()->Styles();
  ASSERT_NE(nullptr, styles);
  const TRect bold = styles->GadgetWithId(kLetterBold)->GetBounds();
  const LPARAM at = MAKELPARAM((bold.left + bold.right) / 2, (bold.top + bold.bottom) / 2);
  for (int i = 0; i < 3; ++i) {
    SendMessageA(styles->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(styles->GetHandle(), WM_LBUTTONUP, 0, at);
    PumpText();
  }
  EXPECT_EQ(kTextBold, TextStyleFlags.Get() & kTextBold);
  PumpText();
  EXPECT_EQ(0, Tool()->Cells()[0].style & kTextBold) << "nothing applied before the second is over";
  EXPECT_EQ(kLetterApplyStyle, panel->Pending());
  const DWORD until = GetTickCount() + 1300;
  while (GetTickCount() < until && panel->Pending()) {
    PumpText();
    Sleep(20);
  }
  EXPECT_EQ(0u, panel->Pending());
  EXPECT_EQ(kTextBold, Tool()->Cells()[0].style & kTextBold);
  EXPECT_EQ(kTextBold, Tool()->Cells()[1].style & kTextBold);
  EXPECT_EQ(0, Tool()->Cells()[2].style & kTextBold) << "outside the selection";
  EXPECT_EQ("abcd", Tool()->Text());
  // Undo brings the plain letters back (the application was one snapshot).
  Choose(1);
  EXPECT_EQ(0, Tool()->Cells()[0].style & kTextBold);
  // The size from the panel takes effect at once, for the selection only.
  Choose(16);
  Type("\x1b");
  DestroyCurrentTool();

  gAnswers = {{kLetterBlockText, "ab\r\ncd"}};
  SetLetterBlockRunner(AnswerLetterBlock);
  Choose(kBoxTextTool);
  panel = dynamic_cast<LetterTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  Click(40, 40);
  ASSERT_EQ(4u, Box()->Cells().size());
  const uint16_t wasSize = Box()->Cells()[3].size;
  SendMessageA(panel->Basic()->GetHandle(), WM_COMMAND, kLetterSizeCommand + 8, 0);  // 72
  EXPECT_EQ(72, TextSize.Get());
  EXPECT_NE(wasSize, Box()->Cells()[3].size);
  EXPECT_EQ(72, Box()->Cells()[3].size) << "every line of box text";
  // Undo brings back the look with the words: the size goes back into the settings and
  // the panel; redo takes the new size again.
  Choose(1);
  EXPECT_EQ(wasSize, Box()->Cells()[3].size);
  EXPECT_EQ(wasSize, TextSize.Get());
  EXPECT_EQ(std::to_string(wasSize), [&] {
    char t[16] = "";
    GetDlgItemTextA(panel->Basic()->GetHandle(), kLetterSizeEdit, t, sizeof t);
    return std::string(t);
  }());
  Choose(16);
  EXPECT_EQ(72, Box()->Cells()[3].size);
  EXPECT_EQ(72, TextSize.Get());
}

// While a corner handle of box text is dragged, the frame it will take is outlined over the
// picture (inverted); the outline goes with the release.
TEST_F(TextTools, BoxTextShowsItsNewFrameWhileAHandleIsDragged) {
  SetLetterBlockRunner(AnswerLetterBlock);
  gAnswers = {{kLetterBlockText, "abc\r\nde"}};
  Choose(kBoxTextTool);
  // The screen's pixels are read: the palettes that came with the tool stand aside.
  ShowToolWindows(false);
  Click(40, 40);
  ASSERT_EQ(2u, Box()->Lines().size());
  const EdRect f = Box()->Frame();
  const POINT to{f.right + 40, f.bottom + 30};
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(f.right, f.bottom));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(to.x, to.y));
  PumpText();
  UpdateWindow(view->HWindow);
  auto pixel = [&](int32_t x, int32_t y) {
    const LPARAM at = At(x, y);
    HDC dc = GetDC(view->HWindow);
    const COLORREF c = GetPixel(dc, LOWORD(at), HIWORD(at));
    ReleaseDC(view->HWindow, dc);
    return c;
  };
  // Halfway down the new right side, clear of the letters.
  const int32_t y = (f.top + to.y) / 2;
  EXPECT_EQ(RGB(0, 0, 0), pixel(to.x + 1, y)) << "the outline over the white picture";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(to.x, to.y));
  PumpText();
  UpdateWindow(view->HWindow);
  const EdRect after = Box()->Frame();
  EXPECT_EQ(RGB(255, 255, 255), pixel(after.right + 8, y)) << "no outline after the release";
}

// "記号..." opens "記号入力ﾊﾟﾚｯﾄ"; a chosen symbol is typed into the line in the symbol face.
TEST_F(TextTools, ASymbolFromTheSymbolWindowIsTypedInTheSymbolFace) {
  std::memset(ProgramSettings + kSymbolFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kSymbolFaceOffset, "Symbol", 7);
  Choose(kLineTextTool);
  auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  Click(20, 50);
  Type("x");
  SendMessageA(GetDlgItem(panel->Basic()->GetHandle(), kLetterSymbols), BM_CLICK, 0, 0);
  PumpText();
  SymbolWin* symbols = TheSymbolWindow();
  ASSERT_NE(nullptr, symbols);
  symbols->Grid()->SetSelection('p' - 32);  // pi in Symbol
  SendMessageA(GetDlgItem(symbols->GetHandle(), kSymbolTypeButton), BM_CLICK, 0, 0);
  PumpText();
  EXPECT_EQ("xp", Tool()->Text());
  const TextCharCell& pi = Tool()->Cells()[1];
  EXPECT_EQ(2, pi.faceFlags & 2);
  EXPECT_STREQ("Symbol", pi.face);
  EXPECT_EQ(0, Tool()->Cells()[0].faceFlags & 2);
  Type("\r");
  EXPECT_EQ("x", LastCommittedText()) << "the symbol is left out of the last text";
  Choose(kBoxTextTool);
  EXPECT_EQ(nullptr, TheSymbolWindow()) << "box text takes no symbols";
}

// A line of 20 dots, not bold, made a layer; the panel then set to 36 and bold, and the line
// edited again: the panel shows the line's size. Ended (unchanged, changed, or with Esc),
// the panel and the next text agree: what the panel shows is what the next text gets.
TEST_F(TextTools, AfterAReEditThePanelShowsWhatTheNextTextGets) {
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  for (const char* ending : {"\r", "2\r", "\x1b"}) {
    SCOPED_TRACE(ending);
    TextSize.Set(20);
    TextStyleFlags.Set(0);
    Choose(kLineTextTool);
    auto* panel = dynamic_cast<LetterTool*>(TheOptionPanel());
    ASSERT_NE(nullptr, panel);
    const auto shownSize = [&] {
      return (int)GetDlgItemInt(panel->Basic()->GetHandle(), kLetterSizeEdit, nullptr, FALSE);
    };
    Click(20, 60);
    Type("Hi");
    Type("\r");
    Choose(kRectSelectTool);
    ASSERT_NE(nullptr, list->Current()->GetTextObject());
    TextSize.Set(36);
    TextStyleFlags.Set(kTextBold);
    Choose(kEditLayerTextCommand);
    ASSERT_NE(nullptr, Tool());
    panel = dynamic_cast<LetterTool*>(TheOptionPanel());
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(20, shownSize()) << "the edited line's size";
    Type(ending);
    Choose(kLineTextTool);
    panel = dynamic_cast<LetterTool*>(TheOptionPanel());
    ASSERT_NE(nullptr, panel);
    const int shown = shownSize();
    Click(20, 120);
    Type("N");
    ASSERT_EQ(1, Tool()->TextLength());
    const TextCharCell& c = Tool()->Cells()[0];
    EXPECT_EQ(shown, (int)c.size) << "the panel shows " << shown << ", the text comes out at " << c.size;
    EXPECT_EQ((int)TextSize.Get(), (int)c.size);
    EXPECT_EQ(TextStyleFlags.Get() & kTextBold, c.style & kTextBold);
    Type("\x1b");
    Choose(kRectSelectTool);
  }
}

// A full-colour picture with a new layer current and the new-layer option off: a typed line
// is stamped into that layer, at its place, and not into the background; undo takes it
// out of the layer again.
TEST_F(TextTools, AStampedLineGoesIntoTheCurrentLayer) {
  SetMenuMode(kFullMenu);
  TextOptions.Set(0);
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  vdatadef* p = document->Picture();
  const std::vector<unsigned char> background(p->pixels, p->pixels + p->pixelBytes);
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_LAYER_NEW, 0);
  PumpText();
  VDefLayer* layer = list->Current();
  ASSERT_NE(nullptr, layer);
  ASSERT_FALSE(layer->IsBackground());
  const LayerId id = layer->Id();
  const auto opaque = [&] {
    VDefLayer* l = list->FindLayer(id);
    int n = 0;
    if (!l || !l->picture.pixels) return -1;
    for (uint32_t y = 0; y < l->picture.height; ++y)
      for (uint32_t x = 0; x < l->picture.width; ++x)
        n += !l->HasAlpha() || l->picture.mask[(size_t)y * (uint32_t)l->picture.maskRowBytes + x] != 0;
    return n;
  };
  const int before = opaque();
  Choose(kLineTextTool);
  Click(30, 50);
  Type("Hi");
  Type("\r");
  Choose(kRectSelectTool);
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_SELECT_NONE, 0);
  PumpText();
  p = document->Picture();
  list = document->Layers();
  ASSERT_EQ(2, list->Count());
  EXPECT_TRUE(std::equal(background.begin(), background.end(), p->pixels))
      << "the background as it was";
  EXPECT_LT(before + 20, opaque()) << "the text is in the layer";
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_UNDO, 0);
  PumpText();
  EXPECT_EQ(before, opaque()) << "undo takes it out again";
}

namespace {

// A centred line's handle pulled past the anchor so that the frame ends where none of it can
// be seen (the view shows only a strip of the picture, as when it is zoomed in and
// scrolled): the frame keeps its size and place, and the letters their spacing.
EdRect gShownStrip{0, -1, 0, -1};
bool ShownStrip(EdRect* shown) {
  *shown = gShownStrip;
  return true;
}

TEST_F(TextTools, AFramePulledOutOfSightGoesBack) {
  TextCharSpacing.Set(0);
  TextLayoutMode.Set(kTextCentred);
  Choose(kLineTextTool);
  Click(60, 50);
  Type("abc");
  const EdRect f = Tool()->Frame();
  const POINT anchor = Tool()->Anchor();
  // The strip from the anchor to the frame's right side is what the view shows.
  auto* keep = TheToolHost.visiblePictRect;
  gShownStrip = EdRect{anchor.x, f.right + 20, 0, 99};
  TheToolHost.visiblePictRect = ShownStrip;
  Drag(POINT{f.right, f.bottom}, POINT{-150, f.bottom});
  TheToolHost.visiblePictRect = keep;
  const EdRect after = Tool()->Frame();
  EXPECT_EQ(f.left, after.left);
  EXPECT_EQ(f.right, after.right);
  EXPECT_EQ(f.top, after.top);
  EXPECT_EQ(anchor.x, Tool()->Anchor().x);
  EXPECT_EQ(0, TextCharSpacing.Get()) << "the letters keep their spacing";
  EXPECT_EQ("abc", Tool()->Text());
}

// A Ctrl+press that starts a text starts it at the last click point, in both text tools;
// a plain press starts it where it is.
TEST_F(TextTools, ACtrlPressStartsTheTextAtTheLastClickPoint) {
  SetLetterBlockRunner(AnswerLetterBlock);
  for (const int32_t tool : {kLineTextTool, kBoxTextTool}) {
    SCOPED_TRACE(tool);
    Choose(tool);
    gAnswers = {{kLetterBlockText, "ab"}};
    Click(20, 30);
    LetterBase* text = dynamic_cast<LetterBase*>(CurrentTool());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(20, text->Anchor().x);
    text->Cancel();  // no text: the next press starts one
    gAnswers = {{kLetterBlockText, "ab"}};
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(70, 60));
    EXPECT_EQ(20, text->Anchor().x) << "Ctrl: the last click point";
    EXPECT_EQ(30, text->Anchor().y);
    SendMessageA(view->HWindow, WM_LBUTTONUP, MK_CONTROL, At(70, 60));
    PumpText();
    text->Cancel();
  }
  SetLetterBlockRunner(nullptr);
}

// The tool flushed (the layers remade under it): the typed line's preview is painted again.
TEST_F(TextTools, AFlushPaintsTheTextsPreviewAgain) {
  Choose(kLineTextTool);
  Click(30, 40);
  Type("abc");
  PumpText();
  UpdateWindow(view->HWindow);
  RECT pending{};
  ASSERT_FALSE(GetUpdateRect(view->HWindow, &pending, FALSE)) << "all painted";
  FlushCurrentTool();
  ASSERT_TRUE(GetUpdateRect(view->HWindow, &pending, FALSE)) << "the preview's area is to be painted";
  const LPARAM at = At(Tool()->Frame().left + 1, (Tool()->Frame().top + Tool()->Frame().bottom) / 2);
  const POINT inside{(short)LOWORD(at), (short)HIWORD(at)};
  EXPECT_TRUE(PtInRect(&pending, inside));
}

}  // namespace

// A text layer edited again is lifted out of the composite while the text is typed; a save
// or a backup meanwhile writes it as the user had it (shown, or hidden when it was hidden),
// and the edit goes on afterwards. Esc or an undo of the edit gives a hidden layer back
// hidden.
TEST_F(TextTools, ALayerEditedAgainIsWrittenAndGivenBackAsTheUserHadIt) {
  TextOptions.Set(kTextOptNewLayer);
  SetMenuMode(kFullMenu);  // layers are handled in the full menu
  // A picture as the program makes it, which saves and backs up its layers.
  auto* edit = new VDefEditData(&app);
  ASSERT_TRUE(edit->MakeBlank(200, 120));
  window = new VDefWind(edit, 800, 600);
  ASSERT_TRUE(window->Create());
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
  PumpText();
  document = edit;
  view = window->GetImagePane()->GetImageView();
  gUnderText = view->HWindow;
  ASSERT_EQ(view, CurrentView());
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  Choose(kLineTextTool);
  Click(30, 60);
  Type("Hello\r");
  ASSERT_EQ(2, list->Count());
  const LayerId made = list->Current()->Id();
  // Each layer's name and visibility as a file written now holds them.
  auto stored = [&](const std::string& path) {
    ImageDocumentMaker maker(&app);
    SetDocumentMaker(&maker);
    auto* again = dynamic_cast<VDefData*>(app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
    SetDocumentMaker(nullptr);
    std::vector<std::pair<std::string, bool>> layers;
    if (!again) return layers;
    PumpText();
    if (VDefLayerList* l = again->Layers())
      for (int32_t i = 0; i < l->Count(); ++i) layers.emplace_back(l->At(i)->record.name, l->At(i)->IsVisible());
    return layers;
  };
  struct Case {
    bool hidden;
    const char* file;
  };
  // The files are read back at the end: a picture opened takes the text tool's window away.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, bool>>>> written;
  for (const Case c : {Case{false, "shown"}, Case{true, "hidden"}}) {
    SCOPED_TRACE(c.file);
    VDefLayer* layer = list->FindLayer(made);
    ASSERT_NE(nullptr, layer);
    list->SetCurrent(layer);
    layer->SetVisible(!c.hidden);
    const std::vector<std::pair<std::string, bool>> expected{{"背景", true}, {"Hello", !c.hidden}};
    Choose(kEditLayerTextCommand);
    ASSERT_NE(nullptr, Tool());
    EXPECT_FALSE(layer->IsVisible()) << "lifted out of the composite while edited";
    Type("!");
    const std::string saved = dir.File(std::string(c.file) + ".qrp");
    ASSERT_TRUE(document->SaveFile(saved.c_str()));
    const std::string backup = dir.File(std::string(c.file) + "-backup.qrp");
    ASSERT_TRUE(edit->WriteBackupTo(backup.c_str()));
    EXPECT_FALSE(layer->IsVisible()) << "still lifted after the save and the backup";
    ASSERT_NE(nullptr, Tool());
    EXPECT_EQ("Hello!", Tool()->Text()) << "the edit goes on";
    written.emplace_back(saved, expected);
    written.emplace_back(backup, expected);
    // Esc puts the layer back as it was.
    Type("\x1b");
    EXPECT_EQ(2, list->Count());
    EXPECT_EQ(!c.hidden, layer->IsVisible());
    // Edited and committed, then taken back: the old layer as it was.
    Choose(kEditLayerTextCommand);
    Type("?\r");
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(nullptr, list->FindLayer(made)) << "replaced";
    Choose(1);
    layer = list->FindLayer(made);
    ASSERT_NE(nullptr, layer) << "undo gives the old layer back";
    EXPECT_EQ(!c.hidden, layer->IsVisible());
    EXPECT_STREQ("Hello", layer->record.name);
    Choose(kLineTextTool);
  }
  for (const auto& [path, expected] : written) EXPECT_EQ(expected, stored(path)) << path;
}
