// Photo printing as a user reaches it: PHX.EXE started from a private copy of the program
// folder with an album of photos, the photo print command sent to its main window, the
// dialog driven through its controls, and the job found on a PostScript printer whose port
// is a file (installed in the prefix for this program, which runs alone).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "phx/core/base/PhxIds.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "platform/testing/TestPrinter.h"

namespace {

constexpr char kPrinter[] = "PhxJourneyPS";

std::string MakePhotos(const driver::ProgramFolder& program, const std::string& name, int count) {
  const std::string folder = program.File(name);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg", "camera8.jpg", "progressive.jpg"};
  for (int i = 0; i < count; ++i) {
    char file[64];
    std::snprintf(file, sizeof file, "\\p%02d.jpg", i + 1);
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i % 5]);
    EXPECT_TRUE(::CopyFileA(from.c_str(), (folder + file).c_str(), FALSE)) << from;
  }
  return folder;
}

// PHX's main window once the album of photos stands in front and PHX is idle; none when
// either does not come.
HWND WaitForAlbum(driver::Program& phx) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  const bool shown = driver::WaitUntil([&] {
    char title[256] = {};
    ::GetWindowTextA(frame, title, sizeof title);
    return std::string(title).find("写真") != std::string::npos;
  }, 15000);
  phx.WaitIdle();
  return shown ? frame : nullptr;
}

// "印刷" pressed: true once the dialog has closed and the whole job is on the printer.
bool PrintAndWaitForJob(HWND dialog, const testprinter::FilePrinter& printer) {
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  if (!driver::WaitUntil([&] { return !::IsWindow(dialog); }, 20000)) return false;
  return driver::WaitUntil([&] { return printer.Job().find("%%EOF") != std::string::npos; }, 60000);
}

// The job kept for the host's check of its pixels, when the check asks for it.
void KeepJob(const std::string& output, const char* name) {
  if (const char* keep = std::getenv("PHXPRINT_KEEP"))
    ::CopyFileA(output.c_str(), (std::string(keep) + "\\" + name).c_str(), FALSE);
}

// The driver's paper library stand-in in a printer's driver folder while a test runs.
class DriverLibrary {
 public:
  bool Place(const char* printerName) {
    HANDLE handle = nullptr;
    if (!::OpenPrinterA(const_cast<char*>(printerName), &handle, nullptr)) return false;
    DWORD needed = 0;
    ::GetPrinterDriverA(handle, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    const bool read = needed && ::GetPrinterDriverA(handle, nullptr, 2, info.data(), needed, &needed);
    ::ClosePrinter(handle);
    if (!read) return false;
    path_ = reinterpret_cast<DRIVER_INFO_2A*>(info.data())->pDriverPath;
    path_ = path_.substr(0, path_.find_last_of('\\') + 1) + "EPSET32.DLL";
    return ::CopyFileA((suitetest::ProgramFolder() + "\\phx_epson_standin.dll").c_str(), path_.c_str(), FALSE);
  }
  ~DriverLibrary() {
    if (!path_.empty()) ::DeleteFileA(path_.c_str());
  }

 private:
  std::string path_;
};

// The page of the print dialog that holds the control.
HWND PageWith(HWND dialog, int id) {
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (driver::ClassOf(c) == "#32770" && ::GetDlgItem(c, id)) return c;
  return nullptr;
}

// A check box of a page set as a click of the user sets it.
void SetCheck(HWND dialog, int id, bool on) {
  HWND page = PageWith(dialog, id);
  HWND box = ::GetDlgItem(page, id);
  ::SendMessageA(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

// A number typed into an edit of a page: taken after the edit's pause.
void TypeNumber(HWND dialog, int id, int value) {
  HWND edit = ::GetDlgItem(PageWith(dialog, id), id);
  ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(value).c_str()));
}

TEST(PhotoPrintJourney, TwentyFivePhotosWithTwoIndexCopiesPrintEightSheets) {
  const std::string output = testprinter::TempPath("phxjourney.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("print");
  const std::string photos = MakePhotos(program, "写真", 25);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_PHOTO_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  driver::Shot::OfWindow(dialog).Save("photo-print-dialog");
  SetCheck(dialog, 17906, true);
  TypeNumber(dialog, 17907, 2);
  SetCheck(dialog, 17701, true);
  ::Sleep(1500);
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "8") << "2 x 2 index slots and 25 photos on four cells a sheet";
  driver::Shot::OfWindow(dialog).Save("photo-print-index");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  const std::string job = printer.Job();
  EXPECT_EQ(testprinter::CountOf(job, "%%Page:"), 8);
  // The host's check of the sheets' pixels takes the job from here.
  KeepJob(output, "photo.ps");
  EXPECT_EQ(phx.Close(frame), 0u);
  if (std::getenv("PHXPRINT_KEEP")) return;

  // The choices return at the next start: dates and index sheets are on again.
  driver::Program again(program, "PHX.EXE", "/nologo");
  frame = WaitForAlbum(again);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_PHOTO_PRINT, 0);
  dialog = again.WaitForWindow("#32770", "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  again.WaitIdle();
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 17701), 17701), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 17906), 17906), BST_CHECKED);
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }, 20000));
  EXPECT_EQ(again.Close(frame), 0u);
}

// One photo a page: the range of the print page limits the job to the first two photos.
TEST(PhotoPrintJourney, TheImagePrintoutPrintsOnePhotoAPageOfTheRange) {
  const std::string output = testprinter::TempPath("phximage.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("image");
  const std::string photos = MakePhotos(program, "写真", 5);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_IMAGE_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "画像印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "5");
  driver::Shot::OfWindow(dialog).Save("image-print-dialog");
  SetCheck(dialog, 17403, true);
  TypeNumber(dialog, 17414, 2);
  ::Sleep(1500);
  phx.WaitIdle();
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 2);
  EXPECT_EQ(phx.Close(frame), 0u);
}

// The print-service order: the one marked photo, landscape, on the service's printer.
TEST(PhotoPrintJourney, TheMarkedPhotoGoesToThePrintServiceAsOnePage) {
  const std::string output = testprinter::TempPath("phxhdi.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer("Halvoware/Home-PD", output, false);
  if (!printer.Ok()) GTEST_SKIP() << "the service's printer could not be installed";
  driver::ProgramFolder program("hdi");
  const std::string photos = MakePhotos(program, "写真", 1);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_MARK_ALL, 0);
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, CM_PRINT_SERVICE, 0);
  HWND dialog = phx.WaitForWindow("#32770", "HALVORAﾌﾟﾘﾝﾄｻｰﾋﾞｽ - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  HWND date = ::GetDlgItem(dialog, 18403);
  ::SendMessageA(date, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(18403, BN_CLICKED), reinterpret_cast<LPARAM>(date));
  phx.WaitIdle();
  driver::Shot::OfWindow(dialog).Save("service-dialog");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  const std::string job = printer.Job();
  EXPECT_EQ(testprinter::CountOf(job, "%%Page:"), 1);
  EXPECT_NE(job.find("HDi91x129"), std::string::npos) << "the service's paper";
  EXPECT_NE(job.find("Landscape"), std::string::npos) << "a landscape photo on the paper turned";
  EXPECT_EQ(phx.Close(frame), 0u);
}

// Ctrl+P: the album window's photo list as it shows, five thumbnails on one page.
TEST(PhotoPrintJourney, CtrlPPrintsTheAlbumListAsItShows) {
  const std::string output = testprinter::TempPath("phxtable.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("table");
  const std::string photos = MakePhotos(program, "写真", 5);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  driver::Key(frame, 'P', MOD_CONTROL);
  HWND dialog = phx.WaitForWindow("#32770", "一覧印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "1");
  driver::Shot::OfWindow(dialog).Save("table-print-dialog");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1);
  EXPECT_EQ(phx.Close(frame), 0u);
}

// A list box of a page chosen as a click of the user chooses an item.
void ChooseListItem(HWND dialog, int id, const char* text) {
  HWND page = PageWith(dialog, id);
  HWND list = ::GetDlgItem(page, id);
  ASSERT_GE(::SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)), 0) << text;
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The marked photo on a sheet of oval seals in a gold frame, labels 3 to 5 only: one page.
TEST(PhotoPrintJourney, ASealSheetPrintsTheMarkedPhotoOnLabelsThreeToFive) {
  const std::string output = testprinter::TempPath("phxlabel.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("label");
  const std::string photos = MakePhotos(program, "写真", 1);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_MARK_ALL, 0);
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, CM_LABEL_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "写真ｼｰﾙ印刷 - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  driver::Shot::OfWindow(dialog).Save("label-print-dialog");
  ChooseListItem(dialog, 18102, "ﾐﾆｼｰﾙ16面(だ円)");
  phx.WaitIdle();
  char grid[64] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18104), 18104, grid, sizeof grid);
  EXPECT_STREQ(grid, "4 × 4 面");
  // The shipped frame library's first frame, a gold band, over every label.
  SetCheck(dialog, 18001, true);
  phx.WaitIdle();
  SetCheck(dialog, 18213, true);
  TypeNumber(dialog, 18214, 3);
  ::Sleep(1500);
  phx.WaitIdle();
  TypeNumber(dialog, 18222, 3);
  ::Sleep(1500);
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18231), 18231, last, sizeof last);
  EXPECT_STREQ(last, "5");
  driver::Shot::OfWindow(dialog).Save("label-print-run");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1);
  KeepJob(output, "label.ps");
  EXPECT_EQ(phx.Close(frame), 0u);
  if (std::getenv("PHXPRINT_KEEP")) return;

  // The sheet and the run return at the next start.
  driver::Program again(program, "PHX.EXE", "/nologo");
  frame = WaitForAlbum(again);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_MARK_ALL, 0);
  again.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, CM_LABEL_PRINT, 0);
  dialog = again.WaitForWindow("#32770", "写真ｼｰﾙ印刷 - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  again.WaitIdle();
  char labelSize[64] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18105), 18105, labelSize, sizeof labelSize);
  EXPECT_STREQ(labelSize, "24 × 17 mm") << "the small oval labels again";
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 18213), 18213), BST_CHECKED);
  ::GetDlgItemTextA(PageWith(dialog, 18231), 18231, last, sizeof last);
  EXPECT_STREQ(last, "5");
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }, 20000));
  EXPECT_EQ(again.Close(frame), 0u);
}

// Five photos on the shipped four-photo template: two pages, the second with one photo.
TEST(PhotoPrintJourney, FivePhotosOnAFourPhotoTemplatePrintTwoPages) {
  const std::string output = testprinter::TempPath("phxalbum.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("album");
  const std::string photos = MakePhotos(program, "写真", 5);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_ALBUM_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "ﾃﾝﾌﾟﾚｰﾄ印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "2");
  char info[128] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18304), 18304, info, sizeof info);
  EXPECT_STREQ(info, "名前, 撮影日");
  driver::Shot::OfWindow(dialog).Save("album-print-dialog");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 2);
  KeepJob(output, "album.ps");
  EXPECT_EQ(phx.Close(frame), 0u);
}

// PRINT Image Matching: with the driver's paper library in the printer's driver folder
// and the reader in the program folder, the image print's box is enabled, and the page
// printed carries the reader's picture (turned to the paper) instead of the photo.
TEST(PhotoPrintJourney, TheMatchingReaderGivesThePictureOfAMatchedPrint) {
  const std::string output = testprinter::TempPath("phxpim.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  DriverLibrary library;
  ASSERT_TRUE(library.Place(kPrinter));
  driver::ProgramFolder program("pim");
  ASSERT_TRUE(::CopyFileA((suitetest::ProgramFolder() + "\\phx_pim_standin.dll").c_str(), program.File("PhxPIM.DLL").c_str(),
                          FALSE));
  const std::string photos = MakePhotos(program, "写真", 1);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_IMAGE_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "画像印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  HWND page = PageWith(dialog, 17651);
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 17651)));
  SetCheck(dialog, 17651, true);
  phx.WaitIdle();
  EXPECT_EQ(::IsDlgButtonChecked(page, 17651), BST_CHECKED);
  driver::Shot::OfWindow(dialog).Save("image-print-matching");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1);
  KeepJob(output, "pim.ps");
  EXPECT_EQ(phx.Close(frame), 0u);
}

// A printer whose driver has the paper library: its roll papers stand among the photo
// papers, and a photo on one prints through the library's device context.
TEST(PhotoPrintJourney, ARollPaperOfThePrinterPrintsThroughItsLibrary) {
  const std::string output = testprinter::TempPath("phxroll.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  DriverLibrary library;
  ASSERT_TRUE(library.Place(kPrinter));
  driver::ProgramFolder program("roll");
  const std::string photos = MakePhotos(program, "写真", 1);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_PHOTO_PRINT, 0);
  HWND dialog = phx.WaitForWindow("#32770", "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  ChooseListItem(dialog, 17801, "エプソン");
  phx.WaitIdle();
  ChooseListItem(dialog, 17802, "ﾛｰﾙ紙(L版)");
  phx.WaitIdle();
  char size[64] = {};
  ::GetDlgItemTextA(PageWith(dialog, 17803), 17803, size, sizeof size);
  EXPECT_STREQ(size, "89mm幅のﾛｰﾙ紙");
  driver::Shot::OfWindow(dialog).Save("photo-print-roll-paper");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1);
  EXPECT_EQ(phx.Close(frame), 0u);
}

}  // namespace
