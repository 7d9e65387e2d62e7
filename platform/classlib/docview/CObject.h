// Objects with run-time classes: each class that takes part names itself, its base and,
// when it can be made by name, a maker. A program asks an object for its class, tests
// kinship with IsKindOf, and creates a registered class from its name alone (the documents
// and engines are found that way). Also the command targets and the document with its
// views (the views themselves are in CView.h).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/classlib/TEventHandler.h"

class CObject;
class CView;
class CDocTemplate;
class CFrameWnd;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  CRuntimeClass* m_pNextClass;  // registration chain

  // A new object of this class, or null when the class cannot be made by name.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // The registered class of that name (compared byte for byte), or null.
  static const CRuntimeClass* FromName(const char* name);
  static CObject* CreateObject(const char* name);
};

// Puts a class on the registration chain at start-up.
struct CRuntimeClassRegistrar {
  explicit CRuntimeClassRegistrar(CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() {}
  virtual const CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static CRuntimeClass classCObject;

 protected:
  CObject() {}
};

#define DOCVIEW_RUNTIME_CLASS(name) (&name::class##name)

// In the class body: the run-time class and, with DYNCREATE, the maker.
#define DOCVIEW_DECLARE_DYNAMIC(name) \
 public:                              \
  static CRuntimeClass class##name;   \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DOCVIEW_DECLARE_DYNCREATE(name) \
  DOCVIEW_DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define DOCVIEW_IMPLEMENT_RUNTIME(name, base, maker)                                         \
  CRuntimeClass name::class##name = {#name, (int)sizeof(name), maker,                       \
                                     DOCVIEW_RUNTIME_CLASS(base), nullptr};                 \
  static CRuntimeClassRegistrar registrar##name(&name::class##name);                        \
  const CRuntimeClass* name::GetRuntimeClass() const { return DOCVIEW_RUNTIME_CLASS(name); }

#define DOCVIEW_IMPLEMENT_DYNAMIC(name, base) DOCVIEW_IMPLEMENT_RUNTIME(name, base, nullptr)

#define DOCVIEW_IMPLEMENT_DYNCREATE(name, base)    \
  CObject* name::CreateObject() { return new name; } \
  DOCVIEW_IMPLEMENT_RUNTIME(name, base, name::CreateObject)

// What a command target is asked through OnCmdMsg: to carry out a command, or to set the
// state of the command's user-interface item (extra then points to its TCommandEnabler).
const int CN_COMMAND = 0;
const int CN_UPDATE_COMMAND_UI = -1;

// Filled instead of running the handler when the caller only asks who would take a command.
struct AFX_CMDHANDLERINFO {
  TEventHandler* pTarget;
};

// An object commands are routed through. Its handlers are the entries of its response
// table; OnCmdMsg offers one command to them, and a derived target may pass the command on
// (a view to its document, a frame to its active view and the application).
class CCmdTarget : public CObject {
 public:
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) = 0;

  // Offers the command or the enabler to one response table: true when the table has an
  // entry for it (and then, unless handlerInfo is given, the entry has run).
  static BOOL DispatchCmd(TEventHandler& table, UINT id, int code, void* extra,
                          AFX_CMDHANDLERINFO* handlerInfo);
};

// A document: the data of one composition or picture, shown by its views. It tells them of
// changes through UpdateAllViews, takes the commands its views do not handle, and asks
// before a modified document is closed. Documents without views (the engines) use only the
// modified flag and the start of a new document.
class CDocument : public CCmdTarget, public TEventHandler {
  DOCVIEW_DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() {}
  ~CDocument() override;
  virtual BOOL OnNewDocument();
  // Files are not opened by this library: a document that reads one says so here.
  virtual BOOL OnOpenDocument(const char* path);
  virtual void DeleteContents() {}
  // Closes the document: its views' frames are left to their owners, the document is
  // taken from its template and deleted.
  virtual void OnCloseDocument();
  // Whether the document may be closed; the base has nothing to save and answers TRUE.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  BOOL IsModified() const { return m_bModified; }

  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const char* title) { title_ = title ? title : ""; }
  CDocTemplate* GetDocTemplate() const { return template_; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  int GetViewCount() const { return static_cast<int>(views_.size()); }
  CView* GetView(int index) const { return views_[static_cast<size_t>(index)]; }
  // Calls OnUpdate(sender, hint, object) of every view except the sender, in the order the
  // views were added.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* object = nullptr);
  // Called when a view came or went; a document set to delete itself closes when its last
  // view has gone.
  virtual void OnChangedViewList();

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // Closing with the last view (the default); cleared while a view is replaced.
  BOOL m_bAutoDelete = TRUE;

 private:
  friend class CDocTemplate;
  BOOL m_bModified = FALSE;
  std::string title_;
  std::vector<CView*> views_;
  CDocTemplate* template_ = nullptr;

  DECLARE_RESPONSE_TABLE(CDocument);
};
