// The dialog of the command that registers one folder: the user picks the folder in the
// shell's folder tree, sees how many pictures it holds and may ask for its subfolders and
// parts files to be registered too. Its help button asks the program's help for the dialog's
// topic, as every dialog of the framework does.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/RDialog.h"

class COvDirectoryTreeCtrl;

enum RegistFolderDialogIds : int {
  IDD_REGIST_FOLDER = 19610,
  IDC_REGIST_SUBFOLDERS = 19603,
  IDC_REGIST_PARTS = 19604,
  IDC_REGIST_COUNT = 19605,
  IDC_REGIST_TREE = 19611,
};

class RegistFolderDialog : public RDialog {
 public:
  // Bit 0: the subfolders too; bit 1: the parts files in the folder too.
  enum : int32_t { kSubfolders = 1, kPartsFiles = 2 };

  // startFolder: where the tree starts (a network path leaves it at the desktop).
  RegistFolderDialog(TWindow* parent, const char* startFolder);
  void SetupWindow() override;
  void CmOk() override;

  const char* Path() const { return path_; }
  int32_t Options() const { return options_; }
  COvDirectoryTreeCtrl* Tree() const { return tree_; }

 private:
  LRESULT TvnItemExpanding(NMHDR& nm);
  LRESULT TvnSelChanged(NMHDR& nm);

  char path_[MAX_PATH] = {};
  char start_[MAX_PATH] = {};
  int32_t options_ = 0;
  COvDirectoryTreeCtrl* tree_;

  DECLARE_RESPONSE_TABLE(RegistFolderDialog);
};
