// Owners of Win32 handles. Each wrapper closes, releases or frees what it holds when it goes
// out of scope, so an early return or a throw between opening and closing leaves nothing
// open. Copying is deleted (two owners would close one handle twice); moving hands the
// handle over and leaves the source empty. Get() lends the handle and the owner keeps it;
// Release() gives it up without closing; Reset() closes the held one and takes another.
//
// Kernel and find handles treat both null and INVALID_HANDLE_VALUE as "none", since the
// calls that make them disagree on which one means failure.
//
// A selection guard restores the DC's previous object when it ends: declare it after the
// owner of the selected object, so the object is deselected before it is deleted.
#pragma once

#include <windows.h>

namespace scoped_detail {

template <typename H, typename Traits>
class Owner {
 public:
  Owner() noexcept = default;
  explicit Owner(H h) noexcept : h_(h) {}
  ~Owner() { Reset(); }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  Owner(Owner&& other) noexcept : h_(other.Release()) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  H Get() const noexcept { return h_; }
  bool IsValid() const noexcept { return Traits::IsValid(h_); }
  explicit operator bool() const noexcept { return IsValid(); }
  H Release() noexcept {
    H h = h_;
    h_ = Traits::None();
    return h;
  }
  void Reset(H h = Traits::None()) noexcept {
    if (Traits::IsValid(h_)) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::None();
};

inline bool IsKernelHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

struct KernelTraits {
  static HANDLE None() { return nullptr; }
  static bool IsValid(HANDLE h) { return IsKernelHandle(h); }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindTraits {
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return IsKernelHandle(h); }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct ChangeNotificationTraits {
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return IsKernelHandle(h); }
  static void Close(HANDLE h) { ::FindCloseChangeNotification(h); }
};
struct ModuleTraits {
  static HMODULE None() { return nullptr; }
  static bool IsValid(HMODULE h) { return h != nullptr; }
  static void Close(HMODULE h) { ::FreeLibrary(h); }
};
struct RegKeyTraits {
  static HKEY None() { return nullptr; }
  static bool IsValid(HKEY h) { return h != nullptr; }
  static void Close(HKEY h) { ::RegCloseKey(h); }
};
struct MemoryDCTraits {
  static HDC None() { return nullptr; }
  static bool IsValid(HDC h) { return h != nullptr; }
  static void Close(HDC h) { ::DeleteDC(h); }
};
template <typename T>
struct GdiTraits {
  static T None() { return nullptr; }
  static bool IsValid(T h) { return h != nullptr; }
  static void Close(T h) { ::DeleteObject(h); }
};

}  // namespace scoped_detail

// A kernel handle (file, process, thread, event, mapping ...): CloseHandle.
using ScopedHandle = scoped_detail::Owner<HANDLE, scoped_detail::KernelTraits>;
// A FindFirstFile search: FindClose.
using ScopedFindHandle = scoped_detail::Owner<HANDLE, scoped_detail::FindTraits>;
// A FindFirstChangeNotification watch: FindCloseChangeNotification.
using ScopedChangeNotification = scoped_detail::Owner<HANDLE, scoped_detail::ChangeNotificationTraits>;
// A library loaded with LoadLibrary(Ex): FreeLibrary.
using ScopedModule = scoped_detail::Owner<HMODULE, scoped_detail::ModuleTraits>;
// An opened or created registry key: RegCloseKey.
using ScopedRegKey = scoped_detail::Owner<HKEY, scoped_detail::RegKeyTraits>;
// A DC made by CreateCompatibleDC or CreateDC: DeleteDC.
using ScopedCreateDC = scoped_detail::Owner<HDC, scoped_detail::MemoryDCTraits>;
// A GDI object (bitmap, brush, pen, font, palette, region): DeleteObject.
template <typename T>
using ScopedGdiObject = scoped_detail::Owner<T, scoped_detail::GdiTraits<T>>;

namespace scoped_detail {

// A DC lent by the window manager: given back with ReleaseDC to the window it came from.
template <typename Acquire>
class BorrowedDC {
 public:
  explicit BorrowedDC(HWND window) noexcept : window_(window), dc_(Acquire::From(window)) {}
  ~BorrowedDC() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  BorrowedDC(const BorrowedDC&) = delete;
  BorrowedDC& operator=(const BorrowedDC&) = delete;
  HDC Get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

struct ClientDC {
  static HDC From(HWND window) { return ::GetDC(window); }
};
struct WholeWindowDC {
  static HDC From(HWND window) { return ::GetWindowDC(window); }
};

}  // namespace scoped_detail

// A window's (or with no window the screen's) DC from GetDC: ReleaseDC to the same window.
using ScopedGetDC = scoped_detail::BorrowedDC<scoped_detail::ClientDC>;
// A window's whole DC, frame and caption included, from GetWindowDC: ReleaseDC to the same
// window. Non-client painting (focus frames, drag lines over the frame) draws through it.
using ScopedGetWindowDC = scoped_detail::BorrowedDC<scoped_detail::WholeWindowDC>;

// Selects an object into a DC and selects the previous one back when it ends.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
      : dc_(dc), previous_(dc && object ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Selects a palette into a DC and selects the previous one back (as a background palette)
// when it ends.
class ScopedSelectPalette {
 public:
  ScopedSelectPalette(HDC dc, HPALETTE palette, bool background) noexcept
      : dc_(dc), previous_(dc && palette ? ::SelectPalette(dc, palette, background ? TRUE : FALSE) : nullptr) {}
  ~ScopedSelectPalette() {
    if (previous_) ::SelectPalette(dc_, previous_, TRUE);
  }
  ScopedSelectPalette(const ScopedSelectPalette&) = delete;
  ScopedSelectPalette& operator=(const ScopedSelectPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_;
};

#include <commctrl.h>

namespace scoped_detail {

struct GlobalTraits {
  static HGLOBAL None() { return nullptr; }
  static bool IsValid(HGLOBAL h) { return h != nullptr; }
  static void Close(HGLOBAL h) { ::GlobalFree(h); }
};
struct IconTraits {
  static HICON None() { return nullptr; }
  static bool IsValid(HICON h) { return h != nullptr; }
  static void Close(HICON h) { ::DestroyIcon(h); }
};
struct MenuTraits {
  static HMENU None() { return nullptr; }
  static bool IsValid(HMENU h) { return h != nullptr; }
  static void Close(HMENU h) { ::DestroyMenu(h); }
};
struct ImageListTraits {
  static HIMAGELIST None() { return nullptr; }
  static bool IsValid(HIMAGELIST h) { return h != nullptr; }
  static void Close(HIMAGELIST h) { ::ImageList_Destroy(h); }
};
struct MappedViewTraits {
  static void* None() { return nullptr; }
  static bool IsValid(void* view) { return view != nullptr; }
  static void Close(void* view) { ::UnmapViewOfFile(view); }
};
struct MetaFileTraits {
  static HMETAFILE None() { return nullptr; }
  static bool IsValid(HMETAFILE h) { return h != nullptr; }
  static void Close(HMETAFILE h) { ::DeleteMetaFile(h); }
};

}  // namespace scoped_detail

// A memory block from GlobalAlloc: GlobalFree. Release() it when the clipboard or another
// owner takes it over.
using ScopedGlobal = scoped_detail::Owner<HGLOBAL, scoped_detail::GlobalTraits>;
// An icon or cursor made by CreateIconIndirect, CopyIcon or ExtractIcon: DestroyIcon.
using ScopedIcon = scoped_detail::Owner<HICON, scoped_detail::IconTraits>;
// A menu made by CreateMenu, CreatePopupMenu or LoadMenu and not attached to a window:
// DestroyMenu.
using ScopedMenu = scoped_detail::Owner<HMENU, scoped_detail::MenuTraits>;
// An image list made by ImageList_Create, ImageList_LoadImage or LVM_CREATEDRAGIMAGE:
// ImageList_Destroy.
using ScopedImageList = scoped_detail::Owner<HIMAGELIST, scoped_detail::ImageListTraits>;
// A view of a file mapping from MapViewOfFile: UnmapViewOfFile.
using ScopedMappedView = scoped_detail::Owner<void*, scoped_detail::MappedViewTraits>;
// A Windows metafile: DeleteMetaFile.
using ScopedMetaFile = scoped_detail::Owner<HMETAFILE, scoped_detail::MetaFileTraits>;

// Locks a global memory block for the owner's life: GlobalUnlock. Unlock ends the lock
// early, as for a block that is handed to the clipboard or to OLE, which take it unlocked;
// an owner moved from or unlocked holds nothing.
class ScopedGlobalLock {
 public:
  ScopedGlobalLock() noexcept = default;
  explicit ScopedGlobalLock(HGLOBAL block) noexcept : block_(block), data_(block ? ::GlobalLock(block) : nullptr) {}
  ~ScopedGlobalLock() { Unlock(); }
  ScopedGlobalLock(const ScopedGlobalLock&) = delete;
  ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;
  ScopedGlobalLock(ScopedGlobalLock&& other) noexcept : block_(other.block_), data_(other.data_) {
    other.data_ = nullptr;
  }
  ScopedGlobalLock& operator=(ScopedGlobalLock&& other) noexcept {
    if (this != &other) {
      Unlock();
      block_ = other.block_;
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  void Unlock() noexcept {
    if (data_) ::GlobalUnlock(block_);
    data_ = nullptr;
  }
  void* Get() const noexcept { return data_; }
  template <typename T>
  T* As() const noexcept { return static_cast<T*>(data_); }
  explicit operator bool() const noexcept { return data_ != nullptr; }

 private:
  HGLOBAL block_ = nullptr;
  void* data_ = nullptr;
};

// The clipboard opened for a window: CloseClipboard. Test it: another program may hold it.
class ScopedClipboard {
 public:
  explicit ScopedClipboard(HWND owner) noexcept : open_(::OpenClipboard(owner) != FALSE) {}
  ~ScopedClipboard() {
    if (open_) ::CloseClipboard();
  }
  ScopedClipboard(const ScopedClipboard&) = delete;
  ScopedClipboard& operator=(const ScopedClipboard&) = delete;
  explicit operator bool() const noexcept { return open_; }

 private:
  bool open_;
};
