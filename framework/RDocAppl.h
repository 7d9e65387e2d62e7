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
  ~RDocAppl() override;

  bool CanClose() override;
  int MessageLoop() override;
  bool IdleAction(long idleCount) override;
  virtual void RepaintOtherDocuments(RDocData* except);
  virtual void DocumentWindowClosing(RDocWind* window, int code);
  virtual void DocumentReleased(RDocData* document);

  // ---- the document list ----
  RDocData* DocumentAt(int index);
  int CountDocuments() const { return documents_.Count(); }
  void AddDocument(RDocData* document);
  void RemoveDocument(RDocData* document);
  void ActivateDocument(RDocData* document);
  bool IsListed(const RDocData* document) const;
  // The negation of IsListed: asked before a document is deleted, so that a pointer to one
  // already gone (or never made) is left alone.
  bool IsUnlisted(const RDocData* document) const { return !IsListed(document); }
  RDocData* ActiveDocument() const { return active_; }
  int DocumentsCreated() const { return created_; }
  bool CursorValid() const;
  bool IsRunning() const { return running_; }
  // The main window as a frame (null when there is none or it is no frame).
  TFrameWindow* MainFrame() const;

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

  // The constructor and what only one build has (the album program's view mode, the
  // retouch program's OLE 1 server) come from the build's own header, found on that
  // build's include path (framework/album or framework/retouch).
#include "RDocApplMembers.h"

  DECLARE_RESPONSE_TABLE(RDocAppl);
};

// The application object of the running program when it is a document application.
RDocAppl* GetDocAppl();

// SamePath: two paths equal ignoring case (double-byte aware), or with equal short forms.
bool SamePath(const char* a, const char* b);
