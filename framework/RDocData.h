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
  // closing: true when the document is about to close for good (its last window closes),
  // false when the whole program asks.
  virtual bool CanClose(bool closing);
  virtual bool UpdateTitleState();
  virtual void GetTitle(char* out);  // at most 260 bytes with the terminator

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
  void RefreshTitle();

  // Called by the document window's constructor and destructor.
  int AddWindow(RDocWind* window);
  void RemoveWindow(RDocWind* window);
  void ActivateWindow(RDocWind* window);
  TWindow* GetMdiClient() const;

 protected:
  RDocAppl* application_;
  RItemList<RDocWind> windows_;
  std::string path_;
  std::string title_;
  std::string formatName_;
  bool titled_ = true;
  bool modified_ = false;

  // What only one build has (the retouch program's OLE 1 records and served state) comes
  // from the build's own header, found on that build's include path (framework/album or
  // framework/retouch).
#include "RDocDataMembers.h"
};
