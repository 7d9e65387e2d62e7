// The album program's open and save dialogs: the platform's common file dialogs with a box
// of recently used folders (explorer style), context help, an extension that follows the
// chosen file type and, for saving, completion of the typed name with that extension. Both
// run in the explorer style when the platform has the 3-D shell and in the old style
// otherwise; the caller names one template for each style.
//
// On them stand the two parts-library dialogs: PhxPartsOpenDialog shows the title of the
// library under the cursor, PhxPartsSaveDialog asks for a new library's name and title.
#pragma once
#include <windows.h>

#include <string>

#include "phx/core/base/HelpContext.h"
#include "platform/classlib/TCommonDialog.h"

class RecentPathList;

enum FileDialogIds : int {
  IDD_PARTS_OPEN = 13000,
  IDC_PARTS_HEADING_LABEL = 13001,
  IDC_PARTS_HEADING = 13002,
  IDD_PARTS_OPEN_OLD = 13010,
  IDC_RECENT_FOLDERS = 13040,
  IDD_PARTS_SAVE = 13050,
  IDD_PARTS_SAVE_OLD = 13051,
  IDC_PARTS_TITLE = 13052,
};

// What the two dialog bases share; each base keeps one and forwards to it.
class FileDialogHooks {
 public:
  FileDialogHooks(TOpenSaveDialog& dialog, RecentPathList* recent, DWORD helpTopic, bool explorer);

  bool Explorer() const { return explorer_; }
  HWND Window() const;  // the common dialog's window
  std::string CurrentFolder() const;  // with a trailing backslash; empty when unknown
  std::string FileNameText() const;
  void SetFileNameText(const char* text);
  int SelectedType() const;  // 0-based, -1 when none
  std::string TypePattern(int index) const;

  void FillRecentFolders();
  // Fills the box again from the list (which may have grown meanwhile), keeping the entry it
  // showed when the list still holds it (compared without regard to case).
  void RefillRecentFolders();
  void SelectCurrentRecentFolder();
  void OnRecentFolderPicked();
  void FollowType();
  void AddCurrentFolder();
  // Shared dialog-function part: help; the old style's notices. Answers whether it handled
  // the message (result in `result`).
  bool Handle(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result);
  void Quit();

  HelpContext help;

 private:
  TOpenSaveDialog& dialog_;
  RecentPathList* recent_;
  bool explorer_;
};

class PhxFileOpenDialog : public TFileOpenDialog {
 public:
  PhxFileOpenDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, TResId explorerTemplate,
                    TResId oldTemplate, DWORD explorerHelp, DWORD oldHelp, const char* title = nullptr,
                    TWindow* parent = nullptr);

  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void CleanupWindow() override;
  void CmOk() override;
  void CmCancel() override;
  void InitDone() override { FillRecentFolders(); }
  bool FileOk() override { return OnFileOk(); }
  void FolderChanged() override { OnFolderChange(); }
  void SelChanged() override { OnSelectionChange(); }
  void TypeChanged(int) override { OnTypeChange(); }

  virtual void FillRecentFolders() { hooks_.FillRecentFolders(); }
  virtual bool OnFileOk();
  virtual void OnFolderChange() { hooks_.SelectCurrentRecentFolder(); }
  virtual void OnSelectionChange() {}
  virtual void OnTypeChange() { hooks_.FollowType(); }

  // The full path the dialog names now; empty when it cannot be had.
  std::string GetFilePath() const;

 protected:
  FileDialogHooks hooks_;
};

class PhxFileSaveDialog : public TFileSaveDialog {
 public:
  PhxFileSaveDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, TResId explorerTemplate,
                    TResId oldTemplate, DWORD explorerHelp, DWORD oldHelp, const char* title, bool addExtension);

  int Execute() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  void CleanupWindow() override;
  void CmOk() override;
  void CmCancel() override;
  void InitDone() override { FillRecentFolders(); }
  bool FileOk() override { return OnFileOk(); }
  void FolderChanged() override { OnFolderChange(); }
  void SelChanged() override { OnSelectionChange(); }
  void TypeChanged(int) override { OnTypeChange(); }

  virtual void FillRecentFolders() { hooks_.FillRecentFolders(); }
  virtual bool OnFileOk();
  virtual void OnFolderChange() { hooks_.SelectCurrentRecentFolder(); }
  virtual void OnSelectionChange() {}
  virtual void OnTypeChange() { hooks_.FollowType(); }

 protected:
  FileDialogHooks hooks_;
  uint8_t addExtension_;
  std::string rememberedExtension_;
};

class PhxPartsOpenDialog : public PhxFileOpenDialog {
 public:
  explicit PhxPartsOpenDialog(TOpenSaveDialog::TData& data, RecentPathList* recent);
  void OnFolderChange() override;
  void OnSelectionChange() override;
  void OnTypeChange() override;
  std::string Heading() const;

 private:
  void UpdateHeading();
  std::string lastPath_;
};

class PhxPartsSaveDialog : public PhxFileSaveDialog {
 public:
  PhxPartsSaveDialog(TOpenSaveDialog::TData& data, RecentPathList* recent, char* title);
  void FillRecentFolders() override;
  bool OnFileOk() override;

 private:
  char* title_;
};

// The save dialog's completion: an empty or bare "." extension is replaced, an extension
// of the filter list stays, anything else gets the remembered extension appended.
std::string CompleteFileName(const std::string& name, const std::string& extension, const char* filterList);
// The extension (with its dot) of a filter pattern such as "*.jpg"; empty when none.
std::string FilterExtension(const char* pattern);

std::string PartsFileOpenFilter();
std::string PartsFileSaveFilter();
bool OpenPartsFileDialog(char* result, RecentPathList* recent);
bool SavePartsFileDialog(char* result, char* title, RecentPathList* recent);
