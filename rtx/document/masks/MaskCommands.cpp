/*
 * Carries out the mask menu: it loads, chooses and edits stored masks, switches the overlay and
 * the mask's effect, and changes the mask plane from a selection or a colour. HandleMaskCommand
 * offers a command to the edit commands, then the list commands, and passes what is left to
 * RunMaskCommand. The work is steered by flags on the picture: one shows the overlay, one makes
 * the mask take effect, one sends drawing into the mask. Most helpers act on gCurrentPicture, so
 * the document must be made current first, and plane edits finish by refreshing the stored mask.
 */
#include "rtx/document/masks/MaskCommands.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/files/ImageFileDialogs.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/raster/ColourRange.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/document/masks/MaskListDialog.h"
#include "rtx/document/masks/MaskPick.h"

namespace {

constexpr char kLoadTitle[] = "ﾏｽｸ挿入";
constexpr char kLoadProgress[] = "マスクの読み込み中...";

int OpenImageFileForMask(TWindow* parent, char* path, const char* title) {
  // Static, so the folder state lasts from one dialog to the next.
  static ImageFolderState folders;
  return BrowseOpenImageFile(parent, path, title, folders);
}

MaskFileChooser gChooser = &OpenImageFileForMask;

}  // namespace

// Passing null brings back the normal file dialog, so gChooser can be called without a test.
void SetMaskFileChooser(MaskFileChooser chooser) { gChooser = chooser ? chooser : &OpenImageFileForMask; }

// One mask step is enough to empty the whole chain, other steps included, and the user is told.
// Without a mask step the chain is left as it is.
void DropMaskUndo() {
  if (!UndoChainHasMaskStep()) return;
  ShowMessageId(kMsgMaskUndoCleared);
  ClearUndoChain();
}

void LoadMaskFromFile(VDefEditData* document, TWindow* parent) {
  if (!document) return;
  char path[MAX_PATH] = "";
  // Both an answer other than 1 and an empty path count as cancelled.
  if (gChooser(parent, path, kLoadTitle) != 1 || !path[0]) return;
  try {
    Progress progress(kLoadProgress, 0, 100, 0);
    // Failures from loading end in a message here and do not reach the menu code.
    document->Masks()->NewFromFile(path);
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
}

void ChooseMaskFromList(VDefEditData* document, TWindow* parent) {
  if (document) OpenMaskSelectDialog(document->Masks(), parent);
}

void EditMaskList(VDefEditData* document, TWindow* parent) {
  if (document) OpenMaskEditDialog(document->Masks(), parent);
}

bool RunMaskListCommand(VDefEditData* document, unsigned command, TWindow* parent) {
  if (command != CM_RTX_MASK_LOAD && command != CM_RTX_MASK_CHOOSE && command != CM_RTX_MASK_EDIT) return false;
  // A disabled command returns false just like an unknown one, before any tool is stopped or any
  // undo step is lost.
  if (!document || !MaskCommandEnabled(command, document->Picture(), true, MenuMode(), false)) return false;
  ExecuteEditCommand(CM_RTX_CANCEL_STEP);  // the current tool's operation ends first
  DropMaskUndo();
  switch (command) {
    case CM_RTX_MASK_LOAD: LoadMaskFromFile(document, parent); break;
    case CM_RTX_MASK_CHOOSE: ChooseMaskFromList(document, parent); break;
    default: EditMaskList(document, parent); break;
  }
  return true;
}

// ---- the mask toggles and the mask edits --------------------------------------------------

namespace {

constexpr uint32_t kMaskChangeFlags = kPictChangedSinceBackup | kPictMaskChanged;

VDefEditData* ActiveEditDocument() {
  VDefWind* window = GetActiveDocumentWindow();
  return window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
}

// The floating selection as the enablers see it.
uint32_t FloatingState() {
  const ToolHost& host = TheToolHost;
  // The host's hooks may be unset; a missing one counts as no floating selection. Pending is
  // reported only together with exists.
  if (!host.floatingSelectionExists || !host.floatingSelectionExists()) return 0;
  uint32_t state = kFloatExists;
  if (host.floatingSelectionPending && host.floatingSelectionPending()) state |= kFloatPending;
  return state;
}

// The current stored mask remakes its preview from the plane it shares with the picture.
void StoreSelectionToCurrentMask() {
  VDefEditData* document = ActiveEditDocument();
  // The stored mask belongs to the active document, so it must not be refreshed from another
  // document's picture.
  if (!document || document->Picture() != gCurrentPicture || !gCurrentPicture->mask) return;
  if (VDefMask* current = document->Masks()->Current()) current->StoreFromPicture();
}

void RefreshPicture(VDefEditData* document) {
  if (document) document->RefreshWindows(nullptr);
  else InvalidatePictRect(nullptr);
}

// The tool keeping a floating selection merges it into the mask when asked to make way
// for the command.
void ApplySelectionToMask(int32_t command) {
  if (!(FloatingState() & kFloatExists)) return;
  EdBase* tool = CurrentTool();
  // An answer other than -1 means the tool did not make way, and the mask stays as it is.
  if (!tool || tool->QueryToolChange(command) != -1 || !SelectionExists()) return;
  const SelectionRegion& selection = CurrentSelection();
  // Points straight into the selection's own mask, with one byte per pixel and rows as long as the
  // selection is wide. The tool may therefore be cancelled only after the merge has read it.
  const FloatMaskSource source = {selection.rect, selection.mask.data(), 8, selection.Width()};
  if (!MergeSelectionIntoMask(command, source)) return;
  // A selection not yet moved has served; a moved one floats on.
  if (!SelectionLifted()) tool->Cancel();
}

// Ends a running mask colour pick-up as a whole, any other tool's operation.
void CancelForMaskCommand() {
  ExecuteEditCommand(ToolEvents.toolId == CM_RTX_MASK_ADD_COLOUR || ToolEvents.toolId == CM_RTX_MASK_REMOVE_COLOUR ? CM_RTX_END_TOOL : CM_RTX_CANCEL_STEP);
}

void InvertMask(vdatadef& p) {
  BeginUndoStep(CM_RTX_MASK_CLEAR);
  SaveAreaForUndo(2, nullptr);
  // Works on bytes, so it serves both depths: in an 8-bit mask 200 becomes 55, in a 1-bit mask
  // every bit flips, row padding included.
  for (uint32_t i = 0; i < p.maskBytes; ++i) p.mask[i] = static_cast<unsigned char>(~p.mask[i]);
  PushPixelUndoStep();
  p.flags |= kMaskChangeFlags;
  ShowSelectionOverMask();
}

void ClearMask(vdatadef& p) {
  const bool shown = (p.flags & kPictMaskShown) != 0;
  BeginUndoStep(CM_RTX_MASK_CLEAR);
  SaveAreaForUndo(2, nullptr);
  std::memset(p.mask, 0, p.maskBytes);
  // Set on purpose before the toggle below, which flips this flag: the mask's effect thus ends up
  // off whatever it was before.
  p.flags |= kPictSelectionActive;
  PushPixelUndoStep();
  ToggleDrawingMask(true);
  // Uses the overlay state read at the start, as the view needs repainting only if the old mask
  // was visible on it.
  if (shown) InvalidatePictRect(nullptr);
  p.flags &= ~(kPictSelectionActive | kPictMaskShown);
  p.flags |= kMaskChangeFlags;
}

}  // namespace

void ToggleMaskOverlay(vdatadef* picture) {
  vdatadef* p = picture ? picture : gCurrentPicture;
  if (!p) return;
  p->flags ^= kPictMaskShown;
  p->flags |= kPictRefreshViews;
}

// Flips whether the mask takes effect. Callers that need a definite result set or clear the flag
// first and let the flip bring it there.
void ToggleDrawingMask(bool flush) {
  if (!gCurrentPicture) return;
  gCurrentPicture->flags ^= kPictSelectionActive;
  // A floating selection shows, and is put down, as the mask now lets it.
  ShowSelectionOverMask();
  if (flush) FlushCurrentTool();
}

// Makes an empty path stand for a new mask: NewFromFile gets null when the picture has none. Flag
// and pointer are both checked again afterwards, and an exception counts as failure.
bool EnsureMaskPlane(VDefEditData* document) {
  if (!document) return false;
  vdatadef* p = document->Picture();
  if ((p->flags & kPictHasMask) && p->mask) return true;
  try {
    document->Masks()->NewFromFile(nullptr);
  } catch (...) {
    return false;
  }
  return (p->flags & kPictHasMask) && p->mask;
}

void ChooseMaskEditTool() {
  if (!CurrentTool()) return;  // nothing to choose while no tool is current
  // Tools in the first group stay as they are, those in the second are posted again under their
  // own id, and any other gives way to the brush.
  switch (ToolEvents.toolId) {
    case 10: case 33: case 75:
      return;
    case 64: case 67: case 68: case 72: case 74:
      PostViewMessage(ToolEvents.toolId, false);
      return;
    default:
      PostViewMessage(kBrushTool, false);
      return;
  }
}

// True means the command was handled, even if the user declined or no mask could be made. False is
// kept for foreign or disabled commands and a missing document.
bool RunMaskEditCommand(VDefEditData* document, unsigned command) {
  switch (command) {
    case CM_RTX_MASK_SHOW: case CM_RTX_MASK_EFFECTIVE: case CM_RTX_MASK_ADD_SELECTION: case CM_RTX_MASK_REMOVE_SELECTION:
    case CM_RTX_MASK_INVERT: case CM_RTX_MASK_CLEAR: case CM_RTX_MASK_DIRECT_EDIT: case CM_RTX_MASK_OUTSIDE_SELECTION:
      break;
    default:
      return false;
  }
  if (!document) return false;
  vdatadef& p = *document->Picture();
  if (!MaskCommandEnabled(command, &p, true, MenuMode(), false, FloatingState())) return false;
  // The toggles, the undo calls and the merge work on gCurrentPicture, so it has to be this
  // document's picture before the switch.
  if (gCurrentPicture != &p) document->MakeCurrent();
  switch (command) {
    case CM_RTX_MASK_SHOW:
      ToggleMaskOverlay(&p);
      RefreshPicture(document);
      return true;
    case CM_RTX_MASK_EFFECTIVE:
      ToggleDrawingMask(true);
      RefreshPicture(document);
      return true;
    case CM_RTX_MASK_ADD_SELECTION:
    case CM_RTX_MASK_REMOVE_SELECTION:
      if (MenuMode() != 2 || !EnsureMaskPlane(document)) return true;
      if (ToolEvents.toolId == CM_RTX_MASK_ADD_COLOUR || ToolEvents.toolId == CM_RTX_MASK_REMOVE_COLOUR) ExecuteEditCommand(CM_RTX_END_TOOL);
      // Returns without the shared ending below, because the merge stores the mask and repaints by
      // itself.
      ApplySelectionToMask(static_cast<int32_t>(command));
      return true;
    case CM_RTX_MASK_OUTSIDE_SELECTION:
      if (!EnsureMaskPlane(document)) return true;
      ApplySelectionToMask(static_cast<int32_t>(command));
      return true;
    case CM_RTX_MASK_INVERT:
      if (!p.mask) return true;
      InvertMask(p);
      break;
    case CM_RTX_MASK_CLEAR:
      if (!p.mask) return true;
      if (!SuppressMessages.Get() && !AskId(0, kMsgAskClearMask)) return true;
      ClearMask(p);
      break;
    default:  // CM_RTX_MASK_DIRECT_EDIT
      if (!EnsureMaskPlane(document)) return true;
      // The running operation is ended before the edit flag changes, so it finishes on the plane
      // it began on.
      CancelForMaskCommand();
      if (p.flags & kPictMaskEdit) {
        // Leaving direct editing drops only the edit flag. The overlay and the mask's effect, both
        // switched on at entry, stay on.
        p.flags &= ~kPictMaskEdit;
      } else {
        p.flags |= kPictMaskEdit | kPictSelectionActive;
        if (!(p.flags & kPictMaskShown)) ToggleMaskOverlay(&p);
      }
      NotifyMaskCommand(CM_RTX_MASK_DIRECT_EDIT, &p);
      ChooseMaskEditTool();
      break;
  }
  StoreSelectionToCurrentMask();
  if (p.flags & kPictMaskShown) RefreshPicture(document);
  return true;
}

void HandleMaskCommand(int32_t command) {
  // A negative id must not reach the cast below, where it would become a large unsigned command
  // number.
  if (command < 0) return;
  VDefEditData* document = ActiveEditDocument();
  const unsigned id = static_cast<unsigned>(command);
  if (RunMaskEditCommand(document, id)) return;
  if (RunMaskListCommand(document, id, GetActiveDocumentWindow())) return;
  RunMaskCommand(document, id);
}

void InstallMaskCommands() {
  SetMaskCommandHandler(&HandleMaskCommand);
  InstallMaskColorPickup();
}

// Works on the current picture's mask and returns false, with no undo step begun, when there is no
// mask or the source lies wholly outside the picture.
bool MergeSelectionIntoMask(int32_t command, const FloatMaskSource& source) {
  vdatadef* picture = gCurrentPicture;
  if (!picture || !picture->mask) return false;
  vdatadef& p = *picture;
  EdRect area = source.rect;
  const EdRect whole = {0, p.width - 1, 0, p.height - 1};
  if (area.left > area.right || area.top > area.bottom || !RectIntersect(&whole, &area)) return false;

  BeginUndoStep(command);
  SaveAreaForUndo(2, nullptr);
  // The outside command fills the mask and then removes the selection from it like the remove
  // command. Under full strength 255 the result is 0; under strength 100 an 8-bit mask keeps 155.
  if (command == CM_RTX_MASK_OUTSIDE_SELECTION) std::memset(p.mask, 0xFF, p.maskBytes);
  const bool adding = command == CM_RTX_MASK_ADD_SELECTION;
  const bool mask8 = (p.flags & kPictMask8) != 0;
  for (int32_t y = area.top; y <= area.bottom; ++y) {
    unsigned char* row = p.mask + (size_t)y * p.maskRowBytes;
    const unsigned char* from =
        source.mask ? source.mask + (size_t)(y - source.rect.top) * source.maskRowBytes : nullptr;
    for (int32_t x = area.left; x <= area.right; ++x) {
      int32_t f = 255;  // without a floating mask the whole area
      if (from) {
        // Offsets count from the source's own corner, not the clipped area: with a source starting
        // at -5, picture column 0 reads source column 5.
        const int32_t fx = x - source.rect.left;
        f = source.maskBits == 8 ? from[fx] : (GetBit(from, fx) ? 255 : 0);
        if (f == 0) continue;
      }
      if (mask8) {
        // An 8-bit floating mask adds or removes its own strength, saturating at 0 and 255.
        const int32_t m = row[x];
        row[x] = static_cast<unsigned char>(adding ? std::min(255, m + f) : std::max(0, m - f));
      } else {
        // A 1-bit mask has no strengths, so any value above 0 sets or clears the bit in full.
        PutBit(row, x, adding ? 1 : 0);
      }
    }
  }
  // ToggleDrawingMask flips this flag once more below. After adding it therefore ends up on; in
  // the other cases the two flips cancel and the earlier state stays.
  if (adding) p.flags &= ~kPictSelectionActive;
  else p.flags ^= kPictSelectionActive;
  p.flags |= kMaskChangeFlags;
  PushPixelUndoStep();
  ToggleDrawingMask(false);
  BeginUndoStep(-1);
  if (!(p.flags & kPictMaskShown)) ToggleMaskOverlay(&p);
  InvalidatePictRect(nullptr);
  StoreSelectionToCurrentMask();
  return true;
}

void MaskFromColour(int32_t command, uint32_t colour, uint16_t rangeSetting) {
  vdatadef* picture = gCurrentPicture;
  if (!picture || !picture->mask) return;
  vdatadef& p = *picture;
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const int32_t v = command == CM_RTX_MASK_ADD_COLOUR ? 255 : 0;
  const bool mask8 = (p.flags & kPictMask8) != 0;
  const bool grey = (p.flags & kPictGrey) != 0;
  // The low 12 bits hold the tolerance and the top two bits are handed to the range setup: 0x8014
  // gives tolerance 20 and value 2.
  const int32_t tolerance = rangeSetting & 0xFFF;
  // Palette indices and 1-bit pixels have no meaningful distance between values, so those pictures
  // are matched exactly whatever the tolerance.
  const bool range = tolerance != 0 && (p.bits == 24 || grey);
  ColourRangeTest test{};
  if (range) {
    if (p.bits == 24) {
      // The colour is packed with its first component highest: 0xFF8040 gives 255, 128 and 64.
      // Pixel bytes lie the other way round, hence c[2], c[1], c[0] below.
      test.seed[0] = (int32_t)(colour >> 16 & 0xFF);
      test.seed[1] = (int32_t)(colour >> 8 & 0xFF);
      test.seed[2] = (int32_t)(colour & 0xFF);
    } else {
      test.seed[0] = test.seed[1] = test.seed[2] = (int32_t)(colour & 0xFF);
    }
    SetupColourRangeTest(rangeSetting >> 14, tolerance, &test);
  }
  for (int32_t y = 0; y < p.height; ++y) {
    const unsigned char* pixels = p.pixels + (size_t)y * p.rowBytes;
    unsigned char* row = p.mask + (size_t)y * p.maskRowBytes;
    for (int32_t x = 0; x < p.width; ++x) {
      bool match;
      if (p.bits == 24) {
        const unsigned char* c = pixels + x * 3;
        match = range ? test.test(&test, c[2], c[1], c[0])
                      : (uint32_t)(c[2] << 16 | c[1] << 8 | c[0]) == (colour & 0xFFFFFF);
      } else if (p.bits == 8) {
        match = range ? test.test(&test, pixels[x], pixels[x], pixels[x]) : pixels[x] == colour;
      } else {
        match = (uint32_t)GetBit(pixels, x) == colour;
      }
      if (!match) continue;
      // Pixels that do not match keep their mask value, so repeated calls build the mask up or cut
      // it down colour by colour.
      if (mask8) row[x] = static_cast<unsigned char>(v);
      else PutBit(row, x, v);
    }
  }
  // Cleared so that the toggle below always ends with the mask in effect, after adding and after
  // removing alike.
  p.flags &= ~kPictSelectionActive;
  p.flags |= kMaskChangeFlags;
  ToggleDrawingMask(true);
  if (!(p.flags & kPictMaskShown)) ToggleMaskOverlay(&p);
  StoreSelectionToCurrentMask();
  InvalidatePictRect(nullptr);
  SetCursor(before);
}
