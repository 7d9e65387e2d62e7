// The class library's sample program: a decorated MDI frame with a tool bar of button
// gadgets, a tool box at the left, a status bar, two MDI children, a floating palette, a
// settings dialog with one control of each kind from a Shift-JIS template, and a modeless
// search dialog.
// The tests drive it through messages; every handler writes what it saw into the log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TDialog.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TFloatingFrame.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/classlib/TListBox.h"
#include "platform/classlib/TMDI.h"
#include "platform/classlib/TStatusBar.h"
#include "platform/classlib/TValidator.h"
#include "platform/classlib/tests/sample_ids.h"

extern std::vector<std::string> gSampleLog;
const UINT WM_SAMPLE_USER = WM_USER + 7;
// Posted to the main window for the application (the frame has no handler for it).
const UINT WM_SAMPLE_APPMSG = WM_USER + 8;
extern const char kSampleRegisteredName[];

// The view inside an MDI child: paints a line of Japanese text.
class TSampleView : public TWindow {
 public:
  TSampleView(TWindow* parent, const char* text);
  void Paint(TDC& dc, bool erase, TRect& rect) override;
};

class TSampleChild : public TMDIChild {
 public:
  TSampleChild(TMDIClient& client, const char* title);
  void CmOpen() { gSampleLog.push_back(std::string("child:open:") + Title); }
  TSampleView* View;
  DECLARE_RESPONSE_TABLE(TSampleChild);
};

class TSampleClient : public TMDIClient {
 public:
  TSampleClient() : TWindow((TWindow*)nullptr), TMDIClient() {}
  void SetupWindow() override;
  void CmClientOnly() { gSampleLog.push_back("client:clientonly"); }
  void CmSave() { gSampleLog.push_back("client:save"); }
  void CeView(TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(TCommandEnabler::Checked);
  }
  TSampleChild* First = nullptr;
  TSampleChild* Second = nullptr;
  DECLARE_RESPONSE_TABLE(TSampleClient);
};

class TSampleFrame : public TDecoratedMDIFrame {
 public:
  TSampleFrame(const char* title, TSampleClient& client);
  void SetupWindow() override;
  TSampleClient* Client;
  TControlBar* ToolBar;
  TToolBox* ToolBox;
  TStatusBar* StatusBar;
  TTextGadget* CountField;
  TFloatingFrame* Palette;
  TToolBox* PaletteBox;
  void CmOpen() { gSampleLog.push_back("frame:open"); }
  void CmSave() { gSampleLog.push_back("frame:save"); }
  void CmView() { gSampleLog.push_back("frame:view"); }
  void CmThrow();
  void CmThrowText();
  void CeSave(TCommandEnabler& ce) { ce.Enable(false); }
  LRESULT EvSampleUser(WPARAM wp, LPARAM lp);
  LRESULT EvSampleRegistered(WPARAM wp, LPARAM lp);
  DECLARE_RESPONSE_TABLE(TSampleFrame);
};

class TSampleApp : public TApplication {
 public:
  TSampleApp() : TApplication("サンプル") {}
  TSampleFrame* Frame() const { return dynamic_cast<TSampleFrame*>(MainWindow); }
  void InitMainWindow() override;
  void CmOpen() { gSampleLog.push_back("app:open"); }
  void CmAppOnly() { gSampleLog.push_back("app:apponly"); }
  LRESULT EvSampleAppMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSampleUser(WPARAM, LPARAM) {
    gSampleLog.push_back("app:user");
    return 0;
  }
  DECLARE_RESPONSE_TABLE(TSampleApp);
};

// An owner-drawn button that fills itself red and counts the requests by kind.
class TSampleOwnerDraw : public TControl {
 public:
  TSampleOwnerDraw(TWindow* parent, int resId) : TWindow(parent), TControl(parent, resId) {}
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT&) override { ++Focus; }
  void ODASelect(DRAWITEMSTRUCT&) override { ++Select; }
  int Entire = 0, Focus = 0, Select = 0;
};

#pragma pack(push, 1)
struct TSampleTransfer {
  char Name[32];
  char Number[8];
  uint16_t Check;
  uint16_t Small;
  uint16_t Large;
  TListBoxData* List;
  TComboBoxData* Combo;
  TScrollBarData Scroll;
};
#pragma pack(pop)

class TSampleDialog : public TDialog {
 public:
  TSampleDialog(TWindow* parent, TSampleTransfer* buffer, bool okAtOnce);
  void SetupWindow() override;
  TEdit* Name;
  TEdit* Number;
  TCheckBox* Check;
  TGroupBox* Group;
  TRadioButton* Small;
  TRadioButton* Large;
  TListBox* List;
  TComboBox* Combo;
  TScrollBar* Scroll;
  TSampleOwnerDraw* OwnerDraw;
  TGlyphButton* Glyph;
  void EvNameChange() { gSampleLog.push_back("dialog:namechange"); }
  void EvGroup() { gSampleLog.push_back("dialog:group"); }
  bool OkAtOnce;
  DECLARE_RESPONSE_TABLE(TSampleDialog);
};

// The modeless search dialog.
class TSearchDialog : public TDialog {
 public:
  explicit TSearchDialog(TWindow* parent);
  TEdit* Text;
  char Buffer[40] = "ソ表能";
};
