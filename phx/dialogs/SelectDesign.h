// The choice of screen design (command 10065): the design files of the program's "FRAME\"
// folder by title in number order, then "システム色" (no design), with the selected one's
// description and preview picture.
#pragma once
#include <windows.h>

#include <functional>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TListWindow2.h"

class PhxDesign;

enum SelectDesignIds : int {
  IDD_SELECT_DESIGN = 19300,
  IDC_DESIGN_LIST = 19301,
  IDC_DESIGN_TEXT = 19302,
  IDC_DESIGN_PREVIEW = 19303,
  IDB_SYSTEM_COLOURS = 311,
};

// A static control showing one owned bitmap centred over the 3-D face colour; a bitmap
// larger than the control shows its centre part.
class PhxPreviewIcon : public TStatic {
 public:
  PhxPreviewIcon(TWindow* parent, int resourceId);
  ~PhxPreviewIcon() override;
  const char* GetClassName() override { return "STATIC"; }
  // The bitmap `id` of the module (none: the program's own); none when it cannot be loaded.
  void SetBitmap(HMODULE module, int id);
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  void EvPaint();

 private:
  ScopedGdiObject<HBITMAP> bitmap_;
  DECLARE_RESPONSE_TABLE(PhxPreviewIcon);
};

class SelectDesignDialog : public RDialog {
 public:
  // refresh: what the program redraws once the design has changed.
  SelectDesignDialog(TWindow* parent, PhxDesign& design, std::function<void()> refresh);

  void SetupWindow() override;
  void CmOk() override;
  TListWindow2& List() { return *list_; }
  PhxPreviewIcon& Preview() { return *preview_; }

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;

 private:
  void FillList();
  void ShowDesign(int number);

  PhxDesign& design_;
  std::function<void()> refresh_;
  TListWindow2* list_;
  PhxPreviewIcon* preview_;
};

// Runs the dialog under a monitoring lock; failures are shown.
void SelectDesignCommand(PhxDesign& design, std::function<void()> refresh);

// Invalidates the window (erasing) and every child window below it.
void InvalidateWindowTree(HWND window);
