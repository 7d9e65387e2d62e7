/*
 * Draws a small tool window whose rows follow the mode word of the shared measurement block, and
 * keeps a stack of modifier-key hints for a status display. Constructing the window registers it
 * in gInfo and hooks RefreshInfoWindow into TheToolHost. A call through that hook either fits the
 * window to a new mode or marks only the value area for repainting. Paint reads the measurements
 * afresh, so the window holds no copy of them. The hint stack shares no state with the window.
 */
#include "rtx/toolwindows/palettes/InfoWin.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "platform/classlib/TDC.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Angles.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/controls/ToolImages.h"
#include "rtx/tools/EdBase.h"

namespace {

InfoWin* gInfo = nullptr;
constexpr int kWidth = 135;

// One stack entry. The texts are borrowed, so freeing a node leaves them alone; a null text means
// its flag bit was clear.
struct HintNode {
  const char* ctrl;
  const char* shift;
  const char* third;
  HintNode* next;
};
HintNode* gHints = nullptr;
StatusTextShower gShower = nullptr;

int BorderHeight() { return ::GetSystemMetrics(SM_CYBORDER); }

}  // namespace

// The tools' measurements reach the open window: its rows after a new mode, else its values.
void RefreshInfoWindow(bool layout) {
  if (!gInfo || !gInfo->GetHandle()) return;
  if (layout) {
    gInfo->UpdateLayout();
    return;
  }
  if (CurrentInfoMeasurements().mode == 0) return;
  // Starts right of the 22-pixel icons drawn at x = 2. No erase is needed because Paint writes its
  // text opaquely over the old digits.
  RECT values{28, 0, 136, 199};
  ::InvalidateRect(gInfo->GetHandle(), &values, FALSE);
}

InfoWin::InfoWin() : ToolWin("座標情報", true, kInfoWindowSlot, kInfoWindowSlot) {
  SetHelpId(5775);
  gInfo = this;
  TheToolHost.refreshInfoWindow = RefreshInfoWindow;
  Attr.W = kWidth;
  // A provisional height: SetupWindow calls UpdateLayout, which replaces it unless the row count
  // equals the initial rows_ of 0.
  Attr.H = 2 * BorderHeight() + ToolCaptionHeight() + 24;
  PanelFlags.Set(PanelFlags.Get() | kUiInfoOpen);
}

InfoWin::~InfoWin() {
  RestoreSavedPosition();
  // Only the registered window clears the hook, so destroying another instance leaves the
  // registration intact.
  if (gInfo == this) {
    gInfo = nullptr;
    TheToolHost.refreshInfoWindow = nullptr;
  }
}

void InfoWin::SetupWindow() {
  ToolWin::SetupWindow();
  font_.Reset(::CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック"));
  int ids[12];
  for (int i = 0; i < 12; ++i) ids[i] = 5180 + i;
  // Bitmaps 5180 to 5191 become images 0 to 11, the icon numbers Paint uses; their order must
  // match.
  images_.Reset(LoadMaskedImageList(GetModule() ? (HINSTANCE)*GetModule() : nullptr, ids, 12, 22, 22, 0xC0C0C0, false));
  UpdateLayout();
}

void InfoWin::OnUserClose() { PanelFlags.Set(PanelFlags.Get() & ~kUiInfoOpen); }

void InfoWin::UpdateLayout() {
  if (!HWindow) return;
  const int rows = InfoRowCount(CurrentInfoMeasurements().mode);
  // Modes with the same number of rows keep the window's size; the erasing repaint below still
  // replaces their icons and labels.
  if (rows != rows_) {
    rows_ = rows;
    RECT r{};
    ::GetWindowRect(HWindow, &r);
    const int oldHeight = r.bottom - r.top;
    const int height = InfoWindowHeight(rows < 1 ? 1 : rows, BorderHeight(), ToolCaptionHeight());
    const int top = InfoWindowTop(r.top, oldHeight, height, ::GetSystemMetrics(SM_CYSCREEN));
    int16_t* positions = ToolWindowPositions();
    // Read before SetWindowPos, so that a value stored during the move can be overwritten
    // afterwards.
    const int16_t savedY = positions[2 * kInfoWindowSlot + 1];
    ::SetWindowPos(HWindow, nullptr, r.left, top, r.right - r.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE | (top == r.top ? SWP_NOMOVE : 0));
    // An automatic resize never changes the place the user gave the window.
    positions[2 * kInfoWindowSlot + 1] = savedY;
  }
  Invalidate(true);
}

namespace {

void Text(HDC dc, int x, int y, const char* s) { ::TextOutA(dc, x, y, s, (int)std::strlen(s)); }

void LabelledNumber(HDC dc, int x, int y, const char* label, int value) {
  char number[16];
  std::snprintf(number, sizeof number, "%5d", value);
  Text(dc, x, y, label);
  // Assumes characters 6.5 pixels wide, half the 13-pixel font height: a two-character label at x
  // = 28 puts its number at 41.
  Text(dc, x + (int)std::strlen(label) * 13 / 2, y, number);
}

}  // namespace

void InfoWin::Paint(TDC& dc, bool, TRect&) {
  HDC h = dc;
  const InfoMeasurements& m = CurrentInfoMeasurements();
  HGDIOBJ oldFont = font_ ? ::SelectObject(h, font_.Get()) : nullptr;
  ::SetBkMode(h, OPAQUE);
  ::SetTextColor(h, RGB(0, 0, 0));
  ::SetBkColor(h, ProgramWindowBackground());
  int row = 0;
  // Claims the next row, draws its separator and icon, and returns the y for its text. Rows are
  // numbered as they are drawn, so an inactive mode bit leaves no gap. A row added here must also
  // be counted by InfoRowCount, or the window height no longer fits.
  auto next = [&](int icon) {
    const int y = InfoRowTextY(row);
    if (row > 0) {
      RECT line{2, y - 4, 132, y - 2};
      ::DrawEdge(h, &line, EDGE_ETCHED, BF_TOP);
    }
    if (images_) ImageList_Draw(images_.Get(), icon, h, 2, y - 4, ILD_TRANSPARENT);
    ++row;
    return y;
  };
  char buffer[48];
  if (m.mode & kInfoPointer) {
    const int y = next(0);
    LabelledNumber(h, 28, y, "X:", ToolEvents.pictX);
    LabelledNumber(h, 80, y, "Y:", ToolEvents.pictY);
  }
  if (m.mode & kInfoColour) {
    // In colour mode the distance field carries the colour: 0x00FF8000 gives 255, 128, 0.
    const int rgb = m.distance;
    int32_t c[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    int y = next(9);
    std::snprintf(buffer, sizeof buffer, " %3d  %3d  %3d", c[0], c[1], c[2]);
    Text(h, 28, y, buffer);
    const bool cmy = ColourModel.Get() == 1;
    // The conversion overwrites c, so the RGB row has to be formatted before this point.
    y = next(cmy ? 11 : 10);
    if (cmy) InvertRgbTriple(c);
    else RgbToHsv(c);
    std::snprintf(buffer, sizeof buffer, " %3d  %3d  %3d", c[0], c[1], c[2]);
    Text(h, 28, y, buffer);
  } else {
    if (m.mode & kInfoSize) {
      const int y = next(2);
      // Width sits in the high 16 bits and height in the low: 0x00640032 reads as 100 by 50. The
      // size-number row prints the same field undivided.
      LabelledNumber(h, 28, y, "W:", (m.size >> 16) & 0xFFFF);
      LabelledNumber(h, 80, y, "H:", m.size & 0xFFFF);
    }
    if (m.mode & kInfoOffset) {
      const int y = next(1);
      LabelledNumber(h, 28, y, "x:", m.dx);
      LabelledNumber(h, 80, y, "y:", m.dy);
    }
    if (m.mode & kInfoDistance) LabelledNumber(h, 28, next(3), "D:", m.distance);
    if (m.mode & kInfoAngle) {
      // The angle is in hundredths of a degree: 9005 splits into 90 and 5, and the two-digit
      // precision shows it as 90.05.
      std::snprintf(buffer, sizeof buffer, "%3d.%.2d゜", m.angle / 100, m.angle % 100);
      Text(h, 28, next(4), buffer);
    }
    if (m.mode & kInfoSizeNumber) {
      std::snprintf(buffer, sizeof buffer, "%d", m.size);
      Text(h, 28, next(5), buffer);
    }
    if (m.mode & kInfoPercentPair) {
      const int y = next(6);
      std::snprintf(buffer, sizeof buffer, "%3d%%", m.percent);
      Text(h, 35, y, buffer);
      if (images_) ImageList_Draw(images_.Get(), 7, h, 62, y - 4, ILD_TRANSPARENT);
      // Repeats the text already in the buffer: the same percentage stands on both sides of the
      // icon.
      Text(h, 87, y, buffer);
    }
    if (m.mode & kInfoPercent) {
      std::snprintf(buffer, sizeof buffer, "%d", m.percent);
      Text(h, 42, next(8), buffer);
    }
  }
  // The window owns font_, so the device context must not keep it selected after painting.
  if (oldFont) ::SelectObject(h, oldFont);
}

void ToggleInfoWindow() {
  if (ToolWin* w = ToolWindowAt(kInfoWindowSlot)) {
    PanelFlags.Set(PanelFlags.Get() & ~kUiInfoOpen);
    w->Destroy();
    delete w;
    return;
  }
  auto* info = new InfoWin;
  if (ToolWindowOwner() && ToolWindowOwner()->GetHandle()) info->Create();
}

// ---- key hints ----

void SetKeyHintShower(StatusTextShower shower) { gShower = shower; }

int KeyHintDepth() {
  int n = 0;
  for (HintNode* h = gHints; h; h = h->next) ++n;
  return n;
}

// Nonzero flags push an entry and zero pops one, whatever texts are passed; either way the new top
// is then shown.
void PushKeyGuidance(uint32_t flags, const char* ctrlHint, const char* shiftHint, const char* third) {
  if (flags) {
    auto* node = static_cast<HintNode*>(std::calloc(1, sizeof(HintNode)));
    if (!node) return;
    // An unselected part is not inherited from the entry below: pushing with flags 0x1 shows no
    // Shift text until that entry is popped.
    node->ctrl = (flags & 0x1) ? ctrlHint : nullptr;
    node->shift = (flags & 0x2) ? shiftHint : nullptr;
    node->third = (flags & 0x4) ? third : nullptr;
    node->next = gHints;
    gHints = node;
  } else {
    if (!gHints) return;  // nothing to pop: the status bar stays as it is
    HintNode* top = gHints;
    gHints = top->next;
    std::free(top);
  }
  char shift[kKeyHintPartBytes], ctrl[kKeyHintPartBytes];
  BuildKeyHintPart(shift, "SHIFT:", gHints ? gHints->shift : nullptr);
  BuildKeyHintPart(ctrl, "CTRL :", gHints ? gHints->ctrl : nullptr);
  // The two built parts are local buffers, valid only during this call. With the stack empty the
  // third part is null.
  if (gShower) gShower(shift, ctrl, gHints ? gHints->third : nullptr);
}
