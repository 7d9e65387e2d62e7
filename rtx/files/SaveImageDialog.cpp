#include "rtx/files/SaveImageDialog.h"

#include <cstring>

#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/files/FormatHost.h"

SaveDialogStart SaveDialogStartFor(const char* path, const std::string& defaultFolder) {
  SaveDialogStart start;
  const char* p = path ? path : "";
  const bool writable = *p && HasWriterConverter(p);
  start.folder = FolderOfPath(p);
  if (start.folder.empty()) start.folder = defaultFolder;
  start.extension = writable ? ExtensionOfPath(p) : "QRP";
  std::string name = NameOfPath(p);
  if (!writable && !name.empty()) {
    if (const char* dot = ExtensionDot(p)) name.resize(name.size() - std::strlen(dot));
    name += "." + start.extension;
  }
  start.fileName = name;
  return start;
}

int ShowSaveImageDialog(TWindow* parent, char* path, char* title, ImageFolderState& folders) {
  const SaveDialogStart start = SaveDialogStartFor(path, folders.defaultFolder);
  const std::string filter = SaveDialogFilter();
  char kept[64] = {};
  if (title) std::strncpy(kept, title, 60);
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                  OFN_NOTESTFILECREATE,
                              filter.c_str(), nullptr,
                              start.folder.empty() ? nullptr : start.folder.c_str(),
                              start.extension.c_str(), MAX_PATH, 0);
  std::strncpy(data.FileName, start.fileName.c_str(), MAX_PATH - 1);
  GetSaveImageFileNew dialog(parent, data, kept, folders.recentFolders);
  if (ExecuteImageFileDialog(dialog) != IDOK) return -1;
  const std::string chosen = LowerCaseExtension(data.FileName);
  std::strncpy(path, chosen.c_str(), MAX_PATH - 1);
  path[MAX_PATH - 1] = 0;
  if (title) std::memcpy(title, kept, sizeof kept);
  if (folders.recentFolders) folders.recentFolders->Add(FolderOfPath(path).c_str());
  return 1;
}
