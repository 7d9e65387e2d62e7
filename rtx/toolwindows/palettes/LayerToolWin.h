// The layer palette "ﾚｲﾔｰ" (slot 9, View menu 10039): the layers of the current picture,
// top layer first, one row of 42 pixels each with its eye (shown or hidden), its name and
// size; a command bar with the layer commands (new, delete, merge, order, direct
// transparency editing); the opacity of the current layer ("透明": slider, number and
// arrows, 0-100) and its transparent-area protection ("透明領域の保護"). A click on a row
// makes its layer current, a click on the eye shows or hides it, a click on the current
// layer's name renames it in place (Return or a click elsewhere keeps the name, Escape or a
// right click drops it); each change is one undo step. Ctrl+click marks layers (the
// current one with them), whose right-button menu then aligns them to each other; the
// right button on a single layer offers the layer commands. The palette follows the picture
// by itself: any change of the layer set, the current layer or the picture shows at the
// next idle time.
// The stored masks of the picture come first, one row each: a click makes a mask current,
// a click on the current mask's eye shows or hides it, the right button offers the mask
// commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rtx/toolwindows/palettes/ToolWin.h"

class LayerListBox;
class RHSlider;
class RNumEdit;
class TUpDown;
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
  // Marks for aligning layers. A Ctrl+click on a layer row marks it, and with the first
  // mark the current layer too; a click without Ctrl, a change of the layer set or of the
  // tool drops them.
  void CtrlClickRow(int row);
  bool IsRowMarked(int row) const;
  int MarkCount() const { return (int)marks_.size(); }
  void ClearMarks();
  // Commands 10114-10120: the marked layers aligned to the box around them all (left,
  // right, top, bottom, centred across, centred down, centred), one undo step.
  bool AlignMarkedLayers(int command);
  // The right button's menu of a layer row: sub-menu 10 of the context menus for one layer,
  // 13 (the alignments) while layers are marked; items enabled and checked for the row.
  // The caller destroys it. Null for a row without a layer.
  HMENU MakeLayerMenu(int row) const;
  // What a chosen item does: 37 and 84 go to the view (84 only for a text layer), 205
  // renames the row in place, the alignments align, the others run on the current layer
  // as the Layer menu's do.
  void RunLayerMenuCommand(int command, int row);
  // Renaming in place: an edit box over the name (255 bytes at most). EndRename keeps the
  // typed name (one undo step when it changed), CancelRename drops it.
  void BeginRename(int row);
  void EndRename();
  void CancelRename();
  HWND RenameEditor() const { return editor_; }
  int RenameRowShown() const { return editorRow_; }
  // The opacity the controls show goes to the current layer (clamped to 0-100).
  void ApplyOpacity(int value);
  // The controls follow the current layer.
  void UpdateControls();
  void Layout();
  LayerListBox* Rows() const { return rows_; }

  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM);
  LRESULT EvHScroll(WPARAM, LPARAM);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  void OnUserClose() override;

 private:
  VDefLayerList* List() const;
  VDefMaskList* Masks() const;
  uint64_t Signature() const;
  uint64_t LayerSet() const;
  void CloseEditor();

  LayerListBox* rows_ = nullptr;
  TControlBar* bar_ = nullptr;
  RHSlider* opacitySlider_ = nullptr;
  RNumEdit* opacityEdit_ = nullptr;
  TUpDown* opacityArrows_ = nullptr;
  HWND label_ = nullptr, slider_ = nullptr, edit_ = nullptr, arrows_ = nullptr, percent_ = nullptr,
       protect_ = nullptr;
  uint64_t shown_ = 0;
  uint64_t layerSet_ = 0;
  int32_t toolSeen_ = -1;
  bool updating_ = false;
  std::vector<const VDefLayer*> marks_;
  HWND editor_ = nullptr;
  int editorRow_ = -1;

  DECLARE_RESPONSE_TABLE(LayerToolWin);
};

LayerToolWin* TheLayerPalette();
void OpenLayerPalette();
void CloseLayerPalette();
// Menu command 10039: closes an open palette (PanelFlags bit 0x80 cleared) or opens it.
void ToggleLayerPalette();
// When open: everything drawn again from the picture, the marks dropped.
void RedrawLayerPalette();
// The rename editor's mouse hook (installed for the user-interface thread while an editor
// is open): a left press on another window keeps the name, a right press drops it.
LRESULT CALLBACK LayerRenameMouseHook(int code, WPARAM wp, LPARAM lp);

// The list's texts: a name shortened to the width (characters from the front, then "...",
// when it does not fit), and a layer's size "w x h"; both vertically centred in the
// rectangle. Nothing for an empty rectangle.
std::string ShortenedText(HDC dc, const char* text, int width);
void DrawTextEllipsis(HDC dc, const RECT& rect, const char* text, UINT format);
void DrawSizeText(HDC dc, const RECT& rect, int width, int height, UINT format);

// Where an aligned layer of the size goes for command 10114-10120, in the box (x0, y0) to
// (x1, y1) inclusive around every marked layer; other commands leave (x, y).
void AlignedLayerPlace(int command, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height,
                       int32_t* x, int32_t* y);

