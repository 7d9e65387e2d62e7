/*
 * Runs a modal dialog that shows an index file's groups and folders as a tree and hands back the
 * path of the folder picked. PickAlbumFolder keeps a Picker on its stack and passes it to
 * PickerProc, which reads the index on WM_INITDIALOG, fills the tree and records the margins that
 * later resizing needs. Tree items carry pointers into that index, and their texts are fetched on
 * demand, so the check box can switch between names and paths. A mouse click on a folder posts
 * IDOK, whose handler writes the result. The window size outlives each dialog in a file-wide
 * variable.
 */
#include "mosaro/app/AlbumFolderPicker.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroRules.h"
#include "albumtree/AlbumFolderIndex.h"
#include "platform/Scoped.h"
#include "platform/classlib/TTreeWindow.h"

namespace mosaro {

namespace {

constexpr int kMinWidth = 243, kMinHeight = 212;

// The size the user last gave the picker, for the rest of the run.
SIZE gRemembered = {0, 0};

// The state of one dialog run, reached through DWLP_USER. Tree items point at entries inside
// index, so it must not be reassigned or resized once the tree is filled.
struct Picker {
  std::string file;
  std::string* result = nullptr;
  AlbumFolderIndex index;
  ScopedImageList images;  // destroyed with the dialog
  HWND status = nullptr;
  SIZE size = {0, 0};     // the window's size at the last layout
  SIZE margins = {0, 0};  // from the tree's right and bottom edges to the client's
};

HWND Tree(HWND dialog) { return GetDlgItem(dialog, IDC_FOLDER_TREE); }

// Gives null for no item, and also for the root and the groups, which are inserted with a data
// value of 0.
const AlbumFolderEntry* EntryOf(HWND tree, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMA data = {};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  if (!TreeView_GetItem(tree, &data)) return nullptr;
  return reinterpret_cast<const AlbumFolderEntry*>(data.lParam);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, int image, LPARAM data) {
  return TTreeNode(tree, parent).AddChild(text, data, image, image);
}

// A group goes under its parent only if the parent's node already exists, so parents must come
// earlier in the index. For example, group 2 with parent 0 hangs under items[0], but with parent 5
// it finds a null node and lands under the root with its full text.
void FillTree(HWND dialog, Picker& p) {
  HWND tree = Tree(dialog);
  p.images.Reset(ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FOLDER_KINDS), 16, 1,
                                      RGB(0, 128, 128), IMAGE_BITMAP, LR_CREATEDIBSECTION));
  if (p.images) TreeView_SetImageList(tree, p.images.Get(), TVSIL_NORMAL);
  HTREEITEM root = Insert(tree, TVI_ROOT, "フォルダ", 4, 0);
  std::vector<HTREEITEM> items(p.index.groups.size(), nullptr);
  for (size_t g = 0; g < p.index.groups.size(); ++g) {
    const AlbumFolderGroup& group = p.index.groups[g];
    if (group.parent >= 0 && items[static_cast<size_t>(group.parent)])
      items[g] = Insert(tree, items[static_cast<size_t>(group.parent)], GroupLeafName(group.text).c_str(), 4, 0);
    else if (lstrcmpiA(group.text.c_str(), "###ﾙｰﾄ") == 0)
      items[g] = root;
    else
      items[g] = Insert(tree, root, group.text.c_str(), 4, 0);
    // The reference matters: the address stored is that of the entry in the index, and a loop copy
    // would leave it dangling.
    for (const AlbumFolderEntry& folder : group.folders)
      Insert(tree, items[g], LPSTR_TEXTCALLBACKA, 0, reinterpret_cast<LPARAM>(&folder));
  }
  TreeView_Expand(tree, root, TVE_EXPAND);
  for (HTREEITEM item : items)
    if (item) TreeView_Expand(tree, item, TVE_EXPAND);
  if (!items.empty() && items[0]) TreeView_EnsureVisible(tree, items[0]);
  SetWindowLongA(tree, GWL_STYLE, GetWindowLongA(tree, GWL_STYLE) & ~WS_TABSTOP);
}

// The tree keeps its margins to the right and bottom edges; the check box and the buttons
// keep their places to the bottom (and the buttons to the right) edge.
void Resize(HWND dialog, Picker& p, int width, int height) {
  // Differences from the last layout, in window sizes. Going from 300x400 to 340x380 gives 40 and
  // -20: the buttons move 40 right and 20 up, the check box only 20 up.
  const int dw = width - p.size.cx, dh = height - p.size.cy;
  p.size = SIZE{width, height};
  RECT client;
  GetClientRect(dialog, &client);
  HWND tree = Tree(dialog);
  RECT r;
  GetWindowRect(tree, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(tree, r.left, r.top, client.right - p.margins.cx - r.left, client.bottom - p.margins.cy - r.top, TRUE);
  for (int id : {IDC_FOLDER_SHOW_PATHS, IDOK, IDCANCEL}) {
    HWND h = GetDlgItem(dialog, id);
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left + (id == IDC_FOLDER_SHOW_PATHS ? 0 : dw), r.top + dh, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  // The status bar works out its own place from its parent when it gets WM_SIZE, so the zero
  // parameters suffice.
  if (p.status) SendMessageA(p.status, WM_SIZE, 0, 0);
  InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR CALLBACK PickerProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<Picker*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      p = reinterpret_cast<Picker*>(lp);
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      p->index = ReadAlbumFolderIndex(p->file.c_str());
      // Leaving before the status bar exists keeps status null, which makes WM_SIZE skip the
      // layout until the posted close arrives.
      if (p->index.folderCount == 0) {
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        return TRUE;
      }
      p->status = CreateWindowExA(0, STATUSCLASSNAMEA, "  ", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
      SendMessageA(p->status, SB_SIMPLE, TRUE, 0);
      SendMessageA(p->status, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("  "));
      RECT status, client, tree;
      GetWindowRect(p->status, &status);
      GetClientRect(dialog, &client);
      HWND treeWindow = Tree(dialog);
      GetWindowRect(treeWindow, &tree);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&tree), 2);
      // Makes room for the status bar before the margins are taken. With a bar 20 high, a tree
      // bottom of 200 becomes 180, and a client height of 230 then gives a bottom margin of 50.
      tree.bottom -= status.bottom - status.top;
      MoveWindow(treeWindow, tree.left, tree.top, tree.right - tree.left, tree.bottom - tree.top, FALSE);
      p->margins = SIZE{client.right - tree.right, client.bottom - tree.bottom};
      RECT window;
      GetWindowRect(dialog, &window);
      p->size = SIZE{window.right - window.left, window.bottom - window.top};
      FillTree(dialog, *p);
      // Must come last: the size change sends WM_SIZE, and Resize relies on the status bar,
      // margins and size set above. Before any layout has stored a size the width is 0, and the
      // template's size stays.
      if (gRemembered.cx >= kMinWidth)
        SetWindowPos(dialog, nullptr, 0, 0, gRemembered.cx, gRemembered.cy, SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
      return TRUE;
    }
    case WM_SIZE:
      // WM_SIZE can arrive before WM_INITDIALOG has stored the pointer, hence the null test.
      if (p && p->status) {
        RECT window;
        GetWindowRect(dialog, &window);
        gRemembered = SIZE{window.right - window.left, window.bottom - window.top};
        Resize(dialog, *p, gRemembered.cx, gRemembered.cy);
      }
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!p || hdr->idFrom != IDC_FOLDER_TREE) return FALSE;
      if (hdr->code == TVN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(lp);
        const auto* folder = reinterpret_cast<const AlbumFolderEntry*>(info->item.lParam);
        if (folder && (info->item.mask & TVIF_TEXT) && info->item.cchTextMax > 0) {
          const bool paths = IsDlgButtonChecked(dialog, IDC_FOLDER_SHOW_PATHS) == BST_CHECKED;
          lstrcpynA(info->item.pszText, (paths ? folder->displayPath : folder->name).c_str(), info->item.cchTextMax);
        }
        return TRUE;
      }
      // Moving the selection by keyboard reports another action, so the user can browse without
      // closing the dialog. Groups and the root carry 0 and are not chosen by a click.
      if (hdr->code == TVN_SELCHANGEDA) {
        auto* info = reinterpret_cast<NMTREEVIEWA*>(lp);
        // One click on a folder chooses it.
        if (info->action == TVC_BYMOUSE && info->itemNew.lParam) {
          TreeView_SelectItem(hdr->hwndFrom, info->itemNew.hItem);
          SetFocus(hdr->hwndFrom);
          // Paints the new selection now, because the IDOK handler sleeps and no painting happens
          // meanwhile.
          UpdateWindow(hdr->hwndFrom);
          // Posted, so the tree finishes its own click handling before the dialog ends.
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_FOLDER_SHOW_PATHS:
          // Item texts are callbacks, so a repaint is enough to have them asked for again in the
          // other form.
          InvalidateRect(Tree(dialog), nullptr, TRUE);
          return TRUE;
        // With a group or nothing selected the dialog still ends with IDOK, and the result stays
        // empty as PickAlbumFolder left it.
        case IDOK: {
          HWND tree = Tree(dialog);
          if (const AlbumFolderEntry* folder = EntryOf(tree, TreeView_GetSelection(tree))) {
            // The chosen item stays in sight a moment before the picker goes.
            Sleep(500);
            *p->result = folder->path;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      // A tree view does not destroy its normal image list, so the dialog releases it here.
      if (p) p->images.Reset();
      return FALSE;
  }
  return FALSE;
}

}  // namespace

std::string AlbumFolderIndexFile() {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  // No separator is added, so FolderOf has to return the folder with its trailing backslash.
  return FolderOf(program) + "DOC\\PHXTREE.INI";
}

// Parses the file on each call and tests the same count that makes the dialog close at once.
bool HasAlbumFolders(const std::string& indexFile) { return ReadAlbumFolderIndex(indexFile.c_str()).folderCount > 0; }

// The picker can live on the stack because the call returns only after the dialog has ended. If
// the dialog cannot be created, the system's failure value comes back instead of a button id, with
// path empty.
INT_PTR PickAlbumFolder(HWND owner, const std::string& indexFile, std::string& path) {
  path.clear();
  Picker picker;
  picker.file = indexFile;
  picker.result = &path;
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FOLDER_PICKER), owner, PickerProc,
                         reinterpret_cast<LPARAM>(&picker));
}

}  // namespace mosaro
