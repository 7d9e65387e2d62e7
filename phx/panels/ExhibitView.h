// The auto-browse view's windows: the full-screen modal dialog it runs in, the frame that
// owns the model, the guidance strip along the bottom, and the window with its control bar
// (group selector, scroll and switch buttons, speed slider, title) above the grid.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/core/base/PhxIds.h"
#include "albumbase/ScrImeStatus.h"
#include "phx/panels/ExhibitData.h"
#include "phx/panels/ExhibitPane.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TDialog.h"
#include "platform/classlib/TWindow.h"

class PhxSlimBar;

class ExToolBar;
class ExStaticTitle;
class PhxData;

namespace PhxExhibit {

constexpr int kExhibitDialogTemplate = 15300;
constexpr int kExhibitButtonsBitmap = 520;
constexpr int kGuidanceHeight = 26;
constexpr UINT_PTR kRefreshTimer = 987;


// What the view needs of the program: its catalog and the album tree's selection.
struct ExhibitHost {
  PhxData* (*catalog)() = nullptr;
  void (*selectAlbumInTree)(PhxCategory* album) = nullptr;
};
// The program sets its host once; command 10027 of the main window uses it.
void SetExhibitHost(const ExhibitHost& host);

// Command 10027, enabled while an album pane is active; the application object searches
// this table after its own.
class ExhibitCommands {
 public:
  static bool Find(TEventInfo& info);
};

// The group the view starts on: the album tree's current group, or the current album's
// group, else the catalog's root.
PhxGroup* GetExhibitStartGroup(PhxData& catalog);
// Opens the view modally over the main window; after IDOK with a chosen photo, shows that
// photo in its album window.
void ExhibitCommand(const ExhibitHost& host);

class ExhibitFrame;
class ExhibitWindow;

class ExhibitDialog : public TDialog {
 public:
  ExhibitDialog(TWindow* parent, PhxGroup* group);
  ~ExhibitDialog() override;

  void SetupWindow() override;
  void CmOk() override;
  void FitToScreen();

  ExhibitFrame* Frame() const { return frame_; }
  PhxCategory* ChosenAlbum() const { return chosenAlbum_; }
  int ChosenIndex() const { return chosenIndex_; }

  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvPaintMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);
  LRESULT EvGetMinMaxInfoMsg(WPARAM wp, LPARAM lp);

 private:
  ExhibitFrame* frame_ = nullptr;
  PhxGroup* group_;
  PhxCategory* chosenAlbum_ = nullptr;
  int chosenIndex_ = -1;
  HWND previousActive_;

  DECLARE_RESPONSE_TABLE(ExhibitDialog);
};

class ExhibitGuidance : public TWindow {
 public:
  ExhibitGuidance(TWindow* parent, ExhibitData* model);
  ~ExhibitGuidance() override;
  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvTimerMsg(WPARAM wp, LPARAM lp);
  // The text id it shows now (11541 or 11542).
  unsigned TextId() const { return chosen_ ? kTextEnterJumps : kTextPickAPhoto; }
  // Reads the model and repaints when what it shows changed.
  void Refresh();

 private:
  ScopedGdiObject<HFONT> font_;
  ScopedImageList images_;
  ExhibitData* model_;
  bool chosen_ = false;
  uint8_t loop_ = 0;
  uint8_t namesOff_ = 0;
  DECLARE_RESPONSE_TABLE(ExhibitGuidance);
};

class ExhibitFrame : public TWindow {
 public:
  ExhibitFrame(TDialog* dialog, PhxGroup* group);
  ~ExhibitFrame() override;
  void SetupWindow() override;
  void CleanupWindow() override;

  ExhibitData& Model() { return model_; }
  ExhibitWindow* Window() const { return window_; }
  ExhibitGuidance* Guidance() const { return guidance_; }

  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvPaintMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);

 private:
  ExhibitData model_;
  ExhibitWindow* window_ = nullptr;
  ExhibitGuidance* guidance_ = nullptr;
  ScrImeStatus ime_;
  DECLARE_RESPONSE_TABLE(ExhibitFrame);
};

class ExhibitController;
class ExhibitPanel;
class ExhibitSelector;
class ExhibitTitle;

class ExhibitWindow : public TWindow {
 public:
  ExhibitWindow(TWindow* parent, ExhibitData* model, const RECT& r);
  void SetupWindow() override;

  ExhibitPane* Pane() const { return pane_; }
  ExhibitController* Controller() const { return controller_; }
  ExToolBar* ToolBar() const;
  HWND Slider() const;
  ExhibitSelector* Selector() const;
  ExhibitTitle* Title() const;

  // Runs the tool bar's and the slider's enablers now (the idle processing does it too).
  void UpdateEnablers();

  void CmScroll(int state);
  void CmSpeed();
  void CmNames(bool on);
  void CmLoop(bool on);
  void CmClose();
  void CmOtherGroup();
  void CeScrollUp(TCommandEnabler& ce);
  void CeStop(TCommandEnabler& ce);
  void CeScrollDown(TCommandEnabler& ce);
  void CeSpeed(TCommandEnabler& ce);
  void CeAlways(TCommandEnabler& ce) { ce.Enable(true); }
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvPaintMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);
  LRESULT EvBarChanged(NMHDR& nm);
  void CmScrollCommand(WPARAM id) { CmScroll(static_cast<int>(id - CM_EXHIBIT_SCROLL_UP)); }
  void CmNamesOn() { CmNames(true); }
  void CmNamesOff() { CmNames(false); }
  void CmLoopOn() { CmLoop(true); }
  void CmLoopOff() { CmLoop(false); }
  // The grip folds the control bar into the slim bar; a click on the slim bar's button range
  // unfolds it.
  void CmFold();
  void Unfold();
  PhxSlimBar* SlimBar() const { return slim_; }

 private:
  void ShowButton(UINT id, bool shown);
  void SetLoopButtons(bool on);
  void SetNameButtons(bool on);

  ExhibitData* model_;
  ExhibitPane* pane_ = nullptr;
  ExhibitController* controller_ = nullptr;
  PhxSlimBar* slim_ = nullptr;
  DECLARE_RESPONSE_TABLE(ExhibitWindow);
};

// The group selector: a label and a group tree combo of the catalog's groups under
// "すべての分類" (the whole catalog); albums are taken out of its tree.
class ExhibitSelector : public TWindow {
 public:
  static constexpr int kComboId = 111;
  ExhibitSelector(TWindow* parent, ExhibitData* model, PhxData* catalog);
  ~ExhibitSelector() override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  GroupTreeCombo* Combo() const { return combo_; }
  const GroupComboSetup& Choice() const { return setup_; }
  // The chosen entry: the group (the root for the whole catalog) and whether the root entry
  // was chosen.
  PhxGroup* ChosenGroup(bool& wholeCatalog) const;

 private:
  // A drop-down closed with a choice asks the window for another group.
  static void Closed(GroupTreeCombo* combo, bool cancelled);

  ExhibitData* model_;
  PhxData* catalog_;
  GroupComboSetup setup_{};
  GroupTreeCombo* combo_;
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(ExhibitSelector);
};

// The control bar: a rebar with the grip, the group selector, the button panel and the title.
class ExhibitController : public TControl {
 public:
  ExhibitController(TWindow* parent, ExhibitData* model, PhxData* catalog);
  TWindow* Grip() const { return grip_; }
  void SetupWindow() override;
  const char* GetClassName() override { return REBARCLASSNAMEA; }
  ExhibitPanel* Panel() const { return panel_; }
  ExhibitSelector* Selector() const { return selector_; }
  ExhibitTitle* Title() const { return title_; }

 private:
  TWindow* grip_;
  ExhibitSelector* selector_;
  ExhibitPanel* panel_;
  ExhibitTitle* title_;
  DECLARE_RESPONSE_TABLE(ExhibitController);
};

}  // namespace PhxExhibit
