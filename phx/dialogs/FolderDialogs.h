// The album program's folder pickers and path dialogs. None of them creates, moves or
// renames anything on disk: they only give paths back, and the caller acts on them.
//
// BrowseForFolder is the general picker (the shell's folder browser, with an optional line
// counting the pictures of the highlighted folder); BrowseForFolderSimple the plain picker
// for finding a registered folder again; SelectFolderDialogNT stands in for both where the
// platform has no 3-D shell. AskNewFolderName asks for the name and place of a folder to
// be made; LocateMovedFile asks where a registered picture or parts file has gone.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "phx/controls/PhxDialogBase.h"
#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TValidator.h"

enum FolderDialogIds : int {
  IDD_SELECT_FOLDER_NT = 13020,
  IDD_CHANGE_FILE_PATH = 13030,
  IDD_NEW_FOLDER = 13060,
  IDC_NF_NAME = 13061,
  IDC_NF_LOCATION = 13062,
  IDC_NF_BROWSE = 13063,
  IDC_NF_MIRROR = 13064,
  IDS_FOLDER_NOT_ALLOWED = 12015,
  IDS_FILE_NAME_TOO_LONG = 12812,
  IDS_FOLDER_NAME_TOO_LONG = 12816,
  IDS_FOLDER_EXISTS = 12817,
  IDS_FILE_EXISTS = 12818,
  IDS_NO_MIRROR_FOLDER = 12831,
};

// Whether the dialogs take the roads of the 3-D shell: the class library's answer, unless
// a test hides the shell to reach the old-style roads.
bool HasShell3d();
void HideShell3dForTesting(bool hidden);

bool BrowseForFolder(char* result, const char* title, HWND owner, const char* startFolder, bool countPictures);
bool BrowseForFolderSimple(const char* wanted, char* result);
// BrowseForFolder into work (260 bytes) without a picture count, while folder monitoring
// waits; a chosen path is also copied into result (256 bytes), cut with "..." at its end when
// longer. False when nothing was chosen.
bool BrowseFolderInto(char* result, char* work, HWND owner, const char* startFolder, const char* title);
// The online disk's local mirror folder for the dialogs' "choose the online disk" buttons;
// without one, tells the user (12831) and answers false.
bool ChooseMirrorFolder(std::string& out, HWND owner);
bool AskNewFolderName(char* newPath, char* location, HWND owner);
bool LocateMovedFile(const char* oldPath, char* newPath);
std::string MovedFileFilter(const char* path, bool partsFile);

int CountPicturesInShellFolder(LPCITEMIDLIST item);
// The pictures a format converter reads directly in the folder (no subfolders, no hidden
// or system files).
int CountPicturesInFolder(const char* folder);
bool GetShellItemParsingPath(LPCITEMIDLIST item, char* path);
bool IsAbsolutePath(const char* path, bool complain, HWND owner);
// "ﾌｫﾙﾀﾞ内の画像数: %d 個" for a count.
std::string PictureCountText(int count);

// Plugs LocateMovedFile and BrowseForFolderSimple into the relocation of missing places.
void InstallLocateChooser();

class FileNameValidator : public TValidator {
 public:
  bool IsValid(const char* text) override;
  bool IsValidInput(char* text, bool suppressFill) override;
};

class SelectFolderDialogNT : public TFileOpenDialog {
 public:
  SelectFolderDialogNT(TWindow* parent, TOpenSaveDialog::TData& data);
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  // OK and Cancel of an old-style template belong to the common dialog.
  void CmOk() override { DefaultProcessing(); }
  void CmCancel() override { DefaultProcessing(); }
  const char* ChosenFolder() const { return chosen_; }

 private:
  void TakeCurrentDirectory();
  char chosen_[MAX_PATH] = {};
};

class GetNewFolderDialog : public PhxDialogBase {
 public:
  GetNewFolderDialog(TWindow* parent, const char* location);
  void SetupWindow() override;
  void CmOk() override;
  std::string GetNewPath() const;
  const char* Name() const { return name_; }
  const char* Location() const { return location_; }

 private:
  void OnNameChanged();
  void OnBrowse();
  void OnMirrorFolder();
  void ShowLocation();

  char name_[MAX_PATH] = {};
  char location_[MAX_PATH] = {};
  TEdit* nameEdit_;

  DECLARE_RESPONSE_TABLE(GetNewFolderDialog);
};

class ChangeFilePathDialog : public TFileOpenDialog {
 public:
  ChangeFilePathDialog(TWindow* parent, TOpenSaveDialog::TData& data, bool explorer);
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void CmOk() override { DefaultProcessing(); }
  void CmCancel() override { DefaultProcessing(); }

 private:
  bool explorer_;
};
