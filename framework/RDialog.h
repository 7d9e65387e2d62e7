// RDialog: the base of every dialog of both programs; RWindow: the base of their plain
// child windows.
//
// A dialog gives all its children one shared font, rescales its template so that it keeps
// its designed pixel size whatever the system's dialog base units, places itself by its
// placement byte (at the mouse cursor unless told otherwise), answers the help button, F1
// and the context menu with help topics, and keeps count of the open dialogs: in the
// retouch program the first one disables the floating tool windows and every one blocks the
// OLE server while it lives.
#pragma once
#include <windows.h>

#include "platform/classlib/TDialog.h"
#include "platform/classlib/TWindow.h"

// Placement byte (the highest byte of the flags word).
enum : unsigned {
  kPlaceStored = 0x80,      // at the dialog's own X and Y attributes
  kPlaceCentre = 0x40,      // centred in the usable area
  kPlaceCursor = 0x20,      // at the mouse cursor (the default)
  kFixedLayout = 0x10,      // no rescaling, no growing of combo-box lists
  kCancelOnRightClick = 0x08,
  kPlaceCorner = 0x04,      // bottom-right corner (retouch program)
};

class RDialog : public TDialog {
 public:
  RDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~RDialog() override;

  void SetupWindow() override;
  virtual void CmCancel();
  virtual void AfterSetup() {}

  unsigned GetPlacement() const { return flags_ >> 24; }
  void SetPlacementByte(unsigned placement) { flags_ = (placement & 0xFF) << 24; }
  void SetPlacement(int x, int y);
  void MoveTo(int x, int y);
  void FitComboLists();
  bool EnableItem(int id, bool enable);
  TResId GetResourceId() const { return resId_; }

  // The open-dialog stack: the dialog opened last, and how many are open.
  static RDialog* TopDialog();
  static int OpenDialogCount();

  void CmHelpButton();
  void EvContextMenu(HWND child, int x, int y);
  void EvHelp(HELPINFO& info);
  void EvParentNotify(UINT event, UINT childId, LPARAM lp);
  bool EvWindowPosChanging(WINDOWPOS& pos);
#ifndef FRAMEWORK_ALBUM_BUILD
  LRESULT EvCancelMessage(WPARAM, LPARAM);
  HBRUSH EvCtlColor(HDC dc, HWND ctl, UINT ctlType);
#endif

 protected:
  void ShowHelp(int key, int command, HWND owner);

  RDialog* previous_;
  unsigned flags_;
  HBRUSH oneShotBrush_ = nullptr;
  int helpShown_ = 0;
  TResId resId_;

  DECLARE_RESPONSE_TABLE(RDialog);
};

class RWindow : public TWindow {
 public:
  RWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  void SetupWindow() override;
  void SetChildrenSmallFont(bool on) { smallFont_ = on; }

 protected:
  bool smallFont_ = false;
};

// The dialog font ("ＭＳ Ｐゴシック", 15 pixels) and the small window font (12 pixels).
HFONT FrameworkDialogFont();
HFONT FrameworkWindowFont();

// Places a window of the given size for (x, y) or a position code, as the program's
// dialogs are placed.
void FrameworkWindowPlacement(int& x, int& y, int width, int height);

#ifdef FRAMEWORK_ALBUM_BUILD
// The album program's help function (window, key, command; 0 closes, 2 a topic of the help
// table, 3 a context pop-up), installed by the album windows.
using DialogHelpFunction = int (*)(HWND window, int key, int command);
void SetDialogHelpFunction(DialogHelpFunction f);
#endif
