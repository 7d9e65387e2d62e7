// DrawOptionDialog ("画像一覧設定"): how the picture lists of an album, of a group (with or
// without its sub-groups) or of all folder albums look: view mode, thumbnail size, picture
// shadow, thumbnail title, text shadow, cell border, decorative frame and background, with
// a sample cell drawn live. Every setting may be left as each album has it ("変更しない").
// "反映(&M)" applies and keeps the dialog open; OK applies and closes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phx/windows/BackCombo.h"
#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/core/settings/PaneStyle.h"

class PhxCategory;
class PhxData;
class PhxItemInfo;
class PhxPane;

enum DrawOptionIds : int {
  IDD_DRAW_OPTIONS = 10700,
  IDC_DRAW_VIEW_LABEL = 10701,
  IDC_DRAW_VIEW_BOX = 10702,
  IDC_DRAW_VIEW_LIST = 10704,
  IDC_DRAW_VIEW_DETAILS = 10705,
  IDC_DRAW_VIEW_MEMO = 10706,
  IDC_DRAW_VIEW_KEEP = 10707,
  IDC_DRAW_TARGET_LABEL = 10708,
  IDC_DRAW_TARGET = 10709,
  IDC_DRAW_SUBGROUPS = 10710,
  IDC_DRAW_SAMPLE_FRAME = 10711,
  IDC_DRAW_SAMPLE = 10712,
  IDC_DRAW_SIZE_LABEL = 10713,
  IDC_DRAW_SIZE = 10714,
  IDC_DRAW_SHADOW_LABEL = 10715,
  IDC_DRAW_SHADOW = 10716,
  IDC_DRAW_TITLE_LABEL = 10717,
  IDC_DRAW_TITLE = 10718,
  IDC_DRAW_TEXT_SHADOW_LABEL = 10719,
  IDC_DRAW_TEXT_SHADOW = 10720,
  IDC_DRAW_BORDER_LABEL = 10721,
  IDC_DRAW_BORDER = 10722,
  IDC_DRAW_FRAME_LABEL = 10723,
  IDC_DRAW_FRAME = 10724,
  IDC_DRAW_BACK_LABEL = 10725,
  IDC_DRAW_BACK_BOX = 10726,
  IDC_DRAW_BACK_STANDARD = 10727,
  IDC_DRAW_BACK_COLOUR = 10728,
  IDC_DRAW_BACK_PICTURE = 10729,
  IDC_DRAW_BACK_KEEP = 10730,
  IDC_DRAW_COLOUR_BUTTON = 10731,
  IDC_DRAW_WALLPAPER = 10732,
  IDC_DRAW_RESET = 10733,
  IDC_DRAW_APPLY = 10734,
};

// The sample cell: one entry drawn with the style being chosen. Each setter repaints only
// when its value changed.
class VisualGuidance {
 public:
  VisualGuidance(PhxCategory* album, PhxItemInfo* sample) : album_(album), sample_(sample) {}
  void Attach(HWND window) { window_ = window; }
  // The palette the cell is drawn with (the catalog's screen palette), none on a full-colour screen.
  void SetPalette(HPALETTE palette) { palette_ = palette; }
  HPALETTE Palette() const { return palette_; }
  const PaneStyle& Style() const { return style_; }

  void SetViewMode(int v) { Set(style_.viewMode, v); }
  void SetSizeSelector(int v) { Set(style_.sizeSelector, v); }
  void SetPictureShadow(int v) { Set(style_.pictureShadow, v); }
  void SetTitle(int v) { Set(style_.title, v); }
  void SetTextShadow(int v) { Set(style_.textShadow, v); }
  void SetBorder(int v) { Set(style_.border, v); }
  void SetFrameIndex(int v) { Set(style_.frameIndex, v); }
  void SetStandardBackground() { Set(style_.backgroundKind, 0); }
  void SetColourBackground(COLORREF colour);
  void SetWallpaperBackground(int index);
  void SetBackgroundOf(const PaneStyle& style);
  void SetStyle(const PaneStyle& style);

  // Draws the cell centred in the rectangle, the rest in the button face.
  void Draw(HDC dc, const RECT& client) const;

 private:
  void Set(int16_t& field, int value);
  void Repaint() const;

  HWND window_ = nullptr;
  HPALETTE palette_ = nullptr;
  PhxCategory* album_;
  PhxItemInfo* sample_;
  PaneStyle style_;
};

class DrawOptionDialog : public PhxDialogBase {
 public:
  // Which style values the user set (the others stay as each album has them).
  struct Changes {
    uint8_t view = 0, size = 0, pictureShadow = 0, title = 0, textShadow = 0, border = 0, frame = 0, background = 0;
    uint8_t includeSubgroups = 0;
  };

  // For the album window's pane (the sample entry and the large-thumbnail flag); the target
  // starts at the album tree's current node.
  DrawOptionDialog(PhxPane* pane, PhxData* catalog);
  ~DrawOptionDialog() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void CmOk() override;

  // The target picker's close: a new album or group (select-all for the picker's "ﾌｫﾙﾀﾞ"
  // node); the user's explicit choices stay, every "変更しない" shows the new target's value.
  // A direct call moves the picker too.
  void TargetChanged(uint32_t id, bool selectAll, bool cancelled = false);
  // Applies the read changes to the target's group styles and albums.
  void ApplyToTargets();

  const VisualGuidance& Preview() const { return preview_; }
  uint32_t TargetId() const { return targetId_; }
  bool SelectAll() const { return selectAll_; }

  // The handlers, also reached through the controls' notifications.
  void ShowStyle(PaneStyle style);
  void EnableForMode(int mode);
  void RefreshPreview();
  void ReadChanges();
  void ApplyChanges(PaneStyle& style) const;

 private:
  void ViewChanged();
  void BackgroundChanged();
  void SizeChanged();
  void ShadowChanged();
  void TitleChanged();
  void TextShadowChanged();
  void BorderChanged();
  void FrameChanged();
  void WallpaperChanged();
  void ChooseColour();
  void Reset();
  void Apply();
  LRESULT EvDrawItem(WPARAM wp, LPARAM lp);
  LRESULT EvMoveMsg(WPARAM wp, LPARAM lp);

  int Selection(int id) const;
  void Select(int id, int index) const;
  bool Enabled(int id) const;
  bool FrameUsed() const;
  static void TargetClosed(GroupTreeCombo* combo, bool cancelled);

  PhxPane* pane_;
  PhxData* catalog_;
  PaneStyle initial_;
  Changes changes_;
  uint32_t targetId_ = 0;
  bool selectAll_ = false;
  GroupComboSetup targetSetup_{};
  GroupTreeCombo* targetCombo_;
  VisualGuidance preview_;
  COLORREF colour_;
  // Draws the colour and runs the colour chooser on the program-wide custom colours.
  TColorButton* colourButton_;
  int frameCount_ = 0;
  BackCombo wallpapers_;

  DECLARE_RESPONSE_TABLE(DrawOptionDialog);
};

// The drawing options of the album window's pane: the dialog, and on OK its changes applied.
// Failures are shown.
void ShowDrawOptionDialog(PhxPane* pane, PhxData* catalog);
