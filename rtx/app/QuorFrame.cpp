#include "rtx/app/QuorFrame.h"

#include "rtx/files/ClipBoard.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/GadgetPager.h"
#include "framework/StatusWindow.h"
#include "rtx/app/FramePluginScan.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/tools/ToolContextMenu.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/GradList.h"
#include "rtx/colour/PickUpPanel.h"
#include "rtx/colour/TransparencyArrow.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/PictureRecord.h"
#include "framework/RDialog.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/controls/RtxPrinter.h"
#include "rtx/controls/ToolBarLayout.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/files/ScannerLink.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/effects/FilterToolWin.h"
#include "rtx/toolwindows/FlatToolBar.h"
#include "rtx/controls/ToolImages.h"
#include "rtx/controls/ToolTables.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/tools/PenOptions.h"

QuorWind* TheClient = nullptr;

namespace {

constexpr int kStatusWindowId = 100;
constexpr int kToolBarId = 101;
constexpr int kToolPagerId = 102;
// Bit of PanelFlags: the tool bar is shown.
constexpr uint32_t kToolBarShown = 0x8;

// The frame whose tool bar the options sheet rebuilds.
QuorFrame* gToolBarFrame = nullptr;
// The frame the plug-in options restart the scan on.
HWND gPluginScanFrame = nullptr;

// The pager around the tool bar: it takes the bar as its child once both windows exist and
// answers its own size and scroll questions.
class ToolBarPager : public GadgetPager {
 public:
  ToolBarPager(TWindow* frame, bool vertical) : TWindow(frame, nullptr), GadgetPager(frame, kToolPagerId, vertical) {}
  void SetupWindow() override {
    GadgetPager::SetupWindow();
    SetChild(bar, true);
  }
  LRESULT EvPagerNotify(NMHDR& nm) { return HandleNotify(nm) ? 0 : DefaultProcessing(); }
  TGadgetWindow* bar = nullptr;
  DECLARE_RESPONSE_TABLE(ToolBarPager);
};

DEFINE_RESPONSE_TABLE1(ToolBarPager, GadgetPager)
  EV_NOTIFY_REFLECT(PGN_CALCSIZE, EvPagerNotify),
  EV_NOTIFY_REFLECT(PGN_SCROLL, EvPagerNotify),
END_RESPONSE_TABLE;

template <typename Make>
void InsertMade(TGadgetWindow& bar, Make make) {
  std::unique_ptr<TGadget> g(make());
  bar.Insert(*g);
  g.release();
}

}  // namespace

// ---- QuorWind ----

DEFINE_RESPONSE_TABLE1(QuorWind, TMDIClient)
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMessage),
  EV_MESSAGE(kBroadcastToChildrenMessage, BroadcastToChildrenHandler),
  // "並べて表示" places the document windows side by side.
  EV_COMMAND(CM_RTX_TILE, CmTileChildren),
  EV_COMMAND_ENABLE(CM_RTX_TILE, CmChildActionEnable),
  // The end of the tool's operation and of its last step, which the commands that change
  // the whole picture, save, close or switch send the client first, go to the current
  // view's tool.
  EV_COMMAND_AND_ID(CM_RTX_END_TOOL, CmToolCommand),
  EV_COMMAND_AND_ID(CM_RTX_CANCEL_STEP, CmToolCommand),
END_RESPONSE_TABLE;

// Files dropped on the client open as documents, as those dropped on the frame do.
LRESULT QuorWind::EvDropFiles(WPARAM drop, LPARAM lp) {
  if (TheApp) return TheApp->EvDropFiles(drop, lp);
  DragFinish((HDROP)drop);
  return 0;
}

LRESULT QuorWind::BroadcastToChildrenHandler(WPARAM, LPARAM flag) {
  RefreshOtherDocumentWindows((int32_t)flag);
  return 0;
}

void QuorWind::CmToolCommand(WPARAM id) {
  if (VDefView* view = CurrentView()) view->RunToolCommand(static_cast<int32_t>(id));
}

QuorWind::QuorWind() : TWindow((TWindow*)nullptr, (const char*)nullptr) {
  Attr.X = Attr.Y = 0;
  TheClient = this;
}

QuorWind::~QuorWind() {
  if (TheClient == this) TheClient = nullptr;
}

void QuorWind::SetupWindow() {
  TMDIClient::SetupWindow();
  ::DragAcceptFiles(HWindow, TRUE);
  if (OneShotMode) ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
}

bool QuorWind::CanClose() {
  if (!TMDIClient::CanClose()) return false;
  TWindow* frame = Parent;
  if (frame && frame->HWindow) {
    SetFrameMaximized(::IsZoomed(frame->HWindow) || ::IsIconic(frame->HWindow));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(frame->HWindow, &placement);
    const RECT& r = placement.rcNormalPosition;
    FrameX.Set((uint16_t)r.left);
    FrameY.Set((uint16_t)r.top);
    FrameWidth.Set((uint16_t)(r.right - r.left));
    FrameHeight.Set((uint16_t)(r.bottom - r.top));
  }
  // Parked palettes keep the places they had before parking.
  StoreToolWindowStates();
  if (!OneShotMode) {
    SwitchPenSettingsGroup(-1);  // the current group's pen settings go into its slot
    WriteSettingsFile();
  }
  return true;
}

// ---- QuorFrame ----

DEFINE_RESPONSE_TABLE1(QuorFrame, TDecoratedMDIFrame)
  EV_MESSAGE(WM_USER + 9, GrayTopMenuItem),
  EV_MESSAGE(WM_USER + 10, GrayTopMenus),
  EV_MESSAGE(WM_USER + 4, EvToolContextMenu),
  EV_MESSAGE(kRunFilterCommandMessage, EvRunFilterCommand),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_MESSAGE(WM_RENDERFORMAT, EvRenderFormat),
  EV_MESSAGE(WM_RENDERALLFORMATS, EvRenderAllFormats),
  EV_MESSAGE(WM_DESTROYCLIPBOARD, EvDestroyClipboard),
  EV_MESSAGE(WM_SYSCOLORCHANGE, EvSysColourChange),
  EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem),
  EV_MESSAGE(WM_DRAWITEM, EvDrawItem),
  EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
  EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette),
  EV_MESSAGE(WM_ENTERSIZEMOVE, EvEnterSizeMove),
  EV_MESSAGE(WM_EXITSIZEMOVE, EvExitSizeMove),
  EV_MESSAGE(WM_MOVE, EvMoveMessage),
  EV_MESSAGE(WM_NCLBUTTONDOWN, EvNcLButtonDown),
  EV_MESSAGE(WM_NCLBUTTONDBLCLK, EvNcLButtonDblClk),
  EV_MESSAGE(WM_NCLBUTTONUP, EvNcLButtonUp),
  EV_MESSAGE(WM_ACTIVATE, EvActivateMessage),
  EV_MESSAGE(WM_TIMER, EvTimerMessage),
  EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle),
  EV_MESSAGE(WM_MENUSELECT, EvMenuSelectMessage),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopupMessage),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMessage),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMessage),
  EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChangingMessage),
END_RESPONSE_TABLE;

QuorFrame::QuorFrame(const char* title, int menuId, QuorWind& client)
    : TWindow(nullptr, title), TFrameWindow(nullptr, title),
      TDecoratedMDIFrame(title, menuId, client, true) {
  Attr.Style &= ~WS_VISIBLE;
  // The program's own windows and controls: dark grey in a one-shot run, else the button face.
  UiBackColor = OneShotMode ? RGB(0x33, 0x33, 0x33) : ::GetSysColor(COLOR_BTNFACE);
  status_ = new StatusWindow(this, kStatusWindowId);
  Insert(*status_, Bottom);
  // The colour palette follows the tool from the first tool on.
  SetColourPaletteFollower(&UpdateColorPaletteForTool);
  SetColourPaletteCloser(&CloseColorPalette);
  // A document window made current: every open palette follows its picture (the colour
  // palette its colours, the pick-up panel its last-used colours and no pick to repeat yet),
  // and the effect palette, open when the last document window went, comes back.
  SetDocumentActivatedListener([] {
    ShowToolWindowsAnewAboveFrame();
    NotifyToolWindowsToolChanged();
    if (!OneShotMode && (PanelFlags.Get() & kUiFilterOpen)) ShowFilterToolWin();
  });
  // A window left while its picture's mask was edited directly ended that editing: the
  // palettes show the current picture's planes again.
  SetPlaneEditingEndedListener([] {
    if (gCurrentPicture) NotifyToolWindowsToolChanged();
  });
  // The tool palette and the option panel close with the last document window and come
  // back with the next.
  SetToolWindowsFollowers(
      [] {
        CloseCommandTool();
        CloseToolOptionPanel();
      },
      [] {
        if (OneShotMode) return;
        OpenToolOptionPanel();
        OpenCommandTool();
      });
  RegisterPickUpPanel();
}

QuorFrame::~QuorFrame() {
  if (gPluginScanFrame == HWindow) {
    gPluginScanFrame = nullptr;
    SetPluginRescanHook(nullptr);
  }
  if (gToolBarFrame == this) {
    gToolBarFrame = nullptr;
    SetToolBarRebuildHook(nullptr);
  }
  FreeToolImageLists();
}

const char* QuorFrame::GetClassName() { return kRtxFrameClass; }

void QuorFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
  RECT r{};
  if (status_ && status_->HWindow) ::GetWindowRect(status_->HWindow, &r);
  const int height = r.bottom - r.top;
  partWidth_ = height > 0 ? std::max(124, height * 124 / 19) : 124;
  part1_ = new StatusGadget(status_, "", partWidth_, 0);
  part2_ = new StatusGadget(status_, "", partWidth_, 0);
  status_->LayoutParts();
  RegisterImageClipboardFormat(HWindow);
  LoadToolImageLists(GetModule() ? GetModule()->GetHandle() : nullptr);
  // The bar itself comes once the menu mode is known (RebuildToolBar).
  if (!OneShotMode) BuildToolArea(false);
  gToolBarFrame = this;
  SetToolBarRebuildHook([] {
    if (gToolBarFrame) gToolBarFrame->RebuildToolBar();
  });
  RefreshFrameMenus();
  if (OneShotMode) EnterFullScreen();
  follow_.Remember(HWindow);
  gPluginScanFrame = HWindow;
  SetPluginRescanHook([] {
    if (gPluginScanFrame) RescanForNewPluginFolders(gPluginScanFrame);
  });
  StartFramePluginScan(HWindow);
  // Every colour well of the dialogs opens the program's own chooser.
  SetMaskColourChooser(&PickTitledRgbColour);
  SetGridColourChooser(&PickTitledRgbColour);
  SetFilterColourChooser(&PickTitledRgbColour);
  SetFilterGradationChooser(&SelectGradationFromFile);
  SetTransparencyDirection(TransparencyArrowDirection());
}

LRESULT QuorFrame::EvTimerMessage(WPARAM id, LPARAM) {
  if (id == kPluginScanTimer) StepFramePluginScan(HWindow);
  else DefaultProcessing();
  return 0;
}

void QuorFrame::BuildToolArea(bool withBar) {
  const int position = ToolBarPosition.Get() <= 3 ? ToolBarPosition.Get() : 0;
  std::unique_ptr<ToolBarPager> pager(new ToolBarPager(this, position >= 2));
  RFlatToolBar* bar = nullptr;
  if (withBar) {
    bar = new RFlatToolBar(pager.get(), kToolBarId, position);  // owned by the pager
    FillToolBar(*bar);
    pager->bar = bar;
  }
  static const TLocation kLocations[] = {Top, Bottom, Left, Right};
  const TLocation location = (PanelFlags.Get() & kToolBarShown) ? kLocations[position] : None;
  try {
    Insert(*pager, location);
    if (pager->GetHandle() && bar && bar->GetHandle()) bar->LayoutSession();
  } catch (...) {
    RemoveDecoration(*pager);
    throw;
  }
  pager_ = pager.release();
  toolBar_ = bar;
  if (HWindow) Layout();
}

void QuorFrame::FillToolBar(RFlatToolBar& bar) {
  const std::vector<uint8_t> entries = ReadToolBarEntries(ProgramSettings + kToolBarButtonsOffset, ToolBarButtonCount.Get());
  const bool fullMenu = MenuMode() == 2;
  const bool small = SmallToolButtons.Get() != 0;
  for (uint8_t e : entries) {
    if (e == kToolBarSeparator) {
      InsertMade(bar, [] { return new RFlatSeparatorGadget(kToolBarSeparatorWidth); });
      continue;
    }
    if (MainToolBarFullMenuOnly(e) && !fullMenu) continue;
    const int command = MainToolBarCommand(e);
    const int picture = small ? MainToolBarTips[e].smallPicture : command;
    InsertMade(bar, [&] { return new RFlatButtonGadget(picture, command); });
  }
  if (!entries.empty() && entries.back() != kToolBarSeparator)
    InsertMade(bar, [] { return new RFlatSeparatorGadget(kToolBarSeparatorWidth); });
}

void QuorFrame::RebuildToolBar() {
  if (pager_) {
    RemoveDecoration(*pager_);
    delete pager_;  // with the bar inside it
    pager_ = nullptr;
    toolBar_ = nullptr;
  }
  BuildToolArea(true);
}

void QuorFrame::RelayoutToolBar() {
  if (!pager_) return;
  const int position = ToolBarPosition.Get() <= 3 ? ToolBarPosition.Get() : 0;
  const bool vertical = position >= 2;
  // The pager's direction is fixed when its window is made: another direction needs a new one.
  if (pager_->IsVertical() != vertical || !toolBar_) {
    RebuildToolBar();
    return;
  }
  toolBar_->SetDirection(vertical ? TGadgetWindow::Vertical : TGadgetWindow::Horizontal);
  static const TLocation kLocations[] = {Top, Bottom, Left, Right};
  Insert(*pager_, (PanelFlags.Get() & kToolBarShown) ? kLocations[position] : None);
  if (pager_->GetHandle() && toolBar_->GetHandle()) toolBar_->LayoutSession();
  if (HWindow) Layout();
}

LRESULT QuorFrame::EvSysColourChange(WPARAM, LPARAM) {
  if (!OneShotMode) UiBackColor = ::GetSysColor(COLOR_BTNFACE);
  // The option panel's pages took the old face when they were made; a dialog of the program
  // may be using the panel, which then stays as it is.
  if (!RDialog::TopDialog()) RecreateToolOptionPanel();
  if (HWindow && pager_) RebuildToolBar();
  return DefaultProcessing();
}

LRESULT QuorFrame::EvRenderFormat(WPARAM format, LPARAM) {
  RenderClipboardFormat((UINT)format);
  return 0;
}

LRESULT QuorFrame::EvRenderAllFormats(WPARAM, LPARAM) {
  RenderAllClipboardFormats();
  return 0;
}

LRESULT QuorFrame::EvDestroyClipboard(WPARAM, LPARAM) {
  FreeClipboardCache();
  return 0;
}

// The printer follows a new default printer of WIN.INI at its next use.
LRESULT QuorFrame::EvWinIniChange(WPARAM wp, LPARAM section) {
  const LRESULT result = DefaultProcessing();
  if (RPrinter* printer = ExistingProgramPrinter()) printer->SelectPrinter(reinterpret_cast<const char*>(section));
  (void)wp;
  return result;
}

int QuorFrame::IsActiveChildMaximized() {
  TMDIClient* client = GetClientWindow();
  if (!client || !client->HWindow) return 0;
  BOOL maximized = FALSE;
  HWND active = (HWND)::SendMessageA(client->HWindow, WM_MDIGETACTIVE, 0, (LPARAM)&maximized);
  return active && maximized ? 1 : 0;
}

LRESULT QuorFrame::GrayTopMenus(WPARAM grey, LPARAM) {
  HMENU menu = ::GetMenu(HWindow);
  if (!menu) return 0;
  const int offset = IsActiveChildMaximized();
  // The pop-ups that work on pictures, after File (and the active child's system menu): the
  // full menu's seven up to ツール, the simple menu's five; ウィンドウ and ヘルプ (バージョン情報)
  // stay in the full menu.
  const int following = std::min(::GetMenuItemCount(menu) - offset - 1, MenuMode() == 2 ? 7 : 5);
  ::EnableMenuItem(menu, offset, MF_BYPOSITION | MF_ENABLED);
  for (int i = 1; i <= following; ++i)
    ::EnableMenuItem(menu, offset + i, MF_BYPOSITION | (grey ? MF_GRAYED : MF_ENABLED));
  ::DrawMenuBar(HWindow);
  return 0;
}

LRESULT QuorFrame::GrayTopMenuItem(WPARAM position, LPARAM enable) {
  HMENU menu = ::GetMenu(HWindow);
  if (!menu) return 0;
  ::EnableMenuItem(menu, (UINT)position + IsActiveChildMaximized(),
                   MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
  ::DrawMenuBar(HWindow);
  return 0;
}

void QuorFrame::SetPasteMenuForTile(bool on) {
  pasteForTile_ = on;
  ApplyPasteMenuTexts();
}

void QuorFrame::ApplyPasteMenuTexts() {
  HMENU menu = HWindow ? ::GetMenu(HWindow) : nullptr;
  if (!menu) return;
  const struct {
    UINT id;
    const char* normal;
    const char* tile;
  } items[] = {
      {CM_RTX_PASTE, "貼り付け(&P)\tCtrl+V", "タイルに貼り付け(&P)\tCtrl+V"},
      {CM_RTX_PASTE_PICTURE, "ピクチャー貼り付け(&N）", "タイルにピクチャー貼り付け(&N）"},
  };
  for (const auto& item : items) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(pasteForTile_ ? item.tile : item.normal);
    ::SetMenuItemInfoA(menu, item.id, FALSE, &info);
  }
}

void QuorFrame::SetStatusGuideId(UINT id) {
  guideId_ = id == 0xFFFF ? 0 : id;
  if (status_) status_->ShowHelpText(guideId_);
}

LRESULT QuorFrame::EvInitMenuPopupMessage(WPARAM popup, LPARAM index) {
  auto* menu = reinterpret_cast<HMENU>(popup);
  EvInitMenuPopup(menu, LOWORD(index), HIWORD(index) != 0);
  if (HIWORD(index)) return 0;
  // The mirror sub-menu is offered while a filter can run on the active picture.
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (HMENU sub = GetSubMenu(menu, i); sub && GetMenuItemID(sub, 0) == CM_RTX_MIRROR_HORZ)
      EnableMenuItem(menu, i, MF_BYPOSITION | (CanRunFilter() ? MF_ENABLED : MF_GRAYED));
  return 0;
}

LRESULT QuorFrame::EvMenuSelectMessage(WPARAM wp, LPARAM lp) {
  const UINT item = LOWORD(wp), flags = HIWORD(wp);
  const HMENU menu = reinterpret_cast<HMENU>(lp);
  TDecoratedMDIFrame::EvMenuSelect(item, flags, menu);
  if (!status_) return 0;
  if (flags == 0xFFFF && !menu) status_->ShowHelpText(guideId_);  // the menu closed
  else if (flags & (MF_POPUP | MF_SEPARATOR)) status_->SetGuidanceText("");
  else status_->ShowHelpText(item);
  return 0;
}

void QuorFrame::SetStatusTexts(const char* text1, const char* text2, const char* text3) {
  if (!part1_ || !part2_) return;
  part1_->SetText(text1 ? text1 : "");
  part2_->SetText(text2 ? text2 : "");
  if (text3) {
    if (!part3_) {
      part3_ = new StatusGadget(status_, "", partWidth_, 0);
      status_->LayoutParts();
    }
    part3_->SetText(text3);
  } else if (part3_) {
    delete part3_;
    part3_ = nullptr;
    status_->LayoutParts();
  }
}

// ---- icon menu items, palettes and the tool windows beside the frame ----

namespace {

// Greys the pop-ups that hold no item (the plug-in filters' while none are loaded), at any
// depth.
void GreyEmptyPopups(HMENU menu) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      if (::GetMenuItemCount(sub) == 0) ::EnableMenuItem(menu, i, MF_BYPOSITION | MF_GRAYED);
      else GreyEmptyPopups(sub);
    }
}

}  // namespace

void QuorFrame::RefreshFrameMenus() {
  if (!HWindow) return;
  HMENU menu = ::GetMenu(HWindow);
  // The menu bar itself is greyed as a whole while no picture is open.
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i)
    if (HMENU sub = ::GetSubMenu(menu, i)) GreyEmptyPopups(sub);
  RefreshRepeatFilterMenu();
  ApplyPasteMenuTexts();
  RebuildFramePluginMenu(HWindow);
  if (MakeIconMenuItems(menu, menuIcons_, GetModule() ? GetModule()->GetHandle() : nullptr))
    ::DrawMenuBar(HWindow);
}

LRESULT QuorFrame::EvSetCursorMessage(WPARAM, LPARAM hit) {
  if (HIWORD(hit) == WM_RBUTTONDOWN) {
    if (RDialog* dialog = RDialog::TopDialog(); dialog && dialog->GetHandle()) {
      ::PostMessageA(dialog->GetHandle(), WM_USER + 3, 0, 0);
      return TRUE;
    }
  }
  if (IsWaitCursor()) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
  }
  return DefaultProcessing();
}

LRESULT QuorFrame::EvWindowPosChangingMessage(WPARAM, LPARAM pos) {
  if (pos && IsScanInProgress()) reinterpret_cast<WINDOWPOS*>(pos)->flags |= SWP_NOZORDER;
  return DefaultProcessing();
}

LRESULT QuorFrame::EvEnterIdle(WPARAM source, LPARAM) {
  if (source == MSGF_MENU && (::GetKeyState(VK_F1) & 0x8000)) {
    helpRequest_ = true;
    PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  return DefaultProcessing();
}

LRESULT QuorFrame::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  if (helpRequest_ && !hWndCtl) {
    helpRequest_ = false;
    ShowProgramHelp(HWindow, (int)id, 1);
    return 0;
  }
  // The remembered tool (PostNextCommand) becomes current as the palette's click makes it;
  // a tool that became current meanwhile stays.
  if (!hWndCtl && (int32_t)id == RememberedToolCommand && NoToolIsCurrent())
    if (VDefView* view = CurrentView()) {
      view->RunToolCommand((int32_t)id);
      SelectCommandToolButton((int)id);
      UpdateToolOptionPanel();
      return 0;
    }
  if (!hWndCtl && id == CM_RTX_EFFECT_PALETTE) {
    ToggleFilterToolWin();
    return 0;
  }
  if (!hWndCtl && IsFilterCommandId((int32_t)id)) {
    // Every filter command runs from the frame's own message, once what is pending is done.
    if (TheClient && GetActiveDocumentWindow() && CurrentView())
      PostMessage(kRunFilterCommandMessage, id, (LPARAM)FilterCommandSource::kMenu);
    return 0;
  }
  return TDecoratedMDIFrame::EvCommand(id, hWndCtl, notifyCode);
}

LRESULT QuorFrame::EvRunFilterCommand(WPARAM id, LPARAM source) {
  if (VDefView* view = CurrentView())
    view->RunOnPicture([&] { RunFilterCommand((int32_t)id, static_cast<FilterCommandSource>(source)); });
  return 0;
}

void QuorFrame::EvCommandEnable(TCommandEnabler& ce) {
  // The effect palette's toggle and the filter commands have no entry of their own in the
  // application's table (the filters are a thousand places): the same enabler serves them.
  if (ce.GetId() == CM_RTX_EFFECT_PALETTE || IsFilterCommandId((int32_t)ce.GetId())) {
    EnableQuorCommand(ce);
    return;
  }
  TDecoratedMDIFrame::EvCommandEnable(ce);
}

// A document view asks for its tool's context menu at a screen point (x in the low word,
// y in the high word).
LRESULT QuorFrame::EvToolContextMenu(WPARAM, LPARAM lp) {
  ShowToolContextMenu(HWindow, GetModule() ? GetModule()->GetHandle() : nullptr, (short)LOWORD(lp), (short)HIWORD(lp),
                      menuIcons_);
  return 0;
}

LRESULT QuorFrame::EvMeasureItem(WPARAM, LPARAM lp) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
  if (!item || item->CtlType != ODT_MENU) return DefaultProcessing();
  MeasureIconMenuItem(*item);
  return TRUE;
}

LRESULT QuorFrame::EvDrawItem(WPARAM, LPARAM lp) {
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
  if (!item || item->CtlType != ODT_MENU) return DefaultProcessing();
  DrawMenuItemWithIcon(*item, menuIcons_);
  return TRUE;
}

// A change this frame made itself is not answered: realising again would change the system
// palette again and start the exchange over.
LRESULT QuorFrame::EvPaletteChanged(WPARAM changer, LPARAM) {
  const LRESULT result = DefaultProcessing();
  if ((HWND)changer != HWindow) RealizeAllDocumentPalettes();
  return result;
}

LRESULT QuorFrame::EvQueryNewPalette(WPARAM, LPARAM) {
  if (VDefWind* window = GetActiveDocumentWindow())
    if (auto* document = dynamic_cast<VDefData*>(window->GetDocument())) RealizeDocumentPaletteNow(document);
  return TRUE;
}

LRESULT QuorFrame::EvEnterSizeMove(WPARAM, LPARAM) {
  follow_.EnterSizeMove();
  return DefaultProcessing();
}

LRESULT QuorFrame::EvExitSizeMove(WPARAM, LPARAM) {
  follow_.Follow(HWindow);
  return DefaultProcessing();
}

LRESULT QuorFrame::EvMoveMessage(WPARAM, LPARAM) {
  const LRESULT result = DefaultProcessing();
  if (HWindow && !::IsIconic(HWindow) && !follow_.InMoveLoop()) follow_.Follow(HWindow);
  return result;
}

LRESULT QuorFrame::EvNcLButtonDown(WPARAM hit, LPARAM) {
  if (hit == HTCAPTION) follow_.CaptionPressed();
  return DefaultProcessing();
}

LRESULT QuorFrame::EvNcLButtonDblClk(WPARAM hit, LPARAM) {
  if (hit == HTCAPTION) follow_.CaptionReleased();
  return DefaultProcessing();
}

LRESULT QuorFrame::EvNcLButtonUp(WPARAM, LPARAM) {
  follow_.CaptionReleased();
  return DefaultProcessing();
}

LRESULT QuorFrame::EvActivateMessage(WPARAM state, LPARAM) {
  const LRESULT result = DefaultProcessing();
  if (HIWORD(state)) {
    ShowToolWindows(false);
  } else if (LOWORD(state) != WA_INACTIVE) {
    ShowToolWindows(true);
    ShowToolWindowsAnewAfterActivation();
  }
  return result;
}
