// QuorAppl: the retouch program's one application object. It reads the command line, owns
// the program-wide services that live as long as the program (automatic backups, recent
// lists, the default folder, the raster work buffer), creates the main frame and MDI
// client, and opens documents for every route by which they arrive: the command line, the
// New and recent-file commands, dropped files, a second program copy, crash recovery.
// Window thread only.
#pragma once
#include <windows.h>

#include <deque>
#include <string>

#include "framework/RDocAppl.h"
#include "rtx/core/CommandLine.h"
#include "rtx/core/RemoteQuor.h"

class AutoBackupList;
class AutoBackupLock;
class RecentFileList;
class RecentFolderList;
class QuorFrame;
class RDocData;

class QuorAppl : public RDocAppl {
 public:
  QuorAppl();
  ~QuorAppl() override;

  void InitMainWindow() override;
  void InitInstance() override;
  bool IdleAction(long idleCount) override;
  bool ProcessAppMsg(MSG& msg) override;
  const char* GetOleClassName() override;
  // The OLE 1 server's entries: a document read from a file (linked), a new picture (after
  // the New dialog), a copy of a template file, and an empty document the container fills.
  ole1::Status ServerOpen(ole1::LHServerDoc doc, const char* path, ole1::ServerDoc** out) override;
  ole1::Status ServerCreate(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out) override;
  ole1::Status ServerCreateFromTemplate(ole1::LHServerDoc doc, const char* name, const char* templatePath,
                                        ole1::ServerDoc** out) override;
  ole1::Status ServerEdit(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out) override;

  int CommandWords() const { return commandWords_; }
  QuorFrame* Frame() const { return frame_; }
  RecentFileList* RecentFiles() const { return recentFiles_; }
  RecentFolderList* RecentFolders() const { return recentFolders_; }
  const std::string& DefaultFolder() const { return defaultFolder_; }
  void SetDefaultFolder(const char* text);
  void AddRecentFile(const char* path);

  // Documents. Each answers the document made, or null (a failure was reported).
  RDocData* OpenDocumentFile(const char* path, bool albumEdit, const char* secondArgument,
                             const ActionArgs* run, bool recovered = false);
  RDocData* OpenAndPrintFile(const char* path, const ActionArgs* run);
  RDocData* NewBlankDocument();

  // The menu mode: 0 simple paint, 1 simple retouch, 2 the full menu.
  void SetMenuMode(int mode);
  // Leaves the one-shot workspace of an action-letter run (10028): the menu of the menu
  // mode, the tool bar and the client's scroll bars come back; the settings file is
  // written again at exit.
  void EndOneShotMode();

  // WM_USER+7 from a second copy. A request that arrives while a modal dialog is up (the
  // frame disabled) is kept and carried out once the dialog has closed.
  LRESULT RemoteRequestHandler(WPARAM code, LPARAM);
  // Requests kept while the frame was disabled.
  int PendingRemoteRequests() const { return (int)pending_.size(); }
  LRESULT PasteLibMessageHandler(WPARAM wp, LPARAM);
  bool IsReadyForPaste();

  // Starts the album program from the program folder; false (after message 10218) when it
  // is not there or does not start.
  bool RunAlbumProgram();

  void SetAppActive(bool active);
  LRESULT EvDropFiles(WPARAM drop, LPARAM);
  // Hands the frame's Window menu to the client, which lists the document windows in it.
  void RefreshWindowMenu();

 private:
  struct PendingRequest {
    WPARAM code;
    ReceivedRequest request;
  };
  void CarryOut(WPARAM code, const ReceivedRequest& request);
  void RunPendingRequests();
  void ShowFailure(UINT id);
  void ShowLayersOfOpenedDocument(RDocData* document);
  void CmNew();
  void CmAbout();
  void CmGridSettings();
  void CmOptions();
  void CmAlbum();
  void CmTwainAcquire();
  void CmTwainSelect();
  // Shows or hides the frame's tool bar; checked while it is shown.
  void CmToolBar();
  // View menu: park the palettes, the information window, the layer palette, default places.
  void CmPaletteCommand(WPARAM id);
  // A new picture from the clipboard's picture (10024), there while one is readable.
  void CmOpenClipboard();
  void CmOpen();
  void CmRecentFile(WPARAM id);
  // Zoom, actual size, a second window, grid and rulers on the active document window.
  void CmViewCommand(WPARAM id);
  // Saves the active picture under its own name.
  void CmSave();
  void CmLayerCommand(WPARAM id);
  void CmUndoCommand(WPARAM id);
  void CmImageSize();
  void CmColourCount();
  void CmToolsPaletteCommand(WPARAM id);
  void CmCanvasSize();
  void CmRotate(WPARAM id);
  void RotateActiveImage(int32_t angle);
  void CmUndoFader();
  void CmPrint();
  void CmPageSetup();
  // Save As of the active picture, and the Mask menu's commands with their enablers.
  void CmSaveAs();
  // "更新" of a picture the album program handed over: written to its own file.
  void CmAlbumUpdate();
  void CmMaskCommand(WPARAM id);
  void CmMaskViewCommand(WPARAM id);
  void CmSelectionCommand(WPARAM id);
  void CmToolMenuCommand(WPARAM id);
  LRESULT EvActivateApp(WPARAM active, LPARAM);
  void RunActionArgs(RDocData* document, const ActionArgs& run);
  // Every enabler of the application's commands: IsQuorCommandEnabled and its check mark.
  void CeCommand(TCommandEnabler& ce);
  // View > menu switch (10037): the menu-mode dialog, then its answer applied.
  void CmMenuSwitch();
  void CmClose();
  // The Help menu (10065-10068, 10070).
  void CmHelpMenu(WPARAM id);
  // The program-wide commands of QuorCommands (edit prohibition, cross-hair, clearing
  // the undo chain, repaint, selection target).
  void CmProgramCommand(WPARAM id);

  int commandWords_ = 0;
  std::string defaultFolder_;
  AutoBackupList* backups_ = nullptr;
  AutoBackupLock* backupLock_ = nullptr;
  RecentFileList* recentFiles_ = nullptr;
  RecentFolderList* recentFolders_ = nullptr;
  ActionArgs action_;
  QuorFrame* frame_ = nullptr;
  std::deque<PendingRequest> pending_;
  UINT pasteMessage_ = 0;
  // The first new image of a run is made from the settings without asking.
  bool documentMade_ = false;

  DECLARE_RESPONSE_TABLE(QuorAppl);
};

extern QuorAppl* TheApp;
// Every message box of the application goes through one shower (tests replace it); the
// answer is the box's.
using ProgramMessageShower = int (*)(const char* text, UINT flags);
int ShowProgramMessage(const char* text, UINT flags);
void SetProgramMessageShower(ProgramMessageShower shower);
// What asks the menu mode at the first start (no settings file): the program's entry puts
// the menu-mode dialog; without one (an application object made by other code) the
// factory mode stays.
using MenuModeChooser = int (*)(int mode, TWindow* parent);
void SetFirstStartChooser(MenuModeChooser chooser);
extern void* RasterWorkBuffer;
constexpr uint32_t kRasterWorkBufferSize = 0xC0000;
