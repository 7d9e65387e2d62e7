// The colour-depth change in the running application: a picture converted into a new
// document, and a conversion that fails opening nothing and saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/MaskList.h"
#include "rtx/files/TextObject.h"
#include "rtx/core/base/Memory.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/colour/PaletteReduction.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/tools/EdBase.h"
#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/ToolPanels.h"

namespace {

std::vector<std::string> gShown;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gShown.push_back(text);
  return IDOK;
}

class ColourDepthCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
    gShown.clear();
    before = SetClasslibMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    SetClasslibMessageBoxHook(before);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"colourdepth"};
  TMessageBoxHook before = nullptr;
};

struct Program {
  RDataIdArray registry;
  QuorAppl app;
  VDefData* document = nullptr;
  VDefWind* window = nullptr;
  bool Open(int32_t w, int32_t h) {
    app.InitInstance();
    document = new VDefData(&app);
    if (!document->MakeBlank(w, h)) return false;
    window = new VDefWind(document, 800, 600);
    return window->Create() && GetActiveDocumentWindow() == window;
  }
};

void Paint(vdatadef* p) {
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      uint8_t* q = p->pixels + (size_t)y * p->rowBytes + x * 3;
      q[0] = uint8_t(x * 60), q[1] = uint8_t(y * 100 + 20), q[2] = uint8_t(200 - x * 30);
    }
  gCurrentPicture = p;
}

TEST_F(ColourDepthCommands, GreyMakesANewDocumentOfLuminancesAndLeavesTheSource) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  vdatadef* source = program.document->Picture();
  Paint(source);
  program.document->Layers()->SyncBackground();
  const std::vector<uint8_t> kept(source->pixels, source->pixels + source->pixelBytes);
  ASSERT_TRUE(ConvertColorDepth(kDepthGrey, kMethodNearest, kPaletteWeb));
  VDefWind* made = GetActiveDocumentWindow();
  ASSERT_NE(made, program.window);
  const vdatadef* grey = gCurrentPicture;
  ASSERT_EQ(grey->bits, 8u);
  EXPECT_TRUE(grey->flags & kPictGrey);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const int r = 200 - x * 30, g = y * 100 + 20, b = x * 60;
      EXPECT_EQ(grey->pixels[(size_t)y * grey->rowBytes + x], (299 * r + 587 * g + 114 * b + 5) / 1000) << x << "," << y;
    }
  EXPECT_EQ(std::vector<uint8_t>(source->pixels, source->pixels + source->pixelBytes), kept);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(ColourDepthCommands, AFailedConversionOpensNothingAndSaysSo) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  Paint(program.document->Picture());
  // Another user of the palette builder holds it: the optimal palette cannot be made.
  ASSERT_EQ(1, CreateColorRect());
  const bool converted = ConvertColorDepth(kDepth256, kMethodOptimalDiffusion, kPaletteWeb);
  DeleteColorRect();
  EXPECT_FALSE(converted);
  EXPECT_EQ(GetActiveDocumentWindow(), program.window) << "no blank document left open";
  ASSERT_EQ(1u, gShown.size());
  EXPECT_EQ("作業メモリが確保できません。", gShown[0]);
}

// The mask at (x, y), as bytes or bits.
bool InMask(const vdatadef& p, int32_t x, int32_t y) {
  const unsigned char* row = p.mask + (size_t)y * p.maskRowBytes;
  return (p.flags & kPictMask8) ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// The picture painted, with a new layer whose top left pixel is opaque red (the rest clear).
VDefLayer* PaintWithARedLayer(Program& program, const char* name) {
  Paint(program.document->Picture());
  VDefLayerList* list = program.document->Layers();
  if (!list) return nullptr;
  list->SyncBackground();
  VDefLayer* layer = list->NewLayer(name);
  if (!layer || !layer->HasAlpha()) return nullptr;
  layer->picture.pixels[0] = 0, layer->picture.pixels[1] = 0, layer->picture.pixels[2] = 255;
  layer->picture.mask[0] = 255;
  list->Composite(nullptr, false);
  return layer;
}

// The same with a mask that holds the dot at (2, 1).
VDefLayer* PaintWithARedLayerAndAMask(Program& program, const char* name) {
  VDefLayer* layer = PaintWithARedLayer(program, name);
  vdatadef* p = program.document->Picture();
  if (!layer || !AllocPictMaskPlane(p)) return nullptr;
  p->mask[(size_t)p->maskRowBytes + 2] = 255;
  return layer;
}

// A photo with a layer carrying a text and a mask: every target keeps the layer in its own
// depth with its name, alpha and text, shown over the background, and the mask; a palette
// picture's layer holds the new palette's entries, and the program's own file takes the
// layers and gives them back.
TEST_F(ColourDepthCommands, TheLayersAndTheMaskComeAlong) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  vdatadef* source = program.document->Picture();
  VDefLayer* text = PaintWithARedLayerAndAMask(program, "文字");
  ASSERT_NE(nullptr, text);
  TextObjectHead head;
  TextObjectChar letter;
  letter.lead = 'A';
  letter.face = "Arial";
  letter.size = 12;
  const TextObjectLine line{0, 1};
  text->SetTextObject(BuildTextObject(head, &letter, 1, &line, 1));
  ASSERT_NE(nullptr, text->GetTextObject());
  ASSERT_TRUE(InMask(*source, 2, 1));

  const struct {
    int target, method;
    uint32_t entries;  // palette entries the layer's colour is chosen from; 0 grey
  } cases[] = {{kDepthGrey, kMethodNearest, 0}, {kDepth256, kMethodNearest, 256}, {kDepth16, kMethodOptimal, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    gCurrentPicture = source;
    ASSERT_TRUE(ConvertColorDepth(c.target, c.method, kPaletteWeb));
    auto* made = dynamic_cast<VDefData*>(GetActiveDocumentWindow()->GetDocument());
    ASSERT_NE(made, program.document);
    // The converted picture, and the same saved in the program's own file and opened again.
    const std::string path = dir.File("depth" + std::to_string(c.target) + ".qrp");
    ASSERT_TRUE(made->SaveFile(path.c_str()));
    ImageDocumentMaker maker(&program.app);
    SetDocumentMaker(&maker);
    auto* again = dynamic_cast<VDefData*>(program.app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
    SetDocumentMaker(nullptr);
    ASSERT_NE(nullptr, again);
    for (VDefData* d : {made, again}) {
      SCOPED_TRACE(d == made ? "converted" : "read back");
      const vdatadef& p = *d->Picture();
      ASSERT_NE(nullptr, p.mask) << "the mask comes along";
      EXPECT_TRUE(InMask(p, 2, 1));
      EXPECT_FALSE(InMask(p, 0, 0));
      EXPECT_FALSE(InMask(p, 3, 1));
      VDefLayerList* kept = LayerListOf(&p);
      ASSERT_NE(nullptr, kept);
      ASSERT_EQ(2, kept->Count());
      EXPECT_STREQ("背景", kept->At(0)->record.name);
      const VDefLayer* layer = kept->At(1);
      EXPECT_STREQ("文字", layer->record.name);
      EXPECT_EQ(8u, layer->picture.bits);
      ASSERT_TRUE(layer->HasAlpha());
      EXPECT_EQ(255, layer->picture.mask[0]);
      EXPECT_EQ(0, layer->picture.mask[1]);
      EXPECT_EQ("A", TextObjectPlainText(layer->GetTextObject())) << "the text comes along";
      const uint8_t red = layer->picture.pixels[0];
      if (c.entries == 0) {
        EXPECT_EQ(76, red) << "red as grey";
      } else {
        // The web palette holds red; the 16 colours are made from what the picture shows.
        EXPECT_LT(red, c.entries);
        EXPECT_EQ(255, p.palette[red].red);
        EXPECT_EQ(0, p.palette[red].green);
        EXPECT_EQ(0, p.palette[red].blue);
      }
      ASSERT_NE(nullptr, p.composite);
      EXPECT_EQ(red, p.composite[0]) << "the layer is shown";
      EXPECT_EQ(p.pixels[1], p.composite[1]) << "the background where the layer is clear";
    }
    // Layers of a palette picture are not rearranged; the Layer menu stays greyed.
    if (c.entries) EXPECT_FALSE(LayerCommandAllowed(again->Picture(), CM_RTX_LAYER_NEW));
  }
  EXPECT_TRUE(gShown.empty());
}

// A picture of one bit a dot holds no layers here: taken to black and white, a layered
// photo becomes what it shows, its white layer over the dark photo white, and keeps its mask.
TEST_F(ColourDepthCommands, BlackAndWhiteTakesTheLayersAsTheyAreSeen) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  vdatadef* source = program.document->Picture();
  VDefLayer* layer = PaintWithARedLayerAndAMask(program, "白");
  ASSERT_NE(nullptr, layer);
  std::memset(layer->picture.pixels, 255, 3);
  LayerListOf(source)->Composite(nullptr, false);
  DepthThreshold.Set(128);
  gCurrentPicture = source;
  ASSERT_TRUE(ConvertColorDepth(kDepthMono, kMethodThreshold, kPaletteWeb));
  auto* made = dynamic_cast<VDefData*>(GetActiveDocumentWindow()->GetDocument());
  ASSERT_NE(made, program.document);
  const vdatadef& p = *made->Picture();
  ASSERT_EQ(1u, p.bits);
  const VDefLayerList* kept = LayerListOf(&p);
  EXPECT_TRUE(!kept || kept->Count() == 1) << "no layer above the background";
  const auto shade = [&](int x) {
    const int index = (p.pixels[x / 8] >> (7 - x % 8)) & 1;
    return p.palette[index].red;
  };
  EXPECT_EQ(255, shade(0)) << "the white layer";
  EXPECT_EQ(0, shade(1)) << "the dark photo beside it";
  ASSERT_NE(nullptr, p.mask) << "the mask comes along";
  EXPECT_TRUE(InMask(p, 2, 1));
  EXPECT_FALSE(InMask(p, 0, 0));
}

// "色数を減らす" on a 256-colour picture with a layer: the layer's colours count and are
// renumbered with the picture's, so its red stays red; undo takes the layer back first,
// then the picture and its palette.
TEST_F(ColourDepthCommands, FewerColoursKeepTheLayersColours) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  ASSERT_NE(nullptr, PaintWithARedLayer(program, "赤"));
  ASSERT_TRUE(ConvertColorDepth(kDepth256, kMethodNearest, kPaletteWeb));
  vdatadef* p = gCurrentPicture;
  VDefLayerList* kept = LayerListOf(p);
  ASSERT_NE(nullptr, kept);
  ASSERT_EQ(2, kept->Count());
  const VDefLayer* layer = kept->At(1);
  const uint8_t red = layer->picture.pixels[0];
  std::vector<uint8_t> used(p->pixels, p->pixels + 4);
  used.insert(used.end(), p->pixels + p->rowBytes, p->pixels + p->rowBytes + 4);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  ASSERT_EQ(used.end(), std::find(used.begin(), used.end(), red)) << "red only in the layer";

  BeginUndoStep(CM_RTX_PALETTE_REDUCE);
  SaveAreaForUndo(0, nullptr);
  {
    PaletteReducer reducer(*p);
    reducer.Recount(0);
    reducer.TakeSnapshot();
    EXPECT_EQ(int(used.size()) + 1, reducer.UsedSlots()) << "the layer's red counts";
    reducer.ApplyCount(reducer.UsedSlots(), 0);
    reducer.Compact();
  }
  const uint8_t packed = layer->picture.pixels[0];
  EXPECT_LT(packed, used.size() + 1) << "packed to the front";
  EXPECT_EQ(255, p->palette[packed].red);
  EXPECT_EQ(0, p->palette[packed].green);
  EXPECT_EQ(packed, p->composite[0]) << "shown";
  Undo();
  EXPECT_EQ(red, layer->picture.pixels[0]) << "the layer first";
  Undo();
  EXPECT_EQ(255, p->palette[red].red) << "then the palette";
  EXPECT_EQ(red, p->composite[0]);
}

// The depth change's own threshold lives apart from the mask threshold of the options.
void CALLBACK TypeThreshold(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND d = suitetest::ThreadWindow("#32770", "画像の色数変更");
  if (!d) return;
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(99u, ::GetDlgItemInt(d, IDC_DEPTH_THRESHOLD, nullptr, false)) << "shows its own setting";
  // The palette list names the three built-in palettes.
  std::vector<std::string> names;
  HWND list = ::GetDlgItem(d, IDC_DEPTH_PALETTE);
  for (int i = 0; i < (int)::SendMessageA(list, CB_GETCOUNT, 0, 0); ++i) {
    char text[32] = {};
    ::SendMessageA(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    names.push_back(text);
  }
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)"}), names);
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_DEPTH_FIRST + kDepthMono, BN_CLICKED), 0);
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_METHOD_FIRST + kMethodThreshold, BN_CLICKED), 0);
  ::SetDlgItemTextA(d, IDC_DEPTH_THRESHOLD, "200");
  ::PostMessageA(d, WM_COMMAND, IDOK, 0);
}

TEST_F(ColourDepthCommands, TheThresholdTypedIsTheDepthChangesOwn) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  Paint(program.document->Picture());
  MaskThreshold.Set(128);
  DepthThreshold.Set(99);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, TypeThreshold);
  EXPECT_TRUE(RunColorDepthDialog(program.window));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(200, ProgramSettings[228]);
  EXPECT_EQ(128, ProgramSettings[215]) << "the mask threshold stays";
  EXPECT_EQ(1u, gCurrentPicture->bits);
}

// The New dialog offers the saved palettes; the one chosen becomes a new 256-colour
// picture's palette.
std::vector<std::string> gOffered;
void CALLBACK ChoosePalette(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND d = suitetest::ThreadWindow("#32770", "新規作成");
  if (!d) return;
  ::KillTimer(nullptr, timer);
  HWND list = ::GetDlgItem(d, IDC_NEW_PALETTE);
  gOffered.clear();
  for (int i = 0; i < (int)::SendMessageA(list, CB_GETCOUNT, 0, 0); ++i) {
    char text[32] = {};
    ::SendMessageA(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
    gOffered.push_back(text);
  }
  ::CheckRadioButton(d, IDC_NEW_MONO, IDC_NEW_GREY, IDC_NEW_256);
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_NEW_256, BN_CLICKED), 0);
  ::SendMessageA(list, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"写真用");
  ::PostMessageA(d, WM_COMMAND, IDOK, 0);
}

TEST_F(ColourDepthCommands, ANewPictureTakesTheSavedPaletteChosen) {
  Program program;
  program.app.InitInstance();
  {
    QuorPalletReadWrite file;
    ASSERT_EQ(3, file.Open(true));
    vdatadef saved{};
    saved.bits = 8;
    saved.colourCount = 256;
    for (int i = 0; i < 256; ++i) saved.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(255 - i), 7, (uint8_t)i};
    ASSERT_TRUE(file.WritePalette(saved, "写真用"));
  }
  NewImageWidth.Set(20);
  NewImageHeight.Set(10);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ChoosePalette);
  ASSERT_EQ(1, RunNewImageDialog(false, nullptr));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ((std::vector<std::string>{"基本ﾊﾟﾚｯﾄ", "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ", "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)", "写真用"}), gOffered);
  ImageDocumentMaker maker(&program.app);
  auto* made = dynamic_cast<VDefData*>(maker.NewBlank());
  ASSERT_NE(nullptr, made);
  const vdatadef& p = *made->Picture();
  EXPECT_EQ(8u, p.bits);
  EXPECT_EQ(256u, p.colourCount);
  EXPECT_EQ(20, p.width);
  EXPECT_EQ(255 - 3, p.palette[3].red);
  EXPECT_EQ(7, p.palette[3].green);
  EXPECT_EQ(p.background, p.pixels[0]) << "filled with the background's entry";
  EXPECT_EQ(p.background, p.pixels[(size_t)9 * p.rowBytes + 19]);

  // A full-colour file opened gets the remembered palette for its colour palette's cells.
  auto* full = new VDefData(&program.app);
  ASSERT_TRUE(full->MakeBlank(4, 2));
  ASSERT_EQ(24u, full->Picture()->bits);
  const std::string path = dir.File("full.qrp");
  ASSERT_TRUE(full->SaveFile(path.c_str()));
  std::memset(RememberedPaletteName(), 0, 24);
  std::strcpy(RememberedPaletteName(), "写真用");
  SetDocumentMaker(&maker);
  auto* opened = dynamic_cast<VDefData*>(program.app.OpenDocumentFile(path.c_str(), false, nullptr, nullptr));
  SetDocumentMaker(nullptr);
  ASSERT_NE(nullptr, opened);
  ASSERT_EQ(24u, opened->Picture()->bits);
  EXPECT_EQ(255 - 3, opened->Picture()->palette[3].red);
  EXPECT_EQ(7, opened->Picture()->palette[3].green);
}

// The fill panel's border sample offers the picture's recent colours under "境界色".
void CALLBACK PickFirstRecent(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND d = suitetest::ThreadWindow("#32770", "境界色");
  if (!d) return;
  ::KillTimer(nullptr, timer);
  HWND panel = ::GetDlgItem(d, 5501);
  ::SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
void CALLBACK CancelBorder(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND d = suitetest::ThreadWindow("#32770", "境界色");
  if (!d) return;
  ::KillTimer(nullptr, timer);
  ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

// The fill's border sample opens "境界色" with the picture's recent colours: the first one
// picked becomes the border colour, on a palette picture as the index of its nearest entry;
// Cancel keeps the border as it was.
TEST_F(ColourDepthCommands, TheFillBorderComesFromTheRecentColours) {
  Program program;
  ASSERT_TRUE(program.Open(4, 2));
  Paint(program.document->Picture());
  RegisterToolOptionPanels();
  ToolEvents.toolId = 72;
  const auto border = [] {
    uint32_t rgb = 0;
    std::memcpy(&rgb, gCurrentPicture->drawColours + 16, 4);
    return rgb;
  };
  const auto clickSample = [](TIMERPROC answer) {
    UpdateToolOptionPanel();
    auto* panel = dynamic_cast<PaintTool*>(TheOptionPanel());
    ASSERT_NE(nullptr, panel);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, answer);
    HWND page = panel->Page()->GetHandle();
    HWND well = ::GetDlgItem(page, kFillBorderSample);
    ASSERT_NE(nullptr, well);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(kFillBorderSample, BN_CLICKED), (LPARAM)well);
    ::KillTimer(nullptr, timer);
  };
  // On a palette picture the recent colours are palette entries.
  for (const bool palette : {false, true}) {
    SCOPED_TRACE(palette ? "256 colours" : "full colour");
    uint32_t recent = 0x123456, expected = 0x123456;
    if (palette) {
      ASSERT_TRUE(ConvertColorDepth(kDepth256, kMethodNearest, kPaletteWeb));
      ASSERT_EQ(8u, gCurrentPicture->bits);
      recent = (uint32_t)NearestColorIndex(256, gCurrentPicture->palette, 255, 0, 0);
      const PalletDef& e = gCurrentPicture->palette[recent];
      expected = (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
      ASSERT_EQ(0xFF0000u, expected) << "the web palette holds red";
    }
    AddLastUsedColor(recent);
    clickSample(PickFirstRecent);
    EXPECT_EQ(expected, border());
    if (palette) EXPECT_EQ(recent, gCurrentPicture->drawColours[24]) << "the entry is the border index";
    const uint32_t chosen = border();
    const uint8_t chosenIndex = gCurrentPicture->drawColours[24];
    AddLastUsedColor(palette ? 0 : 0x00FF00);
    clickSample(CancelBorder);
    EXPECT_EQ(chosen, border()) << "Cancel keeps the border";
    EXPECT_EQ(chosenIndex, gCurrentPicture->drawColours[24]);
    CloseToolOptionPanel();
  }
  ToolEvents.toolId = 0;
}

}  // namespace
