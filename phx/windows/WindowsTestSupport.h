// Shared by the album-window tests: a catalog in a scratch folder with the program folder's
// format plug-ins, and a folder album of pictures made for the test.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/controls/PhxDesign.h"
#include "phx/core/catalog/PhxCategory.h"
#include "platform/testing/SuiteTest.h"

namespace windowstest {

// The program's window design for a scope, chosen from the test designs beside the test
// program ("cellsdesign\DESIGNnn.DSI"); none after it.
class TestDesign {
 public:
  explicit TestDesign(int number) {
    PhxDesign::SetFolder((suitetest::ProgramFolder() + "\\cellsdesign\\").c_str());
    selected = design.Select(number) && design.IsActive();
    SetCurrentDesign(&design);
  }
  ~TestDesign() {
    SetCurrentDesign(nullptr);
    PhxDesign::SetFolder(nullptr);
  }
  PhxDesign design;
  bool selected = false;
};

// The pixel of a tiled picture at (x, y) of its pattern.
inline COLORREF TilePixel(HBITMAP tile, int x, int y) {
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, tile);
  BITMAP info{};
  GetObjectA(tile, sizeof info, &info);
  const COLORREF c = GetPixel(m, ((x % info.bmWidth) + info.bmWidth) % info.bmWidth,
                              ((y % info.bmHeight) + info.bmHeight) % info.bmHeight);
  SelectObject(m, old);
  DeleteDC(m);
  return c;
}

struct AlbumPlace {
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};

  // A folder album "写真" of count w x h BMP files, pixel (x, y) coloured colour(x, y).
  template <class F>
  PhxCategory* FolderAlbum(int count, int w, int h, F colour) {
    const std::string folder = place.Folder("写真");
    for (int i = 0; i < count; ++i)
      catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", w, h, colour);
    return catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
  }
};

// One node of a tree view as the tests read it: its text, its item data and its handle.
struct Node {
  std::string text;
  int32_t id;
  HTREEITEM item;
};

// The children of parent (none or TVI_ROOT: the top nodes) in their order.
inline std::vector<Node> Children(HWND tree, HTREEITEM parent) {
  std::vector<Node> out;
  HTREEITEM i = parent && parent != TVI_ROOT ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree);
  for (; i; i = TreeView_GetNextSibling(tree, i)) {
    char buf[260] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_PARAM;
    it.hItem = i;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&it);
    out.push_back({buf, static_cast<int32_t>(it.lParam), i});
  }
  return out;
}

inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// Keeps the desktop's wallpaper value and the wallpaper file as they were before the test.
class WallpaperGuard {
 public:
  explicit WallpaperGuard(const std::string& file) : file_(file) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      char buffer[1024] = {};
      DWORD size = sizeof buffer, type = 0;
      hadValue_ = RegQueryValueExA(key, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                  ERROR_SUCCESS;
      value_ = buffer;
      RegCloseKey(key);
    }
    hadFile_ = GetFileAttributesA(file_.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (hadFile_) bytes_ = suitetest::ReadAll(file_);
  }
  ~WallpaperGuard() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      if (hadValue_)
        RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(value_.c_str()),
                       static_cast<DWORD>(value_.size() + 1));
      else
        RegDeleteValueA(key, "Wallpaper");
      RegCloseKey(key);
    }
    if (hadFile_)
      suitetest::WriteAll(file_, bytes_.data(), bytes_.size());
    else
      DeleteFileA(file_.c_str());
    // The desktop itself goes back to the old wallpaper too, not only the stored name: a
    // desktop left showing the test's picture disturbs the shell's folder browser later.
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(value_.c_str()),
                          SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
  }

 private:
  std::string file_;
  bool hadValue_ = false;
  std::string value_;
  bool hadFile_ = false;
  std::vector<unsigned char> bytes_;
};

}  // namespace windowstest
