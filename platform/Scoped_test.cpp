// The handle owners: each closes what it holds when it ends, hands it over when moved,
// and gives it up untouched when released; selections are undone in reverse order.
#include "platform/Scoped.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "platform/testing/SuiteTest.h"

// Compile-time checks rule out copying, then the tests look at handles from outside the owners: a
// raw value is kept past the inner block, and the system is asked whether it still answers. The
// inner braces therefore matter, since they fix the moment an owner ends, and the checks after
// them read the result. File tests show an open handle through a refused exclusive open; GDI,
// menu, memory and clipboard tests query the object itself. Owners declared later end first, which
// the selection and lock tests depend on.
static_assert(!std::is_copy_constructible_v<ScopedHandle> && !std::is_copy_assignable_v<ScopedHandle>);
static_assert(std::is_nothrow_move_constructible_v<ScopedHandle> &&
              std::is_nothrow_move_assignable_v<ScopedHandle>);
static_assert(!std::is_copy_constructible_v<ScopedFindHandle>);
static_assert(!std::is_copy_constructible_v<ScopedModule>);
static_assert(!std::is_copy_constructible_v<ScopedGdiObject<HBRUSH>>);
// The borrowed DCs and the selection guards declare no move either, so they stay in the scope that
// made them.
static_assert(!std::is_copy_constructible_v<ScopedGetDC>);
static_assert(!std::is_copy_constructible_v<ScopedGetWindowDC>);
static_assert(!std::is_copy_constructible_v<ScopedSelectObject>);

namespace {

// Share mode 0 makes a second open fail for as long as this handle lives, which is what the
// exclusive-open checks detect. OPEN_ALWAYS creates a missing file, so a test can pass a fresh
// name. The caller owns the result; a failure gives INVALID_HANDLE_VALUE, which ScopedHandle
// reports as empty.
HANDLE OpenAlone(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
}

}  // namespace

TEST(ScopedHandle, ClosesAtTheEndAndWhenReset) {
  // The folder is declared before the owners, so their files are closed before it goes away. 表, ソ
  // and 能 end in the byte 5C, so the paths also exercise lead-byte handling.
  suitetest::TempFolder dir("表");
  const std::string a = dir.File("ソ.bin"), b = dir.File("能.bin");
  {
    ScopedHandle file(OpenAlone(a));
    ASSERT_TRUE(file);
    EXPECT_FALSE(suitetest::CanOpenExclusively(a));
    // The argument is evaluated first, so b is already open when Reset closes a; for a moment both
    // are held.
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
  // INVALID_HANDLE_VALUE is what CreateFile returns on failure. The owner stores it unchanged, but
  // IsValid rejects it, so the destructor makes no CloseHandle call.
  ScopedHandle failed(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(failed);
  // A find owner starts from INVALID_HANDLE_VALUE, not null, because that is how FindFirstFile
  // reports failure.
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
    // Move assignment empties second through Release and passes the handle to Reset; third held
    // nothing, so nothing is closed on the way.
    third = std::move(second);
    EXPECT_FALSE(second);  // NOLINT
    EXPECT_FALSE(suitetest::CanOpenExclusively(path));
    raw = third.Release();
    EXPECT_FALSE(third);
  }
  EXPECT_FALSE(suitetest::CanOpenExclusively(path));  // released: still open
  // After Release no owner will close the handle, so the test must do it before the folder is
  // removed.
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
    // A running search keeps the directory itself open, so an exclusive open of the folder is
    // refused until FindClose.
    EXPECT_FALSE(suitetest::CanOpenExclusively(dir.Path()));
  }
  EXPECT_TRUE(suitetest::CanOpenExclusively(dir.Path()));
}

TEST(ScopedModule, UnloadsTheLibrary) {
  const char* const kLibrary = "avifil32.dll";  // a system library no test links
  // The library must not be loaded yet: FreeLibrary lowers a reference count, and an earlier
  // reference would keep the module in place after the owner ends. GetModuleHandle adds no
  // reference, so asking does not disturb the count.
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
    // With every output pointer null the call returns no data and serves as a test of whether the
    // key handle is valid.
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
    // Declared after the brush, so it ends first and puts the original brush back; GDI does not
    // delete a brush that is still selected in a DC.
    ScopedSelectObject select(dc.Get(), brush.Get());
    seen = brush.Get();
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), seen);
    {
      ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
      // A DC keeps one current object of each kind, so selecting and restoring a pen leaves the
      // brush selection alone.
      ScopedSelectObject selectPen(dc.Get(), pen.Get());
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), seen);
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BRUSH), original);
  EXPECT_EQ(GetObjectType(seen), 0u);  // deleted once deselected
  // Reset sets the owner to null, so the value has to be copied beforehand to be queried
  // afterwards.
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
    // LOGPALETTE ends in an array of one entry. The extra member directly behind it supplies the
    // second, matching the entry count of 2 that CreatePalette reads.
    struct {
      LOGPALETTE head;
      PALETTEENTRY more[1];
    } entries = {{0x300, 2, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}}};
    ScopedGdiObject<HPALETTE> palette(CreatePalette(&entries.head));
    const HGDIOBJ before = GetCurrentObject(dc.Get(), OBJ_PAL);
    {
      // The guard sits in its own block so that the old palette is selected back before the
      // palette owner deletes this one.
      ScopedSelectPalette select(dc.Get(), palette.Get(), false);
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PAL), palette.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PAL), before);
  }
  DestroyWindow(window);
}

// The whole window's DC starts at the frame's corner, the client DC inside the frame; each is
// given back to its window when its owner ends.
TEST(ScopedGdi, WholeWindowDcStartsAtTheFrame) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 40, 50, 200, 150, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT frame;
  GetWindowRect(window, &frame);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  // If both corners had the same height, the origin checks below could not tell the two DCs apart.
  ASSERT_NE(client.y, frame.top);  // a caption lies between them
  HDC whole = nullptr;
  {
    ScopedGetWindowDC dc(window);
    ASSERT_TRUE(dc);
    whole = dc.Get();
    EXPECT_EQ(WindowFromDC(whole), window);
    POINT origin{};
    // GetDCOrgEx gives the DC's origin in screen coordinates, so it compares directly with the
    // window rectangle and the converted client corner.
    GetDCOrgEx(whole, &origin);
    EXPECT_EQ(origin.x, frame.left);
    EXPECT_EQ(origin.y, frame.top);
    ScopedGetDC inner(window);
    GetDCOrgEx(inner.Get(), &origin);
    EXPECT_EQ(origin.x, client.x);
    EXPECT_EQ(origin.y, client.y);
  }
  EXPECT_EQ(WindowFromDC(whole), nullptr);
  {
    // GetWindowDC accepts null and returns the screen's DC, which the owner gives back with the
    // same null window.
    ScopedGetWindowDC none(nullptr);
    EXPECT_TRUE(none);  // no window: the screen's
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
    // GetIconInfo creates new bitmaps for the caller; the icon's owner does not cover them, so
    // they are deleted here.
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
    // GlobalFree returns null on success, which shows that the emptied owner had not freed the
    // block.
    EXPECT_EQ(GlobalFree(released), nullptr);  // still ours to free
  }
  EXPECT_EQ(GlobalFlags(rawGlobal), GMEM_INVALID_HANDLE);

  // Here INVALID_HANDLE_VALUE is no failure: it asks for a mapping backed by the paging file, 4096
  // bytes long.
  ScopedHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
  ASSERT_TRUE(mapping);
  void* rawView = nullptr;
  {
    // A size of 0 maps everything from the offset to the end of the mapping.
    ScopedMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    rawView = view.Get();
    static_cast<char*>(rawView)[0] = 1;
  }
  // The mapping handle is still open at this point, so a free address range shows that the view's
  // owner unmapped it.
  MEMORY_BASIC_INFORMATION mbi{};
  ASSERT_NE(VirtualQuery(rawView, &mbi, sizeof mbi), 0u);
  EXPECT_EQ(mbi.State, static_cast<DWORD>(MEM_FREE));
}

TEST(ScopedMemoryAndUser, EachOwnerDestroysWhatItHolds) {
  // A global block: freed at the end, kept when released.
  HGLOBAL kept = nullptr, freed = nullptr;
  {
    ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, 64));
    ScopedGlobal handed(GlobalAlloc(GMEM_MOVEABLE, 32));
    ASSERT_TRUE(block && handed);
    freed = block.Get();
    kept = handed.Release();
    {
      // The block is moveable because fixed blocks keep a lock count of zero, and the count is
      // what shows the lock starting and ending.
      ScopedGlobalLock lock(freed);
      ASSERT_TRUE(lock);
      EXPECT_EQ(1u, GlobalFlags(freed) & GMEM_LOCKCOUNT);
    }
    EXPECT_EQ(0u, GlobalFlags(freed) & GMEM_LOCKCOUNT);
  }
  EXPECT_EQ(32u, GlobalSize(kept));
  EXPECT_EQ(nullptr, GlobalFree(kept));
  EXPECT_FALSE(ScopedGlobalLock(nullptr));
  // A lock ended early, moved or replaced unlocks the block once.
  {
    ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, 16));
    ASSERT_TRUE(block);
    // Reads the count afresh on each call, so the steps below can follow it.
    const auto locks = [&] { return GlobalFlags(block.Get()) & GMEM_LOCKCOUNT; };
    ScopedGlobalLock lock(block.Get());
    ASSERT_TRUE(lock);
    lock.Unlock();
    EXPECT_FALSE(lock);
    EXPECT_EQ(0u, locks());
    // The first Unlock cleared the data pointer, so this one does not reach GlobalUnlock and
    // cannot take away a lock held elsewhere.
    lock.Unlock();
    EXPECT_EQ(0u, locks());
    {
      ScopedGlobalLock first(block.Get());
      ScopedGlobalLock moved(std::move(first));
      EXPECT_FALSE(first);
      EXPECT_TRUE(moved);
      EXPECT_EQ(1u, locks());
      // The target is empty and takes over the lock without a new GlobalLock, so the count stays
      // at 1.
      lock = std::move(moved);
      EXPECT_EQ(1u, locks());
      // The temporary locks first, raising the count to 2; the assignment then unlocks the old
      // lock, back to 1, and the emptied temporary unlocks nothing.
      lock = ScopedGlobalLock(block.Get());
      EXPECT_EQ(1u, locks()) << "the lock it held ends with the new one";
    }
    // The two inner owners ended empty, so the remaining lock belongs to the outer one.
    EXPECT_EQ(1u, locks());
    lock = ScopedGlobalLock();
    EXPECT_EQ(0u, locks());
  }

  // A menu, an icon, an image list and a metafile.
  HIMAGELIST images = nullptr;
  {
    // The last two arguments reserve room and set the growth step; they add no images, hence the
    // count of 0 below.
    ScopedImageList list(ImageList_Create(16, 16, ILC_COLOR24, 1, 1));
    ASSERT_TRUE(list);
    images = list.Get();
    EXPECT_EQ(0, ImageList_GetImageCount(images));
  }
  EXPECT_FALSE(ImageList_Destroy(images));  // already destroyed: the list is not known any more
  // A view of a mapping: unmapped at the end, so the mapping's last reference goes with its
  // handle.
  {
    ScopedHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(mapping);
    MEMORY_BASIC_INFORMATION info{};
    void* address = nullptr;
    {
      ScopedMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 4096));
      ASSERT_TRUE(view);
      address = view.Get();
      ASSERT_NE(0u, VirtualQuery(address, &info, sizeof info));
      EXPECT_EQ(MEM_COMMIT, info.State);
    }
    ASSERT_NE(0u, VirtualQuery(address, &info, sizeof info));
    EXPECT_EQ(MEM_FREE, info.State);
  }
  HMENU menu = nullptr;
  HICON icon = nullptr;
  HMETAFILE meta = nullptr;
  {
    ScopedMenu m(CreatePopupMenu());
    // One bit per pixel makes a row of 32 pixels 4 bytes, and 32 rows make 128 bytes for each
    // mask.
    const BYTE andBits[4 * 32] = {}, xorBits[4 * 32] = {};
    ScopedIcon i(CreateIcon(nullptr, 32, 32, 1, 1, andBits, xorBits));
    // CloseMetaFile uses up the recording DC and returns the metafile, so the DC needs no owner of
    // its own.
    ScopedMetaFile f(CloseMetaFile(CreateMetaFileA(nullptr)));
    ASSERT_TRUE(m && i && f);
    menu = m.Get();
    icon = i.Get();
    meta = f.Get();
    EXPECT_TRUE(IsMenu(menu));
    // With a null buffer the call returns the size needed, which is above zero even for an empty
    // recording because of its header; a deleted metafile gives 0.
    EXPECT_NE(0u, GetMetaFileBitsEx(meta, 0, nullptr));
  }
  EXPECT_FALSE(IsMenu(menu));
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(icon, &info));
  EXPECT_EQ(0u, GetMetaFileBitsEx(meta, 0, nullptr));
}

TEST(ScopedMemoryAndUser, TheClipboardClosesWithItsOwner) {
  HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  // Another test may hold the clipboard for a moment: try again for a while.
  bool opened = false;
  // Up to 100 tries with 50 ms pauses wait about 5 seconds. The owner lives inside the loop body,
  // so a failed try ends with nothing to close and a successful one closes the clipboard before
  // the checks after the loop.
  for (int tries = 0; tries < 100 && !opened; ++tries) {
    ScopedClipboard clipboard(window);
    if (!clipboard) {
      Sleep(50);
      continue;
    }
    opened = true;
    EXPECT_EQ(window, GetOpenClipboardWindow());
  }
  ASSERT_TRUE(opened);
  // Compared with this window and not with null, since another program may have opened the
  // clipboard in the meantime.
  EXPECT_NE(window, GetOpenClipboardWindow());
  DestroyWindow(window);
}
