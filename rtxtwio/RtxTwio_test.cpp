// RTXTWIO2.EXE: its arithmetic through the library it is built from, and the program itself
// started from the program folder with the callers' command line, on the roads that need no
// TWAIN source.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtxtwio/RtxTwioPicture.h"
#include "rtxtwio/RtxTwioProtocol.h"

namespace {

TEST(RtxTwioCommandLine, TheSwitchesTheWindowAndTheTitle) {
  std::string title60;
  for (int i = 0; i < 30; ++i) title60 += "表";
  const struct { std::string line; int mode; intptr_t window; std::string title; } cases[] = {
      {"RTXTWIO2.EXE", 0, 0, ""},
      {"-Scan2-1234 -APNAME-\"アルバム\"", 1, 1234, "アルバム"},
      {"x -Select2-77 -APNAME-\"\"", 2, 77, ""},
      {"-DRGET-5 -APNAME-\"PHX\"", 3, 5, "PHX"},
      // Each switch found sets the mode: the later in the order acquire, select, report wins.
      {"-DRGET-9 -Scan2-3", 3, 9, ""},
      {"-Scan2-3 -Select2-4", 2, 4, ""},
      // 60 bytes of title: cut to 40, never inside a character.
      {"-Scan2-1 -APNAME-\"" + title60 + "\"", 1, 1, title60.substr(0, 40)},
      {"-Scan2-1 -APNAME-\"a" + title60 + "\"", 1, 1, ("a" + title60).substr(0, 39)},
  };
  for (const auto& c : cases) {
    const rtxtwio::Command command = rtxtwio::ParseCommandLine(c.line.c_str());
    EXPECT_EQ(command.mode, c.mode) << c.line;
    EXPECT_EQ(command.window, c.window) << c.line;
    EXPECT_EQ(command.title, c.title) << c.line;
  }
}

TEST(RtxTwioPicture, SizesResolutionsAndRows) {
  EXPECT_EQ(rtxtwio::Stride(10000, 24), 30000u);
  EXPECT_EQ(rtxtwio::Stride(3, 1), 4u);
  EXPECT_EQ(rtxtwio::Stride(5, 24), 16u);
  // No preferred buffer size: the minimum, or 64 KB.
  EXPECT_EQ(rtxtwio::BufferSize(0, 0), 65536u);
  EXPECT_EQ(rtxtwio::BufferSize(0, 4096), 4096u);
  EXPECT_EQ(rtxtwio::BufferSize(8192, 4096), 8192u);
  EXPECT_EQ(rtxtwio::MappingSize(1000, 256, false), 4u * 256 + 1064);
  EXPECT_EQ(rtxtwio::MappingSize(1000, 256, true), 4u * 256 + 1068);
  EXPECT_EQ(rtxtwio::MappingSize(~0ull - 10, 65536, true), 0u) << "a size that does not fit";

  const struct { int16_t whole; uint16_t fraction, units; int32_t perMetre; } resolutions[] = {
      {300, 0, 0, 11811}, {118, 0, 1, 11800}, {72, 0x8000, 0, 2854}, {300, 0, 2, 0}, {300, 0, 5, 0}};
  for (const auto& r : resolutions)
    EXPECT_EQ(rtxtwio::PixelsPerMetre(r.whole, r.fraction, r.units), r.perMetre) << r.whole << " " << r.units;

  // Two rows of two 24-bit pixels, top row first and packed at 6 bytes: spread to the stride
  // of 8, turned bottom-up, red and blue swapped.
  uint8_t rows[16] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
  rtxtwio::FinishRows(rows, 8, 2, 6, 24, 2);
  const uint8_t expected[12] = {13, 12, 11, 16, 15, 14};
  EXPECT_EQ(std::memcmp(rows, expected, 6), 0);
  const uint8_t top[6] = {3, 2, 1, 6, 5, 4};
  EXPECT_EQ(std::memcmp(rows + 8, top, 6), 0);
}

// The program started from the program folder as the callers start it.
class RtxTwioProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, sizeof windows);
    ASSERT_EQ(::GetFileAttributesA((std::string(windows) + "\\TWAIN_32.DLL").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the manager file must be absent here";
    ready = ::CreateEventA(nullptr, TRUE, FALSE, rtxtwio::kReadyEvent);
    ASSERT_NE(ready, nullptr);
  }
  void TearDown() override {
    EndProgram();
    if (ready) ::CloseHandle(ready);
  }
  // Started with the callers' command line, which does not name the program.
  void Start(const std::string& commandLine) {
    EndProgram();
    const std::string exe = suitetest::ProgramFolder() + "\\" + rtxtwio::kProgramName;
    program = std::make_unique<driver::Program>(exe, driver::Program::CommandLine{commandLine}, "");
    ASSERT_TRUE(program->Started());
  }
  void EndProgram() {
    if (program) program->Kill();
    program.reset();
  }
  // The windows the program shows, by class.
  std::vector<std::string> WindowsOfProgram() {
    struct Found { DWORD pid; std::vector<std::string> classes; } found{program->ProcessId(), {}};
    ::EnumWindows([](HWND w, LPARAM data) -> BOOL {
      auto f = reinterpret_cast<Found*>(data);
      DWORD pid = 0;
      ::GetWindowThreadProcessId(w, &pid);
      char cls[64] = {};
      if (pid == f->pid) {
        ::GetClassNameA(w, cls, sizeof cls);
        f->classes.push_back(cls);
      }
      return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found.classes;
  }
  HANDLE ready = nullptr;
  std::unique_ptr<driver::Program> program;
};

TEST_F(RtxTwioProgram, WithoutASwitchItEndsAtOnceShowingNothing) {
  Start("RTXTWIO2.EXE -APNAME-\"PHX\"");
  const DWORD code = program->WaitForExit(10000);
  ASSERT_NE(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(code, 0u);
  EXPECT_NE(::WaitForSingleObject(ready, 0), WAIT_OBJECT_0);
}

// Without the manager file the acquire cannot start: the event is set at once, nothing is
// shown but the program's own hidden window; and once the caller's window is gone, the
// program ends by itself.
TEST_F(RtxTwioProgram, WithoutTheManagerTheEventIsSetAndAnOrphanedRunEnds) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "RtxTwioTestCaller";
  ::RegisterClassA(&wc);
  HWND caller = ::CreateWindowA("RtxTwioTestCaller", "caller", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(caller, nullptr);
  char line[200];
  std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kAcquireSwitch, (int)(INT_PTR)caller,
                rtxtwio::kTitleSwitch, "写真の整理");
  Start(line);
  ASSERT_EQ(::WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  ::Sleep(300);
  const std::vector<std::string> windows = WindowsOfProgram();
  EXPECT_EQ(std::count(windows.begin(), windows.end(), std::string(rtxtwio::kWindowClass)), 1);
  EXPECT_EQ(std::count(windows.begin(), windows.end(), std::string("#32770")), 0) << "a message was shown";
  HWND window = ::FindWindowA(rtxtwio::kWindowClass, rtxtwio::kWindowTitle);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(window));
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.left, -100);
  EXPECT_EQ(r.top, -100);
  EXPECT_EQ(program->WaitForExit(1000), (DWORD)STILL_ACTIVE) << "a living caller ends it";

  ::DestroyWindow(caller);
  EXPECT_NE(program->WaitForExit(10000), (DWORD)STILL_ACTIVE) << "the orphaned run goes on";
}

}  // namespace

namespace {

// The stand-in source installed where Wine's source manager looks, with the manager file in
// the Windows folder; both taken away again after.
class RtxTwioScan : public RtxTwioProgram {
 protected:
  void SetUp() override {
    RtxTwioProgram::SetUp();
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, sizeof windows);
    managerFile = std::string(windows) + "\\TWAIN_32.DLL";
    source = std::string(windows) + "\\twain_64\\sane.ds";
    backup = source + ".suite";
    ASSERT_TRUE(::CopyFileA(source.c_str(), backup.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA((suitetest::ProgramFolder() + "\\twainsource\\STANDIN.DS").c_str(), source.c_str(), FALSE));
    ASSERT_TRUE(suitetest::WriteAll(managerFile, "MZ", 2));
    config = folder.File("source.ini");
    log = folder.File("source.log");
    ::SetEnvironmentVariableA("TWAIN_STANDIN", config.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "RtxTwioScanCaller";
    ::RegisterClassA(&wc);
    caller = ::CreateWindowA("RtxTwioScanCaller", "caller", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             wc.hInstance, nullptr);
  }
  void TearDown() override {
    RtxTwioProgram::TearDown();
    for (HANDLE h : held) ::CloseHandle(h);
    ::DeleteFileA(managerFile.c_str());
    ::CopyFileA(backup.c_str(), source.c_str(), FALSE);
    ::DeleteFileA(backup.c_str());
    ::SetEnvironmentVariableA("TWAIN_STANDIN", nullptr);
    if (caller) ::DestroyWindow(caller);
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), config.c_str());
  }
  // Starts an acquire and waits for the event; false when it does not come.
  // (a minute by default: the helper starts under Wine beside the other test programs;
  // a feeder of hundreds of pictures is given longer)
  bool Acquire(DWORD ms = 60000) {
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
    ::ResetEvent(ready);
    char line[200];
    std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kAcquireSwitch, (int)(INT_PTR)caller,
                  rtxtwio::kTitleSwitch, "写真");
    Start(line);
    return ::WaitForSingleObject(ready, ms) == WAIT_OBJECT_0;
  }
  // Picture mapping n's bytes (from its header on), empty when there is none.
  const uint8_t* Picture(int n, int32_t* count = nullptr) {
    char name[40];
    std::snprintf(name, sizeof name, rtxtwio::kPictureMappingFormat, rtxtwio::kPictureMappingPrefix, n);
    HANDLE map = ::OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!map) return nullptr;
    held.push_back(map);
    auto view = static_cast<const uint8_t*>(::MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
    if (!view) return nullptr;
    if (n == 0) {
      if (count) std::memcpy(count, view, 4);
      return view + 4;
    }
    return view;
  }
  suitetest::TempFolder folder{"twain"};
  std::string managerFile, source, backup, config, log;
  HWND caller = nullptr;
  std::vector<HANDLE> held;
};

unsigned char SourceByte(int k, int y, int i) { return static_cast<unsigned char>(i * 7 + y * 13 + k * 31); }

// Every pixel row of picture k as the caller must get it: bottom row first, blue first.
::testing::AssertionResult RowsAre(const uint8_t* pixels, int k, int width, int height, int bits) {
  const size_t stride = ((size_t)bits * width + 31) / 32 * 4;
  const size_t packed = ((size_t)bits * width + 7) / 8;
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (size_t i = 0; i < packed; ++i) {
      size_t from = i;
      if (bits == 24) from = i - i % 3 + (2 - i % 3);
      const unsigned char want = SourceByte(k, y, (int)from);
      if (pixels[row * stride + i] != want)
        return ::testing::AssertionFailure() << "picture " << k << " row " << row << " byte " << i << ": "
                                             << (int)pixels[row * stride + i] << " for " << (int)want;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RtxTwioScan, PicturesFromTheSourceArriveInTheMappings) {
  const struct {
    const char* what;
    int type, bits, width, height, units, xres, flavour, padded, preferred, minimum, strip;
    int32_t perMetre;
    uint32_t colours;
  } cases[] = {
      {"colour, three in the feeder", 2, 24, 7, 5, 0, 300, 0, 1, 64, 0, 2, 11811, 0},
      {"grey in cm", 1, 8, 9, 3, 1, 118, 0, 1, 65536, 0, 1000, 11800, 256},
      {"1-bit vanilla", 0, 1, 20, 4, 0, 300, 1, 1, 65536, 0, 1000, 11811, 2},
      {"1-bit chocolate", 0, 1, 20, 4, 0, 300, 0, 1, 65536, 0, 1000, 11811, 2},
      {"colour, rows unpadded, no preferred size", 2, 24, 5, 6, 0, 300, 0, 0, 0, 0, 2, 11811, 0},
      {"palette", 3, 8, 6, 2, 2, 300, 0, 1, 65536, 0, 1000, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::DeleteFileA(config.c_str());
    const int pictures = std::string(c.what).find("three") != std::string::npos ? 3 : 1;
    Set("source", "pictures", std::to_string(pictures));
    Set("source", "log", log);
    for (int k = 0; k < pictures; ++k) {
      const std::string s = "picture" + std::to_string(k);
      Set(s, "type", std::to_string(c.type));
      Set(s, "bits", std::to_string(c.bits));
      Set(s, "width", std::to_string(c.width + k));
      Set(s, "height", std::to_string(c.height));
      Set(s, "units", std::to_string(c.units));
      Set(s, "xres", std::to_string(c.xres));
      Set(s, "flavour", std::to_string(c.flavour));
      Set(s, "padded", std::to_string(c.padded));
      Set(s, "preferred", std::to_string(c.preferred));
      Set(s, "minimum", std::to_string(c.minimum));
      Set(s, "strip", std::to_string(c.strip));
    }
    ASSERT_TRUE(Acquire());
    int32_t count = 0;
    for (int k = 0; k < pictures; ++k) {
      const uint8_t* bitmap = Picture(k, &count);
      ASSERT_NE(bitmap, nullptr) << k;
      if (k == 0) EXPECT_EQ(count, pictures);
      BITMAPINFOHEADER header;
      std::memcpy(&header, bitmap, sizeof header);
      EXPECT_EQ(header.biSize & 0xFFFF, 40u);
      EXPECT_EQ((header.biSize & rtxtwio::kGreyMark) != 0, c.type == 1);
      EXPECT_EQ(header.biWidth, c.width + k);
      EXPECT_EQ(header.biHeight, c.height);
      EXPECT_EQ(header.biBitCount, c.bits);
      EXPECT_EQ(header.biXPelsPerMeter, c.perMetre);
      EXPECT_EQ(header.biClrUsed, c.colours);
      auto table = reinterpret_cast<const RGBQUAD*>(bitmap + 40);
      if (c.type == 0) {
        const BYTE first = c.flavour == 1 ? 255 : 0;
        EXPECT_EQ(table[0].rgbRed, first);
        EXPECT_EQ(table[1].rgbRed, 255 - first);
      }
      if (c.type == 3) {
        EXPECT_EQ(table[5].rgbRed, 5);
        EXPECT_EQ(table[5].rgbGreen, 250);
        EXPECT_EQ(table[5].rgbBlue, 2);
      }
      EXPECT_TRUE(RowsAre(bitmap + 40 + 4 * header.biClrUsed, k, c.width + k, c.height, c.bits));
    }
    for (HANDLE h : held) ::CloseHandle(h);
    held.clear();
    EndProgram();
  }
  // What the source saw: our identity, memory transfers asked for, buffers we own.
  const std::vector<unsigned char> bytes = suitetest::ReadAll(log);
  const std::string seen(bytes.begin(), bytes.end());
  EXPECT_NE(seen.find("opened by Orvanta/QuorTools/RTX TWAIN 1.6 groups 3"), std::string::npos) << seen.substr(0, 400);
  EXPECT_NE(seen.find("set 259 = 2"), std::string::npos);
  EXPECT_NE(seen.find("flags 9"), std::string::npos);
}

}  // namespace

namespace {

// The message box the program shows, its text and caption; closed after reading.
struct Box {
  std::string text, caption;
  bool icon = false;
};
bool TakeBox(DWORD pid, Box* box) {
  struct Found { DWORD pid; HWND box; } found{pid, nullptr};
  // A Wine process and its first window take seconds on a busy machine.
  const DWORD end = ::GetTickCount() + 30000;
  while (!found.box && ::GetTickCount() < end) {
    ::EnumWindows([](HWND w, LPARAM data) -> BOOL {
      auto f = reinterpret_cast<Found*>(data);
      DWORD owner = 0;
      ::GetWindowThreadProcessId(w, &owner);
      char cls[16] = {};
      ::GetClassNameA(w, cls, sizeof cls);
      if (owner == f->pid && std::strcmp(cls, "#32770") == 0 && ::IsWindowVisible(w)) f->box = w;
      return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    if (!found.box) ::Sleep(100);
  }
  if (!found.box) return false;
  char text[256] = {};
  ::GetWindowTextA(found.box, text, sizeof text);
  box->caption = text;
  ::GetDlgItemTextA(found.box, 0xFFFF, text, sizeof text);
  box->text = text;
  // The icon's static control (0x440 here, 0x14 on Windows) shows an icon (its handle is
  // the program's own copy, so which one cannot be told from here).
  HWND icon = ::GetDlgItem(found.box, 0x440);
  if (!icon) icon = ::GetDlgItem(found.box, 0x14);
  box->icon = icon && ::IsWindowVisible(icon) && ::SendMessageA(icon, STM_GETICON, 0, 0) != 0;
  ::PostMessageA(found.box, WM_COMMAND, IDOK, 0);
  return true;
}

// The source's answers are not trusted: a mapping name already taken, counts that lie,
// lengths TWAIN leaves unknown, more pictures than callers take.
TEST_F(RtxTwioScan, UntrustedAnswersEndAPictureAndTheRestIsHandedOver) {
  auto Configure = [&](int pictures) {
    ::DeleteFileA(config.c_str());
    ::DeleteFileA(log.c_str());
    Set("source", "pictures", std::to_string(pictures));
    Set("source", "log", log);
    for (int k = 0; k < pictures && k < 3; ++k) {
      const std::string s = "picture" + std::to_string(k);
      Set(s, "type", "2");
      Set(s, "bits", "24");
      Set(s, "width", "4");
      Set(s, "height", "3");
      Set(s, "preferred", "64");
    }
  };
  auto End = [&] {
    for (HANDLE h : held) ::CloseHandle(h);
    held.clear();
    EndProgram();
  };

  // The second of two pictures lies about what it wrote, or about its rows, or never ends
  // (success without bytes for ever): the first is handed over alone.
  for (const char* lie : {"bytes", "rows", "empty"}) {
    SCOPED_TRACE(lie);
    Configure(2);
    Set("picture1", "lie", lie);
    Set("picture1", "strip", "1");  // a row a strip: the empty ones follow a first row
    ASSERT_TRUE(Acquire());
    int32_t count = 0;
    const uint8_t* first = Picture(0, &count);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(RowsAre(first + 40, 0, 4, 3, 24));
    End();
  }

  // Someone holds the first mapping's name: nothing is written into it.
  {
    Configure(1);
    HANDLE taken = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1 << 20, "QuorTwScanDt0");
    ASSERT_NE(taken, nullptr);
    auto view = static_cast<uint8_t*>(::MapViewOfFile(taken, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    std::memset(view, 0xAB, 1 << 20);
    ASSERT_TRUE(Acquire());
    EXPECT_EQ(view[0], 0xAB);
    EXPECT_EQ(view[4], 0xAB);
    EXPECT_EQ(view[200], 0xAB);
    ::UnmapViewOfFile(view);
    ::CloseHandle(taken);
    End();
  }

  // A length TWAIN leaves unknown: the caller's caption over the warning, nothing handed over.
  {
    Configure(1);
    Set("picture0", "height", "0");
    ::ResetEvent(ready);
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
    char line[200];
    std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kAcquireSwitch, (int)(INT_PTR)caller,
                  rtxtwio::kTitleSwitch, "写真");
    Start(line);
    Box box;
    ASSERT_TRUE(TakeBox(program->ProcessId(), &box));
    EXPECT_EQ(box.text, "サポートしていないデータ形式です。");
    EXPECT_EQ(box.caption, "写真");
    EXPECT_TRUE(box.icon);
    EXPECT_EQ(::WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(Picture(0), nullptr);
    End();
  }

  // 501 pictures in the feeder: the first 500 are handed over, the rest given up.
  {
    Configure(501);
    for (int k = 3; k < 501; ++k) Set("picture" + std::to_string(k), "preferred", "64");
    Set("source", "log", "");
    ASSERT_TRUE(Acquire(180000));
    int32_t count = 0;
    ASSERT_NE(Picture(0, &count), nullptr);
    EXPECT_EQ(count, 500);
    EXPECT_NE(Picture(499), nullptr);
    EXPECT_EQ(Picture(500), nullptr);
    End();
  }
}

}  // namespace

namespace {

// The report names the default source in the caller's 34-byte mapping.
TEST_F(RtxTwioScan, TheReportWritesTheSourcesName) {
  Set("source", "log", log);
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
  HANDLE name = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     (DWORD)rtxtwio::kDriverNameSize, rtxtwio::kDriverNameMapping);
  ASSERT_NE(name, nullptr);
  auto view = static_cast<char*>(::MapViewOfFile(name, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  std::memset(view, 0x7E, rtxtwio::kDriverNameSize);
  char line[200];
  std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kReportSwitch, (int)(INT_PTR)caller,
                rtxtwio::kTitleSwitch, "PHX");
  Start(line);
  EXPECT_EQ(::WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
  EXPECT_STREQ(view, "Stand-in Scanner");
  ::UnmapViewOfFile(view);
  ::CloseHandle(name);
}

}  // namespace

namespace {

// Choosing the source in the manager's own dialog: OK writes the chosen name into the
// caller's mapping, Cancel leaves it; the event comes either way.
TEST_F(RtxTwioScan, TheChoiceOfSourceWritesItsNameOnlyWhenConfirmed) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    HANDLE name = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       (DWORD)rtxtwio::kDriverNameSize, rtxtwio::kDriverNameMapping);
    ASSERT_NE(name, nullptr);
    auto view = static_cast<char*>(::MapViewOfFile(name, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    std::memset(view, 0, rtxtwio::kDriverNameSize);
    ::ResetEvent(ready);
    char line[200];
    std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kSelectSwitch, (int)(INT_PTR)caller,
                  rtxtwio::kTitleSwitch, "PHX");
    Start(line);
    // The dialog is found by its caption as soon as it exists, before its list is made and
    // filled: wait for a filled list, not only for the dialog.
    HWND dialog = nullptr, list = nullptr;
    for (int i = 0; i < 100; ++i) {
      dialog = ::FindWindowA("#32770", "ソースの選択");
      list = dialog ? ::GetDlgItem(dialog, 1001) : nullptr;
      if (list && ::SendMessageA(list, LB_GETCOUNT, 0, 0) >= 1) break;
      ::Sleep(100);
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_GE(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::PostMessageA(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
    EXPECT_EQ(::WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    if (confirm) EXPECT_STREQ(view, "Stand-in Scanner");
    else EXPECT_STREQ(view, "");
    ::UnmapViewOfFile(view);
    ::CloseHandle(name);
    EndProgram();
  }
}

}  // namespace

namespace {

// A source that cannot open tells the user with the caller's caption; one that will not
// enable, gives no picture information or is cancelled ends quietly. The event comes on
// every road and no picture is handed over.
TEST_F(RtxTwioScan, ASourceThatFailsOrIsCancelledHandsOverNothing) {
  const struct { const char* fail; bool cancel; bool box; } cases[] = {
      {"open", false, true}, {"enable", false, false}, {"info", false, false}, {"", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail[0] ? c.fail : "cancel");
    ::DeleteFileA(config.c_str());
    Set("source", "pictures", "1");
    Set("source", "fail", c.fail);
    Set("source", "cancel", c.cancel ? "1" : "0");
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
    ::ResetEvent(ready);
    char line[200];
    std::snprintf(line, sizeof line, rtxtwio::kCommandLineFormat, rtxtwio::kAcquireSwitch, (int)(INT_PTR)caller,
                  rtxtwio::kTitleSwitch, "アルバム");
    Start(line);
    if (c.box) {
      Box box;
      ASSERT_TRUE(TakeBox(program->ProcessId(), &box));
      EXPECT_EQ(box.text, "取り込み機器が選択できていません。");
      EXPECT_EQ(box.caption, "アルバム");
    }
    EXPECT_EQ(::WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    if (!c.box) {
      ::Sleep(300);
      const std::vector<std::string> windows = WindowsOfProgram();
      EXPECT_EQ(std::count(windows.begin(), windows.end(), std::string("#32770")), 0);
    }
    EXPECT_EQ(Picture(0), nullptr);
    for (HANDLE h : held) ::CloseHandle(h);
    held.clear();
    EndProgram();
  }
}

}  // namespace
