// The colour palette's menus: the pattern menu of a tile box (turns, flips, inverts the
// tile) and the shapes' draw-mode menu on their outer sample.
#include "platform/Scoped.h"
#include "rtx/colour/ColourPalettePrivate.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PresetShapes.h"
#include "rtx/tools/ShapeTools.h"

namespace {

constexpr int kToolMenus = 10100;
// The view cursors of the shape tools: the filling cross for fill only, else the pen.
constexpr int32_t kFillCursor = 6;
constexpr int32_t kOutlineCursor = 134;
// Tool 77 keeps its drawing in the line kind, as the lines do.
constexpr int kLinesLikeTool = 77;

bool KeepsModeInLineKind(int tool) { return tool == kLineTool || tool == kLinesLikeTool; }

// The menu command of a draw mode and back.
int DrawModeCommand(int mode) { return mode == 2 ? kDrawFillOnly : mode == 1 ? kDrawOutlineAndFill : kDrawOutlineOnly; }

}  // namespace

int DrawModeOfCommand(int command) {
  switch (command) {
    case kDrawOutlineOnly: return 0;
    case kDrawOutlineAndFill: return 1;
    case kDrawFillOnly: return 2;
    default: return -1;
  }
}

void BaseColorTool::EvRButtonDown(UINT, const TPoint& p) {
  EndTip();
  pressOpenedMenu_ = false;
  if (!gCurrentPicture || kind_ == kDotColorSel) return;
  const ColourPaletteLayout layout = Layout();
  if (kind_ == kPolyColorSel && layout.firstSample.Contains(p.x, p.y)) {
    OpenDrawModeMenu(p.x, p.y);
    return;
  }
  if (PatternIndicatorHit(layout.pattern, p.x, p.y) == 1 && PatternIndicatorState() == 1)
    OpenPatternMenu(PatternSlot(), layout.pattern);
}

void BaseColorTool::EvRButtonUp(UINT, const TPoint&) {
  if (pressOpenedMenu_) {
    pressOpenedMenu_ = false;
    return;
  }
  DefaultProcessing();
}

// The menu opens at the middle of the tile box, just below its top; the choice comes back
// as a command to this window.
void BaseColorTool::OpenPatternMenu(int slot, const IndicatorRect& r) {
  HINSTANCE module = GetModule() ? GetModule()->GetHandle() : ::GetModuleHandleA(nullptr);
  HMENU bar = ::LoadMenuA(module, MAKEINTRESOURCEA(kToolMenus));
  if (!bar) return;
  HMENU menu = ::GetSubMenu(bar, kPatternMenuIndex);
  if (menu && ::GetMenuItemCount(menu) > 0) {
    patternMenuSlot_ = slot;
    POINT at{(r.left + r.right) / 2, r.top + 4};
    ::ClientToScreen(HWindow, &at);
    pressOpenedMenu_ = true;
    ::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
  }
  ::DestroyMenu(bar);
}

// The curve only draws outlines, and the single straight line and the arrow have nothing
// to fill: they get no menu. The drawing in use is ticked.
void BaseColorTool::OpenDrawModeMenu(int x, int y) {
  const int tool = BoundTool();
  if (tool == kBezierTool) return;
  if (KeepsModeInLineKind(tool) && (LineKind.Get() == 0 || LineKind.Get() == 4)) return;
  HINSTANCE module = GetModule() ? GetModule()->GetHandle() : ::GetModuleHandleA(nullptr);
  HMENU bar = ::LoadMenuA(module, MAKEINTRESOURCEA(kToolMenus));
  if (!bar) return;
  HMENU menu = ::GetSubMenu(bar, kDrawModeMenuIndex);
  if (menu && ::GetMenuItemCount(menu) > 0) {
    const int current = DrawModeCommand(ShapeDrawMode());
    for (int id : {kDrawOutlineOnly, kDrawFillOnly, kDrawOutlineAndFill})
      ::CheckMenuItem(menu, UINT(id), MF_BYCOMMAND | (id == current ? MF_CHECKED : MF_UNCHECKED));
    POINT at{x, y};
    ::ClientToScreen(HWindow, &at);
    pressOpenedMenu_ = true;
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
  }
  ::DestroyMenu(bar);
}

void BaseColorTool::ApplyDrawMode(int mode) {
  if (mode < 0 || mode > 2) return;
  const int tool = BoundTool();
  auto store = [](auto field, auto value) {
    if (field.Get() == value) return false;
    field.Set(value);
    return true;
  };
  bool changed = false;
  if (KeepsModeInLineKind(tool)) changed = store(LineKind, uint8_t(mode + 1));
  else if (tool == kRectangleTool) changed = store(ShapeMode, uint8_t(mode));
  else if (tool == kEllipseTool) changed = store(EllipseDrawMode, uint8_t(mode));
  else if (tool == kPresetShapeTool) changed = store(PresetShapeSetting, (PresetShapeSetting.Get() & ~0xFFu) | uint32_t(mode));
  if (!changed) return;
  RefreshForTool();
  SetToolCursor(mode == 2 ? kFillCursor : kOutlineCursor);
  ResetCommandToolButtons();
  // The lines start again in their new kind (the view selects the tool anew).
  if (KeepsModeInLineKind(tool) && TheToolHost.postViewCommand) {
    ToolEvents.toolId = 0;
    TheToolHost.postViewCommand(tool);
  }
  RefreshPenHeadPanel();
}

void BaseColorTool::ApplyPatternCommand(int command) {
  const int slot = patternMenuSlot_ >= 0 ? patternMenuSlot_ : PatternSlot();
  patternMenuSlot_ = -1;
  Colorpctldef* tile = FillPatternPicture(slot);
  if (!tile || !tile->pixels) return;
  switch (command) {
    case kPatternTurnRight:
    case kPatternTurnLeft: {
      // The turned copy replaces the tile; without memory the tile stays as it was.
      Colorpctldef* turned = RotateImage90(tile, command == kPatternTurnLeft);
      if (!turned) return;
      Colorpctldef* block = MakeTipBlock(*turned);
      FreeBlock(turned->pixels);
      FreeBlock(turned->mask);
      FreeBlock(turned);
      if (!block) return;
      block->flags = tile->flags;
      SetFillPatternPicture(slot, block);
      break;
    }
    case kPatternFlipRows: FlipImageRows(tile); break;
    case kPatternMirror: MirrorImageRows(tile); break;
    case kPatternInvert:
      for (uint32_t i = 0; i < (uint32_t)tile->rowBytes * tile->height; ++i) tile->pixels[i] = uint8_t(~tile->pixels[i]);
      break;
    default: return;
  }
  Invalidate(true);
  ColoursChanged();
}
