// ErrorDialog: the resizable list ("ｴﾗｰ一覧", dialog 14100) that shows a PhxErrorLog: one
// or two report columns sized by the log's weights, a row per recorded failure (or the
// single out-of-memory row), centred on the desktop. The log is borrowed.
#pragma once
#include "framework/SzDialog.h"

class PhxErrorLog;
class TListWindow;

constexpr int kErrorDialogId = 14100;
constexpr int kErrorListId = 101;

class ErrorDialog : public SzDialog {
 public:
  ErrorDialog(TWindow* owner, PhxErrorLog& log);

  void SetupWindow() override;
  void OnResized(int dx, int dy) override { LayoutControls(dx, dy); }
  void LayoutControls(int dx, int dy);
  TListWindow* List() const { return list_; }

  // Widths of two columns sharing `clientWidth` by the weights (a sum of 0 counts as 1).
  static void ColumnWidths(int clientWidth, int32_t weight1, int32_t weight2, int& first,
                           int& second);

 private:
  PhxErrorLog& log_;
  TListWindow* list_;  // a child object: deleted with the dialog
};
