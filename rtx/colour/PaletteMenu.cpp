/*
 * Carries out the palette and background colour commands on gCurrentPicture and decides when they
 * may run. PaletteCommand passes an id on to its dialog or function. Changes made here store the
 * old state as an undo step first, then alter palette, pixels or background index, and last set
 * the changed flags. True colour, grey and palette pictures take different paths, told apart by
 * the small predicates at the top. Loading a palette and filling free entries both work from a
 * copy of the old palette, because the new one is written straight into the picture.
 */
#include "rtx/colour/PaletteMenu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "framework/RDialog.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/GradationEditor.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/colour/PaletteReduction.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/TargetPixels.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"

namespace {

constexpr uint32_t kChangedFlags = kPictPixelsChanged | kPictChangedSinceBackup;

bool TrueColourPicture(const vdatadef& p) { return p.bits == 24; }
bool Grey(const vdatadef& p) { return (p.flags & kPictGrey) != 0; }
// Grey pictures are left out, so reducing and filling the palette stay disabled for them.
bool PalettePicture(const vdatadef& p) { return p.bits != 24 && !Grey(p); }
// A true colour picture counts as having 256 entries, and a larger colourCount is cut to 256 so
// that loops stay within the 256-entry tables used here.
uint32_t PaletteCount(const vdatadef& p) { return TrueColourPicture(p) ? 256 : std::min<uint32_t>(p.colourCount, 256); }
bool Black(const PalletDef& e) { return e.red == 0 && e.green == 0 && e.blue == 0; }

// The new palette shown: the display palette, the views, the colour palette window.
void ShowNewPalette(vdatadef& p) {
  p.flags |= kChangedFlags | kPictRefreshViews;
  RefreshPalettedDisplay();
  InvalidatePictRect(nullptr);
}

}  // namespace

// Must run before palette or pixels are touched. The area is saved and pushed first, then the
// palette is added to that block. wholePlane is for changes that renumber pixels; if the pixel
// values stay, the corner is enough to carry the palette.
void BeginPaletteUndoStep(int32_t id, bool wholePlane) {
  BeginUndoStep(id);
  const EdRect corner{0, 10, 0, 10};
  SaveAreaForUndo(0, wholePlane ? nullptr : &corner);
  PushPixelUndoStep();
  SavePaletteInUndoBlock();
}

bool PaletteMenuCommandEnabled(UINT id, bool documentWindow) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  // The one command open to a 1-bit picture, so it is answered before the next test turns 1-bit
  // pictures away.
  if (id == CM_RTX_BACKGROUND_COLOUR && p->bits == 1) return documentWindow;
  if (!documentWindow || p->bits == 1 || (p->flags & (kPictReadOnly | kPictMaskEdit | kPictAlphaEdit))) return false;
  // A grey picture gets gradations but no palette editing, a palette picture the reverse, and a
  // true colour picture both.
  switch (id) {
    case CM_RTX_PALETTE_EDIT:
    case CM_RTX_PALETTE_FILE: return !Grey(*p);
    case CM_RTX_GRADATION_MAKE: return TrueColourPicture(*p) || Grey(*p);
    case CM_RTX_PALETTE_REDUCE:
    case CM_RTX_PALETTE_FILL_FREE: return PalettePicture(*p);
    case CM_RTX_BACKGROUND_COLOUR: return true;
    default: return false;
  }
}

void PaletteCommand(UINT id, HWND parent) {
  // The colour palette window would show the palette half changed: hidden meanwhile.
  HWND palette = ::FindWindowA("RtxColourPalette", nullptr);
  const bool shown = palette && ::IsWindowVisible(palette);
  if (shown) ::ShowWindow(palette, SW_HIDE);
  switch (id) {
    case CM_RTX_PALETTE_EDIT: RunPaletteColourDialog(parent); break;
    case CM_RTX_PALETTE_REDUCE: RunPaletteCompressCommand(parent); break;
    case CM_RTX_PALETTE_FILE: RunPaletteSetDialog(parent); break;
    case CM_RTX_GRADATION_MAKE: RunGradationSetDialog(parent, -1); break;
    case CM_RTX_PALETTE_FILL_FREE: FillFreePaletteEntriesCommand(); break;
    case CM_RTX_BACKGROUND_COLOUR: ChangeBackgroundColour(parent); break;
    default: break;
  }
  // Shown without activation, so the focus is not taken by the palette window. If it was hidden
  // before the command, it stays hidden.
  if (shown) ::ShowWindow(palette, SW_SHOWNOACTIVATE);
  RefreshColorPalette();
}

// ---- free palette entries ----

int TrailingBlackEntries(const vdatadef& p) {
  int n = 0;
  for (int i = (int)PaletteCount(p) - 1; i >= 0 && Black(p.palette[i]); --i) ++n;
  return n;
}

// The result is built in work while MakeStandardPalette overwrites the picture's palette to supply
// the source colours; the last loop puts the merged entries back.
int FillFreePaletteEntries(vdatadef& p) {
  const int count = (int)PaletteCount(p);
  PalletDef work[256];
  std::memcpy(work, p.palette, sizeof work);
  const int n = TrailingBlackEntries(p);
  if (n == 0) return 0;
  const int j = count - n;  // the lowest free entry
  MakeStandardPalette(&p);
  PalletDef source[256];
  std::memcpy(source, p.palette, sizeof source);

  // The fewer the free entries, the wider the stride through the standard palette, so a short run
  // still samples more of it. 40 free entries give a stride of 4, 100 give 1.
  const int a = n < 24 ? 8 : n < 48 ? 4 : n < 96 ? 2 : 1;
  // With 256 entries and 40 free, j is 216 and filling starts at k = 224. With 10 free, j is 246,
  // no multiple of 16 follows, and k stays 247.
  int k = j + 1;
  for (int i = j + 1; i < count; ++i)
    if (i % 16 == 0) {
      k = i;
      break;
    }
  int b = 0;
  bool firstWideStep = true;
  // The first 16 standard colours are taken one by one, then half a stride, then full strides:
  // with a at 4 the sources run 0 to 15, 16, 18, 22, 26. Once b reaches count, the entry is left
  // black.
  auto take = [&](int entry) {
    if (b >= count) return;
    work[entry] = source[b];
    if (b < 16) {
      ++b;
    } else if (firstWideStep && a > 1) {
      b += a / 2;
      firstWideStep = false;
    } else {
      b += a;
      firstWideStep = false;
    }
  };
  // Entries from k upwards get the first colours; those between j and k get what follows. j is in
  // neither loop, which keeps it black.
  for (int i = k; i < count; ++i) take(i);
  for (int i = j + 1; i < k; ++i) take(i);
  for (int i = 0; i < count; ++i) {
    p.palette[i] = work[i];
    p.palette[i].index = (uint8_t)i;
  }
  return n;
}

void FillFreePaletteEntriesCommand() {
  vdatadef* p = gCurrentPicture;
  // Up to two trailing blacks count as nothing free. Filling starts at three, where the lowest
  // stays black and two get colours.
  if (!p || !PalettePicture(*p) || p->bits == 1 || TrailingBlackEntries(*p) <= 2) {
    ShowMessageId(IDS_NO_FREE_PALETTE_ENTRIES);
    return;
  }
  BeginPaletteUndoStep(CM_RTX_PALETTE_FILL_FREE, false);
  FillFreePaletteEntries(*p);
  ShowNewPalette(*p);
}

// ---- the palette file dialog ----

void RemapPixelsToPalette(uint8_t table[256], const PalletDef* oldPalette, const vdatadef& p) {
  const int32_t count = (int32_t)PaletteCount(p);
  for (int i = 0; i < 256; ++i)
    table[i] = (uint8_t)NearestColorIndex(count, p.palette, oldPalette[i].red, oldPalette[i].green, oldPalette[i].blue);
}

namespace {

// Saves, loads or deletes a palette by the name in the edit. List and edit are tied: a selection
// is copied into the edit, while typing clears the selection. The file is held by reference and
// must outlive the dialog.
class PaletteSetDialog : public RDialog {
 public:
  PaletteSetDialog(TWindow* parent, QuorPalletReadWrite& file) : RDialog(parent, IDD_PALETTE_SET), file_(file) {}

  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SendDlgItemMessageA(HWindow, IDC_PALETTE_NAME, EM_LIMITTEXT, kEntryNameLength - 1, 0);
    Refill();
    // Setting the text raises EN_CHANGE at once; the flag tells NameChanged that nobody typed it.
    fromList_ = true;
    ::SetDlgItemTextA(HWindow, IDC_PALETTE_NAME, CurrentPaletteName);
    fromList_ = false;
    const vdatadef* p = gCurrentPicture;
    // True colour pixels hold colours, not palette indices, so there is nothing to keep.
    EnableItem(IDC_PALETTE_KEEP_INDICES, p && !TrueColourPicture(*p));
    EnableItem(IDC_PALETTE_DELETE, false);
    EnableItem(IDC_PALETTE_SAVE, ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_PALETTE_NAME)) > 0);
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case IDC_PALETTE_LIST:
        if (code == LBN_SELCHANGE) ListChanged();
        return 0;
      case IDC_PALETTE_NAME:
        if (code == EN_CHANGE) NameChanged();
        return 0;
      case IDC_PALETTE_SAVE: Save(); return 0;
      case IDC_PALETTE_LOAD: Load(); return 0;
      case IDC_PALETTE_DELETE: Delete(); return 0;
      default: return RDialog::EvCommand(id, control, code);
    }
  }

 private:
  void Refill() {
    ::SendDlgItemMessageA(HWindow, IDC_PALETTE_LIST, LB_RESETCONTENT, 0, 0);
    file_.FillPaletteList(::GetDlgItem(HWindow, IDC_PALETTE_LIST));
  }
  std::string Name() const {
    char text[kEntryNameLength + 1] = {};
    ::GetDlgItemTextA(HWindow, IDC_PALETTE_NAME, text, sizeof text);
    return text;
  }
  // The edit's text becomes the current palette name.
  std::string TakeName() {
    // The name is stored even if the command then fails, so the dialog opens next time with the
    // last name tried.
    const std::string name = Name();
    std::memset(CurrentPaletteName, 0, sizeof CurrentPaletteName);
    std::strncpy(CurrentPaletteName, name.c_str(), kEntryNameLength);
    return name;
  }
  void ListChanged() {
    const LRESULT item = ::SendDlgItemMessageA(HWindow, IDC_PALETTE_LIST, LB_GETCURSEL, 0, 0);
    if (item < 0) return;
    char text[64] = {};
    ::SendDlgItemMessageA(HWindow, IDC_PALETTE_LIST, LB_GETTEXT, (WPARAM)item, (LPARAM)text);
    text[kEntryNameLength] = 0;
    fromList_ = true;
    ::SetDlgItemTextA(HWindow, IDC_PALETTE_NAME, text);
    fromList_ = false;
    // A nonzero answer marks a built-in palette, which can be neither deleted nor overwritten.
    EnableItem(IDC_PALETTE_DELETE, BuiltinPaletteIndex(text) == 0);
  }
  void NameChanged() {
    EnableItem(IDC_PALETTE_SAVE, ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_PALETTE_NAME)) > 0);
    if (!fromList_) {
      ::SendDlgItemMessageA(HWindow, IDC_PALETTE_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
      EnableItem(IDC_PALETTE_DELETE, false);
    }
  }

  void Save() {
    const std::string name = TakeName();
    if (BuiltinPaletteIndex(name.c_str())) {
      ShowMessageId(IDS_PALETTE_NOT_CHOSEN);
      return;
    }
    if (name.empty()) {
      ShowMessageId(IDS_ENTER_A_NAME);
      return;
    }
    if (!gCurrentPicture) return;
    // A refused or failed save keeps the dialog open with the name, and says so.
    if (!file_.WritePalette(*gCurrentPicture, name.c_str())) {
      ShowMessageId(IDS_RTX_WRITE_FAILED);
      return;
    }
    CmOk();
  }

  // With the keep box clear, pixels are renumbered to the nearest new colours and the picture
  // looks much as before. With it checked, the pixel values stand and their colours change. A true
  // colour picture just gets the new palette stored.
  void Load() {
    const std::string name = TakeName();
    const int entry = file_.FindEntry(name.c_str(), false);
    if (entry < 0) {
      ShowMessageId(IDS_PALETTE_NOT_FOUND);
      return;
    }
    vdatadef* p = gCurrentPicture;
    if (!p) return;
    const bool remap = !TrueColourPicture(*p) && ::IsDlgButtonChecked(HWindow, IDC_PALETTE_KEEP_INDICES) != BST_CHECKED;
    const bool palettePicture = !TrueColourPicture(*p);
    // Kept as a colour, because the same index may mean another colour once the palette is read;
    // the nearest new entry is looked up below.
    const PalletDef background = p->palette[p->background & 0xFF];

    BeginPaletteUndoStep(CM_RTX_PALETTE_FILE, remap);
    if (palettePicture) FinishUndoBlock(false);
    PalletDef old[256];
    // ReadPalette writes into p->palette, so the old colours must be copied before it runs.
    std::memcpy(old, p->palette, sizeof old);
    file_.ReadPalette(entry, *p);
    uint8_t table[256];
    if (remap) {
      RemapPixelsToPalette(table, old, *p);
      // If old entry 5 is nearest to new entry 12, table[5] is 12 and a pixel of 5 becomes 12.
      for (uint32_t i = 0; i < p->pixelBytes; ++i) p->pixels[i] = table[p->pixels[i]];
    }
    if (palettePicture) {
      p->background = (uint32_t)NearestColorIndex((int32_t)PaletteCount(*p), p->palette, background.red,
                                                  background.green, background.blue);
      // The layers above the background keep their colours too.
      VDefLayerList* list = remap ? LayerListOf(p) : nullptr;
      if (list && list->Count() > 1) list->RenumberIndices(table);
      ShowNewPalette(*p);
      if (list)
        if (VDefLayer* layer = list->Background()) layer->UpdateThumbnail();
    } else {
      p->flags |= kChangedFlags;
    }
    CmOk();
  }

  void Delete() {
    const std::string name = TakeName();
    if (BuiltinPaletteIndex(name.c_str())) {
      ShowMessageId(IDS_PALETTE_NOT_CHOSEN);
      return;
    }
    const int entry = file_.FindEntry(name.c_str(), false);
    if (entry < 0) {
      ShowMessageId(IDS_PALETTE_NOT_FOUND);
      return;
    }
    if (!AskId(0, IDS_ASK_DELETE)) return;
    if (!file_.DeleteEntry(entry)) {
      ShowMessageId(IDS_RTX_WRITE_FAILED);
      return;
    }
    // The list is rebuilt and the edit emptied; emptying it runs NameChanged, which disables both
    // Save and Delete.
    Refill();
    ::InvalidateRect(::GetDlgItem(HWindow, IDC_PALETTE_LIST), nullptr, TRUE);
    ::SetDlgItemTextA(HWindow, IDC_PALETTE_NAME, "");
  }

  QuorPalletReadWrite& file_;
  bool fromList_ = false;
};

}  // namespace

void RunPaletteSetDialog(HWND parent) {
  if (!gCurrentPicture) return;
  QuorPalletReadWrite file;
  if (file.Open(true) == 0) {
    ShowMessageId(IDS_GRADATION_FILE_FAILED);
    return;
  }
  const OwnerWindow owner(parent);
  PaletteSetDialog dialog(owner.Get(), file);
  dialog.Execute();
}

// ---- the background colour ----

namespace {

// Replace the old background colour in the picture (1) or only set the new one (0).
class ConfirmBaseColor : public RDialog {
 public:
  // Just the two buttons write answer. Closing the box another way leaves the caller's -1, which
  // counts as cancelled.
  ConfirmBaseColor(TWindow* parent, int& answer) : RDialog(parent, IDD_CONFIRM_BACKGROUND), answer_(answer) {}
  void SetupWindow() override {
    RDialog::SetupWindow();
    ::SetWindowTextA(HWindow, kProgramTitle);
    ::SendDlgItemMessageA(HWindow, IDC_CONFIRM_ICON, STM_SETICON, (WPARAM)::LoadIconA(nullptr, IDI_EXCLAMATION), 0);
  }
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    if (id == IDC_BACKGROUND_REPLACE || id == IDC_BACKGROUND_SET_ONLY) {
      answer_ = id == IDC_BACKGROUND_REPLACE ? 1 : 0;
      CmOk();
      return 0;
    }
    return RDialog::EvCommand(id, control, code);
  }

 private:
  int& answer_;
};

}  // namespace

// Cancelling either dialog alters nothing. Replacing goes through the layer list if there are
// several layers, and pixel by pixel here otherwise, matching the old value exactly.
void ChangeBackgroundColour(HWND parent) {
  vdatadef* p = gCurrentPicture;
  if (!p) return;
  const uint32_t old = p->background;
  const int chosen = PickColorDialog(parent, old, "背景色選択", 7094, nullptr);
  if (chosen < 0) return;
  const uint32_t colour = (uint32_t)chosen;
  int answer = -1;
  {
    const OwnerWindow owner(parent);
    ConfirmBaseColor confirm(owner.Get(), answer);
    if (confirm.Execute() != IDOK || answer < 0) return;
  }
  VDefLayerList* layers = LayerListOf(p);
  const bool manyLayers = layers && layers->Count() > 1;
  if (answer == 0) {
    // The step holds the old background colour (the corner area carries it along).
    BeginPaletteUndoStep(CM_RTX_BACKGROUND_COLOUR, false);
    FinishUndoBlock(false);
    p->background = colour;
    if (manyLayers) RedrawLayerPalette();
  } else if (manyLayers) {
    if (!layers->ChangeBackgroundAll(colour)) return;
  } else {
    BeginUndoStep(CM_RTX_BACKGROUND_COLOUR);
    SaveAreaForUndo(0, nullptr);
    PushPixelUndoStep();
    FinishUndoBlock(false);
    // The pixel calls take no plane, so gCurrentPlane points at the picture's own pixels during
    // the loop. It must be put back, or later users of the global would work on the wrong plane.
    unsigned char* const kept = gCurrentPlane;
    gCurrentPlane = p->pixels;
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x)
        if (GetTargetPixel(x, y) == old) SetTargetPixel(x, y, colour);
    gCurrentPlane = kept;
    p->background = colour;
    p->flags |= kPictRefreshViews;
    InvalidatePictRect(nullptr);
  }
  p->flags |= kChangedFlags | kPictRefreshViews;
}
