#include "phx/app/PhxFrame.h"

#include "phx/printing/PrnDevice.h"

#include <shellapi.h>

#include <cstring>

#include "framework/StatusWindow.h"
#include "phx/app/PhxAppl.h"
#include "phx/core/base/PhxIds.h"
#include "phx/app/PhxLock.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxInfoBar.h"
#include "phx/controls/SelModeTool.h"
#include "phx/output/ExtensionTools.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/base/PhxShell.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/ScannerAcquisition.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/windows/FramePopups.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/TreePaneSettings.h"
#include "framework/RDocWind.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "xtdhost/XTDProc.h"

namespace {

// The status bar's own fields after the framework's parts: free text, the active album's
// medium and the active pane's item count.
// The photo and count fields follow their texts.
constexpr int kTextFieldWidth = 0;
constexpr int kMediumFieldWidth = 0;
constexpr int kCountFieldWidth = 0;
constexpr uint16_t kReferenceAlbumKind = 1;

}  // namespace

PhxDecorationMakers& GetDecorationMakers() {
  static PhxDecorationMakers makers;
  return makers;
}

DEFINE_RESPONSE_TABLE1(PhxFrame, TDecoratedFrame)
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_RENDERFORMAT, EvRenderFormat),
  EV_MESSAGE(WM_RENDERALLFORMATS, EvRenderAllFormats),
  EV_MESSAGE(WM_DESTROYCLIPBOARD, EvDestroyClipboard),
  EV_WM_TIMER,
  EV_WM_MOVE,
  EV_WM_SIZE,
  EV_WM_MENUSELECT,
  EV_WM_SETCURSOR,
  EV_WM_PALETTECHANGED,
  EV_WM_QUERYNEWPALETTE,
  EV_WM_INITMENUPOPUP,
  EV_WM_MEASUREITEM,
  EV_WM_DRAWITEM,
  EV_WM_WININICHANGE,
  EV_COMMAND_AND_ID(CM_TREE_FOLDERS_ONLY, CmTreeLayout),
  EV_COMMAND_ENABLE(CM_TREE_FOLDERS_ONLY, CeTreeLayout),
  EV_COMMAND_AND_ID(CM_TREE_EVEN, CmTreeLayout),
  EV_COMMAND_ENABLE(CM_TREE_EVEN, CeTreeLayout),
  EV_COMMAND_AND_ID(CM_TREE_ALBUMS_ONLY, CmTreeLayout),
  EV_COMMAND_ENABLE(CM_TREE_ALBUMS_ONLY, CeTreeLayout),
END_RESPONSE_TABLE;

PhxFrame::PhxFrame(const char* title, int menuId, TWindow* client, PhxData* catalog)
    : TWindow(nullptr, title), TFrameWindow(nullptr, title, client),
      TDecoratedFrame(nullptr, title, client, false), catalog_(catalog),
      clipData_(std::make_unique<PhxClipData>()) {
  AssignMenu(menuId);
  Attr.Style &= ~WS_VISIBLE;
  Attr.Style |= WS_CLIPSIBLINGS;
  const GeneralSettingsA& a = GetGeneralSettingsA();
  Attr.X = a.left;
  Attr.Y = a.top;
  Attr.W = a.width;
  Attr.H = a.height;
  status_ = new PhxStatusBar(this, IDW_STATUSBAR);
  Insert(*status_, Bottom);
}

PhxFrame::~PhxFrame() {
  // The window goes while the clipboard owner lives: its going asks the owner to render
  // every delayed format, so what was copied stays on the clipboard.
  if (HWindow && ::IsWindow(HWindow)) Destroy();
}

const char* PhxFrame::GetClassName() { return kPhxWindowClass; }

TDecoratedFrame::TLocation PhxFrame::TreeLocation() const {
  switch (GetGeneralSettingsA().treePosition) {
    case kTreeRight: return Right;
    case kTreeTop: return Top;
    case kTreeBottom: return Bottom;
    default: return Left;
  }
}

// A bar that cannot be made is shown as a failure and stays away; the frame goes on.
void PhxFrame::PlaceDecoration(TWindow*& window, DecorationMaker maker, TLocation location) {
  try {
    if (!window && maker) window = maker(this, catalog_);
    if (window) Insert(*window, location);
  } catch (...) {
    ShowCaughtException(HWindow);
    delete window;
    window = nullptr;
  }
}

void PhxFrame::SetupWindow() {
  TDecoratedFrame::SetupWindow();
  clipData_->SetOwner(HWindow);
  // A converter asked without an owner shows its dialogs and boxes over the main window.
  SetConverterOwnerWindow(HWindow);
  ::DragAcceptFiles(HWindow, TRUE);
  PhxDecorationMakers& makers = GetDecorationMakers();
  const int32_t flags = GetGeneralSettingsA().displayFlags;
  if (flags & kShowInfoBar) {
    PlaceDecoration(infoBar_, makers.infoBar, Bottom);
    if (!infoBar_) GetGeneralSettingsA().displayFlags &= ~kShowInfoBar;
  }
  if (!(flags & kHideCommandBar)) PlaceDecoration(commandBar_, makers.commandBar, Left);
  PlaceDecoration(treePane_, makers.treePane, TreeLocation());
  PlaceDecoration(viewer_, makers.viewer, Bottom);
  if (flags & kShowToolBar) PlaceDecoration(toolBar_, makers.toolBar, Top);
  Layout();
  textField_ = new StatusGadget(status_, "", kTextFieldWidth, 0);
  mediumField_ = new StatusGadget(status_, "", kMediumFieldWidth, 0);
  countField_ = new StatusGadget(status_, "", kCountFieldWidth, 0);
  status_->LayoutParts();
  RefreshItemPanes(true);
}

// The kept edit is finished here, while the tree pane and the client layout its removal
// calls back still exist: the application deletes the main window before the catalog,
// which would otherwise drop the command only then, and write itself only after that.
void PhxFrame::CleanupWindow() {
  if (catalog_) catalog_->SetLastCommand(nullptr);
  GeneralSettingsA& a = GetGeneralSettingsA();
  a.maximized = IsZoomed() ? 1 : 0;
  if (!IsZoomed() && !IsIconic()) {
    RECT r;
    ::GetWindowRect(HWindow, &r);
    a.left = r.left;
    a.top = r.top;
    a.width = r.right - r.left;
    a.height = r.bottom - r.top;
  }
  KillMonitorTimer();
  if (ConverterOwnerWindow() == HWindow) SetConverterOwnerWindow(nullptr);
  TDecoratedFrame::CleanupWindow();
}

void PhxFrame::RestartMonitorTimer() {
  monitoringDue_ = false;
  if (!HWindow) return;
  KillMonitorTimer();
  int32_t interval = GetGeneralSettingsA().monitorInterval;
  if (interval <= 0) interval = 3000;
  timerId_ = ::SetTimer(HWindow, kMonitorTimerId, (UINT)interval, nullptr) ? kMonitorTimerId : 0;
}

void PhxFrame::KillMonitorTimer() {
  if (timerId_ && HWindow) ::KillTimer(HWindow, timerId_);
  timerId_ = 0;
}

void PhxFrame::EvTimer(UINT id) {
  if (id != timerId_ || timerId_ == 0) return;
  KillMonitorTimer();
  monitoringDue_ = true;
}

void PhxFrame::EvMove(const TPoint& origin) {
  TWindow::EvMove(origin);
  if (IsZoomed() || IsIconic()) return;
  GeneralSettingsA& a = GetGeneralSettingsA();
  a.left = Attr.X;
  a.top = Attr.Y;
}

void PhxFrame::EvSize(UINT sizeType, const TSize& size) {
  TDecoratedFrame::EvSize(sizeType, size);
  GeneralSettingsA& a = GetGeneralSettingsA();
  a.maximized = sizeType == SIZE_MAXIMIZED ? 1 : 0;
  if (sizeType == SIZE_RESTORED && HWindow) {
    RECT r;
    ::GetWindowRect(HWindow, &r);
    a.width = r.right - r.left;
    a.height = r.bottom - r.top;
  }
}

void PhxFrame::EvMenuSelect(UINT item, UINT flags, HMENU menu) {
  TDecoratedFrame::EvMenuSelect(item, flags, menu);
  if ((flags == 0xFFFF && !menu) || (flags & MF_POPUP)) item = 0;
  if (!status_ || !status_->HWindow) return;
  const PhxPasteLib* targets = item == CM_PASTE_ENTRY ? PhxPasteLib::Instance() : nullptr;
  const PhxPasteApp* target = targets ? targets->FindTargetUnderForeground() : nullptr;
  if (item == 0)
    status_->SetGuidanceText(status_->DefaultText().c_str());
  else if (target)
    status_->SetGuidanceText(target->HintText().c_str());
  else
    status_->ShowHelpText(item);
}

namespace {

// The Tools menu: the pop-up that holds the bar customisation or the mobile conversion.
bool IsToolsMenu(HMENU popup) {
  for (int i = 0, n = ::GetMenuItemCount(popup); i < n; ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    if (id == CM_CONVERT_FOR_MOBILE || id == CM_CUSTOMISE_BARS2) return true;
  }
  return false;
}

// The extension tools' submenu goes at the end of the Tools menu once; its entry is
// enabled when it holds a tool (the tools' own items follow the marked photos).
void ShowExtensionTools(HMENU tools) {
  int entry = -1;
  for (int i = 0, n = ::GetMenuItemCount(tools); i < n && entry < 0; ++i) {
    char text[64] = {};
    if (::GetSubMenu(tools, i) && ::GetMenuStringA(tools, i, text, sizeof text, MF_BYPOSITION) &&
        std::strcmp(text, "拡張機能") == 0)
      entry = i;
  }
  if (entry < 0) {
    ExtensionMenuBuild(tools);
    entry = ::GetMenuItemCount(tools) - 1;
  }
  const int first = ExtensionFirstCommand();
  if (first >= 0 && entry >= 0 && ::GetSubMenu(tools, entry))
    ::EnableMenuItem(tools, entry, MF_BYPOSITION | MF_ENABLED);
}

}  // namespace

// The submenus follow what their items act on before the items themselves are asked.
void PhxFrame::EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu) {
  if (!sysMenu) {
    SubmenuState state;
    auto* tree = dynamic_cast<PhxTreeWin*>(treePane_);
    state.treeFocused = tree && tree->HasFocus();
    PhxPane* pane = ActivePane();
    state.paneItems = pane && pane->Count() > 0;
    state.folderMarks = pane && pane->Album() && pane->Album()->Kind() == kFolderAlbum && pane->MarkedCount() > 0;
    auto* space = dynamic_cast<PhxSpace*>(GetClientWindow());
    PhxWind* window = space ? space->Current() : nullptr;
    const HWND focus = ::GetFocus();
    if (pane && pane->HWindow && focus == pane->HWindow)
      state.effects = window && IsWindCommandEnabled(*window, CM_ADJUST_MENU);
    else if (viewer_ && viewer_->HWindow && focus && ::IsChild(viewer_->HWindow, focus))
      state.effects = BuiltInViewerCanEdit();
    EnableMainSubmenus(popup, state);
    if (IsToolsMenu(popup)) ShowExtensionTools(popup);
    // The pane's popup: its Enter entry opens, or pastes into the program under PHX.
    if (window && (::GetMenuState(popup, CM_OPEN_ENTRIES, MF_BYCOMMAND) != 0xFFFFFFFF ||
                   ::GetMenuState(popup, CM_PASTE_ENTRY, MF_BYCOMMAND) != 0xFFFFFFFF))
      UpdateEnterMenuItem(*window, popup);
  }
  TDecoratedFrame::EvInitMenuPopup(popup, index, sysMenu);
}

void PhxFrame::EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item) {
  if (!MeasureFramePopupItem(item)) TDecoratedFrame::EvMeasureItem(id, item);
}

void PhxFrame::EvDrawItem(UINT id, DRAWITEMSTRUCT& item) {
  if (!DrawFramePopupItem(item)) TDecoratedFrame::EvDrawItem(id, item);
}

bool PhxFrame::EvSetCursor(HWND, UINT, UINT) {
  if (status_ && status_->InProgress()) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return true;
  }
  return DefaultProcessing() != 0;
}

void PhxFrame::EvPaletteChanged(HWND changer) {
  if (changer != HWindow && catalog_) catalog_->RealizePalette(true);
}

bool PhxFrame::EvQueryNewPalette() {
  if (catalog_) catalog_->RealizePalette(false);
  return true;
}

// The main window comes back to the front (after a question, a dialog or another program)
// with the keys where they were: the window that had them when it went to the back takes
// them again while it still shows (a tree after its removal question, the album pane after
// the memo); else the album layout hands them to the pane in front.
LRESULT PhxFrame::EvActivate(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == WA_INACTIVE) {
    const HWND focus = ::GetFocus();
    focusKept_ = focus && ::IsChild(HWindow, focus) ? focus : nullptr;
  }
  return ::DefWindowProcA(HWindow, WM_ACTIVATE, wp, lp);
}

LRESULT PhxFrame::EvSetFocusMsg(WPARAM wp, LPARAM) {
  const HWND kept = focusKept_;
  focusKept_ = nullptr;
  if (kept && ::IsWindow(kept) && ::IsChild(HWindow, kept) && ::IsWindowVisible(kept) && ::IsWindowEnabled(kept)) {
    ::SetFocus(kept);
    return 0;
  }
  TFrameWindow::EvSetFocus(reinterpret_cast<HWND>(wp));
  return 0;
}

// While a scan runs, the acquisition program stays in front of the album program.
LRESULT PhxFrame::EvActivateApp(WPARAM wp, LPARAM lp) {
  if (wp) BringScannerProgramToFront();
  return ::DefWindowProcA(HWindow, WM_ACTIVATEAPP, wp, lp);
}

void PhxFrame::RebuildDecorations() {
  if (!HWindow) return;
  PhxDecorationMakers& makers = GetDecorationMakers();
  const int32_t flags = GetGeneralSettingsA().displayFlags;
  FitTreePane();  // before any layout: a pane moved to another side keeps no size of the old one
  if (flags & kShowInfoBar) {
    PlaceDecoration(infoBar_, makers.infoBar, Bottom);
    if (!infoBar_) GetGeneralSettingsA().displayFlags &= ~kShowInfoBar;
  } else {
    DropDecoration(infoBar_);
  }
  if (!(flags & kHideCommandBar)) PlaceDecoration(commandBar_, makers.commandBar, Left); else DropDecoration(commandBar_);
  if (treePane_) Insert(*treePane_, TreeLocation());
  if (flags & kShowToolBar) PlaceDecoration(toolBar_, makers.toolBar, Top); else DropDecoration(toolBar_);
  Layout();
  RefreshItemPanes(true);
}

void PhxFrame::RebuildBars() {
  if (!HWindow) return;
  DropDecoration(toolBar_);
  DropDecoration(commandBar_);
  RebuildDecorations();
}

// The member lets the bar go before the frame forgets it: the removal lays the frame out,
// and a layout that still found the bar would place it again and keep it after its deletion.
void PhxFrame::DropDecoration(TWindow*& window) {
  TWindow* gone = window;
  if (!gone) return;
  window = nullptr;
  RemoveDecoration(*gone);
  gone->Destroy();
  delete gone;
}

bool PhxFrame::PreProcessMsg(MSG& msg) {
  auto* tree = dynamic_cast<PhxTreeWin*>(treePane_);
  if (!tree || !tree->LabelEditing()) return TDecoratedFrame::PreProcessMsg(msg);
  const HACCEL accelerators = HAccel;
  HAccel = nullptr;
  const bool taken = TDecoratedFrame::PreProcessMsg(msg);
  HAccel = accelerators;
  return taken;
}

void PhxFrame::Layout() {
  if (layingOut_) return;  // an Insert below asks again: the layout runs once, at the end
  TWindow* client = GetClientWindow();
  if (!viewer_ || !client) {
    TDecoratedFrame::Layout();
    return;
  }
  // The decorations that bound the album layout on its left and right, before anything moves.
  TLayoutMetrics cm;
  GetChildLayoutMetrics(*client, cm);
  TWindow* leftOf = cm.X.Relationship == lmRightOf ? cm.X.RelWin : nullptr;
  TWindow* rightOf = cm.Width.Relationship == lmLeftOf ? cm.Width.RelWin : nullptr;
  layingOut_ = true;
  const TLocation treeAt = TreeLocation();
  if (infoBar_) Insert(*infoBar_, Bottom);
  if (commandBar_) Insert(*commandBar_, Left);
  if (treePane_) Insert(*treePane_, treeAt);
  Insert(*viewer_, Bottom);
  if (toolBar_) Insert(*toolBar_, Top);
  layingOut_ = false;

  const int32_t flags = GetGeneralSettingsA().displayFlags;
  const bool sideTree = treePane_ && (treeAt == Left || treeAt == Right);
  const bool commandBar = commandBar_ && !(flags & kHideCommandBar);
  auto tie = [this](TWindow* w, const auto& change) {
    TLayoutMetrics m;
    if (!w || !GetChildLayoutMetrics(*w, m)) return;
    change(m);
    SetChildLayoutMetrics(*w, m);
  };
  auto asWideAsTheAlbums = [&](TLayoutMetrics& m) {
    if (leftOf) m.X.RightOf(leftOf); else m.X.SameAs(lmParent, lmLeft);
    if (rightOf) m.Width.LeftOf(rightOf); else m.Width.SameAs(lmParent, lmRight);
  };
  auto bottomAt = [](TWindow* other) {
    return [other](TLayoutMetrics& m) { m.Height.Set(lmBottom, lmSameAs, other, lmBottom); };
  };
  auto topAt = [](TWindow* other) {
    return [other](TLayoutMetrics& m) { m.Y.Set(lmTop, lmSameAs, other, lmTop); };
  };
  tie(viewer_, asWideAsTheAlbums);
  if (sideTree) tie(treePane_, bottomAt(viewer_));
  if (commandBar) tie(commandBar_, bottomAt(viewer_));
  if (toolBar_) {
    tie(toolBar_, asWideAsTheAlbums);
    if (sideTree) tie(treePane_, topAt(toolBar_));
    if (treePane_ && treeAt == Top) toolBar_->Invalidate();
    if (commandBar && (flags & kShowToolBar)) tie(commandBar_, topAt(toolBar_));
  }
  if (treePane_ && !sideTree) {
    tie(treePane_, asWideAsTheAlbums);
    if (commandBar && treeAt == Bottom) tie(commandBar_, bottomAt(treePane_));
    if (commandBar && treeAt == Top) tie(commandBar_, topAt(treePane_));
  }
  TDecoratedFrame::Layout();
}

// A tree pane moved to another side takes the width or height stored for that side (a
// quarter of the client area until the user sizes it).
void PhxFrame::FitTreePane() {
  if (!treePane_ || !treePane_->HWindow) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  const TRect r = treePane_->GetWindowRect();
  const TLocation at = TreeLocation();
  if (at == Top || at == Bottom) {
    if (TreePaneHeight() <= 0) TreePaneHeight() = c.bottom / 4;
    treePane_->Attr.H = TreePaneHeight();
    treePane_->SetWindowPos(nullptr, 0, 0, r.Width(), TreePaneHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    if (TreePaneWidth() <= 0) TreePaneWidth() = c.right / 4;
    treePane_->Attr.W = TreePaneWidth();
    treePane_->SetWindowPos(nullptr, 0, 0, TreePaneWidth(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void PhxFrame::SetTreePaneSize(int size) {
  if (size < 3) size = 3;
  if (!treePane_ || !treePane_->HWindow) return;
  const TLocation at = TreeLocation();
  const bool height = at == Top || at == Bottom;
  const TRect r = treePane_->GetWindowRect();
  if ((height ? r.Height() : r.Width()) == size) return;
  if (height) {
    TreePaneHeight() = size;
    treePane_->Attr.H = size;
    treePane_->SetWindowPos(nullptr, 0, 0, r.Width(), size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    TreePaneWidth() = size;
    treePane_->Attr.W = size;
    treePane_->SetWindowPos(nullptr, 0, 0, size, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Insert(*treePane_, at);
  Layout();
  if (!catalog_) return;
  for (int i = 0; RDocWind* w = catalog_->WindowAt(i); ++i)
    if (w->HWindow)
      ::SetWindowPos(w->HWindow, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PhxFrame::CmTreeLayout(WPARAM id) {
  if (treePane_ && treePane_->HWindow) treePane_->SendMessage(WM_COMMAND, id, 0);
}

void PhxFrame::CeTreeLayout(TCommandEnabler& ce) {
  auto* tree = dynamic_cast<PhxTreeWin*>(treePane_);
  const int command = static_cast<int>(ce.GetId());
  ce.Enable(tree && tree->HWindow && tree->OptionEnabled(command));
  ce.SetCheck(tree && tree->OptionState(command) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void PhxFrame::SetTreePosition(int position, bool relayout) {
  GetGeneralSettingsA().treePosition = (int16_t)position;
  if (relayout) RebuildDecorations();
}

void PhxFrame::SetStatusText(const char* text) {
  if (textField_) textField_->SetText(text ? text : "");
}

void PhxFrame::ClearStatusText() { SetStatusText(""); }

// Dropped folders become albums; the application decides.
LRESULT PhxFrame::EvDropFiles(WPARAM wp, LPARAM) {
  if (PhxAppl* app = GetAppl())
    app->EvDropFiles((HDROP)wp);
  else
    ::DragFinish((HDROP)wp);
  return 0;
}

// ---- the panes of the focused photo ---------------------------------------------------

PhxPane* PhxFrame::ActivePane() const {
  auto* space = dynamic_cast<PhxSpace*>(GetClientWindow());
  PhxWind* window = space ? space->Current() : nullptr;
  return window ? window->Pane() : nullptr;
}

// The pane's current photo while the pane has the keyboard focus: with the focus in the tree
// or elsewhere there is none.
PhxItemInfo* PhxFrame::FocusedItem() const {
  PhxPane* pane = ActivePane();
  if (!pane || !pane->HWindow) return nullptr;
  const HWND focus = ::GetFocus();
  if (!focus || (focus != pane->HWindow && !::IsChild(pane->HWindow, focus))) return nullptr;
  const int i = pane->Current();
  return i >= 0 && i < pane->Count() ? pane->Entry(i) : nullptr;
}

InfoBarPhoto InfoBarPhotoOf(const PhxItemInfo& item) {
  const ItemRecord& r = item.Record();
  InfoBarPhoto p;
  p.path = item.GetFullPath();
  p.flags = r.flags;
  p.colorType = r.colorType;
  p.colors = r.colors;
  p.width = r.width;  // as displayed: a quarter turn has swapped them already
  p.height = r.height;
  p.xResolution = r.xResolution;
  p.yResolution = r.yResolution;
  p.fileSize = r.fileSize;
  p.date = r.date;
  p.time = r.time;
  p.typeName = GetFileTypeName(p.path.c_str());
  p.exif = item.GetExifText();
  return p;
}

void PhxFrame::RefreshItemPanes(bool force) {
  if (!HWindow) return;
  PhxPane* pane = ActivePane();
  PhxItemInfo* item = pane ? pane->Entry(pane->Current()) : nullptr;
  const GeneralSettingsA& a = GetGeneralSettingsA();
  ItemPanesKey key;
  key.pane = pane;
  key.item = item;
  const PhxItemInfo* viewerItem = BuiltInViewerCurrentItem();
  key.viewerItem = viewerItem;
  key.count = pane ? pane->Count() : -1;
  key.itemFlags = item ? item->Record().flags : 0;
  key.viewerItemFlags = viewerItem ? viewerItem->Record().flags : 0;
  key.focusedItem = FocusedItem();
  key.displayFlags = a.displayFlags;
  key.infoLineKind = a.infoLineKind;
  if (!force && key == itemPanesKey_) return;
  itemPanesKey_ = key;

  std::string itemText, countText;
  if (pane) {
    countText = StatusCountText(pane->Count());
    PhxCategory* album = pane->Album();
    if (infoBar_ && album) {
      // The photo's details are on the information bar: the pane names the medium.
      const PathInfo* location = &album->Location();
      if (album->Kind() == kReferenceAlbumKind) {
        location = item ? (item->OwnLocation() ? item->OwnLocation() : &album->Location()) : nullptr;
      }
      if (location) itemText = StatusMediumText(location->DriveType());
    } else if (item) {
      itemText = StatusPhotoText(InfoBarPhotoOf(*item));
    }
  }
  if (mediumField_) mediumField_->SetText(itemText.c_str());
  if (countField_) countField_->SetText(countText.c_str());
  RefreshInfoBar(this);
}

LRESULT PhxFrame::EvRenderFormat(WPARAM wp, LPARAM) {
  clipData_->RenderFormat(static_cast<UINT>(wp));
  return 0;
}

LRESULT PhxFrame::EvRenderAllFormats(WPARAM, LPARAM) {
  clipData_->RenderAllFormats();
  return 0;
}

LRESULT PhxFrame::EvDestroyClipboard(WPARAM, LPARAM) {
  clipData_->Clear();
  return 0;
}

void PhxFrame::EvWinIniChange(const char* section) {
  if (PrnDefaultPrinter* watcher = PrnDefaultPrinter::Instance()) watcher->OnSettingChange(section);
  DefaultProcessing();
}
