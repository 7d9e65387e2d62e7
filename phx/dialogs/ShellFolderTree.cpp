/*
 * Shows the shell's folders in a tree control and keeps a parallel tree of COvTreeItemData
 * records, one per node, hung under root_ and reached through the node's item data. Inserting and
 * deleting must change both trees together. SelectPidl builds the desktop node on first use and
 * walks down an identifier list; opening a node goes through OnItemExpanding to RefreshChildren,
 * which merges what the folder now holds into the existing nodes. AbsoluteOf joins the relative
 * lists up the parent chain, and folders are opened from its result. The class value in a record
 * steers sorting and the check for a changed medium.
 */
#include "phx/dialogs/ShellFolderTree.h"

#include <shlobj.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "phx/dialogs/FolderDialogs.h"
#include "phx/core/base/PhxShell.h"
#include "platform/classlib/TXOwl.h"

namespace shelltree {
namespace {
// Empty functions mean that Windows itself is asked. Both are shared by every tree in the process.
VolumeQuery gVolume;
DriveTypeQuery gDriveType;

// The serial is written only on success, so a caller must look at the result first.
bool ReadSerial(const char* root, uint32_t& serial) {
  if (gVolume) return gVolume(root, serial);
  DWORD s = 0;
  if (!::GetVolumeInformationA(root, nullptr, 0, &s, nullptr, nullptr, nullptr, 0)) return false;
  serial = s;
  return true;
}
UINT DriveType(const char* root) { return gDriveType ? gDriveType(root) : ::GetDriveTypeA(root); }
}  // namespace

void SetVolumeQueries(VolumeQuery volume, DriveTypeQuery driveType) {
  gVolume = std::move(volume);
  gDriveType = std::move(driveType);
}
}  // namespace shelltree

using namespace shelltree;

namespace {
// Marks a drive whose serial has not been read yet; MediaChanged does not count going from this to
// a real serial as a change.
constexpr uint32_t kUnknownSerial = 0xFFFFFFFFu;
// A class value holds the kind in its top byte, the drive type in the next one, and a sorting
// number, such as the drive letter's, in the lowest.
uint32_t Kind(uint32_t klass) { return klass & 0xFF000000u; }
uint32_t DriveTypeOf(uint32_t klass) { return (klass >> 16) & 0xFFu; }
}  // namespace

DEFINE_RESPONSE_TABLE1(COvDirectoryTreeCtrl, TTreeWindow)
  EV_MESSAGE(WM_CHAR, EvChar),
END_RESPONSE_TABLE;

COvDirectoryTreeCtrl::COvDirectoryTreeCtrl(TWindow* parent, int id) : TTreeWindow(parent, id) {
  INITCOMMONCONTROLSEX init = {sizeof init, ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&init);
  Attr.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
  for (uint32_t& s : serials_) s = kUnknownSerial;
  // The order matters: ClassifyItem compares against special_ by index, 0 to 3. A folder the
  // system does not give leaves its entry empty.
  static const int kFolders[4] = {CSIDL_DESKTOP, CSIDL_DRIVES, CSIDL_NETWORK, CSIDL_BITBUCKET};
  for (int i = 0; i < 4; ++i) {
    LPITEMIDLIST list = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, kFolders[i], &list)) && list) {
      special_[i].Attach(list);
      // Without a desktop there is no shell to show: Reset then leaves the tree empty and
      // UpdateItem does nothing.
      if (i == 0) shellMode_ = true;
    }
  }
}

COvDirectoryTreeCtrl::~COvDirectoryTreeCtrl() {
  if (GetHandle() && ::IsWindow(GetHandle())) {
    // The image list belongs to the system and is taken from the control first. The nodes go next,
    // and their records last, so no node is left pointing at a freed record.
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
  }
  FreeData(root_.firstChild);
  root_.firstChild = nullptr;
  delete icons_;
}

// Frees a record, its following siblings and everything below them; recursion goes only as deep as
// the folders do. The control is not touched, so the matching nodes must be removed by the caller.
void COvDirectoryTreeCtrl::FreeData(COvTreeItemData* first) {
  while (first) {
    COvTreeItemData* next = first->next;
    FreeData(first->firstChild);
    delete first;
    first = next;
  }
}

void COvDirectoryTreeCtrl::SetupWindow() {
  TTreeWindow::SetupWindow();
  icons_ = new COvShellIconList;
  SetImageList(icons_->SystemImageList(), TVSIL_NORMAL);
  desktopRoot_ = true;
  resetPending_ = true;
  // An empty list stands for the desktop, so this call runs the pending Reset and selects the top
  // node. The icon list has to exist by then, because UpdateItem skips its work without one.
  SelectPidl(COvShellPidl(), true);
}

LRESULT COvDirectoryTreeCtrl::EvChar(WPARAM wp, LPARAM lp) {
  // Swallowed so that the tree does not take these two as letters of its type-ahead search.
  if (wp == VK_BACK || wp == VK_TAB) return 0;
  return DefaultProcessing();
}

COvTreeItemData* COvDirectoryTreeCtrl::DataOf(HTREEITEM node) const {
  if (!node || node == TVI_ROOT) return nullptr;
  return reinterpret_cast<COvTreeItemData*>(NodeOf(node).GetItemData());
}

// Gives the record whose firstChild list holds the node's children. Top-level nodes have no parent
// record, so root_, which is a member and never deleted, stands in for it.
COvTreeItemData* COvDirectoryTreeCtrl::ListHead(HTREEITEM node) {
  if (!node || node == TVI_ROOT) return &root_;
  return DataOf(node);
}

// Climbs from the node to the top, putting each relative list in front of what is already joined:
// for Temp on C: the result grows from Temp to C:, Temp and then My Computer, C:, Temp. The
// desktop's empty list adds nothing, and a placeholder yields its parent's list.
COvShellPidl COvDirectoryTreeCtrl::AbsoluteOf(HTREEITEM node) const {
  COvShellPidl tail;
  for (HTREEITEM n = node; n; n = TreeView_GetParent(GetHandle(), n)) {
    COvTreeItemData* d = DataOf(n);
    if (d && !d->list.IsEmpty()) tail = d->list + tail;
  }
  return rootPrefix_.IsEmpty() ? tail : rootPrefix_ + tail;
}

HTREEITEM COvDirectoryTreeCtrl::InsertItem(HTREEITEM parent, COvTreeItemData* after, bool first, uint32_t klass,
                                           const COvShellPidl& list, const char* label) {
  COvTreeItemData* head = ListHead(parent);
  if (!head) return nullptr;
  auto* data = new COvTreeItemData;
  data->klass = klass;
  data->list = list;
  TVINSERTSTRUCTA ins = {};
  ins.hParent = parent ? parent : TVI_ROOT;
  // The control gets the node at the end whatever "after" says; that position applies to the
  // record list alone. Visible order comes from SortChildren, which leaves the records as they
  // are.
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = const_cast<char*>(label ? label : "");
  ins.item.lParam = reinterpret_cast<LPARAM>(data);
  auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  // The record is linked only once the control has taken the node, so a failure here leaves both
  // trees unchanged.
  if (!item) {
    delete data;
    return nullptr;
  }
  data->item = item;
  if (first || !head->firstChild) {
    data->next = head->firstChild;
    head->firstChild = data;
  } else {
    COvTreeItemData* at = after;
    // No "after" and not first means append, so the last sibling is looked up.
    if (!at) {
      at = head->firstChild;
      while (at->next) at = at->next;
    }
    data->next = at->next;
    at->next = data;
  }
  return item;
}

HTREEITEM COvDirectoryTreeCtrl::InsertShellItem(HTREEITEM parent, const COvShellFolder& folder,
                                                COvTreeItemData* after, bool first, uint32_t klass,
                                                const COvShellPidl& list) {
  const std::string label = folder.DisplayName(list, SHGDN_INFOLDER);
  HTREEITEM item = InsertItem(parent, after, first, klass, list, label.c_str());
  // Done after the insertion, because icons and attributes need the absolute list, which is found
  // through the node's parent.
  if (item) UpdateItem(item);
  return item;
}

// An empty child that gives an unread node something to open. Its empty list matches no shell
// item, so the next RefreshChildren removes it.
void COvDirectoryTreeCtrl::AddPlaceholder(HTREEITEM node) { InsertItem(node, nullptr, false, 0, COvShellPidl(), ""); }

// Reads icons, share mark and subfolder state again from the shell and brings the children into
// line: an unread node that can open gets a placeholder, one without subfolders loses its
// children.
void COvDirectoryTreeCtrl::UpdateItem(HTREEITEM node) {
  COvTreeItemData* data = DataOf(node);
  if (!shellMode_ || !data || !icons_) return;
  const COvShellPidl absolute = AbsoluteOf(node);
  TVITEMA item = {};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
  item.hItem = node;
  item.iImage = icons_->IconIndex(absolute, SHGFI_LINKOVERLAY);
  item.iSelectedImage = icons_->IconIndex(absolute, SHGFI_OPENICON);
  bool subfolders = true;
  ULONG attributes = SFGAO_HASSUBFOLDER | SFGAO_SHARE;
  const bool removableRoot = Kind(data->klass) == kDrive && DriveTypeOf(data->klass) == DRIVE_REMOVABLE;
  if (data->list.IsEmpty()) {
    // The share bit is left out, so an item with an empty list never shows the share overlay.
    attributes = SFGAO_HASSUBFOLDER;
  } else {
    HTREEITEM parent = TreeView_GetParent(GetHandle(), node);
    try {
      COvShellFolder folder(AbsoluteOf(parent));
      folder.Attributes(data->list, attributes);
    } catch (const TXShell&) {
      // An item the shell cannot describe counts as having no subfolders and loses its children
      // below, unless it is a removable drive.
      attributes = 0;
    }
    // A removable drive keeps its button whatever the shell reports, so it can still be opened
    // once a medium has been put in.
    if (!removableRoot) subfolders = (attributes & SFGAO_HASSUBFOLDER) != 0;
  }
  item.cChildren = subfolders ? 1 : 0;
  item.stateMask = TVIS_OVERLAYMASK;
  // Overlay 1 is the sharing hand; the macro moves the index into the state bits, giving 0x100.
  // Otherwise 0 under the same mask clears an earlier mark.
  item.state = (attributes & SFGAO_SHARE) ? INDEXTOOVERLAYMASK(1) : 0;
  SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  if (subfolders && !data->firstChild) AddPlaceholder(node);
  if (!subfolders) DeleteChildren(node);
}

namespace {

// The display type of the first network resource the shell gives for an item (its data
// object's "Net Resource" block: a count, then the resources, their texts given as offsets
// from the block's start); -1 when there is none or it has no remote name.
int NetResourceDisplayType(const COvShellFolder& folder, const COvShellPidl& child, HWND owner) {
  IDataObject* data = nullptr;
  LPCITEMIDLIST one = child.Get();
  if (!folder.Get() || !one ||
      FAILED(folder.Get()->GetUIObjectOf(owner, 1, &one, IID_IDataObject, nullptr, reinterpret_cast<void**>(&data))) ||
      !data)
    return -1;
  static const UINT format = ::RegisterClipboardFormatA("Net Resource");
  FORMATETC asked = {static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  int type = -1;
  if (format && SUCCEEDED(data->GetData(&asked, &medium))) {
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
      const SIZE_T size = ::GlobalSize(medium.hGlobal);
      if (const auto* block = static_cast<const unsigned char*>(::GlobalLock(medium.hGlobal))) {
        constexpr size_t at = offsetof(NRESARRAY, nr);
        // The block must hold at least one whole resource before it is copied, and the offset of
        // the name is checked against the same size below.
        if (size >= at + sizeof(NETRESOURCEA)) {
          UINT count = 0;
          std::memcpy(&count, block, sizeof count);
          NETRESOURCEA first;
          std::memcpy(&first, block + at, sizeof first);
          // In this block the pointer fields hold offsets, so the value is taken as a number and
          // must never be followed as an address.
          const uintptr_t remote = reinterpret_cast<uintptr_t>(first.lpRemoteName);
          if (count > 0 && remote >= at && remote < size && block[remote] != 0) type = static_cast<int>(first.dwDisplayType);
        }
        ::GlobalUnlock(medium.hGlobal);
      }
    }
    ::ReleaseStgMedium(&medium);
  }
  data->Release();
  return type;
}

}  // namespace

// Works out the class from the parent's class and the shell's attributes. Below My Computer only
// file system items with a drive letter get a drive class, the others 0; below the desktop the
// special folders are recognised by comparing absolute lists.
uint32_t COvDirectoryTreeCtrl::ClassifyItem(const COvShellPidl& child, const COvShellFolder& folder, HTREEITEM parent,
                                            uint32_t parentClass) {
  if (parentClass == kMyComputer) {
    ULONG attributes = SFGAO_FILESYSTEM;
    folder.Attributes(child, attributes);
    if (!(attributes & SFGAO_FILESYSTEM)) return 0;
    const std::string name = folder.DisplayName(child, SHGDN_FORPARSING);
    if (name.size() < 2 || name[1] != ':') return 0;
    char letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    const char root[4] = {letter, ':', '\\', 0};
    const UINT type = DriveType(root);
    // A drive classified anew forgets its old serial, so its first reading is not reported as a
    // changed medium.
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) serials_[letter - 'A'] = kUnknownSerial;
    // A CD-ROM drive D: has type 5 and letter number 3, which gives 0x20050003.
    return kDrive + ((type & 0xFF) << 16) + static_cast<uint32_t>(letter - 'A');
  }
  if (parentClass < 0x01000000u || parentClass == kDesktop) {
    const COvShellPidl absolute = AbsoluteOf(parent) + child;
    if (absolute == special_[0]) return kDesktop;
    if (absolute == special_[1]) return kMyComputer;
    if (absolute == special_[2]) return kNetwork;
    if (absolute == special_[3]) return kRecycleBin;
    return kFolder;
  }
  // Folders inherit the drive type, so one on that CD-ROM becomes 0x80050000 and opening it still
  // checks the medium.
  if (Kind(parentClass) == kDrive || Kind(parentClass) == kFolder) return kFolder | (parentClass & 0x00FF0000u);
  if (Kind(parentClass) == kNetwork || Kind(parentClass) == kNetItem) {
    ULONG attributes = SFGAO_FILESYSTEM;
    folder.Attributes(child, attributes);
    if (attributes & SFGAO_FILESYSTEM) return Kind(parentClass) == kNetItem ? kFolder : kNetItem | 1;
    const int displayType = NetResourceDisplayType(folder, child, GetParentH());
    // The low byte is inverted so that higher display types sort first: type 2 gives 0xFD and
    // comes before type 1 with 0xFE.
    return displayType < 0 ? kNetItem : kNetItem | (~static_cast<uint32_t>(displayType) & 0xFFu);
  }
  return kFolder;
}

int CALLBACK COvDirectoryTreeCtrl::CompareItems(LPARAM a, LPARAM b, LPARAM self) {
  auto* x = reinterpret_cast<COvTreeItemData*>(a);
  auto* y = reinterpret_cast<COvTreeItemData*>(b);
  // The drive type is masked out, so drives sort by letter alone: 0x20050003 counts as 0x20000003,
  // after C: at 0x20000002. Only equal keys are compared by their text.
  const uint32_t mx = x ? x->klass & 0xFF0000FFu : 0, my = y ? y->klass & 0xFF0000FFu : 0;
  if (mx != my) return mx < my ? -1 : 1;
  auto* tree = reinterpret_cast<COvDirectoryTreeCtrl*>(self);
  const std::string tx = x ? tree->NodeOf(x->item).GetText() : "", ty = y ? tree->NodeOf(y->item).GetText() : "";
  return ::lstrcmpA(tx.c_str(), ty.c_str());
}

void COvDirectoryTreeCtrl::SortChildren(HTREEITEM node) {
  TVSORTCB sort = {node, &CompareItems, reinterpret_cast<LPARAM>(this)};
  SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

int COvDirectoryTreeCtrl::RefreshChildren(const COvShellFolder& folder, HTREEITEM node) {
  COvTreeItemData* head = DataOf(node);
  if (!head) return 0;
  const uint32_t parentClass = head->klass;
  // Existing children still met are kept (with their state); the rest vanished.
  std::vector<COvTreeItemData*> existing;
  // The old children are copied out first, so nodes inserted during the loop are not taken for
  // existing ones. The pointers stay valid, since UpdateItem deletes nothing but children of the
  // matched node.
  for (COvTreeItemData* d = head->firstChild; d; d = d->next) existing.push_back(d);
  std::vector<bool> met(existing.size(), false);
  int count = 0;
  bool inserted = false;
  COvTreeItemData* last = nullptr;
  try {
    COvEnumIDList items = folder.Enumerate(GetParentH(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
    for (;;) {
      COvShellPidl child = items.Next();
      if (child.IsEmpty()) break;
      ULONG attributes = SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
      folder.Attributes(child, attributes);
      // Items that are neither in the file system nor lead to it are left out and not counted.
      if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) continue;
      ++count;
      size_t i = 0;
      while (i < existing.size() && (met[i] || existing[i]->list.IsEmpty() || folder.Compare(existing[i]->list, child) != 0)) ++i;
      if (i < existing.size()) {
        met[i] = true;
        // Remembers where the enumeration stands, so a new child is linked behind the one met
        // before it, or first when there was none.
        last = existing[i];
        UpdateItem(existing[i]->item);
        continue;
      }
      HTREEITEM item = InsertShellItem(node, folder, last, last == nullptr, ClassifyItem(child, folder, node, parentClass), child);
      if (item) {
        last = DataOf(item);
        inserted = true;
      }
    }
  } catch (const TXShell&) {
    // The children met before the shell failed stay with their state; only those not
    // reached go.
    count = 0;
  }
  // Placeholders are removed here too, since they were never marked as met.
  for (size_t i = 0; i < existing.size(); ++i)
    if (!met[i]) DeleteNode(existing[i]->item);
  if (inserted) SortChildren(node);
  return count;
}

void COvDirectoryTreeCtrl::DeleteChildren(HTREEITEM node) {
  // DeleteNode unlinks the first record each time, which moves the list on and ends the loop.
  COvTreeItemData* head = ListHead(node);
  while (head && head->firstChild) DeleteNode(head->firstChild->item);
}

// The parent has to be asked for while the node still exists in the control. Records below the
// node are freed here, while the control drops the nodes below by itself.
void COvDirectoryTreeCtrl::DeleteNode(HTREEITEM node) {
  COvTreeItemData* data = DataOf(node);
  if (data) {
    FreeData(data->firstChild);
    data->firstChild = nullptr;
    HTREEITEM parent = TreeView_GetParent(GetHandle(), node);
    COvTreeItemData* head = ListHead(parent);
    // Walks the links rather than the records, so the first child and a later one are unhooked in
    // the same way.
    for (COvTreeItemData** p = head ? &head->firstChild : nullptr; p && *p; p = &(*p)->next) {
      if (*p == data) {
        *p = data->next;
        break;
      }
    }
    delete data;
  }
  SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node));
}

void COvDirectoryTreeCtrl::Reset() {
  SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  FreeData(root_.firstChild);
  root_.firstChild = nullptr;
  desktop_ = nullptr;
  rootPrefix_ = COvShellPidl();
  if (!shellMode_) return;
  SHFILEINFOA info = {};
  ShellFileInfo(special_[0], info, SHGFI_DISPLAYNAME);
  desktop_ = InsertItem(TVI_ROOT, nullptr, false, kDesktop, COvShellPidl(), info.szDisplayName);
  if (!desktop_) return;
  UpdateItem(desktop_);
  // A default folder object stands for the desktop, whose children are read at once in place of
  // the placeholder UpdateItem has just added.
  RefreshChildren(COvShellFolder(), desktop_);
}

// Walks from the desktop one item at a time, opening each node but the last. For My Computer, C:,
// Temp the first two are opened and Temp is just reached. If an item cannot be shown or entered,
// the deepest node reached is returned and, if asked, selected.
HTREEITEM COvDirectoryTreeCtrl::SelectPidl(const COvShellPidl& absolute, bool select) {
  if (!desktopRoot_) return nullptr;
  if (resetPending_) Reset();
  resetPending_ = false;
  if (!desktop_) return nullptr;
  TreeView_Expand(GetHandle(), desktop_, TVE_EXPAND);
  HTREEITEM parent = desktop_;
  HTREEITEM reached = desktop_;
  COvShellFolder folder;
  const int count = absolute.Get() ? absolute.Count() : 0;
  for (int i = 0; i < count; ++i) {
    const COvShellPidl item = absolute.Item(i);
    COvTreeItemData* found = nullptr;
    for (COvTreeItemData* d = DataOf(parent)->firstChild; d; d = d->next)
      if (!d->list.IsEmpty() && folder.Compare(d->list, item) == 0) {
        found = d;
        break;
      }
    HTREEITEM node = nullptr;
    if (found) {
      node = found->item;
    } else {
      try {
        // The item may be missing from the list because RefreshChildren leaves some kinds out, or
        // because it is new; it is then added by itself.
        node = InsertShellItem(parent, folder, nullptr, false, ClassifyItem(item, folder, parent, DataOf(parent)->klass), item);
      } catch (const TXShell&) {
        node = nullptr;
      }
      if (!node) break;
      SortChildren(parent);
    }
    reached = node;
    if (i + 1 < count) {
      try {
        // Children must be loaded before the next pass searches the parent's records for the
        // following item.
        OnItemExpanding(node, TVE_EXPAND);
      } catch (const TXShell&) {
      }
      TreeView_Expand(GetHandle(), node, TVE_EXPAND);
    }
    parent = node;
    try {
      // The folder must move down together with "parent", since Compare and ClassifyItem take
      // lists relative to it.
      folder = folder.BindToChild(item);
    } catch (const TXShell&) {
      break;
    }
  }
  if (select) TreeView_SelectItem(GetHandle(), reached);
  return reached;
}

std::string COvDirectoryTreeCtrl::GetItemPath(HTREEITEM node) {
  if (!node || !DataOf(node)) return std::string();
  const COvShellPidl absolute = AbsoluteOf(node);
  if (absolute.IsEmpty()) return absolute.Path();
  ULONG attributes = SFGAO_LINK;
  try {
    COvShellFolder(AbsoluteOf(TreeView_GetParent(GetHandle(), node))).Attributes(DataOf(node)->list, attributes);
  } catch (const TXShell&) {
    attributes = 0;
  }
  if (attributes & SFGAO_LINK) {
    char path[MAX_PATH] = {};
    // For a link the item's own parsing path is tried first, with the ordinary path as the
    // fallback.
    if (GetShellItemParsingPath(absolute.Get(), path)) return path;
  }
  return absolute.Path();
}

// Compares the drive's present serial with the one stored. From unknown, reading 5 stores it and
// returns false; reading 7 next returns true, and 7 again false. An unreadable drive returns true
// and forgets the serial. Paths without a drive letter and other drive types are never changed.
bool COvDirectoryTreeCtrl::MediaChanged(const char* path) {
  if (!path || !path[0] || path[1] != ':') return false;
  char letter = path[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  const char root[4] = {letter, ':', '\\', 0};
  const UINT type = DriveType(root);
  if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) return false;
  uint32_t& stored = serials_[letter - 'A'];
  uint32_t serial = 0;
  if (!ReadSerial(root, serial)) {
    stored = kUnknownSerial;
    return true;
  }
  const bool changed = stored != serial && stored != kUnknownSerial;
  stored = serial;
  return changed;
}

bool COvDirectoryTreeCtrl::OnItemExpanding(HTREEITEM node, UINT action) {
  COvTreeItemData* data = DataOf(node);
  if (!data) return false;
  const uint32_t type = DriveTypeOf(data->klass);
  if ((type == DRIVE_REMOVABLE || type == DRIVE_CDROM) && MediaChanged(GetItemPath(node).c_str())) {
    // The node may be a folder deep in the drive, while the whole drive is out of date, so the
    // search climbs to the drive. DeleteChildren can then delete the node itself, which must not
    // be used afterwards.
    HTREEITEM drive = node;
    while (drive && !(DataOf(drive) && Kind(DataOf(drive)->klass) == kDrive))
      drive = TreeView_GetParent(GetHandle(), drive);
    if (!drive) drive = node;
    TreeView_Expand(GetHandle(), drive, TVE_COLLAPSE);
    DeleteChildren(drive);
    // Lets the emptied drive be opened again, which reads the new medium.
    AddPlaceholder(drive);
    return true;
  }
  if (action & TVE_EXPAND) {
    try {
      RefreshChildren(COvShellFolder(AbsoluteOf(node)), node);
    } catch (const TXShell&) {
      // A folder that can no longer be opened keeps no stale children.
      DeleteChildren(node);
    }
  }
  return false;
}

void COvDirectoryTreeCtrl::OnSelChanged(const NMTREEVIEWA& nm) {
  HTREEITEM node = nm.itemNew.hItem;
  COvTreeItemData* data = DataOf(node);
  if (!data || node == desktop_) return;
  const uint32_t kind = Kind(data->klass);
  // For these kinds the icon or contents can change while the tree is showing, so they are read
  // again when selected.
  if (data->klass == kRecycleBin || kind == kDrive || kind == kNetItem) UpdateItem(node);
}
