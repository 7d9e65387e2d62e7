// The handle owners: each closes what it holds when it ends, hands it over when moved,
// and gives it up untouched when released; selections are undone in reverse order.
#include "platform/Scoped.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "platform/testing/SuiteTest.h"

static_assert(!std::is_copy_constructible_v<ScopedHandle> && !std::is_copy_assignable_v<ScopedHandle>);
static_assert(std::is_nothrow_move_constructible_v<ScopedHandle> &&
              std::is_nothrow_move_assignable_v<ScopedHandle>);
static_assert(!std::is_copy_constructible_v<ScopedFindHandle>);
static_assert(!std::is_copy_constructible_v<ScopedModule>);
static_assert(!std::is_copy_constructible_v<ScopedGdiObject<HBRUSH>>);
static_assert(!std::is_copy_constructible_v<ScopedGetDC>);
static_assert(!std::is_copy_constructible_v<ScopedSelectObject>);

namespace {

HANDLE OpenAlone(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
}

}  // namespace

TEST(ScopedHandle, ClosesAtTheEndAndWhenReset) {
  suitetest::TempFolder dir("表");
  const std::string a = dir.File("ソ.bin"), b = dir.File("能.bin");
  {
    ScopedHandle file(OpenAlone(a));
    ASSERT_TRUE(file);
    EXPECT_FALSE(suitetest::CanOpenExclusively(a));
    file.Reset(OpenAlone(b));  // closes a, holds b
    EXPECT_TRUE(suitetest::CanOpenExclusively(a));
    EXPECT_FALSE(suitetest::CanOpenExclusively(b));
  }
  EXPECT_TRUE(suitetest::CanOpenExclusively(b));
}

TEST(ScopedHandle, NoneIsNullOrInvalidAndIsNeverClosed) {
  ScopedHandle none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Get(), nullptr);
  ScopedHandle failed(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(failed);
  ScopedFindHandle noSearch;
  EXPECT_EQ(noSearch.Get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(noSearch);
}

TEST(ScopedHandle, MovingHandsOverAndReleasingKeepsOpen) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("a.bin");
  HANDLE raw = nullptr;
  {
    ScopedHandle first(OpenAlone(path));
    ScopedHandle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT: the moved-from owner is empty
    ASSERT_TRUE(second);
    ScopedHandle third;
    third = std::move(second);
    EXPECT_FALSE(second);  // NOLINT
    EXPECT_FALSE(suitetest::CanOpenExclusively(path));
    raw = third.Release();
    EXPECT_FALSE(third);
  }
  EXPECT_FALSE(suitetest::CanOpenExclusively(path));  // released: still open
  CloseHandle(raw);
  EXPECT_TRUE(suitetest::CanOpenExclusively(path));
}

TEST(ScopedFindHandle, TheSearchEndsWithItsOwner) {
  suitetest::TempFolder dir("ソ");
  suitetest::WriteAll(dir.File("x.txt"), "x", 1);
  WIN32_FIND_DATAA data;
  {
    ScopedFindHandle find(FindFirstFileA(dir.File("*.*").c_str(), &data));
    ASSERT_TRUE(find);
    EXPECT_FALSE(suitetest::CanOpenExclusively(dir.Path()));
  }
  EXPECT_TRUE(suitetest::CanOpenExclusively(dir.Path()));
}

TEST(ScopedModule, UnloadsTheLibrary) {
  const char* const kLibrary = "avifil32.dll";  // a system library no test links
  ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr);
  {
    ScopedModule module(LoadLibraryA(kLibrary));
    ASSERT_TRUE(module);
    EXPECT_EQ(GetModuleHandleA(kLibrary), module.Get());
  }
  EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
}

TEST(ScopedRegKey, ClosesTheKey) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
  {
    ScopedRegKey key(opened);
    EXPECT_EQ(RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
  }
  EXPECT_NE(RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST(ScopedGdi, SelectionIsUndoneBeforeTheObjectIsDeleted) {
  ScopedCreateDC dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  const HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_BRUSH);
  HBRUSH seen = nullptr;
  {
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(1, 2, 3)));
    ScopedSelectObject select(dc.Get(), brush.Get());
    seen = brush.Get();
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), seen);
    {
      ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
      ScopedSelectObject selectPen(dc.Get(), pen.Get());
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), seen);
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), original);
  EXPECT_EQ(GetObjectType(seen), 0u);  // deleted once deselected
  const HDC raw = dc.Get();
  dc.Reset();
  EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(ScopedGdi, WindowDcAndPaletteSelection) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    ScopedGetDC dc(window);
    ASSERT_TRUE(dc);
    EXPECT_EQ(WindowFromDC(dc.Get()), window);
    struct {
      LOGPALETTE head;
      PALETTEENTRY more[1];
    } entries = {{0x300, 2, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}}};
    ScopedGdiObject<HPALETTE> palette(CreatePalette(&entries.head));
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_PAL);
    {
      ScopedSelectPalette select(dc.Get(), palette.Get(), false);
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PAL), palette.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PAL), before);
  }
  DestroyWindow(window);
}

TEST(ScopedOwners, IconMenuGlobalAndViewAreFreed) {
  HICON rawIcon = nullptr;
  {
    const BYTE andMask[4 * 4] = {}, xorMask[4 * 4] = {};
    ScopedIcon icon(CreateIcon(nullptr, 4, 4, 1, 1, andMask, xorMask));
    ASSERT_TRUE(icon);
    rawIcon = icon.Get();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(rawIcon, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
  }
  ICONINFO gone{};
  EXPECT_FALSE(GetIconInfo(rawIcon, &gone));

  HMENU rawMenu = nullptr;
  {
    ScopedMenu menu(CreatePopupMenu());
    ASSERT_TRUE(menu);
    rawMenu = menu.Get();
    EXPECT_TRUE(IsMenu(rawMenu));
  }
  EXPECT_FALSE(IsMenu(rawMenu));

  HGLOBAL rawGlobal = nullptr;
  {
    ScopedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, 16));
    ASSERT_TRUE(memory);
    rawGlobal = memory.Get();
    EXPECT_EQ(GlobalSize(rawGlobal), 16u);
    ScopedGlobal kept(GlobalAlloc(GMEM_MOVEABLE, 8));
    HGLOBAL released = kept.Release();
    EXPECT_FALSE(kept);
    EXPECT_EQ(GlobalFree(released), nullptr);  // still ours to free
  }
  EXPECT_EQ(GlobalFlags(rawGlobal), GMEM_INVALID_HANDLE);

  ScopedHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
  ASSERT_TRUE(mapping);
  void* rawView = nullptr;
  {
    ScopedMapView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    rawView = view.Get();
    static_cast<char*>(rawView)[0] = 1;
  }
  MEMORY_BASIC_INFORMATION mbi{};
  ASSERT_NE(VirtualQuery(rawView, &mbi, sizeof mbi), 0u);
  EXPECT_EQ(mbi.State, static_cast<DWORD>(MEM_FREE));
}
