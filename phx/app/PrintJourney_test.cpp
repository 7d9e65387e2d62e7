// Photo printing as a user reaches it: PHX.EXE started from a private copy of the program
// folder with an album of photos, the photo print command sent to its main window, the
// dialog driven through its controls, and the job found on a PostScript printer whose port
// is a file (installed in the prefix for this program, which runs alone).
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "phx/core/base/PhxIds.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "platform/testing/TestPrinter.h"

namespace {

constexpr char kPrinter[] = "PhxJourneyPS";
constexpr char kOtherPrinter[] = "PhxJourneyOther";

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
  return driver::WaitUntil([&] { return printer.JobEnded(); }, 60000);
}

// A command sent to PHX's main window as a menu item sends it: its dialog once PHX is idle,
// or null when the dialog did not come.
HWND OpenDialog(driver::Program& phx, HWND frame, UINT command, const char* caption) {
  ::PostMessageA(frame, WM_COMMAND, command, 0);
  HWND dialog = phx.WaitForWindow("#32770", caption);
  if (dialog) phx.WaitIdle();
  return dialog;
}

// "ｷｬﾝｾﾙ": true once the dialog has closed.
bool CancelDialog(HWND dialog) {
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return driver::WaitUntil([&] { return !::IsWindow(dialog); }, 20000);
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

// A number typed into an edit of a page: true once the edit has taken it, after its pause.
// The edit's up-down control beside it (the next id) moves to the value only then: the
// typed text alone does not move it.
bool TypeNumber(HWND dialog, int id, int value) {
  HWND page = PageWith(dialog, id);
  HWND edit = ::GetDlgItem(page, id), upDown = ::GetDlgItem(page, id + 1);
  ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_string(value).c_str()));
  return driver::WaitUntil([&] { return ::SendMessageA(upDown, UDM_GETPOS32, 0, 0) == value; });
}

// What a number edit shows and where its up-down stands, for a failure's message.
std::string NumberShown(HWND dialog, int id) {
  HWND page = PageWith(dialog, id);
  char shown[16] = {};
  ::SendMessageA(::GetDlgItem(page, id), WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
  return std::string("shows \"") + shown + "\", the up-down at " +
         std::to_string(::SendMessageA(::GetDlgItem(page, id + 1), UDM_GETPOS32, 0, 0));
}

// An arrow key pressed twice in a number edit with its up-down, both presses queued at once
// so that the edit's pause cannot end between them: true once the edit and its up-down show
// `value`.
bool PressArrowTwice(HWND dialog, int id, WPARAM key, int value) {
  HWND page = PageWith(dialog, id);
  HWND edit = ::GetDlgItem(page, id), upDown = ::GetDlgItem(page, id + 1);
  for (int i = 0; i < 2; ++i) {
    ::PostMessageA(edit, WM_KEYDOWN, key, 1);
    ::PostMessageA(edit, WM_KEYUP, key, 0xC0000001);
  }
  const std::string text = std::to_string(value);
  return driver::WaitUntil([&] {
    char shown[16] = {};
    ::SendMessageA(edit, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));  // another process's
    return ::SendMessageA(upDown, UDM_GETPOS32, 0, 0) == value && text == shown;
  });
}

// The album window's own libraries of wallpapers and frames in the program folder: one
// wallpaper of blue and teal bands, 48 x 32 pixels, and one frame of 100 x 80 pixels, a
// red band around a window, with its corners and window transparent (white beneath, so
// that a frame drawn without its mask shows white there).
void MakeLookLibraries(const driver::ProgramFolder& program) {
  ::CreateDirectoryA(program.File("frame").c_str(), nullptr);
  const std::string walls = program.File("frame\\PaneWall.DLB"), frames = program.File("frame\\PictFrame.DLB");
  ASSERT_TRUE(CreatePartsLibraryFile(walls.c_str(), "壁紙"));
  ASSERT_TRUE(CreatePartsLibraryFile(frames.c_str(), "額縁"));
  ScopedImage wall;
  wall->bits = 24;
  wall->width = 48;
  wall->height = 32;
  AllocImage(*wall);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      uint8_t* px = wall->pixels + size_t(y) * wall->rowBytes + 3 * x;
      const bool teal = y >= 24;
      px[0] = teal ? 120 : 150;
      px[1] = teal ? 120 : 30;
      px[2] = teal ? 20 : 30;
    }
  ASSERT_GE(AddPictureToPartsFile(walls.c_str(), "青と青緑", *wall), 0);
  ScopedImage frame;
  frame->bits = 24;
  frame->width = 100;
  frame->height = 80;
  frame->flags = kImageHasMask | kImageMask8;
  AllocImage(*frame);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      uint8_t* px = frame->pixels + size_t(y) * frame->rowBytes + 3 * x;
      const bool corner = (x < 10 || x >= 90) && (y < 10 || y >= 70);
      const bool band = !corner && (x < 12 || x >= 88 || y < 12 || y >= 68);
      px[0] = band ? 30 : 255;
      px[1] = band ? 30 : 255;
      px[2] = band ? 210 : 255;
      frame->mask[size_t(y) * frame->maskRowBytes + x] = band ? 255 : 0;
    }
  ASSERT_GE(AddPictureToPartsFile(frames.c_str(), "赤い額", *frame), 0);
}

// "画像一覧設定" (the album window's display dialog) opened from the menu command, set
// through its controls as a user's clicks set them, and closed with OK.
void SetAlbumLook(driver::Program& phx, HWND frame, const char* shot, const std::function<void(HWND)>& choose) {
  HWND dialog = OpenDialog(phx, frame, CM_ALBUM_DRAWING, "画像一覧設定");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  choose(dialog);
  phx.WaitIdle();
  // The dialog reaches below the bottom of the test screen: the whole screen is kept.
  driver::Shot::OfScreen().Save(shot);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(dialog); }, 20000));
  phx.WaitIdle();
}

void ChooseComboItem(HWND dialog, int id, int index) {
  HWND combo = ::GetDlgItem(dialog, id);
  ::SendMessageA(combo, CB_SETCURSEL, index, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void ChooseRadio(HWND dialog, int first, int last, int id) {
  for (int i = first; i <= last; ++i)
    ::SendDlgItemMessageA(dialog, i, BM_SETCHECK, i == id ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Ctrl+P, "背景を印刷する" set as asked, the paper turned across when asked, "印刷": the
// job kept under the name for the host.
void PrintAlbumList(driver::Program& phx, HWND frame, const testprinter::FilePrinter& printer, const std::string& output,
                    bool background, const char* name, bool across = false) {
  ::DeleteFileA(output.c_str());
  driver::Key(frame, 'P', MOD_CONTROL);
  HWND dialog = phx.WaitForWindow("#32770", "一覧印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  phx.WaitIdle();
  SetCheck(dialog, 17502, background);
  if (across) {
    SetCheck(dialog, 17201, false);
    SetCheck(dialog, 17202, true);
  }
  phx.WaitIdle();
  driver::Shot::OfWindow(dialog).Save(std::string("table-") + name);
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer)) << name;
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1) << name;
  KeepJob(output, (std::string("table-") + name + ".ps").c_str());
}


// A list box of a page chosen as a click of the user chooses an item.
void ChooseListItem(HWND dialog, int id, const char* text) {
  HWND page = PageWith(dialog, id);
  HWND list = ::GetDlgItem(page, id);
  ASSERT_GE(::SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)), 0) << text;
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// A 24-bit BMP file of one colour, with black where the test says.
void WriteBmp(const std::string& path, int width, int height, COLORREF colour,
              const std::function<bool(int, int)>& black = nullptr) {
  ASSERT_TRUE(suitetest::WriteBmp24(path, width, height, [&](int x, int y) {
    return black && black(x, y) ? RGB(0, 0, 0) : colour;
  })) << path;
}

// A second category of templates beside the shipped one: "丸窓", two photos a page seen
// through an oval mask over a green background picture, with its ready-made sample page.
void MakeOvalTemplate(const driver::ProgramFolder& program) {
  const std::string category = program.File("PRINT\\ALBUM\\02_飾り");
  ::CreateDirectoryA(category.c_str(), nullptr);
  ::CreateDirectoryA((category + "\\丸窓").c_str(), nullptr);
  const std::string text =
      "[Template]\r\nPaper=1,1,15,15,15,20,0,#FFFFFF,C:\\somewhere\\back.bmp\r\n"
      "Layout0=0,150,250,850,640,0,mask.bmp\r\nLayout1=0,1100,250,850,640,1,mask.bmp\r\n";
  FILE* f = std::fopen((category + "\\丸窓.ini").c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_NO_FATAL_FAILURE(WriteBmp(category + "\\丸窓\\back.bmp", 40, 40, RGB(0, 160, 0)));
  // Light where the page shows: all but an oval in the middle.
  ASSERT_NO_FATAL_FAILURE(WriteBmp(category + "\\丸窓\\mask.bmp", 85, 64, RGB(255, 255, 255), [](int x, int y) {
    const double dx = (x + 0.5 - 42.5) / 40, dy = (y + 0.5 - 32) / 30;
    return dx * dx + dy * dy < 1;
  }));
  const std::string preview = suitetest::SourcePath("phx\\app\\testdata\\template-preview.jpg");
  ASSERT_TRUE(::CopyFileA(preview.c_str(), (category + "\\丸窓.JPG").c_str(), FALSE)) << preview;
}

// A count as the 枚数 list draws it under a thumbnail: in the page's font (its template's
// ＭＳ Ｐゴシック, as high as the dialog's layout shows: a dialog unit down is an eighth of
// the font's height), centred on one line, in the text colour of the card's own colour.
class CountText {
 public:
  explicit CountText(int fontHeight) {
    HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    for (int pixels = 6; pixels <= 48 && !font_; ++pixels) {
      HFONT font = ::CreateFontA(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                 PROOF_QUALITY, FF_DONTCARE, "ＭＳ Ｐゴシック");
      HGDIOBJ old = ::SelectObject(dc_, font);
      TEXTMETRICA tm{};
      ::GetTextMetricsA(dc_, &tm);
      if (tm.tmHeight == fontHeight) {
        font_ = font;
        old_ = old;
        height_ = tm.tmHeight;
      } else {
        ::SelectObject(dc_, old);
        ::DeleteObject(font);
      }
    }
  }
  ~CountText() {
    if (old_) ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
    ::DeleteObject(font_);
  }
  CountText(const CountText&) = delete;
  CountText& operator=(const CountText&) = delete;
  bool Ok() const { return font_ && dc_ && height_ > 0; }
  int Height() const { return height_; }
  // Whether the area of the shot shows the text, dot for dot, on the colour at its corner
  // (white on a card, the highlight on the chosen one).
  bool Shows(const driver::Shot& shot, RECT area, const std::string& text) const {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return false;
    const COLORREF back = shot.Pixel(area.left, area.top);
    const COLORREF ink = ::GetSysColor(back == ::GetSysColor(COLOR_HIGHLIGHT) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    HGDIOBJ oldBitmap = ::SelectObject(dc_, bitmap);
    RECT r{0, 0, w, h};
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc_, &r, brush);
    ::DeleteObject(brush);
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, ink);
    ::DrawTextA(dc_, text.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::GdiFlush();
    bool same = true;
    const auto* dots = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x) {
        const uint32_t d = dots[y * w + x];
        same = shot.Pixel(area.left + x, area.top + y) == RGB((d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF);
      }
    ::SelectObject(dc_, oldBitmap);
    ::DeleteObject(bitmap);
    return same;
  }

 private:
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int height_ = 0;
};

// Whether two shots show the same dots in an area.
bool Same(const driver::Shot& a, const driver::Shot& b, RECT area) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// The tests stand in the order that shares them out evenly among the journey's entries (a
// program's tests go to its entries in turn): the twenty-five photos take one entry nearly alone.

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
  HWND dialog = OpenDialog(phx, frame, CM_PHOTO_PRINT, "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  driver::Shot::OfWindow(dialog).Save("photo-print-dialog");
  SetCheck(dialog, 17906, true);
  ASSERT_TRUE(TypeNumber(dialog, 17907, 2));
  // Two presses of the up arrow, the second before the edit has taken the first, count
  // twice; then 2 again.
  ASSERT_TRUE(PressArrowTwice(dialog, 17907, VK_UP, 4)) << NumberShown(dialog, 17907);
  ASSERT_TRUE(TypeNumber(dialog, 17907, 2));
  SetCheck(dialog, 17701, true);
  phx.WaitIdle();
  // The 枚数 tab lists the photos as thumbnails, each with its number of prints under it.
  HWND countPage = PageWith(dialog, 17901);
  ASSERT_NE(nullptr, countPage);
  HWND tabs = driver::FindChild(dialog, "SysTabControl32");
  ASSERT_NE(nullptr, tabs);
  for (const RECT& r : driver::TabRects(tabs)) {
    if (::IsWindowVisible(countPage)) break;
    driver::Click(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    driver::WaitUntil([&] { return ::IsWindowVisible(countPage) != FALSE; }, 1500);
  }
  ASSERT_TRUE(::IsWindowVisible(countPage)) << driver::Shot::OfWindow(dialog).Save("photo-print-no-count-tab");
  HWND photoList = ::GetDlgItem(countPage, 17901);
  EXPECT_EQ("ov:Phx32MultiListBox", driver::ClassOf(photoList));
  phx.WaitIdle();
  bool thumbnails = false;
  const driver::Shot counts = driver::ShotShowing(dialog, photoList, 20, &thumbnails);
  counts.Save("photo-print-count-tab");
  EXPECT_TRUE(thumbnails) << "the photos' thumbnails on their cards";
  // Under each thumbnail its count, "%d 枚", drawn in the page's font across the foot of the
  // card: the band under each card is compared dot for dot with the text drawn here in that
  // font on the card's colour. Three prints of the first photo change its text to "3 枚" and
  // nothing else; one print brings "1 枚" back.
  const RECT list = driver::RectInShot(dialog, photoList);
  const int cellWidth = (list.right - list.left) / 3, cellHeight = (list.bottom - list.top) / 2;
  RECT listWindow{};
  ::GetWindowRect(photoList, &listWindow);
  const int listUnits = 84;  // the list's height in the page's template
  const CountText drawn((listWindow.bottom - listWindow.top) * 8 / listUnits);
  ASSERT_TRUE(drawn.Ok()) << (listWindow.bottom - listWindow.top);
  // The foot of a card: the cell less its margin and the card's edge, the font's height high.
  const auto foot = [&](int cell) {
    return RECT{list.left + cell * cellWidth + 4, list.top + cellHeight - 4 - drawn.Height(),
                list.left + (cell + 1) * cellWidth - 4, list.top + cellHeight - 4};
  };
  const auto shows = [&](const driver::Shot& shot, int cell, const char* text) {
    return drawn.Shows(shot, foot(cell), text);
  };
  EXPECT_TRUE(shows(counts, 1, "1 枚")) << "under the second thumbnail";
  EXPECT_TRUE(shows(counts, 2, "1 枚")) << "under the third thumbnail";
  EXPECT_FALSE(shows(counts, 1, "1")) << "the count alone is not the text";
  const RECT picture{list.left + 6, list.top + 6, list.left + cellWidth - 6, list.top + cellHeight * 6 / 10};
  ASSERT_TRUE(TypeNumber(dialog, 17902, 3));
  ASSERT_TRUE(driver::WaitUntil([&] { return shows(driver::Shot::OfWindow(dialog), 0, "3 枚"); }))
      << driver::Shot::OfWindow(dialog).Save("photo-print-count-kept");
  const driver::Shot three = driver::Shot::OfWindow(dialog);
  three.Save("photo-print-count-three");
  EXPECT_FALSE(shows(three, 0, "3")) << "the count alone is not the text";
  EXPECT_TRUE(Same(three, counts, picture)) << "the thumbnail above stays";
  EXPECT_TRUE(shows(three, 1, "1 枚"));
  ASSERT_TRUE(TypeNumber(dialog, 17902, 1));
  EXPECT_TRUE(driver::WaitUntil([&] { return shows(driver::Shot::OfWindow(dialog), 0, "1 枚"); }))
      << driver::Shot::OfWindow(dialog).Save("photo-print-count-not-back");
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

  // The choices return at the next start: dates and index sheets are on again.
  driver::Program again(program, "PHX.EXE", "/nologo");
  frame = WaitForAlbum(again);
  ASSERT_NE(nullptr, frame);
  dialog = OpenDialog(again, frame, CM_PHOTO_PRINT, "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 17701), 17701), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 17906), 17906), BST_CHECKED);

  // The album's folder goes while the dialog is open: "印刷" asks where it went, and the
  // answer いいえ leaves nothing printed (no job, no printing box, no failure).
  const std::string moved = photos + "-moved";
  ASSERT_TRUE(::MoveFileA(photos.c_str(), moved.c_str())) << ::GetLastError();
  ::DeleteFileA(output.c_str());
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  HWND ask = phxdrive::WaitForBoxSaying(again, "が見つかりません。このフォルダを自分で探しますか？");
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("photo-print-no-question");
  EXPECT_FALSE(::IsWindow(dialog)) << "the question comes after the dialog";
  ::PostMessageA(ask, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(ask); }, 20000));
  again.WaitIdle();
  EXPECT_EQ(nullptr, again.FindWindow("#32770")) << driver::Shot::OfScreen().Save("photo-print-unreachable");
  EXPECT_EQ(::GetFileAttributesA(output.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing printed";
  EXPECT_EQ(again.Close(frame), 0u);
}

// Another category chosen in the template page: its template's ready-made sample shows in
// the list, the page count follows its two photos a page, and the pages print the photos
// through the oval mask over the background picture.
TEST(PhotoPrintJourney, AnotherCategorysTemplatePrintsMaskedPhotosOverItsPicture) {
  const std::string output = testprinter::TempPath("phxoval.ps");
  ::DeleteFileA(output.c_str());
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("oval");
  ASSERT_NO_FATAL_FAILURE(MakeOvalTemplate(program));
  const std::string photos = MakePhotos(program, "写真", 3);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  HWND dialog = OpenDialog(phx, frame, CM_ALBUM_PRINT, "ﾃﾝﾌﾟﾚｰﾄ印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  char last[16] = {}, info[128] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "1") << "the shipped template's four photos a page";
  HWND page = PageWith(dialog, 18301);
  ASSERT_NE(nullptr, page);
  HWND combo = ::GetDlgItem(page, 18301);
  ASSERT_GE(::SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("飾り")), 0);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(18301, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  phx.WaitIdle();
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "2") << "two photos a page";
  ::GetDlgItemTextA(page, 18304, info, sizeof info);
  EXPECT_STREQ(info, "なし");
  ::RedrawWindow(::GetDlgItem(page, 18302), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  phx.WaitIdle();
  const driver::Shot shot = driver::Shot::OfWindow(dialog);
  shot.Save("album-print-other-category");
  // The sample is the ready-made picture (magenta), not a drawn page (white and grey).
  const RECT list = driver::RectInShot(dialog, ::GetDlgItem(page, 18302));
  int magenta = 0;
  for (int y = list.top; y < list.bottom; ++y)
    for (int x = list.left; x < list.right; ++x) {
      const COLORREF c = shot.Pixel(x, y);
      if (GetRValue(c) > 180 && GetGValue(c) < 70 && GetBValue(c) > 150) ++magenta;
    }
  EXPECT_GT(magenta, 400) << "the template's .JPG sample in the list";
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 2);
  KeepJob(output, "oval.ps");
  EXPECT_EQ(phx.Close(frame), 0u);
}

// The album list as the album window shows it, its look set in the window's own dialog:
// the framed view over the wallpaper, the list with dark shadows over it, the list without
// shadows, and the two detail views on the paper turned across (so that every column of the
// detail view and the keywords of the memo view find room). The host renders the jobs and
// checks their pixels.
TEST(PhotoPrintJourney, TheAlbumListPrintsTheLookSetInTheAlbumWindow) {
  const std::string output = testprinter::TempPath("phxlook.ps");
  testprinter::FilePrinter printer(kPrinter, output);
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("look");
  ASSERT_NO_FATAL_FAILURE(MakeLookLibraries(program));
  const std::string photos = MakePhotos(program, "写真", 5);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  enum { kFrameIndex = 0, kNoFrame = 1 };  // the library's one frame, then "使わない"
  SetAlbumLook(phx, frame, "table-look-framed", [](HWND d) {
    ChooseRadio(d, 10704, 10707, 10704);
    ChooseComboItem(d, 10724, kFrameIndex);
    ChooseRadio(d, 10727, 10730, 10729);
    ChooseComboItem(d, 10732, 0);
  });
  driver::Shot::OfWindow(frame).Save("table-look-framed-album");
  PrintAlbumList(phx, frame, printer, output, true, "framed");
  // The standard background: the window design's picture, which the frame lies over too.
  SetAlbumLook(phx, frame, "table-look-framed-design", [](HWND d) { ChooseRadio(d, 10727, 10730, 10727); });
  driver::Shot::OfWindow(frame).Save("table-look-framed-design-album");
  PrintAlbumList(phx, frame, printer, output, true, "framed-design");
  SetAlbumLook(phx, frame, "table-look-wallpaper", [](HWND d) {
    ChooseRadio(d, 10727, 10730, 10729);
    ChooseComboItem(d, 10732, 0);
  });
  SetAlbumLook(phx, frame, "table-look-shadows", [](HWND d) {
    ChooseComboItem(d, 10724, kNoFrame);
    ChooseComboItem(d, 10716, 2);  // 濃く
  });
  driver::Shot::OfWindow(frame).Save("table-look-shadows-album");
  PrintAlbumList(phx, frame, printer, output, true, "shadows");
  SetAlbumLook(phx, frame, "table-look-plain", [](HWND d) { ChooseComboItem(d, 10716, 0); });
  PrintAlbumList(phx, frame, printer, output, true, "plain");
  SetAlbumLook(phx, frame, "table-look-details", [](HWND d) {
    ChooseRadio(d, 10704, 10707, 10705);
    ChooseRadio(d, 10727, 10730, 10727);
  });
  driver::Shot::OfWindow(frame).Save("table-look-details-album");
  PrintAlbumList(phx, frame, printer, output, false, "details", true);
  SetAlbumLook(phx, frame, "table-look-memo", [](HWND d) { ChooseRadio(d, 10704, 10707, 10706); });
  driver::Shot::OfWindow(frame).Save("table-look-memo-album");
  PrintAlbumList(phx, frame, printer, output, false, "memo", true);
  // The lengths the detail columns are made of, for the host: the width unit of the
  // column header (the icon-title font's height) and the screen's resolution.
  if (const char* keep = std::getenv("PHXPRINT_KEEP")) {
    LOGFONTA font{};
    ::SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    if (FILE* f = std::fopen((std::string(keep) + "\\table-units.txt").c_str(), "w")) {
      std::fprintf(f, "%d %d\n", font.lfHeight ? std::abs(static_cast<int>(font.lfHeight)) : 12, dpi);
      std::fclose(f);
    }
  }

  // ビューア設定 lists the same wallpapers as pictures: 画像 chosen, the list dropped down
  // by a click shows the library's blue and teal bands beside the name, as its field does.
  HWND viewer = OpenDialog(phx, frame, CM_VIEWER_SETTINGS, "ビューア設定");
  ASSERT_NE(nullptr, viewer) << driver::DescribeWindows(frame);
  driver::ClickButton(viewer, 15611);
  HWND walls = ::GetDlgItem(viewer, 15613);
  ASSERT_TRUE(driver::WaitUntil([&] { return ::IsWindowVisible(walls) != FALSE; }));
  RECT field;
  ::GetClientRect(walls, &field);
  driver::Click(walls, POINT{field.right / 2, field.bottom / 2});
  HWND dropped = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (dropped = phx.FindWindow("ComboLBox")) != nullptr; }))
      << driver::Shot::OfScreen().Save("viewer-settings-not-dropped");
  phx.WaitIdle();
  const driver::Shot screen = driver::Shot::OfScreen();
  screen.Save("viewer-settings-wallpapers");
  RECT list, box;
  ::GetWindowRect(dropped, &list);
  ::GetWindowRect(walls, &box);
  EXPECT_EQ(48, ::SendMessageA(walls, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_LT(400u, screen.CountPixels(RGB(30, 30, 150), list)) << "the blue band in the list";
  EXPECT_LT(100u, screen.CountPixels(RGB(20, 120, 120), list)) << "the teal band in the list";
  EXPECT_LT(400u, screen.CountPixels(RGB(30, 30, 150), box)) << "the chosen wallpaper in the field";
  driver::Key(walls, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("ComboLBox") == nullptr; }));
  ASSERT_TRUE(CancelDialog(viewer));
  EXPECT_EQ(phx.Close(frame), 0u);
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
  HWND dialog = OpenDialog(phx, frame, CM_IMAGE_PRINT, "画像印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  char last[16] = {};
  ::GetDlgItemTextA(dialog, 17013, last, sizeof last);
  EXPECT_STREQ(last, "5");
  driver::Shot::OfWindow(dialog).Save("image-print-dialog");
  SetCheck(dialog, 17403, true);
  ASSERT_TRUE(TypeNumber(dialog, 17414, 2));
  phx.WaitIdle();
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 2);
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
  HWND dialog = OpenDialog(phx, frame, CM_LABEL_PRINT, "写真ｼｰﾙ印刷 - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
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
  ASSERT_TRUE(TypeNumber(dialog, 18214, 3));
  phx.WaitIdle();
  ASSERT_TRUE(TypeNumber(dialog, 18222, 3));
  phx.WaitIdle();
  char last[16] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18231), 18231, last, sizeof last);
  EXPECT_STREQ(last, "5");
  driver::Shot::OfWindow(dialog).Save("label-print-run");
  ASSERT_TRUE(PrintAndWaitForJob(dialog, printer));
  EXPECT_EQ(testprinter::CountOf(printer.Job(), "%%Page:"), 1);
  KeepJob(output, "label.ps");
  EXPECT_EQ(phx.Close(frame), 0u);

  // The sheet and the run return at the next start.
  driver::Program again(program, "PHX.EXE", "/nologo");
  frame = WaitForAlbum(again);
  ASSERT_NE(nullptr, frame);
  ::PostMessageA(frame, WM_COMMAND, CM_MARK_ALL, 0);
  again.WaitIdle();
  dialog = OpenDialog(again, frame, CM_LABEL_PRINT, "写真ｼｰﾙ印刷 - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  char labelSize[64] = {};
  ::GetDlgItemTextA(PageWith(dialog, 18105), 18105, labelSize, sizeof labelSize);
  EXPECT_STREQ(labelSize, "24 × 17 mm") << "the small oval labels again";
  EXPECT_EQ(::IsDlgButtonChecked(PageWith(dialog, 18213), 18213), BST_CHECKED);
  ::GetDlgItemTextA(PageWith(dialog, 18231), 18231, last, sizeof last);
  EXPECT_STREQ(last, "5");
  ASSERT_TRUE(CancelDialog(dialog));
  EXPECT_EQ(again.Close(frame), 0u);
}

// The album window's own pop-up menu: a right click on the first photo (which marks it),
// "印刷(&P)" and each print item by its letter open that item's setup dialog.
TEST(PhotoPrintJourney, TheAlbumWindowsPopupOpensEachPrintDialog) {
  testprinter::FilePrinter printer(kPrinter, testprinter::TempPath("phxpopup.ps"));
  if (!printer.Ok()) GTEST_SKIP() << "Wine's PostScript driver could not be installed";
  driver::ProgramFolder program("popup");
  const std::string photos = MakePhotos(program, "写真", 3);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = WaitForAlbum(phx);
  ASSERT_NE(nullptr, frame);
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane) << driver::DescribeWindows(frame);
  const struct {
    char key;
    const char* caption;
  } items[] = {{'P', "一覧印刷 - 写真"},
               {'I', "画像印刷 - 写真"},
               {'H', "写真印刷 - 写真"},
               {'S', "写真ｼｰﾙ印刷 - p01.jpg"},
               {'T', "ﾃﾝﾌﾟﾚｰﾄ印刷 - 写真"}};
  for (const auto& item : items) {
    driver::Click(pane, POINT{80, 60});
    phx.WaitIdle();
    driver::Click(pane, POINT{80, 60}, true);
    ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) << item.caption;
    driver::MenuKey(frame, 'P');  // 印刷(&P)
    phx.WaitIdle();
    driver::MenuKey(frame, item.key);
    HWND dialog = phx.WaitForWindow("#32770", item.caption);
    ASSERT_NE(nullptr, dialog) << item.caption << "\n" << driver::DescribeWindows(frame);
    phx.WaitIdle();
    ASSERT_TRUE(CancelDialog(dialog)) << item.caption;
    phx.WaitIdle();
  }
  EXPECT_EQ(phx.Close(frame), 0u);
}

// A printer whose driver has the paper library: its roll papers stand among the photo
// papers, and a photo on one prints through the library's device context. A change to a
// printer the library does not take says once that the roll paper cannot be used there.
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
  HWND dialog = OpenDialog(phx, frame, CM_PHOTO_PRINT, "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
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

  // The roll paper is the paper again at the next start: it joins the papers only when the
  // dialog opens on the printer, and the kept choice is looked for then.
  // Another printer, whose driver's library does not take it, waits beside it.
  testprinter::FilePrinter other(kOtherPrinter, testprinter::TempPath("phxroll_other.ps"), false);
  ASSERT_TRUE(other.Ok());
  ::SetEnvironmentVariableA("EPSON_STANDIN_REFUSE", kOtherPrinter);
  driver::Program again(program, "PHX.EXE", "/nologo");
  frame = WaitForAlbum(again);
  ASSERT_NE(nullptr, frame);
  dialog = OpenDialog(again, frame, CM_PHOTO_PRINT, "写真印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  ::GetDlgItemTextA(PageWith(dialog, 17803), 17803, size, sizeof size);
  EXPECT_STREQ(size, "89mm幅のﾛｰﾙ紙");

  // "ﾌﾟﾘﾝﾀの選択(&E)..." and the other printer chosen: the roll paper is gone, which is told
  // once, and the default paper is the paper.
  driver::ClickButton(dialog, 17006);
  HWND choose = again.WaitForWindow("#32770", "ﾌﾟﾘﾝﾀの選択");
  ASSERT_NE(nullptr, choose) << driver::Shot::OfScreen().Save("photo-print-no-printer-dialog");
  HWND printers = ::GetDlgItem(choose, 1136);
  ASSERT_GE(::SendMessageA(printers, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kOtherPrinter)), 0);
  ::SendMessageA(choose, WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(printers));
  again.WaitIdle();
  driver::ClickButton(choose, IDOK);
  HWND told = phxdrive::WaitForBoxSaying(again, "このプリンタはロール紙印刷をサポートしていません。");
  ASSERT_NE(nullptr, told) << driver::Shot::OfScreen().Save("photo-print-no-roll-message");
  driver::Shot::OfScreen().Save("photo-print-no-roll-paper");
  driver::ClickButton(told, IDOK);
  // Whether the list's chosen item is the text (the text goes to the program; the item's own
  // text would come back in another form across the processes).
  const auto chosen = [&](int id, const char* text) {
    HWND list = ::GetDlgItem(PageWith(dialog, id), id);
    const LRESULT at = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
    return at >= 0 && ::SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) == at;
  };
  EXPECT_TRUE(driver::WaitUntil([&] {
    return ::IsWindowEnabled(dialog) && chosen(17801, "汎用紙（縁なし）") && chosen(17802, "Ｌ判（４面）");
  })) << driver::Shot::OfWindow(dialog).Save("photo-print-after-change");
  again.WaitIdle();
  EXPECT_TRUE(::IsWindowEnabled(dialog)) << "no second message: " << driver::Shot::OfScreen().Save("photo-print-told-twice");
  EXPECT_FALSE(::IsWindow(told) && ::IsWindowVisible(told));
  ASSERT_TRUE(CancelDialog(dialog));
  EXPECT_EQ(again.Close(frame), 0u);
  ::SetEnvironmentVariableA("EPSON_STANDIN_REFUSE", nullptr);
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
  HWND dialog = OpenDialog(phx, frame, CM_PRINT_SERVICE, "HALVORAﾌﾟﾘﾝﾄｻｰﾋﾞｽ - p01.jpg");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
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
  HWND dialog = OpenDialog(phx, frame, CM_ALBUM_PRINT, "ﾃﾝﾌﾟﾚｰﾄ印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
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
  HWND dialog = OpenDialog(phx, frame, CM_IMAGE_PRINT, "画像印刷 - 写真");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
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

}  // namespace
