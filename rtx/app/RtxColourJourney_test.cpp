// Colours in RTX.EXE as a user picks them: the fill tool brings the colour palette, a click
// on its basic box opens the colour chooser below it, the colour is set on the slider page
// in red, green and blue, the fill paints with it, and the saved file holds that colour;
// the palette's pattern indicator shows the fill tile and puts it away;
// the options' colour well opens the same chooser with its hue map; the Tools menu's palette
// colour dialog takes a colour from the map; the colour depth then changes to grey and
// back, each time into a new document.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

using rtxjourney::ViewOf;

// A tile pattern file whose pattern 0 is upright stripes, four dots set and four clear;
// every other pattern is empty.
void WriteStripedTileFile(const std::string& path) {
  std::vector<unsigned char> file(62 + 8192);
  auto put32 = [&](int at, int32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (int32_t)file.size());
  put32(10, 62);
  put32(14, 40);
  put32(18, 256);
  put32(22, 256);
  file[26] = 1;
  file[28] = 1;
  for (int row = 0; row < 16; ++row) file[62 + row * 32] = file[62 + row * 32 + 1] = 0xF0;
  // The program folder's files are links to the built ones: the link goes first, so that
  // the built file stays as it is.
  DeleteFileA(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

bool Dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

TEST(RtxColour, AColourSetOnTheChoosersSlidersFillsAndIsSaved) {
  driver::ProgramFolder folder("rtxcolour");
  WriteStripedTileFile(folder.File("RTX_TILE.BMP"));
  const std::string photo = folder.File("colour.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    if (x >= 120) p[0] = p[1] = p[2] = 255;
    else p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y + 40), p[2] = 200;
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return client && GetWindow(client, GW_CHILD); }));
  rtx.WaitIdle();
  HWND document = GetWindow(client, GW_CHILD);
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND view = ViewOf(document);

  // At first the palette picks colours itself; "ｶﾗｰﾊﾟﾚｯﾄ内で色を選ぶ(&D)" cleared in the
  // options makes it the plain column whose boxes open the chooser.
  {
    driver::ChooseMenu(frame, "VO");
    HWND options = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
    ASSERT_NE(nullptr, options) << driver::DescribeWindows(frame);
    // The sheet opens at the pointer, which an earlier test on this desktop may have left
    // low (the menu is chosen by keys): its buttons are brought onto the desktop.
    SetWindowPos(options, nullptr, 40, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    rtx.WaitIdle();
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (box = driver::FindChild(options, "Button", 6055)) != nullptr; }));
    EXPECT_EQ(BST_CHECKED, SendMessageA(box, BM_GETCHECK, 0, 0)) << "the factory's choice";
    driver::Click(box, POINT{5, 5});
    rtx.WaitIdle();
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(box, BM_GETCHECK, 0, 0));
    driver::ClickButton(options, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(options); }));
    rtx.WaitIdle();
  }

  // The fill tool (key 4) brings the palette of the fill pair, its basic colour current.
  // The fill tool from the tool palette (row 7, left).
  HWND tools = rtx.WaitForWindow("RtxToolWin", "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools);
  HWND toolBox = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (toolBox = driver::FindChild(tools, "RtxSideToolBox")) != nullptr; }));
  // The palette shows above the frame before it is clicked.
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(toolBox).CountColours() > 10; }));
  rtx.WaitIdle();
  RECT b{};
  GetClientRect(toolBox, &b);
  driver::ClickInPlace(toolBox, POINT{b.right / 4, b.bottom * 13 / 26});  // the bucket
  rtx.WaitIdle();
  HWND palette = rtx.WaitForWindow("RtxColourPalette", "ｶﾗｰﾊﾟﾚｯﾄ(基本色)");
  ASSERT_NE(nullptr, palette) << driver::DescribeWindows(frame);
  RECT paletteRect{};
  GetWindowRect(palette, &paletteRect);
  EXPECT_EQ(66, paletteRect.right - paletteRect.left);
  driver::Shot::OfWindow(palette).Save("rtx-colour-palette-fill");

  // A click on the basic box opens the chooser below it, titled by the box.
  driver::ClickInPlace(palette, POINT{15, 75});
  HWND chooser = rtx.WaitForWindow("#32770", "基本色選択");
  ASSERT_NE(nullptr, chooser);
  // It opens beside the colour box, below or above it, never over it.
  POINT band[2] = {{3, 67}, {58, 108}};
  MapWindowPoints(palette, nullptr, band, 2);
  RECT placed{};
  GetWindowRect(chooser, &placed);
  EXPECT_TRUE(placed.top >= band[1].y || placed.bottom <= band[0].y) << placed.top << " " << placed.bottom;
  driver::Shot::OfWindow(chooser).Save("rtx-colour-chooser-grid");
  // The fill's basic colour may be a gradation: the chooser has the gradation page.
  driver::ClickButton(chooser, 5716);
  HWND gradations = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (gradations = GetDlgItem(chooser, 5773)) != nullptr; }))
      << driver::DescribeWindows(chooser);
  EXPECT_NE(nullptr, GetDlgItem(gradations, 5693)) << "the list of stored gradations";
  rtx.WaitIdle();
  // The page as the user sees it: the list, the preview and the buttons drawn.
  const bool pageShown = driver::WaitUntil([&] { return driver::Shot::OfWindow(gradations).CountColours() > 4; });
  const driver::Shot gradationShot = driver::Shot::OfWindow(chooser);
  gradationShot.Save("rtx-colour-chooser-gradations");
  EXPECT_TRUE(pageShown) << "the gradation page is drawn";
  EXPECT_GT(gradationShot.CountColours(), 8u) << "the chooser's picture, not a black one";
  driver::ClickButton(chooser, 5715);  // the slider page
  HWND sliders = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (sliders = GetDlgItem(chooser, 5772)) != nullptr; }));
  driver::ClickButton(sliders, 5672);  // red, green and blue
  rtx.WaitIdle();
  const int values[3] = {200, 40, 90};
  for (int i = 0; i < 3; ++i) {
    HWND edit = GetDlgItem(GetDlgItem(sliders, 5688), 5663 + i);
    ASSERT_NE(nullptr, edit) << driver::DescribeWindows(chooser);
    SetWindowTextA(edit, std::to_string(values[i]).c_str());
  }
  // The edits take a typed value after a pause: the colour then shows in the chooser.
  auto shown = [&] { return driver::Shot::OfWindow(chooser).CountPixels(RGB(200, 40, 90)); };
  EXPECT_TRUE(driver::WaitUntil([&] { return shown() > 20; })) << "the chooser shows the colour set";
  rtx.WaitIdle();
  driver::Shot::OfWindow(chooser).Save("rtx-colour-chooser-sliders");
  driver::ClickButton(chooser, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); }));
  rtx.WaitIdle();
  driver::Shot::OfWindow(palette).Save("rtx-colour-palette-picked");

  // The fill paints the white half with it.
  driver::Click(view, POINT{180, 80});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-colour-filled");
  const std::string saved = folder.File("filled.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto at = [&](int x, int y) { return after[(size_t)y * 240 + x]; };
  // The fill tool's own opacity is off at the factory (its panel's "透明" unticked): the
  // colour lies as it was chosen.
  const uint32_t filled = 0xC8285Au;
  EXPECT_EQ(filled, at(180, 80));
  EXPECT_EQ(filled, at(230, 150));
  EXPECT_NE(filled, at(60, 80)) << "the photo's other half stays";

  // The pattern indicator below the colours shows the fill pair's tile: pattern 0 of the
  // tile file. Its tile box would open "ﾀｲﾙの選択", which needs the registered tiles: none
  // are registered yet, so the program says so. The black square beside it puts the pattern
  // away.
  const RECT inside = driver::RectInShot(palette, palette);
  // The fill kind's tile box starts at x 3, y 115: dots 4 to 7 of every 8 from there are set.
  auto tileDots = [&](const driver::Shot& shot) {
    std::string dots;
    for (int x = 5; x < 21; ++x) dots += Dark(shot.Pixel(inside.left + x, inside.top + 128)) ? '#' : '.';
    return dots;
  };
  // The palette paints again once the save dialog has gone.
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(palette).CountColours(inside) > 3; }));
  const driver::Shot striped = driver::Shot::OfWindow(palette);
  striped.Save("rtx-colour-palette-pattern");
  EXPECT_EQ(tileDots(striped), "##....####....##");
  driver::ClickInPlace(palette, POINT{15, 130});
  HWND noTiles = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, noTiles) << driver::DescribeWindows(frame);
  std::string said;
  for (HWND text : driver::Children(noTiles, "Static")) said += driver::Text(text);
  EXPECT_NE(std::string::npos, said.find("タイルファイル（RTXTEXTR.DLB）が見つかりません。")) << said;
  driver::Key(noTiles, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(noTiles); }));
  rtx.WaitIdle();
  driver::ClickInPlace(palette, POINT{51, 131});  // the no-pattern square
  rtx.WaitIdle();
  const driver::Shot plain = driver::Shot::OfWindow(palette);
  EXPECT_EQ(tileDots(plain), "################");


  // The options' mask colour well opens the same chooser.
  driver::ChooseMenu(frame, "VO");
  HWND options = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
  ASSERT_NE(nullptr, options) << driver::DescribeWindows(frame);
  HWND well = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (well = driver::FindChild(options, "Button", 6047)) != nullptr; }))
      << driver::DescribeWindows(options);
  driver::Click(well, POINT{5, 5});
  HWND wellChooser = rtx.WaitForWindow("#32770", "色選択");
  ASSERT_NE(nullptr, wellChooser) << driver::DescribeWindows(options);
  driver::Shot::OfWindow(wellChooser).Save("rtx-colour-chooser-from-options");
  // Its hue map page.
  driver::ClickButton(wellChooser, 5717);
  HWND map = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (map = GetDlgItem(wellChooser, 5774)) != nullptr; }))
      << driver::DescribeWindows(wellChooser);
  rtx.WaitIdle();
  driver::Shot::OfWindow(wellChooser).Save("rtx-colour-chooser-map");
  driver::ClickButton(wellChooser, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(wellChooser); }));
  // "ｶﾗｰﾊﾟﾚｯﾄ内で色を選ぶ(&D)": the palette picks colours itself from now on.
  HWND pickInPalette = driver::FindChild(options, "Button", 6055);
  ASSERT_NE(nullptr, pickInPalette) << driver::DescribeWindows(options);
  driver::Click(pickInPalette, POINT{5, 5});
  rtx.WaitIdle();
  EXPECT_EQ(BST_CHECKED, SendMessageA(pickInPalette, BM_GETCHECK, 0, 0));
  driver::ClickButton(options, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(options); }));
  rtx.WaitIdle();
  // The palette gets "詳細 >>"; a click on the basic box, lower now, opens the detail area
  // beside the column with the page buttons and the page last shown (the panels 5770-5774).
  ASSERT_TRUE(driver::WaitUntil([&] { return GetDlgItem(palette, 5540) != nullptr; })) << driver::DescribeWindows(palette);
  driver::ClickInPlace(palette, POINT{15, 92});
  HWND pagePanel = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    RECT r{};
    GetWindowRect(palette, &r);
    for (int id = 5770; id <= 5774 && !pagePanel; ++id) pagePanel = GetDlgItem(palette, id);
    return r.right - r.left == 226 && pagePanel != nullptr;
  })) << driver::DescribeWindows(palette);
  for (int page = 5714; page <= 5718; ++page) EXPECT_NE(nullptr, GetDlgItem(palette, page)) << page;
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(pagePanel).CountColours() > 8; }));
  const driver::Shot inPalette = driver::Shot::OfWindow(palette);
  inPalette.Save("rtx-colour-palette-in-palette");
  EXPECT_GT(inPalette.CountColours(), 16u) << "the palette's picture, not a black one";

  // Tools > palette > "色変更": a colour from the hue map goes into the grid's entry; Cancel
  // leaves the palette.
  driver::ChooseMenu(frame, "LCC");
  HWND paletteColours = rtx.WaitForWindow("#32770", "ｶﾗｰﾊﾟﾚｯﾄの色変更");
  ASSERT_NE(nullptr, paletteColours) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  HWND grid = GetDlgItem(paletteColours, 5723);
  ASSERT_NE(nullptr, grid);
  driver::Click(grid, POINT{2 + 9 * 5 + 4, 2 + 9 * 3 + 4});
  driver::ClickButton(paletteColours, 5717);
  HWND field = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (field = GetDlgItem(GetDlgItem(paletteColours, 5774), 5710)) != nullptr; }));
  driver::Click(field, POINT{30, 20});
  rtx.WaitIdle();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(paletteColours, 5531))) << "a colour taken: \"戻す\" can put it back";
  driver::Shot::OfWindow(paletteColours).Save("rtx-colour-palette-colours");
  driver::ClickButton(paletteColours, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(paletteColours); }));
  rtx.WaitIdle();

  // The colour depth: to grey and back to full colour, each a new document; the saved
  // pixels are the luminance of the filled colour.
  auto documents = [&] {
    int n = 0;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  };
  auto changeDepth = [&](int radio, const char* shot) {
    const int before = documents();
    driver::ChooseMenu(frame, "IC");
    HWND dialog = rtx.WaitForWindow("#32770", "画像の色数変更");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    driver::ClickButton(dialog, radio);
    driver::Shot::OfWindow(dialog).Save(shot);
    driver::ClickButton(dialog, IDOK);
    HWND notice = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, notice);
    driver::Key(notice, VK_RETURN);
    // The new document takes the source's name once it is complete.
    ASSERT_TRUE(driver::WaitUntil([&] {
      return documents() > before && driver::Text(GetWindow(client, GW_CHILD)).find("filled") != std::string::npos;
    })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
  };
  changeDepth(5211, "rtx-colour-depth-grey");
  changeDepth(5210, "rtx-colour-depth-full");
  // The new picture shows: the grey of the filled half in the front window's view.
  HWND front = GetWindow(client, GW_CHILD);
  COLORREF middle = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    const driver::Shot shown = driver::Shot::OfWindow(ViewOf(front));
    middle = shown.Pixel(shown.Width() * 3 / 4, shown.Height() / 2);
    return GetRValue(middle) != 255 && GetRValue(middle) == GetBValue(middle);
  })) << "the view shows grey, not white: " << std::hex << middle;
  driver::Shot::OfScreen().Save("rtx-colour-depth-documents");
  const std::string grey = folder.File("grey.bmp");
  rtxjourney::SaveAs(rtx, frame, grey);
  const std::vector<uint32_t> levels = rtxjourney::ReadPhoto(grey, &w, &h);
  ASSERT_EQ(240u * 160u, levels.size());
  const uint32_t level = (299 * 0xC8 + 587 * 0x28 + 114 * 0x5A + 5) / 1000;
  EXPECT_EQ(level * 0x010101u, levels[(size_t)80 * 240 + 180]);
  const uint32_t other = at(60, 80);
  const uint32_t photoLevel = (299 * (other >> 16) + 587 * (other >> 8 & 0xFF) + 114 * (other & 0xFF) + 5) / 1000;
  EXPECT_EQ(photoLevel * 0x010101u, levels[(size_t)80 * 240 + 60]);

  // Three changed pictures: each close question answered No.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 3 && rtx.Running(); ++i) {
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    rtx.WaitIdle();
  }
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
