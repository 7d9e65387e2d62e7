// The composition program's main window "Mosarine": the stage buttons (layout, compose,
// output) and the exit button along the top, the stage's picture view on the left, the
// stage's form on the right, and the message bar. It makes each stage's views, keeps the
// window's placement, shows the document's progress windows and messages and writes the
// output file; the pictures draw and take the mouse in the views' own windows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "mosaro/app/MainBars.h"
#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/StageForms.h"
#include "mosaro/app/StageViews.h"
#include "platform/classlib/docview/CFrameWnd.h"

namespace mosaro {

class CStepProgressDialog;

class CMainFrame : public CFrameWnd {
  DOCVIEW_DECLARE_DYNCREATE(CMainFrame)
 public:
  static constexpr const char* kClassName = "Mosarine";
  // Made by the document template, which hands it its document as it is created.
  CMainFrame();
  // Made on a document of the caller's (menu and accelerators as the template gives them).
  explicit CMainFrame(CMosaroDoc& doc);

  const char* GetClassName() override { return kClassName; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void SetupWindow() override;
  bool CanClose() override;
  // The close decided: from here on the frame is ending, and no idle step reaches the
  // document its views take down with them.
  void Destroy(int retVal = 0) override;
  bool Ending() const { return ending_; }
  BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context) override;
  // Shows the frame where it was last closed.
  void ActivateFrame(int cmdShow = -1) override;
  // None once the frame is ending: the document may already have gone with its last view.
  CDocument* GetActiveDocument() override { return ending_ ? nullptr : doc_; }
  // After the active view, the document and the frame, the document's other views: the
  // form's tool bars reach the picture view and the other way round.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  // Places the stage buttons, the panes and the message bar.
  void RecalcLayout(BOOL notify = TRUE) override;

  // The output command: the document asks for the file and writes the picture.
  void OutputToFile();
  CStageSplitterWnd* Splitter() const { return splitter_; }
  CMainToolBar* StageBar() const { return stageBar_; }
  // Puts a new view of the class into the pane (the document stays); nothing when the pane
  // holds no view or one of that class already.
  void ReplacePane(int row, int column, const CRuntimeClass* viewClass);

  // Restores the stored placement; false when there was none.
  bool LoadPlacement();
  void SavePlacement();
  void SetStatus(const std::string& text);
  // Below 16 bits a pixel the program cannot show its pictures: the user is told and the
  // program ends at once. True when the depth serves.
  bool CheckScreenDepth(int bitsPerPixel);

 protected:
  // Ends the program with exit code 0, nothing more run.
  virtual void EndProgram() { ::ExitProcess(0); }

 private:
  CMosaroDoc* doc_ = nullptr;
  bool ending_ = false;
  // The client: the stage's picture view on the left, the settings on the right.
  CStageSplitterWnd* splitter_ = nullptr;
  // Lets the document reach the user through this window.
  void BindDocument(CMosaroDoc& doc);
  HWND status_ = nullptr;
  // The message bar: menu prompts as every frame shows them, the stage's prompt where the
  // idle message would show.
  CMainStatusBar* statusBar_ = nullptr;
  CMainToolBar* stageBar_ = nullptr;
  // The photo-adding progress dialog while photos are registered.
  CStepProgressDialog* adding_ = nullptr;
  // The four-bar progress window while the engine runs.
  HWND progress_ = nullptr;
  TWindow* progressWindow_ = nullptr;
  void ShowProgress(const std::string& text);
  void HideProgress();
  void PlaceProgress();
  bool IsStopRequest(int key) const;
  bool AskStop(const std::string& question);

  void OnHint(int hint);
  void ShowStageControls(bool prompt);
  int ShowMessage(const std::string& text, UINT type);
  int ShowHelpMessageBox(const std::string& text, UINT type);

  void EvSize(UINT sizeType, const TSize& size);
  void SwitchStage(int stage);
  void CmOutputToFile();
  void CmHelp();
  void CmExitProgram();

  DECLARE_RESPONSE_TABLE(CMainFrame);
};

// The message-box caption of every box the program shows.
extern const char kApplicationName[];
// What help says when the album program's help file is not beside the program.
extern const char kHelpFileMissing[];
// The album program's help file "PHX.HLP" beside the program at the context, in the help
// window named (none: the file's own); without the file, a message box owned by the owner
// says so.
void OpenHelp(HWND owner, UINT context, const char* window);

}  // namespace mosaro
