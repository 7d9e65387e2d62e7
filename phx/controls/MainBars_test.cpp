// The gadgets and the two main bars: the frame drawing, the gadget sequences the layout
// record builds, the command bar's spacing, tips, the flat buttons driven by mouse
// messages, the drop-down button's parts and pictures, and the screen designs.
#include "phx/controls/MainBars.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "phx/controls/BarCommands.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/BarGadgets.h"
#include "phx/controls/BarsTestFixture.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/PhxDesign.h"
#include "phx/core/settings/PhxPreferences.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TSystem.h"

namespace {

using barstest::BarsFixture;

// The frame drawing in a memory DC: colour A top and left, colour B bottom and right, the
// last row and column untouched.
TEST(BarDrawing, ButtonFrame) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 10, 10);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  const COLORREF none = RGB(1, 1, 1), a = RGB(255, 0, 0), b = RGB(0, 0, 255);
  RECT all{0, 0, 10, 10};
  HBRUSH fill = ::CreateSolidBrush(none);
  ::FillRect(dc, &all, fill);
  ::DeleteObject(fill);
  DrawButtonFrame(dc, all, a, b, false);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      COLORREF want = none;
      if ((y == 0 && x <= 7) || (x == 0 && y >= 1 && y <= 7)) want = a;
      if ((y == 8 && x <= 8) || (x == 8 && y <= 8)) want = b;
      EXPECT_EQ(want, ::GetPixel(dc, x, y)) << x << "," << y;
    }
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}

// The chamfered frame: colour A from the bottom-left corner up and along the top, colour B
// from the top-right corner down and along the bottom, each corner cut by a diagonal of
// two or three pixels and left untouched. The button frame with the chamfer flag draws it.
TEST(BarDrawing, ChamferedFrame) {
  barstest::MemoryCanvas canvas(10, 10);
  HDC dc = canvas.dc;
  const COLORREF none = RGB(1, 1, 1), a = RGB(255, 0, 0), b = RGB(0, 0, 255);
  const std::vector<POINT> inA = {{2, 8}, {1, 7}, {0, 6}, {0, 5}, {0, 4}, {0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, 0}, {5, 0}};
  const std::vector<POINT> inB = {{7, 1}, {8, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {8, 7}, {7, 8}, {6, 9}, {5, 9}, {4, 9}};
  auto in = [](const std::vector<POINT>& set, int x, int y) {
    for (const POINT& p : set)
      if (p.x == x && p.y == y) return true;
    return false;
  };
  for (bool throughButtonFrame : {false, true}) {
    RECT all{0, 0, 10, 10};
    HBRUSH fill = ::CreateSolidBrush(none);
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    ::MoveToEx(dc, 5, 5, nullptr);
    if (throughButtonFrame) DrawButtonFrame(dc, all, a, b, true);
    else DrawChamferedFrame(dc, all, a, b);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const COLORREF want = in(inA, x, y) ? a : in(inB, x, y) ? b : none;
        EXPECT_EQ(want, ::GetPixel(dc, x, y)) << x << "," << y << " " << throughButtonFrame;
      }
    POINT at{};
    ::GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(5, at.x) << "the pen position comes back";
    EXPECT_EQ(5, at.y);
  }
}

// A 4 x 4 picture drawn disabled at (2, 2): a black column pair, one white pixel and the
// rest the mask colour. The embossed look shades the dark pixels and lights them one pixel
// lower right, the white pixel counting as light; the mask-only look shades every pixel the
// mask covers, the white one too, and lights nothing.
TEST(BarDrawing, DisabledPictureEmbossedOrMaskOnly) {
  barstest::MemoryCanvas canvas(8, 8);
  HDC dc = canvas.dc;
  TImageList pictures(TSize(4, 4), ILC_COLOR24 | ILC_MASK, 1, 1);
  auto dark = [](int x, int) { return x < 2; };
  auto white = [](int x, int y) { return x == 2 && y == 0; };
  {
    barstest::MemoryCanvas picture(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ::SetPixel(picture.dc, x, y, dark(x, y) ? RGB(0, 0, 0) : white(x, y) ? RGB(255, 255, 255) : kBarMaskColour);
    ScopedGdiObject<HBITMAP> copy((HBITMAP)::CopyImage(picture.bitmap, IMAGE_BITMAP, 0, 0, 0));
    ASSERT_GE(pictures.Add(copy.Get(), TColor(kBarMaskColour)), 0);
  }
  const COLORREF none = RGB(1, 2, 3), shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  for (bool maskOnly : {false, true}) {
    RECT all{0, 0, 8, 8};
    HBRUSH fill = ::CreateSolidBrush(none);
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    DrawDisabledPicture(dc, 2, 2, pictures, 0, maskOnly);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int px = x - 2, py = y - 2;
        const bool inside = px >= 0 && px < 4 && py >= 0 && py < 4;
        const bool lit = px >= 1 && px < 4 && py >= 1 && py < 4 && dark(px - 1, py - 1);
        COLORREF want = none;
        if (maskOnly) {
          if (inside && (dark(px, py) || white(px, py))) want = shadow;
        } else {
          if (lit) want = light;
          if (inside && dark(px, py)) want = shadow;
        }
        EXPECT_EQ(want, ::GetPixel(dc, x, y)) << x << "," << y << " mask only " << maskOnly;
      }
  }
}

// A label whose off-screen bitmap cannot be made (a gadget far larger than any bitmap) is
// still written onto the face colour, straight into the bar's device.
TEST(BarDrawing, ALabelIsWrittenWhenTheOffScreenBitmapFails) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 60, 20);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  const COLORREF ink = RGB(200, 0, 0);
  ::SetTextColor(dc, ink);
  PhxTextGadget label("表示");
  label.SetBounds(TRect(0, 0, 1 << 20, 1 << 20));
  TDC target(dc);
  EXPECT_FALSE(PaintOffScreen(dc, 1 << 20, 1 << 20, [](HDC, int, int) {})) << "no bitmap of that size";
  label.Paint(target);
  int written = 0, face = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      written += c == ink;
      face += c == CurrentBarLook().face;
    }
  EXPECT_GT(written, 10) << "the label's text";
  EXPECT_GT(face, 600) << "on the face colour";
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}

class Bars : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    ResetBarLayout();
    SetMessageBoxFunction(CountBox);
    boxes() = 0;
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder = exe;
    folder.resize(folder.rfind('\\') + 1);
    PhxDesign::SetFolder((folder + "barsdesign\\").c_str());
  }
  void TearDown() override {
    SetCurrentDesign(nullptr);
    delete design;
    PhxDesign::SetFolder(nullptr);
    SetMessageBoxFunction(nullptr);
    BarsFixture::TearDown();
  }
  static int& boxes() {
    static int n = 0;
    return n;
  }
  static int CountBox(HWND, const char*, const char*, UINT) {
    ++boxes();
    return IDOK;
  }
  void UseDesign(int n) {
    design = new PhxDesign;
    ASSERT_TRUE(design->Select(n));
    ASSERT_EQ(n, design->Number()) << design->ModulePath(n);
    SetCurrentDesign(design);
  }
  template <typename Bar>
  Bar* Show(Bar* bar) {
    bar->Create();
    bar->LayoutSession();
    ::ShowWindow(bar->GetHandle(), SW_SHOWNA);
    return bar;
  }
  std::vector<TGadget*> Gadgets(TGadgetWindow* bar) {
    std::vector<TGadget*> all;
    for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) all.push_back(g);
    return all;
  }
  // WM_COMMAND messages waiting for the window, removed.
  std::vector<WPARAM> Commands(HWND window) {
    std::vector<WPARAM> ids;
    MSG m;
    while (::PeekMessageA(&m, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(m.wParam);
    return ids;
  }
  LPARAM At(TGadget* g, int dx, int dy) {
    return MAKELPARAM(g->GetBounds().left + dx, g->GetBounds().top + dy);
  }
  PhxDesign* design = nullptr;
};

template <typename T>
bool Is(TGadget* g) {
  return dynamic_cast<T*>(g) != nullptr;
}

TEST_F(Bars, DefaultToolBarSequence) {
  PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
  const std::vector<TGadget*> g = Gadgets(bar);
  // 'T' label, 'B' button, '|' separator, 'S' sort button.
  const char* shape = "TBBB|TB|TB|TS|TBBB|TB";
  const int ids[] = {0, 10321, 10322, 10323, 0, 0, 10038, 0, 0, 10431, 0, 0, 10134, 0, 0, 10096, 10097, 10620, 0, 0, 10022};
  ASSERT_EQ(std::strlen(shape), g.size());
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    switch (shape[i]) {
      case 'T': EXPECT_TRUE(Is<PhxTextGadget>(g[i])); break;
      case '|': EXPECT_TRUE(Is<PhxFlatSeparatorGadget>(g[i])); break;
      case 'S': EXPECT_TRUE(Is<PhxDropDownButtonGadget>(g[i])); break;
      default: EXPECT_EQ(typeid(PhxFlatButtonGadget), typeid(*g[i])); break;
    }
    if (shape[i] == 'B' || shape[i] == 'S') {
      EXPECT_EQ(ids[i], g[i]->GetId());
    }
  }
  EXPECT_STREQ("表示", static_cast<PhxTextGadget*>(g[0])->GetText());
  EXPECT_STREQ("更新", static_cast<PhxTextGadget*>(g[19])->GetText());
  ASSERT_EQ(g[12], bar->SortButton());
  EXPECT_EQ(10121, bar->SortButton()->PictureKey());
  // Buttons start disabled until their first enabling.
  EXPECT_FALSE(g[1]->GetEnabled());

  // Tips come from the table; a label's id goes to the class library.
  NMTTDISPINFOA tip{};
  tip.hdr.code = TTN_NEEDTEXTA;
  tip.hdr.idFrom = 10431;
  bar->EvNeedText(tip.hdr);
  ASSERT_NE(nullptr, tip.lpszText);
  EXPECT_STREQ("左右に分割", tip.lpszText);
}

TEST_F(Bars, LayoutRecordShapesTheBars) {
  BarLayoutRecord& r = GetBarLayout();
  r.toolCount = 0;
  PhxToolBar* empty = Show(new PhxToolBar(frame, 103));
  EXPECT_EQ(0u, empty->GadgetCount());
  EXPECT_EQ(nullptr, empty->SortButton());
  // The sort entry twice: two sort buttons, the bar keeps the last.
  r.toolCount = 3;
  r.tool[0] = 9;
  r.tool[1] = 255;
  r.tool[2] = 9;
  PhxToolBar* twice = Show(new PhxToolBar(frame, 105));
  const std::vector<TGadget*> g = Gadgets(twice);
  ASSERT_EQ(3u, g.size());
  EXPECT_EQ(g[2], twice->SortButton());
}

TEST_F(Bars, DefaultCommandBarAndItsSpacing) {
  PhxCommandBar* bar = Show(new PhxCommandBar(frame));
  const std::vector<TGadget*> g = Gadgets(bar);
  const int ids[] = {2011, -2, 10442, 10443, -3, 10007, 10004, 10005, 10006, 24337, -4, 10054, -6, 14010};
  ASSERT_EQ(14u, g.size());
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ids[i], g[i]->GetId());
    if (ids[i] < 0) {
      EXPECT_TRUE(Is<PhxBitmapGadget>(g[i]));
    } else if (ids[i] == 2011) {
      EXPECT_TRUE(Is<PhxChangeButtonGadget>(g[i]));
    } else {
      EXPECT_TRUE(Is<PhxChangeDisableButtonGadget>(g[i]));
    }
  }
  // 6 pixels above each section, 2 between a section and the button under it, none else.
  for (size_t i = 1; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    const int gap = g[i]->GetBounds().top - g[i - 1]->GetBounds().bottom;
    const int want = ids[i] < 0 ? 6 : (ids[i - 1] < 0 ? 2 : 0);
    EXPECT_EQ(want, gap);
  }
  // Two sections in a row: 6 above both, 2 only under the second.
  BarLayoutRecord& r = GetBarLayout();
  r.commandCount = 4;
  const uint8_t entries[] = {2, 1, 4, 5};
  std::memcpy(r.command, entries, sizeof entries);
  PhxCommandBar* pair = Show(new PhxCommandBar(frame));
  const std::vector<TGadget*> p = Gadgets(pair);
  ASSERT_EQ(4u, p.size());
  EXPECT_EQ(6, p[1]->GetBounds().top - p[0]->GetBounds().bottom);
  EXPECT_EQ(6, p[2]->GetBounds().top - p[1]->GetBounds().bottom);
  EXPECT_EQ(2, p[3]->GetBounds().top - p[2]->GetBounds().bottom);

  NMTTDISPINFOA tip{};
  tip.hdr.code = TTN_NEEDTEXTA;
  tip.hdr.idFrom = 14010;
  bar->EvNeedText(tip.hdr);
  ASSERT_NE(nullptr, tip.lpszText);
  EXPECT_STREQ("グループ・分類をCD-Rに保存", tip.lpszText);
}

// The bars' margins over the control bar's defaults, and their etched lines painted into a
// memory bitmap: with the 3-D look the flat bar of kind 0 and the command bar make room for
// the lines and the tool bar and command bar draw them; without it neither.
void CheckEtchedEdges(TFrameWindow* frame, bool etched) {
  GetGeneralSettingsA().treePosition = kTreeLeft;
  TControlBar plain(frame, TGadgetWindow::Vertical, new TGadgetWindowFont(10));
  const TGadget::TMargins base = plain.Margins;
  const int d = etched ? 1 : 0;
  PhxFlatToolBar flat(frame, 0, false);
  EXPECT_EQ(base.Top + 2 * d, flat.Margins.Top);
  EXPECT_EQ(base.Bottom + 2 * d, flat.Margins.Bottom);
  PhxFlatToolBar column(frame, 2, false);
  EXPECT_EQ(base.Left - 2 * d, column.Margins.Left);
  EXPECT_EQ(base.Right - 2 * d, column.Margins.Right);
  PhxFlatToolBar framed(frame, 1, true);  // the frame's room stands with either look
  EXPECT_EQ(base.Top + 2, framed.Margins.Top);
  EXPECT_EQ(base.Left + 2, framed.Margins.Left);

  BarLayoutRecord& r = GetBarLayout();
  r.toolCount = 0;
  r.commandCount = 0;
  auto* tools = new PhxToolBar(frame, 103);
  auto* commands = new PhxCommandBar(frame);
  EXPECT_EQ(base.Top + 2 * d, commands->Margins.Top);
  EXPECT_EQ(base.Left - 2 * d, commands->Margins.Left);
  EXPECT_EQ(base.Right - 3 * d, commands->Margins.Right);
  EXPECT_EQ(base.Top + 2 * d - 1, tools->Margins.Top);  // the flat bar's, then its own
  EXPECT_EQ(base.Bottom + 2 * d - 4, tools->Margins.Bottom);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                 light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  ASSERT_NE(face, shadow);
  ASSERT_NE(face, light);
  for (TGadgetWindow* bar : std::initializer_list<TGadgetWindow*>{tools, commands}) {
    bar->Create();
    ::MoveWindow(bar->GetHandle(), 0, 0, 60, 40, FALSE);
    HDC screen = ::GetDC(nullptr);
    TMemoryDC dc(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 60, 40);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    TRect all(0, 0, 60, 40);
    bar->Paint(dc, true, all);
    if (bar == tools) {
      SCOPED_TRACE("tool bar");
      EXPECT_EQ(etched ? shadow : face, ::GetPixel(dc, 30, 0));
      EXPECT_EQ(etched ? light : face, ::GetPixel(dc, 30, 1));
      EXPECT_EQ(etched ? shadow : face, ::GetPixel(dc, 0, 20));
      EXPECT_EQ(etched ? RGB(0, 0, 0) : face, ::GetPixel(dc, 1, 20));
    } else {
      SCOPED_TRACE("command bar");
      EXPECT_EQ(etched ? shadow : face, ::GetPixel(dc, 30, 1));
      EXPECT_EQ(etched ? light : face, ::GetPixel(dc, 30, 2));
      EXPECT_EQ(etched ? shadow : face, ::GetPixel(dc, 30, 37));
      EXPECT_EQ(etched ? light : face, ::GetPixel(dc, 30, 38));
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
  }
}

TEST_F(Bars, EtchedEdgesAndTheirRoomWithThe3dLook) {
  ASSERT_TRUE(TSystem::Has3dUI());
  CheckEtchedEdges(frame, true);
}

// Run by the test below in a copy of this program that the system tells it is older than
// the 3-D look.
TEST_F(Bars, DISABLED_NoEtchedEdgesWithoutThe3dLook) {
  ASSERT_FALSE(TSystem::Has3dUI());
  CheckEtchedEdges(frame, false);
}

// A copy of this test program started as on a system without the 3-D look (Wine told to be
// Windows NT 3.51 for it): its bars have no etched lines and no room for them.
TEST(OldLookBars, NoEtchedEdgesWithoutThe3dLook) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string copy = exe;
  copy.resize(copy.rfind('\\') + 1);
  // A name of its own, so that runs side by side in this folder keep apart.
  const std::string name = "phxbars_oldlook_" + std::to_string(::GetCurrentProcessId()) + ".exe";
  copy += name;
  ASSERT_TRUE(::CopyFileA(exe, copy.c_str(), FALSE));
  const std::string keyPath = "Software\\Wine\\AppDefaults\\" + name;
  const char* key = keyPath.c_str();
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr));
  ::RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("nt351"), 6);
  ::RegCloseKey(h);
  std::string command = "\"" + copy +
                        "\" --gtest_also_run_disabled_tests --gtest_filter=Bars.DISABLED_NoEtchedEdgesWithoutThe3dLook";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessA(copy.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
  ::DeleteFileA(copy.c_str());
  EXPECT_EQ(0u, code) << "the bars of the copy without the 3-D look";
}

// Press, drag out and back, release over the button: one command. Release outside: none.
TEST_F(Bars, FlatButtonPostsOnlyWhenReleasedOverItself) {
  PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
  auto* button = static_cast<PhxFlatButtonGadget*>(Gadgets(bar)[1]);
  button->SetEnabled(true);
  HWND w = bar->GetHandle();
  Commands(w);
  ::SendMessageA(w, WM_MOUSEMOVE, 0, At(button, 3, 3));
  EXPECT_TRUE(button->IsHot());
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(button, 3, 3));
  EXPECT_TRUE(button->IsPressed());
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(button, 300, 3));
  EXPECT_FALSE(button->IsPressed());
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(button, 4, 4));
  EXPECT_TRUE(button->IsPressed());
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(button, 4, 4));
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(std::vector<WPARAM>{10321}, Commands(w));

  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(button, 3, 3));
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(button, 300, 3));
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(button, 300, 3));
  EXPECT_TRUE(Commands(w).empty());

  // A disabled button takes no press.
  button->SetEnabled(false);
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(button, 3, 3));
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(button, 3, 3));
  EXPECT_TRUE(Commands(w).empty());
}

// The checked look: a checkerboard, the sunken frame and the picture one pixel down and
// right; disabled: the plain background.
TEST_F(Bars, CheckedAndDisabledLooks) {
  PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
  auto* button = static_cast<PhxFlatButtonGadget*>(Gadgets(bar)[1]);
  const TRect b = button->GetBounds();
  auto paint = [&](std::vector<COLORREF>& pixels) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, b.Width(), b.Height());
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    TDC tdc(dc);
    button->Paint(tdc);
    pixels.clear();
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  };
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  std::vector<COLORREF> normal, checked, disabled;
  button->SetEnabled(true);
  paint(normal);
  button->SetState(1);
  paint(checked);
  button->SetEnabled(false);
  paint(disabled);
  const int w = b.Width();
  EXPECT_EQ(face, normal[1 * w + 1]);  // no frame while not hot
  EXPECT_EQ(shadow, checked[0]);       // sunken: shadow at the top left
  EXPECT_EQ(light, checked[(b.Height() - 2) * w + 3]);
  // Checkerboard inside: neighbouring pixels alternate between face and highlight.
  EXPECT_NE(checked[2 * w + 2], checked[2 * w + 3]);
  // The picture sits one pixel lower and further right.
  int shiftedSame = 0, total = 0;
  for (int y = 4; y < b.Height() - 4; ++y)
    for (int x = 4; x < w - 4; ++x, ++total)
      if (normal[y * w + x] == checked[(y + 1) * w + x + 1]) ++shiftedSame;
  EXPECT_GT(shiftedSame, total * 3 / 4);
  EXPECT_EQ(shadow, disabled[0]);  // still sunken when disabled
  EXPECT_EQ(face, disabled[2 * w + 2]);
  EXPECT_EQ(face, disabled[2 * w + 3]);  // plain background
}

// A press exactly at the main picture's width is the arrow part's.
TEST_F(Bars, DropDownParts) {
  PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
  PhxDropDownButtonGadget* sort = bar->SortButton();
  ASSERT_NE(nullptr, sort);
  sort->SetEnabled(true);
  HWND w = bar->GetHandle();
  Commands(w);
  const int mainWidth = PictureSize(sort->Picture()).cx;
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(sort, mainWidth, 5));
  EXPECT_TRUE(sort->ArrowPressed());
  EXPECT_FALSE(sort->MainPressed());
  ::SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, At(sort, 2, 5));  // the other part: no change
  EXPECT_TRUE(sort->ArrowPressed());
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(sort, 2, 5));
  EXPECT_EQ(std::vector<WPARAM>{10133}, Commands(w));
  ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, At(sort, mainWidth - 1, 5));
  EXPECT_TRUE(sort->MainPressed());
  ::SendMessageA(w, WM_LBUTTONUP, 0, At(sort, mainWidth - 1, 5));
  EXPECT_EQ(std::vector<WPARAM>{10134}, Commands(w));

  HIMAGELIST shown = sort->Picture();
  sort->SetPicture(10127);  // no picture for this order: nothing changes
  EXPECT_EQ(shown, sort->Picture());
  EXPECT_EQ(10121, sort->PictureKey());
  sort->SetPicture(10122);
  EXPECT_NE(shown, sort->Picture());
  EXPECT_EQ(10122, sort->PictureKey());
}

// A design library without the next sort picture keeps the button's picture and key.
TEST_F(Bars, SortPictureMissingFromTheDesignKeepsTheOldOne) {
  UseDesign(7);
  PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
  PhxDropDownButtonGadget* sort = bar->SortButton();
  ASSERT_NE(nullptr, sort);
  EXPECT_TRUE(sort->GetOptions() & PhxFlatButtonGadget::kForeignPicture);
  HIMAGELIST shown = sort->Picture();
  ASSERT_NE(nullptr, shown);
  sort->SetPicture(10122);  // 112 is not in the design
  EXPECT_EQ(shown, sort->Picture());
  EXPECT_EQ(2, ImageList_GetImageCount(sort->Picture()) + 1);  // still a live list
  EXPECT_EQ(10121, sort->PictureKey());
  sort->SetPicture(10124);  // 113 is
  EXPECT_EQ(10124, sort->PictureKey());
}

// A design that claims tool-bar pictures it lacks loses the tool bar only.
TEST_F(Bars, MissingPictureLosesOnlyThatBar) {
  UseDesign(8);
  EXPECT_EQ(nullptr, MakeMainToolBar(frame, nullptr));
  EXPECT_EQ(1, boxes());  // reported once
  TWindow* command = MakeMainCommandBar(frame, nullptr);
  ASSERT_NE(nullptr, command);
  EXPECT_EQ(1, boxes());
}

// The background rule: the face colour without a design, the design's colour without a
// picture, its picture tiled in line with the main window otherwise.
TEST_F(Bars, BackgroundRule) {
  auto pixel = [](POINT offset, int x, int y) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 40, 40);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    PaintBarBackground(dc, RECT{0, 0, 40, 40}, offset);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return c;
  };
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), pixel(POINT{0, 0}, 5, 5));
  UseDesign(8);
  EXPECT_EQ(RGB(30, 160, 90), pixel(POINT{0, 0}, 5, 5));
  SetCurrentDesign(nullptr);
  delete design;
  UseDesign(7);
  const COLORREF a = RGB(0xF0, 0xA0, 0x00), b = RGB(0x20, 0x40, 0x80);
  EXPECT_EQ(a, pixel(POINT{0, 0}, 3, 3));
  EXPECT_EQ(b, pixel(POINT{0, 0}, 11, 3));
  // Neighbours meet without a seam: a bar 5 pixels further right continues the pattern.
  for (int x = 0; x < 30; ++x) EXPECT_EQ(pixel(POINT{0, 0}, x + 5, 7), pixel(POINT{5, 0}, x, 7)) << x;
}

// A disabled button draws its picture embossed when the picture is the program's own, and as
// the shadow of its mask when it comes from the screen design's library.
TEST_F(Bars, DesignPictureDisabledIsDrawnFromItsMask) {
  for (bool fromDesign : {false, true}) {
    if (fromDesign) UseDesign(7);
    PhxToolBar* bar = Show(new PhxToolBar(frame, 103));
    PhxFlatButtonGadget* button = nullptr;
    for (TGadget* g : Gadgets(bar))
      if (typeid(*g) == typeid(PhxFlatButtonGadget)) {
        button = static_cast<PhxFlatButtonGadget*>(g);
        break;
      }
    ASSERT_NE(nullptr, button) << fromDesign;
    EXPECT_EQ(fromDesign, (button->GetOptions() & PhxFlatButtonGadget::kForeignPicture) != 0);
    button->SetEnabled(false);
    const int w = button->GetBounds().Width(), h = button->GetBounds().Height();
    const SIZE s = PictureSize(button->Picture());
    auto reference = [&](bool maskOnly) {
      barstest::MemoryCanvas c(w, h);
      PaintBarBackground(c.dc, RECT{0, 0, w, h}, GadgetTileOffset(*button));
      DrawDisabledPicture(c.dc, (w - s.cx) / 2, (h - s.cy) / 2, button->Picture(), 0, maskOnly);
      std::vector<COLORREF> pixels;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(c.At(x, y));
      return pixels;
    };
    barstest::MemoryCanvas painted(w, h);
    TDC tdc(painted.dc);
    button->Paint(tdc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(painted.At(x, y));
    const std::vector<COLORREF> embossed = reference(false), fromMask = reference(true);
    ASSERT_NE(embossed, fromMask) << "the two looks differ for this picture";
    EXPECT_TRUE(pixels == (fromDesign ? fromMask : embossed)) << fromDesign;
    bar->Destroy();
    delete bar;
  }
}

// The command bar's own disabled pictures; its help button changes the cursor, never the
// frame, and leaves the system arrow behind.
TEST_F(Bars, CommandBarButtons) {
  PhxCommandBar* bar = Show(new PhxCommandBar(frame));
  const std::vector<TGadget*> g = Gadgets(bar);
  auto* print = static_cast<PhxChangeDisableButtonGadget*>(g[5]);
  auto paint = [&] {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 60, 60);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    TDC tdc(dc);
    print->Paint(tdc);
    const COLORREF centre = ::GetPixel(dc, print->GetBounds().Width() / 2, print->GetBounds().Height() / 2);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return centre;
  };
  print->SetEnabled(false);
  const COLORREF disabledCentre = paint();
  EXPECT_TRUE(print->ShowsDisabledPicture());
  print->SetEnabled(true);
  const COLORREF enabledCentre = paint();
  EXPECT_FALSE(print->ShowsDisabledPicture());
  // The disabled twin is drawn as it is, not embossed from the normal picture: the centre
  // shows the twin's own centre pixel (bitmap 213 + 30, picture "画像印刷").
  HBITMAP twin = (HBITMAP)::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(213 + 30), IMAGE_BITMAP, 0, 0,
                                       LR_CREATEDIBSECTION);
  ASSERT_NE(nullptr, twin);
  HDC twinDc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ twinOld = ::SelectObject(twinDc, twin);
  EXPECT_EQ(::GetPixel(twinDc, 24, 24), disabledCentre);
  ::SelectObject(twinDc, twinOld);
  ::DeleteDC(twinDc);
  ::DeleteObject(twin);
  EXPECT_NE(enabledCentre, disabledCentre);

  auto* help = static_cast<PhxChangeButtonGadget*>(g[0]);
  help->SetEnabled(true);
  ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
  ::SendMessageA(bar->GetHandle(), WM_MOUSEMOVE, 0, At(help, 3, 3));
  EXPECT_TRUE(help->IsHover());
  EXPECT_FALSE(help->IsHot());
  EXPECT_EQ(::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4)), ::GetCursor());
  ::SendMessageA(bar->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2000));
  ::SendMessageA(bar->GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(help->IsHover());
  EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), ::GetCursor());
}

}  // namespace

namespace {

// The flat arrow in a gadget window of its own (no bar of the program places one): its size
// is its picture's, it paints on the system face colour whatever the design, and every
// arrow draws from one picture that lives as long as an arrow does.
TEST_F(Bars, FlatArrowSharesOnePictureAndPaintsOnTheFaceColour) {
  EXPECT_EQ(0, PhxFlatArrowGadget::InstanceCount());
  UseDesign(8);
  auto* bar = new TGadgetWindow(frame);
  auto* first = new PhxFlatArrowGadget;
  auto* second = new PhxFlatArrowGadget;
  EXPECT_EQ(2, PhxFlatArrowGadget::InstanceCount());
  HIMAGELIST shared = PhxFlatArrowGadget::SharedPicture();
  ASSERT_NE(nullptr, shared);
  bar->Insert(*first);
  bar->Insert(*second);
  Show(bar);
  TSize s;
  first->GetDesiredSize(s);
  EXPECT_EQ(8, s.cx);
  EXPECT_EQ(16, s.cy);
  const TGadget::TMargins& m = first->GetMargins();
  EXPECT_EQ(TGadget::TMargins::Pixels, m.Units);
  EXPECT_EQ(4, m.Left);
  EXPECT_EQ(4, m.Right);
  EXPECT_EQ(0, m.Top);
  EXPECT_EQ(0, m.Bottom);
  EXPECT_EQ(0, first->GetId());

  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 8, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  first->SetBounds(TRect(0, 0, 8, 16));
  TDC tdc(dc);
  first->Paint(tdc);
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), ::GetPixel(dc, 0, 0)) << "the design's colour is not used";
  EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 3, 7)) << "the arrow";
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);

  bar->Remove(*second);
  delete second;
  EXPECT_EQ(1, PhxFlatArrowGadget::InstanceCount());
  EXPECT_EQ(shared, PhxFlatArrowGadget::SharedPicture()) << "kept while an arrow lives";
  bar->Destroy();
  delete bar;
  EXPECT_EQ(0, PhxFlatArrowGadget::InstanceCount());
  EXPECT_EQ(nullptr, PhxFlatArrowGadget::SharedPicture());
}

}  // namespace
