// The colour-depth change in the running application: a picture converted into a new
// document, and a conversion that fails opening nothing and saying why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"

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

}  // namespace
