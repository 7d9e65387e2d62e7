/*
 * Keeps one option panel in step with the current tool and gives panels their shared window
 * behaviour. ToolEvents.toolId is mapped to a panel kind, the kind to a registered maker, and the
 * object the maker returns gets its window in CreatePanelWindow. A tool change enters through
 * UpdateToolOptionPanel, which opens, refreshes or replaces the panel; the slot table read by
 * ToolWindowAt is the record of what is open. The colour palette is reached through two callbacks,
 * and its stacking against the panel is carried over in PanelStackingFlag.
 */
#include "rtx/toolwindows/palettes/OptionPanel.h"

#include <cstring>
#include <map>

#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/WindowPlacement.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr int kDetailsCommand = 5540;

// The map is built on the first call, so a maker can be registered at any time, even during static
// initialisation.
std::map<int, OptionPanelMaker>& Makers() {
  static std::map<int, OptionPanelMaker> makers;
  return makers;
}

// Null both for an empty slot and for a window in it that is not a SubToolBase.
SubToolBase* PanelInSlot() { return dynamic_cast<SubToolBase*>(ToolWindowAt(kOptionPanelSlot)); }

// Destroy comes before delete so that the window's last messages still meet a whole object.
// Replacing a panel relies on the slot being empty afterwards, because OpenToolOptionPanel returns
// at once while it is filled.
void DeletePanel(ToolWin* panel) {
  if (!panel) return;
  panel->Destroy();
  delete panel;
}

// The colour palette lay above the option panel when the panel last changed: a new panel
// goes back below it.
bool PanelStackingFlag = false;

HWND WindowInSlot(int slot) {
  ToolWin* window = ToolWindowAt(slot);
  return window ? window->GetHandle() : nullptr;
}

// Notes which of the two lies above the other, from the top of the windows' order.
void RememberPanelStacking() {
  HWND panel = WindowInSlot(kOptionPanelSlot), palette = WindowInSlot(kColourPaletteSlot);
  // With either window missing the flag keeps its last value.
  if (!panel || !palette) return;
  HWND first = nullptr;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != panel && w != palette) continue;
    if (!first) {
      first = w;
      continue;
    }
    // The first of the two met from the top is the higher one, but it counts only once the second
    // is met as well.
    PanelStackingFlag = first == palette;
    return;
  }
}

void RestorePanelStacking() {
  HWND panel = WindowInSlot(kOptionPanelSlot), palette = WindowInSlot(kColourPaletteSlot);
  if (!PanelStackingFlag || !panel || !palette) return;
  // Passing the palette as the insert-after window puts the panel directly beneath it.
  SetWindowPos(panel, palette, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// Made as soon as the frame exists (at once without one: a panel on its own), in the
// stacking the user left.
void CreatePanelWindow(SubToolBase* panel) {
  TWindow* owner = ToolWindowOwner();
  // A null panel, from a kind without a maker, ends here, so callers pass on the result of
  // CreateToolOptionPanel unchecked.
  if (!panel || (owner && !owner->GetHandle())) return;
  panel->Create();
  RestorePanelStacking();
}

}  // namespace

// Tools that return the same number share a panel: going from 70 to 71 stays in kind 65 and
// refreshes, going from 70 to 67 replaces.
int ToolPanelKind(int toolId) {
  switch (toolId) {
    case 17: case 18: case 19: case 20: case 135: case 136: return 17;
    case 64: return 64;
    case 65: case 69: case 70: case 71: case 87: return 65;
    case 66: return 66;
    case 67: return 67;
    case 68: return 68;
    case 72: return 72;
    case 75: case 78: case 79: case 80: case 81: case 82: return 78;
    case 76: return 76;
    case 83: return 83;
    case 85: return 85;
    case 172: case 173: return 172;
    default: return 0;
  }
}

// Only x matters: a height of 1 at the area's top leaves nothing to correct vertically, and y is
// dropped. With a right edge of 1920, a panel at 1800 widened to 250 goes to 1670.
int DetailsToggleX(int x, int newWidth, const RECT& workArea) {
  int y = workArea.top;
  PlaceWindowInArea(x, y, newWidth, 1, workArea, nullptr);
  return x;
}

DEFINE_RESPONSE_TABLE1(SubToolBase, ToolWin)
  EV_MESSAGE(WM_USER + 8, EvReturnFromPopUp),
  EV_MESSAGE(WM_MOVE, EvPanelMove),
  EV_MESSAGE(WM_ENTERSIZEMOVE, EvPanelEnterMove),
END_RESPONSE_TABLE;

// A panel moved by hand forgets where it stood before its details opened.
LRESULT SubToolBase::EvPanelMove(WPARAM wp, LPARAM lp) {
  beforeDetails_ = POINT{-1, -1};
  return EvMoveMessage(wp, lp);
}

// Forgets the noted place as soon as the user's move or size loop starts, before a WM_MOVE
// arrives.
LRESULT SubToolBase::EvPanelEnterMove(WPARAM wp, LPARAM lp) {
  beforeDetails_ = POINT{-1, -1};
  return EvEnterSizeMove(wp, lp);
}

SubToolBase::SubToolBase(int positionSlot, bool paletteSlot)
    : ToolWin("", false, paletteSlot ? kColourPaletteSlot : kOptionPanelSlot, positionSlot) {
  // A virtual call in a constructor runs this class's version, so an override in a panel class is
  // not reached here.
  BindToCurrentTool();
}

SubToolBase::~SubToolBase() = default;

void SubToolBase::SetupWindow() {
  // Positions are stored as x, y pairs: slot 7 reads entries 14 and 15. A slot out of range leaves
  // Attr as it was.
  if (positionSlot_ >= 0 && positionSlot_ < kToolWindowSlots) {
    Attr.X = ToolWindowPositions()[2 * positionSlot_];
    Attr.Y = ToolWindowPositions()[2 * positionSlot_ + 1];
  }
  ToolWin::SetupWindow();
}

void SubToolBase::BindToCurrentTool() { boundTool_ = ToolEvents.toolId; }

// Call this before AddDetailButton, which places the button from shortWidth_. Equal widths make
// DetailsShown false for good.
void SubToolBase::SetWidths(int shortWidth, int detailedWidth) {
  shortWidth_ = shortWidth;
  detailedWidth_ = detailedWidth;
  Attr.W = shortWidth;
}

HWND SubToolBase::AddDetailButton(bool latched, const char* text) {
  if (!HWindow) return nullptr;
  if (!text) text = "詳細 >>";
  // strlen counts bytes, so a double-byte character gets 12 pixels. The default text is 7 bytes in
  // Shift-JIS, 48 pixels; in a short panel of 100 it runs from 42 to 90.
  const int width = 6 * (int)std::strlen(text) + 6;
  detailButton_ = ::CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE,
                                    shortWidth_ - width - 10, 3, width, 19, HWindow,
                                    (HMENU)(INT_PTR)kDetailsCommand, nullptr, nullptr);
  ::SendMessageA(detailButton_, WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
  ::SendMessageA(detailButton_, BM_SETCHECK, latched ? BST_CHECKED : BST_UNCHECKED, 0);
  return detailButton_;
}

void SubToolBase::ToggleDetails() {
  if (!HWindow) return;
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  // The state being entered, not the present one.
  const bool open = !DetailsShown();
  int x = r.left, y = r.top;
  if (!open) {
    // An x of -1 means that no place is noted; the panel then closes where it stands now.
    if (beforeDetails_.x != -1) {
      x = beforeDetails_.x;
      y = beforeDetails_.y;
    }
  }
  const POINT noted{r.left, r.top};
  const int width = open ? detailedWidth_ : shortWidth_;
  // The button ticks itself on a click, but not when the command comes another way, so it is set
  // to match.
  if (detailButton_) ::SendMessageA(detailButton_, BM_SETCHECK, open ? BST_CHECKED : BST_UNCHECKED, 0);
  // Attr.W still holds the old width here, so an override must go by its argument and not by
  // DetailsShown.
  OnDetailsToggled(open);
  RECT area{};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  x = DetailsToggleX(x, width, area);
  Attr.W = width;
  ::SetWindowPos(HWindow, nullptr, x, y, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The move above forgot the place before the details; it is noted again after it.
  beforeDetails_ = open ? noted : POINT{-1, -1};
}

LRESULT SubToolBase::EvReturnFromPopUp(WPARAM, LPARAM) {
  RestoreAfterPick();
  return 0;
}

// A subclass that overrides this must pass unknown commands on to it, or the details button stops
// working.
LRESULT SubToolBase::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id == kDetailsCommand) {
    ToggleDetails();
    return 0;
  }
  return ToolWin::EvCommand(id, control, notifyCode);
}

SSubCtlWindow::SSubCtlWindow(TWindow* panel, int id) : TWindow(panel, nullptr) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr.W = 160;
  Attr.H = 177;
}

// SendMessage returns only after the panel has handled the message in EvReturnFromPopUp. Nothing
// is sent while notify is false or the parent has no window.
void SSubCtlWindow::NotifyOwner() {
  if (notify && Parent && Parent->GetHandle()) Parent->SendMessage(WM_USER + 8, 0, 0);
}

// ---- the panel of the current tool ----

void RegisterOptionPanelMaker(int kind, OptionPanelMaker maker) {
  // Registering a kind again replaces its maker; a panel already open is not touched.
  if (maker) Makers()[kind] = maker;
  else Makers().erase(kind);
}

SubToolBase* CreateToolOptionPanel(int kind) {
  if (kind == 0) return nullptr;
  auto it = Makers().find(kind);
  return it == Makers().end() ? nullptr : it->second(kind);
}

SubToolBase* TheOptionPanel() { return PanelInSlot(); }

namespace {
void (*gColourPaletteFollower)() = nullptr;
void (*gColourPaletteCloser)() = nullptr;
void FollowColourPalette() {
  if (gColourPaletteFollower) gColourPaletteFollower();
}
void FollowToolWithPanel();
}  // namespace

void OpenToolOptionPanel() {
  if (ToolWindowAt(kOptionPanelSlot)) return;
  CloseDetailToolWindow();
  SubToolBase* panel = CreateToolOptionPanel(ToolPanelKind(ToolEvents.toolId));
  // The colour palette follows the tool before the panel's window is made.
  FollowColourPalette();
  CreatePanelWindow(panel);
  // The frame keeps the keyboard.
  if (panel) ActivateFrameUnderToolWindows();
}

void SetColourPaletteFollower(void (*follower)()) { gColourPaletteFollower = follower; }

// Set ToolEvents.toolId first: every step from here reads the current tool from it.
void UpdateToolOptionPanel() {
  // The same-colour selection brings its settings window; another tool closes it.
  if (ToolEvents.toolId == 20) OpenSameColorPickupSettings();
  else CloseDetailToolWindow();
  FollowToolWithPanel();
}

namespace {
// Compares the kind of the tool the panel was bound to with the kind of the current one. A tool of
// kind 0 takes the replacing branch: the old panel is deleted and no new one is made.
void FollowToolWithPanel() {
  ToolWin* window = ToolWindowAt(kOptionPanelSlot);
  if (!window) {
    OpenToolOptionPanel();
    return;
  }
  // Must come before the old panel is deleted, since its window is needed to read the order.
  RememberPanelStacking();
  SubToolBase* panel = dynamic_cast<SubToolBase*>(window);
  if (!panel) {
    FollowColourPalette();
    return;
  }
  const int old = panel->BoundTool();
  if (ToolPanelKind(old) == ToolPanelKind(ToolEvents.toolId)) {
    // Rebinding comes first so that BoundTool already names the new tool when the palette follows
    // and the panel refreshes.
    panel->BindToCurrentTool();
    FollowColourPalette();
    panel->RefreshForTool();
  } else {
    DeletePanel(panel);
    OpenToolOptionPanel();
  }
  RestorePanelStacking();
}
}  // namespace

void SetColourPaletteCloser(void (*closer)()) { gColourPaletteCloser = closer; }

void CloseToolOptionPanel() {
  DeletePanel(ToolWindowAt(kOptionPanelSlot));
  if (gColourPaletteCloser) gColourPaletteCloser();
}

// Neither notes the stacking nor calls the palette's follower; the new window is placed by the
// flag as last noted.
void RecreateToolOptionPanel() {
  ToolWin* window = ToolWindowAt(kOptionPanelSlot);
  if (!window) return;
  DeletePanel(window);
  CreatePanelWindow(CreateToolOptionPanel(ToolPanelKind(ToolEvents.toolId)));
}

int PopUpToolOptionPanel() {
  if (ToolWin* panel = ToolWindowAt(kOptionPanelSlot)) panel->PopUpAtCursor();
  return 0;
}
