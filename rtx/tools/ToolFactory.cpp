// The tool factory and the edit-command handler: the only places (besides a temporary
// tool's hand-back) that put a new tool into the current-tool slot. The old tool is always
// asked first and deleted before the new one exists.
#include <map>

#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/tools/CropTools.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"
#include "rtx/tools/PresetShapes.h"
#include "rtx/tools/RetouchTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/tools/StampTools.h"
#include "rtx/tools/TemporaryTools.h"

namespace {

// The text tools' ids (the text subsystem registers their makers): one line, and a box.
constexpr int32_t kLineTextToolId = 66;
constexpr int32_t kBoxTextToolId = 85;

// The tools every program run has; RegisterToolMaker adds or replaces makers.
std::map<int32_t, ToolMaker> BuiltInMakers() {
  std::map<int32_t, ToolMaker> makers;
  for (int32_t id : {kBrushTool, kSprayTool, kPencilTool, kEraserTool}) makers[id] = MakePaintTool;
  for (int32_t id : {kLightenTool, kBlurTool, kSmudgeTool, kQuickCopyTool}) makers[id] = MakeRetouchTool;
  for (int32_t id : {kPalmScrollTool, kRectZoomTool}) makers[id] = MakeTemporaryTool;
  for (int32_t id : {kRectSelectTool, kFreeSelectTool, kPolygonSelectTool, kSameColourSelectTool}) makers[id] = MakeSelectTool;
  for (int32_t id : {kLineTool, kBezierTool, kRectangleTool, kEllipseTool, kPaintBucketTool, kColourPickerTool}) makers[id] = MakeShapeTool;
  for (int32_t id : {kTrimmingTool, kStraightenTool}) makers[id] = MakeCropTool;
  makers[kPresetShapeTool] = [](int32_t) -> EdBase* { return new SpPolyGet(); };
  makers[kStampTool] = MakeStampTool;
  makers[kStampRollerTool] = MakeStampRollerTool;
  return makers;
}

std::map<int32_t, ToolMaker>& Makers() {
  static std::map<int32_t, ToolMaker> makers = BuiltInMakers();
  return makers;
}

int32_t gReturnId = 0;
void (*gWriteModeHandler)(int32_t) = nullptr;
void (*gMaskHandler)(int32_t) = nullptr;

// The tools that draw with the pen settings bring in their group's tip, opacity, fade and
// spacing (figures keep their own tip, not the brush's); quick copy takes them once made.
bool SwitchesPenGroupBefore(int32_t id) {
  switch (id) {
    case kLineTool: case kBrushTool: case kBezierTool: case kRectangleTool: case kEllipseTool:
    case kEraserTool: case kLightenTool: case kBlurTool: case kSmudgeTool: case kPresetShapeTool:
      return true;
    default:
      return false;
  }
}

EdBase* MakeTool(int32_t id) {
  auto it = Makers().find(id);
  if (it == Makers().end()) return nullptr;
  if (SwitchesPenGroupBefore(id)) SwitchPenSettingsGroup(id);
  EdBase* tool = it->second(id);
  if (id == kQuickCopyTool) SwitchPenSettingsGroup(id);
  return tool;
}

// Asks the current tool to make way for a command: false when it absorbed the command.
bool CurrentToolMakesWay(int32_t command) {
  EdBase* tool = CurrentTool();
  if (!tool) return true;
  if (tool->QueryToolChange(command) == 0) return false;
  DestroyCurrentTool();
  return true;
}

// The hand scroll and the zoom rectangle: the temporary tool is made over the
// current tool, which it keeps while that tool holds pending input.
void MakeTemporaryToolOver(int32_t command) {
  auto it = Makers().find(command);
  if (it == Makers().end()) return;  // no such tool yet: the current tool stays
  const int32_t oldId = ToolEvents.toolId;
  ToolEvents.toolId = command;
  EdBase* made = it->second(command);
  auto* temporary = dynamic_cast<TemporaryTool*>(made);
  if (!temporary) {
    delete made;
    ToolEvents.toolId = oldId;
    return;
  }
  EdBase* previous = ExchangeCurrentTool(nullptr);
  temporary->Replace(previous);
  ExchangeCurrentTool(temporary);
  // A tool that did not wait underneath took its guidance with it.
  SetStatusGuideId(temporary->guideId);
}

// The current tool chosen again: its variant chooser, its settings window or the eraser's
// clear may take it, all through the one host hook. A variant pair is offered also while
// its tool is not made (the choice is the setting's).
bool ChosenAgain(int32_t command, bool madeToolOnly) {
  return command == ToolEvents.toolId && (CurrentTool() || !madeToolOnly) && TheToolHost.chooseCurrentToolAgain &&
         TheToolHost.chooseCurrentToolAgain(command);
}

}  // namespace

void RegisterToolMaker(int32_t id, ToolMaker maker) {
  if (maker) {
    Makers()[id] = maker;
    return;
  }
  const std::map<int32_t, ToolMaker> builtIn = BuiltInMakers();
  auto it = builtIn.find(id);
  if (it != builtIn.end()) Makers()[id] = it->second;
  else Makers().erase(id);
}

bool ToolCanBeMade(int32_t id) { return Makers().count(id) != 0; }

int32_t ToolReturnId() { return gReturnId; }

void SetWriteModeHandler(void (*handler)(int32_t)) { gWriteModeHandler = handler; }
void SetMaskCommandHandler(void (*handler)(int32_t)) { gMaskHandler = handler; }

void CreateDrawingTool(int32_t id) {
  EdBase* tool = CurrentTool();
  ToolSuspension* held = tool ? tool->GetSuspendedTool() : nullptr;
  gReturnId = held && held->tool ? held->tool->toolId : ToolEvents.toolId;
  if (ChosenAgain(id, false)) return;
  // Command 73 makes the tool of the last figure, which opens its editor on that figure.
  const bool repeat = id == kRepeatFigureCommand;
  if (repeat) {
    // Without a figure, or with a text tool in force, the floating selection is repeated
    // instead.
    if (!LastShapeExists() || ToolEvents.toolId == kLineTextToolId || ToolEvents.toolId == kBoxTextToolId) {
      RepeatSelectionImage();
      return;
    }
    id = LastShapeToolId();
  }
  if (!CurrentToolMakesWay(id)) return;
  ToolEvents.toolId = id;
  if (repeat) RequestFigureRepeat();
  SetCurrentTool(MakeTool(id));
}

TextCommandHooks TheTextCommands = {};

int32_t CurrentToolUndoSteps() { return MoveToolHasSteps(); }

void RunUndoOrRedo(bool redo) {
  if (ForwardCommandToMoveTool(redo ? MoveToolStep::kDoAgain : MoveToolStep::kTakeBack)) return;
  // A floating selection is put down first, so that the document's step is the last one;
  // other tools keep what they hold (the undo closes a pending change itself).
  if (SelectionLifted()) FlushCurrentTool();
  if (redo) Redo();
  else Undo();
}

bool ExecuteEditCommand(int32_t command) {
  // Typed text that is still being edited has its own undo, redo and clipboard.
  if ((command == CM_RTX_UNDO || command == CM_RTX_REDO || (command >= CM_RTX_COPY && command <= CM_RTX_PASTE) ||
       command == CM_RTX_SELECT_ALL) &&
      TheTextCommands.run && TheTextCommands.run(command))
    return true;
  switch (command) {
    case CM_RTX_UNDO:
    case CM_RTX_REDO:
      RunUndoOrRedo(command == CM_RTX_REDO);
      return true;
    case CM_RTX_END_TOOL:
    case CM_RTX_CANCEL_STEP:
      if (CurrentTool()) {
        RestoreSuspendedTool();
        if (EdBase* tool = CurrentTool()) {
          if (command == CM_RTX_END_TOOL) tool->CancelAll();
          else tool->Cancel();
        }
      }
      return true;
    case kPalmScrollTool:
    case kRectZoomTool:
      MakeTemporaryToolOver(command);
      return true;
    case CM_RTX_LAYER_TRANSFORM:
      // The current layer floats to be scaled; the background and a lifted layer refuse.
      StartLayerTransform();
      return true;
    default:
      // Copy, cut, paste and the whole-picture selections work on the selection.
      if (RunSelectionCommand(command)) return true;
      break;
  }
  const bool selectTool = command >= kRectSelectTool && command <= kSameColourSelectTool;
  if (selectTool && ChosenAgain(command, true)) return true;
  // Any other command asks the current tool first; a tool that lets it pass goes.
  if (!CurrentToolMakesWay(command)) return true;
  ToolEvents.toolId = command;
  if (selectTool) ToolEvents.selectionMode = static_cast<uint8_t>(command - kRectSelectTool);
  if (selectTool || command == CM_RTX_LAYER_MOVE || command == kTrimmingTool) SetCurrentTool(MakeTool(command));
  return true;
}

bool PostDeferredToolCommand(int32_t command) {
  return TheToolHost.postViewMessage && TheToolHost.postViewMessage(command, true);
}

bool RunDeferredToolCommand(int32_t command) {
  switch (command) {
    case kDeferredMoveTool:
    case kDeferredLayerScaling:
      StartMoveToolOverFloat(command == kDeferredLayerScaling);
      return true;
    case kDeferredStampImage:
      TakePendingStampImage();
      return true;
    case kDeferredBucketTile:
      // The fill palette's "部品...": only the paint bucket takes a part as its tile.
      if (auto* bucket = dynamic_cast<Paint*>(CurrentTool())) bucket->CallPartAsTile();
      return true;
    default:
      return false;
  }
}

void RunWriteModeCommand(int32_t command) {
  if (RunSelectionCommand(command)) return;
  if (command >= kWriteModeFirst && command <= kWriteModeLast) {
    SelectWriteModeCommand(command);
    SetFloatWriteMode(WriteModeKey.Get());
  }
  if (gWriteModeHandler) gWriteModeHandler(command);
}

void ExecuteMaskCommand(int32_t command) {
  // The mask colour pick-ups are tools; the layer move tool's placements are its own.
  if (command == CM_RTX_MASK_ADD_COLOUR || command == CM_RTX_MASK_REMOVE_COLOUR) CreateDrawingTool(command);
  else if (command >= CM_RTX_PLACE_TOP_LEFT && command <= CM_RTX_PLACE_CENTRE) {
    // Only the tool whose context menu holds them (menu 12) takes them: another tool would
    // take them for a change of tool and put its work down.
    EdBase* tool = CurrentTool();
    if (tool && tool->GetContextMenuIndex() == 12) tool->QueryToolChange(command);
  }
  // The selection into the tile or the pen-tip library: their ids lie above the mask's.
  else if (command == CM_RTX_TILE_FROM_FLOAT || command == CM_RTX_PEN_FROM_FLOAT) RunSelectionCommand(command);
  else if (gMaskHandler) gMaskHandler(command);
}
