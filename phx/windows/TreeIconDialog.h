// CustomizeTreeIconDialog: the user gives a group or an album of the album trees an icon of
// its own ("アイコンの変更"). It lists the icons allowed for the object's kind by name and
// previews the two pictures of the chosen one (closed and open for a group, normal and
// selected for an album). Icon numbers index the tree pane's large icon strip; 0 means the
// built-in icon of the object's kind.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>

#include "framework/RDialog.h"
#include "platform/Scoped.h"

class TImageList;
class TListWindow;
class TStatic;

enum TreeIconDialogIds : int {
  IDD_TREE_ICON = 19200,
  IDC_TREE_ICON_LIST = 19201,
  IDC_TREE_ICON_FIRST = 19202,
  IDC_TREE_ICON_SECOND = 19203,
};

// Kinds of object the dialog offers icons for.
enum : int32_t { kIconsForGroup = 1, kIconsForFolderAlbum = 2, kIconsForReferenceAlbum = 4 };

class CustomizeTreeIconDialog : public RDialog {
 public:
  CustomizeTreeIconDialog(TWindow* parent, int32_t iconNumber);
  ~CustomizeTreeIconDialog() override;

  // Runs the dialog for the kind while folder monitoring is held off: the chosen icon
  // number after OK, else 0. Failures are shown and answer 0.
  static int32_t Run(TWindow* parent, int32_t kind, int32_t iconNumber);

  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t IconNumber() const { return iconNumber_; }
  // The kind's icon at a list index (-1 beyond its table or for another kind), and back.
  int32_t IconOfIndex(int index) const;
  int IndexOfIcon(int32_t iconNumber) const;
  static int IconCount(int32_t kind);

  void SetupWindow() override;
  void CmOk() override;
  LRESULT EvNotify(UINT id, NMHDR& info) override;

 private:
  void FillList();
  void ShowPreview(int32_t iconNumber);

  TListWindow* list_;
  int32_t kind_ = 0;
  int32_t iconNumber_;
  std::unique_ptr<TImageList> images_;
  TStatic* first_;
  TStatic* second_;
  ScopedIcon shown_[2];
};
