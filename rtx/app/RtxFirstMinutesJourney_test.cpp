// RTX's first minutes as a new user meets them: started plainly from the program folder,
// the brush is current on the blank "画像1" and a first drag paints; a photo opened over
// the untouched blank picture takes its place; the tool bar's 保存 on a new picture asks
// for a name; the page settings of a picture are the printer's defaults.
#include <windows.h>
#include <dlgs.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/files/QrpFile.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

int DocumentWindows(HWND frame) {
  HWND client = driver::FindChild(frame, "MDIClient");
  int n = 0;
  for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) ++n;
  return n;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// The name field of an open or save dialog.
HWND NameField(HWND dialog) {
  HWND name = driver::FindChild(dialog, "Edit", 1152);
  if (!name) name = driver::FindChild(driver::FindChild(dialog, "ComboBox", 1148), "Edit");
  return name;
}

// A printer of this Wine prefix for one test: Wine's PostScript driver with a small page
// description of our own (A4 by default, and Letter), printing to a file, made the default
// printer. The system has no printer of its own (so the common print dialogs answer that no
// default printer is set up); the printer and its driver go again at the end, leaving the
// prefix as it was for the tests that run after.
class TestPrinter {
 public:
  static constexpr const char* kName = "Suite test printer";
  static constexpr const char* kDriver = "Wine PostScript Driver";
  TestPrinter() {
    char folder[MAX_PATH] = {};
    DWORD got = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (LPBYTE)folder, sizeof folder, &got)) return;
    description_ = std::string(folder) + "\\3\\SUITETST.PPD";
    Remove(true);  // what a run that was stopped half way left behind
    CreateDirectoryA((std::string(folder) + "\\3").c_str(), nullptr);
    static const char kDescription[] =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"SUITETST.PPD\"\n"
        "*Manufacturer: \"Suite\"\n*Product: \"(Suite test printer)\"\n*ModelName: \"Suite test printer\"\n"
        "*ShortNickName: \"Suite test printer\"\n*NickName: \"Suite test printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
        "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
        "*DefaultResolution: 300dpi\n"
        "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
        "*PageSize Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
        "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
        "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
        "*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 18 577 824\"\n"
        "*ImageableArea Letter/Letter: \"18 18 594 774\"\n"
        "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
        "*PaperDimension Letter/Letter: \"612 792\"\n";
    if (!suitetest::WriteAll(description_, kDescription, sizeof kDescription - 1)) return;
    DRIVER_INFO_3A driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(kDriver);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>("SUITETST.PPD");
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    if (!AddPrinterDriverA(nullptr, 3, (LPBYTE)&driver)) return;
    added_ = true;  // from here on the end takes the driver (and the printer) away
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = const_cast<char*>(kName);
    printer.pPortName = const_cast<char*>("FILE:");
    printer.pDriverName = const_cast<char*>(kDriver);
    printer.pPrintProcessor = const_cast<char*>("WinPrint");
    printer.pDatatype = const_cast<char*>("RAW");
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE added = AddPrinterA(nullptr, 2, (LPBYTE)&printer);
    if (!added) return;
    ClosePrinter(added);
    ready_ = SetDefaultPrinterA(kName) != FALSE;
  }
  ~TestPrinter() { Remove(added_); }
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;
  bool Ready() const { return ready_; }

 private:
  void Remove(bool any) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (any && OpenPrinterA(const_cast<char*>(kName), &printer, &access)) {
      DeletePrinter(printer);
      ClosePrinter(printer);
    }
    if (any) DeletePrinterDriverA(nullptr, nullptr, const_cast<char*>(kDriver));
    if (any && !description_.empty()) DeleteFileA(description_.c_str());
  }

  std::string description_;
  bool added_ = false, ready_ = false;
};

// File > 開く with the full path typed into the dialog's name field and Enter; whether the
// dialog came and took the name.
bool OpenThroughDialog(driver::Program& rtx, HWND frame, const std::string& path) {
  driver::ChooseMenu(frame, "FO");
  HWND open = rtx.WaitForWindow("#32770", "開く");
  HWND name = open ? NameField(open) : nullptr;
  if (!name) {
    ADD_FAILURE() << driver::DescribeWindows(open ? open : frame);
    return false;
  }
  driver::Click(name, POINT{5, 5});
  if (!driver::WaitUntil([&] { return driver::FocusOf(open) == name; })) return false;
  bool typed = false;
  for (int tries = 0; tries < 3 && !typed; ++tries) {
    SendMessageA(name, EM_SETSEL, 0, -1);
    driver::Type(name, path);
    typed = driver::WaitUntil([&] { return driver::Text(name) == path; }, 5000);
  }
  if (!typed) return false;
  driver::Key(name, VK_RETURN);
  return true;
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A stroke dragged across the view changes it.
int StrokeChanges(driver::Program& rtx, HWND view, POINT from, POINT to) {
  const driver::Shot before = driver::Shot::OfWindow(view);
  driver::Drag(view, from, to);
  rtx.WaitIdle();
  const driver::Shot after = driver::Shot::OfWindow(view);
  RECT all{};
  GetClientRect(view, &all);
  return rtxjourney::DifferentPixels(before, after, all);
}

// A plain start (no file, no settings file) makes the blank "画像1" with the brush current:
// a drag paints at once, and the brush's button is the one down on the tool palette (the
// pencil chosen brings it up). File > 開く with a photo: the untouched blank picture gives
// way, one window shows the photo and the brush still paints. 新規作成 makes an untitled
// picture; a stroke on it and the tool bar's 保存 (third button) open the save dialog with
// its title and ".qrp" proposed; the file saved there keeps the printer's default page,
// 15 mm margins, and File > 用紙設定 shows them with the printer's A4, upright.
TEST(RtxFirstMinutes, PaintAtOnceOpenAPhotoSaveANewPictureAndItsPage) {
  const TestPrinter printer;
  ASSERT_TRUE(printer.Ready()) << "a printer in the prefix: " << GetLastError();
  driver::ProgramFolder folder("rtxfirst");
  const std::string photo = folder.File("photo.bmp");
  rtxjourney::WritePhoto(photo, 200, 120);
  driver::Program rtx(folder, "RTX.EXE");
  const rtxjourney::OpenPhoto blank = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, blank.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
  HWND frame = blank.frame, box = blank.box;
  EXPECT_EQ(0u, rtxjourney::DocumentCaption(frame).find("画像1")) << rtxjourney::DocumentCaption(frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(blank.view).Pixel(30, 30) == RGB(255, 255, 255); }));
  EXPECT_LT(50, StrokeChanges(rtx, blank.view, POINT{20, 20}, POINT{160, 60})) << "the first drag paints";
  driver::Shot::OfWindow(frame).Save("rtx-first-stroke");
  // The brush (row 3, right) is drawn down: the pencil (row 4, right) chosen brings it up.
  RECT c{};
  GetClientRect(box, &c);
  const RECT brushCell{c.right / 2 + 3, c.bottom * 3 / 13 + 3, c.right - 3, c.bottom * 4 / 13 - 3};
  const driver::Shot withBrush = driver::Shot::OfWindow(box);
  driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 9 / 26});
  rtx.WaitIdle();
  const driver::Shot withPencil = driver::Shot::OfWindow(box);
  EXPECT_LT(20, rtxjourney::DifferentPixels(withBrush, withPencil, brushCell)) << "the brush's button was down";
  // A painted picture stays when a file opens: the second start shows the untouched one.
  ASSERT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));

  driver::Program again(folder, "RTX.EXE");
  const rtxjourney::OpenPhoto second = rtxjourney::ShownPhoto(again);
  ASSERT_NE(nullptr, second.view);
  frame = second.frame;
  EXPECT_EQ(1, DocumentWindows(frame));
  ASSERT_TRUE(OpenThroughDialog(again, frame, photo));
  ASSERT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).find("photo.bmp") == 0; }))
      << driver::DescribeWindows(frame);
  again.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return DocumentWindows(frame) == 1; })) << "the blank picture gave way";
  driver::Shot::OfWindow(frame).Save("rtx-photo-over-the-blank");
  HWND photoWindow = GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD);
  SetWindowPos(photoWindow, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  again.WaitIdle();
  HWND photoView = rtxjourney::ViewOf(photoWindow);
  EXPECT_LT(50, StrokeChanges(again, photoView, POINT{20, 20}, POINT{150, 80})) << "the brush paints the photo";

  // 新規作成: a new untitled picture (the blank picture's number is free again), a stroke
  // on it, and the tool bar's 保存.
  HWND newWindow = rtxjourney::NewPictureWindow(again, frame, "160", "100");
  ASSERT_NE(nullptr, newWindow);
  const std::string untitled = rtxjourney::DocumentCaption(frame);
  EXPECT_EQ(0u, untitled.find("画像1")) << untitled;
  SetWindowPos(newWindow, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  again.WaitIdle();
  EXPECT_LT(50, StrokeChanges(again, rtxjourney::ViewOf(newWindow), POINT{10, 10}, POINT{120, 70}));
  HWND bar = driver::FindChild(frame, "RtxFlatToolBar");
  ASSERT_NE(nullptr, bar) << driver::DescribeWindows(frame);
  RECT barRect{};
  GetClientRect(bar, &barRect);
  constexpr int kButton = 31;  // large pictures: 新規作成, 開く, 保存
  driver::Click(bar, POINT{2 * kButton + kButton / 2, barRect.bottom / 2});
  HWND save = again.WaitForWindow("#32770", "名前を付けて保存");
  ASSERT_NE(nullptr, save) << driver::Shot::OfScreen().Save("rtx-save-on-untitled-not-asked");
  HWND saveName = NameField(save);
  ASSERT_NE(nullptr, saveName) << driver::DescribeWindows(save);
  EXPECT_EQ("画像1.qrp", Lower(driver::Text(saveName)));
  driver::Shot::OfScreen().Save("rtx-save-on-untitled");
  const std::string saved = folder.File("first.qrp");
  rtxjourney::SaveInDialog(again, save, saved, saved);
  EXPECT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).find("first.qrp") == 0; }))
      << rtxjourney::DocumentCaption(frame);
  // The page settings the picture prints with (and its file keeps) are the printer's
  // defaults: A4 upright, margins of 15 mm (1500 hundredths); 用紙設定 shows them.
  driver::ChooseMenu(frame, "FU");
  HWND page = again.WaitForWindow("#32770", "用紙ｽﾀｲﾙ");
  ASSERT_NE(nullptr, page) << driver::Shot::OfScreen().Save("rtx-page-setup-not-shown");
  again.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-page-setup-of-a-new-picture");
  for (int margin : {edt4, edt5, edt6, edt7}) EXPECT_EQ("15", driver::Text(GetDlgItem(page, margin))) << margin;
  EXPECT_EQ("A4", driver::Text(GetDlgItem(page, cmb2)).substr(0, 2)) << driver::Text(GetDlgItem(page, cmb2));
  EXPECT_EQ(BST_CHECKED, (LRESULT)SendMessageA(GetDlgItem(page, rad1), BM_GETCHECK, 0, 0)) << "upright";
  driver::ClickButton(page, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(page); }));
  QrpContent file;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), file, nullptr));
  ASSERT_TRUE(file.hasPrintInfo);
  int16_t orientation = 0, paper = 0;
  int32_t margins[4] = {};
  std::memcpy(&orientation, file.printInfo, 2);
  std::memcpy(&paper, file.printInfo + 2, 2);
  std::memcpy(margins, file.printInfo + 8, sizeof margins);
  EXPECT_EQ(1, orientation);
  EXPECT_EQ(9, paper);
  for (int32_t margin : margins) EXPECT_EQ(1500, margin);
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(again, frame));
}

// A start with a photo on the command line brings the brush with the photo's window, as
// the tool palette shows it down, in the full menu and in 簡易ペイント, and so does the album
// program's 編集 start ("-OvImageEdit", the photo and the album's second name): the 設定
// panel is up and the first drag paints. 簡易レタッチ keeps its scroll tool: the drag
// leaves the photo as it is.
TEST(RtxFirstMinutes, AStartWithAPhotoPaintsAtOnce) {
  struct Start {
    const char* name;
    WORD key;  // in the first start's question, from the simple retouch menu
    bool albumEdit, paints;
  };
  for (const Start& start : {Start{"full menu", VK_DOWN, false, true}, Start{"album edit", VK_DOWN, true, true},
                             Start{"simple paint", VK_UP, false, true}, Start{"simple retouch", 0, false, false}}) {
    SCOPED_TRACE(start.name);
    driver::ProgramFolder folder("rtxfilestart");
    const std::string photo = folder.File("photo.bmp");
    rtxjourney::WritePhoto(photo, 200, 120);
    std::string arguments = "\"" + photo + "\"";
    if (start.albumEdit) arguments = "-OvImageEdit " + arguments + " \"" + folder.File("album.bmp") + "\"";
    driver::Program rtx(folder, "RTX.EXE", arguments);
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    if (start.key) driver::Key(question, start.key);
    driver::Key(question, VK_RETURN);
    const rtxjourney::OpenPhoto open = rtxjourney::ShownPhoto(rtx);
    ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
    ASSERT_TRUE(driver::WaitUntil([&] { return !rtxjourney::DocumentCaption(open.frame).empty(); }));
    if (!start.albumEdit) EXPECT_EQ(0u, rtxjourney::DocumentCaption(open.frame).find("photo.bmp"));
    if (start.paints) {
      // The first idle shows each palette anew on top, hiding it for a moment: the panel is
      // up once it stays shown.
      HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
      EXPECT_TRUE(driver::WaitUntil([&] { return panel && IsWindowVisible(panel); }))
          << driver::Shot::OfScreen().Save("rtx-file-start-no-panel");
      EXPECT_LT(50, StrokeChanges(rtx, open.view, POINT{20, 20}, POINT{160, 60})) << "the first drag paints";
    } else {
      EXPECT_EQ(0, StrokeChanges(rtx, open.view, POINT{20, 20}, POINT{160, 60})) << "the scroll tool";
    }
    driver::Shot::OfScreen().Save(std::string("rtx-file-start-") + start.name);
    EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
  }
}

// The first click on the tool palette acts however soon after a start it comes, while the
// program still brings up the current tool's palettes (showing them anew on top, which
// hides each for a moment or leaves it under the frame's window for a moment): started
// with a photo on the command line (the first start asking the menu mode, and again), as
// the album program's 編集 starts it ("-OvImageEdit", the photo and the album's second
// name) and plainly, the rectangle selection chosen at once and dragged over the picture
// selects; the brush current after the start does not paint the drag's line. Twice round.
TEST(RtxFirstMinutes, TheFirstClickOnTheToolPaletteAfterAStartActs) {
  driver::ProgramFolder folder("rtxfirstclick");
  const std::string photo = folder.File("photo.bmp");
  rtxjourney::WritePhoto(photo, 200, 120);
  const std::string quoted = "\"" + photo + "\"";
  const std::string albumEdit = "-OvImageEdit " + quoted + " \"" + folder.File("album.bmp") + "\"";
  int start = 0;
  for (int round = 0; round < 2; ++round)
    for (const std::string& arguments : {quoted, quoted, albumEdit, std::string()}) {
      SCOPED_TRACE("start " + std::to_string(start) + ": " + arguments);
      driver::Program rtx(folder, "RTX.EXE", arguments);
      const rtxjourney::OpenPhoto open = start++ == 0 ? rtxjourney::OpenWithFullMenu(rtx) : rtxjourney::ShownPhoto(rtx);
      ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
      rtxjourney::SelectBlock(rtx, open.box, open.view, POINT{20, 20}, POINT{110, 90});
      // A selection leaves the picture as it was; the brush's line along the drag marks it
      // changed.
      const std::string caption = rtxjourney::DocumentCaption(open.frame);
      EXPECT_EQ(std::string::npos, caption.find(" *"))
          << caption << ": the drag painted, the click on the rectangle selection was lost "
          << driver::Shot::OfScreen().Save("rtx-first-click-lost-" + std::to_string(start));
      EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
    }
}

// The tool palette kept at the left edge of the frame's client (its place in RTX.PRF, as a
// drag to that edge leaves it): the blank picture of a start shows beside it, moved right
// by the palette's width (66 pixels or, with wider frames, more), and a photo opened over
// the untouched blank picture goes to the client's top, just right of the palette, clear
// of its buttons.
TEST(RtxFirstMinutes, PicturesOpenClearOfTheToolPaletteDockedAtTheLeftEdge) {
  driver::ProgramFolder folder("rtxdocked");
  const std::string photo = folder.File("photo.bmp");
  rtxjourney::WritePhoto(photo, 200, 120);
  POINT corner{};
  {
    driver::Program rtx(folder, "RTX.EXE");
    const rtxjourney::OpenPhoto blank = rtxjourney::OpenWithFullMenu(rtx);
    ASSERT_NE(nullptr, blank.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
    ClientToScreen(driver::FindChild(blank.frame, "MDIClient"), &corner);
    ASSERT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, blank.frame));
  }
  // The palettes' places follow the head (128 bytes), the drawing settings (247) and 134
  // bytes of the program settings: the tool palette's first, as screen x and y.
  const std::string prfPath = folder.File("DOC\\RTX.PRF");
  std::vector<unsigned char> prf = suitetest::ReadAll(prfPath);
  constexpr size_t kPalettePlaces = 128 + 247 + 134;
  ASSERT_GT(prf.size(), kPalettePlaces + 4);
  const int16_t docked[2] = {int16_t(corner.x), int16_t(corner.y + 20)};
  std::memcpy(&prf[kPalettePlaces], docked, sizeof docked);
  ASSERT_TRUE(suitetest::WriteAll(prfPath, prf.data(), prf.size()));

  driver::Program rtx(folder, "RTX.EXE");
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND tools = rtx.WaitForWindow("RtxToolWin", "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools) << driver::DescribeWindows(frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentWindows(frame) == 1; })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  RECT palette{};
  GetWindowRect(tools, &palette);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&palette), 2);
  ASSERT_LE(-10, palette.left);
  ASSERT_GE(10, palette.left) << "the palette lies at the client's left edge";
  HWND blankWindow = GetWindow(client, GW_CHILD);
  const RECT blank = RectInParent(blankWindow);
  const int room = std::max<int>(66, palette.right - palette.left);
  EXPECT_EQ(room, blank.left) << "the blank picture beside the palette";
  EXPECT_LE(palette.right, blank.left);
  driver::Shot::OfWindow(frame).Save("rtx-blank-beside-the-docked-palette");

  ASSERT_TRUE(OpenThroughDialog(rtx, frame, photo));
  ASSERT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).find("photo.bmp") == 0; }))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentWindows(frame) == 1; })) << "the blank picture gave way";
  const RECT shown = RectInParent(GetWindow(client, GW_CHILD));
  EXPECT_EQ(palette.left + room, shown.left);
  EXPECT_EQ(0, shown.top);
  EXPECT_LE(palette.right, shown.left) << "clear of the palette's buttons";
  driver::Shot::OfWindow(frame).Save("rtx-photo-beside-the-docked-palette");
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

// A 40 x 30 full-colour picture of two layers in the program's own file.
void WriteTwoLayers(const std::string& path) {
  QrpContent c;
  std::strcpy(c.title, "二枚重ね");
  QrpPicture& p = c.picture;
  p.width = 40;
  p.height = 30;
  p.xDpi = p.yDpi = 72;
  p.bits = 24;
  p.pixels.rowBytes = QrpRowBytes(40, 24);
  p.pixels.bytes.assign(size_t(p.pixels.rowBytes) * 30, 0x80);
  QrpLayer back, top;
  back.flags = 3;
  back.name = "背景";
  back.width = 40;
  back.height = 30;
  back.pixels = p.pixels;
  top.flags = 2;
  top.name = "上";
  top.x = top.y = 5;
  top.width = top.height = 10;
  top.pixels.rowBytes = QrpRowBytes(10, 24);
  top.pixels.bytes.assign(size_t(top.pixels.rowBytes) * 10, 0x20);
  top.alpha.rowBytes = QrpRowBytes(10, 8);
  top.alpha.bytes.assign(size_t(top.alpha.rowBytes) * 10, 0xFF);
  c.layers = {back, top};
  c.currentLayer = 1;
  ASSERT_EQ(kQrpOk, WriteQrpFile(path.c_str(), c, nullptr));
}

// A layered file opened from the command line at the first start, in each menu mode: the
// simple menus (簡易ペイント, 簡易レタッチ), which cannot edit layers, say so with 10265; the
// full menu opens the layer palette for it.
TEST(RtxFirstMinutes, ALayeredFileOpensInEachMenuMode) {
  struct Mode {
    const char* name;
    WORD key;  // in the first start's question, from the simple retouch menu
    bool full;
  };
  for (const Mode& mode : {Mode{"simple paint", VK_UP, false}, Mode{"simple retouch", 0, false}, Mode{"full", VK_DOWN, true}}) {
    SCOPED_TRACE(mode.name);
    driver::ProgramFolder folder("rtxlayered");
    const std::string file = folder.File("layers.qrp");
    WriteTwoLayers(file);
    driver::Program rtx(folder, "RTX.EXE", "\"" + file + "\"");
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    if (mode.key) driver::Key(question, mode.key);
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    if (mode.full) {
      EXPECT_NE(nullptr, rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ")) << driver::DescribeWindows(frame);
      EXPECT_EQ(nullptr, rtx.FindWindow("#32770", kTitle));
    } else {
      HWND notice = rtx.WaitForWindow("#32770", kTitle);
      ASSERT_NE(nullptr, notice) << driver::DescribeWindows(frame);
      EXPECT_EQ("このデータにはレイヤーデータが含まれています。編集する場合は[表示-メニュー切り替え]でメニューを詳細に切り替えてください。",
                driver::Text(GetDlgItem(notice, 0xFFFF)));
      driver::Shot::OfScreen().Save(std::string("rtx-layered-in-") + (mode.key == VK_UP ? "paint" : "retouch"));
      driver::Key(notice, VK_RETURN);
      EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(notice); }));
      EXPECT_EQ(nullptr, rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ"));
    }
    ASSERT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).find("layers.qrp") == 0; }))
        << driver::DescribeWindows(frame);
    EXPECT_EQ(0u, rtx.Close(frame));
  }
}

// The preset-shape tool draws the shapes the program delivers in DOC\RTXFRAME.INI (a copy
// of the program folder's DOC, as installed): the curve's button (row 9, right) chosen
// twice offers its two variants, "きまった形" is the second, and a drag across the picture
// draws the first shape, a triangle.
TEST(RtxFirstMinutes, ThePresetShapeToolDrawsADeliveredShape) {
  const std::string delivered = driver::RealProgramFolder() + "\\DOC\\RTXFRAME.INI";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(delivered.c_str())) << delivered;
  driver::ProgramFolder folder("rtxpreset");
  ASSERT_TRUE(CopyFileA(delivered.c_str(), folder.File("DOC\\RTXFRAME.INI").c_str(), FALSE));
  driver::Program rtx(folder, "RTX.EXE");
  const rtxjourney::OpenPhoto blank = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, blank.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
  RECT b{};
  GetClientRect(blank.box, &b);
  const POINT curve{3 * b.right / 4, 17 * b.bottom / 26};
  const RECT curveCell{b.right / 2 + 3, b.bottom * 8 / 13 + 3, b.right - 3, b.bottom * 9 / 13 - 3};
  const driver::Shot unchosen = driver::Shot::OfWindow(blank.box);
  // The curve is current once its button shows down. A click while the palettes are still
  // being shown after the start may miss: it is given again until the button is down.
  const auto curveDown = [&] {
    return rtxjourney::DifferentPixels(unchosen, driver::Shot::OfWindow(blank.box), curveCell) > 20;
  };
  bool down = false;
  for (int attempt = 0; attempt < 3 && !down; ++attempt) {
    driver::ClickInPlace(blank.box, curve);
    rtx.WaitIdle();
    down = driver::WaitUntil(curveDown, 5000);
  }
  ASSERT_TRUE(down) << driver::Shot::OfScreen().Save("rtx-preset-curve-not-chosen");
  rtx.WaitIdle();
  // A second click of its own, not a double click: a few dots aside, within the button.
  driver::ClickInPlace(blank.box, POINT{curve.x + 7, curve.y + 3});
  HWND chooser = rtx.WaitForWindow("RtxVariantChooser");
  ASSERT_NE(nullptr, chooser) << driver::Shot::OfScreen().Save("rtx-preset-no-chooser");
  RECT c{};
  GetClientRect(chooser, &c);
  driver::ClickInPlace(chooser, POINT{c.right * 3 / 4, c.bottom / 2});
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(blank.view).Pixel(30, 30) == RGB(255, 255, 255); }));
  const driver::Shot before = driver::Shot::OfWindow(blank.view);
  driver::Drag(blank.view, POINT{20, 20}, POINT{180, 140});
  rtx.WaitIdle();
  const driver::Shot after = driver::Shot::OfWindow(blank.view);
  after.Save("rtx-preset-shape");
  RECT all{};
  GetClientRect(blank.view, &all);
  EXPECT_LT(100, rtxjourney::DifferentPixels(before, after, all)) << "a shape is drawn";
  // The triangle's apex lies on the top edge's middle, its corners at the bottom: the top
  // corners of the box stay white, the bottom edge is drawn.
  EXPECT_EQ(RGB(255, 255, 255), after.Pixel(25, 25));
  EXPECT_EQ(RGB(255, 255, 255), after.Pixel(175, 25));
  int bottom = 0;
  for (int x = 30; x < 170; ++x) {
    bool drawn = false;
    for (int y = 136; y <= 145; ++y) drawn = drawn || after.Pixel(x, y) != RGB(255, 255, 255);
    bottom += drawn;
  }
  EXPECT_LT(100, bottom) << "the triangle's base";
  // Closed: the side from the left corner back to the apex is drawn too (its middle lies
  // near (60, 80)).
  int left = 0;
  for (int y = 72; y <= 88; ++y)
    for (int x = 50; x <= 70; ++x) left += after.Pixel(x, y) != RGB(255, 255, 255);
  EXPECT_LT(20, left) << "the triangle's left side";
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, blank.frame));
}

// Layer > "選択範囲を新規レイヤーに変換": a block of a photo selected with the rectangle
// selection and dragged aside becomes a layer where it was dragged, the photo keeping the
// block where it lay; saved, the file holds the two layers, the new one with the block's
// pixels. Before a selection the item is greyed.
TEST(RtxFirstMinutes, AFloatingSelectionBecomesANewLayer) {
  driver::ProgramFolder folder("rtxlayerfromsel");
  const std::string photo = folder.File("photo.bmp");
  rtxjourney::WritePhoto(photo, 120, 80, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y * 3), p[2] = 90;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> original = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(120, w);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
  HWND frame = open.frame;
  auto enabled = [&](UINT id) {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* item = driver::FindMenuItem(menus, id);
    return item && item->enabled;
  };
  EXPECT_FALSE(enabled(CM_RTX_LAYER_FROM_SELECTION)) << "nothing selected";
  // A click on the pane's size item (just left of its scroll bar) opens the document's
  // information: "情報" with the photo's width.
  HWND pane = GetParent(open.view);
  while (pane && !driver::FindChild(pane, "ScrollBar", 100)) pane = GetParent(pane);
  ASSERT_NE(nullptr, pane);
  HWND bar = driver::FindChild(pane, "ScrollBar", 100);
  RECT barRect{};
  GetWindowRect(bar, &barRect);
  POINT sizeItem{barRect.left - 30, (barRect.top + barRect.bottom) / 2};
  ScreenToClient(pane, &sizeItem);
  driver::Click(pane, sizeItem);
  HWND info = rtx.WaitForWindow("#32770", "情報");
  ASSERT_NE(nullptr, info) << driver::Shot::OfScreen().Save("rtx-no-document-info");
  EXPECT_EQ("120", driver::Text(GetDlgItem(info, 6023)));
  EXPECT_EQ("photo.bmp", driver::Text(GetDlgItem(info, 6021)));
  driver::Shot::OfWindow(info).Save("rtx-document-info");
  driver::Key(info, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(info); }));
  rtxjourney::SelectBlock(rtx, open.box, open.view, POINT{10, 10}, POINT{29, 24});
  driver::Drag(open.view, POINT{20, 17}, POINT{60, 47});
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return enabled(CM_RTX_LAYER_FROM_SELECTION); }));
  EXPECT_FALSE(enabled(CM_RTX_LAYER_DELETE)) << "the background alone";
  driver::ChooseMenu(frame, "YV\n");
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return enabled(CM_RTX_LAYER_DELETE); })) << "a layer above the background";
  driver::Shot::OfScreen().Save("rtx-selection-as-layer");
  // One undo step: taken back, the background is alone again; made again, the layer is back.
  driver::Key(GetParent(GetParent(open.view)), 'Z', MOD_CONTROL);
  EXPECT_TRUE(driver::WaitUntil([&] { return !enabled(CM_RTX_LAYER_DELETE); })) << "undone";
  driver::ChooseMenu(frame, "ER");
  EXPECT_TRUE(driver::WaitUntil([&] { return enabled(CM_RTX_LAYER_DELETE); })) << "redone";
  const std::string saved = folder.File("layered.qrp");
  rtxjourney::SaveAs(rtx, frame, saved);
  QrpContent file;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), file, nullptr));
  ASSERT_EQ(2u, file.layers.size());
  const QrpLayer& layer = file.layers[1];
  EXPECT_EQ(50, layer.x);
  EXPECT_EQ(40, layer.y);
  ASSERT_EQ(20, layer.width);
  ASSERT_EQ(15, layer.height);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      const uint8_t* q = &layer.pixels.bytes[(size_t)y * layer.pixels.rowBytes + 3 * x];
      ASSERT_EQ(original[(size_t)(10 + y) * 120 + 10 + x], (uint32_t)(q[0] | q[1] << 8 | q[2] << 16)) << x << "," << y;
    }
  // The photo kept the block where it lay.
  const uint8_t* b = &file.layers[0].pixels.bytes[(size_t)12 * file.layers[0].pixels.rowBytes + 3 * 15];
  EXPECT_EQ(original[(size_t)12 * 120 + 15], (uint32_t)(b[0] | b[1] << 8 | b[2] << 16));
  EXPECT_EQ(0u, rtx.Close(frame));
}

// A palette that another palette partly covers takes the first click: with another palette
// over the tool palette's lower rows and on top, one click on the pencil (row 4, right)
// chooses it, the brush's button coming up.
TEST(RtxFirstMinutes, TheFirstClickOnAPartlyCoveredPaletteActs) {
  driver::ProgramFolder folder("rtxcovered");
  driver::Program rtx(folder, "RTX.EXE");
  const rtxjourney::OpenPhoto blank = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, blank.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
  HWND tools = GetAncestor(blank.box, GA_ROOT);
  struct Search {
    DWORD pid;
    HWND tools, other;
  } search{rtx.ProcessId(), tools, nullptr};
  // The other palettes come up after the tool palette; wait for one to show.
  driver::WaitUntil([&] {
    EnumWindows([](HWND w, LPARAM lp) -> BOOL {
      auto* s = reinterpret_cast<Search*>(lp);
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == s->pid && w != s->tools && IsWindowVisible(w) && driver::ClassOf(w) == "RtxToolWin") s->other = w;
      return s->other == nullptr;
    }, (LPARAM)&search);
    return search.other != nullptr;
  }, 5000);
  ASSERT_NE(nullptr, search.other) << "another palette" << driver::DescribeWindows(tools);
  RECT t{};
  GetWindowRect(tools, &t);
  SetWindowPos(search.other, HWND_TOP, t.left + 10, t.top + (t.bottom - t.top) * 2 / 3, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  rtx.WaitIdle();
  // The other palette touched last (a click on its caption).
  RECT o{};
  GetWindowRect(search.other, &o);
  POINT caption{o.left + 20, o.top + 4};
  ScreenToClient(search.other, &caption);
  driver::ClickInPlace(search.other, caption);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-covered-palette");
  RECT c{};
  GetClientRect(blank.box, &c);
  const RECT brushCell{c.right / 2 + 3, c.bottom * 3 / 13 + 3, c.right - 3, c.bottom * 4 / 13 - 3};
  const driver::Shot withBrush = driver::Shot::OfWindow(blank.box);
  driver::ClickInPlace(blank.box, POINT{c.right * 3 / 4, c.bottom * 9 / 26});
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] {
    return rtxjourney::DifferentPixels(withBrush, driver::Shot::OfWindow(blank.box), brushCell) > 20;
  }, 5000)) << "one click chose the pencil";
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, blank.frame));
}

// A settings file the program cannot read (here one cut short) leaves the palettes in their
// default places, as at a first start: the tool palette at the client's left edge, the
// brush's 設定 panel and the colour palette at the right, none of them over the tool
// palette's buttons.
TEST(RtxFirstMinutes, AnUnreadableSettingsFileLeavesThePalettesClearOfTheToolPalette) {
  driver::ProgramFolder folder("rtxbadsettings");
  const char cut[16] = {};
  ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\RTX.PRF"), cut, sizeof cut));
  driver::Program rtx(folder, "RTX.EXE");
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentWindows(frame) == 1; })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  // The settings as delivered show the simple retouch menu: the full menu is chosen.
  driver::ChooseMenu(frame, "VM");
  HWND modes = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, modes) << driver::DescribeWindows(frame);
  driver::Key(modes, VK_DOWN);
  driver::Key(modes, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(modes); }));
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  // The brush (fourth row, right) brings its 設定 panel and the colour palette.
  RECT c{};
  GetClientRect(box, &c);
  HWND panel = nullptr;
  for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
    driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 7 / 26});
    rtx.WaitIdle();
    driver::WaitUntil([&] { return (panel = rtx.FindWindow("RtxToolWin", "設定")) != nullptr; }, 5000);
  }
  ASSERT_NE(nullptr, panel) << driver::Shot::OfScreen().Save("rtx-bad-settings-no-panel");
  HWND colours = rtx.WaitForWindow("RtxColourPalette", "ｶﾗｰﾊﾟﾚｯﾄ(基本色)");
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-bad-settings-palettes");
  RECT toolRect{}, overlap{};
  GetWindowRect(GetAncestor(box, GA_ROOT), &toolRect);
  for (HWND other : {panel, colours}) {
    if (!other) continue;
    RECT r{};
    GetWindowRect(other, &r);
    EXPECT_FALSE(IntersectRect(&overlap, &toolRect, &r))
        << driver::Text(other) << " at " << r.left << "," << r.top << " over the tool palette at " << toolRect.left
        << "," << toolRect.top << "-" << toolRect.right << "," << toolRect.bottom;
  }
  EXPECT_NE(nullptr, colours) << "the colour palette";
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

// The layer palette's visibility column takes the first click too: with the tool palette
// over the layer palette's right part and touched last, one click on the top row's eye
// hides that layer, and the picture shows the background where the layer lay.
TEST(RtxFirstMinutes, TheFirstClickOnAPartlyCoveredLayerPaletteHidesTheLayer) {
  driver::ProgramFolder folder("rtxcoveredlayers");
  const std::string file = folder.File("layers.qrp");
  WriteTwoLayers(file);
  driver::Program rtx(folder, "RTX.EXE", "\"" + file + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(rtx.FindWindow(kFrameClass));
  HWND layers = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
  ASSERT_NE(nullptr, layers) << driver::DescribeWindows(open.frame);
  HWND rows = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (rows = driver::FindChild(layers, "LayerListBox")) != nullptr; }));
  rtx.WaitIdle();
  // The top layer (dark, 10 x 10 at 5, 5) shows over the grey background.
  const auto layerShown = [&] { return driver::Shot::OfWindow(open.view).Pixel(10, 10) == RGB(0x20, 0x20, 0x20); };
  ASSERT_TRUE(driver::WaitUntil(layerShown)) << driver::Shot::OfScreen().Save("rtx-covered-layers-not-shown");
  HWND tools = GetAncestor(open.box, GA_ROOT);
  RECT l{};
  GetWindowRect(layers, &l);
  SetWindowPos(tools, HWND_TOP, l.left + 100, l.top + 30, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  rtx.WaitIdle();
  RECT t{};
  GetWindowRect(tools, &t);
  POINT caption{t.left + 20, t.top + 4};
  ScreenToClient(tools, &caption);
  driver::ClickInPlace(tools, caption);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-covered-layer-palette");
  driver::ClickInPlace(rows, POINT{10, 21});
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(open.view).Pixel(10, 10) == RGB(0x80, 0x80, 0x80); }, 5000))
      << "one click on the eye hid the layer" << driver::Shot::OfScreen().Save("rtx-covered-layer-eye-not-taken");
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, open.frame));
}

}  // namespace
