// RTX.EXE opens its own layered file from the command line (as the album program opens
// it), shows its layers and masks, saves it again through Save As, and the file written
// holds what was read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/files/QrpFile.h"

namespace {

using rtxjourney::DocumentCaption;

// Whether the frame's item is offered (ticked) as a user opening the menu finds it: the
// menus are read as the program answers at one moment, and the paint and timer work that
// follows a command under a selection can leave a look in between for an instant, so a
// state that holds within a few seconds counts.
bool MenuEnabled(HWND frame, UINT id) {
  return rtxjourney::MenuItemOnce(frame, id, [](const driver::MenuItem& item) { return item.enabled; }).has_value();
}

bool MenuChecked(HWND frame, UINT id) {
  return rtxjourney::MenuItemOnce(frame, id, [](const driver::MenuItem& item) { return item.checked; }).has_value();
}

// The rows of the layer palette (open since the layered file came), its first rows in
// sight: the list may have brought the current layer's row to its top, and the scroll
// bar's up arrow shows the first rows again. Null when the palette or its rows are missing.
HWND LayerRowsFromTheTop(driver::Program& rtx) {
  HWND layers = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
  HWND rows = layers ? driver::FindChild(layers, "LayerListBox") : nullptr;
  if (!rows) return nullptr;
  rtx.WaitIdle();
  driver::WaitForStillScreen();
  RECT rowsClient{};
  GetClientRect(rows, &rowsClient);
  driver::Click(rows, POINT{rowsClient.right + 6, 5});
  rtx.WaitIdle();
  return rows;
}

QrpPlane Filled(int32_t width, int32_t height, uint32_t bits, int seed) {
  QrpPlane p;
  p.rowBytes = QrpRowBytes(width, bits);
  p.bytes.resize(size_t(p.rowBytes) * height);
  for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = uint8_t((i % p.rowBytes) * 3 + seed * 40 + i / p.rowBytes);
  return p;
}

// A 40 x 30 full-colour picture: the background, a half-transparent layer with its alpha
// and a hidden one; two stored masks, the second current.
QrpContent ThreeLayers() {
  QrpContent c;
  std::strcpy(c.title, "三枚重ね");
  QrpPicture& p = c.picture;
  p.width = 40;
  p.height = 30;
  p.xDpi = p.yDpi = 200;
  p.bits = 24;
  p.pixels = Filled(40, 30, 24, 1);
  p.hasMask = true;
  p.maskBits = 8;
  p.mask = Filled(40, 30, 8, 2);
  QrpMask a, b;
  a.name = "ﾏｽｸ1";
  a.bits = 8;
  a.plane = Filled(40, 30, 8, 3);
  b.name = "空";
  b.bits = 8;
  c.masks = {a, b};
  c.currentMask = 1;
  QrpLayer back, half, hidden;
  back.flags = 3;
  back.name = "背景";
  back.width = 40;
  back.height = 30;
  back.pixels = Filled(40, 30, 24, 1);
  half.flags = 2;
  half.name = "半透明";
  half.transparency = 50;
  half.x = 5;
  half.y = 4;
  half.width = 20;
  half.height = 10;
  half.pixels = Filled(20, 10, 24, 4);
  half.alpha = Filled(20, 10, 8, 5);
  hidden.flags = 0;
  hidden.name = "隠れ";
  hidden.x = 10;
  hidden.y = 10;
  hidden.width = 8;
  hidden.height = 8;
  hidden.pixels = Filled(8, 8, 24, 6);
  hidden.alpha = Filled(8, 8, 8, 7);
  c.layers = {back, half, hidden};
  c.currentLayer = 1;
  c.view[2] = 16;
  return c;
}

TEST(RtxQrpJourney, ALayeredFileOpensAndIsSavedWithItsLayersAndMasks) {
  driver::ProgramFolder folder("rtxqrp");
  const std::string original = folder.File("layers.qrp");
  const std::string saved = folder.File("again.qrp");
  const QrpContent written = ThreeLayers();
  ASSERT_EQ(kQrpOk, WriteQrpFile(original.c_str(), written, nullptr));
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + original + "\"");
    ASSERT_TRUE(rtx.Started());
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    HWND frame = open.frame;
    ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("layers.qrp") == 0; }))
        << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    // The layers came with the file: the current one lies above the background.
    EXPECT_TRUE(MenuEnabled(frame, CM_RTX_LAYER_DELETE));
    driver::Shot::OfScreen().Save("rtx-qrp-layers-opened");
    rtxjourney::SaveAs(rtx, frame, saved);
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  EXPECT_EQ(back.picture.width, 40);
  EXPECT_EQ(back.picture.xDpi, 200);
  EXPECT_STREQ("三枚重ね", back.title) << "the heading read with the file is written again";
  ASSERT_EQ(back.layers.size(), 3u);
  EXPECT_EQ(back.currentLayer, 1);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.layers[i].name, written.layers[i].name);
    EXPECT_EQ(back.layers[i].flags, written.layers[i].flags);
    EXPECT_EQ(back.layers[i].x, written.layers[i].x);
    EXPECT_EQ(back.layers[i].transparency, written.layers[i].transparency);
    EXPECT_EQ(back.layers[i].pixels.bytes, written.layers[i].pixels.bytes);
    EXPECT_EQ(back.layers[i].alpha.bytes, written.layers[i].alpha.bytes);
  }
  ASSERT_EQ(back.masks.size(), 2u);
  EXPECT_EQ(back.currentMask, 1);
  EXPECT_EQ(back.masks[0].name, "ﾏｽｸ1");
  EXPECT_EQ(back.masks[1].name, "空");
  EXPECT_EQ(back.masks[0].plane.bytes, written.masks[0].plane.bytes);
  EXPECT_EQ(back.picture.mask.bytes, written.picture.mask.bytes);
  // The picture chunk holds what the document showed: the hidden layer is not in it, the
  // background shows where no layer lies.
  EXPECT_EQ(0, std::memcmp(back.picture.pixels.bytes.data(), written.layers[0].pixels.bytes.data(), 40 * 3));
}

// File > 名前を付けて保存 offers the heading the file holds; the one typed over it is
// written, and File > 開く shows it in the preview's 見出し once the file is chosen.
TEST(RtxQrpJourney, TheHeadingTypedInTheSaveDialogIsWrittenAndShownByTheOpenDialog) {
  driver::ProgramFolder folder("rtxqrphead");
  const std::string original = folder.File("layers.qrp");
  const std::string saved = folder.File("heading.qrp");
  ASSERT_EQ(kQrpOk, WriteQrpFile(original.c_str(), ThreeLayers(), nullptr));
  driver::Program rtx(folder, "RTX.EXE", "\"" + original + "\"");
  ASSERT_TRUE(rtx.Started());
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  HWND frame = open.frame;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("layers.qrp") == 0; }));
  rtx.WaitIdle();

  driver::ChooseMenu(frame, "FA");
  HWND dialog = rtx.WaitForWindow("#32770", "名前を付けて保存");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  HWND heading = driver::FindChild(dialog, "Edit", 272);
  ASSERT_NE(nullptr, heading) << driver::DescribeWindows(dialog);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(heading) == "三枚重ね"; })) << driver::Text(heading);
  EXPECT_TRUE(IsWindowEnabled(heading)) << "the program's own format keeps a heading";
  driver::Click(heading, POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(dialog) == heading; }));
  for (int tries = 0; tries < 3; ++tries) {
    SendMessageA(heading, EM_SETSEL, 0, -1);
    driver::Type(heading, "caption six");
    if (driver::WaitUntil([&] { return driver::Text(heading) == "caption six"; }, 5000)) break;
  }
  ASSERT_EQ("caption six", driver::Text(heading));
  rtxjourney::SaveInDialog(rtx, dialog, saved, saved);
  rtx.WaitIdle();
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  EXPECT_STREQ("caption six", back.title);

  driver::ChooseMenu(frame, "FO");
  HWND opener = rtx.WaitForWindow("#32770", "開く");
  ASSERT_NE(nullptr, opener) << driver::DescribeWindows(frame);
  HWND list = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (list = driver::FindChild(opener, "SysListView32")) != nullptr; }));
  int index = -1;
  ASSERT_TRUE(driver::WaitUntil([&] {
    const std::vector<std::string> names = driver::ListViewItems(list);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].find("heading") == 0) index = (int)i;
    return index >= 0;
  })) << "the saved file in the open dialog's list";
  const RECT item = driver::ListViewItemRect(list, index);
  driver::Click(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  HWND shown = driver::FindChild(opener, "Static", 258);
  ASSERT_NE(nullptr, shown) << driver::DescribeWindows(opener);
  EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowVisible(shown) && driver::Text(shown) == "caption six"; }))
      << "見出し shows: " << driver::Text(shown);
  driver::Shot::OfWindow(opener).Save("rtx-qrp-heading-in-open-dialog");
  driver::ClickButton(opener, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(opener); }));
  EXPECT_EQ(0u, rtx.Close(frame));
}

// The layer move tool (key M) on the opened file: the current layer follows a drag. Then a
// rectangle selected on the layer is dragged past the layer's edge (its pixels and their
// transparency go along, the layer grows to hold them), and the layer palette's
// "拡大/回転/変形(&R)" floats the layer, whose corner handle scales it. The file saved again
// holds the layer so changed and the other layers where they were.
TEST(RtxQrpJourney, TheCurrentLayerIsDraggedWithTheLayerMoveTool) {
  driver::ProgramFolder folder("rtxlayermove");
  const std::string original = folder.File("layers.qrp");
  const std::string saved = folder.File("moved.qrp");
  const std::string selectionMoved = folder.File("selection.qrp");
  ASSERT_EQ(kQrpOk, WriteQrpFile(original.c_str(), ThreeLayers(), nullptr));
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + original + "\"");
    ASSERT_TRUE(rtx.Started());
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    HWND frame = open.frame, box = open.box, view = open.view;
    ASSERT_NE(nullptr, view) << driver::DescribeWindows(frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("layers.qrp") == 0; }));
    rtx.WaitIdle();
    // The layer move tool's button (the right one of the tool box's third row).
    RECT b{};
    GetClientRect(box, &b);
    driver::ClickInPlace(box, POINT{3 * b.right / 4, 5 * b.bottom / 26});
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-layer-move-chosen");
    driver::Drag(view, POINT{10, 8}, POINT{25, 18});
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-layer-moved");
    // The layer's own pixels are to be selected: "表示イメージを選択対象にする" (on from the
    // start; the layer menu's thirteenth item, below twelve others) is switched off.
    EXPECT_TRUE(MenuChecked(frame, CM_RTX_SELECT_VISIBLE));
    driver::ChooseMenu(frame, "Y" + std::string(12, driver::kMenuDown) + "\n");
    rtx.WaitIdle();
    ASSERT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_SELECT_VISIBLE,
                                         [](const driver::MenuItem& item) { return !item.checked; }))
        << "表示イメージを選択対象にする switched off";
    // The layer now lies at (20, 14). Its part (22, 15)-(29, 19) selected with the
    // rectangle and dragged by (-15, 8), past the layer's edge; Enter puts it down.
    driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
    rtx.WaitIdle();
    driver::Drag(view, POINT{22, 15}, POINT{29, 19});
    rtx.WaitIdle();
    driver::Drag(view, POINT{25, 17}, POINT{10, 25});
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-layer-selection-moved");
    driver::Key(view, VK_RETURN);
    rtx.WaitIdle();
    rtxjourney::SaveAs(rtx, frame, selectionMoved);
    // The layer palette (open since the layered file came), the current layer's row (the
    // second) and its menu's "拡大/回転/変形(&R)": the layer floats with handles; its top-left
    // corner (7, 14) dragged to (5, 12) against the bottom-right one (40, 28), then Enter.
    HWND rows = LayerRowsFromTheTop(rtx);
    ASSERT_NE(nullptr, rows) << driver::DescribeWindows(frame);
    // A click the palette took while it was still being laid out opens nothing: it is
    // given again until the menu shows.
    HWND layerMenu = nullptr;
    for (int attempt = 0; attempt < 3 && !layerMenu; ++attempt) {
      driver::Click(rows, POINT{120, 63}, true);
      layerMenu = rtx.WaitForWindow("#32768", "", 5000);
    }
    ASSERT_NE(nullptr, layerMenu) << "the layer commands";
    driver::MenuKey(rows, 'R');
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindowVisible(layerMenu); }));
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-layer-floating-to-scale");
    driver::Drag(view, POINT{7, 14}, POINT{5, 12});
    rtx.WaitIdle();
    driver::Key(view, VK_RETURN);
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-layer-scaled");
    rtxjourney::SaveAs(rtx, frame, saved);
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  ASSERT_EQ(back.layers.size(), 3u);
  // Moved to (20, 14), grown to (7, 14)-(39, 27) by the selection's move, scaled about its
  // bottom-right corner (kept) to (5, 12)-(39, 27).
  const QrpLayer& layer = back.layers[1];
  EXPECT_EQ(5, layer.x) << "moved, grown and scaled";
  EXPECT_EQ(12, layer.y);
  EXPECT_EQ(35, layer.width);
  EXPECT_EQ(16, layer.height);
  EXPECT_EQ(10, back.layers[2].x) << "the hidden layer stays";
  EXPECT_EQ(10, back.layers[2].y);

  // Before the scaling: the layer grown to (7, 14)-(39, 27) holds the block's pixels and
  // their transparency where it was dropped, (7, 23)-(14, 27), and the place the block
  // left, (22, 15)-(29, 19), is see-through.
  QrpContent between;
  ASSERT_EQ(kQrpOk, ReadQrpFile(selectionMoved.c_str(), between, nullptr));
  ASSERT_EQ(between.layers.size(), 3u);
  const QrpLayer& grown = between.layers[1];
  ASSERT_EQ(7, grown.x);
  ASSERT_EQ(14, grown.y);
  ASSERT_EQ(33, grown.width);
  ASSERT_EQ(14, grown.height);
  ASSERT_FALSE(grown.alpha.bytes.empty());
  const QrpLayer& first = ThreeLayers().layers[1];
  std::string unlike;
  for (int ly = 1; ly <= 5; ++ly)
    for (int lx = 2; lx <= 9; ++lx) {
      // Layer point (lx, ly) at (20, 14) before: picture (20 + lx, 14 + ly), moved by (-15, 8).
      const int gx = 20 + lx - 15 - grown.x, gy = 14 + ly + 8 - grown.y;
      if (grown.alpha.bytes[size_t(gy) * grown.alpha.rowBytes + gx] != first.alpha.bytes[size_t(ly) * first.alpha.rowBytes + lx] ||
          std::memcmp(&grown.pixels.bytes[size_t(gy) * grown.pixels.rowBytes + 3 * gx],
                      &first.pixels.bytes[size_t(ly) * first.pixels.rowBytes + 3 * lx], 3) != 0)
        unlike += " " + std::to_string(lx) + "," + std::to_string(ly);
      const int ox = 20 + lx - grown.x, oy = 14 + ly - grown.y;
      if (grown.alpha.bytes[size_t(oy) * grown.alpha.rowBytes + ox] != 0)
        unlike += " left " + std::to_string(lx) + "," + std::to_string(ly);
    }
  EXPECT_EQ("", unlike) << "the block and its transparency moved";
}

// On a picture of one bit a pixel a rectangle selected and dragged moves its bits; the
// place it left takes the background colour, and the file saved holds both. Selections
// taken into the mask from the Mask menu are saved with it.
TEST(RtxQrpJourney, ASelectionIsMovedOnAPictureOfOneBitAPixel) {
  driver::ProgramFolder folder("rtxonebit");
  const std::string original = folder.File("bits.qrp");
  const std::string saved = folder.File("moved.qrp");
  const std::string doubled = folder.File("doubled.qrp");
  QrpContent c;
  std::strcpy(c.title, "白黒");
  QrpPicture& p = c.picture;
  p.width = 40;
  p.height = 30;
  p.xDpi = p.yDpi = 200;
  p.bits = 1;
  p.colourCount = 2;
  p.palette[1] = PalletDef{1, 255, 255, 255};
  p.background = 1;
  p.pixels.rowBytes = QrpRowBytes(40, 1);
  p.pixels.bytes.assign((size_t)p.pixels.rowBytes * 30, 0);
  auto bit = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (bit(x, y)) p.pixels.bytes[(size_t)y * p.pixels.rowBytes + x / 8] |= (uint8_t)(0x80 >> (x % 8));
  c.view[2] = 16;
  ASSERT_EQ(kQrpOk, WriteQrpFile(original.c_str(), c, nullptr));
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + original + "\"");
    ASSERT_TRUE(rtx.Started());
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    HWND frame = open.frame, box = open.box, view = open.view;
    ASSERT_NE(nullptr, view) << driver::DescribeWindows(frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("bits.qrp") == 0; }));
    rtx.WaitIdle();
    RECT b{};
    GetClientRect(box, &b);
    driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
    rtx.WaitIdle();
    driver::Drag(view, POINT{4, 4}, POINT{11, 9});
    rtx.WaitIdle();
    driver::Drag(view, POINT{6, 6}, POINT{18, 10});  // by (12, 4)
    rtx.WaitIdle();
    driver::Key(view, VK_RETURN);
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-one-bit-selection-moved");
    // The Mask menu on selections lower down: "選択イメージ以外をマスクに追加" with
    // (2, 16)-(37, 27) selected masks all but that block; "選択イメージをマスクに追加" with
    // (5, 18)-(14, 24) selected masks that part again; then (25, 18)-(28, 21) is selected
    // and dragged by (-15, 2), and "選択イメージをマスクから削除" frees the place where it
    // floats, (10, 20)-(13, 23); it floats on until Enter puts it down.
    const auto maskMenu = [&](char item, POINT from, POINT to) {
      driver::Drag(view, from, to);
      rtx.WaitIdle();
      ASSERT_TRUE(driver::WaitUntil([&] {
        const UINT id = item == 'X' ? CM_RTX_MASK_OUTSIDE_SELECTION
                        : item == 'G' ? CM_RTX_MASK_ADD_SELECTION
                                      : CM_RTX_MASK_REMOVE_SELECTION;
        return MenuEnabled(frame, id);
      })) << item << " offered with the selection";
      driver::ChooseMenu(frame, std::string("M") + item);
      rtx.WaitIdle();
    };
    maskMenu('X', POINT{2, 16}, POINT{37, 27});
    maskMenu('G', POINT{5, 18}, POINT{14, 24});
    driver::Drag(view, POINT{25, 18}, POINT{28, 21});
    rtx.WaitIdle();
    maskMenu('D', POINT{26, 19}, POINT{11, 21});
    driver::Shot::OfWindow(view).Save("rtx-one-bit-masked");
    driver::Key(view, VK_RETURN);
    rtx.WaitIdle();
    rtxjourney::SaveAs(rtx, frame, saved);
    // 画像の拡大縮小 to 80 x 60, its correction list greyed: every dot and mask dot doubles.
    ASSERT_TRUE(rtxjourney::ScaleImageThroughDialog(rtx, frame, "80", "60", "rtx-one-bit-image-size", [](HWND size) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(size, 5232))) << "no correction for dots";
    })) << driver::DescribeWindows(frame);
    driver::Shot::OfScreen().Save("rtx-one-bit-doubled");
    rtxjourney::SaveAs(rtx, frame, doubled);
    EXPECT_EQ(0u, rtx.Close(frame));
  }
  QrpContent back, twice;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  ASSERT_EQ(1u, back.picture.bits);
  ASSERT_EQ(kQrpOk, ReadQrpFile(doubled.c_str(), twice, nullptr));
  ASSERT_EQ(1u, twice.picture.bits);
  ASSERT_EQ(80, twice.picture.width);
  ASSERT_EQ(60, twice.picture.height);
  ASSERT_EQ(back.picture.hasMask, twice.picture.hasMask);
  ASSERT_EQ(back.picture.maskBits, twice.picture.maskBits);
  const auto dot = [](const QrpPlane& q, int bits, int x, int y) {
    const uint8_t* row = &q.bytes[(size_t)y * q.rowBytes];
    return bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
  };
  std::string unlike;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if (dot(twice.picture.pixels, 1, x, y) != dot(back.picture.pixels, 1, x / 2, y / 2) ||
          (back.picture.hasMask && dot(twice.picture.mask, back.picture.maskBits, x, y) !=
                                       dot(back.picture.mask, back.picture.maskBits, x / 2, y / 2)))
        unlike += " " + std::to_string(x) + "," + std::to_string(y);
  EXPECT_EQ("", unlike) << "doubled dots";
  const QrpPlane& plane = back.picture.pixels;
  auto saidBit = [&](int x, int y) { return (plane.bytes[(size_t)y * plane.rowBytes + x / 8] >> (7 - x % 8)) & 1; };
  for (int y = 4; y <= 9; ++y)
    for (int x = 4; x <= 11; ++x) {
      EXPECT_EQ(bit(x, y) ? 1 : 0, saidBit(x + 12, y + 4)) << x << "," << y;
      EXPECT_EQ(1, saidBit(x, y)) << "the background colour where it was: " << x << "," << y;
    }
  EXPECT_EQ(bit(3, 3) ? 1 : 0, saidBit(3, 3)) << "beside it";
  // The mask: on outside the first block and on the part added, off where the moved block
  // was taken out and elsewhere in the block.
  ASSERT_TRUE(back.picture.hasMask);
  const QrpPlane& mask = back.picture.mask;
  ASSERT_GE(mask.bytes.size(), (size_t)mask.rowBytes * 30);
  auto masked = [&](int x, int y) {
    const uint8_t* row = &mask.bytes[(size_t)y * mask.rowBytes];
    return back.picture.maskBits == 8 ? row[x] != 0 : ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
  };
  auto inside = [](int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
  };
  std::string wrong;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool expected = !inside(x, y, 2, 16, 37, 27) ||
                            (inside(x, y, 5, 18, 14, 24) && !inside(x, y, 10, 20, 13, 23));
      if (masked(x, y) != expected) wrong += " " + std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ("", wrong) << "mask bits " << back.picture.maskBits;
  for (int y = 18; y <= 21; ++y)
    for (int x = 25; x <= 28; ++x) EXPECT_EQ(bit(x, y) ? 1 : 0, saidBit(x - 15, y + 2)) << "moved on: " << x << "," << y;
}

// ぼかし 強 (its preview ticked) on the current layer レイヤー1, which holds strokes over
// 背景, then Ctrl+Z, やり直し (the blur again) and Ctrl+Z: every layer is as it was (pixels,
// transparency, visibility tick, order, name). Once with no selection; twice with 背景 hidden
// by a click on its tick in the layer palette and a rectangle selected while
// 表示イメージを選択対象にする is ticked (as it is from the start): the selection put down
// before the undo, or Ctrl+Z pressed straight after OK while the selection still floats and
// Enter after it. The blur itself is seen in the view before the undo.
TEST(RtxQrpJourney, ABlurOnALayerIsTakenBackByOneUndo) {
  struct Case {
    bool selected;
    bool undoFloating;
    const char* name;
  };
  for (const Case c : {Case{false, false, "rtxblurundo1"}, Case{true, false, "rtxblurundo2"},
                       Case{true, true, "rtxblurundo3"}}) {
    const bool selected = c.selected;
    SCOPED_TRACE(!selected ? "no selection" : c.undoFloating ? "undone floating" : "a selection, 背景 hidden");
    driver::ProgramFolder folder(c.name);
    const std::string original = folder.File("strokes.qrp");
    const std::string opened = folder.File("opened.qrp");
    const std::string undone = folder.File("undone.qrp");
    QrpContent written;
    std::strcpy(written.title, "ストローク");
    written.picture.width = 40;
    written.picture.height = 30;
    written.picture.xDpi = written.picture.yDpi = 72;
    written.picture.bits = 24;
    written.picture.pixels = Filled(40, 30, 24, 1);
    QrpLayer back, strokes;
    back.flags = 3;
    back.name = "背景";
    back.width = 40;
    back.height = 30;
    back.pixels = Filled(40, 30, 24, 1);
    strokes.flags = 2;
    strokes.name = "レイヤー1";
    strokes.width = 40;
    strokes.height = 30;
    strokes.pixels = Filled(40, 30, 24, 4);
    // Two strokes: bands across the layer, opaque; the rest see-through.
    strokes.alpha.rowBytes = QrpRowBytes(40, 8);
    strokes.alpha.bytes.assign(size_t(strokes.alpha.rowBytes) * 30, 0);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (std::abs(x - y - 5) < 3 || std::abs(x + y - 35) < 2) strokes.alpha.bytes[size_t(y) * strokes.alpha.rowBytes + x] = 255;
    written.layers = {back, strokes};
    written.currentLayer = 1;
    written.hasView = true;
    written.view[2] = 16;
    ASSERT_EQ(kQrpOk, WriteQrpFile(original.c_str(), written, nullptr));
    {
      driver::Program rtx(folder, "RTX.EXE", "\"" + original + "\"");
      ASSERT_TRUE(rtx.Started());
      const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
      HWND frame = open.frame, box = open.box, view = open.view;
      ASSERT_NE(nullptr, view) << driver::DescribeWindows(frame);
      ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("strokes.qrp") == 0; }));
      rtx.WaitIdle();
      // The picture lies in the middle of its view, in the view's dark ground: its place is
      // the box of the pixels that differ from the view's corner.
      POINT origin{0, 0};
      {
        driver::Shot first = driver::Shot::OfWindow(view);
        ASSERT_TRUE(driver::WaitUntil([&] {
          first = driver::Shot::OfWindow(view);
          int left = first.Width(), top = first.Height(), right = -1, bottom = -1;
          for (int y = 0; y < first.Height(); ++y)
            for (int x = 0; x < first.Width(); ++x)
              if (first.Pixel(x, y) != first.Pixel(0, 0)) {
                left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
              }
          origin = POINT{left, top};
          return right - left + 1 == 40 && bottom - top + 1 == 30;
        }, 5000)) << first.Save("rtx-blur-layer-picture-not-found");
      }
      const auto at = [&](int x, int y) { return POINT{origin.x + x, origin.y + y}; };
      const auto area = [&](int left, int top, int right, int bottom) {
        return RECT{origin.x + left, origin.y + top, origin.x + right, origin.y + bottom};
      };
      if (selected) {
        // 背景's tick in the layer palette (open since the layered file came; its second row).
        HWND rows = LayerRowsFromTheTop(rtx);
        ASSERT_NE(nullptr, rows) << driver::DescribeWindows(frame);
        const driver::Shot shown = driver::Shot::OfWindow(view);
        driver::ClickInPlace(rows, POINT{7, 63});
        rtx.WaitIdle();
        ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Shot::OfWindow(view).SameAs(shown); }, 5000))
            << "背景 hidden by its tick" << driver::Shot::OfScreen().Save("rtx-blur-layer-background-tick");
      }
      // What the layers are before the filter, as the program keeps them.
      rtxjourney::SaveAs(rtx, frame, opened);
      if (selected) {
        EXPECT_TRUE(MenuChecked(frame, CM_RTX_SELECT_VISIBLE));
        // The rectangle selection tool (the tool box's first button), (8, 6)-(30, 24).
        RECT b{};
        GetClientRect(box, &b);
        driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
        rtx.WaitIdle();
        driver::Drag(view, at(8, 6), at(30, 24));
        rtx.WaitIdle();
      }
      const driver::Shot unblurred = driver::Shot::OfWindow(view);
      // 効果 › ぼかし・シャープ › ぼかし...: 強, the preview ticked, OK.
      driver::ChooseMenu(frame, "TB" + std::string(2, driver::kMenuDown) + "\n");
      HWND blur = rtx.WaitForWindow("#32770", "ぼかし");
      ASSERT_NE(nullptr, blur) << driver::DescribeWindows(frame);
      rtx.WaitIdle();
      driver::ClickButton(blur, 3031);
      driver::ClickButton(blur, 4506);
      rtx.WaitIdle();
      driver::Shot::OfScreen().Save(selected ? "rtx-blur-layer-selection-preview" : "rtx-blur-layer-preview");
      driver::ClickButton(blur, IDOK);
      ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(blur); }));
      // The blur's work goes on for a moment after its dialog has gone, and drops the keys.
      rtxjourney::WaitForPalettesInUse(rtx);
      if (c.undoFloating) {
        // Taken back while the selection floats, then Enter: nothing of it goes down.
        ASSERT_TRUE(MenuEnabled(frame, CM_RTX_UNDO));
        driver::Key(frame, 'Z', MOD_CONTROL);
        rtx.WaitIdle();
        driver::Key(view, VK_RETURN);
        rtx.WaitIdle();
        driver::Shot::OfScreen().Save("rtx-blur-layer-floating-undone");
      } else {
        if (selected) {
          driver::Key(view, VK_RETURN);  // the selection put down
          rtx.WaitIdle();
        }
        // The blur shows (a save would end the undo chain: it is looked at on the screen),
        // inside the rectangle away from its edge, where the selection's frame moves.
        const RECT inner = selected ? area(11, 9, 27, 21) : area(0, 0, 40, 30);
        const driver::Shot shown = driver::Shot::OfWindow(view);
        EXPECT_LT(0, rtxjourney::DifferentPixels(unblurred, shown, inner)) << "the blur changed レイヤー1";
        ASSERT_TRUE(MenuEnabled(frame, CM_RTX_UNDO));
        driver::Key(frame, 'Z', MOD_CONTROL);
        rtx.WaitIdle();
        EXPECT_TRUE(driver::WaitUntil(
            [&] { return rtxjourney::DifferentPixels(unblurred, driver::Shot::OfWindow(view), inner) == 0; }, 5000))
            << "the blur taken back" << driver::Shot::OfScreen().Save("rtx-blur-layer-first-undo");
        // 編集 › やり直し gives the blur again (the program has no key for it), and Ctrl+Z
        // takes it back once more.
        ASSERT_TRUE(MenuEnabled(frame, CM_RTX_REDO));
        driver::ChooseMenu(frame, "ER");
        rtx.WaitIdle();
        EXPECT_TRUE(driver::WaitUntil(
            [&] { return rtxjourney::DifferentPixels(shown, driver::Shot::OfWindow(view), inner) == 0; }, 5000))
            << "the blur again: " << rtxjourney::DifferentPixels(shown, driver::Shot::OfWindow(view), inner)
            << " pixels unlike the blur, " << rtxjourney::DifferentPixels(unblurred, driver::Shot::OfWindow(view), inner)
            << " unlike the picture before it" << shown.Save("rtx-blur-layer-blurred")
            << driver::Shot::OfWindow(view).Save("rtx-blur-layer-redone");
        driver::Key(frame, 'Z', MOD_CONTROL);
        rtx.WaitIdle();
      }
      driver::Shot::OfScreen().Save(selected ? "rtx-blur-layer-selection-undone" : "rtx-blur-layer-undone");
      rtxjourney::SaveAs(rtx, frame, undone);
      EXPECT_EQ(0u, rtx.Close(frame));
    }
    QrpContent before, back2;
    ASSERT_EQ(kQrpOk, ReadQrpFile(opened.c_str(), before, nullptr));
    ASSERT_EQ(2u, before.layers.size());
    ASSERT_EQ(kQrpOk, ReadQrpFile(undone.c_str(), back2, nullptr));
    ASSERT_EQ(2u, back2.layers.size());
    EXPECT_EQ(1, back2.currentLayer);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(written.layers[i].name);
      EXPECT_EQ(written.layers[i].name, back2.layers[i].name) << "the order and the name";
      EXPECT_EQ(selected && i == 0 ? 1u : written.layers[i].flags, before.layers[i].flags) << "as the ticks left it";
      EXPECT_EQ(before.layers[i].flags, back2.layers[i].flags) << "the visibility tick";
      EXPECT_EQ(before.layers[i].transparency, back2.layers[i].transparency);
      EXPECT_EQ(before.layers[i].x, back2.layers[i].x);
      EXPECT_EQ(before.layers[i].y, back2.layers[i].y);
      EXPECT_EQ(before.layers[i].width, back2.layers[i].width);
      EXPECT_EQ(before.layers[i].height, back2.layers[i].height);
      EXPECT_EQ(before.layers[i].pixels.bytes, back2.layers[i].pixels.bytes) << "the pixels";
      EXPECT_EQ(before.layers[i].alpha.bytes, back2.layers[i].alpha.bytes) << "the transparency";
    }
  }
}

// File › 新規作成 shows 180 dpi across and down; OK as it stands: 画像の拡大縮小 shows the new
// picture at 180 dpi, and saved in the program's own format it holds 180 dpi.
TEST(RtxQrpJourney, ANewPictureKeepsTheResolutionItsDialogShows) {
  driver::ProgramFolder folder("rtxnewdpi");
  const std::string photo = folder.File("photo.bmp"), saved = folder.File("new.qrp");
  rtxjourney::WritePhoto(photo, 40, 30, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 90; });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame;
  HWND client = driver::FindChild(frame, "MDIClient");
  HWND before = GetWindow(client, GW_CHILD);
  driver::ChooseMenu(frame, "FN");
  HWND fresh = rtx.WaitForWindow("#32770", "新規作成");
  ASSERT_NE(nullptr, fresh) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ("180", driver::Text(GetDlgItem(fresh, 5205))) << "across";
  EXPECT_EQ("180", driver::Text(GetDlgItem(fresh, 5206))) << "down";
  driver::Shot::OfScreen().Save("rtx-new-picture-dialog");
  driver::ClickButton(fresh, IDOK);
  HWND made = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    made = GetWindow(client, GW_CHILD);
    return !IsWindow(fresh) && made && made != before;
  })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  // イメージ › 画像の拡大縮小 shows the new picture's resolution, as it is and in the fields
  // for the new one; cancelled.
  driver::ChooseMenu(frame, "IS");
  HWND size = rtx.WaitForWindow("#32770", "画像の拡大縮小");
  ASSERT_NE(nullptr, size) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfWindow(size).Save("rtx-new-picture-image-size");
  const auto trimmed = [](std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
  };
  EXPECT_EQ("180", trimmed(driver::Text(GetDlgItem(size, 5229)))) << "the resolution across now";
  EXPECT_EQ("180", trimmed(driver::Text(GetDlgItem(size, 5230)))) << "down now";
  EXPECT_EQ("180", driver::Text(GetDlgItem(size, 5205))) << "the new resolution across";
  EXPECT_EQ("180", driver::Text(GetDlgItem(size, 5206))) << "down";
  driver::ClickButton(size, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(size); }));
  rtx.WaitIdle();
  rtxjourney::SaveAs(rtx, frame, saved);
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  EXPECT_EQ(180, back.picture.xDpi);
  EXPECT_EQ(180, back.picture.yDpi);
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

}  // namespace
