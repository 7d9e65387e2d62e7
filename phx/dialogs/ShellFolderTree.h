// A tree view of the platform shell's folders from the desktop down, as the shell's own
// folder views show them. Children are read when a node opens and merged on each reading,
// so nodes that still exist keep their state; a removable or CD-ROM drive whose medium
// changed goes back to an unread node.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>

#include "phx/windows/ShellNamespace.h"
#include "platform/classlib/TTreeWindow.h"

// One node's own data, held as the node's item data.
struct COvTreeItemData {
  COvTreeItemData* next = nullptr;
  COvTreeItemData* firstChild = nullptr;
  HTREEITEM item = nullptr;
  uint32_t klass = 0;
  COvShellPidl list;  // relative to the parent; empty for the desktop and placeholders
};

namespace shelltree {
constexpr uint32_t kDesktop = 0x10000000;
constexpr uint32_t kMyComputer = 0x11000000;
constexpr uint32_t kNetwork = 0x12000000;
constexpr uint32_t kRecycleBin = 0x13000000;
constexpr uint32_t kDrive = 0x20000000;
constexpr uint32_t kNetItem = 0x30000000;
constexpr uint32_t kFolder = 0x80000000;
// The volume serial of a drive root; false when it cannot be read. Settable so that a
// medium change can be shown without one.
using VolumeQuery = std::function<bool(const char* root, uint32_t& serial)>;
using DriveTypeQuery = std::function<UINT(const char* root)>;
void SetVolumeQueries(VolumeQuery volume, DriveTypeQuery driveType);
}  // namespace shelltree

class COvDirectoryTreeCtrl : public TTreeWindow {
 public:
  COvDirectoryTreeCtrl(TWindow* parent, int id);
  ~COvDirectoryTreeCtrl() override;
  void SetupWindow() override;

  HTREEITEM SelectPidl(const COvShellPidl& absolute, bool select);
  std::string GetItemPath(HTREEITEM node);
  // True when it put a changed medium's drive back to an unread node.
  bool OnItemExpanding(HTREEITEM node, UINT action);
  void OnSelChanged(const NMTREEVIEWA& nm);
  bool MediaChanged(const char* path);

  COvTreeItemData* DataOf(HTREEITEM node) const;
  COvShellPidl AbsoluteOf(HTREEITEM node) const;
  HTREEITEM DesktopNode() const { return desktop_; }
  // Reads the node's children from its folder again: children still there keep their nodes
  // and state, new ones come in order, vanished ones go. The number of folders met; 0 when
  // the shell failed (the children met before the failure stay).
  int RefreshChildren(const COvShellFolder& folder, HTREEITEM node);

 private:
  LRESULT EvChar(WPARAM wp, LPARAM lp);
  void Reset();
  HTREEITEM InsertItem(HTREEITEM parent, COvTreeItemData* after, bool first, uint32_t klass,
                       const COvShellPidl& list, const char* label);
  HTREEITEM InsertShellItem(HTREEITEM parent, const COvShellFolder& folder, COvTreeItemData* after, bool first,
                            uint32_t klass, const COvShellPidl& list);
  void UpdateItem(HTREEITEM node);
  uint32_t ClassifyItem(const COvShellPidl& child, const COvShellFolder& folder, HTREEITEM parent,
                        uint32_t parentClass);
  void SortChildren(HTREEITEM node);
  void DeleteNode(HTREEITEM node);
  void DeleteChildren(HTREEITEM node);
  void AddPlaceholder(HTREEITEM node);
  COvTreeItemData* ListHead(HTREEITEM node);
  static int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM);
  static void FreeData(COvTreeItemData* first);

  uint32_t serials_[26];
  HTREEITEM desktop_ = nullptr;
  COvShellPidl special_[4];  // desktop, My Computer, network, recycle bin
  COvShellPidl rootPrefix_;
  COvTreeItemData root_;
  COvShellIconList* icons_ = nullptr;
  bool shellMode_ = false;
  bool desktopRoot_ = false;
  bool resetPending_ = true;

  DECLARE_RESPONSE_TABLE(COvDirectoryTreeCtrl);
};
