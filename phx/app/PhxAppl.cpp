#include "albumbase/PhxStrings.h"
#include "phx/app/PhxAppl.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/RDocWind.h"
#include "framework/StatusWindow.h"
#include "phx/app/PhxViewHooks.h"
#include "phx/app/FrameCommands.h"
#include "phx/app/CatalogPreferences.h"
#include "phx/app/PhxFrame.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/dialogs/CdrLibrary.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PhxTree.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/TreeDropHandler.h"
#include "phx/windows/PaneDropHandler.h"
#include "phx/windows/DrawOptionDialog.h"
#include "phx/windows/RemakeIconsDialog.h"
#include "phx/windows/ShowCategoryInfoDialog.h"
#include "phx/windows/TreePaneSettings.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/RegisterAlbum.h"
#include "phx/dialogs/RegistFolderDialog.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/base/PhxIds.h"
#include "phx/app/PhxLock.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/app/PhxSetup.h"
#include "phx/app/PhxStartup.h"
#include "phx/core/base/HelpContext.h"
#include "phx/frameworkhost/AlbumFrameworkHost.h"
#include "phx/windows/ContextHelp.h"
#include "phx/core/base/PhxAboutBox.h"
#include "phx/controls/Progress.h"
#include "phx/controls/BarCustomize.h"
#include "phx/controls/MainBars.h"
#include "phx/controls/PhxInfoBar.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "phx/app/AlbumErrorLog.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/controls/PhxDesign.h"
#include "phx/dialogs/OnePointGuide.h"
#include "phx/dialogs/PhotoImport.h"
#include "phx/dialogs/PhxPrefsSheet.h"
#include "phx/dialogs/ScannerAcquisition.h"
#include "phx/dialogs/SelectDesign.h"
#include "phx/dialogs/RegisterFolders.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/base/PhxLogo.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/search/KeywordDialogs.h"
#include "phx/search/SimilarSearch.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/core/base/ProgramCursors.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/output/CdrStaging.h"
#include "phx/output/ExtensionTools.h"
#include "phx/output/MoveAlbum.h"
#include "phx/output/OpenAssociated.h"
#include "phx/panels/PhxQView.h"
#include "phx/panels/PhxWind2.h"
#include "phx/panels/ExhibitView.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/ExifInfo.h"
#include "albumconverters/QrpConverter.h"
#include "albumconverters/XTDList.h"
#include "phx/app/SearchHost.h"
#include "slidefiles/SlideSettings.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/output/SendFiles.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxPane.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/panels/ViewerCommands.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/printing/PrnDevice.h"
#include "phx/printing/HdiPrintout.h"
#include "phx/printing/PrnAlbumPrintout.h"
#include "phx/printing/PrnImagePrintout.h"
#include "phx/printing/PrnLabelPrintout.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "phx/printing/PrnTablePrintout.h"
#include "slideengine/EffectGroups.h"
#include "slideengine/SlideShowMessages.h"
#include "platform/classlib/TWindow.h"
#include "platform/Scoped.h"

namespace {

PhxAppl* gAppl = nullptr;
// The programs parts are pasted into, read once for the application's life.
std::unique_ptr<PhxPasteLib> gPasteLib;
PhxAppLink gLink;

constexpr size_t kAlbumNameLimit = 255;

HWND LinkMainWindow() {
  if (!gAppl || !gAppl->GetMainWindow()) return nullptr;
  return gAppl->GetMainWindow()->HWindow;
}

// The album tree's current target: the selected node of the tree that holds the focus,
// else of the tree whose selection was taken last; else the active album; else the root
// group, which the flag then tells.
uint32_t LinkCurrentNodeId(bool* isRoot) {
  if (isRoot) *isRoot = false;
  PhxFrame* frame = gAppl ? gAppl->Frame() : nullptr;
  if (auto* pane = frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr) {
    PhxTree* focused = pane->FocusedTree();
    for (PhxTree* tree : {focused, pane->FolderTree(), pane->AlbumTree()}) {
      if (!tree || !tree->HWindow || (tree != focused && tree->CurrentItemId() == -1)) continue;
      const int32_t id = tree->NodeId(tree->Selected());
      if (id >= 0) return static_cast<uint32_t>(id);
    }
  }
  PhxData* catalog = gAppl ? gAppl->Catalog() : nullptr;
  if (PhxCategory* album = catalog ? catalog->ActiveAlbum() : nullptr) return static_cast<uint32_t>(album->Id());
  if (isRoot) *isRoot = true;
  return kRootFolderGroupId;
}

// The client layout's current album pane, which the built-in viewers follow.
HWND LinkCurrentAlbumPane() {
  PhxFrame* frame = gAppl ? gAppl->Frame() : nullptr;
  auto* space = frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
  PhxWind* window = space ? space->Current() : nullptr;
  return window && window->Pane() ? window->Pane()->HWindow : nullptr;
}

// The status bar paints itself only while a design is in use, with its picture or colour.
// The information bar's photos: the one of the viewer that holds the focus, and the
// focused photo of the album pane.
bool ViewerInfoPhoto(InfoBarPhoto& photo) {
  PhxItemInfo* item = BuiltInViewerCurrentItem();
  if (!item) return false;
  photo = InfoBarPhotoOf(*item);
  return true;
}

bool FocusedInfoPhoto(InfoBarPhoto& photo) {
  TApplication* app = TApplication::Current();
  auto* frame = app ? dynamic_cast<PhxFrame*>(app->GetMainWindow()) : nullptr;
  PhxItemInfo* item = frame ? frame->FocusedItem() : nullptr;
  if (!item) return false;
  photo = InfoBarPhotoOf(*item);
  return true;
}

bool StatusDesignFromCurrent(StatusDesign& design) {
  const PhxDesign* current = GetCurrentDesign();
  if (!current || !current->IsActive()) return false;
  design.background = current->BarPicture();
  design.colour = current->Info().barColour;
  design.text = current->Info().textColour;
  return true;
}

bool LinkIsSetupRun() { return gAppl && gAppl->IsSetupRun(); }

void LinkRestartMonitorTimer() {
  if (gAppl && gAppl->Frame()) gAppl->Frame()->RestartMonitorTimer();
}


// The show command of the process's start-up information, maximised when the preferences
// say the window was and the command is one of the plain ones.
int InitialShowCommand() {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  GetStartupInfoA(&si);
  int cmd = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
  if ((cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWDEFAULT) &&
      GetGeneralSettingsA().maximized)
    cmd = SW_SHOWMAXIMIZED;
  return cmd;
}

// Starts a program of the suite from its own folder, or brings its running window up.
void StartOrActivate(HWND running, bool found, const std::string& program) {
  if (running) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    return;
  }
  if (!found) return;
  const std::string folder = GetFolderOf(program.c_str());
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    ScopedHandle thread(pi.hThread), process(pi.hProcess);
  }
}

// The type names of files (the details view, the information dialog, the CSV list, the
// table print): a parts library's own, else the description of the format plug-in that
// reads the file.
bool PartsTypeName(const char* path, std::string& name) {
  if (!IsPartsFileName(path)) return false;
  name = PartsFileTypeName(path);
  return true;
}

bool FormatTypeName(const char* path, std::string& name) {
  const XTDList* formats = GetFormatList();
  if (!formats || formats->IndexOfFile(path) < 0) return false;
  name = formats->FormatTextOfFile(path);
  return true;
}

}  // namespace

// The built-in viewers' main-window commands are searched after the application's own.
DEFINE_RESPONSE_TABLE_(PhxAppl, RDocAppl::Find(info) || BuiltInViewerCommands::Find(info) ||
                                    PhxExhibit::ExhibitCommands::Find(info) || FrameCommands::Find(info))
  EV_REGISTERED(kPhxRemoteMessage, OnRemoteOpen),
  EV_COMMAND(CM_OPEN_ARGUMENTS, CmOpenArguments),
  EV_COMMAND(CM_SETUP_RUN, CmSetupRun),
  EV_COMMAND(CM_TOOLBAR, CmToolBar),
  EV_COMMAND(CM_COMMANDBAR, CmCommandBar),
  EV_COMMAND(CM_CUSTOMISE_BARS, CmCustomiseToolBar),
  EV_COMMAND(CM_CUSTOMISE_BARS2, CmCustomiseCommandBar),
  EV_COMMAND(CM_INFOBAR, CmInfoBar),
  EV_COMMAND_AND_ID(CM_TREE_LEFT, CmTreePosition),
  EV_COMMAND_AND_ID(CM_TREE_RIGHT, CmTreePosition),
  EV_COMMAND_AND_ID(CM_TREE_TOP, CmTreePosition),
  EV_COMMAND_AND_ID(CM_TREE_BOTTOM, CmTreePosition),
  EV_COMMAND(CM_CLOSE_ALBUM_WINDOWS, CmCloseAlbumWindows),
  EV_COMMAND(CM_OPEN_ACTIVE_ALBUM, OpenActiveAlbumWindow),
  EV_COMMAND_AND_ID(CM_SIDE_BY_SIDE, CmPairWindows),
  EV_COMMAND_AND_ID(CM_STACKED, CmPairWindows),
  EV_COMMAND_AND_ID(CM_MAXIMISE_FIRST, CmHoldWindow),
  EV_COMMAND_AND_ID(CM_MAXIMISE_SECOND, CmHoldWindow),
  EV_COMMAND(CM_SLIM_SPLIT, CmSlimSplit),
  EV_COMMAND(CM_NOTHING_1, CmNothing),
  EV_COMMAND(CM_NOTHING_2, CmNothing),
  EV_COMMAND(CM_NOTHING_4, CmNothing),
  EV_COMMAND(CM_START_RETOUCH, CmStartRetouch),
  EV_COMMAND(CM_START_ASSOCIATION, CmStartAssociation),
  EV_COMMAND(CM_ABOUT, CmAbout),
  EV_COMMAND_AND_ID(CM_HELP_WEB_PAGE, CmWebPage),
  EV_COMMAND_AND_ID(CM_HELP_WEB_SUPPORT, CmWebPage),
  EV_COMMAND(CM_FIND, CmFind),
  EV_COMMAND(CM_EDIT_KEYWORDS, CmEditKeywords),
  EV_COMMAND(CM_INPUT_KEYWORDS, CmInputKeywords),
  EV_COMMAND_ENABLE(CM_EDIT_KEYWORDS, CeMarkedPhotos),
  EV_COMMAND_ENABLE(CM_INPUT_KEYWORDS, CeMarkedPhotos),
  EV_COMMAND(CM_SIMILAR_SEARCH, CmSimilarSearch),
  EV_COMMAND(CM_REGISTER_MANY, CmRegisterMany),
  EV_COMMAND(CM_REGISTER_FOLDER, CmRegisterFolder),
  EV_COMMAND(CM_ALBUM_DRAWING, CmAlbumDrawing),
  EV_COMMAND(CM_PHOTO_PRINT, CmPhotoPrint),
  EV_COMMAND(CM_IMAGE_PRINT, CmImagePrint),
  EV_COMMAND(CM_PRINT_SERVICE, CmPrintService),
  EV_COMMAND(CM_TABLE_PRINT, CmTablePrint),
  EV_COMMAND(CM_LABEL_PRINT, CmLabelPrint),
  EV_COMMAND(CM_ALBUM_PRINT, CmAlbumPrint),
  EV_COMMAND(CM_REBUILD_THUMBNAILS, CmRebuildThumbnails),
  EV_COMMAND(CM_OPTIONS, CmOptions),
  EV_COMMAND(CM_DESIGN, CmDesign),
  EV_COMMAND(CM_HELP_ONEPOINT, CmOnePointGuide),
  EV_COMMAND(CM_IMPORT_CARD, CmImportFromCard),
  EV_COMMAND(CM_DEFAULT_IMPORT, CmImportFromCard),
  EV_COMMAND(CM_IMPORT_TWAIN, CmImportFromTwain),
  EV_COMMAND(CM_CHOOSE_SOURCE, CmChooseSource),
  EV_COMMAND(CM_SCAN, CmScan),
  EV_COMMAND(CM_HELP_CONTENTS, CmHelpContents),
  EV_COMMAND(CM_HELP_INDEX, CmHelpIndex),
  EV_COMMAND(CM_HELP_KEYWORD, CmHelpKeyword),
END_RESPONSE_TABLE;

void RebuildFrameBars();

// The auto-browse view jumps to its photo through the album tree.
static void ExhibitSelectAlbum(PhxCategory* album) {
  if (!album) return;
  if (PhxData* catalog = GetCatalog()) catalog->SetActiveAlbum(album);
  PhxFrame* frame = gAppl ? gAppl->Frame() : nullptr;
  if (auto* tree = frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr) tree->SelectAlbum(album);
}

PhxAppl::PhxAppl() : RDocAppl(kPhxTitle, IDM_PHX_SHORT), drawing_(0) {
  gAppl = this;
  gLink.title = kPhxTitle;
  gLink.mainWindow = LinkMainWindow;
  gLink.restartMonitorTimer = LinkRestartMonitorTimer;
  gLink.isSetupRun = LinkIsSetupRun;
  gLink.currentAlbumPane = LinkCurrentAlbumPane;
  gLink.currentNodeId = LinkCurrentNodeId;
  gLink.setStatusText = SetStatusText;
  gLink.clearStatusText = ClearStatusText;
  SetAppLink(&gLink);
  // The program's boxes and failure texts.
  InstallAlbumMessages();
  // The searches find and show their results through the program's windows, also when the
  // built-in viewer starts them.
  UseProgramSearchView();
  PhxExhibit::SetExhibitHost({GetCatalog, ExhibitSelectAlbum});
  SetMonitoringDueQuery([] { return gAppl && gAppl->Frame() && gAppl->Frame()->MonitoringDue(); });
  // Albums keep their quick viewers; album windows are opened with the viewer commands.
  SetAlbumViewersMaker(MakeQViewManager);
  SetAlbumWindowMaker(MakePhxWind2);
  // Movie entries open with the program associated with their type.
  SetMovieOpener(&OpenWithAssociatedProgram);
  gPasteLib = std::make_unique<PhxPasteLib>();
  SendFolder::Start();
  // The active album window's album is the catalog's active album.
  SetDialogGuardAlbumQuery([]() -> PhxCategory* {
    return gAppl && gAppl->Catalog() ? gAppl->Catalog()->ActiveAlbum() : nullptr;
  });
  DetectPaletteScreen();
  RegisterSlideMessages();
  effect::RegisterEffectChooser();
  LoadProgramCursors();
  // Every module's start values, then the preferences over them.
  ResetPreferenceDefaults();
  GetDefaultSlideSettings().showController = 1;
  const bool setup = HasSwitch("setup");
  const bool mi = setup && HasSwitch("mi");
  try {
    displayCache_ = new CacheDrawPicture::CacheList;
    SetDisplayCache(displayCache_);
    SetDisplayLoadProgress([](const char* text) { return std::make_shared<Progress>(text, 0); });
    XTDListSetup formats;
    formats.setupRun = setup && !mi;
    formats.programFolder = GetProgramFolder();
    formats.moduleFolder = GetProgramFolder();
    formats.builtIn = PhxQrpInfo();  // the retouch image file, first of the list
    formats_ = new XTDList(formats);
    SetFileTypeNamers(PartsTypeName, FormatTypeName);
    SetExtensionToolFormats(formats_);
    SetDialogFormats(formats_);
    InstallLocateChooser();
    InstallProgramViewHooks();
    ReadPreferences(GetPreferencesPath().c_str());
    GiveCatalogPreferences();
    SetExifHiddenItems(uint32_t(GetGeneralSettingsA().exifHidden));
    DecodeViewerSettings(GetPreferenceBlocks().viewer, GetViewerSettingsBlock());
    // The screen design the bars and panes paint with, then the frame's bars.
    design_ = new PhxDesign;
    SetCurrentDesign(design_);
    design_->Start();
    SetStatusDesignProvider(StatusDesignFromCurrent);
    // The album program's answers to the framework, its dialogs' help from the help tables.
    AlbumFrameworkHost::Instance().SetHelpFunction(ShowContextHelp);
    SetFrameworkHost(&AlbumFrameworkHost::Instance());
    GetDecorationMakers().toolBar = MakeMainToolBar;
    GetDecorationMakers().commandBar = MakeMainCommandBar;
    GetDecorationMakers().infoBar = MakeInfoBar;
    GetDecorationMakers().viewer = MakeBuiltInView;
    SetViewerLayoutHost(ViewerLayoutHost{
        []() -> TWindow* { return gAppl && gAppl->Frame() ? gAppl->Frame()->TreePane() : nullptr; },
        [] { return static_cast<int>(GetGeneralSettingsA().treePosition); }});
    RegisterGrayFrameClass(::GetModuleHandleA(nullptr));  // dialog templates name it
    InfoBarSource infoSource;
    infoSource.viewerPhoto = ViewerInfoPhoto;
    infoSource.focusedPhoto = FocusedInfoPhoto;
    infoSource.layoutKind = [] { return (int)GetGeneralSettingsA().infoLineKind; };
    SetInfoBarSource(infoSource);
    SetBarRebuildHandler(RebuildFrameBars);
    CatalogFolders folders = CatalogFolders::ForProgram();
    folders.setupRun = setup;
    folders.keepFileAtExit = mi;
    ConnectGroupTreeIndex();
    catalog_ = new PhxData(folders, formats_, this);
    // The writer key read with the preferences is checked against the installed tools.
    ChooseDefaultCdWriter();
  } catch (...) {
    ForgetProgramSearchView();
    SetFrameworkHost(nullptr);
    ConnectGroupTreeMirror(nullptr);
    DeleteParts();
    EndDisplayCache();
    FreeProgramCursors();
    SetMonitoringDueQuery(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    gPasteLib.reset();
    SetExtensionToolFormats(nullptr);
    gAppl = nullptr;
    throw;
  }
}

PhxAppl::~PhxAppl() {
  // The main window goes first, while the catalog and the display cache still exist: its
  // viewers give their pictures back to the cache, which otherwise ends holding them and
  // reports a leak in a box that keeps the program from ending.
  if (TWindow* main = GetMainWindow()) {
    SetMainWindow(nullptr);
    delete main;
  }
  ForgetProgramSearchView();
  printer_.reset();
  SetDialogGuardAlbumQuery(nullptr);
  SetFrameworkHost(nullptr);
  SetMonitoringDueQuery(nullptr);
  SetStatusDesignProvider(nullptr);
  SetBarRebuildHandler(nullptr);
  SetInfoBarSource(InfoBarSource());
  SetViewerLayoutHost(ViewerLayoutHost());
  FreeProgramCursors();
  EncodeViewerSettings(GetViewerSettingsBlock(), GetPreferenceBlocks().viewer);
  TakeCatalogPreferences(catalog_);
  WritePreferences(GetPreferencesPath().c_str());
  // Old work files of the extension tools that asked for it (inside "TMP" only).
  RemoveOldExtensionWorkFiles();
  SetExtensionToolFormats(nullptr);
  DeleteParts();
  EndDisplayCache();
  ConnectGroupTreeMirror(nullptr);
  InstallMessageTable(nullptr);
  SetAppLink(nullptr);
  gPasteLib.reset();
  // Sent files of earlier runs that are over an hour old go; this run's stay for the
  // programs that may still read them.
  SendFolder::End();
  gAppl = nullptr;
}

void PhxAppl::DeleteParts() {
  delete catalog_;
  catalog_ = nullptr;
  delete design_;  // no longer the current design
  design_ = nullptr;
  SetDialogFormats(nullptr);
  delete formats_;
  formats_ = nullptr;
}

// Viewers have released their pictures by now; the cache reports any that were not.
void PhxAppl::EndDisplayCache() {
  SetDisplayCache(nullptr);
  SetDisplayLoadProgress(nullptr);
  delete displayCache_;
  displayCache_ = nullptr;
}

PhxFrame* PhxAppl::Frame() const { return dynamic_cast<PhxFrame*>(GetMainWindow()); }

bool PhxAppl::ProcessAppMsg(MSG& msg) {
  if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && msg.message != WM_PAINT)
    catalogCheckDue_ = true;
  if (PhxSwallowInputMessage(msg)) return true;
  return RDocAppl::ProcessAppMsg(msg);
}

namespace {

// The album tree pane, as wide (beside the album windows) or as high (above or below them)
// as the settings keep it.
TWindow* MakeTreePane(TWindow* frame, PhxData* catalog) {
  GeneralSettingsA& a = GetGeneralSettingsA();
  // The pane keeps its share of the stored block in place: the split at 118 up to the list
  // icon sizes at 150.
  static_assert(offsetof(GeneralSettingsA, paneSettings2) + sizeof a.paneSettings2 -
                    offsetof(GeneralSettingsA, paneSettings) == sizeof(TreePaneSettings),
                "the tree pane's settings fill 118..153");
  SetTreePaneSettings(reinterpret_cast<TreePaneSettings*>(&a.paneSettings[0]),
                      TreePaneGeometry{&a.treePosition, &a.treeWidth, &a.treeHeight});
  SetTreeDragDropMaker(&MakeTreeDropHandler);
  SetPaneDragDropMaker(&MakePaneDropHandler);
  // Folders and parts files dropped on an album window become albums of their own.
  SetDroppedPathRegistrar([](const char* path) { return gAppl && gAppl->RegisterPath(path); });
  TWindow* pane = MakeAlbumTreePane(frame, catalog);
  if (auto* tree = dynamic_cast<PhxTreeWin*>(pane)) {
    tree->showCategoryInfo = &ShowAlbumInfo;
    tree->writeToCd = &WriteTreeNodeToCdCommand;
    tree->moveLocation = [tree](PhxGroup* group, PhxCategory* album) {
      if (album) CategoryOutputCommand(album, tree);
      else GroupOutputCommand(group, tree);
    };
  }
  if (a.treeWidth > 0) pane->Attr.W = a.treeWidth;
  if (a.treeHeight > 0) pane->Attr.H = a.treeHeight;
  return pane;
}

}  // namespace

void PhxAppl::InitMainWindow() {
  // The album layout that holds the album windows, and the tree pane that opens them.
  TWindow* client = new PhxSpace(catalog_);
  GetDecorationMakers().treePane = MakeTreePane;
  PhxFrame* frame = nullptr;
  try {
    frame = new PhxFrame(kPhxTitle, GetViewMode(), client, catalog_);
  } catch (...) {
    delete client;
    throw;
  }
  frame->SetIcon(this, IDI_PHX);
  frame->SetIconSm(this, IDI_PHX);
  frame->Attr.AccelTable = IDA_PHX;
  SetMainWindow(frame);
}

void PhxAppl::InitInstance() {
  nCmdShow = SW_HIDE;
  // The split bar's copy and move buttons run the photo transfers.
  static const PaneTransfers kTransfers{&CanCopyPhotos, &CanMovePhotos, &CopyPhotosToPane, &MovePhotosToPane};
  SetPaneTransfers(&kTransfers);
  RDocAppl::InitInstance();
  HWND main = GetMainWindow() ? GetMainWindow()->HWindow : nullptr;
  if (IsSetupRun()) {
    if (main) PostMessageA(main, WM_COMMAND, CM_SETUP_RUN, 0);
  } else {
    PhxLogo logo(!HasSwitch("nologo"));
    if (main) {
      SetWindowTextA(main, kPhxTitle);
      // The album that was active at the end of the last run is shown again.
      OpenActiveAlbumWindow();
      ShowWindow(main, InitialShowCommand());
      UpdateWindow(main);
      if (PhxFrame* frame = Frame()) frame->RestartMonitorTimer();
      PostMessageA(main, WM_COMMAND, CM_OPEN_ARGUMENTS, 0);
    }
  }
  if (PhxLock* lock = PhxLock::Current()) lock->ReleaseFlag();
}

bool PhxAppl::IdleAction(long idleCount) {
  bool more = RDocAppl::IdleAction(idleCount);
  // Folder monitoring: once the frame's one-shot timer has fired, the active album's folders
  // are looked at under the outermost monitoring lock, whose end starts the timer again.
  PhxFrame* frame = Frame();
  // The photo panes follow the focus and the album shown.
  if (frame) frame->RefreshItemPanes(false);
  // Each ended command's change of the catalog reaches its file at once: an end of the
  // program by force then loses nothing older than the command under way.
  // (Pointer moves and paints change nothing: the catalog is not even looked at after them.)
  if (idleCount == 0 && catalogCheckDue_ && catalog_) {
    catalogCheckDue_ = false;
    catalog_->SaveCatalogIfChanged();
  }
  if (frame && frame->MonitoringDue() && catalog_ && catalog_->ActiveAlbum() && !(StatusWindow::Main() && StatusWindow::Main()->InProgress())) {
    PhxMonitoringLock lock;
    (void)lock.IsOutermost();
  }
  return more;
}

// ---- paths -----------------------------------------------------------------------------

namespace {

bool IsIndexFileName(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot && sjis::EqualsNoCase(dot, ".QAN");
}

}  // namespace

PhxCategory* PhxAppl::FindReachableAlbum(const char* path) {
  if (!catalog_) return nullptr;
  PhxCategory* album = catalog_->FindAlbumByPath(path);
  if (!album || !album->IsShown()) return nullptr;
  PhxGroup* group = album->GetGroup();
  if (group && !group->IsEnabledChain()) return nullptr;
  return album;
}

void PhxAppl::OpenPath(const char* path) {
  if (!catalog_ || !path || !*path) return;
  std::string target = path;
  if (!FolderExists(path) && !IsPartsFileName(path)) {
    if (!FileExists(path) || !IsIndexFileName(path)) return;
    PhxCategory* album = catalog_->FindAlbumByIndexFile(path);
    if (album && album->IsShown()) {
      ShowRegisteredAlbum(album);
      return;
    }
    target = GetFolderOf(path);
    RemoveBackslash(&target[0]);
    target = target.c_str();
  }
  // A folder registered already comes up as a new one does: selected in its tree, its
  // window in front.
  if (PhxCategory* album = FindReachableAlbum(target.c_str())) {
    ShowRegisteredAlbum(album);
    return;
  }
  catalog_->SetLastCommand(nullptr);
  RegisterPath(target.c_str());
}

bool PhxAppl::RegisterPath(const char* path) {
  if (!catalog_ || !path) return false;
  const bool folder = FolderExists(path);
  if (!folder && !(FileExists(path) && IsPartsFileName(path))) return false;
  // The pictures or parts that could not be registered are listed together once the album
  // is made.
  PhxErrorLog log(true, false);
  AlbumErrorLog errors(log);
  const RegistrationView view = MakeRegistrationView();
  // A path that fits an album name is the album's name, so the album is named after its
  // folder; a longer one is cut with an ellipsis and kept as the name.
  if (folder)
    RegisterPhotoFolder(*catalog_, TruncateWithEllipsis(path, kAlbumNameLimit).c_str(), path, false, errors, view);
  else
    RegisterPartsFile(*catalog_, path, errors, view);
  return true;
}

RegistrationView PhxAppl::MakeRegistrationView() {
  RegistrationView view;
  view.showNew = [this](PhxCategory* album, bool quiet) {
    catalog_->SetActiveAlbum(album);
    ShowRegisteredAlbum(album);
    // A registration the user asked for lets the user name the new album at once.
    if (!quiet && Frame())
      if (auto* tree = dynamic_cast<PhxTreeWin*>(Frame()->TreePane())) tree->EditAlbumName(album);
  };
  view.selectExisting = [this](PhxCategory* album) { ShowRegisteredAlbum(album); };
  return view;
}

LRESULT PhxAppl::OnRemoteOpen(WPARAM wp, LPARAM) {
  catalogCheckDue_ = true;  // sent, not queued: a registration it makes is looked at too
  PhxFrame* frame = Frame();
  if (!frame || !frame->HWindow || !IsWindowEnabled(frame->HWindow)) return 0;
  if (wp == 0) {
    if (PhxLock* lock = PhxLock::Current()) OpenPath(lock->HandedOverPath().c_str());
  }
  return 1;
}

// Each dropped item in order: a shortcut stands for its target; a target the shell names
// without a path (a namespace item) cannot be an album, and the items after it are left.
void PhxAppl::EvDropFiles(HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  if (count > 0) {
    HWND main = GetMainWindow() ? GetMainWindow()->HWindow : nullptr;
    if (main && IsIconic(main)) ShowWindow(main, SW_RESTORE);
    if (main) SetForegroundWindow(main);
    PhxMonitoringLock lock;
    PhxErrorLog errors;  // the items refused, listed once the drop is done
    for (UINT i = 0; i < count; ++i) {
      char dropped[MAX_PATH] = {};
      DragQueryFileA(drop, i, dropped, sizeof dropped);
      std::string path;
      if (ResolveDroppedItem(dropped, path) == DroppedItem::kNoPath) {
        errors.Add(path.c_str(), kMsgFolderNotAllowed);
        break;
      }
      if (!RegisterPath(path.c_str())) errors.Add(path.c_str(), kMsgNotFolderOrParts);
    }
  }
  DragFinish(drop);
}

// ---- commands ----------------------------------------------------------------------------

void PhxAppl::CmOpenArguments() {
  std::string start;
  GetStartDirectory(start);
  for (int i = 1; i < argc_; ++i) {
    if (!argv_[i] || IsSwitch(argv_[i])) continue;
    std::string full;
    if (GetShellPath(argv_[i], start.c_str(), full)) OpenPath(full.c_str());
  }
  if (!(GetGeneralSettingsA().displayFlags & kNoStartupGuide)) CmOnePointGuide();
}

void PhxAppl::CmOnePointGuide() {
  PhxMonitoringLock monitoring;
  RunOnePointGuide(catalog_ ? catalog_->ScreenPalette() : nullptr);
}

void PhxAppl::CmSetupRun() {
  if (!HasSwitch("setup")) return;
  const char* file = nullptr;
  for (int i = 1; i + 1 < argc_; ++i)
    if (IsSwitch(argv_[i]) && std::strcmp(argv_[i] + 1, "setup") == 0) file = argv_[i + 1];
  try {
    if (catalog_) RegisterSetupEntries(*catalog_, file, HasSwitch("mi"));
  } catch (...) {
    ShowCaughtException();
  }
  PostQuitMessage(0);
}

void PhxAppl::ToggleDisplayFlag(int32_t flag) {
  GetGeneralSettingsA().displayFlags ^= flag;
  if (PhxFrame* frame = Frame()) frame->RebuildDecorations();
}

// The bars can be switched once their modules make them.
void PhxAppl::CmToolBar() { ToggleDisplayFlag(kShowToolBar); }
// The sheet opens on the tool-bar page (10452) or the command-bar page (10453).
void PhxAppl::CmCustomiseToolBar() { ShowCustomizeSheet(1); }
void PhxAppl::CmCustomiseCommandBar() { ShowCustomizeSheet(0); }

void RebuildFrameBars() {
  if (PhxAppl* app = GetAppl())
    if (PhxFrame* frame = app->Frame()) frame->RebuildBars();
}

void PhxAppl::CmCommandBar() { ToggleDisplayFlag(kHideCommandBar); }
void PhxAppl::CmInfoBar() { ToggleDisplayFlag(kShowInfoBar); }

void PhxAppl::CmTreePosition(WPARAM id) {
  const int position = (int)id - CM_TREE_LEFT;
  if (position == GetGeneralSettingsA().treePosition) return;
  if (PhxFrame* frame = Frame()) frame->SetTreePosition(position, true);
}

// The catalog's active album comes up in its window, which opens when it has none. The tree's
// choice of an album, a registration, the viewer's jump to a photo's album and auto-browse
// make an album active and then send this command. The layout stays hidden while the
// window is found or made, so that it shows once, complete.
void PhxAppl::OpenActiveAlbumWindow() {
  PhxSpace* space = Space();
  if (!space || !space->HWindow) return;
  PhxCategory* album = catalog_ ? catalog_->ActiveAlbum() : nullptr;
  if (!album) {
    space->HideWind(space->Current());
    return;
  }
  const HWND focus = ::GetFocus();
  auto* tree = Frame() ? dynamic_cast<PhxTreeWin*>(Frame()->TreePane()) : nullptr;
  const bool treeHadFocus = tree && tree->HWindow && focus && (focus == tree->HWindow || ::IsChild(tree->HWindow, focus));
  space->ShowWindow(SW_HIDE);
  PhxWind* window = nullptr;
  try {
    window = space->ShowAlbum(album);
  } catch (...) {
    ShowCaughtException();
  }
  if (window && window->HWindow) {
    window->SetFocus();
    if (catalog_->CountWindows() == 1) catalog_->RealizePalette(false);
  }
  space->ShowWindow(SW_SHOW);
  if (window && treeHadFocus) tree->SelectAlbumInTree(album);
}

// Closes the window; the focus then goes where a user expects it: back to the tree when it
// was there, and to the tree when no album window is left.
void PhxAppl::DocumentWindowClosing(RDocWind* window, int code) {
  const HWND focus = ::GetFocus();
  RDocAppl::DocumentWindowClosing(window, code);
  PhxFrame* frame = Frame();
  auto* tree = frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr;
  if (!tree || !tree->HWindow) return;
  const bool treeHadFocus = focus && (focus == tree->HWindow || ::IsChild(tree->HWindow, focus));
  if (catalog_ && catalog_->CountWindows() > 0) {
    if (treeHadFocus) tree->SetFocus();
    return;
  }
  tree->ClearCurrentAlbum();
  tree->SetFocus();
  frame->RebuildDecorations();
}

// Opens one of the program's web pages in the browser.
void PhxAppl::CmWebPage(WPARAM id) {
  const std::string address = LoadMessageText(id == CM_HELP_WEB_SUPPORT ? IDS_WEB_SUPPORT_ADDRESS : IDS_WEB_PAGE_ADDRESS);
  if (!address.empty()) ShellExecuteA(GetMainWindowHandle(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void PhxAppl::CmCloseAlbumWindows() {
  if (!catalog_) return;
  for (int i = catalog_->CountWindows() - 1; i >= 0; --i)
    if (RDocWind* window = catalog_->WindowAt(i)) window->CloseWindow();
}

// ---- the similar-picture search of the current album window ------------------------------

void PhxAppl::CmSimilarSearch() {
  if (PhxSpace* space = Space())
    if (PhxWind* window = space->Current()) RunSimilarSearchCommand(*window);
}

// ---- the client layout's pair of album windows --------------------------------------------

PhxSpace* PhxAppl::Space() const {
  PhxFrame* frame = Frame();
  return frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
}

void PhxAppl::CmPairWindows(WPARAM id) {
  if (PhxSpace* space = Space()) space->ShowPair(id == CM_SIDE_BY_SIDE);
}

// Holds the first or second window (it is never replaced by a new one), or lets it go.
void PhxAppl::CmHoldWindow(WPARAM id) {
  PhxSpace* space = Space();
  if (!space || space->CountWinds() < 2) return;
  PhxWind* w = id == CM_MAXIMISE_FIRST ? space->FirstWind() : space->SecondWind();
  if (!space->Release(w)) space->Hold(w);
}

void PhxAppl::CmSlimSplit() {
  PhxSpace* space = Space();
  if (space && !space->IsSlimBarInUse()) space->ToggleSlimBar();
}

void PhxAppl::CmStartRetouch() {
  std::string program;
  const bool found = GetRetouchProgramPath(program);
  StartOrActivate(FindRetouchWindow(), found, program);
}

void PhxAppl::CmStartAssociation() {
  std::string program;
  const bool found = GetRetouchExtPath(program);
  StartOrActivate(FindRetouchExtWindow(), found, program);
}

void PhxAppl::CmFind() {
  if (catalog_) RunFindCommand(*catalog_);
}

// ---- keywords of the current album window's photos ----------------------------------------

void PhxAppl::CmInputKeywords() {
  PhxSpace* space = Space();
  PhxWind* window = space ? space->Current() : nullptr;
  if (!window || !window->Pane()) return;
  PhxMonitoringLock lock;
  AddKeywordsToSelection(window->Pane());
}

// Where the album window does not answer (the focus lies in the tree), as it would.
void PhxAppl::CeMarkedPhotos(TCommandEnabler& ce) {
  PhxSpace* space = Space();
  PhxWind* window = space ? space->Current() : nullptr;
  PhxPane* pane = window ? window->Pane() : nullptr;
  ce.Enable(pane && pane->Count() > 0 && pane->MarkedCount() > 0);
}

// The photo at the pane's focus, with the album's other marked photos; sets written while
// the dialog ran already marked the album changed.
void PhxAppl::CmEditKeywords() {
  PhxSpace* space = Space();
  PhxWind* window = space ? space->Current() : nullptr;
  PhxPane* pane = window ? window->Pane() : nullptr;
  PhxItemInfo* entry = pane ? pane->Entry(pane->FocusIndex()) : nullptr;
  if (!entry || !pane->Album()) return;
  EditKeywordsOfSelection(entry, pane->Album());  // marks the album changed and writes it
}

void PhxAppl::CmAbout() { ShowAboutBox(); }

RegistrationHost PhxAppl::MakeRegistrationHost() {
  RegistrationHost host;
  host.formats = formats_;
  host.isShownAlbum = [this](const char* path) {
    PhxCategory* album = catalog_ ? catalog_->FindAlbumByPath(path) : nullptr;
    return album && album->IsShown();
  };
  host.registerPath = [this](const char* path) {
    if (RegisterPath(path)) ShowRegisteredAlbum(catalog_ ? catalog_->FindAlbumByPath(path) : nullptr);
  };
  return host;
}

// A newly registered album takes its place in the tree, whose selection opens its window.
void PhxAppl::ShowRegisteredAlbum(PhxCategory* album) {
  PhxFrame* frame = Frame();
  if (album && catalog_ && !frame) catalog_->SetActiveAlbum(album);
  if (!album || !frame) return;
  if (auto* tree = dynamic_cast<PhxTreeWin*>(frame->TreePane())) {
    tree->Fill();
    tree->RevealAlbum(album, true);
  }
  // The new album is the active one, so its selection in the tree may have opened nothing:
  // its window opens here.
  if (catalog_) catalog_->SetActiveAlbum(album);
  OpenActiveAlbumWindow();
}

void PhxAppl::CmRegisterMany() { RunRegisterFolders(MakeRegistrationHost()); }

// The folder is picked in the shell's folder tree (the folder browser where the shell is the
// old one) and registered under its own name; the folder that holds it is where the next
// pick starts. The subfolders and parts files asked for go through the registration of many
// folders, preset to this folder.
namespace {

// The pane of the client layout's current album window, none without one.
PhxPane* CurrentAlbumPane(PhxFrame* frame) {
  auto* space = frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
  PhxWind* window = space ? space->Current() : nullptr;
  return window ? window->Pane() : nullptr;
}

}  // namespace

PrnDevInfo& PhxAppl::Printer() {
  if (!printer_) printer_ = std::make_unique<PrnDevInfo>();
  return *printer_;
}

void PhxAppl::CmPhotoPrint() {
  PrintPhotoCommand(GetMainWindow(), CurrentAlbumPane(Frame()), Printer());
}

void PhxAppl::CmImagePrint() {
  PrintImageCommand(GetMainWindow(), CurrentAlbumPane(Frame()), Printer());
}

void PhxAppl::CmTablePrint() {
  PrintTableCommand(GetMainWindow(), CurrentAlbumPane(Frame()), Printer());
}

void PhxAppl::CmLabelPrint() {
  PrintLabelCommand(GetMainWindow(), CurrentAlbumPane(Frame()), Printer());
}

void PhxAppl::CmAlbumPrint() {
  PrintAlbumCommand(GetMainWindow(), CurrentAlbumPane(Frame()), Printer());
}

void PhxAppl::CmPrintService() { PrintServiceCommand(GetMainWindow(), CurrentAlbumPane(Frame())); }

void PhxAppl::CmAlbumDrawing() {
  PhxPane* pane = CurrentAlbumPane(Frame());
  if (catalog_ && pane) ShowDrawOptionDialog(pane, catalog_);
}

void PhxAppl::CmRebuildThumbnails() {
  if (!catalog_) return;
  catalog_->SetLastCommand(nullptr);
  PhxPane* pane = CurrentAlbumPane(Frame());
  RemakeIconsOptions options;
  RemakeIconsTarget target;
  PhxMonitoringLock lock;
  if (!AskRemakeIconsSettings(catalog_, pane ? pane->Album() : nullptr, options, target)) return;
  RemakeThumbnails(catalog_, options, target);
}

void PhxAppl::CmRegisterFolder() {
  if (!catalog_) return;
  RememberedPaths& remembered = GetRememberedPaths();
  HWND owner = GetMainWindow() ? GetMainWindow()->HWindow : nullptr;
  char chosen[MAX_PATH] = {};
  char name[256] = {};
  int32_t options = 0;
  try {
    if (!HasShell3d()) {
      if (!BrowseFolderInto(name, chosen, owner, remembered.Get(1), "登録したいﾌｫﾙﾀﾞを選択してください。")) return;
    } else {
      RegistFolderDialog dialog(GetMainWindow(), remembered.Get(1));
      if (dialog.Execute() != IDOK) return;
      std::snprintf(chosen, sizeof chosen, "%s", dialog.Path());
      std::snprintf(name, sizeof name, "%s", chosen);
      options = dialog.Options();
    }
    PhxErrorLog log(true, false);
    AlbumErrorLog errors(log);
    RegisterPhotoFolder(*catalog_, name, chosen, false, errors, MakeRegistrationView());
    RemoveBackslash(chosen);
    std::string holder = GetFolderOf(chosen);
    RemoveBackslash(&holder[0]);
    remembered.Set(1, holder.c_str());
    if (options) RunRegisterFoldersPreset(MakeRegistrationHost(), chosen, options);
  } catch (...) {
    ShowCaughtException();
  }
}

void PhxAppl::CmOptions() {
  SetPreferencesCatalog(catalog_);
  RunPreferences();
  SetPreferencesCatalog(nullptr);
}

void PhxAppl::CmImportFromCard() { RunPhotoImport(0, MakePhotoImportHost()); }
void PhxAppl::CmImportFromTwain() { RunPhotoImport(1, MakePhotoImportHost()); }

namespace {
// The one scanner acquisition of the run, made with the main window it reports to.
PhxTwain32& AppTwain(TWindow* main) {
  static std::unique_ptr<PhxTwain32> twain;
  if (!twain) {
    twain = std::make_unique<PhxTwain32>(GetProgramFolder(), main ? main->GetHandle() : nullptr, kPhxTitle);
    SetApplicationTwain(twain.get());
  }
  return *twain;
}
}  // namespace

void PhxAppl::CmChooseSource() { AppTwain(GetMainWindow()).SelectSource(); }

void PhxAppl::CmScan() {
  PhxSpace* space = Space();
  PhxWind* window = space ? space->Current() : nullptr;
  PhxPane* pane = window ? window->Pane() : nullptr;
  if (!pane || !pane->Album() || !formats_) return;
  if (catalog_) catalog_->SetLastCommand(nullptr);
  XTDList& formats = *formats_;
  TWindow* main = GetMainWindow();
  ScanIntoAlbum(AppTwain(main), *pane->Album(), formats, GetPreferenceBlocks().scannerSaveType,
                [main, &formats](ScanSaveChoice& choice) { return RunTwainSaveDialog(main, formats, choice); },
                [pane] { pane->Reload(); });
}

PhotoImportHost PhxAppl::MakePhotoImportHost() {
  PhotoImportHost host;
  host.catalog = catalog_;
  host.formats = formats_;
  host.runDialog = [this](PhotoImportRecord& record) {
    PhotoImportDialog dialog(GetMainWindow(), catalog_, record);
    if (dialog.Execute() != IDOK) return false;
    record = dialog.Record();
    return true;
  };
  host.openAlbum = [this](const char* folder) -> PhxCategory* {
    PhxCategory* album = FindReachableAlbum(folder);
    if (album) ShowRegisteredAlbum(album);
    return album;
  };
  host.registerAlbum = [this](const char* folder) -> PhxCategory* {
    if (!RegisterPath(folder) || !catalog_) return nullptr;
    PhxCategory* album = catalog_->FindAlbumByPath(folder);
    ShowRegisteredAlbum(album);
    return album;
  };
  auto reload = [this](PhxCategory* album) {
    PhxSpace* space = Space();
    PhxWind* window = space ? space->Current() : nullptr;
    PhxPane* pane = window ? window->Pane() : nullptr;
    if (pane && pane->Album() == album) {
      pane->Reload();
      if (pane->GetHandle()) ::UpdateWindow(pane->GetHandle());
    }
  };
  host.reload = reload;
  AppTwain(GetMainWindow());  // the settings dialog names the current source
  host.scan = [this, reload](PhxCategory* album) {
    if (!formats_ || !album) return false;
    XTDList& formats = *formats_;
    TWindow* main = GetMainWindow();
    return ScanIntoAlbum(AppTwain(main), *album, formats, GetPreferenceBlocks().scannerSaveType,
                         [main, &formats](ScanSaveChoice& choice) { return RunTwainSaveDialog(main, formats, choice); },
                         [reload, album] { reload(album); });
  };
  host.startRename = [this](PhxCategory*) {
    PhxFrame* frame = Frame();
    TWindow* tree = frame ? frame->TreePane() : nullptr;
    if (tree && tree->GetHandle()) ::PostMessageA(tree->GetHandle(), WM_COMMAND, CM_TREE_RENAME_ALBUM, 0);
  };
  return host;
}

void PhxAppl::CmDesign() {
  if (!design_) return;
  SelectDesignCommand(*design_, [this] {
    PhxFrame* frame = Frame();
    if (!frame) return;
    if (auto* tree = dynamic_cast<PhxTreeWin*>(frame->TreePane())) tree->ApplyDesign(false);
    if (PhxSpace* space = Space()) space->RedrawSplitBar();
    BuiltInViewerRefresh();
    InvalidateWindowTree(frame->GetHandle());
  });
}

void PhxAppl::CmHelpContents() {
  HWND main = GetMainWindowHandle();
  CallProgramHelpFile(main, false, HELP_COMMAND, (ULONG_PTR) "NS()");
  CallProgramHelpFile(main, false, HELP_CONTEXT, 5053);
}

void PhxAppl::CmHelpIndex() {
  CallProgramHelpFile(GetMainWindowHandle(), true, HELP_CONTEXT, 9047);
}

void PhxAppl::CmHelpKeyword() {
  CallProgramHelpFile(GetMainWindowHandle(), false, HELP_PARTIALKEY, (ULONG_PTR) "");
}

// ---- accessors -------------------------------------------------------------------------

PhxAppl* GetAppl() { return gAppl; }
PhxData* GetCatalog() { return gAppl ? gAppl->Catalog() : nullptr; }
XTDList* GetFormatList() { return gAppl ? gAppl->Formats() : nullptr; }

void SetStatusText(const char* text) {
  if (PhxFrame* frame = gAppl ? gAppl->Frame() : nullptr) frame->SetStatusText(text);
}

void ClearStatusText() {
  if (PhxFrame* frame = gAppl ? gAppl->Frame() : nullptr) frame->ClearStatusText();
}
