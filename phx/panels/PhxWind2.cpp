// The album window's own commands on its marked photos.
#include "albumbase/PhxStrings.h"
#include "phx/panels/PhxWind2.h"

#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/controls/PhxDesign.h"
#include "phx/dialogs/RotateDialog.h"
#include "phx/output/CdrStaging.h"
#include "phx/output/ExtensionTools.h"
#include "phx/output/MobilePictures.h"
#include "phx/output/HtmlExport.h"
#include "phx/output/ConvertDialogs.h"
#include "phx/output/RenameRules.h"
#include "phx/panels/PhxQView.h"
#include "phx/slideshow/SlideShow.h"
#include "phx/slideshow/SlidePackage.h"
#include "slidefiles/SqvWriter.h"
#include "phx/slideoutput/SlideSheet.h"
#include "phx/slideoutput/MovieRecording.h"
#include "phx/dialogs/SlideSaveDialog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/output/CdrWriting.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWindCommands.h"
#include "platform/Scoped.h"
#include "albumbase/PhxPath.h"

namespace {

// The general flag word's bit: quick view closes the album's viewers first.
constexpr int32_t kCloseViewersFirst = 0x04;

// The index is looked up again at every call, because the callback runs after photos have changed;
// an entry that has left the pane, or one scrolled out of view, is skipped without drawing.
void RedrawCell(PhxPane* pane, PhxItemInfo& entry) {
  if (!pane) return;
  const int i = pane->IndexOf(&entry);
  if (i >= 0 && pane->IsItemVisible(i)) pane->RedrawItem(i);
}

}  // namespace

// The entries ending in _AND_ID hand the command's id to the handler, which lets one method serve
// ten extension commands and another five rename commands. A new id in either group needs two
// lines here, one for the action and one for its enabler.
DEFINE_RESPONSE_TABLE1(PhxWind2, PhxWind)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_NCPAINT, EvNCPaint),
  EV_COMMAND(CM_FULL_SCREEN_VIEWER, CmQuickView),
  EV_COMMAND(CM_ROTATE, CmRotate),
  EV_COMMAND(CM_ROTATE_RIGHT, CmRotateRight),
  EV_COMMAND(CM_ROTATE_LEFT, CmRotateLeft),
  EV_COMMAND(CM_JUMP_TO_SOURCE, CmJumpToSourcePhoto),
  EV_COMMAND(CM_SLIDE_SHOW, CmSlideShow),
  EV_COMMAND(CM_SAVE_SLIDES, CmSavePackage),
  EV_COMMAND(CM_SAVE_HTML, CmHtmlExport),
  EV_COMMAND(CM_SLIDE_SETTINGS, CmSlideSettings),
  EV_COMMAND(CM_SAVE_AVI, CmSaveMovie),
  EV_COMMAND(CM_WRITE_CD, CmWriteCd),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 1, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 2, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 3, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 4, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 5, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 6, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 7, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_FIRST + 8, CmExtension),
  EV_COMMAND_AND_ID(CM_EXTENSION_LAST, CmExtension),
  EV_COMMAND(CM_CONVERT_FILES, CmConvertFiles),
  EV_COMMAND(CM_CONVERT_FOR_MOBILE, CmConvertForMobile),
  EV_COMMAND_AND_ID(CM_RENAME_TITLE, CmBatchRename),
  EV_COMMAND_AND_ID(CM_RENAME_DATE, CmBatchRename),
  EV_COMMAND_AND_ID(CM_RENAME_TIME, CmBatchRename),
  EV_COMMAND_AND_ID(CM_RENAME_UPPER, CmBatchRename),
  EV_COMMAND_AND_ID(CM_RENAME_LOWER, CmBatchRename),
  EV_COMMAND_ENABLE(CM_ROTATE, CeMarked),
  EV_COMMAND_ENABLE(CM_ROTATE_RIGHT, CeMarked),
  EV_COMMAND_ENABLE(CM_ROTATE_LEFT, CeMarked),
  EV_COMMAND_ENABLE(CM_JUMP_TO_SOURCE, CeJump),
  EV_COMMAND_ENABLE(CM_SLIDE_SHOW, CeHasEntries),
  EV_COMMAND_ENABLE(CM_SAVE_SLIDES, CeHasEntries),
  EV_COMMAND_ENABLE(CM_SAVE_HTML, CeHasEntries),
  EV_COMMAND_ENABLE(CM_SAVE_AVI, CeHasEntries),
  EV_COMMAND_ENABLE(CM_WRITE_CD, CeWriteCd),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 1, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 2, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 3, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 4, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 5, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 6, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 7, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_FIRST + 8, CeExtension),
  EV_COMMAND_ENABLE(CM_EXTENSION_LAST, CeExtension),
  EV_COMMAND_ENABLE(CM_CONVERT_FILES, CeMarked),
  EV_COMMAND_ENABLE(CM_CONVERT_FOR_MOBILE, CeOneMarked),
  EV_COMMAND_ENABLE(CM_RENAME_TITLE, CeBatchRename),
  EV_COMMAND_ENABLE(CM_RENAME_DATE, CeBatchRename),
  EV_COMMAND_ENABLE(CM_RENAME_TIME, CeBatchRename),
  EV_COMMAND_ENABLE(CM_RENAME_UPPER, CeBatchRename),
  EV_COMMAND_ENABLE(CM_RENAME_LOWER, CeBatchRename),
END_RESPONSE_TABLE;

PhxWind2::PhxWind2(PhxData* catalog, PhxCategory* album, TWindow* parent) : PhxWind(catalog, album, parent) {
  // Attr is read when the window is created, so the style has to be set in the constructor. The
  // sunken edge belongs to the non-client area, which is where EvNCPaint draws the focus frame.
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

PhxWind* MakePhxWind2(PhxData* catalog, PhxCategory* album, TWindow* parent) {
  return new PhxWind2(catalog, album, parent);
}

LRESULT PhxWind2::EvClose(WPARAM wp, LPARAM lp) {
  // The viewers go first, while the album and its manager can still be reached through this
  // window; the inherited close handling may end the window.
  if (PhxQViewManager* m = QViewManagerOf(Album())) m->CloseAll();
  // Then the close the album window does.
  TEventInfo info(TResponseTableEntry::Message, WM_CLOSE);
  // Find is called with the PhxWind qualifier so that the search starts in the base class's table.
  // An unqualified call would find this same handler again and recurse without end. If the base
  // has no entry for the message, default processing closes the window.
  if (PhxWind::Find(info)) return Dispatch(info, wp, lp);
  return DefaultProcessing();
}

// GetFocus reports only windows of the calling thread and returns null when none of them has the
// focus, for instance while another program is active. A focused child such as the pane counts as
// well as the window itself.
bool PhxWind2::HoldsFocus() const {
  const HWND focus = ::GetFocus();
  return focus && HWindow && (focus == HWindow || ::IsChild(HWindow, focus));
}

LRESULT PhxWind2::EvNCPaint(WPARAM, LPARAM) {
  // The default painting must come first, because it draws the borders and would cover the frame.
  // Without the focus nothing is added, so a repaint of the non-client area also removes an old
  // frame.
  const LRESULT r = DefaultProcessing();
  if (!HoldsFocus()) return r;
  // A window DC has its origin at the window's upper left corner and reaches over the borders, so
  // the outline needs sizes only, not screen positions.
  ScopedGetWindowDC dc(HWindow);
  RECT w;
  ::GetWindowRect(HWindow, &w);
  // A window 300 by 200 gives corners (1,1), (299,1), (299,199) and (1,199). The lines lie one
  // pixel inside the edge because the pen is two pixels wide and spreads to both sides of them;
  // the fifth point closes the outline.
  const int width = w.right - w.left, height = w.bottom - w.top;
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, FocusFrameColor()));
  // Declared after the pen and the DC, so it is destroyed before them: the old pen is selected
  // back first, then the new one can be deleted, and the DC is released last.
  ScopedSelectObject selected(dc.Get(), pen.Get());
  const POINT outline[] = {{1, 1}, {width - 1, 1}, {width - 1, height - 1}, {1, height - 1}, {1, 1}};
  ::Polyline(dc.Get(), outline, 5);
  return r;
}

void PhxWind2::CmQuickView() {
  PhxCategory* album = Album();
  PhxQViewManager* manager = QViewManagerOf(album);
  // Opening a viewer pumps messages, so this command can arrive again while an earlier one is
  // still in its loop. IsOpening turns such a second call away.
  if (!manager || manager->IsOpening() || !Pane()) return;
  PhxMonitoringLock lock;
  const bool reference = album->Kind() == kReferenceAlbum;
  // Folder and parts albums are checked once as a whole. The photos of a reference album may lie
  // in different places, so each is checked in the loop instead.
  if (!reference && !album->CheckReachable(true)) return;
  if (GetGeneralSettingsA().displayFlags & kCloseViewersFirst) manager->CloseAll();
  // The pane may change while viewers open (their start-up pumps messages).
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*Pane());
  for (PhxItemInfo* e : marked) {
    // An unreachable reference is passed over and the next photo is tried, whereas a failed
    // opening ends the loop and leaves the viewers opened so far in place.
    if (reference && !e->CheckReachable(true)) continue;
    if (!manager->Open(e, album)) break;
  }
}

// A folder or parts album must be reachable; a reference album's photos are checked one by
// one as the show reaches them.
void PhxWind2::CmSlideShow() {
  PhxCategory* album = Album();
  if (!album || !Pane() || Pane()->Count() == 0) return;
  if (album->Kind() != kReferenceAlbum && !album->CheckReachable(true)) return;
  RunSlideShow(*this);
}

void PhxWind2::CmSlideSettings() {
  // The result -1 is the sheet's request to start the show. Going through CmSlideShow applies the
  // checks for an empty or unreachable album here too.
  if (RunSlideSettings(*this, nullptr, kSheetFromAlbum) == -1) CmSlideShow();
}

void PhxWind2::CmSaveMovie() {
  if (!Album() || !Pane() || Pane()->Count() == 0) return;
  SaveMovieCommand(*this);
}

void PhxWind2::CmSavePackage() {
  PhxCategory* album = Album();
  if (!album || !Pane() || Pane()->Count() == 0) return;
  PhxMonitoringLock monitoring;
  PackageRequest request;
  // The save dialog gets the settings sheet as a callback and passes its own window handle, which
  // makes the dialog, not the album window, the sheet's parent.
  auto settings = [this](HWND dialog) { RunSlideSettings(*this, TWindow::GetWindowPtr(dialog), kSheetForPackage); };
  // The dialog fills in the path and the two choices; when it returns false nothing has been
  // written and the request is dropped.
  if (!RunPackageSaveDialog(request.path, request.copyPlayer, request.forCd, settings)) return;
  if (!GetGeneralSettingsA().slidePackage) ShowTermsDialog(GetMainWindowHandle());
  if (album->Kind() != kReferenceAlbum && !album->CheckReachable(true)) return;
  request.programFolder = GetProgramFolder();
  // A null text leaves the last message standing and moves only the bar.
  request.progress = [](const char* text, int64_t done, int64_t total) {
    if (text) Progress::SetMessage(text, 0);
    Progress::Step(int(done), int(total));
  };
  // Cancelling arrives as SqvWriteCancelled and ends the command without a message; other
  // exceptions go to ShowCaughtException. Either way the CD step after a failed write is skipped.
  try {
    {
      // The inner block limits the progress display to the writing of the package, so it is gone
      // before the CD writer starts or an error is shown.
      Progress progress("", 0);
      WriteAlbumPackage(request, *this);
      Sleep(400);
    }
    // A package staged for a CD-R goes to the writer, then its staging folder goes.
    if (request.forCd) {
      const std::string folder = GetFolderOf(request.path.c_str());
      WriteFolderToCD(folder.substr(0, folder.size() - 1));
      DeleteFolderTree(folder.c_str());
    }
  } catch (const SqvWriteCancelled&) {
  } catch (...) {
    ShowCaughtException(GetMainWindowHandle());
  }
}

void PhxWind2::CmHtmlExport() {
  if (!Pane() || Pane()->Count() == 0) return;
  PhxMonitoringLock monitoring;
  RunHtmlExport(*Pane());
}

void PhxWind2::CmConvertFiles() {
  if (!Pane() || Pane()->MarkedCount() == 0) return;
  PhxMonitoringLock monitoring;
  RunDataConversion(*Pane());
}

void PhxWind2::CmConvertForMobile() { ConvertForMobileCommand(Pane()); }

void PhxWind2::CeOneMarked(TCommandEnabler& ce) { ce.Enable(HasSingleSelection(Pane())); }

void PhxWind2::CmBatchRename(WPARAM id) {
  // The rule is the distance from CM_RENAME_TITLE, which itself gives 0. The rename ids must
  // therefore keep the order in which RunBatchRename numbers its rules.
  if (Pane()) RunBatchRename(*Pane(), int(id) - CM_RENAME_TITLE);
}

void PhxWind2::CeBatchRename(TCommandEnabler& ce) { ce.Enable(CanBatchRename(Pane())); }

void PhxWind2::CeHasEntries(TCommandEnabler& ce) { ce.Enable(Pane() && Pane()->Count() > 0); }

void PhxWind2::CmWriteCd() {
  if (Pane()) WriteSelectionToCdCommand(*Pane());
}

void PhxWind2::CeWriteCd(TCommandEnabler& ce) { ce.Enable(Pane() && CanWriteSelectionToCd(*Pane())); }

void PhxWind2::CmExtension(WPARAM id) { RunExtensionFunction(static_cast<UINT>(id), Pane()); }

void PhxWind2::CeExtension(TCommandEnabler& ce) { ce.Enable(IsExtensionFunctionEnabled(ce.GetId(), Pane())); }

void PhxWind2::Turn(uint32_t code) {
  if (!Pane()) return;
  PhxMonitoringLock lock;
  PhxPane* pane = Pane();
  // The marked entries are collected before the first photo is turned, so the list stays fixed
  // while the callback redraws cells one by one.
  TurnPhotos(MarkedEntries(*pane), code, [pane](PhxItemInfo& e) { RedrawCell(pane, e); });
}

void PhxWind2::CmRotate() {
  if (!Pane()) return;
  PhxMonitoringLock lock;
  PhxPane* pane = Pane();
  // Besides the marked entries the dialog receives the pane's current one, which this code does
  // not require to be marked.
  RunRotateDialog(pane, MarkedEntries(*pane), pane->Entry(pane->Current()),
                  [pane](PhxItemInfo& e) { RedrawCell(pane, e); });
}

void PhxWind2::CmRotateRight() { Turn(8); }
void PhxWind2::CmRotateLeft() { Turn(16); }

void PhxWind2::CeMarked(TCommandEnabler& ce) { ce.Enable(Pane() && Pane()->MarkedCount() >= 1); }

void PhxWind2::CeJump(TCommandEnabler& ce) {
  // The jump follows the first marked entry only, so exactly one mark is asked for; with several
  // the target would be arbitrary.
  ce.Enable(Pane() && Album() && Album()->Kind() == kReferenceAlbum && Pane()->MarkedCount() == 1);
}

// The album is returned only when the catalog knows it and it is shown. An album can come back
// with a null found, when it does not list the photo; callers have to check both results.
PhxCategory* PhxWind2::SourceAlbumOf(PhxData* catalog, PhxItemInfo* entry, PhxItemInfo** found) {
  *found = nullptr;
  const std::string path = entry->FullPath();
  PhxCategory* album = nullptr;
  // A part's path is that of its library, which is the parts album's own path, so the part index
  // is needed to tell entries apart. For other photos the album is the file's folder:
  // C:\Pics\Sea\a.jpg is sought in the album of C:\Pics\Sea.
  if (entry->IsPart()) {
    album = catalog->FindAlbumByPath(path.c_str());
    if (album && album->IsShown()) *found = album->FindItem(path.c_str(), entry->GetPartIndex());
  } else {
    album = catalog->FindAlbumByPath(GetFolderOf(path.c_str()).c_str());
    if (album && album->IsShown()) *found = album->FindItemByPath(path.c_str());
  }
  return album && album->IsShown() ? album : nullptr;
}

void PhxWind2::CmJumpToSourcePhoto() {
  if (!Pane() || !Catalog()) return;
  PhxMonitoringLock lock;
  PhxItemInfo* entry = Pane()->FirstMarkedItem();
  if (!entry) return;
  PhxItemInfo* found = nullptr;
  PhxCategory* album = SourceAlbumOf(Catalog(), entry, &found);
  if (!album) {
    ShowMessageRes(kMsgSourceAlbumMissing);
    return;
  }
  PhxData* catalog = Catalog();
  // The order matters: the command opens whichever album is active, so the album is made active
  // first, and the pane is asked for only after the command has had the chance to create it.
  catalog->SetActiveAlbum(album);
  SendMainCommand(CM_OPEN_ACTIVE_ALBUM);
  PhxPane* pane = PhxPane::ForAlbum(album);
  // When the photo is not in the album's list the album is still opened, but the selection and the
  // focus are left as they are.
  if (pane && found) {
    pane->GoToItem(found);
    if (pane->HWindow) ::SetFocus(pane->HWindow);
  }
}
