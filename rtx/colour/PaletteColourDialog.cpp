// "ｶﾗｰﾊﾟﾚｯﾄの色変更": single palette colours changed one by one, with a live preview and a
// revert of the entry in hand; Cancel puts the whole palette back as it was.
#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

#include "framework/RDialog.h"
#include "rtx/colour/ColorPanel.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/LastUseColorPanel.h"
#include "rtx/colour/PageButton.h"
#include "rtx/colour/PaletteMenu.h"
#include "rtx/colour/SliderCPanel.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/raster/UndoTiles.h"

// The preview check box's state between openings: SetupWindow reads it and CleanupWindow stores
// it, whichever way the dialog ends.
bool gPaletteEditPreview = false;

namespace {

constexpr int kGridX = 8, kGridY = 8, kPagesX = 176, kPagesY = 2, kPanelX = 176, kPanelY = 28;
constexpr UINT_PTR kIdleTimer = 1;
constexpr int kPages[3] = {IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS, IDC_PAGE_MAP};

uint32_t Rgb(const PalletDef& e) { return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue; }

// Edits go straight into the live palette of the current picture, so OK has only to mark the
// picture as changed, while Cancel must restore the copy taken on opening. The selected grid entry
// is the target and the panel on the right supplies the colour; both report through EvCommand. The
// view follows later, through a countdown driven by the timer.
class PalletColorMakeDlg : public RDialog {
 public:
  // Needs a current picture, since picture_ is bound to it here. The palette copy and the undo
  // step must come before the first edit, or Cancel would have no original state to return to.
  explicit PalletColorMakeDlg(TWindow* parent) : RDialog(parent, IDD_PALETTE_COLOUR_EDIT), picture_(*gCurrentPicture) {
    count_ = picture_.bits == 24 ? 256 : std::min<int>(int(picture_.colourCount), 256);
    std::memcpy(saved_, picture_.palette, sizeof saved_);
    if (!FullColour()) {
      BeginPaletteUndoStep(CM_RTX_PALETTE_EDIT, false);
      const DrawingColours& colours = ColoursOf(picture_);
      const int used = std::min<int>(colours.lastUsedCount, kLastUsedColours);
      // The swatch colours are frozen by list position, so editing an entry does not recolour its
      // swatch.
      for (int i = 0; i < used; ++i) outside_[i] = picture_.palette[colours.lastUsed[i] & 0xFF];
    }
    grid_ = new ColorPanel(this, IDC_PALETTE_EDIT_GRID, kGridX, kGridY, false, ColorPanel::kRearrangeMode);
  }

  int Countdown() const { return countdown_; }
  int Edited() const { return edited_; }

  void SetupWindow() override {
    RDialog::SetupWindow();
    for (int i = 0; i < 3; ++i) {
      auto* button = new PageButton(this, kPages[i], kPagesX + i * 27, kPagesY);
      button->Create();
    }
    LatchPages();
    CreatePanel();
    Layout();
    edited_ = 0;
    const DrawingColours& colours = ColoursOf(picture_);
    if (colours.lastUsedCount > 0) {
      const uint32_t recent = colours.lastUsed[0];
      // For a 24-bit picture the list holds colours, so the nearest palette entry is sought;
      // otherwise the low byte already is the index.
      edited_ = FullColour() ? NearestColorIndex(count_, picture_.palette, recent >> 16 & 0xFF, recent >> 8 & 0xFF, recent & 0xFF)
                             : int(recent & 0xFF);
    }
    grid_->SetColor(uint32_t(edited_) | kColourIsIndex);
    edited_ = grid_->SelectedIndex();
    panel_->SetColor(grid_->Colour());
    EnableItem(IDC_PALETTE_EDIT_REVERT, false);
    ::CheckDlgButton(HWindow, IDC_PALETTE_EDIT_PREVIEW, gPaletteEditPreview ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(IDC_PALETTE_EDIT_PREVIEW, !FullColour() && !(picture_.flags & kPictGrey));
    ::SetTimer(HWindow, kIdleTimer, 60, nullptr);
  }

  void CleanupWindow() override {
    ::KillTimer(HWindow, kIdleTimer);
    gPaletteEditPreview = ::IsDlgButtonChecked(HWindow, IDC_PALETTE_EDIT_PREVIEW) == BST_CHECKED;
    RDialog::CleanupWindow();
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if ((id == IDC_PAGE_LAST_USED || id == IDC_PAGE_SLIDERS || id == IDC_PAGE_MAP) && code == BN_CLICKED) {
      // The page must be stored first, since CreatePanel builds what ShownPage returns. The new
      // panel then has to be given the colour of the entry in hand.
      gChooserLastPage = int(id);
      LatchPages();
      CreatePanel();
      panel_->SetColor(grid_->Colour());
      return 0;
    }
    if (control && control == grid_->GetHandle()) {
      edited_ = grid_->SelectedIndex();
      panel_->SetColor(grid_->Colour());
      return 0;
    }
    if (panel_ && control == panel_->GetHandle()) {
      if (code == kPanelPicked || code == kPanelPickedAndClose) TakePanelColour();
      return 0;
    }
    if (id == IDC_PALETTE_EDIT_REVERT && code == BN_CLICKED) {
      Revert();
      return 0;
    }
    if (id == IDC_PALETTE_EDIT_PREVIEW && code == BN_CLICKED) {
      RefreshPalettedDisplay();
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

  void CmOk() override {
    if (!FullColour() && !(picture_.flags & kPictGrey)) picture_.flags |= kPictRefreshViews;
    picture_.flags |= kPictPixelsChanged | kPictChangedSinceBackup;
    RDialog::CmOk();
    RefreshPalettedDisplay();
  }

  // The undo step is begun only for paletted pictures, so only those revert it; the copy back then
  // restores all 256 entries for either kind. The display is refreshed last, when the old colours
  // are in place.
  void CmCancel() override {
    if (!FullColour()) {
      RevertPendingChange();
      ResetChangedBounds();
    }
    std::memcpy(picture_.palette, saved_, sizeof saved_);
    RDialog::CmCancel();
    RefreshPalettedDisplay();
  }

  // One turn of the idle loop: a change waits five turns before the view shows it.
  void IdleTurn() {
    if (countdown_ <= 0) return;
    // Each new change sets the counter back to 5, so a quick run of changes refreshes the view
    // once, about 300 ms (5 turns of 60 ms) after the last one.
    if (--countdown_ == 0) RefreshPalettedDisplay();
  }

 private:
  bool FullColour() const { return picture_.bits == 24; }

  // The chooser's last page, or the map for a page this dialog has not (the chooser keeps
  // its own page for its next opening).
  static int ShownPage() {
    return gChooserLastPage == IDC_PAGE_LAST_USED || gChooserLastPage == IDC_PAGE_SLIDERS ? gChooserLastPage : IDC_PAGE_MAP;
  }

  void LatchPages() {
    for (TWindow* c : Children)
      if (auto* b = dynamic_cast<PageButton*>(c)) {
        b->SetLatched(b->Page() == ShownPage());
        b->Invalidate(false);
      }
  }

  // The frames hug the grid and the panel place; the buttons stand below both.
  void Layout() {
    auto place = [&](int id, int x, int y, int w, int h) {
      ::SetWindowPos(::GetDlgItem(HWindow, id), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const int gridW = grid_->Layout().Width(), gridH = grid_->Layout().Height();
    constexpr int kPanelW = 182, kPanelH = 152;
    place(IDC_PALETTE_EDIT_GRID_FRAME, kGridX - 3, kGridY - 3, gridW + 6, gridH + 6);
    place(IDC_PALETTE_EDIT_PANEL_FRAME, kPanelX - 3, kPanelY - 3, kPanelW + 6, kPanelH + 6);
    const int bottom = kPanelY + kPanelH + 8;
    place(IDC_PALETTE_EDIT_PREVIEW, kGridX, kGridY + gridH + 10, 120, 18);
    place(IDC_PALETTE_EDIT_REVERT, kGridX, bottom, 70, 24);
    const int right = kPanelX + kPanelW;
    place(IDC_COLOR_HELP, right - 76, bottom, 76, 24);
    place(IDCANCEL, right - 2 * 76 - 6, bottom, 76, 24);
    place(IDOK, right - 3 * 76 - 12, bottom, 76, 24);
    // The client area comes to 358 + 8 = 366 by 188 + 24 + 8 = 220 pixels; AdjustWindowRectEx then
    // turns this into the outer window size.
    RECT client{0, 0, right + 8, bottom + 24 + 8};
    ::AdjustWindowRectEx(&client, DWORD(::GetWindowLongPtrA(HWindow, GWL_STYLE)), false,
                         DWORD(::GetWindowLongPtrA(HWindow, GWL_EXSTYLE)));
    ::SetWindowPos(HWindow, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Replaces the panel with the one for ShownPage. It deletes the old panel, so it must not be
  // called while handling that panel's own notification, which would return into a deleted object.
  void CreatePanel() {
    if (panel_) {
      panel_->Destroy();
      delete panel_;
      panel_ = nullptr;
    }
    switch (ShownPage()) {
      case IDC_PAGE_LAST_USED: {
        auto* last = new LastUseColorPanel(this, kLastUseColorPanelId, kPanelX, kPanelY, false);
        if (!FullColour()) last->SetOutsideEntries(outside_);
        panel_ = last;
        break;
      }
      case IDC_PAGE_SLIDERS: panel_ = new SliderCPanel(this, kColorPanelId, kPanelX, kPanelY, 1); break;
      default: panel_ = new SqureCMap(this, kSqureCMapId, 0, kPanelX, kPanelY, false); break;
    }
    panel_->Create();
  }

  void TakePanelColour() {
    uint32_t rgb = panel_->Colour() & 0xFFFFFF;
    // Takes the colour the index had on opening, matching the frozen swatch. If entry 5 was red
    // and has since been made blue, picking its swatch still gives red.
    if (ShownPage() == IDC_PAGE_LAST_USED && !FullColour()) rgb = Rgb(saved_[panel_->NearestPaletteIndex() & 0xFF]);
    PalletDef& e = picture_.palette[edited_];
    e.red = uint8_t(rgb >> 16), e.green = uint8_t(rgb >> 8), e.blue = uint8_t(rgb);
    changed_.set(size_t(edited_));
    grid_->SetEntryColor(rgb);
    EnableItem(IDC_PALETTE_EDIT_REVERT, true);
    StartCountdown();
  }

  // Restores only the entry in hand; the panel and the grid get the old colour too, so that they
  // agree with the palette.
  void Revert() {
    picture_.palette[edited_] = saved_[edited_];
    const uint32_t rgb = Rgb(saved_[edited_]);
    panel_->SetColor(rgb);
    grid_->SetEntryColor(rgb);
    changed_.reset(size_t(edited_));
    EnableItem(IDC_PALETTE_EDIT_REVERT, false);
    StartCountdown();
  }

  // With the preview off no new countdown starts, and the view is left alone until the box is
  // clicked or the dialog ends.
  void StartCountdown() {
    if (::IsDlgButtonChecked(HWindow, IDC_PALETTE_EDIT_PREVIEW) == BST_CHECKED) countdown_ = 5;
  }

  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    if (message == WM_TIMER && wp == kIdleTimer) {
      IdleTurn();
      return 0;
    }
    return RDialog::WindowProc(message, wp, lp);
  }

  // A reference to the live picture, not a copy.
  vdatadef& picture_;
  int count_ = 256;
  // The palette as on opening, written once in the constructor; Revert, Cancel and last-used picks
  // read from it.
  PalletDef saved_[256];
  PalletDef outside_[kLastUsedColours] = {};
  std::bitset<256> changed_;
  int edited_ = 0;
  // Timer turns left until the view is refreshed; 0 means nothing is waiting.
  int countdown_ = 0;
  ColorPanel* grid_ = nullptr;
  CCWin* panel_ = nullptr;
};

}  // namespace

void RunPaletteColourDialog(HWND parent) {
  if (!gCurrentPicture) return;
  // Declared before the dialog so that it outlives it.
  const OwnerWindow owner(parent);
  PalletColorMakeDlg dialog(owner.Get());
  dialog.Execute();
}
