// RDialog: the base of every dialog of both programs; RWindow: the base of their plain
// child windows.
//
// A dialog gives all its children the host's dialog font, rescales its template so that it
// keeps its designed pixel size whatever the system's dialog base units, places itself by
// its placement byte (at the mouse cursor unless told otherwise) with the host's placement
// rule, answers the help button, F1 and the context menu with the host's help topics, and
// keeps count of the open dialogs: the host hears of the first opening and the last closing
// (the retouch program disables its floating tool windows), and in the retouch build every
// open dialog blocks the OLE server.
#pragma once
#include <windows.h>

#include "platform/Scoped.h"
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
  // After the whole set-up (a derived dialog's own too): a dialog whose size changed after
  // it was placed is placed again at its final size, so that it stays whole on the screen.
  bool EvInitDialog(HWND focus) override;
  virtual void CmCancel();
  virtual void AfterSetup() {}

  unsigned GetPlacement() const { return flags_ >> 24; }
  void SetPlacementByte(unsigned placement) { flags_ = (placement & 0xFF) << 24; }
  void SetPlacement(int x, int y);
  void MoveTo(int x, int y);
  // Places the dialog by its placement byte at its present size; a dialog that grows after
  // its set-up calls it again, so that it stays whole on the screen.
  void PlaceByRule();
  void FitComboLists();
  bool EnableItem(int id, bool enable);
  TResId GetResourceId() const { return resId_; }
  // The key the help button shows; without one, the dialog's resource id.
  void SetHelpId(int id) { helpId_ = id; }

  // The open-dialog stack: the dialog opened last, and how many are open.
  static RDialog* TopDialog();
  static int OpenDialogCount();

  void CmHelpButton();
  void EvContextMenu(HWND child, int x, int y);
  void EvHelp(HELPINFO& info);
  void EvParentNotify(UINT event, UINT childId, LPARAM lp);
  bool EvWindowPosChanging(WINDOWPOS& pos);
  // Retouch build: WM_USER + 3 cancels a dialog that cancels on a right click, and the
  // one-shot mode colours the controls. The album build leaves both to the platform.
  LRESULT EvCancelMessage(WPARAM, LPARAM);
  HBRUSH EvCtlColor(HDC dc, HWND ctl, UINT ctlType);

 protected:
  void ShowHelp(int key, int command, HWND owner);
  // Every open dialog holds the OLE server blocked (retouch build; the album build serves
  // nothing).
  void BlockOleServer(bool block);
  // How many controls made by code keep their given size when the template is rescaled.
  static const int kMaxCodeMadeChildren;
  // Whether the placement bit kPlaceCorner counts (the retouch program's; the album
  // program's dialogs pass it over).
  static const bool kPlacesInCorner;

  RDialog* previous_;
  unsigned flags_;
  ScopedGdiObject<HBRUSH> oneShotBrush_;
  int helpShown_ = 0;
  int helpId_ = 0;
  RECT placed_{};  // the window's rectangle when it was last placed
  TResId resId_;

  DECLARE_RESPONSE_TABLE(RDialog);
};

class RWindow : public TWindow {
 public:
  RWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  void SetupWindow() override;

 protected:
  bool smallFont_ = false;
};
