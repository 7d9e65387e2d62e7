// RDocData: the base of every document of both programs.
//
// A document joins its application's document list for its whole life, owns its document
// windows (destroying and deleting them in its destructor) and numbers them, keeps its path,
// the title shown in their captions and its format name, and caches the titled and modified
// states so that captions change only when those change. In the retouch program it also
// carries the OLE 1 server-document and object records by which a container reaches it.
#pragma once
#include <windows.h>

#include <string>

#include "framework/RItemList.h"
#include "framework/ROleTypes.h"

// The document's own window-making operation is called CreateWindow; the platform's
// CreateWindow macro (CreateWindowExA is what the suite calls) would rename it.
#undef CreateWindow

class RDocAppl;
class RDocWind;
class RDocView;
class TMDIClient;
class TWindow;

class RDocData : public RListLinks<RDocData> {
 public:
  explicit RDocData(RDocAppl* application);
  virtual ~RDocData();
  RDocData(const RDocData&) = delete;
  RDocData& operator=(const RDocData&) = delete;

  virtual bool IsTitled();
  virtual bool IsModified();
  virtual void SetPath(const char* path);
#ifdef FRAMEWORK_ALBUM_BUILD
  virtual void SetTitled(bool titled);
  virtual void SetModified(bool modified);
#endif
  // closing: true when the document is about to close for good (its last window closes),
  // false when the whole program asks.
  virtual bool CanClose(bool closing);
#ifndef FRAMEWORK_ALBUM_BUILD
  virtual ole1::Status OleSave();
  virtual ole1::Status OleSetHostNames(const char* documentName);
  virtual ole1::Status OleGetObject(const char* item, ole1::Object** out, ole1::Client* client);
  virtual ole1::Status OleSetDocDimensions(const RECT* rect);
  virtual ole1::Status OleSetDocColorScheme(const LOGPALETTE* palette);
  virtual ole1::Status OleExecute(HGLOBAL commands);
  virtual ole1::Status Show(bool takeFocus);
  virtual ole1::Status DoVerb(UINT verb, bool show, bool takeFocus);
  virtual ole1::Status OleGetData(ole1::ClipFormat format, HANDLE* out);
  virtual ole1::Status OleSetData(ole1::ClipFormat format, HANDLE data);
  virtual ole1::Status OleSetTargetDevice(HGLOBAL device);
  virtual ole1::ClipFormat OleEnumFormats(ole1::ClipFormat format);
  virtual ole1::Status OleSetObjectColorScheme(const LOGPALETTE* palette);
  // Makes and shows a window of the derived document's own class; none in the base.
  virtual RDocWind* CreateWindow();
#endif
  virtual bool UpdateTitleState();
  virtual void GetTitle(char* out);  // at most 260 bytes with the terminator
#ifndef FRAMEWORK_ALBUM_BUILD
  virtual void UpdateFileMenu();
#endif

  RDocAppl* GetApplication() const { return application_; }
  RDocWind* WindowAt(int index);
  int CountWindows() const { return windows_.Count(); }
  RDocWind* FirstWindow() const { return windows_.First(); }
  bool CursorValid() const;
  const std::string& GetPath() const { return path_; }
  const std::string& CachedTitle() const { return title_; }
  const std::string& GetFormatName() const { return formatName_; }
  void SetFormatName(const char* name);

  void RefreshWindows(RDocWind* except);
#ifndef FRAMEWORK_ALBUM_BUILD
  void InvalidateViews(RDocView* except);
#endif
  void RefreshTitle();

  // Called by the document window's constructor and destructor.
  int AddWindow(RDocWind* window);
  void RemoveWindow(RDocWind* window);
  void ActivateWindow(RDocWind* window);
  TWindow* GetMdiClient() const;

  bool TitledState() const { return titled_; }
  bool ModifiedState() const { return modified_; }

#ifndef FRAMEWORK_ALBUM_BUILD
  // ---- OLE 1 (see ROleServer.cpp) ----
  ole1::Status RegisterOleDocument(ole1::LHServerDoc handle, const char* servedName, bool linked);
  void NotifyClient(int notification);
  void OleRename();
  void OleSaved();
  ole1::Status RevokeServerDocument();
  void RevokeAndWait();
  bool IsServed() const { return served_; }
  bool IsLinked() const { return linked_; }
  bool IsReleased() const { return released_; }
  bool IsUntitled() const { return untitled_; }
  ole1::LHServerDoc ServerDocHandle() const { return serverDoc_; }
  ole1::ServerDoc* ServerDocRecord() { return reinterpret_cast<ole1::ServerDoc*>(&docRecord_); }
  ole1::Object* ObjectRecord() { return reinterpret_cast<ole1::Object*>(&objectRecord_); }
  const std::string& HostTitle() const { return hostTitle_; }
  ole1::Client* Client() const { return client_; }
#endif

 protected:
  RDocAppl* application_;
  RItemList<RDocWind> windows_;
  std::string path_;
  std::string title_;
  std::string formatName_;
  bool titled_ = true;
  bool modified_ = false;
#ifndef FRAMEWORK_ALBUM_BUILD
  bool untitled_ = false;
  bool served_ = false;
  bool linked_ = false;
  ROleDocRecord docRecord_;
  ole1::LHServerDoc serverDoc_ = 0;
  std::string servedName_;
  ROleObjectRecord objectRecord_;
  std::string hostTitle_;
  bool released_ = false;
  ole1::Client* client_ = nullptr;

  friend struct ROleDocCallbacks;
#endif
};
