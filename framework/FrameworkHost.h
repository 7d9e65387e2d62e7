// FrameworkHost: everything the shared framework asks of the program it runs in.
//
// The framework knows no program. Where a dialog, pane, ruler or status bar needs the
// program's fonts, its placement rule, its help, its modal-state bookkeeping, its colours or
// its view settings, it asks the one host the program registers at start-up:
//
//   static RetouchHost host;   // a FrameworkHost of the program's own
//   SetFrameworkHost(&host);   // before the first window is made
//
// The host is not owned by the framework and must outlive every framework window. Every
// call has a plain answer of its own (no font, no help, no modal bookkeeping, the platform's
// colours, rulers off), which is what the framework gets while no host is registered; a
// program overrides what it has. Calls come on the user-interface thread only.
#pragma once
#include <windows.h>

class TWindow;

// The grey of the grey colour scheme around pictures and on rulers.
constexpr COLORREF kGreySurround = RGB(150, 150, 150);

class FrameworkHost {
 public:
  virtual ~FrameworkHost();

  // ---- fonts (owned by the host; null leaves the system font) ----
  virtual HFONT DialogFont();  // every child of a dialog
  virtual HFONT WindowFont();  // the children of a plain window that asks for the small font

  // ---- placement ----
  // The parent a dialog gets when made without one.
  virtual TWindow* DialogParent(TWindow* given);
  // Places a window of the given size at (x, y) or at a position code passed as x:
  // 0x20000000 at the mouse cursor, 0x40000000 centred, 0x4000000 in the bottom-right corner.
  // The plain answer centres every code in the work area and leaves a position as it is.
  virtual void PlaceWindow(int& x, int& y, int width, int height);
  // Grows the drop-down lists of a dialog's combo boxes to show their items.
  virtual void FitComboLists(HWND dialog);

  // ---- help ----
  // command 0 closes the help; 2 shows the topic of the help table for key; 3 shows the
  // context pop-up for key. Non-zero when a topic was shown.
  virtual int ShowHelp(HWND window, int key, int command);

  // ---- modal state ----
  // A modal dialog is made (first: no other dialog was open) or has gone (last: no dialog
  // is open any more). Openings and closings come in pairs.
  virtual void ModalDialogOpening(bool first);
  virtual void ModalDialogClosed(bool last);

  // ---- one-shot colours ----
  // The one-shot mode lasts for a run started with an action argument.
  virtual bool OneShotMode();
  virtual void EnterOneShotMode();
  virtual COLORREF OneShotBackground();  // dialogs and panes in the one-shot mode
  // The background of the program's plain windows and controls; CLR_INVALID keeps the
  // background of their window class.
  virtual COLORREF WindowBackground();

  // ---- picture surround ----
  // The fill around a picture in an image window (active or not).
  virtual COLORREF PictureSurround(bool activeWindow);

  // ---- ruler and view settings ----
  virtual bool RulersShown();
  virtual int RulerUnit();  // 0 dots, 1 centimetres, 2 inches
  virtual void SetRulerUnit(int unit);
  virtual bool CenterPicture();  // a view smaller than its pane is centred
  virtual bool DarkScheme();     // black around pictures
  virtual bool GreyScheme();     // kGreySurround around pictures (wins over dark)
  virtual bool FrameMaximized();
  // The status bar's embedded bar: made by the host (owned by the status window, which is
  // its parent), and whether the current menu shows it.
  virtual TWindow* MakeStatusBarTool(TWindow* statusWindow);
  virtual bool StatusBarToolShown();
};

// Registers the program's host (null: the plain answers again).
void SetFrameworkHost(FrameworkHost* host);
FrameworkHost& GetFrameworkHost();
