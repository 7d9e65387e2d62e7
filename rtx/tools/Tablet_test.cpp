// The pressure tablet against the stand-in library: the context it opens, the pressures it
// scales by the tablet's axes and the press mark, a cursor change, and the flushing of
// light packets.
#include "rtx/tools/Tablet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

class StandInTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\') + 1);
    // Wine loads its own library even by a full path unless the native one comes first.
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
      static const char kNativeFirst[] = "native,builtin";
      ::RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst), sizeof kNativeFirst);
      ::RegCloseKey(key);
    }
    library = ::LoadLibraryA((folder + "wintab\\wintab32.dll").c_str());
    ASSERT_NE(nullptr, library);
    ForgetWintab();
    ASSERT_TRUE(IsWintabLoaded());
    configure = reinterpret_cast<void(WINAPI*)(int, int, int, int)>(::GetProcAddress(library, "WintabStandInConfigure"));
    queue = reinterpret_cast<int(WINAPI*)(const int*, int)>(::GetProcAddress(library, "WintabStandInQueue"));
    pending = reinterpret_cast<int(WINAPI*)()>(::GetProcAddress(library, "WintabStandInPending"));
    queueSize = reinterpret_cast<int(WINAPI*)()>(::GetProcAddress(library, "WintabStandInQueueSize"));
    reset = reinterpret_cast<void(WINAPI*)()>(::GetProcAddress(library, "WintabStandInReset"));
    setPressureButton = reinterpret_cast<void(WINAPI*)(int)>(::GetProcAddress(library, "WintabStandInSetPressureButton"));
    getContext = reinterpret_cast<BOOL(WINAPI*)(wintab::Context, wintab::LogContextA*)>(
        ::GetProcAddress(library, MAKEINTRESOURCEA(wintab::kGetA)));
    ASSERT_TRUE(configure && queue && pending && queueSize && reset && setPressureButton && getContext) << "the stand-in library";
    reset();
    window = ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
  }
  void TearDown() override {
    if (window) ::DestroyWindow(window);
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    ForgetWintab();
  }
  void Queue(int cursor, std::initializer_list<int> pressures, int tangent = 512) {
    for (int p : pressures) {
      const int packet[6] = {cursor, 1, 10, 20, p, tangent};
      ASSERT_EQ(1, queue(packet, 1));
    }
  }

  HMODULE library = nullptr;
  HWND window = nullptr;
  void(WINAPI* configure)(int, int, int, int) = nullptr;
  int(WINAPI* queue)(const int*, int) = nullptr;
  int(WINAPI* pending)() = nullptr;
  int(WINAPI* queueSize)() = nullptr;
  void(WINAPI* reset)() = nullptr;
  void(WINAPI* setPressureButton)(int) = nullptr;
  BOOL(WINAPI* getContext)(wintab::Context, wintab::LogContextA*) = nullptr;
};

// The context: its name, packets at 0x41E in the suite's layout, y growing downward, a
// queue of 40; cursor messages and the physical id only from version 1.2 on.
TEST_F(StandInTablet, TheContextAndWhatTheVersionAllows) {
  struct Case {
    int version;
    bool cursorMessages;  // asked for
    UINT options;         // cursor-message option given
    int32_t physicalId;
  };
  for (const Case& c : {Case{0x0104, true, wintab::kOptionCursorMessages, 0x4A01}, Case{0x0104, false, 0, 0x4A01},
                        Case{0x0101, true, 0, 0}}) {
    SCOPED_TRACE(c.version);
    configure(c.version, 1023, 0, 1023);
    WTablet tablet(window, c.cursorMessages);
    ASSERT_TRUE(tablet.IsOpen());
    wintab::LogContextA context{};
    ASSERT_TRUE(getContext(tablet.Context(), &context));
    EXPECT_STREQ("Quor Pressuer", context.name);
    EXPECT_EQ(c.options, context.options & wintab::kOptionCursorMessages);
    EXPECT_EQ(0x41Eu, context.messageBase);
    EXPECT_EQ(0xDE0u, context.packetData);
    EXPECT_EQ(0xDE0u, context.moveMask);
    EXPECT_EQ(context.buttonDownMask, context.buttonUpMask);
    EXPECT_EQ(0, context.outOrgX);
    EXPECT_EQ(-::GetSystemMetrics(SM_CYSCREEN), context.outExtY);
    EXPECT_EQ(40, queueSize());
    EXPECT_EQ(c.physicalId, tablet.QueryCursorInfo());
  }
}

// Pressures scale by the axis above the press mark; below it a packet reads 1 (and still
// counts as read); a mark at the axis maximum leaves no range: -1.
TEST_F(StandInTablet, PressuresScaleAboveThePressMark) {
  configure(0x0104, 1123, 100, 1023);
  WTablet tablet(window, true);
  ASSERT_TRUE(tablet.IsOpen());
  Queue(1, {50, 100, 1123, 611});
  TabletSample s{};
  const int expected[] = {1, 0, 255, 127};
  for (int e : expected) {
    ASSERT_TRUE(tablet.GetPacket(s));
    EXPECT_EQ(e, s.pressure);
    EXPECT_EQ(1, s.kind);
    EXPECT_EQ(10, s.x);
    EXPECT_EQ(20, s.y);
    EXPECT_EQ(::MulDiv(512, 255, 1023), s.tangent);
  }
  EXPECT_EQ(1023, tablet.PressureRange());
  EXPECT_EQ(100, tablet.PressMark());
  EXPECT_FALSE(tablet.GetPacket(s)) << "the queue is empty";

  // The same pen keeps the ranges it read; a change from tip to eraser reads them again,
  // here from a tablet whose press mark is its axis maximum: no range, -1.
  configure(0x0104, 500, 500, 0);
  Queue(1, {600});
  ASSERT_TRUE(tablet.GetPacket(s));
  EXPECT_EQ(::MulDiv(500, 255, 1023), s.pressure) << "the tip's ranges are kept";
  Queue(2, {500});
  ASSERT_TRUE(tablet.GetPacket(s));
  EXPECT_EQ(2, s.kind);
  EXPECT_EQ(2, tablet.CurrentCursor());
  EXPECT_EQ(0, tablet.PressureRange());
  EXPECT_EQ(-1, s.pressure) << "a mark at the axis maximum leaves no range";
  EXPECT_EQ(-1, s.tangent) << "no tangent axis";
}

// The pressure button goes through the cursor's 32-entry button map; a number the map
// cannot hold names no button.
TEST_F(StandInTablet, ThePressureButtonIsMappedOnlyBelow32) {
  WTablet tablet(window, true);
  ASSERT_TRUE(tablet.IsOpen());
  const struct {
    int reported, expected;
  } cases[] = {{0, 31}, {3, 28}, {31, 0}, {32, 255}, {40, 255}, {255, 255}};
  for (const auto& c : cases) {
    setPressureButton(c.reported);
    tablet.ReadPressureRange();
    EXPECT_EQ(c.expected, tablet.PressureButton()) << c.reported;
  }
}

TEST_F(StandInTablet, FlushingTakesLightPacketsUpToTheFirstFirmOne) {
  configure(0x0104, 1023, 100, 1023);
  WTablet tablet(window, true);
  ASSERT_TRUE(tablet.IsOpen());
  TabletSample s{};
  EXPECT_FALSE(tablet.FlushPackets(s)) << "nothing queued";
  Queue(1, {10, 20});
  EXPECT_TRUE(tablet.FlushPackets(s)) << "light packets only: taken all";
  EXPECT_EQ(1, s.pressure);
  EXPECT_EQ(0, pending());
  Queue(1, {10, 623, 1023});
  EXPECT_TRUE(tablet.FlushPackets(s));
  EXPECT_EQ(::MulDiv(523, 255, 923), s.pressure) << "stops at the first firm packet";
  EXPECT_EQ(1, pending());
}

}  // namespace
