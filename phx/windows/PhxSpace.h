// PhxSpace: the client layout of the main window. It holds the album windows and shows at
// most two at a time, in a first and a second place: side by side (first on the left) or
// stacked (first on top). Between the places lies the split bar with the two albums'
// names and buttons, or, collapsed, the 7-pixel slim bar. The split position counts
// ten-thousandths of the client extent less the bar; dragging the bar to within 5 % of
// either end closes the window on that side. A new album window replaces the active one
// unless a window is held or Shift (the first place) or Ctrl (the second) is down.
//
// Which window holds which place is told by the edge slots of the windows: the first
// place's window has its right or bottom slot set, the second place's its left or top.
#pragma once
#include <windows.h>

#include <vector>

#include "phx/controls/PhxSpaceSplitBar.h"
#include "phx/core/base/PhxIds.h"
#include "platform/classlib/TWindow.h"

class PhxCategory;
class PhxData;
class PhxDrawSplitter;
class PhxSlimBar;
class PhxWind;

class PhxSpace : public TWindow, public SplitBarHost {
 public:
  static constexpr int kId = 999;
  static constexpr int kSplitThickness = 20;
  static constexpr int kSlimThickness = 7;
  // A file-manager drop on an album window, handed here (WPARAM the drop, LPARAM the pane):
  // a folder registered from it may be shown in place of that window, which cannot go
  // while it still handles the message.
  static constexpr UINT kAlbumDropMessage = WM_APP + 0x196;

  explicit PhxSpace(PhxData* catalog);
  ~PhxSpace() override;

  void SetupWindow() override;

  // Queries.
  PhxWind* Current() const { return current_; }
  PhxWind* FirstWind() const;
  PhxWind* SecondWind() const;
  PhxWind* NextWind(PhxWind* after) const;
  PhxWind* WindFromHandle(HWND handle) const;
  PhxWind* WindOfAlbum(PhxCategory* album) const;
  PhxCategory* AlbumForSecondWindow() const;
  bool IsHeld(PhxWind* w) const { return w && w == HeldWind(); }
  PhxWind* HeldWind() const;
  int HeldPlace() const { return held_; }
  int SplitPosition() const { return split_; }
  void SetSplitPosition(int position) { split_ = position; }
  bool IsSideBySide() const { return sideBySide_ != 0; }
  void SetSideBySide(bool on) { sideBySide_ = on ? 1 : 0; }
  bool IsSlimBarInUse() const { return slimInUse_ != 0; }
  int CountWinds() const { return static_cast<int>(windows_.size()); }
  PhxSpaceSplitBar* SplitBar() const { return splitBar_; }
  PhxSlimBar* SlimBar() const { return slimBar_; }
  PhxDrawSplitter* Splitter() const { return splitter_; }
  TWindow* ActiveBar() const;
  TRect GetSplitBarRect() const;

  // Opens the album's window (none is opened twice) and makes it the current one; none
  // closes every window. Returns the album's window.
  PhxWind* ShowAlbum(PhxCategory* album);
  void CloseAlbum();
  // The pair commands: the direction and the middle position; with one window a second
  // opens beside it.
  void ShowPair(bool sideBySide);

  // Operations.
  void Layout();
  void LayoutSplitBar();
  void LayoutPair(PhxWind* first, PhxWind* second);
  void PlaceNewWind(PhxWind* w);
  void ReplaceWind(PhxWind* old, PhxWind* w);
  void CloseWind(PhxWind* w);
  void CloseWindsFrom(PhxWind* w, PhxWind* keep);
  void HideWind(PhxWind* w);
  bool Hold(PhxWind* w);
  bool Release(PhxWind* w);
  void ToggleSlimBar();
  void RedrawSplitBar();
  void OnWindActivated(PhxWind* w);
  void SetDocTitle(const char* text);

  // SplitBarHost.
  bool BeginSplitDrag(bool vertical) override;
  void FocusPlace(int place) override;
  void EndSplitDrag();

  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvParentNotifyMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSplitDone(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvAlbumDropMsg(WPARAM wp, LPARAM lp);
  void CmCopyFirstToSecond() { Transfer(CM_COPY_FIRST_TO_SECOND); }
  void CmMoveFirstToSecond() { Transfer(CM_MOVE_FIRST_TO_SECOND); }
  void CmCopySecondToFirst() { Transfer(CM_COPY_SECOND_TO_FIRST); }
  void CmMoveSecondToFirst() { Transfer(CM_MOVE_SECOND_TO_FIRST); }
  void CeTransfer(TCommandEnabler& ce);

 private:
  // The panes of a transfer command (10014-10017): false unless both windows are there.
  bool TransferPanes(int id, PhxPane*& source, PhxPane*& target) const;
  void Transfer(int id);
  void Fill(PhxWind* w, const bool pattern[4]);
  void Place(PhxWind* w, const RECT& r, const bool pattern[4]);
  void SetEdgeMarks(PhxWind* w, const bool pattern[4]);
  void CopyEdgeMarks(PhxWind* from, PhxWind* to);
  void ChildCreated(HWND child);
  void ChildDestroyed(HWND child);
  void Forget(PhxWind* w);

  PhxCategory* remembered_ = nullptr;
  PhxDrawSplitter* splitter_ = nullptr;
  int32_t split_ = 10000;
  uint8_t sideBySide_ = 1;
  PhxWind* current_ = nullptr;
  PhxSpaceSplitBar* splitBar_ = nullptr;
  PhxSlimBar* slimBar_ = nullptr;
  uint8_t slimInUse_ = 0;
  HWND focusBeforeDrag_ = nullptr;
  int32_t held_ = 0;
  std::vector<PhxWind*> windows_;
  PhxData* catalog_;
  std::string frameTitle_;
  bool frameTitleKept_ = false;
  int closing_ = 0;  // inside CloseWind: the layout is being changed already

  DECLARE_RESPONSE_TABLE(PhxSpace);
};

// The photo transfers the split bar's copy and move buttons run between the two windows'
// panes; the transfer library's functions are put in place by the program (none: the
// buttons stay disabled).
class PhxPane;
struct PaneTransfers {
  bool (*canCopy)(PhxPane* source, PhxPane* target);
  bool (*canMove)(PhxPane* source, PhxPane* target);
  void (*copy)(PhxPane* source, PhxPane* target);
  void (*move)(PhxPane* source, PhxPane* target);
};
void SetPaneTransfers(const PaneTransfers* transfers);

// The maker of new album windows (a window class built on the album window); none makes
// plain album windows.
class PhxCategory;
class PhxData;
class PhxWind;
using AlbumWindowMaker = PhxWind* (*)(PhxData* catalog, PhxCategory* album, TWindow* parent);
void SetAlbumWindowMaker(AlbumWindowMaker maker);

// Called by an album pane that gets the focus: its window becomes the layout's current one.
void NoteAlbumPaneFocused(TWindow* pane);

// The split position a drag ends at: the moved bar's centre over the client extent.
int SplitPositionFromBar(int barStart, int barEnd, int extent);
