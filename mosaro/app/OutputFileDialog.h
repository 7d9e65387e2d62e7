// The save dialog "ﾌｧｲﾙへ出力" of the output stage: the platform's file dialog with the
// program's part below it (template 5011): the folder history, a title for the formats that
// store one, the jump to the album's registered folders and Help. The typed name follows
// the chosen file type's extension.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/docview/CDialogs.h"

namespace mosaro {

class COutputFileDialog : public CFileDialog {
 public:
  // filter: "text|pattern|...".
  COutputFileDialog(TWindow* parent, const std::string& defExt, const std::string& fileName, const std::string& filter,
                    const std::string& folder, int filterIndex, const std::vector<std::string>& history,
                    std::function<void(HWND)> help);
  // The title typed, empty for a format that stores none; after OK. Before the dialog
  // opens: the title it shows first.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  // Whether the first format that the extension of the filter entry (1-based) finds stores
  // a title (flag 0x10000; flags 0 read as the plug-ins' default set, which has it).
  bool StoresTitle(int filterIndex);

 protected:
  void SetupWindow() override;
  void OnInitDone() override;
  void OnTypeChange() override;
  void OnFolderChange() override;
  bool OnFileNameOK() override;

 private:
  const std::vector<std::string>& history_;
  std::function<void(HWND)> help_;
  std::string title_;
  void EnableTitle();
  void GoToFolder(const std::string& folder);
  void CbnHistoryChosen();
  void BnHelp();
  void BnAlbumFolders();

  DECLARE_RESPONSE_TABLE(COutputFileDialog);
};

}  // namespace mosaro
