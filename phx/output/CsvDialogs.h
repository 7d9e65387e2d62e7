// The CSV export's dialogs and its command. CsvSaveDialog is the program's save dialog
// with a part of its own (template 16200): the quote character, the album or group to
// write (a group-tree combo), whether sub-groups go with it, and a button to the column
// dialog. CsvOrderDialog (16250) switches the fifteen columns on and off and puts them in
// order by dragging their rows.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxDialogBase.h"
#include "platform/classlib/TControl.h"
#include "phx/dialogs/FileDialogs.h"
#include "phx/output/CsvExport.h"
#include "platform/Scoped.h"

class PhxData;

enum CsvDialogIds : int {
  kCsvSaveTemplate = 16200,
  kCsvDoubleQuote = 16203,
  kCsvApostrophe = 16204,
  kCsvTarget = 16206,
  kCsvColumnsButton = 16207,
  kCsvSubgroups = 16208,
  kCsvOrderDialog = 16250,
  kCsvOrderList = 16251,
};

// Moves a row of a check-box list view (text and check state) before another, or to the
// end for -1; answers the row's new index.
int MoveListRow(HWND list, int from, int before);

// The column dialog's list (16251): a list view with its own cursor, the program's cursor 7
// (an arrow with a small mouse: the rows can be dragged), over the band from the first
// row's text to the list's right edge; the arrow elsewhere, the list's own while captured.
class CsvOrderList : public TControl {
 public:
  CsvOrderList(TWindow* parent, int resourceId);
  const char* GetClassName() override { return WC_LISTVIEWA; }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void ChooseCursor();
  HCURSOR cursor_ = nullptr;
};

class CsvOrderDialog : public PhxDialogBase {
 public:
  CsvOrderDialog(TWindow* parent, const CsvColumnSet& columns);
  void SetupWindow() override;
  void CmOk() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;
  const CsvColumnSet& Columns() const { return columns_; }

 private:
  void BeginDrag(const NMLISTVIEW& nm);
  void EndDrag(bool drop);
  HWND List() const { return ::GetDlgItem(GetHandle(), kCsvOrderList); }

  CsvColumnSet columns_;
  CsvOrderList* list_;
  ScopedImageList dragImage_;
  int dragged_ = -1;
};

class CsvSaveDialog : public PhxFileSaveDialog {
 public:
  CsvSaveDialog(TOpenSaveDialog::TData& data, PhxData* catalog, char quote, uint32_t targetId, bool isRoot,
                const CsvColumnSet& columns, bool withSubgroups);
  void FillRecentFolders() override;
  bool OnFileOk() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;

  char Quote() const { return quote_; }
  const CsvColumnSet& Columns() const { return columns_; }
  bool WithSubgroups() const { return subgroups_; }
  uint32_t TargetId() const { return uint32_t(setup_.selectedId); }
  bool FolderEntry() const { return setup_.selectAll != 0; }
  bool IsRootChosen() const;

 private:
  static void TargetClosed(GroupTreeCombo* combo, bool cancelled);
  void UpdateSubgroups();

  PhxData* catalog_;
  char quote_;
  CsvColumnSet columns_;
  bool subgroups_;
  GroupComboSetup setup_{};
  GroupTreeCombo* combo_ = nullptr;
};

// The main window's command 10009: true when a file was written.
bool CsvExportCommand(PhxData& catalog);
