#include "rtx/app/QuorCommands.h"

#include <shellapi.h>

#include "platform/classlib/TEventHandler.h"

#include "rtx/app/PaletteCommands.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/colour/PaletteMenu.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/MaskList.h"
#include "rtx/document/masks/ClearLayer.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/files/ScannerLink.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/tools/ToolContextMenu.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/tools/ShapeEditors.h"

namespace {

constexpr uint32_t kToolBarShownFlag = 0x8;  // bit of PanelFlags
// The picture is edited in its mask or alpha plane: whole-picture commands wait.
constexpr uint32_t kSpecialState = kPictMaskEdit | kPictAlphaEdit;
constexpr UINT kHelpContentsTopic = 2120;
constexpr UINT kHelpIndexTopic = 5281;

// The picture of the active document window, when it is an image document's.
vdatadef* ActiveImagePicture() {
  VDefData* document = ActiveImageDocument();
  return document ? document->Picture() : nullptr;
}

bool ActiveWindowEditable() {
  VDefWind* window = GetActiveDocumentWindow();
  return window && dynamic_cast<VDefEditData*>(window->GetDocument()) != nullptr;
}

int CheckState(bool on) { return on ? 1 : 0; }

bool TextToolIsCurrent() {
  const EdBase* tool = CurrentTool();
  return tool && (tool->toolId == kLineTextTool || tool->toolId == kBoxTextTool);
}

}  // namespace

bool IsFaderAvailable() {
  const vdatadef* p = gCurrentPicture;
  if (!p || (p->flags & kSpecialState) || TextToolIsCurrent()) return false;
  return UndoFaderAllowed();
}

namespace {

// With a text tool the clipboard commands work on the typed text: copy and cut while the
// tool says characters are selected, paste while input is active and text is on the
// clipboard, select all while the line is being edited.
bool IsTextToolEditCommandEnabled(UINT id, const vdatadef* picture) {
  const bool inputActive = CurrentTool() && (CurrentTool()->flags & kToolInputActive);
  const bool window = GetActiveDocumentWindow() != nullptr;
  switch (id) {
    case CM_RTX_COPY: return (EditStateFlags & kEditCopyPossible) != 0;
    case CM_RTX_CUT:
      return (EditStateFlags & kEditCutPossible) && picture && !(picture->flags & kPictReadOnly) && !LayerLifted;
    case CM_RTX_PASTE:
      return window && gCurrentPicture && !(gCurrentPicture->flags & (kSpecialState | kPictReadOnly)) && inputActive &&
             ClipboardHasText();
    default:  // select all: the line-text tool only
      return !(TextOptions.Get() & kTextOptBoxText) && window && inputActive;
  }
}

}  // namespace

bool IsQuorCommandEnabled(UINT id) {
  if (IsPaletteCommand(id)) return IsPaletteCommandEnabled(id);
  // The filter commands: the filter driver knows which filters suit the picture.
  if (IsFilterCommandId((int32_t)id)) return IsFilterCommandEnabled((int32_t)id);
  if (id >= CM_RTX_WRITE_FIGURE && id <= CM_RTX_WRITE_ON_OTHERS) return IsWriteModeUsable((int32_t)id);
  const vdatadef* picture = ActiveImagePicture();
  if (TextToolIsCurrent() &&
      (id == CM_RTX_COPY || id == CM_RTX_CUT || id == CM_RTX_PASTE || id == CM_RTX_SELECT_ALL))
    return IsTextToolEditCommandEnabled(id, picture);
  switch (id) {
    // Always there.
    case CM_RTX_NEW:
    case CM_RTX_OPEN:
    case CM_RTX_ALBUM:
    case CM_RTX_ABOUT:
    case CM_RTX_TOOLBAR:
    case CM_RTX_EFFECT_PALETTE:
    case CM_RTX_PARTS_CREATE:
    case CM_RTX_PARTS_MANAGE:
    case CM_RTX_PARTS_COPY:
    case CM_RTX_STAMP_ROLLERS:
      return true;
    // A part comes up as a floating selection; a selection goes into a library.
    case CM_RTX_PARTS_CALL:
      return picture && picture == gCurrentPicture && SelectionPossible();
    case CM_RTX_PARTS_REGISTER:
    case CM_RTX_TILE_FROM_FLOAT:
    case CM_RTX_PEN_FROM_FLOAT:
      return picture && !(picture->flags & kSpecialState) && SelectionExists();
    case CM_RTX_HELP_CONTENTS:
    case CM_RTX_HELP_SEARCH:
    case CM_RTX_HELP_INDEX:
      return ProgramHelpInstalled();
    case CM_RTX_CATALOGUE_PAGE: return true;
    case CM_RTX_USER_GUIDE: return ::GetFileAttributesA(UserGuidePath().c_str()) != INVALID_FILE_ATTRIBUTES;
    case CM_RTX_MENU_SWITCH:
      // Not while the picture is edited in a plane of its own or a selection is picked up:
      // the simple menus cannot end either state.
      return !(gCurrentPicture && (gCurrentPicture->flags & kSpecialState)) &&
             !(EditStateFlags & kEditSelectionPicked);
    case CM_RTX_END_ONE_SHOT: return OneShotMode != 0;
    case CM_RTX_OPEN_CLIPBOARD: return ClipboardHasPicture();
    // The acquisition program does the TWAIN work: only the manager library must be there.
    case CM_RTX_TWAIN_ACQUIRE:
    case CM_RTX_TWAIN_SELECT:
      return TwainAvailable();
    case CM_RTX_PRINT:
    case CM_RTX_PAGE_SETUP:
    case CM_RTX_SAVE_AS:
      return picture != nullptr;
    case CM_RTX_SAVE: return picture && !(picture->flags & kPictReadOnly);
    case CM_RTX_CLOSE: return GetActiveDocumentWindow() != nullptr;
    case CM_RTX_UNDO: return UndoCommandAllowed(false);
    case CM_RTX_REDO: return UndoCommandAllowed(true);
    case CM_RTX_UNDO_FADER: return IsFaderAvailable();
    case CM_RTX_CLEAR_UNDO: return picture && GetUndoRedoState() != 0;
    // The whole picture or layer back to the background: not while text is typed, nor on a
    // picture edited in a plane of its own, read-only or with its layer lifted.
    case CM_RTX_DELETE_ALL:
      return picture && picture == gCurrentPicture && GetActiveDocumentWindow() && !TextToolIsCurrent() &&
             !(picture->flags & (kSpecialState | kPictReadOnly)) && !LayerLifted;
    case CM_RTX_IMAGE_SIZE: return picture && !(picture->flags & (kPictLinked | kSpecialState));
    case CM_RTX_COLOUR_COUNT: return picture && !(picture->flags & kPictLinked);
    case CM_RTX_ROTATE_LEFT:
    case CM_RTX_ROTATE_RIGHT:
    case CM_RTX_ROTATE_ANGLE:
      return RotateCommandAllowed(false);
    case CM_RTX_CANVAS_SIZE: return CanvasSizeCommandAllowed();
    case CM_RTX_AUTO_TILT: return RotateCommandAllowed(true);
    // The line drawn for straightening turns a picture that may change, edited in itself.
    case CM_RTX_STRAIGHTEN:
      return RotateCommandAllowed(false) && picture == gCurrentPicture &&
             !(picture->flags & (kPictReadOnly | kPictLinked | kPictMaskEdit | kPictAlphaEdit));
    // The layer move tool's placements, while it offers its context menu.
    case CM_RTX_PLACE_TOP_LEFT: case CM_RTX_PLACE_TOP_RIGHT: case CM_RTX_PLACE_BOTTOM_LEFT:
    case CM_RTX_PLACE_BOTTOM_RIGHT: case CM_RTX_PLACE_LEFT: case CM_RTX_PLACE_RIGHT: case CM_RTX_PLACE_TOP:
    case CM_RTX_PLACE_BOTTOM: case CM_RTX_PLACE_MIDDLE_ACROSS: case CM_RTX_PLACE_MIDDLE_DOWN:
    case CM_RTX_PLACE_CENTRE:
      return picture && CurrentTool() && CurrentTool()->GetContextMenuIndex() == kPlacementMenu &&
             CurrentTool()->WantsContextMenu();
    case CM_RTX_READ_ONLY: return picture != nullptr;
    // The stamp's context menu: its image floats as the selection.
    case CM_RTX_END_STAMP_CALL:
      return picture && picture == gCurrentPicture && SelectionPossible() && CurrentTool() &&
             CurrentTool()->GetContextMenuIndex() == kStampMenu && CurrentTool()->WantsContextMenu();
    // The selection commands: on a picture of 8 or 24 bits edited in its own pixels.
    // Cutting changes the picture: not on a read-only one, which is copied from only.
    case CM_RTX_CUT:
      return picture && !(picture->flags & (kSpecialState | kPictReadOnly)) && SelectionExists();
    case CM_RTX_COPY:
    case CM_RTX_COPY_KEPT:
    case CM_RTX_SELECT_NONE:
    case CM_RTX_SELECT_REST:
      return picture && !(picture->flags & kSpecialState) && SelectionExists();
    // The distortions reshape the selection of the picture being edited.
    case CM_RTX_SLIDE:
    case CM_RTX_TRAPEZOID:
    case CM_RTX_FREE_SHAPE:
    case CM_RTX_SCALE_SELECTION:
    case CM_RTX_ROTATE_SELECTION:
    case CM_RTX_NUMERIC_TRANSFORM:
    case CM_RTX_DROP_BACKGROUND:
    case CM_RTX_TRIM_TO_CONTENT:
    case CM_RTX_SELECTION_TRANSPARENCY:
    case CM_RTX_WIDEN_SELECTION:
    case CM_RTX_AUTO_OUTLINE:
      return picture && picture == gCurrentPicture && !(picture->flags & (kSpecialState | kPictReadOnly)) &&
             SelectionExists();
    // The shadows are graded: full colour or grey only.
    case CM_RTX_SHADOW_BESIDE:
    case CM_RTX_SHADOW_AROUND:
      return picture && picture == gCurrentPicture && !(picture->flags & (kSpecialState | kPictReadOnly)) &&
             SelectionExists() && ShadowPossible();
    case CM_RTX_EDIT_LAST_POLYGON:
      return picture && picture == gCurrentPicture && !(picture->flags & (kSpecialState | kPictReadOnly)) &&
             SelectionPossible() && !LastSelectionPolygon().empty();
    case CM_RTX_PASTE:
      return picture && picture == gCurrentPicture && SelectionPossible() && ClipboardHasPicture();
    // A drawing is drawn in full colour or grey: not into a 256-colour picture.
    case CM_RTX_PASTE_PICTURE:
      return picture && picture == gCurrentPicture && SelectionPossible() && ClipboardHasEnhMetafile() &&
             !(picture->bits == 8 && !(picture->flags & kPictGrey));
    case CM_RTX_SELECT_ALL:
      return picture && picture == gCurrentPicture && SelectionPossible();
    // Not the typed text's: the whole picture outside its mask.
    case CM_RTX_SELECT_ALL_MASKED:
      return picture && picture == gCurrentPicture && SelectionPossible() && !TextToolIsCurrent() &&
             !(picture->flags & kSpecialState) && !LayerLifted;
    case CM_RTX_OPTIONS: return picture && !(picture->flags & kSpecialState);
    // The view commands work on the active document window.
    case CM_RTX_NEW_WINDOW:
    case CM_RTX_ZOOM_IN:
    case CM_RTX_ZOOM_OUT:
    case CM_RTX_ACTUAL_SIZE:
    case CM_RTX_GRID:
    case CM_RTX_RULERS:
      return GetActiveDocumentWindow() != nullptr;
    case CM_RTX_CROSS_HAIR:
    case CM_RTX_REPAINT_VIEW:
      return CurrentView() != nullptr;
    case CM_RTX_MASK_SHOW:
    case CM_RTX_MASK_EFFECTIVE:
    case CM_RTX_MASK_INVERT:
    case CM_RTX_MASK_CLEAR:
    case CM_RTX_MASK_DIRECT_EDIT:
    case CM_RTX_MASK_WINDOW:
    case CM_RTX_MASK_NEW:
    case CM_RTX_MASK_LOAD:
    case CM_RTX_MASK_CHOOSE:
    case CM_RTX_MASK_EDIT:
    case CM_RTX_MASK_DUPLICATE:
      return ActiveWindowEditable() && picture && MaskCommandEnabled(id, picture, true, MenuMode(), false);
    // The floating selection of the current picture merges into its mask.
    case CM_RTX_MASK_ADD_SELECTION:
    case CM_RTX_MASK_REMOVE_SELECTION:
    case CM_RTX_MASK_OUTSIDE_SELECTION: {
      const uint32_t floating = SelectionExists() ? kFloatExists | (SelectionLifted() ? kFloatPending : 0) : 0;
      return ActiveWindowEditable() && picture && picture == gCurrentPicture &&
             MaskCommandEnabled(id, picture, true, MenuMode(), LayerLifted != 0, floating);
    }
    // The last figure drawn again, or without one a copy of the floating selection. A text
    // tool copies only the selection: the figure does not count while one is in force.
    case CM_RTX_REPEAT_FIGURE:
      return picture && picture == gCurrentPicture && !(picture->flags & (kPictReadOnly | kSpecialState)) &&
             ((LastShapeExists() && !TextToolIsCurrent()) || SelectionExists());
    // The colour picks work on an editable colour picture in no special state; removing
    // needs a mask to remove from.
    case CM_RTX_MASK_ADD_COLOUR:
    case CM_RTX_MASK_REMOVE_COLOUR:
      return ActiveWindowEditable() && picture && picture == gCurrentPicture && picture->bits != 1 &&
             !(picture->flags & (kSpecialState | kPictReadOnly)) && !LayerLifted &&
             (id == CM_RTX_MASK_ADD_COLOUR || picture->mask != nullptr);
    // The Tools menu's palette commands on the picture being edited.
    case CM_RTX_PALETTE_EDIT:
    case CM_RTX_GRADATION_MAKE:
    case CM_RTX_PALETTE_FILE:
    case CM_RTX_PALETTE_REDUCE:
    case CM_RTX_BACKGROUND_COLOUR:
    case CM_RTX_PALETTE_FILL_FREE:
      return picture && picture == gCurrentPicture &&
             PaletteMenuCommandEnabled(id, ActiveWindowEditable() && !LayerLifted);
    default:
      // The Layer menu (192-213) follows the layer list's own rule.
      if (id >= CM_RTX_LAYER_NEW && id <= CM_RTX_LAYER_MERGE_VISIBLE) return LayerMenuCommandAllowed((int32_t)id);
      return false;
  }
}

int QuorCommandCheck(UINT id) {
  if (IsPaletteCommand(id)) return PaletteCommandCheck(id);
  // A write mode shows pressed only while it can be used.
  if (id >= CM_RTX_WRITE_FIGURE && id <= CM_RTX_WRITE_ON_OTHERS)
    return CheckState(IsWriteModeSelected((int32_t)id) && IsWriteModeUsable((int32_t)id));
  switch (id) {
    case CM_RTX_TOOLBAR: return CheckState(PanelFlags.Get() & kToolBarShownFlag);
    case CM_RTX_EFFECT_PALETTE: return CheckState(PanelFlags.Get() & kUiFilterOpen);
    case CM_RTX_GRID: return CheckState(GridShown.Get());
    case CM_RTX_RULERS: return CheckState(RulersShown());
    case CM_RTX_CROSS_HAIR: return CheckState(CrossHairCursorOn());
    case CM_RTX_READ_ONLY: {
      const vdatadef* picture = ActiveImagePicture();
      return CheckState(picture && (picture->flags & kPictReadOnly));
    }
    case CM_RTX_SELECT_VISIBLE: return CheckState(SelectVisibleImage.Get());
    case CM_RTX_LAYER_PROTECT:
    case CM_RTX_LAYER_SHOW_ONLY:
    case CM_RTX_LAYER_ALPHA_EDIT:
      return CheckState(LayerMenuCommandChecked((int32_t)id));
    default: {
      if (id < CM_RTX_MASK_SHOW || id > CM_RTX_MASK_DUPLICATE) return -1;
      const vdatadef* picture = ActiveImagePicture();
      return picture ? MaskCommandCheck(id, picture) : -1;
    }
  }
}

void EnableQuorCommand(TCommandEnabler& ce) {
  ce.Enable(IsQuorCommandEnabled(ce.GetId()));
  const int check = QuorCommandCheck(ce.GetId());
  if (check >= 0) ce.SetCheck(check ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void RunProgramCommand(UINT id, TWindow* frame) {
  (void)frame;
  switch (id) {
    case CM_RTX_READ_ONLY:
      if (vdatadef* picture = ActiveImagePicture()) {
        picture->flags ^= kPictReadOnly;
        RepaintAllViews();
        NotifyToolWindowsToolChanged();
      }
      break;
    case CM_RTX_CROSS_HAIR:
      if (VDefView* view = CurrentView()) view->ToggleCrossHair();
      break;
    case CM_RTX_CLEAR_UNDO:
      if (AskId(0, IDS_RTX_ASK_CLEAR_UNDO)) ClearUndoChain();
      break;
    case CM_RTX_DELETE_ALL:
      // A floating selection or a figure in progress ends first.
      ExecuteEditCommand(CM_RTX_CANCEL_STEP);
      ClearPictureOrLayer();
      break;
    case CM_RTX_REPAINT_VIEW:
      if (VDefView* view = CurrentView())
        if (view->HWindow) ::InvalidateRect(view->HWindow, nullptr, FALSE);
      break;
    case CM_RTX_SELECT_VISIBLE:
      SelectVisibleImage.Set(!SelectVisibleImage.Get());
      break;
    case CM_RTX_PARTS_CREATE: ShowCreateLibraryDialog(); break;
    case CM_RTX_PARTS_MANAGE: ManagePartsLibrary(); break;
    case CM_RTX_PARTS_COPY: ShowLibraryCopyDialog(); break;
    case CM_RTX_STAMP_ROLLERS: ManageStampRollers(); break;
  }
}

void ShowHelpContents(HWND owner) {
  ShowHelpFile(owner, HELP_COMMAND, (ULONG_PTR) "NS()");
  ShowHelpFile(owner, HELP_CONTEXT, kHelpContentsTopic);
}

namespace {

void OpenInShell(HWND owner, const char* target) {
  ::ShellExecuteA(owner, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}
ShellOpener gShellOpener = OpenInShell;

}  // namespace

void SetShellOpener(ShellOpener opener) { gShellOpener = opener ? opener : OpenInShell; }

std::string UserGuidePath() { return ProgramFolderPath() + kRtxUserGuideFile; }

void RunHelpMenuCommand(UINT id, HWND owner) {
  switch (id) {
    case CM_RTX_HELP_CONTENTS: ShowHelpContents(owner); break;
    case CM_RTX_HELP_SEARCH: ShowHelpFile(owner, HELP_KEY, (ULONG_PTR) ""); break;
    case CM_RTX_HELP_INDEX: ShowHelp(owner, HELP_CONTEXT, kHelpIndexTopic); break;
    case CM_RTX_CATALOGUE_PAGE: gShellOpener(owner, kRtxCatalogueAddress); break;
    case CM_RTX_USER_GUIDE: {
      const std::string guide = UserGuidePath();
      // The item is greyed without the guide; a guide removed since is not asked for.
      if (::GetFileAttributesA(guide.c_str()) != INVALID_FILE_ATTRIBUTES) gShellOpener(owner, guide.c_str());
      break;
    }
  }
}
