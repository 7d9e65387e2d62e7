// The option panel "設定" of the current tool (slot 1) and its extension points. At most one
// panel is open; it follows the current tool: another tool of the same panel kind only
// refreshes it (RefreshForTool), another kind replaces it, a tool without a kind (the
// pencil 74, the scroll tool ...) closes it.
//
// The panels themselves belong to the tools: a panel class derives from SubToolBase (a
// palette with a short and a detailed width and an optional "詳細 >>" button, command
// 5540) and registers how it is made for its kind with RegisterOptionPanelMaker; until a
// kind has a maker, choosing its tools opens no panel. Sub-panels that a panel swaps (the
// pen tabs) derive from SSubCtlWindow and call NotifyOwner after every applied change, so
// that a panel popped up at the pointer (key X) goes back to its place.
#pragma once
#include <windows.h>

#include "rtx/toolwindows/palettes/ToolWin.h"

// The panel kind of a tool id: 17 selection edit, 64 pick-up, 65 pen tip (lines, curves,
// shapes), 66/85 text, 67 brush, 68 spray, 72 paint, 76 stamp, 78 pen tip (eraser and the
// retouch brushes), 83 stamp roller, 172 mask colours; 0 none (74 and every other tool).
int ToolPanelKind(int toolId);

class SubToolBase : public ToolWin {
 public:
  // positionSlot: 1, or 7 (stamp panels) or 8 (selection edit); paletteSlot: the colour
  // palette (slot 2) derives from this class too.
  explicit SubToolBase(int positionSlot = kOptionPanelSlot, bool paletteSlot = false);
  ~SubToolBase() override;

  void SetupWindow() override;
  // The current tool id becomes the panel's tool (the constructor calls it).
  virtual void BindToCurrentTool();
  // Another tool of the same kind became current.
  virtual void RefreshForTool() {}
  // The details part opened (true) or closed.
  virtual void OnDetailsToggled(bool) {}

  // The widths the subclass sets (equal without a details part).
  void SetWidths(int shortWidth, int detailedWidth);
  // The "詳細 >>" button (id 5540) 10 pixels inside the short panel's right edge.
  HWND AddDetailButton(bool latched, const char* text = nullptr);
  void ToggleDetails();
  int BoundTool() const { return boundTool_; }
  bool DetailsShown() const { return Attr.W == detailedWidth_ && detailedWidth_ != shortWidth_; }

  LRESULT EvReturnFromPopUp(WPARAM, LPARAM);
  LRESULT EvPanelMove(WPARAM, LPARAM);
  LRESULT EvPanelEnterMove(WPARAM, LPARAM);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  int shortWidth_ = -1;
  int detailedWidth_ = -1;
  int boundTool_ = 0;
  POINT beforeDetails_{-1, -1};
  HWND detailButton_ = nullptr;

  DECLARE_RESPONSE_TABLE(SubToolBase);
};

// A group of controls inside a panel; the panel swaps them (one per pen tab).
class SSubCtlWindow : public TWindow {
 public:
  SSubCtlWindow(TWindow* panel, int id);
  virtual void Refresh() = 0;
  virtual void RefreshForTool() {}
  virtual void RefreshPenSize() {}
  // After a change was applied: the panel returns from its pop-up place.
  void NotifyOwner();
  bool notify = true;
};

// How the panel of a kind is made (not created): null removes the kind's maker.
using OptionPanelMaker = SubToolBase* (*)(int kind);
void RegisterOptionPanelMaker(int kind, OptionPanelMaker maker);
SubToolBase* CreateToolOptionPanel(int kind);

SubToolBase* TheOptionPanel();
void OpenToolOptionPanel();
void UpdateToolOptionPanel();
// Runs after the option panel followed the current tool: the colour palette follows too.
void SetColourPaletteFollower(void (*follower)());
// The option panel closes, and the colour palette with it (whether a panel was open or not).
void SetColourPaletteCloser(void (*closer)());
void CloseToolOptionPanel();
void RecreateToolOptionPanel();
// Key X: the open panel comes to the pointer.
int PopUpToolOptionPanel();

// The x of a panel whose width changes to newWidth, kept wholly inside the work area by the
// placement rule.
int DetailsToggleX(int x, int newWidth, const RECT& workArea);
