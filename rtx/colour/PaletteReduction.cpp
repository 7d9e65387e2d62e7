/*
 * Reduces the colours of an 8-bit palette picture, with a preview in the picture itself while the
 * dialog is open. RunPaletteCompressCommand opens an undo step and builds a PaletteReducer, which
 * copies the original palette and pixels. The dialog and its histogram share the reducer's state:
 * slot order, counts and selected range. A removal marks palette entries, maps them to the nearest
 * colours left and redraws from the copied pixels. OK runs Compact, which moves the remaining
 * colours to the front; cancel puts the palette and layers back and reverts the pending step.
 */
#include "rtx/colour/PaletteReduction.h"

#include <algorithm>
#include <cstring>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/controls/RControl.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/UndoTiles.h"

int gReductionSortKey = 0;

// Larger results come first in SortSlots. The count matters for key 0 alone and is capped because
// the result is a signed int.
int ReductionSortKey(const PalletDef& e, uint32_t count, int key) {
  switch (key) {
    case 0: return int(std::min<uint32_t>(count, 0x7FFFFFFF));
    case 1:
    case 2:
    case 3: {
      int32_t t[3] = {e.red, e.green, e.blue};
      RgbToHsv(t);
      // Red lies at both ends of the hue circle: 10 becomes 370 and sorts near 350 instead of at
      // the far end.
      if (key == 1) return t[0] < 15 ? t[0] + 360 : t[0];  // reds lead
      return key == 2 ? t[1] : t[2];
    }
    case 4: return e.blue;
    case 5: return e.green;
    default: return e.red;
  }
}

namespace {

// Every index to itself: the layers shown with the pixels they had.
const uint8_t* IdentityTable() {
  static const struct Table {
    uint8_t at[256];
    Table() {
      for (int i = 0; i < 256; ++i) at[i] = uint8_t(i);
    }
  } table;
  return table.at;
}

}  // namespace

// These copies are the base of every preview, so the pixel buffers of picture and layers must keep
// their size while the reducer lives.
PaletteReducer::PaletteReducer(vdatadef& picture) : picture_(picture) {
  count_ = std::clamp<int>(int(picture.colourCount), 1, 256);
  std::memcpy(original_, picture.palette, sizeof original_);
  for (int i = 0; i < 256; ++i) remap_[i] = uint8_t(i);
  savedPixels_.assign(picture.pixels, picture.pixels + picture.pixelBytes);
  list_ = LayerListOf(&picture);
  for (int32_t i = 0; list_ && i < list_->Count(); ++i) {
    VDefLayer* layer = list_->At(i);
    const Colorpctldef& c = layer->picture;
    // The background's pixels are covered by savedPixels_, and a layer that is not 8 bits deep has
    // no palette indices to map.
    if (layer->IsBackground() || !c.pixels || c.bits != 8) continue;
    layers_.push_back(SavedLayer{layer, std::vector<uint8_t>(c.pixels, c.pixels + (size_t)c.rowBytes * c.height)});
  }
}

// Reads the saved pixels, not those on show, so successive tables do not pile up: a pixel saved as
// 7 and shown as 3 becomes 9 once table[7] is 9. If layers_ is not empty, list_ was valid when
// they were gathered.
void PaletteReducer::ShowThrough(const uint8_t table[256]) {
  for (size_t i = 0; i < savedPixels_.size(); ++i) picture_.pixels[i] = table[savedPixels_[i]];
  for (SavedLayer& l : layers_)
    for (size_t i = 0; i < l.pixels.size(); ++i) l.layer->picture.pixels[i] = table[l.pixels[i]];
  if (!layers_.empty()) list_->Composite(nullptr, false);
}

void PaletteReducer::CountPixels() {
  uint32_t byIndex[256] = {};
  for (int32_t y = 0; y < picture_.height; ++y) {
    const uint8_t* row = picture_.pixels + size_t(y) * picture_.rowBytes;
    for (int32_t x = 0; x < picture_.width; ++x) ++byIndex[row[x]];
  }
  // A layer's pixels count where they are not wholly transparent.
  for (const SavedLayer& l : layers_) {
    const Colorpctldef& c = l.layer->picture;
    const bool alpha = c.mask && (c.flags & CPF_MASK8);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x)
        if (!alpha || c.mask[(size_t)y * (uint32_t)c.maskRowBytes + x])
          ++byIndex[c.pixels[(size_t)y * (uint32_t)c.rowBytes + x]];
  }
  // The scale is the second largest count, since one dominant colour would flatten the other bars.
  // Counts of 40, 9000 and 300 end with first 9000 and second 300. If a single colour is used, its
  // own count serves.
  uint32_t first = 0, second = 0;
  for (int slot = 0; slot < 256; ++slot) {
    const uint32_t c = byIndex[state_.order[slot]];
    state_.counts[slot] = c;
    if (c > first) {
      second = first;
      first = c;
    } else if (c > second) {
      second = c;
    }
  }
  state_.scale = second ? second : first;
}

// The order is set before counting because CountPixels reads through it, and sorting comes last
// because key 0 needs the counts.
void PaletteReducer::Recount(int key) {
  state_ = PaletteReductionState{};
  for (int i = 0; i < 256; ++i) state_.order[i] = uint8_t(i);
  CountPixels();
  SortSlots(key);
  state_.flags &= uint8_t(~PaletteReductionState::kRangeSelected);
}

// Selection sort, largest key first. Keys use the original colours, so a removed entry sorts by
// its old colour though it is black in the picture's palette. Counts and order must be swapped
// together, or a colour would show another's count.
void PaletteReducer::SortSlots(int key) {
  for (int i = 0; i < count_; ++i) {
    int best = i;
    int bestKey = ReductionSortKey(original_[state_.order[i]], state_.counts[i], key);
    for (int j = i + 1; j < count_; ++j) {
      const int k = ReductionSortKey(original_[state_.order[j]], state_.counts[j], key);
      if (k > bestKey) best = j, bestKey = k;
    }
    std::swap(state_.counts[i], state_.counts[best]);
    std::swap(state_.order[i], state_.order[best]);
  }
}

int PaletteReducer::UsedSlots() const {
  int used = 0;
  for (int i = 0; i < count_; ++i) used += state_.counts[i] ? 1 : 0;
  return used;
}

// Colours removed earlier do not count as left, even if their slots lie outside the range.
bool PaletteReducer::RangeLeavesAColour() const {
  if (!(state_.flags & PaletteReductionState::kRangeSelected)) return false;
  const int lo = std::min(state_.rangeStart, state_.rangeEnd), hi = std::max(state_.rangeStart, state_.rangeEnd);
  for (int slot = 0; slot < count_; ++slot)
    if ((slot < lo || slot > hi) && !removed_[state_.order[slot]]) return true;
  return false;
}

// Slots keep their order here; the removed ones merely drop to a count of zero. False means that
// nothing was removed.
bool PaletteReducer::RemoveRange(int) {
  if (!(state_.flags & PaletteReductionState::kRangeSelected)) return false;
  // Nothing would be left to take the removed colours' place.
  if (!RangeLeavesAColour()) {
    state_.flags &= uint8_t(~PaletteReductionState::kRangeSelected);
    return false;
  }
  // The range may have been dragged leftwards, and the histogram's 256 slots can reach past a
  // shorter palette.
  const int lo = std::min(state_.rangeStart, state_.rangeEnd), hi = std::min<int>(std::max(state_.rangeStart, state_.rangeEnd), count_ - 1);
  for (int slot = lo; slot <= hi; ++slot) {
    const int c = state_.order[slot];
    PalletDef& e = picture_.palette[c];
    e.red = e.green = e.blue = 0;
    // Marked by palette index, not by slot, so the mark survives another sort order.
    removed_.set(size_t(c));
  }
  PalletDef kept[256];
  int k = 0;
  for (int i = 0; i < count_; ++i)
    if (!removed_[size_t(i)]) kept[k++] = original_[i];
  // Earlier removals are mapped anew too, since their target may have just gone: if 4 pointed to 9
  // and 9 is now removed, both need a colour still kept. NearestColorIndex answers a place in
  // kept, and the entry's index field turns that into a palette index, so the field must hold the
  // entry's own place.
  for (int c = 0; c < 256; ++c)
    if (removed_[size_t(c)])
      remap_[c] = kept[NearestColorIndex(k, kept, original_[c].red, original_[c].green, original_[c].blue)].index;
  ShowThrough(remap_);
  CountPixels();
  state_.flags &= uint8_t(~PaletteReductionState::kRangeSelected);
  return true;
}

// Keeps the first n slots of the current order. Asking for more colours than are in use starts
// again from the originals. Typing 16 arrives first as 1, which leaves one colour; 16 then exceeds
// that, everything is restored, and slots 16 to the last are removed.
void PaletteReducer::ApplyCount(int n, int key) {
  if (UsedSlots() < n) {
    std::memcpy(picture_.palette, original_, sizeof original_);
    removed_.reset();
    for (int i = 0; i < 256; ++i) remap_[i] = uint8_t(i);
    // The snapshot has the order of the key chosen at opening, hence the new sort below.
    state_ = snapshot_;
    ShowThrough(remap_);
    SortSlots(key);
  }
  if (n < count_ && n >= 1) {
    state_.rangeStart = uint8_t(n);
    state_.rangeEnd = uint8_t(count_ - 1);
    state_.flags |= PaletteReductionState::kRangeSelected;
    RemoveRange(key);
  }
}

void PaletteReducer::Compact() {
  // The undo step keeps the palette of before with the pixels of before.
  PalletDef now[256];
  std::memcpy(now, picture_.palette, sizeof now);
  std::memcpy(picture_.palette, original_, sizeof original_);
  PushPixelUndoStep();
  SavePaletteInUndoBlock();
  std::memcpy(picture_.palette, now, sizeof now);

  uint8_t newIndex[256] = {};
  int j = 0;
  for (int i = 0; i < count_; ++i)
    if (!removed_[size_t(i)]) {
      newIndex[i] = uint8_t(j);
      // Taken from original_, because these moves overwrite picture_.palette from the front.
      picture_.palette[j] = original_[i];
      ++j;
    }
  // The black tail is what TrailingBlackEntries later counts as free.
  for (int i = j; i < 256; ++i) picture_.palette[i].red = picture_.palette[i].green = picture_.palette[i].blue = 0;
  // Moved entries still carry their old index, and RemoveRange depends on that field in a later
  // reduction.
  for (int i = 0; i < 256; ++i) picture_.palette[i].index = uint8_t(i);
  uint8_t table[256];
  // Joins both steps, old index to kept colour to new place. If 1 of the entries 0 to 3 is removed
  // and mapped to 3, the kept 0, 2 and 3 become 0, 1 and 2, so table[1] is 2.
  for (int i = 0; i < 256; ++i) table[i] = newIndex[remap_[i]];
  // The layers go back to their pixels of before and are renumbered as undo steps of their
  // own, after the picture's.
  ShowThrough(IdentityTable());
  for (size_t i = 0; i < savedPixels_.size(); ++i) picture_.pixels[i] = table[savedPixels_[i]];
  if (!layers_.empty()) list_->RenumberIndices(table);
}

// Without layers the pixels are left as previewed; the command calls RevertPendingChange after a
// cancelled dialog.
void PaletteReducer::RestorePalette() {
  std::memcpy(picture_.palette, original_, sizeof original_);
  if (!layers_.empty()) ShowThrough(IdentityTable());
}

// ---- the histogram ----

namespace {

// The wait cursor while the pixels are reworked.
class BusyCursor {
 public:
  BusyCursor() : was_(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
  ~BusyCursor() { ::SetCursor(was_); }

 private:
  HCURSOR was_;
};

constexpr int kHistogramId = 5521, kSortComboId = 5522, kRemoveId = 5523, kCountEditId = 5524, kCountSpinId = 5525;

// Draws a column per slot, with the colour at the foot and a bar for its pixel count. Dragging
// sets the range in the reducer's state, and the parent is told when the button is released or the
// range is cleared.
class DrawHistgram : public RControl {
 public:
  // 256 slots, one pixel each, with two pixels either side.
  DrawHistgram(TWindow* parent, int id, int x, int y, int h, PaletteReducer& reducer)
      : RControl(parent, id, "", x, y, 262, h), reducer_(reducer) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  }
  const char* GetClassName() override { return "DrawHistgram"; }

  // x 2 is slot 0 and x 257 is slot 255. Captured moves can lie outside the window, so both ends
  // are held.
  static int SlotAt(int x) { return x <= 1 ? 0 : x < 258 ? x - 2 : 255; }

 private:
  PaletteReductionState& S() { return reducer_.State(); }
  void Tell() {
    ::SendMessageA(::GetParent(HWindow), WM_COMMAND, MAKEWPARAM(kHistogramId, 0), (LPARAM)HWindow);
  }

  void EvPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(HWindow, &ps);
    RECT client;
    ::GetClientRect(HWindow, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const int h = client.bottom;
    const PalletDef* palette = reducer_.OriginalPalette();
    // Keeps the division below valid when no pixel was counted.
    const uint32_t scale = S().scale ? S().scale : 1;
    for (int i = 0; i < reducer_.PaletteCount(); ++i) {
      const int x = i + 2;
      const PalletDef& e = palette[S().order[i]];
      Line(dc, x, h - 8, h - 3, RGB(e.red, e.green, e.blue));
      if (S().counts[i]) {
        // The product can pass 32 bits, hence int64_t. At h = 130 a count equal to the scale gives
        // top 10 and half of it 64. The largest count may exceed the scale, so its bar is stopped
        // at 2.
        const int64_t top = int64_t(h) - 12 - int64_t(S().counts[i]) * (h - 22) / scale;
        Line(dc, x, int(std::max<int64_t>(top, 2)), h - 12, RGB(0, 0, 0));
      }
    }
    if (S().flags & PaletteReductionState::kRangeSelected) DrawRange(dc, h, true);
    ::EndPaint(HWindow, &ps);
  }

  static void Line(HDC dc, int x, int from, int to, COLORREF colour) {
    const RECT r{x, from, x + 1, to};
    const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &r, brush.Get());
  }

  void DrawRange(HDC dc, int h, bool shown) {
    // A leftward drag leaves rangeEnd below rangeStart, so the two are put in order. With the
    // margin of 2, slots 10 to 20 cover columns 12 to 22.
    const int lo = std::min(S().rangeStart, S().rangeEnd) + 2, hi = std::max(S().rangeStart, S().rangeEnd) + 2;
    const RECT band{lo, h - 11, hi + 1, h - 8};
    ::FillRect(dc, &band, shown ? (HBRUSH)::GetStockObject(BLACK_BRUSH) : ::GetSysColorBrush(COLOR_BTNFACE));
    if (shown) {
      const RECT frame{lo - 1, 2, hi + 2, h - 12};
      ::FrameRect(dc, &frame, (HBRUSH)::GetStockObject(GRAY_BRUSH));
    }
  }

  void EvLButtonDown(UINT, const TPoint& p) {
    RECT client;
    ::GetClientRect(HWindow, &client);
    if (p.x < 0 || p.y < 0 || p.x >= client.right - 1 || p.y >= client.bottom - 1) return;
    const int slot = SlotAt(p.x);
    S().rangeStart = S().rangeEnd = uint8_t(slot);
    S().flags |= PaletteReductionState::kRangeSelected;
    Invalidate(false);
    SetCapture();
    captured_ = true;
  }
  void EvMouseMove(UINT, const TPoint& p) {
    if (!captured_) return;
    const uint8_t slot = uint8_t(SlotAt(p.x));
    if (slot == S().rangeEnd) return;
    // The start stays where the button went down; redrawing is skipped while the pointer remains
    // in the same slot.
    S().rangeEnd = slot;
    Invalidate(false);
  }
  void EvLButtonUp(UINT, const TPoint&) {
    if (!captured_) return;
    captured_ = false;
    ReleaseCapture();
    Tell();
  }
  void EvRButtonDown(UINT, const TPoint&) {
    if (!(S().flags & PaletteReductionState::kRangeSelected)) return;
    S().flags &= uint8_t(~PaletteReductionState::kRangeSelected);
    Invalidate(false);
    Tell();
  }

  PaletteReducer& reducer_;
  bool captured_ = false;

  DECLARE_RESPONSE_TABLE(DrawHistgram);
};

DEFINE_RESPONSE_TABLE1(DrawHistgram, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;

// The position here is the key given to ReductionSortKey, so both must keep the same order.
const char* const kKeyNames[kSortKeys] = {"頻度", "色相", "色彩", "明度", " 青 ", " 緑 ", " 赤 "};

class PaletteCompressDialog : public RDialog {
 public:
  PaletteCompressDialog(TWindow* parent, PaletteReducer& reducer)
      : RDialog(parent, IDD_PALETTE_REDUCE), reducer_(reducer) {
    histogram_ = new DrawHistgram(this, kHistogramId, 10, 22, 132, reducer_);
  }

  void SetupWindow() override {
    RDialog::SetupWindow();
    HWND combo = ::GetDlgItem(HWindow, kSortComboId);
    for (const char* name : kKeyNames) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name);
    // The key is a global that lasts from one opening to the next, so it is checked before it
    // selects an item.
    if (gReductionSortKey < 0 || gReductionSortKey >= kSortKeys) gReductionSortKey = 0;
    ::SendMessageA(combo, CB_SETCURSEL, (WPARAM)gReductionSortKey, 0);
    // The snapshot must follow the count and sort, and precede any removal, because ApplyCount
    // goes back to it for the full set of colours.
    reducer_.Recount(gReductionSortKey);
    reducer_.TakeSnapshot();
    EnableItem(kRemoveId, false);
    const int used = reducer_.UsedSlots();
    ::SendDlgItemMessageA(HWindow, kCountEditId, EM_LIMITTEXT, 3, 0);
    ::SendDlgItemMessageA(HWindow, kCountSpinId, UDM_SETRANGE32, 1, used);
    ShowCount(used);
  }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    switch (id) {
      case kHistogramId:
        EnableItem(kRemoveId, reducer_.RangeLeavesAColour());
        return 0;
      case kSortComboId:
        if (code == CBN_SELCHANGE) {
          // CB_GETCURSEL answers -1 if nothing is selected; the clamp turns that into key 0.
          gReductionSortKey = std::clamp(int(::SendMessageA(control, CB_GETCURSEL, 0, 0)), 0, kSortKeys - 1);
          reducer_.SortSlots(gReductionSortKey);
          histogram_->Invalidate(true);
        }
        return 0;
      case kRemoveId:
        if (code == BN_CLICKED) Remove();
        return 0;
      case kCountEditId:
        if (code == EN_CHANGE && !settingCount_) CountChanged();
        return 0;
      default: return RDialog::EvCommand(id, control, code);
    }
  }

  void CmOk() override {
    // A refusal leaves the dialog open with its preview.
    if (!SuppressMessages.Get() && !AskId(kMsgQuestionOnly, 0)) return;
    {
      const BusyCursor busy;
      reducer_.Compact();
    }
    RDialog::CmOk();
    RefreshPalettedDisplay();
  }
  void CmCancel() override {
    reducer_.RestorePalette();
    RDialog::CmCancel();
    RefreshPalettedDisplay();
  }

 private:
  void ShowCount(int n) {
    // Setting the number raises EN_CHANGE; without the flag it would be applied as if typed.
    settingCount_ = true;
    ::SetDlgItemInt(HWindow, kCountEditId, UINT(n), false);
    settingCount_ = false;
  }
  void Changed() {
    histogram_->Invalidate(true);
    RefreshPalettedDisplay();
    InvalidatePictRect(nullptr);
    ShowCount(reducer_.UsedSlots());
    EnableItem(kRemoveId, false);
  }
  void Remove() {
    const BusyCursor busy;
    if (reducer_.RemoveRange(gReductionSortKey)) Changed();
    EnableItem(kRemoveId, false);
    histogram_->Invalidate(true);
  }
  // Leaves the edit's text alone, unlike Changed, because the user may still be typing. An empty
  // field makes ok false and is ignored.
  void CountChanged() {
    BOOL ok = FALSE;
    const int n = int(::GetDlgItemInt(HWindow, kCountEditId, &ok, false));
    if (!ok || n < 1) return;
    const BusyCursor busy;
    reducer_.ApplyCount(n, gReductionSortKey);
    histogram_->Invalidate(true);
    RefreshPalettedDisplay();
    InvalidatePictRect(nullptr);
    EnableItem(kRemoveId, false);
  }

  PaletteReducer& reducer_;
  DrawHistgram* histogram_;
  bool settingCount_ = false;
};

}  // namespace

void RunPaletteCompressCommand(HWND parent) {
  vdatadef* p = gCurrentPicture;
  if (!p || p->bits != 8 || (p->flags & kPictGrey) || !p->pixels) return;
  // The picture's own pixels are the ones its undo step keeps: its background layer is
  // the one edited.
  if (VDefLayerList* list = LayerListOf(p); list && list->Current() != list->Background())
    list->SetCurrent(list->Background());
  // Opened and saved before the preview alters a pixel. Compact pushes the step on OK; otherwise
  // it is still pending and is reverted below.
  BeginUndoStep(CM_RTX_PALETTE_REDUCE);
  SaveAreaForUndo(0, nullptr);
  // Built after the switch to the background layer, so its copies hold that layer's pixels, and
  // declared before the dialog, which keeps a reference to it.
  PaletteReducer reducer(*p);
  const OwnerWindow owner(parent);
  PaletteCompressDialog dialog(owner.Get(), reducer);
  if (dialog.Execute() == IDOK) {
    p->flags |= kPictPixelsChanged | kPictChangedSinceBackup | kPictRefreshViews;
    InvalidatePictRect(nullptr);
  } else {
    RevertPendingChange();
    ResetChangedBounds();
    InvalidatePictRect(nullptr);
  }
}
