/*
 * Runs the option panel of the stamp tool and of the stamp roller. StampPanel builds one of two
 * layouts: a grid of library parts for the stamp, or the icons and names of roller sets for the
 * roller, each beside a StampDetailwc page with interval, scale, transparency and turn buttons.
 * The details write their settings at once and pass changes that affect the stamp to the running
 * tool. The panel owns the open library and must detach it from the grid before deleting it.
 * RegisterStampPanels ties both tool kinds to this panel.
 */
#include "rtx/toolwindows/palettes/StampPanels.h"

#include <algorithm>

#include "platform/classlib/TDC.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "platform/classlib/TListBox.h"
#include <cstring>
#include "rtx/files/parts/PartsLibrary.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/StampTools.h"

namespace {

constexpr int kStampPositionSlot = 7;
constexpr int kStampHelp = 5781, kRollerHelp = 5792;
// Serves both as the top of the stamp's interval slider and as the limit for a size taken from the
// selection.
constexpr int kLargestInterval = 512;
constexpr int kGridColumns = 3;
// The chosen part is stored in one byte, so 255 is reserved for none and only parts 0 to 254 can
// be remembered.
constexpr int kNoStampChosen = 255;
constexpr int kMaxRollerSets = 1000;
// In ProgramSettings the name takes 24 bytes plus a terminating zero, hence the copies of
// kSetNameLength + 1 bytes throughout.
constexpr int kSetNameLength = 24;
bool gNoSetsWarned = false;  // the missing sets are told once a run

// Null whenever another kind of tool is running, so callers have to test the result. The same goes
// for CurrentStampTool.
PictStampRoller* CurrentRollerTool() { return dynamic_cast<PictStampRoller*>(CurrentTool()); }

PictStamp* CurrentStampTool() { return dynamic_cast<PictStamp*>(CurrentTool()); }

// The four turn pictures: a quarter turn left and right, upside down, left to right.
void DrawTurnCell(HDC dc, const RECT& cell, int index) {
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  auto line = [dc](int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
  };
  if (index < 2) {
    // An open arc with an arrow head at the end the turn goes to.
    const int d = index == 0 ? -1 : 1;
    ::Arc(dc, cx - 5, cy - 5, cx + 6, cy + 6, cx, cy - 5, cx, cy - 5);
    line(cx, cy - 5, cx + 3 * d, cy - 8);
    line(cx, cy - 5, cx + 3 * d, cy - 2);
  } else if (index == 2) {
    // LineTo leaves out the end pixel, so the far end is given one further: the shaft covers cy -
    // 6 to cy + 6, where the arrow heads start.
    line(cx, cy - 6, cx, cy + 7);
    line(cx, cy - 6, cx - 3, cy - 3);
    line(cx, cy - 6, cx + 4, cy - 2);
    line(cx, cy + 6, cx - 3, cy + 3);
    line(cx, cy + 6, cx + 4, cy + 2);
  } else {
    line(cx - 6, cy, cx + 7, cy);
    line(cx - 6, cy, cx - 3, cy - 3);
    line(cx - 6, cy, cx - 2, cy + 4);
    line(cx + 6, cy, cx + 3, cy - 3);
    line(cx + 6, cy, cx + 2, cy + 4);
  }
  ::SelectObject(dc, old);
}

// Mode 0 is the stamp, with an interval of up to 512; any other mode is the roller, whose interval
// is a percentage of up to 200.
SettingsField<int32_t> IntervalField(int mode) { return mode ? StampRollerInterval : StampInterval; }

// Bit 31 of a setting means off and the other bits hold the value, which is kept while off:
// 0x80000064 shows 100, unchecked and disabled. A value out of range is shown as the nearest
// limit, but the setting itself is not corrected.
void LoadGroup(SliderGroup& group, int32_t setting, int minimum, int maximum) {
  const bool on = !((uint32_t)setting & 0x80000000u);
  group.SetValue(std::clamp((int)(setting & 0x7FFFFFFF), minimum, maximum));
  group.SetChecked(on);
  group.EnableValues(on);
}

SubToolBase* MakeStampPanel(int kind) { return new StampPanel(kind == kStampRollerTool); }

}  // namespace

void RollerIcons::SetupWindow() {
  LatticeList::SetupWindow();
  SetGeometry(38, 38, kGridColumns, 3);
}

void RollerIcons::DrawCell(int x, int y, int index) {
  if (dc_) {
    RECT r{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
    ::FillRect(dc_, &r, ::GetSysColorBrush(COLOR_WINDOW));
    PictStampRoller* roller = CurrentRollerTool();
    // Cells past the set's last part, or drawn while no roller tool runs, stay blank apart from
    // the frame.
    const Colorpctldef* part = roller && index < grid_.count ? roller->GetStamp(index) : nullptr;
    const vdatadef* p = gCurrentPicture;
    if (part && part->pixels) DrawLibraryIcon(dc_, part, 32, x, y, p ? p->palette : nullptr);
  }
  DrawCellFrame(x, y);
}

StampDetailwc::StampDetailwc(TWindow* panel, int mode) : PanelPage(panel, 0, kDetailsWidth, kDetailsHeight), mode_(mode) {
  CreateSliderGroup(interval, this, kStampIntervalGroup, "最小間隔", 4, 8, 64);
  // Only the stamp can take its interval from the selection's height or width; the roller shows a
  // percent sign in that place.
  if (mode_ == 0) {
    new TButton(this, kStampIntervalFromHeight, "H", 90, 8, 18, 18);
    new TButton(this, kStampIntervalFromWidth, "W", 110, 8, 18, 18);
  } else {
    new TStatic(this, -1, "%", 90, 8, 12, 14);
  }
  CreateSliderGroup(scale, this, kStampScaleGroup, "倍率", 4, 56, 64);
  new TStatic(this, -1, "%", 90, 56, 12, 14);
  CreateSliderGroup(transparency, this, kStampTransparencyGroup, "透明", 4, 104, 64);
  new TStatic(this, -1, "%", 90, 104, 12, 14);
  turns = new PresetGrid(this, kStampTurnButtons, 4, 149, 4, 1, 19, 19, DrawTurnCell);
}

// The ranges are set before LoadValues puts values into the sliders. Until the end loading_ is
// set, so notifications from the controls do not reach the settings.
void StampDetailwc::SetupWindow() {
  PanelPage::SetupWindow();
  loading_ = true;
  notify = false;
  interval.SetRange(0, mode_ ? 200 : kLargestInterval);
  scale.SetRange(10, 200);
  transparency.SetRange(0, 100);
  interval.slider->snapToTicks = 0;
  turns->Select(-1);
  LoadValues();
  loading_ = false;
  notify = true;
}

void StampDetailwc::LoadValues() {
  // The former state is restored rather than cleared, so the call from within SetupWindow does not
  // end its loading phase early.
  const bool was = loading_;
  loading_ = true;
  LoadGroup(interval, IntervalField(mode_).Get(), 0, mode_ ? 200 : kLargestInterval);
  LoadGroup(scale, StampScale.Get(), 10, 200);
  LoadGroup(transparency, StampTransparency.Get(), 0, 100);
  loading_ = was;
}

LRESULT StampDetailwc::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kStampIntervalGroup: {
      const SettingsField<int32_t> field = IntervalField(mode_);
      // Stored inverted: the check box means on, the flag in the setting means off. The number is
      // kept, so checking the box again brings it back.
      field.Set((int32_t)WithOff32((uint32_t)field.Get(), !interval.Checked()));
      interval.EnableValues(interval.Checked());
      break;
    }
    case kStampIntervalFromHeight:
    case kStampIntervalFromWidth: {
      if (mode_ != 0 || !SelectionExists()) return 0;
      const EdRect r = CurrentSelection().rect;
      // The rectangle includes its last row and column, hence the + 1: left 10 and right 19 make a
      // width of 10. The result is limited to 512.
      const int side = id == kStampIntervalFromHeight ? r.bottom - r.top + 1 : r.right - r.left + 1;
      const int v = std::clamp(side, 0, kLargestInterval);
      interval.SetValue(v);
      StampInterval.Set((int32_t)WithValue32((uint32_t)StampInterval.Get(), v));
      break;
    }
    case kStampScaleGroup:
      StampScale.Set((int32_t)WithOff32((uint32_t)StampScale.Get(), !scale.Checked()));
      scale.EnableValues(scale.Checked());
      // A scale change passes -1 where the turn buttons below pass their cell, 0 to 3.
      if (PictStamp* tool = CurrentStampTool()) tool->ApplyStampTransform(-1);
      break;
    case kStampTransparencyGroup:
      StampTransparency.Set((int32_t)WithOff32((uint32_t)StampTransparency.Get(), !transparency.Checked()));
      transparency.EnableValues(transparency.Checked());
      if (PictStamp* tool = CurrentStampTool()) tool->ResetStamp();
      break;
    case kStampTurnButtons: {
      // Has to be read before the selection is cleared on the next statement.
      const int cell = turns->Selected();
      // A one-shot button row: nothing stays chosen.
      turns->Select(-1);
      if (cell < 0) return 0;
      if (PictStamp* tool = CurrentStampTool()) tool->ApplyStampTransform(cell);
      break;
    }
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyOwner();
  return 0;
}

// Handles dragging a slider, while EvCommand handles the check boxes and buttons. The slider of a
// group has the group's id plus 1. An unknown id returns early, so the owner is not notified.
void StampDetailwc::OnSlider(int id) {
  switch (id) {
    case kStampIntervalGroup + 1: {
      const SettingsField<int32_t> field = IntervalField(mode_);
      field.Set((int32_t)WithValue32((uint32_t)field.Get(), interval.Value()));
      break;
    }
    case kStampScaleGroup + 1:
      StampScale.Set((int32_t)WithValue32((uint32_t)StampScale.Get(), scale.Value()));
      if (PictStamp* tool = CurrentStampTool()) tool->ApplyStampTransform(-1);
      break;
    case kStampTransparencyGroup + 1:
      StampTransparency.Set((int32_t)WithValue32((uint32_t)StampTransparency.Get(), transparency.Value()));
      if (PictStamp* tool = CurrentStampTool()) tool->ResetStamp();
      break;
    default:
      return;
  }
  NotifyOwner();
}

// The roller branch returns early, so a panel has either setBox_ and icons_ or grid_ and a
// library. The other methods test these pointers to tell the two kinds apart.
StampPanel::StampPanel(bool roller) : SubToolBase(kStampPositionSlot) {
  SetCaption(roller ? "ｽﾀﾝﾌﾟﾛｰﾗｰ" : "ｽﾀﾝﾌﾟ");
  SetHelpId(roller ? kRollerHelp : kStampHelp);
  details_ = new StampDetailwc(this, roller ? 1 : 0);
  details_->Attr.Y = 0;
  const int scroll = ::GetSystemMetrics(SM_CXVSCROLL);
  if (roller) {
    // The set's parts and the set names on the left, the details beside them.
    SetWidths(144 + 148, 144 + 148);
    Attr.H = PanelWindowHeight(190);
    details_->Attr.X = 144;
    details_->Attr.Y = 6;
    auto* button = new TButton(this, kRollerSettings, "設定...", 2, 3, 65, 19);
    button->Attr.Style &= ~BS_DEFPUSHBUTTON;
    icons_ = new RollerIcons(this, kRollerIconList, 1, 28, scroll + 117, 118);
    icons_->Attr.ExStyle |= WS_EX_CLIENTEDGE;
    new TStatic(this, -1, "ｾｯﾄ名", 1, 150, 40, 16);
    setBox_ = new TComboBox(this, kRollerSetBox, 1, 165, scroll + 117, 16 * 2 + 16 + 20,
                            CBS_DROPDOWNLIST | WS_VSCROLL, kSetNameLength);
    return;
  }
  // The stamp: the library's parts on the left, the details beside them.
  SetWidths(144 + 148, 144 + 148);
  Attr.H = PanelWindowHeight(191);
  details_->Attr.X = 144;
  details_->Attr.Y = 6;
  auto* button = new TButton(this, kStampLibrarySwitch, "ﾌｧｲﾙ切替...", 2, 3, 78, 19);
  button->Attr.Style &= ~BS_DEFPUSHBUTTON;
  grid_ = new IconsShow(this, kStampLibraryGrid, 1, 28, scroll + 117, 156, kGridColumns, 4, 32);
  grid_->Attr.ExStyle |= WS_EX_CLIENTEDGE;
  // No windows exist yet, so this only opens the library; SetupWindow fills the grid from it.
  OpenLibrary();
}

StampPanel::~StampPanel() {
  // Has to come before CloseLibrary, which empties the grid. If the grid has no window, the stored
  // position is left as it was.
  if (grid_ && grid_->GetHandle()) {
    // The setting is one byte, so the first visible part is capped: row 90 would be part 270 and
    // is stored as 255.
    StampFirstVisible.Set((uint8_t)std::min(grid_->TopRow() * kGridColumns, 255));
    const int chosen = grid_->GetSelection();
    StampSelected.Set((uint8_t)(chosen >= 0 && chosen < 255 ? chosen : kNoStampChosen));
  }
  CloseLibrary();
}

// The roller part fills the set names first and the icons after. For the stamp, the grid gets the
// library, then its count, and only then the stored scroll position and selection, which refer to
// those parts.
void StampPanel::SetupWindow() {
  SubToolBase::SetupWindow();
  if (setBox_) {
    FillSetList();
    RebuildIcons();
  }
  if (!grid_ || !library_) return;
  grid_->library = library_;
  grid_->SetCount(library_->MakeNameList());
  grid_->ScrollTo(StampFirstVisible.Get());
  const int chosen = StampSelected.Get();
  grid_->Select(chosen == kNoStampChosen ? -1 : chosen);
}

void StampPanel::CloseLibrary() {
  // The grid lets go of the library before it is deleted, so that a later redraw cannot reach
  // freed memory. Calling this with no library open is allowed.
  if (grid_) {
    grid_->library = nullptr;
    grid_->SetCount(0);
  }
  delete library_;
  library_ = nullptr;
}

// Takes the library just opened into use, and returns true only if one with parts is now shown. An
// empty library is closed again, so library_ is null after any false result.
bool StampPanel::ShowLibrary(bool reportEmpty) {
  if (!library_) return false;
  if (library_->head.maximum == 0 || library_->head.count == 0) {
    if (reportEmpty) ShowMessageId(kMsgLibraryEmpty);
    CloseLibrary();
    return false;
  }
  SetLibraryTarget(library_);
  const int count = library_->MakeNameList();
  // During construction the grid has no window yet; the library is kept and SetupWindow fills the
  // grid later.
  if (grid_ && grid_->GetHandle()) {
    grid_->library = library_;
    grid_->SetCount(count);
  }
  return true;
}

void StampPanel::OpenLibrary() {
  CloseLibrary();
  // A library that cannot be opened gives null, which ShowLibrary answers with false and without a
  // message.
  library_ = OpenPartsLibrary(DefaultStampLibraryPath().c_str(), 0);
  ShowLibrary(true);
}

namespace {
// Gives ChoosePartsFile the signature of a StampLibraryChooser, so that it serves as the default
// when none is installed.
bool ChooseAnyPartsFile(char* path) { return ChoosePartsFile(nullptr, 0, path, 0); }
StampLibraryChooser gStampLibraryChooser = nullptr;
}  // namespace

void SetStampLibraryChooser(StampLibraryChooser chooser) { gStampLibraryChooser = chooser; }

void StampPanel::SwitchLibrary() {
  char path[MAX_PATH] = "";
  // Copied before CloseLibrary, since the path belongs to the library about to be deleted. The
  // chooser gets it as its starting value and returns the choice in the same buffer.
  if (library_) lstrcpynA(path, library_->path, (int)sizeof path);
  CloseLibrary();
  if (grid_) grid_->drawing = false;
  bool chosen = false;
  int failures = 0;
  // Ends on cancel, on the second missing file, or after the first attempt to open a file that
  // exists.
  while (failures < 2) {
    if (!(gStampLibraryChooser ? gStampLibraryChooser : ChooseAnyPartsFile)(path)) break;
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
      ShowMessageId(kMsgLibraryOpenFailed);
      ++failures;
      continue;
    }
    library_ = OpenPartsLibrary(path, 0);
    if (!library_) ShowMessageId(kMsgLibraryOpenFailed);
    // Set even if opening failed: the user did choose, so the previous library is not brought
    // back. library_ is then null and ShowLibrary below returns false.
    chosen = true;
    break;
  }
  if (!chosen && failures < 2) {
    // Cancelled: the remembered library comes back.
    OpenLibrary();
  } else if (!chosen) {
    // A second path that is not there: the panel stays without a library.
  } else if (ShowLibrary(true)) {
    // Written only once the library is open and has parts, so a failed or empty choice is not
    // remembered. The scroll position and selection are reset because they referred to the parts
    // of the former library.
    WriteIniString("Lib", LibraryKindKey(kPartsKindStamp), library_->path);
    StampFirstVisible.Set(0);
    StampSelected.Set(kNoStampChosen);
    grid_->ScrollTo(0);
    grid_->Select(-1);
  }
  // Every way out of the loop arrives here, so drawing is switched on again after a cancel or a
  // failure too.
  if (grid_) {
    grid_->drawing = true;
    if (grid_->GetHandle()) ::InvalidateRect(grid_->GetHandle(), nullptr, TRUE);
  }
}

void StampPanel::ChoosePart() {
  const int chosen = grid_ ? grid_->GetSelection() : -1;
  if (chosen < 0) return;
  // Remembered so that the old part can be put back if the float cannot be prepared from the new
  // one. The new position is set before that attempt is made.
  const int32_t before = CurrentStampPosition.Get();
  CurrentStampPosition.Set(chosen);
  StampSelected.Set((uint8_t)std::min(chosen, kNoStampChosen));
  PictStamp* tool = CurrentStampTool();
  if (tool && tool->toolId == kStampTool && !PrepareFloatFromSource()) CurrentStampPosition.Set(before);
  ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

void StampPanel::FillSetList() {
  setBox_->ClearList();
  int count = 0;
  for (; count < kMaxRollerSets; ++count) {
    // Sets are read by number until the first one missing; each is loaded only for its name and
    // deleted at once.
    SRollerSet* set = LoadStampRollerSet(count);
    if (!set) break;
    setBox_->AddString(set->name);
    delete set;
  }
  if (count == 0 && !gNoSetsWarned) ShowMessageId(kMsgNoRollerSets);
  gNoSetsWarned = true;
  // The list drops down one row a set, from 2 to 15 rows.
  const int rows = std::clamp(count, 2, 15);
  RECT r{};
  ::GetWindowRect(setBox_->GetHandle(), &r);
  ::SetWindowPos(setBox_->GetHandle(), nullptr, 0, 0, r.right - r.left, (r.bottom - r.top) + 16 * rows + 16, 
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Zeroed and one byte longer than the copy, so the name is terminated whatever the settings
  // hold.
  char name[kSetNameLength + 2] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, kSetNameLength + 1);
  const int at = name[0] ? setBox_->FindExactString(name) : -1;
  // A stored name that no longer matches a set selects the first entry. Only the box changes here;
  // ReloadSets makes the roller follow.
  setBox_->SetSelIndex(at >= 0 ? at : 0);
}

// Makes the roller load the named set, or with null the one the settings already name. While no
// roller tool runs, the name is not stored and just the icons are rebuilt.
void StampPanel::SwitchSet(const char* name) {
  if (PictStampRoller* roller = CurrentRollerTool()) {
    if (name) {
      // Called while the old set's name is still stored, before it is overwritten.
      roller->SyncSettings();
      // Clearing 25 bytes and copying at most 24 leaves a terminating zero and nothing of a longer
      // former name.
      std::memset(ProgramSettings + kRollerSetNameOffset, 0, kSetNameLength + 1);
      std::memcpy(ProgramSettings + kRollerSetNameOffset, name, std::min(std::strlen(name), (size_t)kSetNameLength));
    }
    roller->LoadRollerSet();
    // Read again after the set is loaded, so that the sliders match the settings in force from
    // then on.
    if (details_) details_->LoadValues();
  }
  RebuildIcons();
}

void StampPanel::RebuildIcons() {
  if (!icons_) return;
  PictStampRoller* roller = CurrentRollerTool();
  icons_->SetCount(roller ? roller->Count() : 0);
  if (icons_->GetHandle()) ::InvalidateRect(icons_->GetHandle(), nullptr, TRUE);
}

void StampPanel::ReloadSets() {
  if (!setBox_) return;
  // Comes first, because it finds the entry to select by the stored name, which is cleared just
  // below.
  FillSetList();
  if (ProgramSettings[kRollerSetNameOffset]) {
    // The old set may have been renamed or deleted, so its name is dropped before SwitchSet; the
    // name selected in the box then takes its place. With no entry selected, or no name stored,
    // the roller just reloads.
    std::memset(ProgramSettings + kRollerSetNameOffset, 0, kSetNameLength + 1);
    const int at = setBox_->GetSelIndex();
    if (at >= 0) {
      const std::string chosen = setBox_->GetString(at);
      SwitchSet(chosen.c_str());
      return;
    }
  }
  SwitchSet(nullptr);
}

LRESULT StampPanel::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (setBox_ && control) {
    if (id == kRollerSetBox && notifyCode == CBN_SELCHANGE) {
      const int at = setBox_->GetSelIndex();
      if (at >= 0) {
        // Cut to the stored length, so that a longer name still compares equal and choosing the
        // current set again does not reload it.
        const std::string chosen = setBox_->GetString(at).substr(0, kSetNameLength);
        char now[kSetNameLength + 2] = {};
        std::memcpy(now, ProgramSettings + kRollerSetNameOffset, kSetNameLength + 1);
        if (chosen != now) SwitchSet(chosen.c_str());
      }
      return 0;
    }
    if (id == kRollerSettings && notifyCode == BN_CLICKED) {
      char now[kSetNameLength + 2] = {};
      std::memcpy(now, ProgramSettings + kRollerSetNameOffset, kSetNameLength + 1);
      // Gets a local copy of the name, or null when none is stored. The sets may have changed when
      // it returns, so the list is rebuilt in any case.
      ManageStampRollers(now[0] ? now : nullptr);
      ReloadSets();
      return 0;
    }
  }
  if (grid_ && id == kStampLibraryGrid && control) {
    // Only a click chooses a part; the grid's other notifications are consumed without effect.
    if (notifyCode == kLatticeClicked) ChoosePart();
    return 0;
  }
  if (grid_ && id == kStampLibrarySwitch && control && notifyCode == BN_CLICKED) {
    SwitchLibrary();
    return 0;
  }
  return SubToolBase::EvCommand(id, control, notifyCode);
}

void StampPanel::RefreshForTool() {
  if (details_) details_->LoadValues();
}

// Closes the option panel only if it is a stamp panel; false means that none was open and nothing
// was done.
bool CloseStampPanel() {
  if (!dynamic_cast<StampPanel*>(TheOptionPanel())) return false;
  CloseToolOptionPanel();
  return true;
}

void RegisterStampPanels() {
  // Both kinds share one maker, which compares the kind with kStampRollerTool to pick the layout.
  RegisterOptionPanelMaker(76, MakeStampPanel);
  RegisterOptionPanelMaker(83, MakeStampPanel);
  SetStampPanelHooks(CloseStampPanel, OpenToolOptionPanel);
}
