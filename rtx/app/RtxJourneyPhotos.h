// The photos RTX's end-to-end tests open: 24-bit BMP files written pixel by pixel.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace rtxjourney {

// A w x h 24-bit BMP whose pixel (x, y) (y counted from the bottom row, as stored) gets the
// blue, green and red of colour(x, y, bgr).
template <class Colour>
void WritePhoto(const std::string& path, int w, int h, Colour colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + (size_t)row * h, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B', file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1, file[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) colour(x, y, &file[54 + (size_t)y * row + x * 3]);
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

// The pixels of a 24-bit BMP file as 0x00RRGGBB, row 0 at the top; empty when the file is
// no such BMP.
inline std::vector<uint32_t> ReadPhoto(const std::string& path, int* w, int* h) {
  const std::vector<unsigned char> file = suitetest::ReadAll(path);
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return {};
  int32_t width, height, offset;
  std::memcpy(&offset, &file[10], 4);
  std::memcpy(&width, &file[18], 4);
  std::memcpy(&height, &file[22], 4);
  if (file[28] != 24 || width <= 0 || height == 0) return {};
  const bool bottomUp = height > 0;
  if (height < 0) height = -height;
  const size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
  if (file.size() < (size_t)offset + row * height) return {};
  std::vector<uint32_t> out((size_t)width * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* r = &file[offset + row * (bottomUp ? height - 1 - y : y)];
    for (int x = 0; x < width; ++x) out[(size_t)y * width + x] = r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
  }
  *w = width;
  *h = height;
  return out;
}

// The first visible dialog of the program that `wanted` takes, or null.
template <class Wanted>
HWND ProgramDialog(const driver::Program& program, Wanted wanted) {
  struct Search {
    DWORD process;
    Wanted* wanted;
    HWND found;
  } search{program.ProcessId(), &wanted, nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process != s->process || !IsWindowVisible(w) || driver::ClassOf(w) != "#32770" || !(*s->wanted)(w))
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The deepest window under the centre of the document window's client area: the view. A
// document window just opened may not show its view yet (on a loaded machine): it is waited
// for (the driver's wait), and the document window itself is the answer only when none came.
inline HWND ViewOf(HWND document) {
  const auto deepest = [document] {
    RECT c{};
    GetClientRect(document, &c);
    POINT at{c.right / 2, c.bottom / 2};
    HWND w = document;
    for (;;) {
      HWND child = RealChildWindowFromPoint(w, at);
      if (!child || child == w) return w;
      MapWindowPoints(w, child, &at, 1);
      w = child;
    }
  };
  HWND view = document;
  driver::WaitUntil([&] { return (view = deepest()) != document; });
  return view;
}

// RTX started on a photo: the first start's question answered with the full menu, the
// photo's window moved to (300, 40) beside the tool window. Null handles when a window did
// not come.
struct OpenPhoto {
  HWND frame = nullptr, box = nullptr, view = nullptr;
};
// The tool palette's button box once it shows: the program shows its palettes anew
// whenever a window is made current, hiding each for a moment.
inline HWND ToolBox(driver::Program& rtx) {
  HWND box = nullptr;
  driver::WaitUntil([&] {
    HWND tools = rtx.FindWindow("RtxToolWin", "ﾂｰﾙ");
    return tools && (box = driver::FindChild(tools, "RtxSideToolBox")) != nullptr;
  });
  return box;
}
// RTX puts its palettes out of use while one of its dialogs is open, a filter's progress
// among them: after a filter's dialog has closed its work goes on for a moment, dropping
// every key and click, and the program's queue says it is idle all the while. Waits until
// every palette that shows takes input again.
inline void WaitForPalettesInUse(driver::Program& rtx) {
  const DWORD program = GetProcessId(rtx.Handle());
  const auto allInUse = [program] {
    bool inUse = true;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == program && IsWindowVisible(w) && driver::ClassOf(w) == "RtxToolWin" && !IsWindowEnabled(w))
        inUse = false;
    }
    return inUse;
  };
  EXPECT_TRUE(driver::WaitUntil(allInUse)) << "the palettes stayed out of use";
  rtx.WaitIdle();
}
// The frame's menu item with the id, read in the menus as a user finds them, once it is as
// `wanted` says; none when it is not so within `ms`. A command chosen in a menu runs after
// the menu loop has ended, which WaitIdle does not wait for: what it makes is waited for.
inline std::optional<driver::MenuItem> MenuItemOnce(HWND frame, UINT id,
                                                    const std::function<bool(const driver::MenuItem&)>& wanted,
                                                    DWORD ms = 5000) {
  std::optional<driver::MenuItem> found;
  driver::WaitUntil([&] {
    const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
    const driver::MenuItem* item = driver::FindMenuItem(menus, id);
    if (item && wanted(*item)) found = *item;
    return found.has_value();
  }, ms);
  return found;
}
// The frame's tool box and front document once they show, the document moved as above.
inline OpenPhoto ShownPhoto(driver::Program& rtx) {
  OpenPhoto open;
  open.frame = rtx.WaitForWindow("ov:QuorTry2PP32Class");
  HWND client = open.frame ? driver::FindChild(open.frame, "MDIClient") : nullptr;
  HWND box = nullptr;
  if (!client || !driver::WaitUntil([&] { return GetWindow(client, GW_CHILD) != nullptr; }) ||
      !(box = ToolBox(rtx)))
    return open;
  rtx.WaitIdle();
  HWND document = GetWindow(client, GW_CHILD);
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  open.box = box;
  open.view = ViewOf(document);
  return open;
}
inline OpenPhoto OpenWithFullMenu(driver::Program& rtx) {
  HWND question = rtx.WaitForWindow("#32770", "Corvinaフォトレタッチ");
  if (!question) return OpenPhoto{};
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  return ShownPhoto(rtx);
}

// The rectangle selection (the tool box's first button) over a block of the view.
inline void SelectBlock(driver::Program& rtx, HWND box, HWND view, POINT from, POINT to) {
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, from, to);
  rtx.WaitIdle();
}

// A drag at the display that is not let go: the left button pressed at `from` in the window
// and the pointer moved half way and on to `to`; the caller looks at what the drag shows and
// ends it with DisplayInput("mouseup 1").
inline void HoldDrag(HWND window, POINT from, POINT to) {
  ClientToScreen(window, &from);
  ClientToScreen(window, &to);
  const auto at = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  driver::DisplayInput("mousemove --sync " + at(from) + " mousedown 1 mousemove --sync " +
                       at(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}) + " mousemove --sync " + at(to));
}

// The tab of a panel's tab control that shows the control: the tabs clicked one by one from
// the left until it appears; null when none does. After each click the tab control must
// have the clicked tab current and the panel's thread must have answered a message, so
// that the page the tab brings has been put up before it is looked for.
inline HWND ShowTabWith(HWND panel, int controlId) {
  HWND tabs = driver::FindChild(panel, "SysTabControl32");
  if (!tabs) return nullptr;
  const std::vector<RECT> rects = driver::TabRects(tabs);
  for (int i = 0; i < (int)rects.size(); ++i) {
    if (HWND control = driver::FindChild(panel, "", controlId)) return control;
    if ((int)SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == i) continue;
    const RECT& r = rects[i];
    driver::ClickInPlace(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return (int)SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == i; }))
        << "tab " << i << " did not come forward";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(tabs, WM_NULL, 0, 0, SMTO_NORMAL, driver::kWait, &ignored);
  }
  return driver::FindChild(panel, "", controlId);
}

// The save dialog: the full path typed into its name field and confirmed; a format's own
// options dialog that may follow is confirmed as it stands. Waits for the file.
inline void SaveInDialog(driver::Program& rtx, HWND dialog, const std::string& typed, const std::string& path);
inline void SaveAs(driver::Program& rtx, HWND frame, const std::string& path) {
  driver::ChooseMenu(frame, "FA");
  HWND dialog = rtx.WaitForWindow("#32770", "名前を付けて保存");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  SaveInDialog(rtx, dialog, path, path);
}
// The save dialog that is up: typed (the full path, or a name in the folder the dialog
// shows) goes into its name field as above; waits for the file at path.
inline void SaveInDialog(driver::Program& rtx, HWND dialog, const std::string& typed, const std::string& path) {
  HWND name = driver::FindChild(dialog, "Edit", 1152);
  if (!name) name = driver::FindChild(driver::FindChild(dialog, "ComboBox", 1148), "Edit");
  ASSERT_NE(nullptr, name) << driver::DescribeWindows(dialog);
  // The name field is clicked into; once it has the keyboard, its text is selected whole
  // (Ctrl+A held only through SendInput can reach the field without its Ctrl when the
  // display's key state takes over) and the path typed over it; it goes in again when the
  // field does not come to show it whole.
  driver::Click(name, POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(dialog) == name; })) << driver::DescribeWindows(dialog);
  rtx.WaitIdle();
  for (int tries = 0; tries < 3; ++tries) {
    SendMessageA(name, EM_SETSEL, 0, -1);
    driver::Type(name, typed);
    if (driver::WaitUntil([&] { return driver::Text(name) == typed; }, 5000)) break;
  }
  ASSERT_EQ(typed, driver::Text(name));
  driver::Key(name, VK_RETURN);
  // Each other box on the way (a format's options) is confirmed; its text is kept for the
  // failure message, as an error box would be confirmed too.
  std::string boxes;
  HWND seen = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    if (HWND options = rtx.FindWindow("#32770"))
      if (options != dialog && IsWindow(options)) {
        if (options != seen) boxes += driver::DescribeWindows(seen = options);
        driver::Key(options, VK_RETURN);
      }
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && !rtx.FindWindow("#32770");
  })) << path << "\nboxes confirmed on the way:\n" << boxes << "now:\n"
      << driver::DescribeWindows(rtx.FindWindow("#32770"))
      << driver::Shot::OfScreen().Save("rtx-save-as-not-done");
  rtx.WaitIdle();
}

// A question of the program answered with a key, pressed again while the question stays:
// it may come up before it takes the keyboard. Whether the question went.
inline bool Answer(driver::Program& rtx, HWND ask, WORD key) {
  rtx.WaitIdle();
  for (int tries = 0; tries < 3 && IsWindow(ask); ++tries) {
    driver::Key(ask, key);
    driver::WaitUntil([&] { return !IsWindow(ask); }, 5000);
  }
  return !IsWindow(ask);
}

// The caption of the front document window in the frame's MDI client; a changed picture's
// ends in " *".
inline std::string DocumentCaption(HWND frame) {
  HWND client = driver::FindChild(frame, "MDIClient");
  HWND child = client ? GetWindow(client, GW_CHILD) : nullptr;
  return child ? driver::Text(child) : std::string();
}

// After a save of the front document was asked for: waits until the program has written
// the file, told by the caption losing its changed mark with no message of the program up,
// so that the test opens the file only then (a reader that holds it open while the program
// writes makes the program's write fail). Whether the save ended so.
inline bool WaitWritten(driver::Program& rtx, HWND frame, DWORD ms = 60000) {
  const bool written = driver::WaitUntil([&] {
    const std::string caption = DocumentCaption(frame);
    const bool changed = caption.size() >= 2 && caption.compare(caption.size() - 2, 2, " *") == 0;
    return !changed && !rtx.FindWindow("#32770");
  }, ms);
  rtx.WaitIdle();
  return written;
}

// A field clicked into, its text selected whole and the text typed over it; whether the
// field came to show the text.
inline bool TypeOver(HWND field, const std::string& text) {
  driver::Click(field, POINT{5, 5});
  SendMessageA(field, EM_SETSEL, 0, -1);
  driver::Type(field, text);
  return driver::WaitUntil([&] { return driver::Text(field) == text; });
}

// イメージ > 画像の拡大縮小 with the new size in dots typed and OK: the dialog shot under the
// name, then whether it closed. check, when given, looks at the open dialog first.
template <class Check>
bool ScaleImageThroughDialog(driver::Program& rtx, HWND frame, const char* width, const char* height,
                             const std::string& shot, Check check) {
  driver::ChooseMenu(frame, "IS");
  HWND size = rtx.WaitForWindow("#32770", "画像の拡大縮小");
  if (!size) return false;
  rtx.WaitIdle();
  check(size);
  if (!TypeOver(GetDlgItem(size, 5202), width) || !TypeOver(GetDlgItem(size, 5203), height)) return false;
  rtx.WaitIdle();
  driver::Shot::OfWindow(size).Save(shot);
  driver::ClickButton(size, IDOK);
  const bool closed = driver::WaitUntil([&] { return !IsWindow(size); });
  rtx.WaitIdle();
  return closed;
}

// The program closed as its close box closes it, each question to save a changed picture
// answered No; its exit code, or STILL_ACTIVE when it did not end.
inline DWORD CloseWithoutSaving(driver::Program& rtx, HWND frame, const char* title = "Corvinaフォトレタッチ") {
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (;;) {
    HWND ask = nullptr;
    driver::WaitUntil([&] { return (ask = rtx.FindWindow("#32770", title)) != nullptr || !rtx.Running(); });
    if (!ask) break;
    driver::Key(ask, 'N');
    driver::WaitUntil([&] { return !IsWindow(ask); });
  }
  return rtx.WaitForExit();
}

// File > 新規作成: the width and height typed, the dialog's other buttons given clicked (the
// colour kind, the background), OK; the new document window once it is the front one, or
// null when none came.
inline HWND NewPictureWindow(driver::Program& rtx, HWND frame, const char* width, const char* height,
                             std::initializer_list<int> buttons = {}) {
  HWND client = driver::FindChild(frame, "MDIClient");
  HWND before = client ? GetWindow(client, GW_CHILD) : nullptr;
  driver::ChooseMenu(frame, "FN");
  HWND fresh = rtx.WaitForWindow("#32770", "新規作成");
  EXPECT_NE(nullptr, fresh) << driver::DescribeWindows(frame);
  if (!fresh || !TypeOver(GetDlgItem(fresh, 5202), width) || !TypeOver(GetDlgItem(fresh, 5203), height)) return nullptr;
  for (int id : buttons) driver::ClickButton(fresh, id);
  rtx.WaitIdle();
  driver::ClickButton(fresh, IDOK);
  HWND made = nullptr;
  const bool came = driver::WaitUntil([&] {
    made = GetWindow(client, GW_CHILD);
    return !IsWindow(fresh) && made && made != before;
  });
  EXPECT_TRUE(came) << driver::DescribeWindows(frame);
  if (!came) return nullptr;
  rtx.WaitIdle();
  return made;
}

// How much two shots of the same window differ: the pixels of the area that are not equal.
inline int DifferentPixels(const driver::Shot& a, const driver::Shot& b, RECT area) {
  int n = 0;
  for (int y = area.top; y < area.bottom && y < a.Height() && y < b.Height(); ++y)
    for (int x = area.left; x < area.right && x < a.Width() && x < b.Width(); ++x)
      n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// ---- The clipboard as another program sees it.

// The bytes of the clipboard's block in a format (a registered one by its name); empty
// when it has none. Asking makes a program that announced the format render it.
inline std::vector<unsigned char> ClipboardBytes(UINT format) {
  std::vector<unsigned char> bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE h = GetClipboardData(format))
    if (const auto* p = static_cast<const unsigned char*>(GlobalLock(h))) {
      bytes.assign(p, p + GlobalSize(h));
      GlobalUnlock(h);
    }
  CloseClipboard();
  return bytes;
}
inline std::vector<unsigned char> ClipboardBytes(const char* formatName) {
  return ClipboardBytes(RegisterClipboardFormatA(formatName));
}

// The pixels of the clipboard's CF_DIB as 0x00RRGGBB, row 0 at the top, when it is an
// uncompressed 24-bit DIB; empty otherwise.
inline std::vector<uint32_t> ClipboardDib(int* w, int* h) {
  const std::vector<unsigned char> dib = ClipboardBytes(CF_DIB);
  BITMAPINFOHEADER head{};
  if (dib.size() < sizeof head) return {};
  std::memcpy(&head, dib.data(), sizeof head);
  if (head.biBitCount != 24 || head.biCompression != BI_RGB || head.biWidth <= 0 || head.biHeight == 0) return {};
  const int width = head.biWidth, height = head.biHeight < 0 ? -head.biHeight : head.biHeight;
  const size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
  if (dib.size() < head.biSize + row * height) return {};
  std::vector<uint32_t> out((size_t)width * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* r = &dib[head.biSize + row * (head.biHeight > 0 ? height - 1 - y : y)];
    for (int x = 0; x < width; ++x) out[(size_t)y * width + x] = r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
  }
  *w = width;
  *h = height;
  return out;
}

// Puts a w x h 24-bit DIB of one colour (0x00RRGGBB) on the clipboard as this program's,
// rendered at once; false when the clipboard could not be had.
inline bool PutDibOnClipboard(int w, int h, uint32_t colour) {
  const size_t row = ((size_t)w * 3 + 3) & ~(size_t)3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + row * h);
  if (!block) return false;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  BITMAPINFOHEADER head{};
  head.biSize = sizeof head;
  head.biWidth = w;
  head.biHeight = h;
  head.biPlanes = 1;
  head.biBitCount = 24;
  std::memcpy(p, &head, sizeof head);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* px = p + sizeof head + row * y + 3 * x;
      px[0] = colour & 0xFF, px[1] = (colour >> 8) & 0xFF, px[2] = (colour >> 16) & 0xFF;
    }
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_DIB, block) != nullptr;
  if (!put) GlobalFree(block);
  CloseClipboard();
  return put;
}

// The journeys' usual photo: blue x * 4, green y * 5, red 200.
inline void WritePhoto(const std::string& path, int w, int h) {
  WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(x * 4), p[1] = (unsigned char)(y * 5), p[2] = 200;
  });
}

// Whether the palette's caption rows show on the screen as in the shot taken of it before:
// not covered by the frame or a picture's window (under Wine the screen can keep the frame
// over a palette the window order has above it).
inline bool CaptionShowsAsIn(HWND palette, const driver::Shot& shown) {
  const driver::Shot now = driver::Shot::OfWindow(palette);
  if (now.Width() != shown.Width() || now.Height() < 16) return false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < now.Width(); ++x)
      if (now.Pixel(x, y) != shown.Pixel(x, y)) return false;
  return true;
}

}  // namespace rtxjourney
