// The rotate dialog: the user steps through photos (the marked photos of an album pane)
// and picks a display rotation for each while a preview shows the result. The photo file
// is never rewritten; the choice goes into the entry's rotation bits when the user moves
// to another photo or closes the dialog.
//
// TGlyphRadioButton is a radio button that shows a small picture left of its text.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "albumpicture/ImageRecord.h"
#include "platform/classlib/TControl.h"
#include "platform/Scoped.h"

class PhxItemInfo;
class TStaticIcon;

enum RotateDialogIds : int {
  IDD_ROTATE = 14800,
  IDC_ROTATE_FRAME = 14801,
  IDC_ROTATE_PREVIEW = 14802,
  IDC_ROTATE_NAME = 14803,
  IDC_ROTATE_NEXT = 14804,
  IDC_ROTATE_PREVIOUS = 14805,
  IDC_ROTATE_GROUP = 14806,
  IDC_ROTATE_NONE = 14807,
  IDC_ROTATE_RIGHT = 14808,
  IDC_ROTATE_LEFT = 14809,
  IDC_ROTATE_HALF = 14810,
  IDB_ROTATE_RIGHT = 430,
  IDB_ROTATE_LEFT = 431,
};

class TGlyphRadioButton : public TRadioButton {
 public:
  TGlyphRadioButton(TWindow* parent, int resourceId, TGroupBox* group, int bitmapId, HPALETTE palette,
                    TModule* module = nullptr);
  ~TGlyphRadioButton() override;
  void SetupWindow() override;
  // The text is measured with the button's font: a new font composes the bitmap again.
  LRESULT EvSetFont(WPARAM wp, LPARAM lp);

 private:
  void MakeButtonBitmap();
  int bitmapId_;
  HPALETTE palette_;
  ScopedGdiObject<HBITMAP> bitmap_;

  DECLARE_RESPONSE_TABLE(TGlyphRadioButton);
};

class RotateDialog : public PhxDialogBase {
 public:
  // Tells the pane that an entry's cell needs drawing again (the pane knows whether the
  // cell is visible).
  using CellRedraw = std::function<void(PhxItemInfo&)>;

  RotateDialog(TWindow* pane, std::vector<PhxItemInfo*> entries, int start, CellRedraw redraw = {},
               TModule* module = nullptr);
  ~RotateDialog() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  TPalette* CreatePalette() override;

  PhxItemInfo& CurrentEntry() const { return *entries_[static_cast<size_t>(current_)]; }
  int CurrentIndex() const { return current_; }
  const ImageRecord& Preview() const { return preview_; }
  uint32_t PreviewRotation() const { return previewRotation_; }
  // The code of the checked radio button.
  uint32_t ChosenCode() const;

 private:
  void TakePreview();
  void ShowCurrent();
  void EnableSteps();
  void StoreChoice();
  void Choose(uint32_t code);
  void Step(int delta);
  // Failures are shown and end the dialog.
  void Guarded(const std::function<void()>& action);

  void BnNone() { Guarded([this] { Choose(0); }); }
  void BnRight() { Guarded([this] { Choose(8); }); }
  void BnLeft() { Guarded([this] { Choose(16); }); }
  void BnHalf() { Guarded([this] { Choose(24); }); }
  void BnNext() { Guarded([this] { Step(1); }); }
  void BnPrevious() { Guarded([this] { Step(-1); }); }

  std::vector<PhxItemInfo*> entries_;
  int current_ = 0;
  CellRedraw redraw_;
  ImageRecord preview_;
  uint32_t previewRotation_ = 0;
  HPALETTE screenPalette_ = nullptr;  // handed to the dialog base, which owns it
  ScopedGdiObject<HPALETTE> ownedPalette_;  // the palette until the dialog base takes it
  TStaticIcon* picture_ = nullptr;
  TStatic* name_ = nullptr;
  TGlyphButton* next_ = nullptr;
  TGlyphButton* previous_ = nullptr;
  TGroupBox* group_ = nullptr;
  TRadioButton* none_ = nullptr;
  TGlyphRadioButton* right_ = nullptr;
  TGlyphRadioButton* left_ = nullptr;
  TRadioButton* half_ = nullptr;

  DECLARE_RESPONSE_TABLE(RotateDialog);
};

// What the album pane's rotate commands do once the pane has collected its photos (the
// pane redraws cells and refreshes its frame).
// Turns each photo further by `added` (8 or 16) and has its cell redrawn.
void TurnPhotos(const std::vector<PhxItemInfo*>& photos, uint32_t added, const RotateDialog::CellRedraw& redraw);
// Runs the rotate dialog modally over the photos, starting at the focused one (the first
// when it is not among them); nothing without photos. Every failure is shown, never
// passed on. Answers whether the dialog ran.
bool RunRotateDialog(TWindow* pane, const std::vector<PhxItemInfo*>& photos, const PhxItemInfo* focused,
                     const RotateDialog::CellRedraw& redraw);
