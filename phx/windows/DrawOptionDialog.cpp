/*
 * Lets the user choose a picture-list style for an album, a group or all albums, draws a sample
 * cell with it and writes the chosen parts to the targets. The controls hold the choices; each
 * handler turns its control's selection into a value of the preview's style, taking the target's
 * own value from initial_ where the user keeps a setting. ReadChanges then notes which settings
 * were set, and ApplyChanges copies just those from the preview into each target's style.
 * ReadChanges therefore has to run while the controls exist and before ApplyToTargets, which needs
 * no window and also runs after the dialog has closed.
 */
#include "albumbase/PhxStrings.h"
#include "phx/windows/DrawOptionDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/imaging/PhxWall.h"
#include "slidefiles/SlideSettings.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PaneArt.h"
#include "phx/windows/PaneLayout.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/RemakeIconsDialog.h"
#include "platform/Scoped.h"

namespace {

// Added as the last entry of each list that offers it. The handlers know it by index, not by text:
// 2 after two values, 3 after three, frameCount_ + 1 in the frame list.
constexpr const char* kKeep = "変更しない";

// Both ends of the range count as groups. For an id outside it ApplyToTargets looks for no group
// unless select-all is set.
bool IsGroupId(uint32_t id) { return id >= kRootGroupId && id <= kLastUserGroupId; }

// The labels and the combos each mode lets the user change.
struct ModeRow {
  int label, control;
};
constexpr ModeRow kSize{IDC_DRAW_SIZE_LABEL, IDC_DRAW_SIZE};
constexpr ModeRow kShadow{IDC_DRAW_SHADOW_LABEL, IDC_DRAW_SHADOW};
constexpr ModeRow kTitle{IDC_DRAW_TITLE_LABEL, IDC_DRAW_TITLE};
constexpr ModeRow kTextShadow{IDC_DRAW_TEXT_SHADOW_LABEL, IDC_DRAW_TEXT_SHADOW};
constexpr ModeRow kBorder{IDC_DRAW_BORDER_LABEL, IDC_DRAW_BORDER};
constexpr ModeRow kFrame{IDC_DRAW_FRAME_LABEL, IDC_DRAW_FRAME};
constexpr ModeRow kBackground{IDC_DRAW_BACK_LABEL, IDC_DRAW_WALLPAPER};

// Adds the texts in the order given. The handlers use the index as the value or map it to one, so
// reordering the texts changes what is stored.
void FillCombo(HWND dialog, int id, std::initializer_list<const char*> texts) {
  for (const char* t : texts) ::SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
}

}  // namespace

// ---- the sample cell -------------------------------------------------------------------------

void VisualGuidance::Set(int16_t& field, int value) {
  // The field is a reference into style_, so the assignment below changes the sample's style
  // directly.
  if (field == value) return;
  field = static_cast<int16_t>(value);
  Repaint();
}

void VisualGuidance::SetColourBackground(COLORREF colour) {
  // The kind has to be compared too, because the standard background leaves the old colour in
  // place. After red, then standard, then red again the colour is equal but the kind goes from 0
  // to 1, and the cell must be redrawn.
  if (style_.backgroundKind == 1 && style_.backgroundColour == colour) return;
  style_.backgroundKind = 1;
  style_.backgroundColour = colour;
  Repaint();
}

void VisualGuidance::SetWallpaperBackground(int index) {
  if (style_.backgroundKind == 2 && style_.wallpaperIndex == index) return;
  style_.backgroundKind = 2;
  style_.wallpaperIndex = static_cast<int16_t>(index);
  Repaint();
}

// Goes through the setters so that an unchanged background causes no repaint. A kind other than 1
// or 2 becomes the standard background.
void VisualGuidance::SetBackgroundOf(const PaneStyle& s) {
  if (s.backgroundKind == 1)
    SetColourBackground(s.backgroundColour);
  else if (s.backgroundKind == 2)
    SetWallpaperBackground(s.wallpaperIndex);
  else
    SetStandardBackground();
}

void VisualGuidance::SetStyle(const PaneStyle& s) {
  // Compares the bytes of the whole structure; a difference in padding alone would cost no more
  // than an extra repaint.
  if (std::memcmp(&s, &style_, sizeof s) == 0) return;
  style_ = s;
  Repaint();
}

void VisualGuidance::Repaint() const {
  // Without the check a null window would make InvalidateRect repaint every window on the screen.
  // The background need not be erased, since Draw fills the whole rectangle.
  if (window_) ::InvalidateRect(window_, nullptr, FALSE);
}

// Builds the cell in an off-screen CellDC and copies it in one step. The cell's area is then cut
// out of the clip region, so that filling the surroundings cannot paint over it; RestoreDC takes
// back both clip changes.
void VisualGuidance::Draw(HDC dc, const RECT& client) const {
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  CellLayout layout;
  layout.style = style_;
  const bool large = album_ && (album_->Record().flags & kAlbumLargeThumbnails);
  layout.thumb = StyleThumbnailSize(style_, large);
  // 12 stands in until the panes have a text height.
  layout.g = PhxPane::TextHeight() > 0 ? PhxPane::TextHeight() : 12;
  layout.font = PhxPane::Font();
  layout.columns = album_ ? &album_->Columns() : nullptr;
  const int mode = style_.viewMode;
  // The cell size follows from the view mode, the thumbnail and the text height; the column widths
  // come from the album and count as 0 without one.
  const PaneCellSize size = ComputeCellSize(mode, layout.thumb, layout.g, style_.title != 0,
                                            album_ ? album_->Columns().TotalWidth(mode) : 0);
  // At least one pixel each way, so the off-screen bitmap is never empty.
  const int w = std::max(1, static_cast<int>(size.width)), h = std::max(1, static_cast<int>(size.height));
  // Centres the cell. In a client 200 wide a cell of 120 starts at 40; a cell of 240 would start
  // at -20, is held at 0 and loses its right 40 pixels to the clipping.
  const int x = std::max(0, static_cast<int>((client.right - client.left - w) / 2));
  const int y = std::max(0, static_cast<int>((client.bottom - client.top - h) / 2));
  {
    CellDC cell(dc, w, h, palette_, layout.columns);
    cell.SetLayout(layout);
    RECT all{0, 0, w, h};
    ::FillRect(cell, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    cell.PaintBackground(POINT{0, 0});
    // Without a sample entry, as for an empty pane, only the background is shown.
    if (sample_) cell.PaintItem(sample_, false);
    ::BitBlt(dc, client.left + x, client.top + y, w, h, cell, 0, 0, SRCCOPY);
  }
  // The room around the cell.
  ::ExcludeClipRect(dc, client.left + x, client.top + y, client.left + x + w, client.top + y + h);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::RestoreDC(dc, saved);
}

// ---- the dialog ------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(DrawOptionDialog, PhxDialogBase)
  EV_COMMAND(IDOK, CmOk),
  EV_CHILD_NOTIFY(IDC_DRAW_VIEW_LIST, BN_CLICKED, ViewChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_VIEW_DETAILS, BN_CLICKED, ViewChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_VIEW_MEMO, BN_CLICKED, ViewChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_VIEW_KEEP, BN_CLICKED, ViewChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BACK_STANDARD, BN_CLICKED, BackgroundChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BACK_COLOUR, BN_CLICKED, BackgroundChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BACK_PICTURE, BN_CLICKED, BackgroundChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BACK_KEEP, BN_CLICKED, BackgroundChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_COLOUR_BUTTON, BN_CLICKED, ChooseColour),
  EV_CHILD_NOTIFY(IDC_DRAW_RESET, BN_CLICKED, Reset),
  EV_CHILD_NOTIFY(IDC_DRAW_APPLY, BN_CLICKED, Apply),
  EV_CHILD_NOTIFY(IDC_DRAW_SIZE, CBN_SELCHANGE, SizeChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_SIZE, CBN_SELENDOK, SizeChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_SHADOW, CBN_SELCHANGE, ShadowChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_SHADOW, CBN_SELENDOK, ShadowChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_TITLE, CBN_SELCHANGE, TitleChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_TITLE, CBN_SELENDOK, TitleChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_TEXT_SHADOW, CBN_SELCHANGE, TextShadowChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_TEXT_SHADOW, CBN_SELENDOK, TextShadowChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BORDER, CBN_SELCHANGE, BorderChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_BORDER, CBN_SELENDOK, BorderChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_FRAME, CBN_SELCHANGE, FrameChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_FRAME, CBN_SELENDOK, FrameChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_WALLPAPER, CBN_SELCHANGE, WallpaperChanged),
  EV_CHILD_NOTIFY(IDC_DRAW_WALLPAPER, CBN_SELENDOK, WallpaperChanged),
  EV_MESSAGE(WM_DRAWITEM, EvDrawItem),
  EV_MESSAGE(WM_MOVE, EvMoveMsg),
END_RESPONSE_TABLE;

// The pane may be null, which leaves the preview without album and sample; the catalog must not
// be, as it is used here unchecked. The target's style becomes initial_, the source of the values
// behind every kept setting.
DrawOptionDialog::DrawOptionDialog(PhxPane* pane, PhxData* catalog)
    : PhxDialogBase(IDD_DRAW_OPTIONS),
      pane_(pane),
      catalog_(catalog),
      preview_(pane ? pane->Album() : nullptr, pane && pane->Count() > 0 ? pane->Entry(0) : nullptr) {
  bool root = false;
  targetId_ = GetCurrentNodeId(&root);
  selectAll_ = root;
  // The record is filled before the picker gets its address. The two share it from then on, so it
  // has to stay a member that lives as long as the picker.
  targetSetup_.rootText = kAllAlbumsText;
  targetSetup_.selectedId = static_cast<int32_t>(targetId_);
  targetSetup_.selectAll = selectAll_ ? 1 : 0;
  targetSetup_.callerByte = 1;
  targetSetup_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  targetSetup_.showEmpty = 1;
  targetSetup_.closed = &TargetClosed;
  targetSetup_.twoTree = 1;
  targetCombo_ = new GroupTreeCombo(this, IDC_DRAW_TARGET, catalog, &targetSetup_);
  // Ids up to kMaxAlbumId are looked up as albums, all others as groups. If nothing is found,
  // initial_ stays a default style.
  if (targetId_ <= kMaxAlbumId) {
    if (PhxCategory* album = catalog_->FindAlbum(static_cast<int32_t>(targetId_)))
      initial_ = PaneStyle::FromAlbum(album->Record());
  } else if (PhxGroup* group = catalog_->FindGroup(targetId_)) {
    initial_ = PaneStyle::FromGroup(group->Record());
  }
  colour_ = initial_.backgroundColour;
  colourButton_ = new TColorButton(this, IDC_DRAW_COLOUR_BUTTON, colour_);
}

DrawOptionDialog::~DrawOptionDialog() = default;

// Answers CB_ERR, which is -1, when nothing is selected; the callers test for this by range.
int DrawOptionDialog::Selection(int id) const {
  return static_cast<int>(::SendDlgItemMessageA(HWindow, id, CB_GETCURSEL, 0, 0));
}

void DrawOptionDialog::Select(int id, int index) const { ::SendDlgItemMessageA(HWindow, id, CB_SETCURSEL, index, 0); }

bool DrawOptionDialog::Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(HWindow, id)) != 0; }

// Fills the lists before ShowStyle selects in them. The frame count must also be known by then,
// because the two entries after the frames are found by it.
void DrawOptionDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // From here on changes of the preview's style repaint the sample control.
  preview_.Attach(::GetDlgItem(HWindow, IDC_DRAW_SAMPLE));
  preview_.SetPalette(catalog_ ? catalog_->ScreenPalette() : nullptr);
  ::ShowWindow(::GetDlgItem(HWindow, IDC_DRAW_VIEW_BOX), SW_HIDE);
  ::ShowWindow(::GetDlgItem(HWindow, IDC_DRAW_BACK_BOX), SW_HIDE);
  FillCombo(HWindow, IDC_DRAW_SIZE, {"等倍", "縮小", kKeep});
  FillCombo(HWindow, IDC_DRAW_SHADOW, {"付けない", "淡く", "濃く", kKeep});
  FillCombo(HWindow, IDC_DRAW_TITLE, {"付ける", "付けない", kKeep});
  FillCombo(HWindow, IDC_DRAW_TEXT_SHADOW, {"付けない", "淡く", "濃く", kKeep});
  FillCombo(HWindow, IDC_DRAW_BORDER, {"付けない", "淡く", "濃く", kKeep});
  // The last entry is the one that keeps the setting, hence the count less one.
  for (int id : {IDC_DRAW_SIZE, IDC_DRAW_SHADOW, IDC_DRAW_TITLE, IDC_DRAW_TEXT_SHADOW, IDC_DRAW_BORDER})
    Select(id, static_cast<int>(::SendDlgItemMessageA(HWindow, id, CB_GETCOUNT, 0, 0)) - 1);
  PhxWall& frames = PictureFrames();
  frameCount_ = frames.Count();
  // A null name still adds an empty entry, so that list index and frame index stay equal. With 5
  // frames, 0 to 4 are frames, 5 is no frame and 6 keeps the setting.
  for (int i = 0; i < frameCount_; ++i) {
    const char* name = frames.Name(i);
    ::SendDlgItemMessageA(HWindow, IDC_DRAW_FRAME, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
  }
  FillCombo(HWindow, IDC_DRAW_FRAME, {"使わない", kKeep});
  Select(IDC_DRAW_FRAME, frameCount_ + 1);

  // The wallpaper list: its selection field as high as its items, the dialog taller by
  // that and the buttons below the list moved down with it.
  wallpapers_.Attach(HWindow, IDC_DRAW_WALLPAPER);
  RECT before;
  ::GetWindowRect(wallpapers_.Handle(), &before);
  ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&before), 2);
  GrowDialogBelow(HWindow, before.bottom, wallpapers_.DropDownHeight(),
                  {int{IDOK}, int{IDCANCEL}, 9, int{IDC_DRAW_RESET}, int{IDC_DRAW_APPLY}});
  // Every list as tall as its items; the wallpaper list, whose items are taller, then
  // fitted to the room on the screen.
  FitComboLists();
  wallpapers_.FitDropDown();
  wallpapers_.Select(initial_.wallpaperIndex);
  ::EnableWindow(::GetDlgItem(HWindow, IDC_DRAW_SUBGROUPS), IsGroupId(targetId_));
  // The controls start with the style of the album in the pane, while initial_ holds that of the
  // target. The two differ when the tree's current node is not that album.
  PaneStyle shown = pane_ && pane_->Album() ? PaneStyle::FromAlbum(pane_->Album()->Record()) : initial_;
  ShowStyle(shown);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void DrawOptionDialog::CleanupWindow() {
  // Detached first, so that later changes cannot invalidate a window that is gone. The style
  // itself stays readable for ApplyToTargets.
  preview_.Attach(nullptr);
  PhxDialogBase::CleanupWindow();
}

// The room for the drop-down depends on where the dialog stands on the screen, so the list is
// fitted again after each move.
LRESULT DrawOptionDialog::EvMoveMsg(WPARAM wp, LPARAM lp) {
  const LRESULT done = DefaultProcessing();
  wallpapers_.FitDropDown();
  (void)wp;
  (void)lp;
  return done;
}

// ---- showing a style and enabling -----------------------------------------------------------

void DrawOptionDialog::ShowStyle(PaneStyle s) {
  // The style came by value, so normalising it leaves the caller's alone.
  s.Normalise();
  // The framed view has no button of its own and is shown as the list view with a frame selected.
  const int view = s.viewMode == kViewDetails ? IDC_DRAW_VIEW_DETAILS
                   : s.viewMode == kViewDetailsMemo ? IDC_DRAW_VIEW_MEMO
                                                    : IDC_DRAW_VIEW_LIST;
  ::CheckRadioButton(HWindow, IDC_DRAW_VIEW_LIST, IDC_DRAW_VIEW_KEEP, view);
  Select(IDC_DRAW_SIZE, s.sizeSelector != 0 ? 1 : 0);
  // A value outside 0 to 2 selects nothing (-1), and ShadowChanged then falls back to the value in
  // initial_. Text shadow works the same way.
  Select(IDC_DRAW_SHADOW, s.pictureShadow >= 0 && s.pictureShadow <= 2 ? s.pictureShadow : -1);
  Select(IDC_DRAW_TEXT_SHADOW, s.textShadow >= 0 && s.textShadow <= 2 ? s.textShadow : -1);
  Select(IDC_DRAW_BORDER, s.border >= 0 && s.border <= 2 ? s.border : -1);
  // The list offers "with title" first, so a title of 0 selects entry 1 and any other value entry
  // 0.
  Select(IDC_DRAW_TITLE, s.title == 0 ? 1 : 0);
  Select(IDC_DRAW_FRAME, s.frameIndex < 0 ? frameCount_ : s.frameIndex);
  const int back = s.backgroundKind == 0   ? IDC_DRAW_BACK_STANDARD
                   : s.backgroundKind == 1 ? IDC_DRAW_BACK_COLOUR
                                           : IDC_DRAW_BACK_PICTURE;
  ::CheckRadioButton(HWindow, IDC_DRAW_BACK_STANDARD, IDC_DRAW_BACK_KEEP, back);
  // Set before RefreshPreview, whose background handler hands this colour to the preview.
  colour_ = s.backgroundColour;
  colourButton_->SetColour(colour_);
  Select(IDC_DRAW_WALLPAPER, s.wallpaperIndex);
  // Enabling comes first because RefreshPreview skips disabled controls. The refresh is needed
  // since CB_SETCURSEL sends no change notification.
  EnableForMode(s.viewMode);
  RefreshPreview();
}

// Enables each label and its control by the view mode. A framed view leaves only the frame and the
// wallpaper list, the detail views drop title and frame, and an unknown mode disables every row.
void DrawOptionDialog::EnableForMode(int mode) {
  struct Row {
    ModeRow row;
    bool list, details, framed;
  } rows[] = {
      {kSize, true, true, false},       {kShadow, true, true, false}, {kTitle, true, false, false},
      {kTextShadow, true, true, false}, {kBorder, true, true, false}, {kFrame, true, false, true},
      {kBackground, true, true, true},
  };
  for (const Row& r : rows) {
    const bool on = mode == kViewList                                   ? r.list
                    : mode == kViewDetails || mode == kViewDetailsMemo ? r.details
                    : mode == kViewWallpaper                             ? r.framed
                                                                         : false;
    ::EnableWindow(::GetDlgItem(HWindow, r.row.label), on);
    ::EnableWindow(::GetDlgItem(HWindow, r.row.control), on);
  }
}

// Runs the handlers as if the user had touched each control. The view goes first because it
// decides which rows are enabled. The checks matter: in a detail view the frame list is disabled,
// and FrameChanged would otherwise turn the preview back into a list view.
void DrawOptionDialog::RefreshPreview() {
  if (Enabled(IDC_DRAW_VIEW_KEEP)) ViewChanged();
  if (Enabled(IDC_DRAW_SIZE)) SizeChanged();
  if (Enabled(IDC_DRAW_SHADOW)) ShadowChanged();
  if (Enabled(IDC_DRAW_TITLE)) TitleChanged();
  if (Enabled(IDC_DRAW_TEXT_SHADOW)) TextShadowChanged();
  if (Enabled(IDC_DRAW_BORDER)) BorderChanged();
  if (Enabled(IDC_DRAW_FRAME)) FrameChanged();
  if (Enabled(IDC_DRAW_BACK_KEEP)) BackgroundChanged();
}

// ---- the handlers ----------------------------------------------------------------------------

bool DrawOptionDialog::FrameUsed() const {
  const int i = Selection(IDC_DRAW_FRAME);
  if (i >= 0 && i < frameCount_) return true;
  return i == frameCount_ + 1 && initial_.viewMode == kViewWallpaper;
}

void DrawOptionDialog::ViewChanged() {
  int mode = ::IsDlgButtonChecked(HWindow, IDC_DRAW_VIEW_LIST) == BST_CHECKED      ? kViewList
             : ::IsDlgButtonChecked(HWindow, IDC_DRAW_VIEW_DETAILS) == BST_CHECKED ? kViewDetails
             : ::IsDlgButtonChecked(HWindow, IDC_DRAW_VIEW_MEMO) == BST_CHECKED    ? kViewDetailsMemo
                                                                                   : initial_.viewMode;
  // List view and framed view share one button, so the frame list decides between them. This also
  // corrects a kept view mode when the frame selection says otherwise.
  if (mode == kViewList && FrameUsed()) mode = kViewWallpaper;
  else if (mode == kViewWallpaper && !FrameUsed()) mode = kViewList;
  preview_.SetViewMode(mode);
  EnableForMode(mode);
}

void DrawOptionDialog::SizeChanged() {
  const int i = Selection(IDC_DRAW_SIZE);
  // Entries 0 and 1 are the values themselves; the keep entry, or no selection, takes the target's
  // value.
  preview_.SetSizeSelector(i == 0 || i == 1 ? i : initial_.sizeSelector);
}

void DrawOptionDialog::ShadowChanged() {
  const int i = Selection(IDC_DRAW_SHADOW);
  preview_.SetPictureShadow(i >= 0 && i <= 2 ? i : initial_.pictureShadow);
}

void DrawOptionDialog::TitleChanged() {
  const int i = Selection(IDC_DRAW_TITLE);
  // Entry 0 stores 2 and entry 1 stores 0, the reverse of the list order. ShowStyle selects entry
  // 0 for any nonzero title, which is then read back as 2.
  preview_.SetTitle(i == 0 ? 2 : i == 1 ? 0 : initial_.title);
}

void DrawOptionDialog::TextShadowChanged() {
  const int i = Selection(IDC_DRAW_TEXT_SHADOW);
  preview_.SetTextShadow(i >= 0 && i <= 2 ? i : initial_.textShadow);
}

void DrawOptionDialog::BorderChanged() {
  const int i = Selection(IDC_DRAW_BORDER);
  // Unlike the shadow handlers, no selection gives 0 here instead of the target's value.
  preview_.SetBorder(i == 1 ? 1 : i == 2 ? 2 : i == 3 ? initial_.border : 0);
}

void DrawOptionDialog::FrameChanged() {
  if (FrameUsed()) {
    const int i = Selection(IDC_DRAW_FRAME);
    preview_.SetViewMode(kViewWallpaper);
    // Past the frames FrameUsed is true only for the keep entry, so the target's own frame is
    // taken then.
    preview_.SetFrameIndex(i < frameCount_ ? i : initial_.frameIndex);
    EnableForMode(kViewWallpaper);
  } else {
    preview_.SetViewMode(kViewList);
    preview_.SetFrameIndex(-1);
    EnableForMode(kViewList);
  }
}

// Shows at most one of the colour button and the wallpaper list, whichever belongs to the checked
// kind. Keeping the background hides both and shows the target's.
void DrawOptionDialog::BackgroundChanged() {
  HWND button = ::GetDlgItem(HWindow, IDC_DRAW_COLOUR_BUTTON), list = ::GetDlgItem(HWindow, IDC_DRAW_WALLPAPER);
  const auto checked = [&](int id) { return ::IsDlgButtonChecked(HWindow, id) == BST_CHECKED; };
  if (checked(IDC_DRAW_BACK_STANDARD)) {
    ::ShowWindow(list, SW_HIDE);
    ::ShowWindow(button, SW_HIDE);
    preview_.SetStandardBackground();
  } else if (checked(IDC_DRAW_BACK_COLOUR)) {
    ::ShowWindow(button, SW_SHOW);
    ::ShowWindow(list, SW_HIDE);
    preview_.SetColourBackground(colour_);
  } else if (checked(IDC_DRAW_BACK_PICTURE)) {
    ::ShowWindow(list, SW_SHOW);
    ::ShowWindow(button, SW_HIDE);
    const int i = Selection(IDC_DRAW_WALLPAPER);
    // With no wallpaper selected the first one is taken.
    preview_.SetWallpaperBackground(i >= 0 ? i : 0);
  } else {
    ::ShowWindow(list, SW_HIDE);
    ::ShowWindow(button, SW_HIDE);
    preview_.SetBackgroundOf(initial_);
  }
}

void DrawOptionDialog::WallpaperChanged() {
  const int i = Selection(IDC_DRAW_WALLPAPER);
  if (i >= 0) preview_.SetWallpaperBackground(i);
}

// Cancelling the chooser keeps the old colour, but the preview changes to a colour background
// either way.
void DrawOptionDialog::ChooseColour() {
  colourButton_->SetColour(colour_);
  if (colourButton_->ChooseColor()) colour_ = colourButton_->Colour();
  preview_.SetColourBackground(colour_);
}

// Only the controls and the preview go back to the default style; nothing is stored until the
// changes are applied.
void DrawOptionDialog::Reset() { ShowStyle(PaneStyle()); }

void DrawOptionDialog::Apply() {
  ReadChanges();
  ApplyToTargets();
}

void DrawOptionDialog::CmOk() {
  // The selections must be read before the window closes. ShowDrawOptionDialog applies them once
  // Execute has returned.
  ReadChanges();
  CloseWindow(IDOK);
}

// ---- owner drawing ---------------------------------------------------------------------------

LRESULT DrawOptionDialog::EvDrawItem(WPARAM wp, LPARAM lp) {
  auto& d = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
  switch (wp) {
    case IDC_DRAW_SAMPLE:
      preview_.Draw(d.hDC, d.rcItem);
      return TRUE;
    case IDC_DRAW_COLOUR_BUTTON:
      // The button is given colour_ before each drawing, so it cannot show an outdated colour.
      colourButton_->SetColour(colour_);
      colourButton_->DrawItem(d);
      return TRUE;
    case IDC_DRAW_WALLPAPER:
      return wallpapers_.Draw(d) ? TRUE : DefaultProcessing();
    default:
      return DefaultProcessing();
  }
}

// ---- the target and applying -----------------------------------------------------------------

// The picker's record holds the choice made in its drop-down.
void DrawOptionDialog::TargetClosed(GroupTreeCombo* combo, bool cancelled) {
  if (!combo) return;
  auto* dialog = dynamic_cast<DrawOptionDialog*>(combo->GetParentO());
  if (!dialog) return;
  const GroupComboSetup& s = dialog->targetSetup_;
  dialog->TargetChanged(static_cast<uint32_t>(s.selectedId), s.selectAll != 0, cancelled);
}

// A target that cannot be found returns before any member changes, so the previous target stays in
// force.
void DrawOptionDialog::TargetChanged(uint32_t id, bool selectAll, bool cancelled) {
  if (cancelled || !HWindow) return;
  PaneStyle style;
  if (id <= kMaxAlbumId) {
    PhxCategory* album = catalog_->FindAlbum(static_cast<int32_t>(id));
    if (!album) return;
    ::EnableWindow(::GetDlgItem(HWindow, IDC_DRAW_SUBGROUPS), FALSE);
    style = PaneStyle::FromAlbum(album->Record());
  } else {
    PhxGroup* group = catalog_->FindGroup(id);
    if (!group) return;
    // The picker's "ﾌｫﾙﾀﾞ" node carries the root's id but leaves the sub-groups to the box.
    ::EnableWindow(::GetDlgItem(HWindow, IDC_DRAW_SUBGROUPS), selectAll || !IsRootGroupOfTree(id));
    style = PaneStyle::FromGroup(group->Record());
  }
  targetId_ = id;
  selectAll_ = selectAll;
  // After a choice in the picker the record already matches and nothing happens; only a direct
  // call has to update the record and redraw the picker.
  if (targetSetup_.selectedId != static_cast<int32_t>(id) || (targetSetup_.selectAll != 0) != selectAll) {
    targetSetup_.selectedId = static_cast<int32_t>(id);
    targetSetup_.selectAll = selectAll ? 1 : 0;
    if (targetCombo_->GetHandle()) ::InvalidateRect(targetCombo_->GetHandle(), nullptr, TRUE);
  }
  // Must precede RefreshPreview, whose handlers read the kept settings from here.
  initial_ = style;
  // The user's explicit choices stay; the rest shows the new target's values.
  PaneStyle work = initial_;
  // This refers to the preview's live style, so the values are copied from it before
  // RefreshPreview changes it.
  const PaneStyle& shown = preview_.Style();
  // A choice counts as explicit only if its control is enabled and has a selection other than the
  // keep entry.
  const auto chosen = [&](int control, int keepIndex) {
    return Enabled(control) && Selection(control) != keepIndex && Selection(control) >= 0;
  };
  if (::IsDlgButtonChecked(HWindow, IDC_DRAW_VIEW_KEEP) != BST_CHECKED) work.viewMode = shown.viewMode;
  if (chosen(IDC_DRAW_SIZE, 2)) work.sizeSelector = shown.sizeSelector;
  if (chosen(IDC_DRAW_SHADOW, 3)) work.pictureShadow = shown.pictureShadow;
  if (chosen(IDC_DRAW_TITLE, 2)) work.title = shown.title;
  if (chosen(IDC_DRAW_TEXT_SHADOW, 3)) work.textShadow = shown.textShadow;
  if (chosen(IDC_DRAW_BORDER, 3)) work.border = shown.border;
  if (chosen(IDC_DRAW_FRAME, frameCount_ + 1)) work.frameIndex = shown.frameIndex;
  if (::IsDlgButtonChecked(HWindow, IDC_DRAW_BACK_KEEP) != BST_CHECKED) {
    work.backgroundKind = shown.backgroundKind;
    work.backgroundColour = shown.backgroundColour;
    work.wallpaperIndex = shown.wallpaperIndex;
  }
  work.Normalise();
  EnableForMode(work.viewMode);
  RefreshPreview();
}

// Only notes which settings are to be written; the values stay in the preview. A setting counts as
// changed whenever its keep entry is not selected, even if the value equals the target's.
void DrawOptionDialog::ReadChanges() {
  changes_.view = ::IsDlgButtonChecked(HWindow, IDC_DRAW_VIEW_KEEP) != BST_CHECKED;
  changes_.size = Selection(IDC_DRAW_SIZE) != 2;
  changes_.pictureShadow = Selection(IDC_DRAW_SHADOW) != 3;
  changes_.title = Selection(IDC_DRAW_TITLE) != 2;
  changes_.textShadow = Selection(IDC_DRAW_TEXT_SHADOW) != 3;
  changes_.border = Selection(IDC_DRAW_BORDER) != 3;
  changes_.frame = Selection(IDC_DRAW_FRAME) != frameCount_ + 1;
  changes_.background = ::IsDlgButtonChecked(HWindow, IDC_DRAW_BACK_KEEP) != BST_CHECKED;
  changes_.includeSubgroups = ::IsDlgButtonChecked(HWindow, IDC_DRAW_SUBGROUPS) == BST_CHECKED;
}

// The caller passes a target's own style, so whatever is not marked in changes_ keeps that
// target's value. Normalising comes last, when old and new values have been mixed.
void DrawOptionDialog::ApplyChanges(PaneStyle& style) const {
  const PaneStyle& p = preview_.Style();
  if (changes_.view) style.viewMode = p.viewMode;
  if (changes_.size) style.sizeSelector = p.sizeSelector;
  if (changes_.pictureShadow) style.pictureShadow = p.pictureShadow;
  if (changes_.title) style.title = p.title;
  if (changes_.textShadow) style.textShadow = p.textShadow;
  if (changes_.border) style.border = p.border;
  if (changes_.frame) style.frameIndex = p.frameIndex;
  if (changes_.background) {
    style.backgroundKind = p.backgroundKind;
    style.backgroundColour = p.backgroundColour;
    style.wallpaperIndex = p.wallpaperIndex;
  }
  style.Normalise();
}

void DrawOptionDialog::ApplyToTargets() {
  // The root of a tree always takes its sub-groups; the select-all choice ("すべての分類")
  // takes them only when the box says so, or it could never mean the top level alone.
  const bool subgroups = (!selectAll_ && IsRootGroupOfTree(targetId_)) || changes_.includeSubgroups;
  // Select-all starts at the catalog's root whatever targetId_ says. An album as target gives no
  // group, leaving only the album loop below.
  PhxGroup* group = selectAll_ ? catalog_->Root() : IsGroupId(targetId_) ? catalog_->FindGroup(targetId_) : nullptr;
  if (group) {
    PaneStyle s = PaneStyle::FromGroup(group->Record());
    ApplyChanges(s);
    s.ToGroup(group->Record());
    if (subgroups) {
      // The callback captures nothing, so the dialog and the select-all choice reach it through
      // the context pointer.
      struct Walk {
        const DrawOptionDialog* dialog;
        bool selectAll;
      } walk{this, selectAll_};
      group->FindGroupIf(
          [](PhxGroup* g, void* context) {
            const auto& w = *static_cast<Walk*>(context);
            // Select-all leaves groups with the album-tree flag as they are. The callback answers
            // false for every group, so none counts as the one searched for.
            if (w.selectAll && (g->Record().flags & kGroupAlbumTree)) return false;
            PaneStyle style = PaneStyle::FromGroup(g->Record());
            w.dialog->ApplyChanges(style);
            style.ToGroup(g->Record());
            return false;
          },
          true, &walk);
    }
  }
  const bool groupTarget = IsGroupId(targetId_);
  for (PhxCategory* album = catalog_->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
    bool belongs = static_cast<uint32_t>(album->Id()) == targetId_;
    if (!belongs && groupTarget) {
      const uint32_t own = album->GetGroupId();
      if (!selectAll_) {
        belongs = own == targetId_;
        // Climbs from the album's group towards the root until the target turns up. With A as
        // target, an album in C under B under A is reached as C, B, A; without sub-groups only
        // albums directly in A belong.
        for (PhxGroup* g = catalog_->FindGroup(own); !belongs && subgroups && g; g = g->ParentGroup())
          belongs = g->Id() == targetId_;
      } else {
        // Select-all passes over reference albums and, without sub-groups, takes only albums lying
        // directly in the root.
        belongs = album->Kind() != kReferenceAlbum && (subgroups || own == catalog_->Root()->Id());
      }
    }
    if (!belongs) continue;
    PaneStyle style = PaneStyle::FromAlbum(album->Record());
    ApplyChanges(style);
    // An album shown in a pane gets its style through that pane. Otherwise its record is written,
    // and the album is marked changed only if ToAlbum answers true.
    if (PhxPane* shown = PhxPane::ForAlbum(album))
      style.ToPane(*shown);
    else if (style.ToAlbum(album->Record()))
      album->SetChanged();
  }
}

void ShowDrawOptionDialog(PhxPane* pane, PhxData* catalog) {
  if (!catalog) return;
  // Declared outside the try block, so it is held while the changes are applied and also while a
  // failure is being shown.
  PhxMonitoringLock hold;
  try {
    DrawOptionDialog dialog(pane, catalog);
    // The dialog object outlives its window, so the preview's style and the noted changes can
    // still be read here.
    if (dialog.Execute() == IDOK) dialog.ApplyToTargets();
  } catch (...) {
    ShowCaughtException();
  }
}
