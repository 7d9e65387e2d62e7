// Colours in RTX.EXE as a user picks them: the fill tool brings the colour palette, a click
// on its basic box opens the colour chooser below it, the colour is set on the slider page
// in red, green and blue, the fill paints with it, and the saved file holds that colour;
// the palette's pattern indicator shows the fill tile and puts it away;
// the options' colour well opens the same chooser with its hue map; the Tools menu's palette
// colour dialog takes a colour from the map; the colour depth then changes to grey and
// back, each time into a new document. A gradation is made and registered; the photo gets a
// layer with a stroke and a mask, goes to 256 colours (grey palette), its palette is saved
// under a name and cut to 8 colours, then to 16 colours by "最適ﾊﾟﾚｯﾄ", each saved and read
// back, the layer kept in the program's own file; a new 256-colour picture takes the saved
// palette and a new background colour, and, being large, shows "処理中..." on the progress
// indicator while it goes to black and white.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"

namespace {

// The layer names a file of the program's own format holds (none without layers): the
// directory's "LAYR" chunk, each record of 512 bytes followed by its stored planes and text.
std::vector<std::string> QrpLayerNames(const std::string& path) {
  std::vector<std::string> names;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return names;
  std::vector<unsigned char> b;
  unsigned char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
    return v;
  };
  const size_t directory = u32(128 + 8);
  for (uint32_t i = 0, count = u32(directory); i < count; ++i) {
    const size_t entry = directory + 4 + 32 * size_t(i);
    if (entry + 32 > b.size() || std::memcmp(&b[entry], "LAYR", 4) != 0) continue;
    size_t at = u32(entry + 4) + 8;
    for (uint32_t l = 0, layers = u32(at - 8); l < layers && at + 512 <= b.size(); ++l) {
      names.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), strnlen(reinterpret_cast<const char*>(&b[at + 4]), 256));
      at += 512 + u32(at + 288) + u32(at + 300) + u32(at + 304);
    }
  }
  return names;
}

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

// The pixels of a 4- or 8-bit BMP file as 0x00RRGGBB through its palette, row 0 at the top,
// with its bits per pixel and palette; empty when the file is no such BMP.
struct IndexedPhoto {
  int bits = 0, width = 0, height = 0;
  std::vector<uint32_t> palette, pixels;
  uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
IndexedPhoto ReadIndexedPhoto(const std::string& path) {
  IndexedPhoto photo;
  const std::vector<unsigned char> file = suitetest::ReadAll(path);
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return photo;
  int32_t offset, width, height, headerSize;
  uint32_t used;
  std::memcpy(&offset, &file[10], 4);
  std::memcpy(&headerSize, &file[14], 4);
  std::memcpy(&width, &file[18], 4);
  std::memcpy(&height, &file[22], 4);
  std::memcpy(&used, &file[46], 4);
  const int bits = file[28];
  if ((bits != 4 && bits != 8) || width <= 0 || height <= 0) return photo;
  const size_t colours = used ? used : (size_t)1 << bits;
  const size_t row = (((size_t)width * bits + 31) / 32) * 4;
  if (file.size() < (size_t)offset + row * height || (size_t)offset < 14 + (size_t)headerSize + 4 * colours) return photo;
  for (size_t i = 0; i < colours; ++i) {
    const unsigned char* e = &file[14 + headerSize + 4 * i];
    photo.palette.push_back(e[0] | e[1] << 8 | e[2] << 16);
  }
  photo.pixels.resize((size_t)width * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* r = &file[offset + row * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      const size_t index = bits == 8 ? r[x] : (x & 1) ? (r[x / 2] & 0x0F) : (r[x / 2] >> 4);
      photo.pixels[(size_t)y * width + x] = index < colours ? photo.palette[index] : 0xFF000000u;
    }
  }
  photo.bits = bits;
  photo.width = width;
  photo.height = height;
  return photo;
}

bool Dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

// The program's progress indicator while one shows: its dialog without a caption.
HWND ShownProgressIndicator(const driver::Program& program) {
  return rtxjourney::ProgramDialog(
      program, [](HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION; });
}

// Whether the indicator's text line shows `text` as the program draws it: the dialogs'
// 15-dot font in the button text colour on the button face, from (12, 12) of its client
// area. *shot: the indicator as it was looked at.
bool IndicatorShows(HWND indicator, const char* text, driver::Shot* shot) {
  constexpr int kLeft = 12, kTop = 12, kWidth = 378, kHeight = 16;
  RECT window{};
  POINT client{0, 0};
  if (!GetWindowRect(indicator, &window) || !ClientToScreen(indicator, &client)) return false;
  *shot = driver::Shot::OfWindow(indicator);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const ScopedCreateDC dc(CreateCompatibleDC(nullptr));
  const ScopedGdiObject<HBITMAP> line(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const ScopedGdiObject<HFONT> font(CreateFontA(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック"));
  if (!line || !bits) return false;
  {
    const ScopedSelectObject bitmap(dc.Get(), line.Get()), face(dc.Get(), font.Get());
    RECT r{0, 0, kWidth, kHeight};
    FillRect(dc.Get(), &r, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc.Get(), GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc.Get(), GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc.Get(), OPAQUE);
    DrawTextA(dc.Get(), text, -1, &r, DT_SINGLELINE);
    GdiFlush();
  }
  const int dx = client.x - window.left + kLeft, dy = client.y - window.top + kTop;
  int inked = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = static_cast<const uint32_t*>(bits)[y * kWidth + x];
      const COLORREF expected = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
      if (shot->Pixel(dx + x, dy + y) != expected) return false;
      inked += expected != GetSysColor(COLOR_BTNFACE);
    }
  return inked > 0;
}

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
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 5000));
    driver::ClickButton(options, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(options); }));
    rtx.WaitIdle();
  }

  // The fill tool (key 4) brings the palette of the fill pair, its basic colour current.
  // The fill tool from the tool palette (row 7, left).
  HWND toolBox = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, toolBox);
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
  // The narrow form: its layout's 66 pixels or, to show its caption whole, somewhat more.
  EXPECT_GE(paletteRect.right - paletteRect.left, 66);
  EXPECT_LT(paletteRect.right - paletteRect.left, 226);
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
  // A colour set in red, green and blue on a chooser's slider page.
  auto setOnSliders = [&](HWND dialog, int red, int green, int blue) {
    driver::ClickButton(dialog, 5715);  // the slider page
    HWND sliders = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (sliders = GetDlgItem(dialog, 5772)) != nullptr; }));
    driver::ClickButton(sliders, 5672);  // red, green and blue
    rtx.WaitIdle();
    const int values[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
      HWND edit = GetDlgItem(GetDlgItem(sliders, 5688), 5663 + i);
      ASSERT_NE(nullptr, edit) << driver::DescribeWindows(dialog);
      SetWindowTextA(edit, std::to_string(values[i]).c_str());
    }
    // The edits take a typed value after a pause: the colour then shows in the chooser.
    auto shown = [&] { return driver::Shot::OfWindow(dialog).CountPixels(RGB(red, green, blue)); };
    EXPECT_TRUE(driver::WaitUntil([&] { return shown() > 20; })) << "the chooser shows the colour set";
    rtx.WaitIdle();
  };
  setOnSliders(chooser, 200, 40, 90);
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


  // The options' mask colour well opens the same chooser, under the well's own title.
  driver::ChooseMenu(frame, "VO");
  HWND options = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
  ASSERT_NE(nullptr, options) << driver::DescribeWindows(frame);
  HWND well = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (well = driver::FindChild(options, "Button", 6047)) != nullptr; }))
      << driver::DescribeWindows(options);
  driver::Click(well, POINT{5, 5});
  HWND wellChooser = rtx.WaitForWindow("#32770", "ﾏｽｸ表示色");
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
  EXPECT_TRUE(
      driver::WaitUntil([&] { return SendMessageA(pickInPalette, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000));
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
  EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(GetDlgItem(paletteColours, 5531)) != FALSE; }, 5000))
      << "a colour taken: \"戻す\" can put it back";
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

  // "グラデーション作成": a gradation named and registered joins the list of stored ones.
  {
    driver::ChooseMenu(frame, "LG");
    HWND maker = rtx.WaitForWindow("#32770", "ｸﾞﾗﾃﾞｰｼｮﾝ作成");
    ASSERT_NE(nullptr, maker) << driver::DescribeWindows(frame);
    HWND list = GetDlgItem(maker, 5495), name = GetDlgItem(maker, 5496);
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, name);
    const LRESULT stored = SendMessageA(list, LB_GETCOUNT, 0, 0);
    // A click on the colour bar's left end and one on its right end each ask for a colour.
    HWND bar = GetDlgItem(maker, 5492);
    ASSERT_NE(nullptr, bar) << driver::DescribeWindows(maker);
    RECT b{};
    GetClientRect(bar, &b);
    const struct {
      int x, red, green, blue;
    } stops[] = {{3, 250, 200, 0}, {b.right - 3, 40, 0, 160}};
    for (const auto& stop : stops) {
      driver::Click(bar, POINT{stop.x, b.bottom - 6});
      HWND pick = nullptr;
      ASSERT_TRUE(driver::WaitUntil([&] {
        pick = rtx.FindWindow("#32770", "変更");
        if (!pick) pick = rtx.FindWindow("#32770", "追加");
        return pick != nullptr;
      })) << driver::DescribeWindows(maker);
      rtx.WaitIdle();
      setOnSliders(pick, stop.red, stop.green, stop.blue);
      driver::ClickButton(pick, IDOK);
      ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(pick); }));
      rtx.WaitIdle();
    }
    ASSERT_TRUE(rtxjourney::TypeOver(name, "Dusk")) << driver::Text(name);
    driver::ClickButton(maker, 5493);  // "登録(&A)"
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) == stored + 1; }))
        << SendMessageA(list, LB_GETCOUNT, 0, 0);
    rtx.WaitIdle();
    driver::Shot::OfWindow(maker).Save("rtx-colour-gradation-maker");
    driver::ClickButton(maker, IDOK);  // "終了"
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(maker); }));
    rtx.WaitIdle();
  }

  // A layer with a black stroke over the grey photo (a new layer, the brush at row 3, right)
  // and a mask from a rectangle selection ("選択イメージをマスクに追加").
  RECT toolArea{};
  GetClientRect(toolBox, &toolArea);
  auto tool = [&](int column, int row) {
    driver::ClickInPlace(toolBox, POINT{toolArea.right * (2 * column + 1) / 4, toolArea.bottom * (2 * row + 1) / 26});
    rtx.WaitIdle();
  };
  front = GetWindow(client, GW_CHILD);
  SetWindowPos(front, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND frontView = ViewOf(front);
  driver::ChooseMenu(frame, "YN");
  rtx.WaitIdle();
  tool(1, 3);
  driver::Drag(frontView, POINT{20, 80}, POINT{220, 80});
  rtx.WaitIdle();
  tool(0, 0);
  driver::Drag(frontView, POINT{10, 10}, POINT{60, 40});
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "MG");
  rtx.WaitIdle();
  driver::Key(frontView, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-colour-layered");
  auto maskKept = [&] {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* item = driver::FindMenuItem(menus, CM_RTX_MASK_DUPLICATE);
    return item && item->enabled;
  };
  ASSERT_TRUE(driver::WaitUntil(maskKept)) << "the photo has a mask";

  // To 256 colours through the grey palette: the new picture shows the layer's stroke over
  // the photo, and the mask came along.
  auto convert = [&](int depth, int method, const char* palette, const char* shot,
                     const std::function<void()>& whileConverting = nullptr) {
    const int before = documents();
    driver::ChooseMenu(frame, "IC");
    HWND dialog = rtx.WaitForWindow("#32770", "画像の色数変更");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    driver::ClickButton(dialog, depth);
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, method)) != 0; }))
        << "method " << method << " offered";
    driver::ClickButton(dialog, method);
    if (palette) {
      HWND combo = GetDlgItem(dialog, 6175);
      ASSERT_NE(nullptr, combo);
      const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)palette);
      ASSERT_GE(at, 0) << palette;
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)at, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(6175, CBN_SELCHANGE), (LPARAM)combo);
    }
    rtx.WaitIdle();
    driver::Shot::OfWindow(dialog).Save(shot);
    driver::ClickButton(dialog, IDOK);
    HWND notice = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, notice);
    ASSERT_TRUE(rtxjourney::Answer(rtx, notice, VK_RETURN)) << driver::DescribeWindows(notice);
    if (whileConverting) whileConverting();
    ASSERT_TRUE(driver::WaitUntil([&] { return documents() > before; })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
  };
  convert(5209, 6164, "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ", "rtx-colour-depth-256");
  EXPECT_TRUE(driver::WaitUntil(maskKept)) << "the mask in the 256-colour picture";
  const std::string d256 = folder.File("d256.bmp");
  rtxjourney::SaveAs(rtx, frame, d256);
  const IndexedPhoto p256 = ReadIndexedPhoto(d256);
  ASSERT_EQ(8, p256.bits) << d256;
  ASSERT_EQ(240, p256.width);
  EXPECT_EQ(0u, p256.At(120, 80)) << "the layer's black stroke";
  EXPECT_EQ(level * 0x010101u, p256.At(180, 40)) << "the filled half's grey";
  const uint32_t lower = at(60, 100);
  EXPECT_EQ((299 * (lower >> 16) + 587 * (lower >> 8 & 0xFF) + 114 * (lower & 0xFF) + 5) / 1000 * 0x010101u,
            p256.At(60, 100)) << "the photo's grey";
  // The layer came along: listed in the layer palette, kept in the program's own file.
  HWND layerPalette = rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ");
  const bool opened = !layerPalette || !IsWindowVisible(layerPalette);
  if (opened) {
    driver::ChooseMenu(frame, "VL");
    layerPalette = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
    ASSERT_NE(nullptr, layerPalette) << driver::DescribeWindows(frame);
  }
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-colour-depth-256-layers");
  if (opened) {
    driver::ChooseMenu(frame, "VL");
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(layerPalette) || !IsWindowVisible(layerPalette); }));
  }
  const std::string q256 = folder.File("d256.qrp");
  rtxjourney::SaveAs(rtx, frame, q256);
  EXPECT_EQ((std::vector<std::string>{"背景", "ﾚｲﾔｰ1"}), QrpLayerNames(q256)) << q256;

  // Its palette saved under a name ("ｶﾗｰﾊﾟﾚｯﾄの選択"); then fewer colours: 8 typed into
  // "ｶﾗｰﾊﾟﾚｯﾄの色数を減らす", confirmed.
  {
    driver::ChooseMenu(frame, "LCS");
    HWND chooser = rtx.WaitForWindow("#32770", "ｶﾗｰﾊﾟﾚｯﾄの選択");
    ASSERT_NE(nullptr, chooser) << driver::DescribeWindows(frame);
    HWND name = GetDlgItem(chooser, 5162);
    ASSERT_NE(nullptr, name);
    ASSERT_TRUE(rtxjourney::TypeOver(name, "Greys")) << driver::Text(name);
    rtx.WaitIdle();
    driver::Shot::OfWindow(chooser).Save("rtx-colour-palette-save");
    driver::ClickButton(chooser, 5164);  // "保存(&S)"
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); })) << "saved";
    rtx.WaitIdle();

    driver::ChooseMenu(frame, "LCD");
    HWND reduce = rtx.WaitForWindow("#32770", "ｶﾗｰﾊﾟﾚｯﾄの色数を減らす");
    ASSERT_NE(nullptr, reduce) << driver::DescribeWindows(frame);
    HWND count = GetDlgItem(reduce, 5524);
    ASSERT_NE(nullptr, count);
    EXPECT_LT(8, std::atoi(driver::Text(count).c_str())) << "the colours in use";
    ASSERT_TRUE(rtxjourney::TypeOver(count, "8")) << driver::Text(count);
    rtx.WaitIdle();
    driver::Shot::OfWindow(reduce).Save("rtx-colour-palette-reduce");
    driver::ClickButton(reduce, IDOK);
    HWND sure = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      sure = rtx.FindWindow("#32770", kTitle);
      return sure != nullptr || !IsWindow(reduce);
    }));
    if (sure) {
      ASSERT_TRUE(rtxjourney::Answer(rtx, sure, VK_RETURN));
    }
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(reduce); }));
    rtx.WaitIdle();
  }
  const std::string reduced = folder.File("reduced.bmp");
  rtxjourney::SaveAs(rtx, frame, reduced);
  const IndexedPhoto fewer = ReadIndexedPhoto(reduced);
  ASSERT_EQ(240u * 160u, fewer.pixels.size()) << reduced;
  std::vector<uint32_t> distinct(fewer.pixels);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(8u, distinct.size());
  EXPECT_EQ(0u, fewer.At(120, 80)) << "the stroke's black stays";
  EXPECT_EQ(level * 0x010101u, fewer.At(180, 40)) << "the largest grey stays";

  // To 16 colours by "最適ﾊﾟﾚｯﾄ": eight greys fit, each as it was; the mask still there.
  convert(5208, 6170, nullptr, "rtx-colour-depth-16");
  EXPECT_TRUE(driver::WaitUntil(maskKept)) << "the mask in the 16-colour picture";
  const std::string q16 = folder.File("d16.qrp");
  rtxjourney::SaveAs(rtx, frame, q16);
  EXPECT_EQ((std::vector<std::string>{"背景", "ﾚｲﾔｰ1"}), QrpLayerNames(q16)) << q16;
  const std::string d16 = folder.File("d16.bmp");
  rtxjourney::SaveAs(rtx, frame, d16);
  const IndexedPhoto p16 = ReadIndexedPhoto(d16);
  ASSERT_EQ(4, p16.bits) << d16;
  ASSERT_EQ(240u * 160u, p16.pixels.size());
  for (int y = 0; y < 160; y += 7)
    for (int x = 0; x < 240; x += 7) ASSERT_EQ(fewer.At(x, y), p16.At(x, y)) << x << "," << y;

  // 画像の拡大縮小 to 120 x 80 on the 16-colour picture with its layer, twice: Ctrl+Z takes
  // the first back dot for dot (a file saved then is the whole); the second keeps the palette
  // and shows no colour the whole did not.
  const auto halve = [&] {
    return rtxjourney::ScaleImageThroughDialog(rtx, frame, "120", "80", "rtx-colour-depth-16-image-size", [](HWND) {});
  };
  ASSERT_TRUE(halve()) << driver::DescribeWindows(frame);
  driver::Key(frame, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  const std::string w16 = folder.File("w16.bmp");
  rtxjourney::SaveAs(rtx, frame, w16);
  EXPECT_EQ(p16.pixels, ReadIndexedPhoto(w16).pixels) << "Ctrl+Z";
  ASSERT_TRUE(halve()) << driver::DescribeWindows(frame);
  driver::Shot::OfScreen().Save("rtx-colour-depth-16-halved");
  const std::string h16 = folder.File("h16.bmp");
  rtxjourney::SaveAs(rtx, frame, h16);
  const IndexedPhoto halved = ReadIndexedPhoto(h16);
  ASSERT_EQ(4, halved.bits) << h16;
  ASSERT_EQ(120, halved.width);
  ASSERT_EQ(80, halved.height);
  EXPECT_EQ(p16.palette, halved.palette);
  std::vector<uint32_t> shown(p16.pixels), kept(halved.pixels);
  std::sort(shown.begin(), shown.end());
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  for (uint32_t colour : kept)
    EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), colour)) << std::hex << colour;

  // "新規作成" offers the saved palette: a 256-colour picture with it, white. The selection
  // tool's panel stays on the screen over the frame when the new picture opens: its caption
  // rows show as before.
  {
    HWND panel = rtx.FindWindow("RtxSelectionPanel", "選択範囲");
    ASSERT_NE(nullptr, panel) << driver::DescribeWindows(frame);
    const driver::Shot shown = driver::Shot::OfWindow(panel);
    const auto captionShows = [&] { return rtxjourney::CaptionShowsAsIn(panel, shown); };
    ASSERT_TRUE(captionShows());
    const int before = documents();
    driver::ChooseMenu(frame, "FN");
    HWND fresh = rtx.WaitForWindow("#32770", "新規作成");
    ASSERT_NE(nullptr, fresh) << driver::DescribeWindows(frame);
    driver::ClickButton(fresh, 5209);  // "256色"
    HWND palettes = GetDlgItem(fresh, 5214);
    ASSERT_NE(nullptr, palettes);
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(palettes) != 0; }));
    const LRESULT at = SendMessageA(palettes, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Greys");
    ASSERT_GE(at, 0) << "the saved palette listed";
    SendMessageA(palettes, CB_SETCURSEL, (WPARAM)at, 0);
    SendMessageA(fresh, WM_COMMAND, MAKEWPARAM(5214, CBN_SELCHANGE), (LPARAM)palettes);
    driver::ClickButton(fresh, 5213);  // "白"
    // Large, for the depth change at the end to take the program a while.
    ASSERT_TRUE(rtxjourney::TypeOver(GetDlgItem(fresh, 5202), "3200"));
    ASSERT_TRUE(rtxjourney::TypeOver(GetDlgItem(fresh, 5203), "2400"));
    rtx.WaitIdle();
    driver::Shot::OfWindow(fresh).Save("rtx-colour-new-with-palette");
    driver::ClickButton(fresh, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return documents() > before; })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil(captionShows)) << driver::Shot::OfScreen().Save("rtx-colour-new-palettes-hidden");
  }

  // "画像の背景色": entry 100 of the grid in "背景色選択", the old background colour replaced
  // by it: the blank picture is that grey all over.
  {
    driver::ChooseMenu(frame, "LH");
    HWND chooser = rtx.WaitForWindow("#32770", "背景色選択");
    ASSERT_NE(nullptr, chooser) << driver::DescribeWindows(frame);
    HWND grid = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (grid = GetDlgItem(chooser, 5770)) != nullptr; }))
        << driver::DescribeWindows(chooser);
    rtx.WaitIdle();
    RECT g{};
    GetClientRect(grid, &g);
    const int cell = (g.right - 4) / 16;
    driver::Click(grid, POINT{2 + cell * 4 + cell / 2, 2 + cell * 6 + cell / 2});  // entry 6 x 16 + 4
    rtx.WaitIdle();
    driver::Shot::OfWindow(chooser).Save("rtx-colour-background-chooser");
    driver::ClickButton(chooser, IDOK);
    HWND confirm = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, confirm) << driver::DescribeWindows(frame);
    driver::Shot::OfWindow(confirm).Save("rtx-colour-background-confirm");
    driver::ClickButton(confirm, 5481);  // the old colour replaced
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(confirm); }));
    rtx.WaitIdle();
  }
  const std::string blank = folder.File("blank.bmp");
  rtxjourney::SaveAs(rtx, frame, blank);
  const IndexedPhoto made = ReadIndexedPhoto(blank);
  ASSERT_EQ(8, made.bits) << blank;
  ASSERT_EQ(256u, made.palette.size());
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(i * 0x010101u, made.palette[i]) << "the saved greys, entry " << i;
  ASSERT_EQ(3200u * 2400u, made.pixels.size());
  EXPECT_EQ(made.pixels.size(), (size_t)std::count(made.pixels.begin(), made.pixels.end(), 100u * 0x010101u))
      << "that grey all over";

  // The large picture to black and white by "版画": while the program works the progress
  // indicator says "処理中...".
  driver::Shot progress;
  convert(5207, 6161, nullptr, "rtx-colour-depth-mono", [&] {
    EXPECT_TRUE(driver::WaitUntil([&] {
      HWND indicator = ShownProgressIndicator(rtx);
      return indicator && IndicatorShows(indicator, "処理中...", &progress);
    })) << "the indicator while the depth changes; a message: "
        << driver::DescribeWindows(rtx.FindWindow("#32770", kTitle));
  });
  progress.Save("rtx-colour-depth-progress");

  // The changed pictures: each close question answered No.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 8 && rtx.Running(); ++i) {
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    rtx.WaitIdle();
  }
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
