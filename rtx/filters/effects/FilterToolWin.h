// The effect palette "効果" (FilterToolWin): a floating tool window, number 3 of the palette
// table, that lists the filters of one group at a time and runs one with a click. Five
// picture buttons switch between the four built-in groups and the plug-ins; a sixth at the
// right end runs the undo fader. Filters that cannot run on the active picture are grey;
// the filter last run from it (or named by a filter command) is marked. It opens where it
// was last left (entry 3 of the palette positions), and the current group, each group's
// scroll position, the palette's height and whether it is open are kept in the settings,
// so that it comes back with the next document window and the next start.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/classlib/TListBox.h"
#include "rtx/toolwindows/palettes/ToolWin.h"

class RFlatICToolBox;
class FilterToolWin;

// Commands of the group buttons 1190 .. 1194 (groups 0 .. 4), the list's control id and the
// palette's width.
constexpr int kFilterGroupButton = 1190;
constexpr int kFilterPaletteList = 6993;
constexpr int kFilterPaletteWidth = 226;

// The list of the palette: owner-drawn, 16 pixels an item. Item data: bits 0-27 the filter
// index, bit 30 a plug-in category header (index of the category's first plug-in), bit 31
// the item can run.
class FilterListBox : public TListBox {
 public:
  FilterListBox(FilterToolWin* owner, int id);
  void SetupWindow() override;
  void MeasureItem(MEASUREITEMSTRUCT& mis) override;
  void DrawItem(DRAWITEMSTRUCT& dis) override;

  // Fills the list with the filters of a group (plug-ins under their category headers);
  // nothing selected.
  void Fill(int32_t group);
  // The one item "ﾌｨﾙﾀを読み込み中...", which cannot run, until the next fill.
  void ShowLoading();
  // Sets bit 31 of every item by what can run on the active picture now.
  void RefreshEnabling();
  int32_t Group() const { return group_; }
  bool Loading() const { return loading_; }

 private:
  FilterToolWin* owner_;
  int32_t group_ = -1;
  bool loading_ = false;
};

class FilterToolWin : public ToolWin {
 public:
  FilterToolWin();
  ~FilterToolWin() override;

  void SetupWindow() override;
  void OnToolChanged() override;
  void RestoreSavedPosition() override;
  bool IdleAction(long idleCount) override;

  // The list shows the group of the entry, scrolled to the group's position, with the entry
  // marked (a filter command named it).
  void SelectEntry(int32_t index);
  // The plug-in scan started again / finished.
  void ScanRestarted();
  void ScanFinished();
  // A group button: the group's filters at its stored position.
  void ShowGroup(int32_t group);
  // The list's selection changed: the chosen filter runs.
  void ItemChosen();
  int32_t ShownGroup() const;
  FilterListBox* List() const { return list_; }

  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM);

 protected:
  void OnUserClose() override;

 private:
  void Layout();
  void StoreHeight();
  int MinimumHeight() const;

  RFlatICToolBox* groups_ = nullptr;
  RFlatICToolBox* fader_ = nullptr;
  FilterListBox* list_ = nullptr;
  // What the enabling was last drawn for: the picture and whether filters could run.
  const void* drawnFor_ = nullptr;
  int32_t drawnState_ = -1;

  DECLARE_RESPONSE_TABLE(FilterToolWin);
};

// The palette, null while closed.
FilterToolWin* TheFilterToolWin();
// Makes the palette and shows it when it is not open (command 10030, a document window
// activated while the palette's bit is set).
void ShowFilterToolWin();
// Clears the palette's bit and closes it.
void CloseFilterToolWin();
// Command 10030: by the palette's bit, closes or shows it.
void ToggleFilterToolWin();
// The last document window went: the palette closes, its bit stays for the next one.
void CloseFilterToolWinKeepingBit();
// The plug-in scan restarted (the plug-in group shows the loading text) / finished (the
// plug-in group is filled again).
void RefreshFilterToolWin();
void RefreshFilterToolWinAfterScan();
// The text the plug-in group shows while the plug-in folders are scanned.
extern const char kPluginLoadingText[];
