/*
 * Lets the user pick one folder in a shell tree and keeps the choice for the caller to read after
 * the dialog has closed. Tree notifications go to the tree control first; a selection change then
 * decides whether OK is enabled and which count is shown. CmOk copies the path and the options
 * into the dialog's own buffers, so both stay empty after a cancel.
 */
#include "phx/dialogs/RegistFolderDialog.h"

#include <cstring>
#include <string>

#include "phx/core/base/PhxShell.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/dialogs/ShellFolderTree.h"

DEFINE_RESPONSE_TABLE1(RegistFolderDialog, RDialog)
  EV_NOTIFY(IDC_REGIST_TREE, TVN_ITEMEXPANDINGA, TvnItemExpanding),
  EV_NOTIFY(IDC_REGIST_TREE, TVN_SELCHANGEDA, TvnSelChanged),
END_RESPONSE_TABLE;

RegistFolderDialog::RegistFolderDialog(TWindow* parent, const char* startFolder)
    : RDialog(parent, IDD_REGIST_FOLDER) {
  if (startFolder) std::snprintf(start_, sizeof start_, "%s", startFolder);
  tree_ = new COvDirectoryTreeCtrl(this, IDC_REGIST_TREE);
}

void RegistFolderDialog::SetupWindow() {
  RDialog::SetupWindow();
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  ::SetDlgItemTextA(HWindow, IDC_REGIST_COUNT, PictureCountText(0).c_str());
  // A network path could keep the dialog waiting on a server: the tree stays at the desktop.
  if (start_[0] && !(start_[0] == '\\' && start_[1] == '\\')) {
    if (LPITEMIDLIST list = PathToPidl(start_)) tree_->SelectPidl(COvShellPidl(list), true);
  }
}

LRESULT RegistFolderDialog::TvnItemExpanding(NMHDR& nm) {
  auto& tv = reinterpret_cast<NMTREEVIEWA&>(nm);
  tree_->OnItemExpanding(tv.itemNew.hItem, tv.action);
  return FALSE;
}

LRESULT RegistFolderDialog::TvnSelChanged(NMHDR& nm) {
  auto& tv = reinterpret_cast<NMTREEVIEWA&>(nm);
  tree_->OnSelChanged(tv);
  const std::string path = tree_->GetItemPath(tv.itemNew.hItem);
  // A node with no path, such as My Computer, turns OK off and shows a count of 0.
  const bool usable = !path.empty() && IsAbsolutePath(path.c_str(), false, nullptr);
  ::EnableWindow(GetDlgItem(IDOK), usable);
  ::SetDlgItemTextA(HWindow, IDC_REGIST_COUNT, PictureCountText(usable ? CountPicturesInFolder(path.c_str()) : 0).c_str());
  return 0;
}

void RegistFolderDialog::CmOk() {
  // The selection and the check boxes are read before TDialog::CmOk, because that call closes the
  // window that holds them.
  const std::string path = tree_->GetItemPath(TreeView_GetSelection(tree_->GetHandle()));
  std::snprintf(path_, sizeof path_, "%s", path.c_str());
  options_ = 0;
  if (::IsDlgButtonChecked(HWindow, IDC_REGIST_SUBFOLDERS) == BST_CHECKED) options_ |= kSubfolders;
  if (::IsDlgButtonChecked(HWindow, IDC_REGIST_PARTS) == BST_CHECKED) options_ |= kPartsFiles;
  TDialog::CmOk();
}
