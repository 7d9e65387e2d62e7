/*
 * Runs the pane with the folder tree and the album tree, each with a row of five buttons and a
 * caption for list mode. Settings and window size go through ComputeTreeGeometry into geometry_,
 * which PlaceTrees, LayoutGadgets, HitZone and the painting share, so the layout must be computed
 * before the buttons are set. Tree notifications arrive in EvNotify: a selection becomes the
 * active album or remembered group, and a finished label edit or a drop becomes a command object
 * handed to the catalog. Menu states, button states and checks before a command runs come from one
 * snapshot, CommandState. Screen positions of a bar or edge drag live in dragRect_ until EndDrag
 * turns them into settings.
 */
#include "phx/windows/PhxTreeWin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/BarGadgets.h"
#include "phx/controls/PhxDesign.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/TreeCommandStates.h"
#include "phx/windows/TreeIconDialog.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TXOwl.h"

namespace {

constexpr int kDragCursor = 7;
constexpr int kHandCursor = 4;
constexpr COLORREF kButtonMask = RGB(192, 192, 192);

// The button rows, folder tree's first: command, pictures, wide (a change button with
// chamfered frames) or a state button, and the tip's index (plus the state where it shows).
struct TreeGadgetRow {
  // The second picture is 0 for buttons with one state. Where tipFollowsState is set, GadgetTip
  // adds the button's picture state to tip, so the two texts must lie next to each other in
  // kTreeGadgetTips.
  int command;
  int picture, second;
  bool wide;
  int tip;
  bool tipFollowsState;
};
// The order is fixed: entries 0-4 are the folder tree's row, 5-9 the album tree's. MakeGadgets
// inserts them in this order and LayoutGadgets finds button i of tree t as gadget 5 * t + i, so a
// new button needs changes there and to the count of 10.
constexpr TreeGadgetRow kTreeGadgets[10] = {
    {CM_REGISTER_FOLDER, 261, 0, true, 0, false},   {CM_TREE_VIEW_FOLDER, 262, 263, false, 1, true},
    {CM_TREE_UP_FOLDER, 264, 0, false, 3, false},         {CM_TREE_OPTIONS_FOLDER, 265, 0, false, 4, false},
    {CM_TREE_SHARE_FOLDER, 266, 267, false, 5, true},     {CM_NEW_ALBUM, 268, 0, true, 7, false},
    {CM_TREE_VIEW_ALBUM, 269, 270, false, 1, true},       {CM_TREE_UP_ALBUM, 264, 0, false, 3, false},
    {CM_TREE_OPTIONS_ALBUM, 265, 0, false, 4, false},     {CM_TREE_SHARE_ALBUM, 266, 267, false, 5, true},
};
const char* const kTreeGadgetTips[9] = {
    "フォルダ登録", "ツリー表示に切り替え", "リスト表示に切り替え", "１つ上の階層へ", "メニュー表示",
    "一覧サイズを縮小する", "一覧サイズを拡大する", "アルバム新規作成", "一覧を閉じる",
};

// The list-mode caption above a tree: the path of the listed group.
class TitleStatic : public TWindow {
 public:
  explicit TitleStatic(TWindow* parent) : TWindow(parent, nullptr) {
    // Created without WS_VISIBLE: PlaceTrees shows or hides the caption with each layout,
    // according to captionShown.
    Attr.Style = WS_CHILD;
    font_.Reset(CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック"));
  }
  const char* GetClassName() override { return "PhxTreeTitle"; }
  void SetText(const char* text) {
    // lstrcpynA copies at most 99 bytes and always ends the text with a zero, but it may cut a
    // two-byte character in half, so a long text has to be shortened before it comes here. The
    // window need not exist yet; the text is kept for the first paint.
    lstrcpynA(text_, text ? text : "", sizeof text_);
    if (HWindow) {
      ::InvalidateRect(HWindow, nullptr, FALSE);
      ::UpdateWindow(HWindow);
    }
  }
  const char* Text() const { return text_; }
  LRESULT EvPaintMsg(WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(HWindow, &ps);
    RECT r;
    ::GetClientRect(HWindow, &r);
    // The whole client area is filled here, which is why SetText can invalidate without erasing
    // the background.
    ScopedGdiObject<HBRUSH> back(CreateSolidBrush(RGB(204, 204, 204)));
    FillRect(dc, &r, back.Get());
    HGDIOBJ old = SelectObject(dc, font_.Get());
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutA(dc, 3, 2, ETO_CLIPPED, &r, text_, lstrlenA(text_), nullptr);
    // The font is taken out of the DC before the pen's turn, and the pen likewise before its
    // scoped owner deletes it; a GDI object must not be deleted while it is selected into a DC.
    SelectObject(dc, old);
    ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(128, 128, 128)));
    old = SelectObject(dc, pen.Get());
    MoveToEx(dc, 0, r.bottom, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, r.right, 0);
    SelectObject(dc, old);
    ::EndPaint(HWindow, &ps);
    return 0;
  }

 private:
  ScopedGdiObject<HFONT> font_;
  // The caption keeps 99 bytes; UpdateCaption cuts a longer path on a whole character.
  char text_[100] = {};
  DECLARE_RESPONSE_TABLE(TitleStatic);
};

DEFINE_RESPONSE_TABLE1(TitleStatic, TWindow)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
END_RESPONSE_TABLE;

}  // namespace

// ---- geometry -----------------------------------------------------------------------------

TreePaneLayout ComputeTreeGeometry(int position, int p, int w, int h, int leadTree, const bool captionWanted[2]) {
  // The areas are worked out for the leading tree first (it gets the left or top place) and then
  // stored by tree index, 0 for the folder tree and 1 for the album tree. Positions 2 and 3 put
  // the trees side by side, 0 and 1 stack them. The zeroed layout leaves both shareState values at
  // 0 unless a branch sets them.
  TreePaneLayout g{};
  const int lead = leadTree == 1 ? 1 : 0, other = 1 - lead;
  if (position == 2 || position == 3) {
    // The leading width is p percent of w, kept at 5 or more and at w - 5 or less, followed by a
    // 3-pixel bar. With w = 800 and p = 50 the leading tree takes 0-400 and the other starts at
    // 403 with a width of 397.
    int d = p * w / 100;
    d = d > 4 ? std::min(d, w - 5) : 5;
    g.areaStart[lead] = 0;
    g.areaSize[lead] = d;
    g.areaStart[other] = d + 3;
    g.areaSize[other] = w - d - 3;
    // Position 3 shifts everything down by 3 pixels. The tree's bottom comes out as h + l - 3: h
    // at position 3, h - 3 at position 2. Either way the 3 pixels of the free edge that HitZone
    // tests stay clear of child windows.
    const int l = position == 3 ? 3 : 0;
    for (int t = 0; t < 2; ++t) {
      g.captionShown[t] = captionWanted[t];
      const int offset = captionWanted[t] ? 49 : 29;
      g.tree[t] = RECT{g.areaStart[t], offset + l, g.areaStart[t] + g.areaSize[t], offset + l + (h - offset - 3)};
      g.caption[t] = RECT{g.areaStart[t], l + 28, g.areaStart[t] + g.areaSize[t], l + 48};
    }
  } else {
    // The leading height is held between 30 and h - 30, the lower limit being tested first. With h
    // = 600, p = 100 gives 600, cut to 570; the other tree then starts at 573 with 600 - 570 - 4 =
    // 26 pixels, room for little more than its button row.
    int d = p * h / 100;
    if (d <= 29) {
      d = 30;
    } else if (d > h - 30) {
      d = h - 30;
      // At this upper limit the other tree counts as reduced: its share button shows state 1 (the
      // tip for enlarging), the leading tree's state 0 (the tip for reducing).
      g.shareState[lead] = 0;
      g.shareState[other] = 1;
    }
    g.areaStart[lead] = 0;
    g.areaSize[lead] = d;
    g.areaStart[other] = d + 3;
    g.areaSize[other] = h - d - 4;
    const int o = position == 1 ? 3 : 0;
    for (int t = 0; t < 2; ++t) {
      g.captionShown[t] = captionWanted[t] && g.areaSize[t] > 5;
      // The button row takes 25 pixels, or 41 with the caption, and 6 more in the leading row.
      // With h = 600, p = 50 and no captions the leading tree runs from 31 to 300, the other from
      // 303 + 25 = 328 to 599. The height can turn negative in a small area: 26 - 41 = -15, which
      // PlaceTrees raises to 0.
      int offset = g.captionShown[t] ? 41 : 25;
      if (t == lead) offset += 6;
      const int top = g.areaStart[t] + offset;
      // Each tree is 3 pixels narrower than the pane; o moves that gap to the left side at
      // position 1, where the left edge is the one that can be dragged.
      g.tree[t] = RECT{o, top, o + w - 3, top + g.areaSize[t] - offset};
      g.caption[t] = RECT{o + 1, top - 16, o + 1 + w - 5, top};
    }
  }
  return g;
}

// Returns the index of a popup inside menu resource 3, so the numbers must follow the order of the
// popups there. Without an item the answer depends on the listed group: in list mode inside a
// group it is that tree's group menu, 7 or 8, otherwise the tree's root menu, 0 or 4.
int TreePopupFor(bool folderTree, bool listMode, uint32_t listedGroup, bool hasItem, bool albumItem, int albumKind,
                 int menuKind, bool* removeIconCommand) {
  if (removeIconCommand) *removeIconCommand = false;
  if (!hasItem) {
    if (listMode && folderTree && listedGroup != kRootGroupId) return 7;
    if (listMode && !folderTree && listedGroup != kAlbumTreeRootId) return 8;
    return folderTree ? 0 : 4;
  }
  if (albumItem) {
    if (albumKind == kFolderAlbum) return 1;
    // Parts albums share popup 2 with the reference albums, but ChangeIcon has no icon list for
    // them, so the caller is told to take the icon command out.
    if (albumKind == kPartsAlbum && removeIconCommand) *removeIconCommand = true;
    return 2;
  }
  switch (menuKind) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case -2: return 0;
    default: return folderTree ? 7 : 8;
  }
}

// ---- the pane -----------------------------------------------------------------------------

// Every command of the pane asks the one state function for its state (CeCommand).
#define TREE_ENABLE(id) EV_COMMAND_ENABLE(id, CeCommand)
// Pairs each handler with CeCommand, so a command entered through these macros cannot be left
// without its state. The AND_ID forms pass the command id on, which lets CmGadget and CmOption
// each serve many commands.
#define TREE_GADGET(id) EV_COMMAND_AND_ID(id, CmGadget), TREE_ENABLE(id)
#define TREE_OPTION(id) EV_COMMAND_AND_ID(id, CmOption), TREE_ENABLE(id)
#define TREE_COMMAND(id, method) EV_COMMAND(id, method), TREE_ENABLE(id)

DEFINE_RESPONSE_TABLE1(PhxTreeWin, TControlBar)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenuMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUpMsg),
  EV_MESSAGE(WM_CANCELMODE, EvCancelModeMsg),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  TREE_GADGET(CM_TREE_VIEW_FOLDER),
  TREE_GADGET(CM_TREE_FOLDER_NO_BUTTON),
  TREE_GADGET(CM_TREE_UP_FOLDER),
  TREE_GADGET(CM_TREE_SHARE_FOLDER),
  TREE_GADGET(CM_TREE_OPTIONS_FOLDER),
  TREE_GADGET(CM_TREE_VIEW_ALBUM),
  TREE_GADGET(CM_TREE_ALBUM_NO_BUTTON),
  TREE_GADGET(CM_TREE_UP_ALBUM),
  TREE_GADGET(CM_TREE_SHARE_ALBUM),
  TREE_GADGET(CM_TREE_OPTIONS_ALBUM),
  TREE_GADGET(CM_TREE_CHANGE_ICON),
  TREE_OPTION(CM_TREE_FOLDERS_ONLY),
  TREE_OPTION(CM_TREE_EVEN),
  TREE_OPTION(CM_TREE_ALBUMS_ONLY),
  TREE_OPTION(CM_TREE_PATHS),
  TREE_OPTION(CM_TREE_CAPTION_FOLDER),
  TREE_OPTION(CM_TREE_LARGE_FOLDER),
  TREE_OPTION(CM_TREE_SMALL_FOLDER),
  TREE_OPTION(CM_TREE_SORT_FOLDER),
  TREE_OPTION(CM_TREE_CAPTION_ALBUM),
  TREE_OPTION(CM_TREE_LARGE_ALBUM),
  TREE_OPTION(CM_TREE_SMALL_ALBUM),
  TREE_OPTION(CM_TREE_SORT_ALBUM),
  TREE_OPTION(CM_TREE_MOVE_INTO),
  TREE_OPTION(CM_TREE_MOVE_AFTER),
  TREE_OPTION(CM_TREE_MOVE_CANCEL),
  TREE_COMMAND(CM_TREE_RENAME_ALBUM, CmRenameAlbum),
  TREE_COMMAND(CM_TREE_RENAME_GROUP, CmRenameGroup),
  TREE_COMMAND(CM_DELETE_ENTRIES, CmRemove),
  TREE_COMMAND(CM_TREE_OPEN_FOLDER, CmOpenFolder),
  TREE_COMMAND(CM_TREE_EXPLORE_FOLDER, CmExploreFolder),
  TREE_COMMAND(CM_TREE_ALBUM_INFO, CmAlbumInfo),
  TREE_COMMAND(CM_TREE_MOVE_LOCATION, CmMoveLocation),
  TREE_ENABLE(CM_TREE_OUTPUT_HOOKS),
  TREE_COMMAND(CM_TREE_WRITE_TO_CD, CmWriteToCd),
END_RESPONSE_TABLE;

PhxTreeWin::PhxTreeWin(TWindow* parent, PhxData* catalog, PhxSpace* space)
    : TWindow(parent, nullptr),
      TControlBar(parent, Horizontal, new TGadgetWindowFont(10)),
      catalog_(catalog),
      space_(space) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SetShrinkWrap(false, false);
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 0, 0, 0, 0);
  Attr.W = 200;
  Attr.H = 200;
  small_ = MakeTreeIconList(1);
  large_ = MakeTreeIconList(2);
  // The pickers are given the handle of a list this pane owns, so the destructor has to withdraw
  // it before small_ goes away.
  SetGroupTreePaneIcons(*small_);  // the group pickers draw from the same list
  dragCursor_ = ::LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDragCursor));
  TreePaneSettings& s = GetTreePaneSettings();
  // The setting holds the percentage plus one, so that 0 can mean not set yet: 51 is 50 percent
  // and 101 gives the leading tree everything the limits allow.
  if (s.split == 0) s.split = 51;
  // The stored width (left or right) or height (top or bottom); a quarter of the main
  // window's client area until the user drags the edge.
  if (parent && parent->HWindow) {
    RECT c;
    ::GetClientRect(parent->HWindow, &c);
    if (TreePanePosition() >= 2) {
      if (TreePaneHeight() <= 0) TreePaneHeight() = c.bottom / 4;
      Attr.H = TreePaneHeight();
    } else {
      if (TreePaneWidth() <= 0) TreePaneWidth() = c.right / 4;
      Attr.W = TreePaneWidth();
    }
  }
  folderTree_ = new PhxTree(this, kFolderTreeId, catalog, PhxTree::kFolderView);
  albumTree_ = new PhxTree(this, kAlbumTreeId, catalog, PhxTree::kAlbumView);
  folderTree_->SetShowCaption(s.captionHidden[0] == 0);
  albumTree_->SetShowCaption(s.captionHidden[1] == 0);
  captions_[0] = new TitleStatic(this);
  captions_[1] = new TitleStatic(this);
  MakeGadgets();
  EnableTooltip(true);
  // Answers for place 0 alone, and with nullptr while no album window is open. Code that uses this
  // hook and openActiveAlbum tests them for being empty first.
  windowAlbum = [this](int place) -> PhxCategory* {
    if (place != 0 || !space_ || !space_->Current()) return nullptr;
    return space_->Current()->Album();
  };
  // Without an album space the request goes to the main window as a command instead.
  openActiveAlbum = [this] {
    if (space_) space_->ShowAlbum(catalog_->ActiveAlbum());
    else SendMainCommand(CM_OPEN_ACTIVE_ALBUM);
  };
}

PhxTreeWin::~PhxTreeWin() { SetGroupTreePaneIcons(nullptr); }

HIMAGELIST PhxTreeWin::ImageListFor(int size) const { return size == 1 ? *small_ : *large_; }

void PhxTreeWin::SetupWindow() {
  // The base call comes first because ApplyDesign and PlaceTrees skip trees that have no window
  // yet. The constructor has already made the buttons, so only the colours are applied here.
  TControlBar::SetupWindow();
  ApplyDesign(true);
  PlaceTrees();
}

// ---- the button rows ----------------------------------------------------------------------

// The pictures come from the window design's library when it brings its own tree buttons.
void PhxTreeWin::MakeGadgets() {
  // The design's module is passed on only if the design is active, carries the flag for tree
  // buttons and has a module; otherwise the gadgets get a null module.
  const PhxDesign* design = GetCurrentDesign();
  HINSTANCE module = nullptr;
  if (design && design->IsActive() && (design->Flags() & kDesignTreeButtonPictures) && design->Module())
    module = design->Module();
  for (const TreeGadgetRow& row : kTreeGadgets) {
    PhxFlatButtonGadget* g;
    if (row.wide) {
      g = new PhxChangeButtonGadget(row.picture, row.command, nullptr, kButtonMask, module);
      g->AddOptions(PhxFlatButtonGadget::kChamfered);
    } else {
      g = new PhxStateButtonGadget(row.picture, row.second, row.command, nullptr, kButtonMask, module);
    }
    Insert(*g);
  }
}

void PhxTreeWin::DeleteGadgets() {
  // Remove only detaches the gadget, so it is deleted separately. Each round takes the first
  // gadget left, which avoids stepping on from one that has already gone.
  while (TGadget* g = FirstGadget()) {
    Remove(*g);
    delete g;
  }
}

void PhxTreeWin::LayoutGadgets() {
  // The row and column sums below index exactly ten gadgets, so nothing is placed while the set is
  // incomplete, as between DeleteGadgets and MakeGadgets.
  if (GadgetCount() != 10 || !HWindow) return;
  TGadget* gadgets[10];
  int n = 0;
  for (TGadget* g = FirstGadget(); g && n < 10; g = NextGadget(*g)) gadgets[n++] = g;
  RECT c;
  ::GetClientRect(HWindow, &c);
  const int position = TreePanePosition();
  const int lead = GetTreePaneSettings().leadTree == 1 ? 1 : 0;
  int columnX[5] = {};
  for (int t = 0; t < 2; ++t) {
    // Reads geometry_, so PlaceTrees must have computed it for the current size. Side by side,
    // each row starts at its tree's left border; stacked, at x 0, or 3 at position 1 where the
    // left edge is kept for dragging.
    int x = position >= 2 ? geometry_.areaStart[t] : (position == 1 ? 3 : 0);
    const int rowTop = position >= 2 ? (position == 3 ? 9 : 6) : geometry_.areaStart[t] + (t == lead ? 10 : 4);
    const bool hidden = position < 2 && geometry_.areaSize[t] <= 5;
    for (int i = 0; i < 5; ++i) {
      TGadget* g = gadgets[5 * t + i];
      TSize size;
      g->GetDesiredSize(size);
      int left = x, width = size.cx, height = hidden ? 0 : size.cy;
      int top = rowTop;
      if (position < 2) {
        // Stacked: the second row takes the first row's columns; buttons that would pass the
        // pane's right edge shrink to nothing.
        if (t == 1) left = columnX[i];
        else columnX[i] = left;
        // A width of 0 keeps the gadget in the list, so the indices stay valid, while it takes no
        // room on the pane. The same is done with the height when the whole area is 5 pixels or
        // less.
        if (left + width > c.right - 3) width = 0;
        if (i == 0) top -= 3;
        // The gap of 5 follows the wide first button only: if that one is 66 pixels wide and
        // starts at x 0, the second column starts at 71. Side by side the buttons stand without a
        // gap.
        x += size.cx + (i == 0 ? 5 : 0);
      } else {
        x += size.cx;
      }
      g->SetBounds(TRect(left, top, left + width, top + height));
    }
  }
  RegisterTools();
}

// Copies the view modes and the share states of geometry_ into the buttons, so it has to run after
// either has changed and after the buttons have been made again. Ids without a state button are
// passed over.
void PhxTreeWin::SyncGadgetStates() {
  const int states[4][2] = {{CM_TREE_VIEW_FOLDER, ViewButtonState(false)},
                            {CM_TREE_VIEW_ALBUM, ViewButtonState(true)},
                            {CM_TREE_SHARE_FOLDER, geometry_.shareState[0]},
                            {CM_TREE_SHARE_ALBUM, geometry_.shareState[1]}};
  for (const auto& s : states)
    if (auto* g = dynamic_cast<PhxStateButtonGadget*>(GadgetWithId(s[0]))) g->SetPictureState(s[1]);
}

const char* PhxTreeWin::GadgetTip(int command) const {
  for (const TreeGadgetRow& row : kTreeGadgets) {
    if (row.command != command) continue;
    // For example the view button of a tree in hierarchy mode has state 1, so tip 1 + 1 = 2 offers
    // the change to list mode. Side by side the share buttons take tip 8 whatever their state.
    int index = row.tip;
    const bool share = command == CM_TREE_SHARE_FOLDER || command == CM_TREE_SHARE_ALBUM;
    if (share && TreePanePosition() >= 2) {
      index = 8;
    } else if (row.tipFollowsState) {
      const auto* g = dynamic_cast<const PhxStateButtonGadget*>(GadgetWithId(command));
      index += g ? g->GetPictureState() : 0;
    }
    return kTreeGadgetTips[index];
  }
  return nullptr;
}

// The trees' colours: the window colours, or the four of the chosen window design; unless
// only the colours change, the button rows are made again with the design's pictures.
void PhxTreeWin::ApplyDesign(bool coloursOnly) {
  // New gadgets start without bounds or states, so the layout and the states follow at once; the
  // size of the pane itself does not change.
  if (!coloursOnly) {
    DeleteGadgets();
    MakeGadgets();
    LayoutGadgets();
    SyncGadgetStates();
    if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  }
  const PhxDesign* design = GetCurrentDesign();
  const bool own = design && design->IsActive();
  PhxTree* trees[2] = {folderTree_, albumTree_};
  for (int t = 0; t < 2; ++t) {
    if (!trees[t]->HWindow) continue;
    // The design keeps its colours in pairs of background and text: entries 0 and 1 for the folder
    // tree, 2 and 3 for the album tree.
    TreeView_SetBkColor(trees[t]->HWindow, own ? design->Info().treeColours[2 * t] : GetSysColor(COLOR_WINDOW));
    TreeView_SetTextColor(trees[t]->HWindow, own ? design->Info().treeColours[2 * t + 1] : GetSysColor(COLOR_WINDOWTEXT));
  }
}

void PhxTreeWin::Fill() {
  // A tree that already shows a group is filled with that group again, so the user's place in list
  // mode survives; 0 means nothing has been shown yet and starts at the tree's root.
  if (folderTree_->HWindow) folderTree_->Fill(folderTree_->CurrentGroupId() ? folderTree_->CurrentGroupId() : kRootGroupId);
  if (albumTree_->HWindow) albumTree_->Fill(albumTree_->CurrentGroupId() ? albumTree_->CurrentGroupId() : kAlbumTreeRootId);
}

void PhxTreeWin::PlaceTrees() {
  if (!HWindow) return;
  RECT r;
  ::GetClientRect(HWindow, &r);
  const int32_t split = GetTreePaneSettings().split;
  PlaceTrees(split ? split - 1 : 50, r.right, r.bottom);
}

void PhxTreeWin::PlaceTrees(int percent, int w, int h) {
  // A caption is wanted only in list mode; in hierarchy mode the position is visible in the tree
  // itself. Any change of view mode or caption setting therefore needs a new call of PlaceTrees.
  const bool wanted[2] = {folderTree_->ViewMode() == PhxTree::kList && folderTree_->ShowCaption(),
                          albumTree_->ViewMode() == PhxTree::kList && albumTree_->ShowCaption()};
  const int position = TreePanePosition();
  geometry_ = ComputeTreeGeometry(position, percent, w, h, GetTreePaneSettings().leadTree, wanted);
  // The size is written back to the settings only while the pane has a parent window.
  if (GetParentH()) {
    if (position >= 2) TreePaneHeight() = h; else TreePaneWidth() = w;
  }
  PhxTree* trees[2] = {folderTree_, albumTree_};
  for (int t = 0; t < 2; ++t) {
    const RECT& tr = geometry_.tree[t];
    // The computed rectangle may be higher than its area, so negative sizes become 0 here.
    if (trees[t]->HWindow)
      ::SetWindowPos(trees[t]->HWindow, nullptr, tr.left, tr.top, std::max(0L, tr.right - tr.left), std::max(0L, tr.bottom - tr.top),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (captions_[t]->HWindow) {
      const RECT& cr = geometry_.caption[t];
      ::SetWindowPos(captions_[t]->HWindow, nullptr, cr.left, cr.top, cr.right - cr.left, cr.bottom - cr.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | (geometry_.captionShown[t] ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      ::InvalidateRect(captions_[t]->HWindow, nullptr, FALSE);
    }
  }
  // The buttons go last because both calls read the geometry_ set above: the areas for the bounds,
  // shareState for the pictures.
  LayoutGadgets();
  SyncGadgetStates();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void PhxTreeWin::UpdateCaption(PhxTree* tree) {
  std::string text;
  if (tree->ViewMode() == PhxTree::kList) {
    // Climbs from the listed group to the tree's root and puts each name in front, two spaces
    // apart: group B in A in the folder tree gives "ﾌｫﾙﾀﾞ  A  B". The two root groups get fixed
    // names. An unknown group, or hierarchy mode, leaves the caption empty.
    if (PhxGroup* g = catalog_->FindGroup(tree->CurrentGroupId())) {
      const uint32_t top = tree->RootGroupId();
      for (; g; g = g->ParentGroup()) {
        const char* name = g->Id() == kRootGroupId ? "ﾌｫﾙﾀﾞ" : g->Id() == kAlbumTreeRootId ? "ｱﾙﾊﾞﾑ" : g->Name();
        text = text.empty() ? std::string(name) : std::string(name) + "  " + text;
        if (g->Id() == top) break;
      }
    }
  }
  // A deep path is cut on a whole character with an ellipsis to the caption's 99 bytes.
  if (text.size() > 99) text = TruncateWithEllipsis(text.c_str(), 99);
  static_cast<TitleStatic*>(captions_[tree == albumTree_ ? 1 : 0])->SetText(text.c_str());
}

std::string PhxTreeWin::CaptionText(bool albumTree) const {
  return static_cast<const TitleStatic*>(captions_[albumTree ? 1 : 0])->Text();
}

LRESULT PhxTreeWin::EvSizeMsg(WPARAM, LPARAM lp) {
  // Uses the size carried by the message rather than asking the window, and turns the stored value
  // back into a percentage: 51 becomes 50, and an unset 0 also gives 50.
  const int32_t split = GetTreePaneSettings().split;
  PlaceTrees(split ? split - 1 : 50, LOWORD(lp), HIWORD(lp));
  return 0;
}

LRESULT PhxTreeWin::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // The design's picture continues the main window's tiling, as on the bars.
  PaintPaneBackground(dc, ps.rcPaint, MainWindowOffset(HWindow));
  RECT r;
  ::GetClientRect(HWindow, &r);
  if (TreePanePosition() != 3) {
    const int y = TreePanePosition() >= 2 ? 0 : 1;
    RECT shadow{0, y, r.right, y + 1}, light{0, y + 1, r.right, y + 2};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  }
  {
    TDC gadgets(dc);
    TRect area(ps.rcPaint);
    PaintGadgets(gadgets, false, area);
  }
  // Stacked trees: etched frames about the two button rows.
  if (TreePanePosition() < 2) {
    const int x0 = TreePanePosition() == 1 ? 3 : 0;
    const int lead = GetTreePaneSettings().leadTree == 1 ? 1 : 0;
    const int d = geometry_.areaSize[lead];
    auto line = [&](int x, int y, int w, int h, int colour) {
      RECT r{x, y, x + w, y + h};
      FillRect(dc, &r, GetSysColorBrush(colour));
    };
    // Two passes make the groove: first the shadow lines, then the same lines in the highlight
    // colour one pixel on. The 60-pixel uprights are longer than a button row; WS_CLIPCHILDREN
    // keeps them out of the tree and caption windows below.
    for (int pass = 0; pass < 2; ++pass) {
      const int colour = pass ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
      line(x0 + pass, 6 + pass, r.right - 4, 1, colour);
      line(x0 + pass, d + 3 + pass, r.right - 4, 1, colour);
      if (d > 5) {
        line(x0 + pass, 7 + pass, 1, 60, colour);
        line(x0 + r.right - 5 + pass, 7 + pass, 1, 60, colour);
      }
      line(x0 + pass, d + 4 + pass, 1, 60, colour);
      line(x0 + r.right - 5 + pass, d + 4 + pass, 1, 60, colour);
      // The divider's offset of 73 is a constant and is not taken from the buttons' bounds, so a
      // change to the wide button's width or to the gap in LayoutGadgets does not move it.
      line(x0 + 73 + pass, 8, 1, 23, colour);
      line(x0 + 73 + pass, d + 5, 1, 23, colour);
    }
  }
  ::EndPaint(HWindow, &ps);
  return 0;
}

// ---- current item and focus ---------------------------------------------------------------

void PhxTreeWin::TakeSelection(PhxTree* tree) {
  // Called both for the control's notification and directly after a selection made by the program.
  // While a tree is being rebuilt, selection changes come from the rebuilding and must not open
  // albums.
  if (!tree || tree->Rebuilding() || !HWindow) return;
  HTREEITEM item = tree->Selected();
  if (!item) return;
  if (PhxCategory* album = tree->NodeAlbum(item)) {
    // The chosen album comes up in its window also when it is the active one already: a
    // folder just registered is made active before its node is selected, and its window
    // would otherwise never open.
    if (catalog_->ActiveAlbum() != album) catalog_->SetActiveAlbum(album);
    OpenActiveAlbum();
  } else if (PhxGroup* group = tree->NodeGroup(item)) {
    // The remembered group is where AddAlbumNode later puts a new album.
    tree->RememberGroup(group);
  }
  tree->SetCurrentItemId(tree->NodeId(item));
  // TreeFor(true) is the album tree, so this picks the other tree. Clearing its current item
  // leaves one tree at most with an id other than -1, which is how SwitchTree and EvSetFocusMsg
  // know where the user was last.
  TreeFor(tree == folderTree_)->SetCurrentItemId(-1);
}

PhxCategory* PhxTreeWin::WindowAlbum(int place, PhxCategory* leaving) const {
  PhxCategory* album = windowAlbum ? windowAlbum(place) : nullptr;
  // An album that is about to go counts as not shown, so callers do not pick it again.
  return album == leaving ? nullptr : album;
}

void PhxTreeWin::OpenActiveAlbum() {
  if (openActiveAlbum) openActiveAlbum();
}

// Besides finding the tree this moves the keyboard focus to it. Methods that only refresh a node
// make the same choice of tree themselves and leave the focus alone.
PhxTree* PhxTreeWin::TreeOfAlbum(PhxCategory* album) {
  if (!album) return nullptr;
  PhxTree* t = album->Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (t->HWindow) ::SetFocus(t->HWindow);
  return t;
}

PhxTree* PhxTreeWin::TreeOfGroup(PhxGroup* group) {
  if (!group) return nullptr;
  PhxTree* t = (group->Record().flags & kGroupAlbumTree) ? albumTree_ : folderTree_;
  if (t->HWindow) ::SetFocus(t->HWindow);
  return t;
}

PhxTree* PhxTreeWin::FocusedTree() const {
  const HWND focus = ::GetFocus();
  // IsChild makes the label edit box count as its tree, since it is a child window of the control
  // and holds the focus during an edit.
  for (PhxTree* t : {folderTree_, albumTree_})
    if (focus && t->HWindow && (focus == t->HWindow || ::IsChild(t->HWindow, focus))) return t;
  return nullptr;
}

bool PhxTreeWin::HasFocus() const { return FocusedTree() != nullptr; }

void PhxTreeWin::ClearCurrentAlbum() {
  for (PhxTree* t : {folderTree_, albumTree_}) {
    if (!t->HWindow) continue;
    // Only a selected album is dropped; a selected group stays. Selecting nothing makes the
    // control report a change, which TakeSelection ignores because there is no selected item.
    if (t->NodeAlbum(t->Selected())) TreeView_SelectItem(t->HWindow, nullptr);
    if (catalog_->FindAlbum(t->CurrentItemId())) t->SetCurrentItemId(-1);
  }
}

void PhxTreeWin::SwitchTree() {
  PhxTree* focused = FocusedTree();
  // From a focused tree it goes to the other one. If neither has the focus, the tree that holds
  // the current item gets it, and the folder tree if there is none.
  PhxTree* next = focused ? TreeFor(focused == folderTree_) : (albumTree_->CurrentItemId() != -1 ? albumTree_ : folderTree_);
  if (next->HWindow) ::SetFocus(next->HWindow);
}

void PhxTreeWin::FocusAlbumWindow() {
  if (space_ && space_->Current() && space_->Current()->HWindow) ::SetFocus(space_->Current()->HWindow);
}

LRESULT PhxTreeWin::EvSetFocusMsg(WPARAM, LPARAM) {
  PhxTree* t = albumTree_->CurrentItemId() != -1 ? albumTree_ : folderTree_;
  if (t->HWindow) ::SetFocus(t->HWindow);
  return 0;
}

bool PhxTreeWin::EditAlbumName(PhxCategory* album) {
  if (!album) return false;
  PhxTree* tree = album->Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (!tree->HWindow) return false;
  // In list mode only the top-level items exist, so the album is looked up among the children of
  // TVI_ROOT and is not found if it belongs to another group.
  HTREEITEM item = tree->ViewMode() == PhxTree::kHierarchy ? tree->FindAlbumNode(album)
                                                         : tree->FindChildNode(TVI_ROOT, album->Id());
  if (!item) return false;
  ::SetFocus(tree->HWindow);
  tree->EditLabel(item);
  // EvNotify may refuse the edit, for instance for a folder shown with its path, so success is
  // judged by whether the control now has an edit box.
  return TreeView_GetEditControl(tree->HWindow) != nullptr;
}

// Selects the album's node, makes it the active album and gives the tree the focus. In list mode a
// quiet call does not change the listed group but returns false if the album lies elsewhere.
bool PhxTreeWin::RevealAlbum(PhxCategory* album, bool quiet) {
  if (!album) return false;
  PhxTree* tree = album->Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (!tree->HWindow) return false;
  HTREEITEM item = nullptr;
  if (tree->ViewMode() == PhxTree::kHierarchy) {
    // Climbs from the album's own group outwards and opens each closed one, ending at the first
    // group already marked as expanded or at the tree's root. A group without a node means tree
    // and catalog disagree, and that is thrown.
    for (PhxGroup* g = album->GetGroup(); g; g = g->ParentGroup()) {
      if (g->IsExpanded()) break;
      HTREEITEM gi = tree->FindGroupNode(g);
      if (!gi) throw TXCommCtrl();
      if (gi != TVI_ROOT) TreeView_Expand(tree->HWindow, gi, TVE_EXPAND);
      if (g->Id() == tree->RootGroupId()) break;
    }
    item = tree->FindAlbumNode(album);
    if (!item) throw TXCommCtrl();
  } else {
    if (album->GetGroupId() != tree->CurrentGroupId()) {
      if (quiet || !tree->EnterGroup(static_cast<int32_t>(album->GetGroupId()))) return false;
    }
    item = tree->FindChildNode(TVI_ROOT, album->Id());
    // The right group is listed but holds no item for the album; the call still counts as done,
    // with nothing selected and the focus unchanged.
    if (!item) return true;
  }
  TreeView_SelectItem(tree->HWindow, item);
  // The control reports a selection only when it changes. If the item was selected already no
  // notification comes, so the selection is taken here directly.
  TakeSelection(tree);
  ::SetFocus(tree->HWindow);
  return true;
}

bool PhxTreeWin::RevealGroup(PhxGroup* group, bool quiet) {
  if (!group) return false;
  // The root of the album tree is also recognised by its id, so the choice does not depend on its
  // flag.
  PhxTree* tree = (group->Record().flags & kGroupAlbumTree) || group->Id() == kAlbumTreeRootId ? albumTree_ : folderTree_;
  if (!tree->HWindow) return false;
  HTREEITEM item = nullptr;
  if (tree->ViewMode() == PhxTree::kHierarchy) {
    for (PhxGroup* g = group; g; g = g->ParentGroup()) {
      // The group's own expanded mark does not end the climb, because it says nothing about the
      // groups above it. Only ancestors are opened: for G in P, P is expanded and G is merely
      // selected.
      if (g->IsExpanded() && g != group) break;
      HTREEITEM gi = tree->FindGroupNode(g);
      if (!gi) throw TXCommCtrl();
      if (gi != TVI_ROOT && g != group) TreeView_Expand(tree->HWindow, gi, TVE_EXPAND);
      if (g->Id() == tree->RootGroupId()) break;
    }
    item = tree->FindGroupNode(group);
    if (!item) throw TXCommCtrl();
  } else {
    // List mode has no item for the root group, so there is nothing to select. Any other group
    // appears as a child of its parent, and the parent is therefore the group to enter.
    if (group->Id() == tree->RootGroupId()) return false;
    PhxGroup* parent = group->ParentGroup();
    if (!parent) return false;
    if (parent->Id() != tree->CurrentGroupId()) {
      if (quiet || !tree->EnterGroup(static_cast<int32_t>(parent->Id()))) return false;
    }
    item = tree->FindChildNode(TVI_ROOT, static_cast<int32_t>(group->Id()));
    if (!item) return true;
  }
  TreeView_SelectItem(tree->HWindow, item);
  TakeSelection(tree);
  ::SetFocus(tree->HWindow);
  return true;
}

void PhxTreeWin::SelectAlbum(PhxCategory* album) {
  // Follows a change of album only while the user is working in one of the trees; otherwise
  // revealing the node would take the focus from another window.
  if (!album || !HasFocus()) return;
  PhxTree* tree = album->Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (tree->ViewMode() == PhxTree::kHierarchy)
    tree->SelectAlbumNode(album);
  else
    RevealAlbum(album, false);
}

// ---- node maintenance ---------------------------------------------------------------------

void PhxTreeWin::AddAlbumNode(PhxCategory* album, unsigned flags) {
  // Finding the tree also gives it the focus, and the posted rename depends on that: CmRenameAlbum
  // works on the focused tree.
  PhxTree* tree = TreeOfAlbum(album);
  if (!tree) return;
  // A list of another group cannot show the new album. With flag 1 nothing more happens; otherwise
  // its group is entered, the album made active and selected, and the rename begun from there.
  if (tree->ViewMode() == PhxTree::kList && album->GetGroupId() != tree->CurrentGroupId()) {
    if (flags & 1) return;
    if (!tree->EnterGroup(static_cast<int32_t>(album->GetGroupId()))) return;
    catalog_->SetActiveAlbum(album);
    RevealAlbum(album, false);
    ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_ALBUM, 0);
    return;
  }
  // A new album goes into the group last selected in this tree, replacing the group it came with.
  // This must come before the node is added, as the album's group decides the node's parent.
  if (PhxGroup* g = tree->RememberedGroup()) album->SetGroupId(g->Id());
  tree->AddAlbumNode(album, flags);
  // Posted, not sent, so the label edit starts only after the current handling is over. Flag 1
  // leaves it out.
  if (!(flags & 1)) ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_ALBUM, 0);
}

void PhxTreeWin::RemoveAlbumNode(PhxCategory* album) {
  if (!album) return;
  (album->Kind() == kReferenceAlbum ? albumTree_ : folderTree_)->RemoveAlbumNode(album);
}

// The group index is brought up to date first, even where the tree is listing another group and
// gets no node. Flag 1 means quiet: the listed group does not change and no rename is started.
void PhxTreeWin::AddGroupNode(PhxGroup* group, unsigned flags) {
  if (!group) return;
  ::AddGroupToIndex(group);
  PhxTree* tree = TreeOfGroup(group);
  PhxGroup* parent = group->ParentGroup();
  if (tree->ViewMode() == PhxTree::kList && parent && parent->Id() != tree->CurrentGroupId()) {
    if (flags & 1) return;
    if (tree->EnterGroup(static_cast<int32_t>(parent->Id()))) ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_GROUP, 0);
    return;
  }
  tree->AddGroupNode(group, flags);
  if (!(flags & 1)) ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_GROUP, 0);
}

void PhxTreeWin::RemoveGroupNode(PhxGroup* group) {
  if (!group) return;
  ::RemoveGroupFromIndex(group);
  ((group->Record().flags & kGroupAlbumTree) ? albumTree_ : folderTree_)->RemoveGroupNode(group);
}

void PhxTreeWin::RefreshAlbumState(PhxCategory* album) {
  PhxTree* tree = folderTree_->HWindow ? folderTree_ : albumTree_;
  if (HTREEITEM item = tree->FindAlbumNode(album)) tree->SetAlbumOverlay(item);
}

void PhxTreeWin::RenameAlbumNode(PhxCategory& album) {
  // The text is asked from NodeText instead of taken from the name, because a tree may be showing
  // paths.
  PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  tree->SetAlbumNodeText(&album, tree->NodeText(&album).c_str());
}

void PhxTreeWin::RenameGroupNode(PhxGroup& group) {
  ((group.Record().flags & kGroupAlbumTree) ? albumTree_ : folderTree_)->SetGroupNodeText(&group, group.Name());
}

void PhxTreeWin::MoveAlbumNode(PhxCategory& album, PhxGroup& group) {
  PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  tree->MoveAlbumNode(&album, &group);
}

void PhxTreeWin::MoveGroupNode(PhxGroup& group, PhxGroup& parent) {
  PhxTree* tree = (group.Record().flags & kGroupAlbumTree) ? albumTree_ : folderTree_;
  tree->MoveGroupNode(&group, &parent);
}

// A removed album (hidden until its command is dropped) leaves its tree; one brought back
// returns to it.
void PhxTreeWin::UpdateAlbum(PhxCategory& album) {
  if (!album.IsShown()) {
    RemoveAlbumNode(&album);
    return;
  }
  PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  // Only an existing node is refreshed here; an album without one is put back by ShowAlbum.
  if (HTREEITEM item = tree->FindAlbumNode(&album)) {
    TTreeNode(tree->HWindow, item).SetText(tree->NodeText(&album).c_str());
    tree->SetAlbumOverlay(item);
  }
}

void PhxTreeWin::SortAlbumNode(PhxCategory& album) {
  PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (HTREEITEM item = tree->FindAlbumNode(&album)) tree->SortChildren(TreeView_GetParent(tree->HWindow, item));
}

bool PhxTreeWin::ShowsAlbumPaths(const PhxCategory& album) const {
  const PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  return tree && tree->ShowPaths();
}

void PhxTreeWin::ShowAlbum(PhxCategory& album) {
  PhxTree* tree = album.Kind() == kReferenceAlbum ? albumTree_ : folderTree_;
  if (tree->FindAlbumNode(&album)) return;
  // Back in the group it left (not the remembered one), without a rename.
  tree->AddAlbumNode(&album, 0);
}

void PhxTreeWin::UpdateGroup(PhxGroup& group) {
  if (!group.IsEnabledChain()) {
    RemoveGroupNode(&group);
    return;
  }
  RenameGroupNode(group);
}

void PhxTreeWin::ShowGroup(PhxGroup& group) {
  PhxTree* tree = (group.Record().flags & kGroupAlbumTree) ? albumTree_ : folderTree_;
  // Flag 1 brings the group back without entering its parent and without starting a rename. The
  // test for a node keeps it from appearing twice.
  if (!tree->FindGroupNode(&group)) AddGroupNode(&group, 1);
}

// Only the album's own window goes, wherever it lies; the other window of a pair stays.
void PhxTreeWin::CloseAlbumWindow(PhxCategory& album) {
  if (space_) space_->HideWind(space_->WindOfAlbum(&album));
}

// A rename or move the catalog refuses (a sibling's name, a backslash in a group name, a tree
// too deep) is told here and leaves the tree, the catalog and the kept command as they were.
void PhxTreeWin::RenameAlbum(PhxCategory* album, const char* text) {
  // The control gives a null text when the user cancels the edit, and that ends here without a
  // message. An empty text is different: the user is told to enter a name and the edit is started
  // again by a posted command, once the notification for the old one has returned.
  if (!album || !text) return;
  if (!*text) {
    ShowMessageRes(kMsgEnterName, HWindow);
    ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_ALBUM, 0);
    return;
  }
  try {
    // The new name reaches catalog and tree through the command object. Exceptions are caught
    // here, as the call comes out of a window message and must not throw through the system.
    KeepCommand(*catalog_, new CategoryRename(this, album, text));
  } catch (...) {
    ShowCaughtException(HWindow);
  }
}

void PhxTreeWin::RenameGroup(PhxGroup* group, const char* text) {
  if (!group || !text) return;
  if (!*text) {
    ShowMessageRes(kMsgEnterName, HWindow);
    ::PostMessageA(HWindow, WM_COMMAND, CM_TREE_RENAME_GROUP, 0);
    return;
  }
  try {
    KeepCommand(*catalog_, new GroupRename(this, group, text));
  } catch (...) {
    ShowCaughtException(HWindow);
  }
}

// ---- moves by drag and drop ---------------------------------------------------------------

bool PhxTreeWin::MoveAlbum(PhxCategory* album, PhxGroup* group, int32_t undoKey) {
  if (!album || !group) return false;
  try {
    // The command kept so far is dropped before the new one is built, so only the latest step
    // remains to be taken back.
    catalog_->SetLastCommand(nullptr);
    return KeepCommand(*catalog_, new CategoryMove(this, album, group, undoKey));
  } catch (...) {
    ShowCaughtException(HWindow);
  }
  return false;
}

bool PhxTreeWin::MoveGroup(PhxGroup* group, PhxGroup* parent, int32_t undoKey) {
  if (!group || !parent) return false;
  // The name is looked up only when the parent changes; a move within the same parent is a change
  // of order, and the group would meet its own name there.
  if (parent != group->ParentGroup()) {
    PhxGroup* same = parent->FindChild(group->Name());
    if (same && same != group) {
      ShowMessageRes(kMsgGroupNameTakenMove, HWindow);
      return false;
    }
  }
  try {
    // Checked before the kept command is dropped: if the check throws, the previous command is
    // still there.
    group->CheckMoveTo(parent);
    catalog_->SetLastCommand(nullptr);
    return KeepCommand(*catalog_, new GroupMove(this, group, parent, undoKey));
  } catch (...) {
    ShowCaughtException(HWindow);
  }
  return false;
}

void PhxTreeWin::SelectAlbumInTree(PhxCategory* album) {
  if (!album) return;
  PhxTree* tree = TreeOfAlbum(album);
  if (!tree) return;
  // Passes quiet to RevealAlbum, unlike SelectAlbum: in list mode a drag must not switch the
  // listed group, so an album of another group simply stays unselected.
  if (tree->ViewMode() == PhxTree::kHierarchy)
    tree->SelectAlbumNode(album);
  else
    RevealAlbum(album, true);
}

void PhxTreeWin::MoveDraggedNode(int command) {
  if (command == CM_TREE_MOVE_CANCEL || movingId_ == 0) {
    movingId_ = moveTargetId_ = 0;
    return;
  }
  PhxGroup* target = catalog_->FindGroup(static_cast<uint32_t>(moveTargetId_));
  if (!target) {
    movingId_ = moveTargetId_ = 0;
    return;
  }
  // Siblings are numbered 2, 4, 6, ..., so the odd number after a sibling is free: dropping after
  // the one with key 4 gives 5, between 4 and 6. Moving into a group uses 0, ahead of the first
  // child's 2.
  int32_t order = target->Record().orderKey + 1;
  if (command == CM_TREE_MOVE_AFTER) {
    // Right after the group among its siblings; a group without a parent has none.
    if (!target->ParentGroup()) return;
    target = target->ParentGroup();
  } else {
    order = 0;
  }
  // The pending ids are cleared before the move starts. The move can show a message box, and
  // CommandState reads movingId_ to tell whether a move is still waiting for an answer.
  const int32_t moving = movingId_;
  movingId_ = moveTargetId_ = 0;
  MoveNodeTo(moving, target, order);
}

void PhxTreeWin::MoveNodeTo(int32_t id, PhxGroup* target, int32_t order) {
  if (!target) return;
  // Negative ids are tested before the cast, because -1 would become 0xFFFFFFFF. Fixed groups
  // match neither branch, so they cannot be moved.
  if (id >= 0 && IsUserGroupId(static_cast<uint32_t>(id))) {
    if (PhxGroup* dragged = catalog_->FindGroup(static_cast<uint32_t>(id))) {
      // The new order key is given before the move; a refused move takes it back.
      const int32_t kept = dragged->Record().orderKey;
      dragged->Record().orderKey = order;
      // The undo key is one below the old key, so an undo lands just before whatever takes the old
      // place. With siblings 2, 4, 6, moving the second gives kept = 4 and undo key 3, which still
      // falls between 2 and 4 if the siblings are renumbered meanwhile.
      if (!MoveGroup(dragged, target, kept - 1)) dragged->Record().orderKey = kept;
    }
  } else if (id >= 0 && static_cast<uint32_t>(id) <= kMaxAlbumId) {
    if (PhxCategory* album = catalog_->FindAlbum(id)) {
      const int32_t kept = album->Record().orderKey;
      // Same as for groups: the key has to be in the record before the command runs, and a refused
      // move restores it.
      album->Record().orderKey = order;
      SelectAlbumInTree(album);
      if (!MoveAlbum(album, target, kept - 1)) album->Record().orderKey = kept;
    }
  }
}

// ---- notifications ------------------------------------------------------------------------

LRESULT PhxTreeWin::EvNotify(UINT id, NMHDR& info) {
  // Handled before the test of the sender's id, because a tip request carries a button's command
  // id instead of a tree id. Commands without a tip go on to the bar's own handling.
  if (info.code == TTN_NEEDTEXTA) {
    if (const char* tip = GadgetTip(static_cast<int>(info.idFrom))) {
      // The control keeps this pointer after the call returns, which works because the tips are
      // string constants.
      reinterpret_cast<NMTTDISPINFOA&>(info).lpszText = const_cast<char*>(tip);
      return 0;
    }
  }
  if (id != kFolderTreeId && id != kAlbumTreeId) return TControlBar::EvNotify(id, info);
  PhxTree* tree = id == kAlbumTreeId ? albumTree_ : folderTree_;
  switch (info.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      TakeSelection(tree);
      return 0;
    case TVN_BEGINDRAGA:
    case TVN_BEGINDRAGW:
      if (!labelEditing_ && !barDragging_)
        tree->BeginDragNode(reinterpret_cast<const NMTREEVIEWA&>(info).itemNew.hItem);
      return 0;
    case TVN_GETDISPINFOA: {
      NMTVDISPINFOA& d = reinterpret_cast<NMTVDISPINFOA&>(info);
      const UINT state = TreeView_GetItemState(tree->HWindow, d.item.hItem, TVIS_EXPANDED | TVIS_SELECTED);
      if (d.item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
        // The trees insert items with image callbacks, so the picture is worked out at each
        // drawing from the current state. Both images are set alike, as the state passed in
        // already tells whether the item is selected.
        d.item.iImage = tree->NodeImage(d.item.hItem, state);
        d.item.iSelectedImage = d.item.iImage;
      }
      return 0;
    }
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      const NMTREEVIEWA& tv = reinterpret_cast<const NMTREEVIEWA&>(info);
      // TRUE forbids the change: the root item cannot be collapsed, while every other item may
      // open and close.
      return (tv.action & TVE_COLLAPSE) && tv.itemNew.hItem == tree->RootItem() ? TRUE : FALSE;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
      const NMTREEVIEWA& tv = reinterpret_cast<const NMTREEVIEWA&>(info);
      // Some controls collapse without asking (the key that collapses the selection): the
      // root item opens again.
      if ((tv.action & TVE_COLLAPSE) && tv.itemNew.hItem == tree->RootItem()) {
        TreeView_Expand(tree->HWindow, tv.itemNew.hItem, TVE_EXPAND);
        return 0;
      }
      // The open or closed state is kept in the group itself, where RevealAlbum and RevealGroup
      // read it to see how far they must climb.
      if (PhxGroup* g = tree->NodeGroup(tv.itemNew.hItem)) g->SetExpanded((tv.action & TVE_EXPAND) != 0);
      return 0;
    }
    case TVN_BEGINLABELEDITA: {
      const NMTVDISPINFOA& d = reinterpret_cast<const NMTVDISPINFOA&>(info);
      // TRUE cancels the edit. MayBeginLabelEdit lets through edits the program asked for and a
      // second click on an item already selected.
      if (!tree->MayBeginLabelEdit()) return TRUE;
      // While the folder tree shows paths, an album's label is not its name, so editing it is
      // refused. Of the groups only the user's own can be renamed.
      const bool album = tree->IsAlbumNode(d.item.hItem) && !(tree == folderTree_ && tree->ShowPaths());
      if (!album && !tree->IsUserGroupNode(d.item.hItem)) return TRUE;
      labelEditing_ = 1;
      if (HWND edit = TreeView_GetEditControl(tree->HWindow)) ::SendMessageA(edit, EM_LIMITTEXT, 255, 0);
      return FALSE;
    }
    case TVN_ENDLABELEDITA: {
      const NMTVDISPINFOA& d = reinterpret_cast<const NMTVDISPINFOA&>(info);
      // One end per edit: the control may tell it again while the edit box goes away.
      if (!labelEditing_) return FALSE;
      // Cleared before the rename, which may open a message box and so let further notifications
      // in while this one is being handled.
      labelEditing_ = 0;
      if (PhxCategory* album = tree->NodeAlbum(d.item.hItem))
        RenameAlbum(album, d.item.pszText);
      else if (tree->IsUserGroupNode(d.item.hItem))
        RenameGroup(tree->NodeGroup(d.item.hItem), d.item.pszText);
      // FALSE makes the control throw the typed text away. A successful rename sets the label
      // through its command, so a refused name leaves the old label standing.
      return FALSE;
    }
    default:
      return TWindow::EvNotify(id, info);
  }
}

// ---- commands -----------------------------------------------------------------------------

int PhxTreeWin::ViewButtonState(bool albumTree) const {
  return TreeFor(albumTree)->ViewMode() == PhxTree::kHierarchy ? 1 : 0;
}

bool PhxTreeWin::GadgetEnabled(int command) const { return Available(static_cast<UINT>(command)); }

void PhxTreeWin::GadgetCommand(int command) {
  // Relies on the command numbers: those of the album tree's buttons start at CM_TREE_VIEW_ALBUM,
  // those of the folder tree lie below.
  const bool albumTree = command >= CM_TREE_VIEW_ALBUM;
  PhxTree* tree = TreeFor(albumTree);
  TreePaneSettings& s = GetTreePaneSettings();
  switch (command) {
    case CM_TREE_VIEW_FOLDER:
    case CM_TREE_VIEW_ALBUM:
      tree->SetViewMode(tree->ViewMode() == PhxTree::kList ? PhxTree::kHierarchy : PhxTree::kList);
      if (tree->HWindow) ::SetFocus(tree->HWindow);
      // Switching the mode can show or hide the caption, which moves the top of a stacked tree by
      // 16 pixels (25 against 41), so the layout is computed again.
      PlaceTrees();
      break;
    case CM_TREE_UP_FOLDER:
    case CM_TREE_UP_ALBUM:
      if (tree->ViewMode() == PhxTree::kHierarchy) {
        HTREEITEM sel = tree->Selected();
        PhxGroup* parent = nullptr;
        // In hierarchy mode going up means selecting the parent of the selected group, or the
        // group of the selected album. Nothing happens at the root, which has no parent.
        if (PhxGroup* g = tree->NodeGroup(sel)) parent = g->ParentGroup();
        else if (PhxCategory* a = tree->NodeAlbum(sel)) parent = a->GetGroup();
        if (parent) RevealGroup(parent, false);
      } else {
        tree->LeaveGroup();
      }
      break;
    case CM_TREE_SHARE_FOLDER:
    case CM_TREE_SHARE_ALBUM: {
      // The button reduces its own tree by making the other one lead with all the room: the folder
      // button sets leadTree to 1 and split to 101. A second press finds exactly these values and
      // returns to 51, an even split. leadTree stays, so the other tree keeps the first place.
      const int lead = command == CM_TREE_SHARE_FOLDER ? 1 : 0;
      if (s.split == 101 && s.leadTree == lead) {
        s.split = 51;
      } else {
        s.split = 101;
        s.leadTree = lead;
      }
      PlaceTrees();
      break;
    }
    case CM_TREE_OPTIONS_FOLDER:
    case CM_TREE_OPTIONS_ALBUM:
      ShowOptionsMenu(command == CM_TREE_OPTIONS_FOLDER);
      break;
    default:
      break;
  }
}

void PhxTreeWin::SetTreeLayout(int command) {
  TreePaneSettings& s = GetTreePaneSettings();
  // Stays true for options that change areas or captions; the others clear it, as they alter only
  // what a tree draws inside its window.
  bool place = true;
  switch (command) {
    case CM_TREE_FOLDERS_ONLY: s.split = 101; s.leadTree = 0; break;
    case CM_TREE_EVEN: s.split = 51; break;
    case CM_TREE_ALBUMS_ONLY: s.split = 101; s.leadTree = 1; break;
    case CM_TREE_PATHS: folderTree_->SetShowPaths(!folderTree_->ShowPaths()); place = false; break;
    case CM_TREE_CAPTION_FOLDER:
    case CM_TREE_CAPTION_ALBUM: {
      const int i = command == CM_TREE_CAPTION_ALBUM ? 1 : 0;
      PhxTree* t = TreeFor(i == 1);
      t->SetShowCaption(!t->ShowCaption());
      // The setting stores the opposite of what the tree holds, so that a zeroed setting means a
      // visible caption.
      s.captionHidden[i] = t->ShowCaption() ? 0 : 1;
      break;
    }
    case CM_TREE_LARGE_FOLDER: case CM_TREE_LARGE_ALBUM: {
      PhxTree* t = TreeFor(command == CM_TREE_LARGE_ALBUM);
      if (t->IconSize() != 2) t->SetIconSize(2);
      place = false;
      break;
    }
    case CM_TREE_SMALL_FOLDER: case CM_TREE_SMALL_ALBUM: {
      PhxTree* t = TreeFor(command == CM_TREE_SMALL_ALBUM);
      if (t->IconSize() != 1) t->SetIconSize(1);
      place = false;
      break;
    }
    case CM_TREE_SORT_FOLDER: case CM_TREE_SORT_ALBUM:
      TreeFor(command == CM_TREE_SORT_ALBUM)->ToggleSortByName();
      break;
    default:
      place = false;  // 10349-10351: moving dragged groups comes with drag and drop
      break;
  }
  if (place) PlaceTrees();
}

bool PhxTreeWin::OptionState(int command) const {
  const UINT id = static_cast<UINT>(command);
  return GetTreeCommandAvailability(CommandState(id), id).check == 1;
}

bool PhxTreeWin::OptionEnabled(int command) const { return Available(static_cast<UINT>(command)); }

// Taken anew for each question, so nothing has to be told when a selection or mode changes. The id
// is needed only to limit the folder check below to the two commands that depend on it.
TreeCommandState PhxTreeWin::CommandState(UINT id) const {
  TreeCommandState s;
  s.labelEditing = labelEditing_ != 0;
  PhxTree* t = FocusedTree();
  // The tree is coded as -1 for no focus, 0 for the folder tree and 1 for the album tree, the same
  // indices as in the arrays below.
  s.focusedTree = !t ? -1 : t == folderTree_ ? 0 : 1;
  if (HTREEITEM item = t ? t->Selected() : nullptr) {
    s.selected = true;
    s.albumSelected = t->IsAlbumNode(item);
    s.groupSelected = t->IsGroupNode(item);
    s.userGroupSelected = t->IsUserGroupNode(item);
    s.fixedGroupSelected = t->IsFixedGroupNode(item);
    if (PhxCategory* album = t->NodeAlbum(item)) {
      s.selectedAlbumKind = album->Kind();
      // Looked at the folder only for the commands that open it.
      if ((id == CM_TREE_OPEN_FOLDER || id == CM_TREE_EXPLORE_FOLDER) && album->Kind() == kFolderAlbum)
        s.folderReachable = album->CheckReachable(false);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const PhxTree* tree = TreeFor(i == 1);
    s.listMode[i] = tree->ViewMode() == PhxTree::kList;
    // At the top means different things: in list mode that the root group is listed, in hierarchy
    // mode that the root item is selected.
    s.atTop[i] = s.listMode[i] ? tree->CurrentGroupId() == tree->RootGroupId()
                               : tree->NodeId(tree->Selected()) == static_cast<int32_t>(tree->RootGroupId());
    s.showCaption[i] = tree->ShowCaption();
    s.iconSize[i] = tree->IconSize();
    s.sortByName[i] = tree->SortByName();
  }
  s.showPaths = folderTree_->ShowPaths();
  s.movingGroup = movingId_ != 0;
  s.infoConnected = CategoryInfoAvailable();
  s.writeToCdConnected = static_cast<bool>(writeToCd);
  s.moveLocationConnected = static_cast<bool>(moveLocation);
  return s;
}

bool PhxTreeWin::Available(UINT id) const { return GetTreeCommandAvailability(CommandState(id), id).enabled; }

void PhxTreeWin::CeCommand(TCommandEnabler& ce) {
  const UINT id = ce.GetId();
  const TreeCommandAvailability a = GetTreeCommandAvailability(CommandState(id), id);
  // An id the table does not handle is left untouched, so the state given to it elsewhere stands.
  // A negative check value means the command has no check mark, and a text of 0 that its menu text
  // is fixed.
  if (!a.handled) return;
  ce.Enable(a.enabled);
  if (a.check >= 0) ce.SetCheck(a.check ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
  if (a.text) SetMainMenuText(id, LoadMessageText(a.text));
  if (IsTreeGadgetCommand(id)) SyncGadgetStates();
}

// The entry of the main menu's popup that holds the command, given the text with its state
// kept (greyed stays greyed).
void PhxTreeWin::SetMainMenuText(UINT id, const std::string& text) {
  HMENU popup = FindMainMenuPopup(id);
  if (!popup || text.empty()) return;
  char current[128] = {};
  ::GetMenuStringA(popup, id, current, sizeof current, MF_BYCOMMAND);
  const UINT state = ::GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  // ModifyMenuA is skipped when nothing changes. It replaces the whole entry, state included,
  // which is why the greyed and checked flags are read beforehand and passed back in. Up to 127
  // bytes are compared.
  if (text == current) return;
  ::ModifyMenuA(popup, id, MF_BYCOMMAND | MF_STRING | state, id, text.c_str());
}

void PhxTreeWin::CmGadget(WPARAM id) {
  const int command = static_cast<int>(id);
  // Tested again here because a command can also be sent by code, without a menu or button having
  // asked for its state first.
  if (!GadgetEnabled(command)) return;
  if (command == CM_TREE_CHANGE_ICON) {
    if (PhxTree* t = FocusedTree()) ChangeIcon(t);
    return;
  }
  GadgetCommand(command);
}

void PhxTreeWin::CmOption(WPARAM id) {
  const int command = static_cast<int>(id);
  // Treats the move commands as one unbroken range of ids. They answer a drag still waiting in
  // movingId_ and do not pass through OptionEnabled.
  if (command >= CM_TREE_MOVE_INTO && command <= CM_TREE_MOVE_CANCEL) {
    MoveDraggedNode(command);
    return;
  }
  if (OptionEnabled(command)) SetTreeLayout(command);
}

void PhxTreeWin::CmRenameAlbum() {
  PhxTree* t = FocusedTree();
  if (!t || !Available(CM_TREE_RENAME_ALBUM)) return;
  // With a group selected the command is turned into the group rename and sent through the main
  // window, so one command serves both kinds of node.
  if (t->IsAlbumNode(t->Selected()))
    t->EditLabel(t->Selected());
  else if (t->IsGroupNode(t->Selected()))
    SendMainCommand(CM_TREE_RENAME_GROUP);
}

void PhxTreeWin::CmRenameGroup() {
  PhxTree* t = FocusedTree();
  if (t && Available(CM_TREE_RENAME_GROUP)) t->EditLabel(t->Selected());
}

void PhxTreeWin::CmRemove() {
  PhxTree* t = FocusedTree();
  if (!t || !Available(CM_DELETE_ENTRIES)) return;
  HTREEITEM item = t->Selected();
  if (PhxCategory* album = t->NodeAlbum(item))
    RemoveAlbum(album);
  else if (t->IsUserGroupNode(item))
    RemoveGroup(t->NodeGroup(item));
}

void PhxTreeWin::RemoveAlbum(PhxCategory* album) {
  if (!album) return;
  // Held until the method returns, so it covers both the question and the removal that follows.
  PhxMonitoringLock hold;
  if (!AskYesNoRes(kAskRemoveAlbum, TruncateWithEllipsis(album->Name(), 50).c_str())) return;
  // The album is only hidden while its command is kept; the command becomes the catalog's last
  // one, and a later move drops it.
  catalog_->SetLastCommand(new CategoryRemove(this, album));
}

void PhxTreeWin::RemoveGroup(PhxGroup* group) {
  if (!group) return;
  PhxMonitoringLock hold;
  if (!AskYesNoRes(kAskRemoveGroup, TruncateWithEllipsis(group->Name(), 50).c_str())) return;
  catalog_->SetLastCommand(new GroupRemove(this, group));
}

void PhxTreeWin::OpenFolder(bool explore) {
  PhxTree* t = FocusedTree();
  PhxCategory* album = t ? t->NodeAlbum(t->Selected()) : nullptr;
  if (!album || album->Kind() != kFolderAlbum || !album->CheckReachable(true)) return;
  // The shell opens a folder by exploring it; both commands show the folder's window.
  (void)explore;
  ShellOpen(album->Location().Path().c_str(), true);
}

void PhxTreeWin::CmAlbumInfo() {
  PhxTree* t = FocusedTree();
  PhxCategory* album = t ? t->NodeAlbum(t->Selected()) : nullptr;
  if (!album || !showCategoryInfo) return;
  PhxMonitoringLock hold;
  showCategoryInfo(album);
}

// The options are this pane's whichever window has the focus (a click on the options
// button leaves it where it was): the pane sets their states itself, owns the menu, and
// carries out the option chosen.
void PhxTreeWin::SetOptionStates(HMENU menu) const {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Popups nested in the menu are handled by recursion. Entries are addressed by position, and
    // separators (id 0) are skipped.
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      SetOptionStates(sub);
      continue;
    }
    const UINT id = ::GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    ::EnableMenuItem(menu, i, MF_BYPOSITION | (OptionEnabled(static_cast<int>(id)) ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(menu, i, MF_BYPOSITION | (OptionState(static_cast<int>(id)) ? MF_CHECKED : MF_UNCHECKED));
  }
}

void PhxTreeWin::ShowOptionsMenu(bool folderTree) {
  HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3));
  if (!menu) return;
  // Popups 9 and 10 follow the context menus 0-8 of TreePopupFor in the same menu resource.
  if (HMENU sub = ::GetSubMenu(menu, folderTree ? 9 : 10)) {
    SetOptionStates(sub);
    // At the top-right corner of the options button.
    POINT p;
    ::GetCursorPos(&p);
    if (TGadget* button = GadgetWithId(folderTree ? CM_TREE_OPTIONS_FOLDER : CM_TREE_OPTIONS_ALBUM)) {
      const TRect bounds = button->GetBounds();
      p = POINT{bounds.right, bounds.top};
      ::ClientToScreen(HWindow, &p);
    }
    // TPM_RETURNCMD makes the call return the chosen id (0 if the menu is dismissed) instead of
    // sending WM_COMMAND, so the choice reaches CmOption directly, whichever window has the focus.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(sub, TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x, p.y, 0, HWindow, nullptr));
    if (chosen && OptionEnabled(static_cast<int>(chosen))) CmOption(chosen);
  }
  ::DestroyMenu(menu);
}

void PhxTreeWin::CmOpenFolder() { OpenFolder(false); }
void PhxTreeWin::CmExploreFolder() { OpenFolder(true); }

void PhxTreeWin::CmMoveLocation() {
  PhxTree* t = FocusedTree();
  if (!moveLocation || !t || t != folderTree_ || !t->Selected()) return;
  HTREEITEM s = t->Selected();
  PhxCategory* album = t->NodeAlbum(s);
  // Exactly one of the two arguments is set: the album if the selection is one, otherwise its
  // group.
  PhxGroup* group = album ? nullptr : t->NodeGroup(s);
  if (!album && !group) return;
  moveLocation(group, album);
}

void PhxTreeWin::CmWriteToCd() {
  PhxTree* t = FocusedTree();
  if (!writeToCd || !t || t != folderTree_ || !t->Selected()) return;
  HTREEITEM s = t->Selected();
  PhxCategory* album = t->NodeAlbum(s);
  PhxGroup* group = album ? nullptr : t->NodeGroup(s);
  if (!album && !group) return;
  writeToCd(group, album);
}

// The selection's own icon: groups, folder albums and reference albums choose from their
// lists; parts albums keep the icon of their kind.
void PhxTreeWin::ChangeIcon(PhxTree* tree) {
  HTREEITEM item = tree->Selected();
  int32_t* icon = nullptr;
  int32_t kind = 0;
  if (PhxGroup* group = tree->NodeGroup(item)) {
    // Points straight into the catalog record, so the assignment after the dialog changes the
    // record itself. Parts albums leave kind at 0 and stop below; a result of 0 from the dialog
    // changes nothing.
    icon = &group->Record().iconNumber;
    kind = kIconsForGroup;
  } else if (PhxCategory* album = tree->NodeAlbum(item)) {
    icon = &album->Record().iconNumber;
    if (album->Kind() == kFolderAlbum) kind = kIconsForFolderAlbum;
    if (album->Kind() == kReferenceAlbum) kind = kIconsForReferenceAlbum;
  }
  if (!icon || !kind) return;
  const int32_t chosen = CustomizeTreeIconDialog::Run(this, kind, *icon);
  if (chosen == 0) return;
  *icon = chosen;
  tree->SetAlbumOverlay(item);
  ::InvalidateRect(tree->HWindow, nullptr, TRUE);
}

// ---- context menu -------------------------------------------------------------------------

int PhxTreeWin::PopupFor(PhxTree* tree, HTREEITEM item, bool* removeIconCommand) const {
  PhxCategory* album = tree->NodeAlbum(item);
  return TreePopupFor(tree == folderTree_, tree->ViewMode() == PhxTree::kList, tree->CurrentGroupId(), item != nullptr,
                      album != nullptr, album ? album->Kind() : -1, tree->NodeMenuKind(item), removeIconCommand);
}

LRESULT PhxTreeWin::EvContextMenuMsg(WPARAM wp, LPARAM lp) {
  PhxTree* tree = FocusedTree();
  if (!tree || reinterpret_cast<HWND>(wp) != tree->HWindow) return 0;
  // The halves are read as signed numbers, as screen coordinates are negative on a monitor to the
  // left of or above the main one.
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  HTREEITEM item = nullptr;
  // Both halves at 0xFFFF mean the menu was asked for with the keyboard. It then opens at the
  // middle of the selected item's text, and not at all if that item has no visible rectangle.
  if (LOWORD(lp) == 0xFFFF && HIWORD(lp) == 0xFFFF) {
    item = tree->Selected();
    RECT r;
    if (!item || !TreeView_GetItemRect(tree->HWindow, item, &r, TRUE)) return 0;
    p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tree->HWindow, &p);
  } else {
    TVHITTESTINFO hit{};
    hit.pt = p;
    ::ScreenToClient(tree->HWindow, &hit.pt);
    item = TreeView_HitTest(tree->HWindow, &hit);
    if (item) {
      // The item under the pointer is selected first, because the menu's commands act on the
      // selection and not on the point clicked.
      TreeView_SelectItem(tree->HWindow, item);
      ::SetFocus(tree->HWindow);
    } else {
      // Below the items the menu is the selected item's: its commands act on it.
      item = tree->Selected();
    }
  }
  bool removeIcon = false;
  const int popup = PopupFor(tree, item, &removeIcon);
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3));
  if (!menu) return 0;
  HMENU sub = GetSubMenu(menu, popup);
  if (sub) {
    // Only this freshly loaded copy loses the entry; the menu is loaded anew each time and
    // destroyed at the end.
    if (removeIcon) DeleteMenu(sub, CM_TREE_CHANGE_ICON, MF_BYCOMMAND);
    // The owner receives the chosen command, so the parent window is preferred and the pane takes
    // it only when it has none.
    HWND owner = GetParentH() ? GetParentH() : HWindow;
    TrackPopupMenu(sub, TPM_RIGHTBUTTON, p.x, p.y, 0, owner, nullptr);
  }
  DestroyMenu(menu);
  return 0;
}

// ---- dragging the bar and the edge --------------------------------------------------------

void PhxTreeWin::InvertDragRect() {
  HWND main = GetParentH() ? GetParentH() : HWindow;
  ScopedGetWindowDC dc(main);
  RECT wr;
  ::GetWindowRect(main, &wr);
  // Inverting the same rectangle twice restores the screen. Calls must come in pairs, with
  // dragRect_ unchanged between drawing and erasing. The screen position is made relative to the
  // window: with the main window at x 100, a strip at 400 is drawn at 300.
  RECT r = dragRect_;
  OffsetRect(&r, -wr.left, -wr.top);
  InvertRect(dc.Get(), &r);
}

// What a client point hits: 1 the pane's free edge (it wins), 2 the bar between the trees,
// 0 neither; strip gets the 3-pixel strip of what was hit.
int PhxTreeWin::HitZone(int x, int y, RECT& strip) const {
  RECT c;
  ::GetClientRect(HWindow, &c);
  const int position = TreePanePosition();
  const bool across = position >= 2;  // trees side by side: the bar is vertical
  const int lead = GetTreePaneSettings().leadTree == 1 ? 1 : 0;
  const int a = geometry_.areaSize[lead];
  const int along = across ? x : y;
  int kind = 0;
  strip = c;
  switch (position) {
    case 0: if (x >= c.right - 3) { kind = 1; strip.left = c.right - 3; } break;
    case 1: if (x <= 3) { kind = 1; strip.right = 3; } break;
    case 2: if (y >= c.bottom - 3) { kind = 1; strip.top = c.bottom - 3; } break;
    default: if (y <= 3) { kind = 1; strip.bottom = 3; } break;
  }
  // The bar begins where the leading area ends: at a size of 400, points 400 to 403 hit it and the
  // strip covers 400 up to 403. The edge was tested first, so kind is still 0 here only if the
  // edge was missed.
  if (!kind && along >= a && along <= a + 3) {
    kind = 2;
    if (across) { strip.left = a; strip.right = a + 3; } else { strip.top = a; strip.bottom = a + 3; }
  }
  return kind;
}

LRESULT PhxTreeWin::EvLButtonDownMsg(WPARAM wp, LPARAM lp) {
  if (barDragging_) return 0;
  const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  RECT strip;
  const int kind = HitZone(x, y, strip);
  if (!kind) {
    TGadgetWindow::EvLButtonDown(static_cast<UINT>(wp), TPoint(x, y));
    return 0;
  }
  POINT tl{strip.left, strip.top}, br{strip.right, strip.bottom};
  ::ClientToScreen(HWindow, &tl);
  ::ClientToScreen(HWindow, &br);
  // Kept in screen coordinates, since the strip may move beyond the pane while its edge is
  // dragged.
  dragRect_ = RECT{tl.x, tl.y, br.x, br.y};
  dragPoint_ = POINT{x, y};
  ::ClientToScreen(HWindow, &dragPoint_);
  // Draws the strip for the first time; from now on every change of dragRect_ must erase it before
  // and draw it after, until EndDrag erases it for good.
  InvertDragRect();
  ::SetCapture(HWindow);
  barDragging_ = 1;
  splitDragKind_ = kind;
  return 0;
}

LRESULT PhxTreeWin::EvMouseMoveMsg(WPARAM wp, LPARAM lp) {
  if (!barDragging_) {
    const TPoint at(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
    TGadgetWindow::EvMouseMove(static_cast<UINT>(wp), at);
    // A pointing hand over the two wide buttons.
    if (TGadget* g = GadgetFromPoint(at)) {
      if (g->GetId() == CM_NEW_ALBUM || g->GetId() == CM_REGISTER_FOLDER) {
        ::SetCursor(::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kHandCursor)));
        return 0;
      }
    }
    // The split cursors over the edge and the bar: left-right (6) where a move along x
    // resizes, up-down (5) along y.
    RECT strip;
    const int kind = HitZone(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)), strip);
    const bool stacked = TreePanePosition() < 2;
    int cursor = 0;
    if (kind == 1) cursor = stacked ? 6 : 5;
    if (kind == 2) cursor = stacked ? 5 : 6;
    HCURSOR shown = cursor ? ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(cursor)) : nullptr;
    ::SetCursor(shown ? shown : ::LoadCursorA(nullptr, IDC_ARROW));
    return 0;
  }
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ::ClientToScreen(HWindow, &p);
  const int position = TreePanePosition();
  // The edge moves along x when the pane stands left or right, the bar when it lies at top or
  // bottom. Edge at position 0: true == true, so x; bar at position 0: false == true, so y.
  const bool alongX = (splitDragKind_ == 1) == (position < 2);
  RECT moved = dragRect_;
  if (alongX) OffsetRect(&moved, p.x - dragPoint_.x, 0); else OffsetRect(&moved, 0, p.y - dragPoint_.y);
  RECT frame{};
  HWND main = GetParentH() ? GetParentH() : HWindow;
  ::GetClientRect(main, &frame);
  ::MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&frame), 2);
  RECT inside;
  // The strip moves only if it stays wholly inside the main window's client area. A refused step
  // leaves dragPoint_ alone too, so the next one is measured from the last accepted point and the
  // strip keeps its distance to the pointer.
  if (IntersectRect(&inside, &moved, &frame) && EqualRect(&inside, &moved)) {
    InvertDragRect();
    dragRect_ = moved;
    dragPoint_ = p;
    InvertDragRect();
  }
  return 0;
}

void PhxTreeWin::EndDrag(bool apply, POINT) {
  // Erases the strip while dragRect_ still holds the place where it was drawn. The result is taken
  // from dragRect_, the last accepted position, and not from the pointer.
  InvertDragRect();
  ::ReleaseCapture();
  barDragging_ = 0;
  const int kind = splitDragKind_;
  splitDragKind_ = 0;
  if (!apply) return;
  const int position = TreePanePosition();
  RECT c;
  ::GetClientRect(HWindow, &c);
  if (kind == 2) {
    POINT start{dragRect_.left, dragRect_.top};
    ::ScreenToClient(HWindow, &start);
    int split;
    if (position >= 2) {
      const int x = std::min(std::max(start.x, 39L), c.right - 39L);
      // Stored as percentage plus one: with a pane 800 wide, x = 200 gives 200 * 100 / 800 + 1 =
      // 26, laid out as 25 percent. The division drops fractions, so the bar can settle slightly
      // before the point where it was let go.
      split = x * 100 / std::max(1L, c.right) + 1;
    } else {
      // Stacked, any height in the pane is accepted here; ComputeTreeGeometry then applies its
      // limits of 30 pixels.
      const int y = std::min(std::max(start.y, 0L), c.bottom);
      split = y * 100 / std::max(1L, c.bottom) + 1;
    }
    GetTreePaneSettings().split = split;
    PlaceTrees(split - 1, c.right, c.bottom);
  } else if (kind == 1) {
    RECT w;
    ::GetWindowRect(HWindow, &w);
    switch (position) {
      case 0: w.right = dragRect_.right; break;
      case 1: w.left = dragRect_.left; break;
      case 2: w.bottom = dragRect_.bottom; break;
      default: w.top = dragRect_.top; break;
    }
    // Only the size is set here, without moving the window. At positions 1 and 3, where the left
    // or top border was dragged, the new place has to come from the parent's layout, so the parent
    // is sent a WM_SIZE with its present client size.
    if (position >= 2) TreePaneHeight() = w.bottom - w.top; else TreePaneWidth() = w.right - w.left;
    ::SetWindowPos(HWindow, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    if (HWND frame = GetParentH()) {
      RECT fc;
      ::GetClientRect(frame, &fc);
      ::SendMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(fc.right, fc.bottom));
    }
  }
}

LRESULT PhxTreeWin::EvLButtonUpMsg(WPARAM wp, LPARAM lp) {
  if (!barDragging_) {
    TGadgetWindow::EvLButtonUp(static_cast<UINT>(wp), TPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))));
    return 0;
  }
  // Takes the release point as one last move, so the strip stands at its final place before the
  // drag is applied.
  EvMouseMoveMsg(0, lp);
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  EndDrag(true, p);
  return 0;
}

LRESULT PhxTreeWin::EvCancelModeMsg(WPARAM, LPARAM) {
  // A cancelled drag keeps the old sizes but still has to erase the strip and give up the mouse
  // capture.
  if (barDragging_) EndDrag(false, POINT{});
  return DefaultProcessing();
}

TWindow* MakeAlbumTreePane(TWindow* frame, PhxData* catalog) {
  TFrameWindow* f = dynamic_cast<TFrameWindow*>(frame);
  // A frame of another class or with another client window gives a null space. The pane still
  // works: opening an album then goes to the main window as a command, and no window album is
  // reported.
  PhxSpace* space = f ? dynamic_cast<PhxSpace*>(f->GetClientWindow()) : nullptr;
  return new PhxTreeWin(frame, catalog, space);
}
