// PhxAppl: the album program's application object, one per run. It owns the catalog and
// the program-wide services every window reaches through it, reads the preferences while
// it is built and writes them when it ends, builds the main frame, and answers the
// application-level commands. Window thread only.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "framework/RDocAppl.h"
#include "albumpicture/Drawing.h"

class PhxCategory;
class PrnDevInfo;
class PhxData;
class PhxDesign;
class PhxFrame;
class PhxSpace;
class XTDList;
struct RegistrationHost;
struct PhotoImportHost;
namespace CacheDrawPicture {
class CacheList;
}

constexpr const char* kPhxTitle = "デジカメVelmora";

struct RegistrationView;
class PhxAppl : public RDocAppl {
 public:
  // Builds every part and reads the preferences; a failure deletes what was made (without
  // writing anything) and passes on.
  PhxAppl();
  ~PhxAppl() override;

  bool ProcessAppMsg(MSG& msg) override;
  void InitMainWindow() override;
  void InitInstance() override;
  bool IdleAction(long idleCount) override;
  void DocumentWindowClosing(RDocWind* window, int code) override;

  PhxData* Catalog() const { return catalog_; }
  XTDList* Formats() const { return formats_; }
  PhxFrame* Frame() const;
  bool IsSetupRun() const { return HasSwitch("setup"); }

  // Opens a path given on the command line or handed over by a second copy.
  void OpenPath(const char* path);
  // Registers an existing folder as a folder album; false for anything else.
  bool RegisterPath(const char* path);
  // What the registration dialog asks of the program (its folder-registration command
  // passes it on for the preset mode).
  RegistrationHost MakeRegistrationHost();
  // The album the catalog has for the path, when it is shown.
  PhxCategory* FindReachableAlbum(const char* path);

  LRESULT OnRemoteOpen(WPARAM wp, LPARAM lp);
  void EvDropFiles(HDROP drop);

 private:
  void CmOpenArguments();
  void CmSetupRun();
  void CmToolBar();
  void CmCommandBar();
  void CmCustomiseToolBar();
  void CmCustomiseCommandBar();
  void CmInfoBar();
  void CmTreePosition(WPARAM id);
  void CmCloseAlbumWindows();
  void OpenActiveAlbumWindow();
  void CmPairWindows(WPARAM id);
  void CmHoldWindow(WPARAM id);
  void CmSlimSplit();
  PhxSpace* Space() const;
  void CmNothing() {}
  void CmStartRetouch();
  void CmStartAssociation();
  void CmAbout();
  void CmWebPage(WPARAM id);
  void CmFind();
  void CmEditKeywords();
  void CmInputKeywords();
  // The keyword commands act on the marked photos of the album window in front.
  void CeMarkedPhotos(TCommandEnabler& ce);
  void CmSimilarSearch();
  void CmRegisterMany();
  void CmRegisterFolder();
  void CmAlbumDrawing();
  void CmPhotoPrint();
  void CmImagePrint();
  void CmPrintService();
  void CmTablePrint();
  void CmLabelPrint();
  void CmAlbumPrint();
  void CmRebuildThumbnails();
  RegistrationView MakeRegistrationView();
  void CmOptions();
  void CmDesign();
  void CmOnePointGuide();
  void CmImportFromCard();
  void CmImportFromTwain();
  void CmChooseSource();
  void CmScan();
  PhotoImportHost MakePhotoImportHost();
  void ShowRegisteredAlbum(PhxCategory* album);
  void CmHelpContents();
  void CmHelpIndex();
  void CmHelpKeyword();
  void ToggleDisplayFlag(int32_t flag);
  void DeleteParts();
  void EndDisplayCache();
  // The run's printer, made at the first print.
  PrnDevInfo& Printer();

  DrawingBuffer drawing_;
  PhxData* catalog_ = nullptr;
  bool catalogCheckDue_ = false;  // a message other than a pointer move came since the last look
  XTDList* formats_ = nullptr;
  PhxDesign* design_ = nullptr;
  // The printer and its settings for the whole run: empty until the first print.
  std::unique_ptr<PrnDevInfo> printer_;
  // The one cache of display pictures, shared by every viewer while the program runs.
  CacheDrawPicture::CacheList* displayCache_ = nullptr;

  DECLARE_RESPONSE_TABLE(PhxAppl);
};

// Program-wide accessors; all give none before the application exists and after it is gone.
PhxAppl* GetAppl();
PhxData* GetCatalog();
XTDList* GetFormatList();
void SetStatusText(const char* text);
void ClearStatusText();
