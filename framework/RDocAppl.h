// RDocAppl: the application class of both main programs.
//
// It keeps the list of live documents (not owned: a document joins in its constructor and
// leaves in its destructor) with the active one, decides when a document window or a whole
// document may close (messages 0x7BFF and 0x7BFE, posted so that the work happens after the
// window procedure or OLE callback that asked has returned), and gives the active document
// its idle step. In the retouch program it also reads the OLE "Embedding" switch and the
// action letters of the command line and runs the OLE 1 server (ROleServer.cpp).
#pragma once
#include <windows.h>

#include "framework/CommandLineScan.h"
#include "framework/RItemList.h"
#include "framework/ROleTypes.h"
#include "platform/classlib/TApplication.h"

class RDocData;
class RDocWind;
class TFrameWindow;

class RDocAppl : public TApplication {
 public:
#ifdef FRAMEWORK_ALBUM_BUILD
  RDocAppl(const char* title, int defaultViewMode);
#else
  explicit RDocAppl(const char* title);
#endif
  ~RDocAppl() override;

  bool CanClose() override;
  int MessageLoop() override;
  bool IdleAction(long idleCount) override;
#ifndef FRAMEWORK_ALBUM_BUILD
  void InitInstance() override;
  int TermInstance(int status) override;
  virtual const char* GetOleClassName();
#else
  virtual void SetViewMode(int mode);
#endif
  virtual void RepaintOtherDocuments(RDocData* except);
#ifndef FRAMEWORK_ALBUM_BUILD
  virtual ole1::Status ServerOpen(ole1::LHServerDoc doc, const char* path, ole1::ServerDoc** out);
  virtual ole1::Status ServerCreate(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out);
  virtual ole1::Status ServerCreateFromTemplate(ole1::LHServerDoc doc, const char* name,
                                             const char* templatePath, ole1::ServerDoc** out);
  virtual ole1::Status ServerEdit(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out);
  virtual ole1::Status ServerExecute(HGLOBAL commands);
#endif
  virtual void DocumentWindowClosing(RDocWind* window, int code);
  virtual void DocumentReleased(RDocData* document);

  // ---- the document list ----
  RDocData* DocumentAt(int index);
  int CountDocuments() const { return documents_.Count(); }
  void AddDocument(RDocData* document);
  void RemoveDocument(RDocData* document);
  void ActivateDocument(RDocData* document);
  bool IsListed(const RDocData* document) const;
  bool IsUnlisted(RDocData* document);
  RDocData* ActiveDocument() const { return active_; }
  int DocumentsCreated() const { return created_; }
  bool CursorValid() const;
  bool IsRunning() const { return running_; }
  // The main window as a frame (null when there is none or it is no frame).
  TFrameWindow* MainFrame() const;

#ifdef FRAMEWORK_ALBUM_BUILD
  bool HasSwitch(const char* name) const { return HasCommandSwitch(argc_, argv_, name); }
  int GetViewMode() const { return viewMode_; }
  int GetDefaultViewMode() const { return defaultViewMode_; }
#else
  int CountFileDocuments();
  bool IsEmbedding() const { return embedding_; }
  const char* EmbeddingFile() const { return embeddingFile_; }

  // ---- the OLE 1 server (ROleServer.cpp) ----
  ole1::LHServer RegisterServer(const char* className);
  void RevokeServer();
  void OleServerBlock();
  void OleServerUnblock();
  ole1::LHServer ServerHandle() const { return server_; }
  int BlockCount() const { return blockCount_; }
  bool ServerReleased() const { return serverReleased_; }
  ole1::Server* ServerRecord() { return reinterpret_cast<ole1::Server*>(&serverRecord_); }
  static UINT NativeClipboardFormat();
  static UINT OwnerLinkClipboardFormat();
  static UINT ObjectLinkClipboardFormat();

  // Holds the OLE server blocked while the program is in the middle of something; guards
  // nest and only the outermost pair reaches the library. The application may be null.
  class BlockOle {
   public:
    explicit BlockOle(RDocAppl* app) : app_(app) {
      if (app_) app_->OleServerBlock();
    }
    ~BlockOle() {
      if (app_) app_->OleServerUnblock();
    }
    BlockOle(const BlockOle&) = delete;
    BlockOle& operator=(const BlockOle&) = delete;

   private:
    RDocAppl* app_;
  };
#endif

  // The handlers of the two posted messages (dispatched from the main window).
  LRESULT EvDocWindowClosing(WPARAM code, LPARAM window);
  LRESULT EvDocumentReleased(WPARAM, LPARAM document);

 protected:
  // Deletes a document and, for one the OLE client was served, ends a program that was
  // only serving when nothing is left.
  void DeleteDocument(RDocData* document, bool wasServed);

  RItemList<RDocData> documents_;
  RDocData* active_ = nullptr;
  bool running_ = false;
  int created_ = 0;
#ifdef FRAMEWORK_ALBUM_BUILD
  int argc_ = 0;
  char** argv_ = nullptr;
  int defaultViewMode_;
  int viewMode_;
#else
  bool embedding_ = false;
  const char* embeddingFile_ = nullptr;
  ROleServerRecord serverRecord_;
  ole1::LHServer server_ = 0;
  int blockCount_ = 0;
  bool serverReleased_ = false;

  friend struct ROleServerCallbacks;
#endif

  DECLARE_RESPONSE_TABLE(RDocAppl);
};

// The application object of the running program when it is a document application.
RDocAppl* GetDocAppl();

// SamePath: two paths equal ignoring case (double-byte aware), or with equal short forms.
bool SamePath(const char* a, const char* b);

#ifndef FRAMEWORK_ALBUM_BUILD
// Until the flag is set: lets the OLE library handle what it queued, then handles one
// message of the queue or waits for one. No time limit.
void PumpUntilReleased(const bool& flag, ole1::LHServer server);
#endif
