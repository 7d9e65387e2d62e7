// The application and document templates of the document face. CWinApp is the program
// object (on TApplication, so it is the last stop of command routing and runs the message
// loop): it parses the command line, carries out its shell command (a new document through
// the template), knows the application name (the caption of its message boxes) and the
// help file, and updates the main frame's items at idle. CSingleDocTemplate makes the one
// document of a program with its frame and first view from a resource id whose string has
// seven fields.
//
// A program built on it defines one CWinApp object and links the entry that runs it
// (classlib_docview_main); its InitInstance makes the main window: an InitInstance that
// leaves the program without one ends it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CView.h"

class CFrameWnd;

class CCommandLineInfo {
 public:
  enum { FileNew = 0, FileOpen = 1, FileNothing = 5 };
  virtual ~CCommandLineInfo() {}
  // One parameter of the command line (a flag without its leading "/" or "-"); the base
  // takes the first parameter that is not a flag as a file to open.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);
  int m_nShellCommand = FileNew;
  std::string m_strFileName;
};

class CDocTemplate : public CCmdTarget {
 public:
  // The fields of the template's string, in order.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  CDocTemplate(UINT resId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;

  UINT GetResourceId() const { return resId_; }
  // The field of the template's string; false when the string has no such field.
  BOOL GetDocString(std::string& text, DocStringIndex index) const;

  // A new document with its frame and views (path null), or the document read from path.
  // Null when one of them cannot be made.
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
  CDocument* CreateNewDocument();
  CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  void AddDocument(CDocument* doc);
  void RemoveDocument(CDocument* doc);
  int GetDocumentCount() const { return static_cast<int>(docs_.size()); }
  CDocument* GetDocument(int index) const { return docs_[static_cast<size_t>(index)]; }

  BOOL OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override { return FALSE; }

 protected:
  UINT resId_;
  const CRuntimeClass* docClass_;
  const CRuntimeClass* frameClass_;
  const CRuntimeClass* viewClass_;
  std::vector<CDocument*> docs_;
};

// One document at a time: a new one replaces the one open.
class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
};

class CWinApp : public TApplication, public CCmdTarget {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  // The one application of the program.
  static CWinApp* Current();

  // The program's start: makes the main window (InitMainWindow is not used).
  void InitInstance() override;
  int Run() override;
  // Deletes the documents and the main window once the loop is over.
  int TermInstance(int status) override;
  // Idle steps: OnIdle.
  bool IdleAction(long idleCount) override;
  // Idle step count (0 after each message): at 0 the main frame's items are updated; the
  // windows' own idle work follows. True asks for more idle steps.
  virtual BOOL OnIdle(long count);

  void AddDocTemplate(CDocTemplate* tmpl);
  CDocTemplate* GetDocTemplate(int index) const { return templates_[static_cast<size_t>(index)].get(); }
  // Every parameter of the command line to info.ParseParam.
  void ParseCommandLine(CCommandLineInfo& info);
  // Carries out the command line's shell command; false when its document or main
  // window could not be made.
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // A new document through the first template.
  void OnFileNew();
  // The main window as the document face's frame (null when it is none).
  CFrameWnd* GetMainFrame() const;

  // The name shown as the caption of the application's message boxes.
  const char* m_pszAppName;
  // The help file; WinHelp calls the platform's help only when it exists.
  std::string m_strHelpFilePath;
  virtual void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);

  // The platform has three-dimensional controls and control containers built in.
  void EnableControlContainer() {}
  BOOL Enable3dControls() { return TRUE; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  // The platform's help, behind a seam for tests.
  virtual BOOL CallWinHelp(HWND owner, const char* file, UINT cmd, DWORD_PTR data);

 private:
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
  std::string appName_;

  DECLARE_RESPONSE_TABLE(CWinApp);
};
