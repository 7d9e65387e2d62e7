// PhxFrame: the album program's main window, a decorated frame of class "ov:Phx32Class"
// (other copies of the program find it by that name). Its client is the album layout; its
// decorations are the tool bar, the command bar, the album tree pane, the built-in viewer,
// the information bar and the status bar. The frame keeps its own placement in general
// settings A, owns the one-shot folder-monitoring timer and lays its decorations out.
//
// The bars and panes other than the status bar are made by their own modules; the frame
// asks for each through a maker that those modules register (none yet: the bar stays away,
// as one that could not be made).
#pragma once
#include <windows.h>

#include <memory>

#include "platform/classlib/TDecoratedFrame.h"

class PhxData;
class StatusWindow;
class StatusGadget;
class PhxItemInfo;
class PhxPane;
class PhxClipData;

// A maker of one decoration: creates the window as a child of the frame, or none.
using DecorationMaker = TWindow* (*)(TWindow* frame, PhxData* catalog);
struct PhxDecorationMakers {
  DecorationMaker toolBar = nullptr;      // inside its pager, at the top
  DecorationMaker commandBar = nullptr;   // at the left
  DecorationMaker treePane = nullptr;     // by the tree position
  DecorationMaker viewer = nullptr;       // at the bottom
  DecorationMaker infoBar = nullptr;      // at the bottom
};
PhxDecorationMakers& GetDecorationMakers();

struct InfoBarPhoto;
// What the information bar and the status bar show of an entry.
InfoBarPhoto InfoBarPhotoOf(const PhxItemInfo& item);

class PhxFrame : public TDecoratedFrame {
 public:
  static constexpr UINT kMonitorTimerId = 1;

  PhxFrame(const char* title, int menuId, TWindow* client, PhxData* catalog);
  ~PhxFrame() override;

  const char* GetClassName() override;
  void SetupWindow() override;
  void CleanupWindow() override;
  // While a name in the album tree is edited, the keys go to the name, not to commands.
  bool PreProcessMsg(MSG& msg) override;
  // The tool bar, the viewer and a tree above or below are exactly as wide as the album
  // layout; the command bar and a tree beside it run from the tool bar's top to the
  // viewer's bottom.
  void Layout() override;

  PhxData* Catalog() const { return catalog_; }
  StatusWindow* Status() const { return status_; }
  bool MonitoringDue() const { return monitoringDue_; }
  UINT RunningTimer() const { return timerId_; }

  void RestartMonitorTimer();
  void KillMonitorTimer();
  void RebuildDecorations();
  // Builds the tool bar and the command bar again (after their layout changed).
  void RebuildBars();
  void SetTreePosition(int position, bool relayout);
  // The tree pane's width (beside the album layout) or height (above or below it), at
  // least 3 pixels; the album windows recompute their frames when it changed.
  void SetTreePaneSize(int size);
  TWindow* TreePane() const { return treePane_; }
  void SetStatusText(const char* text);
  // The status bar's photo (or medium) and count panes and the information bar, from the
  // focused photo of the album window shown; unless forced, only when that changed.
  void RefreshItemPanes(bool force);
  // The focused photo of the album window shown, none when there is none.
  PhxItemInfo* FocusedItem() const;
  void ClearStatusText();

  // The tree pane's layout commands reach the pane wherever the focus is.
  void CmTreeLayout(WPARAM id);
  void CeTreeLayout(TCommandEnabler& ce);
  void EvTimer(UINT id);
  void EvMove(const TPoint& origin);
  void EvSize(UINT sizeType, const TSize& size);
  void EvMenuSelect(UINT item, UINT flags, HMENU menu);
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);
  // The submenus greyed by what they act on; the pop-ups drawn with pictures.
  void EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu);
  void EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item);
  void EvDrawItem(UINT id, DRAWITEMSTRUCT& item);
  // A settings change: a new system default printer is taken at the next print.
  void EvWinIniChange(const char* section);
  void EvPaletteChanged(HWND changer);
  bool EvQueryNewPalette();
  LRESULT EvActivate(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvActivateApp(WPARAM wp, LPARAM lp);
  LRESULT EvDropFiles(WPARAM wp, LPARAM lp);
  // The program's clipboard owner renders its delayed formats and lets its data go here.
  LRESULT EvRenderFormat(WPARAM wp, LPARAM lp);
  LRESULT EvRenderAllFormats(WPARAM wp, LPARAM lp);
  LRESULT EvDestroyClipboard(WPARAM wp, LPARAM lp);
  PhxClipData& ClipData() { return *clipData_; }

 private:
  void PlaceDecoration(TWindow*& window, DecorationMaker maker, TLocation location);
  void DropDecoration(TWindow*& window);
  TLocation TreeLocation() const;
  void FitTreePane();
  PhxPane* ActivePane() const;

  PhxData* catalog_;
  std::unique_ptr<PhxClipData> clipData_;
  UINT timerId_ = 0;
  bool monitoringDue_ = false;
  TWindow* toolBar_ = nullptr;
  TWindow* commandBar_ = nullptr;
  TWindow* treePane_ = nullptr;
  TWindow* viewer_ = nullptr;
  TWindow* infoBar_ = nullptr;
  bool layingOut_ = false;
  HWND focusKept_ = nullptr;  // the child that had the keys when the window went to the back
  StatusWindow* status_ = nullptr;
  StatusGadget* textField_ = nullptr;
  StatusGadget* mediumField_ = nullptr;
  StatusGadget* countField_ = nullptr;
  struct ItemPanesKey {
    const void* pane = nullptr;
    const void* item = nullptr;
    const void* viewerItem = nullptr;
    int count = -1;
    uint32_t itemFlags = 0;
    uint32_t viewerItemFlags = 0;  // a turn in the viewer changes the photo the bar shows
    const void* focusedItem = nullptr;  // none while the focus is outside the pane
    int32_t displayFlags = 0;
    int32_t infoLineKind = 0;
    bool operator==(const ItemPanesKey& o) const {
      return pane == o.pane && item == o.item && viewerItem == o.viewerItem && count == o.count && itemFlags == o.itemFlags &&
             viewerItemFlags == o.viewerItemFlags && focusedItem == o.focusedItem && displayFlags == o.displayFlags && infoLineKind == o.infoLineKind;
    }
  } itemPanesKey_;

  DECLARE_RESPONSE_TABLE(PhxFrame);
};
