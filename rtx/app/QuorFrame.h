// QuorFrame: the retouch program's main window, a decorated MDI frame of class
// "ov:QuorTry2PP32Class" (the album program and second copies find it by that name) around
// the MDI client QuorWind, with the status bar and the menu greying that follows the
// program's state. QuorWind: the MDI client, which stores the frame's placement and writes
// the settings file when the program closes.
#pragma once
#include <windows.h>

#include "platform/classlib/TMDI.h"
#include "rtx/app/FrameFollow.h"
#include "rtx/controls/MenuIcons.h"

class StatusWindow;
class StatusGadget;
class GadgetPager;
class RFlatToolBar;

class QuorWind : public TMDIClient {
 public:
  QuorWind();
  ~QuorWind() override;
  void SetupWindow() override;
  bool CanClose() override;
  LRESULT EvDropFiles(WPARAM drop, LPARAM lp);
  void CmToolCommand(WPARAM id);
  // Dark grey in a one-shot run, else the system's workspace colour.
  LRESULT EvEraseBkgndMessage(WPARAM dc, LPARAM);
  // A tool's input started or ended (kBroadcastToChildrenMessage, the flag in lParam): the
  // document windows other than the active one show their pictures again.
  LRESULT BroadcastToChildrenHandler(WPARAM, LPARAM flag);

  DECLARE_RESPONSE_TABLE(QuorWind);
};

class QuorFrame : public TDecoratedMDIFrame {
 public:
  QuorFrame(const char* title, int menuId, QuorWind& client);
  ~QuorFrame() override;

  const char* GetClassName() override;
  void SetupWindow() override;
  // The filter commands (12009 .. 13009 and the image menu's filter items) run on the
  // current view's picture from the frame's own message (kRunFilterCommandMessage), which
  // the menus, the effect palette and the command line's letters all send; the view paints
  // what is pending first. Their enabling is IsQuorCommandEnabled's.
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  LRESULT EvRunFilterCommand(WPARAM id, LPARAM source);
  void EvCommandEnable(TCommandEnabler& ce) override;

  StatusWindow* Status() const { return status_; }
  // Greys (or enables) the pop-ups after File: 7 in the full menu, 5 in a simple one.
  LRESULT GrayTopMenus(WPARAM grey, LPARAM);
  LRESULT GrayTopMenuItem(WPARAM position, LPARAM enable);
  LRESULT EvWinIniChange(WPARAM, LPARAM section);
  // Delayed clipboard rendering of the pictures the program copied.
  LRESULT EvRenderFormat(WPARAM format, LPARAM);
  LRESULT EvRenderAllFormats(WPARAM, LPARAM);
  LRESULT EvDestroyClipboard(WPARAM, LPARAM);
  void SetStatusTexts(const char* text1, const char* text2, const char* text3);
  // The tools' guidance: the string of the id in the status bar, remembered and shown again
  // when a menu closes (0 or 0xFFFF clears it).
  void SetStatusGuideId(UINT id);
  // The Edit menu's paste items name the tile while the paint bucket is chosen (they paste
  // its tile); kept through a rebuild of the menus.
  void SetPasteMenuForTile(bool on);
  // A menu item's status help while it is highlighted; the guidance again when the menu
  // closes.
  LRESULT EvMenuSelectMessage(WPARAM item, LPARAM menu);
  // Each pop-up's items by their enablers, and the sub-menus that have a rule of their own.
  LRESULT EvInitMenuPopupMessage(WPARAM popup, LPARAM index);
  // 1 when the active MDI child is maximised (its system menu then takes position 0).
  int IsActiveChildMaximized();

  // The tool area: a pager at the side ToolBarPosition names (kept out of the layout while
  // the bar is hidden) holding the flat tool bar built from the stored layout. A failure
  // deletes what was built and passes on.
  void BuildToolArea(bool withBar);
  void FillToolBar(RFlatToolBar& bar);
  // Discards the bar and its pager and builds both anew from the settings.
  void RebuildToolBar();
  // Shows or hides the bar as PanelFlags says, at the side ToolBarPosition names, keeping
  // the bar itself (the tool-bar toggle).
  void RelayoutToolBar();
  RFlatToolBar* ToolBar() const { return toolBar_; }
  GadgetPager* ToolPager() const { return pager_; }
  LRESULT EvSysColourChange(WPARAM, LPARAM);

  // The menu's icon items owner-drawn (after a menu was assigned).
  void RefreshFrameMenus();
  LRESULT EvMeasureItem(WPARAM, LPARAM item);
  LRESULT EvToolContextMenu(WPARAM, LPARAM point);
  LRESULT EvDrawItem(WPARAM, LPARAM item);
  // The open documents' display palettes when the system palette changes or the frame
  // comes to the front.
  LRESULT EvPaletteChanged(WPARAM changer, LPARAM);
  LRESULT EvQueryNewPalette(WPARAM, LPARAM);
  // The tool windows follow a drag of the frame by its caption.
  LRESULT EvEnterSizeMove(WPARAM, LPARAM);
  LRESULT EvExitSizeMove(WPARAM, LPARAM);
  LRESULT EvMoveMessage(WPARAM, LPARAM);
  LRESULT EvNcLButtonDown(WPARAM hit, LPARAM);
  LRESULT EvNcLButtonDblClk(WPARAM hit, LPARAM);
  LRESULT EvNcLButtonUp(WPARAM, LPARAM);
  // The tool windows are hidden while the frame is minimised and shown when it is active.
  LRESULT EvActivateMessage(WPARAM state, LPARAM);
  // Timer 99 steps the filter plug-in scan.
  LRESULT EvTimerMessage(WPARAM id, LPARAM);
  // F1 on a highlighted menu item: the menu closes choosing the item, whose command then
  // shows its help instead of running.
  LRESULT EvEnterIdle(WPARAM source, LPARAM);
  // A right-button press on the frame while one of the program's dialogs is open goes to
  // that dialog (WM_USER + 3: a dialog that cancels on a right click closes); while the
  // program waits the pointer is the hourglass over the frame too.
  LRESULT EvSetCursorMessage(WPARAM window, LPARAM hit);
  // While the scanner acquisition program runs, the frame keeps its place in the window
  // order (the acquisition program's window stays above it).
  LRESULT EvWindowPosChangingMessage(WPARAM, LPARAM pos);
  const MenuIconSlots& MenuIcons() const { return menuIcons_; }

  // A one-shot run shows the picture on the whole screen: the frame's caption and menu lie
  // beyond the screen's edges, the status bar is covered by a dark grey window, and grid,
  // rulers and centring are kept aside until the run ends (LeaveFullScreen gives all of it
  // back and places the frame as the settings say).
  void EnterFullScreen();
  void LeaveFullScreen();
  SIZE FullScreenSize() const { return fullScreenSize_; }
  TWindow* Back() const { return backWindow_; }  // the window over the status bar, or null
  // In a one-shot run the frame may grow to the full-screen size.
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM info);
  LRESULT EvEraseBkgndMessage(WPARAM dc, LPARAM);

 private:
  StatusWindow* status_ = nullptr;
  bool helpRequest_ = false;
  StatusGadget* part1_ = nullptr;
  StatusGadget* part2_ = nullptr;
  StatusGadget* part3_ = nullptr;
  int partWidth_ = 124;
  UINT guideId_ = 0;
  bool pasteForTile_ = false;
  void ApplyPasteMenuTexts();
  GadgetPager* pager_ = nullptr;
  RFlatToolBar* toolBar_ = nullptr;
  MenuIconSlots menuIcons_;
  FrameFollow follow_;
  // Bits 1, 2, 4: grid, rulers and centring as they were before the one-shot run.
  uint8_t oneShotFlags_ = 0;
  RECT normalRect_{};
  SIZE fullScreenSize_{};
  TWindow* backWindow_ = nullptr;  // a child of the frame, owned through it

  DECLARE_RESPONSE_TABLE(QuorFrame);
};

extern QuorWind* TheClient;
