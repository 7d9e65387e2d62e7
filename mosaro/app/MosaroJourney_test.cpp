// Mosaro.EXE driven as a user does, from a private copy of the program folder: three
// overlapping views on the command line (the middle one stored turned, with "/90"), the
// composition run by the compose stage's command, the picture written through the BMP
// plug-in by the output command and the file dialog, and the settings file after closing.
#include <windows.h>

#include <commctrl.h>
#include <float.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroMenuTable.h"
#include "mosaro/engine/tests/SyntheticScene.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/ProgramDriver.h"

namespace {

// A 24-bit BMP of the view (0x00BBGGRR pixels), turned a quarter clockwise when asked.
void WriteView(const std::string& path, const std::vector<uint32_t>& px, int w, int h, bool turned) {
  // Turned clockwise: the stored (row y, column x) is the view's (h - 1 - x, y).
  suitetest::WriteBmp24(path, turned ? h : w, turned ? w : h, [&](int x, int y) {
    return turned ? px[static_cast<size_t>(h - 1 - x) * w + y] : px[static_cast<size_t>(y) * w + x];
  });
}

std::string ReadIni(const std::string& ini, const char* key) {
  char text[256] = {};
  GetPrivateProfileStringA("Version1.0", key, "(none)", text, sizeof text, ini.c_str());
  return text;
}

std::string StatusText(HWND frame) { return driver::Text(GetDlgItem(frame, IDC_STATUS_BAR)); }

// A control anywhere below the main window (the list and the settings lie in the right pane,
// the scroll bars on the picture in the left one).
HWND Item(HWND frame, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      frame,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program's own message box (its caption is the program's title "Mosarine", as the
// progress window's and the stop question's are; a box holds its text in static 65535), or
// null.
// A drag as a hand makes it, with a key pressed while the button is still held over the
// place of the drop (the control pressed keeps the keyboard meanwhile); points in the
// window's client coordinates. The press is held until pressTaken holds and the button let
// go once keyTaken holds; false (the button let go all the same) when either never came.
bool DragWithKeyBeforeTheRelease(HWND window, POINT from, POINT to, WORD key, const std::function<bool()>& pressTaken,
                                 const std::function<bool()>& keyTaken) {
  const auto button = [](DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
  };
  driver::BringToFront(window);
  driver::Hover(window, from);
  button(MOUSEEVENTF_LEFTDOWN);
  bool taken = driver::WaitUntil(pressTaken, 5000);
  // Out of the small square round the press first, then on in even steps.
  driver::Hover(window, POINT{from.x + (to.x > from.x ? 8 : -8), from.y + (to.y > from.y ? 8 : -8)});
  for (int i = 1; i <= 8; ++i)
    driver::Hover(window, POINT{from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  driver::Key(window, key);
  taken = driver::WaitUntil(keyTaken, 5000) && taken;
  button(MOUSEEVENTF_LEFTUP);
  return taken;
}

HWND FindBox(driver::Program& program) {
  struct Search {
    DWORD process;
    HWND found;
  } search{program.ProcessId(), nullptr};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != s->process || !IsWindowVisible(w) || driver::ClassOf(w) != "#32770" ||
            driver::Text(w) != "Mosarine" || !GetDlgItem(w, 0xFFFF))
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits for the program's message box, answers OK and waits for it to go: what it showed
// (its windows described), or "" when none came.
std::string DismissBox(driver::Program& program, DWORD ms = driver::kWait) {
  HWND box = nullptr;
  EXPECT_TRUE(driver::WaitUntil([&] { return (box = FindBox(program)) != nullptr; }, ms));
  if (!box) return std::string();
  const std::string shown = driver::DescribeWindows(box);
  driver::ClickButton(box, IDOK);
  EXPECT_TRUE(driver::WaitUntil([&] { return FindBox(program) == nullptr; }));
  return shown;
}

// Every item of the running program's menu against the table, in one of its four states
// (0 layout without photos, 1 layout with photos, 2 compose, 3 output); every row is found.
void CheckMenus(HWND frame, int state) {
  // A program just started may take the probe's question only once it has set up.
  std::vector<driver::MenuItem> menus;
  driver::WaitUntil([&] { return !(menus = driver::ReadMenus(frame)).empty(); });
  ASSERT_FALSE(menus.empty());
  size_t items = 0;
  for (const driver::MenuItem& item : menus) {
    if (item.id == 0) continue;
    ++items;
    const MosaroMenuRow* row = nullptr;
    for (const MosaroMenuRow& r : kMosaroMenuTable)
      if (r.id == item.id) row = &r;
    if (row == nullptr) {
      ADD_FAILURE() << item.PathText() << " (" << item.id << ") is not in the table";
      continue;
    }
    EXPECT_EQ(item.enabled, row->stages[state] == '1')
        << item.PathText() << " in state " << state << (item.enabled ? "" : std::string(": ") + row->why);
  }
  EXPECT_EQ(items, std::size(kMosaroMenuTable));
}

// Waits until the picture has been drawn whole: the main window carries a property while it
// draws at idle.
void WaitDrawn(driver::Program& program, HWND frame) {
  program.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return GetPropA(frame, "MosaroDrawing") == nullptr; }, 60000));
}

// A shot of the frame read in its client coordinates.
struct ClientShot {
  driver::Shot shot;
  POINT at = {0, 0};  // the client's corner in the shot
  explicit ClientShot(HWND frame) : shot(driver::Shot::OfWindow(frame)) {
    RECT w;
    GetWindowRect(frame, &w);
    POINT c = {0, 0};
    ClientToScreen(frame, &c);
    at = POINT{c.x - w.left, c.y - w.top};
  }
  COLORREF Pixel(int x, int y) const { return shot.Pixel(x + at.x, y + at.y); }
};

// The composition's picture window in the frame's client coordinates (below the stage
// buttons and the view's tool bar, left of the right pane), measured once the stage shows.
RECT kPane = {0, 60, 700, 640};
void MeasurePane(HWND frame, int pictureId) {
  // (the stage's view comes once the posted stage command has been taken, and its picture
  // window takes its place below the tool bar a moment after it is made)
  HWND picture = nullptr;
  RECT r = {};
  ASSERT_TRUE(driver::WaitUntil([&] {
    if (!(picture = Item(frame, pictureId))) return false;
    GetClientRect(picture, &r);
    return r.right > 100 && r.bottom > 100;
  })) << pictureId << "\n" << driver::DescribeWindows(frame);
  MapWindowPoints(picture, frame, reinterpret_cast<POINT*>(&r), 2);
  kPane = r;
}

// How many samples of the pane differ between two shots, the second read shifted by d.
int ChangedSamples(const ClientShot& a, const ClientShot& b, POINT d = {0, 0}) {
  int changed = 0;
  for (int y = kPane.top + 20; y < kPane.bottom - 20; y += 9)
    for (int x = kPane.left + 220; x < kPane.right - 220; x += 9) changed += a.Pixel(x, y) != b.Pixel(x + d.x, y + d.y);
  return changed;
}

int NonWhite(const ClientShot& s) {
  int n = 0;
  for (int y = kPane.top; y < kPane.bottom; y += 4)
    for (int x = kPane.left; x < kPane.right; x += 4) n += s.Pixel(x, y) != RGB(255, 255, 255);
  return n;
}

// The output frame's eight handles (6 x 6 blue squares) found in the pane: their centres.
std::vector<POINT> FrameHandles(const ClientShot& s) {
  std::vector<POINT> found;
  const COLORREF blue = RGB(0, 0, 255);
  for (int y = kPane.top + 2; y < kPane.bottom - 2; ++y)
    for (int x = kPane.left + 2; x < kPane.right - 2; ++x) {
      bool all = true;
      for (int j = -2; j <= 2 && all; ++j)
        for (int i = -2; i <= 2 && all; ++i) all = s.Pixel(x + i, y + j) == blue;
      if (!all) continue;
      bool seen = false;
      for (const POINT& f : found) seen = seen || (std::abs(f.x - x) < 8 && std::abs(f.y - y) < 8);
      if (!seen) found.push_back(POINT{x, y});
    }
  return found;
}

RECT HandleBox(const std::vector<POINT>& handles) {
  RECT r = {100000, 100000, -100000, -100000};
  for (const POINT& h : handles) {
    r.left = std::min(r.left, h.x);
    r.top = std::min(r.top, h.y);
    r.right = std::max(r.right, h.x);
    r.bottom = std::max(r.bottom, h.y);
  }
  return r;
}

// The vertical axis: the light blue column in a row of the pane above the frame.
int VerticalAxisAt(const ClientShot& s, int y) {
  for (int x = kPane.left; x < kPane.right; ++x)
    if (s.Pixel(x, y) == RGB(64, 128, 255)) return x;
  return -1;
}

// The bounding box of the dots of one colour in an area of a shot; empty when there are none.
RECT ColourBox(const driver::Shot& shot, const RECT& area, COLORREF colour) {
  RECT box = {0, 0, 0, 0};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (shot.Pixel(x, y) != colour) continue;
      if (IsRectEmpty(&box)) box = RECT{x, y, x + 1, y + 1};
      box.left = std::min<LONG>(box.left, x);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  return box;
}

// A point of a Shot::OfWindow(frame) picture in the frame's client coordinates.
POINT ShotToClient(HWND frame, POINT p) {
  RECT w;
  GetWindowRect(frame, &w);
  POINT at = {w.left + p.x, w.top + p.y};
  ScreenToClient(frame, &at);
  return at;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A click on a tool bar's button, at the middle of the button. (A rectangle asked of
// another program's tool bar comes back empty: the buttons' size, which comes back as the
// answer itself, places it.)
void ClickBarButton(HWND bar, int command) {
  const LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, command, 0);
  ASSERT_GE(index, 0) << command;
  const LRESULT size = SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0);
  const int w = LOWORD(size), h = HIWORD(size);
  RECT client;
  GetClientRect(bar, &client);
  // A lone button sized to its words fills its bar.
  const POINT at = SendMessageA(bar, TB_BUTTONCOUNT, 0, 0) == 1 ? POINT{client.right / 2, client.bottom / 2}
                                                                 : POINT{static_cast<LONG>(index * w + w / 2), h / 2};
  driver::Click(bar, at);
}

// A click on a button of the stage bar along the top: its buttons and the arrows between
// them have widths of their own.
void ClickStage(HWND frame, int command) {
  HWND bar = GetDlgItem(frame, 0xE800);  // the frame's tool bar
  ASSERT_NE(bar, nullptr) << driver::DescribeWindows(frame);
  const int index = command == ID_STAGE_LAYOUT ? 0 : command == ID_STAGE_COMPOSE ? 1 : 2;
  const int button = LOWORD(SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0));
  driver::Click(bar, POINT{index * (button + 18) + button / 2, HIWORD(SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0)) / 2});
}

// A click on the main window's close box, in the caption's right end.
void ClickCloseBox(HWND frame) {
  RECT w;
  GetWindowRect(frame, &w);
  const int border = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  POINT at = {w.right - border - GetSystemMetrics(SM_CXSIZE) / 2, w.top + GetSystemMetrics(SM_CYSIZEFRAME) + caption / 2};
  ScreenToClient(frame, &at);
  driver::Click(frame, at);
}


// ファイルへ出力 on the output form, the file named in its dialog and written through the BMP
// plug-in with the options as they are; returns once the file is there.
void WriteOutputBmp(driver::Program& mosaro, HWND frame, const std::string& out) {
  HWND fileBar = Item(frame, IDC_FILE_TOOLBAR);
  ASSERT_TRUE(driver::WaitUntil(
      [&] { return (SendMessageA(fileBar, TB_GETSTATE, ID_OUTPUT_TO_FILE, 0) & TBSTATE_ENABLED) != 0; }, 5000));
  ClickBarButton(fileBar, ID_OUTPUT_TO_FILE);
  HWND dialog = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (dialog = mosaro.FindWindow("#32770", "ﾌｧｲﾙへ出力")) != nullptr; }));
  mosaro.WaitIdle();
  SendMessageA(driver::FindChild(dialog, "Edit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
  driver::ClickButton(dialog, IDOK);
  HWND options = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (options = mosaro.FindWindow("#32770", "BMP保存設定")) != nullptr; }, 60000));
  driver::ClickButton(options, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "画像を保存中です") == nullptr &&
                                             GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000));
}

// A written BMP's two heads, read from the file's start: the file is one.
void ReadBmpHeads(std::ifstream& f, BITMAPFILEHEADER& fh, BITMAPINFOHEADER& ih) {
  f.read(reinterpret_cast<char*>(&fh), sizeof fh);
  f.read(reinterpret_cast<char*>(&ih), sizeof ih);
  EXPECT_EQ(fh.bfType, 0x4D42);
}

// Views of the scene looking along the yaws given, width x height each, written as
// TMP\<name>0.bmp, <name>1.bmp, ... in the program folder: the command line naming them.
std::string WriteViews(const driver::ProgramFolder& folder, const std::string& name, const std::vector<double>& yaws,
                       int width = 640, int height = 480) {
  std::string args;
  for (size_t i = 0; i < yaws.size(); ++i) {
    scene::Camera cam;
    cam.yaw = yaws[i];
    cam.width = width;
    cam.height = height;
    const std::string path = folder.File("TMP\\" + name + std::to_string(i) + ".bmp");
    WriteView(path, scene::Render(cam), cam.width, cam.height, false);
    args += " \"" + path + "\"";
  }
  return args;
}

// The main window, once the photos given at start-up are all in its list.
void WaitForPhotos(driver::Program& mosaro, size_t count, HWND& frame, DWORD ms = driver::kWait) {
  frame = mosaro.WaitForWindow("Mosarine", "Mosarine");
  ASSERT_NE(frame, nullptr);
  HWND list = Item(frame, IDC_PHOTO_LIST);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListViewItems(list).size() == count; }, ms))
      << driver::DescribeWindows(frame);
}

// The question a close asks answered はい: the program ends normally.
void AnswerYesToTheCloseQuestion(driver::Program& mosaro) {
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (box = FindBox(mosaro)) != nullptr; }));
  driver::ClickButton(box, IDYES);
  EXPECT_EQ(mosaro.WaitForExit(), 0u);
}

TEST(MosaroJourney, RegisterComposeWriteAndClose) {
  _controlfp(_MCW_EM, _MCW_EM);
  driver::ProgramFolder folder("mosaro");
  // Three views in a row, a third overlapping, as the engine's tests take them.
  const double yaws[3] = {-0.55, 0.0, 0.55};
  std::string args;
  for (int i = 0; i < 3; ++i) {
    scene::Camera cam;
    cam.yaw = yaws[i];
    cam.roll = i == 2 ? 0.01 : 0.0;
    cam.lensK = -0.02 / 640;
    std::string path = folder.File("TMP\\view" + std::to_string(i) + ".bmp");
    WriteView(path, scene::Render(cam), cam.width, cam.height, i == 1);
    args += " \"" + path + (i == 1 ? "/90" : "") + "\"";
  }
  driver::Program mosaro(folder, "Mosaro.EXE", args);
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForPhotos(mosaro, 3, frame));
  HWND list = Item(frame, IDC_PHOTO_LIST);
  // Everything the list shows is drawn from the photos: the items carry no text. Details
  // view: the thumbnail column twice the icon width, the size and date columns four and
  // five times a text width.
  EXPECT_EQ(driver::ListViewItems(list), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 212);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0) * 5, SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0) * 4);
  EXPECT_GT(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 0);
  mosaro.WaitIdle();
  driver::Shot::OfWindow(frame).Save("mosaro-layout");
  CheckMenus(frame, 1);
  // F6 goes from the picture to the settings and back, Shift+F6 the other way round; the
  // keyboard focus goes along.
  {
    HWND picturePane = GetParent(Item(frame, 200));
    HWND settingsPane = GetParent(list);
    ASSERT_NE(picturePane, nullptr);
    auto in = [&](HWND pane) {
      HWND focus = driver::FocusOf(frame);
      return focus == pane || IsChild(pane, focus);
    };
    EXPECT_TRUE(in(picturePane)) << driver::DescribeWindows(driver::FocusOf(frame));
    const struct {
      UINT modifiers;
      HWND pane;
    } presses[] = {{0, settingsPane}, {0, picturePane}, {MOD_SHIFT, settingsPane}, {MOD_SHIFT, picturePane}};
    for (const auto& press : presses) {
      driver::Key(frame, VK_F6, press.modifiers);
      EXPECT_TRUE(driver::WaitUntil([&] { return in(press.pane); }, 5000))
          << press.modifiers << ": " << driver::DescribeWindows(driver::FocusOf(frame));
    }
  }
  // The list's tool bar: details checked (the list's mode) and removal greyed while no photo
  // is picked; a click on the icons button shows the photos as icons, one on the details
  // button brings the details back.
  {
    HWND bar = Item(frame, IDC_LIST_TOOLBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 3);
    auto state = [&](int id) { return static_cast<int>(SendMessageA(bar, TB_GETSTATE, id, 0)); };
    EXPECT_TRUE(driver::WaitUntil([&] { return (state(ID_LIST_DETAILS) & TBSTATE_CHECKED) != 0; }));
    EXPECT_EQ(state(ID_LIST_REMOVE) & TBSTATE_ENABLED, 0);
    auto view = [&] { return GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK; };
    const struct {
      int index, id;
      LONG view;
    } presses[] = {{0, ID_LIST_ICONS, LVS_ICON}, {1, ID_LIST_DETAILS, LVS_REPORT}};
    for (const auto& press : presses) {
      // Buttons are 29 wide from the bar's left edge.
      driver::Click(bar, POINT{press.index * 29 + 14, 14});
      EXPECT_TRUE(driver::WaitUntil([&] { return view() == press.view; })) << press.id;
      EXPECT_TRUE(driver::WaitUntil([&] { return (state(press.id) & TBSTATE_CHECKED) != 0; })) << press.id;
      if (press.view == LVS_ICON) driver::Shot::OfWindow(frame).Save("mosaro-layout-icons");
    }
  }
  // The grid's zoom: five steps out reach the smallest from any of the six, where zooming
  // out is greyed and the whole grid shows; fitting brings the photos back large.
  for (int i = 0; i < 5; ++i) SendMessageA(frame, WM_COMMAND, ID_ZOOM_OUT, 0);
  const driver::MenuItem* zoomOut = nullptr;
  std::vector<driver::MenuItem> zoomed = driver::ReadMenus(frame);
  ASSERT_NE(zoomOut = driver::FindMenuItem(zoomed, ID_ZOOM_OUT), nullptr);
  EXPECT_FALSE(zoomOut->enabled);
  mosaro.WaitIdle();
  driver::Shot::OfWindow(frame).Save("mosaro-layout-smallest");
  SendMessageA(frame, WM_COMMAND, ID_ZOOM_FIT, 0);
  zoomed = driver::ReadMenus(frame);
  ASSERT_NE(zoomOut = driver::FindMenuItem(zoomed, ID_ZOOM_OUT), nullptr);
  EXPECT_TRUE(zoomOut->enabled);
  mosaro.WaitIdle();
  driver::Shot::OfWindow(frame).Save("mosaro-layout-fit");

  // An Esc pressed before the run (here in the layout, as a user closing a box would) does
  // not stop the run that follows, nor ask whether to stop it.
  driver::Key(frame, VK_ESCAPE, 0);
  mosaro.WaitIdle();
  ClickStage(frame, ID_STAGE_COMPOSE);
  // The run shows its progress on four bars at the window's bottom right, above the
  // message bar; the window goes when the run ends.
  HWND progress = nullptr;
  // (the shot is saved once the stop question has come: the run may be short, and the Esc
  // below must reach it while it still goes on)
  driver::Shot progressShot;
  // (found once it shows with its bars: a window still being made has neither its place nor
  // its children)
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        progress = mosaro.FindWindow("#32770", "Mosarine");
        return progress && IsWindowVisible(progress) && GetDlgItem(progress, 1023);
      },
      60000));
  {
    RECT p{}, f{}, bar{};
    ASSERT_TRUE(GetWindowRect(progress, &p)) << "the progress window went before it was measured";
    GetWindowRect(frame, &f);
    GetWindowRect(GetDlgItem(frame, IDC_STATUS_BAR), &bar);
    EXPECT_EQ(p.right, f.right);
    EXPECT_EQ(p.bottom, f.bottom - (bar.bottom - bar.top) - 5);
    for (int i = 0; i < 4; ++i) {
      HWND b = GetDlgItem(progress, 1020 + i);
      ASSERT_NE(b, nullptr) << i;
      EXPECT_EQ(SendMessageA(b, PBM_GETRANGE, FALSE, 0), 11) << i;
    }
    progressShot = driver::Shot::OfWindow(progress);
  }
  // Esc held while the run goes on: the window gives way to the stop question, which the
  // key's repeats do not answer; "続行" brings the window back and the run goes on to its
  // end. The key is pressed at the display: Wine takes the keys' state from it when a window
  // of the run takes the focus, and a key held only through SendInput would be let go before
  // the run looks at it. Each press is held past the display's repeat delay; a press the run
  // did not look at while it was down is made again.
  ASSERT_TRUE(driver::DisplayInputAvailable()) << "xdotool is missing (tools/setup.sh installs it)";
  driver::BringToFront(frame);
  HWND question = nullptr;
  bool asked = false;
  for (int press = 0; press < 60 && !asked; ++press) {
    driver::DisplayInput("keydown Escape sleep 1.5 keyup Escape");
    asked = driver::WaitUntil(
        [&] {
          question = mosaro.FindWindow("#32770", "Mosarine");
          return question && GetDlgItem(question, IDC_STOP_QUESTION_TEXT);
        },
        1000);
    if (StatusText(frame) == "合成処理は完了しました。") break;
  }
  DWORD front = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &front);
  EXPECT_TRUE(driver::WaitUntil([] { return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000); })) << "Esc let go";
  // (what was in front and what the run said, should the question not come)
  ASSERT_TRUE(asked) << driver::DescribeWindows(question) << " in front: process " << front << " (Mosaro "
                     << mosaro.ProcessId() << "); message bar: " << StatusText(frame);
  // Let go, the question is still there.
  Sleep(500);
  ASSERT_TRUE(IsWindowVisible(question)) << "the held key answered the question";
  // The question names the step the run is in when it sees the key: the search for the
  // photos' places, or their fine adjustment after it.
  const std::string questionText = driver::Text(GetDlgItem(question, IDC_STOP_QUESTION_TEXT));
  EXPECT_TRUE(questionText == "合成位置を探すには、しばらく時間がかかります。\n引き続き、合成位置を探しますか？" ||
              questionText == "合成位置の再調整には、しばらく時間がかかります。\n引き続き、合成位置の再調整を続けますか？")
      << questionText;
  progressShot.Save("mosaro-progress");
  driver::Shot::OfWindow(question).Save("mosaro-stop-question");
  driver::ClickButton(question, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return StatusText(frame) == "合成処理は完了しました。" || FindBox(mosaro); },
                                120000))
      << StatusText(frame);
  ASSERT_EQ(FindBox(mosaro), nullptr) << driver::DescribeWindows(FindBox(mosaro));
  EXPECT_TRUE(driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "Mosarine") == nullptr; }));
  // The picture area shows the composition once drawn: many colours, not an empty pane.
  WaitDrawn(mosaro, frame);
  MeasurePane(frame, 201);
  driver::Shot composed = driver::Shot::OfWindow(frame);
  EXPECT_TRUE(driver::WaitUntil([&] {
    composed = driver::Shot::OfWindow(frame);
    return composed.CountColours(RECT{20, 120, 600, 500}) > 500;
  }));
  composed.Save("mosaro-compose");
  // The compose stage's form has its own list, with the same display mode; it writes the
  // fixed photos' names in dark blue.
  list = Item(frame, IDC_COMPO_PHOTO_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  {
    EXPECT_GT(composed.CountPixels(RGB(0, 0, 192), driver::RectInShot(frame, list)), 20u);
  }

  CheckMenus(frame, 2);
  // Edge brightening at its strongest darkens nothing and brightens the photos' edges:
  // the picture is drawn again, different.
  HWND edge = Item(frame, 1007);
  ASSERT_NE(edge, nullptr);
  // End takes the slider to the strongest; the edit beside it follows, and the value is
  // applied when the key is let go.
  {
    PostMessageA(edge, WM_KEYDOWN, VK_END, 0);
    PostMessageA(edge, WM_KEYUP, VK_END, 0);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(Item(frame, 1008)) == "100"; }))
        << driver::Text(Item(frame, 1008));
  }
  WaitDrawn(mosaro, frame);
  driver::Shot brightened = driver::Shot::OfWindow(frame);
  EXPECT_TRUE(driver::WaitUntil([&] {
    brightened = driver::Shot::OfWindow(frame);
    return brightened.CountColours(RECT{20, 120, 600, 500}) > 500;
  }));
  brightened.Save("mosaro-compose-edge100");
  int changed = 0;
  for (int y = 150; y < 450; y += 7)
    for (int x = 40; x < 680; x += 7) changed += brightened.Pixel(x, y) != composed.Pixel(x, y);
  EXPECT_GT(changed, 100);

  // Zoom and pan: two steps in reach full size, where zooming in is greyed; the picture
  // grows, and a drag with the mouse moves it along under the pointer.
  SetForegroundWindow(frame);
  WaitDrawn(mosaro, frame);
  const ClientShot fitted(frame);
  SendMessageA(frame, WM_COMMAND, ID_ZOOM_IN, 0);
  SendMessageA(frame, WM_COMMAND, ID_ZOOM_IN, 0);
  zoomed = driver::ReadMenus(frame);
  const driver::MenuItem* zoomIn = driver::FindMenuItem(zoomed, ID_ZOOM_IN);
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_FALSE(zoomIn->enabled);
  WaitDrawn(mosaro, frame);
  ClientShot full(frame);
  EXPECT_TRUE(driver::WaitUntil([&] {
    full = ClientShot(frame);
    return NonWhite(full) > NonWhite(fitted) * 2;
  }));
  full.shot.Save("mosaro-compose-zoomed");
  driver::Drag(frame, POINT{450, 300}, POINT{350, 300});
  WaitDrawn(mosaro, frame);
  // What showed at a point now shows up to 100 to the left (less where the picture's end
  // stops it).
  ClientShot panned(frame);
  int shift = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    panned = ClientShot(frame);
    for (shift = -100; shift < 0; ++shift)
      if (ChangedSamples(full, panned, POINT{shift, 0}) < 20) return true;
    return false;
  })) << ChangedSamples(full, panned, POINT{-100, 0});
  panned.shot.Save("mosaro-compose-panned");
  EXPECT_GT(ChangedSamples(full, panned), 200);
  // The scroll bars follow the picture; a click on the horizontal bar's right arrow moves it
  // a sixth of the pane to the left, drawn again at idle where it came into view.
  HWND hbar = Item(frame, 1041);
  ASSERT_NE(hbar, nullptr);
  EXPECT_TRUE(IsWindowVisible(hbar));
  EXPECT_TRUE(IsWindowVisible(Item(frame, 1042)));
  const int barAt = GetScrollPos(hbar, SB_CTL);
  EXPECT_GT(barAt, 0);
  RECT barRect;
  GetWindowRect(hbar, &barRect);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&barRect), 2);
  const long line = (barRect.right - barRect.left) / 6;
  driver::Click(frame, POINT{barRect.right - 4, (barRect.top + barRect.bottom) / 2});
  EXPECT_TRUE(driver::WaitUntil([&] { return GetScrollPos(hbar, SB_CTL) == barAt + line; }))
      << GetScrollPos(hbar, SB_CTL) << " from " << barAt;
  WaitDrawn(mosaro, frame);
  // Drawn again from another corner, the blocks' edges may fall a pixel apart: the picture
  // matches the one before, a line to the left, all but a few samples.
  ClientShot barred(frame);
  int barredChanges = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    barred = ClientShot(frame);
    barredChanges = ChangedSamples(panned, barred, POINT{static_cast<int>(-line), 0});
    for (int d = -2; d <= 2; ++d)
      barredChanges = std::min(barredChanges, ChangedSamples(panned, barred, POINT{static_cast<int>(-line) + d, 0}));
    return barredChanges < 40;
  })) << barredChanges;
  EXPECT_GT(ChangedSamples(panned, barred), 200);
  barred.shot.Save("mosaro-compose-scrollbar");
  // A press held still takes hold of the picture (the closed hand) and picks nothing when
  // it is let go.
  ASSERT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
  {
    driver::BringToFront(frame);
    POINT at = {350, 350};
    ClientToScreen(frame, &at);
    SetCursorPos(at.x, at.y);
    Sleep(100);
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    Sleep(700);
    mosaro.WaitIdle();
    driver::Shot::OfWindow(frame).Save("mosaro-compose-held");
    press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press, sizeof press);
    mosaro.WaitIdle();
    Sleep(300);
    mosaro.WaitIdle();
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
  }
  // A click (no movement) picks the photo under it in the list "元写真一覧", which opens
  // the brightness slider for it.
  EXPECT_FALSE(IsWindowEnabled(Item(frame, 1011)));
  // (a click lost on a loaded display is given again; picking again keeps the pick)
  auto picked = [&] { return SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0; };
  for (int attempt = 0; attempt < 3 && !picked(); ++attempt) {
    driver::Click(frame, POINT{350, 350});
    mosaro.WaitIdle();
    driver::WaitUntil(picked, 5000);
  }
  EXPECT_TRUE(picked());
  EXPECT_TRUE(IsWindowEnabled(Item(frame, 1011)));
  SendMessageA(frame, WM_COMMAND, ID_ZOOM_FIT, 0);
  mosaro.WaitIdle();
  // The picture's context menu zooms too: "ズームイン(&I)" by its letter.
  {
    EXPECT_TRUE(driver::WaitUntil([&] { return NonWhite(ClientShot(frame)) < NonWhite(fitted) * 3 / 2; }));
    driver::Click(frame, POINT{350, 350}, true);
    HWND popup = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (popup = mosaro.FindWindow("#32768")) != nullptr; }));
    driver::MenuKey(popup, 'I');
    ClientShot after(frame);
    EXPECT_TRUE(driver::WaitUntil([&] {
      after = ClientShot(frame);
      return NonWhite(after) > NonWhite(fitted) * 2;
    })) << NonWhite(after) << " " << NonWhite(fitted);
    SendMessageA(frame, WM_COMMAND, ID_ZOOM_FIT, 0);
    mosaro.WaitIdle();
  }

  ClickStage(frame, ID_STAGE_OUTPUT);
  mosaro.WaitIdle();
  MeasurePane(frame, 203);
  {
    // The output frame: its eight handles; the right one dragged 100 to the left narrows
    // the frame and the size shown follows it.
    // The handles are taken once two shots in a row show them at the same place: the pane
    // may still be laying itself out when they first show.
    std::vector<POINT> handles;
    RECT box{};
    mosaro.WaitIdle();
    ASSERT_TRUE(driver::WaitUntil([&] {
      handles = FrameHandles(ClientShot(frame));
      if (handles.size() != 8) return false;
      const RECT seen = HandleBox(handles);
      const bool same = EqualRect(&seen, &box);
      box = seen;
      return same;
    })) << handles.size();
    const std::string sizeBefore = (driver::Text(Item(frame, 1030)) + " x " + driver::Text(Item(frame, 1031)));
    driver::Drag(frame, POINT{box.right, (box.top + box.bottom) / 2}, POINT{box.right - 100, (box.top + box.bottom) / 2});
    ClientShot narrowed(frame);
    RECT after = {};
    EXPECT_TRUE(driver::WaitUntil([&] {
      narrowed = ClientShot(frame);
      std::vector<POINT> now = FrameHandles(narrowed);
      after = HandleBox(now);
      return now.size() == 8 && std::abs(after.right - (box.right - 100)) <= 3;
    })) << after.right << " " << box.right;
    narrowed.shot.Save("mosaro-output-frame-dragged");
    EXPECT_EQ(after.left, box.left);
    EXPECT_NE((driver::Text(Item(frame, 1030)) + " x " + driver::Text(Item(frame, 1031))), sizeBefore);
    // The vertical axis released outside the canvas: the range message, the origin stays.
    const int axisY = kPane.top + 8;
    const int axis = VerticalAxisAt(narrowed, axisY);
    ASSERT_GT(axis, 0);
    driver::Drag(frame, POINT{axis, axisY}, POINT{kPane.left + 2, axisY});
    const std::string range = DismissBox(mosaro);
    EXPECT_NE(range.find("基準線が移動可能範囲を超えています。"), std::string::npos) << range;
    ClientShot kept(frame);
    EXPECT_TRUE(driver::WaitUntil([&] {
      kept = ClientShot(frame);
      return FrameHandles(kept).size() == 8;
    }));
    EXPECT_EQ(VerticalAxisAt(kept, axisY), axis);
    // Moved 30 to the right, within the reference photo, the origin follows.
    driver::Drag(frame, POINT{axis, axisY}, POINT{axis + 30, axisY});
    ClientShot moved(frame);
    EXPECT_TRUE(driver::WaitUntil([&] {
      moved = ClientShot(frame);
      return FrameHandles(moved).size() == 8 && std::abs(VerticalAxisAt(moved, axisY) - (axis + 30)) <= 2;
    })) << VerticalAxisAt(moved, axisY) << " " << axis;
    EXPECT_EQ(FindBox(mosaro), nullptr);
    moved.shot.Save("mosaro-output-axis-moved");
    // The layout turned by its top-right corner (outside the corner's resize handle): the
    // picture turns.
    const RECT now = HandleBox(FrameHandles(moved));
    driver::Drag(frame, POINT{now.right + 14, now.top - 14}, POINT{now.right + 14, now.top + 60});
    ClientShot turned(frame);
    EXPECT_TRUE(driver::WaitUntil([&] {
      turned = ClientShot(frame);
      return FrameHandles(turned).size() == 8 && ChangedSamples(moved, turned) > 200;
    })) << ChangedSamples(moved, turned);
    turned.shot.Save("mosaro-output-turned");
  }
  EXPECT_TRUE(driver::WaitUntil([&] {
    driver::Shot output = driver::Shot::OfWindow(frame);
    if (output.CountColours(RECT{20, 120, 600, 500}) < 500) return false;
    output.Save("mosaro-output");
    return true;
  }));
  // The output form's button to the file is on once a photo is fixed.
  ASSERT_TRUE(driver::WaitUntil([&] {
    return (SendMessageA(Item(frame, 176), TB_GETSTATE, ID_OUTPUT_TO_FILE, 0) & TBSTATE_ENABLED) != 0;
  }));
  CheckMenus(frame, 3);
  SetWindowTextA(Item(frame, 1017), "2000");
  // Above 1600 the field shows 1600 at once.
  EXPECT_EQ(driver::Text(Item(frame, 1017)), "1600");
  const std::string sizeShown = (driver::Text(Item(frame, 1030)) + " x " + driver::Text(Item(frame, 1031)));
  EXPECT_EQ(sizeShown.rfind("1600 x ", 0) == 0 || sizeShown.find(" x 1600") != std::string::npos, true) << sizeShown;
  long shownW = 0, shownH = 0;
  EXPECT_EQ(std::sscanf(sizeShown.c_str(), "%ld x %ld", &shownW, &shownH), 2) << sizeShown;
  auto clickButton = [](HWND bar, int command) { ClickBarButton(bar, command); };
  // "出力形状を楕円にします", the ellipse button of the output form's shape bar, clicked.
  HWND shapes = Item(frame, 139);
  clickButton(shapes, 32852);
  EXPECT_TRUE(driver::WaitUntil([&] { return (SendMessageA(shapes, TB_GETSTATE, 32852, 0) & TBSTATE_CHECKED) != 0; }))
      << SendMessageA(shapes, TB_GETSTATE, 32852, 0);
  // " ﾌｧｲﾙへ出力　", the output form's button, opens the output file dialog.
  auto openOutputDialog = [&] {
    HWND found = nullptr;
    clickButton(Item(frame, IDC_FILE_TOOLBAR), ID_OUTPUT_TO_FILE);
    EXPECT_TRUE(driver::WaitUntil([&] { return (found = mosaro.FindWindow("#32770", "ﾌｧｲﾙへ出力")) != nullptr; }));
    mosaro.WaitIdle();
    return found;
  };
  HWND dialog = openOutputDialog();
  ASSERT_NE(dialog, nullptr);
  // Nothing written yet: the dialog opens in the photos' folder.
  EXPECT_EQ(driver::FileDialogFolder(dialog), folder.File("TMP"));
  // The dialog's own part: the folder history and the title.
  EXPECT_NE(driver::FindChild(dialog, "ComboBox", IDC_OUTPUT_HISTORY), nullptr) << driver::DescribeWindows(dialog);
  EXPECT_NE(driver::FindChild(dialog, "Edit", IDC_OUTPUT_TITLE), nullptr);
  // "Velmora(&V)" lists the album program's registered folders by group; one click on a
  // folder takes the dialog there, and the picture is written into it.
  // Another file type gives the typed name its extension: pano.jpg becomes pano.bmp.
  {
    HWND types = GetDlgItem(dialog, 0x470);  // the file-type list
    HWND name = driver::FindChild(dialog, "Edit");
    ASSERT_NE(types, nullptr) << driver::DescribeWindows(dialog);
    // No name at first (the last one chosen is offered from then on).
    EXPECT_EQ(driver::Text(name), "");
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("pano.jpg"));
    RECT r;
    GetWindowRect(types, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    driver::Click(dialog, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    mosaro.WaitIdle();
    // The list from the top down to the first BMP entry.
    driver::Key(types, VK_HOME);
    mosaro.WaitIdle();
    std::vector<std::string> seen;
    for (int i = 0; i < 12 && (seen.push_back(driver::Text(types)), seen.back().find("BMP") == std::string::npos); ++i) {
      driver::Key(types, VK_DOWN);
      mosaro.WaitIdle();
    }
    driver::Key(types, VK_RETURN);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(name) == "pano.bmp"; }))
        << driver::Text(types) << " / " << driver::Text(name) << " / seen " << seen.size();
  }
  // Without the album program's file no picker opens: a box says that no folder is
  // registered, and the file dialog stays.
  HWND extra = driver::FindChild(dialog, "#32770");
  ASSERT_NE(extra, nullptr);
  driver::ClickButton(extra, IDC_OUTPUT_ALBUM_FOLDERS);
  const std::string noFolders = DismissBox(mosaro);
  EXPECT_NE(noFolders.find("Velmoraに登録されているﾌｫﾙﾀﾞがありません。"), std::string::npos) << noFolders;
  EXPECT_EQ(mosaro.FindWindow("#32770", "Velmora登録ﾌｫﾙﾀﾞ"), nullptr);
  ASSERT_TRUE(IsWindowVisible(dialog));
  const std::string registered = folder.File("TMP\\登録");
  CreateDirectoryA(registered.c_str(), nullptr);
  const std::string tree = "[グループ]\r\nVersion=3\r\nLastSuffix=3\r\nLengthNo_1=4\r\nGroupNo_1=旅行\r\n"
                           "LengthNo_2=11\r\nGroupNo_2=旅行\\2000年\r\nLengthNo_3=6\r\nGroupNo_3=###ﾙｰﾄ\r\n"
                           "[旅行\\2000年]\r\nLastSuffix=2\r\nPath_1=" + registered + "\r\nName_1=夏の旅\r\n"
                           "DiskName_1=VOL1\r\nType_1=Folder\r\nPath_2=F:\\p.dlb\r\nName_2=部品\r\nType_2=Parts\r\n"
                           "[###ﾙｰﾄ]\r\nLastSuffix=1\r\nPath_1=C:\\\r\nName_1=ルート写真\r\nType_1=Folder\r\n";
  std::ofstream(folder.File("DOC\\PHXTREE.INI"), std::ios::binary) << tree;
  driver::ClickButton(extra, IDC_OUTPUT_ALBUM_FOLDERS);
  HWND picker = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (picker = mosaro.FindWindow("#32770", "Velmora登録ﾌｫﾙﾀﾞ")) != nullptr; }))
      << driver::DescribeWindows(dialog);
  HWND folders = GetDlgItem(picker, IDC_FOLDER_TREE);
  EXPECT_EQ(driver::TreeViewItems(folders),
            (std::vector<std::string>{"フォルダ", "  旅行", "    2000年", "      夏の旅", "  ルート写真"}));
  // With the paths shown, a folder on a named disk shows the disk before its path.
  driver::ClickButton(picker, IDC_FOLDER_SHOW_PATHS);
  EXPECT_TRUE(driver::WaitUntil([&] {
    const std::vector<std::string> items = driver::TreeViewItems(folders);
    return items.size() == 5 && items[3] == "      (VOL1)" + registered;
  })) << driver::TreeViewItems(folders).at(3);
  driver::Shot::OfWindow(picker).Save("mosaro-album-folders");
  ASSERT_TRUE(driver::ClickTreeItem(folders, "(VOL1)" + registered));
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(picker); })) << driver::DescribeWindows(picker);
  mosaro.WaitIdle();
  const std::string out = registered + "\\pano.bmp";
  HWND edit = driver::FindChild(dialog, "Edit");
  ASSERT_NE(edit, nullptr) << driver::DescribeWindows(dialog);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("pano.bmp"));
  const DWORD okAt = GetTickCount();
  driver::ClickButton(dialog, IDOK);
  // The BMP writer asks for its options first; they are taken as offered.
  HWND options = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (options = mosaro.FindWindow("#32770", "BMP保存設定")) != nullptr; }, 60000));
  driver::ClickButton(options, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000));
  std::printf("from OK to the written picture (long side 1600): %lu ms\n", GetTickCount() - okAt);
  mosaro.WaitIdle();
  // 2000 typed is 1600 at most: the long side of the picture.
  EXPECT_EQ(driver::Text(Item(frame, 1017)), "1600");
  std::ifstream f(out, std::ios::binary);
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ReadBmpHeads(f, fh, ih);
  EXPECT_EQ(std::max<long>(ih.biWidth, std::labs(ih.biHeight)), 1600);
  // The picture written is the output frame as dragged, at the size shown.
  EXPECT_EQ(ih.biWidth, shownW);
  EXPECT_EQ(std::labs(ih.biHeight), shownH);
  // An ellipse leaves everything outside it white (a band along its edge left out), and
  // the composition shows inside it.
  {
    const long w = ih.biWidth, h = std::labs(ih.biHeight), stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * h);
    f.seekg(fh.bfOffBits);
    f.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    long outside = 0, outsideShown = 0, insideShown = 0;
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
        const uint8_t* p = &rows[static_cast<size_t>(y) * stride + 3 * x];
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        if (dx * dx + dy * dy > 1.05) {
          ++outside;
          outsideShown += !white;
        } else if (dx * dx + dy * dy < 0.95) {
          insideShown += !white;
        }
      }
    EXPECT_GT(outside, w * h / 10);
    EXPECT_EQ(outsideShown, 0);
    EXPECT_GT(insideShown, w * h / 4);
  }

  // The JPEG stand-in's type chosen in the output file dialog, the name typed and OK given;
  // an existing file's overwrite question answered yes. Then the writer's options come.
  auto outputAsJpeg = [&](HWND at, const std::string& name) {
    HWND types = GetDlgItem(at, 0x470);
    ASSERT_NE(types, nullptr);
    RECT r;
    GetWindowRect(types, &r);
    MapWindowPoints(nullptr, at, reinterpret_cast<POINT*>(&r), 2);
    driver::Click(at, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    mosaro.WaitIdle();
    driver::Key(types, VK_HOME);
    mosaro.WaitIdle();
    // Each Down is waited for until the box shows another type (the idle wait may return
    // before the key is taken, and a Down too many would pass the type looked for).
    for (int i = 0; i < 12 && driver::Text(types).find("JP") == std::string::npos; ++i) {
      const std::string was = driver::Text(types);
      driver::Key(types, VK_DOWN);
      mosaro.WaitIdle();
      driver::WaitUntil([&] { return driver::Text(types) != was; }, 3000);
    }
    driver::Key(types, VK_RETURN);
    mosaro.WaitIdle();
    ASSERT_NE(driver::Text(types).find("JP"), std::string::npos) << driver::Text(types);
    HWND nameField = driver::FindChild(at, "Edit");
    SendMessageA(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    driver::ClickButton(at, IDOK);
  };
  auto answerOverwrite = [&] {
    HWND confirm = nullptr;
    if (driver::WaitUntil([&] {
          confirm = mosaro.FindWindow("#32770", "ﾌｧｲﾙへ出力");
          return confirm && GetDlgItem(confirm, IDYES);
        }, 5000))
      driver::ClickButton(confirm, IDYES);
  };
  const std::string jpeg = registered + "\\pano.jpg";
  // Its options cancelled: nothing is written, and nothing is told (the user asked for
  // it). The dialog offered the last name chosen.
  dialog = openOutputDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(driver::Text(driver::FindChild(dialog, "Edit")), "pano.bmp");
  // It opens in the folder written to last, which the folder history shows selected.
  {
    // (the history keeps its folders with their single-byte letters in lower case)
    std::string lower = registered + "\\";
    for (size_t i = 0; i < lower.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(lower[i]);
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
      else if (c >= 'A' && c <= 'Z') lower[i] = static_cast<char>(c - 'A' + 'a');
    }
    HWND history = driver::FindChild(dialog, "ComboBox", IDC_OUTPUT_HISTORY);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(history) == lower; }, 5000))
        << driver::Text(history) << " / " << lower;
  }
  outputAsJpeg(dialog, "pano.jpg");
  HWND jpegOptions = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (jpegOptions = mosaro.FindWindow("#32770", "JPEG 保存オプション")) != nullptr; },
                                60000));
  driver::ClickButton(jpegOptions, IDCANCEL);
  EXPECT_TRUE(driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "画像を保存中です") == nullptr; }));
  EXPECT_FALSE(driver::WaitUntil([&] { return FindBox(mosaro) != nullptr; }, 2000))
      << driver::DescribeWindows(FindBox(mosaro));
  EXPECT_EQ(GetFileAttributesA(jpeg.c_str()), INVALID_FILE_ATTRIBUTES);
  // Its options answered: the JPEG is written, and the save dialog goes by itself.
  dialog = openOutputDialog();
  ASSERT_NE(dialog, nullptr);
  outputAsJpeg(dialog, "pano.jpg");
  const DWORD jpegOkAt = GetTickCount();
  ASSERT_TRUE(driver::WaitUntil([&] { return (jpegOptions = mosaro.FindWindow("#32770", "JPEG 保存オプション")) != nullptr; },
                                60000));
  const DWORD optionsAt = GetTickCount();
  // The writer's options come over the save dialog, which shows the file being written.
  {
    HWND saving = mosaro.FindWindow("#32770", "画像を保存中です");
    ASSERT_NE(saving, nullptr) << "no save dialog under the writer's options";
    EXPECT_TRUE(IsWindowVisible(saving));
    EXPECT_EQ(driver::Text(GetDlgItem(saving, IDC_STEP_PROGRESS_TEXT)), "pano.jpg の画像を保存中です。");
    driver::Shot::OfWindow(saving).Save("mosaro-saving");
  }
  driver::ClickButton(jpegOptions, IDOK);
  const DWORD answeredAt = GetTickCount();
  ASSERT_TRUE(driver::WaitUntil([&] { return GetFileAttributesA(jpeg.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000));
  EXPECT_TRUE(driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "画像を保存中です") == nullptr; }));
  std::printf("from OK to the written JPEG (long side 1600): %lu ms (the options dialog open %lu ms)\n",
              GetTickCount() - jpegOkAt, answeredAt - optionsAt);
  std::string written;
  {
    std::ifstream j(jpeg, std::ios::binary);
    written.assign(std::istreambuf_iterator<char>(j), {});
  }
  EXPECT_EQ(written.substr(0, 2), "\xFF\xD8");
  // The render stopped by a press made at the display while it runs: the stop question,
  // which stays until answered, "中止": the render ends without a word, the file that was
  // there untouched and no backup of it.
  auto stopRender = [&](const std::function<void()>& press, const char* shotName) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      dialog = openOutputDialog();
      if (!dialog) return false;
      outputAsJpeg(dialog, "pano.jpg");
      answerOverwrite();
      HWND question = nullptr;
      for (int round = 0; round < 20 && !question; ++round) {
        press();
        driver::WaitUntil([&] {
          question = mosaro.FindWindow("#32770", "Mosarine");
          if (question && !GetDlgItem(question, IDC_STOP_QUESTION_TEXT)) question = nullptr;
          return question != nullptr || mosaro.FindWindow("#32770", "JPEG 保存オプション") != nullptr;
        }, 1000);
        if (mosaro.FindWindow("#32770", "JPEG 保存オプション")) break;
      }
      if (!question) {
        // The render ended before a press was seen: the options are cancelled, and again.
        if (HWND late = mosaro.FindWindow("#32770", "JPEG 保存オプション")) driver::ClickButton(late, IDCANCEL);
        driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "画像を保存中です") == nullptr; });
        continue;
      }
      // Once the press has been let go, the question is still there.
      EXPECT_TRUE(driver::WaitUntil([] { return !(GetAsyncKeyState(VK_ESCAPE) & 0x8000) && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); }));
      Sleep(500);
      EXPECT_TRUE(IsWindowVisible(question)) << shotName;
      EXPECT_EQ(driver::Text(GetDlgItem(question, IDC_STOP_QUESTION_TEXT)),
                "出力画像の作成にはしばらく時間がかかります。\n出力画像の作成を続けますか？");
      driver::Shot::OfWindow(question).Save(shotName);
      driver::ClickButton(question, IDOK);
      EXPECT_TRUE(driver::WaitUntil([&] { return mosaro.FindWindow("#32770", "Mosarine") == nullptr; }, 60000));
      EXPECT_FALSE(driver::WaitUntil([&] { return FindBox(mosaro) != nullptr; }, 2000))
          << driver::DescribeWindows(FindBox(mosaro));
      EXPECT_EQ(mosaro.FindWindow("#32770", "JPEG 保存オプション"), nullptr);
      std::ifstream j(jpeg, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(j), {}) == written);
      EXPECT_EQ(GetFileAttributesA((registered + "\\pano.$pg").c_str()), INVALID_FILE_ATTRIBUTES);
      return true;
    }
    return false;
  };
  // "中止(ESC)", the progress window's button, held down with the mouse.
  EXPECT_TRUE(stopRender(
      [&] {
        HWND stop = nullptr;
        driver::WaitUntil([&] {
          HWND progress = mosaro.FindWindow("#32770", "Mosarine");
          stop = progress && GetDlgItem(progress, 1023) ? GetDlgItem(progress, IDCANCEL) : nullptr;
          return (stop && IsWindowVisible(stop)) || mosaro.FindWindow("#32770", "JPEG 保存オプション") != nullptr;
        }, 5000);
        RECT r;
        if (!stop || !GetWindowRect(stop, &r)) return;
        driver::DisplayInput("mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                             std::to_string((r.top + r.bottom) / 2) + " mousedown 1 sleep 0.4 mouseup 1");
      },
      "mosaro-output-stop-button-question"));
  // Esc held well past the display's key repeat: the repeats do not answer the question.
  EXPECT_TRUE(stopRender([] { driver::DisplayInput("keydown Escape sleep 1.5 keyup Escape"); },
                         "mosaro-output-stop-question"));

  // The bar between the picture and the settings dragged 40 to the left: the picture's
  // column narrows, and its width is what the settings file keeps.
  HWND pictureView = GetParent(Item(frame, 203));
  RECT viewBefore;
  GetWindowRect(pictureView, &viewBefore);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&viewBefore), 2);
  const int barY = (viewBefore.top + viewBefore.bottom) / 2;
  driver::Drag(frame, POINT{viewBefore.right + 3, barY}, POINT{viewBefore.right - 37, barY});
  mosaro.WaitIdle();
  RECT viewAfter;
  pictureView = GetParent(Item(frame, 203));
  GetWindowRect(pictureView, &viewAfter);
  EXPECT_EQ(viewAfter.right - viewAfter.left, viewBefore.right - viewBefore.left - 40);
  // Closing asks first; declined, the program stays, and the settings are written all the same.
  const std::string ini = folder.File("DOC\\Mosaro.ini");
  PostMessageA(frame, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (box = FindBox(mosaro)) != nullptr; }));
  driver::ClickButton(box, IDNO);
  mosaro.WaitIdle();
  EXPECT_TRUE(mosaro.Running());
  int v[6];
  EXPECT_EQ(std::sscanf(ReadIni(ini, "WindowPlacement").c_str(), "%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5]),
            6);
  EXPECT_EQ(ReadIni(ini, "SaveExt"), "jpg");
  EXPECT_EQ(ReadIni(ini, "SplitterCurW"), std::to_string(viewAfter.right - viewAfter.left));
  EXPECT_EQ(ReadIni(ini, "SplitterMinW"), "0");
  EXPECT_EQ(ReadIni(ini, "PathHistory2"), "-");
  PostMessageA(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return (box = FindBox(mosaro)) != nullptr; }));
  driver::ClickButton(box, IDYES);
  EXPECT_EQ(mosaro.WaitForExit(), 0u);
  std::string first = ReadIni(ini, "PathHistory1");
  EXPECT_NE(first.find("tmp\\"), std::string::npos) << first;
}

// A window stored off the screen's work area opens on it.
TEST(MosaroJourney, PlacementOffTheWorkAreaReopensOnIt) {
  // The placement counts only with both of the picture column's widths: without the
  // minimum the window opens where and as large as it would the first time.
  const struct {
    const char* minimum;
    bool restored;
  } rows[] = {{"100", true}, {nullptr, false}};
  for (const auto& row : rows) {
    driver::ProgramFolder folder("mosaro");
    const std::string ini = folder.File("DOC\\Mosaro.ini");
    WritePrivateProfileStringA("Version1.0", "WindowPlacement", "0:1:5000:4000:5800:4600", ini.c_str());
    WritePrivateProfileStringA("Version1.0", "SplitterCurW", "420", ini.c_str());
    if (row.minimum) WritePrivateProfileStringA("Version1.0", "SplitterMinW", row.minimum, ini.c_str());
    driver::Program mosaro(folder, "Mosaro.EXE");
    HWND frame = mosaro.WaitForWindow("Mosarine", "Mosarine");
    ASSERT_NE(frame, nullptr);
    RECT r, work;
    GetWindowRect(frame, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT cut;
    EXPECT_TRUE(IntersectRect(&cut, &r, &work));
    EXPECT_EQ(r.right - r.left == 800, row.restored) << r.right - r.left;
    // The picture column as wide as stored.
    HWND picture = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (picture = Item(frame, 200)) != nullptr; }));
    RECT view;
    GetWindowRect(GetParent(picture), &view);
    EXPECT_EQ(view.right - view.left == 420, row.restored) << view.right - view.left;
    CheckMenus(frame, 0);
    EXPECT_EQ(mosaro.Close(frame), 0u);
  }
}

// Photos dragged from the list onto the grid while its sixteen places are all taken (sixteen
// photos of one colour each, found on the screen by their colours; the list draws the name
// of a photo outside the composition in red). One taken off the grid and dragged from the
// list onto a full cell takes that cell, and the cell's photo moves to the free cell above
// the block, still in the composition; with sixteen on the grid again, a photo dragged from
// the list is refused with the message as it reaches the grid, and nothing moves. Then the
// types "元写真の登録(&R)..." offers.
TEST(MosaroJourney, ListPhotosDroppedOnAFullCellAndOnAFullGridAndTheTypesToRegister) {
  driver::ProgramFolder folder("mosaro");
  std::vector<COLORREF> colours;
  std::string args;
  for (int i = 0; i < 16; ++i) {
    const COLORREF colour = RGB(24 + 14 * i, 150, 230 - 12 * i);
    colours.push_back(colour);
    const std::string path = folder.File("TMP\\c" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(suitetest::WriteBmp24(path, 64, 48, [&](int, int) { return colour; }));
    args += " \"" + path + "\"";
  }
  driver::Program mosaro(folder, "Mosaro.EXE", args);
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForPhotos(mosaro, 16, frame));
  HWND list = Item(frame, IDC_PHOTO_LIST);
  HWND grid = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (grid = Item(frame, 200)) != nullptr; }));
  WaitDrawn(mosaro, frame);
  const RECT gridArea = driver::RectInShot(frame, grid);
  const RECT listArea = driver::RectInShot(frame, list);
  driver::Shot shot;
  auto where = [&](int photo) { return ColourBox(shot, gridArea, colours[photo]); };
  auto redNames = [&] { return shot.CountPixels(RGB(192, 0, 0), listArea); };
  // Sixteen lie on the grid four by four: photo 0 at the block's top left, 1 right of it and
  // 4 below it.
  RECT first = {}, second = {}, below = {};
  ASSERT_TRUE(driver::WaitUntil([&] {
    shot = driver::Shot::OfWindow(frame);
    first = where(0), second = where(1), below = where(4);
    return !IsRectEmpty(&first) && !IsRectEmpty(&second) && !IsRectEmpty(&below) && redNames() == 0;
  })) << redNames();
  shot.Save("mosaro-list-drop-start");
  // A click on a photo of the grid selects it in the list.
  auto selectedItem = [&] { return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); };
  driver::Click(frame, ShotToClient(frame, Centre(below)));
  EXPECT_TRUE(driver::WaitUntil([&] { return selectedItem() == 4; }, 5000)) << selectedItem();
  ASSERT_GT(second.left, first.right);
  const LONG pitch = below.top - first.top;
  ASSERT_GT(pitch, 0);
  // (the row above the block shows in part)
  RECT above = second, aboveShown = {};
  OffsetRect(&above, 0, -pitch);
  ASSERT_TRUE(IntersectRect(&aboveShown, &above, &gridArea));
  ASSERT_GT(aboveShown.bottom - aboveShown.top, 20);
  // A photo's thumbnail in the list (the item's middle may lie beyond the list's visible
  // part, under its scroll bar).
  auto thumbnail = [&](int index) {
    const RECT item = driver::ListViewItemRect(list, index);
    POINT p = {item.left + 30, (item.top + item.bottom) / 2};
    MapWindowPoints(list, frame, &p, 1);
    return p;
  };
  // Photo 0 let go outside the grid leaves it: its name turns red.
  driver::Drag(frame, ShotToClient(frame, Centre(first)), ShotToClient(frame, Centre(listArea)));
  EXPECT_TRUE(driver::WaitUntil([&] {
    shot = driver::Shot::OfWindow(frame);
    return IsRectEmpty(&(first = where(0))) && redNames() > 20;
  })) << redNames();
  // Dragged from the list onto photo 1's cell: photo 0 shows there, photo 1 one row up, and
  // no name is red. (The Down key on the way takes the list's own selection, which the press
  // gave photo 0, on to photo 1: what is selected after the drop is the drop's doing.)
  EXPECT_TRUE(DragWithKeyBeforeTheRelease(frame, thumbnail(0), ShotToClient(frame, Centre(second)), VK_DOWN,
                                          [&] { return selectedItem() == 0; }, [&] { return selectedItem() == 1; }))
      << selectedItem();
  RECT moved = {};
  EXPECT_TRUE(driver::WaitUntil([&] {
    shot = driver::Shot::OfWindow(frame);
    first = where(0), moved = where(1);
    return EqualRect(&first, &second) && redNames() == 0;
  })) << redNames();
  shot.Save("mosaro-list-drop-full-cell");
  // The photo dropped is the one selected.
  EXPECT_TRUE(driver::WaitUntil([&] { return selectedItem() == 0; }, 5000)) << selectedItem();
  EXPECT_TRUE(EqualRect(&moved, &aboveShown))
      << moved.left << "," << moved.top << " " << aboveShown.left << "," << aboveShown.top;
  // Sixteen on the grid: photo 1 dragged from the list onto photo 0 is refused as it comes.
  driver::Drag(frame, thumbnail(1), ShotToClient(frame, Centre(first)));
  const std::string refused = DismissBox(mosaro);
  EXPECT_NE(refused.find("配置画面に配置できる写真の枚数は最大１６枚です。"), std::string::npos) << refused;
  WaitDrawn(mosaro, frame);
  shot = driver::Shot::OfWindow(frame);
  shot.Save("mosaro-list-drop-sixteen");
  RECT now = where(0);
  EXPECT_TRUE(EqualRect(&now, &first));
  now = where(1);
  EXPECT_TRUE(EqualRect(&now, &moved));
  EXPECT_EQ(redNames(), 0u);
  // Photo 4 clicked, then photo 0 moved from its cell to the empty one it first lay in
  // (above photo 4): the photo moved is the one selected.
  driver::Click(frame, ShotToClient(frame, Centre(below)));
  EXPECT_TRUE(driver::WaitUntil([&] { return selectedItem() == 4; }, 5000)) << selectedItem();
  RECT home = below;
  OffsetRect(&home, 0, -pitch);
  driver::Drag(frame, ShotToClient(frame, Centre(first)), ShotToClient(frame, Centre(home)));
  EXPECT_TRUE(driver::WaitUntil([&] {
    shot = driver::Shot::OfWindow(frame);
    now = where(0);
    return EqualRect(&now, &home) != FALSE;
  })) << now.left << "," << now.top << " " << home.left << "," << home.top;
  EXPECT_TRUE(driver::WaitUntil([&] { return selectedItem() == 0; }, 5000)) << selectedItem();
  // "元写真の登録(&R)..." lists the built-in format and each plug-in's format in the program
  // folder with all of its extensions, after the entry for every type.
  driver::ChooseMenu(frame, "FR");
  HWND open = mosaro.WaitForWindow("#32770", "元になる写真を選択してください(複数指定可)");
  ASSERT_NE(open, nullptr);
  // It opens in the folder of the photos registered (here from the command line).
  EXPECT_EQ(driver::FileDialogFolder(open), folder.File("TMP"));
  HWND types = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (types = GetDlgItem(open, 0x470)) != nullptr; }));
  std::vector<std::string> typeNames;
  // (read as the system's dialog keeps them, in Unicode)
  for (LRESULT i = 0, n = SendMessageW(types, CB_GETCOUNT, 0, 0); i < n; ++i) {
    wchar_t wide[256] = {};
    char text[512] = {};
    if (SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 256) SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide));
    WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    typeNames.push_back(text);
  }
  EXPECT_EQ(typeNames, (std::vector<std::string>{"全種類", "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)", "BMPﾌｧｲﾙ (*.BMP)",
                                                 "JPEGﾌｧｲﾙ (*.JPG;*.JPEG;*.JPE)", "GIF ﾌｧｲﾙ (*.GIF)", "PNGﾌｧｲﾙ (*.PNG)"}));
  driver::Shot::OfWindow(open).Save("mosaro-register-types");
  driver::ClickButton(open, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(open); }));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  ASSERT_NO_FATAL_FAILURE(AnswerYesToTheCloseQuestion(mosaro));
}

}  // namespace

// While photos given on the command line register, a close and a stage command posted to the
// main window change nothing: the registration ends with every photo in the list on the
// layout stage, and the program closes afterwards as usual.
TEST(MosaroJourney, CloseAndStageCommandWhilePhotosRegisterWaitForTheRegistration) {
  driver::ProgramFolder folder("mosaro");
  std::string args;
  const int kPhotos = 12;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = folder.File("TMP\\r" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(suitetest::WriteBmp24(path, 1600, 1200, [&](int x, int y) {
      return static_cast<COLORREF>(RGB((x * 7 + i * 20) & 255, (y * 5) & 255, ((x ^ y) + i) & 255));
    }));
    args += " \"" + path + "\"";
  }
  driver::Program mosaro(folder, "Mosaro.EXE", args);
  HWND adding = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (adding = mosaro.FindWindow("#32770", "画像を登録中です")) != nullptr; }, 60000));
  HWND frame = GetWindow(adding, GW_OWNER);
  ASSERT_NE(frame, nullptr);
  // The main window takes no input meanwhile.
  EXPECT_FALSE(IsWindowEnabled(frame));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  PostMessageA(frame, WM_COMMAND, ID_STAGE_COMPOSE, 0);
  PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
  // (the dialog is still there once the messages were taken: they came between photos)
  const bool stillAdding = IsWindow(adding) != FALSE;
  ASSERT_TRUE(driver::WaitUntil([&] { return !mosaro.Running() || !IsWindow(adding); }, 120000));
  ASSERT_TRUE(mosaro.Running()) << "the program ended while its photos registered";
  EXPECT_TRUE(stillAdding);
  EXPECT_TRUE(IsWindowEnabled(frame));
  HWND list = Item(frame, IDC_PHOTO_LIST);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::ListViewItems(list).size() == kPhotos; }))
      << driver::ListViewItems(list).size();
  mosaro.WaitIdle();
  // Still the layout stage: its picture (200), not the compose stage's (201).
  EXPECT_NE(Item(frame, 200), nullptr);
  EXPECT_EQ(Item(frame, 201), nullptr);
  PostMessageA(frame, WM_CLOSE, 0, 0);
  ASSERT_NO_FATAL_FAILURE(AnswerYesToTheCloseQuestion(mosaro));
}

// A composition whose only neighbour finds no place: after the notice the reference photo
// stays placed and shown, its name marked in the list, and it can be written out; the notice
// is not shown again while nothing changed, neither on the output stage nor back on the
// compose stage.
TEST(MosaroJourney, AFailedCompositionKeepsTheReferencePhotoShownAndWritable) {
  _controlfp(_MCW_EM, _MCW_EM);
  driver::ProgramFolder folder("mosaro");
  // Two views of the scene looking apart: nothing of the one shows in the other.
  driver::Program mosaro(folder, "Mosaro.EXE", WriteViews(folder, "apart", {0.0, 2.6}));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForPhotos(mosaro, 2, frame));
  mosaro.WaitIdle();
  ClickStage(frame, ID_STAGE_COMPOSE);
  // The notice's "ヘルプ" without the help file says so, over the notice.
  HWND noticeBox = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (noticeBox = FindBox(mosaro)) != nullptr; }, 180000));
  mosaro.WaitIdle();
  driver::ClickButton(noticeBox, IDHELP);
  HWND helpBox = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (helpBox = FindBox(mosaro)) != nullptr && helpBox != noticeBox; }))
      << driver::DescribeWindows(noticeBox);
  EXPECT_NE(driver::DescribeWindows(helpBox).find("PHX.HLP"), std::string::npos) << driver::DescribeWindows(helpBox);
  driver::ClickButton(helpBox, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return FindBox(mosaro) == noticeBox; }));
  const std::string notice = DismissBox(mosaro, 180000);
  EXPECT_NE(notice.find("合成できていない元写真があります。"), std::string::npos) << notice;
  EXPECT_EQ(StatusText(frame), "合成できない元写真がありました。");
  WaitDrawn(mosaro, frame);
  MeasurePane(frame, 201);
  // The reference photo shows in the pane, and its name in the list in the fixed photos'
  // dark blue.
  ClientShot shown(frame);
  EXPECT_TRUE(driver::WaitUntil([&] {
    shown = ClientShot(frame);
    return NonWhite(shown) > 2000;
  })) << NonWhite(shown);
  shown.shot.Save("mosaro-compose-failed");
  HWND compoList = Item(frame, IDC_COMPO_PHOTO_LIST);
  ASSERT_NE(compoList, nullptr);
  EXPECT_GT(shown.shot.CountPixels(RGB(0, 0, 192), driver::RectInShot(frame, compoList)), 20u);
  // The output stage: no notice again, the output command ready.
  ClickStage(frame, ID_STAGE_OUTPUT);
  MeasurePane(frame, 203);
  WaitDrawn(mosaro, frame);
  EXPECT_FALSE(driver::WaitUntil([&] { return FindBox(mosaro) != nullptr; }, 3000))
      << driver::DescribeWindows(FindBox(mosaro));
  EXPECT_TRUE(driver::WaitUntil([&] { return NonWhite(ClientShot(frame)) > 2000; }));
  // Written out as a BMP: the reference photo's picture, not an empty one.
  const std::string out = folder.File("TMP\\kept.bmp");
  ASSERT_NO_FATAL_FAILURE(WriteOutputBmp(mosaro, frame, out));
  {
    std::ifstream f(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GT(bytes.size(), 54u);
    size_t white = 0, shades = 0;
    for (size_t i = 54; i + 2 < bytes.size(); i += 3) {
      white += bytes[i] == '\xFF' && bytes[i + 1] == '\xFF' && bytes[i + 2] == '\xFF';
      ++shades;
    }
    EXPECT_LT(white, shades / 2) << white << " of " << shades;
  }
  // Back on the compose stage: neither the search nor the notice comes again.
  ClickStage(frame, ID_STAGE_COMPOSE);
  MeasurePane(frame, 201);
  EXPECT_FALSE(driver::WaitUntil([&] { return FindBox(mosaro) != nullptr; }, 3000))
      << driver::DescribeWindows(FindBox(mosaro));
  // F1 ("ヘルプの表示") without the help file says so too.
  driver::Key(frame, VK_F1);
  const std::string noHelp = DismissBox(mosaro);
  EXPECT_NE(noHelp.find("PHX.HLP"), std::string::npos) << noHelp;
  PostMessageA(frame, WM_CLOSE, 0, 0);
  ASSERT_NO_FATAL_FAILURE(AnswerYesToTheCloseQuestion(mosaro));
}

// Ten crops of one strip of a smooth scene, given at start-up, are laid out in two rows of
// five: the bottom row's crops do not overlap the ones above them, and the composition joins
// only some. What it joined shows after ズームフィット on the compose and the output stages;
// ファイルへ出力 writes it; the close box and はい then end the program normally.
TEST(MosaroJourney, APartlyJoinedCompositionShowsWritesAndEnds) {
  _controlfp(_MCW_EM, _MCW_EM);
  driver::ProgramFolder folder("mosaro");
  const int kCrop = 1200, kStep = 600, kCount = 10, kWidth = kStep * (kCount - 1) + kCrop;
  const std::vector<uint32_t> px = scene::SmoothScene(kWidth, kCrop, 11);
  std::string args;
  for (int i = 0; i < kCount; ++i) {
    const std::string path = folder.File("TMP\\part" + std::to_string(i) + ".bmp");
    suitetest::WriteBmp24(path, kCrop, kCrop, [&](int x, int y) {
      return static_cast<COLORREF>(px[static_cast<size_t>(y) * kWidth + i * kStep + x]);
    });
    args += " \"" + path + "\"";
  }
  driver::Program mosaro(folder, "Mosaro.EXE", args);
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForPhotos(mosaro, 10, frame, 120000));
  mosaro.WaitIdle();
  ClickStage(frame, ID_STAGE_COMPOSE);
  const std::string notice = DismissBox(mosaro, 240000);
  EXPECT_NE(notice.find("合成できていない元写真があります。"), std::string::npos) << notice;
  // The stage's picture after 表示 > ズームフィット shows the photos joined.
  auto fittedShows = [&](int pictureId, const char* shotName) {
    MeasurePane(frame, pictureId);
    WaitDrawn(mosaro, frame);
    driver::ChooseMenu(frame, "VF");
    WaitDrawn(mosaro, frame);
    ClientShot shown(frame);
    EXPECT_TRUE(driver::WaitUntil([&] {
      shown = ClientShot(frame);
      return NonWhite(shown) > 4000;
    })) << shotName << " " << NonWhite(shown);
    shown.shot.Save(shotName);
  };
  fittedShows(201, "mosaro-partly-composed");
  ClickStage(frame, ID_STAGE_OUTPUT);
  fittedShows(203, "mosaro-partly-output");
  ASSERT_NO_FATAL_FAILURE(WriteOutputBmp(mosaro, frame, folder.File("TMP\\partly.bmp")));
  mosaro.WaitIdle();
  ClickCloseBox(frame);
  ASSERT_NO_FATAL_FAILURE(AnswerYesToTheCloseQuestion(mosaro));
}

// Two upright photos of the scene, a little apart, join into a tall picture. Its output
// form shows the size (long side as offered, then 1600 typed into the field), and ファイルへ
// 出力 writes the picture at that size, every row the form shows.
TEST(MosaroJourney, ATallCompositionIsWrittenAtTheSizeItsFormShows) {
  _controlfp(_MCW_EM, _MCW_EM);
  driver::ProgramFolder folder("mosaro");
  driver::Program mosaro(folder, "Mosaro.EXE", WriteViews(folder, "tall", {-0.05, 0.05}, 320, 960));
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForPhotos(mosaro, 2, frame));
  mosaro.WaitIdle();
  ClickStage(frame, ID_STAGE_COMPOSE);
  ASSERT_TRUE(driver::WaitUntil([&] { return StatusText(frame) == "合成処理は完了しました。" || FindBox(mosaro); },
                                180000))
      << StatusText(frame);
  ASSERT_EQ(FindBox(mosaro), nullptr) << driver::DescribeWindows(FindBox(mosaro));
  ClickStage(frame, ID_STAGE_OUTPUT);
  MeasurePane(frame, 203);
  WaitDrawn(mosaro, frame);
  const struct {
    const char* typed;  // into the long side's field; null: as offered
    const char* file;
  } rows[] = {{nullptr, "TMP\\tall.bmp"}, {"1600", "TMP\\tall1600.bmp"}};
  for (const auto& row : rows) {
    HWND side = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (side = Item(frame, IDC_LONG_SIDE)) != nullptr; }))
        << driver::DescribeWindows(frame);
    if (row.typed) {
      RECT r;
      GetClientRect(side, &r);
      driver::Click(side, Centre(r));
      driver::Key(side, VK_END);
      for (int i = 0; i < 4; ++i) driver::Key(side, VK_BACK);
      driver::Type(side, row.typed);
      EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(Item(frame, IDC_OUTPUT_HEIGHT)) == row.typed; }))
          << driver::Text(side) << ": " << driver::Text(Item(frame, IDC_OUTPUT_HEIGHT));
    }
    mosaro.WaitIdle();
    long shownW = 0, shownH = 0;
    EXPECT_EQ(std::sscanf(driver::Text(Item(frame, IDC_OUTPUT_WIDTH)).c_str(), "%ld", &shownW), 1);
    EXPECT_EQ(std::sscanf(driver::Text(Item(frame, IDC_OUTPUT_HEIGHT)).c_str(), "%ld", &shownH), 1);
    std::printf("%s: %ld x %ld shown\n", row.file, shownW, shownH);
    // The picture is tall, more than twice as high as wide: its height is the long side.
    EXPECT_LT(2 * shownW, shownH);
    EXPECT_EQ(std::to_string(shownH), driver::Text(side));
    const std::string out = folder.File(row.file);
    ASSERT_NO_FATAL_FAILURE(WriteOutputBmp(mosaro, frame, out));
    mosaro.WaitIdle();
    std::ifstream f(out, std::ios::binary);
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ReadBmpHeads(f, fh, ih);
    EXPECT_EQ(ih.biWidth, shownW) << row.file;
    EXPECT_EQ(std::labs(ih.biHeight), shownH) << row.file;
    // The picture reaches its last row: the middle of the bottom row shows the photos.
    const long w = ih.biWidth, stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bottom(static_cast<size_t>(stride));
    f.seekg(ih.biHeight > 0 ? fh.bfOffBits : fh.bfOffBits + stride * (std::labs(ih.biHeight) - 1));
    f.read(reinterpret_cast<char*>(bottom.data()), stride);
    long shown = 0;
    for (long x = w / 4; x < w * 3 / 4; ++x)
      shown += !(bottom[3 * x] == 255 && bottom[3 * x + 1] == 255 && bottom[3 * x + 2] == 255);
    EXPECT_GT(shown, w / 2 * 9 / 10) << row.file;
  }
  ClickCloseBox(frame);
  ASSERT_NO_FATAL_FAILURE(AnswerYesToTheCloseQuestion(mosaro));
}
