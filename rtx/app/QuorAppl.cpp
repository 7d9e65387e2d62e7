#include "rtx/tools/EdBase.h"
#include "rtx/app/PictureToolHooks.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PenDrawOp.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"
#include "rtx/core/base/ViewDrawing.h"

#include "platform/Scoped.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/files/ImageFileDialogs.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/controls/RtxPrinter.h"

#include <dde.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "framework/RDocData.h"
#include "framework/RDocWind.h"
#include "framework/StatusWindow.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/app/PaletteCommands.h"
#include "rtx/colour/PaletteMenu.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/app/QuorCommands.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/colour/ImageRotation.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RecentLists.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/filters/FilterFactory.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/plugins/PhotoshopHost.h"
#include "rtx/filters/effects/FilterToolWin.h"
#include "rtx/files/FormatHost.h"
#include "rtx/files/ScannerLink.h"
#include "rtx/files/SaveImageDialog.h"
#include "rtx/toolwindows/MenuModeDialog.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/masks/ClearLayer.h"
#include "rtx/document/masks/MaskCommands.h"
#include "rtx/document/masks/LayerMove.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/TextRoutines.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/text/tools/LetterLineGet.h"

QuorAppl* TheApp = nullptr;
void* RasterWorkBuffer = nullptr;

namespace {

// Command 14 to the client: the current tool ends its operation (a floating selection goes
// down where it lies) before a command changes the whole picture.
void EndToolOperation() {
  if (TheClient && TheClient->HWindow) SendMessageA(TheClient->HWindow, WM_COMMAND, CM_RTX_END_TOOL, 0);
}

constexpr int32_t kScrollToolCommand = 10;
constexpr int32_t kBrushToolCommand = 67;
constexpr uint32_t kPanelToolBarShown = 0x8;  // bit of PanelFlags

std::string LoadProgramText(UINT id) {
  char text[512] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

int DefaultMessageShower(const char* text, UINT flags) {
  HWND owner = TheApp && TheApp->GetMainWindow() ? TheApp->GetMainWindow()->HWindow : nullptr;
  return MessageBoxA(owner, text, kProgramTitle, flags);
}
ProgramMessageShower gShower = DefaultMessageShower;
MenuModeChooser gFirstStartChooser = nullptr;

int AskYesNo(UINT id) { return ShowProgramMessage(LoadProgramText(id).c_str(), MB_YESNO | MB_ICONQUESTION); }

HWND AppMenuWindow(void* owner) {
  QuorAppl* app = static_cast<QuorAppl*>(owner);
  return app && app->GetMainWindow() ? app->GetMainWindow()->HWindow : nullptr;
}

// 0 keeps the program title, 1 gives the first alternative title, anything else the second.
int EditionKindFromIni() {
  const int kind = ReadIniInt("AppName", "kind", 0);
  return kind == 0 ? 0 : (kind == 1 ? 1 : 2);
}

bool AskBackupFirst() { return AskYesNo(IDS_RTX_ASK_BACKUP) == IDYES; }
void ShowBackupStatus(const char* text) {
  if (StatusWindow* status = StatusWindow::Main()) status->SetGuidanceText(text ? text : "");
}

bool AskRecover(void*) { return AskYesNo(IDS_RTX_ASK_RECOVER) == IDYES; }
bool OpenRecovered(void* context, const char* path) {
  QuorAppl* app = static_cast<QuorAppl*>(context);
  return app->OpenDocumentFile(path, false, nullptr, nullptr, true) != nullptr;
}

// The start-up information's show state, maximised when the frame was.
int InitialShowState() {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  GetStartupInfoA(&si);
  if (si.dwFlags & STARTF_USESHOWWINDOW) {
    const int state = si.wShowWindow;
    if ((state == SW_SHOWNORMAL || state == SW_SHOW || state == SW_RESTORE) && FrameMaximized())
      return SW_SHOWMAXIMIZED;
    return state;
  }
  return FrameMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(QuorAppl, RDocAppl)
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_USER + 7, RemoteRequestHandler),
  EV_REGISTERED(kRtxPasteMessage, PasteLibMessageHandler),
  EV_COMMAND(CM_RTX_NEW, CmNew),
  EV_COMMAND(CM_RTX_ABOUT, CmAbout),
  EV_COMMAND(CM_RTX_GRID_SETTINGS, CmGridSettings),
  EV_COMMAND(CM_RTX_OPTIONS, CmOptions),
  EV_COMMAND(CM_RTX_ALBUM, CmAlbum),
  EV_COMMAND(CM_RTX_TWAIN_ACQUIRE, CmTwainAcquire),
  EV_COMMAND_ENABLE(CM_RTX_TWAIN_ACQUIRE, CeCommand),
  EV_COMMAND(CM_RTX_TWAIN_SELECT, CmTwainSelect),
  EV_COMMAND_ENABLE(CM_RTX_TWAIN_SELECT, CeCommand),
  EV_COMMAND(CM_RTX_TOOLBAR, CmToolBar),
  EV_COMMAND_AND_ID(CM_RTX_PARK_PALETTES, CmPaletteCommand),
  EV_COMMAND_AND_ID(CM_RTX_INFO_WINDOW, CmPaletteCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_PALETTE, CmPaletteCommand),
  EV_COMMAND_AND_ID(CM_RTX_RESET_PALETTES, CmPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARK_PALETTES, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_INFO_WINDOW, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_PALETTE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_RESET_PALETTES, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_TOOLBAR, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 1, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 2, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 3, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 4, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 5, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 6, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_FIRST + 7, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_RECENT_LAST, CmRecentFile),
  EV_COMMAND_AND_ID(CM_RTX_NEW_WINDOW, CmViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_ZOOM_IN, CmViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_ZOOM_OUT, CmViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_ACTUAL_SIZE, CmViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_GRID, CmViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_RULERS, CmViewCommand),
  EV_COMMAND(CM_RTX_SAVE, CmSave),
  EV_COMMAND(CM_RTX_SAVE_AS, CmSaveAs),
  EV_COMMAND(CM_RTX_ALBUM_UPDATE, CmAlbumUpdate),
  EV_COMMAND_AND_ID(CM_RTX_MASK_WINDOW, CmMaskCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_NEW, CmMaskCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_DUPLICATE, CmMaskCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_WINDOW, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_NEW, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_DUPLICATE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_LOAD, CmMaskCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_CHOOSE, CmMaskCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_EDIT, CmMaskCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_LOAD, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_CHOOSE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_EDIT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_COPY, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_CUT, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_PASTE, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_PASTE_PICTURE, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_PASTE_PICTURE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECT_ALL, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECT_ALL_MASKED, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECT_ALL_MASKED, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_COPY_KEPT, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_COPY_KEPT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_END_STAMP_CALL, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_END_STAMP_CALL, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECT_NONE, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECT_REST, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_SLIDE, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_TRAPEZOID, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_FREE_SHAPE, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_COPY, CeCommand),
  // The status bar's write-mode buttons.
  EV_COMMAND_AND_ID(CM_RTX_WRITE_FIGURE, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_WRITE_NORMAL, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_WRITE_ON_BACKGROUND, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_WRITE_ON_OTHERS, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_WRITE_FIGURE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_WRITE_NORMAL, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_WRITE_ON_BACKGROUND, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_WRITE_ON_OTHERS, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_CUT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_PASTE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECT_ALL, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECT_NONE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECT_REST, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SLIDE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_TRAPEZOID, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_FREE_SHAPE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SCALE_SELECTION, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_ROTATE_SELECTION, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_NUMERIC_TRANSFORM, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_SCALE_SELECTION, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ROTATE_SELECTION, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_NUMERIC_TRANSFORM, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_DROP_BACKGROUND, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_TRIM_TO_CONTENT, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_DROP_BACKGROUND, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_TRIM_TO_CONTENT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECTION_TRANSPARENCY, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_WIDEN_SELECTION, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECTION_TRANSPARENCY, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_WIDEN_SELECTION, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SHADOW_BESIDE, CmSelectionCommand),
  EV_COMMAND_AND_ID(CM_RTX_SHADOW_AROUND, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_SHADOW_BESIDE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SHADOW_AROUND, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_EDIT_LAST_POLYGON, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_EDIT_LAST_POLYGON, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_AUTO_OUTLINE, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_AUTO_OUTLINE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_STRAIGHTEN, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_STRAIGHTEN, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_TOP_LEFT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_TOP_LEFT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_TOP_RIGHT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_TOP_RIGHT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_BOTTOM_LEFT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_BOTTOM_LEFT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_BOTTOM_RIGHT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_BOTTOM_RIGHT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_LEFT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_LEFT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_RIGHT, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_RIGHT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_TOP, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_TOP, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_BOTTOM, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_BOTTOM, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_MIDDLE_ACROSS, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_MIDDLE_ACROSS, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_MIDDLE_DOWN, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_MIDDLE_DOWN, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PLACE_CENTRE, CmToolMenuCommand),
  EV_COMMAND_ENABLE(CM_RTX_PLACE_CENTRE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_SHOW, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_EFFECTIVE, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_INVERT, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_CLEAR, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_DIRECT_EDIT, CmMaskViewCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_SHOW, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_EFFECTIVE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_INVERT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_CLEAR, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_DIRECT_EDIT, CeCommand),
  // The mask colour picks (their option panel shows the colour-match settings).
  EV_COMMAND_AND_ID(CM_RTX_MASK_ADD_COLOUR, CmMaskViewCommand),
  // The floating selection into the mask.
  EV_COMMAND_AND_ID(CM_RTX_MASK_ADD_SELECTION, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_REMOVE_SELECTION, CmMaskViewCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_OUTSIDE_SELECTION, CmMaskViewCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_ADD_SELECTION, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_REMOVE_SELECTION, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_OUTSIDE_SELECTION, CeCommand),
  // The last figure, or the selection, drawn again.
  EV_COMMAND_AND_ID(CM_RTX_REPEAT_FIGURE, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_REPEAT_FIGURE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_MASK_REMOVE_COLOUR, CmMaskViewCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_ADD_COLOUR, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_MASK_REMOVE_COLOUR, CeCommand),
  EV_COMMAND(CM_RTX_OPEN, CmOpen),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_NEW, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_NEW, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_DELETE, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_DELETE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_PASTE, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_PASTE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_FROM_SELECTION, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_FROM_SELECTION, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_COPY, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_COPY, CeCommand),
  EV_COMMAND(CM_RTX_OPEN_CLIPBOARD, CmOpenClipboard),
  EV_COMMAND_ENABLE(CM_RTX_OPEN_CLIPBOARD, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_DUPLICATE, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_DUPLICATE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_TO_TOP, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_TO_TOP, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_UP, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_UP, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_DOWN, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_DOWN, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_TO_BOTTOM, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_TO_BOTTOM, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_FLATTEN, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_FLATTEN, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_MERGE_DOWN, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_MERGE_DOWN, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_PROTECT, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_PROTECT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_SHOW_ONLY, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_SHOW_ONLY, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_MERGE_VISIBLE, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_MERGE_VISIBLE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_ALPHA_EDIT, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_ALPHA_EDIT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_WINDOW, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_WINDOW, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_ALPHA_WINDOW, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_ALPHA_WINDOW, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_LAYER_INSERT_FILE, CmLayerCommand),
  EV_COMMAND_ENABLE(CM_RTX_LAYER_INSERT_FILE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_UNDO, CmUndoCommand),
  EV_COMMAND_AND_ID(CM_RTX_REDO, CmUndoCommand),
  EV_COMMAND_ENABLE(CM_RTX_UNDO, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_REDO, CeCommand),
  EV_COMMAND(CM_RTX_IMAGE_SIZE, CmImageSize),
  EV_COMMAND(CM_RTX_COLOUR_COUNT, CmColourCount),
  EV_COMMAND_AND_ID(CM_RTX_PALETTE_EDIT, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_PALETTE_EDIT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_GRADATION_MAKE, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_GRADATION_MAKE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PALETTE_FILE, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_PALETTE_FILE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PALETTE_REDUCE, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_PALETTE_REDUCE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_BACKGROUND_COLOUR, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_BACKGROUND_COLOUR, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PALETTE_FILL_FREE, CmToolsPaletteCommand),
  EV_COMMAND_ENABLE(CM_RTX_PALETTE_FILL_FREE, CeCommand),
  EV_COMMAND(CM_RTX_CANVAS_SIZE, CmCanvasSize),
  EV_COMMAND(CM_RTX_UNDO_FADER, CmUndoFader),
  EV_COMMAND_ENABLE(CM_RTX_UNDO_FADER, CeCommand),
  EV_COMMAND(CM_RTX_PRINT, CmPrint),
  EV_COMMAND(CM_RTX_PAGE_SETUP, CmPageSetup),
  EV_COMMAND_ENABLE(CM_RTX_PRINT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_PAGE_SETUP, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_ROTATE_LEFT, CmRotate),
  EV_COMMAND_AND_ID(CM_RTX_ROTATE_RIGHT, CmRotate),
  EV_COMMAND_AND_ID(CM_RTX_ROTATE_ANGLE, CmRotate),
  EV_COMMAND_AND_ID(CM_RTX_AUTO_TILT, CmRotate),
  EV_COMMAND_ENABLE(CM_RTX_ROTATE_LEFT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ROTATE_RIGHT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ROTATE_ANGLE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_AUTO_TILT, CeCommand),
  EV_COMMAND(CM_RTX_CLOSE, CmClose),
  EV_COMMAND_ENABLE(CM_RTX_CLOSE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SAVE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_SAVE_AS, CeCommand),
  EV_COMMAND(CM_RTX_MENU_SWITCH, CmMenuSwitch),
  EV_COMMAND_ENABLE(CM_RTX_MENU_SWITCH, CeCommand),
  EV_COMMAND(CM_RTX_END_ONE_SHOT, EndOneShotMode),
  EV_COMMAND_ENABLE(CM_RTX_END_ONE_SHOT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_HELP_CONTENTS, CmHelpMenu),
  EV_COMMAND_ENABLE(CM_RTX_HELP_CONTENTS, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_HELP_SEARCH, CmHelpMenu),
  EV_COMMAND_ENABLE(CM_RTX_HELP_SEARCH, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_HELP_INDEX, CmHelpMenu),
  EV_COMMAND_ENABLE(CM_RTX_HELP_INDEX, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_CATALOGUE_PAGE, CmHelpMenu),
  EV_COMMAND_ENABLE(CM_RTX_CATALOGUE_PAGE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_USER_GUIDE, CmHelpMenu),
  EV_COMMAND_ENABLE(CM_RTX_USER_GUIDE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_READ_ONLY, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_READ_ONLY, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_CROSS_HAIR, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_CROSS_HAIR, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_CLEAR_UNDO, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_CLEAR_UNDO, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_DELETE_ALL, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_DELETE_ALL, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_REPAINT_VIEW, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_REPAINT_VIEW, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_SELECT_VISIBLE, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_SELECT_VISIBLE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PARTS_CREATE, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARTS_CREATE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PARTS_MANAGE, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARTS_MANAGE, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PARTS_COPY, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARTS_COPY, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_STAMP_ROLLERS, CmProgramCommand),
  EV_COMMAND_ENABLE(CM_RTX_STAMP_ROLLERS, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PARTS_CALL, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARTS_CALL, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PARTS_REGISTER, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_PARTS_REGISTER, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_TILE_FROM_FLOAT, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_TILE_FROM_FLOAT, CeCommand),
  EV_COMMAND_AND_ID(CM_RTX_PEN_FROM_FLOAT, CmSelectionCommand),
  EV_COMMAND_ENABLE(CM_RTX_PEN_FROM_FLOAT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_IMAGE_SIZE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_COLOUR_COUNT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_CANVAS_SIZE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_OPTIONS, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_NEW_WINDOW, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ZOOM_IN, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ZOOM_OUT, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_ACTUAL_SIZE, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_GRID, CeCommand),
  EV_COMMAND_ENABLE(CM_RTX_RULERS, CeCommand),
END_RESPONSE_TABLE;

QuorAppl::QuorAppl() : RDocAppl(kProgramTitle) {
  commandWords_ = ParseCommandWords(__argc, __argv);
  pasteMessage_ = RegisterWindowMessageA(kRtxPasteMessage);
  action_.Clear();
  TheApp = this;
  InstallLayerDocumentHooks();
  SetNamedPaletteLoader(LoadNamedPalette);
  SetPaletteNameLister(FillPaletteNameList);
  // The fill tool's border colour comes from the picture's recent colours.
  SetBorderColourChooser([](HWND, const char* title) -> int64_t { return RunLastColorDialog(title, 5501); });
  RegisterBuiltInFilters();
  InstallFilterCommands();
  InstallPluginHost();
  InstallTextTools();
  RasterWorkBuffer = std::calloc(1, kRasterWorkBufferSize);
  if (!RasterWorkBuffer) {
    TheApp = nullptr;
    throw TXOutOfMemory();
  }
  backups_ = new AutoBackupList;
  recentFiles_ = new RecentFileList;
  recentFolders_ = new RecentFolderList;
  char folder[MAX_PATH] = {};
  ReadIniString("General", "DefaultFolder", folder, 260);
  defaultFolder_ = folder[0] ? folder : DocFolderPath();
  GetAutoBackupHooks().askBeforeBackup = AskBackupFirst;
  GetAutoBackupHooks().showStatus = ShowBackupStatus;
  SetRecentListMenuWindow(AppMenuWindow);
  // The format plug-ins beside the program and beside its module; the list lives as long
  // as the application object.
  CreateConverterList(GetModuleHandleA(nullptr));
}

QuorAppl::~QuorAppl() {
  DeleteProgramPrinter();
  DestroyConverterList();
  TheApp = nullptr;
  WriteIniString("General", "DefaultFolder", defaultFolder_.c_str());
  delete recentFolders_;
  delete recentFiles_;
  delete backupLock_;
  delete backups_;
  std::free(RasterWorkBuffer);
  RasterWorkBuffer = nullptr;
  FreeProgramFolder();
}

const char* QuorAppl::GetOleClassName() { return "RTX.Document.1"; }

namespace {

// OLE 1's answers for a server document that could not be made.
constexpr ole1::Status kOleErrorEdit = 32;
constexpr ole1::Status kOleErrorOpen = 33;

// A document for the OLE 1 server: the tool's operation ended, the document made as asked,
// bound to the server document the container's library named (linked: read from a file)
// and its server part handed out; any failure deletes it and answers `failure`.
ole1::Status ServeDocument(QuorAppl* app, ole1::LHServerDoc handle, const char* name, bool linked, ole1::Status failure,
                           ole1::ServerDoc** out, const std::function<void(VDefEditData&)>& make) {
  if (out) *out = nullptr;
  EndToolOperation();
  VDefEditData* document = nullptr;
  try {
    document = new VDefEditData(app);
    make(*document);
    if (document->RegisterOleDocument(handle, name, linked) != ole1::kOk) throw DocumentCancel();
  } catch (...) {
    delete document;
    return failure;
  }
  if (out) *out = document->ServerDocRecord();
  return ole1::kOk;
}

void LoadServedFile(VDefEditData& document, const char* path) {
  document.LoadFile(path);
  document.Activate();
}

}  // namespace

ole1::Status QuorAppl::ServerOpen(ole1::LHServerDoc doc, const char* path, ole1::ServerDoc** out) {
  AutoBackupLock lock(backups_);
  return ServeDocument(this, doc, path, true, kOleErrorOpen, out, [&](VDefEditData& d) { LoadServedFile(d, path); });
}

ole1::Status QuorAppl::ServerCreate(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out) {
  AutoBackupLock lock(backups_);
  if (out) *out = nullptr;
  if (RunNewImageDialog(true, frame_) == -1) return ole1::kErrorNew;
  return ServeDocument(this, doc, name, false, ole1::kErrorNew, out,
                       [](VDefEditData& d) { MakeBlankPictureFromSettings(&d); });
}

ole1::Status QuorAppl::ServerCreateFromTemplate(ole1::LHServerDoc doc, const char* name, const char* templatePath,
                                                ole1::ServerDoc** out) {
  AutoBackupLock lock(backups_);
  return ServeDocument(this, doc, name, false, kOleErrorOpen, out, [&](VDefEditData& d) {
    LoadServedFile(d, templatePath);
    d.SetPath("");  // an embedded copy: the template file stays as it is
  });
}

ole1::Status QuorAppl::ServerEdit(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out) {
  AutoBackupLock lock(backups_);
  return ServeDocument(this, doc, name, false, kOleErrorEdit, out, [](VDefEditData&) {});
}

void QuorAppl::SetDefaultFolder(const char* text) { defaultFolder_ = text ? text : ""; }

void QuorAppl::AddRecentFile(const char* path) {
  if (!path || !*path || IsBackupFileName(path)) return;
  recentFiles_->Add(path);
  std::string folder = sjis::FolderOf(path);
  recentFolders_->Add(folder.c_str());
  SetDefaultFolder(folder.c_str());
}

void QuorAppl::InitMainWindow() {
  SmallToolButtons.Set(GetSystemMetrics(SM_CXSCREEN) <= 800 ? 1 : 0);
  DetectPaletteScreen();
  QuorWind* client = new QuorWind;
  frame_ = new QuorFrame(kProgramTitle, OneShotMode ? IDM_RTX_ONESHOT : IDM_RTX_FULL, *client);
  frame_->SetIcon(this, IDI_RTX);
  frame_->SetIconSm(this, IDI_RTX);
  frame_->Attr.AccelTable = IDA_RTX;

  const uint8_t oneShot = OneShotMode;
  // Without a settings file the tool bar shows at the top.
  PanelFlags.Set(PanelFlags.Get() | 0x8u);
  ToolBarPosition.Set(0);
  // The first start (no settings file) asks which menu to show, unless the run is a
  // one-shot or print run or an embedding, which show no menu mode of their own.
  GetSettingsFileHooks().resetPenSettingsGroups = ResetPenSettingsGroups;
  // The palettes take their default places, which a settings file read replaces; a file
  // that cannot be read or is of a version not read keeps them (and not the places of the
  // factory settings, where the option panel lies over the tool palette's buttons).
  ArrangeToolWindows(nullptr);
  const bool settingsFound = ReadSettingsFile();
  SelectWriteMode(WriteModeOfCharacter(WriteModeKey.Get()));
  if (!settingsFound && gFirstStartChooser && !oneShot && !CommandLineHasPrint(__argc, __argv) && !IsEmbedding())
    ::SetMenuMode(gFirstStartChooser(MenuMode(), nullptr));
  PanelFlags.Set(PanelFlags.Get() & ~0x8000u);
  OneShotMode = oneShot;

  const int w = FrameWidth.Get(), h = FrameHeight.Get();
  if (w > 10 && w < 10000 && h > 10 && h < 10000) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int x = FrameX.Get(), y = FrameY.Get(), fw = w, fh = h;
    if (x >= screenW - 20) x = 0;
    if (y >= screenH - 20) y = 0;
    if (fw >= screenW) fw = screenW;
    if (fh >= screenH) fh = screenH;
    if (x + fw < 50) x = 0;
    if (y + fh < 50) y = 0;
    frame_->Attr.X = x;
    frame_->Attr.Y = y;
    frame_->Attr.W = fw;
    frame_->Attr.H = fh;
  }
  if (IsEmbedding()) nCmdShow = SW_HIDE;
  else if (!OneShotMode) nCmdShow = InitialShowState();
  // The frame placed itself over the whole screen (EnterFullScreen).
  else nCmdShow = SW_SHOWNORMAL;
  SetMainWindow(frame_);
  // A one-shot run and the simple retouch menu look at the picture with the scroll tool.
  if (OneShotMode || MenuMode() == 1) RememberedToolCommand = kScrollToolCommand;
}

void QuorAppl::SetMenuMode(int mode) {
  if (!frame_) return;
  std::string caption = kProgramTitle;
  if (mode == 2) {
    if (!frame_->AssignMenu(IDM_RTX_FULL)) return;
  } else {
    if (!frame_->AssignMenu(IDM_RTX_SIMPLE)) return;
    caption += mode == 0 ? kRtxSimplePaintSuffix : kRtxSimpleRetouchSuffix;
    PanelFlags.Set(PanelFlags.Get() & ~0x80u);
  }
  ::SetMenuMode(mode);
  frame_->RefreshFrameMenus();
  frame_->SetCaption(caption.c_str());
  recentFiles_->RebuildFileMenu();
  RefreshWindowMenu();
  if (frame_->HWindow) frame_->RebuildToolBar();
  if (frame_->HWindow) ShowPalettesForMenuMode(mode);
  if (frame_->HWindow) DrawMenuBar(frame_->HWindow);
}

void QuorAppl::RefreshWindowMenu() {
  if (!frame_ || !frame_->HWindow || !TheClient || !TheClient->HWindow) return;
  HMENU menu = GetMenu(frame_->HWindow);
  const int count = menu ? GetMenuItemCount(menu) : 0;
  // The Window menu is the pop-up just before Help.
  HMENU windowMenu = count >= 2 ? GetSubMenu(menu, count - 2) : nullptr;
  SendMessageA(TheClient->HWindow, WM_MDISETMENU, (WPARAM)menu, (LPARAM)windowMenu);
}

namespace {

// Save As and the close question ask with the program's folders and recent-folder list.
int AskSavePathWithFolders(char* path, char* title) {
  if (!TheApp) return -1;
  ImageFolderState folders{TheApp->DefaultFolder(), TheApp->RecentFolders()};
  return ShowSaveImageDialog(TheApp->Frame(), path, title, folders);
}

void AddSavedFileToRecentList(const char* path) {
  if (TheApp) TheApp->AddRecentFile(path);
}

// A page shows what the views show: the visible layers composited afresh.
void CompositeVisibleLayers(vdatadef* picture) {
  if (VDefLayerList* layers = LayerListOf(picture)) layers->Composite(nullptr, false);
}

// The page of an image document is drawn with its views hatched.
void DrawPageWithViewsLocked(RDocData* document, const std::function<void()>& draw) {
  VDefData::LockDrawing lock(dynamic_cast<VDefData*>(document));
  draw();
}

}  // namespace

void QuorAppl::InitInstance() {
  SetSaveDialogRunner(AskSavePathWithFolders);
  SetRecentFileAdder(AddSavedFileToRecentList);
  SetPrintCompositor(CompositeVisibleLayers);
  SetPrintDrawingScope(DrawPageWithViewsLocked);
  InstallPaletteHooks([](const char* a, const char* b, const char* c) {
    if (TheApp && TheApp->Frame()) TheApp->Frame()->SetStatusTexts(a, b, c);
  });
  SetPrintFocusSwitch(&FocusFollowsPointer);
  InstallMaskCommands();
  InstallLayerMoveTool();
  InstallPictureToolHooks();
  SetLayerSelectionQuery([] { return TheToolHost.floatingSelectionExists && TheToolHost.floatingSelectionExists(); });
  RDocAppl::InitInstance();
  HWND main = frame_ ? frame_->HWindow : nullptr;
  if (main) DragAcceptFiles(main, TRUE);
  backups_->owner = this;
  recentFiles_->SetOwner(this);
  if (!OneShotMode) SetMenuMode(MenuMode());
  if (main) {
    const int kind = (commandWords_ & kCmdGoodName) ? 1 : (commandWords_ & kCmdProjName) ? 2 : EditionKindFromIni();
    if (kind == 1) frame_->SetCaption(kRtxFirstAltTitle);
    else if (kind == 2) frame_->SetCaption(kRtxSecondAltTitle);
  }

  // An embedding start with a file serves that file as a document read from it; when it
  // cannot, the program ends.
  if (IsEmbedding() && embeddingFile_ && *embeddingFile_) {
    RDocAppl::BlockOle block(this);
    if (ServerOpen(0, embeddingFile_, nullptr) != ole1::kOk) PostQuitMessage(0);
  }
  if (!IsEmbedding()) {
    // A start with files brings the brush with its first window, as the tool palette shows
    // it; a one-shot run and the simple retouch menu keep their scroll tool.
    if (RememberedToolCommand <= 0) RememberedToolCommand = kBrushToolCommand;
    bool print = false, edit = false;
    int opened = 0, printed = 0, others = 0;
    for (int i = 1; i < __argc; ++i) {
      ActionArgs args;
      const char* path = ParseActionArgs(__argv[i], args);
      if (path) {
        action_ = args;
        char full[MAX_PATH];
        if (*path && ResolveFileName(path, full)) {
          ++opened;
          if (print) {
            ++printed;
            OpenAndPrintFile(full, &action_);
          } else {
            ++others;
            const char* second = (edit && i + 1 < __argc) ? __argv[++i] : nullptr;
            OpenDocumentFile(full, edit, second, &action_);
          }
        }
        print = edit = false;
        continue;
      }
      print = IsSwitchWord(__argv[i], "p");
      edit = IsSwitchWord(__argv[i], "OvImageEdit");
      if (IsSwitchWord(__argv[i], "OpenClipI")) {
        if (main) SendMessageA(main, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
        ++opened;
      }
    }
    if (printed == 0) opened += RecoverBackupFiles(AskRecover, OpenRecovered, this);
    if (opened == 0) {
      RememberedToolCommand = kBrushToolCommand;
      NewBlankDocument();
    } else if (printed > 0 && others == 0) {
      PostQuitMessage(0);
    }
    if (main && CountDocuments() == 0) PostMessageA(main, WM_USER + 10, 1, 0);
  }
  if (TheRemoteQuor) TheRemoteQuor->ReleaseFlag();
  if (!OneShotMode && frame_ && frame_->HWindow) frame_->RebuildToolBar();
  if (!OneShotMode) ShowToolWindows(true);
  else ShowPalettesForMenuMode(MenuMode());
  PostNextCommand();
}

bool QuorAppl::IdleAction(long idleCount) {
  bool more = RDocAppl::IdleAction(idleCount);
  RunPendingRequests();
  if (backups_ && backups_->Tick()) more = true;
  // The effect palette closes with the last document window and comes back with the next.
  if (TheFilterToolWin() && !GetActiveDocumentWindow()) CloseFilterToolWinKeepingBit();
  return more;
}

void QuorAppl::ShowFailure(UINT id) {
  ShowProgramMessage(LoadProgramText(id).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

int ShowProgramMessage(const char* text, UINT flags) { return gShower(text, flags); }
void SetProgramMessageShower(ProgramMessageShower shower) {
  gShower = shower ? shower : DefaultMessageShower;
}
void SetFirstStartChooser(MenuModeChooser chooser) { gFirstStartChooser = chooser; }

RDocData* QuorAppl::OpenDocumentFile(const char* path, bool albumEdit, const char* secondArgument,
                                     const ActionArgs* run, bool recovered) {
  DocumentMaker* maker = GetDocumentMaker();
  if (!maker || !path) return nullptr;
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  // The blank picture a start made and nobody touched gives way to the file.
  VDefEditData* untouched = CountDocuments() == 1 ? dynamic_cast<VDefEditData*>(DocumentAt(0)) : nullptr;
  if (untouched && (!untouched->IsPristine() || untouched->IsServed())) untouched = nullptr;
  RDocData* document = nullptr;
  try {
    OpenFileRequest request;
    request.path = path;
    request.albumEdit = albumEdit;
    request.secondArgument = secondArgument;
    document = maker->OpenFile(request);
  } catch (const DocumentCancel&) {
    return nullptr;
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  } catch (...) {
    ShowFailure(IDS_RTX_UNKNOWN_EXCEPTION);
    return nullptr;
  }
  if (document) documentMade_ = true;
  if (document && untouched) {
    // The opened picture's window goes where the blank one was, clear of a docked palette.
    if (!IsBackupFileName(path)) {
      delete untouched;
      RefitActiveDocumentWindow();
    } else {
      KeepActiveDocumentWindowClearOfToolBox();
    }
  }
  if (document) ShowLayersOfOpenedDocument(document);
  // A file opened for the album program stays out of the program's own recent list.
  if (document && !albumEdit) AddRecentFile(path);
  if (document && recovered) maker->MarkModified(document);
  if (document && run && run->Any()) RunActionArgs(document, *run);
  return document;
}

// A picture of several layers: the simple menus cannot edit its layers and say so; the full
// menu shows them in the layer palette.
void QuorAppl::ShowLayersOfOpenedDocument(RDocData* document) {
  auto* image = dynamic_cast<VDefData*>(document);
  VDefLayerList* layers = image ? image->Layers() : nullptr;
  if (!layers || layers->Count() <= 1) return;
  if (MenuMode() != 2) ShowFailure(IDS_RTX_HAS_LAYERS);
  else if (!OneShotMode) OpenLayerPalette();
}

RDocData* QuorAppl::OpenAndPrintFile(const char* path, const ActionArgs* run) {
  RDocData* document = OpenDocumentFile(path, false, nullptr, run);
  if (!document) return nullptr;
  try {
    auto* image = dynamic_cast<VDefData*>(document);
    if (image && PrintWithPicture(ProgramPrinter(), frame_, image->Picture()))
      PrintPicture(ProgramPrinter(), frame_, document, image->Picture(), false);
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  // The printed document closes again.
  if (RDocWind* window = document->FirstWindow())
    if (window->HWindow) PostMessageA(window->HWindow, WM_CLOSE, 0, 0);
  return document;
}

RDocData* QuorAppl::NewBlankDocument() {
  DocumentMaker* maker = GetDocumentMaker();
  if (!maker) return nullptr;
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  try {
    RDocData* document = maker->NewBlank();
    if (document) documentMade_ = true;
    return document;
  } catch (const DocumentCancel&) {
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
  } catch (...) {
    ShowFailure(IDS_RTX_UNKNOWN_EXCEPTION);
  }
  return nullptr;
}

// The letters run in command-line order on the document just opened (the active one).
// The filters' letters go through the command path as their menu items do, so a letter
// whose filter is not installed does nothing.
void QuorAppl::RunActionArgs(RDocData*, const ActionArgs& run) {
  action_ = run;
  HWND main = frame_ ? frame_->HWindow : nullptr;
  auto send = [main](UINT command) {
    if (main) SendMessageA(main, WM_COMMAND, command, 0);
  };
  // The filter letters run their filter at once on the opened picture through the frame's
  // filter message, and it becomes the filter that Ctrl+F repeats; sent, not posted, so
  // that the letters keep their order with the others.
  auto filter = [main](int32_t command) {
    if (main) SendMessageA(main, kRunFilterCommandMessage, (WPARAM)command, (LPARAM)FilterCommandSource::kCommandLine);
  };
  for (int i = 0; i < 4 && run.letters[i]; ++i) {
    switch (run.letters[i]) {
      case 'A': filter(CM_RTX_AUTO_BRIGHTNESS); break;
      case 'B': filter(CM_RTX_AUTO_LEVEL); break;
      case 'C': filter(CM_RTX_PHOTO_ADJUST); break;
      case 'E':
        filter(CM_RTX_FRAME_DECORATION);
        filter(CM_RTX_AUTO_LEVEL);
        break;
      case 'H': filter(CM_RTX_FINE_SHARPEN); break;
      case 'I': send(CM_RTX_COLOUR_COUNT); break;
      case 'L': filter(CM_RTX_LEVEL_CORRECTION); break;
      case 'R': RotateActiveImage(run.parameters[i]); break;
      case 'S': RunImageSizeCommand(frame_); break;
      case 'T': filter(CM_RTX_TONE_CURVE); break;
      case 'V': filter(CM_RTX_VARIATIONS); break;
      case 'W': filter(CM_RTX_WHITE_BALANCE); break;
      default: break;
    }
    // A one-shot run's simple menu follows each letter's change.
    RefreshSimpleMenuTool();
  }
}

void QuorAppl::CarryOut(WPARAM code, const ReceivedRequest& request) {
  switch (code) {
    case kRemoteNew:
      NewBlankDocument();
      break;
    case kRemoteOpen:
      action_ = request.args;
      OpenDocumentFile(request.path.c_str(), request.albumEdit,
                       request.secondArgument.empty() ? nullptr : request.secondArgument.c_str(), &action_);
      break;
    case kRemotePrint:
      action_ = request.args;
      OpenAndPrintFile(request.path.c_str(), &action_);
      break;
    case kRemoteClipboard:
      if (frame_ && frame_->HWindow) SendMessageA(frame_->HWindow, WM_COMMAND, CM_RTX_OPEN_CLIPBOARD, 0);
      break;
    default:
      break;
  }
}

LRESULT QuorAppl::RemoteRequestHandler(WPARAM code, LPARAM) {
  if (code == kRemoteCanPaste) return IsReadyForPaste() ? 1 : 0;
  ReceivedRequest request;
  if ((code == kRemoteOpen || code == kRemotePrint) && TheRemoteQuor) request = TheRemoteQuor->ReadRequest();
  HWND main = frame_ ? frame_->HWindow : nullptr;
  if (!main || !IsWindowEnabled(main)) {
    // A modal dialog is up: the request is carried out once it has closed. The record is
    // copied now, because the next copy may write its own request into it.
    if (code <= kRemoteClipboard) pending_.push_back(PendingRequest{code, request});
    return 1;
  }
  CarryOut(code, request);
  return 1;
}

void QuorAppl::RunPendingRequests() {
  HWND main = frame_ ? frame_->HWindow : nullptr;
  while (!pending_.empty() && main && IsWindowEnabled(main)) {
    PendingRequest next = pending_.front();
    pending_.pop_front();
    CarryOut(next.code, next.request);
  }
}

bool QuorAppl::IsReadyForPaste() {
  HWND main = frame_ ? frame_->HWindow : nullptr;
  return IsRunning() && main && IsWindowEnabled(main) && CountDocuments() > 0;
}

LRESULT QuorAppl::PasteLibMessageHandler(WPARAM wp, LPARAM) {
  if (wp == 0) return IsReadyForPaste() ? 1 : 0;
  if (wp == 1 && frame_ && frame_->HWindow) SendMessageA(frame_->HWindow, WM_COMMAND, CM_RTX_PASTE, 0);
  return 0;
}

bool QuorAppl::RunAlbumProgram() {
  // The album program is started from this program's own folder by its full path: a bare
  // name would be looked for in the current folder and along the search path first.
  const std::string folder = ProgramFolderPath();
  const std::string program = folder + kAlbumProgramFile;
  bool started = false;
  if (ProgramFolder && GetFileAttributesA(program.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &si, &pi)) {
      const ScopedHandle thread(pi.hThread), process(pi.hProcess);  // not waited for
      started = true;
    }
  }
  if (!started) ShowFailure(IDS_RTX_NO_ALBUM_PROGRAM);
  return started;
}

void QuorAppl::CmAlbum() { RunAlbumProgram(); }

namespace {

// A scanned picture opens as a new document that is changed (its only copy is in memory);
// an untitled, untouched document that was the only one open gives way to it.
bool OpenScannedPicture(const Colorpctldef& image, int32_t xDpi, int32_t yDpi, uint32_t parameter,
                        const PalletDef* palette) {
  RDocAppl* app = GetDocAppl();
  RDocData* untouched = nullptr;
  if (app && app->CountDocuments() == 1) {
    RDocData* only = app->DocumentAt(0);
    if (only && only->GetPath().empty() && !only->IsModified()) untouched = only;
  }
  VDefData* document = OpenImageAsNewDocument(image, xDpi, yDpi, parameter, palette, nullptr, false);
  if (!document) return false;
  if (DocumentMaker* maker = GetDocumentMaker()) maker->MarkModified(document);
  if (untouched && app->IsListed(untouched))
    if (RDocWind* window = untouched->FirstWindow())
      if (window->HWindow) SendMessageA(window->HWindow, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace

void QuorAppl::CmTwainAcquire() {
  // The current tool finishes what it holds before pictures arrive.
  EndToolOperation();
  SetScannedPictureOpener(OpenScannedPicture);
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  if (TwainAcquire()) documentMade_ = true;
}

void QuorAppl::CmTwainSelect() { TwainSelectSource(); }

void QuorAppl::CmOpenClipboard() {
  Colorpctldef image{};
  ClipPaletteRecord palette{};
  const int read = GetPictureFromClipboard(false, &image, nullptr, &palette, false);
  if (read == kClipReadTooLarge) {
    ShowFailure(IDS_RTX_TOO_LARGE);
    return;
  }
  if (read != kClipReadDone) return;
  uint32_t parameter = (uint32_t)palette.entries;
  if (image.flags & CPF_GREY) parameter |= 0x80000000u;
  auto dpi = [](int32_t v) { return v == 0 ? 0 : std::min(9999, std::max(10, v)); };
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  VDefData* document = OpenImageAsNewDocument(image, dpi(palette.xDpi), dpi(palette.yDpi), parameter,
                                              palette.entries ? palette.palette : nullptr, nullptr, false);
  if (document) documentMade_ = true;
  // A picture that came with a mask shows it, and the mask takes effect.
  if (document && (image.flags & CPF_MASK) && frame_ && frame_->HWindow) {
    PostMessageA(frame_->HWindow, WM_COMMAND, CM_RTX_MASK_SHOW, 0);
    PostMessageA(frame_->HWindow, WM_COMMAND, CM_RTX_MASK_EFFECTIVE, 0);
  }
  FreeClipboardPicture(&image);
}


void QuorAppl::CmPaletteCommand(WPARAM id) {
  RunPaletteCommand((UINT)id, frame_ ? frame_->HWindow : nullptr);
}

void QuorAppl::CmToolBar() {
  PanelFlags.Set(PanelFlags.Get() ^ kPanelToolBarShown);
  if (frame_ && frame_->HWindow) frame_->RelayoutToolBar();
}


void QuorAppl::CmNew() {
  if (documentMade_ && RunNewImageDialog(false, frame_) != 1) return;
  NewBlankDocument();
}

void QuorAppl::CmGridSettings() {
  const int32_t dpi = gCurrentPicture ? gCurrentPicture->xDpi : 72;
  // A shown grid is drawn again in every view with what was confirmed.
  if (RunGridSettingsDialog(dpi, frame_) && GridShown.Get() && TheClient && TheClient->HWindow)
    RedrawWindow(TheClient->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void QuorAppl::CmOptions() {
  const uint8_t surround = ProgramSettings[4] & 0x0C, centred = CenterPictureByte.Get();
  if (RunOptionsSheet(frame_, backups_, recentFiles_) != 1) return;
  // The pointer options reach the pencil and the brush at once.
  NotifyPencilSettings();
  if (ToolEvents.toolId == kBrushToolCommand) SetViewCursor((PointerFlags.Get() & 0x02) ? 0x80 : 0);
  // The colour palette may pick colours itself now, or no longer.
  ApplyColorPaletteLayout();
  // A new surround colour or centring shows at once in every document window.
  if ((ProgramSettings[4] & 0x0C) != surround || CenterPictureByte.Get() != centred) RelayoutDocumentWindows();
  if (GetActiveDocumentWindow()) InvalidatePictRect(nullptr);
}

// The about box names the product, whatever the frame's caption shows (menu mode, edition).
void QuorAppl::CmAbout() { ShowAboutBox(frame_, kRtxAboutTitle, kRtxAboutNotice); }

void QuorAppl::CeCommand(TCommandEnabler& ce) { EnableQuorCommand(ce); }

// File > Close: the active document window ends its tool's operation, then closes as
// its close box would close it (asking to save a changed picture).
void QuorAppl::CmClose() {
  VDefWind* window = GetActiveDocumentWindow();
  if (!window || !window->HWindow) return;
  AutoBackupLock lock(backups_);
  EndToolOperation();
  SendMessageA(window->HWindow, WM_CLOSE, 0, 0);
}

void QuorAppl::CmMenuSwitch() { SetMenuMode(ChooseMenuMode(MenuMode(), frame_)); }

void QuorAppl::CmHelpMenu(WPARAM id) { RunHelpMenuCommand((UINT)id, frame_ ? frame_->HWindow : nullptr); }

void QuorAppl::CmProgramCommand(WPARAM id) { RunProgramCommand((UINT)id, frame_); }

void QuorAppl::EndOneShotMode() {
  if (!OneShotMode || !frame_) return;
  OneShotMode = 0;
  if (TheClient && TheClient->HWindow) {
    TheClient->ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
    SetWindowPos(TheClient->HWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  frame_->LeaveFullScreen();
  // SetMenuMode builds the tool bar the one-shot run went without.
  SetMenuMode(MenuMode());
  if (frame_->HWindow) frame_->Layout();
}

void QuorAppl::CmSave() {
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr;
  // A read-only picture is not saved under its name; one without a file, or whose file
  // name has no extension, goes through Save As.
  if (!document || document->IsReadOnly()) return;
  const std::string path = document->GetPath();
  if (path.empty() || !sjis::ExtensionDot(path.c_str())) {
    CmSaveAs();
    return;
  }
  try {
    // Written beside the file first, so that a failing save leaves the old file whole.
    if (MayWriteFile(document, path.c_str()))
      SaveDocumentAs(document, path.c_str(), document->GetFormatName().c_str(), false);
  } catch (const DocumentCancel&) {
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

// The active picture's print job and page setup. Input waits while a printout lives
// (ProcessAppMsg).
void QuorAppl::CmPrint() {
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr;
  if (!document) return;
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  EndToolOperation();
  try {
    PrintPicture(ProgramPrinter(), frame_, document, document->Picture(), true);
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}


void QuorAppl::CmPageSetup() {
  VDefWind* window = GetActiveDocumentWindow();
  auto* document = window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr;
  if (!document) return;
  RDocAppl::BlockOle block(this);
  AutoBackupLock lock(backups_);
  try {
    PrintWithPicture(ProgramPrinter(), frame_, document->Picture());
  } catch (const xmsg& x) {
    ShowProgramMessage(x.why().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

bool QuorAppl::ProcessAppMsg(MSG& msg) {
  // While a picture is being printed only paints and DDE get through.
  if (LivePrintoutCount() > 0 && msg.message != WM_PAINT &&
      !(msg.message >= WM_DDE_FIRST && msg.message <= WM_DDE_LAST))
    return true;
  // A click on a palette that came while it was being shown anew reaches it, not the frame.
  if (RouteClickToToolWindowOnTop(msg) && msg.message == WM_NULL) return true;
  return RDocAppl::ProcessAppMsg(msg);
}

namespace {

VDefEditData* ActiveEditDocument() {
  VDefWind* window = GetActiveDocumentWindow();
  return window ? dynamic_cast<VDefEditData*>(window->GetDocument()) : nullptr;
}

}  // namespace

void QuorAppl::CmSaveAs() {
  VDefWind* window = GetActiveDocumentWindow();
  if (auto* document = window ? dynamic_cast<VDefData*>(window->GetDocument()) : nullptr)
    SaveDocumentWithDialog(document);
}

void QuorAppl::CmAlbumUpdate() {
  if (VDefEditData* document = ActiveEditDocument()) document->SaveAndNotify();
}

void QuorAppl::CmMaskCommand(WPARAM id) {
  if (!RunMaskListCommand(ActiveEditDocument(), (unsigned)id, frame_)) RunMaskCommand(ActiveEditDocument(), (unsigned)id);
}

// Copy, cut, paste and the selection buttons work on the current view's selection.
void QuorAppl::CmSelectionCommand(WPARAM id) {
  // Ctrl+X comes whether or not the menu's 切り取り is greyed.
  if (id == CM_RTX_CUT && !IsQuorCommandEnabled((UINT)id)) return;
  if (VDefView* view = CurrentView()) view->RunToolCommand(static_cast<int32_t>(id));
}

// The current tool's own context-menu commands go to it through the active view.
void QuorAppl::CmToolMenuCommand(WPARAM id) {
  if (VDefView* view = CurrentView()) view->RunToolCommand(static_cast<int32_t>(id));
}

// The mask toggles and edits go through the active view, as its tool's commands do.
void QuorAppl::CmMaskViewCommand(WPARAM id) {
  if (!ActiveEditDocument()) return;
  if (VDefView* view = CurrentView()) view->RunToolCommand(static_cast<int32_t>(id));
  if (id == CM_RTX_MASK_DIRECT_EDIT) SyncCommandToolWithTool();
}


void QuorAppl::CmViewCommand(WPARAM id) {
  switch (id) {
    case CM_RTX_ZOOM_IN: StepActiveZoom(0); break;
    case CM_RTX_ZOOM_OUT: StepActiveZoom(1); break;
    case CM_RTX_ACTUAL_SIZE: ToggleActualSize(); break;
    case CM_RTX_NEW_WINDOW:
      // The current tool ends its operation before another window takes the picture.
      EndToolOperation();
      OpenSecondWindow();
      break;
    case CM_RTX_GRID:
      GridShown.Set(!GridShown.Get());
      RepaintAllViews();
      break;
    case CM_RTX_RULERS:
      SetRulersShown(!RulersShown());
      RefreshAllPanes();
      RefitActiveDocumentWindow();
      break;
  }
}

// The Layer menu, undo and the size dialogs work on the active picture.
void QuorAppl::CmLayerCommand(WPARAM id) { RunLayerMenuCommand((int32_t)id); }
void QuorAppl::CmUndoCommand(WPARAM id) { RunUndoCommand(id == CM_RTX_REDO); }
// The image and canvas sizes: the current tool ends its operation first (a floating selection
// goes down where it lies), as before the other changes of the whole image.
void QuorAppl::CmImageSize() {
  EndToolOperation();
  RunImageSizeCommand(frame_);
}
// The colour depth: the current tool ends its operation, the result is a new document.
void QuorAppl::CmColourCount() {
  if (!gCurrentPicture || (gCurrentPicture->flags & kPictLinked)) return;
  EndToolOperation();
  if (RunColorDepthDialog(frame_)) RefreshColorPalette();
}
// The Tools menu's palette commands: all but the gradation maker end the tool's operation.
void QuorAppl::CmToolsPaletteCommand(WPARAM id) {
  if (id != CM_RTX_GRADATION_MAKE) EndToolOperation();
  PaletteCommand((UINT)id, frame_ ? frame_->HWindow : nullptr);
}
void QuorAppl::CmCanvasSize() {
  EndToolOperation();
  RunCanvasSizeCommand(frame_);
}
void QuorAppl::CmUndoFader() {
  if (IsFaderAvailable()) RunUndoFaderCommand(frame_);
}

// Image rotation: left and right quarter turns, the asked angle and the automatic tilt.
void QuorAppl::CmRotate(WPARAM id) {
  switch (id) {
    case CM_RTX_ROTATE_LEFT: RotateActiveImage(9000); break;
    case CM_RTX_ROTATE_RIGHT: RotateActiveImage(27000); break;
    case CM_RTX_ROTATE_ANGLE: RotateActiveImage(0); break;
    case CM_RTX_AUTO_TILT:
      if (!RotateCommandAllowed(true)) return;
      EndToolOperation();
      RunAutoTiltCommand(frame_);
      break;
  }
}

// angle in hundredths of a degree, 0 asks for it. The current tool ends its operation
// before the whole image changes.
void QuorAppl::RotateActiveImage(int32_t angle) {
  if (!RotateCommandAllowed(false)) return;
  EndToolOperation();
  RotateImageByAngle(angle, frame_);
}

void QuorAppl::CmOpen() {
  ImageFolderState folders{defaultFolder_, recentFolders_};
  char path[MAX_PATH] = "";
  if (BrowseOpenImageFile(frame_, path, nullptr, folders) != 1) return;
  SetDefaultFolder(folders.defaultFolder.c_str());
  OpenDocumentFile(path, false, nullptr, nullptr);
}

void QuorAppl::CmRecentFile(WPARAM id) {
  const char* path = recentFiles_->Get((int)id - CM_RTX_RECENT_FIRST);
  if (path) {
    const std::string copy = path;  // the list changes when the file opens
    OpenDocumentFile(copy.c_str(), false, nullptr, nullptr);
  }
}

void QuorAppl::SetAppActive(bool active) {
  gAppActive = active;
  if (active) {
    delete backupLock_;
    backupLock_ = nullptr;
  } else if (!backupLock_) {
    backupLock_ = new AutoBackupLock(backups_);
  }
}

LRESULT QuorAppl::EvActivateApp(WPARAM active, LPARAM) {
  SetAppActive(active != 0);
  // The tablet's packets belong to the program in front.
  EnableTabletContext(active != 0 ? 1 : 0);
  if (active) BringTwainHelperToFront();
  return 0;
}

LRESULT QuorAppl::EvDropFiles(WPARAM wp, LPARAM) {
  HDROP drop = (HDROP)wp;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  HWND main = frame_ ? frame_->HWindow : nullptr;
  if (count > 0 && main) {
    if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
    SetForegroundWindow(main);
  }
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH] = {};
    if (DragQueryFileA(drop, i, path, sizeof path)) OpenDocumentFile(path, false, nullptr, nullptr);
  }
  DragFinish(drop);
  PostNextCommand();
  return 0;
}
