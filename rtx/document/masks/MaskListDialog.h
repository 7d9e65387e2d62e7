// The stored-mask list of a document as an owner-drawn list of previews and names, in two
// modes: choosing (one click makes a mask current and closes the dialog) and editing
// (masks are deleted and renamed; the changes are applied only when the dialog closes with
// "終了"). Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TListBox.h"

class VDefMask;
class VDefMaskList;

enum : uint8_t { kMaskKept = 0, kMaskDeleted = 1, kMaskRenamed = 2 };

// Where a preview of a mask of maskWidth x maskHeight goes in a square box of side pixels
// (box-relative): scaled by the largest whole percentage from 100 down to 1 at which both
// sides fit (1 % when none does), centred.
RECT MaskPreviewPlace(int32_t maskWidth, int32_t maskHeight, int32_t side);

class MaskSelectList : public TListBox {
 public:
  // choose: one click chooses; else the list is edited.
  MaskSelectList(TWindow* parent, int resourceId, bool choose, VDefMaskList* masks);

  void SetupWindow() override;
  void MeasureItem(MEASUREITEMSTRUCT& mis) override;
  void DrawItem(DRAWITEMSTRUCT& dis) override;
  void EvKeyDown(UINT key, UINT repeat, UINT flags);

  // One item per stored mask (text the name, data its index); the current one selected.
  void Fill();
  // Marks the selected item's mask deleted and removes the item; false without one.
  bool DeleteSelected();
  // Gives the selected item a new text and marks its mask renamed; false without one.
  bool RenameSelected(const char* name);
  // The item's mask becomes the chosen current mask; both items are redrawn.
  void ChooseItem(int position);
  // The mask of an item, null outside the list.
  VDefMask* MaskOfItem(int position) const;

  bool Choosing() const { return choose_; }
  int CurrentEntry() const { return currentEntry_; }
  VDefMask* CurrentMask() const { return currentMask_; }
  bool Enabled() const { return enabled_; }
  uint8_t StateOf(int maskIndex) const;
  // The item height: twice the pixel height of 8 dialog units of the dialog.
  int ItemHeight() const;

 private:
  int FindCurrentEntry() const;
  void RedrawItem(int position);

  bool choose_;
  VDefMaskList* masks_;
  int checkWidth_ = 0;
  int currentEntry_ = -1;
  VDefMask* currentMask_;
  bool enabled_ = true;
  std::vector<uint8_t> states_;
  RGBQUAD grey_[256];

  DECLARE_RESPONSE_TABLE(MaskSelectList);
};

class MaskSelectDilg : public RDialog {
 public:
  MaskSelectDilg(TWindow* parent, bool choose, VDefMaskList* masks);

  void SetupWindow() override;
  void CmOk() override;
  void SelectionChanged();
  void DeleteClicked();
  void RenameClicked();

  MaskSelectList* List() const { return list_; }
  int RememberedPosition() const { return selected_; }

 private:
  // The list's changes made real: the chosen mask current, or renames and deletions.
  void Apply();
  void EnableEditButtons();

  bool choose_;
  VDefMaskList* masks_;
  MaskSelectList* list_;
  int selected_ = -1;

  DECLARE_RESPONSE_TABLE(MaskSelectDilg);
};

// Run the dialog modally in either mode. A failure while it runs cancels it and is shown
// with its message ("未知のエラー" for one without).
void OpenMaskSelectDialog(VDefMaskList* masks, TWindow* parent);
void OpenMaskEditDialog(VDefMaskList* masks, TWindow* parent);
