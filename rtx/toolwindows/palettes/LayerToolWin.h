// The layer palette "ﾚｲﾔｰ" (slot 9, View menu 10039): the layers of the current picture,
// top layer first, one row of 42 pixels each with its eye (shown or hidden), its name and
// size; a command bar with the layer commands (new, delete, merge, order, direct
// transparency editing); the opacity of the current layer ("透明": slider, number and
// arrows, 0-100) and its transparent-area protection ("透明領域の保護"). A click on a row
// makes its layer current, a click on the eye shows or hides it, a double click renames it
// (名前変更); each change is one undo step. The palette follows the picture by itself: any
// change of the layer set, the current layer or the picture shows at the next idle time.
// The stored masks of the picture come first, one row each: a click makes a mask current,
// a click on the current mask's eye shows or hides it, the right button offers the mask
// commands.
#pragma once
#include <cstdint>
#include <string>

#include "rtx/toolwindows/palettes/ToolWin.h"

class LayerRows;
class TControlBar;
class VDefLayer;
class VDefLayerList;
class VDefMask;
class VDefMaskList;

// Control ids of the palette's children.
enum : int {
  kLayerListId = 100,
  kLayerBarId = 101,
  kOpacityLabelId = 102,
  kOpacitySliderId = 103,
  kOpacityEditId = 104,
  kOpacityArrowsId = 105,
  kPercentLabelId = 106,
  kProtectBoxId = 107,
};

class LayerToolWin : public ToolWin {
 public:
  LayerToolWin();
  ~LayerToolWin() override;

  void SetupWindow() override;
  void OnToolChanged() override;
  void Refresh() override;
  void RestoreSavedPosition() override;
  bool IdleAction(long idleCount) override;

  // Rows top first, the stored masks before the layers; the current layer's row and the
  // current mask's row, -1 when none.
  int RowCount() const;
  int MaskRowCount() const;
  VDefLayer* LayerOfRow(int row) const;
  VDefMask* MaskOfRow(int row) const;
  int CurrentRow() const;
  int CurrentMaskRow() const;
  // The mask commands of a mask row's menu: 182 deletes the current mask after asking, 183
  // renames the row's mask, the others go to the frame as the menu bar's do.
  void RunMaskCommand(int command, int row);
  // The user's actions on a row, as the list's clicks run them.
  void SelectRow(int row);
  void ToggleRowVisible(int row);
  bool RenameRow(int row, const char* name);
  // A layer row dropped on another layer row: the layer takes that row's place in the
  // order, one undo step. False (nothing changes) for the background layer, a mask row or
  // the same row.
  bool MoveLayerRow(int from, int to);
  // The opacity the controls show goes to the current layer (clamped to 0-100).
  void ApplyOpacity(int value);
  // The controls follow the current layer.
  void UpdateControls();
  void Layout();
  LayerRows* Rows() const { return rows_; }

  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM);
  LRESULT EvHScroll(WPARAM, LPARAM);
  LRESULT EvVScroll(WPARAM, LPARAM);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  void OnUserClose() override;

 private:
  VDefLayerList* List() const;
  VDefMaskList* Masks() const;
  uint64_t Signature() const;

  LayerRows* rows_ = nullptr;
  TControlBar* bar_ = nullptr;
  HWND label_ = nullptr, slider_ = nullptr, edit_ = nullptr, arrows_ = nullptr, percent_ = nullptr,
       protect_ = nullptr;
  uint64_t shown_ = 0;
  bool updating_ = false;

  DECLARE_RESPONSE_TABLE(LayerToolWin);
};

LayerToolWin* TheLayerPalette();
void OpenLayerPalette();
void CloseLayerPalette();
// Menu command 10039: closes an open palette (PanelFlags bit 0x80 cleared) or opens it.
void ToggleLayerPalette();
// When open: everything drawn again from the picture.
void RedrawLayerPalette();

// The rows of a list of the height: how many show whole, and the top row that shows row.
int LayerListPage(int height, int rowHeight);
int EnsureRowVisibleTop(int top, int row, int page, int rowCount);
