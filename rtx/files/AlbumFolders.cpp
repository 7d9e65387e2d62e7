/*
 * Reads the registered album folders or parts libraries into a table, shows them as a grouped tree
 * and runs a dialog that returns the clicked folder. The table owns the records, and filling a
 * tree writes each item's handle back into its record. Later notifications are resolved through
 * those handles, so the table must live as long as the tree and be filled in again whenever the
 * items are rebuilt. Album texts are not stored in the tree but made on request, following a
 * show-paths flag shared by all users of the tree.
 */
#include "rtx/files/AlbumFolders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "albumtree/AlbumFolderIndex.h"
#include "platform/Sjis.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// The group with this name gets no item of its own; its albums hang directly under the tree's
// root.
constexpr char kRootGroup[] = "###ﾙｰﾄ";
constexpr int kRootImage = 4;
// Last width and height of the chooser; a zero in either leaves the dialog at its own size.
constexpr SettingsField<uint16_t> FolderSelectWidth{ProgramSettings, 721};
constexpr SettingsField<uint16_t> FolderSelectHeight{ProgramSettings, 723};

std::string gTestTreeFile;

}  // namespace

bool& AlbumShowPaths() {
  static bool showPaths = false;
  return showPaths;
}

void SetAlbumTreeFileForTests(const char* path) { gTestTreeFile = path ? path : ""; }

// ---- the table -----------------------------------------------------------------------

PhxRecTable::PhxRecTable(int kind, const char* iniPath) : kind_(kind) {
  // An explicit path wins over the test file, and that one over the album program's own file.
  if (iniPath) path_ = iniPath;
  else if (!gTestTreeFile.empty()) path_ = gTestTreeFile;
  else path_ = AlbumTreeIniPath();
  // The album program's own reading of the file; parts libraries of a kind this program
  // cannot open are left out (and a group left empty by that goes with them).
  const AlbumFolderIndex index = ReadAlbumFolderIndex(
      path_.c_str(), kind_ == 1 ? "Folder" : "Parts",
      [this](const AlbumFolderEntry& entry) { return kind_ == 1 || PartsExtnameChk(entry.path.c_str()) != 0; });
  for (const AlbumFolderGroup& g : index.groups) {
    auto group = std::make_unique<PhxGroupRec>();
    group->name = g.text;
    for (const AlbumFolderEntry& entry : g.folders) {
      auto album = std::make_unique<PhxAlbumRec>();
      if (kind_ == 0) {
        const int partsType = PartsExtnameChk(entry.path.c_str());
        // Only parts get an icon here: type 2 gives image 1, type 3 gives image 2 and other types
        // image 3. Folders keep the default 0.
        album->icon = partsType == 2 ? 1 : partsType == 3 ? 2 : 3;
      }
      album->path = entry.path;
      album->name = entry.name;
      album->diskName = entry.diskName;
      album->hasDiskName = entry.hasDiskName;
      group->albums.push_back(std::move(album));
      ++albumCount_;
    }
    groups_.push_back(std::move(group));
  }
  // Parents are linked in a second pass, when every group exists. The first loop skips no group,
  // so positions in groups_ and index.groups match, and the pointers stay valid because each group
  // is allocated on its own.
  for (size_t i = 0; i < index.groups.size(); ++i)
    if (index.groups[i].parent >= 0) groups_[i]->parent = groups_[static_cast<size_t>(index.groups[i].parent)].get();
}

// Gives null for the root and for group items, which callers use to tell them from albums. Useful
// only after FillAlbumTree: before it all handles are null, and a null item would match the first
// album.
PhxAlbumRec* PhxRecTable::FindAlbumByItem(HTREEITEM item) const {
  for (auto& g : groups_)
    for (auto& a : g->albums)
      if (a->item == item) return a.get();
  return nullptr;
}

// Compares byte for byte, so a path differing only in letter case is not found.
PhxAlbumRec* PhxRecTable::FindAlbumByPath(const char* path) const {
  if (!path || !*path) return nullptr;
  for (auto& g : groups_)
    for (auto& a : g->albums)
      if (a->path == path) return a.get();
  return nullptr;
}

std::string AlbumItemText(const PhxAlbumRec& album, bool showPaths) {
  if (!showPaths) return album.name;
  // Disk DISK1 with path D:\a gives "(DISK1)D:\a".
  if (album.hasDiskName) return "(" + album.diskName + ")" + album.path;
  return album.path;
}

// ---- the tree ------------------------------------------------------------------------

namespace {

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, int image, LPARAM data) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  is.item.pszText = const_cast<char*>(text);
  // The same image for both states keeps the icon from changing when the item is selected.
  is.item.iImage = is.item.iSelectedImage = image;
  is.item.lParam = data;
  return (HTREEITEM)::SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&is);
}

}  // namespace

HIMAGELIST AlbumKindIcons(HINSTANCE module) {
  static HIMAGELIST icons = nullptr;
  // A failed load leaves the handle null, so the next call tries again.
  if (!icons)
    icons = ImageList_LoadImageA(module, MAKEINTRESOURCEA(IDB_ALBUM_KIND_ICONS), 16, 0,
                                 (COLORREF)0x808000, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  return icons;
}

void FillAlbumTree(HWND tree, PhxRecTable& table, const char* root) {
  if (HIMAGELIST icons =
          AlbumKindIcons((HINSTANCE)::GetWindowLongPtrA(tree, GWLP_HINSTANCE)))
    ::SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)icons);
  HTREEITEM rootItem = Insert(tree, TVI_ROOT, root, kRootImage, 0);
  for (auto& g : table.Groups()) {
    // A parent has an item only if it came earlier in the table; otherwise the group goes under
    // the root.
    HTREEITEM parent = g->parent && g->parent->item ? g->parent->item : rootItem;
    if (g->name == kRootGroup) {
      g->item = rootItem;
    } else {
      // A child group shows just its last part: "Root\A\B" under its parent reads "B". A group
      // without a parent keeps its full name. The search is double-byte aware because the second
      // byte of a Shift-JIS character can equal a backslash.
      const char* slash = g->parent ? sjis::FindLast(g->name.c_str(), '\\') : nullptr;
      g->item = Insert(tree, parent, slash ? slash + 1 : g->name.c_str(), kRootImage, 0);
    }
    // The text is left to a callback, so the tree's owner has to answer TVN_GETDISPINFO or the
    // albums show no names.
    for (auto& a : g->albums)
      a->item = Insert(tree, g->item, LPSTR_TEXTCALLBACKA, a->icon, (LPARAM)a.get());
  }
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)rootItem);
  // Done after all insertions, since expanding an item that has no children yet has no effect.
  for (auto& g : table.Groups())
    if (g->item) ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)g->item);
}

void EnsureAlbumPathVisible(HWND tree, const PhxRecTable& table, const char* path) {
  if (const PhxAlbumRec* album = table.FindAlbumByPath(path))
    if (album->item) ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, (LPARAM)album->item);
}

bool AlbumTreeDisplayInfo(PhxRecTable& table, NMTVDISPINFOA& info) {
  PhxAlbumRec* album = table.FindAlbumByItem(info.item.hItem);
  // False for the root and the groups, whose texts the tree holds itself, and for requests that
  // want no text.
  if (!album || !(info.item.mask & TVIF_TEXT) || !info.item.pszText) return false;
  const std::string text = AlbumItemText(*album, AlbumShowPaths());
  std::snprintf(info.item.pszText, size_t(info.item.cchTextMax), "%s", text.c_str());
  return true;
}

// ---- the folder chooser --------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(phxfolderselect, SzDialog)
  EV_COMMAND(IDC_ALBUM_SHOW_PATHS, CmShowPaths),
END_RESPONSE_TABLE;

// Keeps the caller's pointer: path must have room for MAX_PATH bytes and outlive the dialog. It is
// written only when a folder is clicked.
phxfolderselect::phxfolderselect(TWindow* parent, char* path, const char* iniPath)
    : SzDialog(TResId(IDD_ALBUM_FOLDER_SELECT), parent, true), path_(path),
      iniPath_(iniPath ? iniPath : "") {}

phxfolderselect::~phxfolderselect() {}

void phxfolderselect::SetupWindow() {
  SzDialog::SetupWindow();
  HWND h = GetHandle();
  ::CheckDlgButton(h, IDC_ALBUM_SHOW_PATHS, AlbumShowPaths() ? BST_CHECKED : BST_UNCHECKED);
  BeginWaitCursor();
  table_ = std::make_unique<PhxRecTable>(1, iniPath_.empty() ? nullptr : iniPath_.c_str());
  EndWaitCursor();
  // Without any album there is nothing to choose. The cancel is posted, not carried out here, so
  // the window finishes its setup before it closes.
  if (table_->AlbumCount() == 0) {
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  FillAlbumTree(::GetDlgItem(h, IDC_ALBUM_TREE), *table_, "フォルダ");
  const int w = FolderSelectWidth.Get(), ht = FolderSelectHeight.Get();
  // The stored size is set before the window is measured below, so the placement reckons with the
  // final size.
  if (w && ht) ::SetWindowPos(h, nullptr, 0, 0, w, ht, SWP_NOMOVE | SWP_NOZORDER);
  // At the mouse cursor, moved up and left as far as it takes to stay whole on the screen
  // (opened from low in the save dialog, its lower half with the tree's end would be out of
  // reach).
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT r{};
  ::GetWindowRect(h, &r);
  int x = cursor.x, y = cursor.y;
  KeepWholeOnWorkArea(x, y, r.right - r.left, r.bottom - r.top);
  ::SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The size has to be read while the window still exists, so before the base class cleans up. It is
// stored however the dialog was closed.
void phxfolderselect::CleanupWindow() {
  RECT r;
  if (::GetWindowRect(GetHandle(), &r)) {
    FolderSelectWidth.Set(uint16_t(r.right - r.left));
    FolderSelectHeight.Set(uint16_t(r.bottom - r.top));
  }
  SzDialog::CleanupWindow();
}

void phxfolderselect::OnResized(int dWidth, int dHeight) {
  MoveControl(IDC_ALBUM_TREE, 0, 0, dWidth, dHeight);
}

void phxfolderselect::CmShowPaths() {
  HWND h = GetHandle();
  AlbumShowPaths() = ::IsDlgButtonChecked(h, IDC_ALBUM_SHOW_PATHS) == BST_CHECKED;
  HWND tree = ::GetDlgItem(h, IDC_ALBUM_TREE);
  ::SendMessageA(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
  // Deleting the items made every handle in the table stale; filling again from the same table
  // renews them without reading the file.
  if (table_) FillAlbumTree(tree, *table_, "フォルダ");
  ::InvalidateRect(tree, nullptr, TRUE);
}

LRESULT phxfolderselect::EvNotify(UINT id, NMHDR& info) {
  NMHDR* nm = &info;
  const LPARAM lp = reinterpret_cast<LPARAM>(nm);
  // Notifications that come before the table is loaded go to the base class, as there are no
  // records to look up yet.
  if (id != IDC_ALBUM_TREE || !table_) return SzDialog::EvNotify(id, info);
  switch (nm->code) {
    case TVN_GETDISPINFOA:
      AlbumTreeDisplayInfo(*table_, *reinterpret_cast<NMTVDISPINFOA*>(lp));
      return 0;
    case TVN_GETDISPINFOW: {
      // The tree asks in UTF-16 when it takes its parent for a Unicode window.
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(lp);
      PhxAlbumRec* album = table_->FindAlbumByItem(info->item.hItem);
      // The length must be above 0 because the terminator below is written at cchTextMax - 1.
      if (album && (info->item.mask & TVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
        const std::string text = AlbumItemText(*album, AlbumShowPaths());
        const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, info->item.pszText,
                                            info->item.cchTextMax);
        // The conversion returns 0 when the text does not fit and may leave it unterminated. With
        // 260 characters of room, index 259 is set to zero and the text is shown cut off.
        if (n == 0) info->item.pszText[info->item.cchTextMax - 1] = 0;
      }
      return 0;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
      // The same layout up to the new item's handle in both forms.
      auto* tv = reinterpret_cast<NMTREEVIEWA*>(lp);
      // Only a click chooses: moving through the tree with the keys does not.
      if (tv->action != TVC_BYMOUSE) return 0;
      // A click on the root or on a group finds no album, and the chooser stays open.
      PhxAlbumRec* album = table_->FindAlbumByItem(tv->itemNew.hItem);
      if (!album) return 0;
      std::snprintf(path_, MAX_PATH, "%s", album->path.c_str());
      CloseWindow(IDOK);
      return 0;
    }
  }
  return SzDialog::EvNotify(id, info);
}

bool AlbumTreeFileExists() {
  return gTestTreeFile.empty()
             ? AlbumTreeIniExists()
             : ::GetFileAttributesA(gTestTreeFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ChooseAlbumFolder(TWindow* parent, char* path) {
  if (!AlbumTreeFileExists()) return false;
  char chosen[MAX_PATH] = {};
  // The dialog works on a copy, so the caller's path stays as it was when the user cancels.
  std::snprintf(chosen, sizeof chosen, "%s", path ? path : "");
  bool ok = false;
  {
    phxfolderselect dialog(parent, chosen);
    ok = dialog.Execute() == IDOK;
  }
  if (!ok) return false;
  // The folder with a final backslash (double-byte aware).
  const size_t n = std::strlen(chosen);
  // Room is needed for the backslash and the terminator: a length of 258 becomes 259 and just fits
  // in 260 bytes, while 259 leaves no space. A name whose last character merely ends in the byte
  // 0x5C still gets its backslash.
  if (n && !sjis::EndsWithSeparator(chosen) && n + 1 < MAX_PATH) std::strcat(chosen, "\\");
  std::snprintf(path, MAX_PATH, "%s", chosen);
  return true;
}
