// ToolWin: the base of every floating palette of the retouch program (tool palette, option
// panel, colour palette, information window, layer palette, ...). A palette is a small
// captioned pop-up owned by the main frame: it never takes the activation from the frame,
// snaps to its neighbours and the frame's client area when dragged by its caption, keeps
// its position in RTX.PRF, can be parked along the bottom edge (F2) and is disabled while
// a modal dialog is open.
//
// The table of palettes: slots 0-10 name the palette windows (a palette stores itself in
// its slot when made and empties it when its window goes). Every walk over the palettes
// visits these 11 slots in order and skips empty ones. Slots 7, 8 and 10 are never used
// by a window; they are position slots of the option panels (see ToolWindowPositions).
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"

enum ToolWindowSlot {
  kCommandToolSlot = 0,   // the tool palette "ﾂｰﾙ"
  kOptionPanelSlot = 1,   // the option panel of the current tool
  kColourPaletteSlot = 2,
  kFilterPaletteSlot = 3,
  kInfoWindowSlot = 4,    // "座標情報"
  kSimpleMenuSlot = 5,
  kDetailWindowSlot = 6,
  kLayerPaletteSlot = 9,  // "ﾚｲﾔｰ"
  kSymbolWindowSlot = 10,  // "記号入力ﾊﾟﾚｯﾄ"
};

// Bits of PanelFlags (RTX.PRF 868 @705) the palettes keep.
enum : uint32_t {
  kUiInfoOpen = 0x1,
  kUiToolBarShown = 0x8,
  kUiFilterOpen = 0x20,
  kUiLayerOpen = 0x80,
  kUiParked = 0x8000,
};

class ToolWin : public TWindow {
 public:
  // slot: the table slot (-1: none); positionSlot: the entry of the position table the
  // window starts from and writes to whenever it moves (-1: none).
  ToolWin(const char* title, bool systemMenu, int slot, int positionSlot);
  ~ToolWin() override;

  // The palette's own operations (the walks over the table call them).
  virtual void OnToolChanged() {}  // the current tool or picture changed
  virtual void Refresh() {}        // rebuild the contents
  virtual void RestoreSavedPosition();  // a parked window gives back where it was
  virtual void EnableTooltips(bool) {}
  // At the start of each idle turn the first open palette puts the palettes back above the
  // frame when they lie under it (see ActivateFrameUnderToolWindows).
  bool IdleAction(long idleCount) override;

  bool Create() override;
  void SetupWindow() override;
  void CleanupWindow() override;
  const char* GetClassName() override { return "RtxToolWin"; }
  void GetWindowClass(WNDCLASSA& wc) override;

  // Moves to (x, y) kept inside the work area (ComputeWindowPlacement).
  void MoveTo(int x, int y);
  // Moves by (dx, dy) without snapping (the frame carries its palettes along).
  void MoveBy(int dx, int dy);
  // Centres the window on the pointer; RestoreAfterPick puts it and the pointer back.
  void PopUpAtCursor();
  void RestoreAfterPick();
  // One window's step of ToggleParkToolWindows; parkedBefore: the palettes were parked.
  void ToggleParked(int x, bool parkedBefore);
  int Slot() const { return slot_; }
  int PositionSlot() const { return positionSlot_; }
  void SetHelpId(int id) { helpId_ = id; }

  LRESULT EvMouseActivate(WPARAM, LPARAM);
  LRESULT EvNcActivate(WPARAM, LPARAM);
  LRESULT EvMoveMessage(WPARAM, LPARAM);
  LRESULT EvWindowPosChanged(WPARAM, LPARAM);
  LRESULT EvEnterSizeMove(WPARAM, LPARAM);
  LRESULT EvExitSizeMove(WPARAM, LPARAM);
  LRESULT EvNcLButtonDown(WPARAM, LPARAM);
  LRESULT EvNcLButtonUp(WPARAM, LPARAM);
  LRESULT EvSysCommand(WPARAM, LPARAM);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM);
  LRESULT EvSysColourChange(WPARAM, LPARAM);
  LRESULT EvCloseMessage(WPARAM, LPARAM);
  LRESULT EvDestroyMessage(WPARAM, LPARAM);
  // With a help id: the right button offers "ヘルプ(&W)" (10064), which shows the window's
  // help, as F1 does.
  LRESULT EvContextMenu(WPARAM, LPARAM);
  LRESULT EvHelp(WPARAM, LPARAM);
  // The wait cursor, while the program works, also over the palettes.
  LRESULT EvSetCursor(WPARAM, LPARAM);
  // The caption looks active while the program is, unless one of its dialogs is open.
  LRESULT EvActivateApp(WPARAM, LPARAM);
  // In the one-shot mode the children draw white on dark grey (edit fields and lists
  // excepted).
  LRESULT EvCtlColor(WPARAM, LPARAM);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  // Called when the user closes the window by its caption, before it goes.
  virtual void OnUserClose() {}
  // Snapping at the end of a caption drag.
  void SnapAfterDrag();

  enum : uint32_t { kParked = 0x1, kPoppedUp = 0x2, kCaptionDrag = 0x800000 };
  uint32_t state_ = 0;
  POINT savedCursor_{};
  POINT savedPosition_{};
  POINT parkedFrom_{};
  RECT moveStart_{};
  int slot_;
  int positionSlot_;
  int helpId_ = 0;
  bool systemMenu_;
  bool moving_ = false;
  bool showOnCreate_ = true;
  ScopedGdiObject<HBRUSH> oneShotBrush_;

  DECLARE_RESPONSE_TABLE(ToolWin);
};

// The palette of a slot (null when closed).
ToolWin* ToolWindowAt(int slot);

// The caption height of a palette (a small caption).
int ToolCaptionHeight();
// The width of a palette whose caption bar shows text whole (in the system's small caption
// font, with the close box when systemMenu).
int WidthShowingCaption(const char* text, bool systemMenu);

// The main frame's window (the palettes' owner) and its MDI client, null when none.
TWindow* ToolWindowOwner();
HWND FrameClientWindow();

// A window of the program opening over the tool palette or the colour palette (the layer
// and the effect palettes also over each other: the default arrangement gives them one
// place when both open) moves the least way beside them, inside the frame's client area;
// slot: the window's own table slot (-1: none). Nothing moves while the palettes are parked.
void KeepClearOfPalettes(HWND window, int slot);
// The same for a window about to be placed at r; whether r moved.
bool KeepClearOfPalettes(RECT& r, int slot, HWND window = nullptr);

// The 11 {int16 x, int16 y} positions at RTX.PRF 868 @134, one per slot.
int16_t* ToolWindowPositions();
// Fills the position table with the default arrangement for the frame's client area
// (frame null: the work area less the frame's caption, menu and tool bar).
void ArrangeToolWindows(HWND frame);
// Menu command 10040: the default arrangement, unparked, every open palette moved there.
void ResetToolWindowPositions(HWND frame);
// Menu command 10031 (F2): parks every open palette at the bottom edge of the work area, or
// brings them back.
void ToggleParkToolWindows();
// The menu mode changed: every open palette's Refresh.
void RefreshAllToolWindows();
// The current picture, its kind or its edit prohibition changed: every open palette's
// OnToolChanged, in slot order.
void NotifyToolWindowsToolChanged();
// Before the settings are written: parked palettes store where they really are.
void StoreToolWindowStates();
// Gives the keyboard to the frame (activating it when it is not active) and keeps the open
// palettes above it, in their order; `leaving` (a palette about to go) is left where it is.
// Activation raises the frame, and Wine may then leave its palettes under it in the window
// order while the screen still shows them, so that their clicks go to the frame.
void ActivateFrameUnderToolWindows(HWND leaving = nullptr);
// Puts every open palette above the frame, keeping their order, when one lies under it.
void RaiseToolWindowsAboveFrame();
// A document window was made current: at the next raise above the frame the palettes are
// also shown anew, so that the screen follows the window order.
void ShowToolWindowsAnewAboveFrame();
// The frame took the activation back (from a message box, a dialog, another program): the
// display raises the frame a moment after the window order put the palettes above it, so at
// the next raise they are shown anew too. Not when a click on a palette activates the frame
// (ActivateFrameUnderToolWindows): that palette is taking the click.
void ShowToolWindowsAnewAfterActivation();
