/*
 * Plays the host's part towards a plug-in library. PluginHost loads it and keeps the entry from
 * its format record; a test sends requests through that entry with a HostPicture, whose callbacks
 * hand out planes and count the calls. Dialog commands block their caller, so WithDialog runs them
 * on the test's thread while a second one finds the dialog and drives it. ReadHelpHint measures a
 * control inside such a dialog, and the two PluginTest checks put these parts together.
 */
#include "PluginHost.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/testing/SuiteTest.h"

namespace xtdtest {

// Every early return leaves entry_ null, which is how Loaded reports a missing library or export.
PluginHost::PluginHost(const char* fileName) {
  const std::string path = suitetest::ProgramFolder() + "\\" + fileName;
  module_ = LoadLibraryA(path.c_str());
  if (!module_) return;
  auto count = (XTNDCountProc)(void*)GetProcAddress(module_, XTND_EXPORT_COUNT);
  auto getInfo = (XTNDGetInfoProc)(void*)GetProcAddress(module_, XTND_EXPORT_GET_INFO);
  if (!count || !getInfo) return;
  count_ = count();
  std::memset(&info_, 0xCD, sizeof info_);  // the plug-in must clear it
  getInfo(0, &info_);
  entry_ = info_.entry;
}

PluginHost::~PluginHost() {
  // The entry and the code behind it go with the module, so a copied entry must not be called
  // after this.
  if (module_) FreeLibrary(module_);
}

namespace {

XTNDPicture* XTND_CALL Allocate(XTNDPicture* record) {
  // The callback gets only the record, so its owner is found by stepping back by the member's
  // offset. This holds only for a record that sits inside a HostPicture.
  HostPicture* host = reinterpret_cast<HostPicture*>(reinterpret_cast<char*>(record) - offsetof(HostPicture, record));
  // Counted before the failure cases, so a refused or throwing allocation shows up in the count
  // too.
  ++host->allocations;
  if (host->failAllocation) return nullptr;
  if (host->throwOnAllocation == 1) throw std::bad_alloc();
  if (host->throwOnAllocation == 2) throw std::runtime_error("host failure");
  record->rowBytes = XTND_ROW_BYTES(record->width, record->bitsPerPixel);
  // Filled with 0xEE rather than zero, so that bytes the plug-in leaves unwritten do not pass for
  // black or index 0.
  host->pixels.assign((size_t)record->rowBytes * record->height, 0xEE);
  record->pixels = host->pixels.data();
  if (record->maskKind) {
    // Mask kind 1 has one bit a pixel, any other kind that is not zero has eight.
    record->maskRowBytes = XTND_ROW_BYTES(record->width, record->maskKind == 1 ? 1 : 8);
    host->mask.assign((size_t)record->maskRowBytes * record->height, 0xEE);
    record->mask = host->mask.data();
  }
  return record;
}

void XTND_CALL Release(XTNDPicture* record) {
  HostPicture* host = reinterpret_cast<HostPicture*>(reinterpret_cast<char*>(record) - offsetof(HostPicture, record));
  ++host->releases;
  host->pixels.clear();
  host->mask.clear();
  // The vectors are empty now, so the record must not keep pointing at their old storage.
  record->pixels = record->mask = nullptr;
}

}  // namespace

// The record points at this object's own palette, so a copy of a HostPicture would still refer to
// the first one's.
HostPicture::HostPicture() {
  record.palette = palette;
  record.allocate = &Allocate;
  record.release = &Release;
  record.background = XTND_NO_BACKGROUND;
}

void HostPicture::Describe(uint32_t width, uint32_t height, uint32_t colourType, uint32_t bits, uint32_t colours) {
  record.width = width;
  record.height = height;
  record.colorType = colourType;
  record.bitsPerPixel = bits;
  record.paletteEntries = colours;
  record.rowBytes = XTND_ROW_BYTES(width, bits);
  pixels.assign((size_t)record.rowBytes * height, 0);
  record.pixels = pixels.data();
}

// A visible dialog of this process with the caption: tests of other processes may show
// the same dialog on the shared desktop at the same time.
static HWND OwnDialog(const char* caption, DWORD process) {
  struct Search {
    const char* caption;
    DWORD process;
    HWND found;
  } search = {caption, process, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        Search* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char text[64] = {}, cls[16] = {};
        GetWindowTextA(window, text, sizeof text);
        GetClassNameA(window, cls, sizeof cls);
        // "#32770" is the window class of standard dialogs; together with the process and the
        // caption it keeps other windows with the same title out.
        if (owner == s->process && IsWindowVisible(window) && std::strcmp(text, s->caption) == 0 &&
            std::strcmp(cls, "#32770") == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The driver looks up to 1000 times with 10 ms between, so for about ten seconds. drive must get
// the dialog closed, or a modal action never returns and the join is never reached. When action
// ends without a dialog, stop ends the search early.
bool WithDialog(const char* caption, const std::function<void(HWND)>& drive,
                const std::function<void()>& action) {
  std::atomic<bool> found{false}, stop{false};
  const DWORD process = GetCurrentProcessId();
  std::thread driver([&] {
    for (int i = 0; i < 1000 && !stop; ++i) {
      HWND dialog = OwnDialog(caption, process);
      if (dialog) {
        found = true;
        drive(dialog);
        return;
      }
      Sleep(10);
    }
  });
  action();
  stop = true;
  driver.join();
  return found;
}

// The checks run in order and the first that fails sets why and returns with fits still false.
// Visibility, text and margin are read before them, so those are filled even then, unless the
// control does not exist.
HelpHint ReadHelpHint(HWND dialog, int id) {
  HelpHint hint;
  HWND line = GetDlgItem(dialog, id);
  if (!line) {
    hint.why = "no control " + std::to_string(id);
    return hint;
  }
  hint.shown = IsWindowVisible(line) != FALSE;
  char text[256] = {};
  GetWindowTextA(line, text, sizeof text);
  hint.text = text;
  RECT box{}, client{};
  GetWindowRect(line, &box);
  // Two points make the rectangle: its corners go from screen to the dialog's client coordinates,
  // where all the comparisons below are made.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
  GetClientRect(dialog, &client);
  LONG lowest = 0;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    // Hidden controls do not count, so the margin follows what the user sees.
    if (!IsWindowVisible(c) || !GetWindowRect(c, &r)) continue;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    lowest = std::max(lowest, r.bottom);
  }
  hint.margin = client.bottom - lowest;
  RECT inside{};
  // The intersection equals the box only when the whole box lies inside the client area.
  if (!IntersectRect(&inside, &box, &client) || !EqualRect(&inside, &box)) {
    hint.why = "the line reaches out of the dialog";
    return hint;
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // Unlike the margin, this counts hidden controls as well.
    if (c == line) continue;
    RECT other{}, common{};
    GetWindowRect(c, &other);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&other), 2);
    if (IntersectRect(&common, &box, &other)) {
      hint.why = "the line lies over control " + std::to_string(GetDlgCtrlID(c));
      return hint;
    }
  }
  HDC dc = GetDC(line);
  HGDIOBJ was = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0)));
  // Given the line's width, the text is wrapped and the height grows to fit; the width grows only
  // when a single word is too wide. The line's own font has to be selected first, or the measure
  // would be for another one.
  RECT drawn = {0, 0, box.right - box.left, 0};
  DrawTextA(dc, text, -1, &drawn, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, was);
  ReleaseDC(line, dc);
  if (drawn.right > box.right - box.left || drawn.bottom > box.bottom - box.top) {
    hint.why = "the text takes " + std::to_string(drawn.right) + " x " + std::to_string(drawn.bottom) + " of " +
               std::to_string(box.right - box.left) + " x " + std::to_string(box.bottom - box.top);
    return hint;
  }
  hint.fits = true;
  return hint;
}

void PluginTest::ExpectThrowingAllocationFailsRead(const std::string& path) {
  ASSERT_TRUE(host.Loaded());
  const struct {
    int thrown;
    uint16_t error;
  } cases[] = {{1, XTND_ERR_NO_MEMORY}, {2, XTND_ERR_READ}};
  for (const auto& c : cases) {
    HostPicture picture;
    picture.throwOnAllocation = c.thrown;
    uint32_t options = 0;
    // The casts give each null the pointer type that the entry takes from its variable argument
    // list.
    EXPECT_EQ(0, host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &picture.record, &options,
                              0, (HWND) nullptr, (XTNDProgressProc) nullptr));
    EXPECT_EQ(c.error, request.error) << c.thrown;
    EXPECT_EQ(1, picture.allocations);
  }
}

void PluginTest::ExpectHelpFollowsTheHelpFile(const char* caption, int hintId, uint32_t options) {
  ASSERT_TRUE(host.Loaded());
  const std::string table = suitetest::ProgramFolder() + "\\XTD_DHL.TBL";
  // The first pass needs the help file to be absent, so a file already there stops the test
  // instead of being overwritten.
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(table.c_str()));
  long margins[2] = {};
  for (bool present : {false, true}) {
    if (present) {
      ASSERT_TRUE(suitetest::WriteAll(table, "?", 1));
    }
    uint32_t given = options;
    // Starts as the opposite of what is expected, so only a value read from the dialog can satisfy
    // the check.
    bool helpEnabled = !present;
    HelpHint hint;
    ASSERT_TRUE(WithDialog(
        caption,
        [&](HWND dialog) {
          helpEnabled = IsWindowEnabled(GetDlgItem(dialog, 9)) != FALSE;
          hint = ReadHelpHint(dialog, hintId);
          // Posted, not sent: the driver thread goes on at once and the dialog's own message loop
          // handles the cancel.
          PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [&] { host.Entry()(&Request(XTND_CMD_WRITE_OPTIONS_DIALOG), (HWND) nullptr, &given); }));
    if (present) DeleteFileA(table.c_str());
    EXPECT_EQ(present, helpEnabled) << caption;
    EXPECT_EQ(!present, hint.shown) << caption << " " << present;
    EXPECT_EQ(hint.text, "ヘルプファイル(XTD_DHL.TBL)がないため、ヘルプは使えません。") << caption;
    if (!present) {
      EXPECT_TRUE(hint.fits) << caption << ": " << hint.why;
    }
    // false and true index the margins, so 0 is without the help file and 1 with it.
    margins[present] = hint.margin;
  }
  EXPECT_GT(margins[0], 0) << caption;
  EXPECT_NEAR(margins[0], margins[1], 1) << caption;
}

}  // namespace xtdtest
