// GroupTreeCombo: a control that looks like a drop-down list box but drops a group tree
// (GroupTreeView) in a popup (GroupDropdownList). Its face shows the name of the current
// choice; its button or the down-arrow key opens the popup, and Enter, a click elsewhere or
// Esc closes it. The choice lives in a record the hosting dialog owns (GroupComboSetup): the
// popup writes every selection change into it at once, and Esc puts back what it held at
// opening. The record must outlive the combo.
//
// Dialog templates place it as a custom control of window class "PhxGroupTreeCombo"; the
// class is registered when the first combo object is made (before its dialog exists).
#pragma once
#include <windows.h>

#include <cstdint>

#include "phx/controls/GroupTreeView.h"
#include "platform/classlib/TControl.h"

class GroupTreeCombo;
class GroupDropdownList;
class PhxData;

using GroupComboClosed = void (*)(GroupTreeCombo* combo, bool cancelled);

#pragma pack(push, 1)
// Held only in memory while a dialog runs, so its pointers keep their natural sizes.
struct GroupComboSetup {
  const char* rootText;        // the root node's text, and the face's when the root is chosen
  int32_t selectedId;          // a group id, an album id, or -1 for nothing
  uint8_t selectAll;           // the "ﾌｫﾙﾀﾞ" node chosen; the id is then the root group's
  uint8_t callerByte;          // the hosting dialog's own
  int32_t kinds;               // for the tree (GroupTreeKinds)
  uint8_t showEmpty;           // for the tree
  GroupComboClosed closed;     // called each time the popup closes; may be none
  uint8_t twoTree;             // for the tree
};
#pragma pack(pop)
static_assert(sizeof(GroupComboSetup) == 2 * sizeof(void*) + 12, "GroupComboSetup has no gaps");

// False with the "ﾌｫﾙﾀﾞ" node chosen; otherwise whether the root group is chosen.
bool IsRootGroupOfTree(const GroupComboSetup& setup);
// Whether an album (not a group) is chosen.
inline bool IsFolderGroupId(const GroupComboSetup& setup) {
  return setup.selectedId >= 0 && setup.selectedId < 0x100000;
}

// Registers "PhxGroupTreeCombo" for the module; false when the class cannot be had.
bool RegisterGroupTreeComboClass(HINSTANCE module);

class GroupTreeCombo : public TControl {
 public:
  static constexpr UINT kPressTimer = 123;
  static constexpr UINT kPressTime = 500;

  // For a custom control of a dialog template.
  GroupTreeCombo(TWindow* parent, int id, PhxData* catalog, GroupComboSetup* setup, TModule* module = nullptr);
  // A new child control at a position.
  GroupTreeCombo(TWindow* parent, int id, const char* title, int x, int y, int w, int h, PhxData* catalog,
                 GroupComboSetup* setup, TModule* module = nullptr);

  const char* GetClassName() override { return "PhxGroupTreeCombo"; }
  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // The combo paints itself, also when it is bound to an item of a dialog template.
  void EvPaint();

  // Leaves groups only in the popup's tree.
  void RemoveAlbumNodes();
  void OpenDropDown();
  GroupDropdownList* Popup() const { return popup_; }
  GroupComboSetup* Setup() const { return setup_; }
  PhxData* Catalog() const { return catalog_; }
  // The face's text: "ﾌｫﾙﾀﾞ", the root text, a group's or an album's name; empty for none.
  std::string SelectionText() const;
  bool ButtonPressed() const { return pressed_; }

 protected:
  void EvLButtonDown(UINT modKeys, const TPoint& p);
  void EvTimer(UINT id);
  void EvKeyDown(UINT key, UINT repeat, UINT flags);
  UINT EvGetDlgCode(MSG* msg);
  void EvSetFocus(HWND lost);
  void EvKillFocus(HWND getting);

 private:
  void PaintText(HDC dc, const RECT& client);
  void PaintButton(HDC dc, const RECT& client);
  void DrawPressed(bool pressed);

  PhxData* catalog_;
  GroupComboSetup* setup_;
  GroupDropdownList* popup_ = nullptr;
  bool pressed_ = false;

  DECLARE_RESPONSE_TABLE(GroupTreeCombo);
};

class GroupDropdownList : public TWindow {
 public:
  static constexpr int kTreeId = 100;
  static constexpr int kDefaultHeight = 270;

  GroupDropdownList(GroupTreeCombo* combo, GroupComboSetup* setup);
  void SetupWindow() override;
  LRESULT EvNotify(UINT id, NMHDR& info) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  GroupTreeView* Tree() const { return tree_; }
  // Twelve first-item heights plus two borders; 270 without an item.
  int DropHeight() const;
  // Where the popup goes for a combo rectangle and a work area (both on the screen).
  static RECT PlaceFor(const RECT& combo, const RECT& workArea, int height);

 protected:
  void EvSetFocus(HWND lost);
  void EvShowWindow(bool show, UINT status);
  void EvSize(UINT sizeType, const TSize& size);

 private:
  void EvCloseMessage(WPARAM how);
  void Reselect();

  GroupTreeCombo* combo_;
  GroupTreeView* tree_ = nullptr;
  GroupComboSetup* setup_;
  int32_t savedId_;
  uint8_t savedSelectAll_;
  UINT closeMessage_ = 0;

  DECLARE_RESPONSE_TABLE(GroupDropdownList);
};
