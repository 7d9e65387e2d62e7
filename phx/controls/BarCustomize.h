// The sheet "ｺﾏﾝﾄﾞﾊﾞｰ/ﾂｰﾙﾊﾞｰの設定": a page per bar with the bar's entries in order on the
// left and the entries not on it on the right; the user drags entries between and within
// the lists or uses "全追加", "全削除" and "初期化". OK stores each changed page into the
// bar layout record and has the frame rebuild its bars. A bar list holds at most what the
// record has room for (70 tool-bar and 30 command-bar entries): a full list takes no drop.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "phx/core/base/PhxLocks.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"

class PhxCustomPage : public RDialog {
 public:
  PhxCustomPage(TWindow* sheet, bool toolBar);
  ~PhxCustomPage() override;

  void SetupWindow() override;
  void Destroy(int retVal = 0) override;
  void LoadPage();
  // Stores the page in the layout record; true when anything changed.
  bool ApplyPage();
  bool CanLeave() const { return true; }

  void AddAll();
  void RemoveAll();
  void ResetToDefault();
  void FillAvailableList();
  void UpdateButtons();

  HWND BarList() const;
  HWND AvailableList() const;
  int BarCapacity() const;
  // The slots of the bar list's items, in order.
  std::vector<int> BarSlots() const;
  std::vector<int> AvailableSlots() const;
  bool Dragging() const { return static_cast<bool>(dragPicture_); }
  // Whether a drag from `source` may end over `target` (both list handles).
  bool DropAllowed(HWND source, HWND target) const;

  static constexpr UINT kScrollTimerFirst = 20;

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  int Id(int offset) const { return (toolBar_ ? 19900 : 20000) + offset; }
  int SlotCount() const;
  std::string SlotText(int slot) const;
  void AddItem(HWND list, int at, int slot);
  void BeginDrag(const NMLISTVIEW& nm);
  void DragMove(POINT screen);
  void Drop(POINT screen);
  void EndDrag();
  void StopScrollTimers();
  void ScrollTimer(UINT id);
  int DropIndex(HWND list) const;
  void MoveItem(HWND from, int fromIndex, HWND to, int toIndex);

  PhxMonitoringLock monitoring_;
  bool toolBar_;
  std::vector<uint8_t> inUse_;
  std::unique_ptr<TImageList> pictures_;
  ScopedImageList dragPicture_;
  int dragItem_ = -1;
  int dropIndex_ = -1;
  HWND source_ = nullptr;
  HWND target_ = nullptr;
  POINT dropPoint_{};
  ScopedIcon icon_;
};

class PhxCustomSheet : public RDialog {
 public:
  // First page 0: the command-bar page, 1: the tool-bar page.
  PhxCustomSheet(TWindow* parent, int firstPage);

  void SetupWindow() override;
  void CleanupWindow() override;
  void CmOk() override;
  // Help: the topic of the page shown, the sheet owning the help window.
  void CmHelp();
  DWORD HelpTopic(int page) const { return helpTopics_[page]; }
  PhxCustomPage* Page(int index) const { return pages_[index]; }
  int CurrentPage() const { return current_; }
  void ShowPage(int index, bool show);

 protected:
  LRESULT EvNotify(UINT id, NMHDR& nm) override;

 private:
  int first_;
  int current_ = 0;
  PhxCustomPage* pages_[2] = {};
  // The help topics the program's help table gives the pages' dialogs.
  DWORD helpTopics_[2] = {};
  bool helpShown_[2] = {};
  DECLARE_RESPONSE_TABLE(PhxCustomSheet);
};

// Runs the sheet on the given first page; true when it closed with OK. A failure is
// reported and answers false.
bool ShowCustomizeSheet(int firstPage);
// What the sheet's OK calls when a page changed the layout: the frame rebuilds its bars.
void SetBarRebuildHandler(void (*rebuild)());
