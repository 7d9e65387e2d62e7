#include "rtx/colour/PickUpPanel.h"

#include <algorithm>

#include "platform/Scoped.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr int kPickUpKind = 64;
constexpr int kPickUpHelpKey = 5783;
constexpr int kPickUpDefaultCount = 16;

PickUpTool* gPickUpPanel = nullptr;

// The count comes from RTX.PRF: one that gives no whole row of 4, or more cells than the
// 16 colours a picture keeps, is taken as its initial value.
int ColourCount() {
  const int n = PickUpColourCount.Get();
  return n >= 4 && n <= kLastUsedColours ? n : kPickUpDefaultCount;
}

void RepaintPanel() {
  if (gPickUpPanel && gPickUpPanel->GetHandle()) gPickUpPanel->Invalidate(true);
}

SubToolBase* MakePickUpPanel(int) { return new PickUpTool; }

}  // namespace

PickUpGrid PickUpGridOf(int count) {
  PickUpGrid g{0, 2, 63, 87, 4, 0, 0, 0};
  g.rows = count / 4;
  g.cellWidth = (g.right - g.left + 1) / 4;
  g.cellHeight = (g.bottom - g.top + 1) / 4;
  return g;
}

int PickUpCellAt(const PickUpGrid& g, int x, int y) {
  if (x < g.left || y < g.top) return -1;
  const int column = (x - g.left) / g.cellWidth, row = (y - g.top) / g.cellHeight;
  if (column >= g.columns || row >= g.rows) return -1;
  return row * g.columns + column;
}

DEFINE_RESPONSE_TABLE1(PickUpTool, SubToolBase)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

PickUpTool::PickUpTool() : SubToolBase(kOptionPanelSlot), grid_(PickUpGridOf(ColourCount())) {
  SetCaption("設定");
  SetHelpId(kPickUpHelpKey);
  SetWidths(grid_.right + 4, grid_.right + 4);
  Attr.H = grid_.bottom - grid_.top + ToolCaptionHeight() + 4;
  gPickUpPanel = this;
}

PickUpTool::~PickUpTool() {
  if (gPickUpPanel == this) gPickUpPanel = nullptr;
}

void PickUpTool::OnToolChanged() {
  if (HWindow) Invalidate(true);
}

void PickUpTool::RefreshForTool() {
  BindToCurrentTool();
  if (HWindow) Invalidate(true);
}

void PickUpTool::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  vdatadef* p = gCurrentPicture;
  const DrawingColours* c = p ? &ColoursOf(*p) : nullptr;
  const int count = c ? std::min<int>(c->lastUsedCount, kLastUsedColours) : 0;
  for (int i = 0; i < grid_.columns * grid_.rows; ++i) {
    const int x = grid_.left + (i % grid_.columns) * grid_.cellWidth;
    const int y = grid_.top + (i / grid_.columns) * grid_.cellHeight;
    const int right = x + grid_.cellWidth, bottom = y + grid_.cellHeight;
    if (i >= count) {
      FillRectBackgroundPattern(dc, x, y, right - 1, bottom - 1);
      continue;
    }
    // A full-colour picture keeps colours, the others palette indexes.
    const uint32_t value = c->lastUsed[i];
    const COLORREF colour = p->bits >= 24 ? SwapRedBlue(value & 0xFFFFFF) : SwapRedBlue(PaletteEntryRGB((int)(value & 0xFF)));
    const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    const RECT cell{x, y, right, bottom};
    ::FillRect(dc, &cell, brush.Get());
    if (i == c->highlighted) DrawDoubleFrame(dc, x, y, right - 1, bottom - 1);
  }
  ::EndPaint(HWindow, &ps);
}

void RegisterPickUpPanel() {
  RegisterOptionPanelMaker(kPickUpKind, MakePickUpPanel);
  SetLastUsedColourListener(RepaintPanel);
  TheToolHost.addLastUsedColour = AddLastUsedColor;
}
