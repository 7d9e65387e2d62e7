/*
 * Carries out the menu commands that load, choose or edit stored masks. RunMaskListCommand filters
 * the command, checks that it is enabled, ends the running tool operation and drops mask undo
 * steps, and only then hands the document to the loader or to one of the two list dialogs. The
 * loader asks for its file through a replaceable function pointer shared by the whole process.
 */
#include "rtx/tools/MaskCommands.h"

#include <windows.h>

#include "platform/classlib/TXOwl.h"
#include "rtx/controls/ImageFileDialogs.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/document/UndoTiles.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/MaskListDialog.h"

namespace {

constexpr UINT kMsgCommandFailed = 32763;  // "未知のエラー"
constexpr char kLoadTitle[] = "ﾏｽｸ挿入";
constexpr char kLoadProgress[] = "マスクの読み込み中...";

int OpenImageFileForMask(TWindow* parent, char* path, const char* title) {
  // Static, so the folder state carries over from one call to the next.
  static ImageFolderState folders;
  return BrowseOpenImageFile(parent, path, title, folders);
}

MaskFileChooser gChooser = &OpenImageFileForMask;

}  // namespace

void SetMaskFileChooser(MaskFileChooser chooser) { gChooser = chooser ? chooser : &OpenImageFileForMask; }

void DropMaskUndo() {
  if (!UndoChainHasMaskStep()) return;
  ShowMessageId(kMsgMaskUndoCleared);
  ClearUndoChain();
}

void LoadMaskFromFile(VDefEditData* document, TWindow* parent) {
  if (!document) return;
  char path[MAX_PATH] = "";
  if (gChooser(parent, path, kLoadTitle) != 1 || !path[0]) return;
  try {
    // Lives inside the try block: on an exception it is destroyed before a handler shows its
    // message.
    Progress progress(kLoadProgress, 0, 100, 0);
    document->Masks()->NewFromFile(path);
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgCommandFailed);
  }
}

void ChooseMaskFromList(VDefEditData* document, TWindow* parent) {
  if (document) OpenMaskSelectDialog(document->Masks(), parent);
}

void EditMaskList(VDefEditData* document, TWindow* parent) {
  if (document) OpenMaskEditDialog(document->Masks(), parent);
}

bool RunMaskListCommand(VDefEditData* document, unsigned command, TWindow* parent) {
  if (command != kCmMaskLoad && command != kCmMaskChoose && command != kCmMaskEdit) return false;
  // Tested before anything is touched, so a refused command leaves the tool and the undo chain
  // alone.
  if (!document || !MaskCommandEnabled(command, document->Picture(), true, MenuMode(), false)) return false;
  ExecuteEditCommand(15);  // the current tool's operation ends first
  DropMaskUndo();
  switch (command) {
    case kCmMaskLoad: LoadMaskFromFile(document, parent); break;
    case kCmMaskChoose: ChooseMaskFromList(document, parent); break;
    default: EditMaskList(document, parent); break;
  }
  return true;
}
